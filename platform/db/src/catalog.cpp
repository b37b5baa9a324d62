/*
 * Answers each question about the catalogue by running an ODBC catalogue function on the raw
 * handle of a Statement made without SQL text. The return code is checked before the Statement
 * adopts the result, whose rows are then read by zero-based column position. Nothing is cached, so
 * each call asks the driver again; findTable reads the whole table list, and columns also runs
 * indexes to set its flags.
 */
#include "platform/db_catalog.h"

#include "connection_impl.h"

namespace platform::db {

namespace {
// Null leaves an argument unrestricted, while an empty text would match only objects that have no
// qualifier or owner. The pointer leads into s, so s must outlive the driver call.
SQLCHAR* arg(std::string& s) {
    return s.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(s.data());
}
SQLSMALLINT len(const std::string& s) {
    return static_cast<SQLSMALLINT>(s.size());
}

// With a backslash as escape, "my_table" becomes "my\_table"; unescaped, the underscore would
// match any single character.
std::string escapePattern(std::string_view name, std::string_view escape) {
    if (escape.empty())
        return std::string(name);
    std::string out;
    for (char c : name) {
        if (c == '_' || c == '%' || c == escape[0])
            out += escape;
        out += c;
    }
    return out;
}
} // namespace

std::vector<TableInfo> Catalog::tables(const std::string& type) {
    Statement st(*connection_, nullptr);
    std::string t = type;
    const SQLRETURN rc =
        SQLTables(static_cast<SQLHSTMT>(st.handle()), nullptr, 0, nullptr, 0, nullptr, 0, arg(t), len(t));
    detail::check(rc, SQL_HANDLE_STMT, st.handle(), "reading the tables");
    st.adoptResult();
    std::vector<TableInfo> out;
    while (st.next()) {
        const Row& r = st.row();
        out.push_back(
            {r.at(0).asText(), r.at(1).asText(), r.at(2).asText(), r.at(3).asText(), r.at(4).asText()});
    }
    return out;
}

std::optional<TableInfo> Catalog::findTable(std::string_view name) {
    // The exact pass covers the whole list first, so "Orders" wins even when "ORDERS" is listed
    // before it.
    const auto all = tables();
    for (const auto& t : all)
        if (t.name == name)
            return t;
    for (const auto& t : all)
        if (detail::equalsIgnoreCase(t.name, name))
            return t;
    return std::nullopt;
}

std::vector<ColumnInfo> Catalog::columns(const TableInfo& table) {
    // Zero-filled, so it reads as empty when the driver supplies no escape, and names then go out
    // unchanged.
    char escape[8] = {};
    SQLSMALLINT escapeLength = 0;
    SQLGetInfo(connection_->impl().dbc.get(), SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof escape,
               &escapeLength);

    auto run = [&](std::string pattern) {
        Statement st(*connection_, nullptr);
        // The qualifier stays unescaped because SQLColumns takes it literally; owner and table
        // name are patterns.
        std::string cat = table.catalog, schema = escapePattern(table.schema, escape);
        const SQLRETURN rc = SQLColumns(static_cast<SQLHSTMT>(st.handle()), arg(cat), len(cat), arg(schema),
                                        len(schema), arg(pattern), len(pattern), nullptr, 0);
        detail::check(rc, SQL_HANDLE_STMT, st.handle(), "reading the columns");
        st.adoptResult();
        std::vector<ColumnInfo> out;
        while (st.next()) {
            const Row& r = st.row();
            if (r.at(2).asText() != table.name) // a pattern may match more than this table
                continue;
            ColumnInfo c;
            c.name = r.at(3).asText();
            c.dataType = static_cast<int>(r.at(4).asInteger());
            c.typeName = r.at(5).asText();
            c.columnSize = r.at(6).asInteger();
            c.bufferLength = r.at(7).asInteger();
            c.decimalDigits = static_cast<int>(r.at(8).asInteger());
            c.radix = static_cast<int>(r.at(9).asInteger());
            c.nullable = static_cast<int>(r.at(10).asInteger());
            c.remarks = r.at(11).asText();
            out.push_back(std::move(c));
        }
        return out;
    };
    auto out = run(escapePattern(table.name, escape));
    // The raw name may act as a pattern here, and the name check in run drops the extra tables.
    if (out.empty()) // a driver that takes the name literally
        out = run(table.name);
    if (!out.empty()) {
        for (const IndexInfo& index : indexes(table))
            for (ColumnInfo& c : out)
                if (c.name == index.column)
                    c.indexed = true;
    }
    return out;
}

std::vector<IndexInfo> Catalog::indexes(const TableInfo& table) {
    Statement st(*connection_, nullptr);
    // SQLStatistics takes no patterns, so escaping would make these names miss.
    std::string cat = table.catalog, schema = table.schema, name = table.name;
    const SQLRETURN rc = SQLStatistics(static_cast<SQLHSTMT>(st.handle()), arg(cat), len(cat), arg(schema),
                                       len(schema), arg(name), len(name), SQL_INDEX_ALL, SQL_ENSURE);
    detail::check(rc, SQL_HANDLE_STMT, st.handle(), "reading the indexes");
    st.adoptResult();
    std::vector<IndexInfo> out;
    while (st.next()) {
        const Row& r = st.row();
        const int type = static_cast<int>(r.at(6).asInteger());
        // This row describes the table itself and names no index or column.
        if (type == SQL_TABLE_STAT)
            continue;
        // An index on (a, b) yields two entries with the same name, at positions 1 and 2.
        IndexInfo i;
        i.nonUnique = r.at(3).asInteger() != 0;
        i.name = r.at(5).asText();
        i.type = type;
        i.position = static_cast<int>(r.at(7).asInteger());
        i.column = r.at(8).asText();
        out.push_back(std::move(i));
    }
    return out;
}

} // namespace platform::db
