// A small HTTPS server for the tests: Python's http.server on 127.0.0.1, on a port the system
// picks, serving the files below a temporary folder (the query is ignored; a missing file is
// 404). Its certificate, for 127.0.0.1 and localhost, signs itself and is made once for the test
// program by the openssl command: a client trusts it through caFile(). It runs as our child
// (ended, should this process die, by setpriv) and is stopped and its folder removed on every way
// out, as FtpServer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/process.h"

namespace admin::testing {

class HttpServer {
public:
    HttpServer() = default;
    ~HttpServer() { stop(); }
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool start(std::string* error);
    void stop();

    uint16_t port() const { return port_; }
    // The server's certificate, its own certificate authority.
    std::string caFile() const;
    // Writes or removes a file below the served folder.
    void put(const std::string& relative, const std::string& text);
    void remove(const std::string& relative);

private:
    std::string dir_, root_;
    uint16_t port_ = 0;
    platform::Process server_;
};

} // namespace admin::testing
