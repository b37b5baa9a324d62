#include "ftp_server.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace admin::testing {

namespace {

// Binds port 0, writes the port it got into a file (renamed into place, so it is read whole) and
// serves until it is ended.
constexpr const char* kScript = R"(import logging, os, sys
logging.basicConfig(level=logging.ERROR)
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
folder, home, user, password = sys.argv[1:5]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm='elradfmwMT')
handler = FTPHandler
handler.authorizer = authorizer
handler.permit_foreign_addresses = False
handler.auth_failed_timeout = 0
server = FTPServer(('127.0.0.1', 0), handler)
with open(os.path.join(folder, 'port.tmp'), 'w') as f:
    f.write(str(server.address[1]))
os.rename(os.path.join(folder, 'port.tmp'), os.path.join(folder, 'port'))
server.serve_forever()
)";

} // namespace

bool FtpServer::start(std::string* error, const std::vector<std::string>& folders) {
    std::string scratch;
    if (error == nullptr)
        error = &scratch;
    char tmpl[] = "/tmp/ftptest.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        *error = "mkdtemp failed";
        return false;
    }
    dir_ = tmpl;
    root_ = dir_ + "/home";
    std::filesystem::create_directory(root_);
    for (const std::string& folder : folders)
        std::filesystem::create_directories(root_ + "/" + folder);
    const std::string script = dir_ + "/server.py";
    {
        std::ofstream f(script);
        f << kScript;
    }
    std::vector<std::string> args = {"--pdeathsig", "KILL", "--",  "/usr/bin/python3", script,
                                     dir_,          root_,  kUser, kPassword};
    bool started = false;
    if (std::filesystem::exists("/usr/bin/setpriv"))
        started = server_.start("/usr/bin/setpriv", args);
    else
        started = server_.start("/usr/bin/python3", std::vector<std::string>(args.begin() + 3, args.end()));
    if (!started) {
        *error = "pyftpdlib: " + server_.error();
        return false;
    }
    for (int i = 0; i < 400; ++i) { // up to 20 s
        std::ifstream f(dir_ + "/port");
        if (f >> port_ && port_ != 0)
            return true;
        if (!server_.running()) {
            *error = "the FTP server ended at start (is python3-pyftpdlib installed?)";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *error = "the FTP server did not listen";
    return false;
}

void FtpServer::stop() {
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

std::string FtpServer::read(const std::string& relative) const {
    std::ifstream f(root_ + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace admin::testing
