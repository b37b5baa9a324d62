// Sessions and ports over the voice-processing connection: a client of our own speaks framed TCP
// to the running voice server, which runs the real CT driver on the simulated switch, on a manual
// clock that the test moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "platform/db_install.h"
#include "platform/net.h"
#include "platform/riff.h"
#include "platform/tapi.h"
#include "platform/tapi_control.h"
#include "platform/thread.h"
#include "platform/wave.h"
#include "script_test_host.h"
#include "serverlink/records/record_reader.h"
#include "serverlink/records/record_writer.h"
#include "serverlink/tcp_client.h"
#include "unanswered_listener.h"
#include "voiceserver/data/voice_database.h"
#include "voiceserver/engine/script_run.h"
#include "voiceserver/servers/vp_server.h"
#include "vp_session_fixture.h"

using namespace voiceserver;
using namespace voicehub_testing;
using serverlink::TRecordReader;
using serverlink::TRecordWriter;

namespace {

TEST_F(VPSessionTest, RegisterUnregisterAndTheSharedChecks) {
    Start();
    TestClient& c = Connect();
    std::vector<Record> r = Ask(c, RegisterRequest(11, "ACD"), 2);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 104}));
    EXPECT_EQ(r[0].Class, 1);
    EXPECT_EQ(r[1].Value, 1);
    EXPECT_EQ(r[1].Invoke, 11);

    r = Ask(c, RegisterRequest(12, "Other"), 1);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{102}));
    EXPECT_EQ(r[0].Value, 2);
    EXPECT_EQ(r[0].Bytes.size(), 16u);
    EXPECT_EQ(engineValue([&] { return db().Clients.Item(0)->Name; }), "ACD");

    // Unregister and an allocation in one payload: two answers in order, each with its invoke ID;
    // the allocation is then refused as the client is no longer registered.
    r = Ask(c, Request(2, 21) + Request(3, 22), 3);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 104, 102}));
    EXPECT_EQ(r[1].Value, 0);
    EXPECT_EQ(r[2].Invoke, 22);
    EXPECT_EQ(r[2].Value, 1);

    // An unknown code ends the walk of its payload: what follows it (the unregister) is not read,
    // so the client is still registered.
    r = Ask(c, RegisterRequest(23, "ACD") + Request(40, 24) + Request(2, 25), 2);
    EXPECT_EQ(Codes(r), (std::vector<int32_t>{100, 104}));
    r = Ask(c, RegisterRequest(26, "ACD"), 1);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{102}));
    EXPECT_EQ(r[0].Value, 2);

    // A ping for the server's own address and port is answered by the server itself; one for
    // another server is not (nothing comes before the answer to the next ping).
    r = Ask(c, OwnPing(), 1);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{0}));
    EXPECT_EQ(r[0].Bytes.size(), 48u);
    EXPECT_EQ(TRecordReader(r[0].Bytes).u16(46), portNo);
    c.clear();
    c.send(PingRequest("10.255.255.1", portNo));
    EXPECT_TRUE(Settled(c).empty());
}

