/*
 * Creates, copies, moves, deletes, repairs and compacts configuration and logging databases,
 * purges old logging rows, and keeps three records of the databases in step: the Config.db file,
 * the kind's registry key and the registry snapshot in the admin context. The kind "Config" means
 * configuration and any other text is taken as logging; the driver then picks between a database
 * file on disk and a database on a PostgreSQL server. LoadDatabaseList builds the list, the
 * operations work on its selected row or on a request, and SaveDatabaseList writes the outcome
 * back. Connections go through data sources, so addDsn must point a data source at the wanted
 * database before the link that uses it is opened.
 */
#include "admin/sql/db_maintenance.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/base/op_log.h"
#include "admin/base/registry_data.h"
#include "admin/sql/db_settings.h"
#include "admin/sql/schema_scripts.h"
#include "admin/sql/sql_layer.h"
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
namespace fs = std::filesystem;

namespace {

// A SQL Server's maintenance database (the counterpart of "master").
constexpr const char* kMaintenanceDatabase = "postgres";

// Without a message sink the text is dropped, so callers also answer failure through their return
// value or leave the list unchanged.
void tell(const std::string& text) {
    if (AdminMessages* messages = adminMessages())
        messages->Information(text);
}

// The condition is never true, so this waits the full two seconds while the main loop keeps
// serving events. Handlers can therefore run in the middle of an operation that replaces a data
// source.
void pauseBeforeAdd() {
    platform::EventLoop::waitServing([] { return false; }, std::chrono::milliseconds(2000));
}

const char* dsnOfKind(const std::string& kind) {
    return kind == "Config" ? kConfigDsn : kLogDsn;
}

const char* keySuffix(const std::string& kind) {
    return kind == "Config" ? "\\Configuration Database" : "\\Logging Database";
}

// Safe to apply twice, since a folder that already ends in "/" is unchanged. An empty folder
// becomes "/".
std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// Case and outer blanks do not count, so " /Data/ " and "/data/" are the same place. IsNotListed
// and the same-server test of CopyDatabase rely on this.
bool sameText(const std::string& a, const std::string& b) {
    return platform::upperCase(platform::trim(a)) == platform::upperCase(platform::trim(b));
}

// Cuts at the last dot only: "/data/site.v2.mdb" gives "site.v2", and a name without a dot comes
// back whole. ValidDatabaseName allows no dot, so a name accepted there survives the trip through
// Config.db and the registry.
std::string stemOf(const std::string& fileName) {
    const size_t slash = fileName.find_last_of('/');
    std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A file that is missing, unreadable or larger than the limit gives no lines, just as an empty one
// does. LoadDatabaseList asks configDbExists separately to tell an absent file from one without
// entries.
std::vector<std::string> readConfigDbLines() {
    std::string text;
    if (!platform::readFileForReading(adminContext().ProgramFolder / kConfigDbFileName, kMaxConfigDbBytes,
                                      text))
        return {};
    return ScriptLines(text);
}

bool configDbExists() {
    std::error_code ec;
    return fs::exists(adminContext().ProgramFolder / kConfigDbFileName, ec);
}

// Replaces the whole file, so the caller must pass each line it wants to keep. Mode 0600 limits it
// to its owner because the entry lines carry logins and scrambled passwords. A failed write
// throws, and SaveDatabaseList catches that.
void writeConfigDbLines(const std::vector<std::string>& lines) {
    const fs::path file = adminContext().ProgramFolder / kConfigDbFileName;
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    if (!platform::writeRegularFile(file, text, 0600))
        throw std::runtime_error(file.string() + ": cannot be written");
}

// One entry line, read by the one Config.db field reader.
ConfigDbEntry parseLine(const std::string& line) {
    // The line is wrapped in a made-up section so that the section reader can parse it alone. A
    // line the reader does not accept gives an entry with default fields.
    return ReadConfigDbSection({"[X]", line}, "[X]").value_or(ConfigDbEntry{});
}

// The entry lines of a section up to "[END]".
std::vector<std::string> sectionLines(const std::vector<std::string>& lines, const std::string& header) {
    // The header is matched without regard to case, but "[END]" must be exact. Without an "[END]"
    // the section runs to the end of the file; blank lines inside it are kept, and a second
    // section of the same name is ignored.
    std::vector<std::string> out;
    const std::string wanted = platform::upperCase(header);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (platform::upperCase(lines[i]) != wanted)
            continue;
        for (size_t j = i + 1; j < lines.size() && lines[j] != "[END]"; ++j)
            out.push_back(lines[j]);
        break;
    }
    return out;
}

// Status stays empty here because the file does not store it; the loader fills it in through
// EntryStatus. The driver is worked out from the name before its suffix is cut, as the suffix is
// gone from the row's Name.
TDatabaseEntry entryOfLine(const std::string& line) {
    const ConfigDbEntry e = parseLine(line);
    const std::string location = ExpandAppPathRoot(e.location);
    return {stemOf(ExpandAppPathRoot(e.name)),    e.description, location, "", e.login, e.password,
            ConfigDbEntryDriver(e.name, location)};
}

// The inverse of entryOfLine. A file row named sales in /srv/db/ with login Admin becomes
// "sales.mdb,Sales data,/srv/db/,Admin," and the scrambled password; a server row keeps its name
// without ".mdb". Fields are split at commas, which is why names, descriptions and locations are
// checked for them before a row is made.
std::string entryLine(const TDatabaseEntry& row, const std::string& kind) {
    const std::string name = IsSqlServerDriver(EntryDriver(kind, row)) ? row.Name : row.Name + ".mdb";
    return name + "," + row.Description + "," + row.Location + "," + row.Login + "," +
           serverlink::ScrambleText(row.Password);
}

// The kind's registry key as the view reads it; `complete` false when a value was missing.
struct RegistryEntry {
    TDatabaseEntry entry;
    bool complete = true;
};

// Reads without creating the key. A missing key, a missing value or an exception is reported only
// through `complete`, and the values read up to then stay in the entry, so the caller must test
// the flag before trusting them.
RegistryEntry readRegistryEntry(platform::Registry& registry, const std::string& kind) {
    RegistryEntry out;
    const std::string before = registry.currentPath();
    try {
        if (!registry.openKey(std::string(kRegistryBase) + keySuffix(kind), false)) {
            out.complete = false;
            return out;
        }
        // Used for the values an entry cannot do without: Database, Login, Status and Password. A
        // missing one reads as empty and marks the whole entry incomplete.
        auto value = [&](const char* name) {
            std::optional<std::string> v = registry.readString(name);
            if (!v)
                out.complete = false;
            return v.value_or(std::string());
        };
        const std::string database = ExpandAppPathRoot(value("Database"));
        const size_t slash = database.find_last_of('/');
        // "/data/cfg/site.mdb" gives the folder "/data/cfg/" and the name "site". A server's
        // database is stored as a bare name, so its folder is empty and the location comes from
        // "Server" instead.
        const std::string folder = slash == std::string::npos ? std::string() : database.substr(0, slash + 1);
        // Read directly and not through `value`, because a file database has no "Server" and must
        // not count as incomplete for that.
        std::optional<std::string> server = registry.readString("Server");
        out.entry.Location = platform::trim(folder).empty() ? server.value_or(std::string()) : folder;
        out.entry.Name = stemOf(database);
        // The key's "Database" names a file in its folder, or a server's database by its name.
        out.entry.Driver = ConfigDbEntryDriver(database, folder);
        out.entry.Login = value("Login");
        out.entry.Status = value("Status");
        out.entry.Password = serverlink::UnscrambleText(value("Password"));
    } catch (const std::exception&) {
        out.complete = false;
    }
    // The registry object belongs to the caller, so the key it had open is opened again.
    registry.openKey(before, false);
    return out;
}

// "DSN=" must stay first: addDsn removes an old data source by passing the first attribute alone.
// A blank login asks for a trusted connection in place of a login name.
std::vector<std::string> serverAttributes(const std::string& dsn, const std::string& database,
                                          const std::string& server, const std::string& login) {
    std::vector<std::string> a = {"DSN=" + dsn, "DATABASE=" + database, "SERVER=" + server};
    if (platform::trim(login).empty())
        a.emplace_back("Trusted_Connection=YES");
    return a;
}

std::string joined(const std::vector<std::string>& attributes) {
    std::string out;
    for (const std::string& a : attributes)
        out += (out.empty() ? "" : ";") + a;
    return out;
}

// With `removeFirst` the old data source of that name is removed and the loop is served for two
// seconds before the new one is added. A failed removal is ignored, since there may have been
// nothing to remove; only the outcome of the add is answered.
bool addDsn(const std::string& driver, const std::vector<std::string>& attributes, bool removeFirst) {
    if (removeFirst) {
        try {
            ConfigureSystemDsn(db::InstallerRequest::RemoveDsn, driver, {attributes.front()});
        } catch (const db::DbError&) {
        }
        pauseBeforeAdd();
    }
    try {
        ConfigureSystemDsn(db::InstallerRequest::AddDsn, driver, attributes);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

// A connection refused: the server's own words when it refused the login (a wrong password), so
// that they are not taken for a server out of reach.
std::string connectFailureText(const db::DbError& e) {
    // SQLSTATE class 28 is the standard's class for a refused authorization. The message text is
    // tested as well, so a refusal reported under another state is still recognised.
    for (const db::Diagnostic& d : e.diagnostics())
        if (d.sqlstate.rfind("28", 0) == 0 || d.message.find("authentication failed") != std::string::npos) {
            // The server's words follow the client library's "connection to server at ... failed:".
            const size_t fatal = d.message.find("FATAL:");
            // The 6 is the length of "FATAL:". From "connection to server failed: FATAL: password
            // authentication failed" the user sees "password authentication failed"; without that
            // marker the whole message is shown.
            const std::string said = fatal == std::string::npos ? d.message : d.message.substr(fatal + 6);
            return "The server refused the login: " + std::string(platform::trim(said));
        }
    return "Unable to connect to the Server.";
}

// A connection to a server's maintenance database through "Vel Temp DB"; none after the
// message.
std::optional<db::Connection> connectServer(const std::string& driver, const std::string& server,
                                            const std::string& trustedLogin, const std::string& login,
                                            const std::string& password, bool removeFirst) {
    // `trustedLogin` only decides whether the data source asks for a trusted connection; the link
    // itself is opened with `login` and `password`. The temporary data source is set anew on each
    // call, so it must not be expected to keep pointing at an earlier server.
    if (!addDsn(driver, serverAttributes(kTempDsn, kMaintenanceDatabase, server, trustedLogin),
                removeFirst)) {
        tell("Unable to Connect to the Server.");
        return std::nullopt;
    }
    try {
        return db::Connection::openDsn(kTempDsn, login, password);
    } catch (const db::DbError& e) {
        tell(connectFailureText(e));
        return std::nullopt;
    }
}

// The name is a bound value and the comparison is exact, so "Sales" does not match an existing
// "sales". That agrees with the quoted identifiers used to create databases, which keep their
// case.
bool databaseExists(db::Connection& link, const std::string& name) {
    db::Statement query(link, "SELECT datname FROM pg_database WHERE datname = ?");
    query.bind(1, name);
    query.execute();
    return query.next();
}

// Leaves room for host names, ports and bracketed IPv6 addresses, but not for blanks, commas, "="
// or ";". A comma would split the location field of the Config.db line, and the name also becomes
// the SERVER attribute of a data source.
bool validServerName(const std::string& server) {
    if (server.empty())
        return false;
    return std::all_of(server.begin(), server.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':' ||
               c == '[' || c == ']' || c == '(' || c == ')';
    });
}

bool validLocation(const std::string& location, const std::string& driver) {
    if (IsSqlServerDriver(driver)) {
        if (validServerName(location))
            return true;
        tell("The server name \"" + location + "\" is not valid.");
        return false;
    }
    if (location.find('\0') == std::string::npos && location.find(',') == std::string::npos)
        return true;
    tell("The folder \"" + location + "\" is not valid.");
    return false;
}

// A comma would shift the fields of the Config.db line after it.
bool validDescription(const std::string& description) {
    if (description.find(',') == std::string::npos)
        return true;
    tell("The description may not hold a comma.");
    return false;
}

// Day first with four year digits: 5 March 2024 gives "05/03/2024". These ten characters and the
// terminator fit the buffer.
std::string dateText(platform::TDateTime t) {
    const platform::DateTimeParts p = platform::decodeDateTime(t);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", p.day, p.month, p.year);
    return text;
}

} // namespace

// The match is exact. Any other driver name, an empty one included, sends the caller down the file
// database branch, so resolve the name with EntryDriver first.
bool IsSqlServerDriver(const std::string& driver) {
    return driver == kSqlServerDriver;
}

// Answers empty when there is no admin context or it has no registry data, which EntryDriver turns
// into the Access driver.
std::string KindDriver(const std::string& kind) {
    const TAdminContext* context = currentAdminContext();
    if (context == nullptr || !context->RegistryData)
        return {};
    return kind == "Config" ? context->RegistryData->ConfigDriver : context->RegistryData->LogDriver;
}

// Three sources in order: the row's own driver, the kind's driver from the registry snapshot, then
// Access. The result is never empty, so callers can branch on it without a further check.
std::string EntryDriver(const std::string& kind, const TDatabaseEntry& row) {
    if (!row.Driver.empty())
        return row.Driver;
    const std::string driver = KindDriver(kind);
    return driver.empty() ? kAccessDriver : driver;
}

// Example with the program in /opt/vel/admin: "%APPPATHROOT%\Data\site.mdb" becomes
// "/opt/vel/Data/site.mdb", as the macro stands for the parent of the program folder. The
// arithmetic takes the macro to be at the start of the text. Text without the macro comes back
// untouched, backslashes included.
std::string ExpandAppPathRoot(const std::string& text) {
    constexpr std::string_view macro = "%APPPATHROOT%";
    const size_t at = text.find(macro);
    if (at == std::string::npos)
        return text;
    // Drop the first character, everything up to the next "%" and the separator after it.
    const size_t next = text.find('%', 1);
    // In the example the closing "%" is at index 12, so the rest starts at 14, past the backslash.
    // The length test covers text that ends with the macro, where `substr` would otherwise start
    // beyond the end and throw.
    std::string rest =
        next == std::string::npos || next + 2 > text.size() ? std::string() : text.substr(next + 2);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    std::error_code ec;
    fs::path folder = fs::absolute(adminContext().ProgramFolder, ec).lexically_normal();
    // A path that ends in a slash has an empty file name, and its parent_path only drops that
    // slash. Without this step "/opt/vel/admin/" would yield "/opt/vel/admin" below and not
    // "/opt/vel".
    if (!folder.empty() && !folder.has_filename())
        folder = folder.parent_path();
    return withSlash(folder.parent_path().string()) + rest;
}

// The existence checks, creation, copy, move, repair and delete all build their path here, so they
// agree on which file a row means.
std::string DatabaseFile(const std::string& location, const std::string& name) {
    return db::databaseFilePath(withSlash(location) + name);
}

// Name and location must both match for a row to count as listed; the same name in another folder
// or on another server is a different database.
bool IsNotListed(const std::string& location, const std::string& name, const TDatabaseList& list) {
    return std::none_of(list.Rows.begin(), list.Rows.end(), [&](const TDatabaseEntry& row) {
        return sameText(row.Name, name) && sameText(row.Location, location);
    });
}

// `mode` says how far to go. "ACTIVE" sets up the kind's data source and tests a connection, "Log"
// and "Config" only configure a data source, and any other text, such as the empty one the loader
// passes, touches no data source. In that last case a file must exist, but a server database is
// reported closed without contacting the server. An exception gives an empty status.
std::string EntryStatus(const std::string& kind, const std::string& driver, const std::string& location,
                        const std::string& name, const std::string& mode, const std::string& login,
                        const std::string& password) {
    try {
        const int dsnKind = mode == "Config" ? 1 : 0;
        if (IsSqlServerDriver(driver)) {
            if (mode == "Log" || mode == "Config")
                ConfigureDSN(name, dsnKind, driver, location, platform::trim(login).empty());
            else if (mode == "ACTIVE" &&
                     !CreateDSNAndTest(kind, login, password, location, name, driver, dsnOfKind(kind)))
                return kStatusNotFound;
        } else {
            const std::string file = DatabaseFile(location, name);
            std::error_code ec;
            if (!fs::exists(file, ec))
                return kStatusNotFound;
            if (mode == "Log" || mode == "Config")
                ConfigureDSN(file, dsnKind, driver, location, false);
            else if (mode == "ACTIVE" && !CreateDSNAndTest(kind, "", "", withSlash(location), name + ".mdb",
                                                           driver, dsnOfKind(kind)))
                return kStatusNotFound;
        }
        // Only a tested active database counts as open; reaching this line in another mode means
        // closed.
        return mode == "ACTIVE" ? kStatusOpen : kStatusClosed;
    } catch (const std::exception&) {
        return {};
    }
}

// For "Config" the registry entry is preferred as the active row and Config.db adds the available
// ones. For any other kind the list gets at most one row, and loading it also writes that row back
// to Config.db and the registry. A caller must therefore not treat a load as read-only.
TDatabaseList LoadDatabaseList(const std::string& kind, platform::Registry& registry) {
    assertMainThread();
    TDatabaseList list;
    const std::vector<std::string> lines = readConfigDbLines();
    const bool haveFile = configDbExists();
    RegistryEntry reg = readRegistryEntry(registry, kind);
    TDatabaseEntry& entry = reg.entry;
    const bool sqlServer = IsSqlServerDriver(entry.Driver);
    // The driver is resolved per row, so file and server databases can stand in one list.
    auto status = [&](const TDatabaseEntry& row, const char* mode) {
        return EntryStatus(kind, EntryDriver(kind, row), row.Location, row.Name, mode, row.Login,
                           row.Password);
    };
    // The first row of a name and location wins. The active database is added before the available
    // ones, so a duplicate line further down cannot replace it with a closed row.
    auto add = [&](TDatabaseEntry row) {
        if (IsNotListed(row.Location, row.Name, list))
            list.Rows.push_back(std::move(row));
    };

    if (kind == "Config") {
        const std::vector<std::string> active = sectionLines(lines, "[ACTIVE DATABASE]");
        if (haveFile && ReadConfigDbSection(lines, "[ACTIVE DATABASE]"))
            entry.Description = parseLine(active.front()).description;
        else if (haveFile && std::any_of(lines.begin(), lines.end(),
                                         [](const std::string& l) { return l == "[ACTIVE DATABASE]"; }))
            tell("No active Configuration Database found.");
        // An incomplete registry entry is not used at all; the active line of Config.db takes its
        // place and is tested as active.
        if (!reg.complete || platform::trim(entry.Location).empty() || platform::trim(entry.Name).empty()) {
            for (const std::string& line : active) {
                TDatabaseEntry row = entryOfLine(line);
                row.Status = status(row, "ACTIVE");
                add(std::move(row));
            }
        } else if (IsNotListed(entry.Location, entry.Name, list)) {
            // Only a database recorded as open is tested with a connection, which may change its
            // status to not found. Any other recorded status is kept as read.
            if (entry.Status == kStatusOpen)
                entry.Status = status(entry, "ACTIVE");
            add(entry);
        }
        // These rows are listed without a connection attempt, so a server that is out of reach
        // does not hold up the list.
        for (const std::string& line : sectionLines(lines, "[AVAILABLE DATABASES]")) {
            TDatabaseEntry row = entryOfLine(line);
            row.Status = status(row, "");
            add(std::move(row));
        }
        return list;
    }

    // The logging database: one row.
    if (reg.entry.Status.empty())
        entry.Status = kStatusClosed;
    // Set when the row comes from Config.db and not from the registry, so that the registry key is
    // brought in line with it below.
    bool rewrite = false;
    const std::optional<ConfigDbEntry> logLine = ReadConfigDbSection(lines, "[LOG DATABASE]");
    if (!platform::trim(entry.Name).empty() && (!platform::trim(entry.Location).empty() || sqlServer)) {
        entry.Description = logLine ? logLine->description : std::string();
        entry.Status = status(entry, entry.Status == kStatusOpen ? "ACTIVE" : "");
    }
    // For a server database the Config.db line is used even when the registry has an entry. An
    // empty section then leaves a blank entry, which the test below reports as no active logging
    // database.
    if (platform::trim(entry.Name).empty() || platform::trim(entry.Location).empty() || sqlServer) {
        const std::vector<std::string> section = sectionLines(lines, "[LOG DATABASE]");
        entry = section.empty() ? TDatabaseEntry{} : entryOfLine(section.front());
        if (!section.empty())
            entry.Status = status(entry, "ACTIVE");
        rewrite = true;
    }
    if (!platform::trim(entry.Name).empty() && !platform::trim(entry.Location).empty()) {
        list.Rows.push_back(entry);
        if (rewrite)
            WriteDatabaseEntryRegistry(registry, entry, kind);
        // Rebuilds the "[LOG DATABASE]" section from this one row, also when nothing was changed.
        SaveDatabaseList(list, kind, registry);
    } else {
        tell("No active Logging Database found.");
    }
    return list;
}

// Writes the key first and then the snapshot in the admin context, so code that reads either sees
// the same database. Exceptions are swallowed and nothing is returned, so a caller cannot learn
// from this function that a write failed.
void WriteDatabaseEntryRegistry(platform::Registry& registry, const TDatabaseEntry& row,
                                const std::string& kind) {
    assertMainThread();
    const std::string before = registry.currentPath();
    try {
        const std::string driver = EntryDriver(kind, row);
        if (registry.openKey(std::string(kRegistryBase) + keySuffix(kind), true)) {
            if (!IsSqlServerDriver(driver)) {
                // The value holds folder, name and suffix together, for example "/data/log.mdb";
                // readRegistryEntry takes it apart again at the last slash and the last dot.
                registry.writeString("Database", withSlash(row.Location) + row.Name +
                                                     (driver == kAccessDriver ? ".mdb" : ""));
            } else {
                registry.writeString("Database", row.Name);
                registry.writeString("Server", row.Location);
            }
            // A row without a name blanks the data source name and the driver, so the key does not
            // point at a database that is not there.
            const bool named = !row.Name.empty();
            registry.writeString("Description", row.Description);
            registry.writeString("ODBC Data Source Name", named ? dsnOfKind(kind) : "");
            registry.writeString("Login", row.Login);
            registry.writeString("Password", serverlink::ScrambleText(row.Password));
            registry.writeString("Driver", named ? driver : "");
            registry.writeString("Status", row.Status);
        }
        // The main window's snapshot follows the key it reads.
        if (TAdminContext* context = currentAdminContext(); context != nullptr && context->RegistryData) {
            TRegistryData& r = *context->RegistryData;
            const bool config = kind == "Config";
            (config ? r.ConfigDatabase : r.LogDatabase) =
                IsSqlServerDriver(driver) ? row.Name : withSlash(row.Location) + row.Name + ".mdb";
            (config ? r.ConfigServer : r.LogServer) = row.Location;
            (config ? r.ConfigLogin : r.LogLogin) = row.Login;
            (config ? r.ConfigPassword : r.LogPassword) = row.Password;
            (config ? r.ConfigStatus : r.LogStatus) = row.Status;
            (config ? r.ConfigDescription : r.LogDescription) = row.Description;
            (config ? r.ConfigDriver : r.LogDriver) = row.Name.empty() ? std::string() : driver;
        }
    } catch (const std::exception&) {
    }
    registry.openKey(before, false);
}

// The two kinds treat the file differently. "Config" rebuilds it from the list and carries over
// only the logging line; any other kind replaces the logging section and leaves the configuration
// sections as they are. Errors are swallowed, so the list in memory can be ahead of the file after
// a failed write.
void SaveDatabaseList(const TDatabaseList& list, const std::string& kind, platform::Registry& registry) {
    assertMainThread();
    try {
        std::vector<std::string> lines = readConfigDbLines();
        if (kind == "Config") {
            // Must be taken before `lines` is replaced in the next statement, or the logging
            // database would vanish from the file.
            const std::vector<std::string> log = sectionLines(lines, "[LOG DATABASE]");
            lines = {"[AVAILABLE DATABASES]"};
            // The open row goes under "[ACTIVE DATABASE]" and not among the available ones. One
            // pointer is kept, so the list is expected to hold at most one open row.
            const TDatabaseEntry* open = nullptr;
            for (const TDatabaseEntry& row : list.Rows) {
                if (row.Status == kStatusOpen)
                    open = &row;
                else
                    lines.push_back(entryLine(row, kind));
            }
            lines.insert(lines.end(), {"[END]", "", "[ACTIVE DATABASE]"});
            if (open != nullptr) {
                WriteDatabaseEntryRegistry(registry, *open, kind);
                lines.push_back(entryLine(*open, kind));
            } else {
                // No database is open any more: the editors must see it closed.
                const std::string before = registry.currentPath();
                if (registry.openKey(std::string(kRegistryBase) + keySuffix(kind), false))
                    registry.writeString("Status", kStatusClosed);
                registry.openKey(before, false);
                if (TAdminContext* context = currentAdminContext();
                    context != nullptr && context->RegistryData)
                    context->RegistryData->ConfigStatus = kStatusClosed;
            }
            lines.insert(lines.end(), {"[END]", "", "[LOG DATABASE]"});
            if (!log.empty())
                lines.push_back(log.front());
            lines.push_back("[END]");
            writeConfigDbLines(lines);
            return;
        }
        // Compared in upper case, as sectionLines does, so a section that the loader finds is also
        // the one replaced here.
        const auto header = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return platform::upperCase(l) == "[LOG DATABASE]";
        });
        if (header != lines.end()) {
            // Removes the section with its "[END]". When that line is missing everything after the
            // header goes, which matches how sectionLines reads such a section.
            auto end = std::find(header, lines.end(), "[END]");
            lines.erase(header, end == lines.end() ? end : end + 1);
        }
        // Removing the old section joins the blank line before it to the one after it. One of them
        // is dropped, and one is added when there is none, so repeated saves do not make the file
        // grow.
        while (lines.size() >= 2 && lines.back().empty() && lines[lines.size() - 2].empty())
            lines.pop_back();
        if (!lines.empty() && !lines.back().empty())
            lines.emplace_back();
        lines.push_back("[LOG DATABASE]");
        if (!list.Rows.empty())
            lines.push_back(entryLine(list.Rows.front(), kind));
        lines.insert(lines.end(), {"[END]", ""});
        writeConfigDbLines(lines);
        if (!list.Rows.empty())
            WriteDatabaseEntryRegistry(registry, list.Rows.front(), kind);
    } catch (const std::exception&) {
    }
}

