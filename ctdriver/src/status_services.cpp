// What the driver tells the host about devices and calls: the calls present on a device after
// monitoring starts, the device and call information records, the services of a device, of the
// environment and of a call, and the wave device of a call.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "environment.h"
#include "line_buffers.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

constexpr uint32_t kCallListFirstGuess = 124;
constexpr uint32_t kWaveIdFirstGuess = 280;

struct DeviceInformation {
    char device[64];
    char serialNo[64];
    uint32_t hLine;
    int32_t reserved;
    int32_t deviceCallState;
    int32_t deviceId;
    int32_t inService;
    int32_t calls;
    int32_t lastCall;
    int32_t heldCall;
};
static_assert(sizeof(DeviceInformation) == 160, "device information record layout");

struct CallInformation {
    int32_t state;
    int32_t callId;
    CTPartyField caller, callee, cli, ddi, originalCli, originalDdi, holdingDevice;
    int32_t cause;
};
static_assert(sizeof(CallInformation) == 516, "call information record layout");

// The records handed to the host: valid until the next call of the same operation.
DeviceInformation g_deviceInformation;
CallInformation g_callInformation;
uint16_t g_deviceServices[kServiceCount];

} // namespace

LineBuffer<LINECALLSTATUS> TVelTAPIEnvironment::GetCallStatus(uint32_t hCall) {
    if (hCall == 0)
        return nullptr;
    return readGrowing<LINECALLSTATUS>(kCallStatusFirstGuess, [&](LINECALLSTATUS* status) {
        return tapi::lineGetCallStatus(hCall, status);
    });
}

// ---------------------------------------------------------------- snapshot

int32_t TVelTAPIEnvironment::CTAPISnapshotDeviceState(const char* device) {
    LineBuffer<LINECALLLIST> list;
    return guardedResult<int32_t>("CTAPISnapshotDeviceState", -1, [&]() -> int32_t {
        trace::text("CTAPISnapshotDeviceState");
        trace::str("CTAPISnapshotDeviceState - Device", device);
        if (!loggedIn)
            return ACTE_NOSESSION;
        if (!device)
            return ACTE_INVALIDDEVICE;
        TAddrObjNode* a = lines.addressByName(device);
        if (!a)
            return ACTE_INVALIDPARAM;
        if (!a->monitored)
            return ACTE_INVALIDDEVICESTATE;
        uint32_t size = kCallListFirstGuess;
        for (int round = 0;; ++round) {
            list = allocateSized<LINECALLLIST>(size);
            if (!list)
                return ACTE_NORESOURCE;
            uint32_t r = tapi::lineGetNewCalls(a->line->lineHandle, static_cast<uint32_t>(a->addressId),
                                               LINECALLSELECT_ADDRESS, list.get());
            trace::hex("CTAPISnapshotDeviceState - lineGetNewCalls", r);
            // A list too small for every handle says so by its needed size.
            const bool tooSmall =
                r == LINEERR_STRUCTURETOOSMALL || (r == 0 && list->dwNeededSize > list->dwTotalSize);
            if (tooSmall && list->dwNeededSize > size && round < kMaxRegrowths) {
                size = list->dwNeededSize;
                continue;
            }
            if (static_cast<int32_t>(r) < 0 || tooSmall) {
                trace::hex("CTAPISnapshotDeviceState Failed - Error", r);
                return ConvertResult(oesFailed, r == 0 ? LINEERR_STRUCTURETOOSMALL : r);
            }
            break;
        }
        trace::hex("CTAPISnapshotDeviceState - Call Count", list->dwCallsNumEntries);
        const uint32_t count = list->dwCallsNumEntries;
        const uint64_t end = static_cast<uint64_t>(list->dwCallsOffset) + uint64_t{count} * sizeof(HCALL);
        if (count && (list->dwCallsOffset < sizeof(LINECALLLIST) || end > list->dwTotalSize)) {
            return ACTE_FAILURE;
        }
        const auto* handles = reinterpret_cast<const uint8_t*>(list.get()) + list->dwCallsOffset;
        for (uint32_t i = 0; i < count; ++i) {
            HCALL hCall;
            std::memcpy(&hCall, handles + i * sizeof(HCALL), sizeof hCall);
            LineBuffer<LINECALLSTATUS> status = GetCallStatus(hCall);
            if (!status) {
                return ACTE_NORESOURCE;
            }
            uint32_t state =
                status->dwCallState == LINECALLSTATE_ACCEPTED ? LINECALLSTATE_OFFERING : status->dwCallState;
            uint32_t mode = status->dwCallStateMode;
            int32_t r = ProcessCallState(hCall, state, mode);
            trace::hex("CTAPISnapshotDeviceState - CTAPIProcessLineCallState", static_cast<uint32_t>(r));
            if (r != 0) {
                return ACTE_FAILURE;
            }
        }
        trace::text("CTAPISnapshotDeviceState - Completed");
        return 0;
    });
}