TEST_F(VPSessionTest, AllocationFreeAndTheAllocationDelay) {
    reg->writeDword("Port Allocation Delay Miliseconds", 5000);
    Start();
    TestClient& c = Registered("ACD");
    std::vector<Record> r = Ask(c, Request(3, 1) + Request(3, 2) + Request(3, 3), 3);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{101, 101, 102}));
    EXPECT_EQ(r[0].Text, "V1");
    EXPECT_EQ(r[1].Text, "V2");
    EXPECT_EQ(r[2].Value, 13);

    r = Ask(c, Request(4, 4, 56, "V1"), 1);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100}));
    const uint64_t freed = manual.tickMs();
    r = Ask(c, Request(3, 5), 1);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{102})) << "the freed port came back at once";
    EXPECT_EQ(r[0].Value, 13);
    advanceUntil([&] { return manual.tickMs() >= freed + 5000; }, 6000);
    r = Ask(c, Request(3, 6), 1);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{101}));
    EXPECT_EQ(r[0].Text, "V1");

    // Freeing what is not ours, or a dynamic port, or nothing.
    TestClient& other = Registered("Admin");
    const struct {
        std::string payload;
        int32_t reason;
    } refusals[] = {{Request(4, 7, 56, "V1"), 25}, {Request(4, 8, 56, ""), 14}};
    for (const auto& x : refusals) {
        r = Ask(other, x.payload, 1);
        ASSERT_EQ(Codes(r), (std::vector<int32_t>{102}));
        EXPECT_EQ(r[0].Value, x.reason);
    }

    // Port devices: the confirmation first, then one record per configured port in key order.
    r = Ask(other, Request(24, 9), 3);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 121, 121}));
    EXPECT_EQ(r[1].Text, "V1");
    EXPECT_EQ(r[2].Text, "V2");
    EXPECT_EQ(r[2].Class, 2);

    // The owner goes: its ports are free again.
    clients.front().reset();
    ASSERT_TRUE(advanceUntil([&] { return engineValue([&] { return db().Clients.Count() == 1; }); }, 3000));
    r = Ask(other, Request(3, 10) + Request(3, 11), 2);
    EXPECT_EQ(Codes(r), (std::vector<int32_t>{101, 101}));
}

TEST_F(VPSessionTest, RingingCallsOnStaticPortsAreAnsweredAfterTheDelay) {
    reg->writeDword("Answer Delay Miliseconds", 1000);
    Start();
    TestClient& c = Registered("ACD");
    ASSERT_EQ(Codes(Ask(c, Request(3, 1), 1)), (std::vector<int32_t>{101}));

    // V1 is allocated: its call is answered after the delay and stays. (The waits themselves move
    // the clock, so the delay is measured from the clock's ticks.)
    const uint64_t before = manual.tickMs();
    const int call = tapisim_incoming_call("0123", "2001", 0);
    ASSERT_GE(call, 0);
    ASSERT_TRUE(advanceUntil([&] { return ActiveCallEvent("2001") == kRinging; }, 500));
    ASSERT_LT(manual.tickMs(), before + 1000);
    // The caller's number changes while the answer waits: the call is answered all the same.
    ASSERT_EQ(
        tapisim_call_info(static_cast<uint32_t>(call), LINECALLINFOSTATE_CALLERID, "0124", nullptr, nullptr),
        0);
    ASSERT_TRUE(advanceUntil([&] { return ActiveCallEvent("2001") == kConnected; }, 3000));
    EXPECT_GE(manual.tickMs(), before + 1000);
    EXPECT_EQ(engineValue([&] { return ActiveCall("2001") ? ActiveCall("2001")->CLI : std::string(); }),
              "0124");
    advance(1500);
    EXPECT_EQ(ActiveCallEvent("2001"), kConnected);

    // V2 is nobody's: its call is answered, then cleared as it connects.
    ASSERT_GE(tapisim_incoming_call("0456", "2002", 0), 0);
    ASSERT_TRUE(advanceUntil([&] { return ActiveCallEvent("2002") == kConnected; }, 3000));
    ASSERT_TRUE(
        advanceUntil([&] { return engineValue([&] { return ActiveCall("2002") == nullptr; }); }, 3000));

    // The client goes: the call on its port is cleared.
    clients.front().reset();
    EXPECT_TRUE(
        advanceUntil([&] { return engineValue([&] { return ActiveCall("2001") == nullptr; }); }, 4000));
}

