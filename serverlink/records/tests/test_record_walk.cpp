// The walk over one message: offsets, lengths, keep-alive, and how it stops on bad input.
#include "record_bytes.h"
#include "serverlink/records/qdx_record_encode.h"
#include "serverlink/records/qdx_record_set.h"
#include "serverlink/records/record_walk.h"

#include <gtest/gtest.h>

#include <vector>

using namespace serverlink;
using recordtest::Bytes;
using recordtest::Stream;

namespace {

struct Seen {
    uint16_t code;
    uint16_t sub;
    int32_t invoke;
    size_t offset;
    size_t length;
};

struct Walk {
    std::vector<Seen> records;
    std::vector<std::string> traces;
    TWalkResult result;

    explicit Walk(const std::string& message) {
        result = walkRecords(
            message,
            [&](const TRecordView& v) {
                records.push_back(
                    {v.Header.Code, v.Header.SubCode, v.Header.InvokeID, v.Offset, v.Bytes.size()});
            },
            [&](const std::string& line) { traces.push_back(line); });
    }
};

std::string cat(std::initializer_list<std::string> parts) {
    std::string s;
    for (const auto& p : parts)
        s += p;
    return s;
}

} // namespace

TEST(RecordWalk, FixedRecordsBackToBack) {
    const std::string msg = cat({Bytes(1, 1, 0x70000001, 12), Bytes(3, 2, 7, 392), Bytes(7, 2, 8, 60)});
    Walk w(msg);
    ASSERT_EQ(w.records.size(), 3u);
    EXPECT_EQ(w.records[0].offset, 0u);
    EXPECT_EQ(w.records[1].offset, 12u);
    EXPECT_EQ(w.records[2].offset, 404u);
    EXPECT_EQ(w.records[1].length, 392u);
    EXPECT_EQ(w.records[2].invoke, 8);
    EXPECT_EQ(w.result.End, TWalkEnd::Complete);
    EXPECT_EQ(w.result.Consumed, msg.size());
    EXPECT_TRUE(w.traces.empty());
}

