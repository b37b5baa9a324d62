// The records the host's callbacks receive, byte for byte, with their debug texts; the
// environment properties; the line callback's dispatch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "driver_fixture.h"
#include "platform/tapi_control.h"
#include "trace.h"

using namespace ctdriver;
using namespace fixture;

namespace {

int32_t i32(const void* record, size_t offset) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, 4);
    return v;
}
std::string text(const void* record, size_t offset) {
    return std::string(reinterpret_cast<const char*>(record) + offset);
}

struct Check {
    size_t offset;
    int32_t value;
};
struct TextCheck {
    size_t offset;
    const char* value;
};

void expectBytes(const void* record, std::initializer_list<Check> values,
                 std::initializer_list<TextCheck> texts) {
    for (const Check& c : values)
        EXPECT_EQ(i32(record, c.offset), c.value) << "at offset " << c.offset;
    for (const TextCheck& t : texts)
        EXPECT_EQ(text(record, t.offset), t.value) << "at offset " << t.offset;
}

class Records : public ::testing::Test {
protected:
    void SetUp() override {
        // Processing asks the line API, which is bound from the build's library folder.
        setenv("CALLPLEXA_LIBDIR", CTDRIVER_TEST_LIBDIR, 0);
        g_received.clear();
        registerAll(env);
        auto a = addLine(env, 0, "Phone [SN42]", {"1000", "1001"});
        address = a[0];
        quiet = a[1];
        copyName(address->line->SerialNo, "SN42");
        address->monitored = 1;
        call = new TCallObj;
        call->CallID = 5;
        call->PCID = 3;
        call->SCID = 0x77;
        const char* numbers[kPartyCount] = {"1000", "0123", "0123", "1000", "0199", "1000", "1000", "2000"};
        for (int i = 0; i < kPartyCount; ++i) {
            copyName(call->parties[i].number, numbers[i]);
            call->parties[i].type = i;
            call->parties[i].status = 0;
        }
        call->pendingCause = 22;
        env.calls.append(call);
    }
    TVelTAPIEnvironment env;
    TAddrObjNode* address = nullptr;
    TAddrObjNode* quiet = nullptr;
    TCallObj* call = nullptr;
};

TEST_F(Records, LineEventCarriesTheCallAndConsumesItsOneShotFields) {
    env.CreateLineEvent(address, call, 102, 3, 0);
    ASSERT_EQ(g_received.lineEvents.size(), 1u);
    const CTLineEventRecord& r = g_received.lineEvents[0];
    // Party slots land in record order: Caller, Callee, CLI, DDI, OriginalCLI, OriginalDDI, IDevice.
    expectBytes(&r,
                {{0, 102},
                 {4, 3},
                 {72, 5},
                 {76, 3},
                 {80, 0x77},
                 {84 + 64, pCaller},
                 {84 + 68, 0},
                 {156 + 64, pCallee},
                 {228 + 64, pCLI},
                 {300 + 64, pDDI},
                 {372 + 64, pOriginalCLI},
                 {444 + 64, pOriginalDDI},
                 {516 + 64, pIDevice},
                 {516 + 68, 0},
                 {588, 0},
                 {592, 22}},
                {{8, "1000"},
                 {84, "0123"},
                 {156, "1000"},
                 {228, "0123"},
                 {300, "1000"},
                 {372, "0199"},
                 {444, "1000"},
                 {516, "2000"}});
    EXPECT_EQ(g_received.count(2, "DEV - D:1000, C:5, P:102, E:3, EC:22"), 1);
    EXPECT_EQ(g_received.count(3, "DEV - D:1000, C:5, P:102, E:3, EC:22"), 1);

    // The cause and the intermediate device were for that event only.
    env.CreateLineEvent(address, call, 102, 5, 0);
    ASSERT_EQ(g_received.lineEvents.size(), 2u);
    expectBytes(&g_received.lineEvents[1], {{592, -1}, {516 + 64, -1}, {516 + 68, 1}, {84 + 64, pCaller}},
                {{516, ""}, {84, "0123"}});
    EXPECT_EQ(call->lastCause, 22);
    EXPECT_EQ(call->pendingCause, -1);
}

