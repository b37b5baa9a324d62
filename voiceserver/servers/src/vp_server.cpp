/*
 * Accepts TCP clients for a voice-processing engine, hands their requests to it and sends its
 * answers back as encoded records. An admitted connection gets a numeric id and a record in
 * clients_, guarded by clientsMutex_, and is announced through OnConnectionEvent. Its payloads are
 * posted to the loop thread, split by WalkVPPayload and passed on one request at a time through
 * OnRequest. Both callbacks receive just the server and fetch the details with getters that answer
 * only while the callback runs. Replies go through send, which looks the connection up by id; call
 * data kept per port device in packets_ leaves with the script outcome.
 */
#include "voiceserver/servers/vp_server.h"

#include <cassert>
#include <chrono>
#include <cstring>
#include <exception>
#include <iterator>

#include "platform/clock.h"
#include "platform/log_text.h"
#include "platform/net.h"
#include "serverlink/tcp_client.h"

namespace voiceserver {

using serverlink::TConnectionNotify;
using serverlink::TMessageFormatType;

namespace {
// Bounds the connect, the sending and the closing of an announcement separately, so one
// VPEnumerateServer call can take about three times this long.
constexpr std::chrono::milliseconds kAnnounceStepTimeout{10'000};
constexpr std::chrono::milliseconds kAnnounceRetryPause{250};

// Writes the lowest byte first whatever the byte order of the host: 258 becomes 02 01 00 00. The
// cast to unsigned keeps the shifts well defined for negative values, so -1 becomes four FF bytes.
void putInt32(char* at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}
} // namespace

// Wires the callbacks but opens no port; VPStartListen does that. The callbacks capture this, so
// the object must stay at its address while server_ exists.
TVPServer::TVPServer(platform::EventLoop& loop)
    : loop_(loop), server_(std::make_unique<serverlink::TGenericIPServer>(&loop)) {
    server_->SetReadMessageFormatType(TMessageFormatType::mftDWORD);
    server_->SetReadMessageFormatSize(4);
    server_->SetWriteMessageFormatType(TMessageFormatType::mftDWORD);
    server_->SetWriteMessageFormatSize(4);
    server_->SetOnServerInfo([this](serverlink::TGenericIPServer&, TConnectionNotify info) {
        if (info == TConnectionNotify::ciConnected) {
            // listening_ follows the notifications rather than the result of VPStartListen. Client
            // id 0 in the raised event stands for the server itself, as nextClientId hands out ids
            // from 1.
            listening_ = true;
            raise(TVPEventKind::VPCSE_CONNECTION, 0, TVPConnectionStatus::VP_CONNECTED);
        } else if (info == TConnectionNotify::ciDisconnected) {
            listening_ = false;
            clientCount_ = 0;
            raise(TVPEventKind::VPCSE_CONNECTION, 0, TVPConnectionStatus::VP_DISCONNECTED);
        } else {
            // Other notifications clear the flag without an event to the engine.
            listening_ = false;
        }
    });
    server_->SetOnClientInfo([this](serverlink::TGenericIPServer&, serverlink::TConnectionNode& node,
                                    TConnectionNotify info) { clientInfo(node, info); });
    server_->SetMaxMessageSize(kVPMaxFrameSize);
    // The handler below only posts the records to this loop: taken there as they are read.
    server_->SetReceiveOnLoop(true);
    server_->SetOnError([this](int, serverlink::TErrorEvent kind, serverlink::TConnectionNode*, int) {
        static const char* const kKinds[] = {"eeGeneral\",", "eeSend\"",       "eeReceive\"",
                                             "eeConnect\"",  "eeDisconnect\"", "eeAccept\""};
        // The unsigned conversion turns a negative kind into a huge index, so the single upper
        // bound check below covers both ends of the table. The table entries carry their own
        // closing quote.
        const auto k = static_cast<size_t>(kind);
        error(std::string("\"VSQDXSRV\",\"ServerErrorEvent\",\"") +
              (k < std::size(kKinds) ? kKinds[k] : "eeInvalid\""));
    });
    server_->SetOnReceive([this](serverlink::TGenericIPServer&, serverlink::TConnectionNode& node,
                                 const char* data, size_t size) {
        int32_t clientId = 0;
        {
            // The record goes on the loop thread when the connection closes.
            std::lock_guard guard(clientsMutex_);
            // UserData is null for a connection without a client record, for instance one refused
            // by clientInfo, and its data is dropped here.
            const auto* conn = static_cast<const TVPClientConn*>(node.UserData);
            if (!conn)
                return;
            clientId = conn->ClientID;
        }
        // The requests are the engine's: they are walked and handled on its thread, in order.
        std::weak_ptr<int> alive = watched_;
        // The bytes are copied into the task because it runs later, after this callback has
        // returned. The id is captured instead of the record, which may be erased before the task
        // runs; receive looks the id up again. The weak pointer turns a task that outlives the
        // server into a no-op.
        loop_.post([this, alive, clientId, payload = std::string(data, size)] {
            if (alive.lock())
                receive(clientId, payload);
        });
    });
}

// Must run on the loop thread, as VPShutDown asserts it. The engine's two callbacks go first, so
// that closing down cannot call into an engine that may be half destroyed, and alive_ goes before
// the shutdown so that payloads still queued on the loop are skipped.
TVPServer::~TVPServer() {
    OnConnectionEvent = nullptr;
    OnRequest = nullptr;
    alive_.reset();
    VPShutDown();
    server_.reset();
}

// Returns 0 when the TCP server accepts the call and -1 when it refuses or throws. The engine
// learns that the port is open from the VPCSE_CONNECTION event.
int32_t TVPServer::VPStartListen(uint16_t port) {
    assert(loop_.isLoopThread());
    try {
        return server_->Connect(port) ? 0 : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

// Counts upwards and wraps from INT32_MAX to 1, which keeps 0 free for server events. After a
// wrap, long-lived clients may still hold low ids: with 1 and 2 in use the loop settles on 3. The
// lock is released on return, before clientInfo stores the new record.
int32_t TVPServer::nextClientId() {
    std::lock_guard guard(clientsMutex_);
    do {
        lastClientId_ = lastClientId_ == INT32_MAX ? 1 : lastClientId_ + 1;
    } while (clients_.count(lastClientId_));
    return lastClientId_;
}

// Keeps clients_, node.UserData and clientCount_ in step with the TCP server's reports. Events are
// raised after the lock is released, because a handler may well answer with a VPSend call, and
// send takes the same lock.
void TVPServer::clientInfo(serverlink::TConnectionNode& node, TConnectionNotify info) {
    try {
        if (info == TConnectionNotify::ciConnected) {
            // Without a handler no record is made, so whatever this connection sends is ignored
            // and its end raises no event.
            if (!OnConnectionEvent)
                return;
            if (!allowed(node.Address())) {
                // Turned away before the engine hears of it: no client record, so nothing it
                // sends is read and its going raises nothing.
                if (OnRefused)
                    OnRefused("Connection refused. Address \"" + platform::logEscape(node.Address()) +
                              "\" is not allowed.");
                node.CloseSocket();
                return;
            }
            auto conn = std::make_unique<TVPClientConn>();
            conn->Connection = &node;
            conn->ClientID = nextClientId();
            // The stored address is cut to 32 characters; the check against the allowed peers
            // above uses the full text.
            conn->Address = node.Address().substr(0, 32);
            conn->Port = node.Port();
            // Copied now because conn is moved into the map below and is null afterwards.
            const int32_t id = conn->ClientID;
            {
                std::lock_guard guard(clientsMutex_);
                // The pointer and the map entry are set under one lock, so the receive callback
                // sees a record that clients_ owns.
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
            // No record means the connection was refused or was detached by VPShutDown: there is
            // nothing to count down or report.
            if (!conn)
                return;
            id = conn->ClientID;
            // Cleared before the erase frees the record, so that the node is not left with a
            // dangling pointer.
            node.UserData = nullptr;
            clients_.erase(id);
        }
        --clientCount_;
        // By now the id is gone from the map, so a handler that tries to send to this client gets
        // -1. A regular close is told apart from a lost connection by the status.
        raise(TVPEventKind::VPCSE_CLIENT_CONNECTION, id,
              info == TConnectionNotify::ciDisconnected ? TVPConnectionStatus::VP_DISCONNECTED
                                                        : TVPConnectionStatus::VP_CONNECTION_LOST);
    } catch (const std::exception&) {
        // A failing handler must not reach the TCP server's notification.
    }
}

// Parks the event in members for VPGetConnectionEvent while the handler runs. An exception from
// the handler is swallowed, so inEvent_ is cleared in that case too and the caller's bookkeeping
// goes on.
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
    // Outside a handler the stored values belong to an earlier event, so the call fails and leaves
    // the three outputs untouched.
    if (!inEvent_)
        return -1;
    kind = eventKind_;
    clientId = eventClient_;
    status = eventStatus_;
    return 0;
}

// Asks for the close and leaves the record in place; the erase and the event follow when the TCP
// server reports the end to clientInfo. The lock is held across the call so that the record cannot
// be erased between the lookup and its use.
int32_t TVPServer::VPDisconnectClient(int32_t clientId) {
    std::lock_guard guard(clientsMutex_);
    auto it = clients_.find(clientId);
    if (it == clients_.end())
        return -1;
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
    // No per-client reports arrive to count down, so the counter is set directly.
    clientCount_ = 0;
}

// Connects to a peer as a client, sends one fixed-size announcement and disconnects. Returns 0
// once the record was accepted for sending and -1 on a failed connect, a time-out, an exception or
// when abandon returns true before that. It waits in waitServing, so other work of the loop can
// run, and reenter this object, during the call.
int32_t TVPServer::VPEnumerateServer(int32_t addressType, const std::string& host, uint16_t port,
                                     const std::function<bool()>& abandon) {
    assert(loop_.isLoopThread());
    // An empty abandon function is allowed and means that the caller does not give up early.
    const auto abandoned = [&abandon] { return abandon && abandon(); };
    try {
        // Non-blocking, no size prefix in either direction.
        serverlink::TGenericIPClient client(&loop_);
        bool connected = false, failed = false;
        client.SetOnConnectionInfo([&](serverlink::TGenericIPClient&, TConnectionNotify info) {
            connected = info == TConnectionNotify::ciConnected;
            failed = !connected;
        });
        // A refused connect ends the wait at once, not after its time-out.
        client.SetOnError([&](serverlink::TGenericIPClient&, serverlink::TErrorEvent) {
            connected = false;
            failed = true;
        });
        // Here 0 is success, unlike the server's Connect in VPStartListen, where a true result is.
        if (client.Connect(addressType, host, port) != 0)
            return -1;
        // The wait also ends on a refusal or on abandonment, so its success alone does not prove a
        // connection and the flags are tested again.
        if (!platform::EventLoop::waitServing([&] { return connected || failed || abandoned(); },
                                              kAnnounceStepTimeout) ||
            !connected || abandoned())
            return -1;
        char record[kAnnounceSize] = {};
        putInt32(record, kAnnounceCode);
        // The words after the code are 0; the third is one the peer does not read.
        int32_t result = -1;
        // A refused Send is tried again every 250 ms until more than 10,000 ms have passed since
        // this moment. The pause uses abandoned as its condition, so giving up cuts it short.
        const uint64_t first = platform::tickCount();
        for (;;) {
            if (client.Send(record, sizeof record)) {
                result = 0;
                break;
            }
            if (platform::tickCount() - first > static_cast<uint64_t>(kAnnounceStepTimeout.count()) ||
                abandoned())
                break;
            platform::EventLoop::waitServing(abandoned, kAnnounceRetryPause);
        }
        client.Disconnect();
        // Gives the disconnect notification time to arrive before client is destroyed. The result
        // is already settled, so a time-out here does not turn a sent announcement into a failure.
        platform::EventLoop::waitServing([&] { return !connected || abandoned(); }, kAnnounceStepTimeout);
        return result;
    } catch (const std::exception&) {
        return -1;
    }
}

// The loopback address is in the fallback list even when defaultHost is empty, so a setup without
// a default host still has an entry to fall back on.
std::vector<std::string> VPAllowedPeers(const std::string& setting, const std::string& defaultHost) {
    std::vector<std::string> fallback{"127.0.0.1"};
    if (!defaultHost.empty())
        fallback.push_back(defaultHost);
    return platform::resolveAddressList(setting, fallback);
}

// Replaces the whole list. It is consulted when a client connects, so clients already admitted
// stay connected after a change.
void TVPServer::SetAllowedPeers(std::vector<std::string> addresses) {
    allowedPeers_ = std::move(addresses);
}

// Compares the text exactly, so another spelling of the same address does not match. An empty list
// admits nobody.
bool TVPServer::allowed(const std::string& address) const {
    for (const std::string& a : allowedPeers_)
        if (a == address)
            return true;
    return false;
}

bool TVPServer::hasClient(int32_t clientId) const {
    std::lock_guard guard(clientsMutex_);
    return clients_.count(clientId) > 0;
}

void TVPServer::error(const std::string& text) {
    if (OnError)
        OnError(text);
}

// Handles one payload on the loop thread. Requests ahead of a malformed record are still carried
// out; the part from walk.Consumed on is dropped and reported through OnRefused.
void TVPServer::receive(int32_t clientId, const std::string& payload) {
    loop_.assertLoopThread();
    try {
        // OnError doubles as the trace channel: it gets a line for each payload, not just for
        // failures. A payload of 64 bytes is logged with "64" as its last field.
        if (OnError)
            OnError("\"VSVPSRV\",\"VPServerReceiveEvent\",\"" + std::to_string(payload.size()) + "\"");
        const TVPWalk walk = WalkVPPayload(payload);
        for (const TVPRequest& request : walk.Requests) {
            // A connection that went meanwhile, or an engine that no longer listens: the rest is
            // nobody's.
            if (!hasClient(clientId))
                return;
            // Answered here without the engine, so pings work even when OnRequest is not set.
            if (request.Code == static_cast<int32_t>(TVPRequestCode::VPProcessPingRequest)) {
                ping(clientId, request);
                continue;
            }
            if (!OnRequest)
                continue;
            // Points into walk, a local of this call, so it is valid just for the duration of the
            // handler and is reset right after it.
            request_ = &request;
            requestClient_ = clientId;
            try {
                OnRequest(*this);
            } catch (const std::exception& e) {
                // Caught inside the loop, so a request that fails does not cost the client the
                // requests behind it.
                error(std::string("\"") + VPRequestName(request.Code) + ":\"" + e.what());
            }
            request_ = nullptr;
        }
        if (walk.End != TVPWalkEnd::Complete && OnRefused)
            OnRefused("Payload of client \"" + std::to_string(clientId) + "\" dropped from offset " +
                      std::to_string(walk.Consumed) + " of " + std::to_string(payload.size()) + ": " +
                      VPWalkEndName(walk.End) + ".");
    } catch (const std::exception& e) {
        request_ = nullptr;
        error(std::string("Exception: ServerReceiveEvent: ") + e.what());
    }
}

// Replies only when the address and port in the request equal the server's own; any mismatch is
// met with silence instead of a failure record.
void TVPServer::ping(int32_t clientId, const TVPRequest& request) {
    const uint16_t port = server_->ServerPort();
    const std::string address = server_->ServerAddress();
    if (request.PingAddress == address && request.PingPort == port)
        send(clientId, EncodeVPPingReply(address, port));
}

// Fails with -1 and leaves the outputs alone when no request is being handled. The invoke id is
// what the handler passes to the VPSend methods, so that the client can match the answer to its
// request.
int32_t TVPServer::VPGetRequestEvent(TVPRequestKind& kind, int32_t& clientId, int32_t& invokeId) const {
    if (!request_)
        return -1;
    kind = request_->Kind;
    clientId = requestClient_;
    invokeId = request_->InvokeID;
    return 0;
}

const TVPRequest& TVPServer::CurrentRequest() const {
    // A default request stands in outside a handler, so the reference is valid either way. A
    // reference to a real request must not be kept after the handler returns; copy what is needed
    // later.
    static const TVPRequest none;
    return request_ ? *request_ : none;
}

// Common end of the VPSend methods. A client that has gone is an ordinary -1, not an exception, so
// the engine may answer late without checking first. The lock keeps the connection's record in the
// map while Send uses it.
int32_t TVPServer::send(int32_t clientId, const std::string& record) {
    try {
        std::lock_guard guard(clientsMutex_);
        auto it = clients_.find(clientId);
        if (it == clients_.end() || !server_)
            return -1;
        return server_->Send(it->second->Connection, record.data(), record.size()) ? 0 : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

int32_t TVPServer::VPSendConfirmation(int32_t clientId, int32_t invokeId) {
    return send(clientId, EncodeVPConfirmation(invokeId));
}
// Uses the same record layout as VPSendPortDeviceItem; the reply code tells the two apart.
int32_t TVPServer::VPSendPortAllocated(int32_t clientId, int32_t invokeId, const std::string& device) {
    return send(clientId, EncodeVPPortDeviceRecord(TVPReplyCode::PortAllocated, invokeId, device));
}
int32_t TVPServer::VPSendFailure(int32_t clientId, int32_t invokeId, TVPFailReason reason) {
    return send(clientId, EncodeVPFailure(invokeId, reason));
}
int32_t TVPServer::VPSendSession(int32_t clientId, int32_t invokeId, int32_t state) {
    return send(clientId, EncodeVPSession(invokeId, state));
}
int32_t TVPServer::VPSendPhrase(int32_t clientId, int32_t invokeId, const std::string& ref,
                                const std::string& desc) {
    return send(clientId, EncodeVPPhrase(invokeId, ref, desc));
}
int32_t TVPServer::VPSendPortEvent(int32_t clientId, int32_t invokeId, TVPReplyCode code,
                                   const std::string& device, const std::string& ref) {
    return send(clientId, EncodeVPPortEvent(code, invokeId, device, ref));
}
int32_t TVPServer::VPSendMessage(int32_t clientId, int32_t invokeId, const std::string& ref,
                                 const std::string& desc, int32_t messageType, const std::string& startPhrase,
                                 const std::string& endPhrase) {
    return send(clientId, EncodeVPMessage(invokeId, ref, desc, messageType, startPhrase, endPhrase));
}
int32_t TVPServer::VPSendReference(int32_t clientId, int32_t invokeId, TVPReplyCode code,
                                   const std::string& ref) {
    return send(clientId, EncodeVPReferenceEvent(code, invokeId, ref));
}
int32_t TVPServer::VPSendRecordStopped(int32_t clientId, int32_t invokeId, int32_t value) {
    return send(clientId, EncodeVPRecordStopped(invokeId, value));
}
int32_t TVPServer::VPSendScriptDirectory(int32_t clientId, int32_t invokeId, const std::string& directory) {
    return send(clientId, EncodeVPScriptDirectory(invokeId, directory));
}
int32_t TVPServer::VPSendScriptOutcome(int32_t clientId, int32_t invokeId, const std::string& destination,
                                       TScriptOutcome outcome, const std::string& scriptRef,
                                       const std::string& device) {
    static const std::vector<TPacketItem> none;
    // Looked up with find, not with [], so that a device without call data gets no entry in
    // packets_. Such a device is sent with no items and a total of 0. Sending leaves the packets
    // in place; VPClearPortPackets empties them.
    const auto it = packets_.find(device);
    const TPacketList* list = it == packets_.end() ? nullptr : &it->second;
    return send(clientId, EncodeVPScriptOutcome(invokeId, device, scriptRef, outcome, destination,
                                                list ? list->Items : none, list ? list->Total : 0));
}
int32_t TVPServer::VPSendPortDeviceItem(int32_t clientId, int32_t invokeId, const std::string& device) {
    return send(clientId, EncodeVPPortDeviceRecord(TVPReplyCode::PortDevice, invokeId, device));
}
int32_t TVPServer::VPSendScript(int32_t clientId, int32_t invokeId, const std::string& ref,
                                const std::string& desc, const std::string& directory,
                                const std::vector<std::string>& lines) {
    return send(clientId, EncodeVPScript(invokeId, ref, desc, directory, lines));
}
int32_t TVPServer::VPSendPortService(int32_t clientId, int32_t invokeId, bool inService,
                                     const std::string& device) {
    return send(clientId, EncodeVPPortService(invokeId, inService, device));
}

namespace {
// Lengths are in bytes and the limit itself is still accepted; empty text is not.
bool within(const std::string& text, size_t maxLen) {
    return !text.empty() && text.size() <= maxLen;
}
} // namespace

// Empties the list but keeps the device's entry. A device that has no entry also yields 0; -1 is
// for a device name that is empty or too long.
int32_t TVPServer::VPClearPortPackets(const std::string& device) {
    if (!within(device, kVPPortDeviceLen))
        return -1;
    if (auto it = packets_.find(device); it != packets_.end()) {
        it->second.Items.clear();
        it->second.Total = 0;
    }
    return 0;
}

int32_t TVPServer::VPAddPortPacket(const std::string& device, const std::string& name,
                                   const std::string& value) {
    // Checked before packets_ is touched, so a rejected packet does not leave an empty entry
    // behind.
    if (!within(device, kVPPortDeviceLen) || !within(name, kVPClientNameLen) ||
        !within(value, kVPCallDataValueLen))
        return -1;
    TPacketList& list = packets_[device];
    list.Device = device;
    // Packets keep their order of arrival, and a repeated name is added again rather than
    // replaced.
    list.Items.push_back({name, value});
    // Total is the size of the items on the wire, where the name and the value each end in a NUL:
    // "CLI Number" with "123" takes 10 + 3 + 2 = 15 bytes. It must match Items, as both go to the
    // encoder.
    list.Total += static_cast<int32_t>(name.size() + value.size() + 2);
    return 0;
}

} // namespace voiceserver
