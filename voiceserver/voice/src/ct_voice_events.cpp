// TVelCTVoice: the decoding of the driver's callbacks and of the wave layer's notifications into
// device, voice and digit events.
#include <exception>
#include <utility>

#include "platform/clock.h"
#include "voice_text.h"
#include "voiceserver/voice/ct_voice.h"

namespace voiceserver::voice {

using text::Fields;
using text::FieldText;

namespace {

constexpr int32_t kNormalCallState = 102;
constexpr int32_t kInformationChange = 110;
constexpr int32_t kCliChanged = 0x08, kDdiChanged = 0x04;
constexpr int32_t kDigitReceived = 201, kDigitGenerated = 202, kToneDetected = 203;

std::string tick() {
    return "T:" + std::to_string(platform::tickCount());
}

std::string what(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown exception";
    }
}

// The device events of the call states that raise one (a failed call: FAIL unless busy).
constexpr std::pair<int32_t, CTVDeviceEvent> kStateEvents[] = {
    {devt::OnHook, CTVDeviceEvent::CTVDEVICEEVENT_ONHOOK},
    {devt::OffHook, CTVDeviceEvent::CTVDEVICEEVENT_OFFHOOK},
    {devt::RingingIn, CTVDeviceEvent::CTVDEVICEEVENT_RINGINGIN},
    {devt::RingingOut, CTVDeviceEvent::CTVDEVICEEVENT_RINGINGOUT},
    {devt::Connected, CTVDeviceEvent::CTVDEVICEEVENT_CONNECTED},
    {devt::Held, CTVDeviceEvent::CTVDEVICEEVENT_HELD},
    {devt::Failed, CTVDeviceEvent::CTVDEVICEEVENT_FAIL},
};

bool stateEvent(int32_t state, int32_t cause, CTVDeviceEvent& kind) {
    for (const auto& [s, k] : kStateEvents)
        if (s == state) {
            kind = state == devt::Failed && cause == kCauseBusy ? CTVDeviceEvent::CTVDEVICEEVENT_BUSY : k;
            return true;
        }
    return false;
}

} // namespace

// --- events to the owner ---

void TVelCTVoice::RaiseDevice(const std::string& device, CTVDeviceEvent kind, const TCTConnection* c,
                              bool status) {
    if (!OnDeviceEvent)
        return;
    try {
        if (c)
            OnDeviceEvent(device, kind, c->CallID, c->CLI, c->DDI, true);
        else
            OnDeviceEvent(device, kind, -1, std::string(), std::string(), status);
    } catch (...) {
    }
}

void TVelCTVoice::RaiseVoice(const TCTConnection& c, CTVVoiceEvent kind) {
    if (!OnVoiceEvent)
        return;
    try {
        OnVoiceEvent(c.Device->Name, kind, c.CallID);
    } catch (...) {
    }
}

void TVelCTVoice::RaiseDigit(const TCTConnection& c, CTVDigitEvent kind, char digit) {
    if (!OnDigitEvent)
        return;
    try {
        OnDigitEvent(c.Device->Name, kind, c.CallID, digit);
    } catch (...) {
    }
}

// --- line events ---

