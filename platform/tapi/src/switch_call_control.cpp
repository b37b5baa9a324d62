// The switch's call control beyond making, answering and dropping: call privileges, hold and
// retrieve, dialling on a call at dial tone, call completion, and what an application asks about
// calls (the new calls of an address, the status of a call).
#include <cstring>

#include "switch.h"

namespace platform::tapisim {

namespace {

constexpr uint32_t kHeldStates =
    LINECALLSTATE_ONHOLD | LINECALLSTATE_ONHOLDPENDTRANSFER | LINECALLSTATE_ONHOLDPENDCONF;

} // namespace

std::optional<uint32_t> Switch::handleCall(HCALL call, HandleRef*& ref, Call*& c, bool owner) {
    ref = findHandle(call);
    if (!ref)
        return LINEERR_INVALCALLHANDLE;
    auto it = calls_.find(ref->callId);
    if (it == calls_.end())
        return LINEERR_INVALCALLHANDLE;
    if (owner && !(ref->privilege & LINECALLPRIVILEGE_OWNER))
        return LINEERR_NOTOWNER;
    c = &it->second;
    return std::nullopt;
}

uint32_t Switch::setCallPrivilege(HCALL call, uint32_t privilege) {
    logRequest("lineSetCallPrivilege", format("call=0x%X privilege=0x%X", call, privilege));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineSetCallPrivilege", -1, -1))
        return *e;
    HandleRef* ref = findHandle(call);
    if (!ref)
        return LINEERR_INVALCALLHANDLE;
    if (privilege != LINECALLPRIVILEGE_MONITOR && privilege != LINECALLPRIVILEGE_OWNER)
        return LINEERR_INVALPARAM;
    ref->privilege = privilege;
    return 0;
}

uint32_t Switch::hold(HCALL call) {
    logRequest("lineHold", format("call=0x%X", call));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineHold", -1, -1))
        return *e;
    HandleRef* ref = nullptr;
    Call* c = nullptr;
    if (auto e = handleCall(call, ref, c, true))
        return *e;
    if (c->ends[ref->end].state != LINECALLSTATE_CONNECTED)
        return LINEERR_INVALCALLSTATE;
    return startEndRequest("lineHold", call, [this](Call& held, size_t end) {
        if (held.ends[end].state == LINECALLSTATE_CONNECTED)
            setEndState(held, end, LINECALLSTATE_ONHOLD, 0);
    });
}

uint32_t Switch::unhold(HCALL call) {
    logRequest("lineUnhold", format("call=0x%X", call));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineUnhold", -1, -1))
        return *e;
    HandleRef* ref = nullptr;
    Call* c = nullptr;
    if (auto e = handleCall(call, ref, c, true))
        return *e;
    if (!(c->ends[ref->end].state & kHeldStates))
        return LINEERR_INVALCALLSTATE;
    return startEndRequest("lineUnhold", call, [this](Call& held, size_t end) {
        if (held.ends[end].state & kHeldStates)
            setEndState(held, end, LINECALLSTATE_CONNECTED, 0);
    });
}

uint32_t Switch::dial(HCALL call, const char* dest) {
    logRequest("lineDialA", format("call=0x%X dest=%s", call, dest ? dest : "null"));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineDialA", -1, -1))
        return *e;
    HandleRef* ref = nullptr;
    Call* c = nullptr;
    if (auto e = handleCall(call, ref, c, true))
        return *e;
    if (!dest || !*dest)
        return LINEERR_INVALADDRESS;
    const End& end = c->ends[ref->end];
    if (ref->end != 0 || end.origin != LINECALLORIGIN_OUTBOUND || end.state != LINECALLSTATE_DIALTONE)
        return LINEERR_INVALCALLSTATE;
    OpenLine* open = findOpen(ref->line);
    uint32_t callId = ref->callId;
    HLINEAPP app = open ? open->app : 0;
    std::string number = dest;
    return startRequest("lineDialA", app, [this, callId, app, number] {
        auto it = calls_.find(callId);
        if (it == calls_.end() || it->second.ends[0].state != LINECALLSTATE_DIALTONE)
            return;
        it->second.called = number;
        dialSteps(callId, app, 1, std::nullopt); // from dialling on
    });
}

uint32_t Switch::completeCall(HCALL call, uint32_t* completionId, uint32_t mode, uint32_t messageId) {
    logRequest("lineCompleteCall", format("call=0x%X mode=%u message=%u", call, mode, messageId));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineCompleteCall", -1, -1))
        return *e;
    HandleRef* ref = nullptr;
    Call* c = nullptr;
    if (auto e = handleCall(call, ref, c, true))
        return *e;
    if (mode != LINECALLCOMPLMODE_CAMPON && mode != LINECALLCOMPLMODE_CALLBACK &&
        mode != LINECALLCOMPLMODE_INTRUDE)
        return LINEERR_INVALPARAM;
    if (!completionId)
        return LINEERR_INVALPOINTER;
    uint32_t state = c->ends[ref->end].state;
    if (state != LINECALLSTATE_BUSY && state != LINECALLSTATE_RINGBACK)
        return LINEERR_INVALCALLSTATE;
    OpenLine* open = findOpen(ref->line);
    uint32_t request = startRequest("lineCompleteCall", open ? open->app : 0, nullptr);
    *completionId = request;
    return request;
}

uint32_t Switch::newCalls(HLINE line, uint32_t address, uint32_t select, LINECALLLIST* list) {
    logRequest("lineGetNewCalls", format("line=0x%X address=%u select=%u size=%u", line, address, select,
                                         list ? list->dwTotalSize : 0));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineGetNewCalls", -1, -1))
        return *e;
    OpenLine* open = findOpen(line);
    if (!open)
        return LINEERR_INVALLINEHANDLE;
    if (select != LINECALLSELECT_LINE && select != LINECALLSELECT_ADDRESS)
        return LINEERR_INVALPARAM;
    if (!list)
        return LINEERR_INVALPOINTER;
    if (!prepare(list))
        return LINEERR_STRUCTURETOOSMALL;
    std::vector<std::pair<uint32_t, size_t>> found; // call id, end
    for (auto& [id, c] : calls_)
        for (size_t i = 0; i < c.ends.size(); ++i) {
            const End& end = c.ends[i];
            if (end.deviceId == open->deviceId &&
                (select == LINECALLSELECT_LINE || end.addressId == address) &&
                end.state != LINECALLSTATE_IDLE && !end.handles.count(line))
                found.emplace_back(id, i);
        }
    uint32_t total = list->dwTotalSize;
    uint32_t needed = static_cast<uint32_t>(sizeof(LINECALLLIST) + found.size() * sizeof(HCALL));
    list->dwNeededSize = needed;
    list->dwUsedSize = sizeof(LINECALLLIST);
    // Handles are handed out only with the whole list.
    if (needed > total)
        return 0;
    auto* out = reinterpret_cast<uint8_t*>(list) + sizeof(LINECALLLIST);
    uint32_t privilege =
        (open->privileges & LINECALLPRIVILEGE_OWNER) ? LINECALLPRIVILEGE_OWNER : LINECALLPRIVILEGE_MONITOR;
    for (const auto& [id, i] : found) {
        HCALL handle = nextHandle_++;
        calls_[id].ends[i].handles[line] = handle;
        handles_[handle] = HandleRef{id, i, line, privilege};
        std::memcpy(out, &handle, sizeof handle);
        out += sizeof handle;
    }
    list->dwCallsNumEntries = static_cast<uint32_t>(found.size());
    list->dwCallsSize = static_cast<uint32_t>(found.size() * sizeof(HCALL));
    list->dwCallsOffset = found.empty() ? 0 : sizeof(LINECALLLIST);
    list->dwUsedSize = needed;
    return 0;
}

uint32_t Switch::callStatus(HCALL call, LINECALLSTATUS* status) {
    logRequest("lineGetCallStatus", format("call=0x%X size=%u", call, status ? status->dwTotalSize : 0));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineGetCallStatus", -1, -1))
        return *e;
    HandleRef* ref = nullptr;
    Call* c = nullptr;
    if (auto e = handleCall(call, ref, c, false))
        return *e;
    if (!status)
        return LINEERR_INVALPOINTER;
    if (!prepare(status))
        return LINEERR_STRUCTURETOOSMALL;
    status->dwNeededSize = status->dwUsedSize = sizeof(LINECALLSTATUS);
    status->dwCallState = c->ends[ref->end].state;
    status->dwCallPrivilege = ref->privilege;
    if (const Line* l = findLine(c->ends[ref->end].deviceId))
        status->dwCallFeatures = l->config.callFeatures;
    return 0;
}

bool Switch::setCallState(uint32_t callId, uint32_t state) {
    std::lock_guard lock(mutex_);
    auto it = calls_.find(callId);
    if (it == calls_.end() || state == 0 || (state & (state - 1)) || state > LINECALLSTATE_UNKNOWN)
        return false;
    setAllEnds(it->second, state, 0);
    return true;
}

std::vector<uint8_t> Switch::lastCallParams() const {
    std::lock_guard lock(mutex_);
    return lastCallParams_;
}

} // namespace platform::tapisim
