// Database lookups of scripts on a SQLite data source and on a PostgreSQL server of the test run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db.h"
#include "platform/db_install.h"
#include "platform/registry.h"
#include "script_test_host.h"
#include "voicehub_fixture.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/data/voice_database.h"

using namespace voiceserver;
using voicehub_testing::ScriptTestHost;
namespace db = platform::db;

namespace {

// The suite's parameter: SetUp makes the data source for one backend, and the tests themselves
// never ask which one they run on.
enum class Backend { SQLite, PostgreSQL };

// The server the PostgreSQL cases start goes with the test program.
class StopPostgres : public ::testing::Environment {
public:
    // gtest calls this after the tests have run, so one server serves every PostgreSQL case
    // instead of starting anew for each.
    void TearDown() override { platform::db::testing::stopSharedPostgres(); }
};
// gtest takes ownership of the environment, hence the plain new without a delete. Initialising a
// namespace-scope constant registers it before main starts the tests.
const ::testing::Environment* const kStopPostgres = ::testing::AddGlobalTestEnvironment(new StopPostgres);

class ScriptLookupTest : public ::testing::TestWithParam<Backend> {
protected:
    // The initialisers build on each other: the registry needs a path inside dir and the settings
    // need the registry, so the three members must stay declared in that order.
    ScriptLookupTest() : registry(dir.file("registry.txt")), settings(registry) {}

    // The order matters: the data source and its table exist before TDBInfo lists the sources, and
    // the settings are complete before TDBInfo and the engine are built on them.
    void SetUp() override {
        voicehub_testing::odbcSandbox();
        db::Connection c;
        if (GetParam() == Backend::SQLite) {
            dsn = "lookups_sqlite";
            const std::string file = dir.file("customers.db");
            db::createDatabaseFile(file);
            db::DataSources::configure(db::InstallerRequest::AddDsn, "SQLite3",
                                       {"DSN=" + dsn, "Database=" + file});
            c = db::Connection::open(db::sqliteConnectionString(file));
        } else {
            dsn = "lookups_pg";
            auto& pg = platform::db::testing::sharedPostgres();
            // gtest makes a new fixture object for each test, so a member would forget; the static
            // flag lets only the first PostgreSQL case create the database. It is set after
            // createDatabase returns.
            static bool made = false;
            if (!made)
                pg.createDatabase("lookups");
            made = true;
            db::DataSources::configure(db::InstallerRequest::AddDsn, "PostgreSQL Unicode",
                                       {"DSN=" + dsn, "Servername=127.0.0.1",
                                        "Port=" + std::to_string(pg.port()), "Database=lookups",
                                        "Username=tester"});
            c = db::Connection::open(pg.connectionString("lookups"));
            // The database outlives a case, so the table of the case before must go or the create
            // below fails. The SQLite branch needs no drop, as its file lies in the test's own
            // folder.
            c.execute("Drop table if exists customers");
        }
        c.execute("Create table customers (code varchar(20), name varchar(40), balance integer)");
        // The two rows lie on either side of the script's rule "balance > 100": 150 passes it and
        // 5 does not. The apostrophe in the first code would end a quoted SQL literal early.
        c.execute("Insert into customers values (?, ?, ?)", {"O'Brien", "Pat", 150});
        c.execute("Insert into customers values (?, ?, ?)", {"12", "Twelve", 5});
        c.close();

        settings.ReadSettings();
        settings.DatabaseLocation = dir.path() + "/";
        // The source under test is the second entry, after a semicolon and a blank, so a lookup
        // works only if the list is split and the blank ignored.
        settings.LookupDataSources = "other; " + dsn;
        info = std::make_unique<TDBInfo>(
            settings, [this](std::string_view, std::string_view message) { errors.emplace_back(message); });
        info->ODBC.GetDataSources();
        engine = std::make_unique<TScriptEngine>(host, *info, settings);
        // Engine and host need each other: the engine takes the host when built, so the host can
        // get its pointer only afterwards.
        host.engine = engine.get();
        voicehub_testing::SetUpTestPort(port, client);
    }
    // Runs before the members are destroyed, so the port lets go of the client while both still
    // exist.
    void TearDown() override { port.SetClient(nullptr); }

    // Runs a script whose starting box looks up the call's CLI (or DDI) in `field`; the 119 event.
    const voicehub_testing::SentEvent* lookup(const std::string& basedOn, const std::string& field,
                                              const std::string& source = {}) {
        // The new TScript replaces the one of an earlier call, so a box pointer taken from the old
        // script must not be used after the next lookup.
        script = std::make_unique<TScript>(&info->ScriptSources);
        script->SetScriptUniqueRef("SCR000011");
        // A row with a balance above 100 goes to Q-RICH, a row that no list decides goes to
        // Q-DEFAULT, and no row ends in TERMINATE. List "A" is a decoy: "O'Brien" does contain
        // "Bri", so Q-WRONG would appear if its operands were compared as text.
        const std::vector<std::string> lines = {"[SCRIPT DETAILS]",
                                                "Starting Box=Find",
                                                "[DB LOOKUP BOX=Find]",
                                                "Lookup Field=" + field,
                                                "Lookup Table=customers",
                                                "ODBC DSN=" + (source.empty() ? dsn : source),
                                                "Lookup Based On=" + basedOn,
                                                "{Rich}",
                                                "customers.balance,>,100,QXFER,Q-RICH",
                                                "{A}",
                                                "CLI Number,CONTAINS,Bri,QXFER,Q-WRONG",
                                                "{END RULES}",
                                                "",
                                                "MATCH CALL DATA",
                                                "name=Customer",
                                                "balance=Balance",
                                                "CLI Number=Caller",
                                                "END CALL DATA",
                                                "Match Action=QXFER",
                                                "Match Param=Q-DEFAULT",
                                                "No Match Action=TERMINATE",
                                                "[END]"};
        // A script that does not load gives a null result, the same as a script that never ended;
        // the callers' ASSERT_NE catches both.
        if (!script->LoadScriptLines(lines))
            return nullptr;
        // Without this, the search for 119 below could find the end of an earlier lookup.
        host.sent.clear();
        engine->StartScript(port, *script, 90);
        host.pump();
        return host.last("119");
    }

