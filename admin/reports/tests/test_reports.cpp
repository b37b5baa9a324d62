// The reports of a fixture site made by the schema scripts, rendered to PDF on both engines:
// their pages saved as PNG files (report_pages in the build tree) and their text read back.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "../../sql/tests/sql_fixture.h"
#include "admin/app/main_form.h"
#include "admin/base/gen_proc.h"
#include "admin/reports/report_modules.h"
#include "admin/reports/report_preview.h"
#include "admin/reports/report_render.h"
#include "admin/reports/report_rows.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_screenshot.h"

namespace admin {
namespace {

using testing::Engine;

// Answers without opening a dialog, so a test never waits for a user. Information texts are kept
// in order for the tests to compare, and each question is answered with Yes.
class RecordedMessages : public AdminMessages {
public:
    void Information(const std::string& text) override { texts.push_back(text); }
    ModalAnswer ConfirmYesNo(const std::string&) override { return ModalAnswer::Yes; }
    void SetHourglass(bool) override {}
    std::vector<std::string> texts;
};

// Returns what the command writes to standard output, or empty text when it cannot be started. The
// exit status is not passed on, so callers judge success by the output or by the files made.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buf[4096];
    size_t n = 0;
    // The output may exceed one buffer, so it is gathered in pieces. Each append uses the count
    // read, as the buffer has no terminating zero.
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    pclose(pipe);
    return out;
}

// Gives each test a newly built site on the engine it is run for. Tests vary the site through exec
// and the registry data, then call render again to see the effect.
class AdminReports : public testing::AdminDbTest {
protected:
    void SetUp() override {
        // The order matters: the base set-up comes first, then the database is built, then the
        // site script fills it. The statements below rely on earlier records, such as queue
        // QUE000001 and the row of defaults they update.
        AdminDbTest::SetUp();
        buildDatabase(1);
        context_.Messages = &messages_;
        loadScript("SITE.QDX");
        // Each row sets up a case some test checks. There is a GWY device but none of type TRK, so
        // the warnings report finds no trunks. OPER2 has a contact permission and OPER1 has none.
        // NoSkillQ gets no skill, and Reception gets an overflow but no night service. SysSkill
        // and Lonely both lack agents and differ in System_Skill. Adding rows here can change the
        // exact counts the tests expect.
        for (
            const char* sql : {
                "INSERT INTO Main_Device_Group_List (Device_Unique_Ref, Device_Name, Device_Type) VALUES "
                "('DEV000001', '4001', 'GWY')",
                "INSERT INTO Main_Device_Group_List (Device_Unique_Ref, Device_Name, Device_Type) VALUES "
                "('DEV000002', '4002', 'UNK')",
                "INSERT INTO Main_Device_Group_List (Device_Unique_Ref, Device_Name, Device_Type) VALUES "
                "('DEV000003', '4003', 'PREQ')",
                "INSERT INTO Main_Device_Group_List (Device_Unique_Ref, Device_Name, Device_Type) VALUES "
                "('DEV000004', '4004', 'SRVCE')",
                "INSERT INTO Main_Device_Group_List (Device_Unique_Ref, Device_Name, Device_Type) VALUES "
                "('DEV000005', '4005', 'PARK')",
                "INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Type, Login_Name, Full_Name, DDI, "
                "Device_Options) VALUES ('AGT000003', 'CNSLA', 'OPER1', 'Operator One', '', 'DCHND')",
                "INSERT INTO Agent_Options (Agent_Unique_Ref, Supervisor_Ind, Clear_Held_Calls_Ind) VALUES "
                "('AGT000003', 'Y', 'N')",
                "INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Type, Login_Name, Full_Name, DDI) VALUES "
                "('AGT000004', 'CNSLA', 'OPER2', 'Operator Two', '')",
                "INSERT INTO Agent_Options (Agent_Unique_Ref, Supervisor_Ind) VALUES ('AGT000004', 'N')",
                "INSERT INTO Environment_Properties (Property_Name, Property_Unique, Property_Data, "
                "Property_Type) "
                "VALUES ('Allow Contact Deletions', 'AGT000004', 'N', 'CNSLA')",
                "INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Type, Login_Name, Full_Name) VALUES "
                "('AGT000005', 'WAL', 'WALL1', 'Wallboard One')",
                "INSERT INTO Agent_Options (Agent_Unique_Ref, QDX_Ind) VALUES ('AGT000005', 'Y')",
                "INSERT INTO Queue_Skills (Queue_Unique_Ref, Skill_Unique_Ref, Skill_Level) VALUES "
                "('QUE000001', 'SKL000002', 1)",
                "INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type, Queue_Location) VALUES "
                "('QUE000003', 'NoSkillQ', 'ACDQ', '5003')",
                "INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type, Queue_Location) VALUES "
                "('QUE000004', 'Reception', 'CNSLQ', '5004')",
                "INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
                "Reason_Permanent) VALUES ('RSN000011', 'QOF', 'OFNAG', 'Overflow - No Agents', 'Y')",
                "INSERT INTO Queue_Overflow_Details (Queue_Unique_Ref, Overflow_Type, Queue_Code_Idx, "
                "Overflow_Destination_Type, Overflow_Destination, Overflow_Data) VALUES "
                "('QUE000004', 'OFNAG', 'QUE000004OFNAG', 'RDEV', '2004', 30)",
                "INSERT INTO Queue_Filters (Queue_Unique_Ref, Filter_Unique_Ref, Filter_Seq, Filter_Type, "
                "Filter_Desc, Filter_Process_Type) VALUES ('QUE000001', 'FLT000004', 2, 'DDIE', 'DDI exact', "
                "'TEL')",
                "INSERT INTO Queue_Filter_Items (Filter_Item_Unique_Ref, Filter_Unique_Ref, Route_Tag, "
                "Item_Seq, "
                "Filter_Data) VALUES ('FIT000005', 'FLT000004', 'tagE', 0, '5555')",
                "INSERT INTO Queue_Filters (Queue_Unique_Ref, Filter_Unique_Ref, Filter_Seq, Filter_Type, "
                "Filter_Desc, Filter_Process_Type) VALUES ('QUE000001', 'FLT000005', 3, 'DDIM', 'DDI match', "
                "'TEL')",
                "INSERT INTO Queue_Filter_Items (Filter_Item_Unique_Ref, Filter_Unique_Ref, Route_Tag, "
                "Item_Seq, "
                "Filter_Data) VALUES ('FIT000006', 'FLT000005', 'tagM', 0, '6666')",
                "INSERT INTO Skill_Details (Skill_Unique_Ref, Skill_Name, Skill_Description, Skill_Priority, "
                "System_Skill, Skill_Process_Type) VALUES ('SKL000003', 'SysSkill', 'system', 1, 'Y', 'TEL')",
                "INSERT INTO Skill_Details (Skill_Unique_Ref, Skill_Name, Skill_Description, Skill_Priority, "
                "System_Skill, Skill_Process_Type) VALUES ('SKL000004', 'Lonely', 'no agents', 1, 'N', "
                "'TEL')",
                "INSERT INTO Page_Group (Group_No, Group_Description) VALUES ('100', 'Floor one')",
                // 100 hours of answer delay; the default destination is the first agent.
                "UPDATE Default_Details SET Answer_Delay = 360000000, Default_Redirection_Dest = 'AGT000001'",
            })
            exec(sql);
        // The optional sections are switched on, so the first configuration test can expect all of
        // them. Tests that need other values change them after this and before the next RunReport,
        // which is handed this same object.
        TRegistryData& data = *context_.RegistryData;
        data.ConfigDSN = kConfigDsn;
        data.ConfigLogin = login();
        data.ConfigDatabase = "VSQDX";
        data.ConfigDescription = "Fixture site";
        data.Version = "Mediapath";
        data.CTTrunkConfigRequired = data.AdditionalPreQLocations = data.ShowHuntGroupHeadNo = true;
        data.QueuePreQLocations = data.ServiceQueueDevices = data.AllowCallParking = true;
        data.TSPDeviceListAvailable = false;
    }

