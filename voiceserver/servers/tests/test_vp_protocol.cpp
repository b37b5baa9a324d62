// The voice-processing records: the walk of a client's payload, the line data of the store-script
// request, the server's records, and the call data kept per port.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/loop.h"
#include "serverlink/records/record_reader.h"
#include "serverlink/records/record_writer.h"
#include "voiceserver/protocol/vp_protocol.h"
#include "voiceserver/servers/vp_server.h"

using namespace voiceserver;
using serverlink::TRecordReader;
using serverlink::TRecordWriter;

namespace {

// Builds a record of the given size from its header alone: code at 0, invoke id at 4, class at 8.
// The code is not checked, so the tests can also make records that no encoder would produce. Class
// 0 marks a request.
std::string RawRequest(int32_t code, int32_t invoke, size_t size, int32_t cls = 0) {
    TRecordWriter w(size);
    w.i32(0, code);
    w.i32(4, invoke);
    w.i32(8, cls);
    return w.take();
}

std::string Register(int32_t invoke, const std::string& name) {
    std::string r = RawRequest(1, invoke, 64);
    // Overwrites as many bytes as it inserts, so the record keeps its 64 bytes as long as the name
    // fits behind offset 12.
    r.replace(12, name.size(), name);
    return r;
}

// Means "work the value out". INT32_MIN is used because the tests need small negative numbers such
// as -5 and -2 as real, bad values.
constexpr int32_t kAuto = INT32_MIN;

// A store-script request with these line entries (length, then text) and the stated n and count
// (by default what the entries take).
std::string StoreScript(const std::vector<std::pair<int32_t, std::string>>& entries, int32_t n = kAuto,
                        int32_t count = kAuto) {
    TRecordWriter lines;
    for (const auto& [len, text] : entries) {
        // The length is written as given and not taken from the text, so an entry such as {9, "A"}
        // can claim more than it holds.
        lines.appendI32(len);
        lines.appendBytes(text);
    }
    // The fixed part is 340 bytes, with the size of the line data at 332 and the number of lines
    // at 336. For the entries A, empty and B these are (4 + 1) + (4 + 0) + (4 + 1) = 14 and 3.
    TRecordWriter w(340);
    w.i32(0, 23);
    w.i32(4, 9);
    w.text(12, 51, 50, "Opening hours");
    w.text(63, 10, 9, "SCR000007");
    w.i32(332, n != kAuto ? n : static_cast<int32_t>(lines.size()));
    w.i32(336, count != kAuto ? count : static_cast<int32_t>(entries.size()));
    w.appendBytes(lines.bytes());
    return w.take();
}

// Checks that damage ends the walk where it occurs: requests before it are kept, and valid ones
// after it are not picked up again.
TEST(VPProtocol, TheWalkHandsOnRequestsInOrderAndStopsAtWhatItCannotTrust) {
    // Both records are bare 12-byte headers, so the second one starts right where the first one's
    // header ends.
    const std::string unregister = RawRequest(2, 21, 12), allocate = RawRequest(3, 22, 12);
    // One payload with the invoke ids expected from it, in order, and the reason the walk ends.
    // The line-data cases differ in kind: a size of 1000 exceeds the payload and counts as
    // Truncated, whereas three lines stated for 5 bytes contradict the data itself, since three
    // length words alone need 12, and count as BadLineData.
    const struct Case {
        const char* what;
        std::string payload;
        std::vector<int32_t> invokes;
        TVPWalkEnd end;
    } cases[] = {
        {"two requests back to back", unregister + allocate, {21, 22}, TVPWalkEnd::Complete},
        {"a reply-class record is stepped over",
         RawRequest(2, 5, 12, 1) + allocate,
         {22},
         TVPWalkEnd::Complete},
        {"an unknown first code drops the payload",
         RawRequest(30, 1, 12) + unregister,
         {},
         TVPWalkEnd::UnknownCode},
        {"an unknown later code ends the walk",
         unregister + RawRequest(-4, 1, 12) + allocate,
         {21},
         TVPWalkEnd::UnknownCode},
        {"a record that runs past the end",
         unregister + Register(7, "Acd").substr(0, 40),
         {21},
         TVPWalkEnd::Truncated},
        {"a tail shorter than a header", unregister + std::string(5, '\0'), {21}, TVPWalkEnd::ShortTail},
        {"lines A, empty and B", StoreScript({{1, "A"}, {0, ""}, {1, "B"}}), {9}, TVPWalkEnd::Complete},
        {"a negative n", StoreScript({{1, "A"}}, -5), {}, TVPWalkEnd::BadLineData},
        {"n beyond the payload", StoreScript({{1, "A"}}, 1000), {}, TVPWalkEnd::Truncated},
        {"a line longer than what is left", StoreScript({{9, "A"}}), {}, TVPWalkEnd::BadLineData},
        {"more lines than bytes", StoreScript({{1, "A"}}, kAuto, 3), {}, TVPWalkEnd::BadLineData},
        {"a negative line count", StoreScript({{1, "A"}}, kAuto, -2), {}, TVPWalkEnd::BadLineData},
    };
    for (const Case& c : cases) {
        const TVPWalk walk = WalkVPPayload(c.payload);
        // Comparing invoke ids checks the number, the identity and the order of the requests in
        // one step.
        std::vector<int32_t> invokes;
        for (const TVPRequest& q : walk.Requests)
            invokes.push_back(q.InvokeID);
        EXPECT_EQ(invokes, c.invokes) << c.what;
        EXPECT_EQ(walk.End, c.end) << c.what << ": " << VPWalkEndName(walk.End);
    }

    const TVPWalk lines = WalkVPPayload(StoreScript({{1, "A"}, {0, ""}, {1, "B"}}));
    // Fatal on a mismatch, because the lines below index the vector.
    ASSERT_EQ(lines.Requests.size(), 1u);
    EXPECT_EQ(lines.Requests[0].Kind, TVPRequestKind::VPCRE_STORE_SCRIPT);
    // The empty line counts towards the stated three but is not handed on.
    EXPECT_EQ(lines.Requests[0].ScriptLines, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(lines.Requests[0].ScriptRef, "SCR000007");
    EXPECT_EQ(lines.Requests[0].Description, "Opening hours");
}

// Covers both ways a text can end: at a NUL inside its room, or at the length limit when the room
// holds no NUL.
TEST(VPProtocol, TextsAreReadToTheirNulAndCutToTheirLimits) {
    std::string r = RawRequest(51, 3, 56);
    // Fills the 41 bytes from 12 to 52 completely. The limit is 40, so the last D is cut and the
    // reader must not run on into the bytes behind the field.
    r.replace(12, 41, std::string(41, 'D')); // no terminator in the room
    std::string reg = RawRequest(1, 4, 64);
    // The explicit length of 6 keeps the NUL and the "xy" behind it, which would otherwise end the
    // literal early. The leftovers must not show up in the name.
    reg.replace(12, 6, std::string("Acd\0xy", 6));
    // The second record is found only if the first is stepped over by its full 56 bytes.
    const TVPWalk walk = WalkVPPayload(r + reg);
    ASSERT_EQ(walk.Requests.size(), 2u);
    EXPECT_EQ(walk.Requests[0].PortDevice, std::string(40, 'D'));
    EXPECT_EQ(walk.Requests[0].Kind, TVPRequestKind::VPCRE_PORT_ASSIGN);
    EXPECT_EQ(walk.Requests[1].ClientName, "Acd");
}

// Pins sizes and offsets as plain numbers, so a layout change made in the encoders and the walks
// alike still fails here.
TEST(VPProtocol, ServerRecordsHaveTheirSizesClassesAndFields) {
    const std::string failure = EncodeVPFailure(8, TVPFailReason::NotClientsPort);
    // The 12-byte header plus one word for the reason.
    ASSERT_EQ(failure.size(), 16u);
    const TRecordReader f(failure);
    EXPECT_EQ(f.i32(0), 102);
    EXPECT_EQ(f.i32(4), 8);
    EXPECT_EQ(f.i32(8), 1);
    EXPECT_EQ(f.i32(12), 25);

    const std::string outcome =
        EncodeVPScriptOutcome(4, "V1", "SCR000001", TScriptOutcome::SOC_STOPPED, "", {}, 0);
    ASSERT_EQ(outcome.size(), 120u);
    const TRecordReader o(outcome);
    // A script outcome has class 2, whereas the failure above, a direct reply, has class 1.
    EXPECT_EQ(o.i32(8), 2);
    EXPECT_EQ(o.i32(64), 5);
    // With no call data the packet count at 68 and the word at 116 are 0, and the record ends at
    // its fixed 120 bytes.
    EXPECT_EQ(o.i32(68), 0);
    EXPECT_EQ(o.i32(116), 0);

    const std::string service = EncodeVPPortService(6, true, "3001");
    ASSERT_EQ(service.size(), 64u);
    // The length of 5 includes the NUL, so the end of the device text is checked as well.
    EXPECT_EQ(service.substr(12, 5), std::string("3001\0", 5));
    EXPECT_EQ(service[53], 'Y');
    EXPECT_EQ(service[54], '\0');

    const std::string script = EncodeVPScript(2, "SCR000002", "d", "/s", {"A", "BC"});
    const TRecordReader s(script);
    // 340 fixed bytes, then a length word and the text for each line: 5 for "A" and 6 for "BC",
    // which gives the 11 expected at 332.
    ASSERT_EQ(script.size(), 340u + 4 + 1 + 4 + 2);
    EXPECT_EQ(s.i32(332), 11);
    EXPECT_EQ(s.i32(336), 2);
    std::vector<std::string> back;
    // The line data is read from behind the fixed part with the line count 2 from the record.
    EXPECT_TRUE(ReadVPLineData(std::string_view(script).substr(340), 2, back));
    EXPECT_EQ(back, (std::vector<std::string>{"A", "BC"}));
}

// Call data needs no connection: the server here does not listen, and its packet methods work on
// packets_ alone.
TEST(VPProtocol, CallDataPacketsAreCheckedCountedAndSentWithTheOutcome) {
    // Declared before the server, so it is destroyed after it; the server keeps a reference to the
    // loop.
    platform::PollLoop loop;
    TVPServer server(loop);
    // An empty value, a name of 51 bytes and a device of 41 bytes are each refused. The check of
    // Packets afterwards shows that the refusals left no entry behind.
    EXPECT_EQ(server.VPAddPortPacket("V1", "CLI Number", ""), -1);
    EXPECT_EQ(server.VPAddPortPacket("V1", std::string(51, 'n'), "1"), -1);
    EXPECT_EQ(server.VPAddPortPacket(std::string(41, 'd'), "n", "1"), -1);
    EXPECT_TRUE(server.Packets().empty());
    // Clearing a device that was not seen before is a success.
    EXPECT_EQ(server.VPClearPortPackets("never"), 0);

    EXPECT_EQ(server.VPAddPortPacket("V1", "CLI Number", "123"), 0);
    EXPECT_EQ(server.VPAddPortPacket("V1", "DDI Number", "4567"), 0);
    const TPacketList& list = server.Packets().at("V1");
    // (10 + 3 + 2) + (10 + 4 + 2) = 31: both texts of each packet count with their NUL.
    EXPECT_EQ(list.Total, 31);
    const std::string outcome = EncodeVPScriptOutcome(
        1, "V1", "SCR000001", TScriptOutcome::SOC_TRANSFER_QUEUE, "Sales", list.Items, list.Total);
    ASSERT_EQ(outcome.size(), 120u + 31);
    // The literals are split on purpose: written together, \0 followed by 123 would be read as the
    // octal escape \012 and a 3. The length of 31 is given because the text contains NULs.
    EXPECT_EQ(outcome.substr(120), std::string("CLI Number\0"
                                               "123\0"
                                               "DDI Number\0"
                                               "4567\0",
                                               31));
    EXPECT_EQ(TRecordReader(outcome).i32(68), 2);

    EXPECT_EQ(server.VPClearPortPackets("V1"), 0);
    // at() would throw if the clear had removed the entry, so this also checks that the device
    // stays in the map.
    EXPECT_EQ(server.Packets().at("V1").Total, 0);
    EXPECT_TRUE(server.Packets().at("V1").Items.empty());
}

} // namespace

// The client's encoders and the server's walk share one layout, and the server's encoders and the
// client's walk another: every field comes back where it was put.
TEST(VPProtocol, ClientRequestsAndServerRecordsReadBackThroughTheOtherSidesWalk) {
    using C = TVPRequestCode;
    // The invoke ids run from 1 to 9 in the order of the records, which lets the loop below check
    // the order by index. A wrong size in one encoder would shift the records behind it and break
    // the walk.
    const std::string requests =
        EncodeVPRegisterRequest(1, "Vel Administrator") + EncodeVPHeadRequest(C::VPPortAllocRequest, 2) +
        EncodeVPPortRequest(C::VPPortFreeRequest, 3, "V1") + EncodeVPLoadPhraseRequest(4, "V2", "PHR000001") +
        EncodeVPStorePhraseRequest(5, "V1", std::string(60, 'd')) +
        EncodeVPStoreMessageRequest(6, "MSG000002", "Queue", 3, "PHR1", "PHR2") +
        EncodeVPPlayTestMessageRequest(7, "V1", "PHR3", "PHR4", 2, 45) +
        EncodeVPStoreScriptRequest(8, "Menu", "SCR000003", "/s", {"[END]", "", "x"}) +
        EncodeVPReferenceRequest(C::VPDeleteScriptRequest, 9, "SCR000003");
    const TVPWalk in = WalkVPPayload(requests);
    EXPECT_EQ(in.End, TVPWalkEnd::Complete);
    ASSERT_EQ(in.Requests.size(), 9u);
    for (size_t i = 0; i < in.Requests.size(); ++i)
        EXPECT_EQ(in.Requests[i].InvokeID, static_cast<int32_t>(i + 1));
    EXPECT_EQ(in.Requests[0].ClientName, "Vel Administrator");
    EXPECT_EQ(in.Requests[1].Kind, TVPRequestKind::VPCRE_PORT_ALLOCATION);
    EXPECT_EQ(in.Requests[2].PortDevice, "V1");
    EXPECT_EQ(in.Requests[3].PhraseRef, "PHR000001");
    // Sixty characters went in; the description is cut to its limit of 50.
    EXPECT_EQ(in.Requests[4].Description, std::string(50, 'd'));
    EXPECT_EQ(in.Requests[5].MessageType, 3);
    EXPECT_EQ(in.Requests[5].EndPhraseRef, "PHR2");
    EXPECT_EQ(in.Requests[6].MessageData, 45);
    EXPECT_EQ(in.Requests[6].StartPhraseRef, "PHR3");
    // The empty line between "[END]" and "x" is lost on the way, as in the store-script test
    // above.
    EXPECT_EQ(in.Requests[7].ScriptLines, (std::vector<std::string>{"[END]", "x"}));
    EXPECT_EQ(in.Requests[7].Directory, "/s");
    EXPECT_EQ(in.Requests[8].ScriptRef, "SCR000003");

    const std::string records =
        EncodeVPConfirmation(1) + EncodeVPPortDeviceRecord(TVPReplyCode::PortAllocated, 2, "V2") +
        EncodeVPReferenceEvent(TVPReplyCode::ScriptRef, 3, "SCR000004") +
        EncodeVPScriptDirectory(4, "/scripts") + EncodeVPMessage(5, "MSG000001", "Hold", 2, "PHR5", "PHR6") +
        EncodeVPScriptOutcome(6, "V1", "SCR000001", TScriptOutcome::SOC_TRANSFER_QUEUE, "QUE1",
                              {{"CLI", "0123"}}, 9) +
        EncodeVPScript(7, "SCR000002", "Menu", "/s", {"A", "BC"}) + EncodeVPPortService(8, false, "3001");
    const TVPReplyWalk out = WalkVPReplies(records);
    EXPECT_EQ(out.End, TVPWalkEnd::Complete);
    // The walk must account for the payload to its last byte, not merely report completion.
    EXPECT_EQ(out.Consumed, records.size());
    ASSERT_EQ(out.Records.size(), 8u);
    // The class in each record must agree with the one VPReplyClass gives for its code, the same
    // agreement whose breach ends a walk with WrongClass.
    for (const TVPReply& r : out.Records)
        EXPECT_EQ(r.RecordClass, static_cast<int32_t>(VPReplyClass(r.Code))) << r.Code;
    EXPECT_EQ(out.Records[2].RecordClass, 1); // 116 and 117 are replies
    EXPECT_EQ(out.Records[3].RecordClass, 1);
    EXPECT_EQ(out.Records[1].PortDevice, "V2");
    EXPECT_EQ(out.Records[2].ScriptRef, "SCR000004");
    EXPECT_EQ(out.Records[3].Directory, "/scripts");
    EXPECT_EQ(out.Records[4].StartPhraseRef, "PHR5");
    EXPECT_EQ(out.Records[4].MessageType, 2);
    EXPECT_EQ(out.Records[5].Outcome, 3);
    EXPECT_EQ(out.Records[5].NoPackets, 1);
    EXPECT_EQ(out.Records[5].Destination, "QUE1");
    // The call data is given as an offset and a size. The offset counts from the start of the
    // whole payload, not of the record, which shows here because five records come first. The 9
    // bytes are 3 + 1 + 4 + 1, and the literal is split so that \0 does not absorb the digits of
    // 0123.
    EXPECT_EQ(records.substr(out.Records[5].DataOffset, out.Records[5].DataSize), std::string("CLI\0"
                                                                                              "0123\0",
                                                                                              9));
    EXPECT_EQ(out.Records[6].ScriptLines, (std::vector<std::string>{"A", "BC"}));
    // The flag that was passed as false comes back as the text "N".
    EXPECT_EQ(out.Records[7].ServiceFlag, "N");
    EXPECT_EQ(out.Records[7].PortDevice, "3001");
}

// The reply walk never reads past its payload and ends at what it cannot trust.
TEST(VPProtocol, TheReplyWalkStopsAtCutRecordsUnknownCodesAndUntrustedSizes) {
    const std::string confirm = EncodeVPConfirmation(1), phrase = EncodeVPPhrase(2, "PHR000001", "Hello");
    std::string outcomeAsReply = EncodeVPScriptOutcome(3, "V1", "S", TScriptOutcome::SOC_STOPPED, "", {}, 0);
    // Offset 8 holds the low byte of the class, so this changes 2 to 1 and leaves the rest of the
    // record valid.
    outcomeAsReply[8] = 1;
    std::string hugeScript = EncodeVPScript(4, "SCR1", "d", "/", {"A"});
    // The real size is 5, a length word and one byte. Changing its low byte to 100 makes the
    // record claim 95 bytes more than there are.
    hugeScript[332] = 100; // more line data than the payload holds
    std::string negativeCount = EncodeVPScript(4, "SCR1", "d", "/", {"A"});
    // Four FF bytes are -1 as a line count, while the size of the line data stays correct.
    negativeCount.replace(336, 4, std::string("\xff\xff\xff\xff", 4));
    // The expected number of records shows what survives: those in front of the damage. A script
    // with no lines is in the table as the valid counterpart to the damaged ones.
    const struct Case {
        const char* what;
        std::string payload;
        size_t records;
        TVPWalkEnd end;
    } cases[] = {
        {"two records", confirm + phrase, 2, TVPWalkEnd::Complete},
        {"a cut phrase", confirm + phrase.substr(0, 40), 1, TVPWalkEnd::Truncated},
        {"a short tail", confirm + confirm.substr(0, 8), 1, TVPWalkEnd::ShortTail},
        {"an unknown code first", RawRequest(77, 1, 12) + confirm, 0, TVPWalkEnd::UnknownCode},
        {"an unknown code after a known one", confirm + RawRequest(99, 1, 76) + phrase, 1,
         TVPWalkEnd::UnknownCode},
        {"a script outcome as a reply", outcomeAsReply + confirm, 0, TVPWalkEnd::WrongClass},
        {"line data past the end", hugeScript, 0, TVPWalkEnd::Truncated},
        {"a negative line count", negativeCount, 0, TVPWalkEnd::BadLineData},
        {"a script without lines", EncodeVPScript(5, "SCR1", "d", "/", {}), 1, TVPWalkEnd::Complete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TVPReplyWalk w = WalkVPReplies(c.payload);
        EXPECT_EQ(w.Records.size(), c.records);
        EXPECT_EQ(w.End, c.end) << VPWalkEndName(w.End);
        // Holds for damaged payloads too: the offset must not point past the data, whatever sizes
        // the records claim.
        EXPECT_LE(w.Consumed, c.payload.size());
    }
}
