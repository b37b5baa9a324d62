// One record object of every kind a client decodes, and the decoder that refills them from
// the records of a walk. A client owns one set, walks each received message with
// walkRecords and passes every record to decode(); the sink is called once per decoded row
// (once per entry for the counted records) while that row's object holds it. Whatever the
// sink keeps it copies: the next record of the same code refills the object.
//
// Passwords (agent details, server information) live in their objects only while the sink
// runs and are wiped as soon as it returns.
//
// One thread: the thread that walks the messages.
#pragma once

#include <cstdint>
#include <functional>

#include "serverlink/records/qdx_config_records.h"
#include "serverlink/records/qdx_directory_records.h"
#include "serverlink/records/qdx_session_records.h"
#include "serverlink/records/record_walk.h"

namespace serverlink {

// Which row of a record the sink is told about.
enum class TDecodedPart : uint8_t {
    Record,       // the record itself, or one entry of a counted record
    CallEntry,    // code 92: one call entry (DeviceCallSnapshot)
    MessageEntry, // code 92: one message entry (DeviceMessageSnapshot)
};

struct TDecodedRecord {
    const TRecordView& View;
    TDecodedPart Part;
    // The configuration kind for configuration rows (100 and 101 for the start and end of a
    // download), else 0.
    int32_t Kind;
};

using TDecodedSink = std::function<void(const TDecodedRecord&)>;

// How many values the call object of codes 17 and 96 carries.
enum class TCallDataFormat : uint8_t {
    Client21, // TQDXClientCallData, the multi-session client
    Agent22,  // TQDXAgentCallData, the console
};

class TQDXRecordSet {
public:
    explicit TQDXRecordSet(TCallDataFormat format = TCallDataFormat::Client21) : format_(format) {}

    // The object that a configuration record of `code` refills, or nullptr for other codes.
    const void* ConfigurationObject(uint16_t code) const;

    // Decodes `r` into its object and calls `sink` per row. Returns false when nothing was
    // announced: a sub-code the code does not expect, an empty counted record, a call object or
    // component that could not be read (traced). Throws TRecordError when the record's fields
    // run past its bytes; the walk then drops the rest of the message.
    bool decode(const TRecordView& r, const TDecodedSink& sink, const TTraceSink& trace = {});

    TCallDataFormat callDataFormat() const { return format_; }

