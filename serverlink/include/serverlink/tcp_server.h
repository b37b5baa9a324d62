// The framed TCP server of the services: listens on one port, cuts each connection's bytes into
// messages and hands them to the owner on a read thread, and writes each connection's queued
// messages on a send thread, joining small ones into send buffers of up to 8192 bytes.
//
// Threads: the server belongs to the loop thread that created it; its sockets live on that loop.
// Connect, Disconnect and the destructor are loop thread only (called elsewhere, Connect and
// Disconnect are invoked onto the loop). Send, SendD and TConnectionNode::CloseSocket are thread
// safe. OnClientInfo, OnServerInfo and OnError run on the loop thread; OnReceive on the read
// thread (owners lock what they share there; see SetReceiveOnLoop); OnTrace and OnRuntimeError on
// any of the three.
// Set frame defaults, limits and handlers before Connect. When the peer closes or its socket
// fails, OnReceive gets every message read before that, and only then comes ciDisconnected.
//
// Locks: the read-queue lock is never held with another; where the send lock and the connection
// lock are both held, the send lock is taken first.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/loop.h"
#include "platform/net.h"
#include "platform/thread.h"
#include "serverlink/byte_budget.h"
#include "serverlink/link_types.h"
#include "serverlink/message_frame.h"

namespace serverlink {

class TGenericIPServer;
class TConnectionNode;

// One queued message (incoming) or send buffer (outgoing).
struct TCommsServerQueuedItem {
    TConnectionNode* Connection = nullptr; // the connection it came from or goes to; not owned
    std::string Data;
    size_t Offset = 0;       // outgoing: bytes already written
    bool Disposable = false; // queued by SendD
    // Incoming: a large message stays in the receive buffer it arrived in, handed on whole.
    // A reused item keeps its last block as the spare for the next hand-over, so the block
    // alone does not say where the message is: InBlock does, and is null when it is in Data.
    TFrameBlock Block;
    std::string_view InBlock;
    // Incoming, no message: the peer went (GoneError 0 when it closed, else the socket error)
    // after the items queued before this one, which are handed on first.
    bool PeerGone = false;
    int GoneError = 0;
    size_t Size() const { return Data.size() - Offset; }
    std::string_view Received() const { return InBlock.data() != nullptr ? InBlock : std::string_view(Data); }
};
using TQueuedItemPtr = std::unique_ptr<TCommsServerQueuedItem>;

// A first-in first-out queue that owns its items. Not thread safe: the server's locks guard it.
// With a budget, the items' bytes are the budget's while they are queued: Pop gives them back,
// PushFront takes them again; Push and Grew expect the caller to have taken them.
class TCommsServerQueuedList {
public:
    explicit TCommsServerQueuedList(TByteBudget* budget = nullptr) : budget_(budget) {}
    ~TCommsServerQueuedList() { Clear(); }
    TCommsServerQueuedList(const TCommsServerQueuedList&) = delete;
    TCommsServerQueuedList& operator=(const TCommsServerQueuedList&) = delete;

    void Push(TQueuedItemPtr item);
    // The first item, or null when empty.
    TQueuedItemPtr Pop();
    void PushFront(TQueuedItemPtr item);
    // Drops every item of `connection`, keeping the order of the rest.
    void RemoveConnection(const TConnectionNode* connection);
    void Clear();
    TCommsServerQueuedItem* Tail() const { return items_.empty() ? nullptr : items_.back().get(); }
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    size_t Bytes() const { return bytes_; }
    // Keeps Bytes() right after the tail item grew.
    void Grew(size_t bytes) { bytes_ += bytes; }

private:
    void giveBack(size_t bytes);

    std::deque<TQueuedItemPtr> items_;
    size_t bytes_ = 0;
    TByteBudget* budget_;
};

// Queue of connections the send thread must serve; the connections are not owned.
class TCommsServerEventList {
public:
    // Pushing a connection that is already queued does nothing.
    void Push(TConnectionNode* connection);
    TConnectionNode* Pop();
    void Clear();
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }

private:
    std::deque<TConnectionNode*> items_;
};

// One accepted connection. Owners read its peer fields and keep their own object in UserData.
class TConnectionNode {
public:
    ~TConnectionNode();

    // Thread safe. Closes the connection; the server then reports ciDisconnected.
    void CloseSocket();