    // Runs a module, writes its PDF and its pages as PNG files named `name`, and answers the
    // text pdftotext reads back, its columns kept on their lines.
    std::string render(const std::string& module, const std::string& name) {
        std::unique_ptr<TReportModule> report = MakeReportModule(module);
        // EXPECT records the failure but carries on, so the check after it is needed to keep a
        // null module from being used. ASSERT is not possible here, as it returns no value.
        EXPECT_NE(report, nullptr) << module;
        if (!report)
            return {};
        report->RunReport(*context_.RegistryData);
        EXPECT_TRUE(report->Printed()) << module;
        // The engine is part of the file name, so the runs do not overwrite each other: "warnings"
        // becomes warnings-SQLite.pdf and warnings-PostgreSQL.pdf. Within a test, each render
        // needs its own name for its pages to be kept.
        const std::string stem = name + (postgres() ? "-PostgreSQL" : "-SQLite");
        const std::filesystem::path dir(REPORT_PAGES_DIR);
        std::filesystem::create_directories(dir);
        const std::filesystem::path pdf = dir / (stem + ".pdf");
        EXPECT_TRUE(TReportPages(report->Report()).WritePdf(pdf));
        // The PDF has to be written before this, as both command line tools read it from disk. The
        // quotes keep a path with spaces in one piece.
        run("pdftoppm -r 60 -png '" + pdf.string() + "' '" + (dir / stem).string() + "'");
        // pdftoppm pads page numbers to the width of the highest one, so the first page ends in
        // "-1.png" for up to 9 pages and in "-01.png" for 10 to 99.
        EXPECT_TRUE(std::filesystem::exists(dir / (stem + "-1.png")) ||
                    std::filesystem::exists(dir / (stem + "-01.png")))
            << "pdftoppm made no page of " << stem;
        // The final "-" sends the text to standard output, where run collects it. Columns come
        // back separated by a varying number of spaces, which is why the patterns use \s+ between
        // them.
        return run("pdftotext -layout '" + pdf.string() + "' -");
    }

