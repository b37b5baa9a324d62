// A client's payload walked into voice-processing requests. The walk must stay inside the
// payload whatever the bytes say; the decoded fields are touched, the store-script lines go
// through the server's own encoder and back, and the line-data reader is fed the raw bytes too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "voiceserver/vp_protocol.h"

using namespace voiceserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view payload(reinterpret_cast<const char*>(data), size);
    const TVPWalk walk = WalkVPPayload(payload);
    if (walk.Consumed > size)
        __builtin_trap();
    size_t sum = 0;
    for (const TVPRequest& q : walk.Requests) {
        if (q.Offset >= size || q.PortDevice.size() > kVPPortDeviceLen ||
            q.ClientName.size() > kVPClientNameLen || q.Directory.size() > kVPDirectoryLen)
            __builtin_trap();
        sum += q.ClientName.size() + q.PortDevice.size() + q.ScriptRef.size() + q.Description.size() +
               q.AllocationData.size() + static_cast<size_t>(q.Kind);
        if (!q.ScriptLines.empty()) {
            const std::string script =
                EncodeVPScript(q.InvokeID, q.ScriptRef, q.Description, q.Directory, q.ScriptLines);
            std::vector<std::string> back;
            if (!ReadVPLineData(std::string_view(script).substr(340),
                                static_cast<int32_t>(q.ScriptLines.size()), back) ||
                back != q.ScriptLines)
                __builtin_trap();
        }
    }
    if (size > 0) {
        std::vector<std::string> lines;
        if (ReadVPLineData(payload.substr(1), data[0], lines))
            for (const std::string& l : lines)
                sum += l.size();
    }
    return sum == 0xFFFFFFFF ? 1 : 0;
}
