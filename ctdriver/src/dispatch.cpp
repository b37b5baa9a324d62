// The line callback: every message of the line API enters here and goes to the processing of
// its type. Processing never lets an exception reach the line API.
#include <cstdio>
#include <cstdlib>

#include "environment.h"
#include "platform/clock.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

// The exception reports of the processing routines that name their arguments.
void report(TVelTAPIEnvironment& env, const char* routine, const char* format, uintptr_t a, uintptr_t b,
            uintptr_t c, uintptr_t d = 0, uintptr_t e = 0) {
    char text[200];
    std::snprintf(text, sizeof text, format, static_cast<uint32_t>(a), static_cast<uint32_t>(b),
                  static_cast<uint32_t>(c), static_cast<uint32_t>(d), static_cast<uint32_t>(e));
    env.CreateExceptionEvent(0, routine, text);
}

} // namespace

void TVelTAPIEnvironment::LineCallBackProc(uint32_t hDevice, uint32_t message, uintptr_t instance,
                                           uintptr_t p1, uintptr_t p2, uintptr_t p3) {
    TVelTAPIEnvironment* env = current();
    if (!env)
        return;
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
        try {
            char text[200];
            std::snprintf(text, sizeof text, "TAPI ( t=%d, d=%X, m=%X, i=%X, p1=%X, p2=%X, p3=%X )",
                          static_cast<int32_t>(static_cast<uint32_t>(platform::tickCount())), hDevice,
                          message, static_cast<uint32_t>(instance), static_cast<uint32_t>(p1),
                          static_cast<uint32_t>(p2), static_cast<uint32_t>(p3));
            trace::send(trace::kLevelTrace, text);
        } catch (...) {
            noteException();
            CreateExceptionEvent(0, "Line Event Notify", "No Information Response");
        }
    }
    try {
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
        case LINE_DEVSPECIFICFEATURE:
            trace::text("LINE_DEVSPECIFICFEATURE");
            break;
        case LINE_GATHERDIGITS:
            trace::text("LINE_GATHERDIGITS");
            break;
        case LINE_GENERATE:
            trace::text("LINE_GENERATE");
            CTAPIProcessLineGenerate(hDevice, instance, p1, p3);
            break;
        case LINE_LINEDEVSTATE:
            CTAPIProcessLineDeviceState(hDevice, instance, p1, p2, p3);
            break;
        case LINE_MONITORDIGITS:
            trace::text("LINE_MONITORDIGITS");
            CTAPIProcessLineMonitorDigits(hDevice, instance, p1, p2, p3);
            break;
        case LINE_MONITORMEDIA:
            trace::text("LINE_MONITORMEDIA");
            break;
        case LINE_MONITORTONE:
            trace::text("LINE_MONITORTONE");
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
            return;
        }
        // Offline requests whose answer never came end here at the latest.
        pending.ExpireOfflineEvents(platform::tickCount());
    } catch (...) {
        noteException();
        char text[200];
        std::snprintf(text, sizeof text, "Line Event ( d=%X, m=%X, i=%X, p1=%X, p2=%X, p3=%X )", hDevice,
                      message, static_cast<uint32_t>(instance), static_cast<uint32_t>(p1),
                      static_cast<uint32_t>(p2), static_cast<uint32_t>(p3));
        CreateExceptionEvent(0, "LineCallBackProc", text);
    }
}

// ---------------------------------------------------------------- address states and replies

void TVelTAPIEnvironment::CTAPIProcessLineAddressState(uint32_t hLine, uint32_t addressId, uint32_t states) {
    try {
        trace::hex("LINE_ADDRESSSTATE", states);
        TLineObjNode* line = lines.lineByHandle(hLine);
        if (!line)
            return;
        TAddrObjNode* address = line->addressById(addressId);
        if (!address || !address->monitored)
            return;
        if (states & LINEADDRESSSTATE_CAPSCHANGE)
            RereadAddressCaps(address);
        if (states & LINEADDRESSSTATE_FORWARD) {
            if (forwardStatusHandler)
                forwardStatusHandler(address);
        }
    } catch (...) {
        noteException();
        CreateExceptionEvent(0, "CTAPIProcessLineAddressState", nullptr);
    }
}

void TVelTAPIEnvironment::CTAPIProcessLineReply(uintptr_t instance, uint32_t requestId, uint32_t result) {
    try {
        if (result == 0) {
            trace::hex("LINE_REPLY [SUCCESS]", requestId);
        } else {
            trace::Kept kept;
            trace::hh("LINE_REPLY [FAILURE]", "Invoke", requestId, "Status", result);
        }
        if (OnLineEventNode* e = pending.FindInvokeID(requestId))
            pending.SetOnlineEventState(e, result);
    } catch (...) {
        noteException();
        report(*this, "CTAPIProcessLineReply", "P1:%Xh R:%Xh S:%Xh", instance, requestId, result);
    }
}

