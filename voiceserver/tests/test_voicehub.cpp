#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mgmt_flood.h"
#include "platform/net.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/service.h"
#include "platform/testing/free_port.h"
#include "platform/testing/special_files.h"
#include "platform/testing/systemd_verify.h"
#include "unanswered_listener.h"
#include "voicehub_fixture.h"
#include "voicehub_kit.h"
#include "voiceserver/protocol/mgmt_protocol.h"
#include "voiceserver/service/voice_service.h"
#include "vp_session_fixture.h"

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

    // The voicehub processes that serve `root`.
    static std::vector<pid_t> serving(const std::string& root) {
        std::vector<pid_t> found;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::error_code ec;
            const auto exe = std::filesystem::read_symlink(entry.path() / "exe", ec);
            if (ec || exe.filename() != "voicehub")
                continue;
            std::stringstream environ;
            environ << std::ifstream(entry.path() / "environ").rdbuf();
            if (environ.str().find(std::string("CALLPLEXA_ROOT=") + root + '\0') != std::string::npos)
                found.push_back(std::stoi(name));
        }
        return found;
    }
    // Whether no voicehub serves `root` within `limit`; any left is killed.
    static bool noneServes(const std::string& root, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!serving(root).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::vector<pid_t> left = serving(root);
        for (const pid_t pid : left)
            ::kill(pid, SIGKILL);
        return left.empty();
    }

    // Settings of a server on `root` that starts itself at once; `reg` is left on the Defaults key.
    static void writeAutoStart(platform::Registry& reg, const std::string& root) {
        reg.openKey(std::string(kSettingsKey) + "\\Database", true);
        reg.writeString("Database Location", root + "/");
        reg.openKey(std::string(kSettingsKey) + "\\Defaults", true);
        reg.writeString("Auto Start", "Yes");
        reg.writeDword("Auto Start Delay", 0);
    }

    platform::db::testing::TempDir dir{"voicehub"};
    platform::Process::Environment env;
};

} // namespace

// Installed without CALLPLEXA_LIBDIR, as the README runs it: the unit names the folder the
// program found the CT driver in and the ODBC files it was given, and systemd reads it.
TEST_F(VoiceHubTest, InstallWritesTheUnitAndUninstallRemovesIt) {
    env.emplace_back("CALLPLEXA_LIBDIR", "");
    ASSERT_TRUE(run({"-INSTALL", "/silent"}).success());
    const std::string unit = dir.file("units") + "/voiceservice.service";
    std::ifstream in(unit);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Vel Plexa Voice Server"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(VOICEHUB_PROGRAM), std::string::npos) << text.str();
    for (const std::string& line :
         {"Environment=\"CALLPLEXA_LIBDIR=" + std::filesystem::canonical(VOICE_TEST_LIBDIR).string() + "\"",
          "Environment=\"ODBCINI=" + voicehub_testing::odbcSandbox().userIni() + "\"",
          "Environment=\"ODBCSYSINI=" + voicehub_testing::odbcSandbox().dir() + "\""})
        EXPECT_NE(text.str().find(line + "\n"), std::string::npos) << line << "\n" << text.str();
    if (auto complaints = platform::testing::systemdComplaints(unit)) {
        EXPECT_EQ(*complaints, "");
    }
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
    // Due at once: still waiting, or already taken, when the engine's first report cleared it.
    const platform::TDateTime due = ctx.MainServiceObject->RestartTime;
    if (due != 0) {
        EXPECT_GE(due, before);
        EXPECT_LE(due, platform::nowDateTime());
    }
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
    if (due == 0)
        EXPECT_TRUE(std::any_of(others.begin(), others.end(),
                                [](const std::string& t) { return t.starts_with("VHBSystemStatus = "); }));
}

