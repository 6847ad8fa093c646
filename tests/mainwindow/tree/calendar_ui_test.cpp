// The month calendars offscreen: a date range dragged over the days, also from one month's
// calendar onto the next one's, and clearing it.
#include "core/MarloFilter.h"
#include "mainwindow/ui/formCalendar.h"
#include "platform/rtl/DateTime.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class Calendars : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *row = new QHBoxLayout(&m_panel);
        for (int i = 0; i < 2; ++i) {
            auto *c = new TfrmCalendar(&m_panel);
            c->setFixedSize(150, 145);
            c->filter = &m_filter;
            c->calendar->SetCalendarDate(QDate(2026, 11 + i, 10));
            c->DayAtGlobal = [this](const QPoint &global) {
                for (TfrmCalendar *other : m_calendars)
                    if (const QDate day = other->DayAt(global); day.isValid())
                        return day;
                return QDate();
            };
            c->OnRangeChanged = [this](TfrmCalendar *) { ++m_changes; };
            row->addWidget(c);
            m_calendars.push_back(c);
        }
        m_panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_panel));
    }
    // The centre of the cell showing the day on the calendar.
    static QPoint cellOf(TfrmCalendar *c, const QDate &day)
    {
        for (int row = 1; row < 7; ++row)
            for (int column = 0; column < 7; ++column) {
                const TCalendarCell cell = c->calendar->CellToDate(column, row);
                if (!cell.otherMonth && cell.Date() == day)
                    return c->calendar->CellRect(column, row).center();
            }
        return {};
    }
    static QDate dayOf(TDateTime value) { return plat::QDateTimeFromDateTime(value).date(); }

    QWidget m_panel;
    TMarloFilter m_filter;
    std::vector<TfrmCalendar *> m_calendars;
    int m_changes = 0;
};

TEST_F(Calendars, ARangeDraggedOntoTheNextMonthsCalendar)
{
    TqxCalendar *first = m_calendars[0]->calendar;
    const QPoint start = cellOf(m_calendars[0], QDate(2026, 11, 20));
    // The end lies on the second calendar; the pointer stays grabbed by the first.
    const QPoint end = first->mapFromGlobal(
        m_calendars[1]->calendar->mapToGlobal(cellOf(m_calendars[1], QDate(2026, 12, 3))));
    QTest::mousePress(first, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseRelease(first, Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_TRUE(m_filter.articleFilterOn);
    EXPECT_EQ(dayOf(m_filter.articleDates.dateFrom), QDate(2026, 11, 20));
    EXPECT_EQ(dayOf(m_filter.articleDates.dateTo), QDate(2026, 12, 3));
    EXPECT_EQ(m_changes, 1);
    // The range shows in the range colours; the days after it do not.
    const QPoint in = first->CellAt(cellOf(m_calendars[0], QDate(2026, 11, 25)));
    EXPECT_EQ(first->CellColors(in.y(), in.x()).background, QColor(0xC8, 0xDC, 0xF5));
    const QPoint out = first->CellAt(cellOf(m_calendars[0], QDate(2026, 11, 19)));
    EXPECT_EQ(first->CellColors(out.y(), out.x()).background, QColor(Qt::white));

    m_calendars[0]->Clearrange1Click();
    EXPECT_FALSE(m_filter.articleFilterOn);
    EXPECT_EQ(m_changes, 2) << "the lists follow the cleared range";

    // Dragged back in time, the range still runs from the earlier day to the later one.
    QTest::mousePress(first, Qt::LeftButton, Qt::NoModifier, cellOf(m_calendars[0], QDate(2026, 11, 25)));
    QTest::mouseRelease(first, Qt::LeftButton, Qt::NoModifier, cellOf(m_calendars[0], QDate(2026, 11, 10)));
    EXPECT_EQ(dayOf(m_filter.articleDates.dateFrom), QDate(2026, 11, 10));
    EXPECT_EQ(dayOf(m_filter.articleDates.dateTo), QDate(2026, 11, 25));
}

TEST_F(Calendars, MonthButtonsStepTheShownMonth)
{
    m_calendars[0]->calendar->SetCalendarDate(QDate(2004, 1, 31));
    QTest::mouseClick(m_calendars[0]->spdbtnNextMonth, Qt::LeftButton);
    EXPECT_EQ(m_calendars[0]->calendar->CalendarDate(), QDate(2004, 2, 29));
    EXPECT_EQ(m_calendars[0]->lblMonthYear->text(), QLocale().toString(QDate(2004, 2, 29), QStringLiteral("MMMM yyyy")));
}

} // namespace
