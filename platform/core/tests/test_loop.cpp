#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {
// Runs the loop until `done` or a generous real-time bound.
bool spin(EventLoop& loop, const std::function<bool()>& done, uint64_t boundMs = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!done() && std::chrono::steady_clock::now() < until)
        loop.processPendingOnce(tickCount() + 10);
    return done();
}
} // namespace

TEST(PollLoop, RunsPostedTasksInOrderFromManyThreads) {
    PollLoop loop;
    std::vector<int> seen;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i)
                loop.post([&, t, i] { seen.push_back(t * 10000 + i); });
        });
    for (auto& p : posters)
        p.join();
    ASSERT_TRUE(spin(loop, [&] { return seen.size() == 4000; }));
    // Each poster's tasks keep their order.
    int last[4] = {-1, -1, -1, -1};
    for (int v : seen) {
        EXPECT_GT(v % 10000, last[v / 10000]);
        last[v / 10000] = v % 10000;
    }
}

TEST(PollLoop, StalledRepeatingTimerFiresOnceNotInABurst) {
    ManualClock manual;
    ScopedClock scope(manual);
    PollLoop loop;
    int ticks = 0;
    loop.startTimer(10, [&] { ++ticks; });
    manual.advance(1000);
    spin(loop, [&] { return ticks > 0; });
    loop.processPendingOnce(tickCount());
    EXPECT_EQ(ticks, 1);
}

TEST(PollLoop, DelayedTasksAndTimersFollowTheInjectedClock) {
    ManualClock manual;
    ScopedClock scope(manual);
    PollLoop loop;
    int once = 0, repeating = 0, cancelled = 0;
    loop.postDelayed(100, [&] { ++once; });
    auto timer = loop.startTimer(30, [&] { ++repeating; });
    auto gone = loop.postDelayed(50, [&] { ++cancelled; });
    loop.cancelTimer(gone);

    EXPECT_FALSE(loop.processPendingOnce(tickCount()));
    for (int i = 0; i < 3; ++i) {
        manual.advance(30);
        ASSERT_TRUE(spin(loop, [&] { return repeating == i + 1; }));
    }
    manual.advance(9);
    loop.processPendingOnce(tickCount());
    EXPECT_EQ(once, 0);
    manual.advance(1);
    ASSERT_TRUE(spin(loop, [&] { return once == 1; }));
    loop.cancelTimer(timer);
    manual.advance(1000);
    loop.processPendingOnce(tickCount());
    EXPECT_EQ(repeating, 3);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(cancelled, 0);
}

TEST(PollLoop, ProcessPendingOnceReturnsAtItsDeadlineWhenIdle) {
    PollLoop loop;
    const uint64_t start = tickCount();
    EXPECT_FALSE(loop.processPendingOnce(start + 20));
    EXPECT_GE(tickCount() - start, 15u);
}

TEST(PollLoop, WatchesDescriptorsAndStopsAfterUnwatch) {
    PollLoop loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string got;
    EventLoop::WatchId id = 0;
    id = loop.watchFd(fds[0], EventLoop::IoRead, [&](unsigned ready) {
        ASSERT_TRUE(ready & EventLoop::IoRead);
        char buf[16];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0)
            got.append(buf, static_cast<size_t>(n));
        if (got == "ab")
            loop.unwatchFd(id); // from inside its own handler
    });
    ASSERT_EQ(write(fds[1], "ab", 2), 2);
    ASSERT_TRUE(spin(loop, [&] { return got == "ab"; }));
    ASSERT_EQ(write(fds[1], "c", 1), 1);
    loop.processPendingOnce(tickCount() + 20);
    EXPECT_EQ(got, "ab");
    close(fds[0]);
    close(fds[1]);
}

TEST(PollLoop, RunReturnsTheCodeGivenToQuit) {
    PollLoop loop;
    loop.postDelayed(5, [&] { loop.quit(7); });
    EXPECT_EQ(loop.run(), 7);
}

TEST(Invoke, RunsOnTheTargetThreadAndPassesExceptionsBack) {
    LoopThread worker("invoke-target");
    std::thread::id ranOn;
    ASSERT_TRUE(worker.loop().invoke([&] { ranOn = std::this_thread::get_id(); }));
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_THROW(worker.loop().invoke([] { throw std::runtime_error("boom"); }), std::runtime_error);
}

TEST(Invoke, TwoLoopsInvokingOntoEachOtherDoNotDeadlock) {
    PollLoop mainLoop;
    LoopThread worker("invoke-peer");
    std::atomic<int> steps{0};
    // The worker, while serving our invoke, invokes back onto us while we are still waiting.
    ASSERT_TRUE(worker.loop().invoke([&] {
        ++steps;
        EXPECT_TRUE(mainLoop.invoke([&] { ++steps; }, 5s));
    }, 5s));
    EXPECT_EQ(steps, 2);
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
