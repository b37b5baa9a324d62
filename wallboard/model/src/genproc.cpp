/*
 * Holds helpers that the wallboard shares: names for the server link's numeric codes, small text
 * conversions, the exception log and the trace log. The names come from constant tables searched
 * by one template. The exception log opens, extends and closes its file for each entry under a
 * mutex, while the trace log writes only between a successful start and the next stop. Both take
 * their time stamps from the same local time function.
 */
#include "wallboard/genproc.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <utility>

#include "platform/clock.h"
#include "platform/log_file.h"
#include "platform/log_text.h"
#include "platform/loop.h"
#include "platform/net.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace wallboard {

namespace {

using TCodeName = std::pair<int32_t, std::string_view>;

// A code missing from the table still shows its number: 6 looked up in kEventNames gives
// "Unknown(6)".
template <size_t N> std::string codeName(const std::array<TCodeName, N>& table, int32_t code) {
    for (const auto& [value, name] : table)
        if (value == code)
            return std::string(name);
    return "Unknown(" + std::to_string(code) + ")";
}

// The array size must equal the number of entries. A larger one would add entries with code 0 and
// an empty name, and 0 would then give an empty text instead of "Unknown(0)".
constexpr std::array<TCodeName, 8> kEventNames{{{1, "QDX_EVENT_CONNECTION"},
                                                {2, "QDX_EVENT_CONFIRMATION"},
                                                {3, "QDX_EVENT_FAILURE"},
                                                {4, "QDX_EVENT_LOGON"},
                                                {5, "QDX_EVENT_REALTIME"},
                                                {15, "QDX_EVENT_MESSAGE"},
                                                {16, "QDX_EVENT_SERVER_INFORMATION"},
                                                {17, "QDX_EVENT_CONFIGURATION"}}};
constexpr std::array<TCodeName, 3> kConnectionStates{
    {{1, "QDXCS_CONNECTIONFAIL"}, {2, "QDXCS_CONNECTIONLOST"}, {4, "QDXCS_DISCONNECTIONFAIL"}}};
constexpr std::array<TCodeName, 13> kErrorCodes{{{0, "QDXEC_UNKNOWN"},
                                                 {1, "QDXEC_NOTLOGGEDIN"},
                                                 {2, "QDXEC_ALREADYLOGGEDON"},
                                                 {3, "QDXEC_INVALIDLOGIN"},
                                                 {4, "QDXEC_INVALIDPASSWORD"},
                                                 {7, "QDXEC_NOPRIVILEGE"},
                                                 {8, "QDXEC_ADMINISTRATOR"},
                                                 {9, "QDXEC_COMMUNICATION"},
                                                 {10, "QDXEC_INVALIDPARAM"},
                                                 {11, "QDXEC_INVALIDSTATE"},
                                                 {12, "QDXEC_ALREADY"},
                                                 {13, "QDXEC_INVALIDTYPE"},
                                                 {14, "QDXEC_INVALIDREFERENCE"}}};
constexpr std::array<TCodeName, 4> kConnectResults{
    {{0, "QDXRC_SUCCESS"}, {1, "QDXRC_FAILURE"}, {2, "QDXRC_NOSERVER"}, {3, "QDXRC_LOGIN"}}};
constexpr std::array<TCodeName, 4> kConfigurationTypes{{{1, "QDXCTE_AGENT"},
                                                        {3, "QDXCTE_QUEUE"},
                                                        {8, "QDXCTE_AGENTOPTIONS"},
                                                        {101, "QDXCTE_CONFIGURATION_END"}}};
constexpr std::array<TCodeName, 4> kRealtimeTypes{{{4, "QDXRTE_CALLHANDLING"},
                                                   {5, "QDXRTE_CALLDELIVERY"},
                                                   {101, "QDXRTE_BROADCAST_FINISH"},
                                                   {105, "QDXRTE_BROADCAST_STATS"}}};
constexpr std::array<TCodeName, 2> kClientTypes{{{0, "QDXCLT_AGENT"}, {4, "QDXCLT_CONSOLE"}}};

std::string localTime(const char* format, bool millis) {
    const auto now = platform::wallNow();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    // The reentrant form, as exceptions can be logged from several threads at once and localtime
    // shares one buffer.
    localtime_r(&t, &tm);
    char text[64];
    // The format must expand to at most 63 characters; beyond that strftime leaves the buffer's
    // content undefined.
    std::strftime(text, sizeof text, format, &tm);
    std::string out = text;
    if (millis) {
        // Taken from the same reading as the seconds, so the two cannot disagree. The remainder is
        // padded to three digits: 7 ms becomes ".007".
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        char frac[8];
        std::snprintf(frac, sizeof frac, ".%03d", static_cast<int>(ms));
        out += frac;
    }
    return out;
}

} // namespace

std::string GP_GetEventName(int32_t code) {
    return codeName(kEventNames, code);
}
std::string GP_GetConnectionStateName(int32_t code) {
    return codeName(kConnectionStates, code);
}
std::string GP_GetErrorCodeName(int32_t code) {
    return codeName(kErrorCodes, code);
}
std::string GP_GetConnectResultName(int32_t code) {
    return codeName(kConnectResults, code);
}
std::string GP_GetConfigurationEventType(int32_t code) {
    return codeName(kConfigurationTypes, code);
}
std::string GP_GetRealtimeEventType(int32_t code) {
    return codeName(kRealtimeTypes, code);
}
std::string GP_GetClientType(int32_t code) {
    return codeName(kClientTypes, code);
}

