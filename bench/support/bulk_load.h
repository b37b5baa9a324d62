// The fastest way each database takes rows in, the limit the benchmarks set the program's own
// paths beside: libpq COPY (CSV) on PostgreSQL, and on SQLite the C API with one prepared
// statement a table, all in one transaction. Texts are the suite's Windows-1252 bytes: SQLite
// takes them as they are, as its driver does, and COPY gets them in UTF-8, the connection's
// encoding, as the PostgreSQL driver's boundary converts them.
// And the plainest way rows come out, the limit of a load: every column of every row of the
// tables as text, by one SELECT a table through the same C APIs.
#pragma once

#include <string>
#include <vector>

#include "platform/db.h"

namespace bench {

struct BulkTable {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<platform::db::Value>> rows;
};

// The milliseconds of loading every table, the rows made ready (CSV, statements) beforehand and
// the connection opened before the clock starts; -1 after a failure, which is printed.
double bulkLoadPostgres(const std::string& conninfo, const std::vector<BulkTable>& tables);
double bulkLoadSqlite(const std::string& file, const std::vector<BulkTable>& tables);

// The milliseconds of reading every row of `tables`, the connection opened before the clock
// starts; -1 after a failure, which is printed. `rows` gets the rows read.
double plainReadPostgres(const std::string& conninfo, const std::vector<std::string>& tables, size_t& rows);
double plainReadSqlite(const std::string& file, const std::vector<std::string>& tables, size_t& rows);

} // namespace bench
