#include <gtest/gtest.h>

#include <sys/socket.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "serverlink/tcp_client.h"
#include "test_support.h"

namespace serverlink {
namespace {

using testing::dwordFrame;
using testing::numbered;
using testing::Recorder;

// A client living on its own loop thread, and a raw peer the test drives directly.
class TcpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(listener.listen("127.0.0.1", 0));
        loop().invoke([&] { client = std::make_unique<TGenericIPClient>(); });
        client->SetReadMessageFormatType(TMessageFormatType::mftDWORD);
        client->SetWriteMessageFormatType(TMessageFormatType::mftDWORD);
        client->SetOnReceive([this](TGenericIPClient&, const char* d, size_t n) {
            std::lock_guard<std::mutex> l(mutex);
            received.emplace_back(d, n);
            events.add("receive");
        });
        client->SetOnConnectionInfo(
            [this](TGenericIPClient&, TConnectionNotify i) { events.add(connectionNotifyName(i)); });
        client->SetOnError([this](TGenericIPClient&, TErrorEvent e) { events.add(errorEventName(e)); });
        client->SetOnTrace([this](TGenericIPClient&, const std::string& t) { traces.add(t); });
    }
    void TearDown() override {
        loop().invoke([&] { client.reset(); });
    }
    platform::EventLoop& loop() { return thread.loop(); }

    // Connects by address and accepts on the peer side.
    void connectPeer() {
        ASSERT_EQ(client->Connect(2, "127.0.0.1", listener.port()), 0);
        ASSERT_TRUE(listener.waitAcceptable(5000));
        peer = listener.accept();
        ASSERT_TRUE(peer);
        ASSERT_TRUE(events.waitCount("ciConnected", 1));
    }
    // Sends from the loop thread, where a send goes straight to the socket when it can.
    bool sendOnLoop(const std::string& m) {
        bool ok = false;
        loop().invoke([&] { ok = client->Send(m.data(), m.size()); });
        return ok;
    }
    bool sendOnLoopText(const char* text) { return sendOnLoop(text); }
    std::vector<std::string> messages() {
        std::lock_guard<std::mutex> l(mutex);
        return received;
    }

    platform::LoopThread thread{"client-test"};
    std::unique_ptr<TGenericIPClient> client;
    platform::TcpListener listener;
    std::unique_ptr<platform::TcpSocket> peer;
    Recorder events, traces;
    std::mutex mutex;
    std::vector<std::string> received;
};

TEST_F(TcpClientTest, ConnectResults) {
    EXPECT_EQ(client->Connect(2, "", 1), 1);
    EXPECT_EQ(client->Connect(1, "no-such-host.invalid", 1), 2);
    EXPECT_EQ(client->Connect(2, "not.an.address", 1), 1);
    // By name: the looked-up address is kept as the dotted address.
    ASSERT_EQ(client->Connect(1, "localhost", listener.port()), 0);
    ASSERT_TRUE(events.waitCount("ciConnected", 1));
    EXPECT_EQ(client->MachineAddress(), "127.0.0.1");
    EXPECT_EQ(client->HostName(), "localhost");
    EXPECT_EQ(client->MachinePort(), listener.port());
    EXPECT_EQ(client->Connect(2, "127.0.0.1", 9), 0);
    EXPECT_TRUE(traces.containsPrefix("GenIPC.Connect, Out, Result:AlreadyActive"));
    EXPECT_TRUE(traces.containsPrefix("GenIPC.Connect, Property, ReadMessageFormatType:mftDWORD"));
    EXPECT_EQ(client->MachinePort(), listener.port());
}

TEST_F(TcpClientTest, TracesTheLinkWithItsOwnTexts) {
    connectPeer();
    const std::string at = "IP:127.0.0.1:" + std::to_string(listener.port());
    std::string back = dwordFrame("hello");
    ASSERT_FALSE(peer->writeAll(back.data(), back.size(), 5000));
    ASSERT_TRUE(events.waitCount("receive", 1));
    ASSERT_EQ(sendOnLoopText("abc"), true);
    EXPECT_EQ(client->Disconnect(), 0);
    for (const std::string& t : std::vector<std::string>{
             "GenIPC.Connect, In", "GenIPC.Connect, Property, MachineAddress:127.0.0.1",
             "GenIPC.Connect, Property, AddressType:2",
             "GenIPC.Connect, Property, ConnectionType:cctNonBlocking",
             "GenIPC.Connect, Property, WriteMessageFormatSize:4",
             "GenIPC.Connect, Property, ConnectionTimeout:2000", "GenIPC.Connect, Out, Result:0",
             "GenIPC.ConnectEvent, In, " + at, "GenIPC.ConnectEvent, Notify(ciConnected), " + at,
             "GenIPC.ReceivedEM, Notify([Ptr],5 ), " + at, "GenIPC.Send, In, " + at + ", Sz:3",
             "GenIPC.Send, Send, " + at + ", DSz:7, SSz:7", "GenIPC.Send, Out, " + at + ", Result:True",
             "GenIPC.Disconnect, In", "GenIPC.Disconnect, SocketAssigned",
             "GenIPC.DisconnectEvent, Notify(ciDisconnected), " + at, "GenIPC.Disconnect, Out, Result:0"})
        EXPECT_EQ(traces.count(t), 1u) << t;
}

