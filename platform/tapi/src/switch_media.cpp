// What the switch hears and plays on a call: digit and tone monitoring per call handle, digits
// and tones generated into a call, and silence detected on it.
#include <cstdio>

#include "platform/clock.h"
#include "switch.h"

namespace platform::tapisim {

namespace {

// Lets an application watch for and play digits and tones on a call handle, and lets the switch
// report silence back to it. The four requests share one path: log, take the mutex, let an
// injected error answer, resolve the handle to its HandleRef and Call, then check arguments and
// the state of that handle's end. Monitoring stores its settings in the HandleRef, while
// generation produces no sound and just posts LINE_GENERATE. silence() later reads the tones
// monitorTones() stored and posts LINE_MONITORTONE for those that match.
constexpr uint32_t kDigitModes = LINEDIGITMODE_PULSE | LINEDIGITMODE_DTMF | LINEDIGITMODE_DTMFEND;

// The count is cut to 32 bits before it is widened, so the value wraps at 2^32 even where
// uintptr_t has 64 bits.
uintptr_t tick() {
    return static_cast<uint32_t>(platform::tickCount());
}

} // namespace

uint32_t Switch::monitorDigits(HCALL call, uint32_t modes) {
    logRequest("lineMonitorDigits", format("call=0x%X modes=0x%X", call, modes));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineMonitorDigits", -1, -1))
        return *e;
    HandleRef* ref = nullptr;
    Call* c = nullptr;
    if (auto e = handleCall(call, ref, c, false))
        return *e;
    if (modes & ~kDigitModes)
        return LINEERR_INVALPARAM;
    if (c->ends[ref->end].state == LINECALLSTATE_IDLE)
        return LINEERR_INVALCALLSTATE;
    // The new set replaces the earlier one. Zero passes the mask check above and leaves no mode
    // set.
    ref->digitModes = modes;
    return 0;
}

uint32_t Switch::generateDigits(HCALL call, uint32_t mode, const char* digits, uint32_t duration) {
    logRequest("lineGenerateDigitsA", format("call=0x%X mode=0x%X digits=%s duration=%u", call, mode,
                                             digits ? digits : "null", duration));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineGenerateDigitsA", -1, -1))
        return *e;
    HandleRef* ref = nullptr;
    Call* c = nullptr;
    if (auto e = handleCall(call, ref, c, true))
        return *e;
    // Compared for equality, not as a mask: exactly one mode is accepted, so PULSE and DTMF
    // together fail, as does DTMFEND, which monitorDigits() takes.
    if (mode != LINEDIGITMODE_PULSE && mode != LINEDIGITMODE_DTMF)
        return LINEERR_INVALPARAM;
    if (c->ends[ref->end].state == LINECALLSTATE_IDLE)
        return LINEERR_INVALCALLSTATE;
    // Generation takes no time here: it is done as soon as the application looks again.
    if (OpenLine* open = findOpen(ref->line); open && digits)
        postMessage(*open, call, LINE_GENERATE, LINEGENERATETERM_DONE, 0, tick());
    // Null digits also end here with success, but without a LINE_GENERATE message.
    return 0;
}

uint32_t Switch::generateTone(HCALL call, uint32_t mode, uint32_t duration, uint32_t numTones,
                              const LINEGENERATETONE* tones) {
    logRequest("lineGenerateTone",
               format("call=0x%X mode=0x%X duration=%u tones=%u", call, mode, duration, numTones));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineGenerateTone", -1, -1))
        return *e;
    HandleRef* ref = nullptr;
    Call* c = nullptr;
    if (auto e = handleCall(call, ref, c, true))
        return *e;
    if (mode != LINETONEMODE_CUSTOM && mode != LINETONEMODE_RINGBACK && mode != LINETONEMODE_BUSY &&
        mode != LINETONEMODE_BEEP && mode != LINETONEMODE_BILLING)
        return LINEERR_INVALPARAM;
    // Count and pointer matter for custom tones only; the other modes ignore both.
    if (mode == LINETONEMODE_CUSTOM && (numTones == 0 || !tones))
        return LINEERR_INVALPARAM;
    if (c->ends[ref->end].state != LINECALLSTATE_CONNECTED)
        return LINEERR_INVALCALLSTATE;
    if (OpenLine* open = findOpen(ref->line))
        postMessage(*open, call, LINE_GENERATE, LINEGENERATETERM_DONE, 0, tick());
    return 0;
}

uint32_t Switch::monitorTones(HCALL call, const LINEMONITORTONE* tones, uint32_t count) {
    logRequest("lineMonitorTones", format("call=0x%X entries=%u", call, count));
    std::lock_guard lock(mutex_);
    if (auto e = injected("lineMonitorTones", -1, -1))
        return *e;
    HandleRef* ref = nullptr;
    Call* c = nullptr;
    if (auto e = handleCall(call, ref, c, false))
        return *e;
    if (count && !tones)
        return LINEERR_INVALPOINTER;
    if (count > 16)
        return LINEERR_INVALPARAM;
    // Copies the entries, so the caller's array need not outlive the request. A count of 0, with
    // or without a pointer, empties the list and ends tone monitoring.
    ref->tones.assign(tones, tones + count);
    return 0;
}

// True means that the call exists, not that anyone was told.
bool Switch::silence(uint32_t callId, uint32_t ms) {
    std::lock_guard lock(mutex_);
    auto it = calls_.find(callId);
    if (it == calls_.end())
        return false;
    for (const End& end : it->second.ends) {
        if (end.state != LINECALLSTATE_CONNECTED)
            continue;
        for (const auto& [line, handle] : end.handles) {
            OpenLine* open = findOpen(line);
            HandleRef* ref = findHandle(handle);
            if (!open || !ref)
                continue;
            // An entry with three zero frequencies asks for silence. With dwDuration 3000, ms 3000
            // or 5000 matches and 2000 does not. Nothing records a report, so calling again posts
            // again.
            for (const LINEMONITORTONE& t : ref->tones)
                if (t.dwFrequency1 == 0 && t.dwFrequency2 == 0 && t.dwFrequency3 == 0 && t.dwDuration <= ms)
                    postMessage(*open, handle, LINE_MONITORTONE, t.dwAppSpecific, 0, tick());
        }
    }
    return true;
}

} // namespace platform::tapisim
