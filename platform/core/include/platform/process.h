// Child programs, started with an argument vector and never through a shell, so no argument
// is ever re-parsed.
//
// A Process object is used by one thread at a time (it may be handed to another thread).
#pragma once

#include <csignal>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct ExitStatus {
    bool exited = false; // true: ended normally with exitCode; false: ended by signal
    int exitCode = 0;
    int signal = 0;
    bool success() const { return exited && exitCode == 0; }
};

class Process {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    Process() = default;
    // Kills (SIGKILL) and reaps a child that is still running and was not detached.
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts `program` (a path; no PATH search) with `args` as argv[1..]; argv[0] is `program`.
    // The child inherits this environment with `extraEnv` added (replacing same-named entries)
    // and, when `workingDir` is not empty, starts in that folder. False on failure (error()).
    bool start(const std::string& program, const std::vector<std::string>& args,
               const Environment& extraEnv = {}, const std::string& workingDir = {});

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // True while started and not yet seen to end.
    bool running();

    // Waits at most `timeoutMs` (real time) for the child to end. nullopt on time-out; after the
    // child ended, every call returns its status.
    std::optional<ExitStatus> wait(uint64_t timeoutMs);
    // Sends `signal` to a child that has not been reaped yet. False when there is none.
    bool kill(int signal = SIGKILL);
    // Lets the child run on alone; it is reaped in the background when it ends.
    void detach();

    const std::string& error() const { return error_; }

private:
    bool reap(bool block);

    pid_t pid_ = -1;
    int pidFd_ = -1;
    std::optional<ExitStatus> status_;
    std::string error_;
};

// The start time of the process `pid` (field 22 of /proc/<pid>/stat, clock ticks after boot),
// nullopt when there is none (ended, also when not yet reaped). Thread safe.
std::optional<uint64_t> processStartTime(pid_t pid);

} // namespace platform
