// The voice server's end of the voice-processing connection: listens on "Port No" through the
// framed TCP server (32-bit size prefix both ways), keeps one client record per accepted
// connection and reports the listening state and each client's coming and going to the engine;
// and the one-shot announce of the voice server to the call-distribution server.
//
// The protocol's requests are not decoded here yet: every received payload is handed as it came
// to OnPayload, on the TCP server's read thread.
//
// Threads: made on the engine thread, whose loop the TCP server lives on; OnConnectionEvent runs
// there. VPDisconnectClient is thread safe; the rest is loop thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/loop.h"
#include "serverlink/tcp_server.h"

namespace voiceserver {

enum class TVPEventKind : int32_t { VPCSE_CONNECTION = 1, VPCSE_CLIENT_CONNECTION = 2 };
enum class TVPConnectionStatus : int32_t { VP_CONNECTED = 0, VP_DISCONNECTED = 1, VP_CONNECTION_LOST = 2 };

// The announce record: four 32-bit words, no size prefix.
inline constexpr int32_t kAnnounceCode = 12;
inline constexpr size_t kAnnounceSize = 16;

class TVPServer {
public:
    explicit TVPServer(platform::EventLoop& loop);
    ~TVPServer();
    TVPServer(const TVPServer&) = delete;
    TVPServer& operator=(const TVPServer&) = delete;

    // 0 when listening on `port`, -1 otherwise.
    int32_t VPStartListen(uint16_t port);
    // Closes the connection of the client; 0 when there was one, -1 otherwise.
    int32_t VPDisconnectClient(int32_t clientId);
    // Closes the listener and lets go of the connections that are left.
    void VPShutDown();
    // The event that OnConnectionEvent is raised for; 0 while one is raised, -1 otherwise.
    int32_t VPGetConnectionEvent(TVPEventKind& kind, int32_t& clientId, TVPConnectionStatus& status) const;
    // Connects to the call-distribution server (address type 2: a dotted address, else a host
    // name), sends the announce once, disconnects. Waits up to 10 s for each of the three steps,
    // serving the engine's loop. 0 when the record was sent, -1 otherwise.
    int32_t VPEnumerateServer(int32_t addressType, const std::string& host, uint16_t port);

    bool Listening() const { return listening_; }
    uint16_t ListenPort() const { return server_->ServerPort(); }
    int32_t ClientCount() const { return clientCount_; }

    std::function<void(TVPServer&)> OnConnectionEvent;
    std::function<void(int32_t clientId, const char* data, size_t size)> OnPayload;

private:
    struct TVPClientConn {
        serverlink::TConnectionNode* Connection = nullptr;
        int32_t ClientID = 0;
        std::string Address;
        uint16_t Port = 0;
    };
    void raise(TVPEventKind kind, int32_t clientId, TVPConnectionStatus status);
    void clientInfo(serverlink::TConnectionNode& node, serverlink::TConnectionNotify info);
    int32_t nextClientId();

    platform::EventLoop& loop_;
    std::unique_ptr<serverlink::TGenericIPServer> server_;
    bool listening_ = false;
    int32_t clientCount_ = 0;
    bool inEvent_ = false;
    TVPEventKind eventKind_ = TVPEventKind::VPCSE_CONNECTION;
    int32_t eventClient_ = 0;
    TVPConnectionStatus eventStatus_ = TVPConnectionStatus::VP_CONNECTED;
    mutable std::mutex clientsMutex_; // clients_, read by VPDisconnectClient from any thread
    std::map<int32_t, std::unique_ptr<TVPClientConn>> clients_;
    int32_t lastClientId_ = 0;
};

} // namespace voiceserver
