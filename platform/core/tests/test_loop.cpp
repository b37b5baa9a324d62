#include "loop_contract.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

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
