#include "platform/db.h"

#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace platform::db {

namespace {

std::string rowsSql(std::string_view insertInto, size_t columns, size_t rows) {
    std::string one = "(";
    for (size_t c = 0; c < columns; ++c)
        one += c ? ", ?" : "?";
    one += ")";
    std::string sql(insertInto);
    sql += " VALUES ";
    sql.reserve(sql.size() + rows * (one.size() + 2));
    for (size_t r = 0; r < rows; ++r) {
        if (r)
            sql += ", ";
        sql += one;
    }
    return sql;
}

} // namespace

// The table and the column names of "INSERT INTO <table> (<column>, ...)", as written there
// (quoted names keep their quotes); nothing when the text has another form.
std::optional<BatchInsert::Target> BatchInsert::parseTarget(std::string_view sql) {
    auto blanks = [&] {
        while (!sql.empty() && (sql.front() == ' ' || sql.front() == '\t' || sql.front() == '\n'))
            sql.remove_prefix(1);
    };
    auto keyword = [&](std::string_view word) {
        blanks();
        if (sql.size() <= word.size() || !equalsIgnoreCase(sql.substr(0, word.size()), word) ||
            (sql[word.size()] != ' ' && sql[word.size()] != '\t' && sql[word.size()] != '\n'))
            return false;
        sql.remove_prefix(word.size());
        return true;
    };
    // A name up to one of the stop characters outside double quotes.
    auto name = [&](std::string_view stops) -> std::string {
        blanks();
        std::string out;
        bool quoted = false;
        while (!sql.empty() && (quoted || stops.find(sql.front()) == std::string_view::npos)) {
            if (sql.front() == '"')
                quoted = !quoted;
            out += sql.front();
            sql.remove_prefix(1);
        }
        while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\n'))
            out.pop_back();
        return quoted ? std::string() : out;
    };
    if (!keyword("INSERT") || !keyword("INTO"))
        return std::nullopt;
    Target t;
    t.table = name("(");
    if (t.table.empty() || sql.empty())
        return std::nullopt;
    sql.remove_prefix(1);
    for (;;) {
        std::string column = name(",)");
        if (column.empty() || sql.empty())
            return std::nullopt;
        t.columns.push_back(std::move(column));
        const char stop = sql.front();
        sql.remove_prefix(1);
        if (stop == ')')
            break;
    }
    blanks();
    return sql.empty() ? std::optional<Target>(std::move(t)) : std::nullopt;
}

namespace {

// One element of a PostgreSQL array literal: NULL bare, every other value quoted with its
// backslashes and double quotes escaped, so blanks, commas, braces and empty texts stay as they are.
void appendElement(std::string& out, const Value& v) {
    if (v.isNull()) {
        out += "NULL";
        return;
    }
    out += '"';
    switch (v.kind()) {
    case ValueKind::Integer: {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v.asInteger());
        out.append(buf, r.ptr);
        break;
    }
    case ValueKind::Float: {
        char buf[32]; // the shortest text that reads back as the same double
        const auto r = std::to_chars(buf, buf + sizeof buf, v.asFloat());
        out.append(buf, r.ptr);
        break;
    }
    default: {
        std::string formed; // a date and time as text
        if (v.kind() != ValueKind::Text)
            formed = v.asText();
        const std::string_view text = v.kind() == ValueKind::Text ? v.heldText() : std::string_view(formed);
        size_t from = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\\' && text[i] != '"')
                continue;
            out.append(text.substr(from, i - from));
            out += '\\';
            from = i;
        }
        out.append(text.substr(from));
        break;
    }
    }
    out += '"';
}

} // namespace

BatchInsert::BatchInsert(Connection& c, std::string_view insertInto, size_t columns, size_t rowsPerStatement)
    : connection_(&c), insertInto_(insertInto), columns_(columns) {
    if (columns == 0 || columns > kParameters)
        throw DbError("07002", "a row needs between 1 and " + std::to_string(kParameters) + " values");
    if (!c.isOpen())
        throw DbError("08003", "the connection is not open");
    // The PostgreSQL driver sends a statement's parameters one set per round trip and parses a
    // statement of thousands of parameters slowly: there each column travels as one array.
    if (c.dbms() == Dbms::PostgreSQL) {
        target_ = parseTarget(insertInto);
        if (target_ && target_->columns.size() != columns)
            target_.reset();
    }
    perStatement_ = rowsPerStatement ? rowsPerStatement : kRowsPerStatement;
    perStatement_ = std::clamp<size_t>(perStatement_, 1, kParameters / columns);
    pending_.reserve(perStatement_ * columns_);
}

