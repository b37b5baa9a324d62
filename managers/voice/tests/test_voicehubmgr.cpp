// The voice server manager against the real voicehub: its client's rules, the main window's road
// from Connect to the lists, the countdown, the configuration dialogs, and a second manager.
// Every window is photographed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "common/controls/filter_align_edit.h"
#include "common/controls/numeric_only_edit.h"
#include "managers/about_box.h"
#include "managers/service_manager_form.h"
#include "managers/voice/service_client.h"
#include "managers/voice/voice_dialogs.h"
#include "managers/voice/vsr_form.h"
#include "platform/db.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/testing/free_port.h"
#include "platform/testing/other_account.h"
#include "platform/ui_app.h"
#include "platform/ui_loop.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "voicehub_fixture.h"
#include "voiceserver/common/general_procedures.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/protocol/mgmt_protocol.h"

// Named: the test program is built in unity batches beside the sync manager's tests.
namespace voicehubmgr_test {

namespace fs = std::filesystem;
namespace m = voiceserver::mgmt;
using namespace managers::voice;
using managers::voice::TConnectionForm;
using managers::voice::TServerConfigForm;
using managers::voice::TServiceClient;
using managers::voice::TVoicePortCfgForm;
using managers::voice::TVSRForm;
using platform::ui::ModalResult;
using K = voiceserver::TServiceEventKind;

bool pumpUntil(platform::EventLoop& loop, const std::function<bool()>& done, uint64_t limitMs = 30'000) {
    const uint64_t end = platform::tickCount() + limitMs;
    while (!done()) {
        if (platform::tickCount() >= end)
            return false;
        loop.processPendingOnce(platform::tickCount() + 20);
    }
    return true;
}

using platform::testing::freePort;

class VoiceManager : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "voicehubmgr_XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        serverRoot = dir / "server";
        managerRoot = dir / "manager";
        for (const char* f : {"server/phrases", "server/units", "manager"})
            fs::create_directories(dir / f);
        port = freePort();
        ::setenv("CALLPLEXA_ROOT", managerRoot.c_str(), 1);
        platform::Registry reg(managerRoot / "registry.txt");
        reg.openKey(kDefaultsKey, true);
        reg.writeString("Voice Server Name", "127.0.0.1");
        reg.writeDword("Service Port No.", port);
    }
    void TearDown() override {
        form.reset();
        stopServer();
        ::unsetenv("CALLPLEXA_ROOT");
        fs::remove_all(dir);
    }
    // voicehub as its README runs it, with one voice port and its folders in its data root.
    void startServer(bool autoStart = false) {
        prepareServer(autoStart);
        ASSERT_TRUE(server.start(VOICEHUB_PROGRAM, {}, serverEnvironment())) << server.error();
        serverUp = true;
        ASSERT_TRUE(pumpUntil(loop, [this] { return listening(); }));
    }
    std::vector<std::pair<std::string, std::string>> serverEnvironment() const {
        return {{"CALLPLEXA_ROOT", serverRoot.string()},
                {"CALLPLEXA_UNITDIR", (serverRoot / "units").string()},
                {"CALLPLEXA_LIBDIR", VOICE_TEST_LIBDIR},
                {"ODBCSYSINI", voicehub_testing::odbcSandbox().dir()},
                {"ODBCINI", voicehub_testing::odbcSandbox().userIni()}};
    }
    // The server's database and settings.
    void prepareServer(bool autoStart = false) {
        voicehub_testing::createVoiceDatabase((serverRoot / "VHB.db").string());
        {
            auto c = platform::db::Connection::open(
                platform::db::sqliteConnectionString((serverRoot / "VHB.db").string()));
            c.execute("insert into Voice_Ports values ('2001','5')");
        }
        platform::Registry reg(serverRoot / "registry.txt");
        reg.openKey(std::string(voiceserver::kSettingsKey) + "\\Database", true);
        reg.writeString("Database Location", serverRoot.string() + "/");
        reg.openKey(std::string(voiceserver::kSettingsKey) + "\\Defaults", true);
        reg.writeDword("Service Port No.", port);
        reg.writeDword("Port No", 0);
        reg.writeString("Auto Start", autoStart ? "Yes" : "No");
        reg.writeDword("Auto Start Delay", 90'000);
        reg.closeKey();
    }
    // The installed server's manager form, as the sync manager's: stopped when it opens, Start
    // runs the server until it listens.
    static int runProgram(const char* args) {
        return std::system((std::string("'") + VOICEHUB_PROGRAM + "' " + args + " >/dev/null 2>&1").c_str());
    }
    std::unique_ptr<managers::TSCMForm> startedServiceForm() {
        auto f = std::make_unique<managers::TSCMForm>(managers::TSCMVariant{
            "VoiceService", "Vel Voice Server service failed to start",
            "Are you sure that you wish to stop the Vel Voice Server service?", 9, true});
        f->Control().setPollInterval(250);
        f->Prepare("", {});
        EXPECT_EQ(f->StatusPanel->text(), "Stopped");
        f->Button1Click();
        EXPECT_EQ(f->StatusPanel->text(), "Running") << f->Control().lastErrorText();
        EXPECT_TRUE(pumpUntil(loop, [this] { return listening(); }));
        return f;
    }
    // Something listens on `port` (a bind beside it fails), seen without connecting.
    bool listening() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool taken = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0;
        ::close(fd);
        return taken;
    }
    void stopServer() {
        if (!serverUp)
            return;
        server.kill(SIGTERM);
        server.wait(20'000);
        serverUp = false;
    }
    // A window connected to the server, its lists filled.
    void openForm() {
        form = std::make_unique<TVSRForm>(&loop);
        form->show();
        ASSERT_TRUE(pumpUntil(loop,
                              [this] {
                                  return form->Client().Connected() &&
                                         form->StaticList->topLevelItemCount() == 1 &&
                                         form->StatusPanels[1]->text() != "Not Connected";
                              }))
            << form->Client().Connected() << " " << form->StaticList->topLevelItemCount() << " "
            << form->StatusPanels[1]->text().toStdString();
    }

    platform::ui::QtLoop loop;
    fs::path dir, serverRoot, managerRoot;
    uint16_t port = 0;
    platform::Process server;
    bool serverUp = false;
    std::unique_ptr<TVSRForm> form;
};

