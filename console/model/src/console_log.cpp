#include "console/model/console_log.h"

#include <atomic>
#include <exception>

#include "console/model/search_list.h"
#include "console/model/settings.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace console {

std::unique_ptr<serverlink::TRuntimeTraceLogging> G_TraceLog;
std::unique_ptr<serverlink::TRuntimeTraceLogging> G_CTDebugLog;

namespace {
std::atomic<bool> gLoggingActive{false};

// The keyed lists' text routines report their exceptions into the console log.
[[maybe_unused]] const bool gReporterInstalled = [] {
    SetSearchListExceptionReporter(
        [](std::string_view routine, std::string_view message) { EXCEPTION(routine, message); });
    return true;
}();

void setupLog(serverlink::TRuntimeTraceLogging& log, const TRegistryObject& settings, const std::string& file,
              const std::string& startLine) {
    log.SetFileName(file);
    log.SetFolder(settings.GeneralLogLocation);
    log.SetMaxFiles(settings.MaximumLogFiles);
    log.SetLinesPerFile(settings.MaximumLogLines < 0 ? 0u : static_cast<uint32_t>(settings.MaximumLogLines));
    log.HeaderLine = startLine;
}
} // namespace

std::string LogEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"') {
            out += "\"\"";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            platform::appendHex(out, c);
        } else {
            out += ch;
        }
    }
    return out;
}

std::string LogField(std::string_view text) {
    return '"' + LogEscape(text) + '"';
}

std::string LogFields(std::initializer_list<std::string_view> fields) {
    std::string line;
    for (std::string_view f : fields) {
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
    GP_FreeLogs();
    if (!G_Operator_Registry)
        return;
    const TRegistryObject& settings = *G_Operator_Registry;
    const std::string startLine = LogStartLine(versionNumber);
    G_TraceLog = std::make_unique<serverlink::TRuntimeTraceLogging>();
    setupLog(*G_TraceLog, settings, settings.GeneralLogFile, startLine);
    if (!settings.ServerBasedCallControl) {
        G_CTDebugLog = std::make_unique<serverlink::TRuntimeTraceLogging>();
        setupLog(*G_CTDebugLog, settings, kCTDebugLogFile, startLine);
    }
}

void GP_FreeLogs() {
    GP_StopLogging();
    G_TraceLog.reset();
    G_CTDebugLog.reset();
}

void GP_StartLogging() {
    try {
        gLoggingActive = false;
        if (!G_Operator_Registry || !G_Operator_Registry->LoggingOn)
            return;
        if (G_TraceLog)
            G_TraceLog->StartLogging();
        if (!G_Operator_Registry->ServerBasedCallControl && G_CTDebugLog)
            G_CTDebugLog->StartLogging();
        gLoggingActive = true;
    } catch (const std::exception& e) {
        EXCEPTION("GP_StartLogging", e.what());
    }
}

void GP_StopLogging() {
    if (!gLoggingActive.exchange(false))
        return;
    if (G_TraceLog)
        G_TraceLog->StopLogging();
    if (G_Operator_Registry && !G_Operator_Registry->ServerBasedCallControl && G_CTDebugLog)
        G_CTDebugLog->StopLogging();
}

bool GP_LoggingOn() {
    return gLoggingActive.load() && G_Operator_Registry && G_Operator_Registry->LoggingOn && G_TraceLog &&
           G_TraceLog->Running();
}

void GP_LogEvent(std::string_view text) {
    try {
        if (!GP_LoggingOn())
            return;
        std::string line = platform::logTimeStamp(platform::wallNow());
        line += "->";
        line += text;
        G_TraceLog->WriteTrace(line);
    } catch (...) {
        // A line that cannot be written is lost; logging never fails its caller.
    }
}

void GP_LogFields(std::initializer_list<std::string_view> fields) {
    try {
        if (GP_LoggingOn())
            GP_LogEvent(LogFields(fields));
    } catch (...) {
    }
}

void EXCEPTION(std::string_view text) {
    try {
        if (G_Operator_Registry && G_Operator_Registry->LoggingOn)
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
