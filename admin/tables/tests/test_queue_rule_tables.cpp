// The reason codes, filters, business hours, overflows, in-queue messages, templates and
// completion codes on a site built by the schema scripts, on SQLite files and on PostgreSQL; and
// the finders of their lists.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tables_fixture.h"

namespace admin::testing {
namespace {

// ruleRows() compares exactly these tables, and the round-trip test first insists that the site
// fills each of them, since comparing empty tables would prove nothing.
const std::vector<std::string> kRuleTables{
    "Reason_Codes",    "Queue_Filters",          "Queue_Filter_Items",
    "Out_Of_Hours",    "Out_Of_Hours_Details",   "Queue_Overflow_Details",
    "Queue_Messages",  "Out_Of_Hours_Templates", "Out_Of_Hours_Template_Items",
    "Skill_Templates", "Skill_Templates_Items",  "Completion_Groups",
    "Completion_Codes"};

// Adds the load and save sequences of the rule tables to the common fixture. They build on its
// base data: filters, hours and overflows hang on queues and users, so loadBase has to run before
// loadRules. Writers passed to run() work on the connection alone, those passed to save() also
// take a transaction.
class AdminRuleTables : public AdminTablesTest {
protected:
    std::map<std::string, std::vector<std::string>> ruleRows() {
        std::map<std::string, std::vector<std::string>> all;
        for (const std::string& t : kRuleTables)
            all[t] = rows(t);
        return all;
    }
    // What rows(table) would list for one row of it.
    static std::vector<std::string> only(std::vector<std::string> lines) {
        // The argument is a copy, so expected rows can be given in any order and are sorted here.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    void loadRules(TQDXStaticDetails& g) {
        // Owners come before what they own: filters before their items, hours and templates before
        // their breaks and items, and completion groups and codes before the assignments that join
        // the two. A detail read before its owner has nothing to be attached to.
        for (RuleRoutine r : {&ReadANRdyEvents,
                              &ReadQFLEvents,
                              &ReadAgentEvents,
                              &ReadCallEvents,
                              &ReadCLTReasonCodes,
                              &ReadBReasonEvents,
                              &ReadFilterDetails,
                              &ReadFilterItemDetails,
                              &ReadAgentFilterDetails,
                              &ReadAgentFilterItemDetails,
                              &ReadOutOfHour,
                              &ReadOutOfHourDetails,
                              &ReadQueueOverflowDetails,
                              &ReadBreakHoursTemplates,
                              &ReadBHTemplatesBreakDetails,
                              &ReadSkillTemplates,
                              &ReadSkillTemplatesItems,
                              &ReadCompletionGroups,
                              &ReadCompletionCodes,
                              &ReadCompletionCodeGroups})
            run(r, g);
    }
    void saveRules(TQDXStaticDetails& g) {
        // The QFL and CLT codes are loaded but have no writer in this sequence. Their rows are in
        // the same table as the codes written here, so the round trip also shows that the writers
        // leave other types alone.
        for (RuleRoutine r : {&WriteANRdyEvents, &WriteBReasonEvents, &WriteQueueOverflowDetails})
            run(r, g);
        // The writers follow the same order from owner to detail. The filters of queues and users
        // go into the same tables, so both pairs of writers have to leave each other's rows in
        // place.
        save({&WriteFilterDetails, &WriteFilterItemDetails, &WriteAgentFilterDetails,
              &WriteAgentFilterItemDetails, &WriteOutOfHour, &WriteOutOfHourDetails,
              &WriteBreakHoursTemplates, &WriteBHTemplatesBreakDetails, &WriteSkillTemplates,
              &WriteSkillTemplatesItems, &WriteCompletionGroups, &WriteCompletionCodes,
              &WriteCompletionCodeGroups},
             g);
    }
    // Sets only the reference and the type, which decides whether a queue's breaks are written.
    void addQueue(const std::string& ref, const std::string& type) {
        exec("INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Type) VALUES (?, ?)", {ref, type});
    }
};

// Loads the site into three kinds of graph, saves them all and expects every table unchanged. All
// three are needed because the in-queue messages and the data templates are not held by the main
// graph.
TEST_P(AdminRuleTables, ASiteLoadsAndSavesBackUnchanged) {
    loadSite();
    const auto before = ruleRows();
    for (const std::string& t : kRuleTables)
        EXPECT_FALSE(before.at(t).empty()) << t;

    TQDXStaticDetails graph;
    loadBase(graph);
    loadRules(graph);
    const TQDXQueueDetails& q1 = *graph.Queues.FindByRef("QUE000001");
    ASSERT_EQ(q1.Filters->Count(), 2);
    EXPECT_EQ(q1.Filters->Items(0)->Items.Count(), 2);
    // An item points back to the filter that owns it, and the pointer has to name the filter in
    // the list.
    EXPECT_EQ(q1.Filters->Items(0)->Items.Items(1)->Filter, q1.Filters->Items(0));
    EXPECT_EQ(graph.Agents.FindByRef("AGT000001")->Filters->Items(0)->OwnerRef, "AGT000001");
    ASSERT_EQ(q1.BreakHours->Count(), 2);
    EXPECT_EQ(q1.BreakHours->FindByDay("Sunday")->Details.Count(), 2);
    EXPECT_EQ(q1.Overflows->Count(), 1); // not the Night Service one
    EXPECT_EQ(graph.BreakHoursTemplates.Count(), 1);
    // The template finder ignores blanks around the reference.
    EXPECT_EQ(graph.SkillTemplates.FindByRef(" STP000001 ")->Items.Count(), 2);
    // The group name is matched without regard to case or blanks around it, while the record keeps
    // its own spelling.
    const int group = graph.CompletionGroups.IndexOfName(" BOB'S GROUP");
    ASSERT_GE(group, 0);
    EXPECT_EQ(graph.CompletionGroups.Items(group)->GroupName, "Bob's group");
    EXPECT_EQ(graph.CompletionGroups.Items(group)->Codes.Count(), 2);
    // The code two groups hold is one record.
    EXPECT_TRUE(graph.CompletionGroups.CodeInUse("RSN000010 "));
    EXPECT_EQ(graph.CompletionCodes.Count(), 2);

    // The other graphs own the in-queue messages and the data templates.
    TSQRStaticDetails voice;
    run(&ReadQueueDetails, voice);
    run(&ReadSQRDetails, voice);
    ASSERT_EQ(voice.InQueueMessages.Count(), 3);
    TWebStaticDetails web;
    for (RuleRoutine r : {&ReadBreakHoursTemplates, &ReadBHTemplatesBreakDetails, &ReadSkillTemplates,
                          &ReadSkillTemplatesItems})
        run(r, web);
    // The same readers fill a different set here: the web graph takes the templates of type DATA,
    // so the two graphs can be saved one after the other without overwriting each other.
    EXPECT_EQ(web.BreakHoursTemplates.Items(0)->TemplateType, "DATA");

    context_.ChangedQueues = {"QUE000001", "QUE000002"};
    // The queues and users go first, then the rules that refer to them.
    saveBase(graph);
    saveRules(graph);
    run(&WriteSQRDetails, voice);
    save({&WriteBreakHoursTemplates, &WriteBHTemplatesBreakDetails, &WriteSkillTemplates,
          &WriteSkillTemplatesItems},
         web);
    EXPECT_EQ(ruleRows(), before);
}

// ---- Reason codes ----

TEST_P(AdminRuleTables, ReasonCodesAreReadAndWrittenByTheirType) {
    loadSite();
    // The lower-case code and the 60-character description test what the reader does to a value:
    // 'break' arrives as "BREAK", and the description is cut to 50 characters.
    exec("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description) VALUES "
         "('RSN000011', 'ANR', 'break', ?)",
         {std::string(60, 'd')});
    TQDXStaticDetails graph;
    for (RuleRoutine r : {&ReadANRdyEvents, &ReadQFLEvents, &ReadCLTReasonCodes, &ReadBReasonEvents})
        run(r, graph);
    ASSERT_EQ(graph.CLTReasonCodes.Count(), 1);
    EXPECT_EQ(graph.CLTReasonCodes.Items(0)->ReasonType, "CLT");
    EXPECT_EQ(graph.QFLReasonCodes.Items(0)->ReasonType, "QFL");
    // The reference is found in any letter case. The code finder below differs: it drops
    // surrounding blanks but compares case exactly, so " BREAK " is found and "Break" is not.
    const TQDXReasonCodeDetails* lower = graph.ANRReasonCodes.FindByKey("rsn000011");
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->Code, "BREAK");
    EXPECT_EQ(lower->Description, std::string(50, 'd'));
    EXPECT_EQ(graph.ANRReasonCodes.FindByCode(" BREAK "), lower);
    EXPECT_EQ(graph.ANRReasonCodes.FindByCode("Break"), nullptr);

