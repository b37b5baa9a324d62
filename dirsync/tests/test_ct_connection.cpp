// The CT-connection manager against the simulated call-distribution server in process: connect,
// register, keep-alive, reconnect, settings changes and the online path of a synch record. The
// time-outs run on a manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "cdssim/simulator.h"
#include "dirsync/ct_connection.h"
#include "dirsync/synch_manager.h"
#include "platform/clock.h"
#include "platform/testing/wait_while_moving.h"
#include "platform/thread.h"
#include "serverlink/records/qdx_requests.h"
#include "serverlink/records/record_writer.h"
#include "sync_fixture.h"

namespace dirsync {
namespace {

namespace rq = serverlink::qdxrequest;
using cdssim::TAnswerRule;

struct Result {
    int32_t TransactionNo = 0;
    int32_t Reason = 0;
    std::unique_ptr<TSynchRecord> Record;
};

// A new contact: its header, one number, one information and one item, all linked to it.
TSynchRecordRequest newContactRequest(int32_t transactionNo) {
    namespace d = directory;
    auto record = std::make_unique<TSynchRecord>();
    record->Mode = srmNew;
    auto header = std::make_unique<d::TContactHeaderUpdates>();
    header->Action = d::uaAdd;
    header->Contact_Type = "EXTNL";
    header->Source_Unique_Ref = "S1";
    header->Source_Unique_ID = "uid=eve";
    d::TSynchUpdateItem* h = header.get();
    auto number = std::make_unique<d::TContactNumberUpdates>();
    number->Action = d::uaAdd;
    number->Device_Type = "EXT";
    number->Device_Number = "01632 960001";
    number->Link = h;
    auto info = std::make_unique<d::TContactInfoUpdates>();
    info->Action = d::uaAdd;
    info->Information = "Mornings only.";
    info->Link = h;
    auto item = std::make_unique<d::TContactItemUpdates>();
    item->Action = d::uaAdd;
    item->Contact_Property_Ref = "P1";
    item->Property_Data = "Eve";
    item->Property_Seq = 1;
    item->Link = h;
    record->PendingActions.push_back(std::move(header));
    record->PendingActions.push_back(std::move(number));
    record->PendingActions.push_back(std::move(info));
    record->PendingActions.push_back(std::move(item));
    TSynchRecordRequest r;
    r.TransactionNo = transactionNo;
    r.SynchRecord = std::move(record);
    return r;
}

class CTConnection : public ::testing::Test {
protected:
    void SetUp() override {
        sim = std::make_unique<cdssim::TSimulator>(cdssim::TSite{}, &simThread.loop());
        ASSERT_TRUE(sim->Start(0));
        TCTConnectionInfo& ct = settings.CTConnection;
        ct.ServerName = "127.0.0.1";
        ct.ServerPort = sim->Port();
        ct.FirstConnectDelay = 60000;
        ct.ConnectionInterval = 10000;
        ct.ConnectionRetries = 3;
        ct.KeepAliveInterval = 30000;
        ct.KeepAliveRetries = 3;
        settings.ResponseTimeout = 15000;
        settings.MSIServer.Decode(5u | (0x3Fu << 16));
    }
    void TearDown() override {
        if (msi) {
            msi->ShutDownMSIServer();
            msi.reset();
        }
        sim.reset();
        if (HasFailure()) // the manager's trace shows where it stood
            for (const auto& t : logs)
                std::cerr << t << "\n";
    }

