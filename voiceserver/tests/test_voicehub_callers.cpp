// The voicehub program on its simulated switch, as a client of a real site uses it: one client
// keeps its port from one caller to the next, and each caller hangs up in turn.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "platform/riff.h"
#include "platform/testing/file_size_limit.h"
#include "platform/testing/other_account.h"
#include "voicehub_kit.h"
#include "voiceserver/data/script.h"
#include "vp_session_fixture.h"

namespace {

using namespace voicehub_testing;
namespace fs = std::filesystem;
using R = voiceserver::TVPReplyCode;

// Waits on the real clock (voicehub runs on its own), polling `done`.
bool waitFor(const std::function<bool()>& done, int seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string PlayScriptRequest(int32_t invoke, const std::string& device, const std::string& script) {
    TRecordWriter w(64);
    w.i32(0, 21);
    w.i32(4, invoke);
    w.text(12, 41, 40, device);
    w.text(53, 10, 9, script);
    return w.take();
}

std::string PlayMessageRequest(int32_t invoke, const std::string& device, const std::string& message) {
    TRecordWriter w(68);
    w.i32(0, 14);
    w.i32(4, invoke);
    w.text(12, 41, 40, device);
    w.text(53, 10, 9, message);
    return w.take();
}

// What the client was told of one caller.
struct Outcome {
    int32_t outcome = -1; // 119's outcome, -1 without a 119
    std::string destination;
    std::vector<std::pair<std::string, std::string>> callData;
    int32_t recordStopped = -1; // 115's value, -1 without a 115
    std::string stored;         // 108's phrase reference
};

Outcome OutcomeOf(const std::vector<Record>& records, int32_t invoke) {
    Outcome o;
    for (const Record& r : records) {
        if (r.Invoke != invoke)
            continue;
        const TRecordReader rd(r.Bytes);
        if (r.Code == static_cast<int32_t>(R::ScriptOutcome)) {
            o.outcome = rd.i32(64);
            rd.text(72, 41, 40, o.destination);
            const int32_t items = rd.i32(68);
            size_t at = 120;
            for (int32_t i = 0; i < items; ++i) {
                std::pair<std::string, std::string> item;
                for (std::string* text : {&item.first, &item.second}) {
                    const size_t end = r.Bytes.find('\0', at);
                    *text = r.Bytes.substr(at, end - at);
                    at = end + 1;
                }
                o.callData.push_back(item);
            }
        } else if (r.Code == static_cast<int32_t>(R::RecordStopped)) {
            o.recordStopped = r.Value;
        } else if (r.Code == static_cast<int32_t>(R::PhraseStored)) {
            rd.text(53, 10, 9, o.stored);
        }
    }
    return o;
}

const std::vector<std::string> kDigitsScript = {"[SCRIPT DETAILS]",
                                                "Starting Box=Entry",
                                                "[GET DIGITS BOX=Entry]",
                                                "Greeting Message=MSG000002",
                                                "Terminate Digit=#",
                                                "Time Out=60",
                                                "Follow On Action=GOTO BOX",
                                                "Follow On Param=Check",
                                                "[STATIC LOOKUP BOX=Check]",
                                                "Lookup Based On=GETDIGITS",
                                                "Lookup Based On Box Name=Entry",
                                                "MATCH CALL DATA",
                                                "Entry=Account",
                                                "END CALL DATA",
                                                "NO MATCH CALL DATA",
                                                "Entry=Tried",
                                                "END CALL DATA",
                                                "STATIC LOOKUP VALUES",
                                                "1234",
                                                "END STATIC LOOKUP VALUES",
                                                "",
                                                "Match Action=QXFER",
                                                "Match Param=FOUND",
                                                "No Match Action=XXFER",
                                                "No Match Param=NOMATCH",
                                                "[END]"};

// Trace lines: the wave layer started a play, ended one; the engine took a digit of a script's
// caller.
constexpr const char* kPlayStarted = "\"E:300\"";
constexpr const char* kPlayEnded = "\"E:301\"";
constexpr const char* kDigitTaken = "\"CTDIGIT\",\"CT Digit Event\",\"Port: ";

// A message box that plays `message` and ends the call.
std::vector<std::string> PlayScript(const std::string& message) {
    return {"[SCRIPT DETAILS]",
            "Starting Box=Welcome",
            "[PLAY MESSAGE BOX=Welcome]",
            "Greeting Message=" + message,
            "Follow On Action=TERMINATE CALL",
            "Follow On Param=",
            "[END]"};
}

class VoiceHubCallers : public ::testing::Test {
protected:
    VoiceHubCallers() : hub(dir.file("root")) {
        const std::string root = dir.file("root");
        const auto tone = [](size_t samples) {
            std::string s;
            for (size_t i = 0; i < samples; ++i)
                s += static_cast<char>((i / 10) % 2 ? 168 : 88);
            return s;
        };
        // A short welcome, a digit prompt and a long announcement (8000 samples a second).
        const std::pair<const char*, size_t> phrases[] = {
            {"000001.wav", 1600}, {"000002.wav", 1600}, {"000003.wav", 8000 * 60}};
        for (const auto& [file, samples] : phrases)
            EXPECT_TRUE(platform::writeWaveFile(hub.Folder("user") + file,
                                                platform::WaveFormat::pcm(1, 8000, 8), tone(samples))
                            .ok());
        auto db = platform::db::Connection::open(platform::db::sqliteConnectionString(root + "/VHB.db"));
        for (int i = 1; i <= 3; ++i) {
            const std::string n = "00000" + std::to_string(i);
            db.execute("Insert into Phrases values (?, ?, ?, '')", {"PHS" + n, "Phrase " + n, n + ".wav"});
            db.execute("Insert into Messages values (?, ?, ?, 1, '', '')",
                       {"MSG" + n, "Message " + n, "PHS" + n});
            db.execute("Insert into Scripts values (?, ?, ?)",
                       {"SCR" + n, "Script " + n, hub.Folder("scripts")});
        }
        const std::vector<std::string> scripts[] = {PlayScript("MSG000001"), kDigitsScript,
                                                    PlayScript("MSG000003")};
        for (int i = 0; i < 3; ++i) {
            std::ofstream out(hub.Folder("scripts") + "00000" + std::to_string(i + 1) + ".scp");
            for (const std::string& line : scripts[i])
                out << line << "\r\n";
        }
        platform::Registry reg(root + "/registry.txt");
        reg.openKey(std::string(voiceserver::kSettingsKey) + "\\Defaults", true);
        // A script asked for while its call is being answered waits for it.
        reg.writeDword("Send Play Script Failure Delay", 60000);
    }

    // Lines of the switch's request log that start with `prefix`.
    std::vector<std::string> Logged(const std::string& prefix) {
        std::vector<std::string> found;
        std::stringstream log(hub.Switch("log"));
        for (std::string line; std::getline(log, line);)
            if (line.starts_with(prefix))
                found.push_back(line);
        return found;
    }
    bool WaitLogged(const std::string& prefix) {
        return waitFor([&] { return !Logged(prefix).empty(); });
    }
    std::vector<Record> WaitRecord(TestClient& c, int32_t invoke, R code) {
        waitFor([&] {
            const std::vector<Record> rs = c.records();
            return std::any_of(rs.begin(), rs.end(), [&](const Record& r) {
                return r.Invoke == invoke && r.Code == static_cast<int32_t>(code);
            });
        });
        return c.records();
    }
    static size_t CountOf(const std::vector<Record>& rs, R code) {
        return std::count_if(rs.begin(), rs.end(),
                             [&](const Record& r) { return r.Code == static_cast<int32_t>(code); });
    }
    static bool Has(const std::vector<Record>& rs, int32_t invoke, R code) {
        return std::any_of(rs.begin(), rs.end(), [&](const Record& r) {
            return r.Invoke == invoke && r.Code == static_cast<int32_t>(code);
        });
    }
    // What a failed wait saw: the records the client had for `invoke` and the trace's last lines.
    std::string Seen(TestClient& c, int32_t invoke) {
        std::string text = "records of " + std::to_string(invoke) + ":";
        for (const Record& r : c.records())
            if (r.Invoke == invoke)
                text += " " + std::to_string(r.Code) + "(" + std::to_string(r.Value) + ")";
        const std::vector<std::string> lines = Trace();
        text += "\nthe trace's last lines:\n";
        for (size_t i = lines.size() > 60 ? lines.size() - 60 : 0; i < lines.size(); ++i)
            text += lines[i] + "\n";
        return text;
    }
    // Lines of the trace that hold `text`.
    size_t TraceCount(const std::string& text) {
        const std::vector<std::string> lines = Trace();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // A caller rings device 2001 and is answered; its call ID.
    std::string Ring(const std::string& from) {
        EXPECT_EQ(hub.Switch("log clear"), "ok");
        const std::string offered = hub.Switch("call incoming from=" + from + " to=2001");
        EXPECT_TRUE(offered.starts_with("ok ")) << offered;
        EXPECT_TRUE(WaitLogged("lineAnswer "));
        return offered.size() > 3 ? offered.substr(3) : std::string();
    }
    // The caller of `call` on V1 records (asked for until the call is connected), stops with "#"
    // and keeps it with "1"; then the client stores it. The store's invoke ID, once it is answered
    // (108 or 102).
    int32_t RecordAndStore(TestClient& client, int32_t& invoke, const std::string& call) {
        int32_t id = 0;
        const size_t stopped = CountOf(client.records(), R::PhraseStopped);
        EXPECT_TRUE(waitFor([&] {
            id = ++invoke;
            client.send(EncodeVPPortRequest(voiceserver::TVPRequestCode::VPRecordPhraseRequest, id, "V1"));
            waitFor([&] {
                return Has(client.records(), id, R::Confirmation) || Has(client.records(), id, R::Failure);
            });
            return Has(client.records(), id, R::Confirmation);
        }));
        EXPECT_TRUE(WaitLogged("lineMonitorTones "));
        EXPECT_EQ(hub.Switch("call digits " + call + " #"), "ok");
        EXPECT_TRUE(waitFor([&] { return CountOf(client.records(), R::PhraseStopped) > stopped; }));
        EXPECT_EQ(hub.Switch("call digits " + call + " 1"), "ok");
        EXPECT_TRUE(Has(WaitRecord(client, id, R::PhraseRecording), id, R::PhraseRecording))
            << Seen(client, id);
        const int32_t store = ++invoke;
        client.send(EncodeVPStorePhraseRequest(store, "V1", "Recorded"));
        Answered(client, store, R::PhraseStored);
        return store;
    }
    // Waits for the answer to `invoke`: `code`, or a failure (102).
    void Answered(TestClient& client, int32_t invoke, R code) {
        EXPECT_TRUE(waitFor([&] {
            return Has(client.records(), invoke, code) || Has(client.records(), invoke, R::Failure);
        })) << Seen(client, invoke);
    }
    // The reason of the failure (102) that answered `invoke`, -1 without one.
    int32_t FailureReason(TestClient& client, int32_t invoke) {
        for (const Record& r : client.records())
            if (r.Invoke == invoke && r.Code == static_cast<int32_t>(R::Failure))
                return r.Value;
        return -1;
    }
    // The account nobody, when this test runs as root and that account can run voicehub: an install
    // by root for it. Else null.
    static const struct passwd* InstallsForAnotherAccount() {
        return platform::testing::otherAccountThatRuns(VOICEHUB_PROGRAM);
    }
    // How many lines of the service log `log` name a refused phrase store; each must read
    // "...": <how><user phrase folder><number>.wav: Permission denied.", the number being the one
    // the store drew.
    size_t PhraseStoresRefused(const std::string& log, const std::string& how) {
        const std::string said = ": - Unable to store the recording of phrase \"PHS";
        std::stringstream lines(log);
        size_t named = 0;
        for (std::string line; std::getline(lines, line);) {
            const size_t at = line.find(said);
            if (at == std::string::npos)
                continue;
            const std::string number = line.substr(at + said.size(), 6);
            EXPECT_EQ(line.substr(at), said + number + "\": " + how + hub.Folder("user") + number +
                                           ".wav: Permission denied. ");
            ++named;
        }
        return named;
    }
    std::string ServiceLog() {
        std::stringstream text;
        text << std::ifstream(dir.file("root") + "/ServiceLog.txt").rdbuf();
        return text.str();
    }

    // The trace of the run: every line of the files in Log, in order.
    std::vector<std::string> Trace() {
        std::vector<fs::path> files;
        for (const auto& f : fs::directory_iterator(dir.file("root") + "/Log"))
            files.push_back(f.path());
        std::sort(files.begin(), files.end());
        std::vector<std::string> lines;
        for (const fs::path& f : files) {
            std::ifstream in(f);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
        }
        return lines;
    }

    platform::db::testing::TempDir dir{"voicehubcallers"};
    VoiceHubProgram hub;
};

} // namespace

// One client holds port V1 (device 2001) for eight callers in a row, each with a number of its own:
// a script that plays; digits that the lookup finds and digits it does not; a recording kept and
// stored; callers who hang up while the script plays, while it reads digits and while they record;
// and a recording kept after the one cut short. Each hang-up ends the port's call (the port lets
// its handle go), so each caller is served on a call of its own: its own call ID in every event of
// the port, its digits read, its outcome sent, its recording stored, and a recording cut short
// discarded (115 with 1, no file).
TEST_F(VoiceHubCallers, EachCallerOnAKeptPortIsServedOnACallOfItsOwn) {
    enum Kind { Plays, Digits, Records, HangsUpPlaying, HangsUpInDigits, HangsUpRecording };
    struct Caller {
        const char* name;
        Kind kind;
        const char* digits;
        int32_t outcome; // 119's outcome, -1: none
        const char* destination;
        std::vector<std::pair<std::string, std::string>> callData;
        int32_t recordStopped; // 115's value, -1: none
    } callers[] = {
        {"plays its script", Plays, "", 4, "", {}, -1},
        {"digits that match", Digits, "1234#", 3, "FOUND", {{"Account", "1234"}}, -1},
        {"digits that do not match", Digits, "99#", 1, "NOMATCH", {{"Tried", "99"}}, -1},
        {"a recording kept", Records, "", -1, "", {}, -1},
        {"hangs up while the script plays", HangsUpPlaying, "", 5, "", {}, -1},
        // As the port's call events have it: a script waiting for digits is not reported.
        {"hangs up while digits are read", HangsUpInDigits, "12", -1, "", {}, -1},
        {"hangs up while recording", HangsUpRecording, "", -1, "", {}, 1},
        {"a recording kept after one cut short", Records, "", -1, "", {}, -1},
    };
    ASSERT_TRUE(hub.Start());
    TestClient client(hub.Port());
    ASSERT_TRUE(waitFor([&] { return client.connected(); }));
    client.send(RegisterRequest(1, "Site"));
    client.send(Request(3, 2)); // V1, device 2001, until the client goes
    ASSERT_TRUE(Has(WaitRecord(client, 2, R::PortAllocated), 2, R::PortAllocated));
    const std::string device = "V1";

    int32_t invoke = 10;
    size_t stopped = 0; // stop-phrase events (109) so far
    std::set<std::string> storedFiles;
    for (size_t i = 0; i < std::size(callers); ++i) {
        const Caller& c = callers[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(hub.Switch("log clear"), "ok");
        const std::string offered = hub.Switch("call incoming from=0100000" + std::to_string(i) + " to=2001");
        ASSERT_TRUE(offered.starts_with("ok ")) << offered;
        const std::string call = offered.substr(3);
        ASSERT_TRUE(WaitLogged("lineAnswer "));
        const std::string handle = Logged("lineAnswer ").front().substr(std::string("lineAnswer ").size());
        int32_t id = ++invoke;
        if (c.kind == Records || c.kind == HangsUpRecording) {
            // Asked for until the call is connected (a ringing call is refused); the prompt plays,
            // then the recording starts with its silence watch.
            ASSERT_TRUE(waitFor([&] {
                id = ++invoke;
                client.send(
                    EncodeVPPortRequest(voiceserver::TVPRequestCode::VPRecordPhraseRequest, id, device));
                waitFor([&] {
                    return Has(client.records(), id, R::Confirmation) ||
                           Has(client.records(), id, R::Failure);
                });
                return Has(client.records(), id, R::Confirmation);
            }));
            ASSERT_TRUE(WaitLogged("lineMonitorTones "));
            if (c.kind == Records) {
                ASSERT_EQ(hub.Switch("call digits " + call + " #"), "ok");
                // The review prompts end (109); "1" keeps the recording, and the store saves it.
                ASSERT_TRUE(waitFor([&] { return CountOf(client.records(), R::PhraseStopped) > stopped; }));
                ASSERT_EQ(hub.Switch("call digits " + call + " 1"), "ok");
                ASSERT_TRUE(Has(WaitRecord(client, id, R::PhraseRecording), id, R::PhraseRecording));
                client.send(
                    EncodeVPStorePhraseRequest(++invoke, device, std::string("Recorded by ") + c.name));
                const Outcome stored = OutcomeOf(WaitRecord(client, invoke, R::PhraseStored), invoke);
                ASSERT_EQ(stored.stored.size(), 9u) << stored.stored;
                const std::string file = stored.stored.substr(3) + ".wav";
                storedFiles.insert(file);
                EXPECT_GT(fs::file_size(hub.Folder("user") + file), 44u);
                auto db = platform::db::Connection::open(
                    platform::db::sqliteConnectionString(dir.file("root") + "/VHB.db"));
                platform::db::Statement q(db, "Select Phrase_Path from Phrases where Phrase_Unique_Ref = ?");
                q.bind(1, stored.stored);
                q.execute();
                ASSERT_TRUE(q.next());
                EXPECT_EQ(q.row().at(0).asText(), file);
            }
        } else {
            const std::string script = c.kind == Plays            ? "SCR000001"
                                       : c.kind == HangsUpPlaying ? "SCR000003"
                                                                  : "SCR000002";
            client.send(PlayScriptRequest(id, device, script));
            ASSERT_TRUE(Has(WaitRecord(client, id, R::ScriptPlaying), id, R::ScriptPlaying))
                << Seen(client, id) << hub.Switch("log");
            if (*c.digits) {
                ASSERT_TRUE(WaitLogged("lineMonitorDigits "));
                // The caller who hangs up while digits are read does so once the prompt has
                // ended and the port has taken each digit.
                if (c.kind == HangsUpInDigits)
                    ASSERT_TRUE(waitFor([&] { return TraceCount(kPlayEnded) >= TraceCount(kPlayStarted); }));
                const size_t seen = TraceCount(kDigitTaken);
                ASSERT_EQ(hub.Switch("call digits " + call + " " + c.digits), "ok");
                if (c.kind == HangsUpInDigits)
                    ASSERT_TRUE(
                        waitFor([&] { return TraceCount(kDigitTaken) >= seen + std::strlen(c.digits); }));
            }
            if (c.outcome != -1 && c.kind != HangsUpPlaying)
                WaitRecord(client, id, R::ScriptOutcome);
        }
        // The caller hangs up; the port ends its call and lets its handle go.
        ASSERT_EQ(hub.Switch("call drop " + call), "ok");
        EXPECT_TRUE(WaitLogged("lineDeallocateCall " + handle)) << hub.Switch("log");
        if (c.outcome != -1)
            WaitRecord(client, id, R::ScriptOutcome);
        if (c.recordStopped != -1)
            WaitRecord(client, id, R::RecordStopped);
        stopped = CountOf(client.records(), R::PhraseStopped);
        const Outcome o = OutcomeOf(client.records(), id);
        EXPECT_EQ(o.outcome, c.outcome);
        EXPECT_EQ(o.destination, c.destination);
        EXPECT_EQ(o.callData, c.callData);
        EXPECT_EQ(o.recordStopped, c.recordStopped);
    }
    // The recording cut short left no file beside the two stored ones.
    std::set<std::string> files;
    for (const auto& f : fs::directory_iterator(hub.Folder("user")))
        files.insert(f.path().filename().string());
    storedFiles.insert({"000001.wav", "000002.wav", "000003.wav"});
    EXPECT_EQ(files, storedFiles);
    hub.Stop();

    // Every line of the port's events from a caller's ring to its on-hook names that caller's call.
    const std::vector<std::string> trace = Trace();
    const std::regex callIdField(R"re("CallID: (-?\d+)")re");
    std::set<std::string> calls;
    for (size_t i = 0; i < std::size(callers); ++i) {
        SCOPED_TRACE(callers[i].name);
        const std::string cli = "\"CLI: 0100000" + std::to_string(i) + "\"";
        auto ring = std::find_if(trace.begin(), trace.end(), [&](const std::string& l) {
            return l.find("\"ET: CTVDEVICEEVENT_RINGINGIN\"") != std::string::npos &&
                   l.find(cli) != std::string::npos;
        });
        ASSERT_NE(ring, trace.end());
        std::smatch m;
        ASSERT_TRUE(std::regex_search(*ring, m, callIdField));
        const std::string own = m[1];
        EXPECT_TRUE(calls.insert(own).second) << own;
        auto onHook = std::find_if(ring, trace.end(), [&](const std::string& l) {
            return l.find("\"CTDevice Runtime Event\",\"ET: CTVDEVICEEVENT_ONHOOK\"") != std::string::npos &&
                   l.find("\"CallID: " + own + "\"") != std::string::npos;
        });
        ASSERT_NE(onHook, trace.end());
        for (auto l = ring; l != onHook; ++l)
            if (std::regex_search(*l, m, callIdField)) {
                EXPECT_EQ(m[1], own) << *l;
            }
    }
    for (const std::string& l : trace)
        EXPECT_EQ(l.find("Other Calls in list"), std::string::npos) << l;
    // The lookups' normal outcomes (a match no rule decided, digits not found) are trace lines
    // under LOOKUP, never errors.
    for (const std::string outcome : {"\"LOOKUP\",\"Lookup Found. No advanced match criteria met.\"",
                                      "\"LOOKUP\",\"No Lookup Found. LookupValue: \"99\"\""})
        EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                                [&](const std::string& l) { return l.find(outcome) != std::string::npos; }),
                  1)
            << outcome;
    for (const std::string& l : trace)
        if (l.find("Lookup Found") != std::string::npos)
            EXPECT_EQ(l.find("SERVER ERROR"), std::string::npos) << l;
}

// Caller A is served on V1 when caller B rings the same port, is answered (the port answers an
// offered call while busy) and hangs up. B's hang-up ends B's call alone: A's play goes on
// unreported until A's own hang-up, A's digits before and after B are read as one entry, and A's
// recording is kept and stored.
TEST_F(VoiceHubCallers, ACallerWhoRingsABusyPortAndHangsUpEndsOnlyItsOwnCall) {
    enum Kind { Plays, Digits, Records };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"A's script plays", Plays}, {"A types digits", Digits}, {"A records", Records}};
    {
        // A site's answer delay, within which the last step's next caller rings.
        platform::Registry reg(dir.file("root") + "/registry.txt");
        reg.openKey(std::string(voiceserver::kSettingsKey) + "\\Defaults", true);
        reg.writeDword("Answer Delay Miliseconds", 1500);
    }
    ASSERT_TRUE(hub.Start());
    TestClient client(hub.Port());
    ASSERT_TRUE(waitFor([&] { return client.connected(); }));
    client.send(RegisterRequest(1, "Site"));
    client.send(Request(3, 2)); // V1, device 2001, until the client goes
    ASSERT_TRUE(Has(WaitRecord(client, 2, R::PortAllocated), 2, R::PortAllocated));
    const std::string device = "V1";
    const std::string own = OwnAddress();
    constexpr const char* kOnHookRun = "\"CTDevice Runtime Event\",\"ET: CTVDEVICEEVENT_ONHOOK\"";

    int32_t invoke = 10;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Kind kind = cases[i].kind;
        ASSERT_EQ(hub.Switch("log clear"), "ok");
        const std::string offered = hub.Switch("call incoming from=0200000" + std::to_string(i) + " to=2001");
        ASSERT_TRUE(offered.starts_with("ok ")) << offered;
        const std::string a = offered.substr(3);
        ASSERT_TRUE(WaitLogged("lineAnswer "));
        const std::string handleA = Logged("lineAnswer ").front().substr(std::string("lineAnswer ").size());
        int32_t id = ++invoke;
        if (kind == Records) {
            ASSERT_TRUE(waitFor([&] {
                id = ++invoke;
                client.send(
                    EncodeVPPortRequest(voiceserver::TVPRequestCode::VPRecordPhraseRequest, id, device));
                waitFor([&] {
                    return Has(client.records(), id, R::Confirmation) ||
                           Has(client.records(), id, R::Failure);
                });
                return Has(client.records(), id, R::Confirmation);
            }));
            ASSERT_TRUE(WaitLogged("lineMonitorTones "));
        } else {
            client.send(PlayScriptRequest(id, device, kind == Plays ? "SCR000003" : "SCR000002"));
            ASSERT_TRUE(Has(WaitRecord(client, id, R::ScriptPlaying), id, R::ScriptPlaying))
                << Seen(client, id);
            if (kind == Digits) {
                ASSERT_TRUE(WaitLogged("lineMonitorDigits "));
                ASSERT_TRUE(waitFor([&] { return TraceCount(kPlayEnded) >= TraceCount(kPlayStarted); }));
                const size_t seen = TraceCount(kDigitTaken);
                ASSERT_EQ(hub.Switch("call digits " + a + " 12"), "ok");
                ASSERT_TRUE(waitFor([&] { return TraceCount(kDigitTaken) >= seen + 2; }));
            } else {
                ASSERT_TRUE(waitFor([&] { return TraceCount(kPlayStarted) > TraceCount(kPlayEnded); }));
            }
        }

        // B rings the busy port, is answered, and hangs up; the port's on-hook for B has run.
        const size_t onHooks = TraceCount(kOnHookRun);
        const std::string ringing = hub.Switch("call incoming from=0300000" + std::to_string(i) + " to=2001");
        ASSERT_TRUE(ringing.starts_with("ok ")) << ringing;
        const std::string b = ringing.substr(3);
        ASSERT_TRUE(waitFor([&] { return Logged("lineAnswer ").size() >= 2; })) << hub.Switch("log");
        const std::string handleB = Logged("lineAnswer ")[1].substr(std::string("lineAnswer ").size());
        ASSERT_EQ(hub.Switch("call drop " + b), "ok");
        ASSERT_TRUE(WaitLogged("lineDeallocateCall " + handleB)) << hub.Switch("log");
        ASSERT_TRUE(waitFor([&] { return TraceCount(kOnHookRun) > onHooks; }));
        // All the server sent before it read the ping came before the ping's answer.
        const auto pings = [&] {
            const std::vector<Record> rs = client.records();
            return std::count_if(rs.begin(), rs.end(), [](const Record& r) { return r.Code == 0; });
        };
        const auto pinged = pings();
        client.send(PingRequest(own, hub.Port()));
        ASSERT_TRUE(waitFor([&] { return pings() > pinged; }));
        EXPECT_EQ(OutcomeOf(client.records(), id).outcome, -1) << "nothing of A's script at B's hang-up";
        EXPECT_EQ(CountOf(client.records(), R::RecordStopped), 0u);

        Outcome expected;
        if (kind == Plays) {
            expected.outcome = 5; // stopped by A's own hang-up
        } else if (kind == Digits) {
            ASSERT_EQ(hub.Switch("call digits " + a + " 34#"), "ok");
            expected.outcome = 3;
            expected.destination = "FOUND";
            expected.callData = {{"Account", "1234"}};
            WaitRecord(client, id, R::ScriptOutcome);
        } else {
            const size_t stopped = CountOf(client.records(), R::PhraseStopped);
            ASSERT_EQ(hub.Switch("call digits " + a + " #"), "ok");
            ASSERT_TRUE(waitFor([&] { return CountOf(client.records(), R::PhraseStopped) > stopped; }))
                << Seen(client, id);
            ASSERT_EQ(hub.Switch("call digits " + a + " 1"), "ok");
            ASSERT_TRUE(Has(WaitRecord(client, id, R::PhraseRecording), id, R::PhraseRecording))
                << Seen(client, id);
            const int32_t store = ++invoke;
            client.send(EncodeVPStorePhraseRequest(store, device, "Recorded by A"));
            const Outcome stored = OutcomeOf(WaitRecord(client, store, R::PhraseStored), store);
            ASSERT_EQ(stored.stored.size(), 9u) << Seen(client, store);
            EXPECT_TRUE(fs::exists(hub.Folder("user") + stored.stored.substr(3) + ".wav"));
        }
        ASSERT_EQ(hub.Switch("call drop " + a), "ok");
        ASSERT_TRUE(WaitLogged("lineDeallocateCall " + handleA)) << hub.Switch("log");
        if (kind == Plays)
            WaitRecord(client, id, R::ScriptOutcome);
        const Outcome o = OutcomeOf(client.records(), id);
        EXPECT_EQ(o.outcome, expected.outcome);
        EXPECT_EQ(o.destination, expected.destination);
        EXPECT_EQ(o.callData, expected.callData);
        EXPECT_EQ(o.recordStopped, -1);
        // A's hang-up left the port free for the next case.
        ASSERT_TRUE(waitFor([&] { return TraceCount(kOnHookRun) > onHooks + 1; }));
    }

    // The next caller rings while the last one's on-hook waits out the answer delay: the port
    // takes the new call as its call, a normal step that the trace does not call an error.
    ASSERT_EQ(hub.Switch("log clear"), "ok");
    const std::string last = hub.Switch("call incoming from=04000000 to=2001");
    ASSERT_TRUE(last.starts_with("ok ")) << last;
    ASSERT_TRUE(WaitLogged("lineAnswer "));
    ASSERT_EQ(hub.Switch("call drop " + last.substr(3)), "ok");
    const std::string next = hub.Switch("call incoming from=04000001 to=2001");
    ASSERT_TRUE(next.starts_with("ok ")) << next;
    ASSERT_TRUE(waitFor([&] { return Logged("lineAnswer ").size() >= 2; })) << hub.Switch("log");
    ASSERT_TRUE(waitFor([&] { return TraceCount("Other Calls in list - resetting active call") > 0; }));
    for (const std::string& l : Trace())
        if (l.find("Other Calls in list") != std::string::npos)
            EXPECT_EQ(l.find("SERVER ERROR"), std::string::npos) << l;
    ASSERT_EQ(hub.Switch("call drop " + next.substr(3)), "ok");
}

