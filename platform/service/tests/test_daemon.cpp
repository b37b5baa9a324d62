// A tiny service for the shell's tests. It appends the handlers it runs to $TEST_DAEMON_LOG (the
// data root's daemon.log when unset, as when it runs as installed); $TEST_DAEMON_FAIL_START=1 or a
// file "fail-start" in the data root makes its start fail, $TEST_DAEMON_START_MS makes the start
// slow (as does a number of milliseconds in a file "start-ms" there). At its start it writes what it runs
// with into the data root's daemon.env: its folder, its user, its parent and its environment, a line each.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/paths.h"
#include "platform/service.h"

extern char** environ;

namespace {

void note(const std::string& text) {
    const char* file = std::getenv("TEST_DAEMON_LOG");
    std::ofstream out(file ? std::filesystem::path(file) : platform::dataRoot() / "daemon.log",
                      std::ios::app);
    out << text << "\n";
}

void writeEnvironment() {
    std::ofstream out(platform::dataRoot() / "daemon.env");
    out << "cwd=" << std::filesystem::current_path().string() << "\nuid=" << ::geteuid()
        << "\nppid=" << ::getppid() << "\n";
    for (char** e = environ; *e; ++e)
        out << *e << "\n";
}

class TestService : public platform::Service {
public:
    void onCreate(platform::ServiceContext&) override { note("create"); }
    bool onStart(platform::ServiceContext&) override {
        note("start");
        writeEnvironment();
        if (const char* ms = std::getenv("TEST_DAEMON_START_MS"))
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
        // As installed (the unit's environment only), a file "start-ms" holds the delay.
        if (std::ifstream slow(platform::dataRoot() / "start-ms"); slow) {
            int ms = 0;
            slow >> ms;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
        const char* fail = std::getenv("TEST_DAEMON_FAIL_START");
        return !(fail && std::string(fail) == "1") &&
               !std::filesystem::exists(platform::dataRoot() / "fail-start");
    }
    void onExecute(platform::ServiceContext& ctx) override {
        note("execute");
        Service::onExecute(ctx);
    }
    bool onStop(platform::ServiceContext& ctx) override {
        note(std::string("stop while ") + platform::serviceStateName(ctx.state()));
        return true;
    }
    void onDestroy(platform::ServiceContext&) override { note("destroy"); }
};

} // namespace

int main(int argc, char** argv) {
    TestService service;
    platform::ServiceOptions options;
    options.log = [](const std::string& text) { note("log: " + text); };
    // It writes the registry as the servers do: an install by root for another account gives it that.
    const platform::ServiceInfo info{
        "Vel Test Service", "Vel Plexa Test Service", {}, {"registry.txt", "registry.txt.lock"}};
    return platform::runService(argc, argv, info, service, options);
}