    void start() {
        msi = std::make_unique<TCTConnectionManager>(settings);
        TVelMSIServer::Events e;
        e.OnLog = [this](const std::string& t) {
            std::lock_guard<std::mutex> l(mutex);
            logs.push_back(t);
        };
        e.OnLinkStatus = [this](int32_t s) {
            // The status is raised after the state it reports has changed; a handler that takes
            // its time shows a test that reads the statuses as soon as the state says so.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::lock_guard<std::mutex> l(mutex);
            linkStatus.push_back(s);
        };
        e.OnSynchResult = [this](TExternalSource*, platform::WallTime, int32_t no, int32_t result,
                                 std::unique_ptr<TSynchRecord> record) {
            std::lock_guard<std::mutex> l(mutex);
            results.push_back({no, result, std::move(record)});
        };
        e.OnClientResult = [this](uint32_t, int32_t requestNo, int32_t result) {
            std::lock_guard<std::mutex> l(mutex);
            clientResults.emplace_back(requestNo, result);
        };
        msi->SetEvents(std::move(e));
        msi->InitMSIServer();
    }
    // Real time, bounded: the clock the manager reads stands still unless advanced.
    static bool until(const std::function<bool()>& done, int ms = 30'000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The worker arms its timer relative to the clock: it must be done with what it was doing
    // before the clock moves under it.
    void advance(uint64_t ms) {
        if (msi) {
            ASSERT_TRUE(msi->WorkerLoop().invoke([] {}));
        }
        clock.advance(ms);
    }
    // Lets the worker run what is due now (its loop polls the manual clock).
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }
    std::vector<uint16_t> codes() const {
        std::vector<uint16_t> out;
        for (const auto& r : sim->Received())
            out.push_back(r.Code);
        return out;
    }
    size_t count(uint16_t code) const {
        size_t n = 0;
        for (const auto& r : sim->Received())
            n += r.Code == code;
        return n;
    }
    size_t logCount(const std::string& routine) {
        std::lock_guard<std::mutex> l(mutex);
        size_t n = 0;
        for (const auto& t : logs)
            n += t.rfind("\"" + routine + "\"", 0) == 0;
        return n;
    }
    std::vector<int32_t> statuses() {
        std::lock_guard<std::mutex> l(mutex);
        return linkStatus;
    }
    size_t resultCount() {
        std::lock_guard<std::mutex> l(mutex);
        return results.size();
    }
    void connectAndRegister() {
        start();
        advance(60000);
        ASSERT_TRUE(until([&] { return msi->Get_IsRegisteredClient(); }));
    }
    static std::string field(const cdssim::TReceivedRequest& r, size_t offset, size_t length) {
        std::string s = r.Bytes.substr(offset, length);
        s.erase(s.find_last_not_of(std::string(" \0", 2)) + 1);
        return s;
    }
    static TSynchRecordRequest newContact(int32_t transactionNo) { return newContactRequest(transactionNo); }

