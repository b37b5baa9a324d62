// Files that cannot grow past a size, in a child process: a crash in the middle of writing a
// file, or a disk that is full, for the tests of what writers leave behind and what they say.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>

namespace platform::testing {

// Runs `write` in a child process that the kernel kills (SIGXFSZ) at the moment a file it writes
// grows past `limit` bytes. True when the child died so.
inline bool crashesMidWrite(const std::function<void()>& write, rlim_t limit) {
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit noCore{0, 0}, size{limit, limit};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::signal(SIGXFSZ, SIG_DFL);
        ::setrlimit(RLIMIT_FSIZE, &size);
        write();
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGXFSZ;
}

// Runs `write` in a child process in which no file grows past `limit` bytes (a write beyond
// fails, as on a full disk) and returns what the child said on standard error.
inline std::string standardErrorWhenFilesStopAt(rlim_t limit, const std::function<void()>& write) {
    int out[2];
    if (::pipe(out) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        ::dup2(out[1], STDERR_FILENO);
        ::close(out[1]);
        const rlimit size{limit, limit};
        ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &size);
        write();
        ::_exit(0);
    }
    ::close(out[1]);
    std::string said;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;)
        if (n > 0)
            said.append(buf, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

} // namespace platform::testing
