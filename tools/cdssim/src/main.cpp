// cdssim: the simulated call-distribution server as a program.
//   cdssim --fixture FILE [--port N] [--control-port M] [--address A] [--demo SEED]
// Listens for clients on N (default 1859) and, when given, for control commands on M; both on
// 127.0.0.1 unless --address says otherwise. With --demo, callers arrive on the site's queues
// at random (from SEED) and hang up after a while. Runs until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <unistd.h>

#include "cdssim/simulator.h"
#include "platform/loop.h"

namespace {

int wakeFd[2] = {-1, -1};

void onSignal(int) {
    const char c = 'q';
    [[maybe_unused]] auto n = write(wakeFd[1], &c, 1);
}

bool port(const char* text, uint16_t& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 0 || v > 65535)
        return false;
    out = static_cast<uint16_t>(v);
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: cdssim --fixture FILE [--port N] [--control-port M] [--address A] [--demo SEED]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string fixture, address = "127.0.0.1";
    uint16_t listenPort = 1859, controlPort = 0;
    bool control = false;
    std::optional<uint32_t> demoSeed;
    for (int i = 1; i < argc; i += 2) { // options come in pairs: name and value
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--fixture" && v) {
            fixture = v;
        } else if (a == "--port" && v) {
            if (!port(v, listenPort))
                return usage();
        } else if (a == "--control-port" && v) {
            if (!port(v, controlPort))
                return usage();
            control = true;
        } else if (a == "--address" && v) {
            address = v;
        } else if (a == "--demo" && v) {
            char* end = nullptr;
            const unsigned long seed = std::strtoul(v, &end, 10);
            if (!end || *end || seed > UINT32_MAX)
                return usage();
            demoSeed = static_cast<uint32_t>(seed);
        } else {
            return usage();
        }
    }
    cdssim::TSite site;
    if (!fixture.empty()) {
        try {
            site = cdssim::loadSite(fixture);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cdssim: %s\n", e.what());
            return 1;
        }
    }
    platform::PollLoop loop;
    cdssim::TSimulator sim(std::move(site), &loop);
    std::string why;
    if (!sim.Start(listenPort, address, &why)) {
        std::fprintf(stderr, "cdssim: cannot listen on %s:%u: %s\n", address.c_str(), listenPort,
                     why.c_str());
        return 1;
    }
    if (control && !sim.StartControl(controlPort, address, &why)) {
        std::fprintf(stderr, "cdssim: cannot listen for control on %s:%u: %s\n", address.c_str(), controlPort,
                     why.c_str());
        return 1;
    }
    std::printf("cdssim: listening on %s:%u", address.c_str(), sim.Port());
    if (control)
        std::printf(", control on %s:%u", address.c_str(), sim.ControlPort());
    if (demoSeed) {
        cdssim::TDemoOptions demo;
        demo.Seed = *demoSeed;
        sim.StartDemo(demo);
        std::printf(", demo callers (seed %u)", *demoSeed);
    }
    std::printf("\n");
    std::fflush(stdout);

    if (pipe(wakeFd) != 0)
        return 1;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    loop.watchFd(wakeFd[0], platform::EventLoop::IoRead, [&](unsigned) { loop.quit(0); });
    loop.run();
    sim.Stop();
    return 0;
}
