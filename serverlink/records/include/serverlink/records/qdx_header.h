// The QDX record protocol spoken with the call-distribution server: the 8-byte header that
// starts every record, the message codes, the sub-codes, how long each incoming record is,
// the invoke-ID counters and the keep-alive record. Thread safe except where a class says
// otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "serverlink/records/record_reader.h"
#include "serverlink/records/record_writer.h"

namespace serverlink {

// Message codes. Where a code means different things in and out, the name says which.
namespace qdxcode {
inline constexpr uint16_t Confirmation = 1;
inline constexpr uint16_t Failure = 2;
inline constexpr uint16_t Login = 3; // out: console login request; in: login reply
inline constexpr uint16_t Logout = 4;
inline constexpr uint16_t QueueEvent = 7;
inline constexpr uint16_t QueueCompletionSetup = 8;
inline constexpr uint16_t ClientEvent = 9;
inline constexpr uint16_t AgentCallInformation = 10;
inline constexpr uint16_t AgentCallQueueInformation = 11;
inline constexpr uint16_t AgentState = 14;
inline constexpr uint16_t ClientCallInformation = 17;
inline constexpr uint16_t NotReadyReasonChange = 18;
inline constexpr uint16_t PingReply = 19;
inline constexpr uint16_t ServerInformation = 20;
inline constexpr uint16_t AgentForwardingInformation = 24;
inline constexpr uint16_t UserTextMessage = 26;
inline constexpr uint16_t OnlineConfirmation = 33;
inline constexpr uint16_t ConfigurationStart = 61;
inline constexpr uint16_t ConfigurationEnd = 62;
inline constexpr uint16_t AgentDetails = 63;
inline constexpr uint16_t AgentSkills = 64;
inline constexpr uint16_t QueueDetails = 65;
inline constexpr uint16_t QueueSkills = 66;
inline constexpr uint16_t SkillDetails = 67;
inline constexpr uint16_t FilterItems = 68;
inline constexpr uint16_t ReasonCodes = 69;
inline constexpr uint16_t AgentOptions = 70;
inline constexpr uint16_t AgentForwarding = 71;
inline constexpr uint16_t CLINumbers = 72;
inline constexpr uint16_t DDINumbers = 73;
inline constexpr uint16_t HuntDevices = 74;
inline constexpr uint16_t DefaultDetails = 75;
inline constexpr uint16_t ContactDetails = 76;
inline constexpr uint16_t ContactNumbers = 77;
inline constexpr uint16_t ContactInformation = 78;
inline constexpr uint16_t CallStateNotification79 = 79;
inline constexpr uint16_t CallStateNotification80 = 80;
inline constexpr uint16_t CallStateNotification81 = 81;
inline constexpr uint16_t QueueStatus = 82;
inline constexpr uint16_t DeviceStatus = 83;
inline constexpr uint16_t CallDetails = 84;
inline constexpr uint16_t CallDeliveryDetails = 85;
inline constexpr uint16_t CallHandlingDetails = 86;
inline constexpr uint16_t WallboardInformation = 87;
inline constexpr uint16_t CallMonitorDetails = 88;
inline constexpr uint16_t AgentWallboardInformation = 90;
inline constexpr uint16_t QueueAgentsDetails = 91;
inline constexpr uint16_t DeviceCallSnapshot = 92;
inline constexpr uint16_t DeviceSnapshot = 93;
inline constexpr uint16_t ClientCallInformation96 = 96;
inline constexpr uint16_t ContactChange = 97;
inline constexpr uint16_t PageGroup = 101;
inline constexpr uint16_t ItemLocation = 107;
inline constexpr uint16_t DirectoryGroupAllocation = 108;
inline constexpr uint16_t DirectoryGroupChange = 115;
inline constexpr uint16_t DirectoryGroupDetails = 116;
inline constexpr uint16_t DirectoryGroupNumber = 117;
inline constexpr uint16_t RequestDataReply = 122;
inline constexpr uint16_t BroadcastNotification127 = 127;
inline constexpr uint16_t BroadcastNotification128 = 128;
inline constexpr uint16_t BroadcastNotification129 = 129;
inline constexpr uint16_t QueueOverflowDetails = 130;
inline constexpr uint16_t ModuleDetails = 136;
inline constexpr uint16_t BHBreakHeader = 142;
inline constexpr uint16_t BHBreakItem = 143;
inline constexpr uint16_t ResourceGroup = 150;
inline constexpr uint16_t ResourceGroupAllocation = 151;
inline constexpr uint16_t ResourceAccessGroup = 152;
inline constexpr uint16_t ResourceAccessInternal = 153;
inline constexpr uint16_t EnvironmentProperty = 154;
inline constexpr uint16_t ContactItem = 170;
inline constexpr uint16_t ContactProperty = 171;
inline constexpr uint16_t DirectoryRegion = 175;
inline constexpr uint16_t DirectoryBranch = 176;
inline constexpr uint16_t DirectoryDepartment = 177;
inline constexpr uint16_t DirectoryBranchQueues = 184;
inline constexpr uint16_t NotesKeyword = 189;
inline constexpr uint16_t SpeedDials = 192;
inline constexpr uint16_t SkillTemplate = 193;
inline constexpr uint16_t SkillTemplateItem = 196;
inline constexpr uint16_t CalendarProfile = 199;
inline constexpr uint16_t CalendarMeeting = 200;
inline constexpr uint16_t CalendarProfileMeetings = 201;
inline constexpr uint16_t CalendarProfile202 = 202;
inline constexpr uint16_t CTLinkEvent = 224;
inline constexpr uint16_t CompletionCodes = 230;
inline constexpr uint16_t CompletionGroup = 231;
inline constexpr uint16_t CompletionGroupCodes = 232;
inline constexpr uint16_t ContactChangeSecondary = 233;
inline constexpr uint16_t ModuleVersion = 241;
inline constexpr uint16_t KeepAlive = 256;
inline constexpr uint16_t MessageGroup = 310;
inline constexpr uint16_t MessageGroupItem = 311;
inline constexpr uint16_t PresenceStatus = 316;
inline constexpr uint16_t ContactStatus = 320;
inline constexpr uint16_t ServiceStatus = 323;
inline constexpr uint16_t BroadcastQueueAgentHandling = 605;
inline constexpr uint16_t ExternalSourceDetails = 606; // in; out it is the queue emergency status
inline constexpr uint16_t ExternalSourceMappings = 607;
inline constexpr uint16_t QueueMessageDetails = 610;
} // namespace qdxcode

// Sub-code values of the header.
inline constexpr uint16_t kSubCodeRequest = 0; // from a client
inline constexpr uint16_t kSubCodeAnswer = 1;  // the server's answer to one request
inline constexpr uint16_t kSubCodePushed = 2;  // a record the server pushes

inline constexpr size_t kHeaderSize = 8;

struct TQDXHeader {
    uint16_t Code = 0;
    uint16_t SubCode = 0;
    int32_t InvokeID = 0;

