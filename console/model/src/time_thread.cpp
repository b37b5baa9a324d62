#include "console/model/time_thread.h"

#include <exception>
#include <iterator>
#include <stdexcept>

#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "platform/clock.h"
#include "platform/loop.h"

namespace console {

TTimeObject::TTimeObject(int32_t intervalSeconds, int32_t initialSeconds, int32_t owner, uint8_t kind,
                         std::string text)
    : Interval(static_cast<uint64_t>(intervalSeconds < 0 ? 0 : intervalSeconds) * 1000),
      StartTick(platform::tickCount()), DueTick(StartTick), InitialSeconds(initialSeconds), Owner(owner),
      Kind(kind), Text(std::move(text)) {}

int64_t TTimeObject::totalSeconds() const {
    const uint64_t now = platform::tickCount();
    const uint64_t elapsed = now > StartTick ? now - StartTick : 0;
    return static_cast<int64_t>(elapsed / 1000) + InitialSeconds;
}

int32_t TTimeObject::GetMinutes() const {
    return static_cast<int32_t>(totalSeconds() / 60);
}

int32_t TTimeObject::GetSeconds() const {
    return static_cast<int32_t>(totalSeconds() % 60);
}

TTimerEventList::~TTimerEventList() {
    Clear();
}

void TTimerEventList::AddTimer(std::unique_ptr<TTimeObject> timer) {
    std::lock_guard<std::mutex> lock(mutex_);
    timer->DueTick = platform::tickCount() + timer->Interval;
    timers_.push_back(std::move(timer));
}

std::unique_ptr<TTimeObject> TTimerEventList::PopDue() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (timers_.empty() || platform::tickCount() < timers_.front()->DueTick)
        return nullptr;
    std::unique_ptr<TTimeObject> timer = std::move(timers_.front());
    timers_.erase(timers_.begin());
    return timer;
}

void TTimerEventList::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!timers_.empty())
        timers_.pop_back();
    cancelledOwners_.clear();
}

void TTimerEventList::CancelOwner(int32_t owner) {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelledOwners_.insert(owner);
}

bool TTimerEventList::TakeCancelled(int32_t owner) {
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelledOwners_.erase(owner) > 0;
}

std::optional<uint64_t> TTimerEventList::FirstDueTick() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (timers_.empty())
        return std::nullopt;
    return timers_.front()->DueTick;
}

int TTimerEventList::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(timers_.size());
}

TTimeThread::TTimeThread(platform::EventLoop* mainLoop) : WorkerThread("TimeThread"), mainLoop_(mainLoop) {
    start();
}

TTimeThread::~TTimeThread() {
    stop();
}

void TTimeThread::SetOnTimeEvent(TTimeEvent handler) {
    std::lock_guard<std::mutex> lock(handlerMutex_);
    onTimeEvent_ = std::move(handler);
}

void TTimeThread::SetOnTimeTextEvent(TTimeEvent handler) {
    std::lock_guard<std::mutex> lock(handlerMutex_);
    onTimeTextEvent_ = std::move(handler);
}

void TTimeThread::AddTimeObject(int32_t owner, int32_t initialSeconds, const std::string& text,
                                uint8_t kind) {
    AddTimeObjectAndWake(std::make_unique<TTimeObject>(kIntervalSeconds, initialSeconds, owner, kind, text));
}

void TTimeThread::CancelTimeObject(int32_t owner) {
    timers_.CancelOwner(owner);
}

void TTimeThread::ClearTimeObjects() {
    timers_.Clear();
}

void TTimeThread::ProcessTimers() {
    // Each fired timer goes back one interval on, so the count bounds the pass.
    for (int left = timers_.Count(); left > 0; --left)
        if (!FireDueTimer())
            return;
}

bool TTimeThread::FireDueTimer() {
    std::unique_ptr<TTimeObject> timer = timers_.PopDue();
    if (!timer)
        return false;
    if (timers_.TakeCancelled(timer->Owner))
        return true;
    TTimeEvent handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex_);
        if (onTimeEvent_ && onTimeTextEvent_) {
            if (timer->Kind == 0)
                handler = onTimeEvent_;
            else if (timer->Kind == 1)
                handler = onTimeTextEvent_;
        }
    }
    platform::EventLoop* loop = mainLoop_ ? mainLoop_ : consoleServices().mainLoop;
    if (handler && loop != nullptr) {
        const int32_t owner = timer->Owner, minutes = timer->GetMinutes(), seconds = timer->GetSeconds();
        std::string text = timer->Kind == 1 ? timer->Text : std::string();
        loop->post([handler = std::move(handler), owner, minutes, seconds, text = std::move(text)] {
            try {
                handler(owner, minutes, seconds, text);
            } catch (const std::exception& e) {
                EXCEPTION("TTimeThread.FireTimer", e.what());
            }
        });
    }
    timers_.AddTimer(std::move(timer));
    return true;
}

