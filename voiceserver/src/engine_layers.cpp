// The engine's trace layers after a settings change, its dynamic-port notification and the
// name routines of its log texts.
#include "platform/log_text.h"
#include "serverlink/trace_log.h"
#include "voiceserver/engine.h"
#include "voiceserver/voice_server.h"

namespace voiceserver {

// Only takes layers away: a handler whose setting is off is dropped, and one that was never set
// stays unset even if its setting is now on. The handlers are changed under traceMutex_.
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
        // Both must hold, so a setting turned on here does not start a trace that was not running.
        const bool tapiWave = owner_.TapiWaveTraceOn() && settings_.LogTapiWave;
        const bool database = owner_.DatabaseTraceOn() && settings_.LogDB;
        owner_.SetLayerTraces(tapiWave, database);
        // CT debug events are turned off only when no layer is left to receive them; one remaining
        // handler or either owner trace keeps them coming.
        if (!anyLeft && !tapiWave && !database)
            SetDebugEventsCallBack(0);
    } catch (const std::exception& e) {
        LogException("TProcessThread.CheckDebugLayers", e.what());
    }
}

// Hands the check to the engine's own loop. With no engine, or one that is not running, there is
// no loop to ask and nothing is done.
void CheckEngineDebugLayers(TVHBObject& owner) {
    TProcessThread* engine = owner.Engine();
    platform::EventLoop* loop = engine && owner.EngineRunning() ? engine->Loop() : nullptr;
    if (loop)
        loop->invoke([engine] { engine->CheckDebugLayers(); });
}

// Does nothing when no callback is set. An exception thrown by the callback is logged here and
// does not reach the engine code that reported the status.
void TProcessThread::SendDynamicPortStatusChangeEvent(const TVPort& port, const std::string& status) {
    try {
        if (onDynamicPortStatus_)
            onDynamicPortStatus_(port.PortNo, port.PortID, status,
                                 port.Client() ? port.Client()->ConnectionID : "None");
    } catch (const std::exception& e) {
        LogException("TProcessThread.SendDynamicPortStatusChangeEvent", e.what());
    }
}

// The numbers must stay in step with the states' values, as nothing here ties them to an
// enumeration.
const char* TProcessThread::VoiceStateName(int32_t state) {
    switch (state) {
    case 0:
        return "vsIdle";
    case 1:
        return "vsPlaying";
    case 2:
        return "vsRecording";
    default:
        return "UNKNOWN STATE";
    }
}

// The position in the table is the state's number: 3 gives "nvsProcessDigit", while -1 and 10 fall
// outside the ten names and give "UNKNOWN STATE". A name inserted in the middle would shift those
// after it.
const char* TProcessThread::NextVoiceStateName(int32_t state) {
    static constexpr const char* kNames[] = {"nvsIdle",
                                             "nvsRecord",
                                             "nvsMonitorDigits",
                                             "nvsProcessDigit",
                                             "nvsPlayList",
                                             "nvsProcessScriptAction",
                                             "nvsStartScript",
                                             "nvsStopScript",
                                             "nvsSendPhraseRecordEvent",
                                             "nvsSendPhraseAbortEvent"};
    return state >= 0 && state < static_cast<int32_t>(std::size(kNames)) ? kNames[state] : "UNKNOWN STATE";
}

// These numbers differ from those of VoiceStateName: 1 is playing there, but here 1 is playing a
// script and 3 is playing.
const char* TProcessThread::PortStateName(int32_t state) {
    switch (state) {
    case 0:
        return "psIdle";
    case 1:
        return "psPlayingScript";
    case 2:
        return "psRecording";
    case 3:
        return "psPlaying";
    default:
        return "UNKNOWN STATE";
    }
}

} // namespace voiceserver
