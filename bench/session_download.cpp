// A configuration download of 100,000 contacts decoded by the multi-session client into owner
// events, beside a plain framed TCP client that receives the same frames without decoding
// them (the limit). The frames are those the simulated server sends; they are captured once
// and replayed from a plain socket, so both receivers see the same bytes at the same pace.
// Counters: records_per_s (the client), raw_records_per_s (the same frames undecoded),
// ratio = client time / raw time over warm downloads of both, and cdssim_records_per_s (the whole road
// through the simulated server, which builds the pages as it goes).
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "cdssim/simulator.h"
#include "platform/net.h"
#include "serverlink/message_frame.h"
#include "serverlink/records/qdx_requests.h"
#include "serverlink/session/vel_multi_session.h"

using namespace serverlink;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kContacts = 100'000;

class TDownloadSession : public TQDXVelMultiSession {
public:
    using TQDXVelMultiSession::TQDXVelMultiSession;
    int32_t Download(int32_t count) {
        const int32_t id = NextInvokeID();
        return SendRequest(encodeRequest(qdxrequest::Configuration, id,
                                         TConfigurationReq{cdssim::tabletype::Contacts, "", count}),
                           TPrecondition::Connected);
    }
};

struct TWait {
    std::mutex m;
    std::condition_variable cv;
    bool flag = false;
    void set() {
        std::lock_guard<std::mutex> l(m);
        flag = true;
        cv.notify_all();
    }
    bool wait(int ms = 60'000) {
        std::unique_lock<std::mutex> l(m);
        bool ok = cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return flag; });
        flag = false;
        return ok;
    }
};

cdssim::TSimulator& simulator() {
    static platform::LoopThread thread("bench-cdssim");
    static cdssim::TSimulator* sim = [] {
        cdssim::TSite site;
        cdssim::addGeneratedContacts(site, kContacts);
        auto* s = new cdssim::TSimulator(std::move(site), &thread.loop());
        s->Start(0);
        return s;
    }();
    return *sim;
}

// Seconds for one download through the multi-session client; `records` gets the rows seen.
double viaSession(size_t& records) {
    platform::LoopThread loop("bench-session");
    std::unique_ptr<TDownloadSession> session;
    TWait connected, done;
    size_t rows = 0;
    loop.loop().invoke([&] {
        session = std::make_unique<TDownloadSession>();
        session->SetOnQDXClientEvent([&](TQDXVelMultiSession& s, int32_t n) {
            if (n == 1 && s.Connected())
                connected.set();
            else if (n == 17 && s.EventType() == 14)
                ++rows;
            else if (n == 17 && s.EventType() == 101)
                done.set();
        });
        session->Connect(2, "127.0.0.1", simulator().Port());
    });
    connected.wait();
    const auto t0 = Clock::now();
    loop.loop().invoke([&] { session->Download(static_cast<int32_t>(kContacts)); });
    done.wait();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    records = rows;
    loop.loop().invoke([&] { session.reset(); });
    return s;
}

// The framed bytes of one download, as the simulated server sends them.
const std::string& capturedFrames() {
    static const std::string frames = [] {
        platform::LoopThread loop("bench-capture");
        std::unique_ptr<TGenericIPClient> client;
        TWait connected, done;
        std::string all;
        loop.loop().invoke([&] {
            client = std::make_unique<TGenericIPClient>();
            client->SetReadMessageFormatType(TMessageFormatType::mftDWORD);
            client->SetWriteMessageFormatType(TMessageFormatType::mftDWORD);
            client->SetOnConnectionInfo([&](TGenericIPClient&, TConnectionNotify i) {
                if (i == TConnectionNotify::ciConnected)
                    connected.set();
            });
            client->SetOnReceive([&](TGenericIPClient&, const char* d, size_t n) {
                appendFrame(all, TMessageFormatType::mftDWORD, 4, d, n);
                if (n >= 8 && static_cast<uint8_t>(d[n - 8]) == qdxcode::ConfigurationEnd && d[n - 7] == 0)
                    done.set();
            });
            client->Connect(2, "127.0.0.1", simulator().Port());
        });
        connected.wait();
        const std::string req = encodeRequest(
            qdxrequest::Configuration, 1,
            TConfigurationReq{cdssim::tabletype::Contacts, "", static_cast<int32_t>(kContacts)});
        client->Send(req.data(), req.size());
        done.wait();
        loop.loop().invoke([&] { client.reset(); });
        return all;
    }();
    return frames;
}

