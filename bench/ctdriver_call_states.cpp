// Call-state messages through the CT driver to a host callback: connected and on-hold
// alternating on one monitored call, each raising one line event.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "environment.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/tapi_control.h"
#include "tapi_binding.h"

namespace {

long g_events = 0;
// Ignores what the event carries; the count shows how many of the messages reached the host.
void onLine(const void*) {
    ++g_events;
}

void CallStateMessages(benchmark::State& state) {
    using namespace ctdriver;
    // The last argument 0 keeps a value that is already set in the environment.
    setenv("CALLPLEXA_LIBDIR", CTDRIVER_BENCH_LIBDIR, 0);
    tapisim_reset();
    const char* addresses[] = {"1000"};
    tapisim_add_line("Phone [SN1]", "Simulated Switch", addresses, 1, 0);
    platform::PollLoop loop;
    TVelTAPIEnvironment env;
    env.SetApplicationName("call state bench");
    if (env.CTAPILoginServer() != 0) {
        state.SkipWithError("login failed");
        return;
    }
    TLineObjNode* line = env.lines.first();
    HLINE hLine = 0;
    // The line is opened directly here, so the bookkeeping is done by hand as well: the handle
    // goes into the node and into LineHandles, and the address is marked as monitored.
    tapi::lineOpenA(env.usageHandle, 0, &hLine, line->apiVersion, 0, 0, LINECALLPRIVILEGE_OWNER,
                    LINEMEDIAMODE_INTERACTIVEVOICE, nullptr);
    line->lineHandle = hLine;
    line->extVersion = 0;
    env.lines.LineHandles.Insert(hLine, line);
    line->addresses.first()->monitored = 1;
    HCALL hCall = 0;
    tapi::lineMakeCallA(hLine, &hCall, nullptr, 0, nullptr);
    // Lets events from opening the line and making the call run out before the callback is
    // installed and the counter is cleared.
    for (int i = 0; i < 20; ++i)
        loop.processPendingOnce(platform::tickCount() + 1);
    env.lineCallback = onLine;
    g_events = 0;
    constexpr int kMessages = 100000;
    for (auto _ : state) {
        // Even numbers send connected and odd ones on-hold. As kMessages is even, a batch ends
        // on-hold and the next begins with connected, so the state changes with every message,
        // also across iterations.
        for (int i = 0; i < kMessages; ++i)
            TVelTAPIEnvironment::LineCallBackProc(
                hCall, LINE_CALLSTATE, 0, (i & 1) ? LINECALLSTATE_ONHOLD : LINECALLSTATE_CONNECTED, 0, 0);
    }
    // kIsRate divides the count by the measured time. The two rates agree when each message raised
    // one event.
    state.counters["events_per_second"] =
        benchmark::Counter(static_cast<double>(g_events), benchmark::Counter::kIsRate);
    state.counters["messages_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kMessages, benchmark::Counter::kIsRate);
    env.CTAPILogoutServer();
    tapisim_reset();
}
BENCHMARK(CallStateMessages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
BENCHMARK_MAIN();
