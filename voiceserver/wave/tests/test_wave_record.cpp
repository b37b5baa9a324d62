/*
 * Drives recordings through the simulated wave layer and checks the bytes at each stage: buffer
 * size, stored file, trimmed memory and playback. Nothing is delivered until a test steps the
 * loop, so each one starts an operation and then steps until the finishing event reaches the
 * owner. Samples come from seeded patterns, so a shifted, shortened or swapped recording shows up
 * as a byte difference.
 */
#include "wave_fixture.h"

#include <fstream>
#include <iterator>

#include "platform/process.h"

using namespace wavetest;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up in the
// caller's size or content check.
std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Takes the highest byte first, so bytes 0F 04 00 00 give 0x040F = 1039. The cast to uint8_t stops
// bytes from 0x80 up being sign-extended. The caller must ensure that at + 3 lies inside the
// string.
uint32_t le32At(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

} // namespace

TEST_F(WaveLayerTest, ARecordingBufferHoldsTheWholeDuration) {
    struct Case {
        uint16_t bits;
        uint32_t sps;
        uint32_t ms;
        uint32_t bytes;
    } cases[] = {{8, 11025, 10000, 110250}, {16, 8000, 2500, 40000}};
    for (const auto& c : cases) {
        uint32_t h = 0;
        ASSERT_EQ(wave->TMediaRecordFormat(1, "", 1, 1, c.sps, c.bits, c.ms, h), WaveCode::Ok);
        const TVoiceBuffer& b = *wave->InPorts().Find(1)->Buffers.First();
        EXPECT_EQ(b.DataLength, c.bytes) << c.sps;
        EXPECT_EQ(b.lpWaveData.size(), c.bytes);
        EXPECT_EQ(b.lpWaveHeader->bufferLength, c.bytes);
        EXPECT_EQ(platform::WaveFormat::fromBytes(b.lpWaveFormat),
                  platform::WaveFormat::pcm(1, c.sps, c.bits));
        step();
        EXPECT_EQ(owner.count(MediaCode::RecordStarted), 1u) << "302 is handed over by the first step";
        // Both cases record on in-port 1, so the first must be stopped and reported finished
        // before the next starts. Clearing the events lets the counts start from zero again.
        ASSERT_EQ(wave->TMediaStopRecordFile(h), WaveCode::Ok);
        ASSERT_TRUE(stepUntil([&] { return owner.count(MediaCode::RecordFinished) == 1; }));
        owner.events.clear();
    }
}

