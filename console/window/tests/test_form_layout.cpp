// The main window's layout and the road of a queued call through the real window: the tool bar
// shown or hidden by its setting, window and splitter sizes kept over a restart, help without a
// help folder, and a queued call answered with Enter and then connected on the own device.
#include <cstring>

#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "cdssim/call_scenario.h"
#include "cdssim/simulator.h"
#include "console/model/call_lists.h"
#include "console/model/configuration_download.h"
#include "console/model/queue_list.h"
#include "console/model/settings.h"
#include "console/window/directory_panels.h"
#include "console/window/line_list_view.h"
#include "console/window/login_form.h"
#include "console_form_fixture.h"
#include "login_road.h"
#include "platform/loop.h"
#include "platform/thread.h"
#include "platform/ui_actions.h"
#include "platform/ui_header.h"
#include "platform/ui_text.h"

namespace console::testing {
namespace {

using platform::ui::ModalResult;

// Builds the real main window from settings written into the test registry and checks which of its
// layout comes back when it is destroyed and built again. Settings go in before make(), because
// the window takes them up while it is being built. restart() then stands for closing and
// reopening the console, and a test compares sizes, visibility or widths on both sides of it. The
// last test puts a call server simulator on its own thread and follows a call from the queued list
// to the operator's device, reading the requests the server received.
class FormLayoutTest : public ConsoleFormTest {
protected:
    // Looked up afresh on each call, because restart() destroys the window and a kept pointer
    // would dangle.
    QToolBar* toolBar() { return form->findChild<QToolBar*>("CallControlToolBar"); }
    // Writes the settings back and makes the window again from them.
    void restart() {
        // The order matters: the window is destroyed while the old context still exists, and only
        // later does the assignment below replace that context. What the new window shows as
        // before can then only have come from the stored settings.
        form.reset();
        GP_FreeLogs();
        context = std::make_unique<TConsoleContext>();
        ASSERT_TRUE(make(environment()));
    }
};

TEST_F(FormLayoutTest, TheCallControlToolBarFollowsItsSettingAndItsViewAction) {
    setting("Zarazeri\\Preferences", "Display Call Control Toolbar", "No");
    ASSERT_TRUE(make(environment()));
    form->resize(1000, 640);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // isHidden() reports the widget's own state, while isVisible() also needs a shown window.
    // After restart() below the window has not been shown yet, so only isHidden() can tell there
    // whether the tool bar is switched on.
    EXPECT_TRUE(toolBar()->isHidden());
    EXPECT_FALSE(form->FindAction("ViewCallControlToolbarAction")->isChecked());
    saveScreenshot(*form, "console_form_toolbar_hidden");

    form->FindAction("ViewCallControlToolbarAction")->trigger(); // the View menu's item
    EXPECT_TRUE(toolBar()->isVisible());
    // The action has to change the setting as well as the widget, since the setting is what a
    // restart reads.
    EXPECT_TRUE(context->G_Operator_Registry->DisplayCallControlToolbar);
    // The names are compared with their order. An action without an object name would appear as an
    // empty string and fail the comparison.
    std::vector<std::string> items;
    for (QAction* a : toolBar()->actions())
        items.push_back(a->objectName().toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"CallControlAnswerAction", "CallControlClearAction",
                                               "CallControlTransferAction", "CallControlRetrieveAction",
                                               "CallControlToggleAction", "CallControlReEstablishAction",
                                               "CallControlHoldWithNotesAction", "CallControlHoldAction",
                                               "ContactsPropertiesAction", "CallControlStartConferenceAction",
                                               "CallControlConferenceAction", "CallControlCamponAction",
                                               "CallControlRecordAction", "CallControlParkAction",
                                               "CallControlPageAction"}));
    QTest::qWait(20);
    saveScreenshot(*form, "console_form_toolbar_shown");
    restart();
    EXPECT_FALSE(toolBar()->isHidden()) << "stored as shown";
}

