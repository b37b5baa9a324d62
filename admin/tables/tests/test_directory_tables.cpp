// The directory, environment and resource group tables on a site built by the schema scripts, and
// the contact search and matching on the contacts loaded from it, on SQLite files and PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../../sql/tests/sql_fixture.h"
#include "admin/base/load_progress.h"
#include "admin/tables/config_tables.h"
#include "admin/tables/contact_search.h"
#include "admin/tables/directory_tables.h"
#include "platform/loop.h"

namespace admin::testing {
namespace {

using platform::db::Value;

// allRows() snapshots just these tables, so the before-and-after comparisons cover nothing else. A
// saver that writes a further table needs that table listed here, or its changes go unnoticed.
const std::vector<std::string> kDirectoryTables{
    "Contact_Header", "Contact_Info",           "Contact_Numbers", "Contact_Properties",
    "Contact_Items",  "Environment_Properties", "Resource_Groups", "Main_Device_Group_List"};

// Holds one configuration environment with an open connection, plus the fixed load and save
// sequences. The routines under test run on connection_, while exec() and rows() each take a
// connection from connect(1), so a check reads what has reached the database and not what a graph
// or connection_ still holds.
class AdminDirectoryTables : public AdminDbTest {
protected:
    // The database is built before anything opens it, and the DSN and user name are set before the
    // connection is added and opened. A failed ASSERT here makes GoogleTest skip the test body, so
    // the tests may dereference connection_ without checking it.
    void SetUp() override {
        AdminDbTest::SetUp();
        buildDatabase(1);
        environment_.ConfigDB().DSN = kConfigDsn;
        environment_.ConfigDB().UserName = login();
        connection_ = &environment_.ConfigDB().AddConnection();
        ASSERT_TRUE(connection_->Open());
    }

    // The script lies beside SITE_SCRIPT and is copied first because the runner is handed the bare
    // file name. copy_file throws when the target exists, so call this once per test. The ASSERT
    // leaves only this helper: after a failed script the calling test still runs on.
    void loadSite() {
        const auto script = std::filesystem::path(SITE_SCRIPT).parent_path() / "DIRECTORY.QDX";
        std::filesystem::copy_file(script, file("DIRECTORY.QDX"));
        ASSERT_TRUE(RunSQLScriptFile("DIRECTORY.QDX", kConfigDsn, login(), ""));
    }
    void exec(const std::string& sql, std::initializer_list<Value> params = {}) {
        connect(1).execute(sql, params);
    }
    // The rows of a query (or a table) as a sorted set of texts.
    std::vector<std::string> rows(const std::string& tableOrQuery) {
        // The text is taken as a table name when it has no space in it, so a query has to contain
        // at least one.
        platform::db::Connection c = connect(1);
        platform::db::Statement s(
            c, tableOrQuery.find(' ') == std::string::npos ? "SELECT * FROM " + tableOrQuery : tableOrQuery);
        s.execute();
        std::vector<std::string> out;
        while (s.next()) {
            std::string line;
            // Each column ends in "|" and NULL is spelled out, which keeps NULL and the empty
            // string apart: a row of NEW and an empty text reads "NEW||", with NULL instead it
            // reads "NEW|<null>|".
            for (size_t i = 0; i < s.row().size(); ++i)
                line += (s.row().at(i).isNull() ? "<null>" : s.row().at(i).asText()) + "|";
            out.push_back(line);
        }
        // SQL promises no row order without ORDER BY, and a save may delete and insert rows again.
        // Sorting makes two listings comparable whatever order the engine returns.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::map<std::string, std::vector<std::string>> allRows() {
        std::map<std::string, std::vector<std::string>> all;
        for (const std::string& t : kDirectoryTables)
            all[t] = rows(t);
        return all;
    }

    template <class Graph>
    void run(void (*routine)(TSQLConnection&, Graph, bool&), TQDXStaticDetails& g,
             bool expectFailed = false) {
        // The flag starts as the opposite of the expected answer, so a routine that forgets to set
        // it fails the test instead of passing by luck.
        bool failed = !expectFailed;
        routine(*connection_, g, failed);
        EXPECT_EQ(failed, expectFailed);
    }
    void load(TQDXStaticDetails& g) {
        // Order matters here. The default details name the default resource group, the contacts
        // and properties must be there before the items that refer to them, and the groups before
        // the devices placed in them: an item without its property, or a device while there is no
        // group, is not loaded. A braced list deduces a single pointer type, so a routine with
        // another signature cannot join one of these lists.
        for (auto r : {&ReadDefaultDetails, &ReadAgentDetails, &ReadAgentOptions})
            run(r, g);
        for (auto r : {&ReadAgentContactOptions, &ReadContactDetails, &ReadContactNumbers,
                       &ReadContactProperties, &ReadContactItems, &ReadEnvironmentProperties})
            run(r, g);
        for (auto r : {&ReadResourceGroups, &ReadHuntGroupDetails})
            run(r, g);
    }
    void save(TQDXStaticDetails& g) {
        // In the order of the gateway and user saves: devices before groups, headers first.
        run(&WriteHuntGroupDetails, g);
        for (auto r : {&WriteContactDetails, &WriteContactNumbers, &WriteContactItems,
                       &WriteContactProperties, &WriteAgentContactOptions, &WriteEnvironmentProperties})
            run(r, g);
        run(&WriteResourceGroups, g);
    }

