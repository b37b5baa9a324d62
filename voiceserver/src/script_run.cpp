// Running scripts on ports: boxes, digits, retries, time-outs and the script's end.
// docs/voice_scripts.md describes the run.
#include "voiceserver/script_run.h"

#include <exception>

#include "platform/paths.h"
#include "voiceserver/settings.h"
#include "voiceserver/voice_database.h"

namespace voiceserver {

namespace {

// Put in an invoke ID field once its request has had its last answer, so the old number is not
// used for a later one.
constexpr int32_t kNoInvokeId = -1;
// Sent for a play that could not be started, and for a stop asked of a port that runs no script.
constexpr int32_t kReasonGeneral = 0;
constexpr int32_t kReasonNotConnected = 11;
constexpr int32_t kReasonHungUp = 16;
constexpr int32_t kReasonScriptNotLoaded = 30;

// The port keeps the state as a plain byte; this and SetNext are the two places that convert it.
TNextVoiceState Next(const TVPort& port) {
    return static_cast<TNextVoiceState>(port.NextVoiceState);
}
void SetNext(TVPort& port, TNextVoiceState s) {
    port.NextVoiceState = static_cast<uint8_t>(s);
}
// A null box gives false, since dynamic_cast of null is null. Callers rely on that, because
// EndScript leaves CurrentBox null.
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
// The pointer leads into the box itself and is not a copy. Null means a box that takes no digits,
// which PlayStop uses to go on to the lookup box.
const TInvalidDigits* BoxInvalidDigits(const TScriptBox* box) {
    if (auto* d = dynamic_cast<const TDecisionBox*>(box))
        return &d->InvalidDigits;
    if (auto* g = dynamic_cast<const TGetDigitsBox*>(box))
        return &g->InvalidDigits;
    return nullptr;
}

} // namespace

// Compares the whole text, case included, so "TERMINATE CALL" and "TERMINATE" cannot be mixed up.
// ProcessScriptAction deals with "GOTO BOX" and "RETRY" before it gets here; any other text
// becomes Unknown, and the script still ends.
TScriptOutcome OutcomeCode(std::string_view action) {
    if (action == "XXFER")
        return TScriptOutcome::TransferExtension;
    if (action == "AXFER")
        return TScriptOutcome::TransferAgent;
    if (action == "QXFER")
        return TScriptOutcome::TransferQueue;
    if (action == "TERMINATE CALL")
        return TScriptOutcome::TerminateCall;
    if (action == "TERMINATE")
        return TScriptOutcome::Stopped;
    return TScriptOutcome::Unknown;
}

const char* OutcomeText(TScriptOutcome code) {
    // Without a default label a compiler can warn when an outcome is added but not named here.
    switch (code) {
    case TScriptOutcome::TransferExtension:
        return "SOC_TRANSFER_EXTENSION";
    case TScriptOutcome::TransferAgent:
        return "SOC_TRANSFER_AGENT";
    case TScriptOutcome::TransferQueue:
        return "SOC_TRANSFER_QUEUE";
    case TScriptOutcome::TerminateCall:
        return "SOC_TERMINATE_CALL";
    case TScriptOutcome::Stopped:
        return "SOC_STOPPED";
    case TScriptOutcome::Unknown:
        break;
    }
    return "UNKNOWN OUTCOME";
}

TScriptEngine::TScriptEngine(TScriptHost& host, TDBInfo& db, const TApplicationSettings& settings)
    : host_(host), db_(db), settings_(settings) {}

// Makes an empty run the first time a port number is asked for. The reference is good until
// CallEnded erases the entry, so it must not be kept beyond the call.
TPortScriptRun& TScriptEngine::Run(const TVPort& port) {
    return runs_[port.PortNo];
}

// Unlike Run, this adds no entry; null means the port has had no run since its last call ended.
const TPortScriptRun* TScriptEngine::FindRun(const TVPort& port) const {
    const auto it = runs_.find(port.PortNo);
    return it == runs_.end() ? nullptr : &it->second;
}

std::string TScriptEngine::PortTail(const TVPort& port) const {
    const std::string callId = port.ActiveCall ? port.ActiveCall->CallID : std::string();
    const std::string client = port.Client() ? port.Client()->ConnectionID : std::string("None");
    return "Port " + port.PortNo + ", Device " + port.PortID + ", CallID " + callId + ", Client: " + client +
           ".";
}

// The caller's handle is cleared through the reference, so a second removal finds null and does
// not pass a spent handle to the host.
void TScriptEngine::RemoveTimer(TScriptHost::EventHandle& timer, const char* label) {
    if (timer)
        host_.RemoveEvent(timer, label);
    timer = nullptr;
}

// A time-out already waiting keeps its first deadline, so a further digit does not prolong it. The
// seconds are widened before the multiplication: 3,000,000 seconds is 3,000,000,000 ms, more than
// 32 bits signed can hold.
void TScriptEngine::QueueTimeOut(TVPort& port, TPortScriptRun& run, int32_t seconds, const char* label) {
    if (!run.TimeOutTimer)
        run.TimeOutTimer =
            host_.QueueEvent(TRuntimeEventKind::rtetTimeOut, port, int64_t{seconds} * 1000, label);
}

// A script that cannot be loaded is answered with a failure before the port or its run is touched.
// Otherwise the request gets no answer here: the confirmation goes out when the first play starts.
// The state must be set before AddPlayScriptEvent, which reads it to tell a script's start from a
// later box.
void TScriptEngine::StartScript(TVPort& port, TScript& script, int32_t invokeId) {
    if (!script.Loaded && !script.LoadScriptFile()) {
        host_.SendFailure(port, invokeId, kReasonScriptNotLoaded);
        return;
    }
    TPortScriptRun& run = Run(port);
    run.Script = &script;
    run.CurrentBox = script.StartingBox;
    run.PlayScriptInvokeID = invokeId;
    port.PortState = TPortState::psPlayingScript;
    SetNext(port, TNextVoiceState::nvsStartScript);
    AddPlayScriptEvent(port);
}

void TScriptEngine::AddPlayScriptEvent(TVPort& port) {
    try {
        TPortScriptRun& run = Run(port);
        // Only the start of a script needs a connected call; a later box is queued without asking.
        // If the call is not connected yet, one failure timer is set, and a repeated call leaves
        // it running. A call made after the connection removes that timer and queues the play.
        if (Next(port) != TNextVoiceState::nvsStartScript || host_.CallConnected(port)) {
            RemoveTimer(run.PlayScriptFailureTimer, "AddPlayScriptEvent");
            RemoveTimer(run.PlayScriptTimer, "AddPlayScriptEvent");
            run.PlayScriptTimer =
                host_.QueueEvent(TRuntimeEventKind::rtetPlayScript, port, 0, "AddPlayScriptEvent");
        } else if (!run.PlayScriptFailureTimer) {
            run.PlayScriptFailureTimer =
                host_.QueueEvent(TRuntimeEventKind::rtetPlayScriptFailure, port,
                                 settings_.SendPlayScriptFailureDelay, "AddPlayScriptEvent");
        }
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.AddPlayScriptEvent", e.what());
    }
}

// True means the kind belongs to this engine, even when the port was missing and the event was
// only logged. False leaves the event to the caller.
bool TScriptEngine::RuntimeEvent(TRuntimeEventKind kind, TVPort* port) {
    switch (kind) {
    case TRuntimeEventKind::rtetPlayScript:
        if (!port) {
            host_.Log("VOICE", "Play Script Runtime Event. No Voice port object.");
            return true;
        }
        // The event has fired, so its handle is spent. It is cleared before the handler runs,
        // because the handler may queue a new event and store that handle in the same field.
        Run(*port).PlayScriptTimer = nullptr;
        PlayScriptRuntimeEvent(*port);
        return true;
    case TRuntimeEventKind::rtetTimeOut:
        if (!port) {
            host_.Log("VOICE", "Timeout Runtime Event. No Voice port object.");
            return true;
        }
        // Left set, this handle would make QueueTimeOut believe a time-out is still waiting, and
        // the next box would get none.
        Run(*port).TimeOutTimer = nullptr;
        TimeOutRuntimeEvent(*port);
        return true;
    case TRuntimeEventKind::rtetPlayScriptFailure:
        if (!port) {
            host_.Log("VOICE", "Play Script Runtime Failure Event. No Voice port object.");
            return true;
        }
        Run(*port).PlayScriptFailureTimer = nullptr;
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
    default:
        return false;
    }
}

// There are two ways to fail. False with error 0 means there was no message or no valid phrase,
// and that is logged here. False with another error means the host refused the play, and the
// caller logs it.
bool TScriptEngine::PlayMessage(TVPort& port, const TVoiceMessage* message, const char* invalidPhraseText,
                                int32_t& error) {
    error = 0;
    const TPhrase* phrase = message ? db_.Phrases.ByRef(message->StartPhraseRef) : nullptr;
    if (!phrase) {
        host_.Log("VOICE", invalidPhraseText);
        return false;
    }
    // Folder and path are joined as plain text with no separator added, so one of the two has to
    // bring it.
    const std::string& folder =
        phrase->Kind == TPhraseKind::User ? settings_.UserPhrasesLocation : settings_.SystemPhrasesLocation;
    error = host_.PlayFile(port, platform::normalisePath(folder + phrase->Path).string());
    return error == 0;
}

// The flag is set only on success, so a failed attempt can be repeated: CTVoiceEvent queues
// another when the box's play starts. Once set, it holds across boxes and scripts until CallEnded
// clears it.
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

// Plays the current box's message. The client, the call and the script are checked again because
// the event was queued and any of them may have gone since. A box of a type not listed below
// leaves greeting null and ends in the invalid message log.
void TScriptEngine::PlayScriptRuntimeEvent(TVPort& port) {
    try {
        TPortScriptRun& run = Run(port);
        if (!port.Client()) {
            host_.Log("VOICE", "Play Script Runtime Event. Port has no allocated client.");
            return;
        }
        if (!port.ActiveCall) {
            host_.Log("VOICE", "Play Script Runtime Event. Port has no active call.");
            return;
        }
        if (!run.Script) {
            host_.Log("VOICE", "Play Script Runtime Event. No Voice port script object.");
            return;
        }
        host_.Trace("VOICE", {"VOICE", "Play Script Runtime Event", "Port: " + port.PortNo,
                              "Device: " + port.PortID, "CallID: " + port.ActiveCall->CallID});
        const TVoiceMessage* greeting = nullptr;
        if (auto* m = dynamic_cast<TMessageBox*>(run.CurrentBox)) {
            greeting = m->GreetingMessage;
        } else if (auto* d = dynamic_cast<TDecisionBox*>(run.CurrentBox)) {
            // Before the greeting is played, so that a digit pressed during it is noticed and can
            // cut it short.
            StartMonitoringDigits(port);
            greeting = d->GreetingMessage;
            // A greeting chosen by the caller's number replaces the general one on the first try
            // only; after an invalid digit RetryCount is above 0 and the general greeting plays.
            // An entry without a message also falls back to it.
            if (run.RetryCount == 0)
                if (const TCLIGreeting* g = d->CLIGreetings.ByKey(host_.CallCLI(port)); g && g->Message)
                    greeting = g->Message;
        } else if (auto* gd = dynamic_cast<TGetDigitsBox*>(run.CurrentBox)) {
            StartMonitoringDigits(port);
            greeting = gd->GreetingMessage;
        } else if (dynamic_cast<TCustomLookupBox*>(run.CurrentBox)) {
            DoLookup(port);
            return;
        }
        if (!greeting || greeting->MessageType != 1) {
            host_.Log("VOICE", "Play Script Runtime Event. Invalid message type.");
            return;
        }
        int32_t error = 0;
        // An invalid phrase leaves error at 0 and has been logged by PlayMessage, so the failure
        // reply goes out only when the host could not play.
        if (!PlayMessage(port, greeting, "Play Script Runtime Event. Invalid phrase.", error) && error != 0) {
            host_.SendFailure(port, run.PlayScriptInvokeID, kReasonGeneral);
            run.PlayScriptInvokeID = kNoInvokeId;
            host_.Log("VOICE",
                      "Unable to play script message: " + host_.ErrorName(error) + ". " + PortTail(port));
        }
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.PlayScriptRuntimeEvent", e.what());
    }
}

// Moves the script along as plays start and stop. VoiceState follows every play on a port with a
// client and a call, but the script's own steps are taken only while the port is in
// psPlayingScript, as other plays pass through here too.
void TScriptEngine::CTVoiceEvent(TVPort& port, TScriptVoiceEvent event) {
    try {
        if (!port.Client() || !port.ActiveCall)
            return;
        TPortScriptRun& run = Run(port);
        if (event == TScriptVoiceEvent::PlayStart) {
            port.VoiceState = TVoiceState::vsPlaying;
            if (port.PortState != TPortState::psPlayingScript)
                return;
            // The time allowed for digits counts from the end of a play, so one left over from the
            // previous box or try is removed here.
            RemoveTimer(run.TimeOutTimer, "PlayStartEvent");
            // True for the script's first play only, since the state is moved on below. The client
            // therefore gets one confirmation and one play event for a script, however many boxes
            // it plays.
            if (Next(port) == TNextVoiceState::nvsStartScript) {
                if (!port.Static)
                    host_.SendDynamicPortStatus(port, "Playing Script");
                host_.SendConfirmation(port, run.PlayScriptInvokeID);
                const std::string ref = run.Script ? run.Script->ScriptRef : std::string();
                if (!host_.SendPlayScriptEvent(port, run.PlayScriptInvokeID, ref))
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
            // The second attempt for a box whose monitoring failed before the play. It goes
            // through the queue and not straight from this voice event.
            if (IsDigitBox(run.CurrentBox) && !port.DigitsMonitored)
                host_.QueueEvent(TRuntimeEventKind::rtetMonitorDigits, port, 0, "CTVoiceEvent");
        } else if (event == TScriptVoiceEvent::PlayStop) {
            // Only logged: the stop is still handled, so the script does not hang on a state that
            // was out of step.
            if (port.VoiceState != TVoiceState::vsPlaying)
                host_.Log("VOICE",
                          "Voice port is not playing: " +
                              std::string(port.VoiceState == TVoiceState::vsIdle ? "vsIdle" : "vsRecording") +
                              ". " + PortTail(port));
            port.VoiceState = TVoiceState::vsIdle;
            if (port.PortState == TPortState::psPlayingScript)
                PlayStop(port, run);
        }
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.CTVoiceEvent", e.what());
    }
}

// Decides what follows a finished play from the state set before or during it. CTVoiceEvent has
// already made VoiceState idle, so the steps started here see a port that is not playing.
void TScriptEngine::PlayStop(TVPort& port, TPortScriptRun& run) {
    // Queued before the switch, because a step below may change CurrentBox or end the script. If
    // it goes on to another box, the start of that box's play removes this time-out. A script
    // being stopped needs none.
    if (IsDigitBox(run.CurrentBox) && Next(port) != TNextVoiceState::nvsStopScript)
        QueueTimeOut(port, run, DigitBoxTimeOut(run.CurrentBox), "CTVoiceEvent");
    switch (Next(port)) {
    case TNextVoiceState::nvsProcessDigit:
        // ScriptDigit cut this play short. The new event brings it back with the voice idle, and
        // this time it handles the digit.
        host_.QueueEvent(TRuntimeEventKind::rtetDigit, port, 0, "PlayStopEvent");
        break;
    case TNextVoiceState::nvsProcessScriptAction:
        // A message box goes on by itself. A digit box does nothing here and waits for a digit or
        // its time-out.
        if (auto* m = dynamic_cast<TMessageBox*>(run.CurrentBox))
            ProcessScriptAction(port, m->FollowOn);
        break;
    case TNextVoiceState::nvsStopScript:
        // The answer carries the stop request's invoke ID, not that of the play request.
        EndScript(port, run, run.StopScriptInvokeID, TScriptOutcome::Stopped, {});
        run.StopScriptInvokeID = kNoInvokeId;
        break;
    case TNextVoiceState::nvsRetryBox:
        // The start of a play leaves nvsRetryBox as it is, so without this the end of the repeated
        // greeting would be taken for one more retry.
        SetNext(port, TNextVoiceState::nvsIdle);
        if (const TInvalidDigits* invalid = BoxInvalidDigits(run.CurrentBox)) {
            ProcessScriptAction(port, invalid->RetryOutcome);
        } else if (auto* lookup = dynamic_cast<TCustomLookupBox*>(run.CurrentBox)) {
            // A lookup box takes no digits itself. The retry goes back to the box that collected
            // them, found by its name among the port's stored values.
            const int i = port.DigitValues.Find(lookup->BasedOnBoxName);
            auto* value = i < 0 ? nullptr : dynamic_cast<TDigitsValue*>(port.DigitValues.Item(i));
            if (!value || !value->Box) {
                host_.Log("VOICE", "Digits can not be found for this box: " + lookup->BasedOnBoxName);
                break;
            }
            // Copied while value is still there. Free(i) then drops the rejected digits, and value
            // must not be used after it.
            const TResultType retry = value->Box->InvalidDigits.RetryOutcome;
            port.DigitValues.Free(i);
            ProcessScriptAction(port, retry);
        }
        break;
    default:
        break;
    }
}

// Checks and stores a digit, then queues the handling. A digit that arrives when no digit box is
// running is logged and dropped.
void TScriptEngine::CTDigitEvent(TVPort* port, char digit) {
    try {
        if (!port) {
            host_.Log("DIGIT", "CT Digit Event. Voice port not found.");
            return;
        }
        if (port->PortState != TPortState::psPlayingScript) {
            host_.Log("DIGIT", "CT Digit Event. Port in wrong state: " +
                                   std::to_string(static_cast<int>(port->PortState)) + ".");
            return;
        }
        TPortScriptRun& run = Run(*port);
        if (!run.Script) {
            host_.Log("DIGIT", "CT Digit Event. No script allocated to port.");
            return;
        }
        if (!IsDigitBox(run.CurrentBox)) {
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
        // A decision box takes one digit at a time, and further ones are dropped until ScriptDigit
        // has taken the pending one. A digits box keeps each digit in order of arrival.
        if (dynamic_cast<TDecisionBox*>(run.CurrentBox)) {
            if (run.PendingDigit != 0) {
                host_.Trace("CTDIGIT",
                            {"CTDIGIT", "CT Digit Event",
                             std::string("Still Processing Digit: ") + run.PendingDigit,
                             "CallID: " + port->ActiveCall->CallID, std::string("Digit: ") + digit});
                return;
            }
            run.PendingDigit = digit;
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
        TPortScriptRun& run = Run(port);
        if (port.PortState == TPortState::psPlayingScript) {
            // The script may have ended between the digit and this event. Digits left over are
            // then thrown away so they do not count in the next script, except while recording,
            // when they are left alone.
            ScriptDigit(port, run);
        } else if (port.PortState != TPortState::psRecording) {
            run.PendingDigit = 0;
            port.Digits.clear();
        }
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.ProcessCTDigitRuntimeEvent", e.what());
    }
}

// Runs twice for a digit pressed during a play: first to stop the play, then from the event
// PlayStop queues, to act on the digit.
void TScriptEngine::ScriptDigit(TVPort& port, TPortScriptRun& run) {
    if (port.VoiceState == TVoiceState::vsPlaying) {
        // The digit cuts the greeting short; it is handled when the play has stopped.
        SetNext(port, TNextVoiceState::nvsProcessDigit);
        // If the stop fails, the state stays nvsProcessDigit and the digit is handled when the
        // play ends by itself.
        if (const int32_t error = host_.StopPlay(port))
            host_.Log("VOICE", "Unable to stop play " + host_.ErrorName(error) + ". " + PortTail(port));
        return;
    }
    if (auto* d = dynamic_cast<TDecisionBox*>(run.CurrentBox)) {
        const char digit = run.PendingDigit;
        // Zero means an earlier event has already taken the digit, as one digit can lead to two
        // events: its own and the one from PlayStop.
        if (digit == 0)
            return;
        // Cleared before acting on it, because CTDigitEvent refuses new digits while one is
        // pending.
        run.PendingDigit = 0;
        if (const TDigits* option = d->DigitOptions.ByKey(std::string(1, digit))) {
            RemoveTimer(run.TimeOutTimer, "ProcessCTDigitRuntimeEvent");
            ProcessScriptAction(port, option->Outcome);
            return;
        }
        SetNext(port, TNextVoiceState::nvsIdle);
        // Three cases. True: the retries are used up and the last outcome has been carried out.
        // False with nvsRetryBox: a message is playing, and PlayStop retries when it ends. False
        // otherwise: nothing is playing, so the retry is made here.
        if (!MaxRetriesExceeded(port, d->InvalidDigits) && Next(port) != TNextVoiceState::nvsRetryBox) {
            ProcessScriptAction(port, d->InvalidDigits.RetryOutcome);
            QueueTimeOut(port, run, d->TimeOut.Seconds, "ProcessCTDigitRuntimeEvent");
        }
        return;
    }
    auto* g = dynamic_cast<TGetDigitsBox*>(run.CurrentBox);
    if (!g)
        return;
    // Joined afresh from the digits collected so far, so each new digit tests the whole entry.
    std::string typed;
    for (const std::string& d : port.Digits)
        typed += d;
    bool complete = false;
    if (g->TerminateDigitSet) {
        // The entry ends before the terminating digit: with "#", "12#" gives "12", and anything
        // after it is dropped. A "#" alone completes the box with an empty value.
        const size_t at = typed.find(g->TerminateDigit);
        complete = at != std::string::npos;
        if (complete)
            typed.resize(at);
    } else {
        // A negative length never completes, and the test comes first because the cast would turn
        // it into a huge number. With length 4, "123" waits and "1234" is complete. The entry is
        // not cut, so five digits that came in together are all kept.
        complete = g->DigitLength >= 0 && typed.size() >= static_cast<size_t>(g->DigitLength);
    }
    if (!complete) {
        QueueTimeOut(port, run, g->TimeOut.Seconds, "ProcessCTDigitRuntimeEvent");
        return;
    }
    // A box run again overwrites the value stored under its name and does not add a second one.
    const int i = port.DigitValues.Find(g->Name);
    TDigitsValue* value = i < 0 ? nullptr : dynamic_cast<TDigitsValue*>(port.DigitValues.Item(i));
    if (!value) {
        auto made = std::make_unique<TDigitsValue>();
        made->BoxName = g->Name;
        made->Box = g;
        // Taken before the move; the object stays where it is when its ownership passes to the
        // port's values.
        value = made.get();
        port.DigitValues.Add(g->Name, std::move(made));
    }
    value->Digits = typed;
    RemoveTimer(run.TimeOutTimer, "ProcessCTDigitRuntimeEvent");
    // Emptied before the action, so the next digits box starts with none. The entry itself is
    // already stored.
    port.Digits.clear();
    ProcessScriptAction(port, g->FollowOn);
}

// Counts an invalid entry and says whether the script has already moved on. With Retries 2, the
// first and second bad entries raise RetryCount to 1 and 2 and return false; the third resets it
// to 0, carries out MaxRetriesOutcome and returns true. With Retries 0 the first bad entry does
// that.
bool TScriptEngine::MaxRetriesExceeded(TVPort& port, const TInvalidDigits& invalid) {
    try {
        TPortScriptRun& run = Run(port);
        if (run.RetryCount < invalid.Retries) {
            ++run.RetryCount;
            if (invalid.Message) {
                // Set before the play, so that its start and stop events find the retry state
                // whenever they come.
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
        RemoveTimer(run.TimeOutTimer, "MaxRetriesExceeded");
        // Reset before the outcome is carried out, so a box it leads to has its full number of
        // retries.
        run.RetryCount = 0;
        ProcessScriptAction(port, invalid.MaxRetriesOutcome);
        return true;
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.MaxRetriesExceeded", e.what());
        return false;
    }
}

// Follows the outcome the current box gives for silence. This does not touch RetryCount, so a
// time-out is not counted as an invalid entry.
void TScriptEngine::TimeOutRuntimeEvent(TVPort& port) {
    try {
        TPortScriptRun& run = Run(port);
        if (!port.ActiveCall) {
            host_.Log("VOICE", "Timeout Runtime Event. Voice port has no active call.");
            return;
        }
        if (!port.Client()) {
            host_.Log("VOICE", "Timeout Runtime Event. Voice port not allocated to client.");
            return;
        }
        if (!run.Script) {
            host_.Log("VOICE", "Timeout Runtime Event. Voice port has no script object. \"Port: " +
                                   port.PortNo + "\",\"Device: " + port.PortID + "\"");
            return;
        }
        if (auto* d = dynamic_cast<TDecisionBox*>(run.CurrentBox)) {
            ProcessScriptAction(port, d->TimeOut.Outcome);
        } else if (auto* g = dynamic_cast<TGetDigitsBox*>(run.CurrentBox)) {
            // A partly typed entry is dropped, or its digits would stand at the front of the next
            // one.
            port.Digits.clear();
            ProcessScriptAction(port, g->TimeOut.Outcome);
        } else {
            host_.Log("VOICE", std::string("Timeout Runtime Event. Timeout not available for a ") +
                                   (run.CurrentBox ? run.CurrentBox->ClassName() : "UNKNOWN BOX TYPE") +
                                   " type box box.");
        }
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.TimeOutRuntimeEvent", e.what());
    }
}

void TScriptEngine::PlayScriptFailureEvent(TVPort& port) {
    try {
        TPortScriptRun& run = Run(port);
        host_.Trace("COMMS",
                    {"VOICE", "PlayScriptFailureEvent", "TransNo: " + std::to_string(run.PlayScriptInvokeID),
                     "Port: " + port.PortNo, "Device: " + port.PortID});
        // The call may have been connected during the delay, and then there is nothing to report.
        if (host_.CallConnected(port))
            return;
        host_.SendFailure(port, run.PlayScriptInvokeID, kReasonNotConnected);
        run.PlayScriptInvokeID = kNoInvokeId;
        host_.Log("VOICE", "Unable to play script. Port has no connected call. Client " +
                               (port.Client() ? port.Client()->ConnectionID : std::string("None")) +
                               ", Port " + port.PortNo + ", Device : " + port.PortID);
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.PlayScriptFailureEvent", e.what());
    }
}

void TScriptEngine::MonitorDigitsRuntimeEvent(TVPort& port) {
    try {
        // This event was queued when the play started, and the call may have ended since.
        if (!port.ActiveCall) {
            host_.Log("CTDIGIT", "Monitor digits Runtime Event. Port has no active call.");
            return;
        }
        StartMonitoringDigits(port);
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.MonitorDigitsRuntimeEvent", e.what());
    }
}

// Carries out a box's outcome. "GOTO BOX" and "RETRY" work alike: Param names the next box. Any
// other action ends the script with Param as the destination, so "QXFER" with "200" reports a
// queue transfer to 200. An unknown box name is logged and the current box stays.
void TScriptEngine::ProcessScriptAction(TVPort& port, const TResultType& outcome) {
    try {
        TPortScriptRun& run = Run(port);
        if (outcome.Action == "GOTO BOX" || outcome.Action == "RETRY") {
            TScriptBox* next = run.Script ? run.Script->Box(outcome.Param) : nullptr;
            if (!next) {
                host_.Log("VOICE", "Process Script Action. Next box to run not found: " + outcome.Param);
                return;
            }
            run.CurrentBox = next;
            // The box is only queued, not played from here, so a chain of boxes does not nest
            // calls.
            AddPlayScriptEvent(port);
            return;
        }
        EndScript(port, run, run.PlayScriptInvokeID, OutcomeCode(outcome.Action), outcome.Param);
    } catch (const std::exception& e) {
        host_.LogException("TProcessThread.ProcessScriptAction", e.what());
    }
}

// Reports the end to the client and returns the port to idle. The invoke ID is passed in because a
// stop may answer its own request and not the play's. DigitsMonitored and the stored digit values
// are left alone, so a further script on the same call finds monitoring on.
void TScriptEngine::EndScript(TVPort& port, TPortScriptRun& run, int32_t invokeId, TScriptOutcome code,
                              const std::string& destination) {
    const std::string client = port.Client() ? port.Client()->ConnectionID : std::string("None");
    host_.Trace("COMMS", {"COMMS", "Process Script Action", "Client: " + client, "Port: " + port.PortNo,
                          "Device: " + port.PortID, std::string("Outcome: ") + OutcomeText(code),
                          "Action: " + destination});
    const std::string ref = run.Script ? run.Script->ScriptRef : std::string();
    // Sent before anything is cleared, since it needs the script's reference and the collected
    // data packets.
    if (!host_.SendStopScriptEvent(port, invokeId, ref, code, destination, run.DataPackets))
        host_.Log("VOICE", "Process Script Action. Unable to send stop script event.");
    run.PlayScriptInvokeID = kNoInvokeId;
    run.DataPackets.clear();
    if (!port.Static)
        host_.SendDynamicPortStatus(port, "Finished");
    // A timer left behind would fire into the port's next script.
    RemoveTimer(run.TimeOutTimer, "ProcessScriptAction");
    RemoveTimer(run.PlayScriptTimer, "ProcessScriptAction");
    RemoveTimer(run.PlayScriptFailureTimer, "ProcessScriptAction");
    run.PendingDigit = 0;
    port.Digits.clear();
    port.PortState = TPortState::psIdle;
    port.VoiceState = TVoiceState::vsIdle;
    SetNext(port, TNextVoiceState::nvsIdle);
    // Last, as the steps above still belong to this script. From here a late event finds no script
    // or box and gives up.
    run.CurrentBox = nullptr;
    run.Script = nullptr;
}

void TScriptEngine::StopScript(TVPort& port, int32_t invokeId) {
    TPortScriptRun& run = Run(port);
    if (port.PortState != TPortState::psPlayingScript || !run.Script) {
        host_.SendFailure(port, invokeId, kReasonGeneral);
        return;
    }
    if (port.VoiceState == TVoiceState::vsPlaying) {
        // The ID and the state are set before StopPlay, so the play stop event finds them whenever
        // it comes, and PlayStop answers this request.
        run.StopScriptInvokeID = invokeId;
        SetNext(port, TNextVoiceState::nvsStopScript);
        if (host_.StopPlay(port) == 0)
            return; // the play stop ends the script
        // EndScript answers with invokeId directly, so the stored copy must not remain.
        run.StopScriptInvokeID = kNoInvokeId;
    }
    // Waiting for digits (or the play would not stop): nothing more would end it, so end it now.
    EndScript(port, run, invokeId, TScriptOutcome::Stopped, {});
}

// Ends what the port was doing when its call goes, then forgets the run. A port with no run is
// left as it is.
void TScriptEngine::CallEnded(TVPort& port) {
    const auto it = runs_.find(port.PortNo);
    if (it == runs_.end())
        return;
    TPortScriptRun& run = it->second;
    if (port.PortState == TPortState::psPlayingScript && run.Script) {
        // The first play never started, so the play request has had no confirmation. It is
        // answered with a failure here, and no stop event is sent for a script the client never
        // saw start.
        if (Next(port) == TNextVoiceState::nvsStartScript) {
            host_.SendFailure(port, run.PlayScriptInvokeID, kReasonHungUp);
            run.PlayScriptInvokeID = kNoInvokeId;
            run.DataPackets.clear();
            RemoveTimer(run.TimeOutTimer, "CallEnded");
            RemoveTimer(run.PlayScriptTimer, "CallEnded");
            RemoveTimer(run.PlayScriptFailureTimer, "CallEnded");
            port.PortState = TPortState::psIdle;
            SetNext(port, TNextVoiceState::nvsIdle);
        } else {
            EndScript(port, run, run.PlayScriptInvokeID, TScriptOutcome::Stopped, {});
        }
    } else {
        RemoveTimer(run.TimeOutTimer, "CallEnded");
        RemoveTimer(run.PlayScriptTimer, "CallEnded");
        RemoveTimer(run.PlayScriptFailureTimer, "CallEnded");
    }
    // Monitoring goes with the call, so the next call has to ask for it again.
    port.DigitsMonitored = false;
    port.Digits.clear();
    // Last, because run refers to this entry. The retry count and pending digit go with it, so the
    // next call starts clean.
    runs_.erase(it);
}

} // namespace voiceserver