TEST_F(Records, LineEventWithoutCallOrWithoutListener) {
    env.CreateLineEvent(address, nullptr, 102, 1, 0);
    ASSERT_EQ(g_received.lineEvents.size(), 1u);
    const CTLineEventRecord& r = g_received.lineEvents[0];
    expectBytes(&r, {{72, -1}, {76, -1}, {80, -1}, {592, -1}}, {{8, "1000"}});
    for (size_t party = 84; party < 588; party += 72)
        expectBytes(&r, {{party + 64, -1}, {party + 68, 1}}, {{party, ""}});

    // A device that is not monitored: nothing at all, and the one-shot fields stay.
    g_received.clear();
    env.CreateLineEvent(quiet, call, 102, 3, 0);
    EXPECT_TRUE(g_received.lineEvents.empty());
    EXPECT_TRUE(g_received.texts.empty());
    EXPECT_EQ(call->pendingCause, 22);

    // No line-event listener: no text either, but the one-shot fields are used up.
    env.lineCallback = nullptr;
    env.CreateLineEvent(address, call, 102, 3, 0);
    EXPECT_TRUE(g_received.texts.empty());
    EXPECT_EQ(call->pendingCause, -1);
    EXPECT_EQ(call->parties[pIDevice].type, -1);

    // No debug listener: the record without texts.
    env.lineCallback = onLine;
    env.debugCallback = nullptr;
    env.CreateLineEvent(address, call, 102, 3, 0);
    EXPECT_EQ(g_received.lineEvents.size(), 1u);
    EXPECT_TRUE(g_received.texts.empty());
}

TEST_F(Records, FeatureAndForwardEvents) {
    env.CreateFeatureEvent(address, 28, 1, 12, "8000");
    ASSERT_EQ(g_received.lineEvents.size(), 1u);
    const CTLineEventRecord& r = g_received.lineEvents[0];
    expectBytes(&r, {{0, 101}, {4, 28}, {72, -1}, {76, -1}, {80, -1}, {588, 1}, {592, 12}},
                {{8, "1000"}, {516, "8000"}});
    for (size_t party = 84; party < 588; party += 72)
        expectBytes(&r, {{party + 64, -1}, {party + 68, 2}}, {});
    EXPECT_EQ(g_received.count(2, "DFS - D:1000, P:101, E:28, S:1, EC:12"), 1);
    EXPECT_EQ(g_received.count(3, "DFS"), 0);

    struct Case {
        int32_t type; // -1: no entry
        int32_t cause;
    };
    for (Case c : {Case{0, 6}, Case{1, 7}, Case{2, 8}, Case{5, 9}, Case{-1, 14}}) {
        g_received.clear();
        TForwardEntry entry;
        entry.type = c.type;
        copyName(entry.destination, "3000");
        env.CreateForwardEvent(address, c.type < 0 ? nullptr : &entry, 32, 2);
        ASSERT_EQ(g_received.lineEvents.size(), 1u) << c.type;
        expectBytes(&g_received.lineEvents[0], {{4, 32}, {588, 2}, {592, c.cause}},
                    {{516, c.type < 0 ? "" : "3000"}});
    }
    g_received.clear();
    env.CreateFeatureEvent(quiet, 30, 1, 14, "");
    EXPECT_TRUE(g_received.lineEvents.empty());
}

TEST_F(Records, EnvironmentRecord) {
    env.CreateEnvironmentEvent(nullptr, SEVT_LOGIN, EEVT_ON, EEVT_ON);
    env.CreateEnvironmentEvent(address, SEVT_MONITOR, EEVT_ON, MT_CONTROL);
    ASSERT_EQ(g_received.environmentEvents.size(), 2u);
    expectBytes(&g_received.environmentEvents[0], {{0, 2}, {4, 10}, {136, 10}}, {{8, ""}, {72, ""}});
    expectBytes(&g_received.environmentEvents[1], {{0, 3}, {4, 10}, {136, 2}}, {{8, "1000"}, {72, "SN42"}});
    EXPECT_EQ(g_received.count(2, "ENV - D:1000, P:3, E:10, S:2"), 1);
}

