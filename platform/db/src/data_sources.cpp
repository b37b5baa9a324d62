/*
 * Turns ODBC installer requests written for Windows drivers into entries in the unixODBC
 * configuration files, with SQLite answering for Access and PostgreSQL for SQL Server. A request
 * arrives as a NUL-separated list or a vector of KEY=value texts, is split into entries, has its
 * driver looked up in the table, runs its file maintenance, and only then changes the data source.
 * The installer's configuration mode is shared by the whole process, so code that sets it holds
 * one mutex, which is not recursive: whatever takes that lock itself must be called before it is
 * held. Failures are thrown as DbError, and one entry point turns them into false and a message.
 */
#include "platform/db_install.h"

#include "odbc_util.h"

#include <odbcinst.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace platform::db {

namespace {
// The one table of stand-in drivers: what the programs ask for, and what answers instead.
constexpr std::array<DriverMapping, 4> kDrivers = {{
    {"Microsoft Access Driver (*.mdb)", Dbms::SQLite, "SQLite3", "libsqlite3odbc.so"},
    {"SQL Server", Dbms::PostgreSQL, "PostgreSQL Unicode", "psqlodbcw.so"},
    {"SQLite3", Dbms::SQLite, "SQLite3", "libsqlite3odbc.so"},
    {"PostgreSQL Unicode", Dbms::PostgreSQL, "PostgreSQL Unicode", "psqlodbcw.so"},
}};

// Every installer call holds this: the installer's configuration mode is process-wide. Its files
// are the data root's unless the environment names others.
std::unique_lock<std::mutex> lockInstaller() {
    static std::mutex m;
    // This may set ODBCINI and ODBCSYSINI, which tell the installer where its files are, so it
    // comes before the caller's first installer call. It has a lock of its own and does its work
    // once.
    detail::useDataRootOdbcFiles();
    return std::unique_lock(m);
}

// The SQLSTATE is the same for every failure here; the installer error code passed beside it is
// what tells them apart.
[[noreturn]] void fail(int code, std::string message) {
    throw DbError("HY000", std::move(message), code);
}

// The installer's own error, after one of its calls answered false.
[[noreturn]] void failInstaller(std::string_view what) {
    DWORD code = 0;
    char message[512] = {};
    WORD length = 0;
    // A message too long for the buffer does not give SQL_SUCCESS but still sets the code, so a
    // nonzero code is enough to report what was read. With neither, only the general error below
    // is left.
    if (SQLInstallerError(1, &code, message, sizeof message, &length) == SQL_SUCCESS || code != 0)
        fail(static_cast<int>(code), std::string(what) + ": " + message);
    fail(ODBC_ERROR_GENERAL_ERR, std::string(what) + " failed");
}

// Holds the installer to one scope while it lives. The destructor sets the mode to both scopes and
// does not restore an earlier one, so these objects must not be nested, and the installer lock
// must be held for their whole life.
class ConfigMode {
public:
    explicit ConfigMode(DsnScope scope) {
        SQLSetConfigMode(scope == DsnScope::User ? ODBC_USER_DSN : ODBC_SYSTEM_DSN);
    }
    ~ConfigMode() { SQLSetConfigMode(ODBC_BOTH_DSN); }
};

// The blank-separated words of an attribute value; "..." keeps blanks inside one word.
std::vector<std::string> words(std::string_view v) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < v.size()) {
        while (i < v.size() && v[i] == ' ')
            ++i;
        if (i >= v.size())
            break;
        if (v[i] == '"') {
            const size_t end = v.find('"', i + 1);
            // A quote that is never closed takes the rest of the value as one word. A quote counts
            // only at the start of a word: "a b"c gives the two words a b and c.
            const size_t stop = end == std::string_view::npos ? v.size() : end;
            out.emplace_back(v.substr(i + 1, stop - i - 1));
            i = stop + 1;
        } else {
            const size_t end = v.find(' ', i);
            const size_t stop = end == std::string_view::npos ? v.size() : end;
            out.emplace_back(v.substr(i, stop - i));
            i = stop;
        }
    }
    return out;
}

struct Entry {
    std::string key, value;
};

