/*
 * Sends the wallboard's requests to the server. Each request method fills a record and passes it
 * to sendBody, or goes straight to send when there is no body. There the session state is checked,
 * an invoke ID is drawn and encoded with the request, and the ID is handed to the caller only if
 * the request went out.
 */
#include "wallboard/requests.h"

#include <exception>
#include <functional>

#include "serverlink/records/qdx_requests.h"

namespace wallboard {

using serverlink::qdxrequest::ClientLogin;
using serverlink::qdxrequest::ClientLogout;
using serverlink::qdxrequest::Configuration;
using serverlink::qdxrequest::ServerInformation;

// A client is needed in each case; the two flags only add conditions. With (false, true) the login
// is checked but Connected() is not asked.
bool TWallboardSession::holds(bool needConnected, bool needLoggedIn) const {
    return Client() && (!needConnected || Connected()) && (!needLoggedIn || LoggedIn());
}

int32_t TWallboardSession::send(int32_t& invokeID, const std::function<std::string(int32_t)>& encode,
                                bool needConnected, bool needLoggedIn) {
    if (!holds(needConnected, needLoggedIn))
        return kNotSent;
    try {
        // A request refused above leaves the caller's invokeID untouched; from here on 0 stands
        // for a request that did not go out. Callers should go by the return value.
        invokeID = 0;
        // Drawn before encoding, because the ID is part of the encoded request. A failed send does
        // not hand it back.
        const int32_t id = NextInvokeID();
        // The precondition holds (above); the session checks its part of it again.
        if (SendRequest(encode(id), needLoggedIn ? TPrecondition::LoggedIn : TPrecondition::Connected) !=
            kSent)
            return kNotSent;
        invokeID = id;
        return kSent;
    } catch (const std::exception&) {
        // An exception from encoding or sending ends as kNotSent without a log line, and invokeID
        // is still 0.
        return kNotSent;
    }
}

template <class T>
int32_t TWallboardSession::sendBody(int32_t& invokeID, uint16_t code, const T& body, bool needConnected,
                                    bool needLoggedIn) {
    // The lambda refers to the body without copying it, which holds because send calls it before
    // returning.
    return send(
        invokeID, [&](int32_t id) { return serverlink::encodeRequest(code, id, body); }, needConnected,
        needLoggedIn);
}

int32_t TWallboardSession::ClientLoginReq(int32_t& invokeID, const std::string& reference,
                                          const std::string& userName, const std::string& password,
                                          const std::string& secondText, int32_t flag, int32_t type,
                                          int32_t clientKind) {
    serverlink::TClientLoginReq r;
    r.ClientKind = clientKind;
    r.Reference = reference;
    r.Password.assign(password);
    r.SecondText = secondText;
    r.Flag = flag;
    // A type outside 1 to 3 is sent as 1: 3 stays 3, while 0 and 4 both become 1.
    r.Type = type >= 1 && type <= 3 ? type : 1;
    r.UserName = userName;
    return sendBody(invokeID, ClientLogin, r, true, true);
}

int32_t TWallboardSession::ClientLogoutReq(int32_t& invokeID, const std::string& reference,
                                           const std::string& userName) {
    serverlink::TClientLogoutReq r;
    r.Reference = reference;
    r.UserName = userName;
    return sendBody(invokeID, ClientLogout, r, true, true);
}

// Has no body, only the header, and is the one request here that does not need a login.
int32_t TWallboardSession::ServerInformationReq(int32_t& invokeID) {
    return send(
        invokeID, [](int32_t id) { return serverlink::encodeHeaderRequest(ServerInformation, id); }, true,
        false);
}

int32_t TWallboardSession::ConfigurationReq(int32_t& invokeID, int32_t kind,
                                            const std::string& startReference, int32_t count) {
    serverlink::TConfigurationReq r{kind, startReference, count};
    return sendBody(invokeID, Configuration, r, false, true);
}

int32_t TWallboardSession::Req600(int32_t& invokeID, int32_t value) {
    serverlink::TReq600 r{value};
    return sendBody(invokeID, serverlink::qdxrequest::Req600, r, false, true);
}

} // namespace wallboard