TEST_F(TcpClientTest, FailedConnectReportsOnlyTheError) {
    platform::TcpListener closed;
    ASSERT_FALSE(closed.listen("127.0.0.1", 0));
    uint16_t port = closed.port();
    closed.close();
    ASSERT_EQ(client->Connect(2, "127.0.0.1", port), 0);
    ASSERT_TRUE(events.waitCount("eeConnect", 1));
    EXPECT_TRUE(traces.waitFor([](auto& t) {
        for (auto& s : t)
            if (s.rfind("GenIPC.DisconnectEvent, Close.Socket", 0) == 0)
                return true;
        return false;
    }));
    EXPECT_EQ(events.events(), std::vector<std::string>{"eeConnect"});
    EXPECT_EQ(client->MachineAddress(), "");
    bool active = true;
    loop().invoke([&] { active = client->Active(); }); // the socket is the loop thread's
    EXPECT_FALSE(active);
}

// A link made where no loop runs, and given none, has nothing to run on: it is refused by name.
TEST(TcpLinkLoop, ALinkMadeWithoutALoopIsRefused) {
    std::string refused;
    std::thread([&refused] {
        try {
            TGenericIPClient client;
        } catch (const std::logic_error& e) {
            refused = e.what();
        }
    }).join();
    EXPECT_EQ(refused, "TGenericIPClient needs an event loop on the creating thread");
}

TEST_F(TcpClientTest, SendBeforeConnectIsRefused) {
    EXPECT_FALSE(client->Send("x", 1));
    EXPECT_TRUE(traces.containsPrefix("GenIPC.Send, Error, IP::0, Error:NotConnected"));
}

TEST_F(TcpClientTest, WritesEachFrameKindByteForByte) {
    connectPeer();
    client->SetWriteMessageFormatType(TMessageFormatType::mftCHAR);
    client->SetWriteMessageFormatSize(4);
    std::string p27(27, 'k');
    ASSERT_TRUE(client->Send(p27.data(), p27.size()));
    client->SetWriteMessageFormatType(TMessageFormatType::mftDWORD);
    ASSERT_TRUE(client->Send(p27.data(), p27.size()));
    client->SetWriteMessageFormatType(TMessageFormatType::mftNone);
    ASSERT_TRUE(client->Send("raw", 3));
    // A length wider than the field is refused rather than cut.
    client->SetWriteMessageFormatType(TMessageFormatType::mftCHAR);
    client->SetWriteMessageFormatSize(2);
    std::string p100(100, 'z');
    EXPECT_FALSE(client->Send(p100.data(), p100.size()));
    std::string expected = "0027" + p27 + std::string("\x1B\x00\x00\x00", 4) + p27 + "raw";
    EXPECT_EQ(testing::readExactly(*peer, expected.size()), expected);
}

TEST_F(TcpClientTest, ReceivesSplitAndJoinedFramesInOrder) {
    connectPeer();
    std::string a = dwordFrame(numbered(1, 27)), b = dwordFrame(""), c = dwordFrame(numbered(3, 70000));
    std::string stream = a + b + c;
    // First piece ends two bytes into the third frame's length field.
    size_t cut1 = a.size() + b.size() + 2;
    ASSERT_FALSE(peer->writeAll(stream.data(), cut1, 5000));
    ASSERT_TRUE(events.waitCount("receive", 2));
    ASSERT_FALSE(peer->writeAll(stream.data() + cut1, 1000, 5000));
    ASSERT_FALSE(peer->writeAll(stream.data() + cut1 + 1000, stream.size() - cut1 - 1000, 5000));
    ASSERT_TRUE(events.waitCount("receive", 3));
    EXPECT_EQ(messages(), (std::vector<std::string>{numbered(1, 27), "", numbered(3, 70000)}));
}

