#include <gtest/gtest.h>

#include <sys/socket.h>

#include <optional>
#include <thread>
#include <unordered_map>

#include "platform/clock.h"
#include "serverlink/tcp_server.h"
#include "test_support.h"

namespace serverlink {
namespace {

using testing::dword;
using testing::dwordFrame;
using testing::numbered;
using testing::Recorder;
using State = TConnectionOutputState;

class TcpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop().invoke([&] {
            server = std::make_unique<TGenericIPServer>();
            loopThread = std::this_thread::get_id();
        });
        server->SetReadMessageFormatType(TMessageFormatType::mftDWORD);
        server->SetWriteMessageFormatType(TMessageFormatType::mftDWORD);
        server->SetOnReceive([this](TGenericIPServer&, TConnectionNode& c, const char* d, size_t n) {
            {
                std::lock_guard<std::mutex> l(mutex);
                received.emplace_back(d, n);
                onLoopThread |= std::this_thread::get_id() == loopThread;
                offLoopThread |= std::this_thread::get_id() != loopThread;
            }
            if (onMessage)
                onMessage(c, std::string(d, n));
            events.add("receive");
        });
        server->SetOnClientInfo([this](TGenericIPServer&, TConnectionNode& c, TConnectionNotify i) {
            if (i == TConnectionNotify::ciConnected) {
                std::lock_guard<std::mutex> l(mutex);
                nodes.push_back(&c);
            } else if (onClosed) {
                onClosed(c);
            }
            events.add(std::string("client:") + connectionNotifyName(i));
        });
        server->SetOnServerInfo([this](TGenericIPServer&, TConnectionNotify i) {
            events.add(std::string("server:") + connectionNotifyName(i));
        });
        server->SetOnRuntimeError([this](TGenericIPServer&, int n, const std::string&, const std::string&) {
            events.add("runtime:" + std::to_string(n));
        });
        server->SetOnTrace([this](const std::string& t) { traces.add(t); });
    }
    void TearDown() override {
        peers.clear();
        loop().invoke([&] { server.reset(); });
    }
    platform::EventLoop& loop() { return thread.loop(); }

    void listen() { ASSERT_TRUE(server->Connect(0)); }
    // A raw peer connected to the server, and the server's connection for it.
    std::pair<platform::TcpSocket*, TConnectionNode*> connectPeer() {
        size_t before = events.count("client:ciConnected");
        auto s = std::make_unique<platform::TcpSocket>();
        EXPECT_FALSE(s->connectBlocking("127.0.0.1", server->ServerPort(), 5000));
        EXPECT_TRUE(events.waitCount("client:ciConnected", before + 1));
        peers.push_back(std::move(s));
        std::lock_guard<std::mutex> l(mutex);
        return {peers.back().get(), nodes.back()};
    }
    std::vector<std::string> messages() {
        std::lock_guard<std::mutex> l(mutex);
        return received;
    }
    // Sends until the connection is blocked (the peer does not read); returns the messages sent.
    std::vector<std::string> fillUntilBlocked(TConnectionNode* c, size_t size) {
        std::vector<std::string> sent;
        while (sent.size() < 2000) {
            if (c->SendState() == State::cosBlocked)
                break;
            std::string m = numbered(static_cast<uint32_t>(sent.size()), size);
            EXPECT_TRUE(server->Send(c, m.data(), m.size()));
            sent.push_back(m);
            testing::eventually([&] { return c->SendState() != State::cosInline; }, 200);
        }
        EXPECT_EQ(c->SendState(), State::cosBlocked);
        return sent;
    }

    // A test's manual clock, when it installs one: it outlives the loop thread, which reads it.
    std::optional<platform::ManualClock> manualClock;
    std::optional<platform::ScopedClock> installedClock;
    platform::LoopThread thread{"server-test"};
    std::unique_ptr<TGenericIPServer> server;
    std::thread::id loopThread;
    std::vector<std::unique_ptr<platform::TcpSocket>> peers;
    Recorder events, traces;
    std::mutex mutex;
    std::vector<std::string> received;
    std::vector<TConnectionNode*> nodes;
    bool onLoopThread = false, offLoopThread = false;
    std::function<void(TConnectionNode&, const std::string&)> onMessage;
    std::function<void(TConnectionNode&)> onClosed;
};

