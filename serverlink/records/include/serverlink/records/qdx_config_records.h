// Configuration rows that the call-distribution server pushes during a download and when the
// configuration changes. Each class holds one row in record order and lists its layout once
// (field_io.h). Values that the server names only by position keep positional names.
// Plain data: one owner, one thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "serverlink/records/field_io.h"
#include "serverlink/records/secure_text.h"

namespace serverlink {

// The configuration kinds announced with each row (the `EventType` of the configuration event).
namespace qdxkind {
// These two are numbered well above the highest row kind below, 56, so neither can be mistaken for
// a row.
inline constexpr int32_t QDXCTE_CONFIGURATION_START = 100;
inline constexpr int32_t QDXCTE_CONFIGURATION_END = 101;
// Row kinds start at 1 because configurationKind returns 0 for a code that is no configuration
// row. They are not the record codes given above the structs, and the numbering has gaps (24, 28,
// 49, 50 and 54), so a table indexed by kind must allow for empty places.
inline constexpr int32_t QDXCTE_AGENT = 1;
inline constexpr int32_t QDXCTE_AGENTSKILLS = 2;
inline constexpr int32_t QDXCTE_QUEUE = 3;
inline constexpr int32_t QDXCTE_QUEUESKILLS = 4;
inline constexpr int32_t SkillDetails = 5;
inline constexpr int32_t QDXCTE_FILTERITEM = 6;
inline constexpr int32_t ReasonCodes = 7;
inline constexpr int32_t QDXCTE_AGENTOPTIONS = 8;
inline constexpr int32_t AgentForwarding = 9;
inline constexpr int32_t CLINumbers = 10;
inline constexpr int32_t DDINumbers = 11;
inline constexpr int32_t QDXCTE_HUNTDEVICE = 12;
inline constexpr int32_t QDXCTE_DEFAULTDETAILS = 13;
inline constexpr int32_t QDXCTE_CONTACTDETAILS = 14;
inline constexpr int32_t QDXCTE_CONTACTNUMBERS = 15;
inline constexpr int32_t QDXCTE_CONTACTINFO = 16;
inline constexpr int32_t QDXCTE_PAGEGROUP = 17;
inline constexpr int32_t QDXCTE_DIRECTORYGROUP_DETAILS = 18;
inline constexpr int32_t QDXCTE_DIRECTORYGROUP_NUMBER = 19;
inline constexpr int32_t QDXCTE_DIRECTORYGROUP_ALLOCATION = 20;
inline constexpr int32_t QDXCTE_QUEUEOVERFLOW = 21;
inline constexpr int32_t BHBreakHeader = 22;
inline constexpr int32_t BHBreakItem = 23;
inline constexpr int32_t QDXCTE_COMPLETIONCODE = 25;
inline constexpr int32_t QDXCTE_COMPLETIONGROUP = 26;
inline constexpr int32_t QDXCTE_COMPLETIONGROUPCODE = 27;
inline constexpr int32_t QDXCTE_ENVIRONMENTPROPERTY = 29;
inline constexpr int32_t QDXCTE_RESOURCEGROUP = 30;
inline constexpr int32_t QDXCTE_RESOURCEACCESSGROUP = 31;
inline constexpr int32_t QDXCTE_RESOURCEGROUPALLOCATION = 32;
inline constexpr int32_t QDXCTE_RESOURCEACCESSINTERNAL = 33;
inline constexpr int32_t QDXCTE_CONTACTPROPERTY = 34;
inline constexpr int32_t QDXCTE_CONTACTITEM = 35;
inline constexpr int32_t QDXCTE_DIRECTORYREGION = 36;
inline constexpr int32_t DirectoryBranch = 37;
inline constexpr int32_t DirectoryDepartment = 38;
inline constexpr int32_t DirectoryBranchQueues = 39;
inline constexpr int32_t ExtSourceDetails = 40;
inline constexpr int32_t ExtSourceMappings = 41;
inline constexpr int32_t SkillTemplate = 42;
inline constexpr int32_t SkillTemplateItem = 43;
inline constexpr int32_t QDXCTE_NOTES_KEYWORD = 44;
inline constexpr int32_t QDXCTE_SPEED_DIALS = 45;
inline constexpr int32_t QueueMessageDetails = 46;
inline constexpr int32_t QDXCTE_MESSAGEGROUP = 47;
inline constexpr int32_t QDXCTE_MESSAGEGROUPITEM = 48;
inline constexpr int32_t QDXCTE_EXCHPROFILES = 51;
inline constexpr int32_t QDXCTE_EXCHMEETINGS = 52;
inline constexpr int32_t QDXCTE_EXCHPROFILE_MEETINGS = 53;
inline constexpr int32_t QDXCTE_PRESENCESTATUS = 55;
inline constexpr int32_t QDXCTE_CONTACTSTATUS = 56;
} // namespace qdxkind

// The configuration kind of an incoming record code, or 0 when the code is no configuration row.
int32_t configurationKind(uint16_t code);

// Code 63, 484 bytes.
struct TQDXAgentDetails {
    // The members follow the record's order for the reader's sake only: each call in a fixed
    // layout names its own offset, so moving a member here changes no byte.
    std::string AgentReference;
    std::string LoginName;
    int32_t FirstAgentValue = 0;
    TSecureText Password; // unscrambled; wiped once the record has been announced
    std::string FullName;
    std::string DDI;
    std::string AgentLocation;
    int32_t SecondAgentValue = 0;
    std::string ExternalPrefix;
    std::string RemoteNumber;
    std::string MailboxNumber;
    std::string MailboxPIN;
    std::string WebDirDefaultBranch;
    std::string WebDirDefaultDept;
    std::string WebDirWindowsLogin;
    std::string WebDirExtension;
    int32_t ThirdAgentValue = 0;
    // One body serves both directions: with TFixedIn each call fills the member, with TFixedOut
    // the same call writes it, so a changed offset changes reading and writing together. Integers
    // sit on multiples of four, which leaves gaps that no call touches: LoginName ends at 18 + 41
    // = 59 and the next value starts at 60.
    template <class IO> void layout(IO& io) {
        // The second number is the room in the record, not the text length: a room of 10 gives at
        // most 9 characters, one byte being kept for the NUL. Bytes 0 to 7 come before the first
        // field and are left alone by the layout.
        io.text(8, 10, AgentReference);
        io.text(18, 41, LoginName);
        io.i32(60, FirstAgentValue);
        // The password needs its own call because its bytes are scrambled, and text() would carry
        // them over as they stand. Its room ends at 64 + 21 = 85, where FullName starts without a
        // gap.
        io.password(64, 21, Password);
        io.text(85, 51, FullName);
        io.text(136, 41, DDI);
        io.text(177, 41, AgentLocation);
        io.i32(220, SecondAgentValue);
        io.text(224, 41, ExternalPrefix);
        io.text(265, 41, RemoteNumber);
        io.text(306, 41, MailboxNumber);
        io.text(347, 41, MailboxPIN);
        io.text(388, 10, WebDirDefaultBranch);
        io.text(398, 10, WebDirDefaultDept);
        io.text(408, 31, WebDirWindowsLogin);
        io.text(439, 41, WebDirExtension);
        // The last offset plus its four bytes gives 484, the size of the record; the same sum is a
        // quick check after any change to a fixed layout.
        io.i32(480, ThirdAgentValue);
    }
};

// Code 64, 32 bytes.
struct TQDXAgentSkillDetails {
    std::string AgentReference;
    std::string SkillReference;
    int32_t SkillLevel = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, AgentReference);
        io.text(18, 10, SkillReference);
        io.i32(28, SkillLevel);
    }
};

