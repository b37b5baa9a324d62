// For the tests of what root trusts: another account (nobody) that plants files and swaps links
// while the test, as root, checks and reads. Header only; the tests that need it skip without root.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace platform::testing {

// The account the plants are made as; nullptr where there is none.
inline const struct passwd* otherAccount() {
    return ::getpwnam("nobody");
}

// The start of a command that runs a program as the other account (setpriv, its groups cleared);
// empty where there is none.
inline std::vector<std::string> asOtherAccount() {
    const struct passwd* other = otherAccount();
    if (!other)
        return {};
    return {"/usr/bin/setpriv", "--reuid=" + std::to_string(other->pw_uid),
            "--regid=" + std::to_string(other->pw_gid), "--clear-groups"};
}

// The other account, when this process is root and that account can run `program` (it cannot
// reach a build in root's home, or in a fresh clone's private temporary folder); else nullptr.
// Only system calls run in the child that asks (the test process has threads).
inline const struct passwd* otherAccountThatRuns(const std::string& program) {
    const struct passwd* other = ::geteuid() == 0 ? otherAccount() : nullptr;
    if (!other)
        return nullptr;
    const uid_t uid = other->pw_uid;
    const gid_t gid = other->pw_gid;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool runs = ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 &&
                          ::access(program.c_str(), X_OK) == 0;
        ::_exit(runs ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return nullptr;
    return other;
}

// Gives `path` (not following a link) to the other account.
inline bool giveToOtherAccount(const std::filesystem::path& path) {
    const struct passwd* other = otherAccount();
    return other && ::lchown(path.c_str(), other->pw_uid, other->pw_gid) == 0;
}

// The owner of `path` (not following a link), -1 when there is none.
inline uid_t ownerOf(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

// A child run as the other account that turns the link `link` (in a folder it may write) to each
// of `targets` in turn, each change one rename, until the swapper goes. Only system calls run in
// the child (the test process has threads).
class LinkSwapper {
public:
    LinkSwapper(const std::filesystem::path& link, std::vector<std::string> targets) {
        const struct passwd* other = otherAccount();
        int pipeFds[2];
        if (!other || ::pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        const std::string temp = link.string() + ".swap";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(pipeFds[1]);
            if (::setgid(other->pw_gid) != 0 || ::setuid(other->pw_uid) != 0)
                ::_exit(2);
            for (size_t i = 0;; i = (i + 1) % targets.size()) {
                struct pollfd stop {
                    pipeFds[0], POLLIN, 0
                };
                if (::poll(&stop, 1, 0) != 0)
                    ::_exit(0); // the test closed its end
                ::unlink(temp.c_str());
                if (::symlink(targets[i].c_str(), temp.c_str()) != 0 ||
                    ::rename(temp.c_str(), link.c_str()) != 0)
                    ::_exit(3);
            }
        }
        ::close(pipeFds[0]);
        stop_ = pipeFds[1];
    }
    ~LinkSwapper() {
        if (stop_ >= 0)
            ::close(stop_);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;

    // Whether the child runs and has made the link at least once (the test waits for that).
    bool started(const std::filesystem::path& link) const {
        std::error_code ec;
        return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0 && std::filesystem::is_symlink(link, ec);
    }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
};

// A child run as the other account that exchanges each pair of names (folders, files or links in
// folders it may write; renameat2 with RENAME_EXCHANGE) in turn, one exchange after another, until
// the swapper goes or 30 s have passed. Only system calls run in the child.
class NameSwapper {
public:
    explicit NameSwapper(std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pairs) {
        const struct passwd* other = otherAccount();
        int stopFds[2], goFds[2];
        if (!other || pairs.empty() || ::pipe2(stopFds, O_CLOEXEC) != 0)
            return;
        if (::pipe2(goFds, O_CLOEXEC) != 0) {
            ::close(stopFds[0]);
            ::close(stopFds[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(stopFds[1]);
            ::close(goFds[0]);
            if (::setgid(other->pw_gid) != 0 || ::setuid(other->pw_uid) != 0)
                ::_exit(2);
            struct timespec start {
            }, now{};
            ::clock_gettime(CLOCK_MONOTONIC, &start);
            for (size_t i = 0;; i = (i + 1) % pairs.size()) {
                struct pollfd stop {
                    stopFds[0], POLLIN, 0
                };
                ::clock_gettime(CLOCK_MONOTONIC, &now);
                if (::poll(&stop, 1, 0) != 0 || now.tv_sec - start.tv_sec > 30)
                    ::_exit(0);
                if (::renameat2(AT_FDCWD, pairs[i].first.c_str(), AT_FDCWD, pairs[i].second.c_str(),
                                RENAME_EXCHANGE) != 0)
                    ::_exit(3);
                if (goFds[1] >= 0 && i + 1 == pairs.size()) {
                    ::close(goFds[1]); // every pair swapped once
                    goFds[1] = -1;
                }
            }
        }
        ::close(stopFds[0]);
        ::close(goFds[1]);
        stop_ = stopFds[1];
        go_ = goFds[0];
    }
    ~NameSwapper() {
        if (stop_ >= 0)
            ::close(stop_);
        if (go_ >= 0)
            ::close(go_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;

    // Whether the child runs and has swapped every pair once (waiting at most 5 s for that).
    bool started() const {
        struct pollfd go {
            go_, POLLIN, 0
        };
        return pid_ > 0 && go_ >= 0 && ::poll(&go, 1, 5000) == 1 && running();
    }
    // Whether the child still swaps (it ends early only when an exchange fails).
    bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    int go_ = -1;
};

} // namespace platform::testing
