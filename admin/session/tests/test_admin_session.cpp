// An administrator's session from nothing, through the program's own views offscreen: log on,
// make the configuration and logging databases (SQLite files or a PostgreSQL server), add what a
// site starts with in each editor and save; then a process of its own reads the databases back
// and every row, reference and field entered must be there. The same on the demo site
// tools/admin-demo makes, and the directory's export imported into an empty database.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../../editors/tests/editor_form_fixture.h"
#include "admin/app/db_options_forms.h"
#include "admin/app/main_form.h"
#include "admin/base/admin_context.h"
#include "admin/base/registry_data.h"
#include "admin/frame/ui_messages.h"
#include "admin/gateway/ctgateway_directory_form.h"
#include "admin/gateway/ctgateway_form.h"
#include "admin/import/dir_import_form.h"
#include "admin/paging/paging_messages_form.h"
#include "admin/queues/acd_editor.h"
#include "admin/queues/acd_editor_form.h"
#include "admin/queues/business_hours_form.h"
#include "admin/queues/console_editor_form.h"
#include "admin/queues/web_editor_form.h"
#include "admin/sql/db_settings.h"
#include "admin/users/code_editor_forms.h"
#include "admin/users/user_cfg_form.h"
#include "admin/voice/sqr_config_form.h"
#include "admin/voice/voice_script.h"
#include "db_test_support.h"
#include "platform/charset.h"
#include "platform/registry.h"
#include "platform/testing/european_names.h"
#include "platform/ui_controls.h"
#include "platform/ui_loop.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_table_view.h"
#include "platform/ui_text.h"
#include "platform/ui_views.h"
#include "running_clock.h"
#include "serverlink/scramble.h"
#include "voicehub_kit.h"

