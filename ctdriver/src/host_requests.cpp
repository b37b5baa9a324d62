// Requests a host passes through to the PBX (with the few texts the driver answers itself) and the
// provider's configuration dialog.
#include <cstdlib>
#include <cstring>
#include <string>

#include "environment.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

// Reserved texts match only with their exact size.
bool is(const char* parameters, int32_t size, const char* text) {
    const size_t n = std::strlen(text);
    return static_cast<size_t>(size) == n && std::memcmp(parameters, text, n) == 0;
}

// The parameters as a text for the trace: no further than their size, "NULL" when missing.
std::string shown(const char* parameters, int32_t size) {
    if (!parameters)
        return "NULL";
    return std::string(parameters, size > 0 ? strnlen(parameters, static_cast<size_t>(size)) : 0);
}

// The traces and checks both requests begin with: 0 and the address the request is for, or the
// refusal. `callId` is null for a device request.
int32_t requestAddress(const TVelTAPIEnvironment& env, const char* routine, const int32_t* callId,
                       const char* device, const char* parameters, int32_t size, TAddrObjNode*& address) {
    {
        trace::Kept kept;
        const std::string r(routine);
        trace::text(routine);
        if (callId)
            trace::dec((r + " - CallID").c_str(), *callId);
        trace::str((r + " - Device").c_str(), device);
        trace::str((r + " - lpParams").c_str(), shown(parameters, size).c_str());
        trace::dec((r + " - Size").c_str(), size);
    }
    if (!env.loggedIn)
        return ACTE_NOSESSION;
    if (size < 1 || !parameters)
        return ACTE_INVALIDPARAM;
    address = device && *device ? env.lines.addressByName(device) : nullptr;
    if (!address || !address->line)
        return ACTE_INVALIDDEVICE;
    return ACTE_SUCCESS;
}

} // namespace

int32_t TVelTAPIEnvironment::CTAPIHostRequestDevice(const char* device, const char* parameters,
                                                    int32_t size) {
    return guardedResult<int32_t>("CTAPIHostRequestDevice", ACTE_FAILURE, [&]() -> int32_t {
        TAddrObjNode* address = nullptr;
        if (int32_t refused =
                requestAddress(*this, "CTAPIHostRequestDevice", nullptr, device, parameters, size, address))
            return refused;
        const uint32_t hLine = address->line->lineHandle;
        const uint32_t addressId = static_cast<uint32_t>(address->addressId);
        trace::Kept kept;
#ifndef CTDRIVER_TAPI14
        const bool lampOn = is(parameters, size, "CTS_MWI_ON");
        if (lampOn || is(parameters, size, "CTS_MWI_OF")) {
            trace::text(lampOn ? "CTAPIHostRequestDevice : CTS_MWI_ON"
                               : "CTAPIHostRequestDevice : CTS_MWI_OF");
            TDevSpecificRequest& body = messageWaitingRequest(lampOn);
            uint32_t r = tapi::lineDevSpecific(hLine, addressId, 0, body.data(), body.size());
            trace::hex("CTAPIStartMonitor - lineDevSpecific(SLDST_MSG_WAITING)", r);
            // A refusal of the PBX is the host's to know, as for setting message waiting.
            return pending.RequestRule(r, kConfirmDeviceRequest);
        }
#endif
        uint32_t r = tapi::lineDevSpecific(hLine, addressId, 0, const_cast<char*>(parameters),
                                           static_cast<uint32_t>(size));
        trace::hex("CTAPIHostRequestDevice - lineDevSpecific", r);
        return pending.RequestRule(r, kConfirmDeviceRequest);
    });
}