    const std::string& HostName() const { return hostName_; } // left empty
    const std::string& Address() const { return address_; }
    uint16_t Port() const { return port_; }
    bool Connected() const { return connected_.load(); }
    bool Released() const { return released_.load(); }
    uint64_t Id() const { return id_; }
    // Loop thread. The peer has closed its end or the socket failed, though the server may not
    // have reported the disconnect yet (it does so behind the messages still being handed on).
    bool PeerClosed() const;
    // Under the server's send lock; for tests and diagnostics.
    TConnectionOutputState SendState() const;
    int32_t QueuedItems() const;
    size_t QueuedBytes() const;

    TMessageFormatType ReadMessageFormatType() const { return reader_.type(); }
    int32_t ReadMessageFormatSize() const { return reader_.width(); }
    TMessageFormatType WriteMessageFormatType() const { return writeType_; }
    int32_t WriteMessageFormatSize() const { return writeWidth_; }

    // The owner's per-connection object; never freed by the server.
    void* UserData = nullptr;

private:
    friend class TGenericIPServer;
    friend class TCommsServerEventList;
    TConnectionNode(TGenericIPServer& server, std::unique_ptr<platform::TcpSocket> socket, uint64_t id);
    TConnectionNode(const TConnectionNode&) = delete;
    TConnectionNode& operator=(const TConnectionNode&) = delete;

    TGenericIPServer& server_;
    std::unique_ptr<platform::TcpSocket> socket_;
    uint64_t id_;
    std::string hostName_, address_;
    uint16_t port_ = 0;

    // Guarded by the send lock.
    TConnectionOutputState state_ = TConnectionOutputState::cosIdle;
    TCommsServerQueuedList sendQueue_;
    bool inEventList_ = false;
    bool broken_ = false; // a write failed: nothing more is queued

    TMessageFormatType writeType_ = TMessageFormatType::mftNone;
    int32_t writeWidth_ = 4;
    FrameReader reader_;            // loop thread
    uint64_t partialSinceTick_ = 0; // loop thread: when the partial frame last grew
    bool goneQueued_ = false;       // loop thread: the peer went; reported once its messages are handed on

    std::atomic<bool> connected_{true};
    std::atomic<bool> released_{false};
    std::atomic<int> deliveries_{0}; // messages of this connection inside OnReceive
};

class TGenericIPServer {
public:
    // Error types of OnError.
    static constexpr int kConnectionSocketError = 1234; // the accepted connection's own socket
    static constexpr int kListenerClientError = 1235;   // reported by the listening socket

    using TraceHandler = std::function<void(const std::string& text)>;
    using ErrorHandler =
        std::function<void(int errorType, TErrorEvent kind, TConnectionNode* connection, int errorCode)>;
    using ReceiveHandler = std::function<void(TGenericIPServer& sender, TConnectionNode& connection,
                                              const char* data, size_t size)>;
    using ServerInfoHandler = std::function<void(TGenericIPServer& sender, TConnectionNotify info)>;
    using ClientInfoHandler =
        std::function<void(TGenericIPServer& sender, TConnectionNode& connection, TConnectionNotify info)>;
    using RuntimeErrorHandler = std::function<void(
        TGenericIPServer& sender, int number, const std::string& text, const std::string& exceptionText)>;

    // The server lives on `loop`, or on the calling thread's loop when null. Starts both threads.
    explicit TGenericIPServer(platform::EventLoop* loop = nullptr);
    ~TGenericIPServer();
    TGenericIPServer(const TGenericIPServer&) = delete;
    TGenericIPServer& operator=(const TGenericIPServer&) = delete;

    // Starts listening on `listenPort` (0: the system picks; see ServerPort). True when listening;
    // otherwise ListenError says why (the system's text). Loop thread for ListenError.
    bool Connect(uint16_t listenPort);
    const std::string& ListenError() const { return listenError_; }
    // Stops listening and lets go of every connection (without a ciDisconnected for each).
    void Disconnect();
    // Thread safe. Queue one message for one connection; true when queued.
    bool Send(TConnectionNode* connection, const void* data, size_t size);
    // As Send, but the message is dropped rather than queued behind a blocked connection.
    bool SendD(TConnectionNode* connection, const void* data, size_t size);

