// Memory one TGenericIPServer spends per idle connection: 1,000 connections held open by a
// child process (so that only the server's side is counted in this process).
// Counters: heap_per_conn (bytes of heap in use) and rss_per_conn (resident bytes); kernel
// socket buffers are not included.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "serverlink/tcp_server.h"

using namespace serverlink;

namespace {

constexpr int kConnections = 1000;

size_t heapInUse() {
    return mallinfo2().uordblks;
}
size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// Child: connects `kConnections` sockets to the port read from `in`, says so on `out`, holds them
// until `in` closes.
[[noreturn]] void holdConnections(int in, int out) {
    uint16_t port = 0;
    if (::read(in, &port, sizeof port) != sizeof port)
        ::_exit(1);
    std::vector<std::unique_ptr<platform::TcpSocket>> held;
    for (int i = 0; i < kConnections; ++i) {
        auto s = std::make_unique<platform::TcpSocket>();
        if (!s->connectBlocking("127.0.0.1", port, 5000))
            held.push_back(std::move(s));
    }
    char done = 1;
    (void)!::write(out, &done, 1);
    char c;
    while (::read(in, &c, 1) > 0) {
    }
    ::_exit(0);
}

void idleConnections(benchmark::State& state) {
    for (auto _ : state) {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        pid_t child = ::fork();
        if (child == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            holdConnections(toChild[0], fromChild[1]);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);

        platform::LoopThread loop("bench-idle");
        std::unique_ptr<TGenericIPServer> server;
        loop.loop().invoke([&] {
            server = std::make_unique<TGenericIPServer>();
            server->SetReadMessageFormatType(TMessageFormatType::mftDWORD);
            server->SetWriteMessageFormatType(TMessageFormatType::mftDWORD);
            server->Connect(0);
        });
        malloc_trim(0);
        const size_t heapBefore = heapInUse(), rssBefore = residentBytes();
        uint16_t port = server->ServerPort();
        (void)!::write(toChild[1], &port, sizeof port);
        char done = 0;
        (void)!::read(fromChild[0], &done, 1);
        for (int i = 0; i < 500 && server->ConnectionCount() < kConnections; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int held = server->ConnectionCount();
        const size_t heapAfter = heapInUse(), rssAfter = residentBytes();
        state.counters["connections"] = held;
        state.counters["heap_per_conn"] = held ? double(heapAfter - heapBefore) / held : 0;
        state.counters["rss_per_conn"] = held ? double(rssAfter - rssBefore) / held : 0;

        ::close(toChild[1]);
        ::waitpid(child, nullptr, 0);
        loop.loop().invoke([&] {
            server->Disconnect();
            server.reset();
        });
        ::close(fromChild[0]);
    }
}

} // namespace

BENCHMARK(idleConnections)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