// Code 66, 32 bytes.
struct TQDXQueueSkillDetails {
    std::string QueueReference;
    std::string SkillReference;
    int32_t SkillLevel = 0;
    // The byte plan equals that of TQDXAgentSkillDetails, so the bytes alone cannot tell the two
    // apart; the record code has to pick the right struct.
    template <class IO> void layout(IO& io) {
        io.text(8, 10, QueueReference);
        io.text(18, 10, SkillReference);
        io.i32(28, SkillLevel);
    }
};

// One wallboard threshold group of the queue details.
struct TQDXQueueThreshold {
    // In the record a group takes 16 bytes: three integers, two flag bytes and two bytes that the
    // layout skips. The struct is never copied as a block, so its size in memory does not matter.
    int32_t Threshold = 0;
    int32_t FontColour = 0;
    int32_t BackColour = 0;
    bool Flashing = false;
    bool Warning = false;
};

// The order of the threshold groups.
enum class TQDXQueueThresholdKind : uint8_t {
    // The values are used as indexes into TQDXQueueDetails::Thresholds, from 0 here to 10 for
    // ActiveLongRing, and so must keep the order of the groups in the record. A reordered entry
    // would still compile, but threshold() would then hand out another group's limits and colours.
    CallsWaitingLimit,
    RingAverageWait,
    RingLongestWait,
    CurrentCalls,
    LoggedInAgents,
    FreeAgents,
    AverageTalk,
    LongestTalk,
    AnsweredCalls,
    AbandonedCalls,
    ActiveLongRing,
};

