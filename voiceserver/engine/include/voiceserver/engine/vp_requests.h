// The engine's handlers of voice-processing requests: sessions and ports (register and
// unregister a client, allocate and free a static port, assign, unassign and answer on a dynamic
// port, list the port devices; vp_requests.cpp), phrases (vp_phrase_requests.cpp), messages
// (vp_message_requests.cpp) and scripts (vp_script_requests.cpp). Each request is answered on the
// requesting connection; a refusal is exactly one failure reply. A request that names a port acts
// only on a port that belongs to the requesting client. A reference or file name that would name
// a file outside its configured folder is refused before anything is changed.
//
// Engine thread only: the voice-processing server raises its requests there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "voiceserver/servers/vp_server.h"

namespace voiceserver {

class TClient;
class TPhrase;
class TPortCallEvents;
class TProcessThread;
class TScriptHost;
class TVPort;

// The system phrase name of a queue position: the number and "st" (1, 21, 31, 41, 51), "nd" (2, 22,
// ... 52), "rd" (3, 23, ... 53) or "th" (every other number, so 11th and also 61th): the names
// the system phrases are stored under.
std::string QueuePositionName(int32_t position);
// The minutes of an estimated wait of `seconds`: whole minutes, at most 30; a played message says
// at least 1, a test message 0 for a wait under a minute.
int32_t EstimatedMinutes(int32_t seconds, bool played);

class TVPRequests {
public:
    TVPRequests(TProcessThread& engine, TPortCallEvents& calls) : e_(engine), calls_(calls) {}

    // The dispatcher of the request in the server's slot.
    void ClientRequestEvents(TVPServer& server);

private:
    struct TRequest; // the request being handled
    void RQ_RegisterClient(TRequest& r);
    void RQ_UnRegisterClient(TRequest& r);
    void RQ_PortAllocation(TRequest& r);
    void AddFreePortEvent(TRequest& r);
    void RQ_AssignPort(TRequest& r);
    void RQ_UnAssignPort(TRequest& r);
    void RQ_PortAnswer(TRequest& r);
    void RQ_GetPortDevices(TRequest& r);

    // Phrases.
    void RQ_GetPhrases(TRequest& r);
    void RQ_LoadPhrase(TRequest& r);
    void RQ_ClearPhrase(TRequest& r);
    void RQ_PlayPhrase(TRequest& r);
    void RQ_StopPhrase(TRequest& r);
    void RQ_RecordPhrase(TRequest& r);
    void RQ_StorePhrase(TRequest& r);
    void RQ_DeletePhrase(TRequest& r);

    // Messages.
    void RQ_GetMessages(TRequest& r);
    void RQ_StoreMessage(TRequest& r);
    void RQ_DeleteMessage(TRequest& r);
    void RQ_PlayMessage(TRequest& r);
    void RQ_StopMessage(TRequest& r);
    void RQ_PlayTestMessage(TRequest& r);

    // Scripts.
    void RQ_ScriptIDAllocation(TRequest& r);
    void RQ_GetScriptDirectory(TRequest& r);
    void RQ_StoreScript(TRequest& r);
    void RQ_DeleteScript(TRequest& r);
    void RQ_GetScripts(TRequest& r);
    void RQ_PlayScript(TRequest& r);
    void RQ_StopScript(TRequest& r);

    // The shared first steps: the client entry, and that it registered. On failure the reply
    // has gone and the result is null.
    TClient* Client(TRequest& r, const char* op, bool doesNotExist, bool shortNotRegistered);
    // The dynamic port a request names: readable, known, dynamic and the client's own. On failure
    // the reply has gone and the result is null.
    TVPort* OwnDynamicPort(TRequest& r, TClient& client, const std::string& op);
    void Fail(TRequest& r, TVPFailReason reason, const std::string& layer, const std::string& text);
    void Comms(std::initializer_list<std::string> fields);
    // The port of the request's device in the client's own port list, or nullptr.
    static TVPort* OwnPort(const TClient& client, const std::string& device);
    // The port a phrase, message or script request acts on, checked in the shared order: its
    // fields read (a device given and `readable`; else `unreadReason` with `unread`), the
    // client's own (else 25 with `notOwn`) and, when `noCall` is given, with an active call (else
    // 16 with its text). All under "COMMS". On failure the reply has gone and the result is null.
    TVPort* RequestPort(TRequest& r, bool readable, TVPFailReason unreadReason, const std::string& unread,
                        const std::string& notOwn, const std::function<std::string(const TVPort&)>& noCall);
    // The trace of a client's request: event, client and invoke ID.
    void ClientTrace(const TRequest& r, const std::string& event);
    // The trace of a request on a port's call: event, client, invoke ID, port, device and call.
    void CallTrace(const TRequest& r, const TVPort& port, const std::string& event,
                   const char* callLabel = "Call: ");
    // RequestPort for playing, stopping and recording a phrase (`op`), whose texts are alike.
    TVPort* PhrasePort(TRequest& r, const char* op, const std::function<std::string(const TVPort&)>& noCall);
    // The engine's voice operations on a port's active call.
    TScriptHost& Host();
    // The system phrase of that name, or nullptr.
    TPhrase* SystemPhrase(const std::string& name) const;

    TProcessThread& e_;
    TPortCallEvents& calls_;
};

} // namespace voiceserver
