// Frames from a TGenericIPClient to a TGenericIPServer over loopback, beside a plain blocking
// socket pair moving the same framed bytes (one send per frame) in the same run.
// Counters: link_fps and plain_fps (frames per second) and ratio = link / plain. The 64 KiB frames
// go once from the client's loop thread and once from another thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "serverlink/tcp_client.h"
#include "serverlink/tcp_server.h"

using namespace serverlink;
using Clock = std::chrono::steady_clock;

namespace {

std::string framed(size_t payload) {
    std::string body(payload, 'p');
    std::string out;
    appendFrame(out, TMessageFormatType::mftDWORD, 4, body.data(), body.size());
    return out;
}

// Seconds to move `frames` frames of `payload` bytes through client and server, sent from the
// client's loop thread or from a thread of the owner's own.
double runLink(size_t payload, size_t frames, bool fromOtherThread) {
    platform::LoopThread serverLoop("bench-server"), clientLoop("bench-client");
    std::unique_ptr<TGenericIPServer> server;
    std::unique_ptr<TGenericIPClient> client;
    std::mutex m;
    std::condition_variable cv;
    size_t got = 0;
    bool connected = false;
    serverLoop.loop().invoke([&] {
        server = std::make_unique<TGenericIPServer>();
        server->SetReadMessageFormatType(TMessageFormatType::mftDWORD);
        server->SetWriteMessageFormatType(TMessageFormatType::mftDWORD);
        server->SetOnReceive([&](TGenericIPServer&, TConnectionNode&, const char*, size_t) {
            std::lock_guard<std::mutex> l(m);
            if (++got == frames)
                cv.notify_all();
        });
        server->Connect(0);
    });
    clientLoop.loop().invoke([&] {
        client = std::make_unique<TGenericIPClient>();
        client->SetReadMessageFormatType(TMessageFormatType::mftDWORD);
        client->SetWriteMessageFormatType(TMessageFormatType::mftDWORD);
        client->SetOnConnectionInfo([&](TGenericIPClient&, TConnectionNotify i) {
            std::lock_guard<std::mutex> l(m);
            connected = i == TConnectionNotify::ciConnected;
            cv.notify_all();
        });
        client->Connect(2, "127.0.0.1", server->ServerPort());
    });
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait_for(l, std::chrono::seconds(10), [&] { return connected; });
    }
    std::string body(payload, 'p');
    auto start = Clock::now();
    // The owner sends from its loop thread and, like a real owner, holds back while the
    // offline queue is long, so nothing is refused.
    size_t sent = 0;
    std::function<void()> pump = [&] {
        for (int i = 0; i < 256 && sent < frames && client->OfflineCount() < 64; ++i, ++sent)
            client->Send(body.data(), body.size());
        if (sent < frames) {
            if (client->OfflineCount() < 64)
                clientLoop.loop().post(pump);
            else
                clientLoop.loop().postDelayed(1, pump); // let the socket drain the queue
        }
    };
    std::thread sender;
    if (fromOtherThread)
        sender = std::thread([&] {
            while (sent < frames) {
                if (client->OfflineCount() >= 64) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                client->Send(body.data(), body.size());
                ++sent;
            }
        });
    else
        clientLoop.loop().post(pump);
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait_for(l, std::chrono::seconds(120), [&] { return got >= frames; });
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (sender.joinable())
        sender.join();
    clientLoop.loop().invoke([&] { client.reset(); });
    serverLoop.loop().invoke([&] {
        server->Disconnect();
        server.reset();
    });
    return seconds;
}

// Seconds to move the same frames over a plain blocking socket pair.
double runPlain(size_t payload, size_t frames) {
    platform::TcpListener listener;
    listener.listen("127.0.0.1", 0);
    platform::TcpSocket writer;
    writer.connectBlocking("127.0.0.1", listener.port(), 5000);
    listener.waitAcceptable(5000);
    std::unique_ptr<platform::TcpSocket> reader = listener.accept();
    const std::string frame = framed(payload);
    const size_t total = frame.size() * frames;
    auto start = Clock::now();
    std::thread readThread([&] {
        std::vector<char> buf(1 << 20); // one buffer, read into again and again
        size_t have = 0;
        while (have < total) {
            reader->waitReadable(1000);
            platform::ReadResult r = reader->readInto(buf.data(), buf.size());
            have += r.read;
            if (r.closed || r.error)
                break;
        }
    });
    for (size_t i = 0; i < frames; ++i)
        writer.writeAll(frame.data(), frame.size(), 10000);
    readThread.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void linkVersusPlain(benchmark::State& state) {
    const size_t payload = static_cast<size_t>(state.range(0));
    const size_t frames = static_cast<size_t>(state.range(1));
    const bool fromOtherThread = state.range(2) != 0;
    double link = 0, plain = 0;
    for (auto _ : state) {
        double l = runLink(payload, frames, fromOtherThread);
        double p = runPlain(payload, frames);
        state.SetIterationTime(l);
        link += l;
        plain += p;
    }
    const double n = static_cast<double>(frames) * static_cast<double>(state.iterations());
    state.counters["link_fps"] = n / link;
    state.counters["plain_fps"] = n / plain;
    state.counters["ratio"] = plain / link;
    state.SetItemsProcessed(static_cast<int64_t>(n));
    state.SetBytesProcessed(static_cast<int64_t>(n * static_cast<double>(payload + 4)));
}

} // namespace

// Each repetition measures both in the same run; the median of five is reported. The third
// argument: 1 when the frames are sent from a thread other than the client's loop.
BENCHMARK(linkVersusPlain)
    ->Args({64, 200000, 0})
    ->Args({64 * 1024, 4000, 0})
    ->Args({64 * 1024, 4000, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
