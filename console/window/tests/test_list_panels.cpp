// The main window's speed-dial, park-device and queue panels, and dragging calls and directory
// entries onto them: the real window, logged in to the simulated server, driven by Qt's mouse
// and drag-and-drop events.
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QTimer>

#include "cdssim/simulator.h"
#include "console/controls/web_style_label.h"
#include "console/model/call_objects.h"
#include "console/model/directory_contacts.h"
#include "console/model/display_objects.h"
#include "console/model/monitored_devices.h"
#include "console/model/park_devices.h"
#include "console/model/queue_list.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/model/speed_dials.h"
#include "console/window/call_drag.h"
#include "console/window/line_list_view.h"
#include "console/window/list_panels.h"
#include "console/window/speed_dial_form.h"
#include "console_form_fixture.h"
#include "platform/text.h"
#include "platform/ui_actions.h"
#include "platform/ui_app.h"
#include "platform/ui_header.h"
#include "simulated_server.h"

namespace console::testing {
namespace {

// Puts lines into the model's lists with the helpers below, then clicks or drags them in the
// window with Qt events and reads back the lists, the questions asked and the requests the server
// received. The message answers and the drag are replaced, so no test waits for a person or for
// the system's drag loop.
class ListPanelsTest : public ConsoleFormTest {
protected:
    void SetUp() override {
        ConsoleFormTest::SetUp();
        setting("Zarazeri\\Defaults", "Allow Call Parking", "Yes");
        setting("Zarazeri\\Preferences", "Display Queues", "Yes");
        setting("Zarazeri\\Preferences", "Display All Queues", "Yes");
        setting("Zarazeri\\Preferences", "Display Drag Image", "Yes");
        // A fatal failure here also keeps the test body from running, so the code further down may
        // use form and context without checking them.
        ASSERT_TRUE(make(environment()));
        // The server's events reach the window once a test asks for them.
        ASSERT_NO_FATAL_FAILURE(server->Start(*context, loop, [this](int32_t event) {
            // Both conditions are looked at when the event comes, not when the handler is
            // installed. With forwardEvents at its initial false, the server's events leave the
            // window alone, so a test sees just what its own clicks and drags caused.
            if (forwardEvents && form)
                DispatchOperatorEvent(event, server->agent->P().EventType, *form);
        }));
        // Whatever the start itself sent is dropped, so that a test can read an empty list as
        // "nothing sent" and take front() or back() as its own request.
        server->sim->ClearReceived();
        // Registers the references P-FIRST_NAME, P-LAST_NAME and P-COMPANY_NAME. entry() applies
        // the first two to its contacts, so they must be known before it runs.
        for (const char* name : {"FIRST_NAME", "LAST_NAME", "COMPANY_NAME"}) {
            auto property = std::make_unique<TContactProperty>();
            property->PropertyRef = std::string("P-") + name;
            property->Name = name;
            // The key is copied out first: as an argument next to the moved property it might be
            // read after the property is gone, since the order of evaluation is not fixed.
            std::string key = property->PropertyRef;
            context->G_ContactPropertiesList->Add(key, std::move(property));
        }
        // The internal directory shows (the busy lamps show first).
        if (auto* label = form->findChild<TWebStyleLabel*>("InternalExtensionsLabel");
            label && label->onClick)
            label->onClick(*label);
        form->resize(1100, 700);
        form->show();
        // Row rectangles and repaints count on a window that is really on screen, so the tests
        // start after it is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override {
        // A runner set by a test captures that test's locals by reference, so it goes before
        // anything else is taken down.
        platform::ui::setDragRunner({});
        // The lines go while the objects they point to still exist: the line made by currentCall()
        // links to a call that the fixture owns and frees later.
        for (WindowList list : kWindowLists)
            context->List(list).Clear();
        // The server ends before the base class's TearDown, because its event handler works on the
        // form.
        server.reset();
        ConsoleFormTest::TearDown();
    }

    TQueuesList& queues() { return *context->G_QueuesList; }
    TQueuePanel& queuePanel() { return *form->QueuePanel(); }

    // A queued call of the queue, in its list (the queue list owns it then).
    TCallObject* queueCall(const std::string& queueRef, int32_t id, const std::string& cli) {
        auto call = std::make_unique<TCallObject>();
        call->IPCID() = id;
        call->CLI = cli;
        call->DeliveryQueueRef = queueRef;
        call->CallStatus = kCallStatusQueued;
        TCallObject* raw = call.get();
        // release() hands the call to the queue list, so the raw pointer must be taken before it.
        // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(queues().AddCall(queueRef, call.release()));
        return raw;
    }
    // Sales with three queued calls and Support with one, and the totals line first.
    void salesAndSupport() {
        queues().AddQueue("Q01", "Sales", 11, "Logged In");
        queues().AddQueue("Q02", "Support", 0, "Logged In");
        for (int i = 1; i <= 3; ++i)
            queueCall("Q01", i, "0171 555 000" + std::to_string(i));
        queueCall("Q02", 4, "0208 555 0100");
        // Unchecked first, the action is switched on by the trigger whatever its state was before.
        // Its handler then fills the list with the totals line and the two queues, three lines in
        // all.
        form->FindAction("ViewAllQueuesAction")->setChecked(false);
        form->FindAction("ViewAllQueuesAction")->trigger();
    }
    void clickRow(TLineListView& list, int row) {
        // The rectangle is in viewport coordinates, so the row must be on screen for the click to
        // hit it. Its centre works for rows of different heights, such as the queue lines with
        // statistics.
        const QRect rect = list.itemRect(row);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    }

