// The three call lists as the main window shows them: their row heights, painting (saved as
// pictures), right-click selection and double-click from Qt's own mouse events, the drag rules,
// and the dialling box taking keys, Ctrl included, from Qt's key events.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "call_model_fixture.h"
#include "console/model/call_events.h"
#include "console/model/display_objects.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/queue_call_colours.h"
#include "console/window/call_list_routines.h"
#include "console/window/call_list_views.h"
#include "console/window/call_window_controls.h"
#include "console/window/dial_key.h"
#include "console/window/line_list_view.h"
#include "platform/ui_actions.h"
#include "platform/ui_header.h"
#include "platform/ui_keys.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_text.h"

namespace console::testing {
namespace {

// A part of the main window: the three call lists with their headers, the dialling box and the
// actions, answering the call-window interface from these controls.
class CallListsHost : public QWidget, public FakeConsoleWindow, public TCallWindow {
public:
    // The lambda looks an action up by name at each call, so `controls` can be built before the
    // actions are added below. `actions` itself must already exist, which the order of the member
    // declarations ensures.
    CallListsHost(TConsoleContext& context)
        : actions(this), controls(*this, [this](const char* name) { return actions.find(name); }) {
        setObjectName("ConsoleForm");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        dialingBox = new QLineEdit(this);
        dialingBox->setObjectName("InternalDialingBox");
        layout->addWidget(dialingBox);
        // One pass builds a list's header, its view and the box joining the two. The view takes
        // its lines straight from the context, so a test that adds a call to the context's list
        // fills this view without any copying.
        for (WindowList list :
             {WindowList::CallList, WindowList::CurrentCallList, WindowList::HoldQueueList}) {
            const std::string name = WindowListName(list);
            auto* header = new platform::ui::HeaderControl(name + "HeaderControl", this);
            header->setFixedHeight(20);
            SetupCallListHeader(*header, list);
            auto* view = new TLineListView(context.CallLines(list), this);
            view->setMinimumHeight(list == WindowList::HoldQueueList ? 110 : 130);
            layout->addWidget(header);
            layout->addWidget(view);
            boxes.push_back(new TCallListBox(*view, list, header));
        }
        // These actions do none of the console's work. Each appends its own identifier to
        // `executed`, so a test can tell which action a click reached, how often and in what
        // order.
        for (FormAction a : {FormAction::QueueCallsAnswerAction, FormAction::QueuedCallsAnswerNextAction,
                             FormAction::CallControlRetrieveAction, FormAction::CallControlTransferAction})
            actions.add(FormActionName(a), FormActionName(a),
                        [this, a](platform::ui::Action&) { executed.push_back(a); });
        resize(520, 560);
    }

    using FakeConsoleWindow::ActionChecked;
    using FakeConsoleWindow::ActionEnabled;
    using FakeConsoleWindow::ExecuteAction;
    using FakeConsoleWindow::SetActionChecked;
    // An override hides the base's other overloads of the same name, and the using-declarations
    // above bring them back. The overrides from here to IsActiveWindow pass the question to
    // `controls`, so the answers come from real widgets and not from the fake window.
    bool ActionEnabled(FormAction a) override { return controls.ActionEnabled(a); }
    bool ExecuteAction(FormAction a, const ActionArgs& args) override {
        return controls.ExecuteAction(a, args);
    }
    bool ActionChecked(FormAction a) const override { return controls.ActionChecked(a); }
    void SetActionChecked(FormAction a, bool on) override { controls.SetActionChecked(a, on); }
    FormControl ActiveControl() const override { return controls.ActiveControl(); }
    void FocusControl(FormControl c) override { controls.FocusControl(c); }
    bool IsActiveWindow() const override { return controls.IsActiveWindow(); }
    void RunHandler(FormHandler) override {}
    TObject* SelectedEntry() override { return nullptr; }
    // The dialling box is the one edit with a widget here. Text for another edit is kept by
    // FakeConsoleWindow, and SetEditText splits the two in the same way, so what is written
    // through one is read back through the other.
    std::string EditText(WindowEdit edit) const override {
        return edit == WindowEdit::InternalDialingBox ? platform::ui::fromQt(dialingBox->text())
                                                      : FakeConsoleWindow::EditText(edit);
    }
    void SetEditText(WindowEdit edit, const std::string& text) override {
        if (edit == WindowEdit::InternalDialingBox)
            dialingBox->setText(platform::ui::toQt(text));
        else
            FakeConsoleWindow::SetEditText(edit, text);
    }

