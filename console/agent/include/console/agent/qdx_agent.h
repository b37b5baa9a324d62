// The operator console's one client of the call-distribution server: opens and closes the
// connection, logs the operator in and out, sends every console request, decodes every
// received record into its properties and record objects, and tells its owner about all of
// it through one numbered event. A probe thread with a TCP client of its own checks whether
// the primary server listens again (fail-back).
//
// Loop thread only: the agent belongs to the loop thread that created it; every operation,
// every socket notification and every event to the owner run there (the probe's result too).
// The password typed at login goes into the request and is not kept.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "console/agent/agent_records.h"
#include "console/agent/agent_requests.h"
#include "platform/loop.h"
#include "platform/thread.h"
#include "serverlink/link_types.h"
#include "serverlink/records/qdx_header.h"
#include "serverlink/records/qdx_record_set.h"
#include "serverlink/records/record_walk.h"
#include "serverlink/tcp_client.h"

namespace console::agent {

class TQDXAgent;

// Address types of QDXConnect.
inline constexpr int32_t IPCT_NAME = 1;
inline constexpr int32_t IPCT_ADDRESS = 2;

// Why the connection state last changed (ReasonCode after event 1).
inline constexpr int32_t QDXCS_CONNECTED = 0;
inline constexpr int32_t QDXCS_CONNECTIONFAIL = 1;
inline constexpr int32_t QDXCS_CONNECTIONLOST = 2;
inline constexpr int32_t QDXCS_DISCONNECTED = 3;
inline constexpr int32_t QDXCS_DISCONNECTERROR = 4;

// Who caused a login or logout.
inline constexpr int32_t QDXIT_SYSTEM = 1, QDXIT_USER = 2, QDXIT_ADMINISTRATOR = 3;

// The agent's event numbers, as the owner's event callback receives them.
inline constexpr int32_t kEventConnection = 1;
inline constexpr int32_t kEventConfirmation = 2;
inline constexpr int32_t kEventFailure = 3;
inline constexpr int32_t kEventLogin = 4;
inline constexpr int32_t kEventCallInformation = 5;
inline constexpr int32_t kEventQueueEvent = 6;
inline constexpr int32_t kEventAgentState = 7;
inline constexpr int32_t kEventQueueCompletionSetup = 8;
inline constexpr int32_t kEventClientEvent = 9;
inline constexpr int32_t kEventNotReadyReasonChange = 10;
inline constexpr int32_t kEventAgentCallInformation = 11;
inline constexpr int32_t kEventAgentCallQueueInformation = 12;
inline constexpr int32_t kEventAgentWallboard = 13;
inline constexpr int32_t kEventAgentForwarding = 14;
inline constexpr int32_t kEventUserTextMessage = 15;
inline constexpr int32_t kEventServerInformation = 16;
inline constexpr int32_t kEventConfiguration = 17;
inline constexpr int32_t kEventDeviceSnapshot = 18;
inline constexpr int32_t kEventDeviceCallSnapshot = 19;
inline constexpr int32_t kEventContactChange = 20;
inline constexpr int32_t kEventCallStateNotification = 21;
inline constexpr int32_t kEventDirectoryGroupChange = 22;
inline constexpr int32_t kEventServiceStatus = 25;
inline constexpr int32_t kEventContactChangeSecondary = 26;
inline constexpr int32_t kEventModuleVersion = 35;
inline constexpr int32_t kEventDeviceMessageSnapshot = 36;
inline constexpr int32_t kEventKeepAliveReply = 256;
inline constexpr int32_t kEventProbeResult = 257;

// Request results.
inline constexpr int32_t kSent = 0;
inline constexpr int32_t kNotSent = 1;
inline constexpr int32_t kNotConnected = 2;

// The published state, refilled by the notifications and decoders.
struct TQDXAgentProperties {
    bool Connected = false;
    bool LoggedIn = false;
    std::string ServerName;
    int32_t ServerPort = 0;
    int32_t InvokeIdentifier = 0;
    int32_t ReasonCode = 0;
    bool RemoteProcessing = false;
    std::string ClientReference, LoginName, Extension;
    int32_t ExtensionPhoneType = 1;
    std::string FullName, DDI, VirtualDDI;
    int32_t Security = 0, InternalDeviceDigits = 0;
    std::string ExternalPrefix, RemoteAccessNo, WebDirDefaultBranch, WebDirDefaultDept, WebDirWindowsLogin,
        WebDirExtension;
    int32_t DefaultForwardNoAnswerDelay = 0;
    bool QDXInd = false, HotDeskingInd = false, SupervisorInd = false, WallboardInd = false,
         WallboardDisableInd = false, QueueStatusInd = false, SetNotReadyInd = false,
         ForwardingChangeInd = false, WEBInd = false, ConsoleInd = false, CampaignInd = false,
         MailInd = false, VoiceInd = false, ScriptInd = false, DisableCallControl = false,
         BespokeAppInd = false, ClearHeldCallsInd = false;
    int32_t DeviceConfiguration = 0, CallDeliveryMode = 0;
    // The current call.
    int32_t CallCategory = 0;
    std::string CallApplicationID;
    int32_t CallIdentifier = 0, CallInstance = 0, CallInstanceData = 0, CallStatus = 0, CallType = 0,
            CallOrigin = 0, CallPriority = 0;
    std::string CallTrunk, CallPort, CallSourceUnique, CallSourceData, CallDestinationUnique,
        CallDestinationData, CallLastSystemQueue, CallRoutingTag, CallFilterUnique, CallCLI, CallCLITag,
        CallCLIRefData, CallDDI, CallDDITag;
    int32_t CallData = 0, CallQueuedTime = 0;
    std::string CallInstigationData, CallResourceGroup;
    int32_t CallCause = 0;
    int32_t CallPackets = 0;
    // The last event.
    const void* EventObject = nullptr;
    int32_t EventStatusCode = 0, EventType = 0;
    bool EventIndicator = false;
    std::string EventAgentReference, EventQueueReference, EventName, EventLocation, EventExtension,
        EventDescription;
    int32_t EventInstigator = 0, EventDataState = 0, EventItemType = 0, EventPriority = 0;
    std::string EventUniqueRef, EventSecondaryUniqueRef;
    bool EventCompletion_Ind = false;
    int32_t EventCompletion_Timeout = 0;
    bool EventCompletion_Required_1 = false;
    std::string EventCompletion_Group_1;
    bool EventCompletion_Required_2 = false;
    std::string EventCompletion_Group_2;
    bool EventCompletion_Required_3 = false;
    std::string EventCompletion_Group_3;
};

// The fail-back probe: connects its own client to a server, reports whether it listens
// (event 257 on the agent's loop with the thread as sender) and disconnects again.
class TEnumServerThread : public platform::WorkerThread {
public:
    // Starts at once.
    TEnumServerThread(TQDXAgent& agent, int32_t addressType, std::string server, uint16_t port);
    ~TEnumServerThread() override;
    // Thread safe.
    bool Running() const { return running_.load(); }
    bool Result() const { return result_.load(); }
    // How long the probe waits for the connection and for the disconnection.
    static constexpr uint64_t kConnectWaitMs = 30000;
    static constexpr uint64_t kDisconnectWaitMs = 10000;

protected:
    void execute() override;

private:
    std::weak_ptr<TQDXAgent*> agent_; // only used on the agent's loop
    platform::EventLoop* agentLoop_;
    int32_t addressType_;
    std::string server_;
    uint16_t port_;
    std::atomic<bool> running_{true};
    std::atomic<bool> connected_{false}, result_{false}, error_{false};
};

class TQDXAgent {
public:
    // Sender is the agent, or the probe thread for event 257.
    using TQDXAgentEvent = std::function<void(const void* sender, int32_t event)>;
    using TDebugEvent = std::function<void(const void* sender, const std::string& text)>;

