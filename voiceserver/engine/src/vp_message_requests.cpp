// The message requests: list, store, delete, play (as a play list the engine starts once the
// call is connected), stop, and play a test message composed from the request's own fields.
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "serverlink/trace_log.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/data/voice_database.h"
#include "voiceserver/engine/engine.h"
#include "voiceserver/engine/engine_scripts.h"
#include "vp_request_parts.h"

namespace voiceserver {

using serverlink::TraceFields;
using voice::CTVError;

namespace {

// Reference carried by the message RQ_PlayTestMessage builds. That message belongs to the port and
// is not added to VoiceMessages.
constexpr const char* kTestMessageRef = "TST000001";
// Upper limit for the spoken minutes, which bounds the number phrases needed: a wait of 2700
// seconds is 45 minutes and is spoken as "30".
constexpr int32_t kMaxEstimatedMinutes = 30;

// Type 1 plays the start and end phrases alone, type 2 puts a queue position between them, and
// type 3 an estimated answer time. A new type needs a branch in both play methods as well as a
// wider range here.
bool ValidMessageType(int32_t type) {
    return type >= 1 && type <= 3;
}

// One phrase of a composed message: what the trace calls it and its file.
struct TPart {
    // Ends with ": " where it is set, because the trace line joins it directly to the file name.
    std::string Label;
    std::string File;
};

} // namespace

// Builds the name under which a system phrase is looked up, so the spelling has to match the
// phrase's own name exactly: 1 gives "1st", 22 gives "22nd", 43 gives "43rd".
std::string QueuePositionName(int32_t position) {
    const char* suffix = "th";
    switch (position) {
    case 1:
    case 21:
    case 31:
    case 41:
    case 51:
        suffix = "st";
        break;
    case 2:
    case 22:
    case 32:
    case 42:
    case 52:
        suffix = "nd";
        break;
    case 3:
    case 23:
    case 33:
    case 43:
    case 53:
        suffix = "rd";
        break;
    // The teens land here on purpose of the suffix: 11, 12 and 13 end in 1, 2 and 3 but are spoken
    // "11th", "12th" and "13th".
    default:
        break;
    }
    return std::to_string(position) + suffix;
}

// Turns a wait in seconds into whole minutes, dropping the remainder: 119 gives 1 and 200 gives 3.
// The flag decides what happens under a minute: 45 seconds gives 1 when played is true and 0 when
// it is false.
int32_t EstimatedMinutes(int32_t seconds, bool played) {
    int32_t minutes = seconds / 60;
    if (minutes > kMaxEstimatedMinutes)
        minutes = kMaxEstimatedMinutes;
    if (played && minutes <= 0)
        minutes = 1;
    return minutes;
}

// Sends one reply per stored message and then the confirmation, which closes the list. With no
// messages the client gets the confirmation alone.
void TVPRequests::RQ_GetMessages(TRequest& r) {
    TClient* client = Client(r, "Unable to get messages", false, false);
    if (!client)
        return;
    const TVoiceMessageList& messages = e_.db_.VoiceMessages;
    for (int i = 0; i < messages.Count(); ++i) {
        const TVoiceMessage& m = *messages.Item(i);
        r.Server.VPSendMessage(r.ClientID, r.InvokeID, m.UniqueRef, m.Description, m.MessageType,
                               m.StartPhraseRef, m.EndPhraseRef);
    }
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    ClientTrace(r, "Get Messages");
}

// Checks the phrases and type before touching the list, then changes the known message or makes a
// new one, and writes it to the database. The client gets its confirmation and the reference after
// the database has accepted the message.
void TVPRequests::RQ_StoreMessage(TRequest& r) {
    TClient* client = Client(r, "Unable to store message", false, false);
    if (!client)
        return;
    const TVPRequest& f = r.Fields;
    const std::string name = ", Client " + Q(client->Name) + ".";
    const std::string phrases = "Start Phrase " + Q(f.StartPhraseRef) + ", End Phrase " + Q(f.EndPhraseRef);
    if (!e_.db_.Phrases.ByRef(f.StartPhraseRef)) {
        Fail(r, TVPFailReason::BadPhrase, "COMMS",
             "Unable to store message. Start phrase not found. Start Phrase " + Q(f.StartPhraseRef) + name);
        return;
    }
    // The end phrase is optional: an empty reference passes, while one that is given must exist.
    if (!f.EndPhraseRef.empty() && !e_.db_.Phrases.ByRef(f.EndPhraseRef)) {
        Fail(r, TVPFailReason::BadPhrase, "COMMS",
             "Unable to store message. End phrase not found. " + phrases + name);
        return;
    }
    if (!ValidMessageType(f.MessageType)) {
        Fail(r, TVPFailReason::BadMessageType, "COMMS",
             "Unable to store message. Invalid message typs: \"" + std::to_string(f.MessageType) + "\". " +
                 phrases + name);
        return;
    }
    TVoiceMessage* message = e_.db_.VoiceMessages.ByKey(f.MessageRef);
    if (!message) {
        // A message the list does not know gets a reference of its own.
        std::string ref;
        // An empty ref afterwards means no reference could be had. It is tested before anything
        // joins the list, so this failure leaves the list unchanged.
        e_.db_.GetUniqueRef(static_cast<int32_t>(TUniqueRefKind::Message), ref);
        if (ref.empty()) {
            Fail(r, TVPFailReason::General, "DB",
                 "Unable to store message: " + Q(f.MessageRef) + ". " + phrases + name);
            return;
        }
        auto made = std::make_unique<TVoiceMessage>();
        made->UniqueRef = ref;
        made->New = true;
        // The raw pointer is taken before the move, which hands ownership to the list. Moving a
        // unique_ptr does not move the object, so message still points at it below.
        message = made.get();
        e_.db_.VoiceMessages.Add(ref, std::move(made));
    }
    // A known message is changed in place rather than replaced, so pointers to it held by ports
    // and script boxes stay good.
    message->StartPhraseRef = f.StartPhraseRef;
    message->EndPhraseRef = f.EndPhraseRef;
    // Cut to the field's length before it is stored; substr leaves a shorter text whole.
    message->Description = f.Description.substr(0, kVPDescriptionLen);
    message->MessageType = f.MessageType;
    if (!e_.db_.UpdateVoiceMsg(*message)) {
        Fail(r, TVPFailReason::General, "DB",
             "Unable to store message: " + Q(message->UniqueRef) + ". " + phrases + name);
        return;
    }
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    // Sends the message's own reference, not the one in the request: for a new message they
    // differ, and this is how the client learns it.
    r.Server.VPSendReference(r.ClientID, r.InvokeID, TVPReplyCode::MessageStored, message->UniqueRef);
    ClientTrace(r, "Store message: " + platform::logEscape(message->UniqueRef));
}

// Removes the message from the database, then from the ports and scripts that point at it, and
// last from the list that owns it. The order matters, because those pointers do not own the
// message and would dangle once it is freed.
void TVPRequests::RQ_DeleteMessage(TRequest& r) {
    TClient* client = Client(r, "Unable to delete message", false, false);
    if (!client)
        return;
    // Refers to the request's string, not the message's, so it can still be used for the reply
    // after the message has been freed.
    const std::string& ref = r.Fields.MessageRef;
    if (ref.empty()) {
        Fail(r, TVPFailReason::BadMessage, "COMMS",
             "Unable to delete message. Unable to get event info. Client " + Q(client->Name) + ".");
        return;
    }
    TVoiceMessageList& messages = e_.db_.VoiceMessages;
    TVoiceMessage* message = messages.ByKey(ref);
    if (!message) {
        Fail(r, TVPFailReason::BadMessage, "COMMS",
             "Unable to delete message. Invalid message ID. Message ID " + Q(ref) + ", Client " +
                 Q(client->Name) + ".");
        return;
    }
    // The database goes first: if it refuses, the list, the ports and the scripts are still as
    // they were.
    if (!e_.db_.DeleteMessage(ref)) {
        Fail(r, TVPFailReason::BadMessage, "DB", "Unable to delete message. Client " + Q(client->Name) + ".");
        return;
    }
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    TVoicePortList& ports = e_.db_.VoicePorts;
    for (int i = 0; i < ports.Count(); ++i)
        if (ports.Port(i)->VoiceObject == message)
            ports.Port(i)->ClearVoiceObject();
    // Scripts' boxes point at their messages.
    for (int i = 0; i < e_.db_.Scripts.Count(); ++i)
        e_.db_.Scripts.Item(i)->ForgetMessage(message);
    // Nothing may use message after this line.
    messages.Free(messages.Find(ref));
    r.Server.VPSendReference(r.ClientID, r.InvokeID, TVPReplyCode::MessageDeleted, ref);
    ClientTrace(r, "Delete message");
}

// Resolves the stored message into phrase files on the port's play list: start phrase, an optional
// value, then an optional end phrase. It starts no playback itself but leaves an event for the
// scripts, and it sends no confirmation of its own. A failure on the way is reported to the client
// and ends the request before the event is added.
void TVPRequests::RQ_PlayMessage(TRequest& r) {
    TClient* client = Client(r, "Unable to play message", false, true);
    if (!client)
        return;
    const TVPRequest& f = r.Fields;
    // The last text is a callable because it names the port, which is not known until the lookup
    // has found it.
    TVPort* port =
        RequestPort(r, !f.MessageRef.empty(), TVPFailReason::General,
                    "Unable to play message. Unable to get port information.",
                    "Unable to play message. Port device " + Q(f.PortDevice) + " not allocated to client " +
                        Q(client->Name) + ".",
                    [&](const TVPort& p) {
                        return "Unable to play message. " + ClientPort(*client, p) + " has no active call";
                    });
    if (!port)
        return;
    const std::string where = ClientPort(*client, *port);
    const std::string device = ", Device " + Q(port->PortID) + ",";
    const std::string client_ = "Client: " + platform::logEscape(client->Name);
    const std::string trans = "TransNo: " + std::to_string(r.InvokeID);
    const std::string portNo = "Port: " + platform::logEscape(port->PortNo);
    const std::string call = TraceFields({"Call: " + platform::logEscape(CallIdOf(*port))});
    // Traced ahead of the message checks, so a request refused below still shows the reference and
    // data it came with.
    e_.Trace(&TProcessThread::commsTrace_,
             TraceFields({"COMMS", "DT: " + platform::logTimeStamp(),
                          "Play message ID: " + platform::logEscape(f.MessageRef),
                          "Message data: " + std::to_string(f.MessageData), client_, trans, portNo}) +
                 device + call + ".");
    TVoiceMessage* message = e_.db_.VoiceMessages.ByKey(f.MessageRef);
    if (!message) {
        Fail(r, TVPFailReason::BadMessage, "COMMS",
             "Unable to play message. Message ID " + Q(f.MessageRef) + " not found. " + where);
        return;
    }
    // The stored type is checked again here, since it comes from the message list and not from
    // this request.
    if (!ValidMessageType(message->MessageType)) {
        Fail(r, TVPFailReason::BadMessageType, "COMMS",
             "Unable to play message. Invalid message type \"" + std::to_string(message->MessageType) +
                 "\". " + where);
        return;
    }
    // Types 2 and 3 speak MessageData as a number, so it must be at least 1. Type 1 ignores it,
    // and any value passes.
    if (message->MessageType != 1 && f.MessageData <= 0) {
        Fail(r, TVPFailReason::BadMessageData, "COMMS",
             "Unable to play message. Invalid message data \"" + std::to_string(f.MessageData) + "\". " +
                 where);
        return;
    }
    const std::string callTail = ", Call " + Q(CallIdOf(*port)) + ".";
    // Dropped before the first phrase is added, or files of an earlier message would play ahead of
    // this one.
    port->PlayList.clear();
    std::vector<TPart> parts;
    // The phrase's file joins the play list; false (and the failure sent) when there is none.
    const auto add = [&](const TPhrase* phrase, const char* label, TVPFailReason reason,
                         const std::string& text) {
        std::error_code why;
        // An unknown phrase and an unreachable file both end up as nullopt; the branch below tells
        // them apart by whether phrase is null.
        const auto file = phrase ? PhraseFile(*phrase, e_.settings_, why) : std::nullopt;
        if (!file) {
            // A phrase that is known but whose file cannot be reached is not "not found".
            if (phrase) {
                e_.LogStoreFault("TProcessThread.RQ_PlayMessage",
                                 "Unable to play message " + Q(message->UniqueRef) + ": phrase " +
                                     Q(phrase->UniqueRef) + ": " +
                                     PhraseFileFault(*phrase, e_.settings_, why) + ".");
                // Sent directly rather than through Fail, whose text here would say "not found";
                // the line above has already logged the real cause.
                r.Server.VPSendFailure(r.ClientID, r.InvokeID, reason);
            } else {
                Fail(r, reason, "COMMS", text);
            }
            return false;
        }
        // Files are played in the order they are added, so the order of the add calls below is the
        // order the caller hears.
        port->PlayList.push_back(file->string());
        parts.push_back({label, file->string()});
        return true;
    };
    // add has already answered the client when it gives false, so here and below a bare return is
    // enough; another Fail would send a second failure.
    if (!add(e_.db_.Phrases.ByRef(message->StartPhraseRef), "StartPhrase: ", TVPFailReason::BadPhrase,
             "Unable to play message. Start phrase ID " + Q(message->StartPhraseRef) + " not found. " +
                 where + callTail))
        return;
    // MessageData is the position itself: 3 looks up the system phrase "3rd".
    if (message->MessageType == 2) {
        const std::string name = QueuePositionName(f.MessageData);
        if (!add(SystemPhrase(name), "Queue Position ValuePhrase: ", TVPFailReason::PhraseMissing,
                 "Unable to play message. Queue position value " + Q(name) + " not found. " + where +
                     callTail))
            return;
    } else if (message->MessageType == 3) {
        // MessageData is in seconds here. 200 gives the phrase "3" and 20 gives "1", because true
        // raises anything under a minute to 1, so the caller does not hear a zero.
        const int32_t minutes = EstimatedMinutes(f.MessageData, true);
        const std::string name = std::to_string(minutes);
        if (!add(SystemPhrase(name), "EAT ValuePhrase: ", TVPFailReason::PhraseMissing,
                 "Unable to play message. Estimated answer time value " + Q(name) + " not found. Client " +
                     Q(client->Name) + ", Port " + Q(port->PortNo) + ", Device" + Q(port->PortID) + callTail))
            return;
        // With this setting off the number is played alone. With it on, the unit follows as a
        // second phrase: "Minute" for 1 and "Minutes" for the rest.
        if (e_.settings_.IncludeEATSystemPhrases) {
            const std::string word = minutes == 1 ? "Minute" : "Minutes";
            if (!add(SystemPhrase(word), "EAT MinutePhrase: ", TVPFailReason::PhraseMissing,
                     "Unable to play message. Estimated answer time " + Q(word) + " not found. " + where +
                         callTail))
                return;
        }
    }
    // The test for an empty reference comes first and short-circuits, so a message without an end
    // phrase does not reach add and is not refused.
    if (!message->EndPhraseRef.empty() &&
        !add(e_.db_.Phrases.ByRef(message->EndPhraseRef), "EndPhrase: ", TVPFailReason::PhraseMissing,
             "Unable to play message. End phrase ID " + Q(message->EndPhraseRef) + " not founc. " + where +
                 callTail))
        return;
    // The port changes over once all phrases are found, so a failed lookup leaves its previous
    // voice object in place. VoiceObject does not own the message; RQ_DeleteMessage clears it
    // before freeing.
    port->ClearVoiceObject();
    port->VoiceObject = message;
    // Kept on the port because playback happens after this request has ended, when r can no longer
    // tell who asked.
    port->InvokeIDs.PlayMessage = r.InvokeID;
    port->InvokeIDs.ClientID = r.ClientID;
    // Comes after the play list, the voice object and the IDs are set, so whoever handles the
    // event finds the port complete.
    e_.Scripts()->AddPlayMessageEvent(*port);
    std::string line = TraceFields({"VOICE", "Play message ID: " + platform::logEscape(message->UniqueRef),
                                    client_, trans, portNo}) +
                       device + call;
    for (const TPart& p : parts)
        line += "," + TraceFields({p.Label + platform::logEscape(p.File)});
    e_.Trace(&TProcessThread::voiceTrace_, line);
}

// Stops the port's playback at once through the host, and confirms when that reports no error.
void TVPRequests::RQ_StopMessage(TRequest& r) {
    TClient* client = Client(r, "Unable to stop message", false, true);
    if (!client)
        return;
    // One text serves two cases, a port that cannot be found and one that is not the client's, so
    // it is passed twice below.
    const std::string notFound = "Unable to stop message. Port device " + Q(r.Fields.PortDevice) +
                                 " not found. Client " + Q(client->Name) + ".";
    TVPort* port =
        RequestPort(r, true, TVPFailReason::BadPortDevice, notFound, notFound, [&](const TVPort& p) {
            return "Unable to stop message. No Active call. Port " + Q(p.PortNo) + ", Device " + Q(p.PortID) +
                   " not found. Client " + Q(client->Name) + ".";
        });
    if (!port)
        return;
    // Set before StopPlay, so code that runs during the stop finds this request's number in the
    // field and not that of the play. ClientID is left alone.
    port->InvokeIDs.PlayMessage = r.InvokeID;
    // Zero means success; any other value is an error number that ErrorText puts into words.
    if (const int32_t error = Host().StopPlay(*port)) {
        Fail(r, TVPFailReason::General, "VOICE",
             "Unable to stop message. " + ErrorText(error) + ". Client " + Q(client->Name) + ", Port " +
                 Q(port->PortNo) + ", Device " + Q(port->PortID) + ", Call " + Q(CallIdOf(*port)) + ".");
        return;
    }
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    CallTrace(r, *port, "Stop message");
}

// Plays a message described by the request's fields, without looking for it in VoiceMessages.
// Unlike RQ_PlayMessage it fills the voice layer's play list through VoiceOp, starts it before
// returning and confirms it here, so voice errors reach the client as the answer to this request.
void TVPRequests::RQ_PlayTestMessage(TRequest& r) {
    TClient* client = Client(r, "Unable to play test message", false, false);
    if (!client)
        return;
    const TVPRequest& f = r.Fields;
    TVPort* port = RequestPort(
        r, true, TVPFailReason::General,
        "Unable to play test message. Unable to get event info. Client " + Q(client->Name) + ".",
        "Unable to play test message. Port not allocated to client. Client " + Q(client->Name) +
            ", Port device " + Q(f.PortDevice) + ".",
        [&](const TVPort& p) {
            return "Unable to play test message. Port has no active call. " + ClientPort(*client, p);
        });
    if (!port)
        return;
    const std::string where = ClientPort(*client, *port);
    const std::string tail = ". " + where + ", CallID " + Q(CallIdOf(*port)) + ".";
    const std::string startTail =
        ". Start phraseID " + Q(f.StartPhraseRef) + ", " + where + ", CallID " + Q(CallIdOf(*port)) + ".";
    if (!ValidMessageType(f.MessageType)) {
        Fail(r, TVPFailReason::BadMessageType, "COMMS",
             "Unable to play test message. Invalid message type: \"" + std::to_string(f.MessageType) + "\"" +
                 tail);
        return;
    }
    if (f.MessageType != 1 && f.MessageData <= 0) {
        Fail(r, TVPFailReason::BadMessageData, "COMMS",
             "Unable to play test message. Invalid data: \"" + std::to_string(f.MessageData) + "\"" + tail);
        return;
    }
    // Opens an empty list for the AddPlayList calls to fill. It waits until type and data have
    // passed, so a request refused for those leaves the port's current list alone.
    if (const int32_t error = Host().VoiceOp(*port, TVoiceOp::NewPlayList)) {
        Fail(r, TVPFailReason::PhraseMissing, "VOICE",
             "Unable to play test message. Unable to start new playlist: " + ErrorText(error) + tail);
        return;
    }
    std::vector<TPart> parts;
    // The phrase's file joins the voice layer's play list; false (and the failure sent) otherwise.
    const auto add = [&](const TPhrase* phrase, const char* label, const std::string& missing) {
        std::error_code why;
        const auto file = phrase ? PhraseFile(*phrase, e_.settings_, why) : std::nullopt;
        if (!file) {
            if (phrase) {
                e_.LogStoreFault("TProcessThread.RQ_PlayTestMessage",
                                 "Unable to play test message: phrase " + Q(phrase->UniqueRef) + ": " +
                                     PhraseFileFault(*phrase, e_.settings_, why) + ".");
                r.Server.VPSendFailure(r.ClientID, r.InvokeID, TVPFailReason::PhraseMissing);
            } else {
                Fail(r, TVPFailReason::PhraseMissing, "COMMS", missing);
            }
            return false;
        }
        // A second way to fail that RQ_PlayMessage lacks: the file was found but the voice layer
        // refused it. That is answered with General and not PhraseMissing.
        if (const int32_t error = Host().VoiceOp(*port, TVoiceOp::AddPlayList, file->string())) {
            Fail(r, TVPFailReason::General, "VOICE",
                 "Unable to play test message. Unable to add phrase to playlist: " + ErrorText(error) +
                     startTail);
            return false;
        }
        // Recorded after the voice layer has taken the file, so the trace lists what is really on
        // the play list.
        parts.push_back({label, file->string()});
        return true;
    };
    if (!add(e_.db_.Phrases.ByRef(f.StartPhraseRef),
             "StartPhrase: ", "Unable to play test message. Start phrase ID not found" + startTail))
        return;
    if (f.MessageType == 2) {
        const std::string name = QueuePositionName(f.MessageData);
        if (!add(SystemPhrase(name), "Queue Position Phrase: ",
                 "Unable to play test message. Unable to find queue position phrase: " + Q(name) + startTail))
            return;
    } else if (f.MessageType == 3) {
        // With false, a wait under a minute stays 0: 45 seconds looks up "0" and then "Minutes",
        // where RQ_PlayMessage would use "1" and "Minute". From 60 seconds on both give the same
        // phrases.
        const int32_t minutes = EstimatedMinutes(f.MessageData, false);
        const std::string name = std::to_string(minutes);
        if (!add(SystemPhrase(name), "EAT Phrase: ",
                 "Unable to play test message. Unable to find estimated answer time value phrase: " +
                     Q(name) + startTail))
            return;
        if (e_.settings_.IncludeEATSystemPhrases) {
            const std::string word = minutes == 1 ? "Minute" : "Minutes";
            if (!add(SystemPhrase(word), "EAT Minute Phrase: ",
                     "Unable to play test message. Unable to find estimated answer time phrase: " + Q(word) +
                         startTail))
                return;
        }
    }
    if (!f.EndPhraseRef.empty() &&
        !add(e_.db_.Phrases.ByRef(f.EndPhraseRef), "EndPhrase: ",
             "Unable to play test message. Unable to find end phrase. Start phrase ID " +
                 Q(f.StartPhraseRef) + ", End phrase ID" + platform::logEscape(f.EndPhraseRef) + "\", " +
                 where + ", CallID " + Q(CallIdOf(*port)) + "."))
        return;
    // Comes before the next line, because VoiceObject may still point at the previous test
    // message, which the assignment destroys.
    port->ClearVoiceObject();
    port->TestMessage = std::make_unique<TVoiceMessage>();
    port->TestMessage->UniqueRef = kTestMessageRef;
    port->TestMessage->New = true;
    port->TestMessage->MessageType = f.MessageType;
    port->TestMessage->StartPhraseRef = f.StartPhraseRef;
    port->TestMessage->EndPhraseRef = f.EndPhraseRef;
    // The port owns the test message through TestMessage and VoiceObject merely points into it, so
    // the two must be changed together.
    port->VoiceObject = port->TestMessage.get();
    port->InvokeIDs.PlayMessage = r.InvokeID;
    port->InvokeIDs.ClientID = r.ClientID;
    // Started last, with the voice object and IDs already on the port, so anything that reacts to
    // the playback sees this request's data.
    if (const int32_t error = Host().VoiceOp(*port, TVoiceOp::PlayList)) {
        Fail(r, TVPFailReason::General, "VOICE",
             "Unable to play test message. Unable to play phrase: " + ErrorText(error) + startTail);
        return;
    }
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    const std::string client_ = "Client: " + platform::logEscape(client->Name);
    const std::string trans = "TransNo: " + std::to_string(r.InvokeID);
    std::string line = TraceFields({"VOICE", "Play test message", client_, trans,
                                    "Port: " + platform::logEscape(port->PortNo)}) +
                       ", Device " + Q(port->PortID) + "," +
                       TraceFields({"Call: " + platform::logEscape(CallIdOf(*port))});
    for (const TPart& p : parts)
        line += "," + TraceFields({p.Label + platform::logEscape(p.File)});
    e_.Trace(&TProcessThread::voiceTrace_, line);
    // The voice trace above lists the files played; this line records the request itself for the
    // communications trace.
    Comms({"COMMS", "Play Test Message", client_, trans, "Port: " + platform::logEscape(port->PortNo),
           "Device: " + platform::logEscape(port->PortID),
           "CallID: " + platform::logEscape(CallIdOf(*port))});
}

} // namespace voiceserver
