// Records about the session, calls and live state, as the call-distribution server sends them.
// Each class holds one record's fields in record order and lists its layout once (field_io.h);
// offsets count from the start of the record, whose first 8 bytes are the header.
// Plain data: one owner, one thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "serverlink/records/component_stream.h"
#include "serverlink/records/field_io.h"
#include "serverlink/records/secure_text.h"

namespace serverlink {

// --- answers to requests ---------------------------------------------------------------

// Code 2, 12 bytes: the reason is a u16 followed by two bytes of padding, so a reader that
// takes 32 bits there sees the same value.
struct TQDXFailure {
    int32_t ReasonCode = 0;
    template <class IO> void layout(IO& io) { io.u16(8, ReasonCode); }
};

// Code 33, 20 bytes.
struct TQDXOnlineConfirmation {
    std::string UniqueRef;
    template <class IO> void layout(IO& io) { io.text(8, 12, UniqueRef); }
};

// Code 107, 56 bytes.
struct TQDXItemLocation {
    int32_t ItemType = 0;
    std::string Location;
    template <class IO> void layout(IO& io) {
        io.i32(8, ItemType);
        io.text(12, 44, Location);
    }
};

// Code 122, variable: a 16-byte head and a text that is taken only when it fits.
struct TQDXRequestDataReply {
    int32_t Result = 0; // 1 confirmation, 2 failure
    int32_t FailureReason = 0;
    bool HasText = false; // the text was present and fitted in the message
    std::string Text;
};

// Code 241, variable: the module name and version.
struct TQDXModuleVersion {
    std::string ModuleName;
    std::string Version;
};

// --- login and logout ------------------------------------------------------------------

// Bits of the login reply's feature word.
enum class TQDXFeature : uint8_t {
    QDXInd = 0,
    HotDeskingInd = 1,
    WEBInd = 2,
    SupervisorInd = 3,
    WallboardInd = 4,
    WallboardDisableInd = 5,
    QueueStatusInd = 6,
    SetNotReadyInd = 7,
    ForwardingChangeInd = 8,
    ClearHeldCallsInd = 9,
    ConsoleInd = 10,
    CampaignInd = 11,
    MailInd = 12,
    VoiceInd = 13,
    ScriptInd = 14,
    DisableCallControl = 15,
    BespokeAppInd = 16,
};

inline constexpr int32_t kLoginResultSuccess = 2;

// Code 3, 392 bytes.
struct TQDXLoginReply {
    int32_t Result = 0;
    std::string AgentReference;
    std::string Extension; // the refusal text when the result is not success
    std::string FullName;
    std::string DDI;
    std::string VirtualDDI;
    int32_t Security = 0;
    int32_t InternalDeviceDigits = 0;
    std::string ExternalPrefix;
    std::string RemoteAccessNo;
    int32_t DeviceConfiguration = 0;
    int32_t CallDeliveryMode = 0;
    bool RemoteProcessing = false;
    int32_t DefaultForwardNoAnswerDelay = 0;
    std::string WebDirDefaultBranch;
    std::string WebDirDefaultDept;
    std::string WebDirWindowsLogin;
    std::string WebDirExtension;
    uint32_t FeatureBits = 0;

    // Logged in only for the success result; every other value is a refusal.
    bool LoggedIn() const { return Result == kLoginResultSuccess; }
    bool feature(TQDXFeature f) const { return (FeatureBits >> static_cast<unsigned>(f)) & 1u; }

    template <class IO> void layout(IO& io) {
        io.u16(8, Result);
        io.text(10, 10, AgentReference);
        io.text(20, 41, Extension);
        io.text(61, 51, FullName);
        io.text(112, 41, DDI);
        io.text(153, 41, VirtualDDI);
        io.u16(194, Security);
        io.u16(196, InternalDeviceDigits);
        io.text(198, 41, ExternalPrefix);
        io.text(239, 41, RemoteAccessNo);
        io.u16(280, DeviceConfiguration);
        io.u16(282, CallDeliveryMode);
        io.u8(284, RemoteProcessing);
        io.u16(286, DefaultForwardNoAnswerDelay);
        io.text(288, 10, WebDirDefaultBranch);
        io.text(298, 10, WebDirDefaultDept);
        io.text(308, 31, WebDirWindowsLogin);
        io.text(339, 41, WebDirExtension);
        io.u32(380, FeatureBits);
    }
};

// Code 4, 392 bytes; only the first fields are read.
struct TQDXLogoutReply {
    int32_t Result = 0;
    std::string AgentReference;
    std::string RefusalText;
    std::string FullName;

