// What the call-control operations share: ownership, the completion of a request, device and
// call lookups, the marriage record; the basic requests that the multi-request operations take
// as steps (answer, clear, hold, retrieve, dial, make call) and the installation of those steps.
#include <cstdlib>
#include <cstring>
#include <string>

#include "call_requests.h"
#include "operations.h"
#include "platform/clock.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

constexpr uint32_t kCallParamsSize = 1004;
constexpr uint32_t kCalledPartyOffset = 176;

TVelTAPIEnvironment& env() {
    return *TVelTAPIEnvironment::current();
}

} // namespace

void takeOwnership(uint32_t hCall) {
    tapi::lineSetCallPrivilege(hCall, LINECALLPRIVILEGE_OWNER);
}

int32_t completeRequest(TVelTAPIEnvironment& env, OnLineEventNode* step, uint32_t r, uint32_t bit) {
    if (step)
        return static_cast<int32_t>(r);
    return env.pending.RequestRule(r, bit);
}

bool confirmed(TVelTAPIEnvironment& env, uint32_t bit) {
    return (static_cast<uint32_t>(env.GetEnvironmentProperty()->AsyncConfirmationMask) & bit) != 0;
}

int32_t waitForEntry(TVelTAPIEnvironment& env, OnLineEventNode* e) {
    int32_t status = env.pending.OnlineEventPollingState(e);
    int32_t code = e->resultCode;
    env.pending.DeleteOnlineEvent(e);
    return ConvertResult(status, static_cast<uint32_t>(code));
}

int32_t requestProcess(TVelTAPIEnvironment& env, uint32_t r, uint32_t bit, int32_t kind, uint32_t first,
                       uint32_t second, const void* extra, TAddrObjNode* address) {
    if (static_cast<int32_t>(r) < 0)
        return ConvertResult(oesFailed, r);
    bool offline = confirmed(env, bit);
    OnLineEventNode* e = offline ? env.pending.GenerateOfflineEvent(r, kind, first, second, extra, address)
                                 : env.pending.GenerateOnLineEvent(r, kind, first, second, extra, address);
    if (!e)
        return ACTE_FAILURE;
    return offline ? static_cast<int32_t>(r) : waitForEntry(env, e);
}

int32_t finishRegistered(TVelTAPIEnvironment& env, OnLineEventNode* e, uint32_t r, const StuckCall* stuck) {
    if (static_cast<int32_t>(r) < 0) {
        env.pending.DeleteInlineEvent(e);
        return ConvertResult(oesFailed, r);
    }
    if (!env.pending.AddInLineEventToList(e, r)) {
        env.pending.DeleteInlineEvent(e);
        return ACTE_FAILURE;
    }
    if (e->Offline)
        return static_cast<int32_t>(r);
    int32_t status = env.pending.OnlineEventPollingState(e);
    uint32_t error = static_cast<uint32_t>(e->resultCode);
    env.pending.DeleteOnlineEvent(e);
    if (stuck && status == oesFailed && error == LINEERR_INVALLINESTATE) {
        TConnNode* n = stuck->address->connections.findByCallHandle(stuck->hCall);
        if (n && n->connection && n->connection->call) {
            std::string name = stuck->operation;
            trace::text((name + " - Exception - ERROR DETECTED").c_str());
            trace::hex((name + " - Exception - Call").c_str(), stuck->hCall);
            trace::str((name + " - Exception - From").c_str(), stuck->address->name);
            env.ProcessLineCallStateIdle(stuck->hCall, nullptr, stuck->address->line, stuck->address);
        }
    }
    return ConvertResult(status, error);
}

TAddrObjNode* findDevice(TVelTAPIEnvironment& env, const char* name) {
    return name ? env.lines.addressByName(name) : nullptr;
}

TConnection* connectionOn(const TCallObj* call, const TAddrObjNode* address) {
    if (!call || !address)
        return nullptr;
    TConnNode* n = call->connections.findByDevice(address->name);
    return n ? n->connection : nullptr;
}

TCallObj* callOnAddress(const TAddrObjNode* address, int32_t callId) {
    TConnNode* n = address ? address->findCallConnection(callId) : nullptr;
    return n && n->connection ? n->connection->call : nullptr;
}

void marry(TAddrObjNode* address, const TCallObj* call, const char* sourceNumber, const char* sourceDevice) {
    TMarriageRecord& m = address->marriage;
    m.tick = static_cast<uint32_t>(platform::tickCount());
    m.callId = call->CallID;
    copyName(m.text1, call->parties[pCLI].number);
    copyName(m.text2, sourceNumber);
    copyName(m.text3, sourceDevice);
}

// ---------------------------------------------------------------- basic requests

int32_t CITAPIAnswerCall(TVelTAPIEnvironment& env, OnLineEventNode* step, uint32_t hCall) {
    trace::text("CITAPIAnswerCall");
    trace::hex("CITAPIAnswerCall - hCall", hCall);
    takeOwnership(hCall);
    uint32_t r = tapi::lineAnswer(hCall, nullptr, 0);
    trace::hex("CITAPIAnswerCall - lineAnswer", r);
    return completeRequest(env, step, r, kConfirmAnswer);
}

int32_t CITAPIClearCall(TVelTAPIEnvironment& env, OnLineEventNode* step, uint32_t hCall) {
    trace::text("CITAPIClearCall");
    trace::hex("CITAPIClearCall - hCall", hCall);
    takeOwnership(hCall);
    uint32_t r = tapi::lineDrop(hCall, nullptr, 0);
    trace::hex("CITAPIClearCall - lineDrop", r);
    return completeRequest(env, step, r, kConfirmClear);
}

