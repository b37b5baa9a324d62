#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/service.h"
#include "platform/text.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

int stopPipe[2] = {-1, -1};

void onStopSignal(int) {
    const int saved = errno;
    const char c = 's';
    if (::write(stopPipe[1], &c, 1) < 0) {
        // The pipe is full: a stop is pending already.
    }
    errno = saved;
}

std::string inQuotes(const std::string& name) {
    return "\"" + name + "\"";
}

// This process as `account` from here on: its groups, its group, its user, and the environment a
// login gives it. False with errno set when a step fails.
bool becomeAccount(const ServiceAccount& account) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(account.gid) != 0 ||
        ::initgroups(account.name.c_str(), account.gid) != 0 || ::setuid(account.uid) != 0)
        return false;
    ::setenv("HOME", account.home.c_str(), 1);
    ::setenv("USER", account.name.c_str(), 1);
    ::setenv("LOGNAME", account.name.c_str(), 1);
    return true;
}

// Root runs the installed service as its unit's user, as the managers and systemd start it: on a
// root made for that account, files made as root would be closed to the service. False, said in
// `log`, when the unit is refused or the user cannot be taken.
bool takeTheUnitsUser(const ServiceInfo& info, const std::function<void(const std::string&)>& log) {
    const auto record = readServiceRecord(info.name);
    if (!record)
        return true;
    std::error_code ec;
    const fs::path ownUnit =
        fs::absolute(serviceUnitFolder(), ec).lexically_normal() / (serviceUnitName(info.name) + ".service");
    if (fs::absolute(record->unitFile, ec).lexically_normal() != ownUnit)
        return true; // installed through another unit folder: run as started
    ServiceError refusal = ServiceError::None;
    std::string error;
    const auto unit = trustedServiceUnit(*record, refusal, error);
    if (!unit) {
        log("Service " + inQuotes(info.name) + " does not start: " + error);
        return false;
    }
    const auto account = serviceAccount(unit->user, error);
    if (!account) {
        log("Service " + inQuotes(info.name) + " does not start: " + error);
        return false;
    }
    std::string unitRoot;
    for (const auto& [name, value] : unit->environment)
        if (name == "CALLPLEXA_ROOT")
            unitRoot = value;
    if (account->uid == 0 || unitRoot != dataRoot().string())
        return true; // root's own unit, or one of another data root: run as started
    if (!becomeAccount(*account)) {
        log("Service " + inQuotes(info.name) + " cannot run as " + unit->user +
            ", its unit's user: " + std::strerror(errno));
        return false;
    }
    return true;
}

// Why `info` does not start on a data root of uid `owner`'s: it cannot run as that account.
std::string notAsTheOwner(const ServiceInfo& info, uid_t owner, const std::string& why) {
    return "Service " + inQuotes(info.name) + " does not start: its data root " + dataRoot().string() +
           " is owned by uid " + std::to_string(owner) + ", as whom it cannot run (" + why + ")";
}

// Root runs on a data root that another account owns as that account (see takeTheDataRootsOwner),
// which is looked up before anything is read or made there. False, said in `log`, when it has no
// account; `owner` stays empty on a data root of root's.
bool findTheDataRootsOwner(const ServiceInfo& info, std::optional<ServiceAccount>& owner,
                           const std::function<void(const std::string&)>& log) {
    const auto uid = otherAccountsDataRoot();
    if (!uid)
        return true;
    std::string error;
    owner = serviceAccount(std::to_string(*uid), error);
    if (!owner)
        log(notAsTheOwner(info, *uid, error));
    return owner.has_value();
}

// Root, still root once the unit is taken (not installed, or a unit of root's), runs on a data root
// that another account owns as that account, `owner`: whatever it made there as root would be
// closed to the account's own run. False, said in `log`, when that account cannot be taken.
bool takeTheDataRootsOwner(const ServiceInfo& info, const ServiceAccount& owner,
                           const std::function<void(const std::string&)>& log) {
    if (!becomeAccount(owner)) {
        log(notAsTheOwner(info, owner.uid, std::strerror(errno)));
        return false;
    }
    log("Service " + inQuotes(info.name) + " runs as " + owner.name + " (uid " + std::to_string(owner.uid) +
        "), the owner of its data root " + dataRoot().string());
    return true;
}

} // namespace

