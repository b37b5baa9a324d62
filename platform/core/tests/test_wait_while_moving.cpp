// The tests' waits that give up only when their work stands still.
#include "platform/testing/wait_while_moving.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::testing::waitWhileMoving;
using platform::testing::waitWhileWorking;

auto elapsedSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::steady_clock::now() - start;
}

TEST(WaitWhileMoving, WaitsPastTheStandstillWhileTheProgressChangesAndGivesUpWhenItStops) {
    std::atomic<int> steps{0};
    std::thread worker([&] {
        for (int i = 0; i < 12; ++i) {
            std::this_thread::sleep_for(50ms);
            ++steps;
        }
    });
    const auto start = std::chrono::steady_clock::now();
    // 600 ms of steps against a standstill of 300 ms: each step is far quicker than that.
    EXPECT_TRUE(waitWhileMoving([&] { return steps == 12; }, [&] { return uint64_t(steps); }, 300ms));
    EXPECT_GE(elapsedSince(start), 550ms);
    worker.join();
    // Nothing moves any more: the wait ends after the standstill, not never.
    const auto stalled = std::chrono::steady_clock::now();
    EXPECT_FALSE(waitWhileMoving([] { return false; }, [&] { return uint64_t(steps); }, 300ms));
    EXPECT_GE(elapsedSince(stalled), 300ms);
    EXPECT_LT(elapsedSince(stalled), 5s);
}

// A thread that computes moves; one that only wakes to poll, as a client waiting for a silent
// server does, does not.
TEST(WaitWhileWorking, AThreadThatComputesMovesAndOneThatPollsDoesNot) {
    std::atomic<bool> stop{false}, done{false};
    std::thread computing([&] {
        const auto until = std::chrono::steady_clock::now() + 1500ms;
        volatile uint64_t sum = 0;
        while (std::chrono::steady_clock::now() < until)
            for (int i = 0; i < 1000; ++i)
                sum = sum + i;
        done = true;
    });
    EXPECT_TRUE(waitWhileWorking([&] { return done.load(); }, {}, 700ms));
    computing.join();

    std::thread polling([&] {
        while (!stop)
            std::this_thread::sleep_for(100ms);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(waitWhileWorking([] { return false; }, {}, 700ms));
    EXPECT_LT(elapsedSince(start), 10s);
    stop = true;
    polling.join();
}

} // namespace
