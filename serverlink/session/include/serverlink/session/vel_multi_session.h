// The multi-session client: the link of the directory synchronisation service and the
// wallboard to the call-distribution server. It owns one framed TCP client, walks every
// received message record by record into its published properties and its record objects,
// and tells its owner about each through one event handler that carries an event number.
// Its requests send one record each, with an invoke ID.
//
// Threads: the session belongs to the loop thread that created it (its TCP client's socket
// lives on that loop). Every operation and the destructor are loop thread only; the handlers
// run on that thread, inside the receive walk. An owner's handler must copy what it keeps
// of EventObject before it returns: the next record of the same code refills the object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/loop.h"
#include "serverlink/records/qdx_header.h"
#include "serverlink/records/qdx_record_set.h"
#include "serverlink/tcp_client.h"

namespace serverlink {

class TQDXVelMultiSession {
public:
    // The owner's event handler: the event number (1 to 36, 256).
    using TQDXClientEvent = std::function<void(TQDXVelMultiSession& sender, int32_t event)>;
    using TDebugEvent = std::function<void(const std::string& text)>;

    // Results of the request operations.
    static constexpr int32_t kSent = 0;
    static constexpr int32_t kNotSent = 1;
    static constexpr int32_t kKeepAliveNotConnected = 2;

    // The session lives on `loop`, or on the calling thread's loop when null.
    explicit TQDXVelMultiSession(platform::EventLoop* loop = nullptr);
    virtual ~TQDXVelMultiSession();
    TQDXVelMultiSession(const TQDXVelMultiSession&) = delete;
    TQDXVelMultiSession& operator=(const TQDXVelMultiSession&) = delete;

    // 1 when already connected; else the TCP client's result (0 started, 1 failed, 2 name not
    // found). The connection is reported later by event 1.
    int32_t Connect(int32_t addressType, const std::string& server, uint16_t port);
    // The TCP client's result: 0 closed (event 1 follows), 1 failed or not connected.
    int32_t Disconnect();
    int32_t NextInvokeID() { return counters_.NextInvokeID(); }

    // Directory writes: 0 with the invoke ID when handed to the TCP client; 1 with the ID 0
    // when not logged in or refused. Texts are cut to their room.
    int32_t AmendContactHeader(int32_t& invokeID, const std::string& contactReference, int32_t contactType,
                               const std::string& userReference, const std::string& sourceReference,
                               const std::string& sourceIdentifier, const std::string& contactCategory,
                               const std::string& ruleReference);
    int32_t DeleteContactHeader(int32_t& invokeID, const std::string& contactReference);
    int32_t AmendContactNumber(int32_t& invokeID, const std::string& numberReference,
                               const std::string& contactReference, int32_t deviceType,
                               const std::string& deviceNumber, const std::string& code);
    int32_t DeleteContactNumber(int32_t& invokeID, const std::string& numberReference);
    int32_t AmendContactInfo(int32_t& invokeID, const std::string& informationReference,
                             const std::string& contactReference, const std::string& informationText,
                             const std::string& absenceMessage);
    int32_t DeleteContactInfo(int32_t& invokeID, const std::string& informationReference);
    int32_t AmendDirectoryGroupNumber(int32_t& invokeID, const std::string& groupNumberReference,
                                      const std::string& numberReference, const std::string& groupReference,
                                      char busyLamp);
    int32_t DeleteDirectoryGroupNumber(int32_t& invokeID, const std::string& groupNumberReference);
    int32_t AmendContactItem(int32_t& invokeID, const std::string& itemReference,
                             const std::string& contactReference, const std::string& propertyReference,
                             const std::string& propertyData, int32_t sequence);
    int32_t DeleteContactItem(int32_t& invokeID, const std::string& itemReference);
    // 0 with the keep-alive ID; 1 when refused; 2 when not connected.
    int32_t KeepAliveRequest(int32_t& keepAliveID);
    // Needs only the connection: the server answers an enable with a login reply.
    int32_t EnableDisableReq(int32_t& invokeID, int32_t mode);
    // The same record, sent only while logged in.
    int32_t DisableReq(int32_t& invokeID, int32_t mode);