TEST_F(Records, ConfirmationRecordMapsTheOutcome) {
    struct Case {
        int32_t status;
        uint32_t error;
        int32_t result;
    };
    const Case cases[] = {
        {4, 0, 0},
        {8, 0, -10},
        {1, 0, -5},
        {2, LINEERR_OPERATIONUNAVAIL, -5},
        {2, LINEERR_INVALEXTVERSION, -5},
        {2, 0x80001234u, -11},
        {2, 0, -11},
        {2, LINEERR_INVALCALLSTATE, -16},
        {2, LINEERR_INVALLINESTATE, -17},
        {2, LINEERR_INVALADDRESS, -12},
        {2, LINEERR_INVALPARAM, -4},
        {2, LINEERR_NODEVICE, -13},
        {2, LINEERR_RESOURCEUNAVAIL, -18},
        {2, 0xC0000001u, -19},
        {2, 0xC0000005u, -23},
        {16, 0, -1},
    };
    for (const Case& c : cases) {
        g_received.clear();
        env.CreateConfirmationEvent(7, c.status, c.error);
        ASSERT_EQ(g_received.confirmations.size(), 1u);
        expectBytes(&g_received.confirmations[0], {{0, 7}, {4, c.result}, {8, static_cast<int32_t>(c.error)}},
                    {});
    }
    g_received.clear();
    env.confirmationCallback = nullptr;
    env.CreateConfirmationEvent(7, 2, LINEERR_OPERATIONUNAVAIL);
    // The trace goes out even without a listener; the record's text does not.
    EXPECT_EQ(g_received.count(3, "CreateConfirmationEvent > InvokeID=7h, Status=2h, ErrorCode=80000049h"),
              1);
    EXPECT_EQ(g_received.count(2, "CNF"), 0);
    env.confirmationCallback = onConfirmation;
    env.CreateConfirmationEvent(7, 2, LINEERR_OPERATIONUNAVAIL);
    EXPECT_EQ(g_received.count(2, "CNF - I:7, S:-5, E:-2147483575"), 1);
}

TEST_F(Records, MediaRecord) {
    call->digitMode = 2;
    call->lastDigit = '5';
    env.CreateMediaEvent(address, call, 201, 0);
    env.CreateMediaEvent(address, nullptr, 201, 0);
    env.CreateMediaEvent(quiet, call, 201, 0);
    ASSERT_EQ(g_received.mediaEvents.size(), 1u);
    const CTMediaRecord& r = g_received.mediaEvents[0];
    expectBytes(&r, {{0, 201}, {4, 5}, {72, 2}, {76, 0}, {80, '5'}, {84, 0}, {88, 0}, {92, 0}, {96, 0}},
                {{8, "1000"}});
    uint16_t time[8];
    std::memcpy(time, reinterpret_cast<const uint8_t*>(&r) + 100, sizeof time);
    EXPECT_GE(time[0], 2000);
    EXPECT_TRUE(time[1] >= 1 && time[1] <= 12);
    EXPECT_LE(time[2], 6);
    EXPECT_TRUE(time[3] >= 1 && time[3] <= 31);
    EXPECT_EQ(g_received.count(2, "MED - D:1000, C:5, E:201"), 1);
}

TEST_F(Records, ExceptionReportNamesRoutineCodeAndText) {
    env.lastException = 0xE0000001u;
    env.CreateExceptionEvent(3, "CTAPITrunkFormat", "TrunkID=Ch, Prefix:T Pad:3h");
    ASSERT_EQ(g_received.texts.size(), 1u);
    EXPECT_EQ(g_received.texts[0].first, 4);
    const std::string& t = g_received.texts[0].second;
    EXPECT_EQ(t.rfind("F:CTAPITrunkFormat: Exception:E0000001 C:3 D:", 0), 0u) << t;
    EXPECT_NE(t.find(" P:TrunkID=Ch, Prefix:T Pad:3h"), std::string::npos) << t;
    g_received.clear();
    env.debugCallback = nullptr;
    env.CreateExceptionEvent(0, "X", nullptr);
    EXPECT_TRUE(g_received.texts.empty());
}

// ---------------------------------------------------------------- properties

