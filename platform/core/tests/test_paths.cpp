#include "platform/log_file.h"
#include "platform/paths.h"
#include "platform/testing/file_size_limit.h"
#include "platform/testing/other_account.h"
#include "platform/testing/special_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/paths_test_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        saveEnv("CALLPLEXA_ROOT");
        saveEnv("CALLPLEXA_LIBDIR");
        saveEnv("HOME");
    }
    void TearDown() override {
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        fs::remove_all(dir_);
    }
    void saveEnv(const char* name) {
        const char* v = std::getenv(name);
        saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    static void touch(const fs::path& p) { std::ofstream(p) << "x"; }

    fs::path dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

unsigned modeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

} // namespace

TEST_F(PathsTest, DataRootComesFromTheEnvironmentAndIsCreatedPrivate) {
    ::setenv("CALLPLEXA_ROOT", (dir_ / "root").c_str(), 1);
    EXPECT_EQ(dataRoot(), dir_ / "root");
    EXPECT_EQ(programFolder(), dir_ / "root");
    EXPECT_EQ(modeOf(dir_ / "root"), 0700u);

    ::unsetenv("CALLPLEXA_ROOT");
    ::setenv("HOME", dir_.c_str(), 1);
    EXPECT_EQ(dataRoot(), dir_ / ".callplexa");
    EXPECT_EQ(modeOf(dir_ / ".callplexa"), 0700u);

    ::setenv("CALLPLEXA_ROOT", (dir_ / "missing" / "root").c_str(), 1);
    EXPECT_THROW(dataRoot(), fs::filesystem_error);

    // A relative root is the folder under the current one, answered absolute.
    const fs::path here = fs::current_path();
    fs::current_path(dir_);
    ::setenv("CALLPLEXA_ROOT", "relative", 1);
    const fs::path relative = dataRoot();
    fs::current_path(here);
    EXPECT_EQ(relative, dir_ / "relative");
    EXPECT_TRUE(fs::is_directory(dir_ / "relative"));
}

TEST_F(PathsTest, LibraryFolderIsTheExecutablesUnlessSet) {
    ::unsetenv("CALLPLEXA_LIBDIR");
    EXPECT_EQ(libraryFolder(), fs::canonical("/proc/self/exe").parent_path());
    ::setenv("CALLPLEXA_LIBDIR", "/opt/lib", 1);
    EXPECT_EQ(libraryFolder(), fs::path("/opt/lib"));
}

TEST_F(PathsTest, NormaliseMapsSettingsPathsUnderTheBase) {
    const fs::path base = "/data/root";
    const std::pair<std::string, fs::path> cases[] = {
        {"Log\\Log.Txt", base / "Log/Log.Txt"},
        {"Log/Log.Txt", base / "Log/Log.Txt"},
        {"C:\\Program Files\\Trace\\t.txt", base / "Program Files/Trace/t.txt"},
        {"d:rel\\x", base / "rel/x"},
        {"\\Sounds\\ring.wav", base / "Sounds/ring.wav"},
        {"\\\\server\\share\\f.txt", base / "server/share/f.txt"},
        {"/var/log/x.log", "/var/log/x.log"},
        {"", base},
    };
    for (const auto& [in, want] : cases)
        EXPECT_EQ(normalisePath(in, base), want) << in;
}

TEST_F(PathsTest, ConfineRefusesEveryWayOut) {
    fs::create_directories(dir_ / "base" / "sub");
    fs::create_directories(dir_ / "outside");
    fs::create_directory_symlink(dir_ / "outside", dir_ / "base" / "link");
    const fs::path base = dir_ / "base";
    const std::pair<std::string, std::optional<fs::path>> cases[] = {
        {"sub\\a.wav", base / "sub/a.wav"},
        {"sub\\..\\b.wav", base / "b.wav"},
        {"C:\\sub\\c.wav", base / "sub/c.wav"},
        {"new\\deeper\\d.wav", base / "new/deeper/d.wav"},
        {"", base},
        {"..\\x", std::nullopt},
        {"sub\\..\\..\\x", std::nullopt},
        {"C:\\..\\x", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"link\\secret", std::nullopt},
        {"..\\base2\\x", std::nullopt}, // a sibling whose name starts like the base
    };
    for (const auto& [in, want] : cases)
        EXPECT_EQ(confinePath(base, in), want) << in;
}

