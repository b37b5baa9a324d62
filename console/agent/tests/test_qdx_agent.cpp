/*
 * Drives TQDXAgent against a cdssim server over loopback and checks both directions: the bytes
 * that requests put on the wire, and the events and properties that pushed records lead to. The
 * server has one loop thread, the agent another, and the test body runs on a third, so the body
 * reaches the agent through on() and learns of results from TEvents, which the agent's event
 * handler fills. Event counts run from the start of a test, and a wait is for a total, not for the
 * next event. connect() comes before login() and before any push, since both need an open session.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "cdssim/simulator.h"
#include "console/agent/qdx_agent.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "platform/thread.h"
#include "serverlink/records/qdx_record_encode.h"
#include "serverlink/scramble.h"

namespace console::agent {
namespace {

using namespace serverlink;
using cdssim::TReceivedRequest;
using cdssim::TSimulator;

// Low byte first, so le16(14) is the bytes 0E 00. The braces build the string from a list of
// chars, which keeps zero bytes that a C string would end at.
std::string le16(uint16_t v) {
    return std::string{char(v & 0xFF), char(v >> 8)};
}
// Low byte first as well. The value goes through uint32_t so that the shifts bring in zeros and
// not copies of the sign bit: le32(-1) is four FF bytes, le32(15) is 0F 00 00 00.
std::string le32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    return std::string{char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
}
// The added NUL makes a comparison prove where a text ends, not just how it begins: a field
// holding "C12" matches "C1" but not cstr("C1").
std::string cstr(const std::string& s) {
    return s + '\0';
}

// Log of the events raised by the agent, written by its handler and read by the test body, hence
// the mutex. Entry i of numbers and entry i of lines belong to the same event.
struct TEvents {
    std::mutex m;
    std::condition_variable cv;
    std::vector<int32_t> numbers;
    std::vector<std::string> lines;
    void add(int32_t n, std::string line) {
        std::lock_guard<std::mutex> l(m);
        numbers.push_back(n);
        lines.push_back(std::move(line));
        cv.notify_all();
    }
    // Returns true once event n has been logged at least count times since the test began, so an
    // event that came in before the call is not missed. Returns false after ms milliseconds of
    // real time; a manual clock installed by a test has no effect on it.
    bool wait(int32_t n, size_t count, int ms = 30'000) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::milliseconds(ms), [&] {
            return static_cast<size_t>(std::count(numbers.begin(), numbers.end(), n)) >= count;
        });
    }
    // Take this before the action that should raise an event, then wait for the result plus one.
    // With 2 logged already, waiting for 3 cannot be met by an old event.
    size_t count(int32_t n) {
        std::lock_guard<std::mutex> l(m);
        return static_cast<size_t>(std::count(numbers.begin(), numbers.end(), n));
    }
    // The line of the newest event of whatever number, so it belongs to an awaited event only if
    // no other event has followed.
    std::string last() {
        std::lock_guard<std::mutex> l(m);
        return lines.empty() ? "" : lines.back();
    }
};

class AgentTest : public ::testing::Test {
protected:
    // A fatal failure here, also one inside on(), makes gtest skip the test body. The site's user,
    // with its password, reference and full name, is the one that the logins and the property
    // checks rely on.
    void SetUp() override {
        cdssim::TSite site = cdssim::parseSite(R"({
            "users": [{"name": "op1", "password": "pw", "reference": "C1", "fullName": "Operator One"}],
            "queues": [{"reference": "Q01", "name": "Sales"}]
        })");
        sim = std::make_unique<TSimulator>(std::move(site), &simThread.loop());
        // Port 0 lets the system pick a free port, so the tests ask sim->Port() for the real one.
        ASSERT_TRUE(sim->Start(0));
        on([&] {
            agent = std::make_unique<TQDXAgent>();
            // describe runs inside the event, while the agent's properties still belong to that
            // event. A test that read them after waiting could find them changed by a later
            // record.
            agent->SetOnQDXAgentEvent([this](const void* sender, int32_t n) {
                events.add(n, describe ? describe(n) : std::string());
                lastSender = sender;
            });
            agent->SetOnDebugEvent([this](const void*, const std::string& t) {
                std::lock_guard<std::mutex> l(traceMutex);
                traces.push_back(t);
            });
        });
    }
    // The agent goes first, on its own thread, while the server and the fixture members that its
    // handlers use still exist. A test that has already reset the agent just resets an empty
    // pointer here.
    void TearDown() override {
        on([&] { agent.reset(); });
        sim.reset();
    }
    // Runs f on the agent's loop thread. Callers capture locals by reference and read the results
    // on the next line, so they depend on invoke() returning only after f has run. A failed
    // assertion ends this helper, not the calling test.
    void on(const std::function<void()>& f) { ASSERT_TRUE(agentThread.loop().invoke(f)); }

    // The return value 0 says only that the attempt was started; the outcome comes with the
    // connection event. That event is awaited as a total of 1, so a test that has logged an
    // earlier connection event must wait for its own count afterwards. WaitSessions covers the
    // server's side, which session() depends on.
    void connect() {
        // Starts at -1 so that a call that did not run cannot pass the check for 0.
        int32_t rc = -1;
        on([&] { rc = agent->QDXConnect(IPCT_ADDRESS, "127.0.0.1", sim->Port()); });
        ASSERT_EQ(rc, 0);
        ASSERT_TRUE(events.wait(kEventConnection, 1));
        ASSERT_TRUE(sim->WaitSessions(1));
    }
    // A login reply as the server sends it to an operator at extension 2001.
    void pushLoginReply(uint32_t features) {
        TQDXLoginReply reply;
        reply.Result = kLoginResultSuccess;
        reply.AgentReference = "C1";
        reply.Extension = "2001";
        reply.FeatureBits = features;
        TRecordWriter w(392);
        TQDXHeader{3, 2, 0}.write(w);
        writeFixed(w, reply);
        // Logins, logouts and refused replies share this event number, so the count so far has to
        // be taken before the push.
        const size_t before = events.count(kEventLogin);
        ASSERT_TRUE(sim->Push(session(), w.take()));
        ASSERT_TRUE(events.wait(kEventLogin, before + 1));
    }
    // Waits for a total of one login event, so it proves a login only if the test has had no login
    // event before. The invoke ID is dropped; tests that need it call ConsoleAgentLoginEx
    // themselves.
    void login() {
        int32_t id = 0, rc = -1;
        on([&] { rc = agent->ConsoleAgentLoginEx(id, "op1", "pw", "2001", 2); });
        ASSERT_EQ(rc, 0);
        ASSERT_TRUE(events.wait(kEventLogin, 1));
    }
    // The last request cdssim received.
    TReceivedRequest lastReceived(size_t count) {
        // The count is a total over the test, not a number of new requests. EXPECT is used because
        // gtest's ASSERT macros cannot stand in a function that returns a value; if nothing has
        // arrived, the caller gets a default request and its own checks fail.
        EXPECT_TRUE(sim->WaitReceived(count));
        auto all = sim->Received();
        return all.empty() ? TReceivedRequest{} : all.back();
    }
    // Needs an open session, as front() on an empty list is undefined; call connect() first.
    uint64_t session() { return sim->Sessions().front(); }
    // Copies the properties on the agent's thread, so the test gets a consistent snapshot that
    // later events do not change.
    TQDXAgentProperties props() {
        TQDXAgentProperties p;
        on([&] { p = agent->P(); });
        return p;
    }

    // Both loop threads are declared before the simulator and the agent and are therefore
    // destroyed after them; the simulator holds a pointer to its thread's loop.
    platform::LoopThread simThread{"cdssim-agent"};
    platform::LoopThread agentThread{"agent-test"};
    std::unique_ptr<TSimulator> sim;
    std::unique_ptr<TQDXAgent> agent;
    TEvents events;
    // Optional: turns an event into the text logged with it. While it is empty, events are logged
    // with an empty line.
    std::function<std::string(int32_t)> describe;
    const void* lastSender = nullptr;
    std::mutex traceMutex;
    std::vector<std::string> traces;
};

TEST_F(AgentTest, LoginSendsTheRecordAndTheReplyFillsTheLoginProperties) {
    connect();
    TQDXAgentProperties p = props();
    EXPECT_TRUE(p.Connected);
    EXPECT_EQ(p.ReasonCode, QDXCS_CONNECTED);
    EXPECT_EQ(p.ServerName, "127.0.0.1");
    EXPECT_EQ(p.ServerPort, sim->Port());

    int32_t id = 0, rc = -1;
    on([&] { rc = agent->ConsoleAgentLoginEx(id, "op1", "pw", "2001", 2); });
    ASSERT_EQ(rc, 0);
    // Requests are numbered upwards from 0x70000001, and the login is the first one here. The
    // logout below gets 0x70000002.
    EXPECT_EQ(id, 0x70000001);
    const TReceivedRequest r = lastReceived(1);
    EXPECT_EQ(r.Code, 3);
    // Compares the whole record, so a change to any byte of the login layout, also in a field that
    // the test does not name, shows up here.
    EXPECT_EQ(r.Bytes, buildLogin(0x70000001, "op1", "pw", 2, "2001", 2));
    ASSERT_TRUE(events.wait(kEventLogin, 1));

    p = props();
    EXPECT_TRUE(p.LoggedIn);
    EXPECT_EQ(p.EventType, 4);
    EXPECT_EQ(p.InvokeIdentifier, 0x70000001);
    EXPECT_EQ(p.ClientReference, "C1");
    EXPECT_EQ(p.FullName, "Operator One");
    EXPECT_EQ(p.LoginName, "op1");
    EXPECT_EQ(p.ExtensionPhoneType, 2);
    EXPECT_TRUE(p.QDXInd);
    EXPECT_FALSE(p.BespokeAppInd);
    {
        // The scrambled form of the password must not turn up in any line of the debug trace. The
        // lock is needed because the agent's handler adds lines from another thread.
        std::lock_guard<std::mutex> l(traceMutex);
        for (const auto& t : traces)
            EXPECT_EQ(t.find(ScrambleText("pw")), std::string::npos) << t;
    }

    // Logout keeps the connection.
    on([&] { rc = agent->QDXAgentLogout(id); });
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(id, 0x70000002);
    // The logout raises the same event number as the login did, so the total to wait for is 2.
    ASSERT_TRUE(events.wait(kEventLogin, 2));
    p = props();
    EXPECT_FALSE(p.LoggedIn);
    EXPECT_TRUE(p.Connected);
    EXPECT_EQ(p.ServerPort, sim->Port());
    EXPECT_TRUE(p.ClientReference.empty());
    EXPECT_TRUE(p.QDXInd) << "feature flags survive a reset";

    // Disconnect resets and says why.
    on([&] { rc = agent->QDXDisconnect(); });
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(events.wait(kEventConnection, 2));
    p = props();
    EXPECT_FALSE(p.Connected);
    EXPECT_EQ(p.ReasonCode, QDXCS_DISCONNECTED);
    // The port survives the logout above but is cleared by the disconnect, which is how the two
    // resets differ.
    EXPECT_EQ(p.ServerPort, 0);
}

TEST_F(AgentTest, ConnectionFailuresAndLossSayWhy) {
    std::vector<std::string> errors;
    std::mutex em;
    on([&] {
        agent->SetOnErrorEvent([&](const void*, const std::string& t) {
            std::lock_guard<std::mutex> l(em);
            errors.push_back(t);
        });
    });
    // Finds a port that refuses connections: the listener takes a free one, its number is noted,
    // and the end of the block closes it again.
    uint16_t closed = 0;
    {
        platform::TcpListener l;
        ASSERT_FALSE(l.listen("127.0.0.1", 0));
        closed = l.port();
    }
    int32_t rc = -1;
    on([&] { rc = agent->QDXConnect(IPCT_ADDRESS, "127.0.0.1", closed); });
    // Starting the attempt succeeds even though the port is closed. The failure is reported later,
    // by the event and its ReasonCode.
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(events.wait(kEventConnection, 1));
    TQDXAgentProperties p = props();
    EXPECT_FALSE(p.Connected);
    EXPECT_EQ(p.ReasonCode, QDXCS_CONNECTIONFAIL);
    {
        // Nothing waits for the error text, so the agent must have reported it by the time the
        // connection event was logged and props() had its turn on the agent's thread.
        std::lock_guard<std::mutex> l(em);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front(), "\"CEE:\",\"Err:\"VSQDXAGT\",\"ClientErrorEvent\",\"eeConnect\"\"");
    }

    // The wait inside connect() is already met by the failure event, so the next line waits for
    // the second one. The drop further down makes it three.
    connect();
    ASSERT_TRUE(events.wait(kEventConnection, 2)) << "connected after the failure";
    login();
    ASSERT_TRUE(sim->Drop(session()));
    ASSERT_TRUE(events.wait(kEventConnection, 3));
    p = props();
    EXPECT_FALSE(p.Connected);
    EXPECT_FALSE(p.LoggedIn);
    EXPECT_EQ(p.ReasonCode, QDXCS_CONNECTIONLOST);
    EXPECT_TRUE(p.FullName.empty());
    // The handler refers to errors and em, which are gone when this body returns, while the agent
    // lives on until TearDown. It has to be removed first.
    on([&] { agent->SetOnErrorEvent(nullptr); });
}

TEST_F(AgentTest, WrongPasswordIsNotALogin) {
    connect();
    int32_t id = 0, rc = -1;
    on([&] { rc = agent->ConsoleAgentLoginEx(id, "op1", "nope", "2001", 1); });
    // The request itself was sent; the refusal arrives as event 3, the number that a pushed
    // failure record also raises, and not as a login event.
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(events.wait(3, 1)) << "a refused console login comes back as a failure";
    EXPECT_FALSE(props().LoggedIn);
}

TEST_F(AgentTest, PreconditionsAndResults) {
    // Starts at 99 so that the check for 0 proves that a refused request clears the ID and does
    // not leave the caller's old value in place.
    int32_t id = 99;
    int32_t rc = -1;
    on([&] { rc = agent->AmendContactStatus(id, "", "C", "P", "", 0, ""); });
    EXPECT_EQ(rc, kNotConnected);
    EXPECT_EQ(id, 0);
    on([&] { rc = agent->KeepAliveRequest(id); });
    EXPECT_EQ(rc, kNotConnected);
    // Without a connection the result depends on the method: this one answers kNotSent where the
    // two calls above answer kNotConnected.
    on([&] { rc = agent->QDXAgentReady(id); });
    EXPECT_EQ(rc, kNotSent);
    on([&] { rc = agent->QDXConnect(IPCT_ADDRESS, "127.0.0.1", sim->Port()); });
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(events.wait(kEventConnection, 1));
    on([&] { rc = agent->QDXConnect(IPCT_ADDRESS, "127.0.0.1", sim->Port()); });
    EXPECT_EQ(rc, 1) << "already connected";

    on([&] { rc = agent->QDXAcceptQueueCall(id, "Q01", 5); });
    EXPECT_EQ(rc, kNotSent) << "connected but not logged in";
    EXPECT_EQ(id, 0);
    on([&] { rc = agent->QDXRouteCall(id, "Q01", 5, 2, "2002"); });
    EXPECT_EQ(rc, kSent) << "route call needs no login";
    // A total of 1 is enough, because the requests refused so far must not have put anything on
    // the wire.
    const TReceivedRequest r = lastReceived(1);
    EXPECT_EQ(r.Code, 95);
    on([&] { rc = agent->KeepAliveRequest(id); });
    EXPECT_EQ(rc, kSent);
    // Keep-alives have a number sequence of their own that starts at 1, apart from the one that
    // starts at 0x70000001.
    EXPECT_EQ(id, 1);
    ASSERT_TRUE(events.wait(kEventKeepAliveReply, 1));
    // With the login done, a missing login can no longer be the cause of the refusal below, which
    // leaves the empty label.
    login();
    on([&] { rc = agent->QDXAttachDataPacket(id, 5, 0, "", "x"); });
    EXPECT_EQ(rc, kNotSent) << "empty label";
}

// One request and the record it must produce. The size includes the 8-byte header, so the first
// field is at offset 8. A 10-byte reference there ends at 18, and a 32-bit number after it starts
// at 20, the next multiple of 4. Bytes not listed in at are not compared.
struct TRequestCase {
    const char* name;
    std::function<int32_t(TQDXAgent&, int32_t&)> send;
    uint16_t code;
    size_t size;
    std::vector<std::pair<size_t, std::string>> at; // bytes expected at offsets
};

// Sends each request in the table once over a single session. The cases with code 223 share one
// 120-byte layout and are told apart by the number at offset 52, for instance 0 for answer, 1 for
// clear and 5 for make. Where two calls are passed, as 11 and 12 in the direct transfer, the
// second goes to offset 60 and the first to 64; with one call, it is at 60.
TEST_F(AgentTest, EveryRequestArrivesAsLaidOut) {
    connect();
    login();
    // Leaves the agent as C1 at extension 2001. Cases such as accept and move expect these values
    // in their records although the lambdas do not pass them.
    pushLoginReply(1);
    const std::string q12 = "QUEUE1234567"; // travels as its first 9
    // The data packet cases add a packet behind 72 fixed bytes: type, label length, label, data
    // length, data. For "L" and "DD" that is 4 + 4 + 1 + 4 + 2 = 15, the number expected at offset
    // 68. The queued delete has no data, so it is 13, and its zero data length sits at 72 + 4 + 4
    // + 1 = 81. The module version counts the same way: 2 + 7 + 2 + 3 = 14 at offset 8.
    const std::vector<TRequestCase> cases = {
        {"ready", [](TQDXAgent& a, int32_t& id) { return a.QDXAgentReady(id); }, 12, 20, {{8, std::string(10, '\0')}}},
        {"not ready", [](TQDXAgent& a, int32_t& id) { return a.QDXAgentNotReady(id, "NORSNCODE"); }, 13, 20,
         {{8, cstr("NORSNCODE")}}},
        {"server info", [](TQDXAgent& a, int32_t& id) { return a.GetServerInformation(id); }, 20, 8, {}},
        {"contact details",
         [](TQDXAgent& a, int32_t& id) { return a.AmendContactDetails(id, "CR", 2, "U", "S", "SID", "CAT", "RR"); },
         54, 316, {{8, cstr("CR")}, {20, le32(2)}, {24, cstr("U")}, {44, cstr("SID")}, {300, cstr("CAT")},
                   {306, cstr("RR")}}},
        {"delete contact", [](TQDXAgent& a, int32_t& id) { return a.QDXDeleteContactDetails(id, "CR"); }, 55, 20,
         {{8, cstr("CR")}}},
        {"contact number",
         [](TQDXAgent& a, int32_t& id) { return a.QDXAmendContactNumber(id, "NR", "CR", 3, "0123", "T1"); }, 56, 80,
         {{8, cstr("NR")}, {18, cstr("CR")}, {28, le32(3)}, {32, cstr("0123")}, {73, cstr("T1")}}},
        {"delete number", [](TQDXAgent& a, int32_t& id) { return a.QDXDeleteContactNumber(id, "NR"); }, 57, 20,
         {{8, cstr("NR")}}},
        {"contact info",
         [](TQDXAgent& a, int32_t& id) { return a.QDXAmendContactInformation(id, "IR", "CR", "away", "info"); }, 58,
         8032, {{8, cstr("IR")}, {18, cstr("CR")}, {28, cstr("away")}, {4029, cstr("info")}}},
        {"delete info", [](TQDXAgent& a, int32_t& id) { return a.QDXDeleteContactInformation(id, "IR"); }, 59, 20,
         {{8, cstr("IR")}}},
        {"configuration", [](TQDXAgent& a, int32_t& id) { return a.QDXGetConfigurationInfo(id, 2, "", 50); }, 60,
         28, {{8, le32(2)}, {12, std::string(10, '\0')}, {24, le32(50)}}},
        {"queued attach",
         [](TQDXAgent& a, int32_t& id) { return a.QDXQueuedCallAttachDataPacket(id, "Q01", 7, 0, "L", "DD"); }, 94,
         72 + 4 + 4 + 1 + 4 + 2,
         {{8, cstr("Q01")}, {18, std::string(1, '\0')}, {60, le32(7)}, {64, le32(1)}, {68, le32(15)},
          {72, le32(0) + le32(1) + "L" + le32(2) + "DD"}}},
        {"route", [q12](TQDXAgent& a, int32_t& id) { return a.QDXRouteCall(id, q12, 7, 2, "2002"); }, 95, 132,
         {{8, cstr("QUEUE1234")}, {20, le32(7)}, {24, le32(2)}, {28, cstr("2002")}}},
        {"accept", [](TQDXAgent& a, int32_t& id) { return a.QDXAcceptQueueCall(id, "Q01", 7); }, 98, 132,
         {{8, cstr("Q01")}, {20, le32(7)}, {110, cstr("C1")}}},
        {"pickup", [](TQDXAgent& a, int32_t& id) { return a.QDXDevicePickupCall(id, "2005", 7); }, 99, 132,
         {{8, std::string(1, '\0')}, {20, le32(7)}, {28, cstr("2005")}}},
        {"attach", [](TQDXAgent& a, int32_t& id) { return a.QDXAttachDataPacket(id, 7, 0, "LB", "D"); }, 100,
         72 + 4 + 4 + 2 + 4 + 1, {{8, std::string(1, '\0')}, {18, cstr("2001")}, {72, le32(0) + le32(2) + "LB"}}},
        {"group number",
         [](TQDXAgent& a, int32_t& id) { return a.QDXAmendDirectoryGroupNumber(id, "ER", "GR", "NR", 'Y'); }, 111,
         40, {{8, cstr("ER")}, {18, cstr("NR")}, {28, cstr("GR")}, {38, "Y"}}},
        {"deallocate", [](TQDXAgent& a, int32_t& id) { return a.QDXDeviceDeallocateCall(id, "2005", 8); }, 120, 132,
         {{20, le32(8)}, {28, cstr("2005")}}},
        {"move", [](TQDXAgent& a, int32_t& id) { return a.QDXRequestMoveCall(id, 8, "HQ", "SR"); }, 121, 132,
         {{8, cstr("HQ")}, {20, le32(8)}, {28, cstr("2001")}, {120, cstr("SR")}}},
        {"completion", [](TQDXAgent& a, int32_t& id) { return a.QDXCallCompletion(id, "Q01", 8, 1, "2009"); }, 123,
         132, {{8, cstr("Q01")}, {20, le32(8)}, {24, le32(1)}, {28, cstr("2009")}}},
        {"queued delete",
         [](TQDXAgent& a, int32_t& id) { return a.QDXQueuedCallDeleteDataPacket(id, "Q01", 8, 0, "L"); }, 124,
         72 + 4 + 4 + 1 + 4, {{8, cstr("Q01")}, {68, le32(13)}, {81, le32(0)}}},
        {"delete packet", [](TQDXAgent& a, int32_t& id) { return a.QDXDeleteDataPacket(id, 8, 0, "L"); }, 125,
         72 + 4 + 4 + 1 + 4, {{18, cstr("2001")}, {81, le32(0)}}},
        {"park", [](TQDXAgent& a, int32_t& id) { return a.RequestParkCall(id, 8, "P1", "HQ", "PG"); }, 126, 132,
         {{8, cstr("HQ")}, {20, le32(8)}, {28, cstr("2001")}, {69, cstr("P1")}, {120, cstr("PG")}}},
        {"delete queued data", [](TQDXAgent& a, int32_t& id) { return a.DeleteQueuedDataCall(id, "Q01", 8); }, 302,
         132, {{8, cstr("Q01")}, {20, le32(8)}}},
        {"call state", [](TQDXAgent& a, int32_t& id) { return a.QDXAssignAgentCallState(id, 8, 2, 1); }, 135, 64,
         {{8, le32(8)}, {12, le32(2)}, {16, le32(1)}, {20, cstr("2001")}}},
        {"contact item",
         [](TQDXAgent& a, int32_t& id) { return a.AmendContactItem(id, "IT", "CR", "PR", "value", 3); }, 172, 300,
         {{8, cstr("IT")}, {18, cstr("CR")}, {28, cstr("PR")}, {38, cstr("value")}, {296, le32(3)}}},
        {"delete item", [](TQDXAgent& a, int32_t& id) { return a.DeleteContactItem(id, "IT"); }, 173, 28,
         {{8, cstr("IT")}}},
        {"speed dial",
         [](TQDXAgent& a, int32_t& id) { return a.QDXAmendSpeedDials(id, "", "C1", "0123", "Name", "Co"); }, 190,
         184, {{8, std::string(1, '\0')}, {18, cstr("C1")}, {28, cstr("0123")}, {79, cstr("Name")},
               {130, cstr("Co")}}},
        {"delete speed dial", [](TQDXAgent& a, int32_t& id) { return a.QDXDeleteSpeedDials(id, "SD"); }, 191, 28,
         {{8, cstr("SD")}}},
        {"answer", [](TQDXAgent& a, int32_t& id) { return a.AnswerCall(id, "", 11); }, 223, 120,
         {{8, cstr("2001")}, {52, le32(0)}, {60, le32(11)}, {64, le32(-1)}, {68, std::string(1, '\0')},
          {72, le32(-1)}}},
        {"clear", [](TQDXAgent& a, int32_t& id) { return a.ClearCall(id, "2001", 11); }, 223, 120, {{52, le32(1)}}},
        {"retrieve", [](TQDXAgent& a, int32_t& id) { return a.RetrieveCall(id, "2001", 11); }, 223, 120,
         {{52, le32(3)}}},
        {"make", [](TQDXAgent& a, int32_t& id) { return a.MakeCall(id, "2001", "0123"); }, 223, 120,
         {{52, le32(5)}, {60, le32(-1)}, {68, "\x01"}, {72, le32(4)}, {76, cstr("0123")}}},
        {"direct transfer", [](TQDXAgent& a, int32_t& id) { return a.DirectTransfer(id, "2001", 11, 12); }, 223, 120,
         {{52, le32(7)}, {60, le32(12)}, {64, le32(11)}}},
        {"consultation", [](TQDXAgent& a, int32_t& id) { return a.ConsultationTransfer(id, "2001", 11, "77"); },
         223, 120, {{52, le32(8)}, {60, le32(11)}, {76, cstr("77")}}},
        {"blind", [](TQDXAgent& a, int32_t& id) { return a.BlindTransfer(id, "2001", 11, "77"); }, 223, 120,
         {{52, le32(9)}}},
        {"conference", [](TQDXAgent& a, int32_t& id) { return a.ConferenceCall(id, "2001", 11, 12); }, 223, 120,
         {{52, le32(10)}, {60, le32(12)}, {64, le32(11)}}},
        {"alternate", [](TQDXAgent& a, int32_t& id) { return a.AlternateCall(id, "2001", 11, 12); }, 223, 120,
         {{52, le32(11)}, {60, le32(12)}, {64, le32(11)}}},
        {"record", [](TQDXAgent& a, int32_t& id) { return a.RecordCall(id, "2001", 11, 4); }, 223, 120,
         {{52, le32(15)}, {56, le32(4)}, {72, le32(-1)}}},
        {"conference transfer",
         [](TQDXAgent& a, int32_t& id) { return a.ConferenceTransfer(id, "2001", 11, "77"); }, 223, 120,
         {{52, le32(17)}, {76, cstr("77")}}},
        {"digits", [](TQDXAgent& a, int32_t& id) { return a.GenerateDigit(id, "2001", 11, "5", 2); }, 223, 120,
         {{52, le32(20)}, {56, le32(2)}, {72, le32(1)}, {76, cstr("5")}}},
        {"FAC", [](TQDXAgent& a, int32_t& id) { return a.DialFAC(id, "2001", 11, "*7"); }, 223, 120,
         {{52, le32(26)}, {76, cstr("*7")}}},
        {"CMC", [](TQDXAgent& a, int32_t& id) { return a.DialCMC(id, "2001", 11, "#8"); }, 223, 120,
         {{52, le32(27)}, {76, cstr("#8")}}},
        {"module version",
         [](TQDXAgent& a, int32_t& id) { return a.RequestModuleVersionInformation(id, "CONSOLE", "4.1"); }, 241,
         12 + 2 + 7 + 2 + 3, {{8, le16(14)}, {10, le16(0)}, {12, le16(7) + "CONSOLE" + le16(3) + "4.1"}}},
        {"page",
         [](TQDXAgent& a, int32_t& id) {
             // The last argument, l1, travels at the end of the record. l2 to l5 take 256 bytes
             // each from offset 32 (32, 288, 544, 800), and l1 starts at 1160, where 256 more
             // bytes give the full 1416.
             return a.SendXMLMessage(id, "MR", "Q01", 9, "l2", "l3", "l4", "l5", "2003", "PG", 1, -1, -1, "l1");
         },
         301, 1416,
         {{8, cstr("MR")}, {18, cstr("Q01")}, {28, le32(9)}, {32, cstr("l2")}, {288, cstr("l3")},
          {544, cstr("l4")}, {800, cstr("l5")}, {1056, cstr("2003")}, {1097, cstr("PG")}, {1148, "\x01"},
          {1152, le32(-1) + le32(-1)}, {1160, cstr("l1")}}},
        {"recall page", [](TQDXAgent& a, int32_t& id) { return a.RecallXMLMessage(id, "TR"); }, 304, 264,
         {{8, cstr("TR")}}},
        {"contact status",
         [](TQDXAgent& a, int32_t& id) { return a.AmendContactStatus(id, "", "CR", "PR", "n", 0, "0777"); }, 321,
         360, {{18, cstr("CR")}, {28, cstr("PR")}, {44, cstr("n")}, {304, std::string(8, '\0')}, {312, cstr("0777")}}},
        {"delete status", [](TQDXAgent& a, int32_t& id) { return a.DeleteContactStatus(id, "ST"); }, 322, 28,
         {{8, cstr("ST")}}},
        {"emergency", [](TQDXAgent& a, int32_t& id) { return a.QDXSetQueueEmergencyStatus(id, "Q01", true); }, 606,
         20, {{8, cstr("Q01")}, {18, "\x01"}}},
    };
    // The login is already among the received requests, so counting goes on from there. It used ID
    // 0x70000001, so the first case gets 0x70000002.
    size_t received = sim->Received().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t id = 0, rc = -1;
        on([&] { rc = c.send(*agent, id); });
        ASSERT_EQ(rc, kSent);
        const TReceivedRequest r = lastReceived(++received);
        EXPECT_EQ(r.Code, c.code);
        EXPECT_EQ(r.SubCode, 0);
        EXPECT_EQ(r.InvokeID, id);
        // Fatal on purpose: substr throws when an offset lies beyond the end, so a record that is
        // too short must end the test before the loop below.
        ASSERT_EQ(r.Bytes.size(), c.size);
        for (const auto& [off, bytes] : c.at)
            EXPECT_EQ(r.Bytes.substr(off, bytes.size()), bytes) << "at " << off;
    }
    // The invoke IDs ran on without a gap: login, then one per request.
    EXPECT_EQ(sim->Received().back().InvokeID, static_cast<int32_t>(0x70000001 + cases.size()));
}

TEST_F(AgentTest, PushedRecordsRaiseTheirEvents) {
    connect();
    login();
    // Puts the event's properties into one line, so that one string comparison covers them all. It
    // already runs on the thread that raises the event and therefore reads the agent directly,
    // without on().
    describe = [this](int32_t n) {
        const auto& p = agent->P();
        std::string line = "type=" + std::to_string(p.EventType) + " reason=" + std::to_string(p.ReasonCode) +
                           " ref=" + p.EventAgentReference + " loc=" + p.EventLocation +
                           " ext=" + p.EventExtension;
        if (p.CallPackets > 0) {
            int32_t type = 0;
            std::string label, data;
            // GetCallPacket hands out one packet per call and returns 0 while there is one. The
            // extra call after the loop shows that the end is reported again, as more=1.
            while (agent->GetCallPacket(type, label, data) == 0)
                line += " pkt=" + std::to_string(type) + ":" + label + "=" + data;
            line += " more=" + std::to_string(agent->GetCallPacket(type, label, data));
        }
        // Compares addresses: the counters are added only if the event points at the agent's own
        // wallboard object.
        if (n == 13 && p.EventObject == &agent->WallboardQueue()) {
            line += " wb=" + agent->WallboardQueue().QueueReference;
            for (int32_t c : agent->WallboardQueue().Counters)
                line += " " + std::to_string(c);
        }
        if (p.CallIdentifier)
            line += " call=" + std::to_string(p.CallIdentifier) + " rg=" + p.CallResourceGroup +
                    " ctype=" + std::to_string(p.CallType);
        return line;
    };

    TQDXFailure failure;
    failure.ReasonCode = 17;
    TQDXOnlineConfirmation online;
    online.UniqueRef = "REF9";
    TQDXModuleVersion version{"\\\\srv\\console", "4.2"};
    TQDXClientCallInformation head;
    head.CallStatus = 3;
    head.NoPackets = 2;
    TQDXAgentCallData call;
    call.CallIdentifier = 4711;
    call.Internal = true;
    call.ResourceGroup = "RG1";
    // Two packets, to match NoPackets above: type 0 with label "A" and data "xy", and type 5 with
    // empty label and data. They are logged as pkt=0:A=xy and pkt=5:=.
    const std::string packets = le32(0) + le32(1) + "A" + le32(2) + "xy" + le32(5) + le32(0) + le32(0);

    struct TPush {
        const char* name;
        std::string record;
        int32_t event;
        std::string line;
    };
    // Fills the 40 bytes completely: the header, a 10-byte text at 8, then seven counters of 2 or
    // 4 bytes. Each counter has a different value, so a swapped or misread one shows in the line.
    TRecordWriter wb(40);
    TQDXHeader{90, 2, 0}.write(wb);
    wb.text(8, 10, 9, "Q01");
    wb.u16(18, 1);
    wb.i32(20, 2);
    wb.u16(24, 3);
    wb.u16(26, 4);
    wb.i32(28, 5);
    wb.i32(32, 6);
    wb.i32(36, 7);
    // The order matters, because properties that a record does not set keep their last value. REF9
    // comes from the online confirmation and is still there in the lines after it, as are the
    // location and extension from the module version. The wallboard line shows type=4, left over
    // from the login.
    const std::vector<TPush> pushes = {
        {"wallboard", wb.take(), 13, "type=4 reason=0 ref= loc= ext= wb=Q01 1 2 3 4 5 6 7"},
        {"confirmation", encodeConfirmation(TQDXHeader{1, 1, 5}), 2, "type=2 reason=0 ref= loc= ext="},
        {"failure", encodeFixed(TQDXHeader{2, 1, 6}, failure), 3, "type=3 reason=17 ref= loc= ext="},
        {"online confirmation", encodeFixed(TQDXHeader{33, 1, 7}, online), 2,
         "type=3 reason=0 ref=REF9 loc= ext="},
        {"module version", encodeModuleVersion(TQDXHeader{241, 1, 8}, version), 35,
         "type=3 reason=0 ref=REF9 loc=\\\\srv\\console ext=4.2"},
        {"call state 80", encodeHeaderOnly(TQDXHeader{80, 2, 0}), 21,
         "type=103 reason=0 ref=REF9 loc=\\\\srv\\console ext=4.2"},
        {"call", encodeClientCallInformation(TQDXHeader{17, 2, 0}, head, call, packets), 5,
         "type=5 reason=0 ref=REF9 loc=\\\\srv\\console ext=4.2 pkt=0:A=xy pkt=5:= more=1 call=4711 rg=RG1 "
         "ctype=1"},
    };
    for (const auto& push : pushes) {
        SCOPED_TRACE(push.name);
        // Event 2 occurs twice in the table, so a fixed total of 1 would let the second one pass
        // without waiting.
        const size_t before = events.count(push.event);
        ASSERT_TRUE(sim->Push(session(), push.record));
        ASSERT_TRUE(events.wait(push.event, before + 1));
        EXPECT_EQ(events.last(), push.line);
    }
    int32_t type = 0;
    std::string label = "keep", data;
    // Starts at 0, so the expected 1 must come from the call. The label keeps its text because a
    // call without a packet leaves the output arguments alone.
    int32_t rc = 0;
    on([&] { rc = agent->GetCallPacket(type, label, data); });
    EXPECT_EQ(rc, 1) << "packets are readable only while the call event runs";
    EXPECT_EQ(label, "keep");

    // A login reply with only the bespoke bit set clears the other flags.
    describe = nullptr;
    pushLoginReply(0x10000u);
    const TQDXAgentProperties p = props();
    EXPECT_TRUE(p.BespokeAppInd);
    EXPECT_FALSE(p.QDXInd);
    EXPECT_FALSE(p.ConsoleInd);
    // EventInstigator carries the result code of the login reply; the refused reply in the next
    // test leaves its 3 there.
    EXPECT_EQ(p.EventInstigator, kLoginResultSuccess);
}

TEST_F(AgentTest, RefusedLoginReplyUnknownCallRecordAndServerKeepAlive) {
    connect();
    login();
    // A login reply with another result raises event 4 but is no login.
    TQDXLoginReply reply;
    reply.Result = 3;
    TRecordWriter w(392);
    TQDXHeader{3, 2, 0}.write(w);
    writeFixed(w, reply);
    int32_t id = 0;
    // The agent must be logged out before the refused reply arrives; otherwise LoggedIn would say
    // nothing about what that reply does.
    on([&] { agent->QDXAgentLogout(id); });
    ASSERT_TRUE(events.wait(kEventLogin, 2));
    ASSERT_TRUE(sim->Push(session(), w.take()));
    ASSERT_TRUE(events.wait(kEventLogin, 3));
    TQDXAgentProperties p = props();
    EXPECT_FALSE(p.LoggedIn);
    EXPECT_EQ(p.EventInstigator, 3);

    // Code 96 is no console record; the confirmation after it still arrives.
    TQDXClientCallInformation head;
    TQDXAgentCallData call;
    call.CallIdentifier = 99;
    // Both records go out in one push, so the agent has to find where the first ends. Its code is
    // not handled, but its length must still be skipped correctly for the confirmation to be read.
    ASSERT_TRUE(sim->Push(session(), encodeClientCallInformation(TQDXHeader{96, 2, 0}, head, call) +
                                         encodeConfirmation(TQDXHeader{1, 1, 42})));
    // Records are handled in order, so once the confirmation has arrived, the call record before
    // it has been dealt with. The count of event 5 can then be checked without a pause.
    ASSERT_TRUE(events.wait(2, 1));
    EXPECT_EQ(events.count(5), 0u);
    EXPECT_EQ(props().InvokeIdentifier, 42);

    // The server's keep-alive is answered with the same ID.
    const size_t before = sim->Received().size();
    // The request count was taken before this push, so the answer is the next request received,
    // with the ID returned here.
    const int32_t kid = sim->PushKeepAlive(session());
    const TReceivedRequest r = lastReceived(before + 1);
    EXPECT_EQ(r.Code, 256);
    EXPECT_EQ(r.SubCode, 1);
    EXPECT_EQ(r.InvokeID, kid);
}

TEST_F(AgentTest, VersionCheckAndConfigurationDownload) {
    connect();
    describe = [this](int32_t n) {
        const auto& p = agent->P();
        if (n == 35)
            return "version " + p.EventLocation + " " + p.EventExtension;
        if (n == 17)
            return "config " + std::to_string(p.EventType) + (p.EventObject ? " obj" : "");
        return std::to_string(n);
    };
    int32_t id = 0, rc = -1;
    // Sent before any login: the version check needs only the connection. The reply names the
    // server's version, 1.0, not the 0.9 sent here.
    on([&] { rc = agent->RequestModuleVersionInformation(id, "CONSOLE", "0.9"); });
    ASSERT_EQ(rc, kSent);
    ASSERT_TRUE(events.wait(kEventModuleVersion, 1));
    EXPECT_EQ(events.last(), "version \\\\cdssim\\console 1.0");
    EXPECT_EQ(props().InvokeIdentifier, id);

    login();
    on([&] { rc = agent->QDXGetConfigurationInfo(id, 2, "", 50); });
    ASSERT_EQ(rc, kSent);
    // A download raises event 17 at least three times: type 100, type 3 with an object, and type
    // 101. The lines are searched one by one below, so their order is not checked.
    ASSERT_TRUE(events.wait(17, 3));
    std::vector<std::string> lines;
    {
        // Copied under the lock because the agent's thread may still be adding events.
        std::lock_guard<std::mutex> l(events.m);
        lines = events.lines;
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), "config 100"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "config 3 obj"), lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "config 101"), lines.end());
}

TEST_F(AgentTest, ProbeReportsAListeningAndARefusingServer) {
    platform::ManualClock clock;
    // Declared after the clock, so it is taken out of use before the clock is destroyed. Time now
    // stands still for code that uses the platform clock; the waits in TEvents still run on real
    // time.
    platform::ScopedClock use(clock);
    int32_t rc = -1;
    on([&] { rc = agent->NewConnectionRequest(IPCT_ADDRESS, "127.0.0.1", sim->Port()); });
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(events.wait(kEventProbeResult, 1));
    bool indicator = false;
    on([&] { indicator = agent->P().EventIndicator; });
    EXPECT_TRUE(indicator);
    EXPECT_NE(lastSender, agent.get()) << "the probe thread is the sender";

    // A port nobody listens on: refused at once, no wait on the clock.
    uint16_t closed = 0;
    {
        platform::TcpListener l;
        ASSERT_FALSE(l.listen("127.0.0.1", 0));
        closed = l.port();
    }
    // The first probe has logged a result already, so the second needs one more than the count so
    // far.
    const size_t before = events.count(kEventProbeResult);
    on([&] { rc = agent->NewConnectionRequest(IPCT_ADDRESS, "127.0.0.1", closed); });
    ASSERT_EQ(rc, 0) << "a finished probe is freed and a new one started";
    ASSERT_TRUE(events.wait(kEventProbeResult, before + 1));
    on([&] { indicator = agent->P().EventIndicator; });
    EXPECT_FALSE(indicator);
    on([&] { agent.reset(); }); // before the clock goes
}

TEST_F(AgentTest, ProbeOfAServerThatNeverAnswersEndsByTheClockAndRefusesASecondProbe) {
    platform::ManualClock clock;
    platform::ScopedClock use(clock);
    // A listener that never accepts, with its backlog filled: further connects hang unanswered.
    platform::TcpListener silent;
    ASSERT_FALSE(silent.listen("127.0.0.1", 0, 0));
    // Keeps the sockets open, because closing them could free places in the backlog again. The
    // loop stops at the first connect that times out, after eight tries at most.
    std::vector<std::unique_ptr<platform::TcpSocket>> queued;
    platform::NetError last;
    for (int i = 0; i < 8 && last.code != ETIMEDOUT; ++i) {
        queued.push_back(std::make_unique<platform::TcpSocket>());
        last = queued.back()->connectBlocking("127.0.0.1", silent.port(), 200);
    }
    ASSERT_EQ(last.code, ETIMEDOUT) << "the backlog could not be filled";

    int32_t rc = -1;
    on([&] { rc = agent->NewConnectionRequest(IPCT_ADDRESS, "127.0.0.1", silent.port()); });
    ASSERT_EQ(rc, 0);
    // The clock has not moved, so the first probe cannot have run out yet and this refusal does
    // not depend on timing.
    on([&] { rc = agent->NewConnectionRequest(IPCT_ADDRESS, "127.0.0.1", sim->Port()); });
    EXPECT_EQ(rc, 1) << "a probe is already running";
    EXPECT_EQ(events.count(kEventProbeResult), 0u);
    // Step the clock past both waits; the probe gives up without a real 40 s wait.
    for (int i = 0; i < 100 && events.count(kEventProbeResult) == 0; ++i) {
        // Time moves in steps and not in one jump, since a wait that begins after the first has
        // ended counts from the clock's value at that point. The short real wait on the next line
        // gives the other threads time to notice each step.
        clock.advance(1000);
        events.wait(kEventProbeResult, 1, 20);
    }
    // Both waits are over on the clock; on a loaded machine the agent's thread may yet have to
    // see it.
    ASSERT_TRUE(events.wait(kEventProbeResult, 1));
    // Exactly one result: the refused second probe must not raise an event of its own.
    ASSERT_EQ(events.count(kEventProbeResult), 1u);
    // Starts at true, the opposite of the expected value, so the check proves that the property
    // was read.
    bool indicator = true;
    on([&] { indicator = agent->P().EventIndicator; });
    EXPECT_FALSE(indicator);
    // The agent must go while the manual clock still exists. TearDown would be too late, as it
    // runs after the locals of this body are destroyed.
    on([&] { agent.reset(); });
}

} // namespace
} // namespace console::agent
