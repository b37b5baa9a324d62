// TMainServiceObject: the voice server's management side. Owns the voice server object, the
// service-event queue and the thread that works it off (every due event as it falls due), the
// statistics shown to managers, and the port-configuration voice layer.
//
// Threads: made and destroyed on the service's thread. The service-event thread runs every event
// handler; the engine thread calls the status and statistics handlers directly. The statistics
// (client and port lists and counts) have a lock of their own; the event list has its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop.h"
#include "platform/thread.h"
#include "voiceserver/engine/voice_server.h"
#include "voiceserver/protocol/mgmt_protocol.h"
#include "voiceserver/servers/mgmt_server.h"
#include "voiceserver/service/service_events.h"
#include "voiceserver/service/service_log.h"

namespace voiceserver {

class TMainServiceObject;

// Why the service cannot serve at all (its management port taken, say): it does not start.
struct TCannotServe : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TVSServiceThread : public platform::WorkerThread {
public:
    // With nothing queued the thread still wakes this often (the loop wakes it for anything new).
    static constexpr uint64_t kIdleWaitMs = 60'000;

    explicit TVSServiceThread(TMainServiceObject& owner);
    ~TVSServiceThread() override { stop(); }

    bool LoopRunning() const { return loopRunning_.load(); }
    // The thread's loop while it runs (null otherwise); the port-configuration layer lives there.
    platform::EventLoop* Loop() const { return loop_.load(); }

    platform::CriticalSection Lock; // held while one event is handled

protected:
    void execute() override;
    void onTerminate() override;

private:
    TMainServiceObject& owner_;
    std::shared_ptr<platform::LoopWaker> waker_ = std::make_shared<platform::LoopWaker>();
    std::atomic<bool> loopRunning_{true};
    std::atomic<platform::EventLoop*> loop_{nullptr};
};

// One connected manager.
struct TClientConn {
    vsgips::TConnectionPtr Node;
    std::string Address;  // at most 32 characters
    std::string HostName; // at most 256
    uint16_t Port = 0;
};

// The connected managers. Thread safe: add, remove and every walk hold the list's lock.
class TClientConnList {
public:
    void Add(TClientConn conn);
    void Remove(const vsgips::TConnectionNode* node);
    void Clear();
    int Count() const;
    // `f` for each manager's connection listed at the call, outside the lock (so `f` may change the
    // list).
    void ForEach(const std::function<void(const vsgips::TConnectionPtr&)>& f) const;

private:
    mutable platform::CriticalSection lock_;
    std::vector<TClientConn> items_ GUARDED_BY(lock_);
};

class TMainServiceObject {
public:
    // Builds the voice server object (settings, trace, database) and starts the service-event
    // thread. The management server lives on `commsLoop` (the service's thread); without one
    // there is none.
    explicit TMainServiceObject(TServiceLog& log, platform::EventLoop* commsLoop = nullptr);
    // Ends the service-event thread (when the stop sequence has not), then frees the voice server
    // object (which stops the engine and writes the settings back).
    ~TMainServiceObject();
    TMainServiceObject(const TMainServiceObject&) = delete;
    TMainServiceObject& operator=(const TMainServiceObject&) = delete;

    // Opens the management server on "Service Port No." (TCannotServe when it cannot listen
    // there) and makes one statistics line per voice port, in the port list's order.
    bool InitialiseServiceObject();

    // The management server's handlers (its loop's thread).
    void CommsReceiveEvent(const vsgips::TConnectionPtr& node, std::string_view payload);
    void CommsClientInfoEvent(const vsgips::TConnectionPtr& node, int32_t info);
    void CommsErrorEvent(int32_t errorNumber, vsgips::TErrorEvent event, int32_t socketError,
                         const vsgips::TConnectionPtr& node);
    void CommsServerInfoEvent(int32_t info);
    void CommsRuntimeErrorEvent(int32_t code, const std::string& info, const std::string& description);
    // The addresses that may reach the management port (see the setting "Service Allowed Addresses").
    std::set<std::string> ManagerAllowList();

    // Engine notifications.
    void SystemStatusEvent(TEngineStatus status, int32_t reason);
    // The engine cannot listen on its voice-processing port and stops; its report of that
    // restarts nothing. A manager's start leaves the server stopped for the manager to start
    // again; the service's own start (auto-start, auto-restart) leaves CannotServe set.
    void EngineCannotServe(const std::string& why);
    // Why the voice database could not be read at the start ("the voice database <file> cannot be
    // read: <reason>"), empty when it was; the engine is then not started.
    std::string DatabaseFault() const;
    // Why the service cannot serve since its own start of the engine failed; nullopt while it can.
    std::optional<std::string> CannotServe() const;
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
    std::unique_ptr<vsgips::TGenericIPCommsServer> CommsServer;
    TClientConnList Clients;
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
    void BroadcastServerStatus();
    void QueueStatisticsBroadcast();
    // The kinds that managers' records and the server's notifications bring.
    void ProcessManagementEvent(TServiceEventItem& event);
    void Broadcast(const std::string& record);
    void SendConfirmation(const TServiceEventItem& event);
    void SendFailure(const TServiceEventItem& event, mgmt::TSCErrorCode reason);
    void Reply(const TServiceEventItem& event, const std::string& record);
    void ProcessRegistryEvent(TServiceEventItem& event);
    // False when a path of the write leaves the data root; then nothing is taken over.
    bool PathsConfined(const TApplicationSettings& edit);
    void CommitOnlineRegistryChanges();
    void TakeOverEditSettings(); // the engine's thread while it runs
    void ProcessVoicePortInfoRequest(TServiceEventItem& event);
    void ProcessStatisticsRequest(TServiceEventItem& event);
    void ProcessVoicePortConfig(TServiceEventItem& event);
    void ProcessActivePortNotification(TServiceEventItem& event);
    void ProcessDebugFlagRequest(TServiceEventItem& event);
    void ProcessVersionInfoRequest(TServiceEventItem& event);
    void BroadcastPortsChangeStatistics();
    void BroadcastDynamicPortStatus(TServiceEventItem& event);
    // Runs `f` where the voice port list lives: the engine's thread while it runs, else here.
    void OnPortsThread(const std::function<void()>& f);
    std::vector<mgmt::TPortInfo> PortInfo();
    bool OpenPortConfigVoice();
    void ClosePortConfigVoice();
    void ExceptionInEvent(const TServiceEventItem& event, const std::exception& e, int progress);

    TServiceLog& log_;
    std::atomic<TEngineStatus> status_{TEngineStatus::vhbssStopped};

    mutable std::mutex portConfigMutex_; // the two device lists
    std::unique_ptr<voice::TVelCTVoice> PortConfigVoice;
    std::vector<std::string> allDevices_, freeDevices_;

    // A manager's stop against the engine's report that queues a restart, and what the last
    // start was and how it failed; taken for nothing else.
    mutable std::mutex restartMutex_;
    bool startByManager_ = false;    // the last start was a manager's request
    bool startCannotListen_ = false; // the engine of the last start could not listen
    std::optional<std::string> cannotServe_;
    mutable std::mutex statsMutex_;
    std::vector<TVoiceConn> voiceConns_;
    int32_t registeredClients_ = 0, connectedClients_ = 0;
    std::vector<TVPStatsItem> portStats_;
    int32_t activePorts_ = 0, readyPorts_ = 0;
};

} // namespace voiceserver