TEST_F(VPSessionTest, DynamicPortsBelongToTheClientThatAssignedThem) {
    Start();
    TestClient& owner = Registered("ACD");
    TestClient& other = Registered("Admin");
    // The confirmation, then the service state the monitoring reports.
    std::vector<Record> r = Ask(owner, Request(51, 1, 56, "3001"), 2);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 150}));
    EXPECT_EQ(r[1].Invoke, 1);
    EXPECT_EQ(r[1].Bytes[53], 'Y');
    ASSERT_TRUE(advanceUntil(
        [&] { return engineValue([&] { return db().VoicePorts.DynamicPorts().Count() == 1; }); }, 1000));

    const struct {
        std::string payload;
        int32_t reason;
    } refusals[] = {
        {Request(52, 2, 56, "3001"), 25}, // unassign another client's port
        {Request(50, 3, 56, "3001"), 25}, // answer on it
        {Request(51, 4, 56, "3001"), 25}, // take it over
        {Request(51, 5, 56, "2001"), 32}, // a configured port
        {Request(52, 6, 56, "2001"), 32}, {Request(52, 7, 56, "9999"), 14},
    };
    for (const auto& x : refusals) {
        r = Ask(other, x.payload, 1);
        ASSERT_EQ(Codes(r), (std::vector<int32_t>{102}));
        EXPECT_EQ(r[0].Value, x.reason);
    }

    // A second assign of the monitored port: the confirmation, then its service state at once.
    r = Ask(owner, Request(51, 8, 56, "3001"), 2);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 150}));
    EXPECT_EQ(r[1].Invoke, 8);
    EXPECT_EQ(r[1].Text, "3001");

    // A ringing call is not answered by the server but on the owner's request.
    const int call = tapisim_incoming_call("0123", "3001", 0);
    ASSERT_GE(call, 0);
    ASSERT_TRUE(advanceUntil([&] { return ActiveCallEvent("3001") == kRinging; }, 1000));
    advance(500);
    EXPECT_EQ(ActiveCallEvent("3001"), kRinging);
    r = Ask(owner, Request(50, 9, 56, "3001"), 1);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100}));
    EXPECT_TRUE(advanceUntil([&] { return ActiveCallEvent("3001") == kConnected; }, 2000));

    // The caller hangs up: the call goes from the port (the driver shows the failed line as a
    // call of its own, which the switch then clears too).
    const std::string answered = engineValue([&] { return ActiveCall("3001")->CallID; });
    ASSERT_EQ(tapisim_far_drop(static_cast<uint32_t>(call), LINEDISCONNECTMODE_BUSY), 0);
    EXPECT_TRUE(advanceUntil(
        [&] { return engineValue([&] { return dynamicPort().Calls.Find(answered) < 0; }); }, 2000));

    // The switch takes the device out of service: event 150 with "N".
    owner.clear();
    ASSERT_EQ(tapisim_command("switch outofservice", reply, sizeof reply), 0) << reply;
    ASSERT_TRUE(advanceUntil([&] { return !owner.records().empty(); }, 2000));
    r = owner.records();
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{150}));
    EXPECT_EQ(r[0].Bytes[53], 'N');
    EXPECT_EQ(r[0].Invoke, -1) << "the assign's invoke ID went with its first report";
    owner.clear();
    ASSERT_EQ(tapisim_command("switch inservice", reply, sizeof reply), 0) << reply;
    ASSERT_TRUE(advanceUntil([&] { return !owner.records().empty(); }, 2000));
    EXPECT_EQ(owner.records()[0].Bytes[53], 'Y');

    r = Ask(owner, Request(52, 10, 56, "3001"), 1);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100}));
    EXPECT_EQ(engineValue([&] { return db().VoicePorts.DynamicPorts().Count(); }), 0);

    // An unregister takes the client's dynamic ports with it. (The assign gives its confirmation
    // and then the port's service state, as above.)
    ASSERT_EQ(Codes(Ask(owner, Request(51, 11, 56, "3001"), 2)), (std::vector<int32_t>{100, 150}));
    ASSERT_EQ(Codes(Ask(owner, Request(2, 12), 2)), (std::vector<int32_t>{100, 104}));
    EXPECT_EQ(engineValue([&] { return db().VoicePorts.DynamicPorts().Count(); }), 0);
}

TEST_F(VPSessionTest, ADynamicPortLeftByAStoppedEngineCanBeAssignedAgain) {
    Start();
    TestClient& first = Registered("ACD");
    ASSERT_EQ(Codes(Ask(first, Request(51, 1, 56, "3001"), 2)), (std::vector<int32_t>{100, 150}));
    TMainServiceObject& main = *ctx.MainServiceObject;
    main.Events.Add(
        std::make_unique<TServiceEventItem>(TServiceEventKind::SRV_EVENT_STOP_SERVER, kStopFromManager));
    ASSERT_TRUE(advanceUntil([&] { return main.Status() == TEngineStatus::vhbssStopped; }, 5000));
    ASSERT_TRUE(advanceUntil([&] { return first.closed(); }, 2000));
    clients.clear();
    main.Events.Add(std::make_unique<TServiceEventItem>(TServiceEventKind::SRV_EVENT_START_SERVER));
    WaitRunning();
    TestClient& next = Registered("ACD");
    const std::vector<Record> r = Ask(next, Request(51, 2, 56, "3001"), 2);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 150}));
    EXPECT_EQ(r[1].Invoke, 2);
}