// A script asked for while the call rings waits for its answer; the caller hangs up first. The
// client is told the play failed (102, no active call), and the start is withdrawn with it: the
// port is idle when the next caller rings, plays nothing that caller's client did not ask for, and
// plays the script asked for next.
TEST_F(VoiceHubCallers, AScriptWaitingForACallerWhoHangsUpIsWithdrawnWithItsFailure) {
    {
        // Long enough for the play to be asked for and the caller to go before the answer.
        platform::Registry reg(dir.file("root") + "/registry.txt");
        reg.openKey(std::string(voiceserver::kSettingsKey) + "\\Defaults", true);
        reg.writeDword("Answer Delay Miliseconds", 4000);
    }
    ASSERT_TRUE(hub.Start());
    TestClient client(hub.Port());
    ASSERT_TRUE(waitFor([&] { return client.connected(); }));
    client.send(RegisterRequest(1, "Site"));
    client.send(Request(3, 2)); // V1, device 2001
    ASSERT_TRUE(Has(WaitRecord(client, 2, R::PortAllocated), 2, R::PortAllocated));
    // The trace lines of the port's runtime event `event` for the call the port took from `cli`.
    const auto runtimeLines = [&](const std::string& event, const std::string& cli) {
        std::vector<std::string> found;
        std::string call;
        for (const std::string& l : Trace()) {
            if (call.empty() && l.find("\"ET: CTVDEVICEEVENT_RINGINGIN\"") != std::string::npos &&
                l.find("\"CLI: " + cli + "\"") != std::string::npos) {
                const size_t at = l.find("\"CallID: ");
                if (at != std::string::npos)
                    call = l.substr(at, l.find('"', at + 1) - at + 1);
            } else if (!call.empty() && l.find(call) != std::string::npos &&
                       l.find("\"CTDevice Runtime Event\",\"ET: CTVDEVICEEVENT_" + event + "\"") !=
                           std::string::npos) {
                found.push_back(l);
            }
        }
        return found;
    };

    ASSERT_EQ(hub.Switch("log clear"), "ok");
    const std::string first = hub.Switch("call incoming from=05000000 to=2001");
    ASSERT_TRUE(first.starts_with("ok ")) << first;
    ASSERT_TRUE(waitFor([&] { return TraceCount("\"CLI: 05000000\"") > 0; }));
    client.send(PlayScriptRequest(10, "V1", "SCR000001"));
    ASSERT_EQ(hub.Switch("call drop " + first.substr(3)), "ok");
    Answered(client, 10, R::Failure);
    ASSERT_TRUE(Logged("lineAnswer ").empty()) << "the caller went after the answer: " << hub.Switch("log");
    EXPECT_EQ(FailureReason(client, 10), static_cast<int32_t>(voiceserver::TVPFailReason::NoActiveCall));

    const std::string next = hub.Switch("call incoming from=05000001 to=2001");
    ASSERT_TRUE(next.starts_with("ok ")) << next;
    ASSERT_TRUE(waitFor([&] { return !runtimeLines("RINGINGIN", "05000001").empty(); })) << Seen(client, 10);
    const std::string ring = runtimeLines("RINGINGIN", "05000001").front();
    for (const char* idle :
         {"\"PortState: psIdle\"", "\"Voice State: vsIdle\"", "\"NextVoiceStatus: nvsIdle\""})
        EXPECT_NE(ring.find(idle), std::string::npos) << "the port is idle at the next ring: " << ring;
    ASSERT_TRUE(waitFor([&] { return !runtimeLines("CONNECTED", "05000001").empty(); })) << Seen(client, 10);
    client.send(PlayScriptRequest(11, "V1", "SCR000001"));
    EXPECT_EQ(OutcomeOf(WaitRecord(client, 11, R::ScriptOutcome), 11).outcome, 4) << Seen(client, 11);
    // One play in all, the one asked for; every record answers a request of the client, the
    // withdrawn play's once.
    EXPECT_EQ(TraceCount(kPlayStarted), 1u);
    const std::vector<Record> records = client.records();
    for (const Record& r : records)
        EXPECT_TRUE(r.Invoke >= 1 && r.Invoke <= 11) << r.Code << " for " << r.Invoke;
    EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const Record& r) { return r.Invoke == 10; }),
              1);
}

