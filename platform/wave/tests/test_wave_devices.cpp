/*
 * Drives simulated wave devices through opening, queueing, resetting and closing, under a clock
 * that moves only when a test advances it. The device thread paces buffers by that clock and
 * reports through callbacks, so a test advances the time and then waits, in real time, on a
 * condition variable the callback signals. The fixture joins the clock, the devices and a recorder
 * of callbacks, while the last test builds its own set to count clock reads. Played sound is
 * checked through the output device's capture, recorded sound through the caller's own memory.
 */
#include "platform/wave.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/clock.h"

using namespace platform;

namespace {

const WaveFormat k8kMono8 = WaveFormat::pcm(1, 8000, 8); // 8000 bytes a second

// Collects what a device's callback hands back, and checks it came on the device thread.
struct Recorder {
    // bytesRecorded is copied when the callback runs, because a test may reset or reuse the header
    // later. The header pointer is kept only to tell which buffer came back.
    struct Item {
        WaveHandle handle;
        WaveMessage message;
        WaveHeader* header;
        uint32_t bytesRecorded;
        uint64_t tick;
    };
    WaveDevices* devices = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Item> items;
    // Latched to true by the first callback that runs on another thread. Tests read it after
    // close, when the notices have been delivered.
    bool offThread = false;

    // The returned callback holds a pointer to this recorder, so the recorder must stay in place
    // while a device can still call it. A notice without a header is recorded with zero bytes.
    WaveCallback callback() {
        return [this](WaveHandle h, WaveMessage m, WaveHeader* hdr) {
            std::lock_guard g(mutex);
            if (!devices->isDeviceThread())
                offThread = true;
            items.push_back({h, m, hdr, hdr ? hdr->bytesRecorded : 0, platform::clock().tickMs()});
            changed.notify_all();
        };
    }
    size_t count(WaveMessage m) {
        std::lock_guard g(mutex);
        size_t n = 0;
        for (auto& i : items)
            n += i.message == m;
        return n;
    }
    // Waits in real time, not on the manual clock, until n messages of kind m have arrived since
    // the recorder was made. The count is a running total: after two completions, waiting for the
    // next one means passing 3. To show that nothing arrives, tests pass a short limit and expect
    // false.
    bool waitFor(WaveMessage m, size_t n, uint64_t ms = 30'000) {
        std::unique_lock lk(mutex);
        return changed.wait_for(lk, std::chrono::milliseconds(ms), [&] {
            size_t k = 0;
            for (auto& i : items)
                k += i.message == m;
            return k >= n;
        });
    }
    std::vector<Item> snapshot() {
        std::lock_guard g(mutex);
        return items;
    }
};

// The header points into this object's own string, and the device reports buffers by header
// address. A Buffer must therefore not be moved or copied while in use.
struct Buffer {
    std::string bytes;
    WaveHeader header;
    explicit Buffer(std::string b) : bytes(std::move(b)) {
        header.data = reinterpret_cast<uint8_t*>(bytes.data());
        header.bufferLength = static_cast<uint32_t>(bytes.size());
    }
};

class WaveDeviceTest : public ::testing::Test {
protected:
    WaveDeviceTest() {
        WaveDeviceCaps caps;
        // Longer than 31 characters on purpose: RefusesWhatADeviceCannotDo expects the name to
        // come back cut to that length.
        caps.productName = "Simulated line device with a rather long name";
        caps.channels = 1;
        devices.addDevice(WaveDirection::Out, 0, caps);
        devices.addDevice(WaveDirection::In, 0, caps);
        rec.devices = &devices;
    }
    // Members are built in this order and destroyed in reverse. The clock is thus installed before
    // the devices exist and still there while they shut down.
    ManualClock manual;
    ScopedClock scoped{manual};
    WaveDevices devices; // after the clock: it goes first
    Recorder rec;
};

} // namespace

