// The administration program's client of the voice server's voice-processing protocol. It owns
// one framed TCP connection, sends the requests the voice editor needs, walks what comes back
// (WalkVPReplies of voiceserver_protocol, the layout the server writes) and tells its owner through
// one event with an integer kind what has just arrived; the owner matches replies to requests by
// invoke ID (TVHBEventList). It never waits itself. See docs/admin.md.
//
// Main thread only: the socket lives on the loop of the thread that made the client, and both
// handlers run there, from inside the socket's read handling, so the owner's handlers are
// re-entrant with its own waits. No exception leaves the client towards its owner.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop.h"
#include "serverlink/link_types.h"

namespace serverlink {
class TGenericIPClient;
}
namespace voiceserver {
struct TVPReply;
}

namespace admin {

class TVPClient {
public:
    using TVPSClientEvent = std::function<void(int32_t Event)>;
    using TVPSDebugEvent = std::function<void(const std::string& DebugStr)>;

    // The notification kinds.
    enum : int32_t {
        kConnection = 1,
        kConfirmed = 2,
        kFailed = 3,
        kSession = 4,
        kPhrase = 5,
        kPhrasePlaying = 6,
        kPhraseRecorded = 7,
        kPhraseStored = 8,
        kPhraseStopped = 9,
        kMessage = 10,
        kMessagePlaying = 11,
        kMessageStored = 12,
        kMessageStopped = 13,
        kRecordStopped = 15,
        kScriptPlaying = 16,
        kScriptOutcome = 17,
        kScriptStored = 18,
        kPortDevice = 19,
        kPhraseDeleted = 20,
        kMessageDeleted = 21,
        kScriptDeleted = 22,
        kScriptError = 23,
        kScript = 24,
        kPortService = 30,
    };
    // ReasonCode values of the connection side.
    enum : int32_t {
        kReasonConnected = 0,
        kReasonConnectFailed = 1,
        kReasonLost = 2,
        kReasonClosed = 3,
        kReasonCloseError = 4
    };

    static constexpr uint32_t kFirstInvokeID = 0x70000000;

    // The socket lives on `loop`, or on the calling thread's loop when null.
    explicit TVPClient(platform::EventLoop* loop = nullptr);
    ~TVPClient();
    TVPClient(const TVPClient&) = delete;
    TVPClient& operator=(const TVPClient&) = delete;

    // AddressType 2: a dotted address, 1: a host name. 1 when already connected or on failure,
    // 2 when the name is not found, else 0 (the outcome arrives as kind 1).
    int32_t Connect(int32_t AddressType, const std::string& MachineAddress, uint16_t MachinePort);
    // 3 while registered (unregister first), else the socket's result (0 done, 1 failure).
    int32_t Disconnect();

    // Each answers 0 when the record was handed to the socket, and only then sets InvokeID to the
    // ID the reply will carry; 1 when not sent (Register needs Connected, the others Registered).
    int32_t Register(const std::string& ClientName, int32_t& InvokeID);
    int32_t Unregister(int32_t& InvokeID);
    int32_t AllocatePort(int32_t& InvokeID);
    int32_t FreePort(const std::string& PortID, int32_t& InvokeID);
    int32_t GetPhrases(int32_t& InvokeID);
    int32_t LoadPhrase(const std::string& PortID, const std::string& PhraseRef, int32_t& InvokeID);
    int32_t ClearPhrase(const std::string& PortID, int32_t& InvokeID);
    int32_t RecordPhrase(const std::string& PortID, int32_t& InvokeID);
    int32_t PlayPhrase(const std::string& PortID, int32_t& InvokeID);
    int32_t StorePhrase(const std::string& PortID, const std::string& Description, int32_t& InvokeID);
    int32_t StopPhrase(const std::string& PortID, int32_t& InvokeID);
    int32_t GetMessages(int32_t& InvokeID);
    int32_t StopMessage(const std::string& PortID, int32_t& InvokeID);
    int32_t StoreMessage(const std::string& MessageRef, const std::string& Description, int32_t MessageType,
                         const std::string& StartPhraseRef, const std::string& EndPhraseRef,
                         int32_t& InvokeID);
    int32_t PlayTestMessage(const std::string& PortID, const std::string& StartPhraseRef,
                            const std::string& EndPhraseRef, int32_t MessageType, int32_t TestValue,
                            int32_t& InvokeID);
    int32_t AllocateScriptID(int32_t& InvokeID);
    int32_t GetScriptDirectory(int32_t& InvokeID);
    int32_t StoreScript(const std::string& Description, const std::string& ScriptRef, const std::string& Path,
                        const std::vector<std::string>& Lines, int32_t& InvokeID);
    int32_t DeletePhrase(const std::string& PhraseRef, int32_t& InvokeID);
    int32_t DeleteMessage(const std::string& MessageRef, int32_t& InvokeID);
    int32_t DeleteScript(const std::string& ScriptRef, int32_t& InvokeID);
    int32_t GetScripts(int32_t& InvokeID);

