// Shared by the voice server's tests: one private ODBC configuration for the whole test program
// (the installer library reads it once per process) and a voice database made from the
// installation schema.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "db_test_support.h"
#include "platform/db.h"
#include "platform/db_install.h"

namespace voicehub_testing {

inline platform::db::testing::OdbcSandbox& odbcSandbox() {
    static platform::db::testing::OdbcSandbox sandbox;
    return sandbox;
}

// Creates `file` with the tables of the schema and the one Unique_Numbers row.
inline void createVoiceDatabase(const std::string& file) {
    odbcSandbox();
    platform::db::createDatabaseFile(file);
    auto c = platform::db::Connection::open(platform::db::sqliteConnectionString(file));
    std::ifstream in(VOICE_DATABASE_SCHEMA);
    std::stringstream text;
    std::string line;
    while (std::getline(in, line))
        if (!line.starts_with("--"))
            text << line << "\n";
    std::string statement;
    while (std::getline(text, statement, ';'))
        if (statement.find_first_not_of(" \n") != std::string::npos)
            c.execute(statement);
    c.execute("Insert into Unique_Numbers values (?, ?, ?, ?, ?, ?, ?, ?)",
              {"PHR", "MSG", "SCR", "SYSPHRASE", 41, 0, 7, 0});
}

} // namespace voicehub_testing