namespace admin {
namespace {

namespace fs = std::filesystem;
using platform::ui::ModalResult;

// The three starting points of a test. SQLite and PostgreSQL begin with no database and the test
// makes its own; Demo begins with the databases of the demo site. The helpers below ask only
// whether the value is PostgreSQL, so Demo takes the file-engine branches too.
enum class Start { SQLite, PostgreSQL, Demo };

// Gives gtest the suffix of each parameterised test. gtest accepts only letters, digits and
// underscores there and wants the names unique within a suite, so a new Start value needs a name
// of its own here or it would be reported as "DemoSite".
std::string startName(const ::testing::TestParamInfo<Start>& info) {
    return info.param == Start::SQLite       ? "SQLite"
           : info.param == Start::PostgreSQL ? "PostgreSQL"
                                             : "DemoSite";
}

// What a new process must read back: a query's rows (columns joined by "|", rows by ";") and what
// they must be. "{NAME}" stands for a reference (three capitals and six digits): one name is one
// reference wherever it stands, two names are two references.
struct Check {
    std::string sql, expected;
};
// The order counts: all checks are matched against one shared map, so the first check that uses a
// name binds it and later ones must show the same reference. {ORDERS} is bound by the Orders queue
// row, and the Default_Details row must then hold that same value. Each query has to stay on one
// line, because the reader takes one query a line; the adjacent literals join without a line
// break. A new row that enterSite causes in a table of kReferences needs a name here, or the test
// reports it as not named.
std::vector<Check> sessionChecks() {
    // Finds the contact by the extension typed for it, since its reference is not known
    // beforehand. The text carries its own parentheses because it is appended straight after IN.
    const std::string contact =
        "(SELECT Contact_Unique_Ref FROM Contact_Numbers WHERE Device_Number = '2404')";
    // Where a query can give several rows, its ORDER BY fixes their order, as the rows are
    // compared as one text. The paired queue rows check the link both ways: {ORDERS} ends with
    // {ORDERSCALL}, and {ORDERSCALL} ends with {ORDERS}. An empty column shows as nothing between
    // two bars, while a null would read "<null>" and fail.
    return {
        {"SELECT Skill_Unique_Ref, Skill_Description, Skill_Process_Type, System_Skill FROM Skill_Details "
         "WHERE "
         "Skill_Name = 'Billing'",
         "{BILLING}|Accounts desk|TEL|N"},
        {"SELECT Skill_Unique_Ref, Skill_Description, Skill_Process_Type, System_Skill FROM Skill_Details "
         "WHERE "
         "Skill_Name = 'Chat'",
         "{CHAT}|Web chat|INT|N"},
        {"SELECT Queue_Unique_Ref, Queue_Type, Queue_Location, Queue_Process_Type, Queue_Unique_Link FROM "
         "Queue_Details WHERE Queue_Name IN ('Orders', 'Orders Call Queue') ORDER BY Queue_Name",
         "{ORDERS}|ACDQ|2200|TEL|{ORDERSCALL};{ORDERSCALL}|CALLQ||TEL|{ORDERS}"},
        {"SELECT Queue_Unique_Ref, Queue_Type, Queue_Location, Queue_Process_Type, Queue_Unique_Link FROM "
         "Queue_Details WHERE Queue_Name IN ('Front Desk', 'Front Desk Call Queue') ORDER BY Queue_Name",
         "{DESK}|CNSLQ|2300|TEL|{DESKCALL};{DESKCALL}|CALLQ||TEL|{DESK}"},
        {"SELECT Queue_Unique_Ref, Queue_Type, Queue_Location, Queue_Process_Type, Queue_Unique_Link FROM "
         "Queue_Details WHERE Queue_Name IN ('Web Orders', 'Web Orders Call Queue') ORDER BY Queue_Name",
         "{WEB}|INTRQ||INT|{WEBCALL};{WEBCALL}|CALLQ||INT|{WEB}"},
        {"SELECT Queue_Unique_Ref, Queue_Type, Queue_Location, Queue_Process_Type, Queue_Unique_Link FROM "
         "Queue_Details WHERE Queue_Name IN ('Help Desk', 'Help Desk Call Queue') ORDER BY Queue_Name",
         "{HELP}|AUTO|2500|TEL|{HELPCALL};{HELPCALL}|CALLQ||TEL|{HELP}"},
        {"SELECT Queue_Unique_Ref, Message_Type, Message_Unique_Ref FROM Queue_Messages WHERE "
         "Message_Unique_Ref = 'SCR000005'",
         "{HELP}|SCRPT|SCR000005"},
        // A console queue and a voice session each take a system skill made with them.
        {"SELECT Skill_Unique_Ref, Skill_Description, Skill_Process_Type, System_Skill FROM Skill_Details "
         "WHERE Skill_Name = 'System' ORDER BY Skill_Description",
         "{SYSTEM}|Front Desk System Skill|TEL|Y;{HELPSKILL}|System skill||Y"},
        {"SELECT s.Queue_Unique_Ref, s.Skill_Unique_Ref FROM Queue_Skills s JOIN Queue_Details q ON "
         "q.Queue_Unique_Ref = s.Queue_Unique_Ref WHERE q.Queue_Name IN ('Orders', 'Front Desk', 'Web "
         "Orders', "
         "'Help Desk') ORDER BY q.Queue_Name",
         "{DESK}|{SYSTEM};{HELP}|{HELPSKILL};{ORDERS}|{BILLING};{WEB}|{CHAT}"},
        {"SELECT f.Queue_Unique_Ref, f.Filter_Unique_Ref, f.Filter_Type, i.Filter_Item_Unique_Ref, "
         "i.Filter_Data "
         "FROM Queue_Filters f JOIN Queue_Filter_Items i ON i.Filter_Unique_Ref = f.Filter_Unique_Ref WHERE "
         "i.Filter_Data IN ('2200', '2300', '2500') ORDER BY i.Filter_Data",
         "{ORDERS}|{FILTER1}|QUEM|{ITEM1}|2200;{DESK}|{FILTER2}|QUEM|{ITEM2}|2300;{HELP}|{FILTER4}|QUEM|{"
         "ITEM4}|"
         "2500"},
        {"SELECT Agent_Unique_Ref, Login_Type, Full_Name, External_Prefix, Remote_Number, Password FROM "
         "Agent_Details WHERE Login_Name = 'ALEE'",
         "{ANN}|AGT|Ann Lee|LOCALNONIPAGENT|2401|" + serverlink::ScrambleText("SECRET")},
        {"SELECT Reason_Unique_Ref, Reason_Type, Reason_Description FROM Reason_Codes WHERE Reason_Code = "
         "'NIGHT'",
         "{NIGHT}|OOT|Night service"},
        {"SELECT BH_Template_Ref, BH_Template_Type, Default_Template FROM Out_Of_Hours_Templates WHERE "
         "BH_Template_Desc = 'Weekend'",
         "{WEEKEND}|CALL|Y"},
        {"SELECT Break_Template_Item_Ref, Break_Template_Ref, Reason_Unique_Ref, Break_Type, Day_Desc, "
         "Break_From_Time, Break_To_Time, Destination, Dest_Type FROM Out_Of_Hours_Template_Items WHERE "
         "Destination = '5002'",
         "{WEEKENDBREAK}|{WEEKEND}|{NIGHT}|DAY|Tuesday|1899-12-30 09:00:00.000|1899-12-30 "
         "10:00:00.000|5002|RDEV"},
        // The template's break copied into the console queue.
        {"SELECT h.BH_Unique_Ref, h.Queue_Unique_Ref, d.BHI_Unique_Ref, d.Reason_Unique_Ref, d.From_Time, "
         "d.To_Time, d.Destination_Type FROM Out_Of_Hours h JOIN Out_Of_Hours_Details d ON d.BH_Unique_Ref = "
         "h.BH_Unique_Ref WHERE d.Destination = '5002'",
         "{DESKHOURS}|{DESK}|{DESKBREAK}|{NIGHT}|1899-12-30 09:00:00.000|1899-12-30 10:00:00.000|RDEV"},
        {"SELECT Default_Redirection_Type, Default_Redirection_Dest, Default_BHDevice_Type, "
         "Default_BHDevice_Number FROM Default_Details",
         "RQUE|{ORDERS}|RDEV|7000"},
        // The gateway's default queue routes what no other queue takes.
        {"SELECT f.Queue_Unique_Ref, f.Filter_Unique_Ref, i.Filter_Item_Unique_Ref, i.Route_Tag FROM "
         "Queue_Filters f JOIN Queue_Filter_Items i ON i.Filter_Unique_Ref = f.Filter_Unique_Ref WHERE "
         "f.Filter_Type = 'NOQM'",
         "{ORDERSCALL}|{FILTER3}|{ITEM3}|Default destination routing"},
        {"SELECT Contact_Unique_Ref, Contact_Type FROM Contact_Header WHERE Contact_Unique_Ref IN " + contact,
         "{DORA}|INTNL"},
        {"SELECT i.Contact_Item_Ref, i.Contact_Unique_Ref, p.Property_Name, i.Property_Data FROM "
         "Contact_Items i "
         "JOIN Contact_Properties p ON p.Contact_Property_Ref = i.Contact_Property_Ref WHERE "
         "i.Contact_Unique_Ref IN " +
             contact + " ORDER BY p.Property_Name",
         "{DORA1}|{DORA}|COMPANY_NAME|Acme Ltd;{DORA2}|{DORA}|FIRST_NAME|Dora;{DORA3}|{DORA}|FULL_NAME|Dora "
         "Green;{DORA4}|{DORA}|LAST_NAME|Green"},
        {"SELECT Number_Unique_Ref, Contact_Unique_Ref, Device_Number, Device_Type FROM Contact_Numbers "
         "WHERE "
         "Contact_Unique_Ref IN " +
             contact + " ORDER BY Device_Type",
         "{EXTENSION}|{DORA}|2404|INTNL;{MOBILE}|{DORA}|07700 900123|MOBLE"},
        {"SELECT Directory_Group_Unique_Ref, Directory_Group_Description, Directory_Group_Type FROM "
         "Directory_Groups WHERE Directory_Group_Name = 'Warehouse'",
         "{WAREHOUSE}|Goods in|PAGE"},
        // The directory's own group, made with its first contact.
        {"SELECT Directory_Group_Unique_Ref, Directory_Group_Description, Directory_Group_Type FROM "
         "Directory_Groups WHERE Directory_Group_Name = 'Default'",
         "{DIRECTORY}|Default Directory Group|"},
    };
}

// The references of the tables: those held before the session are all still there, and the new
// ones are those the checks name.
const std::pair<const char*, const char*> kReferences[] = {
    {"Skill_Details", "Skill_Unique_Ref"},
    {"Queue_Details", "Queue_Unique_Ref"},
    {"Agent_Details", "Agent_Unique_Ref"},
    {"Reason_Codes", "Reason_Unique_Ref"},
    {"Out_Of_Hours_Templates", "BH_Template_Ref"},
    {"Out_Of_Hours_Template_Items", "Break_Template_Item_Ref"},
    {"Out_Of_Hours", "BH_Unique_Ref"},
    {"Out_Of_Hours_Details", "BHI_Unique_Ref"},
    {"Queue_Filters", "Filter_Unique_Ref"},
    {"Queue_Filter_Items", "Filter_Item_Unique_Ref"},
    {"Contact_Header", "Contact_Unique_Ref"},
    {"Contact_Items", "Contact_Item_Ref"},
    {"Contact_Numbers", "Number_Unique_Ref"},
    {"Directory_Groups", "Directory_Group_Unique_Ref"},
};

// Matches the rows read against the expected text: the references its names stand for, or why
// not.
bool matchRows(const std::string& expected, const std::string& read, std::map<std::string, std::string>& refs,
               std::string& why) {
    // The name pattern captures what stands between the braces, such as ORDERS or FILTER1. The
    // reference pattern is anchored, so a reference must start exactly where the preceding literal
    // text ended and is not searched for further along the row.
    static const std::regex name(R"(\{([A-Z0-9]+)\})"), reference("^[A-Z]{3}[0-9]{6}");
    // Two positions advance separately: "at" in the text read and "from" in the expected text.
    // They drift apart because a name and its reference differ in length: {CHAT} takes six
    // characters, its reference nine.
    size_t at = 0;
    std::sregex_iterator it(expected.begin(), expected.end(), name), end;
    size_t from = 0;
    for (; it != end; ++it) {
        // The fixed text between the previous name and this one. It is empty when the expected
        // text begins with a name, and an empty literal matches at once.
        const std::string literal = expected.substr(from, size_t(it->position()) - from);
        // "at" moves only over text already matched, so it cannot pass the end of the text read
        // and compare does not throw. If fewer characters remain than the literal has, the
        // comparison is simply unequal.
        if (read.compare(at, literal.size(), literal) != 0)
            return why = "differs at " + std::to_string(at), false;
        at += literal.size();
        std::smatch ref;
        // A named string rather than a temporary: the match keeps iterators into it, and they are
        // read again below through ref.str() and ref.length().
        const std::string rest = read.substr(at);
        if (!std::regex_search(rest, ref, reference))
            return why = "no reference at " + std::to_string(at), false;
        // emplace leaves an existing entry alone, so "held" is the reference the name was first
        // bound to, whether in this row or in an earlier check. A different reference now means
        // one name stands for two rows.
        const auto [held, added] = refs.emplace((*it)[1].str(), ref.str());
        if (held->second != ref.str())
            return why = "{" + held->first + "} is " + held->second + " and " + ref.str(), false;
        at += ref.length();
        // Continues after the closing brace. For "{BILLING}|Accounts desk" the name spans 0 to 9,
        // so the next literal or the tail starts at 9, with the bar.
        from = size_t(it->position() + it->length());
    }
    // The text after the last name must equal all that is left of the text read, so an extra row
    // or column fails here. With no name in the expected text, the whole of both is compared at
    // this point.
    if (read.substr(at) != expected.substr(from))
        return why = "differs at " + std::to_string(at), false;
    return true;
}

// The internal contacts with a name (the import refuses a row without one) as the export and the
// import must agree on them: each one's fields and numbers, without its references.
constexpr const char* kContactsSql =
    "SELECT h.Contact_Type, p.Property_Name, i.Property_Data FROM Contact_Header h JOIN Contact_Items i ON "
    "i.Contact_Unique_Ref = h.Contact_Unique_Ref JOIN Contact_Properties p ON p.Contact_Property_Ref = "
    "i.Contact_Property_Ref WHERE h.Contact_Type = 'INTNL' ORDER BY 1, 2, 3";
// The inner selection keeps contacts with at least one row in Contact_Items, so that the numbers
// listed belong to contacts that can also appear in kContactsSql. Sorting by both columns makes
// the two databases comparable as plain text, whatever order their rows were written in.
constexpr const char* kNumbersSql =
    "SELECT n.Device_Type, n.Device_Number FROM Contact_Numbers n JOIN "
    "Contact_Header h ON h.Contact_Unique_Ref "
    "= n.Contact_Unique_Ref WHERE h.Contact_Type = 'INTNL' AND h.Contact_Unique_Ref IN (SELECT "
    "Contact_Unique_Ref FROM Contact_Items) ORDER BY 1, 2";

// The rows of each query as a new process (read-rows) reads them from the kind's data source.
std::vector<std::string> readInNewProcess(const std::vector<std::string>& queries, const std::string& dsn,
                                          const std::string& login, const std::string& folder) {
    // Written into the test's own folder and replaced on each call, so a call sees only its own
    // queries.
    const std::string input = folder + "/queries.txt";
    {
        // The inner block closes the stream, which flushes the queries to the file before the
        // reader starts on it.
        std::ofstream out(input);
        for (const std::string& q : queries)
            out << q << "\n";
    }
    // The reader insists on exactly two arguments, so the login is passed even when it is empty,
    // as it is for the file engine.
    const platform::db::testing::CommandResult r =
        platform::db::testing::runCommand({READ_ROWS_PROGRAM, dsn, login}, 60000, input);
    // The reader ends with 1 when it cannot open the data source and with 2 for wrong arguments. A
    // query that fails does not change the exit code: its "!" line becomes the query's result and
    // shows up where the caller compares it.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> out;
    std::string block;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        // A "." closes one query's block, even when it had no rows, so result i belongs to query
        // i. An empty table therefore gives an empty text and does not shift the results after it.
        if (line == ".") {
            out.push_back(block);
            block.clear();
        } else {
            // Puts ";" between rows and not before the first: the lines "A|1" and "B|2" become
            // "A|1;B|2", the form the checks are written in.
            block += (block.empty() ? "" : ";") + line;
        }
    }
    EXPECT_EQ(out.size(), queries.size()) << r.output;
    // Callers index the result by query number without looking at its size. If the reader stopped
    // early, the missing results become empty texts, so the failure above is reported and the
    // index stays within range.
    out.resize(queries.size());
    return out;
}

// Must be called before the click that opens the dialog: a modal dialog runs its own event loop
// and the click does not return until it closes. The zero timer fires inside that loop. The action
// is copied into the timer, but what it captures by reference must still be alive when the loop
// runs.
void whenDialog(std::function<void(QDialog&)> act) {
    QTimer::singleShot(0, [act] {
        // The pointer is null when the click opened no modal dialog or something other than a
        // QDialog. The ASSERT then leaves just this lambda, and the code that queued it carries
        // on.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

// A data root of its own for the program: an installation's settings (tools/admin-keys) with the
// schema scripts beside them, or the demo site admin-demo makes on them.
class SessionSite : public ::testing::TestWithParam<Start> {
protected:
    // Builds the site from the bottom up: the root is emptied, the settings are put in it, then
    // either the demo site or the schema scripts, and only then is the registry object made and
    // the context pointed at it. The voice settings come last, as they need the registry open for
    // writing and the hub's port. A fatal failure here makes gtest skip the test body.
    void SetUp() override {
        // One root for the process, emptied for each test: the driver manager keeps what it read
        // of its ini files for a while, by path.
        const std::string root = folder_.path();
        for (const auto& entry : fs::directory_iterator(root))
            fs::remove_all(entry.path());
        // The single quotes keep a path with spaces in one argument. Standard output is discarded
        // but standard error still reaches the test log, so a failing script leaves its message
        // there.
        ASSERT_EQ(std::system(("'" + std::string(ADMIN_KEYS_SCRIPT) + "' '" + root + "' >/dev/null").c_str()),
                  0);
        if (demo())
            ASSERT_EQ(
                std::system(("'" + std::string(ADMIN_DEMO_PROGRAM) + "' '" + root + "' >/dev/null").c_str()),
                0);
        else // the installation puts the schema scripts beside the program
            for (const char* script : {"CREATE.QDX", "STATIC.QDX", "LOG.QDX", "STATIC2.QDX"})
                fs::copy_file(fs::path(ADMIN_SCHEMA_DIR) / script, fs::path(root) / script);
        // The web editor writes its phrase file into the working folder.
        previous_ = fs::current_path();
        // The working folder belongs to the whole process, so the old one is kept first and
        // TearDown puts it back.
        fs::current_path(root);
        // A new object for each test, since the root with its file has just been emptied. The
        // context gets a bare pointer to it, so registry_ has to stay in place for as long as the
        // context is used.
        registry_ = std::make_unique<platform::Registry>(fs::path(root) / "registry.txt");
        context_.ProgramFolder = root;
        context_.Registry = registry_.get();
        context_.MainLoop = &loop_;
        // The voice editor's server, one for the program; no telephone lines.
        if (!hub_) {
            // Started by the first test that finds hub_ empty and kept for the ones after it. Its
            // files lie in a folder of their own, outside the root that is emptied for each test.
            hub_ = std::make_unique<voicehub_testing::VoiceHubProgram>(hubFolder_.path() + "/root");
            ASSERT_TRUE(hub_->Start());
        }
        ::setenv("CALLPLEXA_LIBDIR", VOICE_TEST_LIBDIR, 1);
        writeKey("Configuration\\Defaults", "Voice Server Name", "127.0.0.1");
        // The port is stored as a number, so it cannot go through writeKey, which writes text. It
        // is written again for each test, because the settings went with the old root, and it
        // comes from the running hub rather than from a fixed value.
        registry_->openKey(std::string(kRegistryBase) + "\\Configuration\\Defaults", true);
        registry_->writeDword("Voice Server Port", hub_->Port());
        registry_->closeKey();
    }
    // Without this the next SetUp would take the emptied root for the folder to return to.
    void TearDown() override { fs::current_path(previous_); }
    // Ends the voice server with the suite instead of leaving it to the destruction of statics at
    // exit. hub_ is null afterwards, so a later SetUp that finds it so starts another.
    static void TearDownTestSuite() { hub_.reset(); }
    // Takes the key relative to kRegistryBase. The key is closed again after the one value, so no
    // call depends on a key an earlier one left open.
    void writeKey(const std::string& key, const std::string& name, const std::string& value) {
        registry_->openKey(std::string(kRegistryBase) + "\\" + key, true);
        registry_->writeString(name, value);
        registry_->closeKey();
    }

    bool demo() const { return GetParam() == Start::Demo; }
    // False for Demo as well, which therefore logs in with an empty login and makes its new
    // databases as files.
    bool postgres() const { return GetParam() == Start::PostgreSQL; }

    // Static, so the paths stay the same for the whole process while the contents change from test
    // to test.
    static inline platform::db::testing::TempDir folder_{"adminsession"}, hubFolder_{"adminsessionhub"};
    // Runs during static initialisation, before main and so before a test can open a database. The
    // comma operator turns the two setenv calls into one initialiser. It reads folder_, so it has
    // to stay declared after it.
    static inline const bool iniFiles_ = (::setenv("ODBCINI", (folder_.path() + "/odbc.ini").c_str(), 1),
                                          ::setenv("ODBCSYSINI", folder_.path().c_str(), 1), true);
    fs::path previous_;
    std::unique_ptr<platform::Registry> registry_;
    platform::ui::QtLoop loop_;
    // Holds the addresses of registry_ and loop_. Being declared after both, it is destroyed
    // before them.
    TAdminContext context_;
    static inline std::unique_ptr<voicehub_testing::VoiceHubProgram> hub_;
};

// Passed to EditorFormFixture as a template argument, which is why it is a plain function and
// takes what it needs as parameters. enterSite opens the editors, the paging view and the voice
// view by their menu captions.
void addSessionViews(TQdxConfigurationForm& main, TAdminContext& context) {
    AddEditorViews(main, context);
    AddPagingMsgView(main, context);
    AddVoiceView(main, context);
}

// The helpers share one pattern from the fixture. Answers are pushed before the click that raises
// a question, because the click blocks on it. Afterwards asked() gives the messages shown and
// clears them, so each comparison covers just the steps since the previous call. Expecting an
// empty list is thus a check that a step raised no message.
class AdminSession : public testing::EditorFormFixture<SessionSite, addSessionViews> {
protected:
    // The same user name that createDatabase types for a PostgreSQL database, so the reading
    // process logs on as the user who made it.
    std::string login() const { return postgres() ? "tester" : ""; }
    // Ends with a slash, because the database name is appended to it directly. It lies inside the
    // root, so SetUp removes it and a file-engine test starts without it.
    std::string dataFolder() const { return folder_.path() + "/data/"; }

    // Looks a database up by the name in the first column and gives -1 when it is not listed.
    // Callers search again after a step that may change the list instead of keeping an old row
    // number.
    static int rowNamed(TConfigDBOptionsForm& view, const std::string& name) {
        for (int i = 0; i < view.DBListView->rowCount(); ++i)
            if (view.DBListView->cell(i, 0) == name)
                return i;
        return -1;
    }
    // "&New" on the kind's options page with the engine of the test, then "O&pen" when it did
    // not open.
    void createDatabase(const char* item, const std::string& name, const std::string& description) {
        // The caption serves twice: it opens the options page and, compared below, tells whether
        // the logging or the configuration button is to be clicked.
        auto* view = open<TConfigDBOptionsForm>(item);
        ASSERT_NE(view, nullptr);
        const bool log = std::string(item) == "&Log DB...";
        // Queued before the click on New further down. Capturing by reference is sound here
        // because that click returns only after the dialog has closed, while name and description
        // are still in scope.
        whenDialog([&](QDialog& d) {
            // An unchecked cast: the dialog in front at this moment has to be the one for a new
            // database, so no other modal dialog may be opened by the same click.
            auto& f = static_cast<TNewDBForm&>(d);
            if (postgres()) {
                f.EngineCombo->setCurrentIndex(f.EngineCombo->findText(TNewDBForm::kPostgreSQLEngine));
                // For the server engine the path field takes host and port together instead of a
                // folder. The port is asked from the running server.
                f.DBPathEdit->setText(QString::fromStdString(
                    "127.0.0.1:" + std::to_string(platform::db::testing::sharedPostgres().port())));
                f.DBUserNameEdit->setText("tester");
            } else {
                f.DBPathEdit->setText(QString::fromStdString(dataFolder()));
            }
            f.DBNameEdit->setText(QString::fromStdString(name));
            f.DBDescriptionEdit->setText(QString::fromStdString(description));
            f.OKButton->click();
            // A dialog still visible after OK has refused the input. Cancel closes it so that its
            // event loop ends and the test does not hang; the failure then shows below as a
            // database missing from the list.
            if (d.isVisible())
                f.CancelButton->click();
        });
        // Drops the messages of earlier steps, so the comparison after the click sees just those
        // that making the database raises.
        asked();
        std::vector<std::string> questions;
        // The question about the folder comes with the first file database alone. In a SQLite run
        // the configuration database raises it and the logging database does not, as the folder
        // exists by then. The answer is pushed under the same condition, so that none is left over
        // to answer a later, unrelated question.
        if (!postgres() && !fs::exists(dataFolder())) {
            answers_.push(ModalResult::Yes);
            questions.push_back("Directory does not exist. Create it?");
        }
        (log ? view->btnNewLogDb : view->NewButton)->click();
        EXPECT_EQ(asked(), questions);
        int row = rowNamed(*view, name);
        ASSERT_GE(row, 0) << ::testing::PrintToString(asked());
        // A new database may be open already, so OpenButton is used only when the state in the
        // fourth column says otherwise. The button works on the selected row, hence the selection
        // first.
        if (view->DBListView->cell(row, 3) != "Open") {
            view->DBListView->setSelectedRow(row);
            ASSERT_TRUE(view->OpenButton->isEnabled());
            view->OpenButton->click();
        }
        EXPECT_EQ(view->DBListView->cell(rowNamed(*view, name), 3), "Open")
            << ::testing::PrintToString(asked());
        view->OKButtonClick();
        EXPECT_EQ(asked(), std::vector<std::string>{});
    }

    // The gateway's defaults its OK asks for: the default queue (when there are queues) and the
    // break-hours overflow.
    void gatewayDefaults(TCTGatewayForm& gateway, const QString& queue) {
        // An empty queue name skips the default queue, for databases in which no queue has been
        // made. The forward destination is filled in either way; the Default_Details check reads
        // it back as RDEV and 7000.
        clickTab(*gateway.GeneralPageControl, "Default Settings");
        if (!queue.isEmpty()) {
            choose(*gateway.DefaultQueueComboBox, queue);
            gateway.UpdateDefaultQueueButton->click();
        }
        gateway.DefaultForwardDestTypeCombo->setCurrentIndex(
            gateway.DefaultForwardDestTypeCombo->findText("Device"));
        // Typed over the site's own default, where it has one.
        gateway.DefaultForwardDestCombo->setEditText(QString());
        QTest::keyClicks(gateway.DefaultForwardDestCombo, "7000");
        gateway.UpdateDefaultForwardButton->click();
        EXPECT_EQ(asked(), std::vector<std::string>{});
    }
    // Hands back two things: the pages, and through the parameter the form that owns them, which
    // the caller needs to close the view. The pages pointer is good only while that form exists.
    TGatewayDirectoryPages* openDirectory(TCTGatewayForm*& gateway) {
        gateway = open<TCTGatewayForm>("CT &Gateway...");
        // EXPECT with a separate null test, since gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_NE(gateway, nullptr) << ::testing::PrintToString(asked());
        if (gateway == nullptr)
            return nullptr;
        clickTab(*gateway->PageControl1, "Main Directory");
        return gateway->DirectoryPages.get();
    }
    // "E&xport" of the open database's directory into the workbook.
    void exportDirectory(const std::string& workbook) {
        TCTGatewayForm* gateway = nullptr;
        TGatewayDirectoryPages* pages = openDirectory(gateway);
        ASSERT_NE(pages, nullptr);
        // qWaitFor keeps events running while it polls, for up to 20 seconds, which gives the
        // directory time to load. Clicking the button while it is disabled would do nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages->ExportButton->isEnabled(); }, 20000));
        // Two answers in the order they are needed: the file name for the save dialog, then OK for
        // the message that reports success. Both must be waiting before the click.
        answers_.pushSaveFile(workbook);
        answers_.push(ModalResult::Ok);
        pages->ExportButton->click();
        EXPECT_EQ(asked(), std::vector<std::string>{"Contacts exported successfully."});
        // Cancel is enough, because the export changes nothing to be saved, and it avoids the
        // defaults that OK asks for. The line after it checks that the view really closed.
        gateway->CancelButton->click();
        EXPECT_EQ(main_->CurrentView(), nullptr) << ::testing::PrintToString(asked());
    }
    // "&Import" of the workbook through the wizard, matched by its default fields, saved by OK.
    void importDirectory(const std::string& workbook, int contacts) {
        TCTGatewayForm* gateway = nullptr;
        TGatewayDirectoryPages* pages = openDirectory(gateway);
        ASSERT_NE(pages, nullptr);
        bool progressShown = false;
        // The hook is called for each dialog of the import, and the cast picks the steps for the
        // one shown. The timer lets the dialog enter its event loop before anything is clicked,
        // and with the dialog as its context object it is dropped if the dialog is destroyed
        // first.
        pages->OnImportShown = [&](QDialog& dialog) {
            QTimer::singleShot(0, &dialog, [&] {
                if (auto* choice = dynamic_cast<TDataImpSelForm*>(&dialog)) {
                    choice->optWizard->click(); // not the directory server's
                    choice->Button1->click();
                } else if (auto* w = dynamic_cast<TDirectoryImportWizard*>(&dialog)) {
                    w->btnNext->click();
                    w->optExistingFile->click();
                    w->btnNext->click();
                    // Set before the click on Browse, so that the wizard gets the workbook's path
                    // from here instead of from a file dialog that would wait for a user.
                    w->ChooseFile = [&] { return workbook; };
                    w->btnBrowse->click();
                    w->btnNext->click();
                    w->btnNext->click(); // Finish
                } else if (auto* progress = dynamic_cast<TTransferProgressForm*>(&dialog)) {
                    // The same button aborts the transfer while it runs and closes the form once
                    // it is done. Waiting for its caption to become "&Close" keeps the click from
                    // stopping the import halfway.
                    progressShown = true;
                    EXPECT_TRUE(
                        QTest::qWaitFor([&] { return progress->btnAbort->text() == "&Close"; }, 20000));
                    progress->btnAbort->click();
                }
            });
        };
        pages->ImportButton->click();
        // The hook refers to locals of this function, so it is cleared before they go out of
        // scope.
        pages->OnImportShown = nullptr;
        // Guards against an import that ends before the transfer: without it, a wizard that closed
        // early would show only as a wrong row count.
        EXPECT_TRUE(progressShown);
        // The count must be reached exactly; too many rows keep the wait going until it times out
        // and fails, just as too few do.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pages->DirectoryGrid->rowCount() == contacts; }, 20000))
            << pages->DirectoryGrid->rowCount() << ::testing::PrintToString(asked());
        // No queue is named, as the database imported into was made empty and has none to choose.
        gatewayDefaults(*gateway, "");
        answers_.push(ModalResult::Ok);
        gateway->CloseButton->click();
        EXPECT_EQ(main_->CurrentView(), nullptr) << ::testing::PrintToString(asked());
    }

    // The session: one of each thing a site starts with, in its editor.
    void enterSite() {
        // The editors are visited in order of dependence. The reason is needed by the break
        // template, the skill by its queue, the template by the console queue that copies it, and
        // the Orders queue by the gateway defaults. Each editor is closed with OK before the next
        // opens. The values typed are the ones sessionChecks expects, so the two must be changed
        // together. A failed ASSERT leaves this method, not the test that called it.
        auto* users = open<TUserConfigurationForm>("&Users...");
        ASSERT_NE(users, nullptr) << ::testing::PrintToString(asked());
        clickTab(*users->UsersPageControl, "Agents");
        const TUserPageControls& agents = users->Pages[2];
        agents.New->click();
        QTest::keyClicks(agents.Name, "Ann Lee");
        // Typed in small letters; the check looks the agent up as ALEE, so it also covers the
        // change to capitals on the way to the database.
        QTest::keyClicks(agents.LoginName, "alee");
        QTest::keyClicks(agents.Password, "secret");
        QTest::keyClicks(agents.Confirmation, "secret");
        clickTab(*users->AgentOptionsPageControl, "Call Processing");
        // Auto login goes with the extension typed next: the check expects 2401 in Remote_Number
        // and LOCALNONIPAGENT in External_Prefix.
        users->AgentAutoLoginRadioButton->click();
        QTest::keyClicks(users->AgentExtensionEdit, "2401");
        agents.Update->click();
        EXPECT_EQ(asked(), std::vector<std::string>{});
        closeWithOK(*users->CloseButton);

        auto* reasons = open<TReasonCodesForm>("&Reason Codes...");
        ASSERT_NE(reasons, nullptr) << ::testing::PrintToString(asked());
        clickTab(*reasons->RsnCodesPageControl, "Break Reasons");
        reasons->Pages[1].New->click();
        // The code identifies the reason in the checks, while the description is what the break
        // editor lists further down.
        QTest::keyClicks(reasons->Pages[1].Code, "NIGHT");
        QTest::keyClicks(reasons->Pages[1].Description, "Night service");
        reasons->Pages[1].Update->click();
        EXPECT_EQ(asked(), std::vector<std::string>{});
        closeWithOK(*reasons->CloseButton);

        auto* acd = open<TQDXConfigForm>("&Call Plexa ACD...");
        ASSERT_NE(acd, nullptr) << ::testing::PrintToString(asked());
        clickTab(*acd->PageControl1, "Skills");
        acd->SkillNewButton->click();
        QTest::keyClicks(acd->SkillNameEdit, "Billing");
        QTest::keyClicks(acd->SkillDescriptionMemo, "Accounts desk");
        acd->SkillApplyButton->click();
        EXPECT_EQ(asked(), std::vector<std::string>{});
        clickTab(*acd->PageControl1, "Queues");
        acd->QueueNewButton->click();
        // One queue is typed but two rows are expected, "Orders" and "Orders Call Queue", each
        // linked to the other. The location 2200 is also expected as the data of a filter item of
        // type QUEM.
        QTest::keyClicks(acd->QueueNameEdit, "Orders");
        QTest::keyClicks(acd->QueueLocationEdit, "2200");
        choose(*acd->QueueSkillSelectCombo, "Billing");
        acd->QueueUpdateButton->click();
        EXPECT_EQ(asked(), std::vector<std::string>{});
        clickTab(*acd->PageControl1, "Break Hours");
        TBusinessHoursForm& hours = *acd->BreakHoursPage;
        clickTab(*hours.NightServiceSubPageControl, "Break Hours Templates");
        hours.BHTemplateNewButton->click();
        QTest::keyClicks(hours.BHTemplateNameEdit, "Weekend");
        hours.BHTemplateUpdateButton->click();
        clickTab(*hours.TemplatePageControl, "Template Configuration");
        hours.BHTemplateBreakNewButton->click();
        TBreakControls& b = hours.TemplateBreak;
        b.dayRadio->click();
        // findText gives -1 for a text that is not in the list, which leaves the combo without a
        // selection. A renamed entry would therefore show in the saved row or in the messages, not
        // at this line.
        b.day->setCurrentIndex(b.day->findText("Tuesday"));
        // Only the time of day is chosen; the checks expect it on the date 1899-12-30, as in
        // "1899-12-30 09:00:00.000".
        b.start->setTime(QTime(9, 0));
        b.end->setTime(QTime(10, 0));
        // Picked by the description entered in the reason editor, not by its code NIGHT. The row
        // saved must hold that reason's reference, {NIGHT}.
        b.reason->setCurrentIndex(b.reason->findText("Night service"));
        b.destType->setCurrentIndex(b.destType->findText("Device"));
        b.dest->setEditText("5002");
        hours.BHTemplateBreakUpdateButton->click();
        EXPECT_EQ(asked(), std::vector<std::string>{});
        closeWithOK(*acd->CloseButton);

        auto* console = open<TConsoleConfigForm>("C&onsole Plexa...");
        ASSERT_NE(console, nullptr) << ::testing::PrintToString(asked());
        console->NewQueueButton->click();
        QTest::keyClicks(console->QueueNameEdit, "Front Desk");
        QTest::keyClicks(console->QueueLocationEdit, "2300");
        // Pushed before the update raises the question. Answering Yes is what gives the console
        // queue the break to 5002 that the {DESKHOURS} check looks for; with No there would be no
        // such row.
        answers_.push(ModalResult::Yes); // the default break-hours template is the queue's too
        console->UpdateQueueButton->click();
        EXPECT_EQ(asked(),
                  std::vector<std::string>{"Do you want to assign Default Break Hours template to queue?"});
        closeWithOK(*console->CloseButton);

        auto* web = open<TWebConfigForm>("&Web Plexa...");
        ASSERT_NE(web, nullptr) << ::testing::PrintToString(asked());
        clickTab(*web->PageControl1, "Skills");
        web->SkillNewButton->click();
        QTest::keyClicks(web->SkillNameEdit, "Chat");
        QTest::keyClicks(web->SkillDescriptionMemo, "Web chat");
        web->SkillApplyButton->click();
        EXPECT_EQ(asked(), std::vector<std::string>{});
        clickTab(*web->PageControl1, "Queues");
        web->QueueNewButton->click();
        // A web queue is given no location, so its row is expected with that column empty:
        // "{WEB}|INTRQ||INT|{WEBCALL}".
        QTest::keyClicks(web->QueueNameEdit, "Web Orders");
        choose(*web->QueueSkillSelectCombo, "Chat");
        web->QueueUpdateButton->click();
        EXPECT_EQ(asked(), std::vector<std::string>{});
        closeWithOK(*web->CloseButton);

        auto* gateway = open<TCTGatewayForm>("CT &Gateway...");
        ASSERT_NE(gateway, nullptr) << ::testing::PrintToString(asked());
        // Choosing Orders accounts for two checks: the default redirection RQUE|{ORDERS}, and the
        // NOQM filter, which is expected on the linked call queue {ORDERSCALL} and not on Orders
        // itself.
        gatewayDefaults(*gateway, "Orders");
        clickTab(*gateway->PageControl1, "Main Directory");
        TGatewayDirectoryPages& pages = *gateway->DirectoryPages;
        // Set before the click on the add button, which shows the dialog. The timer fills in the
        // fields once the dialog runs its own event loop, and Update must come before Close for
        // the contact to be taken.
        pages.OnPropsShown = [&](TPropsForm& dialog) {
            QTimer::singleShot(0, &dialog, [&] {
                QTest::keyClicks(dialog.txtFirstName, "Dora");
                QTest::keyClicks(dialog.txtLastName, "Green");
                QTest::keyClicks(dialog.txtCompany, "Acme Ltd");
                QTest::keyClicks(dialog.txtExtension, "2404");
                QTest::keyClicks(dialog.txtMobile, "07700 900123");
                dialog.cmdUpdate->click();
                dialog.cmdClose->click();
            });
        };
        pages.AddDirectoryButton->click();
        // The grid is polled instead of read once, since the new contact may appear in it some
        // time after the dialog has closed.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !pages.DirectoryGrid->findItems("Dora", Qt::MatchExactly).empty(); }, 20000))
            << ::testing::PrintToString(asked());
        closeWithOK(*gateway->CloseButton);

        auto* paging = open<TPagingMsgForm>("&Messaging...");
        ASSERT_NE(paging, nullptr) << ::testing::PrintToString(asked());
        clickTab(*paging->MessagingPageControl, "Paging");
        clickTab(*paging->MessagingSubPageControl, "Page Groups");
        paging->cmdPageGroupsNew->click();
        QTest::keyClicks(paging->txtPageGroup, "Warehouse");
        QTest::keyClicks(paging->txtPageGroupDescription, "Goods in");
        paging->cmdPageGroupsUpdate->click();
        EXPECT_EQ(asked(), std::vector<std::string>{});
        closeWithOK(*paging->CloseButton);

        // The voice session plays a script the voice server holds, and OK wants the in-queue
        // messages' override message: both given as the voice editor's own tests give them.
        answers_.push(ModalResult::Ok); // no telephone lines
        auto* voice = open<TSQRConfigForm>("&Voice Plexa...");
        ASSERT_NE(voice, nullptr) << ::testing::PrintToString(asked());
        ASSERT_TRUE(voice->ConfigPanel->isVisible()) << ::testing::PrintToString(asked());
        // Clears the messages that opening the view raised, so that the comparison after the
        // session update starts from an empty list.
        asked();
        // The script is put straight into the editor's list. Its description is what the combo
        // offers below, and its ID is what the Queue_Messages check expects next to {HELP}.
        auto script = std::make_unique<TScriptLocation>();
        script->SetID("SCR000005");
        script->Description = "Main menu";
        // Ownership passes to the list, so the local pointer is empty from here on.
        voice->Editor().Scripts().Items.push_back(std::move(script));
        clickTab(*voice->InQueueMessagePageControl, "Voice Session");
        voice->NewSessionButton->click();
        QTest::keyClicks(voice->SessionNameEdit, "Help Desk");
        QTest::keyClicks(voice->SessionLocationEdit, "2500");
        voice->ScriptReferenceComboBox->setCurrentIndex(
            voice->ScriptReferenceComboBox->findText("Main menu"));
        voice->UpdateSessionButton->click();
        EXPECT_EQ(asked(), std::vector<std::string>{});
        // A reference, not a copy: the assignments below have to reach the details the editor
        // itself holds, or its OK would not see them.
        TQDXDefaultDetails& defaults = voice->Editor().Graph()->DefaultDetails;
        defaults.IQP_Threshold_Message_ID = defaults.EAT_Min_Threshold_Message_ID =
            defaults.EAT_Max_Threshold_Message_ID = "MSG000001";
        closeWithOK(*voice->CloseButton);
    }
};

TEST_P(AdminSession, EverythingEnteredFromNothingIsReadBackByANewProcess) {
    admin::testing::RunningClock clock;
    // At most five digits of the process number, so process 1234567 gives "34567". It makes it
    // unlikely that two test processes running at once pick the same database name.
    const std::string tag = std::to_string(::getpid() % 100000);
    if (!demo()) {
        createDatabase("&Config DB...", "SiteCfg" + tag, "Head office");
        createDatabase("&Log DB...", "SiteLog" + tag, "Head office log");
    }
    std::vector<std::string> queries;
    // The queries for the references come first and the checks are appended behind them. Both
    // readings can then be compared index by index for the tables, and the checks start at the
    // offset std::size(kReferences).
    for (const auto& [table, column] : kReferences)
        queries.push_back(std::string("SELECT ") + column + " FROM " + table + " ORDER BY 1");
    // Read before anything is entered, as this is what tells the demo site's own references from
    // the new ones. For a new database it holds whatever making it put in.
    const std::vector<std::string> before = readInNewProcess(queries, kConfigDsn, login(), folder_.path());

    enterSite();

    const std::vector<Check> checks = sessionChecks();
    for (const Check& c : checks)
        queries.push_back(c.sql);
    const std::vector<std::string> after = readInNewProcess(queries, kConfigDsn, login(), folder_.path());
    // One map for all the checks, which is what ties a name in one query to the same name in
    // another.
    std::map<std::string, std::string> named;
    for (size_t i = 0; i < checks.size(); ++i) {
        const std::string& read = after[std::size(kReferences) + i];
        std::string why;
        EXPECT_TRUE(matchRows(checks[i].expected, read, named, why))
            << checks[i].sql << "\n  read:     " << read << "\n  expected: " << checks[i].expected << "\n  "
            << why;
    }
    // Each name a reference of its own and none held before; in each table the references held
    // before are kept, each once, and the new ones are named.
    std::set<std::string> distinct;
    // insert reports false when the reference is in the set already, that is, when two different
    // names were bound to the same one. The set then serves as the list of all new references.
    for (const auto& [name, ref] : named)
        EXPECT_TRUE(distinct.insert(ref).second) << ref << " stands for two names";
    // A multiset, so that a reference occurring twice in a table is still counted twice below. An
    // empty text gives an empty set.
    const auto split = [](const std::string& rows) {
        std::multiset<std::string> out;
        std::istringstream in(rows);
        for (std::string ref; std::getline(in, ref, ';');)
            out.insert(ref);
        return out;
    };
    for (size_t t = 0; t < std::size(kReferences); ++t) {
        const std::multiset<std::string> held = split(before[t]), now = split(after[t]);
        // Each reference now in the table must occur once and be either an old one or one that a
        // check named. This catches rows the session wrote that nobody asked for.
        for (const std::string& ref : now) {
            EXPECT_EQ(now.count(ref), 1u) << kReferences[t].first << " " << ref;
            EXPECT_TRUE(held.count(ref) || distinct.count(ref))
                << kReferences[t].first << " " << ref << " is not named";
        }
        // The other direction: an old reference must still be there and must not have been given
        // to a new row.
        for (const std::string& ref : held) {
            EXPECT_TRUE(now.count(ref)) << kReferences[t].first << " " << ref << " is lost";
            EXPECT_FALSE(distinct.count(ref)) << kReferences[t].first << " " << ref << " is reused";
        }
    }

    // The directory's export imported into an empty database gives the same contacts.
    const std::string workbook = folder_.path() + "/directory.xls";
    exportDirectory(workbook);
    // Read while the first database is still the open one. Once createDatabase has opened another,
    // the same data source name leads to that one.
    const std::vector<std::string> exported =
        readInNewProcess({kContactsSql, kNumbersSql}, kConfigDsn, login(), folder_.path());
    // The closing ";" shows that another row follows. As the rows are sorted, COMPANY_NAME and
    // FIRST_NAME cannot be the last of Dora's fields, whereas the mobile number below may be the
    // very last row and is looked for without it.
    EXPECT_THAT(exported[0], ::testing::HasSubstr("INTNL|COMPANY_NAME|Acme Ltd;"));
    EXPECT_THAT(exported[0], ::testing::HasSubstr("INTNL|FIRST_NAME|Dora;"));
    EXPECT_THAT(exported[1], ::testing::HasSubstr("INTNL|2404;"));
    EXPECT_THAT(exported[1], ::testing::HasSubstr("MOBLE|07700 900123"));
    // Dora, and on the demo site its own named contacts too.
    int contacts = 0;
    // Counts the contacts by their last-name rows, one for each contact that has one. With Dora
    // alone the result is 1. The search goes on one character after each hit.
    for (size_t at = exported[0].find("|LAST_NAME|"); at != std::string::npos;
         at = exported[0].find("|LAST_NAME|", at + 1))
        ++contacts;
    createDatabase("&Config DB...", "EmptyCfg" + tag, "Branch office");
    importDirectory(workbook, contacts);
    // Plain equality is enough: both queries sort their rows and leave out the references, which
    // are assigned anew in the other database.
    EXPECT_EQ(readInNewProcess({kContactsSql, kNumbersSql}, kConfigDsn, login(), folder_.path()), exported);
    EXPECT_EQ(answers_.unexpected(), 0);
}

// The names of a European site typed into the contact editor: stored as the suite's bytes on both
// engines (sqlite3's hex() and psql's own reading), read back by a new process and after the
// editor is opened again, exported and imported again. A character the suite cannot hold becomes
// its nearest letter, or '?', and the editor says so before the Update, naming the field. A text
// another client writes with psql shows as written.
class AdminNames : public AdminSession {
protected:
    // One key press per character, as a keyboard types it (an emoji's two units in one).
    static void type(QWidget* w, const QString& text) {
        // Steps through UTF-16 units. "ü" is one unit and one event; an emoji is a high surrogate
        // followed by a low one, so both units go in one event and the index moves by two. Sent
        // separately, each half would arrive as an invalid character.
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype units = text.at(i).isHighSurrogate() ? 2 : 1;
            // The text argument carries the character, so Qt::Key_unknown will do and no key code
            // has to exist for a letter such as "ñ".
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text.mid(i, units), Qt::NoModifier);
            i += units;
        }
    }
    // The grid's first names, in its order.
    static std::vector<std::string> firstNames(const TGatewayDirectoryPages& pages) {
        std::vector<std::string> out;
        const int column = 2; // after the hidden reference and the title
        for (int r = 0; r < pages.DirectoryGrid->rowCount(); ++r)
            if (const QTableWidgetItem* item = pages.DirectoryGrid->item(r, column))
                out.push_back(platform::ui::fromQt(item->text()));
        // Sorted by byte value, as the expected names are, so the order in which the grid lists
        // its rows does not matter to the comparisons.
        std::sort(out.begin(), out.end());
        return out;
    }
    // A file database's SQLite file (listed as ".mdb").
    std::string database(const std::string& name) const { return dataFolder() + name + ".db"; }
    // The stored first names as the engine's own client reads them: hex() of the bytes on
    // SQLite, psql's text (UTF-8 client encoding) on PostgreSQL.
    std::string ownReading(const std::string& name, const std::string& sql) const {
        // Also used to run the UPDATE statements of the other client, where only the exit code
        // checked below is of interest.
        const platform::db::testing::CommandResult r =
            postgres() ? platform::db::testing::sharedPostgres().psql(
                             {"-d", name, "-At", "-c", "SET client_encoding TO 'UTF8'", "-c", sql})
                       : platform::db::testing::runCommand({"/usr/bin/sqlite3", database(name), sql}, 60000);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    }
};

TEST_P(AdminNames, TypedNamesAreStoredInTheSuitesFormAndComeBackThroughEveryBoundary) {
    const std::string tag = std::to_string(::getpid() % 100000);
    const std::string config = "NamesCfg" + tag;
    createDatabase("&Config DB...", config, "Head office");
    createDatabase("&Log DB...", "NamesLog" + tag, "Head office log");

    TCTGatewayForm* gateway = open<TCTGatewayForm>("CT &Gateway...");
    ASSERT_NE(gateway, nullptr) << ::testing::PrintToString(asked());
    // No queue exists in this database, so only the forward destination is set, which OK needs
    // later on.
    gatewayDefaults(*gateway, "");
    clickTab(*gateway->PageControl1, "Main Directory");
    TGatewayDirectoryPages& pages = *gateway->DirectoryPages;
    std::vector<std::string> expected;
    // Raised before use, so the first contact gets 2411 and each one an extension of its own.
    int extension = 2410;
    for (const auto& name : platform::testing::kEuropeanNames) {
        expected.push_back(name.windows1252);
        std::vector<std::string> told;
        // Set anew for each name, because it refers to this round's name and "told". The click on
        // the add button below returns after the dialog has closed, so "told" is filled in by the
        // time it is compared.
        pages.OnPropsShown = [&](TPropsForm& dialog) {
            QTimer::singleShot(0, &dialog, [&] {
                type(dialog.txtFirstName, QString::fromUtf8(name.utf8));
                type(dialog.txtLastName, "Doe");
                type(dialog.txtExtension, QString::number(++extension));
                if (name.substituted)
                    platform::ui::saveScreenshot(dialog, "admin_names_typed");
                answers_.push(ModalResult::Ok);
                dialog.cmdUpdate->click();
                // Taken right after Update, so it holds what the editor said about this name and
                // nothing from closing the dialog.
                told = asked();
                // The field shows what was stored.
                EXPECT_EQ(platform::ui::fromQt(dialog.txtFirstName->text()), name.windows1252);
                if (name.substituted)
                    platform::ui::saveScreenshot(dialog, "admin_names_stored");
                dialog.cmdClose->click();
            });
        };
        pages.AddDirectoryButton->click();
        EXPECT_EQ(told, name.substituted ? std::vector<std::string>{TTypedTextNotes::Message({"First Name"})}
                                         : std::vector<std::string>{})
            << name.utf8;
    }
    pages.OnPropsShown = nullptr;
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstNames(pages) == expected; }, 20000))
        << ::testing::PrintToString(firstNames(pages));
    // A typed "Mü" finds Müller.
    type(pages.txtFilterFirstName, QString::fromUtf8("M\xc3\xbc"));
    // Typing alone is not relied on; the button applies the filter. The grid must then show one
    // single name, whose "ü" is the one byte FC, although the text typed was given as UTF-8.
    pages.cmdFilterApply->click();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return firstNames(pages) == std::vector<std::string>{"M\xfcller"}; }, 20000))
        << ::testing::PrintToString(firstNames(pages));
    platform::ui::saveScreenshot(*main_, "admin_names_filtered");
    // The filter is still set when OK is clicked, and the readings below expect every name, so the
    // rows it hides must be saved as well.
    closeWithOK(*gateway->CloseButton);

    // The result is compared with names sorted by byte value, so the ORDER BY has to give that
    // same order.
    const std::string firstNamesSql =
        "SELECT i.Property_Data FROM Contact_Items i JOIN Contact_Properties p ON p.Contact_Property_Ref = "
        "i.Contact_Property_Ref WHERE p.Property_Name = 'FIRST_NAME' ORDER BY 1";
    std::string own;
    for (const std::string& n : expected) {
        if (postgres()) {
            own += platform::toUtf8(n) + "\n"; // psql shows "Müller"
        } else {
            static const char* const digits = "0123456789ABCDEF";
            // Two hexadecimal digits a byte, in capitals as SQLite's hex() prints them. "ü" is FC:
            // the upper half is 15, digit F, the lower half 12, digit C. The loop variable must be
            // unsigned, or a byte above 7F could be negative and index before the start of the
            // digits.
            for (unsigned char c : n)
                own += {digits[c >> 4], digits[c & 15]};
            own += "\n";
        }
    }
    if (postgres()) {
        EXPECT_EQ(ownReading(config, "SHOW server_encoding"), "UTF8\n");
        EXPECT_EQ(ownReading(config, firstNamesSql), own);
    } else {
        // The sorted query stands inside, so the sort works on the stored text and hex() is
        // applied to its rows.
        EXPECT_EQ(ownReading(config, "SELECT hex(Property_Data) FROM (" + firstNamesSql + ")"), own);
    }
    // A process of its own reads the suite's bytes.
    std::string joined;
    for (const std::string& n : expected)
        joined += (joined.empty() ? "" : ";") + n;
    EXPECT_EQ(readInNewProcess({firstNamesSql}, kConfigDsn, login(), folder_.path())[0], joined);

    // Another client writes correct text: the editor shows it as written.
    if (postgres()) {
        // The first and the full name.
        ownReading(config, "UPDATE Contact_Items SET Property_Data = replace(Property_Data, 'Zo\xc3\xab "
                           "Bront\xc3\xab', 'M\xc3\xbcller')");
        // The "e" before "z" is written as \x65 because a hexadecimal escape runs on for as long
        // as hex digits follow: after \xb1 a plain "e" would become part of the escape. The "z" is
        // not a hex digit and can stand as it is.
        ownReading(config, "UPDATE Contact_Items SET Property_Data = replace(Property_Data, 'Jos\xc3\xa9 "
                           "\xc3\x91\xc3\xba\xc3\xb1\x65z', '\xe2\x82\xac Euro Ltd')");
        // Makes the same two replacements in the expected names, here in single bytes: FC for "ü"
        // and 80 for the euro sign. Both old names have to be in the list, since the result of
        // find is used without a test. "Müller" then stands in it twice.
        for (auto [from, to] : {std::pair<std::string, std::string>{"Zo\xeb Bront\xeb", "M\xfcller"},
                                {"Jos\xe9 \xd1\xfa\xf1\x65z", "\x80 Euro Ltd"}})
            *std::find(expected.begin(), expected.end(), from) = to;
        // The replaced names no longer sit in sorted order, and firstNames gives a sorted list.
        std::sort(expected.begin(), expected.end());
    }
    // Opened again, the editor shows what is stored.
    {
        TCTGatewayForm* again = nullptr;
        TGatewayDirectoryPages* shown = openDirectory(again);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return firstNames(*shown) == expected; }, 20000))
            << ::testing::PrintToString(firstNames(*shown));
        platform::ui::saveScreenshot(*main_, "admin_names_directory");
        // Cancel, so that looking at the directory does not write it back before the export.
        again->CancelButton->click();
        EXPECT_EQ(asked(), std::vector<std::string>{});
    }

    // Exported and imported into an empty database: the same names.
    const std::string workbook = folder_.path() + "/names.xls";
    exportDirectory(workbook);
    const std::vector<std::string> exported =
        readInNewProcess({kContactsSql, kNumbersSql}, kConfigDsn, login(), folder_.path());
    createDatabase("&Config DB...", "NamesCopy" + tag, "Branch office");
    // Each name was entered as one contact, so the number of names is the number of grid rows to
    // wait for.
    importDirectory(workbook, static_cast<int>(expected.size()));
    EXPECT_EQ(readInNewProcess({kContactsSql, kNumbersSql}, kConfigDsn, login(), folder_.path()), exported);
    EXPECT_EQ(answers_.unexpected(), 0);
}

// The test makes its own databases in any case, and Demo would take the same file-engine branches
// as SQLite, so two starts cover both engines.
INSTANTIATE_TEST_SUITE_P(Engines, AdminNames, ::testing::Values(Start::SQLite, Start::PostgreSQL), startName);

// The same session runs three times; with Demo it is entered beside the data already there, which
// is where the checks on kept and reused references have the most to compare.
INSTANTIATE_TEST_SUITE_P(Starts, AdminSession,
                         ::testing::Values(Start::SQLite, Start::PostgreSQL, Start::Demo), startName);

} // namespace
} // namespace admin
