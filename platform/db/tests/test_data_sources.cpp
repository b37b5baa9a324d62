// Data sources through the installer requests, and the SQLite stand-ins for the Access-only ones.
#include "db_fixture.h"
#include "platform/testing/other_account.h"
#include "platform/testing/special_files.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace platform::db::testing {
namespace {

const std::string kAccess = "Microsoft Access Driver (*.mdb)";

std::string list(std::initializer_list<std::string> entries) {
    std::string s;
    for (const auto& e : entries)
        s += e + '\0';
    return s + '\0';
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool listed(const std::string& name, DsnScope scope) {
    const auto all = DataSources::list();
    return std::any_of(all.begin(), all.end(),
                       [&](const DataSourceInfo& d) { return d.name == name && d.scope == scope; });
}

class DbDataSources : public ::testing::Test {
protected:
    void SetUp() override { sandbox(); }
    TempDir dir_{"dsn"};
};

TEST_F(DbDataSources, AccessRequestsCreateOpenCompactRepairAndRemove) {
    std::string error;
    ASSERT_TRUE(DataSources::configDataSource(InstallerRequest::AddDsn, kAccess,
                                              list({"CREATE_DB=\"" + dir_.file("Cfg") + "\""}),
                                              DsnScope::User, &error))
        << error;
    const std::string file = dir_.file("Cfg.db");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // An existing file is never created over.
    EXPECT_FALSE(DataSources::configDataSource(InstallerRequest::AddDsn, kAccess,
                                               list({"CREATE_DB=\"" + dir_.file("Cfg") + "\""}),
                                               DsnScope::User, &error));

    ASSERT_TRUE(DataSources::configDataSource(InstallerRequest::AddDsn, kAccess,
                                              list({"DSN=Call Plexa Cfg DB", "DBQ=" + dir_.file("Cfg.mdb")}),
                                              DsnScope::User, &error))
        << error;
    EXPECT_EQ(DataSources::entry("Call Plexa Cfg DB", "Database"), file);
    EXPECT_EQ(DataSources::entry("Call Plexa Cfg DB", "Driver"), "SQLite3");
    EXPECT_TRUE(listed("Call Plexa Cfg DB", DsnScope::User));
    {
        Connection c = Connection::openDsn("Call Plexa Cfg DB", "Admin", "");
        EXPECT_EQ(c.dbms(), Dbms::SQLite);
        c.execute("CREATE TABLE filler (id INTEGER, text VARCHAR(300))");
        Transaction t(c);
        Statement insert(c, "INSERT INTO filler (id, text) VALUES (?, ?)");
        for (int i = 0; i < 3000; ++i) {
            insert.bind(1, i);
            insert.bind(2, std::string(250, 'x'));
            insert.execute();
        }
        t.commit();
        c.execute("DELETE FROM filler WHERE id > ?", {0});
    }
    const auto before = std::filesystem::file_size(file);

    // Compaction names the file relative to the current folder, as the callers do.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    const bool compacted = DataSources::configDataSource(
        InstallerRequest::ConfigDsn, kAccess, list({"COMPACT_DB=Cfg.mdb Cfg.mdb GENERAL", "EXCLUSIVE"}),
        DsnScope::User, &error);
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(compacted) << error;
    EXPECT_LT(std::filesystem::file_size(file) * 4, before);
    {
        Connection c = Connection::openDsn("Call Plexa Cfg DB");
        EXPECT_EQ(c.execute("DELETE FROM filler"), 1); // the data stayed
    }
    EXPECT_TRUE(DataSources::configDataSource(InstallerRequest::ConfigDsn, kAccess,
                                              list({"REPAIR_DB=" + dir_.file("Cfg.mdb"), "EXCLUSIVE"}),
                                              DsnScope::User, &error))
        << error;

    ASSERT_TRUE(
        DataSources::configDataSource(InstallerRequest::RemoveDsn, kAccess, list({"DSN=Call Plexa Cfg DB"})));
    EXPECT_FALSE(DataSources::entry("Call Plexa Cfg DB", "Database").has_value());
    EXPECT_FALSE(listed("Call Plexa Cfg DB", DsnScope::User));
    EXPECT_FALSE(
        DataSources::configDataSource(InstallerRequest::RemoveDsn, kAccess, list({"DSN=Call Plexa Cfg DB"})));
    EXPECT_THROW(Connection::openDsn("Call Plexa Cfg DB"), DbError);
}

TEST_F(DbDataSources, CompactIntoANewFileAndRepairFindsDamage) {
    const std::string file = dir_.file("Log.db");
    createDatabaseFile(file);
    {
        Connection c = Connection::open(sqliteConnectionString(file));
        c.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, text VARCHAR(300))");
        c.execute("CREATE INDEX t_text ON t (text)");
        Transaction tx(c);
        Statement insert(c, "INSERT INTO t (id, text) VALUES (?, ?)");
        for (int i = 0; i < 2000; ++i) {
            insert.bind(1, i);
            insert.bind(2, std::to_string(i * 7919) + std::string(200, 'y'));
            insert.execute();
        }
        tx.commit();
    }
    compactDatabaseFile(file, dir_.file("Copy.db"));
    {
        Connection c = Connection::open(sqliteConnectionString(dir_.file("Copy.db")));
        Statement st(c, "SELECT COUNT(*) AS n FROM t");
        st.execute();
        ASSERT_TRUE(st.next());
        EXPECT_EQ(st["n"].asInteger(), 2000);
    }
    EXPECT_THROW(compactDatabaseFile(file, dir_.file("Copy.db")), DbError); // never over a file
    repairDatabaseFile(file);

