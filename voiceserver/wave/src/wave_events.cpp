#include "voiceserver/wave/wave_events.h"

#include <algorithm>
#include <ctime>

#include "platform/clock.h"
#include "voiceserver/wave/wave_layer.h"

namespace voiceserver::wave {

namespace {
constexpr uint64_t kPassMs = 10;
} // namespace

TSystemTime localSystemTime() {
    const auto now = platform::wallNow();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    TSystemTime s;
    s.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
    s.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
    s.wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
    s.wDay = static_cast<uint16_t>(tm.tm_mday);
    s.wHour = static_cast<uint16_t>(tm.tm_hour);
    s.wMinute = static_cast<uint16_t>(tm.tm_min);
    s.wSecond = static_cast<uint16_t>(tm.tm_sec);
    s.wMilliseconds = static_cast<uint16_t>(ms < 0 ? ms + 1000 : ms);
    return s;
}

TOfflineNotifyEvent::TOfflineNotifyEvent(NotifyKind kind, uint32_t code, uint32_t mhwnd, std::string text,
                                         uint32_t value)
    : TOfflineEvent(static_cast<uint32_t>(kind)), Code(code), Time(localSystemTime()), MHwnd(mhwnd),
      Value(value), Text(std::move(text)) {}

void TOfflineEvents::Append(std::unique_ptr<TOfflineEvent> event) {
    platform::Locker lock(section_);
    events_.push_back(std::move(event));
}

std::unique_ptr<TOfflineEvent> TOfflineEvents::TakeFirst() {
    platform::Locker lock(section_);
    if (events_.empty())
        return nullptr;
    auto e = std::move(events_.front());
    events_.pop_front();
    return e;
}

void TOfflineEvents::PutBack(std::unique_ptr<TOfflineEvent> event) {
    platform::Locker lock(section_);
    events_.push_front(std::move(event));
}

void TOfflineEvents::Withdraw(const TOfflineEvent* event) {
    platform::Locker lock(section_);
    const auto it =
        std::find_if(events_.begin(), events_.end(), [&](const auto& e) { return e.get() == event; });
    if (it != events_.end())
        events_.erase(it);
}

size_t TOfflineEvents::Count() const {
    platform::Locker lock(section_);
    return events_.size();
}

TMediaEventRuntimeThread::TMediaEventRuntimeThread(TWAVE& wave)
    : platform::WorkerThread("wave runtime"), wave_(wave) {}

TMediaEventRuntimeThread::~TMediaEventRuntimeThread() {
    stop();
}

void TMediaEventRuntimeThread::execute() {
    try {
        while (sleepFor(kPassMs))
            wave_.RuntimeStep();
    } catch (const std::exception& e) {
        wave_.TraceException("TMediaEventRuntimeThread.Execute - EDebug=" + std::to_string(Marker()), e);
    }
}

TMediaEventProcessThread::TMediaEventProcessThread(TWAVE& wave, platform::EventLoop& loop)
    : wave_(wave), loop_(loop) {
    timer_ = loop_.startTimer(kPassMs, [this] {
        try {
            wave_.ProcessStep();
        } catch (const std::exception& e) {
            wave_.TraceException("TMediaEventProcessThread.Run", e);
        }
    });
}

TMediaEventProcessThread::~TMediaEventProcessThread() {
    Stop();
}

void TMediaEventProcessThread::Stop() {
    if (timer_) {
        loop_.cancelTimer(timer_);
        timer_ = 0;
    }
}

} // namespace voiceserver::wave
