// The line API under its C names, forwarding to the one simulated switch of the process.
#include "platform/tapi.h"

#include "control_server.h"
#include "switch.h"

using platform::tapisim::Switch;

extern "C" {

uint32_t lineInitializeExA(HLINEAPP* lphLineApp, void*, LINECALLBACK lpfnCallback,
                           const char* lpszFriendlyAppName, uint32_t* lpdwNumDevs, uint32_t* lpdwAPIVersion,
                           LINEINITIALIZEEXPARAMS* params) {
    if (platform::tapisim::applyEnvironmentOnce())
        return LINEERR_OPERATIONFAILED; // the configuration the environment names did not load
    return Switch::instance().initialize(lphLineApp, lpfnCallback, lpszFriendlyAppName, lpdwNumDevs,
                                         lpdwAPIVersion, params);
}

uint32_t lineShutdown(HLINEAPP hLineApp) {
    return Switch::instance().shutdown(hLineApp);
}

uint32_t lineNegotiateAPIVersion(HLINEAPP hLineApp, uint32_t dwDeviceID, uint32_t low, uint32_t high,
                                 uint32_t* lpdwAPIVersion, LINEEXTENSIONID* lpExtensionID) {
    return Switch::instance().negotiateApi(hLineApp, dwDeviceID, low, high, lpdwAPIVersion, lpExtensionID);
}

uint32_t lineNegotiateExtVersion(HLINEAPP hLineApp, uint32_t dwDeviceID, uint32_t dwAPIVersion, uint32_t low,
                                 uint32_t high, uint32_t* lpdwExtVersion) {
    return Switch::instance().negotiateExt(hLineApp, dwDeviceID, dwAPIVersion, low, high, lpdwExtVersion);
}

uint32_t lineGetDevCapsA(HLINEAPP hLineApp, uint32_t dwDeviceID, uint32_t dwAPIVersion, uint32_t dwExtVersion,
                         LINEDEVCAPS* caps) {
    return Switch::instance().devCaps(hLineApp, dwDeviceID, dwAPIVersion, dwExtVersion, caps);
}

uint32_t lineGetAddressCapsA(HLINEAPP hLineApp, uint32_t dwDeviceID, uint32_t dwAddressID,
                             uint32_t dwAPIVersion, uint32_t dwExtVersion, LINEADDRESSCAPS* caps) {
    return Switch::instance().addressCaps(hLineApp, dwDeviceID, dwAddressID, dwAPIVersion, dwExtVersion,
                                          caps);
}

uint32_t lineOpenA(HLINEAPP hLineApp, uint32_t dwDeviceID, HLINE* lphLine, uint32_t dwAPIVersion, uint32_t,
                   uintptr_t dwCallbackInstance, uint32_t dwPrivileges, uint32_t dwMediaModes, const void*) {
    return Switch::instance().open(hLineApp, dwDeviceID, lphLine, dwAPIVersion, dwCallbackInstance,
                                   dwPrivileges, dwMediaModes);
}

uint32_t lineClose(HLINE hLine) {
    return Switch::instance().close(hLine);
}

uint32_t lineSetStatusMessages(HLINE hLine, uint32_t dwLineStates, uint32_t dwAddressStates) {
    return Switch::instance().setStatusMessages(hLine, dwLineStates, dwAddressStates);
}

uint32_t lineGetIDA(HLINE hLine, uint32_t dwAddressID, HCALL hCall, uint32_t dwSelect, VARSTRING* lpDeviceID,
                    const char* lpszDeviceClass) {
    return Switch::instance().getId(hLine, dwAddressID, hCall, dwSelect, lpDeviceID, lpszDeviceClass);
}

uint32_t lineGetCallInfoA(HCALL hCall, LINECALLINFO* lpCallInfo) {
    return Switch::instance().callInfo(hCall, lpCallInfo);
}

uint32_t lineGetLineDevStatus(HLINE hLine, LINEDEVSTATUS* lpLineDevStatus) {
    return Switch::instance().lineDevStatus(hLine, lpLineDevStatus);
}

uint32_t lineMakeCallA(HLINE hLine, HCALL* lphCall, const char* lpszDestAddress, uint32_t,
                       const void* lpCallParams) {
    return Switch::instance().makeCall(hLine, lphCall, lpszDestAddress, lpCallParams);
}

uint32_t lineAnswer(HCALL hCall, const char*, uint32_t) {
    return Switch::instance().answer(hCall);
}

uint32_t lineDrop(HCALL hCall, const char*, uint32_t) {
    return Switch::instance().drop(hCall);
}

uint32_t lineDeallocateCall(HCALL hCall) {
    return Switch::instance().deallocate(hCall);
}

uint32_t lineDevSpecific(HLINE hLine, uint32_t dwAddressID, HCALL hCall, void* lpParams, uint32_t dwSize) {
    return Switch::instance().devSpecific(hLine, dwAddressID, hCall, lpParams, dwSize);
}

} // extern "C"
