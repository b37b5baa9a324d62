/*
 * Checks the service shell and the service control by running a real daemon program and looking at
 * what it leaves behind: unit text, records, status files, file owners and error texts. Most tests
 * share a fixture that gives each one a fresh temporary folder and points the data root and the
 * unit folder into it through environment variables. The daemon is run to its end for the install
 * switches, started and stopped through the service control, or started directly as a child. The
 * environment belongs to the whole process, so variables are set just before the run that needs
 * them and reset after it. What needs another account is done only as root and passed over
 * otherwise.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/net.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/service.h"
#include "platform/service_control.h"
#include "platform/testing/other_account.h"
#include "platform/testing/systemd_verify.h"

namespace fs = std::filesystem;
using namespace platform;

extern char** environ;

namespace {

// Must match the name in the test daemon's own ServiceInfo. The tests also spell out the unit name
// derived from it, "vel-test-service", in their paths, so all three change together.
const std::string kName = "Vel Test Service";

// A file that does not exist gives an empty string instead of an error, so a loop may search a log
// that the daemon has not made yet.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct RunResult {
    // Stays -1 when the daemon could not be spawned, which no real run yields: an exit gives 0 or
    // more and a signal 128 or more.
    int exitCode = -1;
    std::string out, err;
};

// Runs the test daemon (or a copy at `program`) with `args` to its end, capturing what it prints.
RunResult runDaemon(std::vector<std::string> args, const std::string& program = SERVICE_TEST_DAEMON) {
    args.insert(args.begin(), program);
    // The pointers lead into the strings of `args`, so `args` may not change between here and the
    // spawn. It is taken by value because the argument array needs writable characters.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // One pipe for each stream, so that a test can tell the success line on standard output from
    // an error on standard error.
    int outPipe[2], errPipe[2];
    EXPECT_EQ(::pipe(outPipe), 0);
    EXPECT_EQ(::pipe(errPipe), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
    pid_t pid = -1;
    RunResult r;
    // posix_spawn returns the error number itself, not -1, so anything but 0 is a failure. The
    // child gets `environ` as it is at this moment, with whatever the test has just set.
    if (::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0)
        return r;
    // The parent's copies of the write ends are closed before anything is read: a pipe reports its
    // end only once no write end is open, and the loops below would otherwise wait for ever.
    posix_spawn_file_actions_destroy(&fa);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    auto drain = [](int fd, std::string& into) {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            into.append(buf, static_cast<size_t>(n));
        ::close(fd);
    };
    // Both streams are read at the same time. Read one after the other, a daemon that filled the
    // second pipe would block on it while this side still waited for the end of the first.
    std::thread errReader(drain, errPipe[0], std::ref(r.err));
    drain(outPipe[0], r.out);
    // `r.err` belongs to the reader thread until it is joined.
    errReader.join();
    int st = 0;
    ::waitpid(pid, &st, 0);
    // A death by signal is mapped as a shell does it: SIGKILL, signal 9, becomes 137, which no
    // check for 0 or 1 mistakes for a normal exit.
    r.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

// A fresh installation for each test: its own data root and unit folder, a service control that
// waits for a bounded time, and a list of the reports that control makes. GoogleTest builds a new
// object per test, so reports and the last error do not carry over.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array. The folder
        // it makes is open to its owner alone, which is why the tests with a second account widen
        // its permissions first. The data root and unit folder inside it are only named here, not
        // made: one test relies on the root not existing yet.
        char tmpl[] = "/tmp/service_test_XXXXXX";
        dir = ::mkdtemp(tmpl);
        ::setenv("CALLPLEXA_ROOT", (dir / "root").c_str(), 1);
        ::setenv("CALLPLEXA_UNITDIR", (dir / "units").c_str(), 1);
        // Where the daemon logs when it runs as installed, with none of this process's variables.
        ::setenv("TEST_DAEMON_LOG", (dir / "root" / "daemon.log").c_str(), 1);
        ::unsetenv("TEST_DAEMON_FAIL_START");
        ::unsetenv("TEST_DAEMON_START_MS");
        control.setPollInterval(20);
        control.setWaitLimit(10'000);
        // The control's calls return no more than success or failure, so the states reported
        // during a call are kept here for sawReport to search afterwards.
        control.onStatus([this](uint32_t kind, uint32_t state) { reports.emplace_back(kind, state); });
    }
    void TearDown() override {
        // Never leave a daemon behind, whatever failed.
        ServiceStatus st = readServiceStatus(kName);
        if (st.state != ServiceState::Stopped)
            ::kill(st.pid, SIGKILL);
        ::unsetenv("CALLPLEXA_ROOT");
        ::unsetenv("CALLPLEXA_UNITDIR");
        ::unsetenv("TEST_DAEMON_LOG");
        fs::remove_all(dir);
    }
    std::string daemonLog() { return slurp(dir / "root" / "daemon.log"); }
    // True when the pair was reported at some point since the list was last cleared, whatever its
    // position. The tests look for kind 2 after a start and kind 3 after a stop.
    bool sawReport(uint32_t kind, ServiceState state) {
        for (auto& [k, s] : reports)
            if (k == kind && s == static_cast<uint32_t>(state))
                return true;
        return false;
    }

    fs::path dir;
    ServiceControl control;
    std::vector<std::pair<uint32_t, uint32_t>> reports;
};

} // namespace

// The parser drops one leading dash or slash, upper-cases the rest and compares it whole. So
// "--install" becomes "-INSTALL" and "-installed" becomes "INSTALLED", and neither matches, while
// a bare "install" is passed over for its first character.
TEST(ServiceSwitches, MatchWithoutRegardToCaseAfterDashOrSlash) {
    struct Case {
        std::vector<const char*> args;
        bool install, uninstall, silent;
    } cases[] = {
        {{"-install"}, true, false, false},
        {{"/INSTALL", "-Silent"}, true, false, true},
        {{"/SILENT", "-UnInstall"}, false, true, true},
        {{"install"}, false, false, false},
        {{"--install"}, false, false, false},
        {{"-installed"}, false, false, false},
        {{}, false, false, false},
    };
    for (const auto& c : cases) {
        // The parser begins at index 1, so a program name has to stand first or the first switch
        // would be skipped.
        std::vector<const char*> argv{"prog"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ServiceSwitches sw = parseServiceSwitches(static_cast<int>(argv.size()), argv.data());
        // The last case has no arguments, so there is no first one to print.
        EXPECT_EQ(sw.install, c.install) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(sw.uninstall, c.uninstall);
        EXPECT_EQ(sw.silent, c.silent);
    }
}

// Letters come out in lower case, and a run of other characters becomes one dash, with none left
// at either end: "  a--b  c " gives "a-b-c". Bytes outside ASCII count as such characters, which
// leaves "t" of the fourth name, and a name with nothing usable gives an empty unit name.
TEST(ServiceUnits, NamesAndUnitText) {
    struct Case {
        const char* name;
        const char* unit;
    } cases[] = {{"Vel LDAP Server", "vel-ldap-server"},
                 {"VoiceService", "voiceservice"},
                 {"  a--b  c ", "a-b-c"},
                 {"\xc9t\xe9", "t"},
                 {"***", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(serviceUnitName(c.name), c.unit) << c.name;
}

using platform::testing::systemdComplaints;

// No value from systemdComplaints means there is no verdict to check, and the unit is passed over;
// an empty string means systemd had nothing to say against it. As a macro it reports a failure at
// the line that uses it, and the do/while makes it a single statement.
#define EXPECT_SYSTEMD_ACCEPTS(unit)                                                                         \
    do {                                                                                                     \
        if (auto complaints = systemdComplaints(unit)) {                                                     \
            EXPECT_EQ(*complaints, "") << (unit);                                                            \
        }                                                                                                    \
    } while (false)

TEST(ServiceUnits, SystemdReadsEveryValueAsWritten) {
    char tmpl[] = "/tmp/service_unit_XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    // Holds both characters with a meaning in unit files. The expected text doubles '%', which
    // systemd expands in values, and leaves '$' alone: Environment= does not expand it, and the
    // ':' before the ExecStart path turns variable expansion off there.
    const fs::path root = dir / "data $HOME 100%";
    ::setenv("CALLPLEXA_ROOT", root.c_str(), 1);
    ::setenv("CALLPLEXA_SERVICE_USER", "plexa-svc", 1);
    ::setenv("CALLPLEXA_LIBDIR", (dir / "lib\\\"x").c_str(), 1);
    ::setenv("ODBCINI", (dir / "odbc $HOME.ini").c_str(), 1);
    ::setenv("ODBCSYSINI", "relative", 1); // made absolute
    // An executable whose path holds what systemd expands: '%' specifiers and '$' variables.
    const fs::path exe = dir / "bin 100%i $USER";
    { std::ofstream(exe) << "#!/bin/sh\n"; }
    // systemd's check of a unit also looks at its command, so the file has to exist and be
    // executable.
    fs::permissions(exe, fs::perms::owner_all);

    // A line break is dropped, as it would end the Description= line and begin another. A '%' is
    // doubled. A backslash at the end gets a space after it, because a line ending in a backslash
    // continues on the next.
    struct Case {
        const char* display;
        const char* description; // as written
    } cases[] = {
        {"Vel LDAP\nServer", "Vel LDAPServer"},
        {"Voice 100% $HOME", "Voice 100%% $HOME"},
        {"Trailing \\", "Trailing \\ "}, // else the next line would join this one
        {"Back \\\\", "Back \\\\ "},
    };
    for (const auto& c : cases) {
        // The whole text is compared, so a new, moved or reworded unit line needs its change here
        // too. In the library folder the backslash is written as two and the quote as backslash
        // and quote, so `lib\"x` stands in the unit as `lib\\\"x`.
        const std::string text = serviceUnitText({"Vel LDAP Server", c.display}, exe.string());
        EXPECT_EQ(text, "# Installed by " + exe.string() +
                            " with -install; removed with -uninstall.\n"
                            "[Unit]\n"
                            "Description=" +
                            c.description +
                            "\n"
                            "After=network.target\n\n"
                            "[Service]\n"
                            "Type=simple\n"
                            "User=plexa-svc\n"
                            "ExecStart=:\"" +
                            dir.string() +
                            "/bin 100%%i $USER\"\n"
                            "Environment=\"CALLPLEXA_ROOT=" +
                            dir.string() +
                            "/data $HOME 100%%\"\n"
                            "Environment=\"CALLPLEXA_LIBDIR=" +
                            dir.string() +
                            "/lib\\\\\\\"x\"\n"
                            "Environment=\"ODBCINI=" +
                            dir.string() +
                            "/odbc $HOME.ini\"\n"
                            "Environment=\"ODBCSYSINI=" +
                            fs::current_path().string() +
                            "/relative\"\n"
                            "KillSignal=SIGTERM\n"
                            "TimeoutStopSec=120\n"
                            "Restart=no\n\n"
                            "[Install]\n"
                            "WantedBy=multi-user.target\n")
            << c.display;
        const fs::path unit = dir / "vel-ldap-server.service";
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // systemd or the reader opens the file. The other one-line writes in these tests count on
        // the same.
        std::ofstream(unit) << text;
        EXPECT_SYSTEMD_ACCEPTS(unit);
        // Read back as systemd reads it, for a start where systemd does not run.
        const auto back = readServiceUnit(unit);
        // Reading has to undo the writing exactly: doubled '%' signs, backslashes and quotes come
        // back as the plain paths used above. The unit sets no working directory, which reads back
        // as an empty string.
        ASSERT_TRUE(back);
        EXPECT_EQ(back->executable, exe.string());
        EXPECT_EQ(back->user, "plexa-svc");
        EXPECT_EQ(back->workingDirectory, "");
        // The order of the variables is compared as well. The relative ODBCSYSINI comes back
        // joined to the current folder, as a service started elsewhere would resolve it
        // differently.
        EXPECT_EQ(back->environment, (std::vector<std::pair<std::string, std::string>>{
                                         {"CALLPLEXA_ROOT", root.string()},
                                         {"CALLPLEXA_LIBDIR", (dir / "lib\\\"x").string()},
                                         {"ODBCINI", (dir / "odbc $HOME.ini").string()},
                                         {"ODBCSYSINI", (fs::current_path() / "relative").string()}}));
    }

    // Paths systemd refuses to run, however they are quoted, are refused before anything is written,
    // and the refusal says what is wrong with the path.
    struct Bad {
        const char* path;
        const char* fault;
    } bad[] = {
        {"/opt/o'brien/bin", "the path holds a quote (')"},
        {"/opt/x \"y\"/bin", "the path holds a quote (\")"},
        {"/opt/back\\slash", "the path holds a backslash"},
        {"/opt/new\nline", "the path holds a control character"},
        {"relative/bin", "not an absolute path"},
        {"", "not an absolute path"},
    };
    // The text builder can only answer with an empty string, while install also names the fault in
    // `detail`. A refusal leaves neither unit nor record, so nothing has to be uninstalled between
    // the cases.
    for (const auto& b : bad) {
        EXPECT_EQ(serviceUnitText({"Vel LDAP Server", ""}, b.path), "") << b.path;
        std::string detail;
        EXPECT_EQ(installService({"Vel LDAP Server", ""}, b.path, dir / "units", &detail),
                  ServiceError::BadPath);
        EXPECT_NE(detail.find(b.fault), std::string::npos) << detail;
        EXPECT_FALSE(fs::exists(dir / "units" / "vel-ldap-server.service"));
        EXPECT_FALSE(readServiceRecord("Vel LDAP Server"));
    }
    ::unsetenv("CALLPLEXA_ROOT");
    ::unsetenv("CALLPLEXA_LIBDIR");
    ::unsetenv("ODBCINI");
    ::unsetenv("ODBCSYSINI");
    ::unsetenv("CALLPLEXA_SERVICE_USER");
    fs::remove_all(dir);
}

// User= takes a user name or number as it stands; anything else would make systemd refuse the unit
// (or, written unchecked, add lines to it), so install refuses it first.
TEST(ServiceUnits, TheUnitNamesAUserThatSystemdTakes) {
    char tmpl[] = "/tmp/service_user_XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    ::setenv("CALLPLEXA_ROOT", (dir / "root").c_str(), 1);
    ::setenv("CALLPLEXA_UNITDIR", (dir / "units").c_str(), 1); // where uninstall looks
    // The same small script serves for each user below, since only the User= line is under test.
    const fs::path exe = dir / "bin";
    { std::ofstream(exe) << "#!/bin/sh\n"; }
    fs::permissions(exe, fs::perms::owner_all);
    const fs::path unit = dir / "units" / "vel-ldap-server.service";

    // Names that systemd's strict rules do not cover are still installed: one with a dot, one
    // ending in '$', and one of 32 letters. For those the test expects exactly one warning line
    // from systemd and nothing else.
    struct Good {
        const char* user;
        bool strict; // systemd takes the others with a warning
    } good[] = {{"plexa-svc", true},
                {"_svc1", true},
                {"0", true},
                {"4294967294", true},
                {"john.doe", false},
                {"machine$", false},
                {"abcdefghijabcdefghijabcdefghijab", false}};
    for (const auto& g : good) {
        ::setenv("CALLPLEXA_SERVICE_USER", g.user, 1);
        ASSERT_EQ(installService({"Vel LDAP Server", ""}, exe.string(), dir / "units"), ServiceError::None)
            << g.user;
        // The search runs from the line break before User= to the start of the next key, so it
        // proves that the value fills its line and that no extra line came in between.
        EXPECT_NE(slurp(unit).find(std::string("\nUser=") + g.user + "\nExecStart="), std::string::npos)
            << g.user;
        if (auto complaints = systemdComplaints(unit)) {
            if (g.strict)
                EXPECT_EQ(*complaints, "") << g.user;
            else
                EXPECT_EQ(*complaints, std::string("Accepting user/group name '") + g.user +
                                           "', which does not match strict user/group name rules.\n");
        }
        // Needed before the next pass, as a second install of the same service is refused.
        EXPECT_EQ(uninstallService("Vel LDAP Server"), ServiceError::None);
    }

    // The near misses of the accepted values: 33 letters where 32 pass, a '$' inside the name
    // where one at the end passes, and 65535 and 4294967295, which are the 16-bit and 32-bit forms
    // of -1 and stand for no user. The name with a line break would otherwise add an ExecStartPre=
    // line to the unit.
    for (const char* user :
         {"a:b", "bad user", "x\nExecStartPre=/bin/false", "-x", "9lives", "%i", "o'b", "a$b",
          "abcdefghijabcdefghijabcdefghijabc", "65535", "4294967295", "99999999999"}) {
        ::setenv("CALLPLEXA_SERVICE_USER", user, 1);
        EXPECT_EQ(serviceUnitText({"Vel LDAP Server", ""}, exe.string()), "") << user;
        std::string detail;
        EXPECT_EQ(installService({"Vel LDAP Server", ""}, exe.string(), dir / "units", &detail),
                  ServiceError::BadUser)
            << user;
        EXPECT_NE(detail.find("is not a user name or number that systemd takes"), std::string::npos)
            << detail;
        EXPECT_FALSE(fs::exists(unit)) << user;
        EXPECT_FALSE(readServiceRecord("Vel LDAP Server")) << user;
    }
    ::unsetenv("CALLPLEXA_SERVICE_USER");
    ::unsetenv("CALLPLEXA_ROOT");
    ::unsetenv("CALLPLEXA_UNITDIR");
    fs::remove_all(dir);
}

// A service that names its own user runs as that one, checked as the installing user is.
TEST(ServiceUnits, AServicesOwnUserComesFirst) {
    char tmpl[] = "/tmp/service_own_user_XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    ::setenv("CALLPLEXA_ROOT", (dir / "root").c_str(), 1);
    ::setenv("CALLPLEXA_UNITDIR", (dir / "units").c_str(), 1); // where uninstall looks
    ::setenv("CALLPLEXA_SERVICE_USER", "plexa-svc", 1);
    const fs::path exe = dir / "bin";
    { std::ofstream(exe) << "#!/bin/sh\n"; }
    fs::permissions(exe, fs::perms::owner_all);
    const fs::path unit = dir / "units" / "vel-ldap-server.service";

    // The third field is the service's own account. CALLPLEXA_SERVICE_USER names a different valid
    // one here, so the User= line shows which of the two wins.
    ASSERT_EQ(installService({"Vel LDAP Server", "", "ldap-svc"}, exe.string(), dir / "units"),
              ServiceError::None);
    EXPECT_NE(slurp(unit).find("\nUser=ldap-svc\n"), std::string::npos) << slurp(unit);
    if (auto complaints = systemdComplaints(unit)) {
        EXPECT_EQ(*complaints, "");
    }
    EXPECT_EQ(uninstallService("Vel LDAP Server"), ServiceError::None);

    // A service's own user that is not acceptable is an error, not a reason to fall back:
    // plexa-svc is still set in the environment and is not used.
    EXPECT_EQ(serviceUnitText({"Vel LDAP Server", "", "bad user"}, exe.string()), "");
    EXPECT_EQ(installService({"Vel LDAP Server", "", "bad user"}, exe.string(), dir / "units"),
              ServiceError::BadUser);
    EXPECT_FALSE(fs::exists(unit));
    ::unsetenv("CALLPLEXA_SERVICE_USER");
    ::unsetenv("CALLPLEXA_ROOT");
    ::unsetenv("CALLPLEXA_UNITDIR");
    fs::remove_all(dir);
}

TEST_F(ServiceTest, InstallAndUninstallSwitches) {
    // Nothing is installed on a data root that does not exist, and the uninstall that says so
    // does not make it.
    RunResult r = runDaemon({"-uninstall", "-silent"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("failed to uninstall"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "root"));

    r = runDaemon({"-install"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Service installed successfully\n");
    const fs::path unit = dir / "units" / "vel-test-service.service";
    ASSERT_TRUE(fs::exists(unit));
    // The daemon was given no path to install, so it registers its own executable. The ':' before
    // the path keeps systemd from expanding '$' in it.
    EXPECT_NE(slurp(unit).find(std::string("ExecStart=:\"") + SERVICE_TEST_DAEMON + "\""), std::string::npos);
    // Unless told otherwise, the service runs as the user who installed it.
    const struct passwd* installer = ::getpwuid(::geteuid());
    ASSERT_TRUE(installer);
    EXPECT_NE(slurp(unit).find(std::string("\nUser=") + installer->pw_name + "\n"), std::string::npos)
        << slurp(unit);
    EXPECT_SYSTEMD_ACCEPTS(unit);
    // The name is turned into the same lower-case file name whatever its spelling, so the record
    // is found.
    auto record = readServiceRecord("VEL TEST SERVICE"); // names ignore case
    ASSERT_TRUE(record);
    EXPECT_EQ(record->displayName, "Vel Plexa Test Service");
    EXPECT_EQ(record->executable, SERVICE_TEST_DAEMON);

    // Installing twice fails loudly, even when silent.
    r = runDaemon({"/INSTALL", "/silent"});
    // -silent holds back only the success line. An error still goes to standard error with exit
    // code 1, so a script that installs silently can notice it.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(
        r.err.find("\"Vel Plexa Test Service\" failed to install: The specified service already exists."),
        std::string::npos)
        << r.err;

    r = runDaemon({"/Uninstall", "-SILENT"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(unit));
    EXPECT_FALSE(readServiceRecord(kName));
    // The control must agree with the files: not only false, but false for the reason that nothing
    // is installed, and not because some other check failed.
    EXPECT_FALSE(control.serviceExists("", kName));
    EXPECT_EQ(control.lastError(), ServiceError::NotInstalled);

    r = runDaemon({"-uninstall"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("failed to uninstall"), std::string::npos);
    r = runDaemon({"-install", "-silent"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
}

// Uninstall removes only what this data root's install made: the unit folder's unit when it serves
// this root, and the record and status in this root's own services/. A record naming another
// installation's unit, a unit of another root, or services/ swapped for a link to another
// installation's: that installation keeps everything, and the uninstall fails saying why.
TEST_F(ServiceTest, UninstallRemovesOnlyWhatThisRootsInstallMade) {
    const fs::path root = dir / "root", other = dir / "other", otherUnits = dir / "other-units";
    const fs::path unit = dir / "units" / "vel-test-service.service";
    // Written by hand because no daemon runs in this test, yet the uninstall must show what it
    // does with a status file. State 1 is stopped, so no process stands in the way.
    const std::string stopped = "[Status]\nState=1\n";
    // Runs the daemon with the other installation's data root and unit folder.
    const auto asOther = [&](const std::vector<std::string>& args, const fs::path& units) {
        ::setenv("CALLPLEXA_ROOT", other.c_str(), 1);
        ::setenv("CALLPLEXA_UNITDIR", units.c_str(), 1);
        const RunResult r = runDaemon(args);
        ::setenv("CALLPLEXA_ROOT", root.c_str(), 1);
        ::setenv("CALLPLEXA_UNITDIR", (dir / "units").c_str(), 1);
        return r;
    };
    ASSERT_EQ(asOther({"-install", "-silent"}, otherUnits).exitCode, 0);
    std::ofstream(other / "services" / "vel-test-service.status") << stopped;
    const auto othersStay = [&] {
        EXPECT_TRUE(fs::exists(otherUnits / "vel-test-service.service"));
        EXPECT_TRUE(fs::exists(other / "services" / "vel-test-service.ini"));
        EXPECT_TRUE(fs::exists(other / "services" / "vel-test-service.status"));
    };
    const fs::path record = root / "services" / "vel-test-service.ini";
    const fs::path status = root / "services" / "vel-test-service.status";

    struct Case {
        // `plant` sets the case up after a fresh install. `undo` reverses just what the common
        // clean-up at the end of the loop does not. `said` is the reason expected in parentheses,
        // and `unitStays` tells whether the unit in `units` survives the refused uninstall.
        const char* what;
        std::function<void()> plant, undo;
        std::string said;
        bool unitStays;
    } cases[] = {
        {"a record naming the other installation's unit",
         [&] {
             std::string text = slurp(record);
             // Only the path changes and the rest of the record stays genuine, so the unit's name
             // is all the uninstall can object to. Its own unit is still removed in this case; the
             // one that the record names is not.
             text.replace(text.find(unit.string()), unit.string().size(),
                          (otherUnits / "vel-test-service.service").string());
             std::ofstream(record, std::ios::trunc) << text;
         },
         [] {},
         record.string() + ": UnitFile= names " + (otherUnits / "vel-test-service.service").string() +
             ", not the unit " + unit.string() + " that -install writes; " +
             (otherUnits / "vel-test-service.service").string() + " is left as it is",
         false},
        {"services/ a link to the other installation's",
         [&] {
             // The real folder is set aside first, so the link can take its name and `undo` can
             // bring it back.
             fs::rename(root / "services", root / "mine");
             fs::create_directory_symlink(other / "services", root / "services");
         },
         [&] {
             // remove takes away the link itself, not the folder it leads to, and must come first,
             // as the name has to be free for the rename.
             fs::remove(root / "services");
             fs::rename(root / "mine", root / "services");
         },
         (root / "services").string() + " is a link; nothing is removed", true},
        {"the unit folder's unit installed since for the other root",
         [&] {
             // Without its record the other installation counts as not installed, so its -install
             // is accepted again and now writes over the unit in `units`.
             fs::remove(other / "services" / "vel-test-service.ini");
             // An ASSERT leaves only the function it stands in, here the lambda. The loop would go
             // on after it, but the failure is recorded all the same.
             ASSERT_EQ(asOther({"-install", "-silent"}, dir / "units").exitCode, 0);
         },
         [&] {
             // The same step back: the other installation is recorded with its own unit folder
             // again, ready for the checks after the loop.
             fs::remove(other / "services" / "vel-test-service.ini");
             ASSERT_EQ(asOther({"-install", "-silent"}, otherUnits).exitCode, 0);
         },
         unit.string() + " is left as it is: it serves the data root " + other.string() + ", not " +
             root.string(),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(runDaemon({"-install", "-silent"}).exitCode, 0);
        std::ofstream(status) << stopped;
        c.plant();
        const RunResult r = runDaemon({"-uninstall", "-silent"});
        EXPECT_EQ(r.exitCode, 1);
        // The text has a general sentence for the error and the particular reason after it, so the
        // test fails too when the right refusal is given for the wrong reason.
        EXPECT_NE(r.err.find("failed to uninstall: The service's files or process may have been changed by "
                             "another account. (" +
                             c.said + ")"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(fs::exists(unit), c.unitStays);
        othersStay();
        // Has to run before the removals. In the second case `services` is still a link to the
        // other installation's folder, and removing `record` and `status` through it would delete
        // the files this test protects.
        c.undo();
        fs::remove(unit);
        fs::remove(record);
        fs::remove(status);
    }

    // The normal uninstall removes the unit, the record and the status of a stopped service.
    ASSERT_EQ(runDaemon({"-install", "-silent"}).exitCode, 0);
    std::ofstream(status) << stopped;
    const RunResult r = runDaemon({"-uninstall"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(unit));
    EXPECT_FALSE(fs::exists(record));
    EXPECT_FALSE(fs::exists(status));
    othersStay();
}

TEST_F(ServiceTest, AnExecutableWhosePathHoldsAQuoteIsNotInstalled) {
    const fs::path copy = dir / "o'brien" / "daemon";
    fs::create_directories(copy.parent_path());
    // The daemon installs its own executable, so running a copy from a folder with a quote in its
    // name is what puts the quote into the path.
    fs::copy_file(SERVICE_TEST_DAEMON, copy);
    RunResult r = runDaemon({"-install"}, copy.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("\"Vel Plexa Test Service\" failed to install: The filename, directory name, or "
                         "volume label syntax is incorrect. (" +
                         copy.string() + ": the path holds a quote ('), which systemd does not run)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir / "units"));
    EXPECT_FALSE(readServiceRecord(kName));
}

TEST_F(ServiceTest, StartQueryStopARealDaemon) {
    ASSERT_EQ(runDaemon({"-install", "-silent"}).exitCode, 0);
    ASSERT_TRUE(control.serviceExists("", kName));
    // The control gives states as plain numbers: 1 is stopped and 4 is running, the same numbers
    // that stand in the State= line of a status file.
    EXPECT_EQ(control.queryStatus("", kName), 1u);

    ASSERT_TRUE(control.startService("", kName)) << control.lastErrorText() << "\n" << daemonLog();
    EXPECT_TRUE(sawReport(2, ServiceState::Running));
    // This machine may be named outright instead of left empty, and the service's name may be
    // written in lower case.
    EXPECT_EQ(control.queryStatus(localHostName(), "vel test service"), 4u);
    EXPECT_FALSE(control.startService("", kName));
    EXPECT_EQ(control.lastError(), ServiceError::AlreadyRunning);
    const ServiceStatus running = readServiceStatus(kName);
    EXPECT_GT(running.pid, 0);

    // Cleared so that only what the stop reports can satisfy the check after it.
    reports.clear();
    ASSERT_TRUE(control.stopService("", kName)) << control.lastErrorText();
    EXPECT_TRUE(sawReport(3, ServiceState::Stopped));
    EXPECT_EQ(control.queryStatus("", kName), 1u);
    // The handlers run in this order, each once. The state is already "stop pending" inside the
    // stop handler because it is written before the handler is called. A line beginning with
    // "log:" would show that something went wrong on the way.
    EXPECT_EQ(daemonLog(), "create\nstart\nexecute\nstop while stop pending\ndestroy\n");
    EXPECT_FALSE(control.stopService("", kName));
    EXPECT_EQ(control.lastError(), ServiceError::NotRunning);
}

// A service started from its manager runs as installed, not as the manager's child: with its
// unit's environment (and nothing of the manager's), its user and the folder systemd would give it.
TEST_F(ServiceTest, AStartedServiceRunsWithItsUnitsEnvironmentUserAndFolder) {
    ::setenv("ODBCINI", (dir / "root" / "odbc.ini").c_str(), 1);
    ::setenv("CALLPLEXA_LIBDIR", (dir / "lib").c_str(), 1);
    // The unit keeps the variables as they are at this install. They are changed right after it,
    // so a value handed down from the manager would differ from the one the unit holds.
    const RunResult installed = runDaemon({"-install", "-silent"});
    ::setenv("ODBCINI", (dir / "manager.ini").c_str(), 1);
    ::unsetenv("CALLPLEXA_LIBDIR");
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    ASSERT_TRUE(control.startService("", kName)) << control.lastErrorText() << "\n" << daemonLog();
    // The daemon writes this file in its start handler, before it reports running, so it is
    // complete by the time startService has succeeded.
    const std::string seen = slurp(dir / "root" / "daemon.env");
    ASSERT_TRUE(control.stopService("", kName)) << control.lastErrorText();
    ::unsetenv("ODBCINI");
    std::vector<std::string> lines;
    std::istringstream in(seen);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Compares whole lines: a search in the text would also find "uid=1" inside "uid=10".
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("cwd=/")) << seen;
    EXPECT_TRUE(has("uid=" + std::to_string(::geteuid()))) << seen;
    // This test process acts as the manager, so its own pid as the parent would mean that the
    // service was started as a plain child.
    EXPECT_FALSE(has("ppid=" + std::to_string(::getpid()))) << "the manager's child\n" << seen;
    for (const std::string& variable :
         {"CALLPLEXA_ROOT=" + (dir / "root").string(), "ODBCINI=" + (dir / "root" / "odbc.ini").string(),
          "CALLPLEXA_LIBDIR=" + (dir / "lib").string()})
        EXPECT_TRUE(has(variable)) << variable << "\n" << seen;
    // The fixture has set both of these, so they would appear if the manager's environment had
    // been passed on. The line break before the name ties the search to the start of a line.
    for (const char* managers : {"CALLPLEXA_UNITDIR=", "TEST_DAEMON_LOG="})
        EXPECT_EQ(seen.find(std::string("\n") + managers), std::string::npos) << managers << "\n" << seen;
}

// What the service's account can write (the data root, with the service's status and the record
// beside it) decides nothing that the manager runs or signals. Each plant is refused with the file
// and what is wrong with it; nothing runs, and the process a status names lives on. The installed
// unit still starts and stops, as its user.
TEST_F(ServiceTest, WhatTheServicesAccountPlantsIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to act as the service's account";
    const struct passwd* pw = ::getpwnam("nobody");
    ASSERT_TRUE(pw);
    const uid_t uid = pw->pw_uid;
    const gid_t gid = pw->pw_gid;
    // Runs `write` as the service's account, in a child of its own.
    const auto asService = [&](const std::function<void()>& write) {
        // The change of account cannot be undone, so it happens in a child. The child leaves by
        // _exit, which skips the copied test objects and any buffered output, both of which belong
        // to the parent.
        const pid_t child = ::fork();
        if (child == 0) {
            // The user goes last: once root is given up, the process may no longer change its
            // groups. A failure ends with code 2, and the check below then stops the test's helper
            // instead of letting root do the writing.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(2);
            write();
            ::_exit(0);
        }
        int st = 0;
        ASSERT_EQ(::waitpid(child, &st, 0), child);
        ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    };
    // mkdtemp made the folder for its owner alone, and the account has to pass through it to reach
    // the data root.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    // The unit runs as the account only where the account can reach the daemon and its libraries:
    // a build in a folder closed to others (a fresh clone in a private temporary folder) cannot be
    // started as it, and there the refusals are checked without the starts.
    const bool reachable = platform::testing::otherAccountThatRuns(SERVICE_TEST_DAEMON) != nullptr;
    if (!reachable)
        std::cout << "the service's account cannot reach " << SERVICE_TEST_DAEMON
                  << ": the installed unit is not started as it\n";
    const auto startsAndStops = [&] {
        if (!reachable)
            return;
        ASSERT_TRUE(control.startService("", kName)) << control.lastErrorText() << "\n" << daemonLog();
        EXPECT_NE(slurp(dir / "root" / "daemon.env").find("\nuid=" + std::to_string(uid) + "\n"),
                  std::string::npos);
        ASSERT_TRUE(control.stopService("", kName)) << control.lastErrorText();
    };
    ::setenv("CALLPLEXA_SERVICE_USER", "nobody", 1);
    const RunResult installed = runDaemon({"-install", "-silent"});
    ::unsetenv("CALLPLEXA_SERVICE_USER");
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    // The data root is the service's, so that it can write its status, logs and databases.
    const fs::path root = dir / "root";
    ASSERT_EQ(::chown(root.c_str(), uid, gid), 0);
    // This hands over the record too, which an install by root leaves root's, so the account can
    // rewrite it below. lchown changes a link itself and not what it leads to.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        ASSERT_EQ(::lchown(entry.path().c_str(), uid, gid), 0);
    const fs::path unit = dir / "units" / "vel-test-service.service";
    const fs::path record = root / "services" / "vel-test-service.ini";
    // Made only by the planted script or library when it runs, so its absence shows that nothing
    // planted was executed.
    const fs::path marker = root / "planted";
    const std::string unitText = slurp(unit), recordText = slurp(record);

    startsAndStops();

    // A unit of the account's own, run as root, named by the record.
    const fs::path evil = root / "evil.service", script = root / "evil.sh";
    asService([&] {
        std::ofstream(script) << "#!/bin/sh\nid > '" << marker.string() << "'\n";
        fs::permissions(script, fs::perms::owner_all | fs::perms::others_exec | fs::perms::others_read);
        std::ofstream(evil) << "[Service]\nUser=root\nExecStart=" << script.string() << "\n";
        std::string text = recordText;
        const size_t at = text.find("UnitFile=");
        // Replaces the line from its key up to, but not including, the line break, so the lines
        // after it stay as they were.
        text.replace(at, text.find('\n', at) - at, "UnitFile=" + evil.string());
        std::ofstream(record, std::ios::trunc) << text;
    });
    EXPECT_FALSE(control.startService("", kName));
    EXPECT_EQ(control.lastError(), ServiceError::Untrusted);
    EXPECT_NE(control.lastErrorText().find(record.string() + ": UnitFile= names " + evil.string() +
                                           ", not the unit " + unit.string()),
              std::string::npos)
        << control.lastErrorText();
    EXPECT_FALSE(fs::exists(marker)) << slurp(marker);
    asService([&] { std::ofstream(record, std::ios::trunc) << recordText; });

    // The installed unit with a library preloaded into it as root, where the account can write
    // the unit (it owns it) or anyone can.
    const fs::path library = root / "libplanted.so";
    fs::copy_file(SERVICE_PLANTED_LIBRARY, library);
    // Two ways for the account to change root's unit: it owns the file, or the file is still
    // root's but open to everyone. They lead to different fault texts.
    struct Writable {
        bool owned;
        const char* fault;
    } writable[] = {
        {true, " is owned by nobody (uid "},
        {false,
         " is owned by root (uid 0) with mode 0666: only root may own it, and no one else may write it"}};
    for (const Writable& w : writable) {
        ASSERT_EQ(w.owned ? ::chown(unit.c_str(), uid, gid) : ::chmod(unit.c_str(), 0666), 0);
        asService([&] {
            std::string text = unitText;
            // 12 is the length of "User=nobody" with its line break. The 10 in the next statement
            // is that of "[Service]" with its own, which puts the new lines directly below the
            // section's heading.
            text.replace(text.find("User=nobody\n"), 12, "User=root\n");
            text.insert(text.find("[Service]\n") + 10, "Environment=LD_PRELOAD=" + library.string() +
                                                           "\nEnvironment=PLANTED_MARK=" + marker.string() +
                                                           "\n");
            std::ofstream(unit, std::ios::trunc) << text;
        });
        EXPECT_FALSE(control.startService("", kName));
        EXPECT_EQ(control.lastError(), ServiceError::Untrusted);
        EXPECT_NE(control.lastErrorText().find(unit.string() + w.fault), std::string::npos)
            << control.lastErrorText();
        EXPECT_FALSE(fs::exists(marker)) << slurp(marker);
        // Owner, mode and text are all put back whichever of them the case changed, so the second
        // case starts from the unit as installed.
        ASSERT_EQ(::chown(unit.c_str(), 0, 0), 0);
        ASSERT_EQ(::chmod(unit.c_str(), 0644), 0);
        std::ofstream(unit, std::ios::trunc) << unitText;
    }

    // A status naming another process of root's, with its true start time.
    Process other;
    ASSERT_TRUE(other.start("/bin/sleep", {"600"})) << other.error();
    // A pid can be used again by a later process, and the start time tells the two apart. Giving
    // the true one leaves what the process runs as the only ground for refusing it.
    const auto started = processStartTime(other.pid());
    ASSERT_TRUE(started);
    asService([&] {
        std::ofstream(serviceStatusFile(kName), std::ios::trunc)
            << "[Status]\nState=4\nPid=" << other.pid() << "\nProcessStart=" << *started << "\n";
    });
    // Makes sure that the planted status is read and believed as a status. Otherwise the stop
    // could fail simply because the file was not understood.
    ASSERT_EQ(readServiceStatus(kName).state, ServiceState::Running);
    EXPECT_FALSE(control.stopService("", kName));
    EXPECT_EQ(control.lastError(), ServiceError::Untrusted);
    EXPECT_NE(control.lastErrorText().find(serviceStatusFile(kName).string() + ": process " +
                                           std::to_string(other.pid()) + " runs "),
              std::string::npos)
        << control.lastErrorText();
    EXPECT_NE(control.lastErrorText().find(std::string(", not the unit's ") + SERVICE_TEST_DAEMON),
              std::string::npos)
        << control.lastErrorText();
    // The point of the case: a process that the service's account merely names is not signalled,
    // although the manager runs as root and could do so.
    EXPECT_TRUE(other.running());
    other.kill();
    other.wait(10'000);
    // Removed so that the last start begins without it, and so that TearDown, which kills the
    // process a status names, does not act on a pid that has already ended.
    asService([&] { fs::remove(serviceStatusFile(kName)); });

    startsAndStops();
}

TEST_F(ServiceTest, AFailedStartIsLoggedAndReportedStopped) {
    ASSERT_EQ(runDaemon({"-install", "-silent"}).exitCode, 0);
    // Only the file's existence matters to the daemon. A variable would not do, because the
    // started service sees its unit's environment and not this one.
    std::ofstream(dir / "root" / "fail-start").flush();
    EXPECT_FALSE(control.startService("", kName));
    EXPECT_EQ(control.lastError(), ServiceError::StartFailed);
    EXPECT_FALSE(sawReport(2, ServiceState::Running));
    EXPECT_EQ(control.queryStatus("", kName), 1u);
    // A start handler that returns false leads past execute and stop straight to destroy, with the
    // failure logged in between, so whatever create set up is still cleaned away.
    EXPECT_EQ(daemonLog(), "create\nstart\nlog: Service \"Vel Test Service\" failed to start\ndestroy\n");
}

TEST_F(ServiceTest, StopDuringALongStartIsHandledAfterTheStart) {
    ::setenv("TEST_DAEMON_START_MS", "300", 1);
    Process daemon;
    // Started directly and without an install, so the daemon inherits this process's variables,
    // the delay among them.
    ASSERT_TRUE(daemon.start(SERVICE_TEST_DAEMON, {})) << daemon.error();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The daemon reports this state after it has put its signal handlers in place, so a SIGTERM
    // sent from here on is caught and does not simply end it.
    while (readServiceStatus(kName).state != ServiceState::StartPending &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(readServiceStatus(kName).state, ServiceState::StartPending);
    ASSERT_TRUE(daemon.kill(SIGTERM));
    auto status = daemon.wait(10'000);
    ASSERT_TRUE(status);
    // The handler only writes a byte to a pipe, which is read once the execute phase handles
    // events. The start therefore runs to its end, execute begins, and the stop follows as a
    // normal one with exit code 0.
    EXPECT_TRUE(status->success());
    EXPECT_EQ(readServiceStatus(kName).state, ServiceState::Stopped);
    EXPECT_EQ(daemonLog(), "create\nstart\nexecute\nstop while stop pending\ndestroy\n");
}

// Run as a terminal's own program it leads its session and cannot leave it: the terminal's closing
// (SIGHUP) stops it as Ctrl+C does, reported stopped, never ended by the signal.
TEST_F(ServiceTest, ItsTerminalClosingStopsItAsCtrlCDoes) {
    int terminal = -1;
    // forkpty makes the child the leader of a new session with the terminal as its controlling
    // one. A session leader cannot start another session, so the daemon's own attempt to leave
    // fails, which is the situation wanted here.
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0) << std::strerror(errno);
    if (pid == 0) {
        ::execl(SERVICE_TEST_DAEMON, SERVICE_TEST_DAEMON, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (readServiceStatus(kName).state != ServiceState::Running &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The daemon has to be running before the terminal goes, or the hang-up could come before its
    // handler is in place. Closing this side of the terminal makes the kernel send SIGHUP to the
    // session's leader.
    EXPECT_EQ(readServiceStatus(kName).state, ServiceState::Running);
    ::close(terminal);
    int status = 0;
    pid_t reaped = 0;
    const auto ended = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // With WNOHANG, waitpid gives 0 while the child lives, so a daemon that ignored the hang-up
    // costs the test its time limit and does not hang it.
    while ((reaped = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Still alive, so it is killed and reaped. `status` then holds a death by signal, and the
    // check below fails as it should.
    if (reaped != pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readServiceStatus(kName).state, ServiceState::Stopped);
    EXPECT_EQ(daemonLog(), "create\nstart\nexecute\nstop while stop pending\ndestroy\n");
}

TEST_F(ServiceTest, OnlyThisMachineIsReachable) {
    // The last two are a name under a domain reserved for names that do not exist and an address
    // from a range set aside for documentation, so neither is expected to belong to the machine
    // running the test.
    struct Case {
        std::string machine;
        bool local;
    } cases[] = {{"", true},
                 {"localhost", true},
                 {"127.0.0.1", true},
                 {localHostName(), true},
                 {"no-such-host.invalid", false},
                 {"192.0.2.1", false}};
    for (auto& c : cases)
        EXPECT_EQ(ServiceControl::isLocalMachine(c.machine), c.local) << c.machine;
    std::string upper = localHostName();
    // toupper is undefined for negative values, which a plain char may hold, hence the step
    // through unsigned char.
    for (auto& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(ServiceControl::isLocalMachine(upper));

    // Nothing is installed in this test, so the two reasons can be told apart: another machine is
    // unreachable, while on this one the service is not installed. A query gives 0 for both, and
    // the last error must be read before the next call replaces it.
    EXPECT_EQ(control.queryStatus("no-such-host.invalid", kName), 0u);
    EXPECT_EQ(control.lastError(), ServiceError::Unreachable);
    EXPECT_FALSE(control.startService("", kName));
    EXPECT_EQ(control.lastError(), ServiceError::NotInstalled);
    EXPECT_EQ(control.queryStatus("", kName), 0u);
    EXPECT_FALSE(control.stopService("", kName));
    EXPECT_EQ(control.lastError(), ServiceError::NotInstalled);
}

namespace {

// The uid and gid of "nobody", when this test runs as root and that account can run the test
// daemon (a build in a folder closed to others cannot be started as it).
std::optional<std::pair<uid_t, gid_t>> nobodyRunsTheDaemon() {
    // No value covers every reason not to go on, so callers need a single check before they skip.
    const struct passwd* pw = platform::testing::otherAccountThatRuns(SERVICE_TEST_DAEMON);
    if (!pw)
        return std::nullopt;
    return std::make_pair(pw->pw_uid, pw->pw_gid);
}

using platform::testing::ownerOf;

// The effective uid of a process, -1 when there is none.
long uidOf(pid_t pid) {
    // For a pid without a process the file does not open, the loop reads no line and the result is
    // -1.
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Uid:", 0) == 0) {
            // The line goes on with the real, effective, saved and file system ids in this order.
            // substr(4) drops "Uid:", and the second number is the one that decides what the
            // process may do.
            std::istringstream ids(line.substr(4));
            long real = -1, effective = -1;
            ids >> real >> effective;
            return effective;
        }
    return -1;
}

} // namespace

// Root installs the service for another account as the README says: -install gives that account
// what the service writes (the data root folder and its status folder, the record staying root's),
// and the service started from the service control and from the command line runs as that
// account, reports, stops, and is uninstalled.
TEST_F(ServiceTest, AnInstallForAnotherAccountStartsAndStopsAsInstalled) {
    const auto nobody = nobodyRunsTheDaemon();
    if (!nobody)
        GTEST_SKIP() << "needs root, and an account \"nobody\" that can run " << SERVICE_TEST_DAEMON;
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    const fs::path root = dir / "root";
    ::setenv("CALLPLEXA_SERVICE_USER", "nobody", 1);
    // Run by root with the account named only for this call, so the starts below must take the
    // user from the unit and not from the environment.
    const RunResult installed = runDaemon({"-install", "-silent"});
    ::unsetenv("CALLPLEXA_SERVICE_USER");
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    EXPECT_EQ(ownerOf(root), nobody->first);
    EXPECT_EQ(ownerOf(root / "services"), nobody->first);
    // The record stays root's although it lies in a folder that now belongs to the account.
    EXPECT_EQ(ownerOf(serviceRecordFile(kName)), 0u);

    // Through the service control, as the managers start it.
    ASSERT_TRUE(control.startService("", kName)) << control.lastErrorText() << "\n" << daemonLog();
    EXPECT_NE(slurp(root / "daemon.env").find("\nuid=" + std::to_string(nobody->first) + "\n"),
              std::string::npos);
    // The daemon makes this file itself, so its owner is a second sign of the account it runs as.
    EXPECT_EQ(ownerOf(serviceStatusFile(kName)), nobody->first);
    const pid_t first = readServiceStatus(kName).pid;
    EXPECT_FALSE(control.startService("", kName)); // no second instance
    EXPECT_EQ(control.lastError(), ServiceError::AlreadyRunning);
    ASSERT_TRUE(control.stopService("", kName)) << control.lastErrorText();
    // No start time means that the process is gone: stopService returns after its end, not just
    // after its status says stopped.
    EXPECT_FALSE(processStartTime(first));
    EXPECT_EQ(control.queryStatus("", kName), 1u);

    // From the command line, as root: it runs as the unit's user all the same.
    Process byHand;
    // Started as root and without the manager. The shell finds the record and the unit and takes
    // the unit's user before it reads a status or opens its pipe.
    ASSERT_TRUE(byHand.start(SERVICE_TEST_DAEMON, {})) << byHand.error();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Also ends when the daemon does, so a refused start fails at once and not after the whole
    // limit.
    while (control.queryStatus("", kName) != 4u && byHand.running() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(control.queryStatus("", kName), 4u) << daemonLog();
    // The same pid that was started as root now has the account's uid: the daemon changes itself
    // and does not hand over to another process.
    EXPECT_EQ(uidOf(byHand.pid()), static_cast<long>(nobody->first));
    // The control did not start this process; it finds it through the status file, so a service
    // run by hand can be stopped from a manager as well.
    ASSERT_TRUE(control.stopService("", kName)) << control.lastErrorText();
    const auto ended = byHand.wait(10'000);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->success());

    const RunResult removed = runDaemon({"-uninstall", "-silent"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_FALSE(fs::exists(dir / "units" / "vel-test-service.service"));
    EXPECT_FALSE(readServiceRecord(kName));
}

// Root's manager writing its defaults into a root just installed for another account (before the
// service's first run) leaves the registry that account's: it still reads and writes it.
TEST_F(ServiceTest, RootsRegistryWriteLeavesTheRegistryToTheServicesAccount) {
    const auto nobody = nobodyRunsTheDaemon();
    if (!nobody)
        GTEST_SKIP() << "needs root, and an account \"nobody\" that can run " << SERVICE_TEST_DAEMON;
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    const fs::path root = dir / "root";
    ::setenv("CALLPLEXA_SERVICE_USER", "nobody", 1);
    const RunResult installed = runDaemon({"-install", "-silent"});
    ::unsetenv("CALLPLEXA_SERVICE_USER");
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    const fs::path file = root / "registry.txt";
    {
        // The block closes this registry before the owners are checked and before the child opens
        // the same file.
        platform::Registry registry(file);
        ASSERT_TRUE(registry.openKey("\\Software\\VHB\\Defaults", true));
        registry.writeString("Voice Server Name", "here");
    }
    EXPECT_EQ(ownerOf(file), nobody->first);
    // The lock file matters as much as the registry itself: left to root, it could keep the
    // account from opening a registry that it owns.
    EXPECT_EQ(ownerOf(root / "registry.txt.lock"), nobody->first);

    // As the service's account: 0 read and wrote, 1 could not read, 2 could not write.
    const pid_t child = ::fork();
    if (child == 0) {
        // Code 3 keeps a failed change of account apart from the registry's own failures. The
        // child reports by exit code because a test check made in it would not reach the parent.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->second) != 0 || ::setuid(nobody->first) != 0)
            ::_exit(3);
        try {
            platform::Registry registry(file);
            if (!registry.openKey("\\Software\\VHB\\Defaults", false) ||
                registry.readString("Voice Server Name") != "here")
                ::_exit(1);
        } catch (...) {
            ::_exit(1);
        }
        // Opened anew in a block of its own, so an exception here can only mean the write and gets
        // its own code.
        try {
            platform::Registry registry(file);
            registry.openKey("\\Software\\VHB\\Defaults", false);
            registry.writeString("Voice Server Name", "there");
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // A new object reads the file again, which shows that the account's value has reached the disk
    // and that root can still read it.
    platform::Registry registry(file);
    ASSERT_TRUE(registry.openKey("\\Software\\VHB\\Defaults", false));
    EXPECT_EQ(registry.readString("Voice Server Name"), "there");
    ASSERT_EQ(runDaemon({"-uninstall", "-silent"}).exitCode, 0);
}

// A start that fails ends what it started and says why: a service that cannot write its status
// (its folder closed to its account, as an install before this one left it) ends at once, and
// one that never reports running is ended at the wait's limit. Neither is left running.
TEST_F(ServiceTest, AStartThatFailsEndsWhatItStartedAndSaysWhy) {
    const auto nobody = nobodyRunsTheDaemon();
    // Only this first part needs the second account. The test goes on without it, so the two
    // failures below are checked for an ordinary user as well.
    if (nobody) {
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        ::setenv("CALLPLEXA_SERVICE_USER", "nobody", 1);
        const RunResult installed = runDaemon({"-install", "-silent"});
        ::unsetenv("CALLPLEXA_SERVICE_USER");
        ASSERT_EQ(installed.exitCode, 0) << installed.err;
        const fs::path services = dir / "root" / "services";
        // With mode 0755 and root as its owner, the folder can be read by the account but takes no
        // new file from it. The daemon cannot report its first state, so it ends before its create
        // handler runs.
        ASSERT_EQ(::chown(services.c_str(), 0, 0), 0);
        EXPECT_FALSE(control.startService("", kName));
        EXPECT_EQ(control.lastError(), ServiceError::StartFailed);
        // As there is no status to carry a reason, the control has to work it out from the folder,
        // and it names the owner, the mode and the account that was shut out.
        EXPECT_NE(control.lastErrorText().find("wrote no status to " + serviceStatusFile(kName).string() +
                                               "; " + services.string() +
                                               " (uid 0, mode 0755) is not writable by nobody"),
                  std::string::npos)
            << control.lastErrorText();
        EXPECT_EQ(control.queryStatus("", kName), 1u);
        // Given back so that the folder is as the install left it when the service is uninstalled.
        ASSERT_EQ(::chown(services.c_str(), nobody->first, nobody->second), 0);
        ASSERT_EQ(runDaemon({"-uninstall", "-silent"}).exitCode, 0);
    }

    ASSERT_EQ(runDaemon({"-install", "-silent"}).exitCode, 0);
    // A file and not TEST_DAEMON_START_MS, which a service started as installed does not see. The
    // start takes 1500 ms, far beyond the limit of 200 set next.
    std::ofstream(dir / "root" / "start-ms") << 1500;
    control.setWaitLimit(200);
    EXPECT_FALSE(control.startService("", kName));
    EXPECT_EQ(control.lastError(), ServiceError::TimedOut);
    EXPECT_NE(control.lastErrorText().find("start pending; process "), std::string::npos)
        << control.lastErrorText();
    EXPECT_NE(control.lastErrorText().find(", and it was ended"), std::string::npos)
        << control.lastErrorText();
    // The start is reported as having ended in stopped, so a manager that follows the reports is
    // not left showing a start in progress.
    EXPECT_TRUE(sawReport(2, ServiceState::Stopped));
    EXPECT_EQ(control.queryStatus("", kName), 1u);
    // The file has to say so too: the start that follows would otherwise meet a status that still
    // claims a live service.
    EXPECT_EQ(readServiceStatus(kName).state, ServiceState::Stopped);

    // A start the service itself refuses: its reason comes back from its status.
    fs::remove(dir / "root" / "start-ms");
    std::ofstream(dir / "root" / "fail-start").flush();
    // Back to the long limit, so that this start fails by the daemon's refusal and not by the
    // clock.
    control.setWaitLimit(10'000);
    EXPECT_FALSE(control.startService("", kName));
    EXPECT_EQ(control.lastError(), ServiceError::StartFailed);
    // This is the last line the daemon logged. It writes that line into its stopped status as the
    // fault, and the control adds it to its own error text.
    EXPECT_NE(control.lastErrorText().find(": Service \"Vel Test Service\" failed to start"),
              std::string::npos)
        << control.lastErrorText();
}

// The state and Stop go by the unit's own process: a status naming the same program for another
// data root (or any live process) is neither shown as running nor signalled, and the reason is
// said; the unit itself still starts and stops beside it.
TEST_F(ServiceTest, OnlyTheUnitsOwnProcessIsRunningOrStopped) {
    ASSERT_EQ(runDaemon({"-install", "-silent"}).exitCode, 0);
    const fs::path otherRoot = dir / "other";
    fs::create_directories(otherRoot);
    Process other;
    // The same executable under the same user, so the data root is the one thing that tells it
    // from the unit's own process.
    ASSERT_TRUE(other.start(
        SERVICE_TEST_DAEMON, {},
        {{"CALLPLEXA_ROOT", otherRoot.string()}, {"TEST_DAEMON_LOG", (otherRoot / "daemon.log").string()}}))
        << other.error();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The daemon notes "execute" once its start is over, so from then on it is a fully running
    // service of the other root.
    while (slurp(otherRoot / "daemon.log").find("execute") == std::string::npos && other.running() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(other.running());
    const auto started = processStartTime(other.pid());
    ASSERT_TRUE(started);
    // Pid and start time are both true, so neither can give the reason for the refusal.
    std::ofstream(serviceStatusFile(kName), std::ios::trunc)
        << "[Status]\nState=4\nPid=" << other.pid() << "\nProcessStart=" << *started << "\n";

    // The file claims state 4, yet the answer is stopped, because the process it names is not this
    // unit's.
    EXPECT_EQ(control.queryStatus("", kName), 1u);
    EXPECT_FALSE(control.stopService("", kName));
    EXPECT_EQ(control.lastError(), ServiceError::Untrusted);
    EXPECT_NE(control.lastErrorText().find(serviceStatusFile(kName).string() + ": process " +
                                           std::to_string(other.pid()) + " serves the data root " +
                                           otherRoot.string() + ", not the unit's " +
                                           (dir / "root").string()),
              std::string::npos)
        << control.lastErrorText();
    EXPECT_TRUE(other.running());

    // The foreign status does not count as an instance already running, and the service writes its
    // own over it.
    ASSERT_TRUE(control.startService("", kName)) << control.lastErrorText() << "\n" << daemonLog();
    EXPECT_EQ(control.queryStatus("", kName), 4u);
    ASSERT_TRUE(control.stopService("", kName)) << control.lastErrorText();
    EXPECT_TRUE(other.running());
    // Ended here directly: the status in this root no longer names it, so TearDown would not find
    // it if it were left running.
    other.kill(SIGTERM);
    EXPECT_TRUE(other.wait(10'000));
}
