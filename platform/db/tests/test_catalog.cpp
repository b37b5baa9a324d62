// The catalogue: tables, columns, indexes, and quoted names taken from it.
#include "db_fixture.h"
#include "platform/db_catalog.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace platform::db::testing {
namespace {

using ::testing::ElementsAre;

// Runs against a schema where each object covers one case: a table with a plain index, a
// near-namesake, a name holding a quote, and a view.
class CatalogTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        // The names are unquoted, so PostgreSQL folds them to lower case while SQLite keeps them
        // as written; the tests therefore compare names without regard to case.
        db_.execute(
            "CREATE TABLE Site_Details (Version VARCHAR(20), Major INTEGER, Minor INTEGER, Stamp TIMESTAMP)");
        db_.execute("CREATE INDEX site_major ON Site_Details (Major)");
        // '_' is a wildcard in catalogue patterns: this table must not leak into the one above.
        db_.execute("CREATE TABLE SiteXDetails (Other INTEGER)");
        // Once C++ has unescaped it, the SQL reads "we""ird", and the doubled quote stands for
        // one, so the table's name is we"ird.
        db_.execute("CREATE TABLE \"we\"\"ird\" (v INTEGER)");
        db_.execute("CREATE VIEW site_view AS SELECT Version FROM Site_Details");
    }
};

TEST_P(CatalogTest, TablesColumnsAndIndexes) {
    Catalog catalog(db_);
    const auto all = catalog.tables();
    std::vector<std::string> names;
    for (const auto& t : all)
        names.push_back(t.name);
    for (const char* expected : {"Site_Details", "SiteXDetails", "we\"ird", "site_view"})
        EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return detail::equalsIgnoreCase(n, expected);
        })) << expected;
    // site_view is what this filter has to drop.
    const auto tablesOnly = catalog.tables("TABLE");
    EXPECT_TRUE(std::none_of(tablesOnly.begin(), tablesOnly.end(),
                             [](const TableInfo& t) { return t.type != "TABLE"; }));

    const auto site = catalog.findTable("Site_Details"); // PostgreSQL keeps it as site_details
    ASSERT_TRUE(site.has_value());
    EXPECT_EQ(site->type, "TABLE");
    const auto columns = catalog.columns(*site);
    // Were '_' taken as a wildcard, the Other column of SiteXDetails would make this five.
    // Stopping here on a mismatch also protects the indexing below.
    ASSERT_EQ(columns.size(), 4u);
    std::vector<std::string> columnNames;
    for (const auto& c : columns)
        columnNames.push_back(upperCase(c.name));
    // Order counts: the checks below pick columns by their place in the CREATE TABLE.
    EXPECT_THAT(columnNames, ElementsAre("VERSION", "MAJOR", "MINOR", "STAMP"));
    EXPECT_TRUE(columns[0].dataType == SQL_VARCHAR || columns[0].dataType == SQL_WVARCHAR)
        << columns[0].dataType;
    EXPECT_EQ(columns[0].columnSize, 20);
    EXPECT_EQ(columns[1].dataType, SQL_INTEGER);
    EXPECT_EQ(columns[3].dataType, SQL_TYPE_TIMESTAMP);
    EXPECT_FALSE(columns[0].indexed);
    EXPECT_TRUE(columns[1].indexed);

    const auto indexes = catalog.indexes(*site);
    // The table has no primary key or unique constraint that would bring an index of its own, so
    // site_major is the only one.
    ASSERT_EQ(indexes.size(), 1u);
    EXPECT_EQ(upperCase(indexes[0].column), "MAJOR");
    EXPECT_TRUE(indexes[0].nonUnique);
    EXPECT_EQ(indexes[0].position, 1);
    EXPECT_FALSE(catalog.findTable("No_Such_Table").has_value());
}

TEST_P(CatalogTest, NamesFromTheCatalogueAreQuotedForSql) {
    Catalog catalog(db_);
    const auto weird = catalog.findTable("we\"ird");
    ASSERT_TRUE(weird.has_value());
    EXPECT_EQ(db_.quoteIdentifier(weird->name), "\"we\"\"ird\"");
    const auto column = catalog.columns(*weird).at(0);
    // A parameter can carry the value but not a table or column name, so the names are joined in,
    // quoted.
    db_.execute("INSERT INTO " + db_.quoteIdentifier(weird->name) + " (" + db_.quoteIdentifier(column.name) +
                    ") VALUES (?)",
                {42});
    EXPECT_THAT(
        rows("SELECT " + db_.quoteIdentifier(column.name) + " FROM " + db_.quoteIdentifier(weird->name)),
        ElementsAre("42"));
    // The explicit length keeps the NUL in the string; built from the literal alone it would end
    // at "a", an ordinary name.
    EXPECT_THROW(db_.quoteIdentifier(std::string("a\0b", 3)), DbError);
    EXPECT_THROW(db_.quoteIdentifier(""), DbError);
}

INSTANTIATE_TEST_SUITE_P(Db, CatalogTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         backendName);

} // namespace
} // namespace platform::db::testing
