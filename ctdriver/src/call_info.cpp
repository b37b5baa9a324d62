// Changes of a call's information: the new party numbers and call parameters go into the call
// object, and the host gets one information-change event with the mask of what changed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "environment.h"
#include "trace.h"

namespace ctdriver {

namespace {

bool present(uint32_t flags, uint32_t size) {
    return flags != LINECALLPARTYID_UNKNOWN && flags != LINECALLPARTYID_UNAVAIL && size != 0;
}

void infoString(char (&dest)[kNameSize], const LINECALLINFO* info, uint32_t size, uint32_t offset) {
    std::memset(dest, 0, sizeof dest);
    if (size == 0 || offset >= info->dwTotalSize)
        return;
    uint32_t n = std::min<uint32_t>(std::min(size, info->dwTotalSize - offset), kNameSize - 1);
    const char* base = reinterpret_cast<const char*>(info) + offset;
    std::memcpy(dest, base, strnlen(base, n));
}

// Sets `slot` to `number` with `type` and status 0 when its number differs; true when it did.
bool assign(TPartySlot& slot, const char* number, int32_t type) {
    if (std::strcmp(slot.number, number) == 0)
        return false;
    copyName(slot.number, number);
    slot.type = type;
    slot.status = 0;
    return true;
}

} // namespace

int TVelTAPIEnvironment::CTAPILineCallInfoAllocation(uint32_t hCall, LineBuffer<LINECALLINFO>& info,
                                                     TAddrObjNode*& address, TCallObj*& call,
                                                     TConnection*& connection) {
    if (!info) {
        info = CTAPIGetCallInfo(hCall);
        if (!info)
            return 0;
    }
    if (!address) {
        TLineObjNode* line = lines.lineByHandle(info->hLine);
        if (!line)
            return 0;
        address = line->addressById(info->dwAddressID);
        if (!address)
            return 0;
    }
    if (call)
        return 1;
    TConnNode* n = address->connections.findByCallHandle(hCall);
    if (!n || !n->connection || !n->connection->call)
        return 0;
    call = n->connection->call;
    connection = n->connection;
    return 1;
}

void TVelTAPIEnvironment::ProcessCallInfo(uint32_t hCall, uint32_t states, int32_t& step) {
    LineBuffer<LINECALLINFO> info;
    TAddrObjNode* address = nullptr;
    TCallObj* call = nullptr;
    TConnection* connection = nullptr;
    step = 100;
    int32_t mask = 0;
    auto have = [&] { return CTAPILineCallInfoAllocation(hCall, info, address, call, connection) == 1; };
    step = 102;
    trace::hh("LINECALLINFOSTATE_", "Handle", hCall, "State", states);
    step = 103;
    auto extType = [&] { return (info->dwOrigin & LINECALLORIGIN_EXTERNAL) ? 1 : 0; };
    if ((states & LINECALLINFOSTATE_CALLERID) && (step = 104, have())) {
        trace::text("LINECALLINFOSTATE_CALLERID");
        step = 105;
        char caller[kNameSize];
        infoString(caller, info.get(), info->dwCallerIDSize, info->dwCallerIDOffset);
        if (info->dwCallerIDSize != 0)
            copyName(call->callerIdText, caller);
        if (present(info->dwCallerIDFlags, info->dwCallerIDSize)) {
            char called[kNameSize];
            infoString(called, info.get(), info->dwCalledIDSize, info->dwCalledIDOffset);
            if (call->state == CALLST_CONNECTED && present(info->dwCalledIDFlags, info->dwCalledIDSize) &&
                std::strcmp(called, caller) == 0) {
                trace::str("LINECALLINFOSTATE_CALLERID.CCM41SR3.Conference.Workaround - Device",
                           address->name);
                return;
            }
            if (assign(call->parties[pCLI], caller, extType()))
                mask = 8;
            TPartySlot& c = call->parties[pCaller];
            if ((c.type == -1 || c.type == 0) && std::strcmp(c.number, caller) != 0) {
                copyName(c.number, caller);
                mask |= 0x1;
            }
        }
        step = 106;
    }
    if ((states & LINECALLINFOSTATE_CONNECTEDID) && (step = 1070, have())) {
        trace::text("LINECALLINFOSTATE_CONNECTEDID");
        step = 1071;
        if (present(info->dwConnectedIDFlags, info->dwConnectedIDSize)) {
            char connected[kNameSize];
            infoString(connected, info.get(), info->dwConnectedIDSize, info->dwConnectedIDOffset);
            step = 1072;
            if ((info->dwOrigin & LINECALLORIGIN_OUTBOUND) ||
                std::strcmp(address->name, call->parties[pCaller].number) == 0) {
                if (assign(call->parties[pCallee], connected, extType()))
                    mask |= 0x2;
                if (call->state != CALLST_RINGING && assign(call->parties[pDDI], connected, extType()))
                    mask |= 0x4;
            } else {
                if (call->parties[pCaller].type != 4 && assign(call->parties[pCaller], connected, extType()))
                    mask |= 0x1;
                if (info->dwCallerIDSize != 0 && assign(call->parties[pCLI], connected, extType()))
                    mask |= 0x8;
            }
        }
        step = 1073;
    }
    if ((states & LINECALLINFOSTATE_CALLEDID) && (step = 1170, have())) {
        trace::text("LINECALLINFOSTATE_CALLEDID");
        step = 1171;
        if (present(info->dwCalledIDFlags, info->dwCalledIDSize)) {
            char called[kNameSize];
            infoString(called, info.get(), info->dwCalledIDSize, info->dwCalledIDOffset);
            if (assign(call->parties[pDDI], called, extType()))
                mask |= 0x4;
            TPartySlot& c = call->parties[pCallee];
            if (c.type == -1 && std::strcmp(c.number, called) != 0) {
                copyName(c.number, called);
                mask |= 0x2;
            }
        }
        step = 1172;
    }
    if ((states & LINECALLINFOSTATE_TRUNK) && (step = 1160, have())) {
        trace::text("LINECALLINFOSTATE_TRUNK");
        step = 1161;
        call->trunk = info->dwTrunk;
        step = 1162;
    }
    if ((states & LINECALLINFOSTATE_REASON) && mask != 0 && (step = 115, have())) {
        trace::text("LINECALLINFOSTATE_REASON");
        uint32_t r = info->dwReason;
        int32_t cause = 0;
        bool redirected = false;
        if (r & LINECALLREASON_DIRECT)
            cause = 22;
        else if (r & LINECALLREASON_REDIRECT)
            cause = 28, redirected = true;
        else if (r & LINECALLREASON_FWDUNCOND)
            cause = 9, redirected = true;
        else if (r & LINECALLREASON_FWDBUSY)
            cause = 7, redirected = true;
        else if (r & LINECALLREASON_FWDNOANSWER)
            cause = 8, redirected = true;
        else if (r & LINECALLREASON_REMINDER)
            cause = 27;
        else if (r & LINECALLREASON_TRANSFER)
            cause = 32, redirected = true;
        if (cause)
            call->pendingCause = cause;
        if (redirected) {
            if (CopyRedirectingID(info.get(), call->parties[pIDevice]))
                mask |= 0x40;
            mask |= 0x80;
        }
    }
    if ((states & LINECALLINFOSTATE_CALLID) && (step = 1240, have())) {
        trace::text("LINECALLINFOSTATE_CALLID");
        step = 1245;
        call->SCID = static_cast<int32_t>(info->dwCallID);
        mask |= 0x200;
        step = 1249;
    }
    if ((states & LINECALLINFOSTATE_ORIGIN) && (step = 1140, have())) {
        trace::text("LINECALLINFOSTATE_ORIGIN");
        step = 1141;
        call->origin = info->dwOrigin;
        step = 1142;
    }
    if ((states & LINECALLINFOSTATE_DIALPARAMS) && (step = 1360, have())) {
        trace::text("LINECALLINFOSTATE_DIALPARAMS");
        step = 1361;
        call->dialParams[0] = info->DialParams.dwDialPause;
        call->dialParams[1] = info->DialParams.dwDialSpeed;
        call->dialParams[2] = info->DialParams.dwDigitDuration;
        call->dialParams[3] = info->DialParams.dwWaitForDialtone;
        step = 1362;
    }
    if ((states & LINECALLINFOSTATE_BEARERMODE) && (step = 1200, have())) {
        trace::text("LINECALLINFOSTATE_BEARERMODE");
        call->bearerMode = info->dwBearerMode;
        step = 1202;
    }
    if ((states & LINECALLINFOSTATE_RATE) && (step = 1210, have())) {
        trace::text("LINECALLINFOSTATE_RATE");
        call->rate = info->dwRate;
        step = 1212;
    }
    if ((states & LINECALLINFOSTATE_MEDIAMODE) && (step = 1220, have())) {
        trace::text("LINECALLINFOSTATE_MEDIAMODE");
        call->mediaMode = info->dwMediaMode;
        step = 1222;
    }
    static const struct {
        uint32_t bit;
        int32_t step;
        const char* name;
    } traced[] = {{0x2, 113, "LINECALLINFOSTATE_DEVSPECIFIC"},
                  {0x40000, 1100, "LINECALLINFOSTATE_REDIRECTIONID"},
                  {0x80000, 118, "LINECALLINFOSTATE_REDIRECTINGID"},
                  {0x1, 119, "LINECALLINFOSTATE_OTHER"},
                  {0x20, 123, "LINECALLINFOSTATE_APPSPECIFIC"},
                  {0x80, 125, "LINECALLINFOSTATE_RELATEDCALLID"},
                  {0x400, 126, "LINECALLINFOSTATE_COMPLETIONID"},
                  {0x800, 127, "LINECALLINFOSTATE_NUMOWNERINCR"},
                  {0x1000, 128, "LINECALLINFOSTATE_NUMOWNERDECR"},
                  {0x2000, 129, "LINECALLINFOSTATE_NUMMONITORS"},
                  {0x100000, 130, "LINECALLINFOSTATE_DISPLAY"},
                  {0x200000, 131, "LINECALLINFOSTATE_USERUSERINFO"},
                  {0x400000, 132, "LINECALLINFOSTATE_HIGHLEVELCOMP"},
                  {0x800000, 133, "LINECALLINFOSTATE_LOWLEVELCOMP"},
                  {0x1000000, 134, "LINECALLINFOSTATE_CHARGINGINFO"},
                  {0x2000000, 135, "LINECALLINFOSTATE_TERMINAL"},
                  {0x8000000, 137, "LINECALLINFOSTATE_MONITORMODES"},
                  {0x10000000, 138, "LINECALLINFOSTATE_TREATMENT"},
                  {0x20000000, 139, "LINECALLINFOSTATE_QOS"},
                  {0x40000000, 140, "LINECALLINFOSTATE_CALLDATA"}};
    for (const auto& t : traced)
        if (states & t.bit) {
            step = t.step;
            trace::text(t.name);
        }
    if (info)
        trace::OutputCallInfo(info.get());
    step = 1000;
    if (mask != 0)
        CreateLineEvent(address, call, PEVT_INFORMATION_CHANGE, mask, 0);
    step = 1010;
}

} // namespace ctdriver