    // The agent lives on `loop`, or on the calling thread's loop when null.
    explicit TQDXAgent(platform::EventLoop* loop = nullptr);
    ~TQDXAgent();
    TQDXAgent(const TQDXAgent&) = delete;
    TQDXAgent& operator=(const TQDXAgent&) = delete;

    const TQDXAgentProperties& P() const { return p_; }
    bool Connected() const { return p_.Connected; }
    bool LoggedIn() const { return p_.LoggedIn; }
    void SetDefaultForwardNoAnswerDelay(int32_t v) { p_.DefaultForwardNoAnswerDelay = v; }
    // Set from the login reply; the directory tests set it directly.
    void SetInternalDeviceDigits(int32_t v) { p_.InternalDeviceDigits = v; }
    void SetClearHeldCallsInd(bool v) { p_.ClearHeldCallsInd = v; }
    // The record objects (console format: the call object carries 22 values).
    const serverlink::TQDXRecordSet& Records() const { return records_; }
    // Code 90 as the console reads it (EventObject of event 13).
    const TQDXWallboardQueue& WallboardQueue() const { return wallboard_; }

    void SetOnQDXAgentEvent(TQDXAgentEvent h) { onEvent_ = std::move(h); }
    // Also hands the handler to the TCP client's trace output.
    void SetOnDebugEvent(TDebugEvent h);
    void SetOnErrorEvent(TDebugEvent h) { onError_ = std::move(h); }

    int32_t QDXConnect(int32_t addressType, const std::string& server, uint16_t port);
    int32_t QDXDisconnect();

