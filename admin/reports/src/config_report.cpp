// The configuration report: its lists and its sections in print order.
#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "admin/base/registry_data.h"
#include "admin/reports/report_modules.h"
#include "platform/db.h"
#include "platform/text.h"

namespace admin {

namespace {

using Rows = std::vector<ReportRow>;

// The destination of a default: a queue's name, an agent's login, a device, else "Not Set".
std::string DestinationText(const ReportRow& row, const std::string& typeColumn,
                            const std::string& destColumn) {
    // The type code is trimmed before it is compared, so a value padded with blanks still matches.
    // For a queue or agent the text comes from the joined Dest_Queue or Dest_Agent column; when
    // the join found no row that column is null and Col gives "", so the line prints an empty
    // value, not "Not Set".
    const std::string type(platform::trim(Col(row, typeColumn)));
    if (type == "RQUE")
        return Col(row, "Dest_Queue");
    if (type == "RAGT")
        return Col(row, "Dest_Agent");
    // A device has no joined name, so the stored destination itself is printed. The caller passes
    // its column because the defaults, the data defaults and the forwarding rows each hold it
    // under another name.
    if (type == "RDEV")
        return Col(row, destColumn);
    return "Not Set";
}

// An agent's default forwarding destination: a queue's name, an agent's login, a device, the
// agent's own mailbox, else "None set".
std::string ForwardingDestination(const ReportRow& row) {
    // The type is checked here before DestinationText is called, so that function's own "Not Set"
    // is not reached from here and an unknown or blank type reads "None set". The mailbox is that
    // of the agent who owns the forwarding row, not of a destination agent.
    const std::string type(platform::trim(Col(row, "Forward_Dest_Type")));
    if (type == "RVOC")
        return Col(row, "Owner_Mailbox");
    if (type == "RQUE" || type == "RAGT" || type == "RDEV")
        return DestinationText(row, "Forward_Dest_Type", "Forward_Destination");
    return "None set";
}

// "YYYY-MM-DD hh:mm:ss" (as the engines give date-time values) as "hh:mm:ss", or the date as
// the 11 characters "DD-Mon-YYYY".
std::string TimeOf(const std::string& value) {
    // "2024-03-05 08:30:00" has 19 characters, and the 8 from index 11 are "08:30:00". A shorter
    // value, such as a bare time or the "" of a null column, is returned as it stands, which also
    // keeps substr from being given a start past the end.
    return value.size() >= 19 ? value.substr(11, 8) : value;
}
// "2024-03-05 00:00:00" gives month 3, so months[2], and prints "05-Mar-2024". Values under 10
// characters come back unchanged, so the fixed substr positions below are within the text.
std::string DateOf(const std::string& value) {
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (value.size() < 10)
        return value;
    const int month = std::atoi(value.substr(5, 2).c_str());
    // atoi gives 0 for text that is not a number, so this check also catches malformed months
    // before the array is indexed. "2024-13-05" is returned as its first 10 characters, without a
    // month name.
    if (month < 1 || month > 12)
        return value.substr(0, 10);
    return value.substr(8, 2) + "-" + months[month - 1] + "-" + value.substr(0, 4);
}

// Drops leading blanks and tabs and leaves trailing ones. Text made of nothing else becomes "",
// since find_first_not_of then returns npos, which substr must not be given as a start.
std::string TrimLeft(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first);
}

// Tests the trimmed column value against a list of codes, which lets one section take several
// queue types, as the console section does with CNSLQ and CONDQ. The comparison is exact and
// case-sensitive.
bool IsType(const ReportRow& row, const std::string& column, const std::vector<std::string>& types) {
    const std::string value(platform::trim(Col(row, column)));
    return std::find(types.begin(), types.end(), value) != types.end();
}

// The left joins keep the defaults row when its destination is a device or is not set at all. The
// same reference is looked up among agents and queues alike, and DestinationText picks the name
// that fits the redirection type.
const char* kDefaultsSql =
    "SELECT d.*, a.Login_Name AS Dest_Agent, q.Queue_Name AS Dest_Queue FROM Default_Details d "
    "LEFT JOIN Agent_Details a ON a.Agent_Unique_Ref = d.Default_Redirection_Dest "
    "LEFT JOIN Queue_Details q ON q.Queue_Unique_Ref = d.Default_Redirection_Dest";
// The data destination has a query of its own because it fills the same aliases, Dest_Agent and
// Dest_Queue, from another reference. Rows are keyed by column name, so one row could not hold
// both pairs for DestinationText to read.
const char* kDataDefaultsSql =
    "SELECT d.Default_Data_Redirection_Type, d.Default_Data_Redirection_Dest, a.Login_Name AS Dest_Agent, "
    "q.Queue_Name AS Dest_Queue FROM Default_Details d "
    "LEFT JOIN Agent_Details a ON a.Agent_Unique_Ref = d.Default_Data_Redirection_Dest "
    "LEFT JOIN Queue_Details q ON q.Queue_Unique_Ref = d.Default_Data_Redirection_Dest";

} // namespace