    // A directory entry of the internal directory with its contact.
    TDisplayObject* entry(const std::string& first, const std::string& last, const std::string& number,
                          const std::string& company, bool monitored = false) {
        // The contact goes into the contact list before its names and number are applied, and the
        // phone is handed over before its display line is made. The raw pointers taken beforehand
        // carry the work on after each move.
        TContactList& contacts = *context->G_ContactList;
        auto made = std::make_unique<TContactDetails>(&contacts);
        made->ContactRef = "C-" + number;
        TContactDetails* contact = made.get();
        contacts.AddContact(std::move(made));
        // The references are built from the number, so entries with different numbers do not
        // collide: 2042 gives C-2042 for the contact, N-2042 for the phone, and 2042-F and 2042-L
        // for the two names.
        contacts.ApplyContactItem(contact, "P-FIRST_NAME", 1, first, number + "-F");
        contacts.ApplyContactItem(contact, "P-LAST_NAME", 1, last, number + "-L");
        auto phone = std::make_unique<TPhoneDetails>();
        phone->PhoneRef = "N-" + number;
        phone->Type = 1;
        phone->NumberText = number;
        phone->SetNumber(number);
        TPhoneDetails* raw = phone.get();
        contacts.AddContactNumber(contact, std::move(phone), 1);
        TDisplayObject* line = contact->AddNumberDisplay(*raw, monitored);
        // The company is set as text on the display line and not as a contact property. It goes in
        // as given, spaces included, which the test of a new speed dial uses to see them trimmed
        // in the request.
        line->SetText(DisplayText::CompanyName, company);
        // The list gets a wrapper around the display object, and the object itself is returned. A
        // test can therefore put a second TDirectoryLine for the same object into another list.
        context->InternalDirectoryListBox.Add(std::make_unique<TDirectoryLine>(line));
        return line;
    }
    TSpeedDial* speedDial(const std::string& ref, const std::string& owner, const std::string& number,
                          const std::string& name, const std::string& company) {
        // Fills the model alone: the panel shows the new dial after PopulateSpeedDialList, so
        // tests that need its rows call that once their dials are in.
        TSpeedDialSortList& dials = *context->G_SpeedDialList;
        auto made = std::make_unique<TSpeedDial>();
        made->SpeedDialRef = ref;
        made->Owner = owner;
        made->Number = number;
        made->Name = name;
        made->Company = company;
        TSpeedDial* dial = made.get();
        dials.Add(ref, std::move(made));
        // The list above owns the dial and the three indexes take its plain pointer. The panel is
        // filled from one of these indexes, so a dial left out of one would be missing from that
        // sort order.
        dials.ByName.Add(name, dial);
        dials.ByNumber.Add(number, dial);
        dials.ByCompany.Add(company, dial);
        return dial;
    }

