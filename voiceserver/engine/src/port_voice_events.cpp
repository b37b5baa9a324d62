// A port's voice events outside scripts: phrases and messages played for a client, and the
// phrase-recording dialogue with its review keys ("#" ends the recording; then 1 keep, 2 record
// again, 3 listen, 4 discard).
#include <exception>

#include "platform/paths.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/engine/script_run.h"

namespace voiceserver {

namespace {

constexpr int32_t kNoInvokeId = -1;
// The reference the stop-phrase event carries after a recording.
constexpr const char* kRecordedPhraseRef = "TST000001";

} // namespace

void TScriptEngine::QueueReviewPrompts(TVPort& port, const char* label) {
    port.PlayList = port.RecordingPrompts;
    RemoveTimer(port.PlayListTimer, "CTVoiceEvent");
    port.PlayListTimer = host_.QueueEvent(TRuntimeEventKind::rtetPlayList, port, 0, label);
}

void TScriptEngine::PlayPrompt(TVPort& port, const char* file, const char* failure) {
    const std::string path = platform::normalisePath(settings_.DefaultPhrasesLocation + file).string();
    if (const int32_t error = host_.PlayFile(port, path))
        host_.Log("VOICE", std::string(failure) + host_.ErrorName(error) + ". " + PortTail(port));
}

void TScriptEngine::PlayStartOutsideScript(TVPort& port) {
    if (port.PortState == TPortState::psRecording)
        return;
    if (auto* phrase = dynamic_cast<TPhrase*>(port.VoiceObject)) {
        if (!host_.SendPortEvent(port, port.InvokeIDs.PlayPhrase, TVPReplyCode::PhrasePlaying,
                                 phrase->UniqueRef))
            host_.Log("VOICE", "Unable to send play phrase event. " + PortTail(port) +
                                   " Phrase Ref: " + phrase->UniqueRef + ".");
        port.InvokeIDs.PlayPhrase = kNoInvokeId;
    } else if (auto* message = dynamic_cast<TVoiceMessage*>(port.VoiceObject)) {
        RemoveTimer(port.PlayMsgFailTimer, "PlayStartEvent");
        host_.SendConfirmation(port, port.InvokeIDs.PlayMessage);
        if (!host_.SendPortEvent(port, port.InvokeIDs.PlayMessage, TVPReplyCode::MessagePlaying,
                                 message->UniqueRef))
            host_.Log("VOICE", "Unable to send play message event. " + PortTail(port) +
                                   " Message Ref: " + message->UniqueRef + ".");
        if (!port.Static)
            host_.SendDynamicPortStatus(port, "Playing Message");
    }
}

void TScriptEngine::PlayStopOutsideScript(TVPort& port) {
    switch (port.NextVoiceState) {
    case TNextVoiceState::nvsRecord:
        host_.QueueEvent(TRuntimeEventKind::rtetStartRecord, port, 0, "PlayStopEvent");
        return;
    case TNextVoiceState::nvsProcessDigit:
        host_.QueueEvent(TRuntimeEventKind::rtetDigit, port, 0, "PlayStopEvent");
        return;
    case TNextVoiceState::nvsSendPhraseRecordEvent:
        port.VoiceState = TVoiceState::vsIdle;
        port.NextVoiceState = TNextVoiceState::nvsIdle;
        if (!host_.SendPortEvent(port, port.InvokeIDs.RecordPhrase, TVPReplyCode::PhraseRecording, ""))
            host_.Log("CTVOICE", "Unable to send phrase record event. " + PortTail(port));
        return;
    case TNextVoiceState::nvsSendPhraseAbortEvent:
        port.PortState = TPortState::psIdle;
        port.VoiceState = TVoiceState::vsIdle;
        port.NextVoiceState = TNextVoiceState::nvsIdle;
        port.PendingDigit = 0;
        if (!host_.SendRecordStopped(port, port.InvokeIDs.RecordPhrase, 1))
            host_.Log("CTVOICE", "Unable to send stop record event. " + PortTail(port));
        return;
    default:
        break;
    }
    if (port.PortState == TPortState::psRecording) {
        if (port.NextVoiceState == TNextVoiceState::nvsPlayList) {
            QueueReviewPrompts(port, "PlayStopEvent");
        } else if (!host_.SendPortEvent(port, port.InvokeIDs.StopPhrase, TVPReplyCode::PhraseStopped,
                                        kRecordedPhraseRef)) {
            host_.Log("VOICE", "Unable to send stop phrase event. " + PortTail(port) +
                                   " Phrase Ref: \"NEWLY RECORDED PHRASE\".");
        }
    } else if (auto* phrase = dynamic_cast<TPhrase*>(port.VoiceObject)) {
        // A loaded phrase's stop carries its own reference.
        if (!host_.SendPortEvent(port, port.InvokeIDs.StopPhrase, TVPReplyCode::PhraseStopped,
                                 phrase->UniqueRef))
            host_.Log("VOICE", "Unable to send stop phrase event. " + PortTail(port) +
                                   " Phrase Ref: " + phrase->UniqueRef + ".");
    } else if (auto* message = dynamic_cast<TVoiceMessage*>(port.VoiceObject)) {
        if (!host_.SendPortEvent(port, port.InvokeIDs.PlayMessage, TVPReplyCode::MessageStopped,
                                 message->UniqueRef))
            host_.Log("VOICE", "Unable to send stop message event. " + PortTail(port) +
                                   " Message Ref: " + message->UniqueRef + ".");
        port.InvokeIDs.PlayMessage = kNoInvokeId;
        port.ClearVoiceObject();
        if (!port.Static)
            host_.SendDynamicPortStatus(port, "Finished");
    }
}

void TScriptEngine::RecordEvent(TVPort& port, bool start) {
    if (start) {
        port.VoiceState = TVoiceState::vsRecording;
        port.NextVoiceState = TNextVoiceState::nvsPlayList;
        port.PendingDigit = 0;
        if (settings_.SilenceDetect)
            host_.QueueEvent(TRuntimeEventKind::rtetMonitorSilence, port, 0, "RecordStartEvent");
        return;
    }
    port.VoiceState = TVoiceState::vsIdle;
    if (port.NextVoiceState == TNextVoiceState::nvsTrimRecording) {
        host_.QueueEvent(TRuntimeEventKind::rtetTrimRecordedFile, port, 0, "RecordStopEvent");
    } else if (port.NextVoiceState == TNextVoiceState::nvsPlayList) {
        QueueReviewPrompts(port, "RecordStopEvent");
        port.PendingDigit = 0;
    }
}

void TScriptEngine::RecordingDigit(TVPort& port) {
    const char digit = port.PendingDigit;
    switch (port.VoiceState) {
    case TVoiceState::vsRecording:
        if (digit == '#') {
            port.NextVoiceState =
                settings_.TrimRecordedFile ? TNextVoiceState::nvsTrimRecording : TNextVoiceState::nvsPlayList;
            if (const int32_t error = host_.VoiceOp(port, TVoiceOp::RecordStop))
                host_.Log("VOICE", "Unable to stop record " + host_.ErrorName(error) + ". " + PortTail(port));
        }
        port.PendingDigit = 0;
        return;
    case TVoiceState::vsPlaying:
        if (digit >= '1' && digit <= '4') {
            // The prompt stops; the digit is run again at the play stop.
            port.NextVoiceState = TNextVoiceState::nvsProcessDigit;
            if (const int32_t error = host_.StopPlay(port))
                host_.Log("VOICE", "Unable to stop play " + host_.ErrorName(error) + ". " + PortTail(port));
        } else {
            port.PendingDigit = 0;
        }
        return;
    case TVoiceState::vsIdle:
        break;
    }
    switch (digit) {
    case '1': {
        const std::string path =
            platform::normalisePath(settings_.DefaultPhrasesLocation + "PConfmed.wav").string();
        if (const int32_t error = host_.PlayFile(port, path)) {
            host_.Log("VOICE", "Unable to play phrase confirmed message: " + host_.ErrorName(error) + ". " +
                                   PortTail(port));
        } else {
            port.NextVoiceState = TNextVoiceState::nvsSendPhraseRecordEvent;
            port.PendingDigit = 0;
        }
        break;
    }
    case '2':
        port.VoiceState = TVoiceState::vsIdle;
        port.NextVoiceState = TNextVoiceState::nvsRecord;
        PlayPrompt(port, "StopRcrd.wav", "Unable to play record message: ");
        break;
    case '3':
        port.NextVoiceState = TNextVoiceState::nvsPlayList;
        if (const int32_t error = host_.VoiceOp(port, TVoiceOp::Playback))
            host_.Log("VOICE", "Unable to play back recorded message: " + host_.ErrorName(error) + ". " +
                                   PortTail(port));
        break;
    case '4':
        PlayPrompt(port, "PAborted.wav", "Unable to play phrase aborted message: ");
        port.NextVoiceState = TNextVoiceState::nvsSendPhraseAbortEvent;
        break;
    default:
        port.PendingDigit = 0;
        break;
    }
}

void TScriptEngine::PlayListRuntimeEvent(TVPort& port) {
    try {
        if (!port.ActiveCall) {
            host_.Log("VOICE", "Playlist Runtime Event. Port has no active call.");
            return;
        }
        if (const int32_t error = host_.VoiceOp(port, TVoiceOp::NewPlayList)) {
            host_.Log("VOICE",
                      "Unable to start new playlist " + host_.ErrorName(error) + ". " + PortTail(port));
            return;
        }
        for (const std::string& file : port.PlayList)
            if (const int32_t error = host_.VoiceOp(port, TVoiceOp::AddPlayList, file))
                host_.Log("VOICE",
                          "Unable to add to playlist " + host_.ErrorName(error) + ". " + PortTail(port));
        if (const int32_t error = host_.VoiceOp(port, TVoiceOp::PlayList))
            host_.Log("VOICE", "Unable to playlist " + host_.ErrorName(error) + ". " + PortTail(port));
        port.PendingDigit = 0;
        if (port.NextVoiceState == TNextVoiceState::nvsPlayList)
            port.NextVoiceState = TNextVoiceState::nvsIdle;
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.PlayListRuntimeEvent", e.what());
    }
}

void TScriptEngine::StartRecordingRuntimeEvent(TVPort& port) {
    try {
        if (!port.ActiveCall) {
            host_.Log("VOICE", "Start Recording Runtime Event. Port has no active call.");
            return;
        }
        port.NextVoiceState = TNextVoiceState::nvsMonitorDigits;
        if (const int32_t error =
                host_.VoiceOp(port, TVoiceOp::Record, {}, settings_.DefaultRecordMiliseconds))
            host_.Log("VOICE", "Unable to start recording " + host_.ErrorName(error) + ". " + PortTail(port));
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.StartRecordingRuntimeEvent", e.what());
    }
}

void TScriptEngine::TrimRecordedFileEvent(TVPort& port) {
    try {
        if (!port.ActiveCall) {
            host_.Log("VOICE", "Unable to trim recorded file. No active call. Client " +
                                   (port.Client() ? port.Client()->ConnectionID : std::string("None")) +
                                   ", Port " + port.PortNo + ", Device " + port.PortID + ".");
            return;
        }
        if (settings_.TrimRecordedFile)
            host_.VoiceOp(port, TVoiceOp::Trim, {}, settings_.TrimRecordedFileMiliseconds);
        port.PendingDigit = 0;
        QueueReviewPrompts(port, "TrimRecordedFileEvent");
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.TrimRecordedFileEvent", e.what());
    }
}

void TScriptEngine::AddPlayMessageEvent(TVPort& port) {
    try {
        port.NextVoiceState = TNextVoiceState::nvsPlayList;
        port.PortState = TPortState::psPlaying;
        if (host_.CallConnected(port) && !port.ActiveCall->PendingEvent) {
            host_.Trace("COMMS", {"COMMS", "PlayMessageEvent: call connected", "Port: " + port.PortNo,
                                  "Device: " + port.PortID});
            RemoveTimer(port.PlayListTimer, "AddPlayMessageEvent");
            port.PlayListTimer =
                host_.QueueEvent(TRuntimeEventKind::rtetPlayList, port, 0, "AddPlayMessageEvent");
        } else {
            RemoveTimer(port.PlayMsgFailTimer, "AddPlayMessageEvent");
            port.PlayMsgFailTimer = host_.QueueEvent(TRuntimeEventKind::rtetPlayMsgFailure, port,
                                                     int64_t{settings_.SendPlayScriptFailureDelay} +
                                                         settings_.AnswerDelayMiliseconds,
                                                     "AddPlayMessageEvent");
        }
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.AddPlayMessageEvent", e.what());
        host_.SendFailure(port, port.InvokeIDs.PlayMessage, 0);
    }
}

void TScriptEngine::PlayMsgFailureEvent(TVPort& port) {
    try {
        host_.SendFailure(port, port.InvokeIDs.PlayMessage, host_.CallConnected(port) ? 0 : 11);
        port.InvokeIDs.PlayMessage = kNoInvokeId;
        host_.Log("VOICE", "Unable to play message. Port has no connected call. Client " +
                               (port.Client() ? port.Client()->ConnectionID : std::string("None")) +
                               ", Port " + port.PortNo + ", Device : " + port.PortID);
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.PlayMsgFailureEvent", e.what());
    }
}

void TScriptEngine::MonitorSilenceRuntimeEvent(TVPort& port) {
    try {
        if (!port.ActiveCall) {
            host_.Log("CTDIGIT", "Monitor silence Runtime Event. Port has no active call.");
            return;
        }
        if (const int32_t error =
                host_.VoiceOp(port, TVoiceOp::MonitorSilence, {}, settings_.SilenceDetectMiliseconds))
            host_.Log("CTDIGIT",
                      "Unable to monitor silence " + host_.ErrorName(error) + ". " + PortTail(port));
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.MonitorSilenceRuntimeEvent", e.what());
    }
}

} // namespace voiceserver