// Fills all the lists before anything is printed; Print and its helpers then work from these
// members and touch no connection. The column names and aliases chosen here are the keys the
// printing code asks for, and Col throws on a column the row lacks, so a renamed alias has to be
// changed in both places.
void TReportDataModule::OpenReportQueries(platform::db::Connection& c) {
    defaults_ = ReadRows(c, kDefaultsSql);
    dataDefaults_ = ReadRows(c, kDataDefaultsSql);
    devices_ =
        ReadRows(c, "SELECT Device_Name, Device_Type FROM Main_Device_Group_List ORDER BY Device_Name");
    // Not printed as a list, so it needs no order: Print uses it to find which devices are queue
    // locations and to read the service queue timers.
    queueDetails_ = ReadRows(c, "SELECT * FROM Queue_Details");
    cli_ = ReadRows(c, "SELECT * FROM CLI_Numbers ORDER BY CLI_Number");
    ddi_ = ReadRows(c, "SELECT * FROM DDI_Numbers ORDER BY DDI_Number");
    // One list serves the wallboard, operator and agent sections, each of which picks its own
    // Login_Type. The order by type and then login puts users of one type in login order, with SUP
    // ahead of WAL in the shared section. The inner join leaves out an agent that has no
    // Agent_Options row.
    users_ = ReadRows(c, "SELECT a.*, o.* FROM Agent_Details a JOIN Agent_Options o ON "
                         "o.Agent_Unique_Ref = a.Agent_Unique_Ref ORDER BY a.Login_Type, a.Login_Name");
    // Agent_Details is joined twice: as o for the agent who owns the row, whose mailbox a voice
    // mail destination prints, and as a for an agent who is the destination. The a and q joins are
    // left joins, so a forwarding to a device or mailbox keeps its row.
    agentForwarding_ = ReadRows(
        c,
        "SELECT f.Agent_Unique_Ref, f.Forward_Redirection_Type, f.Forward_Dest_Type, f.Forward_Destination, "
        "o.Mailbox_Number AS Owner_Mailbox, a.Login_Name AS Dest_Agent, q.Queue_Name AS Dest_Queue "
        "FROM Agent_Forwarding f JOIN Agent_Details o ON o.Agent_Unique_Ref = f.Agent_Unique_Ref "
        "LEFT JOIN Agent_Details a ON a.Agent_Unique_Ref = f.Forward_Destination "
        "LEFT JOIN Queue_Details q ON q.Queue_Unique_Ref = f.Forward_Destination "
        "WHERE f.Forward_Type = 'DEF'");
    operatorOptions_ =
        ReadRows(c, "SELECT Property_Name, Property_Unique, Property_Data FROM Environment_Properties "
                    "WHERE Property_Type = 'CNSLA'");
    // An operator is not tied to queues directly: the path runs from the operator's skills to the
    // queues that need those skills. The result carries Agent_Unique_Ref so that Print can narrow
    // it to one operator.
    operatorQueues_ = ReadRows(
        c, "SELECT s.Agent_Unique_Ref, q.Queue_Name FROM Agent_Skills s "
           "JOIN Agent_Details a ON a.Agent_Unique_Ref = s.Agent_Unique_Ref "
           "JOIN Skill_Details k ON k.Skill_Unique_Ref = s.Skill_Unique_Ref "
           "JOIN Queue_Skills qs ON qs.Skill_Unique_Ref = k.Skill_Unique_Ref "
           "JOIN Queue_Details q ON q.Queue_Unique_Ref = qs.Queue_Unique_Ref "
           "WHERE a.Login_Type = 'CNSLA' AND q.Queue_Type IN ('CNSLQ', 'CONDQ') ORDER BY q.Queue_Name");
    // Allocation_Ref is renamed to Agent_Unique_Ref so that the groups are narrowed by the same
    // column as the operator's queues. The filter on Group_Allocation_Type keeps to allocations
    // made to CNSLA users.
    operatorGroups_ = ReadRows(
        c, "SELECT al.Allocation_Ref AS Agent_Unique_Ref, g.Directory_Group_Name, "
           "g.Directory_Group_Description, "
           "g.Directory_Group_Type FROM Directory_Groups g JOIN Directory_Group_Allocations al "
           "ON al.Directory_Group_Unique_Ref = g.Directory_Group_Unique_Ref "
           "WHERE al.Group_Allocation_Type = 'CNSLA' ORDER BY al.Allocation_Ref, g.Directory_Group_Name");
    agentSkills_ =
        ReadRows(c, "SELECT s.Agent_Unique_Ref, s.Skill_Level, k.Skill_Name, k.Skill_Description, "
                    "k.Skill_Process_Type FROM Agent_Skills s "
                    "JOIN Skill_Details k ON k.Skill_Unique_Ref = s.Skill_Unique_Ref ORDER BY k.Skill_Name");
    reasons_ = ReadRows(c, "SELECT * FROM Reason_Codes WHERE Reason_Permanent = 'N' ORDER BY Reason_Code");
    completionGroups_ = ReadRows(c, "SELECT * FROM Completion_Groups ORDER BY Completion_Name");
    completionCodes_ = ReadRows(c, "SELECT cc.Completion_Unique_Ref, r.Reason_Code, r.Reason_Description "
                                   "FROM Completion_Codes cc JOIN Reason_Codes r "
                                   "ON r.Reason_Unique_Ref = cc.Reason_Unique_Ref ORDER BY r.Reason_Code");
    skills_ = ReadRows(c, "SELECT * FROM Skill_Details WHERE System_Skill = 'N' ORDER BY Skill_Name");
    // Every queue prints, with or without a skill (the skills are joined left).
    queues_ = ReadRows(c, "SELECT q.*, k.Skill_Name FROM Queue_Details q "
                          "LEFT JOIN Queue_Skills qs ON qs.Queue_Unique_Ref = q.Queue_Unique_Ref "
                          "LEFT JOIN Skill_Details k ON k.Skill_Unique_Ref = qs.Skill_Unique_Ref "
                          "ORDER BY q.Queue_Name, k.Skill_Name");
    // The reason is joined left, so an overflow whose type has no QOF reason still prints, under
    // its raw type. The destination is tried as an agent and as a queue; when neither matches,
    // both names are null and printQueues falls back to the stored value.
    overflows_ =
        ReadRows(c, "SELECT o.*, r.Reason_Description, a.Login_Name AS Dest_Agent, dq.Queue_Name AS "
                    "Dest_Queue FROM Queue_Overflow_Details o "
                    "LEFT JOIN Reason_Codes r ON r.Reason_Code = o.Overflow_Type AND r.Reason_Type = 'QOF' "
                    "LEFT JOIN Agent_Details a ON a.Agent_Unique_Ref = o.Overflow_Destination "
                    "LEFT JOIN Queue_Details dq ON dq.Queue_Unique_Ref = o.Overflow_Destination "
                    "ORDER BY o.Queue_Unique_Ref, o.Overflow_Type");
    // A row here is one filter item, so a filter with three items prints three lines with the same
    // description. The owner's reference is selected as Owner_Ref, which leaves the name
    // queue_unique_ref free for the owner worked out in the loop below.
    filters_ =
        ReadRows(c, "SELECT f.Queue_Unique_Ref AS Owner_Ref, f.Filter_Type, f.Filter_Desc, i.Filter_Data, "
                    "i.Filter_Priority, i.Route_Tag, oq.Queue_Type AS Owner_Type, "
                    "oq.Queue_Unique_Link AS Owner_Link FROM Queue_Filters f "
                    "JOIN Queue_Filter_Items i ON i.Filter_Unique_Ref = f.Filter_Unique_Ref "
                    "LEFT JOIN Queue_Details oq ON oq.Queue_Unique_Ref = f.Queue_Unique_Ref "
                    "WHERE f.Filter_Type <> 'NOQM' ORDER BY f.Filter_Seq, i.Item_Seq");
    // A filter of a call-link queue belongs to the queue it links to, a queue-match filter to
    // the call-link queue itself.
    for (ReportRow& row : filters_) {
        // Owner_Type is null when the left join found no queue; Col then gives "", the test fails
        // and the filter stays with its stored reference.
        const bool link = platform::trim(Col(row, "Owner_Type")) == "CALLQ" &&
                          platform::trim(Col(row, "Filter_Type")) != "QUEM";
        // printDetails narrows on this column, so it must be set on every row, and in lower case
        // because the rows are keyed that way. For a CALLQ queue linked to QUE000012, a DDIM
        // filter is listed under QUE000012, while a QUEM filter keeps the reference of the CALLQ
        // queue.
        row["queue_unique_ref"] = link ? Col(row, "Owner_Link") : Col(row, "Owner_Ref");
        const std::string type(platform::trim(Col(row, "Filter_Type")));
        const std::string data = Col(row, "Filter_Data");
        // Caller and dialled number filters print as a prefix pattern: "  0123" becomes "0123*",
        // and blank data becomes "*". Other types show their data untouched, leading blanks
        // included. Print reads this back as FilterString.
        row["filterstring"] = type == "CLIM" || type == "DDIM" ? TrimLeft(data) + "*" : data;
    }
    // The inner join gives one row for each period of a day and none for a day without periods.
    // Destinations are joined both as queue and as agent; the choice between the names is made by
    // Destination_Type when the row is printed.
    outOfHours_ =
        ReadRows(c, "SELECT o.Queue_Unique_Ref, o.Type, o.Day_Type, o.Day_Desc, d.Break_Date, d.From_Time, "
                    "d.To_Time, d.Destination, d.Destination_Type, r.Reason_Description, "
                    "dq.Queue_Name AS Dest_Queue, da.Login_Name AS Dest_Agent FROM Out_Of_Hours o "
                    "JOIN Out_Of_Hours_Details d ON d.BH_Unique_Ref = o.BH_Unique_Ref "
                    "LEFT JOIN Reason_Codes r ON r.Reason_Unique_Ref = d.Reason_Unique_Ref "
                    "LEFT JOIN Queue_Details dq ON dq.Queue_Unique_Ref = d.Destination "
                    "LEFT JOIN Agent_Details da ON da.Agent_Unique_Ref = d.Destination "
                    "ORDER BY o.Type, o.Day_Type, d.Break_Date, d.From_Time");
    pageGroups_ = ReadRows(c, "SELECT * FROM Page_Group ORDER BY Group_No");
}

