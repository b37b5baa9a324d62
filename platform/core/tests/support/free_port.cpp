/*
 * Picks loopback TCP ports by trial: freePort draws random numbers between kLowest and the start
 * of the ephemeral range, and bindable tests each with a real bind. If that yields nothing,
 * kernelChosen lets the kernel pick. A process-wide set, guarded by a mutex, remembers what was
 * given out. Ports are returned unbound, so the caller still has to bind its own socket.
 */
#include "platform/testing/free_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>

namespace platform::testing {

namespace {

constexpr uint16_t kLowest = 10000;

bool bindable(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Binding to port 0 makes the kernel choose, and getsockname reads the choice back. Returns 0 on
// any failure, which the caller must check.
uint16_t kernelChosen() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    uint16_t port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

} // namespace

uint16_t ephemeralPortStart() {
    std::ifstream in("/proc/sys/net/ipv4/ip_local_port_range");
    unsigned low = 0;
    // An unreadable file or an impossible port number falls back to the usual Linux default.
    if (!(in >> low) || low > 65535)
        return 32768;
    return static_cast<uint16_t>(low);
}

uint16_t freePort() {
    static std::mutex mutex;
    static std::set<uint16_t> given;
    static std::mt19937 random{std::random_device{}()};
    const std::lock_guard lock(mutex);
    const uint16_t end = ephemeralPortStart();
    // With the default 32768 the draw covers 10000 to 32767. A range of 100 ports or fewer is not
    // tried at all.
    if (end > kLowest + 100) {
        std::uniform_int_distribution<unsigned> pick(kLowest, end - 1u);
        // After 200 refused picks control falls through to the kernel's choice below.
        for (int attempt = 0; attempt < 200; ++attempt) {
            const auto port = static_cast<uint16_t>(pick(random));
            if (!given.count(port) && bindable(port)) {
                given.insert(port);
                return port;
            }
        }
    }
    // A machine whose ephemeral range starts low: the kernel's choice is all there is.
    if (const uint16_t port = kernelChosen(); port != 0 && given.insert(port).second)
        return port;
    // Also reached when the kernel offers a port this process has already given out.
    throw std::runtime_error("no free loopback port");
}

} // namespace platform::testing