// A store killed inside its write, and one killed after its file and before its row, left their
// files in the folders; the program's next start removes them and keeps the stored objects'.
TEST_F(VoiceHubCallers, TheStartRemovesWhatKilledStoresLeft) {
    const std::string user = hub.Folder("user"), scripts = hub.Folder("scripts");
    const auto wave = [](const std::string& file, size_t samples) {
        platform::writeWaveFile(file, platform::WaveFormat::pcm(1, 8000, 8), std::string(samples, 'w'));
    };
    ASSERT_TRUE(platform::testing::crashesMidWrite([&] { wave(user + "000006.wav", 100000); }, 4096));
    const pid_t child = ::fork();
    if (child == 0) {
        wave(user + "000013.wav", 100);
        ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_TRUE(child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status));
    std::ofstream(scripts + "000004.scp") << "[SCRIPT DETAILS]\r\n";
    const auto names = [](const std::string& folder) {
        std::set<std::string> found;
        for (const auto& f : fs::directory_iterator(folder))
            found.insert(f.path().filename().string());
        return found;
    };
    ASSERT_EQ(names(user).size(), 5u);
    ASSERT_TRUE(hub.Start());
    EXPECT_EQ(names(user), (std::set<std::string>{"000001.wav", "000002.wav", "000003.wav"}));
    EXPECT_EQ(names(scripts), (std::set<std::string>{"000001.scp", "000002.scp", "000003.scp"}));
    // Each removal is a line of the database's trace layer, a normal outcome and no server error.
    std::vector<std::string> removals;
    for (const std::string& l : Trace())
        if (l.find("a store ended before its row") != std::string::npos)
            removals.push_back(l);
    EXPECT_EQ(removals.size(), 2u);
    for (const std::string& l : removals) {
        EXPECT_NE(l.find("->\"DATABASE\"\",\"DT: "), std::string::npos) << l;
        EXPECT_EQ(l.find("SERVER ERROR"), std::string::npos) << l;
    }
}

