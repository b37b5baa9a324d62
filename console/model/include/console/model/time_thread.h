// The console's running call times, the not-ready reasons, forms shown without blocking, and
// the ordered call list of the queues and the service queue.
//
// TTimeThread keeps one timer per held call (kind 0) and per waiting call (kind 1). Every 5
// seconds a timer comes due; the thread computes the elapsed minutes and seconds and posts the
// handler call to the main thread's loop, in order, without waiting for it: the thread only
// computes, the main thread owns the lines it refreshes. Times are 64-bit monotonic ticks. It
// fires every timer due when it wakes and sleeps until the next falls due or one is added.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "console/model/call_objects.h"
#include "console/model/dialog_services.h"
#include "console/model/window_services.h"
#include "platform/thread.h"
#include "platform/tiered_vector.h"

namespace console {

class TTimeObject {
public:
    // `intervalSeconds` is kept in milliseconds; StartTick is now.
    TTimeObject(int32_t intervalSeconds, int32_t initialSeconds, int32_t owner, uint8_t kind,
                std::string text);

    // Whole seconds since StartTick plus InitialSeconds, as minutes and seconds.
    int32_t GetMinutes() const;
    int32_t GetSeconds() const;

    uint64_t Interval = 0; // milliseconds
    uint64_t StartTick = 0;
    uint64_t DueTick = 0;
    int32_t InitialSeconds = 0;
    int32_t Owner = 0; // the call's IPCallID
    uint8_t Kind = 0;  // 0 held call, 1 waiting call
    std::string Text;  // the waiting call's delivery queue reference

private:
    int64_t totalSeconds() const;
};

// Thread safe: every operation takes the list's lock.
class TTimerEventList {
public:
    TTimerEventList() = default;
    ~TTimerEventList();
    TTimerEventList(const TTimerEventList&) = delete;
    TTimerEventList& operator=(const TTimerEventList&) = delete;

    // Due one interval from now, appended at the end.
    void AddTimer(std::unique_ptr<TTimeObject> timer);
    // The first timer when it is due, removed from the list; else none.
    std::unique_ptr<TTimeObject> PopDue();
    // Frees every timer and forgets every cancelled owner.
    void Clear();
    void CancelOwner(int32_t owner);
    // True (and forgotten) when the owner was cancelled.
    bool TakeCancelled(int32_t owner);
    int Count() const;
    // When the first timer falls due (they are due in list order); nullopt without timers.
    std::optional<uint64_t> FirstDueTick() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<TTimeObject>> timers_;
    std::unordered_set<int32_t> cancelledOwners_;
};

class TTimeThread : public platform::WorkerThread {
public:
    // (owner, minutes, seconds, text), on the main thread.
    using TTimeEvent =
        std::function<void(int32_t owner, int32_t minutes, int32_t seconds, const std::string& text)>;

    static constexpr int32_t kIntervalSeconds = 5;
    // Without timers the thread still wakes this often (an added timer wakes it at once).
    static constexpr uint64_t kIdleWaitMs = 60'000;

    // Starts the thread. Its handler calls are posted to `mainLoop` (the console's main loop
    // when null, read at each firing).
    explicit TTimeThread(platform::EventLoop* mainLoop = nullptr);
    ~TTimeThread() override;

    // Any thread.
    void SetOnTimeEvent(TTimeEvent handler);
    void SetOnTimeTextEvent(TTimeEvent handler);

    // Main thread.
    void AddTimeObject(int32_t owner, int32_t initialSeconds, const std::string& text, uint8_t kind);
    // The owner's timer is dropped when it next comes due; cancelling twice counts once.
    void CancelTimeObject(int32_t owner);
    void ClearTimeObjects();

    // One pass: takes every timer due, in order; drops one whose owner was cancelled;
    // otherwise, with both handlers assigned, posts its firing to the main thread; re-arms it.
    // The thread runs it at each wake-up; tests may run it directly.
    void ProcessTimers();

    TTimerEventList& Timers() { return timers_; }

protected:
    void execute() override;
    void onTerminate() override;

private:
    // The first timer when due, fired (or dropped when cancelled) and re-armed; false when none.
    bool FireDueTimer();
    void AddTimeObjectAndWake(std::unique_ptr<TTimeObject> timer);

    platform::EventLoop* mainLoop_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool woken_ = false; // under wakeMutex_
    std::mutex handlerMutex_;
    TTimeEvent onTimeEvent_, onTimeTextEvent_;
    TTimerEventList timers_;
};

class TNotReadyReason : public TObject {
public:
    TNotReadyReason(std::string code, std::string description)
        : Code(std::move(code)), Description(std::move(description)) {}
    std::string Code;
    std::string Description;
};

// Owns its reasons. Main thread only.
class TNotReadyReasonsList {
public:
    void Add(std::unique_ptr<TNotReadyReason> reason) { reasons_.push_back(std::move(reason)); }
    // The first reason whose code equals `code` exactly (case counts); -1 if none.
    int IndexOfCode(const std::string& code) const;
    TNotReadyReason* Items(int index) const;
    void Delete(int index);
    int Count() const { return static_cast<int>(reasons_.size()); }

private:
    std::vector<std::unique_ptr<TNotReadyReason>> reasons_;
};

// Shows a form modally from code that must not block: the showing is posted to the main
// thread and the caller goes on. Any thread.
class TShowFormThread {
public:
    static void Show(WindowForm form);
    static void Show(ConsoleDialog dialog);
};

// Calls in ascending order of their sort key (bytes); the list does not own them. Calls are
// also indexed by IPCallID, so that finding one does not walk the list; a call's IPCallID does
// not change while it is listed. Callers guard it (the queue list's call lock, or the main
// thread).
class TCallPriorityList {
public:
    // Inserts at FindInsertIndex, or appends when that is -1; returns that position.
    int AddCall(TCallObject* call);
    // Before an equal key met by the search; -1 to append (also for an empty list).
    int FindInsertIndex(const std::string& key) const;
    // The first call with that IPCallID; -1 (or none) if there is none.
    int IndexOfCallID(int32_t ipCallID) const;
    TCallObject* FindCallID(int32_t ipCallID) const;
    int IndexOf(const TCallObject* call) const;
    TCallObject* Items(int index) const;
    void Delete(int index);
    void Clear();
    int Count() const { return static_cast<int>(calls_.size()); }

private:
    // The first position whose call does not sort before `order`.
    int lowerBound(TCallSortOrder order) const;
    platform::TieredVector<TCallObject*> calls_;
    std::unordered_multimap<int32_t, TCallObject*> byCallID_;
};

} // namespace console
