// Digits and tones on a call: watching for digits and tones (silence), sending digits and tones
// into the call, and the media records the host gets when the line API reports them.
#include <cstdlib>
#include <cstring>
#include <new>

#include "environment.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

enum : int32_t { TT_ONE = 1, TT_SILENCE = 32, TT_STOP = 64 };
enum { svMonitorDigits = 58, svGenerateDigits = 59, svGenerateTones = 62 };

bool notIdle(int32_t s) {
    return s != 0 && s != 128;
}
bool connected(int32_t s) {
    return s == 16;
}

int32_t mapped(uint32_t r) {
    return static_cast<int32_t>(r) < 0 ? ConvertResult(oesFailed, r) : ACTE_SUCCESS;
}

} // namespace

int32_t TVelTAPIEnvironment::CTAPILineMonitorDigits(int32_t callId, const char* device, int32_t mode) {
    return guardedResult<int32_t>("CTAPILineMonitorDigits", -1, [&]() -> int32_t {
        CallTarget t;
        if (int32_t e = FindHostCall(callId, device, ACTE_INVALIDDEVICE, notIdle, false, -1, t))
            return e;
        if (mode != LINEDIGITMODE_PULSE && mode != LINEDIGITMODE_DTMF && mode != LINEDIGITMODE_DTMFEND)
            return ACTE_INVALIDPARAM;
        t.call->digitMode = mode;
        if (!t.address->services[svMonitorDigits])
            return ACTE_NOSERVICE;
        tapi::lineSetCallPrivilege(t.hCall, LINECALLPRIVILEGE_OWNER);
        uint32_t r = tapi::lineMonitorDigits(t.hCall, static_cast<uint32_t>(mode));
        trace::hex("lineMonitorDigits", r);
        return mapped(r);
    });
}

int32_t TVelTAPIEnvironment::CTAPILineGenerateDigit(int32_t callId, const char* device, int32_t digit,
                                                    int32_t mode) {
    return guardedResult<int32_t>("CTAPILineGenerateDigit", -1, [&]() -> int32_t {
        CallTarget t;
        if (int32_t e = FindHostCall(callId, device, ACTE_INVALIDDEVICE, nullptr, false, -1, t))
            return e;
        uint32_t tapiMode;
        if (mode == LINEDIGITMODE_PULSE)
            tapiMode = LINEDIGITMODE_PULSE;
        else if (mode == LINEDIGITMODE_DTMF || mode == LINEDIGITMODE_DTMFEND)
            tapiMode = LINEDIGITMODE_DTMF;
        else
            return ACTE_INVALIDPARAM;
        const char digits[2] = {static_cast<char>(digit & 0xFF), '\0'};
        t.call->lastDigit = static_cast<uint8_t>(digits[0]);
        t.call->digitMode = mode;
        if (!t.address->services[svGenerateDigits])
            return ACTE_NOSERVICE;
        return CITAPILineGenerateDigit(0, t.hCall, digits, tapiMode);
    });
}

int32_t TVelTAPIEnvironment::CITAPILineGenerateDigit(int32_t raw, uint32_t hCall, const char* digits,
                                                     uint32_t mode) {
    trace::text("CITAPILineGenerateDigit");
    trace::hex("CITAPILineGenerateDigit - hCall", hCall);
    trace::str("CITAPILineGenerateDigit - DigitMode",
               mode == LINEDIGITMODE_PULSE ? "LINEDIGITMODE_PULSE" : "LINEDIGITMODE_DTMF");
    trace::str("CITAPILineGenerateDigit - Digits", digits);
    tapi::lineSetCallPrivilege(hCall, LINECALLPRIVILEGE_OWNER);
    uint32_t r = tapi::lineGenerateDigitsA(hCall, mode, digits, 0);
    trace::hex("lineGenerateDigits", r);
    return raw ? static_cast<int32_t>(r) : mapped(r);
}

int32_t TVelTAPIEnvironment::CTAPILineGenerateTone(int32_t callId, const char* device, int32_t toneMode,
                                                   const void* customTone) {
    return guardedResult<int32_t>("CTAPILineGenerateTone", -1, [&]() -> int32_t {
        LINEGENERATETONE custom{};
        const LINEGENERATETONE* tone = nullptr;
        CallTarget t;
        if (int32_t e = FindHostCall(callId, device, ACTE_INVALIDDEVICE, connected, true, -1, t))
            return e;
        if (!t.address->services[svGenerateTones])
            return ACTE_NOSERVICE;
        switch (toneMode) {
        case LINETONEMODE_CUSTOM:
        case LINETONEMODE_RINGBACK:
        case LINETONEMODE_BUSY:
        case LINETONEMODE_BEEP:
        case LINETONEMODE_BILLING:
            break;
        default:
            return ACTE_INVALIDPARAM;
        }
        if (toneMode == LINETONEMODE_CUSTOM) {
            if (!customTone)
                return ACTE_INVALIDPARAM;
            std::memcpy(&custom, customTone, sizeof custom);
            tone = &custom;
        }
        t.call->digitMode = toneMode;
        uint32_t r = tapi::lineGenerateTone(t.hCall, static_cast<uint32_t>(toneMode), 0, 1, tone);
        return mapped(r);
    });
}

