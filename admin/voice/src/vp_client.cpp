/*
 * Sends requests to a voice server over a TCP link and turns its replies into member fields plus a
 * numeric notification for the owner. A request is encoded with a fresh invoke ID and goes out
 * through one shared send routine, which checks the link state and hands that ID back. Answers
 * come later through the link's callbacks: the received buffer is split into records, each is
 * decoded into the fields, and the owner is then told its kind. Connecting comes first, then
 * registering, then the other requests; disconnecting is refused while registered. The fields are
 * shared by all replies, so the owner reads them during the notification, before a later record
 * overwrites them.
 */
#include "admin/voice/vp_client.h"

#include <cstring>
#include <exception>

#include "serverlink/link_types.h"
#include "serverlink/tcp_client.h"
#include "voiceserver/protocol/vp_protocol.h"

namespace admin {

using serverlink::TConnectionNotify;
using serverlink::TErrorEvent;
using voiceserver::TVPReply;
using voiceserver::TVPReplyCode;
using voiceserver::TVPRequestCode;
using C = TVPRequestCode;
using R = TVPReplyCode;

namespace {

// First field of the debug lines written by the link callbacks; a failure inside decode() puts the
// decoder's name there instead.
constexpr const char* kTag = "VSVPCLT";

// Builds one comma-separated line with every field in double quotes: the fields A and 5 give
// "A","5". An empty first field still adds its two quotes, so the emptiness test places the comma
// correctly after it.
std::string quoted(std::initializer_list<std::string_view> fields) {
    std::string line;
    for (std::string_view f : fields) {
        if (!line.empty())
            line += ',';
        line += '"';
        line += f;
        line += '"';
    }
    return line;
}

// The link's name of the kind; a value past the kinds it has is traced as "".
const char* errorName(TErrorEvent kind) {
    return kind <= TErrorEvent::eeLookup ? serverlink::errorEventName(kind) : "";
}

// The decoder's name in debug lines, and the kind it notifies (0: none).
struct TDecoder {
    R Code;
    const char* Name;
    int32_t Kind;
};
// A code without a row here is dropped before decode() changes a field, so a new reply needs both
// a row here and a case in decode(). Kinds may repeat: Confirmation, PortAllocated, ScriptRef and
// ScriptDirectory all arrive as kConfirmed, and the invoke ID tells the owner which request was
// answered.
constexpr TDecoder kDecoders[] = {
    {R::PingReply, "IVPSProcessPingServerEvent", 0},
    {R::Confirmation, "VPCProcessConfirmationEvent", TVPClient::kConfirmed},
    {R::PortAllocated, "VPCProcessPAConfirmationEvent", TVPClient::kConfirmed},
    {R::Failure, "VPCProcessFailureEvent", TVPClient::kFailed},
    {R::Registration, "VPCProcessSessionEvent", TVPClient::kConnection},
    {R::Session, "VPCProcessSessionEvent", TVPClient::kSession},
    {R::Phrase, "VPCProcessSendPhraseEvent", TVPClient::kPhrase},
    {R::PhrasePlaying, "VPCProcessPhraseEvent", TVPClient::kPhrasePlaying},
    {R::PhraseRecording, "VPCProcessPhraseEvent", TVPClient::kPhraseRecorded},
    {R::PhraseStored, "VPCProcessPhraseEvent", TVPClient::kPhraseStored},
    {R::PhraseStopped, "VPCProcessPhraseEvent", TVPClient::kPhraseStopped},
    {R::Message, "VPCProcessSendMessageEvent", TVPClient::kMessage},
    {R::MessagePlaying, "VPCProcessMessageEvent", TVPClient::kMessagePlaying},
    {R::MessageStored, "VPCProcessMessageStoreEvent", TVPClient::kMessageStored},
    {R::MessageStopped, "VPCProcessMessageEvent", TVPClient::kMessageStopped},
    {R::RecordStopped, "VPCProcessMessageRecordStopEvent", TVPClient::kRecordStopped},
    {R::ScriptRef, "VPCProcessScriptAllocConfirmationEvent", TVPClient::kConfirmed},
    {R::ScriptDirectory, "VPCProcessDirectoryConfirmationEvent", TVPClient::kConfirmed},
    {R::ScriptPlaying, "VPCProcessPlayScriptEvent", TVPClient::kScriptPlaying},
    {R::ScriptOutcome, "VPCProcessStopScriptEvent", TVPClient::kScriptOutcome},
    {R::ScriptStored, "VPCProcessStoreScriptEvent", TVPClient::kScriptStored},
    {R::PortDevice, "VPCProcessPortDeviceEvent", TVPClient::kPortDevice},
    {R::PhraseDeleted, "VPCProcessDeleteEvent", TVPClient::kPhraseDeleted},
    {R::MessageDeleted, "VPCProcessDeleteEvent", TVPClient::kMessageDeleted},
    {R::ScriptDeleted, "VPCProcessDeleteEvent", TVPClient::kScriptDeleted},
    {R::ScriptError, "VPCProcessScriptErrorEvent", TVPClient::kScriptError},
    {R::Script, "VPCProcessSendScriptEvent", TVPClient::kScript},
    {R::PortService, "VPCProcessPortServiceEvent", TVPClient::kPortService},
};

// Compares plain integers, so a raw code from the wire can be looked up before it is known to be a
// valid enumerator. The result points into the constant table and stays valid for the whole run.
const TDecoder* decoderOf(int32_t code) {
    for (const TDecoder& d : kDecoders)
        if (static_cast<int32_t>(d.Code) == code)
            return &d;
    return nullptr;
}

} // namespace

TVPClient::TVPClient(platform::EventLoop* loop)
    : socket_(std::make_unique<serverlink::TGenericIPClient>(loop)) {
    // A connect does not wait for its outcome; that arrives later in ClientConnectionInfo() or
    // ClientErrorEvent().
    socket_->SetConnectionType(serverlink::TConnectionType::cctNonBlocking);
    // The read and write sides get the same message format with the same four-byte size. Change
    // the two together, since both ends of the link must agree on the framing.
    socket_->SetReadMessageFormatType(serverlink::TMessageFormatType::mftDWORD);
    socket_->SetReadMessageFormatSize(4);
    socket_->SetWriteMessageFormatType(serverlink::TMessageFormatType::mftDWORD);
    socket_->SetWriteMessageFormatSize(4);
    // The three handlers capture this as a raw pointer. That holds because the socket is owned by
    // this object and is destroyed in its destructor, while the fields the handlers use still
    // exist.
    socket_->SetOnError([this](serverlink::TGenericIPClient&, TErrorEvent kind) { ClientErrorEvent(kind); });
    socket_->SetOnConnectionInfo(
        [this](serverlink::TGenericIPClient&, TConnectionNotify info) { ClientConnectionInfo(info); });
    socket_->SetOnReceive([this](serverlink::TGenericIPClient&, const char* data, size_t size) {
        ClientReceiveEvent(data, size);
    });
}

TVPClient::~TVPClient() {
    // The owner is going: nothing more reaches it.
    onClientEvent_ = nullptr;
    onDebugEvent_ = nullptr;
    // Disconnecting may run the link's callbacks, which is why the owner's handlers are cleared
    // first. An exception is swallowed because one leaving a destructor would end the program.
    try {
        socket_->Disconnect();
    } catch (...) {
    }
    // Destroyed here rather than with the other members, so that a callback raised while the
    // socket goes down still finds every field alive.
    socket_.reset();
}

// Gives 1 when already connected or when the link throws; otherwise the link's own result is
// passed on. connected_ is not set here but in ClientConnectionInfo(), once the link reports the
// connection.
int32_t TVPClient::Connect(int32_t AddressType, const std::string& MachineAddress, uint16_t MachinePort) {
    if (!socket_ || connected_)
        return 1;
    try {
        return socket_->Connect(AddressType, MachineAddress, MachinePort);
    } catch (...) {
        return 1;
    }
}

int32_t TVPClient::Disconnect() {
    if (!socket_)
        return 1;
    // The owner has to unregister first and wait for the reply: registered_ falls when a
    // Registration or Session reply with a value of 0 or less is decoded, or when the link itself
    // changes state.
    if (registered_)
        return 3;
    try {
        return socket_->Disconnect();
    } catch (...) {
        return 1;
    }
}

// Called while the record is being encoded, before sendRecord() checks the link. A refused request
// therefore uses up a number too, and gaps in the sequence are normal.
int32_t TVPClient::nextInvoke() {
    return static_cast<int32_t>(++invokeCounter_);
}

// The one way out for all requests. It gives 0 with the record's ID in InvokeID, or 1 with
// InvokeID left at 0, so a caller cannot mistake the ID of an earlier request for this one.
int32_t TVPClient::sendRecord(const std::string& record, int32_t& InvokeID, bool needsRegistration) {
    InvokeID = 0;
    try {
        // One flag is enough in each case: reset(true) clears registered_ together with
        // connected_, so a lost link also stops the requests that need a registration.
        if (!socket_ || (needsRegistration ? !registered_ : !connected_))
            return 1;
        if (!socket_->Send(record.data(), record.size()))
            return 1;
        // The record's own ID, written by the encoder at offset 4.
        int32_t id = 0;
        // Copied bytewise because the string's data need not be aligned for an int32_t. The bytes
        // are taken in the machine's own order: 05 00 00 00 reads as 5 on a little-endian machine.
        // The record must hold at least eight bytes.
        std::memcpy(&id, record.data() + 4, sizeof id);
        InvokeID = id;
        return 0;
    } catch (...) {
        return 1;
    }
}

// Passes false because this is the request that leads to a registration; it needs the link alone.
// A result of 0 means the request was sent, and registered_ changes when the reply is decoded.
int32_t TVPClient::Register(const std::string& ClientName, int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPRegisterRequest(nextInvoke(), ClientName), InvokeID, false);
}
// registered_ stays true after this returns, so Disconnect() still answers 3 until the server's
// reply has been handled.
int32_t TVPClient::Unregister(int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPHeadRequest(C::VPUnregisterRequest, nextInvoke()), InvokeID, true);
}
// The result tells merely whether the request went out. The port itself comes with a PortAllocated
// reply, which decode() stores in portIdentifier_ before notifying kConfirmed.
int32_t TVPClient::AllocatePort(int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPHeadRequest(C::VPPortAllocRequest, nextInvoke()), InvokeID, true);
}
int32_t TVPClient::FreePort(const std::string& PortID, int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPPortRequest(C::VPPortFreeRequest, nextInvoke(), PortID), InvokeID,
                      true);
}
int32_t TVPClient::GetPhrases(int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPHeadRequest(C::VPGetPhrasesRequest, nextInvoke()), InvokeID, true);
}
int32_t TVPClient::LoadPhrase(const std::string& PortID, const std::string& PhraseRef, int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPLoadPhraseRequest(nextInvoke(), PortID, PhraseRef), InvokeID,
                      true);
}
int32_t TVPClient::ClearPhrase(const std::string& PortID, int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPPortRequest(C::VPClearPhraseRequest, nextInvoke(), PortID),
                      InvokeID, true);
}
int32_t TVPClient::RecordPhrase(const std::string& PortID, int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPPortRequest(C::VPRecordPhraseRequest, nextInvoke(), PortID),
                      InvokeID, true);
}
int32_t TVPClient::PlayPhrase(const std::string& PortID, int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPPortRequest(C::VPPlayPhraseRequest, nextInvoke(), PortID),
                      InvokeID, true);
}
int32_t TVPClient::StorePhrase(const std::string& PortID, const std::string& Description, int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPStorePhraseRequest(nextInvoke(), PortID, Description), InvokeID,
                      true);
}
int32_t TVPClient::StopPhrase(const std::string& PortID, int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPPortRequest(C::VPStopPhraseRequest, nextInvoke(), PortID),
                      InvokeID, true);
}
int32_t TVPClient::GetMessages(int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPHeadRequest(C::VPGetMessagesRequest, nextInvoke()), InvokeID,
                      true);
}
int32_t TVPClient::StopMessage(const std::string& PortID, int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPPortRequest(C::VPStopMessageRequest, nextInvoke(), PortID),
                      InvokeID, true);
}
int32_t TVPClient::StoreMessage(const std::string& MessageRef, const std::string& Description,
                                int32_t MessageType, const std::string& StartPhraseRef,
                                const std::string& EndPhraseRef, int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPStoreMessageRequest(nextInvoke(), MessageRef, Description,
                                                               MessageType, StartPhraseRef, EndPhraseRef),
                      InvokeID, true);
}
// The message type comes after the two phrase references here, but before them in StoreMessage().
// The references are both plain strings, so swapping them compiles without complaint.
int32_t TVPClient::PlayTestMessage(const std::string& PortID, const std::string& StartPhraseRef,
                                   const std::string& EndPhraseRef, int32_t MessageType, int32_t TestValue,
                                   int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPPlayTestMessageRequest(nextInvoke(), PortID, StartPhraseRef,
                                                                  EndPhraseRef, MessageType, TestValue),
                      InvokeID, true);
}
int32_t TVPClient::AllocateScriptID(int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPHeadRequest(C::VPAllocateScriptIDRequest, nextInvoke()), InvokeID,
                      true);
}
int32_t TVPClient::GetScriptDirectory(int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPHeadRequest(C::VPScriptDirectoryRequest, nextInvoke()), InvokeID,
                      true);
}
// Description comes before ScriptRef, and both are strings: the compiler will not catch an
// exchange of the two.
int32_t TVPClient::StoreScript(const std::string& Description, const std::string& ScriptRef,
                               const std::string& Path, const std::vector<std::string>& Lines,
                               int32_t& InvokeID) {
    return sendRecord(
        voiceserver::EncodeVPStoreScriptRequest(nextInvoke(), Description, ScriptRef, Path, Lines), InvokeID,
        true);
}
// The three delete requests share one encoder and differ in the request code and in the reference
// they carry.
int32_t TVPClient::DeletePhrase(const std::string& PhraseRef, int32_t& InvokeID) {
    return sendRecord(
        voiceserver::EncodeVPReferenceRequest(C::VPDeletePhraseRequest, nextInvoke(), PhraseRef), InvokeID,
        true);
}
int32_t TVPClient::DeleteMessage(const std::string& MessageRef, int32_t& InvokeID) {
    return sendRecord(
        voiceserver::EncodeVPReferenceRequest(C::VPDeleteMessageRequest, nextInvoke(), MessageRef), InvokeID,
        true);
}
int32_t TVPClient::DeleteScript(const std::string& ScriptRef, int32_t& InvokeID) {
    return sendRecord(
        voiceserver::EncodeVPReferenceRequest(C::VPDeleteScriptRequest, nextInvoke(), ScriptRef), InvokeID,
        true);
}
int32_t TVPClient::GetScripts(int32_t& InvokeID) {
    return sendRecord(voiceserver::EncodeVPHeadRequest(C::VPGetScriptsRequest, nextInvoke()), InvokeID, true);
}

