/*
 * Splits a console's message into single requests, names them, and answers the few that are
 * handled here. walkClientRequests asks consoleRequestSize how long the request at the current
 * offset is, hands that slice to its callback and moves on by the same size. answerConsoleRequest
 * appends its reply to the caller's buffer and reports whether it took the request.
 */
#include "cdssim/console_requests.h"

#include "serverlink/records/qdx_header.h"
#include "serverlink/records/qdx_record_encode.h"
#include "serverlink/records/qdx_session_records.h"
#include "serverlink/records/record_writer.h"

namespace cdssim {

using serverlink::TQDXHeader;
using serverlink::TRecordReader;

namespace {

// Whole sizes in bytes, header included, of requests whose length does not vary; other codes are
// left to serverlink::requestSize.
size_t fixedSize(uint16_t code) {
    switch (code) {
    case 12:
    case 13:
    case 606:
        return 20;
    case 95:
    case 98:
    case 99:
    case 120:
    case 121:
    case 123:
    case 126:
    case 302:
        return 132;
    case 135:
        return 64;
    case 190:
        return 184;
    case 191:
    case 322:
        return 28;
    case 223:
        return 120;
    case 301:
        return 1416;
    case 304:
        return 264;
    case 321:
        return 360;
    default:
        return serverlink::requestSize(code);
    }
}

} // namespace

// Gives the size of the request that rest starts with. npos means too few bytes to tell or a bad
// length, and 0 is taken by walkClientRequests as an unknown code.
size_t consoleRequestSize(const TRecordReader& rest) {
    if (!rest.has(0, serverlink::kHeaderSize))
        return std::string::npos;
    const uint16_t code = rest.u16(0);
    // These four end in data of varying length, counted by the 32-bit value at offset 68: a count
    // of 10 makes a request of 82 bytes.
    if (code == 94 || code == 100 || code == 124 || code == 125) {
        if (!rest.has(68, 4))
            return std::string::npos;
        const int32_t after = rest.i32(68);
        // The sign is tested before the cast, which would turn a negative count into a huge one.
        // The subtraction cannot wrap, since the check above proved that at least 72 bytes are
        // there.
        if (after < 0 || static_cast<size_t>(after) > rest.size() - 72)
            return std::string::npos;
        return 72 + static_cast<size_t>(after);
    }
    if (code == 241) {
        if (!rest.has(8, 2))
            return std::string::npos;
        // Only the count is read here; whether that many bytes arrived is checked by
        // walkClientRequests.
        return 12 + static_cast<size_t>(rest.u16(8));
    }
    return fixedSize(code);
}

// Covers the codes that are sized in this file and passes the rest to serverlink::requestName, so
// a code added to the sizes needs its name here too.
std::string consoleRequestName(uint16_t code) {
    switch (code) {
    case 12:
        return "AgentReady";
    case 13:
        return "AgentNotReady";
    case 94:
        return "QueuedCallAttachDataPacket";
    case 95:
        return "RouteCall";
    case 98:
        return "AcceptQueueCall";
    case 99:
        return "DevicePickupCall";
    case 100:
        return "AttachDataPacket";
    case 120:
        return "DeviceDeallocateCall";
    case 121:
        return "RequestMoveCall";
    case 123:
        return "CallCompletion";
    case 124:
        return "QueuedCallDeleteDataPacket";
    case 125:
        return "DeleteDataPacket";
    case 126:
        return "RequestParkCall";
    case 135:
        return "AssignAgentCallState";
    case 190:
        return "AmendSpeedDials";
    case 191:
        return "DeleteSpeedDials";
    case 223:
        return "CallControl";
    case 241:
        return "ModuleVersion";
    case 301:
        return "SendXMLMessage";
    case 302:
        return "DeleteQueuedDataCall";
    case 304:
        return "RecallXMLMessage";
    case 321:
        return "AmendContactStatus";
    case 322:
        return "DeleteContactStatus";
    case 606:
        return "SetQueueEmergencyStatus";
    default:
        return serverlink::requestName(code);
    }
}

// Returns false with out untouched when the request is not one of these, so the caller can still
// answer it another way.
bool answerConsoleRequest(const TSite& site, const serverlink::TRequestView& r, std::string& out) {
    constexpr uint16_t kReady = 12, kNotReady = 13;
    if (r.Header.Code == kReady || r.Header.Code == kNotReady) {
        // Confirmed, and the operator's new state follows as the server pushes it.
        out += serverlink::encodeConfirmation(
            TQDXHeader{serverlink::qdxcode::Confirmation, serverlink::kSubCodeAnswer, r.Header.InvokeID});
        // The confirmation carries the request's invoke ID, the pushed state 0. Code 12 gives
        // status 2, code 13 status 0.
        serverlink::TQDXAgentState state;
        state.StatusCode = r.Header.Code == kReady ? 2 : 0;
        state.Instigator = 2;
        out += serverlink::encodeFixed(
            TQDXHeader{serverlink::qdxcode::AgentState, serverlink::kSubCodePushed, 0}, state);
        return true;
    }
    if (r.Header.Code != 241)
        return false;
    serverlink::TRecordWriter w(12);
    TQDXHeader{241, serverlink::kSubCodeAnswer, r.Header.InvokeID}.write(w);
    w.appendCounted(2, site.ConsoleFiles);
    w.appendCounted(2, site.ConsoleVersion);
    // Filled in last, once both texts are in: the bytes after the first 12, so a reply of 40 bytes
    // stores 28. consoleRequestSize reads the same layout for this code.
    w.u16(8, static_cast<uint16_t>(w.size() - 12));
    out += w.take();
    return true;
}

// Returns how many requests were handed over, which may be fewer than the message holds if one
// cannot be sized. onRequest must be callable; trace may be empty.
size_t walkClientRequests(std::string_view message,
                          const std::function<void(const serverlink::TRequestView&)>& onRequest,
                          const std::function<void(const std::string&)>& trace) {
    const TRecordReader all(message);
    size_t off = 0, count = 0;
    while (off < all.size()) {
        const TRecordReader rest = all.sub(off, all.size() - off);
        const size_t size = consoleRequestSize(rest);
        // Without a size the start of the next request is unknown, so the walk ends here and the
        // requests already handed over stand. A size of 0 would also keep the loop at the same
        // offset for ever.
        if (size == 0 || size == std::string::npos || !rest.has(0, size)) {
            if (trace)
                trace((size == 0 ? "unknown request code at " : "request cut short at ") +
                      std::to_string(off));
            break;
        }
        const TQDXHeader h = TQDXHeader::read(rest.sub(0, serverlink::kHeaderSize));
        onRequest(serverlink::TRequestView{h, rest.sub(0, size)});
        ++count;
        off += size;
    }
    return count;
}

} // namespace cdssim
