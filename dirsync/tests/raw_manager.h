// A manager of the service program on a blocking socket of its own, for the tests and the
// benchmark of a manager that floods the service and never reads.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "dirsync/protocol/mgmt_records.h"

namespace dirsync_test {

template <class Pred> inline bool waitFor(Pred done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The management protocol's side of a manager.
class RawManager {
public:
    explicit RawManager(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        const timeval wait{0, 100'000};
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~RawManager() { ::close(fd_); }
    RawManager(const RawManager&) = delete;
    RawManager& operator=(const RawManager&) = delete;
    bool connected() const { return connected_; }
    bool gone() const { return gone_; }
    // The service closed the connection within `ms`, what it sent before left unread.
    bool closedWithin(int ms) {
        pollfd p{fd_, POLLRDHUP, 0};
        gone_ = gone_ || (::poll(&p, 1, ms) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)));
        return gone_;
    }
    // Sends one frame of `records`; false once the service has dropped the connection or `until`
    // has passed.
    bool send(const std::string& records, std::chrono::steady_clock::time_point until) {
        std::string frame(4, '\0');
        const auto n = static_cast<uint32_t>(records.size());
        for (int i = 0; i < 4; ++i)
            frame[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
        frame += records;
        for (size_t at = 0; at < frame.size();) {
            const ssize_t put = ::send(fd_, frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
            if (put > 0)
                at += static_cast<size_t>(put);
            else if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return !(gone_ = true);
            else if (std::chrono::steady_clock::now() > until)
                return false;
        }
        return true;
    }
    // The answer records until `n` came, the service closed the connection or `ms` passed.
    size_t receive(size_t n, int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        size_t got = 0;
        while (got < n && !gone_ && std::chrono::steady_clock::now() < until) {
            char buffer[65536];
            const ssize_t r = ::recv(fd_, buffer, sizeof buffer, 0);
            if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                gone_ = true;
                break;
            }
            if (r > 0)
                bytes_.append(buffer, static_cast<size_t>(r));
            while (bytes_.size() >= 4) {
                uint32_t size = 0;
                std::memcpy(&size, bytes_.data(), 4);
                if (bytes_.size() < 4 + size)
                    break;
                dirsync::mgmt::WalkAnswers(std::string_view(bytes_).substr(4, size),
                                           [&](const dirsync::mgmt::THeader&, std::string_view) { ++got; });
                bytes_.erase(0, 4 + size);
            }
        }
        return got;
    }
    // Registers as the master manager; true once both answer records came within `ms`.
    bool registerAsMaster(int ms) {
        namespace m = dirsync::mgmt;
        return send(m::RegisterRequest(m::kRegister, 1, m::kMasterClientName),
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) &&
               receive(2, ms) == 2;
    }

private:
    int fd_ = -1;
    bool connected_ = false, gone_ = false;
    std::string bytes_;
};

// A manager registered at the service on `port`, tried until the service listens and answers
// (within `limit`); null when it never did.
inline std::unique_ptr<RawManager> registeredManager(uint16_t port, std::chrono::milliseconds limit) {
    std::unique_ptr<RawManager> m;
    if (!waitFor(
            [&] {
                m = std::make_unique<RawManager>(port);
                return m->connected() && m->registerAsMaster(30'000);
            },
            limit))
        return nullptr;
    return m;
}

// Sends up to `frames` frames, each of as many status-report requests as a frame takes, never
// reading an answer: far more than a manager that waits for its answers has out. The frames
// taken before the service dropped the connection or `until` passed.
inline size_t floodWithReportRequests(RawManager& m, size_t frames,
                                      std::chrono::steady_clock::time_point until) {
    namespace mg = dirsync::mgmt;
    std::string reports;
    for (int32_t n = 2; reports.size() + 64 < mg::kMaxFrameSize - 4; ++n)
        reports += mg::DebugRequest(mg::kDebugServerStatus, n, {0, ""});
    size_t sent = 0;
    while (sent < frames && m.send(reports, until))
        ++sent;
    return sent;
}

} // namespace dirsync_test
