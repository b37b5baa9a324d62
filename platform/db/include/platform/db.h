// Database access over ODBC (unixODBC): connections, prepared statements with bound parameters,
// rows read by column name, transactions and diagnostics.
//
// Thread rules: a Connection and the Statements made on it are used by one thread at a time; they
// may be handed to another thread (through a post or invoke, which orders memory). Different
// connections may be used on different threads at the same time.
//
// SQL text is always fixed text: every value travels as a bound parameter ('?' or ':Name'), and
// names of tables and columns come from fixed text or from the catalogue (db_catalog.h, quoted
// with Connection::quoteIdentifier).
//
// Texts are 8-bit (Windows-1252) bytes in std::string. With a driver that takes bytes (SQLite)
// they are stored as they are; with a Unicode driver (PostgreSQL) they travel as UTF-16 under the
// byte-preserving Windows-1252 mapping (the five undefined bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D map
// to the C1 controls U+0081...), so every byte 1..255 survives a round trip and the server holds
// real Unicode text. A text parameter holding a NUL byte is refused with SQLSTATE 22021: neither
// driver stores it faithfully, and a cut-off text must not pass for success.
#pragma once

#include "platform/clock.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform::db {

// One diagnostic record of the driver manager or the driver.
struct Diagnostic {
    std::string sqlstate; // five characters, e.g. "08S01"
    int32_t nativeError = 0;
    std::string message;
};

// Every failure of this layer. Carries the diagnostic records in the order the driver gave them;
// errors raised by this layer itself carry one record with native error 0.
class DbError : public std::runtime_error {
public:
    explicit DbError(std::vector<Diagnostic> records);
    DbError(std::string sqlstate, std::string message, int32_t nativeError = 0);

    const std::vector<Diagnostic>& diagnostics() const { return records_; }
    // Of the first record.
    const std::string& sqlstate() const { return records_.front().sqlstate; }
    int32_t nativeError() const { return records_.front().nativeError; }

private:
    std::vector<Diagnostic> records_;
};

// A database file this program may not open: not a regular file (the driver would wait on a FIFO
// for ever), refused as root (another account may change what its name opens, docs/managers.md
// "What a manager trusts") or not readable and writable by this account. The message names the
// file, why, and what to do.
class DatabaseFileRefused : public DbError {
public:
    DatabaseFileRefused(std::string message, int32_t nativeError)
        : DbError("HY000", std::move(message), nativeError) {}
};

enum class ValueKind { Null, Text, Integer, Float, DateTime };

// A parameter or field value. Reading a NULL gives the empty text, 0 or 0.0; a value that cannot
// be read as the asked kind throws DbError (SQLSTATE 22018).
class Value {
public:
    Value() = default; // NULL
    Value(std::string text) : kind_(ValueKind::Text), text_(std::move(text)) {}
    Value(std::string_view text) : kind_(ValueKind::Text), text_(text) {}
    Value(const char* text) : kind_(ValueKind::Text), text_(text) {}
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) Value(T n)
        : kind_(ValueKind::Integer), integer_(static_cast<int64_t>(n)) {}
    Value(double x) : kind_(ValueKind::Float), real_(x) {}

    static Value dateTime(TDateTime t);
    // A NULL whose parameter is bound as the given kind (some servers want the type of a NULL).
    static Value null(ValueKind as = ValueKind::Null);

    ValueKind kind() const { return kind_; }
    bool isNull() const { return kind_ == ValueKind::Null; }
    // The kind a NULL parameter is bound as.
    ValueKind nullKind() const { return nullKind_; }

    std::string asText() const;
    // The text of a text value as it is held, without a copy; empty for every other kind.
    std::string_view heldText() const {
        return kind_ == ValueKind::Text ? std::string_view(text_) : std::string_view();
    }
    int64_t asInteger() const;
    double asFloat() const;
    TDateTime asDateTime() const;

    bool operator==(const Value&) const = default;

