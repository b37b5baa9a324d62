// A voice-processing client of our own that speaks framed TCP to the running voice server, and
// the fixture that starts the server over the real CT driver on the simulated switch (with the
// extra line "Agent" 3001), on a manual clock that the test moves. Shared by the request tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/net.h"
#include "platform/thread.h"
#include "serverlink/records/record_reader.h"
#include "serverlink/records/record_writer.h"
#include "serverlink/tcp_client.h"
#include "voiceserver/data/voice_database.h"
#include "voiceserver/protocol/vp_protocol.h"

namespace voicehub_testing {

using namespace voiceserver;
using serverlink::TRecordReader;
using serverlink::TRecordWriter;

inline std::string Request(int32_t code, int32_t invoke, size_t size = 12, const std::string& text = {}) {
    TRecordWriter w(size);
    w.i32(0, code);
    w.i32(4, invoke);
    if (!text.empty())
        w.text(12, 41, 40, text);
    return w.take();
}

inline std::string RegisterRequest(int32_t invoke, const std::string& name) {
    return EncodeVPRegisterRequest(invoke, name);
}

// A ping for the server at `address`:`port`; the server answers it as it reads it when it is its own.
inline std::string PingRequest(const std::string& address, uint16_t port) {
    TRecordWriter ping(48);
    ping.i32(4, 30);
    ping.text(12, 33, 32, address);
    ping.u16(46, port);
    return ping.take();
}
// The address a ping names the server on this machine by.
inline std::string OwnAddress() {
    const std::vector<std::string> own = platform::resolveHost(platform::localHostName());
    return own.empty() ? "127.0.0.1" : own.front();
}

// One received record, as far as these tests read it.
struct Record {
    int32_t Code = 0, Invoke = 0, Class = 0, Value = 0; // Value: the int32 at 12 (reason, state)
    std::string Text;                                   // the text at 12
    std::string Bytes;
};

// A voice-processing client of our own on the framed TCP client.
class TestClient {
public:
    // The client lives on its own loop: made, connected and freed there.
    explicit TestClient(uint16_t port) {
        loop_.loop().invoke([this, port] {
            client_ = std::make_unique<serverlink::TGenericIPClient>(&loop_.loop());
            client_->SetReadMessageFormatType(serverlink::TMessageFormatType::mftDWORD);
            client_->SetWriteMessageFormatType(serverlink::TMessageFormatType::mftDWORD);
            client_->SetOnReceive([this](serverlink::TGenericIPClient&, const char* data, size_t size) {
                Record r;
                r.Bytes.assign(data, size);
                const TRecordReader rd(r.Bytes);
                r.Code = rd.i32(0);
                r.Invoke = rd.i32(4);
                r.Class = rd.i32(8);
                if (rd.has(12, 4))
                    r.Value = rd.i32(12);
                if (rd.has(12, 41))
                    rd.text(12, 41, 40, r.Text);
                std::lock_guard g(mutex_);
                records_.push_back(std::move(r));
            });
            client_->SetOnConnectionInfo(
                [this](serverlink::TGenericIPClient&, serverlink::TConnectionNotify info) {
                    connected_ = info == serverlink::TConnectionNotify::ciConnected;
                    if (info == serverlink::TConnectionNotify::ciDisconnected ||
                        info == serverlink::TConnectionNotify::ciConnectionLost)
                        closed_ = true;
                });
            client_->Connect(2, "127.0.0.1", port);
        });
    }
    ~TestClient() {
        loop_.loop().invoke([this] { client_.reset(); });
    }
    void send(const std::string& payload) { client_->Send(payload.data(), payload.size()); }
    std::vector<Record> records() {
        std::lock_guard g(mutex_);
        return records_;
    }
    void clear() {
        std::lock_guard g(mutex_);
        records_.clear();
    }
    bool connected() const { return connected_; }
    bool closed() const { return closed_; }

private:
    platform::LoopThread loop_{"vp client"};
    std::mutex mutex_;
    std::vector<Record> records_;
    std::atomic<bool> connected_{false}, closed_{false};
    std::unique_ptr<serverlink::TGenericIPClient> client_;
};

class VPSessionTest : public voicehub_testing::EngineFixture {
protected:
    VPSessionTest() : EngineFixture("vpsessions", {"line add name=\"Agent\" addresses=3001"}) {
        reg->writeDword("Port Allocation Delay Miliseconds", 0);
    }
    ~VPSessionTest() override { clients.clear(); }

