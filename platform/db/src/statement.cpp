/*
 * Runs SQL through ODBC for one connection: a statement is prepared once, its values are bound and
 * executed, and its rows are fetched one at a time into a single reused Row. Bound values wait in
 * Param until execute() hands their buffers to the driver; describe() then picks how each column
 * is read, and next() reads by that choice. Batches collect whole sets of values and send them as
 * arrays, except on SQLite, where each set runs as it is added. A statement and its connection
 * know each other, so either may go first. The end of the code looks up fields by name, with a
 * small cache.
 */
#include "connection_impl.h"
#include "sql_parameters.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace platform::db {

namespace {
// How a column is fetched: chosen by readAs when a result is described, then used by readColumn
// for each of its values.
enum class Read { Text, Binary, Integer, Float, Date, Time, DateTime };

// One parameter: the value the caller gave, and the buffers it is converted into. The driver keeps
// the addresses of these buffers and of the indicator and reads them at SQLExecute, so a Param
// must not move once it is bound.
struct Param {
    Value value;
    std::string bytes;
    std::vector<SQLWCHAR> wide;
    int64_t integer = 0;
    double real = 0;
    SQL_TIMESTAMP_STRUCT ts{};
    // The length in bytes for a text, SQL_NULL_DATA for a NULL, and 0 for the fixed-size types,
    // whose length ODBC does not take from here.
    SQLLEN indicator = 0;
    // What the parameter was last bound as; a binding that is the same is not made again (a
    // statement of many rows has thousands of parameters, each bound through two layers).
    struct Binding {
        SQLSMALLINT cType = 0, sqlType = 0, digits = 0;
        SQLULEN size = 0;
        SQLPOINTER data = nullptr;
        SQLLEN bufferLength = 0;
        bool operator==(const Binding&) const = default;
    };
    // Empty while no binding can be relied on: before the first bind, after a failed one, and once
    // a batch has bound the parameter to its own arrays.
    std::optional<Binding> bound;
};

// Maps a column's SQL type to the way it is read. Both the ODBC 3 date and time codes and the
// older ones are listed, as a driver may report either.
Read readAs(SQLSMALLINT type) {
    switch (type) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return Read::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return Read::Float;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return Read::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return Read::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return Read::DateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return Read::Binary;
    default: // characters, and exact numbers, which a double could not always hold
        return Read::Text;
    }
}

SQL_TIMESTAMP_STRUCT toTimestamp(TDateTime t) {
    const DateTimeParts p = decodeDateTime(t);
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = static_cast<SQLSMALLINT>(p.year);
    ts.month = static_cast<SQLUSMALLINT>(p.month);
    ts.day = static_cast<SQLUSMALLINT>(p.day);
    ts.hour = static_cast<SQLUSMALLINT>(p.hour);
    ts.minute = static_cast<SQLUSMALLINT>(p.minute);
    ts.second = static_cast<SQLUSMALLINT>(p.second);
    // ODBC counts the fraction in nanoseconds: 250 ms becomes 250,000,000.
    ts.fraction = static_cast<SQLUINTEGER>(p.millisecond) * 1'000'000u;
    return ts;
}

// Builds a date and time from ODBC's separate fields, with the fraction in nanoseconds rounded to
// the millisecond: 123,456,789 gives 123.
TDateTime fromParts(int y, int mo, int d, int h, int mi, int s, SQLUINTEGER fraction) {
    DateTimeParts p;
    p.year = y, p.month = mo, p.day = d, p.hour = h, p.minute = mi, p.second = s;
    p.millisecond = static_cast<int>(std::lround(fraction / 1'000'000.0));
    // A fraction of 999,600,000 rounds to 1000, which is no valid millisecond. It is held at 999
    // rather than carried, since a carry could run on through the minute, the day and the year.
    if (p.millisecond >= 1000) { // rounding to the millisecond reached the next second
        p.millisecond = 999;
    }
    return encodeDateTime(p);
}
} // namespace

// The state behind a Statement. It lives on the heap at a fixed address, because the connection's
// list holds a pointer to it and the driver holds pointers into its params.
struct Statement::Impl {
    // Null until the constructor has succeeded, and again after detachStatements; the destructor
    // touches the connection's list only while it is set.
    Connection::Impl* conn = nullptr;
    detail::Handle stmt;
    std::vector<std::string> names; // per parameter
    std::vector<Param> params;
    std::vector<Read> reads;
    // The one row of the statement, overwritten by each fetch.
    Row row;
    bool cursorOpen = false;
    bool executed = false;
    // -1 stands for a count that is not known.
    int64_t rowsAffected = -1;
    // The kept parameter sets, one after the other (sets x parameters).
    std::vector<Value> batch;
    // Counted apart from batch, which stays empty for a statement without parameters and for sets
    // that SQLite has already run.
    size_t batchSets = 0;
    int64_t batchAffected = 0; // of the sets already run
    // The buffers values are read into, kept from value to value.
    std::vector<char> byteBuffer;
    std::vector<SQLWCHAR> wideBuffer;
    // With 3 parameters, parameter 1 of set 2 (both from 0) is at 2 * 3 + 1 = 7.
    const Value& batchValue(size_t set, size_t param) const { return batch[set * params.size() + param]; }

