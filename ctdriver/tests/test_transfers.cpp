// Transfers, conferences, alternating and reconnecting through the simulated switch: which
// requests each way issues, the one confirmation of a confirmed process, and the refusals.
#include "switch_fixture.h"

using namespace ctdriver;
using namespace fixture;

namespace {

using Requests = std::vector<std::string>;

class Transfers : public SwitchFixture {
protected:
    void SetUp() override { start(3); }
};

TEST_F(Transfers, EveryMethodRunsToItsEndWithOneConfirmationOfTheFirstInvokeId) {
    struct Case {
        const char* name;
        bool blind;
        int32_t method;
        Requests expected;
    } cases[] = {
        {"blind, hold", true, 1, {"lineHold", "lineMakeCallA", "lineCompleteTransfer"}},
        {"blind, setup", true, 2, {"lineSetupTransferA", "lineDialA", "lineCompleteTransfer"}},
        {"blind, redirect", true, 4, {"lineRedirectA"}},
        {"consultation, hold", false, 1, {"lineHold", "lineMakeCallA"}},
        {"consultation, setup", false, 2, {"lineSetupTransferA", "lineDialA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        confirmBits(kConfirmBlindTransfer | kConfirmConsultationTransfer);
        env.blindTransferOrder[0] = c.method;
        env.consultationTransferOrder[0] = c.method;
        int32_t id = connected("1000");
        tapisim_clear_log();
        g_received.confirmations.clear();
        int32_t r = c.blind ? CTAPIBlindTransfer(env, id, "1000", "2000")
                            : CTAPIConsultationTransfer(env, id, "1000", "2000");
        ASSERT_GT(r, 0);
        ASSERT_TRUE(pumpUntil([] { return !g_received.confirmations.empty(); }));
        settle();
        ASSERT_EQ(g_received.confirmations.size(), 1u);
        EXPECT_EQ(g_received.confirmations[0].InvokeID, r);
        EXPECT_EQ(g_received.confirmations[0].Status, 0);
        EXPECT_EQ(sent(), c.expected);
        EXPECT_EQ(env.pending.Count(), 0);
        // The destination is offered the call (the transferred one or the consultation).
        ASSERT_NE(address("2000")->lastCall, nullptr);
    }
}

TEST_F(Transfers, WaitedForTransfersReturnTheirOutcome) {
    int32_t id = connected("1000");
    tapisim_clear_log();
    EXPECT_EQ(CTAPIBlindTransfer(env, id, "1000", "2000"), 0);
    EXPECT_EQ(sent(), (Requests{"lineSetupTransferA", "lineDialA", "lineCompleteTransfer"}));
    EXPECT_EQ(env.pending.Count(), 0);
    settle();
    EXPECT_EQ(address("1000")->connections.Count(), 0);

    // Without destination only the set-up is done; the consultation call waits at dial tone.
    id = connected("1000");
    tapisim_clear_log();
    EXPECT_EQ(CTAPIConsultationTransfer(env, id, "1000", nullptr), 0);
    settle();
    EXPECT_EQ(sent(), Requests{"lineSetupTransferA"});
    ASSERT_NE(address("1000")->lastCall, nullptr);
    EXPECT_EQ(address("1000")->lastCall->state, CALLST_DIALTONE);
}

TEST_F(Transfers, RefusalsComeBeforeAnyRequest) {
    int32_t ringing = offered("1000");
    int32_t held = connected("3000");
    ASSERT_EQ(env.CITAPIHoldCall(nullptr, handle(held, "3000")), 0);
    settle();
    ASSERT_EQ(state(held), CALLST_HELD);
    tapisim_clear_log();

    EXPECT_EQ(CTAPIBlindTransfer(env, ringing, "1000", "2000"), ACTE_INVALIDCALLSTATE);
    EXPECT_EQ(CTAPIBlindTransfer(env, ringing, "9999", nullptr), ACTE_INVALIDDEST);
    EXPECT_EQ(CTAPIBlindTransfer(env, ringing, "9999", "2000"), ACTE_INVALIDDEVICE);
    EXPECT_EQ(CTAPIBlindTransfer(env, 4711, "1000", "2000"), ACTE_INVALIDACTIVECALL);
    // A held call is transferred on only where the address allows it.
    EXPECT_EQ(CTAPIConsultationTransfer(env, held, "3000", "2000"), ACTE_INVALIDCALLSTATE);
    EXPECT_EQ(CTAPIDirectTransfer(env, 4711, held, "3000"), ACTE_INVALIDHELDCALL);
    EXPECT_EQ(CTAPIDirectTransfer(env, held, 4711, "3000"), ACTE_INVALIDACTIVECALL);
    EXPECT_EQ(CTAPIReconnectCall(env, held, ringing, "3000"), ACTE_INVALIDACTIVECALL);
    features("3000", LINECALLFEATURE_ANSWER | LINECALLFEATURE_DROP);
    EXPECT_EQ(CTAPIBlindTransfer(env, held, "3000", "2000"), ACTE_NOSERVICE);
    EXPECT_EQ(sent(), Requests{});

    env.loggedIn = 0;
    EXPECT_EQ(CTAPIBlindTransfer(env, held, "3000", "2000"), ACTE_NOSESSION);
    env.loggedIn = 1;
}

TEST_F(Transfers, MethodOrderFallsThroughToWhatTheAddressOffers) {
    // Order setup, hold, blind; no set-up transfer: the hold method.
    features("1000", LINECALLFEATURE_ANSWER | LINECALLFEATURE_HOLD | LINECALLFEATURE_COMPLETETRANSF);
    int32_t id = connected("1000");
    tapisim_clear_log();
    EXPECT_EQ(CTAPIBlindTransfer(env, id, "1000", "2000"), 0);
    EXPECT_EQ(sent().front(), "lineHold");
}

TEST_F(Transfers, ConferenceThenAdditionToTheConference) {
    int32_t first = connected("1000");
    ASSERT_EQ(env.CITAPIHoldCall(nullptr, handle(first, "1000")), 0);
    settle();
    int32_t second = connected("1000", "5559876");
    tapisim_clear_log();
    // Two plain calls: the transfer completes in conference mode into a new conference call.
    ASSERT_EQ(CTAPIConferenceCall(env, first, second, "1000"), 0);
    settle();
    EXPECT_NE(logLine("lineCompleteTransfer").find("mode=2"), std::string::npos);
    TCallObj* conference = address("1000")->lastCall;
    ASSERT_NE(conference, nullptr);
    EXPECT_EQ(conference->conferenceCall, 1);
    const int32_t conferenceId = conference->CallID;

    // A consultation from the conference prepares an addition instead of a transfer set-up...
    tapisim_clear_log();
    ASSERT_EQ(CTAPIConsultationTransfer(env, conferenceId, "1000", "2000"), 0);
    settle();
    EXPECT_EQ(sent(), (Requests{"linePrepareAddToConferenceA", "lineDialA"}));
    // ...and the conference of the conference call with the consultation adds it.
    TCallObj* consultation = address("1000")->lastCall;
    ASSERT_NE(consultation, nullptr);
    tapisim_clear_log();
    EXPECT_EQ(CTAPIConferenceCall(env, conferenceId, consultation->CallID, "1000"), 0);
    EXPECT_EQ(sent(), Requests{"lineAddToConference"});
}

TEST_F(Transfers, AlternateSwapsOrTogglesAndReconnectRetrieves) {
    int32_t held = connected("1000");
    ASSERT_EQ(env.CITAPIHoldCall(nullptr, handle(held, "1000")), 0);
    settle();
    int32_t current = connected("1000", "5559876");
    tapisim_clear_log();
    EXPECT_EQ(CTAPIAlternateCall(env, held, current, "1000"), 0);
    settle();
    EXPECT_EQ(sent(), Requests{"lineSwapHold"});
    EXPECT_EQ(state(held), CALLST_CONNECTED);
    EXPECT_EQ(state(current), CALLST_HELD);

    // Toggling: hold the current call, then retrieve the held one, confirmed once.
    CTEnvironmentProperty p = *env.GetEnvironmentProperty();
    p.PrivateService1 = static_cast<int32_t>(kPsAlternate);
    p.AsyncConfirmationMask = static_cast<int32_t>(kConfirmAlternate);
    env.SetEnvironmentProperty(p);
    tapisim_clear_log();
    int32_t r = CTAPIAlternateCall(env, current, held, "1000");
    ASSERT_GT(r, 0);
    ASSERT_TRUE(pumpUntil([] { return !g_received.confirmations.empty(); }));
    EXPECT_EQ(g_received.confirmations.back().InvokeID, r);
    EXPECT_EQ(sent(), (Requests{"lineHold", "lineUnhold"}));
    EXPECT_EQ(state(current), CALLST_CONNECTED);
    EXPECT_EQ(state(held), CALLST_HELD);

    // Reconnect: the current call is cleared and the held one retrieved.
    p.AsyncConfirmationMask = 0;
    env.SetEnvironmentProperty(p);
    features("1000", kAllCallFeatures);
    tapisim_clear_log();
    EXPECT_EQ(CTAPIReconnectCall(env, held, current, "1000"), 0);
    settle();
    EXPECT_EQ(sent(), (Requests{"lineDrop", "lineUnhold"}));
    EXPECT_EQ(state(held), CALLST_CONNECTED);
}

TEST_F(Transfers, ConfirmedReconnectClearsRetrievesAndConfirmsOnce) {
    int32_t held = connected("1000");
    ASSERT_EQ(env.CITAPIHoldCall(nullptr, handle(held, "1000")), 0);
    settle();
    int32_t current = connected("1000", "5559876");
    confirmBits(kConfirmReconnect);
    tapisim_clear_log();
    int32_t r = CTAPIReconnectCall(env, held, current, "1000");
    ASSERT_GT(r, 0);
    ASSERT_TRUE(pumpUntil([] { return !g_received.confirmations.empty(); }));
    settle();
    ASSERT_EQ(g_received.confirmations.size(), 1u);
    EXPECT_EQ(g_received.confirmations[0].InvokeID, r);
    EXPECT_EQ(sent(), (Requests{"lineDrop", "lineUnhold"}));
    EXPECT_EQ(state(held), CALLST_CONNECTED);
}

TEST_F(Transfers, ReconnectAfterTheCurrentCallClearedOnlyRetrieves) {
    int32_t held = connected("1000");
    ASSERT_EQ(env.CITAPIHoldCall(nullptr, handle(held, "1000")), 0);
    settle();
    int32_t current = connected("1000", "5559876");
    TCallObj* c = env.calls.byCallId(current);
    ASSERT_NE(c, nullptr);
    c->state = CALLST_CLEARED;
    tapisim_clear_log();
    EXPECT_EQ(CTAPIReconnectCall(env, held, current, "1000"), 0);
    EXPECT_EQ(sent(), Requests{"lineUnhold"});
}

TEST_F(Transfers, SetUpRefusedForAStuckCallRemovesTheCall) {
    for (const char* destination : {static_cast<const char*>(nullptr), "2000"}) {
        SCOPED_TRACE(destination ? destination : "no destination");
        int32_t id = connected("1000");
        ASSERT_EQ(tapisim_command("reply lineSetupTransferA error=0x8000002C", nullptr, 0), 0);
        g_received.lineEvents.clear();
        EXPECT_EQ(CTAPIConsultationTransfer(env, id, "1000", destination), ACTE_INVALIDDEVICESTATE);
        EXPECT_EQ(state(id), -1);
        ASSERT_FALSE(g_received.lineEvents.empty());
        EXPECT_EQ(g_received.lineEvents.back().ET, 1); // on hook
        ASSERT_EQ(tapisim_command("reply lineSetupTransferA now", nullptr, 0), 0);
    }
}

TEST_F(Transfers, ProviderSwapHoldNamesTheHeldCall) {
    CTEnvironmentProperty p = *env.GetEnvironmentProperty();
    p.PrivateService1 = static_cast<int32_t>(kPsAlternate | kPsSwapHold);
    env.SetEnvironmentProperty(p);
    address("1000")->line->extVersion = 0x00020002;
    int32_t held = connected("1000");
    ASSERT_EQ(env.CITAPIHoldCall(nullptr, handle(held, "1000")), 0);
    settle();
    int32_t current = connected("1000", "5559876");
    tapisim_clear_log();
    ASSERT_EQ(CTAPIAlternateCall(env, held, current, "1000"), 0);
    settle();
    char expected[64];
    std::snprintf(expected, sizeof expected, "size=8 data=06000000%02X%02X0000",
                  env.calls.byCallId(held)->SCID & 0xFF, (env.calls.byCallId(held)->SCID >> 8) & 0xFF);
    EXPECT_NE(logLine("lineDevSpecific").find(expected), std::string::npos) << logLine("lineDevSpecific");
    EXPECT_EQ(state(held), CALLST_CONNECTED);
    EXPECT_EQ(state(current), CALLST_HELD);
}

} // namespace
