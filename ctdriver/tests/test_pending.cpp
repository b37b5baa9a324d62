// Pending requests against the simulated switch, on the injected clock: waiting in line, answers
// that come late or never, requests confirmed later, and a process that moves over several keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "call_requests.h"
#include "driver_fixture.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/tapi_control.h"
#include "tapi_binding.h"

using namespace ctdriver;
using namespace fixture;

namespace {

// Logs in to a simulated switch with one line and opens that line by hand, so that a test can
// issue raw line-API requests and pass their results to the pending list.
class Pending : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a value that is already set in the process environment.
        setenv("CALLPLEXA_LIBDIR", CTDRIVER_TEST_LIBDIR, 0);
        tapisim_reset();
        g_received.clear();
        const char* addresses[] = {"1000"};
        ASSERT_GE(tapisim_add_line("Phone [SN1]", "Simulated Switch", addresses, 1, 0), 0);
        env.SetApplicationName("pending test");
        ASSERT_EQ(env.CTAPILoginServer(), 0);
        registerAll(env);
        TLineObjNode* line = env.lines.first();
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(tapi::lineOpenA(env.usageHandle, 0, &hLine, line->apiVersion, 0, 0, LINECALLPRIVILEGE_OWNER,
                                  LINEMEDIAMODE_INTERACTIVEVOICE, nullptr),
                  0u);
        // The line was opened directly through the API, so the driver's own records are filled in
        // here: the handle on the line, its entry in the handle index by which messages find the
        // line, and the monitored mark, without which address changes are not read again.
        line->lineHandle = hLine;
        env.lines.LineHandles.Insert(hLine, line);
        line->addresses.first()->monitored = 1;
    }
    void TearDown() override {
        // A test may have installed a request object that lives on its stack and is gone by now,
        // so the environment's own one is put back before the logout can use it.
        env.pending.requests = &env.processRequests;
        env.CTAPILogoutServer();
        tapisim_reset();
    }
    // Lets the loop run until `done` or a bounded number of rounds.
    template <typename F> bool pumpUntil(F done) {
        // Each round may wait up to 5 ms on the injected clock. The condition is evaluated once
        // more for the result, so it must bear being called repeatedly.
        for (int i = 0; i < 400 && !done(); ++i)
            loop.processPendingOnce(platform::tickCount() + 5);
        return done();
    }
    void setMask(int32_t mask) {
        // The properties are set as a whole, so the current ones are copied and only the mask is
        // changed.
        CTEnvironmentProperty p = *env.GetEnvironmentProperty();
        p.AsyncConfirmationMask = mask;
        env.SetEnvironmentProperty(p);
    }
    // Returns the API's raw result: a positive request number, or an error code that is negative
    // when read as signed. RequestRule accepts both.
    uint32_t makeCall() {
        HCALL hCall = 0;
        return tapi::lineMakeCallA(hLine, &hCall, "2000", 0, nullptr);
    }

    // The order of these members counts: the clock must exist before it is installed, and it must
    // be installed before the loop and the environment are built. Destruction runs the other way
    // round.
    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    platform::PollLoop loop;
    TVelTAPIEnvironment env;
    HLINE hLine = 0;
};

TEST_F(Pending, WaitedRequestTimesOutAndTheLateReplyChangesNothing) {
    // The reply is due after 6000 ms, later than the step limit, so the wait gives up first. The
    // extra second further down then brings the reply due.
    tapisim_set_reply("lineMakeCallA", TAPISIM_REPLY_DELAY, 6000, 0);
    uint32_t r = makeCall();
    ASSERT_GT(static_cast<int32_t>(r), 0);
    // The first round of the wait moves the clock to the deadline.
    loop.post([this] { clock.advance(kStepTimeoutMs); });
    EXPECT_EQ(env.pending.RequestRule(r, kConfirmMakeCall), ACTE_TIMEOUT);
    EXPECT_EQ(env.pending.Count(), 0);

    clock.advance(1000);
    char trace[64];
    std::snprintf(trace, sizeof trace, "LINE_REPLY [SUCCESS]=%Xh", r);
    EXPECT_TRUE(pumpUntil([&] { return g_received.count(3, trace) == 1; }));
    EXPECT_TRUE(g_received.confirmations.empty());
    EXPECT_EQ(env.pending.Count(), 0);
}

