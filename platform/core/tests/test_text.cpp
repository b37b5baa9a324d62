#include <gtest/gtest.h>

#include "platform/text.h"

using namespace platform;

TEST(Text, CaseIgnoresOnlyAsciiLetters) {
    struct Case {
        std::string_view a, b;
        bool equal;
    } cases[] = {
        {"Display Order", "DISPLAY ORDER", true},
        {"", "", true},
        {"abc", "abcd", false},
        {"[", "{", false},                 // 0x5B and 0x7B differ by the case bit but are not letters
        {"\xc9t\xe9", "\xe9t\xc9", false}, // bytes above ASCII are compared as they are
        {"@", "`", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(equalsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(upperCase("Az9_\xe9z"), "AZ9_\xe9Z");
    EXPECT_EQ(lowerCase("Az9_\xc9Z"), "az9_\xc9z");
    EXPECT_TRUE(startsWithIgnoreCase("Column 3", "COLUMN"));
    EXPECT_FALSE(startsWithIgnoreCase("Col", "COLUMN"));
    EXPECT_TRUE(containsUpperCased("the Sales team", "SALES"));
    EXPECT_TRUE(containsUpperCased("aab", "AB")); // a partial match before the one that holds
    EXPECT_TRUE(containsUpperCased("", ""));
    EXPECT_FALSE(containsUpperCased("Sale", "SALES"));
    EXPECT_FALSE(containsUpperCased("\xe9t\xe9", "\xc9T")); // bytes above ASCII keep their case
}

TEST(Text, TrimSetsAndHexDigits) {
    EXPECT_EQ(trim(" \t\r\n\x01 word  word \x1f"), "word  word");
    EXPECT_EQ(trim("\x7f x"), "\x7f x"); // DEL is not blank
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trimBlanks(" \t a\r\n \t"), "a\r\n");

    EXPECT_EQ(hexBytes(std::string("\x00\x7f\xab\xff", 4)), "007FABFF");
    EXPECT_EQ(hexBytes("\xab", HexCase::Lower), "ab");
    std::string out = "x";
    appendHex(out, 0x0c);
    EXPECT_EQ(out, "x0C");
    for (int i = 0; i < 256; ++i) {
        const char c = static_cast<char>(i);
        const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        const int v = hexDigitValue(c);
        ASSERT_EQ(v >= 0, digit) << i;
        if (digit) {
            EXPECT_EQ("0123456789abcdef"[v], asciiLower(c)) << i;
        }
    }
}