TEST_F(Records, PropertiesDefaultsAndSetRules) {
    CTEnvironmentProperty* p = env.GetEnvironmentProperty();
    static_assert(sizeof *p == 36);
    const int32_t defaults[9] = {1, 3, 'T', 5, 0, 0, 0, 0, -1};
    EXPECT_EQ(std::memcmp(p, defaults, 36), 0);

    CTEnvironmentProperty set = *p;
    set.Mode = 2;
    set.AsyncConfirmationMask = 0x11;
    set.TrunkPrefix = 0x1241; // one character
    set.BlindTransferType = 7;
    set.ConsultationTransferType = 1;
    env.SetEnvironmentProperty(set);
    p = env.GetEnvironmentProperty();
    EXPECT_EQ(p->Mode, 2);
    EXPECT_EQ(p->AsyncConfirmationMask, 0x7FFFFFFF);
    EXPECT_EQ(p->TrunkPrefix, 0x41);
    EXPECT_EQ(p->BlindTransferType, 7);
    EXPECT_EQ(g_received.count(3, "Undefined Blind Tranfer Type>'bttHOLD, bttSETUP, bttBLIND'"), 1);
    EXPECT_EQ(env.blindTransferOrder[0], 1);
    EXPECT_EQ(env.blindTransferOrder[1], 2);
    EXPECT_EQ(env.blindTransferOrder[2], 4);
    EXPECT_EQ(env.consultationTransferOrder[0], 1);

    // Mode 1 again takes the mask from the record; any other mode counts as 1.
    set.Mode = 9;
    set.BlindTransferType = 4;
    set.ConsultationTransferType = 0;
    env.SetEnvironmentProperty(set);
    p = env.GetEnvironmentProperty();
    EXPECT_EQ(p->Mode, 1);
    EXPECT_EQ(p->AsyncConfirmationMask, 0x11);
    EXPECT_EQ(env.blindTransferOrder[0], 4);
    EXPECT_EQ(env.consultationTransferOrder[0], 2);
    EXPECT_EQ(g_received.count(3, "Default Blind Tranfer Type>'bttBLIND, bttSETUP, bttHOLD'"), 1);
    EXPECT_EQ(g_received.count(3, "Default Private Service > PrivateService1=0h, PrivateService2=FFFFFFFFh"),
              2);
}

// ---------------------------------------------------------------- dispatch

// How often the line API was asked for `function` since its log was last cleared.
int requests(const char* function) {
    std::string log(tapisim_log(nullptr, 0) + 1, '\0');
    tapisim_log(log.data(), log.size());
    int n = 0;
    for (size_t at = log.find(function); at != std::string::npos; at = log.find(function, at + 1))
        n += at == 0 || log[at - 1] == '\n';
    return n;
}

void throwOnCallInformation(const char* function, void*) {
    if (std::strcmp(function, "lineGetCallInfoA") == 0)
        throw std::runtime_error("provider fault");
}

// Handles and devices the fixture does not know.
constexpr uint32_t kUnknown = 0x7777;

