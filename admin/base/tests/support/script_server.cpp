/*
 * Runs a script as a child process and learns its port by polling a file. Call makeFolder() first,
 * since run() writes the script into that folder and looks for "port" there. A failed run() leaves
 * the folder in place until stop(), which the destructor also calls and which may be repeated.
 */
#include "script_server.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace admin::testing {

bool ScriptServer::makeFolder(const char* stem, std::string* error) {
    std::string tmpl = std::string("/tmp/") + stem + ".XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) {
        *error = "mkdtemp failed";
        return false;
    }
    dir_ = tmpl;
    return true;
}

bool ScriptServer::run(const char* script, const std::vector<std::string>& args, std::string* error) {
    const std::string file = dir_ + "/server.py";
    {
        std::ofstream f(file);
        f << script;
    }
    std::vector<std::string> argv = {"--pdeathsig", "KILL", "--", "/usr/bin/python3", file, dir_};
    // The caller's arguments follow the folder, so the script finds them from sys.argv[2] on.
    // Without setpriv the first four entries are skipped, leaving the script file and its
    // arguments.
    argv.insert(argv.end(), args.begin(), args.end());
    bool started = false;
    if (std::filesystem::exists("/usr/bin/setpriv"))
        started = server_.start("/usr/bin/setpriv", argv);
    else
        started = server_.start("/usr/bin/python3", std::vector<std::string>(argv.begin() + 4, argv.end()));
    if (!started) {
        *error = program_ + ": " + server_.error();
        return false;
    }
    for (int i = 0; i < 400; ++i) { // up to 20 s
        std::ifstream f(dir_ + "/port");
        if (f >> port_ && port_ != 0)
            return true;
        if (!server_.running()) {
            *error = "the " + name_ + " server ended at start" + hint_;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *error = "the " + name_ + " server did not listen";
    return false;
}

void ScriptServer::stop() {
    // SIGTERM gets 10 s before SIGKILL; the folder goes only afterwards, when the child should no
    // longer use it.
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

} // namespace admin::testing
