// The database layer on the two databases of a site, on SQLite and on PostgreSQL: the
// configuration it loads, the contacts it reads and the records it writes offline.
#include "sync_db_fixture.h"

#include "admin/sql/sql_layer.h"
#include "admin/tables/ldap_source_tables.h"
#include "admin/tables/ldap_sources.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>
#include <map>
#include <thread>

namespace dirsync::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Adds nothing to the fixture; it gives the parameterised tests below a suite name of their own.
// GoogleTest builds a new fixture object for each test and engine, so members such as tableErrors_
// start afresh. In the fixture's calls the number 1 selects the configuration database and 0 the
// logging database.
class SyncDatabases : public SyncDbTest {};

// A header update, an existing number's new text, a new item and a deleted information of the
// site's contact CON000101.
std::unique_ptr<TSynchRecord> ChangeOfAnn() {
    // The order of the four actions matters to callers: one test casts element 0 to the header
    // type and erases element 2, the item. The apostrophes in the number and the item text check
    // that such values reach the tables unchanged.
    auto r = std::make_unique<TSynchRecord>();
    auto header = std::make_unique<dir::TContactHeaderUpdates>();
    header->Action = dir::uaUpdate;
    header->Contact_Unique_Ref = "CON000101";
    header->Contact_Category = "MGMT";
    auto number = std::make_unique<dir::TContactNumberUpdates>();
    number->Action = dir::uaUpdate;
    number->Number_Unique_Ref = "CNU000102";
    number->Device_Number = "07700 'x' 900999";
    auto item = std::make_unique<dir::TContactItemUpdates>();
    item->Action = dir::uaAdd;
    item->Contact_Unique_Ref = "CON000101";
    item->Contact_Property_Ref = "CPR000002";
    item->Property_Data = "O'Neil's notes";
    auto info = std::make_unique<dir::TContactInfoUpdates>();
    info->Action = dir::uaDelete;
    info->Info_Unique_Ref = "CIN000101";
    r->PendingActions.push_back(std::move(header));
    r->PendingActions.push_back(std::move(number));
    r->PendingActions.push_back(std::move(item));
    r->PendingActions.push_back(std::move(info));
    return r;
}

// A new contact with an item and a number in a directory group, linked to its header.
std::unique_ptr<TSynchRecord> NewContact(const std::string& uniqueId, const std::string& deviceNumber) {
    // No reference is set on the new rows, since they get theirs when the record is written. Until
    // then Link ties a child to its parent: item and number point to the header, the group row to
    // the number.
    auto r = std::make_unique<TSynchRecord>();
    auto header = std::make_unique<dir::TContactHeaderUpdates>();
    header->Action = dir::uaAdd;
    header->Contact_Type = "INTNL";
    header->Source_Unique_Ref = "EXT000001";
    header->Source_Unique_ID = uniqueId;
    auto item = std::make_unique<dir::TContactItemUpdates>();
    item->Action = dir::uaAdd;
    // Link is a plain pointer taken while the local unique_ptr still owns the header. Moving that
    // unique_ptr into PendingActions hands over ownership but leaves the object at its address, so
    // the link stays valid as long as the record holds the header.
    item->Link = header.get();
    item->Contact_Property_Ref = "CPR000001";
    item->Property_Data = uniqueId;
    auto number = std::make_unique<dir::TContactNumberUpdates>();
    number->Action = dir::uaAdd;
    number->Link = header.get();
    number->Device_Type = "INTNL";
    number->Device_Number = deviceNumber;
    auto group = std::make_unique<dir::TDirGroupNumberUpdates>();
    group->Action = dir::uaAdd;
    group->Link = number.get();
    group->Directory_Group_Unique_Ref = "DGR000001";
    group->BLF = "Y";
    r->PendingActions.push_back(std::move(header));
    r->PendingActions.push_back(std::move(item));
    r->PendingActions.push_back(std::move(number));
    r->PendingActions.push_back(std::move(group));
    return r;
}

// Set difference that respects repeated rows: {x, x} minus {x} leaves one x, so a row written
// twice shows up. std::set_difference needs both inputs sorted, which a multiset's iteration order
// gives, and the results arrive in ascending order, so end() is the right insertion hint.
std::multiset<std::string> Minus(const std::multiset<std::string>& a, const std::multiset<std::string>& b) {
    std::multiset<std::string> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
    return out;
}

