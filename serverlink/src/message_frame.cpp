#include "serverlink/message_frame.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/text.h"

namespace serverlink {

namespace {

constexpr size_t kDwordPrefix = 4;
// Idle links give back a receive buffer that grew for a large message.
constexpr size_t kKeepCapacity = 64 * 1024;
constexpr size_t kBusyCapacity = 1024 * 1024;

bool validWidth(int32_t width) {
    return width >= 1 && width <= kMaxCharWidth;
}

// The mftCHAR length field: optional leading spaces, an optional "+", then decimal digits only.
bool parseDecimal(const char* p, size_t n, uint64_t& value) {
    size_t i = 0;
    while (i < n && p[i] == ' ')
        ++i;
    if (i < n && p[i] == '+')
        ++i;
    if (i == n)
        return false;
    uint64_t v = 0;
    for (; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        unsigned d = static_cast<unsigned>(p[i] - '0');
        if (v > (std::numeric_limits<uint64_t>::max() - d) / 10)
            v = std::numeric_limits<uint64_t>::max(); // saturate: far above the limit anyway
        else
            v = v * 10 + d;
    }
    value = v;
    return true;
}

std::string hexPairs(std::string_view bytes) { return platform::hexBytes(bytes); }

// Peer bytes shown in a trace line: control bytes escaped so they cannot break the line.
std::string printable(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '\\') {
            out += "\\x";
            platform::appendHex(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string peerClient(const std::string& address, uint16_t port) {
    return "IP:" + address + ":" + std::to_string(port);
}
std::string peerServer(const std::string& address, uint16_t port) {
    return "IPA:" + address + ", IPP:" + std::to_string(port);
}

} // namespace

size_t frameSize(TMessageFormatType type, int32_t width, size_t size) {
    switch (type) {
    case TMessageFormatType::mftNone:
        return size;
    case TMessageFormatType::mftDWORD:
        if (size > std::numeric_limits<uint32_t>::max())
            return 0;
        return kDwordPrefix + size;
    case TMessageFormatType::mftCHAR: {
        if (width < 1)
            return 0;
        size_t digits = std::to_string(size).size();
        if (digits > static_cast<size_t>(width))
            return 0;
        return static_cast<size_t>(width) + size;
    }
    }
    return 0;
}

bool appendFrame(std::string& out, TMessageFormatType type, int32_t width, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    switch (type) {
    case TMessageFormatType::mftNone:
        out.append(bytes, size);
        return true;
    case TMessageFormatType::mftDWORD: {
        if (size > std::numeric_limits<uint32_t>::max())
            return false;
        uint32_t n = static_cast<uint32_t>(size);
        char len[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                       static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
        out.append(len, 4);
        out.append(bytes, size);
        return true;
    }
    case TMessageFormatType::mftCHAR: {
        std::string digits = std::to_string(size);
        // A length wider than the field cannot be framed; cutting it would corrupt the stream.
        if (width < 1 || digits.size() > static_cast<size_t>(width))
            return false;
        out.append(static_cast<size_t>(width) - digits.size(), '0');
        out += digits;
        out.append(bytes, size);
        return true;
    }
    }
    return false;
}

void FrameReader::configure(TMessageFormatType type, int32_t width) {
    type_ = type;
    if (validWidth(width))
        width_ = width;
    reset();
}

size_t FrameReader::prefixLength() const {
    switch (type_) {
    case TMessageFormatType::mftNone:
        return 0;
    case TMessageFormatType::mftDWORD:
        return kDwordPrefix;
    case TMessageFormatType::mftCHAR:
        return static_cast<size_t>(width_);
    }
    return 0;
}

// Room for the frame waiting at the front, but a peer's 4-byte length alone buys at most 1 MiB;
// beyond that the buffer grows with what actually arrives.
void FrameReader::reserveFor(size_t need) {
    if (need > buffer_.capacity() && need <= kBusyCapacity)
        buffer_.reserve(need);
}

void FrameReader::reset() {
    buffer_.clear();
    if (buffer_.capacity() > kKeepCapacity)
        std::string().swap(buffer_);
    consumed_ = 0;
    skip_ = 0;
    wasPending_ = false;
    abandoned_ = false;
}

void FrameReader::abandon() {
    abandoned_ = true;
}

void FrameReader::compact() {
    if (consumed_ == 0)
        return;
    if (consumed_ >= buffer_.size()) {
        buffer_.clear();
        // A busy link keeps its buffer; only one that grew very large gives it back at once.
        if (buffer_.capacity() > kBusyCapacity)
            std::string().swap(buffer_);
    } else {
        buffer_.erase(0, consumed_);
    }
    consumed_ = 0;
}

size_t FrameReader::cut(const char* p, size_t n, bool completesPending, bool moreFollows,
                        const MessageSink& onMessage, const FaultSink& onFault, bool& dropAll) {
    size_t pos = 0;
    if (skip_ > 0) {
        size_t s = static_cast<size_t>(std::min<uint64_t>(skip_, n));
        skip_ -= s;
        pos += s;
        completesPending = false;
    }
    const size_t pre = prefixLength();
    while (pos < n && !abandoned_) {
        const size_t avail = n - pos;
        if (avail < pre) {
            if (onFault)
                onFault(FrameFault::PrefixIncomplete, avail, {});
            break;
        }
        uint64_t len = 0;
        if (type_ == TMessageFormatType::mftDWORD) {
            const unsigned char* b = reinterpret_cast<const unsigned char*>(p + pos);
            len = uint64_t(b[0]) | (uint64_t(b[1]) << 8) | (uint64_t(b[2]) << 16) | (uint64_t(b[3]) << 24);
        } else if (!parseDecimal(p + pos, pre, len)) {
            // No way to find the next boundary: drop everything buffered and start afresh.
            if (onFault)
                onFault(FrameFault::LengthNotNumber, 0, std::string_view(p + pos, pre));
            dropAll = true;
            return n;
        }
        const size_t have = avail - pre;
        if (len > kMaxMessageSize) {
            if (onFault)
                onFault(FrameFault::TooLarge, len, {});
            // The length is known, so skip exactly that message and stay in step.
            uint64_t take = std::min<uint64_t>(have, len);
            pos += pre + static_cast<size_t>(take);
            skip_ = len - take;
            completesPending = false;
            continue;
        }
        if (have < len) {
            need_ = pre + static_cast<size_t>(len);
            break;
        }
        MessageOrigin origin =
            (have == len && !moreFollows) ? MessageOrigin::WholeBuffer : MessageOrigin::InBuffer;
        const size_t start = pos + pre;
        pos = start + static_cast<size_t>(len);
        if (onMessage)
            onMessage(p + start, static_cast<size_t>(len), origin, completesPending);
        completesPending = false;
    }
    return pos;
}

void FrameReader::processBufferedImpl(bool moreFollows, const MessageSink& onMessage,
                                      const FaultSink& onFault) {
    bool dropAll = false;
    need_ = 0;
    const bool completes = wasPending_;
    size_t used = cut(buffer_.data() + consumed_, buffer_.size() - consumed_, completes, moreFollows,
                      onMessage, onFault, dropAll);
    if (abandoned_ || dropAll) {
        reset();
        return;
    }
    consumed_ += used;
    compact();
    reserveFor(need_);
    wasPending_ = !buffer_.empty();
}

void FrameReader::processAppended(const MessageSink& onMessage, const FaultSink& onFault) {
    processBufferedImpl(false, onMessage, onFault);
}

size_t FrameReader::bytesToComplete() const {
    const size_t have = buffer_.size() - consumed_;
    const size_t pre = prefixLength();
    if (have < pre)
        return pre - have;
    uint64_t len = 0;
    const char* p = buffer_.data() + consumed_;
    if (type_ == TMessageFormatType::mftDWORD) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
        len = uint64_t(b[0]) | (uint64_t(b[1]) << 8) | (uint64_t(b[2]) << 16) | (uint64_t(b[3]) << 24);
    } else if (!parseDecimal(p, pre, len)) {
        return 0;
    }
    if (len > kMaxMessageSize)
        return 0;
    return pre + static_cast<size_t>(len) - have;
}

void FrameReader::feed(const char* data, size_t size, const MessageSink& onMessage,
                       const FaultSink& onFault) {
    if (size == 0)
        return;
    if (type_ == TMessageFormatType::mftNone) {
        if (onMessage)
            onMessage(data, size, MessageOrigin::Read, false);
        abandoned_ = false;
        return;
    }
    // First finish a message already waiting, taking only the bytes it needs ...
    while (size > 0 && buffer_.size() > consumed_ && !abandoned_) {
        size_t take = std::min(bytesToComplete(), size);
        buffer_.append(data, take);
        data += take;
        size -= take;
        processBufferedImpl(size > 0, onMessage, onFault);
    }
    if (abandoned_) {
        reset();
        return;
    }
    if (size == 0)
        return;
    // ... then cut the rest in place and keep only an incomplete tail.
    bool dropAll = false;
    need_ = 0;
    size_t used = cut(data, size, false, false, onMessage, onFault, dropAll);
    if (abandoned_ || dropAll) {
        reset();
        return;
    }
    buffer_.assign(data + used, size - used);
    consumed_ = 0;
    reserveFor(need_);
    wasPending_ = !buffer_.empty();
}

std::string frameFaultTrace(bool client, FrameFault fault, uint64_t value, std::string_view lengthField,
                            TMessageFormatType type, const std::string& address, uint16_t port) {
    switch (fault) {
    case FrameFault::PrefixIncomplete:
        if (!client)
            return {};
        return std::string(type == TMessageFormatType::mftCHAR ? "GenIPC.ERMS.mftChar"
                                                               : "GenIPC.ERMS.mftData") +
               ", Error, Error:PacketSizeTooSmall(" + std::to_string(value) + ")";
    case FrameFault::LengthNotNumber:
        return std::string(client ? "GenIPC" : "GenIPS") +
               ".ERMS, Error, Error:PacketSizeConversionFailed(0x" + hexPairs(lengthField) + ")";
    case FrameFault::TooLarge:
        if (client)
            return "GenIPC.URM, Error, " + peerClient(address, port) + ", Error:ExceededMaxPacketSize(" +
                   std::to_string(value) + ")";
        return "GenIPS.URM, Error, " + peerServer(address, port) + ", Error:ExceededMaxPacketSize(" +
               std::to_string(value) + ")";
    }
    return {};
}

std::string frameFaultDetailTrace(bool client, FrameFault fault, std::string_view lengthField) {
    if (client || fault != FrameFault::LengthNotNumber)
        return {};
    return "GenIPS.ERMS PacketString = " + printable(lengthField);
}

std::string frameDeliveryTrace(bool client, MessageOrigin origin, bool completesPending, size_t size,
                               const std::string& address, uint16_t port) {
    if (client) {
        const char* name = origin == MessageOrigin::Read          ? "GenIPC.Read"
                           : origin == MessageOrigin::WholeBuffer ? "GenIPC.ReceivedEM"
                                                                  : "GenIPC.ReceivedER";
        return std::string(name) + ", Notify([Ptr]," + std::to_string(size) + " ), " +
               peerClient(address, port);
    }
    const char* name = origin == MessageOrigin::Read ? "GenIPS.Read"
                       : completesPending            ? "GenIPS.ORM"
                                                     : "GenIPS.URM";
    return std::string(name) + ", Generate(Read), " + peerServer(address, port) +
           ", Sz:" + std::to_string(size);
}

} // namespace serverlink
