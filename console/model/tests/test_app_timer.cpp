// The application timer: what fires when, in which order, on which thread, and what the answer
// time-out clears.
#include "console/model/app_timer.h"

#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "call_model_fixture.h"
#include "console/model/invoke_ids.h"

namespace console::testing {
namespace {

// Stands in for the work behind the timers. Most routines leave their name in `fired`; a
// transfer's key and number go to `dialled` instead, and clearing the blind-transfer flag leaves
// no record beyond the flag itself.
class RecordingRoutines : public TAppTimerRoutines {
public:
    std::vector<std::string> fired;
    std::vector<std::thread::id> threads;
    bool waitForBlindXFer = false;
    std::vector<std::string> dialled;

    void ExecDialTimer() override { note("dial"); }
    void ExecRingTimer() override { note("ring"); }
    void ExecBeepTimer() override { note("beep"); }
    void ExecRevertedPlayTimer() override { note("reverted"); }
    void ToggleFlashImage() override { note("recording"); }
    bool WaitForBlindXFer() const override { return waitForBlindXFer; }
    void ClearWaitForBlindXFer() override { waitForBlindXFer = false; }
    void ProcessDialKey(int key, const std::string& number) override {
        dialled.push_back(std::to_string(key) + ":" + number);
    }
    void RetrieveHeldLine(int index) override { note("retrieve " + std::to_string(index)); }

private:
    // Fills `fired` and `threads` in step, so a test can tell which thread ran a routine. take()
    // empties `fired` alone; `threads` keeps growing until the test ends.
    void note(std::string what) {
        fired.push_back(std::move(what));
        threads.push_back(std::this_thread::get_id());
    }
};

// The `false` handed to TAppTimer keeps it from running a thread of its own, so time passes for it
// just when a test moves the clock and calls ProcessTimers.
class AppTimerTest : public CallModelTest {
protected:
    void SetUp() override {
        CallModelTest::SetUp();
        timer = std::make_unique<TAppTimer>(routines, &loop, false);
    }
    void TearDown() override {
        // The timer holds a pointer to the fixture's loop and therefore goes before the base class
        // takes its part down.
        timer.reset();
        context.G_InvokeIDs.reset();
        CallModelTest::TearDown();
    }
    // Moves the clock on, runs one pass and then what it posted to the main loop.
    void pass(uint64_t ms) {
        clock.advance(ms);
        timer->ProcessTimers();
        runLoop();
    }
    void runLoop() {
        // Runs until the loop reports nothing left, so work posted by a routine that is itself
        // being served here is run as well.
        while (loop.processPendingOnce(0)) {
        }
    }
    std::vector<std::string> take() { return std::exchange(routines.fired, {}); }

