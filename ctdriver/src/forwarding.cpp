// Forwarding, do-not-disturb and the message-waiting lamp of a device. Forwarding and
// do-not-disturb go to the switch as one lineForwardA holding the whole forward state of the
// address; the address's list changes only when the switch reports its forwarding back.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "call_requests.h"
#include "line_buffers.h"
#include "operations.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

// The forward record the host reads: type, on, destination (no NUL when it fills the field).
struct ForwardRecord {
    int32_t type;
    uint8_t on;
    char destination[63];
};
static_assert(sizeof(ForwardRecord) == 68, "forward record layout");

} // namespace

LineBuffer<LINEADDRESSSTATUS> GetAddressStatus(TVelTAPIEnvironment&, TAddrObjNode* address) {
    if (!address || !address->line || address->line->lineHandle == 0)
        return nullptr;
    return readGrowing<LINEADDRESSSTATUS>(kAddressStatusFirstGuess, [&](LINEADDRESSSTATUS* status) {
        return tapi::lineGetAddressStatusA(address->line->lineHandle,
                                           static_cast<uint32_t>(address->addressId), status);
    });
}

int32_t CTAPIUpdateFeatures(TVelTAPIEnvironment& env, TAddrObjNode* address, const LINEFORWARDLIST* given) {
    LineBuffer<LINEFORWARDLIST> built;
    if (!address || !address->line)
        return ACTE_INVALIDPARAM;
    const LINEFORWARDLIST* list = given;
    if (!list) {
        built = SetFwdStruct(address);
        if (!built)
            return ACTE_FAILURE;
        list = built.get();
    }
    uint32_t rings = static_cast<uint32_t>(env.properties.FwdNoans);
    if (address->caps.dwAddrCapFlags & LINEADDRCAPFLAGS_FWDNUMRINGS) {
        rings = std::clamp(rings, address->caps.dwMinFwdNumRings,
                           std::max(address->caps.dwMinFwdNumRings, address->caps.dwMaxFwdNumRings));
        trace::dec("CTAPIUpdateFeatures - lineForward.dwNumRingsNoAnswer(LINEADDRCAPFLAGS_FWDNUMRINGS)",
                   static_cast<int32_t>(rings));
    }
    HCALL consultation = 0;
    uint32_t r = tapi::lineForwardA(address->line->lineHandle, 0, static_cast<uint32_t>(address->addressId),
                                    list->dwNumEntries ? list : nullptr, rings, &consultation, nullptr);
    trace::hex("CTAPIUpdateFeatures - lineForward", r);
    built.reset();
    if (static_cast<int32_t>(r) < 0)
        return ACTE_FAILURE;
    OnLineEventNode* e = env.pending.GenerateOnLineEvent(r, oepGeneral);
    if (!e)
        return ACTE_FAILURE;
    int32_t status = env.pending.OnlineEventPollingState(e);
    env.pending.DeleteOnlineEvent(e);
    return status == oesCompleted ? 0 : ACTE_FAILURE;
}

int32_t CTAPIQueryForward(TVelTAPIEnvironment& env, const char* device) {
    return guardedOperation(env, "CTAPIQueryForward", [&]() -> int32_t {
        trace::text("CTAPIQueryForward");
        trace::str("CTAPIQueryForward - Device", device);
        TAddrObjNode* a = findDevice(env, device);
        if (!a)
            return ACTE_INVALIDPARAM;
        if (!a->monitored)
            return ACTE_INVALIDDEVICESTATE;
        if (!(a->caps.dwAddrCapFlags & LINEADDRCAPFLAGS_FWDSTATUSVALID))
            return ACTE_NOSERVICE;
        LineBuffer<LINEADDRESSSTATUS> status = GetAddressStatus(env, a);
        if (!status)
            return ACTE_NORESOURCE;
        ProcessForwardStatus(env, a, status.get());
        return 0;
    });
}