    // Takes this statement off the connection's list first, so that detachStatements never follows
    // a pointer to a destroyed one. The handle is freed after this body, as a member.
    ~Impl() {
        if (conn) {
            auto& list = conn->statements;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
    }
    void requireOpen() const {
        if (!conn || !stmt)
            throw DbError("08003", "the connection of this statement is closed");
    }
    // Needs only the statement handle, so the constructor can use it before conn is set.
    [[noreturn]] void raise(std::string_view what, SQLRETURN rc) const {
        detail::raise(SQL_HANDLE_STMT, stmt.get(), what, rc);
    }
    void bindParameter(size_t index);
    int64_t executeChunk(size_t first, size_t count);
    void describe();
    void readColumn(SQLUSMALLINT column, Read how, Value& out);
    void readCharacters(SQLUSMALLINT column, bool binary, Value& out);
    // Tells a NULL from an empty value, whose length is 0.
    static constexpr size_t kNullRead = static_cast<size_t>(-1);
    template <class Element>
    size_t readPieces(SQLUSMALLINT column, SQLSMALLINT cType, size_t unit, size_t terminator,
                      std::vector<Element>& buffer);
};

// Frees the handles of the statements still alive and cuts their link back. It has to run while
// the connection handle is still valid, since ODBC frees a connection's statements when it
// disconnects and a later free would use a dead handle. The Statement objects live on: execute()
// then throws 08003 and next() returns false.
void Connection::Impl::detachStatements() {
    for (Statement::Impl* s : statements) {
        s->stmt.reset();
        s->conn = nullptr;
        s->cursorOpen = false;
    }
    statements.clear();
}

// Prepares the text after its named parameters have become '?'. The statement joins the
// connection's list only as the last step, so a failed prepare leaves nothing there to remove.
Statement::Statement(Connection& c, std::string_view sql) : impl_(std::make_unique<Impl>()) {
    if (!c.isOpen())
        throw DbError("08003", "the connection is not open");
    Connection::Impl& conn = c.impl();
    detail::ParsedSql parsed = detail::parseParameters(sql);
    if (parsed.text.find('\0') != std::string::npos)
        throw DbError("42000", "statement text holds a NUL byte");
    impl_->stmt = detail::Handle(SQL_HANDLE_STMT, conn.dbc.get());
    const SQLRETURN rc = SQLPrepare(impl_->stmt.get(), reinterpret_cast<SQLCHAR*>(parsed.text.data()),
                                    static_cast<SQLINTEGER>(parsed.text.size()));
    if (!detail::succeeded(rc))
        impl_->raise("preparing a statement", rc);
    impl_->names = std::move(parsed.names);
    // Sized once and not resized afterwards: bindParameter gives the driver addresses inside these
    // elements, which a growing vector would move.
    impl_->params.resize(impl_->names.size());
    impl_->conn = &conn;
    conn.statements.push_back(impl_.get());
}

// Makes a statement with a handle but no prepared text. The caller runs an ODBC call of its own on
// handle() and then calls adoptResult(), after which the rows are read with next() as usual.
Statement::Statement(Connection& c, std::nullptr_t) : impl_(std::make_unique<Impl>()) {
    if (!c.isOpen())
        throw DbError("08003", "the connection is not open");
    impl_->stmt = detail::Handle(SQL_HANDLE_STMT, c.impl().dbc.get());
    impl_->conn = &c.impl();
    c.impl().statements.push_back(impl_.get());
}

void* Statement::handle() const {
    return impl_->stmt.get();
}

// Describes the result that a call on handle() has left there; without it no cursor counts as open
// and next() returns false.
void Statement::adoptResult() {
    impl_->executed = true;
    impl_->describe();
}

// Moving hands over only the pointer to Impl, so the connection's list and the driver's bound
// addresses stay valid.
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;
Statement::~Statement() = default;

size_t Statement::parameterCount() const {
    return impl_->params.size();
}

// Positions count from 1, as in ODBC. The value is only stored here; it is converted and checked
// when the statement runs, and it stays for later runs until it is replaced or cleared.
void Statement::bind(size_t position, Value v) {
    if (position < 1 || position > impl_->params.size())
        throw DbError("07009", "no parameter " + std::to_string(position) + " in this statement");
    impl_->params[position - 1].value = std::move(v);
}

// Takes the name with or without its ':' and ignores case. A name that occurs several times in the
// text has one parameter per occurrence, and all of them get the value, hence no stop at the first
// match and a copy rather than a move.
void Statement::bind(std::string_view name, Value v) {
    if (!name.empty() && name.front() == ':')
        name.remove_prefix(1);
    bool found = false;
    for (size_t i = 0; i < impl_->names.size(); ++i) {
        if (detail::equalsIgnoreCase(impl_->names[i], name)) {
            impl_->params[i].value = v;
            found = true;
        }
    }
    if (!found)
        throw DbError("07009", "no parameter :" + std::string(name) + " in this statement");
}

// Sets the values to NULL. The driver's bindings are left alone; the next execute() binds again
// where the NULL changes them.
void Statement::clearBindings() {
    for (Param& p : impl_->params)
        p.value = Value();
}

// Converts one value into its Param's buffers and binds them, unless the same binding already
// stands. The buffers are filled before that test, so a run that skips the bind still sends the
// new value.
void Statement::Impl::bindParameter(size_t index) {
    Param& p = params[index];
    const auto number = static_cast<SQLUSMALLINT>(index + 1);
    SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
    SQLULEN size = 1;
    SQLPOINTER data = nullptr;
    SQLLEN bufferLength = 0;
    ValueKind kind = p.value.kind();
    // A NULL that carries a type is bound as that type; one without a type goes as a text.
    if (kind == ValueKind::Null)
        kind = p.value.nullKind();
    switch (kind) {
    case ValueKind::Null:
    case ValueKind::Text: {
        const std::string_view text = p.value.heldText(); // empty for a NULL
        if (text.find('\0') != std::string::npos)
            throw DbError("22021", "parameter " + std::to_string(number) +
                                       " holds a NUL byte, which cannot be stored");
        // At least 1, as drivers may refuse a column size of 0, which an empty text would give.
        size = std::max<SQLULEN>(text.size(), 1);
        if (conn->wide) {
            detail::toWide(text, p.wide);
            cType = SQL_C_WCHAR;
            sqlType = SQL_WVARCHAR;
            data = p.wide.data();
            bufferLength = static_cast<SQLLEN>(p.wide.size() * sizeof(SQLWCHAR));
            // Each byte of the text maps to one UTF-16 unit, so the byte count is also the unit
            // count: 5 bytes give 10.
            p.indicator = static_cast<SQLLEN>(text.size() * sizeof(SQLWCHAR));
        } else {
            // The buffer keeps its storage from run to run, and is bound by its room rather than
            // by this text's length, so that the binding stays the same while the texts fit.
            p.bytes.assign(text);
            data = p.bytes.data();
            size = std::max<SQLULEN>(p.bytes.capacity(), 1);
            // The extra byte is the terminator that std::string holds beyond its capacity. When a
            // longer text makes the string reallocate, data and capacity change, so the comparison
            // below sees a new binding.
            bufferLength = static_cast<SQLLEN>(p.bytes.capacity() + 1);
            p.indicator = static_cast<SQLLEN>(text.size());
        }
        break;
    }
    case ValueKind::Integer:
        p.integer = p.value.asInteger();
        cType = SQL_C_SBIGINT;
        sqlType = SQL_BIGINT;
        // The largest 64-bit integer has 19 digits.
        size = 19;
        data = &p.integer;
        p.indicator = 0;
        break;
    case ValueKind::Float:
        p.real = p.value.asFloat();
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        size = 15;
        data = &p.real;
        p.indicator = 0;
        break;
    case ValueKind::DateTime:
        p.ts = toTimestamp(p.value.asDateTime());
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        // The 23 characters of "yyyy-mm-dd hh:mm:ss.fff", with 3 digits of fraction to match the
        // milliseconds toTimestamp fills in.
        size = 23;
        digits = 3;
        data = &p.ts;
        p.indicator = 0;
        break;
    }
    // Comes after the switch, since each case there has set the indicator as for a real value. The
    // indicator is no part of the binding, so going from a value to a NULL of the same type needs
    // no new bind.
    if (p.value.isNull())
        p.indicator = SQL_NULL_DATA;
    const Param::Binding binding{cType, sqlType, digits, size, data, bufferLength};
    if (p.bound == binding)
        return; // the driver reads the buffers and the indicator again when the statement runs
    // Cleared first, so that a failed bind is not taken for a standing one on the next run.
    p.bound.reset();
    const SQLRETURN rc = SQLBindParameter(stmt.get(), number, SQL_PARAM_INPUT, cType, sqlType, size, digits,
                                          data, bufferLength, &p.indicator);
    if (!detail::succeeded(rc))
        raise("binding a parameter", rc);
    p.bound = binding;
}

// Closes any open result, binds the current values, runs the statement and describes what it
// returned. If a step throws, rowsAffected stays at -1.
void Statement::execute() {
    Impl& s = *impl_;
    s.requireOpen();
    // ODBC refuses to execute a statement whose cursor is still open.
    closeCursor();
    s.executed = false;
    s.rowsAffected = -1;
    for (size_t i = 0; i < s.params.size(); ++i)
        s.bindParameter(i);
    const SQLRETURN rc = SQLExecute(s.stmt.get());
    // SQL_NO_DATA is no failure: ODBC 3 returns it for an UPDATE or DELETE that matched no row,
    // counted as 0 below.
    if (rc != SQL_NO_DATA && !detail::succeeded(rc))
        s.raise("executing a statement", rc);
    s.executed = true;
    SQLLEN count = -1;
    if (rc == SQL_NO_DATA)
        s.rowsAffected = 0;
    else if (detail::succeeded(SQLRowCount(s.stmt.get(), &count)))
        s.rowsAffected = count;
    s.describe();
}

// Reads the columns of the current result, picks how each is read and makes the row ready. A
// statement that returns no columns gets no open cursor.
void Statement::Impl::describe() {
    SQLSMALLINT columns = 0;
    if (!detail::succeeded(SQLNumResultCols(stmt.get(), &columns)) || columns <= 0) {
        cursorOpen = false;
        return;
    }
    auto columnNames = std::make_shared<std::vector<std::string>>();
    columnNames->reserve(static_cast<size_t>(columns));
    reads.clear();
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(columns); ++i) {
        SQLCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        const SQLRETURN rc =
            SQLDescribeCol(stmt.get(), i, name, sizeof name, &nameLength, &type, &size, &digits, &nullable);
        if (!detail::succeeded(rc))
            raise("describing a result", rc);
        // nameLength is the full length of the name even when it was cut to fit, so it is limited
        // to the 511 bytes the buffer can hold beside its terminator.
        columnNames->emplace_back(
            reinterpret_cast<const char*>(name),
            std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(nameLength, 0)), sizeof name - 1));
        reads.push_back(readAs(type));
    }
    // Running the statement again usually gives the same columns; the names object is then kept,
    // and with it the lookups that Row::find has remembered.
    if (*columnNames != row.names_->list) {
        auto result = std::make_shared<Row::Names>();
        result->list = std::move(*columnNames);
        const auto& n = result->list;
        // Looks for two names equal but for case, such as "ID" and "id". It compares pairs, which
        // is affordable as it is done only when the names change.
        for (size_t i = 0; i < n.size() && result->distinct; ++i)
            for (size_t j = i + 1; j < n.size() && result->distinct; ++j)
                result->distinct = !detail::equalsIgnoreCase(n[i], n[j]);
        row.names_ = std::move(result);
    }
    row.values_.assign(reads.size(), Value());
    cursorOpen = true;
}

