// The phrase requests: list, load, clear, play, stop, record, store and delete. Recording goes on
// in the port's voice events (port_voice_events.cpp) once the prompt has played.
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/paths.h"
#include "serverlink/trace_log.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/data/voice_database.h"
#include "voiceserver/engine/engine.h"
#include "voiceserver/engine/engine_scripts.h"
#include "voiceserver/engine/port_call_events.h"
#include "vp_request_parts.h"

namespace voiceserver {

using voice::CTVError;

TVPort* TVPRequests::PhrasePort(TRequest& r, const char* op,
                                const std::function<std::string(const TVPort&)>& noCall) {
    const std::string name = Q(r.Client->Name);
    return RequestPort(r, true, TVPFailReason::BadPortDevice,
                       std::string("Unable to ") + op + " phrase. Unable to get port ID. Client " + name +
                           ".",
                       std::string("Unable to ") + op + " phrase. Port not allocated to client. Client " +
                           name + ", Port device " + Q(r.Fields.PortDevice) + ".",
                       noCall);
}

void TVPRequests::RQ_GetPhrases(TRequest& r) {
    TClient* client = Client(r, "Unable to get phrases", false, false);
    if (!client)
        return;
    for (const TCustomPhraseList* part : {&e_.db_.Phrases.UserPart, &e_.db_.Phrases.SystemPart})
        for (int i = 0; i < part->Count(); ++i)
            r.Server.VPSendPhrase(r.ClientID, r.InvokeID, part->Phrase(i)->UniqueRef,
                                  part->Phrase(i)->Description);
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    ClientTrace(r, "Get Phrases");
}

void TVPRequests::RQ_LoadPhrase(TRequest& r) {
    TClient* client = Client(r, "Unable to load phrase", false, true);
    if (!client)
        return;
    const std::string& ref = r.Fields.PhraseRef;
    const std::string name = Q(client->Name);
    TVPort* port = RequestPort(r, !ref.empty(), TVPFailReason::General,
                               "Unable to load phrase. Unable to get event info. Client " + name + ".",
                               "Unable to load phrase. Port device " + Q(r.Fields.PortDevice) +
                                   " not allocated to client. Client " + name + ".",
                               [&](const TVPort& p) {
                                   return "Unable to load phrase. Port " + Q(p.PortNo) + ", Device " +
                                          Q(p.PortID) + " has no active call. Client " + name + ".";
                               });
    if (!port)
        return;
    TPhrase* phrase = e_.db_.Phrases.ByRef(ref);
    if (!phrase) {
        Fail(r, TVPFailReason::BadPhrase, "COMMS",
             "Unable to load phrase. Phrase ID " + Q(ref) + " not found. " + ClientPort(*client, *port) +
                 ".");
        return;
    }
    port->ClearVoiceObject();
    port->VoiceObject = phrase;
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    CallTrace(r, *port, "Loaded phrase: " + platform::logEscape(ref));
}

void TVPRequests::RQ_ClearPhrase(TRequest& r) {
    TClient* client = Client(r, "Unable to clear phrase", false, true);
    if (!client)
        return;
    const auto at = [&](const TVPort& p) {
        return "Port: " + Q(p.PortNo) + ", Device " + Q(p.PortID) + ", Client " + Q(client->Name) + ".";
    };
    TVPort* port = RequestPort(
        r, true, TVPFailReason::BadPortDevice,
        "Unable to clear phrase. Unable to get clear phrase event info. Client " + Q(client->Name) + ".",
        "Unable to clear phrase. Port not allocated to client. Port Device " + Q(r.Fields.PortDevice) +
            ", Client " + Q(client->Name) + ".",
        [&](const TVPort& p) { return "Unable to clear phrase. Port has no active call. " + at(p); });
    if (!port)
        return;
    const std::string where = at(*port);
    if (port->VoiceState != TVoiceState::vsIdle) {
        Fail(r, TVPFailReason::PortNotIdle, "COMMS",
             std::string("Unable to clear phrase. Port is in the wrong state: \"") +
                 VoiceStateName(port->VoiceState) + "\". " + where);
        return;
    }
    if (!dynamic_cast<TPhrase*>(port->VoiceObject)) {
        Fail(r, TVPFailReason::NoPortPhrase, "COMMS", "Unable to clear phrase. Port has no phrase. " + where);
        return;
    }
    port->ClearVoiceObject();
    port->NextVoiceState = TNextVoiceState::nvsIdle;
    port->PortState = TPortState::psIdle;
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    CallTrace(r, *port, "Cleared phrase");
}

void TVPRequests::RQ_PlayPhrase(TRequest& r) {
    TClient* client = Client(r, "Unable to play phrase", false, false);
    if (!client)
        return;
    TVPort* port = PhrasePort(r, "play", [&](const TVPort& p) {
        return "Unable to play phrase. Port has no active call. Client " + Q(client->Name) + ", Port " +
               Q(p.PortNo) + ", Device : " + Q(p.PortID);
    });
    if (!port)
        return;
    port->InvokeIDs.PlayPhrase = r.InvokeID;
    port->InvokeIDs.ClientID = r.ClientID;
    const std::string tail = ". " + ClientPort(*client, *port) + ", CallID " + Q(CallIdOf(*port)) + ".";
    if (port->PortState == TPortState::psRecording) {
        if (const int32_t error = Host().VoiceOp(*port, TVoiceOp::Playback)) {
            Fail(r, TVPFailReason::General, "VOICE",
                 "Unable to play phrase. Unable to playback recorded phrase " + ErrorText(error) + tail);
            return;
        }
    } else {
        const auto* phrase = dynamic_cast<const TPhrase*>(port->VoiceObject);
        if (!phrase) {
            e_.LogException("TProcessThread.RQ_PlayPhrase", "The port holds no phrase.");
            r.Server.VPSendFailure(r.ClientID, r.InvokeID, TVPFailReason::General);
            return;
        }
        std::error_code why;
        const auto file = PhraseFile(*phrase, e_.settings_, why);
        if (!file) {
            e_.LogStoreFault("TProcessThread.RQ_PlayPhrase",
                             "Unable to play phrase " + Q(phrase->UniqueRef) + ": " +
                                 PhraseFileFault(*phrase, e_.settings_, why) + ".");
            r.Server.VPSendFailure(r.ClientID, r.InvokeID, TVPFailReason::General);
            return;
        }
        if (const int32_t error = Host().PlayFile(*port, file->string())) {
            Fail(r, TVPFailReason::General, "VOICE", "Unable to play phrase: " + ErrorText(error) + tail);
            return;
        }
    }
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    CallTrace(r, *port, "Played phrase");
}

void TVPRequests::RQ_StopPhrase(TRequest& r) {
    TClient* client = Client(r, "Unable to stop phrase", false, false);
    if (!client)
        return;
    TVPort* port = PhrasePort(r, "stop", [&](const TVPort& p) {
        return "Unable to stop phrase. Port has no active call. " + ClientPort(*client, p);
    });
    if (!port)
        return;
    port->InvokeIDs.StopPhrase = r.InvokeID;
    if (const int32_t error = Host().StopPlay(*port)) {
        Fail(r, TVPFailReason::General, "VOICE",
             "Unable to stop phrase: " + ErrorText(error) + ". " + ClientPort(*client, *port) + ", CallID " +
                 Q(CallIdOf(*port)) + ".");
        return;
    }
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    CallTrace(r, *port, "Stopped phrase");
}

void TVPRequests::RQ_RecordPhrase(TRequest& r) {
    TClient* client = Client(r, "Unable to record phrase", false, false);
    if (!client)
        return;
    TVPort* port = PhrasePort(r, "record", [&](const TVPort& p) {
        return "Unable to record phrase. Port has no active call. " + ClientPort(*client, p);
    });
    if (!port)
        return;
    port->PortState = TPortState::psRecording;
    port->VoiceState = TVoiceState::vsIdle;
    port->NextVoiceState = TNextVoiceState::nvsRecord;
    port->InvokeIDs.RecordPhrase = r.InvokeID;
    port->InvokeIDs.ClientID = r.ClientID;
    if (!port->DigitsMonitored) {
        if (const int32_t error = Host().MonitorDigits(*port))
            e_.LogLayerError("CTDIGIT", "Unable to monitor digits " + ErrorText(error) + ". Port " +
                                            Q(port->PortNo) + ", Device " + Q(port->PortID) + ", CallID " +
                                            Q(CallIdOf(*port)) + ", Client: " + Q(client->Name) + ".");
        else
            port->DigitsMonitored = true;
    }
    const std::string prompt =
        platform::normalisePath(e_.settings_.DefaultPhrasesLocation + "StopRcrd.wav").string();
    if (const int32_t error = Host().PlayFile(*port, prompt)) {
        port->PortState = TPortState::psIdle;
        Fail(r, TVPFailReason::General, "VOICE",
             "Unable to record phrase. Unable to play stop digit message: " + ErrorText(error) + ". " +
                 ClientPort(*client, *port) + ", CallID " + Q(CallIdOf(*port)) + ".");
        return;
    }
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    CallTrace(r, *port, "Record phrase");
}

void TVPRequests::RQ_StorePhrase(TRequest& r) {
    TClient* client = Client(r, "Unable to store phrase", false, false);
    if (!client)
        return;
    // No active call is needed: a store without a recording describes the loaded phrase.
    TVPort* port =
        RequestPort(r, true, TVPFailReason::General,
                    "Unable to store phrase. Unable to get event info. Client " + Q(client->Name) + ".",
                    "Unable to store phrase. Port not allocated to client. Client " + Q(client->Name) +
                        ", Port device " + Q(r.Fields.PortDevice) + ".",
                    {});
    if (!port)
        return;
    const std::string where = ClientPort(*client, *port);
    const bool recording = port->PortState == TPortState::psRecording;
    TPhrase* phrase = dynamic_cast<TPhrase*>(port->VoiceObject);
    // A store that has neither a phrase to describe nor a recording to save would leave a phrase
    // without a wave file.
    if (port->VoiceObject ? !phrase : !recording) {
        Fail(r, TVPFailReason::NoPortPhrase, "COMMS",
             "Unable to store phrase. Port has no valid phrase. " + where);
        return;
    }
    std::unique_ptr<TPhrase> made;
    if (!phrase) {
        std::string ref;
        e_.db_.GetUniqueRef(static_cast<int32_t>(TUniqueRefKind::Phrase), ref);
        if (ref.size() <= 3) {
            Fail(r, TVPFailReason::General, "DB", "Unable to store phrase. " + where);
            return;
        }
        made = std::make_unique<TPhrase>();
        made->UniqueRef = ref;
        made->Kind = TPhraseKind::User;
        made->Path = ref.substr(3) + ".wav";
        made->New = true;
        phrase = made.get();
    }
    phrase->Description = r.Fields.Description.substr(0, kVPDescriptionLen);
    if (recording) {
        std::error_code fault;
        const auto file = PhraseFile(*phrase, e_.settings_, fault);
        const int32_t error = file ? Host().VoiceOp(*port, TVoiceOp::Store, file->string())
                                   : static_cast<int32_t>(CTVError::CTVERROR_UNKNOWN);
        // A recording whose file could not be written is lost: said where an administrator looks.
        const std::string why = !file       ? PhraseFileFault(*phrase, e_.settings_, fault)
                                : e_.voice_ ? platform::logEscape(e_.voice_->TakeStoreFault())
                                            : std::string();
        if (!why.empty())
            e_.LogStoreFault("TProcessThread.RQ_StorePhrase", "Unable to store the recording of phrase " +
                                                                  Q(phrase->UniqueRef) + ": " + why + ".");
        if (error) {
            Fail(r, TVPFailReason::General, "VOICE",
                 "Unable to store phrase: " + ErrorText(error) + ". " + where);
            return;
        }
    }
    // A new phrase joins the list once its recording is saved.
    if (made)
        e_.db_.Phrases.AddUserPhrase(std::move(made));
    if (!e_.db_.UpdatePhrase(*phrase)) {
        Fail(r, TVPFailReason::General, "DB", "Unable to store phrase. " + where);
        return;
    }
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    r.Server.VPSendPortEvent(r.ClientID, r.InvokeID, TVPReplyCode::PhraseStored, port->PortID,
                             phrase->UniqueRef);
    port->PortState = TPortState::psIdle;
    CallTrace(r, *port, "Store phrase: " + platform::logEscape(phrase->UniqueRef));
}

void TVPRequests::RQ_DeletePhrase(TRequest& r) {
    TClient* client = Client(r, "Unable to delete phrase", false, false);
    if (!client)
        return;
    const std::string& ref = r.Fields.PhraseRef;
    if (ref.empty()) {
        Fail(r, TVPFailReason::BadPhrase, "COMMS",
             "Unable to delete phrase. Unable to get event info. Client " + Q(client->Name) + ".");
        return;
    }
    TCustomPhraseList& users = e_.db_.Phrases.UserPart;
    const int at = users.Find(ref);
    if (at < 0) {
        Fail(r, TVPFailReason::BadPhrase, "COMMS",
             "Unable to delete phrase. Invalid phrase ID. Phrase ID " + Q(ref) + ", Client " +
                 Q(client->Name) + ".");
        return;
    }
    TPhrase* phrase = users.Phrase(at);
    if (!e_.db_.DeleteUserPhrase(ref)) {
        Fail(r, TVPFailReason::BadPhrase, "DB",
             "Unable to delete phrase. Phrase ID " + Q(ref) + ", Client " + Q(client->Name) + ".");
        return;
    }
    // Only a file of the phrases folder is removed, whatever the row's file name says.
    if (const auto file = PhraseFile(*phrase, e_.settings_)) {
        std::error_code ec;
        std::filesystem::remove(*file, ec);
    } else {
        e_.LogLayerError("COMMS", "Delete phrase. File name outside the phrases folder: " + Q(phrase->Path) +
                                      ", Phrase ID " + Q(ref) + ".");
    }
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    TVoicePortList& ports = e_.db_.VoicePorts;
    for (int i = 0; i < ports.Count(); ++i)
        if (ports.Port(i)->VoiceObject == phrase)
            ports.Port(i)->ClearVoiceObject();
    users.Delete(users.Find(ref));
    r.Server.VPSendReference(r.ClientID, r.InvokeID, TVPReplyCode::PhraseDeleted, ref);
    ClientTrace(r, "Delete phrase");
}

} // namespace voiceserver