int32_t CTAPISetForward(TVelTAPIEnvironment& env, const char* device, int32_t indicator, int32_t type,
                        const char* destination) {
    return guardedOperation(env, "CTAPISetForward", [&]() -> int32_t {
        trace::text("CTAPISetForward");
        trace::str("CTAPISetForward - Device", device);
        trace::dec("CTAPISetForward - FwdType", type);
        trace::dec("CTAPISetForward - FwdInd", indicator);
        trace::str("CTAPISetForward - DestDevice", destination);
        if (!env.loggedIn)
            return ACTE_NOSESSION;
        TAddrObjNode* a = findDevice(env, device);
        if (!a || type < 0 || type > 6)
            return ACTE_INVALIDPARAM;
        if (!destination)
            return ACTE_INVALIDDEST;
        const int32_t on = indicator == 0 ? 1 : 0;
        if (!(a->caps.dwAddressFeatures & (LINEADDRFEATURE_FORWARD | LINEADDRFEATURE_FORWARDFWD)) ||
            !(a->caps.dwForwardModes & ForwardModeOf(type)))
            return ACTE_NOSERVICE;
        TFeatureState& f = a->features;
        uint32_t entries = static_cast<uint32_t>(f.forwards.Count()) + (f.doNotDisturb ? 1 : 0);
        if (entries > a->caps.dwMaxForwardEntries)
            return ACTE_FAILURE;
        trace::hex("CTAPISetForward - Forward : FwdType", static_cast<uint32_t>(type));
        trace::hex("CTAPISetForward - Forward : FwdOn", static_cast<uint32_t>(on));
        trace::str("CTAPISetForward - Forward : DestDevice", destination);
        // The list goes to the switch with the new state; the driver's own list waits for the
        // switch's report.
        const TForwardEntry* present = f.forwards.FindFwdType(type);
        const bool hadEntry = present != nullptr;
        TForwardEntry kept;
        if (present) {
            kept.on = present->on;
            copyName(kept.destination, present->destination);
        }
        f.forwards.SetFwdType(type, on, destination);
        LineBuffer<LINEFORWARDLIST> list = SetFwdStruct(a);
        if (hadEntry)
            f.forwards.SetFwdType(type, kept.on, kept.destination);
        else
            f.forwards.DeleteFwdType(type);
        if (!list)
            return ACTE_FAILURE;
        const int32_t r = CTAPIUpdateFeatures(env, a, list.get());
        list.reset();
        if (r == 0)
            return 0;
        trace::text("CTAPIUpdateFeatures() FWDList.Failed");
        if (hadEntry)
            CTAPIUpdateFeatures(env, a, nullptr);
        return ACTE_FAILURE;
    });
}

int32_t CTAPIGetForward(TVelTAPIEnvironment& env, const char* device, int32_t type, void* record) {
    return guardedOperation(env, "CTAPIGetForward", [&]() -> int32_t {
        trace::text("CTAPIGetForward");
        trace::str("CTAPIGetForward - Device", device);
        trace::hex("CTAPIGetForward - FwdType", static_cast<uint32_t>(type));
        if (!record)
            return ACTE_NORESOURCE;
        ForwardRecord out{};
        out.type = type;
        std::memcpy(record, &out, sizeof out);
        TAddrObjNode* a = findDevice(env, device);
        if (!a)
            return ACTE_INVALIDPARAM;
        const TForwardEntry* e = a->features.forwards.FindFwdType(type);
        if (!e)
            return ACTE_INVALIDPARAM;
        out.type = e->type;
        out.on = e->on ? 1 : 0;
        std::memcpy(out.destination, e->destination, strnlen(e->destination, sizeof out.destination));
        std::memcpy(record, &out, sizeof out);
        return 0;
    });
}