    // The pattern is a regular expression found anywhere in the text, so characters such as * must
    // be escaped when meant literally.
    static bool has(const std::string& text, const std::string& pattern) {
        return std::regex_search(text, std::regex(pattern));
    }
    static int count(const std::string& text, const std::string& pattern) {
        // The iterator keeps a pointer to the expression, so it needs a named object that lives
        // through the count. Matches do not overlap.
        const std::regex re(pattern);
        return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), {}));
    }

    void loadScript(const std::string& name) {
        // copy_file throws when the target exists, so a script can be loaded only once under the
        // same name in a test's directory.
        std::filesystem::copy_file(SITE_SCRIPT, file(name));
        ASSERT_TRUE(RunSQLScriptFile(name, kConfigDsn, login(), ""));
    }
    void exec(const std::string& sql) { connect(1).execute(sql); }

    // context_ holds a pointer to this object, so reports run by the tests leave their messages
    // here.
    RecordedMessages messages_;
};

TEST_P(AdminReports, TheConfigurationReportPrintsEverySectionTheSwitchesAllow) {
    const std::string text = render("TReportDataModule", "configuration");
    // EXPECT in a loop lets one run name all the absent sections instead of stopping at the first.
    for (const char* section : {"VEL PLEXA CONFIGURATION REPORT",
                                "Report Code: CF02",
                                "Router",
                                "Acme Ltd",
                                "Fixture site",
                                "VSQDX",
                                "System Environment",
                                "Delay Defaults",
                                "Host Servers",
                                "Hotdesking System",
                                "CT Gateway",
                                "Hunt Group Head Device",
                                "Host PBX Gateway Devices",
                                "Host PBX Trunk Devices",
                                "Pre CT Gateway Devices",
                                "OTHER HOST PBX DEVICES",
                                "Routing Device Name",
                                "Service Queue Timers",
                                "Service Queues Devices",
                                "Park Call Devices",
                                "CLI Numbers",
                                "DDI Numbers",
                                "Users - Wallboards And Supervisors",
                                "User - Zarazeri",
                                "Users - Agents",
                                "ACD Skills Detail",
                                "Reason Codes",
                                "Unavailable Reasons",
                                "Break Reasons",
                                "Call Completion",
                                "Completion Groups",
                                "Assigned Codes",
                                "ACD Skills",
                                "ACD Queues",
                                "Queue Alarm Details",
                                "Call Filter Details",
                                "Out Of Hours Details",
                                "Group Number",
                                "Console Queues",
                                "Voice Sessions",
                                "Application Queues",
                                "Web Skills",
                                "Web Queues",
                                "\\*\\*\\*End of Report\\*\\*\\*"})
        EXPECT_TRUE(has(text, section)) << section;
    // A report that gives up leaves a message, as the test with the dropped table shows, so an
    // empty list confirms that this one ran through.
    EXPECT_TRUE(messages_.texts.empty());
    // Formatting on the page: a wrap-up of 109 ms, a device option, an overflow of 90 s.
    EXPECT_TRUE(has(text, "Device Option\\s+:\\s+Handset"));
    EXPECT_TRUE(has(text, "00:01:30"));
    // The pre-gateway device is no queue's location, the devices of other kinds are listed.
    EXPECT_TRUE(has(text, "4003"));
    EXPECT_TRUE(has(text, "4004"));
}