// The driver's device events are injected on the engine thread; what a script or message unit
// would have set on the port is set there too.
TEST_F(VPSessionTest, AHangUpEndsWhatWasPendingOnThePort) {
    reg->writeDword("Answer Delay Miliseconds", 300);
    reg->writeString("Port Allocation", kTerminalAllocation); // V1 each time
    Start();
    TestClient& c = Registered("ACD");
    ASSERT_EQ(Codes(Ask(c, Request(3, 1), 1)), (std::vector<int32_t>{101})); // V1
    const int32_t clientId =
        engineValue([&] { return std::atoi(db().Clients.Item(0)->ConnectionID.c_str()); });
    using K = voice::CTVDeviceEvent;
    const auto inject = [&](K kind, int32_t callId) {
        engineValue([&] {
            ctx.MainServiceObject->VoiceServer->Engine()->Voice()->OnDeviceEvent("2001", kind, callId, "0123",
                                                                                 "2001", true);
            return 0;
        });
    };
    TVPort* port = engineValue([&] { return db().VoicePorts.Port(db().VoicePorts.Find("2001")); });

    // Only the latest event of a call within the answer delay is acted on: one call event queued.
    const int before = ctx.MainServiceObject->VoiceServer->Engine()->Events().Count();
    inject(K::CTVDEVICEEVENT_OFFHOOK, 900);
    inject(K::CTVDEVICEEVENT_RINGINGOUT, 900);
    inject(K::CTVDEVICEEVENT_CONNECTED, 900);
    EXPECT_EQ(ctx.MainServiceObject->VoiceServer->Engine()->Events().Count(), before + 1);
    ASSERT_TRUE(advanceUntil(
        [&] { return ctx.MainServiceObject->VoiceServer->Engine()->Events().Count() == before; }, 1000));
    EXPECT_EQ(engineValue([&] { return port->ActiveCall ? port->ActiveCall->LastEvent : 0u; }), kConnected);
    inject(K::CTVDEVICEEVENT_ONHOOK, 900);
    ASSERT_TRUE(advanceUntil([&] { return engineValue([&] { return port->Calls.Count() == 0; }); }, 2000));

    const struct Case {
        const char* what;
        TPortState state;
        TNextVoiceState next;
        TVoiceState voice;
        std::vector<int32_t> codes;
        int32_t value; // reason or outcome
    } cases[] = {
        {"a script not yet started",
         TPortState::psPlayingScript,
         TNextVoiceState::nvsStartScript,
         TVoiceState::vsIdle,
         {102},
         16},
        {"a script playing its greeting",
         TPortState::psPlayingScript,
         TNextVoiceState::nvsMonitorDigits,
         TVoiceState::vsPlaying,
         {119},
         5},
        {"a script waiting for digits",
         TPortState::psPlayingScript,
         TNextVoiceState::nvsProcessDigit,
         TVoiceState::vsIdle,
         {},
         0},
    };
    int32_t callId = 901;
    for (const Case& k : cases) {
        inject(K::CTVDEVICEEVENT_CONNECTED, callId);
        engineValue([&] {
            port->PortState = k.state;
            port->NextVoiceState = k.next;
            port->VoiceState = k.voice;
            port->InvokeIDs.PlayScript = 70;
            port->InvokeIDs.ClientID = clientId;
            return 0;
        });
        c.clear();
        inject(K::CTVDEVICEEVENT_ONHOOK, callId);
        advanceUntil([&] { return engineValue([&] { return port->Calls.Count() == 0; }); }, 2000);
        const std::vector<Record> r = Settled(c);
        EXPECT_EQ(Codes(r), k.codes) << k.what;
        if (!r.empty()) {
            EXPECT_EQ(r[0].Invoke, 70) << k.what;
            EXPECT_EQ(TRecordReader(r[0].Bytes).i32(r[0].Code == 119 ? 64 : 12), k.value) << k.what;
        }
        EXPECT_EQ(engineValue([&] { return port->ActiveCall == nullptr && port->Calls.Count() == 0; }), true)
            << k.what;
        ++callId;
    }

    // Freeing a port whose script has not started: the script's failure first, then the free.
    engineValue([&] {
        port->PortState = TPortState::psPlayingScript;
        port->NextVoiceState = TNextVoiceState::nvsStartScript;
        port->InvokeIDs.PlayScript = 71;
        return 0;
    });
    const std::vector<Record> r = Ask(c, Request(4, 72, 56, "V1"), 2);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{102, 100}));
    EXPECT_EQ(r[0].Invoke, 71);
    EXPECT_EQ(r[0].Value, 16);
    EXPECT_EQ(r[1].Invoke, 72);

    // Unregistering while a script plays: the port is released, and its call's end reports nothing.
    ASSERT_EQ(Codes(Ask(c, Request(3, 73), 1)), (std::vector<int32_t>{101}));
    inject(K::CTVDEVICEEVENT_CONNECTED, 990);
    engineValue([&] {
        port->PortState = TPortState::psPlayingScript;
        port->NextVoiceState = TNextVoiceState::nvsMonitorDigits;
        port->VoiceState = TVoiceState::vsPlaying;
        port->InvokeIDs.PlayScript = 74;
        return 0;
    });
    EXPECT_EQ(Codes(Ask(c, Request(2, 75), 2)), (std::vector<int32_t>{100, 104}));
    EXPECT_EQ(engineValue([&] { return port->Allocated() || port->PortState != TPortState::psIdle; }), false);
    c.clear();
    inject(K::CTVDEVICEEVENT_ONHOOK, 990);
    ASSERT_TRUE(advanceUntil([&] { return engineValue([&] { return port->Calls.Count() == 0; }); }, 2000));
    EXPECT_TRUE(Settled(c).empty());
}

