// A loopback listener whose accept queue is full: a further connect to it stays unanswered (the
// system drops its handshake), as a server that does not answer.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/net.h"

class UnansweredListener {
public:
    UnansweredListener() {
        EXPECT_FALSE(listener_.listen("127.0.0.1", 0, 0));
        port = listener_.port();
        EXPECT_FALSE(filler_.connectBlocking("127.0.0.1", port, 2000)); // the one queued place
    }
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;

    // The connects of process `pid` to `port` that wait for an answer. Only its own: another
    // program's connect may wait on the same port number, of a listener of its own. `seen`, when
    // given, gets the lines of /proc/net/tcp of the process's sockets to that port in any state,
    // for a failing count to show what it counted.
    static int pendingConnects(uint16_t port, pid_t pid, std::string* seen = nullptr) {
        std::set<std::string> sockets; // the inodes of its sockets
        std::error_code e;
        for (const auto& fd :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", e)) {
            const std::string target = std::filesystem::read_symlink(fd.path(), e).string();
            if (target.starts_with("socket:[") && target.ends_with("]"))
                sockets.insert(target.substr(8, target.size() - 9));
        }
        // Read in pieces while other sockets come and go, the table can list a socket twice: each
        // is counted once, by its inode.
        std::set<std::string> waiting;
        std::ifstream in("/proc/net/tcp");
        char wanted[8];
        std::snprintf(wanted, sizeof wanted, ":%04X", port);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
                inode;
            if (!remote.ends_with(wanted) || !sockets.count(inode))
                continue;
            if (state == "02") // SYN_SENT
                waiting.insert(inode);
            if (seen)
                *seen += line + "\n";
        }
        return static_cast<int>(waiting.size());
    }

    uint16_t port = 0;

private:
    platform::TcpListener listener_;
    platform::TcpSocket filler_;
};