TEST_F(Pending, WaitedRequestsGiveTheMappedOutcome) {
    struct Case {
        int mode;
        uint32_t error;
        int32_t result;
    };
    // No confirmation is asked for here, so RequestRule waits for the reply and returns the final
    // outcome instead of a request number.
    for (Case c : {Case{TAPISIM_REPLY_NOW, 0, 0}, Case{TAPISIM_REPLY_ERROR, LINEERR_INVALCALLSTATE, -16},
                   Case{TAPISIM_REPLY_ERROR, LINEERR_OPERATIONUNAVAIL, -5},
                   Case{TAPISIM_REPLY_ERROR, 0x80000077u, -11}}) {
        tapisim_set_reply("lineMakeCallA", c.mode, 0, c.error);
        EXPECT_EQ(env.pending.RequestRule(makeCall(), kConfirmMakeCall), c.result) << std::hex << c.error;
        EXPECT_EQ(env.pending.Count(), 0);
    }
    // Refused at once: mapped without an entry, also when the operation would confirm later.
    setMask(kConfirmMakeCall);
    tapisim_fail("lineMakeCallA", -1, -1, 1, LINEERR_INVALADDRESS);
    EXPECT_EQ(env.pending.RequestRule(makeCall(), kConfirmMakeCall), ACTE_INVALIDDEST);
    EXPECT_EQ(env.pending.Count(), 0);
    EXPECT_TRUE(g_received.confirmations.empty());
}

TEST_F(Pending, AnswerBitGivesTheInvokeIdAndOneConfirmation) {
    setMask(kConfirmAnswer);
    ASSERT_GE(tapisim_incoming_call("0123", "1000", 0), 0);
    uint32_t hCall = 0;
    ASSERT_TRUE(pumpUntil([&] {
        // The call handle is taken from the trace of the incoming messages. The first number in
        // the format is skipped and not counted, so a result of 2 means that handle and message
        // were both read.
        for (const auto& [level, t] : g_received.texts) {
            unsigned d = 0, m = 0;
            if (std::sscanf(t.c_str(), "TAPI ( t=%*d, d=%X, m=%X", &d, &m) == 2 && m == LINE_CALLSTATE)
                hCall = d;
        }
        return hCall != 0;
    }));
    uint32_t r = tapi::lineAnswer(hCall, nullptr, 0);
    int32_t result = env.pending.RequestRule(r, kConfirmAnswer);
    EXPECT_GT(result, 0);
    EXPECT_EQ(static_cast<uint32_t>(result), r);
    EXPECT_TRUE(g_received.confirmations.empty()); // nothing before the reply arrives
    ASSERT_TRUE(pumpUntil([&] { return !g_received.confirmations.empty(); }));
    // A few more rounds give a second, unwanted confirmation the chance to show up.
    for (int i = 0; i < 5; ++i)
        loop.processPendingOnce(platform::tickCount() + 5);
    ASSERT_EQ(g_received.confirmations.size(), 1u);
    EXPECT_EQ(g_received.confirmations[0].InvokeID, result);
    EXPECT_EQ(g_received.confirmations[0].Status, ACTE_SUCCESS);
    EXPECT_EQ(env.pending.Count(), 0);
}

TEST_F(Pending, ConfirmedRequestWithoutReplyEndsAtItsDeadline) {
    setMask(kConfirmMakeCall);
    tapisim_set_reply("lineMakeCallA", TAPISIM_REPLY_NEVER, 0, 0);
    int32_t id = env.pending.RequestRule(makeCall(), kConfirmMakeCall);
    ASSERT_GT(id, 0);
    // One millisecond before the deadline the entry has to be there still; the next millisecond
    // ends it. After a further full step the count of confirmations must be unchanged.
    clock.advance(kStepTimeoutMs - 1);
    for (int i = 0; i < 5; ++i)
        loop.processPendingOnce(platform::tickCount() + 5);
    EXPECT_TRUE(g_received.confirmations.empty());
    EXPECT_EQ(env.pending.Count(), 1);
    clock.advance(1);
    ASSERT_TRUE(pumpUntil([&] { return !g_received.confirmations.empty(); }));
    EXPECT_EQ(g_received.confirmations[0].InvokeID, id);
    EXPECT_EQ(g_received.confirmations[0].Status, ACTE_TIMEOUT);
    EXPECT_EQ(env.pending.Count(), 0);
    clock.advance(kStepTimeoutMs);
    for (int i = 0; i < 5; ++i)
        loop.processPendingOnce(platform::tickCount() + 5);
    EXPECT_EQ(g_received.confirmations.size(), 1u);
}