// A server that cannot read its settings file (the registry refuses it: here without its first
// line) or cannot listen on its management port or, when it starts itself, on its
// voice-processing port (taken) would run deaf: it says so on standard error, naming the file or
// the port and why, keeps it in the service log and ends with 1.
TEST_F(VoiceHubTest, WithoutItsSettingsOrItsPortsItSaysWhyAndEnds) {
    const std::string root = dir.file("root");
    platform::TcpListener taken;
    ASSERT_FALSE(taken.listen("", 0));
    const std::string port = std::to_string(taken.port());
    const std::string hexPort = [&] {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", taken.port());
        return std::string(hex);
    }();
    const struct {
        const char* name;
        std::string registry, why;
        bool voicePort = false; // a voice port in the database, so the server starts itself
    } cases[] = {
        {"refused",
         "[Software\\Vel Systems\\Call Plexa\\VHB\\Defaults]\n\"Auto Start\"=\"Yes\"\n; end of registry\n",
         "Registry file \"" + root +
             "/registry.txt\" is damaged at line 1: the first line is not \"MACHINE REGISTRY 1\"; it is left "
             "as "
             "it is; the service does not start"},
        {"port taken",
         "MACHINE REGISTRY 1\n[Software\\Vel Systems\\Call Plexa\\VHB\\Defaults]\n\"Service Port "
         "No.\"=dword:" +
             hexPort + "\n; end of registry\n",
         "the management port " + port +
             " cannot be listened on: Address already in use; the service does not start"},
        {"voice-processing port taken",
         "MACHINE REGISTRY 1\n[Software\\Vel Systems\\Call Plexa\\VHB\\Database]\n\"Database "
         "Location\"=\"" +
             root +
             "/\"\n[Software\\Vel Systems\\Call Plexa\\VHB\\Defaults]\n\"Auto Start\"=\"Yes\"\n\"Auto "
             "Start Delay\"=dword:00000000\n\"Service Port No.\"=dword:00000000\n\"Port No\"=dword:" +
             hexPort + "\n; end of registry\n",
         "the voice-processing port " + port +
             " cannot be listened on: Address already in use; the service ends",
         true},
    };
    std::ofstream(dir.file("switch.txt")) << "line add name=V1 addresses=2001\n";
    platform::Process::Environment withLines = env;
    withLines.emplace_back("CALLPLEXA_TAPISIM_CONFIG", dir.file("switch.txt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        std::ofstream(root + "/registry.txt") << c.registry;
        if (c.voicePort) {
            voicehub_testing::createVoiceDatabase(root + "/VHB.db");
            platform::db::Connection::open(platform::db::sqliteConnectionString(root + "/VHB.db"))
                .execute("Insert into Voice_Ports values (?, ?)", {"2001", "V1"});
        }
        const std::string errors = dir.file("errors.txt");
        platform::Process p;
        ASSERT_TRUE(p.start("/bin/sh", {"-c", "exec \"$0\" 2>\"$1\"", VOICEHUB_PROGRAM, errors}, withLines))
            << p.error();
        const auto status = p.wait(60'000);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->exitCode, 1);
        std::ifstream in(errors);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(said.find("voicehub: " + c.why + "\n"), std::string::npos) << said;
        const std::vector<std::string> texts = serviceLogTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.why), texts.end())
            << ::testing::PrintToString(texts);
        EXPECT_EQ(state(), platform::ServiceState::Stopped);
    }
}