std::optional<std::string> readEntry(const std::string& section, const std::string& key, const char* file) {
    char buf[2048] = {};
    // The default "\x01" comes back only when the key is absent, so a key present with an empty
    // value gives an empty string and not nullopt.
    const int n = SQLGetPrivateProfileString(section.c_str(), key.c_str(), "\x01", buf, sizeof buf, file);
    if (n < 0 || buf[0] == '\x01')
        return std::nullopt;
    return std::string(buf, static_cast<size_t>(std::max(n, 0)));
}

// A data source counts as present only if its section has a Driver entry; a section without one is
// treated as missing.
bool dsnExists(const std::string& dsn) {
    return readEntry(dsn, "Driver", "ODBC.INI").has_value();
}

// Removing through the profile-string call also drops the installer's cached reads of the section.
bool removeDsn(const std::string& dsn) {
    // A null key makes the call delete the whole section rather than a single entry.
    return SQLWritePrivateProfileString(dsn.c_str(), nullptr, nullptr, "ODBC.INI");
}

// The installer's reads of odbcinst.ini are cached (a miss too); the driver list is not.
bool driverRegistered(const std::string& name) {
    std::vector<char> buf(16384);
    WORD length = 0;
    if (!SQLGetInstalledDrivers(buf.data(), static_cast<WORD>(buf.size()), &length))
        return false;
    // The buffer holds names one after another, each ended by a NUL, with an empty name after the
    // last.
    for (const char* p = buf.data(); *p && p < buf.data() + buf.size(); p += std::strlen(p) + 1)
        if (detail::equalsIgnoreCase(p, name))
            return true;
    return false;
}

