// The configuration graphs: the in-memory copy of the tables one family of editors works on, with
// the records and lists of those tables. These are the administration program's own types; the
// server's wire records of the same names live in serverlink and do not convert to them.
//
// Each graph creates its members empty and frees them, with every entry they hold, when it is
// freed. Lists hold their entries by std::unique_ptr; an editor that removes an entry frees it.
// Lists whose tables come later are declared here already, empty, so that every graph keeps each
// kind of list in a fixed member. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "admin/contact_records.h"
#include "admin/environment_records.h"
#include "admin/keyed_list.h"
#include "admin/owning_lists.h"
#include "admin/resource_groups.h"

namespace admin {

// Text with leading and trailing blanks and control characters removed.
std::string_view TrimText(std::string_view text);

// ---- Default and site details ----

struct TQDXDefaultDetails {
    std::string Default_Redirection_Dest, Default_Data_Redirection_Dest, EAT_Min_Threshold_Message_ID,
        EAT_Max_Threshold_Message_ID, IQP_Threshold_Message_ID, Default_Redirection_Type,
        Default_Data_Redirection_Type;
    int32_t Default_Filter_Priority = 0, Default_Forward_Delay = 0, Console_Answer_Delay = 0,
            Data_Answer_Delay = 0, Min_Int_Device_Digit_Size = 0, Max_Int_Device_Digit_Size = 0;
    std::string Voice_Mail_FWD_Dest;
    bool Queue_Priority_Ind = false;
    int32_t EAT_Max_Threshold = 0, EAT_Min_Threshold = 0;
    std::string Main_Device_Group, Auto_Unavailable, External_Prefix, Voice_Location;
    int32_t Security_Level = 0;
    std::string Auto_Available;
    int32_t IQP_Threshold = 0;
    std::string Music_On_Hold;
    int32_t Answer_Delay = 0, Offer_Delay = 0, Wrapup_Time = 0, Low_Disk_Threshold = 0;
    std::string Campaign_Server_Name, InboundScript_Server_Name, WebChat_Server_Name, WebCollab_Server_Name,
        Web_Directory_Server_Name, Default_Service_Unique, Resource_Group_Unique, Access_Group_Unique,
        Default_BHDevice_Type, Default_BHDevice_Number, FAC_Code, CMC_Code;
};

struct TQDXSiteDetails {
    std::string Company_Name, User_Name, Product_Name, Version;
    int32_t Major = 0, Minor = 0;
};

// ---- Queues, skills and their links ----

class TQDXQueueDetails;
class TQDXAgentDetails;
class TQDXSkillDetails;

struct TQDXQueueSkill {
    TQDXQueueDetails* Queue = nullptr;
    TQDXSkillDetails* Skill = nullptr;
    int32_t SkillLevel = 0;
};

struct TQDXAgentSkill {
    TQDXAgentDetails* Agent = nullptr;
    TQDXSkillDetails* Skill = nullptr;
    int32_t SkillLevel = 0;
};

// A link that names the same agent, skill and level, in no list.
std::unique_ptr<TQDXAgentSkill> CopyAgentSkill(const TQDXAgentSkill& link);

// The skill does not own its links: the queues and agents do.
class TQDXSkillDetails {
public:
    std::string SkillRef, SkillName, Description;
    int32_t SkillPriority = 0;
    std::string SystemSkill = "N";
    std::string ProcessType;
    std::vector<TQDXAgentSkill*> AgentSkills;
    std::vector<TQDXQueueSkill*> QueueSkills;
};

class TQDXSkillList : public TOwningList<TQDXSkillDetails> {
public:
    // The first skill whose trimmed field equals the trimmed argument exactly; nullptr when none.
    TQDXSkillDetails* FindByRef(std::string_view ref) const;
    TQDXSkillDetails* FindByName(std::string_view name) const;
};

struct TQueueAlarm {
    int32_t Threshold = 0;
    int32_t FontColour = 0;
    int32_t BackColour = 0;
    bool Flashing = false;
    bool Warning = false;
};
inline constexpr size_t kQueueAlarmCount = 11;

// The lists a queue or user owns whose tables come later.
class TSQRDetails {};
class TQDXQueueFiltersList {};
class TQDXOutOfHourList {};
class TQDXQueueOverflowList {};
class TQDXAgentFWDList {};

class TQDXQueueDetails {
public:
    std::string QueueRef, QueueName, QueueType;
    int32_t QueuePriority = 0;
    std::string QueueLocation, ProcessType, InService, DistributionType, PriorityRouting;
    int32_t IdleTime = 0, WrapupTime = 0;
    std::string LinkFlag, VoiceCallType;
    int32_t HoldRecallTimer = 0, CamponRecallTimer = 0, ParkRecallTimer = 0, TransferRecallTimer = 0,
            AnswerDelay = 0;
    std::string QueueLink;
    std::unique_ptr<TSQRDetails> ScriptMessage = std::make_unique<TSQRDetails>();
    std::array<TQueueAlarm, kQueueAlarmCount> Alarms{};
    bool WrapupInd = false, AutoUnavailableInd = false, CompletionInd = false;
    int32_t CompletionTimeout = 0, CompletionLevel = 0;
    bool CompletionRequired1 = false;
    std::string CompletionGroup1;
    bool CompletionRequired2 = false;
    std::string CompletionGroup2;
    bool CompletionRequired3 = false;
    std::string CompletionGroup3;
    int32_t SLAAnswerTime = 0, GOS1AnswerTime = 0, GOS1PercentCalls = 0, GOS2AnswerTime = 0,
            GOS2PercentCalls = 0;
    TOwningList<TQDXQueueSkill> Skills;
    std::unique_ptr<TQDXQueueFiltersList> Filters = std::make_unique<TQDXQueueFiltersList>();
    std::unique_ptr<TQDXOutOfHourList> BreakHours = std::make_unique<TQDXOutOfHourList>();
    std::unique_ptr<TQDXQueueOverflowList> Overflows = std::make_unique<TQDXQueueOverflowList>();
};

class TQDXQueueList : public TOwningList<TQDXQueueDetails> {
public:
    // The first queue whose trimmed field equals the trimmed argument exactly; nullptr when none.
    TQDXQueueDetails* FindByRef(std::string_view ref) const;
    TQDXQueueDetails* FindByName(std::string_view name) const;
    TQDXQueueDetails* FindByLocation(std::string_view location) const;
    TQDXQueueDetails* FindByLinkRef(std::string_view ref) const;
    // The queue of exactly that type (untrimmed) whose first skill link's trimmed SkillRef equals
    // the trimmed skill ref; a queue without links never matches.
    TQDXQueueDetails* FindByTypeAndSkill(std::string_view skillRef, std::string_view queueType) const;
    // The largest QueuePriority (from 0) plus 1.
    int32_t NextPriority() const;
    // One of the trimmed completion groups of a queue equals the trimmed argument.
    bool CompletionGroupInUse(std::string_view groupRef) const;
};

// ---- Agents and users ----

struct TQDXAgentOptions {
    std::string AgentRef;
    bool QDXInd = false, WallboardInd = false, SupervisorInd = false, HotdeskingInd = false,
         HotdeskingActiveInd = false, BreakModeInd = false, QueueLogoutInd = false,
         WallboardDisableInd = false, FwdAmendInd = false, ClearHeldCallsInd = false, WebInd = false,
         ConsoleInd = false, CampaignInd = false, MailInd = false, VoiceInd = false, ScriptInd = false,
         BespokeAppInd = false, DisableCallControl = false;
    bool AllowInternalContactAdditions = false, AllowExternalContactAdditions = false,
         AllowContactDeletions = false, AllowContactAmendments = false, AllowPresenceStatusAmendments = false;
};

class TDirectoryGroup;

class TQDXAgentDetails {
public:
    std::string AgentRef, LoginType, LoginName, Password, FullName, DDI, LoadedLoginType;
    int32_t InformationLevel = 0, SecurityLevel = 0;
    std::string AgentLocation;
    std::string FwdBusyType, FwdBusyDest, FwdImmediateType, FwdImmediateDest, FwdNoAnswerType,
        FwdNoAnswerDest;
    int32_t FwdNoAnswerDelay = 0;
    std::string FwdNotLoggedInType, FwdNotLoggedInDest;
    std::string ExternalPrefix, RemoteNumber, MailboxNumber, MailboxPIN;
    TOwningList<TQDXAgentSkill> Skills;
    std::string WebDirWindowsLogin, WebDirExtension, WebDirDefaultBranch, WebDirDefaultDept, DeviceOptions;
    std::unique_ptr<TQDXQueueFiltersList> Filters = std::make_unique<TQDXQueueFiltersList>();
    std::unique_ptr<TQDXAgentOptions> Options = std::make_unique<TQDXAgentOptions>();
    std::unique_ptr<TQDXAgentFWDList> Forwardings = std::make_unique<TQDXAgentFWDList>();
    // Allocated groups; not owned.
    std::vector<TDirectoryGroup*> DirectoryGroups, PageGroups;
};

// A new user with the copied fields and a copy of each skill link (still naming `user`).
std::unique_ptr<TQDXAgentDetails> CopyAgentDetails(const TQDXAgentDetails& user);

class TQDXAgentList : public TOwningList<TQDXAgentDetails> {
public:
    // The first user whose trimmed field equals the trimmed argument exactly; nullptr when none.
    TQDXAgentDetails* FindByRef(std::string_view ref) const;
    TQDXAgentDetails* FindByLoginName(std::string_view loginName) const;
    TQDXAgentDetails* FindByFullName(std::string_view name) const;
    TQDXAgentDetails* FindByLocation(std::string_view location) const;
    // The user named "SCHEDULER" of login type "GMOD".
    TQDXAgentDetails* FindScheduler() const;
    // The first user whose Windows login, trimmed, equals the trimmed login without letter case.
    TQDXAgentDetails* FindByWindowsLogin(std::string_view login) const;
};

// ---- DDI and CLI numbers ----

struct TQDXDDINumberItem {
    std::string UniqueRef, DDINumber, DDITag, StrippedNumber;
};
struct TQDXCLINumberItem {
    std::string UniqueRef, CLINumber, CLITag, RefData, StrippedNumber;
};
class TQDXDDINumbersList : public TOwningList<TQDXDDINumberItem> {};
class TQDXCLINumbersList : public TOwningList<TQDXCLINumberItem> {};

// ---- Lists whose tables come later ----

class TDirectoryGroupList {};
class TQDXReasonCodeList : public TCustomSearchList {};
class TCompletionCodeGroupList : public TCustomSearchList {};
class TDirectoryDetails {};
class TBreakHoursTemplatesList : public TCustomSearchList {};
class TLDAPSchedulerList : public TCustomSearchList {};
class TNotesKeywordList : public TCustomSearchList {};
class TSkillTemplateList : public TCustomSearchList {};
class TMessageGroupsList : public TCustomSearchList {};
class TPresenceStatusList {};
class TContactStatusList {};
class TchatPhrasesList {};
class TSQRList {};
class TPagerGroupsList {};

class TQDXSQLMaster;

// ---- The graphs ----

// The full configuration graph.
class TQDXStaticDetails {
public:
    TMainDevices MainDevices;
    TDirectoryGroupList DirectoryGroups;
    TContactList InternalContacts, ExternalContacts;
    TQDXDefaultDetails DefaultDetails;
    TQDXSiteDetails SiteDetails;
    TQDXReasonCodeList ANRReasonCodes, AETReasonCodes, CETReasonCodes, QFLReasonCodes, CLTReasonCodes;
    std::array<TQDXReasonCodeList, 4> FurtherReasonCodes;
    TQDXSkillList Skills;
    TQDXQueueList Queues;
    TQDXAgentList Agents;
    TQDXDDINumbersList DDINumbers;
    TQDXCLINumbersList CLINumbers;
    TQDXReasonCodeList BreakReasonCodes;
    TCompletionCodeGroupList CompletionGroups;
    TQDXReasonCodeList CompletionCodes;
    TQDXContactPropertiesList ContactProperties;
    TDirectoryDetails DirectoryDetails;
    TBreakHoursTemplatesList BreakHoursTemplates;
    TLDAPSchedulerList LDAPSources;
    TResourceGroupList ResourceGroups;
    TNotesKeywordList NotesKeywords;
    TSkillTemplateList SkillTemplates;
    TEnvironmentPropertyList GeneralProperties, MessageServerProperties;
    TMessageGroupsList MessageGroups;
    TPresenceStatusList PresenceStatuses;
    TContactStatusList ContactStatuses;
    TEnvironmentPropertyList PresenceServerProperties;
    // The internal numbers of the contacts, rebuilt by each number load.
    TInternalNumberIndex InternalNumberIndex;
};

// The web (chat and e-mail) editor's graph.
class TWebStaticDetails {
public:
    TMainDevices MainDevices;
    TQDXDefaultDetails DefaultDetails;
    TQDXSiteDetails SiteDetails;
    TQDXReasonCodeList FirstReasonCodes, AETReasonCodes, CETReasonCodes, QFLReasonCodes, CLTReasonCodes;
    std::array<TQDXReasonCodeList, 4> FurtherReasonCodes;
    TQDXSkillList Skills;
    TQDXQueueList Queues;
    TQDXAgentList Agents;
    TQDXDDINumbersList DDINumbers;
    TQDXCLINumbersList CLINumbers;
    TchatPhrasesList ChatPhrases;
    TQDXReasonCodeList BreakReasonCodes;
    TBreakHoursTemplatesList BreakHoursTemplates;
    TResourceGroupList ResourceGroups;
    TSkillTemplateList SkillTemplates;
};

// The voice editor's graph.
class TSQRStaticDetails {
public:
    TQDXReasonCodeList BreakReasonCodes;
    TQDXDefaultDetails DefaultDetails;
    TSQRList InQueueMessages;
    TQDXQueueList Queues;
    TQDXReasonCodeList QFLReasonCodes;
    TQDXDDINumbersList DDINumbers;
    TQDXCLINumbersList CLINumbers;
    TQDXSkillList Skills;
    TQDXAgentList Agents;
    TResourceGroupList ResourceGroups;
};

// The application-queue editor's graph.
class TAQStaticDetails {
public:
    TQDXDefaultDetails DefaultDetails;
    TQDXDDINumbersList DDINumbers;
    TQDXCLINumbersList CLINumbers;
    TQDXReasonCodeList QFLReasonCodes;
    TQDXQueueList Queues;
    TQDXSkillList Skills;
    TQDXAgentList Agents;
    TResourceGroupList ResourceGroups;
};

// The console editor's graph; the master is its editor's, not owned.
class TCnslStaticDetails {
public:
    explicit TCnslStaticDetails(TQDXSQLMaster* master) : Master(master) {}
    TQDXSQLMaster* const Master;
    TDirectoryGroupList DirectoryGroups;
    TPagerGroupsList PagerGroups;
    TQDXDefaultDetails DefaultDetails;
    TQDXDDINumbersList DDINumbers;
    TQDXCLINumbersList CLINumbers;
    TQDXReasonCodeList QFLReasonCodes;
    TQDXQueueList Queues;
    TQDXSkillList Skills;
    TQDXAgentList Agents;
    TQDXReasonCodeList BreakReasonCodes;
    TBreakHoursTemplatesList BreakHoursTemplates;
    TResourceGroupList ResourceGroups;
    TSkillTemplateList SkillTemplates;
};

} // namespace admin
