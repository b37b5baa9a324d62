// A received message walked by the voice-processing client: it never reads past the message, and
// what it copies into its properties stays within the fields' limits.
#include <cstddef>
#include <cstdint>

#include "admin/voice/vp_client.h"
#include "platform/loop.h"
#include "voiceserver/protocol/vp_protocol.h"

using namespace voiceserver;

// The same bytes are checked twice: through the client, whose properties are tested at each
// notification, and through WalkVPReplies directly, whose offsets are tested against size. A
// broken check traps, which ends the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so one loop serves all runs, while the client is built anew and carries no
    // properties from one input to the next.
    static platform::PollLoop loop;
    admin::TVPClient client(&loop);
    size_t sum = 0;
    // Must be set before ClientReceiveEvent, or notifications raised during that call would go
    // unchecked.
    client.SetOnVPSClientEvent([&](int32_t kind) {
        sum += static_cast<size_t>(kind) + client.OutcomeData().size();
        // OutcomeData has no fixed limit here; only the message's own size bounds it.
        if (client.PortIdentifier().size() > kVPPortDeviceLen ||
            client.Description().size() > kVPDescriptionLen || client.Directory().size() > kVPDirectoryLen ||
            client.ScriptIdentifier().size() > kVPReferenceLen ||
            client.PhraseIdentifier().size() > kVPReferenceLen ||
            client.MessageIdentifier().size() > kVPReferenceLen || client.OutcomeData().size() > size)
            __builtin_trap();
        for (const std::string& l : client.ScriptDetail())
            if (l.empty() || l.size() > size)
                __builtin_trap();
    });
    client.ClientReceiveEvent(reinterpret_cast<const char*>(data), size);
    const TVPReplyWalk walk = WalkVPReplies(std::string_view(reinterpret_cast<const char*>(data), size));
    if (walk.Consumed > size)
        __builtin_trap();
    // With size 12, a record at offset 8 of size 4 passes and one of size 5 traps.
    for (const TVPReply& r : walk.Records)
        if (r.Offset + r.Size > size || r.DataOffset + r.DataSize > size)
            __builtin_trap();
    return sum == 0xFFFFFFFF ? 1 : 0;
}
