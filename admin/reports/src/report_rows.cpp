/*
 * Turns query results into rows held in memory and looks values up in them. ReadRows stores each
 * column under its lower-case name and ColField lowers the requested name the same way, so lookups
 * ignore case. Narrow picks the matching rows through Col, which reads a null as empty text.
 */
#include "admin/reports/report_rows.h"

#include <stdexcept>

#include "platform/db.h"
#include "platform/text.h"

namespace admin {

Field ColField(const ReportRow& row, const std::string& column) {
    const auto found = row.find(platform::lowerCase(column));
    if (found == row.end())
        throw std::out_of_range("no column " + column);
    return found->second;
}

std::string Col(const ReportRow& row, const std::string& column) {
    return ColField(row, column).value_or("");
}

std::vector<ReportRow> ReadRows(platform::db::Connection& connection, const std::string& sql) {
    platform::db::Statement statement(connection, sql);
    statement.execute();
    std::vector<ReportRow> rows;
    while (statement.next()) {
        const platform::db::Row& r = statement.row();
        ReportRow row;
        for (size_t i = 0; i < r.size(); ++i) {
            const platform::db::Value& v = r.at(i);
            row[platform::lowerCase(r.names()[i])] = v.isNull() ? Field() : Field(v.asText());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The result points into the caller's rows, which must outlive it and stay unchanged. A column the
// rows lack throws inside the loop, which drops earlier matches too; an empty list never gets that
// far and is simply empty.
Narrowed Narrow(const std::vector<ReportRow>& rows, const std::string& column, const std::string& key,
                const std::vector<std::pair<std::string, std::string>>& also) {
    Narrowed out;
    try {
        const std::string_view wanted = platform::trim(key);
        for (const ReportRow& row : rows) {
            bool match = platform::trim(Col(row, column)) == wanted;
            for (const auto& [name, value] : also)
                match = match && platform::trim(Col(row, name)) == platform::trim(value);
            if (match)
                out.Rows.push_back(&row);
        }
    } catch (const std::exception&) {
        out.Rows.clear();
        out.Failed = true;
    }
    return out;
}

} // namespace admin