    // Drags the selected line of `from` with the mouse (press, a move past the drag distance)
    // onto row `row` of `to`: the drag's Qt events reach the target's viewport. Whether the
    // last drag-over accepted; the drop follows only then.
    bool dragLine(TLineListView& from, int fromRow, TLineListView& to, int row, bool dropIt = true) {
        // Stays false if no drag starts at all, so a press that never becomes a drag and a
        // drag-over that is refused give the caller the same answer.
        bool accepted = false;
        // Takes the place of the system's drag loop and is called while the mouse move further
        // down is being handled, so the target has seen its events by the time that move returns.
        // It captures this call's locals, so a later drag needs a runner of its own, as each
        // dragLine() installs.
        platform::ui::setDragRunner([&](const platform::ui::DragRequest& request) {
            dragImage = request.image;
            QMimeData mime;
            // The type is set with no bytes, so the target cannot learn from the data which line
            // is being dragged.
            mime.setData(platform::ui::kDragMimeType, {});
            // A negative row aims at the empty space under the lines, two pixels above the bottom
            // edge. That holds as long as the lines do not fill the viewport.
            const QPointF at =
                row >= 0 ? QPointF(to.itemRect(row).center()) : QPointF(5, to.viewport()->height() - 2);
            QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(to.viewport(), &enter);
            QDragMoveEvent move(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(to.viewport(), &move);
            // The answer to the move counts, not the one to the enter event, as Qt asks again at
            // each position during a drag.
            accepted = move.isAccepted();
            // False reports to the source that nothing was dropped. The caller still gets
            // `accepted`, so with dropIt false the drag-over rules can be tested without setting
            // off the drop.
            if (!accepted || !dropIt)
                return false;
            QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(to.viewport(), &drop);
            return true;
        });
        from.setItemIndex(fromRow);
        const QPoint start = from.itemRect(fromRow).center();
        QTest::mousePress(from.viewport(), Qt::LeftButton, {}, start);
        // One move is enough if it passes the threshold: with a drag distance of 10 the mouse goes
        // 14 pixels to the right and stays at the same height.
        const QPoint far = start + QPoint(QApplication::startDragDistance() + 4, 0);
        // A move has no button as its cause but reports the left one as held down. Without the
        // held button it would be plain hovering and could not start a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(far), from.viewport()->mapToGlobal(QPointF(far)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(from.viewport(), &move);
        // Ends the press after the runner has returned, so the next drag starts with no button
        // down.
        QTest::mouseRelease(from.viewport(), Qt::LeftButton, {}, far);
        return accepted;
    }

    // A current call line (its call owned by the test).
    void currentCall(int32_t status, int32_t instance = 0) {
        // The former call is freed here, so lines still linked to it must be gone by now. The
        // tests clear CurrentCallList before they call this a second time.
        current = std::make_unique<TCallObject>();
        current->CallStatus = status;
        current->CallInstance = instance;
        current->CLI = "0171 555 0199";
        auto line = std::make_unique<TCallDisplayObject>();
        line->Link(current.get());
        context->CurrentCallList.Add(std::move(line));
    }

    std::unique_ptr<SimulatedServer> server = std::make_unique<SimulatedServer>();
    // The picture from the latest drag request, null when the drag shows just the cursor.
    QPixmap dragImage;
    std::unique_ptr<TCallObject> current;
    bool forwardEvents = false;
};

TEST_F(ListPanelsTest, ChoosingAQueueShowsItsCallsAndTheHeaderCountsThem) {
    salesAndSupport();
    TLineListView& list = *form->QueuesListBox;
    ASSERT_EQ(context->QueuesListBox.Count(), 3);
    // Compared by address: the first line stands for the totals object itself, not for a queue
    // that happens to have the same name.
    EXPECT_EQ(queuePanel().QueueAt(0), &queues().AllQueues());

    clickRow(list, 1);
    EXPECT_EQ(queuePanel().CallListHeaderText(), "Sales Queue (3)");
    EXPECT_EQ(form->ShownQueue(), "Q01");
    EXPECT_EQ(context->CallList.Count(), 3);

    clickRow(list, 0);
    // Three Sales calls and one Support call make the four.
    EXPECT_EQ(queuePanel().CallListHeaderText(), "All Queues (4)");
    EXPECT_EQ(form->ShownQueue(), "All Queues");
    EXPECT_EQ(context->CallList.Count(), 4);

    // A fourth Sales call repaints the line; the header follows, the list stays.
    clickRow(list, 1);
    queueCall("Q01", 5, "0171 555 0005");
    // The header text is renewed while the line is painted, so a synchronous repaint() is needed
    // before the check; a posted update would come too late.
    list.viewport()->repaint();
    EXPECT_EQ(queuePanel().CallListHeaderText(), "Sales Queue (4)");
    EXPECT_EQ(queuePanel().SelectedQueue()->Name, "Sales");

    form->FindAction("ViewQueueStatsAction")->trigger();
    // The counters are written straight into the model, so the list is repainted by hand to get
    // them into the picture.
    queues().Queue(0)->Counters = {2, 5, 3};
    list.viewport()->repaint();
    saveScreenshot(*queuePanel().Panel(), "queue_panel.png");
}

TEST_F(ListPanelsTest, StatisticsRowsAndTheQueueViewsShapeThePanel) {
    salesAndSupport();
    // Measured with the list's own font, so the expected heights hold on a machine with other
    // fonts.
    const int h = form->QueuesListBox->fontMetrics().boundingRect("Wg").height();
    EXPECT_EQ(queuePanel().QueuesListBoxMeasureItem(1), 42);
    form->FindAction("ViewQueueStatsAction")->trigger();
    // With a text height of 15 the totals line grows from 42 to 42 + 15 + 2 = 59 pixels, and a
    // queue with its three rows to 42 + 45 + 2 = 89.
    EXPECT_EQ(queuePanel().QueuesListBoxMeasureItem(0), 42 + h + 2) << "All Queues: one row";
    EXPECT_EQ(queuePanel().QueuesListBoxMeasureItem(1), 42 + 3 * h + 2);
    // The measured height alone is not enough: the view must also have laid its rows out again
    // after the switch, or clicks would land on the wrong line.
    EXPECT_EQ(form->QueuesListBox->itemRect(1).height(), 42 + 3 * h + 2);

    // The individual view off leaves the totals line; on again appends the queues after it.
    form->FindAction("ViewIndividualQueuesAction")->trigger();
    ASSERT_EQ(context->QueuesListBox.Count(), 1);
    form->FindAction("ViewIndividualQueuesAction")->trigger();
    ASSERT_EQ(context->QueuesListBox.Count(), 3);
    EXPECT_EQ(queuePanel().QueueAt(2)->Name, "Support");

    // Both views off: the panel goes, statistics with it, and the calls of every queue show.
    form->FindAction("ViewIndividualQueuesAction")->trigger();
    // Both views were on before these two triggers, so the second one switches off the last view
    // left.
    form->FindAction("ViewAllQueuesAction")->trigger();
    EXPECT_TRUE(queuePanel().Panel()->isHidden());
    EXPECT_FALSE(form->FindAction("ViewQueueStatsAction")->isEnabled());
    // The totals line stays in the list although the panel is hidden. It keeps "All Queues" as the
    // shown queue, and with it the calls of both queues on screen.
    ASSERT_EQ(context->QueuesListBox.Count(), 1);
    EXPECT_EQ(form->ShownQueue(), "All Queues");
    EXPECT_EQ(queuePanel().CallListHeaderText(), "All Queues (4)");
}

TEST_F(ListPanelsTest, SpeedDialsSortOncePerColumnAndShowTheirKind) {
    speedDial("S1", "", "2001", "Reception", "Head Office");
    speedDial("S2", "C1", "07700 900123", "Alex Taxi", "Cabs Ltd");
    speedDial("S3", "", "2100", "Bookings", "Avon Hotel");
    TSpeedDialPanel& panel = *form->SpeedDialPanel();
    EXPECT_EQ(panel.Header()->section(0).text, "[F6]");
    EXPECT_EQ(panel.Header()->sectionWidth(1), 125);
    EXPECT_EQ(panel.Header()->sectionWidth(2), 65);
    // Filling by number puts the marker on section 1, so the first click on section 2 below is a
    // real change of order.
    panel.PopulateSpeedDialList(context->G_SpeedDialList->ByNumber);
    EXPECT_EQ(panel.Header()->sortMarker(), 1);

    int resets = 0;
    // A refill shows up as a model reset, so counting resets tells whether a click rebuilt the
    // list or left it alone.
    const QMetaObject::Connection counting =
        QObject::connect(form->SpeedDialListBox->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    panel.SpeedDialHeaderControlSectionClick(2);
    panel.SpeedDialHeaderControlSectionClick(2);
    QObject::disconnect(counting); // the window's end resets the model too
    EXPECT_EQ(resets, 1) << "the second click on Name neither refills nor flickers";
    EXPECT_EQ(context->G_SpeedDialList->SortColumn, kSpeedDialSortName);
    EXPECT_EQ(panel.Header()->sortMarker(), 2);
    ASSERT_EQ(context->SpeedDialListBox.Count(), 3);
    // By name the order is Alex Taxi, Bookings, Reception, so the dial added second now stands
    // first.
    EXPECT_EQ(static_cast<TSpeedDialLine*>(context->SpeedDialListBox.Line(0))->SpeedDial->Name, "Alex Taxi");
    panel.SpeedDialHeaderControlSectionClick(0);
    EXPECT_EQ(context->G_SpeedDialList->SortColumn, kSpeedDialSortName) << "the key section sorts nothing";

    // Deleting asks first; Yes sends request 191 with the reference.
    form->SpeedDialListBox->setItemIndex(0);
    // The answer is queued before the trigger because the question is asked, and answered, inside
    // it.
    answers.push(platform::ui::ModalResult::Yes);
    form->FindAction("DeleteSpeedDialAction")->trigger();
    // The request travels to the server asynchronously, so the test waits for it to arrive before
    // it reads the last one.
    ASSERT_TRUE(SimulatedServer::Until([&] { return !server->sim->Received().empty(); }));
    EXPECT_EQ(server->sim->Received().back().Code, 191);
    EXPECT_EQ(answers.asked().back().text, "Are you sure you want to remove this speed dial?");
    form->SpeedDialListBox->viewport()->repaint();
    saveScreenshot(*panel.Panel(), "speed_dial_panel.png");
}

TEST_F(ListPanelsTest, ADirectoryEntryDroppedOnTheSpeedDialsAfterYesSendsANewPrivateSpeedDial) {
    entry("Jane", "Smith", "2042", "  Head Office ");
    TLineListView& directory = *form->InternalDirectoryListBox;
    answers.push(platform::ui::ModalResult::No);
    // The speed-dial list is empty here, hence row -1. The result is true even when the answer is
    // No: the drag-over accepts the entry and the question comes with the drop.
    EXPECT_TRUE(dragLine(directory, 0, *form->SpeedDialListBox, -1));
    EXPECT_TRUE(server->sim->Received().empty()) << "No sends nothing";
    EXPECT_FALSE(dragImage.isNull()) << "the drag shows the line's picture";
    // The setting is switched between two drags of the same window, which shows that it is read
    // anew for the drag and not kept from the start.
    context->G_Operator_Registry->DisplayDragImage = false;
    answers.push(platform::ui::ModalResult::Cancel);
    EXPECT_TRUE(dragLine(directory, 0, *form->SpeedDialListBox, -1));
    EXPECT_TRUE(dragImage.isNull()) << "only the cursor";
    EXPECT_TRUE(server->sim->Received().empty()) << "Cancel sends nothing";

    answers.push(platform::ui::ModalResult::Yes);
    // From here the server's events must reach the window, or the new row would never be read back
    // into the list.
    forwardEvents = true;
    EXPECT_TRUE(dragLine(directory, 0, *form->SpeedDialListBox, -1));
    // The console may already be reading the new row back: the request is the first one sent.
    ASSERT_TRUE(SimulatedServer::Until([&] { return !server->sim->Received().empty(); }));
    // Copied, not referenced, because further requests may arrive while the fields are being
    // checked.
    const cdssim::TReceivedRequest r = server->sim->Received().front();
    ASSERT_EQ(r.Code, 190);
    // Eight bytes stand in front of the fields, two fields of 10 and three of 51 bytes follow up
    // to offset 181, and three bytes come after them.
    ASSERT_EQ(r.Bytes.size(), 184u);
    // Cuts a fixed-width field at its first zero byte. If there is none, find() gives npos and the
    // whole field comes back: at offset 28, the 51 bytes hold "2042" and then a zero.
    auto field = [&r](size_t offset, size_t size) {
        const std::string raw = r.Bytes.substr(offset, size);
        return raw.substr(0, raw.find('\0'));
    };
    EXPECT_EQ(field(8, 10), "") << "a new speed dial";
    EXPECT_EQ(field(18, 10), "C1") << "private to this operator";
    EXPECT_EQ(field(28, 51), "2042");
    EXPECT_EQ(field(79, 51), context->G_ContactList->FindContact("C-2042")->GetListName());
    // The entry was made with "  Head Office ", so the spaces at both ends were trimmed on the
    // way.
    EXPECT_EQ(field(130, 51), "Head Office");
    // The server confirms, reports the new row, and the console reads it into the list.
    ASSERT_TRUE(SimulatedServer::Until([&] { return context->SpeedDialListBox.Count() == 1; })) << allLog();
    const TSpeedDial* made = static_cast<TSpeedDialLine*>(context->SpeedDialListBox.Line(0))->SpeedDial;
    EXPECT_EQ(made->Owner, "C1");
    EXPECT_EQ(made->Number, "2042");
    EXPECT_EQ(made->Company, "Head Office");
    const platform::ui::MessageRequest& asked = answers.asked().back();
    EXPECT_EQ(asked.caption, "Confirm Private Speed Dial");
    EXPECT_EQ(asked.text,
              "You are about to create a new private speed dial that, if you continue, can only be "
              "viewed by you.\r\rAre you sure you want to continue?");
}

TEST_F(ListPanelsTest, ADuplicateSpeedDialIsRefusedWithItsTextAndSendsNothing) {
    TDisplayObject* jane = entry("Jane", "Smith", "2042", "Head Office");
    // Taken from the entry itself, so the cases match the name exactly as the console forms it
    // from the first and last names.
    const std::string name = jane->GetName();
    struct Case {
        std::string name, number, text;
    } cases[] = {
        {name, "2042", "This speed dial number is already being used."},
        {"x" + name, "2042", ""}, // another name, same number: asks
    };
    // In the first case name and number both match, so the dial is refused. In the second the name
    // has an "x" in front, so sharing 2042 is allowed and the usual question follows. Either way
    // one message appears and Cancel answers it.
    for (const Case& c : cases) {
        // The dials and the recorded messages are emptied per case, so the count of one belongs to
        // this drag alone.
        context->G_SpeedDialList->ClearAll();
        speedDial("S1", "C1", c.number, c.name, "Head Office");
        answers.clear();
        answers.push(platform::ui::ModalResult::Cancel);
        dragLine(*form->InternalDirectoryListBox, 0, *form->SpeedDialListBox, -1);
        ASSERT_EQ(answers.asked().size(), 1u) << c.name;
        if (!c.text.empty())
            EXPECT_EQ(answers.asked()[0].text, c.text);
        else
            EXPECT_EQ(answers.asked()[0].caption, "Confirm Private Speed Dial");
    }
    // The name first found has another number, but the number's speed dial has the name in
    // other letters.
    context->G_SpeedDialList->ClearAll();
    // No dial here matches both name and number to the letter: S1 has the name with 9999, and S2
    // has 2042 with the name in lower case. S2 also has no owner and still counts.
    speedDial("S1", "C1", "9999", name, "Head Office");
    speedDial("S2", "", "2042", platform::lowerCase(name), "");
    answers.clear();
    answers.push(platform::ui::ModalResult::Ok);
    dragLine(*form->InternalDirectoryListBox, 0, *form->SpeedDialListBox, -1);
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].text, "This speed dial name is already being used.");
    // Covers the three drags of this test together, as the received requests are not cleared in
    // between.
    EXPECT_TRUE(server->sim->Received().empty());
}

// A left press arms the drag: a move within the system's drag distance is still a click, one
// beyond it drags the pressed line. A release disarms it, and the speed dials never arm it.
TEST_F(ListPanelsTest, OnlyAMoveBeyondTheDragDistanceDragsThePressedLine) {
    entry("Ann", "Adams", "2001", "Head Office");
    entry("Bob", "Baker", "2002", "Head Office");
    speedDial("S1", "", "2001", "Reception", "Head Office");
    speedDial("S2", "", "2100", "Bookings", "Avon Hotel");
    form->SpeedDialPanel()->PopulateSpeedDialList(context->G_SpeedDialList->ByNumber);
    std::vector<int> dragged; // the selected line of the list each drag starts from
    platform::ui::setDragRunner([&](const platform::ui::DragRequest& request) {
        // A drag started by something other than a line list is not recorded, so it would show up
        // as a missing drag in the counts below.
        if (auto* list = dynamic_cast<TLineListView*>(request.source))
            dragged.push_back(list->itemIndex());
        return false;
    });
    // The steps follow the system's own distance: for 10 they are 5 pixels, still a click, and 14
    // pixels, a drag.
    const int d = QApplication::startDragDistance();
    struct Case {
        TLineListView* list;
        int step;
        bool releasedFirst;
        size_t drags;
        const char* what;
    } cases[] = {
        {form->InternalDirectoryListBox, d / 2, false, 0, "within the drag distance"},
        {form->InternalDirectoryListBox, d + 4, false, 1, "beyond the drag distance"},
        {form->InternalDirectoryListBox, d + 4, true, 0, "after the button was released"},
        {form->SpeedDialListBox, d + 4, false, 0, "from the speed dials"},
    };
    for (const Case& c : cases) {
        dragged.clear();
        c.list->setItemIndex(0);
        const QPoint start = c.list->itemRect(1).center();
        QTest::mousePress(c.list->viewport(), Qt::LeftButton, {}, start);
        EXPECT_EQ(c.list->itemIndex(), 1) << c.what << ": the press selects the line";
        if (c.releasedFirst)
            QTest::mouseRelease(c.list->viewport(), Qt::LeftButton, {}, start);
        const QPoint to = start + QPoint(c.step, 0);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), c.list->viewport()->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c.list->viewport(), &move);
        EXPECT_EQ(dragged.size(), c.drags) << c.what;
        if (!dragged.empty()) {
            EXPECT_EQ(dragged[0], 1) << "the pressed line is dragged";
        }
        // The case that released the button before the move must not release it twice.
        if (!c.releasedFirst)
            QTest::mouseRelease(c.list->viewport(), Qt::LeftButton, {}, to);
        QTest::qWait(QApplication::doubleClickInterval() + 10); // the next press is no double click
    }
    // A right press selects the line under the mouse before the pop-up opens.
    form->SpeedDialListBox->setItemIndex(0);
    QTest::mousePress(form->SpeedDialListBox->viewport(), Qt::RightButton, {},
                      form->SpeedDialListBox->itemRect(1).center());
    EXPECT_EQ(form->SpeedDialListBox->itemIndex(), 1);
}

