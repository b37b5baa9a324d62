// Inserts and reads back 100,000 rows through platform/db with one prepared statement reused, on
// SQLite and on PostgreSQL, and loads and dumps the same rows with each database's own bulk path
// (sqlite3 .import / SELECT, psql \copy). Counters: limit_ms is the bulk path, ratio = db / limit.
// Insert modes: 0 one execute per row, 1 the rows as one batch of parameter sets, 2 a statement of
// 250 rows run 400 times. All inserts run in one transaction. DB_BENCH_PG / DB_BENCH_SQLITE add
// connection settings (e.g. "BatchSize=1000") for trying driver options.
#include "db_test_support.h"
#include "platform/db.h"
#include "platform/db_install.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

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
    std::string csv;
    PostgresServer pg;
    int databases = 0;
    Setup() {
        csv = dir.file("rows.csv");
        std::ofstream out(csv);
        for (int i = 0; i < kRows; ++i)
            out << i << ",name-" << i << "-abcdefghij," << i * 7 << "," << stampText(i) << "\n";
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

// One prepared statement of kPerStatement rows ("VALUES (?,?,?,?),(?,?,?,?),..."), run again for
// every kPerStatement rows.
constexpr int kPerStatement = 250;
void insertMultiRow(Connection& c) {
    std::string sql = "INSERT INTO items (id, name, amount, stamp) VALUES ";
    for (int r = 0; r < kPerStatement; ++r)
        sql += r ? ",(?, ?, ?, ?)" : "(?, ?, ?, ?)";
    Transaction t(c);
    Statement insert(c, sql);
    for (int i = 0; i < kRows; i += kPerStatement) {
        for (int r = 0; r < kPerStatement; ++r) {
            const int id = i + r;
            const size_t p = static_cast<size_t>(r) * 4;
            insert.bind(p + 1, id);
            insert.bind(p + 2, "name-" + std::to_string(id) + "-abcdefghij");
            insert.bind(p + 3, id * 7);
            insert.bind(p + 4, Value::dateTime(Setup::stamp(id)));
        }
        insert.execute();
    }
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

double bulkLoad(bool postgres, const std::string& db) {
    Setup& s = setup();
    const auto t0 = std::chrono::steady_clock::now();
    CommandResult r;
    if (postgres)
        r = s.pg.psql({"-d", db, "-c", "\\copy items FROM STDIN WITH (FORMAT csv)"}, s.csv);
    else
        r = runCommand({"/usr/bin/sqlite3", db, ".mode csv", ".import " + s.csv + " items"}, 120'000);
    const double ms = msSince(t0);
    if (r.exitCode != 0)
        std::fprintf(stderr, "bulk load failed: %s\n", r.output.c_str());
    return ms;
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
    const bool batch = mode == 1;
    Setup& s = setup();
    double dbMs = 0, limitMs = 0;
    for (auto _ : state) {
        const std::string db = s.newDatabase(postgres);
        Connection c = Connection::open(s.connectionString(postgres, db));
        const auto t0 = std::chrono::steady_clock::now();
        if (mode == 2)
            insertMultiRow(c);
        else
            insertRows(c, batch);
        dbMs = msSince(t0);
        state.SetIterationTime(dbMs / 1000.0);
        limitMs = bulkLoad(postgres, s.newDatabase(postgres));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["limit_ms"] = limitMs;
    state.counters["ratio"] = dbMs / limitMs;
    state.SetLabel(std::string(postgres ? "PostgreSQL vs psql \\copy" : "SQLite vs sqlite3 .import") +
                   (mode == 2 ? ", 250 rows a statement"
                    : batch   ? ", batch"
                              : ", row by row"));
}

void BM_Read(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    Setup& s = setup();
    const std::string db = s.newDatabase(postgres);
    bulkLoad(postgres, db);
    Connection c = Connection::open(s.connectionString(postgres, db));
    double dbMs = 0, limitMs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readRows(c));
        dbMs = msSince(t0);
        state.SetIterationTime(dbMs / 1000.0);
        limitMs = bulkDump(postgres, db);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["limit_ms"] = limitMs;
    state.counters["ratio"] = dbMs / limitMs;
    state.SetLabel(postgres ? "PostgreSQL vs psql \\copy" : "SQLite vs sqlite3 SELECT");
}

BENCHMARK(BM_Insert)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"postgres", "mode"})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("postgres")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setup();
    benchmark::RunSpecifiedBenchmarks();
    setup().pg.stop();
    benchmark::Shutdown();
    return 0;
}
