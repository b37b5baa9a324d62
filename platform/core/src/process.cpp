#include "platform/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

ExitStatus decode(int st) {
    ExitStatus s;
    if (WIFEXITED(st)) {
        s.exited = true;
        s.exitCode = WEXITSTATUS(st);
    } else if (WIFSIGNALED(st)) {
        s.signal = WTERMSIG(st);
    }
    return s;
}

int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

Process::~Process() {
    if (started() && !status_) {
        ::kill(pid_, SIGKILL);
        reap(true);
    }
    if (pidFd_ >= 0)
        ::close(pidFd_);
}

bool Process::start(const std::string& program, const std::vector<std::string>& args,
                    const Environment& extraEnv, const std::string& workingDir) {
    if (started() && !status_) {
        error_ = "a child is still running";
        return false;
    }
    if (pidFd_ >= 0)
        ::close(pidFd_);
    pidFd_ = -1;
    pid_ = -1;
    status_.reset();

    std::vector<std::string> argStore;
    argStore.reserve(args.size() + 1);
    argStore.push_back(program);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& [k, v] : extraEnv)
            replaced = replaced || k == name;
        if (!replaced)
            envStore.push_back(std::move(entry));
    }
    for (const auto& [k, v] : extraEnv)
        envStore.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // The child starts with default signal handling and an empty mask whatever this
    // program ignores or blocks.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    if (!workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());

    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        error_ = "cannot start \"" + program + "\": " + std::strerror(rc);
        return false;
    }
    pid_ = pid;
    pidFd_ = openPidFd(pid);
    error_.clear();
    return true;
}

bool Process::reap(bool block) {
    if (status_)
        return true;
    int st = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &st, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid_) {
        status_ = decode(st);
        return true;
    }
    if (r < 0) {
        // Someone else reaped it (SIGCHLD ignored, or a foreign waitpid); the status is lost.
        error_ = std::string("waitpid: ") + std::strerror(errno);
        status_ = ExitStatus{};
        return true;
    }
    return false;
}

bool Process::running() {
    return started() && !reap(false);
}

std::optional<ExitStatus> Process::wait(uint64_t timeoutMs) {
    if (!started())
        return std::nullopt;
    if (reap(false))
        return status_;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return reap(false) ? status_ : std::nullopt;
        if (pidFd_ >= 0) {
            pollfd p{pidFd_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 60'000)));
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
        }
        if (reap(false))
            return status_;
    }
}

bool Process::kill(int signal) {
    if (!started() || status_)
        return false;
    return ::kill(pid_, signal) == 0;
}

void Process::detach() {
    if (started() && !reap(false)) {
        pid_t pid = pid_;
        std::thread([pid] {
            int st;
            while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    if (pidFd_ >= 0)
        ::close(pidFd_);
    pidFd_ = -1;
    pid_ = -1;
    status_.reset();
}

std::optional<uint64_t> processStartTime(pid_t pid) {
    if (pid <= 0)
        return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    // The command name in parentheses may hold blanks; the fields after it are plain.
    size_t close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // Field 3 (state) is the first after the name; the start time is field 22.
    for (int i = 3; i <= 22; ++i)
        if (!(fields >> field))
            return std::nullopt;
    if (fields.fail())
        return std::nullopt;
    char state = line.size() > close + 2 ? line[close + 2] : '?';
    if (state == 'Z' || state == 'X')
        return std::nullopt; // ended, not yet reaped
    return std::strtoull(field.c_str(), nullptr, 10);
}

} // namespace platform