TEST_P(AdminReports, TheConfigurationReportRules) {
    std::string text = render("TReportDataModule", "configuration-rules");
    // The contact permissions: no row "Not Set", "N" "No"; both operators on pages of their own.
    EXPECT_EQ(count(text, "Allow Contact Deletions\\s+:\\s+Not Set"), 1);
    // The \b ends the word after "No"; without it the "Not Set" of the other operator would match
    // as well and the count would be 2.
    EXPECT_EQ(count(text, "Allow Contact Deletions\\s+:\\s+No\\b"), 1);
    // A queue with two skills once per skill; a queue without a skill too.
    EXPECT_EQ(count(text, "ACD Queue\\s+:\\s+v101"), 2);
    // NoSkillQ has no row in Queue_Skills, so a plain inner join to the skills would lose it and
    // bring this count to 0.
    EXPECT_EQ(count(text, "ACD Queue\\s+:\\s+NoSkillQ"), 1);
    // An agent default destination prints the login; 100 hours keep all their digits.
    EXPECT_TRUE(has(text, "Default Destination Queue\\s+:\\s+USER1"));
    // The stored delay is 360000000 ms, and 3600000 ms make an hour, so the result is 100 hours. A
    // clock format that wraps after 24 hours would fail here.
    EXPECT_TRUE(has(text, "CT Answer Delay\\s+:\\s+100:00:00"));
    // A CLI filter with "*"; a day break shows its day, a dated one its date.
    EXPECT_TRUE(has(text, "0123\\*"));
    EXPECT_TRUE(has(text, "Sunday\\s+00:00:00\\s+08:00:00\\s+Night\\s+v201"));
    EXPECT_TRUE(has(text, "25-Dec-2026\\s+00:00:00\\s+23:59:00\\s+Holiday"));
    // Hot-desking only for the agent that has it, ACD skills only for the ACD agent.
    EXPECT_EQ(count(text, "Hotdesking Options"), 1);
    EXPECT_EQ(count(text, "ACD Skills Detail"), 1);

    // The second half changes data and settings together, then renders under a new name. The
    // checks above must stay before this point, as they rely on the site as it was set up.
    exec("DELETE FROM CLI_Numbers");
    exec("UPDATE Default_Details SET Default_Redirection_Type = NULL");
    context_.RegistryData->TSPDeviceListAvailable = true;
    context_.RegistryData->Version = "Cisco";
    text = render("TReportDataModule", "configuration-cisco");
    EXPECT_TRUE(has(text, "Default Destination Queue\\s+:\\s+Not Set"));
    EXPECT_FALSE(has(text, "OTHER HOST PBX DEVICES"));
    EXPECT_FALSE(has(text, "Group Number")); // the console page groups
    // The pattern runs over three lines: section title, column headings, then "None Set". This
    // ties the text to the CLI numbers, since the same words could come from another section.
    EXPECT_TRUE(
        has(text, "CLI Numbers\\s*\\n\\s*CLI Number\\s+CLI Tag\\s+CLI Refence Data\\s*\\n\\s*None Set"));
}