int64_t Statement::rowsAffected() const {
    return impl_->rowsAffected;
}

// Moves to the next row and reads all its fields into row. At the end it closes the cursor, so
// further calls return false without asking the driver.
bool Statement::next() {
    Impl& s = *impl_;
    if (!s.cursorOpen)
        return false;
    s.requireOpen();
    const SQLRETURN rc = SQLFetch(s.stmt.get());
    if (rc == SQL_NO_DATA) {
        closeCursor();
        return false;
    }
    if (!detail::succeeded(rc))
        s.raise("fetching a row", rc);
    // Fields are read from left to right, the order in which any driver can serve SQLGetData.
    for (size_t i = 0; i < s.reads.size(); ++i)
        s.readColumn(static_cast<SQLUSMALLINT>(i + 1), s.reads[i], s.row.values_[i]);
    return true;
}

// Reads one field of the current row into out. The fixed-size types take a single call, and a NULL
// shows only in the indicator, so the local variable's 0 must not be used then.
void Statement::Impl::readColumn(SQLUSMALLINT column, Read how, Value& out) {
    SQLLEN indicator = 0;
    SQLRETURN rc = SQL_SUCCESS;
    switch (how) {
    case Read::Integer: {
        int64_t n = 0;
        rc = SQLGetData(stmt.get(), column, SQL_C_SBIGINT, &n, sizeof n, &indicator);
        if (!detail::succeeded(rc))
            raise("reading a field", rc);
        out = indicator == SQL_NULL_DATA ? Value() : Value(n);
        return;
    }
    case Read::Float: {
        double x = 0;
        rc = SQLGetData(stmt.get(), column, SQL_C_DOUBLE, &x, sizeof x, &indicator);
        if (!detail::succeeded(rc))
            raise("reading a field", rc);
        out = indicator == SQL_NULL_DATA ? Value() : Value(x);
        return;
    }
    case Read::Date: {
        SQL_DATE_STRUCT d{};
        rc = SQLGetData(stmt.get(), column, SQL_C_TYPE_DATE, &d, sizeof d, &indicator);
        if (!detail::succeeded(rc))
            raise("reading a field", rc);
        // A date alone becomes midnight of that day.
        out = indicator == SQL_NULL_DATA ? Value()
                                         : Value::dateTime(fromParts(d.year, d.month, d.day, 0, 0, 0, 0));
        return;
    }
    case Read::Time: {
        SQL_TIME_STRUCT t{};
        rc = SQLGetData(stmt.get(), column, SQL_C_TYPE_TIME, &t, sizeof t, &indicator);
        if (!detail::succeeded(rc))
            raise("reading a field", rc);
        // A time of day is the fraction alone (on the day 1899-12-30).
        out = indicator == SQL_NULL_DATA
                  ? Value()
                  : Value::dateTime(fromParts(1899, 12, 30, t.hour, t.minute, t.second, 0));
        return;
    }
    case Read::DateTime: {
        SQL_TIMESTAMP_STRUCT ts{};
        rc = SQLGetData(stmt.get(), column, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator);
        if (!detail::succeeded(rc))
            raise("reading a field", rc);
        out = indicator == SQL_NULL_DATA ? Value()
                                         : Value::dateTime(fromParts(ts.year, ts.month, ts.day, ts.hour,
                                                                     ts.minute, ts.second, ts.fraction));
        return;
    }
    case Read::Text:
    case Read::Binary:
        readCharacters(column, how == Read::Binary, out);
        return;
    }
}

