// A wave layer on simulated devices, a loop the test runs, and a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/riff.h"
#include "platform/wave.h"
#include "voiceserver/wave/wave_layer.h"

namespace wavetest {

using namespace voiceserver::wave;
using platform::WaveDirection;

// 8-bit mono at 8000 samples a second: 8000 bytes a second, 80 bytes a step.
constexpr uint32_t kRate = 8000;

inline std::string pattern(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + seed) % 251);
    return s;
}

struct Event {
    TMediaEventRecord record;
    int step; // the delivery step that handed it over
};

// One layer's owner: what reached OnMediaEvent and OnDebug.
struct Owner {
    std::vector<Event> events;
    std::vector<std::string> traces;
    const int* step = nullptr;

    void attach(TWAVE& wave) {
        wave.OnMediaEvent = [this](const TMediaEventRecord& r) { events.push_back({r, *step}); };
        wave.OnDebug = [this](int, const std::string& text) { traces.push_back(text); };
    }
    size_t count(MediaCode code) const {
        size_t n = 0;
        for (const auto& e : events)
            n += e.record.code == static_cast<uint32_t>(code);
        return n;
    }
    const Event* find(MediaCode code) const {
        for (const auto& e : events)
            if (e.record.code == static_cast<uint32_t>(code))
                return &e;
        return nullptr;
    }
};

class WaveLayerTest : public ::testing::Test {
protected:
    WaveLayerTest() {
        for (uint32_t id : {0u, 1u}) {
            platform::WaveDeviceCaps caps;
            caps.productName = "Line " + std::to_string(id);
            devices.addDevice(WaveDirection::In, id, caps);
            devices.addDevice(WaveDirection::Out, id, caps);
        }
        dir = std::filesystem::temp_directory_path() /
              ("wave_layer_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        wave = std::make_unique<TWAVE>(loop, devices);
        owner.step = &steps;
        owner.attach(*wave);
        EXPECT_EQ(wave->TMediaInitialize(), WaveCode::Ok);
    }
    ~WaveLayerTest() override {
        wave.reset();
        std::filesystem::remove_all(dir);
    }

    // One delivery step: the clock moves 10 ms and the loop runs what is due.
    void step() {
        manual.advance(10);
        ++steps;
        loop.processPendingOnce(manual.tickMs());
    }
    // Steps until `done`, giving the device and runtime threads a bounded moment per step.
    bool stepUntil(const std::function<bool()>& done, int maxSteps = 3000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int i = 0; i < maxSteps && std::chrono::steady_clock::now() < deadline; ++i) {
            if (done())
                return true;
            step();
            loop.processPendingOnce(manual.tickMs() + 1); // nothing is due: a 1 ms bounded poll
        }
        return done();
    }
    void stepFor(uint64_t ms) {
        for (uint64_t t = 0; t < ms; t += 10)
            step();
    }

    std::string file(const std::string& name) const { return (dir / name).string(); }
    std::string writeWave(const std::string& name, const std::string& samples,
                          platform::WaveFormat format = platform::WaveFormat::pcm(1, kRate, 8)) {
        EXPECT_TRUE(platform::writeWaveFile(file(name), format, samples).ok());
        return file(name);
    }
    std::string captured(uint32_t outId) { return devices.capture(outId)->bytes(); }

    // Records `ms` on in-port `inId` from `source` (no file), to the end of the buffer.
    void recordFull(uint32_t inId, const std::string& source, uint32_t ms, uint32_t sps = kRate) {
        devices.setSource(inId, platform::makeBytesSource(source));
        const size_t before = owner.count(MediaCode::RecordFinished);
        uint32_t h = 0;
        ASSERT_EQ(wave->TMediaRecordFormat(inId, "", 1, 1, sps, 8, ms, h), WaveCode::Ok);
        ASSERT_TRUE(stepUntil([&] { return owner.count(MediaCode::RecordFinished) > before; }));
    }

    platform::ManualClock manual;
    platform::ScopedClock scoped{manual};
    platform::WaveDevices devices;
    platform::PollLoop loop;
    std::filesystem::path dir;
    int steps = 0;
    Owner owner;
    std::unique_ptr<TWAVE> wave;
};

} // namespace wavetest