int32_t TVelTAPIEnvironment::CTAPILineMonitorTone(int32_t callId, const char* device, int32_t toneType,
                                                  int32_t duration) {
    return guardedResult<int32_t>("CTAPILineMonitorTone", -1, [&]() -> int32_t {
        trace::text("CTAPILineMonitorTone");
        trace::dec("CTAPILineMonitorTone - CallID", callId);
        trace::str("CTAPILineMonitorTone - Device", device);
        trace::dec("CTAPILineMonitorTone - ToneType", toneType);
        trace::dec("CTAPILineMonitorTone - Duration", duration);
        CallTarget t;
        if (int32_t e = FindHostCall(callId, device, ACTE_INVALIDDEVICE, connected, true, -1, t))
            return e;
        if (toneType != TT_SILENCE && toneType != TT_STOP && toneType != TT_ONE)
            return ACTE_INVALIDPARAM;
        // Silence is a tone of no frequency; an empty list stops watching.
        LINEMONITORTONE entry{};
        entry.dwAppSpecific = static_cast<uint32_t>(toneType);
        entry.dwDuration = static_cast<uint32_t>(duration);
        const uint32_t entries = toneType == TT_STOP ? 0 : 1;
        t.call->digitMode = toneType;
        t.call->lastDigit = duration;
        uint32_t r = tapi::lineMonitorTones(t.hCall, entries ? &entry : nullptr, entries);
        trace::hex("CTAPILineMonitorTone", r);
        return mapped(r);
    });
}

// ---------------------------------------------------------------- media messages

namespace {

// The address and call of a media message's handle: 0, or the code for what was not found
// (`noLine` when the information names no known line).
int32_t mediaCall(TVelTAPIEnvironment& env, uint32_t hCall, int32_t noLine, TAddrObjNode*& address,
                  TCallObj*& call) {
    LineBuffer<LINECALLINFO> info = env.CTAPIGetCallInfo(hCall);
    if (!info)
        return ACTE_NORESOURCE;
    int32_t result = 0;
    address = nullptr;
    call = nullptr;
    if (TLineObjNode* line = env.lines.lineByHandle(info->hLine); !line) {
        result = noLine;
    } else {
        address = line->addressById(info->dwAddressID);
        TConnNode* n = address ? address->connections.findByCallHandle(hCall) : nullptr;
        call = n && n->connection ? n->connection->call : nullptr;
        if (!address)
            result = ACTE_INVALIDDEVICE;
        else if (!call)
            result = ACTE_INVALIDACTIVECALL;
        else {
            info->dwAppSpecific = 0;
            env.CTAPIAddCallToQueue(call, address, info.get());
        }
    }
    return result;
}

} // namespace

int32_t TVelTAPIEnvironment::ProcessLineGenerate(uint32_t hCall, uint32_t reason) {
    TAddrObjNode* a;
    TCallObj* call;
    if (int32_t e = mediaCall(*this, hCall, ACTE_NORESOURCE, a, call))
        return e;
    int32_t status = 0;
    if (reason == LINEGENERATETERM_DONE) {
        trace::hhh("LINEGENERATETERM_DONE", "hDevice", hCall, "hCall", hCall, "Invoke", 0);
    } else if (reason == LINEGENERATETERM_CANCEL) {
        status = -1;
        trace::hhh("LINEGENERATETERM_CANCEL", "hDevice", hCall, "hCall", hCall, "Invoke", 0);
    } else {
        trace::hex("LINEGENERATETERM_", reason);
    }
    CreateMediaEvent(a, call, MEVT_DIGIT_GEN, status);
    return 0;
}

int32_t TVelTAPIEnvironment::ProcessLineMonitorDigits(uint32_t hCall, uintptr_t digitAndMode) {
    TAddrObjNode* a;
    TCallObj* call;
    if (int32_t e = mediaCall(*this, hCall, ACTE_INVALIDDEVICE, a, call))
        return e;
    const uint32_t digit = static_cast<uint32_t>(digitAndMode) & 0xFF;
    trace::hhhh("LINE_MONITORDIGITS", "hDevice", hCall, "hCall", hCall, "Invoke", 0, "Digit", digit);
    // The record carries the mode the host asked to monitor, not the one reported.
    call->lastDigit = static_cast<int32_t>(digit);
    CreateMediaEvent(a, call, MEVT_DIGIT_MON, 0);
    return 0;
}

int32_t TVelTAPIEnvironment::ProcessLineMonitorTone(uint32_t hCall, uintptr_t appSpecific) {
    TAddrObjNode* a;
    TCallObj* call;
    if (int32_t e = mediaCall(*this, hCall, ACTE_INVALIDDEVICE, a, call))
        return e;
    const auto tag = static_cast<uint32_t>(appSpecific);
    trace::hhh("LINE_MONITORTONE", "hDevice", hCall, "hCall", hCall, "dwAppSpecific", tag);
    if (tag == static_cast<uint32_t>(call->digitMode))
        CreateMediaEvent(a, call, MEVT_TONE_MON, 0);
    return 0;
}

} // namespace ctdriver
