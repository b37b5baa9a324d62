/*
 * Checks a list of timed events that is kept in due order and owns what it holds. Adding an event
 * hands it to the list, popping a due one hands it back to the caller, and removing one frees it.
 * Times are offsets from a fixed start passed in by the test, so no clock is read and nothing
 * waits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "wallboard/timer_events.h"

namespace wallboard {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class WallboardTimerEventsTest : public ::testing::Test {
protected:
    // An event due `after` from the fixed start; its Owner carries a tag to recognise it.
    std::unique_ptr<TRuntimeTimerEventItem> due(milliseconds after, intptr_t tag = 0) {
        auto e = std::make_unique<TRuntimeTimerEventItem>();
        e->RunAt = start + after;
        // The tag is only stored in the pointer and cast back, never dereferenced.
        e->Owner = reinterpret_cast<void*>(tag);
        return e;
    }
    const platform::WallTime start = platform::WallTime{} + std::chrono::hours(24 * 365 * 50);
    TRuntimeTimerEventList list;
};

TEST_F(WallboardTimerEventsTest, EventsComeOutInDueOrder) {
    list.AddEvent(due(seconds(10), 10));
    list.AddEvent(due(seconds(5), 5));
    list.AddEvent(due(seconds(7), 7));
    list.AddEvent(nullptr); // changes nothing
    ASSERT_EQ(list.Count(), 3);
    std::vector<intptr_t> order;
    while (auto e = list.PopDueEvent(start + seconds(60)))
        order.push_back(reinterpret_cast<intptr_t>(e->Owner));
    EXPECT_EQ(order, (std::vector<intptr_t>{5, 7, 10}));
    EXPECT_EQ(list.PopDueEvent(start + seconds(60)), nullptr); // empty
}

TEST_F(WallboardTimerEventsTest, OnlyADueEventIsTakenOut) {
    list.AddEvent(due(seconds(5), 1));
    EXPECT_EQ(list.PopDueEvent(start + seconds(5) - milliseconds(1)), nullptr);
    EXPECT_EQ(list.Count(), 1);
    auto e = list.PopDueEvent(start + seconds(5)); // due exactly now
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(WallboardTimerEventsTest, SameDueTimeBothRun) {
    list.AddEvent(due(seconds(3), 1));
    list.AddEvent(due(seconds(3), 2));
    list.AddEvent(due(seconds(1), 3));
    // The due times are now 1, 3 and 3 seconds. The answer is the index of the first event not due
    // earlier, or -1 when the new one belongs at the end.
    EXPECT_EQ(list.FindInsertPosition(start + seconds(3)), 1);
    EXPECT_EQ(list.FindInsertPosition(start + seconds(9)), -1);
    EXPECT_EQ(list.FindInsertPosition(start), 0);
    std::vector<intptr_t> order;
    while (auto e = list.PopDueEvent(start + seconds(3)))
        order.push_back(reinterpret_cast<intptr_t>(e->Owner));
    // The order of the two equal events is left open; both must come out, after the earlier one.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], 3);
}

TEST_F(WallboardTimerEventsTest, RemoveOnlyWhatTheListHolds) {
    auto first = due(seconds(1));
    TRuntimeTimerEventItem* raw = first.get();
    list.AddEvent(std::move(first));
    list.AddEvent(due(seconds(2)));
    auto taken = list.PopDueEvent(start + seconds(1));
    ASSERT_EQ(taken.get(), raw);
    // Taken out by the alarm thread: not the list's any more, so nothing is freed.
    EXPECT_FALSE(list.RemoveEvent(raw));
    EXPECT_EQ(list.Count(), 1);
    // The due time is changed while the event is outside the list, where it cannot upset the
    // order.
    taken->RunAt = start + seconds(3);
    list.AddEvent(std::move(taken));
    EXPECT_TRUE(list.RemoveEvent(raw));
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(WallboardTimerEventsTest, AClosingWindowDropsItsPanelsEvents) {
    auto flash = due(seconds(1));
    auto clear = due(seconds(2));
    // These are plain pointers to events the list will own, so they are taken before the moves
    // below.
    TTimedPanelEvents panel{clear.get(), flash.get()}, idle;
    list.AddEvent(std::move(flash));
    list.AddEvent(std::move(clear));
    list.AddEvent(due(seconds(3)));
    list.Lock(); // a window holds the lock while it closes; the list's lock re-enters
    // The two events of panel are freed and its pointers cleared, so none is left dangling. The
    // idle panel has no events and does no harm.
    EXPECT_TRUE(list.DeleteAutoClearObjects({&panel, &idle}));
    list.Unlock();
    EXPECT_EQ(panel.AutoClearEvent, nullptr);
    EXPECT_EQ(panel.FlashEvent, nullptr);
    EXPECT_EQ(list.Count(), 1);
}

} // namespace
} // namespace wallboard
