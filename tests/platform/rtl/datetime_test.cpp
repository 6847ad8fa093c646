/*
 * Tests the conversion between QDateTime and the TDateTime day count, and the rounding helpers for
 * doubles. A date is the whole part of the count and the time of day its fraction. Rounding comes
 * in 64-bit and 32-bit forms, which clamp to their type's limits and turn NaN into 0.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(DateTime, DayNumbersRoundTrip)
{
    // Day 0 is 1899-12-30, so noon on 1900-01-01 is 2.5. Before day 0 the fraction still counts
    // forward from midnight: 06:00 on day -1 is -1.25, not -0.75.
    struct Case { int y, m, d, h, n, s; double expected; } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},
        {1900, 1, 1, 12, 0, 0, 2.5},
        {2007, 3, 1, 6, 0, 0, 39142.25},
        {1899, 12, 29, 6, 0, 0, -1.25},
    };
    for (const auto &c : cases) {
        const QDateTime dt(QDate(c.y, c.m, c.d), QTime(c.h, c.n, c.s));
        const TDateTime v = plat::DateTimeFromQDateTime(dt);
        EXPECT_DOUBLE_EQ(v, c.expected) << dt.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(plat::QDateTimeFromDateTime(v), dt);
    }
    EXPECT_DOUBLE_EQ(plat::EncodeDate(2007, 3, 1) + plat::EncodeTime(6, 0, 0), 39142.25);
}

TEST(SysUtils, RoundIsHalfToEvenAndTruncTowardsZero)
{
    // Ties go to the even neighbour, 2.5 to 2 but 3.5 to 4, while Trunc drops the fraction.
    struct Case { double in; int64_t round, trunc; } cases[] = {
        {2.5, 2, 2}, {3.5, 4, 3}, {-2.5, -2, -2}, {-2.6, -3, -2}, {0.49, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(plat::Round(c.in), c.round) << c.in;
        EXPECT_EQ(plat::Trunc(c.in), c.trunc) << c.in;
    }
}

// Values from documents can be of any size: the helpers saturate instead of overflowing.
TEST(SysUtils, RoundingSaturatesOutsideTheIntegerRange)
{
    constexpr int64_t max64 = std::numeric_limits<int64_t>::max(), min64 = std::numeric_limits<int64_t>::min();
    constexpr int32_t max32 = std::numeric_limits<int32_t>::max(), min32 = std::numeric_limits<int32_t>::min();
    const double inf = std::numeric_limits<double>::infinity();
    // The 64-bit limit is about 9.22e18, so 9.2e18 still fits and 9.3e18 clamps. -2147483648.6
    // rounds to -2147483649, which only the 64-bit form can hold.
    struct Case { double in; int64_t round64; int32_t round32; } cases[] = {
        {1e20, max64, max32},        {-1e20, min64, min32},
        {9.3e18, max64, max32},      {9.2e18, int64_t(9.2e18), max32},
        {inf, max64, max32},         {-inf, min64, min32},
        {std::nan(""), 0, 0},        {2147483647.4, 2147483647, max32},
        {2147483648.0, 2147483648, max32}, {-2147483648.6, -2147483649, min32},
        {-2.5, -2, -2},              {1.5, 2, 2},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(plat::Round(c.in), c.round64) << c.in;
        EXPECT_EQ(plat::RoundInt32(c.in), c.round32) << c.in;
        // Truncating to 32 bits must equal truncating to 64 bits and then clamping; NaN is handled
        // apart.
        EXPECT_EQ(plat::TruncInt32(c.in), std::isnan(c.in) ? 0 : plat::ClampInt32(plat::Trunc(c.in))) << c.in;
    }
    EXPECT_EQ(plat::Trunc(-1e300), min64);
    EXPECT_EQ(plat::ClampInt32(int64_t(1) << 40), max32);
    EXPECT_EQ(plat::ClampInt32(-(int64_t(1) << 40)), min32);
}