TEST_P(SyncDatabases, FetchLoadsEveryTableOfTheSite) {
    TSyncDatabases& l = layer();
    // A start value that the checks never expect, so a fetch that left the code unset could not
    // pass for a success with 0.
    int32_t code = -99;
    l.FetchConfiguration(code);
    ASSERT_EQ(code, 0);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(tableErrors_.empty()) << tableErrors_.front();
    const dir::TStaticConfigDetails& c = l.Configuration();
    EXPECT_EQ(c.MinIntDeviceDigitSize, 3);
    EXPECT_EQ(c.MaxIntDeviceDigitSize, 6);

    ASSERT_EQ(c.Sources.Count(), 2);
    const dir::TExtSourceHeader* head = c.Sources.FindObject("EXT000001");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->Source_Description, "Head Office");
    // Compares pointers: the search by description must give the very object held under the key,
    // not an equal copy.
    EXPECT_EQ(c.FindSourceByDescription("BRANCH"), c.Sources.FindObject("EXT000002"));
    // Property names trimmed and upper-cased, keyed by the padded source; an unknown source's
    // rows are skipped.
    ASSERT_EQ(head->Properties.Count(), 2);
    const dir::TExtSourceProperty* host = head->Properties.FindObject("EXT000001HOST_NAME");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->Property_Data, "ldap.example.org");
    EXPECT_EQ(c.Sources.FindObject("EXT000002")->Properties.Count(), 1);
    const dir::TExtSourceMapping* notes = head->Mappings.FindByDestinationProperty("notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->Destination_Table, "CONTACT_ITEMS");
    EXPECT_EQ(notes->Source_Mapping_Description, "Notes");
    EXPECT_EQ(notes->Default_Value, "none");
    // Rules with their items in sequence order and their groups; an unknown rule's item skipped.
    ASSERT_EQ(head->Rules.Count(), 2);
    const dir::TExtSourceRuleHeader* staff = head->Rules.FindObject("EXR000001");
    ASSERT_NE(staff, nullptr);
    EXPECT_EQ(staff->Rule_Name, "Staff");
    ASSERT_EQ(staff->RuleItems.Count(), 2);
    // The key joins source, rule and sequence number: EXT000001, EXR000001 and 1 give
    // EXT000001EXR0000011. The items are ordered by this text.
    EXPECT_EQ(staff->RuleItems.GetKeyAt(0), "EXT000001EXR0000011");
    EXPECT_EQ(staff->RuleItems.GetObjectAt(1)->Property_Value, "Sales");
    ASSERT_EQ(staff->RuleGroups.Count(), 1);
    EXPECT_EQ(staff->RuleGroups.GetObjectAt(0)->Directory_Group_Unique_Ref, "DGR000001");
    // A rule without items is still loaded, with an empty list, rather than dropped.
    EXPECT_EQ(head->Rules.FindObject("EXR000002")->RuleItems.Count(), 0);

    ASSERT_EQ(c.ContactProperties.Count(), 2);
    EXPECT_NE(c.ContactProperties.FindContactPropertyByName("FIRST_NAME"), nullptr);
    EXPECT_EQ(c.ContactProperties.ByKey("CPR000002")->Property_Size, 255);
    ASSERT_EQ(c.DirectoryGroups.Count(), 2);
    EXPECT_EQ(c.DirectoryGroups.FindByName("SALES"), c.DirectoryGroups.ByKey("DGR000002"));
}

TEST_P(SyncDatabases, AMissingTableRaisesItsTableErrorAndTheOthersStillLoad) {
    // The table has to go before the fetch runs. One table that cannot be read is reported through
    // tableErrors_ while the code stays 0, because the fetch as a whole fails only when no table
    // can be read. The source is therefore still there, with its two rules and an empty mapping
    // list.
    connect(1).execute("DROP TABLE Ext_Source_Mapping");
    TSyncDatabases& l = layer();
    int32_t code = -99;
    l.FetchConfiguration(code);
    EXPECT_EQ(code, 0);
    EXPECT_THAT(tableErrors_, ElementsAre("1:EXT_SOURCE_MAPPING"));
    const dir::TExtSourceHeader* head = l.Configuration().Sources.FindObject("EXT000001");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->Mappings.Count(), 0);
    EXPECT_EQ(head->Rules.Count(), 2);
    EXPECT_EQ(l.Configuration().DirectoryGroups.Count(), 2);
    EXPECT_EQ(l.Configuration().MaxIntDeviceDigitSize, 6);
}

