// Basic call control: make, dial (also forced authorisation and client matter codes), answer,
// clear, hold, retrieve and call completion. A host operation checks the device, the call, its
// state and the address's services; its request operation issues the line-API request and
// completes it by the request rule (wait for the reply, or confirm it to the host later).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "environment.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

// Service flags of an address.
enum { svAnswer = 6, svClear = 13, svDial = 19, svHold = 21, svRetrieve = 25 };
constexpr int32_t EC_FAC = 39, EC_CMC = 40;

constexpr size_t kMaxCalledParty = 63;

// Receives the completion identifiers; it outlives every pending completion request.
uint32_t g_completionId = 0;

bool atDialTone(int32_t s) {
    return s == CALLST_DIALTONE;
}
bool answerable(int32_t s) {
    return s == CALLST_DIALTONE || s == CALLST_RINGING;
}
bool connected(int32_t s) {
    return s == CALLST_CONNECTED;
}
bool held(int32_t s) {
    return s == CALLST_HELD || s == CALLST_CLEARED;
}
bool callToneChanged(int32_t s) {
    return s == CALLST_CALLTONECHANGED;
}

void put32(std::vector<uint8_t>& b, size_t offset, uint32_t v) {
    std::memcpy(b.data() + offset, &v, sizeof v);
}

// LINECALLPARAMS of an outgoing call from `a` to `destination` (null: none).
std::vector<uint8_t> callParams(const TAddrObjNode* a, const char* destination) {
    std::vector<uint8_t> b(kCallParamsSize, 0);
    const uint32_t rate = a->line->caps.dwMaxRate;
    put32(b, 0, kCallParamsSize);
    put32(b, 4, LINEBEARERMODE_VOICE);
    put32(b, 8, rate);
    put32(b, 12, rate);
    put32(b, 16, LINEMEDIAMODE_INTERACTIVEVOICE);
    put32(b, 20,
          (a->caps.dwAddrCapFlags & LINEADDRCAPFLAGS_ORIGOFFHOOK) ? LINECALLPARAMFLAGS_ORIGOFFHOOK : 0);
    put32(b, 24, LINEADDRESSMODE_ADDRESSID);
    put32(b, 28, static_cast<uint32_t>(a->addressId));
    size_t n = destination ? strnlen(destination, kMaxCalledParty) : 0;
    put32(b, 64, static_cast<uint32_t>(n));
    put32(b, 68, kCalledPartyOffset);
    if (n)
        std::memcpy(b.data() + kCalledPartyOffset, destination, n);
    return b;
}

void traced(const char* prefix, const char* what, uint32_t value) {
    if (trace::enabled())
        trace::hex((std::string(prefix) + what).c_str(), value);
}

} // namespace

// ---------------------------------------------------------------- shared rules

int32_t TVelTAPIEnvironment::FindHostCall(int32_t callId, const char* device, int32_t badDevice,
                                          bool (*stateOk)(int32_t), bool stateLast, int service,
                                          CallTarget& out) {
    if (!loggedIn)
        return ACTE_NOSESSION;
    TAddrObjNode* a = lines.addressByName(device);
    if (!a)
        return badDevice;
    TConnNode* n = a->findCallConnection(callId);
    TCallObj* call = n && n->connection ? n->connection->call : nullptr;
    if (!call)
        return ACTE_INVALIDACTIVECALL;
    if (stateOk && !stateLast && !stateOk(call->state))
        return ACTE_INVALIDCALLSTATE;
    uint32_t hCall = call->callHandleOn(a->name);
    if (hCall == 0)
        return ACTE_INVALIDACTIVECALL;
    if (stateOk && stateLast && !stateOk(call->state))
        return ACTE_INVALIDCALLSTATE;
    if (service >= 0 && !a->services[service])
        return ACTE_NOSERVICE;
    out.address = a;
    out.call = call;
    out.hCall = hCall;
    return 0;
}

