/*
 * Builds the console's logs and writes lines to them. The console context owns a trace log and,
 * when call control is not server based, a second debug log. GP_CreateLogs makes and configures
 * them, GP_StartLogging then sets them running, and GP_StopLogging and GP_FreeLogs undo those two
 * steps. Lines written here pass through GP_LogEvent to the trace log, and are dropped while
 * GP_LoggingOn is false.
 */
#include "console/model/console_log.h"

#include <atomic>
#include <exception>

#include "common/lists/search_list.h"
#include "console/model/console_context.h"
#include "console/model/settings.h"
#include "platform/clock.h"
#include "platform/log_text.h"

namespace console {

namespace {

// The keyed lists' text routines report their exceptions into the console log.
[[maybe_unused]] const bool gReporterInstalled = [] {
    // Runs during static initialization; the bool exists to give the call an initializer to run
    // in.
    SetSearchListExceptionReporter(
        [](std::string_view routine, std::string_view message) { EXCEPTION(routine, message); });
    return true;
}();

void setupLog(serverlink::TRuntimeTraceLogging& log, const TRegistryObject& settings, const std::string& file,
              const std::string& startLine) {
    log.SetFileName(file);
    log.SetFolder(settings.GeneralLogLocation);
    log.SetMaxFiles(settings.MaximumLogFiles);
    // A negative limit becomes 0, as a plain cast would turn -1 into 4294967295 lines.
    log.SetLinesPerFile(settings.MaximumLogLines < 0 ? 0u : static_cast<uint32_t>(settings.MaximumLogLines));
    log.HeaderLine = startLine;
}
} // namespace

std::string LogEscape(std::string_view text) {
    return platform::logEscape(text);
}

std::string LogField(std::string_view text) {
    return '"' + LogEscape(text) + '"';
}

std::string LogFields(std::initializer_list<std::string_view> fields) {
    std::string line;
    for (std::string_view f : fields) {
        // An empty field still adds its two quotes, so the line is non-empty after the first field
        // and {"", "a"} gives "","a" with its comma.
        if (!line.empty())
            line += ',';
        line += LogField(f);
    }
    return line;
}

std::string LogStartLine(std::string_view versionNumber) {
    return LogFields({"Logging Started", "Version: DSK." + std::string(versionNumber)});
}

void GP_CreateLogs(std::string_view versionNumber) {
    // Old logs are stopped and freed first, so a repeated call replaces them, and a call without a
    // registry leaves none.
    GP_FreeLogs();
    TConsoleContext& context = consoleContext();
    if (!context.G_Operator_Registry)
        return;
    const TRegistryObject& settings = *context.G_Operator_Registry;
    const std::string startLine = LogStartLine(versionNumber);
    context.G_TraceLog = std::make_unique<serverlink::TRuntimeTraceLogging>();
    setupLog(*context.G_TraceLog, settings, settings.GeneralLogFile, startLine);
    if (!settings.ServerBasedCallControl) {
        context.G_CTDebugLog = std::make_unique<serverlink::TRuntimeTraceLogging>();
        setupLog(*context.G_CTDebugLog, settings, kCTDebugLogFile, startLine);
    }
}

void GP_FreeLogs() {
    // Stopping comes first because it works through the pointers that are reset below.
    GP_StopLogging();
    TConsoleContext& context = consoleContext();
    context.G_TraceLog.reset();
    context.G_CTDebugLog.reset();
}

void GP_StartLogging() {
    try {
        TConsoleContext& context = consoleContext();
        // Cleared before the checks, so an early return or an exception from a log leaves logging
        // marked as off.
        context.LoggingActive = false;
        if (!context.G_Operator_Registry || !context.G_Operator_Registry->LoggingOn)
            return;
        if (context.G_TraceLog)
            context.G_TraceLog->StartLogging();
        if (!context.G_Operator_Registry->ServerBasedCallControl && context.G_CTDebugLog)
            context.G_CTDebugLog->StartLogging();
        context.LoggingActive = true;
    } catch (const std::exception& e) {
        EXCEPTION("GP_StartLogging", e.what());
    }
}

void GP_StopLogging() {
    TConsoleContext& context = consoleContext();
    // The exchange lets one caller through per start; a second or simultaneous stop finds false
    // and returns.
    if (!context.LoggingActive.exchange(false))
        return;
    if (context.G_TraceLog)
        context.G_TraceLog->StopLogging();
    if (context.G_Operator_Registry && !context.G_Operator_Registry->ServerBasedCallControl &&
        context.G_CTDebugLog)
        context.G_CTDebugLog->StopLogging();
}

bool GP_LoggingOn() {
    // Logging never fails its caller, with or without a context.
    const TConsoleContext* context = currentConsoleContext();
    // The setting is read again for each line, so turning LoggingOn off silences the log even
    // before GP_StopLogging runs.
    return context && context->LoggingActive.load() && context->G_Operator_Registry &&
           context->G_Operator_Registry->LoggingOn && context->G_TraceLog && context->G_TraceLog->Running();
}

void GP_LogEvent(std::string_view text) {
    try {
        if (!GP_LoggingOn())
            return;
        std::string line = platform::logTimeStamp(platform::wallNow());
        line += "->";
        line += text;
        consoleContext().G_TraceLog->WriteTrace(line);
    } catch (...) {
        // A line that cannot be written is lost; logging never fails its caller.
    }
}

void GP_LogFields(std::initializer_list<std::string_view> fields) {
    try {
        // Tested here to avoid building a line that GP_LogEvent would drop.
        if (GP_LoggingOn())
            GP_LogEvent(LogFields(fields));
    } catch (...) {
    }
}

void EXCEPTION(std::string_view text) {
    try {
        const TConsoleContext* context = currentConsoleContext();
        // The text is appended as it is, so a caller with separate fields quotes them first. The
        // overload below does so, giving "EXCEPTION","routine","message".
        if (context && context->G_Operator_Registry && context->G_Operator_Registry->LoggingOn)
            GP_LogEvent("\"EXCEPTION\"," + std::string(text));
    } catch (...) {
    }
}

void EXCEPTION(std::string_view routine, std::string_view message) {
    try {
        if (GP_LoggingOn())
            EXCEPTION(LogFields({routine, message}));
    } catch (...) {
    }
}

} // namespace console
