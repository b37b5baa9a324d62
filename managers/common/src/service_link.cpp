#include "managers/service_link.h"

#include "serverlink/tcp_client.h"

namespace managers {

using serverlink::TConnectionNotify;
using serverlink::TErrorEvent;
using serverlink::TGenericIPClient;

std::unique_ptr<TGenericIPClient> MakeServiceLink(platform::EventLoop* loop, ServiceLinkHandlers handlers) {
    auto link = std::make_unique<TGenericIPClient>(loop);
    link->SetReadMessageFormatType(serverlink::TMessageFormatType::mftDWORD);
    link->SetWriteMessageFormatType(serverlink::TMessageFormatType::mftDWORD);
    link->SetReadMessageFormatSize(4);
    link->SetWriteMessageFormatSize(4);
    link->SetOnError([h = std::move(handlers.OnError)](TGenericIPClient&, TErrorEvent kind) {
        h(static_cast<int>(kind));
    });
    link->SetOnConnectionInfo([h = std::move(handlers.OnConnectionInfo)](
                                  TGenericIPClient&, TConnectionNotify info) { h(static_cast<int>(info)); });
    link->SetOnReceive([h = std::move(handlers.OnReceive)](TGenericIPClient&, const char* data, size_t size) {
        h(std::string_view(data, size));
    });
    link->SetOnTrace(
        [h = std::move(handlers.OnTrace)](TGenericIPClient&, const std::string& text) { h(text); });
    return link;
}

void CloseServiceLink(TGenericIPClient& link) {
    link.SetOnConnectionInfo({});
    link.SetOnError({});
    link.SetOnReceive({});
    link.SetOnTrace({});
    link.Disconnect();
}

const char* ErrorKindName(int kind) {
    switch (static_cast<TErrorEvent>(kind)) {
    case TErrorEvent::eeGeneral:
        return "eeGeneral";
    case TErrorEvent::eeSend:
        return "eeSend";
    case TErrorEvent::eeReceive:
        return "eeReceive";
    case TErrorEvent::eeConnect:
        return "eeConnect";
    case TErrorEvent::eeDisconnect:
        return "eeDisconnect";
    case TErrorEvent::eeAccept:
        return "eeAccept";
    default:
        return "";
    }
}

std::string Quoted(std::string_view field) {
    return "\"" + std::string(field) + "\"";
}

} // namespace managers
