#include "admin/sql/db_settings.h"

#include <chrono>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/sql/schema_scripts.h"
#include "admin/sql/sql_layer.h"
#include "admin/sql/status_texts.h"
#include "platform/db.h"
#include "platform/db_catalog.h"
#include "platform/db_install.h"
#include "platform/loop.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "serverlink/scramble.h"

namespace admin {

namespace db = platform::db;

namespace {

bool isSqlServer(std::string_view driver) {
    return driver == kSqlServerDriver;
}

const char* dsnOf(std::string_view kind) {
    return kind == "Config" ? kConfigDsn : kLogDsn;
}

// The driver the main window's settings name for a kind (1 or "Config": configuration).
std::string driverOf(bool config) {
    const TAdminContext* context = currentAdminContext();
    if (context == nullptr || !context->RegistryData)
        return {};
    return config ? context->RegistryData->ConfigDriver : context->RegistryData->LogDriver;
}

std::vector<std::string> readConfigDb() {
    const std::filesystem::path file = adminContext().ProgramFolder / kConfigDbFileName;
    std::string text;
    if (!platform::readFileForReading(file, kMaxConfigDbBytes, text))
        throw std::runtime_error(file.string() + ": cannot be read: " + platform::openFaultText(errno));
    return ScriptLines(text);
}

void pause2000() {
    platform::EventLoop::waitServing([] { return false; }, std::chrono::milliseconds(2000));
}

void inform(const std::string& text) {
    if (AdminMessages* messages = adminMessages())
        messages->Information(text);
}

// The attributes of a kind's data source: SQL Server by database and server, a file database by
// its path. One entry each; platform::db writes and braces their values.
std::vector<std::string> dsnAttributes(const std::string& dsn, const std::string& driver,
                                       const std::string& databaseName, const std::string& location,
                                       const std::string& filePath, bool trusted) {
    if (isSqlServer(driver)) {
        std::vector<std::string> a = {"DSN=" + dsn, "DATABASE=" + databaseName, "SERVER=" + location};
        if (trusted)
            a.emplace_back("Trusted_Connection=YES");
        return a;
    }
    return {"DSN=" + dsn, "DBQ=" + filePath};
}

// The login of a check: the one given, or the driver's default when none is given.
DefaultLogin loginOrDefault(std::string_view driver, const std::string& login, const std::string& password) {
    if (!platform::trim(login).empty())
        return {login, password};
    return DefaultDatabaseLogin(driver);
}

} // namespace

DefaultLogin DefaultDatabaseLogin(std::string_view driver) {
    DefaultLogin out{isSqlServer(driver) ? "sa" : "Admin", ""};
    TAdminContext* context = currentAdminContext();
    if (context == nullptr || context->Registry == nullptr)
        return out;
    try {
        platform::Registry& registry = *context->Registry;
        const std::string before = registry.currentPath();
        if (registry.openKey(std::string(kRegistryBase) + "\\Configuration\\Defaults", false)) {
            if (auto login = registry.readString(isSqlServer(driver) ? "Default SQL Server Login"
                                                                     : "Default File Database Login"))
                out.login = *login;
            if (auto password = registry.readString("Default Database Password"))
                out.password = serverlink::UnscrambleText(*password);
        }
        registry.openKey(before, false);
    } catch (const std::exception&) {
        // An unreadable value keeps its default.
    }
    return out;
}

std::optional<ConfigDbEntry> ReadConfigDbSection(const std::vector<std::string>& lines,
                                                 std::string_view header) {
    const std::string wanted = platform::upperCase(header);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (platform::upperCase(lines[i]) != wanted)
            continue;
        if (i + 1 >= lines.size() || lines[i + 1] == "[END]")
            return std::nullopt;
        const std::string& line = lines[i + 1];
        std::string* fields[4];
        ConfigDbEntry entry;
        fields[0] = &entry.name;
        fields[1] = &entry.description;
        fields[2] = &entry.location;
        fields[3] = &entry.login;
        size_t start = 0;
        for (std::string* field : fields) {
            const size_t comma = line.find(',', start);
            if (comma == std::string::npos) {
                *field = line.substr(std::min(start, line.size()));
                start = line.size() + 1;
                continue;
            }
            *field = line.substr(start, comma - start);
            start = comma + 1;
        }
        if (start <= line.size())
            entry.password = serverlink::UnscrambleText(line.substr(start));
        return entry;
    }
    return std::nullopt;
}

