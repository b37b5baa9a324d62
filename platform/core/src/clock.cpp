/*
 * Supplies the program's time through one replaceable clock and converts wall time to broken-down
 * local parts, to day-number date values and to log text. Tick and wall reads go through the
 * installed clock, or a built-in system clock when none is set. Conversions pass through
 * DateTimeParts in both directions, and the civil-date helpers do the calendar arithmetic without
 * the C library. ManualClock keeps its tick and wall time under one mutex and wakes waiting
 * threads when either is set.
 */
#include "platform/clock.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {

class SystemClock final : public Clock {
public:
    // Ticks come from the steady clock, so they don't jump when the system time is changed, as
    // now() can; use them for intervals.
    uint64_t tickMs() const override {
        using namespace std::chrono;
        return static_cast<uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    WallTime now() const override { return std::chrono::system_clock::now(); }
};

SystemClock systemClockInstance;
std::atomic<Clock*> installed{nullptr};

constexpr double kMsPerDay = 86'400'000.0;

// Days from 1899-12-30 to 1970-01-01.
constexpr int64_t kUnixEpochDays = 25569;

// Proleptic Gregorian day number of a civil date, counted from 1970-01-01.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so a leap day falls at its end; January and February belong
    // to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March becomes month 0 and February month 11. For 1970-01-01 the year is 1969, doy is 306,
    // doe 135080 and era 4, which gives 584388 + 135080 - 719468 = 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil. Day 0 becomes 719468, so era is 4, doe 135080, yoe 369, doy 306 and mp
// 10, which gives 1 January; the March-based year 1969 then goes up to 1970.
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

} // namespace

Clock& clock() {
    Clock* c = installed.load(std::memory_order_acquire);
    return c ? *c : systemClockInstance;
}

// The pointer is stored without taking ownership, so the clock must outlive its use by other
// threads. Null brings the system clock back.
void setClock(Clock* c) {
    installed.store(c, std::memory_order_release);
}

uint64_t tickCount() {
    return clock().tickMs();
}
WallTime wallNow() {
    return clock().now();
}

ManualClock::ManualClock(WallTime start, uint64_t startTick) : tick_(startTick), wall_(start) {}

uint64_t ManualClock::tickMs() const {
    MutexLock lock(mutex_);
    return tick_;
}

WallTime ManualClock::now() const {
    MutexLock lock(mutex_);
    return wall_;
}

// Both times move under one lock, so tick and wall time advance together.
void ManualClock::advance(uint64_t ms) {
    {
        MutexLock lock(mutex_);
        tick_ += ms;
        wall_ += std::chrono::milliseconds(ms);
    }
    changed_.notify_all();
}

void ManualClock::setWall(WallTime t) {
    {
        MutexLock lock(mutex_);
        wall_ = t;
    }
    changed_.notify_all();
}

// The time-out runs in real time, because this clock may never move. A waiter woken by setWall()
// finds the tick unchanged and goes on waiting.
bool ManualClock::waitForTick(uint64_t tick, uint64_t timeoutRealMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutRealMs);
    MutexLock lock(mutex_);
    while (tick_ < tick)
        if (changed_.wait_until(lock.native(), deadline) == std::cv_status::timeout)
            return tick_ >= tick;
    return true;
}

TDateTime encodeDateTime(const DateTimeParts& p) {
    const int64_t days =
        daysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) + kUnixEpochDays;
    // The time of day as a fraction of a day: 06:00 is 21,600,000 ms, so 0.25.
    const double frac = ((p.hour * 3600.0 + p.minute * 60.0 + p.second) * 1000.0 + p.millisecond) / kMsPerDay;
    // Before day 0 the fraction is subtracted, keeping the whole part as the day: day -1 at 18:00
    // is -1.75, which decodeDateTime() splits into -1 and 0.75.
    return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

DateTimeParts decodeDateTime(TDateTime t) {
    // Before the epoch the day count is negative but the time of day is still the positive fraction.
    int64_t days = static_cast<int64_t>(std::trunc(t));
    int64_t rest = std::llround(std::fabs(t - std::trunc(t)) * kMsPerDay);
    if (rest >= 86'400'000LL) { // rounding reached the next midnight
        rest -= 86'400'000LL;
        days += t < 0 ? -1 : 1;
    }
    DateTimeParts p;
    civilFromDays(days - kUnixEpochDays, p.year, p.month, p.day);
    p.hour = static_cast<int>(rest / 3'600'000);
    p.minute = static_cast<int>(rest / 60'000 % 60);
    p.second = static_cast<int>(rest / 1000 % 60);
    p.millisecond = static_cast<int>(rest % 1000);
    return p;
}

DateTimeParts localParts(WallTime t) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    int64_t secs = ms / 1000;
    int64_t milli = ms % 1000;
    // Division truncates towards zero, so times before 1970 need a borrow: -1 ms becomes second -1
    // with 999 ms.
    if (milli < 0) {
        milli += 1000;
        secs -= 1;
    }
    std::time_t tt = static_cast<std::time_t>(secs);
    std::tm tm{};
    localtime_r(&tt, &tm);
    DateTimeParts p;
    p.year = tm.tm_year + 1900;
    p.month = tm.tm_mon + 1;
    p.day = tm.tm_mday;
    p.hour = tm.tm_hour;
    p.minute = tm.tm_min;
    p.second = tm.tm_sec;
    p.millisecond = static_cast<int>(milli);
    return p;
}

TDateTime toDateTime(WallTime t) {
    return encodeDateTime(localParts(t));
}

WallTime fromDateTime(TDateTime t) {
    const DateTimeParts p = decodeDateTime(t);
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // A negative value lets mktime decide whether daylight saving time applies to this local time.
    tm.tm_isdst = -1;
    const std::time_t secs = mktime(&tm);
    return WallTime{} + std::chrono::seconds(secs) + std::chrono::milliseconds(p.millisecond);
}

TDateTime nowDateTime() {
    return toDateTime(wallNow());
}

std::string logTimeStamp(WallTime t) {
    const DateTimeParts p = localParts(t);
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d.%03d", p.day, p.month, p.year % 100,
                  p.hour, p.minute, p.second, p.millisecond);
    return text;
}

std::string logTimeStamp() {
    return logTimeStamp(wallNow());
}

} // namespace platform
