/*
 * Exercises worker threads, loop threads, a recursive lock and the reading of thread facts, mostly
 * with real threads. A body running on the worker leaves its result in an atomic, and the test's
 * thread waits for it with a time limit, so a lost wake-up or a deadlock shows as a failed
 * expectation. Sleeping is tested against a manual clock that the test steps itself. The parsing
 * of stat lines runs on fixed text, without a thread, before live threads are queried.
 */
#include "platform/clock.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace platform;
using namespace std::chrono_literals;

TEST(WorkerThread, TerminateWakesASleepingWorker) {
    // Starts as true, so the false expected below can only come from the sleep having been cut
    // short.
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
    // In place before the worker starts, so that its sleeps are measured on the manual clock from
    // the first one.
    ScopedClock scope(manual);
    std::atomic<int> wakes{0};
    FunctionThread t("ticker", [&](FunctionThread& self) {
        while (self.sleepFor(100))
            ++wakes;
    });
    t.start();
    // The first advance may come before the worker's first sleep began; keep stepping.
    for (int i = 0; i < 500 && wakes < 3; ++i) {
        // Read before the advance: a wake counted between the advance and a later read would be
        // missed, and the wait would run out its 10 ms.
        const int before = wakes;
        manual.advance(100);
        EventLoop::waitServing([&] { return wakes > before; }, 10ms);
    }
    ASSERT_GE(wakes, 3);
    const int settled = wakes;
    std::this_thread::sleep_for(30ms); // real time passing alone wakes nobody
    EXPECT_EQ(wakes, settled);
    // Each wake ends one sleep while the clock stands still: one pass each.
    for (int round = 1; round <= 2; ++round) {
        t.wake();
        // The second wake is sent only after the first has been counted, so the two cannot merge
        // into one pass.
        EXPECT_TRUE(EventLoop::waitServing([&] { return wakes == settled + round; }, 5s));
    }
    // Leaves time for a surplus pass to show before the count is checked again.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(wakes, settled + 2) << "one wake, one pass";
    t.stop();
}

TEST(WorkerThread, WaitingOwnerKeepsServingInvokesFromTheWorker) {
    PollLoop mainLoop;
    std::atomic<bool> served{false};
    // The invoke needs the main loop's own thread, which at that moment is waiting for this worker
    // to end.
    FunctionThread t("invoker", [&](FunctionThread&) { served = mainLoop.invoke([] {}, 5s); });
    t.start();
    EXPECT_TRUE(t.waitFor(5s)); // would deadlock if the wait did not serve the invoke
    EXPECT_TRUE(served);
}

TEST(WorkerThread, AnExceptionEndsOnlyTheThread) {
    // An exception leaving a std::thread's function would end the whole process, so reaching the
    // expectation at all is part of the test.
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
        // Tried from another thread because the owner's own attempt would succeed on a recursive
        // lock.
        std::thread([&] { other = cs.tryEnter(); }).join();
        EXPECT_FALSE(other);
    }();
}

TEST(LoopThread, OwnsALoopThatOthersPostTo) {
    LoopThread lt("loop-owner");
    std::atomic<int> n{0};
    for (int i = 0; i < 100; ++i)
        lt.loop().post([&] { ++n; });
    // The empty call queues behind the hundred posts, so its return means they have run and the
    // count can be read at once.
    ASSERT_TRUE(lt.loop().invoke([] {}, 5s));
    EXPECT_EQ(n, 100);
}

