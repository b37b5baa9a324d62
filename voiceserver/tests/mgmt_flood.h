// A manager that floods the management port with requests and never reads an answer, for the
// tests and the benchmark of what the server does meanwhile and of its stop.
#pragma once

#include <cstdint>
#include <string>

#include "platform/net.h"
#include "voiceserver/protocol/mgmt_protocol.h"

namespace voicehub_testing {

// One frame of 1,000 version requests.
inline std::string versionRequestsFrame() {
    std::string records;
    for (int i = 0; i < 1000; ++i)
        records += voiceserver::mgmt::TRecordBuilder(
                       static_cast<uint16_t>(voiceserver::TServiceEventKind::SRV_EVENT_VERINFO), 0, i)
                       .Finish();
    std::string frame(4, '\0');
    for (int i = 0; i < 4; ++i)
        frame[static_cast<size_t>(i)] = static_cast<char>(records.size() >> (8 * i));
    return frame + records;
}

// Writes that frame `times` times over `manager`, each write given `writeMs`, until a write fails
// (as once the server has dropped the connection); the frames written.
inline int floodWithVersionRequests(platform::TcpSocket& manager, int times, uint64_t writeMs) {
    const std::string frame = versionRequestsFrame();
    int sent = 0;
    while (sent < times && !manager.writeAll(frame.data(), frame.size(), writeMs))
        ++sent;
    return sent;
}

} // namespace voicehub_testing
