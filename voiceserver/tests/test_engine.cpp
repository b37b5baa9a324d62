// The engine from the start sequence on: monitoring, listening, the announce, statuses, restarts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "platform/net.h"
#include "platform/tapi_control.h"

using namespace voiceserver;

namespace {

class EngineTest : public voicehub_testing::EngineFixture {
protected:
    EngineTest() : EngineFixture("engine") {
        reg->writeString("Auto Restart", "Yes");
        reg->writeDword("Auto Restart Delay", kRestartDelayMs);
    }

    std::vector<std::string> logTexts() const {
        static const std::regex line(R"(.*->\[VoiceService\]\(\d+\): - (.*) )");
        std::ifstream in(dir.file("ServiceLog.txt"));
        std::vector<std::string> texts;
        for (std::string l; std::getline(in, l);) {
            std::smatch m;
            if (std::regex_match(l, m, line))
                texts.push_back(m[1]);
        }
        return texts;
    }
    // The statuses the engine reported, in order.
    std::vector<int> statuses() const {
        std::vector<int> s;
        for (const std::string& t : logTexts())
            if (t.starts_with("VHBSystemStatus = "))
                s.push_back(std::atoi(t.c_str() + 18));
        return s;
    }
    size_t count(const std::string& text) const {
        size_t n = 0;
        for (const std::string& t : logTexts())
            n += t == text;
        return n;
    }
    TMainServiceObject& main() { return *ctx.MainServiceObject; }
    bool running() { return ctx.MainServiceObject->Status() == TEngineStatus::vhbssRunning; }
    bool listening() {
        return onEngine([](TProcessThread& e) { return e.Server() && e.Server()->Listening(); });
    }

    static constexpr int32_t kRestartDelayMs = 2000;
};

TEST_F(EngineTest, AutoStartMonitorsThePortsListensAndAnnouncesOnce) {
    // The listener came up after this tick: the start of the last look that found none (the
    // engine's loop may answer a look many steps of the clock late, on a loaded machine).
    uint64_t upAfter = manual.tickMs();
    ASSERT_TRUE(ServiceStart(ctx));
    ASSERT_TRUE(advanceUntil([&] { return running(); }, 5000)) << ::testing::PrintToString(statuses());
    const std::vector<int> s = statuses();
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s.front(), 1);
    EXPECT_EQ(s.back(), 2);
    EXPECT_EQ(std::count(s.begin(), s.end(), 2), 1);

    ASSERT_TRUE(advanceUntil(
        [&] {
            const uint64_t before = manual.tickMs();
            bool reached = false; // a look before the engine is stored finds nothing
            if (onEngine([&](TProcessThread& e) {
                    reached = true;
                    return e.Server() && e.Server()->Listening();
                }))
                return true;
            if (reached)
                upAfter = before;
            return false;
        },
        1000));
    TDBInfo* db = ctx.MainServiceObject->VoiceServer->Database();
    EXPECT_EQ(ctx.MainServiceObject->Statistics().PortStats.size(), 2u);
    EXPECT_TRUE(advanceUntil(
        [&] { return onEngine([db](TProcessThread&) { return db->VoicePorts.MonitoredCount() == 2; }); },
        1000));
    platform::TcpSocket peer;
    ASSERT_FALSE(peer.connectBlocking("127.0.0.1", portNo, 2000)) << "nothing listens on Port No";
    EXPECT_TRUE(advanceUntil([&] { return main().Statistics().ConnectedClients == 1; }, 1000));

