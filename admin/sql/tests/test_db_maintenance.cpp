// The known databases and their maintenance on SQLite files and on PostgreSQL: creation, copy,
// move and removal with the list, Config.db and the registry following; refused names; the
// purge; the view's list from the registry and Config.db.
#include "sql_fixture.h"

#include <gmock/gmock.h>

#include "admin/sql/db_maintenance.h"
#include "admin/sql/db_settings.h"
#include "serverlink/scramble.h"

namespace admin::testing {
namespace {

using ::testing::HasSubstr;

// Stands in for the dialogs. Nothing empties the two lists by itself, so a test that counts
// messages must clear shown first, while one that wants the latest outcome reads back().
class MaintenanceMessages : public AdminMessages {
public:
    void Information(const std::string& text) override { shown.push_back(text); }
    // Every question is answered Yes, so an operation that asks first goes ahead without a user.
    // The kept texts let the purge tests count how often it asked.
    ModalAnswer ConfirmYesNo(const std::string& text) override {
        asked.push_back(text);
        return ModalAnswer::Yes;
    }
    void SetHourglass(bool) override {}
    std::vector<std::string> shown, asked;
};

// The context holds a plain pointer to messages_, so the program's messages land in this fixture
// and each test starts with empty lists.
class AdminDbMaintenance : public AdminDbTest {
protected:
    void SetUp() override {
        // The base must run first: it makes the RegistryData object that the version lines below
        // write into.
        AdminDbTest::SetUp();
        context_.Messages = &messages_;
        // A created database takes the version in its site row from these three values. The first
        // test reads the name back from Site_Details and finds all three in the operation log.
        context_.RegistryData->Version = "Cisco";
        context_.RegistryData->Major = 3;
        context_.RegistryData->Minor = 2;
    }
    std::string registryValue(const std::string& key, const std::string& name) {
        registry_->openKey(std::string(kRegistryBase) + "\\" + key, false);
        const std::optional<std::string> value = registry_->readString(name);
        registry_->closeKey();
        return value.value_or("<none>");
    }
    // A unique database name (15 characters at most) and where it lives.
    std::string uniqueName(const char* stem) {
        // The counter is shared by all tests of the process, and the process id keeps parallel
        // runs apart on the shared server. With process id 41234 the first call for "Cfg" gives
        // "Cfg1234x1"; even the longest stem, "guard", leaves five digits for the counter within
        // 15 characters.
        static int count = 0;
        return stem + std::to_string(::getpid() % 10000) + "x" + std::to_string(++count);
    }
    // On PostgreSQL the folder is ignored, so "dbs", "copies" and "moved" are all the one shared
    // server and only the name tells databases apart. On files the closing slash belongs to the
    // value, because the tests compare it with the row's Location as it stands.
    std::string location(const std::string& folder = "dbs") const {
        return postgres() ? server() : (context_.ProgramFolder / folder).string() + "/";
    }
    // On PostgreSQL the catalog of the shared server is asked whatever the location says, so this
    // cannot look for a database on a second server.
    bool exists(const std::string& where, const std::string& name) {
        if (!postgres())
            return std::filesystem::exists(DatabaseFile(where, name));
        platform::db::Connection c =
            platform::db::Connection::open(platform::db::testing::sharedPostgres().connectionString());
        // datname is compared exactly, letter case included. A mixed-case name such as "Cfg1234x1"
        // is found only if it was quoted when the database was created, since PostgreSQL folds
        // unquoted names to lower case.
        platform::db::Statement s(c, "SELECT 1 FROM pg_database WHERE datname = ?");
        s.bind(1, name);
        s.execute();
        return s.next();
    }
    // Reads through the logging data source on a connection of its own, so it sees committed rows
    // only.
    int64_t count(const std::string& table) {
        platform::db::Connection c = connect(0);
        platform::db::Statement s(c, "SELECT COUNT(*) FROM " + table);
        s.execute();
        // COUNT(*) gives one row even for an empty table, but the cursor must be moved onto it
        // before row() is read.
        s.next();
        return s.row().at(0).asInteger();
    }
    MaintenanceMessages messages_;
};

// The steps build on one list: creation leaves row 0, the copy adds row 1, the move or refused
// move works on row 1, and the removal leaves row 0 again. Selected names the source of each step
// and has to be set before it.
TEST_P(AdminDbMaintenance, AConfigurationDatabaseIsCreatedCopiedMovedAndRemovedWithTheListFollowing) {
    RunningClock clock;
    TDatabaseList list;
    const std::string name = uniqueName("Cfg"), copy = uniqueName("Cpy");
    // The request holds kind, name, description, location, login and password. A further true,
    // used below, turns a copy into a move.
    ASSERT_TRUE(CreateDatabase(list, {"Config", name, "Main site", location(), login(), ""}, *registry_))
        << ::testing::PrintToString(messages_.shown);
    ASSERT_EQ(list.Rows.size(), 1u);
    // Creating a database does not open it; the new row starts as closed.
    EXPECT_EQ(list.Rows[0].Status, kStatusClosed);
    EXPECT_TRUE(exists(location(), name));
    // The schema and the site row are in the new database.
    {
        // This goes through the configuration data source, which the test never configured itself,
        // so it also proves that creation left that source pointing at the new database.
        platform::db::Connection c = connect(1);
        platform::db::Statement s(c, "SELECT Version FROM Site_Details");
        s.execute();
        ASSERT_TRUE(s.next());
        EXPECT_EQ(s.row().at(0).asText(), "Cisco");
    }
    // The name must follow the section header directly, as the first entry. The match stops at the
    // name because what comes next differs: ".mdb" for a file, a comma for a server database.
    EXPECT_THAT(readFile(kConfigDbFileName), HasSubstr("[AVAILABLE DATABASES]\r\n" + name));
    if (postgres()) {
        // The operation log shows the statement as sent, and no password.
        const std::string log = readFile(kOpLogFileName);
        EXPECT_THAT(log,
                    HasSubstr("CreateConfigSQLDB(): SQLString =CREATE DATABASE \"" + name + "\" Date/Time("));
        // The statement is sent while connected to the postgres database, since the new one does
        // not exist yet. The match ends at SERVER= because the port varies from run to run.
        EXPECT_THAT(
            log, HasSubstr("CreateConfigSQLDB(): FullODBCString =DSN=Vel Temp DB;DATABASE=postgres;SERVER="));
        EXPECT_THAT(log, HasSubstr("CreateConfigSQLDB(): StoreSiteDetailsToDB() : " + name +
                                   " 0 1    Cisco 3 2 tester"));
    }

    // A copy needs a description that differs in more than letter case.
    list.Selected = 0;
    // "MAIN SITE" against "Main site" differs in case only. The check of exists() below shows that
    // the refusal comes before anything is made.
    EXPECT_FALSE(
        CopyDatabase(list, {"Config", copy, "MAIN SITE", location("copies"), login(), ""}, *registry_));
    EXPECT_EQ(messages_.shown.back(),
              "You must specify a different description than the database you are copying.");
    EXPECT_FALSE(exists(location("copies"), copy));
    ASSERT_TRUE(CopyDatabase(list, {"Config", copy, "Copy", location("copies"), login(), ""}, *registry_))
        << ::testing::PrintToString(messages_.shown);
    EXPECT_EQ(messages_.shown.back(), "Database copied Successfully.");
    ASSERT_EQ(list.Rows.size(), 2u);
    EXPECT_EQ(list.Rows[1].Name, copy);
    EXPECT_TRUE(exists(location("copies"), copy));
    // The list file names a file database with .mdb although the file on disk ends in .db, so
    // expectations on the list and on the disk use different extensions.
    EXPECT_THAT(readFile(kConfigDbFileName), HasSubstr(copy + (postgres() ? "" : ".mdb") + ",Copy,"));

    if (!postgres()) {
        // A file database moves into another folder; the row follows.
        list.Selected = 1;
        ASSERT_TRUE(MoveFileDatabase(list, "Config", location("moved"), *registry_));
        EXPECT_EQ(list.Rows[1].Location, location("moved"));
        EXPECT_TRUE(exists(location("moved"), copy));
        // A file move takes the source away, unlike a move between servers, which leaves it in
        // place.
        EXPECT_FALSE(exists(location("copies"), copy));
        EXPECT_THAT(readFile(kConfigDbFileName), HasSubstr(copy + ".mdb,Copy," + location("moved")));
    } else {
        // Moving to a server that already holds the name is refused.
        list.Selected = 1;
        // Source and target are the same server and the same name, so the name that is already
        // taken is the database's own.
        EXPECT_FALSE(CopyDatabase(list, {"Config", copy, "Moved", server(), login(), "", true}, *registry_));
        EXPECT_EQ(messages_.shown.back(), "Cannot move Database. Database name already exists.");
    }

    // Removing the copy drops it and its row.
    list.Selected = 1;
    // A copy of the string, not a reference: the row it comes from is erased by the removal on the
    // next line.
    const std::string where = list.Rows[1].Location;
    DeleteDatabase(list, "Config", *registry_);
    EXPECT_FALSE(exists(where, copy));
    ASSERT_EQ(list.Rows.size(), 1u);
    EXPECT_THAT(readFile(kConfigDbFileName), ::testing::Not(HasSubstr(copy)));
}

TEST_P(AdminDbMaintenance, ADatabaseMovedToAnotherServerIsBuiltThereWithItsRows) {
    if (!postgres())
        GTEST_SKIP() << "servers are PostgreSQL's";
    RunningClock clock;
    // A second server of the test's own, because exists() and the rest of the fixture reach only
    // the shared one.
    platform::db::testing::PostgresServer other;
    other.start();
    const std::string otherServer = "127.0.0.1:" + std::to_string(other.port());
    TDatabaseList list;
    const std::string name = uniqueName("Mov");
    ASSERT_TRUE(CreateDatabase(list, {"Config", name, "Main site", server(), login(), ""}, *registry_));
    {
        platform::db::Connection c = connect(1);
        // One row beyond what the scripts write, so that the count in the moved database depends
        // on rows being carried over and not just on the schema being built.
        c.execute("INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name) VALUES ('QUE000001', 'Sales')");
    }
    list.Selected = 0;
    ASSERT_TRUE(CopyDatabase(list, {"Config", name, "Moved", otherServer, login(), "", true}, *registry_))
        << ::testing::PrintToString(messages_.shown);
    EXPECT_EQ(messages_.shown.back(), "Database moved Successfully.");
    // The entry follows; the source stays where it was.
    ASSERT_EQ(list.Rows.size(), 1u);
    EXPECT_EQ(list.Rows[0].Location, otherServer);
    // The description "Moved" in the request is not taken over: a move changes where the entry
    // points and keeps its description.
    EXPECT_EQ(list.Rows[0].Description, "Main site");
    EXPECT_TRUE(exists(server(), name));
    EXPECT_THAT(readFile(kConfigDbFileName), HasSubstr(name + ",Main site," + otherServer));
    // Connects to the second server directly instead of through the data source, so the check does
    // not depend on where that source points after the move.
    platform::db::Connection moved = platform::db::Connection::open(other.connectionString(name));
    for (const char* table : {"Queue_Details", "Site_Details"}) {
        platform::db::Statement s(moved, std::string("SELECT COUNT(*) FROM ") + table);
        s.execute();
        ASSERT_TRUE(s.next());
        // Exactly 1 rules out two errors: 0 would mean that rows were not carried over, and 2 that
        // they were added to rows the scripts had already written there.
        EXPECT_EQ(s.row().at(0).asInteger(), 1) << table;
    }
    moved.close();
    // The name is taken there now.
    EXPECT_FALSE(CopyDatabase(list, {"Config", name, "Again", otherServer, login(), "", true}, *registry_));
    EXPECT_EQ(messages_.shown.back(), "Cannot move Database. Database name already exists.");
}

TEST_P(AdminDbMaintenance, ANameWithAQuoteOrASemicolonIsRefusedAndNothingIsMade) {
    TDatabaseList list;
    // Each name holds something with a meaning of its own elsewhere: quotes end an SQL string or
    // identifier, a semicolon separates connection string attributes, and ".." or a slash changes
    // the folder of a path.
    for (const std::string bad : {"a'b", "x;DROP", "a\"b", "a]b", "..", "a/b"}) {
        SCOPED_TRACE(bad);
        // Cleared for each name, so that the size of 1 below means one message for this name, with
        // no second error from a later step.
        messages_.shown.clear();
        EXPECT_FALSE(CreateDatabase(list, {"Config", bad, "Bad", location(), login(), ""}, *registry_));
        ASSERT_EQ(messages_.shown.size(), 1u);
        EXPECT_THAT(messages_.shown[0], HasSubstr("is not allowed: it may hold only letters, digits"));
        EXPECT_FALSE(exists(location(), bad));
    }
    EXPECT_TRUE(list.Rows.empty());
    EXPECT_FALSE(std::filesystem::exists(file(kConfigDbFileName)));
    // Creation makes a missing folder for a file database, so the absent folder shows that the
    // name is checked before the disk is touched.
    EXPECT_FALSE(std::filesystem::exists(location()));
}

// What went wrong is said: an empty location names its field (a server's is the Server field),
// and a wrong password is the server's refusal of the login, in the server's words.
TEST_P(AdminDbMaintenance, AnEmptyServerFieldAndAWrongPasswordAreSaidAsSuch) {
    TDatabaseList list;
    ASSERT_TRUE(
        CreateDatabase(list, {"Config", uniqueName("Src"), "Main site", location(), login(), ""}, *registry_))
        << ::testing::PrintToString(messages_.shown);
    list.Selected = 0;
    EXPECT_FALSE(CopyDatabase(list, {"Config", uniqueName("Cpy"), "Copy", "", login(), ""}, *registry_));
    EXPECT_EQ(messages_.shown.back(), postgres() ? "You must specify the database server in the Server field."
                                                 : "You must specify a database path.");
    // The rest concerns a login that a server checks; a file database has none here.
    if (!postgres())
        return;
    const std::string role = uniqueName("guard");
    // The usual test role gets in with an empty password, so a refusal needs a role that has one.
    platform::db::testing::sharedPostgres().addPasswordRole(role, "right");
    messages_.shown.clear();
    EXPECT_FALSE(
        CreateDatabase(list, {"Config", uniqueName("Pw"), "Guarded", server(), role, "wrong"}, *registry_));
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_EQ(messages_.shown.back(),
              "The server refused the login: password authentication failed for user \"" + role + "\"");
    // The failed creation adds no row; the one left is the source made above.
    EXPECT_EQ(list.Rows.size(), 1u);
}

// Rows of the logging tables on `day` plus some at the next midnight, which must stay.
class AdminPurge : public AdminDbMaintenance {
protected:
    void SetUp() override {
        AdminDbMaintenance::SetUp();
        // Must come before the row is filled in below, since it makes the logging database and
        // points the data source at it.
        buildDatabase(0);
        list_.Rows.push_back({"", "Log", "", kStatusOpen, login(), ""});
        // The purge points the logging data source at the selected row.
        const std::string database =
            *platform::db::DataSources::entry(kLogDsn, "Database", platform::db::DsnScope::System);
        // The row has to describe the very database the data source reaches, or the purge would
        // work on another one than fill() and count(). A file path is split for this:
        // "/tmp/t/log_41_3.db" becomes the name "log_41_3" and the location "/tmp/t/".
        if (postgres()) {
            list_.Rows[0].Name = database;
            list_.Rows[0].Location = server();
        } else {
            list_.Rows[0].Name = std::filesystem::path(database).stem().string();
            list_.Rows[0].Location = std::filesystem::path(database).parent_path().string() + "/";
        }
        list_.Selected = 0;
    }
    // The column is a parameter because the tables name their date column differently. Record_Ref
    // starts from 0 in every call, so two fills of one table repeat its values.
    void fill(const std::string& table, const std::string& column, int rows, platform::TDateTime at) {
        platform::db::Connection c = connect(0);
        platform::db::Transaction t(c);
        platform::db::Statement s(c, "INSERT INTO " + table + " (" + column + ", Record_Ref) VALUES (?, ?)");
        // A TDateTime counts days, so i / 86400.0 is i seconds: row 0 lies at midnight and row
        // 2499 at 00:41:39. After 86400 rows the times start again, which keeps every row within
        // one day of the start.
        for (int i = 0; i < rows; ++i) {
            // Spread over the day, the last second of it included.
            s.bind(1, platform::db::Value::dateTime(at + (i % 86400) / 86400.0));
            s.bind(2, std::to_string(i));
            s.execute();
        }
        // One commit for all the rows; until then the purge and count(), on their own connections,
        // would not see them.
        t.commit();
    }
    const platform::TDateTime day_ = platform::encodeDateTime({2026, 3, 14, 0, 0, 0, 0});
    TDatabaseList list_;
};

TEST_P(AdminPurge, EveryRowUpToTheChosenDayGoesInChunksAndTheLogSaysSo) {
    RunningClock clock;
    fill("Call_Details_002", "Event_Date_Time", 2500, day_);
    // The first of these lies exactly on the next midnight, which tests the upper bound: it must
    // be exclusive.
    fill("Call_Details_002", "Event_Date_Time", 7, day_ + 1); // the next midnight on
    fill("Stats_Summary_003", "Date_Time", 3, day_ - 30);
    std::vector<std::string> tables;
    std::vector<int> gauge;
    PurgeProgress progress{[&](const std::string& t) { tables.push_back(t); },
                           [&](int p) { gauge.push_back(p); }};
    // The time of day in the argument, 18:00, must not matter: the purge goes by whole days, and
    // the operation log shows the date alone.
    ASSERT_TRUE(DeleteLogData(list_, day_ + 0.75, progress))
        << ::testing::PrintToString(messages_.shown) << readFile(kExceptionLogFileName);
    // The 7 left are the rows from the next midnight on; the 2500 of the chosen day are gone.
    EXPECT_EQ(count("Call_Details_002"), 7);
    EXPECT_EQ(count("Stats_Summary_003"), 0);
    // Tables are announced whether or not they hold rows: only two were filled here, yet seven are
    // named.
    EXPECT_EQ(tables.size(), 7u);
    EXPECT_EQ(tables[2], "Deleting records from Call_Details_002");
    // Three chunks of the 2500 rows: the gauge moves by a third and never reaches its end.
    EXPECT_THAT(gauge, ::testing::IsSupersetOf({333, 667}));
    // On a scale of 1000, the 333 and 667 above are one and two thirds, rounded. They are looked
    // for among the other values because other tables move the gauge too.
    EXPECT_THAT(gauge, ::testing::Each(::testing::Lt(1000)));
    EXPECT_EQ(messages_.shown.back(), "Database purged successfully.");
    EXPECT_THAT(readFile(kOpLogFileName),
                HasSubstr("Purge Database -> DeleteLogData() : Till Date = 14/03/2026"));
    // Only a file database is offered the compaction, which asks again.
    EXPECT_EQ(messages_.asked.size(), postgres() ? 0u : 2u);
}

// Covers an error that shows up only at the commit, after every DELETE has reported success. A
// purge that ignored the result of its commit would announce success here.
TEST_P(AdminPurge, AFailingChunkCommitIsAFailedPurge) {
    if (!postgres())
        GTEST_SKIP() << "a commit that fails needs a deferred check";
    fill("Call_Details_001", "Start_Date_Time", 1500, day_);
    platform::db::Connection c = connect(0);
    c.execute("CREATE FUNCTION refuse_delete() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'kept'; END $$ "
              "LANGUAGE plpgsql");
    // A constraint trigger that is initially deferred runs at commit time, so the DELETE
    // statements pass and the exception comes from COMMIT.
    c.execute("CREATE CONSTRAINT TRIGGER keep AFTER DELETE ON Call_Details_001 DEFERRABLE INITIALLY DEFERRED "
              "FOR EACH ROW EXECUTE FUNCTION refuse_delete()");
    fill("Stats_Summary_001", "Date_Time", 5, day_);
    RunningClock clock;
    EXPECT_FALSE(DeleteLogData(list_, day_));
    EXPECT_EQ(messages_.shown.back(), "It was not possible to complete a successful purge operation.");
    // Looks through all the messages, not just the last, so success may not be announced before
    // the failure either.
    EXPECT_THAT(messages_.shown, ::testing::Not(::testing::Contains("Database purged successfully.")));
    // All 1500 rows are back, so the failed commit undid its chunk and no other chunk of the table
    // got through.
    EXPECT_EQ(count("Call_Details_001"), 1500);
    // The other tables are still purged.
    EXPECT_EQ(count("Stats_Summary_001"), 0);
}

TEST_P(AdminDbMaintenance, ARepairWhoseCheckFailsLeavesTheDatabaseOpenToAll) {
    if (!postgres())
        GTEST_SKIP() << "connection limits are a server's";
    buildDatabase(1);
    // The row names another database than the one its data source reaches: the check fails.
    const Made other = makeDatabase("other");
    TDatabaseList list;
    // The row names the empty database, while the data source still reaches the one
    // buildDatabase() made. This mismatch is what makes the check fail.
    list.Rows.push_back({other.database, "Other", server(), kStatusOpen, login(), ""});
    list.Selected = 0;
    RepairDatabase(list, "Config");
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_THAT(messages_.shown.back(),
                HasSubstr("Unable to perform the operation. The following error was returned.\n\r"));
    // pg_database is shared by all databases of a server, so the limit of the other database can
    // be read from this connection.
    platform::db::Connection c = connect(1);
    platform::db::Statement s(c, "SELECT datconnlimit FROM pg_database WHERE datname = ?");
    s.bind(1, other.database);
    s.execute();
    ASSERT_TRUE(s.next());
    // PostgreSQL stores -1 for no connection limit. The limit must be back at that value on the
    // failure path as well.
    EXPECT_EQ(s.row().at(0).asInteger(), -1);
}

// Runs on the plain folder fixture, so the sandbox, registry and messages that AdminDbTest would
// supply are set up by hand. The rows are Stuck, which cannot be deleted, and Main, which is open.
TEST_F(AdminFolderTest, AFileThatCannotBeDeletedKeepsItsRowAndClosingWritesClosed) {
    static platform::db::testing::OdbcSandbox sandbox;
    MaintenanceMessages messages;
    context_.Messages = &messages;
    platform::Registry registry(file("registry.txt"));
    context_.Registry = &registry;
    context_.RegistryData = std::make_unique<TRegistryData>(registry);
    // Makes the program treat the rows as file databases.
    context_.RegistryData->ConfigDriver = kAccessDriver;
    const std::string folder = context_.ProgramFolder.string() + "/";
    // A folder in place of the file cannot be removed as one.
    std::filesystem::create_directories(folder + "Stuck.db/inside");
    platform::db::createDatabaseFile(folder + "Main.db");
    TDatabaseList list;
    list.Rows.push_back({"Stuck", "Stuck", folder, kStatusClosed, "Admin", ""});
    list.Rows.push_back({"Main", "Main", folder, kStatusOpen, "Admin", ""});
    SaveDatabaseList(list, "Config", registry);
    EXPECT_EQ(registry.keyExists(std::string(kRegistryBase) + "\\Configuration Database"), true);
    list.Selected = 0;
    DeleteDatabase(list, "Config", registry);
    // The row stays because its database is still on the disk; dropping it would lose the only
    // entry that leads there.
    ASSERT_EQ(list.Rows.size(), 2u);
    EXPECT_THAT(messages.shown.back(),
                HasSubstr("Unable to delete the database file " + folder + "Stuck.db"));
    EXPECT_THAT(readFile(kConfigDbFileName), HasSubstr("Stuck.mdb,Stuck,"));

    // Closing the open row: no [ACTIVE DATABASE] line, and the key says "Closed".
    list.Rows[1].Status = kStatusClosed;
    SaveDatabaseList(list, "Config", registry);
    // The closing mark directly after the header proves that the section is empty.
    EXPECT_THAT(readFile(kConfigDbFileName), HasSubstr("[ACTIVE DATABASE]\r\n[END]"));
    registry.openKey(std::string(kRegistryBase) + "\\Configuration Database", false);
    EXPECT_EQ(registry.readString("Status").value_or(""), "Closed");
    // The settings in memory must follow the registry, not only the stored key.
    EXPECT_EQ(context_.RegistryData->ConfigStatus, "Closed");
    // What an editor reads before it loads: the configuration database is closed.
    EXPECT_EQ(TRegistryData(registry).ConfigStatus, "Closed");

    // A name from Config.db that would leave its folder names no file.
    platform::db::createDatabaseFile(context_.ProgramFolder.parent_path().string() + "/" +
                                     context_.ProgramFolder.filename().string() + "-outside.db");
    // Joined to the folder, the name leads to the sibling file made above: "/tmp/t1/" and
    // "../t1-outside" give "/tmp/t1-outside.db". As that file exists, its survival comes from the
    // refusal and not from a path that leads nowhere.
    list.Rows.push_back({"../" + context_.ProgramFolder.filename().string() + "-outside", "Out", folder,
                         kStatusClosed, "Admin", ""});
    list.Selected = 2;
    messages.shown.clear();
    DeleteDatabase(list, "Config", registry);
    EXPECT_EQ(list.Rows.size(), 3u);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_THAT(messages.shown[0], HasSubstr("is not allowed"));
    EXPECT_TRUE(std::filesystem::exists(context_.ProgramFolder.string() + "-outside.db"));
    // The file lies beside the program folder, not in it, so the test removes it itself.
    std::filesystem::remove(context_.ProgramFolder.string() + "-outside.db");
    list.Rows.pop_back();

    // A file that is gone is removed with its row.
    list.Selected = 1;
    // Deleting the file beforehand makes the removal meet a missing file. That counts as done, not
    // as an error, so the row goes and only Stuck is left.
    std::filesystem::remove(folder + "Main.db");
    DeleteDatabase(list, "Config", registry);
    EXPECT_EQ(list.Rows.size(), 1u);
}

TEST_F(AdminFolderTest, TheFolderMacroBecomesTheProgramFoldersParent) {
    context_.ProgramFolder = "/opt/vel/config";
    // The macro stands for the program folder without its last component, config. Backslashes in
    // the rest become slashes, and the .mdb extension is kept.
    EXPECT_EQ(ExpandAppPathRoot("%APPPATHROOT%\\Data\\Cfg.mdb"), "/opt/vel/Data/Cfg.mdb");
    // A path without the macro comes back unchanged.
    EXPECT_EQ(ExpandAppPathRoot("/srv/data/"), "/srv/data/");
    // The macro alone still gives a closing slash, so a file name can be added directly.
    EXPECT_EQ(ExpandAppPathRoot("%APPPATHROOT%"), "/opt/vel/");
}

TEST_P(AdminDbMaintenance, TheViewListsTheActiveLineWithTheStatusOfItsTestWhenTheKeyNamesNone) {
    RunningClock clock;
    // An empty database without any tables is enough, since the status rests on whether it can be
    // reached.
    const Made made = makeDatabase("active");
    std::string name = made.database, where = made.location;
    if (!postgres()) {
        where = std::filesystem::path(made.database).parent_path().string() + "/";
        // The list file has to look as the program writes it: the bare name with .mdb, and the
        // folder in a field of its own.
        name = std::filesystem::path(made.database).stem().string() + ".mdb";
    }
    writeFile(kConfigDbFileName,
              "[AVAILABLE DATABASES]\r\nGone" + std::string(postgres() ? "" : ".mdb") + ",Gone," + where +
                  "," + login() + ",\r\n[END]\r\n\r\n[ACTIVE DATABASE]\r\n" + name + ",Active site," + where +
                  "," + login() + "," + serverlink::ScrambleText("") + "\r\n[END]\r\n");
    // The key holds a status but no database name, so the active database has to come from the
    // list file.
    registry_->openKey(std::string(kRegistryBase) + "\\Configuration Database", true);
    registry_->writeString("Status", "Closed");
    registry_->closeKey();
    const TDatabaseList list = LoadDatabaseList("Config", *registry_);
    ASSERT_EQ(list.Rows.size(), 2u);
    // The active database comes first in the list although its section is second in the file.
    EXPECT_EQ(list.Rows[0].Description, "Active site");
    // Open although the registry says Closed: the status comes from testing the connection.
    EXPECT_EQ(list.Rows[0].Status, kStatusOpen);
    EXPECT_EQ(list.Rows[1].Name, "Gone");
    // A missing file can be told from the disk. For a server database the list says only that it
    // is closed.
    EXPECT_EQ(list.Rows[1].Status, postgres() ? kStatusClosed : kStatusNotFound);
}

TEST_F(AdminFolderTest, ANewFileLoggingDatabaseIsRegisteredAsTheLoggingSourceWithTheLoggingTables) {
    static platform::db::testing::OdbcSandbox sandbox;
    for (const char* script : {"CREATE.QDX", "STATIC.QDX", "LOG.QDX", "STATIC2.QDX"})
        std::filesystem::copy_file(std::filesystem::path(ADMIN_SCHEMA_DIR) / script, file(script));
    MaintenanceMessages messages;
    context_.Messages = &messages;
    platform::Registry registry(file("registry.txt"));
    context_.Registry = &registry;
    context_.RegistryData = std::make_unique<TRegistryData>(registry);
    context_.RegistryData->LogDriver = kAccessDriver;
    context_.OpLog = std::make_unique<TOpLogFile>(context_.ProgramFolder, kOpLogFileName);
    TDatabaseList list;
    // An entry already in the list, which shows that a new logging database takes its place
    // instead of being added.
    list.Rows.push_back({"Old", "Old", "/nowhere/", kStatusClosed, "Admin", ""});
    const std::string folder = context_.ProgramFolder.string() + "/logs/";
    ASSERT_TRUE(CreateDatabase(list, {"Log", "VelLogDB", "Logging", folder, "", ""}, registry))
        << ::testing::PrintToString(messages.shown);
    // The one row is replaced.
    ASSERT_EQ(list.Rows.size(), 1u);
    EXPECT_EQ(list.Rows[0].Name, "VelLogDB");
    EXPECT_EQ(platform::db::DataSources::entry(kLogDsn, "Database", platform::db::DsnScope::System),
              folder + "VelLogDB.db");
    platform::db::Connection c = platform::db::Connection::openDsn(kLogDsn);
    // Counting rows in each table the purge works on fails if the logging scripts left one out,
    // and the message then names that table.
    for (const LogTableDate& t : PurgeTables())
        EXPECT_NO_THROW(c.execute(std::string("SELECT COUNT(*) FROM ") + t.table)) << t.table;
    EXPECT_THAT(readFile(kConfigDbFileName), HasSubstr("[LOG DATABASE]\r\nVelLogDB.mdb,Logging," + folder));
    registry.openKey(std::string(kRegistryBase) + "\\Logging Database", false);
    EXPECT_EQ(registry.readString("ODBC Data Source Name").value_or(""), kLogDsn);
}

// The databases sqlite3 makes from the schema scripts alone (as dirsync/README.md makes them) are
// ones the program opens: their site is of the version an installation supports.
TEST_F(AdminFolderTest, DatabasesSqlite3MakesFromTheSchemaScriptsPassTheVersionCheck) {
    static platform::db::testing::OdbcSandbox sandbox;
    MaintenanceMessages messages;
    context_.Messages = &messages;
    platform::Registry registry(file("registry.txt"));
    context_.Registry = &registry;
    context_.RegistryData = std::make_unique<TRegistryData>(registry);
    messages.shown.clear(); // the empty registry's missing keys
    const std::string schema = ADMIN_SCHEMA_DIR;
    // Within each pair the order matters: the first script makes the tables and the second fills
    // them.
    for (const auto& [kind, scripts] : {std::pair{1, std::string("CREATE.QDX STATIC.QDX")},
                                        std::pair{0, std::string("LOG.QDX STATIC2.QDX")}}) {
        SCOPED_TRACE(scripts);
        const std::string database = file(kind == 1 ? "Config.sqlite" : "Log.sqlite").string();
        // sed turns the script format into plain SQL: lines starting with "rem " are dropped, a
        // [START] line becomes empty, and an [END] line becomes the semicolon that ends the
        // statement.
        const std::string command = "cd '" + schema +
                                    "' && sed -e '/^rem /d' -e 's/^\\[START\\]$//' -e 's/^\\[END\\]$/;/' " +
                                    scripts + " | sqlite3 '" + database + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // The data source is written directly, because the database was made outside the program
        // and no creation step has registered it.
        platform::db::DataSources::configure(
            platform::db::InstallerRequest::AddDsn, kAccessDriver,
            {std::string("DSN=") + (kind == 1 ? kConfigDsn : kLogDsn), "DBQ=" + database},
            platform::db::DsnScope::System);
        std::string version;
        int32_t major = 0, minor = 0;
        // The version parts are filled in by the check, and the values 3 and 2 are the ones the
        // installation supports.
        EXPECT_TRUE(CheckDatabaseVersion("", kind, "Cisco", 3, 2, version, major, minor, "", ""))
            << ::testing::PrintToString(messages.shown);
        EXPECT_EQ(version, "Cisco");
    }
    // The list was cleared before the loop, so this means that neither database caused a message.
    EXPECT_TRUE(messages.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(AdminEngines, AdminDbMaintenance,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);
// The derived fixture needs an instantiation of its own, since the one for its base does not cover
// it. engineName ends each test's name with the engine, for example "/SQLite".
INSTANTIATE_TEST_SUITE_P(AdminEngines, AdminPurge, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
