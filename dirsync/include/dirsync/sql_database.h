// The sync service's named databases over platform/db: each database entry holds its connection
// settings and its connections; a connection creates its data source through the ODBC installer
// before it connects (the programs' driver names mapped by platform/db), runs statements with
// bounded retries of busy errors, ends transactions, and turns database errors into an error
// code, an error class and log lines. See docs/dirsync.md.
//
// Thread rules: each connection carries a lock that its users hold around every statement and
// transaction, so one connection is used by one thread at a time. The lists lock themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dirsync/directory_records.h"
#include "platform/db.h"
#include "platform/thread.h"

namespace dirsync {

class TVSSQLDatabase;
class TSQLDatabaseItem;

// Error classes: 2 the statement or the data is wrong, 3 a retry may help (busy, locked).
enum TSQLErrorClass : int32_t { secNone = 0, secStatement = 2, secBusy = 3 };

// The class of one diagnostic of an engine, 0 when it is neither.
int32_t ClassifyDiagnostic(platform::db::Dbms dbms, const platform::db::Diagnostic& d);

class TSQLDatabaseConnectionItem {
public:
    explicit TSQLDatabaseConnectionItem(TSQLDatabaseItem& database);
    ~TSQLDatabaseConnectionItem();
    TSQLDatabaseConnectionItem(const TSQLDatabaseConnectionItem&) = delete;
    TSQLDatabaseConnectionItem& operator=(const TSQLDatabaseConnectionItem&) = delete;

    platform::CriticalSection& Lock() const RETURN_CAPABILITY(lock_) { return lock_; }
    TSQLDatabaseItem& Database() const { return database_; }

    bool Connected() const;
    // 0 connected, else the error code.
    int32_t Connect();
    // Why the last Connect failed (the driver's or the trust check's words); empty after a success.
    // Under Lock().
    const std::string& ConnectError() const { return connectError_; }
    // 1 when disconnected now, 0 when still connected.
    int32_t Disconnect();

    // Runs a statement without a result; `status` 0 or the error code.
    void ExecSQL(const directory::TSQLStatement& sql, int32_t& status, int retries, std::string_view routine);
    // Opens a query; its rows stand in Query() until the next statement.
    void OpenSQL(const directory::TSQLStatement& sql, int32_t& status, int retries, std::string_view table);
    platform::db::Statement* Query() const { return query_.get(); }
    // Why the last ExecSQL or OpenSQL that failed failed (the driver's words). Under Lock().
    const std::string& StatementError() const { return statementError_; }

    // Starts a transaction; 0, or the error code.
    int32_t StartTransaction();
    // 1 committed, 2 rolled back.
    int32_t EndTransaction(bool commit);
    bool InTransaction() const;

    platform::db::Connection& Link() { return link_; }
    platform::db::Dbms Dbms() const;

    // The batch of new rows of one kind, kept with its prepared statement from one transaction to
    // the next while the connection stays; `insertInto` and `columns` make it the first time.
    // DropBatch after a failure, so that a batch in doubt is made afresh.
    platform::db::BatchInsert& Batch(int kind, const std::string& insertInto, size_t columns);
    void DropBatch(int kind) { batches_.erase(kind); }

    // Runs a change inside the caller's transaction through a statement prepared once (by its
    // text) while the connection stays, with no savepoint and no retry of its own: a failure
    // fails the caller's transaction, which is then redone record by record. 0, or the error code.
    int32_t ExecPrepared(const directory::TSQLStatement& sql, std::string_view routine);

private:
    // Runs `attempt` up to retries + 1 times while it fails with a busy error.
    void runWithRetries(const directory::TSQLStatement& sql, int32_t& status, int retries, bool open,
                        std::string_view name);

    mutable platform::CriticalSection lock_;
    TSQLDatabaseItem& database_;
    platform::db::Connection link_;
    std::unique_ptr<platform::db::Statement> query_;
    std::map<int, std::unique_ptr<platform::db::BatchInsert>>
        batches_; // their statements before link_ closes
    std::map<std::string, std::unique_ptr<platform::db::Statement>> prepared_; // the same
    std::string connectError_;
    std::string statementError_;
};

class TSQLDatabaseItem {
    TVSSQLDatabase& owner_;

public:
    TSQLDatabaseItem(TVSSQLDatabase& owner, std::string name) : owner_(owner), Name(std::move(name)) {}

    TVSSQLDatabase& Owner() const { return owner_; }
    // Creates a connection and adds it.
    TSQLDatabaseConnectionItem* AddConnection();
    TSQLDatabaseConnectionItem* Connection(size_t index) const;
    size_t ConnectionCount() const;

    const std::string Name;
    bool Disabled = true; // cleared by the owner when the registry's "Status" is "Open"
    std::string DriverName, ServerName, DatabaseName, Password, Login, DataSourceName;

private:
    mutable platform::CriticalSection lock_;
    std::vector<std::unique_ptr<TSQLDatabaseConnectionItem>> connections_ GUARDED_BY(lock_);
};

class TVSSQLDatabase {
public:
    TVSSQLDatabase();

    // The database of that name (exact comparison), or a new disabled one added at the end.
    TSQLDatabaseItem& FindOrAdd(const std::string& name);

    // Logs a database error and returns its error code; `errorClass` is set when an engine
    // diagnostic has a class. Never throws.
    int32_t ReportSQLError(const TSQLDatabaseConnectionItem* connection, const std::exception& e,
                           std::string_view routine, int32_t& errorClass);
    void Log(const std::string& text) const;

    // Texts of the wrapper (data sources, errors, statements); none when empty.
    std::function<void(const std::string& text)> OnLog;
    // The pause between two attempts of a busy statement; by default a sleep by the program clock.
    std::function<void(uint64_t ms)> Pause;
    // How long the engine itself waits on a lock before it reports busy (the wrapper's retries
    // wait the rest).
    uint64_t LockTimeoutMs = 1000;
    static constexpr uint64_t kBusyPauseMs = 500;

private:
    mutable platform::CriticalSection lock_;
    std::vector<std::unique_ptr<TSQLDatabaseItem>> databases_ GUARDED_BY(lock_);
};

} // namespace dirsync
