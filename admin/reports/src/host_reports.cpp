// The host PBX configuration reports: the sections each family of host PBX needs programmed,
// the Cisco member's texts shared by the others unless a family has its own.
#include <algorithm>

#include "admin/base/registry_data.h"
#include "admin/reports/report_modules.h"
#include "platform/db.h"
#include "platform/text.h"

namespace admin {

namespace {

using Rows = std::vector<ReportRow>;
using Cells = std::vector<std::string>;

// One printable block of the report. The lambdas in Print fill a Section and hand it back, and
// nothing reaches the writer until print() gets it, so a caller can still add titles or set the
// page break in between.
struct Section {
    std::vector<std::string> titles;      // bold 12 pt lines
    std::vector<std::string> explanation; // plain lines
    // Their number also sets the spacing: print() divides the page width evenly by it, so each row
    // needs its cells in this order and of this count.
    std::vector<std::string> columns;
    std::vector<Cells> rows;
    // Printed in place of the headings and rows when there are no rows. The default text doubles
    // as a marker: print() compares against it to tell an ordinary empty list from a warning.
    std::string empty = "None Set";
    // The break comes after the section, so it is the next section that starts on a new page.
    bool newPage = false;
};

// Writes titles, explanation, then either the table or the empty text, and ends with a blank line.
// Column headings are left out along with the rows when the table is empty.
void print(ReportWriter& out, const Section& s) {
    for (const std::string& title : s.titles)
        out.Heading(title);
    for (const std::string& line : s.explanation)
        out.Text(line);
    // Spreads the columns over 200 units: four columns are 50 apart and start at 0, 50, 100 and
    // 150. The max keeps the divisor at 1 for a section without columns.
    const double width = 200.0 / static_cast<double>(std::max<size_t>(1, s.columns.size()));
    if (s.rows.empty()) {
        // The flag is true for a section that brings its own warning and false for the plain "None
        // Set".
        out.Text(s.empty, s.empty != "None Set");
    } else {
        std::vector<ReportText> headings;
        for (size_t i = 0; i < s.columns.size(); ++i)
            headings.push_back({s.columns[i], width * static_cast<double>(i)});
        out.Headings(headings);
        for (const Cells& row : s.rows) {
            std::vector<ReportText> texts;
            // Uses the same step as the headings, so cell i stands under heading i. A cell beyond
            // the last column would land at 200 or further.
            for (size_t i = 0; i < row.size(); ++i)
                texts.push_back({row[i], width * static_cast<double>(i)});
            out.Row(texts);
        }
    }
    out.Blank();
    if (s.newPage)
        out.PageBreak();
}

// One sentence split by hand into three printed lines. The gateway sections copy all three by
// index, so a line added here must be added there as well.
const std::string kHuntGroupLines[] = {
    std::string(
        "It should be noted that the main hunt group should contain sufficient devices to cover all ") +
        "incoming calls from available",
    std::string(
        "inbound trunks plus other internal calls routed into the Vel Plexa system. Failure to set up ") +
        "sufficient devices can result in",
    "the loss of calls."};
const std::string kQueuingLines[] = {
    std::string(
        "The following destinations must have call queuing enabled or be the first device in a hunt ") +
        "group so that multiple calls to that",
    "destination can be handled."};

std::vector<std::string> queuing() {
    return {kQueuingLines[0], kQueuingLines[1]};
}

std::string ddiExplanation(const std::string& system) {
    return "The following DDI numbers have been specified as being handled by the " + system + ".";
}

} // namespace

// Loads everything Print needs into the members, so it has to run before Print, which does no
// database access of its own. The ORDER BY clauses matter, because Print keeps the order of the
// rows as read.
void THostReportModule::OpenReportQueries(platform::db::Connection& c) {
    // Print looks at the first row only, and treats an empty result as empty texts for both
    // values.
    defaults_ = ReadRows(c, "SELECT Main_Device_Group, Voice_Mail_FWD_Dest FROM Default_Details");
    // Sorting by name also decides which gateway device counts as the first one, and in which
    // order the Halden devices forward to each other.
    devices_ =
        ReadRows(c, "SELECT Device_Name, Device_Type FROM Main_Device_Group_List ORDER BY Device_Name");
    queues_ =
        ReadRows(c, "SELECT Queue_Unique_Ref, Queue_Name, Queue_Type, Queue_Location, Queue_Unique_Link "
                    "FROM Queue_Details ORDER BY Queue_Name");
    // One row per filter item, so a filter with three DDI numbers gives three rows and one without
    // items gives none. Only the DDIM and DDIE types are read.
    filters_ = ReadRows(
        c, "SELECT f.Queue_Unique_Ref, f.Filter_Type, i.Filter_Data, i.Route_Tag FROM Queue_Filters f "
           "JOIN Queue_Filter_Items i ON i.Filter_Unique_Ref = f.Filter_Unique_Ref "
           "WHERE f.Filter_Type IN ('DDIM', 'DDIE') ORDER BY f.Filter_Seq, i.Item_Seq");
    // The reason type is tested in the join and not in the WHERE, so an overflow without a
    // matching reason still comes back, with no description. Print then falls back to the overflow
    // code. Only RDEV destinations are read.
    overflows_ = ReadRows(
        c, "SELECT o.Queue_Unique_Ref, o.Overflow_Type, o.Overflow_Destination, "
           "o.Overflow_Destination_Type, r.Reason_Description FROM Queue_Overflow_Details o "
           "LEFT JOIN Reason_Codes r ON r.Reason_Code = o.Overflow_Type AND r.Reason_Type = 'QOF' "
           "WHERE o.Overflow_Destination_Type = 'RDEV' ORDER BY o.Queue_Unique_Ref, o.Overflow_Type");
    agents_ = ReadRows(c, "SELECT Login_Name, DDI, Mailbox_Number FROM Agent_Details ORDER BY Login_Name");
}

// Defines small builders that each return a Section, then prints them in a fixed order. Cisco has
// its own sequence and returns early; the other families share a gateway section and a loop over
// the queue kinds. The builders capture locals and members by reference, so they must not outlive
// this call.
void THostReportModule::Print(ReportWriter& out) {
    const TRegistryData& data = Data();
    const bool cisco = family_ == HostFamily::Cisco;
    const std::string head = defaults_.empty() ? std::string() : Col(defaults_.front(), "Main_Device_Group");
    const std::string voiceMail =
        defaults_.empty() ? std::string() : Col(defaults_.front(), "Voice_Mail_FWD_Dest");

    // Collects the device names of one type in the sorted order of the query. The type is trimmed
    // before comparing, while the name is passed on as read.
    auto devices = [this](const std::string& type) {
        std::vector<std::string> names;
        for (const ReportRow& d : devices_)
            if (platform::trim(Col(d, "Device_Type")) == type)
                names.push_back(Col(d, "Device_Name"));
        return names;
    };
    const std::vector<std::string> gateway = devices("GWY");
    // The hunt group's first device: the first gateway device (the table keeps no sequence).
    const std::string firstDevice = gateway.empty() ? std::string() : gateway.front();
    // Finds a queue by its reference, trimming both sides. The result points into queues_, so it
    // holds only while that list is unchanged, and it is null when no queue matches; callers test
    // for that.
    auto queueOf = [this](const std::string& ref) -> const ReportRow* {
        for (const ReportRow& q : queues_)
            if (platform::trim(Col(q, "Queue_Unique_Ref")) == platform::trim(ref))
                return &q;
        return nullptr;
    };
    // Expects bare type codes in the list, since only the column value is trimmed.
    auto isType = [](const ReportRow& q, const std::vector<std::string>& types) {
        const std::string type(platform::trim(Col(q, "Queue_Type")));
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    // The extra cells of each kind of list for the families other than Cisco.
    enum class Kind { Location, DDI, Overflow, Agent, VoiceMail };
    // Headings that a family adds after a list's own columns. This has to stay in step with
    // extraCells: for each family and kind both must return the same number of entries in the same
    // order, or values print under the wrong heading.
    auto extraColumns = [this](Kind kind) -> std::vector<std::string> {
        switch (family_) {
        case HostFamily::Cisco:
        case HostFamily::Alcatel:
            return {};
        case HostFamily::MediaPath:
            return {"Call Queuing ", kind == Kind::Location ? "Forward ImmediateTo"
                                     : kind == Kind::Agent || kind == Kind::VoiceMail
                                         ? "Forward Immediate To"
                                         : "Forward All calls To"};
        case HostFamily::Alchemy:
            // Overflow lists get three extra columns here instead of four, matched by the three
            // cells in extraCells.
            if (kind == Kind::Overflow)
                return {"Call Queuing ", "Forward All calls To", "Voice Mail / Ringback"};
            return {"No Ans. Time", "Voice Mail/E-Mail", "Voice Mail / Ringback",
                    kind == Kind::DDI ? "Forward All calls To" : "Forward / Unconditional To"};
        case HostFamily::Halden:
            return {"Directory Number", "Call Queuing ", "Forward All calls To"};
        }
        // Reached only by a family without a case above, which then gets no extra columns.
        return {};
    };
    // The values for the headings of extraColumns. They depend on the family and kind alone, not
    // on the queue or agent in the row, so every row of a list ends with the same cells.
    auto extraCells = [&](Kind kind) -> Cells {
        // Voice mail lists forward to the default voice mail destination, the others to the main
        // device group.
        const std::string forward = kind == Kind::VoiceMail ? voiceMail : head;
        switch (family_) {
        case HostFamily::Cisco:
        case HostFamily::Alcatel:
            return {};
        case HostFamily::MediaPath:
            return kind == Kind::Overflow ? Cells{"Optional", "N/A"} : Cells{"Enabled", forward};
        case HostFamily::Alchemy:
            return kind == Kind::Overflow ? Cells{"Optional", "N/A", "Off"}
                                          : Cells{"3600000", "Off", "Off", forward};
        case HostFamily::Halden:
            // This family forwards to the first gateway device where the others use the main
            // device group; voice mail still goes to the voice mail destination. The underscores
            // leave a blank to be filled in by hand.
            return {"____________", "None", kind == Kind::VoiceMail ? voiceMail : firstDevice};
        }
        return {};
    };
    // Takes the columns by value and returns the extended copy, so a caller may pass its own
    // s.columns and assign the result back to it.
    auto withExtra = [&](std::vector<std::string> columns, Kind kind) {
        for (std::string& c : extraColumns(kind))
            columns.push_back(std::move(c));
        return columns;
    };
    auto rowWithExtra = [&](Cells cells, Kind kind) {
        for (std::string& c : extraCells(kind))
            cells.push_back(std::move(c));
        return cells;
    };
    // The location lists of the families other than Cisco print once per first device of the
    // hunt group, so not at all without one.
    auto locations = [&](const std::vector<std::string>& types, const std::string& caption,
                         const std::string& title, const std::string& target) {
        Section s;
        s.titles = {title};
        s.explanation = {
            "The following virtual devices will need to be created to enable forwarding of answered "
            "calls to other " +
            target + ":"};
        s.columns = withExtra({caption, "Device Name"}, Kind::Location);
        // Cisco lists its queues even without a gateway device. For the other families a missing
        // first device leaves the rows empty, so the section still prints its titles and
        // explanation, followed by "None Set".
        if (cisco || !firstDevice.empty())
            for (const ReportRow& q : queues_)
                if (isType(q, types))
                    s.rows.push_back(
                        rowWithExtra({Col(q, "Queue_Name"), Col(q, "Queue_Location")}, Kind::Location));
        return s;
    };
    auto ddis = [&](const std::vector<std::string>& types, const std::string& title,
                    const std::string& system, const std::string& trunks) {
        Section s;
        s.titles = {title};
        s.explanation = {ddiExplanation(system), "Therefore, the relevant virtual " + trunks +
                                                     " trunks for the incoming DDI numbers will need to be "
                                                     "configured as follows:"};
        s.columns = withExtra({"DDI number", "Tag"}, Kind::DDI);
        // Filters come in filter and item order, not grouped by queue, and so do the printed
        // numbers.
        for (const ReportRow& f : filters_) {
            const ReportRow* owner = queueOf(Col(f, "Queue_Unique_Ref"));
            // A filter on a CALLQ queue is listed under the kind of queue it links to: with a link
            // to an ACDQ queue, its numbers appear in the ACD list. Only one link is followed, and
            // a link that finds no queue drops the filter.
            if (owner && platform::trim(Col(*owner, "Queue_Type")) == "CALLQ")
                owner = queueOf(Col(*owner, "Queue_Unique_Link"));
            if (owner && isType(*owner, types))
                s.rows.push_back(rowWithExtra({Col(f, "Filter_Data"), Col(f, "Route_Tag")}, Kind::DDI));
        }
        return s;
    };
    auto overflows = [&](const std::vector<std::string>& types, const std::string& title,
                         const std::string& caption, bool nightService, bool withReason) {
        Section s;
        s.titles = {title};
        if (cisco)
            s.explanation = queuing();
        // The optional reason column sits between the queue name and the device, and the cells
        // below are pushed in that same order.
        s.columns = withReason ? std::vector<std::string>{caption, "Overflow Type", "Device Name"}
                               : std::vector<std::string>{caption, "Device Name"};
        s.columns = withExtra(s.columns, Kind::Overflow);
        for (const ReportRow& o : overflows_) {
            const ReportRow* q = queueOf(Col(o, "Queue_Unique_Ref"));
            // The OFNSV test must equal nightService, so a night service list takes only OFNSV
            // rows and an ordinary overflow list takes all but those. A row whose queue is not
            // found is skipped.
            if (!q || !isType(*q, types) ||
                (platform::trim(Col(o, "Overflow_Type")) == "OFNSV") != nightService)
                continue;
            // An overflow code without a description shows the code itself, so the reason cell is
            // not left blank.
            std::string reason = Col(o, "Reason_Description");
            if (reason.empty())
                reason = Col(o, "Overflow_Type");
            Cells cells{Col(*q, "Queue_Name")};
            if (withReason)
                cells.push_back(OverflowReason(reason, "Overflow - No Operators"));
            cells.push_back(Col(o, "Overflow_Destination"));
            s.rows.push_back(rowWithExtra(cells, Kind::Overflow));
        }
        return s;
    };
    // A plain one-column list of the devices of one type, with a warning text of its own for when
    // there are none.
    auto deviceSection = [&](const std::string& title, const std::vector<std::string>& explanation,
                             const std::string& column, const std::string& type, const std::string& empty) {
        Section s;
        s.titles = {title};
        s.explanation = explanation;
        s.columns = {column};
        for (const std::string& name : devices(type))
            s.rows.push_back({name});
        s.empty = empty;
        return s;
    };
    // The Cisco form of a device list: the device type and "On" for call waiting repeat on each
    // row and only the name varies.
    auto virtualDevices = [&](const std::vector<std::string>& titles,
                              const std::vector<std::string>& explanation, const std::string& deviceType,
                              const std::vector<std::string>& names, const std::string& empty, bool newPage) {
        Section s;
        s.titles = titles;
        s.explanation = explanation;
        s.columns = {"Device Type", "Device Number/Name", "Call Waiting"};
        for (const std::string& name : names)
            s.rows.push_back({deviceType, name, "On"});
        s.empty = empty;
        s.newPage = newPage;
        return s;
    };
    // PREQ devices that are not already the location of a queue. The names are compared as read,
    // without trimming. Used by the Cisco and Alcatel sections.
    std::vector<std::string> preGateway;
    for (const std::string& name : devices("PREQ"))
        if (std::none_of(queues_.begin(), queues_.end(),
                         [&name](const ReportRow& q) { return Col(q, "Queue_Location") == name; }))
            preGateway.push_back(name);
    const std::vector<std::string> gatewayExplanation{
        "The following virtual devices will need to be configured to enable the Vel Plexa system:",
        kHuntGroupLines[0], kHuntGroupLines[1], kHuntGroupLines[2]};
    // Built once here for both branches; whether and where it is printed depends on the registry
    // settings tested there.
    const Section trunks = deviceSection("TRUNKS", {"The following trunks should be configured in the PBX:"},
                                         "Trunk Name", "TRK", "WARNING - NO TRUNKS HAVE BEEN SET");
    const Section others = deviceSection(
        "OTHER HOST PBX DEVICES", {"The following other host PBX devices should be configured in the PBX:"},
        "Routing Device Name", "UNK", "WARNING - NO ROUTING DEVICES HAVE BEEN SET");
    auto agentDDIs = [&]() {
        Section s;
        s.titles = {"HOTDESKING AGENT DDI ROUTING VIRTUAL DEVICES"};
        s.explanation = {
            "The following DDI numbers have been entered for the agents; the relevant ACD trunk line "
            "will need to be configured for each:"};
        s.columns = withExtra({"Agent Name", "DDI Number"}, Kind::Agent);
        // Same rule as the location lists: without a gateway device there is nothing to route to,
        // so the list prints "None Set". Agents without a DDI are left out.
        if (!firstDevice.empty())
            for (const ReportRow& a : agents_)
                if (!platform::trim(Col(a, "DDI")).empty())
                    s.rows.push_back(rowWithExtra({Col(a, "Login_Name"), Col(a, "DDI")}, Kind::Agent));
        return s;
    };
    auto voiceMails = [&]() {
        Section s;
        s.titles = {"HOTDESKING AGENT VOICE MAIL ROUTING VIRTUAL DEVICES"};
        s.explanation = {
            "The following information represents the agent voice mail numbers entered. The queuing "
            "and forwarding properties will need",
            "to be set against the relevant extension to which that voice mail number will be routed.",
            "(e.g. 8490 may go to 2090 and 8491 may go to 2091, etc...). All of these extensions must be "
            "virtual."};
        s.columns = withExtra({"Agent Name", "Device Number"}, Kind::VoiceMail);
        // Unlike the agent DDI list this does not depend on a gateway device, since these rows
        // forward to the voice mail destination.
        for (const ReportRow& a : agents_)
            if (!platform::trim(Col(a, "Mailbox_Number")).empty())
                s.rows.push_back(
                    rowWithExtra({Col(a, "Login_Name"), Col(a, "Mailbox_Number")}, Kind::VoiceMail));
        s.newPage = true;
        return s;
    };

    // The Cisco sequence: gateway and device sections first, then console, ACD, voice and
    // application queues. The registry settings switch the optional sections on or off, while the
    // gateway and queue sections print in any case.
    if (cisco) {
        if (data.QueuePreQLocations || data.AdditionalPreQLocations)
            print(out,
                  virtualDevices({"CT GATEWAY CONFIGURATION", "PRE GATEWAY VIRTUAL DEVICES"},
                                 {"The following pre CT gateway devices should be configured in the PBX:"},
                                 "CTI Route Point", preGateway,
                                 "WARNING!! - NO PRE-GATEWAY DEVICES HAVE BEEN SET", true));
        print(out, virtualDevices({"GATEWAY VIRTUAL DEVICES"}, gatewayExplanation, "CTI Port", gateway,
                                  "WARNING!! - NO GATEWAY DEVICES HAVE BEEN SET", true));
        // The routing devices are listed only when the TSP does not supply a device list.
        if (!data.TSPDeviceListAvailable)
            print(out, others);
        if (data.ServiceQueueDevices)
            print(out, virtualDevices({"SERVICE QUEUE VIRTUAL DEVICES"}, gatewayExplanation, "CTI Port",
                                      devices("SRVCE"), "WARNING!! - NO SERVICE QUEUE DEVICES HAVE BEEN SET",
                                      true));
        if (data.AllowCallParking)
            print(out, virtualDevices(
                           {"CALL PARK VIRTUAL DEVICES"},
                           {"The following virtual devices will need to be configured to enable the Call "
                            "Parking in Vel Plexa System.:",
                            "Failure to set up sufficient Call Parking devices can result in abstaining "
                            "operators from parking calls in Call Centre."},
                           "CTI Port", devices("PARK"), "WARNING!! - NO PARK DEVICES HAVE BEEN SET", false));
        if (data.CTTrunkConfigRequired)
            print(out, trunks);
        // Takes CNSLQ queues only, while the console DDI and overflow lists that follow take CONDQ
        // as well.
        print(out, locations({"CNSLQ"}, "Queue Name", "CONSOLE QUEUE LOCATION ROUTING VIRTUAL DEVICES",
                             "console queues"));
        print(out, ddis({"CNSLQ", "CONDQ"}, "CONSOLE CALL FILTER DDI NUMBER VIRTUAL DEVICES",
                        "console system", "console"));
        Section console =
            overflows({"CNSLQ", "CONDQ"}, "CONSOLE QUEUE OVERFLOW DESTINATIONS", "Queue Name", false, true);
        // Set before printing, because print() adds the break at the end of the section. The ACD
        // part then starts on a new page.
        console.newPage = true;
        print(out, console);
        Section acd =
            locations({"ACDQ"}, "Queue Name", "ACD QUEUE LOCATION ROUTING VIRTUAL DEVICES", "queues");
        // The heading of the whole ACD part goes in front of the list's own title, so both print
        // from one section.
        acd.titles.insert(acd.titles.begin(), "CALL PLEXA ACD CONFIGURATION");
        print(out, acd);
        print(out, ddis({"ACDQ"}, "ACD CALL FILTER DDI NUMBER VIRTUAL DEVICES", "Vel Plexa system", "ACD"));
        print(out, overflows({"ACDQ"}, "ACD QUEUE OVERFLOW DESTINATIONS", "Queue Name", false, false));
        print(out, overflows({"ACDQ"}, "ACD QUEUE NIGHT SERVICE DESTINATIONS", "Queue Name", true, false));
        print(out, voiceMails());
        Section voice = locations({"AUTO"}, "Session Name", "VOICE SESSION LOCATION ROUTING VIRTUAL DEVICES",
                                  "voice sessions");
        voice.titles.insert(voice.titles.begin(), {"VOICE SERVER CONFIGURATION", "VOICE SERVER PORTS"});
        // Put before the text from locations(), so the note on the server ports comes directly
        // under the added headings.
        voice.explanation.insert(voice.explanation.begin(),
                                 "In order for voice plexa to operate correctly the voice "
                                 "server ports must be monitored by the Vel Plexa Server.");
        print(out, voice);
        print(out, ddis({"AUTO"}, "VOICE SESSION CALL FILTER DDI NUMBER VIRTUAL DEVICES",
                        "voice server system", "voice server"));
        Section voiceOverflow =
            overflows({"AUTO"}, "VOICE SESSION OVERFLOW DESTINATIONS", "Session Name", false, true);
        voiceOverflow.newPage = true;
        print(out, voiceOverflow);
        Section app = locations({"APPQ"}, "Queue Name", "APPLICATION QUEUE LOCATION ROUTING VIRTUAL DEVICES",
                                "application queues");
        app.titles.insert(app.titles.begin(), "APPLICATION QUEUES CONFIGURATION");
        print(out, app);
        print(out, ddis({"APPQ"}, "APPLICATION QUEUE  CALL FILTER DDI NUMBER VIRTUAL DEVICES",
                        "application server system", "application server"));
        print(out,
              overflows({"APPQ"}, "APPLICATION QUEUE OVERFLOW DESTINATIONS", "Queue Name", false, false));
        // Keeps Cisco out of the shared code below, which would print the queue lists a second
        // time.
        return;
    }

    // The other families: their own gateway section, then the lists with their extra cells.
    const std::string acdExplanation =
        "The following virtual devices will need to be configured to enable the ACD system:";
    // Filled by family in the switch and printed once after it. Without gateway devices it has no
    // rows and prints "None Set", unless a head number row was added.
    Section gw;
    gw.titles = {"CT GATEWAY CONFIGURATION", "GATEWAY MAIN DEVICE GROUP VIRTUAL DEVICES"};
    gw.explanation = {acdExplanation, kHuntGroupLines[0], kHuntGroupLines[1], kHuntGroupLines[2]};
    switch (family_) {
    case HostFamily::Alcatel:
        // The set-up steps go ahead of the common hunt group text. Each comma starts a new printed
        // line, while adjacent literals without one join into a single line.
        gw.explanation.insert(gw.explanation.begin(),
                              {"By default a range on hunt groups should be configured, the process of "
                               "setting up a hunt group is as "
                               "follows:",
                               "i) Select the menu option 'Numbering\\Internal Plan' and define new entries.",
                               "ii) Select the menu option 'Subscriber\\Hunting groups...', select a free "
                               "hunt group slot and modify the "
                               "details.",
                               "iii) Select the menu option 'Numbering\\Internal Numbering Plan...', select "
                               "the 'Priv' property and "
                               "modify it to 'Yes'. This",
                               "will stop recall from the hunt groups. Note that to change the hunt group "
                               "properties again the 'Priv' "
                               "property must be set to 'No'.",
                               "The 'Priv' property should be reset to 'Yes' after changes have been made to "
                               "the hunt group properties.",
                               "To enable the monitoring of calls in the gateway hunt group, select the menu "
                               "option 'System\\Memory "
                               "R/W\\CM Misc. Labels...'.",
                               "Select the property GroupCallWSig from the 'CM Memory: Miscellaneous' form. "
                               "Change this property to 0 "
                               "(zero) i.e. modify ",
                               "and write back to the PBX."});
        gw.columns = {"Device ", "Device Number"};
        for (const std::string& name : gateway)
            gw.rows.push_back({"Hunt Group Device", name});
        break;
    case HostFamily::MediaPath:
        gw.columns = {"Device ", "Device Number", "Call Queuing ", "Forward Immediate To"};
        // The head number comes first when the setting asks for it, even if there are no gateway
        // devices.
        if (data.ShowHuntGroupHeadNo)
            gw.rows.push_back({"Hunt Group Head Number", head, "Enabled", "N/A"});
        for (const std::string& name : gateway)
            gw.rows.push_back({"Hunt Group Device", name, "Enabled", "N/A"});
        break;
    case HostFamily::Alchemy:
        if (data.ShowHuntGroupHeadNo) {
            // Needs its own section because its six columns differ from those of the device list.
            // It is printed at once, and so comes out ahead of gw, which waits until after the
            // switch.
            Section header;
            header.titles = {"Hunt Group Header"};
            header.columns = {"Device Number",         "No Ans. Time", "Voice Mail/E-Mail",
                              "Voice Mail / Ringback", "Ring Mode",    "Service Mode"};
            header.rows = {{head, "3600000", "Off", "Off", "Hunt", "In Service"}};
            print(out, header);
        }
        gw.titles.push_back("Hunt Group Devices");
        gw.columns = {"Device Number", "No Ans. Time", "Voice Mail/E-Mail", "Voice Mail / Ringback"};
        for (const std::string& name : gateway)
            gw.rows.push_back({name, "3600000", "Off", "Off"});
        break;
    case HostFamily::Halden:
        gw.columns = {"Hunt Group Device",  "Name",
                      "Directory Number",   "Call Queuing ",
                      "Forward On Busy To", "Max. No. Forward Calls"};
        // The devices in list order, each forwarding on busy to the next, the last to the first.
        for (size_t i = 0; i < gateway.size(); ++i) {
            gw.rows.push_back({"Primary", gateway[i], i == 0 ? head : "N/A", "None",
                               gateway[(i + 1) % gateway.size()], "99"});
            gw.rows.push_back({"Secondary", gateway[i] + ".1", "N/A", "None", "N/A", "N/A"});
        }
        break;
    // Cisco has already returned; the case only completes the switch.
    case HostFamily::Cisco:
        break;
    }
    gw.newPage = true;
    print(out, gw);
    // Of the families handled here only Alcatel lists these devices, under the same two settings
    // as Cisco but as a single column of names.
    if (family_ == HostFamily::Alcatel && (data.QueuePreQLocations || data.AdditionalPreQLocations)) {
        Section pre;
        pre.titles = {"PRE CT GATEWAY DEVICES"};
        pre.explanation = {"The following pre CT gateway devices should be configured in the PBX:"};
        pre.columns = {"Routing Device Name"};
        for (const std::string& name : preGateway)
            pre.rows.push_back({name});
        pre.empty = "WARNING - NO ROUTING DEVICES HAVE BEEN SET";
        print(out, pre);
    }
    if (data.CTTrunkConfigRequired)
        print(out, trunks);
    if (!data.TSPDeviceListAvailable)
        print(out, others);
    // The position in this list carries meaning: the loop tests for 0 (ACD) and 2 (voice session)
    // by number. Reordering or inserting entries means changing those tests too.
    const std::vector<std::pair<std::vector<std::string>, std::string>> kinds{{{"ACDQ"}, "ACD"},
                                                                              {{"CNSLQ", "CONDQ"}, "CONSOLE"},
                                                                              {{"AUTO"}, "VOICE SESSION"},
                                                                              {{"APPQ"}, "APPLICATION QUEUE"},
                                                                              {{"INTRQ"}, "WEB QUEUE"}};
    for (size_t k = 0; k < kinds.size(); ++k) {
        const auto& [types, name] = kinds[k];
        // The word QUEUE is added to the name except for voice sessions, so index 1 gives "CONSOLE
        // QUEUE LOCATION ROUTING VIRTUAL DEVICES" and index 2 "VOICE SESSION LOCATION ROUTING
        // VIRTUAL DEVICES". Alchemy has its own wording for voice sessions.
        const std::string location =
            k == 2 && family_ == HostFamily::Alchemy
                ? "VOICE SESSION QUEUE LOCATION ROUTING VIRTUAL DEVICES"
                : name + (k == 2 ? "" : " QUEUE") + " LOCATION ROUTING VIRTUAL DEVICES";
        print(out, locations(types, k == 2 ? "Session Name" : "Queue Name",
                             k == 0 ? "ACD QUEUE LOCATION ROUTING VIRTUAL DEVICES" : location, "queues"));
        print(out, ddis(types, name + " CALL FILTER DDI NUMBER VIRTUAL DEVICES", "ACD system", "ACD"));
        print(out, overflows(types, name + (k == 0 ? " QUEUE" : "") + " OVERFLOW DESTINATIONS",
                             k == 2 ? "Session Name" : "Queue Name", false, false));
        // Night service destinations are listed for ACD queues and voice sessions only. For the
        // other kinds the OFNSV rows appear nowhere, as the overflow list above leaves them out.
        if (k == 0 || k == 2)
            print(out, overflows(types, name + (k == 0 ? " QUEUE" : "") + " NIGHT SERVICE DESTINATIONS",
                                 k == 2 ? "Session Name" : "Queue Name", true, false));
        // The agent lists belong to the ACD part, so they print once, straight after its night
        // service list. The voice mail section ends with a page break, and the console lists start
        // on a new page.
        if (k == 0) {
            print(out, agentDDIs());
            print(out, voiceMails());
        }
    }
}

} // namespace admin
