// The administration program's SQL layer: an environment that owns the three logical databases
// (configuration, the unused second one, logging), each with its connection settings and its open
// connections; the conventions every table loader and writer follows; and the unique reference
// allocator of the logging database's Unique_Numbers row. See docs/admin.md.
//
// Connections go to a data source by name (platform::db::Connection::openDsn), never through a
// connection text built here. Every value is a bound parameter; the few names put into SQL text
// come from fixed tables, quoted by Connection::quoteIdentifier. Failures are answered as values
// (false, Failed true) and their lines go through OnMessage; nothing shows a dialog.
//
// Main thread only, one load or save at a time; two environments may be used on two threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db.h"

namespace admin {

class TSQLConnection;
class TSQLDatabase;

// The Tag of the progress messages.
inline constexpr const char* kProgressTag = "VSQDX";
// The reference of an allocation that got none.
inline constexpr const char* kUniqueFailed = "UNIQUE_FAILED";

// The message hook: a text, a tag and a value.
using SQLMessageHandler = std::function<void(const std::string& text, const std::string& tag, int32_t value)>;

class TSQLEnvironment {
public:
    // Creates the databases "QDX", "MITEL" and "LOG", in that order; OnMessage empty.
    TSQLEnvironment();
    ~TSQLEnvironment();
    TSQLEnvironment(const TSQLEnvironment&) = delete;
    TSQLEnvironment& operator=(const TSQLEnvironment&) = delete;

    TSQLDatabase& ConfigDB() { return *Databases[0]; }
    TSQLDatabase& MitelDB() { return *Databases[1]; }
    TSQLDatabase& LogDB() { return *Databases[2]; }
    // The last database whose DatabaseName is `name` exactly, or none.
    TSQLDatabase* FindByDatabaseName(const std::string& name) const;

    // Sends a line through OnMessage, when set.
    void SendMessage(const std::string& text, const std::string& tag = {}, int32_t value = 0) const;
    // Sends "SQL Error: " with the error's message, then for each diagnostic record its lines
    // ("SQL SUB Error : " I, "...Message=", "...ErrorCode=", "...Category=", "...NativeError=",
    // "...SubCode=" and a line of 36 dots); answers the native error of the first record.
    int32_t HandleError(const platform::db::DbError& error) const;

    std::vector<std::unique_ptr<TSQLDatabase>> Databases;
    SQLMessageHandler OnMessage;
};

// One logical database: its settings, filled by the caller before the first connection, and its
// open connections.
class TSQLDatabase {
public:
    TSQLDatabase(TSQLEnvironment& environment, std::string logicalName);
    ~TSQLDatabase();
    TSQLDatabase(const TSQLDatabase&) = delete;
    TSQLDatabase& operator=(const TSQLDatabase&) = delete;

    // A new disconnected connection, kept in the list until removed.
    TSQLConnection& AddConnection();
    // Takes it out of the list (when there) and frees it, which disconnects it.
    void RemoveConnection(TSQLConnection* connection);
    void FreeAll();
    size_t ConnectionCount() const { return connections_.size(); }

    TSQLEnvironment& Environment() const { return environment_; }

    const std::string LogicalName;
    std::string DriverName, ServerName, DSN, DatabaseName;
    std::string Password, UserName;
    // Why the last open of a connection failed when the database file itself is refused (names
    // the file and what to do); empty after a success or any other failure.
    std::string RefusedFile;

private:
    TSQLEnvironment& environment_;
    std::vector<std::unique_ptr<TSQLConnection>> connections_;
};

// One link to a database, for one load or save.
class TSQLConnection {
public:
    explicit TSQLConnection(TSQLDatabase& database);
    ~TSQLConnection();
    TSQLConnection(const TSQLConnection&) = delete;
    TSQLConnection& operator=(const TSQLConnection&) = delete;

    // True when the link is or becomes connected to the database's data source with its user
    // and password; a failure goes to HandleError.
    bool Open();
    bool IsConnected() const { return link_.isOpen(); }
    // True when the link is or becomes disconnected.
    bool Close();

    // Unique among the live connections of the process.
    uint64_t Id() const { return id_; }
    TSQLDatabase& Database() const { return database_; }
    TSQLEnvironment& Environment() const { return database_.Environment(); }
    // The open link (for the loaders and writers).
    platform::db::Connection& Link() { return link_; }

