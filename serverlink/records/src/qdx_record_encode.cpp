#include "serverlink/records/qdx_record_encode.h"

namespace serverlink {

std::string encodeHeaderOnly(const TQDXHeader& h) {
    TRecordWriter w(kHeaderSize);
    h.write(w);
    return w.take();
}

std::string encodeConfirmation(const TQDXHeader& h) {
    TRecordWriter w(12);
    h.write(w);
    return w.take();
}

std::string encodeAgentForwardingInformation(const TQDXHeader& h, const TQDXAgentForwarding& f) {
    TRecordWriter w(152);
    h.write(w);
    TFixedOut out(w);
    const_cast<TQDXAgentForwarding&>(f).layoutInformation(out);
    return w.take();
}

std::string encodeCompletionCode(const TQDXHeader& h, const TQDXAgentNotReadyReason& c) {
    TRecordWriter w(92);
    h.write(w);
    TFixedOut out(w);
    const_cast<TQDXAgentNotReadyReason&>(c).layoutCompletionCode(out);
    return w.take();
}

std::string encodeServerInformation(const TQDXHeader& h, const TQDXServerInformation& info) {
    std::string out = encodeHeaderOnly(h);
    writeComponent(out, info);
    return out;
}

std::string encodeUserMessage(const TQDXHeader& h, const TQDXUserMessage& msg) {
    TRecordWriter w(kUserTextMessageHeadSize);
    h.write(w);
    writeFixed(w, msg);
    std::string out = w.take();
    TQDXUsrTxtMsg component;
    component.Text = msg.Text;
    writeComponent(out, component);
    return out;
}

std::string encodeDeviceCallSnapshot(const TQDXHeader& h, const std::string& device,
                                     const std::vector<TQDXDeviceCallSnapshot>& calls,
                                     const std::vector<TDeviceMessageSnapshot>& messages) {
    TRecordWriter w(kDeviceCallSnapshotHeadSize);
    h.write(w);
    w.appendCounted(1, device);
    for (const auto& c : calls)
        writeSeq(w, c);
    for (const auto& m : messages)
        writeSeq(w, m);
    w.u32(8, static_cast<uint32_t>(w.size()));
    w.u32(12, static_cast<uint32_t>(calls.size()));
    w.u16(16, static_cast<uint16_t>(messages.size()));
    return w.take();
}

std::string encodeRequestDataReply(const TQDXHeader& h, const TQDXRequestDataReply& reply) {
    TRecordWriter w(16);
    h.write(w);
    w.u16(8, static_cast<uint16_t>(reply.Result));
    w.u16(10, static_cast<uint16_t>(reply.FailureReason));
    if (reply.HasText && !reply.Text.empty()) {
        std::string_view text(reply.Text);
        text = text.substr(0, 0xFFFF);
        w.u16(12, static_cast<uint16_t>(text.size()));
        w.appendBytes(text);
    }
    return w.take();
}

std::string encodeModuleVersion(const TQDXHeader& h, const TQDXModuleVersion& v) {
    TRecordWriter w(12);
    h.write(w);
    w.appendCounted(2, v.ModuleName);
    w.appendCounted(2, v.Version);
    w.u16(8, static_cast<uint16_t>(w.size() - 12));
    return w.take();
}

} // namespace serverlink
