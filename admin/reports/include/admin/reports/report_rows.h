// The rows a report reads: each query's result held as texts by lower-case column name, and the
// narrowing of a detail list to its master record by comparing values in code (never by a
// filter expression built from text). See docs/admin.md, "Reports".
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "admin/reports/report_document.h"

namespace platform::db {
class Connection;
}

namespace admin {

using ReportRow = std::map<std::string, Field>;

// A column's text ("" when null); a column the row lacks throws std::out_of_range.
std::string Col(const ReportRow& row, const std::string& column);
Field ColField(const ReportRow& row, const std::string& column);

// Runs a fixed query; throws platform::db::DbError.
std::vector<ReportRow> ReadRows(platform::db::Connection& connection, const std::string& sql);

// A detail list narrowed to one master record. `Failed`: the narrowing could not be done; the
// list is then printed empty and marked, never with another record's rows.
struct Narrowed {
    std::vector<const ReportRow*> Rows;
    bool Failed = false;
};
// The rows whose `column` (trimmed) equals `key` (trimmed), and whose further columns equal
// their values.
Narrowed Narrow(const std::vector<ReportRow>& rows, const std::string& column, const std::string& key,
                const std::vector<std::pair<std::string, std::string>>& also = {});

// The mark of a detail list whose narrowing failed.
inline constexpr const char* kListNotAvailable = "List not available: its rows could not be selected";

} // namespace admin
