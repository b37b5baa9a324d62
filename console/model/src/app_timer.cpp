/*
 * A worker thread scans a table with one entry per timer kind and posts expiries that are due to
 * the main event loop, where their routines run. Setters change the table from outside under one
 * mutex. The table, the transfer destination and the closing flag live in a block that queued
 * expiries co-own, so an expiry can still be examined after the timer object is gone. A generation
 * number ties a queued expiry to the start it came from, so a stop or restart in between cancels
 * it.
 */
#include "console/model/app_timer.h"

#include <array>
#include <chrono>
#include <exception>
#include <utility>

#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/invoke_ids.h"
#include "console/model/queue_list.h"
#include "console/model/settings.h"
#include "platform/clock.h"
#include "platform/loop.h"

namespace console {

namespace {

struct TTimerState {
    bool running = false;
    uint64_t start = 0; // or the deadline of a one-shot
    uint64_t interval = 0;
    bool posted = false;     // posted and its routine not run yet
    uint64_t generation = 0; // moves on with every start and stop by a setter
};

constexpr size_t index(TAppTimerKind kind) {
    return static_cast<size_t>(kind);
}

// Periodic kinds are rearmed when they are posted; the remaining kinds are one-shots that stop at
// that moment.
bool periodic(TAppTimerKind kind) {
    switch (kind) {
    case TAppTimerKind::RevertedSound:
    case TAppTimerKind::Dial:
    case TAppTimerKind::Ring:
    case TAppTimerKind::Beep:
    case TAppTimerKind::Recording:
    case TAppTimerKind::AutoAnswer:
        return true;
    default:
        return false;
    }
}

// Gives 0 without a context or settings. Callers read zero or less as "not configured": the answer
// timer is then not started, and the transfer wait uses its own bound.
int32_t serverRequestsTimeOut() {
    TConsoleContext* context = currentConsoleContext();
    return context && context->G_Operator_Registry ? context->G_Operator_Registry->ServerRequestsTimeOutMS
                                                   : 0;
}

} // namespace

// The mutex guards timers, pendingDestination and closing. routines is only a reference, so its
// owner must keep it alive for as long as an expiry can run.
struct TAppTimer::Shared {
    explicit Shared(TAppTimerRoutines& r) : routines(r) {}
    TAppTimerRoutines& routines;
    std::mutex mutex;
    std::array<TTimerState, kAppTimerKinds> timers{};
    std::string pendingDestination; // of the consultation transfer
    bool closing = false;
};

TAppTimer::TAppTimer(TAppTimerRoutines& routines, platform::EventLoop* mainLoop, bool start)
    : WorkerThread("AppTimer"), shared_(std::make_shared<Shared>(routines)), mainLoop_(mainLoop) {
    auto& t = shared_->timers;
    t[index(TAppTimerKind::Dial)].interval = 500;
    t[index(TAppTimerKind::Ring)].interval = 5000;
    t[index(TAppTimerKind::Beep)].interval = 10000;
    t[index(TAppTimerKind::ConsultTransfer)].interval = 1000;
    t[index(TAppTimerKind::RevertedSound)].interval = 10000;
    t[index(TAppTimerKind::Recording)].interval = 1000;
    t[index(TAppTimerKind::AutoAnswer)].interval = 1000;
    if (start)
        this->start();
}

TAppTimer::~TAppTimer() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->closing = true; // expiries still queued on the main loop do nothing
    }
    // Called with the mutex released, because the worker needs that mutex to finish a pass.
    stop();
}

// With onlyOnChange a repeated start is ignored and the old start time stands; without it the
// period begins again. A nonzero length turns start into a deadline: tick 50000 with length 3000
// stores 53000.
void TAppTimer::set(TAppTimerKind kind, bool on, bool onlyOnChange, uint64_t length) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    TTimerState& t = shared_->timers[index(kind)];
    if (onlyOnChange && t.running == on)
        return;
    t.running = on;
    t.start = on ? platform::tickCount() + length : 0;
    // Cancels an expiry still queued: if it was posted with generation 4, it finds 5 here and
    // returns without running its routine.
    ++t.generation;
    if (kind == TAppTimerKind::ConsultTransfer && !on)
        shared_->pendingDestination.clear();
}

