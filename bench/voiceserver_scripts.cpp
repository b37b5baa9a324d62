// Ports running a menu script at once (120, then 5,000) as the engine works its runtime list on
// the real clock: every due event at each wake-up, waking when the first event falls due (or after
// 10 ms at most, for the callers and the voice layer). Each caller hears a 5 s greeting, presses
// a wrong key (the invalid-digit message, 2 s, and the menu again), then "1" (a queue outcome);
// the next caller arrives 2 s later. Reports the engine's CPU per port-minute and the lag between
// an event's due time and its run in real time, so one sees whether the ports keep up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../voiceserver/tests/script_test_host.h"
#include "db_test_support.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/data/voice_database.h"
#include "voiceserver/engine/runtime_events.h"
#include "voiceserver/engine/script_run.h"

namespace {

using namespace voiceserver;

constexpr uint64_t kPassMs = 10;
constexpr uint64_t kRunMs = 60 * 1000;

// The engine's side on the real runtime list; plays end by the clock.
class BenchHost : public TScriptHost {
public:
    TRuntimeTimerEventList events;
    struct Pending {
        uint64_t at;
        TVPort* port;
        TScriptVoiceEvent event;
    };
    std::vector<Pending> voice; // play starts and stops to come
    std::map<const TVPort*, int> scriptsDone;

