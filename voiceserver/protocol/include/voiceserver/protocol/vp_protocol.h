// The voice-processing protocol: the records the voice server and its clients exchange, one or
// more per frame (32-bit little-endian size prefix). Every record starts with code, invoke ID and
// record class; requests have fixed sizes except the store-script request, whose line data follows
// a 340-byte head.
//
// WalkVPPayload cuts a client's payload into decoded requests through the bounds-checked record
// reader. It never reads past the payload and stops at the first record it cannot trust: an
// unknown code (its size is unknown, so nothing after it can be found), a record that runs past
// the end, or line data whose counts and lengths do not fit. The Encode functions build the
// server's replies and events.
//
// The client side lives here too, so both ends share one layout: the EncodeVP...Request functions
// build the client's requests, and WalkVPReplies cuts a received payload into the server's
// replies and events by the same rules (bounded by the bytes left, ended by an unknown code).
// Pure functions, thread safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace voiceserver {

inline constexpr size_t kVPHeaderSize = 12;
// The largest frame the voice-processing server takes; larger ones are skipped unread. A
// store-script request with its lines is by far the largest record.
inline constexpr size_t kVPMaxFrameSize = 1024 * 1024;

enum class TVPRecordClass : int32_t { Request = 0, Reply = 1, Event = 2 };

enum class TVPRequestCode : int32_t {
    VPProcessPingRequest = 0,
    VPRegisterRequest = 1,
    VPUnregisterRequest = 2,
    VPPortAllocRequest = 3,
    VPPortFreeRequest = 4,
    VPGetPhrasesRequest = 5,
    VPLoadPhraseRequest = 6,
    VPClearPhraseRequest = 7,
    VPRecordPhraseRequest = 8,
    VPPlayPhraseRequest = 9,
    VPStorePhraseRequest = 10,
    VPStopPhraseRequest = 11,
    VPGetMessagesRequest = 12,
    VPValidateMessageRequest = 13,
    VPPlayMessageRequest = 14,
    VPStopMessageRequest = 15,
    VPStoreMessageRequest = 16,
    VPPlayTestMessageRequest = 18,
    VPAllocateScriptIDRequest = 19,
    VPScriptDirectoryRequest = 20,
    VPPlayScriptRequest = 21,
    VPStopScriptRequest = 22,
    VPStoreScriptRequest = 23,
    VPPortDevicesRequest = 24,
    VPDeletePhraseRequest = 25,
    VPDeleteMessageRequest = 26,
    VPDeleteScriptRequest = 27,
    VPGetScriptsRequest = 28,
    VPRemotePortAllocRequest = 29,
    VPPortAnswerRequest = 50,
    VPPortAssignRequest = 51,
    VPPortUnassignRequest = 52,
};

// The request kinds the server hands to the engine (0 for the ping, which it answers itself).
enum class TVPRequestKind : int32_t {
    VPCRE_NONE = 0,
    VPCRE_REGISTER = 100,
    VPCRE_UNREGISTER = 101,
    VPCRE_PORT_ALLOCATION = 102,
    VPCRE_PORT_FREE = 103,
    VPCRE_GET_PHRASES = 104,
    VPCRE_LOAD_PHRASE = 105,
    VPCRE_CLEAR_PHRASE = 106,
    VPCRE_PLAY_PHRASE = 107,
    VPCRE_RECORD_PHRASE = 108,
    VPCRE_STORE_PHRASE = 109,
    VPCRE_STOP_PHRASE = 110,
    VPCRE_GET_MESSAGES = 111,
    VPCRE_VALIDATE_MESSAGE = 112, // nothing handles it
    VPCRE_PLAY_MESSAGE = 113,
    VPCRE_STORE_MESSAGE = 114,
    VPCRE_STOP_MESSAGE = 115,
    VPCRE_PLAY_TEST_MESSAGE = 117,
    VPCRE_ALLOC_SCRIPT_REF = 118,
    VPCRE_GET_DIRECTORY = 119,
    VPCRE_PLAY_SCRIPT = 120,
    VPCRE_STOP_SCRIPT = 121,
    VPCRE_STORE_SCRIPT = 122,
    VPCRE_GET_PORT_DEVICES = 123,
    VPCRE_DELETE_PHRASE = 124,
    VPCRE_DELETE_MESSAGE = 125,
    VPCRE_DELETE_SCRIPT = 126,
    VPCRE_GET_SCRIPTS = 127,
    VPCRE_REMOTE_PORT_ALLOCATION = 132, // nothing handles it
    VPCRE_PORT_ANSWER = 150,
    VPCRE_PORT_ASSIGN = 151,
    VPCRE_PORT_UNASSIGN = 152,
};

// "VPCRE_REGISTER" and so on; null for a value that is no request kind.
const char* VPRequestKindName(int32_t kind);

