/*
 * Drives the queue windows, their alarms and the sum-up rows through a real context, with no
 * server behind it. The fixture adds a queue, opens windows on it and feeds them in one of three
 * ways: texts set on a panel, records handed to the settings or rows, or encoded bytes given to
 * the session. Alarms that come up leave timer events, which the tests run by naming a time, so
 * most checks need no waiting. Settings, bar texts and the beep counter belong to one fixture and
 * start fresh with each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/loop.h"
#include "serverlink/records/qdx_record_encode.h"
#include "wallboard/context.h"
#include "wallboard_test_dir.h"

namespace wallboard {
namespace {

using testing::readFile;
using testing::TTestFolder;
using namespace std::chrono_literals;

// The type goes in FirstQueueValue, which is how a test makes a queue a console or application
// one. Fields not set here keep their defaults.
serverlink::TQDXQueueDetails queueDetails(const std::string& ref, const std::string& name, int32_t type) {
    serverlink::TQDXQueueDetails d;
    d.QueueReference = ref;
    d.QueueName = name;
    d.FirstQueueValue = type;
    return d;
}

// A context on this thread's loop, with its own folder, and helpers to open windows.
class WallboardWindowsTest : public ::testing::Test {
protected:
    // Declared before the context, so the folder exists when the context is built and is removed
    // only after the context has gone.
    TTestFolder dir;
    platform::PollLoop loop;
    std::unique_ptr<TWallboardContext> context =
        std::make_unique<TWallboardContext>(TWallboardPaths{dir / "registry.txt", dir / "state/wb_excp.txt"});
    // Refers into the context and is valid only as long as it is.
    TApplicationSettings& settings = context->MainSettings();
    int beeps = 0;
    int barChanges = 0;

    // The bar tests need DisplayMessages on, since messages are dropped without it. The hooks only
    // count, so a test can tell one beep from one beep per pass.
    void SetUp() override {
        settings.DisplayMessages = true;
        context->Alarms().OnBeep = [this] { ++beeps; };
        context->Alarms().OnAlarmBarChanged = [this] { ++barChanges; };
    }
    // The reference points at the record kept by the queue list; QueueList.ClearAll() ends it.
    TDefaultQueueInfo& addQueue(const std::string& ref, const std::string& name, int32_t type) {
        settings.QueueList.AddQueue(queueDetails(ref, name, type));
        return *settings.QueueList.GetDefaultInfoFromRef(ref);
    }
    // The template owns the window, so the returned reference is good until the window's destroy
    // event has run. Only the listed slots become visible. A hidden panel still takes values but
    // raises no alarm, so a test that expects an alarm on another slot must list it.
    TQueueProperties& open(TDefaultQueueInfo& q, std::initializer_list<int> shown = {0}) {
        auto& m = static_cast<TQueueProperties&>(context->Template().AddNewChild(
            std::make_unique<TQueueProperties>(q, context->Alarms(), settings, context->Services())));
        for (int slot : shown)
            m.Panel(slot).SetVisibility(true);
        return m;
    }
    // Calls Waiting alarms above `threshold`.
    static void alarmOn(TQStatItem& p, int32_t threshold, bool flashing = true) {
        // These only set the rule; a value is judged when it is next set. With a threshold of 5,
        // "5" stays quiet and "6" raises.
        p.PanelAlarmSettings.Threshold = threshold;
        p.PanelAlarmSettings.RaiseWarning = true;
        p.PanelAlarmSettings.FlashOnWarning = flashing;
        p.PanelAlarmSettings.BackgroundColour = kClRed;
    }
    // Runs what is due at a time `after` from now without sleeping, and returns the number of
    // events run. The offset counts from this call, not from the previous one, so successive calls
    // pass growing values to step through the flashes.
    int run(std::chrono::milliseconds after) {
        return context->Alarms().RunDueEvents(platform::wallNow() + after);
    }
    // Adds the record to the Entire System row and then shows it in the windows of its queue.
    // Windows on sum-up rows are not refreshed here; that takes UpdateQSumupsStats.
    void deliver(const serverlink::TQDXCallDeliveryDetails& r) {
        context->SumUps().EntireSystem().AddToSumups(r);
        settings.UpdateQStats(r);
    }
};

// The steps run in order on the same panels, so each expectation depends on the one before. For
// slot 0, "6" raises the alarm and marks a change, "7" keeps it raised without a new change, and
// "5" ends it with a change. A value equal to the threshold is quiet on either side: "1:30" is 90
// s and not above 90, "1:31" is 91 s and is. The text "x" is no number and marks nothing.
TEST_F(WallboardWindowsTest, ThresholdsDecideTheAlarmSide) {
    auto& q = addQueue("Q1", "Sales", 1);
    TQueueProperties& w = open(q, {0, 4, 7});
    struct Step {
        int slot;
        int32_t threshold;
        const char* value;
        bool raised;
        bool changed;
    };
    // Calls Waiting above 5, Free Users below 2, Longest Wait Time above 90 s.
    const Step steps[] = {
        {0, 5, "5", false, true},     {0, 5, "6", true, true},     {0, 5, "7", true, false},
        {0, 5, "5", false, true},     {4, 2, "1", true, true},     {4, 2, "2", false, true},
        {7, 90, "1:30", false, true}, {7, 90, "1:31", true, true}, {7, 90, "10:05", true, false},
        {7, 90, "0:59", false, true}, {0, 5, "x", false, false}};
    for (const Step& s : steps) {
        TQStatItem& p = w.Panel(s.slot);
        p.PanelAlarmSettings.Threshold = s.threshold;
        p.PanelAlarmSettings.RaiseWarning = true;
        // Cleared by hand so that the check below sees only what this step's value did.
        p.AlarmChanged = false;
        p.SetItemValue(s.value);
        EXPECT_EQ(p.AlarmRaised, s.raised) << p.StatItem << " " << s.value;
        EXPECT_EQ(p.AlarmChanged, s.changed) << p.StatItem << " " << s.value;
    }
    EXPECT_EQ(TQStatItem::ValueOf("10:05"), 605);
}

TEST_F(WallboardWindowsTest, ARecordsValueShowsAndAlarmsAsItsTextWould) {
    // The same steps as texts on one window and as a record's values on another: the values
    // compare and alarm by number, and must show and raise what the texts do.
    auto& q = addQueue("Q1", "Sales", 1);
    // Both windows stand on the same queue with the same slots shown, so a difference can come
    // only from the way the value was given.
    TQueueProperties& byText = open(q, {0, 4, 7});
    TQueueProperties& byValue = open(q, {0, 4, 7});
    struct Step {
        int slot;
        int32_t threshold;
        TPanelValue value;
    };
    const auto count = TPanelValue::Count;
    const auto seconds = TPanelValue::Seconds;
    // Order matters here too: a repeated value meets a panel that already holds it, which is the
    // case where work can be skipped. The INT32 limits and the negative times check that comparing
    // by number does not overflow or lose a sign.
    const Step steps[] = {
        {0, 5, count(0)},
        {0, 5, count(6)},
        {0, 5, count(6)},
        {0, 5, count(-7)},
        {0, 5, count(INT32_MAX)},
        {0, INT32_MAX, count(INT32_MIN)},
        {4, 2, count(1)},
        {4, 2, count(2)},
        {7, 90, seconds(91)},
        {7, 90, seconds(91)},
        {7, 90, seconds(90)},
        {7, 90, seconds(605)},
        {7, 90, seconds(INT32_MAX)},
        {7, -10, seconds(-65)},
        {7, -10, seconds(-5)},
        {7, -10, seconds(-600)},
        {1, 0, seconds(59)},
        {1, 0, seconds(59)}, // a hidden panel
    };
    for (const Step& s : steps) {
        TQStatItem& t = byText.Panel(s.slot);
        TQStatItem& v = byValue.Panel(s.slot);
        for (TQStatItem* p : {&t, &v}) {
            p->PanelAlarmSettings.Threshold = s.threshold;
            p->PanelAlarmSettings.RaiseWarning = true;
            p->AlarmChanged = false;
        }
        // One text is made from the value and given to the other panel, so the two calls must
        // agree in their result, shown text and both alarm flags.
        const std::string text = s.value.Text();
        EXPECT_EQ(v.SetItemValue(s.value, false), t.SetItemValue(text)) << s.slot << " " << text;
        EXPECT_EQ(v.ItemValue(), t.ItemValue()) << s.slot << " " << text;
        EXPECT_EQ(v.AlarmRaised, t.AlarmRaised) << s.slot << " " << text;
        EXPECT_EQ(v.AlarmChanged, t.AlarmChanged) << s.slot << " " << text;
    }
    EXPECT_EQ(byValue.Panel(7).ItemValue(), "-10:00");
    EXPECT_FALSE(byValue.Panel(7).AlarmRaised); // -600 s is not above -10 s

    // What lets a panel skip the texts: every time has a text of its own, and one not below
    // zero reads back as its seconds.
    std::set<std::string> texts;
    // insert() reports false for a text already seen. A sign lost below one minute would show up
    // here, as -5 and 5 would then share a text.
    for (int32_t n = -3600; n <= 3600; ++n) {
        const std::string text = seconds(n).Text();
        EXPECT_TRUE(texts.insert(text).second) << text;
        if (n >= 0)
            EXPECT_EQ(TQStatItem::ValueOf(text), n) << text;
    }
}

// An alarm needs a visible panel, and an acknowledgement holds for the text it was given on.
TEST_F(WallboardWindowsTest, HiddenAndAcknowledgedPanelsRaiseNothing) {
    auto& q = addQueue("Q1", "Sales", 1);
    TQueueProperties& w = open(q, {});
    TQStatItem& p = w.Panel(0);
    alarmOn(p, 5);
    p.SetItemValue("9");
    EXPECT_FALSE(p.AlarmRaised);
    EXPECT_FALSE(p.AlarmChanged);

    // Showing the panel is followed by setting the same "9" again, and this time it is judged and
    // raises.
    p.SetVisibility(true);
    p.SetItemValue("9");
    ASSERT_TRUE(p.AlarmRaised);
    // After this the same "9" stays quiet and marks no change, so a broadcast that repeats a value
    // does not bring the alarm back.
    context->Alarms().AcknowledgeAlarm(w, p);
    p.AlarmChanged = false;
    p.SetItemValue("9");
    EXPECT_FALSE(p.AlarmRaised);
    EXPECT_FALSE(p.AlarmChanged);
    p.SetItemValue("10"); // a different text still beyond the threshold
    EXPECT_TRUE(p.AlarmRaised);
}

// Repeated requests must reuse the pending event, or a panel would flash twice per period and a
// window would be destroyed twice.
TEST_F(WallboardWindowsTest, OneFlashEventPerAlarmAndOneDestroyEventPerWindow) {
    settings.AutoClearMessages = true;
    settings.AutoClearTime = 300;
    auto& q = addQueue("Q1", "Sales", 1);
    TQueueProperties& w = open(q);
    alarmOn(w.Panel(0), 5);
    w.SetPanelValue(0, "6");
    TRuntimeTimerEventItem* flash = w.Panel(0).FlashEvent;
    ASSERT_NE(flash, nullptr);
    // Setting the flag by hand sends the panel through ProcessAlarmChange again while its flash
    // event is still pending; the same pointer afterwards shows the event was kept.
    w.Panel(0).AlarmChanged = true; // raised again without clearing in between
    w.ProcessAlarmChange(w.Panel(0));
    EXPECT_EQ(w.Panel(0).FlashEvent, flash);
    EXPECT_EQ(context->TimerList().Count(), 2); // the flash and the auto-clear event
    ASSERT_NE(w.Panel(0).AutoClearEvent, nullptr);
    // The clock is read after the event was made, so the remaining time is at most 300 s and a
    // little less in practice.
    const auto after = w.Panel(0).AutoClearEvent->RunAt - platform::wallNow();
    EXPECT_GT(after, 299s);
    EXPECT_LE(after, 300s);

    // Closing is set before the destroy event is asked for, and the second request must add
    // nothing.
    w.Closing = true;
    w.CreateDestroyEvent();
    w.CreateDestroyEvent();
    EXPECT_EQ(context->TimerList().Count(), 1); // the panel's events went, one destroy event
    EXPECT_EQ(w.Panel(0).FlashEvent, nullptr);
    EXPECT_EQ(w.Panel(0).AutoClearEvent, nullptr);
    // The window is gone after this pass, so its panels have to be checked before it.
    EXPECT_EQ(run(0ms), 1);
    EXPECT_EQ(context->Template().Windows.Count(), 0);
}

// A record goes to all windows of the queue with its reference and to no other: both windows on
// "Q1" change, while the one on "q1x" keeps its 0. Slot 7 is hidden and still takes its value.
TEST_F(WallboardWindowsTest, StatisticsReachTheirWindowsAndRows) {
    auto& sales = addQueue("Q1", "Sales", 1);
    TQueueProperties& w1 = open(sales);
    TQueueProperties& w2 = open(sales);
    auto& other = addQueue("q1x", "Other", 1);
    TQueueProperties& w3 = open(other);
    serverlink::TQDXCallDeliveryDetails r;
    r.Unique_Ref = "Q1";
    r.Waiting_Calls = 3;
    r.Longest_Waiting_Call = 605;
    r.Average_Wait = 0;
    deliver(r);
    EXPECT_EQ(w1.Panel(0).ItemValue(), "3");
    EXPECT_EQ(w2.Panel(7).ItemValue(), "10:05");
    EXPECT_EQ(w3.Panel(0).ItemValue(), "0");
    const TConsolidatedCallDeliveryDetails& row = context->SumUps().EntireSystem();
    EXPECT_EQ(row.WaitAverageCount, 0); // an Average_Wait of 0 does not count
    EXPECT_EQ(row.WallboardQueue.Average_Wait, 0);
    // The row keeps the undivided sum: 1 + 2 + 2 = 5 over 3 records shows 1.
    for (int32_t v : {1, 2, 2}) {
        r.Average_Wait = v;
        deliver(r);
    }
    EXPECT_EQ(row.WaitAverageCount, 3);
    EXPECT_EQ(row.WallboardQueue.Average_Wait, 1); // 5 / 3, divided once
    // The sum goes on from 5 to 60 over 6 records, giving 10. Working back from the shown 1 would
    // give 3 + 55 = 58, and 58 / 6 shows 9.
    for (int32_t v : {10, 20, 25}) {
        r.Average_Wait = v;
        deliver(r);
    }
    EXPECT_EQ(row.WallboardQueue.Average_Wait, 10); // 60 / 6
}

// Grades of service are weighted by answered calls, so a busy queue counts for more than a quiet
// one. The fraction is dropped: 3300 / 40 is 82.5 and shows as 82, 2500 / 40 is 62.5 and shows as
// 62.
TEST_F(WallboardWindowsTest, SumUpRowsShowWeightedGradesOfService) {
    TSumUpRows& rows = context->SumUps();
    TQueueProperties& all = open(rows.AllACDQueues());
    serverlink::TQDXCallDeliveryDetails a, b;
    a.Unique_Ref = "Q1", a.Answered_Calls = 30, a.Abs_GoS1 = 80, a.Rtv_GoS2 = 50;
    b.Unique_Ref = "Q2", b.Answered_Calls = 10, b.Abs_GoS1 = 90, b.Rtv_GoS2 = 100;
    rows.ClearAll();
    rows.AllACDQueues().AddToSumups(a);
    rows.AllACDQueues().AddToSumups(b);
    // The rows hold the totals; this call carries them to the windows opened on them.
    settings.UpdateQSumupsStats(rows);
    EXPECT_EQ(all.Panel(5).ItemValue(), "40");
    EXPECT_EQ(all.Panel(12).ItemValue(), "82"); // (80 x 30 + 90 x 10) / 40, not 170
    EXPECT_EQ(all.Panel(15).ItemValue(), "62"); // (50 x 30 + 100 x 10) / 40
}

TEST_F(WallboardWindowsTest, AnEmptyBroadcastShowsZeroesInEverySumUpWindow) {
    TSumUpRows& rows = context->SumUps();
    std::vector<TQueueProperties*> windows;
    // Windows are opened in row order, so windows[i] shows rows.Line(i). The checks below rely on
    // that: 0 is the Entire System row and 4 the web row.
    for (int i = 0; i < rows.Count(); ++i)
        windows.push_back(&open(*static_cast<TConsolidatedCallDeliveryDetails*>(rows.Line(i))));
    // Each field gets a value that can be told apart from its neighbours in the panels. With a
    // single record the averages and weighted grades come out as the record's own, as in 81 x 2 /
    // 2 = 81.
    serverlink::TQDXCallDeliveryDetails r;
    r.Waiting_Calls = 4, r.Active_Calls = 3, r.Agents_Logged_In = 5, r.Agents_Available = 2,
    r.Answered_Calls = 2;
    r.Abandoned_Calls = 1, r.Longest_Alerting = 70, r.Longest_Waiting_Call = 125, r.Average_Wait = 30;
    r.Average_Connect = 65, r.Longest_Connect = 605, r.Calls_Breached_SLA = 1;
    r.Abs_GoS1 = 81, r.Rtv_GoS1 = 82, r.Abs_GoS2 = 83, r.Rtv_GoS2 = 84;
    // The rows are picked by hand here, so no queue type decides where the record counts.
    rows.EntireSystem().AddToSumups(r);
    rows.AllWebQueues().AddToSumups(r);
    settings.UpdateQSumupsStats(rows);
    // The web row shows all sixteen of its own values; the ACD row stays at nothing.
    const char* web[kQueuePanels] = {"4",    "1:10", "3",     "5", "2",  "2",  "1",  "2:05",
                                     "0:30", "1:05", "10:05", "1", "81", "82", "83", "84"};
    for (int slot = 0; slot < kQueuePanels; ++slot) {
        EXPECT_EQ(windows[4]->Panel(slot).ItemValue(), web[slot]) << slot;
        EXPECT_EQ(windows[0]->Panel(slot).ItemValue(), web[slot]) << slot;
    }
    EXPECT_EQ(windows[1]->Panel(0).ItemValue(), "0");
    rows.ClearAll();                   // start marker
    settings.UpdateQSumupsStats(rows); // finish marker
    // No record came between the markers, so the values of the earlier broadcast must not remain.
    // Counts show "0" and times "0:00".
    for (TQueueProperties* w : windows)
        for (int slot = 0; slot < kQueuePanels; ++slot) {
            const std::string& v = w->Panel(slot).ItemValue();
            EXPECT_TRUE(v == "0" || v == "0:00") << w->FormCaption << " " << slot << " " << v;
        }
}

// Each queue brings 2 waiting calls. Entire System ending at 2 and not 4 shows that the
// application queue is left out of it, while the console queue counts there and in its own row.
TEST_F(WallboardWindowsTest, AConsoleQueueCountsInTwoRowsOnly) {
    context->UserOptions().Console_Ind = true;
    addQueue("C1", "Front Desk", queuetype::Console);
    addQueue("P1", "Callback", queuetype::Application);
    TSumUpRows& rows = context->SumUps();
    TQueueProperties& desk = open(*settings.QueueList.GetDefaultInfoFromRef("C1"));
    // Connects the session to the context, so that received bytes end up in the rows and windows.
    context->Session().SetOnQDXClientEvent(
        [this](serverlink::TQDXVelMultiSession&, int32_t event) { context->ApplySessionEvent(event); });
    // A broadcast as the server sends it: start marker, two queues, finish marker.
    using serverlink::TQDXHeader;
    namespace qc = serverlink::qdxcode;
    // The messages are joined into one buffer and received in one call, so the session has to
    // split them itself.
    std::string message = serverlink::encodeHeaderOnly(TQDXHeader{qc::CallStateNotification80, 0, 0});
    for (const char* ref : {"C1", "P1"}) {
        serverlink::TQDXCallDeliveryDetails r;
        r.Unique_Ref = ref;
        r.Waiting_Calls = 2;
        message += serverlink::encodeFixed(TQDXHeader{qc::CallDeliveryDetails, 0, 0}, r);
    }
    message += serverlink::encodeHeaderOnly(TQDXHeader{qc::CallStateNotification81, 0, 0});
    context->Session().ReceiveMessage(message.data(), message.size());
    EXPECT_EQ(desk.Panel(0).ItemValue(), "2");
    EXPECT_EQ(rows.EntireSystem().WallboardQueue.Waiting_Calls, 2);
    EXPECT_EQ(rows.AllConsoleQueues().WallboardQueue.Waiting_Calls, 2);
    for (auto* row : {&rows.AllACDQueues(), &rows.AllVoiceSessions(), &rows.AllWebQueues()})
        EXPECT_EQ(row->WallboardQueue.Waiting_Calls, 0);
}

// Follows one alarm from raising to its end. The first pass colours the panel, logs, beeps and
// lists the text; later passes only switch the colours.
TEST_F(WallboardWindowsTest, ARaisedAlarmIsLoggedBarredAndFlashed) {
    settings.LogMessages = true;
    settings.LogFile = (dir / "Alarm.Log").string();
    auto& q = addQueue("Q1", "Sales", 1);
    TQueueProperties& w = open(q);
    TQStatItem& p = w.Panel(0);
    // Read before any alarm, as the colour the panel must return to.
    const int32_t normal = p.PanelColour;

    // RaiseWarning off: nothing at all.
    p.PanelAlarmSettings.Threshold = 5;
    w.SetPanelValue(0, "8");
    run(0ms);
    EXPECT_FALSE(std::filesystem::exists(dir / "Alarm.Log"));
    EXPECT_TRUE(settings.AlarmMessages.empty());
    EXPECT_EQ(beeps, 0);

    alarmOn(p, 5);
    w.SetPanelValue(0, "9");
    // One event ran: the flash event of this panel.
    EXPECT_EQ(run(0ms), 1);
    EXPECT_EQ(p.PanelColour, kClRed);
    run(500ms);
    EXPECT_EQ(p.PanelColour, normal); // flashing: normal colours half a second later
    run(1000ms);
    EXPECT_EQ(p.PanelColour, kClRed);
    // Three passes have run by now, yet there is one beep, one bar entry and one log line.
    EXPECT_EQ(beeps, 1);
    ASSERT_EQ(settings.AlarmMessages.size(), 1u);
    EXPECT_EQ(settings.AlarmMessages[0], "Calls Waiting threshold exceeded for Sales.");
    const std::string log = readFile(dir / "Alarm.Log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    // The log line ends in CR LF, and the text follows at least four spaces.
    EXPECT_NE(log.find("    Calls Waiting threshold exceeded for Sales.\r\n"), std::string::npos);

    w.SetPanelValue(0, "2"); // back on the quiet side: the next pass ends it
    // The quiet value alone does not tidy up. This pass restores the colour, takes the text off
    // the bar and drops the flash event, leaving no timer behind.
    run(1500ms);
    EXPECT_TRUE(settings.AlarmMessages.empty());
    EXPECT_EQ(p.PanelColour, normal);
    EXPECT_EQ(p.FlashEvent, nullptr);
    EXPECT_EQ(context->TimerList().Count(), 0);
    // The bar changed at least once for the text going on and once for it coming off.
    EXPECT_GE(barChanges, 2);
}

// Each window has a flash event of its own and one pass must run them all, even though every event
// run here leaves another for half a second later.
TEST_F(WallboardWindowsTest, TwentyAlarmsRunInOnePass) {
    std::vector<TQueueProperties*> windows;
    for (int i = 0; i < 20; ++i) {
        auto& q = addQueue("Q" + std::to_string(i), "Queue " + std::to_string(i), 1);
        windows.push_back(&open(q));
        alarmOn(windows.back()->Panel(0), 0, true);
        windows.back()->SetPanelValue(0, "1");
    }
    EXPECT_EQ(run(0ms), 20);
    EXPECT_EQ(settings.AlarmMessages.size(), 20u);
    EXPECT_EQ(beeps, 20);
    EXPECT_EQ(run(500ms), 20); // each flashes again half a second on
    // The first pass turned the phase on, the second turned it off again.
    for (TQueueProperties* w : windows)
        EXPECT_FALSE(w->Panel(0).FlashPhase);
}

// Both windows are on the same queue, so their bar texts are identical. Removing entries by text
// alone could take away the wrong window's entry or both.
TEST_F(WallboardWindowsTest, AcknowledgingOneWindowLeavesTheOthersBarEntry) {
    auto& q = addQueue("Q1", "Sales", 1);
    TQueueProperties& a = open(q);
    TQueueProperties& b = open(q);
    for (TQueueProperties* w : {&a, &b}) {
        alarmOn(w->Panel(0), 5);
        w->SetPanelValue(0, "9");
    }
    run(0ms);
    ASSERT_EQ(settings.AlarmMessages.size(), 2u);
    context->Alarms().AcknowledgeAlarm(a, a.Panel(0));
    run(500ms); // a's flash event finds its alarm ended
    EXPECT_EQ(settings.AlarmMessages.size(), 1u);
    EXPECT_TRUE(b.Panel(0).AlarmRaised);

    // Destroying a window whose entry has already gone must not remove b's equal text.
    a.Closing = true;
    a.CreateDestroyEvent();
    run(600ms);
    EXPECT_EQ(settings.AlarmMessages.size(), 1u); // a's texts were off the bar already
    // b was never acknowledged, so its entry is still listed and must go with the window.
    b.Closing = true;
    b.CreateDestroyEvent();
    run(700ms);
    EXPECT_TRUE(settings.AlarmMessages.empty());
    EXPECT_EQ(context->Template().Windows.Count(), 0);
}

// Logging does not create the folder of the log file; the message is simply not written.
TEST_F(WallboardWindowsTest, AnAlarmLogInAMissingFolderWritesNothing) {
    settings.LogMessages = true;
    settings.LogFile = (dir / "missing" / "Alarm.Log").string();
    context->Alarms().LogAlarmMessage("Calls Waiting threshold exceeded for Sales.");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    // An empty file name must be accepted too; the test passes if the call returns.
    settings.LogFile.clear();
    context->Alarms().LogAlarmMessage("nothing either");
}

// Each entry costs its text plus 9 characters of brackets and spaces. "Hello" takes 14 and the
// long one 569, together 583, so it is skipped. Skipping does not end the list: "B" comes after it
// and still fits.
TEST(WallboardAlarmBar, EntriesThatWouldReach572AreLeftOut) {
    const std::string longer(560, 'x');
    EXPECT_EQ(BuildAlarmBarText({"Hello"}, {"A"}), "[ Hello ]     [ A ]     ");
    const std::string text = BuildAlarmBarText({"Hello"}, {longer, "B"});
    EXPECT_EQ(text, "[ Hello ]     [ B ]     ");
}

} // namespace
} // namespace wallboard

namespace wallboard {
namespace {

// A user message goes on the alarm bar; one that would make the bar text reach 572 characters
// is not listed but the bar is told; with "Display Messages" off messages are dropped.
TEST_F(WallboardWindowsTest, AUserMessageGoesOnTheAlarmBar) {
    // Every call of the hook is kept with its listed flag, so a message that was not listed can be
    // told from one that never arrived.
    std::vector<std::pair<std::string, bool>> got;
    context->OnUserMessage = [&](const std::string& text, bool listed) { got.emplace_back(text, listed); };
    context->Session().SetOnQDXClientEvent(
        [this](serverlink::TQDXVelMultiSession&, int32_t event) { context->ApplySessionEvent(event); });
    // Sends the text the way the server would, as an encoded pushed message through the session.
    auto push = [&](const std::string& text) {
        serverlink::TQDXUserMessage m;
        m.MessageReference = "M1";
        m.Text = text;
        const std::string message = serverlink::encodeUserMessage(
            serverlink::TQDXHeader{serverlink::qdxcode::UserTextMessage, serverlink::kSubCodePushed, 0}, m);
        context->Session().ReceiveMessage(message.data(), message.size());
    };
    push("Team meeting at four");
    // 29 characters stand on the bar: 534 more would make it 572.
    push(std::string(534, 'x'));
    // 29 + 533 + 9 = 571, one below the limit, so this one is listed although the message before
    // it was not.
    push(std::string(533, 'y'));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::make_pair(std::string("Team meeting at four"), true));
    EXPECT_FALSE(got[1].second);
    EXPECT_TRUE(got[2].second);
    ASSERT_EQ(settings.UserMessages.size(), 2u);
    EXPECT_EQ(BuildAlarmBarText(settings.UserMessages, settings.AlarmMessages).size(), 571u);
    // Makes room on the bar again, so that the next message is refused because of the setting and
    // not for its length.
    settings.UserMessages.resize(1);
    settings.DisplayMessages = false;
    push("Dropped");
    EXPECT_EQ(settings.UserMessages.size(), 1u);
    // The entry before this was listed, so a false flag here also shows that the hook was called
    // for the dropped message.
    EXPECT_FALSE(got.back().second);
    EXPECT_EQ(BuildAlarmBarText(settings.UserMessages, settings.AlarmMessages),
              "[ Team meeting at four ]     ");
}

} // namespace
} // namespace wallboard

namespace wallboard {
namespace {

// The flash thread keeps the time only: the passes run on the loop of the windows.
TEST_F(WallboardWindowsTest, TheFlashThreadPostsItsPassesToTheLoop) {
    // Nothing calls run() in this test: real time has to pass, and waitServing serves the loop
    // until its condition holds or 3 s are over.
    auto& q = addQueue("Q1", "Sales", 1);
    TQueueProperties& w = open(q);
    alarmOn(w.Panel(0), 5);
    const int32_t normal = w.Panel(0).PanelColour;
    w.SetPanelValue(0, "9");
    ASSERT_TRUE(platform::EventLoop::waitServing([&] { return settings.AlarmMessages.size() == 1; }, 3000ms));
    // The colour cannot switch between the wait and this check, because passes run only while the
    // loop is served.
    EXPECT_EQ(w.Panel(0).PanelColour, kClRed);
    EXPECT_TRUE(platform::EventLoop::waitServing([&] { return w.Panel(0).PanelColour == normal; }, 3000ms));
    EXPECT_TRUE(platform::EventLoop::waitServing([&] { return w.Panel(0).PanelColour == kClRed; }, 3000ms));
    // Red, normal and red again take one pass each, hence at least three.
    EXPECT_GE(context->Alarms().PassesPosted(), 3u);
    EXPECT_EQ(beeps, 1);
}

} // namespace
} // namespace wallboard

namespace wallboard {
namespace {

// A window closed while a broadcast comes in, and its queue freed by a roll-back before its
// destroy event runs: nothing is queued for it and nothing reads the freed record.
TEST_F(WallboardWindowsTest, AClosedWindowTakesNoNewAlarmAndOutlivesItsRecord) {
    auto& q = addQueue("Q1", "Sales", 1);
    TQueueProperties& w = open(q);
    alarmOn(w.Panel(0), 5);
    w.Closing = true;
    w.CreateDestroyEvent();
    serverlink::TQDXCallDeliveryDetails r;
    r.Unique_Ref = "Q1";
    r.Waiting_Calls = 9;
    // 9 is above the threshold of 5 and would raise an alarm in an open window; the closing one
    // must not queue a flash event.
    settings.UpdateQStats(r);
    EXPECT_EQ(w.Panel(0).FlashEvent, nullptr);
    EXPECT_EQ(context->TimerList().Count(), 1); // the destroy event alone
    // Frees the record behind `q` while the window still waits for its destroy event, so the
    // destruction below has to manage without it.
    settings.QueueList.ClearAll();
    EXPECT_EQ(run(0ms), 1);
    EXPECT_EQ(context->Template().Windows.Count(), 0);
    EXPECT_TRUE(settings.AlarmMessages.empty());
}

} // namespace
} // namespace wallboard

namespace wallboard {
namespace {

// A click on a queue window's panel moves its item to the first place of the panel list;
// values still reach their slots and the list tells its observers the right line.
TEST_F(WallboardWindowsTest, AClickedPanelMovesToTheFirstPlace) {
    auto& q = addQueue("Q1", "Sales", 1);
    TQueueProperties& w = open(q, {0, 3});
    TQStatItem* third = &w.Panel(3);
    w.MovePanelFirst(3);
    EXPECT_EQ(w.StatList.Line(0), third);
    EXPECT_EQ(w.LineOf(3), 0);
    EXPECT_EQ(w.LineOf(0), 1);
    EXPECT_EQ(w.SlotOf(0), 3);
    EXPECT_EQ(w.SlotOf(1), 0);
    // Count() is one past the last line, and a line outside the list has no slot.
    EXPECT_EQ(w.SlotOf(w.StatList.Count()), -1);
    EXPECT_EQ(&w.Panel(3), third);
    w.SetPanelValue(3, "4");
    EXPECT_EQ(w.Panel(3).ItemValue(), "4");
    w.MovePanelFirst(3); // already first: nothing moves
    EXPECT_EQ(w.StatList.Line(0), third);
}

} // namespace
} // namespace wallboard