void TAppTimer::SetDialTimerActive(bool on) {
    set(TAppTimerKind::Dial, on, false, 0);
}
void TAppTimer::SetRingTimerActive(bool on) {
    set(TAppTimerKind::Ring, on, false, 0);
}
void TAppTimer::SetBeepTimerActive(bool on) {
    set(TAppTimerKind::Beep, on, false, 0);
}
void TAppTimer::SetRecordingTimerActive(bool on) {
    set(TAppTimerKind::Recording, on, false, 0);
}
void TAppTimer::SetAutoAnswerTimerActive(bool on) {
    set(TAppTimerKind::AutoAnswer, on, false, 0);
}
void TAppTimer::SetFailureTextTimer(bool on) {
    set(TAppTimerKind::FailureText, on, false, kFailureTextMs);
}
void TAppTimer::SetRevertedPlayTimerActive(bool on) {
    set(TAppTimerKind::RevertedSound, on, true, 0);
}
void TAppTimer::SetConsultTransferTimer(bool on) {
    set(TAppTimerKind::ConsultTransfer, on, true, 0);
}
void TAppTimer::SetAnswerTimeout(bool on) {
    // Read at each call, so a later change of the setting does not move a deadline already stored.
    const int32_t timeout = serverRequestsTimeOut();
    if (timeout > 0)
        set(TAppTimerKind::AnswerTimeout, on, true, static_cast<uint64_t>(timeout));
}

// The destination must be stored before the timer fires, since the firing pass takes it and leaves
// an empty string.
void TAppTimer::SetConsultTransferDestination(const std::string& destination) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->pendingDestination = destination;
}

void TAppTimer::SetInterval(TAppTimerKind kind, uint64_t ms) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // A running interval-based timer follows the new value from the next pass, as the due time is
    // worked out afresh there. FailureText and AnswerTimeout ignore it, because their start is
    // already the deadline.
    shared_->timers[index(kind)].interval = ms;
}

uint64_t TAppTimer::Interval(TAppTimerKind kind) const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->timers[index(kind)].interval;
}

bool TAppTimer::Active(TAppTimerKind kind) const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // A one-shot reads as inactive from the moment it is posted, which is before its routine has
    // run.
    return shared_->timers[index(kind)].running;
}

void TAppTimer::ProcessTimers() {
    platform::EventLoop* loop = mainLoop_;
    if (loop == nullptr)
        if (TConsoleContext* context = currentConsoleContext())
            loop = context->Services.mainLoop;
    // Nothing has been marked as fired yet, so due timers stay due until a pass finds a loop.
    if (loop == nullptr)
        return;
    const uint64_t now = platform::tickCount();
    std::lock_guard<std::mutex> lock(shared_->mutex);
    for (int k = 0; k < kAppTimerKinds; ++k) {
        const auto kind = static_cast<TAppTimerKind>(k);
        TTimerState& t = shared_->timers[static_cast<size_t>(k)];
        // Dial started at tick 1000 with interval 500 is due at 1500. ConsultTransfer is a
        // one-shot but also counts from its start. Comparing sums avoids an unsigned wrap when a
        // setter stamps a start later than now.
        const uint64_t due =
            periodic(kind) || kind == TAppTimerKind::ConsultTransfer ? t.start + t.interval : t.start;
        // While an expiry waits on a busy loop, no second one of that kind is queued behind it.
        if (!t.running || t.posted || due > now)
            continue;
        std::string destination;
        if (periodic(kind)) {
            // The next period counts from this pass, not from the due time: due at 1500 but seen
            // at 1530, a 500 ms timer is next due at 2030. Missed periods are not made up.
            t.start = now;
        } else {
            // One-shots stop as they fire; a later start by a setter is a new firing.
            t.running = false;
            t.start = 0;
            if (kind == TAppTimerKind::ConsultTransfer)
                destination = std::exchange(shared_->pendingDestination, std::string());
        }
        t.posted = true;
        // The closure holds the shared block, not the timer object. Stopping a one-shot above
        // leaves its generation alone; moving it on there would make the expiry cancel itself.
        loop->post([shared = shared_, kind, generation = t.generation, destination = std::move(destination)] {
            {
                std::lock_guard<std::mutex> guard(shared->mutex);
                TTimerState& state = shared->timers[index(kind)];
                // Cleared even when the expiry is then dropped, or this kind would never be posted
                // again.
                state.posted = false;
                if (shared->closing || state.generation != generation)
                    return;
            }
            try {
                // Runs after the lock is released, because routines may call the setters and
                // autoAnswerCall locks the same non-recursive mutex.
                runExpiry(*shared, kind, destination);
            } catch (const std::exception& e) {
                EXCEPTION("TAppTimer.ProcessTimers", e.what());
            }
        });
    }
}