// Reads a value into the statement's own buffer, which is kept from value to value and grows only
// for a longer one: the first piece is as long as the buffer; when the indicator says more is
// left, the buffer grows to hold exactly that and the rest comes in one more call (a driver that
// does not know the length gets the buffer doubled, piece by piece). The row's value keeps its
// text's storage from row to row too.
void Statement::Impl::readCharacters(SQLUSMALLINT column, bool binary, Value& out) {
    // Binary data is read as raw bytes even on a wide connection, since a character conversion
    // would change it.
    const bool useWide = !binary && conn->wide;
    if (useWide) {
        const size_t units = readPieces(column, SQL_C_WCHAR, sizeof(SQLWCHAR), sizeof(SQLWCHAR), wideBuffer);
        if (units == kNullRead) {
            out = Value();
            return;
        }
        // Kind and text are set in place, as assigning a new Value would give up the text's
        // storage.
        out.kind_ = ValueKind::Text;
        detail::fromWide(wideBuffer.data(), units, out.text_);
        return;
    }
    // Only character data is followed by a terminator; with one counted for binary, each piece
    // would lose its last byte.
    const size_t bytes =
        readPieces(column, binary ? SQL_C_BINARY : SQL_C_CHAR, 1, binary ? 0 : 1, byteBuffer);
    if (bytes == kNullRead) {
        out = Value();
        return;
    }
    out.kind_ = ValueKind::Text;
    out.text_.assign(byteBuffer.data(), bytes);
}

