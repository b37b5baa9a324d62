#include "serverlink/records/qdx_requests.h"

namespace serverlink {

size_t requestSize(uint16_t code) {
    namespace q = qdxrequest;
    switch (code) {
    case q::ConsoleLogin:
        return 120;
    case q::ConsoleLogout:
    case q::ServerInformation:
    case q::KeepAlive:
        return 8;
    case q::ClientLogin:
        return 128;
    case q::ClientLogout:
        return 64;
    case q::AmendContactHeader:
        return 316;
    case q::DeleteContactHeader:
    case q::DeleteContactNumber:
    case q::DeleteContactInfo:
    case q::DeleteDirectoryGroupNumber:
        return 20;
    case q::AmendContactNumber:
        return 80;
    case q::AmendContactInfo:
        return 8032;
    case q::Configuration:
        return 28;
    case q::AmendDirectoryGroupNumber:
        return 40;
    case q::AmendContactItem:
        return 300;
    case q::DeleteContactItem:
        return 28;
    case q::Req600:
    case q::EnableDisable:
        return 12;
    default:
        return 0;
    }
}

std::string requestName(uint16_t code) {
    namespace q = qdxrequest;
    switch (code) {
    case q::ConsoleLogin:
        return "ConsoleLogin";
    case q::ConsoleLogout:
        return "ConsoleLogout";
    case q::ServerInformation:
        return "ServerInformation";
    case q::ClientLogin:
        return "ClientLogin";
    case q::ClientLogout:
        return "ClientLogout";
    case q::AmendContactHeader:
        return "AmendContactHeader";
    case q::DeleteContactHeader:
        return "DeleteContactHeader";
    case q::AmendContactNumber:
        return "AmendContactNumber";
    case q::DeleteContactNumber:
        return "DeleteContactNumber";
    case q::AmendContactInfo:
        return "AmendContactInfo";
    case q::DeleteContactInfo:
        return "DeleteContactInfo";
    case q::Configuration:
        return "Configuration";
    case q::AmendDirectoryGroupNumber:
        return "AmendDirectoryGroupNumber";
    case q::DeleteDirectoryGroupNumber:
        return "DeleteDirectoryGroupNumber";
    case q::AmendContactItem:
        return "AmendContactItem";
    case q::DeleteContactItem:
        return "DeleteContactItem";
    case q::KeepAlive:
        return "KeepAlive";
    case q::Req600:
        return "Req600";
    case q::EnableDisable:
        return "EnableDisable";
    default:
        return "Unknown(" + std::to_string(code) + ")";
    }
}

std::string encodeHeaderRequest(uint16_t code, int32_t invokeID) {
    TRecordWriter w(kHeaderSize);
    TQDXHeader{code, kSubCodeRequest, invokeID}.write(w);
    return w.take();
}

size_t walkRequests(std::string_view message, const std::function<void(const TRequestView&)>& onRequest,
                    const std::function<void(const std::string&)>& trace) {
    const TRecordReader all(message);
    size_t off = 0, count = 0;
    while (off < all.size()) {
        if (!all.has(off, kHeaderSize)) {
            if (trace)
                trace("request header cut short at " + std::to_string(off));
            break;
        }
        const TQDXHeader h = TQDXHeader::read(all.sub(off, kHeaderSize));
        // A keep-alive answer travels in the request direction too.
        const size_t size = requestSize(h.Code);
        if (size == 0) {
            if (trace)
                trace("unknown request code " + std::to_string(h.Code) + " at " + std::to_string(off));
            break;
        }
        if (!all.has(off, size)) {
            if (trace)
                trace(requestName(h.Code) + " runs past the message at " + std::to_string(off));
            break;
        }
        onRequest(TRequestView{h, all.sub(off, size)});
        ++count;
        off += size;
    }
    return count;
}

} // namespace serverlink
