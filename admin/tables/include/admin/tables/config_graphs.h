// The configuration graphs: the in-memory copy of the tables one family of editors works on, with
// the records and lists of those tables. These are the administration program's own types; the
// server's wire records of the same names live in serverlink and do not convert to them.
//
// Each graph creates its members empty and frees them, with every entry they hold, when it is
// freed. Lists hold their entries by std::unique_ptr; an editor that removes an entry frees it.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "admin/tables/contact_records.h"
#include "admin/tables/directory_structure.h"
#include "admin/tables/environment_records.h"
#include "admin/tables/keyed_list.h"
#include "admin/tables/ldap_sources.h"
#include "admin/tables/owning_lists.h"
#include "admin/tables/resource_groups.h"
#include "admin/tables/status_records.h"
#include "platform/clock.h"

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

// ---- Filters, breaks, overflows and in-queue messages of the queues and users ----
//
// The finders of these lists compare texts trimmed of blanks and control characters on both
// sides, exactly (letter case counts), and answer the first match or nullptr, unless they say
// otherwise.

class TDirectoryGroup;
class TQDXQueueFilter;

class TQDXQueueFilterItem {
public:
    explicit TQDXQueueFilterItem(TQDXQueueFilter* filter) : Filter(filter) {}
    // The filter that owns the item.
    TQDXQueueFilter* const Filter;
    std::string ItemRef, FilterRef;
    int32_t ItemSeq = 0;
    std::string FilterData, RouteTag;
    int32_t Priority = 0;
    // Allocated groups; not owned.
    std::vector<TDirectoryGroup*> DirectoryGroups;
    std::string ResourceGroupRef, Salutation, DataContent;
};
class TQDXFilterItemsList : public TOwningList<TQDXQueueFilterItem> {};

class TQDXQueueFilter {
public:
    // The queue's or the user's reference.
    std::string OwnerRef, FilterRef;
    int32_t FilterSeq = 0;
    std::string FilterType, FilterDesc, ProcessType;
    TQDXFilterItemsList Items;
};
class TQDXQueueFiltersList : public TOwningList<TQDXQueueFilter> {};

TQDXQueueFilter* FindQueueFilterByType(const TQDXQueueFiltersList& filters, std::string_view filterType);
TQDXQueueFilter* FindQueueFilterByRef(const TQDXQueueFiltersList& filters, std::string_view filterRef);
// Frees and removes the filter FindQueueFilterByType answers, if any.
void DeleteQueueFilterByType(TQDXQueueFiltersList& filters, std::string_view filterType);
TQDXQueueFilterItem* FindFilterItemByData(const TQDXFilterItemsList& items, std::string_view data);
TQDXQueueFilterItem* FindFilterItemByRouteTag(const TQDXFilterItemsList& items, std::string_view routeTag);
TQDXQueueFilterItem* FindFilterItemByRef(const TQDXFilterItemsList& items, std::string_view itemRef);
TQDXQueueFilterItem* FindFilterItemByContent(const TQDXFilterItemsList& items, std::string_view content);
// The editors' duplicate test of data-label filters: for the type exactly "LABEL", the first item
// other than `itemRef` with the same data label and data content, with Message "Filter already
// exists.\n\rPlease enter a different data label or data content."; otherwise nullptr and an
// empty Message.
TQDXQueueFilterItem* CheckDuplicateFilterItem(const TQDXFilterItemsList& items, std::string_view filterData,
                                              std::string_view dataContent, std::string_view itemRef,
                                              std::string_view filterType, std::string& Message);

struct TQDXOutOfHourDetails {
    std::string BHRef, BHIRef, ReasonRef;
    // The date counts of BreakDate, the time of day of FromTime and ToTime.
    platform::TDateTime BreakDate = 0, FromTime = 0, ToTime = 0;
    std::string Destination, DestinationType;
};
class TQDXOutOfHourDetailList : public TOwningList<TQDXOutOfHourDetails> {
public:
    // The first break on the calendar date of `date`, whatever the times of day.
    TQDXOutOfHourDetails* FindByDate(platform::TDateTime date) const;
};

// A weekday ("DAY", DayType 0 Sunday to 6 Saturday) or a date ("DATE") of a queue, and its breaks.
class TQDXOutOfHour {
public:
    TQDXOutOfHourDetailList Details;
    std::string BHRef, QueueRef, EntryType;
    int32_t DayType = 0;
    std::string DayDesc;
    platform::TDateTime DateTime = 0;
};
class TQDXOutOfHourList : public TOwningList<TQDXOutOfHour> {
public:
    // The first entry whose trimmed DayDesc equals `day` as given.
    TQDXOutOfHour* FindByDay(std::string_view day) const;
};
// The first entry whose BHRef equals `ref` exactly, nothing trimmed.
TQDXOutOfHour* FindOutOfHourByRef(const TQDXOutOfHourList& entries, std::string_view ref);

// Overflow codes "OFMWL", "OFMQL", "OFNSV", "OFEMG", "OFNQA", "OFNSA".
inline constexpr std::string_view kNightServiceOverflow = "OFNSV";