// The elements of a value read into `buffer` (kNullRead for a NULL); `unit` is the size of one
// element and `terminator` the bytes the driver puts after each piece.
template <class Element>
size_t Statement::Impl::readPieces(SQLUSMALLINT column, SQLSMALLINT cType, size_t unit, size_t terminator,
                                   std::vector<Element>& buffer) {
    constexpr size_t kFirstBytes = 1024;
    if (buffer.empty())
        buffer.resize(kFirstBytes / sizeof(Element));
    size_t have = 0; // bytes read
    for (;;) {
        // The next piece starts on the terminator of the one before, which is overwritten so that
        // none is left inside the value.
        auto* at = reinterpret_cast<char*>(buffer.data()) + have;
        const size_t room = buffer.size() * sizeof(Element) - have;
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt.get(), column, cType, at, static_cast<SQLLEN>(room), &indicator);
        // The pieces before already held the whole value, which a driver that gives no total
        // reveals only now.
        if (rc == SQL_NO_DATA)
            break;
        if (!detail::succeeded(rc))
            raise("reading a field", rc);
        if (indicator == SQL_NULL_DATA)
            return kNullRead;
        // A value that fills the room exactly but for the terminator is complete. With 1024 bytes
        // of room and a terminator of 1, a length of 1023 is done and 1024 needs another piece.
        const bool more = rc == SQL_SUCCESS_WITH_INFO &&
                          (indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room - terminator);
        if (!more) {
            have += std::min(static_cast<size_t>(indicator), room - terminator);
            break;
        }
        size_t got = room - terminator;
        // Keeps to whole elements, so that no UTF-16 unit is split between two pieces.
        got -= got % unit;
        have += got;
        // What is left (the indicator counted it before this piece), or twice the room.
        const size_t left = indicator == SQL_NO_TOTAL ? buffer.size() * sizeof(Element)
                                                      : static_cast<size_t>(indicator) - got;
        // For a text of 3000 bytes the first call takes 1023 of a 1024-byte buffer and leaves
        // 1977, so the buffer grows to 1023 + 1977 + 1 = 3001 and the second call finishes it.
        const size_t bytes = have + std::max(left, unit) + terminator;
        buffer.resize((bytes + sizeof(Element) - 1) / sizeof(Element));
    }
    return have / sizeof(Element);
}