// A configuration whose tables are all there but empty is whole and loads; one of which not one
// table can be read (as an empty file is to SQLite) gives no configuration: the fetch fails and
// says which database and why.
TEST_P(SyncDatabases, AFetchThatReadsNoTableFailsAndSaysWhy) {
    static const char* const kTables[] = {
        "EXT_SOURCE_HEADER",      "EXT_SOURCE_PROPERTIES", "EXT_SOURCE_MAPPING",
        "EXT_SOURCE_RULE_HEADER", "EXT_SOURCE_RULE_ITEMS", "EXT_SOURCE_RULE_GROUP",
        "CONTACT_PROPERTIES",     "DIRECTORY_GROUPS",      "DEFAULT_DETAILS"};
    // Emptying has to come before dropping, as both rounds work on the same database and a DELETE
    // needs the tables to exist. The two rounds separate a table with no rows, which counts as
    // read, from a table that is missing.
    for (const char* change : {"DELETE FROM ", "DROP TABLE "}) {
        SCOPED_TRACE(change);
        db::Connection c = connect(1);
        for (const char* table : kTables)
            c.execute(change + std::string(table));
        // The error list belongs to the fixture and outlives a round, so it is cleared for the
        // count below to cover this round's fetch alone.
        tableErrors_.clear();
        TSyncDatabases& l = layer();
        int32_t code = -99;
        l.FetchConfiguration(code);
        if (change == std::string("DELETE FROM ")) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(l.FetchFault(), "");
            EXPECT_TRUE(tableErrors_.empty());
            EXPECT_EQ(l.Configuration().Sources.Count(), 0);
            // The round with emptied tables ends here; what follows holds only for dropped tables.
            continue;
        }
        EXPECT_EQ(code, TSyncDatabases::kNothingRead);
        // Each of the nine missing tables reports its own error, so the fetch goes on after the
        // first failure instead of stopping there.
        EXPECT_EQ(tableErrors_.size(), std::size(kTables));
        EXPECT_THAT(l.FetchFault(),
                    ::testing::StartsWith("the configuration database (data source Sync Static) "
                                          "gave no configuration: none of its tables could be "
                                          "read (EXT_SOURCE_HEADER: "));
        // The reason is the engine's own message. PostgreSQL folds unquoted names to lower case
        // and so names the table as ext_source_header, while SQLite says "no such table".
        EXPECT_THAT(l.FetchFault(), HasSubstr(postgres() ? "ext_source_header" : "no such table"));
        // One table read is a configuration again (the others' errors stand as before).
        c.execute("CREATE TABLE DEFAULT_DETAILS (Min_Int_Device_Digit_Size INTEGER, "
                  "Max_Int_Device_Digit_Size INTEGER)");
        // The same layer fetches again. The new table has columns but no row, and reading it
        // successfully is enough to bring the code back to 0 and to clear the fault text of the
        // failed fetch.
        l.FetchConfiguration(code);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(l.FetchFault(), "");
    }
}

TEST_P(SyncDatabases, WithoutConnectionsNothingLoadsAndRecordsComeBackAtOnce) {
    TSyncDatabases& l = layer(false);
    int32_t code = -99;
    l.FetchConfiguration(code);
    EXPECT_EQ(code, TSyncDatabases::kNoConnection);
    // With no connection the record is handed back rather than kept waiting. Its transaction
    // number 7 returns with it, and the four actions are still pending, so the caller loses
    // nothing and can submit the record again later.
    submit(ChangeOfAnn(), 7);
    Result r = waitResult();
    EXPECT_EQ(r.result, TSyncDatabases::kOffline);
    EXPECT_EQ(r.transactionNo, 7);
    ASSERT_NE(r.record, nullptr);
    EXPECT_EQ(r.record->PendingActions.size(), 4u);
    // A disabled entry does not connect.
    settings_.Databases.Logging.Open = false;
    // The layer is requested after the setting has changed, so that it works from the disabled
    // entry. The code differs from the one above: kNoEntry means there is no entry to connect
    // with, kNoConnection that no connection is open.
    TSyncDatabases& closed = layer(false);
    closed.ConnectDynamicDatabase(code);
    EXPECT_EQ(code, TSyncDatabases::kNoEntry);
}

