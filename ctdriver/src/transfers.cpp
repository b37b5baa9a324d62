// Transfers (blind, with consultation, or joining a held and a current call), conferences,
// alternating between a held and a current call, and reconnecting after a consultation. The
// ways that take several requests run as processes of the pending-request list: this unit issues
// the first request and registers the process, which carries out the rest as replies and call
// states arrive.
#include <string>

#include "call_requests.h"
#include "operations.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

constexpr uint32_t kBlindByHold = LINECALLFEATURE_HOLD | LINECALLFEATURE_COMPLETETRANSF;
constexpr uint32_t kBlindBySetup =
    LINECALLFEATURE_SETUPTRANSFER | LINECALLFEATURE_DIAL | LINECALLFEATURE_COMPLETETRANSF;
constexpr uint32_t kConsultBySetup = LINECALLFEATURE_SETUPTRANSFER | LINECALLFEATURE_DIAL;
constexpr int kReconnectService = 24;

bool has(const TAddrObjNode* a, uint32_t features) {
    return (a->caps.dwCallFeatures & features) == features;
}

// A call on plain hold is swapped by the provider's own request where its version and the
// private services allow it.
bool providerSwapHold(const TVelTAPIEnvironment& env, const TAddrObjNode* a, bool plainHold) {
    const uint32_t ps1 = static_cast<uint32_t>(env.properties.PrivateService1);
    return plainHold && extensionVersion(a) >= 0x00020002 && (ps1 & kPsSwapHold);
}

// The opening traces of the operations: name, then "<name> - <field>" lines.
void traceTwoCalls(const std::string& name, int32_t currentCallId, int32_t heldCallId, const char* device) {
    trace::text(name.c_str());
    trace::dec((name + " - CurrCallID").c_str(), currentCallId);
    trace::dec((name + " - HeldCallID").c_str(), heldCallId);
    trace::str((name + " - Active Device").c_str(), device);
}

void traceTransfer(const std::string& name, int32_t callId, const char* device, const char* destination) {
    trace::text(name.c_str());
    trace::dec((name + " - CallID").c_str(), callId);
    trace::str((name + " - Active Device").c_str(), device);
    trace::str((name + " - Device To").c_str(), destination);
}

// The held and the current call of a two-call operation on one device.
struct CallPair {
    TAddrObjNode* address = nullptr;
    TCallObj* held = nullptr;
    TCallObj* current = nullptr;
    TConnection* heldConnection = nullptr;
    TConnection* currentConnection = nullptr;
};

// Logged in, device, then the held and the current call (and, with `connections`, their
// connections on the device).
int32_t findCallPair(TVelTAPIEnvironment& env, int32_t heldId, int32_t currentId, const char* device,
                     bool connections, CallPair& p) {
    if (!env.loggedIn)
        return ACTE_NOSESSION;
    p.address = findDevice(env, device);
    if (!p.address)
        return ACTE_INVALIDDEVICE;
    p.held = callOnAddress(p.address, heldId);
    p.heldConnection = connectionOn(p.held, p.address);
    if (!p.held || (connections && !p.heldConnection))
        return ACTE_INVALIDHELDCALL;
    p.current = callOnAddress(p.address, currentId);
    p.currentConnection = connectionOn(p.current, p.address);
    if (!p.current || (connections && !p.currentConnection))
        return ACTE_INVALIDACTIVECALL;
    return 0;
}

