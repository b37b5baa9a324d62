// A message from a client walked request by request and every request read by its layout, as
// the simulated server does: the walk and the reads must stay inside the message.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "serverlink/records/qdx_requests.h"

using namespace serverlink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace q = qdxrequest;
    size_t sum = 0;
    walkRequests(std::string_view(reinterpret_cast<const char*>(data), size), [&](const TRequestView& r) {
        switch (r.Header.Code) {
        case q::AmendContactInfo: {
            TAmendContactInfoReq x;
            readFixed(r.Bytes, x);
            sum += x.InformationText.size() + x.AbsenceMessage.size();
            break;
        }
        case q::ClientLogin: {
            TClientLoginReq x;
            readFixed(r.Bytes, x);
            sum += x.UserName.size() + x.Password.size();
            break;
        }
        case q::ConsoleLogin: {
            TConsoleLoginReq x;
            readFixed(r.Bytes, x);
            sum += x.LoginName.size();
            break;
        }
        case q::Configuration: {
            TConfigurationReq x;
            readFixed(r.Bytes, x);
            sum += x.StartReference.size();
            break;
        }
        case q::AmendContactHeader: {
            TAmendContactHeaderReq x;
            readFixed(r.Bytes, x);
            sum += x.SourceIdentifier.size();
            break;
        }
        default:
            sum += r.Bytes.size();
        }
    });
    return sum == 0xFFFFFFFF;
}
