// The managers' small units: the gauge's setters, the hexadecimal and address routines, the
// product name, and the main window's gauge texts and rescaling.
#include <gtest/gtest.h>

#include "managers/gauge.h"
#include "managers/ldap/ldap_server_form.h"
#include "managers/routines.h"

namespace {

using namespace managers;

// Relies on the gauge's starting values: range 0 to 100, block width 15 and an inset of 4. Refused
// values must leave the earlier ones in place, not be clamped to the nearest limit.
TEST(ManagerGauge, RefusesProgressOutsideItsRangeAndBlockWidthsOutsideFiveToFifty) {
    TDRGauge g;
    g.resize(175, 18);
    g.SetProgress(40);
    const int end = g.BarEnd();
    g.SetProgress(101);
    EXPECT_EQ(g.Progress(), 40);
    EXPECT_EQ(g.BarEnd(), end);
    g.SetProgress(-1);
    EXPECT_EQ(g.Progress(), 40);
    g.SetProgress(100);
    // The full bar would end at 4 + 170 = 174, so this checks the cut to 170, the last column
    // inside the right margin.
    EXPECT_EQ(g.BarEnd(), 175 - g.Inset() - 1);
    g.SetProgress(0);
    // A bar that ends at the inset is what paintEvent treats as empty.
    EXPECT_EQ(g.BarEnd(), g.Inset());

    // The nearest values outside the limits are refused; 5 and 50 below show that both limits
    // themselves are accepted.
    for (int refused : {4, 51}) {
        g.SetBlockWidth(refused);
        EXPECT_EQ(g.BlockWidth(), 15) << refused;
    }
    g.SetBlockWidth(5);
    EXPECT_EQ(g.BlockWidth(), 5);
    g.SetBlockWidth(50);
    EXPECT_EQ(g.BlockWidth(), 50);

    EXPECT_EQ(g.Inset(), 4);
    g.SetBorderWidth(TDRBorderWidth::bwThin);
    EXPECT_EQ(g.Inset(), 3);
    EXPECT_EQ(g.BevelWidth(), 1);
    // The thin width set above is still stored, but without a border it no longer counts.
    g.SetBorderStyle(TDRBorderStyle::bsNone);
    EXPECT_EQ(g.Inset(), 2);
    EXPECT_EQ(g.BevelWidth(), 0);
}

TEST(ManagerRoutines, HexadecimalTexts) {
    // A lone "$" leaves no digits and gives 0. "FFFFFFFF" tells the two functions apart:
    // 4294967295 in 64 bits, -1 in 32.
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"1F", 31}, {"$1F", 31}, {"1f", 31}, {"xyz", 0}, {"", 0}, {"$", 0}, {"FFFFFFFF", 0xFFFFFFFF}};
    for (const auto& c : cases) {
        EXPECT_EQ(HexToInt64(c.text), c.value) << c.text;
        EXPECT_EQ(HexToInt(c.text), static_cast<int32_t>(static_cast<uint32_t>(c.value))) << c.text;
    }
    EXPECT_EQ(HexToInt("123456789"), 0); // does not fit 32 bits
    EXPECT_EQ(IntToHexText(12, 4), "000C");
    // The digit count is a minimum, so a longer number is not cut.
    EXPECT_EQ(IntToHexText(0x12345, 4), "12345");
}

TEST(ManagerRoutines, AddressesNamesAndProduct) {
    EXPECT_TRUE(IsIPAddress("10.0.0.1"));
    EXPECT_FALSE(IsIPAddress("10.0.0"));
    EXPECT_FALSE(IsIPAddress("host.a.b.c"));
    // The blanks around the address are trimmed before the parts are counted.
    EXPECT_EQ(AddressOctet(1, " 192.168.7.20 "), 192);
    EXPECT_EQ(AddressOctet(4, "192.168.7.20"), 20);
    // A part that is not a number and, in the next check, a part that is missing both give 0.
    EXPECT_EQ(AddressOctet(3, "192.168.x.20"), 0);
    EXPECT_EQ(AddressOctet(4, "192.168"), 0);
    EXPECT_TRUE(YesToBool("YES"));
    EXPECT_FALSE(YesToBool("Yes"));
    EXPECT_EQ(BoolToUpperYesNo(false), "NO");
    EXPECT_EQ(HostNameFromAddress("not an address"), "not an address");
    EXPECT_EQ(GetProductName(""), "Vel LDAP Server");
    EXPECT_EQ(GetProductName("Internal beta release 2"), "LDAP Server BETA RELEASE");
}

TEST(ManagerActivityGauges, TextsAndRescaling) {
    EXPECT_EQ(ldap::GaugeText(0), "      ");
    EXPECT_EQ(ldap::GaugeText(7), "    7");
    EXPECT_EQ(ldap::GaugeText(100), "100");
    EXPECT_EQ(ldap::GaugeText(1234567), "1234567");
    // The maximum doubles above 90 percent and halves below 10 percent; exactly 90, exactly 10 and
    // zero progress keep it. Halves round to even: 15 gives 7.5 and then 8, 25 gives 12.5 and then
    // 12. A maximum of 1 does not shrink to 0, and doubling 0x40000000 would pass the 32-bit
    // limit, so it stops at INT32_MAX.
    const struct {
        int progress, maximum, rescaled;
    } cases[] = {{95, 100, 200},
                 {5, 100, 50},
                 {50, 100, 100},
                 {0, 100, 100},
                 {90, 100, 100},
                 {10, 100, 100},
                 {1, 15, 8},
                 {1, 25, 12},
                 {1, 1, 1},
                 {0, 0, 0},
                 {INT32_MAX, INT32_MAX, INT32_MAX},
                 {INT32_MAX, 0x40000000, INT32_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(ldap::RescaledMaximum(c.progress, c.maximum), c.rescaled) << c.progress << "/" << c.maximum;
}

} // namespace