// ---------------------------------------------------------------- records

int32_t TVelTAPIEnvironment::CTAPIGetDeviceInformation(const char* device, char** out) {
    return guardedResult<int32_t>("CTAPIGetDeviceInformation", -1, [&]() -> int32_t {
        trace::text("CTAPIGetDeviceInformation");
        trace::str("CTAPIGetDeviceInformation - Device", device);
        if (!loggedIn)
            return ACTE_NOSESSION;
        if (!out)
            return ACTE_INVALIDPARAM;
        TAddrObjNode* a = lines.addressByName(device);
        if (!a) {
            *out = nullptr;
            return ACTE_INVALIDDEVICE;
        }
        const TLineObjNode* line = a->line;
        {
            trace::Kept kept; // also in the 1.4 build
            trace::hex("CTAPIGetDeviceInformation - Line Index (Hexidecimal)",
                       static_cast<uint32_t>(line->deviceId));
            trace::dec("CTAPIGetDeviceInformation - Line Index (Decimal)", line->deviceId);
        }
        trace::str("CTAPIGetDeviceInformation - Line Name", line->name);
        trace::hex("CTAPIGetDeviceInformation - Line Handle", line->lineHandle);
        for (const TAddrObjNode* d = a->olderDuplicate; d; d = d->olderDuplicate) {
            trace::hex("CTAPIGetDeviceInformation - Duplicate Line Handle", d->line->lineHandle);
            trace::hex("CTAPIGetDeviceInformation - Duplicate Line Index",
                       static_cast<uint32_t>(d->line->deviceId));
            trace::str("CTAPIGetDeviceInformation - Duplicate Line Name", d->line->name);
        }
        DeviceInformation& r = g_deviceInformation;
        std::memset(&r, 0, sizeof r);
        copyName(r.device, a->name);
        copyName(r.serialNo, line->SerialNo);
        r.hLine = line->lineHandle;
        r.deviceCallState = a->deviceCallState;
        r.deviceId = line->deviceId;
        r.inService = line->inService;
        r.calls = a->connections.Count();
        r.lastCall = a->lastCall ? a->lastCall->CallID : -1;
        r.heldCall = a->heldCall ? a->heldCall->CallID : -1;
        *out = reinterpret_cast<char*>(&r);
        return 0;
    });
}

int32_t TVelTAPIEnvironment::CTAPIGetCallInformation(int32_t callId, void** out) {
    return guardedResult<int32_t>("CTAPIGetCallInformation", -1, [&]() -> int32_t {
        trace::text("CTAPIGetCallInformation");
        if (!loggedIn)
            return ACTE_NOSESSION;
        if (!out)
            return ACTE_INVALIDPARAM;
        TCallObj* call = callId != 0 ? calls.byCallId(callId) : nullptr;
        if (!call) {
            *out = nullptr;
            return ACTE_INVALIDACTIVECALL;
        }
        CallInformation& r = g_callInformation;
        std::memset(&r, 0, sizeof r);
        r.state = call->state;
        r.callId = call->CallID;
        copyParty(r.caller, call->parties[pCaller]);
        copyParty(r.callee, call->parties[pCallee]);
        copyParty(r.cli, call->parties[pCLI]);
        copyParty(r.ddi, call->parties[pDDI]);
        copyParty(r.originalCli, call->parties[pOriginalCLI]);
        copyParty(r.originalDdi, call->parties[pOriginalDDI]);
        copyParty(r.holdingDevice, call->state == CALLST_HELD ? call->parties[pHoldingDevice] : TPartySlot{});
        r.cause = call->state == CALLST_CLEARED ? call->lastCause : -1;
        *out = &r;
        return 0;
    });
}

