// The SQL master's save and load of a site of 5,000 queues, 20,000 users and 100,000 internal
// contacts (each with an information row, two numbers and three items) through the gateway
// editor's operations, on SQLite and on PostgreSQL, beside the bulk load of the very rows the save
// wrote (read back from its database) into a fresh one by the database's own fastest path in
// process (bench/support/bulk_load.h), and the load beside a plain read of the same rows from the
// saved database by the same C APIs (every column of every row as text): a load can take no less.
// Limits: the save at most 3 times the bulk load, the load at most 3 times the plain read; as a
// guide, the load under 5 s and the save under 10 s. Counters: save_ms, load_ms, bulk_ms,
// read_ms and the two ratios. Beside them the same rows read through the driver manager and the
// engine's ODBC driver alone, no code of the suite: odbc_read_ms fetching each value as the database
// layer does, odbc_bound_read_ms by block fetch, and their ratios to the plain read, the least the
// load's ratio can be through ODBC (docs/benchmarks.md).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/op_log.h"
#include "admin/base/registry_data.h"
#include "admin/master/sql_master.h"
#include "admin/sql/db_settings.h"
#include "bench_main.h"
#include "bulk_load.h"
#include "db_test_support.h"
#include "platform/db_catalog.h"
#include "platform/db_install.h"
#include "platform/registry.h"

namespace {

using namespace admin;
using platform::db::Connection;

constexpr int kQueues = 5'000, kUsers = 20'000, kContacts = 100'000;

std::string ref(const char* prefix, int n) {
    std::string digits = std::to_string(n);
    return prefix + std::string(6 - std::min<size_t>(6, digits.size()), '0') + digits;
}

void fillSite(TQDXStaticDetails& g) {
    for (int i = 0; i < kQueues; ++i) {
        auto q = std::make_unique<TQDXQueueDetails>();
        q->QueueRef = ref("QUE", i);
        q->QueueName = "Queue " + std::to_string(i);
        q->QueueType = "ACDQ";
        q->QueueLocation = std::to_string(5000 + i);
        q->DistributionType = "L";
        g.Queues.Add(std::move(q));
    }
    for (int i = 0; i < kUsers; ++i) {
        auto u = std::make_unique<TQDXAgentDetails>();
        u->AgentRef = ref("AGT", i);
        u->Options->AgentRef = u->AgentRef;
        u->LoginType = "AGT";
        u->LoginName = "USER" + std::to_string(i);
        u->FullName = "User " + std::to_string(i);
        u->InformationLevel = u->SecurityLevel = 1;
        g.Agents.Add(std::move(u));
    }
    const char* const names[] = {"FIRST_NAME", "LAST_NAME", "DEPARTMENT"};
    for (int p = 0; p < 3; ++p) {
        auto property = std::make_unique<TQDXContactProperties>();
        property->PropertyRef = ref("PRP", p);
        property->PropertyName = names[p];
        g.ContactProperties.Add(std::move(property));
    }
    for (int i = 0; i < kContacts; ++i) {
        auto c = std::make_unique<TContactDetails>();
        c->ContactRef = ref("CON", i);
        c->ContactType = "INTNL";
        c->InfoRef = ref("INF", i);
        c->Information = "Information of contact " + std::to_string(i);
        for (int k = 0; k < 2; ++k) {
            auto phone = std::make_unique<TPhoneDetails>();
            phone->NumberRef = ref(k ? "NUB" : "NUA", i);
            phone->ContactRef = c->ContactRef;
            phone->DeviceType = k ? "MOBLE" : "INTNL";
            phone->DeviceNumber = k ? "07700 9" + std::to_string(10000 + i) : std::to_string(200000 + i);
            c->Phones.Add(std::move(phone));
        }
        const std::string data[] = {"First" + std::to_string(i % 500), "Surname" + std::to_string(i % 977),
                                    "Department " + std::to_string(i % 40)};
        for (int p = 0; p < 3; ++p) {
            auto item = std::make_unique<TQDXContactItems>();
            item->ItemRef = ref(p == 0 ? "ITA" : p == 1 ? "ITB" : "ITC", i);
            item->ContactRef = c->ContactRef;
            item->PropertyRef = ref("PRP", p);
            item->PropertyData = data[p];
            c->Items.Add(std::move(item));
        }
        g.InternalContacts.AddContact(std::move(c));
    }
}

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The program's folder and settings, and the databases the data sources point at.
struct Bench {
    platform::db::testing::OdbcSandbox sandbox;
    platform::db::testing::TempDir folder{"adminbench"};
    std::unique_ptr<TAdminContext> context;
    std::unique_ptr<platform::Registry> registry;
    int databases = 0;