// Adds the current values as one set. They are copied and stay bound, so the caller need only bind
// again what differs in the next set.
void Statement::addBatch() {
    Impl& s = *impl_;
    // Arrays save round trips to a server; an in-process database runs each set at once.
    if (s.conn && s.conn->dbms == Dbms::SQLite) {
        try {
            execute();
        } catch (...) { // the batch fails as a whole, as executeBatch would
            s.batchSets = 0;
            s.batchAffected = 0;
            throw;
        }
        // An unknown count of -1 adds nothing to the sum.
        s.batchAffected += std::max<int64_t>(s.rowsAffected, 0);
        ++s.batchSets;
        return;
    }
    for (const Param& p : s.params)
        s.batch.push_back(p.value);
    ++s.batchSets;
}

size_t Statement::batchSize() const {
    return impl_->batchSets;
}

namespace {
// The buffers of one parameter over a chunk of sets, bound column-wise.
struct ColumnArray {
    // The type in which the whole column is bound; it decides which of the vectors below is
    // filled.
    ValueKind kind = ValueKind::Text;
    size_t width = 1; // bytes per element for texts
    std::vector<char> bytes;
    std::vector<SQLWCHAR> wide;
    std::vector<int64_t> integers;
    std::vector<double> reals;
    std::vector<SQL_TIMESTAMP_STRUCT> stamps;
    std::vector<SQLLEN> indicators;
};
} // namespace

