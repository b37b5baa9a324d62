#include "voiceserver/engine/vp_requests.h"

#include <exception>

#include "platform/log_text.h"
#include "serverlink/trace_log.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/data/voice_database.h"
#include "voiceserver/engine/engine.h"
#include "voiceserver/engine/engine_scripts.h"
#include "voiceserver/engine/port_call_events.h"
#include "vp_request_parts.h"

namespace voiceserver {

using serverlink::TraceFields;
using voice::CTVDeviceEvent;
using voice::CTVError;

namespace {

// ", Port device "<device>"" after a client's name, as the port texts end.
std::string ClientAndDevice(const TClient& client, const std::string& device) {
    return "Client " + Q(client.Name) + ", Port device " + Q(device);
}

} // namespace

void TVPRequests::Comms(std::initializer_list<std::string> fields) {
    e_.Trace(&TProcessThread::commsTrace_, TraceFields(fields));
}

TVPort* TVPRequests::OwnPort(const TClient& client, const std::string& device) {
    const int at = device.empty() ? -1 : client.Ports.Find(device);
    return at < 0 ? nullptr : static_cast<TVPort*>(client.Ports.GetObject(at));
}

TVPort* TVPRequests::RequestPort(TRequest& r, bool readable, TVPFailReason unreadReason,
                                 const std::string& unread, const std::string& notOwn,
                                 const std::function<std::string(const TVPort&)>& noCall) {
    if (!readable || r.Fields.PortDevice.empty()) {
        Fail(r, unreadReason, "COMMS", unread);
        return nullptr;
    }
    TVPort* port = OwnPort(*r.Client, r.Fields.PortDevice);
    if (!port) {
        Fail(r, TVPFailReason::NotClientsPort, "COMMS", notOwn);
        return nullptr;
    }
    if (noCall && !port->ActiveCall) {
        Fail(r, TVPFailReason::NoActiveCall, "COMMS", noCall(*port));
        return nullptr;
    }
    return port;
}

void TVPRequests::ClientTrace(const TRequest& r, const std::string& event) {
    Comms({"COMMS", event, "Client: " + platform::logEscape(r.Client ? r.Client->Name : std::string()),
           "TransNo: " + std::to_string(r.InvokeID)});
}

void TVPRequests::CallTrace(const TRequest& r, const TVPort& port, const std::string& event,
                            const char* callLabel) {
    const std::string name = r.Client ? r.Client->Name : std::string();
    e_.Trace(
        &TProcessThread::commsTrace_,
        TraceFields({"COMMS", event, "Client: " + platform::logEscape(name),
                     "TransNo: " + std::to_string(r.InvokeID), "Port: " + platform::logEscape(port.PortNo)}) +
            ", Device " + Q(port.PortID) + "," +
            TraceFields({callLabel + platform::logEscape(CallIdOf(port))}));
}

TScriptHost& TVPRequests::Host() {
    return *e_.scripts_;
}

TPhrase* TVPRequests::SystemPhrase(const std::string& name) const {
    const int at = e_.db_.Phrases.SearchList.Find(name);
    return at < 0 ? nullptr : static_cast<TPhrase*>(e_.db_.Phrases.SearchList.GetObject(at));
}

void TVPRequests::Fail(TRequest& r, TVPFailReason reason, const std::string& layer, const std::string& text) {
    e_.LogLayerError(layer, text);
    r.Server.VPSendFailure(r.ClientID, r.InvokeID, reason);
}

TClient* TVPRequests::Client(TRequest& r, const char* op, bool doesNotExist, bool shortNotRegistered) {
    TClient* client = e_.db_.Clients.ByKey(std::to_string(r.ClientID));
    if (!client) {
        Fail(r, TVPFailReason::NoClientEntry, "COMMS",
             std::string(op) + ". Client ID \"" + std::to_string(r.ClientID) + "\" " +
                 (doesNotExist ? "does not exist." : "not found."));
        return nullptr;
    }
    if (client->Status != "Registered") {
        Fail(r, TVPFailReason::NotRegistered, "COMMS",
             shortNotRegistered
                 ? std::string(op) + ". Client " + Q(client->Name) + " not registered."
                 : std::string(op) + ". Client not registered. Client " + Q(client->Name) + ".");
        return nullptr;
    }
    r.Client = client;
    return client;
}

void TVPRequests::ClientRequestEvents(TVPServer& server) {
    TVPRequestKind kind;
    int32_t clientId = 0, invokeId = 0;
    if (server.VPGetRequestEvent(kind, clientId, invokeId) != 0)
        return;
    TRequest r{server, clientId, invokeId, server.CurrentRequest()};
    using K = TVPRequestKind;
    struct TRow {
        K Kind;
        void (TVPRequests::*Handler)(TRequest&);
        const char* Routine;
    };
    static const TRow kHandlers[] = {
        {K::VPCRE_REGISTER, &TVPRequests::RQ_RegisterClient, "TProcessThread.RQ_RegisterClient"},
        {K::VPCRE_UNREGISTER, &TVPRequests::RQ_UnRegisterClient, "TProcessThread.RQ_UnRegisterClient"},
        {K::VPCRE_PORT_ALLOCATION, &TVPRequests::RQ_PortAllocation, "TProcessThread.RQ_PortAllocation"},
        {K::VPCRE_PORT_FREE, &TVPRequests::AddFreePortEvent, "TProcessThread.AddFreePortEvent"},
        {K::VPCRE_GET_PORT_DEVICES, &TVPRequests::RQ_GetPortDevices, "TProcessThread.RQ_GetPortDevices"},
        {K::VPCRE_PORT_ANSWER, &TVPRequests::RQ_PortAnswer, "TProcessThread.RQ_PortAnswer"},
        {K::VPCRE_PORT_ASSIGN, &TVPRequests::RQ_AssignPort, "TProcessThread.RQ_AssignPort"},
        {K::VPCRE_PORT_UNASSIGN, &TVPRequests::RQ_UnAssignPort, "TProcessThread.RQ_UnAssignPort"},
        {K::VPCRE_GET_PHRASES, &TVPRequests::RQ_GetPhrases, "TProcessThread.RQ_GetPhrases"},
        {K::VPCRE_LOAD_PHRASE, &TVPRequests::RQ_LoadPhrase, "TProcessThread.RQ_LoadPhrase"},
        {K::VPCRE_CLEAR_PHRASE, &TVPRequests::RQ_ClearPhrase, "TProcessThread.RQ_ClearPhrase"},
        {K::VPCRE_PLAY_PHRASE, &TVPRequests::RQ_PlayPhrase, "TProcessThread.RQ_PlayPhrase"},
        {K::VPCRE_RECORD_PHRASE, &TVPRequests::RQ_RecordPhrase, "TProcessThread.RQ_RecordPhrase"},
        {K::VPCRE_STORE_PHRASE, &TVPRequests::RQ_StorePhrase, "TProcessThread.RQ_StorePhrase"},
        {K::VPCRE_STOP_PHRASE, &TVPRequests::RQ_StopPhrase, "TProcessThread.RQ_StopPhrase"},
        {K::VPCRE_DELETE_PHRASE, &TVPRequests::RQ_DeletePhrase, "TProcessThread.RQ_DeletePhrase"},
        {K::VPCRE_GET_MESSAGES, &TVPRequests::RQ_GetMessages, "TProcessThread.RQ_GetMessages"},
        {K::VPCRE_PLAY_MESSAGE, &TVPRequests::RQ_PlayMessage, "TProcessThread.RQ_PlayMessage"},
        {K::VPCRE_STORE_MESSAGE, &TVPRequests::RQ_StoreMessage, "TProcessThread.RQ_StoreMessage"},
        {K::VPCRE_STOP_MESSAGE, &TVPRequests::RQ_StopMessage, "TProcessThread.RQ_StopMessage"},
        {K::VPCRE_PLAY_TEST_MESSAGE, &TVPRequests::RQ_PlayTestMessage, "TProcessThread.RQ_PlayTestMessage"},
        {K::VPCRE_DELETE_MESSAGE, &TVPRequests::RQ_DeleteMessage, "TProcessThread.RQ_DeleteMessage"},
        {K::VPCRE_ALLOC_SCRIPT_REF, &TVPRequests::RQ_ScriptIDAllocation,
         "TProcessThread.RQ_ScriptIDAllocation"},
        {K::VPCRE_GET_DIRECTORY, &TVPRequests::RQ_GetScriptDirectory, "TProcessThread.RQ_GetScriptDirectory"},
        {K::VPCRE_PLAY_SCRIPT, &TVPRequests::RQ_PlayScript, "TProcessThread.RQ_PlayScript"},
        {K::VPCRE_STOP_SCRIPT, &TVPRequests::RQ_StopScript, "TProcessThread.RQ_StopScript"},
        {K::VPCRE_STORE_SCRIPT, &TVPRequests::RQ_StoreScript, "TProcessThread.RQ_StoreScript"},
        {K::VPCRE_DELETE_SCRIPT, &TVPRequests::RQ_DeleteScript, "TProcessThread.RQ_DeleteScript"},
        {K::VPCRE_GET_SCRIPTS, &TVPRequests::RQ_GetScripts, "TProcessThread.RQ_GetScripts"},
    };
    for (const TRow& row : kHandlers) {
        if (row.Kind != kind)
            continue;
        platform::Locker guard(e_.engineLock_);
        try {
            (this->*row.Handler)(r);
        } catch (const std::exception& ex) {
            e_.LogException(row.Routine, ex.what());
            server.VPSendFailure(clientId, invokeId, TVPFailReason::General);
        }
        return;
    }
}

void TVPRequests::RQ_RegisterClient(TRequest& r) {
    const std::string& name = r.Fields.ClientName;
    if (name.empty()) {
        Fail(r, TVPFailReason::General, "COMMS", "Unable to register client. No client name.");
        return;
    }
    TClient* client = e_.db_.Clients.ByKey(std::to_string(r.ClientID));
    if (!client) {
        Fail(r, TVPFailReason::NoClientEntry, "COMMS",
             "Unable to register client. Client ID \"" + std::to_string(r.ClientID) + "\" not found.");
        return;
    }
    if (client->Status == "Registered") {
        Fail(r, TVPFailReason::AlreadyRegistered, "COMMS",
             "Unable to register client. Client " + Q(name) + " already registered.");
        return;
    }
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    client->Status = "Registered";
    client->Name = name.substr(0, kVPClientNameLen);
    r.Server.VPSendSession(r.ClientID, r.InvokeID, 1);
    e_.SendClientStatusChangeEvent(client->ConnectionID, client->Name, client->Status);
    r.Client = client;
    ClientTrace(r, "Client Registered");
}

void TVPRequests::RQ_UnRegisterClient(TRequest& r) {
    TClient* client = Client(r, "Unable to unregister client", true, true);
    if (!client)
        return;
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    calls_.RemoveClientAllocatedPorts(*client);
    client->Status = "Connected";
    e_.SendClientStatusChangeEvent(client->ConnectionID, client->Name, client->Status);
    r.Server.VPSendSession(r.ClientID, r.InvokeID, 0);
    ClientTrace(r, "Client UnRegistered");
}

void TVPRequests::RQ_PortAllocation(TRequest& r) {
    TClient* client = Client(r, "Unable to allocate port", true, true);
    if (!client)
        return;
    TVPort* port = e_.db_.VoicePorts.AllocatePort();
    if (!port) {
        Fail(r, TVPFailReason::NoFreePort, "COMMS", "Unable to allocate port. No ports available.");
        return;
    }
    client->AllocatePort(*port);
    r.Server.VPSendPortAllocated(r.ClientID, r.InvokeID, port->PortID);
    e_.SendPortStatusChangeEvent(*port);
    Comms({"COMMS", "Port Allocated", "Client: " + platform::logEscape(client->Name),
           "TransNo: " + std::to_string(r.InvokeID), "Port: " + platform::logEscape(port->PortNo),
           "Device: " + platform::logEscape(port->PortID)});
}

void TVPRequests::AddFreePortEvent(TRequest& r) {
    Comms({"COMMS", "AddFreePortEvent", "Client: " + std::to_string(r.ClientID),
           "TransNo: " + std::to_string(r.InvokeID)});
    TClient* client = Client(r, "Unable to free port", false, true);
    if (!client)
        return;
    const std::string& device = r.Fields.PortDevice;
    if (device.empty()) {
        Fail(r, TVPFailReason::BadPortDevice, "COMMS", "Unable to free port. Unable to get port ID.");
        return;
    }
    const int at = client->Ports.Find(device);
    if (at < 0) {
        Fail(r, TVPFailReason::NotClientsPort, "COMMS",
             "Unable to free port. Port device " + Q(device) + " not allocated to client " + Q(client->Name));
        return;
    }
    TVPort& port = *static_cast<TVPort*>(client->Ports.GetObject(at));
    if (!port.Static) {
        Fail(r, TVPFailReason::WrongPortKind, "COMMS",
             "Unable to free port. Port device " + Q(device) + " is a dynamic port. Client " +
                 Q(client->Name));
        return;
    }
    client->Ports.Delete(at);
    if (port.PortState == TPortState::psPlayingScript &&
        port.NextVoiceState == TNextVoiceState::nvsStartScript) {
        const int32_t invoke = port.InvokeIDs.PlayScript;
        e_.LogLayerError("COMMS", "Free port request. Play script failure - Port freed. \". Port " +
                                      Q(port.PortNo) + ", Device " + Q(port.PortID) + ", Trans \"" +
                                      std::to_string(invoke) + ".");
        r.Server.VPSendFailure(port.InvokeIDs.ClientID, invoke, TVPFailReason::NoActiveCall);
        port.InvokeIDs.PlayScript = -1;
    }
    port.NextVoiceState = TNextVoiceState::nvsIdle;
    port.DigitsMonitored = false;
    port.VoiceState = TVoiceState::vsIdle;
    port.SetClient(nullptr);
    port.ClearVoiceObject();
    port.PortState = TPortState::psIdle;
    port.Script = nullptr;
    port.RetryCount = 0;
    port.PendingDigit = 0;
    port.Digits.clear();
    port.AvailableFrom = platform::nowDateTime() + e_.settings_.PortAllocationDelayMiliseconds / 86400000.0;
    const std::vector<std::string> where = {
        "Client: " + platform::logEscape(client->Name), "TransNo: " + std::to_string(r.InvokeID),
        "Port: " + platform::logEscape(port.PortNo), "Device: " + platform::logEscape(port.PortID)};
    Comms({"COMMS", "Port Freed", where[0], where[1], where[2], where[3],
           "Next Allocation Time: " + platform::logTimeStamp(platform::fromDateTime(port.AvailableFrom))});
    port.PlayList.clear();
    calls_.DeleteTimer(port.TimeOutTimer, "Free Port Event", "Time Out");
    if (r.Server.VPSendConfirmation(r.ClientID, r.InvokeID) != 0) {
        e_.LogLayerError("COMMS", "Free Port Event. Failed to send free port confirmation.");
        return;
    }
    e_.SendPortStatusChangeEvent(port);
    Comms({"COMMS", "Port Freed", where[0], where[1], where[2], where[3]});
}

void TVPRequests::RQ_AssignPort(TRequest& r) {
    TClient* client = Client(r, "Unable to assign port", false, false);
    if (!client)
        return;
    const std::string& device = r.Fields.PortDevice;
    if (device.empty()) {
        Fail(r, TVPFailReason::BadPortDevice, "COMMS",
             "Unable to assign port. Unable to get port. " + ClientAndDevice(*client, device));
        return;
    }
    TVoicePortList& ports = e_.db_.VoicePorts;
    const int i = ports.Find(device);
    TVPort* port = i < 0 ? nullptr : ports.Port(i);
    if (port && port->Static) {
        Fail(r, TVPFailReason::WrongPortKind, "COMMS",
             "Unable to assign port. Port is already configured as a static port. " +
                 ClientAndDevice(*client, device));
        return;
    }
    // A dynamic port left without owner by an engine that stopped goes to whoever assigns it.
    const bool adopted = port && !port->Client();
    if (adopted)
        client->AllocatePort(*port);
    if (port && port->Client() != client) {
        Fail(r, TVPFailReason::NotClientsPort, "COMMS",
             "Unable to assign port. Port device " + Q(device) + " not allocated to client " +
                 Q(client->Name));
        return;
    }
    bool created = false;
    if (!port) {
        auto made = std::make_unique<TVPort>(e_.settings_.DefaultPhrasesLocation);
        made->PortID = device;
        made->PortNo = device;
        made->Static = false;
        made->PortList = &ports;
        port = made.get();
        ports.AddDynamic(device, std::move(made));
        client->AllocatePort(*port);
        created = true;
    }
    if (port->Monitored) {
        Comms({"COMMS", "Port already monitored."});
        r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
        r.Server.VPSendPortService(r.ClientID, r.InvokeID, port->InService, port->PortNo);
        return;
    }
    port->InvokeIDs.AssignPort = r.InvokeID;
    port->InvokeIDs.ClientID = r.ClientID;
    Comms({"COMMS", "MonitorDevice(" + platform::logEscape(port->PortNo) + ")."});
    calls_.Assigning = port;
    calls_.ServiceHeld = false;
    const CTVError m = e_.voice_ ? e_.voice_->MonitorDevice(port->PortNo) : CTVError::CTVERROR_NOCTLOGIN;
    const bool held = calls_.ServiceHeld && calls_.Assigning == port;
    calls_.Assigning = nullptr;
    calls_.ServiceHeld = false;
    if (m != CTVError::CTVERROR_SUCCESS) {
        // Nothing of a refused request stays behind: a port made for it goes again.
        const std::string no = port->PortNo, id = port->PortID;
        if (created) {
            calls_.FreeDynamicPort(*port);
        } else {
            port->InvokeIDs.AssignPort = -1;
            if (adopted) {
                client->Ports.Delete(client->Ports.IndexOfObject(port));
                port->SetClient(nullptr);
            }
        }
        Fail(r, TVPFailReason::General, "CT",
             std::string("Unable to assign port. Monitor device failure: \"") + GetCTVErrorName(m) +
                 "\", Port " + Q(no) + ", Device " + Q(id) + ".");
        return;
    }
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    if (held) {
        r.Server.VPSendPortService(r.ClientID, port->InvokeIDs.AssignPort, port->InService, port->PortNo);
        port->InvokeIDs.AssignPort = -1;
    }
}

TVPort* TVPRequests::OwnDynamicPort(TRequest& r, TClient& client, const std::string& op) {
    const std::string& device = r.Fields.PortDevice;
    const std::string where = ClientAndDevice(client, device);
    if (device.empty()) {
        Fail(r, TVPFailReason::BadPortDevice, "COMMS", op + ". Unable to get port. " + where);
        return nullptr;
    }
    TVoicePortList& ports = e_.db_.VoicePorts;
    const int i = ports.Find(device);
    if (i < 0) {
        Fail(r, TVPFailReason::BadPortDevice, "COMMS", op + ". Port not found. " + where);
        return nullptr;
    }
    TVPort* port = ports.Port(i);
    if (port->Static) {
        Fail(r, TVPFailReason::WrongPortKind, "COMMS",
             op + ". Port is configured as a static port. " + where);
        return nullptr;
    }
    if (port->Client() != &client) {
        Fail(r, TVPFailReason::NotClientsPort, "COMMS",
             op + ". Port device " + Q(device) + " not allocated to client " + Q(client.Name));
        return nullptr;
    }
    return port;
}

void TVPRequests::RQ_UnAssignPort(TRequest& r) {
    TClient* client = Client(r, "Unable to unassign port", false, false);
    if (!client)
        return;
    TVPort* own = OwnDynamicPort(r, *client, "Unable to unassign port");
    if (!own)
        return;
    TVPort& port = *own;
    if (const int mine = client->Ports.IndexOfObject(&port); mine >= 0)
        client->Ports.Delete(mine);
    port.SetClient(nullptr);
    if (port.Monitored && e_.voice_) {
        const CTVError u = e_.voice_->UnmonitorDevice(port.PortNo);
        if (u != CTVError::CTVERROR_SUCCESS)
            e_.LogLayerError("CT", std::string("Unable to unassign port. UnMonitor device failure: \"") +
                                       GetCTVErrorName(u) + "\", Port " + Q(port.PortNo) + ", Device " +
                                       Q(port.PortID) + ".");
    }
    calls_.FreeDynamicPort(port);
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
}

void TVPRequests::RQ_PortAnswer(TRequest& r) {
    TClient* client = Client(r, "Unable to answer port call", false, false);
    if (!client)
        return;
    TVPort* own = OwnDynamicPort(r, *client, "Unable to answer port call");
    if (!own)
        return;
    TVPort& port = *own;
    const std::string where = ClientAndDevice(*client, port.PortNo);
    if (port.Calls.Count() == 0) {
        Fail(r, TVPFailReason::NoActiveCall, "COMMS",
             "Unable to answer port call. Port has no calls. " + where);
        return;
    }
    TPortCall* first = port.Calls.Item(0);
    if (!first) {
        Fail(r, TVPFailReason::NoActiveCall, "COMMS",
             "Unable to answer port call. Port has no call. " + where);
        return;
    }
    const auto ringing = static_cast<uint32_t>(CTVDeviceEvent::CTVDEVICEEVENT_RINGINGIN);
    TPortCall* chosen = first;
    if (first->LastEvent != ringing) {
        e_.LogLayerError("COMMS", "Unable to answer port call. Call is in wrong state. " + where +
                                      ", Call State \"" + GetCTVDeviceEventName(first->LastEvent) +
                                      "\", CallID " + Q(first->CallID));
        chosen = nullptr;
        for (int c = 1; c < port.Calls.Count() && !chosen; ++c)
            if (port.Calls.Item(c)->LastEvent == ringing)
                chosen = port.Calls.Item(c);
        if (!chosen) {
            Fail(r, TVPFailReason::NoCallInState, "COMMS", "No port call available to answer. " + where);
            return;
        }
        e_.LogLayerError("COMMS", "Changing active call. " + where + ", New Active Call CallID " +
                                      Q(chosen->CallID) + ", Current Active Call CallID " + Q(first->CallID));
        port.ActiveCall = chosen;
    }
    const CTVError a = e_.voice_ ? e_.voice_->Answer(port.PortNo, chosen->ID) : CTVError::CTVERROR_NOCTLOGIN;
    if (a != CTVError::CTVERROR_SUCCESS) {
        Fail(r, TVPFailReason::General, "CT",
             std::string("Unable to answer port call. Answer call failure: \"") + GetCTVErrorName(a) +
                 "\", Port " + Q(port.PortNo) + ", Device " + Q(port.PortID) + ", CallID " +
                 Q(chosen->CallID));
        return;
    }
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
}

void TVPRequests::RQ_GetPortDevices(TRequest& r) {
    TClient* client = Client(r, "Unable to get port devices", false, false);
    if (!client)
        return;
    const auto& statics = e_.db_.VoicePorts.StaticPorts();
    if (statics.Count() == 0) {
        Fail(r, TVPFailReason::NoVoicePorts, "COMMS",
             "Unable to get port devices. No voice ports. Client " + Q(client->Name) + ".");
        return;
    }
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    for (int i = 0; i < statics.Count(); ++i)
        r.Server.VPSendPortDeviceItem(r.ClientID, r.InvokeID, statics.Item(i)->PortID);
    Comms({"COMMS", "Get Port Devices", "Client: " + platform::logEscape(client->Name),
           "TransNo: " + std::to_string(r.InvokeID), "Total Ports: " + std::to_string(statics.Count())});
}

} // namespace voiceserver