TEST_F(VPSessionTest, APeerOffTheAllowedListIsTurnedAway) {
    reg->writeString("Allowed Client Addresses", "10.1.2.3");
    Start();
    TestClient stranger(portNo);
    EXPECT_TRUE(advanceUntil([&] { return stranger.closed(); }, 3000));
    EXPECT_EQ(engineValue([&] { return db().Clients.Count(); }), 0);
}

TEST_F(VPSessionTest, AFrameAboveTheLimitIsSkippedAndTheNextOneHandled) {
    Start();
    TestClient& c = Connect();
    std::string big(kVPMaxFrameSize + 1, '\0');
    big.replace(0, 12, Request(3, 1));
    c.send(big);
    std::vector<Record> r = Ask(c, RegisterRequest(2, "ACD"), 2);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 104}));
    EXPECT_EQ(r[0].Invoke, 2);
}

} // namespace

namespace {

// A script runs on a caller's call: the greeting reaches the switch, digits come from it, and the
// outcome and call data reach the client in event 119.
TEST_F(VPSessionTest, AScriptRunsOnACallerAndReportsItsOutcome) {
    const std::string phrases = dir.path() + "/phrases/";
    std::filesystem::create_directories(phrases);
    reg->writeString("User Phrases Location", phrases);
    reg->writeString("Lookup Data Sources", "script_customers");
    reg->writeString("Port Allocation", kTerminalAllocation);
    const std::string customers = dir.file("customers.db");
    platform::db::createDatabaseFile(customers);
    {
        auto c = platform::db::Connection::open(platform::db::sqliteConnectionString(customers));
        c.execute("Create table customers (code varchar(20), name varchar(40))");
        c.execute("Insert into customers values (?, ?)", {"12", "Twelve"});
    }
    platform::db::DataSources::configure(platform::db::InstallerRequest::AddDsn, "SQLite3",
                                         {"DSN=script_customers", "Database=" + customers});
    const std::string greeting(800, 'g'), invalid(400, 'i');
    for (const auto& [name, samples] :
         {std::pair{"greet", greeting}, {"invalid", invalid}, {"entry", greeting}})
        ASSERT_TRUE(
            platform::writeWaveFile(phrases + name + ".wav", platform::WaveFormat::pcm(1, 8000, 8), samples)
                .ok());
    Start();
    TestClient& c = Registered("ACD");
    ASSERT_EQ(Codes(Ask(c, Request(3, 1), 1)), (std::vector<int32_t>{101})); // V1, device 2001
    TVPort* port = engineValue([&] {
        TDBInfo& d = db();
        d.ODBC.GetDataSources();
        for (const char* name : {"greet", "invalid", "entry"})
            voicehub_testing::AddTestMessage(d, name);
        auto s = std::make_unique<TScript>(&d.ScriptSources);
        s->SetScriptUniqueRef("SCR000005");
        const bool loaded = s->LoadScriptLines({"[SCRIPT DETAILS]",
                                                "Starting Box=Menu",
                                                "[DECISION BOX=Menu]",
                                                "Greeting Message=MSG_greet",
                                                "Invalid Digit Message=MSG_invalid",
                                                "Retries=2",
                                                "Max Retries Action=TERMINATE",
                                                "Time Out=30",
                                                "Action1=QXFER",
                                                "Param1=Q100",
                                                "Action2=GOTO BOX",
                                                "Param2=Entry",
                                                "[GET DIGITS BOX=Entry]",
                                                "Greeting Message=MSG_entry",
                                                "Terminate Digit=#",
                                                "Time Out=30",
                                                "Follow On Action=GOTO BOX",
                                                "Follow On Param=Find",
                                                "[DB LOOKUP BOX=Find]",
                                                "ODBC DSN=script_customers",
                                                "Lookup Table=customers",
                                                "Lookup Field=code",
                                                "Lookup Based On=GETDIGITS",
                                                "Lookup Based On Box Name=Entry",
                                                "MATCH CALL DATA",
                                                "name=Customer",
                                                "Entry=Typed",
                                                "END CALL DATA",
                                                "Match Action=AXFER",
                                                "Match Param=A7",
                                                "No Match Action=TERMINATE",
                                                "[END]"});
        EXPECT_TRUE(loaded);
        d.Scripts.Add("SCR000005", std::move(s));
        return d.VoicePorts.Port(d.VoicePorts.Find("2001"));
    });
    auto capture = platform::WaveDevices::system().capture(
        *platform::WaveDevices::system().deviceForLine(platform::WaveDirection::Out, 0));
    ASSERT_NE(capture, nullptr);

    // Each run: a call comes in and is answered, the script starts, the caller presses keys.
    // Each key goes once the switch has heard `heard` bytes of the port's plays.
    using Key = std::pair<std::string, size_t>;
    const auto run = [&](int32_t invoke, const std::vector<Key>& keys) -> std::vector<Record> {
        capture->clear();
        const int switchCall = tapisim_incoming_call("0123", "2001", 0);
        EXPECT_GE(switchCall, 0);
        EXPECT_TRUE(advanceUntil([&] { return ActiveCallEvent("2001") == kConnected; }, 3000));
        c.clear();
        engineValue([&] {
            ctx.MainServiceObject->VoiceServer->Engine()->Scripts()->StartScript(
                *port, *db().Scripts.ByKey("SCR000005"), invoke);
            return 0;
        });
        EXPECT_TRUE(advanceUntil([&] { return capture->bytes().size() >= greeting.size(); }, 3000));
        EXPECT_EQ(capture->bytes().substr(0, greeting.size()), greeting);
        for (const auto& [key, heard] : keys) {
            EXPECT_TRUE(advanceUntil([&, n = heard] { return capture->bytes().size() >= n; }, 3000)) << key;
            EXPECT_EQ(tapisim_send_digits(static_cast<uint32_t>(switchCall), key.c_str()), 0);
        }
        EXPECT_TRUE(advanceUntil(
            [&] {
                const std::vector<Record> rs = c.records();
                return std::any_of(rs.begin(), rs.end(), [](const Record& x) { return x.Code == 119; });
            },
            3000));
        const std::vector<Record> got = c.records();
        // The caller hangs up, and the port's call ends with it.
        EXPECT_EQ(tapisim_far_drop(static_cast<uint32_t>(switchCall), 1), 0);
        EXPECT_TRUE(
            advanceUntil([&] { return engineValue([&] { return port->ActiveCall == nullptr; }); }, 3000));
        return got;
    };

    // "3" is no option: the invalid-digit message plays and the menu again; "1" goes to the queue.
    std::vector<Record> r = run(77, {{"3", greeting.size()}, {"1", greeting.size() + invalid.size() + 1}});
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r[0].Code, 100);
    EXPECT_EQ(r[1].Code, 118);
    // Greeting, invalid-digit message, then the menu again until "1" cut it short.
    const std::string heard = capture->bytes();
    ASSERT_GT(heard.size(), greeting.size() + invalid.size());
    EXPECT_EQ(heard.substr(greeting.size(), invalid.size()), invalid);
    EXPECT_EQ(heard.substr(greeting.size() + invalid.size()),
              greeting.substr(0, heard.size() - greeting.size() - invalid.size()));
    const Record& end = r.back();
    ASSERT_EQ(end.Code, 119);
    EXPECT_EQ(end.Invoke, 77);
    const TRecordReader rd(end.Bytes);
    EXPECT_EQ(rd.i32(64), 3);
    std::string destination;
    rd.text(72, 41, 40, destination);
    EXPECT_EQ(destination, "Q100");

