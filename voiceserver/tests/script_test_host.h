// A script host for tests: it keeps the queued runtime events (and runs them on request), and
// records what the engine played, stopped and sent.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "voiceserver/data/voice_database.h"
#include "voiceserver/engine/script_run.h"

namespace voicehub_testing {

using namespace voiceserver;

struct SentEvent {
    std::string what; // "100", "102", "118", "119"
    int32_t invokeId = 0;
    int32_t code = 0; // failure reason or outcome
    std::string text; // destination or reference
    std::vector<std::pair<std::string, std::string>> packets;
};

// A user phrase "PHR_<name>" (file "<name>.wav") and the single-phrase message "MSG_<name>".
inline void AddTestMessage(TDBInfo& db, const std::string& name) {
    auto p = std::make_unique<TPhrase>();
    p->UniqueRef = "PHR_" + name;
    p->Path = name + ".wav";
    db.Phrases.AddUserPhrase(std::move(p));
    auto m = std::make_unique<TVoiceMessage>();
    m->UniqueRef = "MSG_" + name;
    m->StartPhraseRef = "PHR_" + name;
    m->MessageType = 1;
    const std::string ref = m->UniqueRef;
    db.VoiceMessages.Add(ref, std::move(m));
}

// Port 1 (device 4001) of client 7 with the connected call 5.
inline void SetUpTestPort(TVPort& port, TClient& client) {
    port.PortNo = "1";
    port.PortID = "4001";
    port.Static = true;
    port.SetClient(&client);
    auto call = std::make_unique<TPortCall>();
    call->CallID = "5";
    call->ID = 5;
    port.ActiveCall = call.get();
    port.Calls.Add("5", std::move(call));
}

class ScriptTestHost : public TScriptHost {
public:
    struct Queued {
        std::unique_ptr<TRuntimeTimerEventItem> item;
        int64_t delayMs = 0;
    };

    TScriptEngine* engine = nullptr;
    std::vector<Queued> queue;
    std::vector<std::string> played, logs, ops;
    std::vector<std::string> lookups; // the fields of the "LOOKUP" trace lines
    std::vector<SentEvent> sent;
    std::vector<std::pair<std::string, std::string>> packets;
    int stops = 0;
    int32_t playResult = 0, stopResult = 0;
    bool connected = true;
    std::string cli = "0123", ddi = "5000";

    // Runs every queued event due now (delay 0), in order, until none is left.
    void pump() {
        for (;;) {
            auto it =
                std::find_if(queue.begin(), queue.end(), [](const Queued& q) { return q.delayMs == 0; });
            if (it == queue.end())
                return;
            run(it);
        }
    }
    // Runs the first queued event of the kind (whatever its delay); false when there is none.
    bool fire(TRuntimeEventKind kind) {
        auto it =
            std::find_if(queue.begin(), queue.end(), [&](const Queued& q) { return q.item->Kind == kind; });
        if (it == queue.end())
            return false;
        run(it);
        return true;
    }
    bool queued(TRuntimeEventKind kind) const {
        return std::any_of(queue.begin(), queue.end(), [&](const Queued& q) { return q.item->Kind == kind; });
    }
    const SentEvent* last(const std::string& what) const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->what == what)
                return &*it;
        return nullptr;
    }
    bool logged(const std::string& text) const {
        return std::any_of(logs.begin(), logs.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    EventHandle QueueEvent(TRuntimeEventKind kind, TVPort& port, int64_t delayMs, const char*) override {
        queue.push_back({std::make_unique<TRuntimeTimerEventItem>(kind, &port), delayMs});
        return queue.back().item.get();
    }
    void RemoveEvent(EventHandle event, const char*) override {
        std::erase_if(queue, [&](const Queued& q) { return q.item.get() == event; });
    }
    int32_t PlayFile(TVPort&, const std::string& path) override {
        played.push_back(path);
        return playResult;
    }
    int32_t StopPlay(TVPort&) override {
        ++stops;
        return stopResult;
    }
    int32_t MonitorDigits(TVPort&) override { return 0; }
    int32_t VoiceOp(TVPort&, TVoiceOp op, const std::string& file, int32_t ms) override {
        static const char* const names[] = {"new",        "add",     "playlist", "playback", "record",
                                            "recordstop", "silence", "trim",     "store"};
        ops.push_back(std::string(names[static_cast<int>(op)]) + (file.empty() ? "" : " " + file) +
                      (ms ? " " + std::to_string(ms) : ""));
        return 0;
    }
    std::string ErrorName(int32_t error) const override { return "E" + std::to_string(error); }
    bool CallConnected(const TVPort&) const override { return connected; }
    std::string CallCLI(const TVPort&) const override { return cli; }
    std::string CallDDI(const TVPort&) const override { return ddi; }
    bool SendConfirmation(TVPort&, int32_t invokeId) override { return add({"100", invokeId, 0, {}, {}}); }
    bool SendFailure(TVPort&, int32_t invokeId, int32_t reason) override {
        return add({"102", invokeId, reason, {}, {}});
    }
    bool SendPlayScriptEvent(TVPort&, int32_t invokeId, const std::string& ref) override {
        return add({"118", invokeId, 0, ref, {}});
    }
    bool SendStopScriptEvent(TVPort&, int32_t invokeId, const std::string&, TScriptOutcome code,
                             const std::string& destination) override {
        return add({"119", invokeId, static_cast<int32_t>(code), destination, packets});
    }
    int32_t ClearDataPackets(TVPort&) override {
        packets.clear();
        return 0;
    }
    int32_t AddDataPacket(TVPort&, const std::string& name, const std::string& value) override {
        packets.emplace_back(name, value);
        return 0;
    }
    void SendDynamicPortStatus(TVPort&, const std::string&) override {}
    bool SendPortEvent(TVPort&, int32_t invokeId, TVPReplyCode code, const std::string& ref) override {
        return add({std::to_string(static_cast<int32_t>(code)), invokeId, 0, ref, {}});
    }
    bool SendRecordStopped(TVPort&, int32_t invokeId, int32_t value) override {
        return add({"115", invokeId, value, {}, {}});
    }
    void Log(std::string_view layer, const std::string& text) override {
        logs.push_back(std::string(layer) + ": " + text);
    }
    void Trace(std::string_view layer, std::initializer_list<std::string> fields) override {
        if (layer == "LOOKUP")
            lookups.insert(lookups.end(), fields.begin(), fields.end());
    }
    void LogException(const std::string& routine, const std::string& text) override {
        logs.push_back("EXCEPTION " + routine + text);
    }
    void LogFileFault(const std::string& routine, const std::string& text) override {
        logs.push_back("FILE " + routine + text);
    }

private:
    bool add(SentEvent e) {
        sent.push_back(std::move(e));
        return true;
    }
    void run(std::vector<Queued>::iterator it) {
        std::unique_ptr<TRuntimeTimerEventItem> item = std::move(it->item);
        queue.erase(it);
        engine->RuntimeEvent(item->Kind, static_cast<TVPort*>(item->Data));
    }
};

} // namespace voicehub_testing
