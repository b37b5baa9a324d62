// TVelCTVoice: construction, connection and the operations. The decoders are in ct_voice_events.cpp.
#include <cassert>
#include <exception>

#include "platform/log_text.h"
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

CTVError TVelCTVoice::BindWaveDevice(TCTConnection& c, Direction direction, TVoicePort*& port) {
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
    if (!port)
        return E::CTVERROR_VOICENOTASSIGNED;
    port->Connection = &c;
    (out ? c.OutPort : c.InPort) = port;
    return E::CTVERROR_SUCCESS;
}

void TVelCTVoice::StartOperation(TCTConnection& c, TVoicePort& port, VoiceOperation operation) {
    port.MHwnd = c.MHwnd;
    if (c.Operation == VoiceOperation::None) {
        c.Operation = operation;
        port.State = operation;
    }
}

CTVError TVelCTVoice::OpenPlay(const std::string& device, int32_t callId, bool needTalking, Target& t,
                               TVoicePort*& port) {
    if (CTVError e = FindCall(device, callId, t); e != E::CTVERROR_SUCCESS)
        return e;
    if (needTalking && !Talking(*t.connection))
        return E::CTVERROR_INVALIDCALLSTATE;
    if (t.connection->Operation != VoiceOperation::None)
        return E::CTVERROR_VOICEINSESSION;
    return BindWaveDevice(*t.connection, Direction::Out, port);
}

CTVError TVelCTVoice::CheckSession(const Target& t, VoiceOperation operation) const {
    const TCTConnection& c = *t.connection;
    const bool in = operation == VoiceOperation::Recording;
    const bool bound =
        in ? c.WaveInID != kNoWaveDevice && c.InPort : c.WaveOutID != kNoWaveDevice && c.OutPort;
    return bound && c.Operation == operation ? E::CTVERROR_SUCCESS : E::CTVERROR_VOICENOSESSION;
}

// --- connection ---