void TVelCTVoice::CTIDeviceEvent(const CTLineEventRecord* r) {
    assertLoopThread();
    if (!r)
        return;
    try {
        const std::string device = FieldText(r->D);
        if (OnDebug)
            Trace(Fields({"CTDeviceEvent", tick(), "P:" + std::to_string(r->PT), "E:" + std::to_string(r->ET),
                          "C:" + std::to_string(r->CID), "D:" + device,
                          "Caller:" + FieldText(r->Caller.Number), "Callee:" + FieldText(r->Callee.Number),
                          "CLI:" + FieldText(r->CLI.Number), "DDI:" + FieldText(r->DDI.Number)}));
        TCTDevice* d = devices_.Find(device);
        if (!d)
            return;
        TCTConnection* c = d->Connections.Find(r->CID);
        if (r->PT == kNormalCallState) {
            if (!c)
                c = &d->Connections.Add(std::make_unique<TCTConnection>(d, r->CID));
            const bool unchanged = c->State == r->ET;
            c->State = r->ET;
            c->CLI = FieldText(r->CLI.Number);
            c->DDI = FieldText(r->DDI.Number);
            if (!unchanged)
                CallStateChanged(*d, *c, r->EC);
        } else if (r->PT == kInformationChange && c) {
            bool changed = false;
            if (r->ET & kCliChanged) {
                c->CLI = FieldText(r->CLI.Number);
                changed = true;
            }
            if (r->ET & kDdiChanged) {
                c->DDI = FieldText(r->DDI.Number);
                changed = true;
            }
            if (changed)
                RaiseDevice(d->Name, CTVDeviceEvent::CTVDEVICEEVENT_DATA, c, true);
        }
    } catch (...) {
        const std::string message = what(std::current_exception());
        Trace(Fields({"CTIDeviceEvent", "Exception", message}));
        Trace(Fields({"CTIDeviceEvent", "Exception", "P:" + std::to_string(r->PT),
                      "E:" + std::to_string(r->ET), std::to_string(r->CID), "", "", FieldText(r->D)}));
    }
}

void TVelCTVoice::CallStateChanged(TCTDevice& d, TCTConnection& c, int32_t cause) {
    CTVDeviceEvent kind;
    if (!stateEvent(c.State, cause, kind))
        return;
    const std::string device = d.Name;
    const int32_t callId = c.CallID;
    RaiseDevice(device, kind, &c, true);
    // The owner may have reached the driver, and the driver this layer again: found afresh.
    TCTDevice* dev = devices_.Find(device);
    TCTConnection* call = dev ? dev->Connections.Find(callId) : nullptr;
    if (!call)
        return;
    if (call->State == devt::OnHook) {
        // No mirror keeps a link to the call, so the ends of its play and recording are not
        // raised. A running recording stops here: the wave-in device would otherwise record the
        // dead line to its longest and refuse the next call's recording (docs/hang_ups.md).
        for (TVoicePorts* ports : {&inPorts_, &outPorts_})
            for (size_t i = 0; i < ports->Count(); ++i)
                if ((*ports)[i].Connection == call)
                    (*ports)[i].Connection = nullptr;
        call->InPort = nullptr;
        call->OutPort = nullptr;
        if (call->Operation == VoiceOperation::Recording)
            wave_->TMediaStopRecordFile(call->MHwnd);
        else if (call->WaveOutID != kNoWaveDevice)
            wave_->TMediaStopPlay(call->MHwnd);
        dev->Connections.Remove(call);
    } else if (call->State == devt::Connected && AutoMonitorDigits && !call->MonitoringDigits) {
        const bool on = api_->LineMonitorDigits(callId, dev->DeviceName, 2) == 0;
        if (TCTConnection* again = dev->Connections.Find(callId); again && on)
            again->MonitoringDigits = true;
        Trace("Auto Monitoring Digits");
        Trace(on ? "  ctdCTConnection.MonitoringDigits: True" : "  ctdCTConnection.MonitoringDigits: False");
    }
}

// --- environment events ---

