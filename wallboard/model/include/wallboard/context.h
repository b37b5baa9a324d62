// The wallboard's program-wide state: the logs, the settings store, the main and full settings
// with their lists, the sum-up rows, the invoke IDs, the timed events and the session. The
// program's main builds one; tests build a fresh one each. It belongs to the loop thread that
// built it; the timed-event list is the one part the alarm thread reaches (it has its own lock).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/registry.h"
#include "serverlink/records/qdx_config_records.h"
#include "wallboard/alarms.h"
#include "wallboard/genproc.h"
#include "wallboard/queue_lists.h"
#include "wallboard/requests.h"
#include "wallboard/settings.h"
#include "wallboard/timer_events.h"
#include "wallboard/window_models.h"

namespace platform {
class EventLoop;
}

namespace wallboard {

struct TWallboardPaths {
    std::filesystem::path Registry = platform::Registry::defaultFile();
    std::filesystem::path ExceptionLog = TExceptionLog::DefaultFile();
};

class TWallboardContext {
public:
    // On the calling thread's loop.
    explicit TWallboardContext(const TWallboardPaths& paths = {});
    ~TWallboardContext();
    TWallboardContext(const TWallboardContext&) = delete;
    TWallboardContext& operator=(const TWallboardContext&) = delete;

    platform::EventLoop& Loop() const { return *loop_; }
    TExceptionLog& Exceptions() { return exceptions_; }
    TDebugLog& Debug() { return debug_; }
    platform::Registry& Store() { return registry_; }
    TApplicationSettings& MainSettings() { return *main_; }
    TApplicationSettings& FullSettings() { return *full_; }
    TSumUpRows& SumUps() { return *sumUps_; }
    TQDXInvokeIDs& InvokeIDs() { return invokeIDs_; }
    TRuntimeTimerEventList& TimerList() { return timers_; }
    // The open windows' models and the alarm engine that runs their timed events.
    TTemplateSettings& Template() { return *template_; }
    TWarningFlashThread& Alarms() { return *alarms_; }
    const TListServices& Services() const { return services_; }
    // Lists a user message for the alarm bar: only with "Display Messages" on, and only when
    // the bar's text with it stays shorter than 572 characters. True when listed.
    bool AddToLED(const std::string& text);
    // A user message of the server arrived; `listed` when AddToLED took it (the bar is shown
    // again either way).
    std::function<void(const std::string& text, bool listed)> OnUserMessage;
    TWallboardSession& Session() { return *session_; }
    // The logged-in wallboard user's own options (which sum-up rows it may see).
    serverlink::TQDXAgentOptions& UserOptions() { return userOptions_; }
    // The logged-in user's reference (from the login details) and name of the last successful
    // client login.
    std::string LoginReference;
    std::string LastLoginName;

    // The trace line of a routine, written when "Logging On" is set. Loop thread only.
    void WriteDebugLog(const std::string& text);
    // The About box's trace chord: Ctrl and Alt with the trace letter, Shift not held. Turns
    // "Logging On" round and opens or closes the trace; true when it was the chord. Loop thread
    // only.
    bool TraceChord(char key, bool ctrl, bool alt, bool shift);
    // The caption the main window and the About box show for the trace state.
    std::string Caption() const;

    // The configuration and statistics records of the session's event `event` into the lists
    // of both settings: queues by kind, users by type, user options, call delivery into the
    // sum-up rows and the windows, user messages onto the alarm bar, and the slots of the
    // invoke IDs. Loop thread only.
    void ApplySessionEvent(int32_t event);

private:
    platform::EventLoop* loop_;
    TExceptionLog exceptions_;
    TDebugLog debug_;
    platform::Registry registry_;
    TListServices services_;
    serverlink::TQDXAgentOptions userOptions_;
    std::unique_ptr<TApplicationSettings> main_, full_;
    std::unique_ptr<TSumUpRows> sumUps_;
    TQDXInvokeIDs invokeIDs_;
    TRuntimeTimerEventList timers_;
    std::unique_ptr<TTemplateSettings> template_;
    std::unique_ptr<TWarningFlashThread> alarms_;
    std::unique_ptr<TWallboardSession> session_;
};

// The trace letter of the About box (Ctrl+Alt with it).
inline constexpr char kTraceChordKey = 'D';

} // namespace wallboard
