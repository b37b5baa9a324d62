// Call states: each LINE_CALLSTATE message becomes the driver's view of the call (the call's
// driver state, the connection's state, the address's device call state) and the line events
// the host sees.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "environment.h"
#include "platform/clock.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

constexpr int32_t kConferencedFlag = 0x20;
constexpr int32_t kConferenceOriginFlag = 0x10;
constexpr uint32_t kMarriageLifetimeMs = 10000;
constexpr int32_t kReportConnectedAtOnce = 0x80;
constexpr int32_t kIgnoreConnected = 0x100;

// The first matching bit of the disconnect mode, -1 for none.
int32_t disconnectCause(uint32_t mode) {
    static const struct {
        uint32_t bit;
        int32_t cause;
    } table[] = {{0x4, 5},     {0x8, 11},     {0x10, 9},    {0x20, 3},    {0x40, 10},   {0x80, 15},
                 {0x100, 13},  {0x200, 20},   {0x400, 15},  {0x1000, 18}, {0x2000, 13}, {0x4000, 13},
                 {0x8000, 21}, {0x10000, 30}, {0x20000, 5}, {0x40000, 14}};
    for (const auto& e : table)
        if (mode & e.bit)
            return e.cause;
    return -1;
}

bool callerIs(const LINECALLINFO* info, const char* number) {
    if (!(info->dwCallerIDFlags & LINECALLPARTYID_ADDRESS) || info->dwCallerIDSize == 0 ||
        info->dwCallerIDOffset >= info->dwTotalSize)
        return false;
    uint32_t n = std::min(info->dwCallerIDSize, info->dwTotalSize - info->dwCallerIDOffset);
    const char* base = reinterpret_cast<const char*>(info) + info->dwCallerIDOffset;
    size_t len = strnlen(base, n);
    return std::strlen(number) == len && std::memcmp(base, number, len) == 0;
}

} // namespace

// A handler's view of the call before it runs.
struct Previous {
    TConnNode* node = nullptr;
    TCallObj* call = nullptr;
    int32_t state = DEVST_NONE;
    bool differs(int32_t s) const { return !node || state != s; }
};

static Previous previousOf(TAddrObjNode* address, uint32_t hCall) {
    Previous p;
    p.node = address->connections.findByCallHandle(hCall);
    if (p.node && p.node->connection) {
        p.call = p.node->connection->call;
        p.state = p.node->connection->state;
    }
    return p;
}

int32_t TVelTAPIEnvironment::ProcessCallState(uint32_t hCall, uint32_t state, uint32_t detail) {
    LineBuffer<LINECALLINFO> info = CTAPIGetCallInfo(hCall);
    if (!info) {
        if (state != LINECALLSTATE_IDLE)
            return -1;
        trace::hex("CTAPIGetCallInfo(Failed) - LINECALLSTATE_IDLE", hCall);
        TConnNode* n = calls.connectionByCallHandle(hCall);
        if (!n || !n->connection || !n->connection->address)
            return -1;
        TAddrObjNode* address = n->connection->address;
        ProcessLineCallStateIdle(hCall, nullptr, address->line, address);
        return 0;
    }
    TLineObjNode* line = lines.lineByHandle(info->hLine);
    TAddrObjNode* address = line ? line->addressById(info->dwAddressID) : nullptr;
    if (!line || !address) {
        return -13;
    }
    if (!address->monitored) {
        return -17;
    }
    info->dwAppSpecific = state;
    auto named = [&](const char* name) { trace::hh(name, "hDevice", hCall, "hCall", hCall); };
    switch (state) {
    case LINECALLSTATE_IDLE:
        ProcessLineCallStateIdle(hCall, info.get(), line, address);
        break;
    case LINECALLSTATE_OFFERING:
        ProcessLineCallStateOffering(hCall, info.get(), line, address);
        break;
    case LINECALLSTATE_ACCEPTED:
        named("LINECALLSTATE_ACCEPTED");
#ifdef CTDRIVER_TAPI14
        ProcessLineCallStateAccepted(hCall, info.get(), line, address);
#else
        if (!address->connections.findByCallHandle(hCall))
            ProcessLineCallStateOffering(hCall, info.get(), line, address);
#endif
        break;
    case LINECALLSTATE_DIALTONE:
        ProcessLineCallStateDialTone(hCall, info.get(), line, address);
        break;
    case LINECALLSTATE_DIALING:
        ProcessLineCallStateDialing(hCall, info.get(), line, address);
        break;
    case LINECALLSTATE_RINGBACK:
        ProcessLineCallStateRingBack(hCall, info.get(), line, address);
        break;
    case LINECALLSTATE_BUSY:
        ProcessLineCallStateBusy(hCall, info.get(), line, address, detail);
        break;
    case LINECALLSTATE_SPECIALINFO:
        ProcessLineCallStateSpecialInfo(hCall, info.get(), line, address, detail);
        break;
    case LINECALLSTATE_CONNECTED:
        ProcessLineCallStateConnected(hCall, info.get(), line, address);
        break;
    case LINECALLSTATE_PROCEEDING:
        ProcessLineCallStateProceeding(hCall, info.get(), line, address);
        break;
    case LINECALLSTATE_ONHOLD:
        ProcessLineCallStateOnHold(hCall, info.get(), line, address);
        break;
    case LINECALLSTATE_CONFERENCED:
        ProcessLineCallStateConferenced(hCall, info.get(), line, address);
        break;
    case LINECALLSTATE_ONHOLDPENDCONF:
        named("LINECALLSTATE_ONHOLDPENDCONF");
        ProcessLineCallStateOnHold(hCall, info.get(), line, address);
        break;
    case LINECALLSTATE_ONHOLDPENDTRANSFER:
        named("LINECALLSTATE_ONHOLDPENDTRANSFER");
        ProcessLineCallStateOnHold(hCall, info.get(), line, address);
        break;
    case LINECALLSTATE_DISCONNECTED:
        ProcessLineCallStateDisconnected(hCall, info.get(), line, address, detail);
        break;
    case LINECALLSTATE_UNKNOWN:
        named("LINECALLSTATE_UNKNOWN");
        break;
    default:
        trace::hhh("LINECALLSTATE_ERROR", "CallState", state, "hDevice", hCall, "hCall", hCall);
        break;
    }
    trace::OutputCallInfo(info.get());
    return 0;
}