TEST_F(Pending, RefusedIdentifiers) {
    // Zero is refused as an identifier, and so is one already in use, even by an entry of another
    // kind. Both cases leave the same trace, which explains the count of 2.
    EXPECT_EQ(env.pending.GenerateOnLineEvent(0, oepGeneral), nullptr);
    ASSERT_NE(env.pending.GenerateOnLineEvent(0x42, oepGeneral), nullptr);
    EXPECT_EQ(env.pending.GenerateOfflineEvent(0x42, oepGeneral), nullptr);
    EXPECT_EQ(g_received.count(3, "TOnLineEventList::GenerateOnLineEvent(Exception).Duplicate.InvokeID"), 2);
    EXPECT_EQ(env.pending.Count(), 1);
    // An in-line entry is created outside the list and gets its identifier only when it is added.
    // If that is refused, it still belongs to the caller, who has to delete it.
    OnLineEventNode* e = env.pending.GenerateInLineEvent(oepGeneral, 0);
    EXPECT_FALSE(env.pending.AddInLineEventToList(e, 0x42));
    env.pending.DeleteInlineEvent(e);
}

// The line API's request log, one request a line.
std::string requestLog() {
    // The first call only asks for the length. The extra character makes room for the terminator
    // and is cut off again at the end.
    std::string text(tapisim_log(nullptr, 0) + 1, '\0');
    tapisim_log(text.data(), text.size());
    text.resize(text.size() - 1);
    return text;
}

TEST_F(Pending, AddressStateRereadsCapabilitiesBeforeForwarding) {
    TAddrObjNode* address = env.lines.first()->addresses.first();
    const uint32_t features = address->caps.dwCallFeatures;
    ASSERT_NE(features, 0u);
    // Zeroed so that a new reading can be told from the old value.
    address->caps.dwCallFeatures = 0;
    address->services[0] = 0xABCD; // derived flags stay as they are
    tapisim_clear_log();
    tapisim_post_message(hLine, LINE_ADDRESSSTATE, 0, LINEADDRESSSTATE_CAPSCHANGE | LINEADDRESSSTATE_FORWARD,
                         0);
    ASSERT_TRUE(pumpUntil([&] { return g_received.count(3, "LINE_ADDRESSSTATE=140h") == 1; }));
    EXPECT_EQ(address->caps.dwCallFeatures, features);
    // The forwarding is read with the new capabilities.
    const std::string log = requestLog();
    const size_t caps = log.find("lineGetAddressCapsA");
    ASSERT_NE(caps, std::string::npos) << log;
    // The search starts at the capabilities request, so it succeeds only if the status was asked
    // for after it.
    EXPECT_NE(log.find("lineGetAddressStatusA", caps), std::string::npos) << log;
    EXPECT_EQ(address->services[0], 0xABCD);

    // Not monitored: nothing is read again.
    address->monitored = 0;
    address->caps.dwCallFeatures = 0;
    tapisim_post_message(hLine, LINE_ADDRESSSTATE, 0, LINEADDRESSSTATE_CAPSCHANGE, 0);
    ASSERT_TRUE(pumpUntil([&] { return g_received.count(3, "LINE_ADDRESSSTATE=100h") == 1; }));
    EXPECT_EQ(address->caps.dwCallFeatures, 0u);
}

TEST_F(Pending, CallInformationOfALiveCall) {
    int id = tapisim_incoming_call("0123", "1000", 7);
    ASSERT_GT(id, 0);
    uint32_t hCall = 0;
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& [level, t] : g_received.texts) {
            unsigned d = 0, m = 0;
            if (std::sscanf(t.c_str(), "TAPI ( t=%*d, d=%X, m=%X", &d, &m) == 2 && m == LINE_CALLSTATE)
                hCall = d;
        }
        return hCall != 0;
    }));
    LineBuffer<LINECALLINFO> info = env.CTAPIGetCallInfo(hCall);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->dwCallID, static_cast<uint32_t>(id));
    info->dwAppSpecific = LINECALLSTATE_OFFERING;
    TCallObj* call = nullptr;
    env.CTAPIAddCallToQueue(call, env.lines.first()->addresses.first(), info.get());
    ASSERT_NE(call, nullptr);
    // The 7 passed with the incoming call comes out as the caller's number, padded to three
    // digits, while the calling number goes to the separate pCLI entry.
    EXPECT_STREQ(call->parties[pCaller].number, "007");
    EXPECT_STREQ(call->parties[pCLI].number, "0123");
    EXPECT_EQ(call->parties[pCLI].type, 1);
    EXPECT_EQ(g_received.count(3, "CALL_ASSIGN > ACallID=1, TCallID="), 1);
}

