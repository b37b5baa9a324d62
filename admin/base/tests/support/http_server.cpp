/*
 * Turns ScriptServer into a web server with a folder of its own: start() makes the scratch folder,
 * creates "root" inside it and runs the script below with that folder and, for TLS, the shared
 * certificate. After that put() and remove() change files straight on disk, so the running server
 * sees each change at its next request. Both need start() first, as it sets root_.
 */
#include "http_server.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace admin::testing {

namespace {

// ScriptServer::run() passes the scratch folder first, then start()'s three arguments; an empty
// cert means plain HTTP. The server object listens from its construction, before the port is
// written, so a client that connects at once is queued.
constexpr const char* kHttpScript = R"(import functools, http.server, os, ssl, sys
folder, root, cert, key = sys.argv[1:5]
class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=root))
if cert:
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(cert, key)
    server.socket = tls.wrap_socket(server.socket, server_side=True)
with open(os.path.join(folder, 'port.tmp'), 'w') as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(folder, 'port.tmp'), os.path.join(folder, 'port'))
server.serve_forever()
)";

// The certificate and its key, made once for the test program (each server uses them) and
// removed as it ends.
struct Certificate {
    std::string dir, error;
    Certificate() {
        char tmpl[] = "/tmp/httpcert.XXXXXX";
        if (mkdtemp(tmpl) == nullptr) {
            error = "mkdtemp failed";
            return;
        }
        dir = tmpl;
        platform::Process openssl;
        if (!openssl.start("/usr/bin/openssl",
                           {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                            "-nodes", "-keyout", key(), "-out", cert(), "-days", "2", "-subj",
                            "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"})) {
            error = "openssl: " + openssl.error();
            return;
        }
        const std::optional<platform::ExitStatus> made = openssl.wait(20'000);
        if (!made || !made->success())
            error = "openssl did not make the certificate";
    }
    ~Certificate() {
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
    std::string cert() const { return dir + "/cert.pem"; }
    std::string key() const { return dir + "/key.pem"; }
};

// Made at the first call; a failure is kept too, so later TLS starts report the same error without
// another try.
const Certificate& certificate() {
    static const Certificate made;
    return made;
}

} // namespace

std::string HttpServer::caFile() const {
    return certificate().cert();
}

bool HttpServer::start(std::string* error, bool tls) {
    std::string scratch;
    if (error == nullptr)
        error = &scratch;
    if (!server_.makeFolder("httptest", error))
        return false;
    // A folder below the scratch one, so that server.py and the port file are not served.
    root_ = server_.folder() + "/root";
    std::filesystem::create_directory(root_);
    if (!tls)
        return server_.run(kHttpScript, {root_, "", ""}, error);
    const Certificate& made = certificate();
    if (!made.error.empty()) {
        *error = made.error;
        return false;
    }
    return server_.run(kHttpScript, {root_, made.cert(), made.key()}, error);
}

void HttpServer::stop() {
    server_.stop();
}

// Missing folders on the way are made and an existing file is replaced. `relative` must not begin
// with "/", which would discard root_ in the join.
void HttpServer::put(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = std::filesystem::path(root_) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void HttpServer::remove(const std::string& relative) {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(root_) / relative, ec);
}

} // namespace admin::testing
