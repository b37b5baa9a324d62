#include "platform/net.h"

#include <poll.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "platform/clock.h"

using namespace platform;

namespace {

// Runs `loop` until `done` or 10 s of real time, whichever comes first.
bool runUntil(EventLoop& loop, const std::function<bool()>& done) {
    const uint64_t deadline = tickCount() + 10'000;
    while (!done() && tickCount() < deadline)
        loop.processPendingOnce(std::min(deadline, tickCount() + 100));
    return done();
}

struct ConnectedPair {
    TcpListener listener;
    TcpSocket client;
    std::unique_ptr<TcpSocket> server;

    void open() {
        ASSERT_FALSE(listener.listen("127.0.0.1", 0));
        ASSERT_FALSE(client.connectBlocking("127.0.0.1", listener.port(), 5000));
        ASSERT_TRUE(listener.waitAcceptable(5000));
        server = listener.accept();
        ASSERT_TRUE(server);
    }
};

} // namespace

TEST(Net, ConnectAcceptAndEchoThroughTheLoop) {
    PollLoop loop;
    TcpListener listener;
    ASSERT_FALSE(listener.listen("127.0.0.1", 0));
    ASSERT_NE(listener.port(), 0);

    std::unique_ptr<TcpSocket> server;
    listener.attach(loop, [&] {
        server = listener.accept();
        ASSERT_TRUE(server);
        server->attach(loop);
        server->onReadable([&] {
            std::string in;
            auto r = server->readAvailable(in);
            if (!in.empty()) {
                EXPECT_EQ(server->write(in.data(), in.size()).written, in.size());
            }
            if (r.closed)
                server.reset(); // deleting the socket from its own handler must be safe
        });
    });

    TcpSocket client;
    bool connected = false;
    std::string echoed;
    client.onConnected([&] {
        connected = true;
        client.write("hello, world", 12);
    });
    client.onReadable([&] { client.readAvailable(echoed); });
    client.onError([](const NetError& e) { ADD_FAILURE() << e.text; });
    ASSERT_FALSE(client.connect("localhost", listener.port()));
    client.attach(loop);
    ASSERT_TRUE(runUntil(loop, [&] { return echoed.size() >= 12; }));
    EXPECT_TRUE(connected);
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(echoed, "hello, world");

    EXPECT_EQ(client.peerAddress(), "127.0.0.1");
    EXPECT_EQ(client.peerPort(), listener.port());
    EXPECT_EQ(server->peerPort(), client.localPort());
    EXPECT_EQ(server->localAddress(), "127.0.0.1");
    // With write interest on too, the end of stream and writability arrive in one event.
    server->onWritable([] {});
    server->wantWrite(true);
    client.close();
    ASSERT_TRUE(runUntil(loop, [&] { return !server; })) << "server saw the close";
}

TEST(Net, RefusedConnectIsReportedAsAnError) {
    uint16_t port;
    {
        TcpListener l; // a port that was free a moment ago and has no listener now
        ASSERT_FALSE(l.listen("127.0.0.1", 0));
        port = l.port();
    }
    PollLoop loop;
    TcpSocket s;
    NetError reported;
    s.onError([&](const NetError& e) { reported = e; });
    s.onConnected([] { ADD_FAILURE() << "connected to nothing"; });
    NetError at = s.connect("127.0.0.1", port);
    if (!at) {
        s.attach(loop);
        ASSERT_TRUE(runUntil(loop, [&] { return bool(reported); }));
        at = reported;
    }
    EXPECT_EQ(at.code, ECONNREFUSED);
    EXPECT_FALSE(at.text.empty());
    EXPECT_FALSE(s.isConnected());

    TcpSocket b;
    EXPECT_EQ(b.connectBlocking("127.0.0.1", port, 5000).code, ECONNREFUSED);
    NetError lookup;
    EXPECT_TRUE(b.connectBlocking("no-such-host.invalid", 1, 5000));
    EXPECT_TRUE(resolveHost("no-such-host.invalid", &lookup).empty());
    EXPECT_TRUE(lookup);
}

TEST(Net, FullSendBufferReportsWouldBlockAndLosesNothing) {
    ConnectedPair pair;
    ASSERT_NO_FATAL_FAILURE(pair.open());
    const std::string chunk(64 * 1024, 'x');
    size_t sent = 0;
    WriteResult r;
    for (int i = 0; i < 4096; ++i) { // bounded: 256 MB is far beyond any socket buffer
        r = pair.client.write(chunk.data(), chunk.size());
        ASSERT_FALSE(r.error) << r.error.text;
        sent += r.written;
        if (r.wouldBlock)
            break;
    }
    ASSERT_TRUE(r.wouldBlock);
    EXPECT_EQ(r.written, 0u);

    std::string got;
    while (got.size() < sent && pair.server->waitReadable(30000))
        pair.server->readAvailable(got);
    EXPECT_EQ(got.size(), sent);

    // writeAll completes once the peer reads, and times out while it does not.
    EXPECT_FALSE(pair.client.writeAll(chunk.data(), chunk.size(), 5000));
    ASSERT_TRUE(pair.server->waitReadable(30000));
    got.clear();
    while (got.size() < chunk.size() && pair.server->waitReadable(30000))
        pair.server->readAvailable(got);
    EXPECT_EQ(got.size(), chunk.size());
    std::string big(64 * 1024 * 1024, 'y');
    EXPECT_EQ(pair.client.writeAll(big.data(), big.size(), 100).code, ETIMEDOUT);
}