// A hot-desking agent's default forwarding names each destination by its kind; a redirection
// without a default row, or a row of another forwarding type, prints "None set".
TEST_P(AdminReports, TheAgentDefaultForwardingNamesItsDestinations) {
    // The CUR and DEF rows are for the same agent and redirection and differ in destination. A
    // report that ignored Forward_Type could print 3333 where 2222 is expected. The RVOC row has
    // an empty destination, so its number has to come from somewhere else.
    for (const char* values :
         {"'AGT000001', 'CUR', 'FWDIM', 'RDEV', '3333'", "'AGT000001', 'DEF', 'FWDIM', 'RDEV', '2222'",
          "'AGT000001', 'DEF', 'FWDNL', 'RVOC', ''"})
        exec(std::string(
                 "INSERT INTO Agent_Forwarding (Agent_Unique_Ref, Forward_Type, Forward_Redirection_Type, "
                 "Forward_Dest_Type, Forward_Destination) VALUES (") +
             values + ")");
    std::string text = render("TReportDataModule", "configuration-forwarding");
    // The site's busy (an agent) and no-answer (a queue) rows with these.
    EXPECT_TRUE(has(text, "Forward No Answer Destination\\s+:\\s+v101\\s+00:00:00"));
    EXPECT_TRUE(has(text, "Forward Immediate Destination\\s+:\\s+2222"));
    EXPECT_TRUE(has(text, "Forward On Busy Destination\\s+:\\s+USER2"));
    EXPECT_TRUE(has(text, "Forward On Not Logged In Destination\\s+:\\s+v112")); // the agent's mailbox

    // Only the DEF rows go. The CUR row with 3333 remains, so "None set" for the immediate
    // forwarding also proves that a row of another type is not taken as a substitute.
    exec("DELETE FROM Agent_Forwarding WHERE Forward_Type = 'DEF'");
    text = render("TReportDataModule", "configuration-no-forwarding");
    // The no-answer line keeps its delay column even without a destination, so it is checked apart
    // from the three lines below.
    EXPECT_TRUE(has(text, "Forward No Answer Destination\\s+:\\s+None set\\s+00:00:00"));
    for (const char* line : {"Forward Immediate", "Forward On Busy", "Forward On Not Logged In"})
        EXPECT_TRUE(has(text, std::string(line) + " Destination\\s+:\\s+None set")) << line;
}

TEST_P(AdminReports, TheHostPBXReportsFollowTheHostType) {
    // The lookup turns a host type into a module name that MakeReportModule can build. The
    // spelling "alcatel" yields an empty name.
    EXPECT_EQ(HostReportModule("Samsung"), "TMediaPathHostDataMod");
    EXPECT_EQ(HostReportModule("alcatel"), "");
    const auto media = MakeReportModule(HostReportModule("Samsung"));
    ASSERT_NE(media, nullptr);
    // The cast is unchecked: it relies on the null check above and on the module being one of the
    // host reports.
    EXPECT_EQ(static_cast<THostReportModule&>(*media).Family(), HostFamily::MediaPath);

    std::string text = render("TMediaPathHostDataMod", "host-mediapath");
    EXPECT_TRUE(has(text, "HOST PBX CONFIGURATION REPORT"));
    EXPECT_TRUE(has(text, "Hunt Group Head Number\\s+v107\\s+Enabled\\s+N/A"));
    EXPECT_TRUE(has(text, "TRUNKS"));
    // The site has no TRK device, so the warning stands under the TRUNKS title in place of the
    // table; the next check confirms that the table's heading is gone too.
    EXPECT_TRUE(has(text, "WARNING - NO TRUNKS HAVE BEEN SET"));
    EXPECT_FALSE(has(text, "Trunk Name"));

    // This setting stays for the rest of the test, so the modules in the loop below are also run
    // with it.
    context_.RegistryData->Version = "Cisco";
    text = render("TCiscoHostDataMod", "host-cisco");
    EXPECT_TRUE(has(text, "5555\\s+tagE"));
    EXPECT_TRUE(has(text, "6666\\s+tagM"));
    // Queue QUE000001 was given the two DDI filters expected above. The digits of the CLI filter,
    // which the configuration report does print, must not appear in this one.
    EXPECT_FALSE(has(text, "0123")); // the CLI filter
    // The overflow of Reception has the code OFNAG, which Reason_Codes describes as "Overflow - No
    // Agents". For this console queue the report says "No Operators", and the next check makes
    // sure the stored wording appears nowhere.
    EXPECT_TRUE(has(text, "Reception\\s+Overflow - No Operators\\s+2004"));
    EXPECT_FALSE(has(text, "Overflow - No Agents"));
    EXPECT_TRUE(has(text, "CTI Port\\s+4001\\s+On"));

    for (const char* module : {"TAlcatelHostDataMod", "TNetworkAlchemyHostDataMod", "THostDataMod"}) {
        text = render(module, std::string("host-") + module);
        EXPECT_TRUE(has(text, "GATEWAY MAIN DEVICE GROUP VIRTUAL DEVICES")) << module;
    }
    // At this point text holds the last module of the loop, THostDataMod, so this line is checked
    // for that one alone. Reordering the list would change what is tested.
    EXPECT_TRUE(has(text, "Primary\\s+4001\\s+v107"));
}

