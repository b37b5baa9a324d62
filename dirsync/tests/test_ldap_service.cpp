#include "dirsync/ldap_service.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <tuple>

#include "cdssim/simulator.h"
#include "dirsync/general_procedures.h"
#include "platform/net.h"
#include "platform/process.h"
#include "platform/service.h"
#include "platform/testing/special_files.h"
#include "platform/testing/systemd_verify.h"
#include "platform/thread.h"
#include "serverlink/records/qdx_requests.h"
#include "sync_fixture.h"

namespace {

using namespace dirsync_test;

struct ProgramRun {
    int rc;
    std::string out, err;
};

// The program with `args`, its output caught.
ProgramRun runProgram(const fs::path& root, const std::string& args) {
    const std::string out = (root / "out.txt").string(), err = (root / "err.txt").string();
    const std::string cmd =
        std::string("'") + VELLDAPSERVER + "' " + args + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readWhole(out), readWhole(err)};
}

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

using LdapService = FreshRoot;

TEST_F(LdapService, InstallsWithItsUserAndUninstallsAnySwitchSpelling) {
    const fs::path units = root / "units";
    ::setenv("CALLPLEXA_UNITDIR", units.c_str(), 1);
    const fs::path unit = units / "vel-ldap-server.service";
    for (const char* install : {"-install -silent", "/INSTALL /SILENT"}) {
        ProgramRun r = runProgram(root, install);
        EXPECT_EQ(r.rc, 0) << install << r.err;
        EXPECT_EQ(r.out, "") << install;
        ASSERT_TRUE(fs::exists(unit)) << install;
        const std::string text = readWhole(unit);
        EXPECT_NE(text.find("\nUser=" + platform::serviceUser() + "\n"), std::string::npos) << text;
        if (auto complaints = platform::testing::systemdComplaints(unit)) {
            EXPECT_EQ(*complaints, "") << text;
        }
        // A second install fails, and says so even when silent.
        r = runProgram(root, install);
        EXPECT_NE(r.rc, 0);
        EXPECT_NE(r.out + r.err, "");
        r = runProgram(root, "-uninstall");
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_NE(r.out, ""); // not silent: the success is told
        EXPECT_FALSE(fs::exists(unit));
    }
    ::unsetenv("CALLPLEXA_UNITDIR");
}

TEST_F(LdapService, RunsOnAFreshRootAndStopsOnSigterm) {
    const uint16_t port = freePort();
    setDword("Defaults", "Server Port No.", port);
    setDword("Runtime Logging", "Management Level", 1);
    setString("Runtime Logging", "Logging File Name", (root / "Trace" / "sync.log").string());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(VELLDAPSERVER, VELLDAPSERVER, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    const bool listening = waitFor([&] { return connectsTo(port); }, std::chrono::seconds(60));
    EXPECT_TRUE(listening);
    ::kill(pid, SIGTERM);
    int status = -1;
    const bool ended =
        waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(60));
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::string trace;
    for (const auto& e : fs::directory_iterator(root / "Trace"))
        if (e.path().filename() != "sync.log")
            trace += readWhole(e.path());
    EXPECT_NE(trace.find("|MN|\"InitializeManager\",\"Initialize\",\"Finished\""), std::string::npos)
        << trace;
    EXPECT_NE(trace.find("|MN|\"ShutDownManager\",\"Finished\",\"issStopped\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"Configuration Database Connect\",\"Failure\""), std::string::npos);
    registry->openKey(dirsync::ServiceRegPath("CT Connection", "Primary"), false);
    EXPECT_EQ(registry->currentPath(), dirsync::ServiceRegPath("CT Connection", "Primary"));
    registry->closeKey();
    // What it writes is its owner's alone.
    EXPECT_EQ(modeOf(root / "registry.txt"), 0600u);
    EXPECT_EQ(modeOf(root / "Trace") & 077, 0u);
    for (const auto& e : fs::directory_iterator(root / "Trace"))
        EXPECT_EQ(modeOf(e.path()), 0600u) << e.path();
}