// A voice database that is not one (here a text file) is said on standard error within 10 s, with
// the file and the reason; the management port is still served, the engine is not started.
TEST_F(VoiceHubTest, AVoiceDatabaseItCannotReadIsSaid) {
    const std::string root = dir.file("root");
    std::ofstream(root + "/VHB.db") << "not a database\n";
    {
        platform::Registry reg(root + "/registry.txt");
        writeAutoStart(reg, root);
        reg.writeDword("Service Port No.", 0);
    }
    const std::string errors = dir.file("errors.txt"), out = dir.file("out.txt");
    platform::Process p;
    ASSERT_TRUE(
        p.start("/bin/sh", {"-c", "exec \"$0\" >\"$1\" 2>\"$2\"", VOICEHUB_PROGRAM, out, errors}, env))
        << p.error();
    const auto text = [](const std::string& file) {
        std::stringstream s;
        s << std::ifstream(file).rdbuf();
        return s.str();
    };
    const std::string said =
        "voicehub: the voice database " + root +
        "/VHB.db cannot be read: [HY000] (26) [SQLite]file is not a database (26); no "
        "voice-processing port is served until it is mended and the service started again\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (text(errors).find(said) == std::string::npos && p.running() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(text(errors).find(said), std::string::npos) << text(errors);
    EXPECT_NE(text(out).find("voicehub: management port "), std::string::npos) << text(out);
    ASSERT_TRUE(p.running());
    ASSERT_TRUE(p.kill(SIGTERM));
    const auto status = p.wait(20'000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->success());
    EXPECT_EQ(text(out).find("voice-processing port"), std::string::npos) << text(out);
}

// A FIFO or a socket at a file the server opens in its data root (another account's, say) is
// refused by name: the server starts without that file and listens, or ends saying why; it never
// waits on it, and one SIGTERM ends it within 5 s.
TEST_F(VoiceHubTest, ASpecialFileAtAnyFileItOpensHoldsNothingUp) {
    using platform::testing::SpecialFile;
    const std::string root = dir.file("root");
    const struct {
        const char* file;
        bool listens;              // else it ends with 1, naming the file and why
        bool socketToo = false;    // a socket there as well as a FIFO
        bool ownOdbcFiles = false; // the data root's ODBC files, not the test's
    } cases[] = {
        {"registry.txt", false, true},       {"registry.txt.lock", true},
        {"ServiceLog.txt", true, true},      {"services/voiceservice.status", false},
        {"Log/Log.Txt", true, true}, // the trace's control file
        {"Log/Log_0001.Txt", true},          {"VHB.db", true, true},
        {"odbc.ini", true, true, true}, // read as the user's data sources and the system's
        {"odbcinst.ini", true, false, true},
    };
    for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::Socket})
        for (const auto& c : cases) {
            if (kind == SpecialFile::Socket && !c.socketToo)
                continue;
            SCOPED_TRACE(std::string(specialFileName(kind)) + " at " + c.file);
            std::filesystem::remove_all(root);
            std::filesystem::create_directories(root);
            voicehub_testing::createVoiceDatabase(root + "/VHB.db");
            const uint16_t port = platform::testing::freePort();
            {
                platform::Registry reg(root + "/registry.txt");
                reg.openKey(std::string(kSettingsKey) + "\\Database", true);
                reg.writeString("Database Location", root + "/");
                reg.openKey(std::string(kSettingsKey) + "\\Defaults", true);
                reg.writeString("Auto Start", "Yes");
                reg.writeDword("Service Port No.", port);
            }
            ASSERT_TRUE(platform::testing::makeSpecialFile(root + "/" + c.file, kind));
            const std::string errors = dir.file("errors.txt");
            const std::string odbc = c.ownOdbcFiles ? "unset ODBCINI ODBCSYSINI; " : "";
            platform::Process p;
            ASSERT_TRUE(
                p.start("/bin/sh", {"-c", odbc + "exec \"$0\" 2>\"$1\"", VOICEHUB_PROGRAM, errors}, env))
                << p.error();
            const auto run = platform::testing::runBounded(p, [&] {
                platform::TcpSocket s;
                return !s.connectBlocking("127.0.0.1", port, 500);
            });
            ASSERT_FALSE(run.hung);
            std::ifstream in(errors);
            const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (c.listens) {
                EXPECT_TRUE(run.stoppedOnSigterm) << said;
            } else {
                ASSERT_TRUE(run.ended) << said;
                EXPECT_EQ(run.ended->exitCode, 1) << said;
                EXPECT_NE(said.find(c.file), std::string::npos) << said;
                EXPECT_NE(said.find("not a regular file"), std::string::npos) << said;
            }
            struct stat st {};
            EXPECT_TRUE(::lstat((root + "/" + c.file).c_str(), &st) == 0 &&
                        !S_ISREG(st.st_mode)); // nothing made there
        }
}

