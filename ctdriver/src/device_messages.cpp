// Messages about whole lines: closed by the line API, removed, and changes of the device state
// (service, message waiting, re-initialisation).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "environment.h"
#include "line_buffers.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

void traceAddress(const char* prefix, const TAddrObjNode* a) {
    std::string p(prefix);
    trace::str((p + " Address").c_str(), a->name);
    trace::hex((p + " Line Handle").c_str(), a->line ? a->line->lineHandle : 0);
    trace::hex((p + " Line Index").c_str(), a->line ? static_cast<uint32_t>(a->line->deviceId) : 0);
    trace::str((p + " Line Name").c_str(), a->line ? a->line->name : "");
}

} // namespace

void TVelTAPIEnvironment::CTAPIDeallocateCalls(TAddrObjNode* address) {
    while (TConnNode* n = address->connections.first()) {
        TConnection* c = n->connection;
        if (!c) {
            address->connections.Erase(n);
            continue;
        }
        TCallObj* call = c->call;
        uint32_t hCall = c->callHandle;
        if (call) {
            trace::hh("CALL_DEALLOCATE", "ACallID", static_cast<uint32_t>(call->CallID), "HCallID", hCall);
            call->pendingCause = 1;
            CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_ONHOOK, 0);
        }
        trace::hex(" CTAPIDeallocateCalls : ", tapi::lineDeallocateCall(hCall));
        if (address->lastCall == call)
            address->lastCall = nullptr;
        if (address->heldCall == call)
            address->heldCall = nullptr;
        ClearLineConnection(c);
        if (call)
            ClearCallConnection(c);
    }
}

void TVelTAPIEnvironment::ProcessLineClose(uint32_t hLine) {
    trace::text("LINE-CLOSE");
    TLineObjNode* line = lines.lineByHandle(hLine);
    if (!line)
        return;
    trace::hex("LINE-CLOSE - Closed Line Handle", hLine);
    trace::hex("LINE-CLOSE - Closed Line Index", static_cast<uint32_t>(line->deviceId));
    trace::str("LINE-CLOSE - Closed Line Name", line->name);
    for (TAddrObjNode* a = line->addresses.first(); a; a = TAddrList::nextOf(a)) {
        trace::str("LINE-CLOSE - Closed Line Address", a->name);
        CTAPIDeallocateCalls(a);
        if (!a->monitored)
            continue;
        a->resetMonitoringState();
        TAddrObjNode* current = lines.addressByName(a->name);
        if (current == a) {
            CreateEnvironmentEvent(a, SEVT_MONITOR, EEVT_OFF, line->monitorType);
        } else if (current) {
            trace::str("LINE-CLOSE - Current Address", current->name);
            trace::hex("LINE-CLOSE - Current Line Handle", current->line ? current->line->lineHandle : 0);
            trace::hex("LINE-CLOSE - Current Line Index",
                       current->line ? static_cast<uint32_t>(current->line->deviceId) : 0);
            trace::str("LINE-CLOSE - Current Line Name", current->line ? current->line->name : "");
        }
    }
    if (line->lineHandle) {
        trace::hex("LINE-CLOSE - LineHandles.Delete", line->lineHandle);
        lines.LineHandles.Remove(line->lineHandle);
    }
    line->lineHandle = 0;
    line->monitorType = 2;
}

uint32_t TVelTAPIEnvironment::CTAPIProcessLineInitialize(uint32_t deviceId, TLineObjNode** out) {
    trace::hex("LINE-INITIALIZE", deviceId);
    const int before = lines.Count();
    uint32_t r = DiscoverLine(deviceId);
    if (r != 0)
        return r;
    TLineObjNode* line = nullptr;
    for (TLineObjNode* l = lines.first(); l; l = TLineList::nextOf(l))
        line = l;
    if (lines.Count() == before || !line) {
        // The device failed its version negotiation or its capabilities.
        return LINEERR_RESOURCEUNAVAIL;
    }
    if (line->addresses.Count() == 0) {
        lines.forgetLine(line);
        lines.Erase(line);
        return LINEERR_RESOURCEUNAVAIL;
    }
    for (TAddrObjNode* a = line->addresses.first(); a; a = TAddrList::nextOf(a)) {
        trace::str("LINE-INITIALIZE - Create Address", a->name);
        trace::hex("LINE-INITIALIZE - Create Line Handle", line->lineHandle);
        trace::str("LINE-INITIALIZE - Create Line Name", line->name);
        if (TAddrObjNode* old = a->olderDuplicate) {
            traceAddress("LINE-INITIALIZE - Found", old);
            if (old->monitored) {
                trace::str("LINE-INITIALIZE - Demonitor Address", old->name);
                CTAPIDeallocateCalls(old);
                old->resetMonitoringState();
            }
            CreateEnvironmentEvent(old, SEVT_DEVICE, EEVT_DELETED, EEVT_DELETED);
        } else {
            traceAddress("LINE-INITIALIZE - New", a);
        }
        if (kTapi14) {
            trace::Kept kept;
            trace::str("LINE-CREATE - New Address", a->name);
        }
        CreateEnvironmentEvent(a, SEVT_DEVICE, EEVT_CREATED, EEVT_CREATED);
    }
    if (out)
        *out = line;
    return 0;
}

