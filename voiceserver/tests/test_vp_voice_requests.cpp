// Phrase, message and script requests over the voice-processing connection, against the running
// voice server on the simulated switch: what the client gets back, what the caller hears, and the
// files and rows left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/riff.h"
#include "platform/tapi_control.h"
#include "platform/wave.h"
#include "voiceserver/common/general_procedures.h"
#include "voiceserver/engine/vp_requests.h"
#include "vp_session_fixture.h"

using namespace voiceserver;
using namespace voicehub_testing;

namespace {

namespace fs = std::filesystem;

// These rules are plain functions, so no server is started. The exact strings matter: the playing
// test below registers a system phrase under "21st" and expects position 21 to find it.
TEST(VoiceRequestRules, ValuePhraseNames) {
    // 11, 12 and 13 stand beside 21, 22 and 53 because a rule that looked only at the last digit
    // would give the teens "st", "nd" and "rd".
    const std::pair<int32_t, const char*> positions[] = {
        {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"}, {12, "12th"},
        {13, "13th"}, {21, "21st"}, {22, "22nd"}, {53, "53rd"}, {61, "61th"}, {101, "101th"}};
    for (const auto& [n, name] : positions)
        EXPECT_EQ(QueuePositionName(n), name) << n;
    // Whole minutes, rounded down and capped at 30: 119 s gives 1, 1799 s gives 29, and 3600 s
    // gives 30 rather than 60. With `played` set a result of 0 is raised to 1, so 30 s gives 1
    // when played and 0 otherwise.
    const struct {
        int32_t seconds;
        bool played;
        int32_t minutes;
    } waits[] = {{30, true, 1},  {30, false, 0},   {60, true, 1},    {119, false, 1},
                 {120, true, 2}, {1799, true, 29}, {3600, true, 30}, {3600, false, 30}};
    for (const auto& w : waits)
        EXPECT_EQ(EstimatedMinutes(w.seconds, w.played), w.minutes) << w.seconds << " " << w.played;
}

TEST(VoiceRequestRules, OnlyPlainNamesReachAFolder) {
    // The test never creates this folder. An accepted name must yield a path without the file
    // having to exist.
    const std::string folder = (fs::temp_directory_path() / "plainnames").string() + "/";
    // Besides both kinds of slash, a colon, a line break and ".." at any place make a name
    // unacceptable, so even "x..y" is refused. PlainFileName and FolderFile must agree on each
    // name.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "C:x", "x..y", "..wav", "a\nb"}) {
        EXPECT_FALSE(PlainFileName(bad)) << bad;
        EXPECT_FALSE(FolderFile(folder, bad)) << bad;
    }
    // A space or a single leading dot is no reason to refuse a name; only the doubled dot is.
    for (const char* good : {"000042.wav", "StopRcrd.wav", "a b.wav", ".hidden"}) {
        EXPECT_TRUE(PlainFileName(good)) << good;
        const auto file = FolderFile(folder, good);
        ASSERT_TRUE(file) << good;
        EXPECT_EQ(file->filename().string(), good);
    }
}

// Reads a text field of a record at byte `at`. `room` counts the terminator, so at most room - 1
// characters come back: a field of 10 holds a 9-character reference such as "PHR000042".
std::string Field(const std::string& bytes, size_t at, size_t room) {
    std::string text;
    serverlink::TRecordReader(bytes).text(at, room, room - 1, text);
    return text;
}

// Gives each test its own phrase and script folders below the temporary directory, and the steps
// the tests share: connecting a caller, waiting for a record, capturing the sound and reading the
// database.
class VPVoiceRequestTest : public VPSessionTest {
protected:
    // Runs before the test body calls Start(), so the folders and settings are in place when the
    // server comes up. A test that needs further settings writes them before Start() as well.
    VPVoiceRequestTest() {
        for (const char* sub : {"prompts", "user", "system", "scripts"})
            fs::create_directories(folder(sub));
        reg->writeString("Default Phrases Location", folder("prompts"));
        reg->writeString("User Phrases Location", folder("user"));
        reg->writeString("System Phrases Location", folder("system"));
        reg->writeString("Scripts Location", folder("scripts"));
        reg->writeString("Port Allocation", kTerminalAllocation); // V1, device 2001, each time
    }
    // The trailing slash is part of the result, since callers append bare file names to it.
    std::string folder(const std::string& sub) const { return dir.path() + "/" + sub + "/"; }
    // One byte per sample at 8000 samples a second, so 400 samples last 50 ms. A failed assertion
    // here only leaves this helper; the calling test runs on.
    static void wave(const std::string& file, const std::string& samples) {
        ASSERT_TRUE(platform::writeWaveFile(file, platform::WaveFormat::pcm(1, 8000, 8), samples).ok())
            << file;
    }
    // Registers, allocates V1 and has a caller's call answered on it; the switch's call ID.
    int ConnectedCaller(TestClient*& client) {
        // `client` is set through the reference because the return value is already taken by the
        // call ID. The checks are EXPECT, not ASSERT, because a fatal assertion cannot be used in
        // a function that returns a value.
        client = &Registered("Admin");
        EXPECT_EQ(Codes(Ask(*client, Request(3, 1), 1)), (std::vector<int32_t>{101}));
        const int call = tapisim_incoming_call("0123", "2001", 0);
        EXPECT_GE(call, 0);
        // Returns once the call has reached the connected event, so a test can play or record at
        // once. After 3000 ms without it the check fails, but the call ID is still returned.
        EXPECT_TRUE(advanceUntil([&] { return ActiveCallEvent("2001") == 16u; }, 3000));
        return call;
    }
    // Looks the port up by its device number, not by the name "V1". It touches the engine's data,
    // so call it inside engineValue.
    TVPort& v1() { return *db().VoicePorts.Port(db().VoicePorts.Find("2001")); }
    // Waits until the client has a record of `code`; all records so far.
    std::vector<Record> WaitFor(TestClient& c, int32_t code, uint64_t maxMs = 5000) {
        // The outcome of the wait is ignored on purpose: after a timeout the caller compares the
        // records that did arrive, and its failure message shows them. Clear the client first, or
        // an older record with the same code ends the wait at once.
        advanceUntil(
            [&] {
                const std::vector<Record> rs = c.records();
                return std::any_of(rs.begin(), rs.end(), [&](const Record& x) { return x.Code == code; });
            },
            maxMs);
        return c.records();
    }
    std::shared_ptr<platform::WaveCapture> heard() {
        auto& devices = platform::WaveDevices::system();
        return devices.capture(*devices.deviceForLine(platform::WaveDirection::Out, 0));
    }
    // Opens a connection of its own to the database file, so it checks what was really written and
    // not the engine's lists in memory. Only the first column of each row is returned.
    std::vector<std::string> Rows(const std::string& sql) {
        auto c = platform::db::Connection::open(platform::db::sqliteConnectionString(dir.file("VHB.db")));
        platform::db::Statement st(c, sql);
        st.execute();
        std::vector<std::string> rows;
        while (st.next())
            rows.push_back(st.row().at(0).asText());
        return rows;
    }
};

std::string StorePhrase(int32_t invoke, const std::string& device, const std::string& description) {
    return EncodeVPStorePhraseRequest(invoke, device, description);
}

// Builds the 64-byte record by hand: code at 0, invoke number at 4, device in bytes 12 to 52,
// reference in bytes 53 to 62. The device field has 41 bytes, and 12 + 41 = 53 is where the
// reference starts.
std::string DeviceAndRef(int32_t code, int32_t invoke, const std::string& device, const std::string& ref) {
    TRecordWriter w(64);
    w.i32(0, code);
    w.i32(4, invoke);
    w.text(12, 41, 40, device);
    w.text(53, 10, 9, ref);
    return w.take();
}

std::string RefOnly(int32_t code, int32_t invoke, const std::string& ref) {
    return EncodeVPReferenceRequest(static_cast<TVPRequestCode>(code), invoke, ref);
}

// Record, store, load, play, clear, delete: the recording becomes "<6 digits>.wav" of the user
// phrases folder, a wave file that sox reads back to the samples the caller spoke.
TEST_F(VPVoiceRequestTest, ARecordedPhraseIsStoredPlayedAndDeleted) {
    wave(folder("prompts") + "StopRcrd.wav", std::string(400, 'p'));
    Start();
    TestClient* c = nullptr;
    const int call = ConnectedCaller(c);
    // 20000 samples are 2.5 s of speech, longer than the recording made below. The values run from
    // 32 to 231 and none repeats within 200 samples, so a recording that began a few samples late
    // or lost some would not match.
    std::string spoken(20000, '\0');
    for (size_t i = 0; i < spoken.size(); ++i)
        spoken[i] = static_cast<char>(0x20 + (i * 7) % 200);
    auto& devices = platform::WaveDevices::system();
    ASSERT_TRUE(devices.setSource(*devices.deviceForLine(platform::WaveDirection::In, 0),
                                  platform::makeBytesSource(spoken)));
    // The pointer is fetched once, but the port's state is read through engineValue each time,
    // because the engine changes it while the test waits.
    TVPort* port = engineValue([&] { return &v1(); });

    // Storing with nothing recorded and nothing loaded would make a phrase without a file.
    std::vector<Record> r = Ask(*c, StorePhrase(2, "V1", "Nothing"), 1);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{102}));
    EXPECT_EQ(r[0].Value, 20);
    EXPECT_TRUE(Rows("Select Phrase_Unique_Ref from Phrases").empty());

    // The prompt plays, then the recording runs until the caller's "#".
    ASSERT_EQ(Codes(Ask(*c, Request(8, 3, 56, "V1"), 1)), (std::vector<int32_t>{100}));
    // The confirmation comes before the recording has begun, as the prompt plays first. Sending
    // "#" without this wait could hit the prompt instead of the recording.
    ASSERT_TRUE(advanceUntil(
        [&] { return engineValue([&] { return port->VoiceState == TVoiceState::vsRecording; }); }, 3000));
    // Half a second is about 4000 samples: more than the 1000 required below and well short of the
    // 20000 the source can supply.
    advance(500);
    ASSERT_EQ(tapisim_send_digits(static_cast<uint32_t>(call), "#"), 0);
    ASSERT_TRUE(advanceUntil(
        [&] { return engineValue([&] { return port->VoiceState == TVoiceState::vsIdle; }); }, 3000));

    // Play while recording plays the recording back; its stop names no stored phrase yet.
    auto capture = heard();
    // Clearing both the sound and the records makes the comparisons below cover this playback
    // alone.
    capture->clear();
    c->clear();
    c->send(Request(9, 13, 56, "V1"));
    r = WaitFor(*c, 109);
    // Playing back an unsaved recording reports only its stop, 109. The stored phrase played
    // further down also reports its start, 106.
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 109}));
    EXPECT_EQ(Field(r[1].Bytes, 53, 10), "TST000001");
    // Kept now because the stored file does not exist yet; it is compared with the file's samples
    // after the store.
    const std::string playedBack = capture->bytes();

    r = Ask(*c, StorePhrase(4, "V1", "Welcome"), 2);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 108}));
    EXPECT_EQ(r[1].Invoke, 4);
    EXPECT_EQ(r[1].Text, "V1");
    EXPECT_EQ(Field(r[1].Bytes, 53, 10), "PHR000042");
    // The file name is the reference without its "PHR" prefix: PHR000042 becomes 000042.wav.
    const std::string stored = folder("user") + "000042.wav";
    platform::WaveFile file;
    ASSERT_TRUE(platform::readWaveFile(stored, file).ok());
    // Must come before the comparison below, which cuts the spoken samples to the file's length:
    // an empty file would equal an empty prefix and pass.
    ASSERT_GT(file.data.size(), 1000u);
    EXPECT_EQ(file.data, spoken.substr(0, file.data.size())) << "what the caller said, from the start";
    EXPECT_EQ(playedBack, file.data);
    EXPECT_EQ(Rows("Select Phrase_Path from Phrases where Phrase_Unique_Ref = 'PHR000042'"),
              (std::vector<std::string>{"000042.wav"}));
    EXPECT_EQ(engineValue([&] { return port->PortState; }), TPortState::psIdle);

    const char* sox = "/usr/bin/sox";
    // A machine without sox fails the test instead of skipping this part, so the check by an
    // independent reader cannot drop out unnoticed.
    if (fs::exists(sox)) {
        const std::string raw = dir.file("stored.raw");
        platform::Process p;
        // Raw output has no header, and 8-bit wave samples are unsigned, so the result can be
        // compared byte for byte with the samples read above.
        ASSERT_TRUE(p.start(sox, {stored, "-t", "raw", "-e", "unsigned-integer", "-b", "8", raw}))
            << p.error();
        const auto status = p.wait(10'000);
        ASSERT_TRUE(status && status->success());
        std::ifstream in(raw, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(bytes.str(), file.data);
    } else {
        ADD_FAILURE() << "sox is not installed";
    }

    // Nothing is loaded: play answers failure 0. Loaded, the phrase plays; its start and stop
    // carry its own reference.
    r = Ask(*c, Request(9, 5, 56, "V1"), 1);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{102}));
    EXPECT_EQ(r[0].Value, 0);
    ASSERT_EQ(Codes(Ask(*c, DeviceAndRef(6, 6, "V1", "PHR000042"), 1)), (std::vector<int32_t>{100}));
    capture->clear();
    c->clear();
    c->send(Request(9, 7, 56, "V1"));
    r = WaitFor(*c, 109);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 106, 109}));
    for (const Record& x : {r[1], r[2]})
        EXPECT_EQ(Field(x.Bytes, 53, 10), "PHR000042");
    EXPECT_EQ(capture->bytes(), file.data);

    // Clear, and the listing: user phrases first.
    ASSERT_EQ(Codes(Ask(*c, Request(7, 8, 56, "V1"), 1)), (std::vector<int32_t>{100}));
    // The second clear finds nothing loaded and fails with 20, the same value as storing with
    // nothing recorded. This shows that the first clear really unloaded the phrase.
    r = Ask(*c, Request(7, 9, 56, "V1"), 1);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{102}));
    EXPECT_EQ(r[0].Value, 20);
    // The phrase goes straight into the engine's list, with no file behind it; the listing and the
    // refused delete below do not need one.
    engineValue([&] {
        auto p = std::make_unique<TPhrase>();
        p->Kind = TPhraseKind::System;
        p->UniqueRef = "SYS000001";
        p->SearchRef = "1st";
        p->Path = "1st.wav";
        db().Phrases.AddSystemPhrase(std::move(p));
        return 0;
    });
    r = Ask(*c, Request(5, 10), 3);
    // A listing sends one 105 for each phrase and the confirmation last, so 100 marks its end.
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{105, 105, 100}));
    EXPECT_EQ(Field(r[0].Bytes, 12, 10), "PHR000042");
    EXPECT_EQ(Field(r[0].Bytes, 22, 51), "Welcome");
    EXPECT_EQ(Field(r[1].Bytes, 12, 10), "SYS000001");

    // Only user phrases are deleted; the row and the file go.
    r = Ask(*c, RefOnly(25, 11, "SYS000001"), 1);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{102}));
    EXPECT_EQ(r[0].Value, 19);
    r = Ask(*c, RefOnly(25, 12, "PHR000042"), 2);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 122}));
    EXPECT_EQ(Field(r[1].Bytes, 12, 10), "PHR000042");
    EXPECT_FALSE(fs::exists(stored));
    EXPECT_TRUE(Rows("Select Phrase_Unique_Ref from Phrases").empty());
}