    bool LoggedOut() const { return Result == kLoginResultSuccess; }

    template <class IO> void layout(IO& io) {
        io.u16(8, Result);
        io.text(10, 10, AgentReference);
        io.text(20, 41, RefusalText);
        io.text(61, 51, FullName);
    }
};

// What a client keeps of the last login or logout reply.
struct TQDXSessionInformation {
    bool LoginFlag = false; // true after a login reply, false after a logout reply
    int32_t Result = 0;
    std::string AgentReference; // up to 9 characters
    std::string RefusalText;    // up to 40; empty after a success
    std::string FullName;       // up to 50

    void fill(const TQDXLoginReply& r);
    void fill(const TQDXLogoutReply& r);
};

// --- agent, queue and client events ----------------------------------------------------

// Code 7, 60 bytes.
struct TQDXQueueEvent {
    std::string QueueReference;
    std::string QueueName;
    int32_t StatusCode = 0;
    int32_t Instigator = 0;
    int32_t DataState = 0;
    int32_t ItemType = 0;
    int32_t Priority = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, QueueReference);
        io.text(18, 31, QueueName);
        io.u8(49, StatusCode);
        io.i16(50, Instigator);
        io.i16(52, DataState);
        io.i16(54, ItemType);
        io.i16(56, Priority);
    }
};

// Code 8, 140 bytes.
struct TQDXQueueCompletionSetup {
    std::string QueueReference;
    std::string QueueName;
    std::string QueueLocation;
    int32_t StatusCode = 0;
    bool Completion_Ind = false;
    int32_t Completion_Timeout = 0;
    bool Completion_Required_1 = false;
    std::string Completion_Group_1;
    bool Completion_Required_2 = false;
    std::string Completion_Group_2;
    bool Completion_Required_3 = false;
    std::string Completion_Group_3;
    int32_t ItemType = 0;
    int32_t DataState = 0;
    int32_t Instigator = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, QueueReference);
        io.text(18, 31, QueueName);
        io.text(49, 41, QueueLocation);
        io.i16(90, StatusCode);
        io.u8(92, Completion_Ind);
        io.i32(96, Completion_Timeout);
        io.u8(100, Completion_Required_1);
        io.text(101, 10, Completion_Group_1);
        io.u8(111, Completion_Required_2);
        io.text(112, 10, Completion_Group_2);
        io.u8(122, Completion_Required_3);
        io.text(123, 10, Completion_Group_3);
        io.u8(136, ItemType);
        io.u8(138, DataState);
        io.u8(139, Instigator);
    }
};

// Code 9, 112 bytes.
struct TQDXClientEventRecord {
    std::string ClientReference;
    std::string Name;
    std::string Location;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, ClientReference);
        io.text(18, 51, Name);
        io.text(69, 41, Location);
    }
};

// Code 10, 116 bytes.
struct TQDXAgentCallInformation {
    std::string AgentReference;
    std::string Name;
    std::string Extension;
    int32_t StatusCode = 0;
    bool Indicator = false;
    int32_t ItemType = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, AgentReference);
        io.text(18, 51, Name);
        io.text(69, 41, Extension);
        io.i16(110, StatusCode);
        io.u8(112, Indicator);
        io.i16(114, ItemType);
    }
};

// Code 11, 32 bytes.
struct TQDXAgentCallQueueInformation {
    std::string AgentReference;
    std::string QueueReference;
    int32_t StatusCode = 0;
    int32_t ItemType = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, AgentReference);
        io.text(18, 10, QueueReference);
        io.i16(28, StatusCode);
        io.i16(30, ItemType);
    }
};

// Code 14, 24 bytes.
struct TQDXAgentState {
    int32_t StatusCode = 0;
    int32_t Instigator = 0;
    std::string UniqueReference; // all 10 bytes when there is no NUL
    template <class IO> void layout(IO& io) {
        io.i16(8, StatusCode);
        io.i16(10, Instigator);
        io.chars(12, 10, UniqueReference);
    }
};

// Code 18, 72 bytes.
struct TQDXNotReadyReasonChange {
    std::string AgentReference;
    std::string Description;
    int32_t DataState = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, AgentReference);
        io.text(18, 52, Description);
        io.i16(70, DataState);
    }
};

