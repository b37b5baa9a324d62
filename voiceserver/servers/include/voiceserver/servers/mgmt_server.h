// TGenericIPCommsServer: the TCP server on which managers reach the voice server. It accepts
// connections on one port from the addresses of its allow-list, keeps a list of them, cuts each
// connection's bytes into frames (a 32-bit little-endian size, then the payload), however the
// bytes arrive, and sends such frames whole and in order. Everything that happens is reported
// to the owner through handlers.
//
// A frame above mgmt::kMaxFrameSize ends its connection (the stream cannot be framed any more).
// The server takes at most kMaxConnections managers at a time (one more is closed at once), and
// a connection whose queued replies would pass kMaxQueuedReplyBytes (a manager that does not
// read) is ended; both are reported through OnRuntimeError.
//
// Threads: the server lives on one loop (the service's thread); its sockets and every handler
// belong to that loop's thread. Open and the destructor may be called on any thread (they run
// on the loop); Send and TConnectionNode::Close are thread safe.
//
// Locks: the list lock guards the connection list, the send lock the output of every
// connection, the read lock the delivery of received frames; none is held while a handler runs
// except the read lock around OnReceive.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop.h"
#include "platform/net.h"
#include "platform/thread.h"
#include "voiceserver/protocol/mgmt_protocol.h"

namespace voiceserver::vsgips {

// As the socket layer numbers its errors.
enum class TErrorEvent : int32_t {
    eeGeneral = 0,
    eeSend = 1,
    eeReceive = 2,
    eeConnect = 3,
    eeDisconnect = 4,
    eeAccept = 5
};

// Far more managers than a site runs; the cap keeps a peer from taking every descriptor.
inline constexpr size_t kMaxConnections = 64;
// Replies a connection may have waiting for its manager to read: many full settings replies.
inline constexpr size_t kMaxQueuedReplyBytes = 1024 * 1024;
// Records one manager may have waiting in the service-event queue; a manager over its share is
// dropped (TMainServiceObject), so one flood cannot hold back the others' answers.
inline constexpr int32_t kMaxQueuedRecords = 256;

inline constexpr int32_t kInfoConnected = 0; // OnClientInfo / OnServerInfo: listening
inline constexpr int32_t kInfoDisconnected = 1;

class TGenericIPCommsServer;

// One accepted connection.
class TConnectionNode : public std::enable_shared_from_this<TConnectionNode> {
public:
    // Thread safe. Ends the connection (on the loop); the server then reports it gone.
    void Close();

    bool Connected() const { return connected_.load(); }
    // Thread safe. The manager's records in the service-event queue: a place is taken for each
    // record queued (false, and none taken, when its kMaxQueuedRecords are in use) and given
    // back when the event is done with.
    bool TakeQueuedRecord();
    void ReturnQueuedRecord() { queuedRecords_.fetch_sub(1); }
    const std::string& HostName() const { return hostName_; }
    const std::string& Address() const { return address_; }
    uint16_t Port() const { return port_; }

private:
    friend class TGenericIPCommsServer;
    TConnectionNode() = default;

    std::atomic<TGenericIPCommsServer*> server_{nullptr}; // null once the server is gone
    std::unique_ptr<platform::TcpSocket> socket_;         // loop thread
    mgmt::TFrameAssembler frames_;                        // loop thread
    std::string out_;                                     // under the server's send lock
    std::atomic<bool> connected_{false};
    std::atomic<bool> closing_{false};
    std::atomic<int32_t> queuedRecords_{0};
    std::string hostName_, address_;
    uint16_t port_ = 0;
};

using TConnectionPtr = std::shared_ptr<TConnectionNode>;

// The accepted connections, in the order they came.
class TConnectionList {
public:
    void Add(TConnectionPtr node) { nodes_.push_back(std::move(node)); }
    void Remove(const TConnectionNode* node);
    void Clear() { nodes_.clear(); }
    const std::list<TConnectionPtr>& Nodes() const { return nodes_; }

private:
    std::list<TConnectionPtr> nodes_;
};

class TGenericIPCommsServer {
public:
    explicit TGenericIPCommsServer(platform::EventLoop& loop);
    // Closes the listener and every connection, without reporting them.
    ~TGenericIPCommsServer();
    TGenericIPCommsServer(const TGenericIPCommsServer&) = delete;
    TGenericIPCommsServer& operator=(const TGenericIPCommsServer&) = delete;

    // The dotted addresses that may connect; before Open. Without a list everyone may.
    void SetAllowList(std::set<std::string> addresses);
    // Listens on `port` (0: the system chooses) on every interface. True when listening
    // afterwards; true at once when it already was. Otherwise `why` gets the system's reason.
    bool Open(uint16_t port, std::string* why = nullptr);
    // Closes the listener and every connection without reporting them; no handler runs after it
    // returns and sends fail. Any thread (it runs on the loop).
    void Close();
    // Thread safe. Queues `bytes` as one frame to the connection; false when it is not connected.
    bool Send(const TConnectionPtr& node, std::string_view bytes);

    // Recorded when listening starts.
    std::string LocalHostName() const;
    std::string LocalAddress() const;
    uint16_t LocalPort() const { return localPort_.load(); }
    std::vector<TConnectionPtr> Connections() const;

    // (error number, error event, socket error code, connection)
    std::function<void(int32_t, TErrorEvent, int32_t, const TConnectionPtr&)> OnError;
    std::function<void(const TConnectionPtr&, std::string_view payload)> OnReceive;
    std::function<void(int32_t info)> OnServerInfo;
    std::function<void(const TConnectionPtr&, int32_t info)> OnClientInfo;
    // (code, information, description)
    std::function<void(int32_t, const std::string&, const std::string&)> OnRuntimeError;
    // A connection from an address not on the allow-list, closed at once.
    std::function<void(const std::string& address, uint16_t port)> OnRefused;

private:
    friend class TConnectionNode;
    void Shutdown();
    void AcceptConnection();
    // These hold the node by value: a handler they call may drop the owner's pointer that a
    // reference would alias (a broadcast's list entry), and the node must outlive the call.
    void ClientRead(TConnectionPtr node);
    void ConnectionError(TConnectionPtr node, const platform::NetError& error);
    // Reports the end once (the first of a close, an error or a framing fault) and frees the node.
    void ClientDisconnect(TConnectionPtr node);
    void RemoveNode(const TConnectionPtr& node);
    void Flush(TConnectionPtr node);
    void RuntimeError(int32_t code, const std::string& info, const std::string& description);
    static std::string Peer(const TConnectionNode& node);

    platform::EventLoop& loop_;
    mutable platform::CriticalSection listLock_, sendLock_, readLock_;
    platform::TcpListener listener_;
    bool listening_ = false;
    std::optional<std::set<std::string>> allowed_;
    TConnectionList connections_ GUARDED_BY(listLock_);
    std::string localHostName_ GUARDED_BY(listLock_), localAddress_ GUARDED_BY(listLock_);
    std::atomic<uint16_t> localPort_{0};
    std::atomic<bool> closed_{false};
    // Posted tasks check that the server still lives through weak copies of `watched_`, taken on
    // any thread; only the loop's Shutdown lets `alive_` go, so no thread reads what it writes.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    const std::weak_ptr<char> watched_ = alive_;
};

// The peer's reverse name, upper-cased and cut before its first "."; empty without one.
std::string ResolveHostName(const std::string& address);

} // namespace voiceserver::vsgips
