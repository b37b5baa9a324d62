/*
 * Drives a TScriptEngine by hand, without a telephone line, and checks what it asks of its
 * ScriptTestHost, which keeps the played files, sent events and queued events for inspection. A
 * script is loaded from text lines and started; voice events and digits then move it from box to
 * box until event 119 reports its outcome. The engine queues part of its work, so a pump must
 * follow an event before its effects are checked, except where a test shows that they come at
 * once. The recording tests reuse the fixture but set the port's state directly, and the rule
 * comparisons need no engine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "script_test_host.h"
#include "voicehub_fixture.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/data/voice_database.h"

using namespace voiceserver;
using voicehub_testing::ScriptTestHost;
using voicehub_testing::SentEvent;
using RK = TRuntimeEventKind;

namespace {

class ScriptRunTest : public ::testing::Test {
protected:
    // Settings are filled before TDBInfo and the engine are built on them. The locations differ on
    // purpose, so that the path of a played file tells which setting it came from.
    ScriptRunTest() : registry(dir.file("registry.txt")), settings(registry) {
        voicehub_testing::odbcSandbox();
        settings.ReadSettings();
        settings.DatabaseLocation = dir.path() + "/";
        settings.UserPhrasesLocation = "/phrases/";
        // In milliseconds; AScriptWaitsForTheCallToConnect expects this figure as the delay of the
        // queued failure event.
        settings.SendPlayScriptFailureDelay = 5000;
        db = std::make_unique<TDBInfo>(settings);
        // Each name yields a message and a phrase: "greet" is MSG_greet to a script, PHR_greet in
        // the phrase list, and plays as /phrases/greet.wav.
        for (const char* name : {"greet", "invalid", "bye", "account"})
            voicehub_testing::AddTestMessage(*db, name);
        engine = std::make_unique<TScriptEngine>(host, *db, settings);
        host.engine = engine.get();
        voicehub_testing::SetUpTestPort(port, client);
    }
    // The destructor's body runs before the members go, so the port drops its client while both
    // are alive.
    ~ScriptRunTest() override { port.SetClient(nullptr); }

    // Loads the script and starts it with invoke ID 70; runs what is due.
    void start(const std::vector<std::string>& lines) {
        script = std::make_unique<TScript>(&db->ScriptSources);
        script->SetScriptUniqueRef("SCR000009");
        // ASSERT_TRUE returns from the function it stands in, which is why this helper must be
        // void; after a failed load nothing is started.
        ASSERT_TRUE(script->LoadScriptLines(lines));
        engine->StartScript(port, *script, 70);
        host.pump();
    }
    // The greeting (or message) just asked for plays to its end.
    void playThrough() {
        // Start and stop follow each other without a pump, so what the engine queues for either
        // runs only afterwards. Tests that act during a play send the two events themselves.
        engine->CTVoiceEvent(port, TScriptVoiceEvent::PlayStart);
        engine->CTVoiceEvent(port, TScriptVoiceEvent::PlayStop);
        host.pump();
    }
    void press(char digit) {
        // Each digit is handled completely before the next one. A test that needs two digits to
        // arrive together calls CTDigitEvent directly.
        engine->CTDigitEvent(&port, digit);
        host.pump();
    }

    platform::db::testing::TempDir dir{"scriptrun"};
    platform::Registry registry;
    TApplicationSettings settings;
    std::unique_ptr<TDBInfo> db;
    ScriptTestHost host;
    std::unique_ptr<TScriptEngine> engine;
    TClient client{"7"};
    TVPort port{"prompts/"};
    std::unique_ptr<TScript> script;
};

// Digit 1 transfers, 2 leads to a box that does not exist, 4 has its action in lower case, and 3
// has no action and so counts as invalid. With Retries=1 the first wrong digit is forgiven and the
// second ends the script.
const std::vector<std::string> kMenu = {"[SCRIPT DETAILS]",
                                        "Starting Box=Menu",
                                        "[DECISION BOX=Menu]",
                                        "Greeting Message=MSG_greet",
                                        "Invalid Digit Message=MSG_invalid",
                                        "Retries=1",
                                        "Max Retries Action=TERMINATE CALL",
                                        "Max Retries Param=",
                                        "Time Out=8",
                                        "Time Out Action=AXFER",
                                        "Time Out Param=A1",
                                        "Action1=QXFER",
                                        "Param1=Q100",
                                        "Action2=GOTO BOX",
                                        "Param2=Nowhere",
                                        "Action4=qxfer",
                                        "Param4=Q4",
                                        "[END]"};

TEST_F(ScriptRunTest, AWrongDigitPlaysTheInvalidMessageAndRetriesUntilTheMaximum) {
    start(kMenu);
    ASSERT_EQ(host.played, std::vector<std::string>{"/phrases/greet.wav"});
    playThrough();
    // The first play start confirms the request and reports the script playing.
    EXPECT_EQ(host.sent.at(0).what, "100");
    EXPECT_EQ(host.sent.at(1).what, "118");
    EXPECT_EQ(host.sent.at(1).text, "SCR000009");
    // The time-out is waiting once the greeting has ended; the script's end has to take it out of
    // the queue again.
    EXPECT_TRUE(host.queued(RK::rtetTimeOut));

    press('3');
    EXPECT_EQ(host.played.back(), "/phrases/invalid.wav");
    EXPECT_EQ(port.RetryCount, 1);
    playThrough(); // at the end of the message the box plays again
    EXPECT_EQ(host.played.back(), "/phrases/greet.wav");
    // The three plays are the greeting, the invalid-digit message and the greeting again.
    EXPECT_EQ(host.played.size(), 3u);
    playThrough();

    press('3'); // past the retries: the max-retries outcome
    const SentEvent* end = host.last("119");
    ASSERT_NE(end, nullptr);
    // The action text here is "TERMINATE CALL", which ends with 4; the plain "TERMINATE" of kEntry
    // ends with 5.
    EXPECT_EQ(end->code, 4);
    EXPECT_EQ(end->invokeId, 70);
    // The count is back at 0, so the next script on this port starts with its full number of
    // retries.
    EXPECT_EQ(port.RetryCount, 0);
    EXPECT_EQ(port.PortState, TPortState::psIdle);
    EXPECT_EQ(port.Script, nullptr);
    EXPECT_FALSE(host.queued(RK::rtetTimeOut));
}

TEST_F(ScriptRunTest, OutcomesOfDigitsAndTimeOuts) {
    struct Case {
        const char* name;
        char digit; // 0: the time-out fires
        int code;
        const char* destination;
    };
    // The lower-case "qxfer" still ends the script with its destination, but its outcome code is
    // 0, because codes are looked up with exact case; "QXFER" gives 3.
    for (const Case& c : {Case{"queue", '1', 3, "Q100"}, Case{"lower case action", '4', 0, "Q4"},
                          Case{"time-out", 0, 2, "A1"}}) {
        // The cases share one host, so an end left over from the case before would satisfy the
        // search for 119.
        host.sent.clear();
        start(kMenu);
        playThrough();
        if (c.digit)
            press(c.digit);
        else
            ASSERT_TRUE(host.fire(RK::rtetTimeOut)) << c.name;
        const SentEvent* end = host.last("119");
        ASSERT_NE(end, nullptr) << c.name;
        EXPECT_EQ(end->code, c.code) << c.name;
        EXPECT_EQ(end->text, c.destination) << c.name;
        EXPECT_EQ(port.PortState, TPortState::psIdle) << c.name;
        // An event left in the queue would reach into the next case, which starts its script on
        // the same port.
        EXPECT_TRUE(host.queue.empty()) << c.name;
    }
}

TEST_F(ScriptRunTest, DigitsDuringTheGreetingAndUnknownBoxes) {
    start(kMenu);
    engine->CTVoiceEvent(port, TScriptVoiceEvent::PlayStart);
    // Sent without a pump, so this digit is still being processed when the next arrives. If "1"
    // were not dropped, the script would transfer to Q100 instead of looking for the box Nowhere.
    engine->CTDigitEvent(&port, '2');
    engine->CTDigitEvent(&port, '1'); // still processing "2": dropped
    host.pump();
    EXPECT_EQ(host.stops, 1); // the digit cuts the greeting short
    engine->CTVoiceEvent(port, TScriptVoiceEvent::PlayStop);
    host.pump();
    EXPECT_TRUE(host.logged("Process Script Action. Next box to run not found: Nowhere"));
    EXPECT_EQ(port.PortState, TPortState::psPlayingScript); // the script stays where it is
    EXPECT_EQ(host.last("119"), nullptr);
    // After the failed jump the box takes digits again, so "1" now gives its transfer.
    press('1');
    ASSERT_NE(host.last("119"), nullptr);
    EXPECT_EQ(host.last("119")->code, 3);
}

TEST_F(ScriptRunTest, AStopEndsTheScriptWithOutcomeFive) {
    // Waiting for digits: nothing is playing, so the script ends at once.
    start(kMenu);
    playThrough();
    // The stop's own invoke ID, 81, is the one in the end event, not the 70 the script was started
    // with.
    engine->StopScript(port, 81);
    ASSERT_NE(host.last("119"), nullptr);
    EXPECT_EQ(host.last("119")->invokeId, 81);
    EXPECT_EQ(host.last("119")->code, 5);
    EXPECT_EQ(port.PortState, TPortState::psIdle);
    EXPECT_TRUE(host.queue.empty());

    // While the greeting plays, the play stop ends it.
    host.sent.clear();
    start(kMenu);
    engine->CTVoiceEvent(port, TScriptVoiceEvent::PlayStart);
    engine->StopScript(port, 82);
    // With a greeting in progress the stop request alone reports nothing yet; the end has to wait
    // for the line to fall silent.
    EXPECT_EQ(host.last("119"), nullptr);
    engine->CTVoiceEvent(port, TScriptVoiceEvent::PlayStop);
    // No pump comes between the play stop and this check: the end is sent within the voice event
    // itself.
    ASSERT_NE(host.last("119"), nullptr);
    EXPECT_EQ(host.last("119")->invokeId, 82);
    EXPECT_EQ(host.last("119")->code, 5);
    EXPECT_TRUE(host.queue.empty());
}

TEST_F(ScriptRunTest, AScriptWaitsForTheCallToConnect) {
    host.connected = false;
    start(kMenu);
    EXPECT_TRUE(host.played.empty());
    ASSERT_TRUE(host.queued(RK::rtetPlayScriptFailure));
    // The failure event is at the front of the queue, with the delay the fixture set.
    EXPECT_EQ(host.queue.front().delayMs, 5000);
    // The call connects: the failure timer goes and the greeting plays.
    host.connected = true;
    // Asks again for the start that had to wait; the pump then runs it, and exactly one greeting
    // is played.
    engine->AddPlayScriptEvent(port);
    host.pump();
    EXPECT_FALSE(host.queued(RK::rtetPlayScriptFailure));
    EXPECT_EQ(host.played.size(), 1u);

    // Another call that never connects fails the request with reason 11.
    host.connected = false;
    start(kMenu);
    ASSERT_TRUE(host.fire(RK::rtetPlayScriptFailure));
    ASSERT_NE(host.last("102"), nullptr);
    EXPECT_EQ(host.last("102")->code, 11);
    // -1 marks that no play request is open any more, so no later event can answer it a second
    // time.
    EXPECT_EQ(port.InvokeIDs.PlayScript, -1);
}

// Entering 12# stores "12" for the box Entry, and Check finds it among its values. List zeta would
// hold too, since the caller number 0123 contains "12", so Q-ZETA would show that the lists ran in
// the order written. In Alpha the first condition holds but names no action, so the second, on the
// DDI, gives the transfer to 2000.
const std::vector<std::string> kEntry = {"[SCRIPT DETAILS]",
                                         "Starting Box=Entry",
                                         "[GET DIGITS BOX=Entry]",
                                         "Greeting Message=MSG_account",
                                         "Terminate Digit=#",
                                         "Invalid Digit Message=MSG_invalid",
                                         "Retries=1",
                                         "Max Retries Action=TERMINATE",
                                         "Max Retries Param=",
                                         "Time Out=10",
                                         "Follow On Action=GOTO BOX",
                                         "Follow On Param=Check",
                                         "[STATIC LOOKUP BOX=Check]",
                                         "Lookup Based On=GETDIGITS",
                                         "Lookup Based On Box Name=Entry",
                                         "{zeta}",
                                         "CLI Number,CONTAINS,12,QXFER,Q-ZETA",
                                         "{Alpha}",
                                         "CLI Number,CONTAINS,01,,",
                                         "DDI Number,=,5000,XXFER,2000",
                                         "{END RULES}",
                                         "",
                                         "MATCH CALL DATA",
                                         "Entry=Account",
                                         "CLI Number=Caller",
                                         "Nothing=Unknown",
                                         "END CALL DATA",
                                         "NO MATCH CALL DATA",
                                         "Entry=Tried",
                                         "END CALL DATA",
                                         "STATIC LOOKUP VALUES",
                                         "12",
                                         "77",
                                         "END STATIC LOOKUP VALUES",
                                         "",
                                         "Match Action=QXFER",
                                         "Match Param=Q-DEFAULT",
                                         "No Match Action=RETRY",
                                         "No Match Param=",
                                         "[END]"};

TEST_F(ScriptRunTest, DigitEntryCompletesOnItsTerminateDigitAndIsLookedUp) {
    start(kEntry);
    playThrough();
    // Digits only collect: without the terminate digit the box does not move on, however many
    // there are.
    for (char d : {'1', '2'}) {
        press(d);
        EXPECT_EQ(host.last("119"), nullptr);
    }
    press('#');
    // "12" is found; the criteria list "Alpha" comes before "zeta", and its second condition decides.
    const SentEvent* end = host.last("119");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->code, 1);
    EXPECT_EQ(end->text, "2000");
    // The account is "12" without the "#" that ended it. A field that neither a box nor the call
    // knows, here "Nothing", still gives a packet, with empty text.
    const std::vector<std::pair<std::string, std::string>> packets = {
        {"Account", "12"}, {"Caller", "0123"}, {"Unknown", ""}};
    EXPECT_EQ(end->packets, packets);
}

TEST_F(ScriptRunTest, ALookupThatFindsNothingRetriesTheEntry) {
    start(kEntry);
    playThrough();
    // "9" is not among the values 12 and 77, so the lookup takes its no-match action, RETRY.
    press('9');
    press('#');
    // Not found with "RETRY": the entry box's invalid-digit message, then the entry again.
    EXPECT_EQ(host.played.back(), "/phrases/invalid.wav");
    // The script is still running, so the no-match data is checked in the host's own list and not
    // on an end event.
    EXPECT_EQ(host.packets, (std::vector<std::pair<std::string, std::string>>{{"Tried", "9"}}));
    playThrough();
    EXPECT_EQ(host.played.back(), "/phrases/account.wav");
    playThrough();
    // "8" is not found either. Retries=1 was used up by "9", so this second miss ends the script.
    press('8');
    press('#');
    ASSERT_NE(host.last("119"), nullptr); // past the retries: the max-retries outcome
    EXPECT_EQ(host.last("119")->code, 5);
}

TEST(RuleComparisons, TextAndIntegerOperators) {
    struct Case {
        const char* op;
        const char* a;
        const char* b;
        bool text;
        bool integer;
    };
    // Text compares with its case, so "a" and "A" differ. Operators are matched exactly as well:
    // the lower-case "contains" and the unknown "LIKE" are false whatever the operands.
    const Case cases[] = {
        {"<", "a", "b", true, false},
        {"<=", "b", "b", true, true},
        {"<>", "a", "A", true, false},
        {"=", "12", "12", true, true},
        {">", "b", "a", true, true},
        {">=", "a", "b", false, false},
        {"CONTAINS", "0123", "12", true, false},
        {"DOES NOT CONTAIN", "0123", "9", true, false},
        {"contains", "0123", "12", false, false},
        {"LIKE", "a", "a", false, false},
    };
    for (const Case& c : cases) {
        TRuleCondition cond;
        cond.Operator = c.op;
        EXPECT_EQ(RuleCompareText(cond, c.a, c.b), c.text) << c.op << " " << c.a << " " << c.b;
    }
    TRuleCondition gt;
    gt.Operator = ">";
    // 10 and 9 tell the two kinds of comparison apart: as text, "10" would sort before "9".
    EXPECT_TRUE(RuleCompareInteger(gt, 10, 9));
    EXPECT_FALSE(RuleCompareInteger(gt, 9, 10));
    TRuleCondition contains;
    contains.Operator = "CONTAINS";
    // Containment exists for text only; as an integer operator it is false even for equal values.
    EXPECT_FALSE(RuleCompareInteger(contains, 12, 12));
    // Everything but digits is dropped, the minus sign too, so "A1b2-3" gives 123. Text without
    // digits gives 0, and so does a number too large for a 32-bit integer, which must not wrap
    // round to some other value.
    EXPECT_EQ(RemoveNonNumerics("A1b2-3"), 123);
    EXPECT_EQ(RemoveNonNumerics("none"), 0);
    EXPECT_EQ(RemoveNonNumerics("99999999999"), 0);
    EXPECT_EQ(OutcomeCode("QXFER"), TScriptOutcome::SOC_TRANSFER_QUEUE);
    // The exact-case match behind the 0 that "lower case action" expects in
    // OutcomesOfDigitsAndTimeOuts.
    EXPECT_STREQ(OutcomeText(OutcomeCode("qxfer")), "UNKNOWN OUTCOME");
}

} // namespace

namespace {

// Starts from a port state set by hand instead of a client's request, so the tests begin where the
// prompt before a recording is about to play.
class RecordingTest : public ScriptRunTest {
protected:
    // The record request has played its prompt: the port records once the prompt ends.
    void startRecording() {
        settings.DefaultPhrasesLocation = "/defaults/";
        port.PortState = TPortState::psRecording;
        // Tells the engine what follows when the play ends; playThrough then leads to the record
        // operation.
        port.NextVoiceState = TNextVoiceState::nvsRecord;
        // The two invoke IDs differ so that a test can tell which request an event answers: 107
        // must carry 60.
        port.InvokeIDs.RecordPhrase = 60;
        port.InvokeIDs.StopPhrase = 61;
        playThrough();
        ASSERT_EQ(host.ops.back(), "record 60000");
        engine->CTVoiceEvent(port, TScriptVoiceEvent::RecordStart);
    }
    void recordStop() {
        engine->CTVoiceEvent(port, TScriptVoiceEvent::RecordStop);
        host.pump();
    }
};

TEST_F(RecordingTest, HashWithTrimmingTrimsBeforeTheReviewAndOneKeepsThePhrase) {
    settings.TrimRecordedFile = true;
    settings.TrimRecordedFileMiliseconds = 300;
    startRecording();
    press('#');
    // The digit only asks the recorder to stop. Trimming and review wait for the RecordStop event.
    EXPECT_EQ(host.ops.back(), "recordstop");
    recordStop();
    const std::vector<std::string> review = {"trim 300",
                                             "new",
                                             "add prompts/PRecrded.wav",
                                             "add prompts/ConfirmP.wav",
                                             "add prompts/RerecrdP.wav",
                                             "add prompts/ReviewP.wav",
                                             "add prompts/AbortP.wav",
                                             "playlist"};
    // Only the last eight operations are compared, as many as review holds; the earlier ones
    // belong to the recording. The trim must come first, so that the caller reviews the shortened
    // recording.
    EXPECT_EQ(std::vector<std::string>(host.ops.end() - 8, host.ops.end()), review);
    engine->CTVoiceEvent(port, TScriptVoiceEvent::PlayStart);
    // 5 is no choice of the review, so the prompts go on; a valid digit cuts them short.
    press('5'); // discarded
    EXPECT_EQ(host.stops, 0);
    press('1'); // stops the prompts, then keeps the phrase
    EXPECT_EQ(host.stops, 1);
    // The choice is acted on only when the prompts have stopped; the confirmation then plays from
    // the default phrases folder, not from the port's "prompts/".
    engine->CTVoiceEvent(port, TScriptVoiceEvent::PlayStop);
    host.pump();
    EXPECT_EQ(host.played.back(), "/defaults/PConfmed.wav");
    playThrough();
    ASSERT_NE(host.last("107"), nullptr);
    EXPECT_EQ(host.last("107")->invokeId, 60);
    EXPECT_EQ(port.NextVoiceState, TNextVoiceState::nvsIdle);
}

TEST_F(RecordingTest, SilenceEndsWithoutTrimmingAndFourDiscards) {
    settings.TrimRecordedFile = true;
    // No "#" is pressed in this test, so the recording ends without the caller asking for it, and
    // trimming stays out although it is switched on.
    startRecording();
    recordStop(); // ended by silence or the maximum time: straight to the review
    EXPECT_EQ(std::count(host.ops.begin(), host.ops.end(), "trim 0"), 0);
    EXPECT_EQ(host.ops.back(), "playlist");
    playThrough(); // the prompts end: the client hears the recording stopped
    ASSERT_NE(host.last("109"), nullptr);
    EXPECT_EQ(host.last("109")->text, "TST000001");
    // The prompts have already ended here, so the digit needs no play stop before PAborted.wav
    // starts.
    press('4');
    EXPECT_EQ(host.played.back(), "/defaults/PAborted.wav");
    playThrough();
    ASSERT_NE(host.last("115"), nullptr);
    // A discarded recording is reported by event 115 with code 1, not by the 107 of a kept one.
    EXPECT_EQ(host.last("115")->code, 1);
    EXPECT_EQ(port.PortState, TPortState::psIdle);
}

TEST_F(RecordingTest, ALoadedPhraseStopsUnderItsOwnReference) {
    port.PortState = TPortState::psPlaying;
    // The port points at a phrase from the loaded list, so the stop event carries that phrase's
    // reference, where a fresh recording gave TST000001.
    port.VoiceObject = db->Phrases.ByRef("PHR_greet");
    port.InvokeIDs.PlayPhrase = 62;
    port.InvokeIDs.StopPhrase = 63;
    playThrough();
    ASSERT_NE(host.last("106"), nullptr);
    EXPECT_EQ(host.last("106")->invokeId, 62);
    ASSERT_NE(host.last("109"), nullptr);
    EXPECT_EQ(host.last("109")->text, "PHR_greet");
}

} // namespace
