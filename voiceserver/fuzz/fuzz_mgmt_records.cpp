// A manager's byte stream as the management server takes it: cut into frames however the reads
// split it (the first byte picks the read size), each payload walked record by record, and each
// record given to the decoders of what managers send. Nothing may read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/registry.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/protocol/mgmt_protocol.h"

using namespace voiceserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static platform::Registry registry("/nonexistent/fuzz_mgmt_records/registry.txt");
    static TApplicationSettings settings(registry);
    const size_t chunk = 1 + data[0] % 64;
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    mgmt::TFrameAssembler frames(4096);
    size_t sum = 0;
    auto onRecord = [&](const mgmt::THeader& h, std::string_view record) {
        if (static_cast<size_t>(h.Length) != record.size() || record.size() < mgmt::kHeaderSize)
            __builtin_trap();
        try {
            switch (static_cast<TServiceEventKind>(h.Type)) {
            case TServiceEventKind::SRV_EVENT_REGISTRY:
                if (h.SubType == mgmt::kRegistryWrite)
                    mgmt::ReadSettingsWrite(record, settings);
                else
                    mgmt::ReadSettingsReply(record, settings);
                sum += settings.LogFileName.size();
                break;
            case TServiceEventKind::SRV_EVENT_VOICE_PORT_CFG:
                sum += mgmt::ReadPortConfigurationWrite(record).Ports.size();
                break;
            default: {
                mgmt::TRecordFields f(record);
                while (f.Left() > 0)
                    sum += f.Text().size();
                break;
            }
            }
        } catch (const serverlink::TRecordError&) {
        }
    };
    for (size_t at = 0; at < stream.size(); at += chunk) {
        const bool framed = frames.Feed(stream.substr(at, chunk), [&](std::string_view payload) {
            mgmt::WalkRecords(payload, onRecord);
        });
        if (!framed)
            break;
    }
    return sum == 0xFFFFFFFF ? 1 : 0;
}
