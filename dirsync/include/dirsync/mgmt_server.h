// The management server of the sync service: the framed TCP server on the management port, for
// one sync manager program at a time.
//
// It takes connections only from the addresses of the "Server Allowed Addresses" setting
// (empty: loopback and the CT connection's server); a connection holds the single manager slot
// only while it is registered or still within kRegisterWithinMs of its arrival, so an idle
// peer cannot keep the real manager out. It walks each message (mgmt_records.h), answers
// keep-alives itself, checks that one request of a kind is handled at a time, and hands the
// requests to its owner, which answers through the Send routines.
//
// Threads: created, started, stopped and freed on its loop, where the events are raised (the
// TCP server's read thread hands each message to the loop). The Send routines are thread safe.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "dirsync/components.h"
#include "dirsync/protocol/mgmt_records.h"
#include "dirsync/settings.h"
#include "platform/loop.h"
#include "platform/thread.h"

namespace serverlink {
class TGenericIPServer;
class TConnectionNode;
} // namespace serverlink

namespace dirsync {

class TMgmtServer : public TVelLDAPServer {
public:
    static constexpr int32_t kMaxConnections = 1;
    static constexpr uint64_t kRegisterWithinMs = 10'000;
    // A connection's records (and their bytes) read and not yet handled by the loop. A manager
    // waits for its answers; one that sends past this without reading them is dropped, so that
    // neither the service's memory nor the loop's queue (where a second manager's refusal and
    // the stop wait) grows with what it sends.
    static constexpr size_t kReceiveBacklogRecords = 256;
    static constexpr size_t kReceiveBacklogBytes = 4 * mgmt::kMaxFrameSize;

    TMgmtServer(platform::EventLoop& loop, const TConfigurationDetails& settings,
                uint64_t registerWithinMs = kRegisterWithinMs);
    ~TMgmtServer() override;

    void StartServer(uint16_t port) override;
    void StopServer() override;
    bool Listening() const override;
    uint16_t Port() const override;
    void SendConfirmation(uint32_t clientId, int32_t requestNo) override;
    void SendFailure(uint32_t clientId, int32_t requestNo, int32_t reason) override;
    void SendRegistrationInfo(uint32_t clientId, bool registered, uint16_t clientType) override;
    bool SendData(uint32_t clientId, const std::string& data) override;
    platform::ThreadRef ReceiveThread() const override;
    platform::ThreadRef SendThread() const override;

    // The addresses that may connect, as StartServer resolved them.
    std::set<std::string> AllowList() const;

private:
    struct Conn {
        serverlink::TConnectionNode* Node = nullptr;
        uint8_t InProgress = 0; // 0 none, 1 register, 2 property, 3 debug, 4 realtime, 5 configuration
        bool Registered = false;
        platform::EventLoop::TimerId Deadline = 0;
        std::string Address, HostName;
        uint16_t Port = 0;
        // Its messages posted to the loop and not handled yet: their records and bytes.
        size_t BacklogRecords = 0, BacklogBytes = 0;
        bool Dropped = false; // over its backlog: what it sent is no longer handled
    };

    void clientInfo(serverlink::TConnectionNode& node, int info);
    // Frees the connection's slot and tells the owner, once (its later disconnect finds it gone).
    void release(uint32_t id, int info);
    void receive(uint32_t clientId, const std::string& message, size_t records);
    void record(uint32_t clientId, const mgmt::THeader& header, std::string_view record);
    bool send(uint32_t clientId, const std::string& data, bool clearsKind);
    void log(int above, int bit, const std::string& text);
    void error(const char* subCode, const std::string& description, const std::string& information);
    std::string peerFields(const Conn& c) const;

    platform::EventLoop& loop_;
    const TConfigurationDetails& settings_;
    const uint64_t registerWithinMs_;
    std::unique_ptr<serverlink::TGenericIPServer> server_;
    std::set<std::string> allowed_; // loop thread
    int32_t eventNumber_ = 0;       // of the last registration information sent
    mutable platform::CriticalSection lock_;
    std::map<uint32_t, Conn> conns_ GUARDED_BY(lock_);
    uint32_t nextId_ = 1; // loop thread
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace dirsync
