// The voice server's end of the voice-processing connection: listens on "Port No" through the
// framed TCP server (32-bit size prefix both ways), keeps one client record per accepted
// connection and reports the listening state and each client's coming and going to the engine;
// walks each received payload into requests and raises OnRequest for each, one at a time; builds
// and sends every reply and event; keeps the call data a script collects per port; and makes the
// one-shot announce of the voice server to the call-distribution server.
//
// Only peers whose address is on the allowed list get a client record; others are closed at once
// and reported to OnRefused. Frames above kVPMaxFrameSize are skipped by the TCP server unread.
//
// Threads: made on the engine thread, whose loop the TCP server lives on. The TCP server's read
// thread only copies each payload and posts it to that loop, so the walk, OnRequest and
// OnConnectionEvent all run on the engine thread, in arrival order. VPDisconnectClient and the
// writers are thread safe; the rest is loop thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/loop.h"
#include "serverlink/tcp_server.h"
#include "voiceserver/protocol/vp_protocol.h"

namespace voiceserver {

enum class TVPEventKind : int32_t { VPCSE_CONNECTION = 1, VPCSE_CLIENT_CONNECTION = 2 };
enum class TVPConnectionStatus : int32_t { VP_CONNECTED = 0, VP_DISCONNECTED = 1, VP_CONNECTION_LOST = 2 };

// The announce record: four 32-bit words, no size prefix.
inline constexpr int32_t kAnnounceCode = 12;
inline constexpr size_t kAnnounceSize = 16;

// One call-data item of a port and the port's items in the order added.
using TPacketItem = TVPCallDataItem;
struct TPacketList {
    std::string Device;
    int32_t Total = 0; // name and value lengths plus 2 per item
    std::vector<TPacketItem> Items;
};
// The packet lists by device name (ordinal, case-sensitive order); each lives as long as the server.
using TPortList = std::map<std::string, TPacketList, std::less<>>;

// The addresses of the allowed-peers setting (addresses or host names separated by commas,
// semicolons or blanks); a blank setting allows the loopback address and `defaultHost` (the
// call-distribution server). Names are resolved here; one that does not resolve allows nothing.
std::vector<std::string> VPAllowedPeers(const std::string& setting, const std::string& defaultHost);

class TVPServer {
public:
    explicit TVPServer(platform::EventLoop& loop);
    ~TVPServer();
    TVPServer(const TVPServer&) = delete;
    TVPServer& operator=(const TVPServer&) = delete;

    // Peers allowed to connect, as dotted addresses (set before VPStartListen). Empty: none.
    void SetAllowedPeers(std::vector<std::string> addresses);
    // 0 when listening on `port`, -1 otherwise (ListenError then says why).
    int32_t VPStartListen(uint16_t port);
    // The system's reason the last VPStartListen could not listen.
    const std::string& ListenError() const { return server_->ListenError(); }
    // Closes the connection of the client; 0 when there was one, -1 otherwise.
    int32_t VPDisconnectClient(int32_t clientId);
    // Closes the listener and lets go of the connections that are left.
    void VPShutDown();
    // The event that OnConnectionEvent is raised for; 0 while one is raised, -1 otherwise.
    int32_t VPGetConnectionEvent(TVPEventKind& kind, int32_t& clientId, TVPConnectionStatus& status) const;
    // The request that OnRequest is raised for; 0 while one is raised, -1 otherwise.
    int32_t VPGetRequestEvent(TVPRequestKind& kind, int32_t& clientId, int32_t& invokeId) const;
    // The current request's fields (valid only inside OnRequest; empty fields otherwise).
    const TVPRequest& CurrentRequest() const;
    // Connects to the call-distribution server (address type 2: a dotted address, else a host
    // name), sends the announce once, disconnects. Waits up to 10 s for each of the three steps,
    // serving the engine's loop, and gives up as soon as `abandon` (when given) turns true (the
    // engine is stopping). 0 when the record was sent, -1 otherwise.
    int32_t VPEnumerateServer(int32_t addressType, const std::string& host, uint16_t port,
                              const std::function<bool()>& abandon = {});