void LoadDatabaseFromConfigFile(const std::string& kind, platform::Registry& registry) {
    assertMainThread();
    try {
        std::error_code ec;
        if (!std::filesystem::exists(adminContext().ProgramFolder / kConfigDbFileName, ec))
            return;
        const bool config = kind == "Config";
        const std::optional<ConfigDbEntry> line =
            ReadConfigDbSection(readConfigDb(), config ? "[ACTIVE DATABASE]" : "[LOG DATABASE]");
        // No database of the kind in use yet: nothing to restore.
        if (!line || platform::trim(line->name).empty())
            return;
        const ConfigDbEntry& entry = *line;
        const std::string driver = ConfigDbEntryDriver(entry.name, entry.location);
        // The entry's own credentials; the driver's default only when it stores none.
        const DefaultLogin login = loginOrDefault(driver, entry.login, entry.password);
        if (CreateDSNAndTest(kind, login.login, login.password, entry.location, entry.name, driver, ""))
            WriteDatabaseRegistry(registry, kind, entry.name, entry.location, login.login, login.password,
                                  driver);
    } catch (const std::exception&) {
    }
}

void ReadActiveDatabaseDescription(const std::string& /*fileName*/, std::string& Description) {
    assertMainThread();
    const std::optional<ConfigDbEntry> entry = ReadConfigDbSection(readConfigDb(), "[ACTIVE DATABASE]");
    Description = entry ? entry->description : std::string();
}

void ConfigureSystemDsn(db::InstallerRequest request, std::string_view driver,
                        const std::vector<std::string>& attributes) {
    db::DataSources::configure(request, driver, attributes, db::DsnScope::System);
}

bool CreateDSNAndTest(const std::string& kind, const std::string& login, const std::string& password,
                      const std::string& location, const std::string& databaseName, const std::string& driver,
                      const std::string& /*dataSourceName*/) {
    assertMainThread();
    const std::string dsn = dsnOf(kind);
    const std::vector<std::string> attributes = dsnAttributes(
        dsn, driver, databaseName, location, location + databaseName, platform::trim(login).empty());
    pause2000();
    try {
        ConfigureSystemDsn(db::InstallerRequest::RemoveDsn, driver, {"DSN=" + dsn});
    } catch (const db::DbError&) {
    }
    pause2000();
    try {
        ConfigureSystemDsn(db::InstallerRequest::AddDsn, driver, attributes);
    } catch (const db::DbError&) {
        if (!isSqlServer(driver)) {
            inform("Unable to open " + location + databaseName + ".");
            return false;
        }
    }
    try {
        db::Connection link = db::Connection::openDsn(dsn, login, password);
        return link.isOpen();
    } catch (const db::DbError&) {
        return false;
    }
}

