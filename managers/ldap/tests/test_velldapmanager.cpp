// The sync service manager's windows against the real velldapserver (and, where the service must
// stay silent, a scripted one): the main road, a lost link, the Preferences dialog both ways,
// and the service control form on this computer and another one. Every form is photographed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "managers/about_box.h"
#include "managers/gauge.h"
#include "managers/ldap/ldap_context.h"
#include "managers/ldap/ldap_server_form.h"
#include "managers/ldap/server_config_form.h"
#include "managers/routines.h"
#include "managers/service_manager_form.h"
#include "platform/net.h"
#include "platform/process.h"
#include "platform/service.h"
#include "platform/testing/free_port.h"
#include "platform/testing/other_account.h"
#include "platform/ui_loop.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_text.h"
#include "scripted_service.h"
#include "voiceserver/common/general_procedures.h"

namespace {

namespace fs = std::filesystem;
using namespace managers::ldap;
using managers_test::pumpUntil;
using platform::ui::ModalResult;

// Runs `act` on the modal dialog of class D once it is shown.
template <class D> void whenShown(std::function<void(D&)> act, int tries = 1500) {
    // Arm this before the call that opens the dialog, because that call returns only once the
    // dialog has closed. The timer fires inside the dialog's own event loop and rearms itself
    // every 10 ms, about 15 seconds for 1500 tries. After that it gives up silently and `act`
    // never runs, which is why some tests keep a flag such as `shown`.
    QTimer::singleShot(10, [act = std::move(act), tries] {
        // The cast makes a modal dialog of another class count as a miss, just like no dialog, so
        // the wait goes on.
        if (auto* d = dynamic_cast<D*>(QApplication::activeModalWidget()))
            act(*d);
        else if (tries > 0)
            whenShown<D>(act, tries - 1);
    });
}

// Each test gets its own data root, unit folder and port. The environment variables are set before
// any fork, so a service started by the test inherits them and works on the same root as the
// windows.
class SyncManager : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string and not a
        // literal.
        std::string tmpl = (fs::temp_directory_path() / "velldapmanager_XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
        ::setenv("CALLPLEXA_ROOT", root.c_str(), 1);
        ::setenv("CALLPLEXA_UNITDIR", (root / "units").c_str(), 1);
        fs::create_directories(root / "units");
        registry = std::make_unique<platform::Registry>(root / "registry.txt");
        port = platform::testing::freePort();
    }
    void TearDown() override {
        // The form holds a reference to the context, so it goes first. The service has to end
        // before the root is removed, since it works on files in there.
        form.reset();
        context.reset();
        stopService();
        registry.reset();
        ::unsetenv("CALLPLEXA_ROOT");
        ::unsetenv("CALLPLEXA_UNITDIR");
        fs::remove_all(root);
    }
    void setValue(const std::string& key, const std::string& name, uint32_t v) {
        registry->openKey(std::string(kServiceKey) + "\\" + key, true);
        registry->writeDword(name, v);
        registry->closeKey();
    }
    std::optional<uint32_t> value(const std::string& key, const std::string& name) {
        // Opened without creating, so that a check leaves no key behind; a missing key reads as
        // nullopt.
        if (!registry->openKey(std::string(kServiceKey) + "\\" + key, false))
            return std::nullopt;
        auto v = registry->readDword(name);
        registry->closeKey();
        return v;
    }
    // The service as its README runs it, answering on `port`.
    void startService() {
        // Stored before the fork, so the port is in the registry by the time the service starts
        // up.
        setValue("Defaults", "Server Port No.", port);
        service = ::fork();
        // The child does nothing but exec. If that fails it leaves through _exit, which skips the
        // exit handlers and stream buffers copied from the test process.
        if (service == 0) {
            ::execl(VELLDAPSERVER, VELLDAPSERVER, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(service, 0);
        ASSERT_TRUE(pumpUntil(
            loop, [this] { return listening(); }, 60'000));
    }
    // Something listens on `port` (a bind beside it fails); a probe connection would take the
    // service's one manager slot.
    bool listening() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // With SO_REUSEADDR, connections left over from an earlier service on this port do not
        // make the bind fail, while a listening socket still does. Restarting on the same port
        // within one test relies on that.
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The probe only binds and never listens, and it is closed at once, so it does not keep
        // the port from a service that is still starting.
        const bool taken = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0;
        ::close(fd);
        return taken;
    }
    void stopService() {
        // Covers a service that was never started, a failed fork and a second call: TearDown calls
        // this again after tests that stopped the service themselves.
        if (service <= 0)
            return;
        ::kill(service, SIGTERM);
        int status = 0;
        // WNOHANG keeps the wait from blocking, so the windows go on handling events meanwhile,
        // and the successful call also reaps the child. A service still alive after 6 seconds is
        // killed.
        const bool ended = pumpUntil(
            loop, [&] { return ::waitpid(service, &status, WNOHANG) == service; }, 6000);
        if (!ended) {
            ::kill(service, SIGKILL);
            ::waitpid(service, &status, 0);
        }
        service = -1;
    }
    void makeWindow() {
        context = std::make_unique<TLDAPManagerContext>(&loop);
        form = std::make_unique<TLDAPServerForm>(*context);
        form->show();
    }
    // Connect... with this computer's service on `port`.
    void connectByDialog() {
        whenShown<TConnectionForm>([this](TConnectionForm& d) {
            platform::ui::saveScreenshot(d, "connection_dialog");
            d.NameEdit->setText("localhost");
            d.PortEdit->setText(QString::number(port));
            d.ConnectButton->click();
        });
        // When this returns the dialog is gone, but login and the first answers may still be on
        // their way; callers go on with statisticsShown().
        form->Connect1Click();
    }
    // Returns at once if statistics are already held. A test that wants a fresh answer has to
    // reset context->Statistics first.
    bool statisticsShown() {
        return pumpUntil(
            loop, [this] { return context->Statistics.has_value(); }, 60'000);
    }
    bool propertyEventsQueued() const {
        for (const auto& e : context->TimedEvents().Items())
            if (e.Kind == TTimedEventKind::Property)
                return true;
        return false;
    }

    // Declared first and so destroyed last: the context is built with a pointer to it.
    platform::ui::QtLoop loop;
    fs::path root;
    std::unique_ptr<platform::Registry> registry;
    uint16_t port = 0;
    pid_t service = -1;
    std::unique_ptr<TLDAPManagerContext> context;
    std::unique_ptr<TLDAPServerForm> form;
    // Answers to message boxes are queued with push() before the call that asks, and asked() keeps
    // the texts that were shown.
    platform::ui::ScriptedAnswers answers;
};

TEST_F(SyncManager, MainRoadConnectsPollsAndWritesOnlyWhatChanged) {
    makeWindow();
    // Has to be checked before startService(), which stores the port under this very key.
    EXPECT_FALSE(registry->keyExists(kServiceKey)); // a fresh root gets no key
    // With nothing stored the defaults stand: port 1862 and no server name. The fixture's own port
    // reaches the window only through the connection dialog.
    EXPECT_EQ(context->ServerPort, 1862);
    EXPECT_EQ(context->ServerName, "");
    EXPECT_EQ(form->StatusPanels[1]->text(), "Vel LDAP Server not connected.");
    EXPECT_TRUE(form->Gauges[0].Gauge->isHidden());

    startService();
    connectByDialog();
    ASSERT_TRUE(statisticsShown());
    EXPECT_TRUE(context->Client().LoggedIn());
    // The statistics follow the version answer (this build's service has no version text).
    EXPECT_EQ(form->StatusPanels[1]->text(), "Vel LDAP Server Active.");
    EXPECT_FALSE(form->Gauges[0].Gauge->isHidden());
    EXPECT_EQ(form->CTStatus->text(), "Not Configured"); // no CT server on a fresh root
    const dirsync::mgmt::TGlobalStats& stats = *context->Statistics;
    EXPECT_EQ(form->Gauges[0].Gauge->Progress(), stats.ActiveConnectedSources);
    // This gauge shows the sum of two counters, not a single one.
    EXPECT_EQ(form->Gauges[2].Gauge->Progress(), stats.Counters[3] + stats.Counters[4]);
    EXPECT_EQ(form->Gauges[0].MaxLabel->text(), "100");
    EXPECT_TRUE(form->PreferencesAction->isEnabled()); // the service runs on this computer
    bool polled = false;
    // The repeating request is recognised by its delay: the distance from Created to Due must be
    // exactly the statistics interval.
    for (const auto& e : context->TimedEvents().Items())
        polled |= e.Kind == TTimedEventKind::Realtime && e.SubKind == kStatisticsRequest &&
                  e.Due - e.Created == TLDAPManagerContext::kStatisticsIntervalMs;
    EXPECT_TRUE(polled);
    platform::ui::saveScreenshot(*form, "main_window");

    // Preferences: the nineteen reads, then one write for the one change.
    bool shown = false;
    whenShown<TServerConfigForm>([&](TServerConfigForm& d) {
        shown = true;
        EXPECT_EQ(d.Field("RequestTimeoutEdit")->text(), "15000");
        EXPECT_EQ(d.Field("KeepAliveSecs")->text(), "30");
        for (int page = 0; page < 3; ++page) {
            d.PageControl->setCurrentIndex(page);
            platform::ui::saveScreenshot(d, "preferences_page" + std::to_string(page + 1));
        }
        d.Field("RequestTimeoutEdit")->setText("20000");
        d.OKButton->click();
    });
    form->Preferences1Click();
    ASSERT_TRUE(shown);
    // The dialog shows seconds while the settings hold milliseconds: 30 in the field is 30000
    // here.
    EXPECT_EQ(context->Settings.CTConnection.KeepAliveInterval, 30000u);
    // Nothing is outstanding when Preferences1Click returns, so the stored value can be checked
    // next without pumping the loop.
    EXPECT_TRUE(context->PendingRequests.Empty());
    EXPECT_EQ(value("CT Connection", "Response Timeout Delay"), 20000u);

    // The service works with the new value: the next Preferences read it back.
    whenShown<TServerConfigForm>([](TServerConfigForm& d) {
        EXPECT_EQ(d.Field("RequestTimeoutEdit")->text(), "20000");
        d.CancelButton->click();
    });
    form->Preferences1Click();
    EXPECT_EQ(answers.unexpected(), 0);
}

TEST_F(SyncManager, AfterALostLinkTheActivityGoesAndComesBackWithTheNextStatistics) {
    startService();
    setValue("Defaults", "Server Port No.", port);
    registry->openKey(std::string(kServiceKey) + "\\Defaults", true);
    // A stored server name makes the window connect by itself: the statistics arrive below without
    // the connection dialog.
    registry->writeString("Server Name", "localhost");
    registry->closeKey();
    makeWindow();
    ASSERT_TRUE(statisticsShown());
    stopService();
    // The stopped service is noticed only while the loop runs, so the state of the form can be
    // checked only after this wait.
    ASSERT_TRUE(pumpUntil(loop, [this] { return !context->Client().Connected(); }));
    EXPECT_EQ(context->Client().ReasonCode(), QDXCS_CONNECTIONLOST);
    EXPECT_TRUE(form->Gauges[2].Gauge->isHidden());
    EXPECT_EQ(form->ConfigDBStatus->text(), "Not Connected");
    EXPECT_EQ(form->StatusPanels[1]->text(), "Vel LDAP Server not connected.");
    EXPECT_TRUE(form->ConnectAction->isEnabled());
    platform::ui::saveScreenshot(*form, "main_window_link_lost");

    // A value kept from the first link would satisfy statisticsShown() at once and prove nothing
    // about the second one.
    context->Statistics.reset();
    startService();
    connectByDialog();
    ASSERT_TRUE(statisticsShown());
    EXPECT_FALSE(form->Gauges[2].Gauge->isHidden());
}

// No service is needed, as the messages go straight into the client. Gauge 2 adds two counters:
// 2147483647 + 2147483647 = 4294967294 does not fit 32 signed bits, so the shown value has to stop
// at 2147483647.
TEST_F(SyncManager, StatisticsWithTheLargestCountersAreShownHeldToTheGauge) {
    makeWindow();
    dirsync::mgmt::TGlobalStats stats;
    for (int32_t& c : stats.Counters)
        c = INT32_MAX;
    // Twice: the second answer finds the maximum the first one raised.
    for (int i = 0; i < 2; ++i)
        context->Client().ClientReceiveEvent(dirsync::mgmt::GlobalStats(9, stats));
    ASSERT_TRUE(context->Statistics.has_value());
    for (int g : {2, 3}) {
        EXPECT_EQ(form->Gauges[g].Gauge->Progress(), INT32_MAX) << g;
        EXPECT_EQ(form->Gauges[g].Gauge->MaxValue(), INT32_MAX) << g;
    }
}

TEST_F(SyncManager, TestModeLogsEventsAndStoredLongDelaysAreNotSentBack) {
    // Two hours in milliseconds, 7,200,000, which the dialog splits into 2 hours and 0 minutes. It
    // is stored before the service starts, so that the service reads it.
    setValue("CT Connection\\Primary", "Automatic Server Start Delay", 2 * 3'600'000);
    startService();
    registry->openKey(std::string(kServiceKey) + "\\Defaults", true);
    registry->writeString("Server Name", "localhost");
    registry->closeKey();
    makeWindow();
    ASSERT_TRUE(statisticsShown());

    whenShown<managers::TAboutBox>([](managers::TAboutBox& about) {
        EXPECT_EQ(about.windowTitle(), "About Vel LDAP Server");
        EXPECT_EQ(about.Version->text().toStdString(), "Version: LDAP." + voiceserver::GetFileVersionText());
        // The modifiers must match exactly: Ctrl+Alt+T switches test mode on, and the same keys
        // with Shift added are refused.
        EXPECT_FALSE(about.TestModeKey(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
        EXPECT_TRUE(about.TestModeKey(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier));
        EXPECT_EQ(about.windowTitle(), "About Vel LDAP Server - Test Mode");
        platform::ui::saveScreenshot(about, "about_box");
        about.OKButton->click();
    });
    form->About1Click();
    ASSERT_TRUE(form->TestMode());
    EXPECT_FALSE(form->TestPanel->isHidden());
    EXPECT_EQ(form->StatusPanels[2]->text(), "Test Mode");

    // Confirmations are counted from here on, so those logged before the dialog opens must not be
    // in the list.
    context->Activity.Clear();
    whenShown<TServerConfigForm>([](TServerConfigForm& d) {
        EXPECT_EQ(d.Field("AutoStartHours")->text(), "2");
        EXPECT_EQ(d.Field("AutoStartMins")->text(), "0");
        d.OKButton->click();
    });
    form->Preferences1Click();
    ASSERT_TRUE(statisticsShown());
    form->DebugReportClick(1);
    // The report comes back asynchronously; its log line marks the point from which the
    // confirmations can be counted.
    ASSERT_TRUE(pumpUntil(loop, [this] {
        for (int i = 0; i < context->Activity.Count(); ++i)
            if (static_cast<TLogLine*>(context->Activity.Line(i))->Text ==
                "EventType: LDAP_EVENT_DEBUGINFORMATION")
                return true;
        return false;
    }));
    // 19 reads and 1 report make 20. A write sent for the untouched delay would add another
    // confirmation.
    int confirmations = 0;
    for (int i = 0; i < context->Activity.Count(); ++i)
        confirmations +=
            static_cast<TLogLine*>(context->Activity.Line(i))->Text == "EventType: LDAP_EVENT_CONFIRMATION";
    // The nineteen reads and the report are confirmed; no write was sent.
    EXPECT_EQ(confirmations, 20);
    EXPECT_EQ(value("CT Connection\\Primary", "Automatic Server Start Delay"), 2u * 3'600'000);
    platform::ui::saveScreenshot(*form, "main_window_test_mode");
}

TEST_F(SyncManager, UnreachableServiceSettingsGoToTheRegistryAndReconnectAtOnce) {
    makeWindow();
    // Once the queue has run empty, a Connect event found at the end can only stem from the
    // dialog.
    ASSERT_TRUE(pumpUntil(loop, [this] { return context->TimedEvents().Items().empty(); }));
    answers.push(ModalResult::Ok); // the time-out warning
    bool closed = false;
    whenShown<TServerConfigForm>([&](TServerConfigForm& d) {
        // One below the limit: the warning appears, the dialog stays open and turns to page index
        // 1. The 10000 entered next is the lowest accepted value.
        d.Field("RequestTimeoutEdit")->setText("9999");
        d.OKButton->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.PageControl->currentIndex(), 1);
        d.Field("RequestTimeoutEdit")->setText("10000");
        d.Field("CTPortEdit")->setText("40000");
        d.OKButton->click();
        // Noted inside the callback, while the dialog is sure to exist; it may be gone once
        // Preferences1Click returns.
        closed = !d.isVisible();
    });
    form->Preferences1Click();
    EXPECT_TRUE(closed);
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].text, "Request Timeout should not be less than 10000 milliseconds.");
    EXPECT_EQ(value("CT Connection", "Response Timeout Delay"), 10000u);
    EXPECT_EQ(value("CT Connection\\Primary", "Server Port No."), 40000u);
    // Nobody typed this port. Without a service the untouched default is stored as well, unlike
    // the connected case, where only the change is written.
    EXPECT_EQ(value("Defaults", "Server Port No."), 1862u);
    bool reconnect = false;
    for (const auto& e : context->TimedEvents().Items())
        reconnect |= e.Kind == TTimedEventKind::Connect;
    EXPECT_TRUE(reconnect);
}

TEST_F(SyncManager, ADebugReportAskedForWhileNotLoggedInSendsNothing) {
    managers_test::ScriptedService silent; // takes the connection and the register, answers nothing
    port = silent.port();
    setValue("Defaults", "Server Port No.", port);
    registry->openKey(std::string(kServiceKey) + "\\Defaults", true);
    registry->writeString("Server Name", "localhost");
    registry->closeKey();
    makeWindow();
    // The system completes the TCP handshake for a listening socket, so the client counts as
    // connected before the scripted service accepts.
    ASSERT_TRUE(pumpUntil(loop, [this] { return context->Client().Connected(); }));
    ASSERT_TRUE(silent.accept());
    ASSERT_TRUE(pumpUntil(loop, [&] { return silent.readable(); }));
    // The register request has to be taken off the connection first, or the final receive would
    // find it and not the silence it is after.
    const auto registerRequest = silent.receive();
    ASSERT_TRUE(registerRequest);
    EXPECT_EQ(dirsync::mgmt::ReadRegisterRequest(*registerRequest), "MASTER LDAP CLIENT");
    form->DebugReportClick(1);
    // The queue must be worked off before the silence means anything; a request still waiting
    // there would not have been sent yet.
    ASSERT_TRUE(pumpUntil(loop, [this] { return context->TimedEvents().Items().empty(); }));
    EXPECT_FALSE(silent.receive(200));
}

// The service control form on the unit of `velldapserver -install`.
class SyncServiceControl : public SyncManager {
protected:
    void TearDown() override {
        // Runs before the base class clears the unit folder's environment variable, and also
        // removes a unit that a test left installed when it stopped early.
        platform::uninstallService("Vel LDAP Server");
        SyncManager::TearDown();
    }
    managers::TSCMVariant variant() const {
        return {"Vel LDAP Server", "Vel LDAP Server service failed to start",
                "Are you sure that you wish to stop the Vel Plexa LDAP Synchronize Server service?", 5, true};
    }
    // The path is quoted for the shell and all output is dropped. The result is the wait status of
    // std::system, which is 0 only if the command ran and exited with 0.
    static int run(const std::string& args) {
        return std::system((std::string("'") + VELLDAPSERVER + "' " + args + " >/dev/null 2>&1").c_str());
    }
};

TEST_F(SyncServiceControl, StartsAndStopsTheInstalledServiceHere) {
    setValue("Defaults", "Server Port No.", port);
    {
        // A form of its own, in a scope of its own, for the state before the installation; the one
        // below is prepared after it.
        managers::TSCMForm f(variant());
        f.Prepare("", {});
        EXPECT_EQ(f.StatusPanel->text(), "Service Not Installed");
        EXPECT_FALSE(f.StartButton->isEnabled());
        EXPECT_FALSE(f.StopButton->isEnabled());
    }
    ASSERT_EQ(run("-INSTALL -SILENT"), 0);
    managers::TSCMForm f(variant());
    bool started = false;
    f.OnStarted = [&] { started = true; };
    f.Control().setPollInterval(250); // the form's own 2,000 ms would only make the test slower
    // The computer's own name counts as local, just as the empty name does.
    f.Prepare(managers::GetComputerNameText(), {});
    EXPECT_TRUE(f.Local());
    EXPECT_EQ(f.StatusPanel->text(), "Stopped");
    EXPECT_TRUE(f.StartButton->isEnabled());
    EXPECT_FALSE(f.StopButton->isEnabled());
    f.show();
    // Waits for the outcome itself, so status, callback and buttons can be checked right after it
    // without pumping.
    f.Button1Click();
    EXPECT_EQ(f.StatusPanel->text(), "Running");
    EXPECT_TRUE(started);
    EXPECT_FALSE(f.StartButton->isEnabled());
    EXPECT_TRUE(f.StopButton->isEnabled());
    // "Running" comes from the service's status, and the port may open a little later, so this
    // check has to wait.
    EXPECT_TRUE(pumpUntil(
        loop, [this] { return listening(); }, 10000));
    platform::ui::saveScreenshot(f, "service_manager_running");
    // Stopping asks first, so the Yes must be queued before the click.
    answers.push(ModalResult::Yes);
    f.Button2Click();
    EXPECT_EQ(f.StatusPanel->text(), "Stopped");
    EXPECT_TRUE(f.StartButton->isEnabled());
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].text,
              "Are you sure that you wish to stop the Vel Plexa LDAP Synchronize Server service?");
    f.Button2Click(); // already stopped: nothing is asked
    EXPECT_EQ(answers.asked().size(), 1u);
    platform::ui::saveScreenshot(f, "service_manager_stopped");
    EXPECT_EQ(run("-UNINSTALL -SILENT"), 0);
}

TEST_F(SyncServiceControl, AnotherMachineIsOnlyShownAndAnAddressOfThisOneIsLocal) {
    ASSERT_EQ(run("-INSTALL -SILENT"), 0);
    for (const bool up : {true, false}) {
        managers::TSCMForm f(variant());
        // For another machine the state comes from this callback, and both buttons stay disabled
        // whichever way it answers. The name is kept in capitals.
        f.Prepare("othermachine", [up] { return up; });
        EXPECT_FALSE(f.Local());
        EXPECT_EQ(f.MachineName(), "OTHERMACHINE");
        EXPECT_EQ(f.StatusPanel->text(), up ? "Running" : "Stopped");
        EXPECT_FALSE(f.StartButton->isEnabled());
        EXPECT_FALSE(f.StopButton->isEnabled());
        f.Button1Click(); // does nothing for another machine
        EXPECT_EQ(f.StatusPanel->text(), up ? "Running" : "Stopped");
        if (up)
            platform::ui::saveScreenshot(f, "service_manager_remote");
    }
    const auto addresses = platform::resolveHost(platform::localHostName());
    ASSERT_FALSE(addresses.empty());
    managers::TSCMForm f(variant());
    f.Prepare(addresses[0], {});
    EXPECT_TRUE(f.Local()) << addresses[0];
    // Whether an address resolves back to a name depends on the computer running the test; where
    // it does not, there is no name to expect.
    if (!platform::hostNameOfAddress(addresses[0]).empty()) {
        EXPECT_FALSE(managers::IsIPAddress(f.MachineName())) << f.MachineName(); // shown resolved
    }
    EXPECT_EQ(f.StatusPanel->text(), "Stopped");
}

TEST_F(SyncServiceControl, AServiceThatNeverRunsEndsTheWaitAtTheLimit) {
    const fs::path script = root / "never-runs.sh";
    const fs::path pidFile = root / "never-runs.pid";
    {
        std::ofstream out(script);
        // The shell writes its own process ID, and exec then turns that same process into sleep.
        // The file therefore names the process that stays alive, and 30 seconds outlast the
        // shortened wait by far.
        out << "#!/bin/sh\necho $$ > '" << pidFile.string() << "'\nexec sleep 30\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    ASSERT_EQ(platform::installService({"Vel LDAP Server", "Vel LDAP Server"}, script.string()),
              platform::ServiceError::None);
    managers::TSCMForm f(variant());
    f.Control().setPollInterval(50);
    // With a poll every 50 and a limit of 400 the wait ends after about eight polls.
    f.Control().setWaitLimit(400);
    f.Prepare("", {});
    answers.push(ModalResult::Ok);
    f.Button1Click();
    ASSERT_EQ(answers.asked().size(), 1u);
    // Why, and that what the start launched was ended: nothing runs that no manager can stop.
    EXPECT_NE(
        answers.asked()[0].text.find("Vel LDAP Server service failed to start\n\nThe service did not "
                                     "respond to the request in a timely fashion. (start pending; process "),
        std::string::npos)
        << answers.asked()[0].text;
    EXPECT_NE(answers.asked()[0].text.find(" wrote no status to " +
                                           platform::serviceStatusFile("Vel LDAP Server").string() +
                                           ", and it was ended)"),
              std::string::npos)
        << answers.asked()[0].text;
    EXPECT_EQ(f.StatusPanel->text(), "Stopped");
    EXPECT_TRUE(f.StartButton->isEnabled());
    std::ifstream in(pidFile);
    pid_t pid = 0;
    ASSERT_TRUE(in >> pid && pid > 0);
    // An empty start time means that the process no longer exists. The check does not end the
    // test, so the lines below can still kill a leftover process.
    EXPECT_FALSE(platform::processStartTime(pid));
    if (platform::processStartTime(pid))
        ::kill(pid, SIGKILL);
}

// Root installs the service for another account as the README says, and the form starts it as
// that account, which writes its status; Stop ends it, uninstall removes it. The unit lies in a
// folder of root's (the account gets the data root).
TEST_F(SyncServiceControl, AnInstallForAnotherAccountStartsAndStopsFromTheForm) {
    const struct passwd* pw = platform::testing::otherAccountThatRuns(VELLDAPSERVER);
    if (!pw)
        GTEST_SKIP() << "needs root, and an account \"nobody\" that can run " << VELLDAPSERVER;
    const uid_t nobody = pw->pw_uid;
    std::string tmpl = "/tmp/velldapunits_XXXXXX";
    const fs::path units = ::mkdtemp(tmpl.data());
    ::setenv("CALLPLEXA_UNITDIR", units.c_str(), 1);
    // mkdtemp creates the folder for its owner alone; the other account needs to read and enter
    // it, so the mode becomes 0755.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    // Must come before the registry is released below, as setValue() works through that object.
    setValue("Defaults", "Server Port No.", port);
    registry.reset(); // the service's settings are its own from here
    ::setenv("CALLPLEXA_SERVICE_USER", "nobody", 1);
    ASSERT_EQ(run("-INSTALL -SILENT"), 0);
    ::unsetenv("CALLPLEXA_SERVICE_USER");
    // lstat looks at the entry itself and does not follow a link. A missing file gives -1, which
    // is no account's ID, so the comparison fails as it should.
    const auto ownerOf = [](const fs::path& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
    };
    EXPECT_EQ(ownerOf(root), nobody);
    EXPECT_EQ(ownerOf(root / "registry.txt"), nobody);
    {
        managers::TSCMForm f(variant());
        f.Control().setPollInterval(250);
        f.Prepare("", {});
        EXPECT_EQ(f.StatusPanel->text(), "Stopped");
        f.show();
        f.Button1Click();
        EXPECT_EQ(f.StatusPanel->text(), "Running") << f.Control().lastErrorText();
        // The text after << is evaluated only if the comparison fails, that is, when at least one
        // question was asked, so element 0 exists then.
        EXPECT_EQ(answers.asked().size(), 0u) << answers.asked()[0].text;
        EXPECT_TRUE(pumpUntil(
            loop, [this] { return listening(); }, 10000));
        // Read while the service runs, because its process ID is needed again after the stop to
        // show that the process has ended.
        const platform::ServiceStatus st = platform::readServiceStatus("Vel LDAP Server");
        EXPECT_EQ(ownerOf(platform::serviceStatusFile("Vel LDAP Server")), nobody);
        // On Linux the folder of a process under /proc belongs to the account it runs as, so this
        // checks the running process and not just its files.
        EXPECT_EQ(ownerOf("/proc/" + std::to_string(st.pid)), nobody);
        platform::ui::saveScreenshot(f, "service_manager_service_user_running");
        answers.push(ModalResult::Yes);
        f.Button2Click();
        EXPECT_EQ(f.StatusPanel->text(), "Stopped") << f.Control().lastErrorText();
        EXPECT_FALSE(platform::processStartTime(st.pid));
        EXPECT_FALSE(listening());
    }
    EXPECT_EQ(run("-UNINSTALL -SILENT"), 0);
    EXPECT_FALSE(fs::exists(units / "vel-ldap-server.service"));
    // This folder lies outside the root, so TearDown does not remove it.
    fs::remove_all(units);
}

// The form's state is the unit's own process: a status the data root's owner planted, naming a
// live process, neither shows "Running" nor keeps Start from starting the service.
TEST_F(SyncServiceControl, APlantedStatusNamingALiveProcessIsNotRunning) {
    setValue("Defaults", "Server Port No.", port);
    ASSERT_EQ(run("-INSTALL -SILENT"), 0);
    platform::Process other;
    ASSERT_TRUE(other.start("/bin/sleep", {"600"})) << other.error();
    // The planted status gets the true start time of the other process, so process ID and start
    // time both match something alive. Only the fact that it is not the unit's process can give it
    // away.
    const auto started = platform::processStartTime(other.pid());
    ASSERT_TRUE(started);
    std::ofstream(platform::serviceStatusFile("Vel LDAP Server"), std::ios::trunc)
        << "[Status]\nState=4\nPid=" << other.pid() << "\nProcessStart=" << *started << "\n";
    managers::TSCMForm f(variant());
    f.Control().setPollInterval(250);
    f.Prepare("", {});
    EXPECT_EQ(f.StatusPanel->text(), "Stopped");
    EXPECT_TRUE(f.StartButton->isEnabled());
    EXPECT_FALSE(f.StopButton->isEnabled());
    f.show();
    platform::ui::saveScreenshot(f, "service_manager_planted_status");
    f.Button1Click();
    EXPECT_EQ(f.StatusPanel->text(), "Running") << f.Control().lastErrorText();
    EXPECT_TRUE(pumpUntil(
        loop, [this] { return listening(); }, 10000));
    answers.push(ModalResult::Yes);
    f.Button2Click();
    EXPECT_EQ(f.StatusPanel->text(), "Stopped") << f.Control().lastErrorText();
    // Stop has to end the service that Start launched and leave alone the process the planted
    // status named.
    EXPECT_TRUE(other.running());
    other.kill();
    other.wait(10'000);
    EXPECT_EQ(run("-UNINSTALL -SILENT"), 0);
}

} // namespace
