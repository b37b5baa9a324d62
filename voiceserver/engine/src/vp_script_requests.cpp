// The script requests: allocate a reference, name the scripts folder, store, delete and list
// scripts, and start or stop one on a port's call (the run itself is TScriptEngine's).
//
// A script's file is always "<Scripts Location>/<number>.scp" (ScriptFilePath); a reference
// whose number is no plain file name is refused when the request comes in, before any list entry,
// row or file is touched.
#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/kill_point.h"
#include "platform/paths.h"
#include "serverlink/trace_log.h"
#include "voiceserver/common/general_procedures.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/data/voice_database.h"
#include "voiceserver/engine/engine.h"
#include "voiceserver/engine/engine_scripts.h"
#include "voiceserver/engine/port_call_events.h"
#include "vp_request_parts.h"

namespace voiceserver {

using voice::CTVError;

// Only hands out a number: no list entry, row or file is made here, so the script first exists
// when a later store request names this reference.
void TVPRequests::RQ_ScriptIDAllocation(TRequest& r) {
    TClient* client = Client(r, "Unable to process script ID allocation", false, false);
    if (!client)
        return;
    std::string ref;
    e_.db_.GetUniqueRef(static_cast<int32_t>(TUniqueRefKind::Script), ref);
    // The reference starts empty and the call's result is not looked at, so a string that is still
    // empty is the sign that no ID could be had.
    if (ref.empty()) {
        Fail(r, TVPFailReason::General, "COMMS",
             "Unable to process script ID allocation. Unable to get next unique ID. Client " +
                 Q(client->Name) + ".");
        return;
    }
    r.Server.VPSendReference(r.ClientID, r.InvokeID, TVPReplyCode::ScriptRef, ref);
    ClientTrace(r, "Script ID Allocation");
}

void TVPRequests::RQ_GetScriptDirectory(TRequest& r) {
    TClient* client = Client(r, "Unable to get script directory", false, false);
    if (!client)
        return;
    // The reply carries at most kVPDirectoryLen characters, so a longer folder reaches the client
    // cut short. The server's own file access uses the full setting.
    r.Server.VPSendScriptDirectory(r.ClientID, r.InvokeID,
                                   e_.settings_.ScriptsLocation.substr(0, kVPDirectoryLen));
    ClientTrace(r, "Get Script Directory");
}

// Creates a script or rewrites one, depending on whether the list already knows the reference. The
// steps run file, row, list entry, replies, and each failure returns before the next step begins.
// Success sends two replies under the same invoke ID: the confirmation, then the reference with
// ScriptStored.
void TVPRequests::RQ_StoreScript(TRequest& r) {
    platform::killPoint("entry", "StoreScript");
    TClient* client = Client(r, "Unable to store script", false, false);
    if (!client)
        return;
    const std::string& ref = r.Fields.ScriptRef;
    if (ref.empty()) {
        Fail(r, TVPFailReason::General, "COMMS",
             "Unable to store script. Unable to get event info. Client " + Q(client->Name) + ".");
        return;
    }
    if (!UsableScriptRef(ref)) {
        Fail(r, TVPFailReason::General, "COMMS",
             "Unable to store script. Invalid script ID " + Q(ref) + ". Client " + Q(client->Name) + ".");
        return;
    }
    TScriptsList& scripts = e_.db_.Scripts;
    TScript* script = scripts.ByKey(ref);
    // Filled only for a new script, so it doubles as the flag for one further down. Until the list
    // takes it over it owns the object, and an early return frees it. For a rewrite it stays null
    // and the script pointer refers to the list's own entry.
    std::unique_ptr<TScript> made;
    if (!script) {
        made = std::make_unique<TScript>(&e_.db_.ScriptSources);
        made->SetScriptUniqueRef(ref);
        made->New = true;
        script = made.get();
    }
    // The file before its row, as every store: a kill in between leaves a file that no row names,
    // which the next start removes, and never a row without its file. A rewrite replaces the file
    // whole, so a kill leaves the old script or the new.
    const std::string file = ScriptFilePath(e_.settings_.ScriptsLocation, script->Number);
    platform::killPoint("file", "StoreScript");
    if (!WriteScriptFile(file, r.Fields.ScriptLines)) {
        // Taken before anything else runs, because building the log text below may itself change
        // errno.
        const int why = errno;
        // An empty path means that no file name could be formed, so nothing was opened and errno
        // would say nothing useful; the path's own fault text is logged instead. The client is
        // told only General, and the details stay in the log.
        e_.LogStoreFault("TProcessThread.RQ_StoreScript",
                         "Unable to write the script file of " + Q(ref) + ": " +
                             (file.empty() ? ScriptFilePathFault(e_.settings_.ScriptsLocation, script->Number)
                                           : "cannot write " + platform::logEscape(file) + ": " +
                                                 platform::openFaultText(why)) +
                             ".");
        r.Server.VPSendFailure(r.ClientID, r.InvokeID, TVPFailReason::General);
        return;
    }
    // The next play reads the new file.
    script->Loaded = false;
    // Kept because a rewrite changes the live list entry before the row is saved. If the update
    // fails, the old text goes back, so the list does not show a description that the database
    // refused.
    const std::string description = script->Description;
    script->Description = r.Fields.Description.substr(0, kVPDescriptionLen);
    if (!e_.db_.UpdateScript(*script)) {
        script->Description = description;
        // Only a new script's file is removed again. After a failed rewrite the row still names
        // the file, and removing it would leave a row without one. The error_code form keeps a
        // failed removal from throwing, so the failure reply below is still sent.
        if (made) {
            std::error_code ec;
            std::filesystem::remove(file, ec);
        }
        Fail(r, TVPFailReason::General, "DB",
             "Unable to store script. Client " + Q(client->Name) + ", Script ID " + Q(ref));
        return;
    }
    // The list takes ownership only once the row is saved, so a script whose store failed never
    // shows up in a listing, a play or a delete. A rewritten script is in the list already and
    // must not be added twice.
    if (made)
        scripts.Add(ref, std::move(made));
    platform::killPoint("reply", "StoreScript");
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    r.Server.VPSendReference(r.ClientID, r.InvokeID, TVPReplyCode::ScriptStored, ref);
    ClientTrace(r, "Store Script");
}

// Removes the row first, then the file, then the ports' pointers, and the list entry last. A kill
// after the row has gone leaves just a file without a row, the same leftover that a store may
// leave. The object must outlive the middle steps, since they still read its number and compare
// its address.
void TVPRequests::RQ_DeleteScript(TRequest& r) {
    TClient* client = Client(r, "Unable to delete script", false, false);
    if (!client)
        return;
    const std::string& ref = r.Fields.ScriptRef;
    if (ref.empty()) {
        Fail(r, TVPFailReason::BadScript, "COMMS",
             "Unable to delete script. Unable to get event info. Client " + Q(client->Name) + ".");
        return;
    }
    TScriptsList& scripts = e_.db_.Scripts;
    // A malformed reference and an unknown one both end up as null here and get the same BadScript
    // reply.
    TScript* script = UsableScriptRef(ref) ? scripts.ByKey(ref) : nullptr;
    if (!script) {
        Fail(r, TVPFailReason::BadScript, "COMMS",
             "Unable to delete script. Invalid script ID: " + Q(ref) + ". Client " + Q(client->Name) + ".");
        return;
    }
    // A port running the script holds its boxes: the script stays until that run is over.
    TVoicePortList& ports = e_.db_.VoicePorts;
    // The pointer alone does not mean in use: a port may still point at a script while in another
    // state. Such a port does not block the delete, and its pointers are cleared further down.
    for (int i = 0; i < ports.Count(); ++i)
        if (ports.Port(i)->Script == script && ports.Port(i)->PortState == TPortState::psPlayingScript) {
            Fail(r, TVPFailReason::BadScript, "COMMS",
                 "Unable to delete script. Script in use on Port " + Q(ports.Port(i)->PortNo) +
                     ". Script ID " + Q(ref) + ", Client " + Q(client->Name) + ".");
            return;
        }
    // If the row cannot be deleted, the file, the ports and the list entry are all left as they
    // were, and the script remains usable.
    if (!e_.db_.DeleteScript(ref)) {
        Fail(r, TVPFailReason::BadScript, "DB",
             "Unable to delete script. Scrip ID " + Q(ref) + ", Client " + Q(client->Name) + ".");
        return;
    }
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    if (const std::string file = ScriptFilePath(e_.settings_.ScriptsLocation, script->Number);
        !file.empty()) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    // Ports that are not playing may still point at this script and at one of its boxes. Both
    // pointers must go before the entry is freed, or they would dangle.
    for (int i = 0; i < ports.Count(); ++i)
        if (ports.Port(i)->Script == script) {
            ports.Port(i)->Script = nullptr;
            ports.Port(i)->CurrentBox = nullptr;
        }
    scripts.Free(scripts.Find(ref));
    // The reference belongs to the request and not to the script just freed, so it can still be
    // read here.
    r.Server.VPSendReference(r.ClientID, r.InvokeID, TVPReplyCode::ScriptDeleted, ref);
    ClientTrace(r, "Delete Script");
}

// Sends one message per script and then a confirmation, which marks the end of the list; with no
// scripts the confirmation is the whole answer. A file that cannot be read ends the listing with a
// failure, after the scripts before it have already been sent.
void TVPRequests::RQ_GetScripts(TRequest& r) {
    TClient* client = Client(r, "Unable to get scripts", false, false);
    if (!client)
        return;
    const TScriptsList& scripts = e_.db_.Scripts;
    const std::string& folder = e_.settings_.ScriptsLocation;
    for (int i = 0; i < scripts.Count(); ++i) {
        const TScript& script = *scripts.Item(i);
        std::vector<std::string> lines;
        // The text comes from the file on every request, whether or not the script is loaded for
        // playing.
        if (!ReadScriptFile(ScriptFilePath(folder, script.Number), lines)) {
            e_.LogException("TProcessThread.RQ_GetScripts",
                            "Unable to read the script file of " + Q(script.ScriptRef) + ".");
            r.Server.VPSendFailure(r.ClientID, r.InvokeID, TVPFailReason::General);
            return;
        }
        // Blank lines are dropped from the reply only, and the file keeps them: "A", "", "B" is
        // sent as two lines.
        std::erase_if(lines, [](const std::string& line) { return line.empty(); });
        r.Server.VPSendScript(r.ClientID, r.InvokeID, script.ScriptRef, script.Description,
                              folder.substr(0, kVPDirectoryLen), lines);
    }
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    ClientTrace(r, "Get Scripts");
}

// The checks run in a fixed order, port and call, idle voice, known script, loaded file, and the
// first that fails decides the reason sent. On success no reply is sent here; the invoke ID goes
// to StartScript with the port and the script.
void TVPRequests::RQ_PlayScript(TRequest& r) {
    TClient* client = Client(r, "Unable to play script", false, false);
    if (!client)
        return;
    const std::string& ref = r.Fields.ScriptRef;
    // An empty script reference is passed in as a failed precondition. The last text is a function
    // because it names the port, which is known only once the lookup has found it.
    TVPort* port =
        RequestPort(r, !ref.empty(), TVPFailReason::General,
                    "Unable to play script. Unable to get event info. Client " + Q(client->Name) + ".",
                    "Unable to play script. Port not allocated to client. Client " + Q(client->Name) +
                        ", Port device " + Q(r.Fields.PortDevice) + ".",
                    [&](const TVPort& p) {
                        return "Unable to play script. Port has no active call. " + ClientPort(*client, p);
                    });
    if (!port)
        return;
    const std::string where = ClientPort(*client, *port);
    const std::string tail = ". " + where + ", CallID " + Q(CallIdOf(*port)) + ".";
    if (port->VoiceState != TVoiceState::vsIdle) {
        Fail(r, TVPFailReason::PortNotIdle, "COMMS",
             std::string("Unable to play script. Port is not idle: \"") + VoiceStateName(port->VoiceState) +
                 "\"" + tail);
        return;
    }
    TScript* script = UsableScriptRef(ref) ? e_.db_.Scripts.ByKey(ref) : nullptr;
    if (!script) {
        Fail(r, TVPFailReason::BadScript, "COMMS",
             "Unable to play script. Invalid script ID. Script ID " + Q(ref) + tail);
        return;
    }
    // A script that is already loaded skips the file. Storing clears the flag, so the first play
    // after a store loads again.
    if (!script->Loaded && !script->LoadScriptFile()) {
        e_.LogStoreFault("TProcessThread.RQ_PlayScript",
                         "Unable to load the script file of " + Q(ref) + ": " + script->LoadFault + ".");
        Fail(r, TVPFailReason::ScriptNotLoaded, "COMMS",
             "Unable to play script. Problem loading script file. Script ID " + Q(ref) + tail);
        return;
    }
    // Set only after every check has passed, so a refused play leaves the port's client ID alone,
    // and before the start, so the run begins with the requesting client in place.
    port->InvokeIDs.ClientID = r.ClientID;
    e_.Scripts()->StartScript(*port, *script, r.InvokeID);
}

// Needs no script reference, since the port itself knows what it is playing; hence the fixed true
// passed to RequestPort.
void TVPRequests::RQ_StopScript(TRequest& r) {
    TClient* client = Client(r, "Unable to stop script", false, false);
    if (!client)
        return;
    const std::string device = Q(r.Fields.PortDevice);
    TVPort* port = RequestPort(
        r, true, TVPFailReason::BadPortDevice,
        "Unable to stop script. Unable to get port. Client " + Q(client->Name) + ", Port device " + device,
        "Unable to stop script. Port not allocated to client. Client " + Q(client->Name) + ", Port device " +
            device,
        [&](const TVPort& p) {
            return "Unable to stop script. Port has no active call. " + ClientPort(*client, p);
        });
    if (!port)
        return;
    const std::string where = ClientPort(*client, *port);
    const std::string tail = ". " + where + ", CallID " + Q(CallIdOf(*port)) + ".";
    // Both conditions count: the port must be in the playing state and must also point at a
    // script. The reason sent is PortNotIdle, and the text names the state the port was really in.
    if (port->PortState != TPortState::psPlayingScript || !port->Script) {
        Fail(r, TVPFailReason::PortNotIdle, "COMMS",
             std::string("Unable to stop script. Port state not playing a script: \"") +
                 PortStateName(port->PortState) + "\"" + tail);
        return;
    }
    // While a greeting plays the voice layer stops it and the play stop ends the script; while
    // the script waits for digits there is nothing to stop and it ends at once (outcome 5 either
    // way), so the stop is confirmed first.
    r.Server.VPSendConfirmation(r.ClientID, r.InvokeID);
    e_.Scripts()->StopScript(*port, r.InvokeID);
    CallTrace(r, *port, "Stop Script", "CallID : ");
}

} // namespace voiceserver