// Seconds from the first byte written to the end of the download seen by the receiver that
// `attach` connects to the given port on the loop; `finished` is set by that receiver.
double replay(const std::function<void(platform::EventLoop&, uint16_t)>& attach,
              const std::function<void()>& detach, TWait& connected, TWait& finished) {
    const std::string& frames = capturedFrames();
    platform::TcpListener listener;
    listener.listen("127.0.0.1", 0);
    platform::LoopThread loop("bench-replay");
    loop.loop().invoke([&] { attach(loop.loop(), listener.port()); });
    listener.waitAcceptable(10'000);
    auto peer = listener.accept();
    connected.wait();
    const auto t0 = Clock::now();
    peer->writeAll(frames.data(), frames.size(), 60'000);
    finished.wait();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    loop.loop().invoke(detach);
    return s;
}

double replayToSession(size_t& records) {
    std::unique_ptr<TQDXVelMultiSession> session;
    TWait connected, done;
    size_t rows = 0;
    double s = replay(
        [&](platform::EventLoop& loop, uint16_t port) {
            session = std::make_unique<TQDXVelMultiSession>(&loop);
            session->SetOnQDXClientEvent([&](TQDXVelMultiSession& m, int32_t n) {
                if (n == 1 && m.Connected())
                    connected.set();
                else if (n == 17 && m.EventType() == 14)
                    ++rows;
                else if (n == 17 && m.EventType() == 101)
                    done.set();
            });
            session->Connect(2, "127.0.0.1", port);
        },
        [&] { session.reset(); }, connected, done);
    records = rows;
    return s;
}

double replayToRawClient() {
    std::unique_ptr<TGenericIPClient> client;
    TWait connected, done;
    return replay(
        [&](platform::EventLoop& loop, uint16_t port) {
            client = std::make_unique<TGenericIPClient>(&loop);
            client->SetReadMessageFormatType(TMessageFormatType::mftDWORD);
            client->SetWriteMessageFormatType(TMessageFormatType::mftDWORD);
            client->SetOnConnectionInfo([&](TGenericIPClient&, TConnectionNotify i) {
                if (i == TConnectionNotify::ciConnected)
                    connected.set();
            });
            client->SetOnReceive([&](TGenericIPClient&, const char* d, size_t n) {
                if (n >= 8 && static_cast<uint8_t>(d[n - 8]) == qdxcode::ConfigurationEnd && d[n - 7] == 0)
                    done.set();
            });
            client->Connect(2, "127.0.0.1", port);
        },
        [&] { client.reset(); }, connected, done);
}

void BM_ContactDownload(benchmark::State& state) {
    capturedFrames();
    double sessionSeconds = 0, rawSeconds = 0, endToEnd = 0;
    size_t records = 0, viaServer = 0;
    // The ratio is of warm downloads, as its limit's are: one of each first, not counted; then
    // the two side by side, so that a change of load meets both.
    replayToSession(records);
    replayToRawClient();
    for (auto _ : state) {
        sessionSeconds += replayToSession(records);
        rawSeconds += replayToRawClient();
        endToEnd += viaSession(viaServer);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["records"] = static_cast<double>(records);
    state.counters["records_per_s"] = kContacts / (sessionSeconds / n);
    state.counters["raw_records_per_s"] = kContacts / (rawSeconds / n);
    state.counters["ratio"] = sessionSeconds / rawSeconds;
    state.counters["cdssim_records_per_s"] = kContacts / (endToEnd / n);
}

} // namespace

BENCHMARK(BM_ContactDownload)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