TEST_F(TcpClientTest, QueuesWhatWouldBlockAndWritesItInOrder) {
    connectPeer();
    // Fill the socket until a send would block; that one and all later ones wait in the queue.
    uint32_t n = 0;
    const size_t size = 64 * 1024;
    while (client->OutputState() != TConnectionOutputState::cosOffline && n < 10000) {
        ASSERT_TRUE(sendOnLoop(numbered(n++, size)));
    }
    ASSERT_EQ(client->OutputState(), TConnectionOutputState::cosOffline);
    EXPECT_TRUE(traces.containsPrefix("GenIPC.Send, Error, IP:127.0.0.1:"));
    // Sends from another thread join the same queue behind them.
    std::thread other([&] {
        for (int i = 0; i < 50; ++i) {
            std::string m = numbered(n + i, 100);
            EXPECT_TRUE(client->Send(m.data(), m.size()));
        }
    });
    other.join();
    EXPECT_GT(client->OfflineCount(), 0u);
    // A slow reader: everything arrives whole and in order.
    for (uint32_t i = 0; i < n; ++i) {
        std::string got = testing::readExactly(*peer, 4 + size);
        ASSERT_EQ(got, dwordFrame(numbered(i, size))) << "message " << i;
    }
    for (uint32_t i = 0; i < 50; ++i)
        ASSERT_EQ(testing::readExactly(*peer, 104), dwordFrame(numbered(n + i, 100)));
    EXPECT_TRUE(
        testing::eventually([&] { return client->OutputState() == TConnectionOutputState::cosInline; }));
    EXPECT_EQ(client->OfflineCount(), 0u);
    EXPECT_TRUE(traces.containsPrefix("GenIPC.Write, cosInline, IP:127.0.0.1:"));
}

// Reads one dword frame from the peer; empty when none came whole in time.
std::string readFrame(platform::TcpSocket& peer) {
    const std::string head = testing::readExactly(peer, 4);
    if (head.size() < 4)
        return {};
    uint32_t size = 0;
    for (int i = 3; i >= 0; --i)
        size = size << 8 | static_cast<unsigned char>(head[static_cast<size_t>(i)]);
    return testing::readExactly(peer, size);
}

