// The core of the directory sync service: its settings (every registry value of the service),
// the trace log, the realtime details, and the components it starts in order and shuts down in
// reverse, with the routing of synchronisation records online or offline, the counting and
// return of their results, and the run-time changes of settings.
//
// Threads: ReadRegistry, StartTraceLogging, InitializeManager, ShutDownManager and
// StopTraceLogging run on the service thread; the management server lives on the comms loop
// handed to the constructor (the service thread's). The event handlers are called from the
// components' threads: what they touch is the trace log (its own lock), the run log (whole-line
// appends), the locked lists of the realtime details, the atomic counters of a source, settings
// read as a whole, and the components through counted references (a component that its
// shut-down step frees stays alive until a handler still using it returns). Settings change only
// through ApplyPropertyChange, on the comms loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dirsync/components.h"
#include "dirsync/realtime.h"
#include "dirsync/settings.h"
#include "dirsync/synch_record.h"
#include "platform/loop.h"
#include "platform/registry.h"
#include "platform/thread.h"
#include "serverlink/trace_log.h"

namespace dirsync {

class TMgmtRequests;

enum class TSystemState : uint8_t {
    issUnknown = 0,
    issInitializing = 1,
    issRunning = 2,
    issShutdown = 3,
    issStopped = 4
};
const char* SystemStateName(TSystemState s);

// The answer ApplyPropertyChange gives the sync manager program.
struct TPropertyAnswer {
    enum Kind { Confirmation, Failure, Later } kind = Confirmation;
    int32_t reason = 0; // of a failure: 1 settings not applied, 2 no CT connection, 4 not a known value
};

// Where a component lives in the manager: filled by its start step, emptied by its shut-down
// step. Thread safe.
template <class T> class TComponentSlot {
public:
    std::shared_ptr<T> Get() const {
        platform::Locker hold(lock_);
        return component_;
    }
    void Set(std::shared_ptr<T> component) {
        platform::Locker hold(lock_);
        component_ = std::move(component);
    }
    std::shared_ptr<T> Take() {
        platform::Locker hold(lock_);
        return std::move(component_);
    }

private:
    mutable platform::CriticalSection lock_;
    std::shared_ptr<T> component_ GUARDED_BY(lock_);
};

class TVELSynchManager {
public:
    // `registry` is the machine's settings store; `folder` holds "Log/" (the program folder when
    // empty); `commsLoop` carries the management server; `components` makes the four components
    // (the real ones, TSynchComponents' own, when null; not owned, it outlives the manager).
    TVELSynchManager(platform::Registry& registry, platform::EventLoop& commsLoop,
                     std::filesystem::path folder = {}, TSynchComponents* components = nullptr);
    ~TVELSynchManager();
    TVELSynchManager(const TVELSynchManager&) = delete;
    TVELSynchManager& operator=(const TVELSynchManager&) = delete;

    // Service thread only, in this order.
    void ReadRegistry();
    void StartTraceLogging();
    // Also makes ApplicationException the handler of exceptions nobody caught.
    void InitializeManager();
    void ShutDownManager();
    void StopTraceLogging();
    // Why the service cannot serve (its settings file refused, its management port not listened
    // on), for whoever started it; empty when it can.
    const std::string& StartFailure() const { return startFailure_; }
    // Why each database the start did not connect is not used, and why the configuration fetch
    // gave nothing (also in the run log), for whoever started it; empty when both connected and
    // the configuration loaded.
    const std::vector<std::string>& DatabaseFaults() const { return databaseFaults_; }

    // --- events of the components; thread safe ---
    // A synch record of the external server: online when a registered CT connection exists,
    // otherwise offline.
    void ExtSynchRecordEvent(TSynchRecordRequest request);
    // Online result (-1 success, 5 time-out) and offline result (0 success): counted for the
    // source and handed back to the external server; without a source the record is freed.
    void MSISynchResEvent(TExternalSource* source, platform::WallTime time, int32_t transactionNo,
                          int32_t result, std::unique_ptr<TSynchRecord> record);
    void DBSynchResEvent(TExternalSource* source, std::unique_ptr<TSynchRecord> record,
                         platform::WallTime time, int32_t transactionNo, int32_t result);
    // The CT connection registered (1): the dynamic database is let go; none left (2): it is
    // connected again.
    void CTLinkStatChngEvt(int32_t status);
    // A system request carried out: answered to the program's connection when it is still there
    // and registered.
    void MSIClientResEvt(uint32_t clientId, int32_t requestNo, int32_t result);
    // A source entered or left its synchronising state.
    void ExtSynchStateEvent(TExternalSource* source);
    void ExtWarningEvent(const std::string& level, const std::string& text);
    void DatabaseStatusEvent(int32_t kind, int32_t status);
    void DatabaseTableErrorEvent(int32_t kind, const std::string& table, int32_t error);
    // An exception nobody caught: error 4000/20.
    void ApplicationException(const std::exception& e);

