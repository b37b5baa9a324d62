// The GUI programs' loop: posted calls per second from a worker onto the GUI thread, blocking
// invokes per second from a worker, and how late timers fire while Qt runs the thread.
#include "platform/ui_loop.h"
#include "platform/clock.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

using platform::tickCount;
using platform::ui::QtLoop;

namespace {
QtLoop* gLoop = nullptr;

void serveUntil(const std::atomic<bool>& done) {
    while (!done.load(std::memory_order_acquire))
        gLoop->processPendingOnce(tickCount() + 1);
}
} // namespace

static void BM_QtPostFromWorker(benchmark::State& state) {
    const int64_t batch = state.range(0);
    for (auto _ : state) {
        std::atomic<int64_t> ran{0};
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int64_t i = 0; i < batch; ++i)
                gLoop->post([&] {
                    if (ran.fetch_add(1, std::memory_order_relaxed) + 1 == batch)
                        done.store(true, std::memory_order_release);
                });
        });
        serveUntil(done);
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_QtPostFromWorker)->Arg(10'000)->UseRealTime();

static void BM_QtInvokeFromWorker(benchmark::State& state) {
    const int64_t batch = state.range(0);
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int64_t i = 0; i < batch; ++i)
                gLoop->invoke([] {});
            done.store(true, std::memory_order_release);
        });
        serveUntil(done);
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_QtInvokeFromWorker)->Arg(1'000)->UseRealTime();

// Lateness of a 10 ms repeating timer over 50 ticks: mean and worst, in microseconds.
static void BM_QtTimerLateness(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int64_t> late;
        const auto start = std::chrono::steady_clock::now();
        int n = 0;
        platform::EventLoop::TimerId id = 0;
        id = gLoop->startTimer(10, [&] {
            ++n;
            const auto expected = start + std::chrono::milliseconds(10 * n);
            late.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - expected)
                               .count());
            if (n == 50) {
                gLoop->cancelTimer(id);
                gLoop->quit();
            }
        });
        gLoop->run();
        int64_t sum = 0;
        for (auto v : late)
            sum += v;
        state.counters["mean_late_us"] = static_cast<double>(sum) / static_cast<double>(late.size());
        state.counters["worst_late_us"] = static_cast<double>(*std::max_element(late.begin(), late.end()));
    }
}
BENCHMARK(BM_QtTimerLateness)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QtLoop loop;
    gLoop = &loop;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
