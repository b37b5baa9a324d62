// The line callback: every message of the line API enters here and goes to the processing of
// its type. Each message has one entry routine below, which is its only exception guard (under
// the routine's name) and calls the message's processing directly; the comment of each names the
// file where that processing lives. Processing never lets an exception reach the line API.
#include <cstdio>

#include "environment.h"
#include "operations.h"
#include "platform/clock.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

void TVelTAPIEnvironment::LineCallBackProc(uint32_t hDevice, uint32_t message, uintptr_t instance,
                                           uintptr_t p1, uintptr_t p2, uintptr_t p3) {
    if (TVelTAPIEnvironment* env = current())
        env->dispatch(hDevice, message, instance, p1, p2, p3);
}

void TVelTAPIEnvironment::dispatch(uint32_t hDevice, uint32_t message, uintptr_t instance, uintptr_t p1,
                                   uintptr_t p2, uintptr_t p3) {
    // Messages the driver does not process are not even traced.
    // The 1.4 build keeps a removed line until logout.
    const bool listed =
        message <= LINE_REPLY || message == LINE_CREATE || (message == LINE_REMOVE && !kTapi14);
    if (!listed)
        return;
    if (debugCallback) {
        guarded(
            "Line Event Notify", [&] { return describe("No Information Response"); },
            [&] {
                char text[200];
                std::snprintf(text, sizeof text, "TAPI ( t=%d, d=%X, m=%X, i=%X, p1=%X, p2=%X, p3=%X )",
                              static_cast<int32_t>(static_cast<uint32_t>(platform::tickCount())), hDevice,
                              message, static_cast<uint32_t>(instance), static_cast<uint32_t>(p1),
                              static_cast<uint32_t>(p2), static_cast<uint32_t>(p3));
                trace::send(trace::kLevelTrace, text);
            });
    }
    switch (message) {
    case LINE_ADDRESSSTATE:
        CTAPIProcessLineAddressState(hDevice, static_cast<uint32_t>(p1), static_cast<uint32_t>(p2));
        break;
    case LINE_CALLINFO:
        CTAPIProcessLineCallInfo(hDevice, instance, static_cast<uint32_t>(p1));
        break;
    case LINE_CALLSTATE:
        CTAPIProcessLineCallState(hDevice, instance, static_cast<uint32_t>(p1), static_cast<uint32_t>(p2),
                                  static_cast<uint32_t>(p3));
        break;
    case LINE_CLOSE:
        CTAPIProcessLineClose(hDevice, instance);
        break;
    case LINE_DEVSPECIFIC:
        CTAPIProcessLineDeviceSpecific(hDevice, instance, p1, p2, p3);
        break;
    case LINE_GENERATE:
        CTAPIProcessLineGenerate(hDevice, instance, p1, p3);
        break;
    case LINE_LINEDEVSTATE:
        CTAPIProcessLineDeviceState(hDevice, instance, p1, p2, p3);
        break;
    case LINE_MONITORDIGITS:
        CTAPIProcessLineMonitorDigits(hDevice, instance, p1, p2, p3);
        break;
    case LINE_MONITORTONE:
        CTAPIProcessLineMonitorTone(hDevice, instance, p1);
        break;
    case LINE_REPLY:
        CTAPIProcessLineReply(instance, static_cast<uint32_t>(p1), static_cast<uint32_t>(p2));
        break;
    case LINE_CREATE:
        CTAPIProcessLineCreate(static_cast<uint32_t>(p1));
        break;
    case LINE_REMOVE:
        CTAPIProcessLineRemove(static_cast<uint32_t>(p1));
        break;
    default:
        break;
    }
    guarded(
        "LineCallBackProc",
        [&] {
            return describe("Line Event ( d=%X, m=%X, i=%X, p1=%X, p2=%X, p3=%X )", hDevice, message,
                            instance, p1, p2, p3);
        },
        [&] {
            switch (message) {
            case LINE_DEVSPECIFICFEATURE:
                trace::text("LINE_DEVSPECIFICFEATURE");
                break;
            case LINE_GATHERDIGITS:
                trace::text("LINE_GATHERDIGITS");
                break;
            case LINE_MONITORMEDIA:
                trace::text("LINE_MONITORMEDIA");
                break;
            default:
                break;
            }
            // Offline requests whose answer never came end here at the latest.
            pending.ExpireOfflineEvents(platform::tickCount());
        });
}

// ---------------------------------------------------------------- address states and replies

// Capabilities here; forwarding in forward_list.cpp.
void TVelTAPIEnvironment::CTAPIProcessLineAddressState(uint32_t hLine, uint32_t addressId, uint32_t states) {
    guarded("CTAPIProcessLineAddressState", [&] {
        trace::hex("LINE_ADDRESSSTATE", states);
        TLineObjNode* line = lines.lineByHandle(hLine);
        if (!line)
            return;
        TAddrObjNode* address = line->addressById(addressId);
        if (!address || !address->monitored)
            return;
        if (states & LINEADDRESSSTATE_CAPSCHANGE)
            RereadAddressCaps(address);
        if (states & LINEADDRESSSTATE_FORWARD)
            ReadForwardStatus(*this, address);
    });
}

// The pending requests: pending.cpp.
void TVelTAPIEnvironment::CTAPIProcessLineReply(uintptr_t instance, uint32_t requestId, uint32_t result) {
    guarded(
        "CTAPIProcessLineReply", [&] { return describe("P1:%Xh R:%Xh S:%Xh", instance, requestId, result); },
        [&] {
            if (result == 0) {
                trace::hex("LINE_REPLY [SUCCESS]", requestId);
            } else {
                trace::Kept kept;
                trace::hh("LINE_REPLY [FAILURE]", "Invoke", requestId, "Status", result);
            }
            if (OnLineEventNode* e = pending.FindInvokeID(requestId))
                pending.SetOnlineEventState(e, result);
        });
}

