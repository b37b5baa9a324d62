// A message of the voice server as the manager's client walks it: every record decoded and its
// events raised, nothing read outside the bytes. The client is not connected, so nothing is sent.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "managers/voice/service_client.h"
#include "platform/loop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::PollLoop loop;
    static managers::voice::TServiceClient client(&loop);
    // Every event reads what the client says it holds.
    client.OnServiceClientEvent = [](int32_t) {
        volatile size_t seen = client.VoicePorts().size() + client.AvailablePorts().size() +
                               client.PortStatistics().size() + client.ClientStatistics().size() +
                               client.EventDataStr().size() + client.DynamicPort().PortNo.size() +
                               client.Configuration().LogFileName.size();
        (void)seen;
    };
    client.ClientReceiveEvent(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
