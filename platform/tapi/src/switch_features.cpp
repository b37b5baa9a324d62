// The switch's features beyond plain calls: hold, dialling, transfers, conferences, redirection,
// park, pickup, forwarding and the provider requests that stand for some of them.
#include <cstdio>
#include <cstring>

#include "switch.h"

namespace platform::tapisim {

namespace {

std::string text(const char* s) {
    return s ? s : "";
}

// A NUL-terminated text of a provider request at `offset`, at most `room` bytes.
std::string requestText(const uint8_t* params, uint32_t size, uint32_t offset, uint32_t room) {
    if (offset >= size)
        return {};
    uint32_t end = std::min(size, offset + room);
    const char* p = reinterpret_cast<const char*>(params + offset);
    return std::string(p, strnlen(p, end - offset));
}

uint32_t word(const uint8_t* params, uint32_t size, uint32_t index) {
    uint32_t v = 0;
    if ((index + 1) * 4 <= size)
        std::memcpy(&v, params + index * 4, 4);
    return v;
}

// Provider request types the switch acts on.
enum : uint32_t {
    kMessageWaiting = 1,
    kSwapHold = 6,
    kRedirectResetCalled = 7,
    kRedirectFacCmc = 12,
    kBlindTransferFacCmc = 13
};
constexpr uint32_t kLampOn = 16;

} // namespace

// ---------------------------------------------------------------- helpers

Switch::Call* Switch::callOf(HCALL call, size_t* end) {
    HandleRef* ref = nullptr;
    Call* c = nullptr;
    if (handleCall(call, ref, c, false))
        return nullptr;
    if (end)
        *end = ref->end;
    return c;
}

HCALL Switch::addEnd(Call& call, uint32_t deviceId, uint32_t addressId, uint32_t origin, HLINE line) {
    End end;
    end.deviceId = deviceId;
    end.addressId = addressId;
    end.origin = origin;
    HCALL handle = nextHandle_++;
    end.handles[line] = handle;
    call.ends.push_back(end);
    handles_[handle] = HandleRef{call.id, call.ends.size() - 1, line};
    return handle;
}

void Switch::addFarEnd(Call& call, std::pair<uint32_t, uint32_t> at, uint32_t origin, uint32_t state) {
    End end;
    end.deviceId = at.first;
    end.addressId = at.second;
    end.origin = origin;
    call.ends.push_back(end);
    setEndState(call, call.ends.size() - 1, state, 0);
}

HCALL Switch::newCallOn(HLINE line, uint32_t addressId, uint32_t origin) {
    const OpenLine* open = findOpen(line);
    const Line* l = open ? findLine(open->deviceId) : nullptr;
    if (!l || addressId >= l->config.addresses.size())
        return 0;
    Call c;
    c.id = nextCall_++;
    c.caller = l->config.addresses[addressId];
    uint32_t id = c.id;
    Call& stored = calls_[id] = std::move(c);
    return addEnd(stored, open->deviceId, addressId, origin, line);
}

void Switch::moveEnd(Call& call, size_t end, const std::string& dest, uint32_t reason) {
    const Line* from = findLine(call.ends[end].deviceId);
    if (from && call.ends[end].addressId < from->config.addresses.size())
        call.redirecting = from->config.addresses[call.ends[end].addressId];
    call.reason = reason;
    call.called = dest;
    if (auto where = findAddress(dest))
        addFarEnd(call, *where, call.externalParty ? LINECALLORIGIN_EXTERNAL : LINECALLORIGIN_INTERNAL,
                  LINECALLSTATE_OFFERING);
    // The call rings at its destination before it leaves here: the source end goes idle one turn
    // of the loop later (after the request's reply when the states come first).
    EventLoop* loop = nullptr;
    for (const auto& [handle, app] : apps_)
        if (app.loop && !loop)
            loop = app.loop;
    uint32_t callId = call.id;
    auto leave = [this, callId, end] {
        std::lock_guard lock(mutex_);
        auto it = calls_.find(callId);
        if (it != calls_.end() && end < it->second.ends.size())
            setEndState(it->second, end, LINECALLSTATE_IDLE, 0);
    };
    if (loop)
        loop->post(std::move(leave));
    else
        setEndState(call, end, LINECALLSTATE_IDLE, 0);
}

uint32_t Switch::startEndRequest(const char* function, HCALL call,
                                 std::function<void(Call&, size_t)> effect) {
    HandleRef* ref = findHandle(call);
    OpenLine* open = ref ? findOpen(ref->line) : nullptr;
    uint32_t callId = ref ? ref->callId : 0;
    size_t end = ref ? ref->end : 0;
    return startRequest(function, open ? open->app : 0, [this, callId, end, effect = std::move(effect)] {
        auto it = calls_.find(callId);
        if (it != calls_.end() && end < it->second.ends.size())
            effect(it->second, end);
    });
}

void Switch::postAddressState(uint32_t deviceId, uint32_t addressId, uint32_t states) {
    for (auto& [handle, open] : opens_)
        if (open.deviceId == deviceId)
            postMessage(open, handle, LINE_ADDRESSSTATE, addressId, states, 0);
}

// ---------------------------------------------------------------- swapping

uint32_t Switch::swapHold(HCALL active, HCALL held) {
    logRequest("lineSwapHold", format("active=0x%X held=0x%X", active, held));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineSwapHold", -1, -1))
        return *e;
    if (!callOf(active) || !callOf(held))
        return LINEERR_INVALCALLHANDLE;
    HandleRef heldRef = *findHandle(held);
    return startEndRequest("lineSwapHold", active, [this, heldRef](Call& target, size_t at) {
        setEndState(target, at, LINECALLSTATE_ONHOLD, 0);
        if (auto h = calls_.find(heldRef.callId); h != calls_.end())
            setEndState(h->second, heldRef.end, LINECALLSTATE_CONNECTED, 0);
    });
}

// ---------------------------------------------------------------- transfers and conferences

uint32_t Switch::setupTransfer(HCALL call, HCALL* consult) {
    logRequest("lineSetupTransferA", format("call=0x%X", call));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineSetupTransferA", -1, -1))
        return *e;
    size_t end;
    Call* c = callOf(call, &end);
    if (!c || !consult)
        return c ? LINEERR_INVALPOINTER : LINEERR_INVALCALLHANDLE;
    if (c->ends[end].state != LINECALLSTATE_CONNECTED)
        return LINEERR_INVALCALLSTATE;
    HandleRef ref = *findHandle(call);
    HCALL h = newCallOn(ref.line, c->ends[end].addressId, LINECALLORIGIN_OUTBOUND);
    if (!h)
        return LINEERR_INVALLINEHANDLE;
    *consult = h;
    return startEndRequest("lineSetupTransferA", call, [this, h](Call& target, size_t at) {
        setEndState(target, at, LINECALLSTATE_ONHOLDPENDTRANSFER, 0);
        size_t e;
        if (Call* k = callOf(h, &e))
            setEndState(*k, e, LINECALLSTATE_DIALTONE, 0);
    });
}

uint32_t Switch::completeTransfer(HCALL call, HCALL consult, HCALL* conference, uint32_t mode) {
    logRequest("lineCompleteTransfer", format("call=0x%X consult=0x%X mode=%u", call, consult, mode));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineCompleteTransfer", -1, -1))
        return *e;
    size_t end;
    Call* c = callOf(call, &end);
    if (!c || !callOf(consult))
        return LINEERR_INVALCALLHANDLE;
    if (mode != LINETRANSFERMODE_TRANSFER && mode != LINETRANSFERMODE_CONFERENCE)
        return LINEERR_INVALPARAM;
    HandleRef consultRef = *findHandle(consult);
    HCALL conf = 0;
    if (mode == LINETRANSFERMODE_CONFERENCE) {
        if (!conference)
            return LINEERR_INVALPOINTER;
        conf = newCallOn(findHandle(call)->line, c->ends[end].addressId, LINECALLORIGIN_CONFERENCE);
        *conference = conf;
    }
    return startEndRequest("lineCompleteTransfer", call, [this, consultRef, conf](Call& target, size_t at) {
        auto k = calls_.find(consultRef.callId);
        // Transfer: this device leaves both calls, which go on between their other parties.
        // Conference: both calls join the new conference call of this device.
        uint32_t state = conf ? LINECALLSTATE_CONFERENCED : LINECALLSTATE_IDLE;
        setEndState(target, at, state, 0);
        if (k != calls_.end())
            setEndState(k->second, consultRef.end, state, 0);
        size_t e;
        if (Call* cc = conf ? callOf(conf, &e) : nullptr)
            setEndState(*cc, e, LINECALLSTATE_CONNECTED, 0);
    });
}

uint32_t Switch::moveRequest(const char* function, HCALL call, const char* dest, uint32_t reason) {
    logRequest(function, format("call=0x%X dest=%s", call, quoted(dest).c_str()));
    std::lock_guard lock(mutex_);
    if (auto e = injected(function, -1, -1))
        return *e;
    size_t end;
    Call* c = callOf(call, &end);
    if (!c)
        return LINEERR_INVALCALLHANDLE;
    if (!dest || !*dest)
        return LINEERR_INVALADDRESS;
    // A blind transfer moves a call in talk or on hold; a redirect any call that is here.
    uint32_t s = c->ends[end].state;
    if (reason == LINECALLREASON_TRANSFER && s != LINECALLSTATE_CONNECTED && s != LINECALLSTATE_ONHOLD)
        return LINEERR_INVALCALLSTATE;
    std::string to = dest;
    return startEndRequest(function, call,
                           [this, to, reason](Call& target, size_t at) { moveEnd(target, at, to, reason); });
}

uint32_t Switch::blindTransfer(HCALL call, const char* dest) {
    return moveRequest("lineBlindTransferA", call, dest, LINECALLREASON_TRANSFER);
}

uint32_t Switch::redirect(HCALL call, const char* dest) {
    return moveRequest("lineRedirectA", call, dest, LINECALLREASON_REDIRECT);
}

uint32_t Switch::setupConference(HCALL call, HCALL* conference, HCALL* consult) {
    logRequest("lineSetupConferenceA", format("call=0x%X", call));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineSetupConferenceA", -1, -1))
        return *e;
    size_t end;
    Call* c = callOf(call, &end);
    if (!c)
        return LINEERR_INVALCALLHANDLE;
    if (!conference || !consult)
        return LINEERR_INVALPOINTER;
    if (c->ends[end].state != LINECALLSTATE_CONNECTED)
        return LINEERR_INVALCALLSTATE;
    HLINE line = findHandle(call)->line;
    uint32_t addressId = c->ends[end].addressId;
    HCALL conf = newCallOn(line, addressId, LINECALLORIGIN_CONFERENCE);
    HCALL cons = newCallOn(line, addressId, LINECALLORIGIN_OUTBOUND);
    *conference = conf;
    *consult = cons;
    return startEndRequest("lineSetupConferenceA", call, [this, conf, cons](Call& target, size_t at) {
        setEndState(target, at, LINECALLSTATE_CONFERENCED, 0);
        size_t e;
        if (Call* cc = callOf(conf, &e))
            setEndState(*cc, e, LINECALLSTATE_ONHOLDPENDCONF, 0);
        if (Call* k = callOf(cons, &e))
            setEndState(*k, e, LINECALLSTATE_DIALTONE, 0);
    });
}

uint32_t Switch::prepareAddToConference(HCALL conference, HCALL* consult) {
    logRequest("linePrepareAddToConferenceA", format("conference=0x%X", conference));
    std::lock_guard lock(mutex_);
    if (auto e = injected("linePrepareAddToConferenceA", -1, -1))
        return *e;
    size_t end;
    Call* c = callOf(conference, &end);
    if (!c)
        return LINEERR_INVALCALLHANDLE;
    if (!consult)
        return LINEERR_INVALPOINTER;
    HCALL cons = newCallOn(findHandle(conference)->line, c->ends[end].addressId, LINECALLORIGIN_OUTBOUND);
    *consult = cons;
    return startEndRequest("linePrepareAddToConferenceA", conference, [this, cons](Call& target, size_t at) {
        setEndState(target, at, LINECALLSTATE_ONHOLDPENDCONF, 0);
        size_t e;
        if (Call* k = callOf(cons, &e))
            setEndState(*k, e, LINECALLSTATE_DIALTONE, 0);
    });
}

uint32_t Switch::addToConference(HCALL conference, HCALL consult) {
    logRequest("lineAddToConference", format("conference=0x%X consult=0x%X", conference, consult));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineAddToConference", -1, -1))
        return *e;
    if (!callOf(conference) || !callOf(consult))
        return LINEERR_INVALCALLHANDLE;
    HandleRef consultRef = *findHandle(consult);
    return startEndRequest("lineAddToConference", conference, [this, consultRef](Call& target, size_t at) {
        if (auto k = calls_.find(consultRef.callId); k != calls_.end())
            setEndState(k->second, consultRef.end, LINECALLSTATE_CONFERENCED, 0);
        setEndState(target, at, LINECALLSTATE_CONNECTED, 0);
    });
}

// ---------------------------------------------------------------- park and pickup

uint32_t Switch::park(HCALL call, uint32_t mode, const char* dest) {
    logRequest("lineParkA", format("call=0x%X mode=%u dest=%s", call, mode, quoted(dest).c_str()));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineParkA", -1, -1))
        return *e;
    size_t end;
    Call* c = callOf(call, &end);
    if (!c)
        return LINEERR_INVALCALLHANDLE;
    if (mode != LINEPARKMODE_DIRECTED || !dest || !*dest)
        return LINEERR_INVALPARAM;
    if (c->ends[end].state != LINECALLSTATE_CONNECTED)
        return LINEERR_INVALCALLSTATE;
    std::string place = dest;
    return startEndRequest("lineParkA", call, [this, place](Call& target, size_t at) {
        parked_[place] = target.id;
        setEndState(target, at, LINECALLSTATE_IDLE, 0);
        // A park place that is an address of the switch holds the call where others see it.
        if (auto where = findAddress(place))
            addFarEnd(target, *where, LINECALLORIGIN_INTERNAL, LINECALLSTATE_ONHOLD);
    });
}

uint32_t Switch::unpark(HLINE line, uint32_t address, HCALL* call, const char* dest) {
    logRequest("lineUnparkA", format("line=0x%X address=%u dest=%s", line, address, quoted(dest).c_str()));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineUnparkA", -1, address))
        return *e;
    OpenLine* open = findOpen(line);
    if (!open)
        return LINEERR_INVALLINEHANDLE;
    if (!call)
        return LINEERR_INVALPOINTER;
    auto p = parked_.find(text(dest));
    if (p == parked_.end() || !calls_.count(p->second))
        return LINEERR_INVALADDRESS;
    Call& c = calls_[p->second];
    parked_.erase(p);
    c.reason = LINECALLREASON_UNPARK;
    HCALL h = addEnd(c, open->deviceId, address, LINECALLORIGIN_INTERNAL, line);
    *call = h;
    auto place = findAddress(text(dest));
    return startRequest("lineUnparkA", open->app, [this, h, place] {
        size_t e;
        Call* unparked = callOf(h, &e);
        if (!unparked)
            return;
        for (size_t i = 0; place && i < unparked->ends.size(); ++i)
            if (unparked->ends[i].deviceId == place->first && unparked->ends[i].addressId == place->second &&
                unparked->ends[i].state == LINECALLSTATE_ONHOLD)
                setEndState(*unparked, i, LINECALLSTATE_IDLE, 0);
        setEndState(*unparked, e, LINECALLSTATE_CONNECTED, 0);
    });
}

uint32_t Switch::pickup(HLINE line, uint32_t address, HCALL* call, const char* dest) {
    logRequest("linePickupA", format("line=0x%X address=%u dest=%s", line, address, quoted(dest).c_str()));
    std::lock_guard lock(mutex_);
    if (auto e = injected("linePickupA", -1, address))
        return *e;
    OpenLine* open = findOpen(line);
    if (!open)
        return LINEERR_INVALLINEHANDLE;
    if (!call)
        return LINEERR_INVALPOINTER;
    auto where = findAddress(text(dest));
    if (!where)
        return LINEERR_INVALADDRESS;
    for (auto& [id, c] : calls_) {
        for (size_t i = 0; i < c.ends.size(); ++i) {
            const End& ringing = c.ends[i];
            if (ringing.deviceId != where->first || ringing.addressId != where->second ||
                ringing.state != LINECALLSTATE_OFFERING)
                continue;
            c.reason = LINECALLREASON_PICKUP;
            HCALL h = addEnd(c, open->deviceId, address, ringing.origin, line);
            *call = h;
            uint32_t callId = id;
            return startRequest("linePickupA", open->app, [this, callId, i, h] {
                auto it = calls_.find(callId);
                if (it == calls_.end())
                    return;
                setEndState(it->second, i, LINECALLSTATE_IDLE, 0);
                size_t e;
                if (Call* picked = callOf(h, &e))
                    setEndState(*picked, e, LINECALLSTATE_CONNECTED, 0);
            });
        }
    }
    return LINEERR_INVALCALLSTATE;
}

// ---------------------------------------------------------------- forwarding

bool Switch::setForward(uint32_t deviceId, uint32_t addressId,
                        const std::vector<std::pair<uint32_t, std::string>>& entries) {
    std::lock_guard lock(mutex_);
    const Line* l = findLine(deviceId);
    if (!l || addressId >= l->config.addresses.size())
        return false;
    auto& list = forwards_[{deviceId, addressId}];
    list.clear();
    for (const auto& [mode, destination] : entries)
        list.push_back(ForwardEntry{mode, destination});
    postAddressState(deviceId, addressId, LINEADDRESSSTATE_FORWARD);
    return true;
}

uint32_t Switch::forward(HLINE line, uint32_t address, const void* list, uint32_t rings) {
    std::vector<ForwardEntry> entries;
    std::string shown;
    uint32_t bad = 0;
    if (list) {
        const auto* l = static_cast<const LINEFORWARDLIST*>(list);
        const uint8_t* base = static_cast<const uint8_t*>(list);
        uint32_t total = l->dwTotalSize;
        if (total < 8 || l->dwNumEntries > (total - 8) / sizeof(LINEFORWARD))
            bad = LINEERR_INVALPARAM;
        for (uint32_t i = 0; !bad && i < l->dwNumEntries; ++i) {
            LINEFORWARD f;
            std::memcpy(&f, base + 8 + i * sizeof(LINEFORWARD), sizeof f);
            ForwardEntry e{f.dwForwardMode, {}};
            if (f.dwDestAddressSize) {
                if (f.dwDestAddressOffset > total || f.dwDestAddressSize > total - f.dwDestAddressOffset) {
                    bad = LINEERR_INVALPARAM;
                    break;
                }
                const char* p = reinterpret_cast<const char*>(base + f.dwDestAddressOffset);
                e.destination.assign(p, strnlen(p, f.dwDestAddressSize));
            }
            shown += format(" %X:%s", e.mode, quoted(e.destination.c_str()).c_str());
            entries.push_back(e);
        }
    }
    logRequest("lineForwardA", format("line=0x%X address=%u rings=%u entries=%s%s", line, address, rings,
                                      list ? std::to_string(entries.size()).c_str() : "none", shown.c_str()));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineForwardA", -1, address))
        return *e;
    OpenLine* open = findOpen(line);
    if (!open)
        return LINEERR_INVALLINEHANDLE;
    if (bad)
        return bad;
    uint32_t deviceId = open->deviceId;
    return startRequest("lineForwardA", open->app, [this, deviceId, address, entries] {
        forwards_[{deviceId, address}] = entries;
        postAddressState(deviceId, address, LINEADDRESSSTATE_FORWARD);
    });
}

uint32_t Switch::addressStatus(HLINE line, uint32_t address, LINEADDRESSSTATUS* status) {
    logRequest("lineGetAddressStatusA",
               format("line=0x%X address=%u size=%u", line, address, status ? status->dwTotalSize : 0));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineGetAddressStatusA", -1, address))
        return *e;
    OpenLine* open = findOpen(line);
    if (!open)
        return LINEERR_INVALLINEHANDLE;
    if (!status)
        return LINEERR_INVALPOINTER;
    uint32_t total = status->dwTotalSize;
    if (total < sizeof(LINEADDRESSSTATUS)) {
        status->dwNeededSize = sizeof(LINEADDRESSSTATUS);
        return LINEERR_STRUCTURETOOSMALL;
    }
    std::memset(reinterpret_cast<uint8_t*>(status) + 4, 0, sizeof(LINEADDRESSSTATUS) - 4);
    const std::vector<ForwardEntry>& entries = forwards_[{open->deviceId, address}];
    uint32_t needed = sizeof(LINEADDRESSSTATUS) + static_cast<uint32_t>(entries.size() * sizeof(LINEFORWARD));
    for (const ForwardEntry& e : entries)
        needed += e.destination.empty() ? 0 : static_cast<uint32_t>(e.destination.size() + 1);
    status->dwNeededSize = needed;
    status->dwUsedSize = sizeof(LINEADDRESSSTATUS);
    if (needed > total)
        return 0;
    uint8_t* base = reinterpret_cast<uint8_t*>(status);
    uint32_t table = sizeof(LINEADDRESSSTATUS);
    uint32_t texts = table + static_cast<uint32_t>(entries.size() * sizeof(LINEFORWARD));
    for (size_t i = 0; i < entries.size(); ++i) {
        LINEFORWARD f{};
        f.dwForwardMode = entries[i].mode;
        if (!entries[i].destination.empty()) {
            f.dwDestAddressSize = static_cast<uint32_t>(entries[i].destination.size() + 1);
            f.dwDestAddressOffset = texts;
            std::memcpy(base + texts, entries[i].destination.c_str(), f.dwDestAddressSize);
            texts += f.dwDestAddressSize;
        }
        std::memcpy(base + table + i * sizeof(LINEFORWARD), &f, sizeof f);
    }
    status->dwForwardNumEntries = static_cast<uint32_t>(entries.size());
    status->dwForwardSize = static_cast<uint32_t>(entries.size() * sizeof(LINEFORWARD));
    status->dwForwardOffset = entries.empty() ? 0 : table;
    status->dwUsedSize = needed;
    return 0;
}

// ---------------------------------------------------------------- provider requests

void Switch::devSpecificEffect(HCALL call, uint32_t deviceId, const uint8_t* params, uint32_t size) {
    switch (word(params, size, 0)) {
    case kMessageWaiting: {
        bool on = word(params, size, 1) == kLampOn;
        if (messageWaiting_[deviceId] == on)
            return;
        messageWaiting_[deviceId] = on;
        for (auto& [handle, open] : opens_)
            if (open.deviceId == deviceId)
                postMessage(open, handle, LINE_LINEDEVSTATE,
                            on ? LINEDEVSTATE_MSGWAITON : LINEDEVSTATE_MSGWAITOFF, 0, 0);
        return;
    }
    case kSwapHold: {
        size_t end;
        Call* current = callOf(call, &end);
        auto held = calls_.find(word(params, size, 1));
        if (!current || held == calls_.end())
            return;
        uint32_t device = current->ends[end].deviceId;
        setEndState(*current, end, LINECALLSTATE_ONHOLD, 0);
        for (size_t i = 0; i < held->second.ends.size(); ++i)
            if (held->second.ends[i].deviceId == device)
                setEndState(held->second, i, LINECALLSTATE_CONNECTED, 0);
        return;
    }
    case kRedirectResetCalled:
    case kRedirectFacCmc:
    case kBlindTransferFacCmc: {
        size_t end;
        Call* c = callOf(call, &end);
        if (!c)
            return;
        uint32_t reason =
            word(params, size, 0) == kBlindTransferFacCmc ? LINECALLREASON_TRANSFER : LINECALLREASON_REDIRECT;
        moveEnd(*c, end,
                requestText(params, size, 4, word(params, size, 0) == kRedirectResetCalled ? 28 : 49),
                reason);
        return;
    }
    default:
        return;
    }
}

} // namespace platform::tapisim

