// The SQL wrapper on both engines: busy statements retried on the program clock, other errors
// not retried, error codes and classes from the engines' diagnostics.
#include "sync_db_fixture.h"

#include <gmock/gmock.h>

#include "running_clock.h"

namespace dirsync::testing {
namespace {

class SqlDatabase : public SyncDbTest {
protected:
    // A connection of the wrapper to the configuration database, with a table of one row.
    TSQLDatabaseConnectionItem& open() {
        TSQLDatabaseItem& d = sql_.FindOrAdd("Static Configuration");
        const TDatabaseInstance& i = settings_.Databases.Configuration;
        d.DriverName = i.Driver;
        d.ServerName = i.Server;
        d.DatabaseName = i.Database;
        d.Login = i.Login;
        d.DataSourceName = i.DataSourceName;
        d.Disabled = false;
        sql_.LockTimeoutMs = 50;
        sql_.OnLog = [this](const std::string& text) {
            std::lock_guard hold(mutex_);
            logs_.push_back(text);
            ticks_.push_back(platform::tickCount());
        };
        TSQLDatabaseConnectionItem* c = d.AddConnection();
        EXPECT_EQ(c->Connect(), 0);
        connect(1).execute("CREATE TABLE Counters (Id INTEGER PRIMARY KEY, N INTEGER)");
        connect(1).execute("INSERT INTO Counters (Id, N) VALUES (1, 0)");
        return *c;
    }

    // The clock times of the wrapper's error lines.
    std::vector<uint64_t> errorTicks() {
        std::lock_guard hold(mutex_);
        std::vector<uint64_t> out;
        for (size_t i = 0; i < logs_.size(); ++i)
            if (logs_[i].find("SQL.Exception(") != std::string::npos)
                out.push_back(ticks_[i]);
        return out;
    }

    TVSSQLDatabase sql_;
    std::vector<uint64_t> ticks_;
};

TEST_P(SqlDatabase, ABusyStatementIsTriedElevenTimesHalfASecondApart) {
    TSQLDatabaseConnectionItem& c = open();
    db::Connection holder = connect(1);
    holder.startTransaction();
    holder.execute("UPDATE Counters SET N = N + 1 WHERE Id = ?", {1});

    admin::testing::RunningClock clock; // the pauses pass at once
    int32_t status = 0;
    c.ExecSQL({"UPDATE Counters SET N = N + 10 WHERE Id = ?", {1}}, status, 10, "Test");
    holder.rollback();
    const std::vector<uint64_t> ticks = errorTicks();
    ASSERT_EQ(ticks.size(), 11u);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i] - ticks[i - 1], TVSSQLDatabase::kBusyPauseMs) << i;
    // The last error's code: the engine's native busy code (SQLite) or the driver's.
    EXPECT_NE(status, 0);
    if (!postgres()) {
        EXPECT_EQ(status, 5);
    }
    // Free again, the statement runs.
    c.ExecSQL({"UPDATE Counters SET N = N + 10 WHERE Id = ?", {1}}, status, 10, "Test");
    EXPECT_EQ(status, 0);
}

TEST_P(SqlDatabase, AKeyViolationIsNotRetried) {
    TSQLDatabaseConnectionItem& c = open();
    int32_t status = 0;
    c.ExecSQL({"INSERT INTO Counters (Id, N) VALUES (?, ?)", {1, 5}}, status, 10, "Test");
    EXPECT_NE(status, 0);
    EXPECT_EQ(errorTicks().size(), 1u);
    // A query of a missing table fails the same way, and leaves no result.
    c.OpenSQL({"SELECT * FROM No_Such_Table", {}}, status, 10, "No_Such_Table");
    EXPECT_NE(status, 0);
    EXPECT_EQ(c.Query(), nullptr);
    EXPECT_EQ(errorTicks().size(), 2u);
}

TEST_P(SqlDatabase, ErrorsWithoutAnEngineCodeGiveMinusOne) {
    TSQLDatabaseConnectionItem& c = open();
    int32_t errorClass = 7;
    EXPECT_EQ(sql_.ReportSQLError(&c, std::runtime_error("plain"), "Test", errorClass), -1);
    EXPECT_EQ(sql_.ReportSQLError(&c, db::DbError("08003", "not connected"), "Test", errorClass), -1);
    EXPECT_EQ(errorClass, 7); // neither has a class
    // A transaction rolled back ends with 2, a committed one with 1.
    ASSERT_EQ(c.StartTransaction(), 0);
    int32_t status = 0;
    c.ExecSQL({"UPDATE Counters SET N = ? WHERE Id = ?", {42, 1}}, status, 2, "Test");
    EXPECT_EQ(c.EndTransaction(false), 2);
    EXPECT_EQ(value(1, "SELECT N FROM Counters"), "0");
    ASSERT_EQ(c.StartTransaction(), 0);
    c.ExecSQL({"UPDATE Counters SET N = ? WHERE Id = ?", {42, 1}}, status, 2, "Test");
    EXPECT_EQ(c.EndTransaction(true), 1);
    EXPECT_EQ(value(1, "SELECT N FROM Counters"), "42");
    EXPECT_EQ(c.Disconnect(), 1);
    EXPECT_FALSE(c.Connected());
}

INSTANTIATE_TEST_SUITE_P(Engines, SqlDatabase, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         admin::testing::engineName);

TEST(SqlErrorClasses, EachEnginesBusyAndStatementCodes) {
    struct Case {
        db::Dbms dbms;
        const char* sqlstate;
        int32_t native;
        int32_t errorClass;
    } cases[] = {
        {db::Dbms::SQLite, "HY000", 5, secBusy},          {db::Dbms::SQLite, "HY000", 6, secBusy},
        {db::Dbms::SQLite, "HY000", 261, secBusy},        {db::Dbms::SQLite, "23000", 19, secStatement},
        {db::Dbms::SQLite, "HY000", 1, secStatement},     {db::Dbms::SQLite, "HY000", 0, secNone},
        {db::Dbms::SQLite, "HY000", 14, secNone},         {db::Dbms::PostgreSQL, "55P03", 7, secBusy},
        {db::Dbms::PostgreSQL, "40P01", 7, secBusy},      {db::Dbms::PostgreSQL, "40001", 7, secBusy},
        {db::Dbms::PostgreSQL, "23505", 7, secStatement}, {db::Dbms::PostgreSQL, "42P01", 7, secStatement},
        {db::Dbms::PostgreSQL, "22021", 0, secStatement}, {db::Dbms::PostgreSQL, "08S01", 7, secNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyDiagnostic(c.dbms, {c.sqlstate, c.native, ""}), c.errorClass)
            << c.sqlstate << " " << c.native;
}

} // namespace
} // namespace dirsync::testing
