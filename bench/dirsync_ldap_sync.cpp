// A pass of the sync service's LDAP source over 50,000 entries of a private slapd (the paged
// kind, pages of 500) that makes each a contact with two items and a number in the configuration
// and the logging database, through the external server and the database layer as the service
// runs them (offline, no CT connection), on SQLite and on PostgreSQL. Beside it, in the same run:
// ldapsearch reading the same entries with pages of 500, plus the bulk load of the very rows the
// pass wrote (read back from both databases) into fresh databases by each database's own fastest
// path in process (bench/support/bulk_load.h), each the median of five runs. Limit: the pass at
// most 3 times that sum.
// Counters: sync_ms, ldapsearch_ms, bulk_ms, rows and ratio = sync / (ldapsearch + bulk). The
// same pass over 50,000 entries whose names are not ASCII (letters of Windows-1252 beyond it,
// among them ones the bytes 0x80-0x9F stand for), beside the same limit: the same target.
//
// The second row: a pass that updates every contact (each one's first name changed in both
// databases after the first pass, as a renamed company changes every contact's item), beside the
// first pass that inserted them, in the same run. Limit: the update pass at most 3 times the insert
// pass. Counters: insert_ms, update_ms and ratio = update / insert.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/op_log.h"
#include "admin/base/registry_data.h"
#include "admin/sql/db_settings.h"
#include "bench_main.h"
#include "bulk_load.h"
#include "db_test_support.h"
#include "dirsync/external_server.h"
#include "dirsync/ldap_source.h"
#include "dirsync/sync_databases.h"
#include "platform/db_install.h"
#include "platform/registry.h"
#include "serverlink/scramble.h"
#include "slapd_server.h"

// POSIX leaves the declaration of this variable to the program; ldapsearch passes it to
// posix_spawn so that the child inherits the environment.
extern char** environ;

