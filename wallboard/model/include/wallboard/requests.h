// The wallboard's link to the call-distribution server: the multi-session client with the
// requests only the wallboard sends (client login 27 and logout 28, server information 20,
// configuration download 60 and request 600). Each builds its record from the shared request
// layouts and hands it to the session's SendRequest.
//
// Every request returns 0 when the record was handed to the TCP client and 1 otherwise. The
// invoke ID is set to 0 before the send and to the request's ID after a successful one; a
// request refused by its precondition leaves it as it was. No request's bytes are traced: the
// login carries the password, scrambled only.
//
// Loop thread only, as the session.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "serverlink/session/vel_multi_session.h"

namespace wallboard {

class TWallboardSession : public serverlink::TQDXVelMultiSession {
public:
    using TQDXVelMultiSession::TQDXVelMultiSession;

    // Needs the TCP client, the connection and the logged-in state (which the enable gives).
    int32_t ClientLoginReq(int32_t& invokeID, const std::string& reference, const std::string& userName,
                           const std::string& password, const std::string& secondText, int32_t flag,
                           int32_t type, int32_t clientKind);
    int32_t ClientLogoutReq(int32_t& invokeID, const std::string& reference, const std::string& userName);
    // Needs the connection.
    int32_t ServerInformationReq(int32_t& invokeID);
    // Needs the logged-in state.
    int32_t ConfigurationReq(int32_t& invokeID, int32_t kind, const std::string& startReference,
                             int32_t count);
    int32_t Req600(int32_t& invokeID, int32_t value);

private:
    bool holds(bool needConnected, bool needLoggedIn) const;
    int32_t send(int32_t& invokeID, const std::function<std::string(int32_t)>& encode, bool needConnected,
                 bool needLoggedIn);
    template <class T>
    int32_t sendBody(int32_t& invokeID, uint16_t code, const T& body, bool needConnected, bool needLoggedIn);
};

} // namespace wallboard
