// Posted calls per second from another thread onto a loop, blocking invokes per second,
// and how late timers fire.
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/thread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <vector>

using namespace platform;

static void BM_PostAcrossThreads(benchmark::State& state) {
    LoopThread target("bench-target");
    const int64_t batch = state.range(0);
    for (auto _ : state) {
        std::atomic<int64_t> done{0};
        for (int64_t i = 0; i < batch; ++i)
            target.loop().post([&] { done.fetch_add(1, std::memory_order_relaxed); });
        while (done.load(std::memory_order_relaxed) < batch)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PostAcrossThreads)->Arg(10'000)->UseRealTime();

static void BM_InvokeRoundTrip(benchmark::State& state) {
    LoopThread target("bench-invoke");
    for (auto _ : state)
        target.loop().invoke([] {});
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InvokeRoundTrip)->UseRealTime();

// Lateness of a 10 ms repeating timer over 50 ticks: mean and worst, in microseconds.
static void BM_TimerLateness(benchmark::State& state) {
    for (auto _ : state) {
        PollLoop loop;
        std::vector<int64_t> late;
        const auto start = std::chrono::steady_clock::now();
        int n = 0;
        loop.startTimer(10, [&] {
            ++n;
            const auto expected = start + std::chrono::milliseconds(10 * n);
            late.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - expected)
                               .count());
            if (n == 50)
                loop.quit();
        });
        loop.run();
        int64_t sum = 0;
        for (auto v : late)
            sum += v;
        state.counters["mean_late_us"] = static_cast<double>(sum) / static_cast<double>(late.size());
        state.counters["worst_late_us"] = static_cast<double>(*std::max_element(late.begin(), late.end()));
    }
}
BENCHMARK(BM_TimerLateness)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
