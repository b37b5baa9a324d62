// The fixture that runs a case on each driver: SQLite (a database file) and PostgreSQL (a server
// that the test run starts on a loopback port).
#pragma once

#include "../src/odbc_util.h"
#include "db_test_support.h"
#include "platform/db.h"
#include "platform/db_install.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace platform::db::testing {

enum class Backend { SQLite, PostgreSQL };

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

// The private ODBC configuration of this test process.
OdbcSandbox& sandbox();

class DriverTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    // Another connection to the same database; `extra` is appended to the connection string.
    Connection connect(const std::string& extra = {}) const;
    bool isPostgres() const { return GetParam() == Backend::PostgreSQL; }
    // Every row of a query, each field as text ("<null>" for NULL), fields joined by '|'.
    std::vector<std::string> rows(const std::string& sql, std::initializer_list<Value> params = {});

    std::unique_ptr<TempDir> dir_;
    std::string connectionString_;
    Connection db_;
};

} // namespace platform::db::testing