int32_t CITAPIConsultationTransfer1(TVelTAPIEnvironment& env, OnLineEventNode* step, TAddrObjNode* a,
                                    uint32_t hCall, const char* destination) {
    trace::text("CITAPIConsultationTransfer1");
    takeOwnership(hCall);
    if (!has(a, kConsultBySetup))
        return ACTE_NOSERVICE;
    if (step)
        return ACTE_FAILURE;
    OnLineEventNode* e = env.pending.GenerateInLineEvent(
        oepCTfr1, confirmed(env, kConfirmConsultationTransfer), hCall, 0, destination, a);
    if (!e)
        return ACTE_FAILURE;
    const TCallObj* underTransfer = env.calls.byCallId(env.callUnderTransfer);
    uint32_t r;
    if (underTransfer && underTransfer->conferenceCall) {
        r = tapi::linePrepareAddToConferenceA(hCall, &e->DataPointer2, nullptr);
        trace::hex("CITAPIConsultationTransfer1 - linePrepareAddToConference", r);
    } else {
        r = tapi::lineSetupTransferA(hCall, &e->DataPointer2, nullptr);
        trace::hex("CITAPIConsultationTransfer1 - lineSetupTransfer", r);
    }
    trace::hex("CITAPIConsultationTransfer1 - hCall", hCall);
    trace::str("CITAPIConsultationTransfer1 - From", a->name);
    trace::str("CITAPIConsultationTransfer1 - To", destination);
    const StuckCall stuck{"CITAPIConsultationTransfer1", a, hCall};
    return finishRegistered(env, e, r, &stuck);
}

int32_t CITAPIConsultationTransfer2(TVelTAPIEnvironment& env, OnLineEventNode* step, TAddrObjNode* a,
                                    uint32_t hCall, const char* destination) {
    trace::text("CITAPIConsultationTransfer2");
    takeOwnership(hCall);
    if (!has(a, LINECALLFEATURE_HOLD))
        return ACTE_NOSERVICE;
    trace::hex("CITAPIConsultationTransfer2 - oepCTfr2", 0);
    uint32_t r = tapi::lineHold(hCall);
    trace::hex("CITAPIConsultationTransfer2 - lineHold", r);
    trace::hex("CITAPIConsultationTransfer2 - hCall", hCall);
    if (step)
        return static_cast<int32_t>(r);
    return requestProcess(env, r, kConfirmConsultationTransfer, oepCTfr2, hCall, 0, destination, a);
}

int32_t CITAPIConsultationTransfer3(TVelTAPIEnvironment& env, OnLineEventNode* step, TAddrObjNode* a,
                                    uint32_t hCall) {
    trace::text("CITAPIConsultationTransfer3");
    takeOwnership(hCall);
    if (step)
        return ACTE_FAILURE;
    OnLineEventNode* e = env.pending.GenerateInLineEvent(
        oepGeneral, confirmed(env, kConfirmConsultationTransfer), hCall, 0, nullptr, a);
    if (!e)
        return ACTE_FAILURE;
    uint32_t r = tapi::lineSetupTransferA(hCall, &e->DataPointer2, nullptr);
    trace::hex("CITAPIConsultationTransfer3 - lineSetupTransfer", r);
    trace::hex("CITAPIConsultationTransfer3 - hCall", hCall);
    trace::str("CITAPIConsultationTransfer3 - From", a->name);
    const StuckCall stuck{"CITAPIConsultationTransfer3", a, hCall};
    return finishRegistered(env, e, r, &stuck);
}

int32_t CITAPIAlternateCall(TVelTAPIEnvironment& env, OnLineEventNode* step, TCallObj* held,
                            TCallObj* current, TAddrObjNode* a) {
    trace::text("CITAPIAlternateCall");
    TConnection* h = connectionOn(held, a);
    if (!h)
        return ACTE_INVALIDHELDCALL;
    TConnection* c = connectionOn(current, a);
    if (!c)
        return ACTE_INVALIDACTIVECALL;
    takeOwnership(c->callHandle);
    takeOwnership(h->callHandle);
    if constexpr (kTapi14) {
        // Only the line API's own swap, where the address offers it.
        if (!(a->caps.dwCallFeatures & LINECALLFEATURE_SWAPHOLD))
            return ACTE_NOSERVICE;
        return env.CompleteRequest(step, tapi::lineSwapHold(c->callHandle, h->callHandle), kConfirmAlternate);
    }
    const uint32_t ps1 = static_cast<uint32_t>(env.properties.PrivateService1);
    const bool plainHold = held->holdMarker == 0;
    const bool swap = !(ps1 & kPsAlternate) || step || providerSwapHold(env, a, plainHold);
    if (swap) {
        uint32_t r =
            CICiscoSwapHoldCall(env, a, plainHold, c->callHandle, h->callHandle,
                                static_cast<uint32_t>(current->SCID), static_cast<uint32_t>(held->SCID));
        trace::hex("CITAPIAlternateCall - CICiscoSwapHoldCall", r);
        return env.CompleteRequest(step, r, kConfirmAlternate);
    }
    OnLineEventNode* e = env.pending.GenerateInLineEvent(oepCallToggle, confirmed(env, kConfirmAlternate),
                                                         c->callHandle, h->callHandle, nullptr, a);
    if (!e)
        return ACTE_FAILURE;
    uint32_t r = tapi::lineHold(c->callHandle);
    trace::hhh("CITAPIAlternateCall", "lineHold", r, "CHandle", c->callHandle, "HHandle", h->callHandle);
    return finishRegistered(env, e, r);
}