// ---------------------------------------------------------------- call states and information

// The call states: call_state.cpp (the 1.4 build's own in tapi14.cpp); the pending requests that
// wait for a call: pending.cpp.
void TVelTAPIEnvironment::CTAPIProcessLineCallState(uint32_t hCall, uintptr_t instance, uint32_t state,
                                                    uint32_t detail, uint32_t privilege) {
    guarded(
        "CTAPIProcessLineCallState",
        [&] {
            return describe("P1:%Xh P2:%Xh CS:%Xh P4:%Xh P5:%Xh", hCall, instance, state, detail, privilege);
        },
        [&] {
            // Pending requests that wait for this call move on with its state, before and
            // after the call itself is processed.
            if (OnLineEventNode* e = pending.FindInvokeID(hCall)) {
                trace::hex("Automita - Call State Match", hCall);
                pending.SetOnlineEventState(e, 0);
            }
            ProcessCallState(hCall, state, detail);
            if (OnLineEventNode* e = pending.FindInvokeID(hCall)) {
                trace::hex("Automita - Post Call State Match", hCall);
                pending.SetOnlineEventState(e, 0);
            } else if (state & LINECALLSTATE_DIALTONE) {
                TConnNode* n = calls.connectionByCallHandle(hCall);
                uint32_t hLine = 0;
                if (n && n->connection && n->connection->address && n->connection->address->line)
                    hLine = n->connection->address->line->lineHandle;
                if (OnLineEventNode* lineEvent = pending.FindInvokeID(hLine)) {
                    trace::hex("Automita - Post Call Line Match", hLine);
                    lineEvent->DataPointer2 = hCall;
                    pending.SetOnlineEventState(lineEvent, 0);
                }
            }
        });
}

// call_info.cpp.
void TVelTAPIEnvironment::CTAPIProcessLineCallInfo(uint32_t hCall, uintptr_t instance, uint32_t states) {
    int32_t step = 0;
    auto text = [&] {
        TExceptionText t = describe("P1:%Xh P2:%Xh CI:%Xh", hCall, instance, states);
        t.number = &step;
        return t;
    };
    guarded("CTAPIProcessLineCallInfo", text, [&] { ProcessCallInfo(hCall, states, step); });
}

// ---------------------------------------------------------------- provider notices

// call_notices.cpp (the 1.4 build's in tapi14.cpp).
void TVelTAPIEnvironment::CTAPIProcessLineDeviceSpecific(uint32_t hDevice, uintptr_t, uintptr_t p1,
                                                         uintptr_t p2, uintptr_t p3) {
    guarded("CTAPIProcessLineDeviceSpecific", [&] { ProcessDeviceSpecific(hDevice, p1, p2, p3); });
}

// ---------------------------------------------------------------- lines: device_messages.cpp

void TVelTAPIEnvironment::CTAPIProcessLineClose(uint32_t hLine, uintptr_t) {
    guarded("CTAPIProcessLineClose", [&] { ProcessLineClose(hLine); });
}

void TVelTAPIEnvironment::CTAPIProcessLineDeviceState(uint32_t hLine, uintptr_t instance, uintptr_t p1,
                                                      uintptr_t p2, uintptr_t p3) {
    guarded(
        "CTAPIProcessLineDeviceState",
        [&] { return describe("P1:%Xh P2:%Xh DS:%Xh P4:%Xh P5:%Xh", hLine, instance, p1, p2, p3); },
        [&] { ProcessLineDeviceState(hLine, static_cast<uint32_t>(p1)); });
}

void TVelTAPIEnvironment::CTAPIProcessLineCreate(uint32_t deviceId) {
    guarded("CTAPIProcessLineCreate", [&] {
        trace::hex("LINE-CREATE", deviceId);
        CTAPIProcessLineInitialize(deviceId, nullptr);
    });
}

void TVelTAPIEnvironment::CTAPIProcessLineRemove(uint32_t deviceId) {
    guarded("CTAPIProcessLineRemove", [&] { ProcessLineRemove(deviceId); });
}

// ---------------------------------------------------------------- media: digits_tones.cpp

void TVelTAPIEnvironment::CTAPIProcessLineGenerate(uint32_t hDevice, uintptr_t, uintptr_t p1, uintptr_t) {
    guarded("CTAPIProcessLineGenerate", [&] {
        trace::text("LINE_GENERATE");
        ProcessLineGenerate(hDevice, static_cast<uint32_t>(p1));
    });
}

void TVelTAPIEnvironment::CTAPIProcessLineMonitorDigits(uint32_t hDevice, uintptr_t, uintptr_t p1, uintptr_t,
                                                        uintptr_t) {
    guarded("CTAPIProcessLineMonitorDigits", [&] {
        trace::text("LINE_MONITORDIGITS");
        ProcessLineMonitorDigits(hDevice, p1);
    });
}

void TVelTAPIEnvironment::CTAPIProcessLineMonitorTone(uint32_t hDevice, uintptr_t, uintptr_t p1) {
    guarded("CTAPIProcessLineMonitorTone", [&] {
        trace::text("LINE_MONITORTONE");
        ProcessLineMonitorTone(hDevice, p1);
    });
}

} // namespace ctdriver
