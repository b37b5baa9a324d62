// The manager's management client against a scripted service: connecting, the requests it
// builds, the events of the records it walks, and a lost link.
#include <gtest/gtest.h>

#include <vector>

#include "managers/ldap/ldap_client.h"
#include "scripted_service.h"

namespace {

using namespace managers::ldap;
namespace m = dirsync::mgmt;
using managers_test::pumpUntil;

// The client's getters hold one current value each, so the fixture copies event, number and type
// into three parallel vectors at the moment of each event. A message that raises four events can
// then be checked entry by entry.
class ManagerClient : public ::testing::Test {
protected:
    void SetUp() override {
        client.OnLDAPClientEvent = [this](int32_t e) {
            events.push_back(e);
            numbers.push_back(client.InvokeIdentifier());
            types.push_back(client.EventType());
        };
        client.OnLDAPDebugEvent = [this](const std::string& t) { debug.push_back(t); };
    }
    void connect() {
        ASSERT_EQ(client.Connect(2, "127.0.0.1", service.port()), 0);
        ASSERT_TRUE(service.accept());
        ASSERT_TRUE(pumpUntil(loop, [this] { return client.Connected(); }));
        // Whatever connecting raised is dropped, so a test that expects an empty list, or waits
        // for the first event, sees only what it caused itself.
        events.clear();
        numbers.clear();
        types.clear();
    }
    platform::PollLoop loop;
    managers_test::ScriptedService service;
    // Members are destroyed in reverse order, so the client goes before the loop it was given a
    // pointer to.
    TLDAPClient client{&loop};
    std::vector<int32_t> events, numbers, types;
    std::vector<std::string> debug;
};

TEST_F(ManagerClient, ConnectsOnceAndNumbersItsRequests) {
    // Starts at -1 so that the 0 below proves the refused call wrote to it.
    int32_t id = -1;
    EXPECT_EQ(client.RequestRealtime(m::REALTIME_GLOBALSTATS, id), kNotConnected);
    EXPECT_EQ(id, 0);
    connect();
    EXPECT_EQ(client.ServerName(), "127.0.0.1");
    EXPECT_EQ(client.ServerPort(), service.port());
    EXPECT_EQ(client.Connect(2, "127.0.0.1", service.port()), 1); // while connected: nothing
    EXPECT_TRUE(client.Connected());

    ASSERT_EQ(client.RegisterClient(m::kRegister, "MASTER LDAP CLIENT", id), kSent);
    EXPECT_EQ(id, TLDAPClient::kFirstInvokeID + 1); // the refused request used no number
    auto r = service.receive();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->size(), 34u);
    // Size counts the whole record, header included: 34 is the length of the message just
    // received.
    EXPECT_EQ(m::ReadHeader(*r).Size, 34);
    EXPECT_EQ(m::ReadRegisterRequest(*r), "MASTER LDAP CLIENT");

    ASSERT_EQ(client.RequestRealtime(m::REALTIME_VERSIONINFO, id), kSent);
    r = service.receive();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->size(), 12u);
    // A request that is a bare header carries Size 0 although 12 bytes travel, so 0 does not mean
    // that nothing was sent.
    EXPECT_EQ(m::ReadHeader(*r).Size, 0);
    EXPECT_EQ(m::ReadHeader(*r).Number, id);

    ASSERT_EQ(client.RequestDebugInformation(m::kDebugServerStatus, "", -1, id), kSent);
    r = service.receive();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->size(), 20u);
    EXPECT_EQ(m::ReadDebugRequest(*r).Value, -1);
    ASSERT_EQ(client.UnregisterClient(id), kSent);
    r = service.receive();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->size(), 16u);

    // A keep-alive of the service is answered in kind, and raises nothing.
    service.send(m::KeepAlive(m::TCPIP_REQUEST, 77));
    // Both ends run on this thread: the client reads the keep-alive and answers it only while the
    // loop is pumped.
    ASSERT_TRUE(pumpUntil(loop, [this] { return service.readable(); }));
    r = service.receive();
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, m::KeepAlive(m::TCPIP_RESPONSE, 77));
    EXPECT_TRUE(events.empty());
}

