// The 1.4 entry points of the line API: lineInitialize, and the names without the "A" suffix
// under which 1.4 applications bind the functions that take texts. Each does what its 2.x
// counterpart does.
#include "platform/tapi.h"

#include "control_server.h"
#include "switch.h"

using platform::tapisim::Switch;

thread_local const char* Switch::entryName_ = nullptr;

extern "C" {

uint32_t lineInitialize(HLINEAPP* lphLineApp, void*, LINECALLBACK lpfnCallback, const char* lpszAppName,
                        uint32_t* lpdwNumDevs) {
    if (platform::tapisim::applyEnvironmentOnce())
        return LINEERR_OPERATIONFAILED; // the configuration the environment names did not load
    // A 1.4 application learns no version here; it negotiates one per line.
    uint32_t version = 0;
    return Switch::instance().initialize(lphLineApp, lpfnCallback, lpszAppName, lpdwNumDevs, &version,
                                         nullptr, "lineInitialize");
}

uint32_t lineGetDevCaps(HLINEAPP hLineApp, uint32_t dwDeviceID, uint32_t dwAPIVersion, uint32_t dwExtVersion,
                        LINEDEVCAPS* caps) {
    Switch::Entry entry("lineGetDevCaps");
    return lineGetDevCapsA(hLineApp, dwDeviceID, dwAPIVersion, dwExtVersion, caps);
}

uint32_t lineGetAddressCaps(HLINEAPP hLineApp, uint32_t dwDeviceID, uint32_t dwAddressID,
                            uint32_t dwAPIVersion, uint32_t dwExtVersion, LINEADDRESSCAPS* caps) {
    Switch::Entry entry("lineGetAddressCaps");
    return lineGetAddressCapsA(hLineApp, dwDeviceID, dwAddressID, dwAPIVersion, dwExtVersion, caps);
}

uint32_t lineOpen(HLINEAPP hLineApp, uint32_t dwDeviceID, HLINE* lphLine, uint32_t dwAPIVersion,
                  uint32_t dwExtVersion, uintptr_t dwCallbackInstance, uint32_t dwPrivileges,
                  uint32_t dwMediaModes, const void* lpCallParams) {
    Switch::Entry entry("lineOpen");
    return lineOpenA(hLineApp, dwDeviceID, lphLine, dwAPIVersion, dwExtVersion, dwCallbackInstance,
                     dwPrivileges, dwMediaModes, lpCallParams);
}

uint32_t lineGetID(HLINE hLine, uint32_t dwAddressID, HCALL hCall, uint32_t dwSelect, VARSTRING* lpDeviceID,
                   const char* lpszDeviceClass) {
    Switch::Entry entry("lineGetID");
    return lineGetIDA(hLine, dwAddressID, hCall, dwSelect, lpDeviceID, lpszDeviceClass);
}

uint32_t lineGetCallInfo(HCALL hCall, LINECALLINFO* lpCallInfo) {
    Switch::Entry entry("lineGetCallInfo");
    return lineGetCallInfoA(hCall, lpCallInfo);
}

uint32_t lineMakeCall(HLINE hLine, HCALL* lphCall, const char* lpszDestAddress, uint32_t dwCountryCode,
                      const void* lpCallParams) {
    Switch::Entry entry("lineMakeCall");
    return lineMakeCallA(hLine, lphCall, lpszDestAddress, dwCountryCode, lpCallParams);
}

uint32_t lineDial(HCALL hCall, const char* lpszDestAddress, uint32_t dwCountryCode) {
    Switch::Entry entry("lineDial");
    return lineDialA(hCall, lpszDestAddress, dwCountryCode);
}

uint32_t lineGenerateDigits(HCALL hCall, uint32_t dwDigitMode, const char* lpszDigits, uint32_t dwDuration) {
    Switch::Entry entry("lineGenerateDigits");
    return lineGenerateDigitsA(hCall, dwDigitMode, lpszDigits, dwDuration);
}

uint32_t lineBlindTransfer(HCALL hCall, const char* lpszDestAddress, uint32_t dwCountryCode) {
    Switch::Entry entry("lineBlindTransfer");
    return lineBlindTransferA(hCall, lpszDestAddress, dwCountryCode);
}

uint32_t lineRedirect(HCALL hCall, const char* lpszDestAddress, uint32_t dwCountryCode) {
    Switch::Entry entry("lineRedirect");
    return lineRedirectA(hCall, lpszDestAddress, dwCountryCode);
}

uint32_t lineSetupTransfer(HCALL hCall, HCALL* lphConsultCall, const void* lpCallParams) {
    Switch::Entry entry("lineSetupTransfer");
    return lineSetupTransferA(hCall, lphConsultCall, lpCallParams);
}

uint32_t lineSetupConference(HCALL hCall, HLINE hLine, HCALL* lphConfCall, HCALL* lphConsultCall,
                             uint32_t dwNumParties, const void* lpCallParams) {
    Switch::Entry entry("lineSetupConference");
    return lineSetupConferenceA(hCall, hLine, lphConfCall, lphConsultCall, dwNumParties, lpCallParams);
}

uint32_t linePrepareAddToConference(HCALL hConfCall, HCALL* lphConsultCall, const void* lpCallParams) {
    Switch::Entry entry("linePrepareAddToConference");
    return linePrepareAddToConferenceA(hConfCall, lphConsultCall, lpCallParams);
}

uint32_t linePark(HCALL hCall, uint32_t dwParkMode, const char* lpszDirAddress, void* lpNonDirAddress) {
    Switch::Entry entry("linePark");
    return lineParkA(hCall, dwParkMode, lpszDirAddress, lpNonDirAddress);
}

uint32_t lineUnpark(HLINE hLine, uint32_t dwAddressID, HCALL* lphCall, const char* lpszDestAddress) {
    Switch::Entry entry("lineUnpark");
    return lineUnparkA(hLine, dwAddressID, lphCall, lpszDestAddress);
}

uint32_t linePickup(HLINE hLine, uint32_t dwAddressID, HCALL* lphCall, const char* lpszDestAddress,
                    const char* lpszGroupID) {
    Switch::Entry entry("linePickup");
    return linePickupA(hLine, dwAddressID, lphCall, lpszDestAddress, lpszGroupID);
}

uint32_t lineForward(HLINE hLine, uint32_t bAllAddresses, uint32_t dwAddressID, const void* lpForwardList,
                     uint32_t dwNumRingsNoAnswer, HCALL* lphConsultCall, const void* lpCallParams) {
    Switch::Entry entry("lineForward");
    return lineForwardA(hLine, bAllAddresses, dwAddressID, lpForwardList, dwNumRingsNoAnswer, lphConsultCall,
                        lpCallParams);
}

uint32_t lineGetAddressStatus(HLINE hLine, uint32_t dwAddressID, void* lpAddressStatus) {
    Switch::Entry entry("lineGetAddressStatus");
    return lineGetAddressStatusA(hLine, dwAddressID, lpAddressStatus);
}

uint32_t lineConfigDialog(uint32_t dwDeviceID, void* hwndOwner, const char* lpszDeviceClass) {
    Switch::Entry entry("lineConfigDialog");
    return lineConfigDialogA(dwDeviceID, hwndOwner, lpszDeviceClass);
}

} // extern "C"
