// The behaviour every EventLoop implementation owes its users, written once as a typed test
// suite. Each loop's test program instantiates it: INSTANTIATE_TYPED_TEST_SUITE_P(Name,
// LoopContract, TheLoop). The loop is created on the test's thread, which is its loop thread.
#pragma once

#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform::loop_tests {

// Runs the loop until `done` or a generous real-time bound.
inline bool spin(EventLoop& loop, const std::function<bool()>& done, uint64_t boundMs = 5000) {
    // The bound uses steady_clock because tickCount() may be under a ManualClock, which stands
    // still while the loop spins and would never reach a limit.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!done() && std::chrono::steady_clock::now() < until)
        loop.processPendingOnce(tickCount() + 10);
    return done();
}

template <typename Loop> class LoopContract : public ::testing::Test {};
TYPED_TEST_SUITE_P(LoopContract);

TYPED_TEST_P(LoopContract, RunsPostedTasksInOrderFromManyThreads) {
    TypeParam loop;
    // Needs no lock: the posters only queue the tasks, and the pushes happen on this thread while
    // it spins the loop.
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
    // A value carries its poster and its place: 20037 is task 37 of poster 2. Tasks of different
    // posters may interleave freely; within one poster the numbers must rise, and starting at -1
    // lets task 0 pass.
    for (int v : seen) {
        EXPECT_GT(v % 10000, last[v / 10000]);
        last[v / 10000] = v % 10000;
    }
}

TYPED_TEST_P(LoopContract, DelayedTasksAndTimersFollowTheInjectedClock) {
    ManualClock manual;
    // Installed before the loop is made, and so removed only after the loop is destroyed: the loop
    // sees manual time for its whole life.
    ScopedClock scope(manual);
    TypeParam loop;
    int once = 0, repeating = 0, cancelled = 0;
    loop.postDelayed(100, [&] { ++once; });
    auto timer = loop.startTimer(30, [&] { ++repeating; });
    auto gone = loop.postDelayed(50, [&] { ++cancelled; });
    loop.cancelTimer(gone);

    // At time 0 nothing is due yet, so this pass must run neither callback.
    loop.processPendingOnce(tickCount());
    EXPECT_EQ(repeating + once, 0);
    // The clock moves to 30, 60 and 90, with one repeat due at each step. Waiting for each tick
    // before advancing again keeps them from merging into one.
    for (int i = 0; i < 3; ++i) {
        manual.advance(30);
        ASSERT_TRUE(spin(loop, [&] { return repeating == i + 1; }));
    }
    // Time 99 is one short of the delayed task's 100, which the next single step reaches.
    manual.advance(9);
    loop.processPendingOnce(tickCount());
    EXPECT_EQ(once, 0);
    manual.advance(1);
    ASSERT_TRUE(spin(loop, [&] { return once == 1; }));
    // The next repeat would be due at 120. Cancelling at 100 and then jumping to 1100 shows that a
    // cancelled timer stays silent however far time moves.
    loop.cancelTimer(timer);
    manual.advance(1000);
    loop.processPendingOnce(tickCount());
    EXPECT_EQ(repeating, 3);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(cancelled, 0);
}

TYPED_TEST_P(LoopContract, StalledRepeatingTimerFiresOnceNotInABurst) {
    ManualClock manual;
    ScopedClock scope(manual);
    TypeParam loop;
    int ticks = 0;
    loop.startTimer(10, [&] { ++ticks; });
    // Ticks were due at 10, 20 and so on up to 1000; a loop that caught up would run the callback
    // 100 times.
    manual.advance(1000);
    spin(loop, [&] { return ticks > 0; });
    // A second pass at the same time brings out any backlog the first one left.
    loop.processPendingOnce(tickCount());
    EXPECT_EQ(ticks, 1);
}

TYPED_TEST_P(LoopContract, DelayedPostFromAnotherThreadFiresOnTheLoopThread) {
    TypeParam loop;
    std::atomic<bool> ranHere{false}, ran{false};
    std::thread poster([&] {
        // Unlike startTimer, postDelayed must accept calls from any thread.
        loop.postDelayed(5, [&] {
            // Stored before ran, so once the spin sees ran the answer here is final.
            ranHere = loop.isLoopThread();
            ran = true;
        });
    });
    poster.join();
    ASSERT_TRUE(spin(loop, [&] { return ran.load(); }));
    EXPECT_TRUE(ranHere);
}

TYPED_TEST_P(LoopContract, ProcessPendingOnceReturnsAtItsDeadlineWhenIdle) {
    TypeParam loop;
    loop.processPendingOnce(tickCount()); // whatever the toolkit itself had pending
    const uint64_t start = tickCount();
    bool handled = false;
    // A pass may return before its deadline, so the same deadline is passed again until it is
    // reached. Results are OR-ed together: a single idle pass that claims to have handled
    // something fails the test.
    while (tickCount() < start + 20)
        handled |= loop.processPendingOnce(start + 20);
    EXPECT_FALSE(handled);
    EXPECT_GE(tickCount() - start, 20u);
}