// ---- The client ---------------------------------------------------------------------------------

TEST_F(VoiceManager, ClientRequestsAndRecords) {
    TServiceClient client(&loop);
    std::vector<int32_t> events;
    client.OnServiceClientEvent = [&](int32_t e) { events.push_back(e); };

    // Not connected: nothing goes out, nothing is raised, and the number is used up.
    int32_t id = -1;
    EXPECT_EQ(client.SCGetStatistics(id), 1);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(client.SCStartServer(id), 1);
    EXPECT_TRUE(events.empty());

    // A statistics record without clients, then a dynamic-port record, in one message.
    voiceserver::TServiceStatistics st;
    st.ActivePorts = 1;
    st.PortStats.push_back({"2001", "C1", "Ready", 0, ""});
    st.RegisteredClients = 3; // what the server counts, not what it lists
    voiceserver::TVPStatsItem dyn{"D1", "C2", "Call in progress", 1, "9"};
    client.ClientReceiveEvent(m::StatisticsRecord(K::SRV_EVENT_STATISTICS, 7, st) +
                              m::DynamicPortStatus(dyn));
    EXPECT_EQ(events, (std::vector<int32_t>{SC_EVENT_STATISTICS, SC_EVENT_DYNAMIC_PORT_STATUS}));
    EXPECT_TRUE(client.ClientStatistics().empty());
    EXPECT_EQ(client.TotalClients(), 0);
    EXPECT_EQ(client.PortStatistics().size(), 1u);
    EXPECT_EQ(client.DynamicPort().StateText, "Call in progress");

    // A confirmation of 16 bytes carries no data; one with a text carries it.
    events.clear();
    client.ClientReceiveEvent(m::Confirmation(9));
    ASSERT_EQ(events, std::vector<int32_t>{SC_EVENT_CONFIRMATION});
    EXPECT_EQ(client.InvokeIdentifier(), 9);
    EXPECT_EQ(client.EventDataStr(), "");
    std::string withText = m::TRecordBuilder(m::SRV_EVENT_CONFIRMATION, 1, 10).I32(0).I32(0).Finish() + "abc";
    withText[0] = static_cast<char>(withText.size());
    client.ClientReceiveEvent(withText);
    EXPECT_EQ(client.EventDataStr(), "abc");

    // A cut message: the record whose length runs past the end is not read, nothing is raised.
    events.clear();
    std::string stats = m::StatisticsRecord(K::SRV_EVENT_STATISTICS, 8, st);
    client.ClientReceiveEvent(std::string_view(stats).substr(0, stats.size() - 3));
    std::string shortened = stats;
    shortened[0] = 20; // claims less than its body needs
    client.ClientReceiveEvent(shortened);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(client.PortStatistics().size(), 0u); // cleared before the failed read

    // Against the server: the first request carries the first number plus one; connecting again
    // while connected returns 1 and keeps the link.
    ASSERT_NO_FATAL_FAILURE(startServer());
    EXPECT_EQ(client.SCConnect(2, "127.0.0.1", port), 0);
    ASSERT_TRUE(pumpUntil(loop, [&] { return client.Connected(); }));
    EXPECT_EQ(client.SCConnect(2, "127.0.0.1", port), 1);
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(client.SCGetVersionInfo(id), 0);
    EXPECT_EQ(id, TServiceClient::kFirstInvokeID + 3);
    // Events are counted as raised: a status event in the same pass would hide the answer.
    const auto raised = [&](int32_t type) {
        return std::find(events.begin(), events.end(), type) != events.end();
    };
    ASSERT_TRUE(pumpUntil(loop, [&] { return raised(SC_EVENT_VERSION); }));
    EXPECT_EQ(client.SCGetUserRegistrySettings(id), 0);
    ASSERT_TRUE(pumpUntil(loop, [&] { return raised(SC_EVENT_SETTINGS); }));
    EXPECT_EQ(client.TotalPorts(), 0); // what the server sends in that field
}

