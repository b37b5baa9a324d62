#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/ui_loop.h"

#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace platform;
using platform::ui::QtLoop;
using namespace std::chrono_literals;

namespace {
bool spin(EventLoop& loop, const std::function<bool()>& done, uint64_t boundMs = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!done() && std::chrono::steady_clock::now() < until)
        loop.processPendingOnce(tickCount() + 10);
    return done();
}
} // namespace

TEST(QtLoop, RunsPostedTasksInOrderFromManyThreads) {
    QtLoop loop;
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
    int last[4] = {-1, -1, -1, -1};
    for (int v : seen) {
        EXPECT_GT(v % 10000, last[v / 10000]);
        last[v / 10000] = v % 10000;
    }
}

TEST(QtLoop, ATaskThatProcessesMessagesKeepsTheOrderOfTheRest) {
    QtLoop loop;
    std::vector<int> seen;
    loop.post([&] {
        seen.push_back(1);
        loop.post([&] { seen.push_back(4); });
        loop.processPendingOnce(tickCount()); // a "process messages" wait inside a task
    });
    loop.post([&] { seen.push_back(2); });
    loop.post([&] { seen.push_back(3); });
    ASSERT_TRUE(spin(loop, [&] { return seen.size() == 4; }));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
}

TEST(QtLoop, DelayedTasksAndTimersFollowTheInjectedClock) {
    ManualClock manual;
    ScopedClock scope(manual);
    QtLoop loop;
    int once = 0, repeating = 0, cancelled = 0;
    loop.postDelayed(100, [&] { ++once; });
    auto timer = loop.startTimer(30, [&] { ++repeating; });
    auto gone = loop.postDelayed(50, [&] { ++cancelled; });
    loop.cancelTimer(gone);

    loop.processPendingOnce(tickCount());
    EXPECT_EQ(repeating + once, 0);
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

TEST(QtLoop, StalledRepeatingTimerFiresOnceNotInABurst) {
    ManualClock manual;
    ScopedClock scope(manual);
    QtLoop loop;
    int ticks = 0;
    loop.startTimer(10, [&] { ++ticks; });
    manual.advance(1000);
    spin(loop, [&] { return ticks > 0; });
    loop.processPendingOnce(tickCount());
    EXPECT_EQ(ticks, 1);
}

TEST(QtLoop, DelayedPostFromAnotherThreadFiresOnTheLoopThread) {
    QtLoop loop;
    std::atomic<bool> ranHere{false}, ran{false};
    std::thread poster([&] {
        loop.postDelayed(5, [&] {
            ranHere = loop.isLoopThread();
            ran = true;
        });
    });
    poster.join();
    ASSERT_TRUE(spin(loop, [&] { return ran.load(); }));
    EXPECT_TRUE(ranHere);
}

TEST(QtLoop, ProcessPendingOnceReturnsAtItsDeadlineWhenIdle) {
    QtLoop loop;
    loop.processPendingOnce(tickCount()); // whatever Qt itself had pending
    const uint64_t start = tickCount();
    bool handled = false;
    while (tickCount() < start + 20)
        handled |= loop.processPendingOnce(start + 20);
    EXPECT_FALSE(handled);
    EXPECT_GE(tickCount() - start, 20u);
}

TEST(QtLoop, WatchesDescriptorsAndStopsAfterUnwatch) {
    QtLoop loop;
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

TEST(QtLoop, WriteWatchPausesAndReportsAHangUp) {
    QtLoop loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    unsigned last = 0;
    int calls = 0;
    auto id = loop.watchFd(fds[1], EventLoop::IoWrite, [&](unsigned ready) {
        last = ready;
        ++calls;
    });
    ASSERT_TRUE(spin(loop, [&] { return calls > 0; }));
    EXPECT_TRUE(last & EventLoop::IoWrite);
    loop.updateWatch(id, 0);
    calls = 0;
    loop.processPendingOnce(tickCount() + 10);
    EXPECT_EQ(calls, 0);
    close(fds[0]); // the reader goes away: the writer sees an error
    loop.updateWatch(id, EventLoop::IoWrite);
    ASSERT_TRUE(spin(loop, [&] { return calls > 0; }));
    EXPECT_TRUE(last & EventLoop::IoError);
    loop.unwatchFd(id);
    close(fds[1]);
}

TEST(QtLoop, RunReturnsTheCodeGivenToQuit) {
    QtLoop loop;
    loop.postDelayed(5, [&] { loop.quit(7); });
    EXPECT_EQ(loop.run(), 7);
    std::thread other([&] { loop.quit(3); });
    other.join();
    EXPECT_EQ(loop.run(), 3);
}

TEST(QtLoop, PostedWorkRunsInsideAModalDialog) {
    QtLoop loop;
    QDialog dialog;
    bool ranInside = false;
    loop.postDelayed(5, [&] {
        ranInside = dialog.isVisible();
        dialog.done(QDialog::Accepted);
    });
    QTimer::singleShot(5000, &dialog, [&] { dialog.done(QDialog::Rejected); }); // bound
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(ranInside);
}

TEST(QtLoop, InvokeFromAWorkerRunsOnTheGuiThread) {
    QtLoop loop;
    std::atomic<bool> done{false}, ok{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        ok = loop.invoke([&] { ranOn = std::this_thread::get_id(); }, 5s);
        done = true;
    });
    ASSERT_TRUE(spin(loop, [&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(QtLoop, TwoLoopsInvokingOntoEachOtherDoNotDeadlock) {
    QtLoop loop;
    LoopThread worker("qt-invoke-peer");
    std::atomic<int> steps{0};
    ASSERT_TRUE(worker.loop().invoke(
        [&] {
            ++steps;
            EXPECT_TRUE(loop.invoke([&] { ++steps; }, 5s));
        },
        5s));
    EXPECT_EQ(steps, 2);
}

TEST(QtLoop, WaitServingOnTheGuiThreadRunsPostedWork) {
    QtLoop loop;
    bool flag = false;
    std::thread worker([&] { loop.post([&] { flag = true; }); });
    worker.join();
    EXPECT_TRUE(EventLoop::waitServing([&] { return flag; }, 5s));
}
