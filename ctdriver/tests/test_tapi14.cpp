// The 1.4 build against the simulated switch: its login and discovery over the 1.4 function set,
// calls reported when accepted and connected when their media start, the stuck call without
// diagnostics, host requests without the reserved lamp and logging texts, and its few traces.
#include <gtest/gtest.h>

#include "operations.h"
#include "session_fixture.h"

using namespace ctdriver;
using namespace fixture;

namespace {

constexpr int32_t RINGINGIN = DEVT_RINGINGIN, CONNECTED = DEVT_CONNECTED;

class Tapi14 : public SimSession {
protected:
    void addLines() override {
        char reply[64];
        // Accepts offered calls before they alert; a provider with extensions; a second "1000".
        ASSERT_EQ(
            tapisim_command("line add name=\"Phone [SN1]\" addresses=1000 addrcapflags=0x100000 ext=0x20001",
                            reply, sizeof reply),
            0);
        ASSERT_EQ(tapisim_command("line add name=Other addresses=1000,2000,2001", reply, sizeof reply), 0);
    }
    std::vector<int32_t> events() const {
        std::vector<int32_t> out;
        for (const auto& r : g_received.lineEvents)
            out.push_back(r.ET);
        return out;
    }
    // The handle of the driver's connection for the call offered last.
    uint32_t offeredHandle() {
        TConnNode* n = address->connections.first();
        while (n && TConnNodeList::nextOf(n))
            n = TConnNodeList::nextOf(n);
        return n && n->connection ? n->connection->callHandle : 0;
    }
    static bool requested(const std::string& text) {
        for (const std::string& l : simLog())
            if (l.rfind("lineDevSpecific ", 0) == 0 && l.find(text) != std::string::npos)
                return true;
        return false;
    }
    void notice(uint32_t p1) {
        char command[32], reply[32];
        std::snprintf(command, sizeof command, "notice 0 %u", p1);
        ASSERT_EQ(tapisim_command(command, reply, sizeof reply), 0);
        for (int i = 0; i < 20; ++i)
            loop.processPendingOnce(platform::tickCount() + 1);
    }
};

static_assert(kTapi14, "built as the 1.4 driver");

TEST_F(Tapi14, LogsInAndDiscoversOverThe14Functions) {
    const std::vector<std::string> log = simLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].rfind("lineInitialize app=\"session test\"", 0), 0u) << log[0];
    for (const std::string& l : log) {
        EXPECT_EQ(l.find("lineInitializeExA"), std::string::npos);
        EXPECT_EQ(l.find("lineNegotiateExtVersion"), std::string::npos);
    }
    EXPECT_TRUE(logged("lineGetDevCaps device=0 api=0x20001 ext=0x0 size=990"));
    EXPECT_TRUE(logged("lineGetAddressCaps device=1 address=1 api=0x20001 ext=0x0 size=930"));
    EXPECT_EQ(line->extVersion, 0u);
    // Accept-to-alert as the provider said; every address is in the name map.
    EXPECT_EQ(address->caps.dwAddrCapFlags, LINEADDRCAPFLAGS_ACCEPTTOALERT);
    EXPECT_EQ(env.lines.addressNames.Count(), 4);
    EXPECT_EQ(address->newerDuplicate, nullptr);
    EXPECT_EQ(env.lines.addressByName("2000")->olderDuplicate, nullptr);
}

TEST_F(Tapi14, LoginRetriesAReinitialisingLineApiAndFailsQuietlyOtherwise) {
    ASSERT_EQ(env.CTAPILogoutServer(), 0);
    tapisim_clear_log();
    g_received.clear();
    tapisim_fail("lineInitialize", -1, -1, 3, LINEERR_REINIT);
    EXPECT_EQ(env.CTAPILoginServer(), 0);
    int initialisations = 0;
    for (const std::string& l : simLog())
        initialisations += l.rfind("lineInitialize ", 0) == 0;
    EXPECT_EQ(initialisations, 4);
    ASSERT_EQ(env.CTAPILogoutServer(), 0);

    g_received.clear();
    tapisim_fail("lineInitialize", -1, -1, 1, LINEERR_RESOURCEUNAVAIL);
    EXPECT_EQ(env.CTAPILoginServer(), static_cast<int64_t>(LINEERR_RESOURCEUNAVAIL));
    EXPECT_EQ(env.loggedIn, 0);
    EXPECT_EQ(env.lines.Count(), 0);
    EXPECT_EQ(g_received.count(3, ""), 0);
}

