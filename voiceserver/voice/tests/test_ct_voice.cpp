// The voice layer's operations on the real driver over the simulated switch: login and device
// list, calls answered and cleared, plays heard in the port's capture, recordings made from what
// is spoken into the port and ended by silence, digits.
#include <functional>

#include "platform/tapi.h"
#include "voice_fixture.h"

using namespace voicetest;
using E = CTVError;

namespace {

TEST_F(VoiceLayerTest, ConnectListsEachDeviceOnceAfterTheLoginAndNeverTracesThePassword) {
    ASSERT_EQ(voice->Connect("operator", "s3cret"), E::CTVERROR_SUCCESS);
    EXPECT_TRUE(voice->IsLoggedIn());
    EXPECT_TRUE(voice->IsVoiceInitialized());
    ASSERT_EQ(owner.devices.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(owner.devices[i].device, i == 0 ? "2001" : "2002");
        EXPECT_EQ(owner.devices[i].kind, K::CTVDEVICEEVENT_NOTIFY);
        EXPECT_EQ(owner.devices[i].callId, -1);
        EXPECT_FALSE(owner.devices[i].status);
    }
    EXPECT_EQ(voice->InPorts().Count(), 2u);
    EXPECT_EQ(voice->OutPorts().Count(), 2u);
    EXPECT_TRUE(owner.traced("  Login:\"operator\""));
    EXPECT_TRUE(owner.traced("TVoicePorts(Out) = 2"));
    for (const auto& t : owner.traces)
        EXPECT_EQ(t.find("s3cret"), std::string::npos) << t;

    // Logged in and initialised already: nothing is done again.
    owner.devices.clear();
    TVoicePort* first = &voice->InPorts()[0];
    ASSERT_EQ(voice->Connect("", ""), E::CTVERROR_SUCCESS);
    EXPECT_TRUE(owner.devices.empty());
    EXPECT_EQ(&voice->InPorts()[0], first);

    EXPECT_EQ(voice->Dissconnect(), E::CTVERROR_SUCCESS);
    EXPECT_FALSE(voice->IsLoggedIn());
    EXPECT_FALSE(voice->IsVoiceInitialized());
    EXPECT_EQ(voice->Devices().Count(), 2u) << "the device list stays";
}

TEST_F(VoiceLayerTest, DeviceOperationsCheckTheListAndTheMonitoring) {
    ASSERT_EQ(voice->Connect("", ""), E::CTVERROR_SUCCESS);
    struct Case {
        std::function<E()> op;
        E result;
    } cases[] = {
        {[&] { return voice->MonitorDevice("9999"); }, E::CTVERROR_INVALIDDEVICE},
        {[&] { return voice->UnmonitorDevice(kPort); }, E::CTVERROR_DEVICENOTMONITORED},
        {[&] { return voice->SnapshotDeviceState(kPort); }, E::CTVERROR_DEVICENOTMONITORED},
        {[&] { return voice->MonitorDevice(kPort); }, E::CTVERROR_SUCCESS},
        {[&] { return voice->MonitorDevice(kPort); }, E::CTVERROR_DEVICEMONITORED},
        {[&] { return voice->SnapshotDeviceState(kPort); }, E::CTVERROR_SUCCESS},
        {[&] { return voice->Answer("9999", 1); }, E::CTVERROR_INVALIDDEVICE},
        {[&] { return voice->Answer(kPort, 12345); }, E::CTVERROR_INVALIDCALL},
        {[&] { return voice->UnmonitorDevice(kPort); }, E::CTVERROR_SUCCESS},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].op(), cases[i].result) << "case " << i;
    ASSERT_EQ(owner.count(K::CTVDEVICEEVENT_MONITOR), 2u);
    EXPECT_TRUE(owner.devices[owner.devices.size() - 2].status);
    EXPECT_FALSE(owner.devices.back().status);
    EXPECT_FALSE(voice->Devices().Find(kPort)->Monitored);
}

