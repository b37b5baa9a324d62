// Config.db, the data sources, the restore of a selection, the version check and the site rewrite,
// on SQLite files and on PostgreSQL.
#include "sql_fixture.h"

#include <gmock/gmock.h>

#include <set>
#include <sstream>

#include "platform/db_catalog.h"
#include "platform/text.h"
#include "serverlink/scramble.h"

namespace admin::testing {
namespace {

// Collects the information boxes.
class RecordedMessages : public AdminMessages {
public:
    void Information(const std::string& text) override { shown.push_back(text); }
    // Answers Yes without recording the question, so code that asks goes straight on to its
    // action. A test that needs a No, or the wording of the question, overrides this once more, as
    // the compaction test does.
    ModalAnswer ConfirmYesNo(const std::string&) override { return ModalAnswer::Yes; }
    void SetHourglass(bool) override {}
    std::vector<std::string> shown;
};

class AdminDbSettings : public AdminDbTest {
protected:
    // The recorder is a member of the fixture, so the pointer put into context_ stays valid for
    // the whole test body. The base SetUp runs first, and only then is the message target
    // replaced.
    void SetUp() override {
        AdminDbTest::SetUp();
        context_.Messages = &messages_;
    }
    std::string registryValue(const std::string& key, const std::string& name) {
        registry_->openKey(std::string(kRegistryBase) + "\\" + key, false);
        const std::optional<std::string> value = registry_->readString(name);
        registry_->closeKey();
        return value.value_or("<none>");
    }
    RecordedMessages messages_;
};

TEST(AdminConfigDb, TheFirstEntryOfASectionIsItsLineAfterTheHeader) {
    // The password holds a comma, the character that also separates the fields of a line. The line
    // carries its scrambled form, and the reader must give back the plain "pa,ss" in one piece.
    const std::string scrambled = serverlink::ScrambleText("pa,ss");
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::optional<ConfigDbEntry> entry;
    };
    // In the first case the header is in lower case and still matches, the earlier section is
    // passed over, and Second.mdb is ignored because only the first entry counts. An [END] or the
    // end of the file right after the header means no entry. In the last case the header with a
    // leading space is not taken as one, otherwise "x" would be the entry; the fields missing
    // after "Cfg,Desc" come back empty.
    const std::vector<Case> cases = {
        {"whole line",
         {"[AVAILABLE DATABASES]", "Old.mdb,Old,C:\\Old\\,x,", "[END]", "", "[active database]",
          "Cfg.mdb,Main site,C:\\Data\\,clerk," + scrambled, "Second.mdb,,,,", "[END]"},
         ConfigDbEntry{"Cfg.mdb", "Main site", "C:\\Data\\", "clerk", "pa,ss"}},
        {"no line", {"[ACTIVE DATABASE]", "[END]", "[LOG DATABASE]", "Log,,,,", "[END]"}, std::nullopt},
        {"no header", {"[LOG DATABASE]", "Log,,,,", "[END]"}, std::nullopt},
        {"header last", {"[ACTIVE DATABASE]"}, std::nullopt},
        {"short line",
         {" [ACTIVE DATABASE]", "x", "[ACTIVE DATABASE]", "Cfg,Desc"},
         ConfigDbEntry{"Cfg", "Desc", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ConfigDbEntry> entry = ReadConfigDbSection(c.lines, "[ACTIVE DATABASE]");
        // An ASSERT, because the lines below dereference both optionals. Once the two agree,
        // testing one of them is enough to skip the cases without an entry.
        ASSERT_EQ(entry.has_value(), c.entry.has_value());
        if (!entry)
            continue;
        EXPECT_EQ(entry->name, c.entry->name);
        EXPECT_EQ(entry->description, c.entry->description);
        EXPECT_EQ(entry->location, c.entry->location);
        EXPECT_EQ(entry->login, c.entry->login);
        EXPECT_EQ(entry->password, c.entry->password);
    }
}

TEST_F(AdminFolderTest, TheActiveDescriptionIsEmptyWithoutALine) {
    // Starts with text in it, so that the read of a section without an entry has to clear the
    // variable and not merely leave it alone.
    std::string description = "left over";
    // Without a Config.db the call throws. A file that is there but has no active entry is a
    // normal state and gives the empty description.
    EXPECT_THROW(ReadActiveDatabaseDescription("", description), std::runtime_error);
    writeFile(kConfigDbFileName, "[AVAILABLE DATABASES]\r\n[END]\r\n\r\n[ACTIVE DATABASE]\r\n[END]\r\n");
    ReadActiveDatabaseDescription("", description);
    EXPECT_EQ(description, "");
    writeFile(kConfigDbFileName, "[ACTIVE DATABASE]\r\nCfg.mdb,Head office,C:\\,,\r\n[END]\r\n");
    ReadActiveDatabaseDescription("", description);
    EXPECT_EQ(description, "Head office");
}

// The editors' data sources are system ones, which services under other accounts read; a server
// name cannot add an attribute to them.
TEST_F(AdminFolderTest, TheEditorsDataSourcesAreSystemOnesAndAServerNameCannotAddAnAttribute) {
    // Static, so it is built on the first entry and lasts until the process ends, not just to the
    // end of this test.
    static platform::db::testing::OdbcSandbox sandbox;
    using platform::db::DataSources;
    constexpr auto kSystem = platform::db::DsnScope::System;
    // A semicolon separates the keyword=value pairs of an ODBC attribute string, so a server name
    // copied in as it stands would set UID to x. The second argument picks the source: 1 gives
    // kConfigDsn and 0 gives kLogDsn.
    ASSERT_TRUE(ConfigureDSN("cfgdb", 1, kSqlServerDriver, "dbhost;UID=x", false));
    EXPECT_FALSE(DataSources::entry(kConfigDsn, "UID", kSystem).has_value());
    EXPECT_FALSE(DataSources::entry(kConfigDsn, "Username", kSystem).has_value());
    EXPECT_EQ(DataSources::entry(kConfigDsn, "Database", kSystem), "cfgdb");
    // Here the database name carries the semicolon, and the last argument is true instead of
    // false. The name has to be stored whole, as "cfg;UID=x", with no UID entry split off from it.
    ASSERT_TRUE(ConfigureDSN("cfg;UID=x", 0, kSqlServerDriver, "dbhost", true));
    EXPECT_FALSE(DataSources::entry(kLogDsn, "UID", kSystem).has_value());
    EXPECT_EQ(DataSources::entry(kLogDsn, "Database", kSystem), "cfg;UID=x");
    // Without a scope argument the lookup goes to the user data sources, where neither name may
    // appear.
    for (const char* dsn : {kConfigDsn, kLogDsn})
        EXPECT_FALSE(DataSources::entry(dsn, "Database").has_value()) << dsn << " is a user data source";
}

TEST_P(AdminDbSettings, VersionsCompareAsTextThenAsNumberPairs) {
    // The cases switch between kind 1, the configuration database, and kind 0, the log database,
    // so both have to exist before the loop.
    buildDatabase(1);
    buildDatabase(0);
    struct Case {
        const char* what;
        int kind;
        std::string version;
        int32_t major, minor;
        bool passes;
        std::string message;
    };
    // The minor number is compared as a whole number: 2 is less than 12, so 3.2 fails against 3.12
    // although it would be the larger decimal. A higher major passes whatever its minor is, as 4.0
    // does. The message depends on the kind: "different version" for the configuration and
    // "previous version" for the log when the numbers are too low. When the texts differ, the
    // brackets show the stored text, and they are dropped when that text is blank.
    const std::vector<Case> cases = {
        {"same", 1, "Cisco", 3, 12, true, ""},
        {"newer minor", 1, "Cisco", 3, 13, true, ""},
        {"newer major", 0, "Cisco", 4, 0, true, ""},
        {"3.2 is older than 3.12", 1, "Cisco", 3, 2, false,
         "The Configuration database is a different version (3.2) of the database"},
        {"older log", 0, "Cisco", 3, 2, false,
         "The Log database is a previous version (3.2) of the database"},
        {"other text", 1, "Alcatel", 3, 12, false,
         "The Configuration database is a different version (Alcatel) of the database"},
        {"no text", 0, " ", 3, 12, false, "The Log database is a different version of the database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages_.shown.clear();
        // Puts this case's version into the Site_Details row, so the check that follows reads it
        // back from the database, not from a prepared variable.
        ASSERT_TRUE(
            WriteSiteDetails("", c.kind, "Vel", "Ops", "Plexa", c.version, c.major, c.minor, login(), ""));
        std::string version;
        // The -1 values show that the numbers are filled in even when the check fails. The version
        // comes back as stored, so the blank case returns " " untrimmed.
        int32_t major = -1, minor = -1;
        EXPECT_EQ(CheckDatabaseVersion("", c.kind, "Cisco", 3, 12, version, major, minor, login(), ""),
                  c.passes);
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        // A pass shows no box at all, and a failure shows exactly one.
        EXPECT_EQ(messages_.shown,
                  c.passes ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
    // Blanks around the text do not count as a difference, while 3.2 and 3.12 do differ.
    EXPECT_FALSE(SiteVersionDiffers(" Cisco", 3, 12, "Cisco ", 3, 12));
    EXPECT_TRUE(SiteVersionDiffers("Cisco", 3, 2, "Cisco", 3, 12));

    messages_.shown.clear();
    // A table that cannot be read makes the check answer false with a box about the table, not
    // about the version, and no exception reaches the caller.
    connect(1).execute("DROP TABLE Site_Details");
    std::string version;
    int32_t major = 0, minor = 0;
    EXPECT_FALSE(CheckDatabaseVersion("", 1, "Cisco", 3, 12, version, major, minor, login(), ""));
    EXPECT_EQ(messages_.shown,
              std::vector<std::string>{"Table of Site details (Site_Details) is missing or corrupt"});
}

TEST_P(AdminDbSettings, AFailedSiteRewriteKeepsTheOldRowAndSaysSo) {
    buildDatabase(1);
    ASSERT_TRUE(WriteSiteDetails("", 1, "Vel", "Ops", "Plexa", "Cisco", 3, 12, login(), ""));
    platform::db::Connection c = connect(1);
    // The table is rebuilt with a CHECK that takes the old row's Major of 3 but refuses 100. The
    // rewrite therefore fails at the database when the new row goes in, which is the moment when a
    // removal of the old row must be undone.
    c.execute("DROP TABLE Site_Details");
    c.execute("CREATE TABLE Site_Details (Company_Name VARCHAR(50), Product_Name VARCHAR(50), User_Name "
              "VARCHAR(50), "
              "Version VARCHAR(10), Major INTEGER CHECK (Major < 100), Minor INTEGER)");
    // Dropping the table also lost the row written above, so an old row is put back for the failed
    // rewrite to keep.
    c.execute("INSERT INTO Site_Details (Version, Major, Minor) VALUES ('Cisco', 3, 12)");
    EXPECT_FALSE(WriteSiteDetails("", 1, "Vel", "Ops", "Plexa", "Cisco", 100, 0, login(), ""));
    EXPECT_EQ(messages_.shown,
              std::vector<std::string>{"Table of Site details (Site_Details) is missing or corrupt"});
    // The box names only the table; the exception log is where the failing function can be found.
    EXPECT_THAT(readFile(kExceptionLogFileName), ::testing::HasSubstr("WriteSiteDetails"));
    platform::db::Statement s(c, "SELECT Major FROM Site_Details");
    s.execute();
    // Exactly one row with Major 3 must be left: no row would mean that the removal was kept, and
    // a second one that the new row was added beside the old.
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.row().at(0).asInteger(), 3);
    EXPECT_FALSE(s.next());
}

// A database made before some tables came to the schema gets them, with their indexes, as the
// script makes them; what it holds stays, and a second call finds nothing to add.
TEST_P(AdminDbSettings, TheTablesADatabaseLacksAreAddedFromTheScript) {
    buildDatabase(1);
    {
        // The inner block ends this connection before AddMissingConfigTables starts its own work
        // on the same database.
        platform::db::Connection c = connect(1);
        c.execute("DROP TABLE Agent_Forwarding");
        c.execute("DROP TABLE Contact_Numbers");
        c.execute("INSERT INTO Site_Details (Version, Major, Minor) VALUES ('Cisco', 3, 12)");
    }
    // Picks the lines about added tables out of the operation log and cuts them before the common
    // ending, which leaves the function and the table name in the order in which they were logged.
    const auto addedLines = [this] {
        std::vector<std::string> out;
        std::istringstream in(readFile(kOpLogFileName));
        for (std::string line; std::getline(in, line);)
            if (const size_t at = line.find(" added to the configuration database."); at != std::string::npos)
                out.push_back(line.substr(0, at));
        return out;
    };
    ASSERT_TRUE(AddMissingConfigTables(login(), ""));
    EXPECT_EQ(addedLines(), (std::vector<std::string>{"AddMissingConfigTables() : Table Agent_Forwarding",
                                                      "AddMissingConfigTables() : Table Contact_Numbers"}));
    // Both calls return true, so the return value does not tell whether anything was added. The
    // log does: it still holds two lines after the second call.
    ASSERT_TRUE(AddMissingConfigTables(login(), ""));
    EXPECT_EQ(addedLines().size(), 2u);

    platform::db::Connection c = connect(1);
    // Filling the new table by column name shows that it came back with usable columns, not just
    // under the right name.
    c.execute("INSERT INTO Agent_Forwarding (Agent_Unique_Ref, Forward_Type, Forward_Redirection_Type, "
              "Forward_Dest_Type, Forward_Destination) VALUES ('AGT000001', 'DEF', 'FWDNA', 'RDEV', '7001')");
    platform::db::Statement site(c, "SELECT COUNT(*) FROM Site_Details");
    site.execute();
    ASSERT_TRUE(site.next());
    EXPECT_EQ(site.row().at(0).asInteger(), 1);
    platform::db::Catalog catalog(c);
    const std::optional<platform::db::TableInfo> numbers = catalog.findTable("Contact_Numbers");
    ASSERT_TRUE(numbers.has_value());
    std::vector<std::string> indexes;
    // PostgreSQL folds unquoted names to lower case and SQLite keeps them as written, so the names
    // are brought to upper case before they are compared.
    for (const platform::db::IndexInfo& index : catalog.indexes(*numbers))
        indexes.push_back(platform::upperCase(index.name));
    EXPECT_THAT(indexes, ::testing::Contains("CONTACT_NUMBERS_CONTACT"));
}

// A database made before an index came to its script gets the index when it is opened, once;
// the table's rows stay.
TEST_P(AdminDbSettings, TheIndexesATableLacksAreAddedFromTheScript) {
    struct Case {
        int kind;
        const char* table;
        const char* index;
        // Both functions take the same two arguments, so one loop can run the check for either
        // database.
        bool (*add)(const std::string&, const std::string&);
    };
    // For the configuration database the function that adds tables also adds the indexes; the log
    // database has a function for indexes alone.
    const Case cases[] = {{1, "Contact_Items", "Contact_Items_Contact", AddMissingConfigTables},
                          {0, "Contact_Header", "Contact_Header_Source", AddMissingLogIndexes}};
    for (const Case& each : cases) {
        buildDatabase(each.kind);
        // Opens a connection of its own on each call, so it sees what the tested function left in
        // the database and holds nothing open between the steps.
        const auto indexes = [&] {
            platform::db::Connection c = connect(each.kind);
            platform::db::Catalog catalog(c);
            std::set<std::string> names;
            for (const platform::db::IndexInfo& index : catalog.indexes(*catalog.findTable(each.table)))
                names.insert(platform::upperCase(index.name));
            return names;
        };
        // Taken while the table is still complete. Comparing whole sets at the end shows that the
        // dropped index is back and that no other was added or lost.
        const std::set<std::string> before = indexes();
        connect(each.kind).execute(std::string("DROP INDEX ") + each.index);
        // The row goes in while the index is missing, so the index has to be built over existing
        // data, and the row count at the end shows that the table was not made anew.
        connect(each.kind).execute(std::string("INSERT INTO ") + each.table +
                                   (each.kind == 1 ? " (Contact_Item_Ref) VALUES ('CIT000001')"
                                                   : " (Contact_Unique_Ref) VALUES ('CON000001')"));
        ASSERT_TRUE(each.add(login(), "")) << each.index;
        ASSERT_TRUE(each.add(login(), "")) << each.index;
        EXPECT_EQ(indexes(), before) << each.index;
        const std::string log = readFile(kOpLogFileName);
        // The line carries the index, the table and the database, so entries from the other round
        // of the loop are not counted here.
        const std::string line = std::string("Index ") + each.index + " of " + each.table + " added to the " +
                                 (each.kind == 1 ? "configuration" : "logging") + " database.";
        size_t times = 0;
        // Searching on from one character past each hit counts every occurrence; the second call
        // must not have added another.
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++times;
        EXPECT_EQ(times, 1u) << log;
        platform::db::Connection c = connect(each.kind);
        platform::db::Statement count(c, std::string("SELECT COUNT(*) FROM ") + each.table);
        count.execute();
        ASSERT_TRUE(count.next());
        EXPECT_EQ(count.row().at(0).asInteger(), 1) << each.table;
    }
}

TEST_P(AdminDbSettings, ARestoreUsesTheStoredLoginAndElseTheSetting) {
    RunningClock clock;
    // The setting names the test role; a file database takes any login.
    registry_->openKey(std::string(kRegistryBase) + "\\Configuration\\Defaults", true);
    registry_->writeString(postgres() ? "Default SQL Server Login" : "Default File Database Login",
                           postgres() ? "tester" : "Admin");
    registry_->closeKey();
    struct Case {
        const char* what;
        // What the line in Config.db holds as its login; the field below is what the registry must
        // show after the restore.
        std::string login;
        std::string stored;
    };
    // A login in the line wins even where the setting differs: on a file database "tester" is kept
    // although the setting says "Admin". Only an empty login field falls back to the setting.
    for (const Case& c : std::vector<Case>{{"stored login", "tester", "tester"},
                                           {"none stored", "", postgres() ? "tester" : "Admin"}}) {
        SCOPED_TRACE(c.what);
        const Made made = makeDatabase("restore");
        // A file database: the folder and the file; PostgreSQL: the server and the database.
        std::string name = made.database, location = made.location;
        if (!postgres()) {
            // parent_path drops the last separator, so it is put back: /tmp/a/restore.db becomes
            // "/tmp/a/" and "restore.db", which join to the full path again.
            location = std::filesystem::path(made.database).parent_path().string() + "/";
            name = std::filesystem::path(made.database).filename().string();
        }
        writeFile(kConfigDbFileName, "[AVAILABLE DATABASES]\r\n[END]\r\n\r\n[ACTIVE DATABASE]\r\n" + name +
                                         ",Main," + location + "," + c.login + "," +
                                         serverlink::ScrambleText("") + "\r\n[END]\r\n");
        // Clears what the round before wrote, so the values checked below can only come from this
        // restore.
        registry_->deleteKey(std::string(kRegistryBase) + "\\Configuration Database");
        const uint64_t start = platform::tickCount();
        LoadDatabaseFromConfigFile("Config", *registry_);
        // Two pauses of 2000 ms around the removal of the data source, on the program's clock.
        EXPECT_GE(platform::tickCount() - start, 4000u);
        EXPECT_EQ(registryValue("Configuration Database", "Login"), c.stored);
        // Location and name are joined with nothing between them, for a server as well as for a
        // folder.
        EXPECT_EQ(registryValue("Configuration Database", "Database"), location + name);
        EXPECT_EQ(registryValue("Configuration Database", "ODBC Data Source Name"), kConfigDsn);
        // The same on both engines, even where the line's location names a server.
        EXPECT_EQ(registryValue("Configuration Database", "Server"), "(local)");
        EXPECT_EQ(registryValue("Configuration Database", "Status"), "Open");
    }
    if (!postgres()) {
        // No line (no configuration in use yet): nothing to restore, nothing said or written.
        writeFile(kConfigDbFileName, "[ACTIVE DATABASE]\r\n[END]\r\n");
        registry_->deleteKey(std::string(kRegistryBase) + "\\Configuration Database");
        LoadDatabaseFromConfigFile("Config", *registry_);
        // The list is not cleared anywhere in this test, so it also shows that the two restores
        // above ended without a box.
        EXPECT_EQ(messages_.shown, std::vector<std::string>{});
        EXPECT_EQ(registryValue("Configuration Database", "Login"), "<none>");
    } else {
        // A stored login the server does not know is not replaced by the setting.
        writeFile(kConfigDbFileName, "[ACTIVE DATABASE]\r\nnone,x," + server() + ",nobody,\r\n[END]\r\n");
        registry_->deleteKey(std::string(kRegistryBase) + "\\Configuration Database");
        LoadDatabaseFromConfigFile("Config", *registry_);
        EXPECT_EQ(registryValue("Configuration Database", "Login"), "<none>");
    }
}

TEST_F(AdminFolderTest, AFileDatabaseIsCompactedAfterAYes) {
    static platform::db::testing::OdbcSandbox sandbox;
    // Keeps the information boxes of its base, and adds the questions and an answer that the test
    // can change between calls.
    struct Answered : RecordedMessages {
        ModalAnswer answer = ModalAnswer::No;
        std::vector<std::string> asked;
        ModalAnswer ConfirmYesNo(const std::string& text) override {
            asked.push_back(text);
            return answer;
        }
    } messages;
    context_.Messages = &messages;
    // Ends in a separator because the function gets folder and name apart. The name goes in
    // without its extension: "Cfg" stands for the file Cfg.db.
    const std::string folder = context_.ProgramFolder.string() + "/";
    platform::db::createDatabaseFile(folder + "Cfg.db");
    // A No is not a failure: the call answers true and shows no box after the question.
    EXPECT_TRUE(CompactAccessDatabase(kAccessDriver, folder, "Cfg"));
    EXPECT_EQ(messages.asked, std::vector<std::string>{"Compacting database " + folder +
                                                       "Cfg may take some time. Do you want to continue?"});
    EXPECT_TRUE(messages.shown.empty());
    messages.answer = ModalAnswer::Yes;
    EXPECT_TRUE(CompactAccessDatabase(kAccessDriver, folder, "Cfg"));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Database compacted successfully."});
    // After a Yes the repair data source, a system one, points at the file that was compacted.
    EXPECT_EQ(platform::db::DataSources::entry(kRepairDsn, "Database", platform::db::DsnScope::System),
              folder + "Cfg.db");
    // A file that is not a database cannot be compacted.
    writeFile("Broken.db", "not a database at all, but long enough to be read as one");
    // The success box from the call before would otherwise still be in the list.
    messages.shown.clear();
    // The result is true here as well, so only the box tells the user that the compaction failed.
    EXPECT_TRUE(CompactAccessDatabase(kAccessDriver, folder, "Broken"));
    EXPECT_EQ(messages.shown,
              std::vector<std::string>{
                  "Unable to compact database, it may be open by another user. Try again later."});
}

// Runs each TEST_P of this fixture once per engine. The tests on AdminFolderTest and the plain
// TEST are not part of it and run once.
INSTANTIATE_TEST_SUITE_P(AdminEngines, AdminDbSettings, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