int32_t CITAPIHoldCall(TVelTAPIEnvironment& env, OnLineEventNode* step, uint32_t hCall) {
    trace::text("CITAPIHoldCall");
    trace::hex("CITAPIHoldCall - hCall", hCall);
    takeOwnership(hCall);
    uint32_t r = tapi::lineHold(hCall);
    trace::hex("CITAPIHoldCall - lineHold", r);
    return completeRequest(env, step, r, kConfirmHold);
}

int32_t CITAPIRetrieveCall(TVelTAPIEnvironment& env, OnLineEventNode* step, uint32_t hCall) {
    trace::text("CITAPIRetrieveCall");
    trace::hex("CITAPIRetrieveCall - hCall", hCall);
    takeOwnership(hCall);
    uint32_t r = tapi::lineUnhold(hCall);
    trace::hex("CITAPIRetrieveCall - lineUnhold", r);
    return completeRequest(env, step, r, kConfirmRetrieve);
}

int32_t CITAPIDialCall(TVelTAPIEnvironment& env, OnLineEventNode* step, uint32_t hCall, const char* digits) {
    trace::text("CITAPIDialCall");
    trace::hex("CITAPIDialCall - hCall", hCall);
    trace::str("CITAPIDialCall - To Device", digits);
    takeOwnership(hCall);
    uint32_t r = tapi::lineDialA(hCall, digits, 0);
    trace::hex("CITAPIDialCall - lineDial", r);
    return completeRequest(env, step, r, kConfirmDial);
}

int32_t CITAPIMakeCall(TVelTAPIEnvironment& env, OnLineEventNode* step, TAddrObjNode* address,
                       const char* destination, uint32_t* slot) {
    trace::text("CITAPIMakeCall");
    if (!address || !address->line)
        return ACTE_INVALIDDEVICE;
    trace::str("CITAPIMakeCall - From Device", address->name);
    trace::str("CITAPIMakeCall - To Device", destination);
    auto* params = static_cast<uint8_t*>(std::calloc(1, kCallParamsSize));
    if (!params) {
        trace::text("No memory for LINECALLPARAMS");
        return ACTE_NORESOURCE;
    }
    auto put = [&](size_t offset, uint32_t v) { std::memcpy(params + offset, &v, 4); };
    char called[kNameSize];
    copyName(called, destination);
    put(0, kCallParamsSize);
    put(4, LINEBEARERMODE_VOICE);
    put(8, address->line->caps.dwMaxRate);
    put(12, address->line->caps.dwMaxRate);
    put(16, LINEMEDIAMODE_INTERACTIVEVOICE);
    put(20,
        (address->caps.dwAddrCapFlags & LINEADDRCAPFLAGS_ORIGOFFHOOK) ? LINECALLPARAMFLAGS_ORIGOFFHOOK : 0);
    put(24, LINEADDRESSMODE_ADDRESSID);
    put(28, static_cast<uint32_t>(address->addressId));
    put(64, static_cast<uint32_t>(std::strlen(called)));
    put(68, kCalledPartyOffset);
    std::memcpy(params + kCalledPartyOffset, called, std::strlen(called));
    uint32_t r;
    if (slot) {
        r = tapi::lineMakeCallA(address->line->lineHandle, slot, destination, 0, params);
        trace::hex("CITAPIMakeCall B - lineMakeCall", r);
        std::free(params);
        return completeRequest(env, step, r, kConfirmMakeCall);
    }
    OnLineEventNode* e =
        env.pending.GenerateInLineEvent(oepGeneral, confirmed(env, kConfirmMakeCall), 0, 0, nullptr, address);
    if (!e) {
        std::free(params);
        return ACTE_FAILURE;
    }
    r = tapi::lineMakeCallA(address->line->lineHandle, &e->DataPointer2, destination, 0, params);
    trace::hex("CITAPIMakeCall A - lineMakeCall", r);
    std::free(params);
    if (step) {
        env.pending.DeleteInlineEvent(e);
        return static_cast<int32_t>(r);
    }
    return finishRegistered(env, e, r);
}

// ---------------------------------------------------------------- process steps

void InstallProcessSteps(TVelTAPIEnvironment& environment) {
    TProcessSteps& s = environment.pending.steps;
    s.dialCall = [](OnLineEventNode* e) {
        return static_cast<uint32_t>(CITAPIDialCall(env(), e, e->DataPointer2, e->destination));
    };
    s.makeCall = [](OnLineEventNode* e) {
        return static_cast<uint32_t>(CITAPIMakeCall(env(), e, e->address, e->destination, &e->DataPointer2));
    };
    s.directTransfer = [](OnLineEventNode* e) {
        return static_cast<uint32_t>(CITAPIDirectTransfer(env(), e, e->DataPointer1, e->DataPointer2));
    };
    s.retrieveCall = [](OnLineEventNode* e, uint32_t hCall) {
        return static_cast<uint32_t>(CITAPIRetrieveCall(env(), e, hCall));
    };
    s.callGoneIdle = [](OnLineEventNode* e, uint32_t hCall) {
        if (e->address)
            env().ProcessLineCallStateIdle(hCall, nullptr, e->address->line, e->address);
    };
}

} // namespace ctdriver
