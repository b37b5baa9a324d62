// A tiny service for the shell's tests. It appends the handlers it runs to $TEST_DAEMON_LOG;
// $TEST_DAEMON_FAIL_START=1 makes its start fail, $TEST_DAEMON_START_MS makes the start slow.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/service.h"

namespace {

void note(const std::string& text) {
    if (const char* file = std::getenv("TEST_DAEMON_LOG")) {
        std::ofstream out(file, std::ios::app);
        out << text << "\n";
    }
}

class TestService : public platform::Service {
public:
    void onCreate(platform::ServiceContext&) override { note("create"); }
    bool onStart(platform::ServiceContext&) override {
        note("start");
        if (const char* ms = std::getenv("TEST_DAEMON_START_MS"))
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
        const char* fail = std::getenv("TEST_DAEMON_FAIL_START");
        return !(fail && std::string(fail) == "1");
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
    return platform::runService(argc, argv, {"Vel Test Service", "Vel Plexa Test Service"}, service, options);
}
