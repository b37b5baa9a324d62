#include "platform/paths.h"

#include "owned_fd.h"
#include "platform/kill_point.h"
#include "platform/log_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <dirent.h>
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

fs::path dataRootPath() {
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
    return root;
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
    return confinePath(base, relative, ec);
}

std::optional<fs::path> confinePath(const fs::path& base, const std::string& relative,
                                    std::error_code& error) {
    fs::path canonicalBase = fs::weakly_canonical(fs::absolute(base, error), error);
    if (error)
        return std::nullopt;
    fs::path candidate =
        fs::weakly_canonical(fs::absolute(normalisePath(relative, canonicalBase), error), error);
    if (error)
        return std::nullopt;
    if (!isWithin(candidate, canonicalBase))
        return std::nullopt;
    return candidate;
}

int openRegularFile(const fs::path& file, int flags, unsigned mode) {
    return openRegularFileAt(AT_FDCWD, file, flags, mode);
}

int openRegularFileAt(int folder, const fs::path& file, int flags, unsigned mode) {
    const int fd = ::openat(folder, file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                            static_cast<mode_t>(mode));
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

namespace {

// The rest of `fd` into `out`; false (errno set, EFBIG past `maxBytes`) when it cannot be read.
bool readWhole(int fd, size_t maxBytes, std::string& out) {
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            errno = EFBIG;
            break;
        }
        if (n == 0)
            return true;
        out.append(buf, static_cast<size_t>(n));
    }
    out.clear();
    return false;
}

} // namespace

bool readRegularFile(const fs::path& file, size_t maxBytes, std::string& out) {
    return readRegularFileAt(AT_FDCWD, file, maxBytes, out);
}

bool readRegularFileAt(int folder, const fs::path& file, size_t maxBytes, std::string& out) {
    out.clear();
    const detail::Fd fd(openRegularFileAt(folder, file, O_RDONLY));
    return fd.get() >= 0 && readWhole(fd.get(), maxBytes, out);
}

namespace {

// removeDeadWritersFiles in the folder `folder` as already opened.
void removeDeadWritersIn(int folder, const std::string& fileName, std::string_view marker) {
    const std::string prefix = fileName + std::string(marker);
    for (const std::string& name : folderEntries(folder)) {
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
            removeRegularFileIn(folder, name);
    }
}

} // namespace

bool writeRegularFile(const fs::path& file, std::string_view text, unsigned mode) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        errno = ELOOP;
        return false;
    }
    return replaceFile(file, text, mode);
}

bool replaceFile(const fs::path& file, std::string_view text, unsigned mode) {
    // Everything happens in the folder as first opened: an account that may write a folder above
    // it cannot lead the new file, or the rename, elsewhere.
    const fs::path folderPath = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..") {
        errno = EINVAL;
        return false;
    }
    const detail::Fd folder(openFolderForWriting(folderPath));
    if (folder.get() < 0)
        return false;
    struct stat old {};
    bool exists = ::fstatat(folder.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists && S_ISLNK(old.st_mode)) {
        exists = false; // the link itself is replaced, its target left alone
    } else if (exists && !S_ISREG(old.st_mode)) {
        errno = EINVAL;
        return false;
    }
    static std::atomic<unsigned> counter{0};
    removeDeadWritersIn(folder.get(), name, ".new");
    const std::string temp =
        name + ".new" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    ::unlinkat(folder.get(), temp.c_str(), 0); // left by a crashed run under the same number
    const int fd = ::openat(folder.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            static_cast<mode_t>(mode));
    if (fd < 0)
        return false;
    bool ok = (exists ? keepOwnerOf(folder.get(), name, fd) && ::fchmod(fd, old.st_mode & 07777) == 0
                      : giveToFolderOwner(folder.get(), fd)) &&
              writeWhole(fd, text);
    // A test's kill at either point leaves the new file beside the old one, never in its place.
    if (ok)
        killPoint("write", name);
    ok = ok && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok)
        killPoint("rename", name);
    if (ok && ::renameat(folder.get(), temp.c_str(), folder.get(), name.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlinkat(folder.get(), temp.c_str(), 0);
        errno = saved;
        return false;
    }
    // The rename itself reaches the disk with the folder.
    ::fsync(folder.get());
    return true;
}