// A user phrase "PHR_<name>" or system phrase "<name>" with a file of `n` bytes of `fill`.
void AddPhrase(TDBInfo& d, const std::string& folder, const std::string& name, bool system, char fill,
               size_t n = 240) {
    // Call it on the engine, as the tests do through engineValue. The file is written before the
    // phrase is added, so a failed write leaves no phrase pointing at a missing file. `folder`
    // must be the one that fits `system`, as only the bare file name is kept in the phrase.
    auto p = std::make_unique<TPhrase>();
    p->Kind = system ? TPhraseKind::System : TPhraseKind::User;
    p->UniqueRef = system ? "SYS_" + name : "PHR_" + name;
    // A system phrase is found by its spoken value, such as "21st"; a user phrase is named by its
    // unique reference and has no search name.
    p->SearchRef = system ? name : "";
    p->Path = name + ".wav";
    ASSERT_TRUE(
        platform::writeWaveFile(folder + p->Path, platform::WaveFormat::pcm(1, 8000, 8), std::string(n, fill))
            .ok());
    if (system)
        d.Phrases.AddSystemPhrase(std::move(p));
    else
        d.Phrases.AddUserPhrase(std::move(p));
}

std::string StoreMessage(int32_t invoke, const std::string& ref, int32_t type, const std::string& start,
                         const std::string& end) {
    return EncodeVPStoreMessageRequest(invoke, ref, "Queue", type, start, end);
}