TEST_F(WaveDeviceTest, PlaysAMinuteAtPaceByTheClock) {
    WaveHandle h = 0;
    ASSERT_EQ(devices.open(WaveDirection::Out, 0, k8kMono8, rec.callback(), h), WaveResult::Ok);
    // Held by pointer so that growing the vector leaves each header at the address the device was
    // given.
    std::vector<std::unique_ptr<Buffer>> buffers;
    std::string expected;
    const uint64_t t0 = manual.tickMs();
    for (int i = 0; i < 60; ++i) {
        // Each second has a different letter from its neighbours, so a swapped, lost or repeated
        // buffer shows in the capture.
        buffers.push_back(std::make_unique<Buffer>(std::string(8000, static_cast<char>('A' + i % 26))));
        expected += buffers.back()->bytes;
        ASSERT_EQ(devices.prepareHeader(h, buffers.back()->header), WaveResult::Ok);
        ASSERT_EQ(devices.write(h, buffers.back()->header), WaveResult::Ok);
    }
    // One millisecond short of the 8000 bytes that fill a second.
    manual.advance(999);
    EXPECT_FALSE(rec.waitFor(WaveMessage::OutDone, 1, 50)); // a second of audio is not over yet
    manual.advance(1);
    ASSERT_TRUE(rec.waitFor(WaveMessage::OutDone, 1));
    manual.advance(59'000);
    ASSERT_TRUE(rec.waitFor(WaveMessage::OutDone, 60));

    auto items = rec.snapshot();
    // One open notice and 60 completions, so buffer i is found at items[1 + i].
    ASSERT_EQ(items.size(), 61u);
    EXPECT_EQ(items[0].message, WaveMessage::OutOpen);
    // Exact, because the clock stood at t0 + 1000 until the first completion had been seen.
    EXPECT_EQ(items[1].tick, t0 + 1000);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(items[1 + i].header, &buffers[i]->header) << "buffers come back in order";
        EXPECT_EQ(items[1 + i].handle, h);
        EXPECT_TRUE(buffers[i]->header.flags & WaveHeader::kDone);
        EXPECT_FALSE(buffers[i]->header.flags & WaveHeader::kInQueue);
    }
    EXPECT_EQ(devices.capture(0)->bytes(), expected);
    EXPECT_EQ(devices.capture(0)->format(), k8kMono8);

    EXPECT_EQ(devices.unprepareHeader(h, buffers[0]->header), WaveResult::Ok);
    ASSERT_EQ(devices.close(h), WaveResult::Ok);
    EXPECT_EQ(rec.count(WaveMessage::OutClose), 1u); // delivered before close returned
    EXPECT_FALSE(rec.offThread);
}

TEST_F(WaveDeviceTest, ResetHandsBuffersBackAndKeepsWhatWasPlayed) {
    WaveHandle h = 0;
    ASSERT_EQ(devices.open(WaveDirection::Out, 0, k8kMono8, rec.callback(), h), WaveResult::Ok);
    Buffer a(std::string(8000, 'a')), b(std::string(8000, 'b'));
    for (Buffer* x : {&a, &b}) {
        devices.prepareHeader(h, x->header);
        devices.write(h, x->header);
    }
    // With buffers still queued the device refuses to close, to release a header, or to take the
    // same header a second time.
    EXPECT_EQ(devices.close(h), WaveResult::StillPlaying);
    EXPECT_EQ(devices.unprepareHeader(h, a.header), WaveResult::StillPlaying);
    EXPECT_EQ(devices.write(h, a.header), WaveResult::StillPlaying);
    manual.advance(250);
    ASSERT_EQ(devices.reset(h), WaveResult::Ok);
    // The done flags are checked without waiting, as reset must have set them by the time it
    // returns. The callbacks are waited for separately.
    EXPECT_TRUE(a.header.flags & WaveHeader::kDone);
    EXPECT_TRUE(b.header.flags & WaveHeader::kDone);
    ASSERT_TRUE(rec.waitFor(WaveMessage::OutDone, 2));
    // 250 ms at 8000 bytes a second is 2000 bytes; the rest of the first buffer and all of the
    // second are never played.
    EXPECT_EQ(devices.capture(0)->bytes(), std::string(2000, 'a')); // a quarter second of the first

    // A new write after the reset starts its own run.
    devices.write(h, b.header);
    manual.advance(1000);
    ASSERT_TRUE(rec.waitFor(WaveMessage::OutDone, 3));
    // The 2000 bytes from before the reset stay in the capture, and the second buffer now adds its
    // full 8000.
    EXPECT_EQ(devices.capture(0)->size(), 10000u);
    EXPECT_EQ(devices.close(h), WaveResult::Ok);
}

