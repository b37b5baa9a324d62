// A real FTP server for the upload tests: Debian's pyftpdlib on 127.0.0.1, on a port the system
// picks, with one user whose home is a temporary folder. It runs as our child (ended, should this
// process die, by setpriv) and is stopped and its folder removed on every way out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script_server.h"

namespace admin::testing {

class FtpServer {
public:
    static constexpr const char* kUser = "webadmin";
    static constexpr const char* kPassword = "s3cret";

    FtpServer() = default;
    ~FtpServer() { stop(); }
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    // False with `error` set when the server could not be started. `folders` are made below the
    // home first.
    bool start(std::string* error, const std::vector<std::string>& folders = {});
    void stop();

    uint16_t port() const { return server_.port(); }
    // The user's home, the server's root for that user.
    const std::string& root() const { return root_; }
    // The text of a file below the home; empty when absent.
    std::string read(const std::string& relative) const;
    // What the server was told and received, in order: "ALLO <size>" and "STOR <file below the
    // home> <bytes received>".
    std::vector<std::string> transfers() const;

private:
    std::string root_;
    ScriptServer server_{"FTP", "pyftpdlib", " (is python3-pyftpdlib installed?)"};
};

} // namespace admin::testing
