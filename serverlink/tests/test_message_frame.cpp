#include <gtest/gtest.h>

#include <random>

#include "serverlink/message_frame.h"
#include "test_support.h"

namespace serverlink {
namespace {

using testing::dword;
using testing::numbered;
using T = TMessageFormatType;

struct Collected {
    std::vector<std::string> messages;
    std::vector<FrameFault> faults;
    std::vector<uint64_t> values;
    FrameReader::MessageSink sink() {
        return [this](const char* d, size_t n, MessageOrigin, bool) { messages.emplace_back(d, n); };
    }
    FrameReader::FaultSink faultSink() {
        return [this](FrameFault f, uint64_t v, std::string_view) {
            if (f != FrameFault::PrefixIncomplete) {
                faults.push_back(f);
                values.push_back(v);
            }
        };
    }
};

std::string frame(T type, int32_t width, const std::string& payload) {
    std::string out;
    EXPECT_TRUE(appendFrame(out, type, width, payload.data(), payload.size()));
    return out;
}

TEST(MessageFrame, WritesEachKindByteForByte) {
    const std::string p27(27, 'x');
    struct Case {
        T type;
        int32_t width;
        std::string payload;
        std::string expected;
    } cases[] = {
        {T::mftDWORD, 4, p27, std::string("\x1B\x00\x00\x00", 4) + p27},
        {T::mftDWORD, 9, "abcde", std::string("\x05\x00\x00\x00", 4) + "abcde"}, // width has no say
        {T::mftDWORD, 4, "", std::string(4, '\0')},
        {T::mftDWORD, 4, std::string(70000, 'q'),
         std::string("\x70\x11\x01\x00", 4) + std::string(70000, 'q')},
        {T::mftCHAR, 4, p27, "0027" + p27},
        {T::mftCHAR, 4, "abcde", "0005abcde"},
        {T::mftCHAR, 6, "", "000000"},
        {T::mftCHAR, 3, std::string(999, 'z'), "999" + std::string(999, 'z')},
        {T::mftNone, 4, "abcde", "abcde"},
    };
    for (const auto& c : cases) {
        std::string out = "head";
        ASSERT_TRUE(appendFrame(out, c.type, c.width, c.payload.data(), c.payload.size()));
        EXPECT_EQ(out, "head" + c.expected) << formatTypeName(c.type) << " width " << c.width;
        EXPECT_EQ(frameSize(c.type, c.width, c.payload.size()), c.expected.size());
    }
}

TEST(MessageFrame, RefusesALengthWiderThanTheCharField) {
    std::string out = "keep";
    std::string payload(1000, 'a');
    EXPECT_FALSE(appendFrame(out, T::mftCHAR, 3, payload.data(), payload.size()));
    EXPECT_EQ(out, "keep");
    EXPECT_EQ(frameSize(T::mftCHAR, 3, payload.size()), 0u);
}

// The same stream must give the same messages however the reads cut it.
TEST(MessageFrame, ReassemblesFramesAtEveryCutPoint) {
    const std::vector<std::string> payloads = {"", "a", numbered(1, 27), numbered(2, 300), numbered(3, 5)};
    for (auto [type, width] :
         {std::pair{T::mftDWORD, 4}, std::pair{T::mftCHAR, 4}, std::pair{T::mftCHAR, 7}}) {
        std::string stream;
        for (const auto& p : payloads)
            stream += frame(type, width, p);
        for (size_t a = 0; a <= stream.size(); ++a) {
            for (size_t b = a; b <= stream.size(); b += 13) {
                FrameReader reader(type, width);
                Collected got;
                reader.feed(stream.data(), a, got.sink(), got.faultSink());
                reader.feed(stream.data() + a, b - a, got.sink(), got.faultSink());
                reader.feed(stream.data() + b, stream.size() - b, got.sink(), got.faultSink());
                ASSERT_EQ(got.messages, payloads) << "cuts " << a << "," << b;
                EXPECT_TRUE(got.faults.empty());
                EXPECT_FALSE(reader.pending());
                // Reading straight into the reader's buffer gives the same.
                FrameReader direct(type, width);
                Collected same;
                for (auto [from, to] :
                     {std::pair{size_t(0), a}, std::pair{a, b}, std::pair{b, stream.size()}}) {
                    while (from < to) {
                        std::span<char> space = direct.readSpace();
                        const size_t n = std::min(space.size(), to - from);
                        stream.copy(space.data(), n, from);
                        direct.processAppended(n, same.sink(), same.faultSink());
                        from += n;
                    }
                }
                ASSERT_EQ(same.messages, payloads) << "cuts " << a << "," << b;
            }
        }
    }
}

TEST(MessageFrame, HandsOnJoinedFramesInOrderAndWaitsForSplitOnes) {
    FrameReader reader(T::mftDWORD, 4);
    Collected got;
    std::string two = testing::dwordFrame("first") + testing::dwordFrame("second");
    std::string third = testing::dwordFrame("third");
    // Two frames and two bytes of the next length field in one read.
    std::string read1 = two + third.substr(0, 2);
    reader.feed(read1.data(), read1.size(), got.sink());
    EXPECT_EQ(got.messages, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(reader.pending());
    // A fresh read shorter than the length field waits rather than being dropped.
    reader.feed(third.data() + 2, 1, got.sink());
    reader.feed(third.data() + 3, 3, got.sink());
    EXPECT_EQ(got.messages.size(), 2u);
    reader.feed(third.data() + 6, third.size() - 6, got.sink());
    EXPECT_EQ(got.messages.back(), "third");
    EXPECT_FALSE(reader.pending());
}

TEST(MessageFrame, UnframedLinkTakesEveryReadAsOneMessage) {
    FrameReader reader(T::mftNone, 4);
    Collected got;
    reader.feed("abc", 3, got.sink());
    reader.feed("\x05\x00\x00\x00", 4, got.sink());
    EXPECT_EQ(got.messages, (std::vector<std::string>{"abc", std::string("\x05\x00\x00\x00", 4)}));
    EXPECT_FALSE(reader.pending());
}

TEST(MessageFrame, WaitsForAMessageOfExactlyTheLimitAndSkipsOneAbove) {
    {
        FrameReader reader(T::mftDWORD, 4);
        Collected got;
        std::string head = dword(kMaxMessageSize) + "abc";
        reader.feed(head.data(), head.size(), got.sink(), got.faultSink());
        EXPECT_TRUE(reader.pending());
        EXPECT_TRUE(got.faults.empty());
        EXPECT_LT(reader.bufferCapacity(), 2u << 20); // an announced length alone buys little memory
        std::string rest(kMaxMessageSize - 3, 'r');
        reader.feed(rest.data(), rest.size(), got.sink(), got.faultSink());
        ASSERT_EQ(got.messages.size(), 1u);
        EXPECT_EQ(got.messages[0].size(), kMaxMessageSize);
    }
    for (auto [type, width] : {std::pair{T::mftDWORD, 4}, std::pair{T::mftCHAR, 8}}) {
        FrameReader reader(type, width);
        Collected got;
        const uint32_t big = kMaxMessageSize + 1;
        std::string head = type == T::mftDWORD ? dword(big) : std::to_string(big);
        head += std::string(1000, 'x');
        reader.feed(head.data(), head.size(), got.sink(), got.faultSink());
        ASSERT_EQ(got.faults, std::vector<FrameFault>{FrameFault::TooLarge});
        EXPECT_EQ(got.values[0], big);
        EXPECT_LT(reader.bufferCapacity(), 1u << 20); // nothing of it is kept
        // The rest of the refused message is skipped; the next frame is read normally.
        std::string rest(big - 1000, 'y');
        rest += frame(type, width, "after");
        for (size_t at = 0; at < rest.size(); at += 1 << 20) {
            size_t n = std::min<size_t>(1 << 20, rest.size() - at);
            reader.feed(rest.data() + at, n, got.sink(), got.faultSink());
        }
        EXPECT_EQ(got.messages, std::vector<std::string>{"after"});
    }
}

TEST(MessageFrame, ReadsALargeFrameWholeAndKeepsToItsBudget) {
    TByteBudget budget(3u << 20);
    Collected got;
    {
        FrameReader reader(T::mftDWORD, 4);
        reader.setBudget(&budget);
        const std::string big = numbered(7, 2u << 20);
        const std::string stream = frame(T::mftDWORD, 4, big) + frame(T::mftDWORD, 4, "after");
        // Read as a socket would, in the spans the reader offers: none runs past the large frame,
        // and the buffer grows to that frame and no further.
        for (size_t at = 0; at < stream.size();) {
            std::span<char> space = reader.readSpace();
            ASSERT_FALSE(space.empty());
            if (got.messages.empty()) {
                ASSERT_LE(at + space.size(), big.size() + 4);
            }
            const size_t n = std::min(space.size(), stream.size() - at);
            stream.copy(space.data(), n, at);
            reader.processAppended(n, got.sink(), got.faultSink());
            at += n;
            EXPECT_LE(reader.bufferCapacity(), big.size() + 4);
            EXPECT_EQ(budget.used(), reader.bufferCapacity());
        }
        EXPECT_EQ(got.messages, (std::vector<std::string>{big, "after"}));
        // A partial frame larger than the budget allows: the reader cannot keep it, and says so.
        const std::string huge = dword(4u << 20) + std::string((4u << 20) - 1, 'h');
        reader.feed(huge.data(), huge.size(), got.sink(), got.faultSink());
        EXPECT_EQ(got.faults, std::vector<FrameFault>{FrameFault::OverBudget});
        EXPECT_FALSE(reader.pending());
        EXPECT_LE(budget.peak(), 3u << 20);
    }
    EXPECT_EQ(budget.used(), 0u); // everything given back
}

TEST(MessageFrame, HandsOnItsBufferWithTheLastBufferedMessage) {
    FrameReader reader(T::mftDWORD, 4);
    std::vector<std::string> copied;
    std::vector<std::string_view> handed;
    std::vector<TFrameBlock> blocks; // keep the handed bytes alive
    auto sink = [&](const char* d, size_t n, MessageOrigin, bool) {
        TFrameBlock spare;
        if (reader.handOver(spare)) {
            handed.emplace_back(d, n);
            blocks.push_back(std::move(spare));
        } else {
            copied.emplace_back(d, n);
        }
    };
    auto read = [&](const std::string& bytes) {
        std::span<char> space = reader.appendSpace(bytes.size());
        bytes.copy(space.data(), bytes.size());
        reader.processAppended(bytes.size(), sink);
    };
    const std::string three = frame(T::mftDWORD, 4, "three");
    read(frame(T::mftDWORD, 4, "one") + frame(T::mftDWORD, 4, "two")); // "one" is not the last
    read(three.substr(0, 6));
    read(three.substr(6) + frame(T::mftDWORD, 4, "four").substr(0, 2));
    read(frame(T::mftDWORD, 4, "four").substr(2));
    EXPECT_EQ(copied, (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(handed, (std::vector<std::string_view>{"two", "four"}));
    // Fed bytes are not the reader's to hand on.
    const std::string five = frame(T::mftDWORD, 4, "five");
    reader.feed(five.data(), five.size(), sink);
    EXPECT_EQ(copied.back(), "five");
}

TEST(MessageFrame, DropsTheBufferWhenACharLengthIsNoNumber) {
    FrameReader reader(T::mftCHAR, 4);
    Collected got;
    std::string bad = "00x5hello" + frame(T::mftCHAR, 4, "lost-with-it");
    reader.feed(bad.data(), bad.size(), got.sink(), got.faultSink());
    EXPECT_EQ(got.faults, std::vector<FrameFault>{FrameFault::LengthNotNumber});
    EXPECT_TRUE(got.messages.empty());
    EXPECT_FALSE(reader.pending());
    // The next read starts afresh.
    std::string good = frame(T::mftCHAR, 4, "fresh");
    reader.feed(good.data(), good.size(), got.sink(), got.faultSink());
    EXPECT_EQ(got.messages, std::vector<std::string>{"fresh"});
}

TEST(MessageFrame, StopsWhenASinkAbandonsTheLink) {
    FrameReader reader(T::mftDWORD, 4);
    std::vector<std::string> got;
    std::string s = testing::dwordFrame("one") + testing::dwordFrame("two") + dword(9);
    reader.feed(s.data(), s.size(), [&](const char* d, size_t n, MessageOrigin, bool) {
        got.emplace_back(d, n);
        reader.abandon();
    });
    EXPECT_EQ(got, std::vector<std::string>{"one"});
    EXPECT_FALSE(reader.pending());
}

TEST(MessageFrame, TraceTexts) {
    EXPECT_EQ(frameFaultTrace(true, FrameFault::TooLarge, 10485761, {}, T::mftDWORD, "10.0.0.1", 5000),
              "GenIPC.URM, Error, IP:10.0.0.1:5000, Error:ExceededMaxPacketSize(10485761)");
    EXPECT_EQ(frameFaultTrace(false, FrameFault::TooLarge, 10485761, {}, T::mftDWORD, "10.0.0.1", 5000),
              "GenIPS.URM, Error, IPA:10.0.0.1, IPP:5000, Error:ExceededMaxPacketSize(10485761)");
    EXPECT_EQ(frameFaultTrace(true, FrameFault::LengthNotNumber, 0, "0a9\n", T::mftCHAR, "", 0),
              "GenIPC.ERMS, Error, Error:PacketSizeConversionFailed(0x3061390A)");
    EXPECT_EQ(frameFaultDetailTrace(false, FrameFault::LengthNotNumber, "0a9\n"),
              "GenIPS.ERMS PacketString = 0a9\\x0A");
    EXPECT_EQ(frameFaultTrace(true, FrameFault::PrefixIncomplete, 2, {}, T::mftCHAR, "", 0),
              "GenIPC.ERMS.mftChar, Error, Error:PacketSizeTooSmall(2)");
    EXPECT_EQ(frameFaultTrace(true, FrameFault::PrefixIncomplete, 3, {}, T::mftDWORD, "", 0),
              "GenIPC.ERMS.mftData, Error, Error:PacketSizeTooSmall(3)");
    EXPECT_EQ(frameDeliveryTrace(true, MessageOrigin::WholeBuffer, false, 27, "1.2.3.4", 80),
              "GenIPC.ReceivedEM, Notify([Ptr],27 ), IP:1.2.3.4:80");
    EXPECT_EQ(frameDeliveryTrace(true, MessageOrigin::InBuffer, false, 5, "1.2.3.4", 80),
              "GenIPC.ReceivedER, Notify([Ptr],5 ), IP:1.2.3.4:80");
    EXPECT_EQ(frameDeliveryTrace(false, MessageOrigin::InBuffer, true, 5, "1.2.3.4", 80),
              "GenIPS.ORM, Generate(Read), IPA:1.2.3.4, IPP:80, Sz:5");
    EXPECT_EQ(frameDeliveryTrace(false, MessageOrigin::Read, false, 5, "1.2.3.4", 80),
              "GenIPS.Read, Generate(Read), IPA:1.2.3.4, IPP:80, Sz:5");
}

} // namespace
} // namespace serverlink
