// The voice server running inside a test program on the program clock, over the real CT driver
// and the simulated switch (lines "Voice 1" 2001 and "Voice 2" 2002, the ports V1 and V2, and any
// lines the test adds), with the call-distribution server's announce listener: for the tests of
// its clients, which share the simulated switch with it. Its data root is the folder given,
// which becomes CALLPLEXA_ROOT while the kit lives.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <ios>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace voiceserver {
struct VoiceHubContext;
class TDBInfo;
} // namespace voiceserver

namespace voicehub_testing {

class VoiceHubKit {
public:
    explicit VoiceHubKit(const std::string& root, std::vector<std::string> moreLines = {});
    ~VoiceHubKit();
    VoiceHubKit(const VoiceHubKit&) = delete;
    VoiceHubKit& operator=(const VoiceHubKit&) = delete;

    // Starts the service; true once it listens and its two ports are monitored (within 20 s).
    bool Start();
    // The stop sequence (the destructor runs it too).
    void Stop();

    uint16_t Port() const { return port_; }
    const std::string& Root() const { return root_; }
    // The folders of its settings, each ending in "/".
    std::string Folder(const std::string& sub) const { return root_ + "/" + sub + "/"; }
    // What `f` answers on the engine thread, where the voice objects live.
    bool OnEngine(const std::function<bool(voiceserver::TDBInfo&)>& f);
    voiceserver::VoiceHubContext& Context() { return *ctx_; }

private:
    struct Parts;
    std::string root_;
    uint16_t port_ = 0;
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<voiceserver::VoiceHubContext> ctx_;
};

// One command to the control socket of the simulated switch on `port` (platform/tapi_control.h):
// the reply line ("ok ..." or "error ..."; for "log" the lines that follow too), empty when the
// switch could not be reached.
std::string SwitchCommand(uint16_t port, const std::string& command);

// The voicehub program started on its own data root, with its own simulated switch (the lines
// "Voice 1" 2001 and "Voice 2" 2002), for the tests of clients that log in to a CT driver of their
// own: one process holds one CT driver; its recording prompts are written and its switch takes
// commands (Switch), so a test rings its voice ports as its own telephones ring them. Stopped with SIGTERM by
// the destructor.
class VoiceHubProgram {
public:
    explicit VoiceHubProgram(const std::string& root);
    ~VoiceHubProgram();
    VoiceHubProgram(const VoiceHubProgram&) = delete;
    VoiceHubProgram& operator=(const VoiceHubProgram&) = delete;

    // True once its voice-processing port takes connections and both voice ports are ready (20 s);
    // `more` is added to its environment, and its standard error goes to the file `errors` when
    // one is named.
    bool Start(const std::vector<std::pair<std::string, std::string>>& more = {},
               const std::string& errors = {});
    // As root installs it for another account (the README's line): -INSTALL -SILENT with
    // CALLPLEXA_SERVICE_USER `user`, the environment Start gives it, its unit in `host`/units and
    // ODBC files the account can use (its data sources in the root's odbc.ini, the driver list
    // copied to `host`/odbc); `host` is root's, outside the data root. Every start after it runs
    // on that install. True when it succeeded; what it said on standard error goes to `said`.
    bool Install(const std::string& user, const std::string& host, std::string& said);
    // Starts the installed server from its unit alone, as a manager starts it where systemd does
    // not run (platform::ServiceControl), and waits as Start does.
    bool StartFromUnit();
    // The server's process, 0 when none was started.
    pid_t Pid() const;
    void Stop();
    // True once it has ended by SIGKILL, within `ms`.
    bool Killed(uint64_t ms);
    uint16_t Port() const { return port_; }
    std::string Folder(const std::string& sub) const { return root_ + "/" + sub + "/"; }
    // One command to its switch's control socket (SwitchCommand).
    std::string Switch(const std::string& command) { return SwitchCommand(switchPort_, command); }

private:
    struct Child;
    std::vector<std::pair<std::string, std::string>> Environment() const;
    // Its CALLPLEXA_UNITDIR: the install's units folder, else the data root.
    std::string UnitFolder() const;
    // The length of the service log now: a start's lines follow it.
    std::streamoff LogLength() const;
    // True once the lines from `from` on show both ports ready and the voice-processing port takes
    // connections, while `running` (20 s).
    bool WaitReady(std::streamoff from, const std::function<bool()>& running);
    std::string root_;
    std::string host_; // the install's folder, empty when not installed
    uint16_t port_ = 0;
    uint16_t switchPort_ = 0;
    pid_t unitPid_ = 0; // the process started from the unit
    std::unique_ptr<Child> child_;
};

} // namespace voicehub_testing
