// A message of the sync management protocol as either side takes it: walked as the service walks
// a manager's requests and as a manager walks the service's answers, each record handed to the
// reader of its type. Nothing may read outside the bytes, and no walk may step on the spot.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dirsync/protocol/mgmt_records.h"

using namespace dirsync::mgmt;

namespace {

size_t readRecord(const THeader& h, std::string_view record) {
    switch (h.Type) {
    case TCPIP_REGISTER:
        return h.SubType == kRegistrationInfo ? ReadRegistrationInfo(record).ClientType
                                              : ReadRegisterRequest(record).size();
    case TCPIP_DEBUG:
        return h.SubType == 0 ? ReadDebugReport(record).size() : ReadDebugRequest(record).Data.size();
    case TCPIP_PROPERTY:
        return ReadProperty(record).Value.size();
    case TCPIP_REALTIME:
        if (h.SubType == REALTIME_GLOBALSTATS)
            return static_cast<size_t>(ReadGlobalStats(record).CTLinkState);
        if (h.SubType == REALTIME_SOURCESTATS)
            return ReadSourceStats(record).size();
        return ReadVersionInfo(record).size();
    case TCPIP_CONFIGURATION:
        if (h.SubType == CFG_SOURCEHEADER)
            return ReadSourceHeaders(record).size();
        if (h.SubType == CFG_SOURCEPROPERTY)
            return ReadSourceProperties(record).size();
        return 0;
    default:
        return 0;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view message(reinterpret_cast<const char*>(data), size);
    size_t sum = 0;
    for (auto walk : {WalkRequests, WalkAnswers}) {
        size_t covered = 0;
        const TWalkResult result = walk(message, [&](const THeader& h, std::string_view record) {
            if (record.size() < kHeaderSize ||
                record.data() + record.size() > message.data() + message.size())
                __builtin_trap();
            covered += record.size();
            try {
                sum += readRecord(h, record);
            } catch (const serverlink::TRecordError&) {
            }
        });
        if (covered > message.size() || (!result.Fault && !result.Unknown && covered != message.size()))
            __builtin_trap();
    }
    return sum == SIZE_MAX ? 1 : 0;
}