    Bench() {
        context = std::make_unique<TAdminContext>();
        context->ProgramFolder = folder.path();
        for (const char* script : {"CREATE.QDX", "LOG.QDX", "STATIC2.QDX"})
            std::filesystem::copy_file(std::filesystem::path(ADMIN_SCHEMA_DIR) / script,
                                       std::filesystem::path(folder.path()) / script);
        registry =
            std::make_unique<platform::Registry>(std::filesystem::path(folder.path()) / "registry.txt");
        context->Registry = registry.get();
        context->RegistryData = std::make_unique<TRegistryData>(*registry);
        context->OpLog = std::make_unique<TOpLogFile>(context->ProgramFolder, kOpLogFileName);
    }

    static std::string login(bool postgres) { return postgres ? "tester" : ""; }

    // A new database with the tables and no rows (the logging one with its counters), reached by
    // the kind's data source; its name (a file on SQLite).
    std::string newDatabase(bool postgres, int kind) {
        context->RegistryData->ConfigDriver = context->RegistryData->LogDriver =
            postgres ? kSqlServerDriver : kAccessDriver;
        const std::string name = "bench" + std::to_string(++databases);
        std::string database = name, location;
        if (postgres) {
            platform::db::testing::sharedPostgres().createDatabase(name);
            location = "127.0.0.1:" + std::to_string(platform::db::testing::sharedPostgres().port());
        } else {
            database = std::filesystem::path(folder.path()) / (name + ".db");
            platform::db::createDatabaseFile(database);
        }
        if (!ConfigureDSN(database, kind, postgres ? kSqlServerDriver : kAccessDriver, location, false))
            std::fprintf(stderr, "data source of %s not made\n", name.c_str());
        const std::string dsn = kind == 1 ? kConfigDsn : kLogDsn;
        for (const char* script : kind == 1 ? std::vector<const char*>{"CREATE.QDX"}
                                            : std::vector<const char*>{"LOG.QDX", "STATIC2.QDX"})
            if (!RunSQLScriptFile(script, dsn, login(postgres), ""))
                std::fprintf(stderr, "%s failed on %s\n", script, name.c_str());
        return database;
    }