namespace {

using ldaptest::SlapdServer;
using platform::db::Connection;

constexpr int kEntries = 50'000;
// Both units live in the same slapd, each with kEntries people. A search below one base does not
// meet the entries of the other, so the two benchmarks can share the server.
const std::string kBase = std::string("ou=bench,") + SlapdServer::kSuffix;
const std::string kNamesBase = std::string("ou=benchnames,") + SlapdServer::kSuffix;
// The SQL text in addSource spells out the same reference. The two must agree, or the properties
// would belong to another source and contactCounts would find nothing.
constexpr const char* kSource = "EXT000001";

// An odd number, so the median is one of the measured runs: the third of five.
constexpr int kLimitRuns = 5;

// Takes a copy, so sorting leaves the caller's order alone. Needs at least one run; with an even
// number it gives the upper of the two middle values.
double median(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// People like SlapdServer::people's whose names are not ASCII: Œ, Š and Ž are bytes 0x8C, 0x8A
// and 0x8E of Windows-1252, the others Latin-1 letters. UTF-8, as LDAP holds them.
std::string peopleWithAccents(const std::string& parent, int count) {
    std::string out;
    // About 260 bytes an entry, 13 MB for 50,000, reserved at once to spare the string repeated
    // growth and copying.
    out.reserve(size_t(count) * 260);
    char num[16];
    for (int i = 1; i <= count; ++i) {
        // Five digits hold every number up to kEntries, so the names have equal length and stay
        // distinct. That matters because cn is the source's unique property.
        std::snprintf(num, sizeof num, "%05d", i);
        // The digits are appended as a separate string because a hexadecimal escape takes in every
        // hexadecimal digit that follows it: written in the literal, they would become part of the
        // last byte. In the literals below, the letter after each escape is for the same reason
        // not one of a to f.
        const std::string cn = std::string("Zo\xc3\xab") + num; // Zoë
        // The empty line at the end closes the LDIF record; without it the next dn would be read
        // as part of this entry.
        out += "dn: cn=" + cn + "," + parent + "\nobjectClass: inetOrgPerson\ncn: " + cn +
               "\nsn: \xc5\x92uvre-Bront\xc3\xab" + num +                           // Œuvre-Brontë
               "\ngivenName: \xc3\x85sa-\xc5\xbdofie \xc5\xa0t\xc3\xa9phan" + num + // Åsa-Žofie Štéphan
               "\ntelephoneNumber: +44 20 7946 " + num + "\nmail: zoe" + num + "@example.com\n\n";
    }
    return out;
}

// One instance serves all benchmarks here: a slapd filled once, a folder for files, and the admin
// context that builds databases. What changes from pass to pass is the databases, which are
// numbered and made anew. The sandbox is the first member, so it is in place before the others are
// built and goes after them.
struct Bench {
    platform::db::testing::OdbcSandbox sandbox;
    platform::db::testing::TempDir folder{"dsyncbench"};
    std::unique_ptr<admin::TAdminContext> context;
    std::unique_ptr<platform::Registry> registry;
    SlapdServer slapd;
    int databases = 0;

    Bench() {
        context = std::make_unique<admin::TAdminContext>();
        context->ProgramFolder = folder.path();
        // newDatabase names these scripts without a path; the copies lie in the folder that the
        // context has as its ProgramFolder.
        for (const char* script : {"CREATE.QDX", "STATIC.QDX", "LOG.QDX", "STATIC2.QDX"})
            std::filesystem::copy_file(std::filesystem::path(ADMIN_SCHEMA_DIR) / script,
                                       std::filesystem::path(folder.path()) / script);
        registry =
            std::make_unique<platform::Registry>(std::filesystem::path(folder.path()) / "registry.txt");
        // The context gets a plain pointer; the unique_ptr in this struct keeps ownership.
        // RegistryData works on the same object, so settings made through either end up in one
        // registry.
        context->Registry = registry.get();
        context->RegistryData = std::make_unique<admin::TRegistryData>(*registry);
        context->OpLog = std::make_unique<admin::TOpLogFile>(context->ProgramFolder, admin::kOpLogFileName);
        std::string error;
        // Both sets are loaded at the start, 100,000 people in all, so no pass includes the
        // filling of the directory.
        if (!slapd.start(SlapdServer::orgUnit("bench") + SlapdServer::people(kBase, "e", kEntries) +
                             SlapdServer::orgUnit("benchnames") + peopleWithAccents(kNamesBase, kEntries),
                         &error)) {
            std::fprintf(stderr, "slapd: %s\n", error.c_str());
            // Without the directory no benchmark here can run, so the program ends with the
            // server's message.
            std::exit(1);
        }
    }

    static std::string login(bool postgres) { return postgres ? "tester" : ""; }
    // The admin code's SQL Server driver name stands for PostgreSQL here and its Access driver
    // name for SQLite.
    static std::string driver(bool postgres) {
        return postgres ? admin::kSqlServerDriver : admin::kAccessDriver;
    }
    static std::string server(bool postgres) {
        return postgres ? "127.0.0.1:" + std::to_string(platform::db::testing::sharedPostgres().port()) : "";
    }

    // A new database of the kind (1 configuration, 0 logging) built by its scripts and reached by
    // the kind's data source; its name (a file on SQLite).
    std::string newDatabase(bool postgres, int kind) {
        // Both settings are changed whichever kind is built, so the two databases of a pass use
        // the same engine.
        context->RegistryData->ConfigDriver = context->RegistryData->LogDriver = driver(postgres);
        // The counter covers both kinds and both engines, so no name is used twice in a run:
        // dsync1, dsync2 and so on.
        const std::string name = "dsync" + std::to_string(++databases);
        std::string database = name;
        if (postgres)
            platform::db::testing::sharedPostgres().createDatabase(name);
        else {
            // From here on the name is a full path, which bulkLoadSqlite can open directly. On
            // PostgreSQL the bare name is returned and goes into the dbname of a connection
            // string.
            database = std::filesystem::path(folder.path()) / (name + ".db");
            platform::db::createDatabaseFile(database);
        }
        // Points the kind's single data source at the new database. From this moment kConfigDsn or
        // kLogDsn no longer reaches the previous one, so whatever is to be read from a pass has to
        // be read before the next call.
        if (!admin::ConfigureDSN(database, kind, driver(postgres), server(postgres), false))
            std::fprintf(stderr, "data source of %s not made\n", name.c_str());
        const std::string dsn = kind == 1 ? admin::kConfigDsn : admin::kLogDsn;
        // The scripts run in the order listed, through the data source just set, so CREATE.QDX
        // comes before STATIC.QDX, and LOG.QDX before STATIC2.QDX.
        for (const char* script : kind == 1 ? std::vector<const char*>{"CREATE.QDX", "STATIC.QDX"}
                                            : std::vector<const char*>{"LOG.QDX", "STATIC2.QDX"})
            if (!admin::RunSQLScriptFile(script, dsn, login(postgres), ""))
                std::fprintf(stderr, "%s failed on %s\n", script, name.c_str());
        return database;
    }

    // The LDAP source on the slapd over the entries under `base`, with its mappings and contact
    // properties.
    void addSource(bool postgres, const std::string& base) {
        // Writes through the configuration data source, so it belongs after newDatabase(postgres,
        // 1) and before FetchConfiguration, which has to find these rows.
        Connection c = Connection::openDsn(admin::kConfigDsn, login(postgres));
        c.execute("INSERT INTO Default_Details (Min_Int_Device_Digit_Size, Max_Int_Device_Digit_Size) VALUES "
                  "(3, 6)");
        c.execute("INSERT INTO Ext_Source_Header (Source_Unique_Ref, Source_Description, Source_Data_Access, "
                  "Source_Active) VALUES ('EXT000001', 'Bench', 'R', 'Y')");
        // The port is known once slapd has started, and the password is stored scrambled.
        // Automatic synchronisation is off because synchronise starts each pass itself, right
        // after reading the clock. The object class and page size match those given to ldapsearch,
        // so both read the same entries in pages of the same size.
        const std::pair<const char*, std::string> properties[] = {
            {"HOST_NAME", "127.0.0.1"},
            {"HOST_PORT", std::to_string(slapd.port())},
            {"PLATFORM", "AD"},
            {"PROTOCOL_VERSION", "3"},
            {"USER_DN", SlapdServer::kAdminDN},
            {"PASSWORD", serverlink::ScrambleText(SlapdServer::kAdminPassword)},
            {"BASE_DN", base},
            {"OBJECT_CLASS", "inetOrgPerson"},
            {"SEARCH_SCOPE", "1"},
            {"UNIQUE_PROPERTY", "cn"},
            {"AUTO_SYNCH_STARTUP", "NO"},
            {"SYNCH_TYPE_CREATE", "YES"},
            {"SYNCH_TYPE_MODIFY", "YES"},
            {"SYNCH_TYPE_DELETE", "YES"},
            {"MONITOR_NOTIFICATIONS", "NO"},
            {"PAGE_SIZE", "500"},
        };
        for (const auto& [name, value] : properties) {
            // Values are bound, so a DN or a scrambled password needs no quoting.
            platform::db::Statement s(c,
                                      "INSERT INTO Ext_Source_Properties (Source_Unique_Ref, Property_Name, "
                                      "Property_Data) VALUES (?, ?, ?)");
            s.bind(1, kSource);
            s.bind(2, name);
            s.bind(3, value);
            s.execute();
        }
        // CPR000001 is the first name, the property that the update pass changes and that
        // contactCounts examines. The names here must be spelled exactly as in the mappings below,
        // MOBLE included.
        const char* const contactProperties[][2] = {
            {"CPR000001", "FIRST_NAME"}, {"CPR000002", "LAST_NAME"}, {"CPR000003", "MOBLE"}};
        for (const auto& [ref, name] : contactProperties)
            c.execute(std::string("INSERT INTO Contact_Properties (Contact_Property_Ref, Property_Name, "
                                  "Property_Size, Keyword_Search_Ind, Permanent_Ind) VALUES ('") +
                      ref + "', '" + name + "', 40, 'Y', 'Y')");
        // Each row leads from an LDAP attribute to a table and a contact property: givenName
        // becomes the FIRST_NAME item, sn the LAST_NAME item and telephoneNumber the MOBLE number.
        const char* const mappings[][4] = {{"EXM000001", "givenName", "Contact_Items", "FIRST_NAME"},
                                           {"EXM000002", "sn", "Contact_Items", "LAST_NAME"},
                                           {"EXM000003", "telephoneNumber", "Contact_Numbers", "MOBLE"}};
        // The text is put together without escaping, which works because the constants above
        // contain no quote. A value with one would need binding, as in the properties.
        for (const auto& [ref, attribute, table, property] : mappings)
            c.execute(
                std::string("INSERT INTO Ext_Source_Mapping (Source_Unique_Ref, Source_Mapping_Unique_Ref, "
                            "Source_Mapping_Description, Source_Table, Source_Property, Destination_Table, "
                            "Destination_Property, Default_Value, Direction_Type) VALUES ('EXT000001', '") +
                ref + "', '', 'inetOrgPerson', '" + attribute + "', '" + table + "', '" + property +
                "', '', 'R')");
    }

    // The rows of the directory tables of the kind's database.
    static std::vector<bench::BulkTable> directoryRows(bool postgres, int kind) {
        // Reads whatever database the data source points to at the time, so for the rows of a pass
        // it must run before newDatabase makes another of that kind.
        Connection c = Connection::openDsn(kind == 1 ? admin::kConfigDsn : admin::kLogDsn, login(postgres));
        std::vector<bench::BulkTable> tables;
        for (const char* table : {"Contact_Header", "Contact_Items", "Contact_Numbers", "Contact_Info",
                                  "Directory_Group_Numbers"}) {
            platform::db::Statement s(c, std::string("SELECT * FROM ") + table);
            s.execute();
            bench::BulkTable t{table, {}, {}};
            while (s.next()) {
                // The column names come from the first row, so the copy follows SELECT * without a
                // list of columns to maintain. A table without rows never gets names and is left
                // out below.
                if (t.columns.empty())
                    t.columns = s.row().names();
                std::vector<platform::db::Value> row;
                for (size_t i = 0; i < s.row().size(); ++i)
                    row.push_back(s.row().at(i));
                t.rows.push_back(std::move(row));
            }
            if (!t.rows.empty())
                tables.push_back(std::move(t));
        }
        return tables;
    }

    // Measures from just before the program is started until it has exited, in milliseconds. A
    // failed start, an exit code other than zero and an end by a signal all give -1.
    double ldapsearch(const std::string& base) const {
        const std::string uri = "ldap://127.0.0.1:" + std::to_string(slapd.port());
        std::vector<std::string> args = {"/usr/bin/ldapsearch",
                                         "-x",
                                         "-LLL",
                                         "-H",
                                         uri,
                                         "-D",
                                         SlapdServer::kAdminDN,
                                         "-w",
                                         SlapdServer::kAdminPassword,
                                         "-b",
                                         base,
                                         "-s",
                                         "one",
                                         "-E",
                                         "pr=500/noprompt",
                                         "(objectClass=inetOrgPerson)"};
        // The pointers lead into the strings of args, which therefore must not change until the
        // program is started. The closing null marks the end of the list for posix_spawn.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output goes to /dev/null, so the time holds the search and the formatting of
        // entries but no reader at the other end of a pipe.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (started != 0)
            return -1;
        int status = 0;
        // Waits for the exit, which both ends the measurement and releases the child's process
        // entry.
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? msSince(t0) : -1;
    }
};

// Built at the first call and shared afterwards. main calls it in its setup step, so that starting
// and filling slapd is not left to a benchmark.
Bench& fixture() {
    static Bench b;
    return b;
}

// One pass of the source over the entries under `base` into fresh databases, and with
// `thenUpdate` a second one after every contact's first name was changed in both; their
// milliseconds, -1 when a pass did not end.
std::pair<double, double> synchronise(bool postgres, bool thenUpdate = false,
                                      const std::string& base = kBase) {
    // Records make a round trip: the server's OnSynchRecord hands a request to the database layer,
    // the layer's OnSynchResult returns the outcome to the server, and OnSynchState reports when
    // the source is back to normal. The rest prepares the databases, waits for the connection and
    // times that cycle.
    Bench& b = fixture();
    dirsync::TConfigurationDetails settings;
    // Configuration first, logging second. The loop below relies on this order for its pointers,
    // data source names and fallback names.
    const std::string databases[] = {b.newDatabase(postgres, 1), b.newDatabase(postgres, 0)};
    b.addSource(postgres, base);
    dirsync::TDatabaseInstance* instances[] = {&settings.Databases.Configuration,
                                               &settings.Databases.Logging};
    for (int i = 0; i < 2; ++i) {
        dirsync::TDatabaseInstance& d = *instances[i];
        d.Open = true;
        d.Driver = Bench::driver(postgres);
        d.Server = Bench::server(postgres);
        // Takes the database name recorded in the data source, and the one returned by newDatabase
        // if there is no such entry.
        d.Database = platform::db::DataSources::entry(i == 0 ? admin::kConfigDsn : admin::kLogDsn, "Database",
                                                      platform::db::DsnScope::System)
                         .value_or(databases[i]);
        d.Login = Bench::login(postgres);
        d.DataSourceName = i == 0 ? "Sync Static" : "Sync Dynamic";
    }
    std::unique_ptr<dirsync::ext::TExternalSourcesServer> server;
    // Does not own the source: the factory returns the object to the server, so this pointer is
    // good until server.reset().
    dirsync::ext::TLDAPSource* source = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    int passes = 0;

    dirsync::TSyncDatabases layer(settings);
    dirsync::TQDXDatabases::Events le;
    // The record comes back as a unique_ptr and moves on into the response, so it has one owner at
    // each step. The server is created after this callback is set; a result can arrive just for a
    // request that the server has sent, by which time the pointer is filled.
    le.OnSynchResult = [&](dirsync::TExternalSource* s, std::unique_ptr<dirsync::TSynchRecord> record,
                           platform::WallTime time, int32_t transactionNo, int32_t result) {
        auto r = std::make_unique<dirsync::TSynchRecordResponse>();
        r->Source = s;
        r->SynchRecord = std::move(record);
        r->Reason = result;
        r->TransactionNo = transactionNo;
        r->Time = time;
        server->PSynchResponse(std::move(r));
    };
    le.OnError = [](const std::string& routine, const std::string&, const std::string&,
                    const std::string& m) {
        std::fprintf(stderr, "database: %s %s\n", routine.c_str(), m.c_str());
    };
    layer.SetEvents(std::move(le));
    layer.SetConnections(settings.Databases);
    int32_t code = 0;
    // The databases are connected and the configuration is read before the server is built,
    // because the server's factory makes its source from a configured header.
    layer.ConnectDynamicDatabase(code);
    layer.ConnectStaticDatabase(code);
    layer.FetchConfiguration(code);
    if (code != 0)
        return {-1, -1};
    server = std::make_unique<dirsync::ext::TExternalSourcesServer>(
        settings,
        [&](dirsync::ext::TExternalSourcesServer& s, const dirsync::directory::TExtSourceHeader& h) {
            // Keeps a typed pointer before ownership passes on, since DoTimerEvent is called on
            // the source itself. addSource configures a single source, so one pointer is enough.
            auto made = dirsync::ext::MakeLDAPSource(s, h);
            source = static_cast<dirsync::ext::TLDAPSource*>(made.get());
            return made;
        });
    dirsync::TExternalServer::Events se;
    se.OnSynchRecord = [&](dirsync::TSynchRecordRequest request) { layer.PSynchDBReq(std::move(request)); };
    // Other sources and states in between are ignored. The counter is changed under the mutex that
    // pass() holds when it tests it, so no wake-up is lost.
    se.OnSynchState = [&](dirsync::TExternalSource* s) {
        if (s != source || s->SourceState() != dirsync::essNormal)
            return;
        std::lock_guard hold(mutex);
        ++passes;
        changed.notify_all();
    };
    se.OnError = [](const std::string& origin, const std::string& routine, const std::string& m,
                    const std::string&) {
        std::fprintf(stderr, "source: %s %s %s\n", origin.c_str(), routine.c_str(), m.c_str());
    };
    server->SetEvents(std::move(se));
    server->InitExternalServer(&layer);
    const auto connected = [&] {
        for (const auto& s : server->StatusSnapshot().Sources)
            if (s.Reference == kSource && s.SessionStatus == dirsync::ext::ssConnected)
                return true;
        return false;
    };
    // Polls every 5 ms, at most 3,000 times, so about 15 seconds. The connection has to be up
    // before a pass starts, or setting it up would be counted in the time.
    for (int i = 0; i < 3000 && !connected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!source || !connected())
        return {-1, -1};
    // n is the total number of passes ended since the server started, not a number to add: 1 for
    // the first and 2 for the second. The predicate also covers a pass that ends before the wait
    // begins. After ten minutes the result is -1.
    const auto pass = [&](int n) {
        const auto t0 = std::chrono::steady_clock::now();
        source->DoTimerEvent(dirsync::ext::mteStartSynch);
        bool ended = false;
        {
            std::unique_lock hold(mutex);
            ended = changed.wait_for(hold, std::chrono::minutes(10), [&] { return passes >= n; });
        }
        return ended ? msSince(t0) : -1;
    };
    const double first = pass(1);
    double second = -1;
    if (first >= 0 && thenUpdate) {
        // Puts "Old " before every first name in both databases, so each contact differs from the
        // directory and the second pass has to write them all. This happens before pass(2) reads
        // its clock and is not part of its time.
        for (const char* dsn : {admin::kConfigDsn, admin::kLogDsn}) {
            Connection c = Connection::openDsn(dsn, Bench::login(postgres));
            c.execute("UPDATE Contact_Items SET Property_Data = 'Old ' || Property_Data WHERE "
                      "Contact_Property_Ref = 'CPR000001'");
        }
        second = pass(2);
    }
    // The server goes first because its callbacks send requests to the layer; once it is gone
    // nothing new reaches the databases while they close. The source pointer is invalid from here
    // on.
    server->ShutDownExternalServer();
    server.reset();
    layer.ShutDownDatabases();
    // The second value stays -1 when no update was asked for or the first pass did not end.
    return {first, second};
}

// The contacts of the source in the configuration database, and those of them whose first name
// is not the directory's.
std::pair<std::string, std::string> contactCounts(bool postgres) {
    // Looks at the latest configuration database, so it has to be called before a new one is made
    // for the bulk load.
    Connection c = Connection::openDsn(admin::kConfigDsn, Bench::login(postgres));
    std::string counts[2];
    const char* const queries[] = {
        "SELECT COUNT(*) FROM Contact_Header WHERE Source_Unique_Ref = ?",
        "SELECT COUNT(*) FROM Contact_Items i, Contact_Header h WHERE i.Contact_Unique_Ref = "
        "h.Contact_Unique_Ref AND h.Source_Unique_Ref = ? AND i.Property_Data LIKE 'Old %'"};
    // "none" equals no expected number, so a query without a row fails the caller's comparison.
    // The second count finds the names that still carry the "Old " put there before the update
    // pass.
    for (int i = 0; i < 2; ++i) {
        platform::db::Statement count(c, queries[i]);
        count.bind(1, kSource);
        count.execute();
        counts[i] = count.next() ? count.row().at(0).asText() : "none";
    }
    return {counts[0], counts[1]};
}

// The first pass over the entries under `base` beside its limit.
void passBesideLimit(benchmark::State& state, const std::string& base, const std::string& names) {
    const bool postgres = state.range(0) == 1;
    Bench& b = fixture();
    double sync = 0, search = 0, bulk = 0;
    size_t rows = 0;
    for (auto _ : state) {
        sync = synchronise(postgres, false, base).first;
        if (sync < 0) {
            state.SkipWithError("the pass did not end");
            break;
        }
        // A pass that wrote too few contacts would look fast. The number is checked before any
        // time is reported, and the text read from the database is compared with "50000".
        const std::string contacts = contactCounts(postgres).first;
        if (contacts != std::to_string(kEntries)) {
            state.SkipWithError(("contacts made: " + contacts).c_str());
            break;
        }
        state.SetIterationTime(sync / 1000.0);
        // One run of the limit varies too much to weigh a pass against: the median of several.
        std::vector<double> searches, bulks;
        for (int run = 0; run < kLimitRuns; ++run)
            searches.push_back(b.ldapsearch(base));
        // Has to come before the loads below: their newDatabase calls point the same data sources
        // at empty copies. Index 0 holds the configuration rows and index 1 the logging rows.
        const std::vector<bench::BulkTable> tables[] = {Bench::directoryRows(postgres, 1),
                                                        Bench::directoryRows(postgres, 0)};
        rows = 0;
        for (const auto& kind : tables)
            for (const bench::BulkTable& t : kind)
                rows += t.rows.size();
        for (int run = 0; run < kLimitRuns; ++run) {
            // Each run loads a fresh pair of databases, so no run meets rows from the one before.
            // The sum takes the times that the loaders return; creating the databases and running
            // their scripts is not in it.
            double both = 0;
            for (int kind : {1, 0}) {
                const std::string target = b.newDatabase(postgres, kind);
                // Turns the kind into the index used above: kind 1 gives 0, kind 0 gives 1.
                const std::vector<bench::BulkTable>& rowsOf = tables[kind == 1 ? 0 : 1];
                both += postgres ? bench::bulkLoadPostgres(
                                       "host=127.0.0.1 port=" +
                                           std::to_string(platform::db::testing::sharedPostgres().port()) +
                                           " dbname=" + target + " user=tester",
                                       rowsOf)
                                 : bench::bulkLoadSqlite(target, rowsOf);
            }
            bulks.push_back(both);
        }
        search = median(searches);
        bulk = median(bulks);
    }
    state.counters["sync_ms"] = sync;
    state.counters["ldapsearch_ms"] = search;
    state.counters["bulk_ms"] = bulk;
    state.counters["rows"] = static_cast<double>(rows);
    // For example, a pass of 6,000 ms beside a search of 500 ms and a load of 1,500 ms gives 6000
    // / 2000 = 3, just at the limit. The limit appears in the label and is not enforced here.
    state.counters["ratio"] = sync / (search + bulk);
    state.SetLabel(std::string(postgres ? "PostgreSQL, bulk by libpq COPY" : "SQLite, bulk by its C API") +
                   names + "; limit: ratio 3");
}

// Each pass once on SQLite (postgres:0) and once on PostgreSQL (postgres:1), timed by the pass.
void onEachEngine(benchmark::internal::Benchmark* b) {
    // One iteration is enough, as it already holds a complete pass over fresh databases. Manual
    // time makes the reported figure the one given to SetIterationTime, without building databases
    // or measuring the limit.
    b->Arg(0)->Arg(1)->ArgName("postgres")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}

void BM_SynchroniseFromSlapd(benchmark::State& state) {
    passBesideLimit(state, kBase, "");
}

BENCHMARK(BM_SynchroniseFromSlapd)->Apply(onEachEngine);

void BM_UpdateEveryContact(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    double insert = 0, update = 0;
    for (auto _ : state) {
        // Both passes run on the same databases and through the same server, so they differ in the
        // work and not in the setting.
        std::tie(insert, update) = synchronise(postgres, true);
        if (insert < 0 || update < 0) {
            state.SkipWithError("a pass did not end");
            break;
        }
        // An unchanged number of contacts shows that the second pass made no duplicates, and no
        // remaining "Old " shows that it reached every first name. Without this check a pass that
        // skipped contacts would pass for a fast one.
        const auto [contacts, old] = contactCounts(postgres);
        if (contacts != std::to_string(kEntries) || old != "0") {
            state.SkipWithError(("contacts: " + contacts + ", not updated: " + old).c_str());
            break;
        }
        // Reports the update alone; the insert pass appears as a counter and as the divisor of the
        // ratio. An insert of 5,000 ms and an update of 12,000 ms give 2.4.
        state.SetIterationTime(update / 1000.0);
    }
    state.counters["insert_ms"] = insert;
    state.counters["update_ms"] = update;
    state.counters["ratio"] = update / insert;
    state.SetLabel(std::string(postgres ? "PostgreSQL" : "SQLite") +
                   ", every contact's first name updated; limit: ratio 3 to the insert pass");
}

void BM_SynchroniseNamesNotAscii(benchmark::State& state) {
    // Differs from the first benchmark in the base alone, so a gap between the two results points
    // to the handling of the names.
    passBesideLimit(state, kNamesBase, ", names not ASCII");
}

BENCHMARK(BM_SynchroniseNamesNotAscii)->Apply(onEachEngine);

BENCHMARK(BM_UpdateEveryContact)->Apply(onEachEngine);

} // namespace

int main(int argc, char** argv) {
    // The first function builds the fixture, slapd included; the second stops the PostgreSQL
    // server that the helpers share.
    return bench::RunBetween(
        argc, argv, [] { fixture(); }, [] { platform::db::testing::stopSharedPostgres(); });
}
