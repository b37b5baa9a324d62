// The control socket of the simulated switch: one command a line, one reply a line.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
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

// Applies CALLPLEXA_TAPISIM_CONFIG (a command file) and CALLPLEXA_TAPISIM_CONTROL_PORT (start the
// control socket) once per process.
void applyEnvironmentOnce();

ControlServer& controlServer();

} // namespace platform::tapisim
