// The engine's trace layers after a settings change, its dynamic-port notification and the
// name routines of its log texts.
#include "platform/log_text.h"
#include "serverlink/trace_log.h"
#include "voiceserver/engine/engine.h"
#include "voiceserver/engine/voice_server.h"

namespace voiceserver {

void TProcessThread::CheckDebugLayers() {
    try {
        bool anyLeft = false;
        {
            std::lock_guard guard(traceMutex_);
            for (auto [handler, on] : {std::pair{&ctDigitTrace_, settings_.LogDigit},
                                       {&commsTrace_, settings_.LogComms},
                                       {&voiceTrace_, settings_.LogVoice},
                                       {&ctTrace_, settings_.LogCT}}) {
                if (!on)
                    *handler = nullptr;
                anyLeft = anyLeft || *handler;
            }
        }
        const bool tapiWave = owner_.TapiWaveTraceOn() && settings_.LogTapiWave;
        const bool database = owner_.DatabaseTraceOn() && settings_.LogDB;
        owner_.SetLayerTraces(tapiWave, database);
        if (!anyLeft && !tapiWave && !database)
            SetDebugEventsCallBack(0);
    } catch (const std::exception& e) {
        LogException("TProcessThread.CheckDebugLayers", e.what());
    }
}

void CheckEngineDebugLayers(TVHBObject& owner) {
    TProcessThread* engine = owner.Engine();
    platform::EventLoop* loop = engine && owner.EngineRunning() ? engine->Loop() : nullptr;
    if (loop)
        loop->invoke([engine] { engine->CheckDebugLayers(); });
}

void TProcessThread::SendDynamicPortStatusChangeEvent(const TVPort& port, const std::string& status) {
    try {
        if (onDynamicPortStatus_)
            onDynamicPortStatus_(port.PortNo, port.PortID, status,
                                 port.Client() ? port.Client()->ConnectionID : "None");
    } catch (const std::exception& e) {
        LogException("TProcessThread.SendDynamicPortStatusChangeEvent", e.what());
    }
}

} // namespace voiceserver
