// The database connection settings: Config.db (the known databases beside the program), the ODBC
// data sources of the configuration and logging databases, the restore of a lost registry
// selection, the version check and the Site_Details rewrite. See docs/admin.md.
//
// Data sources are written through platform::db::DataSources, one "KEY=value" entry each, and
// connections made by openDsn: a value from the settings or Config.db cannot add an attribute.
// The two drivers named are mapped by platform::db::mapDriver.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db_install.h"

namespace platform {
class Registry;
}

namespace admin {

class TRegistryData;
class TSQLEnvironment;

inline constexpr const char* kConfigDsn = "Call Plexa Cfg DB";
inline constexpr const char* kLogDsn = "Call Plexa Log DB";
inline constexpr const char* kRepairDsn = "Vel Repair DB";
inline constexpr const char* kTempDsn = "Vel Temp DB";
inline constexpr const char* kSqlServerDriver = "SQL Server";
inline constexpr const char* kAccessDriver = "Microsoft Access Driver (*.mdb)";
inline constexpr const char* kConfigDbFileName = "Config.db";
// A Config.db larger than this is not read.
inline constexpr size_t kMaxConfigDbBytes = 16u << 20;

// The settings of the logins used when no login is stored for a database, under
// "Configuration\Defaults": "Default SQL Server Login" ("sa" when absent), "Default File
// Database Login" ("Admin") and "Default Database Password" (scrambled; empty when absent).
struct DefaultLogin {
    std::string login, password;
};
DefaultLogin DefaultDatabaseLogin(std::string_view driver);

// One line of Config.db: name, description, location, login, and the password (held clear).
struct ConfigDbEntry {
    std::string name, description, location, login, password;
};
// The first entry of the section `header` (found ignoring letter case, the whole line), or none
// when the header is missing or "[END]" (or nothing) follows it. Fields 1 to 4 end at a comma,
// the fifth is the rest of the line, unscrambled.
std::optional<ConfigDbEntry> ReadConfigDbSection(const std::vector<std::string>& lines,
                                                 std::string_view header);

// Restores the kind's ("Config" or "Log") database from Config.db into its data source and its
// registry key, on the entry's own engine. The entry's login and password are used when it has a
// login; otherwise the default login of its driver. Nothing happens without Config.db or without
// an entry of the kind; failures end it quietly.
void LoadDatabaseFromConfigFile(const std::string& kind, platform::Registry& registry);
// The description of the [ACTIVE DATABASE] entry, or empty text. A Config.db that cannot be read
// raises std::runtime_error.
void ReadActiveDatabaseDescription(const std::string& fileName, std::string& Description);
// Every data source the program writes (the kinds' ones, the temporary ones of its maintenance)
// through the installer, as a system data source: the services that read the databases run under
// other accounts, and one scope keeps a stale entry of the other from shadowing it. Throws DbError.
void ConfigureSystemDsn(platform::db::InstallerRequest request, std::string_view driver,
                        const std::vector<std::string>& attributes);
// Removes and adds the kind's data source (pausing 2000 ms before each), then test-connects with
// the login and password. False when the add fails (a box for a file database) or the test fails.
bool CreateDSNAndTest(const std::string& kind, const std::string& login, const std::string& password,
                      const std::string& location, const std::string& databaseName, const std::string& driver,
                      const std::string& dataSourceName);
// Adds the (system) data source of `kind` (1 configuration, 0 logging) without removing it first; a
// failed add shows "Unable to open <database>." and answers false.
bool ConfigureDSN(const std::string& database, int kind, const std::string& driver,
                  const std::string& location, bool trusted);
// The engine of a Config.db entry: a file database's line names "<name>.mdb" in a folder, a
// server's database is named alone (a server's name holds no "/").
std::string ConfigDbEntryDriver(const std::string& name, const std::string& location);
// Writes the kind's registry key for a restored database of the engine `driver` (the password
// stored scrambled).
void WriteDatabaseRegistry(platform::Registry& registry, const std::string& kind,
                           const std::string& databaseName, const std::string& location,
                           const std::string& login, const std::string& password, const std::string& driver);
// Fill the environment's ConfigDB or LogDB from the snapshot's settings.
void SetConfigConnection(TSQLEnvironment& environment, const TRegistryData& registry);
void SetLogConnection(TSQLEnvironment& environment, const TRegistryData& registry);

// Reads Site_Details of the kind's database (1 configuration, 0 logging) and compares it with the
// supported version: the version texts exactly, then (Major, Minor) as a pair of integers (3.12
// is newer than 3.2). A mismatch shows its message and answers false; an unreachable database
// answers false without one.
bool CheckDatabaseVersion(const std::string& databaseName, int kind, const std::string& supportedVersion,
                          int32_t supportedMajor, int32_t supportedMinor, std::string& Version,
                          int32_t& Major, int32_t& Minor, const std::string& login,
                          const std::string& password);
// Makes, in the configuration database that the data source names (with the login, or the
// default login of its driver), each table of the program's CREATE.QDX (schema_scripts.h) that the
// database lacks, by the script's own block, and the script's indexes of that table: a database made
// by an earlier version of the program then opens with every table the editors read. A table it has
// keeps its columns and rows and gets the script's indexes it lacks (by name), on which the sync
// service's lookups and changes rely. Each table or index made is said in the operation log; a
// failure is logged to the exception log and answers false (what was made before it stays).
bool AddMissingConfigTables(const std::string& login, const std::string& password);
// The same for the logging database and its LOG.QDX, for indexes only: each table it has gets
// the script's indexes of it that it lacks.
bool AddMissingLogIndexes(const std::string& login, const std::string& password);
bool SiteVersionDiffers(const std::string& version, int32_t major, int32_t minor,
                        const std::string& programVersion, int32_t programMajor, int32_t programMinor);
// Replaces the Site_Details row in one transaction. A failure keeps the old row, is logged,
// shows the Site_Details save text and answers false.
bool WriteSiteDetails(const std::string& databaseName, int kind, const std::string& companyName,
                      const std::string& userName, const std::string& productName, const std::string& version,
                      int32_t major, int32_t minor, const std::string& login, const std::string& password);
// The names of the kind's site as its Site_Details row holds them; false (and logged) when they
// cannot be read. A version rewrite keeps them, whatever graph the caller loaded.
bool ReadSiteNames(int kind, const std::string& login, const std::string& password, std::string& companyName,
                   std::string& userName, std::string& productName);
// Compacts a file database after a confirmation; false only when something raised.
bool CompactAccessDatabase(const std::string& driver, const std::string& folder, const std::string& name);

} // namespace admin