TEST(Net, PeerCloseIsSeenAndWritingThenDoesNotKill) {
    ConnectedPair pair;
    ASSERT_NO_FATAL_FAILURE(pair.open());
    pair.server->write("bye", 3);
    pair.server->close();
    ASSERT_TRUE(pair.client.waitReadable(30000));
    std::string got;
    ReadResult r = pair.client.readAvailable(got);
    EXPECT_EQ(got, "bye");
    EXPECT_TRUE(r.closed);
    EXPECT_FALSE(r.error);

    // Writing to the closed peer: the first write may be accepted; a later one must fail with
    // an error (EPIPE or ECONNRESET) rather than raise SIGPIPE.
    WriteResult w;
    for (int i = 0; i < 100 && !w.error; ++i) {
        w = pair.client.write("x", 1);
        if (!w.error)
            pair.client.waitReadable(10);
    }
    EXPECT_TRUE(w.error.code == EPIPE || w.error.code == ECONNRESET) << w.error.text;
}

TEST(Net, ReadIntoStopsAtAShortReadAndMeetsTheEndOfStreamOnTheNext) {
    ConnectedPair pair;
    ASSERT_NO_FATAL_FAILURE(pair.open());
    pair.server->write("hello", 5);
    pair.server->close();
    pollfd ended{pair.client.fd(), POLLRDHUP, 0};
    ASSERT_EQ(::poll(&ended, 1, 30'000), 1); // the bytes and the end of stream have both arrived

    // Less than asked is all there was: the read stops there, the end of stream still waiting.
    char buffer[64];
    ReadResult r = pair.client.readInto(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, r.read), "hello");
    EXPECT_FALSE(r.closed);
    EXPECT_FALSE(r.error);
    // The socket stays readable, and the next read meets the end.
    ASSERT_TRUE(pair.client.waitReadable(30'000));
    r = pair.client.readInto(buffer, sizeof buffer);
    EXPECT_EQ(r.read, 0u);
    EXPECT_TRUE(r.closed);
    EXPECT_FALSE(r.error);
}

TEST(Net, BlockingConnectGivesUpAfterItsTimeOut) {
    // A listener that never accepts and has a backlog of 0: once its queue is full the system
    // drops further connection attempts, so a connect hangs until its time-out.
    TcpListener listener;
    ASSERT_FALSE(listener.listen("127.0.0.1", 0, 0));
    std::vector<std::unique_ptr<TcpSocket>> queued;
    NetError last;
    for (int i = 0; i < 8 && last.code != ETIMEDOUT; ++i) {
        queued.push_back(std::make_unique<TcpSocket>());
        last = queued.back()->connectBlocking("127.0.0.1", listener.port(), 200);
    }
    EXPECT_EQ(last.code, ETIMEDOUT);
    EXPECT_FALSE(queued.back()->isOpen());
}

TEST(Net, AddressesAndNames) {
    const std::pair<const char*, bool> dotted[] = {{"127.0.0.1", true},  {"10.1.2.3", true},
                                                   {"localhost", false}, {"1.2.3", false},
                                                   {"", false},          {"256.1.1.1", false}};
    for (auto [text, want] : dotted)
        EXPECT_EQ(isDottedAddress(text), want) << text;
    // Each shape beside the others: where they part is what each program's readers rely on.
    struct Shape {
        const char* text;
        bool exact, digitsAndDots, threeDots;
    };
    const Shape shapes[] = {
        {"10.1.2.3", true, true, true},     {"256.1.1.1", false, true, true},
        {"a.b.c.d", false, false, true},    {"...", false, true, true},
        {"1234.5.6.7", false, true, false}, {"abcde.1.2.3", false, false, false},
        {" 10.0.0.1", false, false, true},  {"1.2.3.", false, true, true},
        {"1.2.3", false, false, false},     {"1.2.3.4.5", false, false, false},
        {"", false, false, false},          {"localhost", false, false, false},
    };
    for (const Shape& c : shapes) {
        EXPECT_EQ(hasAddressShape(c.text, AddressShape::Exact), c.exact) << c.text;
        EXPECT_EQ(hasAddressShape(c.text, AddressShape::DigitsAndDots), c.digitsAndDots) << c.text;
        EXPECT_EQ(hasAddressShape(c.text, AddressShape::ThreeDots), c.threeDots) << c.text;
    }
    auto local = resolveHost("localhost");
    EXPECT_NE(std::find(local.begin(), local.end(), "127.0.0.1"), local.end());
    EXPECT_EQ(resolveHost("10.1.2.3"), std::vector<std::string>{"10.1.2.3"});
    EXPECT_FALSE(localHostName().empty());
}