    EventHandle QueueEvent(TRuntimeEventKind kind, TVPort& port, int64_t delayMs, const char*) override {
        auto item = std::make_unique<TRuntimeTimerEventItem>(kind, &port);
        item->DueTime += static_cast<double>(delayMs) / 86400000.0;
        EventHandle h = item.get();
        events.AddEvent(std::move(item));
        return h;
    }
    void RemoveEvent(EventHandle event, const char*) override { events.RemoveEvent(event); }
    int32_t PlayFile(TVPort& port, const std::string& path) override {
        const uint64_t length = path.find("invalid") != std::string::npos ? 2000 : 5000;
        voice.push_back({platform::tickCount() + 20, &port, TScriptVoiceEvent::PlayStart});
        voice.push_back({platform::tickCount() + 20 + length, &port, TScriptVoiceEvent::PlayStop});
        return 0;
    }
    int32_t StopPlay(TVPort& port) override {
        for (Pending& p : voice)
            if (p.port == &port && p.event == TScriptVoiceEvent::PlayStop)
                p.at = platform::tickCount() + 20;
        return 0;
    }
    int32_t MonitorDigits(TVPort&) override { return 0; }
    int32_t VoiceOp(TVPort&, TVoiceOp, const std::string&, int32_t) override { return 0; }
    std::string ErrorName(int32_t) const override { return {}; }
    bool CallConnected(const TVPort&) const override { return true; }
    std::string CallCLI(const TVPort&) const override { return "0123"; }
    std::string CallDDI(const TVPort&) const override { return "5000"; }
    bool SendConfirmation(TVPort&, int32_t) override { return true; }
    bool SendFailure(TVPort&, int32_t, int32_t) override { return true; }
    bool SendPlayScriptEvent(TVPort&, int32_t, const std::string&) override { return true; }
    bool SendStopScriptEvent(TVPort& port, int32_t, const std::string&, TScriptOutcome,
                             const std::string&) override {
        ++scriptsDone[&port];
        return true;
    }
    int32_t ClearDataPackets(TVPort&) override { return 0; }
    int32_t AddDataPacket(TVPort&, const std::string&, const std::string&) override { return 0; }
    void SendDynamicPortStatus(TVPort&, const std::string&) override {}
    bool SendPortEvent(TVPort&, int32_t, TVPReplyCode, const std::string&) override { return true; }
    bool SendRecordStopped(TVPort&, int32_t, int32_t) override { return true; }
    void Log(std::string_view, const std::string&) override {}
    void Trace(std::string_view, std::initializer_list<std::string>) override {}
    void LogException(const std::string&, const std::string&) override {}
    void LogFileFault(const std::string&, const std::string&) override {}
};

void ScriptPorts(benchmark::State& state) {
    const int kPorts = static_cast<int>(state.range(0));
    platform::db::testing::OdbcSandbox sandbox;
    platform::db::testing::TempDir dir("scriptbench");
    platform::Registry registry(dir.file("registry.txt"));
    TApplicationSettings settings(registry);
    settings.ReadSettings();
    settings.DatabaseLocation = dir.path() + "/";
    TDBInfo db(settings);
    for (const char* name : {"greet", "invalid"})
        voicehub_testing::AddTestMessage(db, name);
    TScript script(&db.ScriptSources);
    script.SetScriptUniqueRef("SCR000001");
    script.LoadScriptLines({"[SCRIPT DETAILS]", "Starting Box=Menu", "[DECISION BOX=Menu]",
                            "Greeting Message=MSG_greet", "Invalid Digit Message=MSG_invalid", "Retries=3",
                            "Max Retries Action=TERMINATE", "Time Out=20", "Time Out Action=TERMINATE",
                            "Action1=QXFER", "Param1=Q1", "[END]"});
    BenchHost host;
    TScriptEngine engine(host, db, settings);
    TClient client("1");
    std::vector<std::unique_ptr<TVPort>> ports;
    struct Caller {
        uint64_t nextAt = 0; // when the caller does the next thing
        int step = 0;        // 0 call starts, 1 wrong key, 2 right key
        int playsSeen = 0;
    };
    std::vector<Caller> callers(static_cast<size_t>(kPorts));
    for (int i = 0; i < kPorts; ++i) {
        auto port = std::make_unique<TVPort>("prompts/");
        port->PortNo = std::to_string(1000 + i);
        port->PortID = "V" + std::to_string(i);
        port->SetClient(&client);
        auto call = std::make_unique<TPortCall>();
        call->CallID = "1";
        port->ActiveCall = call.get();
        port->Calls.Add("1", std::move(call));
        // Arrivals spread over the first 6 s.
        callers[static_cast<size_t>(i)].nextAt =
            static_cast<uint64_t>(i) * 6000 / static_cast<uint64_t>(kPorts);
        ports.push_back(std::move(port));
    }

    double cpuSeconds = 0, lagSum = 0, lagMax = 0;
    long dispatched = 0;
    for (auto _ : state) {
        const uint64_t start = platform::tickCount();
        for (uint64_t now = start; now - start < kRunMs; now = platform::tickCount()) {
            const std::clock_t c0 = std::clock();
            // The callers' keys and the voice layer's play events arrive through the loop.
            for (int i = 0; i < kPorts; ++i) {
                Caller& k = callers[static_cast<size_t>(i)];
                TVPort& port = *ports[static_cast<size_t>(i)];
                if (now - start < k.nextAt)
                    continue;
                if (k.step == 0) {
                    engine.StartScript(port, script, 1);
                    k.step = 1;
                    k.nextAt = now - start + 6000;
                } else if (port.PortState == TPortState::psPlayingScript) {
                    engine.CTDigitEvent(&port, k.step == 1 ? '3' : '1');
                    k.nextAt = now - start + (k.step == 1 ? 9000 : 1000);
                    k.step = k.step == 1 ? 2 : 3;
                } else {
                    k.step = 0;
                    k.nextAt = now - start + 2000;
                }
            }
            std::vector<BenchHost::Pending> due;
            std::erase_if(host.voice, [&](const BenchHost::Pending& p) {
                if (p.at > now)
                    return false;
                due.push_back(p);
                return true;
            });
            for (const BenchHost::Pending& p : due)
                engine.CTVoiceEvent(*p.port, p.event);
            // Every runtime event due by now, as the engine takes them.
            const platform::TDateTime wake = platform::nowDateTime();
            for (int left = host.events.Count(); left > 0; --left) {
                auto item = host.events.GetNextDueEvent(wake);
                if (!item)
                    break;
                const double lagMs = (platform::nowDateTime() - item->DueTime) * 86400000.0;
                lagSum += lagMs;
                lagMax = std::max(lagMax, lagMs);
                ++dispatched;
                engine.RuntimeEvent(item->Kind, static_cast<TVPort*>(item->Data));
            }
            cpuSeconds += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
            // Asleep until the first event falls due, as the engine's thread is.
            double sleepUs = static_cast<double>(kPassMs) * 1000.0;
            if (auto next = host.events.NextDueTime())
                sleepUs = std::min(sleepUs, (*next - platform::nowDateTime()) * 86400000000.0);
            if (sleepUs > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(sleepUs)));
        }
    }
    long scripts = 0;
    for (const auto& [port, n] : host.scriptsDone)
        scripts += n;
    const double portMinutes =
        static_cast<double>(state.iterations()) * kPorts * (static_cast<double>(kRunMs) / 60000.0);
    state.counters["cpu_us_per_port_minute"] = cpuSeconds * 1e6 / portMinutes;
    state.counters["lag_ms_mean"] = dispatched ? lagSum / static_cast<double>(dispatched) : 0;
    state.counters["lag_ms_max"] = lagMax;
    state.counters["events_per_s"] =
        static_cast<double>(dispatched) / (static_cast<double>(state.iterations()) * kRunMs / 1000.0);
    state.counters["scripts_ended"] = static_cast<double>(scripts);
    state.counters["events_left"] = host.events.Count();
    for (auto& p : ports)
        p->SetClient(nullptr);
}
BENCHMARK(ScriptPorts)->Arg(120)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
