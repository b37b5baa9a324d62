// Time: 64-bit monotonic milliseconds, wall time, TDateTime and the log time stamp.
//
// Everything that reads the time goes through clock(), so tests can install a ManualClock
// and advance it instead of sleeping. Thread safe throughout.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/thread_safety.h"

namespace platform {

// Days since 1899-12-30 00:00 local time, the fraction being the time of day.
using TDateTime = double;

using WallTime = std::chrono::system_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds; never wraps.
    virtual uint64_t tickMs() const = 0;
    virtual WallTime now() const = 0;
    // True for a clock that only moves when told to (waits then poll it instead of sleeping).
    virtual bool isManual() const { return false; }
};

// The process-wide clock: the system clock unless a test installed another one.
Clock& clock();
// Installs `c` (nullptr restores the system clock). The caller keeps `c` alive while installed.
void setClock(Clock* c);

// Shorthands over clock().
uint64_t tickCount();
WallTime wallNow();

// A clock that moves only when advanced. Waiters on it are woken by every advance.
class ManualClock : public Clock {
public:
    explicit ManualClock(WallTime start = WallTime{} + std::chrono::hours(24 * 365 * 40),
                         uint64_t startTick = 1'000'000);
    uint64_t tickMs() const override;
    WallTime now() const override;
    bool isManual() const override { return true; }

    void advance(uint64_t ms);
    void setWall(WallTime t);

    // Blocks until tickMs() >= tick or `timeoutRealMs` of real time passed. Returns true when reached.
    bool waitForTick(uint64_t tick, uint64_t timeoutRealMs) const;

private:
    mutable Mutex mutex_;
    mutable std::condition_variable changed_;
    uint64_t tick_ GUARDED_BY(mutex_);
    WallTime wall_ GUARDED_BY(mutex_);
};

// RAII installation of a clock for the length of a scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& c) { setClock(&c); }
    ~ScopedClock() { setClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool operator==(const DateTimeParts&) const = default;
};

// Conversions between TDateTime, broken-down parts and wall time (local time zone).
TDateTime encodeDateTime(const DateTimeParts& p);
DateTimeParts decodeDateTime(TDateTime t);
TDateTime toDateTime(WallTime t);
WallTime fromDateTime(TDateTime t);
DateTimeParts localParts(WallTime t);
TDateTime nowDateTime();

// "dd/mm/yy hh:nn:ss.zzz" in local time, as every log line begins.
std::string logTimeStamp(WallTime t);
std::string logTimeStamp();

} // namespace platform
