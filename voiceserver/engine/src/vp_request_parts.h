// What the request handlers' units share: the request being handled, the quoting of values in
// log texts and the naming of voice layer errors. Private to vp_*requests.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "platform/log_text.h"
#include "voiceserver/data/voice_objects.h"
#include "voiceserver/engine/engine.h"
#include "voiceserver/engine/vp_requests.h"

namespace voiceserver {

struct TVPRequests::TRequest {
    TVPServer& Server;
    int32_t ClientID;
    int32_t InvokeID;
    const TVPRequest& Fields;
    TClient* Client = nullptr;
};

// A value from outside in double quotes, escaped so that it cannot end its text early.
inline std::string Q(const std::string& value) {
    return "\"" + platform::logEscape(value) + "\"";
}

// A voice layer error code as the request texts name it: its name, quoted.
inline std::string ErrorText(int32_t error) {
    return Q(GetCTVErrorName(static_cast<voice::CTVError>(error)));
}

// "Client "<name>", Port "<PortNo>", Device "<PortID>"", as the request texts name a port.
inline std::string ClientPort(const TClient& client, const TVPort& port) {
    return "Client " + Q(client.Name) + ", Port " + Q(port.PortNo) + ", Device " + Q(port.PortID);
}

// The port's active call ID ("" without one).
inline std::string CallIdOf(const TVPort& port) {
    return port.ActiveCall ? port.ActiveCall->CallID : std::string();
}

} // namespace voiceserver