int32_t CITAPIReconnectCall(TVelTAPIEnvironment& env, TCallObj* held, TCallObj* current, TAddrObjNode* a) {
    trace::text("CITAPIReconnectCall");
    TConnection* h = connectionOn(held, a);
    if (!h)
        return ACTE_INVALIDHELDCALL;
    TConnection* c = connectionOn(current, a);
    if (!c)
        return ACTE_INVALIDACTIVECALL;
    const uint32_t heldCall = h->callHandle, currentCall = c->callHandle;
    const int32_t heldId = held->CallID;
    takeOwnership(currentCall);
    takeOwnership(heldCall);
    if (current->state != CALLST_CLEARED) {
        if (confirmed(env, kConfirmReconnect)) {
            uint32_t r = tapi::lineDrop(currentCall, nullptr, 0);
            if (static_cast<int32_t>(r) < 0)
                return ConvertResult(oesFailed, r);
            if (!env.pending.GenerateOfflineEvent(r, oepReconnect, heldCall, currentCall, held, a))
                return ACTE_FAILURE;
            return static_cast<int32_t>(r);
        }
        int32_t r = env.CITAPIClearCall(nullptr, currentCall);
        if (r != 0) {
            trace::hex("TReconnectCall (TClearCall) - ErrorCode", static_cast<uint32_t>(r));
            return r;
        }
        // The clear's wait let the call states in; the held call may be back already.
        const TCallObj* stillHeld = env.calls.byCallId(heldId);
        if (stillHeld && stillHeld->state == CALLST_CONNECTED)
            return 0;
    }
    return env.CITAPIRetrieveCall(nullptr, heldCall);
}

} // namespace

// ---------------------------------------------------------------- blind transfer

int32_t CTAPIBlindTransfer(TVelTAPIEnvironment& env, int32_t callId, const char* device,
                           const char* destination) {
    return guardedOperation(env, "CTAPIBlindTransfer", [&]() -> int32_t {
        traceTransfer("CTAPIBlindTransfer", callId, device, destination);
        if (!env.loggedIn)
            return ACTE_NOSESSION;
        if (!device)
            return ACTE_INVALIDDEVICE;
        if (!destination)
            return ACTE_INVALIDDEST;
        TVelTAPIEnvironment::CallTarget t;
        if (int32_t r = env.FindHostCall(callId, device, ACTE_INVALIDDEVICE, connectedOrHeld, false, -1, t))
            return r;
        return CITAPIBlindTransfer(env, t.address, t.hCall, destination);
    });
}

int32_t CITAPIBlindTransfer(TVelTAPIEnvironment& env, TAddrObjNode* a, uint32_t hCall,
                            const char* destination) {
    trace::text("CITAPIBlindTransfer");
    takeOwnership(hCall);
    for (int32_t method : env.blindTransferOrder) {
        if (method == 1 && has(a, kBlindByHold))
            return CITAPIBlindTransfer2(env, nullptr, a, hCall, destination);
        if (method == 2 && has(a, kBlindBySetup))
            return CITAPIBlindTransfer1(env, nullptr, a, hCall, destination);
        if (method == 4 && has(a, LINECALLFEATURE_BLINDTRANSFER))
            return CITAPIBlindTransfer3(env, nullptr, a, hCall, destination);
    }
    return ACTE_NOSERVICE;
}

