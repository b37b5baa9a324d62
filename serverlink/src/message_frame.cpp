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
// The most one read asks room for, beyond what arrived, to finish a frame.
constexpr size_t kReadAsk = 64 * 1024;
constexpr size_t kMinCapacity = 4096;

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

std::string hexPairs(std::string_view bytes) {
    return platform::hexBytes(bytes);
}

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

int framePrefix(char* out, TMessageFormatType type, int32_t width, size_t size) {
    switch (type) {
    case TMessageFormatType::mftNone:
        return 0;
    case TMessageFormatType::mftDWORD: {
        if (size > std::numeric_limits<uint32_t>::max())
            return -1;
        const uint32_t n = static_cast<uint32_t>(size);
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        return 4;
    }
    case TMessageFormatType::mftCHAR: {
        // A length wider than the field cannot be framed; cutting it would corrupt the stream.
        if (width < 1 || width > kMaxCharWidth)
            return -1;
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + size % 10);
            size /= 10;
        } while (size > 0);
        if (n > width)
            return -1;
        std::memset(out, '0', static_cast<size_t>(width - n));
        for (int i = 0; i < n; ++i)
            out[width - 1 - i] = digits[i];
        return width;
    }
    }
    return -1;
}

bool appendFrame(std::string& out, TMessageFormatType type, int32_t width, const void* data, size_t size) {
    char prefix[kMaxCharWidth];
    const int n = framePrefix(prefix, type, width, size);
    if (n < 0)
        return false;
    out.append(prefix, static_cast<size_t>(n));
    out.append(static_cast<const char*>(data), size);
    return true;
}

FrameReader::~FrameReader() {
    release();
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

// Moves the buffered bytes into a buffer of `capacity` (0 frees it), charging the budget.
bool FrameReader::resize(size_t capacity) {
    if (capacity == capacity_)
        return true;
    if (capacity > capacity_ && budget_ != nullptr && !budget_->take(capacity - capacity_))
        return false;
    const size_t live = end_ - begin_;
    std::unique_ptr<char[]> next;
    if (capacity > 0) {
        next = std::make_unique_for_overwrite<char[]>(capacity);
        if (live > 0)
            std::memcpy(next.get(), buffer_.get() + begin_, live);
    }
    if (capacity < capacity_ && budget_ != nullptr)
        budget_->give(capacity_ - capacity);
    buffer_ = std::move(next);
    capacity_ = capacity;
    begin_ = 0;
    end_ = live;
    return true;
}

// Free space for `size` more bytes. The buffered rest moves to the front only when the space
// behind it is too short; growth doubles, but never past the frame waiting at the front, so an
// announced length alone buys no more than what arrived.
bool FrameReader::room(size_t size) {
    if (capacity_ - end_ >= size)
        return true;
    const size_t live = end_ - begin_;
    if (begin_ > 0 && capacity_ - live >= size) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, live);
        begin_ = 0;
        end_ = live;
        return true;
    }
    const size_t want = live + size;
    size_t target = std::max({want, capacity_ * 2, kMinCapacity});
    if (need_ != 0 && want <= need_)
        target = std::min(target, need_);
    return resize(target);
}

bool FrameReader::append(const char* data, size_t size) {
    if (size == 0)
        return true;
    if (!room(size))
        return false;
    std::memcpy(buffer_.get() + end_, data, size);
    end_ += size;
    return true;
}

std::span<char> FrameReader::appendSpace(size_t size) {
    if (!room(size))
        return {};
    return {buffer_.get() + end_, capacity_ - end_};
}

std::span<char> FrameReader::readSpace() {
    const size_t live = end_ - begin_;
    std::span<char> space;
    if (need_ > live) {
        // Read to the end of the frame and no further: the next read starts on a boundary in
        // an empty buffer, so nothing is moved. The space at most doubles what arrived.
        const size_t ask = std::min(need_ - live, std::max(kReadAsk, live));
        space = appendSpace(ask);
        space = space.first(std::min(space.size(), ask));
    } else {
        // All the free space, at least a little; a link that filled it gets twice as much, so a
        // busy link reads in large steps and one that sends a keep-alive keeps a small buffer.
        const size_t want = filled_ ? std::clamp(capacity_ * 2, kMinCapacity, kReadAsk) : kMinCapacity;
        space = appendSpace(want);
    }
    offered_ = space.size();
    return space;
}