// Code 65, 396 bytes.
struct TQDXQueueDetails {
    std::string QueueReference;
    std::string QueueName;
    int32_t FirstQueueValue = 0;
    std::string QueueLocation;
    int32_t SecondQueueValue = 0;
    bool FirstQueueFlag = false;
    bool SecondQueueFlag = false;
    int32_t ThirdQueueValue = 0;
    bool ThirdQueueFlag = false;
    int32_t HoldRecallTimer = 0, CampOnRecallTimer = 0, ParkRecallTimer = 0, TransferRecallTimer = 0;
    int32_t AnswerDelay = 0;
    std::string LinkedQueueReference;
    int32_t FourthQueueValue = 0;
    bool CompletionInd = false;
    int32_t CompletionTimeout = 0;
    int32_t CompletionLevel = 0;
    bool CompletionRequired1 = false;
    std::string CompletionGroup1;
    bool CompletionRequired2 = false;
    std::string CompletionGroup2;
    bool CompletionRequired3 = false;
    std::string CompletionGroup3;
    // The size is also the number of groups that layout() reads and writes, and it has to match
    // the number of TQDXQueueThresholdKind values.
    std::array<TQDXQueueThreshold, 11> Thresholds{};
    int32_t SLAAnswerTime = 0;
    int32_t GoS1AnswerTime = 0, GoS1Percentage = 0, GoS2AnswerTime = 0, GoS2Percentage = 0;

    // Returns the stored group itself, so a change through the reference changes the row. The
    // index is not checked: pass only one of the named kinds.
    TQDXQueueThreshold& threshold(TQDXQueueThresholdKind k) { return Thresholds[static_cast<size_t>(k)]; }

    template <class IO> void layout(IO& io) {
        io.text(8, 10, QueueReference);
        io.text(18, 31, QueueName);
        io.i32(52, FirstQueueValue);
        io.text(56, 41, QueueLocation);
        io.i32(100, SecondQueueValue);
        // A bool member picks the flag overload of u8: a byte other than 0 reads as true, and true
        // is written as 1. A received byte of 5 therefore goes out again as 1.
        io.u8(104, FirstQueueFlag);
        io.u8(105, SecondQueueFlag);
        io.i32(108, ThirdQueueValue);
        io.u8(112, ThirdQueueFlag);
        io.i32(116, HoldRecallTimer);
        io.i32(120, CampOnRecallTimer);
        io.i32(124, ParkRecallTimer);
        io.i32(128, TransferRecallTimer);
        io.i32(132, AnswerDelay);
        io.text(136, 10, LinkedQueueReference);
        io.i32(148, FourthQueueValue);
        io.u8(152, CompletionInd);
        io.i32(156, CompletionTimeout);
        io.i32(160, CompletionLevel);
        // Each completion pair takes 11 bytes, one flag and a char[10], so the flags fall at 164,
        // 175 and 186. The third text ends at 187 + 10 = 197, and the threshold groups start at
        // the next multiple of four, 200.
        io.u8(164, CompletionRequired1);
        io.text(165, 10, CompletionGroup1);
        io.u8(175, CompletionRequired2);
        io.text(176, 10, CompletionGroup2);
        io.u8(186, CompletionRequired3);
        io.text(187, 10, CompletionGroup3);
        for (size_t i = 0; i < Thresholds.size(); ++i) {
            // Group i starts 16 bytes after the one before it. The last, i = 10, starts at 200 +
            // 160 = 360 and ends at 376, exactly where SLAAnswerTime begins; a twelfth group would
            // overlap the service-level values.
            size_t at = 200 + 16 * i;
            io.i32(at, Thresholds[i].Threshold);
            io.i32(at + 4, Thresholds[i].FontColour);
            io.i32(at + 8, Thresholds[i].BackColour);
            io.u8(at + 12, Thresholds[i].Flashing);
            io.u8(at + 13, Thresholds[i].Warning);
        }
        io.i32(376, SLAAnswerTime);
        io.i32(380, GoS1AnswerTime);
        io.i32(384, GoS1Percentage);
        io.i32(388, GoS2AnswerTime);
        io.i32(392, GoS2Percentage);
    }
};

