// Connections, the loader and writer conventions and the unique reference allocator, on SQLite
// files and on PostgreSQL.
#include "sql_fixture.h"

#include <gmock/gmock.h>

#include <set>
#include <thread>

#include "admin/sql/sql_layer.h"
#include "admin/sql/status_texts.h"

namespace admin::testing {
namespace {

using platform::db::Value;

struct Skill {
    std::string ref, name;
    // The defaults here, -1 and true, differ from what a NULL column loads as, 0 and false, so a
    // field that the loader left untouched would stand out.
    int32_t level = -1;
    bool active = true;
};

class AdminSqlLayer : public AdminDbTest {
protected:
    // Both databases are built before anything connects: the skills table lives in the
    // configuration database, and the reference counters live in the log database.
    void SetUp() override {
        AdminDbTest::SetUp();
        buildDatabase(1);
        buildDatabase(0);
        SetConfigConnection(environment_, *context_.RegistryData);
        // Set after SetConfigConnection, so these names and logins have the last word for the
        // connections opened later.
        environment_.ConfigDB().DSN = kConfigDsn;
        environment_.ConfigDB().UserName = login();
        environment_.LogDB().DSN = kLogDsn;
        environment_.LogDB().UserName = login();
        // A tag is put in front of its text, giving for example "VSQDX: Loading Skill Details",
        // and a message without one is kept as it is. The tests look for both forms.
        environment_.OnMessage = [this](const std::string& text, const std::string& tag, int32_t) {
            messages_.push_back(tag.empty() ? text : tag + ": " + text);
        };
        // A table of the shape the table writers work on, the skill name a text[30] field.
        connect(1).execute("CREATE TABLE Test_Skills (Skill_Unique_Ref VARCHAR(9) PRIMARY KEY, "
                           "Skill_Name VARCHAR(80), Skill_Level INTEGER, Active_Ind VARCHAR(1))");
    }

    // The connection stays in the database's list until RemoveConnection is called, which is up to
    // the caller. The check is an EXPECT because an ASSERT can only be used in a function that
    // returns void.
    TSQLConnection& open(TSQLDatabase& database) {
        TSQLConnection& c = database.AddConnection();
        EXPECT_TRUE(c.Open());
        return c;
    }

    // Returns the rows in key order, so tests can address them by index. Success is reported
    // through failed and not through the list, since an empty table is a valid result.
    std::vector<Skill> load(bool& failed) {
        std::vector<Skill> skills;
        TSQLConnection& c = open(environment_.ConfigDB());
        RunTableLoader(
            c, "Loading Skill Details", "SELECT * FROM Test_Skills ORDER BY Skill_Unique_Ref", {},
            [&](const platform::db::Row& row) {
                // The name column takes 80 characters but the field takes 30, so the cut happens
                // while loading. The row is read by column name, which keeps it independent of the
                // order that SELECT * gives.
                skills.push_back({TextColumn(row["Skill_Unique_Ref"], 9), TextColumn(row["Skill_Name"], 30),
                                  IntegerColumn(row["Skill_Level"]), FlagColumn(row["Active_Ind"])});
            },
            failed);
        environment_.ConfigDB().RemoveConnection(&c);
        return skills;
    }

    // Replaces the whole table: the DELETE takes out every row and the rows of the list are then
    // inserted. The number 4, the INSERT's column list and the values of each row must agree in
    // count and order.
    bool save(const std::vector<Skill>& skills) {
        TableWrite write{"WriteSkillDetails",
                         "Writing Skill Details",
                         "DELETE FROM Test_Skills",
                         {},
                         "INSERT INTO Test_Skills (Skill_Unique_Ref, Skill_Name, Skill_Level, Active_Ind)",
                         4,
                         {}};
        for (const Skill& s : skills)
            write.rows.push_back({s.ref, s.name, s.level, BoolToYN(s.active)});
        TSQLConnection& c = open(environment_.ConfigDB());
        bool failed = false;
        RunTableWriter(c, write, failed);
        environment_.ConfigDB().RemoveConnection(&c);
        return !failed;
    }

