// Park, unpark, pickup and conference transfer. Where the address offers no park or unpark of
// its own, they are imitated with a blind transfer to or from a parking device that the driver
// monitors, answering and holding the call there. Park, unpark and pickup answer at once or wait
// by the property mode.
#include "call_requests.h"
#include "operations.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

constexpr int kParkService = 23;
constexpr int kUnparkService = 26;
constexpr int kPickupService = 27;

bool asynchronous(const TVelTAPIEnvironment& env) {
    return env.properties.Mode == 2;
}

// The call that arrived at `address` last, when it rings there: its connection there, or an
// error.
int32_t ringingArrival(TVelTAPIEnvironment& env, TAddrObjNode* address, int32_t missing, TConnection*& out) {
    if (!address->lastCall)
        return missing;
    TCallObj* call = env.calls.byCallId(address->lastCall->CallID);
    if (!call)
        return ACTE_INVALIDACTIVECALL;
    out = connectionOn(call, address);
    if (!out)
        return ACTE_INVALIDACTIVECALL;
    return call->state == CALLST_RINGING ? 0 : ACTE_INVALIDCALLSTATE;
}

int32_t CITAPIParkCall(TVelTAPIEnvironment& env, int32_t raw, uint32_t hCall, const char* parkDevice) {
    return guardedOperation(env, "CITAPIParkCall", [&]() -> int32_t {
        takeOwnership(hCall);
        uint32_t r = tapi::lineParkA(hCall, LINEPARKMODE_DIRECTED, parkDevice, nullptr);
        trace::hex("CITAPIParkCall - linePark", r);
        if (raw)
            return static_cast<int32_t>(r);
        return env.pending.RequestRuleByMode(r);
    });
}

int32_t CITAPIManualParkCall(TVelTAPIEnvironment& env, TAddrObjNode* a, TCallObj* call, TAddrObjNode* park) {
    return guardedOperation(env, "CITAPIManualParkCall", [&]() -> int32_t {
        trace::text("CITAPIManualParkCall");
        if (!park->monitored)
            return ACTE_INVALIDPARAM;
        const uint32_t hCall = call->callHandleOn(a->name);
        if (!hCall)
            return ACTE_INVALIDDEVICE;
        takeOwnership(hCall);
        const int32_t parked = call->CallID;
        CITAPIBlindTransfer(env, a, hCall, park->name);
        if (!a->lastCall && !a->heldCall)
            return ACTE_INVALIDACTIVECALL;
        if (a->heldCall && a->heldCall->CallID == parked) {
            // The call never left: bring the source's other call back to it.
            if (a->lastCall && a->lastCall->CallID != parked)
                CTAPIReconnectCall(env, parked, a->lastCall->CallID, a->name);
            return ACTE_INVALIDCALLSTATE;
        }
        TConnection* c = nullptr;
        if (int32_t r = ringingArrival(env, park, ACTE_INVALIDACTIVECALL, c))
            return r;
        const int32_t arrived = c->callId;
        if (int32_t r = env.CITAPIAnswerCall(nullptr, c->callHandle))
            return r;
        TCallObj* now = env.calls.byCallId(arrived);
        c = connectionOn(now, park);
        if (!c || now->state != CALLST_CONNECTED)
            return ACTE_FAILURE;
        return env.CITAPIHoldCall(nullptr, c->callHandle) == 0 ? ACTE_SUCCESS : ACTE_FAILURE;
    });
}

int32_t CITAPIUnparkCall(TVelTAPIEnvironment& env, int32_t raw, const char* parkDevice, TAddrObjNode* dest) {
    return guardedOperation(env, "CITAPIUnParkCall", [&]() -> int32_t {
        trace::text("CITAPIUnParkCall");
        if (raw)
            return ACTE_FAILURE;
        OnLineEventNode* e = env.pending.GenerateInLineEvent(oepGeneral, asynchronous(env));
        if (!e)
            return ACTE_NORESOURCE;
        uint32_t r = tapi::lineUnparkA(dest->line->lineHandle, static_cast<uint32_t>(dest->addressId),
                                       &e->DataPointer2, parkDevice);
        trace::hex("CITAPIUnparkCall - lineUnpark", r);
        return finishRegistered(env, e, r);
    });
}

