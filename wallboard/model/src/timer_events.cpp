/*
 * Keeps timer events sorted by RunAt, earliest first, so the front is the next one due. AddEvent
 * inserts where a binary search points, FirstRunAt tells when the next event runs, and PopDueEvent
 * hands over one due event per call. The list owns its events, while panels hold plain pointers to
 * them. Some methods lock again while their caller already holds the lock, so it has to be
 * re-entrant.
 */
#include "wallboard/timer_events.h"

#include <algorithm>
#include <exception>

#include "wallboard/genproc.h"

namespace wallboard {

// Needs the lock held. -1 means append, also for an empty list. With run times 10, 20 and 30, a
// time of 25 gives 2 and 35 gives -1. On an equal time the new event goes in front of the equal
// one the search hits.
int TRuntimeTimerEventList::findInsertPosition(platform::WallTime runAt) const {
    const int n = static_cast<int>(events_.size());
    if (n == 0)
        return -1;
    int lo = 0, hi = n - 1, mid = 0;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        const platform::WallTime at = events_[static_cast<size_t>(mid)]->RunAt;
        if (at < runAt)
            lo = mid + 1;
        else if (at == runAt)
            break;
        else
            hi = mid - 1;
    }
    if (events_[static_cast<size_t>(mid)]->RunAt >= runAt)
        return mid;
    return mid == n - 1 ? -1 : mid + 1;
}

int TRuntimeTimerEventList::FindInsertPosition(platform::WallTime runAt) const {
    platform::Locker hold(lock_);
    return findInsertPosition(runAt);
}

int TRuntimeTimerEventList::Count() const {
    platform::Locker hold(lock_);
    return static_cast<int>(events_.size());
}

TRuntimeTimerEventList::TDue TRuntimeTimerEventList::FirstRunAt() const {
    platform::Locker hold(lock_);
    if (events_.empty())
        return {};
    return {true, events_.front()->RunAt};
}

void TRuntimeTimerEventList::AddEvent(std::unique_ptr<TRuntimeTimerEventItem> event) {
    if (!event)
        return;
    platform::Locker hold(lock_);
    const int at = findInsertPosition(event->RunAt);
    if (at < 0)
        events_.push_back(std::move(event));
    else
        events_.insert(events_.begin() + at, std::move(event));
}

// An event due exactly now counts as due. The caller becomes its owner; a panel's pointer to it is
// not reset here.
std::unique_ptr<TRuntimeTimerEventItem> TRuntimeTimerEventList::PopDueEvent(platform::WallTime now) {
    platform::Locker hold(lock_);
    if (events_.empty() || events_.front()->RunAt > now)
        return nullptr;
    std::unique_ptr<TRuntimeTimerEventItem> due = std::move(events_.front());
    events_.erase(events_.begin());
    return due;
}

bool TRuntimeTimerEventList::RemoveEvent(const TRuntimeTimerEventItem* event) {
    platform::Locker hold(lock_);
    const auto it =
        std::find_if(events_.begin(), events_.end(), [&](const auto& e) { return e.get() == event; });
    if (it == events_.end())
        return false;
    events_.erase(it);
    return true;
}

bool TRuntimeTimerEventList::DeleteAutoClearObjects(const std::vector<TTimedPanelEvents*>& panels) {
    try {
        platform::Locker hold(lock_);
        for (TTimedPanelEvents* panel : panels) {
            if (!panel)
                continue;
            if (panel->AutoClearEvent) {
                // RemoveEvent destroys the event, so the panel's pointer must be nulled before the
                // lock is released.
                RemoveEvent(panel->AutoClearEvent);
                panel->AutoClearEvent = nullptr;
            }
            if (panel->FlashEvent) {
                RemoveEvent(panel->FlashEvent);
                panel->FlashEvent = nullptr;
            }
        }
    } catch (const std::exception& e) {
        if (log_)
            log_->LogException("TRuntimeTimerEventList.DeleteAutoClearObjects", e.what());
    }
    return true;
}

void TRuntimeTimerEventList::Clear() {
    try {
        platform::Locker hold(lock_);
        events_.clear();
    } catch (const std::exception& e) {
        if (log_)
            log_->LogException("TRuntimeTimerEventList.Clear", e.what());
    }
}

} // namespace wallboard