// The common frame: find the previous connection, keep or make the call object, let `work` do
// the state's part, then attach the handle with `connectionState`.
// Dialing and proceeding move a call on only while it is not yet ringing, connected or held
// (a late progress message changes nothing); the device state follows either way.
static void dialProgress(TVelTAPIEnvironment& env, TAddrObjNode* address, TCallObj* call,
                         const Previous& prev, int32_t callState, int32_t deviceState, int32_t event) {
    const bool moves =
        call->state != CALLST_RINGING && call->state != CALLST_CONNECTED && call->state != CALLST_HELD;
    if (moves)
        env.ChangeCallState(address, call, callState);
    address->deviceCallState = deviceState;
    if (moves && prev.differs(deviceState))
        env.CreateLineEvent(address, call, PEVT_NORMAL_STATE, event, 0);
}

#define CALL_STATE_FRAME(CONNSTATE, ...)                                                                     \
    {                                                                                                        \
        Previous prev = previousOf(address, hCall);                                                          \
        TCallObj* call = prev.call;                                                                          \
        CTAPIAddCallToQueue(call, address, info);                                                            \
        if (!call)                                                                                           \
            return;                                                                                          \
        __VA_ARGS__;                                                                                         \
        TConnection* c = AddLineConnection(address, hCall, call->CallID, CONNSTATE, nullptr);                \
        AddCallConnection(call, address, hCall, c);                                                          \
    }

void TVelTAPIEnvironment::ProcessLineCallStateDialTone(uint32_t hCall, LINECALLINFO* info, TLineObjNode*,
                                                       TAddrObjNode* address) {
    trace::hex("LINECALLSTATE_DIALTONE", hCall);
    CALL_STATE_FRAME(DEVST_DIALTONE, {
        ChangeCallState(address, call, CALLST_DIALTONE);
        address->deviceCallState = DEVST_DIALTONE;
        if (prev.differs(DEVST_DIALTONE))
            CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_OFFHOOK, 0);
    })
}

void TVelTAPIEnvironment::ProcessLineCallStateDialing(uint32_t hCall, LINECALLINFO* info, TLineObjNode*,
                                                      TAddrObjNode* address) {
    trace::hex("LINECALLSTATE_DIALING", hCall);
    CALL_STATE_FRAME(DEVST_DIALING, {
        dialProgress(*this, address, call, prev, CALLST_DIALING, DEVST_DIALING, DEVT_DIALING);
    })
}

