// Pieces that need no database: values, statement parameters, the driver table, attribute lists.
#include "../src/odbc_util.h"
#include "../src/sql_parameters.h"
#include "platform/db.h"
#include "platform/db_install.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform::db {
namespace {

using ::testing::ElementsAre;

TEST(DbValues, ConversionsBetweenKinds) {
    EXPECT_EQ(Value("  42 ").asInteger(), 42);
    // A fraction of zero still counts as a whole number in text; "1.5" is refused further down.
    EXPECT_EQ(Value("12.0").asInteger(), 12);
    EXPECT_EQ(Value(int64_t{-7}).asText(), "-7");
    EXPECT_EQ(Value(2.5).asText(), "2.5");
    EXPECT_DOUBLE_EQ(Value("1e3").asFloat(), 1000.0);
    // A float is rounded to the nearest integer, where text with a real fraction is an error.
    EXPECT_EQ(Value(2.6).asInteger(), 3);
    const TDateTime t = encodeDateTime({2001, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(Value::dateTime(t).asText(), "2001-02-03 04:05:06.007");
    EXPECT_DOUBLE_EQ(Value("2001-02-03 04:05:06.007").asDateTime(), t);
    EXPECT_DOUBLE_EQ(Value("2001-02-03T04:05:06.007").asDateTime(), t);
    EXPECT_DOUBLE_EQ(Value("2001-02-03").asDateTime(), encodeDateTime({2001, 2, 3, 0, 0, 0, 0}));
    // A time without a date falls on 1899-12-30, day zero of TDateTime, so 10:30 is the bare
    // fraction 0.4375.
    EXPECT_DOUBLE_EQ(Value("10:30").asDateTime(), encodeDateTime({1899, 12, 30, 10, 30, 0, 0}));
    // A null converts to the empty or zero value of the kind asked for and does not throw, unlike
    // the empty text below.
    const Value null;
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.asText(), "");
    EXPECT_EQ(null.asInteger(), 0);
    EXPECT_EQ(null.asDateTime(), 0.0);
    EXPECT_EQ(Value::null(ValueKind::Integer).nullKind(), ValueKind::Integer);

    // Empty text, trailing characters, a non-zero fraction and a number beyond 64 bits must all
    // give SQLSTATE 22018, the ODBC code for an invalid character value in a cast.
    for (const char* bad : {"", "12x", "1.5", "99999999999999999999999"}) {
        try {
            (void)Value(bad).asInteger();
            ADD_FAILURE() << bad;
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlstate(), "22018") << bad;
        }
    }
    // One fault each: no date at all, month 13, hour 25, and a character left over after a
    // complete time.
    for (const char* bad : {"yesterday", "2001-13-01", "2001-02-03 25:00", "2001-02-03 10:00:00x"})
        EXPECT_THROW((void)Value(bad).asDateTime(), DbError) << bad;
    EXPECT_THROW((void)Value::dateTime(t).asInteger(), DbError);
}

TEST(DbParameters, NamesAndPlaceholdersOutsideQuotesAndComments) {
    struct Case {
        const char* sql;
        const char* text;
        std::vector<std::string> names;
    };
    // names gets one entry per placeholder in order, empty for a plain "?", so its size is the
    // number of parameters to bind. Quoted text, bracketed names and comments pass through
    // unchanged, and an unterminated quote runs to the end. "::" is a cast and ":9" no name, since
    // a name cannot start with a digit.
    const std::vector<Case> cases = {
        {"insert into t (a,b) values(:A,:b_2)", "insert into t (a,b) values(?,?)", {"A", "b_2"}},
        {"select * from t where a = ? and b = :b", "select * from t where a = ? and b = ?", {"", "b"}},
        {"select ':x', \"c:y\", [d:z] from t where a = :a",
         "select ':x', \"c:y\", [d:z] from t where a = ?",
         {"a"}},
        {"select 'it''s :x?' from t", "select 'it''s :x?' from t", {}},
        {"select a::text from t -- :c ?\nwhere b = :b", "select a::text from t -- :c ?\nwhere b = ?", {"b"}},
        {"select /* :c ? */ 1 where x = :9 or y = :_z", "select /* :c ? */ 1 where x = :9 or y = ?", {"_z"}},
        {"select 'unterminated :x", "select 'unterminated :x", {}},
    };
    for (const auto& c : cases) {
        const auto parsed = detail::parseParameters(c.sql);
        EXPECT_EQ(parsed.text, c.text) << c.sql;
        EXPECT_EQ(parsed.names, c.names) << c.sql;
    }
}

TEST(DbTextMapping, EveryByteHasOneCodePointAndBack) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::vector<SQLWCHAR> wide;
    detail::toWide(all, wide);
    // One unit more than the 256 bytes; the way back passes 256 to leave that last unit out.
    ASSERT_EQ(wide.size(), 257u);
    EXPECT_EQ(wide[0x80], 0x20AC);
    // Windows-1252 assigns no character to 0x81 and 0x9D, so they map to the code point of the
    // same number; otherwise the round trip would lose them.
    EXPECT_EQ(wide[0x81], 0x0081);
    EXPECT_EQ(wide[0x9D], 0x009D);
    EXPECT_EQ(wide[0x9F], 0x0178);
    EXPECT_EQ(wide[0xE9], 0x00E9);
    EXPECT_EQ(detail::fromWide(wide.data(), 256), all);
    // Characters outside Windows-1252, a surrogate pair among them, read as '?'.
    const std::vector<SQLWCHAR> foreign = {'a', 0x4E2D, 0xD83D, 0xDE00, 'b'};
    // The surrogate pair is two units but one character, so five units become four bytes.
    EXPECT_EQ(detail::fromWide(foreign.data(), foreign.size()), "a??b");
}

