#include "http_server.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

namespace admin::testing {

namespace {

constexpr const char* kHttpScript = R"(import functools, http.server, os, ssl, sys
folder, root, cert, key = sys.argv[1:5]
class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=root))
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

const Certificate& certificate() {
    static const Certificate made;
    return made;
}

} // namespace

std::string HttpServer::caFile() const {
    return certificate().cert();
}

bool HttpServer::start(std::string* error) {
    std::string scratch;
    if (error == nullptr)
        error = &scratch;
    char tmpl[] = "/tmp/httptest.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        *error = "mkdtemp failed";
        return false;
    }
    dir_ = tmpl;
    root_ = dir_ + "/root";
    std::filesystem::create_directory(root_);
    const std::string script = dir_ + "/server.py";
    {
        std::ofstream f(script);
        f << kHttpScript;
    }
    const Certificate& tls = certificate();
    if (!tls.error.empty()) {
        *error = tls.error;
        return false;
    }
    std::vector<std::string> args = {"--pdeathsig", "KILL", "--",       "/usr/bin/python3", script,
                                     dir_,          root_,  tls.cert(), tls.key()};
    bool started = false;
    if (std::filesystem::exists("/usr/bin/setpriv"))
        started = server_.start("/usr/bin/setpriv", args);
    else
        started = server_.start("/usr/bin/python3", std::vector<std::string>(args.begin() + 3, args.end()));
    if (!started) {
        *error = "python3: " + server_.error();
        return false;
    }
    for (int i = 0; i < 400; ++i) { // up to 20 s
        std::ifstream f(dir_ + "/port");
        if (f >> port_ && port_ != 0)
            return true;
        if (!server_.running()) {
            *error = "the HTTP server ended at start";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *error = "the HTTP server did not listen";
    return false;
}

void HttpServer::stop() {
    if (server_.started() && server_.running()) {
        server_.kill(SIGTERM);
        if (!server_.wait(10'000)) {
            server_.kill(SIGKILL);
            server_.wait(5'000);
        }
    }
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
}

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