TEST_F(PathsTest, FileLookupIgnoresCaseAndPrefersTheExactSpelling) {
    touch(dir_ / "Script.SCP");
    touch(dir_ / "\xC9t\xE9.txt"); // Windows-1252 capital and small e-acute
    EXPECT_EQ(findFileNoCase(dir_, "script.scp"), dir_ / "Script.SCP");
    EXPECT_EQ(findFileNoCase(dir_, "SCRIPT.scp"), dir_ / "Script.SCP");
    EXPECT_EQ(findFileNoCase(dir_, "\xE9T\xC9.TXT"), dir_ / "\xC9t\xE9.txt");
    EXPECT_EQ(findFileNoCase(dir_, "missing.scp"), std::nullopt);

    touch(dir_ / "script.scp");
    EXPECT_EQ(findFileNoCase(dir_, "script.scp"), dir_ / "script.scp");
    EXPECT_EQ(fileNoCase(dir_, "other.SCP"), dir_ / "other.SCP");
    // Two spellings on disk already: the choice is stable (the smallest name).
    EXPECT_EQ(fileNoCase(dir_, "SCRIPT.SCP"), dir_ / "Script.SCP");
}

TEST_F(PathsTest, OnlyRegularFilesAreReadOrWrittenAndNoLinkIsFollowed) {
    const fs::path target = dir_ / "target";
    std::ofstream(target) << "kept";
    fs::create_symlink(target, dir_ / "link");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder");
    std::string text;
    for (const char* name : {"link", "fifo", "folder"}) {
        // Neither returns while a FIFO waits for its peer: the test would hang here.
        EXPECT_FALSE(readRegularFile(dir_ / name, 100, text)) << name;
        EXPECT_TRUE(text.empty()) << name;
        EXPECT_FALSE(writeRegularFile(dir_ / name, "written")) << name;
        EXPECT_EQ(openRegularFile(dir_ / name, O_RDONLY), -1) << name;
    }
    ASSERT_TRUE(readRegularFile(target, 100, text));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(fs::is_symlink(dir_ / "link"));

    ASSERT_TRUE(writeRegularFile(dir_ / "new", "longer text"));
    ASSERT_TRUE(writeRegularFile(dir_ / "new", "short"));
    ASSERT_TRUE(readRegularFile(dir_ / "new", 5, text));
    EXPECT_EQ(text, "short");
    EXPECT_FALSE(readRegularFile(dir_ / "new", 4, text)); // over the cap
    EXPECT_TRUE(text.empty());
}