TEST_F(WaveDeviceTest, RecordsFromTheInjectedSourceAtPace) {
    std::string voice;
    // The pattern repeats every 251 bytes, which does not divide 4000, so data taken from the
    // wrong buffer's offset would not match.
    for (int i = 0; i < 6000; ++i)
        voice.push_back(static_cast<char>(i % 251));
    ASSERT_TRUE(devices.setSource(0, makeBytesSource(voice)));
    WaveHandle h = 0;
    ASSERT_EQ(devices.open(WaveDirection::In, 0, k8kMono8, rec.callback(), h), WaveResult::Ok);
    std::vector<uint8_t> m1(4000), m2(4000);
    WaveHeader h1, h2;
    h1.data = m1.data();
    h1.bufferLength = 4000;
    h2.data = m2.data();
    h2.bufferLength = 4000;
    for (WaveHeader* x : {&h1, &h2}) {
        ASSERT_EQ(devices.prepareHeader(h, *x), WaveResult::Ok);
        ASSERT_EQ(devices.addBuffer(h, *x), WaveResult::Ok);
    }
    // The two seconds before start must not use up the source either: the first buffer is later
    // compared with the voice from its very beginning.
    manual.advance(2000);
    EXPECT_FALSE(rec.waitFor(WaveMessage::InData, 1, 50)); // nothing is recorded before start
    ASSERT_EQ(devices.start(h), WaveResult::Ok);
    manual.advance(500);
    ASSERT_TRUE(rec.waitFor(WaveMessage::InData, 1));
    EXPECT_EQ(h1.bytesRecorded, 4000u);
    EXPECT_EQ(std::string(m1.begin(), m1.end()), voice.substr(0, 4000));

    manual.advance(125); // an eighth of a second into the second buffer
    ASSERT_EQ(devices.reset(h), WaveResult::Ok);
    ASSERT_TRUE(rec.waitFor(WaveMessage::InData, 2));
    // 125 ms at 8000 bytes a second is 1000 bytes. Reset hands the part-filled buffer back with
    // that count instead of dropping it.
    EXPECT_EQ(h2.bytesRecorded, 1000u);
    EXPECT_EQ(std::string(m2.begin(), m2.begin() + 1000), voice.substr(4000, 1000));
    // Index 2 follows the open notice and the first full buffer.
    EXPECT_EQ(rec.snapshot()[2].bytesRecorded, 1000u);

    // The source runs on where it stopped, then falls silent (0x80 for 8-bit PCM).
    h1.bytesRecorded = 0;
    // The header is queued again without a new prepareHeader, and recording needs a new start
    // after the reset. Of the 6000 source bytes 5000 are used, so this buffer gets the last 1000
    // and then 3000 bytes of silence.
    devices.addBuffer(h, h1);
    devices.start(h);
    manual.advance(500);
    ASSERT_TRUE(rec.waitFor(WaveMessage::InData, 3));
    EXPECT_EQ(std::string(m1.begin(), m1.begin() + 1000), voice.substr(5000, 1000));
    EXPECT_EQ(std::string(m1.begin() + 1000, m1.end()), std::string(3000, '\x80'));
    EXPECT_EQ(devices.close(h), WaveResult::Ok);
    EXPECT_FALSE(rec.offThread);
}

