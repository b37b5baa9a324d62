#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/ini.h"
#include "platform/owned_fd.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/service.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

fs::path servicesFolder() {
    fs::path dir = dataRoot() / "services";
    // Made by a manager run as root on another account's data root, it is that account's.
    makeFolderForWriting(dir);
    return dir;
}

std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\n' && c != '\r')
            out += c;
    return out;
}

// How a unit file carries text (see docs/design.md, "Service units"): every value goes through
// systemd's specifier expansion, so '%' is written "%%"; quoted words are C-unescaped, so '\\' and
// '"' are escaped there. '$' is literal in Environment= and in the executable's path; ExecStart=
// gets the ':' prefix so its command line is not searched for variables either. A line that ends
// in an odd number of backslashes would swallow the next line.

// A double-quoted word of Environment= or ExecStart=.
std::string unitQuote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n' || c == '\r')
            continue;
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

// A plain value (Description=): no quoting, so only specifiers and a line end matter. The value is
// stripped of outer blanks when read, so a blank after a final backslash keeps it and ends the line.
std::string unitPlain(const std::string& text) {
    std::string out;
    for (char c : oneLine(text)) {
        if (c == '%')
            out += '%';
        out += c;
    }
    if (!out.empty() && out.back() == '\\')
        out += ' ';
    return out;
}

// What keeps systemd from running `executable` from a unit, however it is written; empty when
// nothing does. It refuses a relative path and one holding a quote, a backslash or a control
// character.
std::string unitPathFault(const std::string& executable) {
    if (executable.empty() || executable.front() != '/')
        return "not an absolute path";
    for (unsigned char c : executable) {
        if (c == '\'' || c == '"')
            return std::string("the path holds a quote (") + static_cast<char>(c) +
                   "), which systemd does not run";
        if (c == '\\')
            return "the path holds a backslash, which systemd does not run";
        if (c < 0x20 || c == 0x7f)
            return "the path holds a control character, which systemd does not run";
    }
    return {};
}