// The handler runs inside this call, so the fields still describe the current event while it reads
// them. Without a handler the notification is dropped, but the fields keep their new values.
void TVPClient::notify(int32_t kind) {
    if (onClientEvent_)
        onClientEvent_(kind);
}

void TVPClient::debug(const std::string& line) {
    if (onDebugEvent_)
        onDebugEvent_(line);
}

// Forgets the registration and everything taken from replies. With connectionPart set, the
// server's address and the connected flag go too. The reason becomes -1, which differs from the 0
// that decode() stores for a success.
void TVPClient::reset(bool connectionPart) {
    registered_ = false;
    invokeIdentifier_ = 0;
    reasonCode_ = -1;
    // A new string field filled by decode() has to be added to this list, or its value from one
    // connection would still be there on the next.
    for (std::string* s :
         {&portIdentifier_, &phraseIdentifier_, &messageIdentifier_, &startPhraseIdentifier_,
          &endPhraseIdentifier_, &description_, &scriptIdentifier_, &directory_, &destination_, &portDevice_})
        s->clear();
    messageType_ = outCome_ = noPackets_ = 0;
    scriptDetail_.clear();
    outcomeData_ = {};
    if (connectionPart) {
        serverName_.clear();
        serverPort_ = 0;
        connected_ = false;
    }
}

