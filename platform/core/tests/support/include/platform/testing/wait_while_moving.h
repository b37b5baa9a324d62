// Waits of the tests that give up only when the work they wait for has stopped moving, so that a
// slow machine (a sanitizer build on two loaded cores) never fails them while the work goes on.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/loop.h"

namespace platform::testing {

// How long the work may stand still before a wait gives up: far more than one step of it takes
// (a page of a download, a search's answer) on a loaded machine, well within a suite's limit.
inline constexpr std::chrono::seconds kStandstill{60};

// Waits until `done()` holds, serving the calling thread's loop meanwhile (EventLoop::waitServing),
// and gives up only once `progress()` has given the same value for `standstill`. Returns done().
inline bool waitWhileMoving(const std::function<bool()>& done, const std::function<uint64_t()>& progress,
                            std::chrono::milliseconds standstill = kStandstill) {
    uint64_t last = progress();
    auto since = std::chrono::steady_clock::now();
    for (;;) {
        if (EventLoop::waitServing(done, std::chrono::milliseconds(100)))
            return true;
        const uint64_t now = progress();
        if (now != last) {
            last = now;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since >= standstill) {
            return done();
        }
    }
}

// The time the threads of process `pid` ran or waited for a processor, in nanoseconds (the first
// two figures of each thread's schedstat); of this process the calling thread is left out.
inline uint64_t scheduledNanoseconds(pid_t pid) {
    const bool self = pid == getpid();
    const std::string me = std::to_string(gettid());
    uint64_t total = 0;
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        if (self && task.path().filename() == me)
            continue;
        std::ifstream in(task.path() / "schedstat");
        uint64_t ran = 0, waited = 0;
        if (in >> ran >> waited)
            total += ran + waited;
    }
    return total;
}

// A progress() for waitWhileMoving when the work is done by other threads of this process and by
// the processes `peers` (a server the test started): it counts the moments (a quarter of a second
// at the least apart) at which these had run or waited for a processor for a tenth of the time
// since the one before. A thread that only wakes now and then to poll a socket moves nothing;
// one that is starved by the load (a lowered priority on busy cores) is waiting, and moves.
class ScheduledWork {
public:
    explicit ScheduledWork(std::vector<pid_t> peers = {}) : peers_(std::move(peers)) { sample(); }

    uint64_t operator()() {
        const auto now = std::chrono::steady_clock::now();
        if (now - at_ < std::chrono::milliseconds(250))
            return moves_;
        const uint64_t before = scheduled_;
        const auto was = at_;
        sample();
        const auto passed = std::chrono::duration_cast<std::chrono::nanoseconds>(at_ - was).count();
        // A thread that ended takes its figures along: something moved.
        if (scheduled_ < before || (scheduled_ - before) * 10 >= static_cast<uint64_t>(passed))
            ++moves_;
        return moves_;
    }

private:
    void sample() {
        at_ = std::chrono::steady_clock::now();
        scheduled_ = scheduledNanoseconds(getpid());
        for (pid_t p : peers_)
            scheduled_ += scheduledNanoseconds(p);
    }

    std::vector<pid_t> peers_;
    std::chrono::steady_clock::time_point at_;
    uint64_t scheduled_ = 0, moves_ = 0;
};

// Waits until `done()` holds for as long as other threads of this process or the processes `peers`
// still work (ScheduledWork).
inline bool waitWhileWorking(const std::function<bool()>& done, std::vector<pid_t> peers = {},
                             std::chrono::milliseconds standstill = kStandstill) {
    ScheduledWork work(std::move(peers));
    return waitWhileMoving(done, std::ref(work), standstill);
}

} // namespace platform::testing
