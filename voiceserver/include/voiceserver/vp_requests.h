// The engine's handlers of voice-processing requests on sessions and ports: register and
// unregister a client, allocate and free a static port, assign, unassign and answer on a dynamic
// port, and list the port devices. Each request is answered on the requesting connection; a
// refusal is exactly one failure reply. A request that names a port acts only on a port that
// belongs to the requesting client.
//
// Engine thread only: the voice-processing server raises its requests there.
#pragma once

#include <cstdint>
#include <string>

#include "voiceserver/vp_server.h"

namespace voiceserver {

class TClient;
class TPortCallEvents;
class TProcessThread;
class TVPort;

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

    // The shared first steps: the client entry, and that it registered. On failure the reply
    // has gone and the result is null.
    TClient* Client(TRequest& r, const char* op, bool doesNotExist, bool shortNotRegistered);
    // The dynamic port a request names: readable, known, dynamic and the client's own. On failure
    // the reply has gone and the result is null.
    TVPort* OwnDynamicPort(TRequest& r, TClient& client, const std::string& op);
    void Fail(TRequest& r, TVPFailReason reason, const std::string& layer, const std::string& text);
    void Comms(std::initializer_list<std::string> fields);

    TProcessThread& e_;
    TPortCallEvents& calls_;
};

} // namespace voiceserver
