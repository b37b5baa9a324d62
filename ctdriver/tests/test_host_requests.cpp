// Host requests passed to the PBX, the texts the driver answers itself, and the provider's
// configuration dialog, against the simulated switch.
#include <gtest/gtest.h>

#include "session_fixture.h"

using namespace ctdriver;
using namespace fixture;

namespace {

class HostRequests : public SimSession {
protected:
    // The last request the simulator saw, or an empty string if there was none, so that a missing
    // request fails a comparison instead of reading from an empty vector.
    std::string lastLog() const {
        std::vector<std::string> log = simLog();
        return log.empty() ? std::string() : log.back();
    }
    void setMask(int32_t mask) {
        // The whole property is copied and written back, so only the mask changes.
        CTEnvironmentProperty p = *env.GetEnvironmentProperty();
        p.AsyncConfirmationMask = mask;
        env.SetEnvironmentProperty(p);
    }
};

TEST_F(HostRequests, RefusedBeforeAnythingIsSent) {
    TConnection* c = offer("2001");
    ASSERT_TRUE(c && c->call);
    const int32_t id = c->call->CallID;
    // The table serves both functions: callId 0 goes to the device request, any other value to the
    // call request. Using id + 1 gives a call ID other than that of the only call offered.
    struct Case {
        const char* device;
        const char* text;
        int32_t size;
        int32_t callId; // 0: a device request
        int32_t expected;
    } cases[] = {
        {"1000", "x", 0, 0, ACTE_INVALIDPARAM},   {"1000", nullptr, 4, 0, ACTE_INVALIDPARAM},
        {nullptr, "x", 1, 0, ACTE_INVALIDDEVICE}, {"1001", "x", 1, 0, ACTE_INVALIDDEVICE},
        {"1000", "x", 0, id, ACTE_INVALIDPARAM},  {"", "x", 1, id, ACTE_INVALIDDEVICE},
        {"1001", "x", 1, id, ACTE_INVALIDDEVICE}, {"1000", "x", 1, id + 1, ACTE_INVALIDACTIVECALL},
    };
    // Clears away the requests made while the call was set up, so the count of 0 after the loop
    // covers only the refused ones.
    tapisim_clear_log();
    for (const Case& k : cases) {
        int32_t r = k.callId ? env.CTAPIHostRequestCall(k.callId, k.device, k.text, k.size)
                             : env.CTAPIHostRequestDevice(k.device, k.text, k.size);
        EXPECT_EQ(r, k.expected) << (k.device ? k.device : "null") << " " << k.size << " " << k.callId;
    }
    EXPECT_EQ(tapisim_log_count(), 0u);
    EXPECT_EQ(g_received.count(3, "CTAPIHostRequestDevice - lpParams>'NULL'"), 1);

    // This environment never logged in, so even valid arguments must stop at the session check.
    TVelTAPIEnvironment loggedOut;
    EXPECT_EQ(loggedOut.CTAPIHostRequestDevice("1000", "x", 1), ACTE_NOSESSION);
    EXPECT_EQ(loggedOut.CTAPIHostRequestCall(id, "1000", "x", 1), ACTE_NOSESSION);
    EXPECT_EQ(loggedOut.CTAPIDeviceConfiguration("1000"), ACTE_NOSESSION);
}

TEST_F(HostRequests, MessageWaitingTextsLightTheLampAndReportTheRefusal) {
    // The size 10 covers the ten characters without a terminator. Text and size must both match
    // for the driver to answer by itself; with size 11, below, the terminator travels along and
    // the text goes to the PBX byte for byte.
    EXPECT_EQ(env.CTAPIHostRequestDevice("1000", "CTS_MWI_ON", 10), 0);
    EXPECT_EQ(
        lastLog(), "lineDevSpecific line=0x" + [&] {
            char h[16];
            std::snprintf(h, sizeof h, "%X", hLine);
            return std::string(h);
        }() + " address=0 call=0x0 size=8 data=0100000010000000");
    EXPECT_EQ(g_received.count(3, "CTAPIHostRequestDevice : CTS_MWI_ON"), 1);
    EXPECT_EQ(env.CTAPIHostRequestDevice("1000", "CTS_MWI_OF", 10), 0);
    EXPECT_NE(lastLog().find("size=8 data=0100000002000000"), std::string::npos);

    // The same text of another size is the PBX's.
    EXPECT_EQ(env.CTAPIHostRequestDevice("1000", "CTS_MWI_ON", 11), 0);
    EXPECT_NE(lastLog().find("size=11 data=4354535F4D57495F4F4E00"), std::string::npos);

    // The PBX refuses: the host learns it.
    tapisim_set_reply("lineDevSpecific", TAPISIM_REPLY_ERROR, 0, LINEERR_OPERATIONUNAVAIL);
    EXPECT_EQ(env.CTAPIHostRequestDevice("1000", "CTS_MWI_ON", 10), ACTE_NOSERVICE);
    tapisim_fail("lineDevSpecific", -1, -1, 1, LINEERR_INVALLINEHANDLE);
    EXPECT_EQ(env.CTAPIHostRequestDevice("1000", "CTS_MWI_OF", 10), ACTE_CTFAILURE);
}

TEST_F(HostRequests, PassThroughFollowsTheConfirmationMask) {
    TConnection* c = offer("2001");
    ASSERT_TRUE(c && c->call);
    EXPECT_EQ(env.CTAPIHostRequestDevice("1000", "FEATURE", 7), 0);
    EXPECT_NE(lastLog().find("call=0x0 size=7 data=46454154555245"), std::string::npos);
    // The text looks like one of the driver's own but is not known to it, so it is passed on, this
    // time with the call's handle.
    EXPECT_EQ(env.CTAPIHostRequestCall(c->call->CallID, "1000", "CTS_XX:", 7), 0);
    char call[32];
    std::snprintf(call, sizeof call, "call=0x%X size=7", c->callHandle);
    EXPECT_NE(lastLog().find(call), std::string::npos);

    // One bit is for device requests and the other for call requests. With both set, each function
    // returns a positive ID instead of 0.
    setMask(0x8000 | 0x10000);
    int32_t device = env.CTAPIHostRequestDevice("1000", "FEATURE", 7);
    int32_t onCall = env.CTAPIHostRequestCall(c->call->CallID, "1000", "FEATURE", 7);
    ASSERT_GT(device, 0);
    ASSERT_GT(onCall, 0);
    // Waits for both confirmations, which are expected in the order of the requests.
    EXPECT_TRUE(pumpUntil([&] { return g_received.confirmations.size() == 2; }));
    EXPECT_EQ(g_received.confirmations[0].InvokeID, device);
    EXPECT_EQ(g_received.confirmations[1].InvokeID, onCall);
    EXPECT_EQ(g_received.confirmations[1].Status, 0);
}

TEST_F(HostRequests, ConnectionIdleAndResetChangeOnlyTheDriversView) {
    TConnection* first = offer("2001");
    TConnection* second = offer("2002");
    ASSERT_TRUE(first && second && first->call && second->call);
    // IDs and handle are copied now, because the connections they come from are gone after the
    // requests below.
    const int32_t firstId = first->call->CallID, secondId = second->call->CallID;
    const uint32_t firstHandle = first->callHandle;
    g_received.clear();

    // Reset: forgotten without a request or an event.
    tapisim_clear_log();
    // The reset drops only the second connection: the address still has one, and the call can no
    // longer be found by its ID.
    EXPECT_EQ(env.CTAPIHostRequestCall(secondId, "1000", "CTS_CR:", 7), 0);
    EXPECT_EQ(tapisim_log_count(), 0u);
    EXPECT_TRUE(g_received.lineEvents.empty());
    EXPECT_EQ(address->connections.Count(), 1);
    EXPECT_EQ(env.calls.byCallId(secondId), nullptr);

    // Idle: processed as if the line API had said so.
    EXPECT_EQ(env.CTAPIHostRequestCall(firstId, "1000", "CTS_CI:", 7), 0);
    // Unlike the reset, the idle text raises an on-hook event for the host and gives the call
    // handle back to the line API before the last connection goes.
    ASSERT_EQ(g_received.lineEvents.size(), 1u);
    EXPECT_EQ(g_received.lineEvents[0].ET, 1); // on hook
    EXPECT_EQ(g_received.lineEvents[0].CID, firstId);
    EXPECT_EQ(address->connections.Count(), 0);
    char deallocated[48];
    std::snprintf(deallocated, sizeof deallocated, "lineDeallocateCall call=0x%X", firstHandle);
    EXPECT_TRUE(logged(deallocated));
}

TEST_F(HostRequests, DeviceConfigurationOpensTheProvidersDialog) {
    // Unknown and null devices answer ACTE_INVALIDPARAM here, whereas the host requests answer
    // ACTE_INVALIDDEVICE for them.
    EXPECT_EQ(env.CTAPIDeviceConfiguration("1001"), ACTE_INVALIDPARAM);
    EXPECT_EQ(env.CTAPIDeviceConfiguration(nullptr), ACTE_INVALIDPARAM);
    EXPECT_EQ(env.CTAPIDeviceConfiguration("1000"), 0);
    EXPECT_EQ(lastLog(), "lineConfigDialogA device=0 class=null");
    // The host gets the translated code, while the trace keeps the line API's own error value.
    tapisim_fail("lineConfigDialogA", 0, -1, 1, LINEERR_OPERATIONUNAVAIL);
    EXPECT_EQ(env.CTAPIDeviceConfiguration("1000"), ACTE_NOSERVICE);
    EXPECT_EQ(g_received.count(3, "CTAPIDeviceConfiguration - lineConfigDialog=80000049h"), 1);
}

} // namespace