void TVelCTVoice::CTEnvironmentEvent(const CTEnvironmentRecord* r) {
    assertLoopThread();
    if (!r)
        return;
    try {
        const std::string device = FieldText(r->D);
        const std::string event = "E:" + std::to_string(r->E);
        using K = CTVDeviceEvent;
        switch (r->P) {
        case SEVT_LOGIN:
            Trace(Fields({"CTEnvEvent", "SEVT_LOGIN", event, "", "", "", "Status=" + std::to_string(r->S)}));
            if (r->E == EEVT_ON)
                ListDevices();
            break;
        case SEVT_MONITOR:
            Trace(Fields({"CTEnvEvent", "SEVT_MONITOR", event, "", "", device, ""}));
            if (TCTDevice* d = devices_.Find(device); d && (r->E == EEVT_ON || r->E == EEVT_OFF)) {
                d->Monitored = r->E == EEVT_ON;
                RaiseDevice(d->Name, K::CTVDEVICEEVENT_MONITOR, nullptr, d->Monitored);
            }
            break;
        case SEVT_DEVICE:
            Trace(Fields({"CTEnvEvent", "SEVT_DEVICE", event, "", "", device, ""}));
            if (TCTDevice* d = devices_.Find(device)) {
                if (r->E == EEVT_INSERVICE || r->E == EEVT_OUTOFSERVICE) {
                    d->InService = r->E == EEVT_INSERVICE;
                    RaiseDevice(d->Name, K::CTVDEVICEEVENT_SERVICE, nullptr, d->InService);
                } else if (r->E == EEVT_CREATED || r->E == EEVT_DELETED) {
                    d->Exists = r->E == EEVT_CREATED;
                    RaiseDevice(d->Name, K::CTVDEVICEEVENT_EXISTS, nullptr, d->Exists);
                }
            }
            break;
        default:
            break;
        }
    } catch (...) {
        const std::string message = what(std::current_exception());
        Trace(Fields({"CTEnvironmentEvent", "Exception", message}));
        Trace(Fields({"CTEnvironmentEvent", "Exception", "S:" + std::to_string(r->P),
                      "E:" + std::to_string(r->E), std::to_string(r->S)}));
    }
}

void TVelCTVoice::ListDevices() {
    // Everything known of calls goes: no mirror may keep a link to a call freed here.
    inPorts_.Unlink();
    outPorts_.Unlink();
    devices_.Clear();
    std::vector<std::string> added;
    if (api_->SetFirstDeviceInList())
        do {
            const char* name = api_->GetCurrentDeviceInList();
            if (!name || devices_.Find(name))
                continue;
            if (devices_.Add(name))
                added.emplace_back(name);
        } while (api_->SetNextDeviceInList());
    // Raised once the walk is over, so an owner that reaches the driver does not disturb it.
    for (const std::string& name : added)
        RaiseDevice(name, CTVDeviceEvent::CTVDEVICEEVENT_NOTIFY, nullptr, false);
}

// --- media events ---

void TVelCTVoice::CTMediaEvent(const CTMediaRecord* r) {
    assertLoopThread();
    if (!r)
        return;
    try {
        const std::string device = FieldText(r->D);
        if (OnDebug) {
            Trace(Fields({"CTMediaEvent", tick(), "E:" + std::to_string(r->E), "C:" + std::to_string(r->C),
                          "D:" + device, "ED:" + std::to_string(r->ED), "ES:" + std::to_string(r->ES),
                          "Digit:" + text::Hex8(static_cast<uint8_t>(r->Digit))}));
            if (r->E == kDigitReceived)
                Trace(Fields({"MEVT_DIGIT_MON"}));
            else if (r->E == kDigitGenerated)
                Trace(Fields({"MEVT_DIGIT_GEN"}));
            else if (r->E == kToneDetected)
                Trace(r->ED == kToneSilence ? Fields({"MEVT_TONE_MON", "TT_SILENCE"})
                                            : Fields({"MEVT_TONE_MON"}));
        }
        TCTDevice* d = devices_.Find(device);
        TCTConnection* c = d ? d->Connections.Find(r->C) : nullptr;
        if (!c)
            return;
        const char digit = static_cast<char>(r->Digit & 0xFF);
        if (r->E == kDigitReceived) {
            RaiseDigit(*c, CTVDigitEvent::CTVDIGITEVENT_RECEIVED, digit);
        } else if (r->E == kDigitGenerated) {
            RaiseDigit(*c, CTVDigitEvent::CTVDIGITEVENT_GENERATED, digit);
        } else if (r->E == kToneDetected && r->ED == kToneSilence &&
                   c->Operation == VoiceOperation::Recording) {
            // The silence watch of MonitorSilence ends the recording.
            const wave::WaveCode result = wave_->TMediaStopRecordFile(c->MHwnd);
            TraceResult("TMediaStopRecord()", static_cast<int>(result));
        }
    } catch (...) {
        const std::string message = what(std::current_exception());
        Trace(Fields({"CTMediaEvent", "Exception", message}));
        Trace(Fields({"CTMediaEvent", "Exception", "E:" + std::to_string(r->E), "C:" + std::to_string(r->C),
                      "D:" + FieldText(r->D), "ED:" + std::to_string(r->ED), "ES:" + std::to_string(r->ES)}));
    }
}