    // Writers: one record each to the client's connection; 0 when the TCP server took it, -1
    // when the client has no open connection or the send was refused.
    int32_t VPSendConfirmation(int32_t clientId, int32_t invokeId);
    int32_t VPSendPortAllocated(int32_t clientId, int32_t invokeId, const std::string& device);
    int32_t VPSendFailure(int32_t clientId, int32_t invokeId, TVPFailReason reason);
    int32_t VPSendSession(int32_t clientId, int32_t invokeId, int32_t state);
    int32_t VPSendPhrase(int32_t clientId, int32_t invokeId, const std::string& ref, const std::string& desc);
    // 106 to 109, 111, 113 and 118.
    int32_t VPSendPortEvent(int32_t clientId, int32_t invokeId, TVPReplyCode code, const std::string& device,
                            const std::string& ref);
    int32_t VPSendMessage(int32_t clientId, int32_t invokeId, const std::string& ref, const std::string& desc,
                          int32_t messageType, const std::string& startPhrase, const std::string& endPhrase);
    // 112, 116, 120 and 122 to 124.
    int32_t VPSendReference(int32_t clientId, int32_t invokeId, TVPReplyCode code, const std::string& ref);
    int32_t VPSendRecordStopped(int32_t clientId, int32_t invokeId, int32_t value);
    int32_t VPSendScriptDirectory(int32_t clientId, int32_t invokeId, const std::string& directory);
    // Event 119 with the call data kept for the device.
    int32_t VPSendScriptOutcome(int32_t clientId, int32_t invokeId, const std::string& destination,
                                TScriptOutcome outcome, const std::string& scriptRef,
                                const std::string& device);
    int32_t VPSendPortDeviceItem(int32_t clientId, int32_t invokeId, const std::string& device);
    int32_t VPSendScript(int32_t clientId, int32_t invokeId, const std::string& ref, const std::string& desc,
                         const std::string& directory, const std::vector<std::string>& lines);
    int32_t VPSendPortService(int32_t clientId, int32_t invokeId, bool inService, const std::string& device);

    // Call data per port device: 0, or -1 for an empty or over-long device, name or value.
    int32_t VPClearPortPackets(const std::string& device);
    int32_t VPAddPortPacket(const std::string& device, const std::string& name, const std::string& value);
    const TPortList& Packets() const { return packets_; }

    bool Listening() const { return listening_; }
    uint16_t ListenPort() const { return server_->ServerPort(); }
    int32_t ClientCount() const { return clientCount_; }

    std::function<void(TVPServer&)> OnConnectionEvent;
    std::function<void(TVPServer&)> OnRequest;
    std::function<void(const std::string& text)> OnError;
    // A peer that was turned away, or a payload whose walk stopped early: a text for the log.
    std::function<void(const std::string& text)> OnRefused;

private:
    struct TVPClientConn {
        serverlink::TConnectionNode* Connection = nullptr;
        int32_t ClientID = 0;
        std::string Address;
        uint16_t Port = 0;
    };
    void raise(TVPEventKind kind, int32_t clientId, TVPConnectionStatus status);
    void clientInfo(serverlink::TConnectionNode& node, serverlink::TConnectionNotify info);
    void receive(int32_t clientId, const std::string& payload);
    void ping(int32_t clientId, const TVPRequest& request);
    bool hasClient(int32_t clientId) const;
    bool allowed(const std::string& address) const;
    int32_t nextClientId();
    int32_t send(int32_t clientId, const std::string& record);
    void error(const std::string& text);

    platform::EventLoop& loop_;
    std::unique_ptr<serverlink::TGenericIPServer> server_;
    // Posted payloads check that the server still lives through weak copies of `watched_`, taken
    // on the read thread; only the destructor lets `alive_` go, so no thread reads what it writes.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    const std::weak_ptr<int> watched_ = alive_;
    std::vector<std::string> allowedPeers_;
    bool listening_ = false;
    int32_t clientCount_ = 0;
    bool inEvent_ = false;
    TVPEventKind eventKind_ = TVPEventKind::VPCSE_CONNECTION;
    int32_t eventClient_ = 0;
    TVPConnectionStatus eventStatus_ = TVPConnectionStatus::VP_CONNECTED;
    const TVPRequest* request_ = nullptr; // while OnRequest runs
    int32_t requestClient_ = 0;
    mutable std::mutex clientsMutex_; // clients_, read by the read thread and the writers
    std::map<int32_t, std::unique_ptr<TVPClientConn>> clients_;
    int32_t lastClientId_ = 0;
    TPortList packets_;
};

} // namespace voiceserver
