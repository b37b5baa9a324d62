/*
 * Runs one client connection to the server on an event loop, turning method calls into request
 * records and incoming records into numbered events. A request checks the connection or login
 * state, takes a fresh ID, builds its record and sends it; the answer arrives later through
 * ReceiveMessage, which decodes it into records_, copies the fields into p_ and raises an event.
 * Since p_ and records_ are reused from one record to the next, a handler should read what it
 * needs before it returns. Login has to follow a connection, and many requests need a login. A
 * separate worker thread can test whether another server accepts connections and posts its result
 * back to the agent's loop.
 */
#include "console/agent/qdx_agent.h"

#include <cstring>
#include <stdexcept>

#include "serverlink/records/field_io.h"
#include "serverlink/records/qdx_requests.h"
#include "serverlink/records/secure_text.h"
#include "serverlink/trace_log.h"

namespace console::agent {

using namespace serverlink;

// --- construction ----------------------------------------------------------------------

TQDXAgent::TQDXAgent(platform::EventLoop* loop)
    : loop_(platform::EventLoop::givenOrCurrent(loop)), alive_(std::make_shared<TQDXAgent*>(this)) {
    if (!loop_)
        throw std::logic_error("TQDXAgent needs an event loop");
    // The loop is checked before this point because the client is built on it. The handlers below
    // capture this, which is why the destructor detaches the connection and error handlers before
    // it disconnects.
    client_ = std::make_unique<TGenericIPClient>(loop_);
    client_->SetOnError([this](TGenericIPClient&, TErrorEvent kind) { clientError(kind); });
    client_->SetOnConnectionInfo([this](TGenericIPClient&, TConnectionNotify info) { connectionInfo(info); });
    client_->SetOnReceive(
        [this](TGenericIPClient&, const char* data, size_t size) { ReceiveMessage(data, size); });
    client_->SetConnectionType(TConnectionType::cctNonBlocking);
    // Reading and writing get the same format and size. The probe's client leaves these unset, as
    // it only opens and closes a connection and exchanges no records.
    client_->SetReadMessageFormatType(TMessageFormatType::mftDWORD);
    client_->SetReadMessageFormatSize(4);
    client_->SetWriteMessageFormatType(TMessageFormatType::mftDWORD);
    client_->SetWriteMessageFormatSize(4);
}

// The order matters: events are silenced and the alive marker dropped before the wait for the
// probe, because that wait serves the loop and may run the task the probe has posted. With alive_
// gone, that task finds no agent and returns.
TQDXAgent::~TQDXAgent() {
    onEvent_ = nullptr; // nothing is reported while the agent goes
    alive_.reset();
    // Moved into a local so that probe_ is already empty while the wait runs other loop tasks. The
    // thread object itself is destroyed at the end of this block.
    if (auto thread = std::move(probe_)) {
        thread->terminate();
        thread->waitFor();
    }
    if (client_) {
        // Detached before Disconnect, which could otherwise report the closing link through
        // connectionInfo and reset the state of an agent that is being destroyed.
        client_->SetOnConnectionInfo(nullptr);
        client_->SetOnError(nullptr);
        client_->Disconnect();
        client_.reset();
    }
}

// The client is given a trace handler only while someone listens, and setting an empty handler
// takes it away again. The client must exist, as it is used without a check.
void TQDXAgent::SetOnDebugEvent(TDebugEvent h) {
    onDebug_ = std::move(h);
    if (onDebug_)
        client_->SetOnTrace([this](TGenericIPClient&, const std::string& t) { debug(t); });
    else
        client_->SetOnTrace(nullptr);
}

void TQDXAgent::debug(const std::string& text) {
    if (onDebug_)
        onDebug_(this, text);
}

void TQDXAgent::error(const std::string& text) {
    if (onError_)
        onError_(this, text);
}

// Each event leaves through here. A null sender stands for the agent itself; the probe result
// passes its thread instead. Callers fill p_ first, because the handler gets just the sender and
// the event number and reads the rest from the properties.
void TQDXAgent::raise(int32_t event, const void* sender) {
    if (!onEvent_)
        return;
    try {
        onEvent_(sender ? sender : this, event);
    } catch (const std::exception& e) {
        // The owner's fault must not take the link down with it.
        debug(TraceFields({"VSQDXAGT", "OnQDXAgentEvent", std::to_string(event), "Exception"}) + " " +
              e.what());
    } catch (...) {
        debug(TraceFields({"VSQDXAGT", "OnQDXAgentEvent", std::to_string(event), "Exception"}));
    }
}

// --- connection --------------------------------------------------------------------------

int32_t TQDXAgent::QDXConnect(int32_t addressType, const std::string& server, uint16_t port) {
    loop_->assertLoopThread();
    try {
        if (!client_ || p_.Connected)
            return kNotSent;
        return client_->Connect(addressType, server, port);
    } catch (...) {
        return kNotSent;
    }
}

// Returns once the client has taken the request. The login and connection state is cleared in
// connectionInfo, when the client reports the link as down, and not here.
int32_t TQDXAgent::QDXDisconnect() {
    loop_->assertLoopThread();
    try {
        if (!client_)
            return kNotSent;
        return client_->Disconnect();
    } catch (...) {
        return kNotSent;
    }
}

// Builds a fresh property set, copies over what must survive and swaps it in, so a property not
// named here returns to its default. That is how LoggedIn, the login name and the extension are
// cleared. A new property that must outlive a logout or a lost link needs its own line in this
// list.
void TQDXAgent::resetLogin(bool keepConnection) {
    TQDXAgentProperties fresh;
    // A logout leaves the link open and passes true, which keeps the server details. A lost or
    // closed link passes false and drops them.
    if (keepConnection) {
        fresh.Connected = p_.Connected;
        fresh.ServerName = p_.ServerName;
        fresh.ServerPort = p_.ServerPort;
    }
    // What a reset leaves alone.
    fresh.ReasonCode = p_.ReasonCode;
    fresh.InvokeIdentifier = p_.InvokeIdentifier;
    fresh.QDXInd = p_.QDXInd;
    fresh.HotDeskingInd = p_.HotDeskingInd;
    fresh.SupervisorInd = p_.SupervisorInd;
    fresh.WallboardInd = p_.WallboardInd;
    fresh.WallboardDisableInd = p_.WallboardDisableInd;
    fresh.QueueStatusInd = p_.QueueStatusInd;
    fresh.SetNotReadyInd = p_.SetNotReadyInd;
    fresh.ForwardingChangeInd = p_.ForwardingChangeInd;
    fresh.WEBInd = p_.WEBInd;
    fresh.ConsoleInd = p_.ConsoleInd;
    fresh.CampaignInd = p_.CampaignInd;
    fresh.MailInd = p_.MailInd;
    fresh.VoiceInd = p_.VoiceInd;
    fresh.ScriptInd = p_.ScriptInd;
    fresh.DisableCallControl = p_.DisableCallControl;
    fresh.BespokeAppInd = p_.BespokeAppInd;
    fresh.ClearHeldCallsInd = p_.ClearHeldCallsInd;
    fresh.EventItemType = p_.EventItemType;
    fresh.EventPriority = p_.EventPriority;
    fresh.EventCompletion_Ind = p_.EventCompletion_Ind;
    fresh.EventCompletion_Timeout = p_.EventCompletion_Timeout;
    fresh.EventCompletion_Required_1 = p_.EventCompletion_Required_1;
    fresh.EventCompletion_Required_2 = p_.EventCompletion_Required_2;
    fresh.EventCompletion_Required_3 = p_.EventCompletion_Required_3;
    fresh.EventCompletion_Group_1 = p_.EventCompletion_Group_1;
    fresh.EventCompletion_Group_2 = p_.EventCompletion_Group_2;
    fresh.EventCompletion_Group_3 = p_.EventCompletion_Group_3;
    p_ = std::move(fresh);
    // Call packets belong to the session that delivered them, so GetCallPacket must find nothing
    // after a reset.
    packets_.clear();
    packetsValid_ = false;
}

void TQDXAgent::connectionInfo(TConnectionNotify info) {
    if (info == TConnectionNotify::ciConnected) {
        p_.Connected = true;
        // The address and port are read back from the client rather than remembered from
        // QDXConnect, so they describe the link that was actually made.
        p_.ServerName = client_->MachineAddress();
        p_.ServerPort = client_->MachinePort();
        p_.ReasonCode = QDXCS_CONNECTED;
    } else {
        // The reset comes first because it carries the old ReasonCode over; the new reason is then
        // written on top. In the other order the result would be the same for this field, but
        // anything else set before the reset would be lost.
        resetLogin(false);
        p_.ReasonCode = info == TConnectionNotify::ciDisconnected ? QDXCS_DISCONNECTED : QDXCS_CONNECTIONLOST;
    }
    raise(kEventConnection);
    error(TraceFields({"CCIE:", "Info:" + std::to_string(static_cast<int>(info))}));
}

// Logs each client error, but raises an event only for a failed connect or a failed disconnect.
// Both use the same event as connectionInfo, so a handler tells them apart by ReasonCode.
// Connected is not touched here; connectionInfo alone sets it true.
void TQDXAgent::clientError(TErrorEvent kind) {
    const std::string line = TraceFields({"VSQDXAGT", "ClientErrorEvent", errorEventName(kind)});
    try {
        debug(line);
        error("\"CEE:\",\"Err:" + line + "\"");
        if (kind == TErrorEvent::eeConnect) {
            p_.ServerName.clear();
            p_.ServerPort = 0;
            p_.ReasonCode = QDXCS_CONNECTIONFAIL;
            raise(kEventConnection);
        } else if (kind == TErrorEvent::eeDisconnect) {
            p_.ReasonCode = QDXCS_DISCONNECTERROR;
            raise(kEventConnection);
        }
    } catch (const std::exception& e) {
        error("\"CEE:\",\"Err:" + line + ",E:" + e.what() + "\"");
    }
}

// --- requests ----------------------------------------------------------------------------

bool TQDXAgent::meets(TNeed need) const {
    switch (need) {
    case TNeed::Connected:
        return client_ && p_.Connected;
    case TNeed::LoggedIn:
        return client_ && p_.LoggedIn;
    default:
        return true;
    }
}

bool TQDXAgent::sendRecord(const std::string& record) {
    return client_ && client_->Send(record.data(), record.size());
}

// The common path of nearly all requests. The check runs before an ID is taken, so a refused call
// uses none up, while a failed build or send does. invokeID stays 0 unless the record was sent,
// and notMet lets a caller choose between kNotSent and kNotConnected for an unmet need. The
// builder runs before this returns, which is why the lambdas can capture their arguments by
// reference.
template <class Build>
int32_t TQDXAgent::request(int32_t& invokeID, TNeed need, int32_t notMet, Build build) {
    loop_->assertLoopThread();
    invokeID = 0;
    try {
        if (!meets(need))
            return notMet;
        const int32_t id = counters_.NextInvokeID();
        if (!sendRecord(build(id)))
            return kNotSent;
        // Handed out only after the send succeeded. The caller matches it with InvokeIdentifier
        // when the answer is announced.
        invokeID = id;
        return kSent;
    } catch (...) {
        invokeID = 0;
        return kNotSent;
    }
}

// Follows the same steps as request but keeps the record in its own variable, so that its bytes
// can be wiped afterwards. request builds the record as a temporary, which would be released with
// the password data still in memory.
int32_t TQDXAgent::ConsoleAgentLogin(int32_t& invokeID, const std::string& loginName,
                                     const std::string& password, uint8_t flag, const std::string& extension,
                                     int32_t agentType) {
    invokeID = 0;
    if (!meets(TNeed::Connected))
        return kNotSent;
    int32_t rc = kNotSent;
    // Declared outside the try block so that the wipe below reaches it on every path, including a
    // send that fails or throws.
    std::string record;
    try {
        const int32_t id = counters_.NextInvokeID();
        record = buildLogin(id, loginName, password, flag, extension, agentType);
        if (sendRecord(record)) {
            invokeID = id;
            rc = kSent;
        }
    } catch (...) {
        rc = kNotSent;
    }
    wipeString(record); // it holds the scrambled password
    // Remembered only when the record went out, so a failed attempt does not replace the values of
    // an earlier one. loginReply copies the name and the agent type from here into the properties.
    if (rc == kSent) {
        // Kept for the reply; the password is not.
        sentLoginName_ = loginName;
        sentExtension_ = extension;
        sentAgentType_ = correctedAgentType(agentType);
    }
    return rc;
}

int32_t TQDXAgent::ConsoleAgentLoginEx(int32_t& invokeID, const std::string& loginName,
                                       const std::string& password, const std::string& extension,
                                       int32_t agentType) {
    return ConsoleAgentLogin(invokeID, loginName, password, 2, extension, agentType);
}

int32_t TQDXAgent::QDXAgentLogout(int32_t& invokeID) {
    return request(invokeID, TNeed::LoggedIn, kNotSent,
                   [&](int32_t id) { return buildHeaderOnly(qdxrequest::ConsoleLogout, id); });
}

// Draws from a counter of its own, apart from the invoke IDs of other requests. A missing
// connection gives kNotConnected and a failed send kNotSent, so the caller can tell the two apart;
// keepAliveID is 0 in both cases.
int32_t TQDXAgent::KeepAliveRequest(int32_t& keepAliveID) {
    keepAliveID = 0;
    try {
        if (!meets(TNeed::Connected))
            return kNotConnected;
        const int32_t id = counters_.NextKeepAliveID();
        if (!sendRecord(makeKeepAliveRequest(id)))
            return kNotSent;
        keepAliveID = id;
        return kSent;
    } catch (...) {
        return kNotSent;
    }
}

// Uses the same record layout as the not-ready request, with the reason left empty; the request
// code makes the difference.
int32_t TQDXAgent::QDXAgentReady(int32_t& invokeID) {
    return request(invokeID, TNeed::LoggedIn, kNotSent,
                   [&](int32_t id) { return buildReadyState(request::AgentReady, id, ""); });
}

int32_t TQDXAgent::QDXAgentNotReady(int32_t& invokeID, const std::string& reason) {
    return request(invokeID, TNeed::LoggedIn, kNotSent,
                   [&](int32_t id) { return buildReadyState(request::AgentNotReady, id, reason); });
}

int32_t TQDXAgent::GetServerInformation(int32_t& invokeID) {
    return request(invokeID, TNeed::Connected, kNotSent,
                   [&](int32_t id) { return buildHeaderOnly(qdxrequest::ServerInformation, id); });
}

int32_t TQDXAgent::AmendContactDetails(int32_t& invokeID, const std::string& contactRef, int32_t contactType,
                                       const std::string& userRef, const std::string& sourceRef,
                                       const std::string& sourceIdentifier, const std::string& category,
                                       const std::string& ruleRef) {
    return request(invokeID, TNeed::LoggedIn, kNotSent, [&](int32_t id) {
        return buildContactDetails(id, contactRef, contactType, userRef, sourceRef, sourceIdentifier,
                                   category, ruleRef);
    });
}

int32_t TQDXAgent::QDXDeleteContactDetails(int32_t& invokeID, const std::string& contactRef) {
    return request(invokeID, TNeed::LoggedIn, kNotSent, [&](int32_t id) {
        return buildReference(qdxrequest::DeleteContactHeader, id, contactRef);
    });
}

int32_t TQDXAgent::QDXAmendContactNumber(int32_t& invokeID, const std::string& numberRef,
                                         const std::string& contactRef, int32_t deviceType,
                                         const std::string& deviceNumber, const std::string& sourceType) {
    return request(invokeID, TNeed::LoggedIn, kNotSent, [&](int32_t id) {
        return buildContactNumber(id, numberRef, contactRef, deviceType, deviceNumber, sourceType);
    });
}

int32_t TQDXAgent::QDXDeleteContactNumber(int32_t& invokeID, const std::string& numberRef) {
    return request(invokeID, TNeed::LoggedIn, kNotSent, [&](int32_t id) {
        return buildReference(qdxrequest::DeleteContactNumber, id, numberRef);
    });
}

int32_t TQDXAgent::QDXAmendContactInformation(int32_t& invokeID, const std::string& infoRef,
                                              const std::string& contactRef, const std::string& absentMessage,
                                              const std::string& information) {
    return request(invokeID, TNeed::LoggedIn, kNotSent, [&](int32_t id) {
        return buildContactInformation(id, infoRef, contactRef, absentMessage, information);
    });
}

int32_t TQDXAgent::QDXDeleteContactInformation(int32_t& invokeID, const std::string& infoRef) {
    return request(invokeID, TNeed::LoggedIn, kNotSent,
                   [&](int32_t id) { return buildReference(qdxrequest::DeleteContactInfo, id, infoRef); });
}

int32_t TQDXAgent::QDXGetConfigurationInfo(int32_t& invokeID, int32_t tableType, const std::string& startRef,
                                           int32_t count) {
    return request(invokeID, TNeed::LoggedIn, kNotSent,
                   [&](int32_t id) { return buildConfiguration(id, tableType, startRef, count); });
}

// Shared by the attach and delete calls. An empty label is refused here, before request is
// reached, so the invoke ID must be zeroed by hand to keep the rule that a failed call returns 0.
int32_t TQDXAgent::dataPacket(int32_t& invokeID, uint16_t code, const std::string& queueRef,
                              const std::string& device, int32_t callID, int32_t packetType,
                              const std::string& label, const std::string& data) {
    if (label.empty()) {
        invokeID = 0;
        return kNotSent;
    }
    return request(invokeID, TNeed::LoggedIn, kNotSent, [&](int32_t id) {
        return buildDataPacket(code, id, queueRef, device, callID, packetType, label, data);
    });
}

// A queued call is named by its queue, so the device stays empty. The calls without Queued in
// their name do the reverse: no queue, and the extension from the login reply as the device.
int32_t TQDXAgent::QDXQueuedCallAttachDataPacket(int32_t& invokeID, const std::string& queueRef,
                                                 int32_t callID, int32_t packetType, const std::string& label,
                                                 const std::string& data) {
    return dataPacket(invokeID, request::QueuedCallAttachDataPacket, queueRef, "", callID, packetType, label,
                      data);
}

int32_t TQDXAgent::QDXAttachDataPacket(int32_t& invokeID, int32_t callID, int32_t packetType,
                                       const std::string& label, const std::string& data) {
    return dataPacket(invokeID, request::AttachDataPacket, "", p_.Extension, callID, packetType, label, data);
}

// A delete is the attach record with another code and empty data, so the packet is named by its
// type and label and the data length goes out as 0.
int32_t TQDXAgent::QDXQueuedCallDeleteDataPacket(int32_t& invokeID, const std::string& queueRef,
                                                 int32_t callID, int32_t packetType,
                                                 const std::string& label) {
    return dataPacket(invokeID, request::QueuedCallDeleteDataPacket, queueRef, "", callID, packetType, label,
                      "");
}

int32_t TQDXAgent::QDXDeleteDataPacket(int32_t& invokeID, int32_t callID, int32_t packetType,
                                       const std::string& label) {
    return dataPacket(invokeID, request::DeleteDataPacket, "", p_.Extension, callID, packetType, label, "");
}

// The callers below differ in which fields they fill and in what they need. Those passing
// TNeed::None skip the local state check, so whether the record goes out rests on the client's
// Send alone.
int32_t TQDXAgent::callRecord(int32_t& invokeID, uint16_t code, TNeed need, const TCallRecordFields& f) {
    return request(invokeID, need, kNotSent, [&](int32_t id) { return buildCallRecord(code, id, f); });
}

int32_t TQDXAgent::QDXRouteCall(int32_t& invokeID, const std::string& queueRef, int32_t callID, int32_t type,
                                const std::string& destination) {
    TCallRecordFields f;
    f.QueueRef = queueRef;
    f.CallID = callID;
    f.Type = type;
    f.Device = destination;
    return callRecord(invokeID, request::RouteCall, TNeed::None, f);
}

int32_t TQDXAgent::QDXAcceptQueueCall(int32_t& invokeID, const std::string& queueRef, int32_t callID) {
    TCallRecordFields f;
    f.QueueRef = queueRef;
    f.CallID = callID;
    // The reference the server returned at login identifies this agent. It is why the call needs a
    // login: before one, there is no reference to send.
    f.ClientRef = p_.ClientReference;
    return callRecord(invokeID, request::AcceptQueueCall, TNeed::LoggedIn, f);
}

int32_t TQDXAgent::QDXDevicePickupCall(int32_t& invokeID, const std::string& device, int32_t callID) {
    TCallRecordFields f;
    f.CallID = callID;
    f.Device = device;
    return callRecord(invokeID, request::DevicePickupCall, TNeed::LoggedIn, f);
}

int32_t TQDXAgent::QDXDeviceDeallocateCall(int32_t& invokeID, const std::string& device, int32_t callID) {
    TCallRecordFields f;
    f.CallID = callID;
    f.Device = device;
    return callRecord(invokeID, request::DeviceDeallocateCall, TNeed::LoggedIn, f);
}

int32_t TQDXAgent::QDXRequestMoveCall(int32_t& invokeID, int32_t callID, const std::string& queueRef,
                                      const std::string& secondRef) {
    TCallRecordFields f;
    f.CallID = callID;
    f.QueueRef = queueRef;
    // The request names the agent's own extension as the device, while the queue and the second
    // reference come from the caller. The extension is read from the properties without a login
    // check, so before a login it holds whatever they contain.
    f.Device = p_.Extension;
    f.SecondRef = secondRef;
    return callRecord(invokeID, request::RequestMoveCall, TNeed::None, f);
}

int32_t TQDXAgent::QDXCallCompletion(int32_t& invokeID, const std::string& queueRef, int32_t callID,
                                     int32_t completionType, const std::string& destination) {
    TCallRecordFields f;
    f.QueueRef = queueRef;
    f.CallID = callID;
    f.Type = completionType;
    f.Device = destination;
    return callRecord(invokeID, request::CallCompletion, TNeed::None, f);
}

int32_t TQDXAgent::RequestParkCall(int32_t& invokeID, int32_t callID, const std::string& parkDevice,
                                   const std::string& queueRef, const std::string& parkGroupRef) {
    TCallRecordFields f;
    f.CallID = callID;
    // Two devices travel in this record: the agent's own extension first, then the park device.
    f.Device = p_.Extension;
    f.SecondDevice = parkDevice;
    f.QueueRef = queueRef;
    f.SecondRef = parkGroupRef;
    return callRecord(invokeID, request::RequestParkCall, TNeed::None, f);
}

int32_t TQDXAgent::DeleteQueuedDataCall(int32_t& invokeID, const std::string& queueRef, int32_t callID) {
    TCallRecordFields f;
    f.QueueRef = queueRef;
    f.CallID = callID;
    return callRecord(invokeID, request::DeleteQueuedDataCall, TNeed::None, f);
}

// The flag is read as yes for 'Y' or 'y' and as no for anything else, so the record carries only
// 'Y' or 'N'.
int32_t TQDXAgent::QDXAmendDirectoryGroupNumber(int32_t& invokeID, const std::string& entryRef,
                                                const std::string& groupRef, const std::string& numberRef,
                                                char flag) {
    return request(invokeID, TNeed::LoggedIn, kNotSent, [&](int32_t id) {
        return buildDirectoryGroupNumber(id, entryRef, groupRef, numberRef, flag == 'Y' || flag == 'y');
    });
}

int32_t TQDXAgent::QDXAssignAgentCallState(int32_t& invokeID, int32_t callID, int32_t state, int32_t reason) {
    return request(invokeID, TNeed::LoggedIn, kNotSent,
                   [&](int32_t id) { return buildAgentCallState(id, callID, state, reason, p_.Extension); });
}

int32_t TQDXAgent::AmendContactItem(int32_t& invokeID, const std::string& itemRef,
                                    const std::string& contactRef, const std::string& propertyRef,
                                    const std::string& propertyData, int32_t sequence) {
    return request(invokeID, TNeed::LoggedIn, kNotSent, [&](int32_t id) {
        return buildContactItem(id, itemRef, contactRef, propertyRef, propertyData, sequence);
    });
}

int32_t TQDXAgent::DeleteContactItem(int32_t& invokeID, const std::string& itemRef) {
    return request(invokeID, TNeed::LoggedIn, kNotSent,
                   [&](int32_t id) { return buildReference(qdxrequest::DeleteContactItem, id, itemRef); });
}

int32_t TQDXAgent::QDXAmendSpeedDials(int32_t& invokeID, const std::string& speedDialRef,
                                      const std::string& owner, const std::string& number,
                                      const std::string& name, const std::string& company) {
    return request(invokeID, TNeed::LoggedIn, kNotSent, [&](int32_t id) {
        return buildSpeedDial(id, speedDialRef, owner, number, name, company);
    });
}

int32_t TQDXAgent::QDXDeleteSpeedDials(int32_t& invokeID, const std::string& speedDialRef) {
    return request(invokeID, TNeed::LoggedIn, kNotSent,
                   [&](int32_t id) { return buildReference(request::DeleteSpeedDials, id, speedDialRef); });
}

// The single path for the call operations below. An empty device means the agent's own extension,
// which is looked up when the record is built. The value -1 fills a call slot that is not used,
// and kNoNumber marks an operation that carries no number.
int32_t TQDXAgent::callControl(int32_t& invokeID, const std::string& device, int32_t op, int32_t extra,
                               int32_t primary, int32_t secondary, const std::string& number) {
    return request(invokeID, TNeed::LoggedIn, kNotSent, [&](int32_t id) {
        return buildCallControl(id, device.empty() ? p_.Extension : device, op, extra, primary, secondary,
                                number);
    });
}

int32_t TQDXAgent::AnswerCall(int32_t& id, const std::string& device, int32_t callID) {
    return callControl(id, device, callop::Answer, 0, callID, -1, kNoNumber);
}
int32_t TQDXAgent::ClearCall(int32_t& id, const std::string& device, int32_t callID) {
    return callControl(id, device, callop::Clear, 0, callID, -1, kNoNumber);
}
int32_t TQDXAgent::RetrieveCall(int32_t& id, const std::string& device, int32_t callID) {
    return callControl(id, device, callop::Retrieve, 0, callID, -1, kNoNumber);
}
// No call exists yet, so both call slots hold -1 and only the number says what to do.
int32_t TQDXAgent::MakeCall(int32_t& id, const std::string& device, const std::string& number) {
    return callControl(id, device, callop::Make, 0, -1, -1, number);
}
// The second argument goes out as the primary call and the first as the secondary one: with callA
// 11 and callB 12 the record holds 12 at offset 60 and 11 at 64. ConferenceCall and AlternateCall
// use the same order, so keep the three alike.
int32_t TQDXAgent::DirectTransfer(int32_t& id, const std::string& device, int32_t callA, int32_t callB) {
    return callControl(id, device, callop::DirectTransfer, 0, callB, callA, kNoNumber);
}
// Needs one existing call and a number, so the secondary slot stays -1. The blind and conference
// transfers send the same fields and differ only in the operation.
int32_t TQDXAgent::ConsultationTransfer(int32_t& id, const std::string& device, int32_t callID,
                                        const std::string& number) {
    return callControl(id, device, callop::ConsultationTransfer, 0, callID, -1, number);
}
int32_t TQDXAgent::BlindTransfer(int32_t& id, const std::string& device, int32_t callID,
                                 const std::string& number) {
    return callControl(id, device, callop::BlindTransfer, 0, callID, -1, number);
}
int32_t TQDXAgent::ConferenceCall(int32_t& id, const std::string& device, int32_t callA, int32_t callB) {
    return callControl(id, device, callop::Conference, 0, callB, callA, kNoNumber);
}
int32_t TQDXAgent::AlternateCall(int32_t& id, const std::string& device, int32_t callA, int32_t callB) {
    return callControl(id, device, callop::Alternate, 0, callB, callA, kNoNumber);
}
// The value travels in the extra field, which the other operations, apart from GenerateDigit, send
// as 0.
int32_t TQDXAgent::RecordCall(int32_t& id, const std::string& device, int32_t callID, int32_t value) {
    return callControl(id, device, callop::Record, value, callID, -1, kNoNumber);
}
int32_t TQDXAgent::ConferenceTransfer(int32_t& id, const std::string& device, int32_t callID,
                                      const std::string& number) {
    return callControl(id, device, callop::ConferenceTransfer, 0, callID, -1, number);
}
// The digits use the number field and share its limit, so a string longer than 40 characters is
// cut when the record is built.
int32_t TQDXAgent::GenerateDigit(int32_t& id, const std::string& device, int32_t callID,
                                 const std::string& digits, int32_t value) {
    return callControl(id, device, callop::GenerateDigit, value, callID, -1, digits);
}
int32_t TQDXAgent::DialFAC(int32_t& id, const std::string& device, int32_t callID, const std::string& code) {
    return callControl(id, device, callop::DialFAC, 0, callID, -1, code);
}
int32_t TQDXAgent::DialCMC(int32_t& id, const std::string& device, int32_t callID, const std::string& code) {
    return callControl(id, device, callop::DialCMC, 0, callID, -1, code);
}

int32_t TQDXAgent::RequestModuleVersionInformation(int32_t& invokeID, const std::string& moduleName,
                                                   const std::string& version) {
    return request(invokeID, TNeed::Connected, kNotSent,
                   [&](int32_t id) { return buildModuleVersion(id, moduleName, version); });
}

int32_t TQDXAgent::SendXMLMessage(int32_t& invokeID, const std::string& messageRef,
                                  const std::string& queueRef, int32_t callID, const std::string& line2,
                                  const std::string& line3, const std::string& line4,
                                  const std::string& line5, const std::string& recipient,
                                  const std::string& pageGroupRef, uint8_t flag, int32_t value1,
                                  int32_t value2, const std::string& line1) {
    // The first line is the last parameter and has a field of its own, so the array is shifted:
    // line2 goes to index 0 and line5 to index 3.
    TPageMessageFields f;
    f.MessageRef = messageRef;
    f.QueueRef = queueRef;
    f.CallID = callID;
    f.Lines2to5[0] = line2;
    f.Lines2to5[1] = line3;
    f.Lines2to5[2] = line4;
    f.Lines2to5[3] = line5;
    f.Recipient = recipient;
    f.PageGroupRef = pageGroupRef;
    f.Flag = flag;
    f.Value1 = value1;
    f.Value2 = value2;
    f.Line1 = line1;
    // A missing connection is reported as kNotConnected here, where most requests answer kNotSent.
    // The other message and contact status calls do the same, and they need only the connection,
    // not a login.
    return request(invokeID, TNeed::Connected, kNotConnected,
                   [&](int32_t id) { return buildPageMessage(id, f); });
}

int32_t TQDXAgent::RecallXMLMessage(int32_t& invokeID, const std::string& transactionRef) {
    return request(invokeID, TNeed::Connected, kNotConnected,
                   [&](int32_t id) { return buildReference(request::RecallXMLMessage, id, transactionRef); });
}

// The expiry is passed on as a double and reaches the record bit for bit, without rounding or
// conversion.
int32_t TQDXAgent::AmendContactStatus(int32_t& invokeID, const std::string& statusRef,
                                      const std::string& contactRef, const std::string& presenceRef,
                                      const std::string& notes, double expiry,
                                      const std::string& alternateNumber) {
    return request(invokeID, TNeed::Connected, kNotConnected, [&](int32_t id) {
        return buildContactStatus(id, statusRef, contactRef, presenceRef, notes, expiry, alternateNumber);
    });
}

int32_t TQDXAgent::DeleteContactStatus(int32_t& invokeID, const std::string& statusRef) {
    return request(invokeID, TNeed::Connected, kNotConnected,
                   [&](int32_t id) { return buildReference(request::DeleteContactStatus, id, statusRef); });
}

int32_t TQDXAgent::QDXSetQueueEmergencyStatus(int32_t& invokeID, const std::string& queueRef,
                                              bool emergency) {
    return request(invokeID, TNeed::LoggedIn, kNotSent,
                   [&](int32_t id) { return buildQueueEmergency(id, queueRef, emergency); });
}

// --- receiving ---------------------------------------------------------------------------

namespace {

// Configuration kinds the console takes in (plus the start and end of a download).
bool consoleKind(int32_t kind) {
    static constexpr int32_t kinds[] = {1,  2,  3,  4,  6,  8,  12, 13, 14, 15, 16,  17, 18, 19,
                                        20, 21, 25, 26, 27, 29, 30, 31, 32, 33, 34,  35, 36, 40,
                                        41, 44, 45, 47, 48, 51, 52, 53, 55, 56, 100, 101};
    for (int32_t k : kinds)
        if (k == kind)
            return true;
    return false;
}

} // namespace

// Cuts the received bytes into records, decodes each into records_ and announces the parts. One
// record can lead to several announcements, since the decoder calls back for each part it finds.
// The view does not copy the data, so the buffer must stay valid until the walk ends, handlers
// included.
void TQDXAgent::ReceiveMessage(const char* data, size_t size) {
    if (onDebug_)
        debug(TraceFields({"VSQDXAGT", "ClientReceiveEvent", std::to_string(size)}));
    // Chosen once for the whole message. Without a debug handler the sink is empty.
    const TTraceSink trace = onDebug_ ? TTraceSink([this](const std::string& t) { debug(t); }) : TTraceSink();
    walkRecords(
        std::string_view(data, size),
        [&](const TRecordView& view) {
            try {
                records_.decode(
                    view, [&](const TDecodedRecord& d) { announce(d); }, trace);
            } catch (const std::exception& e) {
                // The rest of this message cannot be trusted; the walk drops it.
                debug(TraceFields({"VSQDXAGT", "ClientReceiveEvent", "Exception"}) + " " + e.what());
                error(TraceFields({"CRE:", std::string("E:") + e.what()}));
                throw;
            }
        },
        trace);
}

// Takes over the result of a login. The same event is raised for success and failure, so a handler
// checks LoggedIn and finds the result in EventInstigator. On failure the detail fields below are
// left as they were.
void TQDXAgent::loginReply(const TRecordView& v) {
    const TQDXLoginReply& r = records_.LoginReply;
    p_.EventType = kEventLogin;
    p_.InvokeIdentifier = v.Header.InvokeID;
    p_.EventInstigator = r.Result;
    p_.LoggedIn = r.LoggedIn();
    if (p_.LoggedIn) {
        p_.ClientReference = r.AgentReference;
        // The name and phone type come from the values remembered when the request was sent; the
        // fields around them come from the reply.
        p_.LoginName = sentLoginName_;
        p_.Extension = r.Extension;
        p_.ExtensionPhoneType = sentAgentType_;
        p_.FullName = r.FullName;
        p_.DDI = r.DDI;
        p_.VirtualDDI = r.VirtualDDI;
        p_.Security = r.Security;
        p_.InternalDeviceDigits = r.InternalDeviceDigits;
        p_.ExternalPrefix = r.ExternalPrefix;
        p_.RemoteAccessNo = r.RemoteAccessNo;
        p_.DeviceConfiguration = r.DeviceConfiguration;
        p_.CallDeliveryMode = r.CallDeliveryMode;
        p_.RemoteProcessing = r.RemoteProcessing;
        p_.DefaultForwardNoAnswerDelay = r.DefaultForwardNoAnswerDelay;
        p_.WebDirDefaultBranch = r.WebDirDefaultBranch;
        p_.WebDirDefaultDept = r.WebDirDefaultDept;
        p_.WebDirWindowsLogin = r.WebDirWindowsLogin;
        p_.WebDirExtension = r.WebDirExtension;
        using F = TQDXFeature;
        // The indicators are set one by one because resetLogin deliberately keeps them over a
        // logout. Each successful login must therefore overwrite them, or an indicator from the
        // previous agent would stay.
        p_.QDXInd = r.feature(F::QDXInd);
        p_.HotDeskingInd = r.feature(F::HotDeskingInd);
        p_.WEBInd = r.feature(F::WEBInd);
        p_.SupervisorInd = r.feature(F::SupervisorInd);
        p_.WallboardInd = r.feature(F::WallboardInd);
        p_.WallboardDisableInd = r.feature(F::WallboardDisableInd);
        p_.QueueStatusInd = r.feature(F::QueueStatusInd);
        p_.SetNotReadyInd = r.feature(F::SetNotReadyInd);
        p_.ForwardingChangeInd = r.feature(F::ForwardingChangeInd);
        p_.ClearHeldCallsInd = r.feature(F::ClearHeldCallsInd);
        p_.ConsoleInd = r.feature(F::ConsoleInd);
        p_.CampaignInd = r.feature(F::CampaignInd);
        p_.MailInd = r.feature(F::MailInd);
        p_.VoiceInd = r.feature(F::VoiceInd);
        p_.ScriptInd = r.feature(F::ScriptInd);
        p_.DisableCallControl = r.feature(F::DisableCallControl);
        p_.BespokeAppInd = r.feature(F::BespokeAppInd);
    }
    raise(kEventLogin);
}

void TQDXAgent::logoutReply(const TRecordView& v) {
    // The reset replaces the whole property set, so the event fields have to be written after it.
    // Written before, EventType and EventInstigator would return to their defaults before the
    // handler ran.
    const int32_t instigator = records_.LogoutReply.Result;
    resetLogin(true);
    p_.EventType = kEventLogin;
    p_.InvokeIdentifier = v.Header.InvokeID;
    p_.EventInstigator = instigator;
    // Logout reports through the login event; LoggedIn, cleared by the reset, shows which of the
    // two happened. The link stays up, so the agent can log in again without connecting.
    raise(kEventLogin);
}

// Receives each decoded part and turns it into an event. Configuration parts go first, then login
// and logout, then the rest by code. The event number names the record; EventType is a second
// value that some branches leave unchanged, so a handler should go by the event number.
// EventObject, where it is set, points into the agent's own storage, which a later record of the
// same kind can overwrite.
void TQDXAgent::announce(const TDecodedRecord& d) {
    namespace qc = qdxcode;
    const TRecordView& v = d.View;
    const uint16_t code = v.Header.Code;
    const TQDXRecordSet& s = records_;

    if (d.Kind != 0) { // a configuration row, or the start or end of a download
        if (!consoleKind(d.Kind))
            return;
        p_.InvokeIdentifier = v.Header.InvokeID;
        p_.EventType = d.Kind;
        // Points at the decoded row inside records_, looked up by the record code. A handler that
        // wants to keep the row must copy it.
        p_.EventObject = s.ConfigurationObject(code);
        raise(kEventConfiguration);
        return;
    }
    if (code == qc::Login)
        return loginReply(v);
    if (code == qc::Logout)
        return logoutReply(v);
    // Dropped before the invoke ID is copied, so this record leaves the properties exactly as they
    // were.
    if (code == qc::ClientCallInformation96)
        return; // not a console record
    p_.InvokeIdentifier = v.Header.InvokeID;
    switch (code) {
    case qc::Confirmation:
        // Confirmation uses type 2 and reason 0; failure uses type 3 and the server's reason.
        // RequestDataReply below follows the same pairs, so handlers can treat both kinds of
        // answer alike.
        p_.EventType = 2;
        p_.ReasonCode = 0;
        p_.EventIndicator = false;
        raise(kEventConfirmation);
        break;
    case qc::Failure:
        p_.EventType = 3;
        p_.ReasonCode = s.Failure.ReasonCode;
        p_.EventIndicator = false;
        raise(kEventFailure);
        break;
    case qc::OnlineConfirmation:
        p_.ReasonCode = 0;
        p_.EventAgentReference = s.OnlineConfirmation.UniqueRef;
        raise(kEventConfirmation);
        break;
    case qc::ItemLocation:
        p_.EventType = 2;
        p_.EventItemType = s.ItemLocation.ItemType;
        p_.EventLocation = s.ItemLocation.Location;
        raise(kEventConfirmation);
        break;
    case qc::RequestDataReply:
        // The indicator says whether the reply carried text. Without text, the name and reference
        // keep their earlier values, so a handler must check the indicator before it reads them.
        p_.EventIndicator = s.RequestDataReply.HasText;
        if (s.RequestDataReply.HasText) {
            p_.EventName = s.RequestDataReply.Text;
            p_.EventAgentReference = s.RequestDataReply.Text;
        }
        // One record code covers both outcomes: a result of 1 becomes a confirmation, anything
        // else a failure with its reason.
        if (s.RequestDataReply.Result == 1) {
            p_.EventType = 2;
            p_.ReasonCode = 0;
            raise(kEventConfirmation);
        } else {
            p_.EventType = 3;
            p_.ReasonCode = s.RequestDataReply.FailureReason;
            raise(kEventFailure);
        }
        break;
    case qc::ClientCallInformation: {
        // Call data arrives in two decoded structures: the header with status and packet count,
        // and the call details. Both are copied into the properties, and EventObject exposes the
        // details as a whole.
        const auto& h = s.ClientCallInformation;
        const auto& c = s.AgentCallData;
        p_.EventType = 5;
        p_.CallCategory = h.CallCategory;
        p_.CallStatus = h.CallStatus;
        p_.CallInstance = h.CallInstance;
        p_.CallData = h.CallData;
        p_.CallQueuedTime = h.CallQueuedTime;
        p_.CallCause = h.CallCause;
        p_.CallPackets = h.NoPackets;
        p_.CallApplicationID = c.ApplicationID;
        p_.CallIdentifier = c.CallIdentifier;
        p_.CallTrunk = c.Trunk;
        p_.CallPriority = c.Priority;
        p_.CallType = c.CallType();
        p_.CallOrigin = c.CallOrigin();
        p_.CallPort = c.Port;
        p_.CallSourceUnique = c.SourceUnique;
        p_.CallSourceData = c.SourceData;
        p_.CallDestinationUnique = c.DestinationUnique;
        p_.CallDestinationData = c.DestinationData;
        p_.CallLastSystemQueue = c.LastSystemQueue;
        p_.CallRoutingTag = c.RoutingTag;
        p_.CallFilterUnique = c.FilterUnique;
        p_.CallCLI = c.CLI;
        p_.CallCLITag = c.CLITag;
        p_.CallCLIRefData = c.CLIRefData;
        p_.CallDDI = c.DDI;
        p_.CallDDITag = c.DDITag;
        p_.CallInstigationData = c.InstigationData;
        p_.CallInstanceData = c.InstanceData;
        p_.CallResourceGroup = c.ResourceGroup;
        p_.EventObject = &s.AgentCallData;
        // The raw packet bytes are copied into a buffer of their own, so that GetCallPacket can
        // step through them. The position starts at 0 and moves on with each packet read.
        packets_.assign(reinterpret_cast<const char*>(h.Packets.data()), h.Packets.size());
        packetPos_ = 0;
        packetsValid_ = true;
        if (onDebug_)
            debug("Call, CallID=" + std::to_string(p_.CallIdentifier) +
                  ", Status=" + std::to_string(h.CallStatus));
        raise(kEventCallInformation);
        // The packets can be read only during the event. Clearing them here means a later
        // GetCallPacket returns 1 instead of packets from an older call.
        p_.CallPackets = 0;
        packets_.clear();
        packetsValid_ = false;
        break;
    }
    case qc::QueueEvent: {
        const auto& q = s.QueueEvent;
        p_.EventType = 6;
        p_.EventQueueReference = q.QueueReference;
        p_.EventName = q.QueueName;
        p_.EventStatusCode = q.StatusCode;
        p_.EventInstigator = q.Instigator;
        p_.EventDataState = q.DataState;
        p_.EventItemType = q.ItemType;
        p_.EventPriority = q.Priority;
        raise(kEventQueueEvent);
        break;
    }
    case qc::AgentState:
        p_.EventType = 7;
        p_.EventStatusCode = s.AgentState.StatusCode;
        p_.EventInstigator = s.AgentState.Instigator;
        raise(kEventAgentState);
        break;
    // Carries the completion settings of a queue. These values are among those resetLogin keeps,
    // so they stay in place over a logout until another such record replaces them.
    case qc::QueueCompletionSetup: {
        const auto& c = s.QueueCompletionSetup;
        p_.EventType = 8;
        p_.EventQueueReference = c.QueueReference;
        p_.EventName = c.QueueName;
        p_.EventLocation = c.QueueLocation;
        p_.EventStatusCode = c.StatusCode;
        p_.EventCompletion_Ind = c.Completion_Ind;
        p_.EventCompletion_Timeout = c.Completion_Timeout;
        p_.EventCompletion_Required_1 = c.Completion_Required_1;
        p_.EventCompletion_Group_1 = c.Completion_Group_1;
        p_.EventCompletion_Required_2 = c.Completion_Required_2;
        p_.EventCompletion_Group_2 = c.Completion_Group_2;
        p_.EventCompletion_Required_3 = c.Completion_Required_3;
        p_.EventCompletion_Group_3 = c.Completion_Group_3;
        p_.EventItemType = c.ItemType;
        p_.EventDataState = c.DataState;
        p_.EventInstigator = c.Instigator;
        raise(kEventQueueCompletionSetup);
        break;
    }
    case qc::ClientEvent:
        p_.EventType = 9;
        p_.EventName = s.ClientEvent.Name;
        p_.EventLocation = s.ClientEvent.Location;
        raise(kEventClientEvent);
        break;
    case qc::NotReadyReasonChange:
        p_.EventType = 10;
        p_.EventAgentReference = s.NotReadyReasonChange.AgentReference;
        p_.EventDescription = s.NotReadyReasonChange.Description;
        p_.EventDataState = s.NotReadyReasonChange.DataState;
        raise(kEventNotReadyReasonChange);
        break;
    case qc::AgentCallInformation: {
        const auto& a = s.AgentCallInformation;
        p_.EventType = 11;
        p_.EventAgentReference = a.AgentReference;
        p_.EventName = a.Name;
        p_.EventExtension = a.Extension;
        p_.EventStatusCode = a.StatusCode;
        p_.EventIndicator = a.Indicator;
        p_.EventItemType = a.ItemType;
        raise(kEventAgentCallInformation);
        break;
    }
    case qc::AgentCallQueueInformation:
        p_.EventType = 12;
        p_.EventAgentReference = s.AgentCallQueueInformation.AgentReference;
        p_.EventQueueReference = s.AgentCallQueueInformation.QueueReference;
        p_.EventStatusCode = s.AgentCallQueueInformation.StatusCode;
        p_.EventItemType = s.AgentCallQueueInformation.ItemType;
        raise(kEventAgentCallQueueInformation);
        break;
    case qc::AgentWallboardInformation:
        // Decoded here into a member rather than a local, because EventObject keeps pointing at it
        // after this case ends.
        readFixed(v.Bytes, wallboard_);
        p_.EventObject = &wallboard_;
        raise(kEventAgentWallboard);
        break;
    case qc::AgentForwardingInformation:
        p_.EventType = 14;
        p_.EventObject = &s.AgentForwarding;
        raise(kEventAgentForwarding);
        break;
    case qc::UserTextMessage:
        p_.EventType = 15;
        p_.EventObject = &s.UserMessage;
        raise(kEventUserTextMessage);
        break;
    case qc::ServerInformation:
        p_.EventType = 16;
        p_.EventObject = &s.ServerInformation;
        raise(kEventServerInformation);
        break;
    case qc::DeviceSnapshot:
        p_.EventObject = &s.DeviceSnapshot;
        raise(kEventDeviceSnapshot);
        break;
    case qc::DeviceCallSnapshot:
        // The same record code delivers two kinds of entry, and Part says which one was just
        // decoded. Each has its own structure and event number, so testing the code alone is not
        // enough.
        if (d.Part == TDecodedPart::MessageEntry) {
            p_.EventObject = &s.DeviceMessageSnapshot;
            raise(kEventDeviceMessageSnapshot);
        } else {
            p_.EventObject = &s.DeviceCallSnapshot;
            raise(kEventDeviceCallSnapshot);
        }
        break;
    case qc::ContactChange:
    case qc::DirectoryGroupChange: {
        // Both changes share one structure type, so one reference can stand for either. The event
        // number, chosen from the same code below, is what tells the handler which of them it got.
        const auto& c = code == qc::ContactChange ? s.ContactChange : s.DirectoryGroupChange;
        p_.EventAgentReference = c.Reference;
        p_.EventType = c.ChangeType;
        p_.EventDataState = c.DataState;
        raise(code == qc::ContactChange ? kEventContactChange : kEventDirectoryGroupChange);
        break;
    }
    case qc::CallStateNotification79:
    case qc::CallStateNotification80:
    case qc::CallStateNotification81:
        // Codes 79, 80 and 81 become types 102, 103 and 101, so the types do not rise with the
        // codes.
        p_.EventType = code == qc::CallStateNotification79   ? 102
                       : code == qc::CallStateNotification80 ? 103
                                                             : 101;
        // No structure goes with this event. Setting null keeps a handler from reading the object
        // of the previous event.
        p_.EventObject = nullptr;
        raise(kEventCallStateNotification);
        break;
    case qc::ServiceStatus:
        p_.EventType = 25;
        p_.EventObject = &s.ServiceStatus;
        raise(kEventServiceStatus);
        break;
    case qc::ContactChangeSecondary: {
        const auto& c = s.ContactChangeSecondary;
        p_.EventUniqueRef = c.Reference;
        p_.EventSecondaryUniqueRef = c.SecondaryReference;
        p_.EventType = c.ChangeType;
        p_.EventInstigator = c.Instigator;
        p_.EventDataState = c.DataState;
        raise(kEventContactChangeSecondary);
        break;
    }
    case qc::ModuleVersion:
        // Existing properties are reused: the location carries the module name and the extension
        // field its version. The agent's own extension is p_.Extension and is not affected.
        p_.EventLocation = s.ModuleVersion.ModuleName;
        p_.EventExtension = s.ModuleVersion.Version;
        raise(kEventModuleVersion);
        break;
    case qc::KeepAlive:
        // A keep-alive from the server is answered at once, without an event. The other direction
        // is the answer to KeepAliveRequest and is raised, with the header's ID already in
        // InvokeIdentifier.
        if (v.Header.SubCode == kSubCodeRequest) {
            const std::string reply = makeKeepAliveReply(v.Header);
            sendRecord(reply);
        } else {
            raise(kEventKeepAliveReply);
        }
        break;
    default:
        break; // not a record the console takes in
    }
}

// Returns 0 with the next packet of the current call, or 1 when there is none. It reads the layout
// buildDataPacket appends: a type, a counted label and counted data. A 4-byte label with 10 bytes
// of data moves the position by 4 + 8 + 14 = 26. Meant to be called repeatedly from the call
// information handler until it returns 1.
int32_t TQDXAgent::GetCallPacket(int32_t& packetType, std::string& packetLabel, std::string& packetData) {
    try {
        if (!packetsValid_ || p_.CallPackets < 1)
            return 1;
        TRecordReader r(packets_);
        // Works on a local position and local strings. The outputs and packetPos_ change only
        // after the whole packet has been read, so a packet that breaks off leaves the caller's
        // values as they were.
        size_t pos = packetPos_;
        auto take = [&](std::string& out, const char* what) {
            const int32_t len = r.i32(pos);
            pos += 4;
            if (len > 0) {
                // The length comes from the record itself, so it is checked against the bytes
                // present before the copy. Zero and negative lengths give an empty string and
                // advance past the length field only.
                r.require(pos, static_cast<size_t>(len));
                out.assign(packets_, pos, static_cast<size_t>(len));
                pos += static_cast<size_t>(len);
            } else {
                out.clear();
            }
            if (onDebug_)
                debug(std::string(what) + ", Len=" + std::to_string(len) + ", X=" + out);
        };
        const int32_t type = r.i32(pos);
        pos += 4;
        std::string label, data;
        take(label, "Label");
        take(data, "Data");
        packetType = type;
        packetLabel = std::move(label);
        packetData = std::move(data);
        packetPos_ = pos;
        // CallPackets doubles as the count of packets left. When the last one is taken the list is
        // closed, even if bytes remain.
        if (--p_.CallPackets == 0)
            packetsValid_ = false;
        return 0;
    } catch (...) {
        // A packet list that runs past its record: nothing more to read.
        p_.CallPackets = 0;
        packetsValid_ = false;
        return 1;
    }
}

// --- fail-back probe ---------------------------------------------------------------------

int32_t TQDXAgent::NewConnectionRequest(int32_t addressType, const std::string& server, uint16_t port) {
    try {
        if (probe_) {
            if (probe_->Running())
                return 1;
            debug(TraceFields({"TQDXAgent.NewConnectionRequest", "WM_FREETHREAD"}));
            freeProbe();
        }
        debug(TraceFields({"TQDXAgent.NewConnectionRequest", "TEnumServerThread.Create"}));
        probe_ = std::make_unique<TEnumServerThread>(*this, addressType, server, port);
        return 0;
    } catch (...) {
        return 1;
    }
}

// The sender is the thread, not the agent, and EventIndicator holds the outcome. Without a handler
// nothing is stored.
void TQDXAgent::probeResult(const TEnumServerThread* thread, bool result) {
    if (!onEvent_)
        return;
    p_.EventIndicator = result;
    raise(kEventProbeResult, thread);
}

void TQDXAgent::freeProbe() {
    // Taken out first: waiting serves the loop, which may run this thread's own free task.
    std::unique_ptr<TEnumServerThread> thread = std::move(probe_);
    if (!thread)
        return;
    debug(TraceFields({"TQDXAgent.WndProc", "FEnumServerThread.Terminate"}));
    // The wait serves the loop: the agent itself may be freed meanwhile.
    const std::weak_ptr<TQDXAgent*> alive = alive_;
    thread->terminate();
    thread->waitFor();
    // Freed before the check so that the thread object goes away in both cases, whether or not the
    // agent survived the wait.
    thread.reset();
    if (alive.expired())
        return;
    debug(TraceFields({"TQDXAgent.WndProc", "FEnumServerThread.Terminate - SUCCESS"}));
}

TEnumServerThread::TEnumServerThread(TQDXAgent& agent, int32_t addressType, std::string server, uint16_t port)
    : platform::WorkerThread("enum-server"), agent_(agent.alive_), agentLoop_(&agent.loop()),
      addressType_(addressType), server_(std::move(server)), port_(port) {
    // Started last, when the weak pointer, the loop and the address are all set, since execute
    // reads them from the other thread. The loop is held as a plain pointer and must outlive the
    // thread.
    start();
}

TEnumServerThread::~TEnumServerThread() {
    // Stopped here, while the members of this class still exist. Left to the base class, the
    // thread could still be using them after they had been destroyed.
    stop();
}

// Runs on the worker thread with a loop and client of its own, so the agent's live connection is
// not involved. It connects, notes whether that worked, disconnects again and posts the outcome.
// The agent is reached only through the posted task.
void TEnumServerThread::execute() {
    connected_ = false;
    result_ = false;
    error_ = false;
    {
        platform::PollLoop loop;
        TGenericIPClient client(&loop);
        client.SetConnectionType(TConnectionType::cctNonBlocking);
        client.SetOnError([this](TGenericIPClient&, TErrorEvent) { error_ = true; });
        client.SetOnConnectionInfo([this](TGenericIPClient&, TConnectionNotify info) {
            connected_ = info == TConnectionNotify::ciConnected;
        });
        platform::Clock& clock = platform::clock();
        if (client.Connect(addressType_, server_, port_) == 0) {
            const uint64_t start = clock.tickMs();
            // Nothing arrives unless this loop is pumped, since the connect does not block.
            // Waiting ends on a connection, an error, a request to stop or the time limit. The + 1
            // lets a wait of exactly kConnectWaitMs count as still within the limit.
            while (!connected_ && !error_ && !terminated() && clock.tickMs() - start < kConnectWaitMs + 1)
                loop.processPendingOnce(clock.tickMs() + 100);
            if (connected_) {
                // Fixed before the disconnect. connected_ goes back to false as the link closes,
                // so it could not serve as the result afterwards.
                result_ = true;
                client.Disconnect();
                const uint64_t since = clock.tickMs();
                // Keeps pumping until the client reports the link as closed, but for a limited
                // time, so a server that does not respond cannot hold the thread.
                while (connected_ && !terminated() && clock.tickMs() - since < kDisconnectWaitMs)
                    loop.processPendingOnce(clock.tickMs() + 100);
            }
        }
        // The handlers write to members of this thread, so they are detached before the client is
        // destroyed at the end of the block. The client goes before the loop it was built on,
        // being declared after it.
        client.SetOnError(nullptr);
        client.SetOnConnectionInfo(nullptr);
    }
    // The result goes to the agent's loop; a gone agent drops it.
    std::weak_ptr<TQDXAgent*> alive = agent_;
    // Copied into locals so that the posted task holds its own values. The thread object may
    // already be freed when the task runs, and the task therefore does not read through self; it
    // compares the address and passes it on as the sender.
    const bool result = result_;
    const TEnumServerThread* self = this;
    // Cleared before the post, because the task frees the probe only when Running is false. Posted
    // first, the task could run too early and leave the finished thread in place.
    running_ = false;
    agentLoop_->post([alive, result, self] {
        // The lock is dropped before each call, so an agent freed by its owner meanwhile
        // shows as expired.
        auto agentOf = [&alive]() -> TQDXAgent* {
            auto lock = alive.lock();
            return lock ? *lock : nullptr;
        };
        if (TQDXAgent* agent = agentOf())
            agent->probeResult(self, result);
        // Looked up again because the handler called by probeResult may have destroyed the agent.
        TQDXAgent* agent = agentOf();
        if (!agent)
            return;
        agent->debug(TraceFields({"TQDXAgent.IThreadTerminateEvent", "WM_FREETHREAD"}));
        // The handler may also have started a new probe, which replaces this one in probe_. The
        // address check leaves a different thread alone, and the running check covers a new thread
        // that was given the same address.
        if (agent->probe_.get() == self && !agent->probe_->Running())
            agent->freeProbe();
    });
}

} // namespace console::agent