TEST_F(Records, LineCallbackDispatchesListedMessagesOnly) {
    for (uint32_t m = 0; m <= 30; ++m)
        TVelTAPIEnvironment::LineCallBackProc(kUnknown, m, 0, kUnknown, 0, 0);
    // Each listed message is traced on arrival; the others are not even traced.
    EXPECT_EQ(g_received.count(3, "TAPI ( t="), 15);
    for (uint32_t m : {13u, 14u, 18u, 20u, 24u, 26u, 30u}) {
        char needle[32];
        std::snprintf(needle, sizeof needle, ", m=%X,", m);
        for (const auto& [level, t] : g_received.texts)
            EXPECT_EQ(t.find(needle), std::string::npos) << t;
    }
    for (const char* name : {"LINE_DEVSPECIFICFEATURE", "LINE_GATHERDIGITS", "LINE_GENERATE",
                             "LINE_MONITORDIGITS", "LINE_MONITORMEDIA", "LINE_MONITORTONE"})
        EXPECT_EQ(g_received.count(3, name), 1) << name;

    // The device and media messages reach their processing: it traces them, or asks the line
    // API for the call the handle names.
    const struct {
        uint32_t message;
        const char* trace; // null: asks for the call information once
    } reached[] = {
        {LINE_CLOSE, "LINE-CLOSE"},
        {LINE_LINEDEVSTATE, "LINE-LINEDEVSTATE - Exception - Line Handle Not Allocated=7777h"},
        {LINE_CREATE, "LINE-CREATE=7777h"},
        {LINE_REMOVE, "LINE-REMOVE=7777h"},
        {LINE_DEVSPECIFIC, nullptr},
        {LINE_GENERATE, nullptr},
        {LINE_MONITORDIGITS, nullptr},
        {LINE_MONITORTONE, nullptr},
    };
    for (const auto& r : reached) {
        g_received.clear();
        tapisim_clear_log();
        TVelTAPIEnvironment::LineCallBackProc(kUnknown, r.message, 0, kUnknown, 0, 0);
        if (r.trace)
            EXPECT_EQ(g_received.count(3, r.trace), 1) << r.message;
        else
            EXPECT_EQ(requests("lineGetCallInfoA"), 1) << r.message;
    }

    g_received.clear();
    TVelTAPIEnvironment::LineCallBackProc(0, LINE_REPLY, 0, 0x10001, 0, 0);
    TVelTAPIEnvironment::LineCallBackProc(0, LINE_REPLY, 0, 0x10002, 0x80000048u, 0);
    EXPECT_EQ(g_received.count(3, "LINE_REPLY [SUCCESS]=10001h"), 1);
    EXPECT_EQ(g_received.count(3, "LINE_REPLY [FAILURE] > Invoke=10002h, Status=80000048h"), 1);

    // Without a debug listener nothing is formatted and processing still runs.
    env.debugCallback = nullptr;
    tapisim_clear_log();
    TVelTAPIEnvironment::LineCallBackProc(kUnknown, LINE_GENERATE, 0, 0, 0, 0);
    EXPECT_EQ(requests("lineGetCallInfoA"), 1);
}

// A fault in the line API while a call state is processed is reported once, by the message's
// routine with the message's arguments.
TEST_F(Records, ProcessingFailureIsReportedWithItsArguments) {
    tapisim_set_request_hook(throwOnCallInformation, nullptr);
    TVelTAPIEnvironment::LineCallBackProc(0x20001, LINE_CALLSTATE, 0, LINECALLSTATE_OFFERING, 1, 4);
    tapisim_set_request_hook(nullptr, nullptr);
    int reports = 0;
    for (const auto& [level, t] : g_received.texts) {
        if (level != 4)
            continue;
        ++reports;
        EXPECT_EQ(t.rfind("F:CTAPIProcessLineCallState: Exception:E0000001 C:0 D:", 0), 0u) << t;
        EXPECT_NE(t.find(" P:P1:20001h P2:0h CS:2h P4:1h P5:4h"), std::string::npos) << t;
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(env.lastException, kExceptionGeneral);
}

TEST_F(Records, AddressStateReachesOnlyMonitoredAddresses) {
    tapisim_clear_log();
    auto forwardReads = [] { return requests("lineGetAddressStatusA"); };
    env.lines.first()->lineHandle = 0x10000;
    env.lines.LineHandles.Insert(0x10000u, env.lines.first());
    TVelTAPIEnvironment::LineCallBackProc(0x10000, LINE_ADDRESSSTATE, 0, 1, LINEADDRESSSTATE_FORWARD, 0);
    EXPECT_EQ(forwardReads(), 0); // address 1 is not monitored
    TVelTAPIEnvironment::LineCallBackProc(0x10000, LINE_ADDRESSSTATE, 0, 0, 0x4, 0);
    EXPECT_EQ(forwardReads(), 0); // other states are ignored
    TVelTAPIEnvironment::LineCallBackProc(0x10000, LINE_ADDRESSSTATE, 0, 0, LINEADDRESSSTATE_FORWARD, 0);
    EXPECT_EQ(forwardReads(), 1);
    TVelTAPIEnvironment::LineCallBackProc(0x10001, LINE_ADDRESSSTATE, 0, 0, LINEADDRESSSTATE_FORWARD, 0);
    EXPECT_EQ(forwardReads(), 1); // no such line
    EXPECT_EQ(g_received.count(3, "LINE_ADDRESSSTATE=40h"), 3);
}

} // namespace