private:
    friend class Statement; // reads a field into the row's value, keeping its text's storage
    ValueKind kind_ = ValueKind::Null;
    ValueKind nullKind_ = ValueKind::Null;
    std::string text_;
    int64_t integer_ = 0;
    double real_ = 0.0;
};

// What a connection talks to; callers map error classes and dialect per DBMS.
enum class Dbms { SQLite, PostgreSQL, Other };

class Statement;

class Connection {
public:
    // Connects with an ODBC connection string ("DSN=...;UID=...", "DRIVER={...};Database=..."),
    // never prompting. Throws DbError.
    static Connection open(std::string connectionString);
    // Connects to a data source by name; an empty user or password is left out.
    static Connection openDsn(std::string_view dsn, std::string_view user = {},
                              std::string_view password = {});

    Connection();
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;
    ~Connection();

    // Disconnects; an open transaction is rolled back. Errors are swallowed.
    void close();
    bool isOpen() const;

    Dbms dbms() const;
    const std::string& dbmsName() const;

    // Prepares, binds `params` in order, executes and answers the rows changed (-1: unknown).
    int64_t execute(std::string_view sql, std::initializer_list<Value> params = {});

    // Outside a transaction every statement commits on its own. start turns that off until
    // commit or rollback. Starting twice throws (SQLSTATE 25000). A commit that fails leaves the
    // transaction open, to be rolled back; a rollback always ends it.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Quotes a table or column name taken from the catalogue for use in SQL text.
    std::string quoteIdentifier(std::string_view name) const;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Rolls back on destruction unless committed. Errors of that rollback are swallowed.
class Transaction {
public:
    explicit Transaction(Connection& c);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    Connection* connection_;
    bool active_ = true;
};

// A savepoint in the connection's transaction: the work done after it can be undone alone, the
// transaction's earlier work staying. Rolled back to on destruction unless released, so a writer
// that throws takes back only its own rows, and the transaction goes on. Savepoints nest. A
// savepoint ends with its transaction; using it after that, or releasing it while one made inside
// it is open, throws SQLSTATE 3B001. Their names are this layer's own text. Errors of the rollback
// on destruction are swallowed.
class Savepoint {
public:
    // SQLSTATE 25000 outside a transaction.
    explicit Savepoint(Connection& c);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    // Keeps the work since the savepoint as part of the transaction.
    void release();
    // Undoes the work since the savepoint, that of savepoints made inside it too (they end).
    void rollback();

private:
    // 1 for the outermost savepoint open, 0 when this one is over.
    size_t position() const;

    Connection* connection_;
    uint64_t id_ = 0;
};

// The current row of a statement. Names are matched ignoring ASCII letter case (a server may
// fold unquoted names to lower case).
class Row {
public:
    // Throws DbError (SQLSTATE 42S22) for a name the result does not have.
    const Value& operator[](std::string_view column) const;
    const Value& at(size_t index) const { return values_.at(index); }
    bool has(std::string_view column) const;
    size_t size() const { return values_.size(); }
    const std::vector<std::string>& names() const { return names_->list; }

private:
    friend class Statement;
    int find(std::string_view column) const;
    // The names of a result, shared by its rows and kept while a statement's results have the
    // same ones, and where the names asked for were found, by where the caller's text of a name
    // lies: the loaders ask for the same literals row after row, so each is looked for once. A
    // slot is one word (the text's address, its length and the index), read and written relaxed,
    // so that rows read on several threads stay free of races; it is only believed after the name
    // at its index matched, and only while no two names are the same ignoring case.
    struct Names {
        static constexpr size_t kSlots = 256;
        std::vector<std::string> list;
        bool distinct = true;
        mutable std::array<std::atomic<uint64_t>, kSlots> found{};
    };
    static std::shared_ptr<const Names> noNames(); // of a row before any result, shared
    std::shared_ptr<const Names> names_ = noNames();
    std::vector<Value> values_;
};

// A prepared statement. It can run any number of times: bind (again), execute, read.
// Parameters are '?' (by position from 1) or ':Name' (by name, every occurrence, ignoring case).
// A parameter that was never bound is NULL; bindings stay until replaced or cleared.
// When its connection closes first, every call that needs the server throws (SQLSTATE 08003).
class Statement {
public:
    Statement(Connection& c, std::string_view sql);
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    ~Statement();