// Code 90, 40 bytes: the session keeps the reference and the first four counters.
struct TQDXAgentWallboardQueue {
    std::string QueueReference;
    int32_t Counter1 = 0, Counter2 = 0, Counter3 = 0, Counter4 = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, QueueReference);
        io.i16(18, Counter1);
        io.i32(20, Counter2);
        io.i16(24, Counter3);
        io.i16(26, Counter4);
    }
};

// Code 87, 64 bytes.
struct TQDXWallboardQueue {
    std::string QueueReference;
    int32_t Value1 = 0, Value2 = 0, Value3 = 0, Value4 = 0, Value5 = 0;
    std::array<int32_t, 8> Counters{};
    template <class IO> void layout(IO& io) {
        io.text(8, 10, QueueReference);
        io.i16(18, Value1);
        io.i32(20, Value2);
        io.i16(24, Value3);
        io.i16(26, Value4);
        io.i16(28, Value5);
        for (size_t i = 0; i < Counters.size(); ++i)
            io.i32(32 + 4 * i, Counters[i]);
    }
};

// Code 605, 128 bytes.
struct TRealtimeQueueAgentHandlingItem {
    int32_t Kind = 0;
    std::string FirstReference;
    std::string SecondReference;
    bool Flag = false;
    std::array<int32_t, 24> Values{};
    template <class IO> void layout(IO& io) {
        io.u8(8, Kind);
        io.text(9, 10, FirstReference);
        io.text(19, 10, SecondReference);
        io.u8(29, Flag);
        for (size_t i = 0; i < Values.size(); ++i)
            io.i32(32 + 4 * i, Values[i]);
    }
};

// --- status and statistics (decoded whatever their sub-code) --------------------------------

// Code 83, 56 bytes.
struct TQDXDeviceStatus {
    std::string Device;
    int32_t Status = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 41, Device);
        io.i32(52, Status);
    }
};

// Code 82, 28 bytes.
struct TQDXQueueStatus {
    std::string QueueReference;
    std::array<int32_t, 4> Counters{};
    template <class IO> void layout(IO& io) {
        io.text(8, 10, QueueReference);
        for (size_t i = 0; i < Counters.size(); ++i)
            io.i16(18 + 2 * i, Counters[i]);
    }
};

// Code 84, 348 bytes.
struct TQDXCallDetails {
    std::string CallKey;
    int32_t Value1 = 0, Flag1 = 0, Flag2 = 0, Value2 = 0;
    std::string Reference1, Reference2, Reference3;
    int32_t Value3 = 0, Value4 = 0;
    std::string Text1, Text2, Text3, Text4, Text5, Text6;
    std::string Reference4, Reference5, Reference6, Reference7;
    template <class IO> void layout(IO& io) {
        io.text(8, 17, CallKey);
        io.i32(28, Value1);
        io.u8(32, Flag1);
        io.u8(33, Flag2);
        io.i32(36, Value2);
        io.text(40, 10, Reference1);
        io.text(50, 10, Reference2);
        io.text(60, 10, Reference3);
        io.i32(72, Value3);
        io.i32(76, Value4);
        io.text(80, 41, Text1);
        io.text(121, 31, Text2);
        io.text(152, 51, Text3);
        io.text(203, 41, Text4);
        io.text(244, 31, Text5);
        io.text(275, 31, Text6);
        io.text(306, 10, Reference4);
        io.text(316, 10, Reference5);
        io.text(326, 10, Reference6);
        io.text(336, 10, Reference7);
    }
};

// Code 86, 188 bytes.
struct TQDXCallHandlingDetails {
    int32_t Value1 = 0;
    std::string Reference;
    int32_t Flag1 = 0;
    int32_t Value2 = 0;
    std::string Text;
    int32_t Flag2 = 0, Flag3 = 0;
    std::array<int32_t, 22> Values{};
    std::string CallKey;
    std::string Reference2;
    template <class IO> void layout(IO& io) {
        io.u16(8, Value1);
        io.text(10, 10, Reference);
        io.u8(20, Flag1);
        io.i32(24, Value2);
        io.text(28, 41, Text);
        io.u8(69, Flag2);
        io.u8(70, Flag3);
        for (size_t i = 0; i < Values.size(); ++i)
            io.i32(72 + 4 * i, Values[i]);
        io.text(160, 17, CallKey);
        io.text(177, 10, Reference2);
    }
};