int32_t TVelTAPIEnvironment::CompleteRequest(OnLineEventNode* process, uint32_t r, uint32_t bit) {
    if (process)
        return static_cast<int32_t>(r);
    return pending.RequestRule(r, bit);
}

uint32_t TEnvironmentRequests::MakeCall(OnLineEventNode* e) {
    if (!e->address)
        return LINEERR_OPERATIONUNAVAIL;
    uint32_t slot = 0;
    auto r = static_cast<uint32_t>(env_.CITAPIMakeCall(e, e->address, e->destination, &slot));
    e->DataPointer2 = slot;
    return r;
}

uint32_t TEnvironmentRequests::DialCall(OnLineEventNode* e) {
    return static_cast<uint32_t>(env_.CITAPIDialCall(e, e->DataPointer2, e->destination));
}

uint32_t TEnvironmentRequests::RetrieveCall(OnLineEventNode* e, uint32_t hCall) {
    return static_cast<uint32_t>(env_.CITAPIRetrieveCall(e, hCall));
}

uint32_t TEnvironmentRequests::CallState(uint32_t hCall) {
    LineBuffer<LINECALLSTATUS> status = env_.GetCallStatus(hCall);
    return status ? status->dwCallState : 0;
}

void TEnvironmentRequests::CallGoneIdle(OnLineEventNode* e, uint32_t hCall) {
    if (e->address)
        env_.ProcessLineCallStateIdle(hCall, nullptr, e->address->line, e->address);
}

void TEnvironmentRequests::StuckCallDiagnostics([[maybe_unused]] OnLineEventNode* e) {
#ifndef CTDRIVER_TAPI14
    env_.LogTAPIError(e);
#endif
}

// ---------------------------------------------------------------- make call and dial

int32_t TVelTAPIEnvironment::CTAPIMakeCall(const char* device, const char* destination) {
    return guardedResult<int32_t>("CTAPIMakeCall", -1, [&]() -> int32_t {
        trace::text("CTAPIMakeCall");
        if (!loggedIn)
            return ACTE_NOSESSION;
        TAddrObjNode* a = lines.addressByName(device);
        if (!a)
            return ACTE_INVALIDDEVICE;
        // An empty number makes a call that waits at dial tone; a missing one is a fault.
        if (!destination)
            return ACTE_INVALIDPARAM;
        return CITAPIMakeCall(nullptr, a, destination, nullptr);
    });
}

int32_t TVelTAPIEnvironment::CITAPIMakeCall(OnLineEventNode* process, TAddrObjNode* a,
                                            const char* destination, uint32_t* slot) {
    trace::text("CITAPIMakeCall");
    trace::str("CITAPIMakeCall - From Device", a->name);
    trace::str("CITAPIMakeCall - To Device", destination);
    // A call waiting at dial tone is dialled instead of making another.
    if (TCallObj* last = a->lastCall; last && last->state == CALLST_DIALTONE && a->services[svDial]) {
        const uint32_t h = last->callHandleOn(a->name);
        if (h != 0 && a->connections.findByCallHandle(h))
            return CITAPIDialCall(nullptr, h, destination);
    }
    std::vector<uint8_t> params;
    try {
        params = callParams(a, destination);
    } catch (const std::bad_alloc&) {
        trace::text("No memory for LINECALLPARAMS");
        return ACTE_NORESOURCE;
    }
    HCALL hCall = 0;
    uint32_t r =
        tapi::lineMakeCallA(a->line->lineHandle, slot ? slot : &hCall, destination, 0, params.data());
    trace::hex(slot ? "CITAPIMakeCall B - lineMakeCall" : "CITAPIMakeCall A - lineMakeCall", r);
    return CompleteRequest(process, r, kConfirmMakeCall);
}