// --- wave notifications ---

void TVelCTVoice::VoiceEvent(const wave::TMediaEventRecord& r) {
    assertLoopThread();
    try {
        Trace(Fields({"VoiceEvent", tick(), "E:" + std::to_string(r.code), "H:" + text::Hex8(r.MHwnd),
                      "ED:" + std::to_string(r.reserved), "ES:" + std::to_string(r.value)}));
        using C = wave::MediaCode;
        using K = CTVVoiceEvent;
        switch (static_cast<C>(r.code)) {
        case C::PlayStarted:
            OperationStarted(outPorts_, r.MHwnd, K::CTVVOICEEVENT_PLAYSTART);
            break;
        case C::PlayFinished:
            OperationFinished(outPorts_, r.MHwnd, VoiceOperation::Playing, K::CTVVOICEEVENT_PLAYSTOP);
            break;
        case C::RecordStarted:
            OperationStarted(inPorts_, r.MHwnd, K::CTVVOICEEVENT_RECORDSTART);
            break;
        case C::RecordFinished:
            OperationFinished(inPorts_, r.MHwnd, VoiceOperation::Recording, K::CTVVOICEEVENT_RECORDSTOP);
            break;
        }
    } catch (...) {
        Trace(Fields({"VoiceEvent", "Exception", what(std::current_exception())}));
    }
}

void TVelCTVoice::OperationStarted(TVoicePorts& ports, uint32_t mhwnd, CTVVoiceEvent kind) {
    TVoicePort* port = ports.FindByHandle(mhwnd);
    if (port && port->Connection)
        RaiseVoice(*port->Connection, kind);
}

void TVelCTVoice::OperationFinished(TVoicePorts& ports, uint32_t mhwnd, VoiceOperation operation,
                                    CTVVoiceEvent kind) {
    TVoicePort* port = ports.FindByHandle(mhwnd);
    if (!port)
        return;
    port->MHwnd = kNoMediaHandle;
    if (port->State == operation)
        port->State = VoiceOperation::None;
    TCTConnection* c = port->Connection;
    if (!c)
        return;
    c->MHwnd = kNoMediaHandle;
    if (c->Operation == operation)
        c->Operation = VoiceOperation::None;
    if (operation == VoiceOperation::Playing) {
        c->OutPort = nullptr;
        c->WaveOutID = kNoWaveDevice;
    } else {
        c->InPort = nullptr; // the wave-in ID stays: the recording is held there
    }
    // Unlinked before the owner hears of it, so a play the owner starts at once keeps its link.
    port->Connection = nullptr;
    RaiseVoice(*c, kind);
}

// --- debug texts ---

void TVelCTVoice::CTDebug(int32_t level, const std::string& text) {
    if (OnDebug)
        Trace("\"" + Fields({"CTDebug", "EventCode:" + std::to_string(level), text}));
}

void TVelCTVoice::WDebug(int level, const std::string& text) {
    if (OnDebug)
        Trace("\"" + Fields({"WDebug", "EventCode:" + std::to_string(level), text}));
}

} // namespace voiceserver::voice
