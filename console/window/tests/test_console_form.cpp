// The console's main window: its controls, start-up results, event routing, key hook and close
// path, driven through the real widgets.
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolBar>

#include <stdexcept>

#include "common/controls/filter_align_edit.h"
#include "common/ctbinding/tsapi.h"
#include "console/model/call_lists.h"
#include "console/model/call_objects.h"
#include "console/model/invoke_ids.h"
#include "console/model/runtime_events.h"
#include "console/model/settings.h"
#include "console/texts/message_text_globals.h"
#include "console/texts/string_constants.h"
#include "console/window/about_form.h"
#include "console/window/hold_form.h"
#include "console/window/line_list_view.h"
#include "console/window/login_form.h"
#include "console_form_fixture.h"
#include "ctdriver/ctdriver_api.h"
#include "platform/tapi_control.h"
#include "platform/testing/european_names.h"
#include "platform/ui_actions.h"
#include "platform/ui_controls.h"
#include "platform/ui_text.h"
#include "serverlink/scramble.h"

namespace console::testing {
namespace {

using platform::ui::ModalResult;

TEST_F(ConsoleFormTest, StartsLoggedOutWithItsNamedControlsShowingTheContextsLists) {
    // ASSERT and not EXPECT, because the lines after it dereference `form`, which is usable only
    // after a successful start.
    ASSERT_TRUE(make(environment()));
    EXPECT_EQ(context->Services.window, form.get());
    for (const char* name : {"CallList", "CurrentCallList", "HoldQueueList", "QueuesListBox", "BusyLampList",
                             "InternalDirectoryListBox", "ExternalNumbersList", "ParkedDevicesList",
                             "SpeedDialListBox", "StatusBar", "DownloadProgressBar", "InternalDialingBox",
                             "BLFSearch1Edit", "IntSearch6Edit", "ExtSearch3Label", "BusyLampLabel"})
        EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;
    // The list's view state and the widget must be one and the same object, so a selection made in
    // either is seen by both. The cast is needed because a base subobject may lie at another
    // address than the whole widget.
    EXPECT_EQ(&context->CallList.View(), static_cast<TListViewState*>(form->CallList));
    EXPECT_EQ(&context->HoldQueueList.View(), static_cast<TListViewState*>(form->HoldQueueList));
    EXPECT_TRUE(form->ActionEnabled(WindowAction::FileLoginAction));
    EXPECT_FALSE(form->ActionEnabled(WindowAction::FileLogoutAction));
    EXPECT_EQ(form->StatusPanelText(0), "Logged Out.");
    EXPECT_EQ(form->StatusPanelText(1), "Not Ready.");
    EXPECT_TRUE(form->DownloadProgressBar()->isHidden());
    EXPECT_EQ(form->windowTitle().toStdString(), "Vorazuz Edivaruz (Logging)");
    // With server-based call control no driver is loaded and no CT log is made.
    EXPECT_EQ(context->G_CTDebugLog, nullptr);
    EXPECT_NE(context->G_RuntimeEventsThread, nullptr);
    EXPECT_NE(context->G_OperatorOBJ, nullptr);
    EXPECT_FALSE(context->G_OperatorOBJ->Connected()) << "no connection before the login";
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    saveScreenshot(*form, "console_form");
}

// The three failures of Initialize_App end the program after their box.
TEST_F(ConsoleFormTest, EachInitializationFailureShowsItsTextAndEndsTheStart) {
    struct Case {
        const char* name;
        bool serverBased;
        int how; // 0 no driver object, 1 a driver that cannot log in, 2 no agent, 3 the agent raises
        const char* text;
    } cases[] = {
        {"no driver object", false, 0, "Error initialising CTI Driver."},
        {"no driver file", false, 1, "Error initialising CTI Driver."},
        {"no agent", true, 2, "Error initialising Zarazeri."},
        {"an exception", true, 3, "An unknown error occured during initialization."},
    };
    // No driver file where the drivers are looked for.
    const char* libdir = std::getenv("CALLPLEXA_LIBDIR");
    // The value is copied because the setenv below may invalidate what getenv returned. Afterwards
    // `libdir` serves just to tell whether the variable was set at all.
    const std::string savedLibdir = libdir ? libdir : "";
    std::filesystem::create_directories(root / "nolib");
    ::setenv("CALLPLEXA_LIBDIR", (root / "nolib").c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases 0 and 1 need the local driver and cases 2 and 3 get past it with server-based
        // control. The setting has to be in place before make, which runs the start.
        setting("Zarazeri\\Defaults", "Server Based Call Control", c.serverBased ? "Yes" : "No");
        ConsoleFormEnvironment env = environment();
        // A missing driver object and a TTSAPI that finds no driver file are different failures,
        // yet both must end in the same text.
        if (c.how == 0)
            env.makeTSAPI = [] { return std::unique_ptr<TTSAPI>(); };
        else
            env.makeTSAPI = [] { return std::make_unique<TTSAPI>(); };
        if (c.how == 2)
            env.makeAgent = [] { return std::unique_ptr<agent::TQDXAgent>(); };
        if (c.how == 3)
            env.makeAgent = []() -> std::unique_ptr<agent::TQDXAgent> {
                // The exception must not leave make: it has to be turned into the box with the
                // general text and a false result.
                throw std::runtime_error("no socket");
            };
        answers.clear();
        // The reply is queued before the start, since the box is asked and answered inside make.
        answers.push(ModalResult::Ok);
        EXPECT_FALSE(make(std::move(env)));
        ASSERT_EQ(answers.asked().size(), 1u);
        EXPECT_EQ(answers.asked()[0].text, c.text);
        EXPECT_EQ(answers.asked()[0].buttons, platform::ui::MessageButtons::Ok);
        // The form goes before the context it works on, and the logs are freed between the two.
        // The next case then starts with a new context and carries nothing over.
        form.reset();
        GP_FreeLogs();
        context = std::make_unique<TConsoleContext>();
    }
    // A variable that was not set before is removed again, because leaving it as an empty string
    // would not be the same state.
    if (libdir)
        ::setenv("CALLPLEXA_LIBDIR", savedLibdir.c_str(), 1);
    else
        ::unsetenv("CALLPLEXA_LIBDIR");
}

// Parking: with it the tool bar's park item follows "One Key Personal Call Park"; without it
// the park actions and the park devices panel are hidden.
TEST_F(ConsoleFormTest, TheParkSettingsShapeTheToolBarAndThePanels) {
    // Settings are written before make, as the tool bar and the panels take their shape during the
    // start.
    setting("Zarazeri\\Defaults", "Allow Call Parking", "Yes");
    setting("Zarazeri\\Preferences", "One Key Personal Call Park", "Yes");
    ASSERT_TRUE(make(environment()));
    auto* tools = form->findChild<QToolBar*>("CallControlToolBar");
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->actions().contains(form->ActionOf(WindowAction::PersonalCallParkAction)));
    // The ordinary park action is absent from the tool bar but stays visible as an action, which
    // the next check confirms; the setting decides the tool bar item alone.
    EXPECT_FALSE(tools->actions().contains(form->ActionOf(WindowAction::CallControlParkAction)));
    EXPECT_TRUE(form->ActionVisible(WindowAction::CallControlParkAction));
    EXPECT_TRUE(form->PanelVisible(WindowPanel::ParkDevicesPanel));