int32_t CITAPIBlindTransfer1(TVelTAPIEnvironment& env, OnLineEventNode* step, TAddrObjNode* a, uint32_t hCall,
                             const char* destination) {
    trace::text("CITAPIBlindTransfer1");
    takeOwnership(hCall);
    if (!has(a, kBlindBySetup))
        return ACTE_NOSERVICE;
    trace::hex("CITAPIBlindTransfer1 - oepBTfr1", 0);
    if (step)
        return ACTE_FAILURE;
    OnLineEventNode* e = env.pending.GenerateInLineEvent(oepBTfr1, confirmed(env, kConfirmBlindTransfer),
                                                         hCall, 0, destination, a);
    if (!e)
        return ACTE_FAILURE;
    uint32_t r = tapi::lineSetupTransferA(hCall, &e->DataPointer2, nullptr);
    trace::hex("CITAPIBlindTransfer1 - lineSetupTransfer", r);
    trace::hex("CITAPIBlindTransfer1 - Call", hCall);
    trace::str("CITAPIBlindTransfer1 - From", a->name);
    trace::str("CITAPIBlindTransfer1 - To", destination);
    const StuckCall stuck{"CITAPIBlindTransfer1", a, hCall};
    return finishRegistered(env, e, r, &stuck);
}

int32_t CITAPIBlindTransfer2(TVelTAPIEnvironment& env, OnLineEventNode* step, TAddrObjNode* a, uint32_t hCall,
                             const char* destination) {
    trace::text("CITAPIBlindTransfer2");
    takeOwnership(hCall);
    if (!has(a, kBlindByHold))
        return ACTE_NOSERVICE;
    trace::hex("CITAPIBlindTransfer2 - oepBTfr2", 0);
    uint32_t r = tapi::lineHold(hCall);
    trace::hex("CITAPIBlindTransfer2 - lineHold", r);
    trace::hex("CITAPIBlindTransfer2 - Call", hCall);
    trace::str("CITAPIBlindTransfer2 - From", a->name);
    trace::str("CITAPIBlindTransfer2 - To", destination);
    if (step)
        return static_cast<int32_t>(r);
    return requestProcess(env, r, kConfirmBlindTransfer, oepBTfr2, hCall, 0, destination, a);
}

int32_t CITAPIBlindTransfer3(TVelTAPIEnvironment& env, OnLineEventNode* step, TAddrObjNode* a, uint32_t hCall,
                             const char* destination) {
    trace::text("CITAPIBlindTransfer3");
    takeOwnership(hCall);
    if (!has(a, LINECALLFEATURE_BLINDTRANSFER))
        return ACTE_NOSERVICE;
    uint32_t r = CICiscoRedirectCall(env, a, hCall, destination);
    // The destination learns of the call only once the redirect is on its way.
    TAddrObjNode* target = findDevice(env, destination);
    TConnNode* n = a->connections.findByCallHandle(hCall);
    if (static_cast<int32_t>(r) >= 0 && target && n && n->connection && n->connection->call) {
        marry(target, n->connection->call, a->name, a->name);
        trace::dec("CITAPIBlindTransfer3 - MANUAL_REDIRECT_ASSIGN_PROCESSING",
                   static_cast<int32_t>(target->marriage.tick));
    }
    trace::hex("CITAPIBlindTransfer3 - CICiscoRedirectCall", r);
    trace::hex("CITAPIBlindTransfer3 - Call", hCall);
    trace::str("CITAPIBlindTransfer3 - From", a->name);
    trace::str("CITAPIBlindTransfer3 - To", destination);
    return env.CompleteRequest(step, r, kConfirmBlindTransfer);
}

// ---------------------------------------------------------------- consultation transfer

