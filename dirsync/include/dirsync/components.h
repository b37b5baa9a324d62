// The four working components of the sync service as the synchronisation manager drives them:
// the database layer, the CT-connection manager, the external server and the management
// server. The manager creates each through a TSynchComponents, sets its events, starts it, and
// shuts it down and frees it; the components raise their events on their own threads.
//
// TSynchComponents makes the database layer (sync_databases.h), the CT-connection manager
// (ct_connection.h), the management server (mgmt_server.h) and the external server with its
// sources (external_server.h). See docs/dirsync.md.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dirsync/realtime.h"
#include "dirsync/settings.h"
#include "dirsync/synch_record.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/thread_info.h"

namespace dirsync {

// Who reports a log text or an error; gives the trace line's tag.
enum class TLogSender { Manager, Database, ExternalServer, MSIServer, ManagementServer };
const char* SenderTag(TLogSender s);

// The events every component raises: a log text, and an error report of four texts.
struct TComponentEvents {
    std::function<void(const std::string& text)> OnLog;
    std::function<void(const std::string& errorCode, const std::string& subCode,
                       const std::string& description, const std::string& information)>
        OnError;
};

// One entry of a component's timed-event or pending-request list as the reports show it.
struct TPendingItem {
    std::string ParentName; // the owner: a source's reference, "ADMSOURCE", or the CT server's name
    uint16_t ParentPort = 0;
    uint8_t ConnectionNo = 0; // of the CT connection it belongs to
    int32_t Number = 0;       // a pending request's number
    int32_t Type = 0, SubType = 0;
    platform::WallTime Due{}, Created{};
};

// The wall time of a tick-count instant (platform::tickCount), for the reports.
platform::WallTime TickToWall(uint64_t tick);

// The database layer: the static configuration database and the dynamic logging database.
class TQDXDatabases {
public:
    enum TDatabaseKind : int32_t { qdxdtStatic = 1, qdxdtDynamic = 2 };
    // Bounds the shut-down's wait for the connections to close.
    static constexpr uint64_t kShutDownWaitMs = 3000;

    struct Events : TComponentEvents {
        std::function<void(int32_t kind, const std::string& table, int32_t error)> OnTableError;
        std::function<void(int32_t kind, int32_t status)> OnStatus;
        // An offline result: 0 applied.
        std::function<void(TExternalSource* source, std::unique_ptr<TSynchRecord> record,
                           platform::WallTime time, int32_t transactionNo, int32_t result)>
            OnSynchResult;
    };

    virtual ~TQDXDatabases() = default;
    void SetEvents(Events events) { events_ = std::move(events); }
    // The two connection descriptions: configuration to static, logging to dynamic.
    virtual void SetConnections(const TDatabaseDetails& details) = 0;
    // Each gives 0 in `code` on success.
    virtual void ConnectDynamicDatabase(int32_t& code) = 0;
    virtual void ConnectStaticDatabase(int32_t& code) = 0;
    virtual void FetchConfiguration(int32_t& code) = 0;
    virtual void OfflineDisconnectDatabase(int32_t kind, int32_t& code) = 0;
    // Takes the request over; the result comes back through OnSynchResult.
    virtual void PSynchDBReq(TSynchRecordRequest request) = 0;
    virtual void ShutDownDatabases() = 0;
    virtual bool StaticConnected() const = 0;
    virtual bool DynamicConnected() const = 0;
    // Why the last connect of `kind` failed, naming the database; empty when it connected, is not
    // open in the settings, or was never tried. Thread safe.
    virtual std::string ConnectFault(int32_t /*kind*/) const { return {}; }
    // Why the last fetch gave no configuration although the configuration database is connected
    // (none of its tables could be read), naming the database and the first table's error; empty
    // otherwise. Thread safe.
    virtual std::string FetchFault() const { return {}; }
    // The configuration the last fetch loaded, for the reports; null when there is none.
    virtual const directory::TStaticConfigDetails* StaticConfiguration() const { return nullptr; }