// Runs the sets from first to first + count - 1 in one SQLExecute, each parameter bound to an
// array with one element per set. Returns the rows changed, or -1 when the driver gives no count.
// The arrays are local: they have to outlive the execute, and no binding to them may be reused
// later.
int64_t Statement::Impl::executeChunk(size_t first, size_t count) {
    for (Param& p : params) // bound to this chunk's arrays from here on
        p.bound.reset();
    // Made at full size before anything is bound, so the arrays do not move under the driver.
    std::vector<ColumnArray> columns(params.size());
    for (size_t j = 0; j < params.size(); ++j) {
        ColumnArray& col = columns[j];
        // The first value that is not NULL decides the column's type; the others are read as it.
        col.kind = ValueKind::Null;
        for (size_t r = first; r < first + count && col.kind == ValueKind::Null; ++r)
            col.kind = batchValue(r, j).isNull() ? ValueKind::Null : batchValue(r, j).kind();
        // With NULLs only, the type noted in the first set's NULL is taken, or text when it has
        // none.
        if (col.kind == ValueKind::Null)
            col.kind = batchValue(first, j).nullKind() == ValueKind::Null ? ValueKind::Text
                                                                          : batchValue(first, j).nullKind();
        col.indicators.assign(count, 0);
        SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
        SQLULEN size = 1;
        SQLPOINTER data = nullptr;
        SQLLEN bufferLength = 0;
        switch (col.kind) {
        case ValueKind::Null:
        case ValueKind::Text: {
            size_t longest = 0;
            // Converted first and kept, because the width of an element is known only once the
            // longest text is.
            std::vector<std::string> texts(count);
            for (size_t r = 0; r < count; ++r) {
                const Value& v = batchValue(first + r, j);
                if (v.isNull())
                    continue;
                texts[r] = v.asText();
                if (texts[r].find('\0') != std::string::npos)
                    throw DbError("22021", "parameter " + std::to_string(j + 1) + " of set " +
                                               std::to_string(first + r + 1) +
                                               " holds a NUL byte, which cannot be stored");
                longest = std::max(longest, texts[r].size());
            }
            size = std::max<SQLULEN>(longest, 1);
            // Elements lie at equal distances: for "ab" and "abcde" the width is 6, so the second
            // text starts at offset 6. The spare place stays zero and ends the text.
            col.width = longest + 1;
            if (conn->wide) {
                col.wide.assign(count * col.width, 0);
                std::vector<SQLWCHAR> units;
                for (size_t r = 0; r < count; ++r) {
                    detail::toWide(texts[r], units);
                    std::copy(units.begin(), units.end(),
                              col.wide.begin() + static_cast<ptrdiff_t>(r * col.width));
                    col.indicators[r] = static_cast<SQLLEN>(texts[r].size() * sizeof(SQLWCHAR));
                }
                cType = SQL_C_WCHAR;
                sqlType = SQL_WVARCHAR;
                data = col.wide.data();
                bufferLength = static_cast<SQLLEN>(col.width * sizeof(SQLWCHAR));
            } else {
                col.bytes.assign(count * col.width, 0);
                for (size_t r = 0; r < count; ++r) {
                    std::copy(texts[r].begin(), texts[r].end(),
                              col.bytes.begin() + static_cast<ptrdiff_t>(r * col.width));
                    col.indicators[r] = static_cast<SQLLEN>(texts[r].size());
                }
                data = col.bytes.data();
                bufferLength = static_cast<SQLLEN>(col.width);
            }
            break;
        }
        case ValueKind::Integer:
            col.integers.resize(count);
            for (size_t r = 0; r < count; ++r)
                col.integers[r] = batchValue(first + r, j).asInteger();
            cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, size = 19, data = col.integers.data();
            bufferLength = sizeof(int64_t);
            break;
        case ValueKind::Float:
            col.reals.resize(count);
            for (size_t r = 0; r < count; ++r)
                col.reals[r] = batchValue(first + r, j).asFloat();
            cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, size = 15, data = col.reals.data();
            bufferLength = sizeof(double);
            break;
        case ValueKind::DateTime:
            col.stamps.resize(count);
            for (size_t r = 0; r < count; ++r)
                col.stamps[r] = toTimestamp(batchValue(first + r, j).asDateTime());
            cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP, size = 23, digits = 3;
            data = col.stamps.data();
            bufferLength = sizeof(SQL_TIMESTAMP_STRUCT);
            break;
        }
        // Done last, over the lengths set above, so that a NULL is not stored as an empty text.
        for (size_t r = 0; r < count; ++r)
            if (batchValue(first + r, j).isNull())
                col.indicators[r] = SQL_NULL_DATA;
        const SQLRETURN rc =
            SQLBindParameter(stmt.get(), static_cast<SQLUSMALLINT>(j + 1), SQL_PARAM_INPUT, cType, sqlType,
                             size, digits, data, bufferLength, col.indicators.data());
        if (!detail::succeeded(rc))
            raise("binding a parameter", rc);
    }
    // Starts as unused, so a set the driver never reports on is not taken for a failed one.
    std::vector<SQLUSMALLINT> status(count, SQL_PARAM_UNUSED);
    SQLULEN processed = 0;
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_PARAM_BIND_TYPE,
                   reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0);
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    // The only attribute whose result counts: if the driver refuses the array size, nothing is
    // executed and its diagnostics become the error.
    SQLRETURN rc = SQLSetStmtAttr(stmt.get(), SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(count), 0);
    if (detail::succeeded(rc))
        rc = SQLExecute(stmt.get());
    // Collected at once, since the next ODBC call on the handle discards the records. An execute
    // can also succeed overall while single sets fail, which only their status shows.
    std::vector<Diagnostic> failure;
    if (rc != SQL_NO_DATA && !detail::succeeded(rc))
        failure = detail::collectDiagnostics(SQL_HANDLE_STMT, stmt.get());
    else if (std::any_of(status.begin(),
                         status.begin() + static_cast<ptrdiff_t>(std::min<SQLULEN>(processed, count)),
                         [](SQLUSMALLINT s) { return s == SQL_PARAM_ERROR; }))
        failure = detail::collectDiagnostics(SQL_HANDLE_STMT, stmt.get());
    // A driver gives one count for the whole array or one per set, each as a result of its own.
    int64_t changed = rc == SQL_NO_DATA ? 0 : -1;
    if (failure.empty() && rc != SQL_NO_DATA) {
        SQLLEN n = -1;
        if (detail::succeeded(SQLRowCount(stmt.get(), &n)) && n >= 0)
            changed = n;
        // Adds up one count per set: three sets of one row each give 1, then 2, then 3. The limit
        // ends the loop even if a driver never reports the last result.
        for (int results = 0; results < 1'000'000 && detail::succeeded(SQLMoreResults(stmt.get()));
             ++results) {
            n = -1;
            if (detail::succeeded(SQLRowCount(stmt.get(), &n)) && n >= 0)
                changed = std::max<int64_t>(changed, 0) + n;
        }
    }
    // Back to single sets for execute(); these buffers go now.
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    // The driver must not keep these addresses, as status and processed are gone when this method
    // returns.
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(stmt.get(), SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    SQLFreeStmt(stmt.get(), SQL_CLOSE);
    // Thrown only after the attributes are back to single sets, so the statement can be used again
    // after a failed batch.
    if (!failure.empty() || (rc != SQL_NO_DATA && !detail::succeeded(rc)))
        throw DbError(std::move(failure));
    return changed;
}

