// The manager's handlers of its components' events, driven through the component interfaces by
// doubles that raise the events as the components do.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "dirsync/ldap_service.h"
#include "dirsync/synch_manager.h"
#include "sync_fixture.h"

namespace {

using namespace dirsync_test;
using namespace dirsync;
using Stats = TRealtimeSourceStats;

// Each constant is a single bit that a test ORs with a small level number into one registry dword,
// so 1 | kMSIResponseInd is 0x40001. The bits used here start at 16, clear of the low part that
// holds the level. These three go into the "Management Level" value.
constexpr uint32_t kProcessInd = 1u << 17, kMSIResponseInd = 1u << 18, kDBResponseInd = 1u << 19;
// These two go into the "Vel Source Level" value, the second argument of start().
constexpr uint32_t kDBErrorsInd = 1u << 16, kDBActivityInd = 1u << 20;

// Database double that records what it is asked instead of connecting. The two connects and
// FetchConfiguration report connectCode, so a start succeeds with the default 0 and a test can set
// another code later to make the next connect fail. The using-declaration makes events_ public,
// which lets a test raise events as the layer would.
class FakeDatabases : public TQDXDatabases {
public:
    using TQDXDatabases::events_;
    void SetConnections(const TDatabaseDetails&) override {}
    void ConnectDynamicDatabase(int32_t& code) override {
        ++dynamicConnects;
        code = connectCode;
    }
    void ConnectStaticDatabase(int32_t& code) override {
        // The hook is tested first because calling an empty std::function throws. It runs before
        // connectCode is read and on the caller's thread, so a hook that sleeps prolongs the
        // manager's start.
        if (onStaticConnect)
            onStaticConnect();
        code = connectCode;
    }
    void FetchConfiguration(int32_t& code) override { code = connectCode; }
    // Reports 0 whatever connectCode holds, so a test that makes connects fail leaves disconnects
    // succeeding.
    void OfflineDisconnectDatabase(int32_t kind, int32_t& code) override {
        disconnected.push_back(kind);
        code = 0;
    }
    // Requests are moved into the vector together with their record, so a test can look at both
    // after the event has returned.
    void PSynchDBReq(TSynchRecordRequest request) override { requests.push_back(std::move(request)); }
    void ShutDownDatabases() override {}
    bool StaticConnected() const override { return false; }
    bool DynamicConnected() const override { return false; }

    int32_t connectCode = 0;
    int dynamicConnects = 0;
    std::vector<int32_t> disconnected;
    std::vector<TSynchRecordRequest> requests;
    std::function<void()> onStaticConnect;
};

class FakeMSIServer : public TVelMSIServer {
public:
    using TVelMSIServer::events_;
    void InitMSIServer() override {}
    // Answers from a flag that only the test sets. Raising OnLinkStatus does not change it, so a
    // test that wants a consistent connection change must set the flag and raise the event.
    bool Get_IsRegisteredClient() const override { return registered; }
    void ProcSynchRecordReq(TSynchRecordRequest request) override { requests.push_back(std::move(request)); }
    void ProcSystemReq(const TSystemRequest& request) override { systemRequests.push_back(request); }
    void ShutDownMSIServer() override {}

    bool registered = false;
    std::vector<TSynchRecordRequest> requests;
    std::vector<TSystemRequest> systemRequests;
};

class FakeExternalServer : public TExternalServer {
public:
    using TExternalServer::events_;
    void InitExternalServer(TQDXDatabases*) override {}
    // One statistics object for the source, as the real server links them.
    void InitRealtimeStats(TRealtimeSourceList& list) override {
        auto stats = std::make_unique<Stats>();
        stats->Source = &source;
        // The list takes ownership of the statistics and the source keeps a borrowed pointer. The
        // pointer has to be read here, because the move on the next line leaves stats empty.
        source.Stats = stats.get();
        list.AddOrReplace("SRC1", std::move(stats));
    }
    void PSynchResponse(std::unique_ptr<TSynchRecordResponse> response) override {
        // Two threads pushing into the vector at once would corrupt it. The tests read responses
        // without this lock, which holds only because they do so on the raising thread or after
        // joining both threads.
        std::lock_guard<std::mutex> hold(mutex);
        responses.push_back(std::move(response));
    }
    void ShutDownExternalServer() override {}