TEST_P(SyncDatabases, ContactReadersFindTheSitesContacts) {
    TSyncDatabases& l = layer();
    // The site stores this identifier with a space at either end, and it is looked up in that
    // form. The contact returned carries it trimmed, as the check of Source_Unique_ID shows.
    std::unique_ptr<dir::TQDXContactHeader> ann = l.FindContactBySource("EXT000001", " cn=Ann O'Neil ");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->Contact_Unique_Ref, "CON000101");
    EXPECT_TRUE(ann->Internal);
    EXPECT_EQ(ann->Source_Unique_ID, "cn=Ann O'Neil");
    // The argument is treated as one value, quotes included. Were it pasted into the statement
    // text, the OR '1'='1' would hold for each row and a contact would come back.
    EXPECT_EQ(l.FindContactByRef("CON000101' OR '1'='1"), nullptr);
    dir::TQDXContactNumberList internal, external;
    // The second argument picks the kind of number: 1 reads the internal ones, here 2001, and 2
    // the external ones, here the mobile.
    l.LoadContactNumbers("CON000101", 1, internal);
    l.LoadContactNumbers("CON000101", 2, external);
    ASSERT_EQ(internal.Count(), 1);
    EXPECT_EQ(internal.Item(0)->Device_Number, "2001");
    ASSERT_EQ(external.Count(), 1);
    EXPECT_EQ(external.Item(0)->Device_Type, "MOBLE");
    dir::TQDXDirectoryGroupNumberList groups;
    l.LoadDirGroupNumbers("CNU000101", groups);
    EXPECT_EQ(groups.Count(), 2);
    dir::TQDXContactInfoList info;
    l.LoadContactInfo("CON000101", info);
    ASSERT_EQ(info.Count(), 1);
    EXPECT_EQ(info.Item(0)->Information, "Floor 2");
    dir::TQDXContactItemsList items;
    l.LoadContactItems("CON000101", items);
    ASSERT_EQ(items.Count(), 1);
    EXPECT_EQ(items.Item(0)->Property_Data, "Ann");
    // The list holds the references of contacts met in the directory. EXT000001 owns CON000101 and
    // CON000102; with the second one seen, the first is left as obsolete.
    voiceserver::TCustomSearchList seen;
    seen.Add("CON000102", nullptr);
    dir::TQDXContactHeaderList obsolete;
    l.FindObsoletedContacts("EXT000001", seen, obsolete);
    ASSERT_EQ(obsolete.Count(), 1);
    EXPECT_EQ(obsolete.Item(0)->Contact_Unique_Ref, "CON000101");
    dir::TQDXContactHeaderList foreign;
    // The list names the sources whose contacts are left out. With EXT000001 given nothing
    // remains, while with EXT000002 given the two contacts of EXT000001 come back.
    l.FindExternalContacts({"EXT000001"}, foreign);
    EXPECT_EQ(foreign.Count(), 0);
    l.FindExternalContacts({"EXT000002"}, foreign);
    EXPECT_EQ(foreign.Count(), 2);

    // A page's contacts at once: each as the single readers give it, by the identifier asked for.
    std::map<std::string, std::unique_ptr<dir::TQDXContactHeader>> page;
    // Four identifiers are asked for and two entries expected: the repeated cn=Bob shares one
    // entry, and the unknown cn=None gets none instead of a null pointer. The map's keys are the
    // identifiers as passed in, spaces included, even though the contacts' own Source_Unique_ID is
    // trimmed.
    ASSERT_TRUE(
        l.FindContactsBySource("EXT000001", {" cn=Ann O'Neil ", "cn=Bob", "cn=None", "cn=Bob"}, page));
    ASSERT_EQ(page.size(), 2u);
    // Flattens a contact and its children into a list of strings, so that one comparison covers
    // the header fields, the children and their order. Each line starts with its kind, which keeps
    // an internal number from matching an external one with the same reference.
    const auto shape = [&](const dir::TQDXContactHeader& c) {
        std::vector<std::string> out{c.Contact_Unique_Ref, c.Source_Unique_ID, c.Rule_Unique_Ref};
        for (int i = 0; i < c.Items.Count(); ++i)
            out.push_back("item " + c.Items.Item(i)->Contact_Item_Ref + " " + c.Items.Item(i)->Property_Data);
        for (const dir::TQDXContactNumberList* list : {&c.InternalNumbers, &c.ExternalNumbers})
            for (int i = 0; i < list->Count(); ++i) {
                const dir::TQDXContactNumber* n = list->Item(i);
                out.push_back((list == &c.InternalNumbers ? "internal " : "external ") +
                              n->Number_Unique_Ref);
                // Groups are listed for external numbers too. The single readers below load groups
                // for internal numbers only, so a page that attached groups to an external number
                // would no longer match.
                for (int g = 0; g < n->GroupNumbers.Count(); ++g)
                    out.push_back("group " + n->GroupNumbers.Item(g)->Directory_Group_Number_Ref);
            }
        for (int i = 0; i < c.Information.Count(); ++i)
            out.push_back("info " + c.Information.Item(i)->Information);
        return out;
    };
    // Builds each contact a second time, step by step. The header must be found first because its
    // reference feeds the other readers, and the internal numbers must be loaded before their
    // groups, which are looked up by number.
    for (const char* id : {" cn=Ann O'Neil ", "cn=Bob"}) {
        std::unique_ptr<dir::TQDXContactHeader> one = l.FindContactBySource("EXT000001", id);
        ASSERT_NE(one, nullptr) << id;
        l.LoadContactItems(one->Contact_Unique_Ref, one->Items);
        l.LoadContactNumbers(one->Contact_Unique_Ref, 1, one->InternalNumbers);
        l.LoadContactNumbers(one->Contact_Unique_Ref, 2, one->ExternalNumbers);
        l.LoadContactInfo(one->Contact_Unique_Ref, one->Information);
        for (int i = 0; i < one->InternalNumbers.Count(); ++i)
            l.LoadDirGroupNumbers(one->InternalNumbers.Item(i)->Number_Unique_Ref,
                                  one->InternalNumbers.Item(i)->GroupNumbers);
        ASSERT_TRUE(page.count(id)) << id;
        EXPECT_EQ(shape(*page.at(id)), shape(*one)) << id;
    }
    // Guards against two equally incomplete results passing as equal. Ann gives 3 header fields, 1
    // item, 2 numbers, 2 groups and 1 information, which makes 9 lines.
    EXPECT_EQ(shape(*page.at(" cn=Ann O'Neil ")).size(), 9u) << "an item, two numbers, two groups, the info";
}