    void SetReadMessageFormatType(TMessageFormatType t) { readType_ = t; }
    void SetReadMessageFormatSize(int32_t width);
    void SetWriteMessageFormatType(TMessageFormatType t) { writeType_ = t; }
    void SetWriteMessageFormatSize(int32_t width);
    // Bytes one connection's send queue may hold; a send beyond it is refused.
    void SetMaxQueuedBytes(size_t bytes) { maxQueuedBytes_ = bytes; }
    // Messages announced longer than this are skipped unread and traced (at most kMaxMessageSize).
    void SetMaxMessageSize(size_t bytes) { maxMessageSize_ = bytes; }
    // Connections accepted at once; further ones are closed on arrival.
    void SetMaxConnections(int32_t count) { maxConnections_ = count; }
    // Bytes all connections' partial frames and send queues may hold together. A connection
    // whose receive buffer cannot grow is dropped (the newest holder of a partial frame goes
    // first); a send that does not fit is refused, and drops a connection that has a backlog.
    void SetMaxTotalBytes(size_t bytes) { budget_.setLimit(bytes); }
    // A connection whose partial frame has not grown for this long is dropped (0: never).
    void SetPartialFrameTimeout(uint64_t ms) { partialFrameTimeoutMs_ = ms; }
    // The local address Connect listens on: "" for every address (the default), "127.0.0.1" for
    // loopback only.
    void SetListenAddress(std::string address) { listenAddress_ = std::move(address); }
    // OnReceive on the loop thread, as each read cuts the messages, instead of on the read
    // thread: for an owner that only hands them on to its loop, which saves two thread wake-ups
    // a message. The handler must not close or free connections (it runs inside the read).
    void SetReceiveOnLoop(bool on) { receiveOnLoop_ = on; }

    void SetOnTrace(TraceHandler h) { onTrace_ = std::move(h); }
    void SetOnError(ErrorHandler h) { onError_ = std::move(h); }
    void SetOnReceive(ReceiveHandler h) { onReceive_ = std::move(h); }
    void SetOnServerInfo(ServerInfoHandler h) { onServerInfo_ = std::move(h); }
    void SetOnClientInfo(ClientInfoHandler h) { onClientInfo_ = std::move(h); }
    void SetOnRuntimeError(RuntimeErrorHandler h) { onRuntimeError_ = std::move(h); }

    TMessageFormatType ReadMessageFormatType() const { return readType_; }
    int32_t ReadMessageFormatSize() const { return readWidth_; }
    TMessageFormatType WriteMessageFormatType() const { return writeType_; }
    int32_t WriteMessageFormatSize() const { return writeWidth_; }
    size_t MaxQueuedBytes() const { return maxQueuedBytes_; }
    int32_t MaxConnections() const { return maxConnections_; }
    size_t MaxTotalBytes() const { return budget_.limit(); }
    uint64_t PartialFrameTimeout() const { return partialFrameTimeoutMs_; }
    // Thread safe: the bytes now held against MaxTotalBytes, and the most ever held.
    size_t TotalBytes() const { return budget_.used(); }
    size_t PeakTotalBytes() const { return budget_.peak(); }

    // Thread safe.
    bool Listening() const { return listening_.load(); }
    std::string ServerName() const;
    std::string ServerAddress() const;
    uint16_t ServerPort() const;
    int32_t ConnectionCount() const;
    // Loop thread only: the accepted connections, oldest first.
    std::vector<TConnectionNode*> Connections() const;
    // Thread safe: the read and the send thread, for status reports.
    platform::ThreadRef ReadThread() const;
    platform::ThreadRef SendThread() const;

    platform::EventLoop& loop() const { return *loop_; }

    // Largest send buffer the queue builds from small messages.
    static constexpr size_t kSendBufferSize = 8192;
    static constexpr size_t kDefaultMaxTotalBytes = 256u * 1024 * 1024;
    static constexpr uint64_t kDefaultPartialFrameTimeoutMs = 120'000;

private:
    friend class TConnectionNode;
    class Signal;