TEST(DbDriverMap, OneTableForTheRequestedDrivers) {
    const DriverMapping* access = mapDriver("Microsoft Access Driver (*.mdb)");
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->dbms, Dbms::SQLite);
    EXPECT_EQ(access->odbcDriver, "SQLite3");
    const DriverMapping* server = mapDriver("sql server");
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->dbms, Dbms::PostgreSQL);
    EXPECT_EQ(server->library, "psqlodbcw.so");
    EXPECT_EQ(mapDriver("Oracle"), nullptr);
    // Compares addresses: both lookups must return the same table entry, not equal copies.
    EXPECT_EQ(&driverFor(Dbms::SQLite), access);

    // The extension is replaced or added, and surrounding quotes are dropped. A dot in a folder
    // name is no extension, and a path ending in "/" names no file and stays as it is.
    EXPECT_EQ(databaseFilePath("/data/VHB.MDB"), "/data/VHB.db");
    EXPECT_EQ(databaseFilePath("\"/data/Cfg DB\""), "/data/Cfg DB.db");
    EXPECT_EQ(databaseFilePath("/data.v2/Cfg"), "/data.v2/Cfg.db");
    EXPECT_EQ(databaseFilePath("/data/Log.db"), "/data/Log.db");
    EXPECT_EQ(databaseFilePath("/data/"), "/data/");

    // The explicit length keeps the embedded NULs: 6 + 6 + 1 = 13 bytes, the last being the empty
    // entry that ends the list.
    EXPECT_THAT(splitAttributeList(std::string_view("DSN=a\0DBQ=b\0\0", 13)), ElementsAre("DSN=a", "DBQ=b"));
    // 19 written bytes plus the literal's own NUL make 20; what follows the empty entry is not
    // read.
    EXPECT_THAT(splitAttributeList(std::string_view("DSN=a\0\0DBQ=ignored\0", 20)), ElementsAre("DSN=a"));
    EXPECT_THAT(splitAttributeList("DSN=a"), ElementsAre("DSN=a"));
}

} // namespace
} // namespace platform::db