TEST_F(WaveDeviceTest, ToneAndSilenceSources) {
    const WaveFormat f16 = WaveFormat::pcm(1, 8000, 16);
    std::vector<uint8_t> buf(1600);
    makeSilenceSource()->read(buf.data(), buf.size(), f16);
    EXPECT_EQ(std::count(buf.begin(), buf.end(), 0), 1600);
    makeToneSource(1000, 0.5)->read(buf.data(), buf.size(), f16);
    int16_t peak = 0;
    // Joins two bytes, low one first, and the cast brings back the sign: 00 C0 is 0xC000, which
    // becomes -16384. As peak starts at 0, only the positive side counts.
    for (size_t i = 0; i + 1 < buf.size(); i += 2)
        peak = std::max<int16_t>(peak, static_cast<int16_t>(buf[i] | (buf[i + 1] << 8)));
    // Half of the 16-bit full scale: 0.5 * 32767 is about 16383. The margin allows for samples
    // that miss the exact crest.
    EXPECT_NEAR(peak, 16383, 200);
    std::vector<uint8_t> ulaw(10);
    makeToneSource(1000)->read(ulaw.data(), ulaw.size(), WaveFormat::make(7, 1, 8000, 8));
    // In mu-law 0xFF stands for zero level, so the tone source gives silence in this format rather
    // than PCM samples.
    EXPECT_EQ(std::count(ulaw.begin(), ulaw.end(), 0xFF), 10);
}

TEST_F(WaveDeviceTest, RefusesWhatADeviceCannotDo) {
    WaveDeviceCaps caps;
    ASSERT_EQ(devices.caps(WaveDirection::Out, 0, caps), WaveResult::Ok);
    EXPECT_EQ(caps.productName.size(), 31u);
    EXPECT_EQ(devices.caps(WaveDirection::Out, 7, caps), WaveResult::BadDeviceId);
    EXPECT_EQ(devices.deviceCount(WaveDirection::In), 1u);

    // Each of these formats has one derived field out of step: 8-bit mono needs a block alignment
    // of 1 and an average rate of 8000.
    WaveFormat badAlign = k8kMono8;
    badAlign.blockAlign = 2;
    WaveFormat badAvg = k8kMono8;
    badAvg.avgBytesPerSec = 7999;
    struct Case {
        const char* name;
        uint32_t id;
        WaveFormat format;
        WaveResult expected;
    } cases[] = {
        {"no such device", 3, k8kMono8, WaveResult::BadDeviceId},
        {"stereo on a mono line", 0, WaveFormat::pcm(2, 8000, 16), WaveResult::BadFormat},
        {"block alignment", 0, badAlign, WaveResult::BadFormat},
        {"average rate", 0, badAvg, WaveResult::BadFormat},
        {"12-bit PCM", 0, WaveFormat::pcm(1, 8000, 12), WaveResult::BadFormat},
        {"mu-law not offered", 0, WaveFormat::make(7, 1, 8000, 8), WaveResult::BadFormat},
        {"16-bit PCM", 0, WaveFormat::pcm(1, 8000, 16), WaveResult::Ok},
    };
    for (const auto& c : cases)
        EXPECT_EQ(devices.query(WaveDirection::Out, c.id, c.format), c.expected) << c.name;

    WaveHandle out = 0, in = 0, again = 0;
    ASSERT_EQ(devices.open(WaveDirection::Out, 0, k8kMono8, rec.callback(), out), WaveResult::Ok);
    // An output device takes one open at a time. Input device 0 can still be opened next, because
    // the two directions number their devices separately.
    EXPECT_EQ(devices.open(WaveDirection::Out, 0, k8kMono8, rec.callback(), again), WaveResult::Allocated);
    ASSERT_EQ(devices.open(WaveDirection::In, 0, k8kMono8, rec.callback(), in), WaveResult::Ok);
    EXPECT_FALSE(devices.removeDevice(WaveDirection::Out, 0)); // open

    Buffer b("abcd");
    EXPECT_EQ(devices.write(out, b.header), WaveResult::Unprepared);
    EXPECT_EQ(devices.prepareHeader(out, b.header), WaveResult::Ok);
    // A valid handle of the wrong direction is refused as invalid: write belongs to output,
    // addBuffer and start to input.
    EXPECT_EQ(devices.addBuffer(out, b.header), WaveResult::InvalidHandle);
    EXPECT_EQ(devices.write(in, b.header), WaveResult::InvalidHandle);
    EXPECT_EQ(devices.start(out), WaveResult::InvalidHandle);
    // A length without a data pointer set is refused at prepareHeader, before it can reach a
    // queue.
    WaveHeader empty;
    empty.bufferLength = 10;
    EXPECT_EQ(devices.prepareHeader(out, empty), WaveResult::InvalidParam);
    EXPECT_EQ(devices.close(0xDEAD), WaveResult::InvalidHandle);
    // The buffer is prepared but was never queued, so it does not hold up the close.
    EXPECT_EQ(devices.close(out), WaveResult::Ok);
    EXPECT_EQ(devices.close(out), WaveResult::InvalidHandle);
    EXPECT_EQ(devices.prepareHeader(out, b.header), WaveResult::InvalidHandle);
    EXPECT_EQ(devices.close(in), WaveResult::Ok);
    // The same call failed above while the device was open. Once the device is gone, so is its
    // capture.
    EXPECT_TRUE(devices.removeDevice(WaveDirection::Out, 0));
    EXPECT_EQ(devices.capture(0), nullptr);
}