    // Sets the Unique_Numbers row's columns (NULL for a missing value).
    void setUnique(const std::string& column, const Value& value) {
        // The column name is joined into the statement because a parameter can only stand for a
        // value. There is no WHERE, as the table is used as a single row.
        platform::db::Connection c = connect(0);
        c.execute("UPDATE Unique_Numbers SET " + column + " = ?", {value});
    }
    // Answers -1 when the row is gone, which no counter in these tests can be.
    int64_t unique(const std::string& column) {
        platform::db::Connection c = connect(0);
        platform::db::Statement s(c, "SELECT " + column + " FROM Unique_Numbers");
        s.execute();
        return s.next() ? s.row().at(0).asInteger() : -1;
    }
    // Each call uses a new connection, so a counter that goes on from the last call must have been
    // stored. The flag and the text are returned separately because a reference can be missing
    // without a failure.
    std::pair<bool, std::string> allocate(int kind) {
        TSQLConnection& c = open(environment_.LogDB());
        bool failed = false;
        std::string reference;
        c.AllocateUniqueRef(kind, failed, reference);
        environment_.LogDB().RemoveConnection(&c);
        return {failed, reference};
    }

    TSQLEnvironment environment_;
    std::vector<std::string> messages_;
};

TEST_P(AdminSqlLayer, LoadersAndWritersKeepTheColumnConventions) {
    // Starts as true, so the loader has to clear it itself on success, even for an empty table.
    bool failed = true;
    EXPECT_TRUE(load(failed).empty());
    EXPECT_FALSE(failed);
    EXPECT_THAT(messages_, ::testing::Contains("VSQDX: Loading Skill Details"));

    // Sixty characters fit the column of 80 but not the field of 30. The save stores all of them,
    // and the load that follows returns the first 30.
    const std::string longName(60, 'n');
    ASSERT_TRUE(save({{"SKL000001", longName, 3, true}, {"SKL000002", "O'Brien's desk", 0, false}}));
    // Only the key is given, so the other three columns are NULL.
    connect(1).execute("INSERT INTO Test_Skills (Skill_Unique_Ref) VALUES ('SKL000003')");
    std::vector<Skill> skills = load(failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(skills.size(), 3u);
    EXPECT_EQ(skills[0].name, longName.substr(0, 30));
    EXPECT_EQ(skills[0].level, 3);
    EXPECT_TRUE(skills[0].active);
    EXPECT_EQ(skills[1].name, "O'Brien's desk");
    EXPECT_FALSE(skills[1].active);
    // NULL columns: the empty text, 0 and false, written back as "N".
    EXPECT_EQ(skills[2].name, "");
    EXPECT_EQ(skills[2].level, 0);
    EXPECT_FALSE(skills[2].active);

    // Written back, the cut name is what is stored.
    ASSERT_TRUE(save(skills));
    platform::db::Connection c = connect(1);
    platform::db::Statement s(c, "SELECT Skill_Name, Active_Ind FROM Test_Skills ORDER BY Skill_Unique_Ref");
    s.execute();
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.row().at(0).asText(), longName.substr(0, 30));
    // Steps over the second row to the third, whose flag was NULL before the save.
    ASSERT_TRUE(s.next() && s.next());
    EXPECT_EQ(s.row().at(1).asText(), "N");
    EXPECT_THAT(readFile(kOpLogFileName), ::testing::HasSubstr("WriteSkillDetails() : Date/Time("));
}

TEST_P(AdminSqlLayer, AWriterThatFailsLeavesTheTableAsItWas) {
    ASSERT_TRUE(save({{"SKL000001", "Sales", 1, true}, {"SKL000002", "Support", 2, true}}));
    // The third row repeats the key of the first.
    EXPECT_FALSE(
        save({{"SKL000007", "A", 1, true}, {"SKL000008", "B", 1, true}, {"SKL000007", "C", 1, true}}));
    bool failed = true;
    const std::vector<Skill> skills = load(failed);
    ASSERT_EQ(skills.size(), 2u);
    EXPECT_EQ(skills[0].name, "Sales");
    EXPECT_EQ(skills[1].name, "Support");
    EXPECT_THAT(readFile(kOpLogFileName),
                ::testing::HasSubstr("WriteSkillDetails() : Exception : EDBEngineError. Date/Time("));
    EXPECT_THAT(messages_, ::testing::Contains(::testing::StartsWith("SQL Error: ")));

    // An empty list deletes every row.
    EXPECT_TRUE(save({}));
    EXPECT_TRUE(load(failed).empty());
}

TEST_P(AdminSqlLayer, OpeningAMissingDataSourceAnswersFalseWithTheDriversMessage) {
    TSQLDatabase& database = environment_.ConfigDB();
    database.DSN = "No Such Source";
    TSQLConnection& c = database.AddConnection();
    EXPECT_FALSE(c.Open());
    EXPECT_FALSE(c.IsConnected());
    // A connection that failed to open still counts until it is removed.
    EXPECT_EQ(database.ConnectionCount(), 1u);
    ASSERT_FALSE(messages_.empty());
    EXPECT_THAT(messages_.front(), ::testing::StartsWith("SQL Error: "));
    // The prefix alone is not enough; the driver's own text has to follow it.
    EXPECT_GT(messages_.front().size(), std::string("SQL Error: ").size());
    EXPECT_THAT(messages_, ::testing::Contains(::testing::StartsWith("SQL SUB Error : Message=")));
    database.RemoveConnection(&c);
    EXPECT_EQ(database.ConnectionCount(), 0u);
    EXPECT_NE(environment_.ConfigDB().AddConnection().Id(), environment_.ConfigDB().AddConnection().Id());
}

// The box after a load that could not connect: a database file the program may not open is named
// with what to do; a data source that does not exist keeps the connection details' text.
TEST_P(AdminSqlLayer, TheLoadsBoxNamesARefusedDatabaseFileAndKeepsTheDetailsTextOtherwise) {
    TSQLDatabase& database = environment_.ConfigDB();
    database.DSN = "No Such Source";
    EXPECT_FALSE(database.AddConnection().Open());
    // No database file is involved yet, so the general text applies.
    EXPECT_EQ(ReadErrorTextOf(environment_, kStatusConfigNotConnected),
              "Incorrect ACD database connection details.");
    if (postgres())
        return; // no file of its own
    const Made made = makeDatabase("refused");
    ASSERT_TRUE(configureDsn(made, 1));
    // Root refuses a file anyone may write; another account one it may not read.
    ASSERT_EQ(::chmod(made.database.c_str(), ::geteuid() == 0 ? 0666 : 0), 0);
    database.DSN = kConfigDsn;
    EXPECT_FALSE(database.AddConnection().Open());
    const std::string text = ReadErrorTextOf(environment_, kStatusConfigNotConnected);
    EXPECT_THAT(text, ::testing::StartsWith("The database cannot be opened: the database file " +
                                            made.database + " "));
    // The pattern stops after the 0, so it fits both modes set above, whichever account runs the
    // test.
    EXPECT_THAT(text, ::testing::HasSubstr(" with mode 0"));
    EXPECT_THAT(text, ::testing::HasSubstr("Run the program as the account that owns it, or give "));
    // The refusal belongs to the configuration database, so the log database's code keeps its
    // ordinary text.
    EXPECT_EQ(ReadErrorTextOf(environment_, kStatusLogNotConnected), "Unable to connect to Log database");
}

TEST_P(AdminSqlLayer, ReferencesArePrefixAndPaddedCounter) {
    struct Case {
        const char* what;
        int kind;
        std::string counter;
        Value start;
        std::string prefixColumn;
        Value prefix;
        std::string reference;
        int64_t after;
    };
    // The counter goes up by one and is padded to six digits behind the prefix: 41 gives
    // SKL000042. With an empty prefix it is padded to nine, so 7 gives 000000008. Padding is a
    // minimum: 999999 becomes 1000000 and the reference grows by a character. A first queue goes
    // from 0 to 2, and a first template from 0 to 3. Kind 5 ignores the stored prefix and puts the
    // new counter in front, so 11 gives "12" and "000012".
    const std::vector<Case> cases = {
        {"first", 1, "Skill_Unique", 0, "Skill_Ref", "SKL", "SKL000001", 1},
        {"the first queue passes over the service queue's", 2, "Queue_Unique", 0, "Queue_Ref", "QUE",
         "QUE000002", 2},
        {"the first template passes over the built-in ones", 30, "OOH_Template_Unique", 0, "OOH_Template_Ref",
         "OHT", "OHT000003", 3},
        {"skill", 1, "Skill_Unique", 41, "Skill_Ref", "SKL", "SKL000042", 42},
        {"no prefix: nine digits", 0, "Agent_Unique", 7, "Agent_Ref", "", "000000008", 8},
        {"never cut", 2, "Queue_Unique", 999999, "Queue_Ref", "QUE", "QUE1000000", 1000000},
        {"kind 5: the counter is its own prefix", 5, "Filter_Unique", 11, "Filter_Ref", "FLT", "12000012",
         12},
        {"kind 3 goes on from kind 5", 3, "Filter_Unique", 12, "Filter_Ref", "FLT", "FLT000013", 13},
        {"a NULL counter starts again", 1, "Skill_Unique", Value(), "Skill_Ref", "SKL", "SKL000001", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUnique(c.counter, c.start);
        setUnique(c.prefixColumn, c.prefix);
        const auto [failed, reference] = allocate(c.kind);
        EXPECT_FALSE(failed);
        EXPECT_EQ(reference, c.reference);
        EXPECT_EQ(unique(c.counter), c.after);
    }
    // Brings the counter down from the 1000000 left by the cases; the prefix is still QUE. The two
    // calls then have to follow on from each other across separate connections.
    setUnique("Queue_Unique", 4);
    EXPECT_EQ(allocate(2).second, "QUE000005");
    EXPECT_EQ(allocate(2).second, "QUE000006");

    // A kind without columns fails and changes nothing.
    for (int kind : {21, -1, 42}) {
        const auto [failed, reference] = allocate(kind);
        EXPECT_TRUE(failed) << kind;
        EXPECT_EQ(reference, kUniqueFailed) << kind;
    }
    EXPECT_EQ(unique("Queue_Unique"), 6);
}

TEST_P(AdminSqlLayer, WithoutTheRowNothingIsAllocated) {
    bool failed = true;
    TSQLConnection& c = open(environment_.LogDB());
    c.ReadUniqueNumbers(failed);
    EXPECT_FALSE(failed);
    connect(0).execute("DELETE FROM Unique_Numbers");
    // A missing row is not reported as a failure: the flag stays false and only the kUniqueFailed
    // text shows it. A caller has to look at the reference as well as the flag.
    const auto [allocFailed, reference] = allocate(2);
    EXPECT_FALSE(allocFailed);
    EXPECT_EQ(reference, kUniqueFailed);
    connect(0).execute("DROP TABLE Unique_Numbers");
    // A missing table, unlike a missing row, does set the flag.
    c.ReadUniqueNumbers(failed);
    EXPECT_TRUE(failed);
}

TEST_P(AdminSqlLayer, ConnectionsAllocatingAtOnceGetDistinctReferences) {
    // On a database file the two take turns at the lock (the driver's busy timeout), each
    // allocation one transaction whose UPDATE comes first.
    constexpr int kEach = 40;
    std::vector<std::string> first, second;
    auto run = [this](std::vector<std::string>& out) {
        // An environment of its own: each thread its own connections.
        TSQLEnvironment environment;
        environment.LogDB().DSN = kLogDsn;
        environment.LogDB().UserName = login();
        for (int i = 0; i < kEach; ++i) {
            TSQLConnection& c = environment.LogDB().AddConnection();
            // Stays true when the connection does not open, so that round is recorded as "failed"
            // too.
            bool failed = true;
            std::string reference;
            if (c.Open())
                c.AllocateUniqueRef(11, failed, reference);
            out.push_back(failed ? "failed" : reference);
            environment.LogDB().RemoveConnection(&c);
        }
    };
    std::thread a(run, std::ref(first));
    std::thread b(run, std::ref(second));
    // Both threads have to end before their lists are read, since nothing else guards them.
    a.join();
    b.join();
    std::set<std::string> all(first.begin(), first.end());
    all.insert(second.begin(), second.end());
    // The set drops duplicates, so 80 entries from two lists of 40 mean that no reference was
    // given out twice. Several "failed" entries would shrink to one and lower the count.
    EXPECT_EQ(all.size(), 2u * kEach);
    EXPECT_EQ(all.count("failed"), 0u);
    // The counter started at 0 in a new database and ends at 80, so no number was lost between the
    // threads.
    EXPECT_EQ(unique("Contact_Unique"), 2 * kEach);
}

INSTANTIATE_TEST_SUITE_P(AdminEngines, AdminSqlLayer, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
