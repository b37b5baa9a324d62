// The line API's call control, call queries, digits and tones under their C names.
#include "platform/tapi.h"
#include "platform/tapi_control.h"
#include "switch.h"

#include <algorithm>
#include <cstring>

using platform::tapisim::Switch;

extern "C" {

uint32_t lineSetCallPrivilege(HCALL hCall, uint32_t dwCallPrivilege) {
    return Switch::instance().setCallPrivilege(hCall, dwCallPrivilege);
}

uint32_t lineHold(HCALL hCall) {
    return Switch::instance().hold(hCall);
}

uint32_t lineUnhold(HCALL hCall) {
    return Switch::instance().unhold(hCall);
}

uint32_t lineDialA(HCALL hCall, const char* lpszDestAddress, uint32_t) {
    return Switch::instance().dial(hCall, lpszDestAddress);
}

uint32_t lineCompleteCall(HCALL hCall, uint32_t* lpdwCompletionID, uint32_t dwCompletionMode,
                          uint32_t dwMessageID) {
    return Switch::instance().completeCall(hCall, lpdwCompletionID, dwCompletionMode, dwMessageID);
}

uint32_t lineGetNewCalls(HLINE hLine, uint32_t dwAddressID, uint32_t dwSelect, LINECALLLIST* lpCallList) {
    return Switch::instance().newCalls(hLine, dwAddressID, dwSelect, lpCallList);
}

uint32_t lineGetCallStatus(HCALL hCall, LINECALLSTATUS* lpCallStatus) {
    return Switch::instance().callStatus(hCall, lpCallStatus);
}

uint32_t lineMonitorDigits(HCALL hCall, uint32_t dwDigitModes) {
    return Switch::instance().monitorDigits(hCall, dwDigitModes);
}

uint32_t lineGenerateDigitsA(HCALL hCall, uint32_t dwDigitMode, const char* lpszDigits, uint32_t dwDuration) {
    return Switch::instance().generateDigits(hCall, dwDigitMode, lpszDigits, dwDuration);
}

uint32_t lineGenerateTone(HCALL hCall, uint32_t dwToneMode, uint32_t dwDuration, uint32_t dwNumTones,
                          const LINEGENERATETONE* lpTones) {
    return Switch::instance().generateTone(hCall, dwToneMode, dwDuration, dwNumTones, lpTones);
}

uint32_t lineMonitorTones(HCALL hCall, const LINEMONITORTONE* lpToneList, uint32_t dwNumEntries) {
    return Switch::instance().monitorTones(hCall, lpToneList, dwNumEntries);
}

// ---- control

int tapisim_silence(uint32_t callId, uint32_t ms) {
    return Switch::instance().silence(callId, ms) ? 0 : -1;
}

int tapisim_set_call_state(uint32_t callId, uint32_t state) {
    return Switch::instance().setCallState(callId, state) ? 0 : -1;
}

size_t tapisim_last_call_params(void* buffer, size_t size) {
    std::vector<uint8_t> bytes = Switch::instance().lastCallParams();
    if (buffer)
        std::memcpy(buffer, bytes.data(), std::min(size, bytes.size()));
    return bytes.size();
}

} // extern "C"