    int32_t ConsoleAgentLogin(int32_t& invokeID, const std::string& loginName, const std::string& password,
                              uint8_t flag, const std::string& extension, int32_t agentType);
    int32_t ConsoleAgentLoginEx(int32_t& invokeID, const std::string& loginName, const std::string& password,
                                const std::string& extension, int32_t agentType);
    int32_t QDXAgentLogout(int32_t& invokeID);
    int32_t KeepAliveRequest(int32_t& keepAliveID);
    int32_t NewConnectionRequest(int32_t addressType, const std::string& server, uint16_t port);
    int32_t GetCallPacket(int32_t& packetType, std::string& packetLabel, std::string& packetData);

    int32_t QDXAgentReady(int32_t& invokeID);
    int32_t QDXAgentNotReady(int32_t& invokeID, const std::string& reason);
    int32_t GetServerInformation(int32_t& invokeID);
    int32_t AmendContactDetails(int32_t& invokeID, const std::string& contactRef, int32_t contactType,
                                const std::string& userRef, const std::string& sourceRef,
                                const std::string& sourceIdentifier, const std::string& category,
                                const std::string& ruleRef);
    int32_t QDXDeleteContactDetails(int32_t& invokeID, const std::string& contactRef);
    int32_t QDXAmendContactNumber(int32_t& invokeID, const std::string& numberRef,
                                  const std::string& contactRef, int32_t deviceType,
                                  const std::string& deviceNumber, const std::string& sourceType);
    int32_t QDXDeleteContactNumber(int32_t& invokeID, const std::string& numberRef);
    int32_t QDXAmendContactInformation(int32_t& invokeID, const std::string& infoRef,
                                       const std::string& contactRef, const std::string& absentMessage,
                                       const std::string& information);
    int32_t QDXDeleteContactInformation(int32_t& invokeID, const std::string& infoRef);
    int32_t QDXGetConfigurationInfo(int32_t& invokeID, int32_t tableType, const std::string& startRef,
                                    int32_t count);
    int32_t QDXQueuedCallAttachDataPacket(int32_t& invokeID, const std::string& queueRef, int32_t callID,
                                          int32_t packetType, const std::string& label,
                                          const std::string& data);
    int32_t QDXAttachDataPacket(int32_t& invokeID, int32_t callID, int32_t packetType,
                                const std::string& label, const std::string& data);
    int32_t QDXQueuedCallDeleteDataPacket(int32_t& invokeID, const std::string& queueRef, int32_t callID,
                                          int32_t packetType, const std::string& label);
    int32_t QDXDeleteDataPacket(int32_t& invokeID, int32_t callID, int32_t packetType,
                                const std::string& label);
    int32_t QDXRouteCall(int32_t& invokeID, const std::string& queueRef, int32_t callID, int32_t type,
                         const std::string& destination);
    int32_t QDXAcceptQueueCall(int32_t& invokeID, const std::string& queueRef, int32_t callID);
    int32_t QDXDevicePickupCall(int32_t& invokeID, const std::string& device, int32_t callID);
    int32_t QDXDeviceDeallocateCall(int32_t& invokeID, const std::string& device, int32_t callID);
    int32_t QDXRequestMoveCall(int32_t& invokeID, int32_t callID, const std::string& queueRef,
                               const std::string& secondRef);
    int32_t QDXCallCompletion(int32_t& invokeID, const std::string& queueRef, int32_t callID,
                              int32_t completionType, const std::string& destination);
    int32_t RequestParkCall(int32_t& invokeID, int32_t callID, const std::string& parkDevice,
                            const std::string& queueRef, const std::string& parkGroupRef);
    int32_t DeleteQueuedDataCall(int32_t& invokeID, const std::string& queueRef, int32_t callID);
    int32_t QDXAmendDirectoryGroupNumber(int32_t& invokeID, const std::string& entryRef,
                                         const std::string& groupRef, const std::string& numberRef,
                                         char flag);
    int32_t QDXAssignAgentCallState(int32_t& invokeID, int32_t callID, int32_t state, int32_t reason);
    int32_t AmendContactItem(int32_t& invokeID, const std::string& itemRef, const std::string& contactRef,
                             const std::string& propertyRef, const std::string& propertyData,
                             int32_t sequence);
    int32_t DeleteContactItem(int32_t& invokeID, const std::string& itemRef);
    int32_t QDXAmendSpeedDials(int32_t& invokeID, const std::string& speedDialRef, const std::string& owner,
                               const std::string& number, const std::string& name,
                               const std::string& company);
    int32_t QDXDeleteSpeedDials(int32_t& invokeID, const std::string& speedDialRef);
    // Call control (record 223); an empty device means the own extension.
    int32_t AnswerCall(int32_t& invokeID, const std::string& device, int32_t callID);
    int32_t ClearCall(int32_t& invokeID, const std::string& device, int32_t callID);
    int32_t RetrieveCall(int32_t& invokeID, const std::string& device, int32_t callID);
    int32_t MakeCall(int32_t& invokeID, const std::string& device, const std::string& number);
    int32_t DirectTransfer(int32_t& invokeID, const std::string& device, int32_t callA, int32_t callB);
    int32_t ConsultationTransfer(int32_t& invokeID, const std::string& device, int32_t callID,
                                 const std::string& number);
    int32_t BlindTransfer(int32_t& invokeID, const std::string& device, int32_t callID,
                          const std::string& number);
    int32_t ConferenceCall(int32_t& invokeID, const std::string& device, int32_t callA, int32_t callB);
    int32_t AlternateCall(int32_t& invokeID, const std::string& device, int32_t callA, int32_t callB);
    int32_t RecordCall(int32_t& invokeID, const std::string& device, int32_t callID, int32_t value);
    int32_t ConferenceTransfer(int32_t& invokeID, const std::string& device, int32_t callID,
                               const std::string& number);
    int32_t GenerateDigit(int32_t& invokeID, const std::string& device, int32_t callID,
                          const std::string& digits, int32_t value);
    int32_t DialFAC(int32_t& invokeID, const std::string& device, int32_t callID, const std::string& code);
    int32_t DialCMC(int32_t& invokeID, const std::string& device, int32_t callID, const std::string& code);
    int32_t RequestModuleVersionInformation(int32_t& invokeID, const std::string& moduleName,
                                            const std::string& version);
    int32_t SendXMLMessage(int32_t& invokeID, const std::string& messageRef, const std::string& queueRef,
                           int32_t callID, const std::string& line2, const std::string& line3,
                           const std::string& line4, const std::string& line5, const std::string& recipient,
                           const std::string& pageGroupRef, uint8_t flag, int32_t value1, int32_t value2,
                           const std::string& line1);
    int32_t RecallXMLMessage(int32_t& invokeID, const std::string& transactionRef);
    int32_t AmendContactStatus(int32_t& invokeID, const std::string& statusRef, const std::string& contactRef,
                               const std::string& presenceRef, const std::string& notes, double expiry,
                               const std::string& alternateNumber);
    int32_t DeleteContactStatus(int32_t& invokeID, const std::string& statusRef);
    int32_t QDXSetQueueEmergencyStatus(int32_t& invokeID, const std::string& queueRef, bool emergency);

