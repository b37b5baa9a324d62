// Call objects: reading call information, CallIDs, joining the two handles of an internal call,
// the party numbers and the connections between calls and addresses.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "environment.h"
#include "line_buffers.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

constexpr uint32_t kStatesOffered = LINECALLSTATE_OFFERING | LINECALLSTATE_ACCEPTED;
constexpr uint32_t kStatesRingingOut = LINECALLSTATE_RINGBACK | LINECALLSTATE_BUSY | LINECALLSTATE_PROCEEDING;
constexpr uint32_t kStatesPlacing = kStatesRingingOut | LINECALLSTATE_DIALTONE | LINECALLSTATE_DIALING;
constexpr uint32_t kStatesHeld =
    LINECALLSTATE_ONHOLD | LINECALLSTATE_ONHOLDPENDCONF | LINECALLSTATE_ONHOLDPENDTRANSFER;

// A text of the call information: at most 63 characters, never past the buffer's end.
void infoText(char (&dest)[kNameSize], const LINECALLINFO* info, uint32_t size, uint32_t offset) {
    std::memset(dest, 0, sizeof dest);
    uint32_t total = info->dwTotalSize;
    if (size == 0 || offset >= total)
        return;
    uint32_t n = std::min<uint32_t>(size, total - offset);
    n = std::min<uint32_t>(n, kNameSize - 1);
    const char* base = reinterpret_cast<const char*>(info) + offset;
    size_t len = strnlen(base, n);
    std::memcpy(dest, base, len);
}

void setSlot(TPartySlot& slot, const char* text, int32_t type, int32_t status) {
    copyName(slot.number, text);
    slot.type = type;
    slot.status = status;
}

void setText(TPartySlot& slot, const char* text) {
    copyName(slot.number, text);
}

} // namespace

LineBuffer<LINECALLINFO> TVelTAPIEnvironment::CTAPIGetCallInfo(uint32_t hCall) {
    bool first = true;
    return readGrowing<LINECALLINFO>(kCallInfoFirstGuess, [&](LINECALLINFO* info) {
        uint32_t r = tapi::lineGetCallInfoA(hCall, info);
        if (first && static_cast<int32_t>(r) < 0)
            trace::hex("lineGetCallInfo", r);
        first = false;
        return r;
    });
}

int32_t TVelTAPIEnvironment::NextCallID() {
    uint32_t next = static_cast<uint32_t>(callIdCounter) + 1u;
    int32_t id = static_cast<int32_t>(next);
    if (id < 0)
        id = 1;
    if ((id & 0x1D2D) == 0x1D2D)
        ++id;
    callIdCounter = id;
    return id;
}

TCallObj* TVelTAPIEnvironment::MergeCallID(const LINECALLINFO* info) {
    uint32_t s = info->dwAppSpecific;
    char number[kNameSize] = {};
    bool have = false;
    if ((info->dwConnectedIDFlags & LINECALLPARTYID_ADDRESS) && info->dwConnectedIDSize != 0) {
        trace::text("MergeCallID - Connected Identifier");
        infoText(number, info, info->dwConnectedIDSize, info->dwConnectedIDOffset);
        have = true;
    } else if (s & kStatesOffered) {
        trace::text("MergeCallID - Offering State");
        if ((info->dwCallerIDFlags & LINECALLPARTYID_ADDRESS) && info->dwCallerIDSize != 0) {
            infoText(number, info, info->dwCallerIDSize, info->dwCallerIDOffset);
            have = true;
        }
    } else if (s & kStatesRingingOut) {
        trace::text("MergeCallID - Ringback State");
        if ((info->dwCalledIDFlags & LINECALLPARTYID_ADDRESS) && info->dwCalledIDSize != 0) {
            infoText(number, info, info->dwCalledIDSize, info->dwCalledIDOffset);
            have = true;
        }
    }
    if (!have)
        return nullptr;
    TAddrObjNode* peer = lines.addressByName(number);
    if (!peer || !peer->lastCall)
        return nullptr;
    TCallObj* peerCall = peer->lastCall;
    TConnNode* node = peer->connections.findByCallId(peerCall->CallID);
    if (!node || !node->connection)
        return nullptr;
    TConnection* pc = node->connection;
    if (s == LINECALLSTATE_OFFERING) {
        if (pc->merged && peerCall->connections.Count() == 1)
            return nullptr;
        if (pc->state == DEVST_CONNECTED || pc->state == DEVST_HELD)
            return nullptr;
    }
    if (s & kStatesOffered) {
        if (peerCall->incoming)
            return nullptr;
    } else if (s & kStatesRingingOut) {
        if (peerCall->outgoing)
            return nullptr;
    } else {
        return nullptr;
    }
    pc->merged = 1;
    return peerCall;
}