int32_t TVelTAPIEnvironment::CTAPIHostRequestCall(int32_t callId, const char* device, const char* parameters,
                                                  int32_t size) {
    return guardedResult<int32_t>("CTAPIHostRequestCall", ACTE_FAILURE, [&]() -> int32_t {
        TAddrObjNode* address = nullptr;
        if (int32_t refused =
                requestAddress(*this, "CTAPIHostRequestCall", &callId, device, parameters, size, address))
            return refused;
        TConnNode* node = address->connections.findByCallId(callId);
        if (!node || !node->connection || !node->connection->call)
            return ACTE_INVALIDACTIVECALL;
        TConnection* connection = node->connection;
        const uint32_t hCall = connection->callHandle;
        if (hCall == 0)
            return ACTE_INVALIDACTIVECALL;

        if (is(parameters, size, "CTS_CI:")) {
            {
                trace::Kept kept;
                trace::text("CTAPIHostRequestCall : CTS_CI (Connection IDLE)");
                trace::dec("CTAPIHostRequestCall : CTS_CI : CallID", callId);
                trace::hex("CTAPIHostRequestCall : CTS_CI : Handle", hCall);
            }
            LineBuffer<LINECALLINFO> info = CTAPIGetCallInfo(hCall);
            if (!info)
                return ACTE_NORESOURCE;
            ProcessLineCallStateIdle(hCall, info.get(), address->line, address);
            return ACTE_SUCCESS;
        }
        if (is(parameters, size, "CTS_CR:")) {
            trace::Kept kept;
            trace::text("CTAPIHostRequestCall : CTS_CR (Connection Reset)");
            trace::dec("CTAPIHostRequestCall : CTS_CR : CallID", callId);
            trace::hex("CTAPIHostRequestCall : CTS_CR : Handle", hCall);
            // Forgotten here only: the line API and the host are not told.
            TCallObj* call = connection->call;
            trace::hex("CTAPIHostRequestCall : CTS_CR : ClearLineConnection", hCall);
            ClearLineConnection(connection);
            if (TConnNode* own = call->connections.findByCallHandle(hCall)) {
                trace::hex("CTAPIHostRequestCall : CTS_CR : ClearCallConnection", hCall);
                ClearCallConnection(own->connection);
            }
            return ACTE_SUCCESS;
        }
        trace::Kept kept;
#ifndef CTDRIVER_TAPI14
        if (is(parameters, size, "CTS_PL:")) {
            trace::text("CTAPIHostRequestCall : CTS_PL (Platform Logging)");
            trace::dh("CTAPIHostRequestCall : CTS_PL", "CallID", callId, "Handle", hCall);
            return CTAPIHRPlatformLogging(address, connection);
        }
#endif
        tapi::lineSetCallPrivilege(hCall, LINECALLPRIVILEGE_OWNER);
        uint32_t r =
            tapi::lineDevSpecific(address->line->lineHandle, static_cast<uint32_t>(address->addressId), hCall,
                                  const_cast<char*>(parameters), static_cast<uint32_t>(size));
        trace::hex("CTAPIHostRequestCall - lineDevSpecific", r);
        return pending.RequestRule(r, kConfirmCallRequest);
    });
}

int32_t TVelTAPIEnvironment::CTAPIHRPlatformLogging(TAddrObjNode* address, TConnection* connection) {
    OnLineEventNode* e = pending.GenerateInLineEvent(oepGeneral, 0);
    if (!e)
        return ACTE_FAILURE;
    e->address = address;
    if (connection)
        e->DataPointer1 = connection->callHandle;
#ifndef CTDRIVER_TAPI14
    LogTAPIError(e);
#endif
    pending.DeleteInlineEvent(e);
    return ACTE_SUCCESS;
}

int32_t TVelTAPIEnvironment::CTAPIDeviceConfiguration(const char* device) {
    return guardedResult<int32_t>("CTAPIDeviceConfiguration", ACTE_FAILURE, [&]() -> int32_t {
        trace::text("CTAPIDeviceConfiguration");
        trace::str("CTAPIDeviceConfiguration - Device", device);
        if (!loggedIn)
            return ACTE_NOSESSION;
        TAddrObjNode* address = device ? lines.addressByName(device) : nullptr;
        if (!address || !address->line)
            return ACTE_INVALIDPARAM;
        uint32_t r =
            tapi::lineConfigDialogA(static_cast<uint32_t>(address->line->deviceId), nullptr, nullptr);
        trace::hex("CTAPIDeviceConfiguration - lineConfigDialog", r);
        if (static_cast<int32_t>(r) < 0)
            return ConvertResult(oesFailed, r);
        return ACTE_SUCCESS;
    });
}

} // namespace ctdriver
