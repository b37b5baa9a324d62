// Internals shared by the units of platform/db: ODBC handles, diagnostics, the text mapping.
#pragma once

#include "platform/db.h"
#include "platform/text.h"

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::db::detail {

inline bool succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Every diagnostic record of a handle.
std::vector<Diagnostic> collectDiagnostics(SQLSMALLINT type, SQLHANDLE handle);
// Throws DbError from the handle's records (or a generic one naming `what` when there are none).
[[noreturn]] void raise(SQLSMALLINT type, SQLHANDLE handle, std::string_view what, SQLRETURN rc);
// Throws unless rc succeeded.
inline void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, std::string_view what) {
    if (!succeeded(rc))
        raise(type, handle, what, rc);
}

// An owned ODBC handle.
class Handle {
public:
    Handle() = default;
    Handle(SQLSMALLINT type, SQLHANDLE parent);
    Handle(Handle&& o) noexcept : type_(o.type_), h_(o.h_) { o.h_ = SQL_NULL_HANDLE; }
    Handle& operator=(Handle&& o) noexcept;
    ~Handle() { reset(); }
    void reset();
    SQLHANDLE get() const { return h_; }
    SQLSMALLINT type() const { return type_; }
    explicit operator bool() const { return h_ != SQL_NULL_HANDLE; }

private:
    SQLSMALLINT type_ = 0;
    SQLHANDLE h_ = SQL_NULL_HANDLE;
};

// Points unixODBC at the data root's own files where the environment names none: ODBCINI at
// dataRoot()/odbc.ini and ODBCSYSINI at dataRoot(). Without them its user file is the account's
// ~/.odbc.ini (found through the password entry, whatever HOME says) and its system files those of
// /etc, both outside the data root. A file of the data root (or, where it does not exist, the
// root itself) that fails untrustedFileFault (platform/paths.h) is not pointed at: it names the
// libraries a connect loads. Which and why goes to standard error, and unixODBC is pointed at a
// private folder of this run's instead (an empty odbc.ini, a copy of the system's driver list),
// removed when it ends. Decided on the first call, before the installer reads the variables;
// called before every ODBC and installer call of this library.
void useDataRootOdbcFiles();

// An environment handle set to ODBC 3 (after useDataRootOdbcFiles).
Handle makeEnvironment();

// Windows-1252 bytes <-> UTF-16 with the five undefined bytes mapped to U+0081.. (bijective over
// 0..255). Characters outside it read back as their nearest letter or '?' (platform/charset.h).
void toWide(std::string_view bytes, std::vector<SQLWCHAR>& out);
std::string fromWide(const SQLWCHAR* units, size_t count);
// The same into `out`, which keeps its storage.
void fromWide(const SQLWCHAR* units, size_t count, std::string& out);

using platform::equalsIgnoreCase;

// The driver of a user or system data source as the installer files name it now (installer
// reads, which every write through the installer makes current); nullopt when no data source of
// that name is written.
std::optional<std::string> dataSourceDriver(std::string_view dsn);
// Another entry of that data source ("Database"), read the same way.
std::optional<std::string> dataSourceEntry(std::string_view dsn, const char* key);

// The SQLite driver opens its database file by name, following links: a process running as root
// refuses `path` (DatabaseFileRefused naming the file and the first folder or file that fails,
// with its owner and mode, and what to change) when it or, where it does not exist yet, its folder
// fails untrustedFileFault (platform/paths.h), so no other account can choose what root opens or
// writes. Where they pass only root can change that path, so opening it by name is safe. For any
// user, a FIFO, socket, device or folder at `path` is refused (the driver would wait on a FIFO for
// ever), and so is a file this account may not read and write, each with what to do. See
// docs/managers.md.
void refuseUntrustedDatabaseFile(const std::string& path);

// A value for a connection string, braced (a '}' in it doubled) when it holds a ';', begins with
// '{' or has a blank at either end; refuses a NUL byte.
std::string connectionValue(std::string_view v);

} // namespace platform::db::detail
