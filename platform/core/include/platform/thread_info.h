// What the system tells of a thread of this process: its id, priority, whether it is stopped,
// and its times, for status reports. Linux: /proc/self/task/<tid>/stat.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Names one thread: the kernel's thread id and the thread's pthread handle. Zero: no thread.
struct ThreadRef {
    int32_t id = 0;
    uint64_t handle = 0;
    bool assigned() const { return id > 0; }
};

// The calling thread.
ThreadRef currentThread();

struct ThreadInfo {
    bool exists = false; // the thread is alive in this process
    uint64_t handle = 0;
    int32_t id = 0;
    // 0 idle, 1 lowest, 2 below normal, 3 normal, 4 above normal, 5 highest, 6 time critical.
    int priority = 3;
    bool suspended = false; // stopped by a signal or a tracer
    bool timesAvailable = false;
    // In 100 ns units: creation since 1970-01-01 UTC, exit 0 while the thread runs, kernel and
    // user time spent.
    uint64_t creationTime = 0, exitTime = 0, kernelTime = 0, userTime = 0;
};

// Thread safe. `exists` false when the thread has ended or `thread` names none.
ThreadInfo threadInfo(const ThreadRef& thread);

// One line of /proc/<pid>/task/<tid>/stat read into `info` (priority, suspended and the times;
// `exists` false for a thread that has ended); false when the line is not one. `ticksPerSecond` is the unit
// of its times, `bootTime100ns` the boot instant in the unit of creationTime.
bool parseThreadStat(std::string_view line, long ticksPerSecond, uint64_t bootTime100ns, ThreadInfo& info);

// The priority class of a Linux scheduling policy and nice value, 0 to 6 as in ThreadInfo.
int priorityClass(int policy, int nice);

} // namespace platform
