#include "platform/clock.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace platform;
using namespace std::chrono_literals;

TEST(WorkerThread, TerminateWakesASleepingWorker) {
    std::atomic<bool> sleptFully{true};
    FunctionThread t("sleeper", [&](FunctionThread& self) { sleptFully = self.sleepFor(60'000); });
    t.start();
    t.terminate();
    EXPECT_TRUE(t.waitFor(5s));
    EXPECT_FALSE(sleptFully);
    EXPECT_TRUE(t.terminated());
    EXPECT_FALSE(t.running());
}

TEST(WorkerThread, SleepFollowsTheManualClock) {
    ManualClock manual;
    ScopedClock scope(manual);
    std::atomic<int> wakes{0};
    FunctionThread t("ticker", [&](FunctionThread& self) {
        while (self.sleepFor(100))
            ++wakes;
    });
    t.start();
    // The first advance may come before the worker's first sleep began; keep stepping.
    for (int i = 0; i < 500 && wakes < 3; ++i) {
        const int before = wakes;
        manual.advance(100);
        EventLoop::waitServing([&] { return wakes > before; }, 10ms);
    }
    ASSERT_GE(wakes, 3);
    const int settled = wakes;
    std::this_thread::sleep_for(30ms); // real time passing alone wakes nobody
    EXPECT_EQ(wakes, settled);
    t.stop();
}

TEST(WorkerThread, WaitingOwnerKeepsServingInvokesFromTheWorker) {
    PollLoop mainLoop;
    std::atomic<bool> served{false};
    FunctionThread t("invoker", [&](FunctionThread&) { served = mainLoop.invoke([] {}, 5s); });
    t.start();
    EXPECT_TRUE(t.waitFor(5s)); // would deadlock if the wait did not serve the invoke
    EXPECT_TRUE(served);
}

TEST(WorkerThread, AnExceptionEndsOnlyTheThread) {
    FunctionThread t("thrower", [](FunctionThread&) { throw std::runtime_error("worker failed"); });
    t.start();
    EXPECT_TRUE(t.waitFor(5s));
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
    CriticalSection cs;
    Locker outer(cs);
    [&] { // a function of its own: the analysis would refuse a visible second entry
        Locker inner(cs);
        std::atomic<bool> other{true};
        std::thread([&] { other = cs.tryEnter(); }).join();
        EXPECT_FALSE(other);
    }();
}

TEST(LoopThread, OwnsALoopThatOthersPostTo) {
    LoopThread lt("loop-owner");
    std::atomic<int> n{0};
    for (int i = 0; i < 100; ++i)
        lt.loop().post([&] { ++n; });
    ASSERT_TRUE(lt.loop().invoke([] {}, 5s));
    EXPECT_EQ(n, 100);
}
