// A client's keep-alive round trip through the simulated server: on an idle simulator, beside a
// control client that pipelines dumps and never reads its replies, and beside control clients
// that send 100 MiB without a line end (reconnecting whenever the simulator hangs up).
// Counters in microseconds: the median and the 99th percentile of each, and each median over
// the idle one (the limit is the idle figure of the same run).
#include <benchmark/benchmark.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "cdssim/simulator.h"
#include "platform/net.h"
#include "platform/thread.h"
#include "serverlink/records/qdx_requests.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRoundTrips = 2000;

std::string framed(const std::string& message) {
    std::string out(4, '\0');
    const uint32_t n = static_cast<uint32_t>(message.size());
    std::memcpy(out.data(), &n, 4);
    return out + message;
}

// Microseconds of one keep-alive request and its whole answer; -1 when it did not come.
double roundTrip(platform::TcpSocket& client, int32_t id) {
    const std::string request =
        framed(serverlink::encodeHeaderRequest(serverlink::qdxrequest::KeepAlive, id));
    const auto start = Clock::now();
    if (client.writeAll(request.data(), request.size(), 10'000))
        return -1;
    std::string answer;
    for (;;) {
        uint32_t n = 0;
        if (answer.size() >= 4 && (std::memcpy(&n, answer.data(), 4), answer.size() >= 4 + n))
            return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (!client.waitReadable(10'000) || client.readAvailable(answer).closed)
            return -1;
    }
}

struct Figures {
    double median = 0, p99 = 0;
};

Figures measure(platform::TcpSocket& client, int32_t& id) {
    std::vector<double> t;
    for (int i = 0; i < kRoundTrips; ++i) {
        const double us = roundTrip(client, ++id);
        t.push_back(us < 0 ? 1e7 : us);
    }
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t[t.size() * 99 / 100]};
}

// Runs `load` against the control port on a thread of its own until stopped.
class Load {
public:
    template <class F>
    Load(uint16_t port, F load)
        : thread_([this, port, load] {
              while (!stop_) {
                  platform::TcpSocket s;
                  if (!s.connectBlocking("127.0.0.1", port, 5000))
                      load(s, stop_);
              }
          }) {}
    ~Load() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_KeepAliveBesideHostileControlClients(benchmark::State& state) {
    platform::LoopThread thread{"bench-cdssim"};
    cdssim::TSimulator sim({}, &thread.loop());
    if (!sim.Start(0) || !sim.StartControl(0)) {
        state.SkipWithError("cannot listen");
        return;
    }
    platform::TcpSocket client;
    if (client.connectBlocking("127.0.0.1", sim.Port(), 5000)) {
        state.SkipWithError("cannot connect");
        return;
    }
    int32_t id = 0;
    // A record of 20,000 requests, so that each dump reply is about a megabyte.
    for (int i = 0; i < 20'000; ++i)
        roundTrip(client, ++id);
    for (auto _ : state) {
        const Figures idle = measure(client, id);
        Figures mute, stream;
        {
            Load load(sim.ControlPort(), [](platform::TcpSocket& s, std::atomic<bool>& stop) {
                const int small = 4096;
                ::setsockopt(s.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
                const std::string dump = "dump\n";
                while (!stop && !s.writeAll(dump.data(), dump.size(), 200)) {
                }
            });
            mute = measure(client, id);
        }
        {
            Load load(sim.ControlPort(), [](platform::TcpSocket& s, std::atomic<bool>& stop) {
                const std::string chunk(1 << 20, 'x');
                for (int i = 0; i < 100 && !stop; ++i)
                    if (s.writeAll(chunk.data(), chunk.size(), 10'000))
                        return;
            });
            stream = measure(client, id);
        }
        state.counters["idle_median_us"] = idle.median;
        state.counters["idle_p99_us"] = idle.p99;
        state.counters["mute_median_us"] = mute.median;
        state.counters["mute_p99_us"] = mute.p99;
        state.counters["stream_median_us"] = stream.median;
        state.counters["stream_p99_us"] = stream.p99;
        state.counters["mute_over_idle"] = mute.median / idle.median;
        state.counters["stream_over_idle"] = stream.median / idle.median;
    }
}
BENCHMARK(BM_KeepAliveBesideHostileControlClients)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
BENCHMARK_MAIN();