// An empty name counts as a folder, so callers refuse it together with names ending in a slash or
// backslash and folders on disk.
bool isFolderPath(const std::string& p) {
    if (p.empty() || p.back() == '/' || p.back() == '\\')
        return true;
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Looks only at the part before the last '/'. A bare file name lies in the current folder and
// passes; for /shop.db the folder is the root itself.
bool folderExists(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    if (slash == std::string::npos)
        return true;
    const std::string dir = slash == 0 ? "/" : file.substr(0, slash);
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries a data source gets for a stand-in driver, from the installer attributes.
std::vector<Entry> mapEntries(const DriverMapping* mapping, const std::vector<Entry>& attributes) {
    std::vector<Entry> out;
    auto set = [&](std::string key, std::string value) {
        // A key already set is overwritten whatever its case, so the last of several attributes
        // for one entry wins: DBQ followed by DATABASE leaves one Database entry, from the latter.
        for (Entry& e : out)
            if (detail::equalsIgnoreCase(e.key, key)) {
                e.value = std::move(value);
                return;
            }
        out.push_back({std::move(key), std::move(value)});
    };
    // Keys are compared in upper case, but one with no rule of its own is written as the caller
    // spelled it.
    for (const Entry& a : attributes) {
        const std::string key = upperCase(a.key);
        // Passwords are never written into the data source files.
        if (key == "PWD" || key == "PASSWORD" || key == "DSN" || key == "DRIVER")
            continue;
        if (key == "DESCRIPTION") {
            set("Description", a.value);
        } else if (mapping && mapping->dbms == Dbms::SQLite) {
            if (key == "DBQ" || key == "DATABASE") {
                // The whole value names the file (blanks included).
                std::string named(trimBlanks(a.value));
                // The quotes go before the folder test, which would otherwise look on disk for a
                // name that includes them.
                if (named.size() >= 2 && named.front() == '"' && named.back() == '"')
                    named = named.substr(1, named.size() - 2);
                const std::string path = databaseFilePath(named);
                // The test is on the name as given, not on the path made from it: if /srv/data is
                // a folder, it is refused here instead of quietly becoming the file /srv/data.db.
                if (named.empty() || isFolderPath(named))
                    fail(ODBC_ERROR_INVALID_KEYWORD_VALUE,
                         "no database file named in " + a.key + "=" + a.value);
                if (!folderExists(path))
                    fail(ODBC_ERROR_INVALID_PATH, "the folder of " + path + " does not exist");
                set("Database", path);
                // A missing file is an error at connect, not a new empty database; statements stay
                // compiled between runs.
                set("NoCreat", "1");
                set("StepAPI", "1");
            } else if (key == "UID" || key == "EXCLUSIVE" || key == "CREATE_DB" || key == "COMPACT_DB" ||
                       key == "REPAIR_DB") {
            } else {
                set(a.key, a.value);
            }
        } else if (mapping && mapping->dbms == Dbms::PostgreSQL) {
            if (key == "DATABASE") {
                set("Database", a.value);
            } else if (key == "SERVER") {
                // "host", "host,port" or "host:port"; "(local)" is this machine.
                std::string host(trimBlanks(a.value));
                // For "db1,5433" the separator is at 3, so Port becomes 5433 and the host is cut
                // to db1. The port must be taken before the cut. With only ",5433" the host is
                // left empty and becomes localhost.
                const size_t sep = host.find_first_of(",:");
                if (sep != std::string::npos) {
                    set("Port", std::string(trimBlanks(std::string_view(host).substr(sep + 1))));
                    host.resize(sep);
                }
                if (detail::equalsIgnoreCase(host, "(local)") || host == "." || host.empty())
                    host = "localhost";
                set("Servername", host);
            } else if (key == "UID") {
                set("Username", a.value);
            } else if (key == "TRUSTED_CONNECTION") {
                // No integrated login: the server's own rules (trust, peer) decide.
            } else {
                set(a.key, a.value);
            }
        } else {
            set(a.key, a.value);
        }
    }
    return out;
}

void writeEntries(const std::string& dsn, const std::vector<Entry>& entries) {
    for (const Entry& e : entries)
        if (!SQLWritePrivateProfileString(dsn.c_str(), e.key.c_str(), e.value.c_str(), "ODBC.INI"))
            failInstaller("writing the data source " + dsn);
}

// CREATE_DB, COMPACT_DB and REPAIR_DB: what the Access driver did to its files.
bool runMaintenance(const std::vector<Entry>& attributes) {
    bool ran = false;
    for (const Entry& a : attributes) {
        const std::string key = upperCase(a.key);
        if (key != "CREATE_DB" && key != "COMPACT_DB" && key != "REPAIR_DB")
            continue;
        // Here blanks separate file names, unlike in DBQ, so a path with blanks needs quotes.
        const auto w = words(a.value);
        if (w.empty())
            fail(ODBC_ERROR_INVALID_KEYWORD_VALUE, "no database file named in " + a.key);
        try {
            if (key == "CREATE_DB") {
                createDatabaseFile(databaseFilePath(w[0]));
            } else if (key == "COMPACT_DB") {
                const std::string from = databaseFilePath(w[0]);
                // COMPACT_DB=old.mdb new.mdb compacts old.db into new.db; with one name the file
                // is compacted in place.
                const std::string to = w.size() > 1 ? databaseFilePath(w[1]) : from;
                compactDatabaseFile(from, to);
            } else {
                repairDatabaseFile(databaseFilePath(w[0]));
            }
        } catch (const DbError& e) {
            // Whatever code the file operation gave, the caller sees the request-failed code, with
            // the original text kept in the message.
            fail(ODBC_ERROR_REQUEST_FAILED, a.key + " failed: " + e.what());
        }
        ran = true;
    }
    return ran;
}
} // namespace

namespace detail {
std::optional<std::string> dataSourceDriver(std::string_view dsn) {
    return dataSourceEntry(dsn, "Driver");
}

// Searches user and system data sources together. The mode is left at both, the same value
// ConfigMode leaves behind, so nothing has to be restored.
std::optional<std::string> dataSourceEntry(std::string_view dsn, const char* key) {
    const auto lock = lockInstaller();
    SQLSetConfigMode(ODBC_BOTH_DSN);
    return readEntry(std::string(dsn), key, "ODBC.INI");
}
} // namespace detail

const DriverMapping* mapDriver(std::string_view requested) {
    for (const auto& d : kDrivers)
        if (detail::equalsIgnoreCase(d.requested, trimBlanks(requested)))
            return &d;
    return nullptr;
}

// The indexes depend on the order of the table: entry 1 must stay a PostgreSQL one and entry 0 a
// SQLite one. Any value other than PostgreSQL gets SQLite.
const DriverMapping& driverFor(Dbms dbms) {
    return dbms == Dbms::PostgreSQL ? kDrivers[1] : kDrivers[0];
}

std::string databaseFilePath(std::string_view accessPath) {
    std::string p(trimBlanks(accessPath));
    if (p.size() >= 2 && p.front() == '"' && p.back() == '"')
        p = p.substr(1, p.size() - 2);
    if (p.empty() || p.back() == '/' || p.back() == '\\')
        return p;
    const size_t slash = p.find_last_of("/\\");
    const size_t dot = p.find_last_of('.');
    // A dot counts only after the last separator: data.v1/shop has no extension and becomes
    // data.v1/shop.db. Shop.MDB becomes Shop.db, while shop.sqlite is kept as it is.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (hasExtension && detail::equalsIgnoreCase(std::string_view(p).substr(dot), ".mdb"))
        return p.substr(0, dot) + ".db";
    if (!hasExtension)
        return p + ".db";
    return p;
}

std::vector<std::string> splitAttributeList(std::string_view list) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < list.size()) {
        // "DSN=a", NUL, "UID=b", NUL, NUL gives two entries. A list whose last entry lacks its NUL
        // still yields that entry, since the end of the view closes it.
        const size_t end = list.find('\0', i);
        const size_t stop = end == std::string_view::npos ? list.size() : end;
        if (stop == i)
            break; // the empty entry ends the list
        out.emplace_back(list.substr(i, stop - i));
        i = stop + 1;
    }
    return out;
}

