// The catalogue of a connected database: tables, their columns and their indexes.
//
// Thread rules: as for the Connection it reads (one thread at a time).
#pragma once

#include "platform/db.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::db {

struct TableInfo {
    std::string catalog; // qualifier
    std::string schema;  // owner
    std::string name;
    std::string type; // "TABLE", "VIEW", ...
    std::string remarks;
};

struct ColumnInfo {
    std::string name;
    int dataType = 0; // ODBC SQL type code: 1 char, 12 varchar, -1 long varchar, 4 integer, ...
    std::string typeName;
    int64_t columnSize = 0; // precision
    int64_t bufferLength = 0;
    int decimalDigits = 0; // scale
    int radix = 0;
    int nullable = 0; // 0 no nulls, 1 nullable, 2 unknown
    std::string remarks;
    bool indexed = false; // filled by Catalog::columns from the indexes of the table
};

struct IndexInfo {
    std::string name;
    std::string column;
    int type = 0; // 1 clustered, 2 hashed, 3 other
    bool nonUnique = true;
    int position = 0; // of the column within the index, from 1
};

class Catalog {
public:
    explicit Catalog(Connection& c) : connection_(&c) {}

    // Every table and view (all qualifiers and owners); `type` may restrict it, e.g. "TABLE".
    std::vector<TableInfo> tables(const std::string& type = {});
    // The table of this name, matched exactly first and then ignoring letter case.
    std::optional<TableInfo> findTable(std::string_view name);
    // Columns in their order, `indexed` set for columns that are part of an index.
    std::vector<ColumnInfo> columns(const TableInfo& table);
    std::vector<IndexInfo> indexes(const TableInfo& table);

private:
    Connection* connection_;
};

} // namespace platform::db
