/*
 * Turns server messages into owner events and method calls into request records, both over one TCP
 * client. Inbound, ReceiveMessage walks the records, records_ decodes them into its objects,
 * announce copies values into the published properties and raise then calls the owner
 * synchronously. Outbound, a request method fills a body, sendBody takes an invoke ID and encodes,
 * and SendRequest hands the bytes to the client. The paths meet in connected_ and loggedIn_, which
 * gate the requests. A caller therefore connects, waits for event 1, calls EnableDisableReq and
 * waits for event 4 with LoggedIn true before it writes to the directory.
 */
#include "serverlink/session/vel_multi_session.h"

#include <exception>

#include "serverlink/records/qdx_requests.h"
#include "serverlink/records/record_walk.h"
#include "serverlink/trace_log.h"

namespace serverlink {

TQDXVelMultiSession::TQDXVelMultiSession(platform::EventLoop* loop)
    : loop_(platform::EventLoop::givenOrCurrent(loop)) {
    client_ = std::make_unique<TGenericIPClient>(loop_);
    // Reading and writing are framed alike, with a DWORD of four bytes. The settings come before
    // the handlers and long before Connect, so no message can pass under another framing.
    client_->SetReadMessageFormatType(TMessageFormatType::mftDWORD);
    client_->SetReadMessageFormatSize(4);
    client_->SetWriteMessageFormatType(TMessageFormatType::mftDWORD);
    client_->SetWriteMessageFormatSize(4);
    client_->SetConnectionType(TConnectionType::cctNonBlocking);
    // The three handlers capture this. That holds because the session owns the client and cannot
    // be copied, so the client does not outlive the object the handlers point at.
    client_->SetOnError([this](TGenericIPClient&, TErrorEvent kind) { clientError(kind); });
    client_->SetOnConnectionInfo([this](TGenericIPClient&, TConnectionNotify info) { connectionInfo(info); });
    client_->SetOnReceive([this](TGenericIPClient&, const char* d, size_t n) { ReceiveMessage(d, n); });
}

TQDXVelMultiSession::~TQDXVelMultiSession() {
    // Nothing is reported while the session goes away.
    onClientEvent_ = nullptr;
    onDebug_ = nullptr;
    onError_ = nullptr;
    // client_ is declared ahead of the record objects, the handlers and the property strings, so
    // the implicit member destruction would reach it after them. Ending it here means that a
    // callback it makes while closing still finds those members alive.
    client_.reset();
}

// The result 1 stands for a missing client, a link that is already up and an exception alike. A
// caller that must tell them apart has to look at Connected() first. A result of 0 changes no
// property here; connectionInfo or clientError does that later.
int32_t TQDXVelMultiSession::Connect(int32_t addressType, const std::string& server, uint16_t port) {
    loop_->assertLoopThread();
    if (!client_ || connected_)
        return 1;
    try {
        return client_->Connect(addressType, server, port);
    } catch (const std::exception& e) {
        debug(TraceFields({"VelMultiSession", "Connect", "Exception"}) + " " + e.what());
        return 1;
    }
}

// Leaves connected_ and loggedIn_ alone. They fall in connectionInfo when the client reports the
// closure, so the owner sees the flags and event 1 change together.
int32_t TQDXVelMultiSession::Disconnect() {
    loop_->assertLoopThread();
    if (!client_)
        return 1;
    try {
        return client_->Disconnect();
    } catch (const std::exception& e) {
        debug(TraceFields({"VelMultiSession", "Disconnect", "Exception"}) + " " + e.what());
        return 1;
    }
}

// --- requests -------------------------------------------------------------------------------

int32_t TQDXVelMultiSession::SendRequest(const std::string& record, TPrecondition need) {
    loop_->assertLoopThread();
    if (!client_)
        return kNotSent;
    // The flag to test depends on the request. With connected_ true and loggedIn_ false, an
    // EnableDisableReq goes out while an AmendContactHeader returns 1.
    if (need == TPrecondition::LoggedIn ? !loggedIn_ : !connected_)
        return kNotSent;
    try {
        // Sent means that the client accepted the bytes. Whether the server carried out the
        // request is learnt later from an event such as 2 or 3, matched through InvokeIdentifier.
        return client_->Send(record.data(), record.size()) ? kSent : kNotSent;
    } catch (const std::exception& e) {
        error(TraceFields({"SRQ:", std::string("E:") + e.what()}));
        return kNotSent;
    }
}

// Common path of the requests that carry an invoke ID. The caller's ID is non-zero only as a
// result of an accepted send, so it can be stored as the key for the server's answer.
template <class T>
int32_t TQDXVelMultiSession::sendBody(int32_t& invokeID, uint16_t code, const T& body, TPrecondition need) {
    // Cleared first, so that each early return and the exception path below leave 0 and not a
    // number from the caller's previous request.
    invokeID = 0;
    // SendRequest tests the same condition again, but testing it here as well means that a call
    // refused for its state takes no number from the counter and encodes nothing.
    if (!client_ || (need == TPrecondition::LoggedIn ? !loggedIn_ : !connected_))
        return kNotSent;
    try {
        // An ID taken for a send that then fails is not handed back, so the IDs the server sees
        // may have gaps.
        const int32_t id = counters_.NextInvokeID();
        if (SendRequest(encodeRequest(code, id, body), need) != kSent)
            return kNotSent;
        invokeID = id;
        return kSent;
    } catch (const std::exception& e) {
        error(TraceFields({"SRQ:", std::string("E:") + e.what()}));
        return kNotSent;
    }
}

int32_t TQDXVelMultiSession::AmendContactHeader(int32_t& invokeID, const std::string& contactReference,
                                                int32_t contactType, const std::string& userReference,
                                                const std::string& sourceReference,
                                                const std::string& sourceIdentifier,
                                                const std::string& contactCategory,
                                                const std::string& ruleReference) {
    // The Amend methods follow one pattern: copy the arguments into the request body, then let
    // sendBody number, encode and send it under the method's own request code. They need a login,
    // so before event 4 they return 1 with invokeID 0.
    TAmendContactHeaderReq r;
    r.ContactReference = contactReference;
    r.ContactType = contactType;
    r.UserReference = userReference;
    r.SourceReference = sourceReference;
    r.SourceIdentifier = sourceIdentifier;
    r.ContactCategory = contactCategory;
    r.RuleReference = ruleReference;
    return sendBody(invokeID, qdxrequest::AmendContactHeader, r, TPrecondition::LoggedIn);
}

int32_t TQDXVelMultiSession::DeleteContactHeader(int32_t& invokeID, const std::string& contactReference) {
    // The Delete methods share TDeleteReq, which holds just the reference. The request code alone
    // tells the server which kind of entry is meant, so a wrong code here would aim a valid
    // reference at another table.
    return sendBody(invokeID, qdxrequest::DeleteContactHeader, TDeleteReq{contactReference},
                    TPrecondition::LoggedIn);
}

int32_t TQDXVelMultiSession::AmendContactNumber(int32_t& invokeID, const std::string& numberReference,
                                                const std::string& contactReference, int32_t deviceType,
                                                const std::string& deviceNumber, const std::string& code) {
    TAmendContactNumberReq r;
    r.NumberReference = numberReference;
    r.ContactReference = contactReference;
    r.DeviceType = deviceType;
    r.DeviceNumber = deviceNumber;
    r.Code = code;
    return sendBody(invokeID, qdxrequest::AmendContactNumber, r, TPrecondition::LoggedIn);
}

int32_t TQDXVelMultiSession::DeleteContactNumber(int32_t& invokeID, const std::string& numberReference) {
    return sendBody(invokeID, qdxrequest::DeleteContactNumber, TDeleteReq{numberReference},
                    TPrecondition::LoggedIn);
}

int32_t TQDXVelMultiSession::AmendContactInfo(int32_t& invokeID, const std::string& informationReference,
                                              const std::string& contactReference,
                                              const std::string& informationText,
                                              const std::string& absenceMessage) {
    TAmendContactInfoReq r;
    r.InformationReference = informationReference;
    r.ContactReference = contactReference;
    r.InformationText = informationText;
    r.AbsenceMessage = absenceMessage;
    return sendBody(invokeID, qdxrequest::AmendContactInfo, r, TPrecondition::LoggedIn);
}

int32_t TQDXVelMultiSession::DeleteContactInfo(int32_t& invokeID, const std::string& informationReference) {
    return sendBody(invokeID, qdxrequest::DeleteContactInfo, TDeleteReq{informationReference},
                    TPrecondition::LoggedIn);
}

int32_t TQDXVelMultiSession::AmendDirectoryGroupNumber(int32_t& invokeID,
                                                       const std::string& groupNumberReference,
                                                       const std::string& numberReference,
                                                       const std::string& groupReference, char busyLamp) {
    TAmendDirectoryGroupNumberReq r;
    r.GroupNumberReference = groupNumberReference;
    r.NumberReference = numberReference;
    r.GroupReference = groupReference;
    // The cast keeps the byte as it is: the character '1' is sent as 49, not as the number 1. It
    // also stops a char with the high bit set from being taken as negative where char is signed.
    r.BusyLamp = static_cast<uint8_t>(busyLamp);
    return sendBody(invokeID, qdxrequest::AmendDirectoryGroupNumber, r, TPrecondition::LoggedIn);
}

int32_t TQDXVelMultiSession::DeleteDirectoryGroupNumber(int32_t& invokeID,
                                                        const std::string& groupNumberReference) {
    return sendBody(invokeID, qdxrequest::DeleteDirectoryGroupNumber, TDeleteReq{groupNumberReference},
                    TPrecondition::LoggedIn);
}

int32_t TQDXVelMultiSession::AmendContactItem(int32_t& invokeID, const std::string& itemReference,
                                              const std::string& contactReference,
                                              const std::string& propertyReference,
                                              const std::string& propertyData, int32_t sequence) {
    TAmendContactItemReq r;
    r.ItemReference = itemReference;
    r.ContactReference = contactReference;
    r.PropertyReference = propertyReference;
    r.PropertyData = propertyData;
    r.Sequence = sequence;
    return sendBody(invokeID, qdxrequest::AmendContactItem, r, TPrecondition::LoggedIn);
}

int32_t TQDXVelMultiSession::DeleteContactItem(int32_t& invokeID, const std::string& itemReference) {
    return sendBody(invokeID, qdxrequest::DeleteContactItem, TDeleteReq{itemReference},
                    TPrecondition::LoggedIn);
}

// Keep-alives have a counter of their own, so they do not use up invoke IDs. The missing
// connection is tested before SendRequest does so, because SendRequest would report it as 1 and
// the caller could not tell it from a refused send.
int32_t TQDXVelMultiSession::KeepAliveRequest(int32_t& keepAliveID) {
    keepAliveID = 0;
    if (!client_ || !connected_)
        return kKeepAliveNotConnected;
    try {
        const int32_t id = counters_.NextKeepAliveID();
        if (SendRequest(makeKeepAliveRequest(id), TPrecondition::Connected) != kSent)
            return kNotSent;
        keepAliveID = id;
        return kSent;
    } catch (const std::exception& e) {
        error(TraceFields({"SRQ:", std::string("E:") + e.what()}));
        return kNotSent;
    }
}

int32_t TQDXVelMultiSession::EnableDisableReq(int32_t& invokeID, int32_t mode) {
    // The connection must be enough here. loggedIn_ becomes true only through a login reply, so
    // asking for a login first would leave no way to obtain one.
    return sendBody(invokeID, qdxrequest::EnableDisable, TEnableDisableReq{mode}, TPrecondition::Connected);
}

int32_t TQDXVelMultiSession::DisableReq(int32_t& invokeID, int32_t mode) {
    return sendBody(invokeID, qdxrequest::EnableDisable, TEnableDisableReq{mode}, TPrecondition::LoggedIn);
}

// --- connection -----------------------------------------------------------------------------

void TQDXVelMultiSession::connectionInfo(TConnectionNotify info) {
    switch (info) {
    case TConnectionNotify::ciConnected:
        connected_ = true;
        serverName_ = client_->MachineAddress();
        serverPort_ = client_->MachinePort();
        reasonCode_ = 0;
        break;
    case TConnectionNotify::ciDisconnected:
        // A full reset also drops loggedIn_, so a new connection needs a new login before
        // directory writes are accepted again.
        reset(true);
        reasonCode_ = 3;
        break;
    case TConnectionNotify::ciConnectionLost:
        reset(true);
        reasonCode_ = 2;
        break;
    }
    raise(1);
    error(TraceFields({"CCIE:", "Info:" + std::to_string(static_cast<int>(info))}));
}

void TQDXVelMultiSession::clientError(TErrorEvent kind) {
    const std::string line = TraceFields({"VelMultiSession", "ClientErrorEvent", errorEventName(kind)});
    debug(line);
    error(TraceFields({"CEE:"}) + ",\"Err:" + line + "\"");
    // Only these two kinds reach the owner, as event 1. Any other error kind goes no further than
    // the debug and error handlers, and connected_ is not changed here for either of the two.
    if (kind == TErrorEvent::eeConnect) {
        serverPort_ = 0;
        reasonCode_ = 1;
        raise(1);
    } else if (kind == TErrorEvent::eeDisconnect) {
        reasonCode_ = 4;
        raise(1);
    }
}

// Returns the session to its state before login. With full true, the link counts as gone too; a
// logout passes false, because the connection stays up and can carry another enable request. The
// server name, full name and feature flags keep their last values, so read them together with
// Connected() or LoggedIn().
void TQDXVelMultiSession::reset(bool full) {
    if (full) {
        serverPort_ = 0;
        connected_ = false;
    }
    loggedIn_ = false;
    // This also discards a value the owner gave through SetDefaultForwardNoAnswerDelay, which
    // returns to 0 and has to be set again after a logout or a lost link.
    unfilled_ = TUnfilledProperties{};
    call_ = TCallProperties{};
    eventStatusCode_ = 0;
    invokeIdentifier_ = 0;
    // Without this, EventObject would still point at the last record's object when event 1 reports
    // the lost link.
    eventObject_ = nullptr;
    eventType_ = 0;
    eventIndicator_ = false;
    eventAgentReference_.clear();
    eventQueueReference_.clear();
    eventName_.clear();
    eventLocation_.clear();
    eventExtension_.clear();
    eventDescription_.clear();
    eventSecondaryUniqueRef_.clear();
    eventClientReference_.clear();
    eventUniqueRef_.clear();
    eventInstigator_ = 0;
    eventDataState_ = 0;
}

// --- receive walk ---------------------------------------------------------------------------

void TQDXVelMultiSession::ReceiveMessage(const char* data, size_t size) {
    // The properties and record objects have no lock, so the walk has to run on the thread that
    // also makes the requests.
    loop_->assertLoopThread();
    if (onDebug_)
        debug(TraceFields({"VelMultisession", "ClientReceiveEvent", std::to_string(size)}));
    // With no debug handler the sink stays empty, which spares the walk and the decoder the cost
    // of passing trace text to nobody.
    const TTraceSink trace = onDebug_ ? TTraceSink([this](const std::string& t) { debug(t); }) : TTraceSink();
    // A view, not a copy: the caller's buffer must stay valid and unchanged until this method
    // returns, owner handlers included.
    const std::string_view message(data, size);
    walkRecords(
        message,
        [&](const TRecordView& view) {
            try {
                // announce runs from inside decode, at a point where the object for the record is
                // filled. The owner is thus told of one record before the next can overwrite the
                // same object.
                records_.decode(
                    view, [&](const TDecodedRecord& d) { announce(d); }, trace);
            } catch (const std::exception& e) {
                // The rest of this message cannot be trusted; the walk drops it.
                debug(TraceFields({"VelMultisession", "ClientReceiveEvent", "Exception"}) + " " + e.what());
                error(TraceFields({"CRE:", std::string("E:") + e.what()}));
                // Passing the exception on is what lets the walk see the failure. Records already
                // announced from this message stay announced; nothing is rolled back.
                throw;
            }
        },
        trace);
}

// Maps one decoded record to an event number and the properties that go with it. A case sets just
// the properties its record supplies and the others keep values from earlier records, EventObject
// among them. An owner should therefore read only what belongs to the event number it receives. A
// new case must set its properties before it calls raise, since the handler runs within that call.
void TQDXVelMultiSession::announce(const TDecodedRecord& d) {
    namespace qc = qdxcode;
    const TRecordView& v = d.View;
    const uint16_t code = v.Header.Code;
    const TQDXRecordSet& s = records_;
    // Set ahead of the switch so that the owner can match any event from a record to the request
    // it answers.
    invokeIdentifier_ = v.Header.InvokeID;

    // These records bypass the switch. They share event 17, with the kind in EventType and the
    // object looked up by record code.
    if (d.Kind != 0) { // a configuration row, or the start or end of a download
        eventType_ = d.Kind;
        eventObject_ = s.ConfigurationObject(code);
        raise(17);
        return;
    }
    // Status records share event 5, and EventType tells them apart: a queue status arrives as
    // event 5 with type 2. The types without an object pass null, which also removes the pointer
    // left by an earlier record.
    auto status = [&](int32_t type, const void* obj) {
        eventType_ = type;
        eventObject_ = obj;
        raise(5);
    };
    switch (code) {
    case qc::Confirmation:
        reasonCode_ = 0;
        eventUniqueRef_.clear();
        raise(2);
        break;
    case qc::OnlineConfirmation:
        reasonCode_ = 0;
        eventUniqueRef_ = s.OnlineConfirmation.UniqueRef;
        raise(2);
        break;
    case qc::ItemLocation:
        eventType_ = 2;
        eventItemType_ = s.ItemLocation.ItemType;
        eventLocation_ = s.ItemLocation.Location;
        raise(2);
        break;
    case qc::RequestDataReply:
        // The indicator tells the owner whether the text is new. When it is false, EventName and
        // EventAgentReference still hold what an earlier record put there.
        eventIndicator_ = s.RequestDataReply.HasText;
        if (s.RequestDataReply.HasText) {
            eventName_ = s.RequestDataReply.Text;
            eventAgentReference_ = s.RequestDataReply.Text;
        }
        // One record code leads to two events. Result 1 gives event 2 with type 2 and reason 0;
        // any other result gives event 3 with type 3 and the server's failure reason.
        if (s.RequestDataReply.Result == 1) {
            eventType_ = 2;
            reasonCode_ = 0;
            raise(2);
        } else {
            eventType_ = 3;
            reasonCode_ = s.RequestDataReply.FailureReason;
            raise(3);
        }
        break;
    case qc::Failure:
        reasonCode_ = s.Failure.ReasonCode;
        raise(3);
        break;
    case qc::Login:
        // A refused login changes neither the flag nor the names and features, yet event 4 is
        // raised below in both cases, so the owner has to look at LoggedIn() or the session
        // information.
        if (s.LoginReply.LoggedIn()) {
            loggedIn_ = true;
            fullName_ = s.LoginReply.FullName;
            using F = TQDXFeature;
            qdxInd_ = s.LoginReply.feature(F::QDXInd);
            hotDeskingInd_ = s.LoginReply.feature(F::HotDeskingInd);
            webInd_ = s.LoginReply.feature(F::WEBInd);
            consoleInd_ = s.LoginReply.feature(F::ConsoleInd);
            campaignInd_ = s.LoginReply.feature(F::CampaignInd);
            mailInd_ = s.LoginReply.feature(F::MailInd);
            voiceInd_ = s.LoginReply.feature(F::VoiceInd);
            scriptInd_ = s.LoginReply.feature(F::ScriptInd);
        }
        eventObject_ = &s.SessionInformation;
        raise(4);
        break;
    case qc::Logout:
        if (s.LogoutReply.LoggedOut()) {
            reset(false);
            // reset has just cleared the ID stored at the top of this method, so it is put back
            // for the owner to match the logout to its request.
            invokeIdentifier_ = v.Header.InvokeID;
        }
        eventObject_ = &s.SessionInformation;
        raise(4);
        break;
    case qc::DeviceStatus:
        status(1, &s.DeviceStatus);
        break;
    case qc::QueueStatus:
        status(2, &s.QueueStatus);
        break;
    case qc::CallDetails:
        status(3, &s.CallDetails);
        break;
    case qc::CallHandlingDetails:
        status(4, &s.CallHandlingDetails);
        break;
    case qc::CallDeliveryDetails:
        status(5, &s.CallDeliveryDetails);
        break;
    case qc::QueueAgentsDetails:
        status(6, &s.QueueAgentsDetails);
        break;
    case qc::CallMonitorDetails:
        status(7, &s.CallMonitorDetails);
        break;
    case qc::ModuleDetails:
        status(9, &s.ModuleDetails);
        break;
    case qc::CallStateNotification79:
        status(104, nullptr);
        break;
    case qc::CallStateNotification80:
        status(105, nullptr);
        break;
    case qc::CallStateNotification81:
        status(101, nullptr);
        break;
    case qc::QueueEvent: {
        const auto& q = s.QueueEvent;
        eventType_ = 6;
        eventQueueReference_ = q.QueueReference;
        eventName_ = q.QueueName;
        eventStatusCode_ = q.StatusCode;
        eventInstigator_ = q.Instigator;
        eventDataState_ = q.DataState;
        eventItemType_ = q.ItemType;
        eventPriority_ = q.Priority;
        raise(6);
        break;
    }
    case qc::AgentState:
        eventType_ = 7;
        eventStatusCode_ = s.AgentState.StatusCode;
        eventInstigator_ = s.AgentState.Instigator;
        // This goes to UniqueReference, the property that SetUniqueReference also writes, and not
        // to EventUniqueRef. A value set by the owner is replaced by the next agent state record.
        uniqueReference_ = s.AgentState.UniqueReference;
        raise(7);
        break;
    case qc::QueueCompletionSetup: {
        const auto& c = s.QueueCompletionSetup;
        eventType_ = 8;
        eventQueueReference_ = c.QueueReference;
        eventName_ = c.QueueName;
        eventLocation_ = c.QueueLocation;
        eventStatusCode_ = c.StatusCode;
        completion_.Ind = c.Completion_Ind;
        completion_.Timeout = c.Completion_Timeout;
        completion_.Required[0] = c.Completion_Required_1;
        completion_.Group[0] = c.Completion_Group_1;
        completion_.Required[1] = c.Completion_Required_2;
        completion_.Group[1] = c.Completion_Group_2;
        completion_.Required[2] = c.Completion_Required_3;
        completion_.Group[2] = c.Completion_Group_3;
        eventItemType_ = c.ItemType;
        eventDataState_ = c.DataState;
        eventInstigator_ = c.Instigator;
        raise(8);
        break;
    }
    case qc::ClientEvent:
        eventType_ = 9;
        eventClientReference_ = s.ClientEvent.ClientReference;
        eventName_ = s.ClientEvent.Name;
        eventLocation_ = s.ClientEvent.Location;
        raise(9);
        break;
    case qc::NotReadyReasonChange:
        eventType_ = 10;
        eventAgentReference_ = s.NotReadyReasonChange.AgentReference;
        eventDescription_ = s.NotReadyReasonChange.Description;
        eventDataState_ = s.NotReadyReasonChange.DataState;
        raise(10);
        break;
    case qc::AgentCallInformation: {
        const auto& a = s.AgentCallInformation;
        eventType_ = 11;
        eventAgentReference_ = a.AgentReference;
        eventName_ = a.Name;
        eventExtension_ = a.Extension;
        eventStatusCode_ = a.StatusCode;
        eventIndicator_ = a.Indicator;
        eventItemType_ = a.ItemType;
        raise(11);
        break;
    }
    case qc::AgentCallQueueInformation:
        eventType_ = 12;
        eventAgentReference_ = s.AgentCallQueueInformation.AgentReference;
        eventQueueReference_ = s.AgentCallQueueInformation.QueueReference;
        eventStatusCode_ = s.AgentCallQueueInformation.StatusCode;
        eventItemType_ = s.AgentCallQueueInformation.ItemType;
        raise(12);
        break;
    case qc::AgentWallboardInformation:
        eventObject_ = &s.AgentWallboardQueue;
        raise(13);
        break;
    case qc::AgentForwardingInformation:
        eventType_ = 14;
        eventObject_ = &s.AgentForwarding;
        raise(14);
        break;
    case qc::UserTextMessage:
        eventType_ = 15;
        eventObject_ = &s.UserMessage;
        raise(15);
        break;
    case qc::ServerInformation:
        eventType_ = 16;
        eventObject_ = &s.ServerInformation;
        raise(16);
        break;
    case qc::DeviceSnapshot:
        eventObject_ = &s.DeviceSnapshot;
        raise(18);
        break;
    case qc::DeviceCallSnapshot:
        // One record code carries two sorts of entry. A message entry has its own object and event
        // 36, the rest event 19, so the owner can choose the object's type from the event number.
        if (d.Part == TDecodedPart::MessageEntry) {
            eventObject_ = &s.DeviceMessageSnapshot;
            raise(36);
        } else {
            eventObject_ = &s.DeviceCallSnapshot;
            raise(19);
        }
        break;
    case qc::ContactChange:
    case qc::DirectoryGroupChange: {
        // Both records have the same layout and share this code. EventType holds the kind of
        // change sent by the server, not the event number: change type 2 on a contact is event 20
        // with EventType 2, and on a directory group event 22 with EventType 2.
        const auto& c = code == qc::ContactChange ? s.ContactChange : s.DirectoryGroupChange;
        eventUniqueRef_ = c.Reference;
        eventType_ = c.ChangeType;
        eventDataState_ = c.DataState;
        raise(code == qc::ContactChange ? 20 : 22);
        break;
    }
    case qc::ContactChangeSecondary: {
        const auto& c = s.ContactChangeSecondary;
        eventUniqueRef_ = c.Reference;
        eventSecondaryUniqueRef_ = c.SecondaryReference;
        eventType_ = c.ChangeType;
        eventInstigator_ = c.Instigator;
        eventDataState_ = c.DataState;
        raise(26);
        break;
    }
    case qc::ServiceStatus:
        eventType_ = 25;
        eventObject_ = &s.ServiceStatus;
        raise(25);
        break;
    case qc::WallboardInformation:
        eventType_ = 1;
        eventObject_ = &s.WallboardQueue;
        raise(27);
        break;
    case qc::ClientCallInformation:
    case qc::ClientCallInformation96: {
        const auto& h = s.ClientCallInformation;
        const auto& c = s.ClientCallData;
        // Every field of call_ is assigned below, so nothing from the previous call can remain. A
        // field added to TCallProperties needs its line here too, or it would keep its old value
        // until the next reset.
        TCallProperties& p = call_;
        p.CallCategory = h.CallCategory;
        p.CallStatus = h.CallStatus;
        p.CallInstance = h.CallInstance;
        p.CallData = h.CallData;
        p.CallCause = h.CallCause;
        p.CallQueuedTime = h.CallQueuedTime;
        p.NoPackets = h.NoPackets;
        p.CallApplicationID = c.ApplicationID;
        p.CallIdentifier = c.CallIdentifier;
        p.CallPort = c.Port;
        p.CallTrunk = c.Trunk;
        p.CallCLI = c.CLI;
        p.CallDDI = c.DDI;
        p.CallPriority = c.Priority;
        p.CallType = c.CallType();
        p.CallOrigin = c.CallOrigin();
        p.CallSourceUnique = c.SourceUnique;
        p.CallSourceData = c.SourceData;
        p.CallDestinationUnique = c.DestinationUnique;
        p.CallDestinationData = c.DestinationData;
        p.CallLastSystemQueue = c.LastSystemQueue;
        p.CallDDITag = c.DDITag;
        p.CallCLITag = c.CLITag;
        p.CallCLIRefData = c.CLIRefData;
        p.CallFilterUnique = c.FilterUnique;
        p.CallRoutingTag = c.RoutingTag;
        p.CallInstigationData = c.InstigationData;
        p.CallInstanceData = c.InstanceData;
        eventType_ = 30;
        raise(30);
        break;
    }
    case qc::BroadcastNotification127:
    case qc::BroadcastNotification128:
    case qc::BroadcastNotification129:
        // Codes 127, 128 and 129 become types 102, 103 and 106. The owner gets no object with
        // event 31, so the type is what it has to go by.
        eventType_ = code == qc::BroadcastNotification127   ? 102
                     : code == qc::BroadcastNotification128 ? 103
                                                            : 106;
        eventObject_ = nullptr;
        raise(31);
        break;
    case qc::BroadcastQueueAgentHandling:
        eventObject_ = &s.QueueAgentHandling;
        raise(33);
        break;
    case qc::CTLinkEvent:
        eventType_ = v.Header.SubCode;
        // The casts are needed because the three objects have different types and the conditional
        // operator needs a common one. Sub-codes other than 1 and 2 yield the media event object,
        // while EventType still shows the sub-code received.
        eventObject_ = v.Header.SubCode == 1   ? static_cast<const void*>(&s.CTLinkEnvironmentEvent)
                       : v.Header.SubCode == 2 ? static_cast<const void*>(&s.CTLinkConnectionEvent)
                                               : static_cast<const void*>(&s.CTLinkMediaEvent);
        raise(34);
        break;
    case qc::ModuleVersion:
        eventLocation_ = s.ModuleVersion.ModuleName;
        eventExtension_ = s.ModuleVersion.Version;
        raise(35);
        break;
    case qc::KeepAlive: {
        const std::string kid = "KID:" + std::to_string(v.Header.InvokeID);
        // A request from the server is answered here and raises no event. A record with another
        // sub-code counts as a reply to this session's own keep-alive and raises event 256, with
        // its ID in InvokeIdentifier.
        if (v.Header.SubCode == kSubCodeRequest) {
            if (onDebug_)
                debug(TraceFields({"KeepAlive", "esRequest", kid}));
            const std::string reply = makeKeepAliveReply(v.Header);
            // Counted only when the client accepts the reply, so the statistic does not include
            // answers that could not be handed over.
            if (client_ && client_->Send(reply.data(), reply.size()))
                ++keepAliveAnswered_;
        } else {
            if (onDebug_)
                debug(TraceFields({"KeepAlive", "esReply", kid}));
            ++keepAliveReplies_;
            raise(256);
        }
        break;
    }
    default:
        break; // decoded, but nothing the session announces
    }
}

// Calls the owner at once, on the loop thread. An exception that escaped here would reach the
// handler in ReceiveMessage and cost the remaining records of the message, so both kinds of catch
// end it.
void TQDXVelMultiSession::raise(int32_t event) {
    if (!onClientEvent_)
        return;
    try {
        onClientEvent_(*this, event);
    } catch (const std::exception& e) {
        // The owner's fault must not take the link down with it.
        debug(TraceFields({"VelMultiSession", "OnQDXClientEvent", std::to_string(event), "Exception"}) + " " +
              e.what());
    } catch (...) {
        debug(TraceFields({"VelMultiSession", "OnQDXClientEvent", std::to_string(event), "Exception"}));
    }
}

// Swallows whatever the handler throws, because it is called from catch blocks, including those in
// raise, where a second exception would escape and undo their purpose.
void TQDXVelMultiSession::debug(const std::string& text) {
    if (!onDebug_)
        return;
    try {
        onDebug_(text);
    } catch (...) {
    }
}

// Has its own handler, separate from debug, so an owner can take the error lines without the trace
// of each message. Exceptions from it stop here for the same reason.
void TQDXVelMultiSession::error(const std::string& text) {
    if (!onError_)
        return;
    try {
        onError_(text);
    } catch (...) {
    }
}

} // namespace serverlink