int32_t CTAPIConsultationTransfer(TVelTAPIEnvironment& env, int32_t callId, const char* device,
                                  const char* destination) {
    return guardedOperation(env, "CTAPIConsultationTransfer", [&]() -> int32_t {
        traceTransfer("CTAPIConsultationTransfer", callId, device, destination);
        if (!env.loggedIn)
            return ACTE_NOSESSION;
        TAddrObjNode* a = findDevice(env, device);
        if (!a)
            return ACTE_INVALIDDEVICE;
        TCallObj* call = callOnAddress(a, callId);
        if (!call)
            return ACTE_INVALIDACTIVECALL;
        const bool heldOk =
            call->state == CALLST_HELD && (a->caps.dwAddrCapFlags & LINEADDRCAPFLAGS_TRANSFERHELD);
        if (call->state != CALLST_CONNECTED && !heldOk)
            return ACTE_INVALIDCALLSTATE;
        TConnection* c = connectionOn(call, a);
        if (!c)
            return ACTE_INVALIDACTIVECALL;
        env.callUnderTransfer = call->CallID;
        return CITAPIConsultationTransfer(env, a, c->callHandle, destination);
    });
}

int32_t CITAPIConsultationTransfer(TVelTAPIEnvironment& env, TAddrObjNode* a, uint32_t hCall,
                                   const char* destination) {
    trace::text("CITAPIConsultationTransfer");
    takeOwnership(hCall);
    if (destination && *destination) {
        for (int32_t method : env.consultationTransferOrder) {
            if (method == 1 && has(a, LINECALLFEATURE_HOLD))
                return CITAPIConsultationTransfer2(env, nullptr, a, hCall, destination);
            if (method == 2 && has(a, kConsultBySetup))
                return CITAPIConsultationTransfer1(env, nullptr, a, hCall, destination);
        }
    } else if (has(a, LINECALLFEATURE_SETUPTRANSFER)) {
        return CITAPIConsultationTransfer3(env, nullptr, a, hCall);
    }
    return ACTE_NOSERVICE;
}

// ---------------------------------------------------------------- direct transfer, conference

int32_t CTAPIDirectTransfer(TVelTAPIEnvironment& env, int32_t heldCallId, int32_t currentCallId,
                            const char* device) {
    return guardedOperation(env, "CTAPIDirectTransfer", [&]() -> int32_t {
        traceTwoCalls("CTAPIDirectTransfer", currentCallId, heldCallId, device);
        CallPair p;
        if (int32_t r = findCallPair(env, heldCallId, currentCallId, device, true, p))
            return r;
        if (!has(p.address, LINECALLFEATURE_COMPLETETRANSF))
            return ACTE_NOSERVICE;
        return CITAPIDirectTransfer(env, nullptr, p.heldConnection->callHandle,
                                    p.currentConnection->callHandle);
    });
}

int32_t CITAPIDirectTransfer(TVelTAPIEnvironment& env, OnLineEventNode* step, uint32_t heldCall,
                             uint32_t currentCall) {
    trace::text("CITAPIDirectTransfer");
    trace::hex("CITAPIDirectTransfer - currCall", currentCall);
    trace::hex("CITAPIDirectTransfer - heldCall", heldCall);
    takeOwnership(heldCall);
    takeOwnership(currentCall);
    uint32_t r = tapi::lineCompleteTransfer(heldCall, currentCall, nullptr, LINETRANSFERMODE_TRANSFER);
    trace::hex("CITAPIDirectTransfer - lineCompleteTransfer", r);
    return env.CompleteRequest(step, r, kConfirmDirectTransfer);
}

