#include "loop_contract.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/clock.h"

using namespace platform;
using namespace std::chrono_literals;

namespace platform::loop_tests {
INSTANTIATE_TYPED_TEST_SUITE_P(PollLoop, LoopContract, PollLoop);
} // namespace platform::loop_tests

TEST(Invoke, RunsOnTheTargetThreadAndPassesExceptionsBack) {
    LoopThread worker("invoke-target");
    std::thread::id ranOn;
    ASSERT_TRUE(worker.loop().invoke([&] { ranOn = std::this_thread::get_id(); }));
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_THROW(worker.loop().invoke([] { throw std::runtime_error("boom"); }), std::runtime_error);
}

TEST(Invoke, TimesOutWithoutRunningWhenTheTargetIsBusy) {
    LoopThread worker("invoke-busy");
    std::atomic<bool> release{false}, busy{false};
    worker.loop().post([&] {
        busy = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
    while (!busy)
        std::this_thread::sleep_for(1ms);
    bool ran = false;
    EXPECT_FALSE(worker.loop().invoke([&] { ran = true; }, 30ms));
    release = true;
    ASSERT_TRUE(worker.loop().invoke([] {}, 5s)); // the loop is alive again
    EXPECT_FALSE(ran);
}

TEST(Invoke, OnTheLoopThreadRunsAtOnce) {
    PollLoop loop;
    bool ran = false;
    EXPECT_TRUE(loop.invoke([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(EventLoop::current(), &loop);
}

namespace {
// The descriptors of the event counters this process has open.
std::set<int> eventFds() {
    std::set<int> fds;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(entry.path(), ec).string() == "anon_inode:[eventfd]")
            fds.insert(std::stoi(entry.path().filename().string()));
    }
    return fds;
}

// The wake-up descriptor `make` opens: the one event counter that was not open before.
int wakeFdOpenedBy(const std::function<void()>& make) {
    const std::set<int> before = eventFds();
    make();
    int found = -1;
    for (int fd : eventFds())
        if (!before.count(fd))
            found = found < 0 ? fd : -2;
    return found;
}

bool signalled(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}
} // namespace

TEST(PollLoopWakeUp, OnlyAnotherThreadsPostWakesTheLoop) {
    std::unique_ptr<PollLoop> loop;
    const int wake = wakeFdOpenedBy([&] { loop = std::make_unique<PollLoop>(); });
    ASSERT_GE(wake, 0);

    // Its own thread's posts, also those of a task, are queued without a wake-up and run before
    // the loop waits: one pass, though its deadline is a minute away.
    std::vector<int> ran;
    loop->post([&] {
        ran.push_back(1);
        loop->post([&] { ran.push_back(2); });
    });
    EXPECT_FALSE(signalled(wake));
    EXPECT_TRUE(loop->processPendingOnce(tickCount() + 60'000));
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_FALSE(signalled(wake));

    std::thread([&] { loop->post([&] { ran.push_back(3); }); }).join();
    EXPECT_TRUE(signalled(wake));
    EXPECT_TRUE(loop->processPendingOnce(tickCount() + 60'000));
    EXPECT_EQ(ran.back(), 3);
}

TEST(PollLoopWakeUp, ALoopTakenOverRunsWhatItsFormerThreadQueuedAndIsWokenByIt) {
    PollLoop loop; // this thread's, until the runner takes it over
    std::atomic<int> ran{0};
    loop.post([&] { ran = 1; }); // no wake-up: this thread is the loop's
    const uint64_t deadline = tickCount() + 60'000;
    bool woken = false;
    std::thread runner([&] {
        while (ran != 2 && tickCount() < deadline)
            loop.processPendingOnce(deadline);
        woken = tickCount() < deadline; // not left waiting until the deadline
    });
    while (ran != 1)
        std::this_thread::yield();
    loop.post([&] { ran = 2; }); // the runner waits in poll by now, or is about to
    runner.join();
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(woken);
}