    // A second start within one test needs the old form, logs and context gone in this order
    // before the changed setting can take effect.
    form.reset();
    GP_FreeLogs();
    context = std::make_unique<TConsoleContext>();
    setting("Zarazeri\\Defaults", "Allow Call Parking", "No");
    ASSERT_TRUE(make(environment()));
    EXPECT_FALSE(form->ActionVisible(WindowAction::CallControlParkAction));
    EXPECT_FALSE(form->ActionVisible(WindowAction::PersonalCallParkAction));
    EXPECT_FALSE(form->PanelVisible(WindowPanel::ParkDevicesPanel));
}

TEST(ConsoleFormDriverChoice, TheOnlyDriverOrThePlatformsOrTheRegisteredName) {
    TStringConstantsForm texts;
    const std::string v2 = "VEL CTI; TAPI 2.x Driver Interface", v14 = "VEL CTI; TAPI 1.4 Driver Interface";
    // A single driver found is chosen whatever the platform: {v14} with platform 2 still gives
    // v14. With both present, platform 2 gives the 2.x driver and platform 1 the 1.4 driver, in
    // either order of finding. With none, the registered name is returned.
    struct Case {
        std::vector<std::string> found;
        int platformId;
        std::string chosen;
    } cases[] = {
        {{v14}, 2, v14}, {{v2}, 1, v2}, {{v14, v2}, 2, v2}, {{v2, v14}, 1, v14}, {{}, 2, "Registered"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseCTDriver(c.found, c.platformId, "Registered"), c.chosen);
}

TEST_F(ConsoleFormTest, AKeepAliveReplyResetsTheMissCountAndAnUnknownEventChangesNothing) {
    ASSERT_TRUE(make(environment()));
    TRuntimeEventsThread& events = *context->G_RuntimeEventsThread;
    // A count other than zero is planted so that a reset can be told from a count that was zero
    // all along.
    events.KeepAliveMisses = 3;
    form->OperatorEvent(9);
    EXPECT_EQ(events.KeepAliveMisses, 3);
    form->OperatorEvent(256);
    EXPECT_EQ(events.KeepAliveMisses, 0);
}

// Held down, a call-control key acts once: its repeated characters never reach the control.
TEST_F(ConsoleFormTest, ARepeatedEnterIsSwallowedAndAFirstOneIsNot) {
    ASSERT_TRUE(make(environment(), false));
    form->SetDirectoryControlsEnabled(true, false, false); // as the login does
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QWidget* target = form->CallList;
    activate(target);
    // Counts the key presses that arrive at the list. It returns false, so the list still handles
    // them, and a press swallowed on its way is simply missing from the count.
    struct Counter : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress)
                ++presses;
            return false;
        }
    } counter;
    // The counter is a local object and is destroyed before the form; Qt drops an event filter
    // when the filtering object is destroyed, so nothing has to be removed by hand.
    target->installEventFilter(&counter);
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", false);
    QApplication::sendEvent(target, &first);
    // The last argument marks the event as an automatic repeat, the one difference from the first
    // Enter.
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
    QApplication::sendEvent(target, &repeated);
    QKeyEvent repeatedLetter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x", true);
    QApplication::sendEvent(target, &repeatedLetter);
    // Three presses are sent and two arrive. The repeated letter shows that repetition alone does
    // not swallow a key; it must also be a call-control key.
    EXPECT_EQ(counter.presses, 2) << "the first Enter and the repeated letter reach the list";
    EXPECT_TRUE(IsCallControlKey(80, true));
    EXPECT_FALSE(IsCallControlKey(80, false));
}

