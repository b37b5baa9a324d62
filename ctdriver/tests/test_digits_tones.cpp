// Digits and tones through the simulated switch: digit monitoring and generation, silence
// monitoring, tone generation, and the media records they end in.
#include "control_fixture.h"

using namespace ctdriver;
using namespace fixture;

namespace {

struct Media {
    int32_t e, ed, es, digit;
    bool operator==(const Media&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Media& m) {
    return o << "{" << m.e << "," << m.ed << "," << m.es << "," << m.digit << "}";
}

std::vector<Media> media() {
    std::vector<Media> out;
    for (const auto& r : g_received.mediaEvents)
        out.push_back({r.E, r.ED, r.ES, r.Digit});
    return out;
}

TEST_F(DriverOnSwitch, MonitoredDigitsArriveOneRecordEach) {
    monitored();
    int switchId = 0;
    int32_t id = connectedCall("1000", &switchId);
    EXPECT_EQ(env.CTAPILineMonitorDigits(id, "1000", 3), ACTE_INVALIDPARAM);
    EXPECT_EQ(env.CTAPILineMonitorDigits(id, "9999", 2), ACTE_INVALIDDEVICE);
    EXPECT_EQ(env.CTAPILineMonitorDigits(id + 1, "1000", 2), ACTE_INVALIDACTIVECALL);
    ASSERT_EQ(env.CTAPILineMonitorDigits(id, "1000", LINEDIGITMODE_DTMFEND), 0);
    ASSERT_EQ(tapisim_send_digits(static_cast<uint32_t>(switchId), "4#"), 0);
    ASSERT_TRUE(pumpUntil([] { return g_received.mediaEvents.size() == 2; }));
    // The record carries the mode asked for.
    EXPECT_EQ(media(), (std::vector<Media>{{MEVT_DIGIT_MON, 4, 0, '4'}, {MEVT_DIGIT_MON, 4, 0, '#'}}));
    EXPECT_EQ(g_received.mediaEvents[0].C, id);
    EXPECT_STREQ(g_received.mediaEvents[0].D, "1000");

    int32_t cleared = clearedCall(id);
    EXPECT_EQ(env.CTAPILineMonitorDigits(cleared, "1000", LINEDIGITMODE_DTMF), ACTE_INVALIDCALLSTATE);
}

TEST_F(DriverOnSwitch, GeneratedDigitsEndInACompletionRecord) {
    monitored();
    int32_t id = connectedCall("1000");
    EXPECT_EQ(env.CTAPILineGenerateDigit(id, "1000", '5', 3), ACTE_INVALIDPARAM);
    tapisim_clear_log();
    ASSERT_EQ(env.CTAPILineGenerateDigit(id, "1000", '5', LINEDIGITMODE_DTMFEND), 0);
    ASSERT_EQ(requests("lineGenerateDigitsA").size(), 1u);
    EXPECT_NE(requests("lineGenerateDigitsA")[0].find("mode=0x2 digits=5"), std::string::npos);
    ASSERT_TRUE(pumpUntil([] { return !g_received.mediaEvents.empty(); }));
    EXPECT_EQ(media(), (std::vector<Media>{{MEVT_DIGIT_GEN, 4, 0, '5'}}));

    // A cancelled generation.
    g_received.clear();
    registerAll(env);
    uint32_t hCall = env.calls.byCallId(id)->callHandleOn("1000");
    tapisim_post_message(hCall, LINE_GENERATE, LINEGENERATETERM_CANCEL, 0, 0);
    ASSERT_TRUE(pumpUntil([] { return !g_received.mediaEvents.empty(); }));
    EXPECT_EQ(media(), (std::vector<Media>{{MEVT_DIGIT_GEN, 4, -1, '5'}}));

    // Generation on a cleared call is still attempted.
    int32_t cleared = clearedCall(id);
    tapisim_clear_log();
    env.CTAPILineGenerateDigit(cleared, "1000", '6', LINEDIGITMODE_DTMF);
    EXPECT_EQ(requests("lineGenerateDigitsA").size(), 1u);
}

TEST_F(DriverOnSwitch, SilenceMonitoringReportsItsTypeAndDuration) {
    monitored();
    int switchId = 0;
    int32_t id = connectedCall("1000", &switchId);
    EXPECT_EQ(env.CTAPILineMonitorTone(id, "1000", 5, 3000), ACTE_INVALIDPARAM);
    ASSERT_EQ(env.CTAPILineMonitorTone(id, "1000", 32, 3000), 0);
    // Shorter silence is not enough.
    ASSERT_EQ(tapisim_silence(static_cast<uint32_t>(switchId), 2999), 0);
    settle();
    EXPECT_TRUE(g_received.mediaEvents.empty());
    ASSERT_EQ(tapisim_silence(static_cast<uint32_t>(switchId), 3000), 0);
    ASSERT_TRUE(pumpUntil([] { return !g_received.mediaEvents.empty(); }));
    EXPECT_EQ(media(), (std::vector<Media>{{MEVT_TONE_MON, 32, 0, 3000}}));

    // A tone reported under another tag is not the one watched for.
    g_received.clear();
    registerAll(env);
    uint32_t hCall = env.calls.byCallId(id)->callHandleOn("1000");
    tapisim_post_message(hCall, LINE_MONITORTONE, 1, 0, 0);
    settle();
    EXPECT_TRUE(g_received.mediaEvents.empty());

    // Type 64 stops watching: an empty list.
    tapisim_clear_log();
    EXPECT_EQ(env.CTAPILineMonitorTone(id, "1000", 64, 0), 0);
    ASSERT_EQ(requests("lineMonitorTones").size(), 1u);
    EXPECT_NE(requests("lineMonitorTones")[0].find("entries=0"), std::string::npos);
    ASSERT_EQ(tapisim_silence(static_cast<uint32_t>(switchId), 5000), 0);
    settle();
    EXPECT_TRUE(g_received.mediaEvents.empty());
}

TEST_F(DriverOnSwitch, TonesAreGeneratedIntoConnectedCalls) {
    monitored();
    int32_t offered = offeredCall();
    EXPECT_EQ(env.CTAPILineGenerateTone(offered, "1000", LINETONEMODE_BEEP, nullptr), ACTE_INVALIDCALLSTATE);
    EXPECT_EQ(env.CTAPILineMonitorTone(offered, "1000", 32, 100), ACTE_INVALIDCALLSTATE);
    ASSERT_EQ(env.CTAPIAnswerCall(offered, "1000"), 0);
    settle();
    EXPECT_EQ(env.CTAPILineGenerateTone(offered, "1000", 3, nullptr), ACTE_INVALIDPARAM);
    EXPECT_EQ(env.CTAPILineGenerateTone(offered, "1000", LINETONEMODE_CUSTOM, nullptr), ACTE_INVALIDPARAM);
    LINEGENERATETONE custom{440, 200, 200, 0x8000};
    g_received.clear();
    registerAll(env);
    ASSERT_EQ(env.CTAPILineGenerateTone(offered, "1000", LINETONEMODE_CUSTOM, &custom), 0);
    ASSERT_TRUE(pumpUntil([] { return !g_received.mediaEvents.empty(); }));
    EXPECT_EQ(media()[0].e, MEVT_DIGIT_GEN);
    EXPECT_EQ(media()[0].ed, static_cast<int32_t>(LINETONEMODE_CUSTOM));
    EXPECT_EQ(media()[0].es, 0);
}

} // namespace
