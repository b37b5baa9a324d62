// A configuration database built by the schema scripts, on an SQLite file or on PostgreSQL, with an
// open connection of the SQL layer, and the loaders and writers run on it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "../../sql/tests/sql_fixture.h"
#include "admin/tables/config_tables.h"
#include "admin/tables/queue_rule_tables.h"

namespace admin::testing {

using platform::db::Value;

// A database built for each test, reached two ways: exec(), rows() and column() use connections of
// the base fixture, while the routines under test run on connection_. A check therefore reads what
// a routine stored, not what its own connection or the graph still holds.
class AdminTablesTest : public AdminDbTest {
protected:
    void SetUp() override {
        AdminDbTest::SetUp();
        buildDatabase(1);
        environment_.ConfigDB().DSN = kConfigDsn;
        environment_.ConfigDB().UserName = login();
        // The environment owns the connection and connection_ borrows it, so the pointer is good
        // only while environment_ lives.
        connection_ = &environment_.ConfigDB().AddConnection();
        ASSERT_TRUE(connection_->Open());
    }

    // The rows of tests/SITE.QDX.
    void loadSite() {
        std::filesystem::copy_file(std::filesystem::path(SITE_SCRIPT), file("SITE.QDX"));
        ASSERT_TRUE(RunSQLScriptFile("SITE.QDX", kConfigDsn, login(), ""));
    }

    void exec(const std::string& sql, std::initializer_list<Value> params = {}) {
        fixtureConnection(1).execute(sql, params);
    }

    // The rows of a table as a sorted set of texts.
    std::vector<std::string> rows(const std::string& table) {
        platform::db::Connection c = connect(1);
        platform::db::Statement s(c, "SELECT * FROM " + table);
        s.execute();
        std::vector<std::string> out;
        while (s.next()) {
            std::string line;
            // NULL and an empty text stay distinguishable: NULL gives "<null>|", an empty text
            // just "|", as at the end of "AGT000001|DEF|FWDNL|RVOC||".
            for (size_t i = 0; i < s.row().size(); ++i)
                line += (s.row().at(i).isNull() ? "<null>" : s.row().at(i).asText()) + "|";
            out.push_back(line);
        }
        // The SELECT has no ORDER BY, so sorting is what makes two readings comparable; duplicate
        // rows are kept.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string column(const std::string& sql) {
        platform::db::Connection c = connect(1);
        platform::db::Statement s(c, sql);
        s.execute();
        return s.next() ? s.row().at(0).asText() : "<none>";
    }

    using Routine = void (*)(TSQLConnection&, GraphTables, bool&);
    using RuleRoutine = void (*)(TSQLConnection&, RuleTables, bool&);
    using SaveRoutine = void (*)(TSQLConnection&, platform::db::Transaction&, RuleTables, bool&);
    void run(Routine routine, GraphTables graph) {
        // Starts as true so that a routine that never clears the flag fails the test too.
        bool failed = true;
        routine(*connection_, graph, failed);
        EXPECT_FALSE(failed);
    }
    void run(RuleRoutine routine, RuleTables graph) {
        bool failed = true;
        routine(*connection_, graph, failed);
        EXPECT_FALSE(failed);
    }
    // The writers in one transaction, committed when all of them succeeded.
    void save(std::initializer_list<SaveRoutine> routines, RuleTables graph) {
        platform::db::Transaction transaction(connection_->Link());
        for (SaveRoutine routine : routines) {
            bool failed = true;
            routine(*connection_, transaction, graph, failed);
            // Leaves save() before the commit, so the work of the earlier routines is not
            // committed either.
            ASSERT_FALSE(failed);
        }
        transaction.commit();
    }
    void loadBase(TQDXStaticDetails& g) {
        // Owners come before what hangs on them: queues and skills before Queue_Skills, agents
        // before their options and skills. A link read before its owner would find nothing to
        // attach to.
        for (Routine r :
             {&ReadDefaultDetails, &ReadSiteDetails, &ReadQueueDetails, &ReadSkillDetails, &ReadQueueSkills,
              &ReadAgentDetails, &ReadAgentOptions, &ReadAgentSkills, &ReadDDINumbers, &ReadCLINumbers})
            run(r, g);
    }
    void saveBase(TQDXStaticDetails& g) {
        // WriteQueueDetailsII also depends on context_.ChangedQueues and ChangedQueuesOnly, which
        // the test has to set first.
        for (Routine r : {&WriteDefaultDetails, &WriteSiteDetails, &WriteQueueDetailsII, &WriteSkillDetails,
                          &WriteQueueSkills, &WriteAgentDetails, &WriteAgentOptions, &WriteAgentSkills,
                          &WriteDDINumbers, &WriteCLINumbers})
            run(r, g);
    }

    TSQLEnvironment environment_;
    TSQLConnection* connection_ = nullptr;
};

} // namespace admin::testing
