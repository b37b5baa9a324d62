// The records handed to the host's line-event, confirmation and media callbacks.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "environment.h"
#include "platform/clock.h"
#include "trace.h"

namespace ctdriver {

namespace {

void emptyParty(CTPartyField& field, int32_t status) {
    std::memset(field.Number, 0, sizeof field.Number);
    field.NumberType = -1;
    field.NumberStatus = status;
}

void emptyParties(CTLineEventRecord& r, int32_t status) {
    for (CTPartyField* f : {&r.Caller, &r.Callee, &r.CLI, &r.DDI, &r.OriginalCLI, &r.OriginalDDI, &r.IDevice})
        emptyParty(*f, status);
}

} // namespace

void TVelTAPIEnvironment::CreateLineEvent(TAddrObjNode* address, TCallObj* call, int32_t processType,
                                          int32_t eventType, int32_t state) {
    if (!address || !address->monitored)
        return;
    CTLineEventRecord r;
    std::memset(&r, 0, sizeof r);
    r.PT = processType;
    r.ET = eventType;
    copyName(r.D, address->name);
    r.State = state;
    if (call) {
        r.CID = call->CallID;
        r.PCID = call->PCID;
        r.SCID = call->SCID;
        copyParty(r.Caller, call->parties[pCaller]);
        copyParty(r.Callee, call->parties[pCallee]);
        copyParty(r.CLI, call->parties[pCLI]);
        copyParty(r.DDI, call->parties[pDDI]);
        copyParty(r.OriginalCLI, call->parties[pOriginalCLI]);
        copyParty(r.OriginalDDI, call->parties[pOriginalDDI]);
        copyParty(r.IDevice, call->parties[pIDevice]);
        r.EC = call->pendingCause;
        // The cause and the intermediate device belong to this one event.
        if (call->pendingCause != -1)
            call->lastCause = call->pendingCause;
        call->pendingCause = -1;
        call->parties[pIDevice] = TPartySlot{};
    } else {
        r.CID = r.PCID = r.SCID = -1;
        emptyParties(r, 1);
        r.EC = -1;
    }
    CTRecordCallback cb = lineCallback;
    if (!cb)
        return;
    if (debugCallback) {
        char text[200];
        std::snprintf(text, sizeof text, "DEV - D:%s, C:%ld, P:%ld, E:%ld, EC:%ld", r.D,
                      static_cast<long>(r.CID), static_cast<long>(r.PT), static_cast<long>(r.ET),
                      static_cast<long>(r.EC));
        trace::send(trace::kLevelEvent, text);
        trace::send(trace::kLevelTrace, text);
    }
    cb(&r);
}

void TVelTAPIEnvironment::CreateFeatureEvent(TAddrObjNode* address, int32_t eventType, int32_t state,
                                             int32_t cause, const char* text) {
    if (!address || !address->monitored)
        return;
    CTRecordCallback cb = lineCallback;
    if (!cb)
        return;
    CTLineEventRecord r;
    std::memset(&r, 0, sizeof r);
    r.PT = PEVT_FEATURE_STATE;
    r.ET = eventType;
    copyName(r.D, address->name);
    r.CID = r.PCID = r.SCID = -1;
    emptyParties(r, 2);
    copyName(r.IDevice.Number, text);
    r.State = state;
    r.EC = cause;
    if (debugCallback) {
        char line[200];
        std::snprintf(line, sizeof line, "DFS - D:%s, P:%ld, E:%ld, S:%ld, EC:%ld", r.D,
                      static_cast<long>(r.PT), static_cast<long>(r.ET), static_cast<long>(r.State),
                      static_cast<long>(r.EC));
        trace::send(trace::kLevelEvent, line);
    }
    cb(&r);
}

void TVelTAPIEnvironment::CreateForwardEvent(TAddrObjNode* address, const TForwardEntry* entry,
                                             int32_t eventType, int32_t state) {
    int32_t cause = 14;
    if (entry)
        cause = entry->type == 0 ? 6 : entry->type == 1 ? 7 : entry->type == 2 ? 8 : 9;
    CreateFeatureEvent(address, eventType, state, cause, entry ? entry->destination : "");
}

void TVelTAPIEnvironment::CreateConfirmationEvent(int32_t invokeId, int32_t status, uint32_t error) {
    trace::hhh("CreateConfirmationEvent", "InvokeID", static_cast<uint32_t>(invokeId), "Status",
               static_cast<uint32_t>(status), "ErrorCode", error);
    CTConfirmationRecord r;
    r.InvokeID = invokeId;
    r.Status = ConvertResult(status, error);
    r.Error = static_cast<int32_t>(error);
    CTRecordCallback cb = confirmationCallback;
    if (!cb)
        return;
    if (debugCallback) {
        char text[200];
        std::snprintf(text, sizeof text, "CNF - I:%ld, S:%ld, E:%ld", static_cast<long>(r.InvokeID),
                      static_cast<long>(r.Status), static_cast<long>(r.Error));
        trace::send(trace::kLevelEvent, text);
    }
    cb(&r);
}

void TVelTAPIEnvironment::CreateMediaEvent(TAddrObjNode* address, TCallObj* call, int32_t mediaEvent,
                                           int32_t eventStatus) {
    if (!address || !call || !address->monitored)
        return;
    CTMediaRecord r;
    std::memset(&r, 0, sizeof r);
    r.E = mediaEvent;
    r.C = call->CallID;
    copyName(r.D, address->name);
    r.ED = call->digitMode;
    r.ES = eventStatus;
    r.Digit = call->lastDigit;
    platform::DateTimeParts t = platform::localParts(platform::wallNow());
    using namespace std::chrono;
    year_month_day ymd{year(t.year), month(static_cast<unsigned>(t.month)),
                       day(static_cast<unsigned>(t.day))};
    r.Time[0] = static_cast<uint16_t>(t.year);
    r.Time[1] = static_cast<uint16_t>(t.month);
    r.Time[2] = static_cast<uint16_t>(weekday(sys_days(ymd)).c_encoding());
    r.Time[3] = static_cast<uint16_t>(t.day);
    r.Time[4] = static_cast<uint16_t>(t.hour);
    r.Time[5] = static_cast<uint16_t>(t.minute);
    r.Time[6] = static_cast<uint16_t>(t.second);
    r.Time[7] = static_cast<uint16_t>(t.millisecond);
    CTRecordCallback cb = mediaCallback;
    if (!cb)
        return;
    if (debugCallback) {
        char text[200];
        std::snprintf(text, sizeof text, "MED - D:%s, C:%ld, E:%ld", r.D, static_cast<long>(r.C),
                      static_cast<long>(r.E));
        trace::send(trace::kLevelEvent, text);
    }
    cb(&r);
}

} // namespace ctdriver
