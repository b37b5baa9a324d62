// TVHBObject: the voice server object. Owns the live settings, the runtime trace, the voice
// database with its lists and the engine; starts, stops and restarts the engine, and writes
// every trace and error line of the engine.
//
// Threads: made and destroyed on the service's thread; StartEngine, StopEngine and RestartCT run
// on the service-event thread; the trace writers are thread safe.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "serverlink/trace_log.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/data/voice_database.h"
#include "voiceserver/engine/engine.h"

namespace voiceserver {

class TVHBObject {
public:
    using StatusHandler = std::function<void(TProcessThread& engine, TEngineStatus status, int32_t reason)>;
    using VSConnectionHandler = std::function<void(int32_t state)>;

    // Reads the settings, starts the trace and loads the voice database's lists. A failure ends
    // the construction quietly, leaving the object as far as it was built.
    explicit TVHBObject(StatusHandler onSystemStatus);
    // Writes the settings back, closes the database, stops the trace; the engine is stopped first.
    ~TVHBObject();
    TVHBObject(const TVHBObject&) = delete;
    TVHBObject& operator=(const TVHBObject&) = delete;

    void StartTrace();
    void StopTrace();
    // The file the trace writes to now (the settings' "Log File Name" holds the file counter);
    // empty while there is no trace.
    std::string TraceFilePath() const;
    void WriteTrace(const std::string& text);
    void WriteErrorTrace(const std::string& layer, const std::string& text);
    void WriteExceptionTrace(const std::string& routine, const std::string& text);

    void StartEngine();
    void StopEngine();
    void RestartCT();
    // The engine thread's last step.
    void EngineTerminated() { engineRunning_ = false; }

    TApplicationSettings& Settings() { return *settings_; }
    TDBInfo* Database() { return database_.get(); }
    // Read from any thread: the engine's own thread may report it running before the service
    // thread that started it has stored it.
    TProcessThread* Engine() { return enginePtr_.load(); }
    bool EngineRunning() const { return engineRunning_.load(); }
    serverlink::TRuntimeTraceLogging* Trace() {
        std::lock_guard guard(traceMutex_);
        return trace_.get();
    }

    // Whether the voice layer's lines and the database's lines go to the trace; the engine sets
    // them with its other layer traces.
    void SetLayerTraces(bool tapiWave, bool database) {
        tapiWaveTrace_ = tapiWave;
        databaseTrace_ = database;
    }
    bool TapiWaveTraceOn() const { return tapiWaveTrace_.load(); }
    bool DatabaseTraceOn() const { return databaseTrace_.load(); }

    TProcessThread::DynamicPortStatusHandler OnDynamicPortStatusChange;
    StatusHandler OnSystemStatus;
    TProcessThread::ClientStatusHandler OnClientStatusChange;
    TProcessThread::PortStatusHandler OnPortStatusChange;
    VSConnectionHandler OnVSConnection;
    TProcessThread::DeviceHandler OnPortConfigDevice;
    // The engine's voice-processing listener is up on this port (the one the system picked when
    // "Port No" is 0). Engine thread.
    std::function<void(uint16_t port)> OnVoiceListening;
    // A line for the service log: what keeps the engine from serving its ports (the CT driver
    // not loading or not logging in), and a store whose file could not be written. Engine thread.
    std::function<void(const std::string& text)> OnServiceLog;
    // The engine cannot serve at all: `why` names its voice-processing port and why it cannot be
    // listened on. The engine then stops without reporting itself running. Engine thread.
    std::function<void(const std::string& why)> OnCannotServe;

private:
    std::atomic<bool> engineRunning_{false};
    std::atomic<bool> tapiWaveTrace_{false}, databaseTrace_{false};
    std::unique_ptr<TProcessThread> engine_;
    std::atomic<TProcessThread*> enginePtr_{nullptr}; // engine_, for Engine()
    // Restarted by the service-event thread while the engine writes to it: writers hold a share.
    mutable std::mutex traceMutex_;
    std::shared_ptr<serverlink::TRuntimeTraceLogging> trace_;
    std::unique_ptr<TApplicationSettings> settings_;
    std::unique_ptr<TDBInfo> database_;
};

} // namespace voiceserver
