#include "switch.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace platform::tapisim {

namespace {

constexpr uint32_t kSwitchApiVersion = 0x00020002;
constexpr size_t kMaxLogLines = 20000;
constexpr uint32_t kDtmf = 0x2;

} // namespace

std::string format(const char* fmt, ...) {
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

std::string quoted(const char* text) {
    if (!text)
        return "null";
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            out += format("\\x%02X", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

namespace {

// Fills the variable part of a structure behind its fixed part, as far as it fits.
class VarFiller {
public:
    VarFiller(void* base, uint32_t fixedSize)
        : base_(static_cast<uint8_t*>(base)), total_(*static_cast<uint32_t*>(base)), used_(fixedSize),
          needed_(fixedSize) {}
    void bytes(uint32_t& size, uint32_t& offset, const void* data, uint32_t length) {
        needed_ += length;
        if (length && used_ + length <= total_) {
            std::memcpy(base_ + used_, data, length);
            size = length;
            offset = used_;
            used_ += length;
        } else {
            size = 0;
            offset = 0;
        }
    }
    void text(uint32_t& size, uint32_t& offset, const std::string& s) {
        if (s.empty()) {
            size = offset = 0;
            return;
        }
        std::string withNul = s;
        withNul.push_back('\0');
        bytes(size, offset, withNul.data(), static_cast<uint32_t>(withNul.size()));
    }
    void finish(uint32_t& neededSize, uint32_t& usedSize) const {
        neededSize = needed_;
        usedSize = used_;
    }

private:
    uint8_t* base_;
    uint32_t total_;
    uint32_t used_;
    uint32_t needed_;
};

} // namespace

Switch& Switch::instance() {
    // Never destroyed: messages may still be posted while the process exits.
    static Switch* s = new Switch;
    return *s;
}

Switch::Switch() = default;
Switch::~Switch() {
    removeWaveDevices();
}

// ---------------------------------------------------------------- control

void Switch::reset() {
    std::lock_guard lock(mutex_);
    removeWaveDevices();
    lines_.clear();
    nextDevice_ = 0;
    opens_.clear();
    calls_.clear();
    handles_.clear();
    inService_ = true;
    dialSteps_ = false;
    statesFirst_ = false;
    forwards_.clear();
    parked_.clear();
    messageWaiting_.clear();
    lastCallParams_.clear();
    replies_.clear();
    fails_.clear();
    log_.clear();
}

int Switch::addLine(const LineConfig& config) {
    std::lock_guard lock(mutex_);
    uint32_t id = nextDevice_++;
    Line& line = lines_[id];
    line.deviceId = id;
    line.config = config;
    if (line.config.permanentId == 0)
        line.config.permanentId = 0x1000 + id;
    if (line.config.waveIn < 0)
        line.config.waveIn = static_cast<int32_t>(id);
    if (line.config.waveOut < 0)
        line.config.waveOut = static_cast<int32_t>(id);
    addWaveDevices(line);
    for (auto& [handle, app] : apps_)
        postToApp(handle, 0, LINE_CREATE, 0, id, 0, 0);
    return static_cast<int>(id);
}

bool Switch::removeLine(uint32_t deviceId) {
    std::lock_guard lock(mutex_);
    auto it = lines_.find(deviceId);
    if (it == lines_.end() || it->second.removed)
        return false;
    it->second.removed = true;
    closeOpens(deviceId);
    for (auto& [handle, app] : apps_)
        postToApp(handle, 0, LINE_REMOVE, 0, deviceId, 0, 0);
    return true;
}

bool Switch::setAddressText(uint32_t deviceId, uint32_t addressId, const std::string& text) {
    std::lock_guard lock(mutex_);
    auto it = lines_.find(deviceId);
    if (it == lines_.end() || it->second.removed)
        return false;
    auto& addresses = it->second.config.addresses;
    if (addressId > addresses.size() || addressId > 255)
        return false;
    if (addressId == addresses.size())
        addresses.push_back(text);
    else
        addresses[addressId] = text;
    return true;
}

int Switch::incomingCall(const std::string& from, const std::string& to, uint32_t trunk, uint32_t reason,
                         const std::string& redirecting) {
    std::lock_guard lock(mutex_);
    if (!inService_)
        return -1;
    auto where = findAddress(to);
    if (!where)
        return -1;
    Call call;
    call.id = nextCall_++;
    call.caller = from;
    call.called = to;
    call.trunk = trunk;
    call.reason = reason ? reason : LINECALLREASON_DIRECT;
    call.redirecting = redirecting;
    call.externalParty = true;
    End end;
    end.deviceId = where->first;
    end.addressId = where->second;
    end.origin = LINECALLORIGIN_EXTERNAL;
    call.ends.push_back(end);
    uint32_t id = call.id;
    Call& stored = calls_[id] = std::move(call);
    setEndState(stored, 0, LINECALLSTATE_OFFERING, 0);
    return static_cast<int>(id);
}

bool Switch::farAnswer(uint32_t callId) {
    std::lock_guard lock(mutex_);
    auto it = calls_.find(callId);
    if (it == calls_.end())
        return false;
    Call& call = it->second;
    bool changed = false;
    for (size_t i = 0; i < call.ends.size(); ++i) {
        uint32_t s = call.ends[i].state;
        if (s != LINECALLSTATE_CONNECTED && s != LINECALLSTATE_IDLE && s != LINECALLSTATE_DISCONNECTED) {
            setEndState(call, i, LINECALLSTATE_CONNECTED, 0);
            changed = true;
        }
    }
    call.externalAnswered = call.externalParty;
    return changed;
}

bool Switch::farBusy(uint32_t callId, bool trunk) {
    std::lock_guard lock(mutex_);
    auto it = calls_.find(callId);
    if (it == calls_.end())
        return false;
    Call& call = it->second;
    if (call.ends.empty() || call.ends[0].origin != LINECALLORIGIN_OUTBOUND)
        return false;
    uint32_t s = call.ends[0].state;
    if (s == LINECALLSTATE_IDLE || s == LINECALLSTATE_DISCONNECTED || s == LINECALLSTATE_CONNECTED ||
        s == LINECALLSTATE_BUSY)
        return false;
    // The called station stops ringing: its end goes idle.
    for (size_t i = 1; i < call.ends.size(); ++i)
        if (call.ends[i].state != LINECALLSTATE_IDLE)
            setEndState(call, i, LINECALLSTATE_IDLE, 0);
    setEndState(call, 0, LINECALLSTATE_BUSY, trunk ? LINEBUSYMODE_TRUNK : LINEBUSYMODE_STATION);
    call.externalParty = false;
    return true;
}

void Switch::setDialSteps(bool on) {
    std::lock_guard lock(mutex_);
    dialSteps_ = on;
}

void Switch::setStatesFirst(bool on) {
    std::lock_guard lock(mutex_);
    statesFirst_ = on;
}

bool Switch::farDrop(uint32_t callId, uint32_t mode) {
    std::lock_guard lock(mutex_);
    auto it = calls_.find(callId);
    if (it == calls_.end())
        return false;
    Call& call = it->second;
    for (size_t i = 0; i < call.ends.size(); ++i) {
        if (call.ends[i].state != LINECALLSTATE_IDLE && call.ends[i].state != LINECALLSTATE_DISCONNECTED)
            farPartyLeft(call, i, mode ? mode : LINEDISCONNECTMODE_NORMAL);
    }
    call.externalParty = false;
    return true;
}

bool Switch::sendDigits(uint32_t callId, const std::string& digits) {
    std::lock_guard lock(mutex_);
    auto it = calls_.find(callId);
    if (it == calls_.end())
        return false;
    for (End& end : it->second.ends) {
        if (end.state != LINECALLSTATE_CONNECTED)
            continue;
        for (auto& [line, call] : end.handles) {
            OpenLine* open = findOpen(line);
            HandleRef* ref = findHandle(call);
            if (!open || !ref || !(ref->digitModes & (kDtmf | LINEDIGITMODE_DTMFEND)))
                continue;
            uint32_t mode = (ref->digitModes & kDtmf) ? kDtmf : LINEDIGITMODE_DTMFEND;
            for (unsigned char d : digits)
                postMessage(*open, call, LINE_MONITORDIGITS, d, mode, 0);
        }
    }
    return true;
}

bool Switch::providerNotice(uint32_t deviceId, uintptr_t p1, uintptr_t p2, uintptr_t p3) {
    std::lock_guard lock(mutex_);
    if (!findLine(deviceId))
        return false;
    for (auto& [handle, open] : opens_)
        if (open.deviceId == deviceId)
            postMessage(open, handle, LINE_DEVSPECIFIC, p1, p2, p3);
    return true;
}

bool Switch::callInfoChanged(uint32_t callId, uint32_t states, const std::string* caller,
                             const std::string* called, const std::string* connected) {
    std::lock_guard lock(mutex_);
    auto c = calls_.find(callId);
    if (c == calls_.end())
        return false;
    if (caller)
        c->second.caller = *caller;
    if (called)
        c->second.called = *called;
    if (connected)
        c->second.connected = *connected;
    for (const End& end : c->second.ends)
        for (const auto& [lineHandle, handle] : end.handles)
            if (const OpenLine* open = findOpen(lineHandle))
                postMessage(*open, handle, LINE_CALLINFO, states, 0, 0);
    return true;
}

void Switch::postRaw(uint32_t device, uint32_t message, uintptr_t p1, uintptr_t p2, uintptr_t p3) {
    std::lock_guard lock(mutex_);
    for (const auto& [handle, app] : apps_)
        postToApp(handle, device, message, 0, p1, p2, p3);
}

void Switch::setInService(bool inService) {
    std::lock_guard lock(mutex_);
    if (inService_ == inService)
        return;
    inService_ = inService;
    for (auto& [handle, open] : opens_)
        postMessage(open, handle, LINE_LINEDEVSTATE,
                    inService ? LINEDEVSTATE_INSERVICE : LINEDEVSTATE_OUTOFSERVICE, 0, 0);
}

bool Switch::setReply(const std::string& function, int mode, uint32_t delayMs, uint32_t error) {
    if (mode < TAPISIM_REPLY_NOW || mode > TAPISIM_REPLY_NEVER)
        return false;
    std::lock_guard lock(mutex_);
    replies_[function] = ReplyRule{mode, delayMs, error};
    return true;
}

void Switch::fail(const std::string& function, int32_t device, int32_t address, int32_t count,
                  uint32_t error) {
    std::lock_guard lock(mutex_);
    if (count == 0) {
        std::erase_if(fails_, [&](const FailRule& r) { return r.function == function; });
        return;
    }
    fails_.push_back(FailRule{function, device, address, count, error});
}

std::vector<std::string> Switch::log() const {
    std::lock_guard lock(mutex_);
    return {log_.begin(), log_.end()};
}

void Switch::clearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

void Switch::setRequestHook(tapisim_request_hook hook, void* context) {
    std::lock_guard lock(mutex_);
    hook_ = hook;
    hookContext_ = context;
}

void Switch::setWaveBinder(tapisim_wave_binder binder, void* context) {
    std::lock_guard lock(mutex_);
    binder_ = binder;
    binderContext_ = context;
}

// ---------------------------------------------------------------- helpers

void Switch::logRequest(const char* function, const std::string& args) {
    tapisim_request_hook hook;
    void* context;
    {
        std::lock_guard lock(mutex_);
        // A request through a 1.4 entry point is logged under that name.
        const std::string name = entryName_ ? entryName_ : function;
        log_.push_back(args.empty() ? name : name + " " + args);
        if (log_.size() > kMaxLogLines)
            log_.pop_front();
        hook = hook_;
        context = hookContext_;
    }
    if (hook)
        hook(function, context);
}

std::optional<uint32_t> Switch::injected(const char* function, int64_t device, int64_t address) {
    for (auto it = fails_.begin(); it != fails_.end(); ++it) {
        if (it->function != function || (it->device >= 0 && it->device != device) ||
            (it->address >= 0 && it->address != address))
            continue;
        uint32_t error = it->error;
        if (it->count > 0 && --it->count == 0)
            fails_.erase(it);
        return error;
    }
    return std::nullopt;
}

const Switch::Line* Switch::findLine(uint32_t deviceId) const {
    auto it = lines_.find(deviceId);
    return it == lines_.end() || it->second.removed ? nullptr : &it->second;
}

Switch::App* Switch::findApp(HLINEAPP app) {
    auto it = apps_.find(app);
    return it == apps_.end() ? nullptr : &it->second;
}

Switch::OpenLine* Switch::findOpen(HLINE line) {
    auto it = opens_.find(line);
    return it == opens_.end() ? nullptr : &it->second;
}

Switch::HandleRef* Switch::findHandle(HCALL call) {
    auto it = handles_.find(call);
    return it == handles_.end() ? nullptr : &it->second;
}

std::optional<std::pair<uint32_t, uint32_t>> Switch::findAddress(const std::string& name) const {
    for (const auto& [id, line] : lines_) {
        if (line.removed)
            continue;
        for (size_t a = 0; a < line.config.addresses.size(); ++a)
            if (line.config.addresses[a] == name)
                return std::make_pair(id, static_cast<uint32_t>(a));
    }
    return std::nullopt;
}

void Switch::postToApp(HLINEAPP app, uint32_t device, uint32_t message, uintptr_t instance, uintptr_t p1,
                       uintptr_t p2, uintptr_t p3) {
    App* a = findApp(app);
    if (!a || !a->loop || !a->callback)
        return;
    LINECALLBACK callback = a->callback;
    a->loop->post([this, app, callback, device, message, instance, p1, p2, p3] {
        {
            std::lock_guard lock(mutex_);
            if (!apps_.count(app))
                return;
        }
        callback(device, message, instance, p1, p2, p3);
    });
}

void Switch::postMessage(const OpenLine& open, uint32_t device, uint32_t message, uintptr_t p1, uintptr_t p2,
                         uintptr_t p3) {
    postToApp(open.app, device, message, open.instance, p1, p2, p3);
}

void Switch::setEndState(Call& call, size_t endIndex, uint32_t state, uint32_t detail) {
    End& end = call.ends[endIndex];
    end.state = state;
    ++call.changes;
    for (auto& [lineHandle, open] : opens_) {
        if (open.deviceId != end.deviceId)
            continue;
        uintptr_t privilege = 0;
        HCALL handle;
        auto h = end.handles.find(lineHandle);
        if (h == end.handles.end()) {
            handle = nextHandle_++;
            end.handles[lineHandle] = handle;
            privilege = (open.privileges & LINECALLPRIVILEGE_OWNER) ? LINECALLPRIVILEGE_OWNER
                                                                    : LINECALLPRIVILEGE_MONITOR;
            handles_[handle] = HandleRef{call.id, endIndex, lineHandle, static_cast<uint32_t>(privilege)};
        } else {
            handle = h->second;
        }
        postMessage(open, handle, LINE_CALLSTATE, state, detail, privilege);
    }
}

void Switch::farPartyLeft(Call& call, size_t endIndex, uint32_t mode) {
    const uint32_t was = call.ends[endIndex].state;
    setEndState(call, endIndex, LINECALLSTATE_DISCONNECTED, mode);
    // The switch clears an end that the call had reached, as the host exchange does: its
    // application sees the idle state without dropping the call. An end still placing the call
    // keeps its failure tone until its own application drops it.
    constexpr uint32_t reached = LINECALLSTATE_OFFERING | LINECALLSTATE_ACCEPTED | LINECALLSTATE_CONNECTED |
                                 LINECALLSTATE_ONHOLD | LINECALLSTATE_CONFERENCED |
                                 LINECALLSTATE_ONHOLDPENDCONF | LINECALLSTATE_ONHOLDPENDTRANSFER;
    if (was & reached)
        setEndState(call, endIndex, LINECALLSTATE_IDLE, 0);
}

void Switch::setAllEnds(Call& call, uint32_t state, uint32_t detail) {
    for (size_t i = 0; i < call.ends.size(); ++i)
        if (call.ends[i].state != state)
            setEndState(call, i, state, detail);
}

void Switch::forgetCall(uint32_t callId) {
    auto it = calls_.find(callId);
    if (it == calls_.end())
        return;
    for (const End& end : it->second.ends)
        if (end.state != LINECALLSTATE_IDLE || !end.handles.empty())
            return;
    calls_.erase(it);
}

uint32_t Switch::startRequest(const char* function, HLINEAPP app, std::function<void()> effect) {
    uint32_t id = nextRequest_++;
    if (nextRequest_ >= 0x7FFFFFFF)
        nextRequest_ = 0x10001;
    ReplyRule rule;
    if (auto r = replies_.find(function); r != replies_.end())
        rule = r->second;
    App* a = findApp(app);
    if (!a || !a->loop || rule.mode == TAPISIM_REPLY_NEVER)
        return id;
    uint32_t result = rule.mode == TAPISIM_REPLY_ERROR ? rule.error : 0;
    LINECALLBACK callback = a->callback;
    EventLoop* loop = a->loop;
    bool statesFirst = statesFirst_;
    auto task = [this, app, callback, id, result, loop, statesFirst, effect = std::move(effect)] {
        {
            std::lock_guard lock(mutex_);
            if (!apps_.count(app))
                return;
            if (statesFirst && result == 0 && effect) {
                // The messages the effect posts run before the reply posted after them.
                effect();
                loop->post([this, app, callback, id] {
                    {
                        std::lock_guard replyLock(mutex_);
                        if (!apps_.count(app))
                            return;
                    }
                    if (callback)
                        callback(0, LINE_REPLY, 0, id, 0, 0);
                });
                return;
            }
        }
        if (callback)
            callback(0, LINE_REPLY, 0, id, result, 0);
        if (result == 0 && effect) {
            std::lock_guard lock(mutex_);
            effect();
        }
    };
    if (rule.mode == TAPISIM_REPLY_DELAY)
        a->loop->postDelayed(rule.delayMs, std::move(task));
    else
        a->loop->post(std::move(task));
    return id;
}

// ---------------------------------------------------------------- line API

uint32_t Switch::initialize(HLINEAPP* app, LINECALLBACK callback, const char* name, uint32_t* numDevs,
                            uint32_t* apiVersion, LINEINITIALIZEEXPARAMS* params, const char* function) {
    logRequest(function, format("app=%s version=0x%X options=0x%X size=%u", quoted(name).c_str(),
                                apiVersion ? *apiVersion : 0, params ? params->dwOptions : 0,
                                params ? params->dwTotalSize : 0));
    std::lock_guard lock(mutex_);
    if (auto e = injected(function, -1, -1)) {
        if (*e == LINEERR_STRUCTURETOOSMALL && params)
            params->dwNeededSize = sizeof(LINEINITIALIZEEXPARAMS) + 8;
        return *e;
    }
    if (!app || !numDevs || !apiVersion)
        return LINEERR_INVALPOINTER;
    if (params) {
        if (params->dwTotalSize < sizeof(LINEINITIALIZEEXPARAMS)) {
            params->dwNeededSize = sizeof(LINEINITIALIZEEXPARAMS);
            return LINEERR_STRUCTURETOOSMALL;
        }
        if (params->dwOptions != LINEINITIALIZEEXOPTION_USEHIDDENWINDOW)
            return LINEERR_INVALPARAM;
        params->dwNeededSize = params->dwUsedSize = sizeof(LINEINITIALIZEEXPARAMS);
    }
    EventLoop* loop = EventLoop::current();
    if (!loop || !callback)
        return LINEERR_OPERATIONFAILED;
    App a;
    a.handle = nextApp_++;
    a.callback = callback;
    a.loop = loop;
    a.name = name ? name : "";
    apps_[a.handle] = a;
    *app = a.handle;
    *numDevs = nextDevice_;
    *apiVersion = kSwitchApiVersion;
    return 0;
}

uint32_t Switch::shutdown(HLINEAPP app) {
    logRequest("lineShutdown", format("app=0x%X", app));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineShutdown", -1, -1))
        return *e;
    if (!apps_.erase(app))
        return LINEERR_INVALAPPHANDLE;
    for (auto o = opens_.begin(); o != opens_.end();) {
        if (o->second.app != app) {
            ++o;
            continue;
        }
        HLINE line = o->first;
        for (auto h = handles_.begin(); h != handles_.end();) {
            if (h->second.line == line) {
                if (auto c = calls_.find(h->second.callId); c != calls_.end())
                    c->second.ends[h->second.end].handles.erase(line);
                h = handles_.erase(h);
            } else {
                ++h;
            }
        }
        o = opens_.erase(o);
    }
    return 0;
}

uint32_t Switch::negotiateApi(HLINEAPP app, uint32_t device, uint32_t low, uint32_t high, uint32_t* version,
                              LINEEXTENSIONID* ext) {
    logRequest("lineNegotiateAPIVersion", format("device=%u low=0x%X high=0x%X", device, low, high));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineNegotiateAPIVersion", device, -1))
        return *e;
    if (!findApp(app))
        return LINEERR_INVALAPPHANDLE;
    const Line* line = findLine(device);
    if (!line)
        return LINEERR_BADDEVICEID;
    if (!version || !ext)
        return LINEERR_INVALPOINTER;
    uint32_t best = std::min(high, line->config.apiHigh);
    if (best < std::max(low, line->config.apiLow))
        return LINEERR_INCOMPATIBLEAPIVERSION;
    *version = best;
    *ext = LINEEXTENSIONID{0x5349'4D00u, device, line->config.extVersion, 0};
    return 0;
}

uint32_t Switch::negotiateExt(HLINEAPP app, uint32_t device, uint32_t api, uint32_t low, uint32_t high,
                              uint32_t* version) {
    logRequest("lineNegotiateExtVersion",
               format("device=%u api=0x%X low=0x%X high=0x%X", device, api, low, high));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineNegotiateExtVersion", device, -1))
        return *e;
    if (!findApp(app))
        return LINEERR_INVALAPPHANDLE;
    const Line* line = findLine(device);
    if (!line)
        return LINEERR_BADDEVICEID;
    if (!version)
        return LINEERR_INVALPOINTER;
    uint32_t ext = line->config.extVersion;
    if (ext == 0)
        return LINEERR_OPERATIONUNAVAIL;
    // The provider also speaks its version with the media-payload bit (31) set, when asked for
    // exactly that.
    const uint32_t payload = ext | 0x80000000u;
    if (low == payload && high == payload) {
        *version = payload;
        return 0;
    }
    if (ext < low || ext > high)
        return LINEERR_INVALEXTVERSION;
    *version = ext;
    return 0;
}

uint32_t Switch::devCaps(HLINEAPP app, uint32_t device, uint32_t api, uint32_t ext, LINEDEVCAPS* caps) {
    logRequest("lineGetDevCapsA",
               format("device=%u api=0x%X ext=0x%X size=%u", device, api, ext, caps ? caps->dwTotalSize : 0));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineGetDevCapsA", device, -1))
        return *e;
    if (!findApp(app))
        return LINEERR_INVALAPPHANDLE;
    const Line* line = findLine(device);
    if (!line)
        return LINEERR_BADDEVICEID;
    if (!caps)
        return LINEERR_INVALPOINTER;
    if (!prepare(caps))
        return LINEERR_STRUCTURETOOSMALL;
    const LineConfig& c = line->config;
    VarFiller fill(caps, sizeof(LINEDEVCAPS));
    fill.text(caps->dwProviderInfoSize, caps->dwProviderInfoOffset, c.provider);
    fill.text(caps->dwSwitchInfoSize, caps->dwSwitchInfoOffset, "Simulated Switch");
    fill.text(caps->dwLineNameSize, caps->dwLineNameOffset, c.name);
    caps->dwPermanentLineID = c.permanentId;
    caps->dwStringFormat = STRINGFORMAT_ASCII;
    caps->dwAddressModes = LINEADDRESSMODE_ADDRESSID;
    caps->dwNumAddresses = static_cast<uint32_t>(c.addresses.size());
    caps->dwBearerModes = LINEBEARERMODE_VOICE;
    caps->dwMaxRate = 64000;
    caps->dwMediaModes = c.mediaModes;
    caps->dwGenerateToneModes = 0x2;
    caps->dwGenerateToneMaxNumFreq = 2;
    caps->dwGenerateDigitModes = kDtmf;
    caps->dwMonitorToneMaxNumEntries = 4;
    caps->dwMonitorToneMaxNumFreq = 2;
    caps->dwMonitorDigitModes = kDtmf;
    caps->dwDevCapFlags = 0x8;
    caps->dwMaxNumActiveCalls = 1;
    caps->dwAnswerMode = 0x2;
    caps->dwRingModes = 1;
    caps->dwLineStates = LINEDEVSTATE_CONNECTED | LINEDEVSTATE_DISCONNECTED | LINEDEVSTATE_INSERVICE |
                         LINEDEVSTATE_OUTOFSERVICE | LINEDEVSTATE_MSGWAITON | LINEDEVSTATE_MSGWAITOFF |
                         LINEDEVSTATE_REINIT | LINEDEVSTATE_REMOVED;
    caps->dwLineFeatures = 0x6;
    fill.finish(caps->dwNeededSize, caps->dwUsedSize);
    return 0;
}

uint32_t Switch::addressCaps(HLINEAPP app, uint32_t device, uint32_t address, uint32_t api, uint32_t ext,
                             LINEADDRESSCAPS* caps) {
    logRequest("lineGetAddressCapsA", format("device=%u address=%u api=0x%X ext=0x%X size=%u", device,
                                             address, api, ext, caps ? caps->dwTotalSize : 0));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineGetAddressCapsA", device, address))
        return *e;
    if (!findApp(app))
        return LINEERR_INVALAPPHANDLE;
    const Line* line = findLine(device);
    if (!line)
        return LINEERR_BADDEVICEID;
    if (address >= line->config.addresses.size())
        return LINEERR_INVALADDRESSID;
    if (!caps)
        return LINEERR_INVALPOINTER;
    if (!prepare(caps))
        return LINEERR_STRUCTURETOOSMALL;
    const LineConfig& c = line->config;
    VarFiller fill(caps, sizeof(LINEADDRESSCAPS));
    const std::string& text = c.addresses[address];
    if (!text.empty()) {
        std::string withNul = text + '\0';
        fill.bytes(caps->dwAddressSize, caps->dwAddressOffset, withNul.data(),
                   static_cast<uint32_t>(withNul.size()));
    }
    caps->dwLineDeviceID = device;
    caps->dwAddressSharing = 1;
    caps->dwAddressStates = LINEADDRESSSTATE_FORWARD | LINEADDRESSSTATE_CAPSCHANGE;
    caps->dwCallInfoStates = 0x0FFFFFFF;
    caps->dwCallStates = LINECALLSTATE_IDLE | LINECALLSTATE_OFFERING | LINECALLSTATE_ACCEPTED |
                         LINECALLSTATE_DIALTONE | LINECALLSTATE_DIALING | LINECALLSTATE_RINGBACK |
                         LINECALLSTATE_BUSY | LINECALLSTATE_CONNECTED | LINECALLSTATE_PROCEEDING |
                         LINECALLSTATE_ONHOLD | LINECALLSTATE_DISCONNECTED;
    caps->dwAddrCapFlags = c.addrCapFlags;
    caps->dwMaxCallCompletions = c.completionModes ? 1 : 0;
    caps->dwCallCompletionConds = c.completionConds;
    caps->dwCallCompletionModes = c.completionModes;
    caps->dwCallFeatures = c.callFeatures;
    caps->dwTransferModes = LINETRANSFERMODE_TRANSFER;
    caps->dwForwardModes = LINEFORWARDMODE_UNCOND | LINEFORWARDMODE_BUSY | LINEFORWARDMODE_NOANSW;
    caps->dwMaxForwardEntries = 1;
    caps->dwMinFwdNumRings = 1;
    caps->dwMaxFwdNumRings = 10;
    caps->dwAddressFeatures = LINEADDRFEATURE_FORWARD;
    caps->dwAvailableMediaModes = c.mediaModes;
    caps->dwMaxNumActiveCalls = 1;
    caps->dwMaxNumOnHoldCalls = 1;
    caps->dwMaxNoAnswerTimeout = 0;
    fill.finish(caps->dwNeededSize, caps->dwUsedSize);
    return 0;
}

uint32_t Switch::open(HLINEAPP app, uint32_t device, HLINE* line, uint32_t api, uintptr_t instance,
                      uint32_t privileges, uint32_t mediaModes) {
    logRequest("lineOpenA",
               format("device=%u api=0x%X privileges=0x%X media=0x%X", device, api, privileges, mediaModes));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineOpenA", device, -1))
        return *e;
    if (!findApp(app))
        return LINEERR_INVALAPPHANDLE;
    if (!findLine(device))
        return LINEERR_BADDEVICEID;
    if (!line)
        return LINEERR_INVALPOINTER;
    OpenLine o;
    o.handle = nextLine_++;
    o.app = app;
    o.deviceId = device;
    o.instance = instance;
    o.privileges = privileges;
    opens_[o.handle] = o;
    *line = o.handle;
    return 0;
}

uint32_t Switch::close(HLINE line) {
    logRequest("lineClose", format("line=0x%X", line));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineClose", -1, -1))
        return *e;
    if (!opens_.erase(line))
        return LINEERR_INVALLINEHANDLE;
    for (auto h = handles_.begin(); h != handles_.end();) {
        if (h->second.line == line) {
            uint32_t callId = h->second.callId;
            if (auto c = calls_.find(callId); c != calls_.end())
                c->second.ends[h->second.end].handles.erase(line);
            h = handles_.erase(h);
            forgetCall(callId);
        } else {
            ++h;
        }
    }
    return 0;
}

uint32_t Switch::setStatusMessages(HLINE line, uint32_t lineStates, uint32_t addressStates) {
    logRequest("lineSetStatusMessages",
               format("line=0x%X states=0x%X address=0x%X", line, lineStates, addressStates));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineSetStatusMessages", -1, -1))
        return *e;
    return findOpen(line) ? 0 : LINEERR_INVALLINEHANDLE;
}

uint32_t Switch::getId(HLINE line, uint32_t address, HCALL call, uint32_t select, VARSTRING* out,
                       const char* deviceClass) {
    logRequest("lineGetIDA", format("line=0x%X address=%u call=0x%X select=%u class=%s", line, address, call,
                                    select, quoted(deviceClass).c_str()));
    uint32_t deviceId;
    int32_t configured;
    tapisim_wave_binder binder;
    void* context;
    std::string cls = deviceClass ? deviceClass : "";
    {
        std::lock_guard lock(mutex_);
        if (auto e = injected("lineGetIDA", -1, -1))
            return *e;
        const OpenLine* open = nullptr;
        if (select == LINECALLSELECT_CALL) {
            HandleRef* ref = findHandle(call);
            if (!ref)
                return LINEERR_INVALCALLHANDLE;
            open = findOpen(ref->line);
        } else {
            open = findOpen(line);
        }
        if (!open)
            return LINEERR_INVALLINEHANDLE;
        const Line* l = findLine(open->deviceId);
        if (!l)
            return LINEERR_NODEVICE;
        deviceId = open->deviceId;
        if (cls == "wave/in")
            configured = l->config.waveIn;
        else if (cls == "wave/out")
            configured = l->config.waveOut;
        else if (cls == "tapi/line")
            configured = static_cast<int32_t>(deviceId);
        else
            return LINEERR_OPERATIONUNAVAIL;
        binder = cls == "tapi/line" ? nullptr : binder_;
        context = binderContext_;
        if (!out)
            return LINEERR_INVALPOINTER;
        if (!prepare(out))
            return LINEERR_STRUCTURETOOSMALL;
    }
    int32_t value = configured;
    if (binder) {
        int32_t bound = binder(deviceId, cls.c_str(), context);
        if (bound != -1)
            value = bound;
    }
    VarFiller fill(out, sizeof(VARSTRING));
    uint32_t v = static_cast<uint32_t>(value);
    out->dwStringFormat = STRINGFORMAT_BINARY;
    fill.bytes(out->dwStringSize, out->dwStringOffset, &v, sizeof v);
    fill.finish(out->dwNeededSize, out->dwUsedSize);
    return 0;
}

uint32_t Switch::lineDevStatus(HLINE line, LINEDEVSTATUS* status) {
    logRequest("lineGetLineDevStatus", format("line=0x%X", line));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineGetLineDevStatus", -1, -1))
        return *e;
    if (!findOpen(line))
        return LINEERR_INVALLINEHANDLE;
    if (!status || status->dwTotalSize < sizeof(LINEDEVSTATUS))
        return LINEERR_STRUCTURETOOSMALL;
    uint32_t total = status->dwTotalSize;
    std::memset(status, 0, sizeof(LINEDEVSTATUS));
    status->dwTotalSize = total;
    status->dwNeededSize = status->dwUsedSize = sizeof(LINEDEVSTATUS);
    status->dwDevStatusFlags = inService_ ? (LINEDEVSTATUSFLAGS_CONNECTED | LINEDEVSTATUSFLAGS_INSERVICE) : 0;
    if (messageWaiting_[findOpen(line)->deviceId])
        status->dwDevStatusFlags |= LINEDEVSTATUSFLAGS_MSGWAIT;
    return 0;
}

uint32_t Switch::callInfo(HCALL call, LINECALLINFO* info) {
    logRequest("lineGetCallInfoA", format("call=0x%X size=%u", call, info ? info->dwTotalSize : 0));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineGetCallInfoA", -1, -1))
        return *e;
    HandleRef* ref = findHandle(call);
    if (!ref)
        return LINEERR_INVALCALLHANDLE;
    auto c = calls_.find(ref->callId);
    if (c == calls_.end())
        return LINEERR_INVALCALLHANDLE;
    if (!info)
        return LINEERR_INVALPOINTER;
    if (!prepare(info))
        return LINEERR_STRUCTURETOOSMALL;
    const Call& cl = c->second;
    const End& end = cl.ends[ref->end];
    VarFiller fill(info, sizeof(LINECALLINFO));
    info->hLine = ref->line;
    info->dwLineDeviceID = end.deviceId;
    info->dwAddressID = end.addressId;
    info->dwBearerMode = LINEBEARERMODE_VOICE;
    info->dwRate = 64000;
    info->dwMediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
    info->dwCallID = cl.id;
    info->dwCallParamFlags = 0;
    info->dwCallStates = 0x7FFF;
    info->dwOrigin = end.origin;
    info->dwReason = cl.reason;
    info->dwTrunk = cl.trunk;
    auto party = [&](uint32_t& flags, uint32_t& size, uint32_t& offset, const std::string& number) {
        flags = number.empty() ? LINECALLPARTYID_UNKNOWN : LINECALLPARTYID_ADDRESS;
        fill.text(size, offset, number);
    };
    party(info->dwCallerIDFlags, info->dwCallerIDSize, info->dwCallerIDOffset, cl.caller);
    party(info->dwCalledIDFlags, info->dwCalledIDSize, info->dwCalledIDOffset, cl.called);
    party(info->dwConnectedIDFlags, info->dwConnectedIDSize, info->dwConnectedIDOffset, cl.connected);
    info->dwRedirectionIDFlags = LINECALLPARTYID_UNKNOWN;
    party(info->dwRedirectingIDFlags, info->dwRedirectingIDSize, info->dwRedirectingIDOffset, cl.redirecting);
    fill.finish(info->dwNeededSize, info->dwUsedSize);
    return 0;
}

uint32_t Switch::makeCall(HLINE line, HCALL* call, const char* dest, const void* params) {
    logRequest("lineMakeCallA", format("line=0x%X dest=%s", line, quoted(dest).c_str()));
    std::lock_guard lock(mutex_);
    lastCallParams_.clear();
    if (params) {
        uint32_t size;
        std::memcpy(&size, params, sizeof size);
        size = std::min<uint32_t>(size, 0x10000); // dwTotalSize of the caller's block
        const auto* p = static_cast<const uint8_t*>(params);
        lastCallParams_.assign(p, p + size);
    }
    if (auto e = injected("lineMakeCallA", -1, -1))
        return *e;
    OpenLine* open = findOpen(line);
    if (!open)
        return LINEERR_INVALLINEHANDLE;
    if (!call)
        return LINEERR_INVALPOINTER;
    const Line* l = findLine(open->deviceId);
    if (!l || l->config.addresses.empty())
        return LINEERR_NODEVICE;
    if (!inService_)
        return LINEERR_INVALLINESTATE;
    // Call parameters choose the address by its id (dwAddressMode at 24, dwAddressID at 28).
    uint32_t addressId = 0;
    if (lastCallParams_.size() >= 32) {
        uint32_t mode;
        std::memcpy(&mode, lastCallParams_.data() + 24, sizeof mode);
        if (mode == LINEADDRESSMODE_ADDRESSID)
            std::memcpy(&addressId, lastCallParams_.data() + 28, sizeof addressId);
        if (addressId >= l->config.addresses.size())
            return LINEERR_INVALADDRESSID;
    }
    Call c;
    c.id = nextCall_++;
    c.caller = l->config.addresses[addressId];
    c.called = dest ? dest : "";
    End end;
    end.deviceId = open->deviceId;
    end.addressId = addressId;
    end.origin = LINECALLORIGIN_OUTBOUND;
    HCALL handle = nextHandle_++;
    end.handles[line] = handle;
    c.ends.push_back(end);
    handles_[handle] = HandleRef{c.id, 0, line};
    *call = handle;
    uint32_t callId = c.id;
    calls_[callId] = std::move(c);
    HLINEAPP app = open->app;
    return startRequest("lineMakeCallA", app, [this, callId, app] {
        auto it = calls_.find(callId);
        if (it == calls_.end())
            return;
        if (it->second.called.empty())
            setEndState(it->second, 0, LINECALLSTATE_DIALTONE, 0);
        else
            dialSteps(callId, app, 0, std::nullopt);
    });
}

uint32_t Switch::answer(HCALL call) {
    logRequest("lineAnswer", format("call=0x%X", call));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineAnswer", -1, -1))
        return *e;
    HandleRef* ref = findHandle(call);
    if (!ref)
        return LINEERR_INVALCALLHANDLE;
    if (!(ref->privilege & LINECALLPRIVILEGE_OWNER))
        return LINEERR_NOTOWNER;
    auto c = calls_.find(ref->callId);
    if (c == calls_.end())
        return LINEERR_INVALCALLHANDLE;
    uint32_t state = c->second.ends[ref->end].state;
    if (state != LINECALLSTATE_OFFERING && state != LINECALLSTATE_ACCEPTED)
        return LINEERR_INVALCALLSTATE;
    OpenLine* open = findOpen(ref->line);
    uint32_t callId = ref->callId;
    return startRequest("lineAnswer", open ? open->app : 0, [this, callId] {
        auto it = calls_.find(callId);
        if (it != calls_.end())
            setAllEnds(it->second, LINECALLSTATE_CONNECTED, 0);
    });
}

uint32_t Switch::drop(HCALL call) {
    logRequest("lineDrop", format("call=0x%X", call));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineDrop", -1, -1))
        return *e;
    HandleRef* ref = findHandle(call);
    if (!ref)
        return LINEERR_INVALCALLHANDLE;
    if (!(ref->privilege & LINECALLPRIVILEGE_OWNER))
        return LINEERR_NOTOWNER;
    OpenLine* open = findOpen(ref->line);
    uint32_t callId = ref->callId;
    size_t endIndex = ref->end;
    return startRequest("lineDrop", open ? open->app : 0, [this, callId, endIndex] {
        auto it = calls_.find(callId);
        if (it == calls_.end())
            return;
        Call& c = it->second;
        for (size_t i = 0; i < c.ends.size(); ++i) {
            if (i == endIndex)
                setEndState(c, i, LINECALLSTATE_IDLE, 0);
            else if (c.ends[i].state != LINECALLSTATE_IDLE && c.ends[i].state != LINECALLSTATE_DISCONNECTED)
                farPartyLeft(c, i, LINEDISCONNECTMODE_NORMAL);
        }
        c.externalParty = false;
    });
}

uint32_t Switch::deallocate(HCALL call) {
    logRequest("lineDeallocateCall", format("call=0x%X", call));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineDeallocateCall", -1, -1))
        return *e;
    auto h = handles_.find(call);
    if (h == handles_.end())
        return LINEERR_INVALCALLHANDLE;
    HandleRef ref = h->second;
    handles_.erase(h);
    if (auto c = calls_.find(ref.callId); c != calls_.end()) {
        End& end = c->second.ends[ref.end];
        end.handles.erase(ref.line);
        // A disconnected end that nobody watches any more has ended.
        if (end.handles.empty() && end.state == LINECALLSTATE_DISCONNECTED)
            end.state = LINECALLSTATE_IDLE;
        forgetCall(ref.callId);
    }
    return 0;
}

uint32_t Switch::devSpecific(HLINE line, uint32_t address, HCALL call, const void* params, uint32_t size) {
    std::string bytes;
    if (params) {
        const uint8_t* p = static_cast<const uint8_t*>(params);
        for (uint32_t i = 0; i < size && i < 16; ++i)
            bytes += format("%02X", p[i]);
    }
    logRequest("lineDevSpecific", format("line=0x%X address=%u call=0x%X size=%u data=%s", line, address,
                                         call, size, bytes.c_str()));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineDevSpecific", -1, -1))
        return *e;
    OpenLine* open = findOpen(line);
    if (!open)
        return LINEERR_INVALLINEHANDLE;
    if (!params && size)
        return LINEERR_INVALPOINTER;
    std::vector<uint8_t> body(static_cast<const uint8_t*>(params),
                              static_cast<const uint8_t*>(params) + size);
    uint32_t deviceId = open->deviceId;
    return startRequest("lineDevSpecific", open->app, [this, call, deviceId, body] {
        devSpecificEffect(call, deviceId, body.data(), static_cast<uint32_t>(body.size()));
    });
}

} // namespace platform::tapisim