// What keeps User= from naming `user` as it stands; empty when nothing does. A user number other
// than the two that mean none, or a name of at most 32 letters, digits, '_', '.' and '-' that
// starts with a letter or '_' and may end in '$' (the names useradd makes). Nothing in either needs
// quoting or specifier escapes.
std::string unitUserFault(const std::string& user) {
    const std::string bad = "\"" + oneLine(user) + "\" is not a user name or number that systemd takes";
    if (user.empty() || user.size() > 32)
        return bad;
    if (user.find_first_not_of("0123456789") == std::string::npos) {
        const unsigned long long uid = user.size() <= 10 ? std::strtoull(user.c_str(), nullptr, 10) : ~0ull;
        return uid < 0xffffffffull && uid != 0xffff ? std::string() : bad;
    }
    const auto word = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '.' || c == '-';
    };
    const unsigned char first = static_cast<unsigned char>(user.front());
    if (!(first == '_' || (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')))
        return bad;
    for (size_t i = 0; i < user.size(); ++i)
        if (!word(static_cast<unsigned char>(user[i])) && !(user[i] == '$' && i + 1 == user.size()))
            return bad;
    return {};
}

using detail::Fd;

// The data root held open for what an install or uninstall does in it. As root, it is reached
// only through folders no other account can change (openFolderForWriting judging them), so that
// no other account can put another folder in its place while root acts in it; the data root
// itself may be the service's account's. -1 with `fault` saying why and `error` what it means.
int openDataRoot(std::string& fault, ServiceError& error) {
    // A missing one is not made where another account could lead it elsewhere.
    if (fault = dataRootPlaceFault(); !fault.empty()) {
        error = ServiceError::Untrusted;
        return -1;
    }
    const fs::path root = dataRoot();
    const bool asRoot = ::geteuid() == 0;
    const int fd = openFolderForWriting(root, asRoot ? &fault : nullptr);
    if (fd >= 0)
        return fd;
    const int why = errno;
    error = why == EPERM || why == ELOOP ? ServiceError::Untrusted : ServiceError::Io;
    if (!asRoot)
        fault = root.string() + ": " + std::strerror(why);
    else if (error == ServiceError::Untrusted)
        fault += "; root acts only in a data root whose folders above no other account can change";
    return -1;
}

// What lies at `name` in the open folder `folder`, held (O_PATH) without following a link, and
// what it is in `st`. -1 with errno set when there is nothing.
Fd entryAt(int folder, const std::string& name, struct stat& st) {
    Fd fd(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() >= 0 && ::fstat(fd.get(), &st) != 0)
        return Fd();
    return fd;
}

// The folder held as `entry` opened to be listed and written in: the very folder, not its name
// again.
Fd folderOf(int entry) {
    return Fd(::openat(entry, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// `services` in the open data root `root`, made when `create` and missing: only a folder there,
// never a link (-1 with `fault` saying why and `error` what it means: Untrusted for a link).
Fd servicesFolderIn(int root, const fs::path& shown, bool create, std::string& fault, ServiceError& error) {
    error = ServiceError::Io;
    if (create && ::mkdirat(root, "services", 0755) != 0 && errno != EEXIST) {
        fault = shown.string() + ": " + std::strerror(errno);
        return Fd();
    }
    struct stat st {};
    Fd entry = entryAt(root, "services", st);
    if (entry.get() < 0) {
        const int why = errno;
        fault = shown.string() + ": " + std::strerror(why);
        if (why == ENOENT)
            error = ServiceError::NotInstalled;
        return Fd();
    }
    if (!S_ISDIR(st.st_mode)) {
        error = ServiceError::Untrusted;
        fault = shown.string() + (S_ISLNK(st.st_mode) ? " is a link" : " is not a folder");
        return Fd();
    }
    Fd folder = folderOf(entry.get());
    if (folder.get() < 0)
        fault = shown.string() + ": " + std::strerror(errno);
    return folder;
}

// What an install by root gives the service's account, walked from the data root's descriptor as
// systemd's recursive chown of a StateDirectory= walks: every entry is held without following a
// link and given through that descriptor, a folder is listed from its own and given after what it
// holds. A link, a file with a second hard link (its other name may lie anywhere, outside the data
// root too) and anything neither a regular file nor a folder is left as it is and named.
struct HandOver {
    const ServiceAccount& account;
    std::vector<std::string> skipped;
    std::string error;

    bool give(int entry, const fs::path& shown) {
        if (::fchownat(entry, "", account.uid, account.gid, AT_EMPTY_PATH) == 0)
            return true;
        error = shown.string() + ": " + std::strerror(errno);
        return false;
    }
    // `name` in the open folder `folder` (`shown` its path), and what lies in it when a folder.
    bool giveAt(int folder, const std::string& name, const fs::path& shown) {
        struct stat st {};
        Fd entry = entryAt(folder, name, st);
        if (entry.get() < 0) {
            if (errno == ENOENT)
                return true; // the service makes it itself
            error = shown.string() + ": " + std::strerror(errno);
            return false;
        }
        if (S_ISREG(st.st_mode) && st.st_nlink == 1)
            return give(entry.get(), shown);
        if (!S_ISDIR(st.st_mode)) {
            skipped.push_back(shown.string() + (S_ISLNK(st.st_mode) ? " (a link)"
                                                : S_ISREG(st.st_mode)
                                                    ? " (a file with a second hard link)"
                                                    : " (neither a regular file nor a folder)"));
            return true;
        }
        return giveWhatIsIn(entry.get(), shown) && give(entry.get(), shown);
    }
    bool giveWhatIsIn(int entry, const fs::path& shown) {
        int failed = 0;
        const std::vector<std::string> names = folderEntries(entry, &failed);
        if (failed != 0) {
            error = shown.string() + ": " + std::strerror(failed);
            return false;
        }
        for (const std::string& name : names)
            if (!giveAt(entry, name, shown / name))
                return false;
        return true;
    }
    // `name` (relative to the data root `root`, shown as `rootPath`, or a path inside it) reached a
    // level at a time, no link followed; a folder on the way is not given. What lies outside the
    // data root is not, nor `services` (its records stay root's): both are named.
    bool giveNamed(int root, const fs::path& rootPath, const std::string& name) {
        if (name.empty())
            return true;
        const fs::path named = fs::path(name).lexically_normal();
        const fs::path inside = named.is_absolute() ? named.lexically_relative(rootPath) : named;
        std::vector<std::string> parts;
        for (const auto& part : inside)
            if (!part.empty() && part != ".")
                parts.push_back(part.string());
        if (inside.empty() || (!parts.empty() && parts.front() == "..")) {
            skipped.push_back(name + " (outside the data root " + rootPath.string() + ")");
            return true;
        }
        if (parts.empty())
            return true; // the data root itself, given on its own
        if (parts.front() == "services") {
            skipped.push_back(name + " (in services, whose records stay root's)");
            return true;
        }
        Fd held;
        int folder = root;
        fs::path shown = rootPath;
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            struct stat st {};
            Fd entry = entryAt(folder, parts[i], st);
            shown /= parts[i];
            if (entry.get() < 0 && errno == ENOENT)
                return true; // nothing to give
            if (entry.get() < 0) {
                error = shown.string() + ": " + std::strerror(errno);
                return false;
            }
            if (!S_ISDIR(st.st_mode)) {
                skipped.push_back(shown.string() + (S_ISLNK(st.st_mode) ? " (a link)" : " (not a folder)"));
                return true;
            }
            held = std::move(entry);
            folder = held.get();
        }
        return giveAt(folder, parts.back(), shown / parts.back());
    }
};

// What an install by root for another account gives that account (see installService), from the
// open data root `root` and its open `services` folder. False with `detail` naming the path and
// why; true with `skipped` naming what was not given.
bool giveWhatTheServiceWrites(const ServiceInfo& info, const ServiceAccount& account, int root, int services,
                              std::string* detail, std::vector<std::string>& skipped) {
    const fs::path rootPath = dataRoot();
    // The registry the service reads and writes is made now when missing, to be given with the
    // rest: root's manager writing its defaults first would otherwise make it root's alone. It is
    // made in the data root held open, before anything is given.
    const fs::path registry = Registry::defaultFile();
    for (const std::string& name : info.writes)
        if ((rootPath / name).lexically_normal() == registry && registry.parent_path() == rootPath) {
            try {
                Registry::createFiles(root, registry);
            } catch (const RegistryError& e) {
                if (detail)
                    *detail = e.what();
                return false;
            }
            break;
        }
    std::vector<std::string> names = info.writes;
    if (info.settingsWrites)
        for (std::string& name : info.settingsWrites())
            names.push_back(std::move(name));
    HandOver handOver{account, {}, {}};
    // The data root as the paths inside it are spelled ("/r", whatever CALLPLEXA_ROOT ends in).
    fs::path rootShown = rootPath.lexically_normal();
    if (!rootShown.has_filename() && rootShown.has_relative_path())
        rootShown = rootShown.parent_path();
    bool ok = true;
    for (const std::string& name : names)
        if (!(ok = handOver.giveNamed(root, rootShown, name)))
            break;
    ok = ok && handOver.give(services, rootPath / "services") && handOver.give(root, rootPath);
    if (!ok && detail)
        *detail = handOver.error;
    skipped = std::move(handOver.skipped);
    return ok;
}

bool writeWhole(const fs::path& file, const std::string& data, std::string* detail) {
    if (replaceFile(file, data))
        return true;
    if (detail)
        *detail = file.string() + ": " + std::strerror(errno);
    return false;
}

} // namespace

const char* serviceStateName(ServiceState s) {
    switch (s) {
    case ServiceState::Stopped:
        return "stopped";
    case ServiceState::StartPending:
        return "start pending";
    case ServiceState::StopPending:
        return "stop pending";
    case ServiceState::Running:
        return "running";
    case ServiceState::ContinuePending:
        return "continue pending";
    case ServiceState::PausePending:
        return "pause pending";
    case ServiceState::Paused:
        return "paused";
    }
    return "unknown";
}

const char* serviceErrorText(ServiceError e) {
    switch (e) {
    case ServiceError::None:
        return "The operation completed successfully.";
    case ServiceError::NotInstalled:
        return "The specified service does not exist as an installed service.";
    case ServiceError::Unreachable:
        return "The service manager of that machine cannot be reached.";
    case ServiceError::AlreadyInstalled:
        return "The specified service already exists.";
    case ServiceError::AlreadyRunning:
        return "An instance of the service is already running.";
    case ServiceError::NotRunning:
        return "The service has not been started.";
    case ServiceError::StartFailed:
        return "The service did not start.";
    case ServiceError::TimedOut:
        return "The service did not respond to the request in a timely fashion.";
    case ServiceError::AccessDenied:
        return "Access is denied.";
    case ServiceError::Io:
        return "The service's files cannot be read or written.";
    case ServiceError::BadName:
        return "The name is not a valid service name.";
    case ServiceError::BadPath:
        return "The filename, directory name, or volume label syntax is incorrect.";
    case ServiceError::BadUser:
        return "The account name is invalid or does not exist.";
    case ServiceError::Untrusted:
        return "The service's files or process may have been changed by another account.";
    }
    return "Unknown error.";
}

std::string serviceUnitName(const std::string& serviceName) {
    std::string out;
    bool dash = false;
    for (unsigned char c : serviceName) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            if (dash && !out.empty())
                out += '-';
            dash = false;
            out += static_cast<char>(c);
        } else if (c >= 'A' && c <= 'Z') {
            if (dash && !out.empty())
                out += '-';
            dash = false;
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            dash = true;
        }
    }
    return out;
}

fs::path serviceUnitFolder() {
    std::string env = envValue("CALLPLEXA_UNITDIR");
    if (!env.empty())
        return env;
    if (::geteuid() == 0)
        return "/etc/systemd/system";
    return fs::path(envValue("HOME")) / ".config" / "systemd" / "user";
}

std::string serviceUser() {
    if (std::string env = envValue("CALLPLEXA_SERVICE_USER"); !env.empty())
        return env;
    const uid_t uid = ::geteuid();
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(hint > 0 ? static_cast<size_t>(hint) : 16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    return std::to_string(uid);
}

namespace {

// Whether `a` and `b` name the same folder however written ("a//b/", "a/b").
bool sameFolder(const std::string& a, const std::string& b) {
    const auto folder = [](const std::string& p) {
        std::string n = fs::path(p).lexically_normal().string();
        while (n.size() > 1 && n.back() == '/')
            n.pop_back();
        return n;
    };
    return folder(a) == folder(b);
}

// The data root the process `pid` serves: the CALLPLEXA_ROOT it was started with, else its
// HOME's .callplexa (as dataRoot() takes it); nullopt when its environment cannot be read.
std::optional<std::string> processDataRoot(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::string root, home;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\0', at), text.size());
        const std::string_view entry(text.data() + at, end - at);
        if (entry.rfind("CALLPLEXA_ROOT=", 0) == 0)
            root = std::string(entry.substr(15));
        else if (entry.rfind("HOME=", 0) == 0)
            home = std::string(entry.substr(5));
        at = end + 1;
    }
    if (root.empty() && !home.empty())
        root = (fs::path(home) / ".callplexa").string();
    return root;
}

} // namespace

std::string notTheServicesProcess(pid_t pid, const std::string& executable, uid_t uid,
                                  const std::string& user, const std::string& root) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    const fs::path exe = fs::read_symlink(proc + "/exe", ec);
    if (ec)
        return "process " + std::to_string(pid) + ": its program cannot be read (" + ec.message() + ")";
    const fs::path program = fs::weakly_canonical(executable, ec);
    if (exe != program)
        return "process " + std::to_string(pid) + " runs " + exe.string() + ", not the unit's " + executable;
    std::ifstream status(proc + "/status");
    bool sameUser = false;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Uid:", 0) != 0)
            continue;
        std::istringstream ids(line.substr(4));
        unsigned long real = 0, effective = 0;
        if (!(ids >> real >> effective && real == uid && effective == uid))
            return "process " + std::to_string(pid) + " runs as uid " + std::to_string(effective) +
                   ", not as the unit's user " + user;
        sameUser = true;
        break;
    }
    if (!sameUser)
        return "process " + std::to_string(pid) + ": its user cannot be read";
    const auto served = processDataRoot(pid);
    if (!served)
        return "process " + std::to_string(pid) + ": its data root cannot be read";
    if (!sameFolder(*served, root))
        return "process " + std::to_string(pid) +
               (served->empty() ? std::string(" serves no data root") : " serves the data root " + *served) +
               ", not the unit's " + root;
    return {};
}