// ---- The main window -----------------------------------------------------------------------------

TEST_F(VoiceManager, MainRoadFillsTheListsAndWritesSettingsBack) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(openForm());
    EXPECT_EQ(form->StaticList->topLevelItem(0)->text(0), "2001");
    EXPECT_EQ(form->StaticList->topLevelItem(0)->text(1), "5");
    EXPECT_EQ(form->PortCounters[0]->text(), "1");
    EXPECT_EQ(form->StatusPanels[1]->text(), "Stopped");
    EXPECT_FALSE(form->ConnectAction->isEnabled());
    platform::ui::saveScreenshot(*form, "voicehubmgr_main");

    // The About box shows the version the server sends.
    {
        auto& c = form->Client();
        int32_t id = 0;
        bool versioned = false;
        const auto handler = c.OnServiceClientEvent;
        c.OnServiceClientEvent = [&](int32_t e) {
            handler(e);
            versioned = versioned || (e == SC_EVENT_VERSION && c.InvokeIdentifier() == id);
        };
        ASSERT_EQ(c.SCGetVersionInfo(id), 0);
        ASSERT_TRUE(pumpUntil(loop, [&] { return versioned; }));
        c.OnServiceClientEvent = handler;
        std::string shown;
        QTimer::singleShot(0, [&] {
            if (auto* box = dynamic_cast<managers::TAboutBox*>(QApplication::activeModalWidget())) {
                shown = box->Version->text().toStdString();
                box->accept();
            }
        });
        form->AboutMainMenuItemClick();
        EXPECT_EQ(shown, VersionLabel(voiceserver::GetFileVersionText()));
        EXPECT_NE(shown, "Version: Unavailable");
    }

    // The settings dialog: a changed "Maximum Log Lines" and a folder without its separator.
    TServerConfigForm dialog(form->Client(), true, form.get());
    dialog.show();
    dialog.Load();
    const std::string phrases = (serverRoot / "phrases").string();
    for (QLineEdit* f : dialog.Folders)
        f->setText(QString::fromStdString(phrases));
    dialog.LogFile->setText(QString::fromStdString((serverRoot / "Log.txt").string()));
    dialog.LogLines->setText("12a34"); // only the digits stay
    EXPECT_EQ(dialog.LogLines->text(), "1234");
    platform::ui::saveScreenshot(dialog, "voicehubmgr_server_config");
    ASSERT_TRUE(dialog.ApplyClick());
    EXPECT_FALSE(dialog.ApplyButton->isEnabled());

    // Read back from the server.
    form->Client().Configuration().MaximumLogLines = 0;
    int32_t id = 0;
    bool answered = false;
    auto& c = form->Client();
    const auto handler = c.OnServiceClientEvent;
    c.OnServiceClientEvent = [&](int32_t e) {
        answered = answered || (e == SC_EVENT_SETTINGS && c.InvokeIdentifier() == id);
        handler(e);
    };
    ASSERT_EQ(c.SCGetUserRegistrySettings(id), 0);
    ASSERT_TRUE(pumpUntil(loop, [&] { return answered; }));
    c.OnServiceClientEvent = handler;
    EXPECT_EQ(form->Client().Configuration().MaximumLogLines, 1234);
    EXPECT_EQ(form->Client().Configuration().UserPhrasesLocation, phrases + "/");

    // A folder outside the server's data root is refused: not applied, Apply stays enabled.
    platform::ui::ScriptedAnswers answers;
    answers.push(ModalResult::Ok);
    dialog.Folders[4]->setText("/tmp");
    EXPECT_FALSE(dialog.ApplyClick());
    EXPECT_TRUE(dialog.ApplyButton->isEnabled());
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].text, kServerProblem);
}

