#include "platform/paths.h"

#include "platform/log_file.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

unsigned char foldByte(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 0x20);
    // Windows-1252 capitals: A-grave..THORN except the multiplication sign, and the four
    // letters placed in the 0x80 row.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A:
        return 0x9A; // S caron
    case 0x8C:
        return 0x9C; // OE
    case 0x8E:
        return 0x9E; // Z caron
    case 0x9F:
        return 0xFF; // Y diaeresis
    default:
        return c;
    }
}

bool isWithin(const fs::path& inner, const fs::path& outer) {
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty()) // trailing separator of the base
            continue;
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

} // namespace

std::string foldNameCase(const std::string& text) {
    std::string out(text);
    for (auto& ch : out)
        ch = static_cast<char>(foldByte(static_cast<unsigned char>(ch)));
    return out;
}

fs::path dataRoot() {
    fs::path root;
    std::string env = envValue("CALLPLEXA_ROOT");
    if (!env.empty()) {
        // A relative root names a folder under the current one, as a user means it; held
        // absolute, it names the same folder wherever a path is built from it (a socket name,
        // a data source's database file).
        std::error_code ec;
        root = fs::absolute(env, ec);
        if (ec)
            throw fs::filesystem_error("data root: cannot be made absolute", fs::path(env), ec);
    } else {
        std::string home = envValue("HOME");
        if (home.empty())
            throw fs::filesystem_error("data root: neither CALLPLEXA_ROOT nor HOME is set",
                                       std::make_error_code(std::errc::no_such_file_or_directory));
        root = fs::path(home) / ".callplexa";
    }
    if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST)
        throw fs::filesystem_error("data root: cannot create", root,
                                   std::error_code(errno, std::generic_category()));
    if (!fs::is_directory(root))
        throw fs::filesystem_error("data root: not a folder", root,
                                   std::make_error_code(std::errc::not_a_directory));
    return root;
}

fs::path programFolder() {
    return dataRoot();
}

fs::path executablePath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

fs::path libraryFolder() {
    std::string env = envValue("CALLPLEXA_LIBDIR");
    if (!env.empty())
        return fs::path(env);
    return executablePath().parent_path();
}

fs::path normalisePath(const std::string& settingsPath, const fs::path& base) {
    std::string p = settingsPath;
    bool windowsRooted = false;
    if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
        p.erase(0, 2);
        windowsRooted = true;
    }
    if (!p.empty() && p[0] == '\\')
        windowsRooted = true; // "\dir" or a UNC "\\server\share"
    for (auto& ch : p)
        if (ch == '\\')
            ch = '/';
    if (!windowsRooted && !p.empty() && p[0] == '/')
        return fs::path(p);
    size_t start = p.find_first_not_of('/');
    std::string rest = start == std::string::npos ? std::string() : p.substr(start);
    return rest.empty() ? base : base / rest;
}

std::optional<fs::path> confinePath(const fs::path& base, const std::string& relative) {
    std::error_code ec;
    fs::path canonicalBase = fs::weakly_canonical(fs::absolute(base, ec), ec);
    if (ec)
        return std::nullopt;
    fs::path candidate = fs::weakly_canonical(fs::absolute(normalisePath(relative, canonicalBase), ec), ec);
    if (ec)
        return std::nullopt;
    if (!isWithin(candidate, canonicalBase))
        return std::nullopt;
    return candidate;
}

int openRegularFile(const fs::path& file, int flags, unsigned mode) {
    const int fd =
        ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool readRegularFile(const fs::path& file, size_t maxBytes, std::string& out) {
    out.clear();
    const int fd = openRegularFile(file, O_RDONLY);
    if (fd < 0)
        return false;
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || out.size() + static_cast<size_t>(n) > maxBytes) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!ok)
        out.clear();
    return ok;
}

bool writeRegularFile(const fs::path& file, std::string_view text, unsigned mode) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        errno = ELOOP;
        return false;
    }
    return replaceFile(file, text, mode);
}

bool replaceFile(const fs::path& file, std::string_view text, unsigned mode) {
    struct stat old {};
    bool exists = ::lstat(file.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists && S_ISLNK(old.st_mode)) {
        exists = false; // the link itself is replaced, its target left alone
    } else if (exists && !S_ISREG(old.st_mode)) {
        errno = EINVAL;
        return false;
    }
    static std::atomic<unsigned> counter{0};
    removeDeadWritersFiles(file, ".new");
    fs::path temp = file;
    temp += ".new" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    ::unlink(temp.c_str()); // left by a crashed run under the same number; never written through
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        return false;
    bool ok = (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) && writeWhole(fd, text) && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void removeDeadWritersFiles(const fs::path& file, std::string_view marker) {
    const std::string prefix = file.filename().string() + std::string(marker);
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string rest = name.substr(prefix.size());
        if (const size_t dash = rest.find('-'); dash != std::string::npos) {
            const std::string n = rest.substr(dash + 1);
            if (n.empty() || n.size() > 10 || n.find_first_not_of("0123456789") != std::string::npos)
                continue;
            rest.erase(dash);
        }
        if (rest.empty() || rest.size() > 9 || rest.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(rest));
        if (pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
            ::unlink(it->path().c_str());
    }
}

namespace {

std::string ownerName(uid_t uid) {
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(hint > 0 ? static_cast<size_t>(hint) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return std::string(found->pw_name) + " (uid " + std::to_string(uid) + ")";
    return "uid " + std::to_string(uid);
}

} // namespace

std::string untrustedFileFault(const fs::path& file) {
    std::error_code ec;
    const fs::path real = fs::canonical(file, ec);
    if (ec)
        return file.string() + ": " + ec.message();
    const uid_t self = ::geteuid();
    const std::string allowed = self == 0 ? "root" : "root or " + ownerName(self);
    // From the file up to "/": each must be trusted, and a sticky folder only protects what lies
    // in it when that is trusted itself, which the step before checked.
    for (fs::path p = real;; p = p.parent_path()) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0)
            return p.string() + ": " + std::strerror(errno);
        const bool sharedSticky = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) && p != real;
        const bool ownerOk = st.st_uid == 0 || st.st_uid == self;
        const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !sharedSticky;
        if (!ownerOk || othersWrite) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
            return p.string() + " is owned by " + ownerName(st.st_uid) + " with mode " + mode +
                   (p == real ? "" : " (a folder above " + real.string() + ")") + ": only " + allowed +
                   " may own it, and no one else may write it";
        }
        if (p == p.parent_path())
            return {};
    }
}

std::optional<fs::path> findFileNoCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    if (name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    fs::path exact = folder / name;
    if (fs::exists(fs::symlink_status(exact, ec)))
        return exact;
    std::string wanted = foldNameCase(name);
    std::optional<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        // Several spellings may exist already; take the smallest name so the choice is stable.
        if (foldNameCase(entry) == wanted && (!found || entry < found->filename().string()))
            found = it->path();
    }
    return found;
}

fs::path fileNoCase(const fs::path& folder, const std::string& name) {
    auto found = findFileNoCase(folder, name);
    return found ? *found : folder / name;
}

// Each name with the marker names the file it was to replace; that file's own sweep reads the
// pid and the counter (a file named twice is swept twice; the second sweep finds nothing).
void removeDeadWritersFilesIn(const fs::path& folder, std::string_view marker) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (const size_t at = name.rfind(marker); at != std::string::npos && at > 0)
            files.push_back(name.substr(0, at));
    }
    for (const std::string& file : files)
        removeDeadWritersFiles(folder / file, marker);
}

} // namespace platform
