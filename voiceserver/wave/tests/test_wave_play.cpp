#include <atomic>
#include <chrono>
#include <list>
#include <thread>

#include "wave_fixture.h"

using namespace wavetest;

TEST_F(WaveLayerTest, TwoFilesPlayAsOneBufferAndTheStartArrivesOneStepLate) {
    const std::string a = pattern(800, 1);
    // The second file's own format does not matter: its samples join the first file's.
    const std::string b = pattern(1200, 2);
    ASSERT_EQ(wave->TMediaPlayLoadBuffer(0, writeWave("a.wav", a)), WaveCode::Ok);
    ASSERT_EQ(wave->TMediaPlayLoadBuffer(0, writeWave("b.wav", b, platform::WaveFormat::pcm(2, 22050, 16))),
              WaveCode::Ok);
    TVoicePort& port = *wave->OutPorts().Find(0);
    ASSERT_EQ(port.Buffers.Count(), 1u);
    EXPECT_EQ(port.Buffers.First()->DataLength, a.size() + b.size());

    uint32_t h = 0;
    ASSERT_EQ(wave->TMediaPlayBuffer(0, h), WaveCode::Ok);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(port.State, PortState::Busy);
    const int started = steps;
    step();
    EXPECT_EQ(owner.count(MediaCode::PlayStarted), 0u) << "the first step only takes it";
    step();
    ASSERT_EQ(owner.count(MediaCode::PlayStarted), 1u);
    EXPECT_EQ(owner.find(MediaCode::PlayStarted)->step, started + 2);
    EXPECT_EQ(owner.find(MediaCode::PlayStarted)->record.MHwnd, h);

    ASSERT_TRUE(stepUntil([&] { return owner.count(MediaCode::PlayFinished) == 1; }));
    EXPECT_EQ(captured(0), a + b) << "301 comes after the whole buffer played";
    EXPECT_EQ(devices.capture(0)->format(), platform::WaveFormat::pcm(1, kRate, 8));
    const Event& done = *owner.find(MediaCode::PlayFinished);
    EXPECT_EQ(done.record.MHwnd, h);
    EXPECT_EQ(done.record.value, 0u);
    EXPECT_EQ(port.State, PortState::Idle);
    EXPECT_EQ(port.MHwnd, 0u);
    EXPECT_EQ(port.hWave, 0u);
    // The device was closed: the port plays again.
    ASSERT_EQ(wave->TMediaPlayBuffer(0, h), WaveCode::Ok);
    ASSERT_TRUE(stepUntil([&] { return owner.count(MediaCode::PlayFinished) == 2; }));
}

