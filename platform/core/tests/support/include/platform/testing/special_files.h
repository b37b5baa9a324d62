// Special files where a program expects its own (a FIFO no one writes, a socket), and a bounded run
// of a service started with one in its way: for the tests that nothing such a file holds up.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/process.h"

namespace platform::testing {

enum class SpecialFile { Fifo, Socket };

inline const char* specialFileName(SpecialFile kind) {
    return kind == SpecialFile::Fifo ? "a FIFO" : "a socket";
}

// `kind` made at `at` (its folders made first, what lay there removed); false when it cannot be.
inline bool makeSpecialFile(const std::filesystem::path& at, SpecialFile kind) {
    std::error_code ec;
    std::filesystem::create_directories(at.parent_path(), ec);
    std::filesystem::remove(at, ec);
    if (kind == SpecialFile::Fifo)
        return ::mkfifo(at.c_str(), 0666) == 0;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (at.native().size() >= sizeof a.sun_path)
        return false;
    std::strcpy(a.sun_path, at.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0)
        ::close(fd); // the socket's name stays; nothing listens there
    return made;
}

// What a service did within bounds: it was `listening` within `startMs` and then one SIGTERM
// ended it within `stopMs`, or it ended by itself within `startMs` (its exit status kept), or
// neither (`hung`; it is killed).
struct BoundedRun {
    bool listened = false;
    bool stoppedOnSigterm = false;
    bool hung = false;
    std::optional<platform::ExitStatus> ended; // by itself
};

inline BoundedRun runBounded(platform::Process& p, const std::function<bool()>& listening,
                             uint64_t startMs = 10'000, uint64_t stopMs = 5'000) {
    BoundedRun r;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(startMs);
    while (!r.listened && p.running() && std::chrono::steady_clock::now() < until) {
        r.listened = listening();
        if (!r.listened)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!r.listened) {
        r.ended = p.wait(0);
        r.hung = !r.ended;
    } else {
        p.kill(SIGTERM);
        r.stoppedOnSigterm = p.wait(stopMs).has_value();
        r.hung = !r.stoppedOnSigterm;
    }
    if (r.hung) {
        p.kill(SIGKILL);
        p.wait(10'000);
    }
    return r;
}

// Runs `call`, which may open the FIFO `fifo` (one that no one else opens); true when it returned
// within `ms`. Past that the test opens both ends once, so that a reader or writer held in its
// open gets its peer and its end, and the call is waited for (a failed test, never a hung one).
inline bool returnsWithoutAPeer(const std::filesystem::path& fifo, const std::function<void()>& call,
                                uint64_t ms = 5'000) {
    std::atomic<bool> done{false};
    std::thread t([&] {
        call();
        done = true;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool returned = done;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < giveUp) {
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
            ::close(writer);
        char buf[4096];
        for (int i = 0; i < 50 && !done; ++i) {
            while (reader >= 0 && ::read(reader, buf, sizeof buf) > 0) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (reader >= 0)
            ::close(reader);
    }
    if (done)
        t.join();
    else
        t.detach(); // still held: the failure is told and the test goes on
    return returned;
}

} // namespace platform::testing
