/*
 * Talks to the sync service's management port: builds and sends numbered requests, and turns link
 * notices and received records into events for its owner. Requests go through sendRequest, which
 * returns once the record is handed to the link; the answer arrives later through
 * ClientReceiveEvent and handleRecord. Decoded data is put into the object's fields before the
 * event is raised, so a handler reads it from there during the call. Connection state follows the
 * link's notices, not the results of Connect or Disconnect. Connecting, sending requests and
 * receiving belong on the loop thread.
 */
#include "managers/ldap/ldap_client.h"

#include <exception>

#include "managers/service_link.h"
#include "serverlink/tcp_client.h"

namespace managers::ldap {

namespace m = dirsync::mgmt;
using serverlink::TConnectionNotify;
using serverlink::TErrorEvent;

// The link is built from loop_, so loop_ must be declared ahead of socket_ in the class. The
// callbacks keep `this`, which ties the link to this very object.
TLDAPClient::TLDAPClient(platform::EventLoop* loop)
    : loop_(platform::EventLoop::givenOrCurrent(loop, "TLDAPClient")),
      socket_(MakeServiceLink(loop_, {[this](int kind) { ClientErrorEvent(kind); },
                                      [this](int info) { ClientConnectionInfoEvent(info); },
                                      [this](std::string_view m) { ClientReceiveEvent(m); },
                                      [this](const std::string& text) { debug(text); }})) {}

// The link's callbacks point into this object, so it is closed here, on the loop thread, before
// the members go away.
TLDAPClient::~TLDAPClient() {
    loop_->assertLoopThread();
    CloseServiceLink(*socket_);
}

// An unset handler is skipped. Callers store the event's data first, as the handler runs inside
// this call.
void TLDAPClient::raise(int32_t event) {
    if (OnLDAPClientEvent)
        OnLDAPClientEvent(event);
}

void TLDAPClient::debug(const std::string& text) {
    if (OnLDAPDebugEvent)
        OnLDAPDebugEvent(text);
}

void TLDAPClient::error(const std::string& text) {
    if (OnLDAPErrorEvent)
        OnLDAPErrorEvent(text);
}

// Gives 1 when already connected or when the link throws, otherwise the link's own result.
// connected_ is not set here; that waits for ClientConnectionInfoEvent.
int32_t TLDAPClient::Connect(int32_t addressType, const std::string& address, uint16_t port) {
    loop_->assertLoopThread();
    if (!socket_ || connected_)
        return 1;
    try {
        return socket_->Connect(addressType, address, port);
    } catch (const std::exception& e) {
        error(std::string("Connect: ") + e.what());
        return 1;
    }
}

// Needs no established connection, so it can also be called while connected_ is still false. The
// state is kept until the link reports the disconnect, and an exception gives 1 without an error
// event.
int32_t TLDAPClient::Disconnect() {
    loop_->assertLoopThread();
    if (!socket_)
        return 1;
    try {
        return socket_->Disconnect();
    } catch (const std::exception&) {
        return 1;
    }
}

int32_t TLDAPClient::send(const std::string& record) {
    return socket_->Send(record.data(), record.size()) ? kSent : kSendFailed;
}

// The shared path of all numbered requests. `build` receives the new invoke ID because the number
// is part of the record. Without a connection invokeId stays untouched; after a failed send it
// still holds the number used, so callers must look at the result first. Exceptions from building
// the record are caught as well.
int32_t TLDAPClient::sendRequest(const std::function<std::string(int32_t)>& build, int32_t& invokeId) {
    loop_->assertLoopThread();
    if (!socket_ || !connected_)
        return kNotConnected;
    invokeId = NextInvokeID();
    try {
        return send(build(invokeId));
    } catch (const std::exception& e) {
        error(std::string("Send: ") + e.what());
        return kSendFailed;
    }
}

// Capturing by reference is sound here, since sendRequest calls the lambda before it returns.
int32_t TLDAPClient::RegisterClient(uint16_t subType, const std::string& applicationName, int32_t& invokeId) {
    return sendRequest([&](int32_t n) { return m::RegisterRequest(subType, n, applicationName); }, invokeId);
}

// Unregistering is a register request with its own subtype and an empty name.
int32_t TLDAPClient::UnregisterClient(int32_t& invokeId) {
    return sendRequest([](int32_t n) { return m::RegisterRequest(m::kUnregister, n, ""); }, invokeId);
}

int32_t TLDAPClient::RequestDebugInformation(uint16_t report, const std::string& data, int32_t value,
                                             int32_t& invokeId) {
    return sendRequest([&](int32_t n) { return m::DebugRequest(report, n, {value, data}); }, invokeId);
}

int32_t TLDAPClient::GetProperty(const std::string& section, const std::string& subSection,
                                 const std::string& valueName, int32_t& invokeId) {
    return sendRequest(
        [&](int32_t n) {
            // A read carries an empty value. The answer comes as a property record and raises
            // LDAP_EVENT_SERVERPROPERTY.
            return m::Property(m::kPropertyRead, n, {section, subSection, valueName, ""});
        },
        invokeId);
}

int32_t TLDAPClient::SetProperty(const std::string& section, const std::string& subSection,
                                 const std::string& valueName, const std::string& value, int32_t& invokeId) {
    return sendRequest(
        [&](int32_t n) {
            return m::Property(m::kPropertyWrite, n, {section, subSection, valueName, value});
        },
        invokeId);
}

// Unlike the other requests, this one reports an invoke ID only when the record was sent;
// otherwise the caller gets 0. The local `number` keeps the ID of a failed send from showing.
int32_t TLDAPClient::RequestRealtime(uint16_t subType, int32_t& invokeId) {
    invokeId = 0;
    int32_t number = 0;
    // The first four bytes of the header are overwritten with zeros before sending. `replace`
    // returns a reference into a temporary, but the lambda returns a string by value, so the text
    // is copied in time.
    const int32_t result = sendRequest(
        [&](int32_t n) { return m::HeaderOnly(m::TCPIP_REALTIME, subType, n).replace(0, 4, 4, '\0'); },
        number);
    if (result == kSent)
        invokeId = number;
    return result;
}

// Forgets the connection and the last event, but leaves the reason code to the caller. The last
// property, statistics and version also stay readable after a disconnect.
void TLDAPClient::ResetState() {
    serverName_.clear();
    serverPort_ = 0;
    connected_ = false;
    loggedIn_ = false;
    invokeIdentifier_ = 0;
    eventObject_ = TEventObject::None;
    eventType_ = 0;
}

// All outcomes raise the same event, so a handler tells them apart by the reason code. Address and
// port are read from the link before the event, ready for the handler.
void TLDAPClient::ClientConnectionInfoEvent(int info) {
    try {
        if (info == static_cast<int>(TConnectionNotify::ciConnected)) {
            connected_ = true;
            serverName_ = socket_->MachineAddress();
            serverPort_ = socket_->MachinePort();
            reasonCode_ = QDXCS_CONNECTED;
        } else {
            // Any notice other than ciConnected ends the connection: ciDisconnected counts as an
            // orderly end, the rest as a lost link.
            ResetState();
            reasonCode_ = info == static_cast<int>(TConnectionNotify::ciDisconnected) ? QDXCS_DISCONNECTED
                                                                                      : QDXCS_CONNECTIONLOST;
        }
        raise(LDAP_EVENT_CONNECTION);
        debug(Quoted("CCIE:") + "," + Quoted("Info:" + std::to_string(info)));
    } catch (const std::exception& e) {
        // Also catches what the event handler throws, so it is reported here instead of reaching
        // the link.
        error(Quoted("CCIE:") + "," + Quoted("Info:" + std::to_string(info)) + "," +
              Quoted(std::string("E:") + e.what()));
    }
}

// Logs each error, but only a failed connect or disconnect also raises a connection event.
void TLDAPClient::ClientErrorEvent(int kind) {
    const std::string name = ErrorKindName(kind);
    debug(Quoted("LDAPClient") + "," + Quoted("ClientErrorEvent") + "," + Quoted(name));
    error(Quoted("CEE:") + "," + Quoted("Err:" + name));
    if (kind == static_cast<int>(TErrorEvent::eeConnect)) {
        serverName_.clear();
        serverPort_ = 0;
        reasonCode_ = QDXCS_CONNECTIONFAIL;
        raise(LDAP_EVENT_CONNECTION);
    } else if (kind == static_cast<int>(TErrorEvent::eeDisconnect)) {
        // Server name, port and connected_ stay as they are: a failed disconnect does not show
        // that the link is gone.
        reasonCode_ = QDXCS_DISCONNECTIONFAIL;
        raise(LDAP_EVENT_CONNECTION);
    }
}

void TLDAPClient::keepAlive(const m::THeader& h, std::string_view record) {
    const std::string text = Quoted("KeepAlive") + "," +
                             Quoted(h.SubType == m::TCPIP_REQUEST ? "TCPIP_REQUEST" : "TCPIP_RESPONSE") +
                             "," + Quoted("KID:" + std::to_string(h.Number));
    if (h.SubType == m::TCPIP_REQUEST) {
        debug(text);
        // The answer is the request's own header with the subtype in bytes 6 and 7, low byte
        // first, changed to a response. The number is kept, so the service can match the two.
        std::string answer(record.substr(0, m::kHeaderSize));
        answer[6] = static_cast<char>(m::TCPIP_RESPONSE);
        answer[7] = 0;
        send(answer);
    } else if (h.SubType == m::TCPIP_RESPONSE) {
        debug(text);
        invokeIdentifier_ = h.Number;
        raise(LDAP_EVENT_KEEPALIVE);
    }
}

// Decodes one record by type, fills the matching fields and raises the event. Record types without
// a case raise nothing.
void TLDAPClient::handleRecord(const m::THeader& h, std::string_view record) {
    // The decoders that read a body act only on a record longer than its header.
    const bool body = h.Size > static_cast<int32_t>(m::kHeaderSize);
    // Set before each decoding step, so that the catch below can say which one failed.
    const char* decoder = "";
    try {
        switch (h.Type) {
        case m::TCPIP_CONFIRMATION:
            decoder = "ProcessConfirmationEvent:";
            // Clears the reason that an earlier failure may have left.
            reasonCode_ = 0;
            invokeIdentifier_ = h.Number;
            raise(LDAP_EVENT_CONFIRMATION);
            break;
        case m::TCPIP_FAILURE:
            decoder = "ProcessFailureEvent:";
            // In a failure record the subtype is the reason, and the number names the request that
            // failed.
            reasonCode_ = h.SubType;
            invokeIdentifier_ = h.Number;
            raise(LDAP_EVENT_FAILURE);
            break;
        case m::TCPIP_KEEPALIVE:
            keepAlive(h, record);
            break;
        case m::TCPIP_REGISTER: {
            decoder = "ProcessRegisterEvent:";
            if (!body)
                break;
            const m::TRegistrationInfo info = m::ReadRegistrationInfo(record);
            // The login state comes from the service's answer, not from having sent a request.
            loggedIn_ = info.Registered;
            clientType_ = info.ClientType;
            raise(LDAP_EVENT_REGISTER);
            break;
        }
        case m::TCPIP_DEBUG:
            decoder = "ProcessDebugInformationEvent:";
            if (!body)
                break;
            // Cleared first, so a report that fails to decode leaves no lines of the previous one.
            debugLines_.clear();
            debugLines_ = m::ReadDebugReport(record);
            eventObject_ = TEventObject::DebugInformation;
            raise(LDAP_EVENT_DEBUGINFORMATION);
            break;
        case m::TCPIP_PROPERTY:
            decoder = "ProcessSystemPropertiesEvent:";
            if (!body)
                break;
            // If decoding throws, the previous property stays and no event is raised.
            property_ = m::ReadProperty(record);
            eventObject_ = TEventObject::ServerProperty;
            raise(LDAP_EVENT_SERVERPROPERTY);
            break;
        case m::TCPIP_REALTIME:
            if (h.SubType == m::REALTIME_GLOBALSTATS) {
                decoder = "ProcessRealtimeGlobalStatisEvent:";
                if (!body)
                    break;
                globalStats_ = m::ReadGlobalStats(record);
                eventType_ = 1;
                invokeIdentifier_ = h.Number;
                eventObject_ = TEventObject::RealtimeGlobalStatis;
                raise(LDAP_EVENT_REALTIME);
            } else if (h.SubType == m::REALTIME_SOURCESTATS) {
                decoder = "ProcessRealtimeGlobalStatisEvent:";
                // One record can hold several sources, each raising its own event. The field is
                // overwritten every time round, so a handler must take the data during its event.
                for (auto& source : m::ReadSourceStats(record)) {
                    sourceStats_ = std::move(source);
                    eventType_ = 2;
                    invokeIdentifier_ = h.Number;
                    eventObject_ = TEventObject::RealtimeSourceStatis;
                    raise(LDAP_EVENT_REALTIME);
                }
            } else if (h.SubType == m::REALTIME_VERSIONINFO) {
                decoder = "ProcessRealtimeVersionEvent:";
                if (!body)
                    break;
                version_ = m::ReadVersionInfo(record);
                eventType_ = 3;
                invokeIdentifier_ = h.Number;
                eventObject_ = TEventObject::RealtimeVersion;
                raise(LDAP_EVENT_REALTIME);
            }
            break;
        case m::TCPIP_CONFIGURATION:
            if (h.SubType == m::CFG_START || h.SubType == m::CFG_END) {
                eventType_ = h.SubType;
                invokeIdentifier_ = h.Number;
                eventObject_ = TEventObject::None;
                raise(LDAP_EVENT_CONFIGURATION);
            } else if (h.SubType == m::CFG_SOURCEHEADER) {
                decoder = "ProcessCFGSourceHeaderEvent:";
                for (auto& header : m::ReadSourceHeaders(record)) {
                    sourceHeader_ = std::move(header);
                    // eventType_ has meaning only together with the event: 3 is a source header
                    // here, but the version under LDAP_EVENT_REALTIME.
                    eventType_ = 3;
                    invokeIdentifier_ = h.Number;
                    eventObject_ = TEventObject::ExtSourceHeader;
                    raise(LDAP_EVENT_CONFIGURATION);
                }
            } else if (h.SubType == m::CFG_SOURCEPROPERTY) {
                decoder = "ProcessCFGSourcePropertyEvent:";
                for (auto& property : m::ReadSourceProperties(record)) {
                    sourceProperty_ = std::move(property);
                    eventType_ = 4;
                    invokeIdentifier_ = h.Number;
                    eventObject_ = TEventObject::ExtSourceProperty;
                    raise(LDAP_EVENT_CONFIGURATION);
                }
            }
            break;
        default:
            break; // the walk ends with this record
        }
    } catch (const serverlink::TRecordError& e) {
        // A malformed record is logged and dropped; other exceptions go on to ClientReceiveEvent.
        debug(Quoted(decoder) + " " + e.what());
    }
}

// One message can hold several records; WalkAnswers passes them to handleRecord one by one.
void TLDAPClient::ClientReceiveEvent(std::string_view message) {
    loop_->assertLoopThread();
    debug(Quoted("LDAPClient") + "," + Quoted("ClientReceiveEvent") + "," +
          Quoted(std::to_string(message.size())));
    try {
        const m::TWalkResult walk = m::WalkAnswers(
            message, [this](const m::THeader& h, std::string_view record) { handleRecord(h, record); });
        if (walk.Fault)
            debug(Quoted("LDAPClient") + "," + Quoted("ClientReceiveEvent") + "," +
                  Quoted("Bad record size"));
    } catch (const std::exception& e) {
        // Reported to both the debug and the error handler, and not passed on to the link.
        debug(Quoted("LDAPClient") + "," + Quoted("ClientReceiveEvent") + "," + Quoted("Exception") + " " +
              e.what());
        error(Quoted("CRE:") + "," + Quoted(std::string("E:") + e.what()));
    }
}

} // namespace managers::ldap