// Code 67, 108 bytes.
struct TQDXSkillDetails {
    std::string SkillReference;
    std::string SkillName;
    std::string Description;
    bool Flag = false;
    int32_t Value = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, SkillReference);
        io.text(18, 31, SkillName);
        io.text(49, 51, Description);
        // Only byte 100 belongs to the flag; bytes 101 to 103 are passed over so that the integer
        // falls on 104.
        io.u8(100, Flag);
        io.i32(104, Value);
    }
};

// Code 68, 704 bytes.
struct TQDXFilterItemDetails {
    std::string FilterItemReference;
    std::string FilterReference;
    std::string ThirdReference;
    int32_t FirstSequenceValue = 0;
    std::string Description;
    int32_t SecondValue = 0;
    std::string FilterData;
    std::string RouteTag;
    int32_t Priority = 0;
    int32_t FourthValue = 0;
    std::string DataContent; // up to 255
    std::string Salutation;  // up to 255
    std::string ResourceGroupReference;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, FilterItemReference);
        io.text(18, 10, FilterReference);
        io.text(28, 10, ThirdReference);
        io.i32(40, FirstSequenceValue);
        io.text(44, 51, Description);
        io.i32(96, SecondValue);
        io.text(100, 41, FilterData);
        io.text(141, 31, RouteTag);
        io.i32(172, Priority);
        io.i32(176, FourthValue);
        // Both long texts have a room of 256 and lie back to back: 180 + 256 = 436 and 436 + 256 =
        // 692, so a change to one room moves what follows.
        io.text(180, 256, DataContent);
        io.text(436, 256, Salutation);
        // The room comes from the size of the record, not from a constant: with 704 bytes it is
        // 704 - 692 = 12, which allows 11 characters. When writing, the writer must already have
        // its full size, or the room comes out wrong. When reading, a record that ends at or
        // before 692 is refused before the subtraction.
        io.textToEnd(692, ResourceGroupReference);
    }
};

// Code 69, 92 bytes; code 230 (completion codes) fills a second instance without the short code.
struct TQDXAgentNotReadyReason {
    std::string ReasonReference;
    std::string ReasonType;
    std::string Description;
    std::string ShortCode;
    bool PermanentFlag = false;
    int32_t Value = 0;
    // Adds the one field that the completion-codes record lacks. With fixed offsets it does not
    // matter that byte 75 is handled after bytes 84 and 88.
    template <class IO> void layout(IO& io) {
        layoutCompletionCode(io);
        // A room of 4 gives up to 3 characters and ends at 79; bytes 79 to 83 are not touched for
        // either record code.
        io.text(75, 4, ShortCode);
    }
    // The completion-codes record: bytes 75 to 83 are not read.
    template <class IO> void layoutCompletionCode(IO& io) {
        io.text(8, 10, ReasonReference);
        io.text(18, 6, ReasonType);
        io.text(24, 51, Description);
        io.u8(84, PermanentFlag);
        io.i32(88, Value);
    }
};

// Code 70, 36 bytes: the reference and eighteen flags in record order.
struct TQDXAgentOptions {
    std::string AgentReference;
    bool QDX_Ind = false; // call distribution
    bool Wallboard_Ind = false;
    bool Supervisor_Ind = false;
    bool Hotdesking_Ind = false;
    bool Hotdesking_Active_Ind = false;
    bool Break_Mode_Ind = false;
    bool Queue_Logout_Ind = false;
    bool Wallboard_Disable_Ind = false;
    bool FWD_Amend_Ind = false;
    bool Clear_Held_Calls_Ind = false;
    bool Web_Ind = false;
    bool Console_Ind = false;
    bool Bespoke_App_Ind = false;
    bool Disable_Call_Control_Ind = false;
    bool Campaign_Ind = false;
    bool Mail_Ind = false;
    bool Voice_Ind = false;
    bool Script_Ind = false;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, AgentReference);
        // The order of this array is the order of the bytes in the record, so a new flag cannot be
        // put in the middle without shifting all those after it. The pointers are not const
        // because reading stores through them; when writing, TFixedOut takes the same bools by
        // const reference and leaves them unchanged.
        bool* f[18] = {&QDX_Ind,
                       &Wallboard_Ind,
                       &Supervisor_Ind,
                       &Hotdesking_Ind,
                       &Hotdesking_Active_Ind,
                       &Break_Mode_Ind,
                       &Queue_Logout_Ind,
                       &Wallboard_Disable_Ind,
                       &FWD_Amend_Ind,
                       &Clear_Held_Calls_Ind,
                       &Web_Ind,
                       &Console_Ind,
                       &Bespoke_App_Ind,
                       &Disable_Call_Control_Ind,
                       &Campaign_Ind,
                       &Mail_Ind,
                       &Voice_Ind,
                       &Script_Ind};
        // Flag i is the byte at 18 + i: Hotdesking_Active_Ind, i = 4, is byte 22, and Script_Ind,
        // i = 17, is byte 35, the last of the 36.
        for (size_t i = 0; i < 18; ++i)
            io.u8(18 + i, *f[i]);
    }
};