TEST_P(AdminReports, TheWarningsReportListsEachFindingOnce) {
    std::string text = render("TWarningReportDataMod", "warnings");
    EXPECT_TRUE(has(text, "VEL PLEXA WARNINGS REPORT"));
    EXPECT_TRUE(has(text, "Type\\s+Name\\s+Severity\\s+Description"));
    // The two are v201 and NoSkillQ. Night service is checked for ACDQ queues only, so Reception,
    // a CNSLQ queue whose single overflow is OFNAG, does not raise the count.
    EXPECT_EQ(count(text, "No night service destination set"), 2);
    EXPECT_TRUE(has(text, "ACD - Queue\\s+v201\\s+Warning\\s+No night service destination set"));
    EXPECT_TRUE(has(text, "ACD - Queue\\s+NoSkillQ\\s+Warning\\s+No night service destination set"));
    // Lonely and SysSkill both have no agents. The first has System_Skill "N" and is reported; the
    // second has "Y" and is passed over.
    EXPECT_TRUE(has(text, "ACD - Skill\\s+Lonely"));
    EXPECT_FALSE(has(text, "SysSkill"));
    // Takes both conditions: CTTrunkConfigRequired is on and no device has the type TRK.
    EXPECT_TRUE(has(text, "Console - General\\s+Trunks\\s+Error\\s+No trunks defined"));
    EXPECT_FALSE(has(text, "No hunt group head device set"));

    exec("UPDATE Default_Details SET Main_Device_Group = ''");
    text = render("TWarningReportDataMod", "warnings-head-on");
    EXPECT_TRUE(has(text, "Hunt Group Head Device\\s+Error\\s+No hunt group head device set"));
    // The empty device group stays in the database and only the switch changes, so the finding can
    // disappear for no other reason.
    context_.RegistryData->ShowHuntGroupHeadNo = false;
    text = render("TWarningReportDataMod", "warnings-head-off");
    EXPECT_FALSE(has(text, "No hunt group head device set"));

    // A clean database prints the headings alone: no end line in the detail area.
    for (const char* table : {"Agent_Details", "Queue_Details", "Skill_Details"})
        exec(std::string("DELETE FROM ") + table);
    // Fills each default that Print looks at with a value that passes: the redirection type is not
    // RNONE, the delay is not 0, and the rest are not blank. A new check on the defaults needs its
    // column added here.
    exec("UPDATE Default_Details SET Main_Device_Group = 'GW1', Default_Redirection_Type = 'RDEV', "
         "Voice_Mail_FWD_Dest = '5000', Default_Forward_Delay = 10, Voice_Location = '6000', "
         "IQP_Threshold_Message_ID = 'M1', EAT_Min_Threshold_Message_ID = 'M2', "
         "EAT_Max_Threshold_Message_ID = 'M3'");
    // GWY and TRK answer the two device checks. The references are built from the type, giving
    // DGWY and DTRK, so they differ from each other and from those of the set-up.
    for (const char* type : {"GWY", "TRK"})
        exec(std::string("INSERT INTO Main_Device_Group_List (Device_Unique_Ref, Device_Type) VALUES ('D") +
             type + "', '" + type + "')");
    text = render("TWarningReportDataMod", "warnings-clean");
    EXPECT_TRUE(has(text, "Type\\s+Name\\s+Severity\\s+Description"));
    EXPECT_FALSE(has(text, "End of Report"));
    // The search is case-sensitive, so the WARNINGS in the report's title does not match.
    EXPECT_FALSE(has(text, "Error|Warning"));
}

TEST_P(AdminReports, AMissingTableSaysTheReportHasNoInformation) {
    exec("DROP TABLE Page_Group");
    // The module is run directly because render expects a printed report. One table that cannot be
    // read stops the whole report: nothing is printed, no page is made and one message is left.
    const auto report = MakeReportModule("TReportDataModule");
    report->RunReport(*context_.RegistryData);
    EXPECT_FALSE(report->Printed());
    // Comparing the whole list also proves that the message comes once and alone.
    EXPECT_EQ(messages_.texts, std::vector<std::string>{kReportNoInformation});
    EXPECT_EQ(TReportPages(report->Report()).PageCount(), 0);
}