    platform::ManualClock clock;
    platform::ScopedClock scopedClock{clock};
    platform::LoopThread simThread{"cdssim"};
    std::unique_ptr<cdssim::TSimulator> sim;
    TConfigurationDetails settings;
    std::unique_ptr<TCTConnectionManager> msi;
    std::mutex mutex;
    std::vector<std::string> logs;
    std::vector<int32_t> linkStatus;
    std::vector<Result> results;
    std::vector<std::pair<int32_t, int32_t>> clientResults;
};

// The first connect waits for the start delay; then a keep-alive and the enable with mode 1; a
// new contact goes out header first with an empty reference, and its number, information and item
// carry the reference that the contact's change event gave.
TEST_F(CTConnection, RegistersAfterTheStartDelayAndSendsANewContactWithTheServersReference) {
    start();
    advance(59999);
    settle();
    EXPECT_TRUE(sim->Sessions().empty());
    advance(1);
    ASSERT_TRUE(until([&] { return msi->Get_IsRegisteredClient(); }));
    ASSERT_TRUE(until([&] { return codes().size() >= 2; }));
    EXPECT_EQ(codes(), (std::vector<uint16_t>{rq::KeepAlive, rq::EnableDisable}));
    serverlink::TEnableDisableReq enable;
    serverlink::readFixed(serverlink::TRecordReader(sim->Received()[1].Bytes), enable);
    EXPECT_EQ(enable.Mode, 1);
    ASSERT_TRUE(until([&] { return !statuses().empty(); }));
    settle();
    EXPECT_EQ(statuses(), std::vector<int32_t>{TVelMSIServer::kRegistered});

    sim->ClearReceived();
    msi->ProcSynchRecordReq(newContact(7));
    ASSERT_TRUE(until([&] { return resultCount() == 1; }));
    std::lock_guard<std::mutex> l(mutex);
    EXPECT_EQ(results[0].TransactionNo, 7);
    EXPECT_EQ(results[0].Reason, TCTConnectionManager::kSynchDone);
    const auto got = sim->Received();
    ASSERT_EQ(codes(), (std::vector<uint16_t>{rq::AmendContactHeader, rq::AmendContactNumber,
                                              rq::AmendContactInfo, rq::AmendContactItem}));
    EXPECT_EQ(field(got[0], 8, 10), "");
    TSynchRecord& record = *results[0].Record;
    ASSERT_EQ(record.CommitActions.size(), 4u);
    EXPECT_TRUE(record.PendingActions.empty() && record.ProcessActions.empty());
    const std::string contact = record.CommitActions[0]->OwnRef();
    EXPECT_FALSE(contact.empty());
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(field(got[i], 18, 10), contact) << i;
        // Each keeps the reference its own change event gave it.
        EXPECT_FALSE(record.CommitActions[i]->OwnRef().empty()) << i;
    }
}

// No confirmation within the response time-out, or a connection lost with the request in flight:
// the record ends with result 5, its action left in ProcessActions.
TEST_F(CTConnection, ARequestWithoutAnswerEndsTheRecordWithResultFive) {
    for (bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "connection lost" : "no answer");
        results.clear();
        ASSERT_NO_FATAL_FAILURE(connectAndRegister());
        sim->SetRule(rq::AmendContactHeader, {TAnswerRule::Kind::Silent, 0, ""});
        sim->ClearReceived();
        msi->ProcSynchRecordReq(newContact(1));
        ASSERT_TRUE(sim->WaitReceived(1));
        if (dropped) {
            ASSERT_TRUE(sim->Drop(sim->Sessions().at(0)));
            ASSERT_TRUE(until([&] { return !msi->Get_IsRegisteredClient(); }));
        }
        advance(14999);
        settle();
        EXPECT_EQ(resultCount(), 0u);
        advance(1);
        ASSERT_TRUE(until([&] { return resultCount() == 1; }));
        {
            std::lock_guard<std::mutex> l(mutex);
            EXPECT_EQ(results[0].Reason, TCTConnectionManager::kSynchTimedOut);
            EXPECT_EQ(results[0].Record->ProcessActions.size(), 1u);
            EXPECT_EQ(results[0].Record->PendingActions.size(), 3u);
        }
        EXPECT_EQ(count(rq::AmendContactNumber), 0u);
        msi->ShutDownMSIServer();
        msi.reset();
        sim->ClearRules();
        for (auto s : sim->Sessions())
            sim->Drop(s);
    }
}

// A failure record ends the whole record with its reason and sends nothing more; a record with
// nothing pending is done at once.
TEST_F(CTConnection, AFailureEndsTheRecordWithItsReasonAndAnEmptyRecordIsDoneAtOnce) {
    ASSERT_NO_FATAL_FAILURE(connectAndRegister());
    sim->SetRule(rq::AmendContactNumber, {TAnswerRule::Kind::Fail, 9, ""});
    sim->ClearReceived();
    msi->ProcSynchRecordReq(newContact(4));
    TSynchRecordRequest empty;
    empty.TransactionNo = 5;
    empty.SynchRecord = std::make_unique<TSynchRecord>();
    msi->ProcSynchRecordReq(std::move(empty));
    ASSERT_TRUE(until([&] { return resultCount() == 2; }));
    settle();
    std::lock_guard<std::mutex> l(mutex);
    for (const Result& r : results) {
        if (r.TransactionNo == 5) {
            EXPECT_EQ(r.Reason, TCTConnectionManager::kSynchDone);
            continue;
        }
        EXPECT_EQ(r.Reason, 9);
        ASSERT_EQ(r.Record->FailureActions.size(), 1u);
        EXPECT_EQ(r.Record->FailureActions[0]->Kind, directory::ukNumber);
        EXPECT_EQ(r.Record->CommitActions.size(), 1u);
        EXPECT_EQ(r.Record->PendingActions.size(), 2u);
    }
    EXPECT_EQ(codes(), (std::vector<uint16_t>{rq::AmendContactHeader, rq::AmendContactNumber}));
}