TEST_F(FormLayoutTest, WindowAndSplitterSizesAreRestoredAfterARestart) {
    ASSERT_TRUE(make(environment()));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->resize(1100, 700);
    // Lets the event loop deliver the resize first, because a splitter shares out the space it has
    // at the moment of setSizes().
    QTest::qWait(20);
    auto* calls = form->findChild<QSplitter*>("CallListSplitter");
    auto* sides = form->findChild<QSplitter*>("TopBaseSplitter");
    // A splitter treats these numbers as proportions when they do not add up to its real size.
    // That is why the test measures the panels afterwards instead of expecting 300 and 150.
    calls->setSizes({300, 100, 150});
    sides->setSizes({150, 500, 450});
    // setSizes() does not emit the signal that a dragged handle emits, so the handler is called by
    // hand for both splitters.
    form->SplitterMoved(calls);
    form->SplitterMoved(sides);
    const int queuedHeight = form->findChild<QWidget*>("CallListPanel")->height();
    const int leftWidth = form->findChild<QWidget*>("LeftBasePanel")->width();
    restart();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::qWait(20);
    EXPECT_EQ(form->width(), 1100);
    EXPECT_EQ(form->height(), 700);
    // Two pixels of play are allowed because the restored sizes are fitted into the splitter
    // again; the window's own size must match exactly.
    EXPECT_NEAR(form->findChild<QWidget*>("CallListPanel")->height(), queuedHeight, 2);
    EXPECT_NEAR(form->findChild<QWidget*>("LeftBasePanel")->width(), leftWidth, 2);

    // Closed maximised, it opens maximised whatever the stored size says.
    form->showMaximized();
    QTest::qWait(20);
    // Called once the maximised state has settled, so that StartMaximized is set before the
    // restart stores it.
    form->FormResize();
    EXPECT_TRUE(context->G_Operator_Registry->StartMaximized);
    restart();
    // The state is a set of flags, so one bit is tested rather than the whole value. It is already
    // there before show().
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
}

// Without stored columns each internal column gets its share of the contact panel as the window
// is built (not of a panel that has no size yet); stored widths stay as stored over a restart.
TEST_F(FormLayoutTest, TheDirectoryColumnsTakeShareOfTheContactPanelOrTheirStoredWidths) {
    const std::string external = "Zarazeri\\Preferences\\External Display";
    setting(external, "Display Column1", "Last Name");
    setting(external, "Column Size1", "150");
    setting(external, "Display Column2", "Number");
    setting(external, "Column Size2", "90");
    ASSERT_TRUE(make(environment()));
    // Integer division drops the remainder: a panel 523 wide gives 503 / 5 = 100 for each of the
    // five columns.
    const int share = (form->PanelWidth(WindowPanel::ContactBasePanel) - 20) / 5;
    // A share above 60 needs a panel at least 325 wide, so this fails if the width was taken
    // before the panel had its size.
    EXPECT_GT(share, 60);
    // Fetches the header through the current window each time, which keeps it usable after
    // restart(). Section 0 is skipped, so five expected widths mean a header of six sections.
    const auto widths = [this](int panel) {
        std::vector<int> found;
        const platform::ui::HeaderControl& header = *form->DirectoryPanel(panel).Header;
        for (int s = 1; s < header.sectionCount(); ++s)
            found.push_back(header.sectionWidth(s));
        return found;
    };
    EXPECT_EQ(widths(1), std::vector<int>(5, share));
    EXPECT_EQ(widths(2), (std::vector<int>{150, 90}));
    restart();
    EXPECT_EQ(widths(2), (std::vector<int>{150, 90}));
    ASSERT_TRUE(registry->openKey(std::string(kRoot) + "Zarazeri\\Preferences\\Internal Display", false));
    // A missing value becomes an empty text and fails the comparison. The computed share is now a
    // stored width like one set by the operator.
    EXPECT_EQ(registry->readString("Column Size1").value_or(""), std::to_string(share)) << "stored as shown";
    registry->closeKey();
}

TEST_F(FormLayoutTest, HelpWithoutAHelpFolderSaysItIsNotAvailable) {
    ASSERT_TRUE(make(environment()));
    // The answer is queued before the trigger, so the message raised inside it finds one waiting.
    answers.push(ModalResult::Ok);
    form->FindAction("HelpContentsAction")->trigger();
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].text, "Help is not currently available.");
    // A property that was never set reads as 0, so a control without its help number fails here.
    EXPECT_EQ(form->CallList->property("helpContext").toInt(), 91);
    EXPECT_EQ(form->findChild<QWidget*>("IntSearch3Edit")->property("helpContext").toInt(), 82);
}