ServiceSwitches parseServiceSwitches(int argc, const char* const* argv) {
    ServiceSwitches sw;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!a || (a[0] != '-' && a[0] != '/'))
            continue;
        const std::string name = upperCase(a + 1);
        if (name == "INSTALL")
            sw.install = true;
        else if (name == "UNINSTALL")
            sw.uninstall = true;
        else if (name == "SILENT")
            sw.silent = true;
    }
    return sw;
}

void Service::onExecute(ServiceContext& ctx) {
    while (!ctx.terminated())
        ctx.processRequests(1000);
}

ServiceContext::ServiceContext(const ServiceInfo& info, Service& service, EventLoop& loop,
                               std::function<void(const std::string&)> log)
    : info_(info), service_(&service), loop_(&loop), log_(std::move(log)) {}

bool ServiceContext::processRequests(uint64_t waitMs) {
    return loop_->processPendingOnce(tickCount() + waitMs);
}

void ServiceContext::log(const std::string& text) const {
    log_(text);
}

void ServiceContext::reportStatus() {
    writeStatus({});
}

bool ServiceContext::writeStatus(const std::string& fault) {
    ServiceStatus st;
    st.state = state_;
    st.pid = ::getpid();
    st.processStart = processStartTime(st.pid).value_or(0);
    st.fault = fault;
    if (writeServiceStatus(info_.name, st))
        return true;
    const int error = errno;
    log("Service " + inQuotes(info_.name) + " cannot write its status file " +
        serviceStatusFile(info_.name).string() + ": " + openFaultText(error));
    return false;
}

bool ServiceContext::setState(ServiceState s) {
    state_ = s;
    return writeStatus({});
}

void ServiceContext::handleStop() {
    if (terminated_ || stopPending_)
        return;
    stopPending_ = true;
    setState(ServiceState::StopPending);
    bool stopped = true;
    try {
        stopped = service_->onStop(*this);
    } catch (const std::exception& e) {
        log("Service " + inQuotes(info_.name) + " stop handler failed: " + e.what());
    } catch (...) {
        log("Service " + inQuotes(info_.name) + " stop handler failed");
    }
    if (stopped) {
        terminated_ = true;
    } else {
        stopPending_ = false;
        setState(ServiceState::Running);
    }
}

class ServiceRunner {
public:
    static int run(const ServiceInfo& info, Service& service,
                   const std::function<void(const std::string&)>& log);
};