TEST_P(AdminReports, TheReportsMenuShowsThePreview) {
    TQdxConfigurationForm form(context_, *registry_);
    form.show();
    bool shown = false;
    // Queued before the menu item is triggered, because the preview is modal and trigger does not
    // return until it closes. The timer fires inside the preview's own event loop, where the
    // checks can reach it as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* preview = dynamic_cast<TReportPrvForm*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        shown = true;
        EXPECT_EQ(preview->windowTitle().toStdString(), "Vel Plexa Configuration Report - Print Preview");
        // While the preview is open the main window carries the report's caption; the check after
        // the trigger shows that it goes back to kAdminCaption.
        EXPECT_EQ(form.windowTitle().toStdString(), "CT Vel Plexa Configuration Report");
        ASSERT_NE(preview->Pages(), nullptr);
        EXPECT_GT(preview->Pages()->PageCount(), 3);
        EXPECT_EQ(preview->CurrentPage(), 1);
        platform::ui::saveScreenshot(*preview,
                                     std::string("report-preview-") + (postgres() ? "PostgreSQL" : "SQLite"));
        // Closing the preview ends its event loop and lets trigger return. Without this click the
        // test would hang.
        preview->spbPreviewClose->click();
    });
    form.Item("Vel Plexa Configuration Report")->trigger();
    // If no preview opens, the queued checks may never run and so could not fail. This flag turns
    // that case into a failure.
    EXPECT_TRUE(shown);
    EXPECT_EQ(form.windowTitle().toStdString(), kAdminCaption);
    // The search stops at the opening bracket because the date and time after it differ on every
    // run.
    EXPECT_NE(readFile("AdminLogs.txt").find("Reports() -> ACD Configuration Report  Date/Time("),
              std::string::npos);
}

// Runs each TEST_P of this class once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, AdminReports, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         testing::engineName);

