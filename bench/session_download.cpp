// A configuration download of 100,000 contacts from the simulated server, decoded by the
// multi-session client into owner events, beside a plain framed TCP client that receives the
// same frames from the same server without decoding them (the limit).
// Counters: records_per_s (client), raw_records_per_s (the same frames undecoded), ratio = raw / client.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "cdssim/simulator.h"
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
                rows += s.Records().ContactDetails.ContactReference.size() != 0;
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

// Seconds for the same frames received by a framed client that does not decode them.
double raw() {
    platform::LoopThread loop("bench-raw");
    std::unique_ptr<TGenericIPClient> client;
    TWait connected, done;
    loop.loop().invoke([&] {
        client = std::make_unique<TGenericIPClient>();
        client->SetReadMessageFormatType(TMessageFormatType::mftDWORD);
        client->SetWriteMessageFormatType(TMessageFormatType::mftDWORD);
        client->SetOnConnectionInfo([&](TGenericIPClient&, TConnectionNotify i) {
            if (i == TConnectionNotify::ciConnected)
                connected.set();
        });
        client->SetOnReceive([&](TGenericIPClient&, const char* d, size_t n) {
            // The download ends with a header-only configuration end.
            if (n >= 8 && static_cast<uint8_t>(d[n - 8]) == qdxcode::ConfigurationEnd && d[n - 7] == 0)
                done.set();
        });
        client->Connect(2, "127.0.0.1", simulator().Port());
    });
    connected.wait();
    const std::string req = encodeRequest(
        qdxrequest::Configuration, 1, TConfigurationReq{cdssim::tabletype::Contacts, "", (int32_t)kContacts});
    const auto t0 = Clock::now();
    client->Send(req.data(), req.size());
    done.wait();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    loop.loop().invoke([&] { client.reset(); });
    return s;
}

void BM_ContactDownload(benchmark::State& state) {
    double sessionSeconds = 0, rawSeconds = 0;
    size_t records = 0;
    for (auto _ : state) {
        sessionSeconds += viaSession(records);
        rawSeconds += raw();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["records"] = static_cast<double>(records);
    state.counters["records_per_s"] = kContacts / (sessionSeconds / n);
    state.counters["raw_records_per_s"] = kContacts / (rawSeconds / n);
    state.counters["ratio"] = sessionSeconds / rawSeconds;
}

} // namespace

BENCHMARK(BM_ContactDownload)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
