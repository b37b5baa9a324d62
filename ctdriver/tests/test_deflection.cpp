// Deflection, answering from a queue, park, unpark, pickup and conference transfer through the
// simulated switch.
#include "switch_fixture.h"

using namespace ctdriver;
using namespace fixture;

namespace {

using Requests = std::vector<std::string>;
constexpr int32_t RINGINGIN = DEVT_RINGINGIN;

class Deflection : public SwitchFixture {
protected:
    void SetUp() override { start(3); }
    // The cause of the last offered event at `device`.
    int32_t offeredCause(const char* device) {
        int32_t cause = -2;
        for (const auto& r : g_received.lineEvents)
            if (r.ET == RINGINGIN && std::strcmp(r.D, device) == 0)
                cause = r.EC;
        return cause;
    }
    void privateService(uint32_t ps1) { setProperties(0, static_cast<int32_t>(ps1)); }
};

TEST_F(Deflection, DeflectedCallIsMarkedAtItsDestination) {
    int32_t id = offered("1000");
    ASSERT_EQ(CTAPIDeflectCall(env, id, "2000"), 0);
    settle();
    EXPECT_EQ(sent(), Requests{"lineRedirectA"});
    // Redirected by the driver: the offer there carries cause 28 and the record is used up.
    EXPECT_EQ(offeredCause("2000"), 28);
    EXPECT_EQ(address("2000")->marriage.callId, -1);
}

TEST_F(Deflection, RefusedDeflectionLeavesNoRecordBehind) {
    features("1000", kAllCallFeatures & ~LINECALLFEATURE_REDIRECT);
    int32_t id = offered("1000");
    EXPECT_EQ(CTAPIDeflectCall(env, id, "2000"), ACTE_NOSERVICE);
    EXPECT_EQ(address("2000")->marriage.callId, -1);
    // The next call offered there is an ordinary one.
    g_received.lineEvents.clear();
    offered("2000");
    EXPECT_EQ(offeredCause("2000"), 22);
}

TEST_F(Deflection, ProviderRedirectCarriesTheWholeDestinationOrNothing) {
    privateService(kPsRedirect);
    address("1000")->line->extVersion = 0x00020003;
    int32_t id = offered("1000");
    tapisim_clear_log();
    const char* longest = "1234567890123456789012345";
    ASSERT_EQ(CTAPIDeflectCall(env, id, longest), 0);
    EXPECT_NE(logLine("lineDevSpecific").find("size=32 data=07000000313233343536373839303132"),
              std::string::npos)
        << logLine("lineDevSpecific");

    // One character more would reach another number: refused, nothing sent.
    id = offered("1000");
    tapisim_clear_log();
    EXPECT_EQ(CTAPIDeflectCall(env, id, "12345678901234567890123456"), ACTE_INVALIDDEST);
    EXPECT_EQ(CTAPICiscoRedirectCallFACCMC(env, id, "12345678901234567890123456", "1", "2"),
              ACTE_INVALIDDEST);
    EXPECT_EQ(sent(), Requests{});

    // Codes: type 12, 88 bytes.
    ASSERT_EQ(CTAPICiscoRedirectCallFACCMC(env, id, "2000", "1111", "2222"), 0);
    EXPECT_NE(logLine("lineDevSpecific").find("size=88 data=0C00000032303030"), std::string::npos)
        << logLine("lineDevSpecific");

    // Up to extension 2.2 the plain redirect is used.
    address("1000")->line->extVersion = 0x00020002;
    id = offered("1000");
    tapisim_clear_log();
    ASSERT_EQ(CTAPIDeflectCall(env, id, "3000"), 0);
    EXPECT_EQ(sent(), Requests{"lineRedirectA"});
}

TEST_F(Deflection, ConnectedCallsNeedAnExtensionToBeDeflected) {
    int32_t id = connected("1000");
    EXPECT_EQ(CTAPIDeflectCall(env, id, "2000"), ACTE_INVALIDCALLSTATE);
    EXPECT_EQ(g_received.count(3, "CTAPIDeflectCall - ACTE_INVALIDCALLSTATE - eApiVersion"), 1);
    EXPECT_EQ(CTAPIDeflectCall(env, 4711, "2000"), ACTE_INVALIDACTIVECALL);
    EXPECT_EQ(CTAPIDeflectCall(env, id, nullptr), ACTE_INVALIDDEST);
}

TEST_F(Deflection, BlindTransferWithCodes) {
    int32_t id = connected("1000");
    tapisim_clear_log();
    ASSERT_EQ(CTAPICiscoBlindTransferFACCMC(env, id, "1000", "2000", "1111", "2222"), 0);
    std::string line = logLine("lineDevSpecific");
    EXPECT_NE(line.find("size=88 data=0D00000032303030"), std::string::npos) << line;
    settle();
    EXPECT_NE(address("2000")->lastCall, nullptr);
    EXPECT_EQ(CTAPICiscoBlindTransferFACCMC(env, id, nullptr, "2000", "", ""), ACTE_INVALIDDEVICE);
}

TEST_F(Deflection, QueueCallsAreTakenToTheirDevice) {
    // To where it already is: nothing to do.
    int32_t id = offered("1000");
    tapisim_clear_log();
    EXPECT_EQ(CTAPIDeflectCallFromQueue(env, id, "1000", 0), 0);
    EXPECT_EQ(sent(), Requests{});
    EXPECT_EQ(CTAPIAnswerCallFromQueue(env, id, "9999", 0), ACTE_INVALIDDEST);

    // At the queue device itself it is answered there.
    EXPECT_EQ(CTAPIAnswerCallFromQueue(env, id, "1000", 0), 0);
    settle();
    EXPECT_EQ(state(id), CALLST_CONNECTED);

    // Elsewhere it is deflected and answered at the remote device.
    id = offered("1000", "5559876");
    tapisim_clear_log();
    ASSERT_EQ(CTAPIAnswerCallFromQueue(env, id, "2000", 0), 0);
    settle();
    EXPECT_EQ(sent(), (Requests{"lineRedirectA", "lineAnswer"}));
    ASSERT_NE(address("2000")->lastCall, nullptr);
    EXPECT_EQ(address("2000")->lastCall->state, CALLST_CONNECTED);

    // With confirmed deflections the invoke ID comes back and nothing is answered.
    confirmBits(kConfirmDeflect);
    id = offered("1000", "5550000");
    tapisim_clear_log();
    int32_t r = CTAPIAnswerCallFromQueue(env, id, "3000", 0);
    EXPECT_GT(r, 0);
    settle();
    EXPECT_EQ(sent(), Requests{"lineRedirectA"});
}

TEST_F(Deflection, ParkAndUnparkByTheSwitchConfirmInModeTwo) {
    features("1000", kAllCallFeatures | LINECALLFEATURE_PARK);
    features("2000", kAllCallFeatures, LINEADDRFEATURE_UNPARK);
    features("3000", kAllCallFeatures, LINEADDRFEATURE_PICKUP);
    int32_t id = connected("1000");
    int32_t ringing = offered("1000", "5559876");
    CTEnvironmentProperty p = *env.GetEnvironmentProperty();
    p.Mode = 2;
    env.SetEnvironmentProperty(p);
    auto confirmedOnce = [&](int32_t r) {
        EXPECT_GT(r, 0);
        EXPECT_TRUE(pumpUntil([] { return !g_received.confirmations.empty(); }));
        settle();
        ASSERT_EQ(g_received.confirmations.size(), 1u);
        EXPECT_EQ(g_received.confirmations[0].InvokeID, r);
        EXPECT_EQ(g_received.confirmations[0].Status, 0);
        g_received.confirmations.clear();
    };

    tapisim_clear_log();
    confirmedOnce(CTAPIParkCall(env, id, "1000", "2000"));
    EXPECT_NE(logLine("lineParkA").find("mode=1 dest=\"2000\""), std::string::npos) << logLine("lineParkA");
    EXPECT_EQ(address("1000")->connections.Count(), 1);

    // The switch holds the parked call at the park device.
    ASSERT_NE(address("2000")->lastCall, nullptr);
    EXPECT_EQ(address("2000")->lastCall->state, CALLST_HELD);
    confirmedOnce(CTAPIUnParkCall(env, address("2000")->lastCall->CallID, "2000", "3000"));
    EXPECT_NE(logLine("lineUnparkA").find("dest=\"2000\""), std::string::npos);
    ASSERT_NE(address("3000")->lastCall, nullptr);
    EXPECT_EQ(address("3000")->lastCall->state, CALLST_CONNECTED);
    EXPECT_EQ(address("2000")->connections.Count(), 0);

    confirmedOnce(CTAPIPickupCall(env, ringing, "1000", "3000", "1"));
    EXPECT_NE(logLine("linePickupA").find("dest=\"1000\""), std::string::npos);
}

TEST_F(Deflection, ManualParkTransfersAnswersAndHolds) {
    features("1000", kAllCallFeatures & ~(LINECALLFEATURE_SETUPTRANSFER));
    env.blindTransferOrder[0] = 4;
    int32_t id = connected("1000");
    tapisim_clear_log();
    ASSERT_EQ(CTAPIParkCall(env, id, "1000", "2000"), 0);
    EXPECT_EQ(sent(), (Requests{"lineRedirectA", "lineAnswer", "lineHold"}));
    ASSERT_NE(address("2000")->lastCall, nullptr);
    EXPECT_EQ(address("2000")->lastCall->state, CALLST_HELD);

    // Only to a parking device the driver watches.
    address("3000")->monitored = 0;
    id = connected("1000");
    EXPECT_EQ(CTAPIParkCall(env, id, "1000", "3000"), ACTE_INVALIDPARAM);
}

TEST_F(Deflection, ParkPickupAndConferenceTransferRefusals) {
    int32_t ringing = offered("1000");
    int32_t up = connected("2000");
    features("3000", kAllCallFeatures);
    EXPECT_EQ(CTAPIParkCall(env, ringing, "1000", "2000"), ACTE_INVALIDCALLSTATE);
    EXPECT_EQ(CTAPIParkCall(env, up, "2000", nullptr), ACTE_INVALIDDEST);
    EXPECT_EQ(CTAPIPickupCall(env, up, "2000", "3000", ""), ACTE_INVALIDCALLSTATE);
    EXPECT_EQ(CTAPIPickupCall(env, ringing, "1000", "3000", ""), ACTE_NOSERVICE);
    EXPECT_EQ(CTAPIUnParkCall(env, up, "2000", "3000"), ACTE_INVALIDCALLSTATE);
    EXPECT_EQ(CTAPIConferenceTransfer(env, ringing, "1000", "3000"), ACTE_INVALIDCALLSTATE);
    EXPECT_EQ(CTAPIConferenceTransfer(env, up, "2000", nullptr), ACTE_FAILURE);
}

TEST_F(Deflection, ConferenceTransferSetsUpAndDials) {
    int32_t id = connected("1000");
    tapisim_clear_log();
    ASSERT_EQ(CTAPIConferenceTransfer(env, id, "1000", "3000"), 0);
    settle();
    EXPECT_EQ(sent(), (Requests{"lineSetupConferenceA", "lineDialA"}));
    EXPECT_NE(address("3000")->lastCall, nullptr);
}

} // namespace