    // Damage the middle of the file: the check must not pass it.
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(8 * 4096);
        const std::string junk(3 * 4096, '\x5A');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    EXPECT_THROW(repairDatabaseFile(file), DbError);
    std::string error;
    EXPECT_FALSE(DataSources::configDataSource(InstallerRequest::ConfigDsn, kAccess,
                                               list({"REPAIR_DB=" + file}), DsnScope::User, &error));
    EXPECT_THAT(error, ::testing::HasSubstr("REPAIR_DB"));
    EXPECT_THROW(repairDatabaseFile(dir_.file("none.db")), DbError);
}

// The driver opens a database file by name and would wait on a FIFO there for ever: a FIFO or a
// socket at a database file, named or through a data source, is refused before the connect.
TEST_F(DbDataSources, ASpecialFileAtADatabaseFileIsRefusedBeforeTheConnect) {
    using platform::testing::SpecialFile;
    const std::string file = dir_.file("Special.db");
    ASSERT_TRUE(DataSources::configDataSource(InstallerRequest::AddDsn, kAccess,
                                              list({"DSN=Special DB", "DBQ=" + file})));
    for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::Socket})
        for (const bool byName : {true, false}) {
            SCOPED_TRACE(std::string(platform::testing::specialFileName(kind)) +
                         (byName ? " named" : " by DSN"));
            ASSERT_TRUE(platform::testing::makeSpecialFile(file, kind));
            std::string refused;
            EXPECT_TRUE(platform::testing::returnsWithoutAPeer(file, [&] {
                try {
                    Connection c = byName ? Connection::open(sqliteConnectionString(file))
                                          : Connection::openDsn("Special DB");
                    c.execute("SELECT 1");
                } catch (const DbError& e) {
                    refused = e.what();
                }
            }));
            EXPECT_THAT(refused,
                        ::testing::HasSubstr("the database file " + file + " is not a regular file"));
        }
    ASSERT_TRUE(
        DataSources::configDataSource(InstallerRequest::RemoveDsn, kAccess, list({"DSN=Special DB"})));
}

TEST_F(DbDataSources, BadRequestsFailWithTheInstallerCode) {
    struct Case {
        InstallerRequest request;
        std::string driver;
        std::vector<std::string> attributes;
        int code;
    };
    const std::vector<Case> cases = {
        // No file named (an empty folder and name), a folder, a folder that does not exist.
        {InstallerRequest::AddDsn, kAccess, {"DSN=Call Plexa Log DB", "DBQ="}, 8},
        {InstallerRequest::AddDsn, kAccess, {"DSN=Call Plexa Log DB", "DBQ=" + dir_.path() + "/"}, 8},
        {InstallerRequest::AddDsn,
         kAccess,
         {"DSN=Call Plexa Log DB", "DBQ=" + dir_.file("none/Log.mdb")},
         12},
        {InstallerRequest::AddDsn, kAccess, {"DBQ=" + dir_.file("Log.mdb")}, 7},
        {InstallerRequest::AddDsn, kAccess, {"DSN=bad;name", "DBQ=" + dir_.file("Log.mdb")}, 7},
        {InstallerRequest::AddDsn, "Paradox Driver", {"DSN=x"}, 6},
        {InstallerRequest::ConfigDsn, kAccess, {"DSN=Not There", "DBQ=" + dir_.file("Log.mdb")}, 9},
        {InstallerRequest::RemoveDsn, kAccess, {"DSN=Not There"}, 9},
        {InstallerRequest::AddDsn, "SQL Server", {"CREATE_DB=" + dir_.file("x")}, 8},
        {static_cast<InstallerRequest>(7), kAccess, {"DSN=x"}, 5},
    };
    for (const auto& c : cases) {
        try {
            DataSources::configure(c.request, c.driver, c.attributes);
            ADD_FAILURE() << "accepted: " << c.attributes.front();
        } catch (const DbError& e) {
            EXPECT_EQ(e.nativeError(), c.code) << e.what();
        }
    }
    EXPECT_FALSE(listed("Call Plexa Log DB", DsnScope::User));
}