// Code 71, 152 bytes; code 24 carries the same fields and the instigator and data state.
struct TQDXAgentForwarding {
    std::string AgentReference;
    std::string SecondReference;
    std::string FirstForwardingText;
    std::string SecondForwardingText;
    int32_t ForwardingType1 = 0, ForwardingType2 = 0, ForwardingType3 = 0;
    std::string ThirdForwardingText;
    bool Flag = false;
    // Plain layout() does not set these two, so after a code 71 record they still hold their
    // earlier values, 0 in a new object.
    int32_t Instigator = 0; // code 24 only
    int32_t DataState = 0;  // code 24 only
    template <class IO> void layout(IO& io) {
        io.text(8, 10, AgentReference);
        io.text(18, 10, SecondReference);
        io.text(28, 41, FirstForwardingText);
        io.text(69, 31, SecondForwardingText);
        // The record has 16 bits for each type while the member has 32. Writing keeps the low 16
        // bits, so a value must fit them: 70000 would go out as 70000 - 65536 = 4464.
        io.i16(100, ForwardingType1);
        io.i16(102, ForwardingType2);
        io.i16(104, ForwardingType3);
        io.text(106, 41, ThirdForwardingText);
        io.u8(147, Flag);
    }
    // Extends layout() for code 24 with the last four bytes, 148 to 151. Both codes share
    // everything up to the flag at 147, so a change to layout() affects both records.
    template <class IO> void layoutInformation(IO& io) {
        layout(io);
        io.i16(148, Instigator);
        io.i16(150, DataState);
    }
};

// Code 72, 144 bytes.
struct TQDXCLINumbers {
    std::string Reference;
    std::string CLINumber;
    std::string CLITag;
    std::string CLIReferenceData;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, Reference);
        io.text(18, 41, CLINumber);
        io.text(59, 31, CLITag);
        // The text ends at 90 + 51 = 141; the remaining three bytes of the 144 are not touched.
        io.text(90, 51, CLIReferenceData);
    }
};

// Code 73, 92 bytes.
struct TQDXDDINumbers {
    std::string Reference;
    std::string DDINumber;
    std::string DDITag;
    // The offsets are those of the first three fields of TQDXCLINumbers; this record simply stops
    // after the tag, at byte 90 of 92.
    template <class IO> void layout(IO& io) {
        io.text(8, 10, Reference);
        io.text(18, 41, DDINumber);
        io.text(59, 31, DDITag);
    }
};

// Code 74, 84 bytes.
struct TQDXHuntDeviceDetails {
    std::string DeviceReference;
    std::string DeviceName; // all 41 bytes when there is no NUL
    int32_t DeviceType = 0;
    std::string ResourceGroupReference;
    std::string AccessGroupReference;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, DeviceReference);
        // chars() is used in place of text() so that the forty-first character is not lost: text()
        // with the same room would stop at 40. A name of 41 characters is written without a NUL
        // and read back whole, since reading stops at the end of the room, byte 59.
        io.chars(18, 41, DeviceName);
        io.i32(60, DeviceType);
        io.text(64, 10, ResourceGroupReference);
        io.text(74, 10, AccessGroupReference);
    }
};