TEST_P(SyncDatabases, AnOfflineUpdateOfOneContactChangesExactlyItsRowsInBothDatabases) {
    TSyncDatabases& l = layer();
    // Taken once the layer is up and before the record is submitted, so the differences come from
    // the record alone. Index 0 holds the configuration database and index 1 the logging database,
    // the reverse of the kind numbers, hence the conversion in the loop.
    const std::multiset<std::string> before[] = {directoryRows(1), directoryRows(0)};
    submit(ChangeOfAnn());
    Result r = waitResult();
    ASSERT_EQ(r.result, TSyncDatabases::kApplied);
    // A written record has its actions moved from PendingActions to CommitActions, all four of
    // them here.
    EXPECT_TRUE(r.record->PendingActions.empty());
    EXPECT_EQ(r.record->CommitActions.size(), 4u);
    for (int kind : {1, 0}) {
        const std::multiset<std::string> after = directoryRows(kind);
        const std::multiset<std::string>& was = before[kind == 1 ? 0 : 1];
        // An updated row appears in both differences, with its old text here and its new text
        // below; a deleted row appears only here and an added one only below. The lists are in the
        // multiset's sorted order. In the header only the category differs, so an update leaves
        // fields the record did not set as they were.
        EXPECT_THAT(Minus(was, after),
                    ElementsAre("Contact_Header|CON000101|INTNL||STAFF|EXT000001| cn=Ann O'Neil |EXR000001",
                                "Contact_Info|CIN000101|CON000101|Back soon| Floor 2 ",
                                "Contact_Numbers|CNU000102|CON000101|MOBLE|07700 900123|LDAP"))
            << kind;
        // The new item's reference comes from the logging database's counter.
        EXPECT_THAT(Minus(after, was),
                    ElementsAre("Contact_Header|CON000101|INTNL||MGMT|EXT000001| cn=Ann O'Neil |EXR000001",
                                "Contact_Items|CIT000001|CON000101|CPR000002|O'Neil's notes|0",
                                "Contact_Numbers|CNU000102|CON000101|MOBLE|07700 'x' 900999|LDAP"))
            << kind;
    }
    (void)l;
}

TEST_P(SyncDatabases, AListWhoseFirstStatementFailsIsRolledBackWhole) {
    layer();
    const std::multiset<std::string> before[] = {directoryRows(1), directoryRows(0)};
    // The header is the first action, so spoiling its category makes the very first statement
    // fail. The cast relies on ChangeOfAnn putting the header at position 0. The text is built
    // with an explicit length of 3, as a plain literal would end at the NUL and give just "A".
    std::unique_ptr<TSynchRecord> record = ChangeOfAnn();
    // A text holding a NUL byte is refused by the driver layer.
    static_cast<dir::TContactHeaderUpdates&>(*record->PendingActions[0]).Contact_Category =
        std::string("A\0B", 3);
    record->PendingActions.erase(record->PendingActions.begin() + 2); // no add: nothing allocated
    submit(std::move(record));
    Result r = waitResult();
    EXPECT_EQ(r.result, TSyncDatabases::kFailed);
    // All three remaining actions are still pending and none counts as committed, so the record
    // comes back as it was submitted and neither database has changed.
    EXPECT_EQ(r.record->PendingActions.size(), 3u);
    EXPECT_TRUE(r.record->CommitActions.empty());
    EXPECT_EQ(directoryRows(1), before[0]);
    EXPECT_EQ(directoryRows(0), before[1]);
}

TEST_P(SyncDatabases, ARetryAfterTheLoggingDatabaseFailedWritesOnlyThatOne) {
    layer();
    // Renaming the table makes the item's insert fail in the logging database while the
    // configuration database still accepts the whole record. This produces the half-written state
    // the test needs.
    connect(0).execute("ALTER TABLE Contact_Items RENAME TO Contact_Items_Away");
    submit(NewContact("cn=Cy", "2003"));
    Result first = waitResult();
    ASSERT_EQ(first.result, TSyncDatabases::kFailed);
    // AppliedTo remembers which database already holds the record. Without it a second attempt
    // would insert the same rows into the configuration database again.
    EXPECT_EQ(first.record->AppliedTo, TSynchRecord::kAppliedStatic);
    EXPECT_THAT(errors(), ::testing::Contains(HasSubstr("Partial:Static")));
    connect(0).execute("ALTER TABLE Contact_Items_Away RENAME TO Contact_Items");
    // The configuration database is ahead by exactly the record's four rows: header, item, number
    // and group number. The logging database kept none of them, not even those whose tables were
    // in place.
    EXPECT_THAT(Minus(directoryRows(1), directoryRows(0)), ::testing::SizeIs(4));

    // The same object goes back, because it carries both AppliedTo and the references given at the
    // first attempt. A record built anew would be written as another contact.
    submit(std::move(first.record));
    Result retry = waitResult();
    ASSERT_EQ(retry.result, TSyncDatabases::kApplied);
    EXPECT_EQ(retry.record->AppliedTo, 0);
    // One copy of each row in each database, with the references of the first attempt.
    const std::multiset<std::string> config = directoryRows(1);
    EXPECT_EQ(config, directoryRows(0));
    EXPECT_EQ(config.count("Contact_Header|CON000001|INTNL|\t|\t|EXT000001|cn=Cy|\t"), 1u);
    EXPECT_EQ(config.count("Contact_Items|CIT000001|CON000001|CPR000001|cn=Cy|0"), 1u);
    EXPECT_EQ(config.count("Contact_Numbers|CNU000001|CON000001|INTNL|2003|\t"), 1u);
    EXPECT_EQ(config.count("Directory_Group_Numbers|DGN000001|DGR000001|CNU000001|Y"), 1u);
    // The contact counter stands at 1 after two attempts, so the retry took no further reference.
    EXPECT_EQ(value(0, "SELECT Contact_Unique FROM Unique_Numbers"), "1");
}

