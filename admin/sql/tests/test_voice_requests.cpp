// The waits for the voice server's answers: each ends with its own answer, or after 60000 ms of
// the program clock, serving the main loop meanwhile.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "admin/base/admin_context.h"
#include "admin/sql/voice_requests.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "running_clock.h"

namespace admin {
namespace {

class AdminVoiceRequests : public ::testing::Test {
protected:
    AdminVoiceRequests() { context_.MainLoop = &loop_; }
    platform::PollLoop loop_;
    TAdminContext context_;
    TVHBEventList list_;
    int32_t value_ = 0;
};

TEST_F(AdminVoiceRequests, AnAnswerArrivingDuringTheWaitDecidesIt) {
    loop_.post([this] { list_.SetEventConfirmed(7); });
    EXPECT_EQ(list_.WaitForConfirmation(7, value_), 0);
    EXPECT_EQ(value_, -1);

    // A confirmation does not end a wait for the completion.
    bool waitingAfterConfirmation = false;
    loop_.post([this, &waitingAfterConfirmation] {
        list_.SetEventConfirmed(8);
        loop_.post([this, &waitingAfterConfirmation] {
            const TVHBEventItem* entry = list_.FindEvent(8);
            waitingAfterConfirmation = entry != nullptr && entry->State == TVHBEventItem::Confirmed;
            list_.SetEventCompleted(8);
        });
    });
    EXPECT_EQ(list_.WaitForCompletion(8, value_), 0);
    EXPECT_TRUE(waitingAfterConfirmation);

    struct Case {
        bool confirmation;
        int answer; // 0 result, 1 failure, 2 completion
        int expected;
        int32_t value;
    };
    const std::vector<Case> cases = {
        {false, 1, 1, 7},
        {false, 0, 1, 42},
        {true, 1, 1, 3},
        {true, 2, 0, -1},
    };
    for (const Case& c : cases) {
        loop_.post([this, c] {
            list_.SetEventConfirmed(99); // nobody waits for it: dropped
            if (c.answer == 0)
                list_.SetEventResult(9, c.value);
            else if (c.answer == 1)
                list_.SetEventFailed(9, c.value);
            else
                list_.SetEventCompleted(9);
        });
        const int answer =
            c.confirmation ? list_.WaitForConfirmation(9, value_) : list_.WaitForCompletion(9, value_);
        EXPECT_EQ(answer, c.expected) << c.answer;
        EXPECT_EQ(value_, c.value) << c.answer;
    }
    EXPECT_EQ(list_.Count(), 0);
}

TEST_F(AdminVoiceRequests, WithoutAnAnswerTheWaitEndsAfterAMinuteOfTheProgramClock) {
    testing::RunningClock clock;
    const uint64_t start = platform::tickCount();
    EXPECT_EQ(list_.WaitForCompletion(5, value_), 1);
    EXPECT_GE(platform::tickCount() - start, TVHBEventList::kWaitMs);
    EXPECT_EQ(value_, -1);
    EXPECT_EQ(list_.Count(), 0);
    list_.SetEventCompleted(5); // too late: nobody waits
    EXPECT_EQ(list_.FindEvent(5), nullptr);
}

TEST_F(AdminVoiceRequests, AWaitStartedInsideAnotherEndsFirstWithItsOwnAnswer) {
    int inner = -1;
    int32_t innerValue = 0;
    loop_.post([&] {
        // A handler run by the outer wait waits itself; the answers come outer first.
        loop_.post([&] {
            list_.SetEventFailed(1, 11);
            loop_.post([&] { list_.SetEventResult(2, 22); });
        });
        inner = list_.WaitForCompletion(2, innerValue);
        EXPECT_NE(list_.FindEvent(1), nullptr); // the outer wait still waits
    });
    EXPECT_EQ(list_.WaitForCompletion(1, value_), 1);
    EXPECT_EQ(value_, 11);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(innerValue, 22);
    EXPECT_EQ(list_.Count(), 0);
}

} // namespace
} // namespace admin