TEST_F(WaveDeviceTest, CallbacksMayDriveTheDevice) {
    // The next buffer is written and the device closed from the completion itself, as a
    // player that chains its buffers does.
    Buffer a(std::string(800, 'a')), b(std::string(800, 'b'));
    std::mutex m;
    std::condition_variable cv;
    bool closed = false, chained = false;
    WaveHandle h = 0;
    auto cb = [&](WaveHandle handle, WaveMessage msg, WaveHeader* hdr) {
        // Completion of the first buffer queues the second, and the branch after it closes on the
        // second's completion. The device calls are made without holding m, which is taken only to
        // set a flag.
        if (msg == WaveMessage::OutDone && hdr == &a.header) {
            devices.prepareHeader(handle, b.header);
            devices.write(handle, b.header);
            std::lock_guard g(m);
            chained = true;
            cv.notify_all();
        } else if (msg == WaveMessage::OutDone) {
            devices.close(handle);
        } else if (msg == WaveMessage::OutClose) {
            std::lock_guard g(m);
            closed = true;
            cv.notify_all();
        }
    };
    ASSERT_EQ(devices.open(WaveDirection::Out, 0, k8kMono8, cb, h), WaveResult::Ok);
    devices.prepareHeader(h, a.header);
    devices.write(h, a.header);
    manual.advance(100);
    std::unique_lock lk(m);
    // The clock may move on only after the second buffer is queued. Advanced earlier, the 100 ms
    // could pass before that buffer began, and it would never finish.
    ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(30), [&] { return chained; }));
    manual.advance(100);
    // The wait releases m, which the close notice needs in order to set its flag.
    ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(30), [&] { return closed; }));
    EXPECT_EQ(devices.capture(0)->bytes(), a.bytes + b.bytes);
}