// Code 85, 172 bytes. Times are whole seconds.
struct TQDXCallDeliveryDetails {
    int32_t Object_Type = 0;
    std::string Unique_Ref;
    int32_t Default_Ind = 0;
    int32_t Service_Ind = 0;
    int32_t Out_Of_Service_Redirection_Type = 0;
    std::string Out_Of_Service_Redirection_Dest;
    int32_t Active_Calls = 0, Waiting_Calls = 0, Agents_Available = 0, Agents_Logged_In = 0;
    int32_t Answered_Calls = 0, Abandoned_Calls = 0;
    int32_t Redirected_Calls_A = 0, Redirected_Calls_B = 0, Redirected_Calls_C = 0, Redirected_Calls_D = 0;
    int32_t Redirected_Calls_In = 0, Longest_Waiting_Call = 0, Average_Wait = 0;
    int32_t Value112 = 0; // carried on, read by no client
    int32_t Average_Answer_Connect = 0, Average_Wrapup = 0, Average_Completion = 0, Average_Connect = 0;
    int32_t Longest_Connect = 0, Longest_Alerting = 0, Out_Waiting_Calls = 0, Out_Abandoned_Calls = 0;
    int32_t Redirected_Calls_E = 0, Calls_Breached_SLA = 0;
    int32_t Abs_GoS1 = 0, Abs_GoS2 = 0, Rtv_GoS1 = 0, Rtv_GoS2 = 0;
    template <class IO> void layout(IO& io) {
        io.u16(8, Object_Type);
        io.text(10, 10, Unique_Ref);
        io.u8(20, Default_Ind);
        io.u16(22, Service_Ind);
        io.u16(24, Out_Of_Service_Redirection_Type);
        io.text(26, 41, Out_Of_Service_Redirection_Dest);
        io.u16(68, Active_Calls);
        io.u16(70, Waiting_Calls);
        io.u16(72, Agents_Available);
        io.u16(74, Agents_Logged_In);
        int32_t* v[24] = {&Answered_Calls,
                          &Abandoned_Calls,
                          &Redirected_Calls_A,
                          &Redirected_Calls_B,
                          &Redirected_Calls_C,
                          &Redirected_Calls_D,
                          &Redirected_Calls_In,
                          &Longest_Waiting_Call,
                          &Average_Wait,
                          &Value112,
                          &Average_Answer_Connect,
                          &Average_Wrapup,
                          &Average_Completion,
                          &Average_Connect,
                          &Longest_Connect,
                          &Longest_Alerting,
                          &Out_Waiting_Calls,
                          &Out_Abandoned_Calls,
                          &Redirected_Calls_E,
                          &Calls_Breached_SLA,
                          &Abs_GoS1,
                          &Abs_GoS2,
                          &Rtv_GoS1,
                          &Rtv_GoS2};
        for (size_t i = 0; i < 24; ++i)
            io.i32(76 + 4 * i, *v[i]);
    }
};

// Code 91, 36 bytes.
struct TQDXQueueAgentsDetails {
    std::string QueueReference;
    std::string AgentReference;
    int32_t Flag = 0;
    int32_t Value = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, QueueReference);
        io.text(18, 10, AgentReference);
        io.u8(28, Flag);
        io.i32(32, Value);
    }
};

// Code 88, 24 bytes.
struct TQDXCallMonitorDetails {
    int32_t Value = 0;
    std::string Reference;
    int32_t Flag = 0;
    template <class IO> void layout(IO& io) {
        io.u16(8, Value);
        io.text(10, 10, Reference);
        io.u8(20, Flag);
    }
};

// Code 136, 20 bytes.
struct TQDXModuleDetails {
    std::string ModuleReference;
    int32_t Flag = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, ModuleReference);
        io.u8(18, Flag);
    }
};

// --- client call information (codes 17 and 96) -----------------------------------------

inline constexpr size_t kCallInformationHeadSize = 44;

// The 44-byte head. The call object follows it as a component stream, then the data packets.
struct TQDXClientCallInformation {
    int32_t CallCategory = 0;
    int32_t CallStatus = 0;
    int32_t CallInstance = 0;
    int32_t CallData = 0;
    int32_t CallCause = 0;
    int32_t CallQueuedTime = 0;
    int32_t Length = 0; // of the record after its first 8 bytes
    int32_t NoPackets = 0;
    std::string UniqueRef;
    // The data packets after the call object; valid only while the record is being announced.
    TRecordReader Packets;

