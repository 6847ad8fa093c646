#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

TEST(DateTime, DayNumbersRoundTrip)
{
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
    struct Case { double in; int64_t round, trunc; } cases[] = {
        {2.5, 2, 2}, {3.5, 4, 3}, {-2.5, -2, -2}, {-2.6, -3, -2}, {0.49, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(plat::Round(c.in), c.round) << c.in;
        EXPECT_EQ(plat::Trunc(c.in), c.trunc) << c.in;
    }
}
