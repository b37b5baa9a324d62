/*
 * Runs the timed side of the panel alarms: a worker thread waits until the earliest entry of the
 * timer list is due, and the event loop's thread then does the work. Each pass takes the due
 * events off the list one by one, flashes a panel, drops a window or clears an alarm, and wakes
 * the worker to look again. A panel goes on flashing because its event is put back half a second
 * later. A panel's OnAlarmBar flag and the alarm texts in the settings must change together, as
 * the bar text is built from those texts.
 */
#include "wallboard/alarms.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "platform/loop.h"
#include "platform/paths.h"
#include "wallboard/genproc.h"
#include "wallboard/settings.h"

namespace wallboard {

namespace {
// The locale's short date, a blank and the long time, as the alarm log writes them.
std::string DateTimeText(platform::WallTime t) {
    const platform::DateTimeParts p = platform::localParts(t);
    char text[40];
    // The order is fixed as day, month, year with a 24-hour clock.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour,
                  p.minute, p.second);
    return text;
}
} // namespace

// User messages come first. An entry costs its own length plus 9 characters of brackets and
// blanks, and one that would bring the bar to 572 or more is skipped, not cut. The search goes on
// after a skip: five texts of 100 make 545, a sixth would make 654 and is left out, yet a later
// one of 10 still fits at 564.
std::string BuildAlarmBarText(const std::vector<std::string>& userMessages,
                              const std::vector<std::string>& alarmMessages) {
    std::string text;
    for (const auto* list : {&userMessages, &alarmMessages})
        for (const std::string& entry : *list) {
            std::string next = text + "[ " + entry + " ]     ";
            if (next.size() < 572)
                text = std::move(next);
        }
    return text;
}

// Without `start` there is no worker, and due events run only when RunDueEvents is called
// directly.
TWarningFlashThread::TWarningFlashThread(platform::EventLoop& main, TRuntimeTimerEventList& timers,
                                         TApplicationSettings& settings, TTemplateSettings& windows,
                                         const TListServices& services, bool start)
    : main_(main), timers_(timers), settings_(settings), windows_(windows), services_(services) {
    if (start) {
        thread_ = std::make_unique<platform::FunctionThread>("wb-flash", [this](platform::FunctionThread&) {
            try {
                // The catch lies outside the loop in execute, so an exception that gets here is
                // logged and ends the worker's loop for good.
                execute();
            } catch (const std::exception& e) {
                services_.logException("TWarningFlashThread.Execute", e.what());
            }
        });
        thread_->start();
    }
}

