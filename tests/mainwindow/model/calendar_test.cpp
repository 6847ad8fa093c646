// The month grid: which day stands in which cell, stepping months, leap years, the first day of
// the week, the parts of the date, and the day-mark hint.
#include "mainwindow/CalendarMonth.h"

#include <gtest/gtest.h>

namespace {

TEST(CalendarMonth, LeapYearsAndMonthLengths)
{
    const std::tuple<int, int, int> cases[] = {
        {2004, 2, 29}, {2003, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2026, 4, 30}, {2026, 12, 31}, {2026, 13, 0},
    };
    for (const auto &[year, month, days] : cases)
        EXPECT_EQ(TCalendarMonth::DaysPerMonth(year, month), days) << year << '-' << month;
}

struct LayoutCase {
    const char *name;
    QDate date;
    int startOfWeek;
    int dayOneColumn;         // the column of day 1 in the first week row
    int previousMonthDays;    // grey days before day 1
    int firstCellDay;         // the day shown in column 0 of row 1
};
void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.name; }

class MonthLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MonthLayout, DayOneStandsInTheFirstWeekRow)
{
    const LayoutCase &c = GetParam();
    TCalendarMonth month(c.date, c.startOfWeek);
    const TCalendarCell one = month.CellToDate(c.dayOneColumn, 1);
    EXPECT_EQ(one.day, 1);
    EXPECT_FALSE(one.otherMonth);
    EXPECT_EQ(one.month, c.date.month());
    const TCalendarCell first = month.CellToDate(0, 1);
    EXPECT_EQ(first.day, c.firstCellDay);
    EXPECT_EQ(first.otherMonth, c.previousMonthDays > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Months, MonthLayout,
    ::testing::Values(
        // March 2026 begins on a Sunday.
        LayoutCase{"SundayWeekSundayStart", QDate(2026, 3, 10), 0, 0, 0, 1},
        // Weeks from Monday: a month beginning on Sunday has six days of February before it.
        LayoutCase{"MondayWeekSundayStart", QDate(2026, 3, 10), 1, 6, 6, 23},
        // June 2026 begins on a Monday.
        LayoutCase{"MondayWeekMondayStart", QDate(2026, 6, 1), 1, 0, 0, 1},
        // January 2027 begins on a Friday; the grey days are of December 2026.
        LayoutCase{"AcrossTheYear", QDate(2027, 1, 15), 0, 5, 5, 27}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CalendarMonth, CellsAfterTheMonthAreOfTheNextMonth)
{
    TCalendarMonth month(QDate(2026, 12, 5), 0); // December 2026 begins on a Tuesday
    const TCalendarCell last = month.CellToDate(6, 6);
    EXPECT_TRUE(last.otherMonth);
    EXPECT_EQ(last.Date(), QDate(2027, 1, 9));
    const TCalendarCell title = month.CellToDate(3, 0);
    EXPECT_TRUE(title.title);
    EXPECT_EQ(title.weekday, 3);
    month.SetStartOfWeek(1);
    EXPECT_EQ(month.CellToDate(6, 0).weekday, 0); // Sunday closes a week from Monday
}

TEST(CalendarMonth, TheSelectedCellIsTheShownDay)
{
    TCalendarMonth month(QDate(2026, 3, 10), 1);
    const TCalendarCell cell = month.CellToDate(month.SelectedColumn(), month.SelectedRow());
    EXPECT_EQ(cell.Date(), QDate(2026, 3, 10));
}

struct StepCase {
    QDate from;
    int delta;
    QDate to;
};

TEST(CalendarMonth, MonthStepsKeepTheDayWhenTheMonthIsLongEnough)
{
    const StepCase cases[] = {
        {QDate(2004, 1, 31), 1, QDate(2004, 2, 29)}, {QDate(2005, 1, 31), 1, QDate(2005, 2, 28)},
        {QDate(2005, 3, 31), -1, QDate(2005, 2, 28)}, {QDate(2026, 12, 15), 1, QDate(2027, 1, 15)},
        {QDate(2026, 1, 15), -1, QDate(2025, 12, 15)}, {QDate(2026, 4, 30), 1, QDate(2026, 5, 30)},
    };
    for (const auto &c : cases) {
        TCalendarMonth month(c.from, 0);
        month.ChangeMonth(c.delta);
        EXPECT_EQ(month.CalendarDate(), c.to) << c.from.toString(Qt::ISODate).toStdString();
    }
}

TEST(CalendarMonth, SettingAPartOfTheDate)
{
    TCalendarMonth month(QDate(2026, 4, 10), 0);
    EXPECT_FALSE(month.SetDateElement(1, 31)); // April has 30 days
    EXPECT_FALSE(month.SetDateElement(1, 0));
    EXPECT_FALSE(month.SetDateElement(2, 13));
    EXPECT_FALSE(month.SetDateElement(1, 10)); // the value it has
    EXPECT_TRUE(month.UseCurrentDate());
    EXPECT_TRUE(month.SetDateElement(1, 30));
    EXPECT_FALSE(month.UseCurrentDate());
    EXPECT_TRUE(month.SetDateElement(2, 2)); // 30 February does not exist: the last day
    EXPECT_EQ(month.CalendarDate(), QDate(2026, 2, 28));
    EXPECT_TRUE(month.SetDateElement(3, 2024));
    EXPECT_EQ(month.CalendarDate(), QDate(2024, 2, 28));
    month.SetUseCurrentDate(true, QDate(2030, 7, 7));
    EXPECT_EQ(month.CalendarDate(), QDate(2030, 7, 7));
}

TEST(CalendarMonth, HintNamesOnlyTheListsThatHoldTheDay)
{
    EXPECT_EQ(CalendarHintText(3, -1, 1), QStringLiteral("Unread items: 3\rGrabbed items: 1"));
    EXPECT_EQ(CalendarHintText(0, 2, -1), QStringLiteral("Unread items: 0\rPublished items: 2"));
    EXPECT_EQ(CalendarHintText(-1, -1, -1), QString());
}

TEST(CalendarMonth, RangeAcrossTwoMonths)
{
    // Dragging from the 20th of one calendar to the 3rd of the next one.
    const QDate first(2026, 11, 20), last(2026, 12, 3);
    EXPECT_TRUE(DayInRange(QDate(2026, 11, 30), first, last));
    EXPECT_TRUE(DayInRange(last, first, last));
    EXPECT_FALSE(DayInRange(QDate(2026, 12, 4), first, last));
    EXPECT_FALSE(DayInRange(QDate(2026, 11, 19), first, last));
}

} // namespace
