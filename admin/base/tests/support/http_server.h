// A small HTTPS (or plain HTTP) server for the tests: Python's http.server on 127.0.0.1, on a port the system
// picks, serving the files below a temporary folder (the query is ignored; a missing file is
// 404). Its certificate, for 127.0.0.1 and localhost, signs itself and is made once for the test
// program by the openssl command: a client trusts it through caFile(). It runs as our child
// (ended, should this process die, by setpriv) and is stopped and its folder removed on every way
// out, as FtpServer.
#pragma once

#include <cstdint>
#include <string>

#include "script_server.h"

namespace admin::testing {

class HttpServer {
public:
    HttpServer() = default;
    ~HttpServer() { stop(); }
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // `tls` false: plain HTTP.
    bool start(std::string* error, bool tls = true);
    void stop();

    uint16_t port() const { return server_.port(); }
    // The server's certificate, its own certificate authority.
    std::string caFile() const;
    // Writes or removes a file below the served folder.
    void put(const std::string& relative, const std::string& text);
    void remove(const std::string& relative);

private:
    std::string root_;
    ScriptServer server_{"HTTP", "python3"};
};

} // namespace admin::testing