struct TQDXQueueOverflowDetails {
    std::string QueueRef, OverflowType, QueueCodeIdx, DestinationType, Destination;
    int32_t OverflowData = 0;
};
class TQDXQueueOverflowList : public TOwningList<TQDXQueueOverflowDetails> {};
// The first entry whose OverflowType equals `code` exactly, untrimmed.
TQDXQueueOverflowDetails* FindOverflowByType(const TQDXQueueOverflowList& overflows, std::string_view code);

// An in-queue message entry: MessageType 1 to 4 (MessageTypeToCode), 0 for none.
struct TSQRDetails {
    std::string QueueRef, MessageRef, Description;
    int32_t MessageType = 0, PlayInterval = 0;
};
class TSQRList : public TOwningList<TSQRDetails> {
public:
    // The first entry of the trimmed queue ref with that play interval.
    TSQRDetails* FindMessage(std::string_view queueRef, int32_t playInterval) const;
    // The first entry whose QueueRef equals `queueRef` exactly (untrimmed) and whose MessageType
    // is CodeToMessageType of the code.
    TSQRDetails* FindMessageByTypeCode(std::string_view queueRef, std::string_view typeCode) const;
    // Frees and removes the entry FindMessage answers; false when there is none.
    bool DeleteMessage(std::string_view queueRef, int32_t playInterval);
    // Copies the fields of `entry` into the entry FindMessage answers; false when there is none.
    bool UpdateMessage(std::string_view queueRef, int32_t playInterval, const TSQRDetails& entry);
};

class TQDXAgentFWDList {};

class TQDXQueueDetails : public TObject {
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
    // The same test as FindByLocation.
    TQDXQueueDetails* FindQueueAtLocation(std::string_view location) const {
        return FindByLocation(location);
    }
    TQDXQueueDetails* FindByLinkRef(std::string_view ref) const;
    // The queue of exactly that type (untrimmed) whose first skill link's trimmed SkillRef equals
    // the trimmed skill ref; a queue without links never matches.
    TQDXQueueDetails* FindByTypeAndSkill(std::string_view skillRef, std::string_view queueType) const;
    // The largest QueuePriority (from 0) plus 1.
    int32_t NextPriority() const;
    // One of the trimmed completion groups of a queue equals the trimmed argument.
    bool CompletionGroupInUse(std::string_view groupRef) const;
    // Some filter of some queue has exactly that FilterType, untrimmed.
    bool FilterAlreadyUsed(std::string_view filterType) const;
    // In the queues of trimmed type "CALLQ" or "SRVQ", the filters of the type (every filter for
    // an empty type): the first item FindFilterItemByData answers.
    TQDXQueueFilterItem* FindDataFilterItem(std::string_view filterType, std::string_view data) const;
    // In the "CALLQ" queues, the filters of the type: the first item FindFilterItemByRouteTag
    // answers.
    TQDXQueueFilterItem* FindCallFilterItemByRouteTag(std::string_view filterType,
                                                      std::string_view routeTag) const;
    // In the "CALLQ" queues, the filters of the type: the first item CheckDuplicateFilterItem
    // answers, with its Message.
    TQDXQueueFilterItem* CheckDuplicateCallFilterItem(std::string_view filterType,
                                                      std::string_view filterData,
                                                      std::string_view dataContent, std::string_view itemRef,
                                                      std::string& Message) const;
    // The filter holding the first item of that ItemRef, over every filter of every queue.
    TQDXQueueFilter* FindFilterByItemRef(std::string_view itemRef) const;
    // The first item of any filter of any queue with that ResourceGroupRef.
    TQDXQueueFilterItem* FindFilterItemByResourceGroup(std::string_view groupRef) const;
};

// Frees and removes, from the last to the first, the devices that no queue has as its location
// and that no "QUEM" filter item of a call or service queue has as its data.
void RemoveUnusedQueueLocations(TQDXDeviceList& devices, const TQDXQueueList& queues);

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
    // The first user whose Windows login, trimmed, equals the trimmed login without letter case.
    TQDXAgentDetails* FindByWindowsLogin(std::string_view login) const;
    TQDXAgentDetails* FindByFullName(std::string_view name) const;
    TQDXAgentDetails* FindByLocation(std::string_view location) const;
    // The user named "SCHEDULER" of login type "GMOD".
    TQDXAgentDetails* FindScheduler() const;
    // The first user whose forwarding of `kind` (0 immediate, 1 no answer, 2 not logged in,
    // 3 busy; any other kind finds none) has the trimmed type "RQUE" and the queue as its
    // trimmed destination.
    TQDXAgentDetails* FindForwardingToQueue(std::string_view queueRef, int kind) const;
    // As FindForwardingToQueue for "RAGT" and an agent, passing over the agent itself.
    TQDXAgentDetails* FindForwardingToAgent(std::string_view agentRef, int kind) const;
    // The first item of any filter of any user with that ResourceGroupRef.
    TQDXQueueFilterItem* FindFilterItemByResourceGroup(std::string_view groupRef) const;
};