int32_t TVelTAPIEnvironment::CTAPIDialCall(int32_t callId, const char* device, const char* digits) {
    return guardedResult<int32_t>("CTAPIDialCall", -1, [&]() -> int32_t {
        trace::text("CTAPIDialCall");
        CallTarget t;
        if (int32_t e = FindHostCall(callId, device, ACTE_INVALIDPARAM, atDialTone, false, svDial, t))
            return e;
        return CITAPIDialCall(nullptr, t.hCall, digits);
    });
}

namespace {

// A code is dialled on a call whose tone asked for it: forced authorisation (cause EC_FAC) or
// client matter (EC_CMC).
int32_t dialCode(TVelTAPIEnvironment& env, int32_t callId, const char* device, const char* code,
                 int32_t cause) {
    TVelTAPIEnvironment::CallTarget t;
    if (int32_t e = env.FindHostCall(callId, device, ACTE_INVALIDPARAM, callToneChanged, false, -1, t))
        return e;
    if (t.call->lastCause != cause)
        return ACTE_INVALIDCALLSTATE;
    if (!t.address->services[svDial])
        return ACTE_NOSERVICE;
    return env.CITAPIDialCall(nullptr, t.hCall, code);
}

} // namespace

int32_t TVelTAPIEnvironment::CTAPIDialFAC(int32_t callId, const char* device, const char* code) {
    return guardedResult<int32_t>("CTAPIDialFAC", -1, [&]() -> int32_t {
        trace::str("CTAPIDialFAC - FAC Code", code);
        return dialCode(*this, callId, device, code, EC_FAC);
    });
}

int32_t TVelTAPIEnvironment::CTAPIDialCMC(int32_t callId, const char* device, const char* code) {
    return guardedResult<int32_t>("CTAPIDialCMC", -1, [&]() -> int32_t {
        trace::str("CTAPIDialCMC - CMC Code", code);
        return dialCode(*this, callId, device, code, EC_CMC);
    });
}

int32_t TVelTAPIEnvironment::CITAPIDialCall(OnLineEventNode* process, uint32_t hCall, const char* digits) {
    trace::text("CITAPIDialCall");
    trace::hex("CITAPIDialCall - hCall", hCall);
    trace::str("CITAPIDialCall - To Device", digits);
    tapi::lineSetCallPrivilege(hCall, LINECALLPRIVILEGE_OWNER);
    uint32_t r = tapi::lineDialA(hCall, digits, 0);
    trace::hex("CITAPIDialCall - lineDial", r);
    return CompleteRequest(process, r, kConfirmDial);
}

// ---------------------------------------------------------------- answer, clear, hold, retrieve

namespace {

// The request operations that take one call handle: trace, own the call, issue, complete.
struct SimpleRequest {
    const char* name;     // "CITAPIAnswerCall"
    const char* function; // "lineAnswer"
    uint32_t (*issue)(HCALL);
    uint32_t bit;
};

constexpr SimpleRequest kAnswer{"CITAPIAnswerCall", "lineAnswer",
                                [](HCALL h) { return tapi::lineAnswer(h, nullptr, 0); }, kConfirmAnswer};
constexpr SimpleRequest kClear{"CITAPIClearCall", "lineDrop",
                               [](HCALL h) { return tapi::lineDrop(h, nullptr, 0); }, kConfirmClear};
constexpr SimpleRequest kHold{"CITAPIHoldCall", "lineHold", [](HCALL h) { return tapi::lineHold(h); },
                              kConfirmHold};
constexpr SimpleRequest kRetrieve{"CITAPIRetrieveCall", "lineUnhold",
                                  [](HCALL h) { return tapi::lineUnhold(h); }, kConfirmRetrieve};

int32_t simpleRequest(TVelTAPIEnvironment& env, const SimpleRequest& q, OnLineEventNode* process,
                      uint32_t hCall) {
    trace::text(q.name);
    traced(q.name, " - hCall", hCall);
    tapi::lineSetCallPrivilege(hCall, LINECALLPRIVILEGE_OWNER);
    uint32_t r = q.issue(hCall);
    traced(q.name, (std::string(" - ") + q.function).c_str(), r);
    return env.CompleteRequest(process, r, q.bit);
}

// The checking operations of answer, clear, hold and retrieve: trace, find, then `request`.
template <typename F>
int32_t hostOperation(TVelTAPIEnvironment& env, const char* name, const char* deviceLabel, int32_t callId,
                      const char* device, bool (*stateOk)(int32_t), int service, F request) {
    return env.guardedResult<int32_t>(name, -1, [&]() -> int32_t {
        trace::text(name);
        trace::dec((std::string(name) + " - CallID").c_str(), callId);
        trace::str(deviceLabel, device);
        TVelTAPIEnvironment::CallTarget t;
        if (int32_t e = env.FindHostCall(callId, device, ACTE_INVALIDDEVICE, stateOk, false, service, t))
            return e;
        return request(t);
    });
}

} // namespace

