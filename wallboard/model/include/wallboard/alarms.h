// The alarm engine: what follows a raised alarm (a line in the alarm log, the text on the
// alarm bar, one beep, the panel in its alarm colours, steady or flashing every half second)
// and how it ends (the value comes back, the user acknowledges it, or auto clear).
//
// The timed events lie in the timer list. The flash thread only keeps the time: it sleeps
// until the first event is due (or a new one is queued) and then posts one pass to the main
// loop, which runs every event due by then, in due order. So panels, the alarm bar, the window
// models and their freeing stay on the main loop, where the windows are. A flash event is put
// back at its previous due time plus half a second, so flashing does not drift.
//
// Every text a panel puts on the alarm bar is taken off once, by that panel.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/thread_safety.h"
#include "wallboard/timer_events.h"
#include "wallboard/window_models.h"

namespace wallboard {

class TApplicationSettings;

// The alarm bar's text: the user messages, then the alarm messages, each as "[ text ]" and
// five blanks, leaving out an entry that would make the text 572 characters or longer.
std::string BuildAlarmBarText(const std::vector<std::string>& userMessages,
                              const std::vector<std::string>& alarmMessages);

class TWarningFlashThread {
public:
    // Runs the passes on `main` (the loop of the windows); starts the thread when `start`.
    TWarningFlashThread(platform::EventLoop& main, TRuntimeTimerEventList& timers,
                        TApplicationSettings& settings, TTemplateSettings& windows,
                        const TListServices& services, bool start = true);
    // Stops the thread; events still queued stay in the timer list.
    ~TWarningFlashThread();
    TWarningFlashThread(const TWarningFlashThread&) = delete;
    TWarningFlashThread& operator=(const TWarningFlashThread&) = delete;

    // Main loop: what the engine asks of the windows.
    std::function<void()> OnAlarmBarChanged; // the alarm messages changed (with "Display Messages")
    std::function<void()> OnBeep;
    // A due auto-clear event of a user message on the alarm bar (its target).
    std::function<void(void*)> OnClearMessage;

    // Any thread: a new event is queued, so the first due time may have moved.
    void Wake();
    // Main loop: runs every event due at `now`; returns how many ran.
    int RunDueEvents(platform::WallTime now);

    // Main loop.
    void FlashPanel(TRuntimeTimerEventItem& event, TQStatItem& panel, TWindowProperties& model,
                    std::unique_ptr<TRuntimeTimerEventItem>& owned);
    void StopAlarm(TWindowProperties& model, TQStatItem& panel);
    void AcknowledgeAlarm(TWindowProperties& model, TQStatItem& panel);
    void LogWarning(TQStatItem& panel);
    void LogAlarmMessage(const std::string& text);
    void AddAlarmMessage(const std::string& text);
    void RemoveAlarmMessage(const std::string& text);

    TRuntimeTimerEventList& Timers() { return timers_; }
    const TApplicationSettings& Settings() const { return settings_; }
    // Passes posted so far (tests).
    uint64_t PassesPosted() const { return passes_.load(); }

private:
    void execute();
    void changed(TWindowProperties& model, const TQStatItem& panel);
    void barChanged();

    platform::EventLoop& main_;
    TRuntimeTimerEventList& timers_;
    TApplicationSettings& settings_;
    TTemplateSettings& windows_;
    const TListServices& services_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    // The alarm log is written by one pass at a time.
    platform::CriticalSection alarmLock_;

    platform::Mutex wakeMutex_;
    std::condition_variable wake_;
    bool woken_ GUARDED_BY(wakeMutex_) = false;
    bool stopping_ GUARDED_BY(wakeMutex_) = false;
    std::atomic<bool> passPending_{false};
    std::atomic<uint64_t> passes_{0};
    std::unique_ptr<platform::FunctionThread> thread_;
};

} // namespace wallboard