    bool Connected() const { return connected_; }
    bool Registered() const { return registered_; }
    const std::string& ServerName() const { return serverName_; }
    uint16_t ServerPort() const { return serverPort_; }
    int32_t InvokeIdentifier() const { return invokeIdentifier_; }
    int32_t ReasonCode() const { return reasonCode_; }
    const std::string& PortIdentifier() const { return portIdentifier_; }
    const std::string& PhraseIdentifier() const { return phraseIdentifier_; }
    const std::string& MessageIdentifier() const { return messageIdentifier_; }
    int32_t MessageType() const { return messageType_; }
    const std::string& StartPhraseIdentifier() const { return startPhraseIdentifier_; }
    const std::string& EndPhraseIdentifier() const { return endPhraseIdentifier_; }
    const std::string& Description() const { return description_; }
    const std::string& ScriptIdentifier() const { return scriptIdentifier_; }
    const std::string& PortDevice() const { return portDevice_; }
    const std::string& Directory() const { return directory_; }
    int32_t OutCome() const { return outCome_; }
    int32_t NoPackets() const { return noPackets_; }
    const std::string& Destination() const { return destination_; }
    const std::vector<std::string>& ScriptDetail() const { return scriptDetail_; }
    // The trailing data of the script outcome being notified (kind 17); empty otherwise.
    std::string_view OutcomeData() const { return outcomeData_; }

    void SetOnVPSClientEvent(TVPSClientEvent h) { onClientEvent_ = std::move(h); }
    void SetOnDebugEvent(TVPSDebugEvent h) { onDebugEvent_ = std::move(h); }

    // The socket client's handlers, public for the tests and the fuzz target.
    void ClientReceiveEvent(const char* Buffer, size_t Size);
    void ClientConnectionInfo(serverlink::TConnectionNotify Info);
    void ClientErrorEvent(serverlink::TErrorEvent Kind);

private:
    int32_t sendRecord(const std::string& record, int32_t& InvokeID, bool needsRegistration);
    int32_t nextInvoke();
    void decode(const voiceserver::TVPReply& r, std::string_view payload);
    void notify(int32_t kind);
    void debug(const std::string& line);
    void reset(bool connectionPart);

    std::unique_ptr<serverlink::TGenericIPClient> socket_;
    uint32_t invokeCounter_ = kFirstInvokeID;

    bool connected_ = false, registered_ = false;
    std::string serverName_;
    uint16_t serverPort_ = 0;
    int32_t invokeIdentifier_ = 0, reasonCode_ = -1;
    std::string portIdentifier_, phraseIdentifier_, messageIdentifier_;
    int32_t messageType_ = 0;
    std::string startPhraseIdentifier_, endPhraseIdentifier_, description_, scriptIdentifier_, portDevice_,
        directory_;
    int32_t outCome_ = 0, noPackets_ = 0;
    std::string destination_;
    std::vector<std::string> scriptDetail_;
    std::string_view outcomeData_;

    TVPSClientEvent onClientEvent_;
    TVPSDebugEvent onDebugEvent_;
};

} // namespace admin