int32_t TVelTAPIEnvironment::CTAPIAnswerCall(int32_t callId, const char* device) {
    return hostOperation(*this, "CTAPIAnswerCall", "CTAPIAnswerCall - AnswerDevice", callId, device,
                         answerable, svAnswer,
                         [&](const CallTarget& t) { return CITAPIAnswerCall(nullptr, t.hCall); });
}

int32_t TVelTAPIEnvironment::CTAPIClearCall(int32_t callId, const char* device) {
    return hostOperation(*this, "CTAPIClearCall", "CTAPIClearCall - ClearDevice", callId, device, nullptr,
                         svClear, [&](const CallTarget& t) { return CITAPIClearCall(nullptr, t.hCall); });
}

int32_t TVelTAPIEnvironment::CTAPIHoldCall(int32_t callId, const char* device) {
    return hostOperation(*this, "CTAPIHoldCall", "CTAPIHoldCall - HoldDevice", callId, device, connected,
                         svHold, [&](const CallTarget& t) { return CITAPIHoldCall(nullptr, t.hCall); });
}

int32_t TVelTAPIEnvironment::CTAPIRetrieveCall(int32_t callId, const char* device) {
    return hostOperation(
        *this, "CTAPIRetrieveCall", "CTAPIRetrieveCall - HeldDevice", callId, device, held, svRetrieve,
        [&](const CallTarget& t) { return CITAPIRetrieveStuckCall(nullptr, t.hCall, t.address); });
}

int32_t TVelTAPIEnvironment::CITAPIAnswerCall(OnLineEventNode* process, uint32_t hCall) {
    return simpleRequest(*this, kAnswer, process, hCall);
}

int32_t TVelTAPIEnvironment::CITAPIClearCall(OnLineEventNode* process, uint32_t hCall) {
    return simpleRequest(*this, kClear, process, hCall);
}

int32_t TVelTAPIEnvironment::CITAPIHoldCall(OnLineEventNode* process, uint32_t hCall) {
    return simpleRequest(*this, kHold, process, hCall);
}

int32_t TVelTAPIEnvironment::CITAPIRetrieveCall(OnLineEventNode* process, uint32_t hCall) {
    return simpleRequest(*this, kRetrieve, process, hCall);
}