// Runs the collected sets and returns the rows changed in total, or -1 when the count of a chunk
// is not known.
int64_t Statement::executeBatch() {
    Impl& s = *impl_;
    s.requireOpen();
    closeCursor();
    const size_t sets = s.batchSets;
    const size_t width = s.params.size();
    struct Forget { // the sets go whatever happens
        Impl& s;
        ~Forget() {
            s.batch.clear();
            s.batchSets = 0;
            s.batchAffected = 0;
        }
    } forget{s};
    if (s.batch.empty()) { // run already by addBatch, or no parameters
        int64_t total = s.batchAffected;
        s.batchAffected = 0;
        // On SQLite, addBatch has run the sets, so running them again here would apply them twice.
        // Elsewhere a statement without parameters is simply executed once per set.
        const bool ranAlready = s.conn->dbms == Dbms::SQLite;
        for (size_t r = 0; width == 0 && !ranAlready && r < sets; ++r) {
            execute();
            total += std::max<int64_t>(s.rowsAffected, 0);
        }
        s.rowsAffected = total;
        return total;
    }
    // Limits the memory of the arrays, where each text takes the room of its column's longest:
    // 2500 sets go as 1000, 1000 and 500. Each chunk settles its column types and widths for
    // itself.
    constexpr size_t kChunk = 1000;
    int64_t total = 0;
    s.rowsAffected = -1;
    for (size_t first = 0; first < sets; first += kChunk) {
        const int64_t n = s.executeChunk(first, std::min(kChunk, sets - first));
        // Once one chunk's count is unknown the total stays -1, as a partial sum would look like a
        // full one.
        total = (n < 0 || total < 0) ? -1 : total + n;
    }
    s.rowsAffected = total;
    return total;
}

// Refers to the statement's own row, so its values change with the next call of next() or
// execute(); copy what has to last.
const Row& Statement::row() const {
    return impl_->row;
}

size_t Statement::columnCount() const {
    return impl_->row.size();
}

// Drops the rest of the result but keeps the prepared text and the bindings, so the statement can
// run again. Calling it with no cursor open does nothing.
void Statement::closeCursor() {
    Impl& s = *impl_;
    if (s.cursorOpen && s.stmt)
        SQLFreeStmt(s.stmt.get(), SQL_CLOSE);
    s.cursorOpen = false;
}

std::shared_ptr<const Row::Names> Row::noNames() {
    // No name is found in it, so nothing is ever written to its slots.
    static const std::shared_ptr<const Names> none = std::make_shared<const Names>();
    return none;
}

// Returns the index of a column, or -1. An exact match wins over one that differs in case. Lookups
// that succeed are remembered by the address of the text asked for, so a repeated row["Name"] in a
// loop skips the search.
int Row::find(std::string_view column) const {
    const auto& n = names_->list;
    // A slot: the address in the low 48 bits, the length and the index a byte each above; a text
    // is looked for in four slots from the one its address picks.
    const auto address = reinterpret_cast<uintptr_t>(column.data());
    // Names that differ only in case are not remembered, as the check of a slot ignores case and
    // could accept the wrong one. The other limits keep address, index and length within their
    // bits.
    const bool memorable = names_->distinct && address >> 48 == 0 && column.size() < 256 && n.size() < 256;
    constexpr size_t kProbes = 4;
    const size_t first = (address ^ (address >> 9) ^ column.size()) % Names::kSlots;
    const auto slot = [&](size_t probe) -> std::atomic<uint64_t>& {
        return names_->found[(first + probe) % Names::kSlots];
    };
    if (memorable) {
        for (size_t probe = 0; probe < kProbes; ++probe) {
            // Relaxed order is enough, as a slot is one self-contained word that is checked before
            // use.
            const uint64_t word = slot(probe).load(std::memory_order_relaxed);
            // Slots fill in probe order and are not emptied again, so a free one ends the search.
            if (word == 0)
                break;
            const size_t index = (word >> 48) & 0xFF;
            // The address alone proves nothing, since other text may lie there by now; comparing
            // the name itself makes a stale slot harmless.
            if ((word & 0xFFFF'FFFF'FFFF) == address && word >> 56 == column.size() && index < n.size() &&
                detail::equalsIgnoreCase(n[index], column))
                return static_cast<int>(index);
        }
    }
    int found = -1;
    for (size_t i = 0; i < n.size() && found < 0; ++i)
        if (n[i] == column)
            found = static_cast<int>(i);
    for (size_t i = 0; i < n.size() && found < 0; ++i)
        if (detail::equalsIgnoreCase(n[i], column))
            found = static_cast<int>(i);
    if (memorable && found >= 0) {
        // The first free slot of the four, else the first, which is taken over.
        size_t probe = 0;
        while (probe < kProbes && slot(probe).load(std::memory_order_relaxed) != 0)
            ++probe;
        // Index 2 and length 4 are stored as 2 << 48 and 4 << 56 above the address.
        slot(probe == kProbes ? 0 : probe)
            .store(address | static_cast<uint64_t>(found) << 48 | static_cast<uint64_t>(column.size()) << 56,
                   std::memory_order_relaxed);
    }
    return found;
}

// Throws for an unknown column; has() asks without throwing. The reference points into the row and
// so shares its lifetime.
const Value& Row::operator[](std::string_view column) const {
    const int i = find(column);
    if (i < 0)
        throw DbError("42S22", "no field " + std::string(column) + " in this result");
    return values_[static_cast<size_t>(i)];
}

bool Row::has(std::string_view column) const {
    return find(column) >= 0;
}

} // namespace platform::db
