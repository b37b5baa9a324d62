// The component stream inside the call-information, server-information and user-text records.
#include "layout_cases.h"

#include "serverlink/scramble.h"

using namespace serverlink;
using namespace recordtest;

namespace {

// The 21 values of a call object, written with the type choices of a foreign writer: a 16-bit
// call identifier, an 8-bit priority, one long string and a 32-bit instance value.
Stream callStream(const char* cls = "TQDXClientCallData", bool longString = true) {
    Stream s(cls, "CallInformation");
    s.str("APP1")
        .int16(1234)
        .str("P1")
        .str("T7")
        .str("01134960000")
        .str("01134960001")
        .int8(3)
        .boolean(true)
        .boolean(false)
        .str("SRCU")
        .str("SRCD")
        .str("DSTU");
    // The long form has type byte 12 and a 32-bit length, the short form type byte 6 and a
    // one-byte length, so "DSTD" takes 9 bytes or 6. A test that compares bytes with the writer's
    // output needs the short form.
    if (longString)
        s.lstr("DSTD");
    else
        s.str("DSTD");
    s.str("Q9").str("DDITAG").str("CLITAG").str("CLIREF").str("FLT1").str("ROUTE").str("INST").int32(70000);
    // The closing zero bytes are left out, so a caller can add a 22nd value or a child component
    // before it calls end().
    return s;
}

// Reads into a new object, so no value from an earlier read can make a check pass. A TStreamError
// goes through to the test and fails it.
TQDXClientCallData readCall(const std::string& bytes) {
    TQDXClientCallData d;
    readComponent(TRecordReader(bytes), d);
    return d;
}

} // namespace

TEST(ComponentStream, CallObjectReadsAllTwentyOneValues) {
    const auto d = readCall(callStream().end().bytes());
    EXPECT_EQ(d.ApplicationID, "APP1");
    EXPECT_EQ(d.CallIdentifier, 1234);
    EXPECT_EQ(d.Port, "P1");
    EXPECT_EQ(d.Trunk, "T7");
    EXPECT_EQ(d.CLI, "01134960000");
    EXPECT_EQ(d.DDI, "01134960001");
    EXPECT_EQ(d.Priority, 3);
    // The stream carries two booleans for these, true and then false; they come out as 1 and 2.
    EXPECT_EQ(d.CallType(), 1);
    EXPECT_EQ(d.CallOrigin(), 2);
    EXPECT_EQ(d.DestinationData, "DSTD");
    EXPECT_EQ(d.LastSystemQueue, "Q9");
    EXPECT_EQ(d.CLIRefData, "CLIREF");
    EXPECT_EQ(d.InstigationData, "INST");
    EXPECT_EQ(d.InstanceData, 70000);
}

TEST(ComponentStream, WriterPicksTheSmallestTypes) {
    // The object is read from the foreign stream first, so the long string in it has to come out
    // short when written.
    auto d = readCall(callStream().end().bytes());
    std::string out;
    writeComponent(out, d);
    // The same values as our writer puts them: 16-bit identifier, 8-bit priority, a short
    // string for the long one, 32-bit instance value.
    Stream expect("TQDXClientCallData", "CallInformation");
    expect.str("APP1")
        .int16(1234)
        .str("P1")
        .str("T7")
        .str("01134960000")
        .str("01134960001")
        .int8(3)
        .boolean(true)
        .boolean(false)
        .str("SRCU")
        .str("SRCD")
        .str("DSTU")
        .str("DSTD")
        .str("Q9")
        .str("DDITAG")
        .str("CLITAG")
        .str("CLIREF")
        .str("FLT1")
        .str("ROUTE")
        .str("INST")
        .int32(70000)
        .end();
    EXPECT_EQ(hex(out), hex(expect.bytes()));

    std::string empty;
    // An object nobody has filled still writes all its values, 1 + 1 + 4 + 1 + 2 + 11 + 1 + 1 =
    // 22. The second one, the call identifier, starts at -1 and not at 0.
    writeComponent(empty, TQDXAgentCallData{});
    Stream fresh("TQDXAgentCallData", "CallInformation");
    fresh.str("").int8(-1);
    for (int i = 0; i < 4; ++i)
        fresh.str("");
    fresh.int8(0).boolean(false).boolean(false);
    for (int i = 0; i < 11; ++i)
        fresh.str("");
    fresh.int8(0).str("").end();
    EXPECT_EQ(hex(empty), hex(fresh.bytes()));

    std::string big;
    TComponentStreamWriter w(big);
    // The values lie just outside, or well outside, what the next smaller type holds: -129 is one
    // below the 8-bit range, 40000 is above 32767, and 1 << 40 needs 64 bits. A string of 256
    // characters is one too long for a one-byte length.
    w.writeInteger(-129);
    w.writeInteger(40000);
    w.writeInteger(int64_t{1} << 40);
    w.writeString(std::string(256, 'x'));
    // Compares the first 22 bytes: 3, 5 and 9 for the integers, then the type byte and 32-bit
    // length of the string. The 256 characters themselves are left out.
    EXPECT_EQ(hex(big.substr(0, 1 + 2 + 1 + 4 + 1 + 8 + 5)), hex(Bytes()
                                                                     .a8(3)
                                                                     .a16(static_cast<uint16_t>(-129))
                                                                     .a8(4)
                                                                     .a32(40000)
                                                                     .a8(19)
                                                                     .a64(uint64_t{1} << 40)
                                                                     .a8(12)
                                                                     .a32(256)
                                                                     .str()));
}