int32_t TVelTAPIEnvironment::CITAPIRetrieveStuckCall(OnLineEventNode* process, uint32_t hCall,
                                                     TAddrObjNode* a) {
    trace::text("CITAPIRetrieveStuckCall");
    trace::hex("CITAPIRetrieveStuckCall - hCall", hCall);
    tapi::lineSetCallPrivilege(hCall, LINECALLPRIVILEGE_OWNER);
    uint32_t r = tapi::lineUnhold(hCall);
    trace::hex("CITAPIRetrieveStuckCall - lineUnhold", r);
    if (process)
        return static_cast<int32_t>(r);
    if (static_cast<int32_t>(r) < 0)
        return ConvertResult(oesFailed, r);
    const auto mask = static_cast<uint32_t>(GetEnvironmentProperty()->AsyncConfirmationMask);
    if (mask & kConfirmRetrieve) {
        // The stuck-call handling is done when the reply arrives.
        OnLineEventNode* e = pending.GenerateOfflineEvent(r, oepGeneralStuckCall, hCall, 0, nullptr, a);
        return e ? static_cast<int32_t>(r) : ACTE_FAILURE;
    }
    OnLineEventNode* e = pending.GenerateOnLineEvent(r, oepGeneral);
    if (!e)
        return ACTE_FAILURE;
    const int32_t status = pending.OnlineEventPollingState(e);
    const auto code = static_cast<uint32_t>(e->resultCode);
    pending.DeleteOnlineEvent(e);
    if (status == oesFailed && code == LINEERR_INVALLINESTATE && a) {
        // The line API no longer knows a call the driver still shows: it goes as idle.
        TConnNode* n = a->connections.findByCallHandle(hCall);
        if (n && n->connection && n->connection->call) {
            trace::Kept kept; // also in the 1.4 build
            trace::text("CITAPIRetrieveStuckCall - Exception - ERROR DETECTED");
            trace::hex("CITAPIRetrieveStuckCall - Exception - Call", hCall);
            trace::str("CITAPIRetrieveStuckCall - Exception - From", a->name);
            ProcessLineCallStateIdle(hCall, nullptr, a->line, a);
        }
    }
    return ConvertResult(status, code);
}

// ---------------------------------------------------------------- call completion

int32_t TVelTAPIEnvironment::CTAPICallCompletion(int32_t callId, const char* device, int32_t feature) {
    return guardedResult<int32_t>("CTAPICallCompletion", -1, [&]() -> int32_t {
        trace::text("CTAPICallCompletion");
        trace::hex("CTAPICallCompletion - CallID", static_cast<uint32_t>(callId));
        trace::str("CTAPICallCompletion - Device", device);
        trace::hex("CTAPICallCompletion - CompletionFeature", static_cast<uint32_t>(feature));
        TAddrObjNode* a = lines.addressByName(device);
        if (!a)
            return ACTE_INVALIDDEVICE;
        TConnNode* n = a->findCallConnection(callId);
        TCallObj* call = n && n->connection ? n->connection->call : nullptr;
        uint32_t hCall = call ? call->callHandleOn(a->name) : 0;
        if (hCall == 0)
            return ACTE_INVALIDACTIVECALL;
        static constexpr uint32_t kModes[] = {LINECALLCOMPLMODE_CAMPON, LINECALLCOMPLMODE_CALLBACK,
                                              LINECALLCOMPLMODE_INTRUDE};
        if (feature < 0 || feature > 2)
            return ACTE_INVALIDPARAM;
        const uint32_t mode = kModes[feature];
        const uint32_t conds = a->caps.dwCallCompletionConds;
        const bool stateOk = (call->state == CALLST_RINGING && (conds & LINECALLCOMPLCOND_NOANSWER)) ||
                             (call->state == CALLST_CLEARED && (conds & LINECALLCOMPLCOND_BUSY));
        if (!stateOk)
            return ACTE_INVALIDCALLSTATE;
        if (!(a->caps.dwCallCompletionModes & mode))
            return ACTE_INVALIDPARAM;
        if (!(a->caps.dwCallFeatures & LINECALLFEATURE_COMPLETECALL))
            return ACTE_NOSERVICE;
        tapi::lineSetCallPrivilege(hCall, LINECALLPRIVILEGE_OWNER);
        uint32_t r = tapi::lineCompleteCall(hCall, &g_completionId, mode, 0);
        trace::hex("CTAPICallCompletion - lineCompleteCall", r);
        return CompleteRequest(nullptr, r, kConfirmCallCompletion);
    });
}

} // namespace ctdriver