int32_t TVelTAPIEnvironment::CTAPIGetDeviceServices(const char* device, void** out) {
    return guardedResult<int32_t>("CTAPIGetDeviceServices", -1, [&]() -> int32_t {
        trace::text("CTAPIGetDeviceServices");
        trace::str("CTAPIGetDeviceServices - Device", device);
        if (out)
            *out = nullptr;
        if (!loggedIn)
            return ACTE_NOSESSION;
        if (!out)
            return ACTE_INVALIDPARAM;
        TAddrObjNode* a = lines.addressByName(device);
        if (!a)
            return ACTE_INVALIDDEVICE;
        std::memcpy(g_deviceServices, a->services, sizeof g_deviceServices);
        *out = g_deviceServices;
        return 0;
    });
}

int32_t TVelTAPIEnvironment::CTAPIGetCallServices(int32_t callId, int32_t* out) {
    return guardedResult<int32_t>("GetCallServices", -1, [&]() -> int32_t {
        trace::text("CTAPIGetCallServices");
        trace::dec("CTAPIGetCallServices - CallID", callId);
        // There is no call services record.
        if (out)
            *out = 0;
        if (!loggedIn)
            return ACTE_NOSESSION;
        if (!out)
            return ACTE_INVALIDPARAM;
        if (callId == 0 || !calls.byCallId(callId))
            return ACTE_INVALIDACTIVECALL;
        return 0;
    });
}

// ---------------------------------------------------------------- wave device

int32_t TVelTAPIEnvironment::CTAPIGetWaveID(int32_t callId, const char* device, const char* deviceClass,
                                            int32_t* out) {
    LineBuffer<VARSTRING> id;
    return guardedResult<int32_t>("CTAPIGetWaveID", -1, [&]() -> int32_t {
        trace::text("CTAPIGetWaveID");
        trace::dec("CTAPIGetWaveID - CallID", callId);
        trace::str("CTAPIGetWaveID - Device", device);
        trace::str("CTAPIGetWaveID - ClassName", deviceClass);
        CallTarget t;
        if (int32_t e = FindHostCall(callId, device, ACTE_INVALIDDEVICE, nullptr, false, -1, t))
            return e;
        if (!out)
            return ACTE_INVALIDPARAM;
        id = allocateSized<VARSTRING>(kWaveIdFirstGuess);
        if (!id)
            return ACTE_NORESOURCE;
        const HLINE hLine = t.address->line->lineHandle;
        const auto addressId = static_cast<uint32_t>(t.address->addressId);
        // The line's device first; asked again for the call's when the answer did not fit.
        uint32_t r = tapi::lineGetIDA(hLine, addressId, t.hCall, LINECALLSELECT_LINE, id.get(), deviceClass);
        trace::hex("CTAPIGetWaveID - lineGetID", r);
        for (int round = 0; static_cast<int32_t>(r) >= 0 && id->dwTotalSize < id->dwNeededSize; ++round) {
            const uint32_t needed = id->dwNeededSize;
            id = round < kMaxRegrowths ? allocateSized<VARSTRING>(needed) : nullptr;
            if (!id)
                return ACTE_NORESOURCE;
            r = tapi::lineGetIDA(hLine, addressId, t.hCall, LINECALLSELECT_CALL, id.get(), deviceClass);
            trace::hex("CTAPIGetWaveID - lineGetID (Retry)", r);
        }
        if (static_cast<int32_t>(r) < 0) {
            return ConvertResult(oesFailed, r);
        }
        trace::hex("CTAPIGetWaveID - StringFormat", id->dwStringFormat);
        if (id->dwStringSize < sizeof(uint32_t) ||
            uint64_t{id->dwStringOffset} + sizeof(uint32_t) > id->dwTotalSize) {
            return ACTE_FAILURE;
        }
        uint32_t value;
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(id.get()) + id->dwStringOffset, sizeof value);
        *out = static_cast<int32_t>(value);
        trace::hex("CTAPIGetWaveID - Wave Device Identifier", value);
        return 0;
    });
}

} // namespace ctdriver