TEST_F(TcpServerTest, ListensAndGivesEachConnectionTheDefaults) {
    server->SetReadMessageFormatType(TMessageFormatType::mftCHAR);
    server->SetReadMessageFormatSize(6);
    server->SetWriteMessageFormatSize(0); // ignored
    listen();
    EXPECT_EQ(events.events(), std::vector<std::string>{"server:ciConnected"});
    EXPECT_NE(server->ServerPort(), 0);
    EXPECT_FALSE(server->ServerAddress().empty());
    EXPECT_TRUE(server->Connect(0)); // already listening
    EXPECT_TRUE(traces.containsPrefix("GenIPS.Connect, Active"));
    auto [peer, c] = connectPeer();
    EXPECT_EQ(c->ReadMessageFormatType(), TMessageFormatType::mftCHAR);
    EXPECT_EQ(c->ReadMessageFormatSize(), 6);
    EXPECT_EQ(c->WriteMessageFormatType(), TMessageFormatType::mftDWORD);
    EXPECT_EQ(c->WriteMessageFormatSize(), 4);
    EXPECT_EQ(c->Address(), "127.0.0.1");
    EXPECT_EQ(c->Port(), peer->localPort());
    EXPECT_EQ(server->ConnectionCount(), 1);
}

TEST_F(TcpServerTest, TracesTheLinkWithItsOwnTexts) {
    listen();
    auto [peer, c] = connectPeer();
    const std::string at = "IPA:127.0.0.1, IPP:" + std::to_string(c->Port());
    std::string m = dwordFrame("hello");
    ASSERT_FALSE(peer->writeAll(m.data(), m.size(), 5000));
    ASSERT_TRUE(events.waitCount("receive", 1));
    ASSERT_TRUE(server->Send(c, "abc", 3));
    ASSERT_EQ(testing::readExactly(*peer, 7), dwordFrame("abc"));
    peer->close();
    ASSERT_TRUE(events.waitCount("client:ciDisconnected", 1));
    ASSERT_TRUE(
        testing::eventually([&] { return traces.containsPrefix("GenIPS.TSend(P), Purge.Actioned"); }));
    const std::string port = std::to_string(server->ServerPort());
    for (const std::string& t : std::vector<std::string>{
             "GenIPS.Connect, In, ListenPort:0", "GenIPS.Connect, Open", "GenIPS.Connect, Out, Result:True",
             "GenIPS.Accept, In, " + at, "GenIPS.Accept, Notify(ciConnected), " + at,
             "GenIPS.URM, Generate(Read), " + at + ", Sz:5", "GenIPS.TRead, Event, " + at + ", Sz:5",
             "GenIPS.Send, In, " + at + ", Sz:3", "GenIPS.TSend(I), Send, " + at + ", DSz:7, SSz:7",
             "GenIPS.ClientDisconnect, Notify(ciDisconnected), " + at,
             "GenIPS.TSend(P), Purge.Actioned, " + at})
        EXPECT_EQ(traces.count(t), 1u) << t;
    // A purge waits while the read thread still hands on a message of the connection.
    EXPECT_GE(traces.count("GenIPS.TSend(P), Purge, " + at), 1u);
}

TEST_F(TcpServerTest, PortInUseFailsWith7006) {
    platform::TcpListener taken;
    ASSERT_FALSE(taken.listen("", 0));
    EXPECT_FALSE(server->Connect(taken.port()));
    EXPECT_EQ(events.count("runtime:7006"), 1u);
    EXPECT_TRUE(traces.containsPrefix("GenIPS.Connect, Out, Result:False"));
}

TEST_F(TcpServerTest, ReceivesSplitAndJoinedFramesOnTheReadThread) {
    listen();
    auto [peer, c] = connectPeer();
    std::string stream =
        dwordFrame("one") + dwordFrame("") + dwordFrame(numbered(3, 100000)) + dwordFrame("four");
    ASSERT_FALSE(peer->writeAll(stream.data(), 9, 5000)); // the first frame and two bytes of the next length
    ASSERT_TRUE(events.waitCount("receive", 1));
    ASSERT_FALSE(peer->writeAll(stream.data() + 9, 5000, 5000));
    ASSERT_FALSE(peer->writeAll(stream.data() + 5009, stream.size() - 5009, 5000));
    ASSERT_TRUE(events.waitCount("receive", 4));
    EXPECT_EQ(messages(), (std::vector<std::string>{"one", "", numbered(3, 100000), "four"}));
    EXPECT_FALSE(onLoopThread);
    (void)c;
}