TEST_F(ConsoleFormTest, ALetterTypedOutsideTheSearchFieldsStartsTheBusyLampSearch) {
    ASSERT_TRUE(make(environment(), false));
    form->SetDirectoryControlsEnabled(true, false, false); // as the login does
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    activate(form->CallList);
    QTest::keyClick(form->CallList, Qt::Key_K, Qt::NoModifier);
    EXPECT_EQ(form->EditText(WindowEdit::BusyLampSearch1), "k");
    // The focus moves along with the letter, so further typing continues in the same search field.
    EXPECT_EQ(QApplication::focusWidget(), form->Edit(WindowEdit::BusyLampSearch1));
}

// Edit > Paste takes the clipboard's text as the console's edits take it typed: a character the
// suite's texts cannot hold becomes its nearest letter, else '?'.
TEST_F(ConsoleFormTest, PasteConvertsAsTypingDoes) {
    ASSERT_TRUE(make(environment()));
    for (const auto& name : platform::testing::kEuropeanNames) {
        // The clipboard gets the name in Unicode, while the edit's text is expected in
        // Windows-1252.
        QApplication::clipboard()->setText(QString::fromUtf8(name.utf8));
        form->FindAction("EditPaste1")->execute();
        // The box must hold exactly this name, so each paste has to replace what the previous pass
        // left in it.
        EXPECT_EQ(form->EditText(WindowEdit::InternalDialingBox), name.windows1252) << name.utf8;
    }
}