    TDBInfo& db() { return *ctx.MainServiceObject->VoiceServer->Database(); }
    // What `f` gives on the engine thread, where the voice objects live.
    template <class F> auto engineValue(F f) {
        decltype(f()) result{};
        TProcessThread* engine = ctx.MainServiceObject->VoiceServer->Engine();
        whileStepping([&] { engine->Loop()->invoke([&] { result = f(); }, std::chrono::seconds(20)); });
        return result;
    }
    // Starts the service and waits for both static ports to be monitored.
    void Start() {
        ASSERT_TRUE(ServiceStart(ctx));
        WaitRunning();
    }
    void WaitRunning() {
        ASSERT_TRUE(advanceUntil(
            [&] { return ctx.MainServiceObject->Status() == TEngineStatus::vhbssRunning; }, 5000))
            << "status " << static_cast<int>(ctx.MainServiceObject->Status());
        ASSERT_TRUE(advanceUntil(
            [&] { return onEngine([](TProcessThread& e) { return e.Server() && e.Server()->Listening(); }); },
            1000));
        ASSERT_TRUE(advanceUntil(
            [&] { return engineValue([&] { return db().VoicePorts.MonitoredCount() == 2; }); }, 3000));
    }
    TestClient& Connect() {
        clients.push_back(std::make_unique<TestClient>(portNo));
        TestClient& c = *clients.back();
        EXPECT_TRUE(advanceUntil([&] { return c.connected(); }, 2000));
        // The engine has its client entry once the connection is reported.
        EXPECT_TRUE(advanceUntil(
            [&] {
                return engineValue([&] { return db().Clients.Count() == static_cast<int>(clients.size()); });
            },
            2000));
        return c;
    }
    // Sends the payload and waits for the `n` records it gives; returns what came. What a request
    // must not give is looked for after a later request's answer (Settled), which the server
    // sends after it, never after a wait.
    std::vector<Record> Ask(TestClient& c, const std::string& payload, size_t n) {
        c.clear();
        c.send(payload);
        advanceUntil([&] { return c.records().size() >= n; }, 3000);
        return c.records();
    }
    std::string OwnPing() { return PingRequest(OwnAddress(), portNo); }
    // The records the client got (since its last clear) before the answer to a ping sent now: all
    // that was sent to it before the ping was read. The clock stands still meanwhile.
    std::vector<Record> Settled(TestClient& c) {
        c.send(OwnPing());
        const auto answered = [&] {
            const std::vector<Record> rs = c.records();
            return std::any_of(rs.begin(), rs.end(), [](const Record& r) { return r.Code == 0; });
        };
        EXPECT_TRUE(platform::EventLoop::waitServing(answered, std::chrono::seconds(30)))
            << "the ping was not answered";
        std::vector<Record> rs = c.records();
        rs.erase(std::find_if(rs.begin(), rs.end(), [](const Record& r) { return r.Code == 0; }), rs.end());
        return rs;
    }
    static std::vector<int32_t> Codes(const std::vector<Record>& rs) {
        std::vector<int32_t> codes;
        for (const Record& r : rs)
            codes.push_back(r.Code);
        return codes;
    }
    TestClient& Registered(const std::string& name) {
        TestClient& c = Connect();
        EXPECT_EQ(Codes(Ask(c, RegisterRequest(1, name), 2)), (std::vector<int32_t>{100, 104}));
        return c;
    }
    TPortCall* ActiveCall(const std::string& device) {
        const int i = db().VoicePorts.Find(device);
        return i < 0 ? nullptr : db().VoicePorts.Port(i)->ActiveCall;
    }
    TVPort& dynamicPort() { return *db().VoicePorts.DynamicPorts().Item(0); }
    uint32_t ActiveCallEvent(const std::string& port) {
        return engineValue([&] {
            TPortCall* c = ActiveCall(port);
            return c ? c->LastEvent : 0u;
        });
    }

    std::vector<std::unique_ptr<TestClient>> clients;
};

constexpr uint32_t kRinging = 4, kConnected = 16;

} // namespace voicehub_testing