void TVelTAPIEnvironment::CTAPIAddCallToQueue(TCallObj*& call, TAddrObjNode* address,
                                              const LINECALLINFO* info) {
    if (!call)
        call = MergeCallID(info);
    if (!call) {
        auto* c = new (std::nothrow) TCallObj;
        if (!c)
            return;
        c->CallID = NextCallID();
        c->state = CALLST_NONE;
        c->bearerMode = info->dwBearerMode;
        c->rate = info->dwRate;
        c->mediaMode = info->dwMediaMode;
        c->callParamFlags = info->dwCallParamFlags;
        c->dialParams[0] = info->DialParams.dwDialPause;
        c->dialParams[1] = info->DialParams.dwDialSpeed;
        c->dialParams[2] = info->DialParams.dwDigitDuration;
        c->dialParams[3] = info->DialParams.dwWaitForDialtone;
        c->origin = info->dwOrigin;
        c->trunk = info->dwTrunk;
        c->SCID = static_cast<int32_t>(info->dwCallID);
        calls.append(c);
        call = c;
        trace::dh("CALL_ASSIGN", "ACallID", c->CallID, "TCallID", info->dwCallID);
    }
    uint32_t s = info->dwAppSpecific;
    if (s & kStatesOffered)
        call->incoming = 1;
    else if (s & kStatesPlacing)
        call->outgoing = 1;
    if (info->dwCallerIDSize != 0)
        infoText(call->callerIdText, info, info->dwCallerIDSize, info->dwCallerIDOffset);
    if (info->dwCalledIDSize != 0)
        infoText(call->calledIdText, info, info->dwCalledIDSize, info->dwCalledIDOffset);
    CTAPISetCallProperties(call, info, address);
}

void TVelTAPIEnvironment::CTAPITrunkFormat(TPartySlot& slot, uint32_t trunk) {
    int digits = properties.TrunkDigits;
    if (digits < 0)
        digits = 0;
    if (digits > static_cast<int>(kNameSize) - 1)
        digits = kNameSize - 1;
    char text[kNameSize];
    std::snprintf(text, sizeof text, "%0*u", digits, trunk);
    setSlot(slot, text, 4, 0);
}

int TVelTAPIEnvironment::CopyRedirectingID(const LINECALLINFO* info, TPartySlot& slot) {
    if (info->dwRedirectingIDFlags != LINECALLPARTYID_UNKNOWN &&
        info->dwRedirectingIDFlags != LINECALLPARTYID_UNAVAIL && info->dwRedirectingIDSize != 0) {
        char text[kNameSize];
        infoText(text, info, info->dwRedirectingIDSize, info->dwRedirectingIDOffset);
        setSlot(slot, text, 0, 0);
        return 1;
    }
    slot = TPartySlot{};
    return 0;
}