// The name becomes part of a file path, of a Config.db line and of SQL text, so slashes, dots,
// commas and quotes are refused, as is an empty name. Blanks are allowed for file databases only.
// It tells the user itself, so callers just stop on false.
bool ValidDatabaseName(const std::string& name, const std::string& driver) {
    const bool sqlServer = IsSqlServerDriver(driver);
    const bool allowed = !name.empty() && std::all_of(name.begin(), name.end(), [&](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return std::isalnum(c) || std::string_view("!#$%&()-@^_`~").find(ch) != std::string_view::npos ||
               (c == ' ' && !sqlServer);
    });
    // The trim test refuses a blank at either end, which sameText and the line fields could not
    // tell apart from the bare name.
    if (allowed && platform::trim(name) == name)
        return true;
    tell("The database name \"" + name +
         "\" is not allowed: it may hold only letters, digits and the characters ! # $ % & ( ) - @ ^ _ ` ~" +
         (sqlServer ? "." : " and blanks inside it."));
    return false;
}

namespace {
bool createDatabase(const NewDatabaseRequest& r);
}

// Resolves the driver in its own copy of the request, so the creation, the new row and its status
// all use the same one. The list and its records change only after the database has been made.
bool CreateDatabase(TDatabaseList& list, const NewDatabaseRequest& request, platform::Registry& registry) {
    NewDatabaseRequest r = request;
    r.driver = EntryDriver(r.kind, TDatabaseEntry{.Driver = r.driver});
    if (!createDatabase(r))
        return false;
    const bool sqlServer = IsSqlServerDriver(r.driver);
    TDatabaseEntry row{r.name,
                       r.description,
                       sqlServer ? r.location : withSlash(r.location),
                       "",
                       sqlServer ? r.login : "Admin",
                       r.password,
                       r.driver};
    row.Status = EntryStatus(r.kind, r.driver, row.Location, row.Name, "", row.Login, row.Password);
    // A logging list keeps a single row, so the new database replaces the old entry; a
    // configuration list grows by one.
    if (list.Rows.empty() || r.kind != "Log")
        list.Rows.push_back(std::move(row));
    else
        list.Rows.front() = std::move(row);
    SaveDatabaseList(list, r.kind, registry);
    return true;
}