void TVelTAPIEnvironment::ProcessLineRemove(uint32_t deviceId) {
    trace::hex("LINE-REMOVE", deviceId);
    TLineObjNode* line = lines.lineByDeviceId(static_cast<int32_t>(deviceId));
    if (!line) {
        trace::hex("LINE-REMOVE - Exception - Cannot Find Line Index", deviceId);
        return;
    }
    if (line->lineHandle) {
        trace::text("LINE-REMOVE - Exception - Line Handle Allocated");
        trace::hex("LINE-REMOVE - Exception - Line Handle", line->lineHandle);
        trace::hex("LINE-REMOVE - Exception - Line Index", deviceId);
        trace::str("LINE-REMOVE - Exception - Line Name", line->name);
        return;
    }
    trace::hex("LINE-REMOVE - Purge Line Handle", 0);
    trace::hex("LINE-REMOVE - Purge Line Index", deviceId);
    trace::str("LINE-REMOVE - Purge Line Name", line->name);
    for (TAddrObjNode* a = line->addresses.first(); a; a = TAddrList::nextOf(a)) {
        trace::str("LINE-REMOVE - Purge Address", a->name);
        TAddrObjNode* found = lines.addressByName(a->name);
        if (found) {
            traceAddress("LINE-REMOVE - Found", found);
            if (found == a) {
                traceAddress("LINE-REMOVE - Current", a);
                CreateEnvironmentEvent(a, SEVT_DEVICE, EEVT_DELETED, EEVT_DELETED);
                lines.addressNames.RemoveEntry(a->name, a);
                if (TAddrObjNode* older = a->olderDuplicate) {
                    traceAddress("LINE-REMOVE - Duplicate", older);
                    lines.addressNames.Insert(older->name, older);
                    CreateEnvironmentEvent(older, SEVT_DEVICE, EEVT_CREATED, EEVT_CREATED);
                }
            } else {
                traceAddress("LINE-REMOVE - Existing", found);
                CTAPIDeallocateCalls(a);
            }
        } else {
            traceAddress("LINE-REMOVE - Unknown", a);
            CreateEnvironmentEvent(a, SEVT_DEVICE, EEVT_DELETED, EEVT_DELETED);
        }
        a->unlinkDuplicates();
        a->olderDuplicate = a->newerDuplicate = nullptr;
    }
    pending.ForgetLine(line);
    lines.forgetLine(line);
    lines.Erase(line);
}

LineBuffer<LINEDEVSTATUS> TVelTAPIEnvironment::GetDeviceStatus(uint32_t hLine) {
    if (hLine == 0)
        return nullptr;
    return readGrowing<LINEDEVSTATUS>(kDevStatusFirstGuess, [&](LINEDEVSTATUS* status) {
        return tapi::lineGetLineDevStatus(hLine, status);
    });
}

void TVelTAPIEnvironment::AssignDeviceStatus(TLineObjNode* line, TAddrObjNode* only, int force) {
    if (!line)
        return;
    for (TAddrObjNode* a = only ? only : line->addresses.first(); a;
         a = only ? nullptr : TAddrList::nextOf(a)) {
        LineBuffer<LINEDEVSTATUS> status = GetDeviceStatus(line->lineHandle);
        if (!status)
            return;
        trace::str(only ? "AssignDeviceStatus(ADDRESS)" : "AssignDeviceStatus(NULL)", a->name);
        const uint32_t flags = status->dwDevStatusFlags;
        trace::hex("AssignDeviceStatus - dwDevStatusFlags", flags);
        if ((flags & LINEDEVSTATUSFLAGS_MSGWAIT) && !kTapi14) {
            trace::str("AssignDeviceStatus - LINEDEVSTATUSFLAGS_MSGWAIT", a->name);
            if (a->features.messageWaiting != 1 || force) {
                trace::str("AssignDeviceStatus - LINEDEVSTATUSFLAGS_MSGWAIT - ASSIGN", a->name);
                a->features.messageWaiting = 1;
                CreateFeatureEvent(a, DEVT_MSGWAITINGIND, 1, 12, nullptr);
            }
        }
        const uint32_t up = LINEDEVSTATUSFLAGS_CONNECTED | LINEDEVSTATUSFLAGS_INSERVICE;
        if ((flags & up) == up) {
            if (line->inService != 1 || force) {
                line->inService = 1;
                CreateEnvironmentEvent(a, SEVT_DEVICE, EEVT_INSERVICE, EEVT_INSERVICE);
                trace::str("AssignDeviceStatus - EEVT_INSERVICE", a->name);
            }
        } else if (line->inService == 0 || force) {
            line->inService = 0;
            CreateEnvironmentEvent(a, SEVT_DEVICE, EEVT_OUTOFSERVICE, EEVT_OUTOFSERVICE);
            trace::str("AssignDeviceStatus - EEVT_OUTOFSERVICE", a->name);
        }
    }
}

