// Running scripts on ports: boxes, digits, retries, time-outs and the script's end.
// docs/voice_scripts.md describes the run.
#include "voiceserver/engine/script_run.h"

#include <exception>

#include "platform/log_text.h"
#include "platform/paths.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/data/voice_database.h"
#include "voiceserver/voice/ct_voice.h"

namespace voiceserver {

namespace {

constexpr int32_t kNoInvokeId = -1;
constexpr int32_t kReasonGeneral = 0;
constexpr int32_t kReasonNotConnected = 11;
constexpr int32_t kReasonScriptNotLoaded = 30;

TNextVoiceState Next(const TVPort& port) {
    return port.NextVoiceState;
}
void SetNext(TVPort& port, TNextVoiceState s) {
    port.NextVoiceState = s;
}
bool IsDigitBox(const TScriptBox* box) {
    return dynamic_cast<const TDecisionBox*>(box) || dynamic_cast<const TGetDigitsBox*>(box);
}
int32_t DigitBoxTimeOut(const TScriptBox* box) {
    if (auto* d = dynamic_cast<const TDecisionBox*>(box))
        return d->TimeOut.Seconds;
    if (auto* g = dynamic_cast<const TGetDigitsBox*>(box))
        return g->TimeOut.Seconds;
    return 0;
}
const TInvalidDigits* BoxInvalidDigits(const TScriptBox* box) {
    if (auto* d = dynamic_cast<const TDecisionBox*>(box))
        return &d->InvalidDigits;
    if (auto* g = dynamic_cast<const TGetDigitsBox*>(box))
        return &g->InvalidDigits;
    return nullptr;
}

} // namespace

TScriptOutcome OutcomeCode(std::string_view action) {
    if (action == "XXFER")
        return TScriptOutcome::SOC_TRANSFER_EXTENSION;
    if (action == "AXFER")
        return TScriptOutcome::SOC_TRANSFER_AGENT;
    if (action == "QXFER")
        return TScriptOutcome::SOC_TRANSFER_QUEUE;
    if (action == "TERMINATE CALL")
        return TScriptOutcome::SOC_TERMINATE_CALL;
    if (action == "TERMINATE")
        return TScriptOutcome::SOC_STOPPED;
    return static_cast<TScriptOutcome>(0);
}

const char* OutcomeText(TScriptOutcome code) {
    switch (code) {
    case TScriptOutcome::SOC_TRANSFER_EXTENSION:
        return "SOC_TRANSFER_EXTENSION";
    case TScriptOutcome::SOC_TRANSFER_AGENT:
        return "SOC_TRANSFER_AGENT";
    case TScriptOutcome::SOC_TRANSFER_QUEUE:
        return "SOC_TRANSFER_QUEUE";
    case TScriptOutcome::SOC_TERMINATE_CALL:
        return "SOC_TERMINATE_CALL";
    case TScriptOutcome::SOC_STOPPED:
        return "SOC_STOPPED";
    }
    return "UNKNOWN OUTCOME";
}

TScriptEngine::TScriptEngine(TScriptHost& host, TDBInfo& db, const TApplicationSettings& settings)
    : host_(host), db_(db), settings_(settings) {}

std::string TScriptEngine::PortTail(const TVPort& port) const {
    const std::string callId = port.ActiveCall ? port.ActiveCall->CallID : std::string();
    const std::string client = port.Client() ? port.Client()->ConnectionID : std::string("None");
    return "Port " + port.PortNo + ", Device " + port.PortID + ", CallID " + callId + ", Client: " + client +
           ".";
}

void TScriptEngine::RemoveTimer(TScriptHost::EventHandle& timer, const char* label) {
    if (timer)
        host_.RemoveEvent(timer, label);
    timer = nullptr;
}

void TScriptEngine::QueueTimeOut(TVPort& port, int32_t seconds, const char* label) {
    if (!port.TimeOutTimer)
        port.TimeOutTimer =
            host_.QueueEvent(TRuntimeEventKind::rtetTimeOut, port, int64_t{seconds} * 1000, label);
}

void TScriptEngine::StartScript(TVPort& port, TScript& script, int32_t invokeId) {
    if (!script.Loaded && !script.LoadScriptFile()) {
        host_.SendFailure(port, invokeId, kReasonScriptNotLoaded);
        return;
    }
    port.Script = &script;
    port.CurrentBox = script.StartingBox;
    port.InvokeIDs.PlayScript = invokeId;
    port.PortState = TPortState::psPlayingScript;
    SetNext(port, TNextVoiceState::nvsStartScript);
    AddPlayScriptEvent(port);
}

void TScriptEngine::AddPlayScriptEvent(TVPort& port) {
    try {
        if (Next(port) != TNextVoiceState::nvsStartScript || host_.CallConnected(port)) {
            RemoveTimer(port.PlayScriptFailTimer, "AddPlayScriptEvent");
            RemoveTimer(port.PlayScriptTimer, "AddPlayScriptEvent");
            port.PlayScriptTimer =
                host_.QueueEvent(TRuntimeEventKind::rtetPlayScript, port, 0, "AddPlayScriptEvent");
        } else if (!port.PlayScriptFailTimer) {
            port.PlayScriptFailTimer =
                host_.QueueEvent(TRuntimeEventKind::rtetPlayScriptFailure, port,
                                 settings_.SendPlayScriptFailureDelay, "AddPlayScriptEvent");
        }
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.AddPlayScriptEvent", e.what());
    }
}

bool TScriptEngine::RuntimeEvent(TRuntimeEventKind kind, TVPort* port) {
    switch (kind) {
    case TRuntimeEventKind::rtetPlayScript:
        if (!port) {
            host_.Log("VOICE", "Play Script Runtime Event. No Voice port object.");
            return true;
        }
        port->PlayScriptTimer = nullptr;
        PlayScriptRuntimeEvent(*port);
        return true;
    case TRuntimeEventKind::rtetTimeOut:
        if (!port) {
            host_.Log("VOICE", "Timeout Runtime Event. No Voice port object.");
            return true;
        }
        port->TimeOutTimer = nullptr;
        TimeOutRuntimeEvent(*port);
        return true;
    case TRuntimeEventKind::rtetPlayScriptFailure:
        if (!port) {
            host_.Log("VOICE", "Play Script Runtime Failure Event. No Voice port object.");
            return true;
        }
        port->PlayScriptFailTimer = nullptr;
        PlayScriptFailureEvent(*port);
        return true;
    case TRuntimeEventKind::rtetDigit:
        if (!port) {
            host_.Log("DIGIT", "CT Digit Runtime Event. No Voice port object.");
            return true;
        }
        ProcessCTDigitRuntimeEvent(*port);
        return true;
    case TRuntimeEventKind::rtetMonitorDigits:
        if (!port) {
            host_.Log("CTDIGIT", "Monitor digits Runtime Event. No port object.");
            return true;
        }
        MonitorDigitsRuntimeEvent(*port);
        return true;
    case TRuntimeEventKind::rtetPlayList:
        if (!port) {
            host_.Log("VOICE", "Playlist Runtime Event. No port object.");
            return true;
        }
        port->PlayListTimer = nullptr;
        PlayListRuntimeEvent(*port);
        return true;
    case TRuntimeEventKind::rtetStartRecord:
        if (!port) {
            host_.Log("VOICE", "Start Recording Runtime Event. No port object.");
            return true;
        }
        StartRecordingRuntimeEvent(*port);
        return true;
    case TRuntimeEventKind::rtetTrimRecordedFile:
        if (!port) {
            host_.Log("COMMS", "Trim Recorded File Runtime Failure Event. No Voice port object.");
            return true;
        }
        TrimRecordedFileEvent(*port);
        return true;
    case TRuntimeEventKind::rtetPlayMsgFailure:
        if (!port) {
            host_.Log("VOICE", "Play Message Runtime Failure Event. No Voice port object.");
            return true;
        }
        port->PlayMsgFailTimer = nullptr;
        PlayMsgFailureEvent(*port);
        return true;
    case TRuntimeEventKind::rtetMonitorSilence:
        if (!port) {
            host_.Log("CTDIGIT", "Monitor silence Runtime Event. No port object.");
            return true;
        }
        MonitorSilenceRuntimeEvent(*port);
        return true;
    default:
        return false;
    }
}

bool TScriptEngine::PlayMessage(TVPort& port, const TVoiceMessage* message, const char* invalidPhraseText,
                                int32_t& error) {
    error = 0;
    const TPhrase* phrase = message ? db_.Phrases.ByRef(message->StartPhraseRef) : nullptr;
    if (!phrase) {
        host_.Log("VOICE", invalidPhraseText);
        return false;
    }
    std::error_code why;
    const std::optional<std::filesystem::path> file = PhraseFile(*phrase, settings_, why);
    if (!file) {
        // A file that cannot be reached fails the play as a missing one does, so the client hears.
        host_.LogFileFault("TScriptEngine.PlayMessage", std::string(invalidPhraseText) + " Phrase \"" +
                                                            platform::logEscape(phrase->UniqueRef) + "\": " +
                                                            PhraseFileFault(*phrase, settings_, why) + ".");
        error = static_cast<int32_t>(voice::CTVError::CTVERROR_UNKNOWN);
        return false;
    }
    error = host_.PlayFile(port, file->string());
    return error == 0;
}

void TScriptEngine::StartMonitoringDigits(TVPort& port) {
    if (port.DigitsMonitored)
        return;
    const int32_t error = host_.MonitorDigits(port);
    if (error == 0) {
        port.DigitsMonitored = true;
        return;
    }
    const std::string callId = port.ActiveCall ? port.ActiveCall->CallID : std::string();
    const std::string client = port.Client() ? port.Client()->ConnectionID : std::string("None");
    host_.Log("CTDIGIT", "Unable to monitor digits " + host_.ErrorName(error) + ". Port " + port.PortNo +
                             ", Device " + port.PortID + ", CallID " + callId + ", Client: " + client + ".");
}

void TScriptEngine::PlayScriptRuntimeEvent(TVPort& port) {
    try {
        if (!port.Client()) {
            host_.Log("VOICE", "Play Script Runtime Event. Port has no allocated client.");
            return;
        }
        if (!port.ActiveCall) {
            host_.Log("VOICE", "Play Script Runtime Event. Port has no active call.");
            return;
        }
        if (!port.Script) {
            host_.Log("VOICE", "Play Script Runtime Event. No Voice port script object.");
            return;
        }
        host_.Trace("VOICE", {"VOICE", "Play Script Runtime Event", "Port: " + port.PortNo,
                              "Device: " + port.PortID, "CallID: " + port.ActiveCall->CallID});
        const TVoiceMessage* greeting = nullptr;
        if (auto* m = dynamic_cast<TMessageBox*>(port.CurrentBox)) {
            greeting = m->GreetingMessage;
        } else if (auto* d = dynamic_cast<TDecisionBox*>(port.CurrentBox)) {
            StartMonitoringDigits(port);
            greeting = d->GreetingMessage;
            if (port.RetryCount == 0)
                if (const TCLIGreeting* g = d->CLIGreetings.ByKey(host_.CallCLI(port)); g && g->Message)
                    greeting = g->Message;
        } else if (auto* gd = dynamic_cast<TGetDigitsBox*>(port.CurrentBox)) {
            StartMonitoringDigits(port);
            greeting = gd->GreetingMessage;
        } else if (dynamic_cast<TCustomLookupBox*>(port.CurrentBox)) {
            DoLookup(port);
            return;
        }
        if (!greeting || greeting->MessageType != 1) {
            host_.Log("VOICE", "Play Script Runtime Event. Invalid message type.");
            return;
        }
        int32_t error = 0;
        if (!PlayMessage(port, greeting, "Play Script Runtime Event. Invalid phrase.", error) && error != 0) {
            host_.SendFailure(port, port.InvokeIDs.PlayScript, kReasonGeneral);
            port.InvokeIDs.PlayScript = kNoInvokeId;
            host_.Log("VOICE",
                      "Unable to play script message: " + host_.ErrorName(error) + ". " + PortTail(port));
        }
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.PlayScriptRuntimeEvent", e.what());
    }
}

void TScriptEngine::CTVoiceEvent(TVPort& port, TScriptVoiceEvent event) {
    try {
        if (!port.Client() || !port.ActiveCall)
            return;
        if (event == TScriptVoiceEvent::PlayStart) {
            port.VoiceState = TVoiceState::vsPlaying;
            if (port.PortState != TPortState::psPlayingScript) {
                PlayStartOutsideScript(port);
                return;
            }
            RemoveTimer(port.TimeOutTimer, "PlayStartEvent");
            if (Next(port) == TNextVoiceState::nvsStartScript) {
                if (!port.Static)
                    host_.SendDynamicPortStatus(port, "Playing Script");
                host_.SendConfirmation(port, port.InvokeIDs.PlayScript);
                const std::string ref = port.Script ? port.Script->ScriptRef : std::string();
                if (!host_.SendPlayScriptEvent(port, port.InvokeIDs.PlayScript, ref))
                    host_.Log("VOICE", "Unable to send play script event. Port " + port.PortNo + ", Device " +
                                           port.PortID + ", CallID " + port.ActiveCall->CallID +
                                           ", Client: " + port.Client()->ConnectionID +
                                           ", Script Ref: " + ref + ".");
            }
            // An invalid-digit message keeps its retry (the box plays again when it ends), and a
            // stop or digit that came during the play keeps its own state.
            if (Next(port) != TNextVoiceState::nvsRetryBox && Next(port) != TNextVoiceState::nvsStopScript &&
                Next(port) != TNextVoiceState::nvsProcessDigit)
                SetNext(port, TNextVoiceState::nvsProcessScriptAction);
            if (IsDigitBox(port.CurrentBox) && !port.DigitsMonitored)
                host_.QueueEvent(TRuntimeEventKind::rtetMonitorDigits, port, 0, "CTVoiceEvent");
        } else if (event == TScriptVoiceEvent::PlayStop) {
            if (port.VoiceState != TVoiceState::vsPlaying)
                host_.Log("VOICE",
                          "Voice port is not playing: " +
                              std::string(port.VoiceState == TVoiceState::vsIdle ? "vsIdle" : "vsRecording") +
                              ". " + PortTail(port));
            port.VoiceState = TVoiceState::vsIdle;
            if (port.PortState == TPortState::psPlayingScript)
                PlayStop(port);
            else
                PlayStopOutsideScript(port);
        } else {
            RecordEvent(port, event == TScriptVoiceEvent::RecordStart);
        }
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.CTVoiceEvent", e.what());
    }
}

void TScriptEngine::PlayStop(TVPort& port) {
    if (IsDigitBox(port.CurrentBox) && Next(port) != TNextVoiceState::nvsStopScript)
        QueueTimeOut(port, DigitBoxTimeOut(port.CurrentBox), "CTVoiceEvent");
    switch (Next(port)) {
    case TNextVoiceState::nvsProcessDigit:
        host_.QueueEvent(TRuntimeEventKind::rtetDigit, port, 0, "PlayStopEvent");
        break;
    case TNextVoiceState::nvsProcessScriptAction:
        if (auto* m = dynamic_cast<TMessageBox*>(port.CurrentBox))
            ProcessScriptAction(port, m->FollowOn);
        break;
    case TNextVoiceState::nvsStopScript:
        EndScript(port, port.InvokeIDs.StopScript, TScriptOutcome::SOC_STOPPED, {});
        port.InvokeIDs.StopScript = kNoInvokeId;
        break;
    case TNextVoiceState::nvsRetryBox:
        SetNext(port, TNextVoiceState::nvsIdle);
        if (const TInvalidDigits* invalid = BoxInvalidDigits(port.CurrentBox)) {
            ProcessScriptAction(port, invalid->RetryOutcome);
        } else if (auto* lookup = dynamic_cast<TCustomLookupBox*>(port.CurrentBox)) {
            const int i = port.DigitValues.Find(lookup->BasedOnBoxName);
            auto* value = i < 0 ? nullptr : dynamic_cast<TDigitsValue*>(port.DigitValues.Item(i));
            if (!value || !value->Box) {
                host_.Log("VOICE", "Digits can not be found for this box: " + lookup->BasedOnBoxName);
                break;
            }
            const TResultType retry = value->Box->InvalidDigits.RetryOutcome;
            port.DigitValues.Free(i);
            ProcessScriptAction(port, retry);
        }
        break;
    default:
        break;
    }
}

void TScriptEngine::CTDigitEvent(TVPort* port, char digit) {
    try {
        if (!port) {
            host_.Log("DIGIT", "CT Digit Event. Voice port not found.");
            return;
        }
        if (port->PortState != TPortState::psPlayingScript && port->PortState != TPortState::psRecording) {
            host_.Log("DIGIT", "CT Digit Event. Port in wrong state: " +
                                   std::to_string(static_cast<int>(port->PortState)) + ".");
            return;
        }
        const bool recording = port->PortState == TPortState::psRecording;
        if (!recording && !port->Script) {
            host_.Log("DIGIT", "CT Digit Event. No script allocated to port.");
            return;
        }
        if (!recording && !IsDigitBox(port->CurrentBox)) {
            host_.Log("DIGIT", "CT Digit Event. Script has wrong box type.");
            return;
        }
        if (!port->Client()) {
            host_.Log("DIGIT", "CT Digit Event. Voice port not allocated to a client.");
            return;
        }
        if (!port->ActiveCall) {
            host_.Log("DIGIT", "CT Digit Event. Voice port has no active call.");
            return;
        }
        if (recording || dynamic_cast<TDecisionBox*>(port->CurrentBox)) {
            if (port->PendingDigit != 0) {
                host_.Trace("CTDIGIT",
                            {"CTDIGIT", "CT Digit Event",
                             std::string("Still Processing Digit: ") + port->PendingDigit,
                             "CallID: " + port->ActiveCall->CallID, std::string("Digit: ") + digit});
                return;
            }
            port->PendingDigit = digit;
        } else {
            port->Digits.emplace_back(1, digit);
        }
        host_.Trace("CTDIGIT",
                    {"CTDIGIT", "CT Digit Event", "Port: " + port->PortNo, "Device: " + port->PortID,
                     "CallID: " + port->ActiveCall->CallID, std::string("Digit: ") + digit});
        host_.QueueEvent(TRuntimeEventKind::rtetDigit, *port, 0, "CTDigitEvent");
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.CTDigitEvent", e.what());
    }
}

void TScriptEngine::ProcessCTDigitRuntimeEvent(TVPort& port) {
    try {
        if (!port.ActiveCall) {
            host_.Log("DIGIT", "CT Digit Runtime Event. Voice port has no active call.");
            return;
        }
        if (!port.Client()) {
            host_.Log("DIGIT", "CT Digit Runtime Event. Voice port has no allocated client.");
            return;
        }
        if (port.PortState == TPortState::psPlayingScript) {
            ScriptDigit(port);
        } else if (port.PortState == TPortState::psRecording) {
            RecordingDigit(port);
        } else {
            port.PendingDigit = 0;
            port.Digits.clear();
        }
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.ProcessCTDigitRuntimeEvent", e.what());
    }
}

void TScriptEngine::ScriptDigit(TVPort& port) {
    if (port.VoiceState == TVoiceState::vsPlaying) {
        // The digit cuts the greeting short; it is handled when the play has stopped.
        SetNext(port, TNextVoiceState::nvsProcessDigit);
        if (const int32_t error = host_.StopPlay(port))
            host_.Log("VOICE", "Unable to stop play " + host_.ErrorName(error) + ". " + PortTail(port));
        return;
    }
    if (auto* d = dynamic_cast<TDecisionBox*>(port.CurrentBox)) {
        const char digit = port.PendingDigit;
        if (digit == 0)
            return;
        port.PendingDigit = 0;
        if (const TDigits* option = d->DigitOptions.ByKey(std::string(1, digit))) {
            RemoveTimer(port.TimeOutTimer, "ProcessCTDigitRuntimeEvent");
            ProcessScriptAction(port, option->Outcome);
            return;
        }
        SetNext(port, TNextVoiceState::nvsIdle);
        if (!MaxRetriesExceeded(port, d->InvalidDigits) && Next(port) != TNextVoiceState::nvsRetryBox) {
            ProcessScriptAction(port, d->InvalidDigits.RetryOutcome);
            QueueTimeOut(port, d->TimeOut.Seconds, "ProcessCTDigitRuntimeEvent");
        }
        return;
    }
    auto* g = dynamic_cast<TGetDigitsBox*>(port.CurrentBox);
    if (!g)
        return;
    std::string typed;
    for (const std::string& d : port.Digits)
        typed += d;
    bool complete = false;
    if (g->TerminateDigitSet) {
        const size_t at = typed.find(g->TerminateDigit);
        complete = at != std::string::npos;
        if (complete)
            typed.resize(at);
    } else {
        complete = g->DigitLength >= 0 && typed.size() >= static_cast<size_t>(g->DigitLength);
    }
    if (!complete) {
        QueueTimeOut(port, g->TimeOut.Seconds, "ProcessCTDigitRuntimeEvent");
        return;
    }
    const int i = port.DigitValues.Find(g->Name);
    TDigitsValue* value = i < 0 ? nullptr : dynamic_cast<TDigitsValue*>(port.DigitValues.Item(i));
    if (!value) {
        auto made = std::make_unique<TDigitsValue>();
        made->BoxName = g->Name;
        made->Box = g;
        value = made.get();
        port.DigitValues.Add(g->Name, std::move(made));
    }
    value->Digits = typed;
    RemoveTimer(port.TimeOutTimer, "ProcessCTDigitRuntimeEvent");
    port.Digits.clear();
    ProcessScriptAction(port, g->FollowOn);
}

bool TScriptEngine::MaxRetriesExceeded(TVPort& port, const TInvalidDigits& invalid) {
    try {
        if (port.RetryCount < invalid.Retries) {
            ++port.RetryCount;
            if (invalid.Message) {
                SetNext(port, TNextVoiceState::nvsRetryBox);
                int32_t error = 0;
                if (!PlayMessage(port, invalid.Message, "Invalid Digits. Invalid phrase.", error)) {
                    if (error != 0)
                        host_.Log("VOICE",
                                  "Unable to play invalid digits phrase: " + host_.ErrorName(error) +
                                      ". Client " + (port.Client() ? port.Client()->ConnectionID : "None") +
                                      ", Port " + port.PortNo + ", Device " + port.PortID + ", CallID " +
                                      (port.ActiveCall ? port.ActiveCall->CallID : "") + ".");
                    // Nothing plays, so no play stop would retry the box: retry it now.
                    SetNext(port, TNextVoiceState::nvsIdle);
                }
            }
            return false;
        }
        RemoveTimer(port.TimeOutTimer, "MaxRetriesExceeded");
        port.RetryCount = 0;
        ProcessScriptAction(port, invalid.MaxRetriesOutcome);
        return true;
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.MaxRetriesExceeded", e.what());
        return false;
    }
}

void TScriptEngine::TimeOutRuntimeEvent(TVPort& port) {
    try {
        if (!port.ActiveCall) {
            host_.Log("VOICE", "Timeout Runtime Event. Voice port has no active call.");
            return;
        }
        if (!port.Client()) {
            host_.Log("VOICE", "Timeout Runtime Event. Voice port not allocated to client.");
            return;
        }
        if (!port.Script) {
            host_.Log("VOICE", "Timeout Runtime Event. Voice port has no script object. \"Port: " +
                                   port.PortNo + "\",\"Device: " + port.PortID + "\"");
            return;
        }
        if (auto* d = dynamic_cast<TDecisionBox*>(port.CurrentBox)) {
            ProcessScriptAction(port, d->TimeOut.Outcome);
        } else if (auto* g = dynamic_cast<TGetDigitsBox*>(port.CurrentBox)) {
            port.Digits.clear();
            ProcessScriptAction(port, g->TimeOut.Outcome);
        } else {
            host_.Log("VOICE", std::string("Timeout Runtime Event. Timeout not available for a ") +
                                   BoxTypeName(port.CurrentBox) + " type box box.");
        }
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.TimeOutRuntimeEvent", e.what());
    }
}

void TScriptEngine::PlayScriptFailureEvent(TVPort& port) {
    try {
        host_.Trace("COMMS", {"VOICE", "PlayScriptFailureEvent",
                              "TransNo: " + std::to_string(port.InvokeIDs.PlayScript), "Port: " + port.PortNo,
                              "Device: " + port.PortID});
        if (host_.CallConnected(port))
            return;
        host_.SendFailure(port, port.InvokeIDs.PlayScript, kReasonNotConnected);
        port.InvokeIDs.PlayScript = kNoInvokeId;
        host_.Log("VOICE", "Unable to play script. Port has no connected call. Client " +
                               (port.Client() ? port.Client()->ConnectionID : std::string("None")) +
                               ", Port " + port.PortNo + ", Device : " + port.PortID);
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.PlayScriptFailureEvent", e.what());
    }
}

void TScriptEngine::MonitorDigitsRuntimeEvent(TVPort& port) {
    try {
        if (!port.ActiveCall) {
            host_.Log("CTDIGIT", "Monitor digits Runtime Event. Port has no active call.");
            return;
        }
        StartMonitoringDigits(port);
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.MonitorDigitsRuntimeEvent", e.what());
    }
}

void TScriptEngine::ProcessScriptAction(TVPort& port, const TResultType& outcome) {
    try {
        if (outcome.Action == "GOTO BOX" || outcome.Action == "RETRY") {
            TScriptBox* next = port.Script ? port.Script->Box(outcome.Param) : nullptr;
            if (!next) {
                host_.Log("VOICE", "Process Script Action. Next box to run not found: " + outcome.Param);
                return;
            }
            port.CurrentBox = next;
            AddPlayScriptEvent(port);
            return;
        }
        EndScript(port, port.InvokeIDs.PlayScript, OutcomeCode(outcome.Action), outcome.Param);
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.ProcessScriptAction", e.what());
    }
}

void TScriptEngine::EndScript(TVPort& port, int32_t invokeId, TScriptOutcome code,
                              const std::string& destination) {
    const std::string client = port.Client() ? port.Client()->ConnectionID : std::string("None");
    host_.Trace("COMMS", {"COMMS", "Process Script Action", "Client: " + client, "Port: " + port.PortNo,
                          "Device: " + port.PortID, std::string("Outcome: ") + OutcomeText(code),
                          "Action: " + destination});
    const std::string ref = port.Script ? port.Script->ScriptRef : std::string();
    if (!host_.SendStopScriptEvent(port, invokeId, ref, code, destination))
        host_.Log("VOICE", "Process Script Action. Unable to send stop script event.");
    port.InvokeIDs.PlayScript = kNoInvokeId;
    if (!port.Static)
        host_.SendDynamicPortStatus(port, "Finished");
    RemoveTimer(port.TimeOutTimer, "ProcessScriptAction");
    RemoveTimer(port.PlayScriptTimer, "ProcessScriptAction");
    RemoveTimer(port.PlayScriptFailTimer, "ProcessScriptAction");
    port.PendingDigit = 0;
    port.Digits.clear();
    port.PortState = TPortState::psIdle;
    port.VoiceState = TVoiceState::vsIdle;
    SetNext(port, TNextVoiceState::nvsIdle);
    port.CurrentBox = nullptr;
    port.Script = nullptr;
}

void TScriptEngine::StopScript(TVPort& port, int32_t invokeId) {
    if (port.PortState != TPortState::psPlayingScript || !port.Script) {
        host_.SendFailure(port, invokeId, kReasonGeneral);
        return;
    }
    if (port.VoiceState == TVoiceState::vsPlaying) {
        port.InvokeIDs.StopScript = invokeId;
        SetNext(port, TNextVoiceState::nvsStopScript);
        if (host_.StopPlay(port) == 0)
            return; // the play stop ends the script
        port.InvokeIDs.StopScript = kNoInvokeId;
    }
    // Waiting for digits (or the play would not stop): nothing more would end it, so end it now.
    EndScript(port, invokeId, TScriptOutcome::SOC_STOPPED, {});
}

} // namespace voiceserver
