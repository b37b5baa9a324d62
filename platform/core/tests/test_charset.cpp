#include <gtest/gtest.h>

#include "platform/charset.h"
#include "platform/testing/european_names.h"

using namespace platform;

namespace {
using Name = platform::testing::EuropeanName;
constexpr auto& kNames = platform::testing::kEuropeanNames;
} // namespace

TEST(Charset, NamesCrossInAndOutWithTheirNearestLetters) {
    for (const Name& n : kNames) {
        const InboundText in = fromUtf8(n.utf8);
        EXPECT_EQ(in.text, n.windows1252) << n.utf8;
        EXPECT_EQ(in.substituted, n.substituted) << n.utf8;
        // Through UTF-16 the same, as a workbook or a widget hands it over.
        std::u16string wide;
        for (size_t i = 0; n.utf8[i];) { // decode by hand so the test does not use the code under test
            auto b = static_cast<unsigned char>(n.utf8[i]);
            char32_t c;
            int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            c = len == 1 ? b : b & (0xFF >> (len + 1));
            for (int k = 1; k < len; ++k)
                c = (c << 6) | (static_cast<unsigned char>(n.utf8[i + k]) & 0x3F);
            i += len;
            if (c >= 0x10000) {
                wide.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                wide.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                wide.push_back(static_cast<char16_t>(c));
            }
        }
        const InboundText w = fromUtf16(wide);
        EXPECT_EQ(w.text, n.windows1252) << n.utf8;
        EXPECT_EQ(w.substituted, n.substituted) << n.utf8;
        if (!n.substituted) {
            EXPECT_EQ(toUtf8(n.windows1252), n.utf8);
            EXPECT_EQ(toUtf16(n.windows1252), wide);
        }
    }
}

TEST(Charset, EveryByteRoundTripsAndTextThatWasNeverUtf8KeepsItsLetters) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(fromUtf8(toUtf8(all)).text, all);
    EXPECT_EQ(fromUtf16(toUtf16(all)).text, all);
    EXPECT_FALSE(fromUtf8(toUtf8(all)).substituted);

    struct Case {
        std::string_view in, out;
    } cases[] = {
        {"M\xfcller", "M\xfcller"},               // already the suite's bytes
        {"\xc3", "\xc3"},                         // a sequence cut short
        {"\xc0\xaf", "\xc0\xaf"},                 // an overlong form is no character
        {"\xed\xa0\x80", "\xed\xa0\x80"},         // nor is an encoded surrogate
        {"\xf4\x90\x80\x80", "\xf4\x90\x80\x80"}, // past U+10FFFF
        {"u\xcc\x88", "\xfc"},                    // a decomposed ü is one letter
        {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fromUtf8(c.in).text, c.out) << platform::isAscii(c.in);

    const InboundText mark = fromUtf8("x\xcc\x88"); // no x with a diaeresis: the mark goes
    EXPECT_EQ(mark.text, "x");
    EXPECT_TRUE(mark.substituted);
    EXPECT_EQ(fromUtf16(std::u16string(1, char16_t(0xD800))).text, "?"); // a lone half of a pair
}

TEST(Charset, NearestLetters) {
    struct Case {
        char32_t c;
        char byte;
        bool exact;
    } cases[] = {{U'\u00e9', '\xe9', true}, {U'\u20ac', '\x80', true},  {U'\u0081', '\x81', true},
                 {U'\u0141', 'L', false},   {U'\u017c', 'z', false},    {U'\u0107', 'c', false},
                 {U'\u0160', '\x8a', true}, {U'\u0219', 's', false},    {U'\u2212', '-', false},
                 {U'\u0416', '?', false},   {U'\U0001F600', '?', false}};
    for (const auto& c : cases) {
        bool exact = !c.exact;
        EXPECT_EQ(nearestWindows1252(c.c, &exact), c.byte) << std::hex << uint32_t(c.c);
        EXPECT_EQ(exact, c.exact) << std::hex << uint32_t(c.c);
    }
    EXPECT_FALSE(unicodeToWindows1252(U'\u0141'));
    EXPECT_EQ(windows1252ToUnicode(0x9F), U'\u0178');
}