    template <class IO> void layout(IO& io) {
        io.i32(8, CallCategory);
        io.u16(12, CallStatus);
        io.u16(14, CallInstance);
        io.i32(16, CallData);
        io.i32(20, CallCause);
        io.i32(24, CallQueuedTime);
        io.i32(28, Length);
        io.u16(32, NoPackets);
        io.text(34, 10, UniqueRef);
    }
};

// The call object of the multi-session client: 21 streamed values.
struct TQDXClientCallData {
    static constexpr const char* kClassName = "TQDXClientCallData";
    static constexpr const char* kPropertyName = "CallInformation";

    std::string ApplicationID;
    int32_t CallIdentifier = -1;
    std::string Port;
    std::string Trunk;
    std::string CLI;
    std::string DDI;
    int32_t Priority = 0;
    bool Internal = false;
    bool Origin = false;
    std::string SourceUnique;
    std::string SourceData;
    std::string DestinationUnique;
    std::string DestinationData;
    std::string LastSystemQueue;
    std::string DDITag;
    std::string CLITag;
    std::string CLIRefData;
    std::string FilterUnique;
    std::string RoutingTag;
    std::string InstigationData;
    int32_t InstanceData = 0;

    // 1 for an internal call, else 2; the same for the origin flag.
    int32_t CallType() const { return Internal ? 1 : 2; }
    int32_t CallOrigin() const { return Origin ? 1 : 2; }

    void readValues(TComponentStreamReader& in);
    void writeValues(TComponentStreamWriter& out) const;
};

// The console's call object: the same 21 values and a 22nd, the resource group.
struct TQDXAgentCallData : TQDXClientCallData {
    static constexpr const char* kClassName = "TQDXAgentCallData";
    std::string ResourceGroup;

    void readValues(TComponentStreamReader& in);
    void writeValues(TComponentStreamWriter& out) const;
};

// --- server information and user text message (component streams) ---------------------

// Code 20: the stream follows the 8-byte header.
struct TQDXServerInformation {
    static constexpr const char* kClassName = "TQDXServerInformation";
    static constexpr const char* kPropertyName = "ServerInformation";

    std::string SiteCompanyName; // up to 50
    std::string SiteUserName;    // up to 50
    std::string ProductName;     // up to 50
    std::string Version;         // up to 10
    int32_t MajorVersion = 0;
    int32_t MinorVersion = 0;
    std::string Text7; // up to 50
    int32_t Value8 = 0;
    bool Flag9 = false;
    int32_t Value10 = 0;
    std::string Text11;
    int64_t Value12 = 0;
    std::string Text13;
    std::string Text14;
    TSecureText Password; // unscrambled; wiped once the record has been announced

    // Reads the fifteen values and passes over any that follow them.
    void readValues(TComponentStreamReader& in);
    // Writes the fifteen values, the password scrambled.
    void writeValues(TComponentStreamWriter& out) const;
};

// The stream component of code 26: one string.
struct TQDXUsrTxtMsg {
    static constexpr const char* kClassName = "TQDXUsrTxtMsg";
    static constexpr const char* kPropertyName = "UserMessage";
    std::string Text;
    void readValues(TComponentStreamReader& in) { in.readString(Text); }
    void writeValues(TComponentStreamWriter& out) const { out.writeString(Text); }
};

inline constexpr size_t kUserTextMessageHeadSize = 20;

// Code 26: the 20-byte head and the text of its stream component.
struct TQDXUserMessage {
    std::string MessageReference;
    int32_t MessageValue = 0;
    std::string Text;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, MessageReference);
        io.u16(18, MessageValue);
    }
};

// --- device snapshots --------------------------------------------------------------------

// Code 93, 176 bytes.
struct TQDXDeviceSnapshot {
    std::string Device;
    int32_t StateWord = 0;
    std::array<bool, 6> Flags{}; // bits 0 to 5 of the state word
    int32_t DeviceState = 0;     // bits 8 to 15
    std::string ForwardDestination1, ForwardDestination2, ForwardDestination3;
    template <class IO> void layout(IO& io) {
        io.text(8, 41, Device);
        // Written from the flags and the state value; read into all three.
        int32_t w = StateWord;
        if constexpr (!IO::reading) {
            w = (DeviceState & 0xFF) << 8;
            for (size_t i = 0; i < Flags.size(); ++i)
                w |= Flags[i] ? (1 << i) : 0;
        }
        io.u16(50, w);
        if constexpr (IO::reading) {
            StateWord = w;
            for (size_t i = 0; i < Flags.size(); ++i)
                Flags[i] = (w >> i) & 1;
            DeviceState = (w >> 8) & 0xFF;
        }
        io.text(52, 41, ForwardDestination1);
        io.text(93, 41, ForwardDestination2);
        io.text(134, 41, ForwardDestination3);
    }
};