// The road of a queued call through the logged-in window.
TEST_F(FormLayoutTest, AQueuedCallIsAnsweredWithEnterAndConnectedOnTheOwnDevice) {
    // Declared before the simulator, which is given a pointer to this thread's loop. Destruction
    // runs in reverse, so the simulator goes first.
    platform::LoopThread simThread{"cdssim-calls"};
    cdssim::TSimulator sim(cdssim::loadSite(CDSSIM_FIXTURES "/sample_site.json"), &simThread.loop());
    ASSERT_TRUE(sim.Start(0));
    // The port is known only after Start(), and the window needs it in its settings before it is
    // made.
    ASSERT_TRUE(WriteSampleSiteSettings(*registry, sim.Port()));
    setting("Zarazeri\\Defaults", "Auto Connect Calls on my Device", "Yes");
    ASSERT_TRUE(make(environment()));
    form->resize(1000, 640);
    form->show();
    ASSERT_TRUE(LogInThroughTheDialog(
        *form, "operator1", [](const std::function<bool()>& done) { return ConsoleFormTest::until(done); }));
    ASSERT_TRUE(until([&] { return form->StatusPanelText(2) == kContactsDownloaded; }));
    // The operator's queues, announced by the server at login.
    ASSERT_TRUE(until([&] { return context->G_QueuesList->FindQueue("Q00000001") != nullptr; }));

    // Returns copies of the matching requests in the order received, so each call gives a fresh
    // picture of what has arrived so far.
    auto received = [&](uint16_t code) {
        std::vector<cdssim::TReceivedRequest> out;
        for (const auto& r : sim.Received())
            if (r.Code == code)
                out.push_back(r);
        return out;
    };
    // Returns nothing because ASSERT_TRUE may only be used in a function returning void.
    auto push = [&](const cdssim::TSimCallEvent& e) {
        ASSERT_TRUE(sim.Push(sim.Sessions().front(), cdssim::encodeCallEvent(e)));
    };
    const auto road = cdssim::queuedCallScenario(4711, "Q00000001", "01234567", "2001");
    push(road[0].Event);
    // The event travels through the server connection, so the row must have arrived before it can
    // be selected.
    ASSERT_TRUE(until([&] { return context->CallList.Count() == 1; }));
    context->CallList.View().SetItemIndex(0);
    activate(form->CallList);
    QTest::keyClick(form->CallList, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return !received(98).empty(); }, 30'000)) << allLog();

    // Offered on the operator's own device (alerting, distributed): answered, not accepted.
    sim.ClearReceived();
    push(road[1].Event);
    push(road[2].Event);
    ASSERT_EQ(road[2].Event.Status, 1);
    ASSERT_EQ(road[2].Event.Category, 1);
    ASSERT_TRUE(until([&] { return !received(223).empty(); }));
    // Starts at -1 so that a 0 must have come from the message. memcpy reads the four bytes at
    // offset 52 whatever their alignment.
    int32_t op = -1;
    std::memcpy(&op, received(223)[0].Bytes.data() + 52, 4);
    EXPECT_EQ(op, 0);
    EXPECT_TRUE(received(135).empty());

    // A call distribution offers (instance 4) is accepted and not answered.
    sim.ClearReceived();
    // A copy of the alerting event with its own identifier, so that 4712 counts as another call
    // than 4711 and the instance is the only other difference.
    cdssim::TSimCallEvent distributed = road[2].Event;
    distributed.CallIdentifier = 4712;
    distributed.Instance = 4;
    push(distributed);
    ASSERT_TRUE(until([&] { return !received(135).empty(); }));
    int32_t state = -1;
    std::memcpy(&state, received(135)[0].Bytes.data() + 12, 4);
    EXPECT_EQ(state, 0);
    // A request that must not come cannot be waited for, so a wrong answer gets 50 ms to arrive
    // before the check.
    QTest::qWait(50);
    EXPECT_TRUE(received(223).empty());
    saveScreenshot(*form, "console_form_offered_call");
    GP_CLClearList(WindowList::CallList);
    GP_CLClearList(WindowList::CurrentCallList);
}

} // namespace
} // namespace console::testing
