#include "odbc_util.h"

#include "platform/charset.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "platform/log_file.h"
#include "platform/owned_fd.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::db::detail {

using platform::fromUtf16;
using platform::windows1252ToUnicode;

std::vector<Diagnostic> collectDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::vector<Diagnostic> out;
    if (handle == SQL_NULL_HANDLE)
        return out;
    for (SQLSMALLINT i = 1; i < 64; ++i) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::array<SQLCHAR, 1024> text{};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRec(type, handle, i, state, &native, text.data(),
                                           static_cast<SQLSMALLINT>(text.size()), &length);
        if (!succeeded(rc))
            break;
        Diagnostic d;
        d.sqlstate.assign(reinterpret_cast<const char*>(state), 5);
        d.nativeError = native;
        const size_t n =
            std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(length, 0)), text.size() - 1);
        d.message.assign(reinterpret_cast<const char*>(text.data()), n);
        out.push_back(std::move(d));
    }
    return out;
}

void raise(SQLSMALLINT type, SQLHANDLE handle, std::string_view what, SQLRETURN rc) {
    auto records = collectDiagnostics(type, handle);
    if (records.empty()) {
        const char* state = "HY000";
        throw DbError(state, std::string(what) + " failed (return code " + std::to_string(rc) + ")");
    }
    throw DbError(std::move(records));
}

Handle::Handle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
    const SQLRETURN rc = SQLAllocHandle(type, parent, &h_);
    if (!succeeded(rc)) {
        h_ = SQL_NULL_HANDLE;
        if (type == SQL_HANDLE_ENV || parent == SQL_NULL_HANDLE)
            throw DbError("HY001", "unable to allocate an ODBC handle");
        raise(type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV, parent, "allocating a handle", rc);
    }
}

Handle& Handle::operator=(Handle&& o) noexcept {
    if (this != &o) {
        reset();
        type_ = o.type_;
        h_ = o.h_;
        o.h_ = SQL_NULL_HANDLE;
    }
    return *this;
}

void Handle::reset() {
    if (h_ != SQL_NULL_HANDLE)
        SQLFreeHandle(type_, h_);
    h_ = SQL_NULL_HANDLE;
}