    // One received message, as the TCP client hands it on (also the fuzz entry).
    void ReceiveMessage(const char* data, size_t size);

    platform::EventLoop& loop() const { return *loop_; }
    // The probe thread, if one exists (finished ones are freed on the loop).
    const TEnumServerThread* EnumServerThread() const { return probe_.get(); }

private:
    friend class TEnumServerThread;
    enum class TNeed : uint8_t { None, Connected, LoggedIn };
    // Sends one request built by `build` with the next invoke ID.
    template <class Build> int32_t request(int32_t& invokeID, TNeed need, int32_t notMet, Build build);
    bool sendRecord(const std::string& record);
    bool meets(TNeed need) const;
    int32_t callControl(int32_t& invokeID, const std::string& device, int32_t op, int32_t extra,
                        int32_t primary, int32_t secondary, const std::string& number);
    int32_t callRecord(int32_t& invokeID, uint16_t code, TNeed need, const TCallRecordFields& fields);
    int32_t dataPacket(int32_t& invokeID, uint16_t code, const std::string& queueRef,
                       const std::string& device, int32_t callID, int32_t packetType,
                       const std::string& label, const std::string& data);

    void connectionInfo(serverlink::TConnectionNotify info);
    void clientError(serverlink::TErrorEvent kind);
    void resetLogin(bool keepConnection);
    void announce(const serverlink::TDecodedRecord& d);
    void loginReply(const serverlink::TRecordView& v);
    void logoutReply(const serverlink::TRecordView& v);
    void raise(int32_t event, const void* sender = nullptr);
    void debug(const std::string& text);
    void error(const std::string& text);
    // Run on the loop when a probe has ended.
    void probeResult(const TEnumServerThread* thread, bool result);
    void freeProbe();

    platform::EventLoop* loop_;
    std::shared_ptr<TQDXAgent*> alive_; // tasks posted by the probe check it
    std::unique_ptr<serverlink::TGenericIPClient> client_;
    serverlink::TQDXInvokeCounters counters_;
    std::string sentLoginName_, sentExtension_;
    int32_t sentAgentType_ = 1;
    std::unique_ptr<TEnumServerThread> probe_;
    std::string packets_; // the current call's data packets, while event 5 runs
    size_t packetPos_ = 0;
    bool packetsValid_ = false;
    serverlink::TQDXRecordSet records_{serverlink::TCallDataFormat::Agent22};
    TQDXWallboardQueue wallboard_;
    TQDXAgentProperties p_;
    TQDXAgentEvent onEvent_;
    TDebugEvent onDebug_, onError_;
};

} // namespace console::agent