// Requests of the processes answered by the test instead of the line API.
struct FakeRequests : TEnvironmentRequests {
    using TEnvironmentRequests::TEnvironmentRequests;
    // The number returned becomes the next key of the process. The simulated switch knows nothing
    // of this request, so the test itself has to send the LINE_REPLY that carries the number.
    uint32_t DialCall(OnLineEventNode* e) override {
        dialled = e->DataPointer2;
        return 0x777;
    }
    uint32_t RetrieveCall(OnLineEventNode*, uint32_t hCall) override {
        retrieved = hCall;
        return 0x778;
    }
    uint32_t CallState(uint32_t) override { return LINECALLSTATE_BUSY; }
    uint32_t dialled = 0;
    uint32_t retrieved = 0;
};

TEST_F(Pending, ConsultationProcessWaitsForDialToneThenDialsAndConfirmsOnce) {
    FakeRequests fake{env};
    env.pending.requests = &fake;
    TAddrObjNode* address = env.lines.first()->addresses.first();
    // The entry starts under 0x42, moves to the line handle while it waits for dial tone and then
    // to 0x777 for the dialling. The 0 stands in the place of the consultation call, whose handle
    // is not known yet.
    OnLineEventNode* e = env.pending.GenerateOfflineEvent(0x42, oepCTfr1, 0x400, 0, "2000", address);
    ASSERT_NE(e, nullptr);
    // The set-up succeeded, but no consultation call exists yet: wait on the line for dial tone.
    TVelTAPIEnvironment::LineCallBackProc(0, LINE_REPLY, 0, 0x42, 0, 0);
    EXPECT_EQ(env.pending.FindInvokeID(hLine), e);
    EXPECT_EQ(fake.dialled, 0u);

    auto* call = new TCallObj;
    call->CallID = env.NextCallID();
    env.calls.append(call);
    // Attaching 0x500 to the address lets the dial-tone message, which names only the call, lead
    // to the line on which the process is waiting.
    attachConnection(address, call, 0x500);
    TVelTAPIEnvironment::LineCallBackProc(0x500, LINE_CALLSTATE, 0, LINECALLSTATE_DIALTONE, 0, 0);
    EXPECT_EQ(fake.dialled, 0x500u);
    EXPECT_EQ(env.pending.FindInvokeID(0x777), e);
    EXPECT_EQ(g_received.count(3, "Automita - Post Call Line Match"), 1);
    EXPECT_TRUE(g_received.confirmations.empty());

    TVelTAPIEnvironment::LineCallBackProc(0, LINE_REPLY, 0, 0x777, 0, 0);
    ASSERT_EQ(g_received.confirmations.size(), 1u);
    // The confirmation carries the first identifier, the one the application was given, and not
    // the key of the last step.
    EXPECT_EQ(g_received.confirmations[0].InvokeID, 0x42);
    EXPECT_EQ(g_received.confirmations[0].Status, 0);
    EXPECT_EQ(env.pending.Count(), 0);
}

TEST_F(Pending, EntriesOutliveTheSessionWithoutItsObjects) {
    TAddrObjNode* address = env.lines.first()->addresses.first();
    OnLineEventNode* e = env.pending.GenerateOfflineEvent(0x44, oepCTfr1, 0x400, 0, "2000", address);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(env.CTAPILogoutServer(), 0);
    EXPECT_EQ(env.pending.Count(), 1);
    env.pending.SetOnlineEventState(e, 0); // the address is gone: the entry must not reach it
    // The time is passed in directly, so the entry expires without the clock being moved.
    env.pending.ExpireOfflineEvents(platform::tickCount() + kStepTimeoutMs);
    ASSERT_EQ(g_received.confirmations.size(), 1u);
    EXPECT_EQ(g_received.confirmations[0].InvokeID, 0x44);
    EXPECT_EQ(g_received.confirmations[0].Status, ACTE_TIMEOUT);
}

// A reconnect whose held call is freed while the clear's reply is on its way must not reach it:
// the held call is retrieved (and that request answers for the process) as if it were still held.
TEST_F(Pending, ReconnectOutlivesTheHeldCall) {
    FakeRequests fake{env};
    env.pending.requests = &fake;
    TAddrObjNode* address = env.lines.first()->addresses.first();
    auto* held = new TCallObj;
    held->CallID = env.NextCallID();
    held->state = CALLST_CONNECTED;
    env.calls.append(held);
    OnLineEventNode* e = env.pending.GenerateOfflineEvent(0x45, oepReconnect, 0x600, 0x601, held, address);
    ASSERT_NE(e, nullptr);
    // Remove leaves the object to the caller. From here on the process has only the call's handle
    // to work with, and 0x600 is what it must retrieve.
    env.calls.Remove(held);
    delete held;
    TVelTAPIEnvironment::LineCallBackProc(0, LINE_REPLY, 0, 0x45, 0, 0);
    EXPECT_EQ(fake.retrieved, 0x600u);
    TVelTAPIEnvironment::LineCallBackProc(0, LINE_REPLY, 0, 0x778, 0, 0);
    ASSERT_EQ(g_received.confirmations.size(), 1u);
    EXPECT_EQ(g_received.confirmations[0].InvokeID, 0x45);
}

