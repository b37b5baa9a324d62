// The columns of the tables as the loaders and writers describe them: each column once, with how
// it goes to and from the field of its record; and the loader and writer of a whole list built on
// them. Shared by the sources of admin_tables only.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "admin/base/gen_proc.h"
#include "admin/sql/sql_layer.h"
#include "admin/tables/config_graphs.h"
#include "platform/clock.h"

namespace admin::table_columns {

using platform::db::Row;
using platform::db::Value;

inline constexpr size_t kWhole = std::numeric_limits<size_t>::max();

// A column of a table and how it goes to and from the field of record R.
template <class R> struct Column {
    std::string name;
    std::function<void(R&, const Value&)> read;
    std::function<Value(const R&)> write;
};

template <class R> Column<R> text(std::string name, std::string R::*field, size_t width = kWhole) {
    return {std::move(name), [field, width](R& r, const Value& v) { r.*field = TextColumn(v, width); },
            [field](const R& r) { return Value(r.*field); }};
}

template <class R> Column<R> integer(std::string name, int32_t R::*field) {
    return {std::move(name), [field](R& r, const Value& v) { r.*field = IntegerColumn(v); },
            [field](const R& r) { return Value(r.*field); }};
}

template <class R> Column<R> flag(std::string name, bool R::*field) {
    return {std::move(name), [field](R& r, const Value& v) { r.*field = FlagColumn(v); },
            [field](const R& r) { return Value(BoolToYN(r.*field)); }};
}

// An indicator trimmed before it is read.
template <class R> Column<R> trimmedFlag(std::string name, bool R::*field) {
    return {std::move(name), [field](R& r, const Value& v) { r.*field = StrToBoolean(TrimText(v.asText())); },
            [field](const R& r) { return Value(BoolToYN(r.*field)); }};
}

// A text trimmed when read (then cut to `width`) and when written.
template <class R> Column<R> trimmedText(std::string name, std::string R::*field, size_t width = kWhole) {
    return {std::move(name),
            [field, width](R& r, const Value& v) {
                r.*field = TextColumn(Value(std::string(TrimText(TextColumn(v, kWhole)))), width);
            },
            [field](const R& r) { return Value(std::string(TrimText(r.*field))); }};
}

// A native date-time; NULL reads as 0.
template <class R> Column<R> dateTime(std::string name, platform::TDateTime R::*field) {
    return {std::move(name), [field](R& r, const Value& v) { r.*field = v.asDateTime(); },
            [field](const R& r) { return Value::dateTime(r.*field); }};
}

template <class R> void readColumns(R& record, const Row& row, const std::vector<Column<R>>& columns) {
    for (const Column<R>& c : columns)
        c.read(record, row[c.name]);
}

template <class R> std::vector<Value> columnValues(const R& record, const std::vector<Column<R>>& columns) {
    std::vector<Value> values;
    values.reserve(columns.size());
    for (const Column<R>& c : columns)
        values.push_back(c.write(record));
    return values;
}

template <class R> std::string insertInto(const std::string& table, const std::vector<Column<R>>& columns) {
    std::string sql = "INSERT INTO " + table + " (";
    for (size_t i = 0; i < columns.size(); ++i)
        sql += (i ? "," : "") + columns[i].name;
    return sql + ")";
}

template <class R>
TableWrite tableWrite(std::string routine, std::string progress, const std::string& table,
                      const std::vector<Column<R>>& columns) {
    TableWrite write;
    write.routine = std::move(routine);
    write.progress = std::move(progress);
    write.deleteSql = "DELETE FROM " + table;
    write.insertInto = insertInto(table, columns);
    write.columns = columns.size();
    return write;
}

// Loads one record a row into `list`.
template <class R, class L>
void loadList(TSQLConnection& connection, const std::string& progress, std::string_view select, L& list,
              const std::vector<Column<R>>& columns, bool& Failed,
              const std::function<void(R&)>& after = nullptr) {
    RunTableLoader(
        connection, progress, select, {},
        [&](const Row& row) {
            auto record = std::make_unique<R>();
            readColumns(*record, row, columns);
            if (after)
                after(*record);
            list.Add(std::move(record));
        },
        Failed);
}

// Rewrites a table from the records of `list`.
template <class R, class L>
void writeList(TSQLConnection& connection, TableWrite write, const L& list,
               const std::vector<Column<R>>& columns, bool& Failed) {
    for (const auto& record : list)
        write.rows.push_back(columnValues(*record, columns));
    RunTableWriter(connection, write, Failed);
}

} // namespace admin::table_columns
