#include "control_server.h"

#include <cstdio>
#include <cstdlib>

#include "command.h"
#include "switch.h"

namespace platform::tapisim {

namespace {
constexpr size_t kMaxLine = 65536;
constexpr uint64_t kWriteTimeoutMs = 2000;
} // namespace

ControlServer::ControlServer(Switch& sw) : switch_(sw) {}

ControlServer::~ControlServer() {
    stop();
}

int ControlServer::start(uint16_t port) {
    std::lock_guard lock(mutex_);
    if (thread_) {
        int current = -1;
        thread_->loop().invoke([&] { current = listener_ ? listener_->port() : -1; });
        return current;
    }
    thread_ = std::make_unique<LoopThread>("tapisim-ctl");
    int result = -1;
    thread_->loop().invoke([&] {
        listener_ = std::make_unique<TcpListener>();
        // listen returns an error value, so true means failure.
        if (listener_->listen("127.0.0.1", port)) {
            listener_.reset();
            return;
        }
        listener_->attach(thread_->loop(), [this] { acceptAll(); });
        result = listener_->port();
    });
    if (result < 0)
        thread_.reset();
    return result;
}

void ControlServer::stop() {
    std::lock_guard lock(mutex_);
    if (!thread_)
        return;
    // The sockets are attached to the loop, so they are destroyed on its thread, before that
    // thread goes away.
    thread_->loop().invoke([&] {
        connections_.clear();
        listener_.reset();
    });
    thread_.reset();
}

void ControlServer::acceptAll() {
    thread_->loop().assertLoopThread();
    while (listener_) {
        auto socket = listener_->accept();
        if (!socket)
            return;
        int fd = socket->fd();
        socket->attach(thread_->loop());
        socket->onReadable([this, fd] { readFrom(fd); });
        socket->onError([this, fd](const NetError&) { connections_.erase(fd); });
        connections_[fd] = Connection{std::move(socket), {}};
    }
}

void ControlServer::readFrom(int fd) {
    thread_->loop().assertLoopThread();
    auto it = connections_.find(fd);
    if (it == connections_.end())
        return;
    Connection& c = it->second;
    ReadResult r = c.socket->readAvailable(c.input, kMaxLine);
    size_t start = 0;
    bool quit = false;
    while (!quit) {
        size_t end = c.input.find('\n', start);
        if (end == std::string::npos)
            break;
        std::string line = c.input.substr(start, end - start);
        start = end + 1;
        if (line == "quit" || line == "quit\r") {
            quit = true;
            break;
        }
        CommandResult result = runCommand(switch_, line);
        std::string reply = result.reply + "\n";
        if (c.socket->writeAll(reply.data(), reply.size(), kWriteTimeoutMs)) {
            quit = true;
            break;
        }
    }
    // Only complete lines are removed; an unfinished one waits for the next read. After "log", a
    // newline and "res", `start` is 4 and "res" stays.
    c.input.erase(0, start);
    // Erasing destroys the Connection that `c` refers to, so this must come last.
    if (quit || r.closed || r.error || c.input.size() >= kMaxLine)
        connections_.erase(it);
}

ControlServer& controlServer() {
    // Never deleted, so no destructor stops the thread at process exit.
    static ControlServer* server = new ControlServer(Switch::instance());
    return *server;
}

std::optional<std::string> applyEnvironment() {
    // The file runs before the port is opened, so clients meet a switch that is already
    // configured. If it fails, the port stays closed.
    if (const char* path = std::getenv(kConfigVariable); path && *path) {
        if (auto failure = runCommandFile(Switch::instance(), path))
            return std::string(kConfigVariable) + ": " + *failure;
    }
    if (const char* port = std::getenv(kControlPortVariable); port && *port) {
        auto n = parseNumber(port);
        if (!n || *n < 0 || *n > 65535)
            return std::string(kControlPortVariable) + ": not a port number: \"" + port + "\"";
        if (controlServer().start(static_cast<uint16_t>(*n)) < 0)
            return std::string(kControlPortVariable) + ": cannot listen on port " + port;
    }
    return std::nullopt;
}

const std::optional<std::string>& applyEnvironmentOnce() {
    static std::once_flag once;
    static std::optional<std::string> failure;
    std::call_once(once, [] {
        failure = applyEnvironment();
        if (failure)
            std::fprintf(stderr, "simulated line API: %s\n", failure->c_str());
    });
    return failure;
}

} // namespace platform::tapisim