namespace {

bool makeDatabase(const NewDatabaseRequest& r);

// A root has one logging database: once made, the log page offers no other.
bool createDatabase(const NewDatabaseRequest& r) {
    if (!makeDatabase(r))
        return false;
    if (r.kind != "Config") {
        TRegistryData& settings = *adminContext().RegistryData;
        settings.CreateNewLogFile = false;
        settings.WriteConfigurationDefaults();
    }
    return true;
}

// Both branches follow the same order: create the empty database, point the kind's data source at
// it, run the two scripts, then store the site details. Once the database exists, a failure in a
// later step removes it again through the branch's own `fail`. On success the kind's data source
// is left pointing at the new database.
bool makeDatabase(const NewDatabaseRequest& r) {
    assertMainThread();
    const std::string& driver = r.driver;
    const bool config = r.kind == "Config";
    const std::string dsn = dsnOfKind(r.kind);
    const char* scripts[2] = {config ? "CREATE.QDX" : "LOG.QDX", config ? "STATIC.QDX" : "STATIC2.QDX"};
    // All input is checked before anything is created. Each check shows its own message, so
    // nothing is told here.
    if (!ValidDatabaseName(r.name, driver) || !validLocation(r.location, driver) ||
        !validDescription(r.description))
        return false;
    TAdminContext& context = adminContext();
    const TRegistryData& settings = *context.RegistryData;

    if (!IsSqlServerDriver(driver)) {
        const std::string folder = withSlash(r.location);
        const std::string file = DatabaseFile(folder, r.name);
        std::error_code ec;
        if (fs::exists(file, ec)) {
            tell("Database already exists therefore it will not be created.");
            return false;
        }
        if (!fs::is_directory(folder, ec)) {
            if (ConfirmYesNo("Directory does not exist. Create it?") != ModalAnswer::Yes)
                return false;
            // The folder text ends in a slash, and parent_path drops it: "/data/new/" becomes
            // "/data/new". Only that last level is created, so its parent must exist already.
            if (!fs::create_directory(fs::path(folder).parent_path(), ec) || ec) {
                tell("Unable to create directory.");
                return false;
            }
        }
        try {
            db::createDatabaseFile(file);
        } catch (const db::DbError& e) {
            tell(std::string("Unable to create new database: ") + e.what());
            return false;
        }
        // A file left half made would refuse the next try as a database that exists.
        auto fail = [&](const std::string& why) {
            std::error_code removed;
            fs::remove(file, removed);
            // An empty reason removes the file without a message.
            if (!why.empty())
                tell(why);
            return false;
        };
        if (!addDsn(driver, {"DSN=" + dsn, "DBQ=" + file}, false))
            return fail("Unable to create ODBC Datasource.");
        // The scripts run in the array's order and the first one that stops ends the creation.
        for (const char* script : scripts)
            if (const std::string why = RunSchemaScript(script, dsn, "", ""); !why.empty())
                return fail("Unable to create the tables of the new database: " + why);
        if (!WriteSiteDetails(folder + r.name, config ? 1 : 0, settings.CompanyName, settings.UserName,
                              settings.ProductName, settings.Version, settings.Major, settings.Minor, "", ""))
            return fail("");
        return true;
    }

    const std::string routine = config ? "CreateConfigSQLDB(): " : "CreateLogSQLDB(): ";
    // The configuration lines join their value without a blank, the logging lines with one and a ")".
    const std::string equals = config ? " =" : " = ";
    const std::string close = config ? "" : ")";
    // The new database does not exist yet, so the CREATE DATABASE statement needs a session in the
    // server's maintenance database.
    const std::vector<std::string> a1 = serverAttributes(kTempDsn, kMaintenanceDatabase, r.location, r.login);
    WriteOpLogLine(routine + "FullODBCString" + equals + joined(a1) + close + " Date/Time(" + LogDateTime() +
                   ")");
    std::optional<db::Connection> master =
        connectServer(driver, r.location, r.login, r.login, r.password, config);
    if (!master)
        return false;
    try {
        // A database name cannot be a bound parameter, so it is quoted as an identifier.
        // PostgreSQL refuses CREATE DATABASE inside a transaction block, so do not wrap this call
        // in one.
        const std::string statement = "CREATE DATABASE " + master->quoteIdentifier(r.name);
        WriteOpLogLine(routine + "SQLString" + equals + statement + close + " Date/Time(" + LogDateTime() +
                       ")");
        master->execute(statement);
    } catch (const db::DbError& e) {
        tell(e.what());
        return false;
    }
    master->close();
    // A database left half made would refuse the next try under its name.
    auto fail = [&](const std::string& why) {
        if (!why.empty())
            tell(why);
        // PostgreSQL does not drop the database a session is connected to, so the drop goes
        // through a fresh link to the maintenance database. If that drop fails it is only logged,
        // as the user has already been told the first reason.
        if (std::optional<db::Connection> link =
                connectServer(driver, r.location, r.login, r.login, r.password, false)) {
            try {
                link->execute("DROP DATABASE " + link->quoteIdentifier(r.name));
            } catch (const db::DbError& e) {
                LogException("CreateDatabase", e.what());
            }
        }
        return false;
    };
    // From here the kind's own data source is used, since the schema scripts and the site details
    // must reach the new database and not the maintenance one.
    const std::vector<std::string> a2 = serverAttributes(dsn, r.name, r.location, r.login);
    WriteOpLogLine(routine + "FullODBCString" + equals + joined(a2) + close + " Date/Time(" + LogDateTime() +
                   ")");
    if (!addDsn(driver, a2, config))
        return fail("Unable to create ODBC Datasource.");
    for (const char* script : scripts)
        if (const std::string why = RunSchemaScript(script, dsn, r.login, r.password); !why.empty())
            return fail("Unable to create the tables of the new database: " + why);
    const int kind = config ? 1 : 0;
    if (!WriteSiteDetails(r.name, kind, settings.CompanyName, settings.UserName, settings.ProductName,
                          settings.Version, settings.Major, settings.Minor, r.login, r.password))
        return fail("");
    WriteOpLogLine(routine + (config ? "StoreSiteDetailsToDB(DBType=" : "StoreSiteDetailsToDB( DBType=") +
                   std::to_string(kind) + (config ? ")" : " )") + " Date/Time(" + LogDateTime() + ")");
    // The line records the login and leaves out the password; keep it so when fields are added.
    WriteOpLogLine(routine + "StoreSiteDetailsToDB() : " + r.name + " 0" + (config ? " 1 " : " ") +
                   settings.CompanyName + " " + settings.UserName + " " + settings.ProductName + " " +
                   settings.Version + " " + std::to_string(settings.Major) + " " +
                   std::to_string(settings.Minor) + " " + r.login + " Date/Time(" + LogDateTime() + ")");
    return true;
}

} // namespace