// Codes of the server's replies (class 1) and events (class 2).
enum class TVPReplyCode : int32_t {
    PingReply = 0,
    Confirmation = 100,
    PortAllocated = 101,
    Failure = 102,
    Registration = 103,
    Session = 104,
    Phrase = 105,
    PhrasePlaying = 106,
    PhraseRecording = 107,
    PhraseStored = 108,
    PhraseStopped = 109,
    Message = 110,
    MessagePlaying = 111,
    MessageStored = 112,
    MessageStopped = 113,
    RecordStopped = 115,
    ScriptRef = 116,
    ScriptDirectory = 117,
    ScriptPlaying = 118,
    ScriptOutcome = 119,
    ScriptStored = 120,
    PortDevice = 121,
    PhraseDeleted = 122,
    MessageDeleted = 123,
    ScriptDeleted = 124,
    ScriptError = 125,
    Script = 126,
    PortService = 150,
};

// Reasons of a failure reply (102).
enum class TVPFailReason : int32_t {
    General = 0,
    NotRegistered = 1,
    AlreadyRegistered = 2,
    NoCallInState = 11,
    NoFreePort = 13,
    BadPortDevice = 14,
    BadMessage = 15,
    NoActiveCall = 16,
    BadMessageType = 18,
    BadPhrase = 19,
    NoPortPhrase = 20,
    PhraseMissing = 21,
    BadMessageData = 22,
    PortNotIdle = 23,
    NotClientsPort = 25,
    BadScript = 27,
    NoVoicePorts = 28,
    ScriptNotLoaded = 30,
    NoClientEntry = 31,
    WrongPortKind = 32,
};

// Outcomes of a script (event 119).
enum class TScriptOutcome : int32_t {
    SOC_TRANSFER_EXTENSION = 1,
    SOC_TRANSFER_AGENT = 2,
    SOC_TRANSFER_QUEUE = 3,
    SOC_TERMINATE_CALL = 4,
    SOC_STOPPED = 5,
};

// Text limits of the fields, in characters (the field's room is one more).
inline constexpr size_t kVPClientNameLen = 50;
inline constexpr size_t kVPPortDeviceLen = 40;
inline constexpr size_t kVPReferenceLen = 9;
inline constexpr size_t kVPDescriptionLen = 50;
inline constexpr size_t kVPDirectoryLen = 255;
inline constexpr size_t kVPAddressLen = 32;
inline constexpr size_t kVPCallDataValueLen = 255;

// The record size of a request code: its fixed size, the 340-byte head for the store-script
// request, 0 for an unknown code.
size_t VPRequestSize(int32_t code);
// "VPRegisterRequest" and so on; "" for an unknown code.
const char* VPRequestName(int32_t code);
// The kind a request code is handed on as; VPCRE_NONE for the ping and unknown codes.
TVPRequestKind VPRequestKindOf(int32_t code);

// One decoded request. Texts are copied out of the record, cut to their limits.
struct TVPRequest {
    int32_t Code = 0;
    int32_t InvokeID = 0;
    int32_t RecordClass = 0;
    TVPRequestKind Kind = TVPRequestKind::VPCRE_NONE;
    size_t Offset = 0; // in the payload
    std::string ClientName;
    std::string PortDevice;
    std::string PhraseRef;
    std::string MessageRef;
    std::string StartPhraseRef;
    std::string EndPhraseRef;
    std::string Description;
    std::string ScriptRef;
    std::string Directory;
    int32_t MessageData = 0;
    int32_t MessageType = 0;
    std::vector<std::string> ScriptLines; // lines with text only
    std::string AllocationData;           // request 29: 44 bytes, not interpreted
    std::string PingAddress;              // request 0
    uint16_t PingPort = 0;
};

enum class TVPWalkEnd : uint8_t {
    Complete,    // every byte was walked
    ShortTail,   // fewer bytes than a header were left over
    Truncated,   // a record runs past the end of the payload
    UnknownCode, // a code that is no request
    BadLineData, // store-script counts or lengths that do not fit
    WrongClass,  // a script outcome (119) that is no event: its size cannot be trusted
};
const char* VPWalkEndName(TVPWalkEnd end);

struct TVPWalk {
    std::vector<TVPRequest> Requests; // class 0 records only, in payload order
    size_t Skipped = 0;               // records of another class, stepped over
    size_t Consumed = 0;              // bytes walked
    TVPWalkEnd End = TVPWalkEnd::Complete;
};

TVPWalk WalkVPPayload(std::string_view payload);

// Line data: per line an int32 length and its bytes. Reading drops lines without text and
// refuses (false) a count or length that does not fit the bytes.
bool ReadVPLineData(std::string_view bytes, int32_t lineCount, std::vector<std::string>& lines);
std::string EncodeVPLineData(const std::vector<std::string>& lines);

// One call-data item of a port, sent with the script outcome.
struct TVPCallDataItem {
    std::string Name;
    std::string Value;
};