    static TQDXHeader read(const TRecordReader& r) { return {r.u16(0), r.u16(2), r.i32(4)}; }
    void write(TRecordWriter& w) const {
        w.u16(0, Code);
        w.u16(2, SubCode);
        w.i32(4, InvokeID);
    }
    bool operator==(const TQDXHeader&) const = default;
};

// How a receiver finds the length of an incoming record.
enum class TRecordForm : uint8_t {
    Unknown,         // not a code the server sends
    Fixed,           // exactly `fixedSize` bytes
    LengthAndCount,  // 76-78: i32 length at 8, i32 count at 12; length + 8 (16 for length 0)
    CountAndLength,  // 170, 171, 199-202: i32 count at 8, i32 length at 12; length
    LengthThenCount, // 606, 607: i32 length at 8, i32 count at 12; length
    BodyLength,      // 154, 193, ...: i32 body length at 12; body + 16
    Snapshot,        // 92: i32 length at 8
    CallInformation, // 17, 96: i32 length at 28; length + 8
    CTLink,          // 224: u16 length at 8; length + 12
    ModuleVersion,   // 241: u16 length at 8; length + 12
    RequestData,     // 122: u16 text length at 12; 16 + text, or 16
    ComponentStream, // 20, 26: the head and the component stream it holds
};

struct TRecordKindInfo {
    TRecordForm Form = TRecordForm::Unknown;
    uint16_t FixedSize = 0; // for Fixed
    // The sub-code the decoder expects, or -1 for any (status records, 122, 224, 256).
    int16_t ExpectedSubCode = -1;
};

// What the code table says about an incoming record code.
TRecordKindInfo incomingRecordKind(uint16_t code);

// The two counters of a client: invoke IDs for requests from 0x70000000 and keep-alive IDs
// from 0, each pre-incremented. Not thread safe (each client uses its own on its own thread).
class TQDXInvokeCounters {
public:
    static constexpr uint32_t kFirstInvokeID = 0x70000000u;

    // The next request's invoke ID (the first one is 0x70000001). IDs stay positive: after
    // 0x7FFFFFFF the count starts again at 0x70000001.
    int32_t NextInvokeID() {
        invoke_ = invoke_ >= 0x7FFFFFFFu ? kFirstInvokeID + 1 : invoke_ + 1;
        return static_cast<int32_t>(invoke_);
    }
    // The next keep-alive ID (the first one is 1; after 0x7FFFFFFF it is 1 again).
    int32_t NextKeepAliveID() {
        keepAlive_ = keepAlive_ >= 0x7FFFFFFFu ? 1 : keepAlive_ + 1;
        return static_cast<int32_t>(keepAlive_);
    }
    int32_t CurrentInvokeID() const { return static_cast<int32_t>(invoke_); }
    int32_t CurrentKeepAliveID() const { return static_cast<int32_t>(keepAlive_); }

private:
    uint32_t invoke_ = kFirstInvokeID;
    uint32_t keepAlive_ = 0;
};

// The 8-byte keep-alive request (sub-code 0) carrying `keepAliveID`.
std::string makeKeepAliveRequest(int32_t keepAliveID);
// The answer to a keep-alive request: the same 8 bytes with sub-code 1.
std::string makeKeepAliveReply(const TQDXHeader& request);

} // namespace serverlink