// A store of a script or of a phrase, its server killed at each point of the store and started
// again: the script or phrase is there whole (its row and its file) or not at all, no temporary
// file is left, and the site's own scripts and phrases are kept. A script rewritten and killed
// before its rename keeps its old file. No client was told of a store that was killed.
TEST_F(VoiceHubCallers, AStoreKilledAtAnyPointLeavesItWholeOrNothing) {
    const std::string scriptsFolder = hub.Folder("scripts"), user = hub.Folder("user");
    const std::string database = dir.file("root") + "/VHB.db";
    const auto names = [](const std::string& folder) {
        std::set<std::string> found;
        for (const auto& f : fs::directory_iterator(folder))
            found.insert(f.path().filename().string());
        return found;
    };
    const auto column = [&](const char* sql) {
        auto db = platform::db::Connection::open(platform::db::sqliteConnectionString(database));
        platform::db::Statement q(db, sql);
        q.execute();
        std::vector<std::string> values;
        while (q.next())
            values.push_back(q.row().at(0).asText());
        return values;
    };
    const auto text = [](const std::string& file) {
        std::stringstream s;
        s << std::ifstream(file).rdbuf();
        return s.str();
    };
    const std::string siteScript = text(scriptsFolder + "000001.scp");
    enum Store { Script, Rewrite, Phrase };
    const struct {
        Store store;
        const char* point;
        bool fileSubject; // the point is named by the file's name, else by the routine's
        bool kept;
    } rounds[] = {
        {Script, "entry:StoreScript", false, false},
        {Script, "file:StoreScript", false, false},
        {Script, "write", true, false},
        {Script, "rename", true, false},
        {Script, "row:UpdateScript", false, false},
        {Script, "commit:UpdateScript", false, false},
        {Script, "reply:StoreScript", false, true},
        {Rewrite, "rename", true, true},
        {Phrase, "write", true, false},
        {Phrase, "rename", true, false},
        {Phrase, "row:UpdatePhrase", false, false},
    };
    int number = 10;
    for (const auto& round : rounds) {
        // The number the store's file takes: the client's reference for a script, the next one the
        // database draws for a phrase.
        std::string n;
        if (round.store == Phrase) {
            char drawn[16];
            std::snprintf(drawn, sizeof drawn, "%06lld",
                          std::stoll(column("Select Phrase_Unique from Unique_Numbers").at(0)) + 1);
            n = drawn;
        } else {
            n = round.store == Rewrite ? "000001" : "0000" + std::to_string(number++);
        }
        const std::string file = n + (round.store == Phrase ? ".wav" : ".scp");
        const std::string point = round.fileSubject ? std::string(round.point) + ":" + file : round.point;
        SCOPED_TRACE(point);
        ASSERT_TRUE(hub.Start({{"CALLPLEXA_KILL_AT", point}}));
        {
            TestClient client(hub.Port());
            ASSERT_TRUE(waitFor([&] { return client.connected(); }));
            client.send(RegisterRequest(1, "Site"));
            int32_t invoke = 10;
            if (round.store == Phrase) {
                client.send(Request(3, 2));
                ASSERT_TRUE(Has(WaitRecord(client, 2, R::PortAllocated), 2, R::PortAllocated));
                ASSERT_EQ(hub.Switch("log clear"), "ok");
                const std::string offered = hub.Switch("call incoming from=01000009 to=2001");
                ASSERT_TRUE(offered.starts_with("ok ")) << offered;
                const std::string call = offered.substr(3);
                ASSERT_TRUE(WaitLogged("lineAnswer "));
                int32_t id = 0;
                ASSERT_TRUE(waitFor([&] {
                    id = ++invoke;
                    client.send(
                        EncodeVPPortRequest(voiceserver::TVPRequestCode::VPRecordPhraseRequest, id, "V1"));
                    waitFor([&] {
                        return Has(client.records(), id, R::Confirmation) ||
                               Has(client.records(), id, R::Failure);
                    });
                    return Has(client.records(), id, R::Confirmation);
                }));
                ASSERT_TRUE(WaitLogged("lineMonitorTones "));
                ASSERT_EQ(hub.Switch("call digits " + call + " #"), "ok");
                ASSERT_TRUE(waitFor([&] { return CountOf(client.records(), R::PhraseStopped) > 0; }));
                ASSERT_EQ(hub.Switch("call digits " + call + " 1"), "ok");
                ASSERT_TRUE(Has(WaitRecord(client, id, R::PhraseRecording), id, R::PhraseRecording));
                client.send(EncodeVPStorePhraseRequest(++invoke, "V1", "Killed"));
            } else {
                client.send(EncodeVPStoreScriptRequest(++invoke, "Killed", "SCR" + n, scriptsFolder,
                                                       PlayScript("MSG000002")));
            }
            ASSERT_TRUE(hub.Killed(30000));
            EXPECT_EQ(CountOf(client.records(), R::ScriptStored) + CountOf(client.records(), R::PhraseStored),
                      0u);
        }
        ASSERT_TRUE(hub.Start());
        hub.Stop();

        // Each row has its file and each file its row, and nothing else lies there.
        std::set<std::string> scripts, phrases;
        for (const std::string& ref : column("Select Script_Unique_Ref from Scripts"))
            scripts.insert(ref.substr(3) + ".scp");
        for (const std::string& path : column("Select Phrase_Path from Phrases"))
            phrases.insert(path);
        EXPECT_EQ(names(scriptsFolder), scripts);
        EXPECT_EQ(names(user), phrases);
        for (const char* own : {"000001", "000002", "000003"}) {
            EXPECT_TRUE(scripts.count(own + std::string(".scp"))) << own;
            EXPECT_TRUE(phrases.count(own + std::string(".wav"))) << own;
        }
        EXPECT_EQ((round.store == Phrase ? phrases : scripts).count(file), round.kept ? 1u : 0u);
        EXPECT_EQ(text(scriptsFolder + "000001.scp"), siteScript);
    }
}