// Asked to, the loop thread hands each message on as it reads it (a large one from inside its
// receive buffer), and the close still comes after them.
TEST_F(TcpServerTest, ReceivesOnTheLoopThreadWhenAskedAndReportsTheCloseAfter) {
    server->SetReceiveOnLoop(true);
    listen();
    auto [peer, c] = connectPeer();
    std::string stream =
        dwordFrame("one") + dwordFrame("") + dwordFrame(numbered(3, 100000)) + dwordFrame("four");
    ASSERT_FALSE(peer->writeAll(stream.data(), 9, 5000));
    ASSERT_TRUE(events.waitCount("receive", 1));
    ASSERT_FALSE(peer->writeAll(stream.data() + 9, stream.size() - 9 - 4, 5000));
    ASSERT_TRUE(events.waitCount("receive", 3));
    ASSERT_FALSE(peer->writeAll(stream.data() + stream.size() - 4, 4, 5000)); // "four" with its close
    peer->close();
    ASSERT_TRUE(events.waitCount("client:ciDisconnected", 1));
    EXPECT_EQ(messages(), (std::vector<std::string>{"one", "", numbered(3, 100000), "four"}));
    std::lock_guard<std::mutex> l(mutex);
    EXPECT_TRUE(onLoopThread);
    EXPECT_FALSE(offLoopThread);
    (void)c;
}