TEST_F(VoiceLayerTest, AnAnsweredCallIsPlayedToAndHeardInThePortsCapture) {
    connect();
    const int32_t id = ringing("0123");
    EXPECT_EQ(owner.devices.back().cli, "0123");
    const std::string samples = pattern(800, 3); // 100 ms
    const std::string greeting = writeWave("greeting.wav", samples);
    EXPECT_EQ(voice->Play(kPort, id, greeting), E::CTVERROR_INVALIDCALLSTATE) << "ringing";
    EXPECT_EQ(voice->Clear(kPort, id + 1000), E::CTVERROR_INVALIDCALL);
    ASSERT_EQ(voice->Answer(kPort, id), E::CTVERROR_SUCCESS);
    ASSERT_TRUE(stepUntil([&] { return owner.count(K::CTVDEVICEEVENT_CONNECTED) == 1; }));
    EXPECT_EQ(voice->Answer(kPort, id), E::CTVERROR_INVALIDCALLSTATE);
    EXPECT_EQ(voice->Unhold(kPort, id), E::CTVERROR_INVALIDCALLSTATE);
    EXPECT_EQ(voice->PlayStop(kPort, id), E::CTVERROR_VOICENOSESSION);

    auto capture = platform::WaveDevices::system().capture(waveDevice(WaveDirection::Out));
    capture->clear();
    ASSERT_EQ(voice->Play(kPort, id, greeting), E::CTVERROR_SUCCESS);
    EXPECT_TRUE(
        owner.traced("  TMediaGetCallWaveID - WaveID = " + std::to_string(waveDevice(WaveDirection::Out))));
    EXPECT_EQ(call(id)->Operation, VoiceOperation::Playing);
    EXPECT_EQ(voice->Play(kPort, id, greeting), E::CTVERROR_VOICEINSESSION);
    EXPECT_EQ(voice->RecordStop(kPort, id), E::CTVERROR_VOICENOSESSION) << "playing, not recording";
    ASSERT_TRUE(stepUntil([&] { return owner.count(V::CTVVOICEEVENT_PLAYSTOP) == 1; }));
    ASSERT_EQ(owner.voices.size(), 2u);
    EXPECT_EQ(owner.voices[0].kind, V::CTVVOICEEVENT_PLAYSTART);
    EXPECT_EQ(owner.voices[1].callId, id);
    EXPECT_EQ(capture->bytes(), samples);
    TCTConnection* c = call(id);
    EXPECT_EQ(c->Operation, VoiceOperation::None);
    EXPECT_EQ(c->WaveOutID, kNoWaveDevice);
    EXPECT_EQ(c->OutPort, nullptr);

    // A play list joins its files into one play.
    capture->clear();
    ASSERT_EQ(voice->NewPlayList(kPort, id), E::CTVERROR_SUCCESS);
    ASSERT_EQ(voice->AddPlayList(kPort, id, greeting), E::CTVERROR_SUCCESS);
    ASSERT_EQ(voice->AddPlayList(kPort, id, writeWave("more.wav", pattern(400, 9))), E::CTVERROR_SUCCESS);
    ASSERT_EQ(voice->PlayList(kPort, id), E::CTVERROR_SUCCESS);
    ASSERT_TRUE(stepUntil([&] { return owner.count(V::CTVVOICEEVENT_PLAYSTOP) == 2; }));
    EXPECT_EQ(capture->bytes(), samples + pattern(400, 9));
    ASSERT_EQ(voice->AddPlayList(kPort, id, file("missing.wav")), E::CTVERROR_SUCCESS);
    EXPECT_EQ(voice->PlayList(kPort, id), E::CTVERROR_VOICENOTASSIGNED);

    // The caller hangs up during a play: the call goes, and with it every link to it; the play
    // stops and its end raises nothing. The driver shows the failed line under a new call, which
    // the switch then clears as well.
    ASSERT_EQ(voice->Play(kPort, id, writeWave("long.wav", pattern(8000, 1))), E::CTVERROR_SUCCESS);
    TVoicePort* out = voice->OutPorts().Find(waveDevice(WaveDirection::Out));
    ASSERT_EQ(out->State, VoiceOperation::Playing);
    ASSERT_EQ(tapisim_far_drop(static_cast<uint32_t>(switchCall), LINEDISCONNECTMODE_BUSY), 0);
    ASSERT_TRUE(stepUntil([&] { return owner.count(K::CTVDEVICEEVENT_ONHOOK) == 2; }));
    EXPECT_EQ(owner.count(K::CTVDEVICEEVENT_FAIL), 1u);
    EXPECT_EQ(call(id), nullptr);
    for (size_t i = 0; i < voice->OutPorts().Count(); ++i)
        EXPECT_EQ(voice->OutPorts()[i].Connection, nullptr);
    ASSERT_TRUE(stepUntil([&] { return out->State == VoiceOperation::None; }, 50))
        << "stopped, not played out";
    EXPECT_EQ(out->MHwnd, kNoMediaHandle);
    EXPECT_EQ(owner.count(V::CTVVOICEEVENT_PLAYSTOP), 2u);
    EXPECT_NE(owner.devices.back().callId, id);
    EXPECT_EQ(voice->Devices().Find(kPort)->Connections.Count(), 0u);
    EXPECT_EQ(voice->Play(kPort, id, greeting), E::CTVERROR_INVALIDCALL);
}

