#include "platform/service_control.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The account a unit runs as: its User= (a name or a number), else the caller's own.
struct UnitAccount {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    std::string name, home, shell;
};
std::optional<UnitAccount> unitAccount(const ServiceUnit& unit, std::string& error) {
    UnitAccount account;
    if (unit.user.empty())
        return account;
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(hint > 0 ? static_cast<size_t>(hint) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    const bool number = unit.user.find_first_not_of("0123456789") == std::string::npos;
    if (number)
        ::getpwuid_r(static_cast<uid_t>(std::strtoul(unit.user.c_str(), nullptr, 10)), &pw, buf.data(),
                     buf.size(), &found);
    else
        ::getpwnam_r(unit.user.c_str(), &pw, buf.data(), buf.size(), &found);
    if (!found) {
        error = "no user " + unit.user;
        return std::nullopt;
    }
    account.uid = found->pw_uid;
    account.gid = found->pw_gid;
    account.name = found->pw_name;
    account.home = found->pw_dir;
    account.shell = found->pw_shell && *found->pw_shell ? found->pw_shell : "/bin/sh";
    return account;
}

// Empty when `pid` runs the unit's program as the unit's user (its real and effective ids), else
// why it is not the unit's: a pid in a status file is only what the service's account wrote.
std::string notTheUnitsProcess(pid_t pid, const ServiceUnit& unit) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string error;
    const auto account = unitAccount(unit, error);
    if (!account)
        return error;
    std::error_code ec;
    const fs::path exe = fs::read_symlink(proc + "/exe", ec);
    if (ec)
        return "process " + std::to_string(pid) + ": its program cannot be read (" + ec.message() + ")";
    const fs::path program = fs::weakly_canonical(unit.executable, ec);
    if (exe != program)
        return "process " + std::to_string(pid) + " runs " + exe.string() + ", not the unit's " +
               unit.executable;
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Uid:", 0) != 0)
            continue;
        std::istringstream ids(line.substr(4));
        unsigned long real = 0, effective = 0;
        if (ids >> real >> effective && real == account->uid && effective == account->uid)
            return {};
        return "process " + std::to_string(pid) + " runs as uid " + std::to_string(effective) +
               ", not as the unit's user " + (unit.user.empty() ? std::to_string(account->uid) : unit.user);
    }
    return "process " + std::to_string(pid) + ": its user cannot be read";
}

// The unit as systemd would start it where systemd does not run (a container): a fresh
// environment of the user's basics and the unit's Environment=, the unit's user, its working
// folder ("/" when it names none), and not a child of the caller. The service's process id, or -1
// with `error` set.
pid_t startAsUnit(const ServiceUnit& unit, std::string& error) {
    std::vector<std::string> environment = {
        "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"};
    const auto account = unitAccount(unit, error);
    if (!account)
        return -1;
    const uid_t uid = account->uid;
    const gid_t gid = account->gid;
    const std::string userName = account->name;
    if (!unit.user.empty()) {
        environment.push_back("HOME=" + account->home);
        environment.push_back("USER=" + userName);
        environment.push_back("LOGNAME=" + userName);
        environment.push_back("SHELL=" + account->shell);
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
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    const pid_t middle = ::fork();
    if (middle < 0) {
        error = std::strerror(errno);
        ::close(report[0]);
        ::close(report[1]);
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
        ::_exit(service < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int st = 0;
    while (::waitpid(middle, &st, 0) < 0 && errno == EINTR) {
    }
    pid_t service = -1;
    int fault = 0;
    const bool named = ::read(report[0], &service, sizeof service) == static_cast<ssize_t>(sizeof service);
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

uint32_t ServiceControl::queryStatus(const std::string& machine, const std::string& service) {
    if (!checkTarget(machine, service))
        return 0;
    const ServiceState s = readServiceStatus(service).state;
    report(static_cast<uint32_t>(s), s);
    return static_cast<uint32_t>(s);
}

bool ServiceControl::startService(const std::string& machine, const std::string& service) {
    if (!checkTarget(machine, service))
        return false;
    const auto record = readServiceRecord(service);
    if (!record)
        return fail(ServiceError::NotInstalled, service);
    if (readServiceStatus(service).state != ServiceState::Stopped)
        return fail(ServiceError::AlreadyRunning, service);

    // The service runs as installed: what its unit names, not what this program was given.
    pid_t pid = 0;
    std::string error;
    if (throughSystemd()) {
        if (!runSystemctl("start", *record, error))
            return fail(ServiceError::StartFailed, error);
    } else {
        ServiceError refusal = ServiceError::None;
        const auto unit = trustedServiceUnit(*record, refusal, error);
        if (!unit)
            return fail(refusal, error);
        pid = startAsUnit(*unit, error);
        if (pid < 0)
            return fail(errno == EPERM ? ServiceError::AccessDenied : ServiceError::StartFailed, error);
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitLimitMs_);
    for (;;) {
        ServiceStatus st = readServiceStatus(service);
        if (pid == 0 && st.state != ServiceState::Stopped)
            pid = st.pid; // systemd's child, known once it reports
        const bool ours = pid != 0 && st.pid == pid;
        // Under systemd the unit is starting until the service reports (or the wait ends).
        const bool alive = pid == 0 || (::kill(pid, 0) == 0 && processStartTime(pid).has_value());
        ServiceState state = ours ? st.state : (alive ? ServiceState::StartPending : ServiceState::Stopped);
        report(2, state);
        if (state == ServiceState::Running)
            return true;
        if (!alive || (ours && state == ServiceState::Stopped))
            return fail(ServiceError::StartFailed, record->executable);
        if (std::chrono::steady_clock::now() >= deadline)
            return fail(ServiceError::TimedOut, serviceStateName(state));
        pause();
    }
}

bool ServiceControl::stopService(const std::string& machine, const std::string& service) {
    if (!checkTarget(machine, service))
        return false;
    ServiceStatus st = readServiceStatus(service);
    if (st.state == ServiceState::Stopped)
        return fail(ServiceError::NotRunning, service);
    const auto record = readServiceRecord(service);
    if (!record)
        return fail(ServiceError::NotInstalled, service);
    std::string error;
    if (throughSystemd()) {
        if (!runSystemctl("stop", *record, error))
            return fail(ServiceError::AccessDenied, error);
    } else {
        ServiceError refusal = ServiceError::None;
        const auto unit = trustedServiceUnit(*record, refusal, error);
        if (!unit)
            return fail(refusal, error);
        // Held from before the check, so the signal cannot reach a process that took the pid after.
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, st.pid, 0));
        if (pidfd < 0 && errno != ENOSYS)
            return fail(errno == EPERM ? ServiceError::AccessDenied : ServiceError::NotRunning,
                        std::strerror(errno));
        std::string why = notTheUnitsProcess(st.pid, *unit);
        const int sent = !why.empty() ? 0
                         : pidfd >= 0
                             ? static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0))
                             : ::kill(st.pid, SIGTERM);
        const int sendError = errno;
        if (pidfd >= 0)
            ::close(pidfd);
        if (!why.empty())
            return fail(ServiceError::Untrusted, serviceStatusFile(service).string() + ": " + why);
        if (sent != 0)
            return fail(sendError == EPERM ? ServiceError::AccessDenied : ServiceError::NotRunning,
                        std::strerror(sendError));
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitLimitMs_);
    for (;;) {
        const ServiceState state = readServiceStatus(service).state;
        report(3, state);
        if (state == ServiceState::Stopped)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return fail(ServiceError::TimedOut, serviceStateName(state));
        pause();
    }
}

} // namespace platform