int32_t CTAPIConferenceCall(TVelTAPIEnvironment& env, int32_t heldCallId, int32_t currentCallId,
                            const char* device) {
    return guardedOperation(env, "CTAPIConferenceCall", [&]() -> int32_t {
        traceTwoCalls("CTAPIConferenceCall", currentCallId, heldCallId, device);
        CallPair p;
        if (!env.loggedIn)
            return ACTE_NOSESSION;
        if (TAddrObjNode* a = findDevice(env, device);
            a && (a->caps.dwAddrCapFlags & LINEADDRCAPFLAGS_SETUPCONFNULL))
            trace::text("CTAPIConferenceCall - LINEADDRCAPFLAGS_SETUPCONFNULL validated");
        if (int32_t r = findCallPair(env, heldCallId, currentCallId, device, true, p))
            return r;
        const uint32_t held = p.heldConnection->callHandle, current = p.currentConnection->callHandle;
        takeOwnership(current);
        takeOwnership(held);
        const bool addition = p.held->conferenceCall != 0;
        if (!has(p.address, addition ? LINECALLFEATURE_ADDTOCONF : LINECALLFEATURE_COMPLETETRANSF)) {
            trace::text("CTAPIConferenceCall - No service available.");
            return ACTE_NOSERVICE;
        }
        OnLineEventNode* e = env.pending.GenerateInLineEvent(oepGeneral, confirmed(env, kConfirmConference),
                                                             0, 0, nullptr, p.address);
        if (!e)
            return ACTE_NORESOURCE;
        uint32_t r;
        if (addition) {
            r = tapi::lineAddToConference(held, current);
            trace::hex("CTAPIConferenceCall - lineAddToConference", r);
        } else {
            r = tapi::lineCompleteTransfer(held, current, &e->DataPointer2, LINETRANSFERMODE_CONFERENCE);
            trace::hex("CTAPIConferenceCall - lineCompleteTransfer", r);
        }
        return finishRegistered(env, e, r);
    });
}

// ---------------------------------------------------------------- alternate, reconnect

int32_t CTAPIAlternateCall(TVelTAPIEnvironment& env, int32_t heldCallId, int32_t currentCallId,
                           const char* device) {
    return guardedOperation(env, "CTAPAlternateCall", [&]() -> int32_t {
        traceTwoCalls("CTAPIAlternateCall", currentCallId, heldCallId, device);
        CallPair p;
        if (int32_t r = findCallPair(env, heldCallId, currentCallId, device, false, p))
            return r;
        return CITAPIAlternateCall(env, nullptr, p.held, p.current, p.address);
    });
}

uint32_t CICiscoSwapHoldCall(TVelTAPIEnvironment& env, TAddrObjNode* a, bool plainHold, uint32_t current,
                             uint32_t held, uint32_t currentId, uint32_t heldId) {
    trace::text("CICiscoSwapHoldCall");
    trace::hex("CICiscoSwapHoldCall - currCall", current);
    trace::hex("CICiscoSwapHoldCall - heldCall", held);
    trace::hex("CICiscoSwapHoldCall - dwCurrCallID", currentId);
    trace::hex("CICiscoSwapHoldCall - dwHeldCallID", heldId);
    trace::str("CICiscoSwapHoldCall - Device", a->name);
    uint32_t r;
    const char* label;
    if (providerSwapHold(env, a, plainHold)) {
        a->swapHold.set(4, heldId);
        r = tapi::lineDevSpecific(a->line->lineHandle, static_cast<uint32_t>(a->addressId), current,
                                  a->swapHold.data(), a->swapHold.size());
        trace::hex("CICiscoSwapHoldCall - lineDevSpecific(SLDST_SWAP_HOLD_SETUP_TRANSFER)", r);
        label = "CICiscoSwapHoldCall - lineDevSpecific";
    } else {
        r = tapi::lineSwapHold(current, held);
        label = "CICiscoSwapHoldCall - lineSwapHold";
        trace::hex(label, r);
    }
    trace::hh(label, "CHandle", current, "HHandle", held);
    return r;
}

int32_t CTAPIReconnectCall(TVelTAPIEnvironment& env, int32_t heldCallId, int32_t currentCallId,
                           const char* device) {
    return guardedOperation(env, "CTAPIReconnectCall", [&]() -> int32_t {
        traceTwoCalls("CTAPIReconnectCall", currentCallId, heldCallId, device);
        CallPair p;
        if (int32_t r = findCallPair(env, heldCallId, currentCallId, device, false, p))
            return r;
        if (p.held->state != CALLST_HELD ||
            (p.current->state != CALLST_CONNECTED && p.current->state != CALLST_CLEARED))
            return ACTE_INVALIDCALLSTATE;
        if (!p.address->services[kReconnectService])
            return ACTE_NOSERVICE;
        return CITAPIReconnectCall(env, p.held, p.current, p.address);
    });
}

} // namespace ctdriver