TEST_F(DbDataSources, SystemScopeReplaceConfigureAndNoPasswordsOnDisk) {
    const std::string a = dir_.file("A.mdb"), b = dir_.file("B.mdb");
    DataSources::configure(InstallerRequest::AddDsn, kAccess, {"DSN=VHB", "DBQ=" + a, "PWD=secret1"},
                           DsnScope::System);
    EXPECT_TRUE(listed("VHB", DsnScope::System));
    EXPECT_FALSE(listed("VHB", DsnScope::User));
    EXPECT_THAT(slurp(sandbox().systemIni()), ::testing::HasSubstr("[VHB]"));
    EXPECT_THAT(slurp(sandbox().userIni()), ::testing::Not(::testing::HasSubstr("[VHB]")));
    EXPECT_EQ(DataSources::entry("VHB", "Database", DsnScope::System), dir_.file("A.db"));

    // Adding again replaces the data source; configuring changes single entries.
    DataSources::configure(InstallerRequest::AddDsn, kAccess, {"DSN=VHB", "DBQ=" + dir_.file("Voice DB.MDB")},
                           DsnScope::System);
    EXPECT_EQ(DataSources::entry("VHB", "Database", DsnScope::System), dir_.file("Voice DB.db"));
    DataSources::configure(InstallerRequest::AddDsn, kAccess, {"DSN=VHB", "DBQ=" + b}, DsnScope::System);
    EXPECT_EQ(DataSources::entry("VHB", "Database", DsnScope::System), dir_.file("B.db"));
    DataSources::configure(InstallerRequest::ConfigDsn, kAccess, {"DSN=VHB", "DBQ=" + a, "Description=voice"},
                           DsnScope::System);
    EXPECT_EQ(DataSources::entry("VHB", "Database", DsnScope::System), dir_.file("A.db"));
    EXPECT_EQ(DataSources::entry("VHB", "Description", DsnScope::System), "voice");
    const std::string text = slurp(sandbox().systemIni());
    EXPECT_EQ(text.find("[VHB]"), text.rfind("[VHB]"));
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("secret1")));

    // A data source to a missing file does not make a new, empty database on connect.
    EXPECT_THROW(Connection::openDsn("VHB"), DbError);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("A.db")));
    DataSources::configure(InstallerRequest::RemoveDsn, kAccess, {"DSN=VHB"}, DsnScope::System);
    EXPECT_FALSE(listed("VHB", DsnScope::System));
}

TEST_F(DbDataSources, SqlServerRequestsMapToPostgreSQL) {
    PostgresServer& pg = sharedPostgres();
    pg.createDatabase("cfgdb");
    DataSources::configure(InstallerRequest::AddDsn, "SQL Server",
                           {"DSN=Vel Temp DB", "DATABASE=cfgdb",
                            "SERVER=127.0.0.1," + std::to_string(pg.port()), "Trusted_Connection=YES"});
    EXPECT_EQ(DataSources::entry("Vel Temp DB", "Driver"), "PostgreSQL Unicode");
    EXPECT_EQ(DataSources::entry("Vel Temp DB", "Servername"), "127.0.0.1");
    EXPECT_EQ(DataSources::entry("Vel Temp DB", "Port"), std::to_string(pg.port()));
    EXPECT_EQ(DataSources::entry("Vel Temp DB", "Database"), "cfgdb");
    EXPECT_FALSE(DataSources::entry("Vel Temp DB", "Trusted_Connection").has_value());

    Connection c = Connection::openDsn("Vel Temp DB", "tester", "");
    EXPECT_EQ(c.dbms(), Dbms::PostgreSQL);
    Statement st(c, "SELECT current_database() AS db");
    st.execute();
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st["db"].asText(), "cfgdb");
    c.close();
    DataSources::configure(InstallerRequest::RemoveDsn, "SQL Server", {"DSN=Vel Temp DB"});
}

