/*
 * Builds and tears down the long-lived parts of the voice server: settings, trace log, database
 * and engine thread. Construction follows their dependencies, since the trace takes its limits
 * from the settings and the database reports through the trace; destruction runs the other way.
 * Trace lines from the layers end in WriteTrace, which shares trace_ with StartTrace and StopTrace
 * under traceMutex_. Exceptions are swallowed at the public calls, so later calls test the
 * pointers to learn how far the start got.
 */
#include "voiceserver/engine/voice_server.h"

#include "platform/net.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "voiceserver/common/general_procedures.h"

namespace voiceserver {

using serverlink::TraceFields;

namespace {
// "Log\Log.Txt" gives the folder "Log\" and the name "Log.Txt".
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    // Either slash counts, and the last one wins. The separator stays with the folder, so folder +
    // name gives the path back; a bare "Log.Txt" gives an empty folder.
    const size_t cut = path.find_last_of("\\/");
    folder = cut == std::string::npos ? "" : path.substr(0, cut + 1);
    name = cut == std::string::npos ? path : path.substr(cut + 1);
}
} // namespace

TVHBObject::TVHBObject(StatusHandler onSystemStatus) : OnSystemStatus(std::move(onSystemStatus)) {
    try {
        // A settings rewrite killed midway left its temporary file beside the registry file.
        platform::removeDeadWritersFiles(platform::Registry::defaultFile(), ".tmp");
        settings_ = std::make_unique<TApplicationSettings>();
        settings_->ReadSettings();
        StartTrace();
        // The callbacks capture this, so the database must not outlive the object. The first one
        // writes errors whatever databaseTrace_ says; the second passes ordinary lines through
        // just while that flag is set.
        database_ = std::make_unique<TDBInfo>(
            *settings_,
            [this](std::string_view routine, std::string_view message) {
                WriteErrorTrace("ODBC", std::string(routine) + ": " + std::string(message));
            },
            [this](std::string_view line) {
                if (databaseTrace_)
                    WriteTrace(std::string(line));
            });
        database_->VoicePorts.OnLog = [this](std::string_view category, std::string_view text) {
            if (databaseTrace_)
                WriteErrorTrace(std::string(category), std::string(text));
        };
        database_->LoadVoicePortDetails();
        database_->LoadSystemPhraseDetails();
        database_->LoadUserPhraseDetails();
        database_->LoadVoiceMessageDetails();
        database_->LoadScriptDetails();
        // The engine attaches the layer traces later; what the start's sweep removed is a line of
        // the database's layer, written when "Log DB" is on.
        databaseTrace_ = settings_->LogDB;
        database_->SweepStoreFolders();
        databaseTrace_ = false;
    } catch (const std::exception&) {
        // The object stays as far as it was built.
    }
}

// The engine goes first because it was built with a reference to this object and may still use the
// database and settings. The database goes before the settings it was given by reference. The
// trace closes last, so lines written during the teardown still reach the file.
TVHBObject::~TVHBObject() {
    try {
        StopEngine();
        if (settings_)
            settings_->WriteSettings();
        database_.reset();
        settings_.reset();
    } catch (const std::exception&) {
    }
    StopTrace();
}

void TVHBObject::StartTrace() {
    try {
        const std::string machine = platform::localHostName();
        auto trace = std::make_unique<serverlink::TRuntimeTraceLogging>();
        std::string folder, name;
        SplitPath(settings_->LogFileName, folder, name);
        if (!name.empty())
            trace->SetFileName(name);
        trace->SetFolder(folder);
        trace->SetMaxFiles(settings_->MaximumLogFiles);
        // A negative setting becomes 0 here; cast directly to uint32_t, -1 would turn into
        // 4294967295 lines.
        trace->SetLinesPerFile(static_cast<uint32_t>(std::max<int32_t>(settings_->MaximumLogLines, 0)));
        trace->HeaderLine =
            GetVersionValue("FileDescription") + ", Machine " + machine + ", Build " + GetVersionText();
        trace->StartLogging();
        std::lock_guard guard(traceMutex_);
        // Published after StartLogging has returned, so a failed start leaves trace_ as it was and
        // other threads do not see a half-configured trace.
        trace_ = std::move(trace);
    } catch (const std::exception&) {
    }
}