namespace {

// The temporary data source of a copy's source database.
constexpr const char* kCopySourceDsn = "Vel Copy DB";

// Builds the new database `r.name` on `r.location` with the kind's scripts and copies every
// table of the source into it, each table in one transaction. Raises DbError.
bool copyRows(const TDatabaseEntry& source, const CopyDatabaseRequest& r, const std::string& driver) {
    const bool config = r.kind == "Config";
    // The temporary data source, which connectServer had pointed at the maintenance database, is
    // turned to the new database. The source gets a second data source because both links are open
    // at once during the copy.
    if (!addDsn(driver, serverAttributes(kTempDsn, r.name, r.location, r.login), false) ||
        !addDsn(driver, serverAttributes(kCopySourceDsn, source.Name, source.Location, source.Login),
                false)) {
        tell("Unable to create ODBC Datasource.");
        return false;
    }
    for (const char* script : {config ? "CREATE.QDX" : "LOG.QDX", config ? "STATIC.QDX" : "STATIC2.QDX"})
        if (const std::string why = RunSchemaScript(script, kTempDsn, r.login, r.password); !why.empty()) {
            tell("Unable to copy database file: " + why);
            return false;
        }
    db::Connection from = db::Connection::openDsn(kCopySourceDsn, source.Login, source.Password);
    db::Connection to = db::Connection::openDsn(kTempDsn, r.login, r.password);
    db::Catalog catalog(from);
    for (const db::TableInfo& table : catalog.tables("TABLE")) {
        // The program's tables are expected in PostgreSQL's default schema; tables of other
        // schemas are not copied.
        if (table.schema != "public")
            continue;
        const std::vector<db::ColumnInfo> columns = catalog.columns(table);
        if (columns.empty())
            continue;
        std::string names, marks;
        // Columns are named on both sides, so their order in the two databases may differ. Two
        // columns A and B give the marks "?, ?". A column or table that the scripts did not create
        // makes the statement fail and ends the copy.
        for (const db::ColumnInfo& column : columns) {
            names += (names.empty() ? "" : ", ") + from.quoteIdentifier(column.name);
            marks += marks.empty() ? "?" : ", ?";
        }
        const std::string name = from.quoteIdentifier(table.name);
        db::Transaction transaction(to);
        // The scripts may have put rows in already; clearing them first avoids clashes with the
        // source's rows and leaves exactly those.
        to.execute("DELETE FROM " + name);
        db::Statement select(from, "SELECT " + names + " FROM " + name);
        db::Statement insert(to, "INSERT INTO " + name + " (" + names + ") VALUES (" + marks + ")");
        select.execute();
        while (select.next()) {
            // Row values are counted from 0 and parameters from 1.
            for (size_t i = 0; i < columns.size(); ++i)
                insert.bind(i + 1, select.row().at(i));
            insert.addBatch();
        }
        insert.executeBatch();
        transaction.commit();
    }
    return true;
}

} // namespace

