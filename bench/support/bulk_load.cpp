/*
 * Times four plain database runs, a load and a full read on PostgreSQL and on SQLite, each on a
 * connection of its own. A load first turns its tables into what the database takes, CSV text or
 * prepared statements, then sends them in one transaction between two clock readings. A read
 * copies each value out as text and adds up sizes, so that the work has a result. In all four a
 * flag, ok, carries the first failure forward: later steps are skipped, the message is printed
 * while the connection is still open, and -1 is returned.
 */
#include "bulk_load.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include "platform/charset.h"

#include <chrono>
#include <cstdio>

namespace bench {

namespace {

using platform::db::Value;
using platform::db::ValueKind;

// Taken from the steady clock, so a change of the system time during a run cannot bend the result.
double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// One CSV field: NULL as nothing, a text quoted with its quotes doubled and in UTF-8, the
// connection's encoding, as the suite's own driver boundary converts it (platform/charset.h).
void csvField(std::string& out, const Value& v) {
    // COPY's CSV format reads an empty unquoted field as NULL and a quoted empty one as an empty
    // text, so the two stay apart.
    if (v.isNull())
        return;
    // Values of the other kinds go out unquoted, just as asText gives them.
    if (v.kind() != ValueKind::Text) {
        out += v.asText();
        return;
    }
    out += '"';
    for (char c : platform::toUtf8(v.asText())) {
        // The text a"b becomes "a""b"; a comma or a line break inside the quotes needs no escape.
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// A column's value copied out as a program takes it; its size and last byte, so that the copy is
// not left out.
size_t copy(std::string& to, const char* from, size_t n) {
    // The caller passes the same string each time, so its storage is reused and not allocated for
    // each value.
    to.assign(from, n);
    // For "abc" this is 3 + 99 = 102. An empty value gives 0, and the test keeps back() from being
    // called on an empty string.
    return n + (n ? static_cast<unsigned char>(to.back()) : 0);
}

// Columns a and b give "a, b". The names enter the SQL unquoted, so they must be valid there as
// they stand.
std::string columnList(const BulkTable& table) {
    std::string list;
    for (const std::string& c : table.columns)
        list += (list.empty() ? "" : ", ") + c;
    return list;
}

} // namespace

double bulkLoadPostgres(const std::string& conninfo, const std::vector<BulkTable>& tables) {
    // One text for each table, in the order of tables, so that csv[t] below belongs to tables[t].
    std::vector<std::string> csv;
    for (const BulkTable& table : tables) {
        std::string& text = csv.emplace_back();
        for (const auto& row : table.rows) {
            for (size_t i = 0; i < row.size(); ++i) {
                if (i > 0)
                    text += ',';
                csvField(text, row[i]);
            }
            text += '\n';
        }
    }
    PGconn* pg = PQconnectdb(conninfo.c_str());
    const auto t0 = std::chrono::steady_clock::now();
    bool ok = PQstatus(pg) == CONNECTION_OK;
    // Runs one statement unless an earlier step failed. The result is then null, which PQclear
    // accepts, and ok stays false.
    const auto command = [&](const std::string& sql, ExecStatusType expected) {
        PGresult* r = ok ? PQexec(pg, sql.c_str()) : nullptr;
        ok = ok && PQresultStatus(r) == expected;
        PQclear(r);
    };
    command("BEGIN", PGRES_COMMAND_OK);
    for (size_t t = 0; t < tables.size() && ok; ++t) {
        command("COPY " + tables[t].name + " (" + columnList(tables[t]) + ") FROM STDIN WITH (FORMAT csv)",
                PGRES_COPY_IN);
        const std::string& text = csv[t];
        // Sent in pieces of 1 MiB, as PQputCopyData takes its length as an int. A text of 2.5 MiB
        // goes as 1,048,576, 1,048,576 and 524,288 bytes.
        for (size_t at = 0; ok && at < text.size(); at += 1 << 20)
            ok = PQputCopyData(pg, text.data() + at,
                               static_cast<int>(std::min<size_t>(1 << 20, text.size() - at))) == 1;
        // The null message ends the COPY normally; a text there would make the server fail it.
        ok = ok && PQputCopyEnd(pg, nullptr) == 1;
        PGresult* r = ok ? PQgetResult(pg) : nullptr;
        ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        // libpq takes the next command only after PQgetResult has returned null, so the rest is
        // read off before the next table's COPY.
        while (ok && (r = PQgetResult(pg)) != nullptr)
            PQclear(r);
    }
    // Skipped after a failure; closing the connection then makes the server roll the transaction
    // back.
    command("COMMIT", PGRES_COMMAND_OK);
    const double ms = msSince(t0);
    if (!ok)
        std::fprintf(stderr, "COPY failed: %s\n", PQerrorMessage(pg));
    PQfinish(pg);
    return ok ? ms : -1;
}

double bulkLoadSqlite(const std::string& file, const std::vector<BulkTable>& tables) {
    sqlite3* lite = nullptr;
    // Without the create flag a missing file is an error, so the database and its tables must
    // exist beforehand.
    if (sqlite3_open_v2(file.c_str(), &lite, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "SQLite open failed\n");
        sqlite3_close(lite);
        return -1;
    }
    std::vector<sqlite3_stmt*> inserts;
    bool ok = true;
    for (const BulkTable& table : tables) {
        std::string sql = "INSERT INTO " + table.name + " (" + columnList(table) + ") VALUES (";
        for (size_t i = 0; i < table.columns.size(); ++i)
            sql += i ? ", ?" : "?";
        sql += ")";
        sqlite3_stmt* insert = nullptr;
        ok = ok && sqlite3_prepare_v2(lite, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK;
        // Pushed even when null after a failed prepare, which keeps the indexes level with tables;
        // sqlite3_finalize ignores null.
        inserts.push_back(insert);
    }
    const auto t0 = std::chrono::steady_clock::now();
    ok = ok && sqlite3_exec(lite, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (size_t t = 0; t < tables.size() && ok; ++t) {
        sqlite3_stmt* insert = inserts[t];
        for (const auto& row : tables[t].rows) {
            for (size_t i = 0; i < row.size(); ++i) {
                // SQLite numbers its parameters from 1.
                const int at = static_cast<int>(i) + 1;
                const Value& v = row[i];
                switch (v.kind()) {
                // NULL has to be bound explicitly: sqlite3_reset keeps the bindings, so the
                // previous row's value would otherwise go in again.
                case ValueKind::Null:
                    sqlite3_bind_null(insert, at);
                    break;
                case ValueKind::Integer:
                    sqlite3_bind_int64(insert, at, v.asInteger());
                    break;
                case ValueKind::Float:
                    sqlite3_bind_double(insert, at, v.asFloat());
                    break;
                default: {
                    const std::string text = v.asText();
                    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because text is gone
                    // before the step below runs.
                    sqlite3_bind_text(insert, at, text.data(), static_cast<int>(text.size()),
                                      SQLITE_TRANSIENT);
                }
                }
            }
            // The reset readies the statement for the next row; without it the next binds would be
            // refused.
            ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
            if (!ok)
                break;
        }
    }
    ok = ok && sqlite3_exec(lite, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    const double ms = msSince(t0);
    if (!ok)
        std::fprintf(stderr, "SQLite insert failed: %s\n", sqlite3_errmsg(lite));
    // Statements go before the connection, since sqlite3_close refuses to close while one is left.
    for (sqlite3_stmt* insert : inserts)
        sqlite3_finalize(insert);
    sqlite3_close(lite);
    return ok ? ms : -1;
}

double plainReadPostgres(const std::string& conninfo, const std::vector<std::string>& tables, size_t& rows) {
    PGconn* pg = PQconnectdb(conninfo.c_str());
    rows = 0;
    size_t bytes = 0;
    std::string value;
    const auto t0 = std::chrono::steady_clock::now();
    bool ok = PQstatus(pg) == CONNECTION_OK;
    for (size_t t = 0; t < tables.size() && ok; ++t) {
        // PQexec returns once the whole table is in client memory, so the time covers both the
        // transfer and the copying below.
        PGresult* r = PQexec(pg, ("SELECT * FROM " + tables[t]).c_str());
        ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        const int n = ok ? PQntuples(r) : 0, columns = ok ? PQnfields(r) : 0;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < columns; ++c)
                bytes += copy(value, PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c)));
        rows += static_cast<size_t>(n);
        PQclear(r);
    }
    const double ms = msSince(t0);
    if (!ok)
        std::fprintf(stderr, "SELECT failed: %s\n", PQerrorMessage(pg));
    PQfinish(pg);
    // The sum is used here, and a read that brought no bytes, as from empty tables, gives -1 too.
    return ok && bytes > 0 ? ms : -1;
}

double plainReadSqlite(const std::string& file, const std::vector<std::string>& tables, size_t& rows) {
    sqlite3* lite = nullptr;
    rows = 0;
    if (sqlite3_open_v2(file.c_str(), &lite, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "SQLite open failed\n");
        sqlite3_close(lite);
        return -1;
    }
    size_t bytes = 0;
    std::string value;
    const auto t0 = std::chrono::steady_clock::now();
    bool ok = true;
    for (size_t t = 0; t < tables.size() && ok; ++t) {
        sqlite3_stmt* select = nullptr;
        ok = sqlite3_prepare_v2(lite, ("SELECT * FROM " + tables[t]).c_str(), -1, &select, nullptr) ==
             SQLITE_OK;
        const int columns = ok ? sqlite3_column_count(select) : 0;
        int step = SQLITE_DONE;
        while (ok && (step = sqlite3_step(select)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                // The text is asked for before its size, so that sqlite3_column_bytes counts the
                // converted text. A null pointer stands for NULL and adds nothing.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, c));
                bytes +=
                    text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(select, c))).size() : 0;
            }
            ++rows;
        }
        // The loop also ends on an error; only SQLITE_DONE means that every row was read.
        ok = ok && step == SQLITE_DONE;
        sqlite3_finalize(select);
    }
    const double ms = msSince(t0);
    if (!ok)
        std::fprintf(stderr, "SQLite select failed: %s\n", sqlite3_errmsg(lite));
    sqlite3_close(lite);
    return ok && bytes > 0 ? ms : -1;
}

} // namespace bench
