// The directory groups, the directory structure, the icon sets and job titles, the chat phrases,
// notes keywords, message groups and statuses on a site built by the schema scripts, on SQLite
// files and PostgreSQL.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "admin/base/load_progress.h"
#include "admin/tables/directory_tables.h"
#include "admin/tables/ldap_source_tables.h"
#include "admin/tables/status_tables.h"
#include "admin/tables/structure_tables.h"
#include "platform/loop.h"
#include "tables_fixture.h"

namespace admin::testing {
namespace {

// allRows() snapshots the tables named here, so the round-trip comparisons see a change only in a
// table on this list. The order is free, since the snapshot is keyed by table name.
const std::vector<std::string> kStructureTables{"Directory_Groups",
                                                "Directory_Group_Numbers",
                                                "Directory_Group_Allocations",
                                                "Page_Group",
                                                "Directory_Regions",
                                                "Directory_Branches",
                                                "Directory_Branch_Queues",
                                                "Directory_Depts",
                                                "Environment_Properties",
                                                "Chat_Phrases",
                                                "Notes_Keyword",
                                                "Message_Groups",
                                                "Message_Group_Items",
                                                "Presence_Status",
                                                "Contact_Status",
                                                "Ext_Source_Header",
                                                "Ext_Source_Properties",
                                                "Ext_Source_Mapping",
                                                "Ext_Source_Rule_Header",
                                                "Ext_Source_Rule_Items",
                                                "Ext_Source_Rule_Group"};

using LDAPRoutine = void (*)(TSQLConnection&, TQDXStaticDetails&, bool&);
// In the order of the master's load and save.
constexpr LDAPRoutine kLDAPLoaders[] = {&ReadLDAPSourceHeader,     &ReadLDAPSourceMapping,
                                        &ReadLDAPSourceProperties, &ReadLDAPRuleHeader,
                                        &ReadLDAPRuleGroups,       &ReadLDAPRuleItems};
// Each writer stands at the same position as its loader above. The sources lead and the rule
// headers come before the rule groups and items, because in the loaded graph mappings, properties
// and rules hang on a source, and groups and items on a rule.
constexpr LDAPRoutine kLDAPWriters[] = {&WriteLDAPSourceHeader,     &WriteLDAPSourceMapping,
                                        &WriteLDAPSourceProperties, &WriteLDAPRuleHeader,
                                        &WriteLDAPRuleGroups,       &WriteLDAPRuleItems};

// Adds to the common table tests the structure data, whole-table snapshots, and load and save
// sequences that check the failed flag of the routines they run through call().
class AdminStructureTables : public AdminTablesTest {
protected:
    // Must run before a test reads or changes rows. The ASSERT_TRUE inside leaves only this helper
    // when it fails, so the calling test still goes on. A second call in one test would throw,
    // because copy_file refuses a target that already exists.
    void loadStructure() {
        loadSite();
        // The structure script lies in the same directory as the site script, so its path is
        // derived from SITE_SCRIPT.
        const auto script = std::filesystem::path(SITE_SCRIPT).parent_path() / "STRUCTURE.QDX";
        std::filesystem::copy_file(script, file("STRUCTURE.QDX"));
        ASSERT_TRUE(RunSQLScriptFile("STRUCTURE.QDX", kConfigDsn, login(), ""));
    }
    // Keyed by table name, so two snapshots can be compared with a single == that covers the
    // tables and their rows.
    std::map<std::string, std::vector<std::string>> allRows() {
        std::map<std::string, std::vector<std::string>> all;
        for (const std::string& t : kStructureTables)
            all[t] = rows(t);
        return all;
    }
    // The rows of a query as a sorted set of texts.
    std::vector<std::string> selected(const std::string& sql) {
        platform::db::Connection c = connect(1);
        platform::db::Statement s(c, sql);
        s.execute();
        std::vector<std::string> out;
        while (s.next()) {
            std::string line;
            // Each column is closed by a bar, and NULL gets its own mark so it can't pass for an
            // empty text: a row of one NULL column gives "<null>|", two columns give
            // "BRN000001|QUE000001|".
            for (size_t i = 0; i < s.row().size(); ++i)
                line += (s.row().at(i).isNull() ? "<null>" : s.row().at(i).asText()) + "|";
            out.push_back(line);
        }
        // SQL promises no row order without ORDER BY and the two engines may differ, so the texts
        // are sorted. Expected lists must therefore be written in text order.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The first column of a query's rows in the order they come.
    std::vector<std::string> ordered(const std::string& sql) {
        // Unlike selected(), this neither sorts nor marks NULL. Tests use it to see the order in
        // which a writer put its rows into the table, so their queries carry no ORDER BY.
        platform::db::Connection c = connect(1);
        platform::db::Statement s(c, sql);
        s.execute();
        std::vector<std::string> out;
        while (s.next())
            out.push_back(s.row().at(0).asText());
        return out;
    }

    // Param is deduced from the routine and Graph from the object passed, so one helper serves the
    // site, console and web graphs, whatever reference type the routine takes.
    template <class Param, class Graph>
    void call(void (*routine)(TSQLConnection&, Param, bool&), Graph& graph, bool expectFailed = false) {
        // The flag starts at the opposite of what is expected, so a routine that never sets it
        // fails the check. With expectFailed false it starts true, and the routine has to clear
        // it.
        bool failed = !expectFailed;
        routine(*connection_, graph, failed);
        EXPECT_EQ(failed, expectFailed);
    }

    // Order matters: group numbers point at contacts and groups, and allocations link groups to
    // agents and filter items, so those owners have to be in the graph before the rows that refer
    // to them.
    void load(TQDXStaticDetails& g) {
        loadBase(g);
        run(&ReadFilterDetails, g);
        run(&ReadFilterItemDetails, g);
        // The routines in a braced list must share one signature, or the type of the list can't be
        // deduced. A routine with another parameter type needs a call of its own.
        for (auto r : {&ReadContactDetails, &ReadContactNumbers})
            call(r, g);
        call(&ReadDirectoryGroups, g);
        call(&ReadDirectoryGroupNumbers, g);
        call(&ReadDirectoryGroupAllocations, g);
        for (auto r :
             {&ReadDirectoryRegions, &ReadDirectoryBranches, &ReadDirectoryDepartments,
              &ReadDirectoryIconSets, &ReadDirectoryJobTitles, &ReadNotesKeywordDetails, &ReadMessageGroups,
              &ReadMessageGroupItems, &ReadPresenceStatuses, &ReadContactStatuses})
            call(r, g);
        for (LDAPRoutine r : kLDAPLoaders)
            call(r, g);
    }
    // Writes only what belongs to the structure. Contacts, filters and contact statuses are loaded
    // but have no writer here, and pager groups and chat phrases live in other graphs, so the
    // tests save those separately.
    void save(TQDXStaticDetails& g) {
        for (auto r : {&WriteDirectoryGroups, &WriteDirectoryGroupNumbers})
            call(r, g);
        call(&WriteDirectoryGroupAllocations, g);
        for (auto r : {&WriteDirectoryRegions, &WriteDirectoryBranches, &WriteDirectoryDepartments,
                       &WriteDirectoryIconsets, &WriteDirectoryJobTitles, &WriteNotesKeywordDetails,
                       &WriteMessageGroups, &WriteMessageGroupItems, &WritePresenceStatuses})
            call(r, g);
        for (LDAPRoutine r : kLDAPWriters)
            call(r, g);
    }
};

// Compares full table contents before and after a save, so rows the loaders skip must come through
// as well as those they take in.
TEST_P(AdminStructureTables, ASiteOfGroupsStructureAndStatusesLoadsAndSavesBackUnchanged) {
    loadStructure();
    const auto before = allRows();
    TQDXStaticDetails graph;
    load(graph);
    // Pager groups belong to the console graph and chat phrases to the web graph, so load() can't
    // fetch them.
    TCnslStaticDetails console(nullptr);
    call(&ReadPagerGroupDetails, console);
    TWebStaticDetails web;
    call(&ReadChatPhrases, web);

    // Groups: the second "Default" of no type is the default group, the page group never is.
    const TDirectoryGroupList& groups = graph.DirectoryGroups;
    ASSERT_EQ(groups.Count(), 4);
    // Asserted rather than expected, because the next line dereferences the pointer.
    ASSERT_NE(groups.DefaultGroup, nullptr);
    EXPECT_EQ(groups.DefaultGroup->GroupRef, "DGP000002");
    EXPECT_EQ(groups.FindByRef("DGP000004")->GroupName, "O'Brien's team");
    EXPECT_EQ(groups.FindByRef("DGP000003")->Location, "REG000001");
    // Of the first group's numbers the business number is not taken in; the alternate extension
    // is found without regard to letter case; the external contact's number is not.
    const TDirectoryGroup& first = *groups.FindByRef("DGP000001");
    ASSERT_EQ(first.Numbers.Count(), 1);
    EXPECT_EQ(first.Numbers.Items(0)->DeviceNumber, "2001");
    EXPECT_EQ(first.Numbers.Items(0)->Contact, graph.InternalContacts.ByKey("CON000001"));
    EXPECT_EQ(groups.FindByRef("DGP000004")->Numbers.Count(), 1);
    EXPECT_EQ(groups.FindByRef("DGP000002")->Numbers.Count(), 0);
    // The reference is compared exactly, so the contact must still hold the lower-case spelling
    // even though the number is matched without regard to case.
    EXPECT_EQ(graph.InternalContacts.ByKey("CON000002")->GroupNumberRef, "num000003");
    // Allocations: a directory and a page group of a user, a route's group; the missing user's
    // and route's rows are not taken in.
    ASSERT_EQ(groups.ConsoleAllocations.Count(), 2);
    ASSERT_EQ(groups.RouteAllocations.Count(), 1);
    const TQDXAgentDetails& user = *graph.Agents.FindByRef("AGT000001");
    // The vectors hold pointers, so this checks that the user refers to the very group object in
    // the list, not an equal copy, and to no other group.
    EXPECT_EQ(user.DirectoryGroups, std::vector<TDirectoryGroup*>{groups.FindByRef("DGP000001")});
    EXPECT_EQ(user.PageGroups, std::vector<TDirectoryGroup*>{groups.FindByRef("DGP000003")});
    // The route is reached in two steps: first the filter that contains an item with this
    // reference, then the item within that filter.
    const TQDXQueueFilterItem* route =
        FindFilterItemByRef(graph.Queues.FindFilterByItemRef("FIT000001")->Items, "FIT000001");
    EXPECT_EQ(route->DirectoryGroups, std::vector<TDirectoryGroup*>{groups.FindByRef("DGP000004")});
    EXPECT_EQ(console.PagerGroups.IndexOfGroupNo(2), 1);

    // The structure, with the queues of the branches that are there.
    const TDirectoryDetails& d = graph.DirectoryDetails;
    // The blanks around the name must not prevent the match, and the result has to be the same
    // object the key gives.
    EXPECT_EQ(d.Regions.FindRegionByName("  north "), d.Regions.ByKey("REG000001"));
    EXPECT_EQ(d.Branches.ByKey("BRN000001")->Queues.Count(), 2);
    // The table does hold a row for this branch, naming QUE000099, but it isn't taken in, so the
    // list stays empty.
    EXPECT_EQ(d.Branches.ByKey("BRN000002")->Queues.Count(), 0);
    EXPECT_EQ(d.Branches.FindBranchByQueueRef("QUE000002"), d.Branches.ByKey("BRN000001"));
    EXPECT_EQ(d.Departments.ByKey("DPT000001")->Url, "http://sales.example.org/");
    EXPECT_EQ(d.Departments.ByKey("DPT000002")->Url, "");
    // Both the name and the branch reference are given in lower case, so neither part of the
    // lookup may depend on letter case.
    EXPECT_EQ(d.Departments.FindDepartmentByNameAndBranchRef("sales", "brn000001"),
              d.Departments.ByKey("DPT000001"));

    // The default icon set sorts last and is still the one marked; both normal sets have icons.
    const TDirectoryIconSetsList& sets = d.IconSets;
    ASSERT_EQ(sets.Count(), 3);
    EXPECT_TRUE(sets.ByKey("ICS900000")->IsDefault);
    EXPECT_EQ(sets.ByKey("ICS900000")->RingingIcon.FileName, "ring.ico");
    EXPECT_FALSE(sets.ByKey("ICS000001")->IsDefault);
    EXPECT_EQ(sets.ByKey("ICS000001")->AvailableIcon.FilePath, "/icons/office/avail.ico");
    // An icon set is identified by its four file names together; upper case in the first and a
    // leading blank in the third must still match.
    EXPECT_EQ(sets.FindIconSetByIconNames("R-AVAIL.ICO", "r-unavail.ico", " r-fwd.ico", "r-ring.ico"),
              sets.ByKey("ICS000002"));
    EXPECT_EQ(d.JobTitles.FindByJobTitle("eng"), d.JobTitles.ByKey("JOB000002"));

    // Phrases, keywords, message groups and statuses.
    EXPECT_NE(FindChatPhraseByName(web.ChatPhrases, "JoiningPhrase"), nullptr);
    EXPECT_EQ(graph.NotesKeywords.Items(0)->NotesRef, "NOT000001");
    ASSERT_NE(graph.MessageGroups.AckGroup, nullptr);
    EXPECT_EQ(graph.MessageGroups.AckGroup->Items.Count(), 2);
    // The type code is matched with its case here: "REQ" finds the group, while a later test shows
    // that "req" finds nothing.
    EXPECT_EQ(graph.MessageGroups.FindBySequence(1, "REQ"), graph.MessageGroups.ByKey("MSG000001"));
    EXPECT_EQ(graph.PresenceStatuses.FindBySequence(2)->DisplayName, "Holiday");
    EXPECT_EQ(graph.ContactStatuses.Count(), 1);
    ASSERT_EQ(graph.LDAPSources.Count(), 2);
    const TLDAPScheduler& office = *graph.LDAPSources.ByKey("SRC000001");
    EXPECT_EQ(office.Properties.GetProperty("SRC000001", "host_name"), "ldap.example.org");
    EXPECT_EQ(office.Rules.ByKey("RUL000001")->RuleItems.Count(), 2);
    // The leading blank in the reference must be ignored; 0 is the position of the group in the
    // rule's list, not a failure value.
    EXPECT_EQ(office.Rules.ByKey("RUL000001")->RuleGroups.IndexOfRuleGroup(" DGP000001"), 0);
    EXPECT_EQ(graph.LDAPSources.ByKey("SRC000002")->Mappings.ByKey("MAP000002")->DefaultValue, "Unknown");

    save(graph);
    call(&WritePagerGroupDetails, console);
    call(&WriteChatPhrases, web);
    EXPECT_EQ(allRows(), before);
    // The second save starts from the same graph, so it would show up a writer that altered the
    // graph or one that doubled or dropped the passed-over rows on a repeat.
    save(graph);
    EXPECT_EQ(allRows(), before);
}

// Saving has to tell two kinds of absent row apart: one the loader took in and the editor then
// removed, which must go, and one that was never taken in, which must stay.
TEST_P(AdminStructureTables, WhatTheGroupAndStructureLoadersPassOverSurvivesASave) {
    loadStructure();
    TQDXStaticDetails graph;
    load(graph);
    // The editor removes a group (with its number and allocations), a route's allocation and a
    // branch's queue: those rows go; the rows no loader took in stay.
    TDirectoryGroupList& groups = graph.DirectoryGroups;
    DeleteGroupAllocations(groups.ConsoleAllocations, "AGT000001", "");
    DeleteGroupAllocations(groups.RouteAllocations, "FIT000001", "");
    // The route held DGP000004 in its list, so its allocation is removed before the group itself.
    groups.Delete(groups.IndexOfRef("DGP000004"));
    TDirectoryBranch& leeds = *graph.DirectoryDetails.Branches.ByKey("BRN000001");
    leeds.Queues.DeleteItem(leeds.Queues.Find("QUE000002"));
    graph.DirectoryDetails.Departments.Free(graph.DirectoryDetails.Departments.Find("DPT000001"));
    save(graph);

    // GNO000003 is missing from the list, as its group was deleted.
    EXPECT_EQ(selected("SELECT Directory_Group_Number_Ref FROM Directory_Group_Numbers"),
              (std::vector<std::string>{"GNO000001|", "GNO000002|", "GNO000004|", "GNO000005|"}));
    EXPECT_EQ(selected("SELECT Allocation_Unique_Ref FROM Directory_Group_Allocations"),
              (std::vector<std::string>{"ALC000002|", "ALC000004|", "ALC000005|"}));
    // BRN000001 loses only QUE000002. The rows with an unloaded queue (QUE000099) and an unknown
    // branch (BRN000009) are still there, although neither appears in the graph.
    EXPECT_EQ(
        selected("SELECT Dir_Branch_Ref, Queue_Unique_Ref FROM Directory_Branch_Queues"),
        (std::vector<std::string>{"BRN000001|QUE000001|", "BRN000002|QUE000099|", "BRN000009|QUE000001|"}));
    // The deleted department's address is gone, while a row with a NULL reference and one that
    // matches no loaded department remain.
    EXPECT_EQ(selected("SELECT Property_Unique FROM Environment_Properties WHERE Property_Type = 'DURL'"),
              (std::vector<std::string>{"<null>|", "URL000009|"}));

    // A number whose contact the editor deleted is not written.
    graph.InternalContacts.Free(graph.InternalContacts.Find("CON000001"));
    // Only the number writer runs again, so the one difference from the earlier list is GNO000001,
    // the number that belonged to CON000001.
    call(&WriteDirectoryGroupNumbers, graph);
    EXPECT_EQ(selected("SELECT Directory_Group_Number_Ref FROM Directory_Group_Numbers"),
              (std::vector<std::string>{"GNO000002|", "GNO000004|", "GNO000005|"}));
}

TEST_P(AdminStructureTables, RegionsRefreshInPlaceAndTextsAreCutToTheirFields) {
    loadStructure();
    // 45 characters are stored, and the loader keeps the first 40, as checked below.
    exec("UPDATE Directory_Regions SET Region_Name = ? WHERE Dir_Region_Ref = 'REG000002'",
         {std::string(45, 'r')});
    exec("INSERT INTO Environment_Properties (Property_Name, Property_Unique, Property_Data, Property_Value, "
         "Property_Description, Property_Type) VALUES ('', 'JOB000003', 'Director', 0, 'DIREC', 'JOB')");
    // The name has 20 letters; loading keeps the first 15, A to O.
    exec("INSERT INTO Chat_Phrases (Phrase_Unique_Ref, Phrase_Name, Phrase_Description) VALUES ('PHR000003', "
         "'ABCDEFGHIJKLMNOPQRST', 'twenty')");
    TQDXStaticDetails graph;
    call(&ReadDirectoryRegions, graph);
    exec("UPDATE Directory_Regions SET Region_Name = 'Northern' WHERE Dir_Region_Ref = 'REG000001'");
    // Reading again into a filled list must update entries by reference instead of appending: the
    // count stays 2 and REG000001 takes its new name.
    call(&ReadDirectoryRegions, graph);
    const TDirectoryRegionsList& regions = graph.DirectoryDetails.Regions;
    ASSERT_EQ(regions.Count(), 2);
    EXPECT_EQ(regions.ReturnRegionName("REG000001"), "Northern");
    EXPECT_EQ(regions.ByKey("REG000002")->RegionName, std::string(40, 'r'));

    call(&ReadDirectoryJobTitles, graph);
    // The stored 'DIREC' is cut to three characters.
    EXPECT_EQ(graph.DirectoryDetails.JobTitles.ByKey("JOB000003")->ShortTitle, "DIR");

    TWebStaticDetails web;
    call(&ReadChatPhrases, web);
    ASSERT_EQ(web.ChatPhrases.Count(), 3);
    EXPECT_EQ(web.ChatPhrases.Items(2)->PhraseName, "ABCDEFGHIJKLMNO");
    // Blanks around a phrase name are ignored but letter case counts, so the lower-case spelling
    // on the next line finds nothing.
    EXPECT_EQ(FindChatPhraseByName(web.ChatPhrases, "  LeavingPhrase "), web.ChatPhrases.Items(1));
    EXPECT_EQ(FindChatPhraseByName(web.ChatPhrases, "leavingphrase"), nullptr);
    // The writer saves what the graph holds, so the shortened name replaces the 20-letter one in
    // the table.
    call(&WriteChatPhrases, web);
    EXPECT_EQ(column("SELECT Phrase_Name FROM Chat_Phrases WHERE Phrase_Unique_Ref = 'PHR000003'"),
              "ABCDEFGHIJKLMNO");
    // With no phrases the table empties and no progress is told.
    std::vector<std::string> messages;
    // The hook is set only now, so texts told by the earlier calls aren't counted.
    environment_.OnMessage = [&](const std::string& text, const std::string&, int32_t) {
        messages.push_back(text);
    };
    TWebStaticDetails none;
    call(&WriteChatPhrases, none);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(rows("Chat_Phrases").empty());
}

TEST_P(AdminStructureTables, NormalIconSetsSortingBeforeTheDefaultAllSurviveASave) {
    loadStructure();
    // Without the default set's rows the first entry is a normal set, and it is still written.
    exec("DELETE FROM Environment_Properties WHERE Property_Type IN "
         "('DISET','DIAVL','DIUAL','DIFWD','DRGIN')");
    const auto before = selected("SELECT * FROM Environment_Properties WHERE Property_Type IN "
                                 "('ISET','IAVL','IUAL','IFWD','RGIN')");
    // Two sets of five rows each, one for the set and one for each of its four icons. Without this
    // count, the comparison at the end would also pass if there were nothing to compare.
    ASSERT_EQ(before.size(), 10u);
    TQDXStaticDetails graph;
    call(&ReadDirectoryIconSets, graph);
    ASSERT_EQ(graph.DirectoryDetails.IconSets.Count(), 2);
    EXPECT_EQ(graph.DirectoryDetails.IconSets.Items(0)->ForwardedIcon.FileName, "fwd.ico");
    call(&WriteDirectoryIconsets, graph);
    // Selects every column, so a value changed in any of the ten rows would show, not only a lost
    // row.
    EXPECT_EQ(selected("SELECT * FROM Environment_Properties WHERE Property_Type IN "
                       "('ISET','IAVL','IUAL','IFWD','RGIN')"),
              before);
}

TEST_P(AdminStructureTables, KeywordsAreWrittenInReferenceOrder) {
    loadStructure();
    TQDXStaticDetails graph;
    call(&ReadNotesKeywordDetails, graph);
    auto added = std::make_unique<TNotesKeyword>();
    // Added after the two loaded keywords but with a lower reference, so it comes first in the
    // table only if the order follows the key rather than the time of adding.
    added->NotesRef = "NOT000000";
    added->NotesKeyword = "  First ";
    // The key is copied first: in one call, the argument that moves the pointer could be evaluated
    // before the one that reads through it, which would then read from null.
    const std::string key = added->NotesRef;
    graph.NotesKeywords.Add(key, std::move(added));
    call(&WriteNotesKeywordDetails, graph);
    EXPECT_EQ(ordered("SELECT Notes_Unique_Ref FROM Notes_Keyword"),
              (std::vector<std::string>{"NOT000000", "NOT000001", "NOT000002"}));
    // The blanks around the keyword are trimmed when it is written.
    EXPECT_EQ(column("SELECT Notes_Keyword FROM Notes_Keyword WHERE Notes_Unique_Ref = 'NOT000000'"),
              "First");
}

TEST_P(AdminStructureTables, MessageGroupsAndPresenceStatusesKeepTheirOrder) {
    loadStructure();
    exec("INSERT INTO Message_Groups (Message_Group_Unique, Message_Type, Display_Seq) VALUES ('MSG000003', "
         "'ACK', 2)");
    // No message group has this reference, so the item has nowhere to go in the graph.
    exec("INSERT INTO Message_Group_Items (Message_Group_Unique, Message_Item_Unique, Display_Seq, "
         "Default_Content) VALUES ('MSG000009', 'MIT000009', 1, 'lost')");
    exec("DELETE FROM Presence_Status");
    // Inserted out of order and with gaps: 20, 5, 10. Loading must sort them and number them 1, 2,
    // 3.
    for (const auto& [ref, seq] :
         std::vector<std::pair<std::string, int>>{{"PST000020", 20}, {"PST000005", 5}, {"PST000010", 10}})
        exec("INSERT INTO Presence_Status (Presence_Status_Ref, Display_Seq, Display_Name) VALUES (?, ?, ?)",
             {ref, seq, "Name " + ref + "  "});
    TQDXStaticDetails graph;
    call(&ReadMessageGroups, graph);
    call(&ReadMessageGroupItems, graph);
    call(&ReadPresenceStatuses, graph);
    call(&ReadContactStatuses, graph);

    // With more than one ACK group, the later one becomes the acknowledgement group, here
    // MSG000003, which has no items.
    EXPECT_EQ(graph.MessageGroups.AckGroup, graph.MessageGroups.ByKey("MSG000003"));
    EXPECT_EQ(graph.MessageGroups.FindBySequence(1, "req"), nullptr);
    EXPECT_EQ(graph.MessageGroups.AckGroup->Items.Count(), 0);
    // Removing the first response renumbers the other.
    TMessageGroupItemList& responses = graph.MessageGroups.ByKey("MSG000002")->Items;
    responses.Free(responses.Find("MIT000001"));
    // The argument is the number given to the first remaining item, so MIT000002 moves up to 1.
    responses.RenumberFrom(1);
    EXPECT_EQ(responses.FindBySequence(1)->ItemRef, "MIT000002");

    const TPresenceStatusList& statuses = graph.PresenceStatuses;
    ASSERT_EQ(statuses.Count(), 3);
    EXPECT_EQ(statuses.FindBySequence(1)->PresenceStatusRef, "PST000005");
    EXPECT_EQ(statuses.FindBySequence(3)->PresenceStatusRef, "PST000020");
    // The trailing blanks stay in the graph and are trimmed only on writing, as the saved rows
    // below show.
    EXPECT_EQ(statuses.Items(0)->DisplayName, "Name PST000005  ");
    EXPECT_TRUE(graph.ContactStatuses.StatusInUse("PST000002"));
    // The reference is compared exactly, so one trailing blank is enough to miss it.
    EXPECT_FALSE(graph.ContactStatuses.StatusInUse("PST000002 "));

    call(&WritePresenceStatuses, graph);
    EXPECT_EQ(selected("SELECT Presence_Status_Ref, Display_Seq, Display_Name FROM Presence_Status"),
              (std::vector<std::string>{"PST000005|1|Name PST000005|", "PST000010|2|Name PST000010|",
                                        "PST000020|3|Name PST000020|"}));
    call(&WriteMessageGroupItems, graph);
    // Unlike group numbers, message items that weren't taken in don't survive a save: MIT000009,
    // whose group is unknown, is gone along with the removed MIT000001.
    EXPECT_EQ(selected("SELECT Message_Item_Unique, Display_Seq FROM Message_Group_Items"),
              (std::vector<std::string>{"MIT000002|1|"}));
    // An empty list empties both tables and the statuses.
    TQDXStaticDetails empty;
    for (auto r : {&WriteMessageGroups, &WriteMessageGroupItems, &WritePresenceStatuses})
        call(r, empty);
    EXPECT_TRUE(rows("Message_Groups").empty());
    EXPECT_TRUE(rows("Message_Group_Items").empty());
    EXPECT_TRUE(rows("Presence_Status").empty());
}

TEST_P(AdminStructureTables, LDAPSourcesTakeOnlyWhatHasASourceAndWriteTrimmed) {
    loadStructure();
    exec("INSERT INTO Ext_Source_Properties (Source_Unique_Ref, Property_Name, Property_Data) VALUES "
         "('SRC000009', 'HOST_NAME', 'gone.example.org')");
    exec("UPDATE Ext_Source_Mapping SET Source_Mapping_Description = '  Notes  ' WHERE "
         "Source_Mapping_Unique_Ref "
         "= 'MAP000001'");
    {
        platform::db::Connection c = connect(1);
        // Adds items 3 to 12 to the two the rule already has, giving twelve, enough for text order
        // and number order to differ. The block closes the connection before the loaders run.
        platform::db::BatchInsert insert(c,
                                         "INSERT INTO Ext_Source_Rule_Items (Source_Unique_Ref, "
                                         "Source_Rule_Unique_Ref, Rule_Seq, Property_Name)",
                                         4);
        for (int seq = 3; seq <= 12; ++seq)
            insert.add({"SRC000001", "RUL000001", seq, "ou"});
        insert.finish();
    }
    TQDXStaticDetails graph;
    for (LDAPRoutine r : kLDAPLoaders)
        call(r, graph);
    TLDAPScheduler& office = *graph.LDAPSources.ByKey("SRC000001");
    EXPECT_EQ(office.Properties.Count(), 2);
    EXPECT_EQ(graph.LDAPSources.ByKey("SRC000002")->Properties.Count(), 1);
    EXPECT_EQ(office.Mappings.ByKey("MAP000001")->MappingDescription, "  Notes  ");
    // Destination names are matched with their case, so the lower-case form below gives -1, the
    // result for not found.
    EXPECT_EQ(office.Mappings.IndexOfDestinationProperty("NOTES"), 0);
    EXPECT_EQ(office.Mappings.IndexOfDestinationProperty("notes"), -1);
    // SetProperty changes only a property that exists: for an unknown name it returns -1 and adds
    // nothing, so the following read gives an empty text.
    EXPECT_EQ(office.Properties.SetProperty("SRC000001", "BASE_DN", "o=example"), -1);
    EXPECT_EQ(office.Properties.GetProperty("SRC000001", "BASE_DN"), "");
    // The items sort as the text of their numbers.
    const TLDAPRuleItemsList& items = office.Rules.ByKey("RUL000001")->RuleItems;
    ASSERT_EQ(items.Count(), 12);
    // In text order the sequence runs 1, 10, 11, 12, 2, so position 1 holds item 10 and position 4
    // holds item 2.
    EXPECT_EQ(items.Items(1)->RuleSeq, 10);
    EXPECT_EQ(items.Items(4)->RuleSeq, 2);

    for (LDAPRoutine r : kLDAPWriters)
        call(r, graph);
    EXPECT_EQ(
        column("SELECT Source_Mapping_Description FROM Ext_Source_Mapping WHERE Source_Mapping_Unique_Ref = "
               "'MAP000001'"),
        "Notes");
    // Two properties of the first source and one of the second. The row of the unknown SRC000009
    // was not loaded, and the save does not keep it.
    EXPECT_EQ(column("SELECT count(*) FROM Ext_Source_Properties"), "3");
    // Read without ORDER BY, so this checks that the items are written in the same text order as
    // the list holds them.
    EXPECT_EQ(
        ordered("SELECT Rule_Seq FROM Ext_Source_Rule_Items WHERE Source_Rule_Unique_Ref = 'RUL000001'"),
        (std::vector<std::string>{"1", "10", "11", "12", "2", "3", "4", "5", "6", "7", "8", "9"}));

    // A new source starts with the stored defaults the sync service reads.
    auto added = std::make_unique<TLDAPScheduler>();
    // Set before the defaults are added, since the properties are looked up under the reference of
    // their source.
    added->SourceRef = "SRC000003";
    AddDefaultProperties(*added);
    EXPECT_EQ(added->Properties.Count(), 23);
    EXPECT_EQ(added->Properties.GetProperty("SRC000003", "HOST_PORT"), "389");
    EXPECT_EQ(added->DataAccess, "R");

    // Saving with no sources empties all six tables.
    TQDXStaticDetails none;
    for (LDAPRoutine r : kLDAPWriters)
        call(r, none);
    for (const char* table : {"Ext_Source_Header", "Ext_Source_Properties", "Ext_Source_Mapping",
                              "Ext_Source_Rule_Header", "Ext_Source_Rule_Items", "Ext_Source_Rule_Group"})
        EXPECT_TRUE(rows(table).empty()) << table;
}

// ---- Serving the loop while loading ----

class CountingProgress : public TLoadProgress {
public:
    void SetLabel(const std::string& text) override { label = text; }
    // The lower bound is not recorded; the test checks only the top of the range.
    void SetGaugeRange(int, int top) override { maximum = top; }
    void SetGaugePosition(int at) override { position = at; }
    bool Aborted() const override { return aborted; }
    std::string label;
    // Starting at -1 tells a gauge that was never set from one set to 0.
    int maximum = -1, position = -1;
    bool aborted = false;
};

TEST_P(AdminStructureTables, TheGroupNumberLoaderServesTheLoopAndStopsWhenCancelled) {
    loadStructure();
    {
        platform::db::Connection c = connect(1);
        platform::db::BatchInsert insert(c,
                                         "INSERT INTO Directory_Group_Numbers (Directory_Group_Number_Ref, "
                                         "Directory_Group_Unique_Ref, Number_Unique_Ref, BLF)",
                                         4);
        // All 500 rows go to one group and one contact number, with references GNO100000 to
        // GNO100499, so they don't clash with the site's own.
        for (int i = 0; i < 500; ++i)
            insert.add({"GNO" + std::to_string(100000 + i), "DGP000001", "NUM000003", "N"});
        insert.finish();
    }
    TQDXStaticDetails graph;
    load(graph);
    platform::PollLoop loop;
    CountingProgress progress;
    // Connected only after the full load, so the label, gauge and loop turns seen below come from
    // the number loader alone.
    context_.MainLoop = &loop;
    context_.LoadProgress = &progress;
    int served = 0;
    // The task runs only if the loader gives the loop a turn while reading, since nothing else
    // here runs the loop.
    loop.post([&] { ++served; });
    TDirGroupNoList& numbers = graph.DirectoryGroups.FindByRef("DGP000001")->Numbers;
    // Emptied so that the count below comes from this read alone.
    numbers.Clear();
    call(&ReadDirectoryGroupNumbers, graph);
    EXPECT_EQ(served, 1);
    // The 500 new rows and the group's one original number.
    EXPECT_EQ(numbers.Count(), 501);
    EXPECT_EQ(progress.label, "Loading Directory Group Numbers...");
    // The gauge counts the rows in the table, not those taken in: 500 new and 5 of the site's own,
    // among them rows the loader passes over.
    EXPECT_EQ(progress.maximum, 505);
    EXPECT_EQ(progress.position, 505);

    numbers.Clear();
    // The cancel is raised from within the loop, so the loader can notice it only after it has
    // started and served the loop.
    loop.post([&] { progress.aborted = true; });
    call(&ReadDirectoryGroupNumbers, graph, true);
    // A cancelled read reports failure but leaves the rows taken in so far, so the list is neither
    // empty nor complete. A caller must not treat it as a full load.
    EXPECT_GT(numbers.Count(), 0);
    EXPECT_LT(numbers.Count(), 501);
}

// Runs each test above once per engine, with engineName supplying the suffix that tells the two
// runs apart.
INSTANTIATE_TEST_SUITE_P(AdminEngines, AdminStructureTables,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

} // namespace
} // namespace admin::testing
