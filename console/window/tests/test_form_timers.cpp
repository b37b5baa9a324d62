// The main window's timer routines: which wave file each sound plays, the cut-off of the sound
// that plays, the ring-then-beep rule, the quiet rules, and the waiting times of held and
// queued calls.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "call_window_fixture.h"
#include "console/model/app_timer.h"
#include "console/window/console_sounds.h"
#include "console/window/form_timers.h"

namespace console::testing {
namespace {

// Calls the timer routines directly, without waiting for a timer to fire, and reads the result
// from a recorded trail of starts and stops. The fixture chains the fake output, the sounds object
// and the timers, so a decision made in a routine ends up as text in the trail. Its sound never
// ends by itself: it plays until Stop(), which makes every cut-off visible. Calls, settings and
// form visibility are set on the shared context and host before each routine runs.
class FakeSoundOutput : public TSoundOutput {
public:
    bool Available() const override { return available; }
    void Start(const std::string& file) override {
        trail.push_back("start " + file);
        playing = true;
    }
    void Stop() override {
        trail.push_back("stop");
        playing = false;
    }
    bool Playing() const override { return playing; }
    std::vector<std::string> trail;
    bool available = true, playing = false;
};

class FormTimersTest : public CallWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CallWindowTest::SetUp());
        TRegistryObject& s = *context.G_Operator_Registry;
        // The closing slash belongs to the setting. wave() builds the same text, as the file names
        // are compared as plain strings.
        s.WaveLocation = (root / "waves").string() + "/";
        std::filesystem::create_directories(root / "waves");
        // The files only have to exist; nothing decodes them, since the output is a fake.
        for (const char* f : {"Ring.Wav", "Beep.Wav", "Reverted.wav"})
            std::ofstream(root / "waves" / f) << "RIFF";
        // Both sounds are switched on for every test, so silence must have another cause.
        s.QueuedRingOn = true;
        s.RevertedRingOn = true;
        context.G_AppTimer = std::make_unique<TAppTimer>(host, &loop, false);
        context.G_QueuesList->AddQueue("Q01", "Sales", 6, "Logged In");
    }
    void TearDown() override {
        // The timer was given the host and the loop, so it goes before the base fixture is torn
        // down.
        context.G_AppTimer.reset();
        CallWindowTest::TearDown();
    }
    std::string wave(const char* name) { return (root / "waves").string() + "/" + name; }
    // Puts the call into the queue only, without a line in any window list; that is enough for the
    // ring to count it as waiting.
    void queueCall(int32_t id) {
        auto* call = new TCallObject;
        call->IPCallID = id;
        call->DeliveryQueueRef = "Q01";
        ASSERT_TRUE(context.G_QueuesList->AddCall("Q01", call));
    }
    // A bare display line with no call linked to it already makes the operator count as being on a
    // call.
    void currentLine(int32_t id) {
        auto line = std::make_unique<TCallDisplayObject>();
        line->IPCallID = id;
        GP_CLAddNewCall(WindowList::CurrentCallList, std::move(line));
    }

    // The order of these three is fixed: each later one is built on a reference to the one before.
    FakeSoundOutput output;
    TConsoleSounds sounds{output};
    TFormTimers timers{sounds};
};

TEST_F(FormTimersTest, RingWithoutACurrentCallThenOneBeepAndTheBeepTimerOnceTheOperatorIsOnACall) {
    timers.ExecRingTimer();
    EXPECT_TRUE(output.trail.empty()) << "no call waits";
    queueCall(801);
    timers.ExecRingTimer();
    currentLine(901);
    timers.ExecRingTimer();
    EXPECT_TRUE(context.G_AppTimer->Active(TAppTimerKind::Beep));
    timers.ExecRingTimer(); // the beep timer runs: the ring adds nothing
    timers.ExecBeepTimer();
    // Each new sound cuts off the one that plays.
    EXPECT_EQ(output.trail,
              (std::vector<std::string>{"start " + wave("Ring.Wav"), "stop", "start " + wave("Beep.Wav"),
                                        "stop", "start " + wave("Beep.Wav")}));
}

TEST_F(FormTimersTest, TheOperatorsOwnFileReplacesRingAndBeepOnlyWhenItExists) {
    TRegistryObject& s = *context.G_Operator_Registry;
    s.AllowBrowseForWaveFile = true;
    s.QueuedWaveFile = (root / "mine.wav").string();
    // The setting names a file that is not there yet, so the choice falls back. Once the file
    // exists, the same call returns it.
    EXPECT_EQ(ConsoleSoundFile(ConsoleSound::Ring), wave("Ring.Wav")) << "missing: the standard file";
    std::ofstream(root / "mine.wav") << "RIFF";
    EXPECT_EQ(ConsoleSoundFile(ConsoleSound::Ring), s.QueuedWaveFile);
    EXPECT_EQ(ConsoleSoundFile(ConsoleSound::Beep), s.QueuedWaveFile);
    EXPECT_EQ(ConsoleSoundFile(ConsoleSound::Reverted), wave("Reverted.wav"));
    // The file still exists here, so the switch alone is enough to bring the standard sound back.
    s.AllowBrowseForWaveFile = false;
    EXPECT_EQ(ConsoleSoundFile(ConsoleSound::Beep), wave("Beep.Wav"));
}