// The switch closes and removes the line of a process whose request is still out: the process
// lets go of the address, and the late refusal ends it without reaching the freed address.
TEST_F(Pending, ProcessesOutliveTheirLine) {
    TLineObjNode* line = env.lines.first();
    // Copied first, because the removal message needs the number after the line object may be
    // gone.
    const int32_t deviceId = line->deviceId;
    OnLineEventNode* e =
        env.pending.GenerateOfflineEvent(0x47, oepBTfr1, 0x600, 0, "2000", line->addresses.first());
    ASSERT_NE(e, nullptr);
    TVelTAPIEnvironment::LineCallBackProc(hLine, LINE_CLOSE, 0, 0, 0, 0);
    TVelTAPIEnvironment::LineCallBackProc(0, LINE_REMOVE, 0, static_cast<uintptr_t>(deviceId), 0, 0);
    ASSERT_EQ(env.lines.Count(), 0);
    // Losing the line does not end the process: the entry keeps its identifier so that the late
    // reply can still find it.
    EXPECT_EQ(env.pending.FindInvokeID(0x47), e);
    EXPECT_EQ(e->address, nullptr);
    TVelTAPIEnvironment::LineCallBackProc(0, LINE_REPLY, 0, 0x47, LINEERR_INVALLINESTATE, 0);
    ASSERT_EQ(g_received.confirmations.size(), 1u);
    EXPECT_EQ(g_received.confirmations[0].InvokeID, 0x47);
    EXPECT_EQ(env.pending.Count(), 0);
}

// The same while an operation waits in line for its request: the stuck-call rule after the wait
// finds the address gone instead of reading it.
TEST_F(Pending, WaitOutlivesTheLineOfItsRequest) {
    TLineObjNode* line = env.lines.first();
    const int32_t deviceId = line->deviceId;
    TAddrObjNode* address = line->addresses.first();
    OnLineEventNode* e = env.pending.GenerateInLineEvent(oepBTfr1, 0, 0x600, 0, "2000", address);
    ASSERT_NE(e, nullptr);
    // The posted work runs inside the wait of finishRegistered, when the entry is already listed
    // under 0x48. The locals it captures by reference are still alive then.
    loop.post([&] {
        TVelTAPIEnvironment::LineCallBackProc(hLine, LINE_CLOSE, 0, 0, 0, 0);
        TVelTAPIEnvironment::LineCallBackProc(0, LINE_REMOVE, 0, static_cast<uintptr_t>(deviceId), 0, 0);
        TVelTAPIEnvironment::LineCallBackProc(0, LINE_REPLY, 0, 0x48, LINEERR_INVALLINESTATE, 0);
    });
    // This still holds the pointer taken before the wait, and by the end of the wait the address
    // has been freed.
    const StuckCall stuck{"Test", address, 0x600};
    EXPECT_EQ(finishRegistered(env, e, 0x48, &stuck), ConvertResult(oesFailed, LINEERR_INVALLINESTATE));
    EXPECT_EQ(env.lines.Count(), 0);
    EXPECT_EQ(env.pending.Count(), 0);
    EXPECT_EQ(g_received.count(3, "Test - Exception - ERROR DETECTED"), 0);
}

TEST_F(Pending, BlindTransferToABusyCallFails) {
    FakeRequests fake{env}; // the call is busy
    env.pending.requests = &fake;
    OnLineEventNode* e = env.pending.GenerateOfflineEvent(0x43, oepBTfr2, 0x400, 0, "2000", nullptr);
    ASSERT_NE(e, nullptr);
    // Puts the process straight into a middle step, without the replies that would lead there. The
    // next call moves it on as if that step had succeeded.
    e->step = 64;
    env.pending.SetOnlineEventState(e, 0);
    ASSERT_EQ(g_received.confirmations.size(), 1u);
    EXPECT_EQ(g_received.confirmations[0].Status, ACTE_CTFAILURE);
    // The failure comes from the busy state of the call and not from a refused request, so there
    // is no line-API error to report.
    EXPECT_EQ(g_received.confirmations[0].Error, 0);
}

} // namespace