bool IsIPAddress(std::string_view text) {
    return platform::hasAddressShape(text, platform::AddressShape::ThreeDots);
}

// Expects zero or more seconds. Minutes are not carried into hours: 125 gives "2:05" and 3725
// gives "62:05".
std::string TimeOnWindowText(int32_t seconds) {
    const int32_t part = seconds % 60;
    return std::to_string(seconds / 60) + ":" + (part <= 9 ? "0" : "") + std::to_string(part);
}

std::string ReturnBoolAsString(bool value) {
    return value ? "Yes" : "No";
}
std::string ReturnBoolAsYesNo(bool value) {
    return value ? "YES" : "NO";
}
// Accepts the output of both functions above, as case is ignored. Any other text, "TRUE" included,
// counts as false.
bool ReturnStringAsBool(std::string_view text) {
    return platform::upperCase(text) == "YES";
}
// Wider than ReturnStringAsBool, which takes only "YES". An empty or unknown text is false, so a
// setting that defaults to true needs its own check for a missing value.
bool GetIniBool(std::string_view text) {
    const std::string upper = platform::upperCase(text);
    return upper == "YES" || upper == "TRUE" || upper == "ON";
}

// --- exception log ---------------------------------------------------------------------------

TExceptionLog::TExceptionLog(std::filesystem::path file) : file_(std::move(file)) {}

// Tries XDG_STATE_HOME, then HOME, then the temporary directory; a variable that is set but empty
// counts as unset. With only HOME set to /home/wb the result is
// /home/wb/.local/state/callplexa/wb_excp.txt.
std::filesystem::path TExceptionLog::DefaultFile() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::filesystem::path base;
    if (state && *state)
        base = state;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "state";
    else
        base = std::filesystem::temp_directory_path();
    return base / "callplexa" / "wb_excp.txt";
}

bool TExceptionLog::append(const std::string& line) {
    std::error_code ec;
    // The error code is not looked at, because a folder that could not be made shows up as a
    // failed open just below.
    std::filesystem::create_directories(file_.parent_path(), ec);
    // A symbolic link put where the log goes, or another account's on the way, makes the open fail.
    const int fd = platform::openFileForWriting(file_, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0)
        return false;
    const bool ok = platform::writeWhole(fd, line);
    // The close stands first in the test so that the descriptor is released even after a failed
    // write. An error from close also counts as a failure.
    return ::close(fd) == 0 && ok;
}

// Can be called from several threads. The time is taken before the lock, so an entry that had to
// wait carries the time of its call, and entries may stand slightly out of order.
void TExceptionLog::LogException(std::string_view routine, std::string_view message) {
    const std::string when = localTime("%d/%m/%Y %H:%M:%S", false);
    const std::string name = platform::logEscape(routine);
    const std::string line =
        message.empty()
            ? "Unknown Exception Raised By -> " + name + " : " + " : " + when + "\n"
            : "Exception Raised By -> " + name + " : " + platform::logEscape(message) + " : " + when + "\n";
    platform::MutexLock hold(mutex_);
    // One more try follows after 300 ms, in case the obstacle was brief; if that fails too, the
    // entry is dropped without a word. The mutex stays locked meanwhile, so the caller and any
    // other thread that logs are held up for that long.
    if (!append(line)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        append(line);
    }
}

// --- trace log -------------------------------------------------------------------------------

void TDebugLog::SetFile(const std::string& location, const std::string& file) {
    trace_.SetFolder(location);
    trace_.SetFileName(file);
}

void TDebugLog::StartDebugLogging(bool loggingOn) {
    // Cleared first, so that a start that is refused or fails leaves WriteDebugLog doing nothing.
    loggingOpen_ = false;
    if (!loggingOn)
        return;
    if (!trace_.StartLogging())
        return;
    // Has to be set before the opening line is written, since WriteDebugLog tests it.
    loggingOpen_ = true;
    WriteDebugLog(true, serverlink::TraceFields({"Logging Started", std::string(kBuildIdentification)}));
}

// Needs both an open trace and the caller's current switch, so lines can be held back while the
// trace stays open. The time stamp is made only for lines that are written.
void TDebugLog::WriteDebugLog(bool loggingOn, const std::string& text) {
    if (!loggingOpen_ || !loggingOn)
        return;
    trace_.WriteTrace(localTime("%d/%m/%y %H:%M:%S", true) + "->" + text);
}

void TDebugLog::StopDebugLogging() {
    // A stop without a running trace does nothing, so callers need not know whether one was
    // started.
    if (!loggingOpen_)
        return;
    loggingOpen_ = false;
    trace_.StopLogging();
}

void WaitMilliseconds(uint64_t ms) {
    // The condition is never met, so only the time limit ends the wait.
    platform::EventLoop::waitServing([] { return false; }, std::chrono::milliseconds(ms));
}

} // namespace wallboard