// A login or password holding braces, blanks or separators reaches the driver whole, on both engines
// (the PostgreSQL driver cannot take a login that needs braces: one with a ';' or a leading '{').
TEST_F(DbDataSources, LoginsAndPasswordsWithBracesConnect) {
    PostgresServer& pg = sharedPostgres();
    pg.createDatabase("bracedb");
    const std::string sqlite = dir_.file("braces");
    DataSources::configure(InstallerRequest::AddDsn, kAccess,
                           {"CREATE_DB=\"" + sqlite + "\"", "DSN=Braced Lite", "DBQ=" + sqlite});
    DataSources::configure(
        InstallerRequest::AddDsn, "SQL Server",
        {"DSN=Braced PG", "DATABASE=bracedb", "SERVER=127.0.0.1," + std::to_string(pg.port())});
    const std::pair<std::string, std::string> logins[] = {
        {"ad}min", "pass}word"}, {"}", "}}"}, {"x{y}=z", "{;=}"}, {"a b", " p} w;{ "}};
    for (const auto& [user, password] : logins) {
        SCOPED_TRACE(user + " / " + password);
        const auto made = pg.psql({"-d", "bracedb", "-c", "CREATE ROLE \"" + user + "\" LOGIN"});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        Connection c = Connection::openDsn("Braced PG", user, password);
        Statement st(c, "SELECT current_user AS who");
        st.execute();
        ASSERT_TRUE(st.next());
        EXPECT_EQ(st["who"].asText(), user);
        st.closeCursor();
        EXPECT_EQ(Connection::openDsn("Braced Lite", user, password).dbms(), Dbms::SQLite);
    }
    EXPECT_THROW(Connection::openDsn("Braced Lite", "Admin", std::string("a\0b", 3)), DbError);
    DataSources::configure(InstallerRequest::RemoveDsn, "SQL Server", {"DSN=Braced PG"});
    DataSources::configure(InstallerRequest::RemoveDsn, kAccess, {"DSN=Braced Lite"});
}

// What the driver manager read of a data source earlier in the process must not outlive a change
// through the installer: each connection reaches the database the entries name now.
TEST_F(DbDataSources, RepointedDataSourceConnectsToTheNewDatabaseAtOnce) {
    PostgresServer& pg = sharedPostgres();
    pg.createDatabase("movedb");
    const auto made = pg.psql(
        {"-d", "movedb", "-c", "CREATE TABLE here (place VARCHAR(10)); INSERT INTO here VALUES ('pg')"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string red = dir_.file("red"), blue = dir_.file("blue");
    for (const auto& [place, file] : {std::pair{"red", red}, std::pair{"blue", blue}}) {
        DataSources::configure(InstallerRequest::AddDsn, kAccess,
                               {"CREATE_DB=\"" + file + "\"", std::string("DSN=") + place, "DBQ=" + file});
        Connection c = Connection::openDsn(place);
        c.execute("CREATE TABLE here (place VARCHAR(10))");
        c.execute("INSERT INTO here (place) VALUES (?)", {std::string(place)});
    }

    struct Step {
        InstallerRequest request;
        std::string driver;
        std::vector<std::string> attributes;
        Dbms dbms;
        std::string place;
    };
    const std::vector<Step> steps = {
        {InstallerRequest::AddDsn, kAccess, {"DSN=Moving", "DBQ=" + red}, Dbms::SQLite, "red"},
        {InstallerRequest::ConfigDsn, kAccess, {"DSN=Moving", "DBQ=" + blue}, Dbms::SQLite, "blue"},
        {InstallerRequest::AddDsn,
         "SQL Server",
         {"DSN=Moving", "DATABASE=movedb", "SERVER=127.0.0.1," + std::to_string(pg.port()), "UID=tester"},
         Dbms::PostgreSQL,
         "pg"},
        {InstallerRequest::AddDsn, kAccess, {"DSN=Moving", "DBQ=" + red}, Dbms::SQLite, "red"},
    };
    Connection previous;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.place);
        DataSources::configure(s.request, s.driver, s.attributes);
        Connection c = Connection::openDsn("Moving");
        EXPECT_EQ(c.dbms(), s.dbms);
        Statement st(c, "SELECT place FROM here");
        st.execute();
        ASSERT_TRUE(st.next());
        EXPECT_EQ(st["place"].asText(), s.place);
        st.closeCursor();
        previous = std::move(c); // the earlier connection stays open while the next one is made
    }
    previous.close();
    DataSources::configure(InstallerRequest::RemoveDsn, kAccess, {"DSN=Moving"});
    EXPECT_THROW(Connection::openDsn("Moving"), DbError);
}

