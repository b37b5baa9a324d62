// The master's loads and saves on SQLite and PostgreSQL: whole round trips, the status of the first
// failing table by precedence, the save rolled back whole, cancelled and failed loads.
#include <gmock/gmock.h>

#include "admin/base/load_progress.h"
#include "admin/sql/status_texts.h"
#include "master_fixture.h"

namespace admin::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Puts graphs through the master's loads and saves on a real database, once per engine, and judges
// them by the status left in the caller's variable and by comparing the tables with an earlier
// snapshot. Most tests load a site script, break a table, a connection or the load itself, and
// then try to save the graph. An empty string from changesSince means that no table differs. The
// snapshot has to follow the breaking of a table, or the breakage itself would count as a change.
// One test at the end needs no database and checks the choice among several failure codes.
class AdminSqlMaster : public AdminMasterTest {};

// Each editor's load then save of a site leaves every table as it was.
TEST_P(AdminSqlMaster, EveryEditorLoadsAndSavesASiteBackUnchanged) {
    // A run loads a fresh graph and saves that same graph, with separate statuses so that a
    // failure points to one half or the other.
    struct Case {
        const char* name;
        std::function<void(int32_t&, int32_t&)> run;
    };
    const std::vector<Case> cases = {
        {"static",
         [&](int32_t& load, int32_t& save) {
             TQDXStaticDetails g;
             master_.LoadStaticDetails(g, load);
             master_.SaveStaticDetails(g, save);
         }},
        {"web",
         [&](int32_t& load, int32_t& save) {
             TWebStaticDetails g;
             master_.LoadWebStaticDetails(g, load);
             master_.SaveWebStaticDetails(g, save);
         }},
        {"gateway",
         [&](int32_t& load, int32_t& save) {
             TQDXStaticDetails g;
             master_.LoadGatewayStaticDetails(g, load);
             master_.SaveGatewayStaticDetails(g, save);
         }},
        {"voice",
         [&](int32_t& load, int32_t& save) {
             TSQRStaticDetails g;
             master_.LoadSQRStaticDetails(g, load);
             master_.SaveSQRStaticDetails(g, save);
         }},
        {"application queues",
         [&](int32_t& load, int32_t& save) {
             TAQStaticDetails g;
             master_.LoadAQStaticDetails(g, load);
             master_.SaveAQStaticDetails(g, save);
         }},
        {"console",
         [&](int32_t& load, int32_t& save) {
             // This graph is built with a pointer to the master, unlike the default-built graphs
             // of the other cases.
             TCnslStaticDetails g(&master_);
             master_.LoadCnslStaticDetails(g, load);
             master_.SaveCnslStaticDetails(g, save);
         }},
        {"users",
         [&](int32_t& load, int32_t& save) {
             TQDXStaticDetails g;
             master_.LoadUserDetails(g, load);
             master_.SaveUserDetails(g, save);
         }},
        {"reason codes",
         [&](int32_t& load, int32_t& save) {
             TQDXStaticDetails g;
             master_.LoadReasonCodes(g, load);
             master_.SaveReasonCodes(g, save);
         }},
        {"completion codes",
         [&](int32_t& load, int32_t& save) {
             TQDXStaticDetails g;
             master_.LoadCompletionCodes(g, load);
             master_.SaveCompletionCodes(g, save);
         }},
        {"LDAP sources",
         [&](int32_t& load, int32_t& save) {
             TQDXStaticDetails g;
             master_.LoadLDAPSources(g, load);
             master_.SaveLDAPSources(g, save);
         }},
        {"messaging",
         [&](int32_t& load, int32_t& save) {
             TQDXStaticDetails g;
             master_.LoadMessaging(g, load);
             master_.SaveMessaging(g, save);
         }},
        {"presence statuses",
         [&](int32_t& load, int32_t& save) {
             TQDXStaticDetails g;
             master_.LoadPresenceStatuses(g, load);
             master_.SavePresenceStatuses(g, save);
             // A second load into the graph already saved; it has no save beside it and shares the
             // load status with the first.
             master_.LoadContactStatuses(g, load);
         }},
    };
    // The site of the table tests with every kind of row.
    loadScript("SITE.QDX");
    loadScript("STRUCTURE.QDX");
    // Taken once for all the cases, which run one after another on the same database, so a change
    // left by one would show in those after it as well.
    const auto before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both start at 1, so the zeros expected below must have been written by the calls.
        int32_t load = 1, save = 1;
        c.run(load, save);
        EXPECT_EQ(load, 0);
        EXPECT_EQ(save, 0);
        EXPECT_EQ(changesSince(before), "");
    }
    // The text stops at the bracket because the time that follows differs from run to run.
    EXPECT_THAT(readFile(kOpLogFileName), HasSubstr("SaveStaticDetails() : Saved. Date/Time("));
}

