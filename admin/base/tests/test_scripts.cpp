// Schema script blocks, and running them on a database through its data source.
#include "admin_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/base/gen_proc.h"
#include "platform/db.h"
#include "platform/db_install.h"

namespace admin::testing {
namespace {

using Lines = std::vector<std::string>;

TEST(AdminScriptBlocks, EachBlockJoinsItsLinesAsTheyStand) {
    // `start` is the index handed in, and `index` the one expected back.
    struct Case {
        const char* what;
        Lines lines;
        size_t start;
        std::string statement;
        size_t index;
    };
    // A block leaves the index on its [END] line: 4 in the first case. Reading on from there skips
    // that line and finds the next [START], so a caller can pass the same index again and again.
    // Without any block the index moves to the last line, while a block lacking its end leaves it
    // where it was. Lines are joined with nothing between them, and a marker with a space around
    // it is plain text: "x" and " [END]" give "x [END]".
    const std::vector<Case> cases = {
        {"first block",
         {"rem", "[START]", "CREATE TABLE t ", "(a INT)", "[END]", "[START]", "x", "[END]"},
         0,
         "CREATE TABLE t (a INT)",
         4},
        {"next block from the end of the last",
         {"[START]", "a", "[END]", "[START]", "b", "c", "[END]"},
         2,
         "bc",
         6},
        {"markers are exact",
         {"[start]", " [START]", "[START] ", "[START]", "x", " [END]", "[END]"},
         0,
         "x [END]",
         6},
        {"no block: the last line", {"rem", "more"}, 0, "", 1},
        {"empty script", {}, 0, "", 0},
        {"a block without its end: nothing, index kept", {"[START]", "a", "[END]", "[START]", "b"}, 2, "", 2},
        {"an empty block", {"[START]", "[END]", "x"}, 0, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t index = c.start;
        // Filled beforehand so that the cases without a statement prove it is cleared.
        std::string statement = "left over";
        ReadScriptBlock(c.lines, index, statement);
        EXPECT_EQ(statement, c.statement);
        EXPECT_EQ(index, c.index);
    }
    // CR LF, LF and a lone CR each end one line, and a break at the very end adds no empty line.
    // Empty lines in between are kept.
    EXPECT_EQ(ScriptLines("a\r\nb\nc\rd\n"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(ScriptLines("a\n\nb"), (Lines{"a", "", "b"}));
}

class AdminScriptRun : public AdminFolderTest {
protected:
    void SetUp() override {
        // Static, so it is set up once and lasts until the program ends. The data source
        // registered in it would outlast a test, which is why TearDown removes it.
        static platform::db::testing::OdbcSandbox sandbox;
        const std::string database = file("Cfg.db").string();
        platform::db::createDatabaseFile(database);
        platform::db::DataSources::configure(platform::db::InstallerRequest::AddDsn,
                                             "Microsoft Access Driver (*.mdb)",
                                             {"DSN=" + kDsn, "DBQ=" + database});
    }
    void TearDown() override {
        platform::db::DataSources::configure(platform::db::InstallerRequest::RemoveDsn,
                                             "Microsoft Access Driver (*.mdb)", {"DSN=" + kDsn});
    }
    // Opens a connection of its own, so it sees what the script run left in the database. The
    // names come sorted, not in order of creation.
    std::vector<std::string> tables() {
        platform::db::Connection c = platform::db::Connection::openDsn(kDsn);
        platform::db::Statement s(c, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        s.execute();
        std::vector<std::string> names;
        while (s.next())
            names.push_back(s["name"].asText());
        return names;
    }
    const std::string kDsn = "Admin Script Test DB";
};

TEST_F(AdminScriptRun, BlocksRunInOrderUpToTheFirstFailingOne) {
    // The second block creates "one" again and fails. "three" must then be absent, while the table
    // made before the failure stays: the run is not undone as a whole.
    writeFile("CREATE.QDX", "[START]\r\nCREATE TABLE one \r\n(a INTEGER)\r\n[END]\r\n"
                            "[START]\r\nCREATE TABLE one (b INTEGER)\r\n[END]\r\n"
                            "[START]\r\nCREATE TABLE three (c INTEGER)\r\n[END]\r\n");
    EXPECT_FALSE(RunSQLScriptFile("CREATE.QDX", kDsn, "", ""));
    EXPECT_EQ(tables(), (std::vector<std::string>{"one"}));

    // The last block lacks its end: the ones before it run, and the run succeeds.
    writeFile("STATIC.QDX", "[START]\nCREATE TABLE two (a INTEGER)\n[END]\n"
                            "[START]\nINSERT INTO two (a) VALUES (7)\n[END]\n"
                            "[START]\nDROP TABLE two\n");
    EXPECT_TRUE(RunSQLScriptFile("STATIC.QDX", kDsn, "", ""));
    // "two" is still there because its DROP stands in the block without an end, and "one" remains
    // from the first script.
    EXPECT_EQ(tables(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(AdminScriptRun, OnlyScriptsOfTheProgramFolderRunOnAReachableDatabase) {
    const std::string script = "[START]\nCREATE TABLE t (a INTEGER)\n[END]\n";
    platform::db::testing::TempDir elsewhere("elsewhere");
    std::ofstream(elsewhere.file("LOG.QDX")) << script;
    std::filesystem::create_directories(file("sub"));
    writeFile("sub/LOG.QDX", script);
    // The link's own name lies in the program folder but its target does not, so a check of the
    // name alone would let it through.
    std::filesystem::create_symlink(elsewhere.file("LOG.QDX"), file("LINK.QDX"));
    const std::string escape =
        "../" + std::filesystem::path(elsewhere.path()).filename().string() + "/LOG.QDX";
    // An absolute path, a climb through "..", a link leading out, a missing file and a folder are
    // each refused, although the first three reach a script that would run.
    for (const std::string& refused : {elsewhere.file("LOG.QDX"), escape, std::string("LINK.QDX"),
                                       std::string("MISSING.QDX"), std::string("sub")})
        EXPECT_FALSE(RunSQLScriptFile(refused, kDsn, "", "")) << refused;
    // Here the script is acceptable and only the data source is unknown. The empty table list
    // after it covers all the refusals above too.
    EXPECT_FALSE(RunSQLScriptFile("sub/LOG.QDX", "No Such Data Source", "", ""));
    EXPECT_TRUE(tables().empty());
    // A backslash counts as a folder separator, so this is the same file as sub/LOG.QDX.
    EXPECT_TRUE(RunSQLScriptFile("sub\\LOG.QDX", kDsn, "", ""));
    EXPECT_EQ(tables(), (std::vector<std::string>{"t"}));
}

} // namespace
} // namespace admin::testing
