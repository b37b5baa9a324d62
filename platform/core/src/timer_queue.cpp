/*
 * Keeps timers in two tables under one mutex: timers_ holds each live timer with its current due
 * time, and schedule_ orders (due, id) pairs. A pair counts only while timers_ has that id with
 * the same due time, so cancel leaves its pair behind and nextDue and takeDue drop stale ones as
 * they reach the front. Tasks are handed to the caller, one per takeDue call, and never run here
 * under the lock.
 */
#include "platform/timer_queue.h"

#include "platform/clock.h"

namespace platform {

TimerQueue::TimerId TimerQueue::add(uint64_t delayMs, uint64_t intervalMs, Task task) {
    MutexLock lock(mutex_);
    const TimerId id = next_++;
    const uint64_t due = tickCount() + delayMs;
    timers_[id] = Timer{due, intervalMs, std::move(task)};
    schedule_.emplace(due, id);
    return id;
}

void TimerQueue::cancel(TimerId id) {
    Task doomed; // destroyed outside the lock: it may own objects with destructors of their own
    MutexLock lock(mutex_);
    auto it = timers_.find(id);
    if (it != timers_.end()) {
        doomed = std::move(it->second.task);
        timers_.erase(it);
    }
}

uint64_t TimerQueue::nextDue() {
    MutexLock lock(mutex_);
    while (!schedule_.empty()) {
        auto first = schedule_.begin();
        auto it = timers_.find(first->second);
        if (it != timers_.end() && it->second.due == first->first)
            return first->first;
        schedule_.erase(first); // cancelled or rescheduled
    }
    return UINT64_MAX;
}

std::optional<TimerQueue::Task> TimerQueue::takeDue(uint64_t now) {
    MutexLock lock(mutex_);
    while (!schedule_.empty() && schedule_.begin()->first <= now) {
        auto first = schedule_.begin();
        const TimerId id = first->second;
        const uint64_t due = first->first;
        schedule_.erase(first);
        auto it = timers_.find(id);
        if (it == timers_.end() || it->second.due != due)
            continue;
        Timer& timer = it->second;
        if (timer.interval == 0) {
            Task task = std::move(timer.task);
            timers_.erase(it);
            return task;
        }
        // A late timer skips the ticks it missed: due 10, interval 10 and now 1000 give 1010,
        // while now 12 gives 20 and keeps the original beat.
        timer.due = due + timer.interval > now ? due + timer.interval : now + timer.interval;
        schedule_.emplace(timer.due, id);
        // The caller gets a copy, since the stored task is needed for the next tick.
        return timer.task;
    }
    return std::nullopt;
}

} // namespace platform