    // Socket notifications (loop thread).
    void Accept();
    void Listen();
    void Read(TConnectionNode* node);
    void Write(TConnectionNode* node);
    void ClientDisconnect(TConnectionNode* node);
    void ClientError(TErrorEvent kind, int code);
    void peerGone(TConnectionNode* node, int errorCode);
    void reportGone(uint64_t id, int errorCode);
    void Error(TConnectionNode* node, TErrorEvent kind, int code);
    void drop(TConnectionNode* node, TErrorEvent kind, int code, const char* reason);
    TConnectionNode* newestHoldingPartial(TConnectionNode* node) const;
    void checkPartialFrames();
    TQueuedItemPtr spareItem(std::vector<TQueuedItemPtr>& spares);
    static void keepSpare(std::vector<TQueuedItemPtr>& spares, TQueuedItemPtr item);

    bool queueMessage(TConnectionNode* connection, const void* data, size_t size, bool disposable);
    void release(TConnectionNode* node);
    void closeFromOwner(uint64_t id);
    TConnectionNode* liveConnection(uint64_t id) const;
    void requestWriteNotify(TConnectionNode* node);

    // Threads.
    void readLoop(platform::FunctionThread& self);
    // One message to OnReceive (the read thread, or the loop thread with SetReceiveOnLoop).
    void deliver(TConnectionNode& node, const TCommsServerQueuedItem& item);
    void sendLoop(platform::FunctionThread& self);
    void sendQueued(TConnectionNode* node, bool offline);
    void purge(TConnectionNode* node);

    void trace(const std::string& text);
    bool tracing() const { return static_cast<bool>(onTrace_); }
    void runtimeError(int number, const std::string& text, const std::string& exceptionText);
    void notifyClient(TConnectionNode& node, TConnectionNotify info);
    static std::string peer(const TConnectionNode& node);

    platform::EventLoop* loop_;
    std::shared_ptr<TGenericIPServer*> alive_;
    std::string listenError_; // loop thread
    std::unique_ptr<platform::TcpListener> listener_;
    std::atomic<bool> listening_{false};

    // Before the connections: their readers and queues draw on it until they are freed.
    TByteBudget budget_{kDefaultMaxTotalBytes};
    uint64_t partialFrameTimeoutMs_ = kDefaultPartialFrameTimeoutMs;
    platform::EventLoop::TimerId partialTimer_ = 0; // loop thread

    platform::CriticalSection readLock_;
    TCommsServerQueuedList readQueue_;
    std::vector<TQueuedItemPtr> readSpares_; // under readLock_: delivered items for reuse
    platform::CriticalSection sendLock_;
    TCommsServerEventList eventList_;
    std::vector<TQueuedItemPtr> sendSpares_; // under sendLock_: written send buffers for reuse
    // Under sendLock_: connections let go of by the loop, until the send thread frees them.
    std::unordered_map<const TConnectionNode*, std::unique_ptr<TConnectionNode>> released_;
    std::vector<TConnectionNode*> deferredPurge_; // send thread only; owned by released_
    mutable platform::CriticalSection connLock_;
    std::vector<std::unique_ptr<TConnectionNode>> connections_; // accepted, not released; oldest first
    std::unordered_map<uint64_t, TConnectionNode*> live_;       // loop thread: connections not yet released
    uint64_t nextId_ = 1;

    std::unique_ptr<Signal> readSignal_, sendSignal_;
    std::unique_ptr<platform::FunctionThread> readThread_, sendThread_;

    std::string readScratch_;                // loop thread
    std::vector<TQueuedItemPtr> arrived_;    // loop thread: cut in this read, not yet queued
    std::vector<TQueuedItemPtr> loopSpares_; // loop thread: items to fill
    bool receiveOnLoop_ = false;

    TMessageFormatType readType_ = TMessageFormatType::mftNone;
    TMessageFormatType writeType_ = TMessageFormatType::mftNone;
    int32_t readWidth_ = 4;
    int32_t writeWidth_ = 4;
    size_t maxQueuedBytes_ = kDefaultMaxQueuedBytes;
    int32_t maxConnections_ = 4096;
    size_t maxMessageSize_ = kMaxMessageSize;
    std::string listenAddress_;

    std::string serverName_, serverAddress_; // under connLock_
    uint16_t serverPort_ = 0;

    TraceHandler onTrace_;
    ErrorHandler onError_;
    ReceiveHandler onReceive_;
    ServerInfoHandler onServerInfo_;
    ClientInfoHandler onClientInfo_;
    RuntimeErrorHandler onRuntimeError_;
};

} // namespace serverlink