TEST_F(ConsoleFormTest, WhileLoggedOutTheKeysBelongToTheControls) {
    ASSERT_TRUE(make(environment()));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    activate(form->CallList);
    // The same key on the same list starts the busy lamp search in the test above; here
    // SetDirectoryControlsEnabled has not been called, so the search field must stay empty.
    QTest::keyClick(form->CallList, Qt::Key_K, Qt::NoModifier);
    EXPECT_EQ(form->EditText(WindowEdit::BusyLampSearch1), "");
}

TEST_F(ConsoleFormTest, ExitWithACurrentCallIsRefusedWithoutCallsTheQuestionDecides) {
    ASSERT_TRUE(make(environment()));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto call = std::make_unique<TCallObject>();
    call->IPCallID = 77;
    auto line = std::make_unique<TCallDisplayObject>();
    line->IPCallID = 77;
    // The line points to the local `call`, so the list is cleared further down while that object
    // is still in scope.
    line->Link(call.get());
    GP_CLAddNewCall(WindowList::CurrentCallList, std::move(line));

    // Queued before close(), because the message box is answered while close() is still running.
    answers.push(ModalResult::Ok);
    EXPECT_FALSE(form->close());
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].text, "You cannot exit while you have active calls.");
    EXPECT_TRUE(form->isVisible());

    GP_CLClearList(WindowList::CurrentCallList);
    answers.clear();
    // No keeps the window open and is also the default button, so a hasty Enter does not end the
    // program.
    answers.push(ModalResult::No);
    EXPECT_FALSE(form->close());
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].text, "Are you sure you want to exit Vorazuz Edivaruz.");
    EXPECT_EQ(answers.asked()[0].defaultButton, ModalResult::No);
    // Queued without clearing, so the second question is answered by this new reply.
    answers.push(ModalResult::Yes);
    EXPECT_TRUE(form->close());

    context->G_CloseForUpgrade = true;
    answers.clear();
    // The Yes above closed the window, so it is shown again before the upgrade case closes it once
    // more. No reply is queued, since no question may appear.
    form->show();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(answers.asked().empty()) << "closing for the upgrade asks nothing";
}

// The agent's comms text reaches the log without the password the operator typed, in clear
// or scrambled, whatever logging the about box switches on.
TEST_F(ConsoleFormTest, TheCommsLogsNeverCarryTheLoginPassword) {
    setting("Zarazeri\\Logging", "Full Logging On", "Yes");
    ASSERT_TRUE(make(environment()));
    // The form takes the text to be masked from the login dialog's password field, so it is filled
    // before anything is logged.
    form->LoginForm()->LoginPassword->setText("SECRET7");
    // One line carries both forms of the password, so masking just one of them would fail a check
    // below.
    form->LogCommsDebug("Login, Password=SECRET7, X=" + serverlink::ScrambleText("SECRET7"));
    form->LogCommsError("CEE: SECRET7");
    const std::string log = allLog();
    EXPECT_EQ(log.find("SECRET7"), std::string::npos) << log;
    EXPECT_EQ(log.find(serverlink::ScrambleText("SECRET7")), std::string::npos);
    // The line must still be written with the password replaced; dropping the whole message would
    // satisfy the two searches above but not this check.
    EXPECT_TRUE(logged(R"("TConsoleForm.LogCommsError",CEE: ****)")) << log;
}

