#include <gtest/gtest.h>

#include "serverlink/scramble.h"

namespace serverlink {
namespace {

TEST(Scramble, EveryCodeComesBackAndExactlyOneBecomesZero) {
    for (int bit = 0; bit <= 7; ++bit) {
        std::string all;
        for (int c = 0; c < 256; ++c)
            all += static_cast<char>(c);
        std::string once = ScrambleText(all, bit);
        ASSERT_EQ(once.size(), 256u);
        EXPECT_EQ(UnscrambleText(once, bit), all) << "bit " << bit;
        int zeros = 0;
        for (char c : once)
            zeros += c == '\0';
        EXPECT_EQ(zeros, 1) << "bit " << bit;
        // The one that becomes 0: bits from the index up set, the lower ones clear.
        unsigned char z = static_cast<unsigned char>(0xFF << bit);
        EXPECT_EQ(once[z], '\0');
    }
}

TEST(Scramble, SharedIndexAndKnownValues) {
    EXPECT_EQ(kScrambleBitIndex, 2);
    EXPECT_EQ(ScrambleText(""), "");
    // 'A' (0x41) has bit 2 clear: minus 4; 'D' (0x44) has it set: plus 4.
    EXPECT_EQ(ScrambleText("AD"), std::string("\x3D\x48"));
    EXPECT_EQ(ScrambleText("\x01", 0), std::string("\x02"));
    EXPECT_EQ(ScrambleBitValue(0), 1u);
    EXPECT_EQ(ScrambleBitValue(-3), 1u);
    EXPECT_EQ(ScrambleBitValue(2), 4u);
    EXPECT_EQ(ScrambleBitValue(7), 128u);
}

} // namespace
} // namespace serverlink