bool keepOwnerOf(int folder, const std::string& name, int fd) {
    if (::geteuid() != 0)
        return true;
    struct stat old {};
    if (::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0)
        return errno != ENOENT || giveToFolderOwner(folder, fd);
    if (!S_ISREG(old.st_mode))
        return true;
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if (now.st_uid == old.st_uid && now.st_gid == old.st_gid)
        return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

void removeDeadWritersFiles(const fs::path& file, std::string_view marker) {
    const detail::Fd folder(
        openFolderForWriting(file.parent_path().empty() ? fs::path(".") : file.parent_path()));
    if (folder.get() >= 0)
        removeDeadWritersIn(folder.get(), file.filename().string(), marker);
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

bool giveToFolderOwner(int folder, int fd) {
    if (::geteuid() != 0)
        return true;
    struct stat holder {
    }, made{};
    if (::fstat(folder, &holder) != 0 || ::fstat(fd, &made) != 0)
        return false;
    if (holder.st_uid == 0 || made.st_uid == holder.st_uid)
        return true;
    return ::fchown(fd, holder.st_uid, holder.st_gid) == 0;
}

bool makeFolderForWriting(const fs::path& folder, unsigned mode) {
    const detail::Fd parent(
        openFolderForWriting(folder.has_parent_path() ? folder.parent_path() : fs::path(".")));
    if (parent.get() < 0)
        return false;
    const std::string name = folder.filename().string();
    const bool made = ::mkdirat(parent.get(), name.c_str(), static_cast<mode_t>(mode)) == 0;
    if (!made && errno != EEXIST)
        return false;
    const detail::Fd opened(
        ::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.get() < 0)
        return false;
    // Only the folder made here is given: one that was there may be anyone's.
    return !made || giveToFolderOwner(parent.get(), opened.get());
}

std::optional<uid_t> otherAccountsDataRoot() {
    if (::geteuid() != 0)
        return std::nullopt;
    fs::path root;
    try {
        root = dataRootPath();
    } catch (const fs::filesystem_error&) {
        return std::nullopt; // no data root: nothing of anyone's to write in
    }
    struct stat st {};
    const detail::Fd folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() >= 0) {
        if (::fstat(folder.get(), &st) != 0)
            return std::nullopt;
    } else if (errno == ELOOP || errno == ENOTDIR) {
        // A link in the data root's place: its own owner chose where it leads.
        const detail::Fd link(::open(root.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (link.get() < 0 || ::fstat(link.get(), &st) != 0)
            return std::nullopt;
        if (S_ISLNK(st.st_mode) && st.st_uid == 0) {
            const detail::Fd target(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (target.get() < 0 || ::fstat(target.get(), &st) != 0)
                return std::nullopt;
        }
    } else {
        return std::nullopt; // none yet: root makes it, root's
    }
    return st.st_uid != 0 ? std::optional<uid_t>(st.st_uid) : std::nullopt;
}

bool refusedOnAnotherAccountsDataRoot(std::string_view program) {
    if (refusedOnUntrustedDataRootPlace(program))
        return true;
    const auto owner = otherAccountsDataRoot();
    if (!owner)
        return false;
    std::fprintf(stderr,
                 "%.*s does not start: its data root %s is owned by %s, and what root would write there "
                 "would be root's, closed to that account. Run it as that account, or set CALLPLEXA_ROOT "
                 "to a data root that root owns.\n",
                 static_cast<int>(program.size()), program.data(), dataRootPath().c_str(),
                 ownerName(*owner).c_str());
    return true;
}

namespace {

using detail::Fd;

// As the kernel's own bound on links in one lookup.
constexpr int kMaxLinks = 40;

std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

bool trustedOwner(const struct stat& st, uid_t self) {
    return st.st_uid == 0 || st.st_uid == self;
}

bool othersMayWrite(const struct stat& st) {
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Whether no account but root and `self` can replace `entry` in `folder`: a folder of theirs
// that no one else may write, or a shared one with the sticky bit where `entry` is theirs.
bool holdsSafely(const struct stat& folder, const struct stat& entry, uid_t self) {
    if (!trustedOwner(folder, self))
        return false;
    if (!othersMayWrite(folder))
        return true;
    return (folder.st_mode & S_ISVTX) != 0 && trustedOwner(entry, self);
}

std::vector<std::string> pathParts(const std::string& path) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < path.size()) {
        const size_t slash = path.find('/', i);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > i && path.compare(i, end - i, ".") != 0)
            out.emplace_back(path, i, end - i);
        i = end + 1;
    }
    return out;
}

struct WalkRule {
    bool judging;          // every folder and the file judged (else only the links on the way)
    bool followLast;       // a link in the last place is followed (else the walk ends at the link)
    bool mayBeMissing;     // the last part need not exist (a file to create)
    bool judgeLast = true; // with `judging`, the last part too (else only the folders above it)
};

// Where a walk ended: the folder that holds the last part, its name and what lies there, each
// held open (O_PATH) as it was judged.
struct WalkEnd {
    Fd folder;
    struct stat folderStat {};
    std::string name; // "." when the path ends at a folder
    Fd entry;         // -1 when the last part does not exist
    struct stat st {};
    fs::path shown; // the last part as reached (links replaced by their targets)
    std::string fault;
    int error = 0;
};

WalkEnd walkPath(const fs::path& file, const WalkRule& rule) {
    WalkEnd end;
    const auto fail = [&](std::string why, int error) {
        end.fault = std::move(why);
        end.error = error;
        return std::move(end);
    };
    std::error_code ec;
    const fs::path given = fs::absolute(file, ec);
    if (ec || file.empty())
        return fail(file.string() + ": " + (ec ? ec.message() : std::strerror(ENOENT)),
                    ec ? ec.value() : ENOENT);
    const uid_t self = ::geteuid();
    const std::string allowed = self == 0 ? "root" : "root or " + ownerName(self);
    const std::vector<std::string> first = pathParts(given.string());
    std::vector<std::string> todo(first.rbegin(), first.rend()); // the next part last
    std::vector<std::string> at;                                 // the folder reached, from "/"
    const auto shownOf = [&](const std::string& name) {
        fs::path p = "/";
        for (const auto& part : at)
            p /= part;
        return name.empty() ? p : p / name;
    };
    const auto above = [&](const fs::path& p) {
        return p == given ? std::string() : " (a folder above " + given.string() + ")";
    };
    Fd dir(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat dirSt {};
    if (dir.get() < 0 || ::fstat(dir.get(), &dirSt) != 0)
        return fail(std::string("/: ") + std::strerror(errno), errno);
    // The walk ends at `name` in the folder reached, with what lies there (entry -1: nothing).
    const auto arrive = [&](const std::string& name, Fd entry, const struct stat& st) {
        end.shown = shownOf(name);
        end.name = name;
        end.entry = std::move(entry);
        end.st = st;
        end.folder = std::move(dir);
        end.folderStat = dirSt;
        return std::move(end);
    };
    // Why the folder reached may not hold the next part: not root's or this user's, or writable by
    // others without the sticky bit. Empty when it may.
    const auto holderFault = [&]() -> std::string {
        if (trustedOwner(dirSt, self) && (!othersMayWrite(dirSt) || (dirSt.st_mode & S_ISVTX)))
            return {};
        const fs::path folder = shownOf("");
        return folder.string() + " is owned by " + ownerName(dirSt.st_uid) + " with mode " +
               modeText(dirSt.st_mode) + above(folder) + ": only " + allowed +
               " may own it, and no one else may write it";
    };
    int links = 0;
    while (!todo.empty()) {
        const std::string name = std::move(todo.back());
        todo.pop_back();
        if (name == "..") {
            if (at.empty())
                continue;
            // Every folder above this one was judged on the way down to it.
            Fd up(::openat(dir.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (up.get() < 0 || ::fstat(up.get(), &dirSt) != 0)
                return fail(shownOf("..").string() + ": " + std::strerror(errno), errno);
            at.pop_back();
            dir = std::move(up);
            continue;
        }
        const bool last = todo.empty();
        Fd entry(::openat(dir.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (entry.get() < 0 || ::fstat(entry.get(), &st) != 0) {
            const int error = errno;
            if (error == ENOENT && last && rule.mayBeMissing) {
                // What is made there is this process's own, so a sticky shared folder holds it.
                if (std::string why = rule.judging ? holderFault() : std::string(); !why.empty())
                    return fail(std::move(why), EPERM);
                return arrive(name, Fd(), {});
            }
            return fail(shownOf(name).string() + ": " + std::strerror(error), error);
        }
        if (S_ISLNK(st.st_mode)) {
            // Whoever may replace a link in its folder decides where it leads.
            if (!holdsSafely(dirSt, st, self)) {
                const fs::path folder = shownOf("");
                if (trustedOwner(dirSt, self) && (dirSt.st_mode & S_ISVTX))
                    return fail(shownOf(name).string() + " is a link owned by " + ownerName(st.st_uid) +
                                    " in the shared folder " + folder.string() + " (mode " +
                                    modeText(dirSt.st_mode) + "): only a link " + allowed +
                                    " made may be followed there",
                                ELOOP);
                return fail(shownOf(name).string() + " is a link in " + folder.string() +
                                ", which is owned by " + ownerName(dirSt.st_uid) + " with mode " +
                                modeText(dirSt.st_mode) + ": only " + allowed +
                                " may own a folder that holds a link, and no one else may write it",
                            ELOOP);
            }
            if (last && !rule.followLast)
                return arrive(name, std::move(entry), st);
            if (++links > kMaxLinks)
                return fail(shownOf(name).string() + ": " + std::strerror(ELOOP), ELOOP);
            std::string target(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(entry.get(), "", target.data(), target.size());
            if (n <= 0 || static_cast<size_t>(n) >= target.size())
                return fail(shownOf(name).string() + ": cannot read the link", n < 0    ? errno
                                                                               : n == 0 ? ENOENT
                                                                                        : ENAMETOOLONG);
            target.resize(static_cast<size_t>(n));
            const std::vector<std::string> more = pathParts(target);
            todo.insert(todo.end(), more.rbegin(), more.rend());
            if (target.front() == '/') {
                dir = Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (dir.get() < 0 || ::fstat(dir.get(), &dirSt) != 0)
                    return fail(std::string("/: ") + std::strerror(errno), errno);
                at.clear();
            }
            continue;
        }
        if (rule.judging) {
            if (std::string why = holderFault(); !why.empty())
                return fail(std::move(why), EPERM);
            // A folder on the way is judged as the holder of the next part, so that a link there
            // is named; the last part here.
            const fs::path here = shownOf(name);
            if (last && rule.judgeLast && (!trustedOwner(st, self) || othersMayWrite(st)))
                return fail(here.string() + " is owned by " + ownerName(st.st_uid) + " with mode " +
                                modeText(st.st_mode) + ": only " + allowed +
                                " may own it, and no one else may write it",
                            EPERM);
        }
        if (!last) {
            if (!S_ISDIR(st.st_mode))
                return fail(shownOf(name).string() + ": " + std::strerror(ENOTDIR), ENOTDIR);
            dir = std::move(entry);
            dirSt = st;
            at.push_back(name);
            continue;
        }
        return arrive(name, std::move(entry), st);
    }
    // The path ends at a folder reached through ".." or at "/" itself.
    if (rule.judging && rule.judgeLast && at.empty() && (!trustedOwner(dirSt, self) || othersMayWrite(dirSt)))
        return fail("/ is owned by " + ownerName(dirSt.st_uid) + " with mode " + modeText(dirSt.st_mode) +
                        ": only " + allowed + " may own it, and no one else may write it",
                    EPERM);
    end.shown = shownOf("");
    end.name = ".";
    end.st = dirSt;
    end.folderStat = dirSt;
    end.folder = Fd(::dup(dir.get()));
    end.entry = std::move(dir);
    return end;
}

// Clears O_NONBLOCK from a descriptor opened without waiting.
bool makeBlocking(int fd) {
    const int fl = ::fcntl(fd, F_GETFL);
    return fl >= 0 && ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == 0;
}

// Where root may make the missing data root `root`: every folder from "/" down to the one that is to
// hold it, and every link on the way, judged as untrustedFileFault judges them; a link in its own
// place is not followed (nothing is made through it).
WalkEnd dataRootPlace(const fs::path& root) {
    return walkPath(root, {true, false, true, false});
}

// A refusal of dataRootPlace's, said as the reason the data root is not made.
bool placeRefused(const WalkEnd& end) {
    return !end.fault.empty() && (end.error == EPERM || end.error == ELOOP);
}

std::string placeRefusal(const fs::path& root, const std::string& fault) {
    return "the data root " + root.string() +
           " does not exist, and root makes it only where no other account can change a folder above it "
           "or a link on the way: " +
           fault;
}

} // namespace

fs::path dataRoot() {
    const fs::path root = dataRootPath();
    const auto error = [&](const std::string& what, int code) {
        return fs::filesystem_error(what, root, std::error_code(code, std::generic_category()));
    };
    if (::geteuid() != 0) {
        if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST)
            throw error("data root: cannot create", errno);
    } else if (struct stat st{}; ::stat(root.c_str(), &st) != 0) {
        // Made in its folder as judged, never by a name another account could lead elsewhere.
        const WalkEnd end = dataRootPlace(root);
        if (placeRefused(end))
            throw error("data root: " + placeRefusal(root, end.fault), end.error);
        if (!end.fault.empty())
            throw error("data root: cannot create", end.error);
        if (end.entry.get() < 0 && ::mkdirat(end.folder.get(), end.name.c_str(), 0700) != 0 &&
            errno != EEXIST)
            throw error("data root: cannot create", errno);
    }
    if (!fs::is_directory(root))
        throw error("data root: not a folder", ENOTDIR);
    return root;
}

fs::path programFolder() {
    return dataRoot();
}

std::string dataRootPlaceFault() {
    if (::geteuid() != 0)
        return {};
    fs::path root;
    try {
        root = dataRootPath();
    } catch (const fs::filesystem_error&) {
        return {}; // no data root is named: nothing is made
    }
    if (struct stat st{}; ::stat(root.c_str(), &st) == 0)
        return {};
    const WalkEnd end = dataRootPlace(root);
    return placeRefused(end) ? placeRefusal(root, end.fault) : std::string();
}

bool refusedOnUntrustedDataRootPlace(std::string_view program) {
    const std::string fault = dataRootPlaceFault();
    if (fault.empty())
        return false;
    std::fprintf(stderr,
                 "%.*s does not start: %s. Run it as the account named, or set CALLPLEXA_ROOT to a data root "
                 "in a folder of root's.\n",
                 static_cast<int>(program.size()), program.data(), fault.c_str());
    return true;
}

std::string untrustedFileFault(const fs::path& file) {
    return walkPath(file, {true, true, false}).fault;
}

int openTrustedFile(const fs::path& file, std::string& fault) {
    WalkEnd end = walkPath(file, {true, true, false});
    fault = std::move(end.fault);
    if (!fault.empty())
        return -1;
    if (!S_ISREG(end.st.st_mode) && !S_ISDIR(end.st.st_mode)) {
        fault = end.shown.string() + ": not a regular file";
        return -1;
    }
    // The O_PATH descriptor cannot be read; the name opened again in the folder judged is the
    // same file only when it is the same inode.
    Fd fd(::openat(end.folder.get(), end.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        fault = end.shown.string() + ": " + std::strerror(errno);
        return -1;
    }
    if (st.st_dev != end.st.st_dev || st.st_ino != end.st.st_ino) {
        fault = end.shown.string() + ": changed while it was checked";
        return -1;
    }
    if (!makeBlocking(fd.get())) {
        fault = end.shown.string() + ": " + std::strerror(errno);
        return -1;
    }
    return fd.release();
}

bool readTrustedFile(const fs::path& file, size_t maxBytes, std::string& out, std::string& fault) {
    out.clear();
    Fd fd(openTrustedFile(file, fault));
    if (fd.get() < 0)
        return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        fault = file.string() + ": not a regular file";
        return false;
    }
    if (!readWhole(fd.get(), maxBytes, out)) {
        fault = file.string() + ": " + (errno == EFBIG ? "too large" : std::strerror(errno));
        return false;
    }
    return true;
}

int openFolderForWriting(const fs::path& folder, std::string* fault) {
    WalkEnd end = walkPath(folder, {fault != nullptr, true, false, false});
    if (!end.fault.empty()) {
        if (fault)
            *fault = std::move(end.fault);
        errno = end.error;
        return -1;
    }
    if (!S_ISDIR(end.st.st_mode)) {
        if (fault)
            *fault = end.shown.string() + ": " + std::strerror(ENOTDIR);
        errno = ENOTDIR;
        return -1;
    }
    // A descriptor that can be synced where the folder may be read; the path one otherwise.
    const int fd = ::openat(end.entry.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : end.entry.release();
}

namespace {

int openInFolder(const fs::path& file, int flags, unsigned mode, bool followLast) {
    WalkEnd end = walkPath(file, {false, followLast, (flags & O_CREAT) != 0});
    if (!end.fault.empty()) {
        errno = end.error;
        return -1;
    }
    // Root tells a file it makes from one that was there (which is given to no one), so that what
    // it makes in another account's folder is that account's.
    const bool tell = (flags & O_CREAT) != 0 && ::geteuid() == 0 && end.folderStat.st_uid != 0;
    const auto openIt = [&](int how) {
        return ::openat(end.folder.get(), end.name.c_str(), how | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                        static_cast<mode_t>(mode));
    };
    Fd fd(tell ? openIt(flags | O_EXCL) : openIt(flags));
    const bool made = tell && fd.get() >= 0;
    if (tell && fd.get() < 0 && errno == EEXIST && (flags & O_EXCL) == 0)
        fd = Fd(openIt(flags & ~O_CREAT));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        return -1;
    if (made && !giveToFolderOwner(end.folder.get(), fd.get()))
        return -1;
    // A second name, made in a folder another account may change, may be that of any file (where
    // the kernel does not keep others from linking files they do not own) and would lead the
    // write, or the read, out of the folder.
    if (!S_ISREG(st.st_mode) || (st.st_nlink > 1 && !holdsSafely(end.folderStat, st, ::geteuid()))) {
        errno = EINVAL;
        return -1;
    }
    if (!makeBlocking(fd.get()))
        return -1;
    return fd.release();
}

} // namespace

int openFileForWriting(const fs::path& file, int flags, unsigned mode) {
    return openInFolder(file, flags, mode, false);
}

int openFileForReading(const fs::path& file) {
    return openInFolder(file, O_RDONLY, 0, true);
}

bool readFileForReading(const fs::path& file, size_t maxBytes, std::string& out) {
    out.clear();
    const Fd fd(openFileForReading(file));
    return fd.get() >= 0 && readWhole(fd.get(), maxBytes, out);
}

bool copyFileForWriting(const fs::path& from, const fs::path& to, bool replace, unsigned mode) {
    const Fd in(openFileForReading(from));
    if (in.get() < 0)
        return false;
    const Fd out(openFileForWriting(to, O_WRONLY | O_CREAT | (replace ? O_TRUNC : O_EXCL), mode));
    if (out.get() < 0)
        return false;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 && ::fsync(out.get()) == 0)
            return true;
        if (n <= 0 || !writeWhole(out.get(), std::string_view(buf, static_cast<size_t>(n))))
            break;
    }
    const int saved = errno;
    if (!replace) {
        // The half-made copy is removed in its folder as judged, not by a name another account may swap.
        const Fd folder(openFolderForWriting(to.has_parent_path() ? to.parent_path() : fs::path(".")));
        struct stat made {
        }, there{};
        if (folder.get() >= 0 && ::fstat(out.get(), &made) == 0 &&
            ::fstatat(folder.get(), to.filename().c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            made.st_ino == there.st_ino && made.st_dev == there.st_dev)
            ::unlinkat(folder.get(), to.filename().c_str(), 0);
    }
    errno = saved;
    return false;
}

std::string openFaultText(int error) {
    switch (error) {
    case EINVAL:
    case ENXIO: // a FIFO no one reads, or a socket, opened for writing without waiting
        return "not a regular file (a FIFO, socket or device, or a file with a second name), so it is not "
               "opened";
    case ELOOP:
        return "a link that is not followed there";
    default:
        return std::strerror(error);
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

std::vector<std::string> folderEntries(int folder, int* error) {
    std::vector<std::string> names;
    // A descriptor of its own, so that the listing moves no offset of the caller's.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (entries == nullptr) {
        const int failed = errno;
        if (listed >= 0)
            ::close(listed);
        if (error)
            *error = failed;
        return names;
    }
    errno = 0;
    while (const struct dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
        errno = 0;
    }
    if (error)
        *error = errno;
    ::closedir(entries);
    return names;
}

bool removeRegularFileIn(int folder, const std::string& name) {
    struct stat st {};
    return name.find('/') == std::string::npos &&
           ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           ::unlinkat(folder, name.c_str(), 0) == 0;
}

// Each name with the marker names the file it was to replace; that file's own sweep reads the
// pid and the counter (a file named twice is swept twice; the second sweep finds nothing).
void removeDeadWritersFilesIn(int folder, std::string_view marker) {
    std::vector<std::string> files;
    for (const std::string& name : folderEntries(folder))
        if (const size_t at = name.rfind(marker); at != std::string::npos && at > 0)
            files.push_back(name.substr(0, at));
    for (const std::string& file : files)
        removeDeadWritersIn(folder, file, marker);
}

void removeDeadWritersFilesIn(const fs::path& folder, std::string_view marker) {
    const detail::Fd opened(openFolderForWriting(folder));
    if (opened.get() >= 0)
        removeDeadWritersFilesIn(opened.get(), marker);
}

} // namespace platform