TEST_F(Tapi14, IncomingCallIsReportedWhenAcceptedAndConnectedWhenItsMediaStart) {
    ASSERT_GE(tapisim_incoming_call("2001", "1000", 0), 0);
    ASSERT_TRUE(pumpUntil([&] { return !g_received.lineEvents.empty(); }));
    EXPECT_TRUE(logged("lineAccept call="));
    EXPECT_EQ(events(), (std::vector<int32_t>{RINGINGIN}));
    const uint32_t hCall = offeredHandle();
    ASSERT_NE(hCall, 0u);
    EXPECT_EQ(env.calls.first()->state, CALLST_RINGING);

    ASSERT_GT(static_cast<int32_t>(tapi::lineAnswer(hCall, nullptr, 0)), 0);
    ASSERT_TRUE(pumpUntil([&] { return env.calls.first() && env.calls.first()->state == CALLST_CONNECTED; }));
    EXPECT_EQ(events(), (std::vector<int32_t>{RINGINGIN}));
    notice(3); // reception: nothing
    EXPECT_EQ(events(), (std::vector<int32_t>{RINGINGIN}));
    notice(1); // transmission
    EXPECT_EQ(events(), (std::vector<int32_t>{RINGINGIN, CONNECTED}));
    notice(1);
    EXPECT_EQ(events(), (std::vector<int32_t>{RINGINGIN, CONNECTED}));

    // No event summaries and no message traces in this build.
    EXPECT_EQ(g_received.count(2, ""), 0);
    EXPECT_EQ(g_received.count(3, "TAPI ("), 0);
    EXPECT_EQ(g_received.count(3, "LINECALLSTATE_"), 0);
}

TEST_F(Tapi14, OfferingWithoutAcceptToAlertWaitsForTheAcceptedState) {
    address->caps.dwAddrCapFlags = 0;
    ASSERT_GE(tapisim_incoming_call("2001", "1000", 0), 0);
    ASSERT_TRUE(pumpUntil([&] { return address->connections.Count() == 1; }));
    EXPECT_TRUE(g_received.lineEvents.empty());
    EXPECT_FALSE(logged("lineAccept"));
    tapisim_post_message(offeredHandle(), LINE_CALLSTATE, LINECALLSTATE_ACCEPTED, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return !g_received.lineEvents.empty(); }));
    EXPECT_EQ(events(), (std::vector<int32_t>{RINGINGIN}));
    EXPECT_EQ(env.calls.first()->state, CALLST_RINGING);
}

TEST_F(Tapi14, StuckTransferIsTakenAsGoneWithoutDiagnostics) {
    TConnection* c = offer("2001");
    ASSERT_TRUE(c);
    env.properties.PrivateService1 = 0x10;
    tapisim_set_reply("lineDevSpecific", TAPISIM_REPLY_ERROR, 0, LINEERR_INVALLINESTATE);
    uint8_t body[8] = {};
    uint32_t request = tapi::lineDevSpecific(hLine, 0, 0, body, sizeof body);
    OnLineEventNode* e =
        env.pending.GenerateOnLineEvent(request, oepBTfr1, c->callHandle, 0, "2003", address);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(env.pending.OnlineEventPollingState(e), oesFailed);
    env.pending.DeleteOnlineEvent(e);
    EXPECT_EQ(g_received.count(4, "SetOnlineEventState - oepGeneralStuckCall - Exception - ERROR DETECTED"),
              1);
    char failure[96];
    std::snprintf(failure, sizeof failure, "LINE_REPLY [FAILURE] > Invoke=%Xh, Status=8000002Ch", request);
    EXPECT_EQ(g_received.count(3, failure), 1);
    EXPECT_EQ(g_received.count(3, "LINE_REPLY [SUCCESS]"), 0);
    for (const auto& entry : std::filesystem::directory_iterator(root))
        EXPECT_NE(entry.path().filename().string().rfind("PL", 0), 0u);
}

TEST_F(Tapi14, HostRequestsSendTheReservedLampAndLoggingTextsToThePbx) {
    TConnection* c = offer("2001");
    ASSERT_TRUE(c && c->call);
    EXPECT_EQ(env.CTAPIHostRequestDevice("1000", "CTS_MWI_ON", 10), 0);
    EXPECT_TRUE(requested("size=10 data=4354535F4D57495F4F4E"));
    EXPECT_EQ(env.CTAPIHostRequestCall(c->call->CallID, "1000", "CTS_PL:", 7), 0);
    EXPECT_TRUE(requested("size=7 data=4354535F504C3A"));
    EXPECT_EQ(g_received.count(3, "CTAPIHostRequestCall - lineDevSpecific="), 1);
    EXPECT_EQ(env.CTAPIHostRequestCall(c->call->CallID, "1000", "CTS_CR:", 7), 0);
    EXPECT_EQ(address->connections.Count(), 0);
}

TEST_F(Tapi14, RemovedAndOutOfServiceLinesKeepTheirCalls) {
    ASSERT_TRUE(offer("2001"));
    line->inService = 1;
    tapisim_set_in_service(0);
    ASSERT_TRUE(pumpUntil([&] {
        return !g_received.environmentEvents.empty() &&
               g_received.environmentEvents.back().E == EEVT_OUTOFSERVICE;
    }));
    EXPECT_EQ(address->connections.Count(), 1);
    EXPECT_EQ(tapisim_remove_line(1), 0);
    for (int i = 0; i < 20; ++i)
        loop.processPendingOnce(platform::tickCount() + 1);
    EXPECT_EQ(env.lines.Count(), 2);
    EXPECT_NE(env.lines.addressByName("2000"), nullptr);
}