// Code 75, 540 bytes.
struct TQDXDefaultDetails {
    int32_t SecurityLevel = 0;
    bool AutoUnavailable = false;
    int32_t OfferDelay = 0;
    int32_t AnswerDelay = 0;
    bool Flag1 = false, Flag2 = false;
    std::string Text1, Text2;
    int32_t Value1 = 0;
    std::string Text3, Text4;
    bool Flag3 = false;
    int32_t Value2 = 0, Value3 = 0, Value4 = 0;
    std::string Reference1;
    int32_t Value5 = 0;
    std::string CampaignServer, InboundScriptServer, WebChatServer, WebCollaborationServer,
        WebDirectoryServer;
    int32_t Value6 = 0, Value7 = 0;
    // These four are kept as received: a text that fills its room runs on into what follows
    // (never past the record).
    std::string DefaultServiceReference;
    std::string ResourceGroupReference;
    std::string Text5;
    std::string Reference2;
    std::string FeatureAccessCode;
    std::string ClientMatterCode;
    // The last field ends at 522 + 18 = 540, the full record. That end matters here more than
    // elsewhere, because it is the limit for the four unbounded texts read below.
    template <class IO> void layout(IO& io) {
        io.i32(8, SecurityLevel);
        io.u8(12, AutoUnavailable);
        io.i32(16, OfferDelay);
        io.i32(20, AnswerDelay);
        io.u8(24, Flag1);
        io.u8(25, Flag2);
        io.text(26, 41, Text1);
        io.text(67, 21, Text2);
        io.i32(88, Value1);
        io.text(92, 41, Text3);
        io.text(133, 41, Text4);
        io.u8(174, Flag3);
        io.i32(176, Value2);
        io.i32(180, Value3);
        io.i32(184, Value4);
        io.text(188, 10, Reference1);
        io.i32(200, Value5);
        // The five server names lie back to back in rooms of 51 and take up to 50 characters each;
        // the last ends at 408 + 51 = 459, one byte before the next integer.
        io.text(204, 51, CampaignServer);
        io.text(255, 51, InboundScriptServer);
        io.text(306, 51, WebChatServer);
        io.text(357, 51, WebCollaborationServer);
        io.text(408, 51, WebDirectoryServer);
        io.i32(460, Value6);
        io.i32(464, Value7);
        // When reading, the room of 10 is ignored. If ten letters A fill bytes 468 to 477 and RG1
        // follows at 478, this member becomes the ten letters with RG1 behind them, while
        // ResourceGroupReference still reads RG1. When writing, the room counts again and at most
        // 9 characters go out, so such a text is not reproduced in full.
        io.textUnbounded(468, 10, DefaultServiceReference);
        io.textUnbounded(478, 10, ResourceGroupReference);
        io.textUnbounded(488, 6, Text5);
        io.textUnbounded(494, 10, Reference2);
        // From here the room limits reading again: at most 17 characters for each of the two
        // codes.
        io.text(504, 18, FeatureAccessCode);
        io.text(522, 18, ClientMatterCode);
    }
};

// Code 101, 64 bytes.
struct TQDXPageGroup {
    int32_t GroupNumber = 0;
    std::string GroupDescription; // all 51 bytes when there is no NUL
    template <class IO> void layout(IO& io) {
        io.i32(8, GroupNumber);
        // The description may use all 51 bytes, 12 to 62; byte 63, the last of the record, stays
        // untouched.
        io.chars(12, 51, GroupDescription);
    }
};

// Code 130, 92 bytes.
struct TQDXQueueOverflowDetails {
    std::string QueueReference;
    int32_t OverflowType = 0;
    std::string OverflowKey;
    int32_t DestinationType = 0;
    std::string Destination;
    int32_t OverflowData = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, QueueReference);
        io.i32(20, OverflowType);
        // The room of 15 gives 14 characters and ends at 39, one byte before DestinationType at
        // 40.
        io.text(24, 15, OverflowKey);
        io.i32(40, DestinationType);
        io.text(44, 41, Destination);
        io.i32(88, OverflowData);
    }
};

// Code 142, 44 bytes: the record's first reference is the object's second and vice versa.
struct TQDXBHBreak {
    std::string FirstReference;
    std::string SecondReference;
    int32_t Value = 0;
    std::string Text;
    template <class IO> void layout(IO& io) {
        // The crossed names are deliberate in the layout: the text at offset 8 goes to
        // SecondReference and the one at 18 to FirstReference. Putting them in numerical order
        // would swap the two in each row read and written.
        io.text(8, 10, SecondReference);
        io.text(18, 10, FirstReference);
        io.i32(28, Value);
        io.text(32, 11, Text);
    }
};

// Code 143, 112 bytes.
struct TQDXBHBreakItem {
    std::string FirstReference;
    std::string SecondReference;
    std::string ThirdReference;
    std::array<int32_t, 7> Values{};
    std::string Destination;
    template <class IO> void layout(IO& io) {
        // The first two references are crossed here as in TQDXBHBreak, while the third keeps its
        // place.
        io.text(8, 10, SecondReference);
        io.text(18, 10, FirstReference);
        io.text(28, 10, ThirdReference);
        // Seven integers fill bytes 40 to 67: the last, i = 6, is at 40 + 24 = 64, and Destination
        // follows at 68. The length of the array sets the number read, so it cannot change without
        // moving that text.
        for (size_t i = 0; i < Values.size(); ++i)
            io.i32(40 + 4 * i, Values[i]);
        io.text(68, 41, Destination);
    }
};

