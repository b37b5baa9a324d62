// The runtime events thread: due-time order (equal times in the order queued), the keep-alive
// chain and its lost-connection count against a silent simulated server, the fail-back check's
// refusals, a handler that raises, and the snapshot transactions (their ownership under ASan).
#include <memory>
#include <string>
#include <vector>

#include "call_model_fixture.h"
#include "cdssim/simulator.h"
#include "console/model/monitored_devices.h"
#include "console/model/runtime_events.h"
#include "serverlink/records/qdx_requests.h"
#include "simulated_server.h"

namespace console::testing {
namespace {

using E = TRuntimeEventType;

class RuntimeEventsTest : public CallModelTest {
protected:
    void SetUp() override {
        CallModelTest::SetUp();
        thread = std::make_unique<TRuntimeEventsThread>(&loop, false);
    }
    void TearDown() override {
        thread.reset();
        CallModelTest::TearDown();
    }
    // Posts what is due and runs it on the main loop.
    void runDue() {
        int taken = 0;
        do {
            taken = thread->RunDueEvents();
            while (loop.processPendingOnce(0)) {
            }
        } while (taken > 0);
    }
    void record(E kind, const std::string& name) {
        thread->SetHandler(kind, [this, name](TRuntimeEventItem&) { ran.push_back(name); });
    }