    // What the reports show of the layer's work, taken under the layer's own lock.
    // The layer never reconnects a database (a statement that fails is retried, not the
    // connection), so there is no retry count to show.
    struct TStatusSnapshot {
        std::vector<TPendingItem> Triggers; // in due-time order
    };
    // Thread safe.
    virtual TStatusSnapshot StatusSnapshot() const { return {}; }
    // Thread safe: the worker thread, for the server-status report; none when it is not running.
    virtual platform::ThreadRef OfflineThread() const { return {}; }

protected:
    Events events_;
};

// The one CT connection to the call-distribution server.
class TVelMSIServer {
public:
    // Bounds the shut-down's wait for the connection to drop.
    static constexpr uint64_t kShutDownWaitMs = 2000;
    // Registered status of the CT connection.
    static constexpr int32_t kRegistered = 1, kNotRegistered = 2;

    struct Events : TComponentEvents {
        std::function<void(int32_t status)> OnLinkStatus;
        // An online result: -1 applied, 5 timed out.
        std::function<void(TExternalSource* source, platform::WallTime time, int32_t transactionNo,
                           int32_t result, std::unique_ptr<TSynchRecord> record)>
            OnSynchResult;
        // A system request carried out: -1 applied, 1 not applied, 2 no such connection.
        std::function<void(uint32_t clientId, int32_t requestNo, int32_t result)> OnClientResult;
    };

    virtual ~TVelMSIServer() = default;
    void SetEvents(Events events) { events_ = std::move(events); }
    virtual void InitMSIServer() = 0;
    // Thread safe.
    virtual bool Get_IsRegisteredClient() const = 0;
    virtual void ProcSynchRecordReq(TSynchRecordRequest request) = 0;
    virtual void ProcSystemReq(const TSystemRequest& request) = 0;
    // The manager changed "Response Timeout Delay": requests sent from now on wait that long.
    // Thread safe.
    virtual void SetResponseTimeout(int32_t) {}
    virtual void ShutDownMSIServer() = 0;

    // What the reports and the statistics show of the CT connection and its lists, taken on the
    // component's own thread.
    struct TStatusSnapshot {
        bool Available = false; // false: the component shows nothing beyond Get_IsRegisteredClient
        bool Found = false;     // the connection with number 1 exists
        std::string ServerName;
        uint16_t ServerPort = 0;
        uint8_t ConnState = 0, RegisterState = 0; // TCTConnState, TCTRegisterState
        bool KeepAliveOn = false;
        int32_t ConnectionRetries = 0, KeepAliveRetries = 0;
        std::vector<TPendingItem> Transactions, Triggers; // in due-time order
    };
    // Thread safe.
    virtual TStatusSnapshot StatusSnapshot() const { return {}; }
    // Thread safe: the worker thread, for the server-status report; none when it is not running.
    virtual platform::ThreadRef OfflineThread() const { return {}; }

protected:
    Events events_;
};

// The synchronisation sources.
class TExternalServer {
public:
    struct Events : TComponentEvents {
        std::function<void(TSynchRecordRequest request)> OnSynchRecord;
        std::function<void(TExternalSource* source)> OnSynchState;
        std::function<void(const std::string& level, const std::string& text)> OnWarning;
    };

    virtual ~TExternalServer() = default;
    void SetEvents(Events events) { events_ = std::move(events); }
    // The sources apply their records offline through `databases` (may be null).
    virtual void InitExternalServer(TQDXDatabases* databases) = 0;
    // One statistics object per source into `sources`, linked both ways.
    virtual void InitRealtimeStats(TRealtimeSourceList& sources) = 0;
    // Takes the response over.
    virtual void PSynchResponse(std::unique_ptr<TSynchRecordResponse> response) = 0;
    virtual void ShutDownExternalServer() = 0;