TEST_F(DbDataSources, DriversAreRegisteredOnFirstUse) {
    // No drivers at all, until the first request needs one.
    const std::string inst = sandbox().dir() + "/odbcinst.ini";
    const std::string saved = slurp(inst);
    std::ofstream(inst, std::ios::trunc).close();
    DataSources::configure(InstallerRequest::AddDsn, kAccess,
                           {"CREATE_DB=" + dir_.file("First"), "DSN=First", "DBQ=" + dir_.file("First")});
    const std::string registered = slurp(inst);
    std::ofstream(inst, std::ios::trunc) << saved;
    EXPECT_THAT(registered, ::testing::HasSubstr("[SQLite3]"));
    EXPECT_THAT(registered, ::testing::HasSubstr("Driver=libsqlite3odbc.so"));
    Connection c = Connection::openDsn("First");
    EXPECT_EQ(c.execute("CREATE TABLE t (a INTEGER)"), 0);
}

// The data root's driver list names the libraries a connect loads, so it counts only when no
// other account could have written it or a folder above it: a service's account planting a
// library there must not have it loaded by a root program (which then says why and uses the
// system's list), whether the data root's files are taken by default or the environment names
// them (as an installed unit and the run scripts do); a link counts as part of the folder that
// holds it. Checked in a fresh process, as the installer reads its files once.
TEST(DataRootDriverList, IsTakenOnlyWhenNoOtherAccountCanWriteIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to hand files to another account";
    const struct passwd* other = ::getpwnam("nobody");
    ASSERT_TRUE(other);
    struct Case {
        const char* name;
        bool rootIsOthers, listIsOthers, listWritable, listIsLink, named, loads;
        const char* fault; // the path the refusal names, below the root ("" for the root itself)
    } cases[] = {
        {"the program's own root", false, false, false, false, false, true, nullptr},
        {"a root the other account owns", true, false, false, false, false, false, ""},
        {"a list the other account owns", false, true, false, false, false, false, "odbcinst.ini"},
        {"a list anyone may write", false, false, true, false, false, false, "odbcinst.ini"},
        {"the program's own root, named", false, false, false, false, true, true, nullptr},
        {"a root the other account owns, named", true, false, false, false, true, false, ""},
        {"a list anyone may write, named", false, false, true, false, true, false, "odbcinst.ini"},
        // The other account's link to a list of root's: whoever owns the folder may turn it.
        {"a link in a root the other account owns", true, false, false, true, false, false, "odbcinst.ini"},
        {"a link in a root the other account owns, named", true, false, false, true, true, false,
         "odbcinst.ini"},
        {"a link in the program's own root", false, false, false, true, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir("plant");
        const std::filesystem::path root = std::filesystem::path(dir.path()) / "root";
        std::filesystem::create_directory(root);
        const std::filesystem::path library = root / "libplanted.so";
        std::filesystem::copy_file(DB_PLANTED_DRIVER, library);
        const std::filesystem::path list =
            c.listIsLink ? std::filesystem::path(dir.file("list.ini")) : root / "odbcinst.ini";
        std::ofstream(list) << "[Planted]\nDriver=" << library.string() << "\n";
        if (c.listIsLink)
            std::filesystem::create_symlink(list, root / "odbcinst.ini");
        if (c.rootIsOthers)
            ASSERT_EQ(::chown(root.c_str(), other->pw_uid, other->pw_gid), 0);
        if (c.listIsOthers)
            ASSERT_EQ(::chown((root / "odbcinst.ini").c_str(), other->pw_uid, other->pw_gid), 0);
        if (c.listWritable)
            ASSERT_EQ(::chmod((root / "odbcinst.ini").c_str(), 0666), 0);
        const std::string mark = dir.file("loaded"), out = dir.file("out");
        const std::string files =
            c.named ? "ODBCINI=" + (root / "odbc.ini").string() + " ODBCSYSINI=" + root.string()
                    : std::string("-u ODBCINI -u ODBCSYSINI");
        const std::string command = "env " + files + " CALLPLEXA_ROOT=" + root.string() +
                                    " PLANTED_MARK=" + mark + " " + DB_DRIVER_PROBE + " Planted >" + out +
                                    " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string said = slurp(out);
        EXPECT_EQ(std::filesystem::exists(mark), c.loads) << said;
        if (c.fault) {
            const std::string named = c.fault[0] ? (root / c.fault).string() : root.string();
            EXPECT_THAT(said,
                        ::testing::HasSubstr(named + (c.listIsLink ? " is a link in " : " is owned by ")));
            EXPECT_THAT(said, ::testing::HasSubstr(c.listWritable ? "with mode 0666" : "nobody"));
            EXPECT_THAT(said, ::testing::HasSubstr("odbcinst.ini is not used: the drivers are a copy of "
                                                   "/etc/odbcinst.ini"));
        } else {
            EXPECT_THAT(said, ::testing::Not(::testing::HasSubstr("is owned by"))) << said;
        }
    }
}

// A root program on a data root it may not take the data sources from keeps them to itself: not in
// the account's ~/.odbc.ini (which unixODBC would take, whatever HOME says), where every refused root
// would share them and the last one started decide what the others' names open, nor in /etc. Two
// such roots never see each other's data source, and the private folder goes with the run.
TEST(DataRootDriverList, ARefusedRootSharesNoDataSourceAndLeavesHomeAlone) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to hand files to another account";
    const struct passwd* other = ::getpwnam("nobody");
    ASSERT_TRUE(other);
    TempDir dir("refused");
    const std::filesystem::path home = dir.file("home"), temp = dir.file("tmp");
    std::filesystem::create_directory(home);
    std::filesystem::create_directory(temp);
    // What unixODBC takes for the account's home, left as it is (looked at, never written here).
    const struct passwd* self = ::getpwuid(::geteuid());
    ASSERT_TRUE(self && self->pw_dir);
    const std::string accountFile = std::string(self->pw_dir) + "/.odbc.ini";
    const auto stamp = [](const std::string& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0
                   ? std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) + "." +
                         std::to_string(st.st_mtim.tv_nsec)
                   : std::string("none");
    };
    const std::string before = stamp(accountFile);
    for (const char* name : {"first", "second"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path root = dir.file(name);
        std::filesystem::create_directory(root);
        ASSERT_EQ(::chown(root.c_str(), other->pw_uid, other->pw_gid), 0);
        const std::string out = dir.file(std::string(name) + ".out");
        const std::string command = "env -u ODBCINI -u ODBCSYSINI -u XDG_RUNTIME_DIR HOME=" + home.string() +
                                    " TMPDIR=" + temp.string() + " CALLPLEXA_ROOT=" + root.string() + " " +
                                    DB_DRIVER_PROBE + " NoSuchDriver Log " + (root / "Log.db").string() +
                                    " >" + out + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string said = slurp(out);
        EXPECT_THAT(said, ::testing::HasSubstr("added")) << said;
        EXPECT_THAT(said, ::testing::Not(::testing::HasSubstr("seen Log"))) << said;
        EXPECT_THAT(said, ::testing::HasSubstr((root / "odbc.ini").string() +
                                               " is not used: this run's user data sources are kept in " +
                                               temp.string() + "/callplexa-odbc-"));
        EXPECT_THAT(said, ::testing::HasSubstr("must be owned by root and writable by no one else"));
        EXPECT_TRUE(std::filesystem::is_empty(home));
        EXPECT_TRUE(std::filesystem::is_empty(temp)) << "the private folder is removed at the end";
        EXPECT_TRUE(std::filesystem::is_empty(root)) << "nothing is written in the refused root";
    }
    EXPECT_EQ(stamp(accountFile), before);
}

