// The services and the tools/run-* scripts, started as a new user starts them (no data root and
// no ODBC files named in the environment), write nothing outside their data root. unixODBC finds
// the user's ~/.odbc.ini through the account's password entry, not HOME, so each run has an empty
// folder bound over the account's real home in a mount namespace of its own; once it has started,
// done its first work and stopped, that folder must still be empty. Root on another account's data
// root: a service runs as that account, a manager leaves only that account's files, the other
// programs refuse having written nothing; and no program run as root makes a missing data root
// where another account's folder or link could lead it.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/process.h"
#include "platform/testing/other_account.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Polls `done` every 50 ms for at most 60 s.
bool waitUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// True once a service of `root` reports running.
bool serviceRunning(const fs::path& root) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root / "services", ec))
        if (e.path().extension() == ".status" && readText(e.path()).find("State=4") != std::string::npos)
            return true;
    return false;
}

// True while a process runs with `root` as its data root (what the scripts start export it).
bool anyProcessOn(const fs::path& root) {
    const std::string mark = "CALLPLEXA_ROOT=" + root.string() + std::string(1, '\0');
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if ((readText(e.path() / "environ") + std::string(1, '\0')).find(mark) != std::string::npos)
            return true;
    }
    return false;
}

bool keysWritten(const fs::path& root) {
    return fs::exists(root / "registry.txt");
}