int ServiceRunner::run(const ServiceInfo& info, Service& service,
                       const std::function<void(const std::string&)>& shellLog) {
    const std::string name = inQuotes(info.name);
    // The last line logged says why a start failed: it goes into the stopped status too, for the
    // manager that started the service.
    std::string lastLine;
    const std::function<void(const std::string&)> log = [&](const std::string& text) {
        lastLine = text;
        shellLog(text);
    };
    // Another instance is one of this program, of this user, on this data root: a status naming
    // any other process (written by whoever owns the folder) keeps nothing from starting.
    if (ServiceStatus st = readServiceStatus(info.name);
        st.state != ServiceState::Stopped && st.pid != ::getpid() &&
        notTheServicesProcess(st.pid, executablePath().string(), ::geteuid(), {}, dataRoot().string())
            .empty()) {
        log("Service " + name + " is already running (process " + std::to_string(st.pid) + ")");
        return 1;
    }
    // Out of the starter's session, so its terminal's hang-up or interrupt does not reach us. Where
    // it cannot leave (it leads its process group: a terminal's own program, a shell's job), that
    // hang-up stops it as Ctrl+C does, never by the signal's default action.
    ::setsid();

    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        log("Service " + name + " failed to start: no control pipe");
        return 1;
    }
    struct sigaction sa {
    }, oldTerm{}, oldInt{}, oldHup{};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, &oldTerm);
    ::sigaction(SIGINT, &sa, &oldInt);
    ::sigaction(SIGHUP, &sa, &oldHup);

    std::unique_ptr<PollLoop> ownLoop;
    EventLoop* loop = EventLoop::current();
    if (!loop) {
        ownLoop = std::make_unique<PollLoop>();
        loop = ownLoop.get();
    }
    ServiceContext ctx(info, service, *loop, log);
    const EventLoop::WatchId watch = loop->watchFd(stopPipe[0], EventLoop::IoRead, [&ctx](unsigned) {
        char buf[64];
        while (::read(stopPipe[0], buf, sizeof buf) > 0) {
        }
        ctx.handleStop();
    });

    auto guarded = [&](const char* what, auto&& fn) {
        try {
            fn();
            return true;
        } catch (const std::exception& e) {
            log("Service " + name + " " + what + " failed: " + e.what());
        } catch (...) {
            log("Service " + name + " " + what + " failed");
        }
        return false;
    };

    int exitCode = 0;
    // A service whose status no manager can read would run where none can stop it.
    const bool reported = ctx.setState(ServiceState::StartPending);
    bool started = false;
    std::string fault;
    if (!reported) {
        fault = lastLine + "; the service does not start";
        log("Service " + name + " failed to start: it cannot report its state");
    } else if (guarded("create", [&] { service.onCreate(ctx); })) {
        lastLine.clear();
        guarded("start", [&] { started = service.onStart(ctx); });
        fault = lastLine;
    }
    if (!started && reported) {
        log("Service " + name + " failed to start");
        if (!ctx.startFault_.empty())
            fault = ctx.startFault_;
        else if (fault.empty())
            fault = lastLine;
    }
    if (!started) {
        exitCode = 1;
    } else {
        ctx.setState(ServiceState::Running);
        if (!guarded("execute", [&] { service.onExecute(ctx); }))
            exitCode = 1;
    }
    guarded("destroy", [&] { service.onDestroy(ctx); });

    loop->unwatchFd(watch);
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGHUP, &oldHup, nullptr);
    ::close(stopPipe[0]);
    ::close(stopPipe[1]);
    stopPipe[0] = stopPipe[1] = -1;
    ctx.state_ = ServiceState::Stopped;
    if (reported)
        ctx.writeStatus(started ? std::string() : fault);
    return exitCode;
}

int runService(int argc, const char* const* argv, const ServiceInfo& infoIn, Service& service,
               const ServiceOptions& options) {
    ServiceInfo info = infoIn;
    if (info.displayName.empty())
        info.displayName = info.name;
    std::function<void(const std::string&)> log = options.log;
    if (!log)
        log = [](const std::string& text) { std::cerr << logTimeStamp() << "->" << text << std::endl; };

    const ServiceSwitches sw = parseServiceSwitches(argc, argv);
    if (sw.install || sw.uninstall) {
        std::string detail;
        ServiceError err;
        if (sw.install) {
            std::string exe = options.executable;
            if (exe.empty())
                exe = executablePath().string();
            err = installService(info, exe, options.unitFolder, &detail);
        } else {
            err = uninstallService(info.name, &detail);
        }
        if (err == ServiceError::None) {
            if (!sw.silent)
                std::cout << (sw.install ? "Service installed successfully"
                                         : "Service uninstalled successfully")
                          << std::endl;
            // What an install left as it was (not given to the service's account), even when silent.
            if (!detail.empty())
                std::cerr << "Service " << inQuotes(info.displayName) << ": " << detail << std::endl;
            return 0;
        }
        std::cerr << "Service " << inQuotes(info.displayName)
                  << (sw.install ? " failed to install: " : " failed to uninstall: ") << serviceErrorText(err)
                  << (detail.empty() ? "" : " (" + detail + ")") << std::endl;
        return 1;
    }
    try {
        if (::geteuid() == 0) {
            // What root may do on this data root is decided before anything is read or made there:
            // a missing one is made only where no other account could lead it elsewhere, and one
            // whose owner has no account is refused.
            if (std::string fault = dataRootPlaceFault(); !fault.empty()) {
                log("Service " + inQuotes(info.name) + " does not start: " + fault);
                return 1;
            }
            std::optional<ServiceAccount> owner;
            if (!findTheDataRootsOwner(info, owner, log) || !takeTheUnitsUser(info, log))
                return 1;
            if (::geteuid() == 0 && owner && !takeTheDataRootsOwner(info, *owner, log))
                return 1;
        }
        return ServiceRunner::run(info, service, log);
    } catch (const std::exception& e) {
        log("Service " + inQuotes(info.name) + " failed: " + e.what());
        return 1;
    }
}

} // namespace platform