// A change that one failing table stops: nothing of the save stays, and the status names that
// table, not one whose writer ran after it.
TEST_P(AdminSqlMaster, ASaveWithOneFailingTableLeavesEveryTableAndAnswersThatTablesCode) {
    // The flag gateway picks the load and save pair, and status is what the save must answer once
    // the table fails.
    struct Case {
        const char* table;
        bool gateway;
        int32_t status;
        // Renamed away rather than refusing its changes (SQLite's triggers fire per row, and the
        // table has none).
        bool rename = false;
    };
    const std::vector<Case> cases = {
        // Its own code, not the -118 of the DDI numbers' writer that runs after it in the aborted
        // transaction.
        {"Queue_Details", true, -100},
        {"Queue_Filters", false, -110},
        {"CLI_Numbers", false, -119},
        {"Skill_Templates", false, kStatusSkillTemplates},
        {"Contact_Items", true, kStatusContactItems, true},
        {"Resource_Groups", true, -152},
    };
    loadScript("SITE.QDX");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // A fresh graph for each case, since the one before holds additions that were never
        // stored.
        TQDXStaticDetails g;
        int32_t status = 1;
        if (c.gateway)
            master_.LoadGatewayStaticDetails(g, status);
        else
            master_.LoadStaticDetails(g, status);
        // The load must succeed while the table still works: a graph from a failed load is refused
        // with kStatusNotSaveable, and the save would not get as far as the failing table.
        ASSERT_EQ(status, 0);
        if (c.rename)
            renameAway(c.table);
        else
            failChanges(c.table);
        // Taken after the table was renamed or made to fail, so only what the save does can show
        // up.
        const auto before = snapshot();
        // Changes for every table of the save: a new queue with a filter, a new skill template,
        // DDI and CLI numbers, a new resource group.
        auto queue = std::make_unique<TQDXQueueDetails>();
        queue->QueueRef = "QUE000009";
        queue->QueueName = "New";
        queue->QueueType = "ACDQ";
        auto filter = std::make_unique<TQDXQueueFilter>();
        // The filter names its queue by reference as well as sitting in that queue's Filters, so
        // the two references must agree.
        filter->OwnerRef = "QUE000009";
        filter->FilterRef = "FLT000009";
        filter->FilterType = "CLI";
        queue->Filters->Add(std::move(filter));
        // The move leaves the local pointer empty, so the filter has to be in the queue before
        // this.
        g.Queues.Add(std::move(queue));
        auto skillTemplate = std::make_unique<TSkillTemplate>();
        skillTemplate->TemplateRef = "STP000009";
        skillTemplate->Description = "New";
        // The key is passed beside the object and must equal its TemplateRef.
        g.SkillTemplates.Add("STP000009", std::move(skillTemplate));
        // The DDI and CLI items keep their default values; being new entries is enough to give
        // their writers something to do.
        g.DDINumbers.Add(std::make_unique<TQDXDDINumberItem>());
        g.CLINumbers.Add(std::make_unique<TQDXCLINumberItem>());
        auto group = std::make_unique<TResourceGroup>();
        group->ResourceGroupRef = "RGP000009";
        group->Description = "New";
        g.ResourceGroups.AddGroup(std::move(group));
        // Set to 0 so that the code expected below can only come from the save.
        status = 0;
        if (c.gateway)
            master_.SaveGatewayStaticDetails(g, status);
        else
            master_.SaveStaticDetails(g, status);
        EXPECT_EQ(status, c.status);
        // Covers the other tables too: rows written before the failure must have been rolled back
        // with the rest.
        EXPECT_EQ(changesSince(before), "");
        // Rebuilds the name under which the failure was installed, to undo it before the next case
        // loads from the same database. Queue_Details gives fail_queue_details: one function on
        // PostgreSQL, where CASCADE also drops the triggers that depend on it, and on SQLite three
        // triggers with the endings _INSERT, _UPDATE and _DELETE.
        const std::string name = "fail_" + platform::lowerCase(c.table);
        if (c.rename)
            exec("ALTER TABLE " + std::string(c.table) + "_gone RENAME TO " + c.table);
        else if (postgres())
            exec("DROP FUNCTION " + name + "() CASCADE");
        else
            for (const char* change : {"INSERT", "UPDATE", "DELETE"})
                exec("DROP TRIGGER " + name + "_" + change);
    }
    // The web editor's chat phrases, which had no code: the save is taken back and says so.
    TWebStaticDetails web;
    int32_t status = 1;
    master_.LoadWebStaticDetails(web, status);
    ASSERT_EQ(status, 0);
    // Renamed only after the load, which must succeed, and not renamed back because nothing later
    // in this test needs the table.
    renameAway("Chat_Phrases");
    const auto before = snapshot();
    // Gives the save a change outside the chat phrases, so that the comparison below has something
    // to catch.
    web.CLINumbers.Add(std::make_unique<TQDXCLINumberItem>());
    master_.SaveWebStaticDetails(web, status);
    EXPECT_EQ(status, -132);
    EXPECT_EQ(changesSince(before), "");
    EXPECT_THAT(ReturnWriteErrorText(status), HasSubstr("Chat_Phrases"));

    // The -110 comes from the Queue_Filters case, one of those that go through SaveStaticDetails.
    EXPECT_THAT(readFile(kOpLogFileName),
                HasSubstr("SaveStaticDetails() : Rolled back, nothing saved (status -110)"));
    // Every call of SaveStaticDetails in this test is meant to fail, so a single line with this
    // text would mean that a rolled-back save was logged as kept.
    EXPECT_THAT(readFile(kOpLogFileName), Not(HasSubstr("SaveStaticDetails() : Saved.")));
}

