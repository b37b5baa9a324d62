#include "platform/service_control.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/net.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Closes a process descriptor when the function ends, unless the function closed it itself (and set
// it to -1) on the way.
struct ClosedAtEnd {
    int& fd;
    ~ClosedAtEnd() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool sameText(const std::string& a, const std::string& b) {
    return foldNameCase(a) == foldNameCase(b);
}

// systemd's own start of a unit: the user's manager for a unit in the user's folder. The unit is
// the service's own name, never what its record says.
bool runSystemctl(const std::string& verb, const ServiceRecord& record, std::string& error) {
    const bool user = serviceUnitFolder().filename() == "user" && ::geteuid() != 0;
    std::vector<std::string> args;
    if (user)
        args.push_back("--user");
    args.push_back(verb);
    args.push_back(serviceUnitName(record.name) + ".service");
    for (const char* systemctl : {"/usr/bin/systemctl", "/bin/systemctl"}) {
        if (::access(systemctl, X_OK) != 0)
            continue;
        // A unit written since systemd last read its folders is unknown to it until a reload.
        Process reload;
        if (reload.start(systemctl, user ? std::vector<std::string>{"--user", "daemon-reload"}
                                         : std::vector<std::string>{"daemon-reload"}))
            reload.wait(60'000);
        Process run;
        if (!run.start(systemctl, args)) {
            error = run.error();
            return false;
        }
        const auto status = run.wait(120'000);
        if (status && status->success())
            return true;
        error = "systemctl " + verb + " " + args.back() + " failed";
        return false;
    }
    error = "no systemctl";
    return false;
}

// True when systemd runs the unit: it runs, and the unit folder is one it reads (the system's, or
// the user's for a user's manager; CALLPLEXA_UNITDIR may name one it does not).
bool throughSystemd() {
    if (!systemdRunning())
        return false;
    const fs::path folder = serviceUnitFolder();
    const char* home = std::getenv("HOME");
    return folder == "/etc/systemd/system" ||
           (::geteuid() != 0 && home && *home && folder == fs::path(home) / ".config" / "systemd" / "user");
}

// The unit's data root: the CALLPLEXA_ROOT its environment names (empty when none).
std::string unitDataRoot(const ServiceUnit& unit) {
    std::string root;
    for (const auto& [name, value] : unit.environment)
        if (name == "CALLPLEXA_ROOT")
            root = value;
    return root;
}

// Empty when `pid` is the unit's own process: it runs the unit's program as the unit's user and
// serves the unit's data root; else why it is not. A pid in a status file is only what the
// service's account wrote.
std::string notTheUnitsProcess(pid_t pid, const ServiceUnit& unit, const ServiceAccount& account) {
    return notTheServicesProcess(pid, unit.executable, account.uid,
                                 unit.user.empty() ? std::to_string(account.uid) : unit.user,
                                 unitDataRoot(unit));
}

// A process of the unit's own (notTheUnitsProcess), 0 when none runs: the state of a service
// comes from its process, whatever its status file says.
pid_t findUnitProcess(const ServiceUnit& unit, const ServiceAccount& account) {
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc", ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
        if (pid != ::getpid() && processStartTime(pid) && notTheUnitsProcess(pid, unit, account).empty())
            return pid;
    }
    return 0;
}

// Whether `account` may write `folder` by its owner and mode (what a failed start is told).
std::string accountCannotWrite(const fs::path& folder, const ServiceAccount& account) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return {};
    const bool can = account.uid == 0 || (st.st_uid == account.uid   ? (st.st_mode & S_IWUSR) != 0
                                          : st.st_gid == account.gid ? (st.st_mode & S_IWGRP) != 0
                                                                     : (st.st_mode & S_IWOTH) != 0);
    if (can)
        return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return folder.string() + " (uid " + std::to_string(st.st_uid) + ", mode " + mode +
           ") is not writable by " +
           (account.name.empty() ? "uid " + std::to_string(account.uid) : account.name) +
           ", the unit's user: install the service again as root (-INSTALL gives that account what it "
           "writes)";
}

bool processGone(int pidfd, pid_t pid) {
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }
    return !processStartTime(pid);
}