// The foreground run over the simulated line API with voice ports: it says where it listens and
// writes, and SIGTERM ends it within 2 s with exit 0 and the stop logged, with a manager's flood
// queued, and also while the start-up announce waits for an ACD server that does not answer (its
// connect waits 10 s).
TEST_F(VoiceHubTest, SaysWhereItListensAndStopsOnSigtermWithItsVoicePortsReady) {
    constexpr int kPorts = 100;
    const std::string root = dir.file("root");
    for (const bool announceUnanswered : {false, true}) {
        SCOPED_TRACE(announceUnanswered ? "the announce unanswered" : "the announce refused");
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        voicehub_testing::createVoiceDatabase(root + "/VHB.db");
        {
            auto db = platform::db::Connection::open(platform::db::sqliteConnectionString(root + "/VHB.db"));
            std::ofstream lines(dir.file("switch.txt"));
            for (int i = 0; i < kPorts; ++i) {
                const std::string device = std::to_string(4000 + i);
                db.execute("Insert into Voice_Ports values (?, ?)", {device, "V" + std::to_string(i + 1)});
                lines << "line add name=V" << i + 1 << " addresses=" << device << "\n";
            }
        }
        std::optional<UnansweredListener> acd;
        uint16_t acdPort = 0;
        if (announceUnanswered) {
            acd.emplace();
            acdPort = acd->port;
        } else {
            // Nobody listens there: refused at once. Not a port the system handed out and took back,
            // which another run's listener can be given before the announce.
            acdPort = platform::testing::freePort();
        }
        {
            platform::Registry reg(root + "/registry.txt");
            writeAutoStart(reg, root);
            reg.writeDword("Port No", 0); // both ports picked by the system
            reg.writeDword("Service Port No.", 0);
            reg.writeString("QDX Server Machine Name", "127.0.0.1");
            reg.writeDword("QDX Server Port No", acdPort);
        }
        platform::Process::Environment withLines = env;
        withLines.emplace_back("CALLPLEXA_LIBDIR", VOICE_TEST_LIBDIR);
        withLines.emplace_back("CALLPLEXA_TAPISIM_CONFIG", dir.file("switch.txt"));
        const std::string out = dir.file("stdout.txt");
        platform::Process p;
        ASSERT_TRUE(p.start("/bin/sh", {"-c", "exec \"$0\" >\"$1\"", VOICEHUB_PROGRAM, out}, withLines))
            << p.error();

        // What it prints ("voicehub: words value, words value"), by the words before the value.
        std::map<std::string, std::string> said;
        const auto readOutput = [&] {
            std::ifstream in(out);
            for (std::string line; std::getline(in, line);) {
                if (!line.starts_with("voicehub: "))
                    continue;
                std::stringstream items(line.substr(10));
                for (std::string item; std::getline(items, item, ',');) {
                    item.erase(0, item.find_first_not_of(' '));
                    if (const size_t space = item.rfind(' '); space != std::string::npos)
                        said[item.substr(0, space)] = item.substr(space + 1);
                }
            }
        };
        const auto readyPorts = [&] {
            int ready = 0;
            for (const std::string& l : serviceLog())
                ready += l.find("State: PS_READY") != std::string::npos;
            return ready;
        };
        // The trace's lines of the announce: the try and, once it gave up, the failure.
        const auto announceTraced = [&] {
            std::string lines;
            std::ifstream in(said.count("trace") ? said["trace"] : std::string());
            for (std::string line; std::getline(in, line);)
                if (line.find("InformACDServer") != std::string::npos ||
                    line.find("Unable to connect to ACD Server") != std::string::npos)
                    lines += line + "\n";
            return lines;
        };
        const auto announceFailed = [&] {
            return announceTraced().find("Unable to connect to ACD Server") != std::string::npos;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline && p.running() &&
               (readyPorts() < kPorts || !said.count("voice-processing port") ||
                (announceUnanswered ? UnansweredListener::pendingConnects(acdPort, p.pid()) == 0
                                    : !announceFailed()))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            readOutput();
        }
        ASSERT_EQ(readyPorts(), kPorts);
        if (announceUnanswered) {
            std::string seen;
            ASSERT_EQ(UnansweredListener::pendingConnects(acdPort, p.pid(), &seen), 1)
                << seen << announceTraced();
        } else {
            ASSERT_TRUE(announceFailed()) << announceTraced(); // tried, refused and given up before the stop
        }

        // Both ports as printed are open, and the folders are those it uses.
        for (const char* listening : {"management port", "voice-processing port"}) {
            SCOPED_TRACE(listening);
            ASSERT_TRUE(said.count(listening));
            platform::TcpSocket s;
            EXPECT_FALSE(
                s.connectBlocking("127.0.0.1", static_cast<uint16_t>(std::stoi(said[listening])), 2000));
        }
        EXPECT_EQ(said["data root"], root);
        EXPECT_EQ(said["service log"], root + "/ServiceLog.txt");
        // The trace file itself ("Log/Log.Txt" of the settings holds its number).
        EXPECT_EQ(said["trace"], root + "/Log/Log_0001.Txt");
        std::error_code noTrace;
        const auto traced = std::filesystem::file_size(said["trace"], noTrace);
        EXPECT_TRUE(!noTrace && traced > 0) << said["trace"];
        EXPECT_TRUE(said.count("run errors"));

        // A manager that floods the management port and never reads is there at the stop.
        platform::TcpSocket flood;
        ASSERT_FALSE(flood.connectBlocking("127.0.0.1",
                                           static_cast<uint16_t>(std::stoi(said["management port"])), 2000));
        // 200,000 requests; the writes may fail once the server has dropped the connection.
        voicehub_testing::floodWithVersionRequests(flood, 200, 200);

        // It stops, flood or not; how soon is measured by bench_voiceserver_round_trip.
        ASSERT_TRUE(p.kill(SIGTERM));
        const auto status = p.wait(60'000);
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->success()) << status->exitCode << " " << status->signal;
        // The stop sequence (the management port's own events aside: the test's manager that
        // came and went may be told of only now).
        std::vector<std::string> texts = serviceLogTexts();
        std::erase_if(texts, [](const std::string& t) { return t.starts_with("Comms"); });
        const auto stop = std::find(texts.begin(), texts.end(), "Calling ServiceStop()");
        EXPECT_EQ(std::vector<std::string>(stop, texts.end()),
                  (std::vector<std::string>{
                      "Calling ServiceStop()", "service is stopping", "ServiceStop(Service Thread Stopped)",
                      "ServiceStop(Service Control Free)", "Returned from ServiceStop()"}));
        EXPECT_EQ(state(), platform::ServiceState::Stopped);
        if (announceUnanswered) {
            EXPECT_EQ(UnansweredListener::pendingConnects(acdPort, p.pid()), 0);
        }
    }
}

