/*
 * These tests drive five-second timers from a clock moved by hand, so elapsed times are exact and
 * no test sleeps through them. A pass moves the clock, lets the stopped thread process its timers,
 * and then drains the main loop, where the handlers run and record what fired. One test leaves the
 * thread running to show that it makes its own passes on the same clock. The remaining tests cover
 * the priority list, the reason codes and a form shown through the main loop.
 */
#include "console/model/time_thread.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "call_model_fixture.h"

namespace console::testing {
namespace {

// One handler call. The kind is 0 for the time handler and 1 for the text handler, and the
// defaulted equality lets a test compare the whole sequence, order and count included.
struct Firing {
    int kind;
    int32_t owner, minutes, seconds;
    std::string text;
    bool operator==(const Firing&) const = default;
};

class TimeThreadTest : public CallModelTest {
protected:
    void SetUp() override {
        CallModelTest::SetUp();
        // Built after the base set-up because it takes the address of the fixture's loop.
        timer = std::make_unique<TTimeThread>(&loop);
        timer->stop(); // the test runs the passes itself
        timer->SetOnTimeEvent([this](int32_t o, int32_t m, int32_t s, const std::string& t) {
            fired.push_back({0, o, m, s, t});
        });
        timer->SetOnTimeTextEvent([this](int32_t o, int32_t m, int32_t s, const std::string& t) {
            fired.push_back({1, o, m, s, t});
        });
    }
    void TearDown() override {
        // The timer holds a pointer to the loop, so it goes before the base class takes its
        // fixture down.
        timer.reset();
        CallModelTest::TearDown();
    }
    // Moves the clock on and runs one pass of the thread and what it posted to the main loop.
    void pass(uint64_t ms) {
        // The clock moves first, so that a timer whose time ends exactly now is due in this pass.
        clock.advance(ms);
        timer->ProcessTimers();
        while (loop.processPendingOnce(0)) {
        }
    }
    std::unique_ptr<TTimeThread> timer;
    std::vector<Firing> fired;
};

TEST_F(TimeThreadTest, AHeldCallWith75SecondsShows115AtOnceAnd120FiveSecondsLater) {
    auto call = std::make_unique<TCallObject>();
    call->IPCallID = 21;
    // The list takes ownership below; the raw pointer stays usable until the list is cleared at
    // the end of the test.
    auto owned = std::make_unique<THeldCallDisplayObject>();
    THeldCallDisplayObject* line = owned.get();
    line->Link(call.get());
    line->IPCallID = 21;
    lines(WindowList::HoldQueueList).Add(std::move(owned));
    // The window's held-time handler: stores the time in the held line and repaints it.
    timer->SetOnTimeEvent([this](int32_t owner, int32_t minutes, int32_t seconds, const std::string&) {
        // The line is looked up by call ID at each firing, because its index can change or the
        // line can be gone.
        const int index = HLIndexOfCallID(WindowList::HoldQueueList, owner);
        if (index < 0)
            return;
        auto* held = lineAt<THeldCallDisplayObject>(WindowList::HoldQueueList, index);
        held->HeldMinutes = minutes;
        held->HeldSeconds = seconds;
        lines(WindowList::HoldQueueList).Changed(index);
    });

    // With the clock still, 75 starting seconds split into 1 minute and 15 seconds.
    TTimeObject probe(5, 75, 21, 0, "");
    line->HeldMinutes = probe.GetMinutes();
    line->HeldSeconds = probe.GetSeconds();
    EXPECT_EQ(line->GetHeldTimeText(), "1:15");

    timer->AddTimeObject(21, 75, "", 0);
    // 4999 ms is one short of the interval, so the text must not change; the next millisecond
    // makes 75 + 5 = 80 seconds, which is 1:20.
    pass(4999);
    EXPECT_EQ(line->GetHeldTimeText(), "1:15");
    pass(1);
    EXPECT_EQ(line->GetHeldTimeText(), "1:20");
    EXPECT_EQ(views[WindowList::HoldQueueList].invalidated, (std::vector<int>{0}));
    // The line links to the local call, so it has to go before the call is destroyed at the end of
    // the test.
    GP_HLClearList(WindowList::HoldQueueList);
}

TEST_F(TimeThreadTest, WaitingCallTimerFiresEveryFiveSecondsWithItsQueue) {
    // The final 1 selects the text handler. Starting at 50, the firings show 55, 60 and 65
    // seconds, that is 0:55, 1:00 and 1:05.
    timer->AddTimeObject(7, 50, "QUEA", 1);
    for (int i = 0; i < 3; ++i)
        pass(5000);
    EXPECT_EQ(fired,
              (std::vector<Firing>{{1, 7, 0, 55, "QUEA"}, {1, 7, 1, 0, "QUEA"}, {1, 7, 1, 5, "QUEA"}}));
}

TEST_F(TimeThreadTest, ACancelledTimerIsDroppedWhenItComesDue) {
    timer->AddTimeObject(1, 0, "", 0);
    timer->AddTimeObject(2, 0, "", 0);
    timer->CancelTimeObject(1);
    // The repeat is deliberate: were cancellations counted, the second would remain and drop a
    // later timer of the same owner.
    timer->CancelTimeObject(1);
    pass(5000); // both come due: timer 1 is dropped, timer 2 fires in the same pass
    EXPECT_EQ(fired, (std::vector<Firing>{{0, 2, 0, 5, ""}}));
    EXPECT_EQ(timer->Timers().Count(), 1);
    EXPECT_FALSE(timer->Timers().TakeCancelled(1)); // counted once, forgotten when used
}

TEST_F(TimeThreadTest, WithOneHandlerMissingNothingFiresButTimersKeepRunning) {
    timer->SetOnTimeTextEvent(nullptr);
    // This timer's own handler is set, yet it stays silent, because both handlers are needed
    // before either is called.
    timer->AddTimeObject(3, 0, "", 0);
    pass(5000);
    pass(5000);
    EXPECT_TRUE(fired.empty());
    // The timer came due twice and is still in the list, so it was put back each time.
    EXPECT_EQ(timer->Timers().Count(), 1);
}

TEST_F(CallModelTest, TheTimeThreadRunsItsPassesOnTheInjectedClock) {
    std::vector<int32_t> seconds;
    // Declared after the vector its handler writes to, so the thread is destroyed first.
    TTimeThread running(&loop);
    running.SetOnTimeEvent([&](int32_t, int32_t, int32_t s, const std::string&) { seconds.push_back(s); });
    // An empty handler is enough, but it has to be there for the time handler to be called.
    running.SetOnTimeTextEvent([](int32_t, int32_t, int32_t, const std::string&) {});
    running.AddTimeObject(4, 0, "", 0);
    // At most 100 steps of 100 ms, so the clock moves 10 seconds at most, twice the interval,
    // before the test gives up.
    for (int i = 0; i < 100 && seconds.empty(); ++i) {
        clock.advance(100);
        platform::EventLoop::waitServing([&] { return !seconds.empty(); }, std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(seconds.empty());
    // Not exactly 5, since the clock may move on before the thread gets to its pass.
    EXPECT_GE(seconds.front(), 5);
}

TEST(TimeObjectTest, TimesDoNotWrapWithLongTickCounts) {
    platform::ManualClock clock(platform::WallTime{}, uint64_t{1} << 33); // past 2^31 and 2^32 ms
    platform::ScopedClock use(clock);
    TTimeObject timer(5, 0, 1, 0, "");
    TTimerEventList list;
    list.AddTimer(std::make_unique<TTimeObject>(5, 0, 1, 0, ""));
    EXPECT_EQ(list.PopDue(), nullptr);
    // 3723 seconds are 62 minutes and 3 seconds; the minutes run past 59 and do not turn into
    // hours.
    clock.advance(3'723'000);
    EXPECT_EQ(timer.GetMinutes(), 62);
    EXPECT_EQ(timer.GetSeconds(), 3);
    EXPECT_NE(list.PopDue(), nullptr);
}

TEST(NotReadyReasonsTest, CodesMatchExactly) {
    TNotReadyReasonsList reasons;
    reasons.Add(std::make_unique<TNotReadyReason>("LUNCH", "Lunch"));
    reasons.Add(std::make_unique<TNotReadyReason>("Lunch", "Late lunch"));
    EXPECT_EQ(reasons.IndexOfCode("Lunch"), 1);
    EXPECT_EQ(reasons.IndexOfCode("lunch"), -1);
    reasons.Delete(0);
    // Removing the first entry moves the second from index 1 to 0.
    EXPECT_EQ(reasons.IndexOfCode("Lunch"), 0);
}

TEST(CallPriorityListTest, InsertPositions) {
    // Owns the calls while the list holds plain pointers, so it is declared first and outlives the
    // list.
    std::vector<std::unique_ptr<TCallObject>> calls;
    auto make = [&](int32_t id, int32_t priority) {
        calls.push_back(std::make_unique<TCallObject>());
        calls.back()->IPCallID = id;
        calls.back()->SetCallPriority(priority);
        return calls.back().get();
    };
    TCallPriorityList list;
    // AddCall gives -1 when the call goes to the end and the insertion index otherwise.
    EXPECT_EQ(list.AddCall(make(1, 5)), -1);
    EXPECT_EQ(list.AddCall(make(2, 2)), 0);
    EXPECT_EQ(list.AddCall(make(3, 9)), -1);
    // The order so far is 2, 1, 3. Call 4 has the same priority as call 1 and lands behind it,
    // before the priority 9 of call 3.
    EXPECT_EQ(list.AddCall(make(4, 5)), 2);
    EXPECT_EQ(list.IndexOfCallID(4), 2);
    EXPECT_EQ(list.IndexOfCallID(8), -1);
    // Equal keys: the new call goes before the equal one the search meets.
    EXPECT_EQ(list.FindInsertIndex(list.Items(1)->GetSortKey()), 1);
}

// Past one chunk of the store: every call goes after those that sort before it and is found
// where it lies, also after removals from the middle.
TEST(CallPriorityListTest, ALongListKeepsItsOrderAndFindsEveryCall) {
    std::vector<std::unique_ptr<TCallObject>> calls;
    TCallPriorityList list;
    // The fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    std::mt19937 random(11);
    for (int32_t id = 1; id <= 1000; ++id) {
        calls.push_back(std::make_unique<TCallObject>());
        TCallObject* call = calls.back().get();
        call->IPCallID = id;
        // Seven priorities over 1000 calls give many ties, which tests the order within a
        // priority.
        call->SetCallPriority(static_cast<int32_t>(random() % 7));
        // A plain count of the calls that sort earlier gives the expected position independently
        // of the list's own search.
        int before = 0;
        for (int i = 0; i < list.Count(); ++i)
            before += list.Items(i)->GetSortOrder() < call->GetSortOrder() ? 1 : 0;
        const int at = list.AddCall(call);
        // A result of -1 is turned into the last index before comparing.
        ASSERT_EQ(at < 0 ? list.Count() - 1 : at, before) << "call " << id;
    }
    for (int i = 0; i < 400; ++i)
        list.Delete(static_cast<int>(random() % static_cast<uint32_t>(list.Count())));
    for (int i = 0; i < list.Count(); ++i) {
        if (i > 0) {
            ASSERT_LT(list.Items(i - 1)->GetSortOrder(), list.Items(i)->GetSortOrder());
        }
        ASSERT_EQ(list.IndexOf(list.Items(i)), i);
        ASSERT_EQ(list.IndexOfCallID(list.Items(i)->IPCallID), i);
    }
    // The random removals may or may not have taken call 1; either way, both searches must agree.
    // The object itself still exists, so its pointer can be looked up.
    EXPECT_EQ(list.IndexOf(calls.front().get()) < 0, list.IndexOfCallID(1) < 0);
}

TEST_F(CallModelTest, ShowFormThreadShowsTheFormOnTheMainThread) {
    TShowFormThread::Show(WindowForm::UnavailableForm);
    // Still 0, because Show only posts the request; the form appears when the loop is drained.
    EXPECT_EQ(window.forms[WindowForm::UnavailableForm].shown, 0);
    while (loop.processPendingOnce(0)) {
    }
    EXPECT_EQ(window.forms[WindowForm::UnavailableForm].shown, 1);
}

} // namespace
} // namespace console::testing