    // Members are destroyed in reverse order, so the engine goes before the host, the TDBInfo and
    // the settings it was built on.
    platform::db::testing::TempDir dir{"lookups"};
    platform::Registry registry;
    TApplicationSettings settings;
    std::string dsn;
    std::vector<std::string> errors;
    std::unique_ptr<TDBInfo> info;
    ScriptTestHost host;
    std::unique_ptr<TScriptEngine> engine;
    TClient client{"7"};
    TVPort port{"prompts/"};
    std::unique_ptr<TScript> script;
};

TEST_P(ScriptLookupTest, AQuotedValueFindsItsRowAndTheRulesAndCallDataUseIt) {
    host.cli = "O'Brien";
    const auto* end = lookup("CLI", "code");
    ASSERT_NE(end, nullptr);
    auto* box = dynamic_cast<TDBLookupBox*>(script->Box("Find"));
    ASSERT_NE(box->LookupField, nullptr); // the field line came before the table and data source
    // The list "A" comes first; in a DB box its operands are compared as integers, so it fails.
    EXPECT_EQ(end->code, 3);
    EXPECT_EQ(end->text, "Q-RICH");
    // The script lists Customer, Balance and Caller; the packets are expected in alphabetical
    // order of their names. The integer column arrives as the text "150".
    const std::vector<std::pair<std::string, std::string>> packets = {
        {"Balance", "150"}, {"Caller", "O'Brien"}, {"Customer", "Pat"}};
    EXPECT_EQ(end->packets, packets);
}

TEST_P(ScriptLookupTest, LookupValuesAreBoundNeverWrittenIntoTheStatement) {
    struct Case {
        const char* basedOn;
        const char* field;
        const char* cli;
        const char* ddi;
        int code;
        const char* destination;
    };
    // In the first case the digits of "ab1c5d0" give 150, which is Pat's balance, and 150 > 100
    // leads to Q-RICH. The second text would make the condition true for each row if it were
    // pasted into the statement. In the third the balance is 5, so the rule fails and the Match
    // Param decides.
    const Case cases[] = {
        {"DDI", "balance", "", "ab1c5d0", 3, "Q-RICH"}, // a number column searches the digits' integer
        {"CLI", "code", "x' OR '1'='1", "", 5, ""},     // no row holds that text
        {"CLI", "code", "12", "", 3, "Q-DEFAULT"},      // found; no rule decides
        {"CLI", "name", "o'brien", "", 5, ""},          // text compares with its case
    };
    for (const Case& c : cases) {
        host.cli = c.cli;
        host.ddi = c.ddi;
        const auto* end = lookup(c.basedOn, c.field);
        ASSERT_NE(end, nullptr) << c.cli << c.ddi;
        EXPECT_EQ(end->code, c.code) << c.cli << c.ddi;
        EXPECT_EQ(end->text, c.destination) << c.cli << c.ddi;
    }
    // A lookup's outcomes are traced, not errors.
    const auto traced = [&](const std::string& start) {
        return std::any_of(host.lookups.begin(), host.lookups.end(),
                           [&](const std::string& f) { return f.starts_with(start); });
    };
    EXPECT_TRUE(traced("Lookup Found. No advanced match criteria met."))
        << ::testing::PrintToString(host.lookups);
    EXPECT_TRUE(traced("No Lookup Found. SQL \"Select * from ")) << ::testing::PrintToString(host.lookups);
    EXPECT_FALSE(host.logged("Lookup Found"));
}

TEST_P(ScriptLookupTest, OnlyAllowedDataSourcesAreRead) {
    // The list changes after SetUp has built TDBInfo and the engine, so it has to be consulted
    // when the script is loaded or run, not once at the start.
    settings.LookupDataSources = "other";
    host.cli = "O'Brien";
    const auto* end = lookup("CLI", "code");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->code, 5); // the no-match outcome
    auto* box = dynamic_cast<TDBLookupBox*>(script->Box("Find"));
    // The script still loads and runs; the refused source only leaves the box without a source and
    // table, and the box then takes its no-match action.
    EXPECT_EQ(box->DataSource, nullptr);
    EXPECT_EQ(box->LookupTable, nullptr);
    EXPECT_TRUE(host.logged("Database has not been connected"));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("Data source not allowed for lookups"), std::string::npos);

    // The voice database itself is a data source like any other: not listed, not read.
    settings.LookupDataSources = dsn;
    lookup("CLI", "code", kVoiceDatabaseDsn);
    EXPECT_EQ(dynamic_cast<TDBLookupBox*>(script->Box("Find"))->DataSource, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ScriptLookupTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const ::testing::TestParamInfo<Backend>& i) {
                             // The returned text becomes the end of the test's name in place of a
                             // bare index; gtest accepts only letters, digits and underscores
                             // there.
                             return i.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
