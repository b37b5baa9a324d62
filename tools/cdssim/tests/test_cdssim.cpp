/*
 * Tests a simulated server from the outside: clients connect over loopback TCP, send framed binary
 * requests or text control lines, and compare what comes back. The line parser, the request
 * walker, the site loader and the switchboard are also called directly, without a socket. A test
 * that runs a simulator gives it a loop thread, declared first so that it outlives the simulator
 * that was given its loop. On the wire a message is a 4-byte little-endian length and then its
 * records, each starting with an 8-byte header of code, subcode and invoke ID. The switchboard
 * tests keep its pushes and timed steps in lists, so a colleague answers only when the test runs
 * that step.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "cdssim/simulator.h"
#include "cdssim/testing/european_site.h"
#include "platform/charset.h"
#include "platform/net.h"
#include "platform/thread.h"
#include "serverlink/records/qdx_record_encode.h"
#include "serverlink/records/qdx_record_set.h"
#include "serverlink/records/qdx_requests.h"
#include "serverlink/records/record_walk.h"
#include "serverlink/records/record_writer.h"
#include "serverlink/session/vel_multi_session.h"

namespace cdssim {
namespace {

using namespace serverlink;

TEST(CdssimControl, ParsesEveryCommandAndRejectsBadOnes) {
    // A refused line pins a limit of its command: the third field of "unanswered" and "drop"
    // counts from 1, a push needs whole hex bytes ("012" is one digit short), a request code of
    // 70000 does not fit 16 bits, and commands without arguments refuse extra words.
    struct Case {
        const char* line;
        bool ok;
    } cases[] = {
        {"sessions", true},
        {"dump", true},
        {"clear", true},
        {"rules clear", true},
        {"push * 0100010000000000", true},
        {"push 3 0100", true},
        {"keepalive *", true},
        {"drop 2", true},
        {"rule 55 fail 7", true},
        {"rule 54 online C1", true},
        {"rule 56 create N", true},
        {"rule 56 create", false},
        {"rule 27 refuse 3", true},
        {"rule 56 silent", true},
        {"rule 56 confirm", true},
        {"rule 54 confirm-event", true},
        {"rule 54 confirm-event 1", false},
        {"rule 604 unanswered 2", true},
        {"rule 604 unanswered", false},
        {"rule 604 unanswered 0", false},
        {"rule 604 unanswered -1", false},
        {"rule 60 drop 3", true},
        {"rule 60 drop", false},
        {"rule 60 drop 0", false},
        {"", false},
        {"push * 0g", false},
        {"push * 012", false},
        {"push 0 00", false},
        {"drop *", false},
        {"rule x fail 1", false},
        {"rule 70000 fail 1", false},
        {"rule 55 fail", false},
        {"rule 55 maybe", false},
        {"rule 55 silent 1", false},
        {"frobnicate", false},
        {"sessions now", false},
        {"call Reception 01134960123", true},
        {"call Reception", false},
        {"ring 2101", true},
        {"busy 2101 0113", true},
        {"ring", false},
        {"end 5001", true},
        {"end", false},
        {"calls", true},
        {"calls now", false},
        {"stats", true},
        {"stats 5", true},
        {"stats 0", true},
        {"stats x", false},
        {"stats -1", false},
        {"stats 1 2", false},
        {"message * Team meeting at four", true},
        {"message 3 Hi", true},
        {"message *", false},
        {"message 0 Hi", false},
    };
    for (const auto& c : cases) {
        // A new string for each line, so that the message of an earlier refused line cannot pass
        // for this one's.
        std::string error;
        auto cmd = parseControlLine(c.line, error);
        EXPECT_EQ(cmd.has_value(), c.ok) << c.line << ": " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.line;
        }
    }
    std::string error;
    // Leading blanks, a tab, doubled blanks between the words and a trailing " \r", as a terminal
    // may send, do not count; the hex digits 01ff become the two bytes 01 and ff.
    auto push = parseControlLine("  push\t7  01ff \r", error);
    ASSERT_TRUE(push);
    EXPECT_EQ(push->Session, 7u);
    EXPECT_EQ(push->Bytes, std::string("\x01\xff", 2));
    // In a message only the blanks around the text go: the two blanks after "Team" stay, the last
    // blank and the CR do not. '*' becomes session 0, which is why the table above refuses a 0
    // typed as the session.
    auto message = parseControlLine("message * Team  meeting at four \r", error);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Session, 0u);
    EXPECT_EQ(message->Bytes, "Team  meeting at four");
    auto stats = parseControlLine("stats", error);
    ASSERT_TRUE(stats);
    // -1 stands for "no number given" and so keeps "stats" apart from "stats 0", which is a
    // command of its own; a typed -1 is refused in the table above.
    EXPECT_EQ(stats->Number, -1);
}

TEST(CdssimRequests, WalkStopsAtAnUnknownOrShortRequest) {
    // The walker needs both kinds: a request with a body, which can be cut inside the body, and
    // one that is a bare 8-byte header, which 7 bytes cut short by one.
    const std::string a = encodeRequest(qdxrequest::DeleteContactNumber, 1, TDeleteReq{"N1"});
    const std::string b = encodeHeaderRequest(qdxrequest::KeepAlive, 2);
    const std::string unknown = encodeHeaderRequest(9999, 3);
    struct Case {
        std::string message;
        size_t requests;
        bool traced;
    } cases[] = {
        {a + b, 2, false},
        {a + unknown + b, 1, true},    // nothing after an unknown code is trusted
        {a + b.substr(0, 7), 1, true}, // a header cut short
        {a.substr(0, 19), 0, true},    // a request cut short
        {"", 0, false},
    };
    for (const auto& c : cases) {
        // The walk reports through two callbacks and its return value. A request counts only when
        // it is whole and its code is known; the first one that is not ends the walk with exactly
        // one trace. In the second case a is seen, the unknown code is traced, and b after it is
        // not reached.
        size_t seen = 0, traced = 0;
        const size_t n = walkRequests(
            c.message, [&](const TRequestView&) { ++seen; }, [&](const std::string&) { ++traced; });
        EXPECT_EQ(n, c.requests) << toHex(c.message);
        EXPECT_EQ(seen, c.requests);
        EXPECT_EQ(traced, c.traced ? 1u : 0u) << toHex(c.message);
    }
}

TEST(CdssimFixture, SampleSiteLoadsAndBadFixturesAreRefused) {
    TSite s = loadSite(std::string(CDSSIM_FIXTURES) + "/sample_site.json");
    EXPECT_NE(s.findUser("WALLBOARD"), nullptr);
    ASSERT_EQ(s.Tables.count(tabletype::Queues), 1u);
    EXPECT_EQ(s.Tables[tabletype::Queues].Rows.size(), 5u);
    EXPECT_EQ(s.Tables[tabletype::Contacts].Rows.front().first, "C00000001");
    // The wallboard user's options ride with its row in the user download.
    const auto& agents = s.Tables[tabletype::Agents].Rows;
    // Rows are pairs of a reference and the record's bytes. The options row must directly follow
    // its user's row, under a key made of the user's reference, kRider and "options", so the test
    // finds the user and looks at the next element. The check that there is a next element has to
    // come before wallboard[1] is read.
    const auto wallboard =
        std::find_if(agents.begin(), agents.end(), [](const auto& r) { return r.first == "U00000001"; });
    ASSERT_NE(wallboard, agents.end());
    ASSERT_NE(wallboard + 1, agents.end());
    EXPECT_EQ(wallboard[1].first, std::string("U00000001") + kRider + "options");
    // The bytes start with the record's header, whose 16-bit code is little-endian, so byte 0 is
    // the low half of the code. Comparing it with the whole constant works for a code below 256.
    EXPECT_EQ(static_cast<uint8_t>(wallboard[1].second[0]), qdxcode::AgentOptions);
    // Texts that are wrong in shape, in type or as JSON have to come out as the one exception
    // type; "{" shows that this holds for a syntax error too, so a caller needs a single catch.
    for (const char* bad : {"[]", "{\"queues\": 3}", "{\"queues\": [{\"name\": 5}]}", "{",
                            "{\"contacts\": [{\"type\": \"x\"}]}", "{\"agents\": [{\"options\": 3}]}",
                            "{\"agents\": [{\"options\": {\"QDX_Ind\": 1}}]}",
                            "{\"queues\": [{\"alarms\": [{\"threshold\": \"x\"}]}]}",
                            "{\"queues\": [{\"alarms\": [{},{},{},{},{},{},{},{},{},{},{},{}]}]}"})
        EXPECT_THROW(parseSite(bad), TFixtureError) << bad;
}

// The control socket of a running simulator, spoken to as a demo or another program would.
TEST(CdssimControl, ControlSocketDrivesARunningServer) {
    platform::LoopThread thread{"cdssim-ctl"};
    // The user U with password p is the one that logs in further down; the site has no other.
    TSimulator sim(parseSite(R"({"users": [{"name": "U", "password": "p"}]})"), &thread.loop());
    // Port 0 lets the system pick a free port, which Port() and ControlPort() then tell. Test runs
    // side by side on one machine so do not collide.
    ASSERT_TRUE(sim.Start(0));
    ASSERT_TRUE(sim.StartControl(0));

    platform::TcpSocket client;
    // The socket calls return an error, so false means success here and in the tests below.
    ASSERT_FALSE(client.connectBlocking("127.0.0.1", sim.Port(), 5000));
    // A connect can succeed while the connection still waits in the listener's backlog. Without
    // this wait, Sessions() below could still be empty and at(0) would throw.
    ASSERT_TRUE(sim.WaitSessions(1));
    platform::TcpSocket control;
    ASSERT_FALSE(control.connectBlocking("127.0.0.1", sim.ControlPort(), 5000));

    // Sends one line and collects the reply until it holds "OK\n" or "ERR". The search covers all
    // text so far, because a reply may arrive in pieces. When nothing comes for 10 s or the
    // connection closes, the partial text is returned and fails the caller's comparison.
    auto command = [&](const std::string& line) {
        std::string out;
        EXPECT_FALSE(control.writeAll((line + "\n").data(), line.size() + 1, 5000));
        while (out.find("OK\n") == std::string::npos && out.find("ERR") == std::string::npos) {
            if (!control.waitReadable(10'000))
                break;
            if (control.readAvailable(out).closed)
                break;
        }
        return out;
    };
    const std::string sid = std::to_string(sim.Sessions().at(0));
    // The list has a line per session with its ID and 0 or 1 for logged in; the same command
    // answers 1 after the login below.
    EXPECT_EQ(command("sessions"), sid + " 0\nOK\n");
    EXPECT_EQ(command("rule 55 fail 9"), "OK\n");
    EXPECT_EQ(command("bogus").substr(0, 4), "ERR ");

    // A delete request from the client: answered by the rule and listed by dump.
    const std::string req = encodeRequest(qdxrequest::DeleteContactHeader, 77, TDeleteReq{"C1"});
    // The length counts the request without its own four bytes. memcpy writes it in the machine's
    // byte order, which is the order of the wire on a little-endian machine.
    std::string framed(4, '\0');
    const uint32_t n = static_cast<uint32_t>(req.size());
    std::memcpy(framed.data(), &n, 4);
    framed += req;
    ASSERT_FALSE(client.writeAll(framed.data(), framed.size(), 5000));
    std::string answer;
    // 16 bytes are the whole answer: the length (4), the header (8), and a 4-byte body. Reading
    // goes on until they are there, since TCP may split them.
    while (answer.size() < 16 && client.waitReadable(10'000))
        if (client.readAvailable(answer).closed)
            break;
    ASSERT_EQ(answer.size(), 16u);
    // Read field by field, little-endian: length 12, code 2, subcode 1, invoke ID 77 (4d) taken
    // from the request, then the 9 that the rule named, and two zero bytes.
    EXPECT_EQ(toHex(answer), "0c000000"
                             "0200"
                             "0100"
                             "4d000000"
                             "0900"
                             "0000");
    // A line of the dump starts with the session and the request code, 55 here, and ends with the
    // invoke ID and the request's bytes in hex without the 4-byte length. The control connection's
    // own commands do not appear in it.
    EXPECT_EQ(command("dump"), sid + " 55 0 77 " + toHex(req) + "\nOK\n");

    // A client login: answered against the users; the dump does not show its password.
    TClientLoginReq login;
    login.UserName = "U";
    login.Password.assign("p");
    const std::string loginReq = encodeRequest(qdxrequest::ClientLogin, 78, login);
    std::string framedLogin(4, '\0');
    const uint32_t ln = static_cast<uint32_t>(loginReq.size());
    std::memcpy(framedLogin.data(), &ln, 4);
    framedLogin += loginReq;
    ASSERT_FALSE(client.writeAll(framedLogin.data(), framedLogin.size(), 5000));
    std::string reply;
    while (reply.size() < 396 && client.waitReadable(10'000))
        if (client.readAvailable(reply).closed)
            break;
    ASSERT_EQ(reply.size(), 396u);
    // Offset 12 is the first byte after the length (4) and the record header (8).
    EXPECT_EQ(reply[12], 2); // the success result
    EXPECT_EQ(command("sessions"), sid + " 1\nOK\n");
    std::string masked = loginReq;
    // The password field takes the bytes 20 to 40 of the request. All 21 are overwritten with '*',
    // not just the one byte that "p" needs, so the dump does not give away the password's length
    // either.
    std::fill(masked.begin() + 20, masked.begin() + 41, '*');
    const std::string dump = command("dump");
    EXPECT_NE(dump.find(toHex(masked)), std::string::npos) << dump;
    // The masked form being there does not rule out a second, plain line for the same request, so
    // the plain bytes are looked for as well.
    EXPECT_EQ(dump.find(toHex(loginReq)), std::string::npos);
    EXPECT_EQ(command("clear"), "OK\n");

    // A pushed record reaches the client framed as one message.
    EXPECT_EQ(command("push * 0100020005000000"), "OK\n");
    // The earlier answers were read to their last byte, so the first byte read now belongs to the
    // push: 4 bytes of length and the 8 pushed ones.
    std::string pushed;
    while (pushed.size() < 12 && client.waitReadable(10'000))
        if (client.readAvailable(pushed).closed)
            break;
    EXPECT_EQ(toHex(pushed), "08000000"
                             "0100020005000000");
    EXPECT_EQ(command("drop " + sid), "OK\n");
    EXPECT_TRUE(sim.WaitSessions(0));
}

// Puts the length in front as the wire needs it. The message may hold several requests one after
// the other; the length then covers all of them, which the tests below use to send thousands in
// one write.
std::string framed(const std::string& message) {
    std::string out(4, '\0');
    const uint32_t n = static_cast<uint32_t>(message.size());
    std::memcpy(out.data(), &n, 4);
    return out + message;
}

// Sends one keep-alive request and waits (bounded) for the whole framed answer.
bool keepAliveAnswered(platform::TcpSocket& client, int32_t id, uint64_t timeoutMs) {
    const std::string request = framed(encodeHeaderRequest(qdxrequest::KeepAlive, id));
    if (client.writeAll(request.data(), request.size(), timeoutMs))
        return false;
    std::string answer;
    // One deadline covers all the waits below, so an answer that arrives byte by byte cannot
    // stretch the call beyond timeoutMs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        uint32_t n = 0;
        // The length can be read only once its four bytes are in; the answer is whole at 4 + n
        // bytes. The buffer lives for this call only, so the client must have no other message on
        // its way: the first one to arrive is taken for the answer.
        if (answer.size() >= 4) {
            std::memcpy(&n, answer.data(), 4);
            if (answer.size() >= 4 + n)
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The test for time left comes first, because a negative count turned into an unsigned one
        // would become a nearly endless wait.
        if (left.count() <= 0 || !client.waitReadable(static_cast<uint64_t>(left.count())) ||
            client.readAvailable(answer).closed)
            return false;
    }
}

// The record keeps the newest requests within its caps and counts the ones it dropped.
TEST(CdssimControl, RequestRecordIsCappedAndCountsWhatItDropped) {
    platform::LoopThread thread{"cdssim-log"};
    TSimulator sim({}, &thread.loop());
    ASSERT_TRUE(sim.Start(0));
    platform::TcpSocket client;
    ASSERT_FALSE(client.connectBlocking("127.0.0.1", sim.Port(), 5000));
    // The byte cap of the second case is set in units of this size: twice the size of one request
    // leaves room for the two newest, 4 and 5, although ten entries would be allowed.
    const size_t requestBytes = encodeHeaderRequest(qdxrequest::KeepAlive, 1).size();
    struct Case {
        size_t entries, bytes;
        std::vector<int32_t> kept;
    } cases[] = {
        {3, 1 << 20, {3, 4, 5}},
        {10, 2 * requestBytes, {4, 5}},
        {10, 1 << 20, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        // Clearing also sets the count of dropped requests back to 0. Without it the second case
        // would report the 2 dropped in the first one on top of its own 3.
        sim.ClearReceived();
        sim.SetReceivedLimit(c.entries, c.bytes);
        for (int32_t id = 1; id <= 5; ++id)
            ASSERT_TRUE(keepAliveAnswered(client, id, 5000));
        // Succeeds in the cases that keep only two or three requests too, so it counts the
        // requests received since the last clear and not those still held.
        ASSERT_TRUE(sim.WaitReceived(5));
        std::vector<int32_t> kept;
        for (const auto& r : sim.Received())
            kept.push_back(r.InvokeID);
        EXPECT_EQ(kept, c.kept) << c.entries << "/" << c.bytes;
        EXPECT_EQ(sim.DroppedReceived(), 5 - c.kept.size());
        const std::string dump = sim.Execute("dump");
        // rfind with position 0 looks at the start of the text only, so this asks whether the dump
        // begins with the DROPPED line. The line must be missing when nothing was dropped, as in
        // the third case.
        EXPECT_EQ(dump.rfind("DROPPED ", 0) == 0, c.kept.size() < 5) << dump;
    }
    sim.Execute("clear");
    EXPECT_TRUE(sim.Received().empty());
    EXPECT_EQ(sim.DroppedReceived(), 0u);
    EXPECT_EQ(sim.Execute("dump"), "OK\n");
}

// A link dropped by a rule carries nothing more: of five requests in one message, the two
// before the drop are answered and the two after it are neither answered nor recorded.
TEST(CdssimControl, ADroppedLinkAnswersNothingAfterTheDrop) {
    platform::LoopThread thread{"cdssim-drop"};
    TSimulator sim({}, &thread.loop());
    ASSERT_TRUE(sim.Start(0));
    // One framed message with keep-alives numbered from 1 to count; sending them in one write puts
    // the requests after the drop in the simulator's hands before it closes the link.
    auto batch = [](int32_t count) {
        std::string message;
        for (int32_t id = 1; id <= count; ++id)
            message += encodeHeaderRequest(qdxrequest::KeepAlive, id);
        return framed(message);
    };
    // Reads until at least `until` bytes are in, the peer has closed, or 10 s pass without data;
    // the second value tells whether it closed. With 1 it returns after the first data, with
    // SIZE_MAX it reads up to the close.
    auto readAll = [](platform::TcpSocket& client, size_t until) {
        std::string in;
        bool closed = false;
        while (in.size() < until && !closed && client.waitReadable(10'000))
            closed = client.readAvailable(in).closed;
        return std::pair{in, closed};
    };
    // An undisturbed connection first shows what two answered keep-alives look like as bytes. The
    // dropped link must then deliver exactly these, so the test needs no knowledge of how answers
    // are packed into messages.
    platform::TcpSocket plain;
    ASSERT_FALSE(plain.connectBlocking("127.0.0.1", sim.Port(), 5000));
    const std::string two = batch(2);
    ASSERT_FALSE(plain.writeAll(two.data(), two.size(), 5000));
    const std::string expected = readAll(plain, 1).first; // one message answers the two
    ASSERT_FALSE(expected.empty());
    plain.close();
    // The first connection has to be gone and the record emptied before the rule is set: its two
    // requests would otherwise stand in the list that is compared at the end.
    ASSERT_TRUE(sim.WaitSessions(0));
    sim.ClearReceived();

    ASSERT_EQ(sim.Execute("rule " + std::to_string(qdxrequest::KeepAlive) + " drop 3"), "OK\n");
    platform::TcpSocket client;
    ASSERT_FALSE(client.connectBlocking("127.0.0.1", sim.Port(), 5000));
    const std::string five = batch(5);
    ASSERT_FALSE(client.writeAll(five.data(), five.size(), 5000));
    const auto [answers, closed] = readAll(client, SIZE_MAX);
    EXPECT_TRUE(closed);
    EXPECT_EQ(toHex(answers), toHex(expected));
    std::vector<int32_t> recorded;
    for (const auto& r : sim.Received())
        recorded.push_back(r.InvokeID);
    // The third request is the one that triggers the drop. It was received and is therefore
    // recorded, but it has no answer in the bytes compared above.
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2, 3}));
}

// Control clients that do not read their replies, or send without end, leave the loop free:
// another client's keep-alives are answered while they go on.
TEST(CdssimControl, HostileControlClientsDoNotStallOtherClients) {
    platform::LoopThread thread{"cdssim-stall"};
    TSimulator sim({}, &thread.loop());
    ASSERT_TRUE(sim.Start(0));
    ASSERT_TRUE(sim.StartControl(0));
    // Enough recorded requests that each dump reply is about a quarter of a megabyte.
    {
        platform::TcpSocket filler;
        ASSERT_FALSE(filler.connectBlocking("127.0.0.1", sim.Port(), 5000));
        std::string many;
        // All 5000 go out as one message. The filler never reads its answers; it only has to wait
        // until the requests are recorded, because the size of the dump replies depends on them.
        for (int32_t id = 1; id <= 5'000; ++id)
            many += encodeHeaderRequest(qdxrequest::KeepAlive, id);
        const std::string message = framed(many);
        ASSERT_FALSE(filler.writeAll(message.data(), message.size(), 5000));
        ASSERT_TRUE(sim.WaitReceived(5'000));
    }
    platform::TcpSocket client;
    ASSERT_FALSE(client.connectBlocking("127.0.0.1", sim.Port(), 5000));
    // Shows that this client is served before the others misbehave, so that a failure below can be
    // laid to them.
    ASSERT_TRUE(keepAliveAnswered(client, 1, 5000));

    // Pipelined dumps from a client with a small receive buffer that never reads.
    platform::TcpSocket mute;
    ASSERT_FALSE(mute.connectBlocking("127.0.0.1", sim.ControlPort(), 5000));
    const int small = 4096;
    ::setsockopt(mute.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // 40 replies of about a quarter of a megabyte make some 10 MB, far more than the small receive
    // buffer takes. The simulator is left with output it cannot send, and a blocking write at that
    // point would hold its loop.
    std::string dumps;
    for (int i = 0; i < 40; ++i)
        dumps += "dump\n";
    ASSERT_FALSE(mute.writeAll(dumps.data(), dumps.size(), 5000));
    // A loop held by a hostile client never answers; one that is only slow (a sanitizer build on
    // loaded cores) answers within a minute.
    constexpr uint64_t kAnswerWait = 60'000;
    for (int32_t id = 2; id < 5; ++id)
        EXPECT_TRUE(keepAliveAnswered(client, id, kAnswerWait)) << "while a control client does not read";

    // 100 MiB without a line end; the simulator hangs up once the line is over its limit.
    platform::TcpSocket stream;
    ASSERT_FALSE(stream.connectBlocking("127.0.0.1", sim.ControlPort(), 5000));
    // Counts the bytes of chunks written completely. It is atomic because the sender thread adds
    // to it while the loop below reads it.
    std::atomic<size_t> sent{0};
    std::thread sender([&] {
        const std::string chunk(1 << 20, 'x');
        for (int i = 0; i < 100; ++i) {
            // A failed write is the expected way out: it means that the simulator has closed the
            // connection on the overlong line.
            if (stream.writeAll(chunk.data(), chunk.size(), 10'000))
                return;
            sent += chunk.size();
        }
    });
    // Asks while the stream is running and stops once 8 MiB are out. The checks between the
    // thread's start and its join are EXPECT on purpose: an ASSERT would return from the test with
    // the thread still joinable, and its destructor would end the whole program.
    for (int32_t id = 5; id < 10 && sent < (8u << 20); ++id)
        EXPECT_TRUE(keepAliveAnswered(client, id, kAnswerWait))
            << "while a control client streams, " << sent << " sent";
    // The thread uses stream and sent by reference, so it must be finished before the final count
    // is read and before the two go out of scope.
    sender.join();
    EXPECT_LT(sent.load(), 100u << 20) << "a line over the limit is refused while it arrives";
    EXPECT_TRUE(keepAliveAnswered(client, 10, kAnswerWait));
}

} // namespace
} // namespace cdssim

namespace cdssim {
namespace {

using namespace serverlink;

// What a console reads from the switchboard's records, through the console's own decoder.
struct Seen {
    // The defaults let an expectation stop at its last interesting field: {1} is a record of code
    // 1 with nothing else to compare. Cause is no parameter and stays 0, so a value written this
    // way also demands that the record has no cause.
    Seen(uint16_t code, int32_t status = 0, int32_t data = 0, int32_t call = 0, int32_t entry = 0,
         std::string queue = {}, std::string port = {}, std::string text = {})
        : Code(code), Status(status), Data(data), Call(call), Entry(entry), Queue(std::move(queue)),
          Port(std::move(port)), Text(std::move(text)) {}
    uint16_t Code;
    // The fields serve several records. For a call event (17) Status is 1 ringing, 2 connected, 3
    // held, 6 gone and 8 queued. For a lamp entry (92) the state is in Entry: 3 ringing, 5
    // talking, 10 held or parked, 1 ended.
    int32_t Status, Data, Call, Entry;
    std::string Queue, Port, Text;
    int32_t Cause = 0; // of a call event
    bool operator==(const Seen&) const = default;
};
// gtest finds this operator by the argument's namespace and prints the fields in a failed
// comparison instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Seen& s) {
    return o << s.Code << "/" << s.Status << "/" << s.Data << "/" << s.Call << "/" << s.Entry << "/"
             << s.Queue << "/" << s.Port << "/" << s.Text << "/" << s.Cause;
}

// Turns a message into one Seen per decoded record, in the order of the message. The record set
// overwrites its members as it decodes, so the values are copied out inside the callback, while
// they belong to the current record.
std::vector<Seen> decoded(const std::string& message) {
    // The call data is read in the Agent22 layout here; the tests of the statistics and messages
    // further down decode with Client21.
    TQDXRecordSet set(TCallDataFormat::Agent22);
    std::vector<Seen> out;
    const TWalkResult walk = walkRecords(message, [&](const TRecordView& v) {
        set.decode(v, [&](const TDecodedRecord& d) {
            Seen s{v.Header.Code};
            switch (v.Header.Code) {
            case qdxcode::QueueEvent:
                s.Queue = set.QueueEvent.QueueReference;
                s.Status = set.QueueEvent.ItemType;
                break;
            // One record fills two members of the set: the status, data and cause come from
            // ClientCallInformation, the call's ID, queue and port from AgentCallData.
            case qdxcode::ClientCallInformation:
                s.Status = set.ClientCallInformation.CallStatus;
                s.Data = set.ClientCallInformation.CallData;
                s.Cause = set.ClientCallInformation.CallCause;
                s.Call = set.AgentCallData.CallIdentifier;
                s.Queue = set.AgentCallData.DestinationUnique;
                s.Port = set.AgentCallData.Port;
                break;
            case qdxcode::DeviceCallSnapshot:
                s.Port = set.DeviceCallSnapshot.DeviceName;
                s.Call = set.DeviceCallSnapshot.CallIdentifier;
                s.Entry = set.DeviceCallSnapshot.CallState;
                (void)d;
                break;
            case qdxcode::DeviceSnapshot:
                s.Port = set.DeviceSnapshot.Device;
                s.Entry = set.DeviceSnapshot.StateWord;
                break;
            case qdxcode::RequestDataReply:
                s.Status = set.RequestDataReply.Result;
                s.Text = set.RequestDataReply.Text;
                break;
            // Other records, such as the confirmation (1) and the 80 and 81 around lamp entries,
            // are kept with their code alone, so that their place in the order can be compared.
            default:
                break;
            }
            out.push_back(s);
        });
    });
    // EXPECT, because ASSERT cannot be used in a function that returns a value. A message that is
    // cut short marks the test as failed and still gives back the records read before the cut.
    EXPECT_EQ(walk.End, TWalkEnd::Complete) << toHex(message);
    return out;
}

std::string callRequest(uint16_t code, int32_t invokeID, const std::string& queue, int32_t call,
                        const std::string& device = {}, const std::string& second = {}) {
    // The layout shared by the requests 98, 99, 121 and 126: the header in bytes 0 to 7, the queue
    // at 8, the call at 20, and two device fields of 41 bytes, the second at 28 + 41 = 69.
    TRecordWriter w(132);
    TQDXHeader{code, kSubCodeRequest, invokeID}.write(w);
    w.text(8, 10, 9, queue);
    w.i32(20, call);
    w.text(28, 41, 40, device);
    w.text(69, 41, 40, second);
    return w.take();
}

// A call control request (223) from the operator's device 2001. The operations used below are 0 to
// answer, 1 to clear, 3 to retrieve, 7 to transfer to the consulted colleague, 8 to consult, 9 to
// transfer to a number, 10 for a conference and 17 to start one.
std::string callControl(int32_t invokeID, int32_t op, int32_t primary, const std::string& number) {
    TRecordWriter w(120);
    TQDXHeader{223, kSubCodeRequest, invokeID}.write(w);
    w.text(8, 41, 40, "2001");
    w.i32(52, op);
    w.i32(60, primary);
    // The number's length stands apart from its text at 76; with no number it is 0.
    w.i32(72, static_cast<int32_t>(number.size()));
    w.text(76, 41, 40, number);
    return w.take();
}

// A switchboard over a small site with queues Q1 (Reception) and Q9 (Operators), its pushes and
// its timed steps kept for the test to look at; console session 7 asks.
struct BoardUnderTest {
    // The switchboard gets a timer that ignores the delay and only stores the step, and a push
    // function that only collects. Nothing happens until the test runs later[i](). Both functions
    // hold `this`, so the object must stay where it was built.
    explicit BoardUnderTest(std::vector<std::string> devices)
        : board(
              site(std::move(devices)),
              [this](uint64_t, std::function<void()> step) { later.push_back(std::move(step)); },
              [this](std::vector<TPush> p) { pushes.insert(pushes.end(), p.begin(), p.end()); }) {}

    static TSwitchboardSite site(std::vector<std::string> devices) {
        TSwitchboardSite s;
        // Reference, name and type: the types 6 and 7 are what the login records report as the
        // status of the two queues. Callers wait in type 6; Q9 is the service queue, which takes
        // held and parked calls.
        s.Queues = {{"Q1", "Reception", 6}, {"Q9", "Operators", 7}};
        s.Devices = std::move(devices);
        s.Operators = {"OP"};
        return s;
    }
    // What the switchboard answers to `request`; {0} where it leaves the answer to the simulator.
    std::vector<Seen> answer(const std::string& request) {
        // Asks as session 7, the one the tests log in with. The header is read from the first 8
        // bytes, while the view also covers the whole request.
        auto out = board.Answer(
            7, TRequestView{TQDXHeader::read(TRecordReader(request).sub(0, 8)), TRecordReader(request)});
        // No record in these tests has code 0, so {0} cannot be mistaken for an answer.
        return out ? decoded(*out) : std::vector<Seen>{Seen{0}};
    }
    // The lamp entries pushed since the last look (of `device` only, where one is named).
    std::vector<Seen> lamps(const std::string& device = "") {
        std::vector<Seen> seen;
        for (const TPush& p : pushes)
            for (const Seen& s : decoded(p.Records))
                if (s.Code == qdxcode::DeviceCallSnapshot && (device.empty() || s.Port == device))
                    seen.push_back(s);
        // Empties the whole list, with the pushes that were skipped for another code or device. A
        // test that needs those too has to look at them before it calls this; a call whose result
        // is ignored serves to start afresh.
        pushes.clear();
        return seen;
    }

    std::vector<TPush> pushes;
    std::vector<std::function<void()>> later;
    // Must stay the last member: its constructor is handed functions that write to pushes and
    // later, so the two have to exist before it and be destroyed after it.
    TSwitchboard board;
};

// The calls' road as the console's decoder reads it: the queues and lamps at login, a queued
// call accepted, held (move, then the transfer to the location the move answered), retrieved,
// parked and picked up, a colleague's lamp ringing and ending; requests about calls the
// switchboard did not place get no answer of its own.
TEST(CdssimSwitchboard, RequestsAboutItsCallsAreAnsweredWithWhatAServerSendsNext) {
    BoardUnderTest t({"2101", "7001"});
    TSwitchboard& board = t.board;
    std::vector<TPush>& pushes = t.pushes;
    auto answer = [&t](const std::string& request) { return t.answer(request); };
    using S = Seen;
    // Session 7 logs in as user U1 at extension 2001. The queues come first, then the devices,
    // each list in the order of the site.
    const auto login = decoded(board.LoginRecords(7, "U1", "2001"));
    ASSERT_EQ(login.size(), 4u);
    EXPECT_EQ(login[0], (S{7, 6, 0, 0, 0, "Q1"}));
    EXPECT_EQ(login[1], (S{7, 7, 0, 0, 0, "Q9"}));
    EXPECT_EQ(login[2], (S{93, 0, 0, 0, 3, "", "2101"})) << "in service and watched";

    const int32_t id = board.QueueCall("Reception", "0113");
    // A call ID is never 0 here: 0 says that no call was placed.
    ASSERT_NE(id, 0);
    EXPECT_EQ(board.QueueCall("Operators", "0113"), 0) << "nobody waits in the service queue by calling";
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(decoded(pushes[0].Records), (std::vector<S>{{17, 8, 0, id, 0, "Q1"}}));
    pushes.clear();

    // The call data of an end event (status 6) that takes a call out of a queue. When the call
    // leaves the operator's device, the data is 0 instead; the expectations below tell the two
    // apart by it.
    constexpr int32_t kFinished = 0x7FFFFFFF;
    // Accepting gives three records in this order: the confirmation, the call leaving the queue,
    // and the call ringing at the operator's device.
    EXPECT_EQ(answer(callRequest(98, 1, "Q1", id)),
              (std::vector<S>{{1}, {17, 6, kFinished, id, 0, "Q1"}, {17, 1, 0, id, 0, "Q1", "2001"}}));
    EXPECT_EQ(answer(callControl(2, 0, id, "")), (std::vector<S>{{1}, {17, 2, 0, id, 0, "Q1", "2001"}}));
    // Holding takes two requests. This one only answers with a location, 8000, and leaves the call
    // at the operator; the transfer to that number is what moves it to Q9.
    EXPECT_EQ(answer(callRequest(121, 3, "Q9", id)), (std::vector<S>{{122, 1, 0, 0, 0, "", "", "8000"}}));
    EXPECT_EQ(answer(callControl(4, 9, id, "8000")),
              (std::vector<S>{{1}, {17, 6, 0, id, 0, "Q1", "2001"}, {17, 8, 0, id, 0, "Q9"}}));
    // Taken back from Q9, the call is shown at the operator's device with Q1 again: it keeps the
    // queue it first came in by.
    EXPECT_EQ(answer(callRequest(98, 5, "Q9", id)),
              (std::vector<S>{{1}, {17, 6, kFinished, id, 0, "Q9"}, {17, 1, 0, id, 0, "Q1", "2001"}}));
    EXPECT_EQ(answer(callControl(6, 0, id, "")).back(), (S{17, 2, 0, id, 0, "Q1", "2001"}));
    // Parking works like holding, except that the answered location is the park device itself. The
    // parked call is then listed in Q9 with 7001 as its port.
    EXPECT_EQ(answer(callRequest(126, 7, "Q9", id, "2001", "7001")),
              (std::vector<S>{{122, 1, 0, 0, 0, "", "", "7001"}}));
    EXPECT_EQ(answer(callControl(8, 9, id, "7001")),
              (std::vector<S>{{1}, {17, 6, 0, id, 0, "Q1", "2001"}, {17, 8, 0, id, 0, "Q9", "7001"}}));
    // A single push since the last clear: 2001 is not among this site's devices, so accepting,
    // answering and holding changed no watched lamp, and only the parking did.
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(decoded(pushes[0].Records), (std::vector<S>{{80}, {92, 0, 0, id, 10, "", "7001"}, {81}}))
        << "the park device's lamp shows the parked call";
    pushes.clear();
    EXPECT_EQ(
        answer(callRequest(99, 9, "", id, "7001")),
        (std::vector<S>{{1}, {17, 6, kFinished, id, 0, "Q9", "7001"}, {17, 1, 0, id, 0, "Q1", "2001"}}));
    EXPECT_EQ(decoded(pushes.at(0).Records), (std::vector<S>{{80}, {92, 0, 0, id, 1, "", "7001"}, {81}}));
    pushes.clear();

    // A request about a call it did not place: the simulator's ordinary answer stands.
    EXPECT_EQ(answer(callRequest(98, 10, "Q1", 4711)), (std::vector<S>{S{0}}));

    // With false the device only rings (state 3); with true, as the tests below use it, its call
    // is already talking. A device that is not in the site gives 0.
    const int32_t ring = board.RingDevice("2101", "0114", false);
    EXPECT_EQ(board.RingDevice("9999", "0114", false), 0);
    EXPECT_EQ(decoded(pushes.at(0).Records), (std::vector<S>{{80}, {92, 0, 0, ring, 3, "", "2101"}, {81}}));
    EXPECT_TRUE(board.EndCall("2101"));
    EXPECT_EQ(decoded(pushes.at(1).Records), (std::vector<S>{{80}, {92, 0, 0, ring, 1, "", "2101"}, {81}}));
    // The call is gone, so there is nothing left to end at that device. Its lamp entry with state
    // 1 was pushed once, by the first EndCall.
    EXPECT_FALSE(board.EndCall("2101"));
    EXPECT_TRUE(t.later.empty());
}

// A colleague's lamp follows the consultation the operator makes to it: ringing, then talking
// once the colleague answers, and ended as the consultation ends (the caller talking there
// after a transfer). A colleague busy with a call of their own keeps showing only that call.
TEST(CdssimSwitchboard, AConsultedColleaguesLampRingsTalksAndEnds) {
    enum class End { Transfer, Clear, Busy };
    for (End end : {End::Transfer, End::Clear, End::Busy}) {
        SCOPED_TRACE(static_cast<int>(end));
        BoardUnderTest t({"2101", "2102"});
        TSwitchboard& board = t.board;
        std::vector<std::function<void()>>& later = t.later;
        using S = Seen;
        using V = std::vector<S>;
        board.LoginRecords(7, "U1", "2001");
        auto answer = [&t](const std::string& request) { return t.answer(request); };
        auto lamps = [&t] { return t.lamps(); };
        // In the Busy case 2102 is already talking on a call of its own before it is consulted;
        // own is that call's ID, and 0 in the other cases.
        const int32_t own = end == End::Busy ? board.RingDevice("2102", "0115", true) : 0;
        const std::string colleague = end == End::Busy ? "2102" : "2101";
        const int32_t caller = board.QueueCall("Reception", "0113");
        answer(callRequest(98, 1, "Q1", caller));
        answer(callControl(2, 0, caller, ""));
        // Discards the pushes of the steps so far, so that the next look shows the consultation
        // alone.
        lamps();

        const V consulting = answer(callControl(3, 8, caller, colleague));
        ASSERT_EQ(consulting.size(), 3u);
        // The answer to a consultation is the confirmation, the held caller and the new call to
        // the colleague. The consultation has its own ID, which the later steps need to tell it
        // from the caller.
        const int32_t consult = consulting[2].Call;
        ASSERT_NE(consult, caller);
        if (end == End::Busy) {
            auto namesTheConsultation = [&](const V& seen) {
                return std::any_of(seen.begin(), seen.end(), [&](const S& s) { return s.Call == consult; });
            };
            EXPECT_FALSE(namesTheConsultation(lamps()));
            // A step is scheduled for a busy colleague too; running it must not light the lamp
            // with the consultation either.
            ASSERT_EQ(later.size(), 1u);
            later[0]();
            EXPECT_FALSE(namesTheConsultation(lamps()));
            answer(callControl(4, 1, consult, ""));
            const V cleared = lamps();
            // After the consultation is cleared, the colleague's lamp is sent once more with the
            // call of their own, still talking.
            EXPECT_EQ(std::count(cleared.begin(), cleared.end(), S{92, 0, 0, own, 5, "", "2102"}), 1)
                << "the colleague's own call goes on";
            continue;
        }
        EXPECT_EQ(lamps(), (V{{92, 0, 0, consult, 3, "", "2101"}})) << "ringing";
        ASSERT_EQ(later.size(), 1u);
        later[0]();
        EXPECT_EQ(lamps(), (V{{92, 0, 0, consult, 5, "", "2101"}})) << "answered: talking";
        if (end == End::Transfer) {
            answer(callControl(4, 7, caller, ""));
            const V seen = lamps();
            ASSERT_FALSE(seen.empty());
            // Of the entries sent by a transfer only the last is fixed: the consultation's end.
            // The caller's entry may stand anywhere in the list.
            EXPECT_EQ(seen.back(), (S{92, 0, 0, consult, 1, "", "2101"})) << "the consultation ended";
            EXPECT_NE(std::find(seen.begin(), seen.end(), S{92, 0, 0, caller, 5, "", "2101"}), seen.end())
                << "the caller talks there";
        } else {
            answer(callControl(4, 1, consult, ""));
            EXPECT_EQ(lamps(), (V{{92, 0, 0, consult, 1, "", "2101"}}));
        }
    }
}

// The operator's own device lamp follows the operator's calls as a colleague's does: ringing and
// talking for a call answered, held while a consultation rings and talks there, held again when
// the colleague hangs up, and ended (dark) when the caller hangs up; a second console at another
// extension sees the same.
TEST(CdssimSwitchboard, TheOperatorsOwnLampFollowsTheOperatorsCalls) {
    // The site lists 2001, the operator's own extension, as a watched device; this is what makes
    // its lamp records appear.
    BoardUnderTest t({"2001", "2101"});
    TSwitchboard& board = t.board;
    std::vector<std::function<void()>>& later = t.later;
    using S = Seen;
    using V = std::vector<S>;
    board.LoginRecords(7, "U1", "2001");
    auto answer = [&t](const std::string& request) { return t.answer(request); };
    auto own = [&t] { return t.lamps("2001"); };
    const int32_t caller = board.QueueCall("Reception", "0113");
    EXPECT_EQ(own(), V{}) << "a queued call is at no device";
    answer(callRequest(98, 1, "Q1", caller));
    EXPECT_EQ(own(), (V{{92, 0, 0, caller, 3, "", "2001"}})) << "ringing";
    answer(callControl(2, 0, caller, ""));
    EXPECT_EQ(own(), (V{{92, 0, 0, caller, 5, "", "2001"}})) << "talking";

    const V consulting = answer(callControl(3, 8, caller, "2101"));
    ASSERT_EQ(consulting.size(), 3u);
    const int32_t consult = consulting[2].Call;
    EXPECT_EQ(own(), (V{{92, 0, 0, caller, 10, "", "2001"}, {92, 0, 0, consult, 3, "", "2001"}}))
        << "the caller held, the consultation ringing out";
    ASSERT_EQ(later.size(), 1u);
    later[0]();
    EXPECT_EQ(own(), (V{{92, 0, 0, consult, 5, "", "2001"}})) << "the colleague answered";
    // A console logging in now is told the lamp as it stands.
    V atLogin;
    // The records of a login are returned and not pushed, so they are decoded directly. They give
    // the present state of both calls at 2001, held and talking, without the steps that led there.
    for (const S& s : decoded(board.LoginRecords(8, "U2", "2002")))
        if (s.Code == qdxcode::DeviceCallSnapshot && s.Port == "2001")
            atLogin.push_back(s);
    EXPECT_EQ(atLogin, (V{{92, 0, 0, caller, 10, "", "2001"}, {92, 0, 0, consult, 5, "", "2001"}}));

    // EndCall takes a call's ID as text, as here, or a device's number, and ends the call found
    // there.
    ASSERT_TRUE(board.EndCall(std::to_string(consult)));
    EXPECT_EQ(own(), (V{{92, 0, 0, consult, 1, "", "2001"}}))
        << "the colleague hung up: the caller stays held";
    answer(callControl(4, 3, caller, ""));
    EXPECT_EQ(own(), (V{{92, 0, 0, caller, 5, "", "2001"}})) << "retrieved";
    ASSERT_TRUE(board.EndCall(std::to_string(caller)));
    EXPECT_EQ(own(), (V{{92, 0, 0, caller, 1, "", "2001"}})) << "nothing up at 2001";

    // Held in the service queue, the call is no longer at the device.
    const int32_t second = board.QueueCall("Reception", "0114");
    answer(callRequest(98, 5, "Q1", second));
    answer(callControl(6, 0, second, ""));
    // Drops the ringing and talking entries of the second call, so that only the move to the
    // service queue is left to compare.
    own();
    answer(callRequest(121, 7, "Q9", second));
    answer(callControl(8, 9, second, "8000"));
    // For the device the held call is over (state 1), although the call itself goes on in Q9. A
    // caller held for a consultation is different and stays at the device with state 10.
    EXPECT_EQ(own(), (V{{92, 0, 0, second, 1, "", "2001"}}));
}

// A colleague busy on a call: the consultation fails busy (and `calls` says so); a caller the
// operator then completes there from the service queue as a camp-on waits there until the device
// frees and is delivered then, or hangs up while waiting; a plain transfer there comes back busy.
TEST(CdssimSwitchboard, ACampOnWaitsForTheBusyDeviceAndATransferThereComesBack) {
    enum class Then { Frees, CallerGoes, Transfer };
    for (Then then : {Then::Frees, Then::CallerGoes, Then::Transfer}) {
        SCOPED_TRACE(static_cast<int>(then));
        BoardUnderTest t({"2101"});
        TSwitchboard& board = t.board;
        using S = Seen;
        using V = std::vector<S>;
        constexpr int32_t kFinished = 0x7FFFFFFF;
        board.LoginRecords(7, "U1", "2001");
        auto answer = [&t](const std::string& request) { return t.answer(request); };
        auto listed = [&](const std::string& line) {
            return board.Describe().find(line) != std::string::npos;
        };
        // Keeps 2101 busy from the start; everything below depends on this call being up.
        const int32_t own = board.RingDevice("2101", "0115", true);
        const int32_t caller = board.QueueCall("Reception", "0113");
        answer(callRequest(98, 1, "Q1", caller));
        answer(callControl(2, 0, caller, ""));
        const V consulting = answer(callControl(3, 8, caller, "2101"));
        ASSERT_EQ(consulting.size(), 3u);
        const int32_t consult = consulting[2].Call;
        ASSERT_EQ(t.later.size(), 1u);
        t.later[0]();
        // A line of Describe is the call's ID, its state, where it is and the other party.
        EXPECT_TRUE(listed(std::to_string(consult) + " busy 2001 2101")) << board.Describe();
        // The failed consultation is cleared first, then the caller is retrieved and put into Q9,
        // since the completion below names a call in the service queue.
        answer(callControl(4, 1, consult, ""));
        answer(callControl(5, 3, caller, ""));
        answer(callRequest(121, 6, "Q9", caller));
        EXPECT_EQ(answer(callControl(7, 9, caller, "8000")).back(), (S{17, 8, 0, caller, 0, "Q9"}));
        t.pushes.clear();

        TRecordWriter w(132);
        TQDXHeader{123, kSubCodeRequest, 8}.write(w);
        w.text(8, 10, 9, "Q9");
        w.i32(20, caller);
        // The word at offset 24 chooses how the call is completed: 1 transfers it at once, 2 lets
        // it camp on the busy device. The rest is laid out as callRequest does it.
        w.i32(24, then == Then::Transfer ? 1 : 2);
        w.text(28, 41, 40, "2101");
        const V completed = answer(w.take());
        if (then == Then::Transfer) {
            // A queued event (status 8) like that of an ordinary held call, told apart by its call
            // data 27 and the cause 3.
            S recall{17, 8, 27, caller, 0, "Q9"};
            recall.Cause = 3; // busy
            EXPECT_EQ(completed, (V{{1}, recall}))
                << "confirmed, back in the service queue as a recall, busy";
            EXPECT_TRUE(listed(std::to_string(caller) + " held Q9 0113")) << board.Describe();
            continue;
        }
        EXPECT_EQ(completed, V{{1}}) << "confirmed; nothing more while the device is busy";
        EXPECT_TRUE(listed(std::to_string(caller) + " campon 2101 0113")) << board.Describe();
        // The device's lamp must not show the waiting caller. The look also empties the list of
        // pushes, so that what follows belongs to the next step alone.
        EXPECT_TRUE(t.lamps("2101").empty());
        if (then == Then::CallerGoes) {
            ASSERT_TRUE(board.EndCall(std::to_string(caller)));
            ASSERT_FALSE(t.pushes.empty());
            // The waiting call was still counted in Q9, so its hang-up is the end of a queued
            // call, with kFinished and no port.
            EXPECT_EQ(decoded(t.pushes[0].Records), (V{{17, 6, kFinished, caller, 0, "Q9"}}));
            ASSERT_TRUE(board.EndCall("2101"));
            EXPECT_EQ(board.CallCount(), 0u);
            continue;
        }
        ASSERT_TRUE(board.EndCall(std::to_string(own)));
        EXPECT_TRUE(listed(std::to_string(caller) + " device 2101 0113")) << board.Describe();
        V seen;
        // Freeing the device leads to several pushes; they are gathered into one list because only
        // the presence of the two events matters, not their order.
        for (const TPush& p : t.pushes)
            for (const S& s : decoded(p.Records))
                seen.push_back(s);
        EXPECT_NE(std::find(seen.begin(), seen.end(), S{17, 6, kFinished, caller, 0, "Q9"}), seen.end())
            << "out of the service queue";
        EXPECT_NE(std::find(seen.begin(), seen.end(), S{92, 0, 0, caller, 3, "", "2101"}), seen.end())
            << "ringing at the device";
    }
}

// tools/main-job starts the console only against the cdssim it started: when cdssim cannot
// listen (its port or its control port taken by another program) cdssim says the port and why,
// and the job ends with 1 without starting the console against whatever holds the port.
TEST(CdssimMainJob, ATakenPortEndsTheJobWithThePortAndTheReasonAndNoConsole) {
    // Holds its port for the whole test, so that both runs of the job find it taken.
    platform::TcpListener taken;
    ASSERT_FALSE(taken.listen("127.0.0.1", 0));
    const std::string port = std::to_string(taken.port());
    // mkdtemp replaces the six X in place, so this must be a writable array and not a pointer to a
    // literal.
    char root[] = "/tmp/cdssim-main-job-XXXXXX";
    ASSERT_NE(::mkdtemp(root), nullptr);
    // In each run one port is the taken one and the other is 0, so only the listener under test
    // can fail; the two messages differ in "for control".
    const struct {
        const char* name;
        std::string ports, says;
    } cases[] = {
        {"port", "CDS_PORT=" + port + " CDS_CONTROL_PORT=0",
         "cdssim: cannot listen on 127.0.0.1:" + port + ": Address already in use"},
        {"control port", "CDS_PORT=0 CDS_CONTROL_PORT=" + port,
         "cdssim: cannot listen for control on 127.0.0.1:" + port + ": Address already in use"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A display is named so that the job would go on to the console; none is started.
        const std::string command = "env DISPLAY=:99 CALLPLEXA_ROOT=" + std::string(root) + " " + c.ports +
                                    " bash " MAIN_JOB " " SUITE_BUILD_DIR " 2>&1 </dev/null";
        // The shell joins stderr to stdout, so the errors arrive in this pipe as well; stdin is
        // /dev/null, so the job cannot wait for a terminal.
        FILE* job = ::popen(command.c_str(), "r");
        ASSERT_NE(job, nullptr);
        std::string said;
        char buffer[4096];
        // The output is read to its end before pclose; a job whose pipe is no longer read could
        // block or be ended by a signal, and its exit status would then say nothing.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, job)) > 0;)
            said.append(buffer, n);
        const int status = ::pclose(job);
        // The exit status has a meaning only when the job ended by itself, so WIFEXITED is asked
        // first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << said;
        EXPECT_NE(said.find(c.says + "\n"), std::string::npos) << said;
        EXPECT_NE(said.find("the console is not started"), std::string::npos) << said;
        EXPECT_EQ(said.find("main-job: operator console"), std::string::npos) << said;
    }
    std::filesystem::remove_all(root);
}

// A caller held for a consultation is still the operator's call, not one waiting in the service
// queue: whether the colleague still rings, talks or has gone, the caller's hang-up reaches the
// operator's console as an answered call's end (call data 0, at the operator's device), and the
// consultation goes on until the colleague hangs up (`end` with the colleague's device).
TEST(CdssimSwitchboard, ACallerHeldForAConsultationEndsAsTheOperatorsCall) {
    enum class Colleague { Ringing, Talking, Gone };
    for (Colleague colleague : {Colleague::Ringing, Colleague::Talking, Colleague::Gone}) {
        SCOPED_TRACE(static_cast<int>(colleague));
        BoardUnderTest t({"2101"});
        TSwitchboard& board = t.board;
        using S = Seen;
        board.LoginRecords(7, "U1", "2001");
        const int32_t caller = board.QueueCall("Reception", "0113");
        t.answer(callRequest(98, 1, "Q1", caller));
        t.answer(callControl(2, 0, caller, ""));
        const std::vector<S> consulting = t.answer(callControl(3, 8, caller, "2101"));
        ASSERT_EQ(consulting.size(), 3u);
        EXPECT_EQ(consulting[1], (S{17, 3, 0, caller, 0, "Q1", "2001"})) << "held at the operator's device";
        const int32_t consult = consulting[2].Call;
        // The stored step is the colleague's answer. Without it the colleague goes on ringing; the
        // Gone case needs it too, because there the colleague hangs up after answering.
        if (colleague != Colleague::Ringing) {
            ASSERT_EQ(t.later.size(), 1u);
            t.later[0]();
        }
        if (colleague == Colleague::Gone)
            ASSERT_TRUE(board.EndCall("2101"));
        // "held 2001" names the operator's device. A call held in the service queue reads "held
        // Q9" at this place.
        EXPECT_NE(board.Describe().find(std::to_string(caller) + " held 2001 0113"), std::string::npos)
            << board.Describe();
        t.pushes.clear();

        ASSERT_TRUE(board.EndCall(std::to_string(caller)));
        // The session is kept beside each event, because the test is also about who is told.
        std::vector<std::pair<uint64_t, S>> ends;
        for (const TPush& p : t.pushes)
            for (const S& s : decoded(p.Records))
                if (s.Code == 17)
                    ends.emplace_back(p.Session, s);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].first, 7u) << "to the operator's console";
        // Data 0 with port 2001 marks the end of the operator's own call. The hang-up of a caller
        // waiting in the service queue would carry 0x7FFFFFFF and no port.
        EXPECT_EQ(ends[0].second, (S{17, 6, 0, caller, 0, "Q1", "2001"}));
        if (colleague == Colleague::Gone) {
            EXPECT_EQ(board.CallCount(), 0u);
            continue;
        }
        EXPECT_EQ(board.CallCount(), 1u) << "the consultation goes on";
        t.pushes.clear();
        ASSERT_TRUE(board.EndCall("2101"));
        ASSERT_FALSE(t.pushes.empty());
        // The consultation came from no queue, so its queue is empty; the first push holds this
        // one record and nothing else.
        EXPECT_EQ(decoded(t.pushes[0].Records), (std::vector<S>{{17, 6, 0, consult, 0, "", "2001"}}));
        EXPECT_EQ(board.CallCount(), 0u);
    }
}

// Start Conference (operation 17) holds the caller and rings the colleague, as a consultation
// does; Conference (operation 10) joins the three: the held caller's call is reported held as the
// conference's controller (cause 17), the colleague's as its party (cause 38). When either party
// hangs up, the other talks on with the operator as a plain connected call.
TEST(CdssimSwitchboard, AConferenceJoinsTheCallerTheColleagueAndTheOperator) {
    for (const bool callerLeaves : {true, false}) {
        SCOPED_TRACE(callerLeaves);
        BoardUnderTest t({"2101"});
        TSwitchboard& board = t.board;
        using S = Seen;
        board.LoginRecords(7, "U1", "2001");
        const int32_t caller = board.QueueCall("Reception", "0113");
        t.answer(callRequest(98, 1, "Q1", caller));
        t.answer(callControl(2, 0, caller, ""));
        const std::vector<S> setUp = t.answer(callControl(3, 17, caller, "2101"));
        ASSERT_EQ(setUp.size(), 3u);
        EXPECT_EQ(setUp[1], (S{17, 3, 0, caller, 0, "Q1", "2001"})) << "the caller held";
        const int32_t consult = setUp[2].Call;
        EXPECT_EQ(setUp[2].Status, 1) << "the colleague rung";
        // {0} means that the switchboard gives no answer of its own; the calls stay as they were,
        // and the same operation works once the colleague has answered.
        EXPECT_EQ(t.answer(callControl(4, 10, consult, "")), (std::vector<S>{S{0}}))
            << "no conference while the colleague rings";
        ASSERT_EQ(t.later.size(), 1u);
        t.later[0]();

        // The console names the consultation first, the held call second.
        TRecordWriter w(120);
        TQDXHeader{223, kSubCodeRequest, 5}.write(w);
        w.text(8, 41, 40, "2001");
        w.i32(52, 10);
        w.i32(60, consult);
        // The second call's ID at offset 64. callControl has no parameter for it, which is why
        // this request is written out here.
        w.i32(64, caller);
        w.i32(72, -1);
        const std::vector<S> joined = t.answer(w.take());
        ASSERT_EQ(joined.size(), 3u);
        // Cause is not a constructor argument, so it is set afterwards. The two events differ in
        // status as well: the caller's call is reported held (3) and the colleague's connected
        // (2), while Describe lists both as talking.
        S controller{17, 3, 0, caller, 0, "Q1", "2001"}, party{17, 2, 0, consult, 0, "", "2001"};
        controller.Cause = 17;
        party.Cause = 38;
        EXPECT_EQ(joined[1], controller);
        EXPECT_EQ(joined[2], party);
        EXPECT_NE(board.Describe().find(std::to_string(caller) + " talking 2001 0113"), std::string::npos);
        EXPECT_NE(board.Describe().find(std::to_string(consult) + " talking 2001 2101"), std::string::npos);

        t.pushes.clear();
        // The caller is named by the call's ID, the colleague by the device.
        ASSERT_TRUE(board.EndCall(callerLeaves ? std::to_string(caller) : "2101"));
        std::vector<S> events;
        for (const TPush& p : t.pushes)
            for (const S& s : decoded(p.Records))
                if (s.Code == 17)
                    events.push_back(s);
        const int32_t gone = callerLeaves ? caller : consult, left = callerLeaves ? consult : caller;
        // (The operator's consultation came from no queue.)
        const std::string goneFrom = callerLeaves ? "Q1" : "", leftFrom = callerLeaves ? "" : "Q1";
        // First the end of the one that left, then the other as connected. The expected values
        // have cause 0, so the conference causes 17 and 38 must be gone from the call that stays.
        EXPECT_EQ(events, (std::vector<S>{{17, 6, 0, gone, 0, goneFrom, "2001"},
                                          {17, 2, 0, left, 0, leftFrom, "2001"}}));
        EXPECT_EQ(board.CallCount(), 1u);
        EXPECT_NE(t.answer(callControl(6, 1, left, "")).size(), 0u);
        EXPECT_EQ(board.CallCount(), 0u);
    }
}

// Directory writes answered as a server stores them: an online confirmation with the record's
// reference (a new one for an add) and the record's change event with the request's invoke ID;
// confirm-event confirms plainly before the event; unanswered leaves the next n unanswered.
TEST(CdssimDirectory, WritesAreConfirmedWithTheirReferenceAndTheirChangeEvent) {
    // The simulator and the client session run on a loop of their own each, so the test thread can
    // wait for either without stopping it.
    platform::LoopThread simThread{"cdssim-dir"}, clientThread{"client-dir"};
    TSimulator sim({}, &simThread.loop());
    ASSERT_TRUE(sim.Start(0));
    struct Heard {
        int32_t Event, InvokeID, Type, State;
        std::string Ref;
    };
    // Guards seen: the session's handler appends to it on the client's loop thread while the test
    // reads it on its own.
    std::mutex m;
    std::vector<Heard> seen;
    std::unique_ptr<TQDXVelMultiSession> s;
    // Runs f on the client's loop thread and returns once it is done; rc and id are captured by
    // reference and read directly afterwards.
    auto on = [&](const std::function<void()>& f) { ASSERT_TRUE(clientThread.loop().invoke(f)); };
    // Looks every 5 ms, 2000 times at most, which makes about 10 s. The lock is released before
    // the sleep, since the handler could not add anything otherwise.
    auto waitSeen = [&](size_t n) {
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard<std::mutex> l(m);
                if (seen.size() >= n)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    on([&] {
        s = std::make_unique<TQDXVelMultiSession>(&clientThread.loop());
        // The session answers these questions for the event it is reporting, so the values are
        // copied within the handler.
        s->SetOnQDXClientEvent([&](TQDXVelMultiSession& x, int32_t event) {
            std::lock_guard<std::mutex> l(m);
            seen.push_back(
                {event, x.InvokeIdentifier(), x.EventType(), x.EventDataState(), x.EventUniqueRef()});
        });
        s->Connect(2, "127.0.0.1", sim.Port());
    });
    ASSERT_TRUE(waitSeen(1)); // connected
    int32_t id = 0;
    on([&] { s->EnableDisableReq(id, 1); });
    ASSERT_TRUE(waitSeen(2)); // logged in

    // An empty reference in the call asks for an add and a given one for an update; the expected
    // state is 1 for an add, 2 for an update and 3 for a delete. The event and type depend on the
    // kind of record: a header comes as event 20 with type 14, a number as 26 with 15.
    struct Case {
        const char* what;
        std::function<int32_t(TQDXVelMultiSession&, int32_t&)> send;
        int32_t event, type, state;
        std::string ref; // empty: a new one
    } cases[] = {
        {"header add",
         [](auto& x, int32_t& i) { return x.AmendContactHeader(i, "", 2, "", "S1", "u", "", ""); }, 20, 14, 1,
         ""},
        {"header update",
         [](auto& x, int32_t& i) { return x.AmendContactHeader(i, "C7", 2, "", "", "", "", ""); }, 20, 14, 2,
         "C7"},
        {"header delete", [](auto& x, int32_t& i) { return x.DeleteContactHeader(i, "C7"); }, 20, 14, 3,
         "C7"},
        {"number add", [](auto& x, int32_t& i) { return x.AmendContactNumber(i, "", "C7", 1, "2101", ""); },
         26, 15, 1, ""},
        {"number delete", [](auto& x, int32_t& i) { return x.DeleteContactNumber(i, "N3"); }, 26, 15, 3,
         "N3"},
        {"info update", [](auto& x, int32_t& i) { return x.AmendContactInfo(i, "I4", "C7", "text", ""); }, 26,
         16, 2, "I4"},
        {"info delete", [](auto& x, int32_t& i) { return x.DeleteContactInfo(i, "I4"); }, 26, 16, 3, "I4"},
        {"group number add",
         [](auto& x, int32_t& i) { return x.AmendDirectoryGroupNumber(i, "", "N3", "G1", 'Y'); }, 22, 19, 1,
         ""},
        {"group number delete", [](auto& x, int32_t& i) { return x.DeleteDirectoryGroupNumber(i, "D5"); }, 22,
         19, 3, "D5"},
        {"item add", [](auto& x, int32_t& i) { return x.AmendContactItem(i, "", "C7", "P1", "Eve", 1); }, 26,
         35, 1, ""},
        {"item delete", [](auto& x, int32_t& i) { return x.DeleteContactItem(i, "P2"); }, 26, 35, 3, "P2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        size_t before = 0;
        {
            std::lock_guard<std::mutex> l(m);
            // The index of this write's first event. The case ends only after both its events have
            // come, so the next one counts from a settled list.
            before = seen.size();
        }
        int32_t rc = -1;
        on([&] { rc = c.send(*s, id); });
        ASSERT_EQ(rc, 0);
        ASSERT_TRUE(waitSeen(before + 2));
        // Held until the end of the round, because confirm and change refer into the vector: an
        // append on the other thread could move its elements.
        std::lock_guard<std::mutex> l(m);
        const Heard& confirm = seen[before];
        const Heard& change = seen[before + 1];
        EXPECT_EQ(confirm.Event, 2);
        EXPECT_EQ(confirm.InvokeID, id);
        EXPECT_FALSE(confirm.Ref.empty());
        // For an add the new reference is not known beforehand. It must not be empty and must
        // return in the change event, which is compared below.
        if (!c.ref.empty()) {
            EXPECT_EQ(confirm.Ref, c.ref);
        }
        EXPECT_EQ(change.Event, c.event);
        EXPECT_EQ(change.Type, c.type);
        EXPECT_EQ(change.State, c.state);
        EXPECT_EQ(change.Ref, confirm.Ref);
        EXPECT_EQ(change.InvokeID, id);
    }

    // A plain confirmation, then the event with the new reference.
    ASSERT_EQ(sim.Execute("rule 54 confirm-event"), "OK\n");
    size_t before = seen.size();
    on([&] { s->AmendContactHeader(id, "", 2, "", "S1", "v", "", ""); });
    ASSERT_TRUE(waitSeen(before + 2));
    {
        std::lock_guard<std::mutex> l(m);
        EXPECT_EQ(seen[before].Event, 2);
        EXPECT_EQ(seen[before].Ref, "");
        EXPECT_EQ(seen[before + 1].Event, 20);
        EXPECT_FALSE(seen[before + 1].Ref.empty());
    }
    // The next two go unanswered, the third is answered as by default.
    ASSERT_EQ(sim.Execute("rule 57 unanswered 2"), "OK\n");
    // WaitReceived(3) below is to count these three deletes only.
    sim.ClearReceived();
    before = seen.size();
    for (int i = 0; i < 3; ++i)
        on([&] { s->DeleteContactNumber(id, "N9"); });
    ASSERT_TRUE(waitSeen(before + 2));
    ASSERT_TRUE(sim.WaitReceived(3));
    // Leaves time for an answer that should not come; the exact count below could otherwise be
    // taken before it arrived.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard<std::mutex> l(m);
        ASSERT_EQ(seen.size(), before + 2);
        // Each send overwrites id, so after the loop it is the third request's. The first event
        // matching it shows that the first two got no answer.
        EXPECT_EQ(seen[before].InvokeID, id); // the third one's
    }
    // The session is destroyed on the thread that runs its events, while the list and the mutex
    // its handler uses still exist.
    on([&] { s.reset(); });
}

} // namespace
} // namespace cdssim

namespace cdssim {
namespace {

// One framed message from the server (the 4-byte length first), or empty after 10 s.
std::string readMessage(platform::TcpSocket& client, std::string& buffer) {
    // The caller owns the buffer, so bytes read beyond the first message stay for the next call.
    // With one and a half messages in, the first is cut out and the half waits. The 10 s apply to
    // each wait for data and not to the whole call.
    for (;;) {
        if (buffer.size() >= 4) {
            uint32_t n = 0;
            std::memcpy(&n, buffer.data(), 4);
            if (buffer.size() >= 4 + n) {
                std::string message = buffer.substr(4, n);
                buffer.erase(0, 4 + n);
                return message;
            }
        }
        if (!client.waitReadable(10'000) || client.readAvailable(buffer).closed)
            return {};
    }
}

TEST(CdssimControl, StatisticsBroadcastsAndUserMessagesArePushed) {
    platform::LoopThread thread{"cdssim-stats"};
    TSimulator sim(loadSite(CDSSIM_FIXTURES "/sample_site.json"), &thread.loop());
    ASSERT_TRUE(sim.Start(0));
    EXPECT_EQ(sim.Execute("stats").substr(0, 4), "ERR "); // nobody to tell
    platform::TcpSocket client;
    ASSERT_FALSE(client.connectBlocking("127.0.0.1", sim.Port(), 5000));
    ASSERT_TRUE(sim.WaitSessions(1));
    std::string buffer;

    std::vector<uint16_t> codes;
    std::map<std::string, int32_t> waiting[2];
    for (int round = 0; round < 2; ++round) {
        // The first round has no callers and the second one in Accounts, whose reference is
        // Q00000004; the two broadcasts are compared with each other's situation in mind.
        if (round == 1)
            EXPECT_EQ(sim.Execute("call Accounts 01134960123").substr(0, 5), "CALL ");
        EXPECT_EQ(sim.Execute("stats"), "OK\n");
        const std::string message = readMessage(client, buffer);
        serverlink::TQDXRecordSet set(serverlink::TCallDataFormat::Client21);
        codes.clear();
        const auto walk = serverlink::walkRecords(message, [&](const serverlink::TRecordView& v) {
            codes.push_back(v.Header.Code);
            set.decode(v, [&](const serverlink::TDecodedRecord&) {
                // The decoder fills this member for its own record code only, so for other records
                // it would still hold the values of an earlier queue.
                if (v.Header.Code == serverlink::qdxcode::CallDeliveryDetails)
                    waiting[round][set.CallDeliveryDetails.Unique_Ref] =
                        set.CallDeliveryDetails.Waiting_Calls;
            });
        });
        EXPECT_EQ(walk.End, serverlink::TWalkEnd::Complete);
    }
    // Also keeps front() and back() off an empty list. The broadcast is enclosed by 80 and 81, as
    // the lamp entries are.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), serverlink::qdxcode::CallStateNotification80);
    EXPECT_EQ(codes.back(), serverlink::qdxcode::CallStateNotification81);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), serverlink::qdxcode::CallDeliveryDetails),
              5); // the queues
    EXPECT_GT(std::count(codes.begin(), codes.end(), serverlink::qdxcode::CallHandlingDetails), 0);
    // The calls the switchboard holds, not made-up numbers.
    const std::map<std::string, int32_t> none = {
        {"Q00000001", 0}, {"Q00000002", 0}, {"Q00000003", 0}, {"Q00000004", 0}, {"Q00000009", 0}};
    // Comparing whole maps demands a record for each of the five queues, those with nobody waiting
    // included, and none for another.
    EXPECT_EQ(waiting[0], none);
    std::map<std::string, int32_t> one = none;
    one["Q00000004"] = 1;
    EXPECT_EQ(waiting[1], one);

    EXPECT_EQ(sim.Execute("message * Team meeting at four"), "OK\n");
    serverlink::TQDXRecordSet set(serverlink::TCallDataFormat::Client21);
    std::string text;
    serverlink::walkRecords(readMessage(client, buffer), [&](const serverlink::TRecordView& v) {
        set.decode(v, [&](const serverlink::TDecodedRecord&) { text = set.UserMessage.Text; });
    });
    EXPECT_EQ(text, "Team meeting at four");

    EXPECT_EQ(sim.Execute("stats 1"), "OK\n"); // now and a second later
    EXPECT_FALSE(readMessage(client, buffer).empty());
    EXPECT_FALSE(readMessage(client, buffer).empty());
    EXPECT_EQ(sim.Execute("stats 0"), "OK\n"); // one more, then no repeats
    EXPECT_FALSE(readMessage(client, buffer).empty());
}

// Demo mode broadcasts the statistics by itself, and they count the demo's callers.
TEST(CdssimControl, DemoStatisticsFollowTheDemoCallers) {
    platform::LoopThread thread{"cdssim-demo-stats"};
    TSimulator sim(loadSite(CDSSIM_FIXTURES "/sample_site.json"), &thread.loop());
    ASSERT_TRUE(sim.Start(0));
    platform::TcpSocket client;
    ASSERT_FALSE(client.connectBlocking("127.0.0.1", sim.Port(), 5000));
    ASSERT_TRUE(sim.WaitSessions(1));
    TDemoOptions demo;
    // A caller at once and then every 50 ms, with the lower and upper limits equal so that nothing
    // is left to chance. With at most one waiting, the total over the queues can be 0 or 1 only.
    demo.FirstArrivalMs = 0;
    demo.MinIntervalMs = demo.MaxIntervalMs = 50;
    demo.MinCallMs = demo.MaxCallMs = 600'000; // nobody hangs up during the test
    demo.MaxWaiting = 1;
    demo.StatisticsSeconds = 1;
    sim.StartDemo(demo);

    std::string buffer;
    std::map<std::string, int32_t> waiting;
    int32_t total = 0;
    // A broadcast may be sent before the first caller is in, and it then counts 0. Up to 20
    // messages are looked at; the counts start anew for each, because a broadcast gives the
    // present numbers and no changes.
    for (int message = 0; message < 20 && total == 0; ++message) {
        const std::string m = readMessage(client, buffer);
        ASSERT_FALSE(m.empty()) << "no statistics broadcast";
        serverlink::TQDXRecordSet set(serverlink::TCallDataFormat::Client21);
        waiting.clear();
        total = 0;
        serverlink::walkRecords(m, [&](const serverlink::TRecordView& v) {
            set.decode(v, [&](const serverlink::TDecodedRecord&) {
                if (v.Header.Code == serverlink::qdxcode::CallDeliveryDetails) {
                    waiting[set.CallDeliveryDetails.Unique_Ref] = set.CallDeliveryDetails.Waiting_Calls;
                    total += set.CallDeliveryDetails.Waiting_Calls;
                }
            });
        });
    }
    ASSERT_EQ(total, 1);
    const std::string calls = sim.Execute("calls"); // "<id> queued <queue> <caller>"
    const size_t queued = calls.find(" queued ");
    ASSERT_NE(queued, std::string::npos) << calls;
    // " queued " has 8 characters and a queue reference 9, such as Q00000004, so this cuts the
    // reference out of the line. The queue that the switchboard names must be the one the
    // broadcast counted the caller in.
    EXPECT_EQ(waiting[calls.substr(queued + 8, 9)], 1) << calls;
}

// The site file's UTF-8 goes on the wire as the suite's Windows-1252, a character it lacks as its
// nearest letter or '?'; the control port's commands and replies are UTF-8 as a terminal has
// them, so a command names what the site names.
TEST(CdssimFixture, SiteAndControlTextsReachTheWireAsWindows1252) {
    const TSite site = parseSite(testing::europeanSite(CDSSIM_FIXTURES "/sample_site.json"));
    // The bytes of all tables strung together, so that a name is found in whichever record it ends
    // up.
    std::string wire;
    for (const auto& [type, table] : site.Tables)
        for (const auto& row : table.Rows)
            wire += row.second;
    for (const auto& n : platform::testing::kEuropeanNames) {
        SCOPED_TRACE(n.utf8);
        EXPECT_NE(wire.find(n.windows1252), std::string::npos);
        // The second check has a meaning only because each name is spelt differently in the two
        // encodings: a plain ASCII name would be found in both.
        EXPECT_EQ(wire.find(n.utf8), std::string::npos);
    }
    EXPECT_NE(wire.find(testing::kEuropeanQueue), std::string::npos);
    EXPECT_EQ(wire.find(testing::kEuropeanQueueUtf8), std::string::npos);

    platform::LoopThread thread{"cdssim-texts"};
    TSimulator sim(
        parseSite("{\"queues\": [{\"reference\": \"Q1\", \"name\": \"M\xc3\xbcller\", \"type\": 6}]}"),
        &thread.loop());
    ASSERT_TRUE(sim.Start(0));
    platform::TcpSocket client;
    ASSERT_FALSE(client.connectBlocking("127.0.0.1", sim.Port(), 5000));
    ASSERT_TRUE(sim.WaitSessions(1));
    // The e after \x9f is written as \x65, because a hex escape takes every hex digit that follows
    // and "\x9fe" would be read as a single number.
    EXPECT_EQ(sim.Execute("message * Gr\xc3\xbc\xc3\x9f\x65 \xc5\x81ukasz"), "OK\n");
    std::string buffer, text;
    serverlink::TQDXRecordSet set(serverlink::TCallDataFormat::Client21);
    serverlink::walkRecords(readMessage(client, buffer), [&](const serverlink::TRecordView& v) {
        set.decode(v, [&](const serverlink::TDecodedRecord&) { text = set.UserMessage.Text; });
    });
    // ü and ß become the single bytes fc and df. Windows-1252 has no Ł, so it arrives as its
    // nearest letter, L.
    EXPECT_EQ(text, "Gr\xfc\xdf\x65 Lukasz");
    // The command names the queue in UTF-8 while the site holds its name in Windows-1252, so the
    // name has to be converted before the queue is looked up.
    EXPECT_EQ(sim.Execute("call M\xc3\xbcller 0201").substr(0, 5), "CALL ");
    // The unknown name returns in the reply as it was typed, in UTF-8.
    EXPECT_EQ(sim.Execute("call Zo\xc3\xab 0201"), "ERR no queue Zo\xc3\xab that callers wait in\n");
}

} // namespace
} // namespace cdssim