// Add and edit open the window's own speed-dial dialog, reachable while it is open and gone once
// it closes, for a new speed dial or the selected one.
TEST_F(ListPanelsTest, TheSpeedDialActionsOpenTheWindowsSpeedDialDialog) {
    speedDial("S1", "", "2001", "Reception", "Head Office");
    TSpeedDial* bookings = speedDial("S2", "", "2100", "Bookings", "Avon Hotel");
    form->SpeedDialPanel()->PopulateSpeedDialList(context->G_SpeedDialList->ByNumber);
    form->SpeedDialListBox->setItemIndex(1);
    const struct {
        const char* action;
        TSpeedDial* shows;
    } cases[] = {{"AddSpeedAction", nullptr}, {"EditSpeedDialAction", bookings}};
    for (const auto& c : cases) {
        bool open = false;
        // A value that is neither null nor a real dial. If the dialog is never reached it stays as
        // it is and matches neither case, while a null start would pass for "new speed dial".
        TSpeedDial* shown = reinterpret_cast<TSpeedDial*>(1);
        // trigger() returns after the dialog has closed, so the look at the open dialog is
        // scheduled first and runs in the dialog's own event loop.
        QTimer::singleShot(0, form.get(), [&] {
            open =
                form->FormExists(WindowForm::SpeedDialForm) && form->FormVisible(WindowForm::SpeedDialForm);
            if (TSpeedDialForm* dialog = form->SpeedDialForm())
                shown = dialog->SpeedDial();
            // Without this the dialog would stay open and the trigger would not come back.
            form->CloseForm(WindowForm::SpeedDialForm, ModalResult::mrCancel);
        });
        platform::ui::Action* action = form->FindAction(c.action);
        // Enabled by hand, since the test is about the dialog and not about when the action is
        // allowed.
        action->setEnabled(true);
        action->trigger();
        EXPECT_TRUE(open) << c.action;
        EXPECT_EQ(shown, c.shows) << c.action;
        EXPECT_FALSE(form->FormExists(WindowForm::SpeedDialForm)) << c.action << ": freed when it closes";
    }
}