    // "2" asks for digits; "12#" completes "12", which the data source holds: its data go with 119.
    r = run(78, {{"2", greeting.size()}, {"1", 2 * greeting.size()}, {"2", 0}, {"#", 0}});
    ASSERT_FALSE(r.empty());
    const Record& found = r.back();
    ASSERT_EQ(found.Code, 119);
    const TRecordReader rf(found.Bytes);
    EXPECT_EQ(rf.i32(64), 2);
    EXPECT_EQ(rf.i32(68), 2);
    EXPECT_EQ(found.Bytes.substr(120),
              std::string("Customer") + '\0' + "Twelve" + '\0' + "Typed" + '\0' + "12" + '\0');
}

} // namespace

namespace {

// The start-up announce to the call-distribution server: sent to one that accepts; given up
// when refused, and when the engine stops while the connect waits (how soon: the round-trip
// benchmark's to measure).
TEST(VPAnnounceTest, IsSentOnceAndGivenUpAtOnceWhenRefusedOrAbandoned) {
    platform::LoopThread engine{"engine"};
    std::atomic<bool> stopping{false};
    const auto announce = [&](uint16_t port) {
        int32_t r = 1;
        engine.loop().invoke([&] {
            TVPServer server(engine.loop());
            r = server.VPEnumerateServer(2, "127.0.0.1", port, [&] { return stopping.load(); });
        });
        return r;
    };
    platform::TcpListener acd;
    ASSERT_FALSE(acd.listen("127.0.0.1", 0));
    EXPECT_EQ(announce(acd.port()), 0);
    auto peer = acd.accept();
    ASSERT_TRUE(peer);
    std::string got;
    for (int i = 0; i < 100 && got.size() < kAnnounceSize; ++i)
        if (peer->waitReadable(20))
            peer->readAvailable(got);
    ASSERT_EQ(got.size(), kAnnounceSize);
    EXPECT_EQ(TRecordReader(got).i32(0), kAnnounceCode);
    EXPECT_EQ(got.substr(4), std::string(kAnnounceSize - 4, '\0'));

    const uint16_t refused = acd.port();
    acd.close();
    EXPECT_EQ(announce(refused), -1);

    UnansweredListener unanswered;
    std::thread stop([&] {
        for (int i = 0; i < 3000 && UnansweredListener::pendingConnects(unanswered.port, ::getpid()) == 0;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stopping = true;
        engine.loop().post([] {}); // the stop wakes the loop, as the engine's terminate does
    });
    EXPECT_EQ(announce(unanswered.port), -1);
    stop.join();
}

} // namespace