    RecordingRoutines routines;
    std::unique_ptr<TAppTimer> timer;
};

TEST_F(AppTimerTest, PeriodicTimersFireEveryIntervalWhileRunning) {
    timer->SetRingTimerActive(true);
    // One millisecond short of the ring interval of 5000 ms; the next pass adds the missing one
    // and the expiry is due exactly then.
    pass(4999);
    EXPECT_TRUE(take().empty());
    pass(1);
    EXPECT_EQ(take(), std::vector<std::string>{"ring"});
    pass(5000);
    EXPECT_EQ(take(), std::vector<std::string>{"ring"});
    timer->SetRingTimerActive(false);
    pass(10000);
    EXPECT_TRUE(take().empty());

    // Restarting the dial timer every 400 ms keeps it from ever firing.
    for (int i = 0; i < 10; ++i) {
        // Each call starts the interval afresh, so ten rounds of 400 ms never add up. After the
        // last restart 400 ms have passed, and the further 100 below complete the dial interval of
        // 500.
        timer->SetDialTimerActive(true);
        pass(400);
    }
    EXPECT_TRUE(take().empty());
    pass(100);
    EXPECT_EQ(take(), std::vector<std::string>{"dial"});
}

TEST_F(AppTimerTest, ExpiriesDueTogetherRunOnTheMainThreadInTheirOrder) {
    timer->SetBeepTimerActive(true);
    timer->SetRecordingTimerActive(true);
    timer->SetRingTimerActive(true);
    timer->SetDialTimerActive(true);
    timer->SetRevertedPlayTimerActive(true);
    // Long enough for all five to be due in a single pass. They were started in another order than
    // the one expected below, so the order must come from the timer and not from the activation.
    clock.advance(10000);
    std::thread worker([this] { timer->ProcessTimers(); });
    // Joined before `fired` is read, so the worker can't still be in its pass while the test
    // looks.
    worker.join();
    EXPECT_TRUE(routines.fired.empty()) << "the thread only measures";
    runLoop();
    EXPECT_EQ(take(), (std::vector<std::string>{"reverted", "dial", "ring", "beep", "recording"}));
    for (std::thread::id id : routines.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(AppTimerTest, AnExpiryIsPostedOnceUntilItsRoutineRanAndNotAtAllWhenRestartedMeanwhile) {
    timer->SetRingTimerActive(true);
    clock.advance(5000);
    timer->ProcessTimers();
    // At 10000 ms a second interval has run out, but the first expiry still waits in the loop. One
    // "ring" must come of the two passes, or a blocked main loop would be flooded when it moves
    // again.
    clock.advance(5000);
    timer->ProcessTimers(); // the first is still queued
    runLoop();
    EXPECT_EQ(take(), std::vector<std::string>{"ring"});

    clock.advance(5000);
    timer->ProcessTimers();
    // The restart comes between posting and running. The queued expiry has to notice that and do
    // nothing, and the new interval counts its full 5000 ms from here.
    timer->SetRingTimerActive(true); // the queued expiry belongs to the old interval
    runLoop();
    EXPECT_TRUE(take().empty());
    pass(5000);
    EXPECT_EQ(take(), std::vector<std::string>{"ring"});
}

TEST_F(AppTimerTest, TicksDoNotWrapAfter32Bits) {
    // Starts 1000 ms below the 32-bit maximum, so the boundary is crossed after about 20 steps of
    // 50 ms. 99 steps make 4950 ms and must not fire; the hundredth reaches 5000. A tick cut to 32
    // bits would upset the difference at the crossing.
    platform::ManualClock late(platform::WallTime{}, uint64_t{std::numeric_limits<uint32_t>::max()} - 1000);
    platform::ScopedClock useLate(late);
    timer->SetRingTimerActive(true);
    for (int i = 0; i < 99; ++i) { // 4.95 s across the 32-bit boundary
        late.advance(50);
        timer->ProcessTimers();
        runLoop();
    }
    EXPECT_TRUE(take().empty());
    late.advance(50);
    timer->ProcessTimers();
    runLoop();
    EXPECT_EQ(take(), std::vector<std::string>{"ring"});
}

TEST_F(AppTimerTest, OneShotsFireOnceFailureTextEmptiesTheDiallingBox) {
    window.SetEditText(WindowEdit::InternalDialingBox, "Busy");
    timer->SetFailureTextTimer(true);
    // The text has to stand for 3000 ms: at 2999 it is still there, and one millisecond later the
    // box is empty and the timer is off by itself.
    pass(2999);
    EXPECT_EQ(window.EditText(WindowEdit::InternalDialingBox), "Busy");
    pass(1);
    EXPECT_EQ(window.EditText(WindowEdit::InternalDialingBox), "");
    EXPECT_FALSE(timer->Active(TAppTimerKind::FailureText));

    routines.waitForBlindXFer = true;
    timer->SetConsultTransferDestination("2001");
    timer->SetConsultTransferTimer(true);
    pass(1000);
    // The second pass proves the one-shot: a timer that went on running would add another entry to
    // `dialled`.
    pass(1000);
    EXPECT_EQ(routines.dialled, std::vector<std::string>{"13:2001"});
    EXPECT_FALSE(routines.waitForBlindXFer);
    EXPECT_TRUE(logged(R"x("TAppTimer.PerformConsultXFer","G_WaitForBlindXFer:Yes","Destination:2001")x"));
}

TEST_F(AppTimerTest, AutoAnswerFiresOnceAndAnswersTheNextQueuedCall) {
    timer->SetAutoAnswerTimerActive(true);
    // With an empty call list the expiry is used up without a message, and the timer has to be
    // started again for the next call.
    pass(1000);
    EXPECT_TRUE(window.TakePosted().empty()) << "nothing to answer";
    EXPECT_FALSE(timer->Active(TAppTimerKind::AutoAnswer));

    lines(WindowList::CallList).Add(std::make_unique<TCallDisplayObject>());
    timer->SetAutoAnswerTimerActive(true);
    pass(1000);
    pass(1000);
    auto posted = window.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WindowMessage::WM_ANSWERNEXTCALL);
    EXPECT_EQ(posted[0].wParam, 1);

    // A reverted held call below priority 100 is retrieved instead; 100 or more never.
    auto held = std::make_unique<TCallObject>();
    // A held line counts as reverted through its linked call's Recall, which is why the line is
    // linked to a call here.
    held->Recall = true;
    auto heldOwned = std::make_unique<THeldCallDisplayObject>();
    THeldCallDisplayObject* heldLine = heldOwned.get();
    heldLine->Link(held.get());
    // At 100 the held line is passed over and the call still in the call list is answered, hence
    // one posted message and no retrieval. At 99 the held line wins and is retrieved by its index,
    // 0.
    heldLine->RecallPriority = 100;
    lines(WindowList::HoldQueueList).Add(std::move(heldOwned));
    timer->SetAutoAnswerTimerActive(true);
    pass(1000);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(window.TakePosted().size(), 1u);
    heldLine->RecallPriority = 99;
    timer->SetAutoAnswerTimerActive(true);
    pass(1000);
    EXPECT_EQ(take(), std::vector<std::string>{"retrieve 0"});
    // `held` is freed at the end of this body while its line belongs to the list, so the lists are
    // emptied first.
    lines(WindowList::HoldQueueList).Clear();
    lines(WindowList::CallList).Clear();
}

TEST_F(AppTimerTest, TheAnswerTimeOutLetsTheQueuedCallBeAnsweredAgain) {
    // A time-out of 0 means none: starting the timer leaves it inactive.
    context.G_Operator_Registry->ServerRequestsTimeOutMS = 0;
    timer->SetAnswerTimeout(true);
    EXPECT_FALSE(timer->Active(TAppTimerKind::AnswerTimeout));

    context.G_Operator_Registry->ServerRequestsTimeOutMS = 2000;
    context.G_QueuesList = std::make_unique<TQueuesList>(context);
    context.G_QueuesList->AddQueue("Q01", "Sales", 6, "Logged In");
    auto* call = new TCallObject;
    call->IPCallID = 44;
    call->AnswerRequested = true;
    call->FailedAnswerAttempts = 2;
    ASSERT_TRUE(context.G_QueuesList->AddCall("Q01", call));
    context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
    context.G_InvokeIDs->AnswerNextQCall = 7;
    // The remembered call ID leads the time-out to the queued call whose request flag and failed
    // attempts it resets. Without the reset the call would stay marked as being answered.
    context.G_InvokeIDs->AnswerNextQCallID = 44;
    context.G_InvokeIDs->AnswerQCall = 8;
    timer->SetAnswerTimeout(true);
    clock.advance(2000);
    // This pass only posts the expiry; the pending transaction numbers stay until the loop is
    // served.
    timer->ProcessTimers();
    EXPECT_EQ(context.G_InvokeIDs->AnswerNextQCall, 7) << "changed on the main thread only";
    runLoop();
    EXPECT_EQ(context.G_InvokeIDs->AnswerNextQCall, 0);
    EXPECT_EQ(context.G_InvokeIDs->AnswerNextQCallID, -1);
    EXPECT_EQ(context.G_InvokeIDs->AnswerQCall, 0);
    EXPECT_FALSE(call->AnswerRequested);
    EXPECT_EQ(call->FailedAnswerAttempts, 0);
    EXPECT_TRUE(logged(R"x("TAppTimer.ProcessTimers","Allow call to be answered again","IPCallID: 44")x"));
    EXPECT_FALSE(timer->Active(TAppTimerKind::AnswerTimeout));
}

TEST_F(AppTimerTest, TheRunningThreadPostsWithoutATestDrivingIt) {
    // Without the third argument the timer runs its own thread.
    TAppTimer running(routines, &loop);
    running.SetRingTimerActive(true);
    // The clock moves on while the test waits: the thread sleeps by it, and a pass that began
    // after one single step would wait for ever.
    for (int i = 0; i < 100 && routines.fired.empty(); ++i) {
        // About 50 steps of 100 ms reach the ring interval; 100 are allowed. The routine itself
        // runs on this thread inside waitServing, so `fired` needs no lock.
        clock.advance(100);
        platform::EventLoop::waitServing([&] { return !routines.fired.empty(); },
                                         std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(routines.fired.empty());
    EXPECT_EQ(routines.fired.front(), "ring");
}

} // namespace
} // namespace console::testing
