// The signals that end an interactive program from outside (SIGTERM, as a desktop session's end
// sends it; SIGHUP, as a closed terminal sends it) turned into a call on the program's loop, so
// that it ends as its user's exit would instead of dying where it stands.
//
// One EndSignals at a time in a process; loop thread only. The signals' earlier handling comes
// back when it is destroyed.
#pragma once

#include <csignal>
#include <functional>

#include "platform/loop.h"

namespace platform {

class EndSignals {
public:
    // `onEnd` runs on `loop` once for each signal that arrived (several pending: once).
    EndSignals(EventLoop& loop, std::function<void(int signal)> onEnd);
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

private:
    EventLoop& loop_;
    std::function<void(int)> onEnd_;
    EventLoop::WatchId watch_ = 0;
    struct sigaction oldTerm_ {};
    struct sigaction oldHup_ {};
};

} // namespace platform