TEST_P(SyncDatabases, OfThreeRecordsOfOneWakeUpAFailingMiddleOneLeavesTheOthersWritten) {
    TSyncDatabases& l = layer();
    // The length of 3 keeps the closing NUL in the number. The header and item of this record are
    // valid, so it is the number that makes it fail.
    std::unique_ptr<TSynchRecord> bad = NewContact("cn=Bad", std::string("20\0", 3));
    {
        // The worker waits for the configuration database while the three records arrive, so
        // it takes them at one wake-up.
        TSQLDatabaseConnectionItem* c = l.Wrapper().FindOrAdd(TSyncDatabases::kStaticName).Connection(0);
        // Locks the connection the layer itself uses for the configuration database; the end of
        // the block releases it and lets the worker go on.
        platform::Locker hold(c->Lock());
        auto blocker = std::make_unique<TSynchRecord>();
        auto header = std::make_unique<dir::TContactHeaderUpdates>();
        header->Action = dir::uaUpdate;
        header->Contact_Unique_Ref = "CON000102";
        header->Contact_Category = "OTHER";
        blocker->PendingActions.push_back(std::move(header));
        submit(std::move(blocker), 1);
        // Gives the worker time to take the first record by itself and to stop at the lock.
        // Without this pause it might find all four records at once, and the blocker would belong
        // to the group under test.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        submit(NewContact("cn=Dee", "2004"), 2);
        submit(std::move(bad), 3);
        submit(NewContact("cn=Eve", "2005"), 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::map<int32_t, int32_t> results;
    for (int i = 0; i < 4; ++i) {
        Result r = waitResult();
        // Results are filed by transaction number, so the check does not depend on the order in
        // which the records come back.
        results[r.transactionNo] = r.result;
    }
    EXPECT_THAT(results, ElementsAre(std::pair(1, 0), std::pair(2, 0), std::pair(3, -1), std::pair(4, 0)));
    for (int kind : {1, 0}) {
        const std::multiset<std::string> rows = directoryRows(kind);
        auto has = [&](const std::string& id) {
            // rfind with position 0 can match only at the start of the text, so this tests for a
            // prefix. The bars around the identifier make it match a complete field.
            return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) {
                return r.rfind("Contact_Header|", 0) == 0 && r.find("|" + id + "|") != std::string::npos;
            });
        };
        EXPECT_TRUE(has("cn=Dee")) << kind;
        EXPECT_TRUE(has("cn=Eve")) << kind;
        EXPECT_FALSE(has("cn=Bad")) << kind;
        // Three numbers stood in the tables before, and the two good records add one each, which
        // gives 5.
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [](const std::string& r) { return r.rfind("Contact_Numbers|", 0) == 0; }),
                  5)
            << kind;
    }
    // Written together first, then record by record once that failed.
    const std::vector<std::string> lines = logs();
    const auto rolledBack = std::find_if(lines.begin(), lines.end(), [](const std::string& t) {
        return t.find("GOU.RolledBack") != std::string::npos;
    });
    ASSERT_NE(rolledBack, lines.end());
    // The search starts at the rollback, so an earlier commit, such as that of the blocking
    // record, cannot satisfy it.
    EXPECT_NE(std::find_if(rolledBack, lines.end(),
                           [](const std::string& t) { return t.find("GOU.Committed") != std::string::npos; }),
              lines.end());
    // The wake-up's new rows took their references from the counters at once, each its own.
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& t) { return t.find("\"USNA\",\"Commited\"") != std::string::npos; }),
              1);
    // Three new contacts took a reference, the failed one included: its reference is used up and
    // not handed out again. The blocking record only updates and takes none.
    EXPECT_EQ(value(0, "SELECT Contact_Unique FROM Unique_Numbers"), "3");
    std::set<std::string> headers;
    size_t headerRows = 0;
    for (const std::string& r : directoryRows(1))
        if (r.rfind("Contact_Header|", 0) == 0) {
            ++headerRows;
            // "Contact_Header|" is 15 characters long, so the search from 15 finds the bar behind
            // the reference, and the text kept is, for example, "Contact_Header|CON000001". If the
            // set is as large as the row count, no reference was given twice.
            headers.insert(r.substr(0, r.find('|', 15)));
        }
    EXPECT_EQ(headers.size(), headerRows);
}