TEST_F(VoiceManager, FolderChecksAndALateSettingsAnswer) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(openForm());
    platform::ui::ScriptedAnswers answers;
    // The answer comes after the dialog stopped waiting: it is not taken into the dialog.
    TServerConfigForm late(form->Client(), true, form.get());
    late.LoadWaitMs = 0;
    answers.push(ModalResult::Ok);
    auto& c = form->Client();
    int settings = 0;
    auto handler = c.OnServiceClientEvent;
    c.OnServiceClientEvent = [&](int32_t e) {
        settings += e == SC_EVENT_SETTINGS;
        handler(e);
    };
    late.Load();
    ASSERT_TRUE(pumpUntil(loop, [&] { return settings > 0; }));
    EXPECT_EQ(late.LogLines->text(), "");
    EXPECT_EQ(answers.asked().back().text, kServerProblem);

    // Folders left empty (a fresh data root's) are the server's data root: the other settings apply.
    {
        TServerConfigForm fresh(form->Client(), true, form.get());
        fresh.Load();
        for (QLineEdit* f : fresh.Folders)
            f->setText("");
        fresh.LogLines->setText("4321");
        const size_t asked = answers.asked().size();
        ASSERT_TRUE(fresh.ApplyClick());
        EXPECT_EQ(answers.asked().size(), asked);
        int32_t id = 0;
        bool read = false;
        const auto before = c.OnServiceClientEvent;
        c.OnServiceClientEvent = [&](int32_t e) {
            read = read || (e == SC_EVENT_SETTINGS && c.InvokeIdentifier() == id);
            before(e);
        };
        ASSERT_EQ(c.SCGetUserRegistrySettings(id), 0);
        ASSERT_TRUE(pumpUntil(loop, [&] { return read; }));
        c.OnServiceClientEvent = before;
        EXPECT_EQ(c.Configuration().MaximumLogLines, 4321);
        EXPECT_EQ(c.Configuration().DatabaseLocation, "");
        EXPECT_EQ(c.Configuration().ScriptsLocation, "");
    }

    // A folder that exists only on a remote server passes; on this computer it must exist.
    for (bool local : {false, true}) {
        TServerConfigForm f(form->Client(), local, form.get());
        for (QLineEdit* e : f.Folders)
            e->setText("/nowhere/on/this/machine");
        f.LogFile->setText("/nowhere/Log.txt");
        if (local)
            answers.push(ModalResult::Ok);
        const std::string message = f.Validate();
        if (local)
            EXPECT_EQ(message, "The path you have specified for the voice server database does not exist.");
        else
            EXPECT_EQ(message, "");
    }
}

TEST_F(VoiceManager, VoicePortDialogChangesTheServersTable) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(openForm());
    platform::ui::ScriptedAnswers answers;
    TVoicePortCfgForm* dialog = nullptr;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        dialog = form->OpenVoicePortDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(pumpUntil(loop, [&] { return dialog->AllocationCombo->count() == 2; }));
        ASSERT_EQ(dialog->UsedList->topLevelItemCount(), 1);
        // The port goes back to the available ones, and comes again with another device.
        answers.push(ModalResult::Yes);
        dialog->RemoveAllClick();
        dialog->PortCombo->setCurrentIndex(dialog->PortCombo->findText("2001"));
        dialog->DeviceEdit->setText("7x"); // digits only
        EXPECT_EQ(dialog->DeviceEdit->text(), "7");
        EXPECT_TRUE(dialog->AddButton->isEnabled());
        dialog->AddClick();
        platform::ui::saveScreenshot(*dialog, "voicehubmgr_voice_ports");
        EXPECT_TRUE(dialog->ApplyClick());
        ran = true;
        dialog->accept();
    });
    form->VoicePortsMainMenuItemClick();
    ASSERT_TRUE(ran);
    auto c = platform::db::Connection::open(
        platform::db::sqliteConnectionString((serverRoot / "VHB.db").string()));
    platform::db::Statement rows(c, "select Port_No, Port_ID from Voice_Ports");
    rows.execute();
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows["Port_ID"].asText(), "7");
    EXPECT_FALSE(rows.next());
    ASSERT_TRUE(pumpUntil(loop, [&] {
        return form->StaticList->topLevelItemCount() == 1 &&
               form->StaticList->topLevelItem(0)->text(1) == "7";
    }));
}

