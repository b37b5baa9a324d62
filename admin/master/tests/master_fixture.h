// A configuration and a logging database built by the schema scripts, on SQLite files or on
// PostgreSQL, a master whose databases point at them, and the faults a test injects: a table
// renamed away, or triggers that make every change of a table fail.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "../../sql/tests/sql_fixture.h"
#include "admin/master/sql_master.h"
#include "platform/db_catalog.h"
#include "platform/text.h"

namespace admin::testing {

class AdminMasterTest : public AdminDbTest {
protected:
    void SetUp() override {
        AdminDbTest::SetUp();
        buildDatabase(1);
        buildDatabase(0);
        master_.ConfigDB().DSN = kConfigDsn;
        master_.ConfigDB().DatabaseName = "VSQDX";
        master_.ConfigDB().UserName = login();
        master_.LogDB().DSN = kLogDsn;
        master_.LogDB().DatabaseName = "VelLogDB";
        master_.LogDB().UserName = login();
        master_.OnProgress = [this](const std::string& text, const std::string&, int32_t) {
            progress_.push_back(text);
        };
    }

    // The rows of one of the fixture scripts of the table tests (SITE.QDX, DIRECTORY.QDX).
    void loadScript(const std::string& name) {
        const auto script = std::filesystem::path(SITE_SCRIPT).parent_path() / name;
        std::filesystem::copy_file(script, file(name));
        ASSERT_TRUE(RunSQLScriptFile(name, kConfigDsn, login(), ""));
    }

    void exec(const std::string& sql) { fixtureConnection(1).execute(sql); }

    // Every table of the configuration database with its rows, each a sorted list of texts.
    std::map<std::string, std::vector<std::string>> snapshot() {
        platform::db::Connection c = connect(1);
        std::map<std::string, std::vector<std::string>> out;
        for (const platform::db::TableInfo& table : platform::db::Catalog(c).tables("TABLE")) {
            platform::db::Statement s(c, "SELECT * FROM " + c.quoteIdentifier(table.name));
            s.execute();
            std::vector<std::string>& rows = out[platform::lowerCase(table.name)];
            while (s.next()) {
                std::string line;
                for (size_t i = 0; i < s.row().size(); ++i)
                    line += (s.row().at(i).isNull() ? "<null>" : s.row().at(i).asText()) + "|";
                rows.push_back(line);
            }
            std::sort(rows.begin(), rows.end());
        }
        return out;
    }

    using Snapshot = std::map<std::string, std::vector<std::string>>;
    // The rows that the snapshot now lacks ("-") or has more ("+"), by table; empty when the same.
    std::string changesSince(const Snapshot& before) {
        const Snapshot now = snapshot();
        std::string out;
        for (const auto& [table, rows] : now) {
            const auto was = before.find(table);
            const std::vector<std::string> old =
                was == before.end() ? std::vector<std::string>{} : was->second;
            for (const std::string& row : old)
                if (std::find(rows.begin(), rows.end(), row) == rows.end())
                    out += table + " - " + row + "\n";
            for (const std::string& row : rows)
                if (std::find(old.begin(), old.end(), row) == old.end())
                    out += table + " + " + row + "\n";
        }
        for (const auto& [table, rows] : before)
            if (now.count(table) == 0)
                out += table + " gone\n";
        return out;
    }

    // Every INSERT, UPDATE and DELETE on the table raises an error, until the end of the test.
    void failChanges(const std::string& table) {
        const std::string name = "fail_" + platform::lowerCase(table);
        if (postgres()) {
            exec("CREATE FUNCTION " + name +
                 "() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'injected fault'; "
                 "END $$ LANGUAGE plpgsql");
            exec("CREATE TRIGGER " + name + " BEFORE INSERT OR UPDATE OR DELETE ON " + table +
                 " FOR EACH STATEMENT EXECUTE FUNCTION " + name + "()");
            return;
        }
        for (const char* change : {"INSERT", "UPDATE", "DELETE"})
            exec("CREATE TRIGGER " + name + "_" + change + " BEFORE " + change + " ON " + table +
                 " BEGIN SELECT RAISE(ABORT, 'injected fault'); END");
    }
    // The table is gone under its name: every loader and writer of it fails.
    void renameAway(const std::string& table) {
        exec("ALTER TABLE " + table + " RENAME TO " + table + "_gone");
    }

    bool progressHas(const std::string& line) const {
        return std::find(progress_.begin(), progress_.end(), line) != progress_.end();
    }

    TQDXSQLMaster master_;
    std::vector<std::string> progress_;
};

} // namespace admin::testing