// The server's records, each one whole record.
std::string EncodeVPPingReply(std::string_view address, uint16_t port);
std::string EncodeVPConfirmation(int32_t invokeId);
std::string EncodeVPFailure(int32_t invokeId, TVPFailReason reason);
std::string EncodeVPSession(int32_t invokeId, int32_t state);
// 101 and 121: the port device alone.
std::string EncodeVPPortDeviceRecord(TVPReplyCode code, int32_t invokeId, std::string_view device);
// 106 to 109, 111, 113 and 118: port device and a reference.
std::string EncodeVPPortEvent(TVPReplyCode code, int32_t invokeId, std::string_view device,
                              std::string_view reference);
// 112, 116, 120 and 122 to 124: a reference alone.
std::string EncodeVPReferenceEvent(TVPReplyCode code, int32_t invokeId, std::string_view reference);
std::string EncodeVPPhrase(int32_t invokeId, std::string_view reference, std::string_view description);
std::string EncodeVPMessage(int32_t invokeId, std::string_view reference, std::string_view description,
                            int32_t messageType, std::string_view startPhrase, std::string_view endPhrase);
std::string EncodeVPRecordStopped(int32_t invokeId, int32_t value);
std::string EncodeVPScriptDirectory(int32_t invokeId, std::string_view directory);
std::string EncodeVPScriptOutcome(int32_t invokeId, std::string_view device, std::string_view scriptRef,
                                  TScriptOutcome outcome, std::string_view destination,
                                  const std::vector<TVPCallDataItem>& callData, int32_t callDataBytes);
std::string EncodeVPScript(int32_t invokeId, std::string_view scriptRef, std::string_view description,
                           std::string_view directory, const std::vector<std::string>& lines);
std::string EncodeVPPortService(int32_t invokeId, bool inService, std::string_view device);

// The client's requests, each one whole record of its fixed size (the store-script request: its
// head and line data). Texts longer than their field are cut.
std::string EncodeVPRegisterRequest(int32_t invokeId, std::string_view clientName);
// 2, 3, 5, 12, 19, 20 and 28: the header alone.
std::string EncodeVPHeadRequest(TVPRequestCode code, int32_t invokeId);
// 4, 7, 8, 9, 11 and 15: a port device alone.
std::string EncodeVPPortRequest(TVPRequestCode code, int32_t invokeId, std::string_view device);
std::string EncodeVPLoadPhraseRequest(int32_t invokeId, std::string_view device, std::string_view phraseRef);
std::string EncodeVPStorePhraseRequest(int32_t invokeId, std::string_view device,
                                       std::string_view description);
std::string EncodeVPStoreMessageRequest(int32_t invokeId, std::string_view messageRef,
                                        std::string_view description, int32_t messageType,
                                        std::string_view startPhrase, std::string_view endPhrase);
std::string EncodeVPPlayTestMessageRequest(int32_t invokeId, std::string_view device,
                                           std::string_view startPhrase, std::string_view endPhrase,
                                           int32_t messageType, int32_t testValue);
std::string EncodeVPStoreScriptRequest(int32_t invokeId, std::string_view description,
                                       std::string_view scriptRef, std::string_view directory,
                                       const std::vector<std::string>& lines);
// 25, 26 and 27: a reference alone.
std::string EncodeVPReferenceRequest(TVPRequestCode code, int32_t invokeId, std::string_view reference);

// The fixed size of a reply or event code (the head of 119 and 126), 0 for an unknown code.
size_t VPReplySize(int32_t code);
// The class a reply or event of this code carries: Reply for 0, 100 to 104, 116 and 117, else Event.
TVPRecordClass VPReplyClass(int32_t code);

// One reply or event as the walk found it. Fields the code does not carry stay empty.
struct TVPReply {
    int32_t Code = 0;
    int32_t InvokeID = 0;
    int32_t RecordClass = 0;
    size_t Offset = 0;      // in the payload
    size_t Size = 0;        // the whole record
    int32_t Value = 0;      // 102 and 125 the reason, 103 and 104 the state, 115 the value
    std::string PortDevice; // the port, or the device text of 121 and 150
    std::string PhraseRef, MessageRef, ScriptRef;
    std::string Description, StartPhraseRef, EndPhraseRef;
    int32_t MessageType = 0;
    std::string Directory;
    int32_t Outcome = 0, NoPackets = 0;   // 119
    std::string Destination;              // 119
    size_t DataOffset = 0, DataSize = 0;  // 119: the trailing data, in the payload
    std::vector<std::string> ScriptLines; // 126: lines with text only
    std::string ServiceFlag;              // 150: "Y" or "N"
    std::string PingAddress;              // 0
    uint16_t PingPort = 0;
};

struct TVPReplyWalk {
    std::vector<TVPReply> Records; // every record walked, of any class, in payload order
    size_t Consumed = 0;
    TVPWalkEnd End = TVPWalkEnd::Complete;
};

// Never reads past the payload; stops at a record that runs past its end, an unknown code, line
// data that does not fit, or a script outcome of the wrong class.
TVPReplyWalk WalkVPReplies(std::string_view payload);

} // namespace voiceserver
