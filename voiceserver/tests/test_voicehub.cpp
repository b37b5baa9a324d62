#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/registry.h"
#include "platform/service.h"
#include "voicehub_fixture.h"
#include "voiceserver/service/voice_service.h"

using namespace voiceserver;

namespace {

class VoiceHubTest : public ::testing::Test {
protected:
    VoiceHubTest() {
        const std::string& odbc = voicehub_testing::odbcSandbox().dir();
        env = {{"CALLPLEXA_ROOT", dir.file("root")},
               {"CALLPLEXA_UNITDIR", dir.file("units")},
               {"ODBCSYSINI", odbc},
               {"ODBCINI", voicehub_testing::odbcSandbox().userIni()}};
        std::filesystem::create_directories(dir.file("root"));
        std::filesystem::create_directories(dir.file("units"));
    }

    platform::ExitStatus run(const std::vector<std::string>& args) {
        platform::Process p;
        EXPECT_TRUE(p.start(VOICEHUB_PROGRAM, args, env)) << p.error();
        auto status = p.wait(30'000);
        EXPECT_TRUE(status);
        return status.value_or(platform::ExitStatus{});
    }
    std::vector<std::string> serviceLog() const {
        std::ifstream in(dir.file("root") + "/ServiceLog.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The texts of the service log in order: those of the thread that wrote the first line (the
    // start and stop sequences), or with `others` those of every other thread.
    std::vector<std::string> serviceLogTexts(bool others = false) const {
        static const std::regex line(
            R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3}->\[VoiceService\]\((\d+)\): - (.*) )");
        std::vector<std::string> texts;
        std::string first;
        for (const std::string& l : serviceLog()) {
            std::smatch m;
            EXPECT_TRUE(std::regex_match(l, m, line)) << l;
            if (first.empty())
                first = m[1];
            if ((m[1] == first) != others)
                texts.push_back(m[2]);
        }
        return texts;
    }
    platform::ServiceState state() const {
        ::setenv("CALLPLEXA_ROOT", dir.file("root").c_str(), 1);
        const platform::ServiceState s = platform::readServiceStatus(kServiceName).state;
        ::unsetenv("CALLPLEXA_ROOT");
        return s;
    }

    platform::db::testing::TempDir dir{"voicehub"};
    platform::Process::Environment env;
};

} // namespace

TEST_F(VoiceHubTest, InstallWritesTheUnitAndUninstallRemovesIt) {
    ASSERT_TRUE(run({"-INSTALL", "/silent"}).success());
    const std::string unit = dir.file("units") + "/voiceservice.service";
    std::ifstream in(unit);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Vel Plexa Voice Server"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(VOICEHUB_PROGRAM), std::string::npos) << text.str();
    EXPECT_FALSE(run({"/install"}).success()); // already installed
    ASSERT_TRUE(run({"/Uninstall", "-SILENT"}).success());
    EXPECT_FALSE(std::filesystem::exists(unit));
}

TEST_F(VoiceHubTest, RunsUntilSigtermAndLogsItsStartAndStop) {
    voicehub_testing::createVoiceDatabase(dir.file("root") + "/VHB.db");
    {
        platform::Registry reg(dir.file("root") + "/registry.txt");
        reg.openKey(std::string(kSettingsKey) + "\\Database", true);
        reg.writeString("Database Location", dir.file("root") + "/");
        reg.openKey(std::string(kSettingsKey) + "\\Defaults", true);
        reg.writeString("Auto Start", "Yes");
    }
    platform::Process p;
    ASSERT_TRUE(p.start(VOICEHUB_PROGRAM, {}, env)) << p.error();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (state() != platform::ServiceState::Running && std::chrono::steady_clock::now() < deadline &&
           p.running())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(state(), platform::ServiceState::Running);
    ASSERT_TRUE(p.kill(SIGTERM));
    auto status = p.wait(20'000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->success());
    EXPECT_EQ(state(), platform::ServiceState::Stopped);

    // The management port opens; no voice ports: the automatic start is not queued.
    EXPECT_EQ(serviceLogTexts(),
              (std::vector<std::string>{
                  "Calling ServiceStart()", "CommsServerInfoEvent: Info=0 Server listening...",
                  "service is running", "Returned from ServiceStart()", "Calling ServiceStop()",
                  "service is stopping", "ServiceStop(Service Thread Stopped)",
                  "ServiceStop(Service Control Free)", "Returned from ServiceStop()"}));
    EXPECT_EQ(serviceLogTexts(true), (std::vector<std::string>{"Calling Service Thread Execute()",
                                                               "TVSServiceThread.Execute - et: etStopServer.",
                                                               "Returned from Service Thread Execute()"}));
    struct stat st {};
    ASSERT_EQ(::stat((dir.file("root") + "/ServiceLog.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The settings were written back at the stop.
    platform::Registry reg(dir.file("root") + "/registry.txt");
    ASSERT_TRUE(reg.openKey(std::string(kSettingsKey) + "\\Logging", false));
    EXPECT_EQ(reg.readDword("Maximum Log Files"), 50u);
}

TEST_F(VoiceHubTest, AutoStartWithPortsAndAStopThatRunsOnce) {
    const std::string root = dir.file("root");
    voicehub_testing::createVoiceDatabase(root + "/VHB.db");
    platform::db::Connection::open(platform::db::sqliteConnectionString(root + "/VHB.db"))
        .execute("Insert into Voice_Ports values (?, ?)", {"3001", "A1"});
    ::setenv("CALLPLEXA_ROOT", root.c_str(), 1);
    {
        platform::Registry reg;
        reg.openKey(std::string(kSettingsKey) + "\\Defaults", true);
        reg.writeString("Auto Start", "Yes");
        reg.writeDword("Auto Start Delay", 0);
    }
    VoiceHubContext ctx;
    TVoiceService service(ctx);
    service.ServiceCreate();
    ASSERT_TRUE(ctx.ServiceLog.ServiceLogOpen());
    const platform::TDateTime before = platform::nowDateTime();
    ASSERT_TRUE(service.ServiceStart());
    ASSERT_TRUE(ctx.MainServiceObject);
    EXPECT_EQ(ctx.MainServiceObject->VoiceServer->Database()->VoicePorts.Count(), 1);
    EXPECT_GE(ctx.MainServiceObject->RestartTime, before); // due at once
    EXPECT_LE(ctx.MainServiceObject->RestartTime, platform::nowDateTime());
    EXPECT_TRUE(service.ServiceStop());
    service.ServiceShutdown();
    EXPECT_FALSE(ctx.MainServiceObject);
    service.ServiceDestroy();
    ctx.ServiceLog.WriteServiceLog("after the close"); // not written
    ::unsetenv("CALLPLEXA_ROOT");

    EXPECT_EQ(serviceLogTexts(),
              (std::vector<std::string>{"Calling ServiceStart()", "Server AutoStarting", "service is running",
                                        "Returned from ServiceStart()", "Calling ServiceStop()",
                                        "service is stopping", "ServiceStop(Service Thread Stopped)",
                                        "ServiceStop(Service Control Free)", "Returned from ServiceStop()"}));
    // The service-event thread took the stop (a start queued in the same millisecond goes after it).
    const std::vector<std::string> others = serviceLogTexts(true);
    ASSERT_GE(others.size(), 3u);
    EXPECT_EQ(others.front(), "Calling Service Thread Execute()");
    EXPECT_EQ(others.back(), "Returned from Service Thread Execute()");
    EXPECT_EQ(std::count(others.begin(), others.end(), "TVSServiceThread.Execute - et: etStopServer."), 1);
}
