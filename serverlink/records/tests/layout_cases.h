// A table of record layouts: each case is one record as bytes, what a client must read from it,
// and how the library writes the same record back (the bytes must come out identical).
#pragma once

#include "record_bytes.h"
#include "serverlink/records/qdx_record_encode.h"
#include "serverlink/records/qdx_record_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace recordtest {

struct LayoutCase {
    const char* name;
    std::string bytes;
    std::function<void(const serverlink::TQDXRecordSet&)> check;
    // Empty for the few records that only ever come in; else the writer of the record.
    std::function<std::string(const serverlink::TQDXRecordSet&, const serverlink::TQDXHeader&)> encode;
};

inline void runLayoutCases(const std::vector<LayoutCase>& cases,
                           serverlink::TCallDataFormat format = serverlink::TCallDataFormat::Client21) {
    using namespace serverlink;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQDXRecordSet set(format);
        int announced = 0;
        std::vector<std::string> traces;
        auto res = walkRecords(
            c.bytes,
            [&](const TRecordView& v) {
                set.decode(
                    v,
                    [&](const TDecodedRecord& d) {
                        ++announced;
                        c.check(set);
                        if (c.encode) {
                            EXPECT_EQ(hex(c.encode(set, d.View.Header)), hex(c.bytes));
                        }
                    },
                    [&](const std::string& t) { traces.push_back(t); });
            },
            [&](const std::string& t) { traces.push_back(t); });
        EXPECT_EQ(res.End, TWalkEnd::Complete);
        EXPECT_EQ(announced, 1);
        EXPECT_TRUE(traces.empty()) << (traces.empty() ? "" : traces[0]);
    }
}

// The writer for a record of fixed size whose object is `member` of the set.
template <class T> auto fixedWriter(T serverlink::TQDXRecordSet::*member) {
    return [member](const serverlink::TQDXRecordSet& s, const serverlink::TQDXHeader& h) {
        return serverlink::encodeFixed(h, s.*member);
    };
}
template <class T> auto bodyWriter(T serverlink::TQDXRecordSet::*member) {
    return [member](const serverlink::TQDXRecordSet& s, const serverlink::TQDXHeader& h) {
        return serverlink::encodeBody(h, s.*member);
    };
}
template <class T> auto entryWriter(T serverlink::TQDXRecordSet::*member) {
    return [member](const serverlink::TQDXRecordSet& s, const serverlink::TQDXHeader& h) {
        return serverlink::encodeEntries(h, std::vector<T>{s.*member});
    };
}

} // namespace recordtest