TEST_F(VoiceManager, DynamicPortsAndStatisticsRows) {
    // Nothing listens: the window stays not connected, and still shows what records say.
    form = std::make_unique<TVSRForm>(&loop);
    auto& c = form->Client();
    ASSERT_TRUE(pumpUntil(loop, [&] { return c.EventType() == SC_EVENT_CONNECTION; }));
    EXPECT_EQ(c.ReasonCode(), SC_CONNECTIONFAIL);
    c.ClientReceiveEvent(m::PortInformation(1, {{"2001", "5", true, false}}));
    ASSERT_EQ(form->StaticList->topLevelItemCount(), 1);
    voiceserver::TServiceStatistics st;
    st.PortStats = {{"2001", "C1", "Ready", 0, ""}, {"9999", "C2", "Busy", 1, ""}};
    st.VoiceConns = {{"K1", "Registered", "Desk"}};
    st.RegisteredClients = 1;
    c.ClientReceiveEvent(m::StatisticsRecord(K::SRV_EVENT_PORTS_CHANGE_STATISTICS, 0, st));
    ASSERT_EQ(form->StaticList->topLevelItemCount(), 1); // the unknown port adds nothing
    EXPECT_EQ(form->StaticList->topLevelItem(0)->text(2), "Ready");
    EXPECT_EQ(form->StaticList->topLevelItem(0)->text(3), "C1");
    ASSERT_EQ(form->ClientList->topLevelItemCount(), 1);
    EXPECT_EQ(form->ClientList->topLevelItem(0)->text(0), "Desk");
    EXPECT_EQ(form->ClientCounters[2]->text(), "1");

    struct Case {
        const char* port;
        const char* state;
        int rows;
    };
    for (const Case& k : {Case{"D1", "Call in progress", 1}, Case{"D2", "Finished", 1}, Case{"D1", "Idle", 1},
                          Case{"D1", "Finished", 0}}) {
        c.ClientReceiveEvent(m::DynamicPortStatus({k.port, "C3", k.state, 0, "8"}));
        EXPECT_EQ(form->DynamicList->topLevelItemCount(), k.rows) << k.port << " " << k.state;
    }

    // "PORT ONLY": both port lists lose their Device column once, and the statistics land in the
    // status and client columns.
    platform::Registry none(dir / "none" / "registry.txt");
    voiceserver::TApplicationSettings portOnly(none);
    portOnly.PortSetupType = "PORT ONLY";
    for (int i = 0; i < 2; ++i)
        c.ClientReceiveEvent(m::SettingsReply(portOnly, 0));
    EXPECT_EQ(form->StaticList->columnCount(), 3);
    EXPECT_EQ(form->DynamicList->columnCount(), 3);
    c.ClientReceiveEvent(m::PortInformation(1, {{"2001", "2001", true, false}}));
    c.ClientReceiveEvent(m::StatisticsRecord(K::SRV_EVENT_PORTS_CHANGE_STATISTICS, 0, st));
    EXPECT_EQ(form->StaticList->topLevelItem(0)->text(1), "Ready");
    EXPECT_EQ(form->StaticList->topLevelItem(0)->text(2), "C1");
}

TEST_F(VoiceManager, CountdownStopAndLostLink) {
    ASSERT_NO_FATAL_FAILURE(startServer(true));
    ASSERT_NO_FATAL_FAILURE(openForm());
    ASSERT_TRUE(pumpUntil(loop, [this] { return form->CountdownRunning(); }));
    EXPECT_TRUE(form->StatusPanels[1]->text().startsWith("Starting in 1 min "));
    platform::ui::saveScreenshot(*form, "voicehubmgr_countdown");

    // Stop asks; No keeps the count, Yes sends the stop and ends it.
    platform::ui::ScriptedAnswers answers;
    answers.push(ModalResult::No);
    form->StopMainMenuItemClick();
    EXPECT_TRUE(form->CountdownRunning());
    answers.push(ModalResult::Yes);
    form->StopMainMenuItemClick();
    EXPECT_FALSE(form->CountdownRunning());
    EXPECT_EQ(answers.asked()[0].text, "Are you sure that you wish to stop the Vel Voice Server?");

    // A count that runs out sends the start once: the server starts, and its log shows one start.
    auto& c = form->Client();
    c.ClientReceiveEvent(m::ServerStatus(4, 0, platform::nowDateTime() + 0.3 / 86400.0));
    ASSERT_TRUE(form->CountdownRunning());
    ASSERT_TRUE(pumpUntil(loop, [&] { return form->StatusPanels[1]->text() == "Started"; }));
    EXPECT_FALSE(form->CountdownRunning());
    pumpUntil(
        loop, [] { return false; }, 300);
    std::ifstream log(serverRoot / "ServiceLog.txt");
    int starts = 0;
    for (std::string line; std::getline(log, line);)
        starts += line.find("etStartServer") != std::string::npos;
    EXPECT_EQ(starts, 1);

    // A new count (the server asked again), then the link goes: the count ends.
    form->Client().ClientReceiveEvent(m::ServerStatus(4, 0, platform::nowDateTime() + 90.0 / 86400.0));
    ASSERT_TRUE(form->CountdownRunning());
    server.kill(SIGKILL);
    server.wait(5000);
    serverUp = false;
    ASSERT_TRUE(pumpUntil(loop, [this] { return !form->Client().Connected(); }));
    EXPECT_FALSE(form->CountdownRunning());
    EXPECT_EQ(form->StatusPanels[1]->text(), "Not Connected");
    EXPECT_EQ(form->StaticList->topLevelItemCount(), 0);
}