    // What the reports and the statistics show of the server, its sources and its lists.
    struct TSourceRuntime {
        std::string Reference; // "ADMSOURCE" for the administration source
        bool Administration = false;
        bool Active = false; // its active flag is "Y"
        uint8_t SessionStatus = 0, LastStatus = 0;
        int32_t ConnectionRetries = 0, TotalRules = 0;
        TExtSourceState State = essNormal;
        int32_t SynchContacts = 0, DeleteDetected = 0;
    };
    struct TStatusSnapshot {
        bool Available = false;
        int32_t State = 0; // 0 none, 1 initialising, 2 running, 3 shutting down, 4 stopped
        std::vector<TSourceRuntime> Sources;
        std::vector<TPendingItem> Transactions, Triggers; // in due-time order
    };
    // Thread safe.
    virtual TStatusSnapshot StatusSnapshot() const { return {}; }
    // Thread safe: the worker thread, for the server-status report; none when it is not running.
    virtual platform::ThreadRef OfflineThread() const { return {}; }

protected:
    Events events_;
};

// The management server for the sync manager program (mgmt_server.h). It raises its events on
// its loop; the answers may be sent from any thread.
class TVelLDAPServer {
public:
    struct Events : TComponentEvents {
        // A manager connection was accepted (address, host name, port) or closed.
        std::function<void(uint32_t clientId, const std::string& address, const std::string& hostName,
                           uint16_t port)>
            OnConnect;
        std::function<void(uint32_t clientId)> OnDisconnect;
        // A request record of a register, debug, property, realtime or configuration request;
        // the owner answers inside the call.
        std::function<void(uint32_t clientId, std::string_view record)> OnRequest;
    };

    virtual ~TVelLDAPServer() = default;
    void SetEvents(Events events) { events_ = std::move(events); }
    // Throws when the port cannot be listened on (0: the system picks one).
    virtual void StartServer(uint16_t port) = 0;
    virtual void StopServer() = 0;
    virtual bool Listening() const = 0;
    virtual uint16_t Port() const = 0;
    // The answers to a request of connection `clientId`.
    virtual void SendConfirmation(uint32_t clientId, int32_t requestNo) = 0;
    virtual void SendFailure(uint32_t clientId, int32_t requestNo, int32_t reason) = 0;
    // The registration information after a register or unregister.
    virtual void SendRegistrationInfo(uint32_t, bool /*registered*/, uint16_t /*clientType*/) {}
    // One built message (one or more records); false when it was not queued.
    virtual bool SendData(uint32_t, const std::string&) { return false; }
    // Loop thread: the TCP server's read and send threads, for the server-status report.
    virtual platform::ThreadRef ReceiveThread() const { return {}; }
    virtual platform::ThreadRef SendThread() const { return {}; }

protected:
    Events events_;
};

// Makes the components; tests override it. The settings object outlives them.
class TSynchComponents {
public:
    virtual ~TSynchComponents() = default;
    virtual std::shared_ptr<TQDXDatabases> CreateQDXDatabases(const TConfigurationDetails& settings);
    virtual std::shared_ptr<TVelMSIServer> CreateVelMSIServer(const TConfigurationDetails& settings);
    virtual std::shared_ptr<TExternalServer> CreateExternalServer(const TConfigurationDetails& settings);
    // Loop thread only: the server lives on `loop`.
    virtual std::shared_ptr<TVelLDAPServer> CreateVelLDAPServer(platform::EventLoop& loop,
                                                                const TConfigurationDetails& settings);
};

// A CT connection that never registers (for tests that need one).
class TUnconnectedMSIServer : public TVelMSIServer {
public:
    explicit TUnconnectedMSIServer(const TConfigurationDetails& settings) : settings_(settings) {}
    void InitMSIServer() override { initialised_ = true; }
    bool Get_IsRegisteredClient() const override { return false; }
    // True when a connect is due (a server name is set).
    bool WillConnect() const { return initialised_ && !settings_.CTConnection.ServerName.empty(); }
    void ProcSynchRecordReq(TSynchRecordRequest request) override;
    // The settings are read where they stand; there is no connection to reset, so the change
    // counts as applied at once.
    void ProcSystemReq(const TSystemRequest& request) override;
    void ShutDownMSIServer() override { initialised_ = false; }

private:
    const TConfigurationDetails& settings_;
    bool initialised_ = false;
};

} // namespace dirsync
