// The table loaders and writers on a site built by the schema scripts, on SQLite files and on
// PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tables_fixture.h"

namespace admin::testing {
namespace {

using platform::db::Value;

// The tables that loadBase() and saveBase() cover. Agent_Forwarding is not among them, as its
// routines are run by a test of their own.
const std::vector<std::string> kTables{"Default_Details", "Site_Details", "Queue_Details", "Skill_Details",
                                       "Queue_Skills",    "Agent_Skills", "Agent_Details", "Agent_Options",
                                       "DDI_Numbers",     "CLI_Numbers"};

class AdminTables : public AdminTablesTest {
protected:
    std::map<std::string, std::vector<std::string>> allRows() {
        std::map<std::string, std::vector<std::string>> all;
        for (const std::string& t : kTables)
            all[t] = rows(t);
        return all;
    }
};

// A full round trip: the tables are captured as text, loaded into a graph, written back and
// captured again. A column that a reader drops or a writer changes shows up as a difference
// between the two maps.
TEST_P(AdminTables, ASiteLoadsAndSavesBackUnchanged) {
    loadSite();
    const auto before = allRows();
    // Two empty tables would compare equal and prove nothing, so the site has to fill every table
    // in the list.
    for (const std::string& t : kTables)
        EXPECT_FALSE(before.at(t).empty()) << t;
    TQDXStaticDetails graph;
    loadBase(graph);
    ASSERT_EQ(graph.Queues.Count(), 2);
    ASSERT_EQ(graph.Agents.Count(), 2);
    EXPECT_EQ(graph.Agents.Items(0)->Skills.Count(), 2);
    EXPECT_EQ(graph.Skills.FindByRef("SKL000001")->AgentSkills.size(), 2u);
    EXPECT_NE(graph.Queues.Items(1)->Alarms[10].Threshold, 0);
    // Every queue rewritten, and the passes of the insert and delete with nothing to do.
    context_.ChangedQueues = {"QUE000002", "QUE000001"};
    saveBase(graph);
    EXPECT_EQ(allRows(), before);
}

TEST_P(AdminTables, DefaultAndSiteDetailsTakeTheirFieldsAsTheyAreMeant) {
    // The values are picked so that reading or writing must alter them: "On" is an indicator other
    // than "Y", the location is longer than the 40 characters kept, and the redirection has a type
    // but a blank destination.
    exec("INSERT INTO Default_Details (Queue_Priority_Ind, Voice_Location, Offer_Delay, Music_On_Hold, "
         "Default_Redirection_Type, Default_Redirection_Dest) VALUES (?, ?, 5, 'Y', 'RAGT', '   ')",
         {"On", std::string(60, 'v')});
    exec("INSERT INTO Site_Details (Version) VALUES (?)", {"3.12.45-rc1"});
    TQDXStaticDetails graph;
    run(&ReadDefaultDetails, graph);
    run(&ReadSiteDetails, graph);
    EXPECT_TRUE(graph.DefaultDetails.Queue_Priority_Ind);
    EXPECT_EQ(graph.DefaultDetails.Voice_Location, std::string(40, 'v'));
    // The stored version has 11 characters and is cut to 10, which drops the final "1".
    EXPECT_EQ(graph.SiteDetails.Version, "3.12.45-rc");

    run(&WriteDefaultDetails, graph);
    EXPECT_EQ(column("SELECT Queue_Priority_Ind FROM Default_Details"), "Y");
    // Offer_Delay and Music_On_Hold are written as fixed values, whatever was loaded: the 5
    // becomes 1 and the "Y" becomes "N".
    EXPECT_EQ(column("SELECT Offer_Delay FROM Default_Details"), "1");
    EXPECT_EQ(column("SELECT Music_On_Hold FROM Default_Details"), "N");
    EXPECT_EQ(column("SELECT Default_Redirection_Type FROM Default_Details"), "RNONE");
    // The writer corrects the record in memory as well as the row, so the graph and the table
    // agree after a save.
    EXPECT_EQ(graph.DefaultDetails.Default_Redirection_Type, "RNONE");
}

// ---- Queues ----

class AdminQueueTables : public AdminTables {
protected:
    // "N" and 9 are values the queue writer does not store: a rewritten row gets In_Service "Y"
    // and idle time 0. A row still showing "N" has therefore not been touched.
    void addQueue(const std::string& ref, const std::string& name) {
        exec("INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, In_Service, Idle_Time) VALUES (?, ?, "
             "'N', 9)",
             {ref, name});
    }
    // Gives one text for the whole table, such as "QUE000001=kept/N;", with the reference, name
    // and In_Service of each queue in sorted order.
    std::string queueNames() {
        std::string names;
        for (const std::string& row :
             rowsOf("SELECT Queue_Unique_Ref, Queue_Name, In_Service FROM Queue_Details"))
            names += row + ";";
        return names;
    }
    // The query must select at least three columns, since they are taken by position.
    std::vector<std::string> rowsOf(const std::string& sql) {
        platform::db::Connection c = connect(1);
        platform::db::Statement s(c, sql);
        s.execute();
        std::vector<std::string> out;
        while (s.next())
            out.push_back(s.row().at(0).asText() + "=" + s.row().at(1).asText() + "/" +
                          s.row().at(2).asText());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Hides the save() of the base fixture, which takes a list of routines. `changed` holds the
    // references of the queues to update; with `only` false, rows are also inserted and deleted
    // until the table matches the graph.
    void save(TQDXStaticDetails& graph, std::vector<std::string> changed, bool only) {
        context_.ChangedQueues = std::move(changed);
        context_.ChangedQueuesOnly = only;
        run(&WriteQueueDetailsII, graph);
    }
};

TEST_P(AdminQueueTables, OnlyTheListedQueuesAreUpdatedAndTheTableFollowsTheList) {
    for (const char* ref : {"QUE000001", "QUE000002", "QUE000003"})
        addQueue(ref, std::string("old ") + ref);
    const std::string stored = queueNames();
    TQDXStaticDetails graph;
    run(&ReadQueueDetails, graph);
    ASSERT_EQ(graph.Queues.Count(), 3);

    // Nothing added, deleted or changed: the table as it was, In_Service "N" included.
    save(graph, {}, false);
    EXPECT_EQ(queueNames(), stored);

    // Changed in memory, not listed, and only the listed written.
    graph.Queues.FindByRef("QUE000002")->QueueName = "renamed";
    // The new name stays in the graph after this run, which is why QUE000002 comes out as
    // "renamed" once the last save lists it.
    save(graph, {}, true);
    EXPECT_EQ(queueNames(), stored);

    // A queue updated and then deleted in the same run does not stop the ones listed after it;
    // and a new queue is inserted, the deleted one's row removed.
    graph.Queues.FindByRef("QUE000003")->QueueName = "third";
    for (int i = 0; i < graph.Queues.Count(); ++i)
        if (graph.Queues.Items(i)->QueueRef == "QUE000001")
            graph.Queues.Delete(i);
    auto added = std::make_unique<TQDXQueueDetails>();
    added->QueueRef = "QUE000004";
    added->QueueName = "new";
    graph.Queues.Add(std::move(added));
    // QUE000001 is listed first but is no longer in the graph, so a writer that stopped there
    // would leave the other two with their old names and "N". QUE000004 is inserted without being
    // listed.
    save(graph, {"QUE000001", "QUE000002", "QUE000003"}, false);
    EXPECT_EQ(queueNames(), "QUE000002=renamed/Y;QUE000003=third/Y;QUE000004=new/Y;");
    // The fixed values are put into the records too: these queues were loaded with "N" and 9.
    EXPECT_EQ(graph.Queues.FindByRef("QUE000002")->InService, "Y");
    EXPECT_EQ(graph.Queues.FindByRef("QUE000003")->IdleTime, 0);
}

TEST_P(AdminQueueTables, RowsAfterOneWithoutAReferenceAreStillDeleted) {
    addQueue("QUE000001", "kept");
    TQDXStaticDetails graph;
    // Loaded before the extra rows are added, so the graph knows QUE000001 alone and the delete
    // pass has to discover the others in the table.
    run(&ReadQueueDetails, graph);
    // Rows the graph never had, one of them without a reference, read after the kept one.
    for (const char* ref : {"", "QUE000008", "QUE000009"})
        addQueue(ref, "gone");
    save(graph, {}, false);
    // The row without a reference stays, while QUE000008 and QUE000009 go. It sorts first because
    // "=" comes before "Q".
    EXPECT_EQ(queueNames(), "=gone/N;QUE000001=kept/N;");
}

TEST_P(AdminQueueTables, TheQueueFieldsAreReadAsTheirRulesSay) {
    // Q1 holds the odd spellings and Q2 the plain ones, so the defaults seen on Q1 can be told
    // from values that are simply never read.
    exec("INSERT INTO Queue_Details (Queue_Unique_Ref, Priority_Routing, Distribution_Type, Completion_Ind, "
         "Wrapup_Ind, Completion_Group_1) VALUES ('Q1', 'y', '', ' Y', ' Y', 'CMP000001  ')");
    exec("INSERT INTO Queue_Details (Queue_Unique_Ref, Priority_Routing, Distribution_Type) VALUES ('Q2', "
         "'Y', 'C')");
    TQDXStaticDetails graph;
    run(&ReadQueueDetails, graph);
    const TQDXQueueDetails& q1 = *graph.Queues.FindByRef("Q1");
    const TQDXQueueDetails& q2 = *graph.Queues.FindByRef("Q2");
    // A lower-case "y" does not count as yes here, and a missing distribution type becomes "L".
    EXPECT_EQ(q1.PriorityRouting, "N");
    EXPECT_EQ(q1.DistributionType, "L");
    // The same stored text, " Y", gives true here and false for WrapupInd: the completion
    // indicator is trimmed before it is read and the wrap-up indicator is not. Using one kind of
    // column for both would change what existing rows mean.
    EXPECT_TRUE(q1.CompletionInd);
    EXPECT_FALSE(q1.WrapupInd);
    EXPECT_EQ(q1.CompletionGroup1, "CMP000001");
    EXPECT_EQ(q2.PriorityRouting, "Y");
    EXPECT_EQ(q2.DistributionType, "C");
}

// ---- Skills and users ----

TEST_P(AdminTables, SkillsAndUsersAreSavedWithTheirFixedValues) {
    // The priority 7, and the information level 3 below, are there to be replaced: both are
    // written back as 1. The leading blanks of the PIN, in contrast, must survive the round trip.
    exec("INSERT INTO Skill_Details (Skill_Unique_Ref, Skill_Name, Skill_Priority) VALUES ('SKL000001', 's', "
         "7)");
    exec("INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Name, Information_Level, Mailbox_PIN) "
         "VALUES ('AGT000001', 'jsmith', 3, '  12')");
    exec("INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Name) VALUES ('AGT000002', 'other')");
    exec("INSERT INTO Agent_Options (Agent_Unique_Ref, QDX_Ind, Web_Ind) VALUES ('AGT000002', 'Y', 'Y')");
    exec("INSERT INTO Agent_Options (Agent_Unique_Ref, QDX_Ind) VALUES ('AGT000009', 'Y')");
    TQDXStaticDetails graph;
    for (Routine r : {&ReadSkillDetails, &ReadAgentDetails, &ReadAgentOptions})
        run(r, graph);

    // Login names are put in upper case when read, and the finder compares letter case, so the
    // spelling stored in the table no longer matches.
    EXPECT_EQ(graph.Agents.FindByLoginName("jsmith"), nullptr);
    ASSERT_NE(graph.Agents.FindByLoginName("JSMITH"), nullptr);
    // AGT000001 has no row in Agent_Options. Its Options object exists all the same, and the empty
    // AgentRef shows that nothing was loaded into it.
    EXPECT_EQ(graph.Agents.FindByLoginName("JSMITH")->Options->AgentRef, "");

    for (Routine r : {&WriteSkillDetails, &WriteAgentDetails, &WriteAgentOptions})
        run(r, graph);
    EXPECT_EQ(column("SELECT Skill_Priority FROM Skill_Details"), "1");
    // As with the queues, the fixed value is set in the record and not just in the row.
    EXPECT_EQ(graph.Skills.Items(0)->SkillPriority, 1);
    EXPECT_EQ(column("SELECT Information_Level FROM Agent_Details WHERE Agent_Unique_Ref = 'AGT000001'"),
              "1");
    EXPECT_EQ(column("SELECT Mailbox_PIN FROM Agent_Details WHERE Agent_Unique_Ref = 'AGT000001'"), "  12");
    EXPECT_EQ(column("SELECT Login_Name FROM Agent_Details WHERE Agent_Unique_Ref = 'AGT000002'"), "OTHER");
    // The user without a row gets one with every indicator "N"; the row of a missing user is gone.
    std::string options;
    // rows() lists columns in table order, so the expected text depends on the schema: the
    // reference, then 18 indicators. The two "Y" of AGT000002 are the first, QDX_Ind, and the
    // eleventh, Web_Ind.
    for (const std::string& row : rows("Agent_Options"))
        options += row + "\n";
    EXPECT_EQ(options, "AGT000001|N|N|N|N|N|N|N|N|N|N|N|N|N|N|N|N|N|N|\n"
                       "AGT000002|Y|N|N|N|N|N|N|N|N|N|Y|N|N|N|N|N|N|N|\n");
}

// The four default forwarding entries go to Agent_Forwarding and come back; rows of another
// forwarding type, of a user who is gone or of an unknown redirection stay out of the users.
TEST_P(AdminTables, DefaultForwardingIsStoredAndReadBack) {
    exec("INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Name) VALUES ('AGT000001', 'one')");
    exec("INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Name) VALUES ('AGT000002', 'two')");
    // Rows of type CUR are outside what the writer manages, so they must outlive the save, even
    // the one whose user does not exist.
    const char* kept[] = {"AGT000001|CUR|FWDBY|RDEV|5000|", "AGT000009|CUR|FWDIM|RDEV|5001|"};
    for (const char* values :
         {"'AGT000001', 'CUR', 'FWDBY', 'RDEV', '5000'", "'AGT000009', 'CUR', 'FWDIM', 'RDEV', '5001'",
          "'AGT000009', 'DEF', 'FWDBY', 'RDEV', '5002'", "'AGT000002', 'DEF', 'FWDXX', 'RDEV', '5003'"})
        exec(std::string(
                 "INSERT INTO Agent_Forwarding (Agent_Unique_Ref, Forward_Type, Forward_Redirection_Type, "
                 "Forward_Dest_Type, Forward_Destination) VALUES (") +
             values + ")");
    // Of the four rows inserted, none may reach a user: two are CUR, one is a DEF row of the
    // missing AGT000009, and one is a DEF row with the unknown FWDXX.
    TQDXStaticDetails graph;
    for (Routine r : {&ReadAgentDetails, &ReadAgentOptions, &ReadAgentForwarding})
        run(r, graph);
    TQDXAgentDetails& one = *graph.Agents.FindByRef("AGT000001");
    TQDXAgentDetails& two = *graph.Agents.FindByRef("AGT000002");
    for (const TQDXAgentDetails* user : {&one, &two})
        EXPECT_EQ(user->FwdBusyType + user->FwdImmediateType + user->FwdNoAnswerType +
                      user->FwdNotLoggedInType,
                  "");
    one.FwdBusyType = "RDEV";
    one.FwdBusyDest = "2000";
    one.FwdImmediateType = "RAGT";
    one.FwdImmediateDest = "AGT000002";
    one.FwdNoAnswerType = "RQUE";
    one.FwdNoAnswerDest = "QUE000001";
    // A type without a destination still makes a row, with an empty last column; the type decides
    // whether there is a row, as the blank one below shows.
    one.FwdNotLoggedInType = "RVOC";
    two.FwdNotLoggedInType = "  "; // no type: no row
    two.FwdNotLoggedInDest = "2001";
    run(&WriteAgentForwarding, graph);
    // The writer replaces the DEF rows as a whole. The four entries of AGT000001 appear, and the
    // old DEF rows with 5002 and 5003 are gone although no record in the graph stood for them.
    std::vector<std::string> expected{"AGT000001|DEF|FWDBY|RDEV|2000|", "AGT000001|DEF|FWDIM|RAGT|AGT000002|",
                                      "AGT000001|DEF|FWDNA|RQUE|QUE000001|", "AGT000001|DEF|FWDNL|RVOC||"};
    expected.insert(expected.end(), std::begin(kept), std::end(kept));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows("Agent_Forwarding"), expected);