    TSQLEnvironment environment_;
    // Points at the connection added to environment_; the fixture never deletes it, and it is null
    // until SetUp has run.
    TSQLConnection* connection_ = nullptr;
};

// A load followed by a save must leave every listed table as it was, including rows the loaders
// skip. The second save of the same graph shows that saving does not depend on a fresh load and
// adds no rows on repetition.
TEST_P(AdminDirectoryTables, ADirectorySiteLoadsAndSavesBackUnchanged) {
    loadSite();
    const auto before = allRows();
    TQDXStaticDetails graph;
    load(graph);
    // What the loaders take in, and what they leave in the tables only.
    ASSERT_EQ(graph.InternalContacts.Count(), 2);
    ASSERT_EQ(graph.ExternalContacts.Count(), 1);
    const TContactDetails& anna = *graph.InternalContacts.ByKey("CON000001");
    EXPECT_EQ(anna.FirstName, "ANNA");
    EXPECT_EQ(anna.DDINumber, "2001");
    EXPECT_EQ(anna.MobileNumber, "07700 900001");
    EXPECT_EQ(anna.Information, "Works Mondays");
    // Keyword items go to their own list and are not counted in Items: a later test adds one
    // keyword and sees this count go to 3 while Items stays at 4.
    EXPECT_EQ(anna.Keywords.Count(), 2);
    EXPECT_EQ(anna.AlternateContactRefs.Count(), 1);
    EXPECT_EQ(anna.Items.Count(), 4);
    const TContactDetails& outside = *graph.ExternalContacts.ByKey("CON000003");
    EXPECT_EQ(outside.FirstName, "");
    EXPECT_EQ(outside.InfoRef, "");
    EXPECT_EQ(outside.AlternateLastNames.Count(), 1);
    EXPECT_EQ(outside.AlternateContactRefs.Count(), 0);
    EXPECT_EQ(outside.Business1Number, "2999");
    EXPECT_EQ(graph.InternalNumberIndex.Count(), 3);
    // The index is searched by the number's reference, not by the number itself.
    EXPECT_EQ(graph.InternalNumberIndex.ByRef("NUM000002")->DeviceNumber, "2999");
    EXPECT_TRUE(graph.Agents.FindByRef("AGT000001")->Options->AllowPresenceStatusAmendments);
    EXPECT_FALSE(graph.Agents.FindByRef("AGT000001")->Options->AllowContactAmendments);
    // A property's key is its Property_Name and Property_Unique joined without a separator, and
    // letter case is ignored. Name "Topic URL" with unique "TOPIC" is therefore found as "Topic
    // URLTOPIC", and further down also as "TOPIC URLtopic".
    EXPECT_EQ(graph.MessageServerProperties.GetValue("max_dismissxmlmsgsrv"), "10");
    EXPECT_EQ(graph.PresenceServerProperties.GetValue("DATE_FORMATPSTATUSRV"), "dd-mm-yyyy");
    EXPECT_EQ(graph.GeneralProperties.GetValue("Topic URLTOPIC"), "http://topics.example.org/");

    const TResourceGroupList& groups = graph.ResourceGroups;
    ASSERT_EQ(groups.Count(), 2);
    ASSERT_NE(groups.DefaultGroup, nullptr);
    EXPECT_EQ(groups.DefaultGroup->ResourceGroupRef, "RGP000002");
    EXPECT_EQ(groups.DefaultGroup->Devices.OtherDevices.Count(), 1); // the device without a group
    EXPECT_EQ(groups.ByKey("RGP000001")->DeviceCount(), 4);          // not the "TRK " one
    // Blanks around the asked device name are dropped before the comparison, so " 9001 " finds
    // 9001.
    EXPECT_TRUE(groups.IsTrunkDevice(" 9001 "));
    EXPECT_FALSE(groups.IsTrunkDevice("9002"));
    EXPECT_FALSE(groups.IsServiceDevice("7002"));

    save(graph);
    EXPECT_EQ(allRows(), before);
    save(graph);
    EXPECT_EQ(allRows(), before);
}

TEST_P(AdminDirectoryTables, ASynchronisedHeaderStaysWhileItsNumbersAndInformationAreRewritten) {
    loadSite();
    // A header made here whose source identifier is NULL: rewritten, and the save goes through.
    exec("INSERT INTO Contact_Header (Contact_Unique_Ref, Contact_Type, Source_Unique_ID) VALUES "
         "('CON000005', "
         "'INTNL', NULL)");
    const auto headerOf = [this](const std::string& ref) {
        return rows(
            "SELECT Contact_Category, Source_Unique_ID FROM Contact_Header WHERE Contact_Unique_Ref = '" +
            ref + "'");
    };
    // Taken before the load, to compare with the header row after the save.
    const auto syncedHeader = headerOf("CON000002");
    TQDXStaticDetails graph;
    load(graph);
    TContactDetails& bob = *graph.InternalContacts.ByKey("CON000002");
    // Both headers are edited in memory, but only one edit may reach the table: CON000002 has to
    // keep its stored header row, while CON000005, which has no source identifier, must come back
    // with the new category.
    bob.Category = "EDIT";
    bob.Phones.WriteDDINumber("2102");
    // Writing an empty number removes the entry of that kind. Bob starts with 2002 and a business
    // number; the first becomes 2102 and the second goes, which leaves the single row "2102|"
    // checked below.
    bob.Phones.WriteBusiness1Number("");
    bob.Information = "Changed here";
    graph.InternalContacts.ByKey("CON000005")->Category = "NEW";
    save(graph);

    EXPECT_EQ(headerOf("CON000002"), syncedHeader);
    EXPECT_EQ(rows("SELECT Device_Number FROM Contact_Numbers WHERE Contact_Unique_Ref = 'CON000002'"),
              std::vector<std::string>{"2102|"});
    EXPECT_EQ(rows("SELECT Information FROM Contact_Info WHERE Contact_Unique_Ref = 'CON000002'"),
              std::vector<std::string>{"Changed here|"});
    // The source identifier went in as NULL and comes back as an empty string, hence "NEW||" and
    // not "NEW|<null>|".
    EXPECT_EQ(headerOf("CON000005"), std::vector<std::string>{"NEW||"});
}

TEST_P(AdminDirectoryTables, WhatTheLoadersLeaveOutSurvivesASaveAndDeletedContactsGo) {
    loadSite();
    // No group carries the default reference: the devices without a group go to the first.
    exec("UPDATE Default_Details SET Resource_Group_Unique = 'RGP000099'");
    TQDXStaticDetails graph;
    load(graph);
    // The default reference RGP000099 matches no group, so the first group takes the role of
    // default and receives the one device that has no group.
    EXPECT_EQ(graph.ResourceGroups.DefaultGroup->ResourceGroupRef, "RGP000001");
    EXPECT_EQ(graph.ResourceGroups.DefaultGroup->Devices.OtherDevices.Count(), 1);
    // Anna and the external contact deleted in the editor.
    graph.InternalContacts.Free(graph.InternalContacts.GetItemIndexFromRef("CON000001"));
    graph.ExternalContacts.Clear();
    save(graph);

    // CON000001 and CON000003 were removed from the graph and must lose their rows in all four
    // tables. CON000004 is in neither loaded list (the site gives internal contacts 1 and 2 and
    // external contact 3), yet it stays: being absent from the graph is not enough to be deleted.
    for (const char* table : {"Contact_Header", "Contact_Info", "Contact_Numbers", "Contact_Items"}) {
        const std::string refs = "SELECT DISTINCT Contact_Unique_Ref FROM " + std::string(table);
        EXPECT_EQ(rows(refs), (std::vector<std::string>{"CON000002|", "CON000004|"})) << table;
    }
    EXPECT_EQ(rows("SELECT Device_Unique_Ref FROM Main_Device_Group_List WHERE Device_Unique_Ref IN "
                   "('DEV000007', 'DEV000008', 'DEV000009')")
                  .size(),
              3u);

    // Without any group the devices without one are not loaded, and not deleted.
    exec("DELETE FROM Resource_Groups");
    TQDXStaticDetails empty;
    load(empty);
    EXPECT_EQ(empty.ResourceGroups.DefaultGroup, nullptr);
    // This graph holds no group and therefore no device, but all 9 rows have to survive. An empty
    // graph must not be taken as an order to empty the table.
    run(&WriteHuntGroupDetails, empty);
    EXPECT_EQ(rows("SELECT Device_Unique_Ref FROM Main_Device_Group_List").size(), 9u);
}

TEST_P(AdminDirectoryTables, TheTopicUrlIsLoadedAndStaysOneRow) {
    loadSite();
    const std::string topic =
        "SELECT Property_Data FROM Environment_Properties WHERE Property_Unique = 'TOPIC'";
    // Each pass loads a fresh graph, changes the value and saves. If the save inserted a row
    // instead of replacing the old one, the second load would find two properties and the count
    // check would stop the test.
    for (int save = 0; save < 2; ++save) {
        TQDXStaticDetails graph;
        run(&ReadEnvironmentProperties, graph);
        ASSERT_EQ(graph.GeneralProperties.Count(), 1);
        // The key is in another letter case than the stored name, so it has to hit the existing
        // entry. The trailing blank in the value is cut by the time it is stored.
        graph.GeneralProperties.SetValue("TOPIC URLtopic", "http://new.example.org/ ");
        run(&WriteEnvironmentProperties, graph);
    }
    EXPECT_EQ(rows(topic), std::vector<std::string>{"http://new.example.org/|"});

    // A user save without console users: their options go, the Topic URL stays.
    TQDXStaticDetails users;
    run(&ReadAgentDetails, users);
    // With this login type the user no longer counts as a console user, so saving the options
    // deletes the user's rows. The Topic URL row carries the same Property_Type, 'CNSLA', so a
    // delete by type alone would take it as well.
    users.Agents.FindByRef("AGT000001")->LoginType = "AGENT";
    run(&WriteAgentContactOptions, users);
    EXPECT_EQ(rows("SELECT Property_Unique FROM Environment_Properties WHERE Property_Type = 'CNSLA'"),
              std::vector<std::string>{"TOPIC|"});
}

// Values are trimmed and limited in length, and a name the program does not know keeps its row
// with its value and description. Reading or setting a name that was never loaded gives an empty
// text and adds nothing.
TEST_P(AdminDirectoryTables, EnvironmentValuesAreCutAndUnknownServerNamesKept) {
    exec("INSERT INTO Environment_Properties (Property_Name, Property_Unique, Property_Data, Property_Value, "
         "Property_Description, Property_Type) VALUES ('SOMETHING_NEW', 'XMLMSGSRV', ' x ', 7, 'New', "
         "'XMLMS')");
    const auto before = rows("Environment_Properties");
    TQDXStaticDetails graph;
    run(&ReadEnvironmentProperties, graph);
    EXPECT_EQ(graph.MessageServerProperties.GetValue("SOMETHING_NEWXMLMSGSRV"), "x");
    EXPECT_EQ(graph.PresenceServerProperties.GetValue("MISSINGPSTATUSRV"), "");
    // Setting a name that is not in the list is ignored: the count stays at 1 and no row appears
    // in the table.
    graph.PresenceServerProperties.SetValue("MISSINGPSTATUSRV", "y");
    EXPECT_EQ(graph.PresenceServerProperties.Count(), 1);
    run(&WriteEnvironmentProperties, graph);
    auto after = rows("Environment_Properties");
    // Only ' x ' has turned into 'x'. The number of rows stays the same, and the unknown name
    // still has its 7 and its 'New'.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_NE(std::find(after.begin(), after.end(), "SOMETHING_NEW|XMLMSGSRV|x|7|New|XMLMS|"), after.end());

    // 300 characters go in and 255 come back, so the save shortens the text instead of failing.
    graph.MessageServerProperties.SetValue("notify_mediaXMLMSGSRV", std::string(300, 'm'));
    run(&WriteEnvironmentProperties, graph);
    EXPECT_EQ(rows("SELECT Property_Data FROM Environment_Properties WHERE Property_Name = 'NOTIFY_MEDIA'"),
              std::vector<std::string>{std::string(255, 'm') + "|"});
}

// Builds one internal and one external contact with the same blank numbers, items and keyword, so
// every difference in the stored rows comes from the contact's kind.
TEST_P(AdminDirectoryTables, EmptyNumbersAndItemsAreWrittenAsTheirContactsKindSays) {
    TQDXStaticDetails graph;
    for (const char* kind : {"INTNL", "EXTNL"}) {
        auto c = std::make_unique<TContactDetails>();
        c->ContactRef = std::string(kind) + "1";
        c->ContactType = kind;
        for (const char* number : {"", "  "}) {
            auto phone = std::make_unique<TPhoneDetails>();
            // The count is read before the entry is added, so the references run from 0: INTNL1N0
            // has the empty number and INTNL1N1 the two blanks. The items below are numbered in
            // the same way.
            phone->NumberRef = c->ContactRef + "N" + std::to_string(c->Phones.Count());
            phone->DeviceType = "HOME";
            phone->DeviceNumber = number;
            c->Phones.Add(std::move(phone));
        }
        for (const char* data : {"", " padded "}) {
            auto item = std::make_unique<TQDXContactItems>();
            item->ItemRef = c->ContactRef + "I" + std::to_string(c->Items.Count());
            item->ContactRef = c->ContactRef;
            item->PropertyData = data;
            c->Items.Add(std::move(item));
        }
        auto keyword = std::make_unique<TQDXContactItems>();
        keyword->ItemRef = c->ContactRef + "K";
        c->Keywords.Add(std::move(keyword));
        (c->ContactType == "INTNL" ? graph.InternalContacts : graph.ExternalContacts)
            .AddContact(std::move(c));
    }
    run(&WriteContactDetails, graph);
    run(&WriteContactNumbers, graph);
    run(&WriteContactItems, graph);
    // An empty rule reference is stored empty for both kinds, never as NULL.
    EXPECT_EQ(rows("SELECT Contact_Unique_Ref, Rule_Unique_Ref FROM Contact_Header"),
              (std::vector<std::string>{"EXTNL1||", "INTNL1||"}));
    // An internal contact's numbers are stored as they are, even empty or blank. The external
    // contact's two blank numbers are left out altogether.
    EXPECT_EQ(rows("SELECT Number_Unique_Ref, Device_Number FROM Contact_Numbers"),
              (std::vector<std::string>{"INTNL1N0||", "INTNL1N1|  |"}));
    // An empty item is dropped for both kinds. " padded " is trimmed for the internal contact and
    // kept with its blanks for the external one, and an empty keyword is written for the internal
    // contact only.
    EXPECT_EQ(rows("SELECT Contact_Item_Ref, Property_Data FROM Contact_Items"),
              (std::vector<std::string>{"EXTNL1I1| padded |", "INTNL1I1|padded|", "INTNL1K||"}));
}

TEST_P(AdminDirectoryTables, KeywordItemsReachTheKeywordListWhateverTheNamesCase) {
    loadSite();
    exec("INSERT INTO Contact_Properties (Contact_Property_Ref, Property_Name) VALUES ('PRP000010', "
         "'KEYWORD')");
    exec("INSERT INTO Contact_Items (Contact_Item_Ref, Contact_Unique_Ref, Contact_Property_Ref, "
         "Property_Data, "
         "Property_Seq) VALUES ('ITM000020', 'CON000001', 'PRP000010', 'Upper', 3)");
    // An item whose property is gone, and one of a contact that is not there: not loaded, kept.
    exec("INSERT INTO Contact_Items (Contact_Item_Ref, Contact_Unique_Ref, Contact_Property_Ref, "
         "Property_Data, "
         "Property_Seq) VALUES ('ITM000021', 'CON000001', 'PRP000099', 'Lost', 0)");
    TQDXStaticDetails graph;
    load(graph);
    const TContactDetails& anna = *graph.InternalContacts.ByKey("CON000001");
    ASSERT_EQ(anna.Keywords.Count(), 3);
    // The item was stored as 'Upper', so the match does not depend on letter case.
    EXPECT_GE(anna.Keywords.FindMatchingItem("UPPER"), 0);
    EXPECT_EQ(anna.Items.Count(), 4);
    // The argument is the stored Property_Seq and the answer a list index: sequence 3 belongs to
    // the third keyword, at index 2.
    EXPECT_EQ(TContactDetails::ReturnIndexByPropertySequence(anna.Keywords, 3), 2);
    // Both the contact reference and the property name have to fit, the name in any letter case.
    // Anna's items asked with Bob's reference give an empty text.
    EXPECT_EQ(anna.Items.GetItemValue("CON000001", "last_name", graph.ContactProperties), "Berg");
    EXPECT_EQ(anna.Items.GetItemValue("CON000002", "LAST_NAME", graph.ContactProperties), "");
    save(graph);
    // ITM000020 was loaded and written back. ITM000021 never entered the graph because its
    // property does not exist, so its row shows that the save spares items it could not load.
    EXPECT_EQ(rows("SELECT Contact_Item_Ref FROM Contact_Items WHERE Contact_Item_Ref IN ('ITM000020', "
                   "'ITM000021')"),
              (std::vector<std::string>{"ITM000020|", "ITM000021|"}));
}

// ---- Serving the loop while loading ----

class FakeProgress : public TLoadProgress {
public:
    void SetLabel(const std::string& text) override { labels.push_back(text); }
    void SetGaugeRange(int, int top) override { maximum = top; }
    void SetGaugePosition(int at) override { position = at; }
    bool Aborted() const override { return aborted; }
    std::vector<std::string> labels;
    // The -1 marks a gauge that was never set and tells it from one set to 0.
    int maximum = -1, position = -1;
    bool aborted = false;
};

TEST_P(AdminDirectoryTables, TheContactLoadersServeTheLoopAndStopWhenCancelled) {
    {
        // The block closes the connection used for filling the table before the loaders run.
        platform::db::Connection c = connect(1);
        platform::db::BatchInsert insert(c, "INSERT INTO Contact_Header (Contact_Unique_Ref, Contact_Type)",
                                         2);
        for (int i = 0; i < 500; ++i)
            insert.add({"CON" + std::to_string(100000 + i), "INTNL"});
        insert.finish();
    }
    platform::PollLoop loop;
    FakeProgress progress;
    // Both pointers refer to locals of this test, so they are good only for loads made within its
    // body.
    context_.MainLoop = &loop;
    context_.LoadProgress = &progress;

    int served = 0;
    // Nothing in the test turns the loop, so this callback can run only if the loader serves the
    // loop between its rows.
    loop.post([&] { ++served; });
    TQDXStaticDetails whole;
    run(&ReadContactDetails, whole);
    EXPECT_EQ(served, 1);
    EXPECT_EQ(whole.InternalContacts.Count(), 500);
    EXPECT_EQ(progress.labels, std::vector<std::string>{"Loading Contact Header..."});
    EXPECT_EQ(progress.maximum, 500);
    EXPECT_EQ(progress.position, 500);

    // Cancelled from the window while the rows come: the load stops where it was.
    loop.post([&] { progress.aborted = true; });
    // The posted callback raises the abort flag during the load itself. The load has to notice it
    // part of the way through, so some contacts are in the list but fewer than 500.
    TQDXStaticDetails cancelled;
    // A cancelled load answers failed, so a caller cannot take the partly filled graph for a
    // complete one.
    run(&ReadContactDetails, cancelled, true);
    EXPECT_GT(cancelled.InternalContacts.Count(), 0);
    EXPECT_LT(cancelled.InternalContacts.Count(), 500);
    // The flag is still up, so the loaders that follow give up too instead of adding to the
    // partial graph.
    run(&ReadContactNumbers, cancelled, true);
    run(&ReadContactItems, cancelled, true);
}

// ---- Search and matching on the loaded site ----

class FakeEditor : public TContactSearchEditor {
public:
    // Keeps a reference to the graph, which must therefore outlive the editor and every search
    // that uses it.
    explicit FakeEditor(const TQDXStaticDetails& details) : graph(details) {}
    const TQDXStaticDetails& SearchedDetails() const override { return graph; }
    const std::vector<std::string>& KeywordSearchFields() const override { return fields; }
    int FoundCount() const override { return found; }
    void SetFoundCount(int count) override { found = count; }
    int DirectoryRowCount() const override { return static_cast<int>(grid.size()); }
    void ClearDirectoryGrid() override { grid.clear(); }
    // Records the references in the order the search reports them, and the tests compare that
    // order too.
    void AddFoundContact(TContactDetails& contact) override { grid.push_back(contact.ContactRef); }
    void EnableSearchButtons(bool copy) override { copyEnabled = copy; }

