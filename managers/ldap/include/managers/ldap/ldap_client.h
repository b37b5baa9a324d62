// The sync service manager's end of the sync management protocol (layouts: dirsync/protocol).
// It builds the manager's requests, walks each message the service sends and raises a numbered
// event per record, after setting the properties that event reports. It never waits for an
// answer, sends no keep-alive of its own and never reconnects by itself.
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

#include "dirsync/protocol/mgmt_records.h"
#include "platform/loop.h"

namespace serverlink {
class TGenericIPClient;
}

namespace managers::ldap {

// The events of OnLDAPClientEvent.
enum TLDAPClientEventKind : int32_t {
    LDAP_EVENT_CONNECTION = 0,
    LDAP_EVENT_CONFIRMATION = 1,
    LDAP_EVENT_FAILURE = 2,
    LDAP_EVENT_KEEPALIVE = 3,
    LDAP_EVENT_SERVERPROPERTY = 5,
    LDAP_EVENT_DEBUGINFORMATION = 6,
    LDAP_EVENT_REGISTER = 7,
    LDAP_EVENT_REALTIME = 8,
    LDAP_EVENT_CONFIGURATION = 9,
};

// The reasons of event 0.
enum TConnectionReason : int32_t {
    QDXCS_CONNECTED = 0,
    QDXCS_CONNECTIONFAIL = 1,
    QDXCS_CONNECTIONLOST = 2,
    QDXCS_DISCONNECTED = 3,
    QDXCS_DISCONNECTIONFAIL = 4,
};

// Which event object the last decoded record filled.
enum class TEventObject {
    None,
    ServerProperty,
    DebugInformation,
    RealtimeGlobalStatis,
    RealtimeSourceStatis,
    RealtimeVersion,
    ExtSourceHeader,
    ExtSourceProperty,
};

// Results of Connect and of the requests.
inline constexpr int32_t kSent = 0, kSendFailed = 1, kNotConnected = 2;

class TLDAPClient {
public:
    using ClientEvent = std::function<void(int32_t event)>;
    using DebugEvent = std::function<void(const std::string& text)>;

    // On `loop`, or on the calling thread's loop when null.
    explicit TLDAPClient(platform::EventLoop* loop = nullptr);
    ~TLDAPClient();
    TLDAPClient(const TLDAPClient&) = delete;
    TLDAPClient& operator=(const TLDAPClient&) = delete;

    // 1 without doing anything while connected; else 0 started, 1 failed, 2 name not found.
    // The outcome arrives as event 0.
    int32_t Connect(int32_t addressType, const std::string& address, uint16_t port);
    int32_t Disconnect();

    // The requests: kSent (the number in `invokeId`), kSendFailed (the number is used up) or
    // kNotConnected (nothing built, no number used).
    int32_t RegisterClient(uint16_t subType, const std::string& applicationName, int32_t& invokeId);
    int32_t UnregisterClient(int32_t& invokeId);
    int32_t RequestDebugInformation(uint16_t report, const std::string& data, int32_t value,
                                    int32_t& invokeId);
    int32_t GetProperty(const std::string& section, const std::string& subSection,
                        const std::string& valueName, int32_t& invokeId);
    int32_t SetProperty(const std::string& section, const std::string& subSection,
                        const std::string& valueName, const std::string& value, int32_t& invokeId);
    // The header alone, its size field 0; `invokeId` is 0 unless it was sent.
    int32_t RequestRealtime(uint16_t subType, int32_t& invokeId);

    // One message of the service, without its length prefix: walked record by record.
    void ClientReceiveEvent(std::string_view message);

    bool Connected() const { return connected_; }
    bool LoggedIn() const { return loggedIn_; }
    int32_t ClientType() const { return clientType_; }
    const std::string& ServerName() const { return serverName_; }
    uint16_t ServerPort() const { return serverPort_; }
    int32_t InvokeIdentifier() const { return invokeIdentifier_; }
    int32_t ReasonCode() const { return reasonCode_; }
    int32_t EventType() const { return eventType_; }
    TEventObject EventObject() const { return eventObject_; }

    // The event objects, reused for every record of their kind.
    const dirsync::mgmt::TProperty& ServerPropertyEvent() const { return property_; }
    const std::vector<std::string>& DebugInformationEvent() const { return debugLines_; }
    const dirsync::mgmt::TGlobalStats& RealtimeGlobalStatisEvent() const { return globalStats_; }
    const dirsync::mgmt::TSourceStats& RealtimeSourceStatisEvent() const { return sourceStats_; }
    const std::string& RealtimeVersionEvent() const { return version_; }
    const dirsync::mgmt::TSourceHeader& ExtSourceHeaderEvent() const { return sourceHeader_; }
    const dirsync::mgmt::TSourceProperty& ExtSourcePropertyEvent() const { return sourceProperty_; }

    ClientEvent OnLDAPClientEvent;
    DebugEvent OnLDAPDebugEvent;
    DebugEvent OnLDAPErrorEvent;

    // The first number of a request is this plus one.
    static constexpr int32_t kFirstInvokeID = 0x70000000;

private:
    int32_t NextInvokeID() { return ++invokeCounter_; }
    int32_t send(const std::string& record);
    int32_t sendRequest(const std::function<std::string(int32_t)>& build, int32_t& invokeId);
    void raise(int32_t event);
    void debug(const std::string& text);
    void error(const std::string& text);
    void ResetState();
    void handleRecord(const dirsync::mgmt::THeader& h, std::string_view record);
    void keepAlive(const dirsync::mgmt::THeader& h, std::string_view record);
    void ClientConnectionInfoEvent(int info);
    void ClientErrorEvent(int kind);

    platform::EventLoop* loop_;
    std::unique_ptr<serverlink::TGenericIPClient> socket_;
    int32_t invokeCounter_ = kFirstInvokeID;
    bool connected_ = false, loggedIn_ = false;
    int32_t clientType_ = 0;
    std::string serverName_;
    uint16_t serverPort_ = 0;
    int32_t invokeIdentifier_ = 0, reasonCode_ = 0, eventType_ = 0;
    TEventObject eventObject_ = TEventObject::None;

    dirsync::mgmt::TProperty property_;
    std::vector<std::string> debugLines_;
    dirsync::mgmt::TGlobalStats globalStats_;
    dirsync::mgmt::TSourceStats sourceStats_;
    std::string version_;
    dirsync::mgmt::TSourceHeader sourceHeader_;
    dirsync::mgmt::TSourceProperty sourceProperty_;
};

} // namespace managers::ldap
