// The management server against the running sync manager, with a test manager program built on
// the shared record layouts: the register and property road, the single slot and its limits,
// the walk's edges, the refused writes and the statistics and reports.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <set>

#include "dirsync/ct_connection.h"
#include "dirsync/general_procedures.h"
#include "dirsync/mgmt_server.h"
#include "dirsync/protocol/mgmt_records.h"
#include "dirsync/sync_databases.h"
#include "dirsync/synch_manager.h"
#include "platform/clock.h"
#include "platform/thread_info.h"
#include "sync_fixture.h"

namespace {

using namespace dirsync_test;
namespace m = dirsync::mgmt;

// The sync manager program's side, on a socket of the test thread; while it waits, the test
// thread's loop (the service's) runs.
class TestManager {
public:
    // The socket connects while still blocking, which needs no turn of the loop because the kernel
    // completes the handshake for a listening port. It becomes nonblocking afterwards so that the
    // read in pump returns at once when nothing has arrived.
    TestManager(platform::EventLoop& loop, uint16_t port) : loop_(loop) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    ~TestManager() { ::close(fd_); }

    // Sends one message: a four-byte length, low byte first, then the records. The length does not
    // count itself, so 300 bytes of records go out as 2C 01 00 00 and 304 bytes in total. Several
    // records joined by the caller travel as one message, which the tests on multi-record messages
    // depend on.
    void send(const std::string& records) {
        std::string frame(4, '\0');
        const auto n = static_cast<uint32_t>(records.size());
        for (int i = 0; i < 4; ++i)
            frame[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
        frame += records;
        // A failed ASSERT in a helper leaves just the helper, so the calling test goes on and then
        // misses its answers.
        ASSERT_EQ(::write(fd_, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    }
    // The next `n` records the service sent, fewer when `ms` pass first (real time: the test may
    // hold the program's clock still).
    std::vector<std::string> receive(size_t n, uint64_t ms = 30'000) {
        // A closed connection ends the wait early, but records that were read before the close are
        // still handed out below.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (records_.size() < n && std::chrono::steady_clock::now() < until && !closed_)
            pump();
        // Takes the oldest records and leaves any surplus queued for the next call. A test that
        // asks for one record where the service sent two therefore finds the second at the start
        // of its next receive.
        const size_t k = std::min(n, records_.size());
        std::vector<std::string> out(records_.begin(), records_.begin() + static_cast<ptrdiff_t>(k));
        records_.erase(records_.begin(), records_.begin() + static_cast<ptrdiff_t>(k));
        return out;
    }
    // Nothing more arrives within `ms`.
    bool quiet(uint64_t ms = 300) { return receive(1, ms).empty(); }
    // The service closed the connection within `ms`.
    bool closedWithin(uint64_t ms) {
        // Records that arrive during this wait are queued as usual, so a later receive still gets
        // them.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!closed_ && std::chrono::steady_clock::now() < until)
            pump();
        return closed_;
    }
    // Registers as the master client and takes the two answers.
    void registerMaster(int32_t number = 1) {
        // Here the confirmation comes first and the registration record second. A property read is
        // the other way round: the value first, then the confirmation.
        send(m::RegisterRequest(m::kRegister, number, m::kMasterClientName));
        const auto answers = receive(2);
        ASSERT_EQ(answers.size(), 2u);
        ASSERT_EQ(m::ReadHeader(answers[0]).Type, m::TCPIP_CONFIRMATION);
        ASSERT_TRUE(m::ReadRegistrationInfo(answers[1]).Registered);
    }

private:
    // One turn of the client: let the service's loop work, drain the socket, then cut the complete
    // messages into records. The service shares this thread's loop, so a wait that did not come
    // through here would hold up the very answer it waits for.
    void pump() {
        loop_.processPendingOnce(platform::tickCount() + 5);
        char buf[4096];
        // Reads until the socket has nothing more. A read of zero is the peer's orderly close, and
        // an error other than "try again", such as a reset, counts as closed too.
        for (;;) {
            const ssize_t got = ::read(fd_, buf, sizeof buf);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                closed_ = true;
                break;
            }
            if (got < 0)
                break;
            bytes_.append(buf, static_cast<size_t>(got));
        }
        // TCP keeps no message borders, so the buffer may hold part of a message or several. With
        // a length of 10 and 12 bytes buffered, 14 are needed: the loop stops and the next turn
        // appends the rest.
        while (bytes_.size() >= 4) {
            uint32_t n = 0;
            // The length is read in the host's byte order, which equals the low-byte-first order
            // of send on a little-endian host.
            std::memcpy(&n, bytes_.data(), 4);
            if (bytes_.size() < 4 + n)
                break;
            // The callback copies each record into a string of its own, because the view it gets
            // points into bytes_, which the erase below shifts. An answer that does not divide
            // cleanly into records fails the test here.
            const m::TWalkResult walk =
                m::WalkAnswers(std::string_view(bytes_).substr(4, n),
                               [&](const m::THeader&, std::string_view r) { records_.emplace_back(r); });
            EXPECT_FALSE(walk.Fault);
            bytes_.erase(0, 4 + n);
        }
    }

    // Held by reference, so the loop has to outlive this client.
    platform::EventLoop& loop_;
    int fd_ = -1;
    // Received bytes that do not yet make up a complete message.
    std::string bytes_;
    // Complete records that no receive has taken yet, oldest first.
    std::vector<std::string> records_;
    // Once set it stays set: an object stands for one connection and does not reconnect.
    bool closed_ = false;
};

m::THeader head(const std::string& record) {
    return m::ReadHeader(record);
}

// The service repeats the request's number in its answer, and this is how a test ties the two
// together.
bool isConfirmation(const std::string& r, int32_t number) {
    return head(r).Type == m::TCPIP_CONFIRMATION && head(r).Number == number;
}

// A failure carries its reason in the header's sub-type field, so no record body has to be
// decoded.
bool isFailure(const std::string& r, int32_t number, m::TFailureReason reason) {
    return head(r).Type == m::TCPIP_FAILURE && head(r).Number == number && head(r).SubType == reason;
}

// A database layer with a configuration of its own instead of one fetched.
class ConfiguredDatabases : public dirsync::TSyncDatabases {
public:
    using TSyncDatabases::TSyncDatabases;
    // The pointer refers to the member below and is valid as long as this object lives.
    // TestComponents fills the member before it hands the object to the manager.
    const dirsync::directory::TStaticConfigDetails* StaticConfiguration() const override { return &config; }
    dirsync::directory::TStaticConfigDetails config;
};

// A CT connection and a database layer that show a given state to the reports.
class ShownMSIServer : public dirsync::TUnconnectedMSIServer {
public:
    using TUnconnectedMSIServer::TUnconnectedMSIServer;
    TStatusSnapshot StatusSnapshot() const override { return shown; }
    // Set by TestComponents before the manager gets the object, and returned by value, so a
    // caller's copy does not change this one.
    TStatusSnapshot shown;
};

// Same idea for the database layer: the snapshot is fixed, the rest is inherited.
class ShownDatabases : public dirsync::TSyncDatabases {
public:
    using TSyncDatabases::TSyncDatabases;
    TStatusSnapshot StatusSnapshot() const override { return shown; }
    TStatusSnapshot shown;
};

// An external server without any source, the administration source included.
class NoSourcesExternalServer : public dirsync::TExternalServer {
public:
    void InitExternalServer(dirsync::TQDXDatabases*) override {}
    // Adds nothing to the list, so the source statistics start out empty. The statistics test
    // counts on that before it puts in entries of its own.
    void InitRealtimeStats(dirsync::TRealtimeSourceList&) override {}
    void PSynchResponse(std::unique_ptr<dirsync::TSynchRecordResponse>) override {}
    void ShutDownExternalServer() override {}
};

// Inherits the empty hooks, so what the reports show of this server comes from the fixed snapshot
// and not from running sources.
class ShownExternalServer : public NoSourcesExternalServer {
public:
    TStatusSnapshot StatusSnapshot() const override { return shown; }
    TStatusSnapshot shown;
};

// The factory through which the manager gets its parts. A test sets the options below before
// start(), and a part without an option set comes from the base class, so a test replaces just
// what it is about.
class TestComponents : public dirsync::TSynchComponents {
public:
    std::shared_ptr<dirsync::TExternalServer>
    CreateExternalServer(const dirsync::TConfigurationDetails& s) override {
        // A shown snapshot takes precedence over noSources when both are set.
        if (shownExternal) {
            auto x = std::make_shared<ShownExternalServer>();
            x->shown = *shownExternal;
            return x;
        }
        if (noSources)
            return std::make_shared<NoSourcesExternalServer>();
        return TSynchComponents::CreateExternalServer(s);
    }
    std::shared_ptr<dirsync::TVelMSIServer>
    CreateVelMSIServer(const dirsync::TConfigurationDetails& s) override {
        if (!shownMSI)
            return TSynchComponents::CreateVelMSIServer(s);
        auto msi = std::make_shared<ShownMSIServer>(s);
        msi->shown = *shownMSI;
        return msi;
    }
    std::shared_ptr<dirsync::TQDXDatabases>
    CreateQDXDatabases(const dirsync::TConfigurationDetails& s) override {
        // A shown snapshot takes precedence over withSource here. The external-source test can
        // still use withSource together with shownExternal, because those two act in different
        // creators.
        if (shownDB) {
            auto db = std::make_shared<ShownDatabases>(s);
            db->shown = *shownDB;
            return db;
        }
        if (!withSource)
            return TSynchComponents::CreateQDXDatabases(s);
        auto db = std::make_shared<ConfiguredDatabases>(s);
        auto header = std::make_unique<dirsync::directory::TExtSourceHeader>();
        header->Source_Unique_Ref = "1";
        header->Source_Description = "Corporate";
        header->Source_Data_Access = "LDAP";
        header->Source_Active = "Y";
        // Two of the three properties are secrets. OLD_PASSWORD_2 is there because its name merely
        // contains the word, and both values begin alike so that one search for the common part
        // finds either of them.
        for (auto [name, value] : {std::pair{"HOST_NAME", "dir1"},
                                   {"PASSWORD", "s3cret-bind"},
                                   {"OLD_PASSWORD_2", "s3cret-old"}}) {
            auto p = std::make_unique<dirsync::directory::TExtSourceProperty>();
            p->Source_Unique_Ref = "1";
            p->Property_Name = name;
            p->Property_Data = value;
            // The key is taken before the move: in a single call the order of evaluating the
            // arguments is not fixed, and p might already be empty when Key() ran.
            const std::string key = p->Key();
            header->Properties.AddOrReplace(key, std::move(p));
        }
        // Stored under the same reference that the header and its properties carry.
        db->config.Sources.AddOrReplace("1", std::move(header));
        return db;
    }
    std::shared_ptr<dirsync::TVelLDAPServer>
    CreateVelLDAPServer(platform::EventLoop& loop, const dirsync::TConfigurationDetails& s) override {
        // Passes the time limit on, so that a test can shorten it without touching the server.
        return std::make_shared<dirsync::TMgmtServer>(loop, s, registerWithinMs);
    }
    bool withSource = false;
    bool noSources = false;
    // An empty optional means "use the ordinary part", which differs from a snapshot that holds
    // nothing but defaults.
    std::optional<dirsync::TExternalServer::TStatusSnapshot> shownExternal;
    std::optional<dirsync::TVelMSIServer::TStatusSnapshot> shownMSI;
    std::optional<dirsync::TQDXDatabases::TStatusSnapshot> shownDB;
    // The server's own limit unless a test sets another before start().
    uint64_t registerWithinMs = dirsync::TMgmtServer::kRegisterWithinMs;
};

// The fixture runs the manager in the test process on the test thread's loop, so tests can reach
// both its socket and its objects. The usual order is options and registry values, start(),
// connect(), registerMaster(), then requests.
class MgmtServer : public FreshRoot {
protected:
    // Registry values have to be written before this call, since ReadRegistry takes them in here.
    // The trace is started after the registry is read and before the parts are initialized, so
    // that their start can already be logged.
    void start() {
        useAnyManagementPort();
        manager = std::make_unique<dirsync::TVELSynchManager>(*registry, loop, root, &components);
        manager->ReadRegistry();
        manager->StartTraceLogging();
        manager->InitializeManager();
        // Without a listening server each later connect would fail with a less telling message.
        ASSERT_TRUE(manager->ManagementServer()->Listening());
    }
    // The manager is null when a test has already taken it down itself. Otherwise it shuts down
    // while the trace still runs, and it is gone before the base class finishes with the root
    // folder it was given.
    void TearDown() override {
        if (manager) {
            manager->ShutDownManager();
            manager->StopTraceLogging();
            manager.reset();
        }
        FreshRoot::TearDown();
    }
    // The program's clock held still until the manager is gone: its threads read it to the end.
    platform::ManualClock& useManualClock() {
        // To be called before start(), so that the manager's threads read this clock from their
        // first moment.
        manualClock_ = std::make_unique<platform::ManualClock>();
        onManualClock_.emplace(*manualClock_);
        return *manualClock_;
    }
    // Asks the server for the port it really has. The client is connected but not registered, so
    // the time limit for registering applies until registerMaster.
    std::unique_ptr<TestManager> connect() {
        return std::make_unique<TestManager>(loop, manager->ManagementServer()->Port());
    }
    // The text report of a debug request, after its confirmation.
    std::vector<std::string> report(TestManager& t, uint16_t subType, int32_t number) {
        // A debug request is answered by a confirmation and one record with the report's lines. If
        // one is missing, the size check below returns an empty list instead of reading past the
        // answers.
        t.send(m::DebugRequest(subType, number, {0, ""}));
        const auto answers = t.receive(2);
        EXPECT_EQ(answers.size(), 2u);
        if (answers.size() != 2)
            return {};
        EXPECT_TRUE(isConfirmation(answers[0], number));
        return m::ReadDebugReport(answers[1]);
    }

private:
    // Before the manager, so that they go after it.
    std::unique_ptr<platform::ManualClock> manualClock_;
    // Members are destroyed in reverse order: the manager first, then the components, then this
    // scope, and last the clock it refers to. Moving these members below the manager would let its
    // threads read a clock that is gone.
    std::optional<platform::ScopedClock> onManualClock_;

protected:
    TestComponents components;
    // Declared after the components because it is given their address and has to go before them.
    std::unique_ptr<dirsync::TVELSynchManager> manager;
};

TEST_F(MgmtServer, AManagerRegistersReadsAndChangesASettingAndGetsTheStatistics) {
    start();
    auto t = connect();
    t->registerMaster(1);

    // Three names lead to the value and the fourth field is the value itself, left empty in a
    // read. The write below reuses the same path.
    const m::TProperty interval{"CT Connection", "Primary", "Connection Interval", ""};
    t->send(m::Property(m::kPropertyRead, 2, interval));
    auto answers = t->receive(2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(m::ReadProperty(answers[0]).Value, "10000"); // the default: absent on a fresh root
    EXPECT_TRUE(isConfirmation(answers[1], 2));

    m::TProperty write = interval;
    write.Value = "2500";
    t->send(m::Property(m::kPropertyWrite, 3, write));
    answers = t->receive(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(isConfirmation(answers[0], 3));
    // The write reaches the settings in use at once, without a restart; the read that follows must
    // then show the same number.
    EXPECT_EQ(manager->Settings().CTConnection.ConnectionInterval, 2500);
    t->send(m::Property(m::kPropertyRead, 4, interval));
    answers = t->receive(2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(m::ReadProperty(answers[0]).Value, "2500");

    // A keep-alive and a realtime request in one message, answered in order.
    t->send(m::KeepAlive(m::TCPIP_REQUEST, 5) + m::HeaderOnly(m::TCPIP_REALTIME, m::REALTIME_GLOBALSTATS, 6));
    // Three records for two requests: the keep-alive gets a single response and no confirmation,
    // while the realtime request gets a confirmation and then its record.
    answers = t->receive(3);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(head(answers[0]).Type, m::TCPIP_KEEPALIVE);
    EXPECT_EQ(head(answers[0]).SubType, m::TCPIP_RESPONSE);
    EXPECT_TRUE(isConfirmation(answers[1], 6));
    // The size is checked before the record is decoded, so a change of layout shows up as such and
    // not as a strange counter.
    ASSERT_EQ(answers[2].size(), m::kGlobalStatsSize);
    EXPECT_EQ(head(answers[2]).Number, 6);
    EXPECT_EQ(m::ReadGlobalStats(answers[2]).CTLinkState, 2); // no CT server name set
}

// Uses a clock that stands still, so the time limit can be tested to the millisecond without real
// waiting. The waits for the service itself still run in real time.
TEST_F(MgmtServer, OneManagerHoldsTheSlotAndOnlyWhileItRegistersInTime) {
    platform::ManualClock& time = useManualClock();
    components.registerWithinMs = 400;
    start();
    auto first = connect();
    first->registerMaster();
    // The connect itself succeeds in the kernel; the refusal shows as the service closing the
    // connection. The version request after it proves that the first manager keeps its slot and
    // its registration.
    auto second = connect();
    EXPECT_TRUE(second->closedWithin(30'000));
    first->send(m::HeaderOnly(m::TCPIP_REALTIME, m::REALTIME_VERSIONINFO, 7));
    auto answers = first->receive(2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(m::ReadVersionInfo(answers[1]), dirsync::GetFileVersionText());
    EXPECT_NE(dirsync::GetFileVersionText(), "") << "the service's version";

    // A connection that never registers gives the slot up.
    first.reset();
    // Waits for the service's own count of connections and turns the loop meanwhile. The deadline
    // uses the real clock, since the program's clock would not advance by itself.
    const auto connections = [&](int n) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (manager->Realtime().Connections.Count() != n && std::chrono::steady_clock::now() < until)
            loop.processPendingOnce(platform::tickCount() + 5);
        return manager->Realtime().Connections.Count() == n;
    };
    ASSERT_TRUE(connections(0));
    auto idle = connect();
    // The service must have taken the connection before the clock moves. If it were accepted after
    // the advance, its 400 ms would begin later and the checks below would meet the wrong moment.
    ASSERT_TRUE(connections(1));
    // Both sides of the limit of 400: after 399 the connection has to be open still, and one more
    // millisecond has to close it.
    time.advance(399);
    EXPECT_FALSE(idle->closedWithin(200));
    time.advance(1);
    EXPECT_TRUE(idle->closedWithin(30'000));
    auto next = connect();
    next->registerMaster();
    // This is 150 times the limit, so a timer left running after the registration would certainly
    // have fired.
    time.advance(60'000);
    EXPECT_FALSE(next->closedWithin(200)); // registered: no limit any more
}

// The client goes out of scope at the end of each round and the next connects with no wait between
// them. A service that noticed the close late would refuse the new connection as a second one.
TEST_F(MgmtServer, AManagerThatClosedLeavesTheSlotToTheNextAtOnce) {
    start();
    // A manager restarted at once: each close is followed by the next connection at once.
    for (int32_t round = 1; round <= 10; ++round) {
        auto t = connect();
        t->send(m::RegisterRequest(m::kRegister, round, m::kMasterClientName));
        const auto answers = t->receive(2);
        ASSERT_EQ(answers.size(), 2u) << "round " << round;
        EXPECT_TRUE(m::ReadRegistrationInfo(answers[1]).Registered) << "round " << round;
    }
}

TEST_F(MgmtServer, APeerOffTheAllowListIsRefused) {
    setString("Defaults", "Server Allowed Addresses", "192.0.2.7");
    start();
    auto t = connect();
    EXPECT_TRUE(t->closedWithin(30'000));
    EXPECT_EQ(manager->Realtime().Connections.Count(), 0);
}

// Walks a single connection through the states before, during and after registering, then through
// requests with odd content. The steps build on each other: the first one has to run unregistered,
// the table needs a registered client.
TEST_F(MgmtServer, RequestEdgesAnsweredAsTheProgramExpects) {
    start();
    auto t = connect();
    // Before registering: failure 8.
    t->send(m::HeaderOnly(m::TCPIP_REALTIME, m::REALTIME_GLOBALSTATS, 1));
    auto answers = t->receive(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(isFailure(answers[0], 1, m::frNotRegistered));
    // Sub-type 3 gets no answer; a wrong name failure 7; lower case with blanks registers.
    t->send(m::RegisterRequest(3, 2, m::kMasterClientName));
    EXPECT_TRUE(t->quiet());
    t->send(m::RegisterRequest(m::kRegister, 3, "SOMEONE"));
    answers = t->receive(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(isFailure(answers[0], 3, m::frNotMaster));
    t->send(m::RegisterRequest(m::kRegister, 4, "  master ldap client "));
    // Both answers are taken here; left in the queue, they would be mistaken for the answer to
    // request 5.
    ASSERT_EQ(t->receive(2).size(), 2u);
    t->send(m::RegisterRequest(m::kRegister, 5, m::kMasterClientName));
    answers = t->receive(1);
    ASSERT_EQ(answers.size(), 1u);
    // A second registration on the same connection is refused and does not undo the first, as the
    // answered requests below show.
    EXPECT_TRUE(isFailure(answers[0], 5, m::frInProgress));

    // An empty reply marks a case that must fail, and then the failure field counts. With a reply
    // the failure field is not looked at.
    const struct {
        const char* what;
        std::string request;
        std::vector<std::string> reply; // the property value, then the confirmation
        m::TFailureReason failure;
    } cases[] = {
        {"an absent text value reads empty",
         m::Property(m::kPropertyRead, 10, {"Defaults", "", "Server Name", ""}),
         {""},
         {}},
        {"an absent integer reads as the service's value",
         m::Property(m::kPropertyRead, 11, {"Runtime Logging", "", "Lines Per File", ""}),
         {"10000"},
         {}},
        {"an unknown value name",
         m::Property(m::kPropertyRead, 12, {"Defaults", "", "Password", ""}),
         {},
         m::frRegistry},
        {"a known name under another key",
         m::Property(m::kPropertyRead, 13, {"Defaults", "", "Lines Per File", ""}),
         {},
         m::frRegistry},
        {"a debug sub-type 5", m::DebugRequest(5, 14, {}), {}, m::frNotValid},
        {"a realtime sub-type 0", m::HeaderOnly(m::TCPIP_REALTIME, 0, 15), {}, m::frNotValid},
        {"a realtime sub-type 4", m::HeaderOnly(m::TCPIP_REALTIME, 4, 16), {}, m::frNotValid},
        {"a configuration sub-type 1", m::HeaderOnly(m::TCPIP_CONFIGURATION, 1, 17), {}, m::frNotValid},
    };
    for (const auto& c : cases) {
        t->send(c.request);
        const int32_t number = head(c.request).Number;
        // A refused request gets the failure alone, with no confirmation; a property read gets its
        // value and then the confirmation.
        answers = t->receive(c.reply.empty() ? 1 : 2);
        if (c.reply.empty()) {
            ASSERT_EQ(answers.size(), 1u) << c.what;
            EXPECT_TRUE(isFailure(answers[0], number, c.failure)) << c.what;
        } else {
            ASSERT_EQ(answers.size(), 2u) << c.what;
            EXPECT_EQ(m::ReadProperty(answers[0]).Value, c.reply[0]) << c.what;
            EXPECT_TRUE(isConfirmation(answers[1], number)) << c.what;
        }
    }

    // An unknown type skips the rest of its message; the next message is read again.
    std::string unknown = m::HeaderOnly(77, 0, 20);
    // Request 21 is valid by itself, and the silence shows that it was skipped along with the
    // unknown record in front of it.
    t->send(unknown + m::HeaderOnly(m::TCPIP_REALTIME, m::REALTIME_GLOBALSTATS, 21));
    EXPECT_TRUE(t->quiet());
    // A record claiming more than the message holds is not read past; the connection goes on.
    std::string liar = m::RegisterRequest(m::kUnregister, 22, "x");
    // Changes the first byte of the record's own size, while the message length that send puts in
    // front stays true. The two now contradict each other.
    liar[0] = 100;
    t->send(liar);
    EXPECT_TRUE(t->quiet());
    // The confirmation proves two things: the service found the start of the next message, and the
    // unregister request in the faulty record was not carried out, because an unregistered client
    // would get frNotRegistered.
    t->send(m::HeaderOnly(m::TCPIP_REALTIME, m::REALTIME_GLOBALSTATS, 23));
    answers = t->receive(2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(isConfirmation(answers[0], 23));
}

// Each refused write is checked in three places: the answer, the registry file, and at the end the
// trace file name in the running settings.
TEST_F(MgmtServer, RefusedWritesLeaveTheRegistryFileAsItWas) {
    start();
    auto t = connect();
    t->registerMaster();
    const fs::path file = root / "registry.txt";
    const std::string before = readWhole(file);
    // An unknown value name gives frRegistry. A known name with a wrong key or a value that is not
    // allowed gives frNotValid. This differs from reading, where a known name under another key
    // gives frRegistry.
    const struct {
        const char* what;
        m::TProperty property;
        m::TFailureReason failure;
    } cases[] = {
        {"a value name outside the list", {"Defaults", "", "Password", "x"}, m::frRegistry},
        {"a managed name under another key",
         {"Runtime Logging", "Evil", "Lines Per File", "5"},
         m::frNotValid},
        {"a managed name under a made-up key", {"..\\..\\Run", "", "Server Name", "x"}, m::frNotValid},
        {"a log file outside the log folder",
         {"Runtime Logging", "", "Logging File Name", "../../etc/cron.d/x"},
         m::frNotValid},
        {"an absolute log file elsewhere",
         {"Runtime Logging", "", "Logging File Name", "/tmp/trace.log"},
         m::frNotValid},
    };
    int32_t number = 30;
    for (const auto& c : cases) {
        // The number is raised before use, so the five cases run as requests 31 to 35, clear of
        // the 40 used below.
        t->send(m::Property(m::kPropertyWrite, ++number, c.property));
        const auto answers = t->receive(1);
        ASSERT_EQ(answers.size(), 1u) << c.what;
        EXPECT_TRUE(isFailure(answers[0], number, c.failure)) << c.what;
        // Compared after each case and not once at the end, so a failure names the write that
        // changed the file.
        EXPECT_EQ(readWhole(file), before) << c.what;
    }
    EXPECT_EQ(manager->Settings().TraceFileName, "");

    // Inside the log folder it is taken.
    t->send(m::Property(m::kPropertyWrite, 40, {"Runtime Logging", "", "Logging File Name", "trace.log"}));
    const auto answers = t->receive(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(isConfirmation(answers[0], 40));
    // The relative name sent by the client is kept as a path inside the log folder.
    EXPECT_EQ(fs::path(manager->Settings().TraceFileName), dirsync::LogFolder(root) / "trace.log");
}

// Begins with no sources at all, then puts two entries into the manager's list by hand, so the
// expected totals are known exactly.
TEST_F(MgmtServer, StatisticsWithAndWithoutSources) {
    components.noSources = true;
    start();
    auto t = connect();
    t->registerMaster();
    // No source: only the confirmation, and the global statistics with zero counters.
    t->send(m::HeaderOnly(m::TCPIP_REALTIME, m::REALTIME_SOURCESTATS, 2));
    auto answers = t->receive(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(isConfirmation(answers[0], 2));
    // No empty statistics record may follow the confirmation, or a client would take it for the
    // answer to its next request.
    EXPECT_TRUE(t->quiet());
    t->send(m::HeaderOnly(m::TCPIP_REALTIME, m::REALTIME_GLOBALSTATS, 3));
    answers = t->receive(2);
    ASSERT_EQ(answers.size(), 2u);
    for (int32_t c : m::ReadGlobalStats(answers[1]).Counters)
        EXPECT_EQ(c, 0);

    using C = dirsync::TRealtimeSourceStats;
    TestSource ldap, admin;
    // This state is what makes the source count as synchronising in the global statistics below.
    ldap.state = dirsync::essSynchState;
    // The two run counts differ so that the sums tell which source was counted: 2 for the
    // directory source alone, 7 if the administration source were added in.
    for (auto [key, source, runs] : {std::tuple{"1", &ldap, 2}, {"ADMSOURCE", &admin, 5}}) {
        auto st = std::make_unique<C>();
        st->Source = source;
        for (int i = 0; i < runs; ++i)
            st->Increment(C::SynchRuns);
        st->Increment(C::ContactsAdded);
        manager->Realtime().Sources.AddOrReplace(key, std::move(st));
    }
    t->send(m::HeaderOnly(m::TCPIP_REALTIME, m::REALTIME_SOURCESTATS, 4));
    answers = t->receive(2);
    ASSERT_EQ(answers.size(), 2u);
    const auto sources = m::ReadSourceStats(answers[1]);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].Name, "1");
    EXPECT_EQ(sources[1].Name, "ADMSOURCE");
    EXPECT_EQ(sources[1].Counters[C::SynchRuns], 5);
    t->send(m::HeaderOnly(m::TCPIP_REALTIME, m::REALTIME_GLOBALSTATS, 5));
    answers = t->receive(2);
    ASSERT_EQ(answers.size(), 2u);
    const m::TGlobalStats g = m::ReadGlobalStats(answers[1]);
    EXPECT_EQ(g.Counters[C::SynchRuns], 2); // the administration source left out
    // Both sources added one contact, so a total of 2 here would mean that the administration
    // source was counted.
    EXPECT_EQ(g.Counters[C::ContactsAdded], 1);
    // Just the first source was put into the synchronising state.
    EXPECT_EQ(g.SynchronisingSources, 1);
}

// The request lines of the trace carry the connection's log text.
TEST_F(MgmtServer, RequestLinesNameTheirConnection) {
    // The low 16 bits hold the level, here 2, and the bits above are single switches.
    setDword("Runtime Logging", "Management Level", (1u << 16) | 2); // RequestInd
    setString("Runtime Logging", "Logging File Name", (root / "trace" / "sync.log").string());
    fs::create_directories(root / "trace");
    start();
    auto t = connect();
    t->registerMaster();
    report(*t, m::kDebugVelSourceStatus, 2);
    t->send(m::HeaderOnly(m::TCPIP_CONFIGURATION, m::CFG_SOURCEHEADER, 3));
    // The content is not checked here. Taking the answers makes the test wait until the service
    // has worked on the requests, so that their lines are in the trace.
    t->receive(3);
    const auto path = manager->Trace().TraceFilePath();
    // The trace is stopped before the file is read, so that the test sees it finished.
    manager->StopTraceLogging();
    const std::string trace = readWhole(path);
    for (const char* line : {"\"SRVBDGIEvt\",\"ES:", "\"SRVCFGIEvt\",\"ES:", "\"SRVRUEvt\",\"ES:"}) {
        const size_t at = trace.find(line);
        ASSERT_NE(at, std::string::npos) << line << "\n" << trace;
        // Cuts out the one line that was found. If it is the last and has no line end, the length
        // becomes huge and substr stops at the end of the text.
        const std::string text = trace.substr(at, trace.find('\n', at) - at);
        EXPECT_NE(text.find(",\"CCS:YES\",\"CLS:"), std::string::npos) << text;
        EXPECT_NE(text.find(",\"MAddr:127.0.0.1\",\"MPort:"), std::string::npos) << text;
    }
    EXPECT_NE(trace.find("\"DD:\",\"CT:1\",\"CCS:YES\",\"CLS:YES\",\"MName:"), std::string::npos) << trace;
    // Started again because TearDown expects the state that start() left: it shuts the manager
    // down and then stops the trace.
    manager->StartTraceLogging();
}

TEST_F(MgmtServer, TheRegistryReportShowsTheLevelNumbers) {
    // The value is 0x20003: the low half gives level 3, and bit 17 is the switch reported as
    // ProcessInd. Bit 16 is clear, so RequestInd reads NO.
    setDword("Runtime Logging", "Management Level", (1u << 17) | 3);
    // Bit 16 is part of both operands, so the value stays 0x10007. The report has to show 7, the
    // low half, and not the whole number.
    setDword("Runtime Logging", "External Source Level", (1u << 16) | 0x10007);
    start();
    auto t = connect();
    t->registerMaster();
    const auto lines = report(*t, m::kDebugRegistry, 2);
    // Looks for a whole line anywhere in the report, so neither the order nor the section is
    // checked.
    auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(at("Management Level: 3"));
    EXPECT_TRUE(at("ProcessInd: YES"));
    EXPECT_TRUE(at("RequestInd: NO"));
    EXPECT_TRUE(at("External Source Level: 7"));
    EXPECT_TRUE(at("DebugInd: YES"));
    // This level was not set, so it shows the default, as does the connection interval.
    EXPECT_TRUE(at("Network Level: 0"));
    EXPECT_TRUE(at("Connection Interval: 10000"));
    ASSERT_FALSE(lines.empty());
    // The text is compared letter by letter, so it has to stay exactly as the report writes it.
    EXPECT_EQ(lines[1], "Registery Information ..................");
}

// Searches the debug reports and the configuration answer for the secrets that TestComponents puts
// into its one source.
TEST_F(MgmtServer, EveryReportAndTheConfigurationMaskPasswords) {
    components.withSource = true;
    start();
    auto t = connect();
    t->registerMaster();
    // Guards against an empty success: if no report listed the properties, the secrets would be
    // absent too and the search alone would pass.
    bool sawMasked = false;
    // The debug sub-types follow one another without a gap, so this loop asks for the reports from
    // the first to the last.
    for (uint16_t sub = m::kDebugServerStatus; sub <= m::kDebugVelSourceStatus; ++sub) {
        const auto lines = report(*t, sub, 10 + sub);
        EXPECT_FALSE(lines.empty()) << sub;
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("s3cret"), std::string::npos) << sub << ": " << line;
            sawMasked |= line == "  Name: PASSWORD, Value: ********";
        }
    }
    EXPECT_TRUE(sawMasked);

    t->send(m::HeaderOnly(m::TCPIP_CONFIGURATION, m::CFG_SOURCEPROPERTY, 20));
    // The configuration comes as a sequence: confirmation, start mark, source header, that
    // source's properties, end mark. With one source that makes five records.
    const auto answers = t->receive(5);
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_TRUE(isConfirmation(answers[0], 20));
    EXPECT_EQ(head(answers[1]).SubType, m::CFG_START);
    EXPECT_EQ(m::ReadSourceHeaders(answers[2])[0].Description, "Corporate");
    const auto props = m::ReadSourceProperties(answers[3]);
    ASSERT_EQ(props.size(), 3u);
    // Just HOST_NAME may show its value. The name that merely contains PASSWORD has to be masked
    // as well.
    for (const auto& p : props)
        EXPECT_EQ(p.Value, p.Name == "HOST_NAME" ? "dir1" : "********") << p.Name;
    EXPECT_EQ(head(answers[4]).SubType, m::CFG_END);
}

// The CT-connection and database reports and the global statistics show what the components
// give of their connection and their lists.
TEST_F(MgmtServer, TheCTAndDatabaseReportsShowTheComponentsLists) {
    // One fixed moment serves for all the times below, so the expected lines can be built from a
    // single stamp.
    const platform::WallTime at = platform::fromDateTime(platform::encodeDateTime({2026, 3, 4, 5, 6, 7, 0}));
    dirsync::TVelMSIServer::TStatusSnapshot ct;
    ct.Available = ct.Found = true;
    ct.ServerName = "cds1";
    ct.ServerPort = 3001;
    // Connected but still registering, which the global statistics at the end must show as link
    // state 4 and not 1.
    ct.ConnState = dirsync::ccsConnected;
    ct.RegisterState = dirsync::crsRegistering;
    ct.KeepAliveOn = true;
    ct.ConnectionRetries = 2;
    ct.KeepAliveRetries = 1;
    // By position: parent name, port and type, then number, type and sub-type, then the two times.
    // The report must print parent type 1 as cpPrimary. Both times are equal, so the test does not
    // tell them apart.
    ct.Transactions.push_back({"cds1", 3001, 1, 77, 6, 0, at, at});
    // The triggers differ in parent type, 1 and 2, so the report has to name both the primary and
    // the secondary connection.
    ct.Triggers = {{"cds1", 3001, 1, 0, 5, 0, at, at}, {"cds1", 3001, 2, 0, 1, 0, at, at}};
    // Set before start(), since the manager gets its parts there.
    components.shownMSI = ct;
    dirsync::TQDXDatabases::TStatusSnapshot db;
    db.Triggers.push_back({"", 0, 0, 0, dirsync::tetDisconnect, dirsync::tesStaticDB, at, at});
    components.shownDB = db;
    start();
    auto t = connect();
    t->registerMaster();

    const std::string stamp = platform::logTimeStamp(at);
    auto lines = report(*t, m::kDebugMSIStatus, 2);
    // Finds the first line equal to `first` and checks that `next` follows directly, with nothing
    // in between. The size must be strictly greater because `first` takes a line itself: two
    // following lines need three from the place found. It captures `lines` by reference and so
    // also works on the second report assigned below.
    const auto after = [&](const std::string& first, const std::vector<std::string>& next) {
        const auto i = std::find(lines.begin(), lines.end(), first);
        return i != lines.end() && static_cast<size_t>(lines.end() - i) > next.size() &&
               std::equal(next.begin(), next.end(), i + 1);
    };
    EXPECT_TRUE(
        after("MSI Link: Not Active",
              {"Primary MSI Connection Status-", "{", " ", "CT Server Name: cds1", "CT Server Port: 3001",
               "ConnState: ccsConnected", "RegisterState: crsRegistering", "Pooling State: Active",
               "Total Connection Retries: 2", "Total Keep Alive Retries: 1", " ", "}"}));
    EXPECT_TRUE(after("....MSI Pending Transactions....",
                      {"{", " ", "Transaction Parent Name: cds1", "Transaction Parent Port: 3001",
                       "Transaction Parent Type:cpPrimary", "Transaction No: 77", "Transaction Type: 6",
                       "Transaction TDS: " + stamp, "Transaction Create TDS: " + stamp, " ", " ", "}"}));
    EXPECT_TRUE(after("Trigger Type: 5", {"Trigger TDS: " + stamp}));
    EXPECT_TRUE(after("Trigger Parent Type:cpSecondary", {"Trigger Type: 1"}));
    // That line is how the report describes an empty list, so it must not appear when both lists
    // have entries.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Pending Triggers: 0"), 0);

    lines = report(*t, m::kDebugVelSourceStatus, 3);
    EXPECT_TRUE(after("  Dynamic Database Connection: NO",
                      {"  Triggers: 1", "  Connection Retries: 0 (the database layer makes no reconnects)",
                       "Source Runtime Triggers Information .....", "{", "Event Type: 1", "Event Sub Type: 2",
                       "Event TDS: " + stamp, "Event Create TDS: " + stamp, " ", "}"}));

    t->send(m::HeaderOnly(m::TCPIP_REALTIME, m::REALTIME_GLOBALSTATS, 4));
    const auto answers = t->receive(2);
    ASSERT_EQ(answers.size(), 2u);
    const m::TGlobalStats g = m::ReadGlobalStats(answers[1]);
    EXPECT_EQ(g.CTLinkState, 4); // connected, not registered
    // The two connection triggers count as timed events and the one transaction as a pending
    // request; the database trigger has a counter of its own.
    EXPECT_EQ(g.MSITimedEvents, 2);
    EXPECT_EQ(g.MSIPendingRequests, 1);
    EXPECT_EQ(g.DatabaseTimedEvents, 1);
}

// The external-source report: the server's state, each configured source with its running
// source's fields, and the pending lists; the global statistics count them.
TEST_F(MgmtServer, TheExternalSourceReportShowsTheServerAndItsSources) {
    const platform::WallTime at = platform::fromDateTime(platform::encodeDateTime({2026, 3, 4, 5, 6, 7, 0}));
    dirsync::TExternalServer::TStatusSnapshot x;
    x.Available = true;
    // The report has to print this state as exsRunning.
    x.State = 2;
    dirsync::TExternalServer::TSourceRuntime ldap;
    ldap.Reference = "1";
    ldap.Active = true;
    // The two session numbers differ, 4 and 3, so that the report cannot swap the present status
    // and the last one unnoticed.
    ldap.SessionStatus = 4; // connected
    ldap.LastStatus = 3;
    ldap.ConnectionRetries = 2;
    ldap.TotalRules = 3;
    ldap.State = dirsync::essSynchState;
    ldap.DeleteDetected = 5;
    // The administration source is connected as well. Only then does the count of 1 at the end
    // show that it is left out on purpose.
    dirsync::TExternalServer::TSourceRuntime admin;
    admin.Reference = "ADMSOURCE";
    admin.Administration = true;
    admin.SessionStatus = 4;
    x.Sources = {ldap, admin};
    x.Transactions.push_back({"1", 0, 0, 1001, 5, 0, at, at});
    x.Triggers = {{"ADMSOURCE", 0, 0, 0, 4, 0, at, at}, {"1", 0, 0, 0, 2, 0, at, at}};
    components.shownExternal = x;
    // Adds a configured source with reference 1, the one that the running source above belongs to.
    components.withSource = true;
    start();
    auto t = connect();
    t->registerMaster();
    const std::string stamp = platform::logTimeStamp(at);
    const auto lines = report(*t, m::kDebugExtSourceStatus, 2);
    const auto after = [&](const std::string& first, const std::vector<std::string>& next) {
        const auto i = std::find(lines.begin(), lines.end(), first);
        return i != lines.end() && static_cast<size_t>(lines.end() - i) > next.size() &&
               std::equal(next.begin(), next.end(), i + 1);
    };
    EXPECT_TRUE(after("....Ext Server General Informaiton....",
                      {"{", " ", "External Server Status:exsRunning", " ", "}"}));
    // Synch Contacts was not set above and shows the default of 0.
    EXPECT_TRUE(after("Source Runtime Header Information ..................",
                      {"{", "  Session Status:ssConnected", "  Last Status:ssConnecting",
                       "  Connection Retries: 2", "  Total Rules: 3", "  Source State:essSynchState",
                       "  Synch Contacts: 0", "  Delete Detected: 5", "}", " ", "}", " "}));
    // There are two running sources but one configured one, so the runtime block must appear once:
    // the report goes by the configured sources.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Source Runtime Header Information .................."),
              1);
    EXPECT_TRUE(
        after("....Ext Server Pending Transactions....",
              {"{", " ", "Trans Parent Name: 1", "Trans No: 1001", "Trans Type: 5", "Trans Sub Type: 0",
               "Trans TDS: " + stamp, "Trans Create TDS: " + stamp, " ", " ", "}"}));
    EXPECT_TRUE(
        after("....External Server Pending Triggers....",
              {"{", " ", "Trigger Parent Name: ADMSOURCE", "Trigger Type: 4", "Trigger Sub Type: 0",
               "Trigger TDS: " + stamp, "Trigger Create TDS: " + stamp, " ", "Trigger Parent Name: 1"}));

    // The same snapshot feeds the counters: two triggers and one transaction.
    t->send(m::HeaderOnly(m::TCPIP_REALTIME, m::REALTIME_GLOBALSTATS, 3));
    const auto answers = t->receive(2);
    ASSERT_EQ(answers.size(), 2u);
    const m::TGlobalStats g = m::ReadGlobalStats(answers[1]);
    EXPECT_EQ(g.ActiveConnectedSources, 1); // the administration source left out
    EXPECT_EQ(g.ExternalTimedEvents, 2);
    EXPECT_EQ(g.ExternalTransactions, 1);
}

// The server-status report's thread block: each running component's thread as the system shows
// it, and "Not Assigned." for a component without one (here an external server of no thread).
TEST_F(MgmtServer, TheServerStatusReportShowsEachComponentsThread) {
    components.noSources = true;
    start();
    auto t = connect();
    t->registerMaster();
    // A thread is known to the system once it runs: on a busy machine a moment after its start.
    const auto running = [&] {
        // The four threads that the report is expected to fill in. One not yet known to the system
        // is enough to keep waiting.
        for (const platform::ThreadRef& r :
             {manager->Databases()->OfflineThread(), manager->MSIServer()->OfflineThread(),
              manager->ManagementServer()->ReceiveThread(), manager->ManagementServer()->SendThread()})
            if (!platform::threadInfo(r).exists)
                return false;
        return true;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!running() && std::chrono::steady_clock::now() < until)
        loop.processPendingOnce(platform::tickCount() + 5);
    ASSERT_TRUE(running());
    const auto lines = report(*t, m::kDebugServerStatus, 2);
    // From here `at` moves through the report line by line. The ASSERTs stop the test at the first
    // line out of place, as the later steps would otherwise read the wrong lines.
    auto at = std::find(lines.begin(), lines.end(), "Thread/Process Information -");
    ASSERT_NE(at, lines.end());
    ASSERT_EQ(*++at, "{");
    // Now in units of 100 ns since the Unix epoch, the unit and starting point that the report's
    // creation times are compared in.
    const uint64_t now100ns = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                        std::chrono::system_clock::now().time_since_epoch())
                                                        .count() /
                                                    100);
    // "      HDT: <n> [0x<hex>]" and its "LDT" line as one 64-bit value.
    const auto time = [](const std::string& high, const std::string& low) {
        // Reads the decimal number and checks that the same number stands behind it in hex. For "
        // HDT: 12 [0x0000000C]" the text after the colon and blank is "12 [0x...", where stoul
        // stops at the blank and gives 12.
        const auto word = [](const std::string& line, const char* tag) {
            EXPECT_EQ(line.rfind(std::string("      ") + tag + ": ", 0), 0u) << line;
            const auto n = std::stoul(line.substr(line.find(':') + 2));
            char hex[16];
            std::snprintf(hex, sizeof hex, "[0x%08lX]", n);
            EXPECT_NE(line.find(hex), std::string::npos) << line;
            return static_cast<uint64_t>(n);
        };
        // The shift binds tighter than the "or", so the high word moves up first. With HDT 2 and
        // LDT 5 the result is 2 * 4294967296 + 5 = 8589934597.
        return word(high, "HDT") << 32 | word(low, "LDT");
    };
    const int ours = platform::threadInfo(platform::currentThread()).priority;
    // Collects the ID lines; four different ones at the end prove that no thread is reported under
    // two names.
    std::set<std::string> ids;
    for (const char* name : {"Vel Source Offline", "MSI Server Offline", "Comms Receive", "Comms Send"}) {
        ASSERT_EQ(*++at, std::string("  Thread - ") + name);
        ASSERT_EQ(*++at, "  {");
        EXPECT_EQ((++at)->rfind("    Handle: ", 0), 0u) << name;
        const std::string id = *++at;
        ASSERT_EQ(id.rfind("    ThreadID: ", 0), 0u) << name;
        ids.insert(id);
        // None of the components may report the test's own thread.
        EXPECT_NE(id, "    ThreadID: " + std::to_string(platform::currentThread().id));
        EXPECT_EQ(*++at, "    Priority: " + std::to_string(ours)) << name; // inherited from the test's thread
        EXPECT_EQ(*++at, "    Suspended: No") << name;
        ASSERT_EQ(*++at, "    Creation Time:-") << name;
        // `at` stands on the heading, so at[1] is the HDT line and at[2] the LDT line. The step of
        // two further down moves on to the last line read.
        const uint64_t created = time(at[1], at[2]);
        // 10'000'000 units are one second. The creation time may lie up to one second ahead of now
        // and less than 600 seconds back.
        EXPECT_LE(created, now100ns + 10'000'000) << name;
        EXPECT_GT(created, now100ns - 600ull * 10'000'000) << name;
        at += 2;
        ASSERT_EQ(*++at, "    Exit Time:-");
        // The threads are still running, so their exit time has to be zero.
        EXPECT_EQ(time(at[1], at[2]), 0u);
        at += 2;
        ASSERT_EQ(*++at, "    Kernel Time:-");
        // The processor times vary from run to run, so their two lines are stepped over unread.
        at += 2;
        ASSERT_EQ(*++at, "    User Time:-");
        at += 2;
        ASSERT_EQ(*++at, "  }") << name;
    }
    EXPECT_EQ(ids.size(), 4u);
    const std::vector<std::string> rest = {
        "  Thread - External Server Offline", "  {", "    Not Assigned.", "  }", "}", " "};
    // `at` rests on the closing brace of the last thread, hence the extra one taken off. Six more
    // lines must follow before they may be compared.
    ASSERT_LE(rest.size(), static_cast<size_t>(lines.end() - at - 1));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), at + 1));
}

// With the service's own external server: it runs, and with nothing pending the lists say so.
TEST_F(MgmtServer, TheRunningExternalServerReportsItsState) {
    start();
    auto t = connect();
    t->registerMaster();
    const auto lines = report(*t, m::kDebugExtSourceStatus, 2);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "External Server Status:exsRunning"), lines.end());
    // Exactly one such line, as the server has one list of transactions.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Pending Transactions: 0"), 1);
}

// The CT link state of the global statistics from the connection's states.
TEST_F(MgmtServer, TheCTLinkStateFollowsTheConnectionsStates) {
    // A connection that was not found or has a blank name gives 2, even with both states at their
    // best. After that the connection state decides, and then the registration: connecting gives
    // 3, connected but unregistered 4, registered 1.
    const struct {
        bool found;
        const char* name;
        uint8_t conn, reg;
        int32_t state;
    } cases[] = {
        {false, "cds1", dirsync::ccsConnected, dirsync::crsRegistered, 2},
        {true, "  ", dirsync::ccsConnected, dirsync::crsRegistered, 2},
        {true, "cds1", dirsync::ccsConnecting, dirsync::crsUnknown, 3},
        {true, "cds1", dirsync::ccsConnected, dirsync::crsUnregistered, 4},
        {true, "cds1", dirsync::ccsConnected, dirsync::crsRegistered, 1},
    };
    for (const auto& c : cases) {
        dirsync::TVelMSIServer::TStatusSnapshot ct;
        ct.Available = true;
        ct.Found = c.found;
        ct.ServerName = c.name;
        ct.ConnState = c.conn;
        ct.RegisterState = c.reg;
        // Replaced before start(), which builds a new manager for each case, since the parts are
        // created there.
        components.shownMSI = ct;
        start();
        auto t = connect();
        t->registerMaster();
        auto lines = report(*t, m::kDebugMSIStatus, 2);
        // The line appears exactly once when the connection was not found, and not at all
        // otherwise. A blank name alone does not bring it up.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Not Found"), c.found ? 0 : 1) << c.state;
        t->send(m::HeaderOnly(m::TCPIP_REALTIME, m::REALTIME_GLOBALSTATS, 3));
        const auto answers = t->receive(2);
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(m::ReadGlobalStats(answers[1]).CTLinkState, c.state) << c.conn << "/" << c.reg;
        // The client goes first, then the manager is taken down in the same order as in TearDown.
        // The next round's start() begins afresh, and TearDown finds no manager left after the
        // last one.
        t.reset();
        manager->ShutDownManager();
        manager->StopTraceLogging();
        manager.reset();
    }
}

// The service program as its README starts it, answering on its port.
class ServiceProgram : public FreshRoot {};

// Unlike the tests above, the service runs as a process of its own, so the loop given to the
// client has no part in serving it. The child has to be stopped on every path, which decides where
// EXPECT and ASSERT stand.
TEST_F(ServiceProgram, AnswersATestManagerOnItsPort) {
    const uint16_t port = freePort();
    // Written before the fork, so the setting is in place when the program starts.
    setDword("Defaults", "Server Port No.", port);
    const pid_t pid = ::fork();
    // The child either becomes the service or leaves with 127, the shell's code for a command that
    // could not be run. _exit skips the exit handlers and buffers copied from the test process.
    if (pid == 0) {
        ::execl(VELLDAPSERVER, VELLDAPSERVER, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    // An EXPECT on purpose: an ASSERT would leave the test here with the child still running.
    EXPECT_TRUE(waitFor([&] { return connectsTo(port); }, std::chrono::seconds(60)));
    std::vector<std::string> answers;
    // The probe above may still hold the one slot for a moment.
    for (int attempt = 0; attempt < 20 && answers.size() < 2; ++attempt) {
        // A new connection for each attempt. It closes at the end of the round, also on
        // `continue`, and so gives the slot back.
        TestManager t(loop, port);
        t.send(m::RegisterRequest(m::kRegister, 1, m::kMasterClientName));
        // A refused connection ends this wait as soon as it is closed; the ten seconds are the
        // most that one attempt waits for its registration.
        if (t.receive(2, 10'000).size() < 2)
            continue;
        t.send(m::Property(m::kPropertyRead, 2, {"CT Connection", "Primary", "Connection Interval", ""}));
        answers = t.receive(2);
    }
    ::kill(pid, SIGTERM);
    // Waits for the end without blocking, for up to 60 seconds. After that the process is killed
    // and waited for once more, so that it does not stay behind as a zombie.
    int status = -1;
    if (!waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(60))) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    // Checked after the child is gone, since a failing ASSERT returns at once.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(m::ReadProperty(answers[0]).Value, "10000");
    EXPECT_TRUE(isConfirmation(answers[1], 2));
}

} // namespace