// The check and the writes share one hold of the lock, so two threads cannot both find the driver
// missing. A driver already registered keeps its entry untouched, whatever library it names.
void DataSources::ensureDriver(const DriverMapping& driver) {
    const auto lock = lockInstaller();
    const std::string name(driver.odbcDriver);
    if (driverRegistered(name))
        return;
    const std::string library(driver.library);
    if (!SQLWritePrivateProfileString(name.c_str(), "Description", name.c_str(), "ODBCINST.INI") ||
        !SQLWritePrivateProfileString(name.c_str(), "Driver", library.c_str(), "ODBCINST.INI"))
        failInstaller("registering the driver " + name);
}

void DataSources::configure(InstallerRequest request, std::string_view driver,
                            const std::vector<std::string>& attributeList, DsnScope scope) {
    if (request != InstallerRequest::AddDsn && request != InstallerRequest::ConfigDsn &&
        request != InstallerRequest::RemoveDsn)
        fail(ODBC_ERROR_INVALID_REQUEST_TYPE, "unknown installer request");
    std::vector<Entry> attributes;
    std::string dsn;
    for (const std::string& a : attributeList) {
        // Without '=' the whole text is the key and the value is empty. Only the key is trimmed;
        // the value keeps its blanks for whoever reads it. If DSN is given twice, the last one
        // names the data source.
        const size_t eq = a.find('=');
        Entry e{std::string(trimBlanks(std::string_view(a).substr(0, eq))),
                eq == std::string::npos ? std::string() : std::string(std::string_view(a).substr(eq + 1))};
        if (e.key.empty())
            continue;
        if (detail::equalsIgnoreCase(e.key, "DSN"))
            dsn = std::string(trimBlanks(e.value));
        attributes.push_back(std::move(e));
    }

    const DriverMapping* mapping = mapDriver(driver);
    std::string odbcDriver(trimBlanks(driver));
    if (mapping) {
        ensureDriver(*mapping);
        odbcDriver = std::string(mapping->odbcDriver);
    } else if (!driverRegistered(odbcDriver)) {
        fail(ODBC_ERROR_COMPONENT_NOT_FOUND, "no ODBC driver " + odbcDriver);
    }

    // The file requests work on files, with or without a data source beside them.
    bool maintained = false;
    // A removal ignores any file requests in its attributes, so deleting a data source never
    // creates or compacts a file.
    if (request != InstallerRequest::RemoveDsn) {
        const bool fileRequests = std::any_of(attributes.begin(), attributes.end(), [](const Entry& e) {
            const std::string k = upperCase(e.key);
            return k == "CREATE_DB" || k == "COMPACT_DB" || k == "REPAIR_DB";
        });
        // Checked before any request runs, so a wrong driver leaves the files untouched.
        if (fileRequests && (!mapping || mapping->dbms != Dbms::SQLite))
            fail(ODBC_ERROR_INVALID_KEYWORD_VALUE, "file requests need a file database driver");
        maintained = runMaintenance(attributes);
    }
    if (dsn.empty()) {
        if (maintained)
            return;
        fail(ODBC_ERROR_INVALID_NAME, "no data source name (DSN=) given");
    }
    if (!SQLValidDSN(dsn.c_str()))
        fail(ODBC_ERROR_INVALID_NAME, "not a valid data source name: " + dsn);

    // Taken only now because ensureDriver locks the same mutex, both directly above and through
    // the file requests, which build a connection string that calls it. Taking it earlier would
    // deadlock.
    const auto lock = lockInstaller();
    // Declared after the lock, so it is destroyed first and the mode is reset while the lock is
    // still held.
    ConfigMode mode(scope);
    switch (request) {
    case InstallerRequest::RemoveDsn:
        if (!dsnExists(dsn))
            fail(ODBC_ERROR_INVALID_DSN, "no data source " + dsn);
        if (!removeDsn(dsn))
            failInstaller("removing the data source " + dsn);
        return;
    case InstallerRequest::AddDsn: {
        // The entries are worked out before the old data source is removed, so a bad attribute,
        // such as a database in a folder that does not exist, throws while the old one is still
        // whole.
        const auto entries = mapEntries(mapping, attributes);
        if (dsnExists(dsn) && !removeDsn(dsn))
            failInstaller("replacing the data source " + dsn);
        // This makes the section with its driver, so it must come before the entries are written
        // into it.
        if (!SQLWriteDSNToIni(dsn.c_str(), odbcDriver.c_str()))
            failInstaller("adding the data source " + dsn);
        writeEntries(dsn, entries);
        return;
    }
    case InstallerRequest::ConfigDsn: {
        // After file maintenance a missing data source is no error, because the request has
        // already done its work on the files.
        if (!dsnExists(dsn)) {
            if (maintained)
                return;
            fail(ODBC_ERROR_INVALID_DSN, "no data source " + dsn);
        }
        // Only the entries given are changed; others already in the data source stay, as does its
        // driver. An add, in contrast, starts from an empty section.
        writeEntries(dsn, mapEntries(mapping, attributes));
        return;
    }
    }
}

