// The running `velldapserver` on a fresh data root while one manager sends a megabyte of report
// requests and never reads: how long a second manager then waits for the reply to its first
// registration and until one is answered, and how long SIGTERM takes to end the process, with its
// exit status; beside the same stop with one manager that reads (flood:0).
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>

#include <chrono>
#include <memory>

#include "../dirsync/tests/raw_manager.h"
#include "db_test_support.h"
#include "dirsync/general_procedures.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/testing/free_port.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace dirsync_test;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void StopWhileAManagerFloods(benchmark::State& state) {
    const bool flooded = state.range(0) != 0;
    for (auto _ : state) {
        platform::db::testing::TempDir root("syncbench");
        ::setenv("CALLPLEXA_ROOT", root.path().c_str(), 1);
        const uint16_t port = platform::testing::freePort();
        {
            platform::Registry reg(root.file("registry.txt"));
            reg.openKey(dirsync::ServiceRegPath("Defaults", ""), true);
            reg.writeDword("Server Port No.", port);
        }
        platform::Process service;
        if (!service.start(VELLDAPSERVER, {})) {
            state.SkipWithError(service.error().c_str());
            return;
        }
        const std::unique_ptr<RawManager> flooder = registeredManager(port, std::chrono::seconds(60));
        if (!flooder) {
            state.SkipWithError("the service did not answer a manager");
            return;
        }
        if (flooded) {
            state.counters["flood_frames"] = static_cast<double>(
                floodWithReportRequests(*flooder, 16, Clock::now() + std::chrono::seconds(30)));

            // A second manager as soon as the flood is out: the service takes one manager at a time, so
            // it is refused while the flooder's connection is still counted, and tries again until it
            // is answered.
            const auto t0 = Clock::now();
            std::unique_ptr<RawManager> second;
            for (bool first = true; Clock::now() < t0 + std::chrono::seconds(30); first = false) {
                second = std::make_unique<RawManager>(port);
                const bool answered = second->connected() && second->registerAsMaster(30'000);
                if (first) {
                    state.counters["first_reply_ms"] = msSince(t0);
                    state.counters["first_answered"] = answered;
                }
                if (answered)
                    break;
            }
            state.counters["second_answered_ms"] = msSince(t0);
            state.counters["flooder_dropped"] = flooder->closedWithin(30'000);
        }

        const auto t0 = Clock::now();
        service.kill(SIGTERM);
        const auto status = service.wait(120'000);
        state.counters["stop_ms"] = msSince(t0);
        state.counters["exit_code"] = status && status->exited ? status->exitCode : -1;
        ::unsetenv("CALLPLEXA_ROOT");
    }
}

} // namespace

BENCHMARK(StopWhileAManagerFloods)
    ->ArgName("flood")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