// Code 150, 80 bytes.
struct TResourceGroup {
    std::string ResourceGroupReference;
    std::string Description;
    std::string AccessGroupReference;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, ResourceGroupReference);
        io.text(18, 51, Description);
        // With the record's 80 bytes the room is 80 - 69 = 11, so up to 10 characters fit, one
        // more than in the references read with a room of 10.
        io.textToEnd(69, AccessGroupReference);
    }
};

// Code 151, 28 bytes.
struct TResourceGroupAllocation {
    std::string FirstReference;
    std::string SecondReference;
    template <class IO> void layout(IO& io) {
        // The reference at offset 8 is the object's second, so code that fills this row by
        // position must not follow the order of the members.
        io.text(8, 10, SecondReference);
        io.text(18, 10, FirstReference);
    }
};

// Code 152, 72 bytes.
struct TResourceAccessGroup {
    std::string Reference;
    std::string Description;
    std::string Text; // up to 2
    template <class IO> void layout(IO& io) {
        io.text(8, 10, Reference);
        io.text(18, 51, Description);
        // The two characters follow from the record size: 72 - 69 = 3 bytes of room, one of them
        // for the NUL.
        io.textToEnd(69, Text);
    }
};

// Code 153, 32 bytes.
struct TResourceAccessInternal {
    std::string First;
    std::string Second; // up to 3
    std::string Third;
    // The record's order is First, Third, Second. Second comes last because it takes the rest of
    // the record, 32 - 28 = 4 bytes and so 3 characters.
    template <class IO> void layout(IO& io) {
        io.text(8, 10, First);
        io.text(18, 10, Third);
        io.textToEnd(28, Second);
    }
};

// Code 231, 104 bytes.
struct TQDXCompletionGroup {
    std::string GroupReference;
    std::string Name;
    std::string Description;
    bool MultipleSelection = false;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, GroupReference);
        io.text(18, 31, Name);
        io.text(49, 51, Description);
        // The flag is a single byte at 100; the three bytes after it complete the 104 and are not
        // used.
        io.u8(100, MultipleSelection);
    }
};

// Code 232, 28 bytes.
struct TQDXCompletionGroupCode {
    std::string CompletionGroupReference;
    std::string ReasonReference;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, CompletionGroupReference);
        io.text(18, 10, ReasonReference);
    }
};

// Code 610, 88 bytes.
struct TQDXQueueMessageDetails {
    std::string QueueReference;
    std::string MessageReference;
    int32_t MessageType = 0;
    std::string Description;
    int32_t PlayInterval = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, QueueReference);
        io.text(18, 10, MessageReference);
        io.i32(28, MessageType);
        // This text ends at 32 + 51 = 83, so one byte is skipped before PlayInterval at 84.
        io.text(32, 51, Description);
        io.i32(84, PlayInterval);
    }
};

// --- variable length (fields in sequence) ----------------------------------------------------

// Code 154 (body-length form), from offset 16.
struct TEnvironmentProperty {
    std::string PropertyReference; // up to 9
    std::string PropertyName;      // up to 40
    std::string PropertyData;      // up to 255
    int32_t PropertyValue = 0;
    std::string Description;  // up to 40
    std::string PropertyType; // up to 6
    // From here on the structs have no offsets: each field starts where the one before it ended,
    // so the order of the calls is the record format itself. A call moved, added or left out puts
    // all later fields in the wrong place. The cursor must already stand at offset 16, as the
    // layout does not skip the bytes before it.
    template <class IO> void layout(IO& io) {
        io.counted(4, PropertyReference, 9);
        io.counted(4, PropertyName, 40);
        // When writing, the text is cut before its length is written, so the count always matches
        // the bytes behind it: 300 characters go out as a count of 255 and 255 characters.
        io.counted(4, PropertyData, 255);
        io.i32(PropertyValue);
        io.counted(4, Description, 40);
        io.counted(4, PropertyType, 6);
    }
};