// The README's voice-server rows as a user runs them, from a fresh data root: tools/run-voicehub
// makes the root and runs the server; the manager on the same root (tools/run-voicehubmgr sets
// only CALLPLEXA_ROOT) connects by itself and shows the server started with its port ready; a
// voice-processing client that takes the port (as tools/voicehub-try's does) makes it active.
TEST_F(VoiceManager, TheReadmesRowsReachAStartedServerWithAnActivePort) {
    const fs::path root = dir / "readme-root", out = dir / "run-voicehub.txt";
    platform::Process hub;
    ASSERT_TRUE(hub.start("/bin/sh",
                          {"-c", "exec \"$0\" \"$1\" >\"$2\" 2>&1",
                           std::string(::getenv("SUITE_SOURCE_DIR")) + "/tools/run-voicehub",
                           ::getenv("SUITE_BUILD_DIR"), out.string()},
                          {{"CALLPLEXA_ROOT", root.string()},
                           {"CALLPLEXA_LIBDIR", ""},
                           {"ODBCSYSINI", voicehub_testing::odbcSandbox().dir()}}))
        << hub.error();
    const auto said = [&] {
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        return text.str();
    };
    uint16_t voicePort = 0;
    ASSERT_TRUE(pumpUntil(loop, [&] {
        const std::string text = said();
        const std::string key = "voicehub: voice-processing port ";
        const size_t at = text.find(key);
        if (at != std::string::npos && text.find('\n', at) != std::string::npos)
            voicePort = static_cast<uint16_t>(std::stoi(text.substr(at + key.size())));
        return voicePort != 0 || !hub.running();
    }));
    ASSERT_NE(voicePort, 0) << said();

    ::setenv("CALLPLEXA_ROOT", root.c_str(), 1);
    form = std::make_unique<TVSRForm>(&loop);
    form->show();
    const auto portShows = [&](const char* state) {
        return form->StatusPanels[1]->text() == "Started" && form->StaticList->topLevelItemCount() == 1 &&
               form->StaticList->topLevelItem(0)->text(0) == "2001" &&
               form->StaticList->topLevelItem(0)->text(1) == "V1" &&
               form->StaticList->topLevelItem(0)->text(2) == state;
    };
    ASSERT_TRUE(pumpUntil(loop, [&] { return portShows("Ready"); }))
        << form->StatusPanels[1]->text().toStdString() << " " << form->StaticList->topLevelItemCount() << "\n"
        << said();
    platform::ui::saveScreenshot(*form, "voicehubmgr_readme_ready");

    // A client registers and takes a port: code 1 with its name, then code 3.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(voicePort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const auto send = [&](int32_t code, int32_t invoke, size_t size, const std::string& name) {
        std::string frame(4 + size, '\0');
        const uint32_t n = static_cast<uint32_t>(size);
        std::memcpy(frame.data(), &n, 4);
        std::memcpy(frame.data() + 4, &code, 4);
        std::memcpy(frame.data() + 8, &invoke, 4);
        std::memcpy(frame.data() + 16, name.data(), name.size());
        return ::write(fd, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
    };
    ASSERT_TRUE(send(1, 1, 64, "Readme"));
    ASSERT_TRUE(send(3, 2, 12, ""));
    EXPECT_TRUE(pumpUntil(loop, [&] { return portShows("Active"); }))
        << form->StaticList->topLevelItem(0)->text(2).toStdString();
    EXPECT_EQ(form->ClientList->topLevelItemCount(), 1);
    platform::ui::saveScreenshot(*form, "voicehubmgr_readme_active");
    ::close(fd);
}

