/*
 * Checks date-times, doubles counting days from 30 December 1899, against calendar parts and wall
 * time. It also checks the clock behind tickCount() and wallNow(). Both read whichever clock is
 * installed, so ScopedClock puts the manual one in place before the first reading.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

TEST(DateTime, EncodesAndDecodesKnownDates) {
    struct Case {
        DateTimeParts parts;
        double value;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
        {{1900, 1, 1, 0, 0, 0, 0}, 2.0},
        {{1899, 12, 29, 12, 0, 0, 0}, -1.5}, // negative days, positive time of day
        {{2000, 2, 29, 6, 0, 0, 0}, 36585.25},
        {{2009, 2, 3, 14, 5, 9, 7}, 39847.0 + (14 * 3600 + 5 * 60 + 9 + 0.007) / 86400.0},
    };
    for (const auto& c : cases) {
        // 1e-9 of a day is about 0.09 ms, so an error of a single millisecond fails.
        EXPECT_NEAR(encodeDateTime(c.parts), c.value, 1e-9) << c.parts.year << "-" << c.parts.month;
        EXPECT_EQ(decodeDateTime(c.value), c.parts) << c.value;
    }
}

TEST(DateTime, RoundsToTheMillisecondWithoutReachingTomorrow) {
    // This is 0.4 ms before the end of 3 February (day 39847). The nearest millisecond is
    // 24:00:00.000, which has to carry into the date as 4 February, 00:00.
    const double almostMidnight = 39847.0 + 86399.9996 / 86400.0;
    const DateTimeParts p = decodeDateTime(almostMidnight);
    EXPECT_EQ(p, (DateTimeParts{2009, 2, 4, 0, 0, 0, 0}));
}

TEST(DateTime, WallTimeRoundTripsInLocalTime) {
    // Tests run with TZ=UTC.
    const WallTime t = WallTime{} + std::chrono::milliseconds(1233669909007LL); // 2009-02-03 14:05:09.007 UTC
    EXPECT_EQ(logTimeStamp(t), "03/02/09 14:05:09.007");
    const TDateTime d = toDateTime(t);
    EXPECT_EQ(decodeDateTime(d), (DateTimeParts{2009, 2, 3, 14, 5, 9, 7}));
    EXPECT_EQ(fromDateTime(d), t);
}

TEST(ManualClock, MovesOnlyWhenAdvancedAndIsSeenThroughClock) {
    ManualClock manual;
    ScopedClock scope(manual);
    const uint64_t t0 = tickCount();
    const WallTime w0 = wallNow();
    EXPECT_EQ(tickCount(), t0);
    manual.advance(1500);
    EXPECT_EQ(tickCount(), t0 + 1500);
    EXPECT_EQ(wallNow() - w0, std::chrono::milliseconds(1500));
    EXPECT_TRUE(manual.waitForTick(t0 + 1500, 0));
    // Nothing advances the manual clock here, so a tick one past the present is not reached.
    EXPECT_FALSE(manual.waitForTick(t0 + 1501, 1));
}

TEST(SystemClock, TicksAreSixtyFourBitMilliseconds) {
    setClock(nullptr);
    const uint64_t a = tickCount();
    EXPECT_GT(a, 0u);
    EXPECT_GE(tickCount(), a);
    static_assert(sizeof(decltype(tickCount())) == 8);
}