namespace {

// The driver probe in a run that goes on until `end` (or its kill): started through env with
// `envArgs`, it has made its private folder once it says "holding".
class HoldingProbe {
public:
    explicit HoldingProbe(const std::vector<std::string>& envArgs) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> args = {"/usr/bin/env"};
        args.insert(args.end(), envArgs.begin(), envArgs.end());
        args.insert(args.end(), {DB_DRIVER_PROBE, "--hold", "NoSuchDriver"});
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        ::posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~HoldingProbe() {
        if (pid_ > 0)
            kill();
        for (int fd : {input_, output_})
            if (fd >= 0)
                ::close(fd);
    }
    HoldingProbe(const HoldingProbe&) = delete;
    HoldingProbe& operator=(const HoldingProbe&) = delete;

    pid_t pid() const { return pid_; }
    // Whether it said "holding" within a minute (what it said, for the failure).
    bool holding() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (said_.find("holding\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{output_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char buf[512];
            const ssize_t n = ::read(output_, buf, sizeof buf);
            if (n <= 0)
                return false;
            said_.append(buf, static_cast<size_t>(n));
        }
        return said_.find("holding\n") != std::string::npos;
    }
    const std::string& said() const { return said_; }
    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Ends its input and waits (bounded) for its exit: its code, -1 when it did not end in time.
    int end() {
        ::close(input_);
        input_ = -1;
        for (int i = 0; i < 600; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(100'000);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1;
    std::string said_;
};

} // namespace

// A run's private folder carries its process's id and start. A run killed before its end leaves
// its folder; the next run that makes one removes it, and one whose id is now another process's;
// the folder of a run still going, another account's, a link and names of other forms stay.
TEST(DataRootDriverList, TheNextRunRemovesThePrivateFoldersOfKilledRuns) {
    TempDir dir("ended");
    const std::filesystem::path root = dir.file("root"), temp = dir.file("tmp"), target = dir.file("target");
    for (const std::filesystem::path& p : {root, temp, target})
        std::filesystem::create_directory(p);
    // Files that anyone may change are not taken, by root or any other account.
    ASSERT_EQ(::chmod(root.c_str(), 0777), 0);
    std::ofstream(target / "kept") << "the link's";
    const std::vector<std::string> envArgs = {"-u",
                                              "ODBCINI",
                                              "-u",
                                              "ODBCSYSINI",
                                              "-u",
                                              "XDG_RUNTIME_DIR",
                                              "TMPDIR=" + temp.string(),
                                              "CALLPLEXA_ROOT=" + root.string()};
    const auto folders = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp))
            names.insert(entry.path().filename().string());
        return names;
    };
    const std::string prefix = "callplexa-odbc-";

