// Inserts and reads back 100,000 rows through platform/db on SQLite and on PostgreSQL beside each
// database's own fastest path. Inserts against the in-process limit: the SQLite C API (one prepared
// statement, in one transaction) and libpq COPY; reads against the sqlite3 program's SELECT and
// psql's \copy. Insert modes: 0 one execute per row, 1 the rows as one batch of parameter sets
// (arrays), 2 BatchInsert (the loaders' path). All inserts run in one transaction. Counters: db_ms and
// limit_ms and ratio = db / limit, each the median of the runs. DB_BENCH_PG / DB_BENCH_SQLITE add connection
// settings (e.g. "BatchSize=1000") for trying driver options.
#include "bench_main.h"
#include "bulk_load.h"
#include "db_test_support.h"
#include "platform/db.h"
#include "platform/db_install.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace platform;
using namespace platform::db;
using namespace platform::db::testing;

namespace {

constexpr int kRows = 100'000;
const char* kCreate =
    "CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(60), amount INTEGER, stamp TIMESTAMP)";

std::string extraPg() {
    const char* e = std::getenv("DB_BENCH_PG");
    return e ? std::string(";") + e : std::string();
}

std::string extraSqlite() {
    const char* e = std::getenv("DB_BENCH_SQLITE");
    return e ? std::string(";") + e : std::string();
}

struct Setup {
    OdbcSandbox sandbox;
    TempDir dir{"dbbench"};
    bench::BulkTable items{"items", {"id", "name", "amount", "stamp"}, {}};
    PostgresServer pg;
    int databases = 0;
    Setup() {
        for (int i = 0; i < kRows; ++i)
            items.rows.push_back({i, "name-" + std::to_string(i) + "-abcdefghij", i * 7, stampText(i)});
    }
    static TDateTime stamp(int i) { return encodeDateTime({2024, 1, 1, 0, 0, 0, 0}) + i / 86400.0; }
    static std::string stampText(int i) { return Value::dateTime(stamp(i)).asText(); }
    std::string newDatabase(bool postgres) {
        const std::string name = "bench" + std::to_string(databases++);
        if (postgres) {
            pg.start();
            pg.createDatabase(name);
            Connection c = Connection::open(pg.connectionString(name));
            c.execute(kCreate);
            return name;
        }
        const std::string file = dir.file(name + ".db");
        createDatabaseFile(file);
        Connection c = Connection::open(sqliteConnectionString(file));
        c.execute(kCreate);
        return file;
    }
    std::string connectionString(bool postgres, const std::string& db) {
        return postgres ? pg.connectionString(db) + extraPg() : sqliteConnectionString(db) + extraSqlite();
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The loaders' path: rows handed to BatchInsert, which picks the statements for the driver.
void insertBatched(Connection& c) {
    Transaction t(c);
    BatchInsert insert(c, "INSERT INTO items (id, name, amount, stamp)", 4);
    for (int i = 0; i < kRows; ++i)
        insert.add({i, "name-" + std::to_string(i) + "-abcdefghij", i * 7, Value::dateTime(Setup::stamp(i))});
    insert.finish();
    t.commit();
}

// One prepared statement, run once per row or given the rows as sets of one batch.
void insertRows(Connection& c, bool batch) {
    Transaction t(c);
    Statement insert(c, "INSERT INTO items (id, name, amount, stamp) VALUES (?, ?, ?, ?)");
    for (int i = 0; i < kRows; ++i) {
        insert.bind(1, i);
        insert.bind(2, "name-" + std::to_string(i) + "-abcdefghij");
        insert.bind(3, i * 7);
        insert.bind(4, Value::dateTime(Setup::stamp(i)));
        if (batch)
            insert.addBatch();
        else
            insert.execute();
    }
    if (batch)
        insert.executeBatch();
    t.commit();
}

int64_t readRows(Connection& c) {
    Statement read(c, "SELECT id, name, amount, stamp FROM items ORDER BY id");
    read.execute();
    int64_t sum = 0;
    while (read.next()) {
        const Row& r = read.row();
        sum += r["id"].asInteger() + static_cast<int64_t>(r["name"].asText().size()) +
               r["amount"].asInteger() + static_cast<int64_t>(r["stamp"].asDateTime());
    }
    return sum;
}

// The in-process limit of an insert (bench/support/bulk_load.h): libpq COPY of the rows as CSV, or
// the SQLite C API with one prepared statement in one transaction.
double bulkLoad(bool postgres, const std::string& db) {
    Setup& s = setup();
    if (postgres)
        return bench::bulkLoadPostgres("host=127.0.0.1 port=" + std::to_string(s.pg.port()) +
                                           " dbname=" + db + " user=tester",
                                       {s.items});
    return bench::bulkLoadSqlite(db, {s.items});
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double bulkDump(bool postgres, const std::string& db) {
    Setup& s = setup();
    const auto t0 = std::chrono::steady_clock::now();
    CommandResult r;
    if (postgres)
        r = s.pg.psql(
            {"-d", db, "-c",
             "\\copy (SELECT id, name, amount, stamp FROM items ORDER BY id) TO STDOUT WITH (FORMAT csv)"});
    else
        r = runCommand(
            {"/usr/bin/sqlite3", "-csv", db, "SELECT id, name, amount, stamp FROM items ORDER BY id"},
            120'000);
    const double ms = msSince(t0);
    if (r.exitCode != 0 || r.output.size() < static_cast<size_t>(kRows))
        std::fprintf(stderr, "bulk dump failed: %s\n", r.output.substr(0, 500).c_str());
    return ms;
}

void BM_Insert(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    const int mode = static_cast<int>(state.range(1));
    Setup& s = setup();
    std::vector<double> dbMs, limitMs, ratios;
    for (auto _ : state) {
        const std::string db = s.newDatabase(postgres);
        Connection c = Connection::open(s.connectionString(postgres, db));
        const auto t0 = std::chrono::steady_clock::now();
        if (mode == 2)
            insertBatched(c);
        else
            insertRows(c, mode == 1);
        dbMs.push_back(msSince(t0));
        state.SetIterationTime(dbMs.back() / 1000.0);
        limitMs.push_back(bulkLoad(postgres, s.newDatabase(postgres)));
        ratios.push_back(dbMs.back() / limitMs.back());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["db_ms"] = median(dbMs);
    state.counters["limit_ms"] = median(limitMs);
    state.counters["ratio"] = median(ratios);
    state.SetLabel(std::string(postgres ? "PostgreSQL vs libpq COPY" : "SQLite vs its C API") +
                   (mode == 2   ? ", BatchInsert"
                    : mode == 1 ? ", parameter arrays"
                                : ", row by row"));
}

void BM_Read(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    Setup& s = setup();
    const std::string db = s.newDatabase(postgres);
    bulkLoad(postgres, db);
    Connection c = Connection::open(s.connectionString(postgres, db));
    std::vector<double> dbMs, limitMs, ratios;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readRows(c));
        dbMs.push_back(msSince(t0));
        state.SetIterationTime(dbMs.back() / 1000.0);
        limitMs.push_back(bulkDump(postgres, db));
        ratios.push_back(dbMs.back() / limitMs.back());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["db_ms"] = median(dbMs);
    state.counters["limit_ms"] = median(limitMs);
    state.counters["ratio"] = median(ratios);
    state.SetLabel(postgres ? "PostgreSQL vs psql \\copy" : "SQLite vs sqlite3 SELECT");
}

BENCHMARK(BM_Insert)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"postgres", "mode"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Apply(bench::OnBothDatabases);

} // namespace

int main(int argc, char** argv) {
    return bench::RunBetween(
        argc, argv, [] { setup(); }, [] { setup().pg.stop(); });
}
