// TScriptEngine: runs voice scripts on voice ports, box by box: greetings, digit menus, digit
// entry with retries and time-outs, lookups with their rules and call data, and the one outcome
// the client gets in the stop-script event. It also carries the port's voice-event state machine
// for scripts (play start and stop, digits). docs/voice_scripts.md describes the run.
//
// The engine reaches the voice layer, the runtime event list and the client connection through
// TScriptHost, which the engine thread implements.
//
// Threads: engine thread only, under the engine lock (as every runtime event).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "voiceserver/data/script.h"
#include "voiceserver/engine/runtime_events.h"
#include "voiceserver/protocol/vp_protocol.h"

namespace voiceserver {

class TApplicationSettings;
class TDBInfo;
class TVPort;

// The code of an action ("QXFER" 3 ...; compared exactly, any other 0).
TScriptOutcome OutcomeCode(std::string_view action);
// "SOC_TRANSFER_QUEUE" and so on; "UNKNOWN OUTCOME" for 0 and any other code.
const char* OutcomeText(TScriptOutcome code);

// Voice and digit events of the voice layer, as the engine hands them on.
enum class TScriptVoiceEvent : int32_t { PlayStart = 1, PlayStop = 2, RecordStart = 4, RecordStop = 8 };

// Rule comparisons. Text compares byte by byte; "CONTAINS" looks for b in a. Any other operator
// (and "CONTAINS" on numbers) is false.
bool RuleCompareText(const TRuleCondition& condition, std::string_view a, std::string_view b);
bool RuleCompareInteger(const TRuleCondition& condition, int32_t a, int32_t b);
// The digits of the text read as one integer; 0 when there are none (or too many).
int32_t RemoveNonNumerics(std::string_view text);

// Voice layer operations of the recording dialogue and play lists.
enum class TVoiceOp : uint8_t {
    NewPlayList,
    AddPlayList,
    PlayList,
    Playback,
    Record,
    RecordStop,
    MonitorSilence,
    Trim,
    Store
};

// What the engine thread gives the script engine.
class TScriptHost {
public:
    using EventHandle = TRuntimeTimerEventItem*;
    virtual ~TScriptHost() = default;

    // Queues a runtime event for the port, due `delayMs` from now; the handle is the queued item.
    virtual EventHandle QueueEvent(TRuntimeEventKind kind, TVPort& port, int64_t delayMs,
                                   const char* label) = 0;
    // Removes a queued event (a handle of an event already taken is never passed).
    virtual void RemoveEvent(EventHandle event, const char* label) = 0;

    // Voice layer operations on the port's active call: 0 or a CTVERROR code.
    virtual int32_t PlayFile(TVPort& port, const std::string& path) = 0;
    virtual int32_t StopPlay(TVPort& port) = 0;
    virtual int32_t MonitorDigits(TVPort& port) = 0;
    // `file` for AddPlayList and Store, `ms` for Record (maximum), MonitorSilence and Trim (from the end).
    virtual int32_t VoiceOp(TVPort& port, TVoiceOp op, const std::string& file = {}, int32_t ms = 0) = 0;
    virtual std::string ErrorName(int32_t error) const = 0;

    // The active call: connected (its last event), its caller's and dialled numbers.
    virtual bool CallConnected(const TVPort& port) const = 0;
    virtual std::string CallCLI(const TVPort& port) const = 0;
    virtual std::string CallDDI(const TVPort& port) const = 0;

    // Client events of the port's requests; false when sending failed.
    virtual bool SendConfirmation(TVPort& port, int32_t invokeId) = 0;
    virtual bool SendFailure(TVPort& port, int32_t invokeId, int32_t reason) = 0;
    virtual bool SendPlayScriptEvent(TVPort& port, int32_t invokeId, const std::string& scriptRef) = 0;
    // Event 119, with the port's data packets.
    virtual bool SendStopScriptEvent(TVPort& port, int32_t invokeId, const std::string& scriptRef,
                                     TScriptOutcome code, const std::string& destination) = 0;
    // The port's data packets: 0 on success.
    virtual int32_t ClearDataPackets(TVPort& port) = 0;
    virtual int32_t AddDataPacket(TVPort& port, const std::string& name, const std::string& value) = 0;
    virtual void SendDynamicPortStatus(TVPort& port, const std::string& status) = 0;
    // 106, 107, 109, 111 and 113 with the port ID and a reference; 115 with its value.
    virtual bool SendPortEvent(TVPort& port, int32_t invokeId, TVPReplyCode code, const std::string& ref) = 0;
    virtual bool SendRecordStopped(TVPort& port, int32_t invokeId, int32_t value) = 0;

