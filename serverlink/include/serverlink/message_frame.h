// The generic message frame: writing one framed message and cutting a received byte stream
// into messages. The reader holds no socket, so it can be fed from anywhere (tests, fuzzing).
//
// A FrameReader belongs to one link direction and is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "serverlink/byte_budget.h"
#include "serverlink/link_types.h"

namespace serverlink {

// Appends one frame (length field by `type` and `width`, then the payload) to `out`.
// Returns false, leaving `out` unchanged, when the length cannot be written: for mftCHAR
// its decimal text is wider than `width`, for mftDWORD it does not fit 32 bits.
bool appendFrame(std::string& out, TMessageFormatType type, int32_t width, const void* data, size_t size);
// Writes the length field alone into `out` (room for kMaxCharWidth bytes); returns its size, or
// -1 when appendFrame would refuse the length.
int framePrefix(char* out, TMessageFormatType type, int32_t width, size_t size);
// The bytes appendFrame would add, or 0 when it would refuse.
size_t frameSize(TMessageFormatType type, int32_t width, size_t size);

// Where a delivered message lay, for the delivery traces.
enum class MessageOrigin : uint8_t {
    Read,        // mftNone: one whole read
    WholeBuffer, // the message ended exactly at the end of what was buffered
    InBuffer,    // more bytes followed it in the buffer
};

enum class FrameFault : uint8_t {
    PrefixIncomplete, // fewer bytes buffered than the length field (a split frame; not an error)
    LengthNotNumber,  // mftCHAR length text is no decimal number: the buffer is dropped
    TooLarge,         // announced length above kMaxMessageSize: that message is skipped
    OverBudget,       // the buffer may not grow (its budget is spent): the receive state is dropped
};

// A receive buffer's bytes, as the reader hands them on with a message.
struct TFrameBlock {
    std::unique_ptr<char[]> Bytes;
    size_t Capacity = 0;
};

class FrameReader {
public:
    // A complete message; `data` is valid only during the call. `completesPending` is true
    // for the first message of a read that finished a message already waiting.
    using MessageSink =
        std::function<void(const char* data, size_t size, MessageOrigin origin, bool completesPending)>;
    // A framing fault: `value` is the buffered count (PrefixIncomplete) or the announced length
    // (TooLarge); `lengthField` holds the length field's bytes for LengthNotNumber.
    using FaultSink = std::function<void(FrameFault fault, uint64_t value, std::string_view lengthField)>;

    FrameReader() = default;
    FrameReader(TMessageFormatType type, int32_t width) { configure(type, width); }
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // Sets the frame kind and mftCHAR width (a width below 1 or above kMaxCharWidth is ignored).
    // Drops whatever is buffered.
    void configure(TMessageFormatType type, int32_t width);
    TMessageFormatType type() const { return type_; }
    int32_t width() const { return width_; }
    // The length field's size: 0, 4, or the width.
    size_t prefixLength() const;

    // Takes bytes of one read and hands on every message they complete, in stream order.
    // The sinks may be empty. Re-entrancy: the sinks must not feed this reader.
    void feed(const char* data, size_t size, const MessageSink& onMessage, const FaultSink& onFault = {});

    // For readers that read straight into the reader's buffer: write up to readSpace().size()
    // new bytes there, then call processAppended with their count. Same results as feed. Not for
    // mftNone. The space reaches to the end of the frame being received (a large frame is read
    // whole, so nothing is moved), or a general read size; empty when the budget refuses it.
    std::span<char> readSpace();
    // As readSpace, with room for at least `size` bytes.
    std::span<char> appendSpace(size_t size);
    void processAppended(size_t size, const MessageSink& onMessage, const FaultSink& onFault = {});

    // Messages announced longer than this are skipped (TooLarge); kMaxMessageSize at most.
    void setMaxMessageSize(uint64_t bytes) {
        maxMessage_ = bytes < kMaxMessageSize ? bytes : kMaxMessageSize;
    }
    uint64_t maxMessageSize() const { return maxMessage_; }

    // Charges the buffer's memory to `budget` (kept by the caller, outliving the reader).
    void setBudget(TByteBudget* budget) { budget_ = budget; }

    // From a message sink only: when the message being delivered is the last of the buffered
    // bytes, swaps the buffer, message and all, with `spare` (so the message goes on without a
    // copy; its `data` stays valid inside `spare`) and goes on with the spare. False when not.
    bool handOver(TFrameBlock& spare);

    // Safe from inside a sink: stops the feed after the message being delivered and drops
    // the receive state (the link is going away).
    void abandon();

    // A partial message waits for more bytes.
    bool pending() const { return end_ > begin_; }
    // Bytes of an oversized message still to be skipped.
    uint64_t skipping() const { return skip_; }
    size_t buffered() const { return end_ - begin_; }
    size_t bufferCapacity() const { return capacity_; }
    // Drops the receive state (used when a connection ends). Not from inside a sink.
    void reset();
    // As reset, and gives every byte of the buffer back.
    void release();

private:
    size_t cut(const char* p, size_t n, bool completesPending, bool moreFollows, const MessageSink& onMessage,
               const FaultSink& onFault, bool& dropAll);
    void processBufferedImpl(bool moreFollows, const MessageSink& onMessage, const FaultSink& onFault);
    size_t bytesToComplete() const;
    bool room(size_t size);
    bool resize(size_t capacity);
    bool append(const char* data, size_t size);
    void settle();

    TMessageFormatType type_ = TMessageFormatType::mftNone;
    uint64_t maxMessage_ = kMaxMessageSize;
    int32_t width_ = 4;
    // The receive buffer: [begin_, end_) is buffered, the rest of capacity_ is free.
    std::unique_ptr<char[]> buffer_;
    size_t capacity_ = 0;
    size_t begin_ = 0; // bytes at the front already handed on
    size_t end_ = 0;
    TByteBudget* budget_ = nullptr;
    size_t offered_ = 0;       // the space readSpace last gave
    bool filled_ = false;      // the last read filled it
    size_t deliveringEnd_ = 0; // while a buffered message is delivered: where it ends, else 0
    bool handedOver_ = false;
    uint64_t skip_ = 0; // bytes of a refused message not yet received
    size_t need_ = 0;   // length of the frame waiting at the front, once its length is known
    bool wasPending_ = false;
    bool abandoned_ = false;
};

// Trace texts of the framing layer. `client` selects the client's ("GenIPC.") or the
// server's ("GenIPS.") wording. Empty when that side traces nothing for the case.
std::string frameFaultTrace(bool client, FrameFault fault, uint64_t value, std::string_view lengthField,
                            TMessageFormatType type, const std::string& address, uint16_t port);
std::string frameFaultDetailTrace(bool client, FrameFault fault, std::string_view lengthField);
std::string frameDeliveryTrace(bool client, MessageOrigin origin, bool completesPending, size_t size,
                               const std::string& address, uint16_t port);

} // namespace serverlink
