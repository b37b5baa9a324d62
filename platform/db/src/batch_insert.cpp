#include "platform/db.h"

#include <algorithm>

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

BatchInsert::BatchInsert(Connection& c, std::string_view insertInto, size_t columns, size_t rowsPerStatement)
    : connection_(&c), insertInto_(insertInto), columns_(columns) {
    if (columns == 0 || columns > kParameters)
        throw DbError("07002", "a row needs between 1 and " + std::to_string(kParameters) + " values");
    if (!c.isOpen())
        throw DbError("08003", "the connection is not open");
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

void BatchInsert::send(size_t rows) {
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