// The odd length forces a pad byte: 46 header bytes + 1001 samples + 1 pad = 1048. The size field
// at 4 holds 4 + (8 + 18) + (8 + 1001) = 1039, which leaves the pad out.
TEST_F(WaveLayerTest, AStoredRecordingIsAByteExactRiffFileThatSoxReads) {
    const std::string samples = pattern(1001, 7);
    recordFull(0, samples, 1000, 1001); // 1001 bytes a second for a second
    const std::string name = file("stored.wav");
    ASSERT_EQ(wave->TMediaRecordStore(0, name), WaveCode::Ok);
    const std::string image = readFile(name);
    ASSERT_EQ(image.size(), 1048u);
    EXPECT_EQ(image.substr(0, 4), "RIFF");
    EXPECT_EQ(le32At(image, 4), 1039u);
    EXPECT_EQ(image.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32At(image, 16), 18u);
    EXPECT_EQ(image.substr(38, 4), "data");
    EXPECT_EQ(le32At(image, 42), 1001u);
    EXPECT_EQ(image.substr(46, 1001), samples);
    EXPECT_EQ(image.back(), '\0');

    const char* sox = "/usr/bin/sox";
    // The skip leaves the test here, after the byte checks above have already run.
    if (!std::filesystem::exists(sox))
        GTEST_SKIP() << "sox is not installed";
    const std::string raw = file("stored.raw");
    platform::Process p;
    ASSERT_TRUE(p.start(sox, {name, "-t", "raw", "-e", "unsigned-integer", "-b", "8", raw})) << p.error();
    const auto status = p.wait(10'000);
    ASSERT_TRUE(status && status->success());
    // Equality also shows that sox did not take the pad byte for a sample.
    EXPECT_EQ(readFile(raw), samples);
}

TEST_F(WaveLayerTest, ARecordingWithAFileNameIsStoredBeforeItsEndIsReported) {
    const std::string name = file("phrase.wav");
    devices.setSource(0, platform::makeBytesSource(pattern(16000, 8)));
    uint32_t h = 0;
    ASSERT_EQ(wave->TMediaRecordFormat(0, name, 1, 1, kRate, 8, 2000, h), WaveCode::Ok);
    stepFor(500);
    ASSERT_EQ(wave->TMediaStopRecordFile(h), WaveCode::Ok);
    bool storedFirst = false;
    // Replaces the owner's handler so that the file is looked for at the very moment the event
    // arrives; looking after stepUntil could not prove the order. It must still push the event,
    // because stepUntil counts the owner's events.
    wave->OnMediaEvent = [&](const TMediaEventRecord& r) {
        if (r.code == static_cast<uint32_t>(MediaCode::RecordFinished))
            storedFirst = std::filesystem::exists(name);
        owner.events.push_back({r, steps});
    };
    ASSERT_TRUE(stepUntil([&] { return owner.count(MediaCode::RecordFinished) == 1; }));
    EXPECT_TRUE(storedFirst);
    EXPECT_EQ(owner.find(MediaCode::RecordFinished)->record.MHwnd, h);
    platform::WaveFile stored;
    ASSERT_TRUE(platform::readWaveFile(name, stored).ok());
    // 500 ms is 50 steps of 80 bytes, so 4000 of the 16000 source bytes were recorded.
    EXPECT_EQ(stored.data, pattern(16000, 8).substr(0, 4000)) << "only what was heard before the stop";
    EXPECT_EQ(wave->InPorts().Find(0)->State, PortState::Idle);
}

// At 8 bytes a millisecond, start 1000 with length 500 removes bytes 8000 to 11999. Start -1 cuts
// from the end, so 500 ms leaves 12000 bytes. A refused cut must leave the recording whole.
TEST_F(WaveLayerTest, TrimCutsTheRecordingInMemory) {
    const std::string full = pattern(16000, 9); // 2 s at 8000 bytes a second
    struct Case {
        int32_t startMs;
        uint32_t offsetMs;
        int result;
        std::string left;
    } cases[] = {
        {-1, 500, 0, full.substr(0, 12000)},
        {0, 500, 0, full.substr(4000)},
        {1000, 500, 0, full.substr(0, 8000) + full.substr(12000)},
        {-1, 3000, -1, full},
        {-1, 2000, -1, full},   // nothing would be left
        {1500, 1000, -1, full}, // the cut would run past the end
        {-2, 100, -1, full},
    };
    for (const auto& c : cases) {
        // Trimming changes the buffer in place, so each case needs a new full recording.
        recordFull(0, full, 2000);
        EXPECT_EQ(static_cast<int>(wave->TMediaRecordTrim(0, c.startMs, c.offsetMs)), c.result)
            << c.startMs << "/" << c.offsetMs;
        const TVoiceBuffer& b = *wave->InPorts().Find(0)->Buffers.First();
        const std::string left(reinterpret_cast<const char*>(b.lpWaveData.data()),
                               b.lpWaveHeader->bytesRecorded);
        EXPECT_EQ(left, c.left) << c.startMs << "/" << c.offsetMs;
    }
}

// The two in-ports hold patterns with different seeds, so the bytes captured on out-port 0 tell
// which recording was played. The first argument is the in-port and the second the out-port.
TEST_F(WaveLayerTest, PlaybackPlaysTheInDevicesRecordingOnTheOutDevice) {
    recordFull(0, pattern(800, 10), 100);
    recordFull(1, pattern(800, 11), 100);
    uint32_t h = 0;
    ASSERT_EQ(wave->TMediaRecordPlayback(1, 0, h), WaveCode::Ok);
    ASSERT_TRUE(stepUntil([&] { return owner.count(MediaCode::PlayFinished) == 1; }));
    EXPECT_EQ(captured(0), pattern(800, 11));
    EXPECT_EQ(captured(1), "");
    EXPECT_EQ(wave->InPorts().Find(1)->Buffers.First()->lpWaveHeader->bytesRecorded, 800u)
        << "the recording stays";
    EXPECT_EQ(static_cast<int>(wave->TMediaRecordPlayback(1, 7, h)), -1) << "no such out-port";
}
