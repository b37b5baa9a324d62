// Status and information through the simulated switch: the snapshot of calls present before
// monitoring, the device and call information records, services, and the wave device of a call.
#include <cstring>

#include "control_fixture.h"

using namespace ctdriver;
using namespace fixture;

namespace {

struct DeviceInfo {
    char device[64];
    char serialNo[64];
    uint32_t hLine;
    int32_t reserved, callState, deviceId, inService, calls, lastCall, heldCall;
};
static_assert(sizeof(DeviceInfo) == 160);

struct CallInfoRecord {
    int32_t state, callId;
    CTPartyField caller, callee, cli, ddi, originalCli, originalDdi, holding;
    int32_t cause;
};
static_assert(sizeof(CallInfoRecord) == 516);

DeviceInfo deviceInfo(TVelTAPIEnvironment& env, const char* device) {
    char* out = nullptr;
    EXPECT_EQ(env.CTAPIGetDeviceInformation(device, &out), 0);
    DeviceInfo d{};
    if (out)
        std::memcpy(&d, out, sizeof d);
    return d;
}

CallInfoRecord callInfo(TVelTAPIEnvironment& env, int32_t callId) {
    void* out = nullptr;
    EXPECT_EQ(env.CTAPIGetCallInformation(callId, &out), 0);
    CallInfoRecord r{};
    if (out)
        std::memcpy(&r, out, sizeof r);
    return r;
}

TEST_F(DriverOnSwitch, SnapshotReportsTheCallsPresentBeforeMonitoring) {
    command("line add name=\"Phone [SN7]\" addresses=1000");
    login();
    EXPECT_EQ(env.CTAPISnapshotDeviceState("9999"), ACTE_INVALIDPARAM);
    EXPECT_EQ(env.CTAPISnapshotDeviceState(nullptr), ACTE_INVALIDDEVICE);
    EXPECT_EQ(env.CTAPISnapshotDeviceState("1000"), ACTE_INVALIDDEVICESTATE);

    int offered = tapisim_incoming_call("0123", "1000", 0);
    int accepted = tapisim_incoming_call("0456", "1000", 0);
    ASSERT_EQ(tapisim_set_call_state(static_cast<uint32_t>(accepted), LINECALLSTATE_ACCEPTED), 0);
    ASSERT_GE(offered, 0);
    ASSERT_EQ(env.CTAPIStartMonitor("1000", MT_CONTROL), 0);
    settle();
    EXPECT_TRUE(g_received.lineEvents.empty());

    EXPECT_EQ(env.CTAPISnapshotDeviceState("1000"), 0);
    EXPECT_EQ(lineEventTypes(), (std::vector<int32_t>{RINGINGIN, RINGINGIN}));
    EXPECT_EQ(env.lines.addressByName("1000")->connections.Count(), 2);
    // Asked again, there is nothing new.
    g_received.clear();
    EXPECT_EQ(env.CTAPISnapshotDeviceState("1000"), 0);
    EXPECT_TRUE(g_received.lineEvents.empty());
}

TEST_F(DriverOnSwitch, DeviceInformationRecord) {
    command("line add name=\"Phone [SN7]\" addresses=1000");
    login();
    char* out = reinterpret_cast<char*>(1);
    EXPECT_EQ(env.CTAPIGetDeviceInformation("9999", &out), ACTE_INVALIDDEVICE);
    EXPECT_EQ(out, nullptr);

    DeviceInfo d = deviceInfo(env, "1000");
    EXPECT_STREQ(d.device, "1000");
    EXPECT_STREQ(d.serialNo, "SN7");
    EXPECT_EQ(d.hLine, 0u);
    EXPECT_EQ(d.deviceId, 0);
    EXPECT_EQ(d.calls, 0);
    EXPECT_EQ(d.lastCall, -1);
    EXPECT_EQ(d.heldCall, -1);

    ASSERT_EQ(env.CTAPIStartMonitor("1000", MT_CONTROL), 0);
    int32_t id = connectedCall();
    ASSERT_EQ(env.CTAPIHoldCall(id, "1000"), 0);
    settle();
    d = deviceInfo(env, "1000");
    EXPECT_EQ(d.hLine, env.lines.first()->lineHandle);
    EXPECT_NE(d.hLine, 0u);
    EXPECT_EQ(d.inService, 1);
    EXPECT_EQ(d.calls, 1);
    EXPECT_EQ(d.lastCall, id);
    EXPECT_EQ(d.heldCall, id);
    EXPECT_EQ(d.callState, env.lines.addressByName("1000")->deviceCallState);
}

TEST_F(DriverOnSwitch, CallInformationRecordAndCallServices) {
    monitored();
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(env.CTAPIGetCallInformation(0, &out), ACTE_INVALIDACTIVECALL);
    EXPECT_EQ(out, nullptr);
    int32_t services = 7;
    EXPECT_EQ(env.CTAPIGetCallServices(0, &services), ACTE_INVALIDACTIVECALL);
    EXPECT_EQ(services, 0);

    int32_t id = connectedCall("1000");
    services = 7;
    EXPECT_EQ(env.CTAPIGetCallServices(id, &services), 0);
    EXPECT_EQ(services, 0);

    CallInfoRecord r = callInfo(env, id);
    EXPECT_EQ(r.state, CALLST_CONNECTED);
    EXPECT_EQ(r.callId, id);
    TCallObj* call = env.calls.byCallId(id);
    ASSERT_NE(call, nullptr);
    EXPECT_STREQ(r.caller.Number, call->parties[pCaller].number);
    EXPECT_EQ(r.caller.NumberType, call->parties[pCaller].type);
    EXPECT_STREQ(r.callee.Number, call->parties[pCallee].number);
    EXPECT_STREQ(r.holding.Number, "");
    EXPECT_EQ(r.holding.NumberType, -1);
    EXPECT_EQ(r.holding.NumberStatus, 1);
    EXPECT_EQ(r.cause, -1);

    ASSERT_EQ(env.CTAPIHoldCall(id, "1000"), 0);
    settle();
    r = callInfo(env, id);
    EXPECT_EQ(r.state, CALLST_HELD);
    EXPECT_STREQ(r.holding.Number, call->parties[pHoldingDevice].number);
    EXPECT_STREQ(r.holding.Number, "1000");

    ASSERT_EQ(env.CTAPIRetrieveCall(id, "1000"), 0);
    settle();
    int32_t cleared = clearedCall(id);
    r = callInfo(env, cleared);
    EXPECT_EQ(r.state, CALLST_CLEARED);
    EXPECT_EQ(r.cause, 29);
}

TEST_F(DriverOnSwitch, ServicesAndTheWaveDeviceOfACall) {
    monitored("1000", "wavein=7 waveout=9");
    void* out = nullptr;
    ASSERT_EQ(env.CTAPIGetDeviceServices("1000", &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::memcmp(out, env.lines.addressByName("1000")->services, 126), 0);
    EXPECT_EQ(env.CTAPIGetDeviceServices("9999", &out), ACTE_INVALIDDEVICE);
    EXPECT_EQ(out, nullptr);

    int32_t id = connectedCall();
    tapisim_clear_log();
    int32_t wave = -1;
    EXPECT_EQ(env.CTAPIGetWaveID(id, "1000", "wave/in", &wave), 0);
    EXPECT_EQ(wave, 7);
    EXPECT_EQ(env.CTAPIGetWaveID(id, "1000", "wave/out", &wave), 0);
    EXPECT_EQ(wave, 9);
    // Both fitted the first answer, which is the line's.
    ASSERT_EQ(requests("lineGetIDA").size(), 2u);
    for (const std::string& r : requests("lineGetIDA"))
        EXPECT_NE(r.find("select=1 "), std::string::npos) << r;
    EXPECT_EQ(env.CTAPIGetWaveID(id, "1000", "video/in", &wave), ACTE_NOSERVICE);
    EXPECT_EQ(env.CTAPIGetWaveID(id + 1, "1000", "wave/in", &wave), ACTE_INVALIDACTIVECALL);
    EXPECT_EQ(env.CTAPIGetWaveID(id, "9999", "wave/in", &wave), ACTE_INVALIDDEVICE);
}

// Asked with nowhere to deliver the answer, the operations refuse like for any other bad
// argument instead of reporting success.
TEST_F(DriverOnSwitch, OutParametersAndTheNumberMustBeGiven) {
    monitored();
    const int32_t id = connectedCall();
    const struct {
        const char* name;
        int32_t result;
    } cases[] = {
        {"device information", env.CTAPIGetDeviceInformation("1000", nullptr)},
        {"device services", env.CTAPIGetDeviceServices("1000", nullptr)},
        {"call information", env.CTAPIGetCallInformation(id, nullptr)},
        {"call services", env.CTAPIGetCallServices(id, nullptr)},
        {"wave identifier", env.CTAPIGetWaveID(id, "1000", "wave/in", nullptr)},
        {"make call", env.CTAPIMakeCall("1000", nullptr)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, ACTE_INVALIDPARAM) << c.name;
}

} // namespace