    const TQDXStaticDetails& graph;
    std::vector<std::string> fields;
    std::vector<std::string> grid;
    int found = -1;
    bool copyEnabled = false;
};

TEST_P(AdminDirectoryTables, TheSearchFindsTheInternalContactsThatMeetEveryCriterion) {
    loadSite();
    TQDXStaticDetails graph;
    load(graph);
    // Anna (CON000001): ANNA, Sales, 2001 and INTN3 2999, keywords Support and vip, e-mail
    // anna@example.org; Bob (CON000002): Bob, Support with the alternate Sales, 2002 and BUSN1
    // 0123 2999; the external Anna is never found.
    FakeEditor editor(graph);
    // "NO_SUCH_FIELD" belongs to no contact and must simply find nothing, without disturbing the
    // other two fields.
    editor.fields = {"EMAIL", "BUSN1", "NO_SUCH_FIELD"};
    platform::PollLoop loop;
    TThreadedSearch search(loop, editor);
    struct Case {
        const char *firstName, *department, *extension, *keyword;
        std::vector<std::string> found;
    };
    // All filled boxes must hold for the same contact. "bob" with "sales" finds Bob, whose
    // alternate department is Sales; Anna is in Sales too but fails on the first name. "anna" with
    // "support" finds nobody, because Anna's Support is a keyword and not a department.
    const Case cases[] = {
        {"", "", "", "", {"CON000001", "CON000002"}},
        {"anna", "", "", "", {"CON000001"}},
        {"", "", "2999", "", {"CON000001"}}, // INTN3, not the BUSN1 number
        {"", "sales", "", "", {"CON000001", "CON000002"}},
        {"bob", "sales", "", "", {"CON000002"}},
        {"anna", "support", "", "", {}},
        {"", "", "", "VIP", {"CON000001"}},     // a keyword item
        {"", "", "", "suppo", {}},              // only part of a keyword item
        {"", "", "", "example", {"CON000001"}}, // a keyword search field
        {"", "", "", "0123", {"CON000002"}},    // a number kind among the fields
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a flag left over from an earlier search cannot satisfy the
        // check.
        editor.copyEnabled = false;
        search.Resume(TSearchParameters::FromFilterBoxes(c.firstName, c.department, c.extension, c.keyword));
        // Resume only starts the search, whose slices run from the loop. The loop has to be turned
        // until the search says it has ended; otherwise the grid would be checked half filled.
        while (search.Running())
            loop.processPendingOnce(platform::tickCount() + 100);
        EXPECT_EQ(editor.grid, c.found)
            << c.firstName << "/" << c.department << "/" << c.extension << "/" << c.keyword;
        EXPECT_EQ(editor.found, static_cast<int>(c.found.size()));
        EXPECT_EQ(editor.copyEnabled, !c.found.empty());
    }
    // A count that does not fit the criteria switched on finds nothing.
    auto odd = TSearchParameters::FromFilterBoxes("anna", "", "", "");
    odd->CriteriaCount = 2;
    search.Resume(std::move(odd));
    // Called directly, the search does its work without the loop. The last case left Bob in the
    // grid, so an empty grid also shows that the old results were cleared.
    search.Search();
    EXPECT_TRUE(editor.grid.empty());
}

TEST_P(AdminDirectoryTables, MatchingFindsTheFirstOtherContactWhoseFieldsAllHold) {
    loadSite();
    TQDXStaticDetails graph;
    load(graph);
    const TContactList& contacts = graph.InternalContacts;
    struct Case {
        std::vector<std::string> names, values;
        const char* leaveOut;
        int found; // 0 Anna, 1 Bob, -1 none
    };
    // Names and values are parallel lists, and the answer is an index into the internal contacts.
    // No fields at all match nobody. Names ignore case, but "MOBLE", the stored kind of a mobile
    // number, is no field name. The value "2001 " is not trimmed and fails. Every listed keyword
    // must be present, so "vip,Other" fails. A Windows login is compared only when the contact has
    // a user: "someone" rules out Anna but not Bob.
    const Case cases[] = {
        {{}, {}, "", -1},
        {{"FIRST_NAME", "LAST_NAME", "INTNL"}, {"anna", "BERG", "2001"}, "", 0},
        {{"FIRST_NAME", "LAST_NAME", "INTNL"}, {"anna", "BERG", "2001"}, "CON000001", -1}, // its own contact
        {{"INTNL"}, {"2001 "}, "", -1},
        {{"mobile"}, {"07700 900001"}, "", 0},
        {{"MOBLE"}, {"07700 900001"}, "", -1},
        {{"KEYWORDS"}, {"VIP,support"}, "", 0},
        {{"KEYWORDS", "FIRST_NAME"}, {"vip,Other", "ANNA"}, "", -1},
        {{"ALTERNATE_DEPARTMENT"}, {"sales"}, "", 1},
        {{"WINDOWS_LOGIN_NAME", "FIRST_NAME"}, {"ABERG", "anna"}, "", 0},
        {{"WINDOWS_LOGIN_NAME", "FIRST_NAME"}, {"someone", "anna"}, "", -1},
        {{"WINDOWS_LOGIN_NAME", "FIRST_NAME"}, {"someone", "bob"}, "", 1}, // Bob has no user
        {{"ACD_IND", "FIRST_NAME"}, {"Y", "anna"}, "", 0},
        {{"ACD_IND", "FIRST_NAME"}, {"no", "anna"}, "", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(contacts.FindMatchingContact(c.names, c.values, c.leaveOut, graph), c.found)
            << (c.names.empty() ? "" : c.names[0]) << "=" << (c.values.empty() ? "" : c.values[0]);
    // The blank in front of the login is ignored, and both finders must answer the same user
    // record.
    EXPECT_EQ(graph.Agents.FindByWindowsLogin(" JSMITH"), graph.Agents.FindByRef("AGT000001"));
}

// Runs every test of the fixture once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(AdminEngines, AdminDirectoryTables,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// ---- The records ----

TEST(AdminDirectoryRecords, NumbersAreSetAddedAndRemovedByKind) {
    TContactDetails c;
    c.LastName = "Berg";
    // Without a first name the full name is the last name alone, with no blank in front.
    EXPECT_EQ(c.GetFullName(), "Berg");
    c.Phones.WriteHomeNumber("1");
    c.Phones.WriteHomeNumber("2");
    c.Phones.WriteMobileNumber("3");
    // Three writes leave two entries, because the second home number replaced the first. A kind
    // has one entry at most when set this way.
    ASSERT_EQ(c.Phones.Count(), 2);
    EXPECT_EQ(c.Phones.GetHomeNumber(), "2");
    EXPECT_EQ(c.Phones.Items(1)->DeviceType, "MOBLE");
    // An empty text removes the entry of its kind. For the fax, which has none, it must not create
    // one.
    c.Phones.WriteMobileNumber("");
    c.Phones.WriteFaxNumber("");
    EXPECT_EQ(c.Phones.Count(), 1);
    EXPECT_EQ(c.Phones.ReturnPhoneIndexFromType("MOBLE"), -1);
}

// The same device, 4001 of type PREQ, is put into two groups, so the calls that change or remove
// it have to reach both.
TEST(AdminDirectoryRecords, DevicesAreFoundChangedAndRemovedAcrossGroups) {
    TResourceGroupList groups;
    for (const char* ref : {"RGP1", "RGP2"}) {
        auto g = std::make_unique<TResourceGroup>();
        g->ResourceGroupRef = ref;
        auto device = std::make_unique<TQDXDeviceDetails>();
        device->DeviceName = "4001";
        device->DeviceType = "PREQ";
        g->Devices.PreQueueDevices.Add(std::move(device));
        groups.AddGroup(std::move(g));
    }
    // Group references are found in any letter case, while the device kind below is compared
    // exactly: "preq" finds nothing.
    TResourceGroup* first = groups.ByKey("rgp1");
    EXPECT_TRUE(groups.IsPreQueueDevice(" 4001"));
    EXPECT_FALSE(groups.IsDeviceOfKind("preq", "4001"));
    EXPECT_FALSE(groups.IsDeviceOfKind("NONE", "4001"));
    EXPECT_EQ(groups.FindDeviceInOtherGroup(first, "PREQ", "4001"), groups.ByKey("RGP2"));
    // The number changes in every group that holds the device. That is why the second change from
    // 4001 fails, and why the empty new number, which removes the device, leaves both groups at 0.
    EXPECT_TRUE(groups.ChangeDeviceNumber("PREQ", "4001", "4002"));
    EXPECT_EQ(first->Devices.PreQueueDevices.Items(0)->DeviceName, "4002");
    EXPECT_FALSE(groups.ChangeDeviceNumber("PREQ", "4001", "4003"));
    EXPECT_TRUE(groups.ChangeDeviceNumber("PREQ", "4002", ""));
    EXPECT_EQ(first->DeviceCount() + groups.ByKey("RGP2")->DeviceCount(), 0);
}

TEST(AdminDirectoryRecords, TheSearchLeavesTheLoopBetweenItsSlices) {
    platform::ManualClock clock;
    // The manual clock replaces the real one for this scope. Time then moves only when the editor
    // advances it, which makes the length of a slice exact.
    platform::ScopedClock scoped(clock);
    TQDXStaticDetails graph;
    for (int i = 0; i < 1000; ++i) {
        auto c = std::make_unique<TContactDetails>();
        c->ContactRef = "CON" + std::to_string(100000 + i);
        graph.InternalContacts.AddContact(std::move(c));
    }
    // Every contact found costs the editor 10 ms, so a slice ends at its first look at the time.
    struct SlowEditor : FakeEditor {
        using FakeEditor::FakeEditor;
        platform::ManualClock* clock = nullptr;
        void AddFoundContact(TContactDetails& contact) override {
            FakeEditor::AddFoundContact(contact);
            clock->advance(10);
        }
    } editor(graph);
    // Set before the search runs, since the editor advances the clock through this pointer on its
    // first contact.
    editor.clock = &clock;
    platform::PollLoop loop;
    TThreadedSearch search(loop, editor);
    search.Resume(TSearchParameters::FromFilterBoxes("", "", "", ""));
    EXPECT_TRUE(editor.grid.empty());
    size_t foundBeforeOther = 0;
    // Posted after Resume queued the search, so it runs once the first slice has given the loop
    // back. It records how far that slice came: 256 of the 1000 contacts, although 10 ms had
    // passed with the first one.
    loop.post([&] { foundBeforeOther = editor.grid.size(); });
    while (search.Running())
        loop.processPendingOnce(platform::tickCount());
    EXPECT_EQ(foundBeforeOther, 256u);
    ASSERT_EQ(editor.grid.size(), 1000u);
    EXPECT_EQ(editor.grid.back(), "CON100999");

    // Ended from the editor's own call: nothing more is found, nothing runs on.
    struct StoppingEditor : FakeEditor {
        using FakeEditor::FakeEditor;
        TThreadedSearch* search = nullptr;
        void AddFoundContact(TContactDetails& contact) override {
            FakeEditor::AddFoundContact(contact);
            if (grid.size() == 3)
                search->Terminate();
        }
    } stopping(graph);
    TThreadedSearch stopped(loop, stopping);
    // Search and editor need each other. The search takes the editor when it is built, so the
    // pointer back is filled in afterwards, but before the first contact can be reported.
    stopping.search = &stopped;
    stopped.Resume(TSearchParameters::FromFilterBoxes("", "", "", ""));
    // Terminate arrives from inside the search's own call to the editor. The search must stop at
    // the third contact and not carry on to the end of its slice.
    stopped.Search();
    EXPECT_FALSE(stopped.Running());
    EXPECT_EQ(stopping.grid.size(), 3u);
}

TEST(AdminDirectoryRecords, CommaTextsSplitAsTheImportWritesThem) {
    // Outside quotes a blank separates items just as a comma does, so " a b ,c" gives three.
    // Inside quotes commas and blanks are kept and a doubled quote stands for one. A comma at the
    // end adds an empty item, while an empty text has no items at all.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"Sales,Support", {"Sales", "Support"}},
        {" a b ,c", {"a", "b", "c"}},
        {"\"x, y\",z", {"x, y", "z"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"a,", {"a", ""}},
        {"", {}},
    };
    for (const auto& [text, items] : cases)
        EXPECT_EQ(CommaTextItems(text), items) << text;
}

} // namespace
} // namespace admin::testing
