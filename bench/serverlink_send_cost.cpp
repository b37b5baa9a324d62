// The cost of one 64-byte TGenericIPClient::Send on the loop thread with no trace handler,
// beside a plain framed write of the same bytes to the same kind of socket (the limit).
// Counters: link_ns and plain_ns per send. For instructions, run under callgrind:
//   valgrind --tool=callgrind --collect-atstart=no bench_serverlink_send_cost
// Each measured block then becomes one dump ("link_send", "plain_send") of kSends sends, and
// its total divided by kSends is the instructions per send.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "serverlink/tcp_client.h"

using namespace serverlink;
using Clock = std::chrono::steady_clock;

namespace {

// Few enough that the unread socket takes them all without blocking.
constexpr int kSends = 1000;

void drain(platform::TcpSocket& s, size_t bytes) {
    std::string sink;
    size_t got = 0;
    while (got < bytes && s.waitReadable(5000)) {
        sink.clear();
        platform::ReadResult r = s.readAvailable(sink);
        got += r.read;
        if (r.closed || r.error)
            break;
    }
}

void sendCost(benchmark::State& state) {
    platform::TcpListener listener;
    listener.listen("127.0.0.1", 0);
    platform::LoopThread loop("bench-send");
    std::unique_ptr<TGenericIPClient> client;
    std::mutex m;
    std::condition_variable cv;
    bool connected = false;
    loop.loop().invoke([&] {
        client = std::make_unique<TGenericIPClient>();
        client->SetWriteMessageFormatType(TMessageFormatType::mftDWORD);
        client->SetOnConnectionInfo([&](TGenericIPClient&, TConnectionNotify i) {
            std::lock_guard<std::mutex> l(m);
            connected = i == TConnectionNotify::ciConnected;
            cv.notify_all();
        });
        client->Connect(2, "127.0.0.1", listener.port());
    });
    listener.waitAcceptable(5000);
    std::unique_ptr<platform::TcpSocket> linkPeer = listener.accept();
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait_for(l, std::chrono::seconds(10), [&] { return connected; });
    }
    platform::TcpSocket plain;
    plain.connectBlocking("127.0.0.1", listener.port(), 5000);
    listener.waitAcceptable(5000);
    std::unique_ptr<platform::TcpSocket> plainPeer = listener.accept();

    const std::string body(64, 'p');
    std::string frame;
    appendFrame(frame, TMessageFormatType::mftDWORD, 4, body.data(), body.size());
    double link = 0, plainTime = 0;
    for (auto _ : state) {
        double seconds = 0;
        loop.loop().invoke([&] {
            CALLGRIND_ZERO_STATS;
            CALLGRIND_START_INSTRUMENTATION;
            const auto t0 = Clock::now();
            for (int i = 0; i < kSends; ++i)
                client->Send(body.data(), body.size());
            seconds = std::chrono::duration<double>(Clock::now() - t0).count();
            CALLGRIND_STOP_INSTRUMENTATION;
            CALLGRIND_DUMP_STATS_AT("link_send");
        });
        link += seconds;
        drain(*linkPeer, frame.size() * kSends);

        CALLGRIND_ZERO_STATS;
        CALLGRIND_START_INSTRUMENTATION;
        const auto t0 = Clock::now();
        for (int i = 0; i < kSends; ++i)
            plain.write(frame.data(), frame.size());
        plainTime += std::chrono::duration<double>(Clock::now() - t0).count();
        CALLGRIND_STOP_INSTRUMENTATION;
        CALLGRIND_DUMP_STATS_AT("plain_send");
        drain(*plainPeer, frame.size() * kSends);
    }
    const double n = static_cast<double>(state.iterations()) * kSends;
    state.counters["link_ns"] = link / n * 1e9;
    state.counters["plain_ns"] = plainTime / n * 1e9;
    state.counters["ratio"] = link / plainTime;
    loop.loop().invoke([&] { client.reset(); });
}

} // namespace

BENCHMARK(sendCost)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