    TestSource source;
    std::mutex mutex; // results come from two threads
    std::vector<std::unique_ptr<TSynchRecordResponse>> responses;
};

class FakeManagementServer : public TVelLDAPServer {
public:
    // Confirmations and failures share one list, so comparing it with an expected vector checks
    // the kind, the content and the order of the answers in one step.
    struct Answer {
        uint32_t client;
        int32_t request, reason; // reason -1: a confirmation
        bool operator==(const Answer&) const = default;
    };
    using TVelLDAPServer::events_;
    void StartServer(uint16_t) override {}
    void StopServer() override {}
    bool Listening() const override { return true; }
    uint16_t Port() const override { return 1862; }
    void SendConfirmation(uint32_t client, int32_t request) override {
        answers.push_back({client, request, -1});
    }
    void SendFailure(uint32_t client, int32_t request, int32_t reason) override {
        answers.push_back({client, request, reason});
    }
    std::vector<Answer> answers;
};

// Hands out the doubles and keeps them, so a test can raise their events even after the
// manager let them go.
class FakeComponents : public TSynchComponents {
public:
    // The same object is returned on each call, so a second manager started in one test gets the
    // same doubles, with the calls they have already recorded.
    std::shared_ptr<TQDXDatabases> CreateQDXDatabases(const TConfigurationDetails&) override { return db; }
    std::shared_ptr<TVelMSIServer> CreateVelMSIServer(const TConfigurationDetails&) override { return msi; }
    std::shared_ptr<TExternalServer> CreateExternalServer(const TConfigurationDetails&) override {
        return ext;
    }
    std::shared_ptr<TVelLDAPServer> CreateVelLDAPServer(platform::EventLoop&,
                                                        const TConfigurationDetails&) override {
        return server;
    }
    // Shared pointers mean that a copy of this factory still hands out these very doubles,
    // including a hook set on them earlier. The service test at the end relies on that.
    std::shared_ptr<FakeDatabases> db = std::make_shared<FakeDatabases>();
    std::shared_ptr<FakeMSIServer> msi = std::make_shared<FakeMSIServer>();
    std::shared_ptr<FakeExternalServer> ext = std::make_shared<FakeExternalServer>();
    std::shared_ptr<FakeManagementServer> server = std::make_shared<FakeManagementServer>();
};

// Each manager receives a plain pointer to fakes, so it must not outlive the fixture. The tests
// keep their managers in local variables, which are destroyed before the fixture is.
class ManagerEvents : public FreshRoot {
protected:
    // A started manager writing its trace to trace/sync.log with `managementLevel`.
    std::unique_ptr<TVELSynchManager> start(uint32_t managementLevel, uint32_t velSourceLevel = 0) {
        setString("Runtime Logging", "Logging File Name", (root / "trace" / "sync.log").string());
        fs::create_directories(root / "trace");
        setDword("Runtime Logging", "Management Level", managementLevel);
        setDword("Runtime Logging", "Vel Source Level", velSourceLevel);
        auto m = std::make_unique<TVELSynchManager>(*registry, loop, root, &fakes);
        // The order matters: the settings above must be in the registry before they are read, and
        // tracing must be running before InitializeManager for the start-up lines to reach the
        // file.
        m->ReadRegistry();
        m->StartTraceLogging();
        m->InitializeManager();
        return m;
    }
    // Call this after StopTraceLogging, as the tests do, so that the file is complete. The path is
    // asked of the manager rather than assumed from the configured name.
    std::string trace(TVELSynchManager& m) { return readWhole(m.Trace().TraceFilePath()); }
    static bool has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    // Only the two fields that influence counting are set; the rest of the record keeps its
    // defaults.
    static std::unique_ptr<TSynchRecord> record(TSynchRecordMode mode, bool fromNotification = false) {
        auto r = std::make_unique<TSynchRecord>();
        r->Mode = mode;
        r->FromNotification = fromNotification;
        return r;
    }