    // The application-queue graph has no break reasons and is left alone.
    TAQStaticDetails appQueues;
    // Starts as false and has to become true, so the reader must report the failure itself.
    bool failed = false;
    ReadBReasonEvents(*connection_, appQueues, failed);
    EXPECT_TRUE(failed);

    // An empty ANR list empties that type only.
    std::vector<std::string> others;
    // Keeps the sorted order of the listing, so the result can be compared directly with the rows
    // after the save.
    for (const std::string& row : rows("Reason_Codes"))
        if (row.find("|ANR|") == std::string::npos)
            others.push_back(row);
    // The writer replaces the rows of its own type. With an empty list that amounts to deleting
    // them, and no other type may be touched.
    graph.ANRReasonCodes.Clear();
    run(&WriteANRdyEvents, graph);
    EXPECT_EQ(rows("Reason_Codes"), others);
}

// ---- Filters ----

TEST_P(AdminRuleTables, FilterItemsAreNumberedLimitedAndTrimmed) {
    exec("INSERT INTO Default_Details (Default_Filter_Priority) VALUES (5)");
    addQueue("QUE000001", "CALLQ");
    // Stored out of order and with sequence numbers the save does not keep.
    for (const char* seq : {"2", "0"})
        exec(std::string("INSERT INTO Queue_Filters (Queue_Unique_Ref, Filter_Unique_Ref, Filter_Seq, "
                         "Filter_Type) VALUES ('QUE000001', 'FLT00000") +
             seq + "', " + seq + ", 'LABEL')");
    // Pairs the priority put into the table with the one expected after a save.
    struct Item {
        const char* ref;
        int priority;
        int written;
    };
    // Priorities 0 and 9 both come back as 5, the value of the default set above, while 1 and 5
    // are kept.
    const Item items[] = {{"FIT000001", 0, 5}, {"FIT000002", 9, 5}, {"FIT000003", 1, 1}, {"FIT000004", 5, 5}};
    // All items get sequence 7 and a salutation with blanks around it. Neither is written back as
    // it stands: the items are numbered 0 to 3 and the salutation is trimmed.
    for (const Item& i : items)
        exec("INSERT INTO Queue_Filter_Items (Filter_Item_Unique_Ref, Filter_Unique_Ref, Item_Seq, "
             "Filter_Data, "
             "Data_Content, Filter_Priority, Salutation) VALUES (?, 'FLT000002', 7, 'ACCOUNT', 'gold', ?, "
             "'   Welcome ')",
             {i.ref, i.priority});
    TQDXStaticDetails graph;
    run(&ReadDefaultDetails, graph);
    run(&ReadQueueDetails, graph);
    run(&ReadFilterDetails, graph);
    run(&ReadFilterItemDetails, graph);
    const TQDXQueueFiltersList& filters = *graph.Queues.Items(0)->Filters;
    ASSERT_EQ(filters.Count(), 2);
    EXPECT_EQ(filters.Items(0)->FilterSeq, 2);
    const TQDXFilterItemsList& loaded = filters.Items(0)->Items;
    ASSERT_EQ(loaded.Count(), 4);
    // The blanks are gone as soon as the item is loaded, not only when it is saved.
    EXPECT_EQ(loaded.Items(0)->Salutation, "Welcome");

    // The duplicate test of data labels.
    struct Check {
        const char *data, *content, *itemRef, *type;
        const TQDXQueueFilterItem* answer;
    };
    // All four loaded items have the pair ACCOUNT and gold, so the answer depends on which item is
    // asking. FIT000001 skips itself and gets the second item, while FIT000009 is not in the list
    // and gets the first. Blanks around the data and content do not matter.
    const Check checks[] = {
        {"ACCOUNT", "gold", "FIT000001", "LABEL", loaded.Items(1)}, // another item with the same pair
        {" ACCOUNT ", "gold ", "FIT000009", "LABEL", loaded.Items(0)},
        {"ACCOUNT", "silver", "FIT000009", "LABEL", nullptr},
        {"ACCOUNT", "gold", "FIT000009", "label", nullptr}, // the type exactly
    };
    for (const Check& c : checks) {
        // Filled beforehand so that the check below also proves the message is emptied when there
        // is no duplicate.
        std::string message = "stale";
        EXPECT_EQ(CheckDuplicateFilterItem(loaded, c.data, c.content, c.itemRef, c.type, message), c.answer)
            << c.itemRef << " " << c.type;
        EXPECT_EQ(message.empty(), c.answer == nullptr);
    }
    // The item being edited is never its own duplicate.
    TQDXFilterItemsList single;
    // An item may be built without an owning filter.
    auto one = std::make_unique<TQDXQueueFilterItem>(nullptr);
    one->ItemRef = "FIT000001";
    one->FilterData = "ACCOUNT";
    single.Add(std::move(one));
    std::string message;
    EXPECT_EQ(CheckDuplicateFilterItem(single, "ACCOUNT", "", "FIT000001", "LABEL", message), nullptr);
    // The same question put to all queues at once, which must lead to the same item and set the
    // message shown to the user.
    std::string found;
    EXPECT_EQ(graph.Queues.CheckDuplicateCallFilterItem("LABEL", "ACCOUNT", "gold", "FIT000001", found),
              loaded.Items(1));
    EXPECT_EQ(found, "Filter already exists.\n\rPlease enter a different data label or data content.");

    save({&WriteFilterDetails, &WriteFilterItemDetails, &WriteAgentFilterDetails,
          &WriteAgentFilterItemDetails},
         graph);
    EXPECT_EQ(rows("Queue_Filters"),
              only({"QUE000001|FLT000002|0|LABEL|||", "QUE000001|FLT000000|1|LABEL|||"}));
    std::vector<std::string> written;
    // The loop index is the expected Item_Seq, because items are written in list order.
    for (size_t j = 0; j < std::size(items); ++j)
        written.push_back(std::string(items[j].ref) + "|FLT000002||" + std::to_string(j) + "|ACCOUNT|" +
                          std::to_string(items[j].written) + "||gold|Welcome|");
    EXPECT_EQ(rows("Queue_Filter_Items"), only(written));
}

// Covers two ways a save can be undone: after one writer failed, and after all of them succeeded.
// In both cases the tables must be exactly as before, and the log must not claim otherwise.
TEST_P(AdminRuleTables, AFilterSaveThatFailsOrIsRolledBackLeavesBothTables) {
    loadSite();
    const auto before = ruleRows();
    TQDXStaticDetails graph;
    loadBase(graph);
    loadRules(graph);
    // Empties the first queue's filters so that the queue writers really delete rows, which the
    // rollback then has to bring back.
    graph.Queues.Items(0)->Filters->Clear();
    // A second filter of the user under a reference the table takes once only.
    exec("CREATE UNIQUE INDEX Filter_Ref_Once ON Queue_Filters (Filter_Unique_Ref)");
    // The user already has FLT000003, so the second filter with that reference breaks the unique
    // index while the users' filters are written.
    auto twin = std::make_unique<TQDXQueueFilter>();
    twin->OwnerRef = "AGT000001";
    twin->FilterRef = "FLT000003";
    graph.Agents.FindByRef("AGT000001")->Filters->Add(std::move(twin));

    {
        platform::db::Transaction transaction(connection_->Link());
        // Starts as true, so each writer must clear the flag itself to count as successful.
        bool failed = true;
        for (SaveRoutine r : {&WriteFilterDetails, &WriteFilterItemDetails}) {
            r(*connection_, transaction, graph, failed);
            EXPECT_FALSE(failed);
        }
        // Called directly, since this writer is the one expected to fail.
        WriteAgentFilterDetails(*connection_, transaction, graph, failed);
        EXPECT_TRUE(failed);
        // The transaction is still usable after the failed writer; the save is rolled back whole.
        WriteAgentFilterItemDetails(*connection_, transaction, graph, failed);
        EXPECT_FALSE(failed);
        transaction.rollback();
    }
    EXPECT_EQ(ruleRows(), before);

    // Rolled back after every writer succeeded, as well.
    graph.Agents.FindByRef("AGT000001")->Filters->Delete(1);
    {
        // Neither commit nor rollback is called. The transaction leaves its scope unfinished, and
        // that alone must undo everything written.
        platform::db::Transaction transaction(connection_->Link());
        bool failed = true;
        for (SaveRoutine r : {&WriteFilterDetails, &WriteFilterItemDetails, &WriteAgentFilterDetails,
                              &WriteAgentFilterItemDetails}) {
            r(*connection_, transaction, graph, failed);
            EXPECT_FALSE(failed);
        }
    }
    EXPECT_EQ(ruleRows(), before);
    // No line calls a table saved that the rollback took back.
    const std::string log = readFile(kOpLogFileName);
    // The log is read after both saves. The failed writer has its exception line, and a writer
    // that succeeded says only that it wrote within the transaction, a wording that stays true
    // after a rollback.
    EXPECT_NE(log.find("WriteAgentFilterDetails() : Exception"), std::string::npos) << log;
    EXPECT_NE(log.find("WriteFilterDetails() : Written in the save's transaction. Date/Time("),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("WriteFilterDetails() : Date/Time("), std::string::npos) << log;
}

// ---- Business hours, overflows ----

TEST_P(AdminRuleTables, BreaksOfQueuesThatAreNotWrittenSurviveASave) {
    // Only the first queue has its breaks written. "CALLQ" is another type, and "acdq" does not
    // count as "ACDQ" because the type is compared exactly.
    addQueue("QUE000001", "ACDQ");
    addQueue("QUE000002", "CALLQ");
    addQueue("QUE000003", "acdq");
    // Gives each queue one entry with one break, numbered alike: queue 1 has BHR000001 and
    // BHI000001, and so on.
    for (const char* q : {"1", "2", "3"}) {
        const std::string queue = std::string("QUE00000") + q, entry = std::string("BHR00000") + q;
        exec(
            "INSERT INTO Out_Of_Hours (BH_Unique_Ref, Queue_Unique_Ref, Type, Day_Type, Day_Desc, Date_Time) "
            "VALUES (?, ?, 'DAY', 1, 'Monday', '2026-03-02 10:00:00')",
            {entry, queue});
        exec(
            "INSERT INTO Out_Of_Hours_Details (BH_Unique_Ref, BHI_Unique_Ref, Reason_Unique_Ref, Break_Date, "
            "From_Time, To_Time, Destination, Destination_Type) VALUES (?, ?, 'RSN000007', '2026-03-02 "
            "00:00:00', '1899-12-30 12:00:00', '1899-12-30 13:00:00', 'None', 'RNONE')",
            {entry, std::string("BHI00000") + q});
    }
    const std::vector<std::string> entries = rows("Out_Of_Hours");
    const std::vector<std::string> breaks = rows("Out_Of_Hours_Details");
    TQDXStaticDetails graph;
    for (RuleRoutine r : {&ReadOutOfHour, &ReadOutOfHourDetails})
        run(r, graph); // before the queues: nothing to load into
    // Reading breaks while there are no queues succeeds and must not create any.
    EXPECT_EQ(graph.Queues.Count(), 0);
    run(&ReadQueueDetails, graph);
    for (RuleRoutine r : {&ReadOutOfHour, &ReadOutOfHourDetails})
        run(r, graph);
    TQDXQueueDetails& callQueue = *graph.Queues.FindByRef("QUE000002");
    // The call queue's breaks are loaded even though they are never written.
    ASSERT_EQ(callQueue.BreakHours->Count(), 1);
    EXPECT_EQ(callQueue.BreakHours->Items(0)->Details.Count(), 1);

    // The written queue's breaks are replaced by an entry without any.
    TQDXOutOfHourList& written = *graph.Queues.FindByRef("QUE000001")->BreakHours;
    written.Clear();
    // The new entry has no date, no day and no details, so the save must write it with defaults
    // and leave no break rows for this queue.
    auto entry = std::make_unique<TQDXOutOfHour>();
    entry->BHRef = "BHR000009";
    entry->QueueRef = "QUE000001";
    entry->EntryType = "DATE";
    written.Add(std::move(entry));
    // This change must stay in memory: the stored entry of the call queue still has to read
    // 'Monday' after the save.
    callQueue.BreakHours->Items(0)->DayDesc = "changed in memory";
    save({&WriteOutOfHour, &WriteOutOfHourDetails}, graph);

    // The listing is sorted, so its first row is BHR000001 of the written queue. That row is
    // replaced and the other two must be unchanged.
    std::vector<std::string> kept(entries.begin() + 1, entries.end());
    // An unset date is a TDateTime of 0, which is 30 December 1899.
    kept.push_back("BHR000009|QUE000001|DATE|0||1899-12-30 00:00:00.000|");
    EXPECT_EQ(rows("Out_Of_Hours"), only(kept));
    // The break of BHR000001 goes with its entry, while those of the queues that are not written
    // stay.
    EXPECT_EQ(rows("Out_Of_Hours_Details"), std::vector<std::string>(breaks.begin() + 1, breaks.end()));

    // The application-queue graph has no breaks; its loaders answer success.
    TAQStaticDetails appQueues;
    // run() expects success, so a graph without breaks is not an error to this reader, unlike the
    // break reasons, whose reader fails for this graph.
    run(&ReadQueueDetails, appQueues);
    run(&ReadOutOfHour, appQueues);
    EXPECT_EQ(appQueues.Queues.FindByRef("QUE000001")->BreakHours->Count(), 0);
}

// Only one of the queue's two overflow rows is loaded. The save must rewrite that one and leave
// the OFNSV row, which the graph never saw, as it is.
TEST_P(AdminRuleTables, NightServiceOverflowsSurviveASaveOfTheOverflows) {
    addQueue("QUE000001", "ACDQ");
    for (const char* type : {"OFNSV", "OFMWL"})
        exec(
            "INSERT INTO Queue_Overflow_Details (Queue_Unique_Ref, Overflow_Type, Overflow_Destination_Type, "
            "Overflow_Destination, Overflow_Data) VALUES ('QUE000001', ?, 'RDEV', '2001', 30)",
            {type});
    TSQRStaticDetails graph;
    run(&ReadQueueDetails, graph);
    run(&ReadQueueOverflowDetails, graph);
    const TQDXQueueOverflowList& overflows = *graph.Queues.Items(0)->Overflows;
    ASSERT_EQ(overflows.Count(), 1);
    // The overflow type has to be given in its exact letter case.
    EXPECT_EQ(FindOverflowByType(overflows, "ofmwl"), nullptr);
    TQDXQueueOverflowDetails& waiting = *FindOverflowByType(overflows, "OFMWL");
    // Written with its own queue reference, not its queue's.
    waiting.QueueRef = "QUE000009";
    waiting.OverflowData = 45;
    run(&WriteQueueOverflowDetails, graph);
    // The two rows show which one was rewritten: the OFNSV row still has its NULL in the third
    // column, while the OFMWL row has an empty text there, along with the new reference and the
    // 45.
    EXPECT_EQ(rows("Queue_Overflow_Details"),
              only({"QUE000001|OFNSV|<null>|RDEV|2001|30|", "QUE000009|OFMWL||RDEV|2001|45|"}));
}

// ---- Templates and completion codes ----

TEST_P(AdminRuleTables, TemplatesRefreshInPlaceAndLeaveTheOtherType) {
    loadSite();
    // A second row of a template and of one of its items: each refreshes the one listed.
    exec("INSERT INTO Out_Of_Hours_Templates (BH_Template_Ref, BH_Template_Desc, BH_Template_Type, "
         "Default_Template) VALUES (' BHT000001', '  Weekends only ', 'CALL', 'yes')");
    exec("INSERT INTO Out_Of_Hours_Template_Items (Break_Template_Item_Ref, Break_Template_Ref, "
         "Break_Template_Type, Break_Type, Day_Desc) VALUES ('BTI000001 ', 'BHT000001', 'CALL', 'DAY', "
         "'Friday')");
    // Compared after the save, to show that writing templates of one type leaves this whole table
    // as it was.
    const std::vector<std::string> data = rows("Skill_Templates");
    TQDXStaticDetails graph;
    for (RuleRoutine r : {&ReadBreakHoursTemplates, &ReadBHTemplatesBreakDetails, &ReadSkillTemplates,
                          &ReadSkillTemplatesItems})
        run(r, graph);
    // ' BHT000001' is the same reference once trimmed, so the second row updates the listed
    // template instead of adding another. Its description is trimmed and 'yes' makes it the
    // default.
    ASSERT_EQ(graph.BreakHoursTemplates.Count(), 1);
    const TBreakHoursTemplate& weekends = *graph.BreakHoursTemplates.Items(0);
    EXPECT_EQ(weekends.Description, "Weekends only");
    EXPECT_TRUE(weekends.IsDefault);
    // The reference 'BTI000001 ' likewise updates an item already listed. The count stays at 2 and
    // that item is now the one for Friday.
    EXPECT_EQ(weekends.Items.Count(), 2);
    EXPECT_EQ(weekends.Items.FindTemplateByDay("Friday"), weekends.Items.ByKey("BTI000001"));
    ASSERT_EQ(graph.SkillTemplates.Count(), 1);

    save({&WriteBreakHoursTemplates, &WriteBHTemplatesBreakDetails, &WriteSkillTemplates,
          &WriteSkillTemplatesItems},
         graph);
    // The flag that was stored as 'yes' is written back in one fixed form, "Y".
    EXPECT_EQ(column("SELECT Default_Template FROM Out_Of_Hours_Templates WHERE BH_Template_Type = 'CALL'"),
              "Y");
    EXPECT_EQ(column("SELECT BH_Template_Desc FROM Out_Of_Hours_Templates WHERE BH_Template_Type = 'CALL'"),
              "Weekends only");
    // The DATA template and its item were not in this graph and still have to be there.
    EXPECT_EQ(column("SELECT BH_Template_Ref FROM Out_Of_Hours_Templates WHERE BH_Template_Type = 'DATA'"),
              "BHT000002");
    EXPECT_EQ(column("SELECT Break_Template_Item_Ref FROM Out_Of_Hours_Template_Items WHERE "
                     "Break_Template_Type = 'DATA'"),
              "BTI000003");
    EXPECT_EQ(rows("Skill_Templates"), data);
}

// Feeds in values that are padded, spelled differently or refer to nothing, and follows them
// through a load and a save that stores them in their regular form.
TEST_P(AdminRuleTables, CompletionGroupsTakeTheirCodesAsStored) {
    // The blank after the reference must not keep the codes from finding their group, and 'TRUE'
    // is read as yes and written back as "Y".
    exec("INSERT INTO Completion_Groups (Completion_Unique_Ref, Completion_Name, Completion_Multi_Selection) "
         "VALUES ('CMP000001 ', 'It''s done', 'TRUE')");
    exec("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Permanent) VALUES "
         "('RSN000001', 'CCT', 'sale  ', 'N')");
    // One assignment names the group CMP000009, which does not exist, and the next insert names
    // the missing code RSN000009. Neither is loaded.
    for (const char* group : {"CMP000001", "CMP000009"})
        exec(
            "INSERT INTO Completion_Codes (Completion_Unique_Ref, Reason_Unique_Ref) VALUES (?, 'RSN000001')",
            {group});
    exec("INSERT INTO Completion_Codes (Completion_Unique_Ref, Reason_Unique_Ref) VALUES ('CMP000001', "
         "'RSN000009')");
    TQDXStaticDetails graph;
    for (RuleRoutine r : {&ReadCompletionGroups, &ReadCompletionCodes, &ReadCompletionCodeGroups})
        run(r, graph);
    ASSERT_EQ(graph.CompletionGroups.Count(), 1);
    const TQDXCompletionCodeGroup& group = *graph.CompletionGroups.Items(0);
    EXPECT_TRUE(group.MultiSelection);
    EXPECT_EQ(graph.CompletionCodes.Items(0)->Code, "SALE");
    EXPECT_EQ(group.Codes.Count(), 1);
    EXPECT_FALSE(graph.CompletionGroups.CodeInUse("RSN000009"));
    // The assignments loaded a second time list each code once.
    run(&ReadCompletionCodeGroups, graph);
    EXPECT_EQ(group.Codes.Count(), 1);

    save({&WriteCompletionGroups, &WriteCompletionCodes, &WriteCompletionCodeGroups}, graph);
    EXPECT_EQ(rows("Completion_Groups"), only({"CMP000001|It's done||Y|"}));
    // The two assignments that lead nowhere are gone after the save, since this table is written
    // from what the groups hold.
    EXPECT_EQ(rows("Completion_Codes"), only({"CMP000001|RSN000001|"}));
    // 'sale  ' was trimmed and put into upper case on loading, and is stored that way.
    EXPECT_EQ(rows("Reason_Codes"), only({"RSN000001|CCT|SALE||N|"}));
}

// Every test of the fixture runs on SQLite and on PostgreSQL; the finder tests below need no
// database and run once.
INSTANTIATE_TEST_SUITE_P(AdminEngines, AdminRuleTables, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

// ---- The lists' finders ----

TEST(AdminRuleLists, InQueueMessagesAreFoundByQueueAndInterval) {
    TSQRList messages;
    for (int interval : {30, 90}) {
        auto entry = std::make_unique<TSQRDetails>();
        // Stored with a blank at the end. FindMessage still finds it by the plain reference,
        // whereas the finder by type code has to be given the blank too.
        entry->QueueRef = "QUE000001 ";
        entry->MessageType = 1;
        entry->PlayInterval = interval;
        messages.Add(std::move(entry));
    }
    EXPECT_EQ(messages.FindMessage("QUE000001", 90), messages.Items(1));
    // No message has the interval 60, so nothing is removed and the answer is false.
    EXPECT_FALSE(messages.DeleteMessage("QUE000001", 60));
    EXPECT_EQ(messages.Count(), 2);
    // The type-code finder takes the reference as stored.
    EXPECT_EQ(messages.FindMessageByTypeCode("QUE000001", "MSTND"), nullptr);
    EXPECT_EQ(messages.FindMessageByTypeCode("QUE000001 ", "MSTND"), messages.Items(0));

    // A copy, so that the changed interval reaches the list only through UpdateMessage, which
    // looks the entry up by its old interval of 30.
    TSQRDetails moved = *messages.Items(0);
    moved.PlayInterval = 45;
    EXPECT_TRUE(messages.UpdateMessage("QUE000001", 30, moved));
    EXPECT_EQ(messages.FindMessage("QUE000001", 30), nullptr);
    // The entry is changed where it stands: it keeps its place and now answers to 45 instead of
    // 30.
    EXPECT_EQ(messages.FindMessage("QUE000001", 45), messages.Items(0));
    EXPECT_TRUE(messages.DeleteMessage("QUE000001", 45));
    EXPECT_EQ(messages.Count(), 1);
}

TEST(AdminRuleLists, TemplateAndBreakFindersTakeTheDateAndTheLastDefault) {
    TBreakHoursTemplatesList templates;
    EXPECT_EQ(templates.ReturnDefaultTemplate(), nullptr);
    // Added out of order on purpose: the list sorts by reference. BHT000001 and BHT000002 are both
    // marked as default, and BHT000002 wins as the later of the two in that order, although it was
    // added first.
    for (const char* ref : {"BHT000002", "BHT000001", "BHT000003"}) {
        auto t = std::make_unique<TBreakHoursTemplate>();
        t->TemplateRef = ref;
        t->IsDefault = std::string(ref) != "BHT000003";
        templates.Add(ref, std::move(t));
    }
    EXPECT_EQ(templates.ReturnDefaultTemplate()->TemplateRef, "BHT000002"); // the later in list order

    const platform::TDateTime christmas = platform::encodeDateTime({2026, 12, 25, 9, 0, 0, 0});
    TBreakHoursTemplateItemsList& items = templates.Items(0)->Items;
    // The "DAY" item first in list order, on the same date.
    for (const char* type : {"DAY", "DATE"}) {
        auto item = std::make_unique<TBreakHoursTemplateItem>();
        const std::string ref = std::string(type) == "DAY" ? "BTI000001" : "BTI000002";
        item->ItemRef = ref;
        item->BreakType = type;
        // At 17:30, while the search asks for 9:00 on the same day, so a match shows that only the
        // date part counts.
        item->BreakDate = platform::encodeDateTime({2026, 12, 25, 17, 30, 0, 0});
        items.Add(ref, std::move(item));
    }
    ASSERT_NE(items.FindTemplateByDate(christmas), nullptr);
    // Both items lie on that date and the DAY one comes first in the list, yet the DATE item is
    // the answer.
    EXPECT_EQ(items.FindTemplateByDate(christmas)->BreakType, "DATE");
    // Adding 1 to a TDateTime moves it by one whole day.
    EXPECT_EQ(items.FindTemplateByDate(christmas + 1), nullptr);

    TQDXOutOfHourList entries;
    auto entry = std::make_unique<TQDXOutOfHour>();
    entry->BHRef = "BHR000001";
    auto item = std::make_unique<TQDXOutOfHourDetails>();
    item->BreakDate = christmas;
    entry->Details.Add(std::move(item));
    entries.Add(std::move(entry));
    // This finder compares the reference as given, so one blank at the end is enough to miss.
    EXPECT_EQ(FindOutOfHourByRef(entries, "BHR000001 "), nullptr);
    EXPECT_NE(entries.Items(0)->Details.FindByDate(platform::encodeDateTime({2026, 12, 25, 23, 59, 0, 0})),
              nullptr);
}

TEST(AdminRuleLists, QueueAndUserFindersLookIntoTheirFiltersAndForwardings) {
    TQDXQueueList queues;
    // The blank in "SRVQ " tests that the type is trimmed: the queue still has to count as a
    // service queue below.
    for (const char* type : {"ACDQ", "SRVQ ", "CALLQ"}) {
        auto queue = std::make_unique<TQDXQueueDetails>();
        queue->QueueType = type;
        auto filter = std::make_unique<TQDXQueueFilter>();
        filter->FilterType = "QUEM";
        // The item keeps the filter's address. Moving the unique_ptr into the queue later does not
        // move the filter itself, so the pointer stays valid.
        auto item = std::make_unique<TQDXQueueFilterItem>(filter.get());
        item->ItemRef = std::string("item-") + type;
        // For the service queue this gives "dev-SRVQ " with a blank at the end. The searches for
        // "dev-SRVQ" therefore also show that the stored device name is trimmed.
        item->FilterData = std::string("dev-") + type;
        item->RouteTag = std::string("tag-") + type;
        item->ResourceGroupRef = "RGP000001";
        filter->Items.Add(std::move(item));
        queue->Filters->Add(std::move(filter));
        queues.Add(std::move(queue));
    }
    EXPECT_TRUE(queues.FilterAlreadyUsed("QUEM"));
    // The filter type is taken exactly here, unlike in FindCallFilterItemByRouteTag, which accepts
    // " QUEM".
    EXPECT_FALSE(queues.FilterAlreadyUsed("QUEM "));
    // Only the service and call queues' filters hold the devices that count as used.
    EXPECT_EQ(queues.FindDataFilterItem("QUEM", "dev-ACDQ"), nullptr);
    EXPECT_NE(queues.FindDataFilterItem("QUEM", "dev-SRVQ"), nullptr);
    // An empty filter type leaves the type out of the comparison.
    EXPECT_NE(queues.FindDataFilterItem("", "dev-SRVQ"), nullptr);
    // All three items name this group, so the first one in queue order is the answer.
    EXPECT_EQ(queues.FindFilterItemByResourceGroup(" RGP000001"),
              queues.Items(0)->Filters->Items(0)->Items.Items(0));
    EXPECT_EQ(queues.FindFilterByItemRef("item-CALLQ"), queues.Items(2)->Filters->Items(0));
    // A device stays while a queue is at it or a service or call queue's "QUEM" item names it.
    queues.Items(0)->QueueLocation = "dev-located";
    TQDXDeviceList devices;
    for (const char* name : {"dev-ACDQ", "dev-SRVQ", "dev-located", "dev-none"}) {
        auto device = std::make_unique<TQDXDeviceDetails>();
        device->DeviceName = name;
        devices.Add(std::move(device));
    }
    // Of the four devices two remain. dev-ACDQ is named only by a filter of an ACD queue, which
    // does not count, and dev-none is named nowhere; dev-SRVQ is kept by the filter item and
    // dev-located by the queue's location.
    RemoveUnusedQueueLocations(devices, queues);
    ASSERT_EQ(devices.Count(), 2);
    EXPECT_EQ(devices.Items(0)->DeviceName, "dev-SRVQ");
    EXPECT_EQ(devices.Items(1)->DeviceName, "dev-located");
    // Route tags count in the call queues only.
    EXPECT_EQ(queues.FindCallFilterItemByRouteTag("QUEM", "tag-SRVQ"), nullptr);
    EXPECT_EQ(queues.FindCallFilterItemByRouteTag(" QUEM", "tag-CALLQ"),
              queues.Items(2)->Filters->Items(0)->Items.Items(0));

    TQDXAgentList users;
    for (const char* ref : {"AGT000001", "AGT000002"}) {
        auto user = std::make_unique<TQDXAgentDetails>();
        user->AgentRef = ref;
        // Both users forward to AGT000001 when busy and to the queue when there is no answer. The
        // blanks in " RQUE" and "QUE000001 " must not keep the queue finder from matching.
        user->FwdBusyType = "RAGT";
        user->FwdBusyDest = "AGT000001";
        user->FwdNoAnswerType = " RQUE";
        user->FwdNoAnswerDest = "QUE000001 ";
        users.Add(std::move(user));
    }
    EXPECT_EQ(users.FindForwardingToAgent("AGT000001", 3), users.Items(1)); // not the user itself
    EXPECT_EQ(users.FindForwardingToAgent("AGT000001", 0), nullptr);
    EXPECT_EQ(users.FindForwardingToQueue("QUE000001", 1), users.Items(0));
    EXPECT_EQ(users.FindForwardingToQueue("QUE000001", 4), nullptr);

    TQDXDDINumbersList ddi;
    TQDXCLINumbersList cli;
    auto d = std::make_unique<TQDXDDINumberItem>();
    // Stored with a blank at the end, like the CLI number below, so the same search text gives
    // different answers from the two lists.
    d->StrippedNumber = "0123 ";
    ddi.Add(std::move(d));
    auto c = std::make_unique<TQDXCLINumberItem>();
    c->StrippedNumber = "0123 ";
    cli.Add(std::move(c));
    // The DDI finder compares the stored number untrimmed, the CLI finder trimmed.
    EXPECT_EQ(ddi.FindByStrippedNumber("0123"), nullptr);
    EXPECT_EQ(ddi.FindByStrippedNumber("0123 "), ddi.Items(0));
    EXPECT_EQ(cli.FindByStrippedNumber("0123"), cli.Items(0));
}

} // namespace
} // namespace admin::testing