// Prints one detail list of a queue; `key` is the queue's reference, and `row` turns each matching
// record into texts whose positions should agree with `columns`. The headings go out before the
// rows are selected, so a queue without matching records still shows an empty list under its
// headings.
void TReportDataModule::printDetails(ReportWriter& out, const Rows& rows, const std::string& key,
                                     const std::string& heading, const std::vector<ReportText>& columns,
                                     const std::function<std::vector<ReportText>(const ReportRow&)>& row) {
    out.Group(heading);
    out.Headings(columns);
    const Narrowed narrowed = Narrow(rows, "Queue_Unique_Ref", key);
    // Stopping here keeps a failed selection distinct from an empty list: the reader sees the bold
    // mark, not bare headings that would suggest there are no records.
    if (narrowed.Failed) {
        out.Text(kListNotAvailable, true);
        return;
    }
    for (const ReportRow* r : narrowed.Rows)
        out.Row(row(*r));
}

// kind: 0 ACD, 1 console, 2 voice, 3 application, 4 web.
void TReportDataModule::printQueues(ReportWriter& out, const std::vector<std::string>& types, int kind) {
    // Both arrays are indexed by `kind` without a range check, so a new kind needs an entry in
    // each, in the same order, as well as a look at the tests on `kind` below.
    static const char* titles[] = {"ACD Queues", "Console Queues", "Voice Sessions", "Application Queues",
                                   "Web Queues"};
    static const char* captions[] = {"ACD Queue", "Console Queue", "Voice Session", "Name", "Web Queue"};
    // These are pointers into queues_, which keeps its order by queue name; they hold as long as
    // queues_ is not changed while the section prints.
    std::vector<const ReportRow*> queues;
    for (const ReportRow& q : queues_)
        if (IsType(q, "Queue_Type", types))
            queues.push_back(&q);
    // The ACD section asks for its own new page. The other kinds do not, but every printed queue
    // ends with a page break, so a section that follows a non-empty one starts on a fresh page
    // too.
    if (kind == 0)
        out.PageBreak();
    out.Title(titles[kind], true);
    // An empty voice or web section prints its title alone, without "None Set".
    if (queues.empty() && kind != 2 && kind != 4)
        out.NoneSet();
    for (const ReportRow* q : queues) {
        const std::string ref = Col(*q, "Queue_Unique_Ref");
        out.Blank();
        if (kind == 3) {
            out.Group("General Details");
            out.Field("Name", Col(*q, "Queue_Name"));
        } else {
            // The row is built by hand because the caption and the queue's name are bold here. The
            // agent pages use the same positions, 122 for the colon and 125 for the value, so a
            // change to one should be made to the other.
            out.Row({{captions[kind], 0, true}, {":", 122}, {Col(*q, "Queue_Name"), 125, true}});
        }
        if (kind == 0 || kind == 4)
            out.Field("Skill", Col(*q, "Skill_Name"));
        // The skill joined to a voice session is shown as its script; it is the same column that
        // ACD and web queues print as "Skill".
        if (kind == 2)
            out.Field("Script", Col(*q, "Skill_Name"));
        out.Field("Location", Col(*q, "Queue_Location"));
        if (kind == 1) {
            const std::string distribution =
                DistributionString(Col(*q, "Priority_Routing"), Col(*q, "Distribution_Type"));
            // Of the two console queue types, CONDQ prints "Yes - " and its delivery type, while
            // CNSLQ prints "No" whatever its routing columns hold.
            out.Field("Automatic Destribution", platform::trim(Col(*q, "Queue_Type")) == "CONDQ"
                                                    ? "Yes - " + distribution
                                                    : std::string("No"));
        }
        if (kind == 0 || kind == 4) {
            out.Field("Auto Unavailable", OnOff(ColField(*q, "Auto_Unavailable_Ind")));
            out.Field("Wrapup Enabled", YesNo(ColField(*q, "Wrapup_Ind")));
            out.Field("Wrapup Time", MsTime(ColField(*q, "Wrapup_Time")));
            out.Field("Call Delivery Type",
                      DistributionString(Col(*q, "Priority_Routing"), Col(*q, "Distribution_Type")));
            out.Field("Queue Priority", Col(*q, "Queue_Priority"));
        }
        printDetails(out, overflows_, ref, "Overflow Details",
                     {{"Overflow Type", 10}, {"Overflow Destination", 80}, {"Overflow Data", 150}},
                     [kind](const ReportRow& o) {
                         // A null or empty description falls back to the overflow type code, so
                         // the line keeps something to identify it by.
                         std::string reason = Col(o, "Reason_Description");
                         if (reason.empty())
                             reason = Col(o, "Overflow_Type");
                         if (kind == 1)
                             reason = OverflowReason(reason, "Overflow - No Voice");
                         // The first text that is not empty wins: the agent's login, the queue's
                         // name, the stored destination trimmed (a device, for instance), and last
                         // "None". The raw value has to come after the names, or a reference would
                         // print in place of the name it stands for.
                         std::string dest = Col(o, "Dest_Agent");
                         if (dest.empty())
                             dest = Col(o, "Dest_Queue");
                         if (dest.empty())
                             dest = std::string(platform::trim(Col(o, "Overflow_Destination")));
                         if (dest.empty())
                             dest = "None";
                         // Web queues print the overflow data as stored; for the other kinds it
                         // goes through OverflowData, which takes the Field so that null stays
                         // distinct from text.
                         const std::string data =
                             kind == 4 ? Col(o, "Overflow_Data") : OverflowData(ColField(o, "Overflow_Data"));
                         return std::vector<ReportText>{{reason, 10}, {dest, 80}, {data, 150}};
                     });
        if (kind == 0) {
            out.Group("Queue Alarm Details");
            out.Headings(
                {{"Alarm", 10}, {"Threshold", 80}, {"Raise Warning On Alarm", 115}, {"Flash On Alarm", 165}});
            // The second text is a column prefix: "Calls_Waiting_Limit" leads to
            // Calls_Waiting_Limit_Threshold, Calls_Waiting_Limit_Warning and
            // Calls_Waiting_Limit_Flashing. A prefix without all three columns in Queue_Details
            // would make ColField throw in the middle of the report.
            static const std::pair<const char*, const char*> alarms[] = {
                {"Calls In Progress", "Current_Calls"},       {"Calls Waiting", "Calls_Waiting_Limit"},
                {"Number Of Agents", "Logged_In_Agents"},     {"Free Agents", "Free_Agents"},
                {"Answered Calls", "Answered_Calls"},         {"Abandoned Calls", "Abandoned_Calls"},
                {"Longest Ringing Time", "Active_Long_Ring"}, {"Average Talk Time", "Average_Talk"},
                {"Longest Talk Time", "Longest_Talk"},        {"Average Wait Time", "Ring_Average_Wait"},
                {"Longest Wait Time", "Ring_Longest_Wait"}};
            for (size_t i = 0; i < std::size(alarms); ++i) {
                const std::string base = alarms[i].second;
                const Field threshold = ColField(*q, base + "_Threshold");
                // Order in the table matters: entries 0 to 5 are counts and print as stored,
                // entries 6 to 10 are times and go through MsTime. "Abandoned Calls" is 5 and
                // "Longest Ringing Time" is 6, so a count added among the first six must move the
                // limit as well.
                out.Row({{alarms[i].first, 10},
                         {i >= 6 ? MsTime(threshold) : threshold.value_or(""), 80},
                         {YesNo(ColField(*q, base + "_Warning")), 115},
                         {YesNo(ColField(*q, base + "_Flashing")), 165}});
            }
        }
        // Priority is a third column for console queues alone; the row function below makes the
        // same test, and the two must stay in step or values would print without a heading.
        std::vector<ReportText> filterColumns{{"Filter", 10}, {"Tag", 80}};
        if (kind == 1)
            filterColumns.push_back({"Priority", 150});
        // The match is on the owner worked out in OpenReportQueries, so a queue also lists the
        // filters of call-link queues that link to it.
        printDetails(out, filters_, ref, "Call Filter Details", filterColumns, [kind](const ReportRow& f) {
            std::vector<ReportText> texts{{Col(f, "FilterString"), 10}, {Col(f, "Filter_Desc"), 80}};
            if (kind == 1)
                texts.push_back({Col(f, "Filter_Priority"), 150});
            return texts;
        });
        // Application queues have no out of hours list, so their part ends here, with the same
        // page break that closes the other kinds.
        if (kind == 3) {
            out.PageBreak();
            continue;
        }
        printDetails(
            out, outOfHours_, ref, "Out Of Hours Details",
            {{"Date/Day", 10}, {"From Time", 45}, {"To Time", 70}, {"Reason", 95}, {"Destination", 150}},
            [](const ReportRow& h) {
                // A DAY entry prints its description; any other type prints its date, so
                // "2024-12-25 00:00:00" shows as "25-Dec-2024". The destination is a queue's name
                // for RQUE, an agent's login for RAGT and the stored value for all other types.
                const bool day = platform::trim(Col(h, "Type")) == "DAY";
                const std::string type(platform::trim(Col(h, "Destination_Type")));
                const std::string dest = type == "RQUE"   ? Col(h, "Dest_Queue")
                                         : type == "RAGT" ? Col(h, "Dest_Agent")
                                                          : Col(h, "Destination");
                return std::vector<ReportText>{{day ? Col(h, "Day_Desc") : DateOf(Col(h, "Break_Date")), 10},
                                               {TimeOf(Col(h, "From_Time")), 45},
                                               {TimeOf(Col(h, "To_Time")), 70},
                                               {Col(h, "Reason_Description"), 95},
                                               {dest, 150}};
            });
        // The break is asked for after the queue, so the next queue or the next section's title
        // opens a new page.
        out.PageBreak();
    }
}