void TVHBObject::StopTrace() {
    try {
        if (engine_)
            engine_->SetDebugEventsCallBack(0);
        std::shared_ptr<serverlink::TRuntimeTraceLogging> trace;
        {
            std::lock_guard guard(traceMutex_);
            // Taking the pointer out under the lock makes later WriteTrace calls return early.
            // StopLogging then runs without the mutex, and a writer that already copied the
            // pointer keeps the object alive until it is done.
            trace = std::move(trace_);
        }
        if (trace)
            trace->StopLogging();
    } catch (const std::exception&) {
    }
}

std::string TVHBObject::TraceFilePath() const {
    std::lock_guard guard(traceMutex_);
    return trace_ && trace_->Running() ? trace_->TraceFilePath() : std::string();
}

// Copies the shared pointer under the lock and writes outside it, so a slow file does not hold up
// StartTrace or StopTrace. A write that throws is tried once more with a fresh time stamp, then
// the line is dropped; callers get no error.
void TVHBObject::WriteTrace(const std::string& text) {
    std::shared_ptr<serverlink::TRuntimeTraceLogging> trace;
    {
        std::lock_guard guard(traceMutex_);
        trace = trace_;
    }
    if (!trace || !trace->Running())
        return;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            trace->WriteTrace(platform::logTimeStamp() + "->" + text);
            return;
        } catch (const std::exception&) {
        }
    }
}

void TVHBObject::WriteErrorTrace(const std::string& layer, const std::string& text) {
    WriteTrace(TraceFields({layer, "SERVER ERROR", text}));
}

void TVHBObject::WriteExceptionTrace(const std::string& routine, const std::string& text) {
    WriteTrace(TraceFields({"SERVER EXCEPTION", routine, text}));
}

void TVHBObject::StartEngine() {
    try {
        if (engine_)
            StopEngine();
        if (!database_)
            return;
        engineRunning_ = true;
        engine_ = std::make_unique<TProcessThread>(*this);
        // Published before its thread runs: once its status says running, Engine() gives it.
        enginePtr_ = engine_.get();
        engine_->start();
    } catch (const std::exception& e) {
        engineRunning_ = false;
        WriteExceptionTrace("TProcessThread.Create", e.what());
    }
}

// Clears enginePtr_ before destroying the engine, so a caller asking for the engine during the
// wait gets null and not a pointer to an object being destroyed. With no engine it does nothing,
// which lets the destructor call it unconditionally.
void TVHBObject::StopEngine() {
    try {
        if (!engine_)
            return;
        // The engine's destructor asks its thread to end and waits (bounded) for it.
        enginePtr_ = nullptr;
        engine_.reset();
        engineRunning_ = false;
    } catch (const std::exception&) {
    }
}

// With no engine this is a plain start; otherwise the restart is queued as an event for the
// running engine, and this call returns without waiting for it.
void TVHBObject::RestartCT() {
    try {
        if (!engine_) {
            StartEngine();
            return;
        }
        auto item = std::make_unique<TRuntimeTimerEventItem>(TRuntimeEventKind::rtetStartCTVoice);
        if (settings_->LogComms)
            WriteTrace(
                TraceFields({"COMMS", "DT: " + platform::logTimeStamp(), "ReStartVoiceServerCT",
                             "AddedRuntimeEvent(rtetStartCTVoice)",
                             "Run at: " + platform::logTimeStamp(platform::fromDateTime(item->DueTime))}));
        // The trace above reads item->DueTime, so it has to come before this move empties item.
        engine_->Events().AddEvent(std::move(item));
    } catch (const std::exception&) {
    }
}

} // namespace voiceserver