// A service that cannot read its settings file (the registry refuses it: here without its first
// line) or cannot listen on its management port (taken) would run deaf: it says so on standard
// error, naming the file or the port and why, keeps it in its run log and ends with 1.
TEST_F(LdapService, WithoutItsSettingsOrItsManagementPortItSaysWhyAndEnds) {
    platform::TcpListener taken;
    ASSERT_FALSE(taken.listen("", 0));
    const std::string port = std::to_string(taken.port());
    const struct {
        const char* name;
        std::function<void()> settings;
        std::string why;
    } cases[] = {
        {"refused",
         [&] {
             std::ofstream(root / "registry.txt") << "[Software\\Vel Systems\\Call Plexa\\LDAP Synchronize "
                                                     "Server\\Defaults]\n\"Server Port No.\"=dword:00000000\n"
                                                     "; end of registry\n";
         },
         "Registry file \"" + (root / "registry.txt").string() +
             "\" is damaged at line 1: the first line is not \"MACHINE REGISTRY 1\"; it is left as it is"},
        {"port taken", [&] { setDword("Defaults", "Server Port No.", taken.port()); },
         "the management port " + port + " cannot be listened on: Address already in use"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(root / "registry.txt");
        fs::remove_all(root / "Log");
        registry = std::make_unique<platform::Registry>(root / "registry.txt");
        c.settings();
        // Bounded: a service that runs on deaf does not end by itself.
        const std::string errors = (root / "err.txt").string();
        platform::Process p;
        ASSERT_TRUE(p.start("/bin/sh", {"-c", "exec \"$0\" 2>\"$1\"", VELLDAPSERVER, errors})) << p.error();
        const auto status = p.wait(60'000);
        ASSERT_TRUE(status) << "still running";
        EXPECT_EQ(status->exitCode, 1);
        const std::string said = readWhole(errors);
        EXPECT_NE(said.find(c.why + "; the service does not start\n"), std::string::npos) << said;
        // The run log's fields double their quotes.
        std::string logged;
        for (const char ch : c.why)
            logged += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        EXPECT_NE(readWhole(root / "Log" / "LDAPRun.log").find(logged), std::string::npos)
            << readWhole(root / "Log" / "LDAPRun.log");
    }
}

// The two databases and the settings file made by the shell lines of dirsync/README.md, run as
// written: the service connects both, loads the configuration and says so in the trace the
// settings turn on.
TEST_F(LdapService, StartsWithBothDatabasesMadeAsItsReadmeSays) {
    const std::string readme = readWhole(fs::path(SOURCE_DIR) / "dirsync" / "README.md");
    std::string lines;
    for (size_t open = readme.find("```\n"), blocks = 0; blocks < 2; ++blocks) {
        const size_t close = readme.find("```", open + 4);
        ASSERT_NE(close, std::string::npos);
        lines += readme.substr(open + 4, close - open - 4);
        open = readme.find("```\n", close + 3);
    }
    ASSERT_NE(lines.find("MACHINE REGISTRY 1"), std::string::npos) << lines;
    registry.reset(); // the lines write the settings file
    fs::remove(root / "registry.txt");
    std::ofstream(root / "make.sh") << lines;
    const std::string make =
        "cd '" + std::string(SOURCE_DIR) + "' && sh '" + (root / "make.sh").string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << lines;
    // Run again they replace nothing, and say so.
    const std::string keys = readWhole(root / "registry.txt"),
                      database = readWhole(root / "VelSyncConfig.db");
    std::system((make + " 2>'" + (root / "again.txt").string() + "'").c_str());
    EXPECT_EQ(readWhole(root / "registry.txt"), keys);
    EXPECT_EQ(readWhole(root / "VelSyncConfig.db"), database);
    EXPECT_NE(readWhole(root / "again.txt").find("VelSyncConfig.db is there already"), std::string::npos);
    registry = std::make_unique<platform::Registry>(root / "registry.txt");
    const uint16_t port = freePort();
    setDword("Defaults", "Server Port No.", port);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("ODBCSYSINI", root.c_str(), 1);
        ::setenv("ODBCINI", (root / "odbc.ini").c_str(), 1);
        ::execl(VELLDAPSERVER, VELLDAPSERVER, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(waitFor([&] { return connectsTo(port); }, std::chrono::seconds(60)));
    ::kill(pid, SIGTERM);
    int status = -1;
    if (!waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(60))) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    const std::string trace = readWhole(root / "Trace" / "sync_0001.log");
    EXPECT_NE(trace.find("\"Dynamic Database Connect\",\"Success\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"Configuration Database Connect\",\"Success\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"Configuration Fetch\",\"Success\""), std::string::npos) << trace;
}

// Database files of 0 bytes are empty databases to SQLite: both connect, but not one table of the
// configuration can be read. The fetch fails in the trace, and the service says which database
// gave nothing and why on standard error and in its run log, as it says a database it does not use.
TEST_F(LdapService, DatabaseFilesOfNoBytesGiveAFailedFetchThatItSaysWhy) {
    for (const auto& [key, file, dsn] : {std::tuple{"Configuration Database", "Config.db", "VelSync Config"},
                                         std::tuple{"Logging Database", "Log.db", "VelSync Log"}}) {
        std::ofstream(root / file).close();
        fs::permissions(root / file, fs::perms::owner_read | fs::perms::owner_write);
        registry->openKey(std::string("\\Software\\Vel Systems\\Call Plexa\\") + key, true);
        registry->writeString("Status", "Open");
        registry->writeString("Driver", "Microsoft Access Driver (*.mdb)");
        registry->writeString("Database", (root / file).string());
        registry->writeString("ODBC Data Source Name", dsn);
        registry->closeKey();
    }
    const uint16_t port = freePort();
    setDword("Defaults", "Server Port No.", port);
    setDword("Runtime Logging", "Management Level", 1);
    setString("Runtime Logging", "Logging File Name", (root / "Trace" / "sync.log").string());
    registry.reset();
    const std::string errors = (root / "err.txt").string();
    platform::Process p;
    // The data sources go into the data root's own ODBC files.
    ASSERT_TRUE(
        p.start("/bin/sh", {"-c", "unset ODBCINI ODBCSYSINI; exec \"$0\" 2>\"$1\"", VELLDAPSERVER, errors}))
        << p.error();
    const auto run = platform::testing::runBounded(
        p, [&] { return connectsTo(port); }, 60'000, 60'000);
    ASSERT_TRUE(run.stoppedOnSigterm) << readWhole(errors);

    const std::string trace = readWhole(root / "Trace" / "sync_0001.log");
    EXPECT_NE(trace.find("\"Configuration Database Connect\",\"Success\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"Configuration Fetch\",\"Failure\""), std::string::npos) << trace;
    EXPECT_EQ(trace.find("\"Configuration Fetch\",\"Success\""), std::string::npos) << trace;
    const std::string why = "the configuration database (data source VelSync Config) gave no configuration: "
                            "none of its tables could be read (EXT_SOURCE_HEADER: ";
    for (const fs::path& said : {fs::path(errors), root / "Log" / "LDAPRun.log"}) {
        const std::string text = readWhole(said);
        EXPECT_NE(text.find(why), std::string::npos) << said << ": " << text;
        EXPECT_NE(text.find("no such table: EXT_SOURCE_HEADER"), std::string::npos) << said << ": " << text;
    }
}

// The CT connection as dirsync/README.md sets it: the service registers at the simulated server
// (the port is the test's own).
TEST_F(LdapService, RegistersAtTheSimulatedServerAsItsReadmeSays) {
    platform::LoopThread simThread{"cdssim"};
    cdssim::TSimulator sim(
        cdssim::loadSite((fs::path(SOURCE_DIR) / "tools/cdssim/fixtures/sample_site.json").string()),
        &simThread.loop());
    ASSERT_TRUE(sim.Start(0));
    const std::string readme = readWhole(fs::path(SOURCE_DIR) / "dirsync" / "README.md");
    const size_t at =
        readme.find("[Software\\Vel Systems\\Call Plexa\\LDAP Synchronize Server\\CT Connection");
    ASSERT_NE(at, std::string::npos);
    const std::string keys = readme.substr(at, readme.find("```", at) - at);
    // Its values as they stand, but the port: the simulated server's is the test's own.
    std::istringstream lines(keys);
    std::string line;
    int values = 0;
    while (std::getline(lines, line)) {
        const size_t eq = line.find("\"=");
        if (line.empty() || line[0] != '"' || eq == std::string::npos)
            continue;
        const std::string name = line.substr(1, eq - 1), value = line.substr(eq + 2);
        if (name == "Server Port No.")
            setDword("CT Connection\\Primary", name, sim.Port());
        else if (value.rfind("dword:", 0) == 0)
            setDword("CT Connection\\Primary", name,
                     static_cast<uint32_t>(std::stoul(value.substr(6), nullptr, 16)));
        else
            setString("CT Connection\\Primary", name, value.substr(1, value.size() - 2));
        ++values;
    }
    ASSERT_EQ(values, 3) << keys;
    const uint16_t port = freePort();
    setDword("Defaults", "Server Port No.", port);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(VELLDAPSERVER, VELLDAPSERVER, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    auto enabled = [&] {
        for (const auto& r : sim.Received())
            if (r.Code == serverlink::qdxrequest::EnableDisable && r.Bytes.size() > 8 && r.Bytes[8] == 1)
                return true;
        return false;
    };
    const bool registered = waitFor(
        [&] {
            const auto s = sim.Sessions();
            return enabled() && !s.empty() && sim.LoggedIn(s[0]);
        },
        std::chrono::seconds(60));
    ::kill(pid, SIGTERM);
    int status = -1;
    if (!waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(60))) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(registered);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A FIFO or a socket at a file the service opens in its data root (another account's, say) is
// refused by name: the service starts without that file and listens, or ends saying why; it never
// waits on it, and one SIGTERM ends it within 5 s.
TEST_F(LdapService, ASpecialFileAtAnyFileItOpensHoldsNothingUp) {
    using platform::testing::SpecialFile;
    platform::TcpListener taken;
    ASSERT_FALSE(taken.listen("", 0));
    const struct {
        const char* file;
        bool listens;              // else it ends with 1, naming the file and why
        bool socketToo = false;    // a socket there as well as a FIFO
        bool portTaken = false;    // so that the run log is written
        bool ownOdbcFiles = false; // the data root's ODBC files, not the test's
    } cases[] = {
        {"registry.txt", false, true},
        {"registry.txt.lock", true}, // the settings are read; what it would write back is not
        {"services/vel-ldap-server.status", false},
        {"Log/trace.txt", true, true}, // the trace's control file
        {"Log/trace_0001.txt", true},
        {"Log/LDAPRun.log", false, false, true},
        {"VelSyncConfig.db", true, true},
        {"odbc.ini", true, true, false, true},
        {"odbcinst.ini", true, false, false, true},
    };
    for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::Socket})
        for (const auto& c : cases) {
            if (kind == SpecialFile::Socket && !c.socketToo)
                continue;
            SCOPED_TRACE(std::string(specialFileName(kind)) + " at " + c.file);
            registry.reset();
            for (const auto& e : fs::directory_iterator(root))
                fs::remove_all(e.path());
            registry = std::make_unique<platform::Registry>(root / "registry.txt");
            const uint16_t port = c.portTaken ? taken.port() : freePort();
            setDword("Defaults", "Server Port No.", port);
            setDword("Runtime Logging", "Management Level", 1);
            setString("Runtime Logging", "Logging File Name", (root / "Log" / "trace.txt").string());
            registry->openKey("\\Software\\Vel Systems\\Call Plexa\\Configuration Database", true);
            registry->writeString("Status", "Open");
            registry->writeString("Driver", "SQLite3");
            registry->writeString("Database", (root / "VelSyncConfig.db").string());
            registry->closeKey();
            registry.reset();
            ASSERT_TRUE(platform::testing::makeSpecialFile(root / c.file, kind));
            const std::string errors = (root / "err.txt").string();
            platform::Process p;
            const std::string odbc = c.ownOdbcFiles ? "unset ODBCINI ODBCSYSINI; " : "";
            ASSERT_TRUE(p.start("/bin/sh", {"-c", odbc + "exec \"$0\" 2>\"$1\"", VELLDAPSERVER, errors}))
                << p.error();
            const auto run =
                platform::testing::runBounded(p, [&] { return !c.portTaken && connectsTo(port); });
            ASSERT_FALSE(run.hung);
            const std::string said = readWhole(errors);
            if (c.listens) {
                EXPECT_TRUE(run.stoppedOnSigterm) << said;
            } else {
                ASSERT_TRUE(run.ended) << said;
                EXPECT_EQ(run.ended->exitCode, 1) << said;
                EXPECT_NE(said.find(c.portTaken ? "cannot be listened on" : c.file), std::string::npos)
                    << said;
                EXPECT_NE(said.find(c.portTaken ? "cannot be listened on" : "not a regular file"),
                          std::string::npos)
                    << said;
            }
            struct stat st {};
            EXPECT_TRUE(::lstat((root / c.file).c_str(), &st) == 0 &&
                        !S_ISREG(st.st_mode)); // nothing made there
        }
}

// A manager that asks for reports without ever reading them is dropped once its requests pile up;
// a second manager then gets its answer or its refusal at once, and the stop is prompt (how soon:
// bench_dirsync_manager_flood).
TEST_F(LdapService, ANeverReadingManagerIsDroppedWithoutHoldingUpAnotherOrTheStop) {
    using clock = std::chrono::steady_clock;
    const uint16_t port = freePort();
    setDword("Defaults", "Server Port No.", port);
    platform::Process service;
    ASSERT_TRUE(service.start(VELLDAPSERVER, {})) << service.error();
    const std::unique_ptr<RawManager> flooder = registeredManager(port, std::chrono::seconds(60));
    ASSERT_TRUE(flooder);

    // A megabyte of requests.
    const size_t frames = floodWithReportRequests(*flooder, 16, clock::now() + std::chrono::seconds(30));
    const bool dropped = flooder->closedWithin(30'000);
    RawManager second(port);
    ASSERT_TRUE(second.connected());
    // Another manager is still served (or told it is not, by the connection's end).
    const bool answered = second.registerAsMaster(30'000);
    EXPECT_TRUE(second.gone() || answered);
    ASSERT_TRUE(service.kill(SIGTERM));
    const auto status = service.wait(60'000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->success()) << status->exitCode << " " << status->signal;
    EXPECT_TRUE(dropped) << frames << " frames taken without reading an answer";
}

} // namespace
