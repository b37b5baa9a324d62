/*
 * Moves the default and site details, the queues, the skills, the users with their options and
 * forwarding, and the DDI and CLI numbers between the database and a graph. A column table ties
 * each column name to a member once, and the loader and writer of a table share it, so both
 * directions stay in step. Skill links, options and forwarding attach to entries already in the
 * lists, so queues, skills and users have to be loaded before them. WriteQueueDetailsII changes
 * single rows itself; the other writers describe their table in a TableWrite and leave the saving
 * to shared helpers. A routine that refuses a graph kind returns with Failed true.
 */
#include "admin/tables/config_tables.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/op_log.h"
#include "platform/log_text.h"
#include "platform/text.h"
#include "table_columns.h"

namespace admin {

using platform::db::Row;
using platform::db::Value;

// Holds pointers into the graph and copies nothing, so the graph has to outlive this object. Only
// the full graph supplies SiteDetails; kind lets the routines below turn away a graph they do not
// serve.
GraphTables::GraphTables(TQDXStaticDetails& g)
    : kind(Kind::Full), DefaultDetails(&g.DefaultDetails), SiteDetails(&g.SiteDetails), Queues(&g.Queues),
      Skills(&g.Skills), Agents(&g.Agents), DDINumbers(&g.DDINumbers), CLINumbers(&g.CLINumbers) {}
// SiteDetails is null here and for the three graphs that follow, which is why ReadSiteDetails and
// WriteSiteDetails test it before use.
GraphTables::GraphTables(TWebStaticDetails& g)
    : kind(Kind::Web), DefaultDetails(&g.DefaultDetails), SiteDetails(nullptr), Queues(&g.Queues),
      Skills(&g.Skills), Agents(&g.Agents), DDINumbers(&g.DDINumbers), CLINumbers(&g.CLINumbers) {}
GraphTables::GraphTables(TSQRStaticDetails& g)
    : kind(Kind::Voice), DefaultDetails(&g.DefaultDetails), SiteDetails(nullptr), Queues(&g.Queues),
      Skills(&g.Skills), Agents(&g.Agents), DDINumbers(&g.DDINumbers), CLINumbers(&g.CLINumbers) {}
GraphTables::GraphTables(TAQStaticDetails& g)
    : kind(Kind::AppQueue), DefaultDetails(&g.DefaultDetails), SiteDetails(nullptr), Queues(&g.Queues),
      Skills(&g.Skills), Agents(&g.Agents), DDINumbers(&g.DDINumbers), CLINumbers(&g.CLINumbers) {}
GraphTables::GraphTables(TCnslStaticDetails& g)
    : kind(Kind::Console), DefaultDetails(&g.DefaultDetails), SiteDetails(nullptr), Queues(&g.Queues),
      Skills(&g.Skills), Agents(&g.Agents), DDINumbers(&g.DDINumbers), CLINumbers(&g.CLINumbers) {}

namespace {

using namespace table_columns;

// Without a context, or with a context that has no log, the line is dropped, so the database
// routines also run where no log exists.
void writeOpLog(const std::string& line) {
    if (TAdminContext* context = currentAdminContext(); context != nullptr && context->OpLog)
        context->OpLog->WriteEntry(line);
}

// ---- Default and site details ----

using DD = TQDXDefaultDetails;

// In the writer's column order.
const std::vector<Column<DD>>& defaultColumns() {
    // Built at the first call and kept until the program ends. WriteDefaultDetails takes the
    // column names and the row's values from this one vector, so a column added here is loaded and
    // saved without further change.
    static const std::vector<Column<DD>> columns{
        integer("Security_Level", &DD::Security_Level),
        text("Auto_Unavailable", &DD::Auto_Unavailable, 1),
        integer("Offer_Delay", &DD::Offer_Delay),
        integer("Answer_Delay", &DD::Answer_Delay),
        integer("Wrapup_Time", &DD::Wrapup_Time),
        text("Auto_Available", &DD::Auto_Available, 1),
        text("Music_On_Hold", &DD::Music_On_Hold, 1),
        text("Main_Device_Group", &DD::Main_Device_Group, 40),
        text("Default_Redirection_Type", &DD::Default_Redirection_Type),
        text("Default_Redirection_Dest", &DD::Default_Redirection_Dest, 40),
        text("Default_Data_Redirection_Type", &DD::Default_Data_Redirection_Type),
        text("Default_Data_Redirection_Dest", &DD::Default_Data_Redirection_Dest, 40),
        integer("Min_Int_Device_Digit_Size", &DD::Min_Int_Device_Digit_Size),
        integer("Max_Int_Device_Digit_Size", &DD::Max_Int_Device_Digit_Size),
        text("External_Prefix", &DD::External_Prefix, 20),
        integer("Default_Forward_Delay", &DD::Default_Forward_Delay),
        text("Voice_Mail_FWD_Dest", &DD::Voice_Mail_FWD_Dest, 40),
        flag("Queue_Priority_Ind", &DD::Queue_Priority_Ind),
        text("Voice_Location", &DD::Voice_Location, 40),
        integer("IQP_Threshold", &DD::IQP_Threshold),
        text("IQP_Threshold_Message_ID", &DD::IQP_Threshold_Message_ID),
        integer("EAT_Min_Threshold", &DD::EAT_Min_Threshold),
        text("EAT_Min_Threshold_Message_ID", &DD::EAT_Min_Threshold_Message_ID),
        integer("EAT_Max_Threshold", &DD::EAT_Max_Threshold),
        text("EAT_Max_Threshold_Message_ID", &DD::EAT_Max_Threshold_Message_ID),
        integer("Default_Filter_Priority", &DD::Default_Filter_Priority),
        integer("Console_Answer_Delay", &DD::Console_Answer_Delay),
        integer("Data_Answer_Delay", &DD::Data_Answer_Delay),
        integer("Low_Disk_Threshold", &DD::Low_Disk_Threshold),
        text("Campaign_Server_Name", &DD::Campaign_Server_Name, 50),
        text("InboundScript_Server_Name", &DD::InboundScript_Server_Name, 50),
        text("WebChat_Server_Name", &DD::WebChat_Server_Name, 50),
        text("WebCollab_Server_Name", &DD::WebCollab_Server_Name, 50),
        text("Web_Directory_Server_Name", &DD::Web_Directory_Server_Name, 50),
        text("Default_Service_Unique", &DD::Default_Service_Unique, 9),
        text("Resource_Group_Unique", &DD::Resource_Group_Unique, 9),
        text("Access_Group_Unique", &DD::Access_Group_Unique, 9),
        text("Default_BHDevice_Type", &DD::Default_BHDevice_Type),
        text("Default_BHDevice_Number", &DD::Default_BHDevice_Number),
        text("FAC_Code", &DD::FAC_Code),
        text("CMC_Code", &DD::CMC_Code),
    };
    return columns;
}

using SD = TQDXSiteDetails;

const std::vector<Column<SD>>& siteColumns() {
    static const std::vector<Column<SD>> columns{
        text("Company_Name", &SD::Company_Name, 50),
        text("User_Name", &SD::User_Name, 50),
        text("Product_Name", &SD::Product_Name, 50),
        text("Version", &SD::Version, 10),
        integer("Major", &SD::Major),
        integer("Minor", &SD::Minor),
    };
    return columns;
}

// ---- Queues ----

using QD = TQDXQueueDetails;

// Joins three runs of columns: the plain ones, five for each alarm, and the completion and service
// level ones. The alarm columns are generated because their names and members follow one pattern.
std::vector<Column<QD>> makeQueueColumns() {
    // Queue_Unique_Ref has to stay first: WriteQueueDetailsII takes column 0 as the key of its
    // UPDATE and the columns from 1 on as the SET list.
    std::vector<Column<QD>> columns{
        text("Queue_Unique_Ref", &QD::QueueRef, 9),
        text("Queue_Name", &QD::QueueName, 30),
        text("Queue_Type", &QD::QueueType, 5),
        integer("Queue_Priority", &QD::QueuePriority),
        text("Queue_Location", &QD::QueueLocation, 40),
        text("Queue_Process_Type", &QD::ProcessType, 5),
        text("In_Service", &QD::InService, 1),
        text("Distribution_Type", &QD::DistributionType, 1),
        integer("Idle_Time", &QD::IdleTime),
        integer("Wrapup_Time", &QD::WrapupTime),
        text("Priority_Routing", &QD::PriorityRouting, 1),
        text("Queue_Unique_Link", &QD::QueueLink, 9),
        text("Voice_Call_Type", &QD::VoiceCallType, 1),
        integer("Hold_Recall_Timer", &QD::HoldRecallTimer),
        integer("Campon_Recall_Timer", &QD::CamponRecallTimer),
        integer("Park_Recall_Timer", &QD::ParkRecallTimer),
        integer("Transfer_Recall_Timer", &QD::TransferRecallTimer),
        integer("Answer_Delay", &QD::AnswerDelay),
    };
    // The position of a name is its index in Alarms, so "Current_Calls" belongs to Alarms[3].
    // Moving a name would tie its columns to another alarm.
    static const char* const prefixes[kQueueAlarmCount] = {
        "Calls_Waiting_Limit", "Ring_Average_Wait", "Ring_Longest_Wait", "Current_Calls",
        "Logged_In_Agents",    "Free_Agents",       "Average_Talk",      "Longest_Talk",
        "Answered_Calls",      "Abandoned_Calls",   "Active_Long_Ring"};
    for (size_t i = 0; i < kQueueAlarmCount; ++i) {
        // The column name is this prefix and a suffix from the loop below: i = 1 with
        // "_Font_Colour" gives "Ring_Average_Wait_Font_Colour", which fills Alarms[1].FontColour.
        const std::string p = prefixes[i];
        // Returns the reader and the writer for one number of alarm i. Both capture the index and
        // the member pointer by value, because they are stored in the column and called long after
        // this pass of the loop has ended.
        const auto number = [i](int32_t TQueueAlarm::*field) {
            return std::pair{std::function<void(QD&, const Value&)>([i, field](QD& q, const Value& v) {
                                 q.Alarms[i].*field = IntegerColumn(v);
                             }),
                             std::function<Value(const QD&)>(
                                 [i, field](const QD& q) { return Value(q.Alarms[i].*field); })};
        };
        // The same pair for an indicator: the member is a bool, while the column holds text, so
        // FlagColumn converts on the way in and BoolToYN on the way out.
        const auto indicator = [i](bool TQueueAlarm::*field) {
            return std::pair{std::function<void(QD&, const Value&)>(
                                 [i, field](QD& q, const Value& v) { q.Alarms[i].*field = FlagColumn(v); }),
                             std::function<Value(const QD&)>(
                                 [i, field](const QD& q) { return Value(BoolToYN(q.Alarms[i].*field)); })};
        };
        // Five columns an alarm, in this order; the 11 prefixes give 55 columns.
        for (auto [suffix, io] : {std::pair{"_Threshold", number(&TQueueAlarm::Threshold)},
                                  std::pair{"_Font_Colour", number(&TQueueAlarm::FontColour)},
                                  std::pair{"_Back_Colour", number(&TQueueAlarm::BackColour)},
                                  std::pair{"_Flashing", indicator(&TQueueAlarm::Flashing)},
                                  std::pair{"_Warning", indicator(&TQueueAlarm::Warning)}})
            columns.push_back({p + suffix, io.first, io.second});
    }
    // The loop variable is a copy on purpose: the elements of a braced list are const, so only a
    // copy can be moved into the vector.
    for (Column<QD> c : {
             flag("Wrapup_Ind", &QD::WrapupInd),
             flag("Auto_Unavailable_Ind", &QD::AutoUnavailableInd),
             trimmedFlag("Completion_Ind", &QD::CompletionInd),
             integer("Completion_Timeout", &QD::CompletionTimeout),
             integer("Completion_Level", &QD::CompletionLevel),
             trimmedFlag("Completion_Required_1", &QD::CompletionRequired1),
             trimmedFlag("Completion_Required_2", &QD::CompletionRequired2),
             trimmedFlag("Completion_Required_3", &QD::CompletionRequired3),
             trimmedText("Completion_Group_1", &QD::CompletionGroup1),
             trimmedText("Completion_Group_2", &QD::CompletionGroup2),
             trimmedText("Completion_Group_3", &QD::CompletionGroup3),
             integer("SLA_AGR_ANS_Time", &QD::SLAAnswerTime),
             integer("GOS1_AGR_ANS_Time", &QD::GOS1AnswerTime),
             integer("GOS1_AGR_Percent_Calls", &QD::GOS1PercentCalls),
             integer("GOS2_AGR_ANS_Time", &QD::GOS2AnswerTime),
             integer("GOS2_AGR_Percent_Calls", &QD::GOS2PercentCalls),
         })
        columns.push_back(std::move(c));
    return columns;
}

const std::vector<Column<QD>>& queueColumns() {
    // The function runs once, at the first call; later calls share the finished vector, and the
    // returned reference stays good until the program ends.
    static const std::vector<Column<QD>> columns = makeQueueColumns();
    return columns;
}

// ---- Skills, users, numbers ----

using SK = TQDXSkillDetails;

const std::vector<Column<SK>>& skillColumns() {
    static const std::vector<Column<SK>> columns{
        text("Skill_Unique_Ref", &SK::SkillRef, 9),      text("Skill_Name", &SK::SkillName, 30),
        text("Skill_Description", &SK::Description, 50), integer("Skill_Priority", &SK::SkillPriority),
        text("System_Skill", &SK::SystemSkill, 1),       text("Skill_Process_Type", &SK::ProcessType),
    };
    return columns;
}

using AD = TQDXAgentDetails;

std::vector<Column<AD>> makeAgentColumns() {
    // Login_Type fills LoginType and LoadedLoginType but is written from LoginType alone, so after
    // an edit LoadedLoginType still holds the type read from the database. Login_Name is
    // upper-cased both ways: "desk1" loads and saves as "DESK1", though a name changed in memory
    // keeps its case there.
    std::vector<Column<AD>> columns{
        text("Agent_Unique_Ref", &AD::AgentRef, 9),
        {"Login_Type", [](AD& a, const Value& v) { a.LoadedLoginType = a.LoginType = TextColumn(v, 5); },
         [](const AD& a) { return Value(a.LoginType); }},
        {"Login_Name",
         [](AD& a, const Value& v) { a.LoginName = TextColumn(Value(platform::upperCase(v.asText())), 40); },
         [](const AD& a) { return Value(platform::upperCase(a.LoginName)); }},
        text("Password", &AD::Password, 20),
        text("Full_Name", &AD::FullName, 50),
        text("DDI", &AD::DDI, 40),
        text("Agent_Location", &AD::AgentLocation, 40),
        integer("Information_Level", &AD::InformationLevel),
        integer("Security_Level", &AD::SecurityLevel),
        integer("FWD_NA_Delay", &AD::FwdNoAnswerDelay),
        text("External_Prefix", &AD::ExternalPrefix, 20),
        text("Remote_Number", &AD::RemoteNumber, 40),
        text("Mailbox_Number", &AD::MailboxNumber, 40),
        text("Mailbox_PIN", &AD::MailboxPIN, 40),
        text("WebDir_WindowsLogin", &AD::WebDirWindowsLogin, 30),
        text("WebDir_Extension", &AD::WebDirExtension, 40),
        text("WebDir_Default_Branch", &AD::WebDirDefaultBranch, 9),
        text("WebDir_Default_Dept", &AD::WebDirDefaultDept, 9),
        text("Device_Options", &AD::DeviceOptions, 5),
    };
    return columns;
}

const std::vector<Column<AD>>& agentColumns() {
    static const std::vector<Column<AD>> columns = makeAgentColumns();
    return columns;
}

using AO = TQDXAgentOptions;

// The indicators, in the writer's order, after the user's reference.
const std::vector<Column<AO>>& optionColumns() {
    // The key column is left out because it is not an indicator; WriteAgentOptions puts the user's
    // reference in front of these values itself.
    static const std::vector<Column<AO>> columns{
        flag("QDX_Ind", &AO::QDXInd),
        flag("Wallboard_Ind", &AO::WallboardInd),
        flag("Supervisor_Ind", &AO::SupervisorInd),
        flag("Hotdesking_Ind", &AO::HotdeskingInd),
        flag("Hotdesking_Active_Ind", &AO::HotdeskingActiveInd),
        flag("Break_Mode_Ind", &AO::BreakModeInd),
        flag("Queue_Logout_Ind", &AO::QueueLogoutInd),
        flag("Wallboard_Disable_Ind", &AO::WallboardDisableInd),
        flag("FWD_Amend_Ind", &AO::FwdAmendInd),
        flag("Clear_Held_Calls_Ind", &AO::ClearHeldCallsInd),
        flag("Web_Ind", &AO::WebInd),
        flag("Console_Ind", &AO::ConsoleInd),
        flag("Bespoke_App_Ind", &AO::BespokeAppInd),
        flag("Disable_Call_Control", &AO::DisableCallControl),
        flag("Campaign_Ind", &AO::CampaignInd),
        flag("Mail_Ind", &AO::MailInd),
        flag("Voice_Ind", &AO::VoiceInd),
        flag("Script_Ind", &AO::ScriptInd),
    };
    return columns;
}

using DN = TQDXDDINumberItem;
using CN = TQDXCLINumberItem;

const std::vector<Column<DN>>& ddiColumns() {
    static const std::vector<Column<DN>> columns{
        text("Unique_Ref_No", &DN::UniqueRef, 9),
        text("DDI_Number", &DN::DDINumber, 40),
        text("DDI_Tag", &DN::DDITag, 30),
        text("DDI_Stripped_No", &DN::StrippedNumber, 40),
    };
    return columns;
}

const std::vector<Column<CN>>& cliColumns() {
    static const std::vector<Column<CN>> columns{
        text("Unique_Ref_No", &CN::UniqueRef, 9),
        text("CLI_Number", &CN::CLINumber, 40),
        text("CLI_Tag", &CN::CLITag, 30),
        text("CLI_Ref_Data", &CN::RefData, 50),
        text("CLI_Stripped_No", &CN::StrippedNumber, 40),
    };
    return columns;
}

} // namespace

// ---- Default and site details ----

void ReadDefaultDetails(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    // Each row is read into the same object, so with several rows the last one wins, and with none
    // the values already in the graph stay.
    RunTableLoader(
        connection, "Loading Default Details", "select * from Default_Details", {},
        [&](const Row& row) { readColumns(*graph.DefaultDetails, row, defaultColumns()); }, Failed);
}

// The fixed values and the corrected redirections are set in the graph itself before the write, so
// they remain there even when the write fails.
void WriteDefaultDetails(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    // Set ahead of the kind test, so an application queue graph writes nothing and the caller sees
    // Failed true.
    Failed = true;
    if (graph.kind == GraphTables::Kind::AppQueue)
        return;
    DD& d = *graph.DefaultDetails;
    d.Offer_Delay = 1;
    d.Music_On_Hold = "N";
    // A redirection needs both a type and a destination. A type with a blank destination is saved
    // as "RNONE", and so is a blank type; the destination text itself is left as it is.
    if (TrimText(d.Default_Redirection_Type).empty() || TrimText(d.Default_Redirection_Dest).empty())
        d.Default_Redirection_Type = "RNONE";
    // The same rule for data redirection, judged on its own pair: one redirection can be reset to
    // "RNONE" while the other is kept.
    if (TrimText(d.Default_Data_Redirection_Type).empty() ||
        TrimText(d.Default_Data_Redirection_Dest).empty())
        d.Default_Data_Redirection_Type = "RNONE";
    TableWrite write =
        tableWrite("WriteDefaultDetails", "Writing Default Details", "DEFAULT_DETAILS", defaultColumns());
    write.rows.push_back(columnValues(d, defaultColumns()));
    RunTableWriter(connection, write, Failed);
}

void ReadSiteDetails(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    // For a graph without site details no query runs and Failed stays true.
    Failed = true;
    if (graph.SiteDetails == nullptr)
        return;
    RunTableLoader(
        connection, "Loading Site Details", "select * from Site_Details", {},
        [&](const Row& row) { readColumns(*graph.SiteDetails, row, siteColumns()); }, Failed);
}

// Saves a single row, and from the full graph only; for any other graph it returns with Failed
// true before the table is touched.
void WriteSiteDetails(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    Failed = true;
    if (graph.SiteDetails == nullptr)
        return;
    TableWrite write = tableWrite("WriteSiteDetails", "Writing Site Details", "SITE_DETAILS", siteColumns());
    write.rows.push_back(columnValues(*graph.SiteDetails, siteColumns()));
    RunTableWriter(connection, write, Failed);
}

// ---- Queues ----

void ReadQueueDetails(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    // The callback settles two codes that have to hold one of two values. The comparison is exact,
    // so a blank or a lower-case "y" in PriorityRouting becomes "N", and anything but "L" or "C"
    // in DistributionType becomes "L".
    loadList<QD>(connection, "Loading Queue Details", "select * from Queue_Details", *graph.Queues,
                 queueColumns(), Failed, [](QD& q) {
                     if (q.PriorityRouting != "Y" && q.PriorityRouting != "N")
                         q.PriorityRouting = "N";
                     if (q.DistributionType != "L" && q.DistributionType != "C")
                         q.DistributionType = "L";
                 });
}

namespace {

// The trimmed references of the Queue_Details rows in the database's order.
std::vector<std::string> queueRowRefs(platform::db::Connection& link) {
    // Each trimmed view is copied into a string of its own at once, since the row's text need not
    // last past the next fetch. Blank references are kept in the result, so the caller has to deal
    // with them.
    std::vector<std::string> refs;
    platform::db::Statement query(link, "select Queue_Unique_Ref from Queue_Details");
    query.execute();
    while (query.next())
        refs.emplace_back(TrimText(query.row().at(0).asText()));
    return refs;
}

} // namespace

// Saves in one transaction: it updates the queues named in ChangedQueues and then, unless
// ChangedQueuesOnly is set, inserts queues that have no row and deletes rows that have no queue.
// Rows of other queues are not rewritten, so an edited queue has to be listed in ChangedQueues or
// its edit stays in memory. A new queue listed there matches no row in the update and gets its row
// from the insert step; with ChangedQueuesOnly set that step does not run.
void WriteQueueDetailsII(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    assertMainThread();
    // Goes back to false only after the commit, so an exception at any step leaves the caller with
    // true.
    Failed = true;
    const TAdminContext& context = adminContext();
    const TQDXQueueList& queues = *graph.Queues;
    const std::vector<Column<QD>>& columns = queueColumns();
    std::string failure;
    try {
        platform::db::Connection& link = connection.Link();
        WriterScope transaction(link);
        // Changes the graph's own queue, not a copy: whatever was loaded, a queue about to be
        // written is in service with no idle time. Both the update and the insert call it, so the
        // two kinds of row agree.
        const auto prepareForWrite = [](QD& q) {
            q.InService = "Y";
            q.IdleTime = 0;
        };

        // Updates of the listed queues; a reference no queue carries any more is passed over.
        std::string update = "UPDATE Queue_Details SET ";
        // Starts at 1 to leave the key out of the SET list. With only the first three columns the
        // text would be "UPDATE Queue_Details SET Queue_Name=?,Queue_Type=? WHERE
        // Queue_Unique_Ref=?".
        for (size_t i = 1; i < columns.size(); ++i)
            update += (i > 1 ? "," : "") + columns[i].name + "=?";
        update += " WHERE Queue_Unique_Ref=?";
        // Prepared when the first listed queue is found and reused for the rest; when no listed
        // reference has a queue, nothing is prepared.
        std::optional<platform::db::Statement> updateStatement;
        for (const std::string& ref : context.ChangedQueues) {
            QD* queue = queues.FindByRef(ref);
            if (queue == nullptr)
                continue;
            connection.Environment().SendMessage("Write Queue Details", kProgressTag);
            prepareForWrite(*queue);
            if (!updateStatement)
                updateStatement.emplace(link, update);
            std::vector<Value> values = columnValues(*queue, columns);
            // Parameters count from 1, which fits skipping value 0. With three columns, values 1
            // and 2 go to parameters 1 and 2, and the reference, value 0, goes last to parameter
            // 3, which is values.size().
            for (size_t i = 1; i < values.size(); ++i)
                updateStatement->bind(i, values[i]);
            updateStatement->bind(values.size(), values[0]);
            updateStatement->execute();
        }

        if (!context.ChangedQueuesOnly) {
            // New queues: those whose reference no row carries.
            // (Sets: a site has thousands of queues.)
            const std::vector<std::string> refs = queueRowRefs(link);
            const std::unordered_set<std::string> rows(refs.begin(), refs.end());
            platform::db::BatchInsert insert(link, insertInto("Queue_Details", columns), columns.size());
            for (const auto& queue : queues) {
                if (rows.count(queue->QueueRef) > 0)
                    continue;
                prepareForWrite(*queue);
                insert.add(columnValues(*queue, columns));
            }
            // Ends the batch before the table is read again below and before the commit.
            insert.finish();

            // Rows whose queue is gone; a row without a reference is passed over.
            std::unordered_set<std::string_view> kept;
            // The set holds views into the queues' own strings, so the list and its references
            // must not change while the set is in use.
            for (const auto& queue : queues)
                kept.insert(queue->QueueRef);
            for (const std::string& ref : queueRowRefs(link)) {
                if (ref.empty())
                    continue;
                if (kept.count(ref) == 0)
                    link.execute("DELETE FROM Queue_Details WHERE Queue_Unique_Ref=?", {Value(ref)});
            }
        }
        // The order matters: Failed is cleared and the done line logged only once the commit has
        // returned, and an exception thrown by the commit still lands in the handlers below.
        transaction.commit();
        Failed = false;
        writeOpLog(WriterDoneLine("WriteQueueDetailsII", transaction.Joined()));
        return;
    } catch (const platform::db::DbError& e) {
        // A database error also goes to the environment's error handler; other exceptions are only
        // logged, with their text escaped for the log.
        connection.Environment().HandleError(e);
        failure = "EDBEngineError";
    } catch (const std::exception& e) {
        failure = platform::logEscape(e.what());
    }
    // Reached only after a caught exception, because the success path returns inside the try
    // block.
    writeOpLog("WriteQueueDetailsII() : Exception : " + failure + ". Date/Time(" + LogDateTime() + ")");
}

// ---- Skills and links ----

void ReadSkillDetails(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    loadList<SK>(connection, "Loading skill details", "select * from Skill_Details", *graph.Skills,
                 skillColumns(), Failed);
}

void WriteSkillDetails(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    // Sets the priority in the graph before the rows are built, so a different value loaded from
    // the table does not survive a save.
    for (const auto& skill : *graph.Skills)
        skill->SkillPriority = 1;
    writeList(connection,
              tableWrite("WriteSkillDetails", "Writing skill details", "SKILL_DETAILS", skillColumns()),
              *graph.Skills, skillColumns(), Failed);
}

namespace {

// The first entry of each trimmed reference: the loaders that find the owner of every row look
// it up here instead of scanning a list of thousands once a row. Valid while the list is.
template <class T> class RefIndex {
public:
    // emplace does not replace an existing key, so of the references "A1 " and "A1" the earlier
    // item in the list stays. The keys are views into the items' own strings: freeing an item or
    // changing its reference while the index is in use would leave a key pointing at stale text.
    RefIndex(const TOwningList<T>& list, std::string T::*ref) {
        for (const auto& item : list)
            index_.emplace(TrimText((*item).*ref), item.get());
    }
    // Trims the argument as the constructor trims the keys, so padding on either side does not
    // matter. Returns nullptr for an unknown reference; the list keeps ownership of what is found.
    T* Find(const std::string& ref) const {
        const auto it = index_.find(TrimText(ref));
        return it == index_.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<std::string_view, T*> index_;
};

// Links rows of `table` to owners found in `owners` by `ownerColumn` and to skills.
template <class Link, class Owner>
void readLinks(TSQLConnection& connection, const std::string& progress, std::string_view select,
               const std::string& ownerColumn, const TOwningList<Owner>& owners, std::string Owner::*ownerRef,
               TQDXSkillList& skills, bool& Failed) {
    // Both indexes are built once, before the first row, so entries have to be in the lists by
    // now; one added later would not be found.
    const RefIndex<Owner> ownerIndex(owners, ownerRef);
    const RefIndex<TQDXSkillDetails> skillIndex(skills, &TQDXSkillDetails::SkillRef);
    RunTableLoader(
        connection, progress, select, {},
        [&](const Row& row) {
            // The skill is looked up only when the owner was found, so the single null test below
            // covers both misses. A row lacking either one is passed over without an error.
            auto* owner = ownerIndex.Find(row[ownerColumn].asText());
            TQDXSkillDetails* skill = owner ? skillIndex.Find(row["Skill_Unique_Ref"].asText()) : nullptr;
            if (skill == nullptr)
                return;
            // The link is made known to both sides: the owner's Skills list owns it, and the
            // skill's QueueSkills or AgentSkills holds a plain pointer to it. Freeing a link
            // therefore also means taking it out of the skill's list.
            auto link = std::make_unique<Link>();
            if constexpr (std::is_same_v<Link, TQDXQueueSkill>) {
                link->Queue = owner;
                skill->QueueSkills.push_back(link.get());
            } else {
                link->Agent = owner;
                skill->AgentSkills.push_back(link.get());
            }
            link->Skill = skill;
            link->SkillLevel = IntegerColumn(row["Skill_Level"]);
            // Comes last because the move leaves `link` null, and the lines above still need it.
            // The object itself stays at its address, so the pointer already stored in the skill
            // remains good.
            owner->Skills.Add(std::move(link));
        },
        Failed);
}

template <class Owners, class RefOf>
void writeLinks(TSQLConnection& connection, TableWrite write, const Owners& owners, RefOf refOf,
                bool& Failed) {
    // Has to match the three columns named in linkWrite and the three values of each row below.
    write.columns = 3;
    // Rows come out owner by owner, in list order. A link without a skill gives an empty skill
    // reference instead of following a null pointer.
    for (const auto& owner : owners)
        for (const auto& link : owner->Skills)
            write.rows.push_back({Value(refOf(*owner)),
                                  Value(link->Skill ? link->Skill->SkillRef : std::string()),
                                  Value(link->SkillLevel)});
    RunTableWriter(connection, write, Failed);
}

TableWrite linkWrite(std::string routine, std::string progress, const std::string& table,
                     const std::string& owner) {
    // The delete has no WHERE, so a save replaces the whole table with the links in memory. A row
    // that readLinks passed over for want of its owner or skill is therefore not there after the
    // save.
    TableWrite write;
    write.routine = std::move(routine);
    write.progress = std::move(progress);
    write.deleteSql = "DELETE FROM " + table;
    write.insertInto = "INSERT INTO " + table + " (" + owner + ",Skill_unique_ref,Skill_Level)";
    return write;
}

} // namespace

void ReadQueueSkills(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    // Needs the queues and the skills loaded; with either list empty, each row is passed over.
    readLinks<TQDXQueueSkill>(connection, "Loading Queue_Skill Details ", "select * from Queue_Skills",
                              "Queue_Unique_Ref", *graph.Queues, &QD::QueueRef, *graph.Skills, Failed);
}

void WriteQueueSkills(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    writeLinks(
        connection,
        linkWrite("WriteQueueSkills", "Writing Queue_Skill Details ", "QUEUE_SKILLS", "Queue_unique_ref"),
        *graph.Queues, [](const QD& q) { return q.QueueRef; }, Failed);
}

void ReadAgentSkills(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    // A voice graph takes no user skills: the links are not read and Failed stays true.
    Failed = true;
    if (graph.kind == GraphTables::Kind::Voice)
        return;
    readLinks<TQDXAgentSkill>(connection, "Loading Agent_Skill Details ", "select * from Agent_Skills",
                              "Agent_Unique_Ref", *graph.Agents, &TQDXAgentDetails::AgentRef, *graph.Skills,
                              Failed);
}

// Turning the voice graph away protects the table: ReadAgentSkills loads no links for that graph,
// and the delete from linkWrite would clear the skills of all users.
void WriteAgentSkills(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    Failed = true;
    if (graph.kind == GraphTables::Kind::Voice)
        return;
    writeLinks(
        connection,
        linkWrite("WriteAgentSkills", "Writing Agent_Skill Details ", "AGENT_SKILLS", "Agent_unique_ref"),
        *graph.Agents, [](const AD& a) { return a.AgentRef; }, Failed);
}

// ---- Users ----

void ReadAgentDetails(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    // Has to run before ReadAgentSkills, ReadAgentOptions and ReadAgentForwarding, which look up
    // the user of each row in this list.
    loadList<AD>(connection, "Loading Agent Details", "select * from agent_details", *graph.Agents,
                 agentColumns(), Failed);
}

void WriteAgentDetails(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    // A voice graph may load users through ReadAgentDetails but not save them; it leaves here with
    // Failed true and its users unchanged.
    Failed = true;
    if (graph.kind == GraphTables::Kind::Voice)
        return;
    // Changes the users in the graph, not only the rows written, so the level loaded from the
    // table is replaced even when the save fails.
    for (const auto& user : *graph.Agents)
        user->InformationLevel = 1;
    // The success line goes to the log after the commit only, so a failed save never reads as
    // done in AdminLogs.txt.
    writeList(connection,
              tableWrite("WriteAgentDetails", "Writing Agent Details", "AGENT_DETAILS", agentColumns()),
              *graph.Agents, agentColumns(), Failed);
}

void ReadAgentOptions(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    const RefIndex<TQDXAgentDetails> users(*graph.Agents, &TQDXAgentDetails::AgentRef);
    RunTableLoader(
        connection, "Loading Agent_options Details ", "select * from Agent_options", {},
        [&](const Row& row) {
            // A row of an unknown user is passed over, and a user without a row keeps the options
            // already in memory.
            TQDXAgentDetails* user = users.Find(row["Agent_Unique_Ref"].asText());
            if (user == nullptr)
                return;
            // Taken from the user and not from the row, so both objects hold the same text even
            // where the row's reference is padded differently.
            user->Options->AgentRef = user->AgentRef;
            readColumns(*user->Options, row, optionColumns());
        },
        Failed);
}

void WriteAgentOptions(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    Failed = true;
    if (graph.kind == GraphTables::Kind::Voice)
        return;
    TableWrite write;
    write.routine = "WriteAgentOptions";
    write.progress = "Writing Agent_options Details ";
    write.deleteSql = "DELETE FROM AGENT_OPTIONS";
    // The column list is put together by hand because the user's reference is not among
    // optionColumns. It goes first here and has to go first in each row below.
    write.insertInto = "INSERT INTO AGENT_OPTIONS (Agent_unique_ref";
    for (const Column<AO>& c : optionColumns())
        write.insertInto += "," + c.name;
    write.insertInto += ")";
    // The 18 indicators and the reference make 19 values a row.
    write.columns = optionColumns().size() + 1;
    // Each user gets a row, also one with every indicator off. The reference comes from the user,
    // not from Options, whose copy is filled only when a row was loaded.
    for (const auto& user : *graph.Agents) {
        std::vector<Value> row{Value(user->AgentRef)};
        for (Value& v : columnValues(*user->Options, optionColumns()))
            row.push_back(std::move(v));
        write.rows.push_back(std::move(row));
    }
    RunTableWriter(connection, write, Failed);
}

// ---- Default forwarding ----

namespace {

// The program's rows of Agent_Forwarding; rows of other forwarding types are left as they are.
constexpr const char* kDefaultForwarding = "DEF";

// A user's default forwarding entry and the redirection type its row carries.
struct ForwardingEntry {
    // The text that marks the row; the two member pointers after it name the fields of the user
    // that the row fills and is written from.
    const char* redirection;
    std::string AD::*type;
    std::string AD::*destination;
};
// The loader and the writer both walk this table, so a forwarding kind added here is loaded and
// saved alike.
const ForwardingEntry kForwardingEntries[] = {
    {"FWDBY", &AD::FwdBusyType, &AD::FwdBusyDest},
    {"FWDIM", &AD::FwdImmediateType, &AD::FwdImmediateDest},
    {"FWDNA", &AD::FwdNoAnswerType, &AD::FwdNoAnswerDest},
    {"FWDNL", &AD::FwdNotLoggedInType, &AD::FwdNotLoggedInDest},
};

} // namespace

void ReadAgentForwarding(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    const RefIndex<TQDXAgentDetails> users(*graph.Agents, &TQDXAgentDetails::AgentRef);
    RunTableLoader(
        connection, "Loading Agent Forwarding Details ", "select * from Agent_Forwarding", {},
        [&](const Row& row) {
            // The same limit as the delete in WriteAgentForwarding: what is not loaded here is not
            // deleted there, so rows of other types come through a save.
            if (TrimText(TextColumn(row["Forward_Type"], kWhole)) != kDefaultForwarding)
                return;
            TQDXAgentDetails* user = users.Find(row["Agent_Unique_Ref"].asText());
            if (user == nullptr)
                return;
            // Held as a string, not a view, because the trimmed view may point into a temporary
            // that is gone after this statement.
            const std::string redirection(TrimText(TextColumn(row["Forward_Redirection_Type"], kWhole)));
            // A redirection type outside the table matches no entry and changes nothing. When a
            // user has two rows of one type, the later row wins.
            for (const ForwardingEntry& e : kForwardingEntries)
                if (redirection == e.redirection) {
                    (*user).*e.type = TextColumn(row["Forward_Dest_Type"], 5);
                    (*user).*e.destination = TextColumn(row["Forward_Destination"], 40);
                }
        },
        Failed);
}

void WriteAgentForwarding(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    Failed = true;
    if (graph.kind == GraphTables::Kind::Voice)
        return;
    TableWrite write;
    write.routine = "WriteAgentForwarding";
    write.progress = "Writing Agent Forwarding Details ";
    // Deletes only the program's own rows, the ones the loader also takes in, and the parameter is
    // the same constant that the new rows carry.
    write.deleteSql = "DELETE FROM AGENT_FORWARDING WHERE Forward_Type = ?";
    write.deleteParams = {Value(kDefaultForwarding)};
    write.insertInto = "INSERT INTO AGENT_FORWARDING (Agent_Unique_Ref,Forward_Type,Forward_Redirection_Type,"
                       "Forward_Dest_Type,Forward_Destination)";
    write.columns = 5;
    // Writes up to four rows a user, one for each entry with a type. A user with only the busy and
    // no-answer types set gets two rows; a destination whose type is blank is not saved. The
    // no-answer delay is not part of this table: it travels in the user's own row as FWD_NA_Delay.
    for (const auto& user : *graph.Agents)
        for (const ForwardingEntry& e : kForwardingEntries)
            if (!TrimText((*user).*e.type).empty())
                write.rows.push_back({Value(user->AgentRef), Value(kDefaultForwarding), Value(e.redirection),
                                      Value((*user).*e.type), Value((*user).*e.destination)});
    RunTableWriter(connection, write, Failed);
}

// ---- Numbers ----

void ReadDDINumbers(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    loadList<DN>(connection, "Loading DDI Numbers Details", "select * from DDI_Numbers", *graph.DDINumbers,
                 ddiColumns(), Failed);
}

void WriteDDINumbers(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    // No graph kind is turned away here, unlike in the user writers, since all five graphs supply
    // the number lists.
    writeList(connection,
              tableWrite("WriteDDINumbers", "Writing DDI Number Details", "DDI_Numbers", ddiColumns()),
              *graph.DDINumbers, ddiColumns(), Failed);
}

void ReadCLINumbers(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    loadList<CN>(connection, "Loading CLI Numbers Details", "select * from CLI_Numbers", *graph.CLINumbers,
                 cliColumns(), Failed);
}

void WriteCLINumbers(TSQLConnection& connection, GraphTables graph, bool& Failed) {
    // Takes the same path as the DDI numbers, with CLI_Ref_Data as the one column more; names and
    // values both come from cliColumns, so they cannot drift apart.
    writeList(connection,
              tableWrite("WriteCLINumbers", "Writing CLI Number Details", "CLI_Numbers", cliColumns()),
              *graph.CLINumbers, cliColumns(), Failed);
}

} // namespace admin
