// The 1.4 build's own processing where it differs from the 2.x build as a whole: the login over
// lineInitialize, and the call states and provider notices of a line API without the 2.x
// structures. Everything else is shared with the 2.x build.
#ifdef CTDRIVER_TAPI14

#include <cstdlib>
#include <cstring>

#include "environment.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

constexpr int32_t kStreamBits = 0x1 | 0x2;

TConnection* connectionOf(TAddrObjNode* address, uint32_t hCall) {
    TConnNode* n = address->connections.findByCallHandle(hCall);
    return n ? n->connection : nullptr;
}

void setDeviceCallState(TLineObjNode* line, TAddrObjNode* address, int32_t state) {
    if (line)
        line->deviceCallState = state;
    address->deviceCallState = state;
}

} // namespace

uint32_t TVelTAPIEnvironment::initializeSession() {
    bool retrying = false;
    uint64_t retryStart = 0;
    uint32_t numDevs = 0;
    while (true) {
        uint32_t r = tapi::lineInitialize(&usageHandle, nullptr, &TVelTAPIEnvironment::LineCallBackProc,
                                          appName, &numDevs);
        if (r == LINEERR_REINIT) {
            // Let one round of the thread's messages run, then ask again at once.
            uint64_t now = platform::tickCount();
            if (platform::EventLoop* loop = platform::EventLoop::current())
                loop->processPendingOnce(now);
            if (!retrying) {
                retrying = true;
                retryStart = now;
            } else if (now - retryStart > kReinitRetryPeriodMs) {
                loggedIn = 0;
                usageHandle = 0;
                return LINEERR_REINIT;
            }
            continue;
        }
        if (r != 0) {
            loggedIn = 0;
            usageHandle = 0;
            return r;
        }
        for (uint32_t d = 0; d < numDevs; ++d) {
            if (DiscoverLine(d) == LINEERR_NOMEM)
                return LINEERR_NOMEM;
        }
        return 0;
    }
}

// Park, pickup and conference causes of a connected or held call; without any of them the
// pending cause stays as it is.
void TVelTAPIEnvironment::ConnectedCause14(TCallObj* call, const LINECALLINFO* info, bool reminder) {
    const uint32_t r = info->dwReason;
    if (reminder && (r & LINECALLREASON_REMINDER)) {
        call->pendingCause = 27;
    } else if (r & (LINECALLREASON_PARKED | LINECALLREASON_UNPARK)) {
        call->pendingCause = 25;
        CopyRedirectingID(info, call->parties[pIDevice]);
    } else if (r & LINECALLREASON_PICKUP) {
        call->pendingCause = 11;
        CopyRedirectingID(info, call->parties[pIDevice]);
    }
    if (info->dwOrigin & LINECALLORIGIN_CONFERENCE) {
        call->pendingCause = 17;
        call->conferenceCall = 1;
    }
}

void TVelTAPIEnvironment::ProcessLineCallStateAccepted(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                                       TAddrObjNode* address) {
    TConnection* previous = connectionOf(address, hCall);
    TCallObj* call = previous ? previous->call : nullptr;
    CTAPIAddCallToQueue(call, address, info);
    if (!call)
        return;
    if (call->parties[pCallee].type != -1)
        ownParty(call->parties[pCallee], address->name);
    ChangeCallState(address, call, CALLST_RINGING);
    setDeviceCallState(line, address, DEVST_OFFERING);
    // This is where the 1.4 build tells the host of an incoming call.
    CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_RINGINGIN, 0);
    TConnection* c = AddLineConnection(address, hCall, call->CallID, DEVST_OFFERING, nullptr);
    AddCallConnection(call, address, hCall, c);
}

void TVelTAPIEnvironment::ProcessLineCallStateConnected14(uint32_t hCall, LINECALLINFO* info,
                                                          TLineObjNode* line, TAddrObjNode* address) {
    TConnection* previous = connectionOf(address, hCall);
    const int32_t previousState = previous ? previous->state : DEVST_NONE;
    const int32_t previousStreams = previous ? previous->mediaStreams : 0;
    TCallObj* call = previous ? previous->call : nullptr;
    CTAPIAddCallToQueue(call, address, info);
    if (!call)
        return;
    const bool heldElsewhere =
        call->state == CALLST_HELD && std::strcmp(call->parties[pHoldingDevice].number, address->name) != 0;
    if (!heldElsewhere) {
        ChangeCallState(address, call, CALLST_CONNECTED);
        setDeviceCallState(line, address, DEVST_CONNECTED);
        ConnectedCause14(call, info, false);
        // A call offered here waits for its media to start (the provider's notice).
        if (!previous || (previousState != DEVST_CONNECTED && (previousStreams & kStreamBits)))
            CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_CONNECTED, 0);
    }
    TConnection* c = AddLineConnection(address, hCall, call->CallID, DEVST_CONNECTED, nullptr);
    AddCallConnection(call, address, hCall, c);
}

void TVelTAPIEnvironment::ProcessLineCallStateOnHold14(uint32_t hCall, LINECALLINFO* info, TLineObjNode* line,
                                                       TAddrObjNode* address) {
    TConnection* previous = connectionOf(address, hCall);
    const int32_t previousState = previous ? previous->state : DEVST_NONE;
    TCallObj* call = previous ? previous->call : nullptr;
    CTAPIAddCallToQueue(call, address, info);
    if (!call)
        return;
    const bool repeated =
        call->state == CALLST_HELD && std::strcmp(call->parties[pHoldingDevice].number, address->name) == 0;
    if (!repeated) {
        ChangeCallState(address, call, CALLST_HELD);
        setDeviceCallState(line, address, DEVST_HELD);
        ConnectedCause14(call, info, true);
        const uint32_t s = info->dwAppSpecific;
        const int32_t pendingKind =
            (s == LINECALLSTATE_ONHOLDPENDTRANSFER || s == LINECALLSTATE_ONHOLDPENDCONF) ? -1 : 0;
        if (previousState != DEVST_HELD)
            CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_ONHOLD, pendingKind);
    }
    TConnection* c = AddLineConnection(address, hCall, call->CallID, DEVST_HELD, nullptr);
    AddCallConnection(call, address, hCall, c);
}

int32_t TVelTAPIEnvironment::ProcessDeviceSpecific14(uint32_t hDevice, uintptr_t p1) {
    // Only the start of media transmission means something here.
    if ((p1 & 0xFF) != 1)
        return 0;
    TLineObjNode* line = lines.lineByHandle(hDevice);
    if (!line)
        return 0;
    TAddrObjNode* address = line->addressById(0);
    TCallObj* call = address ? address->lastCall : nullptr;
    if (!call)
        return 0;
    TConnection* c = nullptr;
    for (TConnNode* n = call->connections.first(); n && !c; n = TConnNodeList::nextOf(n))
        if (n->connection && n->connection->address == address)
            c = n->connection;
    if (!c || (c->mediaStreams & 0x1))
        return 0;
    c->mediaStreams |= 0x1;
    if (c->state == DEVST_CONNECTED)
        CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_CONNECTED, 0);
    return 0;
}

} // namespace ctdriver

#endif