void TVelTAPIEnvironment::ProcessLineDeviceState(uint32_t hLine, uint32_t states) {
    if (states & LINEDEVSTATE_REINIT) {
        trace::text("LINEDEVSTATE_REINIT");
        CreateEnvironmentEvent(nullptr, SEVT_SYSTEM, EEVT_RESTART, 10);
        return;
    }
    TLineObjNode* line = lines.lineByHandle(hLine);
    if (!line) {
        trace::hex("LINE-LINEDEVSTATE - Exception - Line Handle Not Allocated", hLine);
        return;
    }
    if (states & (LINEDEVSTATE_CONNECTED | LINEDEVSTATE_INSERVICE)) {
        trace::text((states & LINEDEVSTATE_CONNECTED) ? "LINEDEVSTATE_CONNECTED" : "LINEDEVSTATE_INSERVICE");
        if (line->inService != 1) {
            line->inService = 1;
            for (TAddrObjNode* a = line->addresses.first(); a; a = TAddrList::nextOf(a))
                if (a->monitored)
                    CreateEnvironmentEvent(a, SEVT_DEVICE, EEVT_INSERVICE, EEVT_INSERVICE);
        }
    }
    const uint32_t out = LINEDEVSTATE_DISCONNECTED | LINEDEVSTATE_OUTOFSERVICE | LINEDEVSTATE_MAINTENANCE |
                         LINEDEVSTATE_REMOVED;
    if (states & out) {
        if (states & LINEDEVSTATE_DISCONNECTED)
            trace::text("LINEDEVSTATE_DISCONNECTED");
        if (states & LINEDEVSTATE_OUTOFSERVICE)
            trace::text("LINEDEVSTATE_OUTOFSERVICE");
        if (states & LINEDEVSTATE_MAINTENANCE)
            trace::text("LINEDEVSTATE_MAINTENANCE");
        if (states & LINEDEVSTATE_REMOVED)
            trace::text("LINEDEVSTATE_REMOVED");
        if (line->inService != 0) {
            line->inService = 0;
            for (TAddrObjNode* a = line->addresses.first(); a; a = TAddrList::nextOf(a)) {
                // The 1.4 build gives calls back only when the line closes or monitoring stops.
                if (!kTapi14) {
                    a->mediaStreamState = 0;
                    CTAPIDeallocateCalls(a);
                }
                if (a->monitored)
                    CreateEnvironmentEvent(a, SEVT_DEVICE, EEVT_OUTOFSERVICE, EEVT_OUTOFSERVICE);
            }
        }
    }
    int32_t target = -1, state = 0;
    const char* text = nullptr;
    if (kTapi14) {
        // No message waiting in the 1.4 build.
    } else if (states & LINEDEVSTATE_MSGWAITON) {
        trace::text("LINEDEVSTATE_MSGWAITON");
        target = 1, state = 1, text = "LINEDEVSTATE_MSGWAITON - ASSIGN";
    } else if (states & LINEDEVSTATE_MSGWAITOFF) {
        trace::text("LINEDEVSTATE_MSGWAITOFF");
        target = 0, state = 4, text = "LINEDEVSTATE_MSGWAITOFF - ASSIGN";
    }
    if (target != -1) {
        if (TAddrObjNode* a = line->addresses.first(); a && a->features.messageWaiting != target) {
            trace::str(text, a->name);
            a->features.messageWaiting = target;
            CreateFeatureEvent(a, DEVT_MSGWAITINGIND, state, 12, nullptr);
        }
    }
    static const struct {
        uint32_t bit;
        const char* name;
    } rest[] = {{0x1, "LINEDEVSTATE_OTHER"},
                {0x2, "LINEDEVSTATE_RINGING"},
                {0x1000, "LINEDEVSTATE_NUMCOMPLETIONS"},
                {0x200, "LINEDEVSTATE_OPEN"},
                {0x400, "LINEDEVSTATE_CLOSE"},
                {0x800, "LINEDEVSTATE_NUMCALLS"},
                {0x2000, "LINEDEVSTATE_TERMINALS"},
                {0x4000, "LINEDEVSTATE_ROAMMODE"},
                {0x8000, "LINEDEVSTATE_BATTERY"},
                {0x10000, "LINEDEVSTATE_SIGNAL"},
                {0x20000, "LINEDEVSTATE_DEVSPECIFIC"},
                {0x80000, "LINEDEVSTATE_LOCK"},
                {0x100000, "LINEDEVSTATE_CAPSCHANGE"},
                {0x200000, "LINEDEVSTATE_CONFIGCHANGE"},
                {0x400000, "LINEDEVSTATE_TRANSLATECHANGE"},
                {0x800000, "LINEDEVSTATE_COMPLCANCEL"}};
    for (const auto& r : rest)
        if (states & r.bit)
            trace::text(r.name);
}

} // namespace ctdriver