BatchInsert::~BatchInsert() = default;

void BatchInsert::add(std::initializer_list<Value> row) {
    add(std::vector<Value>(row));
}

void BatchInsert::add(std::vector<Value> row) {
    if (row.size() != columns_)
        throw DbError("07002", "a row of " + std::to_string(row.size()) + " values where " +
                                   std::to_string(columns_) + " are inserted");
    for (Value& v : row)
        pending_.push_back(std::move(v));
    if (pending_.size() == perStatement_ * columns_)
        send(perStatement_);
}

int64_t BatchInsert::finish() {
    if (!pending_.empty())
        send(pending_.size() / columns_);
    return inserted_;
}

// "INSERT INTO t (a, b) SELECT unnest(?::integer[]), unnest(?::text[])": the element types are
// the columns' own without their length or precision, read from the server, so every element
// converts as a value typed into the column, and a text too long for it fails as a row would.
// False for a column that is an array itself, which a list of such columns cannot carry.
bool BatchInsert::prepareArrays() {
    std::string types = "SELECT ";
    for (size_t c = 0; c < columns_; ++c)
        types += (c ? ", pg_typeof((NULL::" : "pg_typeof((NULL::") + target_->table + ")." +
                 target_->columns[c] + ")::text";
    Statement read(*connection_, types);
    read.execute();
    if (!read.next())
        throw DbError("HY000", "no column types for " + target_->table);
    std::string sql = insertInto_ + " SELECT ";
    for (size_t c = 0; c < columns_; ++c) {
        std::string type = read.row().at(c).asText();
        if (type.empty() || type.back() == ']')
            return false;
        // Without a length these name one character or bit, to which a cast cuts silently.
        if (type == "character")
            type = "bpchar";
        else if (type == "bit")
            type = "bit varying";
        sql += (c ? ", unnest(?::" : "unnest(?::") + type + "[])";
    }
    read.closeCursor();
    full_ = std::make_unique<Statement>(*connection_, sql);
    return true;
}

void BatchInsert::sendArrays(size_t rows) {
    std::vector<Value> values = std::move(pending_);
    pending_.clear(); // sent or failed, these rows are not sent again
    pending_.reserve(perStatement_ * columns_);
    size_t longest = 0;
    for (size_t c = 0; c < columns_; ++c) {
        std::string literal;
        literal.reserve(longest);
        literal += '{';
        for (size_t r = 0; r < rows; ++r) {
            if (r)
                literal += ',';
            appendElement(literal, values[r * columns_ + c]);
        }
        literal += '}';
        longest = std::max(longest, literal.size());
        full_->bind(c + 1, Value(std::move(literal)));
    }
    full_->execute();
    inserted_ += std::max<int64_t>(full_->rowsAffected(), 0);
}

void BatchInsert::send(size_t rows) {
    if (target_ && !full_ && !prepareArrays())
        target_.reset();
    if (target_) {
        sendArrays(rows);
        return;
    }
    std::unique_ptr<Statement> rest;
    Statement* s = nullptr;
    if (rows == perStatement_) {
        if (!full_)
            full_ = std::make_unique<Statement>(*connection_, rowsSql(insertInto_, columns_, rows));
        s = full_.get();
    } else {
        rest = std::make_unique<Statement>(*connection_, rowsSql(insertInto_, columns_, rows));
        s = rest.get();
    }
    for (size_t i = 0; i < pending_.size(); ++i)
        s->bind(i + 1, std::move(pending_[i]));
    pending_.clear(); // sent or failed, these rows are not sent again
    s->execute();
    inserted_ += std::max<int64_t>(s->rowsAffected(), 0);
}

} // namespace platform::db