    // Error lines under a layer ("VOICE", "CTDIGIT", "LOOKUP", "COMMS", "DIGIT") and trace lines
    // (a "LOOKUP" one, a lookup's normal outcome, is always written).
    virtual void Log(std::string_view layer, const std::string& text) = 0;
    virtual void Trace(std::string_view layer, std::initializer_list<std::string> fields) = 0;
    virtual void LogException(const std::string& routine, const std::string& text) = 0;
    // A file the script needs that cannot be used (`text` names it and the system's reason): in the
    // trace, as LogException, and in the service log.
    virtual void LogFileFault(const std::string& routine, const std::string& text) = 0;
};

class TScriptEngine {
public:
    TScriptEngine(TScriptHost& host, TDBInfo& db, const TApplicationSettings& settings);

    // The play-script request: the port runs the script from its starting box.
    void StartScript(TVPort& port, TScript& script, int32_t invokeId);
    // The stop-script request. While a greeting plays the stop takes effect at its end; while the
    // script waits for digits it ends at once, with outcome 5.
    void StopScript(TVPort& port, int32_t invokeId);
    // Runtime events of kinds rtetPlayScript, rtetDigit, rtetTimeOut, rtetPlayScriptFailure,
    // rtetMonitorDigits, rtetPlayList, rtetStartRecord, rtetTrimRecordedFile, rtetPlayMsgFailure
    // and rtetMonitorSilence; false for a kind not handled here.
    bool RuntimeEvent(TRuntimeEventKind kind, TVPort* port);
    // The voice layer's events for a port (scripts, phrases, messages and recording).
    void CTVoiceEvent(TVPort& port, TScriptVoiceEvent event);
    void CTDigitEvent(TVPort* port, char digit);

    void AddPlayScriptEvent(TVPort& port);
    // Arms a message's play list on the port: played at once when its call is connected (and no
    // call event is pending), otherwise when the call connects before the play-message failure
    // event, which answers the request when it does not.
    void AddPlayMessageEvent(TVPort& port);
    void ProcessScriptAction(TVPort& port, const TResultType& outcome);
    bool MaxRetriesExceeded(TVPort& port, const TInvalidDigits& invalid);

    // Lookups.
    void DoLookup(TVPort& port);
    bool PerformDBLookup(TDBLookupBox& box, const std::string& value);
    bool PerformStaticLookup(TStaticLookupBox& box, const std::string& value);
    bool CompareLookupCondition(TVPort& port, TDBLookupBox& box, const TRuleCondition& condition);
    std::string GetCompareStr(TVPort& port, const std::string& operand);
    void ProcessCallData(TVPort& port, const TOwningSearchList<TCallData>& list, TDBLookupBox* box);

private:
    void PlayScriptRuntimeEvent(TVPort& port);
    void TimeOutRuntimeEvent(TVPort& port);
    void PlayScriptFailureEvent(TVPort& port);
    void ProcessCTDigitRuntimeEvent(TVPort& port);
    void MonitorDigitsRuntimeEvent(TVPort& port);
    // Port voice events outside scripts, and the recording dialogue (port_voice_events.cpp).
    void PlayStartOutsideScript(TVPort& port);
    void PlayStopOutsideScript(TVPort& port);
    void RecordEvent(TVPort& port, bool start);
    void RecordingDigit(TVPort& port);
    void PlayListRuntimeEvent(TVPort& port);
    void StartRecordingRuntimeEvent(TVPort& port);
    void TrimRecordedFileEvent(TVPort& port);
    void PlayMsgFailureEvent(TVPort& port);
    void MonitorSilenceRuntimeEvent(TVPort& port);
    // The review prompts become the play list, played by a new play-list event.
    void QueueReviewPrompts(TVPort& port, const char* label);
    void PlayPrompt(TVPort& port, const char* file, const char* failure);
    void ScriptDigit(TVPort& port);
    void PlayStop(TVPort& port);
    // Ends the script: the stop-script event with `code`, the port idle.
    void EndScript(TVPort& port, int32_t invokeId, TScriptOutcome code, const std::string& destination);
    // Plays the message's start phrase; the error text on failure ("" on success).
    bool PlayMessage(TVPort& port, const TVoiceMessage* message, const char* invalidPhraseText,
                     int32_t& error);
    void StartMonitoringDigits(TVPort& port);
    void QueueTimeOut(TVPort& port, int32_t seconds, const char* label);
    void RemoveTimer(TScriptHost::EventHandle& timer, const char* label);
    std::string PortTail(const TVPort& port) const;
    std::string TypedDigits(const TVPort& port, const std::string& boxName) const;

    TScriptHost& host_;
    TDBInfo& db_;
    const TApplicationSettings& settings_;
};

} // namespace voiceserver
