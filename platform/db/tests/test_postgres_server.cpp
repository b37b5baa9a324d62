// The private PostgreSQL server of a test ends with its test process, however that process ends.
#include "db_test_support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace platform::db::testing {

namespace {
// The process's parent, or 0 when it is gone.
pid_t parentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    char state = 0;
    int parent = 0;
    std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent);
    return parent;
}

// Alive and not a zombie that nobody reaped.
bool running(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Every process below `root`, as a test runner that ends a test at its time limit finds them.
std::vector<pid_t> descendantsOf(pid_t root) {
    std::vector<pid_t> found{root};
    for (bool grew = true; grew;) {
        grew = false;
        DIR* proc = ::opendir("/proc");
        while (const dirent* e = ::readdir(proc)) {
            const pid_t pid = std::atoi(e->d_name);
            if (pid <= 0 || std::find(found.begin(), found.end(), pid) != found.end())
                continue;
            if (std::find(found.begin(), found.end(), parentOf(pid)) != found.end())
                found.push_back(pid), grew = true;
        }
        ::closedir(proc);
    }
    return found;
}
} // namespace

TEST(PostgresTestServer, StopsWhenItsTestProcessAndEveryDescendantAreKilled) {
    if (postgresBinDir().empty())
        GTEST_SKIP() << "no PostgreSQL server programs under /usr/lib/postgresql";
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        // The test process: its server, whose folder goes to the parent, then a wait to be killed.
        ::close(pipe[0]);
        PostgresServer server;
        try {
            server.start();
        } catch (...) {
            ::_exit(1);
        }
        const std::string dir = server.dir() + "\n";
        if (::write(pipe[1], dir.data(), dir.size()) != static_cast<ssize_t>(dir.size()))
            ::_exit(1);
        ::sleep(300);
        ::_exit(1);
    }
    ::close(pipe[1]);
    // The folder, within a bounded time (starting a server may take long on a busy machine).
    std::string dir;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while ((dir.empty() || dir.back() != '\n') && std::chrono::steady_clock::now() < deadline) {
        pollfd p{pipe[0], POLLIN, 0};
        char buf[256];
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(pipe[0], buf, sizeof buf);
        if (n <= 0)
            break;
        dir.append(buf, static_cast<size_t>(n));
    }
    ::close(pipe[0]);
    pid_t server = 0;
    if (!dir.empty() && dir.back() == '\n') {
        dir.pop_back();
        std::ifstream(dir + "/data/postmaster.pid") >> server;
    }
    const bool wasRunning = server > 0 && running(server);
    for (pid_t pid : descendantsOf(test))
        ::kill(pid, SIGKILL);
    ::waitpid(test, nullptr, 0);
    ASSERT_TRUE(wasRunning) << "the test process did not start its server";

    const auto stopped = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (running(server) && std::chrono::steady_clock::now() < stopped)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool left = running(server);
    if (left)
        ::kill(server, SIGQUIT);
    EXPECT_FALSE(left) << "the server outlived its test process";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace platform::db::testing
