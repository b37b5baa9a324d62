/*
 * Runs a small FTP server for tests: a Python script on pyftpdlib that listens on 127.0.0.1. start
 * makes a scratch folder with a home folder in it and hands the script the home and the login. The
 * script notes events in the scratch folder, which transfers reads back, while read takes a file
 * straight from the home folder. start must come first, since it sets both paths.
 */
#include "ftp_server.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace admin::testing {

namespace {

// Binds port 0, writes the port it got into a file (renamed into place, so it is read whole) and
// serves until it is ended.
constexpr const char* kScript = R"(import logging, os, sys
logging.basicConfig(level=logging.ERROR)
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer
folder, home, user, password = sys.argv[1:5]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm='elradfmwMT')
def note(line):
    with open(os.path.join(folder, 'transfers'), 'a') as f:
        f.write(line + '\n')
class Data(DTPHandler):
    # Noted before the reply that ends the transfer is sent.
    def close(self):
        if not self._closed and self.receive and self.file_obj is not None:
            note('%s %s %d' % (self.cmd, os.path.relpath(os.path.realpath(self.file_obj.name), os.path.realpath(home)), self.tot_bytes_received))
        DTPHandler.close(self)
class Handler(FTPHandler):
    dtp_handler = Data
    def ftp_ALLO(self, line):
        note('ALLO ' + line)
        return FTPHandler.ftp_ALLO(self, line)
handler = Handler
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

// The home folder is made before the script runs, because pyftpdlib refuses a user whose home does
// not exist. The arguments must keep the order in which the script unpacks them: home, user,
// password.
bool FtpServer::start(std::string* error, const std::vector<std::string>& folders) {
    std::string scratch;
    if (error == nullptr)
        error = &scratch;
    if (!server_.makeFolder("ftptest", error))
        return false;
    root_ = server_.folder() + "/home";
    std::filesystem::create_directory(root_);
    for (const std::string& folder : folders)
        std::filesystem::create_directories(root_ + "/" + folder);
    return server_.run(kScript, {root_, kUser, kPassword}, error);
}

void FtpServer::stop() {
    server_.stop();
}

std::vector<std::string> FtpServer::transfers() const {
    std::ifstream f(server_.folder() + "/transfers");
    std::vector<std::string> lines;
    for (std::string line; std::getline(f, line);)
        lines.push_back(line);
    return lines;
}

std::string FtpServer::read(const std::string& relative) const {
    std::ifstream f(root_ + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace admin::testing