// ---------------------------------------------------------------- the line API's names

using platform::tapisim::Switch;

extern "C" {

uint32_t lineSwapHold(HCALL hActiveCall, HCALL hHeldCall) {
    return Switch::instance().swapHold(hActiveCall, hHeldCall);
}
uint32_t lineSetupTransferA(HCALL hCall, HCALL* lphConsultCall, const void*) {
    return Switch::instance().setupTransfer(hCall, lphConsultCall);
}
uint32_t lineCompleteTransfer(HCALL hCall, HCALL hConsultCall, HCALL* lphConfCall, uint32_t dwTransferMode) {
    return Switch::instance().completeTransfer(hCall, hConsultCall, lphConfCall, dwTransferMode);
}
uint32_t lineBlindTransferA(HCALL hCall, const char* lpszDestAddress, uint32_t) {
    return Switch::instance().blindTransfer(hCall, lpszDestAddress);
}
uint32_t lineRedirectA(HCALL hCall, const char* lpszDestAddress, uint32_t) {
    return Switch::instance().redirect(hCall, lpszDestAddress);
}
uint32_t lineSetupConferenceA(HCALL hCall, HLINE, HCALL* lphConfCall, HCALL* lphConsultCall, uint32_t,
                              const void*) {
    return Switch::instance().setupConference(hCall, lphConfCall, lphConsultCall);
}
uint32_t linePrepareAddToConferenceA(HCALL hConfCall, HCALL* lphConsultCall, const void*) {
    return Switch::instance().prepareAddToConference(hConfCall, lphConsultCall);
}
uint32_t lineAddToConference(HCALL hConfCall, HCALL hConsultCall) {
    return Switch::instance().addToConference(hConfCall, hConsultCall);
}
uint32_t lineParkA(HCALL hCall, uint32_t dwParkMode, const char* lpszDirAddress, void*) {
    return Switch::instance().park(hCall, dwParkMode, lpszDirAddress);
}
uint32_t lineUnparkA(HLINE hLine, uint32_t dwAddressID, HCALL* lphCall, const char* lpszDestAddress) {
    return Switch::instance().unpark(hLine, dwAddressID, lphCall, lpszDestAddress);
}
uint32_t linePickupA(HLINE hLine, uint32_t dwAddressID, HCALL* lphCall, const char* lpszDestAddress,
                     const char*) {
    return Switch::instance().pickup(hLine, dwAddressID, lphCall, lpszDestAddress);
}
uint32_t lineForwardA(HLINE hLine, uint32_t, uint32_t dwAddressID, const void* lpForwardList,
                      uint32_t dwNumRingsNoAnswer, HCALL*, const void*) {
    return Switch::instance().forward(hLine, dwAddressID, lpForwardList, dwNumRingsNoAnswer);
}
uint32_t lineGetAddressStatusA(HLINE hLine, uint32_t dwAddressID, void* lpAddressStatus) {
    return Switch::instance().addressStatus(hLine, dwAddressID,
                                            static_cast<LINEADDRESSSTATUS*>(lpAddressStatus));
}

} // extern "C"
