// Reading a framed link: socket bytes go straight into the frame reader's buffer, where they are
// cut. Shared by the client and the server (loop thread of the link).
#pragma once

#include <span>

#include "platform/net.h"
#include "serverlink/message_frame.h"

namespace serverlink::detail {

struct FrameReadResult {
    platform::ReadResult read;
    bool overBudget = false; // the reader may not grow: the link must go
};

// Reads up to about `limit` bytes. `gone` is asked after each read is cut: true when a sink let
// go of the link, and the read stops there.
template <class Gone>
FrameReadResult readFrames(platform::TcpSocket& socket, FrameReader& reader, size_t limit,
                           const FrameReader::MessageSink& onMessage, const FrameReader::FaultSink& onFault,
                           Gone&& gone) {
    FrameReadResult result;
    while (result.read.read < limit) {
        std::span<char> space = reader.readSpace();
        if (space.empty()) {
            result.overBudget = true;
            break;
        }
        platform::ReadResult part = socket.readInto(space.data(), space.size());
        result.read.read += part.read;
        result.read.closed = part.closed;
        result.read.error = part.error;
        if (part.read > 0)
            reader.processAppended(part.read, onMessage, onFault);
        if (gone() || part.read < space.size() || part.closed || part.error)
            break;
    }
    return result;
}

} // namespace serverlink::detail
