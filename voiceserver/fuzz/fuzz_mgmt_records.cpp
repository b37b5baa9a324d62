// A management byte stream as the server or a manager takes it: cut into frames however the reads
// split it (the first byte picks the read size), each payload walked record by record, and each
// record given to the reader of its type, both the server's readers of what managers send and the
// managers' readers of what the server sends. Nothing may read outside the bytes.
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
    // Built on the first input that is not empty and then shared by all later ones, so whatever
    // the readers put into the settings stays there for the next input.
    static platform::Registry registry("/nonexistent/fuzz_mgmt_records/registry.txt");
    static TApplicationSettings settings(registry);
    // Gives 1 to 64 and never 0, so the feeding loop always moves on: a first byte of 0 gives 1,
    // 63 gives 64, and 200 gives 9.
    const size_t chunk = 1 + data[0] % 64;
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    mgmt::TFrameAssembler frames(4096);
    // Gathers something from the readers' results, and the return value depends on it, so their
    // work counts as used.
    size_t sum = 0;
    auto onRecord = [&](const mgmt::THeader& h, std::string_view record) {
        // Each record handed over must be exactly as long as its header says and hold at least a
        // whole header. A trap is no exception, so no catch can hide it and the run stops at once.
        if (static_cast<size_t>(h.Length) != record.size() || record.size() < mgmt::kHeaderSize)
            __builtin_trap();
        // The try sits inside the callback, so a malformed record ends only its own reading and
        // the walk can go on to the next. Any other exception type is not caught here.
        try {
            switch (h.Type) {
            case mgmt::SRV_EVENT_CONFIRMATION:
                break;
            case mgmt::SRV_EVENT_FAILURE:
                sum += static_cast<size_t>(mgmt::ReadFailure(record));
                break;
            case mgmt::SRV_EVENT_SERVERSTATUS:
                sum += static_cast<size_t>(mgmt::ReadServerStatus(record).Reason);
                break;
            case static_cast<uint16_t>(TServiceEventKind::SRV_EVENT_REGISTRY):
                // The subtype picks the side: a write goes to the server's reader, and every other
                // value goes to the manager's.
                if (h.SubType == mgmt::kRegistryWrite)
                    mgmt::ReadSettingsWrite(record, settings);
                else
                    mgmt::ReadSettingsReply(record, settings);
                sum += settings.LogFileName.size();
                break;
            case static_cast<uint16_t>(TServiceEventKind::SRV_EVENT_VOICE_PORT_INFO):
                sum += mgmt::ReadPortInformation(record).size();
                break;
            case static_cast<uint16_t>(TServiceEventKind::SRV_EVENT_STATISTICS):
            case static_cast<uint16_t>(TServiceEventKind::SRV_EVENT_PORTS_CHANGE_STATISTICS): {
                const TServiceStatistics st = mgmt::ReadStatistics(record);
                sum += st.PortStats.size() + st.VoiceConns.size();
                break;
            }
            case static_cast<uint16_t>(TServiceEventKind::SRV_EVENT_VOICE_PORT_CFG):
                if (h.SubType == mgmt::kPortConfigWrite)
                    sum += mgmt::ReadPortConfigurationWrite(record).Ports.size();
                else
                    sum += mgmt::ReadPortConfiguration(record).Devices.size();
                break;
            case static_cast<uint16_t>(TServiceEventKind::SRV_EVENT_INFOTEXT):
            case static_cast<uint16_t>(TServiceEventKind::SRV_EVENT_ACTIVE_PORT):
            case static_cast<uint16_t>(TServiceEventKind::SRV_EVENT_VERINFO):
                sum += mgmt::ReadRecordText(record).size();
                break;
            case static_cast<uint16_t>(TServiceEventKind::SRV_EVENT_DYNAMIC_PORT_STATUS):
                sum += mgmt::ReadDynamicPortStatus(record).StateText.size();
                break;
            // Unknown types are read as a row of text fields. The loop ends only because each read
            // uses up bytes or throws.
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
    // The last piece may be shorter, as substr stops at the end: 10 bytes in chunks of 4 go in as
    // 4, 4 and 2.
    for (size_t at = 0; at < stream.size(); at += chunk) {
        const bool framed = frames.Feed(stream.substr(at, chunk), [&](std::string_view payload) {
            mgmt::WalkRecords(payload, onRecord);
        });
        // Once Feed reports false, the rest of the stream is not fed.
        if (!framed)
            break;
    }
    return sum == 0xFFFFFFFF ? 1 : 0;
}