    // Every row of every table of the configuration database, as its columns' values.
    std::vector<bench::BulkTable> rowsOf(bool postgres) {
        Connection c = Connection::openDsn(kConfigDsn, login(postgres));
        std::vector<bench::BulkTable> tables;
        for (const platform::db::TableInfo& t : platform::db::Catalog(c).tables("TABLE")) {
            platform::db::Statement s(c, "SELECT * FROM " + c.quoteIdentifier(t.name));
            s.execute();
            bench::BulkTable table{t.name, {}, {}};
            while (s.next()) {
                if (table.columns.empty())
                    table.columns = s.row().names();
                std::vector<platform::db::Value> row;
                for (size_t i = 0; i < s.row().size(); ++i)
                    row.push_back(s.row().at(i));
                table.rows.push_back(std::move(row));
            }
            if (!table.rows.empty())
                tables.push_back(std::move(table));
        }
        return tables;
    }
};

Bench& fixture() {
    static Bench b;
    return b;
}

// Every value of every row of `tables` through the configuration data source with nothing but
// ODBC calls, text as UTF-16 where the database layer reads it so (a server database) and as bytes
// from SQLite, each value copied out as the plain reads copy theirs: fetched a row at a time with
// SQLGetData as the layer fetches, or (`bound`) 256 rows at a time into bound columns, the fastest
// way ODBC offers. Its time in ms, -1 when a call fails.
double bareOdbcRead(bool postgres, bool bound, const std::string& user,
                    const std::vector<std::string>& tables) {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    const auto dbms = postgres ? platform::db::Dbms::PostgreSQL : platform::db::Dbms::SQLite;
    std::string connect =
        "DRIVER={" + std::string(platform::db::driverFor(dbms).odbcDriver) + "};DSN=" + kConfigDsn;
    if (!user.empty())
        connect += ";UID=" + user;
    bool ok = SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()),
                                             SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    const SQLSMALLINT cType = postgres ? SQL_C_WCHAR : SQL_C_CHAR;
    const size_t rowsAFetch = bound ? 256 : 1, width = bound ? 512 : 4096; // the widest value is shorter
    std::string value;
    size_t bytes = 0;
    const auto take = [&](const char* at, SQLLEN indicator) {
        if (indicator > 0) {
            value.assign(at, std::min(static_cast<size_t>(indicator), width));
            bytes += value.size();
        }
    };
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t t = 0; t < tables.size() && ok; ++t) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        std::string select = "SELECT * FROM " + tables[t];
        ok = SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(select.data()), SQL_NTS));
        SQLSMALLINT columns = 0;
        ok = ok && SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns));
        std::vector<std::vector<char>> data(columns, std::vector<char>(rowsAFetch * width));
        std::vector<std::vector<SQLLEN>> indicators(columns, std::vector<SQLLEN>(rowsAFetch));
        SQLULEN fetched = 0;
        if (bound) {
            SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowsAFetch), 0);
            SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
            for (SQLSMALLINT c = 0; c < columns && ok; ++c)
                ok = SQL_SUCCEEDED(SQLBindCol(stmt, static_cast<SQLUSMALLINT>(c + 1), cType, data[c].data(),
                                              static_cast<SQLLEN>(width), indicators[c].data()));
        }
        while (ok && SQL_SUCCEEDED(SQLFetch(stmt)))
            if (bound) {
                for (SQLULEN r = 0; r < fetched; ++r)
                    for (SQLSMALLINT c = 0; c < columns; ++c)
                        take(data[c].data() + r * width, indicators[c][r]);
            } else {
                for (SQLSMALLINT c = 0; c < columns && ok; ++c) {
                    ok = SQL_SUCCEEDED(SQLGetData(stmt, static_cast<SQLUSMALLINT>(c + 1), cType,
                                                  data[c].data(), static_cast<SQLLEN>(width),
                                                  indicators[c].data()));
                    take(data[c].data(), indicators[c][0]);
                }
            }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    const double ms = msSince(t0);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return ok && bytes > 0 ? ms : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_SaveAndLoadASite(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    Bench& b = fixture();
    std::vector<double> saves, loads, bulks, reads, odbcReads, boundReads;
    size_t rows = 0, rowsRead = 0;
    for (auto _ : state) {
        b.newDatabase(postgres, 0);
        const std::string saved = b.newDatabase(postgres, 1);
        TQDXSQLMaster master;
        for (TSQLDatabase* db : {&master.ConfigDB(), &master.LogDB()}) {
            db->UserName = Bench::login(postgres);
            db->DatabaseName = db == &master.ConfigDB() ? "VSQDX" : "VelLogDB";
        }
        master.ConfigDB().DSN = kConfigDsn;
        master.LogDB().DSN = kLogDsn;
        int32_t status = 0;
        {
            TQDXStaticDetails site;
            fillSite(site);
            const auto t0 = std::chrono::steady_clock::now();
            master.SaveGatewayStaticDetails(site, status);
            saves.push_back(msSince(t0));
            if (status != 0)
                state.SkipWithError(("save answered " + std::to_string(status)).c_str());
        }
        {
            TQDXStaticDetails site;
            const auto t0 = std::chrono::steady_clock::now();
            master.LoadGatewayStaticDetails(site, status);
            loads.push_back(msSince(t0));
            if (status != 0 || site.InternalContacts.Count() != kContacts || site.Agents.Count() != kUsers ||
                site.Queues.Count() != kQueues)
                state.SkipWithError(("load answered " + std::to_string(status)).c_str());
        }
        state.SetIterationTime((saves.back() + loads.back()) / 1000.0);
        const std::vector<bench::BulkTable> tables = b.rowsOf(postgres);
        rows = 0;
        for (const bench::BulkTable& t : tables)
            rows += t.rows.size();
        std::vector<std::string> names;
        for (const bench::BulkTable& t : tables)
            names.push_back(t.name);
        const auto conninfo = [](const std::string& database) {
            return "host=127.0.0.1 port=" + std::to_string(platform::db::testing::sharedPostgres().port()) +
                   " dbname=" + database + " user=tester";
        };
        reads.push_back(postgres ? bench::plainReadPostgres(conninfo(saved), names, rowsRead)
                                 : bench::plainReadSqlite(saved, names, rowsRead));
        odbcReads.push_back(bareOdbcRead(postgres, false, Bench::login(postgres), names));
        boundReads.push_back(bareOdbcRead(postgres, true, Bench::login(postgres), names));
        const std::string target = b.newDatabase(postgres, 1);
        bulks.push_back(postgres ? bench::bulkLoadPostgres(conninfo(target), tables)
                                 : bench::bulkLoadSqlite(target, tables));
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["save_ms"] = median(saves);
    state.counters["load_ms"] = median(loads);
    state.counters["bulk_ms"] = median(bulks);
    state.counters["read_ms"] = median(reads);
    state.counters["rows_read"] = static_cast<double>(rowsRead);
    state.counters["save_ratio"] = median(saves) / median(bulks);
    state.counters["load_ratio"] = median(loads) / median(reads);
    state.counters["odbc_read_ms"] = median(odbcReads);
    state.counters["odbc_read_ratio"] = median(odbcReads) / median(reads);
    state.counters["odbc_bound_read_ms"] = median(boundReads);
    state.counters["odbc_bound_read_ratio"] = median(boundReads) / median(reads);
    state.SetLabel(std::string(postgres ? "PostgreSQL vs libpq COPY and SELECT" : "SQLite vs its C API") +
                   "; limits: save 3 times the bulk load, load 3 times the plain read; load 5000 ms, "
                   "save 10000 ms");
}

BENCHMARK(BM_SaveAndLoadASite)->Apply(bench::OnBothDatabases);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBetween(
        argc, argv, [] { fixture(); }, [] { platform::db::testing::stopSharedPostgres(); });
}