    std::string killedFolder;
    {
        HoldingProbe killed(envArgs);
        ASSERT_TRUE(killed.holding()) << killed.said();
        const std::set<std::string> made = folders();
        ASSERT_EQ(made.size(), 1u);
        killedFolder = *made.begin();
        EXPECT_TRUE(killedFolder.starts_with(prefix + std::to_string(killed.pid()) + "-")) << killedFolder;
        killed.kill();
        ASSERT_EQ(folders(), made) << "a killed run cannot remove its folder";
    }
    HoldingProbe going(envArgs);
    ASSERT_TRUE(going.holding()) << going.said();
    EXPECT_EQ(folders().count(killedFolder), 0u) << "the next run removes it";
    ASSERT_EQ(folders().size(), 1u);
    const std::string goingFolder = *folders().begin();
    EXPECT_TRUE(goingFolder.starts_with(prefix + std::to_string(going.pid()) + "-")) << goingFolder;

    const std::string handedOn = prefix + std::to_string(going.pid()) + "-1-abcdef",
                      malformed = prefix + "1-abcdef", link = prefix + "999999999-1-abcdef",
                      others = prefix + "999999998-1-abcdef";
    for (const std::string& name : {handedOn, malformed, others}) {
        std::filesystem::create_directory(temp / name);
        std::ofstream(temp / name / "odbc.ini") << "";
    }
    std::filesystem::create_symlink(target, temp / link);
    const struct passwd* other = ::getpwnam("nobody");
    const bool othersPlanted =
        ::geteuid() == 0 && other && ::chown((temp / others).c_str(), other->pw_uid, other->pw_gid) == 0;
    std::vector<std::string> nextRun = {"/usr/bin/env"};
    nextRun.insert(nextRun.end(), envArgs.begin(), envArgs.end());
    nextRun.insert(nextRun.end(), {DB_DRIVER_PROBE, "NoSuchDriver"});
    const CommandResult next = runCommand(nextRun, 60'000);
    ASSERT_EQ(next.exitCode, 0) << next.output;
    std::set<std::string> left = {goingFolder, malformed, link};
    if (othersPlanted)
        left.insert(others);
    EXPECT_EQ(folders(), left);
    EXPECT_TRUE(std::filesystem::exists(target / "kept"));
    EXPECT_TRUE(std::filesystem::exists(temp / goingFolder / "user.odbc.ini"));

    EXPECT_EQ(going.end(), 0);
    EXPECT_EQ(folders().count(goingFolder), 0u) << "a run that ends removes its own";
}

// The SQLite driver opens its file by name, following links, so root connects to a database only
// where no other account may change what that name opens: in a data root another account owns,
// a database of that account's, its link to a file of root's and a new database are refused with
// the folder's owner and mode and what to change, and the link's target is left alone; the owner
// itself opens its database, and a root of root's with root's file (or a new file in a sticky
// shared folder) opens as before.
TEST(DataRootDatabase, RootOpensNoDatabaseAnotherAccountMayChange) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to hand files to another account";
    const struct passwd* other = ::getpwnam("nobody");
    ASSERT_TRUE(other);
    sandbox();
    TempDir dir("dbroot");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::filesystem::path root = dir.file("root");
    std::filesystem::create_directory(root);
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    const std::string config = (root / "Config.db").string(), link = (root / "VHB.db").string(),
                      fresh = (root / "New.db").string();
    const std::string mine = dir.file("mine.db");
    createDatabaseFile(config); // root's root: made as before
    createDatabaseFile(mine);
    const std::string mineBefore = slurp(mine);
    std::filesystem::create_symlink(mine, link);
    for (const std::string& p : {root.string(), config, link})
        ASSERT_EQ(::lchown(p.c_str(), other->pw_uid, other->pw_gid), 0) << p;
    std::string error;
    ASSERT_TRUE(DataSources::configDataSource(
        InstallerRequest::AddDsn, kAccess, list({"DSN=Planted VHB", "DBQ=" + link}), DsnScope::User, &error))
        << error;