TEST_F(ListPanelsTest, TheDragOverRulesOfTheDirectoryQueueAndParkLists) {
    salesAndSupport();
    entry("Jane", "Smith", "2042", "Head Office");
    TLineListView& queued = *form->CallList;
    // Choosing the totals line puts the queued calls into the call list, which gives the drags
    // below a line to start from.
    clickRow(*form->QueuesListBox, 0);
    ASSERT_GT(context->CallList.Count(), 0);
    // A waiting call onto the external directory is refused, onto an unmonitored entry accepted.
    context->ExternalNumbersList.Add(std::make_unique<TDirectoryLine>(
        static_cast<TDirectoryLine*>(context->InternalDirectoryListBox.Line(0))->Object));
    EXPECT_FALSE(dragLine(queued, 0, *form->ExternalNumbersList, 0, false));
    EXPECT_TRUE(dragLine(queued, 0, *form->InternalDirectoryListBox, 0, false));
    EXPECT_FALSE(dragLine(queued, 0, *form->InternalDirectoryListBox, -1, false)) << "over empty space";

    // The current call onto the queues: the totals line refuses, a queue accepts a connected call.
    struct Case {
        int32_t status, instance;
        int row;
        bool accepted;
    } cases[] = {
        {kCallStatusConnected, 0, 0, false}, {kCallStatusConnected, 0, 1, true},
        {kCallStatusAlerting, 0, 1, false},  {kCallStatusConnected, 4, 1, false},
        {kCallStatusHeld, 0, 1, false},
    };
    // Row 0 is the totals line and row 1 is Sales. A connected call is accepted on Sales with
    // instance 0 but refused with instance 4, and an alerting or held call is refused too.
    for (const Case& c : cases) {
        // The old line must go before currentCall() frees the call it links to.
        context->CurrentCallList.Clear();
        currentCall(c.status, c.instance);
        EXPECT_EQ(dragLine(*form->CurrentCallList, 0, *form->QueuesListBox, c.row, false), c.accepted)
            << c.status << "/" << c.instance << " row " << c.row;
        // The directory entry has the same demands on the call, but the queue row plays no part:
        // the first case, refused on the totals line, is accepted here.
        EXPECT_EQ(dragLine(*form->CurrentCallList, 0, *form->InternalDirectoryListBox, 0, false),
                  c.status == kCallStatusConnected && c.instance != 4);
    }

    // Dropping the waiting call on the entry routes it there.
    server->sim->ClearReceived();
    EXPECT_TRUE(dragLine(queued, 0, *form->InternalDirectoryListBox, 0));
    ASSERT_TRUE(SimulatedServer::Until([&] { return !server->sim->Received().empty(); }));
    EXPECT_EQ(server->sim->Received().back().Code, 95);
    EXPECT_NE(server->sim->Received().back().Bytes.find("2042"), std::string::npos);

    // The connected call dropped on Sales is blind-transferred to the queue's location; a
    // conference's call stays.
    context->G_QueueIndex = std::make_unique<TQueueLocationSearchList>();
    // The drop needs a location for the queue, which this index supplies: the reference Q01 leads
    // to 601, the number expected in the log.
    auto sales = std::make_unique<TQDXQueue>();
    sales->QueueRef = "Q01";
    sales->Location = "601";
    context->G_QueueIndex->AddQueue(std::move(sales));
    // The transfer's own requests wait for answers the test's server does not give.
    context->G_Operator_Registry->ServerRequestsTimeOutMS = 100;
    const std::string transferred =
        R"("TConsoleForm.QueuesListBoxDragDrop","Blind transferring call to 601")";
    context->CurrentCallList.Clear();
    currentCall(kCallStatusConnected);
    current->ConferenceParty = true;
    // The drag-over accepts a conference's call, so this is true. It is the drop that leaves the
    // call alone, which is why the log is checked and not the result of the drag.
    EXPECT_TRUE(dragLine(*form->CurrentCallList, 0, *form->QueuesListBox, 1));
    EXPECT_FALSE(logged(transferred));
    current->ConferenceParty = false;
    EXPECT_TRUE(dragLine(*form->CurrentCallList, 0, *form->QueuesListBox, 1));
    EXPECT_TRUE(logged(transferred)) << allLog();
    // A fresh connected call, so the refusal at the park device cannot come from what the transfer
    // did to the old one.
    context->CurrentCallList.Clear();
    currentCall(kCallStatusConnected);

    // A park device in use refuses the current call whatever the actions.
    auto made = std::make_unique<TInternalDevice>();
    made->DeviceNumber = "7001";
    made->DeviceInService = made->DeviceMonitored = true;
    TInternalDevice* device = made.get();
    context->G_InternalDeviceList->Add("7001", std::move(made));
    TParkDevice* park = context->G_ParkDeviceList->AddOwned(std::make_unique<TParkDevice>(device));
    // The device is in service and monitored, so its parked state is what makes it refuse the
    // call.
    park->Kind = kParkDeviceParked;
    form->ParkPanel()->PopulateParkDeviceList();
    ASSERT_EQ(context->ParkedDevicesList.Count(), 1);
    EXPECT_FALSE(dragLine(*form->CurrentCallList, 0, *form->ParkedDevicesList, 0, false));
}