std::optional<ServiceAccount> serviceAccount(const std::string& user, std::string& error) {
    ServiceAccount account;
    account.uid = ::geteuid();
    account.gid = ::getegid();
    if (user.empty())
        return account;
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(hint > 0 ? static_cast<size_t>(hint) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    if (user.find_first_not_of("0123456789") == std::string::npos)
        ::getpwuid_r(static_cast<uid_t>(std::strtoul(user.c_str(), nullptr, 10)), &pw, buf.data(), buf.size(),
                     &found);
    else
        ::getpwnam_r(user.c_str(), &pw, buf.data(), buf.size(), &found);
    if (!found) {
        error = "no user " + user;
        return std::nullopt;
    }
    account.uid = found->pw_uid;
    account.gid = found->pw_gid;
    account.name = found->pw_name;
    account.home = found->pw_dir;
    account.shell = found->pw_shell && *found->pw_shell ? found->pw_shell : "/bin/sh";
    return account;
}

fs::path serviceRecordFile(const std::string& serviceName) {
    return servicesFolder() / (serviceUnitName(serviceName) + ".ini");
}

fs::path serviceStatusFile(const std::string& serviceName) {
    return servicesFolder() / (serviceUnitName(serviceName) + ".status");
}

namespace {
std::string unitUser(const ServiceInfo& info) {
    return info.user.empty() ? serviceUser() : info.user;
}
} // namespace

namespace {

// Far more than any unit -install writes.
constexpr size_t kMaxUnitBytes = 1 << 20;

// A value as systemd reads what unitQuote and unitPlain write: "%%" is '%'; inside double quotes
// a backslash takes the next character as it is.
std::string unitValue(const std::string& text) {
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (quoted && c == '\\' && i + 1 < text.size()) {
            out += text[++i];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<ServiceUnit> parseServiceUnit(std::istream& in) {
    ServiceUnit unit;
    bool inService = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() == '[') {
            inService = line == "[Service]";
            continue;
        }
        const size_t eq = line.find('=');
        if (!inService || eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        if (key == "ExecStart") {
            if (!value.empty() && value.front() == ':')
                value.erase(0, 1);
            unit.executable = unitValue(value);
        } else if (key == "User") {
            unit.user = unitValue(value);
        } else if (key == "WorkingDirectory") {
            unit.workingDirectory = unitValue(value);
        } else if (key == "Environment") {
            const std::string assignment = unitValue(value);
            const size_t split = assignment.find('=');
            if (split != std::string::npos && split > 0)
                unit.environment.emplace_back(assignment.substr(0, split), assignment.substr(split + 1));
        }
    }
    if (unit.executable.empty())
        return std::nullopt;
    return unit;
}

} // namespace

std::optional<ServiceUnit> readServiceUnit(const fs::path& unitFile) {
    std::ifstream in(unitFile);
    if (!in)
        return std::nullopt;
    return parseServiceUnit(in);
}

namespace {

// The unit folder's own unit of the service `serviceName`: the one file -install writes.
fs::path ownUnitFile(const std::string& serviceName) {
    std::error_code ec;
    return fs::absolute(serviceUnitFolder(), ec).lexically_normal() /
           (serviceUnitName(serviceName) + ".service");
}

// Why `record` (the file `recordFile`) does not name the unit `unitFile`; empty when it does.
std::string recordUnitFault(const ServiceRecord& record, const fs::path& recordFile,
                            const fs::path& unitFile) {
    std::error_code ec;
    if (!record.unitFile.empty() && fs::absolute(record.unitFile, ec).lexically_normal() == unitFile)
        return {};
    return recordFile.string() + ": UnitFile= names " +
           (record.unitFile.empty() ? std::string("nothing") : record.unitFile.string()) + ", not the unit " +
           unitFile.string() + " that -install writes";
}

} // namespace

std::optional<ServiceUnit> trustedServiceUnit(const ServiceRecord& record, ServiceError& error,
                                              std::string& fault) {
    std::error_code ec;
    const fs::path unitFile = ownUnitFile(record.name);
    if (std::string why = recordUnitFault(record, serviceRecordFile(record.name), unitFile); !why.empty()) {
        error = ServiceError::Untrusted;
        fault = std::move(why);
        return std::nullopt;
    }
    // What is run is what the check passed: the unit is read from the descriptor it judged.
    std::string text;
    if (std::string why; !readTrustedFile(unitFile, kMaxUnitBytes, text, why)) {
        error = fs::exists(fs::symlink_status(unitFile, ec)) ? ServiceError::Untrusted : ServiceError::Io;
        fault = why;
        return std::nullopt;
    }
    std::istringstream in(text);
    auto unit = parseServiceUnit(in);
    if (!unit) {
        error = ServiceError::Io;
        fault = unitFile.string() + ": names no program";
    }
    return unit;
}

bool systemdRunning() {
    // What sd_booted() looks at.
    std::error_code ec;
    return fs::is_directory("/run/systemd/system", ec);
}

std::string serviceUnitText(const ServiceInfo& info, const std::string& executable) {
    const std::string user = unitUser(info);
    if (!unitPathFault(executable).empty() || !unitUserFault(user).empty())
        return {};
    std::string t;
    t += "# Installed by " + oneLine(executable) + " with -install; removed with -uninstall.\n";
    t += "[Unit]\n";
    t += "Description=" + unitPlain(info.displayName.empty() ? info.name : info.displayName) + "\n";
    t += "After=network.target\n\n";
    t += "[Service]\n";
    t += "Type=simple\n";
    t += "User=" + user + "\n";
    t += "ExecStart=:" + unitQuote(executable) + "\n";
    t += "Environment=" + unitQuote("CALLPLEXA_ROOT=" + dataRoot().string()) + "\n";
    // What the installing run was given for its libraries, its ODBC files and the line API (the
    // library, the simulated switch's commands and control port), so the service finds the same
    // ones and serves the same lines (a relative path made absolute: a unit has no working folder
    // of ours).
    const struct {
        const char* name;
        bool path;
    } passedOn[] = {{"CALLPLEXA_LIBDIR", true},
                    {"ODBCINI", true},
                    {"ODBCSYSINI", true},
                    {"CALLPLEXA_TAPI_LIBRARY", true},
                    {"CALLPLEXA_TAPISIM_CONFIG", true},
                    {"CALLPLEXA_TAPISIM_CONTROL_PORT", false}};
    for (const auto& [name, path] : passedOn)
        if (std::string value = envValue(name); !value.empty())
            t += "Environment=" +
                 unitQuote(std::string(name) + "=" + (path ? fs::absolute(value).string() : value)) + "\n";
    t += "KillSignal=SIGTERM\n";
    t += "TimeoutStopSec=120\n";
    t += "Restart=no\n\n";
    t += "[Install]\n";
    t += "WantedBy=multi-user.target\n";
    return t;
}

ServiceError installService(const ServiceInfo& info, const std::string& executable,
                            const fs::path& unitFolder, std::string* detail) {
    const std::string unit = serviceUnitName(info.name);
    if (unit.empty())
        return ServiceError::BadName;
    if (std::string fault = unitPathFault(executable); !fault.empty()) {
        if (detail)
            *detail = oneLine(executable) + ": " + fault;
        return ServiceError::BadPath;
    }
    if (std::string fault = unitUserFault(unitUser(info)); !fault.empty()) {
        if (detail)
            *detail = fault + "; CALLPLEXA_SERVICE_USER names the user it runs as";
        return ServiceError::BadUser;
    }
    try {
        // Everything done in the data root goes through it held open, judged before anything is
        // written: a refused root is left as it was.
        std::string fault;
        ServiceError error = ServiceError::None;
        const Fd root(openDataRoot(fault, error));
        if (root.get() < 0) {
            if (detail)
                *detail = fault;
            return error;
        }
        const Fd services = servicesFolderIn(root.get(), dataRoot() / "services", true, fault, error);
        if (services.get() < 0) {
            if (detail)
                *detail = fault;
            return error == ServiceError::Untrusted ? error : ServiceError::Io;
        }
        const std::string recordName = unit + ".ini";
        if (struct stat st{}; ::fstatat(services.get(), recordName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return ServiceError::AlreadyInstalled;
        // Root installs a unit of another account: that account writes the service's files (a
        // user the system does not know yet has none to be given).
        std::optional<ServiceAccount> account;
        if (::geteuid() == 0) {
            std::string unknown;
            account = serviceAccount(unitUser(info), unknown);
        }
        const std::string text = serviceUnitText(info, executable);
        std::error_code ec;
        const fs::path folder =
            fs::absolute(unitFolder.empty() ? serviceUnitFolder() : unitFolder, ec).lexically_normal();
        fs::create_directories(folder, ec);
        const fs::path unitFile = folder / (unit + ".service");
        if (!writeWhole(unitFile, text, detail))
            return ServiceError::Io;
        IniFile ini;
        ini.writeString("Service", "Name", info.name);
        ini.writeString("Service", "DisplayName", info.displayName.empty() ? info.name : info.displayName);
        ini.writeString("Service", "Executable", executable);
        ini.writeString("Service", "UnitFile", unitFile.string());
        if (!ini.save(serviceRecordFile(info.name))) {
            if (detail)
                *detail = ini.error();
            fs::remove(unitFile, ec);
            return ServiceError::Io;
        }
        std::vector<std::string> skipped;
        if (account && account->uid != 0 &&
            !giveWhatTheServiceWrites(info, *account, root.get(), services.get(), detail, skipped)) {
            ::unlinkat(services.get(), recordName.c_str(), 0);
            fs::remove(unitFile, ec);
            return ServiceError::Io;
        }
        if (!skipped.empty() && detail) {
            *detail = "not given to " + account->name + ": ";
            for (size_t i = 0; i < skipped.size(); ++i)
                *detail += (i ? ", " : "") + skipped[i];
        }
        return ServiceError::None;
    } catch (const fs::filesystem_error& e) {
        if (detail)
            *detail = e.what();
        return ServiceError::Io;
    }
}

namespace {

// The record in `text` of the service `serviceName`; nullopt when it is none.
std::optional<ServiceRecord> recordFromText(const std::string& text, const std::string& serviceName) {
    const IniFile ini = IniFile::parse(text);
    if (!ini.hasSection("Service"))
        return std::nullopt;
    ServiceRecord r;
    r.name = ini.readString("Service", "Name");
    r.displayName = ini.readString("Service", "DisplayName", r.name);
    r.executable = ini.readString("Service", "Executable");
    r.unitFile = ini.readString("Service", "UnitFile");
    if (foldNameCase(r.name) != foldNameCase(serviceName))
        return std::nullopt; // another name that gives the same unit
    return r;
}

// The status in `text`, Stopped when its process has gone.
ServiceStatus liveStatus(std::string_view text) {
    ServiceStatus st = parseServiceStatus(text);
    if (st.state != ServiceState::Stopped) {
        // A process that ended without saying so (killed, crashed) is stopped.
        auto start = processStartTime(st.pid);
        if (!start || *start != st.processStart)
            st = ServiceStatus{};
    }
    return st;
}

// The record and status files lie where the service's account writes and decide nothing: read
// without following a link or waiting on a special file.
constexpr size_t kMaxRecordBytes = 64 * 1024;

} // namespace

std::optional<ServiceRecord> readServiceRecord(const std::string& serviceName) {
    if (serviceUnitName(serviceName).empty())
        return std::nullopt;
    try {
        // The unit is the unit folder's own, not what the record names.
        std::string text;
        if (!readRegularFile(serviceRecordFile(serviceName), kMaxRecordBytes, text))
            return std::nullopt;
        return recordFromText(text, serviceName);
    } catch (const fs::filesystem_error&) {
        return std::nullopt;
    }
}

ServiceError uninstallService(const std::string& serviceName, std::string* detail) {
    const std::string unit = serviceUnitName(serviceName);
    if (unit.empty())
        return ServiceError::NotInstalled;
    const auto fail = [detail](ServiceError error, std::string why) {
        if (detail)
            *detail = std::move(why);
        return error;
    };
    try {
        // A data root that does not exist holds no install, and is not made to say so.
        if (std::error_code ec; !fs::exists(fs::symlink_status(dataRootPath(), ec)))
            return ServiceError::NotInstalled;
        // Only what this data root's install made is removed, through the data root and its
        // `services` held open: a `services` swapped for a link leads nowhere else.
        const fs::path rootPath = dataRoot();
        std::string fault;
        ServiceError error = ServiceError::None;
        const Fd root(openDataRoot(fault, error));
        if (root.get() < 0)
            return fail(error, fault + "; nothing is removed");
        const Fd services = servicesFolderIn(root.get(), rootPath / "services", false, fault, error);
        if (services.get() < 0)
            return error == ServiceError::NotInstalled ? error : fail(error, fault + "; nothing is removed");
        const std::string recordName = unit + ".ini", statusName = unit + ".status";
        std::string text;
        if (!readRegularFileAt(services.get(), recordName, kMaxRecordBytes, text))
            return ServiceError::NotInstalled;
        const auto record = recordFromText(text, serviceName);
        if (!record)
            return ServiceError::NotInstalled;
        const fs::path recordFile = rootPath / "services" / recordName;

        // The unit folder's own unit, when its own text says it serves this data root (the unit
        // folder holds one unit of the name, for the root that installed it last).
        std::vector<std::string> left;
        std::error_code ec;
        const fs::path unitFile = ownUnitFile(serviceName);
        if (fs::exists(fs::symlink_status(unitFile, ec))) {
            std::string unitText, why;
            std::optional<ServiceUnit> own;
            if (readTrustedFile(unitFile, kMaxUnitBytes, unitText, why)) {
                std::istringstream in(unitText);
                own = parseServiceUnit(in);
            }
            std::string served;
            if (own)
                for (const auto& [name, value] : own->environment)
                    if (name == "CALLPLEXA_ROOT")
                        served = value;
            if (!why.empty())
                left.push_back(unitFile.string() + " is left as it is: " + why);
            else if (!own || !sameFolder(served, rootPath.string()))
                left.push_back(unitFile.string() + " is left as it is: it serves " +
                               (served.empty() ? std::string("no data root") : "the data root " + served) +
                               ", not " + rootPath.string());
            else if (!fs::remove(unitFile, ec) && ec)
                return fail(ServiceError::Io, unitFile.string() + ": " + ec.message());
        }
        if (std::string why = recordUnitFault(*record, recordFile, unitFile); !why.empty())
            left.push_back(why + (record->unitFile.empty()
                                      ? std::string()
                                      : "; " + record->unitFile.string() + " is left as it is"));

        if (::unlinkat(services.get(), recordName.c_str(), 0) != 0 && errno != ENOENT)
            return fail(ServiceError::Io, recordFile.string() + ": " + std::strerror(errno));
        if (readRegularFileAt(services.get(), statusName, kMaxRecordBytes, text) &&
            liveStatus(text).state == ServiceState::Stopped)
            ::unlinkat(services.get(), statusName.c_str(), 0);
        if (left.empty())
            return ServiceError::None;
        std::string why;
        for (const std::string& line : left)
            why += (why.empty() ? "" : "; ") + line;
        return fail(ServiceError::Untrusted, why);
    } catch (const fs::filesystem_error& e) {
        return fail(ServiceError::Io, e.what());
    }
}

ServiceStatus parseServiceStatus(std::string_view text) {
    ServiceStatus st;
    const IniFile ini = IniFile::parse(text);
    const int32_t state = ini.readInt("Status", "State", 1);
    if (state < 1 || state > 7)
        return st;
    st.state = static_cast<ServiceState>(state);
    st.pid = ini.readInt("Status", "Pid", 0);
    st.processStart = std::strtoull(ini.readString("Status", "ProcessStart", "0").c_str(), nullptr, 10);
    if (st.state == ServiceState::Stopped)
        st.fault = ini.readString("Status", "Fault");
    return st;
}

ServiceStatus readServiceStatus(const std::string& serviceName) {
    try {
        // A link or a special file in its place is no status (nothing is followed or waited on).
        std::string text;
        if (!readRegularFile(serviceStatusFile(serviceName), kMaxRecordBytes, text))
            return {};
        return liveStatus(text);
    } catch (const fs::filesystem_error&) {
        return {};
    }
}

bool writeServiceStatus(const std::string& serviceName, const ServiceStatus& status) {
    try {
        IniFile ini;
        ini.writeInt("Status", "State", static_cast<int32_t>(status.state));
        ini.writeInt("Status", "Pid", status.pid);
        ini.writeString("Status", "ProcessStart", std::to_string(status.processStart));
        ini.writeString("Status", "StateName", serviceStateName(status.state));
        if (!status.fault.empty())
            ini.writeString("Status", "Fault", oneLine(status.fault));
        return ini.save(serviceStatusFile(serviceName));
    } catch (const fs::filesystem_error&) {
        return false;
    }
}

} // namespace platform