TEST(AdminReportRules, FieldsFormatByTheirRules) {
    // MsTime takes milliseconds, so "95000" is 95 s or 00:01:35, while OverflowData takes seconds,
    // so "75" is 00:01:15. Both give 100:00:00 for 100 hours, from 360000000 and 360000. Zero
    // differs: MsTime prints 00:00:00 and OverflowData nothing, though both turn unreadable text
    // into 00:00:00. YesNo trims but is case-sensitive: " Y " is "Yes" and "y" is blank. It also
    // tells empty text, "No", from null, which is blank.
    struct Case {
        std::string got, want;
    } cases[] = {
        {MsTime(std::string("95000")), "00:01:35"},
        {MsTime(std::string("0")), "00:00:00"},
        {MsTime(std::nullopt), "00:00:00"},
        {MsTime(std::string("x")), "00:00:00"},
        {MsTime(std::string("360000000")), "100:00:00"},
        {OverflowData(std::string("0")), ""},
        {OverflowData(std::string("75")), "00:01:15"},
        {OverflowData(std::string("abc")), "00:00:00"},
        {OverflowData(std::string("360000")), "100:00:00"},
        {YesNo(std::string("y")), ""},
        {YesNo(std::string(" Y ")), "Yes"},
        {YesNo(std::string("")), "No"},
        {YesNo(std::nullopt), ""},
        {OnOff(std::string("N")), "Off"},
        {DeviceOption(std::string("DCUSR")), "User Preference"},
        {DeviceOption(std::string("XX")), "None Set"},
        {SkillLevel(std::string("5")), "Medium"},
        {ContactPermission(std::nullopt), "Not Set"},
        {ContactPermission(std::string("N")), "No"},
        {BlankAsNoneSet(std::string("  ")), "None set"},
        {DistributionString("Y", "L"), "Skill Level - Longest Waiting"},
        {DistributionString("N", "X"), ""},
    };
    // All results were computed while the table was built, and EXPECT goes on after a mismatch, so
    // one run shows each rule that fails.
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(AdminReportRules, ADetailListThatCannotBeNarrowedIsEmptyAndMarked) {
    // The keys are in lower case, as ReadRows stores them, because lookups lower the requested
    // name. The second key has a trailing space, so finding it with "Q2" proves that stored values
    // are trimmed before the comparison.
    const std::vector<ReportRow> rows{{{"queue_unique_ref", std::string("Q1")}, {"name", std::string("a")}},
                                      {{"queue_unique_ref", std::string("Q2 ")}, {"name", std::string("b")}}};
    const Narrowed q2 = Narrow(rows, "Queue_Unique_Ref", "Q2");
    // ASSERT stops here on an empty result, since calling front on an empty vector is undefined.
    // The pointer used next refers into rows above.
    ASSERT_EQ(q2.Rows.size(), 1u);
    EXPECT_EQ(Col(*q2.Rows.front(), "name"), "b");
    // A key column the list lacks: nothing, marked, never another record's rows.
    const Narrowed failed = Narrow(rows, "Agent_Unique_Ref", "Q1");
    EXPECT_TRUE(failed.Failed);
    EXPECT_TRUE(failed.Rows.empty());
    // A key holding a quote is a value like any other.
    const std::vector<ReportRow> quoted{{{"queue_unique_ref", std::string("Q'1")}}};
    EXPECT_EQ(Narrow(quoted, "Queue_Unique_Ref", "Q'1").Rows.size(), 1u);
}

TEST(AdminReportPreview, ZoomsPagesAndStopsPrintingOnClose) {
    ReportDocument doc;
    doc.Title = "VEL PLEXA CONFIGURATION REPORT";
    doc.ReportCode = "Report Code: CF02";
    doc.ProductName = "Router";
    doc.CompanyName = "Acme Ltd";
    ReportWriter out(doc);
    // Each turn starts with a page break, yet four pages are expected in all, so the break before
    // the first section must not leave an empty page.
    for (int page = 1; page <= 4; ++page) {
        out.PageBreak();
        out.Title("Section " + std::to_string(page), true);
        out.Field("Caption", "Value " + std::to_string(page));
    }
    TReportPrvForm preview;
    preview.SetReport(doc);
    preview.show();
    preview.activateWindow();
    // The focus change and key presses below need an active window, so the test stops here if the
    // window system does not grant one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    ASSERT_EQ(preview.Pages()->PageCount(), 4);
    EXPECT_TRUE(preview.spbPreviewWhole->isChecked());
    preview.LastPage();
    EXPECT_EQ(preview.mskPreviewPage->text().toStdString(), "4");
    // Back to page 1, where the page-down key below starts from.
    preview.FirstPage();

    preview.mskPreviewPercentage->setFocus();
    // Selecting the old text makes the typed digits replace it; otherwise 250 would be added to
    // the percentage already shown.
    preview.mskPreviewPercentage->selectAll();
    QTest::keyClicks(preview.mskPreviewPercentage, "250");
    QTest::keyClick(preview.mskPreviewPercentage, Qt::Key_Return);
    EXPECT_EQ(preview.ZoomPercentage(), 250);
    // A typed zoom belongs to none of the three preset buttons, so none may stay pressed, not even
    // the one that was on at the start.
    EXPECT_FALSE(preview.spbPreviewWhole->isChecked());
    EXPECT_FALSE(preview.spbPreviewWidth->isChecked());
    EXPECT_FALSE(preview.spbPreview100Percent->isChecked());
    EXPECT_EQ(preview.mskPreviewPercentage->text().toStdString(), "250 %");
    preview.spbPreview100Percent->click();
    EXPECT_EQ(preview.ZoomPercentage(), 100);
    EXPECT_TRUE(preview.spbPreview100Percent->isChecked());
    // Page-down is sent to the form itself together with Ctrl and moves on by one page, from 1 to
    // 2.
    QTest::keyClick(&preview, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(preview.CurrentPage(), 2);
    preview.spbPreviewWhole->click();
    platform::ui::saveScreenshot(preview, "report-preview-whole-page");

    // "Close" while printing stops the printing and leaves the preview open.
    const std::filesystem::path printed = std::filesystem::path(REPORT_PAGES_DIR) / "printed.pdf";
    std::filesystem::create_directories(printed.parent_path());
    // Both calls set up the same shared printer. With PDF output and a file name, the print button
    // below writes a file and needs no real printer.
    platform::ui::programPrinter().setOutputFormat(QPrinter::PdfFormat);
    platform::ui::programPrinter().setOutputFileName(QString::fromStdString(printed.string()));
    // Queued before the print button is clicked, so that it fires while the pages are being
    // printed. This works only because printing lets events through; Busy and the disabled page
    // field confirm the moment.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(preview.Busy());
        EXPECT_FALSE(preview.mskPreviewPage->isEnabled());
        preview.spbPreviewClose->click();
    });
    preview.spbPreviewPrint->click();
    // The click on the print button returns when printing has ended, so the state can be checked
    // at once: idle again, still visible, and the page field enabled.
    EXPECT_FALSE(preview.Busy());
    EXPECT_TRUE(preview.isVisible());
    EXPECT_TRUE(preview.mskPreviewPage->isEnabled());
    EXPECT_EQ(preview.StatusBar->currentMessage().toStdString(), "Printing cancelled");
    // The same button closes the window now that nothing is being printed.
    preview.spbPreviewClose->click();
    EXPECT_FALSE(preview.isVisible());
}

} // namespace
} // namespace admin