void TVelTAPIEnvironment::CTAPISetCallProperties(TCallObj* call, const LINECALLINFO* info,
                                                 const TAddrObjNode* address) {
    if (!call || !info || !address)
        return;
    call->SCID = static_cast<int32_t>(info->dwCallID);
    const uint32_t s = info->dwAppSpecific;
    const bool offered = (s & kStatesOffered) != 0;
    const bool ringingOut = (s & kStatesRingingOut) != 0;
    const int32_t ext = (info->dwOrigin & LINECALLORIGIN_EXTERNAL) ? 1 : 0;
    const bool hasTrunk = info->dwTrunk != 0xFFFFFFFFu;
    const bool hasCaller = info->dwCallerIDSize != 0;
    const bool hasCalled = info->dwCalledIDSize != 0;
    const bool hasConnected = info->dwConnectedIDSize != 0;
    char caller[kNameSize], called[kNameSize], connected[kNameSize];
    infoText(caller, info, info->dwCallerIDSize, info->dwCallerIDOffset);
    infoText(called, info, info->dwCalledIDSize, info->dwCalledIDOffset);
    infoText(connected, info, info->dwConnectedIDSize, info->dwConnectedIDOffset);
    const char* own = address->name;
    TPartySlot* p = call->parties;

    TPartySlot& callerSlot = p[pCaller];
    if (callerSlot.type == -1) {
        if (ringingOut) {
            setSlot(callerSlot, own, 0, 0);
        } else if (offered) {
            if (hasTrunk)
                CTAPITrunkFormat(callerSlot, info->dwTrunk);
            else if (hasConnected)
                setText(callerSlot, connected);
            else if (hasCaller)
                setText(callerSlot, caller);
        } else if (info->dwOrigin & LINECALLORIGIN_EXTERNAL) {
            if (hasTrunk)
                CTAPITrunkFormat(callerSlot, info->dwTrunk);
        } else if (hasCaller) {
            setSlot(callerSlot, caller, 0, 0);
        }
    }

    TPartySlot& callee = p[pCallee];
    if (callee.type == -1) {
        if (offered) {
            setSlot(callee, own, 0, 0);
        } else if (ringingOut) {
            if (hasTrunk)
                CTAPITrunkFormat(callee, info->dwTrunk);
            else if (hasConnected)
                setText(callee, connected);
            else if (hasCalled)
                setText(callee, called);
        } else if (info->dwOrigin & LINECALLORIGIN_EXTERNAL) {
            setText(callee, own);
        } else if (hasCalled) {
            setSlot(callee, called, 0, 0);
        }
    }

    // The CLI and the DDI follow one rule, mirrored between incoming and outgoing calls: the
    // line API's number for the slot first; else, on a call in the slot's direction, the
    // connected number or the trunk; else, on a call the other way, this address.
    auto fillNumber = [&](TPartySlot& slot, bool hasNumber, const char* number, bool farSide, bool ownSide) {
        if (slot.type != -1 && slot.type != 4)
            return;
        if (hasNumber) {
            setSlot(slot, number, ext, 0);
        } else if (farSide) {
            if (hasConnected)
                setSlot(slot, connected, ext, 0);
            else if (slot.type == -1 && hasTrunk)
                CTAPITrunkFormat(slot, info->dwTrunk);
        } else if (ownSide && slot.number[0] == '\0') {
            setSlot(slot, own, 0, 0);
        }
    };

    TPartySlot& cli = p[pCLI];
    fillNumber(cli, hasCaller, caller, offered, ringingOut);

    TPartySlot& ocli = p[pOriginalCLI];
    if ((ocli.type == -1 && cli.type != -1) || (ocli.type == 4 && cli.type != 4 && cli.type != -1))
        ocli = cli;

    TPartySlot& ddi = p[pDDI];
    fillNumber(ddi, hasCalled, called, ringingOut, offered);

    TPartySlot& oddi = p[pOriginalDDI];
    if (oddi.type == -1) {
        if ((s & LINECALLSTATE_OFFERING) && callee.type != -1)
            oddi = callee;
        else if (ddi.type != -1)
            oddi = ddi;
    } else if (oddi.type == 4 && ddi.type != 4 && ddi.type != -1) {
        oddi = ddi;
    }

    if (s & kStatesHeld) {
        if (call->state != CALLST_HELD) {
            setSlot(p[pHoldingDevice], own, 0, 0);
            setSlot(p[pIDevice], own, 0, 0);
        }
    } else if ((s == LINECALLSTATE_DIALTONE || s == LINECALLSTATE_DIALING) && callerSlot.type == -1) {
        setSlot(callerSlot, own, 0, 0);
    }
}

