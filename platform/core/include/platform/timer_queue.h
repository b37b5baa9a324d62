// The timer schedule every EventLoop implementation keeps: one-shot and repeating timers on
// the injectable clock, cancelled by id. Thread safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "platform/thread_safety.h"

namespace platform {

class TimerQueue {
public:
    using Task = std::function<void()>;
    using TimerId = uint64_t;

    // `intervalMs` 0 makes a one-shot timer due `delayMs` from now.
    TimerId add(uint64_t delayMs, uint64_t intervalMs, Task task);
    // Cancelling an unknown or finished timer does nothing.
    void cancel(TimerId id);
    // Tick of the earliest due timer, or UINT64_MAX.
    uint64_t nextDue();
    // Takes the next timer due at `now`, rescheduling a repeating one (one interval from its due
    // time, or from now after a stall, so a stalled loop gets no burst of catch-up ticks).
    std::optional<Task> takeDue(uint64_t now);

private:
    struct Timer {
        uint64_t due = 0;
        uint64_t interval = 0;
        Task task;
    };
    Mutex mutex_;
    std::multimap<uint64_t, TimerId> schedule_ GUARDED_BY(mutex_);
    std::map<TimerId, Timer> timers_ GUARDED_BY(mutex_);
    TimerId next_ GUARDED_BY(mutex_) = 1;
};

} // namespace platform