// Root installs the server for another account as the README does (CALLPLEXA_SERVICE_USER=nobody)
// on a root it made, with its folders and their files root's: the install gives that account the
// folders its settings name and what is in them. Started from its unit alone, as a manager starts
// it where systemd does not run, and by hand by root, it runs as that account and serves its voice
// ports on the switch the install was given; a caller's recording is stored as a phrase, and a
// new script is stored and plays on the next call; what it stored is that account's.
TEST_F(VoiceHubCallers, InstalledForAnotherAccountItServesAndStores) {
    const struct passwd* account = InstallsForAnotherAccount();
    if (!account)
        GTEST_SKIP() << "needs root, and an account \"nobody\" that can run " << VOICEHUB_PROGRAM;
    using platform::testing::ownerOf;
    const uid_t nobody = account->pw_uid;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    std::string said;
    ASSERT_TRUE(hub.Install("nobody", dir.file("host"), said)) << said;
    EXPECT_EQ(said, "");
    for (const char* sub : {"user", "system", "scripts", "prompts"}) {
        EXPECT_EQ(ownerOf(hub.Folder(sub)), nobody) << sub;
        for (const auto& f : fs::directory_iterator(hub.Folder(sub)))
            EXPECT_EQ(ownerOf(f.path()), nobody) << f.path();
    }
    int32_t invoke = 10;
    int script = 20;
    for (const bool fromUnit : {true, false}) {
        SCOPED_TRACE(fromUnit ? "started from its unit" : "started by hand by root");
        ASSERT_TRUE(fromUnit ? hub.StartFromUnit() : hub.Start()) << ServiceLog();
        EXPECT_EQ(ownerOf("/proc/" + std::to_string(hub.Pid())), nobody);
        TestClient client(hub.Port());
        ASSERT_TRUE(waitFor([&] { return client.connected(); }));
        client.send(RegisterRequest(1, "Site"));
        client.send(Request(3, 2)); // V1, device 2001, until the client goes
        ASSERT_TRUE(Has(WaitRecord(client, 2, R::PortAllocated), 2, R::PortAllocated));

        const std::string call = Ring("01000001");
        const int32_t store = RecordAndStore(client, invoke, call);
        const Outcome stored = OutcomeOf(client.records(), store);
        ASSERT_EQ(stored.stored.size(), 9u) << Seen(client, store) << ServiceLog();
        EXPECT_EQ(ownerOf(hub.Folder("user") + stored.stored.substr(3) + ".wav"), nobody);
        ASSERT_EQ(hub.Switch("call drop " + call), "ok");

        const std::string ref = "SCR0000" + std::to_string(++script);
        client.send(EncodeVPStoreScriptRequest(++invoke, "Installed", ref, hub.Folder("scripts"),
                                               PlayScript("MSG000001")));
        Answered(client, invoke, R::ScriptStored);
        ASSERT_TRUE(Has(client.records(), invoke, R::ScriptStored)) << Seen(client, invoke) << ServiceLog();
        EXPECT_EQ(ownerOf(hub.Folder("scripts") + ref.substr(3) + ".scp"), nobody);
        // The next caller hears it to its end.
        const std::string next = Ring("01000002");
        const int32_t play = ++invoke;
        client.send(PlayScriptRequest(play, "V1", ref));
        EXPECT_EQ(OutcomeOf(WaitRecord(client, play, R::ScriptOutcome), play).outcome, 4)
            << Seen(client, play);
        ASSERT_EQ(hub.Switch("call drop " + next), "ok");
        hub.Stop();
    }
}

