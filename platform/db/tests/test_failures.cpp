// A lost connection and a locked database give errors with the driver's codes, never a crash.
#include "db_fixture.h"

#include <gmock/gmock.h>

namespace platform::db::testing {
namespace {

class Failures : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        db_.execute("CREATE TABLE counters (id INTEGER PRIMARY KEY, n INTEGER)");
        db_.execute("INSERT INTO counters (id, n) VALUES (?, ?)", {1, 0});
    }
};

TEST_P(Failures, LockedDatabaseGivesAnErrorWithItsNativeCode) {
    Connection holder = connect();
    holder.startTransaction();
    holder.execute("UPDATE counters SET n = n + 1 WHERE id = ?", {1});

    // The waiting side gives up after a short, bounded time.
    Connection waiter = isPostgres() ? connect() : connect("Timeout=100");
    if (isPostgres())
        waiter.execute("SET lock_timeout = 200");
    try {
        waiter.execute("UPDATE counters SET n = n + 10 WHERE id = ?", {1});
        FAIL() << "the locked row was written";
    } catch (const DbError& e) {
        if (isPostgres())
            EXPECT_EQ(e.sqlstate(), "55P03") << e.what();
        else
            EXPECT_EQ(e.nativeError(), 5) << e.what(); // SQLITE_BUSY
    }
    holder.commit();
    // Both connections go on working.
    waiter.execute("UPDATE counters SET n = n + 10 WHERE id = ?", {1});
    EXPECT_THAT(rows("SELECT n FROM counters"), ::testing::ElementsAre("11"));
}

TEST_P(Failures, LostConnectionGivesAnError) {
    if (!isPostgres())
        GTEST_SKIP() << "a database file has no connection to lose";
    Statement pid(db_, "SELECT pg_backend_pid() AS pid");
    pid.execute();
    ASSERT_TRUE(pid.next());
    const int64_t backend = pid["pid"].asInteger();
    Statement prepared(db_, "SELECT n FROM counters WHERE id = ?");

    Connection admin = connect();
    admin.execute("SELECT pg_terminate_backend(?)", {backend});

    prepared.bind(1, 1);
    try {
        prepared.execute();
        FAIL() << "a statement ran on a terminated connection";
    } catch (const DbError& e) {
        // The driver's own code and the server's message, for the caller to map.
        EXPECT_EQ(e.sqlstate().size(), 5u);
        EXPECT_NE(e.nativeError(), 0);
        EXPECT_THAT(e.what(), ::testing::HasSubstr("terminat")) << e.what();
    }
    for (int i = 0; i < 2; ++i) { // and so does everything after it
        try {
            db_.execute("SELECT 1");
            FAIL() << "a statement ran on a lost connection";
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlstate(), "08S01") << e.what();
        }
    }
    db_.close();
    EXPECT_THROW(prepared.execute(), DbError); // its connection is gone
    EXPECT_THROW(Statement(db_, "SELECT 1"), DbError);
}

TEST_P(Failures, ClosedConnectionAndUnreachableServer) {
    Statement st(db_, "SELECT n FROM counters");
    db_.close();
    EXPECT_FALSE(db_.isOpen());
    try {
        st.execute();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlstate(), "08003");
    }
    if (isPostgres()) {
        // Nobody listens on the port of a socket that was closed at once.
        EXPECT_THROW(Connection::open("DRIVER={PostgreSQL Unicode};Servername=127.0.0.1;Port=1;Database=x"),
                     DbError);
    } else {
        EXPECT_THROW(Connection::open(sqliteConnectionString(dir_->file("missing.db"))), DbError);
    }
}

INSTANTIATE_TEST_SUITE_P(Db, Failures, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), backendName);

} // namespace
} // namespace platform::db::testing