std::string PlayMessage(int32_t invoke, const std::string& ref, int32_t data) {
    // Takes the 64-byte device and reference record, lengthens it to 68 bytes and puts the value
    // in the last four. The device is always "V1"; a test for another port overwrites it.
    std::string q = DeviceAndRef(14, invoke, "V1", ref);
    q.resize(68);
    TRecordWriter w(4);
    w.i32(0, data);
    q.replace(64, 4, w.take());
    return q;
}

std::string PlayTestMessage(int32_t invoke, const std::string& start, int32_t type, int32_t data) {
    // The record names a start phrase directly instead of a stored message. The type is at 76 and
    // the value at 80, which with its four bytes gives the 84 in all.
    TRecordWriter w(84);
    w.i32(0, 18);
    w.i32(4, invoke);
    w.text(12, 41, 40, "V1");
    w.text(53, 10, 9, start);
    w.i32(76, type);
    w.i32(80, data);
    return w.take();
}

TEST_F(VPVoiceRequestTest, AStoredMessagePlaysItsPhrasesWithTheValue) {
    Start();
    // Each phrase has its own byte and its own length, so the captured sound shows the order of
    // the phrases and whether each was played in full.
    engineValue([&] {
        AddPhrase(db(), folder("user"), "start", false, 's');
        AddPhrase(db(), folder("user"), "end", false, 'e', 160);
        AddPhrase(db(), folder("system"), "21st", true, 't', 80);
        return 0;
    });
    TestClient* c = nullptr;
    ConnectedCaller(c);

    // An unknown reference: the message gets one of its own.
    std::vector<Record> r = Ask(*c, StoreMessage(2, "NEW", 2, "PHR_start", "PHR_end"), 2);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 112}));
    const std::string ref = Field(r[1].Bytes, 12, 10);
    EXPECT_EQ(ref, "MSG000001");
    // Each case breaks one thing: an unknown type, an unknown start phrase, a position of 0, an
    // unknown message, then two values without a phrase. In the last, 30 s is below a whole minute
    // and a test message does not raise it to 1, so "0" is looked for.
    const struct {
        std::string payload;
        int32_t reason;
    } refusals[] = {
        {StoreMessage(3, "NEW", 5, "PHR_start", ""), 18},
        {StoreMessage(4, "NEW", 1, "PHR_none", ""), 19},
        {PlayMessage(5, ref, 0), 22},
        {PlayMessage(6, "MSG999999", 2), 15},
        {PlayMessage(7, ref, 22), 21},                // no "22nd" phrase
        {PlayTestMessage(8, "PHR_start", 3, 30), 21}, // a test message looks for "0"
    };
    for (const auto& x : refusals) {
        r = Ask(*c, x.payload, 1);
        ASSERT_EQ(Codes(r), (std::vector<int32_t>{102}));
        EXPECT_EQ(r[0].Value, x.reason);
    }
    r = Ask(*c, Request(12, 9), 2);
    // One 110 only: neither of the two refused stores left a message behind. In this listing too
    // the confirmation comes last.
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{110, 100}));
    EXPECT_EQ(TRecordReader(r[0].Bytes).i32(76), 2);

    // Position 21 on the connected call: start, "21st", end; the confirmation comes as it starts.
    auto capture = heard();
    capture->clear();
    c->clear();
    c->send(PlayMessage(10, ref, 21));
    r = WaitFor(*c, 113);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 111, 113}));
    for (const Record& x : r)
        EXPECT_EQ(x.Invoke, 10);
    EXPECT_EQ(Field(r[2].Bytes, 53, 10), ref);
    // 240 + 80 + 160 bytes with nothing between them: the phrases follow each other without a gap
    // or an overlap.
    EXPECT_EQ(capture->bytes(), std::string(240, 's') + std::string(80, 't') + std::string(160, 'e'));

    // A test message of type 1 plays the start phrase alone, under its own reference.
    capture->clear();
    c->clear();
    c->send(PlayTestMessage(11, "PHR_start", 1, 0));
    r = WaitFor(*c, 113);
    // A test message is confirmed by two 100 records before its start and stop, where the stored
    // message above got one.
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 100, 111, 113}));
    EXPECT_EQ(Field(r[3].Bytes, 53, 10), "TST000001");
    EXPECT_EQ(capture->bytes(), std::string(240, 's'));

    // Nothing plays: the voice layer refuses the stop, which is answered by the failure alone.
    for (const int32_t code : {15, 11}) {
        r = Ask(*c, Request(code, 20 + code, 56, "V1"), 1);
        ASSERT_EQ(Codes(r), (std::vector<int32_t>{102})) << code;
        EXPECT_EQ(r[0].Value, 0) << code;
    }

    r = Ask(*c, RefOnly(26, 12, ref), 2);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 123}));
    EXPECT_TRUE(Rows("Select Message_Unique_Ref from Messages").empty());
    // Deleting again gives 15, the reason that playing an unknown message gave above.
    r = Ask(*c, RefOnly(26, 13, ref), 1);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{102}));
    EXPECT_EQ(r[0].Value, 15);
}