TEST_F(VoiceLayerTest, ASilenceDuringARecordingStopsItAndRecordStopFollows) {
    connect();
    const int32_t id = answered();
    EXPECT_EQ(voice->MonitorSilence(kPort, id, 3000), E::CTVERROR_VOICENOSESSION) << "not recording";
    EXPECT_EQ(voice->RecordFormat(kPort, id, "", 0), E::CTVERROR_INVALIDRECORDDURATION);
    EXPECT_EQ(voice->RecordFormat(kPort, id, "", -5), E::CTVERROR_INVALIDRECORDDURATION);

    // What the caller says is what the port's wave-in device hears.
    voice->RecordSPS = 8000;
    const std::string spoken = pattern(8000 * 10, 5);
    ASSERT_TRUE(platform::WaveDevices::system().setSource(waveDevice(WaveDirection::In),
                                                          platform::makeBytesSource(spoken)));
    ASSERT_EQ(voice->RecordFormat(kPort, id, "", -1), E::CTVERROR_SUCCESS);
    EXPECT_TRUE(owner.traced("  Duration:10000"));
    EXPECT_EQ(voice->Play(kPort, id, file("any.wav")), E::CTVERROR_VOICEINSESSION);
    EXPECT_EQ(voice->PlayStop(kPort, id), E::CTVERROR_VOICENOSESSION);
    ASSERT_TRUE(stepUntil([&] { return owner.count(V::CTVVOICEEVENT_RECORDSTART) == 1; }));
    for (int i = 0; i < 50; ++i) // half a second of speech
        step();

    ASSERT_EQ(voice->MonitorSilence(kPort, id, 3000), E::CTVERROR_SUCCESS);
    ASSERT_EQ(tapisim_silence(static_cast<uint32_t>(switchCall), 3000), 0);
    ASSERT_TRUE(stepUntil([&] { return owner.count(V::CTVVOICEEVENT_RECORDSTOP) == 1; }, 200))
        << "ended by the silence, long before its 10 s";
    EXPECT_TRUE(owner.traced("TMediaStopRecord() = (0)\""));
    EXPECT_EQ(owner.voices.back().callId, id);
    TCTConnection* c = call(id);
    EXPECT_EQ(c->Operation, VoiceOperation::None);
    EXPECT_EQ(c->InPort, nullptr);
    EXPECT_EQ(c->WaveInID, static_cast<int32_t>(waveDevice(WaveDirection::In)))
        << "the recording is held there";

    // The recording is stored as it was heard.
    const std::string stored = file("phrase.wav");
    ASSERT_EQ(voice->Store(kPort, id, stored), E::CTVERROR_SUCCESS);
    platform::WaveFile wave;
    ASSERT_TRUE(platform::readWaveFile(stored, wave).ok());
    ASSERT_GE(wave.data.size(), 4000u);
    EXPECT_LT(wave.data.size(), 16000u);
    EXPECT_EQ(wave.data, spoken.substr(0, wave.data.size()));
    EXPECT_EQ(voice->Trim(kPort, id, -1, 100), E::CTVERROR_SUCCESS);
    ASSERT_EQ(voice->Store(kPort, id, stored), E::CTVERROR_SUCCESS);
    platform::WaveFile trimmed;
    ASSERT_TRUE(platform::readWaveFile(stored, trimmed).ok());
    EXPECT_EQ(trimmed.data.size(), wave.data.size() - 800);

    // Played back on the port's wave-out device, whose ID is not the wave-in device's.
    auto capture = platform::WaveDevices::system().capture(waveDevice(WaveDirection::Out));
    capture->clear();
    ASSERT_NE(waveDevice(WaveDirection::Out), waveDevice(WaveDirection::In));
    ASSERT_EQ(voice->Playback(kPort, id), E::CTVERROR_SUCCESS);
    ASSERT_TRUE(stepUntil([&] { return owner.count(V::CTVVOICEEVENT_PLAYSTOP) == 1; }));
    EXPECT_EQ(capture->bytes(), trimmed.data);
}

