// A voice layer on the real CT driver over the simulated switch, whose two lines' wave devices
// are the machine's; a loop the test runs as the engine thread would, and a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/riff.h"
#include "platform/tapi_control.h"
#include "platform/wave.h"
#include "voiceserver/voice/ct_voice.h"

namespace voicetest {

using namespace voiceserver::voice;
using platform::WaveDirection;
using K = CTVDeviceEvent;
using V = CTVVoiceEvent;

struct DeviceEvent {
    std::string device;
    CTVDeviceEvent kind;
    int32_t callId;
    std::string cli, ddi;
    bool status;
};
struct VoiceEv {
    CTVVoiceEvent kind;
    int32_t callId;
};
struct DigitEv {
    CTVDigitEvent kind;
    char digit;
};

// What the owner heard.
struct Owner {
    std::vector<DeviceEvent> devices;
    std::vector<VoiceEv> voices;
    std::vector<DigitEv> digits;
    std::vector<std::string> traces;

    void attach(TVelCTVoice& v) {
        v.OnDeviceEvent = [this](const std::string& d, CTVDeviceEvent k, int32_t c, const std::string& cli,
                                 const std::string& ddi, bool s) {
            devices.push_back({d, k, c, cli, ddi, s});
        };
        v.OnVoiceEvent = [this](const std::string&, CTVVoiceEvent k, int32_t c) { voices.push_back({k, c}); };
        v.OnDigitEvent = [this](const std::string&, CTVDigitEvent k, int32_t, char d) {
            digits.push_back({k, d});
        };
        v.OnDebug = [this](int32_t, const std::string& t) { traces.push_back(t); };
    }
    size_t count(CTVDeviceEvent k) const {
        size_t n = 0;
        for (const auto& e : devices)
            n += e.kind == k;
        return n;
    }
    size_t count(CTVVoiceEvent k) const {
        size_t n = 0;
        for (const auto& e : voices)
            n += e.kind == k;
        return n;
    }
    bool traced(const std::string& part) const {
        for (const auto& t : traces)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// 8-bit mono at 8000 samples a second.
inline std::string pattern(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + seed) % 251);
    return s;
}

class VoiceLayerTest : public ::testing::Test {
protected:
    static constexpr const char* kPort = "2001";

    VoiceLayerTest() {
        setenv("CALLPLEXA_LIBDIR", VOICE_TEST_LIBDIR, 1);
        tapisim_reset();
        // Crossed wave-in numbers: a port's wave-in and wave-out devices have different IDs.
        line = std::stoi(command("line add name=\"Voice 1\" addresses=2001 wavein=1 waveout=0"));
        command("line add name=\"Voice 2\" addresses=2002 wavein=0 waveout=1");
        dir = std::filesystem::temp_directory_path() /
              ("voice_layer_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        voice = std::make_unique<TVelCTVoice>(loop);
        owner.attach(*voice);
    }
    ~VoiceLayerTest() override {
        if (voice)
            voice->Dissconnect();
        voice.reset();
        tapisim_reset();
        std::filesystem::remove_all(dir);
    }

    static std::string command(const std::string& text) {
        char reply[256] = {};
        EXPECT_EQ(tapisim_command(text.c_str(), reply, sizeof reply), 0) << text << " -> " << reply;
        return std::string(reply).substr(3); // after "ok "
    }

    // One engine pass: the clock moves 10 ms and the loop runs what is due.
    void step() {
        manual.advance(10);
        loop.processPendingOnce(manual.tickMs());
    }
    bool stepUntil(const std::function<bool()>& done, int maxSteps = 3000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; i < maxSteps && std::chrono::steady_clock::now() < deadline; ++i) {
            if (done())
                return true;
            step();
            loop.processPendingOnce(manual.tickMs() + 1); // nothing is due: a bounded poll
        }
        return done();
    }

    // Connected and the voice port monitored.
    void connect() {
        ASSERT_EQ(voice->Connect("", ""), CTVError::CTVERROR_SUCCESS);
        ASSERT_EQ(voice->MonitorDevice(kPort), CTVError::CTVERROR_SUCCESS);
        ASSERT_TRUE(stepUntil([&] { return voice->Devices().Find(kPort)->Monitored; }));
    }
    // A call offered to the voice port: the driver's call ID.
    int32_t ringing(const char* from = "0123") {
        switchCall = tapisim_incoming_call(from, kPort, 0);
        EXPECT_GE(switchCall, 0);
        EXPECT_TRUE(stepUntil([&] { return owner.count(K::CTVDEVICEEVENT_RINGINGIN) > 0; }));
        return owner.devices.empty() ? -1 : owner.devices.back().callId;
    }
    // A call answered on the voice port.
    int32_t answered() {
        const int32_t id = ringing();
        EXPECT_EQ(voice->Answer(kPort, id), CTVError::CTVERROR_SUCCESS);
        EXPECT_TRUE(stepUntil([&] { return owner.count(K::CTVDEVICEEVENT_CONNECTED) > 0; }));
        return id;
    }
    TCTConnection* call(int32_t id) const {
        TCTDevice* d = voice->Devices().Find(kPort);
        return d ? d->Connections.Find(id) : nullptr;
    }
    // The wave devices the switch bound to the voice port's line.
    uint32_t waveDevice(WaveDirection direction) const {
        return *platform::WaveDevices::system().deviceForLine(direction, static_cast<uint32_t>(line));
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    std::string writeWave(const std::string& name, const std::string& samples) {
        EXPECT_TRUE(platform::writeWaveFile(file(name), platform::WaveFormat::pcm(1, 8000, 8), samples).ok());
        return file(name);
    }

    platform::ManualClock manual;
    platform::ScopedClock scoped{manual};
    platform::PollLoop loop; // the engine thread's loop
    std::filesystem::path dir;
    int line = -1;
    int switchCall = -1;
    Owner owner;
    std::unique_ptr<TVelCTVoice> voice;
};

} // namespace voicetest