    FakeComponents fakes;
};

// Each case raises one result and compares every counter before and after, so a counter that moves
// wrongly fails the test just like one that stays still. For example, an online update with result
// -1 that came from a notification must add 1 to three counters and 0 to the others.
TEST_F(ManagerEvents, ResultsAreCountedAndHandedBackToTheirSource) {
    auto m = start(1 | kMSIResponseInd | kDBResponseInd);
    TExternalSource* src = &fakes.ext->source;
    // The manager's list and the source must point to the same statistics object, or the counts
    // read through the source below would say nothing about those the manager lists.
    ASSERT_EQ(m->Realtime().Sources.FindObject("SRC1"), src->Stats.load());
    const struct {
        bool online;
        int32_t result;
        TSynchRecordMode mode;
        bool notified;
        std::vector<Stats::Counter> counted;
    } cases[] = {
        {true, -1, srmNew, false, {Stats::OnlineSuccesses, Stats::ContactsAdded}},
        {true,
         -1,
         srmUpdate,
         true,
         {Stats::OnlineSuccesses, Stats::ContactsUpdated, Stats::NotificationSuccesses}},
        {false, 0, srmDelete, false, {Stats::OfflineSuccesses, Stats::ContactsDeleted}},
        {false,
         0,
         srmNew,
         true,
         {Stats::OfflineSuccesses, Stats::ContactsAdded, Stats::NotificationSuccesses}},
        {true, 5, srmNew, false, {Stats::OnlineTimeouts}},
        {true, 2, srmNew, true, {}}, // other online failures are not counted
        {false, 2, srmUpdate, false, {Stats::OfflineFailures}},
        {false, -1, srmNew, false, {Stats::OfflineFailures}}, // offline success is 0 only
    };
    // Incremented before use, so the first case has transaction number 101, the one the trace
    // check below looks for.
    int32_t transNo = 100;
    for (const auto& c : cases) {
        int32_t before[Stats::kCounters];
        for (int i = 0; i < Stats::kCounters; ++i)
            before[i] = src->Stats.load()->Value(Stats::Counter(i));
        auto rec = record(c.mode, c.notified);
        // Kept for an identity check after the record is moved away: the response must carry the
        // very same object back, not a copy.
        const TSynchRecord* raw = rec.get();
        const auto when = platform::wallNow();
        // The two events take their arguments in different orders: the record comes last in the
        // online one and second in the offline one.
        if (c.online)
            fakes.msi->events_.OnSynchResult(src, when, ++transNo, c.result, std::move(rec));
        else
            fakes.db->events_.OnSynchResult(src, std::move(rec), when, ++transNo, c.result);
        for (int i = 0; i < Stats::kCounters; ++i) {
            // A case with an empty list, such as the online result 2, therefore expects all
            // counters to stay unchanged.
            const bool counted = std::find(c.counted.begin(), c.counted.end(), i) != c.counted.end();
            EXPECT_EQ(src->Stats.load()->Value(Stats::Counter(i)) - before[i], counted ? 1 : 0)
                << "case " << transNo << " counter " << i;
        }
        // This has to be an ASSERT, since back() on an empty vector is undefined behaviour.
        ASSERT_FALSE(fakes.ext->responses.empty());
        const TSynchRecordResponse& r = *fakes.ext->responses.back();
        EXPECT_EQ(r.Source, src);
        EXPECT_EQ(r.SynchRecord.get(), raw);
        EXPECT_EQ(r.Reason, c.result);
        EXPECT_EQ(r.Online, c.online);
        EXPECT_EQ(r.TransactionNo, transNo);
        EXPECT_EQ(r.Time, when);
    }
    EXPECT_EQ(fakes.ext->responses.size(), std::size(cases));

    // Without a source nothing goes back and nothing is counted; the record is freed.
    fakes.db->events_.OnSynchResult(nullptr, record(srmNew), platform::wallNow(), 7, 0);
    fakes.msi->events_.OnSynchResult(nullptr, platform::wallNow(), 8, -1, record(srmNew));
    EXPECT_EQ(fakes.ext->responses.size(), std::size(cases));

    m->StopTraceLogging();
    const std::string t = trace(*m);
    // The time after "DT:" varies from run to run, so the start and the end of the line are
    // checked separately. The end names the source, or says nil when the event came without one.
    EXPECT_TRUE(has(t, "|MN|\"MSISynchResEvent\",\"TransNo:101\",\"CRR:-1\",\"DT:")) << t;
    EXPECT_TRUE(has(t, "\",\"SUR:SRC1\"\n"));
    EXPECT_TRUE(has(t, "|MN|\"DBSynchResEvent\",\"TransNo:7\",\"CRR:0\",\"DT:"));
    EXPECT_TRUE(has(t, "\",\"ExtSource:nil\"\n"));

    // After the shut-down a late result finds no external server: dropped, not a crash.
    m->ShutDownManager();
    fakes.db->events_.OnSynchResult(src, record(srmNew), platform::wallNow(), 9, 0);
    EXPECT_EQ(fakes.ext->responses.size(), std::size(cases));
}

// Online results arrive on the CT manager's thread and offline ones on the database layer's, and
// both count new contacts of the same source.
TEST_F(ManagerEvents, CountsFromTwoThreadsAtOnceAreAllKept) {
    auto m = start(0);
    TExternalSource* src = &fakes.ext->source;
    constexpr int kEach = 3000;
    std::thread online([&] {
        for (int i = 0; i < kEach; ++i)
            fakes.msi->events_.OnSynchResult(src, platform::wallNow(), i, -1, record(srmNew));
    });
    std::thread offline([&] {
        for (int i = 0; i < kEach; ++i)
            fakes.db->events_.OnSynchResult(src, record(srmNew), platform::wallNow(), i, 0);
    });
    // Both joins must come before the checks: they make the threads' writes visible here and allow
    // responses to be read without its mutex.
    online.join();
    offline.join();
    EXPECT_EQ(src->Stats.load()->Value(Stats::ContactsAdded), 2 * kEach);
    EXPECT_EQ(src->Stats.load()->Value(Stats::OnlineSuccesses), kEach);
    EXPECT_EQ(src->Stats.load()->Value(Stats::OfflineSuccesses), kEach);
    EXPECT_EQ(fakes.ext->responses.size(), size_t{2 * kEach});
    m->ShutDownManager();
}

TEST_F(ManagerEvents, ResultLinesNeedTheirSwitch) {
    // The level is high, but the two response switches are off. A high level does not replace a
    // switch, so both result lines and the "CTLink" line must be missing.
    auto m = start(5 | kProcessInd);
    TExternalSource* src = &fakes.ext->source;
    fakes.msi->events_.OnSynchResult(src, platform::wallNow(), 1, -1, record(srmNew));
    fakes.db->events_.OnSynchResult(src, record(srmNew), platform::wallNow(), 2, 0);
    // The double's registered flag is still false here. The dynamic database is disconnected all
    // the same, so this handler acts on the status passed with the event.
    fakes.msi->events_.OnLinkStatus(TVelMSIServer::kRegistered);
    m->StopTraceLogging();
    const std::string t = trace(*m);
    EXPECT_FALSE(has(t, "MSISynchResEvent"));
    EXPECT_FALSE(has(t, "DBSynchResEvent"));
    EXPECT_FALSE(has(t, "\"CTLink:1\""));
    // The database lines of a link change need only the level.
    EXPECT_TRUE(has(t, "\"CTLinkStatChngEvt\",\"DisconnectDynamicDatabase\"")) << t;
    EXPECT_EQ(src->Stats.load()->Value(Stats::OnlineSuccesses), 1); // counted all the same
    m->ShutDownManager();
}

TEST_F(ManagerEvents, RecordsGoOnlineWhileTheCTConnectionIsRegisteredAndTheDynamicDatabaseFollowsIt) {
    auto m = start(1 | kMSIResponseInd);
    // Builds a fresh request on each call, because the event consumes the request and its record.
    // The transaction number shows afterwards which component received it.
    auto raise = [&](int32_t transNo) {
        TSynchRecordRequest r;
        r.Source = &fakes.ext->source;
        r.TransactionNo = transNo;
        r.SynchRecord = record(srmUpdate);
        fakes.ext->events_.OnSynchRecord(std::move(r));
    };
    raise(1);
    // The size is asserted first because the next lines index element 0.
    ASSERT_EQ(fakes.db->requests.size(), 1u);
    EXPECT_EQ(fakes.db->requests[0].TransactionNo, 1);
    EXPECT_NE(fakes.db->requests[0].SynchRecord, nullptr);

    // The connection registers: the dynamic database goes, requests go online.
    fakes.msi->registered = true;
    // The flag is set before the event, so the double already answers as registered while the
    // handler runs and when the next request is routed.
    fakes.msi->events_.OnLinkStatus(TVelMSIServer::kRegistered);
    // The braces make a one-element vector holding this kind, so the check also demands exactly
    // one disconnect.
    EXPECT_EQ(fakes.db->disconnected, std::vector<int32_t>{TQDXDatabases::qdxdtDynamic});
    raise(2);
    ASSERT_EQ(fakes.msi->requests.size(), 1u);
    EXPECT_EQ(fakes.msi->requests[0].TransactionNo, 2);
    EXPECT_EQ(fakes.db->requests.size(), 1u);

    // It drops: the dynamic database is connected again (here it fails), requests go offline.
    fakes.msi->registered = false;
    // The start may already have connected the dynamic database, so the check compares with a
    // count taken now rather than with a fixed number.
    const int connectsBefore = fakes.db->dynamicConnects;
    // Set only now, because the start reads the same code. The non-zero value turns into "Failure"
    // in the trace line checked below.
    fakes.db->connectCode = 3;
    fakes.msi->events_.OnLinkStatus(TVelMSIServer::kNotRegistered);
    EXPECT_EQ(fakes.db->dynamicConnects, connectsBefore + 1);
    raise(3);
    // Request 3 goes to the database layer although the reconnect failed: routing does not wait
    // for a successful connect. The two requests there are now 1 and 3.
    EXPECT_EQ(fakes.db->requests.size(), 2u);
    // Any other status changes nothing.
    fakes.msi->events_.OnLinkStatus(7);
    EXPECT_EQ(fakes.db->dynamicConnects, connectsBefore + 1);
    EXPECT_EQ(fakes.db->disconnected.size(), 1u);

    m->StopTraceLogging();
    const std::string t = trace(*m);
    EXPECT_TRUE(has(t, "|MN|\"CTLinkStatChngEvt\",\"CTLink:1\"\n")) << t;
    EXPECT_TRUE(has(t, "|MN|\"CTLinkStatChngEvt\",\"DisconnectDynamicDatabase\","
                       "\"Offline Dynamic Database Disconnect\",\"Success\"\n"));
    EXPECT_TRUE(has(t, "|MN|\"CTLinkStatChngEvt\",\"ConnectDynamicDatabase\",\"Dynamic Database Connect\","
                       "\"Failure\"\n"));
    m->ShutDownManager();
    // Shut down, nothing is routed any more.
    raise(4);
    // The three are requests 1 and 3 offline and request 2 online; request 4 must not add to
    // either list.
    EXPECT_EQ(fakes.db->requests.size() + fakes.msi->requests.size(), 3u);
}

TEST_F(ManagerEvents, ASourceEnteringItsSynchStateCountsARun) {
    auto m = start(1 | kProcessInd);
    TestSource& src = fakes.ext->source;
    // The event carries only the source, so the state has to be set before raising it. Entering
    // essSynchState counts a run, going back to essNormal is only traced, and a null source is
    // ignored, which leaves SynchRuns at 1.
    src.state = essSynchState;
    fakes.ext->events_.OnSynchState(&src);
    src.state = essNormal;
    fakes.ext->events_.OnSynchState(&src);
    fakes.ext->events_.OnSynchState(nullptr);
    EXPECT_EQ(src.Stats.load()->Value(Stats::SynchRuns), 1);
    m->StopTraceLogging();
    const std::string t = trace(*m);
    EXPECT_TRUE(has(t, "|MN|\"ExtSynchStateEvent\",\"State:essSynchState\",\"SUR:SRC1\"\n")) << t;
    EXPECT_TRUE(has(t, "|MN|\"ExtSynchStateEvent\",\"State:essNormal\",\"SUR:SRC1\"\n"));
    m->ShutDownManager();
}

TEST_F(ManagerEvents, CTConnectionChangesAreAnsweredOnceTheCTManagerHasDoneThem) {
    auto m = start(0); // the answer's line is written whatever the levels
    auto conn = std::make_unique<TLDAPClientConn>(4);
    // A result is answered only to a client that is registered at that moment, so the connection
    // must be marked before the first result arrives.
    conn->SetRegistered(true);
    conn->SetLogFields({"Client:MASTER LDAP CLIENT", "IP:127.0.0.1"});
    // Borrowed pointer, taken before the move hands the connection to the list. It must not be
    // used after Remove(4) below.
    TLDAPClientConn* c = conn.get();
    m->Realtime().Connections.Add(std::move(conn));

    // "Later" means the new value is already in the settings and a request has gone to the CT
    // manager, but the client has no reply yet. The reply follows when OnClientResult is raised
    // with the same client and request numbers.
    TPropertyAnswer a = m->ApplyPropertyChange(4, 11, "CT Connection", "Primary", "Server Name", "cds-a");
    EXPECT_EQ(a.kind, TPropertyAnswer::Later);
    EXPECT_EQ(m->Settings().CTConnection.ServerName, "cds-a");
    a = m->ApplyPropertyChange(4, 12, "CT Connection", "Primary", "Keep Alive Retries", "6");
    EXPECT_EQ(a.kind, TPropertyAnswer::Later);
    EXPECT_EQ(m->Settings().CTConnection.KeepAliveRetries, 6);
    ASSERT_EQ(fakes.msi->systemRequests.size(), 2u);
    // The client and request numbers travel with the system request, which is what allows the
    // later result to be matched to client 4 and request 11.
    const TSystemRequest& req = fakes.msi->systemRequests[0];
    EXPECT_EQ(req.Kind, 9);
    EXPECT_EQ(req.ConnectionNo, 1);
    EXPECT_EQ(req.ClientId, 4u);
    EXPECT_EQ(req.RequestNo, 11);
    EXPECT_TRUE(fakes.server->answers.empty()); // not before the CT manager answers

    // Result -1 becomes a confirmation, while another value such as 1 becomes a failure with that
    // value as its reason. The double stores a confirmation with reason -1.
    fakes.msi->events_.OnClientResult(4, 11, -1);
    fakes.msi->events_.OnClientResult(4, 12, 1);
    using A = FakeManagementServer::Answer;
    EXPECT_EQ(fakes.server->answers, (std::vector<A>{{4, 11, -1}, {4, 12, 1}}));

    // Logged out in between, or closed: no answer, and the closed one is not touched.
    c->SetRegistered(false);
    fakes.msi->events_.OnClientResult(4, 13, -1);
    m->Realtime().Connections.Remove(4);
    // Client 4 can no longer be found. The result is still traced, with "ClientConnData=nil" in
    // place of the connection's fields.
    fakes.msi->events_.OnClientResult(4, 14, 2);
    EXPECT_EQ(fakes.server->answers.size(), 2u);

    // Names the table does not list, and a sub-key other than "Primary".
    for (auto [sub, name] : {std::pair{"Primary", "Response Timeout Delay"},
                             std::pair{"primary", "Server Name"}, std::pair{"Secondary", "Server Name"}}) {
        // Names are matched with regard to case, so "primary" is refused as "Secondary" is. The
        // refusal comes at once with reason 4, and no request reaches the CT manager, as the
        // unchanged count below shows.
        a = m->ApplyPropertyChange(4, 15, "CT Connection", sub, name, "1");
        EXPECT_EQ(a.kind, TPropertyAnswer::Failure) << sub << name;
        EXPECT_EQ(a.reason, 4);
    }
    EXPECT_EQ(fakes.msi->systemRequests.size(), 2u);

    m->StopTraceLogging();
    const std::string t = trace(*m);
    // The fields given to SetLogFields close the line. The text is compared exactly, including the
    // missing comma between the "TN" and "CRR" parts.
    EXPECT_TRUE(has(t, "|MN|\"MSIClientResEvt\",\"TN:11\"CRR:Success,\"CT:0\",\"CCS:YES\",\"CLS:YES\","
                       "\"Client:MASTER LDAP CLIENT\",\"IP:127.0.0.1\"\n"))
        << t;
    EXPECT_TRUE(has(t, "|MN|\"MSIClientResEvt\",\"TN:12\"CRR:Failed(1),"));
    EXPECT_TRUE(has(t, "|MN|\"MSIClientResEvt\",\"TN:14\"CRR:Failed(2),\"ClientConnData=nil\"\n"));
    m->ShutDownManager();
    // Without a CT-connection manager the change cannot be applied to any connection.
    a = m->ApplyPropertyChange(4, 16, "CT Connection", "Primary", "Server Name", "cds-b");
    EXPECT_EQ(a.kind, TPropertyAnswer::Failure);
    EXPECT_EQ(a.reason, 2);
}

// Each line needs its own switch and a sufficient level. At level 2 each switch enables just its
// own line, and at level 1 neither line is written even with both switches on.
TEST_F(ManagerEvents, DatabaseStatusAndTableErrorLinesNeedTheirSwitchAndLevel) {
    const struct {
        uint32_t level;
        bool status, tableError;
    } cases[] = {{2 | kDBActivityInd | kDBErrorsInd, true, true},
                 {2 | kDBActivityInd, true, false},
                 {2 | kDBErrorsInd, false, true},
                 {1 | kDBActivityInd | kDBErrorsInd, false, false}};
    for (const auto& c : cases) {
        // A new manager is started for each case because the level is read from the registry at
        // the start.
        auto m = start(0, c.level);
        fakes.db->events_.OnStatus(2, 4);
        // The quotes in the table name must come out doubled: CONTACT_"X" is written as
        // CONTACT_""X"", which keeps the quoted field readable.
        fakes.db->events_.OnTableError(1, "CONTACT_\"X\"", 208);
        fakes.db->events_.OnTableError(2, "EXT_SOURCE", 3);
        // Kinds 1 and 2 are traced as qdxdtStatic and qdxdtDynamic. Kind 3 is neither, and its
        // line must be absent in every case, whatever the switches.
        fakes.db->events_.OnTableError(3, "NEVER", 1);
        m->StopTraceLogging();
        const std::string t = trace(*m);
        EXPECT_EQ(has(t, "|DB|\"DatabaseStatusEvent\",\"DatabaseType\",\"2\",\"DBStatus\",\"4\"\n"), c.status)
            << c.level;
        EXPECT_EQ(has(t, "|DB|DE->\"DatabaseTableErrorEvent\",\"Exception\",\"qdxdtStatic\","
                         "\"Table:CONTACT_\"\"X\"\"\",\"Error:208\"\n"),
                  c.tableError)
            << c.level << t;
        EXPECT_EQ(has(t, "\"qdxdtDynamic\",\"Table:EXT_SOURCE\",\"Error:3\""), c.tableError);
        EXPECT_FALSE(has(t, "NEVER"));
        m->ShutDownManager();
        // Removes this case's trace so that its lines cannot satisfy or spoil the checks of the
        // next one. start() creates the folder again.
        fs::remove_all(root / "trace");
    }
}

// A log line goes to the trace under the tag of the component that raised it. An error is traced
// with its fields joined by colons and also goes to the run log, while a warning goes to the
// warnings log.
TEST_F(ManagerEvents, ComponentLogsAndErrorsCarryTheirTags) {
    auto m = start(1);
    fakes.db->events_.OnLog("db line");
    fakes.msi->events_.OnLog("msi line");
    fakes.ext->events_.OnLog("ext line");
    fakes.server->events_.OnLog("server line");
    fakes.ext->events_.OnError("7000", "12", "Lost", "DC:30");
    fakes.ext->events_.OnWarning("HIGH", "\"Offline Synch Operation Failure for Contact:12\"");
    m->StopTraceLogging();
    const std::string t = trace(*m);
    EXPECT_TRUE(has(t, "|DB|db line\n"));
    EXPECT_TRUE(has(t, "|MS|msi line\n"));
    EXPECT_TRUE(has(t, "|ES|ext line\n"));
    EXPECT_TRUE(has(t, "|SR|server line\n"));
    EXPECT_TRUE(has(t, "|E|ES->7000:12:Lost:DC:30\n"));
    EXPECT_TRUE(has(readWhole(root / "Log" / "LDAPRun.log"), "\"ErrorCode:7000\",\"SubCode:12\""));
    EXPECT_TRUE(has(readWhole(root / "Log" / "LDAPWarnings.log"), "\"WarningLevel:HIGH\""));
    m->ShutDownManager();
}

TEST_F(ManagerEvents, AnExceptionNobodyCaughtReachesTheRunLog) {
    // The statement runs in a child process. The exception leaves the thread's function, which
    // calls std::terminate, so the join never returns. The log is a file on disk, so the parent
    // can read it once the child is dead.
    EXPECT_DEATH(
        {
            auto m = start(0);
            std::thread([] { throw std::runtime_error("lost \"sync\"\nrun"); }).join();
        },
        "");
    const std::string run = readWhole(root / "Log" / "LDAPRun.log");
    // The description is escaped to stay on one line: quotes are doubled and the line feed is
    // written as the four characters \x0A.
    EXPECT_TRUE(has(run, "\"SubCode:20\",\"Description:lost \"\"sync\"\"\\x0Arun\",\"Information:\"")) << run;
}

// The service itself, with a start that takes long and a stop arriving in the middle of it.
TEST_F(ManagerEvents, AStopDuringALongStartIsHandledAfterTheStart) {
    setString("Runtime Logging", "Logging File Name", (root / "trace" / "sync.log").string());
    fs::create_directories(root / "trace");
    setDword("Runtime Logging", "Management Level", 1);
    // The hook runs inside the child's start, so getpid() names the child and the signal goes to
    // the process that is starting. The sleep then keeps the start busy for 300 ms, long enough
    // for an early reaction to the stop to show up in the trace order.
    fakes.db->onStaticConnect = [] {
        ::kill(::getpid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    // The service runs in a child because it receives a real SIGTERM. Moving registry below
    // empties only the child's copy of the fixture.
    const pid_t pid = ::fork();
    if (pid == 0) {
        VelLDAPContext ctx;
        ctx.Registry = std::move(registry);
        ctx.Folder = root;
        // The copied factory shares the doubles, so the hook set above is in force for the
        // service's manager.
        ctx.Components = std::make_unique<FakeComponents>(fakes);
        TLDAPService service(ctx);
        const char* argv[] = {"velldapserver", nullptr};
        // Returns once the service has stopped. Its code is passed on through _exit, which ends
        // the child without running the destructors and exit handlers inherited from the test
        // process.
        const int rc = platform::runService(1, argv, {kServiceName, kServiceName}, service,
                                            {[](const std::string&) {}, {}, {}});
        ::_exit(rc);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    // Waiting comes before reading the trace, since the child must have finished writing it.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // If SIGTERM had killed the child instead of being handled, WIFEXITED would be false and the
    // check would fail.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string t;
    // The manager lived in the child, so it cannot be asked for its trace path here. Everything in
    // the folder is read instead.
    for (const auto& e : fs::directory_iterator(root / "trace"))
        t += readWhole(e.path());
    const size_t finished = t.find("\"InitializeManager\",\"Initialize\",\"Finished\"");
    const size_t shutDown = t.find("\"ShutDownManager\",\"Started\",\"issShutdown\"");
    // Both positions must be asserted before they are compared: npos is the largest size_t, so a
    // missing shut-down line would otherwise pass the "less than" check.
    ASSERT_NE(finished, std::string::npos) << t;
    ASSERT_NE(shutDown, std::string::npos) << t;
    EXPECT_LT(finished, shutDown);
    EXPECT_TRUE(has(t, "\"ShutDownManager\",\"Finished\",\"issStopped\""));
}

} // namespace