TEST_F(Tapi14, MonitoringAsksForStatusMessagesOnEveryLineAndJoinsAnOpenLine) {
    tapisim_clear_log();
    g_received.clear();
    EXPECT_EQ(env.CTAPIStartMonitor("2000", MT_CONTROL), 0);
    const std::vector<std::string> log = simLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].rfind("lineOpen device=1 ", 0), 0u) << log[0];
    EXPECT_NE(log[0].find("privileges=0x6"), std::string::npos);
    EXPECT_TRUE(logged("lineSetStatusMessages"));
    EXPECT_TRUE(requested("size=8 data=0400000001000000"));
    ASSERT_EQ(g_received.environmentEvents.size(), 2u);
    EXPECT_EQ(g_received.environmentEvents[0].E, EEVT_ON);
    EXPECT_EQ(g_received.environmentEvents[1].E, EEVT_INSERVICE);

    // The line is open: the other address joins it with the line's monitor type.
    tapisim_clear_log();
    g_received.clear();
    EXPECT_EQ(env.CTAPIStartMonitor("2001", MT_MONITOR), 0);
    EXPECT_EQ(tapisim_log_count(), 0u);
    ASSERT_EQ(g_received.environmentEvents.size(), 1u);
    EXPECT_EQ(g_received.environmentEvents[0].E, EEVT_ON);
    EXPECT_EQ(g_received.environmentEvents[0].S, MT_CONTROL);
}

TEST_F(Tapi14, AlternateSwapsOnlyWhereTheAddressOffersIt) {
    TConnection* first = offer("2001");
    ASSERT_TRUE(first && first->call);
    const int32_t held = first->call->CallID;
    ASSERT_GT(static_cast<int32_t>(tapi::lineAnswer(first->callHandle, nullptr, 0)), 0);
    ASSERT_TRUE(pumpUntil([&] { return env.calls.byCallId(held)->state == CALLST_CONNECTED; }));
    ASSERT_GT(static_cast<int32_t>(tapi::lineHold(first->callHandle)), 0);
    ASSERT_TRUE(pumpUntil([&] { return env.calls.byCallId(held)->state == CALLST_HELD; }));
    TConnection* second = offer("2002");
    ASSERT_TRUE(second && second->call);
    const int32_t current = second->call->CallID;
    ASSERT_GT(static_cast<int32_t>(tapi::lineAnswer(second->callHandle, nullptr, 0)), 0);
    ASSERT_TRUE(pumpUntil([&] { return env.calls.byCallId(current)->state == CALLST_CONNECTED; }));

    address->caps.dwCallFeatures &= ~LINECALLFEATURE_SWAPHOLD;
    EXPECT_EQ(CTAPIAlternateCall(env, held, current, "1000"), ACTE_NOSERVICE);
    address->caps.dwCallFeatures |= LINECALLFEATURE_SWAPHOLD;
    address->services[5] = 1;
    tapisim_clear_log();
    EXPECT_EQ(CTAPIAlternateCall(env, held, current, "1000"), 0);
    EXPECT_TRUE(logged("lineSwapHold"));
    EXPECT_FALSE(logged("lineHold"));
    EXPECT_FALSE(logged("lineDevSpecific"));
}

TEST_F(Tapi14, DeflectedCallIsMarriedAtItsDestination) {
    ASSERT_EQ(env.CTAPIStartMonitor("2000", MT_CONTROL), 0);
    TAddrObjNode* destination = env.lines.addressByName("2000");
    TConnection* c = offer("2001");
    ASSERT_TRUE(c && c->call);
    const int32_t id = c->call->CallID;
    address->caps.dwCallFeatures |= LINECALLFEATURE_REDIRECT;
    address->services[17] = address->services[18] = 1;
    g_received.clear();
    tapisim_clear_log();
    EXPECT_EQ(CTAPIDeflectCall(env, id, "2000"), 0);
    EXPECT_TRUE(logged("lineRedirect "));
    EXPECT_EQ(g_received.count(3, "CITAPIDeflectCall - lineRedirect > Handle="), 1);
    ASSERT_TRUE(pumpUntil([&] { return destination->connections.Count() == 1; }));
    tapisim_post_message(destination->connections.first()->connection->callHandle, LINE_CALLSTATE,
                         LINECALLSTATE_ACCEPTED, 0, 0);
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& r : g_received.lineEvents)
            if (std::string(r.D) == "2000")
                return true;
        return false;
    }));
    const CTLineEventRecord* ringing = nullptr;
    for (const auto& r : g_received.lineEvents)
        if (std::string(r.D) == "2000")
            ringing = &r;
    EXPECT_EQ(ringing->ET, RINGINGIN);
    EXPECT_EQ(ringing->EC, 28);
    EXPECT_STREQ(ringing->IDevice.Number, "1000");
    EXPECT_EQ(ringing->PCID, id);
}

} // namespace