// Help > About opens the about box; its logging switch names the mode in the main caption.
TEST_F(ConsoleFormTest, HelpAboutOpensTheAboutBoxWhoseSwitchReachesTheMainWindow) {
    // Logging starts switched off, so the LoggingOn flag and the caption checked at the end can
    // come only from the about box.
    setting("Zarazeri\\Logging", "Logging On", "No");
    ASSERT_TRUE(make(environment()));
    bool shown = false;
    // Queued before the action runs, because execute() does not return until the dialog closes.
    // The timer fires inside the dialog's own event loop, and its accept() is what lets the test
    // go on.
    QTimer::singleShot(0, form.get(), [&] {
        TAboutForm* about = form->AboutForm();
        ASSERT_NE(about, nullptr);
        shown = about->isVisible() && about->isModal();
        // Each text is shown whole in its label.
        for (QLabel* label : about->findChildren<QLabel*>()) {
            const QRect room = label->contentsRect();
            // Measures the text with the label's own font and wrapping in the space the label
            // really has, so a longer text or a wider font shows up as a failure.
            const QRect needed = label->fontMetrics().boundingRect(
                room, (label->wordWrap() ? Qt::TextWordWrap : 0) | Qt::AlignLeft, label->text());
            EXPECT_LE(needed.width(), room.width()) << label->text().toStdString();
            EXPECT_LE(needed.height(), room.height()) << label->text().toStdString();
        }
        about->FormKeyUp(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
        about->accept();
    });
    EXPECT_TRUE(form->FindAction("HelpAboutAction")->execute());
    // Set inside the timer, this proves that the dialog was open and modal while its loop ran.
    EXPECT_TRUE(shown);
    EXPECT_EQ(form->AboutForm(), nullptr);
    EXPECT_TRUE(context->G_Operator_Registry->LoggingOn);
    EXPECT_EQ(platform::ui::fromQt(form->windowTitle()), strAPP_NAME + strLOGGING_MODE);
}

// The fail-back probe found the primary server again: the question is asked later, on the
// main loop, and Yes switches to it.
TEST_F(ConsoleFormTest, ThePrimaryServerBackOnLineIsOfferedAndYesSwitchesToIt) {
    setting("Defaults", "Server Name", "alpha");
    setting("Defaults", "Server Name 2", "beta");
    // The console counts as connected to the second server, so the first one, alpha, is the
    // primary it can return to.
    setting("Defaults", "Last Connected Server", "beta");
    ASSERT_TRUE(make(environment()));
    std::vector<std::string> swaps;
    // Replaces the real switch with a recorder, so the test sees which server was chosen and no
    // connection is attempted.
    context->Services.swapServers = [&](WindowAction, WindowAction, const std::string& server) {
        swaps.push_back(server);
    };
    answers.push(ModalResult::Yes);
    PostedMessage m;
    m.message = WindowMessage::WM_RECONNECTSERVER;
    form->PostMessage(std::move(m));
    // PostMessage has already returned and no box has been asked. A question put directly in the
    // handler would have used up the queued Yes by now.
    EXPECT_TRUE(answers.asked().empty()) << "the handler does not wait for the operator";
    // Lets the event loop run until the postponed question has been put.
    ASSERT_TRUE(until([&] { return !answers.asked().empty(); }));
    EXPECT_EQ(answers.asked()[0].text,
              "Your Primary Server: \"alpha\" has come back on line.\r\rDo you want to re-connect?");
    EXPECT_EQ(answers.asked()[0].buttons, platform::ui::MessageButtons::YesNoCancel);
    EXPECT_EQ(swaps, std::vector<std::string>{"alpha"});
}

TEST_F(ConsoleFormTest, LogoutWhileALogoutIsPendingSendsNothingButEmptiesTheSearchFields) {
    ASSERT_TRUE(make(environment()));
    form->SetEditText(WindowEdit::InternalSearch2, "SMI");
    form->SetEditText(WindowEdit::BusyLampSearch1, "20");
    // An ID other than zero stands for a logout request still waiting for its reply.
    context->G_InvokeIDs->Logout = 0x70000005;
    form->FileLogoutActionExecute();
    EXPECT_EQ(form->EditText(WindowEdit::InternalSearch2), "");
    EXPECT_EQ(form->EditText(WindowEdit::BusyLampSearch1), "");
    // A second request would have stored its own ID here, so the unchanged value, together with
    // the absent log entry, shows that nothing was sent.
    EXPECT_EQ(context->G_InvokeIDs->Logout, 0x70000005);
    EXPECT_FALSE(logged(R"("TConsoleForm.FileLogoutActionExecute","QDXAgentLogout")"));
}

TEST_F(ConsoleFormTest, ServerSelectionWithoutASecondServerOnlyInforms) {
    setting("Zarazeri\\Defaults", "Show Alternate Server", "Yes");
    // "Server Name 2" is left unset, which is the condition under test, although the alternate
    // server's action is visible.
    setting("Defaults", "Server Name", "alpha");
    setting("Defaults", "Last Connected Server", "alpha");
    ASSERT_TRUE(make(environment()));
    EXPECT_TRUE(form->ActionChecked(WindowAction::ConnectionPrimaryServerAction));
    EXPECT_TRUE(form->ActionVisible(WindowAction::ConnectionAlternateServerAction));
    int swaps = 0;
    context->Services.swapServers = [&](WindowAction, WindowAction, const std::string&) { ++swaps; };
    answers.push(ModalResult::Ok);
    form->SelectServerActionExecute(WindowAction::ConnectionAlternateServerAction);
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].text, "You do not have an Alternate Server configured.");
    // The box must be all that happens: the recorder put in place of the switch may not be called.
    EXPECT_EQ(swaps, 0);
}

} // namespace
} // namespace console::testing

