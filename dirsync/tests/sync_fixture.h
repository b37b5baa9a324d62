// A fresh data root with its registry file, and a loop on the test thread, for the manager and
// service tests.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dirsync/synch_record.h"
#include "platform/loop.h"
#include "platform/registry.h"
#include "platform/testing/free_port.h"
#include "raw_manager.h"

namespace dirsync_test {

namespace fs = std::filesystem;

inline std::string readWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// True when something accepts a TCP connection on the loopback `port`.
inline bool connectsTo(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

using platform::testing::freePort;

// A source as the manager sees it: its log fields and its state.
class TestSource : public dirsync::TExternalSource {
public:
    std::vector<std::string> fields{"SUR:SRC1"};
    dirsync::TExtSourceState state = dirsync::essNormal;
    std::vector<std::string> ReturnSourceLog() const override { return fields; }
    dirsync::TExtSourceState SourceState() const override { return state; }
};

class FreshRoot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "dirsync_root_XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
        ::setenv("CALLPLEXA_ROOT", root.c_str(), 1);
        registry = std::make_unique<platform::Registry>(root / "registry.txt");
    }
    void TearDown() override {
        registry.reset();
        ::unsetenv("CALLPLEXA_ROOT");
        fs::remove_all(root);
    }
    // The management port the tests listen on: the system picks one, so parallel tests do not clash.
    void useAnyManagementPort() { setDword("Defaults", "Server Port No.", 0); }
    void setDword(const std::string& key, const std::string& name, uint32_t v) {
        registry->openKey("\\Software\\Vel Systems\\Call Plexa\\LDAP Synchronize Server\\" + key, true);
        registry->writeDword(name, v);
        registry->closeKey();
    }
    void setString(const std::string& key, const std::string& name, const std::string& v) {
        registry->openKey("\\Software\\Vel Systems\\Call Plexa\\LDAP Synchronize Server\\" + key, true);
        registry->writeString(name, v);
        registry->closeKey();
    }

    fs::path root;
    std::unique_ptr<platform::Registry> registry;
    platform::PollLoop loop;
};

} // namespace dirsync_test
