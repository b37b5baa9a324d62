// A Python script of the tests run as our child server on 127.0.0.1 (FtpServer, HttpServer): a
// temporary folder of its own, the script written there and run with that folder and its own
// arguments; once it listens the script writes the port it bound into "port" in that folder
// (renamed into place, so it is read whole). Ended, should this process die, by setpriv; stopped
// and its folder removed on every way out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/process.h"

namespace admin::testing {

class ScriptServer {
public:
    // `name` names the server in errors ("FTP"); `program` names what failed to start; `hint`
    // follows the error of a server that ended at start.
    ScriptServer(std::string name, std::string program, std::string hint = {})
        : name_(std::move(name)), program_(std::move(program)), hint_(std::move(hint)) {}
    ~ScriptServer() { stop(); }
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    // Makes the folder, /tmp/<stem>.XXXXXX. False with `error` set.
    bool makeFolder(const char* stem, std::string* error);
    const std::string& folder() const { return dir_; }
    // Runs `script` with the folder and `args`, and waits up to 20 s for its port.
    bool run(const char* script, const std::vector<std::string>& args, std::string* error);
    void stop();

    uint16_t port() const { return port_; }

private:
    std::string name_, program_, hint_;
    std::string dir_;
    uint16_t port_ = 0;
    platform::Process server_;
};

} // namespace admin::testing
