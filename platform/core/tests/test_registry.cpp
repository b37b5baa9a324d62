#include "platform/registry.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/registry_test_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        file_ = dir_ / "registry.txt";
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void spit(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    }

    fs::path dir_, file_;
};

std::string allBytes() {
    std::string s;
    for (int b = 1; b < 256; ++b)
        s += static_cast<char>(b);
    return s;
}

} // namespace

TEST_F(RegistryTest, ValuesRoundTripThroughTheFile) {
    const std::string tricky = allBytes();
    const std::string oddKey = "Queue Call Colours\\Q%1 [a]\xE9\t";
    {
        Registry reg(file_);
        ASSERT_TRUE(reg.openKey("\\Software\\Vel Systems\\Call Plexa\\Defaults", true));
        reg.writeString("Server Name", "cds1");
        reg.writeDword("Server Port No.", 0x73f);
        reg.writeDword("Max", 0xFFFFFFFFu);
        reg.writeDword("Zero", 0);
        reg.writeString("", "default value");
        reg.writeString("Empty", "");
        reg.writeString(tricky, tricky);
        ASSERT_TRUE(reg.openKey(oddKey, true));
        reg.writeString("x", "y");
    }
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = slurp(file_);
    EXPECT_NE(text.find("[Software\\Vel Systems\\Call Plexa\\Defaults]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Server Name\"=\"cds1\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"Server Port No.\"=dword:0000073f\n"), std::string::npos);

    // A copy has a new identity, so this is a fresh parse rather than the cache.
    fs::copy_file(file_, dir_ / "copy.txt");
    Registry reg(dir_ / "copy.txt");
    ASSERT_TRUE(reg.openKey("\\Software\\Vel Systems\\Call Plexa\\Defaults", false));
    EXPECT_EQ(reg.readString("Server Name"), "cds1");
    EXPECT_EQ(reg.readDword("Server Port No."), 0x73fu);
    EXPECT_EQ(reg.readDword("Max"), 0xFFFFFFFFu);
    EXPECT_EQ(reg.readDword("Zero"), 0u);
    EXPECT_EQ(reg.readString(""), "default value");
    EXPECT_EQ(reg.readString("Empty"), "");
    EXPECT_EQ(reg.readString(tricky), tricky);
    EXPECT_EQ(reg.valueNames(), (std::vector<std::string>{"Server Name", "Server Port No.", "Max", "Zero", "",
                                                          "Empty", tricky}));
    ASSERT_TRUE(reg.openKey(oddKey, false));
    EXPECT_EQ(reg.readString("x"), "y");
    EXPECT_EQ(reg.currentPath(), "\\Software\\Vel Systems\\Call Plexa\\Defaults\\" + oddKey);
}

TEST_F(RegistryTest, ChangesMadeByOthersAreSeenAtOnce) {
    Registry reg(file_);
    reg.openKey("\\Defaults", true);
    reg.writeString("Server Name", "cds1");
    reg.writeDword("Port", 1);
    EXPECT_EQ(reg.readString("Server Name"), "cds1");
    // An edit in place (same file, same size, within the time stamp's granularity).
    std::string text = slurp(file_);
    text.replace(text.find("cds1"), 4, "cds2");
    spit(file_, text);
    EXPECT_EQ(reg.readString("Server Name"), "cds2");
    // Another object's writes.
    Registry other(file_);
    other.openKey("\\Defaults", false);
    other.writeDword("Port", 2);
    EXPECT_EQ(reg.readDword("Port"), 2u);
}

TEST_F(RegistryTest, KeysOpenLikeTheClassicRegistryObject) {
    Registry reg(file_);
    EXPECT_FALSE(reg.openKey("\\Software\\Missing", false));
    EXPECT_EQ(reg.currentPath(), "\\");
    EXPECT_FALSE(fs::exists(file_)) << "a failed open must not create anything";

    ASSERT_TRUE(reg.openKey("\\Software\\Vel Systems\\Call Plexa\\", true));
    ASSERT_TRUE(reg.openKey("Zarazeri\\Preferences", true)); // relative to the open key
    EXPECT_EQ(reg.currentPath(), "\\Software\\Vel Systems\\Call Plexa\\Zarazeri\\Preferences");
    EXPECT_FALSE(reg.openKey("Nope", false));
    EXPECT_EQ(reg.currentPath(), "\\Software\\Vel Systems\\Call Plexa\\Zarazeri\\Preferences");
    EXPECT_TRUE(reg.keyExists("\\SOFTWARE\\vel systems"));
    EXPECT_FALSE(reg.keyExists("Software")); // relative: ...\Preferences\Software

    // Case-insensitive look-up, first spelling kept.
    ASSERT_TRUE(reg.openKey("\\software\\VEL SYSTEMS\\call plexa\\zarazeri", true));
    EXPECT_EQ(reg.currentPath(), "\\Software\\Vel Systems\\Call Plexa\\Zarazeri");
    reg.writeString("Operator Name", "Ann");
    reg.writeString("OPERATOR NAME", "Bob");
    EXPECT_EQ(reg.valueNames(), std::vector<std::string>{"Operator Name"});
    EXPECT_EQ(reg.readString("operator name"), "Bob");
    EXPECT_TRUE(reg.valueExists("OpErAtOr NaMe"));
    EXPECT_FALSE(reg.valueExists("Operator"));
    reg.openKey("Version", true);
    reg.closeKey();
    reg.openKey("\\Software\\Vel Systems\\Call Plexa\\Zarazeri", false);
    EXPECT_EQ(reg.keyNames(), (std::vector<std::string>{"Preferences", "Version"}));
}