void TVelTAPIEnvironment::ProcessLineCallStateProceeding(uint32_t hCall, LINECALLINFO* info, TLineObjNode*,
                                                         TAddrObjNode* address) {
    trace::hex("LINECALLSTATE_PROCEEDING", hCall);
    CALL_STATE_FRAME(DEVST_PROCEEDING, {
        if (call->state == CALLST_CALLTONECHANGED)
            call->pendingCause = -1;
        dialProgress(*this, address, call, prev, CALLST_PROCEEDING, DEVST_PROCEEDING, DEVT_PROCEEDING);
    })
}

void TVelTAPIEnvironment::ProcessLineCallStateRingBack(uint32_t hCall, LINECALLINFO* info, TLineObjNode*,
                                                       TAddrObjNode* address) {
    trace::hex("LINECALLSTATE_RINGBACK", hCall);
    CALL_STATE_FRAME(DEVST_RINGBACK, {
        ChangeCallState(address, call, CALLST_RINGING);
        address->deviceCallState = DEVST_RINGBACK;
        if ((info->dwConnectedIDFlags & LINECALLPARTYID_ADDRESS) && info->dwConnectedIDSize != 0 &&
            info->dwConnectedIDOffset < info->dwTotalSize) {
            TPartySlot& ddi = call->parties[pDDI];
            uint32_t n = std::min(info->dwConnectedIDSize, info->dwTotalSize - info->dwConnectedIDOffset);
            n = std::min<uint32_t>(n, kNameSize - 1);
            const char* base = reinterpret_cast<const char*>(info) + info->dwConnectedIDOffset;
            std::memset(ddi.number, 0, sizeof ddi.number);
            std::memcpy(ddi.number, base, strnlen(base, n));
            ddi.type = (info->dwOrigin & LINECALLORIGIN_EXTERNAL) ? 1 : 0;
            ddi.status = 0;
        }
        if (prev.differs(DEVST_RINGBACK))
            CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_RINGINGOUT, 0);
    })
}

void TVelTAPIEnvironment::ProcessLineCallStateBusy(uint32_t hCall, LINECALLINFO* info, TLineObjNode*,
                                                   TAddrObjNode* address, uint32_t busyMode) {
    trace::hh("LINECALLSTATE_BUSY", "hCall", hCall, "LINEBUSYMODE_", busyMode);
    CALL_STATE_FRAME(DEVST_FAILED, {
        ChangeCallState(address, call, CALLST_CLEARED);
        address->deviceCallState = DEVST_FAILED;
        call->pendingCause = (busyMode & LINEBUSYMODE_TRUNK) ? 33 : 3;
        if (prev.differs(DEVST_FAILED))
            CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_FAIL, 0);
    })
}

void TVelTAPIEnvironment::ProcessLineCallStateSpecialInfo(uint32_t hCall, LINECALLINFO* info, TLineObjNode*,
                                                          TAddrObjNode* address, uint32_t specialInfo) {
    trace::hh("LINECALLSTATE_SPECIALINFO", "hCall", hCall, "LINESPECIALINFO_", specialInfo);
    CALL_STATE_FRAME(DEVST_FAILED, {
        ChangeCallState(address, call, CALLST_CLEARED);
        address->deviceCallState = DEVST_FAILED;
        call->pendingCause = (specialInfo & 0x4)   ? 29
                             : (specialInfo & 0x1) ? 20
                             : (specialInfo & 0x2) ? 21
                                                   : 29;
        if (prev.differs(DEVST_FAILED))
            CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_FAIL, 0);
    })
}

