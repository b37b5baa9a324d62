// Monitoring after login: 1,000 simulated devices (one line each) started for control through the
// CT driver, each opening its line and asking for its status messages.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "environment.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/tapi_control.h"

namespace {

constexpr int kDevices = 1000;

void MonitorDevicesAfterLogin(benchmark::State& state) {
    using namespace ctdriver;
    setenv("CALLPLEXA_LIBDIR", CTDRIVER_BENCH_LIBDIR, 0);
    tapisim_reset();
    std::vector<std::string> names;
    for (int i = 0; i < kDevices; ++i) {
        // Gives 10000 to 10999. The address pointer is taken afresh in each turn because push_back
        // may move the strings.
        names.push_back(std::to_string(10000 + i));
        const char* address = names.back().c_str();
        // The line is called, for example, "Phone [SN10000]", while CTAPIStartMonitor is later
        // given just 10000.
        tapisim_add_line(("Phone [SN" + names.back() + "]").c_str(), "Simulated Switch", &address, 1, 0);
    }
    platform::PollLoop loop;
    TVelTAPIEnvironment env;
    env.SetApplicationName("monitoring bench");
    if (env.CTAPILoginServer() != 0) {
        state.SkipWithError("login failed");
        return;
    }
    int failures = 0;
    // Failed starts are added up and reported after the loop, so one failure does not cut a pass
    // short.
    for (auto _ : state) {
        for (const std::string& name : names)
            failures += env.CTAPIStartMonitor(name.c_str(), MT_CONTROL) != 0;
        // Stopping the monitors and running the loop are kept out of the time. They return the
        // devices to the unmonitored state, so that the next iteration starts them all again.
        state.PauseTiming();
        env.CTAPIStopMonitorAll();
        for (int i = 0; i < 20; ++i)
            loop.processPendingOnce(platform::tickCount() + 1);
        state.ResumeTiming();
    }
    if (failures)
        state.SkipWithError("a start failed");
    // Five iterations of 1,000 devices make 5,000 starts, divided by the time that was not paused.
    state.counters["devices_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kDevices, benchmark::Counter::kIsRate);
    env.CTAPILogoutServer();
    tapisim_reset();
}
BENCHMARK(MonitorDevicesAfterLogin)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
BENCHMARK_MAIN();
