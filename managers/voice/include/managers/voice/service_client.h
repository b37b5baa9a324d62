// The voice server manager's end of the voice server's management protocol (layouts and readers:
// voiceserver::mgmt). It builds the manager's requests, walks each message the server sends and
// raises one numbered event per record or connection change, after setting what that event
// reports. It never waits for an answer and never reconnects by itself.
//
// The client lives on the loop thread that created it (its socket does): every function is loop
// thread only, and the events are raised there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/loop.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/protocol/mgmt_protocol.h"

namespace serverlink {
class TGenericIPClient;
}

namespace managers::voice {

// The events of OnServiceClientEvent.
enum TServiceClientEventKind : int32_t {
    SC_EVENT_CONNECTION = 1,
    SC_EVENT_CONFIRMATION = 2,
    SC_EVENT_FAILURE = 3,
    SC_EVENT_SETTINGS = 4,
    SC_EVENT_INFOTEXT = 5,
    SC_EVENT_SERVERSTATUS = 6,
    SC_EVENT_VOICE_PORT_INFO = 7,
    SC_EVENT_STATISTICS = 8,
    SC_EVENT_VOICE_PORT_CFG = 9,
    SC_EVENT_PORT_SELECTION = 10,
    SC_EVENT_PORTS_CHANGE_STATISTICS = 11,
    SC_EVENT_DYNAMIC_PORT_STATUS = 12,
    SC_EVENT_VERSION = 15,
};

// The reasons of event 1.
enum TConnectionReason : int32_t {
    SC_CONNECTED = 0,
    SC_CONNECTIONFAIL = 1,
    SC_CONNECTIONLOST = 2,
    SC_DISCONNECTED = 3,
    SC_DISCONNECTIONFAIL = 4,
};

// A configured voice port: its name and device.
struct TVPItem {
    std::string Port, Device;
};

class TServiceClient {
public:
    using ClientEvent = std::function<void(int32_t event)>;
    using DebugEvent = std::function<void(const std::string& text)>;

    // On `loop`, or on the calling thread's loop when null.
    explicit TServiceClient(platform::EventLoop* loop = nullptr);
    ~TServiceClient();
    TServiceClient(const TServiceClient&) = delete;
    TServiceClient& operator=(const TServiceClient&) = delete;

    // 1 without doing anything while connected; else 0 started, 1 failed, 2 name not resolved.
    // The outcome arrives as event 1.
    int32_t SCConnect(int32_t addressType, const std::string& machine, uint16_t port);
    int32_t SCDisconnect();

    // The requests: 0 handed to the TCP client, 1 not (not connected, send failed). Each uses up
    // one invoke ID, sent or not; `invokeId` is 0 when nothing was sent.
    int32_t SCGetUserRegistrySettings(int32_t& invokeId);
    int32_t SCSetUserRegistrySettings(int32_t& invokeId);
    int32_t SCStartServer(int32_t& invokeId);
    int32_t SCStopServer(int32_t& invokeId);
    int32_t SCGetVoicePortInfo(int32_t& invokeId);
    int32_t SCGetStatistics(int32_t& invokeId);
    int32_t SCInitialiseVoicePortConfiguration(int32_t& invokeId);
    int32_t SCGetVoicePortConfiguration(int32_t& invokeId);
    // The port allocation of Configuration and the voice-port list.
    int32_t SCSetVoicePortConfiguration(int32_t& invokeId);
    int32_t SCShutdownVoicePortConfiguration(int32_t& invokeId);
    // Stores the flag in Configuration first.
    int32_t SCSetDebugFlag(bool flag, int32_t& invokeId);
    int32_t SCGetVersionInfo(int32_t& invokeId);

    // One message of the server, without its length prefix: walked record by record.
    void ClientReceiveEvent(std::string_view message);

    bool Connected() const { return connected_; }
    const std::string& ServerName() const { return serverName_; }
    uint16_t ServerPort() const { return serverPort_; }
    int32_t InvokeIdentifier() const { return invokeIdentifier_; }
    int32_t ReasonCode() const { return reasonCode_; }
    int32_t EventType() const { return eventType_; }
    const std::string& EventDataStr() const { return dataStr_; }
    int32_t EventDataInt() const { return dataInt_; }
    bool EventDataBool() const { return dataBool_; }

    // The server's settings as last received or edited.
    voiceserver::TApplicationSettings& Configuration() { return *configuration_; }
    // "Total Ports" of the last settings record, as the server sent it.
    int32_t TotalPorts() const { return totalPorts_; }
    // The configured voice ports (port information or configuration); the dialog edits it before
    // the configuration write.
    std::vector<TVPItem>& VoicePorts() { return voicePorts_; }
    const std::vector<std::string>& AvailablePorts() const { return availablePorts_; }
    const std::vector<voiceserver::TVPStatsItem>& PortStatistics() const { return portStats_; }
    const std::vector<voiceserver::TVoiceConn>& ClientStatistics() const { return clientStats_; }
    int32_t ConfiguredPorts() const { return configuredPorts_; }
    int32_t ActivePorts() const { return activePorts_; }
    int32_t ReadyPorts() const { return readyPorts_; }
    int32_t RegisteredClients() const { return registeredClients_; }
    int32_t ConnectedClients() const { return connectedClients_; }
    int32_t TotalClients() const { return totalClients_; }
    const voiceserver::TVPStatsItem& DynamicPort() const { return dynamicPort_; }
    const std::string& PortSelection() const { return portSelection_; }
    platform::TDateTime RestartTime() const { return restartTime_; }

    ClientEvent OnServiceClientEvent;
    DebugEvent OnDebugEvent;

    // The first request carries this plus one.
    static constexpr int32_t kFirstInvokeID = 0x70000000;

private:
    int32_t request(uint16_t type, uint16_t subType, int32_t& invokeId);
    int32_t sendRecord(const std::function<std::string(int32_t)>& build, int32_t& invokeId);
    void raise(int32_t event);
    void debug(const std::string& text);
    void clearData();
    void clearLists();
    void takeStatistics(std::string_view record);
    void handleRecord(const voiceserver::mgmt::THeader& h, std::string_view record);
    void ClientConnectionInfoEvent(int info);
    void ClientErrorEvent(int kind);

    platform::EventLoop* loop_;
    std::unique_ptr<serverlink::TGenericIPClient> socket_;
    std::unique_ptr<voiceserver::TApplicationSettings> configuration_;
    int32_t invokeCounter_ = kFirstInvokeID;
    bool connected_ = false;
    std::string serverName_;
    uint16_t serverPort_ = 0;
    int32_t invokeIdentifier_ = 0, reasonCode_ = 0, eventType_ = 0;
    std::string dataStr_;
    int32_t dataInt_ = 0;
    bool dataBool_ = false;
    int32_t totalPorts_ = 0;
    std::vector<TVPItem> voicePorts_;
    std::vector<std::string> availablePorts_;
    std::vector<voiceserver::TVPStatsItem> portStats_;
    std::vector<voiceserver::TVoiceConn> clientStats_;
    int32_t configuredPorts_ = 0, activePorts_ = 0, readyPorts_ = 0;
    int32_t registeredClients_ = 0, connectedClients_ = 0, totalClients_ = 0;
    voiceserver::TVPStatsItem dynamicPort_;
    std::string portSelection_;
    platform::TDateTime restartTime_ = 0;
};

} // namespace managers::voice