// Ends the process the start launched: SIGTERM, then SIGKILL when it does not end within 10 s.
void endStarted(int pidfd, pid_t pid) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        if (processGone(pidfd, pid))
            return;
        if (pidfd >= 0)
            ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0);
        else
            ::kill(pid, signal);
        EventLoop::waitServing([&] { return processGone(pidfd, pid); }, std::chrono::seconds(10));
    }
}

// The unit as systemd would start it where systemd does not run (a container): a fresh
// environment of the user's basics and the unit's Environment=, the unit's user, its working
// folder ("/" when it names none), and not a child of the caller. The service's process id, or -1
// with `error` set.
pid_t startAsUnit(const ServiceUnit& unit, const ServiceAccount& account, int& pidfd, std::string& error) {
    std::vector<std::string> environment = {
        "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"};
    const uid_t uid = account.uid;
    const gid_t gid = account.gid;
    const std::string userName = account.name;
    if (!unit.user.empty()) {
        environment.push_back("HOME=" + account.home);
        environment.push_back("USER=" + userName);
        environment.push_back("LOGNAME=" + userName);
        environment.push_back("SHELL=" + account.shell);
    }
    const bool switchUser = uid != ::geteuid() || gid != ::getegid();
    if (switchUser && ::geteuid() != 0) {
        error = "only root starts a service as " + unit.user;
        errno = EPERM;
        return -1;
    }
    for (const auto& [name, value] : unit.environment)
        environment.push_back(name + "=" + value);
    const std::string folder = unit.workingDirectory.empty() ? "/" : unit.workingDirectory;

    // Everything the children use is made before the fork: after it only calls that are safe in
    // the child of a threaded process.
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = unit.executable;
    char* argv[] = {program.data(), nullptr};
    int report[2], held[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (::pipe2(held, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        ::close(report[0]);
        ::close(report[1]);
        return -1;
    }
    const pid_t middle = ::fork();
    if (middle < 0) {
        error = std::strerror(errno);
        for (const int fd : {report[0], report[1], held[0], held[1]})
            ::close(fd);
        return -1;
    }
    if (middle == 0) {
        // The middle child ends at once, so the service is nobody's child but init's.
        const pid_t service = ::fork();
        if (service == 0) {
            int fault = 0;
            if (::chdir(folder.c_str()) != 0)
                fault = errno;
            else if (switchUser &&
                     (::setgid(gid) != 0 || ::initgroups(userName.c_str(), gid) != 0 || ::setuid(uid) != 0))
                fault = errno;
            else
                ::execve(argv[0], argv, envp.data());
            if (fault == 0)
                fault = errno;
            if (::write(report[1], &fault, sizeof fault) < 0) {
                // The parent sees the service end instead.
            }
            ::_exit(127);
        }
        if (::write(report[1], &service, sizeof service) < 0) {
            // The parent reads nothing and reports the start as failed.
        }
        // The service stays this child's until the parent holds it (a pidfd), so its pid cannot
        // be taken by another process before.
        ::close(held[1]);
        char go = 0;
        while (::read(held[0], &go, 1) < 0 && errno == EINTR) {
        }
        ::_exit(service < 0 ? 1 : 0);
    }
    ::close(report[1]);
    ::close(held[0]);
    pid_t service = -1;
    int fault = 0;
    const bool named = ::read(report[0], &service, sizeof service) == static_cast<ssize_t>(sizeof service);
    pidfd = named && service > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, service, 0)) : -1;
    ::close(held[1]);
    int st = 0;
    while (::waitpid(middle, &st, 0) < 0 && errno == EINTR) {
    }
    ssize_t n;
    while ((n = ::read(report[0], &fault, sizeof fault)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (!named || service <= 0) {
        error = "cannot start " + unit.executable;
        return -1;
    }
    if (n == static_cast<ssize_t>(sizeof fault)) {
        error = unit.executable + ": " + std::strerror(fault);
        if (pidfd >= 0)
            ::close(pidfd);
        pidfd = -1;
        return -1;
    }
    return service;
}

} // namespace

bool ServiceControl::isLocalMachine(const std::string& machine) {
    if (machine.empty() || machine == "." || sameText(machine, "localhost"))
        return true;
    if (isDottedAddress(machine) && machine.rfind("127.", 0) == 0)
        return true;
    const std::string host = localHostName();
    const std::string shortHost = host.substr(0, host.find('.'));
    if (sameText(machine, host) || sameText(machine, shortHost))
        return true;
    if (isDottedAddress(machine))
        for (const std::string& a : resolveHost(host))
            if (a == machine)
                return true;
    return false;
}

bool ServiceControl::fail(ServiceError e, std::string detail) {
    error_ = e;
    detail_ = std::move(detail);
    return false;
}

std::string ServiceControl::lastErrorText() const {
    std::string t = serviceErrorText(error_);
    if (!detail_.empty())
        t += " (" + detail_ + ")";
    return t;
}

bool ServiceControl::checkTarget(const std::string& machine, const std::string& service) {
    error_ = ServiceError::None;
    detail_.clear();
    if (!isLocalMachine(machine))
        return fail(ServiceError::Unreachable, machine);
    try {
        if (!readServiceRecord(service))
            return fail(ServiceError::NotInstalled, service);
    } catch (const std::exception& e) {
        return fail(ServiceError::Io, e.what());
    }
    return true;
}

void ServiceControl::report(uint32_t kind, ServiceState state) {
    if (onStatus_)
        onStatus_(kind, static_cast<uint32_t>(state));
}

void ServiceControl::pause() {
    EventLoop::waitServing([] { return false; }, std::chrono::milliseconds(pollMs_));
}

bool ServiceControl::serviceExists(const std::string& machine, const std::string& service) {
    return checkTarget(machine, service);
}

bool ServiceControl::unitOf(const std::string& service, Unit& out) {
    const auto record = readServiceRecord(service);
    if (!record)
        return fail(ServiceError::NotInstalled, service);
    ServiceError refusal = ServiceError::None;
    std::string error;
    auto unit = trustedServiceUnit(*record, refusal, error);
    if (!unit)
        return fail(refusal, error);
    auto account = serviceAccount(unit->user, error);
    if (!account)
        return fail(ServiceError::BadUser, error);
    // The unit folder holds one unit of the name for every data root: this one's, or none.
    const std::string here = dataRoot().string();
    if (unitDataRoot(*unit) != here)
        return fail(ServiceError::NotInstalled, record->unitFile.string() + " serves the data root " +
                                                    unitDataRoot(*unit) + ", not " + here);
    out = {*record, std::move(*unit), std::move(*account)};
    return true;
}

ServiceControl::Running ServiceControl::running(const std::string& service, const Unit& unit) {
    Running r;
    const ServiceStatus st = readServiceStatus(service);
    if (st.state != ServiceState::Stopped) {
        r.refusal = notTheUnitsProcess(st.pid, unit.unit, unit.account);
        if (r.refusal.empty()) {
            r.pid = st.pid;
            r.state = st.state;
            return r;
        }
    }
    // A process of the unit's that wrote no status (or another's in its place) still runs.
    r.pid = findUnitProcess(unit.unit, unit.account);
    if (r.pid != 0)
        r.state = ServiceState::StartPending;
    return r;
}

uint32_t ServiceControl::queryStatus(const std::string& machine, const std::string& service) {
    if (!checkTarget(machine, service))
        return 0;
    Unit unit;
    if (!unitOf(service, unit))
        return 0;
    const ServiceState s = running(service, unit).state;
    report(static_cast<uint32_t>(s), s);
    return static_cast<uint32_t>(s);
}

bool ServiceControl::startService(const std::string& machine, const std::string& service) {
    if (!checkTarget(machine, service))
        return false;
    Unit unit;
    if (!unitOf(service, unit))
        return false;
    if (const Running now = running(service, unit); now.state != ServiceState::Stopped)
        return fail(ServiceError::AlreadyRunning, "process " + std::to_string(now.pid));

    // The service runs as installed: what its unit names, not what this program was given.
    pid_t pid = 0;
    int pidfd = -1;
    std::string error;
    const bool systemd = throughSystemd();
    if (systemd) {
        if (!runSystemctl("start", unit.record, error))
            return fail(ServiceError::StartFailed, error);
    } else {
        pid = startAsUnit(unit.unit, unit.account, pidfd, error);
        if (pid < 0)
            return fail(errno == EPERM ? ServiceError::AccessDenied : ServiceError::StartFailed, error);
    }
    const ClosedAtEnd held{pidfd};

    // What a start that fails says: the service's own reason, else what kept its status unwritten.
    const fs::path statusFile = serviceStatusFile(service);
    const auto why = [&](const ServiceStatus& st, bool reported) {
        if (!st.fault.empty())
            return st.fault;
        std::string text = "process " + std::to_string(pid);
        if (!reported) {
            text += " wrote no status to " + statusFile.string();
            if (std::string cannot = accountCannotWrite(statusFile.parent_path(), unit.account);
                !cannot.empty())
                text += "; " + cannot;
        }
        return text;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitLimitMs_);
    bool reported = false;
    for (;;) {
        ServiceStatus st = readServiceStatus(service);
        if (systemd && pid == 0 && st.state != ServiceState::Stopped &&
            notTheUnitsProcess(st.pid, unit.unit, unit.account).empty())
            pid = st.pid; // systemd's child, known once it reports
        const bool ours = pid != 0 && st.pid == pid;
        reported |= ours;
        // Under systemd the unit is starting until the service reports (or the wait ends).
        const bool alive = pid == 0 || !processGone(pidfd, pid);
        if (!alive && !ours) {
            // The stopped status of a start that failed names no live process: read it as written.
            std::string text;
            if (readRegularFile(statusFile, 64 * 1024, text)) {
                const ServiceStatus last = parseServiceStatus(text);
                if (last.pid == pid) {
                    st = last;
                    reported = true;
                }
            }
        }
        const ServiceState state = ours && alive ? st.state
                                   : alive       ? ServiceState::StartPending
                                                 : ServiceState::Stopped;
        report(2, state);
        if (state == ServiceState::Running)
            return true;
        if (!alive)
            return fail(ServiceError::StartFailed, unit.unit.executable + ": " + why(st, reported));
        if (std::chrono::steady_clock::now() >= deadline) {
            // Nothing is left running where no manager could stop it.
            if (systemd)
                runSystemctl("stop", unit.record, error);
            else
                endStarted(pidfd, pid);
            report(2, ServiceState::Stopped);
            return fail(ServiceError::TimedOut, std::string(serviceStateName(state)) + "; " +
                                                    why(st, reported) + ", and it was ended");
        }
        pause();
    }
}

bool ServiceControl::stopService(const std::string& machine, const std::string& service) {
    if (!checkTarget(machine, service))
        return false;
    Unit unit;
    if (!unitOf(service, unit))
        return false;
    const Running now = running(service, unit);
    if (now.state == ServiceState::Stopped) {
        // A status naming a process that is not the unit's is said, not obeyed.
        if (!now.refusal.empty())
            return fail(ServiceError::Untrusted, serviceStatusFile(service).string() + ": " + now.refusal);
        return fail(ServiceError::NotRunning, service);
    }
    std::string error;
    int pidfd = -1;
    if (throughSystemd()) {
        if (!runSystemctl("stop", unit.record, error))
            return fail(ServiceError::AccessDenied, error);
    } else {
        // Held from before the check, so the signal cannot reach a process that took the pid after.
        pidfd = static_cast<int>(::syscall(SYS_pidfd_open, now.pid, 0));
        if (pidfd < 0 && errno != ENOSYS)
            return fail(errno == EPERM ? ServiceError::AccessDenied : ServiceError::NotRunning,
                        std::strerror(errno));
        std::string why = notTheUnitsProcess(now.pid, unit.unit, unit.account);
        const int sent = !why.empty() ? 0
                         : pidfd >= 0
                             ? static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0))
                             : ::kill(now.pid, SIGTERM);
        const int sendError = errno;
        if (!why.empty() || sent != 0) {
            if (pidfd >= 0)
                ::close(pidfd);
            if (!why.empty())
                return fail(ServiceError::Untrusted, serviceStatusFile(service).string() + ": " + why);
            return fail(sendError == EPERM ? ServiceError::AccessDenied : ServiceError::NotRunning,
                        std::strerror(sendError));
        }
    }
    const ClosedAtEnd held{pidfd};

    // Stopped once its process has ended, whatever its status file says.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitLimitMs_);
    for (;;) {
        const bool gone = processGone(pidfd, now.pid);
        const ServiceStatus st = readServiceStatus(service);
        const ServiceState state = gone                ? ServiceState::Stopped
                                   : st.pid == now.pid ? st.state
                                                       : ServiceState::StopPending;
        report(3, state);
        if (gone)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return fail(ServiceError::TimedOut, serviceStateName(state));
        pause();
    }
}

} // namespace platform
