// The references the master hands out never collide with the rows of the configuration database
// nor with the reserved ones, whatever the logging database's counters say.
#include <gmock/gmock.h>

#include "admin/tables/contact_records.h"
#include "admin/tables/directory_tables.h"
#include "master_fixture.h"

namespace admin::testing {
namespace {

// Checks how new references are drawn from the counters of the logging database while the
// configuration database's rows and the reserved references are respected. The tests set a counter
// and insert rows over the fixture's own connections, then let the master allocate or
// RaiseUniqueCounters adjust, and read the counter again. A counter holds the last number handed
// out, so the next reference is at least one higher. The last test leaves the counters aside and
// takes a contact through the table writers and readers, field by field.
class AdminUniqueRefs : public AdminMasterTest {
protected:
    int64_t counter(const std::string& column) {
        // The column is joined into the SQL text because a column name cannot be a bound
        // parameter. A table without a row gives -1, which no test here expects of a counter.
        platform::db::Statement s(fixtureConnection(0), "SELECT " + column + " FROM Unique_Numbers");
        s.execute();
        const int64_t value = s.next() ? s.row().at(0).asInteger() : -1;
        s.closeCursor();
        return value;
    }
    std::string allocate(int kind) {
        // Starts as true, so a call that does not report success comes out as the word "failed"
        // instead of an empty reference.
        bool failed = true;
        std::string reference;
        master_.GetUniqueNumber(kind, failed, reference);
        return failed ? "failed" : reference;
    }
};

TEST_P(AdminUniqueRefs, ANewReferenceIsNeitherHeldByARowNorReserved) {
    struct Case {
        const char* what;
        std::vector<std::string> rows; // run on the configuration database
        // The kind and the column must belong together: the kind goes to GetUniqueNumber, while
        // the test sets and reads the counter by its column.
        int kind;
        std::string column;
        int64_t start;
        std::string reference;
    };
    // The cases share one database and their rows pile up, so each uses its own kind and column.
    // Agents 1 and 4 with the counter at 0 give 5: the highest row counts, and the gap at 2 is not
    // filled. A counter at 7 over a row 2 gives 8. For contacts, 999999 sorts after 1000000 as
    // text, but the numbers are compared, which gives 1000001.
    const std::vector<Case> cases = {
        {"a site written by a script",
         {"INSERT INTO Agent_Details (Agent_Unique_Ref) VALUES ('AGT000001')",
          "INSERT INTO Agent_Details (Agent_Unique_Ref) VALUES ('AGT000004')"},
         0,
         "Agent_Unique",
         0,
         "AGT000005"},
        {"queues of the site and the reserved one",
         {"INSERT INTO Queue_Details (Queue_Unique_Ref) VALUES ('QUE000003')"},
         2,
         "Queue_Unique",
         0,
         "QUE000004"},
        {"the built-in templates are kept", {}, 30, "OOH_Template_Unique", 0, "OHT000003"},
        {"a counter ahead of the rows goes on",
         {"INSERT INTO Contact_Numbers (Number_Unique_Ref) VALUES ('CNU000002')"},
         12,
         "Contact_Number_Unique",
         7,
         "CNU000008"},
        {"references whose rest is not a number are passed over",
         {"INSERT INTO Environment_Properties (Property_Name, Property_Unique) VALUES ('ICS000000', "
          "'ICN000002')"},
         26,
         "Contact_Icon_Unique",
         0,
         "ICN000003"},
        {"a longer number is the higher one",
         {"INSERT INTO Contact_Header (Contact_Unique_Ref) VALUES ('CON1000000')",
          "INSERT INTO Contact_Header (Contact_Unique_Ref) VALUES ('CON999999')"},
         11,
         "Contact_Unique",
         3,
         "CON1000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& row : c.rows)
            exec(row);
        // Sets the starting point whatever the scripts left in the counter; only the value can be
        // bound.
        fixtureConnection(0).execute("UPDATE Unique_Numbers SET " + c.column + " = ?", {c.start});
        EXPECT_EQ(allocate(c.kind), c.reference);
        // The counter holds the reference handed out: the next one follows it.
        const int64_t after = counter(c.column);
        // Cuts off the three-letter prefix and compares with the counter padded to six digits: 5
        // becomes 000005, while 1000001 is already longer and stays whole.
        EXPECT_EQ(c.reference.substr(3), PadLeftWith(std::to_string(after), 6, '0'));
    }
    // The allocations must give back the connections they took from both lists.
    EXPECT_EQ(master_.ConfigDB().ConnectionCount(), 0u);
    EXPECT_EQ(master_.LogDB().ConnectionCount(), 0u);

    // Without the configuration database nothing is handed out that could not be checked.
    master_.ConfigDB().DSN = "No Such Source";
    // The logging database can still be reached here, so a counter alone must not be enough to
    // hand out a reference.
    EXPECT_EQ(allocate(1), "failed");
}

// The logging database the scripts make starts past the reserved references, and its counters
// can be raised to what a site's rows hold.
TEST_P(AdminUniqueRefs, CountersAgreeWithTheReservedReferencesAndTheRowsOfASite) {
    // A counter at 1 makes 2 the next queue, and one at 2 makes 3 the next template, as OHT000003
    // in the test above; agents start with nothing reserved.
    EXPECT_EQ(counter("Queue_Unique"), 1);
    EXPECT_EQ(counter("OOH_Template_Unique"), 2);
    EXPECT_EQ(counter("Agent_Unique"), 0);
    exec("INSERT INTO Agent_Details (Agent_Unique_Ref) VALUES ('AGT000004')");
    exec("INSERT INTO Queue_Details (Queue_Unique_Ref) VALUES ('QUE000003')");
    // Puts this counter ahead of the rows, to show below that raising does not lower it.
    fixtureConnection(0).execute("UPDATE Unique_Numbers SET Skill_Unique = 9");
    // The connection with the rows comes first and the one with the counters second. Agents go
    // from 0 to 4 and queues from 1 to 3, while skills stay at 9 and templates at 2.
    RaiseUniqueCounters(fixtureConnection(1), fixtureConnection(0));
    EXPECT_EQ(counter("Agent_Unique"), 4);
    EXPECT_EQ(counter("Queue_Unique"), 3);
    EXPECT_EQ(counter("Skill_Unique"), 9);
    EXPECT_EQ(counter("OOH_Template_Unique"), 2);
}

// A configuration database the scripts make has the contact properties of every field the contact
// editor stores, so that each field is written and read back.
TEST_P(AdminUniqueRefs, AContactsFieldsAreStoredAndReadBackOnADatabaseTheScriptsMake) {
    // The order matters: a field's place in the list, counted from 1, becomes its test value.
    const std::vector<std::string> fields = {"TITLE",
                                             "INITIALS",
                                             "FIRST_NAME",
                                             "MIDDLE_NAME",
                                             "LAST_NAME",
                                             "USER_PROFILE",
                                             "PIN",
                                             "EMAIL",
                                             "HOME_ADDRESS_LINE_1",
                                             "HOME_ADDRESS_LINE_2",
                                             "HOME_ADDRESS_LINE_3",
                                             "HOME_ADDRESS_LINE_4",
                                             "HOME_POSTCODE",
                                             "USER_FIELD_1",
                                             "USER_FIELD_2",
                                             "USER_FIELD_3",
                                             "FULL_NAME",
                                             "PICKUP_EXTENSION",
                                             "COMPANY_NAME",
                                             "ROOM_NAME",
                                             "JOB_TITLE_REF",
                                             "JOB_TITLE",
                                             "FULL_JOB_TITLE",
                                             "COMPANY_SECTION",
                                             "LOCATION",
                                             "COST_CENTER",
                                             "DEPARTMENT",
                                             "DEPT_REF",
                                             "BRANCH_REF",
                                             "REGION_REF",
                                             "CONTACT_ICON_SET_REF",
                                             "AVAILABLE_ICON",
                                             "UNAVAILABLE_ICON",
                                             "FORWARD_ICON"};
    // The list keeps the connection, so this is only a reference, and the test takes it out again
    // at the end.
    TSQLConnection& link = master_.ConfigDB().AddConnection();
    ASSERT_TRUE(link.Open());
    auto run = [&](void (*step)(TSQLConnection&, TQDXStaticDetails&, bool&), TQDXStaticDetails& g) {
        bool failed = true;
        step(link, g, failed);
        EXPECT_FALSE(failed);
    };
    TQDXStaticDetails written;
    // Has to come first, because the loop below looks up each field's PropertyRef in what this
    // reads.
    run(&ReadContactProperties, written);
    auto contact = std::make_unique<TContactDetails>();
    contact->ContactRef = "CON000001";
    contact->ContactType = "INTNL";
    int n = 0;
    for (const std::string& field : fields) {
        const TQDXContactProperties* property = written.ContactProperties.FindByName(field);
        // Stops at the first field the scripts gave no property, and names it.
        ASSERT_NE(property, nullptr) << field;
        auto item = std::make_unique<TQDXContactItems>();
        // Raises n before the value is built, so item 000000001 carries v1.
        item->ItemRef = PadLeftWith(std::to_string(++n), 9, '0');
        item->ContactRef = contact->ContactRef;
        item->PropertyRef = property->PropertyRef;
        item->PropertyData = "v" + std::to_string(n);
        item->PropertySeq = 1;
        contact->Items.Add(std::move(item));
    }
    // Moves the contact into the graph; its ContactRef is needed by the items, so they are made
    // before this.
    written.InternalContacts.AddContact(std::move(contact));
    run(&WriteContactDetails, written);
    run(&WriteContactItems, written);

    // A second, empty graph, so that what is compared below can only come from the database.
    TQDXStaticDetails read;
    for (auto step : {&ReadContactProperties, &ReadContactDetails, &ReadContactItems})
        run(step, read);
    // Guards the access to the first contact on the next line.
    ASSERT_EQ(read.InternalContacts.Count(), 1);
    const TContactDetails& back = *read.InternalContacts.Items(0);
    n = 0;
    for (const std::string& field : fields)
        EXPECT_EQ(back.Items.GetItemValue(back.ContactRef, field, read.ContactProperties),
                  "v" + std::to_string(++n))
            << field;
    // The test never set these two members on the written contact, so they must be filled from the
    // items: FIRST_NAME is third in the list and COMPANY_NAME nineteenth.
    EXPECT_EQ(back.FirstName, "v3");
    EXPECT_EQ(back.CompanyName, "v19");
    master_.ConfigDB().RemoveConnection(&link);
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminUniqueRefs, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