TEST(ThreadInfo, ReadsTheStatLineWhateverTheThreadsNameHolds) {
    // Fields after the name: state, 10 others, utime, stime, 2 others, priority, nice, threads,
    // 1 other, start time; the policy is field 41.
    const auto line = [](const char* name, char state, int nice, const char* tail = "") {
        return "4242 (" + std::string(name) + ") " + state + " 1 1 1 0 -1 4194560 0 0 0 0 250 75 0 0 20 " +
               std::to_string(nice) + " 3 0 1000" + tail;
    };
    std::string withPolicy; // fields 23 to 39, then 40 (real-time priority) and 41 (policy SCHED_FIFO)
    for (int f = 23; f <= 39; ++f)
        withPolicy += " 0";
    withPolicy += " 1 1\n";
    // The priorities run from 0 to 6: nice 19 gives 0, 5 gives 2, 0 gives 3, -5 gives 4 and -15
    // gives 5, while the SCHED_FIFO policy gives 6 whatever the nice value. The name "a) (b c"
    // shows that the name ends at the last closing parenthesis. The refused lines lack the
    // parentheses, break off inside utime, or hold a letter in a number.
    const struct {
        std::string text;
        bool ok, suspended;
        int priority;
    } cases[] = {
        {line("worker", 'S', 0), true, false, 3},
        {line("a) (b c", 'T', 19), true, true, 0},
        {line("x", 't', 5), true, true, 2},
        {line("x", 'R', -5), true, false, 4},
        {line("x", 'R', -15), true, false, 5},
        {line("x", 'S', 0, withPolicy.c_str()), true, false, 6},
        {line("x", 'Z', 0), true, false, 3}, // ended: no times
        {"4242 worker S 1 1", false, false, 3},
        {line("x", 'S', 0).substr(0, 40), false, false, 3},
        {"4242 (x) S 1 1 1 0 -1 4194560 0 0 0 0 2x0 75 0 0 20 0 3 0 1000", false, false, 3},
    };
    for (const auto& c : cases) {
        ThreadInfo info;
        // 100 is the ticks per second and 5'000'000 the boot instant in units of 100 ns.
        ASSERT_EQ(parseThreadStat(c.text, 100, 5'000'000, info), c.ok) << c.text;
        if (!c.ok)
            continue;
        if (c.text.find(") Z ") != std::string::npos) {
            EXPECT_FALSE(info.exists);
            EXPECT_FALSE(info.timesAvailable);
            continue;
        }
        EXPECT_EQ(info.suspended, c.suspended) << c.text;
        EXPECT_EQ(info.priority, c.priority) << c.text;
        EXPECT_TRUE(info.timesAvailable);
        EXPECT_EQ(info.userTime, 25'000'000u); // 250 ticks of 1/100 s
        EXPECT_EQ(info.kernelTime, 7'500'000u);
        // The start time of 1000 ticks is 10 s, or 100'000'000 units, counted from boot.
        EXPECT_EQ(info.creationTime, 5'000'000u + 100'000'000u);
        EXPECT_EQ(info.exitTime, 0u);
    }
}

TEST(ThreadInfo, NamesAWorkersAndALoopsThreadWhileTheyRunOnly) {
    std::atomic<int32_t> seen{0};
    std::atomic<bool> release{false};
    FunctionThread worker("info-worker", [&](FunctionThread& self) {
        seen = currentThread().id;
        // The sleep also ends the loop when the thread is told to stop, so a failed assertion does
        // not leave the worker spinning.
        while (!release && self.sleepFor(1)) {
        }
    });
    worker.start();
    ASSERT_TRUE(EventLoop::waitServing([&] { return seen != 0; }, 5s));
    // Copied while the worker runs: its own reference is unassigned after the stop, and the ended
    // thread is still looked up below.
    const ThreadRef ref = worker.threadRef();
    EXPECT_EQ(ref.id, seen.load());
    EXPECT_NE(ref.id, currentThread().id);
    const ThreadInfo info = threadInfo(ref);
    EXPECT_TRUE(info.exists);
    EXPECT_EQ(info.id, ref.id);
    EXPECT_EQ(info.handle, ref.handle);
    ASSERT_TRUE(info.timesAvailable);
    const uint64_t now100ns = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                        std::chrono::system_clock::now().time_since_epoch())
                                                        .count() /
                                                    100);
    EXPECT_LE(info.creationTime, now100ns + 10'000'000); // the boot instant is known to a tick
    // An hour is a wide bound, yet it catches a start time in the wrong unit or one not counted
    // from the boot instant.
    EXPECT_GT(info.creationTime, now100ns - 3600ull * 10'000'000);
    EXPECT_GE(info.priority, 0);
    EXPECT_LE(info.priority, 6);
    EXPECT_FALSE(info.suspended);
    release = true;
    worker.stop();
    EXPECT_FALSE(worker.threadRef().assigned());
    // The kernel lets go of a joined thread a moment after the join.
    EXPECT_TRUE(EventLoop::waitServing([&] { return !threadInfo(ref).exists; }, 5s));
    EXPECT_FALSE(threadInfo({}).exists);

    auto lt = std::make_unique<LoopThread>("info-loop");
    int32_t onLoop = 0;
    // A plain integer will do, as the invoke returns only after the loop's thread has written it.
    ASSERT_TRUE(lt->loop().invoke([&] { onLoop = currentThread().id; }, 5s));
    const ThreadRef loopRef = lt->threadRef();
    EXPECT_EQ(loopRef.id, onLoop);
    EXPECT_TRUE(threadInfo(loopRef).exists);
    lt->stop();
    EXPECT_FALSE(lt->threadRef().assigned());
    EXPECT_TRUE(EventLoop::waitServing([&] { return !threadInfo(loopRef).exists; }, 5s));
}
