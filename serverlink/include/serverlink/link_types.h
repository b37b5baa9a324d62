// Shared vocabulary of the framed TCP client and server: frame kinds, connection reports,
// socket error kinds and the receive size limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace serverlink {

// How one direction of a link marks message boundaries.
enum class TMessageFormatType : uint8_t {
    mftNone = 0,  // no length field: every socket read is one message
    mftDWORD = 1, // 32-bit little-endian payload length, then the payload
    mftCHAR = 2,  // the payload length as W decimal digits ("0"-padded), then the payload
};

// Connection reports to the owner.
enum class TConnectionNotify : uint8_t {
    ciConnected = 0,
    ciDisconnected = 1,
    ciConnectionLost = 2, // the client only: the link dropped without Disconnect
};

// The socket layer's error kinds, in the order peers and owners number them.
enum class TErrorEvent : uint8_t {
    eeGeneral = 0,
    eeSend = 1,
    eeReceive = 2,
    eeConnect = 3,
    eeDisconnect = 4,
    eeAccept = 5,
    eeLookup = 6,
};

// Output state of a link. The client uses cosInline and cosOffline; the server all five.
enum class TConnectionOutputState : uint8_t {
    cosIdle = 0,        // nothing queued
    cosInline = 1,      // client: sends go straight to the socket; server: waiting for the send thread
    cosBlocked = 2,     // a write would block; waiting for the socket to take more
    cosOffline = 3,     // client: sends go to the offline queue; server: draining after a block
    cosDeallocated = 4, // released; freed by the send thread
};

enum class TConnectionType : uint8_t {
    cctBlocking = 0,
    cctNonBlocking = 1,
};

// The largest payload a receiver accepts (10 MiB). Longer messages are dropped.
inline constexpr uint32_t kMaxMessageSize = 10'485'760;
// The widest mftCHAR length field a setter accepts; wider values are ignored like 0.
inline constexpr int32_t kMaxCharWidth = 64;
// Default cap on the bytes queued for one link, so a peer that stops reading cannot eat memory.
inline constexpr size_t kDefaultMaxQueuedBytes = 64u * 1024 * 1024;
// The error number a send that would block reports in traces.
inline constexpr int kWouldBlockError = 10035;

const char* formatTypeName(TMessageFormatType t);
const char* connectionNotifyName(TConnectionNotify n);
const char* errorEventName(TErrorEvent e);
const char* connectionTypeName(TConnectionType t);
const char* outputStateName(TConnectionOutputState s);

} // namespace serverlink