    // The receive walk of one message (the TCP client calls it; tests and fuzzing may too).
    void ReceiveMessage(const char* data, size_t size);

    // Handlers.
    void SetOnQDXClientEvent(TQDXClientEvent h) { onClientEvent_ = std::move(h); }
    void SetOnQDXDebugEvent(TDebugEvent h) { onDebug_ = std::move(h); }
    void SetOnQDXErrorEvent(TDebugEvent h) { onError_ = std::move(h); }

    // The record objects; EventObject points at one of them (or is null).
    const TQDXRecordSet& Records() const { return records_; }
    const void* EventObject() const { return eventObject_; }
    TGenericIPClient* Client() const { return client_.get(); }

    // Published properties.
    bool Connected() const { return connected_; }
    bool LoggedIn() const { return loggedIn_; }
    const std::string& ServerName() const { return serverName_; }
    uint16_t ServerPort() const { return serverPort_; }
    const std::string& UniqueReference() const { return uniqueReference_; }
    void SetUniqueReference(std::string r) { uniqueReference_ = std::move(r); }
    int32_t InvokeIdentifier() const { return invokeIdentifier_; }
    int32_t ReasonCode() const { return reasonCode_; }
    int32_t EventType() const { return eventType_; }
    const std::string& EventUniqueRef() const { return eventUniqueRef_; }
    int32_t EventDataState() const { return eventDataState_; }
    const std::string& FullName() const { return fullName_; }
    bool QDXInd() const { return qdxInd_; }
    bool HotDeskingInd() const { return hotDeskingInd_; }
    bool WEBInd() const { return webInd_; }
    bool ConsoleInd() const { return consoleInd_; }
    bool CampaignInd() const { return campaignInd_; }
    bool MailInd() const { return mailInd_; }
    bool VoiceInd() const { return voiceInd_; }
    bool ScriptInd() const { return scriptInd_; }
    int32_t EventStatusCode() const { return eventStatusCode_; }
    bool EventIndicator() const { return eventIndicator_; }
    const std::string& EventAgentReference() const { return eventAgentReference_; }
    const std::string& EventQueueReference() const { return eventQueueReference_; }
    const std::string& EventName() const { return eventName_; }
    const std::string& EventLocation() const { return eventLocation_; }
    const std::string& EventExtension() const { return eventExtension_; }
    const std::string& EventDescription() const { return eventDescription_; }
    int32_t EventInstigator() const { return eventInstigator_; }
    int32_t EventItemType() const { return eventItemType_; }
    int32_t EventPriority() const { return eventPriority_; }
    const std::string& EventSecondaryUniqueRef() const { return eventSecondaryUniqueRef_; }
    const std::string& EventClientReference() const { return eventClientReference_; }
    bool EventCompletion_Ind() const { return completion_.Ind; }
    int32_t EventCompletion_Timeout() const { return completion_.Timeout; }
    bool EventCompletion_Required_1() const { return completion_.Required[0]; }
    const std::string& EventCompletion_Group_1() const { return completion_.Group[0]; }
    bool EventCompletion_Required_2() const { return completion_.Required[1]; }
    const std::string& EventCompletion_Group_2() const { return completion_.Group[1]; }
    bool EventCompletion_Required_3() const { return completion_.Required[2]; }
    const std::string& EventCompletion_Group_3() const { return completion_.Group[2]; }