// A plain confirmation and then the change event with the reference: the record ends with
// success and nothing is sent again.
TEST_F(CTConnection, AChangeEventAfterAPlainConfirmationEndsTheRecordWithSuccess) {
    ASSERT_NO_FATAL_FAILURE(connectAndRegister());
    sim->SetRule(rq::AmendContactHeader, {TAnswerRule::Kind::ConfirmThenEvent, 0, ""});
    sim->ClearReceived();
    msi->ProcSynchRecordReq(newContact(3));
    ASSERT_TRUE(until([&] { return resultCount() == 1; }));
    advance(60000);
    settle();
    std::lock_guard<std::mutex> l(mutex);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Reason, TCTConnectionManager::kSynchDone);
    EXPECT_FALSE(results[0].Record->CommitActions.at(0)->OwnRef().empty());
    EXPECT_EQ(count(rq::AmendContactHeader), 1u);
    EXPECT_EQ(count(rq::AmendContactItem), 1u);
}

// An enable the server leaves unanswered is sent again after the response time-out, and the
// connection registers when the second is answered.
TEST_F(CTConnection, AnUnansweredEnableIsSentAgain) {
    sim->SetRule(rq::EnableDisable, {TAnswerRule::Kind::SilentNext, 1, ""});
    start();
    advance(60000);
    ASSERT_TRUE(until([&] { return count(rq::EnableDisable) == 1; }));
    settle();
    EXPECT_FALSE(msi->Get_IsRegisteredClient());
    advance(15000);
    ASSERT_TRUE(until([&] { return msi->Get_IsRegisteredClient(); }));
    EXPECT_EQ(count(rq::EnableDisable), 2u);
}

// What the reports and the statistics read: the connect waiting as a trigger, then connected
// but not registered with the enable pending, then registered.
TEST_F(CTConnection, TheStatusSnapshotFollowsTheConnectionAndItsLists) {
    const auto has = [](const std::vector<TPendingItem>& items, TMTimerEventType kind) {
        return std::any_of(items.begin(), items.end(),
                           [&](const TPendingItem& p) { return p.Type == static_cast<int32_t>(kind); });
    };
    sim->SetRule(rq::EnableDisable, {TAnswerRule::Kind::SilentNext, 1, ""});
    start();
    TVelMSIServer::TStatusSnapshot s = msi->StatusSnapshot();
    ASSERT_TRUE(s.Available);
    EXPECT_TRUE(has(s.Triggers, TMTimerEventType::mteConnect));
    EXPECT_TRUE(s.Transactions.empty());
    if (!s.Triggers.empty()) {
        EXPECT_EQ(s.Triggers[0].ParentName, "127.0.0.1");
        EXPECT_EQ(s.Triggers[0].ConnectionNo, 1);
        EXPECT_EQ(
            std::chrono::duration_cast<std::chrono::milliseconds>(s.Triggers[0].Due - s.Triggers[0].Created)
                .count(),
            60000);
    }

    advance(60000);
    ASSERT_TRUE(until([&] { return count(rq::EnableDisable) == 1; }));
    settle();
    s = msi->StatusSnapshot();
    ASSERT_TRUE(s.Found);
    EXPECT_EQ(s.ServerName, "127.0.0.1");
    EXPECT_EQ(s.ServerPort, sim->Port());
    EXPECT_EQ(s.ConnState, ccsConnected);
    EXPECT_NE(s.RegisterState, crsRegistered);
    EXPECT_TRUE(has(s.Transactions, TMTimerEventType::mteEnable));

    advance(15000);
    ASSERT_TRUE(until([&] { return msi->Get_IsRegisteredClient(); }));
    s = msi->StatusSnapshot();
    EXPECT_EQ(s.RegisterState, crsRegistered);
    EXPECT_FALSE(has(s.Transactions, TMTimerEventType::mteEnable));
}