// A settings file the registry refuses (voiceserver/README.md's example once lacked its first
// line) is named in a warning; the window opens without its settings.
TEST_F(VoiceManager, ARefusedSettingsFileIsSaidNotACrash) {
    std::ofstream(managerRoot / "registry.txt") << "[Software\\Vel Systems\\Call Plexa\\VHB\\Defaults]\n"
                                                   "\"Service Port No.\"=dword:00000000\n"
                                                   "; end of registry\n";
    platform::ui::ScriptedAnswers answers;
    answers.push(ModalResult::Ok);
    form = std::make_unique<TVSRForm>(&loop);
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_NE(answers.asked()[0].text.find((managerRoot / "registry.txt").string()), std::string::npos)
        << answers.asked()[0].text;
    EXPECT_NE(answers.asked()[0].text.find("the first line is not \"MACHINE REGISTRY 1\""), std::string::npos)
        << answers.asked()[0].text;
    EXPECT_EQ(form->StatusPanels[1]->text(), "Not Connected");
}

// The Service Manager form on the unit of `voicehub -install`: the installed server starts as its
// unit says and stops again, as from the sync manager (the form and the service control are
// the same).
TEST_F(VoiceManager, TheServiceManagerStartsAndStopsTheInstalledServer) {
    prepareServer();
    const auto environment = serverEnvironment();
    for (const auto& [name, value] : environment)
        ::setenv(name.c_str(), value.c_str(), 1);
    ASSERT_EQ(runProgram("-INSTALL -SILENT"), 0);
    platform::ui::ScriptedAnswers answers;
    {
        const auto scm = startedServiceForm();
        managers::TSCMForm& f = *scm;
        answers.push(ModalResult::Yes);
        f.Button2Click();
        EXPECT_EQ(f.StatusPanel->text(), "Stopped") << f.Control().lastErrorText();
        EXPECT_FALSE(listening());

        // A unit that anyone may write is refused, and the box says which file and why.
        const fs::path unit = serverRoot / "units" / "voiceservice.service";
        ASSERT_EQ(::chmod(unit.c_str(), 0666), 0);
        answers.push(ModalResult::Ok);
        f.Button1Click();
        ASSERT_EQ(::chmod(unit.c_str(), 0644), 0);
        EXPECT_EQ(f.StatusPanel->text(), "Stopped");
        ASSERT_EQ(answers.asked().size(), 2u);
        EXPECT_NE(
            answers.asked()[1].text.find("Vel Voice Server service failed to start\n\nThe service's files or "
                                         "process may have been changed by another account. (" +
                                         unit.string() + " is owned by "),
            std::string::npos)
            << answers.asked()[1].text;
        EXPECT_NE(answers.asked()[1].text.find(" with mode 0666: "), std::string::npos);
        EXPECT_FALSE(listening());
    }
    EXPECT_EQ(answers.unexpected(), 0);
    EXPECT_EQ(runProgram("-UNINSTALL -SILENT"), 0);
    for (const auto& [name, value] : environment)
        ::unsetenv(name.c_str());
}