    // Answers to requests.
    TQDXFailure Failure;
    TQDXOnlineConfirmation OnlineConfirmation;
    TQDXItemLocation ItemLocation;
    TQDXRequestDataReply RequestDataReply;
    TQDXModuleVersion ModuleVersion;
    // Login and logout.
    TQDXLoginReply LoginReply;
    TQDXLogoutReply LogoutReply;
    TQDXSessionInformation SessionInformation; // refilled by both replies
    // Events and live state.
    TQDXQueueEvent QueueEvent;
    TQDXQueueCompletionSetup QueueCompletionSetup;
    TQDXClientEventRecord ClientEvent;
    TQDXAgentCallInformation AgentCallInformation;
    TQDXAgentCallQueueInformation AgentCallQueueInformation;
    TQDXAgentState AgentState;
    TQDXNotReadyReasonChange NotReadyReasonChange;
    TQDXAgentWallboardQueue AgentWallboardQueue;
    TQDXWallboardQueue WallboardQueue;
    TRealtimeQueueAgentHandlingItem QueueAgentHandling;
    TQDXDeviceStatus DeviceStatus;
    TQDXQueueStatus QueueStatus;
    TQDXCallDetails CallDetails;
    TQDXCallHandlingDetails CallHandlingDetails;
    TQDXCallDeliveryDetails CallDeliveryDetails;
    TQDXQueueAgentsDetails QueueAgentsDetails;
    TQDXCallMonitorDetails CallMonitorDetails;
    TQDXModuleDetails ModuleDetails;
    TQDXClientCallInformation ClientCallInformation;
    TQDXClientCallData ClientCallData; // Client21
    TQDXAgentCallData AgentCallData;   // Agent22
    TQDXServerInformation ServerInformation;
    TQDXUserMessage UserMessage;
    TQDXDeviceSnapshot DeviceSnapshot;
    TQDXDeviceCallSnapshot DeviceCallSnapshot;
    TDeviceMessageSnapshot DeviceMessageSnapshot;
    TCTLinkEnvironmentEvent CTLinkEnvironmentEvent;
    TCTLinkConnectionEvent CTLinkConnectionEvent;
    TCTLinkMediaEvent CTLinkMediaEvent;
    TServiceStatus ServiceStatus;
    TQDXPingReply PingReply;
    // Configuration.
    TQDXAgentDetails AgentDetails;
    TQDXAgentSkillDetails AgentSkillDetails;
    TQDXQueueDetails QueueDetails;
    TQDXQueueSkillDetails QueueSkillDetails;
    TQDXSkillDetails SkillDetails;
    TQDXFilterItemDetails FilterItemDetails;
    TQDXAgentNotReadyReason AgentNotReadyReason;
    TQDXAgentNotReadyReason CompletionCode; // code 230: a second instance
    TQDXAgentOptions AgentOptions;
    TQDXAgentForwarding AgentForwarding; // codes 71 and 24
    TQDXCLINumbers CLINumbers;
    TQDXDDINumbers DDINumbers;
    TQDXHuntDeviceDetails HuntDeviceDetails;
    TQDXDefaultDetails DefaultDetails;
    TQDXPageGroup PageGroup;
    TQDXQueueOverflowDetails QueueOverflowDetails;
    TQDXBHBreak BHBreak;
    TQDXBHBreakItem BHBreakItem;
    TResourceGroup ResourceGroup;
    TResourceGroupAllocation ResourceGroupAllocation;
    TResourceAccessGroup ResourceAccessGroup;
    TResourceAccessInternal ResourceAccessInternal;
    TQDXCompletionGroup CompletionGroup;
    TQDXCompletionGroupCode CompletionGroupCode;
    TQDXQueueMessageDetails QueueMessageDetails;
    TEnvironmentProperty EnvironmentProperty;
    TQDXSkillTemplate SkillTemplate;
    TQDXSkillTemplateItem SkillTemplateItem;
    TMessageGroup MessageGroup;
    TMessageGroupItem MessageGroupItem;
    TExtSourceDetails ExtSourceDetails;
    TExtSourceMapping ExtSourceMapping;
    // Directory, contacts, presence and calendar.
    TQDXRecordChange ContactChange;
    TQDXRecordChange DirectoryGroupChange;
    TQDXRecordChangeSecondary ContactChangeSecondary;
    TQDXDirectoryGroupDetails DirectoryGroupDetails;
    TQDXDirectoryGroupNumber DirectoryGroupNumber;
    TQDXDirectoryGroupAllocation DirectoryGroupAllocation;
    TDirectoryRegion DirectoryRegion;
    TDirectoryBranch DirectoryBranch;
    TDirectoryDepartment DirectoryDepartment;
    TDirectoryBranchQueues DirectoryBranchQueues;
    TQDXNotesKeyword NotesKeyword;
    TQDXSpeedDials SpeedDials;
    TQDXContactDetailsView ContactDetails; // views into the message being announced
    TQDXContactNumber ContactNumber;
    TQDXContactInformation ContactInformation;
    TContactItem ContactItem;
    TContactProperty ContactProperty;
    TPresenceStatus PresenceStatus;
    TContactStatus ContactStatus;
    TEXCHProfileDetails EXCHProfileDetails;
    TEXCHMeetingDetails EXCHMeetingDetails;
    TEXCHProfileMeetingDetails EXCHProfileMeetingDetails;

private:
    TCallDataFormat format_;
};

} // namespace serverlink