bool FrameReader::handOver(TFrameBlock& spare) {
    if (deliveringEnd_ == 0 || deliveringEnd_ != end_ || handedOver_)
        return false;
    // The spare's bytes become the budget's; without room the reader goes on with none.
    if (budget_ != nullptr && !budget_->take(spare.Capacity)) {
        spare.Bytes.reset();
        spare.Capacity = 0;
    }
    if (budget_ != nullptr)
        budget_->give(capacity_);
    std::swap(buffer_, spare.Bytes);
    std::swap(capacity_, spare.Capacity);
    handedOver_ = true;
    return true;
}

void FrameReader::reset() {
    begin_ = end_ = 0;
    if (capacity_ > kKeepCapacity)
        resize(0);
    skip_ = 0;
    need_ = 0;
    wasPending_ = false;
    abandoned_ = false;
}

void FrameReader::release() {
    reset();
    resize(0);
}

void FrameReader::abandon() {
    abandoned_ = true;
}

// After a cut: an emptied buffer starts again at its front.
void FrameReader::settle() {
    if (begin_ == end_) {
        begin_ = end_ = 0;
        // A busy link keeps its buffer; only one that grew very large gives it back at once.
        if (capacity_ > kBusyCapacity)
            resize(0);
    }
    wasPending_ = end_ > begin_;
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
        if (len > maxMessage_) {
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
        if (onMessage) {
            if (p == buffer_.get() + begin_)
                deliveringEnd_ = begin_ + pos;
            onMessage(p + start, static_cast<size_t>(len), origin, completesPending);
            deliveringEnd_ = 0;
        }
        if (handedOver_)
            break; // nothing followed it: `p` now lies in the handed buffer
        completesPending = false;
    }
    return pos;
}

void FrameReader::processBufferedImpl(bool moreFollows, const MessageSink& onMessage,
                                      const FaultSink& onFault) {
    bool dropAll = false;
    need_ = 0;
    const bool completes = wasPending_;
    size_t used =
        cut(buffer_.get() + begin_, end_ - begin_, completes, moreFollows, onMessage, onFault, dropAll);
    if (abandoned_ || dropAll) {
        handedOver_ = false;
        reset();
        return;
    }
    if (handedOver_) {
        handedOver_ = false;
        begin_ = end_ = 0;
        wasPending_ = false;
        return;
    }
    begin_ += used;
    settle();
}

void FrameReader::processAppended(size_t size, const MessageSink& onMessage, const FaultSink& onFault) {
    filled_ = offered_ > 0 && size >= offered_;
    offered_ = 0;
    end_ += std::min(size, capacity_ - end_);
    processBufferedImpl(false, onMessage, onFault);
}

size_t FrameReader::bytesToComplete() const {
    const size_t have = end_ - begin_;
    const size_t pre = prefixLength();
    if (have < pre)
        return pre - have;
    uint64_t len = 0;
    const char* p = buffer_.get() + begin_;
    if (type_ == TMessageFormatType::mftDWORD) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
        len = uint64_t(b[0]) | (uint64_t(b[1]) << 8) | (uint64_t(b[2]) << 16) | (uint64_t(b[3]) << 24);
    } else if (!parseDecimal(p, pre, len)) {
        return 0;
    }
    if (len > maxMessage_)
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
    auto overBudget = [&] {
        if (onFault)
            onFault(FrameFault::OverBudget, size, {});
        reset();
    };
    // First finish a message already waiting, taking only the bytes it needs ...
    while (size > 0 && end_ > begin_ && !abandoned_) {
        size_t take = std::min(bytesToComplete(), size);
        if (!append(data, take))
            return overBudget();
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
    begin_ = end_ = 0;
    if (!append(data + used, size - used))
        return overBudget();
    wasPending_ = end_ > begin_;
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
    case FrameFault::OverBudget:
        return {}; // the owner of the budget traces it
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
