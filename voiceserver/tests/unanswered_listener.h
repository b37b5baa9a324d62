// A loopback listener whose accept queue is full: a further connect to it stays unanswered (the
// system drops its handshake), as a server that does not answer.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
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

    // The connects to `port` that wait for an answer, of any process.
    static int pendingConnects(uint16_t port) {
        std::ifstream in("/proc/net/tcp");
        int n = 0;
        char wanted[8];
        std::snprintf(wanted, sizeof wanted, ":%04X", port);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            n += remote.ends_with(wanted) && state == "02"; // SYN_SENT
        }
        return n;
    }

    uint16_t port = 0;

private:
    platform::TcpListener listener_;
    platform::TcpSocket filler_;
};
