// Service control for the managers: whether a service is installed on this machine, its state,
// and starting and stopping it, through the records and status files of platform/service.h.
// There is no remote service manager: a machine name that is not this computer gives
// Unreachable (and "not existing", state 0), as a manager cannot reach it.
//
// The state, the "already running" of a start and the process a stop signals come from the
// unit's own process (its program, user and data root; see docs/managers.md), never from what a
// status file says alone. A start that fails ends the process it started and says why.
//
// Every operation returns false (or state 0) on failure and keeps lastError(). Start and stop
// wait for the target state, reading it every pollInterval() and reporting each read through
// the status handler, up to waitLimit(); the waits serve the calling thread's loop.
//
// A ServiceControl is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/service.h"

namespace platform {

class ServiceControl {
public:
    // Kind 2 while starting, 3 while stopping; for a query the kind is the state itself.
    using StatusHandler = std::function<void(uint32_t kind, uint32_t state)>;

    void onStatus(StatusHandler h) { onStatus_ = std::move(h); }
    void setPollInterval(uint64_t ms) { pollMs_ = ms; }
    void setWaitLimit(uint64_t ms) { waitLimitMs_ = ms; }
    uint64_t pollInterval() const { return pollMs_; }
    uint64_t waitLimit() const { return waitLimitMs_; }

    // `machine` empty (or this computer's name in any case, "localhost", a loopback or own
    // address) is this computer.
    static bool isLocalMachine(const std::string& machine);

    bool serviceExists(const std::string& machine, const std::string& service);
    // The state 1 to 7, or 0 on any failure.
    uint32_t queryStatus(const std::string& machine, const std::string& service);
    // Starts the recorded program and waits until it reports running: true then.
    bool startService(const std::string& machine, const std::string& service);
    // Asks the service to stop (SIGTERM) and waits until it stopped: true then.
    bool stopService(const std::string& machine, const std::string& service);

    ServiceError lastError() const { return error_; }
    // The error's text, with the system's detail when there is one.
    std::string lastErrorText() const;

private:
    struct Unit {
        ServiceRecord record;
        ServiceUnit unit;
        ServiceAccount account;
    };
    // The process that runs the unit (0 and Stopped when none), and why the status's process,
    // when it names one, is not the unit's.
    struct Running {
        ServiceState state = ServiceState::Stopped;
        pid_t pid = 0;
        std::string refusal;
    };
    bool unitOf(const std::string& service, Unit& out);
    Running running(const std::string& service, const Unit& unit);
    bool checkTarget(const std::string& machine, const std::string& service);
    void report(uint32_t kind, ServiceState state);
    void pause();
    bool fail(ServiceError e, std::string detail = {});

    StatusHandler onStatus_;
    uint64_t pollMs_ = 2000;
    uint64_t waitLimitMs_ = 120'000;
    ServiceError error_ = ServiceError::None;
    std::string detail_;
};

} // namespace platform
