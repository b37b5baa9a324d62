// The driver's running trace: every line goes to the host's debug callback (level 3 unless
// said otherwise); nothing is formatted while no debug callback is registered. Each formatter
// cuts its text to its room (199, 299 or 399 characters). Driver thread only.
#pragma once

#include <cstdint>

#include "platform/tapi.h"

namespace ctdriver::trace {

enum { kLevelEvent = 2, kLevelTrace = 3, kLevelError = 4 };

// The 1.4 build sends no event summaries (level 2) and only the trace lines (level 3) written
// while a Kept lives; exceptions and errors (level 4) go out in both builds.
#ifdef CTDRIVER_TAPI14
inline constexpr bool kFullTrace = false;
#else
inline constexpr bool kFullTrace = true;
#endif
class Kept {
public:
    Kept();
    ~Kept();
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
};

// True when a level-3 line would reach the host now.

bool enabled();
void send(int32_t level, const char* text);
void text(const char* text);

void str(const char* label, const char* value);                  // "%s>'%s'"
void hex(const char* label, uint32_t value);                     // "%s=%Xh"
void dec(const char* label, int32_t value);                      // "%s=%d"
void ipPort(const char* label, uint32_t address, uint32_t port); // "%s : IPA=%d.%d.%d.%d, IPP=%d [0x%X]"
void dd(const char* label, const char* l1, int32_t v1, const char* l2, int32_t v2);
void hh(const char* label, const char* l1, uint32_t v1, const char* l2, uint32_t v2);
void hhh(const char* label, const char* l1, uint32_t v1, const char* l2, uint32_t v2, const char* l3,
         uint32_t v3);
void dh(const char* label, const char* l1, int32_t v1, const char* l2, uint32_t v2);
void hdhd(const char* label, const char* l1, uint32_t v1, const char* l2, uint32_t v2);
void sh(const char* label, const char* l1, const char* v1, const char* l2, uint32_t v2);
void sd(const char* label, const char* l1, const char* v1, const char* l2, int32_t v2);
void ss(const char* label, const char* l1, const char* v1, const char* l2, const char* v2);
void dddd(const char* label, const char* l1, int32_t v1, const char* l2, int32_t v2, const char* l3,
          int32_t v3, const char* l4, int32_t v4);
void hhhh(const char* label, const char* l1, uint32_t v1, const char* l2, uint32_t v2, const char* l3,
          uint32_t v3, const char* l4, uint32_t v4);

// Dumps one call information (lines for the device, handles, modes, ids, states, parties and
// texts, then an empty line).
void OutputCallInfo(const LINECALLINFO* info);

} // namespace ctdriver::trace
