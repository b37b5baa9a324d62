// Writing incoming-direction records: what a peer playing the call-distribution server sends,
// byte for byte as a client decodes it. Each function returns one whole record; records are
// concatenated to make a message. Thread safe (no shared state).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "serverlink/records/qdx_config_records.h"
#include "serverlink/records/qdx_directory_records.h"
#include "serverlink/records/qdx_header.h"
#include "serverlink/records/qdx_session_records.h"

namespace serverlink {

// A record of fixed size (the code's size from the code table) laid out by `obj`.
template <class T> std::string encodeFixed(const TQDXHeader& h, const T& obj) {
    const TRecordKindInfo k = incomingRecordKind(h.Code);
    if (k.Form != TRecordForm::Fixed)
        throw std::logic_error("code " + std::to_string(h.Code) + " has no fixed size");
    TRecordWriter w(k.FixedSize);
    h.write(w);
    writeFixed(w, obj);
    return w.take();
}

// Header-only records (configuration start and end, notifications, keep-alive, confirmation).
std::string encodeHeaderOnly(const TQDXHeader& h);
// Code 1, 12 bytes.
std::string encodeConfirmation(const TQDXHeader& h);
// Code 24: the forwarding fields and the instigator and data state.
std::string encodeAgentForwardingInformation(const TQDXHeader& h, const TQDXAgentForwarding& f);
// Code 230: the reason-code layout without the short code.
std::string encodeCompletionCode(const TQDXHeader& h, const TQDXAgentNotReadyReason& c);

// Body-length form (154, 193, 196, 310, 311, 316, 320, 323): the body from offset 16.
template <class T> std::string encodeBody(const TQDXHeader& h, const T& body) {
    TRecordWriter w(16);
    h.write(w);
    writeSeq(w, body);
    w.u32(12, static_cast<uint32_t>(w.size() - 16));
    return w.take();
}

// The length and count fields of a record of counted entries (the head and the entries
// written), in the code's form.
inline void writeEntryCounts(TRecordWriter& w, uint16_t code, uint32_t count) {
    const auto total = static_cast<uint32_t>(w.size());
    switch (incomingRecordKind(code).Form) {
    case TRecordForm::LengthAndCount:
        w.u32(8, total - 8);
        w.u32(12, count);
        break;
    case TRecordForm::CountAndLength:
        w.u32(8, count);
        w.u32(12, total);
        break;
    case TRecordForm::LengthThenCount:
        w.u32(8, total);
        w.u32(12, count);
        break;
    default:
        throw std::logic_error("code " + std::to_string(code) + " carries no counted entries");
    }
}

// Counted entries after a 16-byte head, in the code's form (76-78, 170, 171, 199-202, 606, 607).
template <class T> std::string encodeEntries(const TQDXHeader& h, const std::vector<T>& entries) {
    TRecordWriter w(16);
    h.write(w);
    for (const T& e : entries)
        writeSeq(w, e);
    writeEntryCounts(w, h.Code, static_cast<uint32_t>(entries.size()));
    return w.take();
}

// Codes 17 and 96: the 44-byte head (its length field is set here), the call object and the
// data packets as given.
template <class CallData>
std::string encodeClientCallInformation(const TQDXHeader& h, const TQDXClientCallInformation& head,
                                        const CallData& data, std::string_view packets = {}) {
    TRecordWriter w(kCallInformationHeadSize);
    h.write(w);
    TQDXClientCallInformation copy = head;
    copy.Packets = TRecordReader();
    writeFixed(w, copy);
    std::string stream;
    writeComponent(stream, data);
    w.appendBytes(stream);
    w.appendBytes(packets);
    w.i32(28, static_cast<int32_t>(w.size() - 8));
    return w.take();
}

// Code 20: the header and the server information component (password scrambled).
std::string encodeServerInformation(const TQDXHeader& h, const TQDXServerInformation& info);
// Code 26: the 20-byte head and the message text's component.
std::string encodeUserMessage(const TQDXHeader& h, const TQDXUserMessage& msg);
// Code 92: the head, the device name, the call entries and the message entries.
std::string encodeDeviceCallSnapshot(const TQDXHeader& h, const std::string& device,
                                     const std::vector<TQDXDeviceCallSnapshot>& calls,
                                     const std::vector<TDeviceMessageSnapshot>& messages);
// Code 224: the sub-code of `h` is the kind (1, 2 or 4) that `event` belongs to.
template <class T> std::string encodeCTLinkEvent(const TQDXHeader& h, const T& event) {
    TRecordWriter w(kCTLinkHeadSize);
    h.write(w);
    writeSeq(w, event);
    w.u16(8, static_cast<uint16_t>(w.size() - kCTLinkHeadSize));
    return w.take();
}
// Code 122: the head and, when it has one, the text.
std::string encodeRequestDataReply(const TQDXHeader& h, const TQDXRequestDataReply& reply);
// Code 241.
std::string encodeModuleVersion(const TQDXHeader& h, const TQDXModuleVersion& v);

} // namespace serverlink
