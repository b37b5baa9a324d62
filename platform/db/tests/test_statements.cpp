// Statements, values and transactions, the same cases on both drivers.
#include "db_fixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>

namespace platform::db::testing {
namespace {

using ::testing::ElementsAre;

// Runs one set of SQL scenarios against SQLite and PostgreSQL through the same calls, with the
// backend chosen by the test parameter. A test starts with the items table that SetUp creates on
// the fixture's db_, writes rows by a prepared Statement, a queued batch, a BatchInsert or a
// direct execute, and then reads them back to compare with what was bound. Row ids usually equal
// the loop index, so a read ordered by id can be checked against the source array position by
// position. Where the backends differ in stored form or error code, isPostgres() picks the
// expectation. Failure cases check the DbError and its SQLSTATE, and often also that the
// connection or statement still works afterwards.
class Statements : public DriverTest {
protected:
    // The base fixture is set up before db_ is used. The table has a column for each kind of value
    // bound below: integer, limited text, unlimited text, float and date-time. The CREATE has no
    // IF NOT EXISTS, so it fails on a database that already holds an items table.
    void SetUp() override {
        DriverTest::SetUp();
        db_.execute("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(255), note TEXT, "
                    "amount BIGINT, price DOUBLE PRECISION, stamp TIMESTAMP)");
    }
};

// Builds the 255 bytes 1 to 255 in ascending order. Zero is left out because a text with a NUL
// byte is refused, and the result just fits the VARCHAR(255) name column. The counter is an int,
// since a char type could not reach 256 to end the loop.
std::string allBytes() {
    std::string s;
    for (int b = 1; b < 256; ++b)
        s += static_cast<char>(b);
    return s;
}

TEST_P(Statements, TextsKeepTheirBytes) {
    // The position in this list becomes the row id, and the queries further down name ids 6
    // (allBytes) and 7 (the corner cases) directly. A new text therefore belongs at the end, or
    // those numbers must move with it.
    const std::vector<std::string> texts = {
        "",
        "plain",
        "O'Brien",
        "a;b;c",
        "\"double\" and 'single'",
        "x'); DROP TABLE items; --",
        allBytes(),
        "\x80\x81\x8D\x8F\x90\x9D\x9F\xA0\xFF", // the Windows-1252 corner cases
        std::string(100'000, 'L') + "\xE9",
    };
    Statement insert(db_, "INSERT INTO items (id, name, note) VALUES (?, ?, ?)");
    for (size_t i = 0; i < texts.size(); ++i) {
        insert.bind(1, static_cast<int>(i));
        // The name column takes 255 characters, so the last text of 100,001 bytes goes in as a
        // typed NULL there and is checked through note alone.
        insert.bind(2, texts[i].size() <= 255 ? Value(texts[i]) : Value::null(ValueKind::Text));
        insert.bind(3, texts[i]);
        insert.execute();
        // The same prepared statement runs for each text, and the count is that of the latest run,
        // not a running total.
        EXPECT_EQ(insert.rowsAffected(), 1);
    }
    Statement read(db_, "SELECT id, name, note FROM items ORDER BY id");
    read.execute();
    for (size_t i = 0; i < texts.size(); ++i) {
        // ASSERT stops the test when a row is missing, since the field reads below need a current
        // row.
        ASSERT_TRUE(read.next());
        EXPECT_EQ(read["note"].asText(), texts[i]) << "text " << i;
        if (texts[i].size() <= 255) {
            EXPECT_EQ(read["name"].asText(), texts[i]) << "text " << i;
        }
    }
    EXPECT_FALSE(read.next());

    // A text parameter compares by its bytes too.
    Statement find(db_, "SELECT id FROM items WHERE note = ?");
    // The search text holds quotes, a backslash and control bytes. It must match row 6 and no
    // other, which the second next() confirms.
    find.bind(1, allBytes());
    find.execute();
    ASSERT_TRUE(find.next());
    EXPECT_EQ(find["id"].asInteger(), 6);
    EXPECT_FALSE(find.next());

    // The server holds real text: Windows-1252 0x80 is the euro sign, 0x81 the C1 control.
    if (isPostgres()) {
        db_.execute("INSERT INTO items (id, note) VALUES (?, ?)", {100, "\x80\x81"});
        EXPECT_THAT(rows("SELECT ascii(note), ascii(substr(note, 2)) FROM items WHERE id = 100"),
                    ElementsAre("8364|129"));
    }
    // The stored bytes, as a database of today holds them: SQLite the suite's own, PostgreSQL
    // their UTF-8 (0x80 the euro sign, the undefined five their C1 controls, 0x9F Y diaeresis).
    EXPECT_THAT(rows(isPostgres()
                         ? "SELECT upper(encode(convert_to(note, 'UTF8'), 'hex')) FROM items WHERE id = 7"
                         : "SELECT hex(note) FROM items WHERE id = 7"),
                ElementsAre(isPostgres() ? "E282ACC281C28DC28FC290C29DC5B8C2A0C3BF" : "80818D8F909D9FA0FF"));
}

// Values of every length in one result, short ones after long ones, read through the buffer the
// statement keeps: each value whole and nothing of the one before it.
TEST_P(Statements, ValuesOfEveryLengthReadWhole) {
    // The lengths sit just below, on and just above 1024 and 4096, and short ones follow long
    // ones: 3 comes after 1025, and 2 after 70,000. Length 0 appears twice, at row 0 as an empty
    // text and at row 12 where NULL is bound instead.
    const size_t lengths[] = {0, 1, 1023, 1024, 1025, 3, 4095, 4096, 4097, 70'000, 2, 2047, 0, 9000, 5};
    // Repeats a pattern of three bytes: a letter, a byte from 0x80 up, a space. The row number
    // shifts the pattern, so bytes left over from a neighbouring row show up as a difference. For
    // i = 1 and length 3 the bytes are 'b', 0x82 and a space.
    const auto textOf = [](size_t i, size_t length) {
        std::string t;
        for (size_t k = 0; k < length; ++k) // ASCII and the bytes above it, C1-mapped ones among them
            t += static_cast<char>(k % 3 == 0 ? 'a' + (i + k) % 26 : k % 3 == 1 ? 0x80 + (i + k) % 128 : ' ');
        return t;
    };
    Statement insert(db_, "INSERT INTO items (id, note) VALUES (?, ?)");
    for (size_t i = 0; i < std::size(lengths); ++i) {
        insert.bind(1, static_cast<int>(i));
        insert.bind(2, i == 12 ? Value() : Value(textOf(i, lengths[i])));
        insert.execute();
    }
    Statement read(db_, "SELECT note FROM items ORDER BY id");
    read.execute();
    for (size_t i = 0; i < std::size(lengths); ++i) {
        ASSERT_TRUE(read.next());
        // Rows 0 and 12 both read as an empty text, so isNull() is what tells an empty value from
        // a missing one.
        EXPECT_EQ(read["note"].isNull(), i == 12) << i;
        EXPECT_EQ(read["note"].asText(), i == 12 ? std::string() : textOf(i, lengths[i])) << i;
    }
    EXPECT_FALSE(read.next());
}

// A name asked for is the result's column of that name, however the caller's text of it came
// (the same buffer holding another name of the same length), and the exact one first where two
// differ only in case.
TEST_P(Statements, FieldsAreFoundByTheNameAskedFor) {
    db_.execute("INSERT INTO items (id, name, note) VALUES (1, 'the name', 'the note')");
    Statement read(db_, "SELECT id, name, note FROM items");
    read.execute();
    ASSERT_TRUE(read.next());
    std::string asked = "name";
    // Later rounds repeat the lookups after other names have been asked for, so an answer
    // remembered from an earlier lookup must still belong to the name given now.
    for (int round = 0; round < 3; ++round) {
        asked = "name";
        EXPECT_EQ(read[asked].asText(), "the name");
        asked = "note";
        EXPECT_EQ(read[asked].asText(), "the note");
        // No column is spelled NOTE exactly, so this lookup has to fall back to a match that
        // ignores case.
        asked = "NOTE";
        EXPECT_EQ(read[asked].asText(), "the note");
        EXPECT_EQ(read["Name"].asText(), "the name");
    }
    // This name is again four letters long. A lookup that recognised names by buffer and length
    // alone would return a column here instead of throwing.
    asked = "nope";
    EXPECT_THROW(read[asked], DbError);

    // The quotes keep the case of the aliases; PostgreSQL would fold unquoted ones to lower case
    // and make the two names equal.
    Statement twins(db_, "SELECT name AS \"a\", note AS \"A\" FROM items");
    twins.execute();
    ASSERT_TRUE(twins.next());
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(twins["a"].asText(), "the name");
        EXPECT_EQ(twins["A"].asText(), "the note");
    }
}

TEST_P(Statements, TextWithNulIsRefusedAndNothingIsStored) {
    Statement insert(db_, "INSERT INTO items (id, note) VALUES (?, ?)");
    insert.bind(1, 1);
    // The explicit length is needed: 6 bytes, the NUL and 5 more make 12. Built from the plain
    // literal, the string would end at the NUL and hold just "before".
    insert.bind(2, std::string("before\0after", 12));
    try {
        // The refusal is expected from execute(). The binds stand outside the try block, so an
        // exception from them would fail the test.
        insert.execute();
        FAIL() << "a NUL byte was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlstate(), "22021");
    }
    EXPECT_THAT(rows("SELECT COUNT(*) FROM items"), ElementsAre("0"));
}

TEST_P(Statements, ValuesOfEveryKindAndNulls) {
    const TDateTime stamp = encodeDateTime({2024, 2, 29, 23, 59, 58, 123});
    Statement insert(db_, "INSERT INTO items (id, name, amount, price, stamp) VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, 1);
    insert.bind(2, "one");
    // This is -(2^53 + 1), which a double cannot hold exactly. A path that passed integers through
    // floating point would return a neighbouring number.
    insert.bind(3, int64_t{-9'007'199'254'740'993});
    insert.bind(4, 2.5);
    insert.bind(5, Value::dateTime(stamp));
    insert.execute();
    // Untyped and typed NULLs in every column.
    insert.bind(1, 2);
    insert.bind(2, Value());
    insert.bind(3, Value());
    insert.bind(4, Value::null(ValueKind::Float));
    insert.bind(5, Value::null(ValueKind::DateTime));
    insert.execute();
    // After clearing, the parameters that are not bound again go in as NULL. Row 3 binds just its
    // id and a NULL amount, yet its name, price and stamp are expected to be NULL rather than
    // values from an earlier run.
    insert.clearBindings();
    insert.bind(1, 3);
    insert.bind(3, Value::null(ValueKind::Integer));
    insert.execute();

    // A value of another kind than its column is converted by the server.
    insert.clearBindings();
    // Text is bound to the integer columns and a number to the text column; the row must come back
    // as name 77 and amount 42.
    insert.bind(1, "4");
    insert.bind(2, 77);
    insert.bind(3, "42");
    insert.execute();
    EXPECT_THAT(rows("SELECT name, amount FROM items WHERE id = ?", {4}), ElementsAre("77|42"));
    // Row 4 is removed so that the ordered read below ends after rows 1 to 3.
    db_.execute("DELETE FROM items WHERE id = ?", {4});

    Statement read(db_, "SELECT id, name, amount, price, stamp FROM items ORDER BY id");
    read.execute();
    ASSERT_TRUE(read.next());
    EXPECT_EQ(read["NAME"].asText(), "one"); // names match ignoring case
    EXPECT_EQ(read["Amount"].asInteger(), -9'007'199'254'740'993);
    EXPECT_DOUBLE_EQ(read["price"].asFloat(), 2.5);
    EXPECT_EQ(decodeDateTime(read["stamp"].asDateTime()), (DateTimeParts{2024, 2, 29, 23, 59, 58, 123}));
    // Row 2 got its NULLs by binding them, row 3 mostly by leaving parameters cleared; both must
    // read the same way.
    for (int id : {2, 3}) {
        ASSERT_TRUE(read.next());
        EXPECT_EQ(read["id"].asInteger(), id);
        for (const char* column : {"name", "amount", "price", "stamp"}) {
            EXPECT_TRUE(read[column].isNull()) << column;
            // Reading a NULL does not throw: as text it gives an empty string and as an integer 0.
            // A caller that needs the difference has to ask isNull().
            EXPECT_EQ(read[column].asText(), "");
            EXPECT_EQ(read[column].asInteger(), 0);
        }
    }
    EXPECT_FALSE(read.next());
    try {
        (void)read.row()["missing"];
        FAIL();
    } catch (const DbError& e) {
        // 42S22 is the SQLSTATE for a column that was not found.
        EXPECT_EQ(e.sqlstate(), "42S22");
    }
}

TEST_P(Statements, DateTimesRoundTrip) {
    // The cases cover the zero day 1899-12-30, a single millisecond, the last millisecond of a
    // leap day, the second at which a signed 32-bit Unix time overflows, and a day in 1850, before
    // the zero day.
    const std::vector<DateTimeParts> cases = {
        {1899, 12, 30, 0, 0, 0, 0},     {1970, 1, 1, 0, 0, 0, 1},   {1999, 12, 31, 12, 0, 0, 500},
        {2000, 2, 29, 23, 59, 59, 999}, {2038, 1, 19, 3, 14, 8, 0}, {1850, 6, 15, 6, 30, 0, 0},
    };
    Statement insert(db_, "INSERT INTO items (id, stamp) VALUES (?, ?)");
    for (size_t i = 0; i < cases.size(); ++i) {
        insert.bind(1, static_cast<int>(i));
        insert.bind(2, Value::dateTime(encodeDateTime(cases[i])));
        insert.execute();
    }
    Statement read(db_, "SELECT stamp FROM items ORDER BY id");
    read.execute();
    for (const auto& expected : cases) {
        ASSERT_TRUE(read.next());
        // The comparison is made on decoded parts rather than on raw doubles, so it is exact to
        // the millisecond without depending on the last bits of the stored number.
        EXPECT_EQ(decodeDateTime(read["stamp"].asDateTime()), expected) << expected.year;
    }
    // A parameter compares as a date-time.
    Statement find(db_, "SELECT COUNT(*) AS n FROM items WHERE stamp >= ?");
    find.bind(1, Value::dateTime(encodeDateTime({2000, 1, 1, 0, 0, 0, 0})));
    find.execute();
    ASSERT_TRUE(find.next());
    // Of the six stamps, 2000-02-29 and 2038-01-19 are on or after the limit; noon on 1999-12-31
    // falls half a day short.
    EXPECT_EQ(find["n"].asInteger(), 2);
}

TEST_P(Statements, DateAndTimeColumnsKeepTheirPart) {
    db_.execute("CREATE TABLE hours (id INTEGER, day DATE, start_time TIME)");
    const TDateTime t = encodeDateTime({2023, 7, 14, 9, 45, 30, 0});
    // The whole part of the value is the day and the fraction is the time. Here floor(t) is
    // 2023-07-14 at midnight, and the rest is 09:45:30 of a day.
    db_.execute("INSERT INTO hours (id, day, start_time) VALUES (?, ?, ?)",
                {1, Value::dateTime(std::floor(t)), Value::dateTime(t - std::floor(t))});
    Statement read(db_, "SELECT day, start_time FROM hours");
    read.execute();
    ASSERT_TRUE(read.next());
    // A DATE column has no time of day, so it reads back as midnight.
    EXPECT_EQ(decodeDateTime(read["day"].asDateTime()), (DateTimeParts{2023, 7, 14, 0, 0, 0, 0}));
    // A time of day is the fraction alone.
    EXPECT_EQ(decodeDateTime(read["start_time"].asDateTime()), (DateTimeParts{1899, 12, 30, 9, 45, 30, 0}));
}

TEST_P(Statements, PreparedStatementsRunAgainWithNewValues) {
    Statement insert(db_, "INSERT INTO items (id, name, amount) VALUES (:Id, :Name, :Id)");
    // Parameters are counted by occurrence, not by name: :Id stands twice and :Name once, which
    // gives 3.
    EXPECT_EQ(insert.parameterCount(), 3u);
    for (int i = 0; i < 50; ++i) {
        // One bind by name fills both places of :Id, which is why the amount equals the id in the
        // checks below.
        insert.bind("id", i); // every occurrence, ignoring case
        // The name may be given with its leading colon or, as in the line before, without it.
        insert.bind(":NAME", "n" + std::to_string(i));
        insert.execute();
        ASSERT_EQ(insert.rowsAffected(), 1);
    }
    // The colon and the question mark inside the quoted literal are text, not placeholders, so
    // just the one after "id =" counts.
    Statement find(db_, "SELECT name, amount FROM items WHERE id = ? OR name = ':notAParameter?'");
    EXPECT_EQ(find.parameterCount(), 1u);
    for (int i : {7, 3, 49}) {
        find.bind(1, i);
        find.execute(); // also closes the result of the run before, read or not
        ASSERT_TRUE(find.next());
        EXPECT_EQ(find["name"].asText(), "n" + std::to_string(i));
        EXPECT_EQ(find["amount"].asInteger(), i);
    }
    // No row has this id, so the run must give an empty result and not a row left from the run
    // before.
    find.bind(1, 1000);
    find.execute();
    EXPECT_FALSE(find.next());
    EXPECT_THROW(insert.bind("nosuch", 1), DbError);
    // Positions start at 1 and this statement has three, so position 4 is out of range.
    EXPECT_THROW(insert.bind(4, 1), DbError);
}

TEST_P(Statements, RowCountsOfChanges) {
    for (int i = 0; i < 5; ++i)
        db_.execute("INSERT INTO items (id, amount) VALUES (?, ?)", {i, i % 2});
    // The amounts are 0, 1, 0, 1, 0, so two rows match 1. A statement that matches nothing reports
    // 0 and is not an error, as the next line shows.
    EXPECT_EQ(db_.execute("UPDATE items SET name = ? WHERE amount = ?", {"odd", 1}), 2);
    EXPECT_EQ(db_.execute("DELETE FROM items WHERE amount = ?", {7}), 0);
    Statement update(db_, "UPDATE items SET note = ? WHERE amount = ?");
    for (int amount : {0, 1, 7}) {
        update.bind(1, "batch");
        update.bind(2, amount);
        update.addBatch();
    }
    // The sets change three rows, two rows and none, and the returned count is their sum.
    EXPECT_EQ(update.executeBatch(), 5); // the counts of all sets
    EXPECT_EQ(db_.execute("DELETE FROM items"), 5);
}

TEST_P(Statements, TransactionsCommitAndRollBack) {
    Connection other = connect();
    // Counts through the second connection, which sees committed rows only; a count on db_ would
    // also include its own uncommitted work. The statement lives just for the call, so no result
    // stays open on the other connection.
    auto count = [&] {
        Statement st(other, "SELECT COUNT(*) AS n FROM items");
        st.execute();
        st.next();
        return st["n"].asInteger();
    };
    db_.startTransaction();
    EXPECT_TRUE(db_.inTransaction());
    // A second start is refused, and the refusal must leave the running transaction intact for the
    // insert and rollback that follow.
    EXPECT_THROW(db_.startTransaction(), DbError);
    db_.execute("INSERT INTO items (id) VALUES (?)", {1});
    db_.rollback();
    EXPECT_EQ(count(), 0);

    db_.startTransaction();
    db_.execute("INSERT INTO items (id) VALUES (?)", {2});
    db_.commit();
    EXPECT_FALSE(db_.inTransaction());
    EXPECT_EQ(count(), 1);

    {
        Transaction t(db_);
        db_.execute("INSERT INTO items (id) VALUES (?)", {3});
    } // not committed: rolled back
    EXPECT_EQ(count(), 1);

    // A failing statement inside a transaction fails alone, as on every driver: the rest stays.
    {
        Transaction t(db_);
        db_.execute("INSERT INTO items (id) VALUES (?)", {10});
        // PostgreSQL by itself rejects further statements in a transaction after an error. The
        // insert of 11 and the commit below therefore hold only if the failed statement is undone
        // on its own.
        EXPECT_THROW(db_.execute("INSERT INTO items (id) VALUES (?)", {10}), DbError);
        db_.execute("INSERT INTO items (id) VALUES (?)", {11});
        t.commit();
    }
    // Row 2 from before plus rows 10 and 11.
    EXPECT_EQ(count(), 3);
    db_.execute("DELETE FROM items WHERE id >= ?", {10});

    // Outside a transaction every statement commits at once.
    db_.execute("INSERT INTO items (id) VALUES (?)", {4});
    // Rows 2 and 4 remain. The second connection sees row 4 without a commit call.
    EXPECT_EQ(count(), 2);
    EXPECT_THROW(db_.commit(), DbError);
}

// A writer that fails inside a savepoint takes back its own rows only: the transaction's rows before
// it stay, and the transaction goes on to commit.
TEST_P(Statements, AWriterFailingInASavepointUndoesOnlyItsOwnRows) {
    // Pairs a label for failure messages with a way of writing ids, so that single inserts and
    // BatchInsert go through the same savepoint scenario.
    struct Writer {
        const char* name;
        std::function<void(Connection&, std::initializer_list<int>)> write;
    } writers[] = {
        {"statements",
         [](Connection& c, std::initializer_list<int> ids) {
             Statement insert(c, "INSERT INTO items (id) VALUES (?)");
             for (int id : ids) {
                 insert.bind(1, id);
                 insert.execute();
             }
         }},
        {"batch insert",
         [](Connection& c, std::initializer_list<int> ids) {
             // With two rows to a statement, add() itself can throw once a pair is full; finish()
             // sends an odd row that is left. Both happen inside the callers' try blocks where a
             // failure is expected.
             BatchInsert insert(c, "INSERT INTO items (id, name)", 2, 2);
             for (int id : ids)
                 insert.add({id, "w"});
             insert.finish();
         }},
    };
    for (const auto& w : writers) {
        db_.execute("DELETE FROM items");
        {
            Transaction t(db_);
            w.write(db_, {1, 2});
            try {
                Savepoint sp(db_);
                // In pairs, 3 and 4 are stored before 5 and 1 fail on the existing key 1. The
                // exception then leaves the scope of sp without a release, which must undo 3, 4
                // and 5 while 1 and 2 stay.
                w.write(db_, {3, 4, 5, 1}); // the duplicate fails it after rows of its own
                sp.release();
                ADD_FAILURE() << w.name << ": duplicate key accepted";
            } catch (const DbError&) {
            }
            {
                Savepoint outer(db_);
                w.write(db_, {6, 7});
                try {
                    Savepoint inner(db_);
                    // Key 6 was written under the outer savepoint. The failure must undo 8 and
                    // leave 6 and 7.
                    w.write(db_, {8, 6}); // fails inside the inner one: the outer one's rows stay
                    inner.release();
                    ADD_FAILURE() << w.name << ": duplicate key accepted";
                } catch (const DbError&) {
                }
                // Writing goes on in the outer savepoint after the inner one failed, so that one
                // has to be usable still.
                w.write(db_, {9});
                outer.release();
            }
            w.write(db_, {10});
            t.commit();
        }
        // The ids 3, 4, 5 and 8 are missing because their savepoints were never released.
        EXPECT_THAT(rows("SELECT id FROM items ORDER BY id"), ElementsAre("1", "2", "6", "7", "9", "10"))
            << w.name;
    }
}

TEST_P(Statements, SavepointsNestAndEndWithTheirTransaction) {
    db_.execute("DELETE FROM items");
    auto insert = [&](int id) { db_.execute("INSERT INTO items (id) VALUES (?)", {id}); };
    EXPECT_THROW(Savepoint{db_}, DbError); // outside a transaction
    {
        Transaction t(db_);
        {
            Savepoint outer(db_);
            insert(10);
            {
                Savepoint inner(db_);
                insert(11);
            } // neither released nor rolled back: undone
            {
                Savepoint inner(db_);
                insert(12);
                try {
                    // Savepoints end from the inside out. Releasing the outer one while an inner
                    // one is open fails with 3B001, and both must stay usable, since they are
                    // released properly afterwards.
                    outer.release();
                    ADD_FAILURE() << "an outer savepoint ended before its inner one";
                } catch (const DbError& e) {
                    EXPECT_EQ(e.sqlstate(), "3B001");
                }
                inner.release();
            }
            outer.release();
            // A savepoint that has been released can no longer be rolled back; the call throws and
            // row 12 stays.
            EXPECT_THROW(outer.rollback(), DbError); // over already
        }
        {
            Savepoint outer(db_);
            insert(20);
            {
                Savepoint inner(db_);
                insert(21);
                // Releasing an inner savepoint does not make its rows permanent. They become part
                // of the outer one, whose rollback removes 20 and 21 together.
                inner.release();
            }
            outer.rollback(); // takes the released inner work with it
        }
        {
            Savepoint outer(db_);
            insert(25);
            // Held by pointer, like the stale savepoint further down. The object is still alive
            // after the outer rollback has ended its savepoint, so its release() can be seen to
            // throw and its destructor to do no harm.
            auto inner = std::make_unique<Savepoint>(db_);
            insert(26);
            outer.rollback(); // ends the inner one too
            EXPECT_THROW(inner->release(), DbError);
        }
        insert(30);
        t.commit();
    }
    // Row 11 went with its unreleased savepoint, and 20, 21, 25 and 26 with the rollbacks. Row 30
    // shows that the transaction itself was still usable.
    EXPECT_THAT(rows("SELECT id FROM items ORDER BY id"), ElementsAre("10", "12", "30"));

    // A savepoint that outlives its transaction is gone with it; it does not touch the next one.
    auto first = std::make_unique<Transaction>(db_);
    // This savepoint is still open when its transaction commits. The commit keeps row 40 all the
    // same.
    auto stale = std::make_unique<Savepoint>(db_);
    insert(40);
    first->commit();
    EXPECT_THROW(stale->release(), DbError);
    {
        Transaction next(db_);
        Savepoint fresh(db_);
        insert(41);
        // Destroying the stale savepoint while another transaction is open must not roll anything
        // back there, or row 41 would be lost and the release of fresh could fail.
        stale.reset();
        fresh.release();
        next.commit();
    }
    EXPECT_THAT(rows("SELECT id FROM items WHERE id >= 40 ORDER BY id"), ElementsAre("40", "41"));
}

TEST_P(Statements, ErrorsCarryStateAndNativeCode) {
    db_.execute("INSERT INTO items (id) VALUES (?)", {1});
    try {
        db_.execute("INSERT INTO items (id) VALUES (?)", {1});
        FAIL() << "duplicate key accepted";
    } catch (const DbError& e) {
        // ASSERT is needed here, because front() below has no defined result on an empty list.
        ASSERT_FALSE(e.diagnostics().empty());
        EXPECT_EQ(e.sqlstate().size(), 5u);
        EXPECT_FALSE(e.diagnostics().front().message.empty());
        // The duplicate key is told by SQLSTATE 23505, unique violation, on PostgreSQL and by the
        // native code on SQLite.
        if (isPostgres())
            EXPECT_EQ(e.sqlstate(), "23505") << e.what();
        else
            EXPECT_EQ(e.nativeError(), 19) << e.what(); // SQLITE_CONSTRAINT
    }
    try {
        // Preparing and running are both inside the try, so the test holds whether the bad SQL is
        // reported by the constructor or by execute().
        Statement bad(db_, "SELEKT nothing FROM nowhere");
        bad.execute();
        FAIL() << "bad SQL accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlstate().size(), 5u);
        EXPECT_NE(std::string(e.what()).find("SELEKT"), std::string::npos) << e.what();
    }
    // The connection is still usable after the errors.
    EXPECT_THAT(rows("SELECT COUNT(*) FROM items"), ElementsAre("1"));
}

TEST_P(Statements, BatchesRunEverySetInChunks) {
    Transaction t(db_);
    Statement insert(db_, "INSERT INTO items (id, name, amount, stamp) VALUES (?, ?, ?, ?)");
    const TDateTime base = encodeDateTime({2020, 5, 17, 8, 0, 0, 0});
    const int sets = 2500; // more than one chunk
    for (int i = 0; i < sets; ++i) {
        // For i = 41 the text is one 'a' and the four bytes 0x80, quote, 0x9D and semicolon.
        // Lengths thus run from 4 to 43 bytes and change from set to set.
        insert.bind(1, i);
        // Texts of different lengths, NULLs among them (in the first set too), the odd bytes.
        insert.bind(2, i % 7 == 0 ? Value()
                                  : Value(std::string(static_cast<size_t>(i % 40), 'a') + "\x80'\x9D;"));
        insert.bind(3, i % 5 == 0 ? Value() : Value(i * 3));
        // A day is 1.0, so i / 1440.0 puts the stamps one minute apart.
        insert.bind(4, Value::dateTime(base + i / 1440.0));
        insert.addBatch();
    }
    EXPECT_EQ(insert.batchSize(), static_cast<size_t>(sets));
    // The result covers the whole batch, not just the last chunk, and afterwards the queue is
    // empty.
    EXPECT_EQ(insert.executeBatch(), sets);
    EXPECT_EQ(insert.batchSize(), 0u);
    t.commit();

    Statement read(db_, "SELECT id, name, amount, stamp FROM items ORDER BY id");
    read.execute();
    for (int i = 0; i < sets; ++i) {
        ASSERT_TRUE(read.next());
        ASSERT_EQ(read["id"].asInteger(), i);
        if (i % 7 == 0) {
            EXPECT_TRUE(read["name"].isNull()) << i;
        } else {
            EXPECT_EQ(read["name"].asText(), std::string(static_cast<size_t>(i % 40), 'a') + "\x80'\x9D;")
                << i;
        }
        EXPECT_EQ(read["amount"].isNull(), i % 5 == 0) << i;
        if (i % 5 != 0) {
            EXPECT_EQ(read["amount"].asInteger(), i * 3);
        }
        // Both sides are decoded to calendar parts, because a stored date-time need not give back
        // the same last bits of the double.
        EXPECT_EQ(decodeDateTime(read["stamp"].asDateTime()), decodeDateTime(base + i / 1440.0)) << i;
    }
    EXPECT_FALSE(read.next());

    // The statement runs single sets again afterwards.
    insert.bind(1, sets);
    insert.execute();
    EXPECT_EQ(insert.rowsAffected(), 1);
}

TEST_P(Statements, FailingBatchThrowsAndRollsBackWithItsTransaction) {
    Statement insert(db_, "INSERT INTO items (id, note) VALUES (?, ?)");
    // Queues one set per id and runs the batch. Both steps are inside the lambda, so a caller
    // catches the error wherever the driver raises it.
    auto runBatch = [&](std::initializer_list<int> ids, const std::string& note) {
        for (int id : ids) {
            insert.bind(1, id);
            insert.bind(2, note);
            insert.addBatch(); // SQLite runs each set here, and may throw here
        }
        return insert.executeBatch();
    };
    {
        Transaction t(db_);
        // Set 1 and the first set 2 may already be stored when the second 2 fails. The count of 0
        // below comes from the transaction, which ends without a commit.
        EXPECT_THROW(runBatch({1, 2, 2, 3}, "n"), DbError); // a duplicate key in the middle
    }
    EXPECT_THAT(rows("SELECT COUNT(*) FROM items"), ElementsAre("0"));
    // A failed batch leaves no queued sets behind; otherwise the run with 7 and 8 would send the
    // old ones again and count them.
    EXPECT_EQ(insert.batchSize(), 0u);
    try {
        runBatch({5}, std::string("a\0b", 3));
        FAIL() << "a NUL byte was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlstate(), "22021");
    }
    EXPECT_THAT(rows("SELECT COUNT(*) FROM items"), ElementsAre("0"));
    // The statement is usable after the failures and counts only the new sets.
    EXPECT_EQ(runBatch({7, 8}, "ok"), 2);
    EXPECT_THAT(rows("SELECT COUNT(*) FROM items"), ElementsAre("2"));
}

// Rows of every kind of value, whole statements and a remainder, the texts bound as they are.
TEST_P(Statements, BatchInsertStoresEveryRowInStatementsOfManyRows) {
    const TDateTime base = encodeDateTime({2021, 3, 4, 5, 6, 7, 0});
    // Builds row i from its number alone, so the same call gives the values to store and, later,
    // the values to expect. Names are NULL at multiples of 3 and amounts at multiples of 4, so row
    // 12 has both.
    auto row = [&](int i) -> std::vector<Value> {
        return {
            i, i % 3 == 0 ? Value() : Value("n" + std::to_string(i) + "'); DELETE FROM items; --\x80\x9D"),
            i % 4 == 0 ? Value::null(ValueKind::Integer) : Value(i * 3), Value::dateTime(base + i / 1440.0)};
    };
    // With 7 rows to a statement the cases give no rows, a lone remainder (1 and 6), exactly one
    // full statement (7), and two full statements with 3 rows over (17).
    struct Case {
        int rows;
        size_t perStatement;
    } cases[] = {{0, 7}, {1, 7}, {6, 7}, {7, 7}, {17, 7}, {2500, 0}};
    for (const auto& c : cases) {
        db_.execute("DELETE FROM items");
        Transaction t(db_);
        BatchInsert insert(db_, "INSERT INTO items (id, name, amount, stamp)", 4, c.perStatement);
        for (int i = 0; i < c.rows; ++i)
            insert.add(row(i));
        // finish() returns the rows of the whole insert: 17 in the case of 17 rows, not the 3 it
        // still had to send.
        EXPECT_EQ(insert.finish(), c.rows) << c.rows;
        t.commit();
        Statement read(db_, "SELECT id, name, amount, stamp FROM items ORDER BY id");
        read.execute();
        for (int i = 0; i < c.rows; ++i) {
            ASSERT_TRUE(read.next()) << c.rows << " at " << i;
            const auto want = row(i);
            ASSERT_EQ(read["id"].asInteger(), i);
            EXPECT_EQ(read["name"].isNull(), want[1].isNull()) << i;
            EXPECT_EQ(read["name"].asText(), want[1].asText()) << i;
            EXPECT_EQ(read["amount"].isNull(), want[2].isNull()) << i;
            EXPECT_EQ(read["amount"].asInteger(), want[2].asInteger()) << i;
            EXPECT_EQ(decodeDateTime(read["stamp"].asDateTime()), decodeDateTime(base + i / 1440.0)) << i;
        }
        EXPECT_FALSE(read.next()) << c.rows;
    }
    // Statements stay within the parameters a driver takes.
    BatchInsert wide(db_, "INSERT INTO items (id, name, amount, stamp)", 4, 100'000);
    // Each row takes 4 parameters, so the 100,000 rows asked for are cut down to as many as
    // kParameters allows.
    EXPECT_EQ(wide.rowsPerStatement(), BatchInsert::kParameters / 4);
}

// Values that a list literal or a text form could lose, in one statement and read back as bound.
TEST_P(Statements, BatchInsertKeepsAwkwardValues) {
    // As above, the position is the row id, and a later query expects ids 3, 8 and 12 for the
    // comma, the lone quote and the word NULL. The last two entries are real NULLs, which must
    // stay apart from the empty text and from the words NULL and null.
    const Value texts[] = {
        "",
        " ",
        "  blanks around  ",
        "a,b",
        "{braces}",
        "}",
        "{",
        "\"quoted\"",
        "\"",
        "back\\slash",
        "\\",
        "\\\"",
        "NULL",
        "null",
        "'",
        "\t\r\n",
        allBytes(),
        "\x80\x81\x8D\x8F\x90\x9D\x9F\xA0\xFF",
        std::string(70'000, ',') + "\\\"{}",
        Value(),
        Value::null(ValueKind::Text),
    };
    // Among these are fractions without an exact binary form, a very small number and the largest
    // double. Since -0.0 equals 0.0 in a comparison, the check below does not tell whether its
    // sign was kept.
    const double reals[] = {0.1, 1.0 / 3.0, -2.5e-300, 1.7976931348623157e308, -0.0, 123456789012345678.0};
    const int64_t integers[] = {0, -1, INT64_MAX, INT64_MIN};
    const TDateTime stamps[] = {
        encodeDateTime({1899, 12, 30, 0, 0, 0, 0}), encodeDateTime({2024, 2, 29, 23, 59, 59, 999}),
        encodeDateTime({1, 1, 1, 0, 0, 0, 1}), encodeDateTime({9999, 12, 31, 12, 0, 0, 5})};
    const size_t n = std::size(texts);
    {
        Transaction t(db_);
        // Room for n + 1 rows means that adding n rows does not fill a statement, so they go out
        // together in finish(). The column list mixes quoted and plain names with uneven spacing,
        // and must be accepted like that.
        BatchInsert insert(db_, "INSERT INTO \"items\" (\"id\", note, price,amount, stamp )", 5, n + 1);
        // The shorter arrays are repeated by remainder: row 7 takes the real at index 1, the
        // integer at index 3 and the stamp at index 3. The amount is NULL for rows 4, 9, 14 and
        // 19.
        for (size_t i = 0; i < n; ++i)
            insert.add({static_cast<int>(i), texts[i], reals[i % std::size(reals)],
                        i % 5 == 4 ? Value() : Value(integers[i % std::size(integers)]),
                        Value::dateTime(stamps[i % std::size(stamps)])});
        EXPECT_EQ(insert.finish(), static_cast<int64_t>(n));
        t.commit();
    }
    Statement read(db_, "SELECT id, note, price, amount, stamp FROM items ORDER BY id");
    read.execute();
    for (size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(read.next()) << i;
        EXPECT_EQ(read["note"].isNull(), texts[i].isNull()) << i;
        EXPECT_EQ(read["note"].asText(), texts[i].asText()) << i;
        if (isPostgres()) { // SQLite's doubles read back through 15-digit texts
            EXPECT_EQ(read["price"].asFloat(), reals[i % std::size(reals)]) << i;
        }
        EXPECT_EQ(read["amount"].isNull(), i % 5 == 4) << i;
        if (i % 5 != 4) {
            EXPECT_EQ(read["amount"].asInteger(), integers[i % std::size(integers)]) << i;
        }
        EXPECT_EQ(decodeDateTime(read["stamp"].asDateTime()), decodeDateTime(stamps[i % std::size(stamps)]))
            << i;
    }
    EXPECT_FALSE(read.next());
    if (isPostgres()) { // the server holds the texts themselves, not their list forms
        // The match is made on the server, so a text stored with added quotes or backslashes would
        // not be found, nor would the word NULL if it had turned into a real NULL.
        EXPECT_THAT(rows("SELECT id FROM items WHERE note = ? OR note = ? OR note = ? ORDER BY id",
                         {"a,b", "\"", "NULL"}),
                    ElementsAre("3", "8", "12"));
    }
    if (isPostgres()) { // texts of fixed and most lengths keep them; a text too long fails, not cut
        // CHAR(4) pads "ab" with blanks to four bytes, which octet_length shows. The blanks
        // disappear when the value is joined with ||, which is why the row reads "ab|101".
        db_.execute("CREATE TABLE codes (id INTEGER, code CHAR(4), flags BIT(3), list INTEGER[])");
        Transaction t(db_);
        BatchInsert codes(db_, "INSERT INTO codes (id, code, flags)", 3);
        codes.add({1, "ab", "101"});
        codes.add({2, "abcd", "010"});
        EXPECT_EQ(codes.finish(), 2);
        EXPECT_THAT(rows("SELECT code || '|' || flags FROM codes ORDER BY id"),
                    ElementsAre("ab|101", "abcd|010"));
        EXPECT_THAT(rows("SELECT octet_length(code) FROM codes ORDER BY id"), ElementsAre("4", "4"));
        BatchInsert lists(db_, "INSERT INTO codes (id, list)", 2); // an array column takes rows of values
        lists.add({3, "{1,2}"});
        EXPECT_EQ(lists.finish(), 1);
        // PostgreSQL arrays count from 1, so list[2] is the second element, 2. It proves that the
        // text was stored as an array.
        EXPECT_THAT(rows("SELECT list[2] FROM codes WHERE id = 3"), ElementsAre("2"));
        t.commit();
        // Each value is one over its column's limit: 5 characters for CHAR(4), 4 bits for BIT(3)
        // and 256 characters for VARCHAR(255).
        const std::pair<const char*, std::string> tooLong[] = {
            {"INSERT INTO codes (id, code)", "abcde"},
            {"INSERT INTO codes (id, flags)", "1010"},
            {"INSERT INTO items (id, name)", std::string(256, 'n')}};
        for (const auto& [sql, value] : tooLong) {
            // Each case has its own transaction, which ends without a commit, so one failure does
            // not carry over to the next case.
            Transaction failing(db_);
            BatchInsert insert(db_, sql, 2);
            insert.add({4, value});
            EXPECT_THROW(insert.finish(), DbError) << sql;
        }
    }
    // A text with a NUL byte is refused, not cut.
    BatchInsert nul(db_, "INSERT INTO items (id, note)", 2);
    // The row is only collected here; the refusal is expected when finish() sends it.
    nul.add({100, std::string("a\0b", 3)});
    try {
        nul.finish();
        FAIL() << "a NUL byte was taken";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlstate(), "22021");
    }
}

TEST_P(Statements, BatchInsertRefusesWrongRowsAndFailsWithItsStatement) {
    BatchInsert insert(db_, "INSERT INTO items (id, note)", 2, 3);
    try {
        // One value for two columns is refused by add() itself with 07002, before any statement is
        // sent.
        insert.add({1});
        FAIL() << "a short row was taken";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlstate(), "07002");
    }
    {
        Transaction t(db_);
        BatchInsert dup(db_, "INSERT INTO items (id, note)", 2, 3);
        dup.add({1, "a"});
        dup.add({2, "b"});
        // A statement succeeds or fails as a whole: the duplicate 1 also takes row 2 with it,
        // although that key was free.
        EXPECT_THROW(dup.add({1, "c"}), DbError); // the third row sends the statement
        // The failed rows must be dropped from the insert. It then starts again with row 4, and
        // finish() counts that row alone.
        dup.add({4, "d"});
        EXPECT_EQ(dup.finish(), 1);
        t.commit();
    }
    EXPECT_THAT(rows("SELECT id FROM items"), ElementsAre("4"));
}

// Runs every test of the suite once per backend, with backendName supplying the name of the
// instance.
INSTANTIATE_TEST_SUITE_P(Db, Statements, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         backendName);

} // namespace
} // namespace platform::db::testing