// The whole read and the copy of a data root's files take only regular files: a FIFO or a socket at
// either end is refused at once (nothing made, the special file left), and so, as root, is a link
// that another account may change.
TEST_F(PathsTest, WholeReadsAndCopiesTakeOnlyRegularFiles) {
    using platform::testing::SpecialFile;
    std::ofstream(dir_ / "source") << "kept";
    std::string text;
    for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::Socket}) {
        SCOPED_TRACE(platform::testing::specialFileName(kind));
        const fs::path special = dir_ / "special";
        ASSERT_TRUE(platform::testing::makeSpecialFile(special, kind));
        EXPECT_FALSE(readFileForReading(special, 100, text));
        EXPECT_NE(openFaultText(errno).find("not a regular file"), std::string::npos) << std::strerror(errno);
        EXPECT_FALSE(copyFileForWriting(special, dir_ / "copy", false));
        EXPECT_FALSE(fs::exists(dir_ / "copy"));
        for (const bool replace : {false, true})
            EXPECT_FALSE(copyFileForWriting(dir_ / "source", special, replace));
        EXPECT_FALSE(fs::is_regular_file(special));
    }
    ASSERT_TRUE(copyFileForWriting(dir_ / "source", dir_ / "copy", false, 0600));
    ASSERT_TRUE(readFileForReading(dir_ / "copy", 100, text));
    EXPECT_EQ(text, "kept");
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "copy").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ofstream(dir_ / "source") << "newer";
    EXPECT_FALSE(copyFileForWriting(dir_ / "source", dir_ / "copy", false)); // there already
    ASSERT_TRUE(copyFileForWriting(dir_ / "source", dir_ / "copy", true));
    ASSERT_TRUE(readFileForReading(dir_ / "copy", 100, text));
    EXPECT_EQ(text, "newer");
    EXPECT_FALSE(readFileForReading(dir_ / "copy", 4, text)); // over the cap
    EXPECT_EQ(errno, EFBIG);

    if (::geteuid() != 0 || !platform::testing::otherAccount())
        return; // the links of another account need root and the account nobody
    const fs::path theirs = dir_ / "theirs";
    fs::create_directory(theirs);
    ASSERT_TRUE(platform::testing::giveToOtherAccount(theirs));
    fs::create_symlink(dir_ / "source", theirs / "link");
    EXPECT_FALSE(readFileForReading(theirs / "link", 100, text));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_FALSE(copyFileForWriting(theirs / "link", dir_ / "copy2", false));
    EXPECT_FALSE(copyFileForWriting(dir_ / "copy", theirs / "link", true));
    ASSERT_TRUE(readFileForReading(dir_ / "source", 100, text));
    EXPECT_EQ(text, "newer");
}

namespace {

std::string contentsOf(const fs::path& file) {
    std::string text;
    EXPECT_TRUE(readRegularFile(file, 1 << 20, text)) << file;
    return text;
}

} // namespace