namespace {

// At the end of a test that replaced the clock: the fixture's clock back, the layer gone first
// from under the replacement (its threads read the clock until they end).
struct RestoreClockAfterLayer {
    platform::ManualClock& clock;
    std::unique_ptr<TWAVE>& layer;
    ~RestoreClockAfterLayer() {
        platform::setClock(&clock);
        layer.reset();
    }
};

// The fixture's clock, but while armed the first wall-time read on the arming thread (the time-stamp
// of the start's notice) moves the tick a second on and holds that thread until the runtime thread
// has closed the port's device, or for half a second: the thread stalls there, and work the device
// already has ends meanwhile.
class StallAtTheStartsNotice : public platform::Clock {
public:
    StallAtTheStartsNotice(platform::ManualClock& clock, const TVoicePort& port)
        : clock_(clock), port_(port) {}
    void arm(bool on) { armed_ = on; }
    uint64_t tickMs() const override { return clock_.tickMs(); }
    platform::WallTime now() const override {
        if (std::this_thread::get_id() == thread_ && armed_ && !held_) {
            held_ = true;
            clock_.advance(1000);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            while (port_.hWave != 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The runtime thread queues the end right after the close.
            if (port_.hWave == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return clock_.now();
    }

private:
    platform::ManualClock& clock_;
    const TVoicePort& port_;
    const std::thread::id thread_ = std::this_thread::get_id();
    // Read and written on thread_ only.
    bool armed_ = false;
    mutable bool held_ = false;
};

} // namespace

TEST_F(WaveLayerTest, WorkThatEndsBeforeItsHandOverReturnsIsStillReportedStartedFirst) {
    const std::string samples = pattern(80, 3);
    ASSERT_EQ(wave->TMediaPlayLoadBuffer(0, writeWave("short.wav", samples)), WaveCode::Ok);
    devices.setSource(1, platform::makeBytesSource(samples));
    const struct {
        const char* what;
        const TVoicePort& port;
        MediaCode started, finished;
        std::function<WaveCode(uint32_t&)> begin;
    } cases[] = {
        {"a play", *wave->OutPorts().Find(0), MediaCode::PlayStarted, MediaCode::PlayFinished,
         [&](uint32_t& h) { return wave->TMediaPlayBuffer(0, h); }},
        {"a recording", *wave->InPorts().Find(1), MediaCode::RecordStarted, MediaCode::RecordFinished,
         [&](uint32_t& h) { return wave->TMediaRecordFormat(1, "", 1, 1, kRate, 8, 10, h); }},
    };
    // The layer's threads may still hold a clock after it is replaced: each lives until they end.
    std::list<StallAtTheStartsNotice> stalls;
    const RestoreClockAfterLayer restore{manual, wave};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        owner.events.clear();
        StallAtTheStartsNotice& stall = stalls.emplace_back(manual, c.port);
        platform::setClock(&stall);
        uint32_t h = 0;
        stall.arm(true);
        ASSERT_EQ(c.begin(h), WaveCode::Ok);
        stall.arm(false);
        ASSERT_TRUE(stepUntil([&] { return owner.count(c.finished) == 1; }));
        stepFor(30);
        // The owner drops a start for a handle it no longer holds: a start after the end is lost.
        ASSERT_EQ(owner.count(c.started), 1u);
        EXPECT_LT(owner.find(c.started) - owner.events.data(), owner.find(c.finished) - owner.events.data());
        EXPECT_EQ(owner.find(c.started)->record.MHwnd, h);
    }
    EXPECT_EQ(captured(0), samples);
}

TEST_F(WaveLayerTest, ABusyPortRefusesAndTheRunningPlayGoesOn) {
    const std::string a = pattern(4000, 3);
    const std::string name = writeWave("a.wav", a);
    recordFull(0, pattern(80, 9), 10); // gives in-port 0 a recording for the playback case
    uint32_t h = 0;
    ASSERT_EQ(wave->TMediaPlayFile(0, name, h), WaveCode::Ok);
    stepFor(100);
    uint32_t other = 0;
    const std::vector<std::pair<const char*, std::function<WaveCode()>>> refused = {
        {"play file", [&] { return wave->TMediaPlayFile(0, name, other); }},
        {"load", [&] { return wave->TMediaPlayLoadBuffer(0, name); }},
        {"play buffer", [&] { return wave->TMediaPlayBuffer(0, other); }},
        {"clear", [&] { return wave->TMediaPlayClearBuffer(0); }},
        {"playback", [&] { return wave->TMediaRecordPlayback(0, 0, other); }},
    };
    for (const auto& [what, op] : refused)
        EXPECT_EQ(static_cast<int>(op()), -6) << what;
    ASSERT_TRUE(stepUntil([&] { return owner.count(MediaCode::PlayFinished) == 1; }));
    EXPECT_EQ(captured(0), a);
    EXPECT_EQ(wave->OutPorts().Find(0)->Buffers.First()->DataLength, a.size());
}

TEST_F(WaveLayerTest, StoppingAPlayEndsItWithTheFinishedNotice) {
    uint32_t h = 0;
    ASSERT_EQ(wave->TMediaPlayFile(1, writeWave("long.wav", pattern(8000, 4)), h), WaveCode::Ok);
    stepFor(300);
    ASSERT_EQ(wave->TMediaStopPlay(h), WaveCode::Ok);
    ASSERT_TRUE(stepUntil([&] { return owner.count(MediaCode::PlayFinished) == 1; }));
    EXPECT_EQ(captured(1), pattern(8000, 4).substr(0, 2400)) << "300 ms were played";
    EXPECT_EQ(owner.find(MediaCode::PlayFinished)->record.MHwnd, h);
    EXPECT_FALSE(wave->OutPorts().Find(1)->Buffers.Abort);
    EXPECT_EQ(wave->TMediaStopPlay(h), WaveCode::NoPort) << "the handle is gone with the play";
}

namespace {

// The fixture's clock, but while armed the first wall-time read of any other thread (the device's
// or the runtime thread's trace on the way to a stopped operation's end) holds that thread for a
// fifth of a second: the end stays on its way while the arming thread goes on.
class HoldTheNextEnd : public platform::Clock {
public:
    explicit HoldTheNextEnd(platform::ManualClock& clock) : clock_(clock) {}
    void arm(bool on) { armed_ = on; }
    uint64_t tickMs() const override { return clock_.tickMs(); }
    platform::WallTime now() const override {
        if (std::this_thread::get_id() != thread_ && armed_ && !held_.exchange(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return clock_.now();
    }

private:
    platform::ManualClock& clock_;
    const std::thread::id thread_ = std::this_thread::get_id();
    std::atomic<bool> armed_{false};
    mutable std::atomic<bool> held_{false};
};

} // namespace

// The next caller's play or recording, asked for right after the hang-up stopped the last one,
// waits for the stopped operation's end rather than being refused as busy (docs/hang_ups.md).
TEST_F(WaveLayerTest, AStartRightAfterAStopWaitsForTheStoppedOperationsEnd) {
    const std::string next = pattern(400, 6);
    const std::string nextFile = writeWave("next.wav", next);
    const std::string longFile = writeWave("long.wav", pattern(8000, 4));
    devices.setSource(1, platform::makeBytesSource(pattern(80000, 2), true));
    const struct {
        const char* what;
        MediaCode started, finished;
        std::function<WaveCode(uint32_t&)> begin, again;
        std::function<WaveCode(uint32_t)> stop;
    } cases[] = {
        // the play last: its capture is checked at the end
        {"a recording", MediaCode::RecordStarted, MediaCode::RecordFinished,
         [&](uint32_t& h) { return wave->TMediaRecordFormat(1, "", 1, 1, kRate, 8, 5000, h); },
         [&](uint32_t& h) { return wave->TMediaRecordFormat(1, "", 1, 1, kRate, 8, 50, h); },
         [&](uint32_t h) { return wave->TMediaStopRecordFile(h); }},
        {"a play", MediaCode::PlayStarted, MediaCode::PlayFinished,
         [&](uint32_t& h) { return wave->TMediaPlayFile(1, longFile, h); },
         [&](uint32_t& h) { return wave->TMediaPlayFile(1, nextFile, h); },
         [&](uint32_t h) { return wave->TMediaStopPlay(h); }},
    };
    std::list<HoldTheNextEnd> holds; // the layer's threads may read a clock after it is replaced
    const RestoreClockAfterLayer restore{manual, wave};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        owner.events.clear();
        devices.capture(1)->clear();
        uint32_t first = 0, second = 0;
        ASSERT_EQ(c.begin(first), WaveCode::Ok);
        stepFor(100);
        HoldTheNextEnd& hold = holds.emplace_back(manual);
        platform::setClock(&hold);
        hold.arm(true);
        ASSERT_EQ(c.stop(first), WaveCode::Ok);
        EXPECT_EQ(c.again(second), WaveCode::Ok) << "refused while the stopped one was still ending";
        hold.arm(false);
        platform::setClock(&manual);
        ASSERT_TRUE(stepUntil([&] { return owner.count(c.finished) == 2; }));
        std::vector<std::pair<uint32_t, uint32_t>> seen; // code, handle
        for (const Event& e : owner.events)
            seen.emplace_back(e.record.code, e.record.MHwnd);
        const std::vector<std::pair<uint32_t, uint32_t>> wanted = {
            {static_cast<uint32_t>(c.started), first},
            {static_cast<uint32_t>(c.finished), first},
            {static_cast<uint32_t>(c.started), second},
            {static_cast<uint32_t>(c.finished), second},
        };
        EXPECT_EQ(seen, wanted);
    }
    EXPECT_TRUE(captured(1) == pattern(8000, 4).substr(0, 800) + next)
        << "100 ms of the first, all of the next";
}

TEST_F(WaveLayerTest, AFollowingBufferThatCannotBePlayedEndsThePlay) {
    ASSERT_EQ(wave->TMediaPlayLoadBuffer(0, writeWave("a.wav", pattern(400, 5))), WaveCode::Ok);
    TVoicePort& port = *wave->OutPorts().Find(0);
    TVoiceBuffer& broken = port.Buffers.Add();
    broken.lpWaveHeader->data = nullptr; // a header without samples: the device refuses it
    broken.lpWaveHeader->bufferLength = 100;
    uint32_t h = 0;
    ASSERT_EQ(wave->TMediaPlayBuffer(0, h), WaveCode::Ok);
    ASSERT_TRUE(stepUntil([&] { return owner.count(MediaCode::PlayFinished) == 1; }));
    const Event& done = *owner.find(MediaCode::PlayFinished);
    EXPECT_EQ(done.record.MHwnd, h);
    EXPECT_EQ(done.record.value, static_cast<uint32_t>(platform::WaveResult::InvalidParam));
    EXPECT_EQ(port.State, PortState::Idle);
    EXPECT_EQ(port.hWave, 0u);
    // The device was closed and plays for the next caller.
    uint32_t again = 0;
    ASSERT_EQ(wave->TMediaPlayFile(0, file("a.wav"), again), WaveCode::Ok);
    ASSERT_TRUE(stepUntil([&] { return owner.count(MediaCode::PlayFinished) == 2; }));
}

TEST_F(WaveLayerTest, RefusalsReturnTheirCodes) {
    const std::string good = writeWave("good.wav", pattern(100, 6));
    std::string emptyData = file("empty.wav");
    ASSERT_TRUE(platform::writeWaveFile(emptyData, platform::WaveFormat::pcm(1, kRate, 8), "").ok());
    std::string notWave = file("text.wav");
    { std::ofstream(notWave) << "not a wave file at all"; }
    uint32_t h = 0;
    struct Case {
        const char* what;
        std::function<WaveCode()> op;
        int expected;
    } cases[] = {
        {"no file name", [&] { return wave->TMediaPlayFile(0, "", h); }, -4},
        {"no such out-port", [&] { return wave->TMediaPlayFile(7, good, h); }, -4},
        {"missing file", [&] { return wave->TMediaPlayFile(0, file("missing.wav"), h); }, -1},
        {"not a wave file", [&] { return wave->TMediaPlayFile(0, notWave, h); }, -1},
        {"empty data chunk", [&] { return wave->TMediaPlayLoadBuffer(0, emptyData); }, -1},
        {"nothing loaded", [&] { return wave->TMediaPlayBuffer(1, h); }, -1},
        {"stop an unknown handle", [&] { return wave->TMediaStopPlay(12345); }, -4},
        {"stop handle 0", [&] { return wave->TMediaStopPlay(0); }, -4},
        {"stop an unknown recording", [&] { return wave->TMediaStopRecordFile(12345); }, -4},
        {"record on no in-port", [&] { return wave->TMediaRecordFormat(7, "", 1, 1, kRate, 8, 100, h); }, -4},
        {"record more channels than the device has",
         [&] { return wave->TMediaRecordFormat(0, "", 1, 2, kRate, 8, 100, h); }, -4},
        {"record a format the device refuses",
         [&] { return wave->TMediaRecordFormat(0, "", 0x55, 1, kRate, 8, 100, h); }, -1},
        {"store without a recording", [&] { return wave->TMediaRecordStore(0, file("x.wav")); }, -1},
        {"trim without a recording", [&] { return wave->TMediaRecordTrim(0, -1, 10); }, -1},
        {"playback without a recording", [&] { return wave->TMediaRecordPlayback(0, 0, h); }, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(c.op()), c.expected) << c.what;
    EXPECT_EQ(wave->OutPorts().Find(0)->Buffers.Count(), 0u) << "a failed load keeps no buffer";
    EXPECT_EQ(wave->InPorts().Find(0)->Buffers.Count(), 0u) << "a failed recording keeps no buffer";
    for (uint32_t id : {0u, 1u})
        EXPECT_EQ(wave->OutPorts().Find(id)->State, PortState::Idle);
}