    // Makes a value that the sync manager program wrote effective; a "CT Connection\Primary"
    // value is answered later, by MSIClientResEvt. Comms loop only.
    TPropertyAnswer ApplyPropertyChange(uint32_t clientId, int32_t requestNo, const std::string& key,
                                        const std::string& subKey, const std::string& valueName,
                                        const std::string& valueText);

    // One trace line "<time stamp>|<tag>|<text>" while the trace log is open. Any thread.
    void LogEvent(TLogSender sender, const std::string& text);
    // The run-log line, always; then "<time stamp>|E|<tag>-><code>:<sub>:<description>:<info>".
    void ErrorEvent(TLogSender sender, const std::string& errorCode, const std::string& subCode,
                    const std::string& description, const std::string& information);

    TSystemState SystemState() const { return state_.load(); }
    int32_t Step() const { return step_.load(); }
    const TConfigurationDetails& Settings() const { return settings_; }
    serverlink::TRuntimeTraceLogging& Trace() { return trace_; }
    const std::filesystem::path& Folder() const { return folder_; }
    TRealtimeDetails& Realtime() { return realtime_; }

    std::shared_ptr<TQDXDatabases> Databases() const { return databases_.Get(); }
    std::shared_ptr<TVelMSIServer> MSIServer() const { return msiServer_.Get(); }
    std::shared_ptr<TExternalServer> ExternalServer() const { return externalServer_.Get(); }
    std::shared_ptr<TVelLDAPServer> ManagementServer() const { return managementServer_.Get(); }

private:
    void managerLog(const std::string& text); // manager lines of the start-up and shut-down
    void managerError(const std::string& subCode, const std::string& description);
    void readRegistrySettings();
    bool reapplyTraceSettings();
    void createQDXDatabases();
    // Says in the run log, and keeps for DatabaseFaults, the layer's `fault` after a connect or
    // fetch that gave `code` (nothing when it succeeded or the layer gives no reason).
    void databaseFault(int32_t code, const std::string& fault);
    void startVelMSIServer();
    void startExternalServer();
    void startVelLDAPServer();
    // Sets the component's log and error events, tagged with `sender`.
    template <class Events> Events componentEvents(TLogSender sender);
    // Shuts the component down and frees it, with its success or exception line.
    template <class Component, class Stop>
    void shutDownStep(TComponentSlot<Component>& slot, const char* subCode, std::vector<std::string> fields,
                      Stop stop);
    void synchResult(const char* routine, const char* subCode, int responseSwitch, bool online,
                     TExternalSource* source, std::unique_ptr<TSynchRecord> record, platform::WallTime time,
                     int32_t transactionNo, int32_t result);
    TPropertyAnswer applyCTConnectionProperty(uint32_t clientId, int32_t requestNo,
                                              const std::string& valueName, const std::string& valueText);

    platform::Registry& registry_;
    platform::EventLoop& commsLoop_;
    std::filesystem::path folder_;
    TSynchComponents defaultComponents_;
    TSynchComponents& components_;
    std::atomic<int32_t> step_{0};
    std::atomic<TSystemState> state_{TSystemState::issUnknown};
    TConfigurationDetails settings_;
    serverlink::TRuntimeTraceLogging trace_;
    TRealtimeDetails realtime_;
    TComponentSlot<TQDXDatabases> databases_;
    TComponentSlot<TVelMSIServer> msiServer_;
    TComponentSlot<TExternalServer> externalServer_;
    TComponentSlot<TVelLDAPServer> managementServer_;
    // The answers to the sync manager program; comms loop only.
    std::unique_ptr<TMgmtRequests> requests_;
    std::string startFailure_;                // service thread
    std::vector<std::string> databaseFaults_; // the same
};

} // namespace dirsync
