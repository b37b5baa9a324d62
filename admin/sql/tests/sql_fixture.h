// A fresh program folder with the schema scripts, a settings file, and the configuration and
// logging databases built from the scripts on SQLite files or on the shared PostgreSQL server.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

#include "../../base/tests/admin_fixture.h"
#include "admin/base/gen_proc.h"
#include "admin/base/op_log.h"
#include "admin/base/registry_data.h"
#include "admin/sql/db_settings.h"
#include "db_test_support.h"
#include "platform/db.h"
#include "platform/db_install.h"
#include "platform/registry.h"
#include "running_clock.h"

namespace admin::testing {

enum class Engine { SQLite, PostgreSQL };

inline std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

class AdminDbTest : public AdminFolderTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        static platform::db::testing::OdbcSandbox sandbox;
        for (const char* script : {"CREATE.QDX", "STATIC.QDX", "LOG.QDX", "STATIC2.QDX"})
            std::filesystem::copy_file(std::filesystem::path(ADMIN_SCHEMA_DIR) / script, file(script));
        registry_ = std::make_unique<platform::Registry>(file("registry.txt"));
        context_.Registry = registry_.get();
        context_.RegistryData = std::make_unique<TRegistryData>(*registry_);
        context_.OpLog = std::make_unique<TOpLogFile>(context_.ProgramFolder, kOpLogFileName);
        context_.RegistryData->ConfigDriver = driver();
        context_.RegistryData->LogDriver = driver();
    }

    bool postgres() const { return GetParam() == Engine::PostgreSQL; }
    std::string driver() const { return postgres() ? kSqlServerDriver : kAccessDriver; }
    // The login of the databases: the test role on PostgreSQL, none on SQLite files.
    std::string login() const { return postgres() ? "tester" : ""; }
    // The server of the PostgreSQL databases ("host:port").
    static std::string server() {
        return "127.0.0.1:" + std::to_string(platform::db::testing::sharedPostgres().port());
    }

    // A new empty database: its name (a file path on SQLite) and location.
    struct Made {
        std::string database, location;
    };
    static Made makeName(const std::string& stem) {
        static std::atomic<int> count{0};
        return {stem + "_" + std::to_string(::getpid()) + "_" + std::to_string(++count), ""};
    }
    Made makeDatabase(const std::string& stem) {
        const std::string name = makeName(stem).database;
        if (!postgres()) {
            const std::string path = file(name + ".db").string();
            platform::db::createDatabaseFile(path);
            return {path, ""};
        }
        platform::db::testing::sharedPostgres().createDatabase(name);
        return {name, server()};
    }

    // A new database of the kind (1 configuration, 0 logging) as its scripts build it: a copy of
    // the one the first call of this process built, since running the scripts took most of a
    // test's time and they are the same for every test.
    Made builtDatabase(int kind) {
        const std::string stem = kind == 1 ? "cfg" : "log";
        static std::map<std::pair<Engine, int>, Made> built;
        auto it = built.find({GetParam(), kind});
        if (it == built.end()) {
            static platform::db::testing::TempDir folder("admintemplates");
            Made made = makeDatabase("template_" + stem);
            if (!postgres()) {
                const std::string kept =
                    folder.file(std::filesystem::path(made.database).filename().string());
                std::filesystem::rename(made.database, kept);
                made.database = kept;
            }
            EXPECT_TRUE(configureDsn(made, kind));
            const std::string dsn = kind == 1 ? kConfigDsn : kLogDsn;
            // Arrays, not initializer lists: the list a conditional picks would end with the expression.
            static constexpr std::array<const char*, 2> config{"CREATE.QDX", "STATIC.QDX"},
                logging{"LOG.QDX", "STATIC2.QDX"};
            for (const char* script : kind == 1 ? config : logging)
                if (!RunSQLScriptFile(script, dsn, login(), "")) {
                    ADD_FAILURE() << script;
                    return {};
                }
            // The tests write the site row they need.
            platform::db::Connection::openDsn(dsn, login(), "").execute("DELETE FROM Site_Details");
            it = built.emplace(std::make_pair(GetParam(), kind), made).first;
        }
        Made copy = makeName(stem);
        if (!postgres()) {
            copy.database = file(copy.database + ".db").string();
            std::filesystem::copy_file(it->second.database, copy.database);
        } else {
            platform::db::testing::sharedPostgres().createDatabase(copy.database, it->second.database);
            copy.location = server();
        }
        return copy;
    }

    // The kind's data source on a made database, as the program writes it. On PostgreSQL the
    // driver is also told not to take back a failed statement by itself (what it does by default,
    // with a savepoint of its own around each statement): a failed statement then leaves the
    // transaction aborted unless the code's own savepoint takes it back, so a test can see that
    // the code does.
    bool configureDsn(const Made& made, int kind) {
        if (!ConfigureDSN(made.database, kind, driver(), made.location, false))
            return false;
        if (postgres())
            platform::db::DataSources::configure(
                platform::db::InstallerRequest::ConfigDsn, "PostgreSQL Unicode",
                {std::string("DSN=") + (kind == 1 ? kConfigDsn : kLogDsn), "Protocol=7.4-0"},
                platform::db::DsnScope::System);
        return true;
    }

    // The kind's data source on a new database built by its scripts.
    void buildDatabase(int kind) {
        forgetFixtureConnection(kind);
        const Made made = builtDatabase(kind);
        ASSERT_FALSE(made.database.empty());
        ASSERT_TRUE(configureDsn(made, kind));
    }

    platform::db::Connection connect(int kind) const {
        return platform::db::Connection::openDsn(kind == 1 ? kConfigDsn : kLogDsn, login());
    }

    // The fixtures' own statements share one connection a database, made when first needed: a
    // PostgreSQL connection is a server process of its own, and a test runs dozens of them. A
    // data source pointed at another database must forget it first.
    platform::db::Connection& fixtureConnection(int kind) {
        platform::db::Connection& c = fixtureConnections_[kind == 1 ? 1 : 0];
        if (!c.isOpen())
            c = connect(kind);
        return c;
    }
    void forgetFixtureConnection(int kind) { fixtureConnections_[kind == 1 ? 1 : 0].close(); }

    std::unique_ptr<platform::Registry> registry_;
    std::array<platform::db::Connection, 2> fixtureConnections_;
};

} // namespace admin::testing
