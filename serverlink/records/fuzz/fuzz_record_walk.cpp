// A message from a peer walked and decoded record by record, in both call-object formats. The
// walk must stay inside the message whatever the bytes say; keep-alive replies and every
// decoded object are touched so that a bad read would show.
#include "serverlink/records/qdx_record_encode.h"
#include "serverlink/records/qdx_record_set.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace serverlink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view message(reinterpret_cast<const char*>(data), size);
    static TQDXRecordSet client(TCallDataFormat::Client21);
    static TQDXRecordSet console(TCallDataFormat::Agent22);
    size_t sum = 0;
    for (TQDXRecordSet* set : {&client, &console}) {
        auto res = walkRecords(
            message,
            [&](const TRecordView& v) {
                if (v.Header.Code == qdxcode::KeepAlive && v.Header.SubCode == kSubCodeRequest)
                    sum += makeKeepAliveReply(v.Header).size();
                set->decode(
                    v,
                    [&](const TDecodedRecord& d) {
                        sum += d.View.Bytes.size() + static_cast<size_t>(d.Kind);
                        if (d.View.Header.Code == qdxcode::ClientCallInformation)
                            sum += set->ClientCallInformation.Packets.size();
                    },
                    [&](const std::string& t) { sum += t.size(); });
            },
            [&](const std::string& t) { sum += t.size(); });
        if (res.Consumed > size)
            __builtin_trap();
    }
    return sum == 0xFFFFFFFF ? 1 : 0;
}