void runSql(const fs::path& database, const std::vector<std::string>& scripts) {
    // The schema scripts as the sync service's README turns them into SQL.
    std::string command = "sed -e '/^rem /d' -e 's/^\\[START\\]$//' -e 's/^\\[END\\]$/;/'";
    for (const std::string& s : scripts)
        command += " '" + std::string(ADMIN_SCHEMA_DIR) + "/" + s + "'";
    command += " | sqlite3 '" + database.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The sync service's two SQLite databases and the keys naming them, as its README makes them.
void makeSyncRoot(const fs::path& root) {
    fs::create_directories(root);
    runSql(root / "VelSyncConfig.db", {"CREATE.QDX", "STATIC.QDX"});
    runSql(root / "VelSyncLog.db", {"LOG.QDX", "STATIC2.QDX"});
    // The manager's port is one the system picks, so that runs beside this one do not meet.
    std::string keys = "MACHINE REGISTRY 1\n[Software\\Vel Systems\\Call Plexa\\LDAP Synchronize "
                       "Server\\Defaults]\n\"Server Port No.\"=dword:00000000\n";
    for (const auto& [key, file, dsn] :
         {std::tuple{"Configuration Database", "VelSyncConfig.db", "VelSync Config"},
          std::tuple{"Logging Database", "VelSyncLog.db", "VelSync Log"}})
        keys += std::string("[Software\\Vel Systems\\Call Plexa\\") + key + "]\n\"Status\"=\"Open\"\n" +
                "\"Driver\"=\"Microsoft Access Driver (*.mdb)\"\n\"Database\"=\"" + (root / file).string() +
                "\"\n\"ODBC Data Source Name\"=\"" + dsn + "\"\n";
    std::ofstream(root / "registry.txt") << keys << "; end of registry\n";
}

struct ScriptRun {
    const char* name;
    std::vector<std::string> command; // after the build folder's programs are laid out
    const char* root;                 // the data root it keeps to, under the build folder
    std::function<void(const fs::path& root)> prepare;
    std::function<bool(const fs::path& root)> ready;
    const char* dataSource; // what its root's odbc.ini then holds; none when empty
};

class DataRoot : public ::testing::Test {
protected:
    void SetUp() override {
        const passwd* account = ::getpwuid(::getuid());
        ASSERT_NE(account, nullptr);
        home_ = account->pw_dir;
        if (std::system("unshare --mount --propagation private true 2>/dev/null") != 0)
            GTEST_SKIP() << "no mount namespace for an empty home here";
        folder_ = fs::temp_directory_path() / ("data-root-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        // A build folder as the scripts expect one, holding the programs they start.
        for (const auto& [place, program] :
             {std::pair{"dirsync/velldapserver", VELLDAPSERVER_PROGRAM},
              std::pair{"voiceserver/service/voicehub", VOICEHUB_PROGRAM},
              std::pair{"tools/admin-demo/admin-demo", ADMIN_DEMO_PROGRAM},
              std::pair{"admin/app/qdxconfig", QDXCONFIG_PROGRAM},
              std::pair{"wallboard/app/queueboard", QUEUEBOARD_PROGRAM},
              std::pair{"managers/voice/voicehubmgr", VOICEHUBMGR_PROGRAM},
              std::pair{"managers/ldap/velldapmanager", VELLDAPMANAGER_PROGRAM}}) {
            fs::create_directories((build() / place).parent_path());
            fs::create_symlink(program, build() / place);
        }
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    fs::path build() const { return folder_ / "build"; }

    fs::path home_, folder_;
};

TEST_F(DataRoot, EachServiceAndRunScriptLeavesTheAccountsHomeAsItWas) {
    const std::string tools = std::string(SOURCE_DIR) + "/tools/";
    const std::vector<ScriptRun> runs = {
        {"velldapserver",
         {"env", "CALLPLEXA_ROOT=" + (build() / "velldap-root").string(),
          (build() / "dirsync/velldapserver").string()},
         "velldap-root",
         makeSyncRoot,
         serviceRunning,
         "[VelSync Config]"},
        {"tools/run-velldapserver",
         {tools + "run-velldapserver", build().string()},
         "velldap-root",
         makeSyncRoot,
         serviceRunning,
         "[VelSync Log]"},
        {"tools/run-voicehub",
         {tools + "run-voicehub", build().string()},
         "voicehub-root",
         {},
         serviceRunning,
         "[VHB]"},
        {"tools/run-qdxconfig",
         {tools + "run-qdxconfig", build().string()},
         "admin-root",
         {},
         [](const fs::path& root) { return fs::exists(root / "Config.db"); },
         ""},
        // The windowed programs' scripts: each writes its keys at its start.
        {"tools/run-queueboard",
         {tools + "run-queueboard", build().string()},
         "queueboard-root",
         {},
         keysWritten,
         ""},
        {"tools/run-voicehubmgr",
         {tools + "run-voicehubmgr", build().string()},
         "voicehub-root",
         {},
         keysWritten,
         ""},
        // The manager with the service it starts beside it: stopping the script stops both.
        {"tools/run-velldapmanager",
         {tools + "run-velldapmanager", build().string()},
         "velldap-root",
         makeSyncRoot,
         serviceRunning,
         "[VelSync Config]"},
    };
    for (const ScriptRun& run : runs) {
        SCOPED_TRACE(run.name);
        const fs::path root = build() / run.root, empty = folder_ / "home";
        fs::remove_all(root);
        fs::remove_all(empty);
        fs::create_directories(empty);
        if (run.prepare)
            run.prepare(root);
        // The empty folder stands for the home in the run's own mount namespace; the command then
        // runs as the only process of the namespace's shell (exec), so a stop reaches it.
        std::vector<std::string> args = {"--mount",
                                         "--propagation",
                                         "private",
                                         "--",
                                         "sh",
                                         "-c",
                                         "mount --bind \"$0\" \"$1\" || exit 97; shift; cd /; exec env -u "
                                         "CALLPLEXA_ROOT -u ODBCINI -u ODBCSYSINI \"$@\"",
                                         empty.string(),
                                         home_.string()};
        args.insert(args.end(), run.command.begin(), run.command.end());
        platform::Process program;
        ASSERT_TRUE(program.start("/usr/bin/unshare", args, {{"QT_QPA_PLATFORM", "offscreen"}}))
            << program.error();
        EXPECT_TRUE(waitUntil([&] { return run.ready(root); })) << "it did not start";
        program.kill(SIGTERM);
        if (!program.wait(30'000)) {
            program.kill(SIGKILL);
            program.wait(30'000);
        }
        // Nothing it started runs on once it has stopped.
        EXPECT_TRUE(waitUntil([&] { return !anyProcessOn(root); })) << "a program runs on after the stop";
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(empty))
            left.push_back(fs::relative(e.path(), empty).string());
        EXPECT_EQ(left, std::vector<std::string>{}) << "written into the home";
        if (*run.dataSource)
            EXPECT_NE(readText(root / "odbc.ini").find(run.dataSource), std::string::npos)
                << "its data source is not in " << (root / "odbc.ini");
    }
}

// Root on a data root that another account owns (nobody's, nothing installed; docs/design.md, "Root
// on another account's data root"). Each program as a child, its standard error kept in a file.
class RootOnAnotherAccountsRoot : public ::testing::Test {
protected:
    void SetUp() override {
        account_ = platform::testing::otherAccountThatRuns(VELLDAPSERVER_PROGRAM);
        if (!account_)
            GTEST_SKIP() << "needs root, and an account \"nobody\" that can run the programs";
        folder_ = fs::temp_directory_path() / ("other-root-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // A data root `name` of nobody's, with what `prepare` puts there (given to nobody too).
    fs::path nobodysRoot(const std::string& name, const std::function<void(const fs::path&)>& prepare = {}) {
        const fs::path root = folder_ / name;
        fs::create_directories(root);
        if (prepare)
            prepare(root);
        giveToNobody(root);
        return root;
    }
    void giveToNobody(const fs::path& root) const {
        EXPECT_EQ(::lchown(root.c_str(), account_->pw_uid, account_->pw_gid), 0);
        for (const auto& e : fs::recursive_directory_iterator(root))
            EXPECT_EQ(::lchown(e.path().c_str(), account_->pw_uid, account_->pw_gid), 0);
    }
    // Each entry under `root` with its owner.
    static std::map<std::string, uid_t> listing(const fs::path& root) {
        std::map<std::string, uid_t> out;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            struct stat st {};
            ::lstat(e.path().c_str(), &st);
            out[fs::relative(e.path(), root).string()] = st.st_uid;
        }
        return out;
    }
    // What under `root` is not nobody's.
    std::vector<std::string> notNobodys(const fs::path& root) const {
        std::vector<std::string> out;
        for (const auto& [name, uid] : listing(root))
            if (uid != account_->pw_uid)
                out.push_back(name);
        return out;
    }
    // `program` on `root` (as nobody when `asNobody`) with `switches`, its standard error into
    // `errors`; its unit folder, where it installs, is the test's own.
    bool start(platform::Process& child, const std::string& program, const fs::path& root,
               const fs::path& errors, bool asNobody = false,
               const std::vector<std::string>& switches = {}) const {
        std::vector<std::string> args = {"-c", "exec \"$@\" 2>'" + errors.string() + "'", "sh"};
        if (asNobody) {
            const std::vector<std::string> as = platform::testing::asOtherAccount();
            args.insert(args.end(), as.begin(), as.end());
        }
        args.insert(args.end(), {"env", "-u", "ODBCINI", "-u", "ODBCSYSINI", "-u", "XDG_RUNTIME_DIR", "-u",
                                 "CALLPLEXA_SERVICE_USER", "CALLPLEXA_ROOT=" + root.string(),
                                 "CALLPLEXA_UNITDIR=" + (folder_ / "units").string(), program});
        args.insert(args.end(), switches.begin(), switches.end());
        return child.start("/bin/sh", args, {{"QT_QPA_PLATFORM", "offscreen"}});
    }
    // Runs until `ready`, then is stopped; false when it did not get ready.
    bool runUntil(platform::Process& child, const std::function<bool()>& ready) {
        const bool got = waitUntil([&] { return ready() || !child.running(); }) && child.running();
        child.kill(SIGTERM);
        if (!child.wait(30'000)) {
            child.kill(SIGKILL);
            child.wait(30'000);
        }
        return got;
    }
    // The real user of process `pid` (its /proc folder is root's once it has changed its user).
    static std::string userOf(pid_t pid) {
        const std::string status = readText("/proc/" + std::to_string(pid) + "/status");
        const size_t at = status.find("\nUid:\t");
        return at == std::string::npos ? "" : status.substr(at + 6, status.find('\t', at + 6) - at - 6);
    }

    const passwd* account_ = nullptr;
    fs::path folder_;
};

TEST_F(RootOnAnotherAccountsRoot, EachServiceRunsAsTheOwnerSoTheOwnersOwnRunStartsAfter) {
    for (const auto& [program, prepare] :
         {std::pair<const char*, std::function<void(const fs::path&)>>{VELLDAPSERVER_PROGRAM, makeSyncRoot},
          {VOICEHUB_PROGRAM, {}}}) {
        const std::string name = fs::path(program).filename().string();
        SCOPED_TRACE(name);
        const fs::path root = nobodysRoot(name, prepare), errors = folder_ / (name + ".err");
        platform::Process rootRun;
        ASSERT_TRUE(start(rootRun, program, root, errors)) << rootRun.error();
        std::string user;
        EXPECT_TRUE(runUntil(rootRun, [&] {
            user = userOf(rootRun.pid());
            return serviceRunning(root);
        })) << readText(errors);
        EXPECT_EQ(user, std::to_string(account_->pw_uid));
        EXPECT_NE(readText(errors).find("runs as nobody (uid " + std::to_string(account_->pw_uid) +
                                        "), the owner of its data root " + root.string()),
                  std::string::npos)
            << readText(errors);
        EXPECT_EQ(notNobodys(root), std::vector<std::string>{});
        platform::Process own;
        ASSERT_TRUE(start(own, program, root, errors, true)) << own.error();
        EXPECT_TRUE(runUntil(own, [&] { return serviceRunning(root); })) << readText(errors);
    }
}

TEST_F(RootOnAnotherAccountsRoot, TheProgramsThatKeepRootsUserRefuseHavingWrittenNothing) {
    for (const char* program : {QDXCONFIG_PROGRAM, ZARAZERI_PROGRAM, QUEUEBOARD_PROGRAM}) {
        const std::string name = fs::path(program).filename().string();
        SCOPED_TRACE(name);
        const fs::path root = nobodysRoot(name, [](const fs::path& r) {
            std::ofstream(r / "registry.txt") << "MACHINE REGISTRY 1\n; end of registry\n";
        });
        const auto before = listing(root);
        const fs::path errors = folder_ / (name + ".err");
        platform::Process child;
        ASSERT_TRUE(start(child, program, root, errors)) << child.error();
        const auto status = child.wait(30'000);
        ASSERT_TRUE(status) << "it did not end";
        EXPECT_TRUE(status->exited && status->exitCode == 1);
        EXPECT_NE(readText(errors).find(name + " does not start: its data root " + root.string() +
                                        " is owned by nobody (uid " + std::to_string(account_->pw_uid) +
                                        "), "),
                  std::string::npos)
            << readText(errors);
        EXPECT_NE(readText(errors).find("Run it as that account, or set CALLPLEXA_ROOT to a data root that "
                                        "root owns."),
                  std::string::npos);
        EXPECT_EQ(listing(root), before);
    }
}

TEST_F(RootOnAnotherAccountsRoot, AManagerLeavesOnlyTheOwnersFiles) {
    for (const auto& [program, made] :
         {std::pair{VOICEHUBMGR_PROGRAM, "registry.txt"}, std::pair{VELLDAPMANAGER_PROGRAM, "services"}}) {
        const std::string name = fs::path(program).filename().string();
        SCOPED_TRACE(name);
        const fs::path root = nobodysRoot(name), errors = folder_ / (name + ".err");
        platform::Process child;
        ASSERT_TRUE(start(child, program, root, errors)) << child.error();
        const fs::path first = root / made;
        EXPECT_TRUE(runUntil(child, [&] { return fs::exists(first); })) << readText(errors);
        EXPECT_NE(listing(root), (std::map<std::string, uid_t>{}));
        EXPECT_EQ(notNobodys(root), std::vector<std::string>{});
    }
}

// Root makes a missing data root only where no other account can change the way to it. Under a
// folder of nobody's, or through a link nobody made in a shared folder, every program and each
// service's -INSTALL refuses, naming that folder or link, and makes nothing there or where the link
// leads; where root's own link leads, each installs and runs.
TEST_F(RootOnAnotherAccountsRoot, NoProgramMakesAMissingDataRootWhereAnotherAccountCouldLeadIt) {
    const fs::path theirs = folder_ / "theirs", shared = folder_ / "shared", target = folder_ / "target",
                   mine = folder_ / "mine";
    for (const fs::path& p : {theirs, shared, target, mine})
        fs::create_directory(p);
    giveToNobody(theirs);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    fs::create_symlink(target, shared / "link");
    giveToNobody(shared / "link");
    fs::create_symlink(mine, shared / "root's");
    const std::string nobody = "nobody (uid " + std::to_string(account_->pw_uid) + ")";
    const struct {
        const char* what;
        fs::path root;
        std::string said; // the walk's refusal
    } places[] = {
        {"under nobody's folder", theirs / "root",
         theirs.string() + " is owned by " + nobody + " with mode 0755 (a folder above " +
             (theirs / "root").string() + ")"},
        {"through nobody's link in a shared folder", shared / "link" / "root",
         (shared / "link").string() + " is a link owned by " + nobody + " in the shared folder " +
             shared.string() + " (mode 1777)"},
    };
    const auto anInstance = [](const fs::path& root) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root, ec))
            if (e.path().extension() == ".instance")
                return true;
        return false;
    };
    const struct {
        const char* program;
        bool install;
        std::function<bool(const fs::path&)> ready; // for a run in root's own folder
    } runs[] = {
        {VOICEHUB_PROGRAM, true, {}},
        {VELLDAPSERVER_PROGRAM, true, {}},
        {VOICEHUB_PROGRAM, false, serviceRunning},
        {VELLDAPSERVER_PROGRAM, false, serviceRunning},
        {ZARAZERI_PROGRAM, false, anInstance},
        {QDXCONFIG_PROGRAM, false, anInstance},
        {QUEUEBOARD_PROGRAM, false, anInstance},
        {VOICEHUBMGR_PROGRAM, false, anInstance},
        {VELLDAPMANAGER_PROGRAM, false, anInstance},
    };
    for (const auto& run : runs) {
        const std::string name = fs::path(run.program).filename().string();
        const std::vector<std::string> switches =
            run.install ? std::vector<std::string>{"-INSTALL"} : std::vector<std::string>{};
        const fs::path errors = folder_ / (name + ".err");
        for (const auto& place : places) {
            SCOPED_TRACE(name + (run.install ? " -INSTALL " : " ") + place.what);
            platform::Process child;
            ASSERT_TRUE(start(child, run.program, place.root, errors, false, switches)) << child.error();
            const auto status = child.wait(30'000);
            if (!status) {
                child.kill(SIGKILL);
                child.wait(30'000);
            }
            EXPECT_TRUE(status && status->exited && status->exitCode == 1) << "it was not refused";
            EXPECT_NE(readText(errors).find(place.said), std::string::npos) << readText(errors);
            EXPECT_EQ(listing(theirs), (std::map<std::string, uid_t>{}));
            EXPECT_EQ(listing(target), (std::map<std::string, uid_t>{}));
            EXPECT_EQ(listing(shared).size(), 2u);
        }
        SCOPED_TRACE(name + (run.install ? " -INSTALL" : "") + " where root's link leads");
        const std::string made = name + (run.install ? "-installed" : "");
        const fs::path root = shared / "root's" / made;
        platform::Process child;
        ASSERT_TRUE(start(child, run.program, root, errors, false, switches)) << child.error();
        if (run.install) {
            const auto status = child.wait(30'000);
            ASSERT_TRUE(status) << "it did not end";
            EXPECT_TRUE(status->exited && status->exitCode == 0) << readText(errors);
        } else {
            EXPECT_TRUE(runUntil(child, [&] { return run.ready(root); })) << readText(errors);
        }
        EXPECT_TRUE(fs::is_directory(mine / made));
    }
}

// A data root whose owner has no account: each service refuses to run there as root, having made
// nothing in it.
TEST_F(RootOnAnotherAccountsRoot, EachServiceRefusesARootWhoseOwnerHasNoAccountHavingMadeNothing) {
    uid_t owner = 4'000'000;
    while (::getpwuid(owner) != nullptr)
        ++owner;
    for (const char* program : {VOICEHUB_PROGRAM, VELLDAPSERVER_PROGRAM}) {
        const std::string name = fs::path(program).filename().string();
        SCOPED_TRACE(name);
        const fs::path root = folder_ / name, errors = folder_ / (name + ".err");
        fs::create_directory(root);
        ASSERT_EQ(::chown(root.c_str(), owner, owner), 0);
        platform::Process child;
        ASSERT_TRUE(start(child, program, root, errors)) << child.error();
        const auto status = child.wait(30'000);
        ASSERT_TRUE(status) << "it did not end";
        EXPECT_TRUE(status->exited && status->exitCode == 1);
        EXPECT_NE(
            readText(errors).find("is owned by uid " + std::to_string(owner) + ", as whom it cannot run"),
            std::string::npos)
            << readText(errors);
        EXPECT_EQ(listing(root), (std::map<std::string, uid_t>{}));
    }
}

// As root on root's own data root, a database file anyone may write is refused: the sync service
// goes on without it and says which and why on its standard error and in its run log.
TEST_F(RootOnAnotherAccountsRoot, TheSyncServiceSaysWhyADatabaseIsNotUsed) {
    const fs::path root = folder_ / "roots-own", errors = folder_ / "refused.err";
    makeSyncRoot(root);
    ASSERT_EQ(::chmod((root / "VelSyncConfig.db").c_str(), 0666), 0);
    platform::Process child;
    ASSERT_TRUE(start(child, VELLDAPSERVER_PROGRAM, root, errors)) << child.error();
    EXPECT_TRUE(runUntil(child, [&] { return serviceRunning(root); })) << readText(errors);
    const std::string why = "the configuration database (data source VelSync Config) is not used: ",
                      file =
                          "the database file " + (root / "VelSyncConfig.db").string() +
                          " is not opened as root, since another account may change what that name opens: ",
                      todo = "Run the program as the account that owns it, or give it to root";
    for (const fs::path& said : {errors, root / "Log" / "LDAPRun.log"}) {
        const std::string text = readText(said);
        EXPECT_NE(text.find(why), std::string::npos) << said << ": " << text;
        EXPECT_NE(text.find(file), std::string::npos) << said << ": " << text;
        EXPECT_NE(text.find(todo), std::string::npos) << said << ": " << text;
    }
}

} // namespace