// The same install with the folders of its recordings and of its scripts taken back by root: the
// start says on standard error and in the service log that the account cannot write them; a store
// there is refused as before (102, reason 0), and the service log names its file and the system's
// reason.
TEST_F(VoiceHubCallers, AStoreItsAccountCannotWriteIsNamedInTheServiceLog) {
    if (!InstallsForAnotherAccount())
        GTEST_SKIP() << "needs root, and an account \"nobody\" that can run " << VOICEHUB_PROGRAM;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    std::string said;
    ASSERT_TRUE(hub.Install("nobody", dir.file("host"), said)) << said;
    for (const char* sub : {"user", "scripts"})
        ASSERT_EQ(::chown(hub.Folder(sub).c_str(), 0, 0), 0);
    const std::string errors = dir.file("errors.txt");
    ASSERT_TRUE(hub.Start({}, errors));
    std::stringstream text;
    text << std::ifstream(errors).rdbuf();
    const std::pair<const char*, const char*> refused[] = {{"User Phrases Location", "user"},
                                                           {"Scripts Location", "scripts"}};
    for (const auto& [setting, sub] : refused) {
        const std::string line = std::string("the folder of \"") + setting + "\" (" + hub.Folder(sub) +
                                 ") cannot be written by nobody: Permission denied; what is stored there is "
                                 "refused until it can be";
        EXPECT_NE(text.str().find("voicehub: " + line + "\n"), std::string::npos) << text.str();
        EXPECT_NE(ServiceLog().find(": - " + line + " \n"), std::string::npos) << ServiceLog();
    }
    EXPECT_EQ(text.str().find("System Phrases Location"), std::string::npos) << text.str();

    TestClient client(hub.Port());
    ASSERT_TRUE(waitFor([&] { return client.connected(); }));
    client.send(RegisterRequest(1, "Site"));
    client.send(Request(3, 2));
    ASSERT_TRUE(Has(WaitRecord(client, 2, R::PortAllocated), 2, R::PortAllocated));
    int32_t invoke = 10;
    client.send(EncodeVPStoreScriptRequest(++invoke, "Refused", "SCR000030", hub.Folder("scripts"),
                                           PlayScript("MSG000001")));
    Answered(client, invoke, R::ScriptStored);
    EXPECT_EQ(FailureReason(client, invoke), 0) << Seen(client, invoke);
    const std::string call = Ring("01000003");
    const int32_t store = RecordAndStore(client, invoke, call);
    EXPECT_EQ(FailureReason(client, store), 0) << Seen(client, store);
    ASSERT_EQ(hub.Switch("call drop " + call), "ok");
    hub.Stop();

    const std::string log = ServiceLog();
    EXPECT_NE(log.find(": - Unable to write the script file of \"SCR000030\": cannot write " +
                       hub.Folder("scripts") + "000030.scp: Permission denied. \n"),
              std::string::npos)
        << log;
    EXPECT_EQ(PhraseStoresRefused(log, "cannot write "), 1u) << log;
}