// A message for a call that still rings waits for the call to connect; one whose call does not
// connect in time is answered by a failure.
TEST_F(VPVoiceRequestTest, AMessageForARingingCallWaitsForItsConnection) {
    // The answer delay of 1000 ms keeps the call ringing long enough to send a request before it
    // connects.
    reg->writeDword("Answer Delay Miliseconds", 1000);
    reg->writeDword("Send Play Script Failure Delay", 2000);
    Start();
    // The message is put straight into the engine's list, so no store request or its answers mix
    // with the records checked below.
    engineValue([&] {
        AddPhrase(db(), folder("user"), "start", false, 's');
        auto m = std::make_unique<TVoiceMessage>();
        m->UniqueRef = "MSG000005";
        m->StartPhraseRef = "PHR_start";
        m->MessageType = 1;
        db().VoiceMessages.Add("MSG000005", std::move(m));
        return 0;
    });
    TestClient& c = Registered("ACD");
    ASSERT_EQ(Codes(Ask(c, Request(3, 1), 1)), (std::vector<int32_t>{101}));
    ASSERT_GE(tapisim_incoming_call("0123", "2001", 0), 0);
    // The wait is limited to 500 ms, and 300 ms follow after the request. Together that is 800 ms,
    // still inside the 1000 ms answer delay, so the silence is checked while the call rings.
    ASSERT_TRUE(advanceUntil([&] { return ActiveCallEvent("2001") == 4u; }, 500));
    c.clear();
    c.send(PlayMessage(2, "MSG000005", 0));
    advance(300);
    EXPECT_TRUE(Settled(c).empty()) << "nothing before the call connects";
    c.clear();
    std::vector<Record> r = WaitFor(c, 113);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 111, 113}));
    // Even the confirmation is held back until the call connects, and it still carries the invoke
    // number of the waiting request.
    EXPECT_EQ(r[0].Invoke, 2);

    // A dynamic port's call is answered by its client only: this one never connects.
    ASSERT_EQ(Codes(Ask(c, Request(51, 3, 56, "3001"), 2)), (std::vector<int32_t>{100, 150}));
    ASSERT_GE(tapisim_incoming_call("0456", "3001", 0), 0);
    ASSERT_TRUE(advanceUntil([&] { return ActiveCallEvent("3001") == 4u; }, 1000));
    c.clear();
    std::string play = PlayMessage(4, "MSG000005", 0);
    // PlayMessage writes "V1" at byte 12; the four characters of "3001" replace it and the zero
    // bytes after it, and the rest of the field ends the text.
    play.replace(12, 4, std::string("3001", 4));
    const uint64_t sent = manual.tickMs();
    c.send(play);
    r = WaitFor(c, 102, 6000);
    // The failure is the only answer: no 100 was sent first, so a client must not take the silence
    // for acceptance.
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{102}));
    EXPECT_EQ(r[0].Invoke, 4);
    EXPECT_EQ(r[0].Value, 11);
    // 3000 ms is the sum of the two delays set above, 1000 + 2000. The wait of 6000 ms leaves room
    // beyond that.
    EXPECT_GE(manual.tickMs(), sent + 3000);
}

