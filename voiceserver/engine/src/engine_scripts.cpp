#include "voiceserver/engine/engine_scripts.h"

#include <cstdlib>

#include "platform/clock.h"
#include "serverlink/trace_log.h"
#include "voiceserver/data/voice_database.h"
#include "voiceserver/engine/engine.h"
#include "voiceserver/engine/port_call_events.h"
#include "voiceserver/engine/voice_server.h"

namespace voiceserver {

using voice::CTVError;

TEngineScriptHost::TEngineScriptHost(TProcessThread& engine)
    : e_(engine), engine_(*this, engine.db_, engine.settings_) {}

int32_t TEngineScriptHost::ClientId(const TVPort& port) const {
    return port.Client() ? std::atoi(port.Client()->ConnectionID.c_str()) : -1;
}

void TEngineScriptHost::VoiceEvent(const std::string& device, int32_t kind) {
    const int i = e_.db_.VoicePorts.Find(device);
    if (i < 0) {
        e_.LogLayerError("VOICE", "Port not found: " + device);
        return;
    }
    TVPort& port = *e_.db_.VoicePorts.Port(i);
    if (!port.Client()) {
        e_.LogLayerError("VOICE", "Port not allocated to a client. Port " + port.PortNo + ", Device " +
                                      port.PortID + ".");
        return;
    }
    if (!port.ActiveCall) {
        e_.LogLayerError("VOICE",
                         "Port has no active call. Port " + port.PortNo + ", Device " + port.PortID + ".");
        return;
    }
    engine_.CTVoiceEvent(port, static_cast<TScriptVoiceEvent>(kind));
}

void TEngineScriptHost::DigitEvent(const std::string& device, char digit) {
    const int i = e_.db_.VoicePorts.Find(device);
    engine_.CTDigitEvent(i < 0 ? nullptr : e_.db_.VoicePorts.Port(i), digit);
}

TScriptHost::EventHandle TEngineScriptHost::QueueEvent(TRuntimeEventKind kind, TVPort& port, int64_t delayMs,
                                                       const char* label) {
    auto item = std::make_unique<TRuntimeTimerEventItem>(kind, &port);
    item->DueTime += static_cast<double>(delayMs) / 86400000.0;
    EventHandle handle = item.get();
    e_.AddEvent(std::move(item), label);
    return handle;
}

void TEngineScriptHost::RemoveEvent(EventHandle event, const char* label) {
    e_.callEvents_->DeleteTimer(event, label, RuntimeEventName(event->Kind));
}

int32_t TEngineScriptHost::PlayFile(TVPort& port, const std::string& path) {
    if (!e_.voice_ || !port.ActiveCall)
        return static_cast<int32_t>(CTVError::CTVERROR_UNKNOWN);
    return static_cast<int32_t>(e_.voice_->Play(port.PortNo, port.ActiveCall->ID, path));
}

int32_t TEngineScriptHost::StopPlay(TVPort& port) {
    if (!e_.voice_ || !port.ActiveCall)
        return static_cast<int32_t>(CTVError::CTVERROR_UNKNOWN);
    return static_cast<int32_t>(e_.voice_->PlayStop(port.PortNo, port.ActiveCall->ID));
}

int32_t TEngineScriptHost::MonitorDigits(TVPort& port) {
    if (!e_.voice_ || !port.ActiveCall)
        return static_cast<int32_t>(CTVError::CTVERROR_UNKNOWN);
    return static_cast<int32_t>(e_.voice_->MonitorDigits(port.PortNo, port.ActiveCall->ID));
}

int32_t TEngineScriptHost::VoiceOp(TVPort& port, TVoiceOp op, const std::string& file, int32_t ms) {
    if (!e_.voice_ || !port.ActiveCall)
        return static_cast<int32_t>(CTVError::CTVERROR_UNKNOWN);
    voice::TVelCTVoice& v = *e_.voice_;
    const std::string& device = port.PortNo;
    const int32_t call = port.ActiveCall->ID;
    CTVError r = CTVError::CTVERROR_UNKNOWN;
    switch (op) {
    case TVoiceOp::NewPlayList:
        r = v.NewPlayList(device, call);
        break;
    case TVoiceOp::AddPlayList:
        r = v.AddPlayList(device, call, file);
        break;
    case TVoiceOp::PlayList:
        r = v.PlayList(device, call);
        break;
    case TVoiceOp::Playback:
        r = v.Playback(device, call);
        break;
    case TVoiceOp::Record:
        r = v.RecordFormat(device, call, "", ms);
        break;
    case TVoiceOp::RecordStop:
        r = v.RecordStop(device, call);
        break;
    case TVoiceOp::MonitorSilence:
        r = v.MonitorSilence(device, call, ms);
        break;
    case TVoiceOp::Trim:
        r = v.Trim(device, call, -1, ms);
        break;
    case TVoiceOp::Store:
        r = v.Store(device, call, file);
        break;
    }
    return static_cast<int32_t>(r);
}

std::string TEngineScriptHost::ErrorName(int32_t error) const {
    return GetCTVErrorName(static_cast<CTVError>(error));
}

bool TEngineScriptHost::CallConnected(const TVPort& port) const {
    return port.ActiveCall && port.ActiveCall->LastEvent ==
                                  static_cast<uint32_t>(voice::CTVDeviceEvent::CTVDEVICEEVENT_CONNECTED);
}

std::string TEngineScriptHost::CallCLI(const TVPort& port) const {
    return port.ActiveCall ? port.ActiveCall->CLI : std::string();
}

std::string TEngineScriptHost::CallDDI(const TVPort& port) const {
    return port.ActiveCall ? port.ActiveCall->DDI : std::string();
}

bool TEngineScriptHost::SendConfirmation(TVPort& port, int32_t invokeId) {
    return e_.server_ && e_.server_->VPSendConfirmation(ClientId(port), invokeId) == 0;
}

bool TEngineScriptHost::SendFailure(TVPort& port, int32_t invokeId, int32_t reason) {
    return e_.server_ &&
           e_.server_->VPSendFailure(ClientId(port), invokeId, static_cast<TVPFailReason>(reason)) == 0;
}

bool TEngineScriptHost::SendPlayScriptEvent(TVPort& port, int32_t invokeId, const std::string& scriptRef) {
    return e_.server_ && e_.server_->VPSendPortEvent(ClientId(port), invokeId, TVPReplyCode::ScriptPlaying,
                                                     port.PortID, scriptRef) == 0;
}

bool TEngineScriptHost::SendStopScriptEvent(TVPort& port, int32_t invokeId, const std::string& scriptRef,
                                            TScriptOutcome code, const std::string& destination) {
    return e_.server_ && e_.server_->VPSendScriptOutcome(ClientId(port), invokeId, destination, code,
                                                         scriptRef, port.PortID) == 0;
}

int32_t TEngineScriptHost::ClearDataPackets(TVPort& port) {
    return e_.server_ ? e_.server_->VPClearPortPackets(port.PortID) : -1;
}

int32_t TEngineScriptHost::AddDataPacket(TVPort& port, const std::string& name, const std::string& value) {
    return e_.server_ ? e_.server_->VPAddPortPacket(port.PortID, name, value) : -1;
}

void TEngineScriptHost::SendDynamicPortStatus(TVPort& port, const std::string& status) {
    e_.SendDynamicPortStatusChangeEvent(port, status);
}

bool TEngineScriptHost::SendPortEvent(TVPort& port, int32_t invokeId, TVPReplyCode code,
                                      const std::string& ref) {
    return e_.server_ && e_.server_->VPSendPortEvent(ClientId(port), invokeId, code, port.PortID, ref) == 0;
}

bool TEngineScriptHost::SendRecordStopped(TVPort& port, int32_t invokeId, int32_t value) {
    return e_.server_ && e_.server_->VPSendRecordStopped(ClientId(port), invokeId, value) == 0;
}

void TEngineScriptHost::Log(std::string_view layer, const std::string& text) {
    e_.LogLayerError(std::string(layer), text);
}

void TEngineScriptHost::Trace(std::string_view layer, std::initializer_list<std::string> fields) {
    // A lookup's outcome has no logging setting of its own: it is always traced.
    if (layer == "LOOKUP") {
        e_.owner_.WriteTrace(serverlink::TraceFields(fields));
        return;
    }
    TProcessThread::TraceHandler TProcessThread::*handler = &TProcessThread::voiceTrace_;
    if (layer == "COMMS")
        handler = &TProcessThread::commsTrace_;
    else if (layer == "CTDIGIT")
        handler = &TProcessThread::ctDigitTrace_;
    e_.Trace(handler, serverlink::TraceFields(fields));
}

void TEngineScriptHost::LogException(const std::string& routine, const std::string& text) {
    e_.LogException(routine, text);
}

void TEngineScriptHost::LogFileFault(const std::string& routine, const std::string& text) {
    e_.LogStoreFault(routine, text);
}

} // namespace voiceserver