// One buffer may hold several replies. All are split off first and then decoded in order; if the
// walk throws, none of them is decoded and the error is traced.
void TVPClient::ClientReceiveEvent(const char* Buffer, size_t Size) {
    // Tested here as well as in debug(), so that the line is not built for each receive when
    // nobody listens.
    if (onDebugEvent_)
        debug(quoted({kTag, "ClientReceiveEvent", std::to_string(Size)}));
    const std::string_view payload(Buffer, Size);
    voiceserver::TVPReplyWalk walk;
    try {
        walk = voiceserver::WalkVPReplies(payload);
    } catch (const std::exception& e) {
        debug(quoted({kTag, "ClientReceiveEvent", e.what()}));
        return;
    }
    for (const TVPReply& r : walk.Records)
        decode(r, payload);
    // Traces why the walk stopped early and how much was left over: with 100 bytes received and 96
    // consumed, the last field is 4. The records before that point have already been decoded and
    // notified.
    if (walk.End != voiceserver::TVPWalkEnd::Complete)
        debug(quoted({kTag, "ClientReceiveEvent", voiceserver::VPWalkEndName(walk.End),
                      std::to_string(Size - walk.Consumed)}));
}

// The order matters: unknown codes and records of the wrong class leave before a field is touched,
// then the fields are filled, and the owner is notified last, so it sees the complete reply.
void TVPClient::decode(const TVPReply& r, std::string_view payload) {
    const TDecoder* d = decoderOf(r.Code);
    if (!d)
        return;
    try {
        if (r.RecordClass != static_cast<int32_t>(voiceserver::VPReplyClass(r.Code)))
            return; // skipped silently
        // Handled before the invoke ID is stored, so a ping does not disturb the ID of the last
        // real reply. It gives a debug line at most, and just for the server now connected; the
        // byte count in the text is fixed, not measured.
        if (static_cast<R>(r.Code) == R::PingReply) {
            if (r.PingAddress == serverName_ && r.PingPort == serverPort_)
                debug("Reply from " + r.PingAddress + ": Port: " + std::to_string(r.PingPort) + " bytes=48");
            return;
        }
        // Lets the owner match the notification to the InvokeID it received when it sent the
        // request.
        invokeIdentifier_ = r.InvokeID;
        switch (static_cast<R>(r.Code)) {
        // The reason is set to 0 explicitly because it outlives a reply: after a Failure with
        // value 7, a Confirmation must not still show 7.
        case R::Confirmation:
            reasonCode_ = 0;
            break;
        case R::PortAllocated:
            reasonCode_ = 0;
            portIdentifier_ = r.PortDevice;
            break;
        case R::Failure:
            reasonCode_ = r.Value;
            break;
        // A value of 1 registers; 0 or a negative value ends the registration. Both codes set the
        // same flag, but the table notifies them as different kinds, kConnection and kSession. The
        // reason keeps its earlier value.
        case R::Registration:
        case R::Session:
            registered_ = r.Value > 0;
            break;
        // Every phrase overwrites the one before, so an owner that collects a list has to copy the
        // fields at each kPhrase notification.
        case R::Phrase:
            phraseIdentifier_ = r.PhraseRef;
            description_ = r.Description;
            break;
        // The fields are the same for all four; the notified kind alone tells playing, recording,
        // stored and stopped apart.
        case R::PhrasePlaying:
        case R::PhraseRecording:
        case R::PhraseStored:
        case R::PhraseStopped:
            portIdentifier_ = r.PortDevice;
            phraseIdentifier_ = r.PhraseRef;
            break;
        case R::Message:
            messageIdentifier_ = r.MessageRef;
            messageType_ = r.MessageType;
            description_ = r.Description;
            startPhraseIdentifier_ = r.StartPhraseRef;
            endPhraseIdentifier_ = r.EndPhraseRef;
            break;
        case R::MessagePlaying:
        case R::MessageStopped:
            portIdentifier_ = r.PortDevice;
            messageIdentifier_ = r.MessageRef;
            break;
        case R::MessageStored:
            messageIdentifier_ = r.MessageRef;
            break;
        // The reason comes from the record, as for Failure, so a kRecordStopped notification may
        // carry a value other than 0.
        case R::RecordStopped:
            reasonCode_ = r.Value;
            break;
        case R::ScriptRef:
        case R::ScriptStored:
            reasonCode_ = 0;
            scriptIdentifier_ = r.ScriptRef;
            break;
        case R::ScriptDirectory:
            reasonCode_ = 0;
            directory_ = r.Directory;
            break;
        case R::ScriptPlaying:
            reasonCode_ = 0;
            portIdentifier_ = r.PortDevice;
            scriptIdentifier_ = r.ScriptRef;
            break;
        case R::ScriptOutcome:
            reasonCode_ = 0;
            portIdentifier_ = r.PortDevice;
            scriptIdentifier_ = r.ScriptRef;
            outCome_ = r.Outcome;
            noPackets_ = r.NoPackets;
            destination_ = r.Destination;
            break;
        // The record's PortDevice goes to portDevice_ here, while the play and record replies put
        // the same member into portIdentifier_.
        case R::PortDevice:
            reasonCode_ = 0;
            portDevice_ = r.PortDevice;
            break;
        case R::PhraseDeleted:
            reasonCode_ = 0;
            phraseIdentifier_ = r.PhraseRef;
            break;
        case R::MessageDeleted:
            reasonCode_ = 0;
            messageIdentifier_ = r.MessageRef;
            break;
        case R::ScriptDeleted:
            reasonCode_ = 0;
            scriptIdentifier_ = r.ScriptRef;
            break;
        case R::ScriptError:
            portIdentifier_ = r.PortDevice;
            scriptIdentifier_ = r.ScriptRef;
            reasonCode_ = r.Value;
            break;
        case R::Script:
            scriptIdentifier_ = r.ScriptRef;
            description_ = r.Description;
            directory_ = r.Directory;
            scriptDetail_ = r.ScriptLines;
            break;
        // The service flag travels in messageIdentifier_, so a handler of kPortService reads it
        // there, and a message reference from an earlier reply is gone.
        case R::PortService:
            reasonCode_ = 0;
            portDevice_ = r.PortDevice;
            messageIdentifier_ = r.ServiceFlag;
            break;
        // Reached by a code that has a table row but no case: nothing is notified, though the
        // invoke ID has already been stored.
        default:
            return;
        }
        if (static_cast<R>(r.Code) == R::ScriptOutcome) {
            // The owner reads the trailing data during this notification only.
            outcomeData_ = payload.substr(r.DataOffset, r.DataSize);
            notify(d->Kind);
            outcomeData_ = {};
        } else {
            notify(d->Kind);
        }
    } catch (const std::exception& e) {
        // An exception thrown by the owner's handler skips the clearing after notify(), so it is
        // repeated here; otherwise the data would seem available after its notification.
        outcomeData_ = {};
        debug(quoted({std::string(d->Name) + ":", e.what()}));
    } catch (...) {
        outcomeData_ = {};
        debug(quoted({std::string(d->Name) + ":", "unknown exception"}));
    }
}