TEST_P(SyncDatabases, ADeleteOfAllNumbersOfAGroupLeavesTheOtherGroups) {
    layer();
    auto record = std::make_unique<TSynchRecord>();
    auto group = std::make_unique<dir::TDirGroupNumberUpdates>();
    group->Action = dir::uaDelete;
    // With DeleteAll the rows are chosen by the directory group, and no single row or number is
    // named. The number CNU000101 was in two groups and must keep its row in DGR000002.
    group->DeleteAll = true;
    group->Directory_Group_Unique_Ref = "DGR000001";
    record->PendingActions.push_back(std::move(group));
    submit(std::move(record));
    ASSERT_EQ(waitResult().result, TSyncDatabases::kApplied);
    for (int kind : {1, 0}) {
        std::vector<std::string> left;
        for (const std::string& r : directoryRows(kind))
            if (r.rfind("Directory_Group_Numbers|", 0) == 0)
                left.push_back(r);
        EXPECT_THAT(left, ElementsAre("Directory_Group_Numbers|DGN000103|DGR000002|CNU000101|Y")) << kind;
    }
}

TEST_P(SyncDatabases, TheServersStatementLogHoldsNoDirectoryValue) {
    if (!postgres())
        GTEST_SKIP() << "a statement log is the server's";
    // Settings made with ALTER DATABASE apply to sessions opened afterwards, so they must be in
    // place before layer() connects.
    for (const std::string& name : databaseNames_)
        connect(1).execute("ALTER DATABASE " + name + " SET log_statement = 'all'");
    // With a length of 0 PostgreSQL leaves bound parameters out of the logged statements. A value
    // could then reach the log only as part of a statement's own text, which is what the test
    // looks for.
    connect(1).execute("ALTER DATABASE " + databaseNames_[1] + " SET log_parameter_max_length = 0");
    connect(1).execute("ALTER DATABASE " + databaseNames_[0] + " SET log_parameter_max_length = 0");
    TSyncDatabases& l = layer();
    const std::string marker = "Zq7'Marker";
    submit(NewContact(marker, "2099"));
    ASSERT_EQ(waitResult().result, TSyncDatabases::kApplied);
    EXPECT_NE(l.FindContactBySource("EXT000001", marker), nullptr);
    std::ifstream in(platform::db::testing::sharedPostgres().dir() + "/log");
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    // Shows first that statements were logged at all; otherwise the missing marker would prove
    // nothing. The search uses just the part before the apostrophe, because a quoted literal would
    // double it to Zq7''Marker and the full marker would not be found.
    EXPECT_THAT(log, HasSubstr("INSERT INTO CONTACT_HEADER"));
    EXPECT_EQ(log.find("Zq7"), std::string::npos);
}

// Without statistics the planner takes a lookup of a page's 500 identifiers, and each grouped
// update, for the whole table and scans it: a pass's start gives it the directory tables'.
TEST_P(SyncDatabases, APassStartGivesThePlannerTheDirectoryTablesStatisticsInBothDatabases) {
    if (!postgres())
        GTEST_SKIP() << "the engine's planner keeps statistics of its own";
    TSyncDatabases& l = layer();
    l.RepairDynamicCopy("EXT000001");
    submit(NewContact("cn=Di", "2004")); // written after the pass's start
    ASSERT_EQ(waitResult().result, TSyncDatabases::kApplied);
    // pg_stats has a row for each analysed column, so distinct table names are counted. The result
    // is 5 only if each of the five tables has statistics, and the loop asks this of both
    // databases.
    for (int kind : {1, 0})
        EXPECT_EQ(value(kind, "SELECT COUNT(DISTINCT tablename) FROM pg_stats WHERE tablename IN "
                              "('contact_header', 'contact_items', 'contact_numbers', 'contact_info', "
                              "'directory_group_numbers')"),
                  "5")
            << kind;
}