TEST_F(TcpClientTest, SendsFromOtherThreadsWriteStraightToTheSocketAndKeepTheirOrder) {
    connectPeer();
    const int small = 64 * 1024;
    ::setsockopt(peer->fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // The loop thread is kept busy: what reaches the peer meanwhile was written by the sender.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> holding;
    loop().post([&holding, released] {
        holding.set_value();
        released.wait_for(std::chrono::seconds(20));
    });
    holding.get_future().wait();
    const std::string first = numbered(1, 100);
    ASSERT_TRUE(client->Send(first.data(), first.size()));
    EXPECT_EQ(testing::readExactly(*peer, 104, 3000), dwordFrame(first));
    EXPECT_EQ(client->OfflineCount(), 0u);
    // A frame larger than the socket takes (the peer's receive buffer kept small): its unsent rest waits at
    // the head of the queue, ahead of every later frame, and the written part is already on its way.
    std::string big = numbered(2, 1000);
    big.resize(8u << 20, 'b');
    ASSERT_TRUE(client->Send(big.data(), big.size()));
    EXPECT_EQ(client->OutputState(), TConnectionOutputState::cosOffline);
    EXPECT_EQ(client->OfflineCount(), 1u);
    const std::string third = numbered(3, 100);
    ASSERT_TRUE(client->Send(third.data(), third.size()));
    EXPECT_EQ(client->OfflineCount(), 2u);
    EXPECT_EQ(testing::readExactly(*peer, 64 * 1024, 3000).size(), 64u * 1024);
    release.set_value();
    std::string rest = testing::readExactly(*peer, 4 + big.size() - 64 * 1024);
    EXPECT_TRUE(std::string_view(rest) == std::string_view(big).substr(64 * 1024 - 4))
        << "the large frame came back cut or mixed";
    EXPECT_EQ(readFrame(*peer), third);

    // Senders on two threads and the loop at once, the queue filling and draining under them: each
    // frame arrives whole and each sender's frames in their order.
    constexpr uint32_t kSenders = 3, kFrames = 100;
    auto send = [&](uint32_t sender) {
        for (uint32_t i = 0; i < kFrames; ++i) {
            const std::string m = numbered(sender * 1000 + i, 100 + (i * 7919) % 30000);
            EXPECT_TRUE(client->Send(m.data(), m.size()));
        }
    };
    std::thread a(send, 0), b(send, 1);
    loop().post([&] { send(2); });
    uint32_t next[kSenders] = {};
    std::string fault;
    for (uint32_t n = 0; n < kSenders * kFrames && fault.empty(); ++n) {
        const std::string got = readFrame(*peer);
        const uint32_t id =
            got.size() < 4 ? 0 : static_cast<unsigned char>(got[0]) | static_cast<unsigned char>(got[1]) << 8;
        const uint32_t sender = id / 1000, i = id % 1000;
        if (got.size() < 4 || sender >= kSenders)
            fault = "frame " + std::to_string(n) + " missing or foreign";
        else if (i != next[sender]++)
            fault = "sender " + std::to_string(sender) + " out of order at " + std::to_string(i);
        else if (got != numbered(id, got.size()))
            fault = "frame " + std::to_string(id) + " mixed";
    }
    a.join();
    b.join();
    loop().invoke([] {}); // the loop's sender is done too
    EXPECT_EQ(fault, "");
    EXPECT_TRUE(
        testing::eventually([&] { return client->OutputState() == TConnectionOutputState::cosInline; }));
}

TEST_F(TcpClientTest, OfflineQueueHasACap) {
    client->SetMaxQueuedBytes(256 * 1024);
    connectPeer();
    std::string m(64 * 1024, 'm');
    int refused = 0;
    for (int i = 0; i < 2000 && refused == 0; ++i)
        refused += !sendOnLoop(m);
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(traces.containsPrefix("GenIPC.Send, Error, IP:127.0.0.1:"));
    EXPECT_LE(client->OfflineCount(), 4u);
}

TEST_F(TcpClientTest, DisconnectReportsOnceAndPeerCloseIsALoss) {
    connectPeer();
    EXPECT_EQ(client->Disconnect(), 0);
    EXPECT_EQ(events.count("ciDisconnected"), 1u); // reported before Disconnect returned
    EXPECT_EQ(client->Disconnect(), 1);
    EXPECT_TRUE(testing::readsEnd(*peer));

    peer.reset();
    connectPeer();
    // The peer vanishes in the middle of a frame: nothing is handed on, the link is lost.
    std::string half = dwordFrame(std::string(100, 'h')).substr(0, 50);
    ASSERT_FALSE(peer->writeAll(half.data(), half.size(), 5000));
    peer->close();
    ASSERT_TRUE(events.waitCount("ciConnectionLost", 1));
    EXPECT_EQ(events.count("receive"), 0u);
    EXPECT_EQ(events.count("ciDisconnected"), 1u);
    EXPECT_FALSE(client->Connected());
}

TEST_F(TcpClientTest, QueuedSendThatFailsIsReported) {
    connectPeer();
    std::string m(64 * 1024, 'q');
    for (int i = 0; i < 10000 && client->OutputState() != TConnectionOutputState::cosOffline; ++i)
        ASSERT_TRUE(sendOnLoop(m));
    // The peer resets the connection with messages still queued.
    linger lg{1, 0};
    ::setsockopt(peer->fd(), SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    peer->close();
    ASSERT_TRUE(events.waitCount("ciConnectionLost", 1));
    auto ev = events.events();
    EXPECT_TRUE(std::find(ev.begin(), ev.end(), "eeSend") != ev.end() ||
                std::find(ev.begin(), ev.end(), "eeDisconnect") != ev.end());
    EXPECT_EQ(client->OfflineCount(), 0u);
}

TEST_F(TcpClientTest, BlockingModeConnectsAndSendsBeforeReturning) {
    client->SetConnectionType(TConnectionType::cctBlocking);
    ASSERT_EQ(client->Connect(2, "127.0.0.1", listener.port()), 0);
    EXPECT_EQ(events.count("ciConnected"), 1u);
    ASSERT_TRUE(listener.waitAcceptable(5000));
    peer = listener.accept();
    ASSERT_TRUE(client->Send("abc", 3));
    EXPECT_EQ(testing::readExactly(*peer, 7), dwordFrame("abc"));
    std::string back = dwordFrame("reply");
    ASSERT_FALSE(peer->writeAll(back.data(), back.size(), 5000));
    ASSERT_TRUE(events.waitCount("receive", 1));
    EXPECT_EQ(messages(), std::vector<std::string>{"reply"});
    client->Disconnect();

    platform::TcpListener closed;
    ASSERT_FALSE(closed.listen("127.0.0.1", 0));
    uint16_t port = closed.port();
    closed.close();
    EXPECT_EQ(client->Connect(2, "127.0.0.1", port), 1);
    EXPECT_EQ(events.count("eeConnect"), 1u);
}

} // namespace
} // namespace serverlink