    // Finds the view by object name, so it depends on the view being named exactly as
    // WindowListName gives it. With no match findChild returns null, and the tests use the result
    // unchecked.
    TLineListView* list(WindowList which) {
        return findChild<TLineListView*>(QString::fromLatin1(WindowListName(which)));
    }

    // Must stay declared before `controls`: members are constructed in declaration order and
    // destroyed in reverse, so the action list outlives the object whose lookup uses it.
    platform::ui::ActionList actions;
    TCallWindowControls controls;
    QLineEdit* dialingBox = nullptr;
    std::vector<TCallListBox*> boxes;
    std::vector<FormAction> executed;
};

class CallListViewsTest : public CallModelTest {
protected:
    void SetUp() override {
        CallModelTest::SetUp();
        // The base SetUp has to run first, because the host's constructor asks the context for the
        // lines of the three lists.
        host = std::make_unique<CallListsHost>(context);
        // Until TearDown the model's calls to its window reach this host in place of the fixture's
        // own `window`.
        context.Services.window = host.get();
        context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
        context.CallEvents = std::make_unique<TCallEvents>();
        // This extension returns as the first argument of the logged GenerateDigit call in the
        // dialling test.
        context.G_Operator_Registry->UserExt = "2000";
        context.G_Operator_Registry->ServerBasedCallControl = true;
    }
    void TearDown() override {
        // The order matters. Lines hold plain pointers to calls, so the lists are emptied while
        // `calls` still owns the objects. The service pointer goes back to the fixture's window
        // before the host is destroyed, so the base TearDown never meets a pointer to a deleted
        // window.
        GP_CLClearList(WindowList::CallList);
        GP_CLClearList(WindowList::CurrentCallList);
        context.HoldQueueList.Clear();
        context.Services.window = &window;
        host.reset();
        calls.clear();
        CallModelTest::TearDown();
    }
    TCallObject& makeCall(int32_t id) {
        // Calls are held through unique_ptr, so a reference returned earlier stays valid when the
        // vector grows and moves its elements.
        calls.push_back(std::make_unique<TCallObject>());
        TCallObject& call = *calls.back();
        call.IPCallID = id;
        return call;
    }
    TCallDisplayObject& addLine(WindowList list, TCallObject& call, const std::string& state,
                                const std::string& caller, const std::string& company, int minutes,
                                int seconds) {
        auto line = std::make_unique<TCallDisplayObject>();
        // Taken before the line is moved into the list. Moving the unique_ptr changes the owner
        // but not the object's address, so callers may go on setting fields through the returned
        // reference for as long as the list keeps the line.
        TCallDisplayObject& ref = *line;
        line->IPCallID = call.IPCallID;
        line->Link(&call);
        line->StateText = state;
        line->CallerText = caller;
        line->CompanyText = company;
        line->QueuedMinutes = minutes;
        line->QueuedSeconds = seconds;
        GP_CLAddNewCall(list, std::move(line));
        return ref;
    }
    // Counts pixels that equal the colour exactly. Blended pixels at the edges of smoothed text do
    // not match, so the tests ask for a minimum count and not for an exact number.
    static int pixelsOf(const QImage& image, QColor colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    }
    // A queued call in the red of its kind, one of an ACD queue in its queue's colour, and one
    // whose texts do not fit; a current call with notes, a reverted reason and a routing tag;
    // two held calls, one for a person whose phone is busy.
    void fillLists() {
        // The order of the additions matters to the tests: they address this external call as row
        // 0 of the queued list and the ACD call as row 1.
        TCallObject& q1 = makeCall(11);
        q1.CallCategory = 1;
        q1.CallStatus = kCallStatusQueued;
        TCallDisplayObject& l1 =
            addLine(WindowList::CallList, q1, "External", "01234 567890", "Acme Widgets", 0, 7);
        l1.DisplayNumber = "01234 567890";
        l1.ContactName = "Sales - Acme Widgets";
        TCallObject& q2 = makeCall(12);
        q2.QueueType = 11;
        q2.CallOrigin = 1;
        // The value holds red in its lowest byte: 0xFF is 255 red, 0xA5 is 165 green and 0x00 is
        // no blue. That is the QColor(255, 165, 0) looked for in the painted list.
        queueColour = std::make_unique<TQCallColour>("Q02", 0x0000A5FF);
        q2.QueueColour = queueColour.get();
        addLine(WindowList::CallList, q2, "Internal", "Jo Bloggs (2001)", "", 1, 5).DisplayNumber = "2001";
        TCallObject& q3 = makeCall(13);
        q3.CallCategory = 2;
        q3.CallType = 2;
        addLine(WindowList::CallList, q3, "External",
                "The Very Long Name Of A Caller Whose Text Cannot Fit In The Column", "Company Limited", 12,
                30);

        TCallObject& c1 = makeCall(21);
        c1.CallStatus = kCallStatusConnected;
        c1.RouteTag = "VIP";
        TCallDisplayObject& current =
            addLine(WindowList::CurrentCallList, c1, "Talking", "External Ann Other", "Other Ltd", 2, 41);
        // The hint test expects these notes unchanged as the tool tip of the current list's row 0.
        current.HeldNotes = "Call back after 3";
        current.ReasonText = "Recalled from 2001";
        current.RouteTag = "VIP";
        current.DisplayNumber = "01234 987654";
        current.ContactName = "Ann Other";

        device = std::make_unique<TInternalDevice>();
        device->DeviceNumber = "2001";
        device->DeviceMonitored = true;
        device->DeviceInService = true;
        // Held lines are a type of their own, so they are built here and added to the list
        // directly instead of through addLine. The loop gives call 31, held for 3 minutes, and
        // call 32, held for 4.
        for (int i = 0; i < 2; ++i) {
            TCallObject& h = makeCall(31 + i);
            auto line = std::make_unique<THeldCallDisplayObject>();
            line->IPCallID = h.IPCallID;
            line->Link(&h);
            line->CallForName = i == 0 ? "Jo Bloggs" : "Sam Smith";
            line->FirstName = i == 0 ? "Ann" : "Bob";
            line->LastName = i == 0 ? "Other" : "Jones";
            line->StateText = i == 0 ? "Held" : "Parked 7001";
            line->HeldMinutes = 3 + i;
            line->HeldSeconds = 9;
            line->Extension = i == 0 ? "2001" : "";
            line->CLI = "01234 111222";
            // The line gets a plain pointer; the fixture's `device` member keeps the object alive
            // until after the lists are emptied. The second line has an empty extension and is
            // given no device.
            if (i == 0)
                line->Device = device.get();
            context.HoldQueueList.Add(std::move(line));
        }
    }