int32_t CITAPIManualUnParkCall(TVelTAPIEnvironment& env, TAddrObjNode* park, TCallObj* call,
                               TAddrObjNode* dest) {
    return guardedOperation(env, "CITAPIManualUnParkCall", [&]() -> int32_t {
        trace::text("CITAPIManualUnParkCall");
        const uint32_t hCall = call->callHandleOn(park->name);
        if (!hCall)
            return ACTE_FAILURE;
        takeOwnership(hCall);
        const int32_t callId = call->CallID;
        if (call->state == CALLST_HELD) {
            if (int32_t r = env.CITAPIRetrieveCall(nullptr, hCall))
                return r;
        }
        const TCallObj* now = env.calls.byCallId(callId);
        if (!now || now->state != CALLST_CONNECTED)
            return ACTE_INVALIDCALLSTATE;
        trace::str("CITAPIManualUnParkCall - Park", park->name);
        trace::str("CITAPIManualUnParkCall - Dest", dest->name);
        uint32_t r = tapi::lineBlindTransferA(hCall, dest->name, 0);
        trace::hex("CITAPIManualUnPArkCall lineBlindTrf : ", r);
        if (static_cast<int32_t>(r) < 0)
            return ConvertResult(oesFailed, r);
        if (OnLineEventNode* w = env.pending.GenerateOnLineEvent(r, oepGeneral)) {
            env.pending.OnlineEventPollingState(w);
            env.pending.DeleteOnlineEvent(w);
        }
        TConnection* c = nullptr;
        if (int32_t r2 = ringingArrival(env, dest, ACTE_FAILURE, c))
            return r2;
        return env.CITAPIAnswerCall(nullptr, c->callHandle);
    });
}

int32_t CITAPIConferenceTransfer(TVelTAPIEnvironment& env, TAddrObjNode* a, uint32_t hCall,
                                 const char* dest) {
    return guardedOperation(env, "CITAPIConferenceTransfer", [&]() -> int32_t {
        trace::text("CITAPIConferenceTransfer");
        takeOwnership(hCall);
        const uint32_t needed = LINECALLFEATURE_SETUPTRANSFER | LINECALLFEATURE_DIAL;
        if ((a->caps.dwCallFeatures & needed) != needed)
            return ACTE_NOSERVICE;
        OnLineEventNode* e = env.pending.GenerateInLineEvent(
            oepConferenceTfr, confirmed(env, kConfirmConferenceTransfer), 0, 0, dest, a);
        if (!e)
            return ACTE_NORESOURCE;
        uint32_t r = tapi::lineSetupConferenceA(hCall, 0, &e->DataPointer1, &e->DataPointer2, 5, nullptr);
        trace::hex("CITAPIConferenceTransfer - lineSetupConference", r);
        trace::hex("CITAPIConferenceTransfer - hCall", hCall);
        trace::str("CITAPIConferenceTransfer - From", a->name);
        trace::str("CITAPIConferenceTransfer - To", dest);
        return finishRegistered(env, e, r);
    });
}

} // namespace

int32_t CTAPIParkCall(TVelTAPIEnvironment& env, int32_t callId, const char* device, const char* parkDevice) {
    return guardedOperation(env, "CTAPIParkCall", [&]() -> int32_t {
        trace::text("CTAPIParkCall");
        trace::dec("CTAPIParkCall - CallID", callId);
        trace::str("CTAPIParkCall - Device", device);
        trace::str("CTAPIParkCall - ParkDevice", parkDevice);
        if (!env.loggedIn)
            return ACTE_NOSESSION;
        if (!parkDevice)
            return ACTE_INVALIDDEST;
        TAddrObjNode* a = findDevice(env, device);
        if (!a)
            return ACTE_INVALIDDEVICE;
        TCallObj* call = callOnAddress(a, callId);
        if (!call)
            return ACTE_INVALIDACTIVECALL;
        TAddrObjNode* park = findDevice(env, parkDevice);
        if (!park)
            return ACTE_INVALIDDEVICE;
        if (!(call->state & CALLST_CONNECTED))
            return ACTE_INVALIDCALLSTATE;
        TConnection* c = connectionOn(call, a);
        if (!c)
            return ACTE_INVALIDACTIVECALL;
        env.callUnderTransfer = call->CallID;
        if (a->caps.dwCallFeatures & LINECALLFEATURE_PARK)
            return CITAPIParkCall(env, 0, c->callHandle, parkDevice);
        if (a->services[kParkService])
            return CITAPIManualParkCall(env, a, call, park);
        return ACTE_NOSERVICE;
    });
}