std::string MissingLocationText(bool sqlServer) {
    return sqlServer ? "You must specify the database server in the Server field."
                     : "You must specify a database path.";
}

// Checks the request from the simplest fault to the most costly, so the file system or the server
// is touched only when names, location and description are acceptable. The list is changed and
// saved after the database work has succeeded.
bool CopyDatabase(TDatabaseList& list, const CopyDatabaseRequest& r, platform::Registry& registry) {
    assertMainThread();
    TDatabaseEntry* source = list.SelectedRow();
    // The selected row may come from Config.db, and its name is about to form a path or a quoted
    // SQL name, so it is checked like one the user typed.
    if (source == nullptr || !ValidDatabaseName(source->Name, EntryDriver(r.kind, *source)))
        return false;
    const std::string driver = EntryDriver(r.kind, *source);
    const bool sqlServer = IsSqlServerDriver(driver);
    const std::string verb = r.move ? "moving" : "copying";
    if (r.name.empty()) {
        tell("You must specify a database name.");
        return false;
    }
    if (r.location.empty()) {
        tell(MissingLocationText(sqlServer));
        return false;
    }
    if (r.description.empty()) {
        tell("You must specify a description.");
        return false;
    }
    // Asked of file databases only. On a server the same name may be right for another server, and
    // a clash on the target server is found by databaseExists.
    if (!sqlServer && platform::upperCase(r.name) == platform::upperCase(source->Name)) {
        tell("You must specify a different name than the database you are " + verb + ".");
        return false;
    }
    if (platform::upperCase(r.description) == platform::upperCase(source->Description)) {
        tell("You must specify a different description than the database you are " + verb + ".");
        return false;
    }
    if (!ValidDatabaseName(r.name, driver) || !validLocation(r.location, driver) ||
        !validDescription(r.description))
        return false;
    HourglassCursor hourglass;
    const std::string target = sqlServer ? r.location : withSlash(r.location);
    if (!sqlServer) {
        try {
            const std::string from = DatabaseFile(source->Location, source->Name);
            const std::string to = DatabaseFile(target, r.name);
            std::error_code ec;
            if (!fs::exists(from, ec)) {
                tell("Database to copy from does not exist.");
                return false;
            }
            if (fs::exists(to, ec)) {
                tell("Database already exists therefore it will not be copied.");
                return false;
            }
            if (!fs::is_directory(target, ec)) {
                if (ConfirmYesNo("Directory does not exist. Create it?") != ModalAnswer::Yes)
                    return false;
                if (!fs::create_directory(fs::path(target).parent_path(), ec) || ec) {
                    tell("Unable to create directory.");
                    return false;
                }
            }
            // Owner-only from the start: database files may hold passwords.
            if (!platform::copyFileForWriting(from, to, false, 0600)) {
                tell("Unable to copy database.");
                return false;
            }
        } catch (const std::exception&) {
            return false;
        }
    } else {
        // On the source's own server a copy by template; on another one a new database built
        // by the kind's scripts, into which every table's rows are copied.
        std::optional<db::Connection> master =
            connectServer(driver, target, source->Login, r.login, r.password, false);
        if (!master)
            return false;
        try {
            // Asked first so that the user gets a plain message and not the server's error from
            // CREATE DATABASE.
            if (databaseExists(*master, r.name)) {
                tell(std::string(r.move ? "Cannot move" : "Cannot copy") +
                     " Database. Database name already exists.");
                return false;
            }
            // With the source's location "DB1" and the target "db1" this is true and the server
            // clones the database by TEMPLATE. PostgreSQL refuses that while other sessions are
            // connected to the source, and the error text is then shown by the handler below.
            const bool sameServer = sameText(target, source->Location);
            const std::string statement =
                "CREATE DATABASE " + master->quoteIdentifier(r.name) +
                (sameServer ? " TEMPLATE " + master->quoteIdentifier(source->Name) : std::string());
            WriteOpLogLine(std::string(r.move ? "MoveDatabase(): " : "CopyDatabase(): ") +
                           "SQLString = " + statement + " Date/Time(" + LogDateTime() + ")");
            master->execute(statement);
            // Closed before copyRows, which points the same temporary data source at the new
            // database.
            master->close();
            if (!sameServer && !copyRows(*source, r, driver))
                return false;
        } catch (const db::DbError& e) {
            tell(e.what());
            return false;
        }
    }
    if (r.move) {
        source->Location = target;
    } else {
        TDatabaseEntry row{r.name,     r.description, target, "", sqlServer ? r.login : "Admin",
                           r.password, driver};
        row.Status = EntryStatus(r.kind, driver, row.Location, row.Name, "", row.Login, row.Password);
        // Adding a row can move the others in memory, so `source` must not be used after this.
        list.Rows.push_back(std::move(row));
    }
    SaveDatabaseList(list, r.kind, registry);
    tell(r.move ? "Database moved Successfully." : "Database copied Successfully.");
    return true;
}

