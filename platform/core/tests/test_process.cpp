/*
 * Runs real programs through Process and checks what the parent sees of them: exit codes, signals,
 * time-limited waits, arguments, environment and working directory. What a child received comes
 * back through a file in a temporary directory, which is compared byte for byte. The lifetime test
 * copies the pid out first, because it probes the child after its Process object is gone.
 */
#include "platform/process.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

fs::path tempDir() {
    // mkdtemp fills in the X's in place, so this must be a writable array. On failure the path is
    // empty, which the caller has to check.
    char tmpl[] = "/tmp/process_test_XXXXXX";
    return ::mkdtemp(tmpl) ? fs::path(tmpl) : fs::path();
}

} // namespace

TEST(Process, ReportsExitCodes) {
    for (auto [program, code] : {std::pair{"/bin/true", 0}, std::pair{"/bin/false", 1}}) {
        Process p;
        ASSERT_TRUE(p.start(program, {})) << p.error();
        auto st = p.wait(10'000);
        ASSERT_TRUE(st) << program;
        EXPECT_TRUE(st->exited);
        EXPECT_EQ(st->exitCode, code);
        EXPECT_FALSE(p.running());
        EXPECT_EQ(p.wait(0)->exitCode, code) << "the status stays available";
        EXPECT_FALSE(p.kill()) << "no signal to a reaped child";
    }
    Process missing;
    // A program that cannot be run fails in start itself, not later as an exit code from wait.
    EXPECT_FALSE(missing.start("/nonexistent/PatchRunner", {}));
    EXPECT_NE(missing.error().find("PatchRunner"), std::string::npos) << missing.error();
    EXPECT_FALSE(missing.started());
}

TEST(Process, WaitIsBoundedAndKillEndsTheChild) {
    Process p;
    ASSERT_TRUE(p.start("/bin/sleep", {"30"})) << p.error();
    // After 50 ms of a 30 s sleep, nullopt means the time ran out; the child goes on running.
    EXPECT_EQ(p.wait(50), std::nullopt);
    EXPECT_TRUE(p.running());
    ASSERT_TRUE(p.kill(SIGKILL));
    auto st = p.wait(10'000);
    ASSERT_TRUE(st);
    EXPECT_FALSE(st->exited);
    EXPECT_EQ(st->signal, SIGKILL);
}

TEST(Process, ArgumentsAndEnvironmentArriveUnchanged) {
    fs::path dir = tempDir();
    ASSERT_FALSE(dir.empty());
    const std::vector<std::string> args = {
        "two words",   "$(touch " + (dir / "pwned").string() + ")", "; rm -rf / #", "'\"\\`*?", "",
        "TConsoleForm"};
    Process p;
    ASSERT_TRUE(
        p.start(CORE_FIXTURE_CHILD, args,
                {{"FIXTURE_OUT", (dir / "out").string()}, {"FIXTURE_EXTRA", "a b;c"}, {"FIXTURE_EXIT", "7"}},
                dir.string()))
        << p.error();
    auto st = p.wait(10'000);
    ASSERT_TRUE(st);
    EXPECT_EQ(st->exitCode, 7);
    std::string expected;
    // A NUL ends each argument, so the empty one still shows up, as a lone NUL.
    for (const auto& a : args)
        expected += a + '\0';
    expected += "extra=a b;c\ncwd=" + dir.string() + "\n";
    EXPECT_EQ(slurp(dir / "out"), expected);
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    fs::remove_all(dir);
}

TEST(Process, DetachedChildOutlivesItsObjectAndIsReaped) {
    pid_t pid;
    {
        Process p;
        ASSERT_TRUE(p.start("/bin/sleep", {"0.2"}));
        pid = p.pid();
        p.detach();
    }
    EXPECT_EQ(::kill(pid, 0), 0) << "still running after the object went";
    // Once it ended and was reaped the pid is gone (a zombie would still answer kill 0).
    bool gone = false;
    // At most 1000 polls 10 ms apart, so about 10 s.
    for (int i = 0; i < 1000 && !gone; ++i) {
        gone = ::kill(pid, 0) != 0;
        if (!gone)
            ::usleep(10'000);
    }
    EXPECT_TRUE(gone);

    // Not detached: the destructor ends the child.
    {
        Process p;
        ASSERT_TRUE(p.start("/bin/sleep", {"30"}));
        pid = p.pid();
    }
    // Probed once without polling, so the destructor must have reaped the child before returning.
    EXPECT_NE(::kill(pid, 0), 0);
}
