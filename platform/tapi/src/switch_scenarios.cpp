// Scenarios the switch plays on its own calls: the paced progress of an outgoing call,
// transfers, the provider's media-stream notices and lines the switch closes.
#include "switch.h"

namespace platform::tapisim {

namespace {

struct DialStep {
    const char* rule; // the reply rule that paces the step
    uint32_t state;
    bool optional; // only with dial steps on
};

constexpr DialStep kDialSteps[] = {
    {"dialtone", LINECALLSTATE_DIALTONE, true},
    {"dialing", LINECALLSTATE_DIALING, true},
    {"proceeding", LINECALLSTATE_PROCEEDING, false},
    {"ringback", LINECALLSTATE_RINGBACK, false},
};

constexpr uintptr_t kStreamAddress = 0x0100007F; // 127.0.0.1, the lowest byte first
constexpr uintptr_t kStreamPacketSize = 160;

} // namespace

void Switch::dialSteps(uint32_t callId, HLINEAPP app, size_t step, std::optional<uint32_t> changes) {
    for (; step < std::size(kDialSteps); ++step) {
        auto it = calls_.find(callId);
        if (it == calls_.end())
            return;
        Call& c = it->second;
        // A step that waited goes on only when nothing else moved the call meanwhile (the host
        // dropped it, the far end was busy).
        if (changes && *changes != c.changes)
            return;
        const DialStep& s = kDialSteps[step];
        if (s.optional && !dialSteps_)
            continue;
        ReplyRule rule;
        if (auto r = replies_.find(s.rule); r != replies_.end())
            rule = r->second;
        if (rule.mode == TAPISIM_REPLY_NEVER)
            return; // the call stays in the step before
        if (rule.mode == TAPISIM_REPLY_DELAY && !changes) {
            App* a = findApp(app);
            if (!a || !a->loop)
                return;
            uint32_t now = c.changes;
            a->loop->postDelayed(rule.delayMs, [this, callId, app, step, now] {
                std::lock_guard lock(mutex_);
                if (apps_.count(app))
                    dialSteps(callId, app, step, now);
            });
            return;
        }
        changes.reset();
        if (rule.mode == TAPISIM_REPLY_ERROR) {
            // The network refuses the call here, with the rule's error as the disconnect mode.
            setEndState(c, 0, LINECALLSTATE_DISCONNECTED,
                        rule.error ? rule.error : LINEDISCONNECTMODE_NORMAL);
            return;
        }
        if (s.state == LINECALLSTATE_RINGBACK) {
            if (auto where = findAddress(c.called)) {
                addFarEnd(c, *where, LINECALLORIGIN_INTERNAL, LINECALLSTATE_OFFERING);
            } else {
                c.externalParty = true;
            }
        }
        setEndState(c, 0, s.state, 0);
    }
}

bool Switch::transferCall(uint32_t callId, const std::string& to) {
    std::lock_guard lock(mutex_);
    auto it = calls_.find(callId);
    if (it == calls_.end())
        return false;
    auto where = findAddress(to);
    if (!where)
        return false;
    Call& c = it->second;
    size_t from = c.ends.size();
    for (size_t i = 0; i < c.ends.size() && from == c.ends.size(); ++i)
        if (c.ends[i].state == LINECALLSTATE_CONNECTED || c.ends[i].state == LINECALLSTATE_ONHOLD)
            from = i;
    if (from == c.ends.size())
        return false;
    const Line* source = findLine(c.ends[from].deviceId);
    if (!source || c.ends[from].addressId >= source->config.addresses.size())
        return false;
    const std::string transferring = source->config.addresses[c.ends[from].addressId];
    if (transferring == to)
        return false;
    // The party that stays on the call is the one the destination sees calling.
    if (c.caller == transferring)
        c.caller = c.connected.empty() ? c.called : c.connected;
    c.called = to;
    c.redirecting = transferring;
    c.reason = LINECALLREASON_TRANSFER;
    setEndState(c, from, LINECALLSTATE_IDLE, 0);
    addFarEnd(c, *where, c.externalParty ? LINECALLORIGIN_EXTERNAL : LINECALLORIGIN_INTERNAL,
              LINECALLSTATE_OFFERING);
    return true;
}

bool Switch::mediaStreams(uint32_t callId, bool start, uint32_t streams) {
    std::lock_guard lock(mutex_);
    auto it = calls_.find(callId);
    if (it == calls_.end() || (streams & 0x3) == 0 || (streams & ~0x3u) != 0)
        return false;
    // Each call has its own pair of ports, transmission even and reception odd.
    uintptr_t port = 20000 + 2 * (callId % 10000);
    for (const End& end : it->second.ends) {
        if (end.state == LINECALLSTATE_IDLE)
            continue;
        for (auto& [handle, open] : opens_) {
            if (open.deviceId != end.deviceId)
                continue;
            if (streams & 0x1)
                postMessage(open, handle, LINE_DEVSPECIFIC, start ? 1 : 2, kStreamAddress,
                            (port << 16) | kStreamPacketSize);
            if (streams & 0x2)
                postMessage(open, handle, LINE_DEVSPECIFIC, start ? 3 : 4, kStreamAddress,
                            ((port + 1) << 16) | kStreamPacketSize);
        }
    }
    return true;
}

bool Switch::closeLine(uint32_t deviceId) {
    std::lock_guard lock(mutex_);
    const Line* line = findLine(deviceId);
    if (!line)
        return false;
    closeOpens(deviceId);
    return true;
}

void Switch::closeOpens(uint32_t deviceId) {
    for (auto o = opens_.begin(); o != opens_.end();) {
        if (o->second.deviceId == deviceId) {
            postMessage(o->second, o->first, LINE_CLOSE, 0, 0, 0);
            o = opens_.erase(o);
        } else {
            ++o;
        }
    }
}

} // namespace platform::tapisim