namespace {

using platform::detail::Fd;

// unixODBC's own folder of its system files, as Debian builds it (odbcinst -j).
constexpr const char* kSystemOdbcFolder = "/etc";

constexpr std::string_view kPrivateFolderPrefix = "callplexa-odbc-";

// Whether the private folder `name` (kPrivateFolderPrefix, then "<pid>-<start>-" and mkdtemp's
// six characters) is that of a run that has ended: its process is gone, or the process of that
// id started at another time (the id was handed on). A name of any other form is not one.
bool ofEndedRun(const std::string& name) {
    if (name.compare(0, kPrivateFolderPrefix.size(), kPrivateFolderPrefix) != 0)
        return false;
    const std::string rest = name.substr(kPrivateFolderPrefix.size());
    const size_t dash = rest.find('-'), second = dash == std::string::npos ? dash : rest.find('-', dash + 1);
    if (second == std::string::npos || rest.size() != second + 7)
        return false;
    const std::string pid = rest.substr(0, dash), start = rest.substr(dash + 1, second - dash - 1);
    for (const std::string& number : {pid, start})
        if (number.empty() || number.size() > 20 ||
            number.find_first_not_of("0123456789") != std::string::npos)
            return false;
    if (pid.size() > 9 || std::stol(pid) <= 0 || std::stol(pid) == ::getpid())
        return false;
    const pid_t id = static_cast<pid_t>(std::stol(pid));
    if (const auto now = processStartTime(id))
        return std::to_string(*now) != start;
    return ::kill(id, 0) != 0 && errno == ESRCH; // a process it cannot look at is kept
}

// Removes from the temporary folder `base` the private folders that runs killed before their end
// left (a run removes its own as it ends). Only this account's folders, by descriptor: the
// folder's own files, never through a link, then the folder itself.
void removeEndedRunsFolders(const std::string& base) {
    const Fd folder(openFolderForWriting(base));
    if (folder.get() < 0)
        return;
    for (const std::string& name : folderEntries(folder.get())) {
        if (!ofEndedRun(name))
            continue;
        const Fd held(::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (held.get() < 0 || ::fstat(held.get(), &st) != 0 || st.st_uid != ::geteuid())
            continue;
        for (const std::string& file : folderEntries(held.get())) {
            struct stat entry {};
            if (::fstatat(held.get(), file.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
                !S_ISDIR(entry.st_mode))
                ::unlinkat(held.get(), file.c_str(), 0);
        }
        // Still the folder emptied (only its owner may move it in a shared folder).
        struct stat now {};
        if (::fstatat(folder.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_dev == st.st_dev && now.st_ino == st.st_ino)
            ::unlinkat(folder.get(), name.c_str(), AT_REMOVEDIR);
    }
}

// A folder of this process's own for the ODBC files it may not take from where they lie: made
// fresh (0700) in a folder that passes the check (the runtime folder, the temporary one), so no
// other account can change what is in it, and removed when the process ends. Its name carries the
// process's id and start, so that the next run to make one removes those of killed runs.
class PrivateOdbcFolder {
public:
    // The folder, made on the first call; empty when none could be made (`why` says so).
    const std::filesystem::path& folder(std::string& why) {
        if (!made_) {
            made_ = true;
            make();
        }
        why = problem_;
        return path_;
    }
    // `name` in the folder holding `text`, made new (never through a link).
    bool add(const char* name, std::string_view text) {
        const int fd = ::openat(fd_, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const bool ok = fd >= 0 && writeWhole(fd, text);
        if (fd >= 0)
            ::close(fd);
        if (ok)
            names_.emplace_back(name);
        return ok;
    }
    ~PrivateOdbcFolder() { remove(); }
    void remove() {
        if (fd_ < 0)
            return;
        // unixODBC may have rewritten the files (a new file renamed over each), never added others.
        for (const std::string& name : names_)
            ::unlinkat(fd_, name.c_str(), 0);
        ::close(fd_);
        fd_ = -1;
        ::rmdir(path_.c_str());
    }

private:
    void make() {
        std::vector<std::string> bases;
        for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
            if (const char* value = std::getenv(name); value && *value)
                bases.emplace_back(value);
        bases.emplace_back("/tmp");
        for (const std::string& base : bases)
            removeEndedRunsFolders(base);
        // Without its start (no /proc) a folder is taken for its run's while the id is in use.
        const auto start = processStartTime(::getpid());
        const std::string own = std::string(kPrivateFolderPrefix) + std::to_string(::getpid()) + "-" +
                                std::to_string(start.value_or(0)) + "-XXXXXX";
        for (const std::string& base : bases) {
            std::string name = (std::filesystem::path(base) / own).string();
            if (::mkdtemp(name.data()) == nullptr) {
                problem_ = base + ": " + std::strerror(errno);
                continue;
            }
            // The folder made, and every folder and link on the way to it, judged as it is held.
            fd_ = openTrustedFile(name, problem_);
            if (fd_ >= 0) {
                path_ = name;
                problem_.clear();
                return;
            }
            ::rmdir(name.c_str());
        }
        problem_ = "no private folder could be made for the ODBC files: " + problem_;
    }

    bool made_ = false;
    int fd_ = -1;
    std::filesystem::path path_;
    std::vector<std::string> names_;
    std::string problem_;
};

PrivateOdbcFolder privateOdbcFolder;

} // namespace

void useDataRootOdbcFiles() {
    static std::mutex settingLock;
    const std::lock_guard lock(settingLock);
    static bool decided = false;
    if (decided)
        return;
    decided = true;
    const auto setting = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value == nullptr ? "" : value);
    };
    const std::string userFile = setting("ODBCINI"), systemFolder = setting("ODBCSYSINI");
    std::filesystem::path root;
    if (userFile.empty() || systemFolder.empty()) {
        try {
            root = dataRoot();
        } catch (const std::filesystem::filesystem_error&) {
            // no data root: the data sources are this run's own
        }
    }
    // Both files name the libraries a connect loads (a driver's, or a data source's own Driver=
    // path), so they are taken, whether the environment names them (as an installed unit does)
    // or they are the data root's, only when no other account could have written them, a folder
    // above them or a link on the way. Otherwise this run's data sources are kept in a private
    // folder of its own, never in the account's ~/.odbc.ini or the system's /etc/odbc.ini (which
    // every root refused would share), and the drivers are the system's own list, copied there.
    const auto fault = [](const std::filesystem::path& file) {
        // A file not made yet is as safe as the nearest folder above it that exists.
        std::error_code ec;
        std::filesystem::path checked = file;
        while (!std::filesystem::exists(std::filesystem::symlink_status(checked, ec)) &&
               checked.has_relative_path())
            checked = checked.parent_path();
        // The driver manager reads them by name and would wait on a FIFO there for ever.
        if (struct stat st{}; checked == file && ::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return file.string() + " is not a regular file (a FIFO, socket, device or folder)";
        return untrustedFileFault(checked);
    };
    const uid_t self = ::geteuid();
    const std::string owners =
        self == 0 ? std::string("root") : "root or this account (uid " + std::to_string(self) + ")";
    // `name` set to `wanted` when that may be used; to the private copy otherwise, saying why.
    const auto decide = [&](const char* name, const std::filesystem::path& wanted,
                            const std::filesystem::path& file, bool isFile) {
        std::string why = wanted.empty() ? std::string("there is no data root") : fault(file);
        // The driver manager reads the system data sources from the same folder as the drivers.
        if (why.empty() && !isFile)
            why = fault(wanted / "odbc.ini");
        if (why.empty()) {
            ::setenv(name, wanted.c_str(), 1);
            return;
        }
        std::string problem;
        const std::filesystem::path folder = privateOdbcFolder.folder(problem);
        bool made = !folder.empty();
        std::string serves;
        if (made && isFile) {
            made = privateOdbcFolder.add("user.odbc.ini", "");
            serves = "this run's user data sources are kept in " + (folder / "user.odbc.ini").string();
        } else if (made) {
            // The system's driver list, read from what the check passed.
            const std::filesystem::path system = std::filesystem::path(kSystemOdbcFolder) / "odbcinst.ini";
            std::string drivers, refused;
            if (!readTrustedFile(system, 1 << 20, drivers, refused))
                drivers.clear();
            made = privateOdbcFolder.add("odbcinst.ini", drivers) && privateOdbcFolder.add("odbc.ini", "");
            serves = "the drivers are a copy of " + system.string() +
                     (refused.empty() ? "" : " (" + refused + ": none)") +
                     " and this run's system data sources are kept, in " + folder.string();
        }
        if (!made) {
            // Nothing may be written: a file that does not exist names no data source.
            ::setenv(name, isFile ? "/nonexistent/odbc.ini" : "/nonexistent", 1);
            serves =
                "no data source can be kept (" + (problem.empty() ? std::strerror(errno) : problem) + ")";
        } else {
            ::setenv(name, isFile ? (folder / "user.odbc.ini").c_str() : folder.c_str(), 1);
        }
        std::fprintf(stderr,
                     "%s; %s is not used: %s, removed when this run ends. To use it, it and every folder "
                     "above it must be owned by %s and writable by no one else.\n",
                     why.c_str(), file.c_str(), serves.c_str(), owners.c_str());
    };
    const std::filesystem::path userWanted = !userFile.empty() ? std::filesystem::path(userFile)
                                             : root.empty()    ? std::filesystem::path()
                                                               : root / "odbc.ini";
    decide("ODBCINI", userWanted, userWanted.empty() ? std::filesystem::path("~/.odbc.ini") : userWanted,
           true);
    const std::filesystem::path systemWanted =
        !systemFolder.empty() ? std::filesystem::path(systemFolder) : root;
    decide("ODBCSYSINI", systemWanted,
           systemWanted.empty() ? std::filesystem::path("odbcinst.ini") : systemWanted / "odbcinst.ini",
           false);
}

Handle makeEnvironment() {
    useDataRootOdbcFiles();
    Handle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    check(SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, env.get(), "setting the ODBC version");
    return env;
}

void toWide(std::string_view bytes, std::vector<SQLWCHAR>& out) {
    out.resize(bytes.size() + 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // ASCII is its own code; only the bytes above it are looked up.
        out[i] = byte < 0x80 ? byte : static_cast<SQLWCHAR>(windows1252ToUnicode(byte));
    }
    out[bytes.size()] = 0;
}

std::string fromWide(const SQLWCHAR* units, size_t count) {
    std::string s;
    fromWide(units, count, s);
    return s;
}

void fromWide(const SQLWCHAR* units, size_t count, std::string& out) {
    // The characters of one byte each (ASCII and Latin-1 above the C1 range) are the bytes of
    // their code; the rest, from the first other one, through the one conversion (pairs,
    // nearest letters).
    size_t plain = 0;
    for (; plain < count; ++plain) {
        const auto u = static_cast<char16_t>(units[plain]);
        if (!(u < 0x80 || (u >= 0xA0 && u <= 0xFF)))
            break;
    }
    out.resize(plain);
    for (size_t i = 0; i < plain; ++i)
        out[i] = static_cast<char>(units[i]);
    if (plain < count)
        out += fromUtf16(std::u16string(units + plain, units + count)).text;
}

std::string connectionValue(std::string_view v) {
    if (v.find('\0') != std::string_view::npos)
        throw DbError("HY024", "a connection setting may not hold a NUL byte");
    // Only what would end or open the value is braced: the PostgreSQL driver takes a braced login
    // with its braces, and reads a '}' or '=' inside a plain value as it is.
    const bool blankAtEnd =
        !v.empty() && (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t');
    if (v.find(';') == std::string_view::npos && (v.empty() || v.front() != '{') && !blankAtEnd)
        return std::string(v);
    // Inside braces a '}' is written twice, as ODBC reads it.
    std::string out = "{";
    for (const char c : v) {
        out += c;
        if (c == '}')
            out += '}';
    }
    return out + "}";
}

} // namespace platform::db::detail