// Keep-alives the peer leaves unanswered: a new one at each time-out, and the fourth time-out
// drops the connection.
TEST_F(CTConnection, APeerThatStopsAnsweringKeepAlivesIsDroppedAtTheFourthTimeOut) {
    sim->SetRule(rq::KeepAlive, {TAnswerRule::Kind::Silent, 0, ""});
    ASSERT_NO_FATAL_FAILURE(connectAndRegister());
    for (size_t sent = 1; sent <= 4; ++sent) {
        ASSERT_TRUE(until([&] { return count(rq::KeepAlive) == sent; })) << sent;
        settle();
        EXPECT_EQ(sim->Sessions().size(), 1u) << sent;
        advance(15000);
    }
    ASSERT_TRUE(until([&] { return sim->Sessions().empty(); }));
    EXPECT_EQ(count(rq::KeepAlive), 4u);
    ASSERT_TRUE(until([&] { return !msi->Get_IsRegisteredClient(); }));
    ASSERT_TRUE(until([&] { return statuses().size() >= 2; }));
    settle();
    EXPECT_EQ(statuses(), (std::vector<int32_t>{TVelMSIServer::kRegistered, TVelMSIServer::kNotRegistered}));
}

// After a loss the connection is tried again every interval, as often as the retries allow
// (0: without end).
TEST_F(CTConnection, ReconnectsFollowAtTheIntervalUpToTheRetries) {
    for (int retries : {3, 0}) {
        SCOPED_TRACE(retries);
        settings.CTConnection.ConnectionRetries = retries;
        settings.MSIServer.Decode(5u | (1u << 21));
        logs.clear();
        ASSERT_NO_FATAL_FAILURE(connectAndRegister());
        sim->Stop();
        ASSERT_TRUE(until([&] { return !msi->Get_IsRegisteredClient(); }));
        const size_t first = logCount("CTConnReq");
        for (int i = 1; i <= 5; ++i) {
            advance(9999);
            settle();
            EXPECT_EQ(logCount("CTConnReq"),
                      first + static_cast<size_t>(std::min(i - 1, retries ? retries : 99)));
            advance(1);
            const size_t expected = first + static_cast<size_t>(std::min(i, retries ? retries : 99));
            ASSERT_TRUE(until([&] { return logCount("CTConnReq") == expected; })) << i;
            settle();
        }
        msi->ShutDownMSIServer();
        msi.reset();
        sim = std::make_unique<cdssim::TSimulator>(cdssim::TSite{}, &simThread.loop());
        ASSERT_TRUE(sim->Start(0));
        settings.CTConnection.ServerPort = sim->Port();
    }
}

// Without a server name nothing connects; a change that names the server connects at once. A
// shut-down drops the connection and nothing reconnects.
TEST_F(CTConnection, ANamedServerConnectsAtOnceAndAShutDownDoesNotReconnect) {
    settings.CTConnection.ServerName.clear();
    start();
    advance(120000);
    settle();
    EXPECT_TRUE(sim->Sessions().empty());
    settings.CTConnection.ServerName = "127.0.0.1";
    msi->ProcSystemReq(TSystemRequest{TSystemRequest::kPropertyChange, 1, 4, 21});
    ASSERT_TRUE(until([&] { return msi->Get_IsRegisteredClient(); }));
    {
        std::lock_guard<std::mutex> l(mutex);
        EXPECT_EQ(clientResults, (std::vector<std::pair<int32_t, int32_t>>{{21, -1}}));
    }
    msi->ShutDownMSIServer();
    EXPECT_EQ(msi->ServerState(), TCTConnectionManager::kStopped);
    ASSERT_TRUE(until([&] { return sim->Sessions().empty(); }));
    const size_t connects = logCount("CTConnReq");
    advance(60000);
    settle();
    EXPECT_EQ(logCount("CTConnReq"), connects);
    EXPECT_TRUE(sim->Sessions().empty());
}

