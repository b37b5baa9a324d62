/*
 * Accepts TCP clients for the voice server, numbers them, and passes their payloads and connection
 * changes to the owner's callbacks. Notifications from the underlying server arrive in the
 * handlers set by the constructor; clientInfo keeps one record per reported client, which the
 * node's UserData points to and clients_ owns. Both are changed together under clientsMutex_,
 * while callbacks to the owner run with it released. Connection events are pulled: raise stores
 * the event and the handler reads it with VPGetConnectionEvent. VPEnumerateServer is separate, an
 * outgoing connection that announces this server to a peer. Listening, shutting down and
 * announcing must happen on the loop thread.
 */
#include "voiceserver/vp_server.h"

#include <cassert>
#include <chrono>
#include <cstring>

#include "platform/clock.h"
#include "serverlink/tcp_client.h"

namespace voiceserver {

using serverlink::TConnectionNotify;
using serverlink::TMessageFormatType;

namespace {
// The limit applies separately to connecting, sending and disconnecting, so one announcement can
// wait about 30 seconds in total.
constexpr std::chrono::milliseconds kAnnounceStepTimeout{10'000};
constexpr std::chrono::milliseconds kAnnounceRetryPause{250};

// Writes the least significant byte first whatever the host's byte order: 0x01020304 becomes 04 03
// 02 01. The unsigned copy keeps the shifts free of sign bits for negative values.
void putInt32(char* at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}
} // namespace

TVPServer::TVPServer(platform::EventLoop& loop)
    : loop_(loop), server_(std::make_unique<serverlink::TGenericIPServer>(&loop)) {
    server_->SetReadMessageFormatType(TMessageFormatType::mftDWORD);
    server_->SetReadMessageFormatSize(4);
    server_->SetWriteMessageFormatType(TMessageFormatType::mftDWORD);
    server_->SetWriteMessageFormatSize(4);
    server_->SetOnServerInfo([this](serverlink::TGenericIPServer&, TConnectionNotify info) {
        if (info == TConnectionNotify::ciConnected) {
            listening_ = true;
            // Client id 0 goes with events of the listener itself; nextClientId wraps to 1, not 0.
            raise(TVPEventKind::VPCSE_CONNECTION, 0, TVPConnectionStatus::VP_CONNECTED);
        } else if (info == TConnectionNotify::ciDisconnected) {
            listening_ = false;
            clientCount_ = 0;
            raise(TVPEventKind::VPCSE_CONNECTION, 0, TVPConnectionStatus::VP_DISCONNECTED);
        } else {
            listening_ = false;
        }
    });
    server_->SetOnClientInfo([this](serverlink::TGenericIPServer&, serverlink::TConnectionNode& node,
                                    TConnectionNotify info) { clientInfo(node, info); });
    server_->SetOnReceive([this](serverlink::TGenericIPServer&, serverlink::TConnectionNode& node,
                                 const char* data, size_t size) {
        // The id is copied out under the lock so that OnPayload runs without it; a handler may
        // then call VPDisconnectClient, which takes the same mutex.
        int32_t clientId = 0;
        {
            // The record goes on the loop thread when the connection closes.
            std::lock_guard guard(clientsMutex_);
            const auto* conn = static_cast<const TVPClientConn*>(node.UserData);
            if (!conn)
                return;
            clientId = conn->ClientID;
        }
        if (OnPayload)
            OnPayload(clientId, data, size);
    });
}

TVPServer::~TVPServer() {
    // Cleared first, so that the disconnect notice caused by the shutdown no longer reaches an
    // owner that may be going away itself.
    OnConnectionEvent = nullptr;
    OnPayload = nullptr;
    VPShutDown();
    server_.reset();
}

int32_t TVPServer::VPStartListen(uint16_t port) {
    assert(loop_.isLoopThread());
    try {
        return server_->Connect(port) ? 0 : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

int32_t TVPServer::nextClientId() {
    std::lock_guard guard(clientsMutex_);
    // Wrapping by hand avoids signed overflow, and ids still in use are skipped: after INT32_MAX,
    // with clients 1 and 2 connected, the next id is 3.
    do {
        lastClientId_ = lastClientId_ == INT32_MAX ? 1 : lastClientId_ + 1;
    } while (clients_.count(lastClientId_));
    return lastClientId_;
}

void TVPServer::clientInfo(serverlink::TConnectionNode& node, TConnectionNotify info) {
    try {
        if (info == TConnectionNotify::ciConnected) {
            // Without a handler the connection gets no record, so its data and its closing are
            // ignored later by the null checks on UserData.
            if (!OnConnectionEvent)
                return;
            auto conn = std::make_unique<TVPClientConn>();
            conn->Connection = &node;
            conn->ClientID = nextClientId();
            conn->Address = node.Address().substr(0, 32);
            conn->Port = node.Port();
            // Kept in a local because conn is empty once it has been moved into the map. The
            // record itself stays at the same heap address, so UserData remains valid.
            const int32_t id = conn->ClientID;
            {
                std::lock_guard guard(clientsMutex_);
                node.UserData = conn.get();
                clients_[id] = std::move(conn);
            }
            ++clientCount_;
            raise(TVPEventKind::VPCSE_CLIENT_CONNECTION, id, TVPConnectionStatus::VP_CONNECTED);
            return;
        }
        int32_t id = 0;
        {
            std::lock_guard guard(clientsMutex_);
            auto* conn = static_cast<TVPClientConn*>(node.UserData);
            // Null also after VPShutDown has detached the record; returning here keeps the count,
            // already reset there, from going below zero.
            if (!conn)
                return;
            id = conn->ClientID;
            // The pointer is cleared before the erase frees the record, so OnReceive finds either
            // a live record or null.
            node.UserData = nullptr;
            clients_.erase(id);
        }
        --clientCount_;
        raise(TVPEventKind::VPCSE_CLIENT_CONNECTION, id,
              info == TConnectionNotify::ciDisconnected ? TVPConnectionStatus::VP_DISCONNECTED
                                                        : TVPConnectionStatus::VP_CONNECTION_LOST);
    } catch (const std::exception&) {
        // A failing handler must not reach the TCP server's notification.
    }
}

// The stored event is readable only while the handler runs. Exceptions are swallowed so that
// inEvent_ is cleared in every case.
void TVPServer::raise(TVPEventKind kind, int32_t clientId, TVPConnectionStatus status) {
    eventKind_ = kind;
    eventClient_ = clientId;
    eventStatus_ = status;
    inEvent_ = true;
    try {
        if (OnConnectionEvent)
            OnConnectionEvent(*this);
    } catch (const std::exception&) {
    }
    inEvent_ = false;
}

int32_t TVPServer::VPGetConnectionEvent(TVPEventKind& kind, int32_t& clientId,
                                        TVPConnectionStatus& status) const {
    if (!inEvent_)
        return -1;
    kind = eventKind_;
    clientId = eventClient_;
    status = eventStatus_;
    return 0;
}

int32_t TVPServer::VPDisconnectClient(int32_t clientId) {
    std::lock_guard guard(clientsMutex_);
    auto it = clients_.find(clientId);
    if (it == clients_.end())
        return -1;
    // The lock keeps the record from being freed between the lookup and this call. The record is
    // not erased here but in clientInfo, when the closing is reported.
    it->second->Connection->CloseSocket();
    return 0;
}

void TVPServer::VPShutDown() {
    assert(loop_.isLoopThread());
    if (!server_)
        return;
    // The TCP server lets go of its connections without a report for each, and frees them, so
    // the records are detached while the connections still exist and freed here.
    {
        std::lock_guard guard(clientsMutex_);
        for (auto& [id, conn] : clients_)
            conn->Connection->UserData = nullptr;
        clients_.clear();
    }
    server_->Disconnect();
    // Set here as well because the detached clients are no longer counted down one by one in
    // clientInfo.
    clientCount_ = 0;
}

// Connects to the peer, sends one fixed-size record and disconnects. Returns 0 once Send has
// accepted the record, and -1 for a refused connect, a timeout or an exception.
int32_t TVPServer::VPEnumerateServer(int32_t addressType, const std::string& host, uint16_t port) {
    assert(loop_.isLoopThread());
    try {
        // Non-blocking, no size prefix in either direction.
        serverlink::TGenericIPClient client(&loop_);
        bool connected = false;
        client.SetOnConnectionInfo([&connected](serverlink::TGenericIPClient&, TConnectionNotify info) {
            connected = info == TConnectionNotify::ciConnected;
        });
        client.SetOnError(
            [&connected](serverlink::TGenericIPClient&, serverlink::TErrorEvent) { connected = false; });
        if (client.Connect(addressType, host, port) != 0)
            return -1;
        // The flag is set by the connection callback, so the wait has to keep serving the loop,
        // whose thread this is.
        if (!platform::EventLoop::waitServing([&] { return connected; }, kAnnounceStepTimeout))
            return -1;
        char record[kAnnounceSize] = {};
        putInt32(record, kAnnounceCode);
        // The words after the code are 0; the third is one the peer does not read.
        int32_t result = -1;
        const uint64_t first = platform::tickCount();
        for (;;) {
            // A refused send is tried again every 250 ms until more than 10 seconds have passed
            // since the first try, roughly 40 tries.
            if (client.Send(record, sizeof record)) {
                result = 0;
                break;
            }
            if (platform::tickCount() - first > static_cast<uint64_t>(kAnnounceStepTimeout.count()))
                break;
            // The condition is never true, so this is a plain pause that still lets the loop work.
            platform::EventLoop::waitServing([] { return false; }, kAnnounceRetryPause);
        }
        client.Disconnect();
        // Gives the disconnect notice time to arrive while the client still exists; a timeout here
        // does not change the result.
        platform::EventLoop::waitServing([&] { return !connected; }, kAnnounceStepTimeout);
        return result;
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace voiceserver