bool DataSources::configDataSource(InstallerRequest request, std::string_view driver,
                                   std::string_view attributeList, DsnScope scope, std::string* error) {
    try {
        configure(request, driver, splitAttributeList(attributeList), scope);
        return true;
    } catch (const DbError& e) {
        // The caller may pass null for the error text. Exceptions other than DbError are not
        // caught here and reach the caller.
        if (error)
            *error = e.what();
        return false;
    }
}

std::optional<std::string> DataSources::entry(std::string_view dsn, std::string_view key, DsnScope scope) {
    const auto lock = lockInstaller();
    ConfigMode mode(scope);
    return readEntry(std::string(dsn), std::string(key), "ODBC.INI");
}

std::vector<DataSourceInfo> DataSources::list() {
    std::vector<DataSourceInfo> out;
    detail::Handle env = detail::makeEnvironment();
    // Each scope is walked from its own first record, which is how an entry's scope is known. A
    // name defined in both scopes is therefore listed twice.
    for (const auto& [first, scope] : {std::pair{SQL_FETCH_FIRST_USER, DsnScope::User},
                                       std::pair{SQL_FETCH_FIRST_SYSTEM, DsnScope::System}}) {
        SQLUSMALLINT direction = static_cast<SQLUSMALLINT>(first);
        for (;;) {
            SQLCHAR name[SQL_MAX_DSN_LENGTH * 4 + 1] = {};
            SQLCHAR description[512] = {};
            SQLSMALLINT nameLength = 0, descriptionLength = 0;
            const SQLRETURN rc = SQLDataSources(env.get(), direction, name, sizeof name, &nameLength,
                                                description, sizeof description, &descriptionLength);
            if (rc == SQL_NO_DATA)
                break;
            if (!detail::succeeded(rc))
                detail::raise(SQL_HANDLE_ENV, env.get(), "listing the data sources", rc);
            out.push_back(
                {reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(description), scope});
            // After the first fetch, NEXT continues within the scope that fetch chose, until
            // SQL_NO_DATA ends it.
            direction = SQL_FETCH_NEXT;
        }
    }
    return out;
}

} // namespace platform::db