// The same install with its folder of recordings closed to its account (mode 000): a script whose
// message lies there, and that message, fail at once (102, as for a missing file) and the trace and
// the service log name the file and the system's reason; a recording stored there is refused, and
// the service log says that its folder cannot be opened, not that its file lies outside it.
TEST_F(VoiceHubCallers, APhraseFolderItsAccountCannotOpenIsNamedAndItsPlaysFail) {
    if (!InstallsForAnotherAccount())
        GTEST_SKIP() << "needs root, and an account \"nobody\" that can run " << VOICEHUB_PROGRAM;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    std::string said;
    ASSERT_TRUE(hub.Install("nobody", dir.file("host"), said)) << said;
    ASSERT_EQ(::chmod(hub.Folder("user").c_str(), 0), 0);
    ASSERT_TRUE(hub.Start());
    TestClient client(hub.Port());
    ASSERT_TRUE(waitFor([&] { return client.connected(); }));
    client.send(RegisterRequest(1, "Site"));
    client.send(Request(3, 2));
    ASSERT_TRUE(Has(WaitRecord(client, 2, R::PortAllocated), 2, R::PortAllocated));
    const std::string closed = ": Permission denied.";
    const std::string file = hub.Folder("user") + "000001.wav";
    const std::string call = Ring("01000004");
    const struct {
        const char* request;
        std::string bytes;
        std::string named; // the line of the service log
    } plays[] = {
        {"play script", PlayScriptRequest(20, "V1", "SCR000001"),
         "Play Script Runtime Event. Invalid phrase. Phrase \"PHS000001\": cannot open the folder of " +
             file + closed},
        {"play message", PlayMessageRequest(21, "V1", "MSG000001"),
         "Unable to play message \"MSG000001\": phrase \"PHS000001\": cannot open the folder of " + file +
             closed},
    };
    int32_t invoke = 20;
    for (const auto& play : plays) {
        SCOPED_TRACE(play.request);
        const int32_t id = invoke++;
        client.send(play.bytes);
        ASSERT_TRUE(waitFor([&] { return Has(client.records(), id, R::Failure); })) << Seen(client, id);
        EXPECT_FALSE(Has(client.records(), id, R::ScriptOutcome)) << Seen(client, id);
        EXPECT_NE(ServiceLog().find(": - " + play.named + " \n"), std::string::npos) << ServiceLog();
        EXPECT_EQ(TraceCount(play.named), 1u) << Seen(client, id);
    }
    ASSERT_EQ(hub.Switch("call drop " + call), "ok");

    const std::string next = Ring("01000005");
    const int32_t store = RecordAndStore(client, invoke, next);
    EXPECT_EQ(FailureReason(client, store), 0) << Seen(client, store);
    ASSERT_EQ(hub.Switch("call drop " + next), "ok");
    hub.Stop();
    const std::string log = ServiceLog();
    EXPECT_EQ(log.find("outside its folder"), std::string::npos) << log;
    EXPECT_EQ(PhraseStoresRefused(log, "cannot open the folder of "), 1u) << log;
}