void TVPClient::ClientConnectionInfo(TConnectionNotify Info) {
    try {
        // Must come before the switch, which fills in the new state. It runs for every kind of
        // change, so a new connection starts unregistered and without values from the previous
        // one.
        reset(true);
        switch (Info) {
        case TConnectionNotify::ciConnected:
            connected_ = true;
            // Kept to recognise ping replies from this server in decode().
            serverName_ = socket_->MachineAddress();
            serverPort_ = socket_->MachinePort();
            reasonCode_ = kReasonConnected;
            break;
        case TConnectionNotify::ciDisconnected:
            reasonCode_ = kReasonClosed;
            break;
        case TConnectionNotify::ciConnectionLost:
            reasonCode_ = kReasonLost;
            break;
        }
        // All three changes arrive as the same kind; the owner tells them apart by reasonCode_.
        notify(kConnection);
    } catch (const std::exception& e) {
        debug(quoted({kTag, "ClientConnectionInfo", e.what()}));
    } catch (...) {
    }
}

void TVPClient::ClientErrorEvent(TErrorEvent Kind) {
    try {
        // Traced before anything is notified, so the line is there even if the owner's handler
        // throws. Kinds other than the two below end with this trace.
        debug(quoted({kTag, "ClientErrorEvent", errorName(Kind)}));
        // A failed connect leaves no server to name, so address and port are emptied. The failed
        // close below changes the reason alone and leaves the connection fields as they are.
        if (Kind == TErrorEvent::eeConnect) {
            serverName_.clear();
            serverPort_ = 0;
            reasonCode_ = kReasonConnectFailed;
            notify(kConnection);
        } else if (Kind == TErrorEvent::eeDisconnect) {
            reasonCode_ = kReasonCloseError;
            notify(kConnection);
        }
    } catch (const std::exception& e) {
        debug(quoted({kTag, "ClientErrorEvent", e.what()}));
    } catch (...) {
    }
}

} // namespace admin
