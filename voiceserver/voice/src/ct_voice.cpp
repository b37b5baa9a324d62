// TVelCTVoice: construction, connection and the operations. The decoders are in ct_voice_events.cpp.
#include <cassert>
#include <exception>

#include "platform/log_text.h"
#include "platform/paths.h"
#include "voice_text.h"
#include "voiceserver/voice/ct_voice.h"

namespace voiceserver::voice {

using wave::WaveCode;
using E = CTVError;

TVelCTVoice::TVelCTVoice(platform::EventLoop& loop, platform::WaveDevices& devices)
    : loop_(loop), api_(std::make_unique<console::TTSAPI>()),
      wave_(std::make_unique<wave::TWAVE>(loop, devices)) {
    assertLoopThread();
    api_->SetLineEventCBProc([this](const CTLineEventRecord* r) { CTIDeviceEvent(r); });
    api_->SetEnvironmentEventCBProc([this](const CTEnvironmentRecord* r) { CTEnvironmentEvent(r); });
    api_->SetDebugCBProc([this](int32_t level, const std::string& text) { CTDebug(level, text); });
    api_->SetConfirmationEventCBProc([](const CTConfirmationRecord*) {});
    api_->SetMediaEventCBProc([this](const CTMediaRecord* r) { CTMediaEvent(r); });
    wave_->OnMediaEvent = [this](const wave::TMediaEventRecord& r) { VoiceEvent(r); };
    wave_->OnDebug = [this](int level, const std::string& text) { WDebug(level, text); };
}

TVelCTVoice::~TVelCTVoice() {
    api_.reset();
    wave_.reset();
    devices_.Clear();
    inPorts_.Clear();
    outPorts_.Clear();
}

void TVelCTVoice::assertLoopThread() const {
    assert(loop_.isLoopThread());
}

// --- traces ---

void TVelCTVoice::Trace(const std::string& text) {
    if (OnDebug)
        OnDebug(0, text);
}

void TVelCTVoice::TraceOperation(const char* name, const std::string* device, const int32_t* callId,
                                 const std::string* file) {
    if (!OnDebug)
        return;
    Trace(std::string(name) + "()");
    if (device)
        Trace("  Device:" + text::Quoted(*device));
    if (callId)
        Trace("  Call:" + std::to_string(*callId));
    if (file)
        Trace("  File:" + text::Quoted(*file));
}

void TVelCTVoice::TraceResult(const char* call, int result) {
    if (OnDebug)
        Trace(std::string(call) + " = (" + std::to_string(result) + ")\"");
}

template <class F> CTVError TVelCTVoice::Guard(const char* exceptionText, F&& body) {
    assertLoopThread();
    try {
        return body();
    } catch (const std::exception& e) {
        if (exceptionText)
            Trace(exceptionText + std::string(e.what()));
    } catch (...) {
        if (exceptionText)
            Trace(exceptionText + std::string("unknown exception"));
    }
    return E::CTVERROR_UNKNOWN;
}

// --- shared steps ---

CTVError TVelCTVoice::FindCall(const std::string& device, int32_t callId, Target& t) const {
    t.device = devices_.Find(device);
    if (!t.device)
        return E::CTVERROR_INVALIDDEVICE;
    t.connection = t.device->Connections.Find(callId);
    return t.connection ? E::CTVERROR_SUCCESS : E::CTVERROR_INVALIDCALL;
}

bool TVelCTVoice::Talking(const TCTConnection& c) {
    return c.State == devt::Connected || c.State == devt::Held;
}

CTVError TVelCTVoice::FindWaveDevice(TCTConnection& c, Direction direction, TVoicePort*& port) {
    const bool out = direction == Direction::Out;
    int32_t& waveId = out ? c.WaveOutID : c.WaveInID;
    const int r =
        api_->GetCallWaveIdentifier(c.CallID, c.Device->DeviceName, out ? "wave/out" : "wave/in", &waveId);
    TraceResult("TMediaGetCallWaveID()", r);
    if (r != 0)
        return E::CTVERROR_VOICENOTASSIGNED;
    TVoicePorts& ports = out ? outPorts_ : inPorts_;
    if (out) {
        Trace("  TMediaGetCallWaveID - WaveID = " + std::to_string(waveId));
    } else {
        Trace("WaveID = " + std::to_string(waveId));
        Trace("ID's = " + std::to_string(ports.Count()));
    }
    port = waveId >= 0 ? ports.Find(static_cast<uint32_t>(waveId)) : nullptr;
    return port ? E::CTVERROR_SUCCESS : E::CTVERROR_VOICENOTASSIGNED;
}

CTVError TVelCTVoice::WaveDone(const char* call, WaveCode r) {
    TraceResult(call, static_cast<int>(r));
    return r == WaveCode::Ok ? E::CTVERROR_SUCCESS : E::CTVERROR_UNKNOWN;
}

CTVError TVelCTVoice::DriverDone(int r) {
    return r == 0 ? E::CTVERROR_SUCCESS : E::CTVERROR_UNKNOWN;
}

namespace {
uint32_t waveId(int32_t id) {
    return static_cast<uint32_t>(id);
}
} // namespace

template <class F>
CTVError TVelCTVoice::OnDevice(const char* name, const std::string& device, bool monitored, F&& body) {
    return Guard(nullptr, [&] {
        TraceOperation(name, &device);
        TCTDevice* d = devices_.Find(device);
        if (!d)
            return E::CTVERROR_INVALIDDEVICE;
        if (d->Monitored != monitored)
            return monitored ? E::CTVERROR_DEVICENOTMONITORED : E::CTVERROR_DEVICEMONITORED;
        return body(*d);
    });
}

template <class F>
CTVError TVelCTVoice::OnCall(const char* name, const std::string& device, int32_t callId,
                             const std::string* file, unsigned needs, const char* exceptionText, F&& body) {
    return Guard(exceptionText, [&] {
        TraceOperation(name, &device, &callId, file);
        Target t;
        if (CTVError e = FindCall(device, callId, t); e != E::CTVERROR_SUCCESS)
            return e;
        TCTConnection& c = *t.connection;
        if ((needs & kTalking) && !Talking(c))
            return E::CTVERROR_INVALIDCALLSTATE;
        if ((needs & kIdle) && c.Operation != VoiceOperation::None)
            return E::CTVERROR_VOICEINSESSION;
        if (needs & (kPlaying | kRecording)) {
            const bool in = needs & kRecording;
            const bool bound =
                in ? c.WaveInID != kNoWaveDevice && c.InPort : c.WaveOutID != kNoWaveDevice && c.OutPort;
            if (!bound || c.Operation != (in ? VoiceOperation::Recording : VoiceOperation::Playing))
                return E::CTVERROR_VOICENOSESSION;
        }
        return body(c);
    });
}

template <class F>
CTVError TVelCTVoice::Start(TCTConnection& c, Direction direction, VoiceOperation operation, F&& start) {
    const bool out = direction == Direction::Out;
    int32_t& waveId = out ? c.WaveOutID : c.WaveInID;
    const int32_t before = waveId; // a recording held on the wave-in device stays reachable
    TVoicePort* port = nullptr;
    CTVError e = FindWaveDevice(c, direction, port);
    if (e == E::CTVERROR_SUCCESS)
        e = start();
    if (e != E::CTVERROR_SUCCESS) {
        waveId = before;
        return e;
    }
    port->Connection = &c;
    (out ? c.OutPort : c.InPort) = port;
    port->MHwnd = c.MHwnd;
    if (c.Operation == VoiceOperation::None) {
        c.Operation = operation;
        port->State = operation;
    }
    return E::CTVERROR_SUCCESS;
}

// --- connection ---

CTVError TVelCTVoice::Connect(const std::string& login, const std::string& password) {
    return Guard(nullptr, [&] {
        Trace("Connect()");
        Trace("  Login:" + text::Quoted(login));
        connectFault_.clear();
        // There is no main window: the driver's messages reach this thread's loop.
        if (!api_->IsLoggedIn() &&
            api_->TLoginServer(0, login, kApplicationName, console::kDriverDescription2x, password) != 0) {
            const std::string driver = (platform::libraryFolder() / console::kDriverFile2x).string();
            console::DriverHandle probe;
            try {
                console::LoadDriver(probe, driver, true);
                connectFault_ = "the CT driver " + driver + " refused the login";
            } catch (const std::exception& e) {
                connectFault_ = std::string("the CT driver did not load: ") + e.what() + " (" + driver +
                                "; CALLPLEXA_LIBDIR names its folder)";
            }
            return E::CTVERROR_NOCTLOGIN;
        }
        if (wave_->TMediaIsInitialized())
            return E::CTVERROR_SUCCESS;
        if (wave_->TMediaInitialize() != WaveCode::Ok)
            return E::CTVERROR_NOVOICELOGIN;
        // Calls still known keep no link to a mirror that goes now.
        for (size_t i = 0; i < devices_.Count(); ++i)
            for (size_t j = 0; j < devices_[i].Connections.Count(); ++j) {
                devices_[i].Connections[j].InPort = nullptr;
                devices_[i].Connections[j].OutPort = nullptr;
            }
        for (auto [kind, ports] :
             {std::pair{wave::kDeviceKindIn, &inPorts_}, std::pair{wave::kDeviceKindOut, &outPorts_}}) {
            ports->Clear();
            if (wave_->TMediaSetFirstDeviceInList(kind))
                do
                    ports->GetOrAdd(static_cast<uint32_t>(wave_->TMediaGetCurDeviceInList(kind)));
                while (wave_->TMediaSetNextDeviceInList(kind));
        }
        Trace("TVoicePorts(In) = " + std::to_string(inPorts_.Count()));
        Trace("TVoicePorts(Out) = " + std::to_string(outPorts_.Count()));
        return E::CTVERROR_SUCCESS;
    });
}

CTVError TVelCTVoice::Dissconnect() {
    return Guard(nullptr, [&] {
        Trace("Dissconnect()");
        if (api_->IsLoggedIn() && api_->TLogOutServer() != 0)
            return E::CTVERROR_NOCTLOGOUT;
        if (wave_->TMediaIsInitialized() && wave_->TMediaUninitialize() != WaveCode::Ok)
            return E::CTVERROR_NOVOICELOGOUT;
        return E::CTVERROR_SUCCESS;
    });
}

bool TVelCTVoice::IsLoggedIn() {
    assertLoopThread();
    try {
        return api_->IsLoggedIn();
    } catch (...) {
        return false;
    }
}

bool TVelCTVoice::IsVoiceInitialized() {
    assertLoopThread();
    try {
        return wave_->TMediaIsInitialized();
    } catch (...) {
        return false;
    }
}

// --- devices ---

CTVError TVelCTVoice::MonitorDevice(const std::string& device) {
    return OnDevice("MonitorDevice", device, false, [&](TCTDevice& d) {
        return DriverDone(api_->MonitorStartDevice(d.DeviceName, kMonitorType));
    });
}

CTVError TVelCTVoice::UnmonitorDevice(const std::string& device) {
    return OnDevice("UnmonitorDevice", device, true,
                    [&](TCTDevice& d) { return DriverDone(api_->MonitorStopDevice(d.DeviceName)); });
}

CTVError TVelCTVoice::SnapshotDeviceState(const std::string& device) {
    return OnDevice("SnapshotDeviceState", device, true,
                    [&](TCTDevice& d) { return DriverDone(api_->TSnapshotDeviceState(d.DeviceName)); });
}

// --- calls ---

CTVError TVelCTVoice::Answer(const std::string& device, int32_t callId) {
    return OnCall("Answer", device, callId, nullptr, kAnyState, nullptr, [&](TCTConnection& c) {
        if (c.State != devt::RingingIn)
            return E::CTVERROR_INVALIDCALLSTATE;
        return DriverDone(api_->TAnswerCall(callId, c.Device->DeviceName));
    });
}

CTVError TVelCTVoice::Clear(const std::string& device, int32_t callId) {
    return OnCall("Clear", device, callId, nullptr, kAnyState, nullptr, [&](TCTConnection& c) {
        if (c.State == devt::OnHook)
            return E::CTVERROR_INVALIDCALLSTATE;
        return DriverDone(api_->TClearCall(callId, c.Device->DeviceName));
    });
}

CTVError TVelCTVoice::Unhold(const std::string& device, int32_t callId) {
    return OnCall("Unhold", device, callId, nullptr, kAnyState, nullptr, [&](TCTConnection& c) {
        if (c.State != devt::Held)
            return E::CTVERROR_INVALIDCALLSTATE;
        return DriverDone(api_->TRetrieveCall(callId, c.Device->DeviceName));
    });
}

CTVError TVelCTVoice::MonitorDigits(const std::string& device, int32_t callId) {
    return OnCall("MonitorDigits", device, callId, nullptr, kTalking,
                  "MonitorDigits - EXCEPTION: ", [&](TCTConnection& c) {
                      if (c.MonitoringDigits)
                          return E::CTVERROR_MONITORINGDIGITS;
                      const int32_t mode = DigitMode == kDigitModePulse ? 1 : 2;
                      if (api_->LineMonitorDigits(callId, c.Device->DeviceName, mode) != 0) {
                          Trace("MonitorDigits - FAILURE");
                          return E::CTVERROR_UNKNOWN;
                      }
                      // Found again: the call may have gone while the driver ran.
                      Target t;
                      if (FindCall(device, callId, t) == E::CTVERROR_SUCCESS)
                          t.connection->MonitoringDigits = true;
                      return E::CTVERROR_SUCCESS;
                  });
}

// --- voice ---

CTVError TVelCTVoice::Play(const std::string& device, int32_t callId, const std::string& file) {
    return OnCall(
        "Play", device, callId, &file, kTalking | kIdle, "Play - EXCEPTION: ", [&](TCTConnection& c) {
            return Start(c, Direction::Out, VoiceOperation::Playing, [&] {
                const CTVError e =
                    WaveDone("TMediaPlayFile()", wave_->TMediaPlayFile(waveId(c.WaveOutID), file, c.MHwnd));
                if (e != E::CTVERROR_SUCCESS)
                    Trace("Play - FAILURE");
                return e;
            });
        });
}

CTVError TVelCTVoice::Playback(const std::string& device, int32_t callId) {
    return OnCall("Playback", device, callId, nullptr, kIdle, nullptr, [&](TCTConnection& c) {
        // The recording is the one held by the call's wave-in device.
        return Start(c, Direction::Out, VoiceOperation::Playing, [&] {
            return WaveDone("TMediaRecordPlayback()",
                            wave_->TMediaRecordPlayback(waveId(c.WaveInID), waveId(c.WaveOutID), c.MHwnd));
        });
    });
}

CTVError TVelCTVoice::PlayStop(const std::string& device, int32_t callId) {
    return OnCall("PlayStop", device, callId, nullptr, kPlaying, nullptr, [&](TCTConnection& c) {
        return WaveDone("TMediaStopPlayFile()", wave_->TMediaStopPlay(c.MHwnd));
    });
}

CTVError TVelCTVoice::RecordFormat(const std::string& device, int32_t callId, const std::string& file,
                                   int32_t durationMs) {
    return OnCall("RecordFormat", device, callId, &file, kTalking, nullptr, [&](TCTConnection& c) {
        if (durationMs <= 0 && durationMs != -1)
            return E::CTVERROR_INVALIDRECORDDURATION;
        if (c.Operation != VoiceOperation::None)
            return E::CTVERROR_VOICEINSESSION;
        return Start(c, Direction::In, VoiceOperation::Recording, [&] {
            const int32_t duration = durationMs == -1 ? DefaultRecordDuration : durationMs;
            Trace("  Format:" + std::to_string(RecordFormatTag));
            Trace("  Channels:" + std::to_string(RecordChannels));
            Trace("  SPS:" + std::to_string(RecordSPS));
            Trace("  BPS:" + std::to_string(RecordBPS));
            Trace("  Duration:" + std::to_string(duration));
            return WaveDone("TMediaRecordFormat()",
                            wave_->TMediaRecordFormat(
                                waveId(c.WaveInID), file, static_cast<uint16_t>(RecordFormatTag),
                                static_cast<uint16_t>(RecordChannels), static_cast<uint32_t>(RecordSPS),
                                static_cast<uint16_t>(RecordBPS), static_cast<uint32_t>(duration), c.MHwnd));
        });
    });
}

CTVError TVelCTVoice::RecordStop(const std::string& device, int32_t callId) {
    return OnCall("RecordStop", device, callId, nullptr, kRecording, nullptr, [&](TCTConnection& c) {
        return WaveDone("TMediaStopRecord()", wave_->TMediaStopRecordFile(c.MHwnd));
    });
}

CTVError TVelCTVoice::Store(const std::string& device, int32_t callId, const std::string& file) {
    storeFault_.clear();
    return OnCall("Store", device, callId, &file, kTalking | kIdle, nullptr, [&](TCTConnection& c) {
        return WaveDone("TMediaRecordStore()",
                        wave_->TMediaRecordStore(waveId(c.WaveInID), file, &storeFault_));
    });
}

CTVError TVelCTVoice::Trim(const std::string& device, int32_t callId, int32_t startMs, int32_t offsetMs) {
    return OnCall("Trim", device, callId, nullptr, kTalking | kIdle, nullptr, [&](TCTConnection& c) {
        Trace("  StartMs:" + text::Quoted(std::to_string(startMs)));
        Trace("  OffsetMs:" + text::Quoted(std::to_string(offsetMs)));
        return WaveDone("TMediaRecordTrim()", wave_->TMediaRecordTrim(waveId(c.WaveInID), startMs,
                                                                      static_cast<uint32_t>(offsetMs)));
    });
}

CTVError TVelCTVoice::NewPlayList(const std::string& device, int32_t callId) {
    return OnCall("NewPlayList", device, callId, nullptr, kAnyState, nullptr, [&](TCTConnection& c) {
        c.PlayList.clear();
        return E::CTVERROR_SUCCESS;
    });
}

CTVError TVelCTVoice::AddPlayList(const std::string& device, int32_t callId, const std::string& file) {
    return OnCall("AddPlayList", device, callId, &file, kAnyState, nullptr, [&](TCTConnection& c) {
        c.PlayList.push_back(file);
        return E::CTVERROR_SUCCESS;
    });
}

CTVError TVelCTVoice::PlayList(const std::string& device, int32_t callId) {
    return OnCall("PlayList", device, callId, nullptr, kTalking | kIdle, nullptr, [&](TCTConnection& c) {
        return Start(c, Direction::Out, VoiceOperation::Playing, [&] {
            // The wave layer joins the files into one play.
            if (wave_->TMediaPlayClearBuffer(waveId(c.WaveOutID)) != WaveCode::Ok)
                return E::CTVERROR_VOICENOTASSIGNED;
            for (const std::string& file : c.PlayList)
                if (wave_->TMediaPlayLoadBuffer(waveId(c.WaveOutID), file) != WaveCode::Ok)
                    return E::CTVERROR_VOICENOTASSIGNED;
            return WaveDone("TMediaPlayBuffer()", wave_->TMediaPlayBuffer(waveId(c.WaveOutID), c.MHwnd));
        });
    });
}

CTVError TVelCTVoice::MonitorSilence(const std::string& device, int32_t callId, int32_t silenceMs) {
    return OnCall("MonitorSilence", device, callId, nullptr, kRecording, nullptr, [&](TCTConnection& c) {
        Trace("  Silence Milliseconds:" + std::to_string(silenceMs));
        return DriverDone(api_->LineMonitorTone(callId, c.Device->DeviceName, kToneSilence, silenceMs));
    });
}

} // namespace voiceserver::voice