TEST(ComponentStream, AReaderTakesExactlyItsValues) {
    const std::string v21 = callStream().end().bytes();
    const std::string v22 = callStream("TQDXAgentCallData").str("RG1").end().bytes();

    TQDXAgentCallData agent;
    // A reader does not fill up missing values: the agent object wants 22 and the stream ends
    // after 21.
    EXPECT_THROW(readComponent(TRecordReader(v21), agent), TStreamError);
    // The return value is the number of bytes read, closing zeros included, so it must equal the
    // whole stream. The object is the one the failed read has used, and this read has to replace
    // what was left in it.
    EXPECT_EQ(readComponent(TRecordReader(v22), agent), v22.size());
    EXPECT_EQ(agent.ResourceGroup, "RG1");
    TQDXClientCallData client;
    EXPECT_THROW(readComponent(TRecordReader(v22), client), TStreamError);
}

TEST(ComponentStream, BrokenStreamsAreRefused) {
    const std::string good = callStream().end().bytes();
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Cutting three bytes removes both closing zeros and the last byte of the 32-bit value. The
    // prefix 4 + 19 + 1 + 16 = 40 is the signature, the counted class name, the empty component
    // name and the counted property name, so the bad string stands as the first value and claims
    // 255 characters where 3 follow. Its literal is split because "\xFFabc" would be taken as one
    // long hex escape. In the last case the first byte closes the property list, and the 1 stands
    // where the child list should close.
    const Case cases[] = {
        {"no signature", "TPF1" + good.substr(4)},
        {"cut short", good.substr(0, good.size() - 3)},
        {"string length past the end", good.substr(0, 4 + 19 + 1 + 16) + std::string("\x06\xFF"
                                                                                     "abc",
                                                                                     5)},
        {"unknown value type", Stream("TQDXClientCallData", "CallInformation").str("A").bytes() + "\x07"},
        {"wrong property", Stream("TQDXClientCallData", "CallInfo").str("A").end().bytes()},
        {"integer where a string is expected",
         Stream("TQDXClientCallData", "CallInformation").int8(1).end().bytes()},
        {"64-bit where a 32-bit integer is expected",
         Stream("TQDXClientCallData", "CallInformation").str("A").int64(5).end().bytes()},
        {"a child component", callStream().bytes() + std::string("\x00\x01", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQDXClientCallData d;
        EXPECT_THROW(readComponent(TRecordReader(c.bytes), d), TStreamError);
    }
}

TEST(ComponentStream, ServerInformationSkipsWhatFollowsThePassword) {
    Stream s("TQDXServerInformation", "ServerInformation");
    s.str(std::string(60, 'c'))
        .str("Site user")
        .str("Call centre suite")
        .str("4.2.0.17-long")
        .int8(4)
        .int8(2)
        .str("extra")
        .int16(300)
        .boolean(true)
        .int32(-5)
        .str("t11")
        .int64(int64_t{1} << 40)
        .str("t13")
        .str("t14")
        .str(ScrambleText("pa55word"))
        .int32(1)
        .str("later")
        .boolean(false)
        .end();
    // A second record of 12 bytes follows directly. It is found only if the measured length of the
    // first one takes in the three values after the password.
    const std::string rec = Bytes(20, 2, 1, 8).str() + s.bytes() + Bytes(1, 1, 2, 12).str();
    TQDXRecordSet set;
    std::vector<uint16_t> announced;
    auto res = walkRecords(rec, [&](const TRecordView& v) {
        set.decode(v, [&](const TDecodedRecord& d) {
            announced.push_back(d.View.Header.Code);
            if (d.View.Header.Code != 20)
                return;
            const auto& i = set.ServerInformation;
            // The 60 characters sent are cut to the 50 the field holds, and the version below to
            // its first 10.
            EXPECT_EQ(i.SiteCompanyName, std::string(50, 'c'));
            EXPECT_EQ(i.ProductName, "Call centre suite");
            EXPECT_EQ(i.Version, "4.2.0.17-l");
            EXPECT_EQ(i.MajorVersion, 4);
            EXPECT_EQ(i.Value8, 300);
            EXPECT_TRUE(i.Flag9);
            EXPECT_EQ(i.Value10, -5);
            EXPECT_EQ(i.Value12, int64_t{1} << 40);
            EXPECT_EQ(i.Text14, "t14");
            EXPECT_EQ(i.Password, "pa55word");
            // Written back: the fifteen values, the password scrambled again.
            const std::string again = encodeServerInformation(d.View.Header, i);
            TQDXServerInformation copy;
            // The stream starts after the 8-byte header of the written record.
            readComponent(TRecordReader(again).sub(8, again.size() - 8), copy);
            EXPECT_EQ(copy.Password, "pa55word");
            EXPECT_EQ(copy.Value12, int64_t{1} << 40);
            EXPECT_EQ(again.find("pa55word"), std::string::npos);
        });
    });
    EXPECT_EQ(res.End, TWalkEnd::Complete);
    EXPECT_EQ(announced, (std::vector<uint16_t>{20, 1}));
    // The password is readable only during the announcement; after decode it must be gone.
    EXPECT_TRUE(set.ServerInformation.Password.empty());
}

TEST(ComponentStream, CallInformationRecord) {
    const std::string packets = Bytes().c8("Console_Note").c16("hello").str();
    Bytes rec(17, 2, 0x55, 44);
    rec.i32(8, 2).u16(12, 5).u16(14, 4).i32(16, 99).i32(20, 16).i32(24, 37).u16(32, 1).s(34, "CALL00001");
    // The length at 28 leaves out the 8-byte header, and len32 must come last because it takes the
    // size reached at that moment.
    rec.raw(callStream("TQDXClientCallData", false).end().bytes()).raw(packets).len32(28, 8);

    for (auto format : {TCallDataFormat::Client21, TCallDataFormat::Agent22}) {
        TQDXRecordSet set(format);
        int announced = 0;
        std::string packetBytes;
        walkRecords(rec.str(), [&](const TRecordView& v) {
            set.decode(v, [&](const TDecodedRecord&) {
                ++announced;
                const auto& h = set.ClientCallInformation;
                EXPECT_EQ(h.CallCategory, 2);
                EXPECT_EQ(h.CallStatus, 5);
                EXPECT_EQ(h.CallInstance, 4);
                EXPECT_EQ(h.CallData, 99);
                EXPECT_EQ(h.CallCause, 16);
                EXPECT_EQ(h.CallQueuedTime, 37);
                EXPECT_EQ(h.NoPackets, 1);
                EXPECT_EQ(h.UniqueRef, "CALL00001");
                EXPECT_EQ(set.ClientCallData.CallIdentifier, 1234);
                // Copied while the record is being announced, since the set clears Packets
                // afterwards.
                packetBytes.assign(reinterpret_cast<const char*>(h.Packets.data()), h.Packets.size());
                EXPECT_EQ(hex(encodeClientCallInformation(v.Header, h, set.ClientCallData, packetBytes)),
                          hex(rec.str()));
            });
        });
        if (format == TCallDataFormat::Client21) {
            EXPECT_EQ(announced, 1);
            EXPECT_EQ(packetBytes, packets);
            EXPECT_EQ(set.ClientCallInformation.Packets.size(), 0u); // cleared after the event
        } else {
            EXPECT_EQ(announced, 0); // the console's reader wants 22 values
        }
    }
}