inline constexpr size_t kDeviceCallSnapshotHeadSize = 20;

// Code 92: one call entry.
struct TQDXDeviceCallSnapshot {
    std::string DeviceName;
    int32_t CallIdentifier = 0;
    int32_t CallState = 0; // 1: the call has ended and the entry carries nothing more
    int32_t CallType = 0;
    int32_t Origin = 0;
    int32_t Cause = 0;
    std::string Caller;
    std::string Callee;
    template <class IO> void layout(IO& io) {
        io.i32(CallIdentifier);
        io.u8(CallState);
        if (CallState == 1)
            return;
        io.u8(CallType);
        io.u8(Origin);
        io.u8(Cause);
        io.counted(1, Caller);
        io.counted(1, Callee);
    }
};

// Code 92: one message entry.
struct TDeviceMessageSnapshot {
    std::string DeviceName;
    std::string MessageReference;
    int32_t MessageState = 0; // 1: the message has ended and the entry carries nothing more
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    bool Flag = false;
    std::string Text1;
    std::string Text2;
    template <class IO> void layout(IO& io) {
        io.counted(1, MessageReference);
        io.u8(MessageState);
        if (MessageState == 1)
            return;
        io.i32(Value1);
        io.i32(Value2);
        io.u8(Flag);
        io.counted(1, Text1);
        io.counted(1, Text2);
    }
};

// --- CT link events (code 224; the sub-code is the kind) -----------------------------------

inline constexpr size_t kCTLinkHeadSize = 12;

// Kind 1.
struct TCTLinkEnvironmentEvent {
    int32_t ST = 0, SST = 0, SE = 0;
    std::string SDev;
    int32_t SS = 0;
    std::string SDest;
    template <class IO> void layout(IO& io) {
        io.u16(ST);
        io.u16(SST);
        io.u16(SE);
        io.counted(1, SDev);
        io.u16(SS);
        io.counted(1, SDest);
    }
};

// Kind 2.
struct TCTLinkConnectionEvent {
    int32_t PS = 0;
    int32_t Ent = 0;
    std::string Device;
    int32_t CallID = 0;
    int32_t Media = 0;
    std::string CLI, DDI;
    int32_t Cause = 0, PCID = 0, SCID = 0;
    std::string Caller, Callee, Trunk, Inst;
    int32_t State = 0;
    std::string DUQ, CLIUQ, DDIUQ;
    template <class IO> void layout(IO& io) {
        io.u8(PS);
        io.u16(Ent);
        io.counted(1, Device);
        io.i32(CallID);
        io.u8(Media);
        io.counted(1, CLI);
        io.counted(1, DDI);
        io.i32(Cause);
        io.i32(PCID);
        io.i32(SCID);
        io.counted(1, Caller);
        io.counted(1, Callee);
        io.counted(1, Trunk);
        io.counted(1, Inst);
        io.i32(State);
        io.counted(1, DUQ);
        io.counted(1, CLIUQ);
        io.counted(1, DDIUQ);
    }
};

// Kind 4.
struct TCTLinkMediaEvent {
    int32_t Ent = 0;
    std::string Device;
    int32_t CallID = 0, Data = 0, Status = 0, Dgt = 0;
    template <class IO> void layout(IO& io) {
        io.i32(Ent);
        io.counted(1, Device);
        io.i32(CallID);
        io.i32(Data);
        io.i32(Status);
        io.i32(Dgt);
    }
};

// --- service status and ping ---------------------------------------------------------------

inline constexpr size_t kBodyLengthHeadSize = 16;

// Code 323 (body-length form), from offset 16.
struct TServiceStatus {
    std::string ServiceName;
    int32_t Status = 0;
    int32_t Reason = 0;
    std::string Instance;
    template <class IO> void layout(IO& io) {
        io.counted(1, ServiceName);
        io.u8(Status);
        io.i32(Reason);
        io.counted(1, Instance);
    }
};

// Code 19, 44 bytes.
struct TQDXPingReply {
    std::string ServerAddress;
    int32_t Port = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 34, ServerAddress);
        io.u16(42, Port);
    }
};

} // namespace serverlink
