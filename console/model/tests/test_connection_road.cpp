// The console's session against the simulated server, every agent event going through the
// model's event sink as the window hands them on: connect, version check, login, download and
// ready; a refused login; a lost connection and its questions; the upgrade offer; and what the
// server pushes afterwards (row changes re-read, device snapshots).
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "call_model_fixture.h"
#include "cdssim/simulator.h"
#include "console/agent/qdx_agent.h"
#include "console/model/configuration_download.h"
#include "console/model/connection_management.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/download_lists.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/operator_events.h"
#include "console/model/queue_list.h"
#include "console/model/runtime_events.h"
#include "console/model/server_events.h"
#include "fakes/download_model.h"
#include "serverlink/records/field_io.h"
#include "serverlink/records/qdx_config_records.h"
#include "serverlink/records/qdx_directory_records.h"
#include "serverlink/records/qdx_header.h"
#include "serverlink/records/qdx_record_encode.h"
#include "serverlink/records/qdx_requests.h"
#include "serverlink/records/qdx_session_records.h"
#include "simulated_server.h"

namespace console::testing {
namespace {

namespace ctr = serverlink::qdxctr;
namespace k = serverlink::qdxkind;
using serverlink::kSubCodePushed;
using serverlink::TQDXHeader;

// Runs the model and a real agent against a simulator on this machine. The agent's events go
// through sink into the model as they arrive, while messages the model posts to the window wait
// until serveWindow takes them. A test therefore moves on only while until() is running, and an
// expectation about a later step needs an until() before it.
class ConnectionRoadTest : public CallModelTest {
protected:
    // GP_ConnectToServer takes its data from this form: user, password, extension and phone type.
    // A successful login hides the form and empties the password, so a test that logs in a second
    // time has to set both again.
    void SetUp() override {
        CallModelTest::SetUp();
        MakeDownloadModel(context, &loop, false);
        TRegistryObject& s = *context.G_Operator_Registry;
        s.ServerName = "127.0.0.1";
        s.ServerBasedCallControl = true;
        s.NoOfRecordsPerConfigRequest = 1000;
        window.forms[WindowForm::LoginForm].exists = true;
        window.forms[WindowForm::LoginForm].visible = true;
        window.login = {"op1", "pw", "2000", "Headset"};
    }
    // The operator pointer is cleared before the agent it points to is destroyed, and the agent
    // goes before the simulator it is connected to. The list boxes are emptied while the views,
    // contacts and devices still exist, so that no line is left standing for an object already
    // gone.
    void TearDown() override {
        context.G_OperatorOBJ = nullptr;
        agent.reset();
        sim.reset();
        context.G_RuntimeEventsThread.reset();
        context.G_ConfigurationDownload.reset();
        for (WindowList list : kDirectoryListBoxes)
            lines(list).Clear();
        context.G_DownloadLists.reset();
        context.G_DirectoryViews.reset();
        context.G_ContactList.reset();
        context.G_InternalDeviceList.reset();
        context.G_InvokeIDs.reset();
        CallModelTest::TearDown();
    }

    // With 0 the fixed site is used as it is. site(3) adds generated directory entries under "C1";
    // after a login the tests see them as three contacts and address them by references such as
    // C00000002 or N00000001.
    static cdssim::TSite site(size_t numbers = 0) {
        cdssim::TSite s = cdssim::parseSite(SimulatedServer::kSite);
        if (numbers > 0)
            cdssim::addGeneratedDirectory(s, numbers, "C1");
        return s;
    }
    // Call it through ASSERT_NO_FATAL_FAILURE: an ASSERT in here leaves only this function, and
    // the test would go on without an agent. It overwrites ServerPortNo with the port the
    // simulator was given, so a test that wants another port sets it after this call.
    void start(cdssim::TSite s) {
        sim = std::make_unique<cdssim::TSimulator>(std::move(s), &simThread.loop());
        ASSERT_TRUE(sim->Start(0));
        context.G_Operator_Registry->ServerPortNo = sim->Port();
        agent = std::make_unique<agent::TQDXAgent>(&loop);
        context.G_OperatorOBJ = agent.get();
        // afterEvent runs once the model has dealt with the event, so a test sees the state the
        // event left behind, and it can still read the event's type from agent->P(). It is looked
        // up at each event, which lets a test set it after the login and count from there.
        agent->SetOnQDXAgentEvent([this](const void*, int32_t event) {
            DispatchOperatorEvent(event, agent->P().EventType, sink);
            if (afterEvent)
                afterEvent(event);
        });
    }
    // The window's handlers of its posted messages, and the worker's step.
    void serveWindow() {
        for (PostedMessage& m : window.TakePosted()) {
            // Each message is kept, also those that lead to no call here, so that a test can count
            // afterwards how often the model asked for something.
            posted.push_back(m.message);
            if (m.message == WindowMessage::WM_LOGINUSER)
                GP_LoginToServer();
            if (m.message == WindowMessage::WM_RECONNECTSERVER)
                GP_ReconnectToPrimary();
        }
        // Delayed work depends on the test's clock. After clock.advance(1000) a probe with a delay
        // of 1000 ms is due, but it starts only when a round of until() reaches this call.
        context.G_RuntimeEventsThread->RunDueEvents();
    }
    // The window is served before each look at the condition, so the condition already sees what
    // the messages of that round have done. The result tells whether the condition came true and
    // has to be checked by the caller.
    bool until(const std::function<bool()>& done) {
        return SimulatedServer::Until([&] {
            serveWindow();
            return done();
        });
    }
    // A few rounds of the loop, for what would follow if it were wrong.
    void settle() {
        // The condition turns true on the 51st look, so the window is served 51 times. Tests call
        // this before they check that something did not happen, such as a second question or a
        // further request, because right after the event its absence would prove nothing.
        int rounds = 0;
        until([&] { return ++rounds > 50; });
    }
    bool downloaded() { return window.StatusPanelText(2) == kContactsDownloaded; }
    // The login button, then everything up to the end of the download and the ready answer.
    bool logIn() {
        window.statusPanels.erase(2); // a download before this one said it was done
        GP_ConnectToServer();
        // Both halves are needed: the panel text says nothing about the answer to the ready
        // request, and an invoke ID of 0 only says that no such request is waiting, which is no
        // sign that the download has ended.
        return until([&] { return downloaded() && context.G_InvokeIDs->AgentReady == 0; });
    }
    // Searches what the simulator has recorded since the last ClearReceived. Recording happens on
    // the simulator's thread, so a request expected just after an action is best awaited with
    // until().
    bool received(uint16_t code) {
        for (const cdssim::TReceivedRequest& r : sim->Received())
            if (r.Code == code)
                return true;
        return false;
    }
    // Needs a session that is already connected, since front() of an empty list is undefined.
    // Several encoded records joined into one string go out in a single push, which is how the
    // tests make notices arrive back to back.
    void push(const std::string& records) { ASSERT_TRUE(sim->Push(sim->Sessions().front(), records)); }
    std::vector<std::string> shownTexts() {
        std::vector<std::string> out;
        for (const FakeMessageBoxes::Shown& s : boxes.shown)
            out.push_back(s.text);
        return out;
    }