// Moves the file of the selected row and keeps its name. The row and the saved list change only
// after the file is in its new place, so a failure leaves the entry pointing at the old one.
bool MoveFileDatabase(TDatabaseList& list, const std::string& kind, const std::string& folder,
                      platform::Registry& registry) {
    assertMainThread();
    TDatabaseEntry* row = list.SelectedRow();
    if (row == nullptr || !ValidDatabaseName(row->Name, EntryDriver(kind, *row)))
        return false;
    if (folder.empty()) {
        tell("You must specify a database path.");
        return false;
    }
    const std::string target = withSlash(folder);
    try {
        const std::string from = DatabaseFile(row->Location, row->Name);
        const std::string to = DatabaseFile(target, row->Name);
        std::error_code ec;
        if (!fs::exists(from, ec)) {
            tell("Database to move does not exist.");
            return false;
        }
        if (fs::exists(to, ec)) {
            tell("Database already exists therefore it will not be moved.");
            return false;
        }
        if (!fs::is_directory(target, ec)) {
            if (ConfirmYesNo("Directory does not exist. Create it?") != ModalAnswer::Yes)
                return false;
            if (!fs::create_directory(fs::path(target).parent_path(), ec) || ec) {
                tell("Unable to create directory.");
                return false;
            }
        }
        // A rename is enough within one file system; it reports failure through `ec` and does not
        // throw.
        fs::rename(from, to, ec);
        if (ec) {
            // Another file system: copy, then remove the source.
            ec.clear();
            const bool copied = platform::copyFileForWriting(from, to, false, 0600);
            // If the source cannot be removed after the copy, the copy is deleted again, so that
            // the database does not end up in two places with the list naming just one.
            if (!copied || !fs::remove(from, ec)) {
                if (copied)
                    fs::remove(to, ec);
                tell("Unable to move database.");
                return false;
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    row->Location = target;
    SaveDatabaseList(list, kind, registry);
    return true;
}

// Asks before removing. The list entry goes only when the database is gone, so a refused drop or a
// locked file leaves the row for another try.
void DeleteDatabase(TDatabaseList& list, const std::string& kind, platform::Registry& registry) {
    assertMainThread();
    TDatabaseEntry* row = list.SelectedRow();
    // A name from Config.db names a file or a database only when it is a valid name.
    if (row == nullptr || !ValidDatabaseName(row->Name, EntryDriver(kind, *row)))
        return;
    if (ConfirmYesNo("Are you sure you want to remove database \"" + row->Name + "\" from \"" +
                     row->Location + "\"?") != ModalAnswer::Yes)
        return;
    const std::string driver = EntryDriver(kind, *row);
    bool removed = false;
    if (IsSqlServerDriver(driver)) {
        std::optional<db::Connection> master =
            connectServer(driver, row->Location, row->Login, row->Login, row->Password, true);
        if (master) {
            try {
                const std::string statement = "DROP DATABASE " + master->quoteIdentifier(row->Name);
                master->execute(statement);
                tell("Database Deleted from SQL Server.");
                WriteOpLogLine("DropSQLDB() : " + statement + " Date/Time(" + LogDateTime() + ")");
                removed = true;
            } catch (const db::DbError& e) {
                tell(e.what());
            }
        }
    } else {
        const std::string file = DatabaseFile(row->Location, row->Name);
        std::error_code ec;
        fs::remove(file, ec);
        // Removing a file that is already gone sets no error, so the row of a vanished database
        // can be deleted from the list too.
        removed = !ec;
        if (!removed)
            tell("Unable to delete the database file " + file + ": " + ec.message() + ".");
    }
    if (removed) {
        // `row` points into the list and is invalid after the erase. The selection is cleared
        // because its index would now name the next row.
        list.Rows.erase(list.Rows.begin() + list.Selected);
        list.Selected = -1;
    }
    SaveDatabaseList(list, kind, registry);
}

// A file database is repaired through its path, a server database by rebuilding its indexes over
// the kind's data source. The list itself is not changed.
void RepairDatabase(TDatabaseList& list, const std::string& kind) {
    assertMainThread();
    TDatabaseEntry* row = list.SelectedRow();
    if (row == nullptr || !ValidDatabaseName(row->Name, EntryDriver(kind, *row)))
        return;
    const std::string driver = EntryDriver(kind, *row);
    if (!IsSqlServerDriver(driver)) {
        if (ConfirmYesNo("Repairing database " + withSlash(row->Location) + row->Name +
                         " may take some time. Do you want to continue?") != ModalAnswer::Yes)
            return;
        bool repaired = false;
        // A row whose status is not found or empty is not attempted and gets the failure message.
        if (row->Status == kStatusOpen || row->Status == kStatusClosed) {
            try {
                db::repairDatabaseFile(DatabaseFile(row->Location, row->Name));
                repaired = true;
            } catch (const db::DbError&) {
            }
        }
        tell(repaired ? "Database repaired successfully."
                      : "Unable to repair database, it may be open by another user. Try again later.");
        return;
    }
    std::optional<db::Connection> link;
    try {
        // The link goes wherever the kind's data source points now, not to the selected row as
        // such. PostgreSQL reindexes only the database the session is in, so the selected row must
        // be the one that data source was set up for.
        link = db::Connection::openDsn(dsnOfKind(kind), row->Login, row->Password);
    } catch (const db::DbError& e) {
        tell(connectFailureText(e));
        return;
    }
    const std::string name = link->quoteIdentifier(row->Name);
    try {
        // Single user for the check; every connection is allowed again whatever the check did.
        link->execute("ALTER DATABASE " + name + " CONNECTION LIMIT 1");
        std::optional<db::DbError> failure;
        try {
            link->execute("REINDEX DATABASE " + name);
        } catch (const db::DbError& e) {
            failure = e;
        }
        // PostgreSQL reads -1 as no limit. The error of the rebuild is held in `failure` and
        // thrown only after this line, or a failed rebuild would leave the database limited to one
        // connection.
        link->execute("ALTER DATABASE " + name + " CONNECTION LIMIT -1");
        if (failure)
            throw *failure;
        tell("Database repaired successfully.");
        WriteOpLogLine("RepairDBButtonClick() : " + row->Name + " Date/Time(" + LogDateTime() + ")");
    } catch (const db::DbError& e) {
        tell(std::string("Unable to perform the operation. The following error was returned.\n\r") +
             e.what());
    }
}

// Works on the file directly, or on the database that the kind's data source points at.
void CompactDatabase(TDatabaseList& list, const std::string& kind) {
    assertMainThread();
    TDatabaseEntry* row = list.SelectedRow();
    if (row == nullptr || !ValidDatabaseName(row->Name, EntryDriver(kind, *row)))
        return;
    const std::string driver = EntryDriver(kind, *row);
    if (!IsSqlServerDriver(driver)) {
        CompactAccessDatabase(driver, withSlash(row->Location), row->Name);
        return;
    }
    try {
        db::Connection link = db::Connection::openDsn(dsnOfKind(kind), row->Login, row->Password);
        // PostgreSQL refuses VACUUM inside a transaction block, so this must stay a statement of
        // its own. It locks each table while rewriting it.
        link.execute("VACUUM FULL");
        tell("Database compacted successfully.");
    } catch (const db::DbError& e) {
        tell(connectFailureText(e));
    }
}

// Each table is paired with the column that dates its rows, as the column name differs between
// them. The names go into SQL text unquoted, so only fixed names belong here; a table that is
// added is purged without further change.
const std::vector<LogTableDate>& PurgeTables() {
    static const std::vector<LogTableDate> tables = {
        {"Agent_Details_001", "Event_Date_Time"}, {"Call_Details_001", "Start_Date_Time"},
        {"Call_Details_002", "Event_Date_Time"},  {"Call_Details_003", "Date_Time"},
        {"Stats_Summary_001", "Date_Time"},       {"Stats_Summary_002", "Date_Time"},
        {"Stats_Summary_003", "Date_Time"}};
    return tables;
}

// The whole part of the value is the day and the fraction the time. 45000.75 gives 45001.0, so the
// test "before the cut-off" takes in all of the chosen day and nothing of the next.
platform::TDateTime PurgeCutOff(platform::TDateTime day) {
    return std::floor(day) + 1.0;
}

namespace {

// Deletes the table's rows before the cut-off, 1000 selected rows a transaction. False when a
// statement or a commit failed (the chunks committed before it stay deleted).
bool purgeTable(db::Connection& link, const LogTableDate& logTable, platform::TDateTime day,
                const PurgeProgress& progress) {
    try {
        const db::Value cutOff = db::Value::dateTime(PurgeCutOff(day));
        // Fixed names, unquoted, as the scripts created them (PostgreSQL folds both alike).
        const std::string table = logTable.table;
        const std::string column = logTable.column;
        if (progress.table)
            progress.table("Deleting records from " + table);
        // The gauge runs on a scale of 0 to 1000 and starts afresh for each table.
        if (progress.gauge)
            progress.gauge(0);
        // In date order, so that each chunk holds about 1000 rows.
        db::Statement select(link, "SELECT " + column + " FROM " + table + " WHERE " + column +
                                       " < ? ORDER BY " + column);
        select.bind(1, cutOff);
        select.execute();
        // Holds the date of every row that begins a new thousand. With 2500 rows these are rows
        // 1001 and 2001, which makes three deletes: up to the first date, up to the second, and
        // the rest before the cut-off.
        std::vector<db::Value> bounds;
        size_t count = 0;
        while (select.next()) {
            if (count > 0 && count % 1000 == 0)
                bounds.push_back(select.row().at(0));
            ++count;
        }
        // A table with nothing to delete counts as a success.
        if (count == 0)
            return true;
        // Rounds up: 2500 rows give 3 chunks, the same as the number of passes below, and a step
        // of about 333. The gauge then shows 333 and 667; the last pass would reach 1000 and so
        // does not move it.
        const size_t chunks = (count + 999) / 1000;
        const double step = 1000.0 / static_cast<double>(chunks);
        double position = 0;
        // One pass more than there are bounds, the last one deleting up to the cut-off. Rows that
        // share a bound's date go together with it, so a chunk can exceed 1000 rows.
        for (size_t i = 0; i <= bounds.size(); ++i) {
            const bool last = i == bounds.size();
            if (position + step < 1000) {
                position += step;
                if (progress.gauge)
                    progress.gauge(static_cast<int>(std::lround(position)));
            }
            // A transaction for each chunk keeps locks short and preserves what is done so far. A
            // purge that stops midway can simply be run again, since the rows already deleted are
            // no longer selected.
            link.startTransaction();
            try {
                if (last)
                    link.execute("DELETE FROM " + table + " WHERE " + column + " < ?", {cutOff});
                else
                    link.execute("DELETE FROM " + table + " WHERE " + column + " <= ?", {bounds[i]});
                link.commit();
            } catch (const db::DbError& e) {
                link.rollback();
                LogException("PurgeTable", table + ": " + e.what());
                return false;
            }
            // Serves waiting events between chunks so the window stays alive. It runs after the
            // commit, so no handler works while a delete is pending.
            if (TAdminContext* context = currentAdminContext(); context != nullptr && context->MainLoop)
                context->MainLoop->processPendingOnce(platform::tickCount());
        }
        return true;
    } catch (const db::DbError& e) {
        // Catches errors outside the chunk's own handler, such as a failed select, when there may
        // be no transaction to roll back.
        if (link.inTransaction())
            link.rollback();
        LogException("PurgeTable", std::string(logTable.table) + ": " + e.what());
        return false;
    }
}

} // namespace

// Purges the selected logging database up to and including `day`. False can still mean that rows
// were deleted, because tables and chunks finished before a failure stay committed.
bool DeleteLogData(TDatabaseList& list, platform::TDateTime day, const PurgeProgress& progress) {
    assertMainThread();
    try {
        TDatabaseEntry* row = list.SelectedRow();
        if (row == nullptr || !ValidDatabaseName(row->Name, EntryDriver("Log", *row)))
            return false;
        const std::string driver = EntryDriver("Log", *row);
        const std::vector<std::string> attributes =
            IsSqlServerDriver(driver)
                ? serverAttributes(kLogDsn, row->Name, row->Location, row->Login)
                : std::vector<std::string>{std::string("DSN=") + kLogDsn,
                                           "DBQ=" + DatabaseFile(row->Location, row->Name)};
        // The logging data source is replaced first, so that the purge reaches the selected row's
        // database whatever it pointed at before.
        if (!addDsn(driver, attributes, true)) {
            tell("Unable to create ODBC Datasource.");
            return false;
        }
        std::optional<db::Connection> link;
        try {
            link = db::Connection::openDsn(kLogDsn, row->Login, row->Password);
        } catch (const db::DbError&) {
            tell("Unable to connect to database.");
            return false;
        }
        bool all = true;
        // purgeTable stands to the left of "&&" on purpose: the other way round, the first failure
        // would skip the remaining tables.
        for (const LogTableDate& logTable : PurgeTables())
            all = purgeTable(*link, logTable, day, progress) && all;
        // The link is closed before compacting is offered, since compacting works on the database
        // file itself.
        link->close();
        if (!all) {
            tell("It was not possible to complete a successful purge operation.");
            return false;
        }
        WriteOpLogLine("Purge Database -> DeleteLogData() : Till Date = " + dateText(day) + " Date/Time(" +
                       LogDateTime() + ")");
        // Offered for the Access driver only, where deleted rows leave the file at its old size
        // until it is compacted.
        if (driver == kAccessDriver &&
            ConfirmYesNo("It is advisable to compact your database after\n\rdeleting large numbers of "
                         "records.\n\rWould you like to compact the database?") == ModalAnswer::Yes)
            CompactAccessDatabase(driver, withSlash(row->Location), row->Name);
        tell("Database purged successfully.");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace admin