// Code 193 (body-length form).
struct TQDXSkillTemplate {
    std::string TemplateReference;        // up to 9
    std::string Description;              // up to 50
    std::string TemplateType;             // up to 4
    std::string DefaultTemplate;          // 1 character
    platform::TDateTime TemplateDate = 0; // the record's i32, as days
    template <class IO> void layout(IO& io) {
        io.counted(4, TemplateReference, 9);
        io.counted(4, Description, 50);
        io.counted(4, TemplateType, 4);
        // Although it holds one character, this is a counted text and takes 4 + 1 = 5 bytes in the
        // record; char1 would handle a single byte and upset all that follows.
        io.counted(4, DefaultTemplate, 1);
        // io.i32 needs an int32_t to refer to, which TemplateDate is not, so the value passes
        // through this local in both directions.
        int32_t raw = 0;
        // When writing, the date has to be in the local before io.i32 runs, or 0 would be sent.
        // The cast keeps only whole days.
        if constexpr (!IO::reading)
            raw = static_cast<int32_t>(TemplateDate);
        io.i32(raw);
        // When reading, the date can be taken only after io.i32 has filled the local. Leaving this
        // out when writing also keeps the object unchanged, which writeSeq relies on when it casts
        // away const.
        if constexpr (IO::reading)
            TemplateDate = raw;
    }
};

// Code 196 (body-length form).
struct TQDXSkillTemplateItem {
    std::string TemplateReference; // up to 9
    std::string SkillReference;    // up to 9
    int32_t SkillLevel = 0;
    // The size depends on the texts: the references T1 and S12 give 4 + 2 + 4 + 3 bytes and the
    // level 4 more, 17 in all.
    template <class IO> void layout(IO& io) {
        io.counted(4, TemplateReference, 9);
        io.counted(4, SkillReference, 9);
        io.i32(SkillLevel);
    }
};

// Code 310 (body-length form): two-byte text lengths.
struct TMessageGroup {
    std::string GroupReference, Description, Category, Type;
    int32_t Timeout = 0;
    int32_t DisplaySequence = 0;
    std::string DisplayName;
    std::string AutoOpen;
    // No limit is passed for these texts, so their length is bounded only by the two-byte count,
    // at most 65535. Two integers stand between the fourth and the fifth text and must stay there.
    template <class IO> void layout(IO& io) {
        io.counted(2, GroupReference);
        io.counted(2, Description);
        io.counted(2, Category);
        io.counted(2, Type);
        io.i32(Timeout);
        io.i32(DisplaySequence);
        io.counted(2, DisplayName);
        io.counted(2, AutoOpen);
    }
};

// Code 311 (body-length form): two-byte text lengths.
struct TMessageGroupItem {
    std::string GroupReference, ItemReference;
    int32_t DisplaySequence = 0;
    int32_t Priority = 0;
    std::string DisplayName, DefaultContent, FreeText;
    // Here the integers come after two texts, not four as in TMessageGroup, so the two layouts
    // cannot share code by position.
    template <class IO> void layout(IO& io) {
        io.counted(2, GroupReference);
        io.counted(2, ItemReference);
        io.i32(DisplaySequence);
        io.i32(Priority);
        io.counted(2, DisplayName);
        io.counted(2, DefaultContent);
        io.counted(2, FreeText);
    }
};

// Code 606 (length-then-count form): one entry.
struct TExtSourceDetails {
    std::string SourceReference, Description, DataAccess, ActiveFlag;
    // Handles one entry and knows nothing of the number of entries; that count must be dealt with
    // outside, with the same cursor passed on from entry to entry. An entry takes at least four
    // bytes, one length byte for each text.
    template <class IO> void layout(IO& io) {
        io.counted(1, SourceReference);
        io.counted(1, Description);
        io.counted(1, DataAccess);
        // This flag is a counted text, not a flag byte: an empty one still takes its length byte,
        // and a single character takes two bytes.
        io.counted(1, ActiveFlag);
    }
};

// Code 607 (length-then-count form): one entry.
struct TExtSourceMapping {
    std::string SourceReference, MappingReference, Description, SourceTable, SourceProperty, DestinationTable,
        DestinationProperty, DefaultValue, DirectionType;
    // Nine texts with one-byte lengths make an entry at least 9 bytes and each text at most 255
    // characters. An empty text must still be written as a length of 0, because the fields are
    // told apart by position alone.
    template <class IO> void layout(IO& io) {
        io.counted(1, SourceReference);
        io.counted(1, MappingReference);
        io.counted(1, Description);
        io.counted(1, SourceTable);
        io.counted(1, SourceProperty);
        io.counted(1, DestinationTable);
        io.counted(1, DestinationProperty);
        io.counted(1, DefaultValue);
        io.counted(1, DirectionType);
    }
};

} // namespace serverlink
