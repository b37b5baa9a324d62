// What root starts when another account may write the unit folder, or a folder above it, and swaps
// links there while root reads the unit: never that account's unit; and what root's install gives
// that account while it swaps names in the data root: nothing outside it (docs/managers.md, "What
// a manager trusts").
#include "platform/service.h"
#include "platform/testing/other_account.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

class UnitLinks : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0 || !platform::testing::otherAccount())
            GTEST_SKIP() << "needs root and the account nobody, to hand files to another account";
        char name[] = "/tmp/unit_links_XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
        ASSERT_EQ(::chmod(name, 0755), 0);
        for (const char* env : {"CALLPLEXA_UNITDIR", "CALLPLEXA_ROOT", "CALLPLEXA_SERVICE_USER"})
            if (const char* v = std::getenv(env))
                saved_.emplace_back(env, v);
        ::setenv("CALLPLEXA_ROOT", (dir_ / "root").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("CALLPLEXA_UNITDIR");
        ::unsetenv("CALLPLEXA_ROOT");
        ::unsetenv("CALLPLEXA_SERVICE_USER");
        for (const auto& [env, value] : saved_)
            ::setenv(env.c_str(), value.c_str(), 1);
        if (!dir_.empty())
            fs::remove_all(dir_);
    }
    // A unit running `program` as `user` at `file`, given to the other account when `theirs`.
    static void writeUnit(const fs::path& file, const std::string& program, const std::string& user,
                          bool theirs) {
        std::ofstream(file) << "[Service]\nUser=" << user << "\nExecStart=" << program << "\n";
        if (theirs)
            EXPECT_TRUE(platform::testing::giveToOtherAccount(file));
    }
    static fs::path folder(const fs::path& p, bool theirs) {
        fs::create_directories(p);
        if (theirs)
            EXPECT_TRUE(platform::testing::giveToOtherAccount(p));
        return p;
    }

    fs::path dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i)
        ::usleep(5000);
    return done();
}

} // namespace

// The other account turns a link at the unit file, or at the unit folder itself, between a unit of
// root's and one of its own (User=root) while root reads the unit 200 times: its unit is never
// taken, and every refusal names the link.
TEST_F(UnitLinks, NoSwappedUnitIsEverTaken) {
    const std::string unitName = "vel-test-service.service";
    const fs::path theirs = folder(dir_ / "theirs", true), own = folder(dir_ / "theirs" / "own", true);
    const fs::path roots = folder(dir_ / "roots", false);
    writeUnit(roots / unitName, "/bin/true", "nobody", false);
    writeUnit(own / unitName, "/bin/sh", "root", true);
    struct Case {
        const char* what;
        fs::path unitFolder, link;
        std::vector<std::string> targets;
    } cases[] = {
        {"at the unit file",
         theirs,
         theirs / unitName,
         {(roots / unitName).string(), (own / unitName).string()}},
        {"at the unit folder", theirs / "units", theirs / "units", {roots.string(), own.string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("CALLPLEXA_UNITDIR", c.unitFolder.c_str(), 1);
        ServiceRecord record;
        record.name = "Vel Test Service";
        record.unitFile = c.unitFolder / unitName;
        platform::testing::LinkSwapper swapper(c.link, c.targets);
        ASSERT_TRUE(eventually([&] { return swapper.started(c.link); }));
        int theirsTaken = 0, refused = 0;
        for (int i = 0; i < 200; ++i) {
            ServiceError error = ServiceError::None;
            std::string fault;
            if (const auto unit = trustedServiceUnit(record, error, fault))
                theirsTaken += unit->executable == "/bin/sh";
            else
                refused +=
                    error == ServiceError::Untrusted &&
                    fault.find(c.link.string() + " is a link in " + theirs.string()) != std::string::npos;
        }
        EXPECT_EQ(theirsTaken, 0);
        EXPECT_EQ(refused, 200);
    }
}

namespace {

// Every entry under `folder` (itself included) with its owner and mode, not following a link.
std::map<std::string, std::pair<uid_t, mode_t>> ownersIn(const fs::path& folder) {
    std::map<std::string, std::pair<uid_t, mode_t>> out;
    const auto add = [&](const fs::path& p) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) == 0)
            out[p.string()] = {st.st_uid, st.st_mode};
    };
    add(folder);
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        add(entry.path());
    return out;
}