    // The announce waits 1.5 s after the listener is up (the margin covers the steps of its due
    // check). One seen by a tick was sent by then.
    for (; manual.tickMs() <= upAfter + 1200; step())
        ASSERT_TRUE(announce.Records().empty()) << manual.tickMs() - upAfter << " ms after the listener";
    ASSERT_TRUE(advanceUntil([&] { return !announce.Records().empty(); }, 3000));
    advance(3000);
    ASSERT_EQ(announce.Records().size(), 1u);
    EXPECT_EQ(announce.Records()[0], std::string("\x0c\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(announce.StrayBytes(), 0u);
    EXPECT_EQ(announce.Connections(), 1);

    // The port configuration uses the engine's layer: its devices, and its events.
    TMainServiceObject& main = *ctx.MainServiceObject;
    tapisim_clear_log();
    bool initiated = false;
    whileStepping([&] { initiated = main.InitiateCTVoice(); });
    ASSERT_TRUE(initiated);
    EXPECT_EQ(main.AllDevices(), (std::vector<std::string>{"2001", "2002"}));
    EXPECT_TRUE(main.FreeDevices().empty());
    // The call is the engine's: the static port has no client, so the engine answers it and
    // clears it at once (no answer delay). Its connection lasts only until then, so the test
    // waits for the end and reads the switch's requests; no second layer logged in.
    ASSERT_GE(tapisim_incoming_call("0123", "2001", 0), 0);
    EXPECT_TRUE(advanceUntil([&] { return main.NotificationCounter == 1; }, 2000));
    EXPECT_TRUE(advanceUntil(
        [&] {
            return onEngine([](TProcessThread& e) {
                return e.Voice()->Devices().Find("2001")->Connections.Count() == 0;
            });
        },
        2000));
    std::string requests(tapisim_log(nullptr, 0) + 1, '\0');
    tapisim_log(requests.data(), requests.size());
    requests = requests.c_str();
    const size_t answered = requests.find("lineAnswer ");
    EXPECT_NE(answered, std::string::npos) << requests;
    EXPECT_NE(requests.find("lineDrop ", answered), std::string::npos) << requests;
    EXPECT_EQ(requests.find("lineInitializeEx"), std::string::npos) << requests;
    EXPECT_EQ(main.NotificationCounter, 1);
    EXPECT_TRUE(main.ShutdownCTVoice());

    // A manager's stop: the engine closes its client's connection itself before the listener.
    main.Events.Add(
        std::make_unique<TServiceEventItem>(TServiceEventKind::SRV_EVENT_STOP_SERVER, kStopFromManager));
    ASSERT_TRUE(advanceUntil([&] { return main.Status() == TEngineStatus::vhbssStopped; }, 5000));
    std::string rest;
    EXPECT_TRUE(peer.waitReadable(30000));
    EXPECT_TRUE(peer.readAvailable(rest).closed);
    // The client list goes with the engine object, each client reported gone.
    EXPECT_TRUE(advanceUntil([&] { return main.Statistics().ConnectedClients == 0; }, 2000));
}

TEST_F(EngineTest, AFailedCtConnectionIsRetriedOnTheRunningEngineAfterTheDelay) {
    tapisim_reset(); // no lines: the login fails
    ASSERT_TRUE(ServiceStart(ctx));
    ASSERT_TRUE(advanceUntil([&] { return count("Server restarting in 2000 milliseconds") == 1; }, 5000))
        << ::testing::PrintToString(statuses());
    const uint64_t asked = manual.tickMs();
    ASSERT_TRUE(advanceUntil([&] { return running(); }, 1000));
    EXPECT_EQ(statuses(), (std::vector<int>{1, 1, 5, 2}));
    for (const char* line :
         {"line add name=\"Voice 1\" addresses=2001", "line add name=\"Voice 2\" addresses=2002"})
        ASSERT_EQ(tapisim_command(line, reply, sizeof reply), 0) << reply;

    // The CT restart comes after the delay, on the running engine: it logs in again and monitors.
    TDBInfo* db = main().VoiceServer->Database();
    const auto monitored = [&] {
        return onEngine([db](TProcessThread&) { return db->VoicePorts.MonitoredCount() == 2; });
    };
    ASSERT_TRUE(advanceUntil(monitored, 5000));
    EXPECT_GE(manual.tickMs(), asked + 1800);
    EXPECT_EQ(statuses(), (std::vector<int>{1, 1, 5, 2, 1}));
    EXPECT_EQ(count("TVSServiceThread.Execute - et: etStartServer. Server Starting"), 1u);
}

TEST_F(EngineTest, PortAndClientStatisticsFollowTheirStates) {
    TMainServiceObject main(ctx.ServiceLog);
    ASSERT_TRUE(main.InitialiseServiceObject());
    const struct PortCase {
        const char* port;
        bool monitored, inService, active;
        const char* state2001;
        int ready, active_;
    } ports[] = {
        {"2001", false, true, true, "Active", 0, 0}, // straight from "Not Monitored": not counted
        {"2001", true, true, false, "Ready", 1, 0},
        {"2001", true, true, true, "Active", 0, 1},
        {"2002", true, true, false, "Active", 1, 1},
        {"2001", true, false, false, "Out Of Service", 1, 0},
        {"2002", false, true, false, "Out Of Service", 0, 0},
        {"9999", true, true, false, "Out Of Service", 0, 0}, // no such port
    };
    for (const PortCase& c : ports) {
        main.PortStatusChangeEvent(c.port, "None", c.monitored, c.inService, c.active);
        const TServiceStatistics st = main.Statistics();
        ASSERT_EQ(st.PortStats.size(), 2u);
        EXPECT_EQ(st.PortStats[0].StateText, c.state2001) << c.port;
        EXPECT_EQ(st.ReadyPorts, c.ready) << c.port << " " << c.state2001;
        EXPECT_EQ(st.ActivePorts, c.active_) << c.port << " " << c.state2001;
    }

    const struct ClientCase {
        const char* key;
        const char* state;
        int connected, registered;
        size_t listed;
    } clients[] = {
        {"1", "Connected", 1, 0, 1},  {"1", "", 0, 0, 0}, // gone before registering
        {"2", "Registered", 0, 1, 1},                     // never seen connected: the count stays at 0
        {"3", "Connected", 1, 1, 2},  {"3", "Registered", 0, 2, 2}, {"2", "", 0, 1, 1},
    };
    for (const ClientCase& c : clients) {
        main.ClientStatusChangeEvent(c.key, "Name", c.state);
        const TServiceStatistics st = main.Statistics();
        EXPECT_EQ(st.ConnectedClients, c.connected) << c.key << " " << c.state;
        EXPECT_EQ(st.RegisteredClients, c.registered) << c.key << " " << c.state;
        EXPECT_EQ(st.VoiceConns.size(), c.listed) << c.key << " " << c.state;
    }
    main.VSConnectionEvent(1); // the listener went: every client with it
    EXPECT_EQ(main.Statistics().RegisteredClients, 0);
    EXPECT_TRUE(main.Statistics().VoiceConns.empty());
}

TEST_F(EngineTest, AnEngineThatStopsByItselfIsRestartedAndOneAManagerStopsIsNot) {
    ASSERT_TRUE(ServiceStart(ctx));
    ASSERT_TRUE(advanceUntil([&] { return running(); }, 5000));
    const size_t startsBefore = count("TVSServiceThread.Execute - et: etStartServer. Server Starting");

    ctx.MainServiceObject->VoiceServer->Engine()->Events().AddEvent(
        std::make_unique<TRuntimeTimerEventItem>(TRuntimeEventKind::rtetTerminate));
    ASSERT_TRUE(advanceUntil([&] { return count("Server restarting in 2000 milliseconds") == 1; }, 5000))
        << ::testing::PrintToString(statuses());
    const uint64_t stoppedTick = manual.tickMs();
    EXPECT_FALSE(advanceWatching([&] { return !running() && statuses().back() != 4; }, 1700))
        << "started early";
    ASSERT_TRUE(advanceUntil([&] { return running(); }, 3000));
    EXPECT_GE(manual.tickMs(), stoppedTick + 1700);
    EXPECT_EQ(count("TVSServiceThread.Execute - et: etStartServer. Server Starting"), startsBefore + 1);

    // A manager's stop: the engine goes and stays away.
    ctx.MainServiceObject->Events.Add(
        std::make_unique<TServiceEventItem>(TServiceEventKind::SRV_EVENT_STOP_SERVER, kStopFromManager));
    ASSERT_TRUE(
        advanceUntil([&] { return ctx.MainServiceObject->Status() == TEngineStatus::vhbssStopped; }, 5000));
    advance(2 * kRestartDelayMs);
    EXPECT_EQ(ctx.MainServiceObject->Status(), TEngineStatus::vhbssStopped);
    EXPECT_EQ(count("Server restarting in 2000 milliseconds"), 1u);
    EXPECT_EQ(statuses().back(), 4);
    EXPECT_EQ(ctx.MainServiceObject->RestartTime.load(), 0);
}

} // namespace
