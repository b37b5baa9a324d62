/*
 * Runs SQL over ODBC connections for named databases and turns driver exceptions into status
 * numbers. TVSSQLDatabase owns the database items, each item owns its connections, and a
 * connection reaches back to its owner for logging, error reporting and the pause between retries.
 * ClassifyDiagnostic decides whether an error is a passing lock conflict or the statement's own
 * fault, and runWithRetries repeats a statement only for the former. A connection holds one open
 * result at a time in query_, and its statements must be gone before its link is closed.
 */
#include "dirsync/sql_database.h"

#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/db_install.h"
#include "platform/log_text.h"
#include "platform/text.h"
#include "serverlink/trace_log.h"

namespace dirsync {

namespace db = platform::db;
using serverlink::TraceFields;

// SQLite is judged by its native error number, every other engine by SQLSTATE. That includes a
// connection that is not open, whose type is reported as Other.
int32_t ClassifyDiagnostic(db::Dbms dbms, const db::Diagnostic& d) {
    if (dbms == db::Dbms::SQLite) {
        // Extended codes keep the primary code in the low byte: 517 is 2 * 256 + 5 and counts as
        // busy, 2067 is 8 * 256 + 19 and counts as a constraint.
        switch (d.nativeError & 0xFF) { // the primary result code of an extended one
        case 5:                         // busy
        case 6:                         // locked
            return secBusy;
        case 1:  // the statement (a missing table, a syntax error)
        case 18: // too big
        case 19: // constraint
        case 20: // type mismatch
        case 25: // out of range
            return secStatement;
        default:
            return secNone;
        }
    }
    const std::string& s = d.sqlstate;
    // Compared as whole codes, so other members of class 40 or 55 are not retried. The test below
    // goes by the two-character class instead: 23505 falls under 23 and is the statement's fault.
    if (s == "55P03" || s == "40001" || s == "40P01" || s == "57014")
        return secBusy; // lock not available, serialisation failure, deadlock, cancelled wait
    if (s.rfind("23", 0) == 0 || s.rfind("42", 0) == 0 || s.rfind("22", 0) == 0)
        return secStatement; // constraint, syntax or missing object, data
    return secNone;
}

// --- wrapper ---

TVSSQLDatabase::TVSSQLDatabase() {
    // Sleeps until the tick count reaches the target and sleeps again if woken early. With a
    // manual clock it polls every millisecond, so the pause ends only once something else moves
    // the clock on.
    Pause = [](uint64_t ms) {
        const uint64_t until = platform::tickCount() + ms;
        for (uint64_t now = platform::tickCount(); now < until; now = platform::tickCount())
            std::this_thread::sleep_for(std::chrono::milliseconds(
                platform::clock().isManual() ? 1 : until - now)); // a manual clock moves without telling
    };
}

// Names are compared exactly. The items are held by pointer, so a reference returned earlier stays
// valid when the list grows.
TSQLDatabaseItem& TVSSQLDatabase::FindOrAdd(const std::string& name) {
    platform::Locker hold(lock_);
    for (auto& d : databases_)
        if (d->Name == name)
            return *d;
    databases_.push_back(std::make_unique<TSQLDatabaseItem>(*this, name));
    return *databases_.back();
}

void TVSSQLDatabase::Log(const std::string& text) const {
    if (OnLog)
        OnLog(text);
}

// Never returns 0, so callers can use the result as a failure status. The first diagnostic that
// can be classified supplies it, with -1 in place of a native error of 0; failing that, the first
// non-zero native error is used, and otherwise -1. errorClass is written only when a diagnostic is
// recognised, so callers set it beforehand.
int32_t TVSSQLDatabase::ReportSQLError(const TSQLDatabaseConnectionItem* connection, const std::exception& e,
                                       std::string_view routine, int32_t& errorClass) {
    int32_t result = 0;
    try {
        const auto* dbError = dynamic_cast<const db::DbError*>(&e);
        const db::Dbms dbms = connection ? connection->Dbms() : db::Dbms::Other;
        if (dbError) {
            for (const db::Diagnostic& d : dbError->diagnostics())
                if (const int32_t c = ClassifyDiagnostic(dbms, d); c != secNone) {
                    errorClass = c;
                    result = d.nativeError != 0 ? d.nativeError : -1;
                    break;
                }
        }
        Log(TraceFields(
            {"SQL.Exception(" + std::string(routine) + ")", "Exception", platform::logEscape(e.what())}));
        if (dbError) {
            int index = 0;
            for (const db::Diagnostic& d : dbError->diagnostics()) {
                if (result == 0)
                    result = d.nativeError;
                Log(TraceFields({"SQL.SubError[" + std::to_string(index++) + "]",
                                 "EC:" + std::to_string(d.nativeError),
                                 "Msg:" + platform::logEscape(d.message), "Cat:" + d.sqlstate.substr(0, 2),
                                 "Native:" + std::to_string(d.nativeError), "SC:" + d.sqlstate}));
            }
        }
    } catch (...) {
    }
    return result == 0 ? -1 : result;
}

// --- database entries ---

TSQLDatabaseConnectionItem* TSQLDatabaseItem::AddConnection() {
    platform::Locker hold(lock_);
    connections_.push_back(std::make_unique<TSQLDatabaseConnectionItem>(*this));
    return connections_.back().get();
}

TSQLDatabaseConnectionItem* TSQLDatabaseItem::Connection(size_t index) const {
    platform::Locker hold(lock_);
    return index < connections_.size() ? connections_[index].get() : nullptr;
}

size_t TSQLDatabaseItem::ConnectionCount() const {
    platform::Locker hold(lock_);
    return connections_.size();
}

// --- connections ---

TSQLDatabaseConnectionItem::TSQLDatabaseConnectionItem(TSQLDatabaseItem& database) : database_(database) {}

// Everything that was built on link_ is released before link_ itself is closed. Disconnect keeps
// the same order.
TSQLDatabaseConnectionItem::~TSQLDatabaseConnectionItem() {
    query_.reset();
    batches_.clear();
    prepared_.clear();
    link_.close();
}

// One batch is kept per kind until Disconnect. insertInto and columns count only on the first call
// for a kind and are ignored afterwards, so a kind must always stand for the same table and
// columns.
platform::db::BatchInsert& TSQLDatabaseConnectionItem::Batch(int kind, const std::string& insertInto,
                                                             size_t columns) {
    std::unique_ptr<platform::db::BatchInsert>& b = batches_[kind];
    if (!b)
        b = std::make_unique<platform::db::BatchInsert>(link_, insertInto, columns);
    return *b;
}

// Keeps the prepared statement under its exact text, so repeated calls differing only in
// parameters reuse it. There is no retry here: the first failure is returned as a non-zero status.
int32_t TSQLDatabaseConnectionItem::ExecPrepared(const directory::TSQLStatement& sql,
                                                 std::string_view routine) {
    query_.reset();
    try {
        std::unique_ptr<db::Statement>& st = prepared_[sql.Text];
        if (!st)
            st = std::make_unique<db::Statement>(link_, sql.Text);
        // ODBC numbers parameters from 1, so the first value is bound at position 1.
        size_t position = 1;
        for (const db::Value& v : sql.Params)
            st->bind(position++, v);
        st->execute();
        return 0;
    } catch (const std::exception& e) {
        prepared_.erase(sql.Text); // a statement in doubt is prepared afresh
        int32_t errorClass = 0;
        const int32_t status = database_.Owner().ReportSQLError(this, e, routine, errorClass);
        database_.Owner().Log(TraceFields({"TSQLConnection.ExecSQL", "Exception",
                                           platform::logEscape(e.what()), platform::logEscape(sql.Text)}));
        return status;
    }
}

bool TSQLDatabaseConnectionItem::Connected() const {
    return link_.isOpen();
}

db::Dbms TSQLDatabaseConnectionItem::Dbms() const {
    return link_.isOpen() ? link_.dbms() : db::Dbms::Other;
}

// Returns 0 when connected, including when it already was, and otherwise the reported error. With
// a data source name the source is created first and then opened; without one only an SQLite file
// is accepted.
int32_t TSQLDatabaseConnectionItem::Connect() {
    if (Connected())
        return 0;
    TSQLDatabaseItem& d = database_;
    TVSSQLDatabase& owner = d.Owner();
    int32_t result = 0;
    try {
        if (!d.DataSourceName.empty()) {
            // The installer expects attributes that each end in a null character, with one more
            // null after the last: DSN=a, null, DBQ=b, null, null. A server name selects DATABASE
            // for the database, its absence DBQ.
            std::string list = "DSN=" + d.DataSourceName + '\0';
            if (!d.ServerName.empty())
                list += "DATABASE=" + d.DatabaseName + '\0';
            else if (!d.DatabaseName.empty())
                list += "DBQ=" + d.DatabaseName + '\0';
            if (!d.ServerName.empty())
                list += "SERVER=" + d.ServerName + '\0';
            if (!d.ServerName.empty() && platform::trim(d.Login).empty())
                list += std::string("Trusted_Connection=YES") + '\0';
            // The engine waits on a lock for a short while only; the busy retries wait the rest.
            const db::DriverMapping* m = db::mapDriver(d.DriverName);
            if (m && m->dbms == db::Dbms::SQLite)
                list += "Timeout=" + std::to_string(owner.LockTimeoutMs) + '\0';
            list += '\0';
            const bool made =
                db::DataSources::configDataSource(db::InstallerRequest::AddDsn, d.DriverName, list);
            // A failed creation is only logged and the open is tried regardless, so a data source
            // that already exists can still serve.
            owner.Log(
                TraceFields({made ? "ODBC DataSource Creation success" : "ODBC DataSource Creation failure",
                             platform::logEscape(d.DataSourceName)}));
            link_ = db::Connection::openDsn(d.DataSourceName, d.Login, d.Password);
        } else {
            // Without a data source only a database file can be named.
            const db::DriverMapping* m = db::mapDriver(d.DriverName);
            // The exception is caught below like one from the driver, so this case also ends up in
            // connectError_ and in the log.
            if (!m || m->dbms != db::Dbms::SQLite)
                throw db::DbError("IM002", "no data source named for " + d.Name);
            link_ = db::Connection::open(db::sqliteConnectionString(db::databaseFilePath(d.DatabaseName)) +
                                         ";Timeout=" + std::to_string(owner.LockTimeoutMs));
        }
        if (link_.dbms() == db::Dbms::PostgreSQL)
            link_.execute("SET lock_timeout = " + std::to_string(owner.LockTimeoutMs));
        connectError_.clear();
    } catch (const db::DbError& e) {
        connectError_ = e.what();
        int32_t errorClass = 0;
        result = owner.ReportSQLError(this, e, "SQL Connection", errorClass);
    }
    return Connected() ? 0 : result;
}

// The result reads the other way round from Connect: 1 means the link is closed, also when it was
// closed before, and 0 means it is still open.
int32_t TSQLDatabaseConnectionItem::Disconnect() {
    if (!Connected())
        return 1;
    query_.reset();
    batches_.clear();
    prepared_.clear();
    link_.close(); // errors are swallowed there
    return Connected() ? 0 : 1;
}

// Repeats a statement while it fails with secBusy, at most retries times after the first attempt:
// retries of 3 allows 4 attempts and 3 pauses, and 0 allows one attempt. Any other error ends the
// loop at once. status holds the outcome of the last attempt.
void TSQLDatabaseConnectionItem::runWithRetries(const directory::TSQLStatement& sql, int32_t& status,
                                                int retries, bool open, std::string_view name) {
    TVSSQLDatabase& owner = database_.Owner();
    // Drops the result of the previous OpenSQL, so its rows must be read before another statement
    // is run on this connection.
    query_.reset();
    status = 0;
    for (int attempt = 0;; ++attempt) {
        try {
            // Inside a transaction an attempt has a savepoint of its own: a failed statement
            // leaves the transaction usable for the next attempt on every engine.
            std::optional<db::Savepoint> point;
            if (!open && link_.inTransaction())
                point.emplace(link_);
            // Prepared and bound anew on each attempt, so nothing of a failed statement is carried
            // into the next one.
            auto st = std::make_unique<db::Statement>(link_, sql.Text);
            size_t position = 1;
            for (const db::Value& v : sql.Params)
                st->bind(position++, v);
            st->execute();
            if (point)
                point->release();
            if (open) {
                // Kept only after a successful execute, so after a failed OpenSQL query_ is empty
                // and not left at an older result.
                query_ = std::move(st);
                owner.Log(TraceFields(
                    {std::string(name), "Fetch", "Update Success", platform::logEscape(sql.Text)}));
            }
            status = 0;
            return;
        } catch (const std::exception& e) {
            int32_t errorClass = 0;
            status = owner.ReportSQLError(this, e, open ? name : std::string_view("TSQLConnection.ExecSQL"),
                                          errorClass);
            // By now the unwinding has already destroyed the attempt's statement and savepoint, so
            // neither is held during the pause.
            if (errorClass == secBusy && attempt < retries) {
                owner.Pause(TVSSQLDatabase::kBusyPauseMs);
                continue;
            }
            statementError_ = e.what();
            if (open)
                owner.Log(TraceFields(
                    {std::string(name), "Fetch", "Update Failed", platform::logEscape(sql.Text)}));
            else
                owner.Log(TraceFields({"TSQLConnection.ExecSQL", "Exception", platform::logEscape(e.what()),
                                       platform::logEscape(sql.Text)}));
            return;
        }
    }
}

void TSQLDatabaseConnectionItem::ExecSQL(const directory::TSQLStatement& sql, int32_t& status, int retries,
                                         std::string_view routine) {
    runWithRetries(sql, status, retries, false, routine);
}

void TSQLDatabaseConnectionItem::OpenSQL(const directory::TSQLStatement& sql, int32_t& status, int retries,
                                         std::string_view table) {
    runWithRetries(sql, status, retries, true, table);
}

int32_t TSQLDatabaseConnectionItem::StartTransaction() {
    try {
        link_.startTransaction();
        return 0;
    } catch (const std::exception& e) {
        int32_t errorClass = 0;
        return database_.Owner().ReportSQLError(this, e, "StartTransaction", errorClass);
    }
}

bool TSQLDatabaseConnectionItem::InTransaction() const {
    return link_.inTransaction();
}

// Returns 1 for committed and 2 for rolled back. Without an open transaction it returns the code
// for what was asked. A commit that throws is followed by a rollback and gives 2, so callers must
// check the result even after asking for a commit.
int32_t TSQLDatabaseConnectionItem::EndTransaction(bool commit) {
    query_.reset();
    if (!link_.inTransaction())
        return commit ? 1 : 2;
    try {
        if (!commit) {
            link_.rollback();
            return 2;
        }
        link_.commit();
        return 1;
    } catch (const std::exception& e) {
        int32_t errorClass = 0;
        database_.Owner().ReportSQLError(this, e, "EndTransaction", errorClass);
        // A failing rollback is ignored: the commit error has been reported already, and the
        // answer is 2 either way.
        try {
            link_.rollback();
        } catch (...) {
        }
        return 2;
    }
}

} // namespace dirsync
