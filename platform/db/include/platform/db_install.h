// ODBC data sources and the ODBC installer requests of the programs, on unixODBC.
//
// The programs ask for the Windows drivers "Microsoft Access Driver (*.mdb)" and "SQL Server".
// One table (mapDriver) says what stands in for them: the SQLite ODBC driver, whose databases are
// files ending in ".db", and the PostgreSQL ODBC driver. The installer attributes are mapped to
// those drivers' keywords, and the Access-only requests to their SQLite equivalents:
//   CREATE_DB="file"           creates an empty database file (never over an existing one)
//   COMPACT_DB=from to GENERAL  VACUUM (into itself, or VACUUM INTO a new file)
//   REPAIR_DB=file [...]       integrity check; a damaged file is an error
// Data sources are written with the installer's profile-string calls into the user or system
// odbc.ini (ODBCINI, ODBCSYSINI: the data root's odbc.ini and the data root itself where the
// environment names none, so that nothing lands in the account's ~/.odbc.ini or in /etc); a driver
// that is not registered yet is registered on first use.
//
// Thread safe (the installer's configuration mode is process-wide, so calls are serialised).
#pragma once

#include "platform/db.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::db {

// The request codes of the installer call.
enum class InstallerRequest { AddDsn = 1, ConfigDsn = 2, RemoveDsn = 3 };

enum class DsnScope { User, System };

struct DriverMapping {
    std::string_view requested; // the name the programs use
    Dbms dbms;
    std::string_view odbcDriver; // the section of odbcinst.ini
    std::string_view library;    // its Driver= entry
};

// The mapping for a requested driver name (ignoring letter case), or for the name of one of the
// stand-in drivers itself; nullptr for any other name.
const DriverMapping* mapDriver(std::string_view requested);
// The stand-in driver of a kind of database.
const DriverMapping& driverFor(Dbms dbms);

// An Access path names the SQLite file: ".mdb" (any case) becomes ".db"; no extension gets ".db".
std::string databaseFilePath(std::string_view accessPath);

// "KEY=value" entries of a NUL-separated attribute list ended by an empty entry.
std::vector<std::string> splitAttributeList(std::string_view list);

struct DataSourceInfo {
    std::string name;
    std::string driver;
    DsnScope scope = DsnScope::User;
};

class DataSources {
public:
    // User data sources first, then system ones.
    static std::vector<DataSourceInfo> list();

    // The installer request: add (replacing a data source of the same name), configure (change
    // the given entries of an existing one, or run a maintenance request) or remove a data source.
    // `attributes` are "KEY=value" entries. Throws DbError; the native error is the installer's
    // error code (ODBC_ERROR_...).
    static void configure(InstallerRequest request, std::string_view driver,
                          const std::vector<std::string>& attributes, DsnScope scope = DsnScope::User);
    // The same with a NUL-separated list, answering false instead of throwing (as the installer
    // call does); `error` receives the failure when given.
    static bool configDataSource(InstallerRequest request, std::string_view driver,
                                 std::string_view attributeList, DsnScope scope = DsnScope::User,
                                 std::string* error = nullptr);

    // One entry of a data source as written ("Driver", "Database", ...).
    static std::optional<std::string> entry(std::string_view dsn, std::string_view key,
                                            DsnScope scope = DsnScope::User);
    // Registers the stand-in driver in odbcinst.ini when no driver of that name is registered.
    static void ensureDriver(const DriverMapping& driver);
};

// Maintenance of SQLite database files, through the SQLite ODBC driver.
// Creates an empty database file, owner-only; fails when the file exists.
void createDatabaseFile(const std::string& path);
// Rebuilds the file into itself (target empty or the same path) or into a new file.
void compactDatabaseFile(const std::string& path, const std::string& target = {});
// Checks the file; throws DbError with the findings when it is damaged.
void repairDatabaseFile(const std::string& path);
// A connection string for a SQLite database file (which must exist).
std::string sqliteConnectionString(const std::string& path);

} // namespace platform::db
