#include "platform/thread_info.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace platform {

ThreadRef currentThread() {
    return {static_cast<int32_t>(::syscall(SYS_gettid)), static_cast<uint64_t>(pthread_self())};
}

int priorityClass(int policy, int nice) {
    if (policy == SCHED_FIFO || policy == SCHED_RR)
        return 6;
    if (policy == SCHED_IDLE || nice >= 19)
        return 0;
    if (nice >= 10)
        return 1;
    if (nice > 0)
        return 2;
    if (nice == 0)
        return 3;
    if (nice > -10)
        return 4;
    if (nice > -20)
        return 5;
    return 6;
}

namespace {

constexpr uint64_t k100nsPerSecond = 10'000'000;

bool number(std::string_view s, long long& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

uint64_t ticksTo100ns(long long ticks, long ticksPerSecond) {
    if (ticks <= 0 || ticksPerSecond <= 0)
        return 0;
    const auto t = static_cast<uint64_t>(ticks);
    const auto perSecond = static_cast<uint64_t>(ticksPerSecond);
    return t / perSecond * k100nsPerSecond + t % perSecond * k100nsPerSecond / perSecond;
}

uint64_t bootTime100ns() {
    timespec real{}, boot{};
    ::clock_gettime(CLOCK_REALTIME, &real);
    ::clock_gettime(CLOCK_BOOTTIME, &boot);
    const auto in100ns = [](const timespec& t) {
        return static_cast<uint64_t>(t.tv_sec) * k100nsPerSecond + static_cast<uint64_t>(t.tv_nsec) / 100;
    };
    const uint64_t r = in100ns(real), b = in100ns(boot);
    return r > b ? r - b : 0;
}

} // namespace

bool parseThreadStat(std::string_view line, long ticksPerSecond, uint64_t bootTime, ThreadInfo& info) {
    // "tid (name) state ppid ...": the name may hold spaces and parentheses, so the fields
    // start after the last ')'.
    const size_t close = line.rfind(')');
    if (close == std::string_view::npos || line.find('(') > close)
        return false;
    std::vector<std::string_view> fields; // fields[0] is field 3 of the line, the state
    std::string_view rest = line.substr(close + 1);
    while (!rest.empty()) {
        const size_t start = rest.find_first_not_of(" \n");
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start);
        const size_t end = std::min(rest.find_first_of(" \n"), rest.size());
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end);
    }
    const auto field = [&](size_t n, long long& out) {
        return n >= 3 && n - 3 < fields.size() && number(fields[n - 3], out);
    };
    long long utime = 0, stime = 0, nice = 0, start = 0, policy = SCHED_OTHER;
    if (fields.empty() || fields[0].size() != 1 || !field(14, utime) || !field(15, stime) ||
        !field(19, nice) || !field(22, start))
        return false;
    field(41, policy); // absent on old kernels
    const char state = fields[0][0];
    if (state == 'Z' || state == 'X' || state == 'x') { // ended, not yet gone from /proc
        info.exists = false;
        return true;
    }
    info.suspended = state == 'T' || state == 't';
    info.priority = priorityClass(static_cast<int>(policy), static_cast<int>(nice));
    info.userTime = ticksTo100ns(utime, ticksPerSecond);
    info.kernelTime = ticksTo100ns(stime, ticksPerSecond);
    info.creationTime = bootTime + ticksTo100ns(start, ticksPerSecond);
    info.exitTime = 0;
    info.timesAvailable = true;
    return true;
}

ThreadInfo threadInfo(const ThreadRef& thread) {
    ThreadInfo info;
    if (!thread.assigned())
        return info;
    // Read by hand: a thread that has just ended may leave its file to open and fail its read.
    const std::string path = "/proc/self/task/" + std::to_string(thread.id) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return info;
    std::string line;
    char buffer[1024];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        line.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    if (got < 0 || line.empty())
        return info;
    info.exists = true;
    info.id = thread.id;
    info.handle = thread.handle;
    if (!parseThreadStat(line, ::sysconf(_SC_CLK_TCK), bootTime100ns(), info))
        info.timesAvailable = false;
    if (!info.exists)
        return ThreadInfo{};
    return info;
}

} // namespace platform
