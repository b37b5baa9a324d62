#include "platform/db_install.h"

#include "odbc_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/paths.h"

namespace platform::db {

namespace {
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

[[noreturn]] void fileError(const std::string& what, const std::string& path, int err) {
    throw DbError("HY000", what + " " + path + ": " + std::strerror(err), err);
}
} // namespace

namespace detail {
void refuseUntrustedDatabaseFile(const std::string& path) {
    if (path.empty() || path == ":memory:")
        return;
    // The driver opens the name and waits on a FIFO there for ever: only a regular file (or none,
    // for the driver to refuse) is handed to it. As root the check below keeps another account
    // from swapping the name after this look.
    if (struct stat there{}; ::stat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode))
        throw DatabaseFileRefused(
            "the database file " + path +
                " is not a regular file (a FIFO, socket, device or folder), so it is not "
                "opened. Put the database file itself at that name, or choose another",
            EINVAL);
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(path, ec);
    if (ec)
        return; // the driver says why it cannot open it
    struct stat st {};
    const bool present = ::lstat(file.c_str(), &st) == 0;
    // The driver would say only that it cannot open "the database file", not which or why.
    if (present && S_ISREG(st.st_mode) && ::faccessat(AT_FDCWD, file.c_str(), R_OK | W_OK, AT_EACCESS) != 0 &&
        errno == EACCES) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        throw DatabaseFileRefused("the database file " + file.string() +
                                      " cannot be opened by this account (uid " +
                                      std::to_string(::geteuid()) + "): it is owned by uid " +
                                      std::to_string(st.st_uid) + " with mode " + mode +
                                      ". Run the program as the account that owns it, or give this account "
                                      "read and write access to it",
                                  EACCES);
    }
    if (::geteuid() != 0)
        return;
    const std::filesystem::path folder = file.parent_path();
    std::string fault = untrustedFileFault(present ? file : folder);
    // A new file in root's shared folder with the sticky bit (/tmp) is root's once made, and no
    // other account may replace it there.
    if (!fault.empty() && !present && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == 0 && (st.st_mode & S_ISVTX) && untrustedFileFault(folder.parent_path()).empty())
        fault.clear();
    if (fault.empty())
        return;
    throw DatabaseFileRefused(
        "the database file " + file.string() +
            " is not opened as root, since another account may change what that name opens: " + fault +
            ". Run the program as the account that owns it, or give it to root (writable by no "
            "one else)",
        EPERM);
}
} // namespace detail

std::string sqliteConnectionString(const std::string& path) {
    detail::refuseUntrustedDatabaseFile(path);
    const DriverMapping& d = driverFor(Dbms::SQLite);
    DataSources::ensureDriver(d);
    // StepAPI: statements stay compiled between runs and results are read row by row.
    return "DRIVER={" + std::string(d.odbcDriver) + "};Database=" + detail::connectionValue(path) +
           ";NoCreat=1;StepAPI=1";
}

void createDatabaseFile(const std::string& path) {
    if (path.empty())
        throw DbError("HY000", "no database file named");
    const std::string connection = sqliteConnectionString(path); // refused before anything is made
    // Owner-only from the start: database files may hold passwords.
    const int fd = platform::openFileForWriting(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        fileError("cannot create the database file", path, errno);
    ::close(fd);
    try {
        Connection c = Connection::open(connection);
        c.execute("VACUUM"); // writes the header, so the file is a database and not just empty
    } catch (...) {
        ::unlink(path.c_str());
        throw;
    }
}

void compactDatabaseFile(const std::string& path, const std::string& target) {
    if (!exists(path))
        fileError("cannot compact", path, ENOENT);
    Connection c = Connection::open(sqliteConnectionString(path));
    if (target.empty() || target == path) {
        c.execute("VACUUM");
        return;
    }
    if (exists(target))
        fileError("cannot compact into", target, EEXIST);
    detail::refuseUntrustedDatabaseFile(target); // SQLite writes it by name
    c.execute("VACUUM INTO ?", {Value(target)});
    // Owner-only, on the file written and never through a link.
    if (const int fd = platform::openFileForWriting(target, O_WRONLY); fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

void repairDatabaseFile(const std::string& path) {
    if (!exists(path))
        fileError("cannot check", path, ENOENT);
    Connection c = Connection::open(sqliteConnectionString(path));
    Statement st(c, "PRAGMA integrity_check");
    st.execute();
    std::string findings;
    while (st.next()) {
        const std::string line = st.row().at(0).asText();
        if (line != "ok")
            findings += (findings.empty() ? "" : "; ") + line;
    }
    if (!findings.empty())
        throw DbError("HY000", "the database file " + path + " is damaged: " + findings, 11);
}

} // namespace platform::db
