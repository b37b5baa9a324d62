/*
 * Sets up a TCP client link with the same message format for reading and writing, and adapts its
 * callbacks so that handlers receive plain integers and text instead of link types.
 * CloseServiceLink is the counterpart, silencing those callbacks before it disconnects.
 */
#include "managers/service_link.h"

#include "serverlink/link_types.h"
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
    // Each handler is moved into its callback and called without a test. Calling an empty
    // std::function throws, so the caller has to fill in all four.
    link->SetOnError([h = std::move(handlers.OnError)](TGenericIPClient&, TErrorEvent kind) {
        h(static_cast<int>(kind));
    });
    link->SetOnConnectionInfo([h = std::move(handlers.OnConnectionInfo)](
                                  TGenericIPClient&, TConnectionNotify info) { h(static_cast<int>(info)); });
    link->SetOnReceive([h = std::move(handlers.OnReceive)](TGenericIPClient&, const char* data, size_t size) {
        // The view borrows the bytes, so a handler that keeps them has to copy them.
        h(std::string_view(data, size));
    });
    link->SetOnTrace(
        [h = std::move(handlers.OnTrace)](TGenericIPClient&, const std::string& text) { h(text); });
    return link;
}

void CloseServiceLink(TGenericIPClient& link) {
    // The callbacks go before Disconnect, so that nothing it reports reaches an owner that may be
    // in the middle of its own destruction.
    link.SetOnConnectionInfo({});
    link.SetOnError({});
    link.SetOnReceive({});
    link.SetOnTrace({});
    link.Disconnect();
}

const char* ErrorKindName(int kind) {
    // The managers' traces name the kinds a link reported when they were written, up to eeAccept.
    if (kind < static_cast<int>(TErrorEvent::eeGeneral) || kind > static_cast<int>(TErrorEvent::eeAccept))
        return "";
    return serverlink::errorEventName(static_cast<TErrorEvent>(kind));
}

std::string Quoted(std::string_view field) {
    return "\"" + std::string(field) + "\"";
}

} // namespace managers
