// Small helpers the table readers and writers of admin_tables share: column texts as the readers
// take them, and the write of a whole table. Shared by the sources of admin_tables only.
#pragma once

#include <string>
#include <string_view>

#include "admin/base/gen_proc.h"
#include "admin/sql/sql_layer.h"

namespace admin::table_writes {

// The column's text trimmed, then cut to `width`.
inline std::string trimmedCut(const platform::db::Value& value, size_t width = std::string::npos) {
    return std::string(TrimText(value.asText()).substr(0, width));
}
inline std::string cut(const platform::db::Value& value, size_t width = std::string::npos) {
    return value.asText().substr(0, width);
}
inline platform::db::Value trimmed(std::string_view text) {
    return platform::db::Value(TrimText(text));
}

// Empties `table`, then inserts `count` columns a row.
inline TableWrite writeOf(std::string routine, std::string progress, const std::string& table,
                          const std::string& columns, size_t count) {
    TableWrite write;
    write.routine = std::move(routine);
    write.progress = std::move(progress);
    write.deleteSql = "DELETE FROM " + table;
    write.insertInto = "INSERT INTO " + table + " (" + columns + ")";
    write.columns = count;
    return write;
}

} // namespace admin::table_writes