// The caller hangs up while the port records: the recording stops there and then, its end
// raises nothing, and the next caller's recording on the same port starts (docs/hang_ups.md).
TEST_F(VoiceLayerTest, AHangUpStopsTheRecordingSoTheNextCallerIsRecorded) {
    connect();
    voice->RecordSPS = 8000;
    int32_t id = answered();
    ASSERT_EQ(voice->RecordFormat(kPort, id, "", 10000), E::CTVERROR_SUCCESS);
    ASSERT_TRUE(stepUntil([&] { return owner.count(V::CTVVOICEEVENT_RECORDSTART) == 1; }));
    TVoicePort* in = voice->InPorts().Find(waveDevice(WaveDirection::In));
    ASSERT_EQ(in->State, VoiceOperation::Recording);
    ASSERT_EQ(tapisim_far_drop(static_cast<uint32_t>(switchCall), LINEDISCONNECTMODE_NORMAL), 0);
    ASSERT_TRUE(stepUntil([&] { return owner.count(K::CTVDEVICEEVENT_ONHOOK) == 1; }));
    ASSERT_TRUE(stepUntil([&] { return in->State == VoiceOperation::None; }, 50))
        << "stopped, not run to 10 s";
    EXPECT_EQ(in->Connection, nullptr);
    EXPECT_EQ(owner.count(V::CTVVOICEEVENT_RECORDSTOP), 0u);

    switchCall = tapisim_incoming_call("0124", kPort, 0);
    ASSERT_TRUE(stepUntil([&] { return owner.count(K::CTVDEVICEEVENT_RINGINGIN) == 2; }));
    id = owner.devices.back().callId;
    ASSERT_EQ(voice->Answer(kPort, id), E::CTVERROR_SUCCESS);
    ASSERT_TRUE(stepUntil([&] { return owner.count(K::CTVDEVICEEVENT_CONNECTED) == 2; }));
    EXPECT_EQ(voice->RecordFormat(kPort, id, "", 10000), E::CTVERROR_SUCCESS);
    ASSERT_TRUE(stepUntil([&] { return owner.count(V::CTVVOICEEVENT_RECORDSTART) == 2; }));
}

