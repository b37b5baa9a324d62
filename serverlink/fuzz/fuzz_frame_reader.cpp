// Feeds arbitrary byte streams, cut at arbitrary points, to the frame reader as the client or
// the server uses it. The messages must not depend on where the reads were cut (unless a
// length text that is no number made the reader drop its buffer), and must frame back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "serverlink/message_frame.h"

#ifndef FUZZ_CLIENT_SIDE
#error "define FUZZ_CLIENT_SIDE to 1 (client) or 0 (server)"
#endif

using namespace serverlink;

namespace {

struct Run {
    std::vector<std::string> messages;
    bool dropped = false;
    size_t traced = 0;
};

Run feedAll(TMessageFormatType type, int32_t width, const uint8_t* data, size_t size,
            const std::vector<size_t>& cuts, bool direct = false) {
    FrameReader reader(type, width);
    Run run;
    std::vector<TFrameBlock> handed; // the server hands the last buffered message on in its buffer
    auto onMessage = [&](const char* d, size_t n, MessageOrigin origin, bool completes) {
        if (n > kMaxMessageSize)
            std::abort();
        if (direct && !FUZZ_CLIENT_SIDE && n % 4 == 1) { // now and then, as for large messages
            TFrameBlock spare;
            if (reader.handOver(spare))
                handed.push_back(std::move(spare));
        }
        run.messages.emplace_back(d, n);
        run.traced += frameDeliveryTrace(FUZZ_CLIENT_SIDE, origin, completes, n, "127.0.0.1", 1).size();
    };
    auto onFault = [&](FrameFault f, uint64_t v, std::string_view field) {
        if (f == FrameFault::LengthNotNumber)
            run.dropped = true;
        if (f == FrameFault::TooLarge && v <= kMaxMessageSize)
            std::abort();
        run.traced += frameFaultTrace(FUZZ_CLIENT_SIDE, f, v, field, type, "127.0.0.1", 1).size();
        run.traced += frameFaultDetailTrace(FUZZ_CLIENT_SIDE, f, field).size();
    };
    // Either fed, or appended straight to the reader's buffer as the sockets do.
    auto take = [&](size_t from, size_t to) {
        if (direct && type != TMessageFormatType::mftNone) {
            // In the spans the reader asks for, as a socket read fills them.
            while (from < to) {
                std::span<char> space = reader.readSpace();
                const size_t n = std::min(space.size(), to - from);
                std::memcpy(space.data(), data + from, n);
                reader.processAppended(n, onMessage, onFault);
                from += n;
            }
        } else {
            reader.feed(reinterpret_cast<const char*>(data) + from, to - from, onMessage, onFault);
        }
    };
    size_t at = 0;
    for (size_t cut : cuts) {
        if (cut <= at || cut > size)
            continue;
        take(at, cut);
        at = cut;
    }
    if (at < size)
        take(at, size);
    if (reader.buffered() > kMaxMessageSize + static_cast<size_t>(kMaxCharWidth))
        std::abort();
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const auto type = static_cast<TMessageFormatType>(data[0] % 3);
    const int32_t width = 1 + data[1] % 12;
    uint32_t seed = data[2] | (uint32_t(data[3]) << 8);
    data += 4;
    size -= 4;

    std::vector<size_t> cuts;
    size_t at = 0;
    while (at < size) {
        seed = seed * 1103515245u + 12345u;
        at += 1 + (seed >> 16) % 17;
        cuts.push_back(at);
    }
    Run whole = feedAll(type, width, data, size, {});
    Run pieces = feedAll(type, width, data, size, cuts);
    Run direct = feedAll(type, width, data, size, cuts, true);
    if (type != TMessageFormatType::mftNone && !whole.dropped && !pieces.dropped &&
        whole.messages != pieces.messages)
        std::abort();
    if (type != TMessageFormatType::mftNone && !whole.dropped && !direct.dropped &&
        whole.messages != direct.messages)
        std::abort();

    // What was read frames back into the same message.
    if (type != TMessageFormatType::mftNone) {
        for (const std::string& m : whole.messages) {
            std::string framed;
            if (!appendFrame(framed, type, width, m.data(), m.size()))
                continue;
            Run again =
                feedAll(type, width, reinterpret_cast<const uint8_t*>(framed.data()), framed.size(), {});
            if (again.messages.size() != 1 || again.messages[0] != m)
                std::abort();
        }
    }
    return 0;
}
