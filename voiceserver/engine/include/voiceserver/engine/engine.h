// TProcessThread: the voice server's engine. One thread that owns the voice layer (and through it
// the CT driver's login), the voice-processing server and the voice objects of the database; it
// works off every due runtime event as it falls due, each under the engine lock, and in between
// waits on its loop, where the driver's callbacks and the TCP server's notifications arrive.
//
// Threads: constructed and destroyed on the service-event thread; everything else of it runs on
// the engine thread, except Events() (thread safe), Status() and the trace attachment.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/loop.h"
#include "platform/thread.h"
#include "voiceserver/engine/runtime_events.h"
#include "voiceserver/servers/vp_server.h"
#include "voiceserver/voice/ct_voice.h"

namespace voiceserver {

class TApplicationSettings;
class TDBInfo;
class TEngineScriptHost;
class TScriptEngine;
class TPortCallEvents;
class TVPRequests;
class TVHBObject;
class TVPort;

// Statuses of the engine as reported to its owner (and by the owner to managers).
enum class TEngineStatus : uint8_t {
    vhbssStarting = 0, // a start event is starting the engine; never reported by the engine
    vhbssInitializing = 1,
    vhbssRunning = 2,
    vhbssShutdown = 3,
    vhbssStopped = 4,
    vhbssRestart = 5,
};

// "CTVERROR_UNKNOWN" and so on; "Unknown Reason" for any other code.
const char* GetCTVErrorName(voice::CTVError error);

// The status texts of the dynamic-port-status notification.
inline constexpr const char* kDynamicPortPlayingScript = "Playing Script";
inline constexpr const char* kDynamicPortPlayingMessage = "Playing Message";
inline constexpr const char* kDynamicPortCallInProgress = "Call in progress";
inline constexpr const char* kDynamicPortFinished = "Finished";

class TProcessThread : public platform::WorkerThread {
public:
    using TraceHandler = std::function<void(const std::string& fields)>;
    using PortStatusHandler = std::function<void(const std::string& portNo, const std::string& allocatedTo,
                                                 bool monitored, bool inService, bool active)>;
    using DynamicPortStatusHandler =
        std::function<void(const std::string& portNo, const std::string& portId, const std::string& status,
                           const std::string& client)>;
    using ClientStatusHandler =
        std::function<void(const std::string& clientId, const std::string& name, const std::string& state)>;
    // Device events of the voice layer, passed on for the port configuration while the engine's
    // layer is the one logged in.
    using DeviceHandler = voice::TVelCTVoice::DeviceHandler;

    // Takes the owner's handlers; start() runs the thread (once the owner has published it, so
    // that whoever sees its status reach the owner's engine).
    explicit TProcessThread(TVHBObject& owner);
    ~TProcessThread() override;

    TRuntimeTimerEventList& Events() { return events_; }
    TEngineStatus Status() const { return status_.load(); }
    // The engine's loop, once the thread has made it (null before); other threads post to it.
    platform::EventLoop* Loop() const { return loopPtr_.load(); }
    // Engine thread only.
    voice::TVelCTVoice* Voice() const { return voice_.get(); }
    TVPServer* Server() const { return server_.get(); }
    // The scripts run on the ports (null before the engine has initialised).
    TScriptEngine* Scripts() const;

    // 1: attach the trace of every layer whose logging setting is on; any other value: detach all.
    void SetDebugEventsCallBack(int on);
    // Detaches the trace of every layer whose setting is now off (none is attached anew).
    void CheckDebugLayers();

    // Engine thread only.
    void UpdateServiceStatus(TEngineStatus status);
    void LogLayerError(const std::string& layer, const std::string& text);
    void LogException(const std::string& routine, const std::string& text);
    // A store whose file could not be written, or a play whose file cannot be read (`text` names the
    // file and the system's reason): in the trace, as LogException, and in the service log, where an
    // administrator looks.
    void LogStoreFault(const std::string& routine, const std::string& text);
    void CTVoiceDebug(bool exception, const std::string& text);

    static const char* EventTypeName(int32_t kind);
    static const char* ConnectionStatusName(int32_t status);

    DeviceHandler OnPortConfigDevice;

protected:
    void execute() override;
    void onTerminate() override;

private:
    // The port call events and the session and port requests work on the engine's objects.
    friend class TPortCallEvents;
    friend class TVPRequests;
    friend class TEngineScriptHost;

    // False when the voice-processing port cannot be listened on (said through OnCannotServe).
    bool Initialize();
    void ConnectToCTVoice();
    void Dispatch(std::unique_ptr<TRuntimeTimerEventItem> item);
    void Shutdown();
    void ConnectionEvents(TVPServer& server);
    void ProcessVHBConnectionEvent(TVPConnectionStatus status);
    void ProcessClientConnectionEvent(int32_t clientId, TVPConnectionStatus status);
    void InformACDServer(std::unique_ptr<TRuntimeTimerEventItem> item);
    void ShutDownVoiceEvent(std::unique_ptr<TRuntimeTimerEventItem> item);
    void CTDeviceEvent(const std::string& device, voice::CTVDeviceEvent kind, int32_t callId,
                       const std::string& cli, const std::string& ddi, bool status);
    void SendPortStatusChangeEvent(const TVPort& port);
    // Port number, port ID, `status` (one of the kDynamicPort texts) and the client (or "None").
    void SendDynamicPortStatusChangeEvent(const TVPort& port, const std::string& status);
    void SendClientStatusChangeEvent(const std::string& clientId, const std::string& name,
                                     const std::string& state);
    void SendVSConnectionEvent(int32_t state);
    // Asks for a CT restart: the restarting flag, the COMMS trace and status 5.
    void ReportRestart(const char* routine);
    void AddEvent(std::unique_ptr<TRuntimeTimerEventItem> item, const char* routine);
    // A trace line through the layer's handler, when one is attached.
    void Trace(TraceHandler TProcessThread::*layer, const std::string& fields);

    TVHBObject& owner_;
    TApplicationSettings& settings_;
    TDBInfo& db_;
    platform::CriticalSection engineLock_; // held for each event's dispatch
    TRuntimeTimerEventList events_;
    std::unique_ptr<platform::PollLoop> loop_;
    std::atomic<platform::EventLoop*> loopPtr_{nullptr};
    std::shared_ptr<platform::LoopWaker> waker_ = std::make_shared<platform::LoopWaker>();
    std::unique_ptr<voice::TVelCTVoice> voice_;
    std::unique_ptr<TVPServer> server_;
    std::unique_ptr<TPortCallEvents> callEvents_;
    std::unique_ptr<TVPRequests> requests_;
    std::unique_ptr<TEngineScriptHost> scripts_;
    std::atomic<TEngineStatus> status_{TEngineStatus::vhbssStarting};

    std::mutex traceMutex_; // the four trace handlers
    TraceHandler ctDigitTrace_, commsTrace_, voiceTrace_, ctTrace_;
    PortStatusHandler onPortStatus_;
    DynamicPortStatusHandler onDynamicPortStatus_;
    ClientStatusHandler onClientStatus_;
};

// CheckDebugLayers on the engine's thread, when there is an engine.
void CheckEngineDebugLayers(TVHBObject& owner);

} // namespace voiceserver
