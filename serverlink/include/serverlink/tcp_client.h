// The framed TCP client of every program: connects to one server, frames outgoing messages,
// cuts incoming bytes into messages, and queues sends the socket cannot take yet.
//
// A client belongs to the loop thread that created it (its socket lives on that loop): Connect,
// Disconnect and the destructor are loop thread only (called elsewhere they are invoked onto the
// loop). Send is thread safe. OnReceive, OnConnectionInfo and OnError run on the loop thread;
// OnTrace on whichever thread is inside the client. Set properties and handlers before Connect.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop.h"
#include "platform/net.h"
#include "platform/thread.h"
#include "serverlink/link_types.h"
#include "serverlink/message_frame.h"

namespace serverlink {

// Framed messages waiting to be written, first in first out; the first may be partly written.
// Not thread safe: the client guards it with its lock.
class TSocketOfflineList {
public:
    void Add(std::string frame);
    // The unsent bytes of the first message (empty when the list is, or for an empty message).
    std::string_view Head() const;
    // `n` more bytes of the first message were written; once all are, it leaves the list.
    void Written(size_t n);
    // A string for the next message, with room left by an earlier one.
    std::string Spare();
    void Clear();
    size_t Count() const { return items_.size(); }
    size_t Bytes() const { return bytes_; } // unsent

private:
    std::deque<std::string> items_;
    size_t headWritten_ = 0;
    size_t bytes_ = 0;
    std::vector<std::string> spares_;
};

class TGenericIPClient {
public:
    using ErrorHandler = std::function<void(TGenericIPClient& sender, TErrorEvent kind)>;
    using ReceiveHandler = std::function<void(TGenericIPClient& sender, const char* data, size_t size)>;
    using ConnectionInfoHandler = std::function<void(TGenericIPClient& sender, TConnectionNotify info)>;
    using TraceHandler = std::function<void(TGenericIPClient& sender, const std::string& text)>;

    // The client lives on `loop`, or on the calling thread's loop when null.
    explicit TGenericIPClient(platform::EventLoop* loop = nullptr);
    ~TGenericIPClient();
    TGenericIPClient(const TGenericIPClient&) = delete;
    TGenericIPClient& operator=(const TGenericIPClient&) = delete;

    // AddressType 2: `machineAddress` is a dotted address; any other value: a host name.
    // 0 when the connection was started (or the socket is already active), 1 on failure,
    // 2 when the host name is not found. In non-blocking mode the outcome arrives later as
    // ciConnected or an eeConnect error; in blocking mode it is known on return.
    int32_t Connect(int32_t addressType, const std::string& machineAddress, uint16_t machinePort);
    // 0 when a connected socket was closed (ciDisconnected is reported before it returns), else 1.
    int32_t Disconnect();
    // Thread safe. True when the message was written or queued, false when refused.
    bool Send(const void* data, size_t size);

    void SetReadMessageFormatType(TMessageFormatType t);
    void SetReadMessageFormatSize(int32_t width); // 0 (or out of range) is ignored
    void SetWriteMessageFormatType(TMessageFormatType t);
    void SetWriteMessageFormatSize(int32_t width);
    void SetConnectionType(TConnectionType t) { connectionType_ = t; }
    void SetConnectionTimeout(int32_t ms) { connectionTimeout_ = ms; }
    // Bytes the offline queue may hold; a send beyond it is refused.
    void SetMaxQueuedBytes(size_t bytes) { maxQueuedBytes_ = bytes; }

    void SetOnError(ErrorHandler h) { onError_ = std::move(h); }
    void SetOnReceive(ReceiveHandler h) { onReceive_ = std::move(h); }
    void SetOnConnectionInfo(ConnectionInfoHandler h) { onConnectionInfo_ = std::move(h); }
    void SetOnTrace(TraceHandler h) { onTrace_ = std::move(h); }

    TMessageFormatType ReadMessageFormatType() const { return readType_; }
    int32_t ReadMessageFormatSize() const { return readWidth_; }
    TMessageFormatType WriteMessageFormatType() const { return writeType_; }
    int32_t WriteMessageFormatSize() const { return writeWidth_; }
    TConnectionType ConnectionType() const { return connectionType_; }
    int32_t ConnectionTimeout() const { return connectionTimeout_; }

    // Loop thread only (the rest of the queries are thread safe).
    bool Active() const;
    bool Connected() const { return connected_.load(); }
    int LastError() const { return lastError_.load(); }
    TConnectionNotify ConnectionState() const { return state_.load(); }
    TConnectionOutputState OutputState() const;
    size_t OfflineCount() const;
    // The server of the last Connect, while connected: name as given, dotted address, port.
    std::string HostName() const;
    std::string MachineAddress() const;
    uint16_t MachinePort() const;

    platform::EventLoop& loop() const { return *loop_; }

private:
    void ConnectEvent();
    void DisconnectEvent();
    void SocketError(TErrorEvent kind, int code);
    void ConnectionError(TErrorEvent kind, int code);
    void Read();
    void Write();

    void trace(const std::string& text);
    bool tracing() const { return static_cast<bool>(onTrace_); }
    std::string peer() const;
    void notifyInfo(TConnectionNotify info);
    void notifyError(TErrorEvent kind);
    void closeSocket();
    void clearPeer();
    void retireSocket();
    bool writeFrame(platform::TcpSocket& s, std::string_view head, std::string_view body, const char* routine,
                    bool onLoop, bool& queued) REQUIRES(lock_);
    void askToWrite(bool onLoop) REQUIRES(lock_);

    platform::EventLoop* loop_;
    std::shared_ptr<TGenericIPClient*> alive_; // posted tasks check it before touching the client
    std::unique_ptr<platform::TcpSocket> socket_;
    std::vector<std::unique_ptr<platform::TcpSocket>> retired_;

    mutable platform::CriticalSection lock_; // output state, offline queue, peer names
    TConnectionOutputState output_ GUARDED_BY(lock_) = TConnectionOutputState::cosInline;
    TSocketOfflineList offline_ GUARDED_BY(lock_);
    // The connected socket, for a send from any thread; unset before the loop closes it.
    platform::TcpSocket* writer_ GUARDED_BY(lock_) = nullptr;

    FrameReader reader_;
    std::string readScratch_;
    bool inRead_ = false;

    std::atomic<TConnectionNotify> state_{TConnectionNotify::ciDisconnected};
    std::atomic<bool> connected_{false};
    std::atomic<int> lastError_{0};
    bool disconnectRequested_ = false;
    bool closingAfterConnectError_ = false;
    std::string hostName_, address_;
    uint16_t port_ = 0;

    TConnectionType connectionType_ = TConnectionType::cctNonBlocking;
    TMessageFormatType readType_ = TMessageFormatType::mftNone;
    TMessageFormatType writeType_ = TMessageFormatType::mftNone;
    int32_t readWidth_ = 4;
    int32_t writeWidth_ = 4;
    int32_t connectionTimeout_ = 2000;
    size_t maxQueuedBytes_ = kDefaultMaxQueuedBytes;

    ErrorHandler onError_;
    ReceiveHandler onReceive_;
    ConnectionInfoHandler onConnectionInfo_;
    TraceHandler onTrace_;
};

} // namespace serverlink
