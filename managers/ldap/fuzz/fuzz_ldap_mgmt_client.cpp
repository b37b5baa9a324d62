// A message of the sync service as the manager's client walks it: every record decoded and its
// events raised, nothing read outside the bytes. The client is not connected, so nothing is sent.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "managers/ldap/ldap_client.h"
#include "platform/loop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::PollLoop loop;
    static managers::ldap::TLDAPClient client(&loop);
    // Every event reads what the client says it holds.
    client.OnLDAPClientEvent = [](int32_t) {
        volatile size_t seen =
            client.DebugInformationEvent().size() + client.ServerPropertyEvent().Value.size() +
            client.RealtimeVersionEvent().size() + client.ExtSourceHeaderEvent().Reference.size();
        (void)seen;
    };
    client.ClientReceiveEvent(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
