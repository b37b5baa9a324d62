// The control socket of the simulated switch: one command a line, one reply a line.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net.h"
#include "platform/thread.h"

namespace platform::tapisim {

class Switch;

class ControlServer {
public:
    explicit ControlServer(Switch& sw);
    ~ControlServer();

    // Thread safe. Listens on 127.0.0.1:`port`; returns the port or -1.
    int start(uint16_t port);
    void stop();

private:
    struct Connection {
        std::unique_ptr<TcpSocket> socket;
        std::string input;
    };
    void acceptAll();
    void readFrom(int fd);

    Switch& switch_;
    std::mutex mutex_;
    std::unique_ptr<LoopThread> thread_;
    // Loop thread only:
    std::unique_ptr<TcpListener> listener_;
    std::map<int, Connection> connections_;
};

inline constexpr const char* kConfigVariable = "CALLPLEXA_TAPISIM_CONFIG";
inline constexpr const char* kControlPortVariable = "CALLPLEXA_TAPISIM_CONTROL_PORT";

// Applies CALLPLEXA_TAPISIM_CONFIG (a command file, run up to its first failing line) and
// CALLPLEXA_TAPISIM_CONTROL_PORT (start the control socket). Returns the first error, naming the
// variable, the file and the line; a variable that is set but empty names nothing to load.
std::optional<std::string> applyEnvironment();
// applyEnvironment once per process, its error written to stderr; every later call returns the
// same outcome (line initialisation then fails).
const std::optional<std::string>& applyEnvironmentOnce();

ControlServer& controlServer();

} // namespace platform::tapisim