// Four numbers joined by dots are connected as an address, other text is looked up as a host
// name; a change of neither name nor port keeps the connection and applies from the next event.
TEST_F(CTConnection, NamesAndAddressesConnectAndOtherSettingsApplyFromTheNextEvent) {
    for (const char* name : {"localhost", "127.0.0.1"}) {
        SCOPED_TRACE(name);
        settings.CTConnection.ServerName = name;
        ASSERT_NO_FATAL_FAILURE(connectAndRegister());
        msi->ShutDownMSIServer();
        msi.reset();
        ASSERT_TRUE(until([&] { return sim->Sessions().empty(); }));
    }
    sim->ClearReceived();
    ASSERT_NO_FATAL_FAILURE(connectAndRegister());
    const uint64_t session = sim->Sessions().at(0);
    ASSERT_TRUE(until([&] { return count(rq::KeepAlive) == 1; }));
    settle(); // the reply is in: the next keep-alive is due in 30 s
    settings.CTConnection.KeepAliveInterval = 5000;
    msi->ProcSystemReq(TSystemRequest{TSystemRequest::kPropertyChange, 1, 4, 11});
    ASSERT_TRUE(until([&] {
        std::lock_guard<std::mutex> l(mutex);
        return !clientResults.empty();
    }));
    {
        std::lock_guard<std::mutex> l(mutex);
        EXPECT_EQ(clientResults.back(), (std::pair<int32_t, int32_t>{11, -1}));
    }
    advance(29999);
    settle();
    EXPECT_EQ(count(rq::KeepAlive), 1u);
    advance(1);
    ASSERT_TRUE(until([&] { return count(rq::KeepAlive) == 2; }));
    settle();
    advance(5000);
    ASSERT_TRUE(until([&] { return count(rq::KeepAlive) == 3; }));
    EXPECT_EQ(sim->Sessions(), std::vector<uint64_t>{session});

    // Another connection number is not there.
    msi->ProcSystemReq(TSystemRequest{TSystemRequest::kPropertyChange, 2, 4, 12});
    ASSERT_TRUE(until([&] {
        std::lock_guard<std::mutex> l(mutex);
        return clientResults.size() == 2;
    }));
    std::lock_guard<std::mutex> l(mutex);
    EXPECT_EQ(clientResults.back(), (std::pair<int32_t, int32_t>{12, 2}));
}

// The manager with its own CT-connection manager: a record of a source goes online while the
// connection is registered; the databases see none of it, and the source gets it back as an
// online success.
class OfflineOnlyDatabases : public TQDXDatabases {
public:
    void SetConnections(const TDatabaseDetails&) override {}
    void ConnectDynamicDatabase(int32_t& code) override { code = 0; }
    void ConnectStaticDatabase(int32_t& code) override { code = 0; }
    void FetchConfiguration(int32_t& code) override { code = 0; }
    void OfflineDisconnectDatabase(int32_t, int32_t& code) override { code = 0; }
    void PSynchDBReq(TSynchRecordRequest) override { ++offline; }
    void ShutDownDatabases() override {}
    bool StaticConnected() const override { return true; }
    bool DynamicConnected() const override { return true; }
    std::atomic<int> offline{0};
};

class OneSourceServer : public TExternalServer {
public:
    using TExternalServer::events_;
    void InitExternalServer(TQDXDatabases*) override {}
    void InitRealtimeStats(TRealtimeSourceList& list) override {
        auto stats = std::make_unique<TRealtimeSourceStats>();
        stats->Source = &source;
        source.Stats = stats.get();
        list.AddOrReplace("SRC1", std::move(stats));
    }
    void PSynchResponse(std::unique_ptr<TSynchRecordResponse> response) override {
        std::lock_guard<std::mutex> l(mutex);
        responses.push_back(std::move(response));
    }
    void ShutDownExternalServer() override {}
    dirsync_test::TestSource source;
    std::mutex mutex;
    std::vector<std::unique_ptr<TSynchRecordResponse>> responses;
};

class WithOwnCTConnection : public TSynchComponents {
public:
    std::shared_ptr<TQDXDatabases> CreateQDXDatabases(const TConfigurationDetails&) override { return db; }
    std::shared_ptr<TExternalServer> CreateExternalServer(const TConfigurationDetails&) override {
        return ext;
    }
    std::shared_ptr<OfflineOnlyDatabases> db = std::make_shared<OfflineOnlyDatabases>();
    std::shared_ptr<OneSourceServer> ext = std::make_shared<OneSourceServer>();
};