// Missing tables: the code by precedence, and a graph that cannot be saved back.
TEST_P(AdminSqlMaster, AFailedLoadAnswersByPrecedenceAndItsGraphCannotBeSaved) {
    struct Case {
        std::vector<const char*> missing;
        bool gateway;
        int32_t status;
    };
    // Where two tables are gone, one code has to win. Without Skill_Details and Queue_Details the
    // answer is -100, the code the save test above expects for Queue_Details.
    const std::vector<Case> cases = {
        {{"Skill_Details", "Queue_Details"}, false, -100},
        {{"Site_Details", "Default_Details"}, false, -105},
        {{"Contact_Properties"}, true, kStatusContactProperties},
        {{"Reason_Codes"}, true, kStatusQFLReasonCodes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Built anew for each case, because the tables renamed below are not named back.
        buildDatabase(1);
        loadScript("SITE.QDX");
        std::filesystem::remove(file("SITE.QDX"));
        for (const char* table : c.missing)
            renameAway(table);
        const auto before = snapshot();
        TQDXStaticDetails g;
        int32_t status = 0;
        if (c.gateway)
            master_.LoadGatewayStaticDetails(g, status);
        else
            master_.LoadStaticDetails(g, status);
        EXPECT_EQ(status, c.status);
        // The refusal stays with the graph: whichever code the load gave, the save that follows
        // answers kStatusNotSaveable and writes nothing, so a partly filled graph cannot overwrite
        // the full tables.
        EXPECT_FALSE(master_.Saveable(&g));
        if (c.gateway)
            master_.SaveGatewayStaticDetails(g, status);
        else
            master_.SaveStaticDetails(g, status);
        EXPECT_EQ(status, kStatusNotSaveable);
        EXPECT_EQ(changesSince(before), "");
    }
    EXPECT_THAT(progress_, Contains(HasSubstr("SQL Error: ")));
}

// The form's cancel after Queue_Details: defaults, QFL codes and queues only, its own status, no
// cross-reference, and no save.
TEST_P(AdminSqlMaster, ACancelledGatewayLoadAnswersCancelledAndCannotBeSaved) {
    loadScript("SITE.QDX");
    // Cancels by the state of the graph and not by time, so the load stops at the same place in
    // each run.
    struct CancelAfterQueues : TLoadProgress {
        const TQDXStaticDetails* graph;
        void SetLabel(const std::string&) override {}
        void SetGaugeRange(int, int) override {}
        void SetGaugePosition(int) override {}
        bool Aborted() const override { return graph->Queues.Count() > 0; }
    } form;
    TQDXStaticDetails g;
    // Must be set before the load starts, since Aborted reads through this pointer.
    form.graph = &g;
    context_.LoadProgress = &form;
    int32_t status = 0;
    master_.LoadGatewayStaticDetails(g, status);
    // Needed before the second load: g keeps its queues, so this form would go on answering true
    // and cancel that load too. The form is also a local that the context must not outlive.
    context_.LoadProgress = nullptr;
    EXPECT_EQ(status, kStatusLoadCancelled);
    // Aborted turns true with the first queue, yet both are here: the table being read is finished
    // before the cancel takes effect.
    EXPECT_EQ(g.Queues.Count(), 2);
    EXPECT_EQ(g.Agents.Count(), 0);
    // The same text is expected after the whole load below, which shows that its absence here is
    // due to the cancel.
    EXPECT_FALSE(progressHas("Testing static onbjects linkups"));
    const auto before = snapshot();
    master_.SaveGatewayStaticDetails(g, status);
    EXPECT_EQ(status, kStatusNotSaveable);
    EXPECT_EQ(changesSince(before), "");
    EXPECT_FALSE(ReturnReadErrorText(kStatusLoadCancelled).empty());

    // Loaded whole, the same graph holds the rest and the dump runs.
    TQDXStaticDetails whole;
    master_.LoadGatewayStaticDetails(whole, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(master_.Saveable(&whole));
    EXPECT_EQ(whole.Agents.Count(), 2);
    EXPECT_TRUE(progressHas("Testing static onbjects linkups"));
    EXPECT_TRUE(progressHas("QUE000001 v101 ACDQ"));
}

// The connection frame: the logging database unset or unreachable, the configuration one
// unreachable, and Disconnect.
TEST_P(AdminSqlMaster, TheConnectionsDecideBeforeAnyTable) {
    loadScript("SITE.QDX");
    master_.LogDB().DatabaseName.clear();
    TQDXStaticDetails full;
    int32_t status = 0;
    master_.LoadStaticDetails(full, status);
    // An unset logging database stops the full load before it reads a table, hence no queues,
    // while the web load below succeeds in the same state.
    EXPECT_EQ(status, kStatusLogNotConnectedForUniqueNumbers);
    EXPECT_EQ(full.Queues.Count(), 0);
    TWebStaticDetails web;
    master_.LoadWebStaticDetails(web, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(web.Queues.Count(), 2);

    // With the name back and only the source wrong, the code is a different one: unset and
    // unreachable are told apart.
    master_.LogDB().DatabaseName = "VelLogDB";
    master_.LogDB().DSN = "No Such Source";
    master_.LoadStaticDetails(full, status);
    EXPECT_EQ(status, kStatusLogNotConnected);
    // Both sources are wrong from here on, and the configuration database's code is the one
    // answered.
    master_.ConfigDB().DSN = "No Such Source";
    master_.LoadStaticDetails(full, status);
    EXPECT_EQ(status, kStatusConfigNotConnected);
    // This graph was loaded whole, so the refusal comes from the connection and not from the
    // graph.
    master_.SaveWebStaticDetails(web, status);
    EXPECT_EQ(status, kStatusConfigNotConnected);
    // Failed attempts must not leave their connections behind in either list.
    EXPECT_EQ(master_.ConfigDB().ConnectionCount(), 0u);
    EXPECT_EQ(master_.LogDB().ConnectionCount(), 0u);

    // The three answers of Disconnect: -1 for a name it does not know, 0 when no connection is
    // held, and -20 while one is. The connection added here is never opened; being in the list is
    // enough, and it is still there afterwards.
    EXPECT_EQ(master_.Disconnect("NoSuchDatabase"), -1);
    EXPECT_EQ(master_.Disconnect("VSQDX"), 0);
    master_.ConfigDB().AddConnection();
    EXPECT_EQ(master_.Disconnect("VSQDX"), -20);
    EXPECT_EQ(master_.ConfigDB().ConnectionCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminSqlMaster, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

// The steps carry null functions, so only their codes and the flags can decide.
TEST(AdminSqlMasterPrecedence, TheFirstFailedCodeOfThePrecedenceWinsThenStepOrder) {
    using Step = TQDXSQLMaster::Step;
    // The code -100 stands at two steps, and -160 is absent from the precedence below.
    const std::vector<Step> steps = {
        {-105, nullptr}, {-100, nullptr}, {-118, nullptr}, {-160, nullptr}, {-100, nullptr}};
    const std::vector<int32_t> precedence = {-118, -100, -105};
    struct Case {
        // Runs parallel to steps: the flag at an index tells whether the step at that index
        // failed.
        std::vector<bool> failed;
        int32_t status;
    };
    // With steps 0, 2 and 3 failed the codes are -105, -118 and -160, and -118 wins as the first
    // in the precedence although -105 ran earlier. With only -160 failed, no listed code applies
    // and the failed step's own code is answered.
    for (const Case& c : std::vector<Case>{{{false, false, false, false, false}, 0},
                                           {{true, true, false, false, false}, -100},
                                           {{false, false, false, false, true}, -100},
                                           {{true, false, true, true, false}, -118},
                                           {{false, false, false, true, false}, -160}})
        EXPECT_EQ(StatusByPrecedence(steps, c.failed, precedence), c.status);
}

} // namespace
} // namespace admin::testing
