// The daemon shell that stands where the programs were services of the service control
// manager, and the machine's records of installed services.
//
// A program hands its handlers (a Service) to runService() from main(). The command line
// decides what happens (switch names in any case, after "-" or "/"):
//   INSTALL     records the service and writes its systemd unit file, then ends;
//   UNINSTALL   removes both, then ends;
//   SILENT      with either: nothing is printed on success (failures are always printed, and
//               so is what an install left ungiven, on standard error);
//   none        runs the service: start-pending, the start handler, running, the execute
//               handler until a stop (SIGTERM, SIGINT, or SIGHUP: the terminal it could not
//               leave closed) has been accepted, stopped.
// The states are reported in a status file beside the record, which ServiceControl
// (service_control.h) reads; a start that fails is logged and reported as stopped with the
// line that says why, never as running; a service that cannot write its status does not start.
// Run by root on the data root of a unit installed for another user, the service runs as that
// user (as a manager starts it).
//
// Files: the record and the status of a service lie in dataRoot()/"services", named after the
// unit ("Vel LDAP Server" -> "vel-ldap-server"); unit files go to serviceUnitFolder(). The service
// writes in the data root, so what starts it and how is only ever read from its unit there (see
// trustedServiceUnit).
//
// Thread safety: runService() runs the handlers on the calling thread (the service thread).
// The record functions are thread safe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "platform/loop.h"
#include "platform/process.h"

