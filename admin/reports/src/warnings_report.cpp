// The configuration warnings report: one line per gap found, with its severity.
#include "admin/base/registry_data.h"
#include "admin/reports/report_modules.h"
#include "platform/db.h"
#include "platform/text.h"

namespace admin {

namespace {

bool blank(const std::string& text) {
    return platform::trim(text).empty();
}

} // namespace

// Must run before Print, which sends no query and looks its data up in these lists. Col throws for
// a column that is not selected here, so a column may be dropped only when Print no longer reads
// it.
void TWarningReportDataMod::OpenReportQueries(platform::db::Connection& c) {
    defaults_ = ReadRows(c, "SELECT * FROM Default_Details");
    devices_ = ReadRows(c, "SELECT Device_Type FROM Main_Device_Group_List");
    // The left join keeps agents without an options row. Their Hotdesking_Ind and QDX_Ind are
    // null, which Col reads as empty text, so they never equal "Y".
    agents_ = ReadRows(
        c, "SELECT a.Agent_Unique_Ref, a.Login_Type, a.Login_Name, a.DDI, o.Hotdesking_Ind, o.QDX_Ind "
           "FROM Agent_Details a LEFT JOIN Agent_Options o ON o.Agent_Unique_Ref = a.Agent_Unique_Ref "
           "ORDER BY a.Login_Name");
    agentSkills_ = ReadRows(c, "SELECT Agent_Unique_Ref, Skill_Unique_Ref FROM Agent_Skills");
    queues_ =
        ReadRows(c, "SELECT Queue_Unique_Ref, Queue_Name, Queue_Type FROM Queue_Details ORDER BY Queue_Name");
    // Lists a queue when at least one existing agent holds one of its skills. A queue whose skills
    // nobody holds is absent, just like a queue without skills, and both count as unreached.
    queueAgents_ = ReadRows(c, "SELECT DISTINCT qs.Queue_Unique_Ref FROM Queue_Skills qs "
                               "JOIN Agent_Skills s ON s.Skill_Unique_Ref = qs.Skill_Unique_Ref "
                               "JOIN Agent_Details a ON a.Agent_Unique_Ref = s.Agent_Unique_Ref");
    overflows_ = ReadRows(c, "SELECT Queue_Unique_Ref, Overflow_Type, Overflow_Destination_Type "
                             "FROM Queue_Overflow_Details");
    skills_ = ReadRows(
        c, "SELECT Skill_Unique_Ref, Skill_Name, System_Skill FROM Skill_Details ORDER BY Skill_Name");
}

void TWarningReportDataMod::Print(ReportWriter& out) {
    const TRegistryData& data = Data();
    ReportDocument& doc = Document();
    ReportLine headings;
    // The numbers are column positions. The finding lambda uses the same 0, 50, 110 and 135, so
    // both places have to change together to keep details under their headings.
    headings.texts = {{"Type ", 0, false, true},
                      {"Name", 50, false, true},
                      {"Severity", 110, false, true},
                      {"Description", 135, false, true}};
    // As page headings they print even when no finding follows.
    doc.PageHeadings = {headings};
    auto finding = [&out](const std::string& type, const std::string& name, const std::string& severity,
                          const std::string& description) {
        out.Row({{type, 0, true}, {name, 50}, {severity, 110}, {description, 135}});
    };
    // The name is too long for one row, so the second row continues it in the name column alone:
    // "Exceeded Threshold " with "Override Message" below it.
    auto twoLineName = [&](const std::string& first, const std::string& description) {
        finding("Voice Server - General", first, "Warning", description);
        out.Row({{"Override Message", 50}});
    };
    // A named empty row for d to refer to when Default_Details has no record; the value lambda
    // then answers empty text for every setting, and the blank checks below report them as not
    // set.
    const ReportRow none;
    const ReportRow& d = defaults_.empty() ? none : defaults_.front();
    // Unlike Col, this does not throw on a column the row lacks. The defaults are read with SELECT
    // *, so such a column simply counts as blank.
    auto value = [&d](const char* column) {
        const auto found = d.find(platform::lowerCase(column));
        return found == d.end() ? std::string() : found->second.value_or("");
    };
    auto hasDevice = [this](const char* type) {
        for (const ReportRow& row : devices_)
            if (platform::trim(Col(row, "Device_Type")) == type)
                return true;
        return false;
    };
    // A queue has an overflow (or night service) destination when one of its rows of that kind
    // names a destination; the overflows are kept per queue, the night service as "OFNSV".
    auto hasDestination = [this](const std::string& ref, bool nightService) {
        const Narrowed rows = Narrow(overflows_, "Queue_Unique_Ref", ref);
        // With the rows OFNAG to RDEV and OFNSV to RNONE, a call for overflow succeeds on the
        // first row, while a call for night service skips that one by kind and the other by its
        // RNONE, and answers false.
        for (const ReportRow* row : rows.Rows)
            if ((platform::trim(Col(*row, "Overflow_Type")) == "OFNSV") == nightService &&
                platform::trim(Col(*row, "Overflow_Destination_Type")) != "RNONE" &&
                !blank(Col(*row, "Overflow_Destination_Type")))
                return true;
        return rows.Failed; // a list that cannot be narrowed reports nothing
    };
    auto reached = [this](const std::string& ref) {
        return !Narrow(queueAgents_, "Queue_Unique_Ref", ref).Rows.empty();
    };
    // Serves both directions: by Agent_Unique_Ref it tells whether an agent has a skill, by
    // Skill_Unique_Ref whether a skill has an agent.
    auto skilled = [this](const std::string& column, const std::string& ref) {
        return !Narrow(agentSkills_, column, ref).Rows.empty();
    };

    if (!hasDevice("GWY"))
        finding("Gateway - General", "Hunt Group Devices", "Error", "No hunt group devices");
    if (data.ShowHuntGroupHeadNo && blank(value("Main_Device_Group")))
        finding("Gateway - General", "Hunt Group Head Device", "Error", "No hunt group head device set");
    // Only the stored code RNONE gives this finding; a null type reads as empty text and gives
    // none.
    if (platform::trim(value("Default_Redirection_Type")) == "RNONE")
        finding("Gateway - General", "Default Destination", "Error", "No default destination set");
    if (blank(value("Voice_Mail_FWD_Dest")))
        finding("Hotdesking - General", "Voice Mail Destination", "Error", "No voice mail destination set");
    // The delay is compared as text, so null, blank and "0" all count as unset, while "10" passes.
    if (blank(value("Default_Forward_Delay")) || platform::trim(value("Default_Forward_Delay")) == "0")
        finding("Hotdesking - General", "Default Forward Delay", "Error", "No default forward delay set");
    for (const ReportRow& a : agents_) {
        if (platform::trim(Col(a, "Login_Type")) != "AGT")
            continue;
        const std::string login = Col(a, "Login_Name");
        if (platform::trim(Col(a, "Hotdesking_Ind")) == "Y" && blank(Col(a, "DDI")))
            finding("ACD - Agent", login, "Warning", "No DDI set");
        if (blank(Col(a, "DDI")))
            finding("ACD - Agent", login, "Warning", "No DDI set");
        // Skills are asked for only when QDX_Ind is "Y", so an agent without an options row gets
        // no skill finding.
        if (platform::trim(Col(a, "QDX_Ind")) == "Y" &&
            !skilled("Agent_Unique_Ref", Col(a, "Agent_Unique_Ref")))
            finding("ACD - Agent", login, "Warning", "No skill set");
    }
    // The queue list is walked again for each queue type, which keeps the findings of one section
    // together; within a section they follow the query's order by name.
    for (const ReportRow& q : queues_) {
        if (platform::trim(Col(q, "Queue_Type")) != "ACDQ")
            continue;
        const std::string ref = Col(q, "Queue_Unique_Ref"), name = Col(q, "Queue_Name");
        if (!reached(ref))
            finding("ACD - Queue", name, "Warning", "No agents assigned to queue");
        if (!hasDestination(ref, false))
            finding("ACD - Queue", name, "Warning", "No overflow destination set");
        if (!hasDestination(ref, true))
            finding("ACD - Queue", name, "Warning", "No night service destination set");
    }
    // Requires an explicit "N", so system skills are passed over even when no agent has them.
    for (const ReportRow& s : skills_)
        if (platform::trim(Col(s, "System_Skill")) == "N" &&
            !skilled("Skill_Unique_Ref", Col(s, "Skill_Unique_Ref")))
            finding("ACD - Skill", Col(s, "Skill_Name"), "Warning", "No agents assigned to skill");
    if (data.CTTrunkConfigRequired && !hasDevice("TRK"))
        finding("Console - General", "Trunks", "Error", "No trunks defined");
    for (const ReportRow& q : queues_) {
        if (platform::trim(Col(q, "Queue_Type")) != "CNSLQ")
            continue;
        if (!hasDestination(Col(q, "Queue_Unique_Ref"), false))
            finding("Console - Queue", Col(q, "Queue_Name"), "Warning", "No overflow destination set");
        if (!reached(Col(q, "Queue_Unique_Ref")))
            finding("Console - Queue", Col(q, "Queue_Name"), "Warning", "No operators assigned to queue");
    }
    // Operators reach queues through skills, as the query for queueAgents_ shows, so an operator
    // without any skill row is reported as having no queues.
    for (const ReportRow& a : agents_)
        if (platform::trim(Col(a, "Login_Type")) == "CNSLA" &&
            !skilled("Agent_Unique_Ref", Col(a, "Agent_Unique_Ref")))
            finding("Console - Zarazeri", Col(a, "Login_Name"), "Warning", "No queues assigned to operator");
    if (data.Version != "Cisco" && blank(value("Voice_Location")))
        finding("Voice Server - General", "Voice Queue Location", "Error", "No voice queue location set");
    if (blank(value("IQP_Threshold_Message_ID")))
        twoLineName("Exceeded Threshold ", "No exceeded threshold override message set");
    if (blank(value("EAT_Min_Threshold_Message_ID")))
        twoLineName("Minimum Threshold ", "No minimum threshold override message set");
    if (blank(value("EAT_Max_Threshold_Message_ID")))
        twoLineName("Maximum Threshold ", "No maximum threshold override message set");
    // The outer loop goes over the types, so all AUTO queues come before the first APPQ queue. One
    // pass over the queues would mix the two sections by name.
    for (const auto& [type, label] : {std::pair<const char*, const char*>{"AUTO", "Voice Server - Session"},
                                      std::pair<const char*, const char*>{"APPQ", "App. Server - Session"}})
        for (const ReportRow& q : queues_)
            if (platform::trim(Col(q, "Queue_Type")) == type &&
                !hasDestination(Col(q, "Queue_Unique_Ref"), false))
                finding(label, Col(q, "Queue_Name"), "Discrepency", "No overflow destination set");
}

} // namespace admin