void TVelTAPIEnvironment::ProcessLineCallStateOffering(uint32_t hCall, LINECALLINFO* info,
                                                       [[maybe_unused]] TLineObjNode* line,
                                                       TAddrObjNode* address) {
    trace::hex("LINECALLSTATE_OFFERING", hCall);
    if (address->caps.dwAddrCapFlags & LINEADDRCAPFLAGS_ACCEPTTOALERT) {
        tapi::lineSetCallPrivilege(hCall, LINECALLPRIVILEGE_OWNER);
        trace::hex("LINECALLSTATE_OFFERING - lineAccept", tapi::lineAccept(hCall, nullptr, 0));
    }
    CALL_STATE_FRAME(DEVST_OFFERING, {
        if (call->parties[pCallee].type != -1)
            ownParty(call->parties[pCallee], address->name);
#ifdef CTDRIVER_TAPI14
        line->deviceCallState = DEVST_OFFERING;
#else
        ownParty(call->parties[pDDI], address->name);
        ownParty(call->parties[pOriginalDDI], address->name);
#endif
        ChangeCallState(address, call, CALLST_RINGING);
        address->deviceCallState = DEVST_OFFERING;
        TMarriageRecord& m = address->marriage;
        bool married = false;
        uint32_t now = static_cast<uint32_t>(platform::tickCount());
        if (m.callId != -1 && now - m.tick <= kMarriageLifetimeMs) {
            if ((info->dwCallerIDFlags & (LINECALLPARTYID_UNKNOWN | LINECALLPARTYID_UNAVAIL)) ||
                callerIs(info, m.text1)) {
                trace::dec("LINECALLSTATE_OFFERING - REDIRECTION MARRYING PROCESSING", m.callId);
                call->pendingCause = 28;
                married = true;
            } else if (!kTapi14 && ((m.text2[0] && callerIs(info, m.text2)) || info->dwCallID != 0)) {
                trace::dec("LINECALLSTATE_OFFERING - TRANSFER MARRYING PROCESSING", m.callId);
                call->pendingCause = 32;
                copyName(call->parties[pCLI].number, m.text1);
                married = true;
            }
            if (married) {
                ownParty(call->parties[pIDevice], m.text3);
                call->PCID = m.callId;
                m = TMarriageRecord{};
                m.tick = 0;
            }
        }
        if (!married) {
            uint32_t r = info->dwReason;
            if (r & LINECALLREASON_DIRECT)
                call->pendingCause = 22;
            else if (r & LINECALLREASON_REDIRECT)
                call->pendingCause = 28, CopyRedirectingID(info, call->parties[pIDevice]);
            else if (r & LINECALLREASON_FWDUNCOND)
                call->pendingCause = 9, CopyRedirectingID(info, call->parties[pIDevice]);
            else if (r & LINECALLREASON_FWDBUSY)
                call->pendingCause = 7, CopyRedirectingID(info, call->parties[pIDevice]);
            else if (r & LINECALLREASON_FWDNOANSWER)
                call->pendingCause = 8, CopyRedirectingID(info, call->parties[pIDevice]);
            else if (r & LINECALLREASON_REMINDER)
                call->pendingCause = 27, CopyRedirectingID(info, call->parties[pIDevice]);
            else if (r & LINECALLREASON_TRANSFER)
                call->pendingCause = 32, CopyRedirectingID(info, call->parties[pIDevice]);
            else if ((r & LINECALLREASON_CAMPEDON) && !kTapi14)
                call->pendingCause = 12;
        }
        // The 1.4 build reports the call when it is accepted.
        if (prev.differs(DEVST_OFFERING) && !kTapi14)
            CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_RINGINGIN, 0);
    })
}

// Park, pickup and conference causes of a connected or held call.
static void parkPickupConference(TVelTAPIEnvironment& env, TCallObj* call, const LINECALLINFO* info) {
    uint32_t r = info->dwReason;
    if (r & (LINECALLREASON_PARKED | LINECALLREASON_UNPARK)) {
        call->pendingCause = 25;
        env.CopyRedirectingID(info, call->parties[pIDevice]);
    } else if (r & LINECALLREASON_PICKUP) {
        call->pendingCause = 11;
        env.CopyRedirectingID(info, call->parties[pIDevice]);
    } else if (info->dwOrigin & LINECALLORIGIN_CONFERENCE) {
        call->pendingCause = 17;
        call->conferenceCall = 1;
    } else {
        call->pendingCause = -1;
    }
}

static void conferenceFlags(TConnection* c, const LINECALLINFO* info) {
    if (!c)
        return;
    c->conferenceFlags &= ~kConferencedFlag;
    if (info->dwOrigin & LINECALLORIGIN_CONFERENCE)
        c->conferenceFlags |= kConferenceOriginFlag;
    else
        c->conferenceFlags &= ~kConferenceOriginFlag;
}