bool ConfigureDSN(const std::string& database, int kind, const std::string& driver,
                  const std::string& location, bool trusted) {
    assertMainThread();
    const std::string dsn = kind == 1 ? kConfigDsn : kLogDsn;
    try {
        ConfigureSystemDsn(db::InstallerRequest::AddDsn, driver,
                           dsnAttributes(dsn, driver, database, location, database, trusted));
        return true;
    } catch (const db::DbError&) {
        inform("Unable to open " + database + ".");
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

std::string ConfigDbEntryDriver(const std::string& name, const std::string& location) {
    const bool file = platform::upperCase(name).ends_with(".MDB") || location.find('/') != std::string::npos;
    return file ? kAccessDriver : kSqlServerDriver;
}

void WriteDatabaseRegistry(platform::Registry& registry, const std::string& kind,
                           const std::string& databaseName, const std::string& location,
                           const std::string& login, const std::string& password, const std::string& driver) {
    assertMainThread();
    try {
        const bool config = kind == "Config";
        if (!registry.openKey(std::string(kRegistryBase) +
                                  (config ? "\\Configuration Database" : "\\Logging Database"),
                              true))
            return;
        registry.writeString("Database", location + databaseName);
        registry.writeString("ODBC Data Source Name", dsnOf(kind));
        registry.writeString("Login", login);
        registry.writeString("Password", serverlink::ScrambleText(password));
        registry.writeString("Driver", driver);
        registry.writeString("Server", "(local)");
        registry.writeString("Status", "Open");
        if (databaseName.empty()) {
            registry.writeString("ODBC Data Source Name", "");
            registry.writeString("Driver", "");
        }
    } catch (const std::exception&) {
    }
}

namespace {

void setConnection(TSQLDatabase& target, const std::string& driver, const std::string& database,
                   const std::string& login, const std::string& password, const std::string& server,
                   const std::string& dsn, const char* failure) {
    try {
        target.DriverName = driver;
        target.DatabaseName = database;
        target.UserName = login;
        target.Password = password;
        target.ServerName = server;
        target.DSN = dsn;
    } catch (const std::exception&) {
        inform(failure);
    }
}

} // namespace

void SetConfigConnection(TSQLEnvironment& environment, const TRegistryData& r) {
    setConnection(environment.ConfigDB(), r.ConfigDriver, r.ConfigDatabase, r.ConfigLogin, r.ConfigPassword,
                  r.ConfigServer, r.ConfigDSN, "Incorrect ACD database connection details.");
}

void SetLogConnection(TSQLEnvironment& environment, const TRegistryData& r) {
    setConnection(environment.LogDB(), r.LogDriver, r.LogDatabase, r.LogLogin, r.LogPassword, r.LogServer,
                  r.LogDSN, "Incorrect Log database connection details.");
}

bool CheckDatabaseVersion(const std::string& /*databaseName*/, int kind, const std::string& supportedVersion,
                          int32_t supportedMajor, int32_t supportedMinor, std::string& Version,
                          int32_t& Major, int32_t& Minor, const std::string& login,
                          const std::string& password) {
    assertMainThread();
    const bool config = kind == 1;
    const DefaultLogin credentials = loginOrDefault(driverOf(config), login, password);
    std::string message;
    try {
        db::Connection link =
            db::Connection::openDsn(config ? kConfigDsn : kLogDsn, credentials.login, credentials.password);
        try {
            db::Statement site(link, "SELECT * FROM Site_Details");
            site.execute();
            Version.clear();
            Major = Minor = 0;
            if (site.next()) {
                const db::Row& row = site.row();
                try {
                    Version = row["Version"].asText();
                } catch (const db::DbError&) {
                }
                try {
                    Major = static_cast<int32_t>(row["Major"].asInteger());
                    Minor = static_cast<int32_t>(row["Minor"].asInteger());
                } catch (const db::DbError&) {
                }
            }
        } catch (const db::DbError&) {
            message = "Table of Site details (Site_Details) is missing or corrupt";
        }
    } catch (const db::DbError&) {
        return false; // not reachable: no message
    }
    const std::string subject = config ? "The Configuration database" : "The Log database";
    if (message.empty() && Version != supportedVersion)
        message = platform::trim(Version).empty()
                      ? subject + " is a different version of the database"
                      : subject + " is a different version (" + Version + ") of the database";
    // (Major, Minor) as a pair of integers: minor 12 is after minor 2.
    if (message.empty() && std::pair(Major, Minor) < std::pair(supportedMajor, supportedMinor))
        message = subject + (config ? " is a different version (" : " is a previous version (") +
                  std::to_string(Major) + "." + std::to_string(Minor) + ") of the database";
    if (!message.empty()) {
        inform(message);
        return false;
    }
    return true;
}

namespace {

// The table a schema block makes ("CREATE TABLE <table> (") or indexes ("CREATE INDEX <index> ON
// <table> ("), as the script names it, and the index; empty for any other block.
std::string blockTable(const std::string& statement, bool& index, std::string& indexName) {
    std::istringstream words(statement);
    std::string create, what, name, on, table;
    words >> create >> what >> name;
    index = platform::upperCase(what) == "INDEX";
    if (platform::upperCase(create) != "CREATE" || (!index && platform::upperCase(what) != "TABLE"))
        return {};
    if (index && !(words >> on >> table && platform::upperCase(on) == "ON"))
        return {};
    if (index)
        indexName = name;
    const std::string& named = index ? table : name;
    return named.substr(0, named.find('('));
}

// Runs in the kind's database (1 configuration, 0 logging) the blocks of its schema script that
// make what it lacks: with `tables` each table it lacks, with the script's indexes of it, and
// for every table it has the script's indexes that table lacks (by name). Each table or index
// added to a table it had is said in the operation log under `routine`.
bool addMissingSchema(int kind, bool tables, const char* routine, const std::string& login,
                      const std::string& password) {
    assertMainThread();
    const bool config = kind == 1;
    const char* const file = config ? "CREATE.QDX" : "LOG.QDX";
    const std::string where =
        config ? " added to the configuration database." : " added to the logging database.";
    const DefaultLogin credentials = loginOrDefault(driverOf(config), login, password);
    try {
        const std::optional<std::string_view> text = SchemaScriptText(file);
        if (!text)
            throw std::runtime_error(std::string(file) + " is not a schema script of the program");
        const std::vector<std::string> script = ScriptLines(*text);
        db::Connection link =
            db::Connection::openDsn(config ? kConfigDsn : kLogDsn, credentials.login, credentials.password);
        // Names in upper case: PostgreSQL folds the script's unquoted names to lower case.
        db::Catalog catalog(link);
        std::map<std::string, db::TableInfo> present;
        std::set<std::string> added;
        std::map<std::string, std::set<std::string>> indexesOf; // of a table it had, when first asked
        for (const db::TableInfo& table : catalog.tables("TABLE"))
            present.emplace(platform::upperCase(table.name), table);
        ForEachScriptBlock(script, [&](const std::string& statement) {
            bool index = false;
            std::string indexName;
            const std::string table = blockTable(statement, index, indexName);
            const std::string key = platform::upperCase(table);
            if (table.empty())
                return;
            if (!index) {
                if (!tables || present.contains(key))
                    return;
                link.execute(statement);
                added.insert(key);
                WriteOpLogLine(std::string(routine) + "() : Table " + table + where + " Date/Time(" +
                               LogDateTime() + ")");
                return;
            }
            if (added.contains(key)) {
                link.execute(statement);
                return;
            }
            const auto had = present.find(key);
            if (had == present.end())
                return;
            auto known = indexesOf.find(key);
            if (known == indexesOf.end()) {
                known = indexesOf.emplace(key, std::set<std::string>()).first;
                for (const db::IndexInfo& i : catalog.indexes(had->second))
                    known->second.insert(platform::upperCase(i.name));
            }
            if (!known->second.insert(platform::upperCase(indexName)).second)
                return;
            link.execute(statement);
            WriteOpLogLine(std::string(routine) + "() : Index " + indexName + " of " + table + where +
                           " Date/Time(" + LogDateTime() + ")");
        });
        return true;
    } catch (const std::exception& e) {
        LogException(routine, e.what());
        return false;
    }
}

} // namespace

bool AddMissingConfigTables(const std::string& login, const std::string& password) {
    return addMissingSchema(1, true, "AddMissingConfigTables", login, password);
}

bool AddMissingLogIndexes(const std::string& login, const std::string& password) {
    return addMissingSchema(0, false, "AddMissingLogIndexes", login, password);
}

bool SiteVersionDiffers(const std::string& version, int32_t major, int32_t minor,
                        const std::string& programVersion, int32_t programMajor, int32_t programMinor) {
    return platform::trim(version) != platform::trim(programVersion) || major != programMajor ||
           minor != programMinor;
}

bool WriteSiteDetails(const std::string& /*databaseName*/, int kind, const std::string& companyName,
                      const std::string& userName, const std::string& productName, const std::string& version,
                      int32_t major, int32_t minor, const std::string& login, const std::string& password) {
    assertMainThread();
    const bool config = kind == 1;
    const DefaultLogin credentials = loginOrDefault(driverOf(config), login, password);
    try {
        db::Connection link =
            db::Connection::openDsn(config ? kConfigDsn : kLogDsn, credentials.login, credentials.password);
        db::Transaction transaction(link);
        link.execute("DELETE FROM Site_Details");
        link.execute(
            "INSERT INTO Site_Details (Company_Name, Product_Name, User_Name, Version, Major, Minor) "
            "VALUES (:Company_Name, :Product_Name, :User_Name, :Version, :Major, :Minor)",
            {companyName, productName, userName, version, major, minor});
        transaction.commit();
        return true;
    } catch (const std::exception& e) {
        LogException("WriteSiteDetails", e.what());
        inform(ReturnWriteErrorText(-120));
        return false;
    }
}

bool ReadSiteNames(int kind, const std::string& login, const std::string& password, std::string& companyName,
                   std::string& userName, std::string& productName) {
    const bool config = kind == 1;
    const DefaultLogin credentials = loginOrDefault(driverOf(config), login, password);
    try {
        db::Connection link =
            db::Connection::openDsn(config ? kConfigDsn : kLogDsn, credentials.login, credentials.password);
        db::Statement site(link, "SELECT Company_Name, User_Name, Product_Name FROM Site_Details");
        site.execute();
        if (!site.next())
            return false;
        const db::Row& row = site.row();
        companyName = row.at(0).asText();
        userName = row.at(1).asText();
        productName = row.at(2).asText();
        return true;
    } catch (const std::exception& e) {
        LogException("ReadSiteNames", e.what());
        return false;
    }
}

bool CompactAccessDatabase(const std::string& driver, const std::string& folder, const std::string& name) {
    assertMainThread();
    try {
        if (ConfirmYesNo("Compacting database " + folder + name +
                         " may take some time. Do you want to continue?") != ModalAnswer::Yes)
            return true;
        const std::string file = name + ".mdb";
        try {
            ConfigureSystemDsn(db::InstallerRequest::AddDsn, driver,
                               {std::string("DSN=") + kRepairDsn, "DBQ=" + folder + file});
        } catch (const db::DbError&) {
            return true; // nothing is shown when the add fails
        }
        try {
            ConfigureSystemDsn(db::InstallerRequest::ConfigDsn, driver,
                               {std::string("DSN=") + kRepairDsn,
                                "COMPACT_DB=" + folder + file + " " + folder + file + " GENERAL",
                                "EXCLUSIVE"});
            inform("Database compacted successfully.");
        } catch (const db::DbError&) {
            inform("Unable to compact database, it may be open by another user. Try again later.");
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace admin