// The alive flag goes down first, so that a pass still queued on the loop returns before it
// touches this object. The stop flag is set under the mutex, or the worker could test it, miss the
// notification and sleep on.
TWarningFlashThread::~TWarningFlashThread() {
    *alive_ = false;
    {
        platform::MutexLock hold(wakeMutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_)
        thread_->stop();
}

// Call it after adding an event that may be due sooner than the one the worker sleeps for.
void TWarningFlashThread::Wake() {
    {
        platform::MutexLock hold(wakeMutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

// Sleeps until the first event is due or a new one arrives, then hands one pass to the main
// loop; the next pass is not posted before that one ran.
void TWarningFlashThread::execute() {
    platform::MutexLock hold(wakeMutex_);
    while (!stopping_) {
        // Cleared before the list is read. The mutex is held from here to the wait, so a Wake for
        // an event added after the read blocks until the worker sleeps and is not lost.
        woken_ = false;
        const TRuntimeTimerEventList::TDue due = timers_.FirstRunAt();
        const platform::WallTime now = platform::wallNow();
        // The exchange comes last in the test, so the flag is set only when a pass really is
        // posted. Set without a pass, it would never be cleared and no event would run again.
        if (due.Any && due.At <= now && !passPending_.exchange(true)) {
            ++passes_;
            std::weak_ptr<bool> alive = alive_;
            main_.post([this, alive] {
                // `alive` is the lambda's own copy, so this test reads no member of an object that
                // may be gone.
                if (alive.expired() || !*alive.lock())
                    return;
                passPending_ = false;
                RunDueEvents(platform::wallNow());
                Wake();
            });
        }
        if (stopping_)
            break;
        // With a pass outstanding the first event is already overdue, and sleeping until its time
        // would spin; with an empty list there is no time to wait for. Both cases look again after
        // a second unless woken. Otherwise the sleep runs 1 ms past the due time: an event 250 ms
        // away gives 251 ms.
        if (passPending_ || !due.Any)
            wake_.wait_for(hold.native(), std::chrono::seconds(1),
                           [this]() NO_THREAD_SAFETY_ANALYSIS { return woken_ || stopping_; });
        else
            wake_.wait_for(hold.native(),
                           std::max(std::chrono::nanoseconds(0), due.At - now) + std::chrono::milliseconds(1),
                           [this]() NO_THREAD_SAFETY_ANALYSIS { return woken_ || stopping_; });
    }
}

// Must run on the loop's thread. `now` stays fixed for the whole pass, and the result counts the
// events taken, including those that threw.
int TWarningFlashThread::RunDueEvents(platform::WallTime now) {
    services_.assertLoopThread();
    int ran = 0;
    // Events put back during this pass (a flash half a second on) are due later than `now`.
    while (std::unique_ptr<TRuntimeTimerEventItem> event = timers_.PopDueEvent(now)) {
        ++ran;
        try {
            switch (event->EventType) {
            case TRuntimeEventType::rtFlash: {
                // The event type alone tells what Owner and Target point to; the casts check
                // nothing, so whoever queues an event must pair them correctly.
                auto* model = static_cast<TWindowProperties*>(event->Owner);
                auto* panel = static_cast<TQStatItem*>(event->Target);
                TRuntimeTimerEventItem& e = *event;
                // FlashPanel gets the owning pointer too, since it decides whether the event is
                // queued again or destroyed.
                FlashPanel(e, *panel, *model, event);
                break;
            }
            case TRuntimeEventType::rtDestroyWindow: {
                auto* model = static_cast<TWindowProperties*>(event->Owner);
                // The texts come off the bar before the window leaves the list, because afterwards
                // no panel would be left to remove them.
                for (int i = 0; i < model->Panels(); ++i) {
                    TQStatItem& p = model->Panel(i);
                    if (p.OnAlarmBar) {
                        p.OnAlarmBar = false;
                        RemoveAlarmMessage(p.AlarmText);
                    }
                }
                windows_.RemoveChildFromList(model);
                break;
            }
            case TRuntimeEventType::rtAutoClear:
                // The owner is looked up among the listed windows before it is used as one. An
                // event without an owner is a message to be cleared through OnClearMessage.
                if (event->Owner &&
                    windows_.Windows.IndexOf(static_cast<TWindowProperties*>(event->Owner)) >= 0) {
                    auto* model = static_cast<TWindowProperties*>(event->Owner);
                    auto* panel = static_cast<TQStatItem*>(event->Target);
                    AcknowledgeAlarm(*model, *panel);
                    // The event is destroyed at the end of this round, so the panel must not keep
                    // pointing to it.
                    panel->AutoClearEvent = nullptr;
                } else if (OnClearMessage) {
                    OnClearMessage(event->Target);
                }
                break;
            }
        } catch (const std::exception& e) {
            // Caught per event, so one failure does not hold up the others that are due.
            services_.logException("TWarningFlashThread.Execute Loop", e.what());
        }
    }
    return ran;
}

void TWarningFlashThread::changed(TWindowProperties& model, const TQStatItem& panel) {
    const int at = model.StatList.IndexOf(&panel);
    if (at >= 0)
        model.StatList.Changed(at);
}

// Runs one beat of a flash. If the alarm is over, the panel gets its normal look back and the
// event ends; if the window is closing, the event ends without a redraw; otherwise the phase flips
// and the event is queued again.
void TWarningFlashThread::FlashPanel(TRuntimeTimerEventItem& event, TQStatItem& panel,
                                     TWindowProperties& model,
                                     std::unique_ptr<TRuntimeTimerEventItem>& owned) {
    try {
        if (!panel.AlarmRaised) {
            panel.SetBackgroundColour(panel.NormalBackgroundColour);
            panel.FlashPhase = false;
            if (panel.OnAlarmBar) {
                panel.OnAlarmBar = false;
                RemoveAlarmMessage(panel.AlarmText);
            }
            panel.SetFont(panel.NormalFontName, panel.NormalFontColour);
            // Lets the next alarm on this panel be logged and listed again; LogWarning resets it.
            panel.WarningPending = true;
            timers_.Lock();
            // The pointer is cleared under the list's lock and before the event is destroyed, so
            // nobody holding that lock finds a dead event. `event` must not be used after the
            // reset.
            panel.FlashEvent = nullptr;
            timers_.Unlock();
            owned.reset();
            changed(model, panel);
            return;
        }
        if (model.Closing) {
            timers_.Lock();
            // The panel may already point to a different event, which has to stay.
            if (panel.FlashEvent == &event)
                panel.FlashEvent = nullptr;
            timers_.Unlock();
            owned.reset();
            return;
        }
        if (event.FirstRun) {
            if (panel.WarningPending)
                LogWarning(panel);
            if (OnBeep)
                OnBeep();
            event.FirstRun = 0;
        }
        const TAlarmSettings& a = panel.PanelAlarmSettings;
        // The phase starts false, which shows the alarm colours; half a second later it is true
        // and shows the normal ones. Without FlashOnWarning neither branch runs in the true phase,
        // so the alarm colours stay on steadily.
        if (panel.FlashPhase && a.FlashOnWarning) {
            panel.SetBackgroundColour(panel.NormalBackgroundColour);
            panel.SetFont(panel.NormalFontName, panel.NormalFontColour);
        } else if (!panel.FlashPhase) {
            panel.SetBackgroundColour(a.BackgroundColour);
            panel.SetFont(panel.FontName, a.AlarmFontColour);
        }
        changed(model, panel);
        panel.FlashPhase = !panel.FlashPhase;
        // Counted from the old due time, not from the present, so a late pass does not shift the
        // beat: due at 12.0 s and run at 12.03 s, the next beat is still at 12.5 s.
        event.RunAt += std::chrono::milliseconds(500);
        timers_.AddEvent(std::move(owned));
    } catch (const std::exception& e) {
        services_.logException("TWarningFlashThread.FlashPanel", e.what());
    }
}

// Leaves the flash event queued. Its next run finds AlarmRaised false and ends it, and the cleared
// OnAlarmBar keeps the text from being removed twice.
void TWarningFlashThread::StopAlarm(TWindowProperties& model, TQStatItem& panel) {
    if (panel.OnAlarmBar) {
        panel.OnAlarmBar = false;
        RemoveAlarmMessage(panel.AlarmText);
    }
    panel.SetBackgroundColour(panel.NormalBackgroundColour);
    panel.SetFont(panel.NormalFontName, panel.NormalFontColour);
    panel.AlarmRaised = false;
    panel.FlashPhase = false;
    changed(model, panel);
}

void TWarningFlashThread::AcknowledgeAlarm(TWindowProperties& model, TQStatItem& panel) {
    services_.assertLoopThread();
    try {
        StopAlarm(model, panel);
        panel.Acknowledged = true;
    } catch (const std::exception& e) {
        services_.logException("TWarningFlashThread.AcknowledgeAlarm", e.what());
    }
}

// From here until OnAlarmBar is cleared AlarmText must stay as it is, since the bar entry is later
// found by that text.
void TWarningFlashThread::LogWarning(TQStatItem& panel) {
    LogAlarmMessage(panel.AlarmText);
    AddAlarmMessage(panel.AlarmText);
    panel.OnAlarmBar = true;
    panel.WarningPending = false;
}

void TWarningFlashThread::LogAlarmMessage(const std::string& text) {
    platform::Locker hold(alarmLock_);
    try {
        if (!settings_.LogMessages || settings_.LogFile.empty())
            return;
        const std::filesystem::path file = platform::normalisePath(settings_.LogFile);
        std::error_code ec;
        // A bare file name has no parent, so the current directory is tested instead. A missing
        // folder is not created; the message is then silently left out of the log.
        const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
        if (!std::filesystem::is_directory(folder, ec))
            return;
        const std::string line = DateTimeText(platform::wallNow()) + "    " + text + "\r\n";
        const int fd = platform::openFileForWriting(file, O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            throw std::runtime_error("cannot open the alarm log " + file.string());
        const ssize_t n = ::write(fd, line.data(), line.size());
        ::close(fd);
        // A short write counts as a failure too. The exception goes no further than the catch
        // below, so a full disk does not stop the flashing.
        if (n != static_cast<ssize_t>(line.size()))
            throw std::runtime_error("cannot write the alarm log " + file.string());
    } catch (const std::exception& e) {
        services_.logException("TWarningFlashThread.LogAlarmMessage", e.what());
    }
}

void TWarningFlashThread::barChanged() {
    // With DisplayMessages off the list is still kept up to date, only the notice is left out.
    if (settings_.DisplayMessages && OnAlarmBarChanged)
        OnAlarmBarChanged();
}

void TWarningFlashThread::AddAlarmMessage(const std::string& text) {
    try {
        settings_.AlarmMessages.push_back(text);
        barChanged();
    } catch (const std::exception& e) {
        services_.logException("TWarningFlashThread.AddAlarmMessage", e.what());
    }
}

// Removes one entry at most. Two panels with the same text have two entries, and clearing one
// panel leaves the other's in place.
void TWarningFlashThread::RemoveAlarmMessage(const std::string& text) {
    try {
        if (text.empty())
            return;
        auto& list = settings_.AlarmMessages;
        // The texts of many alarms share their start ("Calls Waiting threshold exceeded for ")
        // and differ in the name at their end: compared from the end, most differ at once.
        auto it = std::find_if(list.begin(), list.end(), [&text](const std::string& entry) {
            return entry.size() == text.size() && std::equal(entry.rbegin(), entry.rend(), text.rbegin());
        });
        if (it == list.end())
            return;
        list.erase(it);
        barChanged();
    } catch (const std::exception& e) {
        services_.logException("TWarningFlashThread.RemoveAlarmMessage", e.what());
    }
}

} // namespace wallboard