// ---------------------------------------------------------------- connections

namespace {

// Files `connection` (a new one of `callId` on `address` when null) in `list`, which has none of
// `hCall`; null when memory ran out (a new connection is then not kept).
TConnection* fileConnection(TConnNodeList& list, TAddrObjNode* address, uint32_t hCall, int32_t callId,
                            TConnection* connection) {
    std::unique_ptr<TConnection> made;
    if (!connection) {
        made.reset(new (std::nothrow) TConnection);
        if (!made)
            return nullptr;
        connection = made.get();
        connection->callHandle = hCall;
        connection->callId = callId;
        copyName(connection->device, address->name);
        connection->deviceId = address->line ? address->line->dwPermanentLineID : 0;
        connection->addressId = address->addressId;
    }
    std::unique_ptr<TConnNode> node(new (std::nothrow) TConnNode);
    if (!node)
        return nullptr;
    node->connection = connection;
    list.append(node.release());
    // From here the connection belongs to the lists it is in (freed by the Clear*Connection).
    made.release();
    return connection;
}

} // namespace

TConnection* TVelTAPIEnvironment::AddLineConnection(TAddrObjNode* address, uint32_t hCall, int32_t callId,
                                                    int32_t state, TConnection* connection) {
    TConnNode* found = address->connections.findByCallHandle(hCall);
    TConnection* c =
        found ? found->connection : fileConnection(address->connections, address, hCall, callId, connection);
    if (!c)
        return nullptr;
    c->address = address;
    c->state = state;
    return c;
}

TConnection* TVelTAPIEnvironment::AddCallConnection(TCallObj* call, TAddrObjNode* address, uint32_t hCall,
                                                    TConnection* connection) {
    TConnNode* found = call->connections.findByCallHandle(hCall);
    TConnection* c = found ? found->connection
                           : fileConnection(call->connections, address, hCall, call->CallID, connection);
    if (!c)
        return nullptr;
    c->call = call;
    return c;
}

void TVelTAPIEnvironment::ClearLineConnection(TConnection* c) {
    if (!c)
        return;
    if (TAddrObjNode* a = c->address) {
        for (TConnNode* n = a->connections.first(); n; n = TConnNodeList::nextOf(n)) {
            if (n->connection == c) {
                a->connections.Erase(n);
                break;
            }
        }
    }
    c->address = nullptr;
    if (!c->call)
        delete c;
}

void TVelTAPIEnvironment::ClearCallConnection(TConnection* c) {
    if (!c)
        return;
    TCallObj* call = c->call;
    if (call) {
        for (TConnNode* n = call->connections.first(); n; n = TConnNodeList::nextOf(n)) {
            if (n->connection == c) {
                call->connections.Erase(n);
                break;
            }
        }
    }
    c->call = nullptr;
    if (!c->address)
        delete c;
    if (call && call->detachedFromAddresses())
        forgetCall(call);
}

void TVelTAPIEnvironment::forgetCall(TCallObj* call) {
    // Nothing may keep pointing at a call that is freed.
    for (TLineObjNode* l = lines.first(); l; l = TLineList::nextOf(l)) {
        if (l->lastCall == call)
            l->lastCall = nullptr;
        if (l->heldCall == call)
            l->heldCall = nullptr;
        for (TAddrObjNode* a = l->addresses.first(); a; a = TAddrList::nextOf(a)) {
            if (a->lastCall == call)
                a->lastCall = nullptr;
            if (a->heldCall == call)
                a->heldCall = nullptr;
        }
    }
    calls.Erase(call);
}

} // namespace ctdriver