void TVelTAPIEnvironment::ProcessLineCallStateConnected(uint32_t hCall, LINECALLINFO* info,
                                                        TLineObjNode* line, TAddrObjNode* address) {
    trace::hex("LINECALLSTATE_CONNECTED", hCall);
    if constexpr (kTapi14)
        return ProcessLineCallStateConnected14(hCall, info, line, address);
    Previous prev = previousOf(address, hCall);
    TCallObj* call = prev.call;
    CTAPIAddCallToQueue(call, address, info);
    if (!call)
        return;
    bool heldElsewhere =
        call->state == CALLST_HELD && std::strcmp(call->parties[pHoldingDevice].number, address->name) != 0;
    if (!(properties.PrivateService1 & kIgnoreConnected) && !heldElsewhere) {
        ChangeCallState(address, call, CALLST_CONNECTED);
        if (prev.state == DEVST_DIALING || prev.state == DEVST_PROCEEDING)
            CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_RINGINGOUT, 0);
        address->deviceCallState = DEVST_CONNECTED;
        parkPickupConference(*this, call, info);
        if (properties.PrivateService1 & kReportConnectedAtOnce)
            address->mediaStreamState = 3;
        if ((line->extVersion & 0x0FFFFFFF) < 0x20001) {
            CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_CONNECTED, 0);
        } else if (address->mediaStreamState == 3) {
            bool conferenced = prev.node && prev.node->connection &&
                               (prev.node->connection->conferenceFlags & kConferencedFlag);
            if (prev.state != DEVST_CONNECTED || !prev.node || conferenced)
                CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_CONNECTED, 0);
        }
    }
    TConnection* c = AddLineConnection(address, hCall, call->CallID, DEVST_CONNECTED, nullptr);
    AddCallConnection(call, address, hCall, c);
    conferenceFlags(c, info);
}

void TVelTAPIEnvironment::ProcessLineCallStateOnHold(uint32_t hCall, LINECALLINFO* info,
                                                     [[maybe_unused]] TLineObjNode* line,
                                                     TAddrObjNode* address) {
    trace::hex("LINECALLSTATE_ONHOLD", hCall);
    if constexpr (kTapi14)
        return ProcessLineCallStateOnHold14(hCall, info, line, address);
    Previous prev = previousOf(address, hCall);
    TCallObj* call = prev.call;
    CTAPIAddCallToQueue(call, address, info);
    if (!call)
        return;
    bool repeated =
        call->state == CALLST_HELD && std::strcmp(call->parties[pHoldingDevice].number, address->name) == 0;
    if (!repeated) {
        ChangeCallState(address, call, CALLST_HELD);
        address->deviceCallState = DEVST_HELD;
        uint32_t r = info->dwReason;
        if (r & LINECALLREASON_REMINDER)
            call->pendingCause = 27;
        else
            parkPickupConference(*this, call, info);
        uint32_t s = info->dwAppSpecific;
        call->holdMarker =
            (s == LINECALLSTATE_ONHOLDPENDTRANSFER || s == LINECALLSTATE_ONHOLDPENDCONF) ? -1 : 0;
        if (prev.differs(DEVST_HELD))
            CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_ONHOLD, call->holdMarker);
    }
    TConnection* c = AddLineConnection(address, hCall, call->CallID, DEVST_HELD, nullptr);
    AddCallConnection(call, address, hCall, c);
    conferenceFlags(c, info);
}

void TVelTAPIEnvironment::ProcessLineCallStateConferenced(uint32_t hCall, LINECALLINFO* info,
                                                          TLineObjNode* line, TAddrObjNode* address) {
    trace::hex("LINECALLSTATE_CONFERENCED", hCall);
    CALL_STATE_FRAME(DEVST_CONNECTED, {
        ChangeCallState(address, call, CALLST_CONNECTED);
        address->deviceCallState = DEVST_CONNECTED;
        if (kTapi14)
            line->deviceCallState = DEVST_CONNECTED;
        call->pendingCause = 38;
        if (kTapi14 || (line->extVersion & 0x0FFFFFFF) < 0x20001 ||
            (properties.PrivateService1 & kReportConnectedAtOnce) || address->mediaStreamState == 3)
            CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_CONNECTED, 38);
        TConnection* c0 = AddLineConnection(address, hCall, call->CallID, DEVST_CONNECTED, nullptr);
        AddCallConnection(call, address, hCall, c0);
        if (c0 && !kTapi14)
            c0->conferenceFlags |= kConferencedFlag;
        return;
    })
}

