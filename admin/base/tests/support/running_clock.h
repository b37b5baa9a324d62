// A manual program clock that a thread moves on while a test waits on it, so the program's timed
// pauses (the data sources' 2000 ms waits) pass at once. Shared by the administration tests.
#pragma once

#include <atomic>
#include <thread>

#include "platform/clock.h"

namespace admin::testing {

// Installs itself as the program clock while it lives.
class RunningClock {
public:
    RunningClock();
    ~RunningClock();
    RunningClock(const RunningClock&) = delete;
    RunningClock& operator=(const RunningClock&) = delete;

private:
    platform::ManualClock clock_;
    platform::ScopedClock scoped_;
    std::atomic<bool> stop_{false};
    std::thread mover_;
};

} // namespace admin::testing