TEST_F(RegistryTest, WrongTypeIsNotReadableAndMissingIsEmpty) {
    Registry reg(file_);
    reg.openKey("\\K", true);
    reg.writeDword("Port", 1862);
    reg.writeString("Name", "x");
    EXPECT_EQ(reg.readDword("Absent"), std::nullopt);
    EXPECT_EQ(reg.readString("Absent"), std::nullopt);
    for (auto read : {+[](Registry& r) { (void)r.readString("Port"); },
                      +[](Registry& r) { (void)r.readDword("Name"); }}) {
        try {
            read(reg);
            ADD_FAILURE() << "no error";
        } catch (const RegistryError& e) {
            EXPECT_NE(std::string(e.what()).find("not readable"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(reg.valueType("Port"), RegistryValueType::Dword);
    reg.writeString("Port", "1863"); // a write of the other type replaces the value
    EXPECT_EQ(reg.readString("Port"), "1863");
}

TEST_F(RegistryTest, DeletesValuesAndWholeKeys) {
    Registry reg(file_);
    reg.openKey("\\A\\B\\C", true);
    reg.writeString("v", "1");
    reg.openKey("\\A", false);
    reg.writeDword("w", 2);
    EXPECT_TRUE(reg.deleteValue("W"));
    EXPECT_FALSE(reg.deleteValue("w"));
    EXPECT_TRUE(reg.deleteKey("b")); // with its sub-key C
    EXPECT_FALSE(reg.keyExists("\\A\\B\\C"));
    EXPECT_FALSE(reg.deleteKey("\\A\\B"));
    EXPECT_TRUE(reg.keyExists("\\A"));
    EXPECT_TRUE(reg.keyNames().empty());
    EXPECT_THROW(reg.deleteKey("\\"), RegistryError);

    // The open key deleted by another object: reads find nothing, a write re-creates it.
    Registry other(file_);
    EXPECT_TRUE(other.deleteKey("\\A"));
    EXPECT_EQ(reg.readDword("w"), std::nullopt);
    reg.writeDword("w", 3);
    EXPECT_EQ(other.keyExists("\\A"), true);
}

TEST_F(RegistryTest, ConcurrentWritersInProcessesAndThreadsLoseNothing) {
    constexpr int kWrites = 60;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            int rc = 0;
            try {
                Registry reg(file_);
                reg.openKey("\\Writer" + std::to_string(c), true);
                for (int i = 0; i < kWrites; ++i)
                    reg.writeDword("Value " + std::to_string(i), static_cast<uint32_t>(c * 1000 + i));
            } catch (...) {
                rc = 1;
            }
            ::_exit(rc);
        }
    }
    // Meanwhile two threads of this process write too, each through its own object.
    Registry mine(file_), other(file_);
    mine.openKey("\\Parent", true);
    other.openKey("\\Parent", true);
    std::thread t([&] {
        for (int i = 0; i < kWrites; ++i)
            mine.writeString("S" + std::to_string(i), std::to_string(i));
    });
    for (int i = 0; i < kWrites; ++i)
        other.writeDword("T" + std::to_string(i), static_cast<uint32_t>(i));
    t.join();
    for (pid_t pid : children) {
        int st = 0;
        ASSERT_EQ(::waitpid(pid, &st, 0), pid);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    Registry reg(file_);
    for (int c = 0; c < 2; ++c) {
        ASSERT_TRUE(reg.openKey("\\Writer" + std::to_string(c), false));
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(reg.readDword("Value " + std::to_string(i)), static_cast<uint32_t>(c * 1000 + i));
    }
    reg.openKey("\\Parent", false);
    EXPECT_EQ(reg.valueNames().size(), static_cast<size_t>(2 * kWrites));
}

// Writers queue for the lock: under load, with four processes writing at once, none is refused
// while the others go on, and nothing is lost. (Ten values a key keep the file quick to read.)
TEST_F(RegistryTest, ConcurrentWritersUnderLoadAreQueuedNotRefused) {
    constexpr int kWriters = 4, kWrites = 300;
    const auto key = [](int writer, int i) {
        return "\\Writer " + std::to_string(writer) + "\\Group " + std::to_string(i / 10);
    };
    // In memory where there is a memory file system: the disk's flushes would only keep the
    // writers from meeting at the lock as often.
    char tmpl[] = "/dev/shm/registry_load_XXXXXX";
    const fs::path folder = fs::is_directory("/dev/shm") && ::mkdtemp(tmpl) ? fs::path(tmpl) : fs::path();
    const fs::path file = folder.empty() ? file_ : folder / "registry.txt";
    pid_t children[kWriters];
    for (int c = 0; c < kWriters; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            int refused = 0;
            Registry reg(file);
            for (int i = 0; i < kWrites; ++i) {
                try {
                    if (i % 10 == 0)
                        reg.openKey(key(c, i), true);
                    reg.writeDword("Value " + std::to_string(i), static_cast<uint32_t>(c * 1000 + i));
                } catch (const RegistryError&) {
                    ++refused;
                }
            }
            ::_exit(std::min(refused, 100));
        }
    }
    // The load: two threads that only spin while the writers run, in a process and session of
    // their own at the lowest priority (as test.sh runs its background work), so that they load an
    // idle machine and take nothing from a busy one: as threads of the test, beside the other
    // suites on two cores, they took most of a core for the whole minute the test then ran.
    struct Load {
        pid_t pid = ::fork();
        ~Load() {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } load;
    ASSERT_GE(load.pid, 0);
    if (load.pid == 0) {
        ::setsid();
        if (FILE* group = std::fopen("/proc/self/autogroup", "w")) {
            std::fputs("19", group);
            std::fclose(group);
        }
        (void)::nice(19);
        const auto spin = [] {
            for (volatile unsigned turns = 0;; turns = turns + 1) {
            }
        };
        std::thread other(spin);
        spin();
    }
    for (pid_t pid : children) {
        int st = 0;
        ASSERT_EQ(::waitpid(pid, &st, 0), pid);
        EXPECT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), 0) << "writes refused";
    }
    Registry reg(file);
    for (int c = 0; c < kWriters; ++c)
        for (int i = 0; i < kWrites; ++i) {
            if (i % 10 == 0)
                ASSERT_TRUE(reg.openKey(key(c, i), false));
            EXPECT_EQ(reg.readDword("Value " + std::to_string(i)), static_cast<uint32_t>(c * 1000 + i));
        }
    if (!folder.empty())
        fs::remove_all(folder);
}

namespace {

size_t entriesOf(const char* folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

// A write that waited its limit for a lock another program keeps leaves nothing of its wait
// behind once it has returned (it kept a thread and a descriptor until the holder let go).
TEST_F(RegistryTest, AWriteThatTimedOutLeavesNoThreadOrDescriptor) {
    Registry reg(file_);
    reg.openKey("\\Software", true);
    int ready[2], stop[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(stop), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(stop[1]);
        ::close(ready[0]);
        const int fd = ::open((file_.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        (void)!::write(ready[1], held ? "1" : "0", 1);
        char c;
        (void)!::read(stop[0], &c, 1); // until the test closes its end
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(stop[0]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(held, '1');
    const size_t threads = entriesOf("/proc/self/task"), fds = entriesOf("/proc/self/fd");
    EXPECT_THROW(reg.writeDword("Value", 1), RegistryError);
    EXPECT_EQ(entriesOf("/proc/self/task"), threads);
    EXPECT_EQ(entriesOf("/proc/self/fd"), fds);
    ::close(stop[1]);
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    reg.writeDword("Value", 2); // the lock is free again
    EXPECT_EQ(reg.readDword("Value"), 2u);
}

TEST_F(RegistryTest, DamagedFileIsRefusedAndLeftAlone) {
    {
        Registry reg(file_);
        reg.openKey("\\Software\\Vel Systems\\Call Plexa\\VHB", true);
        for (int i = 0; i < 20; ++i)
            reg.writeString("Value " + std::to_string(i), std::string(30, static_cast<char>('a' + i % 26)));
    }
    const std::string good = slurp(file_);
    const std::string damaged[] = {
        good.substr(0, good.size() / 2),
        good.substr(0, good.size() - 1), // terminator's newline gone
        "",
        "garbage\n; end of registry\n",
        good.substr(0, good.find("\"Value 10\"=\"") + 14) + "\n; end of registry\n", // cut inside a text
    };
    for (const auto& text : damaged) {
        spit(file_, text);
        Registry reg(file_);
        try {
            (void)reg.keyExists("\\Software");
            ADD_FAILURE() << "read accepted: " << text;
        } catch (const RegistryError& e) {
            EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(file_.string()), std::string::npos) << e.what();
        }
        EXPECT_THROW(reg.openKey("\\New", true), RegistryError);
        EXPECT_THROW(reg.writeDword("x", 1), RegistryError);
        EXPECT_EQ(slurp(file_), text) << "a damaged file was changed";
    }
    // A huge (sparse) file is refused before it is read into memory, and left as it is.
    spit(file_, good);
    fs::resize_file(file_, uintmax_t{4} << 30);
    Registry reg(file_);
    try {
        (void)reg.keyExists("\\Software");
        ADD_FAILURE() << "a file of 4 GB was read";
    } catch (const RegistryError& e) {
        EXPECT_NE(std::string(e.what()).find(file_.string() + "\": cannot read more than 64 MB: "),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(reg.writeDword("x", 1), RegistryError);
    EXPECT_EQ(fs::file_size(file_), uintmax_t{4} << 30);
}

// What an install makes for the service's account before anyone writes: an empty registry (an
// empty file would read as damaged) and its lock, owner-only; a registry that exists is kept.
TEST_F(RegistryTest, CreateFilesMakesAnEmptyRegistryAndKeepsOneThatExists) {
    Registry::createFiles(file_);
    for (const fs::path& p : {file_, fs::path(file_.string() + ".lock")}) {
        struct stat st {};
        ASSERT_EQ(::lstat(p.c_str(), &st), 0) << p;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << p;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << p;
    }
    {
        Registry reg(file_);
        EXPECT_TRUE(reg.keyNames().empty());
        ASSERT_TRUE(reg.openKey("\\Software\\VHB", true));
        reg.writeString("Name", "kept");
    }
    const std::string written = slurp(file_);
    Registry::createFiles(file_);
    EXPECT_EQ(slurp(file_), written);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2); // no temporary left
}

TEST_F(RegistryTest, UpdateWritesOnceAndOtherWritersWaitForIt) {
    Registry reg(file_);
    ASSERT_TRUE(reg.openKey("\\Software\\Batch", true));
    const std::string before = slurp(file_);
    std::thread other;
    {
        Registry::Update update(reg);
        for (int i = 0; i < 200; ++i)
            reg.writeDword("V" + std::to_string(i), static_cast<uint32_t>(i));
        reg.openKey("Sub", true);
        reg.writeString("Name", "inner");
        EXPECT_EQ(reg.readString("Name"), "inner"); // pending changes are visible here
        EXPECT_EQ(slurp(file_), before);            // and nowhere else yet
        other = std::thread([this] {
            Registry second(file_);
            second.openKey("\\Software\\Other", true); // waits for the batch's lock
            second.writeString("From", "second");
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    other.join();
    Registry check(file_);
    ASSERT_TRUE(check.openKey("\\Software\\Batch", false));
    EXPECT_EQ(check.valueNames().size(), 200u);
    EXPECT_EQ(check.readDword("V199"), 199u);
    ASSERT_TRUE(check.openKey("\\Software\\Other", false));
    EXPECT_EQ(check.readString("From"), "second");
}

TEST_F(RegistryTest, UpdateLeftByAnExceptionWritesNothing) {
    Registry reg(file_);
    ASSERT_TRUE(reg.openKey("\\Software\\Batch", true));
    reg.writeString("Kept", "old");
    const std::string before = slurp(file_);
    try {
        Registry::Update update(reg);
        reg.writeString("Kept", "new");
        throw std::runtime_error("save failed half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(slurp(file_), before);
    EXPECT_EQ(reg.readString("Kept"), "old");
}

TEST_F(RegistryTest, TempFilesOfKilledWritersGoAtTheNextWrite) {
    // A writer killed between creating its temp file and renaming it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        spit(file_.string() + ".tmp" + std::to_string(::getpid()), "half a registry");
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(child, &st, 0), child);
    ASSERT_TRUE(WIFSIGNALED(st));
    const fs::path dead = file_.string() + ".tmp" + std::to_string(child);
    const fs::path alive = file_.string() + ".tmp" + std::to_string(::getppid());
    const fs::path other = file_.string() + ".tmpfile";
    for (const auto& p : {alive, other})
        spit(p, "not ours");
    ASSERT_TRUE(fs::exists(dead));

    Registry reg(file_);
    reg.openKey("\\Key", true);
    reg.writeString("Name", "value");
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(alive));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(reg.readString("Name"), "value");
}