// Runs `act` as the other account, in a child of its own; true when it succeeded.
bool asOtherAccount(const std::function<bool()>& act) {
    const struct passwd* other = platform::testing::otherAccount();
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::setgid(other->pw_gid) == 0 && ::setuid(other->pw_uid) == 0 && act() ? 0 : 1);
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const char* const kService = "Vel Test Service";

} // namespace

// Root installs for the other account 50 times while that account exchanges `Log` and `Trace` (the
// data root is its own) with links to a folder of root's outside, or, where the data root's parent
// is its own, the data root itself: nothing outside the data root changes. Under a parent of the
// account's the install is refused, naming the folder, before anything is written or given.
TEST_F(UnitLinks, AnInstallGivesNothingOutsideTheDataRoot) {
    const fs::path secret = folder(dir_ / "secret", false);
    fs::create_directories(secret / "inner");
    for (const fs::path& file : {secret / "key", secret / "inner" / "key"})
        std::ofstream(file) << "root's own\n";
    ASSERT_EQ(::chmod(secret.c_str(), 0700), 0);
    for (const fs::path& file : {secret / "key", secret / "inner" / "key"})
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    const auto before = ownersIn(secret);
    ::setenv("CALLPLEXA_UNITDIR", folder(dir_ / "units", false).c_str(), 1);
    const ServiceInfo info{kService, "", "nobody", {"Log", "Trace", "Trace/deep", "registry.txt"}};

    struct Case {
        const char* what;
        fs::path parent;
        bool parentTheirs;
        std::vector<std::string> swapped; // names in the data root (or, "", the data root itself)
    } cases[] = {
        {"Log and Trace swapped", dir_ / "ours", false, {"Log", "Trace"}},
        {"the data root swapped in a folder of the account's", dir_ / "theirs", true, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = folder(c.parent, c.parentTheirs) / "root";
        ::setenv("CALLPLEXA_ROOT", root.c_str(), 1);
        folder(root / "Trace" / "deep", true);
        for (const fs::path& p : {root, root / "Trace", root / "Log"})
            ASSERT_TRUE(platform::testing::giveToOtherAccount(folder(p, true)));
        std::vector<std::pair<fs::path, fs::path>> pairs;
        for (const std::string& name : c.swapped) {
            const fs::path at = name.empty() ? root : root / name, link = at.string() + ".swap";
            fs::create_symlink(secret, link);
            ASSERT_TRUE(platform::testing::giveToOtherAccount(link));
            pairs.emplace_back(at, link);
        }
        if (c.parentTheirs) {
            // Refused before the swaps too, and nothing is left in the data root.
            std::string detail;
            EXPECT_EQ(installService(info, "/bin/true", {}, &detail), ServiceError::Untrusted);
            EXPECT_NE(detail.find(c.parent.string() + " is owned by nobody (uid "), std::string::npos)
                << detail;
            EXPECT_NE(detail.find(" with mode 0755 (a folder above " + root.string() + ")"),
                      std::string::npos)
                << detail;
            EXPECT_FALSE(fs::exists(root / "services"));
            EXPECT_FALSE(fs::exists(root / "registry.txt"));
            EXPECT_FALSE(fs::exists(dir_ / "units" / "vel-test-service.service"));
        }
        platform::testing::NameSwapper swapper(pairs);
        ASSERT_TRUE(swapper.started());
        int installed = 0, refused = 0;
        for (int i = 0; i < 50; ++i) {
            std::string detail;
            const ServiceError error = installService(info, "/bin/true", {}, &detail);
            if (error == ServiceError::None) {
                ++installed;
                EXPECT_EQ(uninstallService(kService, &detail), ServiceError::None) << detail;
            } else {
                // The parent named as the folder at fault, or as the one holding the link.
                const bool named =
                    detail.find(c.parent.string() + " is owned by nobody") != std::string::npos ||
                    detail.find(" is a link in " + c.parent.string() + ", which is owned by nobody") !=
                        std::string::npos;
                refused += error == ServiceError::Untrusted && named;
                EXPECT_TRUE(named) << detail;
            }
        }
        EXPECT_EQ(installed, c.parentTheirs ? 0 : 50);
        EXPECT_EQ(refused, c.parentTheirs ? 50 : 0);
        EXPECT_EQ(ownersIn(secret), before);
    }
}

// What another account links into the data root, or makes there, is not given: a second hard link
// to a file of root's outside, a link, a FIFO. Each is named, and the rest is given.
TEST_F(UnitLinks, AnInstallGivesNoLinkedOrSpecialFile) {
    const fs::path outside = dir_ / "shared.txt";
    std::ofstream(outside) << "root's, open to all\n";
    ASSERT_EQ(::chmod(outside.c_str(), 0666), 0);
    const fs::path root = dir_ / "root", log = root / "Log";
    ASSERT_TRUE(platform::testing::giveToOtherAccount(folder(root, false)));
    ASSERT_TRUE(platform::testing::giveToOtherAccount(folder(log, false)));
    std::ofstream(log / "own.txt") << "the service's\n";
    fs::create_symlink(outside, log / "link");
    ASSERT_EQ(::mkfifo((log / "pipe").c_str(), 0600), 0);
    ASSERT_TRUE(asOtherAccount([&] {
        return ::link(outside.c_str(), (root / "odbc.ini").c_str()) == 0 &&
               ::link(outside.c_str(), (log / "run.log").c_str()) == 0;
    }));
    ::setenv("CALLPLEXA_UNITDIR", folder(dir_ / "units", false).c_str(), 1);
    std::string detail;
    ASSERT_EQ(installService({kService, "", "nobody", {"odbc.ini", "Log"}}, "/bin/true", {}, &detail),
              ServiceError::None)
        << detail;
    const uid_t nobody = platform::testing::otherAccount()->pw_uid;
    EXPECT_EQ(platform::testing::ownerOf(outside), 0u);
    EXPECT_EQ(platform::testing::ownerOf(log / "link"), 0u);
    EXPECT_EQ(platform::testing::ownerOf(log / "pipe"), 0u);
    EXPECT_EQ(platform::testing::ownerOf(log / "own.txt"), nobody);
    EXPECT_EQ(platform::testing::ownerOf(log), nobody);
    EXPECT_EQ(platform::testing::ownerOf(root / "services"), nobody);
    for (const std::string& named : {(root / "odbc.ini").string() + " (a file with a second hard link)",
                                     (log / "run.log").string() + " (a file with a second hard link)",
                                     (log / "link").string() + " (a link)",
                                     (log / "pipe").string() + " (neither a regular file nor a folder)"})
        EXPECT_NE(detail.find(named), std::string::npos) << named << "\n" << detail;
    EXPECT_EQ(detail.rfind("not given to nobody: ", 0), 0u) << detail;
    EXPECT_EQ(uninstallService(kService), ServiceError::None);
}

// What the service writes named by path, as a service's settings name its folders: a folder inside
// the data root is given with what is in it, as its relative name would be; a folder outside it
// (named as it is, or through "..") and `services` (its record stays root's) are not, and the
// install names each and why.
TEST_F(UnitLinks, AnInstallGivesTheNamedFoldersInsideTheDataRootAlone) {
    const fs::path root = dir_ / "root", outside = folder(dir_ / "phrases", false);
    const fs::path scripts = folder(root / "scripts", false);
    std::ofstream(scripts / "000001.scp") << "[END]\n";
    std::ofstream(outside / "000001.wav") << "RIFF\n";
    ::setenv("CALLPLEXA_UNITDIR", folder(dir_ / "units", false).c_str(), 1);
    const std::vector<std::string> named = {scripts.string() + "/", outside.string(),
                                            (root / ".." / "phrases").string(), (root / "services").string()};
    std::string detail;
    ASSERT_EQ(installService({kService, "", "nobody", named}, "/bin/true", {}, &detail), ServiceError::None)
        << detail;
    const uid_t nobody = platform::testing::otherAccount()->pw_uid;
    EXPECT_EQ(platform::testing::ownerOf(scripts), nobody);
    EXPECT_EQ(platform::testing::ownerOf(scripts / "000001.scp"), nobody);
    EXPECT_EQ(platform::testing::ownerOf(outside), 0u);
    EXPECT_EQ(platform::testing::ownerOf(outside / "000001.wav"), 0u);
    EXPECT_EQ(platform::testing::ownerOf(root / "services"), nobody);
    EXPECT_EQ(platform::testing::ownerOf(root / "services" / "vel-test-service.ini"), 0u);
    EXPECT_EQ(detail, "not given to nobody: " + outside.string() + " (outside the data root " +
                          root.string() + "), " + (root / ".." / "phrases").string() +
                          " (outside the data root " + root.string() + "), " + (root / "services").string() +
                          " (in services, whose records stay root's)");
    EXPECT_EQ(uninstallService(kService), ServiceError::None);
}
