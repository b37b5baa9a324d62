// TMainServiceObject: the voice server's management side. Owns the voice server object, the
// service-event queue and the thread that works it off (one due event every 100 ms), the
// statistics shown to managers, and the port-configuration voice layer.
//
// Threads: made and destroyed on the service's thread. The service-event thread runs every event
// handler; the engine thread calls the status and statistics handlers directly. The statistics
// (client and port lists and counts) have a lock of their own; the event list has its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/loop.h"
#include "platform/thread.h"
#include "voiceserver/service_events.h"
#include "voiceserver/service_log.h"
#include "voiceserver/voice_server.h"

namespace voiceserver {

class TMainServiceObject;

class TVSServiceThread : public platform::WorkerThread {
public:
    static constexpr uint64_t kPassMs = 100;

    explicit TVSServiceThread(TMainServiceObject& owner);
    ~TVSServiceThread() override { stop(); }

    bool LoopRunning() const { return loopRunning_.load(); }
    // The thread's loop while it runs (null otherwise); the port-configuration layer lives there.
    platform::EventLoop* Loop() const { return loop_.load(); }

    platform::CriticalSection Lock; // held while one event is handled

protected:
    void execute() override;

private:
    TMainServiceObject& owner_;
    std::atomic<bool> loopRunning_{true};
    std::atomic<platform::EventLoop*> loop_{nullptr};
};

// A voice-protocol client as managers see it.
struct TVoiceConn {
    std::string Key;   // the client ID
    std::string State; // "Connected", "Registered" or empty
    std::string Name;
};

// What managers are shown, copied under the statistics lock.
struct TServiceStatistics {
    std::vector<TVoiceConn> VoiceConns;
    int32_t RegisteredClients = 0, ConnectedClients = 0;
    std::vector<TVPStatsItem> PortStats;
    int32_t ActivePorts = 0, ReadyPorts = 0;
};

class TMainServiceObject {
public:
    // Builds the voice server object (settings, trace, database) and starts the service-event thread.
    explicit TMainServiceObject(TServiceLog& log);
    // Ends the service-event thread (when the stop sequence has not), then frees the voice server
    // object (which stops the engine and writes the settings back).
    ~TMainServiceObject();
    TMainServiceObject(const TMainServiceObject&) = delete;
    TMainServiceObject& operator=(const TMainServiceObject&) = delete;

    // One statistics line per voice port, in the port list's order.
    bool InitialiseServiceObject();

    // Engine notifications.
    void SystemStatusEvent(TEngineStatus status, int32_t reason);
    void ClientStatusChangeEvent(const std::string& key, const std::string& name, const std::string& state);
    void VSConnectionEvent(int32_t type);
    void PortStatusChangeEvent(const std::string& portNo, const std::string& allocatedTo, bool monitored,
                               bool inService, bool active);
    void DynamicPortStatusChangeEvent(const std::string& portNo, const std::string& portId,
                                      const std::string& status, const std::string& client);

    // The port-configuration voice layer: the engine's own while the engine runs, otherwise one
    // made on the service-event thread. Called by the service-event thread's handlers; while the
    // engine runs any thread may call them (the engine's layer is read on the engine thread).
    bool InitiateCTVoice();
    bool ShutdownCTVoice();
    void PortConfigDeviceEvent(const std::string& device, voice::CTVDeviceEvent kind, bool flag);
    std::vector<std::string> AllDevices() const;
    std::vector<std::string> FreeDevices() const;

    // Service-event thread only: one event.
    void ProcessEvent(TServiceEventItem& event);

    TServiceStatistics Statistics() const;
    TEngineStatus Status() const { return status_.load(); }
    TServiceLog& ServiceLog() { return log_; }

    TApplicationSettings EditSettings; // never read from the registry
    std::atomic<int32_t> NotificationCounter{0};
    std::unique_ptr<TVHBObject> VoiceServer;
    TServiceEventList Events;
    std::atomic<bool> Active{false};
    std::atomic<int32_t> ReasonCode{0};
    std::atomic<platform::TDateTime> RestartTime{0};
    std::atomic<bool> StopRequested{false};
    std::atomic<bool> CTVoiceInitiated{false};
    int32_t CTVoiceUsers = 0;
    std::unique_ptr<TVSServiceThread> ServiceThread; // last, so it goes first

private:
    friend class TVSServiceThread;
    // Sends the server status to every connected manager (once the management server exists).
    void SendServerStatus() {}
    bool OpenPortConfigVoice();
    void ClosePortConfigVoice();
    void ExceptionInEvent(const TServiceEventItem& event, const std::exception& e, int progress);

    TServiceLog& log_;
    std::atomic<TEngineStatus> status_{TEngineStatus::vhbssStopped};

    mutable std::mutex portConfigMutex_; // the two device lists
    std::unique_ptr<voice::TVelCTVoice> PortConfigVoice;
    std::vector<std::string> allDevices_, freeDevices_;

    mutable std::mutex statsMutex_;
    std::vector<TVoiceConn> voiceConns_;
    int32_t registeredClients_ = 0, connectedClients_ = 0;
    std::vector<TVPStatsItem> portStats_;
    int32_t activePorts_ = 0, readyPorts_ = 0;
};

} // namespace voiceserver