// Writes the sections in their fixed order from the lists that OpenReportQueries filled, so that
// must have run first. The registry data decides which device sections appear and whether page
// groups are listed. Data() dereferences a pointer that starts as null, so it has to be set before
// this is called.
void TReportDataModule::Print(ReportWriter& out) {
    const TRegistryData& data = Data();
    const std::string host = data.Version;
    // Stands in for a missing record, so that `d` and the timers' `t` can refer to an empty row.
    // It must outlive both references.
    const ReportRow none;
    const ReportRow& d = defaults_.empty() ? none : defaults_.front();
    // Unlike ColField, this gives a null Field for a column the row lacks. With no defaults record
    // at all, the section still prints its captions with empty or default values. The name is
    // lower-cased because the rows are keyed that way.
    auto field = [&d](const std::string& column) -> Field {
        const auto found = d.find(platform::lowerCase(column));
        return found == d.end() ? Field() : found->second;
    };
    auto text = [&field](const std::string& column) { return field(column).value_or(""); };

    // 1-4: the system environment.
    out.Title("System Environment", true);
    out.Field("CT Answer Delay", MsTime(field("Answer_Delay")), "Delay Defaults");
    out.Field("Console Answer Delay", MsTime(field("Console_Answer_Delay")));
    out.Field("Default Wrapup", MsTime(field("Wrapup_Time")));
    out.Field("Data Answer Delay", MsTime(field("Data_Answer_Delay")));
    out.Field("Minimum Internal Device Digit Length", text("Min_Int_Device_Digit_Size"),
              "Internal/External Access");
    out.Field("Maximum Internal Device Digit Length", text("Max_Int_Device_Digit_Size"));
    out.Field("External Access No.", text("External_Prefix"));
    out.Field("Use Queue Priority", YesNo(field("Queue_Priority_Ind")));
    out.Field("Default Destination Queue",
              defaults_.empty() ? "Not Set"
                                : DestinationText(d, "Default_Redirection_Type", "Default_Redirection_Dest"),
              "Default Destination Queue");
    out.Field("Default Data Destination Queue",
              dataDefaults_.empty() ? "Not Set"
                                    : DestinationText(dataDefaults_.front(), "Default_Data_Redirection_Type",
                                                      "Default_Data_Redirection_Dest"));
    out.Field("Campaign Plexa", text("Campaign_Server_Name"), "Host Servers");
    out.Field("Inbound Scripting", text("InboundScript_Server_Name"));
    out.Field("Web Chat", text("WebChat_Server_Name"));
    out.Field("Web Collaboration", text("WebCollab_Server_Name"));
    out.Field("Web Directory", text("Web_Directory_Server_Name"));
    out.Field("Default Forward Delay", text("Default_Forward_Delay"), "Hotdesking System");
    out.Field("Voice Mail Destination", BlankAsNoneSet(field("Voice_Mail_FWD_Dest")));

    // 5-11: devices and timers.
    auto deviceList = [this, &out](const std::string& type, bool noneSet) {
        // Prints the devices of one type in name order, from the sorted list. "None Set" is
        // optional because the caller for the UNK devices prints a warning of its own in that
        // case.
        bool any = false;
        for (const ReportRow& row : devices_)
            if (platform::trim(Col(row, "Device_Type")) == type) {
                out.Row({{Col(row, "Device_Name"), 52}});
                any = true;
            }
        if (!any && noneSet)
            out.Row({{"None Set", 52}});
        return any;
    };
    out.Title("CT Gateway", true);
    // These two hosts do not show the hunt group head, even when the registry data asks for it.
    const bool headHidden = host == "Alcatel" || host == "VS2000";
    if (data.ShowHuntGroupHeadNo && !headHidden)
        out.Field("Hunt Group Head Device", text("Main_Device_Group"));
    out.Group("Host PBX Gateway Devices");
    deviceList("GWY", true);
    if (data.CTTrunkConfigRequired) {
        out.Group("Host PBX Trunk Devices");
        deviceList("TRK", true);
    }
    if (data.AdditionalPreQLocations) {
        out.Group("Pre CT Gateway Devices");
        bool any = false;
        for (const ReportRow& row : devices_) {
            if (platform::trim(Col(row, "Device_Type")) != "PREQ")
                continue;
            const std::string name = Col(row, "Device_Name");
            // A PREQ device that is already the location of a queue is left out, so the list holds
            // just the additional ones. The names are compared exactly, without trimming. `any` is
            // set after this test, so when all such devices are queue locations the section reads
            // "None Set".
            if (std::any_of(queueDetails_.begin(), queueDetails_.end(),
                            [&name](const ReportRow& q) { return Col(q, "Queue_Location") == name; }))
                continue;
            out.Row({{name, 52}});
            any = true;
        }
        if (!any)
            out.Row({{"None Set", 52}});
    }
    if (!data.TSPDeviceListAvailable) {
        out.Heading("OTHER HOST PBX DEVICES");
        out.Text("The following other host PBX devices should be configured in the PBX:");
        bool any = false;
        // Looks ahead for an UNK device, since the choice between the column heading and the
        // warning has to be made before the first row is written.
        for (const ReportRow& row : devices_)
            any = any || platform::trim(Col(row, "Device_Type")) == "UNK";
        if (any) {
            out.Headings({{"Routing Device Name", 52}});
            deviceList("UNK", false);
        } else {
            out.Text("WARNING - NO ROUTING DEVICES HAVE BEEN SET", true);
        }
    }
    {
        const Narrowed timers = Narrow(queueDetails_, "Queue_Unique_Ref", "QUE000001");
        const ReportRow& t = timers.Rows.empty() ? none : *timers.Rows.front();
        auto timer = [&t](const char* column) {
            const auto found = t.find(platform::lowerCase(column));
            return MsTime(found == t.end() ? Field() : found->second);
        };
        out.Field("Hold Recall", timer("Hold_Recall_Timer"), "Service Queue Timers");
        out.Field("Transfer Recall", timer("Transfer_Recall_Timer"));
        out.Field("Camp on Recall", timer("Campon_Recall_Timer"));
        out.Field("Call Park Recall", timer("Park_Recall_Timer"));
    }
    out.Group("Service Queues Devices");
    deviceList("SRVCE", true);
    out.Group("Park Call Devices");
    deviceList("PARK", true);

    // 12-14: numbers and the wallboard and supervisor users.
    out.Title("CLI Numbers", true);
    out.Headings({{"CLI Number", 10}, {"CLI Tag", 60}, {"CLI Refence Data", 120}});
    for (const ReportRow& row : cli_)
        out.Row({{Col(row, "CLI_Number"), 10}, {Col(row, "CLI_Tag"), 60}, {Col(row, "CLI_Ref_Data"), 120}});
    if (cli_.empty())
        out.NoneSet();
    out.Title("DDI Numbers", true);
    out.Headings({{"DDI Number", 10}, {"DDI Tag", 60}});
    for (const ReportRow& row : ddi_)
        out.Row({{Col(row, "DDI_Number"), 10}, {Col(row, "DDI_Tag"), 60}});
    if (ddi_.empty())
        out.NoneSet();

    out.Title("Users - Wallboards And Supervisors", true);
    // The headings take two lines: these words stand above the "Plexa" headings at the same
    // positions, 110 to 182, and together they read "Call Plexa", "Campaign Plexa" and so on.
    // Moving a column means changing both lines and the user rows.
    out.Row({{"Call", 110}, {"Campaign", 128}, {"Console", 146}, {"Voice", 164}, {"Web", 182}});
    out.Headings({{"Login", 0},
                  {"Full Name", 35},
                  {"Type", 80},
                  {"Plexa", 110},
                  {"Plexa", 128},
                  {"Plexa", 146},
                  {"Plexa", 164},
                  {"Plexa", 182}});
    // users_ holds all login types, so its being empty would not show whether this section printed
    // anyone; the operator and agent sections keep a flag for the same reason.
    bool anyWallboard = false;
    for (const ReportRow& u : users_) {
        const std::string type(platform::trim(Col(u, "Login_Type")));
        if (type != "WAL" && type != "SUP")
            continue;
        anyWallboard = true;
        out.Row({{Col(u, "Login_Name"), 0, true},
                 {Col(u, "Full_Name"), 35},
                 {type == "WAL" ? "Wallboard" : "Supervisor", 80, true},
                 {Col(u, "QDX_Ind"), 110},
                 {Col(u, "Campaign_Ind"), 128},
                 {Col(u, "Console_Ind"), 146},
                 {Col(u, "Voice_Ind"), 164},
                 {Col(u, "Web_Ind"), 182}});
    }
    if (!anyWallboard)
        out.NoneSet();

    // 15: one page per operator.
    out.Heading("User - Zarazeri");
    bool anyOperator = false;
    for (const ReportRow& u : users_) {
        if (platform::trim(Col(u, "Login_Type")) != "CNSLA")
            continue;
        anyOperator = true;
        const std::string ref = Col(u, "Agent_Unique_Ref");
        // The break comes before the first operator too, so the section heading stays on the page
        // before. The agents' section differs: its first agent shares the page with the title.
        out.PageBreak();
        out.Field("Name", Col(u, "Full_Name"), "General Details");
        out.Field("Login Name", Col(u, "Login_Name"));
        out.Field("Supervisory Access", YesNo(ColField(u, "Supervisor_Ind")), "Options");
        out.Field("Device Option", DeviceOption(ColField(u, "Device_Options")));
        out.Field("Allow Logout While Calls are On Hold", YesNo(ColField(u, "Clear_Held_Calls_Ind")));
        // Each text is both the caption printed and the Property_Name looked up, so rewording one
        // for the report would also stop its stored value from being found.
        for (const char* permission :
             {"Allow Internal Contact Additions", "Allow External Contact Additions",
              "Allow Contact Deletions", "Allow Contact Amendments", "Allow Presence Status Amendments"}) {
            const Narrowed option =
                Narrow(operatorOptions_, "Property_Unique", ref, {{"Property_Name", permission}});
            // Without a row, a null Field is passed rather than "", because ContactPermission
            // tells an unset permission from a blank one.
            out.Field(permission, ContactPermission(option.Rows.empty()
                                                        ? Field()
                                                        : ColField(*option.Rows.front(), "Property_Data")));
        }
        out.Group("Queues");
        const Narrowed queues = Narrow(operatorQueues_, "Agent_Unique_Ref", ref);
        if (queues.Failed)
            out.Text(kListNotAvailable, true);
        for (const ReportRow* q : queues.Rows)
            out.Row({{Col(*q, "Queue_Name"), 52}});
        // The second text of each pair selects the groups by Directory_Group_Type, so both lists
        // come from the one query and share their layout.
        for (const auto& [heading, type] : {std::pair<const char*, const char*>{"Directory Groups", ""},
                                            std::pair<const char*, const char*>{"Page Groups", "PAGE"}}) {
            out.Group(heading);
            out.Headings({{"Name", 52}, {"Description", 100}});
            const Narrowed groups =
                Narrow(operatorGroups_, "Agent_Unique_Ref", ref, {{"Directory_Group_Type", type}});
            if (groups.Failed)
                out.Text(kListNotAvailable, true);
            for (const ReportRow* g : groups.Rows)
                out.Row(
                    {{Col(*g, "Directory_Group_Name"), 52}, {Col(*g, "Directory_Group_Description"), 100}});
        }
    }
    if (!anyOperator)
        out.NoneSet();

    // 16: one page per agent.
    out.PageBreak();
    out.Title("Users - Agents", true);
    bool anyAgent = false;
    for (const ReportRow& u : users_) {
        if (platform::trim(Col(u, "Login_Type")) != "AGT")
            continue;
        // The break goes between agents, not after each, so the first one follows the title
        // directly.
        if (anyAgent)
            out.PageBreak();
        anyAgent = true;
        const std::string ref = Col(u, "Agent_Unique_Ref");
        out.Row({{"General Details", 0, true},
                 {"Agent", 52, true},
                 {":", 122},
                 {Col(u, "Login_Name"), 125, true}});
        out.Field("Full Name", Col(u, "Full_Name"));
        out.Field("ACD", YesNo(ColField(u, "QDX_Ind")), "Agent Type");
        out.Field("Web", YesNo(ColField(u, "Web_Ind")));
        out.Field("Supervisory Access", YesNo(ColField(u, "Supervisor_Ind")), "Agent Options");
        out.Field("Wallboard", YesNo(ColField(u, "Wallboard_Ind")));
        out.Field("External Prefix:", Col(u, "External_Prefix"), "Call Processing");
        out.Field("Remote Number:", Col(u, "Remote_Number"));
        out.Field("Inbound Scripting", YesNo(ColField(u, "Script_Ind")), "Campaign Options");
        out.Field("Outbound Campaigns", YesNo(ColField(u, "Campaign_Ind")));
        out.Field("Windows Login", Col(u, "WebDir_WindowsLogin"), "Web Directory");
        out.Field("Web Directory Extension", Col(u, "WebDir_Extension"));
        out.Field("Break Mode", YesNo(ColField(u, "Break_Mode_Ind")), "Security Options");
        out.Field("Queue Logout", YesNo(ColField(u, "Queue_Logout_Ind")));
        out.Field("Wallboard disable", YesNo(ColField(u, "Wallboard_Disable_Ind")));
        // The hotdesking fields and the default forwarding print for agents flagged "Y"; for all
        // others this whole block is left out.
        if (platform::trim(Col(u, "Hotdesking_Ind")) == "Y") {
            out.Field("DDI", Col(u, "DDI"), "Hotdesking Options");
            out.Field("Location", Col(u, "Agent_Location"));
            out.Field("Mailbox Number", Col(u, "Mailbox_Number"));
            out.Field("External Prefix", Col(u, "External_Prefix"));
            out.Field("Remote Number ", Col(u, "Remote_Number"));
            out.Field("Amend Forwarding", YesNo(ColField(u, "FWD_Amend_Ind")));
            out.Field("Hotdesking Active ", YesNo(ColField(u, "Hotdesking_Active_Ind")));
            // The first default forwarding row of the redirection, else "None set".
            const auto forwarding = [&](const std::string& redirection) {
                const Narrowed rows = Narrow(agentForwarding_, "Agent_Unique_Ref", ref,
                                             {{"Forward_Redirection_Type", redirection}});
                return rows.Rows.empty() ? std::string("None set")
                                         : ForwardingDestination(*rows.Rows.front());
            };
            // The delay belongs to forwarding on no answer, so this line alone carries a time, set
            // off from the destination by two blanks. It prints even when the destination is "None
            // set".
            out.Field("Forward No Answer Destination",
                      forwarding("FWDNA") + "  " + MsTime(ColField(u, "FWD_NA_Delay")), "Default Forwarding");
            out.Field("Forward Immediate Destination", forwarding("FWDIM"));
            out.Field("Forward On Busy Destination", forwarding("FWDBY"));
            out.Field("Forward On Not Logged In Destination", forwarding("FWDNL"));
        }
        // An agent may have both flags and then gets two lists, telephone skills and web skills,
        // parted by Skill_Process_Type. A flag other than "Y" drops the heading as well, so skills
        // still assigned for that process are not shown.
        for (const auto& [flag, heading, process] :
             {std::tuple<const char*, const char*, const char*>{"QDX_Ind", "ACD Skills Detail", "TEL"},
              std::tuple<const char*, const char*, const char*>{"Web_Ind", "Web Skills Detail", "INT"}}) {
            if (platform::trim(Col(u, flag)) != "Y")
                continue;
            out.Group(heading);
            out.Headings({{"Skill Name", 10}, {"Skill Description", 70}, {"Skill Level", 150}});
            const Narrowed skills =
                Narrow(agentSkills_, "Agent_Unique_Ref", ref, {{"Skill_Process_Type", process}});
            if (skills.Failed)
                out.Text(kListNotAvailable, true);
            for (const ReportRow* s : skills.Rows)
                out.Row({{Col(*s, "Skill_Name"), 10},
                         {Col(*s, "Skill_Description"), 70},
                         {SkillLevel(ColField(*s, "Skill_Level")), 150}});
        }
    }
    if (!anyAgent)
        out.NoneSet();
    // Moves the reason codes off the last agent's page.
    out.PageBreak();

    // 17-21: reasons, completion and skills.
    auto reasonList = [this, &out](const std::string& type, const char* first, const char* second) {
        // The three lists share reasons_ and differ by Reason_Type: ANR for unavailable, OOT for
        // break and CCT for completion codes. The headings come first, so an empty list shows them
        // above "None Set".
        out.Headings({{first, 10}, {second, 60}});
        bool any = false;
        for (const ReportRow& r : reasons_)
            if (platform::trim(Col(r, "Reason_Type")) == type) {
                out.Row({{Col(r, "Reason_Code"), 10}, {Col(r, "Reason_Description"), 60}});
                any = true;
            }
        if (!any)
            out.NoneSet();
    };
    out.Title("Reason Codes", true);
    out.Group("Unavailable Reasons");
    reasonList("ANR", "Reason Code", "Description");
    out.Group("Break Reasons");
    reasonList("OOT", "Reason Code", "Description");
    out.Title("Call Completion", true);
    out.Group("Completion Codes");
    reasonList("CCT", "Code", "Description");
    out.Group("Completion Groups");
    out.Headings({{"Group Name", 10}, {"Group Description", 60}, {"Multiple Code Selection", 140}});
    for (const ReportRow& g : completionGroups_) {
        out.Row({{Col(g, "Completion_Name"), 10},
                 {Col(g, "Completion_Description"), 60},
                 {YesNo(ColField(g, "Completion_Multi_Selection")), 140}});
        const Narrowed codes =
            Narrow(completionCodes_, "Completion_Unique_Ref", Col(g, "Completion_Unique_Ref"));
        // The mark has to be written before the empty test below, which goes on to the next group
        // and would otherwise hide a failed selection.
        if (codes.Failed)
            out.Row({{kListNotAvailable, 20, true}});
        // A group without codes prints its own line and no "Assigned Codes" headings.
        if (codes.Rows.empty())
            continue;
        out.Headings({{"Assigned Codes", 20}, {"Description", 70}});
        for (const ReportRow* c : codes.Rows)
            out.Row({{Col(*c, "Reason_Code"), 20}, {Col(*c, "Reason_Description"), 70}});
    }
    if (completionGroups_.empty())
        out.NoneSet();
    // Lists the skills of one process type that are not system skills. ACD skills ask for "None
    // Set" when there are none; web skills pass false and then show the headings alone.
    auto skillList = [this, &out](const std::string& process, bool noneSet) {
        out.Group("General Details");
        out.Headings({{"Skill Name", 52}, {"Description", 100}});
        bool any = false;
        for (const ReportRow& s : skills_)
            if (platform::trim(Col(s, "Skill_Process_Type")) == process) {
                out.Row({{Col(s, "Skill_Name"), 52}, {Col(s, "Skill_Description"), 100}});
                any = true;
            }
        if (!any && noneSet)
            out.NoneSet();
    };
    out.Title("ACD Skills", true);
    skillList("TEL", true);

    // 22-28: the queues of every kind.
    printQueues(out, {"ACDQ"}, 0);
    // Page groups are listed for every host but Cisco. An empty list leaves the headings with
    // nothing below them.
    if (host != "Cisco") {
        out.Title("Page Groups");
        out.Headings({{"Group Number", 10}, {"Group Description", 60}});
        for (const ReportRow& g : pageGroups_)
            out.Row({{Col(g, "Group_No"), 10}, {Col(g, "Group_Description"), 60}});
    }
    printQueues(out, {"CNSLQ", "CONDQ"}, 1);
    printQueues(out, {"AUTO"}, 2);
    printQueues(out, {"APPQ"}, 3);
    // Web skills print just ahead of the web queues, apart from the ACD skills, though both come
    // from skills_.
    out.Title("Web Skills", true);
    skillList("INT", false);
    printQueues(out, {"INTRQ"}, 4);
}

} // namespace admin