CTVError TVelCTVoice::Connect(const std::string& login, const std::string& password) {
    return Guard(nullptr, [&] {
        Trace("Connect()");
        Trace("  Login:" + text::Quoted(login));
        // There is no main window: the driver's messages reach this thread's loop.
        if (!api_->IsLoggedIn() &&
            api_->TLoginServer(0, login, kApplicationName, console::kDriverDescription2x, password) != 0)
            return E::CTVERROR_NOCTLOGIN;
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
    return Guard(nullptr, [&] {
        TraceOperation("MonitorDevice", &device);
        TCTDevice* d = devices_.Find(device);
        if (!d)
            return E::CTVERROR_INVALIDDEVICE;
        if (d->Monitored)
            return E::CTVERROR_DEVICEMONITORED;
        return api_->MonitorStartDevice(d->DeviceName, kMonitorType) == 0 ? E::CTVERROR_SUCCESS
                                                                          : E::CTVERROR_UNKNOWN;
    });
}

CTVError TVelCTVoice::UnmonitorDevice(const std::string& device) {
    return Guard(nullptr, [&] {
        TraceOperation("UnmonitorDevice", &device);
        TCTDevice* d = devices_.Find(device);
        if (!d)
            return E::CTVERROR_INVALIDDEVICE;
        if (!d->Monitored)
            return E::CTVERROR_DEVICENOTMONITORED;
        return api_->MonitorStopDevice(d->DeviceName) == 0 ? E::CTVERROR_SUCCESS : E::CTVERROR_UNKNOWN;
    });
}

CTVError TVelCTVoice::SnapshotDeviceState(const std::string& device) {
    return Guard(nullptr, [&] {
        TraceOperation("SnapshotDeviceState", &device);
        TCTDevice* d = devices_.Find(device);
        if (!d)
            return E::CTVERROR_INVALIDDEVICE;
        if (!d->Monitored)
            return E::CTVERROR_DEVICENOTMONITORED;
        return api_->TSnapshotDeviceState(d->DeviceName) == 0 ? E::CTVERROR_SUCCESS : E::CTVERROR_UNKNOWN;
    });
}

// --- calls ---

CTVError TVelCTVoice::Answer(const std::string& device, int32_t callId) {
    return Guard(nullptr, [&] {
        TraceOperation("Answer", &device, &callId);
        Target t;
        if (CTVError e = FindCall(device, callId, t); e != E::CTVERROR_SUCCESS)
            return e;
        if (t.connection->State != devt::RingingIn)
            return E::CTVERROR_INVALIDCALLSTATE;
        return api_->TAnswerCall(callId, t.device->DeviceName) == 0 ? E::CTVERROR_SUCCESS
                                                                    : E::CTVERROR_UNKNOWN;
    });
}

CTVError TVelCTVoice::Clear(const std::string& device, int32_t callId) {
    return Guard(nullptr, [&] {
        TraceOperation("Clear", &device, &callId);
        Target t;
        if (CTVError e = FindCall(device, callId, t); e != E::CTVERROR_SUCCESS)
            return e;
        if (t.connection->State == devt::OnHook)
            return E::CTVERROR_INVALIDCALLSTATE;
        return api_->TClearCall(callId, t.device->DeviceName) == 0 ? E::CTVERROR_SUCCESS
                                                                   : E::CTVERROR_UNKNOWN;
    });
}

CTVError TVelCTVoice::Unhold(const std::string& device, int32_t callId) {
    return Guard(nullptr, [&] {
        TraceOperation("Unhold", &device, &callId);
        Target t;
        if (CTVError e = FindCall(device, callId, t); e != E::CTVERROR_SUCCESS)
            return e;
        if (t.connection->State != devt::Held)
            return E::CTVERROR_INVALIDCALLSTATE;
        return api_->TRetrieveCall(callId, t.device->DeviceName) == 0 ? E::CTVERROR_SUCCESS
                                                                      : E::CTVERROR_UNKNOWN;
    });
}

CTVError TVelCTVoice::MonitorDigits(const std::string& device, int32_t callId) {
    return Guard("MonitorDigits - EXCEPTION: ", [&] {
        TraceOperation("MonitorDigits", &device, &callId);
        Target t;
        if (CTVError e = FindCall(device, callId, t); e != E::CTVERROR_SUCCESS)
            return e;
        if (!Talking(*t.connection))
            return E::CTVERROR_INVALIDCALLSTATE;
        if (t.connection->MonitoringDigits)
            return E::CTVERROR_MONITORINGDIGITS;
        const int32_t mode = DigitMode == kDigitModePulse ? 1 : 2;
        if (api_->LineMonitorDigits(callId, t.device->DeviceName, mode) != 0) {
            Trace("MonitorDigits - FAILURE");
            return E::CTVERROR_UNKNOWN;
        }
        // Found again: the call may have gone while the driver ran.
        if (FindCall(device, callId, t) == E::CTVERROR_SUCCESS)
            t.connection->MonitoringDigits = true;
        return E::CTVERROR_SUCCESS;
    });
}

// --- voice ---

CTVError TVelCTVoice::Play(const std::string& device, int32_t callId, const std::string& file) {
    return Guard("Play - EXCEPTION: ", [&] {
        TraceOperation("Play", &device, &callId, &file);
        Target t;
        TVoicePort* port = nullptr;
        if (CTVError e = OpenPlay(device, callId, true, t, port); e != E::CTVERROR_SUCCESS)
            return e;
        TCTConnection& c = *t.connection;
        const WaveCode r = wave_->TMediaPlayFile(static_cast<uint32_t>(c.WaveOutID), file, c.MHwnd);
        TraceResult("TMediaPlayFile()", static_cast<int>(r));
        if (r != WaveCode::Ok) {
            Trace("Play - FAILURE");
            return E::CTVERROR_UNKNOWN;
        }
        StartOperation(c, *port, VoiceOperation::Playing);
        return E::CTVERROR_SUCCESS;
    });
}

CTVError TVelCTVoice::Playback(const std::string& device, int32_t callId) {
    return Guard(nullptr, [&] {
        TraceOperation("Playback", &device, &callId);
        Target t;
        TVoicePort* port = nullptr;
        if (CTVError e = OpenPlay(device, callId, false, t, port); e != E::CTVERROR_SUCCESS)
            return e;
        TCTConnection& c = *t.connection;
        // The recording is the one held by the call's wave-in device.
        const WaveCode r = wave_->TMediaRecordPlayback(static_cast<uint32_t>(c.WaveInID),
                                                       static_cast<uint32_t>(c.WaveOutID), c.MHwnd);
        TraceResult("TMediaRecordPlayback()", static_cast<int>(r));
        if (r != WaveCode::Ok)
            return E::CTVERROR_UNKNOWN;
        StartOperation(c, *port, VoiceOperation::Playing);
        return E::CTVERROR_SUCCESS;
    });
}

CTVError TVelCTVoice::PlayStop(const std::string& device, int32_t callId) {
    return Guard(nullptr, [&] {
        TraceOperation("PlayStop", &device, &callId);
        Target t;
        if (CTVError e = FindCall(device, callId, t); e != E::CTVERROR_SUCCESS)
            return e;
        if (CTVError e = CheckSession(t, VoiceOperation::Playing); e != E::CTVERROR_SUCCESS)
            return e;
        const WaveCode r = wave_->TMediaStopPlay(t.connection->MHwnd);
        TraceResult("TMediaStopPlayFile()", static_cast<int>(r));
        return r == WaveCode::Ok ? E::CTVERROR_SUCCESS : E::CTVERROR_UNKNOWN;
    });
}

CTVError TVelCTVoice::RecordFormat(const std::string& device, int32_t callId, const std::string& file,
                                   int32_t durationMs) {
    return Guard(nullptr, [&] {
        TraceOperation("RecordFormat", &device, &callId, &file);
        Target t;
        if (CTVError e = FindCall(device, callId, t); e != E::CTVERROR_SUCCESS)
            return e;
        TCTConnection& c = *t.connection;
        if (!Talking(c))
            return E::CTVERROR_INVALIDCALLSTATE;
        if (durationMs <= 0 && durationMs != -1)
            return E::CTVERROR_INVALIDRECORDDURATION;
        if (c.Operation != VoiceOperation::None)
            return E::CTVERROR_VOICEINSESSION;
        TVoicePort* port = nullptr;
        if (CTVError e = BindWaveDevice(c, Direction::In, port); e != E::CTVERROR_SUCCESS)
            return e;
        const int32_t duration = durationMs == -1 ? DefaultRecordDuration : durationMs;
        Trace("  Format:" + std::to_string(RecordFormatTag));
        Trace("  Channels:" + std::to_string(RecordChannels));
        Trace("  SPS:" + std::to_string(RecordSPS));
        Trace("  BPS:" + std::to_string(RecordBPS));
        Trace("  Duration:" + std::to_string(duration));
        const WaveCode r = wave_->TMediaRecordFormat(
            static_cast<uint32_t>(c.WaveInID), file, static_cast<uint16_t>(RecordFormatTag),
            static_cast<uint16_t>(RecordChannels), static_cast<uint32_t>(RecordSPS),
            static_cast<uint16_t>(RecordBPS), static_cast<uint32_t>(duration), c.MHwnd);
        TraceResult("TMediaRecordFormat()", static_cast<int>(r));
        if (r != WaveCode::Ok)
            return E::CTVERROR_UNKNOWN;
        StartOperation(c, *port, VoiceOperation::Recording);
        return E::CTVERROR_SUCCESS;
    });
}

CTVError TVelCTVoice::RecordStop(const std::string& device, int32_t callId) {
    return Guard(nullptr, [&] {
        TraceOperation("RecordStop", &device, &callId);
        Target t;
        if (CTVError e = FindCall(device, callId, t); e != E::CTVERROR_SUCCESS)
            return e;
        if (CTVError e = CheckSession(t, VoiceOperation::Recording); e != E::CTVERROR_SUCCESS)
            return e;
        const WaveCode r = wave_->TMediaStopRecordFile(t.connection->MHwnd);
        TraceResult("TMediaStopRecord()", static_cast<int>(r));
        return r == WaveCode::Ok ? E::CTVERROR_SUCCESS : E::CTVERROR_UNKNOWN;
    });
}

CTVError TVelCTVoice::Store(const std::string& device, int32_t callId, const std::string& file) {
    return Guard(nullptr, [&] {
        TraceOperation("Store", &device, &callId, &file);
        Target t;
        if (CTVError e = FindCall(device, callId, t); e != E::CTVERROR_SUCCESS)
            return e;
        if (!Talking(*t.connection))
            return E::CTVERROR_INVALIDCALLSTATE;
        if (t.connection->Operation != VoiceOperation::None)
            return E::CTVERROR_VOICEINSESSION;
        const WaveCode r = wave_->TMediaRecordStore(static_cast<uint32_t>(t.connection->WaveInID), file);
        TraceResult("TMediaRecordStore()", static_cast<int>(r));
        return r == WaveCode::Ok ? E::CTVERROR_SUCCESS : E::CTVERROR_UNKNOWN;
    });
}

CTVError TVelCTVoice::Trim(const std::string& device, int32_t callId, int32_t startMs, int32_t offsetMs) {
    return Guard(nullptr, [&] {
        TraceOperation("Trim", &device, &callId);
        Trace("  StartMs:" + text::Quoted(std::to_string(startMs)));
        Trace("  OffsetMs:" + text::Quoted(std::to_string(offsetMs)));
        Target t;
        if (CTVError e = FindCall(device, callId, t); e != E::CTVERROR_SUCCESS)
            return e;
        if (!Talking(*t.connection))
            return E::CTVERROR_INVALIDCALLSTATE;
        if (t.connection->Operation != VoiceOperation::None)
            return E::CTVERROR_VOICEINSESSION;
        const WaveCode r = wave_->TMediaRecordTrim(static_cast<uint32_t>(t.connection->WaveInID), startMs,
                                                   static_cast<uint32_t>(offsetMs));
        TraceResult("TMediaRecordTrim()", static_cast<int>(r));
        return r == WaveCode::Ok ? E::CTVERROR_SUCCESS : E::CTVERROR_UNKNOWN;
    });
}

CTVError TVelCTVoice::NewPlayList(const std::string& device, int32_t callId) {
    return Guard(nullptr, [&] {
        TraceOperation("NewPlayList", &device, &callId);
        Target t;
        if (CTVError e = FindCall(device, callId, t); e != E::CTVERROR_SUCCESS)
            return e;
        t.connection->PlayList.clear();
        return E::CTVERROR_SUCCESS;
    });
}

CTVError TVelCTVoice::AddPlayList(const std::string& device, int32_t callId, const std::string& file) {
    return Guard(nullptr, [&] {
        TraceOperation("AddPlayList", &device, &callId, &file);
        Target t;
        if (CTVError e = FindCall(device, callId, t); e != E::CTVERROR_SUCCESS)
            return e;
        t.connection->PlayList.push_back(file);
        return E::CTVERROR_SUCCESS;
    });
}

CTVError TVelCTVoice::PlayList(const std::string& device, int32_t callId) {
    return Guard(nullptr, [&] {
        TraceOperation("PlayList", &device, &callId);
        Target t;
        TVoicePort* port = nullptr;
        if (CTVError e = OpenPlay(device, callId, true, t, port); e != E::CTVERROR_SUCCESS)
            return e;
        TCTConnection& c = *t.connection;
        const auto waveId = static_cast<uint32_t>(c.WaveOutID);
        if (wave_->TMediaPlayClearBuffer(waveId) != WaveCode::Ok)
            return E::CTVERROR_VOICENOTASSIGNED;
        for (const std::string& file : c.PlayList)
            if (wave_->TMediaPlayLoadBuffer(waveId, file) != WaveCode::Ok)
                return E::CTVERROR_VOICENOTASSIGNED;
        const WaveCode r = wave_->TMediaPlayBuffer(waveId, c.MHwnd);
        TraceResult("TMediaPlayBuffer()", static_cast<int>(r));
        if (r != WaveCode::Ok)
            return E::CTVERROR_UNKNOWN;
        StartOperation(c, *port, VoiceOperation::Playing);
        return E::CTVERROR_SUCCESS;
    });
}

CTVError TVelCTVoice::MonitorSilence(const std::string& device, int32_t callId, int32_t silenceMs) {
    return Guard(nullptr, [&] {
        TraceOperation("MonitorSilence", &device, &callId);
        Trace("  Silence Milliseconds:" + std::to_string(silenceMs));
        Target t;
        if (CTVError e = FindCall(device, callId, t); e != E::CTVERROR_SUCCESS)
            return e;
        if (CTVError e = CheckSession(t, VoiceOperation::Recording); e != E::CTVERROR_SUCCESS)
            return e;
        return api_->LineMonitorTone(callId, t.device->DeviceName, kToneSilence, silenceMs) == 0
                   ? E::CTVERROR_SUCCESS
                   : E::CTVERROR_UNKNOWN;
    });
}

} // namespace voiceserver::voice