TEST(RecordWalk, StopsCleanlyWithATrace) {
    struct Case {
        const char* name;
        std::string message;
        size_t recordsBefore;
        TWalkEnd end;
    };
    const std::string good = Bytes(1, 1, 5, 12);
    const Case cases[] = {
        {"truncated last record", cat({good, Bytes(3, 2, 1, 392).str().substr(0, 200)}), 1,
         TWalkEnd::Truncated},
        {"half a header", cat({good, std::string("\x07\x00\x02", 3)}), 1, TWalkEnd::Truncated},
        {"length that lies", cat({good, Bytes(76, 2, 1, 40).u32(8, 500).u32(12, 1)}), 1, TWalkEnd::Truncated},
        {"length below the head", cat({good, Bytes(170, 2, 1, 40).u32(8, 1).u32(12, 4)}), 1,
         TWalkEnd::BadLength},
        {"call information shorter than its head", cat({good, Bytes(17, 2, 1, 60).u32(28, 10)}), 1,
         TWalkEnd::BadLength},
        {"snapshot length of zero", cat({good, Bytes(92, 2, 1, 40)}), 1, TWalkEnd::BadLength},
        {"unknown code", cat({good, Bytes(999, 2, 1, 12), good}), 1, TWalkEnd::UnknownCode},
        {"a code only clients send", cat({good, Bytes(12, 0, 1, 20), good}), 1, TWalkEnd::UnknownCode},
        {"server information not pushed", cat({good, Bytes(20, 1, 1, 8), good}), 1, TWalkEnd::NotPushed},
        {"server information without a stream", cat({good, Bytes(20, 2, 1, 8).raw("TPF1"), good}), 1,
         TWalkEnd::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Walk w(c.message);
        EXPECT_EQ(w.records.size(), c.recordsBefore);
        EXPECT_EQ(w.result.End, c.end);
        EXPECT_EQ(w.result.Consumed, 12u);
        ASSERT_EQ(w.traces.size(), 1u);
        EXPECT_NE(w.traces[0].find(walkEndName(c.end)), std::string::npos) << w.traces[0];
        EXPECT_NE(w.traces[0].find("\"Offset:12\""), std::string::npos) << w.traces[0];
    }
}

TEST(RecordWalk, VariableLengthsByForm) {
    // Each record is followed by a confirmation; the walk must land exactly on it.
    const std::string conf = Bytes(1, 1, 99, 12);
    struct Case {
        const char* name;
        std::string record;
        size_t length;
    };
    const Case cases[] = {
        {"length and count: length + 8", Bytes(76, 2, 1, 208).u32(8, 200), 208},
        {"length and count: length 0 takes the head", Bytes(76, 2, 1, 16).u32(12, 3), 16},
        {"count and length: length", Bytes(170, 2, 1, 30).u32(12, 30), 30},
        {"length then count: length", Bytes(606, 2, 1, 24).u32(8, 24), 24},
        {"body length: body + 16", Bytes(316, 2, 1, 21).u32(12, 5), 21},
        {"snapshot: length", Bytes(92, 2, 1, 25).u32(8, 25), 25},
        {"call information: length + 8", Bytes(17, 2, 1, 60).u32(28, 52), 60},
        {"CT link: length + 12", Bytes(224, 3, 1, 15).u16(8, 3), 15},
        {"module version: length + 12", Bytes(241, 1, 1, 16).u16(8, 4), 16},
        {"request data with its text", Bytes(122, 1, 1, 21).u16(12, 5).s(16, "hello"), 21},
        {"request data whose text does not fit", Bytes(122, 1, 1, 19).u16(12, 5).s(16, "hel"), 16},
        {"server information: header + stream",
         cat({Bytes(20, 2, 1, 8),
              Stream("TQDXServerInformation", "ServerInformation").str("x").end().bytes()}),
         8 + 4 + 22 + 1 + 18 + 3 + 2},
        {"user text message: 20 + stream",
         cat({Bytes(26, 2, 1, 20), Stream("TQDXUsrTxtMsg", "UserMessage").str("hi").end().bytes()}),
         20 + 4 + 14 + 1 + 12 + 4 + 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "request data whose text does not fit": the confirmation would supply the missing bytes,
        // so that case stands alone at the end of its message.
        const bool alone = c.record.size() != c.length;
        Walk w(alone ? c.record : cat({c.record, conf}));
        if (alone) {
            ASSERT_GE(w.records.size(), 1u);
            EXPECT_EQ(w.records[0].length, c.length);
            continue;
        }
        ASSERT_EQ(w.records.size(), 2u);
        EXPECT_EQ(w.records[0].length, c.length);
        EXPECT_EQ(w.records[1].offset, c.length);
        EXPECT_EQ(w.records[1].invoke, 99);
        EXPECT_EQ(w.result.End, TWalkEnd::Complete);
    }
}

TEST(RecordWalk, KeepAliveIsAnsweredBeforeTheNextRecord) {
    const std::string msg =
        cat({Bytes(256, 0, 42, 8), Bytes(64, 2, 7, 32).s(8, "AG1").s(18, "SK1").i32(28, 5)});
    std::vector<std::string> events;
    std::string reply;
    TQDXRecordSet set;
    auto res = walkRecords(msg, [&](const TRecordView& v) {
        if (v.Header.Code == qdxcode::KeepAlive && v.Header.SubCode == kSubCodeRequest) {
            reply = makeKeepAliveReply(v.Header);
            events.push_back("answered");
        }
        set.decode(v, [&](const TDecodedRecord& d) {
            events.push_back("decoded " + std::to_string(d.View.Header.Code) + " at " +
                             std::to_string(d.View.Offset));
        });
    });
    EXPECT_EQ(res.End, TWalkEnd::Complete);
    EXPECT_EQ(reply, Bytes(256, 1, 42, 8).str());
    EXPECT_EQ(events, (std::vector<std::string>{"answered", "decoded 256 at 0", "decoded 64 at 8"}));
    EXPECT_EQ(set.AgentSkillDetails.SkillReference, "SK1");
    EXPECT_EQ(makeKeepAliveRequest(1), Bytes(256, 0, 1, 8).str());
}

TEST(RecordWalk, InvokeCountersStartWhereThePeerExpects) {
    TQDXInvokeCounters ids;
    EXPECT_EQ(ids.NextInvokeID(), 0x70000001);
    EXPECT_EQ(ids.NextInvokeID(), 0x70000002);
    EXPECT_EQ(ids.NextKeepAliveID(), 1);
    EXPECT_EQ(ids.NextKeepAliveID(), 2);
    EXPECT_EQ(ids.CurrentInvokeID(), 0x70000002);
}

TEST(RecordWalk, WrongSubCodeIsSteppedOverWithoutAnnouncing) {
    const std::string msg = cat({Bytes(64, 1, 7, 32), Bytes(1, 2, 8, 12), Bytes(82, 0, 9, 28).s(8, "Q1")});
    TQDXRecordSet set;
    std::vector<uint16_t> announced;
    auto res = walkRecords(msg, [&](const TRecordView& v) {
        set.decode(v, [&](const TDecodedRecord& d) { announced.push_back(d.View.Header.Code); });
    });
    EXPECT_EQ(res.Records, 3u);
    // 64 wants sub-code 2 and 1 wants 1; the queue status is taken whatever its sub-code.
    EXPECT_EQ(announced, std::vector<uint16_t>{82});
    EXPECT_EQ(set.QueueStatus.QueueReference, "Q1");
}

TEST(RecordWalk, EntriesThatOverrunTheirRecordDropTheRest) {
    // Three contact numbers announced, but the second runs past the record's stated length.
    Bytes rec(77, 2, 1, 16);
    rec.c8("N1").c8("C1").a8(1).c8("100").c8("T");
    rec.c8("N2").c8("C2").a8(0).c8("2000000");
    rec.u32(8, static_cast<uint32_t>(rec.size() - 8 - 4)); // cuts the second entry short
    rec.u32(12, 3);
    const std::string msg = cat({rec.str().substr(0, rec.size() - 4), Bytes(1, 1, 2, 12)});
    TQDXRecordSet set;
    std::vector<std::string> numbers;
    std::vector<std::string> traces;
    auto res = walkRecords(
        msg,
        [&](const TRecordView& v) {
            set.decode(v,
                       [&](const TDecodedRecord&) { numbers.push_back(set.ContactNumber.NumberReference); });
        },
        [&](const std::string& t) { traces.push_back(t); });
    EXPECT_EQ(numbers, std::vector<std::string>{"N1"});
    EXPECT_EQ(res.End, TWalkEnd::Truncated);
    EXPECT_EQ(res.Records, 0u);
    ASSERT_EQ(traces.size(), 1u);
}

TEST(RecordWalk, AHandlerExceptionEndsTheWalk) {
    const std::string msg = cat({Bytes(1, 1, 1, 12), Bytes(1, 1, 2, 12)});
    std::vector<std::string> traces;
    int calls = 0;
    auto res = walkRecords(
        msg,
        [&](const TRecordView&) {
            ++calls;
            throw std::runtime_error("owner failed");
        },
        [&](const std::string& t) { traces.push_back(t); });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(res.End, TWalkEnd::Exception);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("owner failed"), std::string::npos);
}

TEST(RecordWalk, CallObjectThatCannotBeReadIsSkippedByItsLength) {
    // The head says 60 bytes; the stream inside is garbage. No event, the next record is found.
    const std::string msg = cat({Bytes(17, 2, 1, 60).u32(28, 52).s(44, "TPF0garbage"), Bytes(1, 1, 2, 12)});
    TQDXRecordSet set;
    std::vector<uint16_t> announced;
    std::vector<std::string> traces;
    auto res = walkRecords(msg, [&](const TRecordView& v) {
        set.decode(
            v, [&](const TDecodedRecord& d) { announced.push_back(d.View.Header.Code); },
            [&](const std::string& t) { traces.push_back(t); });
    });
    EXPECT_EQ(res.End, TWalkEnd::Complete);
    EXPECT_EQ(announced, std::vector<uint16_t>{1});
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].rfind("\"IQDXProcessClientCallInfo:\"", 0), 0u) << traces[0];
}

TEST(RecordWalk, AMessageAboveTheFrameLimitIsRefusedWhole) {
    std::string msg(10'485'761, '\0');
    const std::string conf = Bytes(1, 1, 1, 12);
    msg.replace(0, conf.size(), conf);
    Walk w(msg);
    EXPECT_TRUE(w.records.empty());
    EXPECT_EQ(w.result.End, TWalkEnd::TooLarge);
    EXPECT_EQ(w.traces.size(), 1u);
}