// A start that fails leaves the call and the port as they were: the end of the port's last
// operation, which a hang-up stopped and which may come after the next caller's start, reaches
// no call (docs/hang_ups.md).
TEST_F(VoiceLayerTest, AFailedStartLeavesThePortToTheEndOfItsLastOperation) {
    connect();
    const int32_t id = answered();
    TVoicePort* out = voice->OutPorts().Find(waveDevice(WaveDirection::Out));
    TVoicePort* in = voice->InPorts().Find(waveDevice(WaveDirection::In));
    voiceserver::wave::TMediaEventRecord lastEnd;
    lastEnd.MHwnd = 77; // a handle the layer gave out before
    const struct {
        const char* what;
        TVoicePort* port;
        voiceserver::wave::MediaCode end;
        std::function<CTVError()> start;
    } cases[] = {
        {"a play", out, voiceserver::wave::MediaCode::PlayFinished,
         [&] { return voice->Play(kPort, id, file("missing.wav")); }},
        {"a recording", in, voiceserver::wave::MediaCode::RecordFinished,
         [&] {
             voice->RecordChannels = 9; // more than the device has
             return voice->RecordFormat(kPort, id, "", 100);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last caller's stopped operation has not ended yet.
        c.port->MHwnd = lastEnd.MHwnd;
        c.port->State = c.port == out ? VoiceOperation::Playing : VoiceOperation::Recording;
        EXPECT_NE(c.start(), E::CTVERROR_SUCCESS);
        EXPECT_EQ(c.port->Connection, nullptr);
        EXPECT_EQ(call(id)->OutPort, nullptr);
        EXPECT_EQ(call(id)->InPort, nullptr);
        EXPECT_EQ(call(id)->WaveOutID, kNoWaveDevice);
        EXPECT_EQ(call(id)->WaveInID, kNoWaveDevice);
        lastEnd.code = static_cast<uint32_t>(c.end);
        voice->VoiceEvent(lastEnd);
        EXPECT_EQ(c.port->State, VoiceOperation::None);
        EXPECT_TRUE(owner.voices.empty()) << "the end of another call's operation";
    }
    ASSERT_EQ(voice->Play(kPort, id, writeWave("greeting.wav", pattern(400, 3))), E::CTVERROR_SUCCESS);
    ASSERT_TRUE(stepUntil([&] { return owner.count(V::CTVVOICEEVENT_PLAYSTOP) == 1; }));
    EXPECT_EQ(owner.voices.back().callId, id);
}

TEST_F(VoiceLayerTest, DigitsAreWatchedFromTheAnswerWhenAskedTo) {
    voice->AutoMonitorDigits = true;
    connect();
    const int32_t id = answered();
    EXPECT_TRUE(call(id)->MonitoringDigits);
    EXPECT_TRUE(owner.traced("  ctdCTConnection.MonitoringDigits: True"));
    EXPECT_EQ(voice->MonitorDigits(kPort, id), E::CTVERROR_MONITORINGDIGITS);
    ASSERT_EQ(tapisim_send_digits(static_cast<uint32_t>(switchCall), "7"), 0);
    ASSERT_TRUE(stepUntil([&] { return owner.digits.size() == 1; }));
}

TEST_F(VoiceLayerTest, DigitsAreMonitoredOnceAndReachTheOwner) {
    connect();
    const int32_t id = ringing();
    EXPECT_EQ(voice->MonitorDigits(kPort, id), E::CTVERROR_INVALIDCALLSTATE);
    ASSERT_EQ(voice->Answer(kPort, id), E::CTVERROR_SUCCESS);
    ASSERT_TRUE(stepUntil([&] { return owner.count(K::CTVDEVICEEVENT_CONNECTED) == 1; }));
    ASSERT_EQ(voice->MonitorDigits(kPort, id), E::CTVERROR_SUCCESS);
    EXPECT_EQ(voice->MonitorDigits(kPort, id), E::CTVERROR_MONITORINGDIGITS);
    ASSERT_EQ(tapisim_send_digits(static_cast<uint32_t>(switchCall), "4#"), 0);
    ASSERT_TRUE(stepUntil([&] { return owner.digits.size() == 2; }));
    EXPECT_EQ(owner.digits[0].kind, CTVDigitEvent::CTVDIGITEVENT_RECEIVED);
    EXPECT_EQ(owner.digits[0].digit, '4');
    EXPECT_EQ(owner.digits[1].digit, '#');

    ASSERT_EQ(voice->Clear(kPort, id), E::CTVERROR_SUCCESS);
    ASSERT_TRUE(stepUntil([&] { return owner.count(K::CTVDEVICEEVENT_ONHOOK) == 1; }));
    EXPECT_EQ(call(id), nullptr);
}

} // namespace