// The sources as the administration program writes them are the sources the service loads.
TEST_P(SyncDatabases, SourcesWrittenByTheAdministrationProgramLoad) {
    admin::TQDXStaticDetails graph;
    auto source = std::make_unique<admin::TLDAPScheduler>();
    source->SourceRef = "EXS000007";
    source->SourceDescription = "Partners";
    admin::AddDefaultProperties(*source);
    // Set after the defaults so that this value stands in place of the default host name. The
    // other properties keep what AddDefaultProperties gave them, and two of the checks below rely
    // on that.
    source->Properties.SetProperty("EXS000007", "HOST_NAME", "dir.partner.example");
    auto mapping = std::make_unique<admin::TLDAPSourceMapping>();
    mapping->SourceRef = "EXS000007";
    mapping->MappingRef = "EXM000007";
    mapping->SourceProperty = "telephoneNumber";
    mapping->DestinationTable = "Contact_Numbers";
    mapping->DestinationProperty = "BUSN1";
    const std::string mappingRef = mapping->MappingRef; // read before the record is moved
    source->Mappings.Add(mappingRef, std::move(mapping));
    auto rule = std::make_unique<admin::TLDAPRuleHeader>();
    rule->SourceRef = "EXS000007";
    rule->RuleRef = "EXR000007";
    rule->RuleName = "Everyone";
    // The sequence 10 is there for the ordering: as text it sorts between 1 and 2.
    for (int32_t seq : {1, 2, 10}) {
        auto item = std::make_unique<admin::TLDAPRuleItems>();
        item->SourceRef = "EXS000007";
        item->RuleRef = "EXR000007";
        item->RuleSeq = seq;
        item->PropertyName = "ou";
        item->PropertyValue = "Team " + std::to_string(seq);
        item->RuleOperator = "=";
        // The key is worked out in its own statement because it reads the item, which the next
        // call moves away.
        const std::string key = admin::TLDAPRuleItemsList::KeyOf(item->SourceRef, item->RuleRef, seq);
        rule->RuleItems.Add(key, std::move(item));
    }
    auto group = std::make_unique<admin::TLDAPRuleGroups>();
    group->SourceRef = "EXS000007";
    group->RuleRef = "EXR000007";
    group->DirectoryGroupRef = "DGR000002";
    const std::string groupKey = admin::TLDAPRuleGroupsList::KeyOf("EXS000007", "EXR000007", "DGR000002");
    rule->RuleGroups.Add(groupKey, std::move(group));
    source->Rules.Add("EXR000007", std::move(rule));
    graph.LDAPSources.Add("EXS000007", std::move(source));
    {
        admin::TSQLEnvironment environment;
        environment.ConfigDB().DSN = admin::kConfigDsn;
        environment.ConfigDB().UserName = login();
        admin::TSQLConnection& c = environment.ConfigDB().AddConnection();
        ASSERT_TRUE(c.Open());
        for (auto write : {&admin::WriteLDAPSourceHeader, &admin::WriteLDAPSourceMapping,
                           &admin::WriteLDAPSourceProperties, &admin::WriteLDAPRuleHeader,
                           &admin::WriteLDAPRuleGroups, &admin::WriteLDAPRuleItems}) {
            bool failed = false;
            write(c, graph, failed);
            ASSERT_FALSE(failed);
        }
    }

    TSyncDatabases& l = layer();
    int32_t code = -99;
    l.FetchConfiguration(code);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(tableErrors_.empty());
    const dir::TStaticConfigDetails& c = l.Configuration();
    // The site started with two sources, and now there is one: the graph is written as the
    // complete set, and sources not in it are gone.
    ASSERT_EQ(c.Sources.Count(), 1);
    const dir::TExtSourceHeader* h = c.Sources.FindObject("EXS000007");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Source_Description, "Partners");
    EXPECT_EQ(h->Source_Data_Access, "R");
    // The count covers the defaults with HOST_NAME among them, so setting the host name did not
    // leave a second row beside the default one.
    EXPECT_EQ(h->Properties.Count(), 23);
    ASSERT_NE(h->Properties.FindObject("EXS000007HOST_NAME"), nullptr);
    EXPECT_EQ(h->Properties.FindObject("EXS000007HOST_NAME")->Property_Data, "dir.partner.example");
    EXPECT_EQ(h->Properties.FindObject("EXS000007UNIQUE_PROPERTY")->Property_Data, "[NATIVE]");
    // The destination is found whatever its case, though it was written as BUSN1. The source
    // property was given as telephoneNumber and arrives in upper case.
    ASSERT_NE(h->Mappings.FindByDestinationProperty("busn1"), nullptr);
    EXPECT_EQ(h->Mappings.FindByDestinationProperty("busn1")->Source_Property, "TELEPHONENUMBER");
    const dir::TExtSourceRuleHeader* r = h->Rules.FindObject("EXR000007");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Contact_Type, "I");
    ASSERT_EQ(r->RuleItems.Count(), 3);
    EXPECT_EQ(r->RuleItems.GetObjectAt(2)->Rule_Seq, 2); // keyed by the decimal text: 1, 10, 2
    ASSERT_EQ(r->RuleGroups.Count(), 1);
    EXPECT_EQ(r->RuleGroups.GetObjectAt(0)->Directory_Group_Unique_Ref, "DGR000002");
}

// Runs each test of the suite once per engine; the tests that need PostgreSQL skip themselves on
// SQLite.
INSTANTIATE_TEST_SUITE_P(Engines, SyncDatabases, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         admin::testing::engineName);

} // namespace
} // namespace dirsync::testing