// ---- DDI and CLI numbers ----

struct TQDXDDINumberItem {
    std::string UniqueRef, DDINumber, DDITag, StrippedNumber;
};
struct TQDXCLINumberItem {
    std::string UniqueRef, CLINumber, CLITag, RefData, StrippedNumber;
};
class TQDXDDINumbersList : public TOwningList<TQDXDDINumberItem> {
public:
    // The first entry whose StrippedNumber as stored equals LeadingDigits of the number exactly.
    TQDXDDINumberItem* FindByStrippedNumber(std::string_view number) const;
};
class TQDXCLINumbersList : public TOwningList<TQDXCLINumberItem> {
public:
    // The first entry whose trimmed StrippedNumber equals LeadingDigits of the number exactly.
    TQDXCLINumberItem* FindByStrippedNumber(std::string_view number) const;
};

// ---- Reason codes, completion groups, break-hours and skill templates ----

// A code of Reason_Codes; ReasonType one of "ANR", "QFL", "AET", "CET", "CLT", "OOT", "CCT".
class TQDXReasonCodeDetails : public TObject {
public:
    std::string UniqueRef, Code, Description, Permanent, ReasonType;
};
// The codes of one type keyed by UniqueRef, owning them.
class TQDXReasonCodeList : public TOwningKeyedList<TQDXReasonCodeDetails> {
public:
    TQDXReasonCodeDetails* FindByCode(std::string_view code) const;
    TQDXReasonCodeDetails* FindByDescription(std::string_view description) const;
    TQDXReasonCodeDetails* FindByKey(std::string_view ref) const { return ByKey(ref); }
};

class TQDXCompletionCodeGroup : public TObject {
public:
    std::string GroupRef, GroupName, Description;
    bool MultiSelection = false;
    // The group's codes keyed by their UniqueRef: records of the graph's completion code list,
    // not owned.
    TCustomSearchList Codes;
};
// The groups keyed by GroupRef, owning them.
class TCompletionCodeGroupList : public TOwningKeyedList<TQDXCompletionCodeGroup> {
public:
    // The first group whose trimmed GroupName equals the trimmed name, letter case ignored; -1.
    int IndexOfName(std::string_view name) const;
    // The trimmed reference is a key of some group's Codes.
    bool CodeInUse(std::string_view codeRef) const;
};

// A break of a template: BreakType "DAY" (a weekday, DayType 0 to 6) or "DATE" (BreakDate).
class TBreakHoursTemplateItem : public TObject {
public:
    std::string ItemRef, TemplateRef, TemplateType, ReasonRef, BreakType;
    platform::TDateTime BreakDate = 0;
    int32_t DayType = 0;
    std::string DayDesc;
    platform::TDateTime FromTime = 0, ToTime = 0;
    std::string Destination, DestType;
};
// The breaks of one template keyed by ItemRef, owning them.
class TBreakHoursTemplateItemsList : public TOwningKeyedList<TBreakHoursTemplateItem> {
public:
    // The first item whose trimmed DayDesc equals `day` as given.
    TBreakHoursTemplateItem* FindTemplateByDay(std::string_view day) const;
    // The first item of BreakType exactly "DATE" on the calendar date of `date`.
    TBreakHoursTemplateItem* FindTemplateByDate(platform::TDateTime date) const;
};
// A named set of breaks of type "CALL" or "DATA".
class TBreakHoursTemplate : public TObject {
public:
    std::string TemplateRef, Description, TemplateType;
    bool IsDefault = false;
    platform::TDateTime DateTime = 0;
    TBreakHoursTemplateItemsList Items;
};
// The templates of one graph keyed by TemplateRef, owning them.
class TBreakHoursTemplatesList : public TOwningKeyedList<TBreakHoursTemplate> {
public:
    // The first template whose trimmed Description equals `name` as given.
    TBreakHoursTemplate* FindBreakTemplateByName(std::string_view name) const;
    // The last template in list order that is the default; nullptr when none is.
    TBreakHoursTemplate* ReturnDefaultTemplate() const;
};

class TSkillTemplateItem : public TObject {
public:
    std::string TemplateRef, SkillRef;
    int32_t SkillLevel = 0;
};
// The items of one skill template keyed by SkillRef, owning them.
class TSkillTemplateItemList : public TOwningKeyedList<TSkillTemplateItem> {};
// The position of the first item of the trimmed skill ref, by a linear scan; -1 when none.
int IndexOfSkillTemplateItem(const TSkillTemplateItemList& items, std::string_view skillRef);

// A named list of skills with levels, of type "CALL" or "DATA"; DefaultTemplate "Y" or "N".
class TSkillTemplate : public TObject {
public:
    std::string TemplateRef, Description, TemplateType, DefaultTemplate;
    platform::TDateTime DateTime = 0;
    TSkillTemplateItemList Items;
};
class TSkillTemplateList : public TOwningKeyedList<TSkillTemplate> {
public:
    TSkillTemplate* FindByRef(std::string_view ref) const;
};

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