    // A fresh graph, so that the values checked below come from the table and not from the
    // assignments above.
    TQDXStaticDetails again;
    for (Routine r : {&ReadAgentDetails, &ReadAgentOptions, &ReadAgentForwarding})
        run(r, again);
    const TQDXAgentDetails& read = *again.Agents.FindByRef("AGT000001");
    EXPECT_EQ(read.FwdBusyType + "/" + read.FwdBusyDest, "RDEV/2000");
    EXPECT_EQ(read.FwdImmediateType + "/" + read.FwdImmediateDest, "RAGT/AGT000002");
    EXPECT_EQ(read.FwdNoAnswerType + "/" + read.FwdNoAnswerDest, "RQUE/QUE000001");
    EXPECT_EQ(read.FwdNotLoggedInType + "/" + read.FwdNotLoggedInDest, "RVOC/");
    // Comparing addresses shows that the finder hands out the record held by the graph, not a
    // copy.
    EXPECT_EQ(again.Agents.FindForwardingToAgent("AGT000002", 0), &read);
    EXPECT_EQ(again.Agents.FindForwardingToQueue("QUE000001", 1), &read);
}

TEST_P(AdminTables, AFailedUserSaveLeavesNoSuccessLine) {
    exec("INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Name) VALUES ('AGT000001', 'kept')");
    // The index turns the second of two equal references into an error in the middle of the save,
    // after the delete and the first insert have been issued.
    exec("CREATE UNIQUE INDEX Agent_Ref_Once ON Agent_Details (Agent_Unique_Ref)");
    TQDXStaticDetails graph;
    for (const char* ref : {"AGT000002", "AGT000002"}) {
        auto user = std::make_unique<TQDXAgentDetails>();
        user->AgentRef = ref;
        graph.Agents.Add(std::move(user));
    }
    // Starts as false, the reverse of run(), so the routine itself has to report the failure.
    // run() cannot be used here because it expects success.
    bool failed = false;
    WriteAgentDetails(*connection_, graph, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(rows("Agent_Details").size(), 1u);
    const std::string log = readFile(kOpLogFileName);
    // The line with "Date/Time(" marks a completed save. Both checks are needed: an empty log
    // would satisfy the first one alone.
    EXPECT_EQ(log.find("WriteAgentDetails() : Date/Time("), std::string::npos) << log;
    EXPECT_NE(log.find("WriteAgentDetails() : Exception"), std::string::npos) << log;
}

TEST_P(AdminTables, LinkRowsFindTheirSkillTrimmedAndDropWhatIsMissing) {
    exec("INSERT INTO Skill_Details (Skill_Unique_Ref) VALUES ('SKL000001')");
    exec("INSERT INTO Queue_Details (Queue_Unique_Ref) VALUES ('QUE000001')");
    exec("INSERT INTO Agent_Details (Agent_Unique_Ref) VALUES ('AGT000001')");
    struct Link {
        const char *owner, *skill;
        bool kept;
    };
    const Link links[] = {
        {"QUE000001", "SKL000001  ", true}, // the finders trim both sides
        {"QUE000001", "skl000001", false},  // letter case counts
        {"QUE000009", "SKL000001", false},  // a queue that is gone
    };
    for (const Link& l : links) {
        exec("INSERT INTO Queue_Skills (Queue_Unique_Ref, Skill_Unique_Ref, Skill_Level) VALUES (?, ?, 1)",
             {l.owner, l.skill});
        // The owner's first three letters are swapped to reuse the list for agents: "QUE000001"
        // becomes "AGT000001", who exists, and "QUE000009" becomes "AGT000009", who does not.
        // Level 2 here and 1 for queues tell the two kinds of link apart.
        exec("INSERT INTO Agent_Skills (Agent_Unique_Ref, Skill_Unique_Ref, Skill_Level) VALUES (?, ?, 2)",
             {std::string(l.owner).replace(0, 3, "AGT"), l.skill});
    }
    // Two rows linking the same agent to the same skill are two links.
    exec("INSERT INTO Agent_Skills (Agent_Unique_Ref, Skill_Unique_Ref, Skill_Level) VALUES ('AGT000001', "
         "'SKL000001', 3)");
    TQDXStaticDetails graph;
    // Skills, queues and agents are loaded first because the link readers look up both ends in the
    // graph and drop a row when either is missing.
    for (Routine r :
         {&ReadSkillDetails, &ReadQueueDetails, &ReadAgentDetails, &ReadQueueSkills, &ReadAgentSkills})
        run(r, graph);
    EXPECT_EQ(graph.Skills.Items(0)->QueueSkills.size(), 1u);
    // Two links, from the row with trailing blanks (level 2) and the extra row (level 3). The
    // lower-case skill and the missing agent give none.
    EXPECT_EQ(graph.Skills.Items(0)->AgentSkills.size(), 2u);
    run(&WriteQueueSkills, graph);
    run(&WriteAgentSkills, graph);
    // The reference is written without the trailing blanks it was stored with, and the dropped
    // rows disappear from the table, since the writer stores just the links in the graph.
    EXPECT_EQ(rows("Queue_Skills"), (std::vector<std::string>{"QUE000001|SKL000001|1|"}));
    EXPECT_EQ(rows("Agent_Skills"),
              (std::vector<std::string>{"AGT000001|SKL000001|2|", "AGT000001|SKL000001|3|"}));

    // A copied user's links still name the user they were copied from.
    const std::unique_ptr<TQDXAgentDetails> copy = CopyAgentDetails(*graph.Agents.Items(0));
    ASSERT_EQ(copy->Skills.Count(), 2);
    // This is a plain pointer to the source user, so the links of the copy are usable only while
    // that user stays in the graph.
    EXPECT_EQ(copy->Skills.Items(1)->Agent, graph.Agents.Items(0));
}

// ---- Numbers ----

TEST_P(AdminTables, NumberTagsAreCutAndAnEmptyListEmptiesTheTable) {
    // Four characters over the 30 that a tag keeps; the 60 characters of reference data are
    // likewise cut to 50.
    const std::string tag(34, 't');
    exec("INSERT INTO DDI_Numbers (Unique_Ref_No, DDI_Number, DDI_Tag, DDI_Stripped_No) VALUES ('DDI000001', "
         "'0123', ?, '123')",
         {tag});
    exec("INSERT INTO CLI_Numbers (Unique_Ref_No, CLI_Tag, CLI_Ref_Data) VALUES ('CLI000001', ?, ?)",
         {tag, std::string(60, 'r')});
    TQDXStaticDetails graph;
    run(&ReadDDINumbers, graph);
    run(&ReadCLINumbers, graph);
    ASSERT_EQ(graph.DDINumbers.Count(), 1);
    EXPECT_EQ(graph.DDINumbers.Items(0)->DDITag, tag.substr(0, 30));
    EXPECT_EQ(graph.CLINumbers.Items(0)->CLITag, tag.substr(0, 30));
    EXPECT_EQ(graph.CLINumbers.Items(0)->RefData, std::string(50, 'r'));
    run(&WriteDDINumbers, graph);
    // The cut made on reading becomes permanent with the first save, because the whole table is
    // rewritten from the graph.
    EXPECT_EQ(column("SELECT DDI_Tag FROM DDI_Numbers"), tag.substr(0, 30));

    graph.DDINumbers.Clear();
    // Adds a row the graph never held, so the table can end up empty only if the delete runs even
    // when there is nothing to insert.
    exec("INSERT INTO DDI_Numbers (Unique_Ref_No) VALUES ('DDI000002')");
    run(&WriteDDINumbers, graph);
    EXPECT_TRUE(rows("DDI_Numbers").empty());
}

// Runs each test of the suite once per engine, so the SQL of the routines has to work on both.
INSTANTIATE_TEST_SUITE_P(AdminEngines, AdminTables, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);
// GoogleTest ties parameters to a suite by name, so the derived fixture needs its own
// instantiation; the one above does not cover its tests.
INSTANTIATE_TEST_SUITE_P(AdminEngines, AdminQueueTables,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

} // namespace
} // namespace admin::testing
