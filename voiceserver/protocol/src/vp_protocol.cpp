/*
 * Encodes and decodes voice-processing records by fixed byte offsets. Two tables, kRequests and
 * kReplies, give the size for each code, and both walks rely on them to find where the next record
 * starts. A walk checks the size against the bytes left, adds the trailing data of the records
 * that have some, cuts out the record and lets decodeFields or decodeReply fill the fields for its
 * code. The Encode functions write the same offsets, so a layout change has to be made in the
 * table, the decoder and the encoder together. No state is kept between calls.
 */
#include "voiceserver/protocol/vp_protocol.h"

#include "serverlink/records/record_reader.h"
#include "serverlink/records/record_writer.h"

namespace voiceserver {

using serverlink::TRecordReader;
using serverlink::TRecordWriter;

namespace {

// The store-script request and the script event both have a head of this size, with the directory
// and the two line fields at the same offsets, so they share walkLineData.
constexpr size_t kStoreScriptHead = 340;
// The directory ends at 73 + 256 = 329; the two 32-bit numbers follow at the next multiple of four
// and close the head at 340.
constexpr size_t kLineBytesAt = 332, kLineCountAt = 336;

// The fixed size of the record at `at` (by its code, `sizeOf`), or why a walk stops there: a
// tail shorter than a header, an unknown code, a record longer than what is left (End set).
bool walkRecordSize(const serverlink::TRecordReader& all, size_t at, size_t total, size_t (*sizeOf)(int32_t),
                    int32_t& code, size_t& size, TVPWalkEnd& end) {
    // Both walks call this only while at is below total, so the subtraction cannot wrap.
    const size_t left = total - at;
    if (left < kVPHeaderSize) {
        end = TVPWalkEnd::ShortTail;
        return false;
    }
    // Readable only because a whole header is known to be left.
    code = all.i32(at);
    size = sizeOf(code);
    if (size == 0) {
        end = TVPWalkEnd::UnknownCode;
        return false;
    }
    // Passing this test is what allows the callers to read any field of the fixed part, such as
    // the line counts at 332 and 336.
    if (size > left) {
        end = TVPWalkEnd::Truncated;
        return false;
    }
    return true;
}

// The line data after a script record's `headBytes`: its byte count (`bytes`) and line count,
// or why a walk stops there (negative counts, more bytes than are left; End set).
bool walkLineData(const serverlink::TRecordReader& all, size_t at, size_t left, size_t headBytes,
                  int32_t& lineCount, size_t& bytes, TVPWalkEnd& end) {
    // Relies on walkRecordSize having found the whole head inside the payload.
    const int32_t n = all.i32(at + kLineBytesAt);
    lineCount = all.i32(at + kLineCountAt);
    if (n < 0 || lineCount < 0) {
        end = TVPWalkEnd::BadLineData;
        return false;
    }
    // Compared by subtraction, which cannot wrap because the head is known to fit. With 400 bytes
    // left and a head of 340, up to 60 bytes of line data are accepted.
    if (static_cast<size_t>(n) > left - headBytes) {
        end = TVPWalkEnd::Truncated;
        return false;
    }
    bytes = static_cast<size_t>(n);
    return true;
}
// A field's room is its text limit plus one: 41, 10 and 51 bytes. This explains the offsets below:
// a device at 12 ends at 53, where a reference often follows and ends at 63.
constexpr size_t kDeviceRoom = kVPPortDeviceLen + 1, kRefRoom = kVPReferenceLen + 1,
                 kDescriptionRoom = kVPDescriptionLen + 1;

// One row per request code, the single source for its size, kind and name.
struct TRequestRow {
    TVPRequestCode Code;
    size_t Size;
    TVPRequestKind Kind;
    const char* Name;
};

using C = TVPRequestCode;
using K = TVPRequestKind;
// Sizes are the end of the last field, rounded up to a multiple of four: the register request ends
// at 12 + 51 = 63 and takes 64. There is no row for 17, so that code counts as unknown. No row may
// have size 0, because the walk takes 0 for an unknown code.
constexpr TRequestRow kRequests[] = {
    {C::VPProcessPingRequest, 48, K::VPCRE_NONE, "VPProcessPingRequest"},
    {C::VPRegisterRequest, 64, K::VPCRE_REGISTER, "VPRegisterRequest"},
    {C::VPUnregisterRequest, 12, K::VPCRE_UNREGISTER, "VPUnregisterRequest"},
    {C::VPPortAllocRequest, 12, K::VPCRE_PORT_ALLOCATION, "VPPortAllocRequest"},
    {C::VPPortFreeRequest, 56, K::VPCRE_PORT_FREE, "VPPortFreeRequest"},
    {C::VPGetPhrasesRequest, 12, K::VPCRE_GET_PHRASES, "VPGetPhrasesRequest"},
    {C::VPLoadPhraseRequest, 64, K::VPCRE_LOAD_PHRASE, "VPLoadPhraseRequest"},
    {C::VPClearPhraseRequest, 56, K::VPCRE_CLEAR_PHRASE, "VPClearPhraseRequest"},
    {C::VPRecordPhraseRequest, 56, K::VPCRE_RECORD_PHRASE, "VPRecordPhraseRequest"},
    {C::VPPlayPhraseRequest, 56, K::VPCRE_PLAY_PHRASE, "VPPlayPhraseRequest"},
    {C::VPStorePhraseRequest, 104, K::VPCRE_STORE_PHRASE, "VPStorePhraseRequest"},
    {C::VPStopPhraseRequest, 56, K::VPCRE_STOP_PHRASE, "VPStopPhraseRequest"},
    {C::VPGetMessagesRequest, 12, K::VPCRE_GET_MESSAGES, "VPGetMessagesRequest"},
    {C::VPValidateMessageRequest, 24, K::VPCRE_VALIDATE_MESSAGE, "VPValidateMessageRequest"},
    {C::VPPlayMessageRequest, 68, K::VPCRE_PLAY_MESSAGE, "VPPlayMessageRequest"},
    {C::VPStopMessageRequest, 56, K::VPCRE_STOP_MESSAGE, "VPStopMessageRequest"},
    {C::VPStoreMessageRequest, 100, K::VPCRE_STORE_MESSAGE, "VPStoreMessageRequest"},
    {C::VPPlayTestMessageRequest, 84, K::VPCRE_PLAY_TEST_MESSAGE, "VPPlayTestMessageRequest"},
    {C::VPAllocateScriptIDRequest, 12, K::VPCRE_ALLOC_SCRIPT_REF, "VPAllocateScriptIDRequest"},
    {C::VPScriptDirectoryRequest, 12, K::VPCRE_GET_DIRECTORY, "VPScriptDirectoryRequest"},
    {C::VPPlayScriptRequest, 64, K::VPCRE_PLAY_SCRIPT, "VPPlayScriptRequest"},
    {C::VPStopScriptRequest, 56, K::VPCRE_STOP_SCRIPT, "VPStopScriptRequest"},
    {C::VPStoreScriptRequest, kStoreScriptHead, K::VPCRE_STORE_SCRIPT, "VPStoreScriptRequest"},
    {C::VPPortDevicesRequest, 12, K::VPCRE_GET_PORT_DEVICES, "VPPortDevicesRequest"},
    {C::VPDeletePhraseRequest, 24, K::VPCRE_DELETE_PHRASE, "VPDeletePhraseRequest"},
    {C::VPDeleteMessageRequest, 24, K::VPCRE_DELETE_MESSAGE, "VPDeleteMessageRequest"},
    {C::VPDeleteScriptRequest, 24, K::VPCRE_DELETE_SCRIPT, "VPDeleteScriptRequest"},
    {C::VPGetScriptsRequest, 12, K::VPCRE_GET_SCRIPTS, "VPGetScriptsRequest"},
    {C::VPRemotePortAllocRequest, 56, K::VPCRE_REMOTE_PORT_ALLOCATION, "VPRemotePortAllocRequest"},
    {C::VPPortAnswerRequest, 56, K::VPCRE_PORT_ANSWER, "VPPortAnswerRequest"},
    {C::VPPortAssignRequest, 56, K::VPCRE_PORT_ASSIGN, "VPPortAssignRequest"},
    {C::VPPortUnassignRequest, 56, K::VPCRE_PORT_UNASSIGN, "VPPortUnassignRequest"},
};

// Null means the code is no request; the three public lookups below turn that into 0, an empty
// name or VPCRE_NONE.
const TRequestRow* rowOf(int32_t code) {
    for (const TRequestRow& r : kRequests)
        if (static_cast<int32_t>(r.Code) == code)
            return &r;
    return nullptr;
}

// The fields after the header, by code.
void decodeFields(const TRecordReader& r, TVPRequest& q) {
    // Offsets count from the start of the record, so the reader passed in must be cut to that one
    // record.
    auto device = [&] { r.text(12, kDeviceRoom, kVPPortDeviceLen, q.PortDevice); };
    auto ref = [&](size_t off, std::string& out) { r.text(off, kRefRoom, kVPReferenceLen, out); };
    switch (static_cast<TVPRequestCode>(q.Code)) {
    case C::VPProcessPingRequest:
        // The address takes 33 bytes and ends at 45; the 16-bit port sits at the next even offset.
        r.text(12, 33, kVPAddressLen, q.PingAddress);
        q.PingPort = r.u16(46);
        break;
    case C::VPRegisterRequest:
        r.text(12, kVPClientNameLen + 1, kVPClientNameLen, q.ClientName);
        break;
    case C::VPPortFreeRequest:
    case C::VPClearPhraseRequest:
    case C::VPRecordPhraseRequest:
    case C::VPPlayPhraseRequest:
    case C::VPStopPhraseRequest:
    case C::VPStopMessageRequest:
    case C::VPStopScriptRequest:
    case C::VPPortAnswerRequest:
    case C::VPPortAssignRequest:
    case C::VPPortUnassignRequest:
        device();
        break;
    case C::VPLoadPhraseRequest:
        device();
        ref(53, q.PhraseRef);
        break;
    case C::VPStorePhraseRequest:
        device();
        r.text(53, kDescriptionRoom, kVPDescriptionLen, q.Description);
        break;
    case C::VPValidateMessageRequest:
    case C::VPDeleteMessageRequest:
        ref(12, q.MessageRef);
        break;
    case C::VPPlayMessageRequest:
        device();
        ref(53, q.MessageRef);
        // The reference ends at 63, so the number starts at 64.
        q.MessageData = r.i32(64);
        break;
    case C::VPStoreMessageRequest:
        ref(12, q.MessageRef);
        r.text(22, kDescriptionRoom, kVPDescriptionLen, q.Description);
        // The description runs from 22 to 73; the type follows at the next multiple of four.
        q.MessageType = r.i32(76);
        ref(80, q.StartPhraseRef);
        ref(90, q.EndPhraseRef);
        break;
    case C::VPPlayTestMessageRequest:
        device();
        ref(53, q.StartPhraseRef);
        ref(63, q.EndPhraseRef);
        q.MessageType = r.i32(76);
        // The test value of EncodeVPPlayTestMessageRequest arrives here, in the same member as the
        // data of an ordinary play request.
        q.MessageData = r.i32(80);
        break;
    case C::VPPlayScriptRequest:
        device();
        ref(53, q.ScriptRef);
        break;
    case C::VPStoreScriptRequest:
        // Description first and reference second, the reverse of the script event. Both orders add
        // up to 73 (12 + 51 + 10), so the directory starts at the same place. The lines are left
        // to WalkVPPayload, which knows their count.
        r.text(12, kDescriptionRoom, kVPDescriptionLen, q.Description);
        ref(63, q.ScriptRef);
        r.text(73, kVPDirectoryLen + 1, kVPDirectoryLen, q.Directory);
        break;
    case C::VPDeletePhraseRequest:
        ref(12, q.PhraseRef);
        break;
    case C::VPDeleteScriptRequest:
        ref(12, q.ScriptRef);
        break;
    case C::VPRemotePortAllocRequest:
        // Copied with an explicit length, so zero bytes are kept. 12 + 44 is exactly the 56 bytes
        // of the table row.
        q.AllocationData.assign(reinterpret_cast<const char*>(r.data()) + 12, 44);
        break;
    default:
        break; // the header alone
    }
}

// Starts a server record with its fixed part at full size; fields are then placed by offset, and
// the append calls add data behind it.
TRecordWriter head(size_t size, TVPReplyCode code, int32_t invokeId, TVPRecordClass cls) {
    TRecordWriter w(size);
    w.i32(0, static_cast<int32_t>(code));
    w.i32(4, invokeId);
    w.i32(8, static_cast<int32_t>(cls));
    return w;
}

// Anything not listed counts as an event, including codes that kReplies does not have. A new reply
// code must be added here as well as to the table.
TVPRecordClass classOf(TVPReplyCode code) {
    switch (code) {
    case TVPReplyCode::PingReply:
    case TVPReplyCode::Confirmation:
    case TVPReplyCode::PortAllocated:
    case TVPReplyCode::Failure:
    case TVPReplyCode::Registration:
    case TVPReplyCode::Session:
    case TVPReplyCode::ScriptRef:
    case TVPReplyCode::ScriptDirectory:
        return TVPRecordClass::Reply;
    default:
        return TVPRecordClass::Event;
    }
}

void device(TRecordWriter& w, std::string_view d) {
    w.text(12, kDeviceRoom, kVPPortDeviceLen, d);
}

} // namespace

const char* VPRequestKindName(int32_t kind) {
    switch (static_cast<TVPRequestKind>(kind)) {
    case K::VPCRE_REGISTER:
        return "VPCRE_REGISTER";
    case K::VPCRE_UNREGISTER:
        return "VPCRE_UNREGISTER";
    case K::VPCRE_PORT_ALLOCATION:
        return "VPCRE_PORT_ALLOCATION";
    case K::VPCRE_PORT_FREE:
        return "VPCRE_PORT_FREE";
    case K::VPCRE_GET_PHRASES:
        return "VPCRE_GET_PHRASES";
    case K::VPCRE_LOAD_PHRASE:
        return "VPCRE_LOAD_PHRASE";
    case K::VPCRE_CLEAR_PHRASE:
        return "VPCRE_CLEAR_PHRASE";
    case K::VPCRE_PLAY_PHRASE:
        return "VPCRE_PLAY_PHRASE";
    case K::VPCRE_RECORD_PHRASE:
        return "VPCRE_RECORD_PHRASE";
    case K::VPCRE_STORE_PHRASE:
        return "VPCRE_STORE_PHRASE";
    case K::VPCRE_STOP_PHRASE:
        return "VPCRE_STOP_PHRASE";
    case K::VPCRE_GET_MESSAGES:
        return "VPCRE_GET_MESSAGES";
    case K::VPCRE_VALIDATE_MESSAGE:
        return "VPCRE_VALIDATE_MESSAGE";
    case K::VPCRE_PLAY_MESSAGE:
        return "VPCRE_PLAY_MESSAGE";
    case K::VPCRE_STORE_MESSAGE:
        return "VPCRE_STORE_MESSAGE";
    case K::VPCRE_STOP_MESSAGE:
        return "VPCRE_STOP_MESSAGE";
    case K::VPCRE_PLAY_TEST_MESSAGE:
        return "VPCRE_PLAY_TEST_MESSAGE";
    case K::VPCRE_ALLOC_SCRIPT_REF:
        return "VPCRE_ALLOC_SCRIPT_REF";
    case K::VPCRE_GET_DIRECTORY:
        return "VPCRE_GET_DIRECTORY";
    case K::VPCRE_PLAY_SCRIPT:
        return "VPCRE_PLAY_SCRIPT";
    case K::VPCRE_STOP_SCRIPT:
        return "VPCRE_STOP_SCRIPT";
    case K::VPCRE_STORE_SCRIPT:
        return "VPCRE_STORE_SCRIPT";
    case K::VPCRE_GET_PORT_DEVICES:
        return "VPCRE_GET_PORT_DEVICES";
    case K::VPCRE_DELETE_PHRASE:
        return "VPCRE_DELETE_PHRASE";
    case K::VPCRE_DELETE_MESSAGE:
        return "VPCRE_DELETE_MESSAGE";
    case K::VPCRE_DELETE_SCRIPT:
        return "VPCRE_DELETE_SCRIPT";
    case K::VPCRE_GET_SCRIPTS:
        return "VPCRE_GET_SCRIPTS";
    case K::VPCRE_REMOTE_PORT_ALLOCATION:
        return "VPCRE_REMOTE_PORT_ALLOCATION";
    case K::VPCRE_PORT_ANSWER:
        return "VPCRE_PORT_ANSWER";
    case K::VPCRE_PORT_ASSIGN:
        return "VPCRE_PORT_ASSIGN";
    case K::VPCRE_PORT_UNASSIGN:
        return "VPCRE_PORT_UNASSIGN";
    // VPCRE_NONE ends up here too, so the ping's kind has no name either.
    default:
        return nullptr;
    }
}

size_t VPRequestSize(int32_t code) {
    const TRequestRow* r = rowOf(code);
    return r ? r->Size : 0;
}

const char* VPRequestName(int32_t code) {
    const TRequestRow* r = rowOf(code);
    return r ? r->Name : "";
}

// VPCRE_NONE alone does not show whether a code is known, since the ping has it too; VPRequestSize
// does.
TVPRequestKind VPRequestKindOf(int32_t code) {
    const TRequestRow* r = rowOf(code);
    return r ? r->Kind : K::VPCRE_NONE;
}

const char* VPWalkEndName(TVPWalkEnd end) {
    switch (end) {
    case TVPWalkEnd::Complete:
        return "Complete";
    case TVPWalkEnd::ShortTail:
        return "ShortTail";
    case TVPWalkEnd::Truncated:
        return "Truncated";
    case TVPWalkEnd::UnknownCode:
        return "UnknownCode";
    case TVPWalkEnd::BadLineData:
        return "BadLineData";
    case TVPWalkEnd::WrongClass:
        return "WrongClass";
    }
    // Reached only by a value outside the enumeration. Without a default label in the switch, a
    // compiler can warn when a new end reason is not handled.
    return "";
}

// After a false result, lines still holds what was read before the bad entry. Bytes left over
// behind the last counted line are not an error.
bool ReadVPLineData(std::string_view bytes, int32_t lineCount, std::vector<std::string>& lines) {
    lines.clear();
    if (lineCount < 0)
        return false;
    const TRecordReader r(bytes);
    size_t at = 0;
    // Each round uses up at least the four length bytes, so a huge lineCount ends at the first
    // has() that fails. Nothing is reserved from lineCount beforehand.
    for (int32_t i = 0; i < lineCount; ++i) {
        if (!r.has(at, 4))
            return false;
        const int32_t len = r.i32(at);
        at += 4;
        // A zero or negative length uses up just its four bytes and adds no line, so lines can end
        // up shorter than lineCount. Count 2 with the lengths 2 (for "Hi") and 0 gives one line.
        if (len <= 0)
            continue;
        const auto n = static_cast<size_t>(len);
        if (!r.has(at, n))
            return false;
        lines.emplace_back(bytes.substr(at, n));
        at += n;
    }
    return true;
}

// Empty lines are written as a bare zero length, so the number of entries matches lines.size(),
// which the callers store in the head. {"Hi", ""} becomes 4 + 2 + 4 = 10 bytes.
std::string EncodeVPLineData(const std::vector<std::string>& lines) {
    TRecordWriter w;
    for (const std::string& line : lines) {
        w.appendI32(static_cast<int32_t>(line.size()));
        w.appendBytes(line);
    }
    return w.take();
}

TVPWalk WalkVPPayload(std::string_view payload) {
    TVPWalk walk;
    const TRecordReader all(payload);
    size_t at = 0;
    // Each pass either stops or moves on by at least 12 bytes, the smallest size in the table. An
    // empty payload leaves End at Complete.
    while (at < payload.size()) {
        const size_t left = payload.size() - at;
        int32_t code = 0;
        size_t size = 0;
        if (!walkRecordSize(all, at, payload.size(), VPRequestSize, code, size, walk.End))
            break;
        int32_t lineCount = 0;
        // The one request whose table size covers only its head; without adding the line data, the
        // next record would be looked for inside the script text.
        if (code == static_cast<int32_t>(C::VPStoreScriptRequest)) {
            size_t n = 0;
            if (!walkLineData(all, at, left, kStoreScriptHead, lineCount, n, walk.End))
                break;
            size = kStoreScriptHead + n;
        }
        const TRecordReader rec = all.sub(at, size);
        TVPRequest q;
        q.Code = code;
        q.InvokeID = rec.i32(4);
        q.RecordClass = rec.i32(8);
        q.Kind = VPRequestKindOf(code);
        q.Offset = at;
        // Records of another class are measured by the request table as well, and only then
        // stepped over. Their fields and lines are not decoded.
        if (q.RecordClass != static_cast<int32_t>(TVPRecordClass::Request)) {
            ++walk.Skipped;
        } else {
            decodeFields(rec, q);
            if (code == static_cast<int32_t>(C::VPStoreScriptRequest) &&
                !ReadVPLineData(payload.substr(at + kStoreScriptHead, size - kStoreScriptHead), lineCount,
                                q.ScriptLines)) {
                // The faulty request is not added, but those before it remain in the result.
                walk.End = TVPWalkEnd::BadLineData;
                break;
            }
            walk.Requests.push_back(std::move(q));
        }
        at += size;
        // Updated only after a whole record, so after an early stop it is the offset of the record
        // that ended the walk.
        walk.Consumed = at;
    }
    return walk;
}

// A ping reply has the same field offsets as the ping request, and its invoke ID is always 0.
std::string EncodeVPPingReply(std::string_view address, uint16_t port) {
    TRecordWriter w = head(48, TVPReplyCode::PingReply, 0, TVPRecordClass::Reply);
    w.text(12, 33, kVPAddressLen, address);
    w.u16(46, port);
    return w.take();
}

std::string EncodeVPConfirmation(int32_t invokeId) {
    return head(12, TVPReplyCode::Confirmation, invokeId, TVPRecordClass::Reply).take();
}

std::string EncodeVPFailure(int32_t invokeId, TVPFailReason reason) {
    TRecordWriter w = head(16, TVPReplyCode::Failure, invokeId, TVPRecordClass::Reply);
    w.i32(12, static_cast<int32_t>(reason));
    return w.take();
}

std::string EncodeVPSession(int32_t invokeId, int32_t state) {
    TRecordWriter w = head(16, TVPReplyCode::Session, invokeId, TVPRecordClass::Reply);
    w.i32(12, state);
    return w.take();
}

// The class depends on the code: PortAllocated goes out as a reply, PortDevice as an event.
std::string EncodeVPPortDeviceRecord(TVPReplyCode code, int32_t invokeId, std::string_view d) {
    TRecordWriter w = head(56, code, invokeId, classOf(code));
    device(w, d);
    return w.take();
}

// The fixed size and class suit only codes with a 64-byte row that holds a device and a reference.
// The receiver measures by the code, so another code would make it misread the record.
std::string EncodeVPPortEvent(TVPReplyCode code, int32_t invokeId, std::string_view d,
                              std::string_view reference) {
    TRecordWriter w = head(64, code, invokeId, TVPRecordClass::Event);
    device(w, d);
    w.text(53, kRefRoom, kVPReferenceLen, reference);
    return w.take();
}

// ScriptRef is a reply while the stored and deleted notices are events, hence classOf.
std::string EncodeVPReferenceEvent(TVPReplyCode code, int32_t invokeId, std::string_view reference) {
    TRecordWriter w = head(24, code, invokeId, classOf(code));
    w.text(12, kRefRoom, kVPReferenceLen, reference);
    return w.take();
}

std::string EncodeVPPhrase(int32_t invokeId, std::string_view reference, std::string_view description) {
    TRecordWriter w = head(76, TVPReplyCode::Phrase, invokeId, TVPRecordClass::Event);
    w.text(12, kRefRoom, kVPReferenceLen, reference);
    w.text(22, kDescriptionRoom, kVPDescriptionLen, description);
    return w.take();
}

// Same offsets as the store-message request, 100 bytes in all.
std::string EncodeVPMessage(int32_t invokeId, std::string_view reference, std::string_view description,
                            int32_t messageType, std::string_view startPhrase, std::string_view endPhrase) {
    TRecordWriter w = head(100, TVPReplyCode::Message, invokeId, TVPRecordClass::Event);
    w.text(12, kRefRoom, kVPReferenceLen, reference);
    w.text(22, kDescriptionRoom, kVPDescriptionLen, description);
    w.i32(76, messageType);
    w.text(80, kRefRoom, kVPReferenceLen, startPhrase);
    w.text(90, kRefRoom, kVPReferenceLen, endPhrase);
    return w.take();
}

std::string EncodeVPRecordStopped(int32_t invokeId, int32_t value) {
    TRecordWriter w = head(16, TVPReplyCode::RecordStopped, invokeId, TVPRecordClass::Event);
    w.i32(12, value);
    return w.take();
}

std::string EncodeVPScriptDirectory(int32_t invokeId, std::string_view directory) {
    // 12 + 256 = 268, with no padding.
    TRecordWriter w = head(268, TVPReplyCode::ScriptDirectory, invokeId, TVPRecordClass::Reply);
    w.text(12, kVPDirectoryLen + 1, kVPDirectoryLen, directory);
    return w.take();
}

std::string EncodeVPScriptOutcome(int32_t invokeId, std::string_view d, std::string_view scriptRef,
                                  TScriptOutcome outcome, std::string_view destination,
                                  const std::vector<TVPCallDataItem>& callData, int32_t callDataBytes) {
    TRecordWriter w = head(120, TVPReplyCode::ScriptOutcome, invokeId, TVPRecordClass::Event);
    device(w, d);
    w.text(53, kRefRoom, kVPReferenceLen, scriptRef);
    w.i32(64, static_cast<int32_t>(outcome));
    // The number of items, which a receiver finds in NoPackets.
    w.i32(68, static_cast<int32_t>(callData.size()));
    w.text(72, kDeviceRoom, kVPPortDeviceLen, destination);
    // Written as passed in, not measured here. WalkVPReplies steps over this many bytes behind the
    // head to reach the next record.
    w.i32(116, callDataBytes);
    // Name and value each end with a zero byte, so an item "A" with the value "12" takes 1 + 1 + 2
    // + 1 = 5 bytes.
    for (const TVPCallDataItem& item : callData) {
        w.appendBytes(item.Name);
        w.appendU8(0);
        w.appendBytes(item.Value);
        w.appendU8(0);
    }
    return w.take();
}

std::string EncodeVPScript(int32_t invokeId, std::string_view scriptRef, std::string_view description,
                           std::string_view directory, const std::vector<std::string>& lines) {
    // Encoded before the head is filled, because the head states its byte count.
    const std::string data = EncodeVPLineData(lines);
    TRecordWriter w = head(kStoreScriptHead, TVPReplyCode::Script, invokeId, TVPRecordClass::Event);
    w.text(12, kRefRoom, kVPReferenceLen, scriptRef);
    w.text(22, kDescriptionRoom, kVPDescriptionLen, description);
    w.text(73, kVPDirectoryLen + 1, kVPDirectoryLen, directory);
    w.i32(kLineBytesAt, static_cast<int32_t>(data.size()));
    w.i32(kLineCountAt, static_cast<int32_t>(lines.size()));
    w.appendBytes(data);
    return w.take();
}

std::string EncodeVPPortService(int32_t invokeId, bool inService, std::string_view d) {
    TRecordWriter w = head(64, TVPReplyCode::PortService, invokeId, TVPRecordClass::Event);
    device(w, d);
    // A single character straight behind the device field, without a terminator; decodeReply reads
    // it with room 1 and limit 1.
    w.u8(53, inService ? 'Y' : 'N');
    return w.take();
}

namespace {

// The request counterpart of head(). The class must be Request, or WalkVPPayload skips the record.
TRecordWriter requestHead(size_t size, TVPRequestCode code, int32_t invokeId) {
    TRecordWriter w(size);
    w.i32(0, static_cast<int32_t>(code));
    w.i32(4, invokeId);
    w.i32(8, static_cast<int32_t>(TVPRecordClass::Request));
    return w;
}

void refField(TRecordWriter& w, size_t off, std::string_view r) {
    w.text(off, kRefRoom, kVPReferenceLen, r);
}

struct TReplyRow {
    TVPReplyCode Code;
    size_t Size;
};
using R = TVPReplyCode;
// ScriptOutcome and Script list only their heads; WalkVPReplies adds the data behind them. As with
// the requests, size 0 is reserved for unknown codes.
constexpr TReplyRow kReplies[] = {
    {R::PingReply, 48},      {R::Confirmation, 12},   {R::PortAllocated, 56},
    {R::Failure, 16},        {R::Registration, 16},   {R::Session, 16},
    {R::Phrase, 76},         {R::PhrasePlaying, 64},  {R::PhraseRecording, 64},
    {R::PhraseStored, 64},   {R::PhraseStopped, 64},  {R::Message, 100},
    {R::MessagePlaying, 64}, {R::MessageStored, 24},  {R::MessageStopped, 64},
    {R::RecordStopped, 16},  {R::ScriptRef, 24},      {R::ScriptDirectory, 268},
    {R::ScriptPlaying, 64},  {R::ScriptOutcome, 120}, {R::ScriptStored, 24},
    {R::PortDevice, 56},     {R::PhraseDeleted, 24},  {R::MessageDeleted, 24},
    {R::ScriptDeleted, 24},  {R::ScriptError, 68},    {R::Script, kStoreScriptHead},
    {R::PortService, 64},
};

// The fields after the header, by code.
void decodeReply(const TRecordReader& r, TVPReply& q) {
    // As in decodeFields, the reader must cover just this record. The code also decides which
    // member a reference goes to, as the bytes look alike.
    auto device = [&] { r.text(12, kDeviceRoom, kVPPortDeviceLen, q.PortDevice); };
    auto refAt = [&](size_t off, std::string& out) { r.text(off, kRefRoom, kVPReferenceLen, out); };
    switch (static_cast<TVPReplyCode>(q.Code)) {
    case R::PingReply:
        r.text(12, 33, kVPAddressLen, q.PingAddress);
        q.PingPort = r.u16(46);
        break;
    case R::Failure:
    case R::Registration:
    case R::Session:
    case R::RecordStopped:
        // One member serves four codes, so Value means nothing without looking at Code.
        q.Value = r.i32(12);
        break;
    case R::PortAllocated:
    case R::PortDevice:
        device();
        break;
    case R::Phrase:
        refAt(12, q.PhraseRef);
        r.text(22, kDescriptionRoom, kVPDescriptionLen, q.Description);
        break;
    case R::PhrasePlaying:
    case R::PhraseRecording:
    case R::PhraseStored:
    case R::PhraseStopped:
        device();
        refAt(53, q.PhraseRef);
        break;
    case R::Message:
        refAt(12, q.MessageRef);
        r.text(22, kDescriptionRoom, kVPDescriptionLen, q.Description);
        q.MessageType = r.i32(76);
        refAt(80, q.StartPhraseRef);
        refAt(90, q.EndPhraseRef);
        break;
    case R::MessagePlaying:
    case R::MessageStopped:
        device();
        refAt(53, q.MessageRef);
        break;
    case R::MessageStored:
    case R::MessageDeleted:
        refAt(12, q.MessageRef);
        break;
    case R::ScriptRef:
    case R::ScriptStored:
    case R::ScriptDeleted:
        refAt(12, q.ScriptRef);
        break;
    case R::PhraseDeleted:
        refAt(12, q.PhraseRef);
        break;
    case R::ScriptDirectory:
        r.text(12, kVPDirectoryLen + 1, kVPDirectoryLen, q.Directory);
        break;
    case R::ScriptPlaying:
        device();
        refAt(53, q.ScriptRef);
        break;
    // The trailing call data is not split into items; the walk only notes its position and size.
    case R::ScriptOutcome:
        device();
        refAt(53, q.ScriptRef);
        q.Outcome = r.i32(64);
        q.NoPackets = r.i32(68);
        r.text(72, kDeviceRoom, kVPPortDeviceLen, q.Destination);
        break;
    case R::ScriptError:
        device();
        refAt(53, q.ScriptRef);
        q.Value = r.i32(64);
        break;
    case R::Script:
        // Reference at 12, description at 22: the store-script request has them the other way
        // round.
        refAt(12, q.ScriptRef);
        r.text(22, kDescriptionRoom, kVPDescriptionLen, q.Description);
        r.text(73, kVPDirectoryLen + 1, kVPDirectoryLen, q.Directory);
        break;
    case R::PortService:
        device();
        r.text(53, 1, 1, q.ServiceFlag);
        break;
    // A confirmation has nothing beyond its header.
    default:
        break;
    }
}

} // namespace

std::string EncodeVPRegisterRequest(int32_t invokeId, std::string_view clientName) {
    TRecordWriter w = requestHead(64, C::VPRegisterRequest, invokeId);
    w.text(12, kVPClientNameLen + 1, kVPClientNameLen, clientName);
    return w.take();
}

// Only for codes whose table row is 12 bytes. A code with a larger row, such as VPPortFreeRequest
// with 56, would make the receiving walk look for bytes that were not sent.
std::string EncodeVPHeadRequest(TVPRequestCode code, int32_t invokeId) {
    return requestHead(kVPHeaderSize, code, invokeId).take();
}

// The code is not checked against the table. It must be one that decodeFields reads as a device
// alone; VPRemotePortAllocRequest also has 56 bytes but no device field.
std::string EncodeVPPortRequest(TVPRequestCode code, int32_t invokeId, std::string_view d) {
    TRecordWriter w = requestHead(56, code, invokeId);
    device(w, d);
    return w.take();
}

std::string EncodeVPLoadPhraseRequest(int32_t invokeId, std::string_view d, std::string_view phraseRef) {
    TRecordWriter w = requestHead(64, C::VPLoadPhraseRequest, invokeId);
    device(w, d);
    refField(w, 53, phraseRef);
    return w.take();
}

std::string EncodeVPStorePhraseRequest(int32_t invokeId, std::string_view d, std::string_view description) {
    TRecordWriter w = requestHead(104, C::VPStorePhraseRequest, invokeId);
    device(w, d);
    // 53 + 51 = 104 fills the record exactly.
    w.text(53, kDescriptionRoom, kVPDescriptionLen, description);
    return w.take();
}

std::string EncodeVPStoreMessageRequest(int32_t invokeId, std::string_view messageRef,
                                        std::string_view description, int32_t messageType,
                                        std::string_view startPhrase, std::string_view endPhrase) {
    TRecordWriter w = requestHead(100, C::VPStoreMessageRequest, invokeId);
    refField(w, 12, messageRef);
    w.text(22, kDescriptionRoom, kVPDescriptionLen, description);
    w.i32(76, messageType);
    refField(w, 80, startPhrase);
    refField(w, 90, endPhrase);
    return w.take();
}

std::string EncodeVPPlayTestMessageRequest(int32_t invokeId, std::string_view d, std::string_view startPhrase,
                                           std::string_view endPhrase, int32_t messageType,
                                           int32_t testValue) {
    // The second reference ends at 73, so the two numbers take 76 and 80 and the record closes at
    // 84.
    TRecordWriter w = requestHead(84, C::VPPlayTestMessageRequest, invokeId);
    device(w, d);
    refField(w, 53, startPhrase);
    refField(w, 63, endPhrase);
    w.i32(76, messageType);
    w.i32(80, testValue);
    return w.take();
}

std::string EncodeVPStoreScriptRequest(int32_t invokeId, std::string_view description,
                                       std::string_view scriptRef, std::string_view directory,
                                       const std::vector<std::string>& lines) {
    // The byte count and line count stored below must both describe this data; WalkVPPayload uses
    // the first to find the record's end and the second to split the lines.
    const std::string data = EncodeVPLineData(lines);
    TRecordWriter w = requestHead(kStoreScriptHead, C::VPStoreScriptRequest, invokeId);
    w.text(12, kDescriptionRoom, kVPDescriptionLen, description);
    refField(w, 63, scriptRef);
    w.text(73, kVPDirectoryLen + 1, kVPDirectoryLen, directory);
    w.i32(kLineBytesAt, static_cast<int32_t>(data.size()));
    w.i32(kLineCountAt, static_cast<int32_t>(lines.size()));
    w.appendBytes(data);
    return w.take();
}

// The three delete requests look the same on the wire; the code alone tells the server whether the
// reference is a phrase, a message or a script.
std::string EncodeVPReferenceRequest(TVPRequestCode code, int32_t invokeId, std::string_view reference) {
    TRecordWriter w = requestHead(24, code, invokeId);
    refField(w, 12, reference);
    return w.take();
}

size_t VPReplySize(int32_t code) {
    for (const TReplyRow& r : kReplies)
        if (static_cast<int32_t>(r.Code) == code)
            return r.Size;
    return 0;
}

// Unknown codes give Event, so use VPReplySize to tell whether a code exists.
TVPRecordClass VPReplyClass(int32_t code) {
    return classOf(static_cast<TVPReplyCode>(code));
}

// Unlike the request walk, this keeps records of any class and leaves it to the caller to look at
// RecordClass. The one class check is for script outcomes.
TVPReplyWalk WalkVPReplies(std::string_view payload) {
    TVPReplyWalk walk;
    const TRecordReader all(payload);
    size_t at = 0;
    while (at < payload.size()) {
        const size_t left = payload.size() - at;
        int32_t code = 0;
        size_t size = 0;
        if (!walkRecordSize(all, at, payload.size(), VPReplySize, code, size, walk.End))
            break;
        const int32_t cls = all.i32(at + 8);
        size_t dataAt = 0;
        int32_t lineCount = 0;
        if (code == static_cast<int32_t>(R::ScriptOutcome)) {
            if (cls != static_cast<int32_t>(TVPRecordClass::Event)) {
                walk.End = TVPWalkEnd::WrongClass;
                break;
            }
            const int32_t n = all.i32(at + 116);
            // The 120-byte head is known to fit, so left - size cannot wrap. A negative count is
            // reported as Truncated here, whereas walkLineData calls it BadLineData.
            if (n < 0 || static_cast<size_t>(n) > left - size) {
                walk.End = TVPWalkEnd::Truncated;
                break;
            }
            // Keeps the head's size before size grows to the whole record. For an outcome at 100
            // with 5 bytes of data, dataAt is 120 and size 125, so DataOffset becomes 220 and the
            // next record starts at 225.
            dataAt = size;
            size += static_cast<size_t>(n);
        } else if (code == static_cast<int32_t>(R::Script)) {
            size_t n = 0;
            if (!walkLineData(all, at, left, size, lineCount, n, walk.End))
                break;
            dataAt = size;
            size += n;
        }
        const TRecordReader rec = all.sub(at, size);
        TVPReply q;
        q.Code = code;
        q.InvokeID = rec.i32(4);
        q.RecordClass = cls;
        q.Offset = at;
        q.Size = size;
        decodeReply(rec, q);
        if (code == static_cast<int32_t>(R::ScriptOutcome)) {
            // An offset into the payload and not a copy, so the caller needs the payload to reach
            // the data. For other codes both members stay 0.
            q.DataOffset = at + dataAt;
            q.DataSize = size - dataAt;
        } else if (code == static_cast<int32_t>(R::Script) &&
                   !ReadVPLineData(payload.substr(at + dataAt, size - dataAt), lineCount, q.ScriptLines)) {
            // The script with the bad lines is dropped, although its head was already decoded.
            walk.End = TVPWalkEnd::BadLineData;
            break;
        }
        walk.Records.push_back(std::move(q));
        at += size;
        walk.Consumed = at;
    }
    return walk;
}

} // namespace voiceserver