    // Increments the counter of `kind` in Unique_Numbers and reads it back with its prefix, in
    // one transaction. Failed false when that ran; Reference the prefix and the counter padded
    // (PadLeftWith, 6 digits, or 9 without a prefix), or "UNIQUE_FAILED" when the row is missing,
    // the kind has no columns or the statements failed. The counter never gives a reserved
    // reference (ReservedUniqueCount) nor one at or below `highestHeld(prefix)`, the highest
    // number that rows already hold: it moves past them in the same transaction. A failing
    // `highestHeld` (a DbError) fails the allocation.
    void AllocateUniqueRef(int kind, bool& Failed, std::string& Reference,
                           const std::function<int64_t(const std::string& prefix)>& highestHeld = {});
    // Proves that Unique_Numbers can be read.
    void ReadUniqueNumbers(bool& Failed);

private:
    TSQLDatabase& database_;
    uint64_t id_;
    platform::db::Connection link_;
};

// The counter and prefix columns of a kind of reference; both empty for a kind without them.
struct UniqueColumns {
    std::string_view counter, prefix;
};
UniqueColumns UniqueNumberColumns(int kind);

// The table and column of the configuration database whose rows hold references of a kind.
struct UniqueHolder {
    std::string_view table, column;
};
std::vector<UniqueHolder> UniqueRefHolders(int kind);
// How many of a kind's first numbers the program keeps for rows it never makes itself: the
// service queue "QUE000001" and the built-in break-hours templates "OHT000001" and "OHT000002".
int64_t ReservedUniqueCount(int kind);
// The highest number after `prefix` that a row of the configuration database holds in a column
// of the kind (UniqueRefHolders); 0 when none does. References whose rest is not all digits are
// passed over.
int64_t HighestHeldNumber(platform::db::Connection& config, int kind, const std::string& prefix);
// Raises each counter of the logging database's Unique_Numbers row to the reserved numbers and
// the highest number the configuration database's rows hold, so that the counters agree with
// rows written without the allocator (a site loaded by a script).
void RaiseUniqueCounters(platform::db::Connection& config, platform::db::Connection& log);

// `text` preceded by `fill` up to `width` characters; unchanged when it is as long already.
std::string PadLeftWith(std::string_view text, size_t width, char fill);

// ---- Column conversions of the loaders ----

// A text column into a text[N] field: cut to 255, then to `width` characters; NULL is empty.
std::string TextColumn(const platform::db::Value& value, size_t width);
// An integer column: NULL is 0.
int32_t IntegerColumn(const platform::db::Value& value);
// An indicator column: StrToBoolean of its text; NULL is false.
bool FlagColumn(const platform::db::Value& value);

// ---- The loader and writer conventions ----

// A loader: Failed true, the progress message, then `select` with `params` and `onRow` for each
// row, then Failed false. A database error goes to HandleError and leaves Failed true (the rows
// taken before it stay taken); other exceptions pass on.
void RunTableLoader(TSQLConnection& connection, const std::string& progress, std::string_view select,
                    std::initializer_list<platform::db::Value> params,
                    const std::function<void(const platform::db::Row&)>& onRow, bool& Failed);

// What a writer deletes and inserts.
struct TableWrite {
    // The writer's routine, for its operation log lines ("WriteSkillDetails").
    std::string routine;
    // None sent when empty.
    std::string progress;
    // The DELETE of the rows it owns, with its parameters; none when empty.
    std::string deleteSql;
    std::vector<platform::db::Value> deleteParams;
    // "INSERT INTO <table> (<column>, ...)" of fixed text, and the rows, each one value a column.
    std::string insertInto;
    size_t columns = 0;
    std::vector<std::vector<platform::db::Value>> rows;
    // For a writer whose rows must be read before it knows which it owns: runs in place of
    // deleteSql.
    std::function<void(platform::db::Connection&)> deleteRows = nullptr;
    // Tables written after this one in the same transaction (their routine and progress unused),
    // for a writer of tables that change together.
    std::vector<TableWrite> more = {};
};

// Where a writer's work goes: its own transaction, or, while the link already has one open (the
// transaction of a save of the SQL master), a savepoint of that one, so that a failure takes back
// this writer's rows alone and leaves the save's transaction usable. Leaving without commit()
// takes the work back.
class WriterScope {
public:
    explicit WriterScope(platform::db::Connection& link);
    WriterScope(const WriterScope&) = delete;
    WriterScope& operator=(const WriterScope&) = delete;
    // Commits the own transaction, or keeps the work in the save's.
    void commit();
    // True inside a save's transaction: nothing is committed here.
    bool Joined() const { return savepoint_.has_value(); }

private:
    std::optional<platform::db::Transaction> transaction_;
    std::optional<platform::db::Savepoint> savepoint_;
};

// A writer's success line: "<routine>() : Date/Time(...)", or, inside a save's transaction (whose
// owner logs how the save ends), "<routine>() : Written in the save's transaction. Date/Time(...)".
std::string WriterDoneLine(const std::string& routine, bool joined);

// A writer: Failed true and the progress message; in one WriterScope the DELETE and the rows by
// platform::db::BatchInsert; commit, Failed false and the line "<routine>() : Date/Time(...)".
// On a failure the transaction is rolled back (the table as it was), Failed stays true, a
// database error goes to HandleError, and the failure line is written ("<routine>() : Exception :
// EDBEngineError. Date/Time(...)", or with the message of another error).
void RunTableWriter(TSQLConnection& connection, const TableWrite& write, bool& Failed);
// A writer of a save whose writers share one transaction (the SQL master's), so that a table and
// the table that goes with it change together or not at all: as above, but inside `transaction`,
// which must be the one open on the connection's link, and under a savepoint of it, so that a
// failure takes back this writer's rows alone and leaves the transaction usable. Nothing is
// committed here, so the success line is "<routine>() : Written in the save's transaction.
// Date/Time(...)": the owner of the transaction logs whether the save was committed.
void RunTableWriter(TSQLConnection& connection, platform::db::Transaction& transaction,
                    const TableWrite& write, bool& Failed);

// The date and time of the operation log lines: "dd/mm/yyyy hh:mm:ss", local time.
std::string LogDateTime();
// Writes a line to the context's operation log, when there is one.
void WriteOpLogLine(const std::string& line);

} // namespace admin