    std::unique_ptr<CallListsHost> host;
    // Owns the calls that the lines in the context's lists point to, so it may be cleared only
    // after those lists.
    std::vector<std::unique_ptr<TCallObject>> calls;
    std::unique_ptr<TQCallColour> queueColour;
    std::unique_ptr<TInternalDevice> device;
};

TEST_F(CallListViewsTest, TheListsShowTheirCallsInRowsOfTheirSettings) {
    // Both optional rows: a current line is 5 rows of 13, a queued line 4; held lines 3 of 16.
    context.G_Operator_Registry->DisplayCallRoutingTag = true;
    context.G_Operator_Registry->DisplayCallRevertedReason = true;
    // The views take their new row height from this refresh, so it follows a change of the setting
    // before the heights are read.
    RefreshRoutingTagInfo();
    EXPECT_EQ(host->list(WindowList::CurrentCallList)->itemHeight(), 65);
    EXPECT_EQ(host->list(WindowList::CallList)->itemHeight(), 52);
    EXPECT_EQ(host->list(WindowList::HoldQueueList)->itemHeight(), 48);
    // Each list with a tag row loses one: the current line goes from 65 to 65 - 13 = 52 and the
    // held line from 48 to 48 - 16 = 32. The reverted reason stays on throughout.
    context.G_Operator_Registry->DisplayCallRoutingTag = false;
    RefreshRoutingTagInfo();
    EXPECT_EQ(host->list(WindowList::CurrentCallList)->itemHeight(), 52);
    EXPECT_EQ(host->list(WindowList::HoldQueueList)->itemHeight(), 32);
    // Switched on again so that the pictures below are painted with the optional rows present.
    context.G_Operator_Registry->DisplayCallRoutingTag = true;
    RefreshRoutingTagInfo();

    fillLists();
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    const QImage queued = host->list(WindowList::CallList)->grab().toImage();
    // The caller texts stand on their line colours: red for the external call, blue for the
    // internal one; the ACD call's queue colour marks its first column.
    EXPECT_GT(pixelsOf(queued, QColor(255, 0, 0)), 50);
    EXPECT_GT(pixelsOf(queued, QColor(0, 0, 255)), 50);
    // The minimum is 5 here against 50 for the texts, because the queue's colour marks just the
    // first column of a single row.
    EXPECT_GT(pixelsOf(queued, QColor(255, 165, 0)), 5);
    const QImage current = host->list(WindowList::CurrentCallList)->grab().toImage();
    EXPECT_GT(pixelsOf(current, QColor(0, 128, 0)), 50) << "a connected call neither queued nor inbound";

    platform::ui::saveScreenshot(*host, "call_lists");
    // A size check catches a picture that was not written or is nearly empty; it does not compare
    // the contents.
    EXPECT_GT(std::filesystem::file_size(platform::ui::screenshotFile("call_lists")), 5000u);
}

TEST_F(CallListViewsTest, RightClickSelectsTheLineAndDoubleClickActsAsEnter) {
    fillLists();
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    TLineListView* held = host->list(WindowList::HoldQueueList);
    // Mouse events go to the viewport, since that is the widget inside a scrolling view that
    // receives them. Row 1 is clicked so that the selection expected below differs from the first
    // row.
    QTest::mouseClick(held->viewport(), Qt::RightButton, {}, held->itemRect(1).center());
    EXPECT_EQ(held->itemIndex(), 1);

    // A double-click on a queued call answers it through the answer action.
    TLineListView* queued = host->list(WindowList::CallList);
    QTest::mouseDClick(queued->viewport(), Qt::LeftButton, {}, queued->itemRect(0).center());
    // Comparing the whole vector also proves that the presses belonging to the double-click ran no
    // further action.
    EXPECT_EQ(host->executed, std::vector<FormAction>{FormAction::QueueCallsAnswerAction});
    EXPECT_EQ(queued->itemIndex(), 0);
    // On the held list it retrieves from that list.
    host->executed.clear();
    QTest::mouseDClick(held->viewport(), Qt::LeftButton, {}, held->itemRect(0).center());
    ASSERT_EQ(host->executed, std::vector<FormAction>{FormAction::CallControlRetrieveAction});
    // A property that was not set reads as an invalid QVariant, whose string is empty, so this
    // holds both for an unset component and for one set to empty text.
    EXPECT_EQ(host->actions.find("CallControlRetrieveAction")->property("component").toString(), QString());
}

TEST_F(CallListViewsTest, CurrentAndHeldListsHintTheLinesTrimmedNotesAndQueuedCallsShowTheirVoice) {
    fillLists();
    // The blanks in front and the line break behind must both be gone from the hint, which is
    // expected as "Ring Jo at 3".
    AsLine<THeldCallDisplayObject>(context.HoldQueueList.Line(0))->HeldNotes = "  Ring Jo at 3\r\n";
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    struct Case {
        WindowList list;
        int row; // -1: below the lines
        QString hint;
    };
    // The cases run in sequence on the same views, so their order is part of the test. Held row 0
    // sets a hint, row 1 without notes must clear it, row 0 must bring it back, and the empty area
    // below must clear it again.
    const Case cases[] = {{WindowList::HoldQueueList, 0, "Ring Jo at 3"},
                          {WindowList::HoldQueueList, 1, ""},
                          {WindowList::HoldQueueList, 0, "Ring Jo at 3"},
                          {WindowList::HoldQueueList, -1, ""},
                          {WindowList::CurrentCallList, 0, "Call back after 3"},
                          {WindowList::CurrentCallList, -1, ""},
                          {WindowList::CallList, 0, ""}};
    for (const Case& c : cases) {
        TLineListView* view = host->list(c.list);
        // Two pixels above the bottom edge is below the lines as long as they leave that space
        // free. Even at 48 pixels a row, two held lines take 96 of the view's minimum height of
        // 110.
        const QPoint at =
            c.row >= 0 ? view->itemRect(c.row).center() : QPoint(10, view->viewport()->height() - 2);
        QTest::mouseMove(view->viewport(), at);
        EXPECT_EQ(view->toolTip(), c.hint) << WindowListName(c.list) << " row " << c.row;
    }

    // The voice picture stands in the first column of a queued call while its voice is on.
    const QColor voice(70, 160, 90);
    TLineListView* queued = host->list(WindowList::CallList);
    // No pixel has this colour beforehand, so those counted after VoiceOn is set can come only
    // from the voice picture.
    EXPECT_EQ(pixelsOf(queued->grab().toImage(), voice), 0);
    AsLine<TCallDisplayObject>(context.CallList.Line(0))->VoiceOn = true;
    queued->viewport()->update();
    const QImage shown = queued->grab().toImage();
    // Cuts out the first 30 pixels of row 0, so a picture painted in another column or row would
    // not be counted.
    EXPECT_GT(pixelsOf(shown.copy(0, 0, 30, queued->itemHeight()), voice), 5);
}

TEST_F(CallListViewsTest, DragsOntoTheCurrentListNeedARingingEntryAndNoConnectedCall) {
    fillLists();
    auto entry = std::make_unique<TDisplayObject>(true);
    // Kept so the state can be changed after the list has taken ownership; it is valid until
    // BusyLampList is cleared at the end.
    TDisplayObject* ringing = entry.get();
    context.BusyLampList.Add(std::move(entry));
    // The host has no busy lamp widget, so the selection is set in the fixture's own view state
    // for that list.
    views[WindowList::BusyLampList].itemIndex = 0;
    host->list(WindowList::CallList)->setItemIndex(1); // the ACD call
    ringing->State = 5;
    // fillLists left a connected current call, which would refuse the drags expected to be
    // accepted below.
    context.CurrentCallList.Clear();
    EXPECT_FALSE(CurrentCallListDragOver(WindowList::BusyLampList)) << "not ringing";
    ringing->State = 3;
    EXPECT_TRUE(CurrentCallListDragOver(WindowList::BusyLampList));
    // The entry still rings at this point, so the refusal comes from the selected call being an
    // ACD one. Selecting row 0 next turns the answer round.
    EXPECT_FALSE(CurrentCallListDragOver(WindowList::CallList)) << "an ACD call";
    host->list(WindowList::CallList)->setItemIndex(0);
    EXPECT_TRUE(CurrentCallListDragOver(WindowList::CallList));
    EXPECT_FALSE(CurrentCallListDragOver(WindowList::SpeedDialListBox));
    // Any drag is refused while a current call is connected.
    TCallObject& c = makeCall(41);
    c.CallStatus = kCallStatusConnected;
    addLine(WindowList::CurrentCallList, c, "Talking", "x", "", 0, 0);
    // Both drags were accepted just before with the same selections, so the connected call alone
    // makes the difference.
    EXPECT_FALSE(CurrentCallListDragOver(WindowList::BusyLampList));
    EXPECT_FALSE(CurrentCallListDragOver(WindowList::CallList));
    context.BusyLampList.Clear();
}

TEST_F(CallListViewsTest, TheDiallingBoxCollectsKeysAndCtrlDigitsGoToTheCall) {
    // The main window's key filter hands the dial keys to the dial key, with the shift state of
    // Qt's own key event.
    platform::ui::KeyFilter filter([](const platform::ui::KeyStroke& k) {
        // Key releases and strokes whose text is not exactly one character are left to the
        // controls, as are characters other than digits, '#' and '*'.
        if (k.type != platform::ui::KeyStroke::Type::Down || k.text.size() != 1)
            return false;
        const char c = k.text[0];
        if (!(c == '#' || c == '*' || (c >= '0' && c <= '9')))
            return false;
        ProcessDialKey(nullptr, c, ShiftStateOf(k), "", false, false, false);
        return true;
    });
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    host->dialingBox->setFocus();
    QTest::keyClicks(host->dialingBox, "2001");
    EXPECT_EQ(host->dialingBox->text(), "2001");
    EXPECT_EQ(host->ActiveControl(), FormControl::InternalDialingBox);
    platform::ui::saveScreenshot(
        *host, "dialling_box",
        QRect(0, 0, host->QWidget::width(), host->dialingBox->geometry().bottom() + 6));

    // During a connected outbound call Ctrl with a digit is a tone into the call.
    TCallObject& out = makeCall(51);
    out.CallStatus = kCallStatusConnected;
    out.CallCategory = 4;
    addLine(WindowList::CurrentCallList, out, "Talking", "2002", "", 0, 1);
    // The tone goes to the selected current call, so the new line is selected before the key is
    // sent.
    host->list(WindowList::CurrentCallList)->setItemIndex(0);
    host->dialingBox->setFocus();
    QTest::keyClick(host->dialingBox, Qt::Key_5, Qt::ControlModifier);
    // The box still holds the number typed earlier: with Ctrl the 5 was not added to it.
    EXPECT_EQ(host->dialingBox->text(), "2001");
    // The logged arguments are the operator's extension 2000, the call's ID 51 and the digit 5.
    EXPECT_TRUE(logged(R"x("ProcessDialKey","G_OperatorOBJ.GenerateDigit(2000,51,5,DM_DTMF)")x"));
}

} // namespace
} // namespace console::testing