int32_t CTAPISetDoNotDisturb(TVelTAPIEnvironment& env, const char* device, int32_t indicator) {
    return guardedOperation(env, "CTAPISetDoNotDisturb", [&]() -> int32_t {
        trace::text("CTAPISetDoNotDisturb");
        trace::str("CTAPISetDoNotDisturb - Device", device);
        trace::dec("CTAPISetDoNotDisturb - DndInd", indicator);
        if (!env.loggedIn)
            return ACTE_NOSESSION;
        TAddrObjNode* a = findDevice(env, device);
        if (!a)
            return ACTE_INVALIDDEVICE;
        if (!(a->caps.dwAddressFeatures & (LINEADDRFEATURE_FORWARD | LINEADDRFEATURE_FORWARDDND)))
            return ACTE_NOSERVICE;
        TFeatureState& f = a->features;
        const int32_t kept = f.doNotDisturb;
        const uint32_t generation = f.generation;
        f.doNotDisturb = indicator == 0 ? 1 : 0;
        if (CTAPIUpdateFeatures(env, a, nullptr) != 0) {
            f.doNotDisturb = kept;
            CTAPIUpdateFeatures(env, a, nullptr);
            return ACTE_FAILURE;
        }
        // So that the switch's report of the change raises its event; a report that arrived
        // while the request was waited for has raised it already.
        if (f.generation == generation)
            f.doNotDisturbReported = kept;
        return 0;
    });
}

int32_t CTAPIGetDoNotDisturb(TVelTAPIEnvironment& env, const char* device) {
    return guardedOperation(env, "CTAPIGetDoNotDisturb", [&]() -> int32_t {
        trace::text("CTAPIGetDoNotDisturb");
        trace::str("CTAPIGetDoNotDisturb - Device", device);
        TAddrObjNode* a = findDevice(env, device);
        if (!a)
            return ACTE_INVALIDPARAM;
        return a->features.doNotDisturb ? 0 : -1;
    });
}

int32_t CTAPIQueryMWI(TVelTAPIEnvironment& env, const char* device) {
    return guardedOperation(env, "CTAPIQueryMWI", [&]() -> int32_t {
        trace::text("CTAPIQueryMWI");
        trace::str("CTAPIQueryMWI - Device", device);
        if (!env.loggedIn)
            return ACTE_NOSESSION;
        return findDevice(env, device) ? 0 : ACTE_INVALIDDEVICE;
    });
}

int32_t CTAPISetMWI(TVelTAPIEnvironment& env, const char* device, int32_t indicator) {
    return guardedOperation(env, "CTAPISetMWI", [&]() -> int32_t {
        trace::text("CTAPISetMWI");
        trace::str("CTAPISetMWI - Device", device);
        trace::dec("CTAPISetMWI - MWIInd", indicator);
        if (!env.loggedIn)
            return ACTE_NOSESSION;
        TAddrObjNode* a = findDevice(env, device);
        if (!a || !a->line)
            return ACTE_INVALIDDEVICE;
        const bool lit = a->features.messageWaiting != 0;
        if (indicator != -1 ? lit : !lit)
            return ACTE_INVALIDPARAM;
        // The one body the lamp requests of the library share.
        TDevSpecificRequest& request = messageWaitingRequest(indicator != -1);
        trace::hex("CTAPISetMWI - lineDevSpecific(SLDST_MSG_WAITING)", request.get(4));
        uint32_t r = tapi::lineDevSpecific(a->line->lineHandle, static_cast<uint32_t>(a->addressId), 0,
                                           request.data(), request.size());
        trace::hex("CTAPISetMWI - lineDevSpecific", r);
        return env.CompleteRequest(nullptr, r, kConfirmDeviceRequest);
    });
}

int32_t CTAPIGetMWI(TVelTAPIEnvironment& env, const char* device) {
    return guardedOperation(env, "CTAPIGetMWI", [&]() -> int32_t {
        trace::text("CTAPIGetMWI");
        trace::str("CTAPIGetMWI - Device", device);
        TAddrObjNode* a = findDevice(env, device);
        if (!a)
            return ACTE_INVALIDPARAM;
        return a->features.messageWaiting ? 0 : -1;
    });
}

} // namespace ctdriver