void TAppTimer::runExpiry(Shared& shared, TAppTimerKind kind, std::string destination) {
    TAppTimerRoutines& r = shared.routines;
    switch (kind) {
    case TAppTimerKind::FailureText:
        if (TConsoleContext* context = currentConsoleContext(); context && context->Services.window)
            context->Services.window->ClearEdit(WindowEdit::InternalDialingBox);
        break;
    case TAppTimerKind::AnswerTimeout:
        if (TConsoleContext* context = currentConsoleContext(); context && context->G_InvokeIDs)
            context->G_InvokeIDs->AnswerRequestsTimedOut(context->G_QueuesList.get());
        break;
    case TAppTimerKind::ConsultTransfer: {
        // The dial key may be running the loop; the transfer waits for it to finish, as long
        // as a server request may take.
        const int32_t bound = serverRequestsTimeOut();
        if (r.DialKeyProcessing())
            platform::EventLoop::waitServing([&r] { return !r.DialKeyProcessing(); },
                                             std::chrono::milliseconds(bound > 0 ? bound : 15000));
        // Read after the wait, so a change made while the dial key was finishing counts.
        const bool waiting = r.WaitForBlindXFer();
        GP_LogFields({"TAppTimer.PerformConsultXFer",
                      std::string("G_WaitForBlindXFer:") + (waiting ? "Yes" : "No"),
                      "Destination:" + destination});
        if (waiting)
            r.ProcessDialKey(13, destination);
        r.ClearWaitForBlindXFer();
        break;
    }
    case TAppTimerKind::RevertedSound:
        r.ExecRevertedPlayTimer();
        break;
    case TAppTimerKind::Dial:
        r.ExecDialTimer();
        break;
    case TAppTimerKind::Ring:
        r.ExecRingTimer();
        break;
    case TAppTimerKind::Beep:
        r.ExecBeepTimer();
        break;
    case TAppTimerKind::Recording:
        r.ToggleFlashImage();
        break;
    case TAppTimerKind::AutoAnswer:
        autoAnswerCall(shared);
        break;
    }
}

// Acts only when there is no current call, and prefers a reverted held call to a queued one. It
// stops its own timer in either case, so although the kind is periodic, another attempt needs a
// new start.
void TAppTimer::autoAnswerCall(Shared& shared) {
    TConsoleContext* context = currentConsoleContext();
    if (context != nullptr && context->CurrentCallList.Count() == 0) {
        // The reverted held call with the lowest auto-answer priority below 100, the first of
        // equal ones.
        const TCallLineList& heldLines = context->HoldQueueList;
        int chosen = -1;
        int32_t best = 100;
        for (int i = 0; i < heldLines.Count(); ++i) {
            auto* line = AsLine<THeldCallDisplayObject>(heldLines.Line(i));
            // The strict comparison keeps the first of equals and rules out 100 and above:
            // priorities 100, 5, 5 choose index 1.
            if (line != nullptr && line->Call != nullptr && line->Call->Recall &&
                line->RecallPriority < best) {
                best = line->RecallPriority;
                chosen = i;
            }
        }
        if (chosen < 0) {
            if (context->CallList.Count() > 0) {
                GP_LogFields({"TAppTimer.AutoAnswerCall", "WM_ANSWERNEXTCALL"});
                if (ConsoleWindow* window = context->Services.window)
                    window->PostMessage({WindowMessage::WM_ANSWERNEXTCALL, 1, 0, nullptr, nullptr});
            }
        } else {
            GP_LogFields({"TAppTimer.AutoAnswerCall", "Auto answering reverted call."});
            shared.routines.RetrieveHeldLine(chosen);
        }
    }
    std::lock_guard<std::mutex> lock(shared.mutex);
    TTimerState& t = shared.timers[index(TAppTimerKind::AutoAnswer)];
    t.running = false;
    t.start = 0;
    // Drops an expiry that was posted while the answering above was still under way.
    ++t.generation;
}

void TAppTimer::execute() {
    while (!terminated()) {
        try {
            ProcessTimers();
        } catch (const std::exception& e) {
            // A failed pass is logged and the thread carries on with the next one.
            EXCEPTION("TAppTimer.Execute", e.what());
        }
        if (!sleepFor(kPassMs))
            break;
    }
}

} // namespace console
