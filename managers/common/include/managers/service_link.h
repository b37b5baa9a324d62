// The link a service manager keeps to its service: one TCP client with 4-byte length frames both
// ways, whose events go to the manager's client on the loop thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/loop.h"

namespace serverlink {
class TGenericIPClient;
}

namespace managers {

struct ServiceLinkHandlers {
    std::function<void(int kind)> OnError;          // a serverlink::TErrorEvent
    std::function<void(int info)> OnConnectionInfo; // a serverlink::TConnectionNotify
    std::function<void(std::string_view message)> OnReceive;
    std::function<void(const std::string& text)> OnTrace;
};

// A client on `loop`, framed and wired to `handlers`.
std::unique_ptr<serverlink::TGenericIPClient> MakeServiceLink(platform::EventLoop* loop,
                                                              ServiceLinkHandlers handlers);
// Drops the handlers, so that none reaches an owner that is going away, and disconnects.
void CloseServiceLink(serverlink::TGenericIPClient& link);

// The name of a serverlink::TErrorEvent as the managers trace it; empty for any other kind.
const char* ErrorKindName(int kind);
// The field between double quotes, as the managers' trace lines join them.
std::string Quoted(std::string_view field);

} // namespace managers