TEST_F(WaveDeviceTest, BindsDevicesToLinesByNumber) {
    devices.addDevice(WaveDirection::Out, 1);
    // A line number may be bound once in each direction, here to the output and the input device
    // 0. Binding a device that does not exist returns false.
    EXPECT_TRUE(devices.bindLine(WaveDirection::Out, 0, 42));
    EXPECT_TRUE(devices.bindLine(WaveDirection::In, 0, 42));
    EXPECT_FALSE(devices.bindLine(WaveDirection::Out, 9, 43));
    EXPECT_EQ(devices.deviceForLine(WaveDirection::Out, 42), 0u);
    EXPECT_EQ(devices.lineOfDevice(WaveDirection::In, 0), 42u);
    // A line has one device per direction, so the new binding takes it away from device 0, which
    // is left with no line.
    EXPECT_TRUE(devices.bindLine(WaveDirection::Out, 1, 42)); // the line moves to device 1
    EXPECT_EQ(devices.deviceForLine(WaveDirection::Out, 42), 1u);
    EXPECT_EQ(devices.lineOfDevice(WaveDirection::Out, 0), std::nullopt);
    EXPECT_EQ(devices.deviceForLine(WaveDirection::In, 43), std::nullopt);
}

// The machine's devices outlive every test, and a test destroys its clock when it ends: the device
// thread must leave the clock alone once nothing plays or records, or it reads a destroyed clock.
TEST(WaveDeviceClock, TheDeviceThreadReadsTheClockOnlyWhileABufferRuns) {
    // Counts only reads made on the device thread; the test's own are passed through uncounted.
    // The counter is mutable because tickMs is const, and atomic because one thread adds to it
    // while another reads it.
    struct CountingClock : ManualClock {
        uint64_t tickMs() const override {
            if (devices && devices->isDeviceThread())
                ++deviceReads;
            return ManualClock::tickMs();
        }
        const WaveDevices* devices = nullptr;
        mutable std::atomic<int> deviceReads{0};
    } manual;
    ScopedClock scoped{manual};
    WaveDevices devices; // after the clock: it goes first
    // Set only now, since the clock has to exist before the devices do; until then the null check
    // in tickMs skips the counting.
    manual.devices = &devices;
    devices.addDevice(WaveDirection::Out, 0);
    devices.addDevice(WaveDirection::In, 0);
    // Recorder is not used here: it stamps each item with the clock on the device thread, which
    // would itself be counted.
    std::mutex m;
    std::condition_variable cv;
    size_t done = 0;
    // Reads no clock itself: what is counted is the thread's own.
    auto cb = [&](WaveHandle, WaveMessage msg, WaveHeader*) {
        std::lock_guard g(m);
        done += msg == WaveMessage::OutDone;
        cv.notify_all();
    };

    // Notices, a queued buffer of a recording not started, a reset and the closes: nothing runs.
    WaveHandle out = 0, in = 0;
    ASSERT_EQ(devices.open(WaveDirection::Out, 0, k8kMono8, cb, out), WaveResult::Ok);
    ASSERT_EQ(devices.open(WaveDirection::In, 0, k8kMono8, cb, in), WaveResult::Ok);
    Buffer heard(std::string(800, '\0'));
    ASSERT_EQ(devices.prepareHeader(in, heard.header), WaveResult::Ok);
    ASSERT_EQ(devices.addBuffer(in, heard.header), WaveResult::Ok);
    ASSERT_EQ(devices.reset(in), WaveResult::Ok);
    ASSERT_EQ(devices.close(in), WaveResult::Ok); // returns once its notices were delivered
    EXPECT_EQ(manual.deviceReads, 0);

    // A buffer playing is paced by the clock.
    Buffer played(std::string(800, 'p')); // 100 ms
    ASSERT_EQ(devices.prepareHeader(out, played.header), WaveResult::Ok);
    ASSERT_EQ(devices.write(out, played.header), WaveResult::Ok);
    manual.advance(100);
    {
        std::unique_lock lk(m);
        ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(30), [&] { return done == 1; }));
    }
    // Shows only that pacing reads the clock at all; the number of reads is left open.
    EXPECT_GT(manual.deviceReads, 0);
    ASSERT_EQ(devices.close(out), WaveResult::Ok);
}