// Script files that cannot be loaded: empty, cut short, a FIFO, over the bound of a script file,
// and (run by an account other than root) one its account cannot read. Each play is refused as
// before (102, reason 30), and the trace and the service log name the file and why.
TEST_F(VoiceHubCallers, AScriptFileThatCannotBeLoadedIsNamedWithItsReason) {
    const bool otherAccount = InstallsForAnotherAccount() != nullptr;
    const std::string scripts = hub.Folder("scripts");
    const std::string tooLarge(voiceserver::kMaxScriptFileSize + 1, 'x');
    const struct {
        const char* number;
        std::function<void(const std::string&)> make;
        std::string why;
        bool otherAccountOnly;
    } cases[] = {
        {"000011", [](const std::string& f) { std::ofstream{f}; }, "is no script: it is empty", false},
        {"000012", [](const std::string& f) { std::ofstream{f} << "[SCRIPT DETAILS]\r\nStarting Box=W\r\n"; },
         "is no script: it ends before its [END] line", false},
        {"000013",
         [](const std::string& f) {
             ASSERT_TRUE(::mkfifo(f.c_str(), 0600) == 0 && ::chmod(f.c_str(), 0666) == 0);
         },
         "not a regular file (a FIFO, socket or device, or a file with a second name), so it is not opened",
         false},
        {"000014", [&](const std::string& f) { std::ofstream{f} << tooLarge; },
         "it is larger than the 4194304 bytes a script file may have", false},
        {"000015",
         [](const std::string& f) { std::ofstream{f} << "[SCRIPT DETAILS]\r\nStarting Box=W\r\n[END]\r\n"; },
         "Permission denied", true},
    };
    {
        auto db = platform::db::Connection::open(
            platform::db::sqliteConnectionString(dir.file("root") + "/VHB.db"));
        for (const auto& c : cases)
            db.execute("Insert into Scripts values (?, 'Unloadable', ?)",
                       {std::string("SCR") + c.number, scripts});
    }
    for (const auto& c : cases)
        c.make(scripts + c.number + ".scp");
    // The install gives the account the files; then one is taken from it.
    if (otherAccount) {
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        std::string said;
        ASSERT_TRUE(hub.Install("nobody", dir.file("host"), said)) << said;
        ASSERT_EQ(::chmod((scripts + "000015.scp").c_str(), 0), 0);
    }
    ASSERT_TRUE(hub.Start());
    TestClient client(hub.Port());
    ASSERT_TRUE(waitFor([&] { return client.connected(); }));
    client.send(RegisterRequest(1, "Site"));
    client.send(Request(3, 2));
    ASSERT_TRUE(Has(WaitRecord(client, 2, R::PortAllocated), 2, R::PortAllocated));
    const std::string call = Ring("01000006");
    int32_t invoke = 20;
    for (const auto& c : cases) {
        if (c.otherAccountOnly && !otherAccount)
            continue;
        const std::string ref = std::string("SCR") + c.number;
        SCOPED_TRACE(ref);
        const int32_t id = ++invoke;
        client.send(PlayScriptRequest(id, "V1", ref));
        ASSERT_TRUE(waitFor([&] { return Has(client.records(), id, R::Failure); })) << Seen(client, id);
        EXPECT_EQ(FailureReason(client, id), 30);
        const std::string file = scripts + c.number + ".scp";
        const std::string line =
            "Unable to load the script file of \"" + ref +
            "\": " + (c.why.starts_with("is no script") ? file + " " : "cannot read " + file + ": ") + c.why +
            ".";
        EXPECT_NE(ServiceLog().find(": - " + line + " \n"), std::string::npos) << line << "\n"
                                                                               << ServiceLog();
        EXPECT_EQ(TraceCount(line), 1u) << line << "\n" << Seen(client, id);
    }
    ASSERT_EQ(hub.Switch("call drop " + call), "ok");
}

// The same install with its data root made read-only after a run (the database file itself still
// its account's): the start says on standard error and in the service log that the database's
// folder cannot be written, which every store needs for SQLite's journal.
TEST_F(VoiceHubCallers, ADatabaseFolderItsAccountCannotWriteIsSaidAtTheStart) {
    if (!InstallsForAnotherAccount())
        GTEST_SKIP() << "needs root, and an account \"nobody\" that can run " << VOICEHUB_PROGRAM;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    std::string said;
    ASSERT_TRUE(hub.Install("nobody", dir.file("host"), said)) << said;
    ASSERT_TRUE(hub.Start());
    hub.Stop();
    const std::string root = dir.file("root");
    ASSERT_EQ(::chmod(root.c_str(), 0555), 0);
    const std::string errors = dir.file("errors.txt");
    ASSERT_TRUE(hub.Start({}, errors));
    hub.Stop();
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    std::stringstream text;
    text << std::ifstream(errors).rdbuf();
    const std::string line =
        "the folder of the database VHB.db (" + root +
        ") cannot be written by nobody: Permission denied; SQLite keeps the journal of every "
        "change there, so every store is refused until it can be";
    EXPECT_NE(text.str().find("voicehub: " + line + "\n"), std::string::npos) << text.str();
    EXPECT_NE(ServiceLog().find(": - " + line + " \n"), std::string::npos) << ServiceLog();
    // Its store folders are still its own, and are not named.
    EXPECT_EQ(text.str().find("Location"), std::string::npos) << text.str();
}