    // Client call information (codes 17 and 96).
    struct TCallProperties {
        int32_t CallCategory = 0, CallStatus = 0, CallInstance = 0, CallData = 0, CallQueuedTime = 0;
        int32_t CallCause = 0, NoPackets = 0, CallIdentifier = 0, CallPriority = 0, CallType = 0;
        int32_t CallOrigin = 0, CallInstanceData = 0;
        std::string CallApplicationID, CallTrunk, CallPort, CallSourceUnique, CallSourceData;
        std::string CallDestinationUnique, CallDestinationData, CallLastSystemQueue, CallFilterUnique;
        std::string CallRoutingTag, CallCLI, CallCLITag, CallCLIRefData, CallDDI, CallDDITag;
        std::string CallInstigationData;
    };
    const TCallProperties& Call() const { return call_; }

    // Kept with their reset values; no record fills them.
    struct TUnfilledProperties {
        bool RemoteProcessing = false;
        std::string Extension, DDI, VirtualDDI, ExternalPrefix, RemoteAccessNo, LoginName, Password;
        int32_t ExtensionPhoneType = 1, Security = 0, InternalDeviceDigits = 0, DeviceConfiguration = 0;
        int32_t CallDeliveryMode = 0, CallPackets = 0, DefaultForwardNoAnswerDelay = 0;
        bool WallboardInd = false, WallboardDisableInd = false, QueueStatusInd = false,
             SetNotReadyInd = false;
        bool ForwardingChangeInd = false, SupervisorInd = false, ClearHeldCallsInd = false;
    };
    const TUnfilledProperties& Unfilled() const { return unfilled_; }
    void SetDefaultForwardNoAnswerDelay(int32_t v) { unfilled_.DefaultForwardNoAnswerDelay = v; }

    // Statistics: keep-alive requests the server sent and this session answered, and replies
    // to this session's own keep-alives.
    uint64_t KeepAliveRequestsAnswered() const { return keepAliveAnswered_; }
    uint64_t KeepAliveRepliesReceived() const { return keepAliveReplies_; }

protected:
    enum class TPrecondition : uint8_t { Connected, LoggedIn };
    // Sends one request record when the precondition holds; 0 sent, 1 not. For the revisions
    // of this client that add requests of their own.
    int32_t SendRequest(const std::string& record, TPrecondition need);
    template <class T> int32_t sendBody(int32_t& invokeID, uint16_t code, const T& body, TPrecondition need);

private:
    void connectionInfo(TConnectionNotify info);
    void clientError(TErrorEvent kind);
    void announce(const TDecodedRecord& d);
    void raise(int32_t event);
    void debug(const std::string& text);
    void error(const std::string& text);
    void reset(bool full);

    platform::EventLoop* loop_;
    std::unique_ptr<TGenericIPClient> client_;
    TQDXRecordSet records_{TCallDataFormat::Client21};
    TQDXInvokeCounters counters_;

    TQDXClientEvent onClientEvent_;
    TDebugEvent onDebug_, onError_;

    bool connected_ = false, loggedIn_ = false;
    std::string serverName_;
    uint16_t serverPort_ = 0;
    std::string uniqueReference_;
    int32_t invokeIdentifier_ = 0, reasonCode_ = 0, eventType_ = 0, eventDataState_ = 0;
    const void* eventObject_ = nullptr;
    std::string eventUniqueRef_, fullName_;
    bool qdxInd_ = false, hotDeskingInd_ = false, webInd_ = false, consoleInd_ = false;
    bool campaignInd_ = false, mailInd_ = false, voiceInd_ = false, scriptInd_ = false;
    int32_t eventStatusCode_ = 0, eventInstigator_ = 0, eventItemType_ = 0, eventPriority_ = 0;
    bool eventIndicator_ = false;
    std::string eventAgentReference_, eventQueueReference_, eventName_, eventLocation_, eventExtension_;
    std::string eventDescription_, eventSecondaryUniqueRef_, eventClientReference_;
    struct {
        bool Ind = false;
        int32_t Timeout = 0;
        bool Required[3] = {false, false, false};
        std::string Group[3];
    } completion_;
    TCallProperties call_;
    TUnfilledProperties unfilled_;
    uint64_t keepAliveAnswered_ = 0, keepAliveReplies_ = 0;
};

} // namespace serverlink