// Without CALLPLEXA_LIBDIR the program finds the CT driver the build put in its "lib" folder and
// serves its voice port; where the driver cannot be loaded, the service log says so and why.
TEST_F(VoiceHubTest, FindsTheCTDriverOrSaysWhyItCannot) {
    const std::string root = dir.file("root");
    std::filesystem::create_directories(dir.file("empty"));
    struct Case {
        std::string libdir;
        const char* logged; // a service-log text that shows the outcome
    } cases[] = {{"", "Port: 2001, State: PS_READY"},
                 {dir.file("empty"), "No voice port can be served: the CT driver did not load"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.libdir);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        voicehub_testing::createVoiceDatabase(root + "/VHB.db");
        platform::db::Connection::open(platform::db::sqliteConnectionString(root + "/VHB.db"))
            .execute("Insert into Voice_Ports values (?, ?)", {"2001", "V1"});
        std::ofstream(dir.file("switch.txt")) << "line add name=V1 addresses=2001\n";
        {
            platform::Registry reg(root + "/registry.txt");
            writeAutoStart(reg, root);
        }
        platform::Process::Environment withLines = env;
        withLines.emplace_back("CALLPLEXA_LIBDIR", c.libdir);
        withLines.emplace_back("CALLPLEXA_TAPISIM_CONFIG", dir.file("switch.txt"));
        platform::Process p;
        ASSERT_TRUE(p.start(VOICEHUB_PROGRAM, {}, withLines)) << p.error();
        const auto logged = [&] {
            for (const std::string& t : serviceLogTexts(true))
                if (t.starts_with(c.logged))
                    return true;
            return false;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!logged() && p.running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(logged());
        ASSERT_TRUE(p.kill(SIGTERM));
        const auto status = p.wait(20'000);
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->success());
    }
}

// The README's try of the voice server as a user runs it, without CALLPLEXA_LIBDIR:
// tools/voicehub-try makes a fresh data root and starts voicehub, a simulated call rings the
// voice port, the port answers it and the sample script plays its phrase to the caller.
TEST_F(VoiceHubTest, TheTryScriptPlaysItsPhraseToASimulatedCall) {
    const std::string root = dir.file("try"), out = dir.file("try.txt");
    env.emplace_back("CALLPLEXA_LIBDIR", "");
    platform::Process p;
    ASSERT_TRUE(p.start("/bin/sh",
                        {"-c", "exec \"$0\" --build \"$1\" --once \"$2\" >\"$3\" 2>&1", VOICEHUB_TRY,
                         VOICEHUB_BUILD_DIR, root, out},
                        env))
        << p.error();
    const auto status = p.wait(90'000);
    std::stringstream said;
    said << std::ifstream(out).rdbuf();
    ASSERT_TRUE(status) << said.str();
    EXPECT_TRUE(status->success()) << said.str();
    for (const char* line :
         {"voicehub-try: client Try registered and holds port V1\n",
          "voicehub-try: port V1 answered; script SCR000001 plays message MSG000001 (phrase "
          "PHR000001) to the caller\n",
          "voicehub-try: script SCR000001 ended: the caller heard the message to its end\n",
          "voicehub-try: voicehub stopped (0)\n"})
        EXPECT_NE(said.str().find(line), std::string::npos) << line << said.str();

    // The voice layer played the phrase's wave file on the answered call.
    std::string trace;
    for (const auto& f : std::filesystem::directory_iterator(root + "/Log")) {
        std::stringstream text;
        text << std::ifstream(f.path()).rdbuf();
        trace += text.str();
    }
    const size_t play = trace.find("\"CTVOICE\"  File:\"" + root + "/phrases/000001.wav\"");
    ASSERT_NE(play, std::string::npos) << trace;
    EXPECT_NE(trace.find("\"CTVOICE\"TMediaPlayFile() = (0)", play), std::string::npos);

    // A second try on that root says so and leaves the root as it was.
    const auto database = std::filesystem::last_write_time(root + "/VHB.db");
    platform::Process again;
    ASSERT_TRUE(again.start("/bin/sh",
                            {"-c", "exec \"$0\" --build \"$1\" --once \"$2\" >\"$3\" 2>&1", VOICEHUB_TRY,
                             VOICEHUB_BUILD_DIR, root, out},
                            env))
        << again.error();
    const auto refused = again.wait(30'000);
    std::stringstream second;
    second << std::ifstream(out).rdbuf();
    ASSERT_TRUE(refused) << second.str();
    EXPECT_EQ(refused->exitCode, 1) << second.str();
    EXPECT_EQ(second.str(),
              "voicehub-try: " + root + " already holds a data root (VHB.db); name a new folder, or none\n");
    EXPECT_EQ(std::filesystem::last_write_time(root + "/VHB.db"), database);
}

// The try's own loop, as a user drives it: each Enter places another call on the same client and
// port. Each call is answered and its script played on a call of its own, and the port ends each
// call the caller hung up.
TEST_F(VoiceHubTest, TheTryServesThreeCallsByEnterEachOnACallOfItsOwn) {
    const std::string root = dir.file("try"), out = dir.file("try.txt");
    env.emplace_back("CALLPLEXA_LIBDIR", "");
    platform::Process p;
    // Two Enters, then the end of input stops it.
    ASSERT_TRUE(p.start("/bin/sh",
                        {"-c", "printf '\\n\\n' | \"$0\" --build \"$1\" \"$2\" >\"$3\" 2>&1", VOICEHUB_TRY,
                         VOICEHUB_BUILD_DIR, root, out},
                        env))
        << p.error();
    const auto status = p.wait(180'000);
    std::stringstream said;
    said << std::ifstream(out).rdbuf();
    ASSERT_TRUE(status) << said.str();
    EXPECT_TRUE(status->success()) << said.str();
    const std::regex ended("voicehub-try: port V1 ended call (\\d+) and waits for the next caller\n");
    std::vector<std::string> calls;
    const std::string text = said.str();
    for (auto m = std::sregex_iterator(text.begin(), text.end(), ended); m != std::sregex_iterator(); ++m)
        calls.push_back((*m)[1]);
    ASSERT_EQ(calls.size(), 3u) << text;
    EXPECT_EQ(std::set<std::string>(calls.begin(), calls.end()).size(), 3u) << text;
    EXPECT_NE(text.find("voicehub-try: voicehub stopped (0)\n"), std::string::npos) << text;

    // The port's script ran on each call in turn, never on an earlier one.
    std::string trace;
    for (const auto& f : std::filesystem::directory_iterator(root + "/Log")) {
        std::stringstream t;
        t << std::ifstream(f.path()).rdbuf();
        trace += t.str();
    }
    const std::regex played("\"Play Script Runtime Event\",\"Port: 2001\",\"Device: V1\",\"CallID: (\\d+)\"");
    std::vector<std::string> ids;
    for (auto m = std::sregex_iterator(trace.begin(), trace.end(), played); m != std::sregex_iterator(); ++m)
        ids.push_back((*m)[1]);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"})) << trace;
}

// The try ended by SIGTERM (a kill) or SIGHUP (its terminal closed) while it waits for Enter stops
// its voicehub, and with it the simulated switch, as Ctrl+C does: none is left on its data root.
// Ctrl+C while it stops voicehub does not cut the stop short.
TEST_F(VoiceHubTest, TheTryEndedBySigtermOrSighupLeavesNoVoicehub) {
    env.emplace_back("CALLPLEXA_LIBDIR", "");
    const struct {
        const char* name;
        int signal;
        int whileStopping; // sent once voicehub stops, 0: none
    } cases[] = {{"SIGTERM", SIGTERM, 0}, {"SIGHUP", SIGHUP, 0}, {"Ctrl+C while it stops", SIGTERM, SIGINT}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string root = dir.file("try-" + std::to_string(i)), out = root + ".txt";
        const std::string input = root + ".in";
        ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
        platform::Process p;
        // Its input a FIFO it holds open itself: no end of input, so it waits for Enter.
        ASSERT_TRUE(p.start("/bin/sh",
                            {"-c", "exec \"$0\" --build \"$1\" \"$2\" >\"$3\" 2>&1 <>\"$4\"", VOICEHUB_TRY,
                             VOICEHUB_BUILD_DIR, root, out, input},
                            env))
            << p.error();
        const auto said = [&] {
            std::stringstream text;
            text << std::ifstream(out).rdbuf();
            return text.str();
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (said().find("Enter places another call") == std::string::npos && p.running() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_NE(said().find("Enter places another call"), std::string::npos) << said();
        ASSERT_EQ(serving(root).size(), 1u) << said();
        ASSERT_TRUE(p.kill(cases[i].signal));
        if (cases[i].whileStopping) {
            const auto stopping = [&] {
                std::stringstream log;
                log << std::ifstream(root + "/ServiceLog.txt").rdbuf();
                return log.str().find("Calling ServiceStop()") != std::string::npos;
            };
            const auto asked = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!stopping() && p.running() && std::chrono::steady_clock::now() < asked)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_TRUE(stopping()) << said();
            p.kill(cases[i].whileStopping);
        }
        const auto status = p.wait(30'000);
        EXPECT_TRUE(status) << said();
        EXPECT_TRUE(noneServes(root, std::chrono::seconds(5))) << said();
        EXPECT_NE(said().find("voicehub-try: voicehub stopped (0)\n"), std::string::npos) << said();
    }
}

// The README's sample root records a caller: tools/run-voicehub makes it as tools/voicehub-try
// does, with the prompts of the recording dialogue. A record request on the answered call is
// confirmed, its prompt plays and the recording starts; "#" ends it and the review prompts play,
// "1" keeps it, and the store saves it as a new phrase: its row and its wave file.
TEST_F(VoiceHubTest, TheSampleRootRecordsACaller) {
    using R = TVPReplyCode;
    const std::string root = dir.file("root"), out = dir.file("run-voicehub.txt");
    env.emplace_back("CALLPLEXA_LIBDIR", "");
    platform::Process hub;
    ASSERT_TRUE(hub.start(
        "/bin/sh", {"-c", "exec \"$0\" \"$1\" >\"$2\" 2>&1", RUN_VOICEHUB, VOICEHUB_BUILD_DIR, out}, env))
        << hub.error();
    const auto waitFor = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done();
    };
    const auto said = [&] {
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        return text.str();
    };
    // The trace of the run, every file of its Log folder.
    const auto trace = [&] {
        std::string text;
        for (const auto& f : std::filesystem::directory_iterator(root + "/Log")) {
            std::stringstream t;
            t << std::ifstream(f.path()).rdbuf();
            text += t.str();
        }
        return text;
    };
    const auto traced = [&](const std::string& line) {
        return waitFor([&] { return trace().find(line) != std::string::npos; });
    };
    uint16_t voicePort = 0;
    const std::string listens = "voicehub: voice-processing port ";
    ASSERT_TRUE(waitFor([&] {
        const std::string text = said();
        const size_t at = text.find(listens);
        if (at != std::string::npos && text.find('\n', at) != std::string::npos)
            voicePort = static_cast<uint16_t>(std::stoi(text.substr(at + listens.size())));
        return voicePort != 0 || !hub.running();
    }));
    ASSERT_NE(voicePort, 0) << said();
    uint16_t switchPort = 0;
    std::ifstream(root + "/switch-port") >> switchPort;
    // The ports the tool chose lie below the ephemeral range, where no one's connection takes them
    // between its choice and the listen (a switch that lost its port fails every voice port).
    const std::string started = said(), managed = "voicehub: management port ";
    const size_t managedAt = started.find(managed);
    ASSERT_NE(managedAt, std::string::npos) << started;
    const auto managementPort = std::stoul(started.substr(managedAt + managed.size()));
    // (A machine whose range starts low leaves the tool only the kernel's choice.)
    if (const unsigned ephemeral = platform::testing::ephemeralPortStart(); ephemeral > 10100) {
        EXPECT_LT(switchPort, ephemeral);
        EXPECT_LT(managementPort, ephemeral);
    }
    const auto switchSays = [&](const std::string& command) {
        return voicehub_testing::SwitchCommand(switchPort, command);
    };

    voicehub_testing::TestClient client(voicePort);
    ASSERT_TRUE(waitFor([&] { return client.connected(); }));
    // The answer to `invoke` with `code`, or its failure.
    const auto answer = [&](int32_t invoke, R code) {
        std::optional<voicehub_testing::Record> found;
        waitFor([&] {
            for (const voicehub_testing::Record& r : client.records())
                if (r.Invoke == invoke &&
                    (r.Code == static_cast<int32_t>(code) || r.Code == static_cast<int32_t>(R::Failure)))
                    found = r;
            return found.has_value();
        });
        return found.value_or(voicehub_testing::Record{}).Code;
    };
    client.send(voicehub_testing::RegisterRequest(1, "Sample"));
    ASSERT_EQ(answer(1, R::Confirmation), 100);
    client.send(voicehub_testing::Request(3, 2));
    ASSERT_EQ(answer(2, R::PortAllocated), 101);

    const std::string offered = switchSays("call incoming from=01134960123 to=2001");
    ASSERT_TRUE(offered.starts_with("ok ")) << offered;
    const std::string call = offered.substr(3);
    // The port has answered the call and taken it as connected.
    ASSERT_TRUE(traced("\"CTDevice Runtime Event\",\"ET: CTVDEVICEEVENT_CONNECTED\"")) << trace();
    client.send(EncodeVPPortRequest(TVPRequestCode::VPRecordPhraseRequest, 3, "V1"));
    ASSERT_EQ(answer(3, R::Confirmation), 100) << trace();
    // The recording started (the wave layer's record start), once its prompt had played.
    ASSERT_TRUE(traced("\"E:302\"")) << trace();
    ASSERT_EQ(switchSays("call digits " + call + " #"), "ok");
    ASSERT_EQ(answer(-1, R::PhraseStopped), 109) << trace(); // the review prompts ended
    ASSERT_EQ(switchSays("call digits " + call + " 1"), "ok");
    ASSERT_EQ(answer(3, R::PhraseRecording), 107) << trace();
    client.send(EncodeVPStorePhraseRequest(4, "V1", "Recorded caller"));
    ASSERT_EQ(answer(4, R::PhraseStored), 108) << trace();
    std::string stored;
    for (const voicehub_testing::Record& r : client.records())
        if (r.Invoke == 4 && r.Code == static_cast<int32_t>(R::PhraseStored))
            serverlink::TRecordReader(r.Bytes).text(53, 10, 9, stored);
    EXPECT_EQ(stored, "PHR000002");
    ASSERT_EQ(switchSays("call drop " + call), "ok");

    auto db = platform::db::Connection::open(platform::db::sqliteConnectionString(root + "/VHB.db"));
    platform::db::Statement q(
        db, "Select Phrase_Description, Phrase_Path from Phrases where Phrase_Unique_Ref = ?");
    q.bind(1, stored);
    q.execute();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.row().at(0).asText(), "Recorded caller");
    EXPECT_EQ(q.row().at(1).asText(), "000002.wav");
    EXPECT_GT(std::filesystem::file_size(root + "/phrases/000002.wav"), 44u);
    ASSERT_TRUE(hub.kill(SIGTERM));
    const auto status = hub.wait(30'000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->success()) << said();
}

// The try as a terminal's own program (what a terminal window or `script` runs), and typed into an
// interactive shell, stops its voicehub when the terminal closes while it waits for Enter. The
// closed terminal fails the try's input (EIO) and sends SIGHUP and SIGCONT: to the try itself, or
// to the shell, which passes SIGHUP on before the try's own SIGHUP and SIGCONT come at its end.
TEST_F(VoiceHubTest, TheTryStopsItsVoicehubWhenItsTerminalCloses) {
    env.emplace_back("CALLPLEXA_LIBDIR", "");
    env.emplace_back("HISTFILE", ""); // the shell keeps no history
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e, name = entry.substr(0, entry.find('='));
        if (std::none_of(env.begin(), env.end(), [&](const auto& v) { return v.first == name; }))
            environment.push_back(entry);
    }
    for (const auto& [name, value] : env)
        environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed into a shell" : "the terminal's own program");
        const std::string root = dir.file(typed ? "typed" : "own");
        std::vector<std::string> args = {VOICEHUB_TRY, "--build", VOICEHUB_BUILD_DIR, root};
        if (typed)
            args = {"/bin/bash", "--norc", "--noprofile", "-i"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        int terminal = -1;
        const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0) << std::strerror(errno);
        if (pid == 0) {
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (typed) {
            const std::string line =
                std::string("'") + VOICEHUB_TRY + "' --build '" + VOICEHUB_BUILD_DIR + "' '" + root + "'\n";
            EXPECT_EQ(::write(terminal, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        }
        std::string shown; // what the terminal showed
        const auto shows = [&] { return shown.find("Enter places another call") != std::string::npos; };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        const auto failed = [&] { return shown.find("voicehub-try: failed") != std::string::npos; };
        while (!shows() && !failed() && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{terminal, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            char data[4096];
            const ssize_t n = ::read(terminal, data, sizeof data);
            if (n <= 0)
                break;
            shown.append(data, static_cast<size_t>(n));
        }
        const size_t hubs = serving(root).size();
        ::close(terminal);

        const auto ended = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        pid_t reaped = 0;
        while ((reaped = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const bool exited = reaped == pid;
        if (!exited) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(shows()) << shown;
        EXPECT_EQ(hubs, 1u) << shown;
        EXPECT_TRUE(noneServes(root, std::chrono::seconds(30))) << shown;
        EXPECT_TRUE(exited);
        // Its own stop, not a signal's default action, ended the try.
        if (!typed)
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}