void TTimeThread::AddTimeObjectAndWake(std::unique_ptr<TTimeObject> timer) {
    timers_.AddTimer(std::move(timer));
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

void TTimeThread::onTerminate() {
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

void TTimeThread::execute() {
    while (!terminated()) {
        try {
            ProcessTimers();
        } catch (const std::exception& e) {
            EXCEPTION("TTimeThread.Execute", e.what());
        }
        // Until the first timer falls due, a timer is added or the thread is stopped.
        const std::optional<uint64_t> due = timers_.FirstDueTick();
        platform::Clock& c = platform::clock();
        const uint64_t deadline = due ? *due : c.tickMs() + kIdleWaitMs;
        std::unique_lock<std::mutex> lock(wakeMutex_);
        while (!woken_ && !terminated() && c.tickMs() < deadline) {
            uint64_t step = deadline - c.tickMs();
            if (c.isManual() && step > 2)
                step = 2; // the manual clock moves without telling us
            wake_.wait_for(lock, std::chrono::milliseconds(step));
        }
        woken_ = false;
    }
}

int TNotReadyReasonsList::IndexOfCode(const std::string& code) const {
    for (size_t i = 0; i < reasons_.size(); ++i)
        if (reasons_[i]->Code == code)
            return static_cast<int>(i);
    return -1;
}

TNotReadyReason* TNotReadyReasonsList::Items(int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return reasons_[static_cast<size_t>(index)].get();
}

void TNotReadyReasonsList::Delete(int index) {
    Items(index);
    reasons_.erase(reasons_.begin() + index);
}

namespace {

void showLater(std::function<void(ConsoleServices&)> show) {
    platform::EventLoop* loop = consoleServices().mainLoop;
    if (loop == nullptr) {
        GP_LogFields({"TShowFormThread.Create", "No window for the form"});
        return;
    }
    loop->post([show = std::move(show)] {
        try {
            show(consoleServices());
        } catch (const std::exception& e) {
            EXCEPTION("TShowFormThread.ShowForm", e.what());
        }
    });
}

} // namespace

void TShowFormThread::Show(WindowForm form) {
    showLater([form](ConsoleServices& services) {
        if (services.window)
            services.window->ShowFormModal(form);
    });
}

void TShowFormThread::Show(ConsoleDialog dialog) {
    showLater([dialog](ConsoleServices& services) {
        if (services.dialogs)
            services.dialogs->ShowDialogModal(dialog);
    });
}

int TCallPriorityList::AddCall(TCallObject* call) {
    const TCallSortOrder order = call->GetSortOrder();
    const int position = SortedInsertIndexFrom(order, lowerBound(order), Count(), [this](int i) {
        return calls_[static_cast<size_t>(i)]->GetSortOrder();
    });
    if (position < 0)
        calls_.push_back(call);
    else
        calls_.insert(static_cast<size_t>(position), call);
    byCallID_.emplace(call->IPCallID, call);
    return position;
}

int TCallPriorityList::FindInsertIndex(const std::string& key) const {
    return SortedInsertIndex(std::string_view(key), Count(), [this](int i) -> const std::string& {
        return calls_[static_cast<size_t>(i)]->GetSortKey();
    });
}

int TCallPriorityList::IndexOfCallID(int32_t ipCallID) const {
    auto [first, last] = byCallID_.equal_range(ipCallID);
    int found = -1;
    for (auto it = first; it != last; ++it)
        if (const int index = IndexOf(it->second); index >= 0 && (found < 0 || index < found))
            found = index;
    return found;
}

TCallObject* TCallPriorityList::FindCallID(int32_t ipCallID) const {
    // One call of that ID is the common case: no need to know where it lies.
    if (auto [first, last] = byCallID_.equal_range(ipCallID); first != last && std::next(first) == last)
        return first->second;
    const int index = IndexOfCallID(ipCallID);
    return index < 0 ? nullptr : calls_[static_cast<size_t>(index)];
}

int TCallPriorityList::IndexOf(const TCallObject* call) const {
    if (call == nullptr)
        return -1;
    const TCallSortOrder order = call->GetSortOrder();
    return SortedIndexFrom(
        order, lowerBound(order), Count(),
        [this](int i) { return calls_[static_cast<size_t>(i)]->GetSortOrder(); },
        [this, call](int i) { return calls_[static_cast<size_t>(i)] == call; });
}

int TCallPriorityList::lowerBound(TCallSortOrder order) const {
    return static_cast<int>(
        calls_.partitionPoint([order](const TCallObject* call) { return call->GetSortOrder() < order; }));
}

TCallObject* TCallPriorityList::Items(int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return calls_[static_cast<size_t>(index)];
}

void TCallPriorityList::Delete(int index) {
    TCallObject* call = Items(index);
    auto [first, last] = byCallID_.equal_range(call->IPCallID);
    for (auto it = first; it != last; ++it)
        if (it->second == call) {
            byCallID_.erase(it);
            break;
        }
    calls_.erase(static_cast<size_t>(index));
}

void TCallPriorityList::Clear() {
    calls_.clear();
    byCallID_.clear();
}

} // namespace console