    const char* const kWrite = "CREATE TABLE planted (a INTEGER)";
    const std::string folderFault =
        " is owned by nobody (uid " + std::to_string(other->pw_uid) + ") with mode 0755";
    struct Case {
        const char* name;
        std::function<void()> connect;
        std::string file, fault;
    } cases[] = {
        {"its database", [&] { Connection::open(sqliteConnectionString(config)).execute(kWrite); }, config,
         root.string() + folderFault},
        {"its link to root's file", [&] { Connection::open(sqliteConnectionString(link)).execute(kWrite); },
         link, link + " is a link in " + root.string() + ", which" + folderFault},
        {"its link through a data source", [&] { Connection::openDsn("Planted VHB").execute(kWrite); }, link,
         link + " is a link in " + root.string()},
        {"a new database", [&] { createDatabaseFile(fresh); }, fresh, root.string() + folderFault},
        {"a compact into its root", [&] { compactDatabaseFile(mine, fresh); }, fresh,
         root.string() + folderFault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.connect();
            ADD_FAILURE() << "connected";
        } catch (const DbError& e) {
            EXPECT_THAT(e.what(),
                        ::testing::HasSubstr("the database file " + c.file + " is not opened as root"));
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.fault));
            EXPECT_THAT(e.what(),
                        ::testing::HasSubstr("Run the program as the account that owns it, or give it "
                                             "to root"));
        }
    }
    EXPECT_EQ(slurp(mine), mineBefore);
    EXPECT_FALSE(std::filesystem::exists(fresh));
    ASSERT_TRUE(
        DataSources::configDataSource(InstallerRequest::RemoveDsn, kAccess, list({"DSN=Planted VHB"})));

    // A new database in root's shared folder with the sticky bit (/tmp) is root's once made.
    const std::filesystem::path shared = dir.file("shared");
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    EXPECT_NO_THROW(createDatabaseFile((shared / "Log.db").string()));

    // The owner opens its own database, where that account can reach this build (it cannot in a
    // fresh clone in a private temporary folder).
    const auto asOtherRun = [&](std::vector<std::string> command) {
        const std::vector<std::string> as = platform::testing::asOtherAccount();
        command.insert(command.begin(), as.begin(), as.end());
        return runCommand(command, 60'000);
    };
    if (platform::testing::otherAccountThatRuns(DB_DRIVER_PROBE)) {
        const CommandResult owner =
            asOtherRun({"/usr/bin/env", "-u", "ODBCINI", "-u", "ODBCSYSINI",
                        "CALLPLEXA_ROOT=" + root.string(), DB_DRIVER_PROBE, "--file", config});
        EXPECT_EQ(owner.exitCode, 0) << owner.output;
        EXPECT_THAT(owner.output, ::testing::HasSubstr("connected"));
    }

    // Given back to root, the folder passes; the file of the other account's in it still does not.
    ASSERT_EQ(::chown(root.c_str(), 0, 0), 0);
    EXPECT_THAT([&] { Connection::open(sqliteConnectionString(config)); },
                ::testing::ThrowsMessage<DbError>(::testing::HasSubstr(config + " is owned by nobody")));
    ASSERT_EQ(::chown(config.c_str(), 0, 0), 0);
    Connection c = Connection::open(sqliteConnectionString(config));
    EXPECT_EQ(c.execute("CREATE TABLE IF NOT EXISTS mine (a INTEGER)"), 0);
}

} // namespace
} // namespace platform::db::testing