// A crash while a file is rewritten leaves the old contents whole; a rewrite keeps the file's
// mode and leaves nothing beside it.
TEST_F(PathsTest, ARewriteIsWholeOrNotAtAll) {
    const fs::path file = dir_ / "store.scp";
    const std::string before(3000, 'o'), after(8000, 'n');
    ASSERT_TRUE(writeRegularFile(file, before));
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    EXPECT_TRUE(platform::testing::crashesMidWrite([&] { writeRegularFile(file, after); }, 4096));
    EXPECT_EQ(contentsOf(file), before);

    // What the killed writer left goes with the next store; the temporary file of a writer that
    // still runs, and names that only look alike, stay.
    const fs::path live = dir_ / ("store.scp.new" + std::to_string(::getppid()) + "-0");
    const fs::path alike = dir_ / "store.scp.newer";
    for (const fs::path& p : {live, alike})
        std::ofstream(p) << "not the store's";
    ASSERT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4);
    ASSERT_TRUE(writeRegularFile(file, after));
    EXPECT_EQ(contentsOf(file), after);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{"store.scp", "store.scp.new" + std::to_string(::getppid()) + "-0",
                                        "store.scp.newer"}));
    for (const fs::path& p : {live, alike})
        fs::remove(p);
    ASSERT_TRUE(replaceFile(dir_ / "new", "text", 0600));
    ASSERT_EQ(::stat((dir_ / "new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

namespace {

// Waits, with a generous bound, until `done` holds.
template <class Done> bool eventually(Done done) {
    for (int i = 0; i < 2000; ++i) {
        if (done())
            return true;
        ::usleep(5000);
    }
    return done();
}

} // namespace

// The path is judged as written: a link counts as part of the folder that holds it, so another
// account's folder, or a link another account made in a shared folder, never decides what is read;
// a link in a folder of root's is followed and its target judged the same way.
TEST_F(PathsTest, ALinkIsJudgedByTheFolderThatHoldsIt) {
    if (::geteuid() != 0 || !platform::testing::otherAccount())
        GTEST_SKIP() << "needs root and the account nobody, to hand files to another account";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const fs::path mine = dir_ / "mine", theirs = dir_ / "theirs", shared = dir_ / "shared";
    for (const fs::path& p : {mine, theirs, shared})
        fs::create_directory(p);
    ASSERT_TRUE(platform::testing::giveToOtherAccount(theirs));
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    std::ofstream(mine / "list") << "root's";
    std::ofstream(theirs / "list") << "theirs";
    ASSERT_TRUE(platform::testing::giveToOtherAccount(theirs / "list"));
    const auto link = [](const fs::path& target, const fs::path& at, bool theirsToo = false) {
        fs::create_symlink(target, at);
        if (theirsToo)
            EXPECT_TRUE(platform::testing::giveToOtherAccount(at));
        return at;
    };
    struct Case {
        const char* what;
        fs::path path;
        std::string fault; // a part of the refusal; empty when the path may be used
    } cases[] = {
        {"a link in a folder of another account's, to a list of root's",
         link(mine / "list", theirs / "odbcinst.ini"),
         (theirs / "odbcinst.ini").string() + " is a link in " + theirs.string() +
             ", which is owned by nobody"},
        {"a folder reached through a link in another account's folder", link(mine, theirs / "units") / "list",
         (theirs / "units").string() + " is a link in " + theirs.string()},
        {"a link another account made in a shared folder", link(mine / "list", shared / "theirs", true),
         (shared / "theirs").string() + " is a link owned by nobody (uid "},
        {"a link root made in a shared folder", link(mine / "list", shared / "root's"), ""},
        {"a link in root's folder", link("list", mine / "same"), ""},
        {"a link in root's folder, through ..", link("../mine/./list", mine / "up"), ""},
        {"a link in root's folder into another account's", link(theirs / "list", mine / "there"),
         theirs.string() + " is owned by nobody (uid "},
        {"a loop of links", link(mine / "loop", mine / "loop"), "Too many levels of symbolic links"},
        {"another account's file", theirs / "list", theirs.string() + " is owned by nobody (uid "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string why = untrustedFileFault(c.path);
        std::string text, fault;
        const bool read = readTrustedFile(c.path, 100, text, fault);
        EXPECT_EQ(fault, why);
        if (c.fault.empty()) {
            EXPECT_EQ(why, "");
            EXPECT_TRUE(read);
            EXPECT_EQ(text, "root's");
        } else {
            EXPECT_THAT(why, ::testing::HasSubstr(c.fault));
            EXPECT_FALSE(read);
            EXPECT_EQ(text, "");
        }
    }
    // The refusal of a link says what to change: the folder's owner and mode.
    EXPECT_THAT(
        untrustedFileFault(theirs / "odbcinst.ini"),
        ::testing::EndsWith("with mode 0755: only root may own a folder that holds a link, and no one else "
                            "may write it"));
}

// Root makes a missing data root only in a folder whose way from "/" no other account can change,
// judged as a file root reads is judged: elsewhere it is refused, naming what fails, and nothing
// is made there or where a link leads. One that exists is taken as it is.
TEST_F(PathsTest, RootMakesADataRootOnlyWhereNoOtherAccountCouldLeadIt) {
    if (::geteuid() != 0 || !platform::testing::otherAccount())
        GTEST_SKIP() << "needs root and the account nobody, to hand files to another account";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const fs::path mine = dir_ / "mine", theirs = dir_ / "theirs", shared = dir_ / "shared",
                   open = dir_ / "open", target = dir_ / "target";
    for (const fs::path& p : {mine, theirs, shared, open, target, theirs / "made"})
        fs::create_directory(p);
    for (const fs::path& p : {theirs, theirs / "made"})
        ASSERT_TRUE(platform::testing::giveToOtherAccount(p));
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    fs::create_symlink(target, theirs / "link");
    fs::create_symlink(target, shared / "theirs");
    ASSERT_TRUE(platform::testing::giveToOtherAccount(shared / "theirs"));
    fs::create_symlink(target, shared / "root's");
    fs::create_symlink(theirs, mine / "there");
    const std::string nobody =
        "nobody (uid " + std::to_string(platform::testing::otherAccount()->pw_uid) + ")";
    struct Case {
        const char* what;
        fs::path root;
        std::string fault; // a part of the refusal; empty where it is made
    } cases[] = {
        {"under another account's folder", theirs / "root",
         theirs.string() + " is owned by " + nobody + " with mode 0755 (a folder above " +
             (theirs / "root").string() + "): only root may own it"},
        {"through a link in another account's folder", theirs / "link" / "root",
         (theirs / "link").string() + " is a link in " + theirs.string() + ", which is owned by " + nobody},
        {"through a link another account made in a shared folder", shared / "theirs" / "root",
         (shared / "theirs").string() + " is a link owned by " + nobody + " in the shared folder " +
             shared.string() + " (mode 1777)"},
        {"through root's link into another account's folder", mine / "there" / "root",
         theirs.string() + " is owned by " + nobody},
        {"in a folder anyone may write", open / "root",
         open.string() + " is owned by root (uid 0) with mode 0777"},
        {"through a link root made in a shared folder", shared / "root's" / "root", ""},
        {"in a shared folder", shared / "root", ""},
        {"in root's folder", mine / "root", ""},
        {"already made, in another account's folder", theirs / "made", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("CALLPLEXA_ROOT", c.root.c_str(), 1);
        const std::string fault = dataRootPlaceFault();
        if (c.fault.empty()) {
            EXPECT_EQ(fault, "");
            EXPECT_EQ(dataRoot(), c.root);
            EXPECT_TRUE(fs::is_directory(c.root));
            continue;
        }
        EXPECT_THAT(fault, ::testing::StartsWith("the data root " + c.root.string() + " does not exist, "));
        EXPECT_THAT(fault, ::testing::HasSubstr(c.fault));
        try {
            dataRoot();
            ADD_FAILURE() << "made";
        } catch (const fs::filesystem_error& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(fault));
        }
        EXPECT_FALSE(fs::exists(c.root));
        EXPECT_TRUE(fs::is_empty(target));
    }
    EXPECT_TRUE(fs::is_directory(target / "root")); // where root's link leads
    // A missing folder on the way is no refusal: the data root cannot be made, as for anyone.
    ::setenv("CALLPLEXA_ROOT", (mine / "missing" / "root").c_str(), 1);
    EXPECT_EQ(dataRootPlaceFault(), "");
    EXPECT_THROW(dataRoot(), fs::filesystem_error);
}

// Another account swapping a link at the file and at a folder, while root reads 200 times: not
// once is what it chose read, and each refusal names the link.
TEST_F(PathsTest, NoSwappedLinkIsEverRead) {
    if (::geteuid() != 0 || !platform::testing::otherAccount())
        GTEST_SKIP() << "needs root and the account nobody, to hand files to another account";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const fs::path mine = dir_ / "mine", theirs = dir_ / "theirs";
    fs::create_directory(mine);
    fs::create_directory(theirs);
    fs::create_directory(theirs / "own");
    std::ofstream(mine / "list") << "root's";
    std::ofstream(theirs / "own" / "list") << "theirs";
    for (const fs::path& p : {theirs, theirs / "own", theirs / "own" / "list"})
        ASSERT_TRUE(platform::testing::giveToOtherAccount(p));
    struct Case {
        const char* what;
        fs::path link, read;
        std::vector<std::string> targets;
    } cases[] = {
        {"at the file",
         theirs / "list",
         theirs / "list",
         {(mine / "list").string(), (theirs / "own/list").string()}},
        {"at a folder", theirs / "dir", theirs / "dir" / "list", {mine.string(), (theirs / "own").string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::testing::LinkSwapper swapper(c.link, c.targets);
        ASSERT_TRUE(eventually([&] { return swapper.started(c.link); }));
        int theirsRead = 0, refused = 0;
        for (int i = 0; i < 200; ++i) {
            std::string text, fault;
            if (readTrustedFile(c.read, 100, text, fault))
                theirsRead += text == "theirs";
            else
                refused +=
                    fault.find(c.link.string() + " is a link in " + theirs.string()) != std::string::npos;
        }
        EXPECT_EQ(theirsRead, 0);
        EXPECT_EQ(refused, 200);
    }
}

// A program run as root writes its logs and rewrites its files in a data root another account may
// own: a link that account planted at the file, or at a folder on the way, is left alone and
// nothing is written where it leads; a file of that account's it rewrites stays that account's.
TEST_F(PathsTest, WritersLeaveAnotherAccountsLinksAlone) {
    if (::geteuid() != 0 || !platform::testing::otherAccount())
        GTEST_SKIP() << "needs root and the account nobody, to hand files to another account";
    const fs::path root = dir_ / "root", outside = dir_ / "outside";
    fs::create_directory(root);
    fs::create_directory(outside);
    std::ofstream(outside / "secret") << "root only";
    ASSERT_EQ(::chmod((outside / "secret").c_str(), 0600), 0);
    ASSERT_TRUE(platform::testing::giveToOtherAccount(root));
    fs::create_symlink(outside / "secret", root / "AdminLogs.txt");
    fs::create_symlink(outside, root / "Log");
    for (const fs::path& p : {root / "AdminLogs.txt", root / "Log"})
        ASSERT_TRUE(platform::testing::giveToOtherAccount(p));

    EXPECT_FALSE(appendOwnerOnly(root / "AdminLogs.txt", "a start line\n"));
    EXPECT_FALSE(appendOwnerOnly(root / "Log" / "secret", "a trace line\n"));
    EXPECT_FALSE(appendOwnerOnly(root / "Log" / "Trace.Txt", "a trace line\n"));
    EXPECT_FALSE(replaceFile(root / "Log" / "secret", "rewritten"));
    EXPECT_EQ(openFileForWriting(root / "Log" / "new", O_WRONLY | O_CREAT | O_EXCL), -1);
    EXPECT_EQ(errno, ELOOP);
    // A second name of root's file, made in that account's folder.
    fs::create_hard_link(outside / "secret", root / "ServiceLog.txt");
    EXPECT_FALSE(appendOwnerOnly(root / "ServiceLog.txt", "a service line\n"));
    EXPECT_EQ(contentsOf(outside / "secret"), "root only");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    // Nor is another file read through it.
    EXPECT_EQ(openFileForReading(root / "AdminLogs.txt"), -1);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(openFileForReading(root / "Log" / "secret"), -1);
    // A link in the data root's file's place is itself replaced by a rewrite, as before.
    ASSERT_TRUE(replaceFile(root / "AdminLogs.txt", "rewritten"));
    EXPECT_FALSE(fs::is_symlink(root / "AdminLogs.txt"));
    EXPECT_EQ(contentsOf(outside / "secret"), "root only");
    // That account's own file, rewritten by root, stays its own, with its mode.
    std::ofstream(root / "settings.ini") << "old";
    ASSERT_EQ(::chmod((root / "settings.ini").c_str(), 0600), 0);
    ASSERT_TRUE(platform::testing::giveToOtherAccount(root / "settings.ini"));
    ASSERT_TRUE(replaceFile(root / "settings.ini", "new"));
    struct stat st {};
    ASSERT_EQ(::lstat((root / "settings.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, platform::testing::otherAccount()->pw_uid);
    EXPECT_EQ(st.st_gid, platform::testing::otherAccount()->pw_gid);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(contentsOf(root / "settings.ini"), "new");
    // Root's own links are followed, as a user who links a log elsewhere means it.
    fs::create_directory(dir_ / "logs");
    fs::create_symlink(dir_ / "logs", dir_ / "mine");
    EXPECT_TRUE(appendOwnerOnly(dir_ / "mine" / "DSKlog.txt", "line\n"));
    EXPECT_EQ(contentsOf(dir_ / "logs" / "DSKlog.txt"), "line\n");
    fs::create_symlink(dir_ / "logs" / "DSKlog.txt", dir_ / "logs" / "latest");
    const int fd = openFileForReading(dir_ / "mine" / "latest");
    EXPECT_GE(fd, 0);
    if (fd >= 0)
        ::close(fd);
}