    std::unique_ptr<TRuntimeEventsThread> thread;
    std::vector<std::string> ran;
};

std::unique_ptr<TRuntimeEventItem> itemAt(uint64_t runAt, E kind) {
    auto item = std::make_unique<TRuntimeEventItem>();
    item->RunAt = runAt;
    item->EventType = kind;
    return item;
}

TEST_F(RuntimeEventsTest, TheQueueKeepsDueOrderAndEqualTimesInTheOrderQueued) {
    // (due times in the order queued) -> order taken, by kind.
    TRuntimeEventList list;
    const std::vector<std::pair<uint64_t, E>> queued = {
        {30, E::retSpeedDials},  {10, E::retContactDetails}, {20, E::retContactNumbers},
        {10, E::retContactInfo}, {10, E::retDirGroup},       {40, E::retDirGroupNo},
        {5, E::retParkDevices},
    };
    for (const auto& [at, kind] : queued)
        list.AddEvent(itemAt(at, kind));
    list.AddEvent(nullptr);
    EXPECT_EQ(list.Count(), 7);
    EXPECT_EQ(list.PopDueEvent(4), nullptr);
    std::vector<E> order;
    while (auto item = list.PopDueEvent(100))
        order.push_back(item->EventType);
    EXPECT_EQ(order,
              (std::vector<E>{E::retParkDevices, E::retContactDetails, E::retContactInfo, E::retDirGroup,
                              E::retContactNumbers, E::retSpeedDials, E::retDirGroupNo}));
}

TEST_F(RuntimeEventsTest, ThreeEventsDueTogetherRunInQueueOrderAndALaterOneAfterThem) {
    record(E::retSpeedDials, "later");
    record(E::retContactDetails, "first");
    record(E::retContactNumbers, "second");
    record(E::retContactInfo, "third");
    thread->AddOfflineEvent(nullptr, E::retSpeedDials, 100); // queued first, due later
    thread->AddOfflineEvent(nullptr, E::retContactDetails, 0);
    thread->AddOfflineEvent(nullptr, E::retContactNumbers, 0);
    thread->AddOfflineEvent(nullptr, E::retContactInfo, -5);
    runDue();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
    clock.advance(100);
    runDue();
    EXPECT_EQ(ran.back(), "later");
    bool queuedLine = false;
    for (const std::string& line : logLines())
        queuedLine |= line.rfind(R"("AddOfflineEvent","EventType:retSpeedDials","RunAt:)", 0) == 0;
    EXPECT_TRUE(queuedLine);
}

TEST_F(RuntimeEventsTest, AHandlerThatRaisesIsLoggedAndTheNextEventRuns) {
    thread->SetHandler(E::retContactDetails,
                       [](TRuntimeEventItem&) { throw std::runtime_error("bad page"); });
    record(E::retContactNumbers, "after");
    thread->AddOfflineEvent(nullptr, E::retContactDetails, 0);
    thread->AddOfflineEvent(nullptr, E::retContactNumbers, 0);
    runDue();
    EXPECT_EQ(ran, std::vector<std::string>{"after"});
    EXPECT_TRUE(logged(R"("EXCEPTION","TRuntimeEventsThread.Execute","bad page")"));
}

TEST_F(RuntimeEventsTest, ChecksThatAreSwitchedOffQueueNothing) {
    TRegistryObject& s = *context.G_Operator_Registry;
    s.IPRetryDelayMilliseconds = 0;
    thread->AddCheckIPEvent();
    EXPECT_EQ(thread->EventList.Count(), 0);
    s.PrimaryConnectionDelayMilliseconds = 0;
    thread->AddOfflineEvent(nullptr, E::retCheckPrimaryConnection, 0);
    EXPECT_EQ(thread->EventList.Count(), 0);
    EXPECT_TRUE(logged(R"("AddOfflineEvent","No connection delay - exiting")"));
    s.PrimaryConnectionDelayMilliseconds = 500; // and no agent: not connected
    thread->AddOfflineEvent(nullptr, E::retCheckPrimaryConnection, 0);
    EXPECT_EQ(thread->EventList.Count(), 0);
    EXPECT_TRUE(logged(R"("AddOfflineEvent","Not connected - exiting")"));
    // Without an agent the keep-alive check neither sends nor counts, and re-arms itself.
    s.IPRetryDelayMilliseconds = 1000;
    thread->DoIPCheck();
    EXPECT_EQ(thread->KeepAliveMisses, 0);
    EXPECT_EQ(thread->EventList.Count(), 1);
}

TEST_F(RuntimeEventsTest, SnapshotsGoToTheirDevicesAndEachSideFreesItsOwn) {
    context.G_InternalDeviceList = std::make_unique<TInternalDeviceList>();
    auto device = std::make_unique<TInternalDevice>();
    device->DeviceNumber = "2001";
    TInternalDevice* d = device.get();
    context.G_InternalDeviceList->Add("2001", std::move(device));

    // Without an open transaction a snapshot is freed at once.
    auto lost = std::make_unique<TCallDeviceSnapShot>();
    lost->Device = "2001";
    thread->AddDeviceSnapShot(std::move(lost));
    thread->AddDeviceSnapShotEndEvent();
    EXPECT_EQ(thread->EventList.Count(), 0);

    thread->StartDeviceSnapShot();
    auto call = std::make_unique<TCallDeviceSnapShot>();
    call->Device = "2001";
    call->CallID = 7;
    call->State = 3;
    thread->AddDeviceSnapShot(std::move(call));
    auto other = std::make_unique<TCallDeviceSnapShot>();
    other->Device = "2999"; // no such device
    thread->AddDeviceSnapShot(std::move(other));
    thread->AddDeviceSnapShotEndEvent();
    // An empty transaction is handed over and freed as well.
    thread->StartDeviceSnapShot();
    thread->AddDeviceSnapShotEndEvent();
    EXPECT_EQ(thread->EventList.Count(), 2);
    runDue();
    ASSERT_EQ(d->CallSnapshots.count(7), 1u);
    EXPECT_EQ(d->CallSnapshots[7]->State, 3);
    context.G_InternalDeviceList.reset();
}

TEST_F(RuntimeEventsTest, PendingEventsAndAnOpenTransactionAreFreedWithTheThread) {
    auto page = std::make_unique<TRecordList<std::string>>();
    page->Records.push_back(std::make_unique<std::string>("row"));
    thread->AddOfflineEvent(std::move(page), E::retContactDetails, 60000);
    thread->StartDeviceSnapShot();
    auto call = std::make_unique<TCallDeviceSnapShot>();
    call->Device = "2001";
    thread->AddDeviceSnapShot(std::move(call));
    thread.reset(); // LeakSanitizer reports anything left
    // Posted but not yet run: freed without running once the thread has gone.
    thread = std::make_unique<TRuntimeEventsThread>(&loop, false);
    record(E::retContactDetails, "ran");
    thread->AddOfflineEvent(nullptr, E::retContactDetails, 0);
    thread->RunDueEvents();
    thread.reset();
    while (loop.processPendingOnce(0)) {
    }
    EXPECT_TRUE(ran.empty());
}

TEST_F(RuntimeEventsTest, TheFourthUnansweredKeepAliveLosesTheConnection) {
    SimulatedServer server;
    ASSERT_NO_FATAL_FAILURE(server.Start(context, loop, [this](int32_t number) {
        if (number == agent::kEventKeepAliveReply)
            thread->KeepAliveAnswered();
    }));
    TRegistryObject& s = *context.G_Operator_Registry;
    s.IPRetryFailCount = 3;
    s.IPRetryDelayMilliseconds = 1000;
    int lost = 0;
    thread->OnLostConnection = [&lost] { ++lost; };

    // While the server answers, the count goes back to 0 after each reply.
    thread->DoIPCheck();
    ASSERT_TRUE(SimulatedServer::Until([&] { return thread->KeepAliveMisses == 0; }));

    server.sim->SetRule(serverlink::qdxrequest::KeepAlive, {cdssim::TAnswerRule::Kind::Silent, 0, {}});
    for (int check = 1; check <= 3; ++check) {
        thread->DoIPCheck();
        EXPECT_EQ(thread->KeepAliveMisses, check);
        EXPECT_EQ(lost, 0);
    }
    thread->DoIPCheck();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(thread->KeepAliveMisses, 0);
    EXPECT_TRUE(logged(R"("DoIPCheck","Max retries exceeded")"));
    EXPECT_TRUE(logged(R"("DoIPCheck","KeepAliveRequest")"));
    // The chain goes on: one check queued per check made.
    EXPECT_EQ(thread->EventList.Count(), 5);
    server.Stop();
}

TEST_F(RuntimeEventsTest, TheFailBackCheckRearmsOnlyOnTheSecondServerWhenNoProbeStarted) {
    TRegistryObject& s = *context.G_Operator_Registry;
    s.ServerName = "primary.example";
    s.ServerName2 = "second.example";
    s.PrimaryConnectionDelayMilliseconds = 500;
    s.LastConnectedServer = "primary.example";
    thread->DoPrimaryConnectionCheck(); // not on the second server: the chain ends
    EXPECT_EQ(thread->EventList.Count(), 0);
    s.LastConnectedServer = "second.example";
    thread->DoPrimaryConnectionCheck(); // no agent: cannot probe, re-armed (not queued: not connected)
    EXPECT_TRUE(logged(R"("AddOfflineEvent","Not connected - exiting")"));
}

} // namespace
} // namespace console::testing
