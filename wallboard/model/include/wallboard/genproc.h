// The wallboard's general procedures: the exception log, the trace log, the names of the
// server's codes for the trace, and small conversions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/thread_safety.h"
#include "serverlink/trace_log.h"

namespace wallboard {

// --- code names: the name from the table, else "Unknown(<n>)". Thread safe. ----------------
std::string GP_GetEventName(int32_t code);
std::string GP_GetConnectionStateName(int32_t code);
std::string GP_GetErrorCodeName(int32_t code);
std::string GP_GetConnectResultName(int32_t code);
std::string GP_GetConfigurationEventType(int32_t code);
std::string GP_GetRealtimeEventType(int32_t code);
std::string GP_GetClientType(int32_t code);

// --- conversions. Thread safe. ---------------------------------------------------------------
// True when the first "." stands at position 1 to 4 (from 1) and there are exactly three.
bool IsIPAddress(std::string_view text);
// minutes ":" two-digit seconds, as a time panel shows a number of seconds.
std::string TimeOnWindowText(int32_t seconds);
std::string ReturnBoolAsString(bool value);     // "Yes" / "No"
std::string ReturnBoolAsYesNo(bool value);      // "YES" / "NO"
bool ReturnStringAsBool(std::string_view text); // "YES" in any case
bool GetIniBool(std::string_view text);         // "YES", "TRUE" or "ON" in any case

// Serves the calling thread's loop (the windows' messages) for `ms` milliseconds.
void WaitMilliseconds(uint64_t ms);

// --- exception log ---------------------------------------------------------------------------
// One line per caught exception, appended, never shortened. The file lies in the user's own
// state folder and is opened without following a symbolic link, so nobody can point it at
// another file. Routine and message are escaped so that a text from the peer cannot start a
// line of its own. Thread safe.
class TExceptionLog {
public:
    explicit TExceptionLog(std::filesystem::path file);
    // $XDG_STATE_HOME/callplexa/wb_excp.txt, $HOME/.local/state/... when that is unset.
    static std::filesystem::path DefaultFile();
    const std::filesystem::path& File() const { return file_; }

    // "Exception Raised By -> <routine> : <message> : dd/mm/yyyy hh:mm:ss"; an empty message
    // gives the "Unknown Exception Raised By -> " form. A line that cannot be written after a
    // second try is lost.
    void LogException(std::string_view routine, std::string_view message);

private:
    bool append(const std::string& line);
    const std::filesystem::path file_;
    platform::Mutex mutex_;
};

// --- trace log -------------------------------------------------------------------------------
// The trace of the wallboard, switched by the setting "Logging On": lines of
// "dd/mm/yy hh:nn:ss.zzz->" and the text into the file named by the log location and file.
// Loop thread only (the wallboard traces from its main thread).
class TDebugLog {
public:
    TDebugLog() = default;
    // Where the next StartDebugLogging writes: `location` (a folder) and `file` (a name).
    void SetFile(const std::string& location, const std::string& file);
    void StartDebugLogging(bool loggingOn);
    void WriteDebugLog(bool loggingOn, const std::string& text);
    void StopDebugLogging();
    bool LoggingOpen() const { return loggingOpen_; }
    const serverlink::TRuntimeTraceLogging& Trace() const { return trace_; }

private:
    serverlink::TRuntimeTraceLogging trace_;
    bool loggingOpen_ = false;
};

// The build identification on the trace's first line.
inline constexpr std::string_view kBuildIdentification = "Build 061 (4.1.0)";
inline constexpr std::string_view kWallboardCaption = "VEL Plexa Wallboard";
inline constexpr std::string_view kWallboardDebugCaption = "VEL Plexa Wallboard - Debug Mode";

} // namespace wallboard