namespace platform {

// The service control manager's states.
enum class ServiceState : uint32_t {
    Stopped = 1,
    StartPending = 2,
    StopPending = 3,
    Running = 4,
    ContinuePending = 5,
    PausePending = 6,
    Paused = 7,
};
const char* serviceStateName(ServiceState s);

enum class ServiceError {
    None,
    NotInstalled,     // no service of that name on the machine
    Unreachable,      // the machine named is not this one: there is no remote service manager
    AlreadyInstalled, // install of a service that exists
    AlreadyRunning,   // start of a service that is not stopped
    NotRunning,       // stop of a service that is stopped
    StartFailed,      // the service ended before it reported running
    TimedOut,         // the wanted state was not reached in the wait limit
    AccessDenied,     // no permission to signal the service's process
    Io,               // a record, unit or status file could not be read or written
    BadName,          // a service name that gives no unit name
    BadPath,          // an executable path that a unit file cannot express (quote, backslash, control)
    BadUser,          // a user name that a unit file cannot name
    Untrusted,        // a unit, record or process that another account could have chosen
};
const char* serviceErrorText(ServiceError e);

struct ServiceInfo {
    std::string name;        // the service name (also what ServiceControl looks up)
    std::string displayName; // shown to users; the name when empty
    std::string user = {};   // the unit's User=; serviceUser() when empty
    // What the service writes in its data root besides its status (files and folders, relative
    // to it or absolute paths inside it): what an install by root gives the service's account
    // (see installService). A path outside the data root, or in `services`, is not given.
    std::vector<std::string> writes = {};
    // What its settings name that it writes, as `writes` names it (a folder its settings choose):
    // asked by that install once the data root is judged and its registry made.
    std::function<std::vector<std::string>()> settingsWrites = {};
};

// The installed service as recorded on the machine.
struct ServiceRecord {
    std::string name;
    std::string displayName;
    std::string executable;
    std::filesystem::path unitFile;
};

struct ServiceStatus {
    ServiceState state = ServiceState::Stopped;
    pid_t pid = 0;
    uint64_t processStart = 0; // the process's start time (/proc), to tell a reused pid apart
    std::string fault = {};    // why a start failed, as the service logged it (Stopped only)
};

// The account a unit runs as: `user` (a name or a number), the caller's own when empty. nullopt
// with `error` set when there is no such user.
struct ServiceAccount {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name, home, shell;
};
std::optional<ServiceAccount> serviceAccount(const std::string& user, std::string& error);

// "Vel LDAP Server" -> "vel-ldap-server": ASCII letters and digits kept in lower case, runs of
// anything else one "-". Empty when nothing is left.
std::string serviceUnitName(const std::string& serviceName);
// $CALLPLEXA_UNITDIR; else /etc/systemd/system for root, ~/.config/systemd/user for others.
std::filesystem::path serviceUnitFolder();
// The user a service runs as: $CALLPLEXA_SERVICE_USER; else the user who installs it (the name
// of the effective user, its number when it has no name).
std::string serviceUser();
std::filesystem::path serviceRecordFile(const std::string& serviceName);
std::filesystem::path serviceStatusFile(const std::string& serviceName);

// The unit file's text for `info` running `executable` as its user (serviceUser() when it names
// none), with the data root of this process passed on in its environment, and its library folder,
// ODBC files and line API variables where they are set (CALLPLEXA_LIBDIR, ODBCINI, ODBCSYSINI,
// CALLPLEXA_TAPI_LIBRARY, CALLPLEXA_TAPISIM_CONFIG, CALLPLEXA_TAPISIM_CONTROL_PORT); systemd reads
// every value back as given. Empty when `executable` is not an absolute path that systemd can run (see
// BadPath) or the user is not a name or number that systemd takes (BadUser).
std::string serviceUnitText(const ServiceInfo& info, const std::string& executable);
// What a unit file runs, read back as systemd reads what serviceUnitText writes: the program, the
// user it runs as, its environment in the unit's order and its working folder (empty when the unit
// names none: systemd then starts the service in "/"). nullopt when the file cannot be read or
// names no program.
struct ServiceUnit {
    std::string executable;
    std::string user;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string workingDirectory;
};
std::optional<ServiceUnit> readServiceUnit(const std::filesystem::path& unitFile);
// The unit a manager starts `record` from, and checks a process against before it signals it: the
// unit folder's own "<unit>.service", which the record must name, read only when it and every
// folder above it pass untrustedFileFault (platform/paths.h). The record lies in the data root,
// where the service writes, so it decides nothing else. nullopt with `fault` saying which file
// and why (Untrusted), or that it cannot be read (Io).
std::optional<ServiceUnit> trustedServiceUnit(const ServiceRecord& record, ServiceError& error,
                                              std::string& fault);
// True when systemd manages this machine's services (it booted the machine; not in a container).
bool systemdRunning();
// Records the service and writes its unit file into `unitFolder` (serviceUnitFolder() when
// empty). AlreadyInstalled when a record exists; BadPath or BadUser, with nothing written, for an
// executable or user that the unit could not name. `detail` receives the system's error text, or
// what is wrong with the path or the user.
// Run by root for a unit of another user, it gives that account what the service writes, and
// only that: the data root folder (new files and every rewrite are made there), its status
// folder `services/` (the record in it stays root's) and what `info.writes` names (a folder with
// what is in it; what is missing the service makes itself, but for the registry and its lock,
// made empty here when named, since root's manager may write the registry first). A user the
// system does not know is given nothing.
// As root, everything in the data root is done through it held open, and only where no other
// account can change a folder above it (Untrusted naming the folder, its owner and mode, with
// nothing written or given, otherwise). The hand-over follows no link: a link, a file with a
// second hard link and anything neither a regular file nor a folder is left as it is, and on
// success `detail` names each ("not given to <user>: ..."), and so does it name what `info.writes`
// names outside the data root or in `services`.
ServiceError installService(const ServiceInfo& info, const std::string& executable,
                            const std::filesystem::path& unitFolder = {}, std::string* detail = nullptr);
// Removes what this data root's install made: the unit folder's "<unit>.service" when its own
// text names this data root, and the record (and the status of a stopped service) in this root's
// `services/`, never through a link there. What a record names elsewhere, a unit of another data
// root, or a `services` that is a link (then nothing is removed) is left: Untrusted, with
// `detail` saying what and why. As root, the data root is judged as installService judges it.
ServiceError uninstallService(const std::string& serviceName, std::string* detail = nullptr);
std::optional<ServiceRecord> readServiceRecord(const std::string& serviceName);
// The status as reported by the service; Stopped when there is none or its process has gone. A
// status decides nothing by itself: the managers take its process only when it is the unit's
// (ServiceControl). Read without following a link in its place.
ServiceStatus readServiceStatus(const std::string& serviceName);
// The status file's text as the service writes it (nothing checked against the process).
ServiceStatus parseServiceStatus(std::string_view text);
bool writeServiceStatus(const std::string& serviceName, const ServiceStatus& status);
// Empty when `pid` runs `executable` as `uid` (its real and effective ids; `user` names it in the
// answer) for the data root `root` (the CALLPLEXA_ROOT it was started with, empty for none); else
// why it is not that service's process.
std::string notTheServicesProcess(pid_t pid, const std::string& executable, uid_t uid,
                                  const std::string& user, const std::string& root);

// --- the shell ---

struct ServiceSwitches {
    bool install = false;
    bool uninstall = false;
    bool silent = false;
};
ServiceSwitches parseServiceSwitches(int argc, const char* const* argv);

class ServiceContext;

// The handlers of a service, all called on the service thread.
class Service {
public:
    virtual ~Service() = default;
    // First, when the program runs as the service (not on install or uninstall).
    virtual void onCreate(ServiceContext&) {}
    // True when the service started. False (or an exception) is logged and the service ends
    // without running.
    virtual bool onStart(ServiceContext& ctx) = 0;
    // The request loop; by default processRequests until terminated().
    virtual void onExecute(ServiceContext& ctx);
    // A stop control arrived; true lets the service end (terminated() becomes true).
    virtual bool onStop(ServiceContext&) { return true; }
    // After the execute handler (or a failed start), before the process ends.
    virtual void onDestroy(ServiceContext&) {}
};

struct ServiceOptions {
    // Where the shell writes its lines (start failures, stop requests); standard error when
    // unset. Install and uninstall outcomes go to standard output / standard error.
    std::function<void(const std::string&)> log;
    // Folder for unit files on install; serviceUnitFolder() when empty.
    std::filesystem::path unitFolder;
    // The program recorded for starting; the running executable when empty.
    std::string executable;
};

class ServiceContext {
public:
    const ServiceInfo& info() const { return info_; }
    ServiceState state() const { return state_; }
    // True once a stop was accepted: the execute handler should return.
    bool terminated() const { return terminated_; }
    // Handles pending stop controls and the loop's work, waiting at most `waitMs` for some.
    // True when something was handled.
    bool processRequests(uint64_t waitMs = 0);
    // The service thread's loop: sockets and timers of the service may be attached to it.
    EventLoop& loop() { return *loop_; }
    // Writes a line to the shell's log (the program's ServiceOptions::log).
    void log(const std::string& text) const;
    // Rewrites the status file with the current state.
    void reportStatus();
    // Why the start handler is about to fail, for the stopped status (the manager that started
    // the service shows it); else the last line logged during the start serves.
    void setStartFault(std::string why) { startFault_ = std::move(why); }

private:
    friend class ServiceRunner;
    ServiceContext(const ServiceInfo& info, Service& service, EventLoop& loop,
                   std::function<void(const std::string&)> log);
    bool setState(ServiceState s);
    bool writeStatus(const std::string& fault);
    void handleStop();

    ServiceInfo info_;
    Service* service_;
    EventLoop* loop_;
    std::function<void(const std::string&)> log_;
    ServiceState state_ = ServiceState::StartPending;
    bool terminated_ = false;
    bool stopPending_ = false;
    std::string startFault_;
};

// Runs the program as the service `info` (see the top of this file). Returns the exit code for
// main(): 0 after a clean stop or a successful install/uninstall, 1 otherwise.
int runService(int argc, const char* const* argv, const ServiceInfo& info, Service& service,
               const ServiceOptions& options = {});

} // namespace platform