TEST_F(ListPanelsTest, TheParkViewsFilterTheDevicesAndTheLinesShowTheirState) {
    std::vector<TParkDevice*> parks;
    for (int i = 0; i < 4; ++i) {
        const std::string number = "700" + std::to_string(i);
        auto made = std::make_unique<TInternalDevice>();
        made->DeviceNumber = number;
        // Both flags take the result of the comparison: true for 7000 to 7002, false for 7003.
        made->DeviceInService = made->DeviceMonitored = i != 3;
        TInternalDevice* device = made.get();
        context->G_InternalDeviceList->Add(number, std::move(made));
        TParkDevice* park = context->G_ParkDeviceList->AddOwned(std::make_unique<TParkDevice>(device));
        // Gives 7000 and 7003 the free state, 7001 parked and 7002 personal. The view of available
        // devices expects two lines, so the free device that is out of service counts as well.
        park->Kind = i == 1 ? kParkDeviceParked : i == 2 ? kParkDevicePersonal : kParkDeviceFree;
        parks.push_back(park);
    }
    auto call = std::make_unique<TCallObject>();
    call->CLI = "0171 555 0123";
    call->CallForName = "Jane Smith";
    call->CallForExt = "2042";
    call->ParkForHdrRef = "H1";
    // A plain pointer to a call this test owns; the device does not free it.
    parks[1]->ParkedCall = call.get();
    struct Case {
        const char* action;
        bool callRelatedOnly;
        int lines;
    } cases[] = {
        {"CallParkViewAllAction", false, 4}, {"CallParkViewAvailableAction", false, 2},
        {"CallParkViewMyAction", false, 1},  {"CallParkViewColleagueAction", false, 1},
        {"CallParkViewAllAction", true, 0},  {"CallParkViewAvailableAction", true, 0},
        {"CallParkViewMyAction", true, 1},
    };
    for (const Case& c : cases) {
        // Set before the trigger, because the view's handler filters the devices when it runs.
        // With it on, the four lines of the full view shrink to none, while the operator's own
        // view keeps its one line.
        context->G_Operator_Registry->OnlyShowCallRelatedParkDevices = c.callRelatedOnly;
        platform::ui::Action* view = form->FindAction(c.action);
        view->setEnabled(true);
        view->trigger();
        EXPECT_EQ(context->ParkedDevicesList.Count(), c.lines) << c.action << " " << c.callRelatedOnly;
    }
    // Back to the unfiltered full view, so that row 0 exists again and is the free device 7000.
    context->G_Operator_Registry->OnlyShowCallRelatedParkDevices = false;
    form->FindAction("CallParkViewAllAction")->trigger();
    // A free line has no hint even with the mouse on it.
    QMouseEvent over(QEvent::MouseMove, QPointF(form->ParkedDevicesList->itemRect(0).center()),
                     QPointF(form->ParkedDevicesList->viewport()->mapToGlobal(
                         form->ParkedDevicesList->itemRect(0).center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form->ParkedDevicesList->viewport(), &over);
    EXPECT_TRUE(form->ParkedDevicesList->toolTip().isEmpty());
    EXPECT_EQ(form->ParkedDevicesList->toolTip(), "");
    // Gives the park list a share of the splitter for the picture. The new sizes reach the list
    // through the event loop, so the events are handled before the repaint.
    form->findChild<QSplitter*>("ContactBaseSplitter")->setSizes({150, 200, 100});
    QApplication::processEvents();
    form->ParkedDevicesList->viewport()->repaint();
    saveScreenshot(*form->ParkPanel()->Panel(), "park_panel.png");
    // The call is a local and is freed when the test ends, before TearDown runs, so the device
    // must let go of it here.
    parks[1]->ParkedCall = nullptr;
}

TEST_F(ListPanelsTest, ThePanelsSitInTheMainWindow) {
    salesAndSupport();
    speedDial("S1", "", "2001", "Reception", "Head Office");
    form->SpeedDialPanel()->PopulateSpeedDialList(context->G_SpeedDialList->ByNumber);
    // Selecting Sales fills the call list and its header, so the picture shows the panels in use.
    clickRow(*form->QueuesListBox, 1);
    form->repaint();
    saveScreenshot(*form, "console_form_panels.png");
    EXPECT_EQ(form->ControlCaption(WindowControl::QueueListHeaderControl), "[F8]");
}

} // namespace
} // namespace console::testing
