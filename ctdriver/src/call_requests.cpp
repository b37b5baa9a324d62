// What the transfer, forwarding, deflection and park operations share: ownership, the
// completion of their requests, device and call lookups, the marriage record, and the transfer
// step of the pending-request processes.
#include <string>

#include "call_requests.h"
#include "operations.h"
#include "platform/clock.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

// The address `addressId` of the line device `deviceId`, or null.
TAddrObjNode* addressOn(TVelTAPIEnvironment& env, int32_t deviceId, int32_t addressId) {
    TLineObjNode* line = deviceId < 0 ? nullptr : env.lines.lineByDeviceId(deviceId);
    return line ? line->addressById(static_cast<uint32_t>(addressId)) : nullptr;
}

} // namespace

void takeOwnership(uint32_t hCall) {
    tapi::lineSetCallPrivilege(hCall, LINECALLPRIVILEGE_OWNER);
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
    // The wait runs the line's messages, which may free the address: it is found again after.
    const int32_t deviceId = stuck && stuck->address->line ? stuck->address->line->deviceId : -1;
    const int32_t addressId = stuck ? stuck->address->addressId : -1;
    int32_t status = env.pending.OnlineEventPollingState(e);
    uint32_t error = static_cast<uint32_t>(e->resultCode);
    env.pending.DeleteOnlineEvent(e);
    if (stuck && status == oesFailed && error == LINEERR_INVALLINESTATE) {
        TAddrObjNode* a = addressOn(env, deviceId, addressId);
        TConnNode* n = a ? a->connections.findByCallHandle(stuck->hCall) : nullptr;
        if (n && n->connection && n->connection->call) {
            std::string name = stuck->operation;
            trace::Kept kept; // also in the 1.4 build
            trace::text((name + " - Exception - ERROR DETECTED").c_str());
            trace::hex((name + " - Exception - Call").c_str(), stuck->hCall);
            trace::str((name + " - Exception - From").c_str(), a->name);
            env.ProcessLineCallStateIdle(stuck->hCall, nullptr, a->line, a);
        }
    }
    return ConvertResult(status, error);
}

uint32_t extensionVersion(const TAddrObjNode* address) {
    return address->line ? address->line->extVersion & 0x0FFFFFFFu : 0;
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

bool connectedOrHeld(int32_t state) {
    return state == CALLST_CONNECTED || state == CALLST_HELD;
}

void marry(TAddrObjNode* address, const TCallObj* call, const char* sourceNumber, const char* sourceDevice) {
    TMarriageRecord& m = address->marriage;
    m.tick = static_cast<uint32_t>(platform::tickCount());
    m.callId = call->CallID;
    copyName(m.text1, call->parties[pCLI].number);
    copyName(m.text2, sourceNumber);
    copyName(m.text3, sourceDevice);
}

// ---------------------------------------------------------------- process steps

uint32_t TEnvironmentRequests::DirectTransfer(OnLineEventNode* e) {
    return static_cast<uint32_t>(CITAPIDirectTransfer(env_, e, e->DataPointer1, e->DataPointer2));
}

} // namespace ctdriver
