// The alarm thread's timed events: a panel's flashing, the removal of a closed window's model
// and the automatic clearing of an alarm or an alarm-bar message. The list keeps them in
// ascending due time under its own re-entrant lock, because the main thread adds and removes
// events while the alarm thread takes the due ones out.
//
// Thread safe: every operation takes the list's lock; a thread holding it through Lock may call
// the operations again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/thread_safety.h"

namespace wallboard {

class TExceptionLog;

enum class TRuntimeEventType : uint8_t { rtFlash = 0, rtDestroyWindow = 1, rtAutoClear = 2 };

struct TRuntimeTimerEventItem {
    platform::WallTime RunAt = platform::wallNow();
    TRuntimeEventType EventType = TRuntimeEventType::rtFlash;
    int32_t FirstRun = 0;
    void* Owner = nullptr;  // the window model, or the main window; not owned
    void* Target = nullptr; // the panel, or the alarm-bar message; not owned
    platform::WallTime Created = RunAt;
};

// What DeleteAutoClearObjects reads and clears of a panel.
struct TTimedPanelEvents {
    TRuntimeTimerEventItem* AutoClearEvent = nullptr;
    TRuntimeTimerEventItem* FlashEvent = nullptr;
};

class TRuntimeTimerEventList {
public:
    // Failures of DeleteAutoClearObjects and Clear go to `log` (may be null).
    explicit TRuntimeTimerEventList(TExceptionLog* log = nullptr) : log_(log) {}
    ~TRuntimeTimerEventList() = default;
    TRuntimeTimerEventList(const TRuntimeTimerEventList&) = delete;
    TRuntimeTimerEventList& operator=(const TRuntimeTimerEventList&) = delete;

    void Lock() ACQUIRE(lock_) { lock_.enter(); }
    void Unlock() RELEASE(lock_) { lock_.leave(); }

    // Queues the event by its RunAt, before an event due at the same instant that the search
    // lands on; null does nothing.
    void AddEvent(std::unique_ptr<TRuntimeTimerEventItem> event);
    // The first event when it is due at or before `now`, taken out and handed to the caller;
    // else null and the list unchanged.
    std::unique_ptr<TRuntimeTimerEventItem> PopDueEvent(platform::WallTime now);
    // Frees the event when the list holds it: true; else false and nothing is freed.
    bool RemoveEvent(const TRuntimeTimerEventItem* event);
    // For each panel with a pending auto-clear or flash event: removes it and clears the
    // panel's reference.
    bool DeleteAutoClearObjects(const std::vector<TTimedPanelEvents*>& panels);
    void Clear();

    int Count() const;
    // The due time of the first event, when there is one.
    struct TDue {
        bool Any = false;
        platform::WallTime At{};
    };
    TDue FirstRunAt() const;
    // The insert index for an event due at `runAt`; -1 means appended.
    int FindInsertPosition(platform::WallTime runAt) const;

private:
    int findInsertPosition(platform::WallTime runAt) const REQUIRES(lock_);

    TExceptionLog* const log_;
    mutable platform::CriticalSection lock_;
    std::vector<std::unique_ptr<TRuntimeTimerEventItem>> events_ GUARDED_BY(lock_);
};

} // namespace wallboard