class CTConnectionOfTheManager : public dirsync_test::FreshRoot {
protected:
    // The manager on the simulated server, its CT connection registered.
    void startRegistered() {
        ASSERT_TRUE(sim.Start(0));
        useAnyManagementPort();
        setString("CT Connection\\Primary", "Server Name", "127.0.0.1");
        setDword("CT Connection\\Primary", "Server Port No.", sim.Port());
        m = std::make_unique<TVELSynchManager>(*registry, loop, root, &components);
        m->ReadRegistry();
        m->InitializeManager();
        msi = std::dynamic_pointer_cast<TCTConnectionManager>(m->MSIServer());
        ASSERT_NE(msi, nullptr);
        ASSERT_TRUE(msi->WorkerLoop().invoke([] {}));
        clock.advance(60000);
        ASSERT_TRUE(platform::testing::waitWhileWorking([&] { return msi->Get_IsRegisteredClient(); }));
        sim.ClearReceived();
    }
    void TearDown() override {
        msi.reset();
        if (m)
            m->ShutDownManager();
        FreshRoot::TearDown();
    }
    // The source's record sent as the external server sends it.
    void send(int32_t transactionNo) {
        TSynchRecordRequest r = newContactRequest(transactionNo);
        r.Source = &components.ext->source;
        components.ext->events_.OnSynchRecord(std::move(r));
    }
    size_t responses() {
        std::lock_guard<std::mutex> l(components.ext->mutex);
        return components.ext->responses.size();
    }
    bool answered(size_t n) {
        return platform::testing::waitWhileWorking([&] { return responses() >= n; });
    }

    platform::ManualClock clock;
    platform::ScopedClock scopedClock{clock};
    platform::LoopThread simThread{"cdssim"};
    cdssim::TSimulator sim{cdssim::TSite{}, &simThread.loop()};
    WithOwnCTConnection components;
    std::unique_ptr<TVELSynchManager> m;
    std::shared_ptr<TCTConnectionManager> msi;
};

TEST_F(CTConnectionOfTheManager, ARecordGoesOnlineAndNotIntoTheDatabases) {
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    send(9);
    ASSERT_TRUE(answered(1));
    {
        std::lock_guard<std::mutex> l(components.ext->mutex);
        const TSynchRecordResponse& got = *components.ext->responses[0];
        EXPECT_EQ(got.Reason, -1);
        EXPECT_TRUE(got.Online);
        EXPECT_EQ(got.TransactionNo, 9);
    }
    EXPECT_EQ(sim.Received().size(), 4u);
    EXPECT_EQ(sim.Received().at(0).Code, rq::AmendContactHeader);
    EXPECT_EQ(components.db->offline.load(), 0);
}

// A manager's change of "Response Timeout Delay" holds for the next request at once.
TEST_F(CTConnectionOfTheManager, AChangedResponseTimeoutHoldsForTheNextRequest) {
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    EXPECT_EQ(m->ApplyPropertyChange(1, 1, "CT Connection", "", "Response Timeout Delay", "3000").kind,
              TPropertyAnswer::Confirmation);
    sim.SetRule(rq::AmendContactHeader, {TAnswerRule::Kind::Silent, 0, ""});
    send(10);
    ASSERT_TRUE(sim.WaitReceived(1));
    ASSERT_TRUE(msi->WorkerLoop().invoke([] {}));
    clock.advance(2999);
    ASSERT_TRUE(msi->WorkerLoop().invoke([] {}));
    EXPECT_EQ(responses(), 0u);
    clock.advance(1);
    ASSERT_TRUE(answered(1)) << "no time-out at the new delay";
    std::lock_guard<std::mutex> l(components.ext->mutex);
    EXPECT_EQ(components.ext->responses[0]->Reason, TCTConnectionManager::kSynchTimedOut);
}

} // namespace
} // namespace dirsync
