#pragma once
// The month grid of the calendar without widgets: which day stands in which cell, stepping through
// months, the parts of the shown date, the date range the user drags, and the hint of a day's marks.
// The calendar widget (mainwindow/ui/formCalendar.h) draws what this decides.
//
// Cells: 7 columns, 7 rows; row 0 is the title row of day names, rows 1 to 6 the weeks.
#include <QDate>
#include <QString>

struct TCalendarCell {
    int day = 0;
    int month = 0;
    int year = 0;
    bool title = false;    // the cell is in the title row
    int weekday = 0;       // title cells: 0 Sunday ... 6 Saturday
    bool otherMonth = false; // a day of the previous or next month
    QDate Date() const { return QDate(year, month, day); }
};

class TCalendarMonth {
public:
    // Today, the week starting on Sunday.
    TCalendarMonth();
    explicit TCalendarMonth(const QDate &date, int startOfWeek = 0);

    static bool IsLeapYear(int year);
    static int DaysPerMonth(int year, int month);
    int DaysThisMonth() const { return DaysPerMonth(m_date.year(), m_date.month()); }

    QDate CalendarDate() const { return m_date; }
    // Stores the date and lays the month out again.
    void SetCalendarDate(const QDate &date);

    // 0..6, the weekday of the first column (0 = Sunday).
    int StartOfWeek() const { return m_startOfWeek; }
    void SetStartOfWeek(int day);

    bool UseCurrentDate() const { return m_useCurrentDate; }
    // On: the shown date becomes today.
    void SetUseCurrentDate(bool on, const QDate &today = QDate::currentDate());

    // Day (1), month (2), year (3) of the shown date. Setting a value below 1, a month above 12, a
    // day above the shown month's length or the value it already has does nothing and answers
    // false; otherwise the date takes the new part and UseCurrentDate goes off.
    int GetDateElement(int part) const;
    bool SetDateElement(int part, int value);
    int Day() const { return m_date.day(); }
    int Month() const { return m_date.month(); }
    int Year() const { return m_date.year(); }

    // Steps to the previous or next month: the same day number when that month is long enough,
    // else its last day.
    void ChangeMonth(int delta);
    void PrevMonth() { ChangeMonth(-1); }
    void NextMonth() { ChangeMonth(1); }

    // The number that, added to column + 7 x row - 7, gives the day in a cell; day 1 always stands
    // in the first week row.
    int MonthOffset() const { return m_offset; }
    // The selected cell: the one of the shown date's day.
    int SelectedColumn() const;
    int SelectedRow() const;
    TCalendarCell CellToDate(int column, int row) const;

private:
    void updateCalendar();

    QDate m_date;
    int m_startOfWeek = 0;
    bool m_useCurrentDate = true;
    int m_offset = 0;
};

// The day-mark hint of a calendar day: "Unread items: n", "Published items: n", "Grabbed items: n",
// each on its own line (CR) and only for the counts given (negative = the day is not in that list).
QString CalendarHintText(int unread, int published, int grabbed);

// True when the day lies from the first to the last day, both included.
bool DayInRange(const QDate &day, const QDate &first, const QDate &last);
