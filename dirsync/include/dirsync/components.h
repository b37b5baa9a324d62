// The four working components of the sync service as far as its start-up and shut-down need
// them: the database layer, the CT-connection manager, the external server and the management
// server. Each is created, started, shut down and freed by the synchronisation manager.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dirsync/settings.h"
#include "platform/loop.h"

namespace serverlink {
class TGenericIPServer;
}

namespace dirsync {

// Who reports a log text or an error; gives the trace line's tag.
enum class TLogSender { Manager, Database, ExternalServer, MSIServer, ManagementServer };
const char* SenderTag(TLogSender s);

// What the manager reads of a synch record request of a source.
struct TSynchRecordRequest {
    int32_t TransactionNo = 0;
    bool HasSource = false;
    std::string SourceName; // the source's LDAP name, as the directory gives it
};

// The database layer: the static configuration database and the dynamic logging database.
// Nothing is connected yet in this build: every connect answers a failure code and an offline
// request answers 2 (databases not connected).
class TQDXDatabases {
public:
    static constexpr int32_t kNotConnected = 2;
    // Bounds the shut-down's wait for the connections to close.
    static constexpr uint64_t kShutDownWaitMs = 3000;
    using ResultHandler = std::function<void(const TSynchRecordRequest&, int32_t result)>;

    TQDXDatabases(const TDatabaseDetails& details, ResultHandler onResult);
    void ConnectDynamicDatabase(int32_t& code);
    void ConnectStaticDatabase(int32_t& code);
    void FetchConfiguration(int32_t& code);
    void PSynchDBReq(const TSynchRecordRequest& request);
    void ShutDownDatabases();
    bool StaticConnected() const { return staticConnected_; }
    bool DynamicConnected() const { return dynamicConnected_; }

private:
    TDatabaseDetails details_;
    ResultHandler onResult_;
    bool staticConnected_ = false;
    bool dynamicConnected_ = false;
};

// The one CT connection to the call-distribution server. Without a server name it never
// connects, so no client is ever registered and every change goes offline.
class TVelMSIServer {
public:
    // Bounds the shut-down's wait for the connection to drop.
    static constexpr uint64_t kShutDownWaitMs = 2000;

    explicit TVelMSIServer(const TCTConnectionInfo& info) : info_(info) {}
    void InitMSIServer();
    bool Get_IsRegisteredClient() const { return registered_; }
    // True when a connect is due (a server name is set).
    bool WillConnect() const { return initialised_ && !info_.ServerName.empty(); }
    const TCTConnectionInfo& Connection() const { return info_; }
    void ShutDownMSIServer();

private:
    TCTConnectionInfo info_;
    bool initialised_ = false;
    bool registered_ = false;
};

// The synchronisation sources; with no configuration fetched it has none.
class TExternalServer {
public:
    void InitExternalServer() { running_ = true; }
    void ShutDownExternalServer() { running_ = false; }
    bool Running() const { return running_; }

private:
    bool running_ = false;
};

// The management server's listener for the sync manager program. Loop thread only (the loop it
// was created on).
class TVelLDAPServer {
public:
    explicit TVelLDAPServer(platform::EventLoop& loop);
    ~TVelLDAPServer();
    // True when listening on `port` (0: the system picks one).
    bool StartServer(uint16_t port);
    void StopServer();
    bool Listening() const;
    uint16_t Port() const;

private:
    platform::EventLoop& loop_;
    std::unique_ptr<serverlink::TGenericIPServer> server_;
};

} // namespace dirsync