TEST_F(ManagerClient, ALostLinkRaisesReasonTwoAndClearsTheLogin) {
    connect();
    // No register request went out before this, so the login follows from the service's record
    // alone.
    service.send(m::RegistrationInfo(0, {true, m::kMasterClientType}));
    ASSERT_TRUE(pumpUntil(loop, [this] { return client.LoggedIn(); }));
    EXPECT_EQ(client.ClientType(), 1);
    // Without this, an event raised by the registration could end the wait below before the link
    // is dropped.
    events.clear();
    service.drop();
    ASSERT_TRUE(pumpUntil(loop, [this] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<int32_t>{LDAP_EVENT_CONNECTION});
    EXPECT_EQ(client.ReasonCode(), QDXCS_CONNECTIONLOST);
    EXPECT_FALSE(client.LoggedIn());
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(client.ServerPort(), 0);
}

TEST_F(ManagerClient, AFailedConnectRaisesReasonOne) {
    uint16_t port = 0;
    {
        managers_test::ScriptedService gone;
        port = gone.port();
    } // nothing listens there now
    // 0 means only that the attempt was started, even for a dead port; the failure arrives later
    // as an event.
    ASSERT_EQ(client.Connect(2, "127.0.0.1", port), 0);
    ASSERT_TRUE(pumpUntil(loop, [this] { return !events.empty(); }));
    EXPECT_EQ(events[0], LDAP_EVENT_CONNECTION);
    EXPECT_EQ(client.ReasonCode(), QDXCS_CONNECTIONFAIL);
    EXPECT_FALSE(client.Connected());
}

TEST_F(ManagerClient, WalksRecordsIntoEvents) {
    m::TGlobalStats stats;
    stats.ActiveConnectedSources = 3;
    // Each row lists the events expected in order. The configuration row has a start, two sources
    // and an end, which gives four events 9 with types 1, 3, 3, 2.
    const struct {
        const char* what;
        std::string message;
        std::vector<int32_t> events, types;
    } cases[] = {
        {"confirmation and statistics", m::Confirmation(9) + m::GlobalStats(9, stats), {1, 8}, {0, 1}},
        {"statistics of 12 bytes", m::HeaderOnly(m::TCPIP_REALTIME, m::REALTIME_GLOBALSTATS, 4), {}, {}},
        {"three sources", m::SourceStats(5, {{"A", {}}, {"ADMSOURCE", {}}, {"C", {}}}), {8, 8, 8}, {2, 2, 2}},
        {"configuration",
         m::HeaderOnly(8, m::CFG_START, 6) +
             m::SourceHeaders(6, {{"A", "", "", "YES"}, {"B", "", "", "NO"}}) +
             m::HeaderOnly(8, m::CFG_END, 6),
         {9, 9, 9, 9},
         {1, 3, 3, 2}},
        {"failure", m::Failure(11, m::frNotMaster), {2}, {0}},
        {"unknown type ends the walk", m::HeaderOnly(12, 0, 1) + m::Confirmation(2), {}, {}},
    };
    for (const auto& c : cases) {
        events.clear();
        types.clear();
        numbers.clear();
        client.ClientReceiveEvent(c.message);
        EXPECT_EQ(events, c.events) << c.what;
        // Types and numbers are compared only for rows that raise something and do not begin with
        // event 2, so the failure row's type is not looked at.
        if (!c.events.empty() && c.events[0] != 2) {
            EXPECT_EQ(types, c.types) << c.what;
            for (int32_t n : numbers)
                EXPECT_EQ(n, numbers[0]) << c.what;
        }
    }
    // Source statistics overwrite one another: after A, ADMSOURCE and C the last stays readable,
    // and the later rows leave it alone.
    EXPECT_EQ(client.RealtimeSourceStatisEvent().Name, "C");
    EXPECT_EQ(client.ReasonCode(), m::frNotMaster);
}

TEST_F(ManagerClient, ACountPastItsRecordReadsNothingBeyond) {
    // Three sources announced, one in the record; the bytes after the record hold a second one.
    std::string one = m::SourceStats(5, {{"A", {}}});
    std::string next = m::SourceStats(5, {{"B", {}}});
    // Byte 12 is the first after the 12-byte header, where the count starts.
    one[12] = 3;
    // Dropping 16 bytes removes the second message's header and count, leaving its source entry
    // directly behind the first record.
    const std::string message = one + next.substr(16);
    // The walk steps by the size field; the record's reader stays inside it.
    client.ClientReceiveEvent(one);
    EXPECT_TRUE(events.empty());
    ASSERT_FALSE(debug.empty());
    EXPECT_NE(debug.back().find("\"ProcessRealtimeGlobalStatisEvent:\""), std::string::npos) << debug.back();
    events.clear();
    client.ClientReceiveEvent(message); // the rest is no record: nothing is taken from it
    EXPECT_TRUE(events.empty());
}

} // namespace
