// A stand-in for the sync service in the manager's tests: a loopback listener whose one
// connection the test drives by hand (frames with a 32-bit length), and a loop pump.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/loop.h"

namespace managers_test {

// Serves `loop` until `done` or `limitMs` passed.
inline bool pumpUntil(platform::EventLoop& loop, const std::function<bool()>& done,
                      uint64_t limitMs = 30'000) {
    const uint64_t end = platform::tickCount() + limitMs;
    while (!done()) {
        if (platform::tickCount() >= end)
            return false;
        loop.processPendingOnce(platform::tickCount() + 20);
    }
    return true;
}

class ScriptedService {
public:
    ScriptedService() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~ScriptedService() {
        drop();
        ::close(listener_);
    }
    uint16_t port() const { return port_; }
    // Takes the pending connection (waiting at most `ms`).
    bool accept(int ms = 30'000) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, ms) != 1)
            return false;
        peer_ = ::accept(listener_, nullptr, nullptr);
        return peer_ >= 0;
    }
    void drop() {
        if (peer_ >= 0)
            ::close(peer_);
        peer_ = -1;
    }
    void send(const std::string& payload) {
        const uint32_t n = static_cast<uint32_t>(payload.size());
        char head[4];
        std::memcpy(head, &n, 4);
        std::string frame(head, 4);
        frame += payload;
        (void)::write(peer_, frame.data(), frame.size());
    }
    // Bytes wait to be read.
    bool readable() const {
        pollfd p{peer_, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }
    // The next frame's payload, or nothing within `ms`.
    std::optional<std::string> receive(int ms = 30'000) {
        char head[4];
        if (!readAll(head, 4, ms))
            return std::nullopt;
        uint32_t n = 0;
        std::memcpy(&n, head, 4);
        std::string payload(n, '\0');
        if (n > 0 && !readAll(payload.data(), n, ms))
            return std::nullopt;
        return payload;
    }

private:
    bool readAll(char* to, size_t n, int ms) {
        size_t got = 0;
        while (got < n) {
            pollfd p{peer_, POLLIN, 0};
            if (::poll(&p, 1, ms) != 1)
                return false;
            const ssize_t r = ::read(peer_, to + got, n - got);
            if (r <= 0)
                return false;
            got += static_cast<size_t>(r);
        }
        return true;
    }
    int listener_ = -1, peer_ = -1;
    uint16_t port_ = 0;
};

} // namespace managers_test