TEST_F(FormTimersTest, NothingSoundsWhileUnavailableWithNoTonesOrWithoutAnAudioOutput) {
    queueCall(802);
    context.G_Operator_Registry->NoTonesWhenUnavailable = true;
    // The setting silences the tones only together with the visible form.
    host.forms[WindowForm::UnavailableForm].visible = true;
    timers.ExecRingTimer();
    timers.ExecBeepTimer();
    timers.ExecRevertedPlayTimer();
    EXPECT_TRUE(output.trail.empty());
    // With the form hidden again, the missing output is the only reason left for silence.
    host.forms[WindowForm::UnavailableForm].visible = false;
    output.available = false;
    timers.ExecRingTimer();
    timers.ExecRingTimer();
    EXPECT_TRUE(output.trail.empty());
    int noted = 0;
    // Each exact match adds 1, so two refused rings must still give a single log line.
    for (const std::string& l : logLines())
        noted += l == R"x("TConsoleSounds.Play","No audio output, sounds are not played")x";
    EXPECT_EQ(noted, 1) << "logged once";
}

TEST_F(FormTimersTest, TheRevertedTimerSwitchesItselfOffWithoutARevertedCall) {
    addServiceQueue("SQ1");
    context.G_AppTimer->SetRevertedPlayTimerActive(true);
    auto call = std::make_unique<TCallObject>();
    call->IPCallID = 810;
    // Kept before the move, because the list owns the call from then on and the test still has to
    // change it.
    TCallObject* waiting = call.get();
    context.CallEvents->ServiceQueueCalls.Add(std::move(call));
    timers.ExecRevertedPlayTimer();
    // A call waits in the service queue but is not marked as a recall, so it does not count as
    // reverted.
    EXPECT_FALSE(context.G_AppTimer->Active(TAppTimerKind::RevertedSound));
    EXPECT_TRUE(output.trail.empty());
    waiting->Recall = true;
    // The timer is off by now, but the routine is called directly and still plays.
    timers.ExecRevertedPlayTimer();
    EXPECT_EQ(output.trail, std::vector<std::string>{"start " + wave("Reverted.wav")});
}

TEST_F(FormTimersTest, TheRecordPictureFlipsBetweenTwelveAndFifteen) {
    timers.ToggleFlashImage();
    EXPECT_EQ(host.actions[WindowAction::CallControlRecordAction].imageIndex, 12);
    timers.ToggleFlashImage();
    EXPECT_EQ(host.actions[WindowAction::CallControlRecordAction].imageIndex, 15);
}

TEST_F(FormTimersTest, AQueuedCallsWaitingTimeIsSearchedOnlyInTheShownQueue) {
    context.G_QueuesList->AddQueue("Q02", "Support", 6, "Logged In");
    queueCall(820);
    auto* other = new TCallObject;
    other->IPCallID = 821;
    other->DeliveryQueueRef = "Q02";
    ASSERT_TRUE(context.G_QueuesList->AddCall("Q02", other));
    timers.QCallTimerChangeEvent(820, 2, "Q01", 5);
    // Minutes and seconds are joined into seconds: 2 * 60 + 5 = 125.
    EXPECT_EQ(context.G_QueuesList->FindCall(820)->CallQueuedTime, 125);
    host.shownQueue = "Q01";
    // Call 821 waits in Q02 while Q01 is shown and named, so it keeps 0 instead of getting 180.
    timers.QCallTimerChangeEvent(821, 3, "Q01", 0);
    EXPECT_EQ(other->CallQueuedTime, 0) << "another queue's call is not searched";
}

TEST_F(FormTimersTest, TheDialTimerDialsTheDialingBoxUnlessTheDialKeyRuns) {
    // Blanks alone count as an empty box and dial nothing.
    host.edits[WindowEdit::InternalDialingBox] = "  ";
    timers.ExecDialTimer();
    host.DialKey.ProcessingDialKey = true;
    host.edits[WindowEdit::InternalDialingBox] = "3000";
    timers.ExecDialTimer();
    // Lets any request still on its way arrive, so the empty list covers both refused attempts.
    runPending();
    EXPECT_TRUE(receivedCodes().empty());
    host.DialKey.ProcessingDialKey = false;
    timers.ExecDialTimer();
    ASSERT_TRUE(until([&] { return !receivedCodes().empty(); }));
    // Exactly one request: the two earlier attempts have left nothing behind that is sent later.
    EXPECT_EQ(receivedCodes(), std::vector<uint16_t>{223});
}

} // namespace
} // namespace console::testing