    // Members are destroyed in reverse order, so the agent goes before the simulator and the
    // simulator before the thread whose loop it uses. Keep this order; it also holds when a test
    // ends early.
    platform::LoopThread simThread{"cdssim-connection"};
    std::unique_ptr<cdssim::TSimulator> sim;
    std::unique_ptr<agent::TQDXAgent> agent;
    TConsoleEventSink sink;
    std::function<void(int32_t)> afterEvent;
    std::vector<WindowMessage> posted;
};

TEST_F(ConnectionRoadTest, ConnectCheckTheVersionLogInDownloadAndGetReady) {
    ASSERT_NO_FATAL_FAILURE(start(site(3)));
    ASSERT_TRUE(logIn());

    EXPECT_EQ(window.StatusPanelText(0), "op1 is logged in at 2000");
    EXPECT_EQ(context.G_Operator_Registry->LastConnectedServer, "127.0.0.1");
    EXPECT_EQ(context.G_Operator_Registry->UserExt, "2000");
    EXPECT_EQ(context.G_Operator_Registry->UserType, "Headset");
    // The same version: logged in without a question; the login form closed, its password gone.
    EXPECT_TRUE(boxes.shown.empty());
    // The login goes by way of a posted message: the model posts WM_LOGINUSER and serveWindow
    // answers with GP_LoginToServer. A count of 1 shows that the login was asked for once and not
    // again during the download.
    EXPECT_EQ(std::count(posted.begin(), posted.end(), WindowMessage::WM_LOGINUSER), 1);
    EXPECT_FALSE(window.forms[WindowForm::LoginForm].visible);
    EXPECT_TRUE(window.login.Password.empty());
    EXPECT_TRUE(received(agent::request::AgentReady));
    EXPECT_FALSE(window.ActionEnabled(WindowAction::FileLoginAction));
    EXPECT_TRUE(window.ActionEnabled(WindowAction::FileLogoutAction));
    EXPECT_EQ(context.G_ContactList->Count(), 3);
    // The headset phone type logs in as agent type 2; the password is not logged.
    EXPECT_TRUE(logged(LogFields({"GP_LoginToServer", "ConsoleAgentLoginEx(op1,****,2000,2)"})));
}

TEST_F(ConnectionRoadTest, ALoginReplyThatIsNoSuccessIsARefusal) {
    ASSERT_NO_FATAL_FAILURE(start(site()));
    cdssim::TAnswerRule refuse;
    refuse.Answer = cdssim::TAnswerRule::Kind::Refuse;
    refuse.Reason = cdssim::kLoginRefused;
    // The rule changes the answer to ConsoleLogin alone and is set before connecting. Connection
    // and version check go their usual way, so the first box shown is the one about the login.
    sim->SetRule(serverlink::qdxrequest::ConsoleLogin, refuse);
    GP_ConnectToServer();
    ASSERT_TRUE(until([&] { return !boxes.shown.empty(); }));

    EXPECT_FALSE(agent->LoggedIn());
    EXPECT_NE(window.StatusPanelText(0), "op1 is logged in at 2000");
    // rfind from position 0 can only match at the start, so this checks the beginning of the text
    // and leaves the rest of it open.
    EXPECT_EQ(boxes.shown[0].text.rfind("Failed to login to server 127.0.0.1", 0), 0u) << boxes.shown[0].text;
    // After a refusal no login is left waiting and the login controls are enabled again, so the
    // user can have another try. The missing Configuration request shows that the download does
    // not start without a successful login.
    EXPECT_EQ(context.G_InvokeIDs->Login, 0);
    EXPECT_GE(window.loginEnabled, 1);
    EXPECT_FALSE(received(serverlink::qdxrequest::Configuration));
}

// "Headset" gives agent type 2, while "Handset" and a phone type such as "Desk phone" give 1. The
// extension is typed as " 2000 " and logged as 2000, so the blanks around it are removed on the
// way.
TEST_F(ConnectionRoadTest, TheLoginTakesItsAgentTypeFromThePhoneType) {
    struct Case {
        const char* phone;
        const char* line;
    };
    for (const Case c : {Case{"Handset", "ConsoleAgentLoginEx(op1,****,2000,1)"},
                         Case{"Headset", "ConsoleAgentLoginEx(op1,****,2000,2)"},
                         Case{"Desk phone", "ConsoleAgentLoginEx(op1,****,2000,1)"}}) {
        SCOPED_TRACE(c.phone);
        window.forms[WindowForm::LoginForm].visible = true;
        window.login = {"op1", "pw", " 2000 ", c.phone};
        ASSERT_NO_FATAL_FAILURE(start(site()));
        GP_ConnectToServer();
        ASSERT_TRUE(until([&] { return agent->LoggedIn(); }));
        EXPECT_TRUE(logged(LogFields({"GP_LoginToServer", c.line})));
        // Taken down by hand in each round, because start() would otherwise replace the simulator
        // while the previous agent is still connected to it. The pointer is cleared first, as the
        // model reaches the agent through it.
        context.G_OperatorOBJ = nullptr;
        agent.reset();
        sim.reset();
    }
}

TEST_F(ConnectionRoadTest, AConnectionThatFailsSaysWhereItTried) {
    ASSERT_NO_FATAL_FAILURE(start(site()));
    // Has to come after start(), which has just written the simulator's port into this setting.
    context.G_Operator_Registry->ServerPortNo = 1; // nothing listens there
    GP_ConnectToServer();
    ASSERT_TRUE(until([&] { return !boxes.shown.empty(); }));
    EXPECT_EQ(boxes.shown[0].text,
              "A connection failure has occurred attempting to connect to127.0.0.1, using server port: 1.");
    EXPECT_EQ(window.StatusPanelText(0), "Logged Out.");
    EXPECT_EQ(window.StatusPanelText(1), "Not Ready.");
    // The failed attempt gives the login controls back, so the user can correct the settings and
    // try again.
    EXPECT_GE(window.loginEnabled, 1);
}

TEST_F(ConnectionRoadTest, ALostConnectionClearsTheListsAndAsksWhatNext) {
    struct Case {
        bool showAlternate;
        const char* alternate;
        std::vector<std::string> questions;
    };
    const std::string retry = "server: 127.0.0.1 connection lost. Retry log on?";
    const std::string lostPrimary = "You have lost the connection to your  Primary Server: \"127.0.0.1\".\r\r"
                                    "Do you want to connect to your  Alternate Server: \"backup.example\"?";
    // The other server is offered only if it is both switched on and named. With true and
    // "backup.example" two questions come, first the alternate server and then the retry; with an
    // empty name or the setting off only the retry is asked.
    for (const Case& c : {Case{true, "backup.example", {lostPrimary, retry}}, Case{true, "", {retry}},
                          Case{false, "backup.example", {retry}}}) {
        SCOPED_TRACE(std::string(c.alternate) + (c.showAlternate ? " shown" : ""));
        TRegistryObject& s = *context.G_Operator_Registry;
        s.ShowAlternateServer = c.showAlternate;
        s.ServerName2 = c.alternate;
        // A login writes this setting, and it steers which server is tried next, so a value from
        // the previous round must not reach this one.
        s.LastConnectedServer.clear();
        boxes.shown.clear();
        window.forms[WindowForm::LoginForm].visible = true;
        window.login.Password = "pw"; // the last login cleared it
        ASSERT_NO_FATAL_FAILURE(start(site(3)));
        ASSERT_TRUE(logIn());
        // Makes sure there is something to clear; with an empty list from the start, the counts of
        // 0 after the loss would prove nothing.
        ASSERT_GT(lines(WindowList::BusyLampList).Count(), 0);

        // Answers are used in the order they are given and have to be waiting before the
        // connection is dropped, because the question appears as soon as the loop handles the
        // loss. The No to the alternate server is therefore queued first, and only for the case
        // that asks about it.
        if (c.questions.size() == 2)
            boxes.Answer(ModalResult::mrNo); // to the other server: no
        boxes.Answer(ModalResult::mrCancel); // retry: no
        ASSERT_TRUE(sim->Drop(sim->Sessions().front()));
        ASSERT_TRUE(until([&] { return boxes.shown.size() >= c.questions.size(); }));
        // until() stops at the expected number of boxes; the extra rounds give a surplus question
        // time to appear, so that the comparison of the whole list would catch it.
        settle();

        EXPECT_EQ(shownTexts(), c.questions);
        EXPECT_EQ(context.G_ContactList->Count(), 0);
        for (WindowList list : kDirectoryListBoxes)
            EXPECT_EQ(lines(list).Count(), 0) << WindowListName(list);
        EXPECT_EQ(context.G_InternalDeviceList->Count(), 0);
        EXPECT_EQ(window.StatusPanelText(0), "Logged Out.");
        EXPECT_FALSE(window.ActionEnabled(WindowAction::CallControlAnswerAction));
        // Cancel leaves the console logged out: the login form is not shown again.
        EXPECT_EQ(window.forms[WindowForm::LoginForm].shown, 0);
        context.G_OperatorOBJ = nullptr;
        agent.reset();
        sim.reset();
    }
}

TEST_F(ConnectionRoadTest, OnTheAlternateServerTheConsoleProbesThePrimaryAndSwitchesBack) {
    // The primary listens on a port of its own; the console starts on the alternate server,
    // which it reaches on "Server Port No. 2".
    platform::LoopThread primaryThread{"cdssim-primary"};
    // Declared after its thread, so that it is destroyed first and its loop is still there while
    // it shuts down.
    cdssim::TSimulator primary(site(), &primaryThread.loop());
    ASSERT_TRUE(primary.Start(0));
    ASSERT_NO_FATAL_FAILURE(start(site()));
    TRegistryObject& s = *context.G_Operator_Registry;
    // Both names lead to this machine but differ as text, which is what lets the test tell from
    // LastConnectedServer whether the console is on the primary or the alternate server.
    s.ServerName = "localhost";
    s.ServerName2 = "127.0.0.1";
    // Equal to ServerName2, this makes GP_ConnectToServer begin with the alternate server. The
    // check of the agent's port after the login confirms it, since port 1 could not have answered.
    s.LastConnectedServer = "127.0.0.1";
    s.ServerPortNo2 = sim->Port();
    s.ServerPortNo = 1; // the primary does not answer yet
    s.PrimaryConnectionDelayMilliseconds = 1000;
    ASSERT_TRUE(logIn());
    ASSERT_EQ(agent->P().ServerPort, sim->Port());

    // A probe that finds nothing queues the next one.
    int probes = 0;
    // The comparison counts as 1 for a probe result and 0 for other events. Set after the login,
    // it counts only probes that belong to the steps below.
    afterEvent = [&](int32_t event) { probes += event == agent::kEventProbeResult; };
    // Exactly the configured delay, so one probe falls due. It tries port 1 and finds nothing,
    // which is logged but must not bother the user with a box.
    clock.advance(1000);
    ASSERT_TRUE(until([&] { return probes == 1; }));
    EXPECT_TRUE(logged(LogFields({"EVT_ProcessNewConnection", "EventIndicator:No"})));
    EXPECT_TRUE(boxes.shown.empty());

    // The primary answers: asked, and Yes switches to it.
    s.ServerPortNo = primary.Port();
    // The answer is queued before the clock moves, because the question comes with the result of
    // the next probe. That this probe happens at all shows that the failed one scheduled its
    // successor, again 1000 ms later.
    boxes.Answer(ModalResult::mrYes);
    clock.advance(1000);
    ASSERT_TRUE(until([&] { return probes == 2 && !boxes.shown.empty(); }));
    EXPECT_EQ(boxes.shown[0].text,
              "Your Primary Server: \"localhost\" has come back on line.\r\rDo you want to re-connect?");
    EXPECT_EQ(boxes.shown[0].buttons, mbYes | mbNo | mbCancel);
    ASSERT_TRUE(until([&] { return !agent->Connected(); }));
    // The simulator's read thread records the logout in its own time.
    EXPECT_TRUE(until([&] { return received(serverlink::qdxrequest::ConsoleLogout); }));
    EXPECT_EQ(s.LastConnectedServer, "localhost");
    EXPECT_TRUE(window.ActionChecked(WindowAction::ConnectionPrimaryServerAction));
    EXPECT_FALSE(window.ActionChecked(WindowAction::ConnectionAlternateServerAction));
    // The model only triggers the window's login action, and the fake window counts it without
    // logging in. That is why the test then fills in the form and calls GP_ConnectToServer itself.
    EXPECT_EQ(window.actions[WindowAction::FileLoginAction].executed, 1);
    EXPECT_TRUE(window.mainMenuEnabled);
    EXPECT_EQ(context.G_ContactList->Count(), 0);
    // The login goes to the primary now, on its port.
    window.forms[WindowForm::LoginForm].visible = true;
    window.login.Password = "pw";
    GP_ConnectToServer();
    ASSERT_TRUE(until([&] { return agent->LoggedIn(); }));
    EXPECT_EQ(agent->P().ServerPort, primary.Port());
}

// The upgrade program of a test installation: writes the arguments it was given, one a line.
std::filesystem::path makeUpgradeProgram(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / kUpgradeProgram;
    // The stream is a temporary that is closed at the end of this statement, so the script is
    // complete on disk before anything can start it.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n";
    // A newly written file has no execute permission; without this step the program could not be
    // started.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}

TEST_F(ConnectionRoadTest, AnotherVersionOffersTheUpgradeWhichStartsByArgumentVector) {
    const std::filesystem::path program = makeUpgradeProgram(root / "bin");
    context.G_ProgramFolder = (root / "bin").string();
    // Blanks and quotation marks on purpose: put together into one command line, this path would
    // fall apart or lose its quotes. As one entry of an argument vector it has to arrive
    // unchanged.
    const std::string files = "/srv/console \"new\" files";
    for (ModalResult answer : {ModalResult::mrYes, ModalResult::mrNo, ModalResult::mrCancel}) {
        SCOPED_TRACE(static_cast<int>(answer));
        boxes.shown.clear();
        window.forms[WindowForm::LoginForm].visible = true;
        window.login.Password = "pw";
        cdssim::TSite s = site();
        // The offer comes for 0.9 here and for 2.0 in the next test, with the same question.
        s.ConsoleVersion = "0.9";
        s.ConsoleFiles = files;
        ASSERT_NO_FATAL_FAILURE(start(std::move(s)));
        boxes.Answer(answer);
        GP_ConnectToServer();
        ASSERT_TRUE(until([&] { return !boxes.shown.empty(); }));
        const FakeMessageBoxes::Shown& question = boxes.shown[0];
        EXPECT_EQ(question.caption, "New Version Available");
        EXPECT_EQ(question.text, "A newer version of Vel Plexa Vorazuz Edivaruz is available.\n\r"
                                 "Do you want to install it now?");
        EXPECT_EQ(question.buttons, mbYes | mbNo | mbCancel);
        EXPECT_EQ(question.defaultButton, mbNo);
        if (answer == ModalResult::mrYes) {
            const std::filesystem::path args = program.string() + ".args";
            ASSERT_TRUE(SimulatedServer::Until([&] { return std::filesystem::exists(args); }));
            // The shell creates the file before the loop writes to it, so its existence alone is
            // not enough. Waiting for all five lines keeps the comparison from reading a
            // half-written file.
            ASSERT_TRUE(SimulatedServer::Until([&] { return readLines(args).size() == 5; }));
            EXPECT_EQ(readLines(args),
                      (std::vector<std::string>{"/Path", files, "/HName", "TConsoleForm", "/u"}));
            EXPECT_TRUE(context.G_CloseForUpgrade);
            EXPECT_TRUE(logged(LogFields({"EVT_ClientVersion", "CreateProcess - SUCCESS"})));
            // No login follows.
            settle();
            EXPECT_FALSE(received(serverlink::qdxrequest::ConsoleLogin));
            EXPECT_FALSE(window.forms[WindowForm::LoginForm].visible);
        } else {
            // No and Cancel both mean going on with the present version: the console logs in as if
            // the versions were equal.
            ASSERT_TRUE(until([&] { return agent->LoggedIn(); }));
        }
        // The flag was set by the Yes round and would otherwise still stand when the next round
        // connects.
        context.G_CloseForUpgrade = false;
        context.G_OperatorOBJ = nullptr;
        agent.reset();
        sim.reset();
    }
}

TEST_F(ConnectionRoadTest, AnUpgradeProgramThatCannotStartIsToldAndTheConsoleLogsIn) {
    // This folder is never created, so the program cannot be started even though the user says
    // Yes.
    context.G_ProgramFolder = (root / "nowhere").string();
    cdssim::TSite s = site();
    s.ConsoleVersion = "2.0";
    ASSERT_NO_FATAL_FAILURE(start(std::move(s)));
    boxes.Answer(ModalResult::mrYes);
    GP_ConnectToServer();
    // Two boxes are expected, the offer and then the error. The failed start leaves
    // G_CloseForUpgrade false, and the login follows just as after a No.
    ASSERT_TRUE(until([&] { return agent->LoggedIn() && boxes.shown.size() == 2; }));
    EXPECT_EQ(boxes.shown[1].text, "There has been an error upgrading Vel Plexa Vorazuz Edivaruz.");
    EXPECT_FALSE(context.G_CloseForUpgrade);
}

// --- what the server pushes ----------------------------------------------------------------

std::string rowChange(int32_t kind, int32_t state, const std::string& ref, const std::string& ref2 = {}) {
    serverlink::TQDXRecordChangeSecondary c;
    c.Reference = ref;
    c.SecondaryReference = ref2;
    c.ChangeType = kind;
    c.DataState = state;
    return serverlink::encodeFixed(TQDXHeader{serverlink::qdxcode::ContactChangeSecondary, kSubCodePushed, 0},
                                   c);
}

TEST_F(ConnectionRoadTest, TwoContactNumberChangesAreReadAgainEachRemovedByItsOwnReply) {
    ASSERT_NO_FATAL_FAILURE(start(site(3)));
    ASSERT_TRUE(logIn());
    // Drops the requests of login and download, so that what is recorded from here on are the
    // re-reads caused by the notices.
    sim->ClearReceived();
    std::vector<TInvokeIDList> pending; // after each notice and each reply
    afterEvent = [&](int32_t event) {
        // A change notice adds an invoke ID and the end of a configuration reply removes one. The
        // list is copied after each of these, so two notices and their two replies give four
        // entries.
        if (event == agent::kEventContactChangeSecondary ||
            (event == agent::kEventConfiguration && agent->P().EventType == k::QDXCTE_CONFIGURATION_END))
            pending.push_back(context.G_InvokeIDs->ContactNumberReReads);
    };
    ASSERT_NO_FATAL_FAILURE(push(rowChange(k::QDXCTE_CONTACTNUMBERS, 2, "N00000001") +
                                 rowChange(k::QDXCTE_CONTACTNUMBERS, 2, "N00000002")));
    ASSERT_TRUE(until([&] { return pending.size() == 4; }));

    // Both notices are handled before the first reply, so with IDs a and b the list goes {a}, {a,
    // b}, {b}, {}. The third step matters most: the first reply must remove its own ID and leave
    // the one still waiting.
    ASSERT_EQ(pending[1].size(), 2u);
    const std::string first = pending[1][0], second = pending[1][1];
    EXPECT_NE(first, second);
    EXPECT_EQ(pending[0], TInvokeIDList{first});
    EXPECT_EQ(pending[2], TInvokeIDList{second});
    EXPECT_TRUE(pending[3].empty());
    std::vector<std::string> starts;
    for (const cdssim::TReceivedRequest& r : sim->Received()) {
        serverlink::TConfigurationReq q;
        // Each recorded request is decoded as a configuration request. It must ask for the contact
        // number table and a single row, starting at the reference named in the notice.
        serverlink::readFixed(serverlink::TRecordReader(r.Bytes), q);
        EXPECT_EQ(q.TableType, ctr::QDXCTR_CONTACTNUMBERS);
        EXPECT_EQ(q.Count, 1);
        starts.push_back(q.StartReference);
    }
    EXPECT_EQ(starts, (std::vector<std::string>{"N00000001", "N00000002"}));
}

// Counterpart of rowChange for notices with one reference. The code is a parameter because contact
// changes and directory group changes share this record layout.
std::string recordChange(uint16_t code, int32_t kind, int32_t state, const std::string& ref) {
    serverlink::TQDXRecordChange c;
    c.Reference = ref;
    c.ChangeType = kind;
    c.DataState = state;
    return serverlink::encodeFixed(TQDXHeader{code, kSubCodePushed, 0}, c);
}

// The parts of a configuration request that identify a re-read: table, first row and number of
// rows. The defaulted comparison lets a whole list of requests be checked at once, including their
// order and an empty list.
struct RoadTableRequest {
    int32_t type;
    std::string start;
    int32_t count;
    bool operator==(const RoadTableRequest&) const = default;
};

TEST_F(ConnectionRoadTest, ChangeNoticesReadTheirRowAgainOrTakeItAway) {
    ASSERT_NO_FATAL_FAILURE(start(site(3)));
    ASSERT_TRUE(logIn());
    int notices = 0;
    afterEvent = [&](int32_t event) {
        notices += event == agent::kEventContactChangeSecondary || event == agent::kEventContactChange ||
                   event == agent::kEventDirectoryGroupChange;
    };
    const uint16_t contact = serverlink::qdxcode::ContactChange,
                   group = serverlink::qdxcode::DirectoryGroupChange;
    struct Case {
        const char* name;
        std::vector<std::string> records;
        std::vector<RoadTableRequest> requests;
    };
    // Each case gives the notices to push and the requests they must cause. An added or amended
    // row is read again by its reference with a count of 1. A deletion asks for nothing, also when
    // the row is unknown, and neither does an environment change for C9, since the console's own
    // reference is C1.
    const Case cases[] = {
        {"own environment",
         {rowChange(k::QDXCTE_ENVIRONMENTPROPERTY, 2, "C1")},
         {{ctr::QDXCTR_ENVIRONMENTPROPERTY, "C1", 1}}},
        {"another console's environment", {rowChange(k::QDXCTE_ENVIRONMENTPROPERTY, 2, "C9")}, {}},
        {"states 0 and 4",
         {rowChange(k::QDXCTE_SPEED_DIALS, 0, "S1"), rowChange(k::QDXCTE_SPEED_DIALS, 4, "S1")},
         {}},
        {"speed dial added",
         {rowChange(k::QDXCTE_SPEED_DIALS, 1, "S1")},
         {{ctr::QDXCTR_SPEEDDIALS, "S1", 1}}},
        {"contact item amended",
         {rowChange(k::QDXCTE_CONTACTITEM, 2, "I1", "C00000001")},
         {{ctr::QDXCTR_CONTACTITEM, "I1", 1}}},
        {"contact amended",
         {recordChange(contact, k::QDXCTE_CONTACTDETAILS, 2, "C00000002")},
         {{ctr::QDXCTR_CONTACTDETAILS, "C00000002", 1}}},
        {"information added",
         {recordChange(contact, k::QDXCTE_CONTACTINFO, 1, "F1")},
         {{ctr::QDXCTR_CONTACTINFO, "F1", 1}}},
        {"group number added",
         {recordChange(group, k::QDXCTE_DIRECTORYGROUP_NUMBER, 1, "D00000001")},
         {{ctr::QDXCTR_DIRECTORYGROUP_NUMBERS, "D00000001", 1}}},
        {"group number deleted", {recordChange(group, k::QDXCTE_DIRECTORYGROUP_NUMBER, 3, "D00000001")}, {}},
        {"unknown number deleted", {rowChange(k::QDXCTE_CONTACTNUMBERS, 3, "N99")}, {}},
        {"unknown speed dial deleted", {rowChange(k::QDXCTE_SPEED_DIALS, 3, "S99")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim->ClearReceived();
        // The counter runs on through all cases, so each one waits for its own share: the case
        // with states 0 and 4 is done at before + 2.
        const int before = notices;
        std::string records;
        for (const std::string& r : c.records)
            records += r;
        ASSERT_NO_FATAL_FAILURE(push(records));
        ASSERT_TRUE(until([&] { return notices == before + static_cast<int>(c.records.size()); }));
        // Several cases expect no request at all. The extra rounds give an unwanted one time to be
        // sent and recorded before the list is read.
        settle();
        std::vector<RoadTableRequest> requests;
        for (const cdssim::TReceivedRequest& r : sim->Received()) {
            serverlink::TConfigurationReq q;
            serverlink::readFixed(serverlink::TRecordReader(r.Bytes), q);
            requests.push_back({q.TableType, q.StartReference, q.Count});
        }
        EXPECT_EQ(requests, c.requests);
        // None of these notices may add or drop a contact; a contact that is read again replaces
        // its data and does not appear twice.
        EXPECT_EQ(context.G_ContactList->Count(), 3);
    }
    // A contact deleted on the server leaves the directory at once, its lines with it.
    const int shown = lines(WindowList::BusyLampList).Count();
    ASSERT_NO_FATAL_FAILURE(push(recordChange(contact, k::QDXCTE_CONTACTDETAILS, 3, "C00000003")));
    ASSERT_TRUE(until([&] { return context.G_ContactList->Count() == 2; }));
    EXPECT_EQ(lines(WindowList::BusyLampList).Count(), shown - 1);
}

// A notes keyword deleted on the server is found by its reference and leaves at once.
TEST_F(ConnectionRoadTest, ADeletedNotesKeywordLeavesTheKeywordList) {
    // K01 and K02 carry the same keyword, so removing by text could take the wrong entry or both.
    // Only a search by reference leaves K02:VIP in place.
    cdssim::TSite s = cdssim::parseSite(R"({
            "users": [{"name": "op1", "password": "pw", "reference": "C1", "fullName": "Operator One"}],
            "notesKeywords": [{"reference": "K01", "keyword": "VIP"}, {"reference": "K02", "keyword": "VIP"},
                              {"reference": "K03", "keyword": "Do not call"}]
        })");
    ASSERT_NO_FATAL_FAILURE(start(std::move(s)));
    ASSERT_TRUE(logIn());
    auto references = [&] {
        std::vector<std::string> out;
        for (const TImportantNoteKeyword& k : context.G_NotesKeywordList)
            out.push_back(k.Reference + ":" + k.Keyword);
        std::sort(out.begin(), out.end()); // a page is taken in from its last row
        return out;
    };
    EXPECT_EQ(references(), (std::vector<std::string>{"K01:VIP", "K02:VIP", "K03:Do not call"}));
    ASSERT_NO_FATAL_FAILURE(push(rowChange(k::QDXCTE_NOTES_KEYWORD, 3, "K01")));
    ASSERT_TRUE(until([&] { return context.G_NotesKeywordList.size() == 2; }));
    EXPECT_EQ(references(), (std::vector<std::string>{"K02:VIP", "K03:Do not call"}));
}

TEST_F(ConnectionRoadTest, TheDownloadedEnvironmentSwitchesTheContactActions) {
    // The value is a lower-case y with blanks around it, and it still has to count as yes. The log
    // line keeps the blanks, so it shows the data as it was received.
    cdssim::TSite s = cdssim::parseSite(R"({
            "users": [{"name": "op1", "password": "pw", "reference": "C1", "fullName": "Operator One"}],
            "environmentProperties": [{"reference": "C1", "name": "Allow Contact Deletions", "data": " y "}]
        })");
    ASSERT_NO_FATAL_FAILURE(start(std::move(s)));
    ASSERT_TRUE(logIn());
    EXPECT_TRUE(context.G_Operator_Registry->AllowContactDeletions);
    EXPECT_TRUE(window.ActionVisible(WindowAction::ContactsDeleteContactAction));
    // The site sets just one property. The other contact actions stay hidden, which shows that the
    // permission for deleting contacts does not spread to them.
    EXPECT_FALSE(window.ActionVisible(WindowAction::ContactsAddContactAction));
    EXPECT_FALSE(window.ActionVisible(WindowAction::ContactsDeleteNumberAction));
    EXPECT_TRUE(logged(
        LogFields({"ProcessEnvProperties", "Property_Name:Allow Contact Deletions", "Property_Data: y "})));
}

// Sets the first two flags together, which the tests then see as the device being in or out of
// service. Without forwardAll the destination stays empty, and the model takes that as no
// forwarding.
serverlink::TQDXDeviceSnapshot snapshot(const std::string& device, bool inService,
                                        const std::string& forwardAll = {}) {
    serverlink::TQDXDeviceSnapshot s;
    s.Device = device;
    s.Flags[0] = s.Flags[1] = inService;
    s.ForwardDestination1 = forwardAll;
    return s;
}

std::string encoded(const serverlink::TQDXDeviceSnapshot& s) {
    return serverlink::encodeFixed(TQDXHeader{serverlink::qdxcode::DeviceSnapshot, kSubCodePushed, 0}, s);
}

TEST_F(ConnectionRoadTest, DeviceSnapshotsRedrawOnlyWhatChangedAndMakeUnknownDestinations) {
    ASSERT_NO_FATAL_FAILURE(start(site(3)));
    ASSERT_TRUE(logIn());
    TInternalDeviceList& devices = *context.G_InternalDeviceList;
    TInternalDevice* device = devices.Find("100001");
    ASSERT_NE(device, nullptr);
    // The device must have a line on screen; otherwise there would be nothing to redraw and the
    // count of 1 below could not be reached.
    ASSERT_FALSE(device->DisplayObjects.empty());
    std::vector<int>& redrawn = views[WindowList::BusyLampList].invalidated;
    int snapshots = 0;
    afterEvent = [&](int32_t event) { snapshots += event == agent::kEventDeviceSnapshot; };
    // Clears the list of redrawn lines before pushing, so that it afterwards holds only what this
    // snapshot caused. A push that fails inside does not end the lambda; it shows as a false
    // result, because the awaited event never comes.
    auto pushed = [&](const serverlink::TQDXDeviceSnapshot& s) {
        const int before = snapshots;
        redrawn.clear();
        push(encoded(s));
        return until([&] { return snapshots > before; });
    };

    ASSERT_TRUE(pushed(snapshot("100001", true, "5555")));
    EXPECT_EQ(redrawn.size(), 1u);
    EXPECT_TRUE(device->DeviceInService);
    // The unknown destination is a device of its own, with only its number.
    TInternalDevice* destination = devices.Find("5555");
    ASSERT_NE(destination, nullptr);
    // The link is kept on both sides: device 100001 points to 5555, and 5555 lists 100001 among
    // its linked objects. When the forwarding changes, both have to change, or the old destination
    // would keep a pointer to a device that no longer forwards to it.
    EXPECT_EQ(device->ForwardAll, destination);
    EXPECT_TRUE(destination->DisplayObjects.empty());
    EXPECT_FALSE(destination->DeviceInService);
    EXPECT_EQ(destination->LinkedObjects.vector(), std::vector<TObject*>{device});

    // The same state again redraws nothing.
    ASSERT_TRUE(pushed(snapshot("100001", true, "5555")));
    EXPECT_TRUE(redrawn.empty());

    // Another destination, then none: each destination left behind forgets the device.
    ASSERT_TRUE(pushed(snapshot("100001", true, "6666")));
    TInternalDevice* next = devices.Find("6666");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(destination->LinkedObjects.empty());
    EXPECT_EQ(next->LinkedObjects.vector(), std::vector<TObject*>{device});
    ASSERT_TRUE(pushed(snapshot("100001", true)));
    EXPECT_EQ(redrawn.size(), 1u);
    EXPECT_EQ(device->ForwardAll, nullptr);
    EXPECT_TRUE(next->LinkedObjects.empty());

    // A device nobody knew is made from its snapshot.
    ASSERT_TRUE(pushed(snapshot("7777", true)));
    ASSERT_NE(devices.Find("7777"), nullptr);
    EXPECT_TRUE(devices.Find("7777")->DeviceMonitored);
}

TEST_F(ConnectionRoadTest, ASnapshotTransferGivesTheDeviceItsCallsAndMessages) {
    ASSERT_NO_FATAL_FAILURE(start(site(3)));
    ASSERT_TRUE(logIn());
    serverlink::TQDXDeviceCallSnapshot call;
    call.CallIdentifier = 71;
    call.CallState = 5;
    call.Caller = "0123456";
    call.Callee = "100001";
    serverlink::TDeviceMessageSnapshot message;
    message.MessageReference = "M1";
    message.MessageState = 2;
    // Value1 becomes the message's CallID and so ties it to the call with identifier 71 above;
    // Value2 becomes its priority. The checks at the end follow both values.
    message.Value1 = 71;
    message.Value2 = 3;
    message.Text1 = "Call back";
    auto marker = [](uint16_t code) {
        return serverlink::encodeHeaderOnly(TQDXHeader{code, kSubCodePushed, 0});
    };
    int ends = 0;
    afterEvent = [&](int32_t event) {
        ends += event == agent::kEventCallStateNotification && agent->P().EventType == 101;
    };
    // The snapshot stands between two header-only notices, and all three go out in one push, so
    // they arrive in this order and belong to one transfer.
    ASSERT_NO_FATAL_FAILURE(push(marker(serverlink::qdxcode::CallStateNotification80) +
                                 serverlink::encodeDeviceCallSnapshot(
                                     TQDXHeader{serverlink::qdxcode::DeviceCallSnapshot, kSubCodePushed, 0},
                                     "100001", {call}, {message}) +
                                 marker(serverlink::qdxcode::CallStateNotification81)));
    // The device is already known from the download. It is looked up before the wait because the
    // condition reads its snapshots.
    TInternalDevice* device = context.G_InternalDeviceList->Find("100001");
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(until([&] { return ends == 1 && !device->CallSnapshots.empty(); }));
    // Calls are kept by call identifier and messages by reference. at() throws if the entry is
    // missing, so a lost snapshot fails the test here and does not create an empty entry.
    const TCallDeviceSnapShot& c = *device->CallSnapshots.at(71);
    EXPECT_EQ(c.State, 5);
    EXPECT_EQ(c.Caller, "0123456");
    ASSERT_EQ(device->MessageSnapshots.count("M1"), 1u);
    const TMessageDeviceSnapShot& m = *device->MessageSnapshots.at("M1");
    EXPECT_EQ(m.CallID, 71);
    EXPECT_EQ(m.MessagePriority, 3);
    EXPECT_EQ(m.MessageText1, "Call back");
}

TEST_F(ConnectionRoadTest, TheOwnExtensionOutOfServiceIsToldOnceAndClosedWhenBack) {
    ASSERT_NO_FATAL_FAILURE(start(site()));
    ASSERT_TRUE(logIn());
    window.images[WindowImage::OpPhoneOn] = true;
    int snapshots = 0;
    afterEvent = [&](int32_t event) { snapshots += event == agent::kEventDeviceSnapshot; };
    const std::string box =
        "Your extension 2000 is out of service.\r\rYou will not be able to make or receive calls.";
    // Waits for more than before and not for exactly one more: the calls made while the box is
    // open raise the same counter, so the outer call may find it several steps ahead.
    auto pushed = [&](bool inService) {
        const int before = snapshots;
        push(encoded(snapshot("2000", inService)));
        return until([&] { return snapshots > before; });
    };
    // The box stays open while further snapshots come; the one that brings the phone back closes it.
    boxes.Answer(ModalResult::mrOk, [&] {
        // Runs while the box is on screen. The second out-of-service notice must not open another
        // box, and the in-service notice must close the one that is open.
        ASSERT_TRUE(pushed(false));
        ASSERT_TRUE(pushed(true));
    });
    ASSERT_TRUE(pushed(false));
    ASSERT_TRUE(until([&] { return !boxes.shown.empty(); }));
    settle();

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, box);
    EXPECT_TRUE(boxes.shown[0].pending);
    // The box was closed once by the model when the phone came back. The images have to follow as
    // well: the out-of-service image is gone and the normal one is shown again.
    EXPECT_EQ(boxes.pendingClosed, 1);
    EXPECT_FALSE(window.images[WindowImage::OpPhoneOOSImage]);
    EXPECT_TRUE(window.images[WindowImage::OpPhoneOn]);
}

} // namespace
} // namespace console::testing
