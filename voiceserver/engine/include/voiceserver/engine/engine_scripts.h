// The engine thread's side of the script engine: runtime events on the engine's list, voice
// operations on the engine's voice layer, client events through its voice-processing server, and
// errors and traces through its layers.
//
// Engine thread only.
#pragma once

#include <string>

#include "voiceserver/engine/script_run.h"

namespace voiceserver {

class TProcessThread;

class TEngineScriptHost : public TScriptHost {
public:
    explicit TEngineScriptHost(TProcessThread& engine);

    TScriptEngine& Engine() { return engine_; }

    // The voice layer's voice and digit events, by port number.
    void VoiceEvent(const std::string& device, int32_t kind);
    void DigitEvent(const std::string& device, char digit);

    EventHandle QueueEvent(TRuntimeEventKind kind, TVPort& port, int64_t delayMs, const char* label) override;
    void RemoveEvent(EventHandle event, const char* label) override;
    int32_t PlayFile(TVPort& port, const std::string& path) override;
    int32_t StopPlay(TVPort& port) override;
    int32_t MonitorDigits(TVPort& port) override;
    int32_t VoiceOp(TVPort& port, TVoiceOp op, const std::string& file, int32_t ms) override;
    std::string ErrorName(int32_t error) const override;
    bool CallConnected(const TVPort& port) const override;
    std::string CallCLI(const TVPort& port) const override;
    std::string CallDDI(const TVPort& port) const override;
    bool SendConfirmation(TVPort& port, int32_t invokeId) override;
    bool SendFailure(TVPort& port, int32_t invokeId, int32_t reason) override;
    bool SendPlayScriptEvent(TVPort& port, int32_t invokeId, const std::string& scriptRef) override;
    bool SendStopScriptEvent(TVPort& port, int32_t invokeId, const std::string& scriptRef,
                             TScriptOutcome code, const std::string& destination) override;
    int32_t ClearDataPackets(TVPort& port) override;
    int32_t AddDataPacket(TVPort& port, const std::string& name, const std::string& value) override;
    void SendDynamicPortStatus(TVPort& port, const std::string& status) override;
    bool SendPortEvent(TVPort& port, int32_t invokeId, TVPReplyCode code, const std::string& ref) override;
    bool SendRecordStopped(TVPort& port, int32_t invokeId, int32_t value) override;
    void Log(std::string_view layer, const std::string& text) override;
    void Trace(std::string_view layer, std::initializer_list<std::string> fields) override;
    void LogException(const std::string& routine, const std::string& text) override;
    void LogFileFault(const std::string& routine, const std::string& text) override;

private:
    int32_t ClientId(const TVPort& port) const;

    TProcessThread& e_;
    TScriptEngine engine_;
};

} // namespace voiceserver