    size_t parameterCount() const;
    void bind(size_t position, Value v);
    void bind(std::string_view name, Value v);
    void clearBindings();

    // Runs the statement. A query leaves its rows to be read with next().
    void execute();
    // Rows changed by the last execute or executeBatch (-1 when the driver does not know).
    int64_t rowsAffected() const;

    // Many runs at once: addBatch keeps the values bound now as one set, executeBatch sends the
    // sets to the server in chunks (array binding; one round trip per chunk where the driver can)
    // and forgets them. An in-process database (SQLite) has no round trips to save: there addBatch
    // runs the set at once, and throws if it fails. A failing set throws; the sets before it may
    // have run, so batch inside a transaction. executeBatch answers the rows changed by all sets.
    void addBatch();
    int64_t executeBatch();
    size_t batchSize() const;

    // Moves to the next row of the result; false after the last one (the result is then closed).
    bool next();
    const Row& row() const;
    const Value& operator[](std::string_view column) const { return row()[column]; }
    size_t columnCount() const;
    // Closes an unfinished result so the statement can run again; done by execute() itself.
    void closeCursor();

    struct Impl;

private:
    friend class Catalog;
    // An unprepared statement for a catalogue call; adopt() reads the result it opened.
    Statement(Connection& c, std::nullptr_t);
    void* handle() const;
    void adoptResult();

    std::unique_ptr<Impl> impl_;
};

// Rows into one table many at a time: the path of loaders and savers. The statement text is fixed
// and every value travels as a bound parameter. On SQLite rows go as statements of many rows
// ("VALUES (?, ?), (?, ?), ..."), one execute for each: an execute costs more than the row it
// inserts. On PostgreSQL, whose driver sends arrays of parameter sets (Statement::addBatch) one set
// per round trip, each column of a statement's rows travels as one array parameter ("SELECT * FROM
// unnest(?::integer[], ...)", typed as the table's columns); an `insertInto` of another form takes
// the statements of many rows there too. Run it inside a transaction: a failing statement throws,
// and rows before it may be stored.
class BatchInsert {
public:
    // `insertInto` is "INSERT INTO <table> (<column>, ...)" from fixed text or quoted catalogue
    // names; every row has `columns` values (at most kParameters). `rowsPerStatement` 0 takes
    // kRowsPerStatement; either is lowered to keep a statement within kParameters.
    BatchInsert(Connection& c, std::string_view insertInto, size_t columns, size_t rowsPerStatement = 0);
    ~BatchInsert(); // rows not yet sent are dropped
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;

    // Adds one row of exactly `columns` values (SQLSTATE 07002 otherwise); a full statement's
    // worth of rows is sent at once.
    void add(std::initializer_list<Value> row);
    void add(std::vector<Value> row);
    // Sends the rows that wait; answers the rows inserted since construction.
    int64_t finish();
    size_t rowsPerStatement() const { return perStatement_; }

    // Rows a statement holds by default, and the most parameters it takes (the PostgreSQL driver
    // refuses to prepare a statement of 8,000).
    static constexpr size_t kRowsPerStatement = 1000;
    static constexpr size_t kParameters = 4096;

private:
    struct Target {
        std::string table;
        std::vector<std::string> columns;
    };
    static std::optional<Target> parseTarget(std::string_view sql);
    void send(size_t rows);
    bool prepareArrays();
    void sendArrays(size_t rows);

    Connection* connection_;
    std::string insertInto_;
    size_t columns_;
    size_t perStatement_;
    std::unique_ptr<Statement> full_; // the statement of perStatement_ rows, prepared when first needed
    std::vector<Value> pending_;      // values of the rows not yet sent, row after row
    int64_t inserted_ = 0;
    std::optional<Target> target_; // the table and columns, where rows go as column arrays
};

} // namespace platform::db