// The directory is fixed and foreign on purpose: the tests check that the file lands in the
// server's own scripts folder whatever the request says.
std::string StoreScript(int32_t invoke, const std::string& ref, const std::vector<std::string>& lines) {
    return EncodeVPStoreScriptRequest(invoke, "Menu", ref, "C:\\elsewhere\\", lines);
}

// The script files anywhere under `root`, whatever the case of their extension.
std::vector<std::string> ScriptFilesUnder(const std::string& root) {
    // Searches subfolders too, and sorts the result because the order of a directory walk is not
    // specified.
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && platform::foldNameCase(e.path().extension().string()) == ".scp")
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(VPVoiceRequestTest, ScriptsAreStoredListedAndDeletedInTheScriptsFolderOnly) {
    Start();
    TestClient* c = nullptr;
    ConnectedCaller(c);

    // Two allocations, two references; nothing is stored.
    std::vector<Record> r = Ask(*c, Request(19, 2) + Request(19, 3) + Request(20, 4), 3);
    // The three requests are sent as one string, so the server must also split them and answer in
    // order.
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{116, 116, 117}));
    EXPECT_EQ(Field(r[0].Bytes, 12, 10), "SCR000008");
    EXPECT_EQ(Field(r[1].Bytes, 12, 10), "SCR000009");
    EXPECT_EQ(Field(r[2].Bytes, 12, 256), folder("scripts"));
    EXPECT_TRUE(Rows("Select Script_Unique_Ref from Scripts").empty());

    // References that would reach outside the folder: refused, nothing written anywhere.
    for (const char* bad : {"SCR../x1", "SCR..\\ab", "SCR/tmp/", "SCR.."}) {
        r = Ask(*c, StoreScript(5, bad, {"A"}), 1);
        ASSERT_EQ(Codes(r), (std::vector<int32_t>{102})) << bad;
        EXPECT_EQ(r[0].Value, 0) << bad;
        r = Ask(*c, RefOnly(27, 6, bad), 1);
        // The test for an empty answer keeps r[0] from being read when nothing came; a missing
        // answer then counts as 0 and fails the check.
        EXPECT_EQ(r.empty() ? 0 : r[0].Value, 27) << bad;
    }
    // Looks under the whole temporary directory, not just the scripts folder, because a file
    // written one level up would land there.
    EXPECT_TRUE(ScriptFilesUnder(dir.path()).empty());
    EXPECT_TRUE(Rows("Select Script_Unique_Ref from Scripts").empty());
    EXPECT_EQ(engineValue([&] { return db().Scripts.Count(); }), 0);

    // An empty line is not stored; the directory in the request is not where the file goes.
    r = Ask(*c, StoreScript(7, "SCR000009", {"A", "", "B"}), 2);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 120}));
    EXPECT_EQ(Field(r[1].Bytes, 12, 10), "SCR000009");
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadScriptFile(folder("scripts") + "000009.scp", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"A", "B"}));
    r = Ask(*c, Request(28, 8), 2);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{126, 100}));
    EXPECT_EQ(Field(r[0].Bytes, 12, 10), "SCR000009");
    std::vector<std::string> listed;
    // The script's lines start at byte 340 of the listing record, and the count of 2 shows again
    // that the empty line was dropped.
    ASSERT_TRUE(ReadVPLineData(std::string_view(r[0].Bytes).substr(340), 2, listed));
    EXPECT_EQ(listed, (std::vector<std::string>{"A", "B"}));

    // Playing needs a script that loads; stopping needs one that runs.
    const struct {
        std::string payload;
        int32_t reason;
    } refusals[] = {
        {DeviceAndRef(21, 9, "V1", "SCR000008"), 27},  // reserved only
        {DeviceAndRef(21, 10, "V1", "SCR000009"), 30}, // "A" and "B" are no script
        {DeviceAndRef(21, 11, "V2", "SCR000009"), 25},
        {Request(22, 12, 56, "V1"), 23},
    };
    // The same script gives 30 on V1 but 25 on V2, so the port is checked before the script is
    // loaded.
    for (const auto& x : refusals) {
        r = Ask(*c, x.payload, 1);
        ASSERT_EQ(Codes(r), (std::vector<int32_t>{102}));
        EXPECT_EQ(r[0].Value, x.reason);
    }

    r = Ask(*c, RefOnly(27, 13, "SCR000009"), 2);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{100, 124}));
    EXPECT_FALSE(fs::exists(folder("scripts") + "000009.scp"));
    EXPECT_TRUE(Rows("Select Script_Unique_Ref from Scripts").empty());
    r = Ask(*c, RefOnly(27, 14, "SCR000009"), 1);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{102}));
    EXPECT_EQ(r[0].Value, 27);

    // A link in the folder in the script's place: the store fails and writes nothing through it.
    { std::ofstream(dir.file("outside.txt")) << "kept"; }
    // The delete above has freed this name; creating the link would throw if the script file were
    // still there.
    fs::create_symlink(dir.file("outside.txt"), folder("scripts") + "000009.scp");
    r = Ask(*c, StoreScript(15, "SCR000009", {"X"}), 1);
    ASSERT_EQ(Codes(r), (std::vector<int32_t>{102}));
    std::ifstream outside(dir.file("outside.txt"));
    // The whole content is compared, since merely opening the target for writing through the link
    // could already have emptied it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), "kept");
}

} // namespace
