/*
 * Checks the conversion between single-byte Windows-1252 text and QString in both directions.
 */
#include "platform/ui_text.h"

#include <gtest/gtest.h>

using namespace platform::ui;

TEST(UiText, EveryByteRoundTripsAndMapsToItsWindowsCharacter) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString q = toQt(all);
    ASSERT_EQ(q.size(), 256);
    EXPECT_EQ(fromQt(q), all);
    // Windows-1252 assigns nothing to 0x81, 0x8D, 0x8F, 0x90 and 0x9D; they become the control
    // character of the same number, which keeps the round trip lossless.
    struct Case {
        unsigned char byte;
        char16_t unit;
    } cases[] = {{'A', u'A'},    {0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D},
                 {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D}, {0x92, 0x2019},
                 {0x9F, 0x0178}, {0xA3, 0x00A3}, {0xE9, 0x00E9}};
    for (const auto& c : cases)
        EXPECT_EQ(q.at(c.byte).unicode(), c.unit) << int(c.byte);
}

TEST(UiText, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // The emoji is two UTF-16 units but gives one question mark.
    EXPECT_EQ(fromQt(QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xd0\x96 \xf0\x9f\x98\x80")),
              "caf\xe9 \x80 ? ?");
    char b = 0;
    EXPECT_FALSE(fromQt(QChar(0x0416), b));
    EXPECT_TRUE(fromQt(QChar(0x2014), b));
    EXPECT_EQ(b, '\x97');
}