// ---------------------------------------------------------------- call states

void TVelTAPIEnvironment::CTAPIProcessLineCallState(uint32_t hCall, uintptr_t instance, uint32_t state,
                                                    uint32_t detail, uint32_t privilege) {
    try {
        // Pending requests that wait for this call move on with its state, before and after the
        // call itself is processed.
        if (OnLineEventNode* e = pending.FindInvokeID(hCall)) {
            trace::hex("Automita - Call State Match", hCall);
            pending.SetOnlineEventState(e, 0);
        }
        if (callStateHandler)
            callStateHandler(hCall, state, detail, privilege);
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
    } catch (...) {
        noteException();
        report(*this, "CTAPIProcessLineCallState", "P1:%Xh P2:%Xh CS:%Xh P4:%Xh P5:%Xh", hCall, instance,
               state, detail, privilege);
    }
}

void TVelTAPIEnvironment::CTAPIProcessLineCallInfo(uint32_t hCall, uintptr_t instance, uint32_t states) {
    try {
        if (callInfoHandler)
            callInfoHandler(hCall, states);
    } catch (...) {
        noteException();
        char text[200];
        std::snprintf(text, sizeof text, "P1:%Xh P2:%Xh CI:%Xh", hCall, static_cast<uint32_t>(instance),
                      states);
        CreateExceptionEvent(0, "CTAPIProcessLineCallInfo", text);
    }
}

// Messages whose processing belongs to the device, media and digit handling: the handlers are
// installed by those units; without one the message is only traced.
void TVelTAPIEnvironment::CTAPIProcessLineClose(uint32_t hLine, uintptr_t) {
    runHandler("CTAPIProcessLineClose", LINE_CLOSE, hLine, 0, 0, 0);
}
void TVelTAPIEnvironment::CTAPIProcessLineDeviceSpecific(uint32_t hDevice, uintptr_t, uintptr_t p1,
                                                         uintptr_t p2, uintptr_t p3) {
    runHandler("CTAPIProcessLineDeviceSpecific", LINE_DEVSPECIFIC, hDevice, p1, p2, p3);
}
void TVelTAPIEnvironment::CTAPIProcessLineGenerate(uint32_t hDevice, uintptr_t, uintptr_t p1, uintptr_t p3) {
    runHandler("CTAPIProcessLineGenerate", LINE_GENERATE, hDevice, p1, 0, p3);
}
void TVelTAPIEnvironment::CTAPIProcessLineDeviceState(uint32_t hLine, uintptr_t instance, uintptr_t p1,
                                                      uintptr_t p2, uintptr_t p3) {
    try {
        if (messageHandler)
            messageHandler(LINE_LINEDEVSTATE, hLine, p1, p2, p3);
    } catch (...) {
        noteException();
        report(*this, "CTAPIProcessLineDeviceState", "P1:%Xh P2:%Xh DS:%Xh P4:%Xh P5:%Xh", hLine, instance,
               p1, p2, p3);
    }
}
void TVelTAPIEnvironment::CTAPIProcessLineMonitorDigits(uint32_t hDevice, uintptr_t, uintptr_t p1,
                                                        uintptr_t p2, uintptr_t p3) {
    runHandler("CTAPIProcessLineMonitorDigits", LINE_MONITORDIGITS, hDevice, p1, p2, p3);
}
void TVelTAPIEnvironment::CTAPIProcessLineMonitorTone(uint32_t hDevice, uintptr_t, uintptr_t p1) {
    runHandler("CTAPIProcessLineMonitorTone", LINE_MONITORTONE, hDevice, p1, 0, 0);
}
void TVelTAPIEnvironment::CTAPIProcessLineCreate(uint32_t deviceId) {
    runHandler("CTAPIProcessLineCreate", LINE_CREATE, 0, deviceId, 0, 0);
}
void TVelTAPIEnvironment::CTAPIProcessLineRemove(uint32_t deviceId) {
    runHandler("CTAPIProcessLineRemove", LINE_REMOVE, 0, deviceId, 0, 0);
}

void TVelTAPIEnvironment::runHandler(const char* routine, uint32_t message, uint32_t hDevice, uintptr_t p1,
                                     uintptr_t p2, uintptr_t p3) {
    try {
        if (messageHandler)
            messageHandler(message, hDevice, p1, p2, p3);
    } catch (...) {
        noteException();
        CreateExceptionEvent(0, routine, nullptr);
    }
}

} // namespace ctdriver