int32_t CTAPIUnParkCall(TVelTAPIEnvironment& env, int32_t callId, const char* parkDevice,
                        const char* device) {
    return guardedOperation(env, "CTAPIUnparkCall", [&]() -> int32_t {
        trace::text("CTAPIUnParkCall");
        trace::dec("CTAPIUnParkCall - CallID", callId);
        trace::str("CTAPIUnParkCall - ParkDevice", parkDevice);
        trace::str("CTAPIUnParkCall - Device", device);
        if (!env.loggedIn)
            return ACTE_NOSESSION;
        if (!parkDevice)
            return ACTE_INVALIDDEVICE;
        if (!device)
            return ACTE_INVALIDDEST;
        TAddrObjNode* park = findDevice(env, parkDevice);
        if (!park)
            return ACTE_INVALIDDEVICE;
        TCallObj* call = callOnAddress(park, callId);
        if (!call)
            return ACTE_INVALIDACTIVECALL;
        TAddrObjNode* dest = findDevice(env, device);
        if (!dest)
            return ACTE_INVALIDDEST;
        if (!connectionOn(call, park))
            return ACTE_INVALIDDEVICE;
        env.callUnderTransfer = call->CallID;
        if (park->caps.dwAddressFeatures & LINEADDRFEATURE_UNPARK)
            return CITAPIUnparkCall(env, 0, parkDevice, dest);
        if (park->services[kUnparkService]) {
            if (call->state != CALLST_HELD)
                return ACTE_INVALIDCALLSTATE;
            return CITAPIManualUnParkCall(env, park, call, dest);
        }
        return ACTE_NOSERVICE;
    });
}

int32_t CTAPIPickupCall(TVelTAPIEnvironment& env, int32_t callId, const char* fromDevice,
                        const char* toDevice, const char* groupId) {
    return guardedOperation(env, "CTAPIPickupCall", [&]() -> int32_t {
        trace::text("CTAPIPickupCall");
        trace::dec("CTAPIPickupCall - CallID", callId);
        trace::str("CTAPIPickupCall - FromDevice", fromDevice);
        trace::str("CTAPIPickupCall - ToDevice", toDevice);
        trace::str("CTAPIPickupCall - GroupID", groupId);
        if (!env.loggedIn)
            return ACTE_NOSESSION;
        if (!fromDevice)
            return ACTE_INVALIDDEVICE;
        if (!toDevice)
            return ACTE_INVALIDDEST;
        TAddrObjNode* to = findDevice(env, toDevice);
        if (!to)
            return ACTE_INVALIDDEVICE;
        TAddrObjNode* from = findDevice(env, fromDevice);
        if (!from)
            return ACTE_INVALIDDEST;
        TCallObj* call = callOnAddress(from, callId);
        if (!call)
            return ACTE_INVALIDACTIVECALL;
        if (!(call->state & CALLST_RINGING))
            return ACTE_INVALIDCALLSTATE;
        if (!to->services[kPickupService])
            return ACTE_NOSERVICE;
        OnLineEventNode* e = env.pending.GenerateInLineEvent(oepGeneral, asynchronous(env));
        if (!e)
            return ACTE_NORESOURCE;
        uint32_t r = tapi::linePickupA(to->line->lineHandle, static_cast<uint32_t>(to->addressId),
                                       &e->DataPointer2, fromDevice, groupId);
        trace::hex("CTAPIPickupCall - linePickupCall", r);
        return finishRegistered(env, e, r);
    });
}

int32_t CTAPIConferenceTransfer(TVelTAPIEnvironment& env, int32_t callId, const char* device,
                                const char* toDevice) {
    return guardedOperation(env, "CTAPIConferenceTransfer", [&]() -> int32_t {
        trace::text("CTAPIConferenceCall");
        trace::dec("CTAPIConferenceTransfer - CurrCallID", callId);
        trace::str("CTAPIConferenceTransfer - Active Device", device);
        trace::str("CTAPIConferenceTransfer - To Device", toDevice);
        if (!env.loggedIn)
            return ACTE_NOSESSION;
        if (!device)
            return ACTE_INVALIDDEVICE;
        TAddrObjNode* a = findDevice(env, device);
        if (!a)
            return ACTE_INVALIDDEVICE;
        if (a->caps.dwAddrCapFlags & LINEADDRCAPFLAGS_SETUPCONFNULL)
            trace::text("CTAPIConferenceCall - LINEADDRCAPFLAGS_SETUPCONFNULL validated");
        TCallObj* call = callOnAddress(a, callId);
        if (!call)
            return ACTE_INVALIDACTIVECALL;
        TConnection* c = connectionOn(call, a);
        if (!c)
            return ACTE_INVALIDACTIVECALL;
        if (call->state != CALLST_CONNECTED)
            return ACTE_INVALIDCALLSTATE;
        env.callUnderTransfer = call->CallID;
        if (!toDevice)
            return ACTE_FAILURE;
        if (call->conferenceCall)
            return CITAPIConsultationTransfer(env, a, c->callHandle, toDevice);
        return CITAPIConferenceTransfer(env, a, c->callHandle, toDevice);
    });
}

} // namespace ctdriver
