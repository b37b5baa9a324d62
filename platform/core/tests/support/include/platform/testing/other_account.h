// For the tests of what root trusts: another account (nobody) that plants files and swaps links
// while the test, as root, checks and reads. Header only; the tests that need it skip without root.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::testing {

// The account the plants are made as; nullptr where there is none.
inline const struct passwd* otherAccount() {
    return ::getpwnam("nobody");
}

// Gives `path` (not following a link) to the other account.
inline bool giveToOtherAccount(const std::filesystem::path& path) {
    const struct passwd* other = otherAccount();
    return other && ::lchown(path.c_str(), other->pw_uid, other->pw_gid) == 0;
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

// A child run as the other account that exchanges the names `first` and `second` (in a folder it
// may write: a folder of its own and a link, say), each exchange one rename, at most `rounds` times
// or until the exchanger goes. Only system calls run in the child.
class NameExchanger {
public:
    NameExchanger(const std::filesystem::path& first, const std::filesystem::path& second,
                  long rounds = 10'000'000) {
        const struct passwd* other = otherAccount();
        int pipeFds[2];
        if (!other || ::pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        const std::string a = first.string(), b = second.string();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(pipeFds[1]);
            if (::setgid(other->pw_gid) != 0 || ::setuid(other->pw_uid) != 0)
                ::_exit(2);
            for (long i = 0; i < rounds; ++i) {
                struct pollfd stop {
                    pipeFds[0], POLLIN, 0
                };
                if (::poll(&stop, 1, 0) != 0)
                    ::_exit(0); // the test closed its end
                if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0)
                    ::_exit(3);
            }
            ::_exit(0);
        }
        ::close(pipeFds[0]);
        stop_ = pipeFds[1];
    }
    ~NameExchanger() {
        if (stop_ >= 0)
            ::close(stop_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    NameExchanger(const NameExchanger&) = delete;
    NameExchanger& operator=(const NameExchanger&) = delete;

    // Whether the child still exchanges.
    bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
};

} // namespace platform::testing