namespace console::testing {
namespace {

// Without server-based call control the console logs in to the CT driver at start: the real
// driver on the simulated switch.
class ConsoleFormDriverTest : public ConsoleFormTest {
protected:
    void SetUp() override {
        ConsoleFormTest::SetUp();
        setenv("CALLPLEXA_LIBDIR", CT_ROAD_LIBDIR, 1);
        tapisim_reset();
        const char* addresses[] = {"2000"};
        // The simulated line's address equals the "User Ext" setting below, so the console finds
        // its own extension among the driver's devices. A negative result means the line could not
        // be added.
        ASSERT_GE(tapisim_add_line("Reception", "Simulated Switch", addresses, 1, 0), 0);
        setting("Zarazeri\\Defaults", "Server Based Call Control", "No");
        setting("Zarazeri\\Preferences", "User Ext", "2000");
    }
    void TearDown() override {
        // The base goes first, so the simulated switch is still there while the fixture is taken
        // down, and is emptied afterwards.
        ConsoleFormTest::TearDown();
        tapisim_reset();
    }
};

TEST_F(ConsoleFormDriverTest, TheDriverIsLoggedInAtStartAndItsMonitoringAsksForASnapshot) {
    ConsoleFormEnvironment env = environment();
    // A real TTSAPI replaces the one environment() supplies, so the start goes through the driver
    // library to the simulated switch.
    env.makeTSAPI = [] { return std::make_unique<TTSAPI>(); };
    ASSERT_TRUE(make(std::move(env)));
    TTSAPI* tsapi = form->TSAPIObj();
    ASSERT_NE(tsapi, nullptr);
    EXPECT_TRUE(tsapi->IsLoggedIn());
    EXPECT_EQ(context->G_Operator_Registry->CTDriverName, "VEL CTI; TAPI 2.x Driver Interface");
    EXPECT_NE(context->G_CTDebugLog, nullptr);
    EXPECT_TRUE(logged(R"("TConsoleForm.Initialize_App","TLoginServer - ACTE_SUCCESS")")) << allLog();

    int snapshots = 0;
    // The handler counts requests in a local variable, which is valid throughout because the form
    // is destroyed further down in this same test.
    form->SetMessageHandler(WindowMessage::WM_SNAPSHOTDEVICE, [&](PostedMessage&) { ++snapshots; });
    ASSERT_EQ(tsapi->MonitorStartDevice("2000", MT_CONTROL), 0);
    EXPECT_TRUE(until([&] { return snapshots == 1; }));
    // until() stops at the first request, so the loop runs for another 50 ms to let a surplus
    // second one arrive before the count is checked again.
    QTest::qWait(50);
    EXPECT_EQ(snapshots, 1) << "one request per monitoring switched on";

    // The login dialog offers the driver's devices and selects the operator's own.
    form->show();
    // FileLoginActionExecute stays in the dialog until it is closed, so the checks and the closing
    // are queued beforehand and run inside it.
    QTimer::singleShot(0, form.get(), [&] {
        TLoginForm& login = *form->LoginForm();
        EXPECT_FALSE(login.ExtComboBox->isEditable());
        EXPECT_EQ(login.ExtComboBox->count(), 1);
        EXPECT_EQ(login.ExtComboBox->currentText(), "2000");
        login.CloseWith(2);
    });
    form->FileLoginActionExecute();

    // Destroying the form runs its closing-down path, so the logout entry can be looked for only
    // after this.
    form.reset();
    EXPECT_TRUE(logged(R"("TConsoleForm.UnInitialize_App","TLogOutServer")")) << allLog();
}

// The window's own dialogs as the event processing reaches them through the window.
TEST_F(ConsoleFormTest, TheEventProcessingFindsAndClosesTheWindowsOwnDialogs) {
    ASSERT_TRUE(make(environment()));
    EXPECT_FALSE(form->FormExists(WindowForm::ChangedPhoneSettingsForm));
    // Setting the text creates the dialog without showing it, which is why it exists but is not
    // visible in the checks that follow.
    form->SetChangedPhoneSettingsText("Your phone has been set to do not disturb");
    ASSERT_TRUE(form->FormExists(WindowForm::ChangedPhoneSettingsForm));
    EXPECT_FALSE(form->FormVisible(WindowForm::ChangedPhoneSettingsForm));
    form->FreeForm(WindowForm::ChangedPhoneSettingsForm);
    EXPECT_FALSE(form->FormExists(WindowForm::ChangedPhoneSettingsForm));

    // -1 means there is no code dialog. The same value must return after FreeForm below, so a late
    // event cannot match the ID of a call already dealt with.
    EXPECT_EQ(form->CodeFormCallID(), -1);
    form->MakeCodeForm("Client Matter Code", 41);
    EXPECT_EQ(form->CodeFormCallID(), 41);
    // The close request has to come from within the modal loop, as it does when an event ends the
    // call while the operator is still typing. The result passed to CloseForm then becomes the
    // result of ShowFormModal.
    QTimer::singleShot(0, form.get(),
                       [this] { form->CloseForm(WindowForm::CodeForm, console::ModalResult::mrAbort); });
    EXPECT_EQ(form->ShowFormModal(WindowForm::CodeForm), console::ModalResult::mrAbort)
        << "closed without asking";
    form->FreeForm(WindowForm::CodeForm);
    EXPECT_EQ(form->CodeFormCallID(), -1);

    THoldForm& hold = form->HoldForm();
    hold.HeldForNumber = "2001";
    QTimer::singleShot(0, form.get(), [this] {
        EXPECT_TRUE(form->FormVisible(WindowForm::HoldForm));
        // The value -2 is not read as a button: the hold dialog must report it as kCallGone, so
        // that a vanished call can be told from the operator's own choice.
        form->CloseForm(WindowForm::HoldForm, static_cast<console::ModalResult>(-2));
    });
    form->ShowFormModal(WindowForm::HoldForm);
    EXPECT_EQ(hold.HoldResult, THoldForm::kCallGone);
    form->FreeForm(WindowForm::HoldForm);
    // FreeForm does not destroy this dialog as it does the other two, so the reference taken above
    // still refers to a living object.
    EXPECT_EQ(&form->HoldForm(), &hold) << "the hold dialog is kept for the next hold";
}

} // namespace
} // namespace console::testing
