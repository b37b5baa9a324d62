/*
 * Turns the manager's calls into numbered records for the voice server's management port, and the
 * records that come back into events. A call returns 0 once its record is sent and hands out an
 * invoke number; the answer comes later through ClientReceiveEvent and handleRecord, which store
 * the decoded data in members and then raise an event. Receivers match InvokeIdentifier() with the
 * number they were given and read the data while the event is being raised, because a later record
 * overwrites the same members. The settings object and the port list serve both directions:
 * replies fill them, and the two write calls send what they hold at that moment. Everything
 * belongs to the loop's thread.
 */
#include "managers/voice/service_client.h"

#include <exception>

#include "managers/service_link.h"
#include "serverlink/records/record_reader.h"
#include "serverlink/tcp_client.h"

namespace managers::voice {

namespace m = voiceserver::mgmt;
using serverlink::TConnectionNotify;
using serverlink::TErrorEvent;
using K = voiceserver::TServiceEventKind;

namespace {

// Being constexpr, this can stand in the case labels of handleRecord, where a plain cast would
// have to be repeated each time.
constexpr uint16_t type(K k) {
    return static_cast<uint16_t>(k);
}

} // namespace

TServiceClient::TServiceClient(platform::EventLoop* loop)
    : loop_(platform::EventLoop::givenOrCurrent(loop, "TServiceClient")),
      socket_(MakeServiceLink(loop_, {[this](int kind) { ClientErrorEvent(kind); },
                                      [this](int info) { ClientConnectionInfoEvent(info); },
                                      [this](std::string_view m) { ClientReceiveEvent(m); },
                                      [this](const std::string& text) { debug(text); }})),
      configuration_(std::make_unique<voiceserver::TApplicationSettings>()) {}

// The link's callbacks hold this object's address, so the link is closed here, while the members
// they use still exist.
TServiceClient::~TServiceClient() {
    loop_->assertLoopThread();
    CloseServiceLink(*socket_);
}

// The handler runs inside this call. Whatever it may read (invoke number, reason, data) has to be
// stored before raise is reached.
void TServiceClient::raise(int32_t event) {
    eventType_ = event;
    if (OnServiceClientEvent)
        OnServiceClientEvent(event);
}

void TServiceClient::debug(const std::string& text) {
    if (OnDebugEvent)
        OnDebugEvent(text);
}

// A result of 0 does not mean connected: connected_ changes only in ClientConnectionInfoEvent, so
// callers wait for SC_EVENT_CONNECTION. A second call on a live connection returns 1 and leaves
// that connection alone.
int32_t TServiceClient::SCConnect(int32_t addressType, const std::string& machine, uint16_t port) {
    loop_->assertLoopThread();
    if (!socket_ || connected_)
        return 1;
    try {
        return socket_->Connect(addressType, machine, port);
    } catch (const std::exception& e) {
        debug(Quoted("SVCC") + "," + Quoted("SCConnect") + "," + Quoted(e.what()));
        return 1;
    }
}

int32_t TServiceClient::SCDisconnect() {
    loop_->assertLoopThread();
    try {
        return socket_ ? socket_->Disconnect() : 1;
    } catch (const std::exception&) {
        return 1;
    }
}

// All requests go through here. The number is used up even when nothing is sent, so numbers may
// have gaps but do not repeat: with the counter at 7, a failed send uses 8 and leaves invokeId at
// 0, and the next request gets 9. Callers may trust invokeId only when the result is 0.
int32_t TServiceClient::sendRecord(const std::function<std::string(int32_t)>& build, int32_t& invokeId) {
    loop_->assertLoopThread();
    invokeId = 0;
    const int32_t number = ++invokeCounter_;
    if (!socket_ || !connected_)
        return 1;
    // Building the record can throw as well as sending it, so both stand in the try and either
    // failure becomes a result of 1.
    try {
        const std::string record = build(number);
        if (!socket_->Send(record.data(), record.size()))
            return 1;
    } catch (const std::exception& e) {
        debug(Quoted("SVCC") + "," + Quoted("Send") + "," + Quoted(e.what()));
        return 1;
    }
    invokeId = number;
    return 0;
}

// For requests that consist of a header alone. The lambda may capture by reference because
// sendRecord runs it before returning.
int32_t TServiceClient::request(uint16_t t, uint16_t subType, int32_t& invokeId) {
    return sendRecord([&](int32_t n) { return m::TRecordBuilder(t, subType, n).Finish(); }, invokeId);
}

int32_t TServiceClient::SCGetUserRegistrySettings(int32_t& invokeId) {
    return request(type(K::SRV_EVENT_REGISTRY), m::kRegistryRead, invokeId);
}

// Sends the whole settings object, not a difference, so the caller must have filled every field of
// Configuration() first, normally from an earlier SCGetUserRegistrySettings.
int32_t TServiceClient::SCSetUserRegistrySettings(int32_t& invokeId) {
    return sendRecord([this](int32_t n) { return m::SettingsWrite(*configuration_, n); }, invokeId);
}

int32_t TServiceClient::SCStartServer(int32_t& invokeId) {
    return request(type(K::SRV_EVENT_START_SERVER), 0, invokeId);
}

int32_t TServiceClient::SCStopServer(int32_t& invokeId) {
    return request(type(K::SRV_EVENT_STOP_SERVER), 0, invokeId);
}

int32_t TServiceClient::SCGetVoicePortInfo(int32_t& invokeId) {
    return request(type(K::SRV_EVENT_VOICE_PORT_INFO), 0, invokeId);
}

int32_t TServiceClient::SCGetStatistics(int32_t& invokeId) {
    return request(type(K::SRV_EVENT_STATISTICS), 0, invokeId);
}

int32_t TServiceClient::SCInitialiseVoicePortConfiguration(int32_t& invokeId) {
    return request(type(K::SRV_EVENT_VOICE_PORT_CFG), m::kPortConfigInitialise, invokeId);
}

int32_t TServiceClient::SCGetVoicePortConfiguration(int32_t& invokeId) {
    return request(type(K::SRV_EVENT_VOICE_PORT_CFG), m::kPortConfigRead, invokeId);
}

// Sends the current port list and allocation from the members, so the caller edits VoicePorts()
// and Configuration() before calling. The server's configuration session should have been opened
// with SCInitialiseVoicePortConfiguration.
int32_t TServiceClient::SCSetVoicePortConfiguration(int32_t& invokeId) {
    m::TPortConfigWrite w;
    w.PortAllocation = configuration_->PortAllocation;
    for (const TVPItem& p : voicePorts_)
        w.Ports.emplace_back(p.Port, p.Device);
    return sendRecord([&w](int32_t n) { return m::PortConfigurationWrite(n, w); }, invokeId);
}

int32_t TServiceClient::SCShutdownVoicePortConfiguration(int32_t& invokeId) {
    return request(type(K::SRV_EVENT_VOICE_PORT_CFG), m::kPortConfigShutdown, invokeId);
}

int32_t TServiceClient::SCSetDebugFlag(bool flag, int32_t& invokeId) {
    configuration_->LoggingOn = flag;
    // The request has no body: the subtype itself carries the flag, 1 for on and 0 for off.
    return request(type(K::SRV_EVENT_DEBUG_FLAG), flag ? 1 : 0, invokeId);
}

int32_t TServiceClient::SCGetVersionInfo(int32_t& invokeId) {
    return request(type(K::SRV_EVENT_VERINFO), 0, invokeId);
}

void TServiceClient::clearData() {
    dataStr_.clear();
    dataInt_ = 0;
    dataBool_ = false;
}

void TServiceClient::clearLists() {
    voicePorts_.clear();
    availablePorts_.clear();
    clientStats_.clear();
    configuredPorts_ = activePorts_ = readyPorts_ = 0;
    registeredClients_ = connectedClients_ = totalClients_ = 0;
}

void TServiceClient::ClientConnectionInfoEvent(int info) {
    try {
        if (info == static_cast<int>(TConnectionNotify::ciConnected)) {
            // Set before the event is raised, so that a handler can send its first requests from
            // inside the connection event; sendRecord refuses while this is false.
            connected_ = true;
            serverName_ = socket_->MachineAddress();
            serverPort_ = socket_->MachinePort();
            reasonCode_ = SC_CONNECTED;
        } else {
            connected_ = false;
            // Emptied before the event, so a handler that redraws on a lost connection finds no
            // ports or clients of the old one. A notification that is neither connected nor
            // disconnected counts as a lost connection.
            clearLists();
            reasonCode_ = info == static_cast<int>(TConnectionNotify::ciDisconnected) ? SC_DISCONNECTED
                                                                                      : SC_CONNECTIONLOST;
        }
        raise(SC_EVENT_CONNECTION);
    } catch (const std::exception& e) {
        debug(Quoted("SVCC") + "," + Quoted("ClientConnectionInfoEvent") + "," + Quoted(e.what()));
    }
}

// Only failed connects and disconnects become connection events; other kinds of error are just
// logged. A failed disconnect leaves connected_ as it is.
void TServiceClient::ClientErrorEvent(int kind) {
    debug(Quoted("SVCC") + "," + Quoted("ClientErrorEvent") + "," + Quoted(ErrorKindName(kind)));
    if (kind == static_cast<int>(TErrorEvent::eeConnect)) {
        serverName_.clear();
        serverPort_ = 0;
        reasonCode_ = SC_CONNECTIONFAIL;
        raise(SC_EVENT_CONNECTION);
    } else if (kind == static_cast<int>(TErrorEvent::eeDisconnect)) {
        reasonCode_ = SC_DISCONNECTIONFAIL;
        raise(SC_EVENT_CONNECTION);
    }
}

void TServiceClient::takeStatistics(std::string_view record) {
    // Cleared first: a record that fails half-way leaves nothing stale behind it.
    portStats_.clear();
    clientStats_.clear();
    voiceserver::TServiceStatistics st = m::ReadStatistics(record);
    activePorts_ = st.ActivePorts;
    readyPorts_ = st.ReadyPorts;
    portStats_ = std::move(st.PortStats);
    registeredClients_ = st.RegisteredClients;
    connectedClients_ = st.ConnectedClients;
    // The count has to be taken before the next line moves the vector away.
    totalClients_ = static_cast<int32_t>(st.VoiceConns.size());
    clientStats_ = std::move(st.VoiceConns);
}

// Each case follows the same order: decode, store, set the invoke number, raise. A decoder that
// throws therefore raises no event, and the request stays unanswered for whoever waits on it.
// Unknown types are passed over silently.
void TServiceClient::handleRecord(const m::THeader& h, std::string_view record) {
    // True when something follows the header. Settings and text records without a body are
    // dropped, since there is nothing to decode.
    const bool body = h.Length > static_cast<int32_t>(m::kHeaderSize);
    // Names the decoder at work, so the catch below can log which kind of record was malformed.
    const char* decoder = "";
    try {
        switch (h.Type) {
        case m::SRV_EVENT_CONFIRMATION: {
            if (h.SubType != 1)
                break;
            decoder = "ProcessConfirmationEvent:";
            const m::TConfirmationData d = m::ReadConfirmation(record);
            invokeIdentifier_ = h.InvokeID;
            reasonCode_ = 0;
            dataStr_ = d.Text;
            dataInt_ = d.Int;
            dataBool_ = d.Bool;
            raise(SC_EVENT_CONFIRMATION);
            break;
        }
        case m::SRV_EVENT_FAILURE: {
            if (h.SubType != 1)
                break;
            decoder = "ProcessFailureEvent:";
            const auto reason = static_cast<int32_t>(m::ReadFailure(record));
            invokeIdentifier_ = h.InvokeID;
            reasonCode_ = reason;
            // Wipes the text, number and flag of an earlier confirmation, so a handler cannot take
            // them for part of this failure.
            clearData();
            raise(SC_EVENT_FAILURE);
            break;
        }
        case type(K::SRV_EVENT_REGISTRY):
            if (h.SubType != m::kRegistryRead || !body)
                break;
            decoder = "ProcessRegistryEvent:";
            // Decodes straight into the shared settings object, so references obtained from
            // Configuration() see the new values.
            m::ReadSettingsReply(record, *configuration_, &totalPorts_);
            invokeIdentifier_ = h.InvokeID;
            raise(SC_EVENT_SETTINGS);
            break;
        case type(K::SRV_EVENT_INFOTEXT):
            if (!body)
                break;
            decoder = "ProcessInfoTextEvent:";
            dataStr_ = m::ReadRecordText(record);
            invokeIdentifier_ = h.InvokeID;
            raise(SC_EVENT_INFOTEXT);
            break;
        case m::SRV_EVENT_SERVERSTATUS: {
            decoder = "ProcessServerStatusEvent:";
            const m::TServerStatus st = m::ReadServerStatus(record);
            invokeIdentifier_ = h.InvokeID;
            dataInt_ = st.Status;
            reasonCode_ = st.Reason;
            restartTime_ = st.RestartTime;
            raise(SC_EVENT_SERVERSTATUS);
            break;
        }
        case type(K::SRV_EVENT_VOICE_PORT_INFO): {
            decoder = "ProcessVoicePortInfoEvent:";
            // Cleared before decoding, so a malformed record leaves an empty list and a count of 0
            // rather than the former ports.
            voicePorts_.clear();
            configuredPorts_ = 0;
            for (const m::TPortInfo& p : m::ReadPortInformation(record))
                voicePorts_.push_back({p.PortNo, p.PortID});
            configuredPorts_ = static_cast<int32_t>(voicePorts_.size());
            invokeIdentifier_ = h.InvokeID;
            raise(SC_EVENT_VOICE_PORT_INFO);
            break;
        }
        case type(K::SRV_EVENT_STATISTICS):
            decoder = "ProcessStatisticsEvent:";
            takeStatistics(record);
            invokeIdentifier_ = h.InvokeID;
            raise(SC_EVENT_STATISTICS);
            break;
        case type(K::SRV_EVENT_PORTS_CHANGE_STATISTICS):
            decoder = "ProcessPortsChangeStatisticsEvent:";
            takeStatistics(record);
            invokeIdentifier_ = h.InvokeID;
            raise(SC_EVENT_PORTS_CHANGE_STATISTICS);
            break;
        case type(K::SRV_EVENT_VOICE_PORT_CFG): {
            decoder = "ProcessVoicePortCfgEvent:";
            voicePorts_.clear();
            availablePorts_.clear();
            m::TPortConfiguration c = m::ReadPortConfiguration(record);
            // The allocation goes into the settings object, not into a list of its own; the port
            // dialog reads it there and SCSetVoicePortConfiguration sends it from there.
            configuration_->PortAllocation = c.PortAllocation;
            for (const m::TPortInfo& p : c.Ports)
                voicePorts_.push_back({p.PortNo, p.PortID});
            // The server offers the devices that may still be given to a port.
            availablePorts_ = std::move(c.Devices);
            invokeIdentifier_ = h.InvokeID;
            raise(SC_EVENT_VOICE_PORT_CFG);
            break;
        }
        case type(K::SRV_EVENT_ACTIVE_PORT):
            decoder = "ProcessActivePortEvent:";
            portSelection_ = m::ReadRecordText(record);
            invokeIdentifier_ = h.InvokeID;
            raise(SC_EVENT_PORT_SELECTION);
            break;
        case type(K::SRV_EVENT_DYNAMIC_PORT_STATUS):
            decoder = "ProcessDynamicPortStatusEvent:";
            dynamicPort_ = m::ReadDynamicPortStatus(record);
            invokeIdentifier_ = h.InvokeID;
            raise(SC_EVENT_DYNAMIC_PORT_STATUS);
            break;
        case type(K::SRV_EVENT_VERINFO):
            decoder = "ProcessVersionInfoEvent:";
            dataStr_ = m::ReadRecordText(record);
            invokeIdentifier_ = h.InvokeID;
            raise(SC_EVENT_VERSION);
            break;
        default:
            break;
        }
    } catch (const serverlink::TRecordError& e) {
        // Caught per record, so one malformed record does not stop the walk over the rest of the
        // message.
        debug(Quoted(decoder) + " " + e.what());
    }
}

// One message can hold several records, and handleRecord is called for them one by one. The catch
// takes what handleRecord lets through, such as an exception from an event handler, so that it is
// logged instead of travelling back into the link.
void TServiceClient::ClientReceiveEvent(std::string_view message) {
    loop_->assertLoopThread();
    try {
        const m::TWalkResult walk = m::WalkRecords(
            message, [this](const m::THeader& h, std::string_view record) { handleRecord(h, record); });
        if (walk.Fault)
            debug(Quoted("SVCC") + "," + Quoted("ClientReceiveEvent") + "," + Quoted("Bad record length"));
    } catch (const std::exception& e) {
        debug(Quoted("SVCC") + "," + Quoted("ClientReceiveEvent") + "," + Quoted("Exception") + " " +
              e.what());
    }
}

} // namespace managers::voice