TYPED_TEST_P(LoopContract, WatchesDescriptorsAndStopsAfterUnwatch) {
    TypeParam loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string got;
    // Declared ahead of the watch and captured by reference, because the handler needs the id that
    // watchFd returns only after the handler has been built.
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
    // This byte stays unread in the pipe. A watch that survived unwatchFd would find the
    // descriptor readable and turn got into "abc".
    ASSERT_EQ(write(fds[1], "c", 1), 1);
    loop.processPendingOnce(tickCount() + 20);
    EXPECT_EQ(got, "ab");
    close(fds[0]);
    close(fds[1]);
}

TYPED_TEST_P(LoopContract, WriteWatchPausesAndReportsAHangUp) {
    TypeParam loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    unsigned last = 0;
    int calls = 0;
    auto id = loop.watchFd(fds[1], EventLoop::IoWrite, [&](unsigned ready) {
        last = ready;
        ++calls;
    });
    // An empty pipe has room, so the write end is ready at once.
    ASSERT_TRUE(spin(loop, [&] { return calls > 0; }));
    EXPECT_TRUE(last & EventLoop::IoWrite);
    // An empty mask pauses the watch but keeps its id valid for the later updateWatch. The pipe is
    // still writable, so any call counted after the reset means the pause failed.
    loop.updateWatch(id, 0);
    calls = 0;
    loop.processPendingOnce(tickCount() + 10);
    EXPECT_EQ(calls, 0);
    close(fds[0]); // the reader goes away: the writer sees an error
    loop.updateWatch(id, EventLoop::IoWrite);
    ASSERT_TRUE(spin(loop, [&] { return calls > 0; }));
    EXPECT_TRUE(last & EventLoop::IoError);
    // Unwatched before the close, so the loop never watches a descriptor number that is closed or
    // reused.
    loop.unwatchFd(id);
    close(fds[1]);
}

TYPED_TEST_P(LoopContract, RunReturnsTheCodeGivenToQuit) {
    TypeParam loop;
    loop.postDelayed(5, [&] { loop.quit(7); });
    EXPECT_EQ(loop.run(), 7);
    // This quit arrives while no run is active. The loop must remember it, so that the next run
    // returns 3 instead of waiting forever, and must be able to run again after an earlier quit.
    std::thread other([&] { loop.quit(3); });
    other.join();
    EXPECT_EQ(loop.run(), 3);
}

TYPED_TEST_P(LoopContract, InvokeFromAWorkerRunsOnTheLoopThread) {
    TypeParam loop;
    std::atomic<bool> done{false}, ok{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        ok = loop.invoke([&] { ranOn = std::this_thread::get_id(); }, std::chrono::seconds(30));
        done = true;
    });
    // The loop has to be served before the join: the worker is blocked in invoke until this thread
    // runs its call, so joining first would hold both until the timeout.
    ASSERT_TRUE(spin(loop, [&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// This thread waits in invoke on the worker while the worker waits in invoke on this thread. It
// works only if a loop thread serves calls to its own loop while it waits; otherwise both sit
// until a timeout.
TYPED_TEST_P(LoopContract, TwoLoopsInvokingOntoEachOtherDoNotDeadlock) {
    TypeParam loop;
    LoopThread worker("invoke-peer");
    std::atomic<int> steps{0};
    // The worker, while serving our invoke, invokes back onto us while we are still waiting.
    ASSERT_TRUE(worker.loop().invoke(
        [&] {
            ++steps;
            EXPECT_TRUE(loop.invoke([&] { ++steps; }, std::chrono::seconds(30)));
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(steps, 2);
}

TYPED_TEST_P(LoopContract, WaitServingOnTheLoopThreadRunsPostedWork) {
    TypeParam loop;
    bool flag = false;
    std::thread worker([&] { loop.post([&] { flag = true; }); });
    worker.join();
    // Nothing else runs the loop here, so the flag can be set only if the wait itself serves the
    // posted task. The call names no loop; it has to find the one belonging to the calling thread.
    EXPECT_TRUE(EventLoop::waitServing([&] { return flag; }, std::chrono::seconds(30)));
}

TYPED_TEST_P(LoopContract, LoopThreadOnlyCallFromAnotherThreadAborts) {
#if SUITE_THREAD_CHECKS
    // This style runs the test program afresh for the death test instead of continuing in a bare
    // fork, which is unreliable once a process has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            TypeParam loop;
            std::thread([&] { loop.startTimer(10, [] {}); }).join();
        },
        "startTimer is loop thread only; called on thread .*, but the loop belongs to thread");
#else
    GTEST_SKIP() << "thread checks are compiled into the Debug and sanitizer builds only";
#endif
}

// GoogleTest needs the name of each TYPED_TEST_P above in this list, so a new test must be added
// here as well.
REGISTER_TYPED_TEST_SUITE_P(
    LoopContract, RunsPostedTasksInOrderFromManyThreads, DelayedTasksAndTimersFollowTheInjectedClock,
    StalledRepeatingTimerFiresOnceNotInABurst, DelayedPostFromAnotherThreadFiresOnTheLoopThread,
    ProcessPendingOnceReturnsAtItsDeadlineWhenIdle, WatchesDescriptorsAndStopsAfterUnwatch,
    WriteWatchPausesAndReportsAHangUp, RunReturnsTheCodeGivenToQuit, InvokeFromAWorkerRunsOnTheLoopThread,
    TwoLoopsInvokingOntoEachOtherDoNotDeadlock, WaitServingOnTheLoopThreadRunsPostedWork,
    LoopThreadOnlyCallFromAnotherThreadAborts);

} // namespace platform::loop_tests