// Root installs the server for another account as the README says: the form starts it as that
// account, which writes its status and its logs; Stop ends it, uninstall removes it. The unit and
// the ODBC lists lie in folders of root's; the server's data sources in its own root.
TEST_F(VoiceManager, AnInstallForAnotherAccountStartsAndStopsFromTheForm) {
    const struct passwd* pw = platform::testing::otherAccountThatRuns(VOICEHUB_PROGRAM);
    if (!pw)
        GTEST_SKIP() << "needs root, and an account \"nobody\" that can run " << VOICEHUB_PROGRAM;
    const uid_t nobody = pw->pw_uid;
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir, open);
    fs::permissions(serverRoot, open);
    prepareServer();
    const fs::path lists = dir / "odbc";
    fs::create_directories(lists);
    fs::copy_file(fs::path(voicehub_testing::odbcSandbox().dir()) / "odbcinst.ini", lists / "odbcinst.ini");
    const fs::path units = dir / "units";
    fs::create_directories(units);
    std::vector<std::pair<std::string, std::string>> environment = {
        {"CALLPLEXA_ROOT", serverRoot.string()},         {"CALLPLEXA_UNITDIR", units.string()},
        {"CALLPLEXA_LIBDIR", VOICE_TEST_LIBDIR},         {"ODBCSYSINI", lists.string()},
        {"ODBCINI", (serverRoot / "odbc.ini").string()}, {"CALLPLEXA_SERVICE_USER", "nobody"}};
    std::vector<std::pair<std::string, std::optional<std::string>>> before;
    for (const auto& [name, value] : environment) {
        const char* was = std::getenv(name.c_str());
        before.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ASSERT_EQ(runProgram("-INSTALL -SILENT"), 0);
    ::unsetenv("CALLPLEXA_SERVICE_USER");
    const auto ownerOf = [](const fs::path& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
    };
    EXPECT_EQ(ownerOf(serverRoot), nobody);
    EXPECT_EQ(ownerOf(serverRoot / "VHB.db"), nobody);
    const auto rootsFiles = [&] {
        std::set<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(serverRoot))
            if (ownerOf(e.path()) == 0)
                out.insert(e.path());
        return out;
    };
    std::set<fs::path> rootsOwn = rootsFiles(); // what the test and -INSTALL made
    const fs::path settings = serverRoot / "registry.txt";
    platform::ui::ScriptedAnswers answers;
    {
        const auto scm = startedServiceForm();
        managers::TSCMForm& f = *scm;
        const platform::ServiceStatus st = platform::readServiceStatus("VoiceService");
        EXPECT_EQ(ownerOf("/proc/" + std::to_string(st.pid)), nobody);
        EXPECT_EQ(ownerOf(platform::serviceStatusFile("VoiceService")), nobody);
        EXPECT_EQ(ownerOf(serverRoot / "ServiceLog.txt"), nobody);
        answers.push(ModalResult::Yes);
        f.Button2Click();
        EXPECT_EQ(f.StatusPanel->text(), "Stopped") << f.Control().lastErrorText();
        EXPECT_FALSE(platform::processStartTime(st.pid));
        EXPECT_FALSE(listening());

        // Settings the account cannot read (made by root): the start fails, and the form says why.
        ASSERT_EQ(::chown(settings.c_str(), 0, 0), 0);
        answers.push(ModalResult::Ok);
        f.Button1Click();
        EXPECT_EQ(f.StatusPanel->text(), "Stopped");
        ASSERT_EQ(answers.asked().size(), 2u);
        EXPECT_NE(answers.asked()[1].text.find(
                      "Vel Voice Server service failed to start\n\nThe service did "
                      "not start. (" +
                      std::string(VOICEHUB_PROGRAM) + ": Registry file \"" + settings.string() +
                      "\": cannot open: Permission denied; the service does not start)"),
                  std::string::npos)
            << answers.asked()[1].text;
        EXPECT_FALSE(listening());
    }
    EXPECT_EQ(answers.unexpected(), 0);
    // Root's form and the account's server added nothing of root's to the data root (the settings
    // file the test gave root aside).
    rootsOwn.insert(settings);
    EXPECT_EQ(rootsFiles(), rootsOwn);
    EXPECT_EQ(runProgram("-UNINSTALL -SILENT"), 0);
    EXPECT_FALSE(fs::exists(units / "voiceservice.service"));
    for (const auto& [name, was] : before)
        was ? ::setenv(name.c_str(), was->c_str(), 1) : ::unsetenv(name.c_str());
}

TEST_F(VoiceManager, SecondManagerRaisesTheFirstAndExits) {
    platform::ui::SingleInstance first("TVSRForm");
    ASSERT_TRUE(first.claim());
    bool raised = false;
    first.onRaise = [&] { raised = true; };
    platform::Process second;
    ASSERT_TRUE(second.start(VOICEHUBMGR_PROGRAM, {},
                             {{"CALLPLEXA_ROOT", managerRoot.string()}, {"QT_QPA_PLATFORM", "offscreen"}}));
    ASSERT_TRUE(pumpUntil(loop, [&] { return raised && !second.running(); }));
    auto status = second.wait(1000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->success());

    // The dialogs the road above does not show.
    TConnectionForm connection("127.0.0.1", port);
    EXPECT_EQ(connection.Port(), port);
    platform::ui::saveScreenshot(connection, "voicehubmgr_connection");
    // Enter in either field presses Connect.
    for (const char* field : {"machine", "port"}) {
        TConnectionForm dialog("127.0.0.1", port);
        QLineEdit* edit =
            std::string(field) == "machine" ? dialog.MachineEdit : static_cast<QLineEdit*>(dialog.PortEdit);
        dialog.show();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << field;
        EXPECT_FALSE(dialog.isVisible()) << field;
    }
    managers::TAboutBox about("Vel Voice Server", VersionLabel("1.0.0.7"), true);
    platform::ui::saveScreenshot(about, "voicehubmgr_about");
    EXPECT_EQ(CountdownText(90'000, false), "Starting in 1 min 30 secs ");
    EXPECT_EQ(VersionLabel("1.2.3.4"), "Version: VHB.1.2.3.4");
    EXPECT_EQ(VersionLabel("1.2"), "Version: Unavailable");
}

} // namespace voicehubmgr_test
