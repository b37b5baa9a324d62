// The core of the directory sync service: its settings (every registry value of the service),
// the trace log, and the components it starts in order and shuts down in reverse, with the
// routing of synchronisation records online or offline and the run-time changes of settings.
//
// Threads: ReadRegistry, StartTraceLogging, InitializeManager, ShutDownManager and
// StopTraceLogging run on the service thread; the management server lives on the comms loop
// handed to the constructor (the service thread's). The event handlers are called from the
// components' threads: what they touch is the trace log (its own lock), the run log (whole-line
// appends) and settings read as a whole. Settings change only through ApplyPropertyChange, on the
// comms loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dirsync/components.h"
#include "dirsync/settings.h"
#include "platform/loop.h"
#include "platform/registry.h"
#include "serverlink/trace_log.h"

namespace dirsync {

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
    int32_t reason = 0; // of a failure: 1 settings not applied, 4 not a known value
};

class TVELSynchManager {
public:
    // `registry` is the machine's settings store; `folder` holds "Log/" (the program folder when
    // empty); `commsLoop` carries the management server.
    TVELSynchManager(platform::Registry& registry, platform::EventLoop& commsLoop,
                     std::filesystem::path folder = {});
    ~TVELSynchManager();
    TVELSynchManager(const TVELSynchManager&) = delete;
    TVELSynchManager& operator=(const TVELSynchManager&) = delete;

    // Service thread only, in this order.
    void ReadRegistry();
    void StartTraceLogging();
    void InitializeManager();
    void ShutDownManager();
    void StopTraceLogging();

    // A synch record from the external server: online when a registered CT connection exists,
    // otherwise offline. Any thread.
    void ExtSynchRecordEvent(const TSynchRecordRequest& request);
    // Offline result of the database layer. Any thread.
    void DBSynchResEvent(const TSynchRecordRequest& request, int32_t result);

    // Makes a value that the sync manager program wrote effective. Comms loop only.
    TPropertyAnswer ApplyPropertyChange(const std::string& key, const std::string& subKey,
                                        const std::string& valueName, const std::string& valueText);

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

    TQDXDatabases* Databases() const { return databases_.get(); }
    TVelMSIServer* MSIServer() const { return msiServer_.get(); }
    TExternalServer* ExternalServer() const { return externalServer_.get(); }
    TVelLDAPServer* ManagementServer() const { return managementServer_.get(); }

private:
    void managerLog(const std::string& text); // manager lines of the start-up and shut-down
    void managerError(const std::string& subCode, const std::string& description);
    void readRegistrySettings();
    bool reapplyTraceSettings();
    void startVelMSIServer();
    void startExternalServer();
    void startVelLDAPServer();
    // Shuts the component down and frees it, with its success or exception line.
    template <class Component, class Stop>
    void shutDownStep(std::unique_ptr<Component>& component, const char* subCode,
                      std::vector<std::string> fields, Stop stop);

    platform::Registry& registry_;
    platform::EventLoop& commsLoop_;
    std::filesystem::path folder_;
    std::atomic<int32_t> step_{0};
    std::atomic<TSystemState> state_{TSystemState::issUnknown};
    TConfigurationDetails settings_;
    serverlink::TRuntimeTraceLogging trace_;
    std::unique_ptr<TQDXDatabases> databases_;
    std::unique_ptr<TVelMSIServer> msiServer_;
    std::unique_ptr<TExternalServer> externalServer_;
    std::unique_ptr<TVelLDAPServer> managementServer_;
};

} // namespace dirsync
