#include "platform/service_control.h"

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/net.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace platform {

namespace {

bool sameText(const std::string& a, const std::string& b) {
    return foldNameCase(a) == foldNameCase(b);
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

    Process child;
    // The service keeps to the data root its record lies in.
    if (!child.start(record->executable, {}, {{"CALLPLEXA_ROOT", dataRoot().string()}}))
        return fail(ServiceError::StartFailed, child.error());
    const pid_t pid = child.pid();
    child.detach();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitLimitMs_);
    for (;;) {
        ServiceStatus st = readServiceStatus(service);
        const bool ours = st.pid == pid;
        const bool alive = ::kill(pid, 0) == 0 && processStartTime(pid).has_value();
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
    if (::kill(st.pid, SIGTERM) != 0)
        return fail(errno == EPERM ? ServiceError::AccessDenied : ServiceError::NotRunning,
                    std::strerror(errno));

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