// A large message goes on inside its receive buffer, and the queue item that carried it is reused
// (keeping that buffer) for later messages: each one read after it still arrives whole.
TEST_F(TcpServerTest, MessagesReadAfterALargeOneWasHandedOnArriveWhole) {
    listen();
    auto [peer, c] = connectPeer();
    const std::vector<std::string> sent = {
        numbered(1, 60000), "two", "three", "four", numbered(5, 40000), "six", numbered(7, 20000), "eight"};
    for (size_t i = 0; i < sent.size(); ++i) {
        const std::string frame = dwordFrame(sent[i]);
        ASSERT_FALSE(peer->writeAll(frame.data(), frame.size(), 5000));
        ASSERT_TRUE(events.waitCount("receive", i + 1)) << i;
    }
    const std::vector<std::string> got = messages();
    ASSERT_EQ(got.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_TRUE(got[i] == sent[i]) << "message " << i << " arrived as " << got[i].size() << " bytes";
    (void)c;
}

TEST_F(TcpServerTest, SkipsAFrameAboveTheLimitAndReadsOn) {
    listen();
    auto [peer, c] = connectPeer();
    const uint32_t big = kMaxMessageSize + 1;
    std::string stream = dword(big) + std::string(big, 'b') + dwordFrame("next");
    ASSERT_FALSE(peer->writeAll(stream.data(), stream.size(), 20000));
    ASSERT_TRUE(events.waitCount("receive", 1));
    EXPECT_EQ(messages(), std::vector<std::string>{"next"});
    EXPECT_TRUE(traces.containsPrefix("GenIPS.URM, Error, IPA:127.0.0.1, IPP:" + std::to_string(c->Port()) +
                                      ", Error:ExceededMaxPacketSize(10485761)"));
}

TEST_F(TcpServerTest, WritesEachFrameKindByteForByte) {
    struct Case {
        TMessageFormatType type;
        int32_t width;
        std::string expected;
    } cases[] = {
        {TMessageFormatType::mftDWORD, 4, std::string("\x05\x00\x00\x00", 4) + "hello"},
        {TMessageFormatType::mftCHAR, 4, "0005hello"},
        {TMessageFormatType::mftCHAR, 9, "000000005hello"},
        {TMessageFormatType::mftNone, 4, "hello"},
    };
    listen();
    for (const auto& k : cases) {
        server->SetWriteMessageFormatType(k.type);
        server->SetWriteMessageFormatSize(k.width);
        auto [peer, c] = connectPeer();
        ASSERT_TRUE(server->Send(c, "hello", 5));
        EXPECT_EQ(testing::readExactly(*peer, k.expected.size()), k.expected) << formatTypeName(k.type);
    }
}

TEST_F(TcpServerTest, JoinsSmallMessagesAndKeepsOrderThroughPartialWrites) {
    listen();
    auto [peer, c] = connectPeer();
    std::vector<std::string> sent = fillUntilBlocked(c, 64 * 1024);
    EXPECT_EQ(c->QueuedItems(), 1); // the unsent rest of the blocked buffer
    // While blocked: three small messages share one buffer, a 9000-byte one gets its own.
    for (int i = 0; i < 3; ++i) {
        std::string m = numbered(1000 + i, 100);
        ASSERT_TRUE(server->Send(c, m.data(), m.size()));
        sent.push_back(m);
    }
    EXPECT_EQ(c->QueuedItems(), 2);
    std::string large = numbered(2000, 9000);
    ASSERT_TRUE(server->Send(c, large.data(), large.size()));
    sent.push_back(large);
    EXPECT_EQ(c->QueuedItems(), 3);
    // A slow reader gets every byte, in order.
    for (size_t i = 0; i < sent.size(); ++i) {
        std::string want = dwordFrame(sent[i]);
        ASSERT_EQ(testing::readExactly(*peer, want.size()), want) << "message " << i;
    }
    EXPECT_TRUE(testing::eventually([c = c] { return c->SendState() == State::cosIdle; }));
    EXPECT_TRUE(traces.containsPrefix("GenIPS.TSend(I), Send, IPA:127.0.0.1"));
}

TEST_F(TcpServerTest, DisposableMessagesGiveWayToABlockedConnection) {
    listen();
    auto [peer, c] = connectPeer();
    std::vector<std::string> sent = fillUntilBlocked(c, 64 * 1024);
    EXPECT_FALSE(server->SendD(c, "late", 4));
    EXPECT_TRUE(traces.containsPrefix("GenIPS.SendD, Disposed, IPA:127.0.0.1"));
    std::string after = "ordinary after";
    ASSERT_TRUE(server->Send(c, after.data(), after.size()));
    sent.push_back(after);
    for (size_t i = 0; i < sent.size(); ++i) {
        std::string want = dwordFrame(sent[i]);
        ASSERT_EQ(testing::readExactly(*peer, want.size()), want) << "message " << i;
    }
    // Queued while the link kept up, a disposable message goes out like any other.
    EXPECT_TRUE(testing::eventually([c = c] { return c->SendState() == State::cosIdle; }));
    ASSERT_TRUE(server->SendD(c, "quick", 5));
    EXPECT_EQ(testing::readExactly(*peer, 9), dwordFrame("quick"));
}

TEST_F(TcpServerTest, SendQueueHasACap) {
    server->SetMaxQueuedBytes(512 * 1024);
    listen();
    auto [peer, c] = connectPeer();
    fillUntilBlocked(c, 64 * 1024);
    std::string m(64 * 1024, 'm');
    int accepted = 0;
    while (accepted < 100 && server->Send(c, m.data(), m.size()))
        ++accepted;
    EXPECT_LT(accepted, 9);
    EXPECT_TRUE(traces.containsPrefix("GenIPS.Send, Error, IPA:127.0.0.1"));
    EXPECT_LE(c->QueuedBytes(), 512u * 1024);
}

TEST_F(TcpServerTest, ClosingDropsPendingMessagesReportsOnceAndFrees) {
    listen();
    auto [peer, c] = connectPeer();
    bool sendAfterClose = true;
    onClosed = [&](TConnectionNode& node) { sendAfterClose = server->Send(&node, "x", 1); };
    // The peer vanishes mid-frame: nothing is handed on.
    std::string half = dwordFrame(std::string(100, 'h')).substr(0, 60);
    ASSERT_FALSE(peer->writeAll(half.data(), half.size(), 5000));
    peer->close();
    ASSERT_TRUE(events.waitCount("client:ciDisconnected", 1));
    EXPECT_FALSE(sendAfterClose);
    EXPECT_TRUE(traces.containsPrefix("GenIPS.Send, Error, IPA:127.0.0.1"));
    EXPECT_TRUE(traces.waitFor([](auto& t) {
        for (auto& s : t)
            if (s.rfind("GenIPS.TSend(P), Purge.Actioned", 0) == 0)
                return true;
        return false;
    }));
    EXPECT_EQ(server->ConnectionCount(), 0);
    EXPECT_EQ(events.count("receive"), 0u);
    EXPECT_EQ(events.count("client:ciDisconnected"), 1u);
}

// Bytes that arrive together with the peer's close reach the owner before the disconnect, framed
// or not. Repeated: the read thread and the close race.
TEST_F(TcpServerTest, DeliversWhatArrivedBeforeThePeerClosedThenReportsTheClose) {
    struct Seen {
        std::mutex m;
        std::unordered_map<TConnectionNode*, std::string> got;
        std::vector<std::string> atClose; // what each connection had handed on when it closed
    };
    // Shared: the handlers may outlive a failed assertion here.
    auto seen = std::make_shared<Seen>();
    onMessage = [seen](TConnectionNode& node, const std::string& data) {
        std::lock_guard<std::mutex> l(seen->m);
        seen->got[&node] += data;
    };
    onClosed = [seen](TConnectionNode& node) {
        std::lock_guard<std::mutex> l(seen->m);
        seen->atClose.push_back(seen->got[&node]);
        seen->got.erase(&node);
    };
    listen();
    size_t closes = 0;
    for (TMessageFormatType type : {TMessageFormatType::mftNone, TMessageFormatType::mftDWORD}) {
        loop().invoke([&] { server->SetReadMessageFormatType(type); });
        for (uint32_t i = 0; i < 40; ++i) {
            const std::string payload = numbered(i, 16);
            const std::string wire = type == TMessageFormatType::mftNone ? payload : dwordFrame(payload);
            auto [peer, c] = connectPeer();
            ASSERT_FALSE(peer->writeAll(wire.data(), wire.size(), 5000));
            peer->close();
            ASSERT_TRUE(events.waitCount("client:ciDisconnected", ++closes));
            std::lock_guard<std::mutex> l(seen->m);
            ASSERT_EQ(seen->atClose.back(), payload) << formatTypeName(type) << " run " << i;
            (void)c;
        }
    }
}

TEST_F(TcpServerTest, OwnerCanCloseAConnectionFromTheReadThread) {
    listen();
    auto [peer, c] = connectPeer();
    onMessage = [&](TConnectionNode& node, const std::string& m) {
        if (m == "bye")
            node.CloseSocket();
    };
    std::string s = dwordFrame("bye");
    ASSERT_FALSE(peer->writeAll(s.data(), s.size(), 5000));
    ASSERT_TRUE(events.waitCount("client:ciDisconnected", 1));
    EXPECT_TRUE(testing::readsEnd(*peer));
    (void)c;
}

TEST_F(TcpServerTest, DisconnectLetsGoOfEveryConnection) {
    listen();
    auto a = connectPeer();
    auto b = connectPeer();
    server->Disconnect();
    EXPECT_EQ(events.count("server:ciDisconnected"), 1u);
    EXPECT_EQ(server->ConnectionCount(), 0);
    EXPECT_EQ(server->ServerPort(), 0);
    EXPECT_FALSE(server->Listening());
    EXPECT_TRUE(testing::readsEnd(*a.first));
    EXPECT_TRUE(testing::readsEnd(*b.first));
    EXPECT_EQ(events.count("client:ciDisconnected"), 0u); // owners close their clients themselves
}

TEST_F(TcpServerTest, TurnsAwayConnectionsOverTheLimit) {
    server->SetMaxConnections(2);
    listen();
    connectPeer();
    connectPeer();
    auto third = std::make_unique<platform::TcpSocket>();
    ASSERT_FALSE(third->connectBlocking("127.0.0.1", server->ServerPort(), 5000));
    EXPECT_TRUE(testing::readsEnd(*third));
    EXPECT_EQ(events.count("client:ciConnected"), 2u);
    EXPECT_TRUE(traces.containsPrefix("GenIPS.Accept, Error, IPA:127.0.0.1"));
}

// Echoes every message, so a fresh client's keep-alive shows the server still serves.
void echo(TGenericIPServer& server, TConnectionNode& c, const std::string& m) {
    server.Send(&c, m.data(), m.size());
}

bool answersKeepAlive(uint16_t port) {
    platform::TcpSocket fresh;
    if (fresh.connectBlocking("127.0.0.1", port, 5000))
        return false;
    const std::string frame = dwordFrame("keep-alive");
    if (fresh.writeAll(frame.data(), frame.size(), 5000))
        return false;
    return testing::readExactly(fresh, frame.size()) == frame;
}

TEST_F(TcpServerTest, PartialFramesStayWithinTheTotalBudget) {
    constexpr size_t kBudget = 64u << 20;
    server->SetMaxTotalBytes(kBudget);
    onMessage = [&](TConnectionNode& c, const std::string& m) { echo(*server, c, m); };
    listen();
    // Fifty clients each send all but the last byte of a frame of the largest size and wait.
    const std::string body(kMaxMessageSize - 1, 'h');
    const std::string head = dword(kMaxMessageSize);
    std::vector<uint16_t> ports;
    for (int i = 0; i < 50; ++i) {
        auto [peer, c] = connectPeer();
        ports.push_back(peer->localPort());
        // A dropped client's write fails; a held one's completes.
        if (!peer->writeAll(head.data(), head.size(), 20'000))
            peer->writeAll(body.data(), body.size(), 20'000);
    }
    // Nobody can hold more than six: the rest are dropped, each with a trace.
    ASSERT_TRUE(events.waitCount("client:ciDisconnected", 44, 30'000));
    EXPECT_LE(server->PeakTotalBytes(), kBudget);
    std::vector<uint16_t> held;
    loop().invoke([&] {
        for (TConnectionNode* c : server->Connections())
            held.push_back(c->Port());
    });
    ASSERT_GE(held.size(), 5u);
    ASSERT_LE(held.size(), 6u);
    // The oldest are held; the newest offenders went.
    EXPECT_EQ(held, std::vector<uint16_t>(ports.begin(), ports.begin() + static_cast<long>(held.size())));
    EXPECT_EQ(events.count("client:ciDisconnected"), 50 - held.size());
    EXPECT_TRUE(traces.containsPrefix(
        "GenIPS.Drop, Error, IPA:127.0.0.1, IPP:" + std::to_string(ports.back()) + ", Error:OverBudget"));
    EXPECT_TRUE(answersKeepAlive(server->ServerPort()));
}

TEST_F(TcpServerTest, SendsThatOverrunTheTotalBudgetDropTheLaggard) {
    server->SetMaxTotalBytes(4u << 20);
    listen();
    auto [stalled, laggard] = connectPeer();
    auto [reader, healthy] = connectPeer();
    server->SetOnError([&](int type, TErrorEvent kind, TConnectionNode*, int code) {
        events.add("error:" + std::to_string(type) + ":" + errorEventName(kind) + ":" + std::to_string(code));
    });
    const std::string m(64 * 1024, 'm');
    int sent = 0;
    while (sent < 2000 && server->Send(laggard, m.data(), m.size()))
        ++sent;
    ASSERT_LT(sent, 2000);
    ASSERT_TRUE(events.waitCount("client:ciDisconnected", 1));
    EXPECT_EQ(events.count("error:1234:eeSend:" + std::to_string(ENOBUFS)), 1u);
    EXPECT_TRUE(traces.containsPrefix("GenIPS.Send, Error, IPA:127.0.0.1, IPP:" +
                                      std::to_string(stalled->localPort()) + ", Error:OverBudget"));
    EXPECT_LE(server->PeakTotalBytes(), 4u << 20);
    ASSERT_TRUE(server->Send(healthy, "still", 5));
    EXPECT_EQ(testing::readExactly(*reader, 9), dwordFrame("still"));
}

TEST_F(TcpServerTest, DropsAPartialFrameThatStopsGrowing) {
    platform::ManualClock& clock = manualClock.emplace();
    installedClock.emplace(clock);
    server->SetPartialFrameTimeout(5000);
    onMessage = [&](TConnectionNode& c, const std::string& m) { echo(*server, c, m); };
    listen();
    auto [stuck, a] = connectPeer();
    auto [busy, b] = connectPeer();
    const std::string part = dword(100) + "only ten b";
    ASSERT_FALSE(stuck->writeAll(part.data(), part.size(), 5000));
    // A round trip after each step shows the loop has looked at its timers since.
    auto roundTrip = [&, busy = busy] {
        const std::string f = dwordFrame("ping");
        return !busy->writeAll(f.data(), f.size(), 5000) && testing::readExactly(*busy, f.size()) == f;
    };
    ASSERT_TRUE(roundTrip());
    clock.advance(4000);
    ASSERT_TRUE(roundTrip());
    EXPECT_EQ(events.count("client:ciDisconnected"), 0u);
    clock.advance(1500);
    ASSERT_TRUE(events.waitCount("client:ciDisconnected", 1));
    EXPECT_TRUE(testing::readsEnd(*stuck));
    EXPECT_TRUE(traces.containsPrefix("GenIPS.Drop, Error, IPA:127.0.0.1, IPP:" +
                                      std::to_string(stuck->localPort()) + ", Error:PartialFrameTimeout"));
    EXPECT_TRUE(roundTrip());
    EXPECT_EQ(server->ConnectionCount(), 1);
}

} // namespace
} // namespace serverlink