void TVelTAPIEnvironment::ProcessLineCallStateDisconnected(uint32_t hCall, LINECALLINFO* info, TLineObjNode*,
                                                           TAddrObjNode* address, uint32_t mode) {
    trace::hh("LINECALLSTATE_DISCONNECTED", "hCall", hCall, "LINEDISCONNECTMODE_", mode);
    Previous prev = previousOf(address, hCall);
    TCallObj* call = prev.call;
    int32_t connState = prev.state;
    if (!call) {
        CTAPIAddCallToQueue(call, address, info);
        if (!call)
            return;
        TConnection* c = AddLineConnection(address, hCall, call->CallID, DEVST_DIALTONE, nullptr);
        AddCallConnection(call, address, hCall, c);
        connState = DEVST_DIALTONE;
    }
    address->deviceCallState = DEVST_IDLE;
    if (connState == DEVST_DIALTONE || connState == DEVST_DIALING || connState == DEVST_PROCEEDING ||
        connState == DEVST_CALLTONECHANGED) {
        ChangeCallState(address, call, CALLST_CLEARED);
        address->deviceCallState = DEVST_FAILED;
        if (mode &
            (LINEDISCONNECTMODE_BUSY | LINEDISCONNECTMODE_OUTOFORDER | LINEDISCONNECTMODE_DONOTDISTURB))
            call->pendingCause = 3;
        else if (mode & 0x100000)
            call->pendingCause = call->lastCause;
        else if (mode & 0x13E784)
            call->pendingCause = disconnectCause(mode);
        else
            call->pendingCause = 29;
        CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_FAIL, 0);
        TConnection* c = AddLineConnection(address, hCall, call->CallID, DEVST_FAILED, nullptr);
        AddCallConnection(call, address, hCall, c);
        return;
    }
    bool abandon =
        connState == DEVST_RINGBACK || ((connState == DEVST_CONNECTED || connState == DEVST_HELD) &&
                                        !(mode & (LINEDISCONNECTMODE_NORMAL | LINEDISCONNECTMODE_UNKNOWN)));
    if (!abandon || address->connections.Count() > 1)
        return;
    call->pendingCause = disconnectCause(mode);
    RemoveCallFromQueue(address, call);
    CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_ONHOOK, 0);
    if (TConnNode* n = address->connections.findByCallHandle(hCall)) {
        TConnection* conn = n->connection;
        ClearLineConnection(conn);
        ClearCallConnection(conn);
    }
    info->dwAppSpecific = 0;
    info->dwCallerIDSize = 0;
    info->dwCalledIDSize = 0;
    info->dwOrigin = 0;
    info->dwTrunk = 0;
    TCallObj* failed = nullptr;
    CTAPIAddCallToQueue(failed, address, info);
    if (!failed)
        return;
    ChangeCallState(address, failed, CALLST_CLEARED);
    address->deviceCallState = DEVST_FAILED;
    failed->pendingCause = 29;
    CreateLineEvent(address, failed, PEVT_NORMAL_STATE, DEVT_FAIL, 0);
    TConnection* c = AddLineConnection(address, hCall, failed->CallID, DEVST_FAILED, nullptr);
    AddCallConnection(failed, address, hCall, c);
}

uint32_t TVelTAPIEnvironment::ProcessLineCallStateIdle(uint32_t hCall, LINECALLINFO*, TLineObjNode*,
                                                       TAddrObjNode* address) {
    trace::hex("LINECALLSTATE_IDLE", hCall);
    Previous prev = previousOf(address, hCall);
    if (prev.call) {
        RemoveCallFromQueue(address, prev.call);
        address->deviceCallState = DEVST_IDLE;
        if (prev.state == DEVST_DIALING || prev.state == DEVST_PROCEEDING) {
            prev.call->pendingCause = 3;
            CreateLineEvent(address, prev.call, PEVT_NORMAL_STATE, DEVT_FAIL, 0);
        }
        CreateLineEvent(address, prev.call, PEVT_NORMAL_STATE, DEVT_ONHOOK, 0);
    }
    if (prev.node && prev.node->connection) {
        TConnection* conn = prev.node->connection;
        ClearLineConnection(conn);
        if (prev.call)
            ClearCallConnection(conn);
    }
    return tapi::lineDeallocateCall(hCall);
}

void TVelTAPIEnvironment::ChangeCallState(TAddrObjNode* address, TCallObj* call, int32_t state) {
    if (!call)
        return;
    call->state = state;
    if (address && state > CALLST_NONE) {
        address->lastCall = call;
        if (state == CALLST_HELD)
            address->heldCall = call;
        else if (state == CALLST_CONNECTED && address->heldCall == call)
            address->heldCall = nullptr;
    }
}

void TVelTAPIEnvironment::RemoveCallFromQueue(TAddrObjNode* address, TCallObj* call) {
    if (!call || !address)
        return;
    if (address->lastCall == call)
        address->lastCall = nullptr;
    if (address->heldCall == call)
        address->heldCall = nullptr;
}

} // namespace ctdriver
