/*
 * Derives a month grid from one date and one number, the offset, which turns cells into days and
 * days into cells. Every change of the date or of the week start ends in updateCalendar, because
 * CellToDate, SelectedColumn and SelectedRow all read the offset. Month steps and edits of a date
 * part go through SetCalendarDate, which ignores an invalid date.
 */
#include "mainwindow/CalendarMonth.h"

TCalendarMonth::TCalendarMonth() : TCalendarMonth(QDate::currentDate(), 0) {}

TCalendarMonth::TCalendarMonth(const QDate &date, int startOfWeek) : m_date(date), m_startOfWeek(startOfWeek)
{
    updateCalendar();
}

bool TCalendarMonth::IsLeapYear(int year)
{
    // 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int TCalendarMonth::DaysPerMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index; a month outside 1 to 12 has length 0.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

void TCalendarMonth::SetCalendarDate(const QDate &date)
{
    if (!date.isValid())
        return;
    m_date = date;
    updateCalendar();
}

void TCalendarMonth::SetStartOfWeek(int day)
{
    day = qBound(0, day, 6);
    if (day == m_startOfWeek)
        return;
    m_startOfWeek = day;
    updateCalendar();
}

void TCalendarMonth::SetUseCurrentDate(bool on, const QDate &today)
{
    // Only a change of the flag acts: switching it on while it is on leaves the shown date alone.
    if (on == m_useCurrentDate)
        return;
    m_useCurrentDate = on;
    if (on)
        m_date = today;
    updateCalendar();
}

int TCalendarMonth::GetDateElement(int part) const
{
    switch (part) {
    case 1:
        return m_date.day();
    case 2:
        return m_date.month();
    default:
        return m_date.year();
    }
}

bool TCalendarMonth::SetDateElement(int part, int value)
{
    if (value < 1 || value == GetDateElement(part))
        return false;
    int year = m_date.year(), month = m_date.month(), day = m_date.day();
    switch (part) {
    case 1:
        // Unlike a month or year edit, a day that is too large is refused, not cut to the month's
        // length.
        if (value > DaysThisMonth())
            return false;
        day = value;
        break;
    case 2:
        if (value > 12)
            return false;
        month = value;
        break;
    default:
        year = value;
        break;
    }
    // A day that the new month or year lacks (31 in June, 29 February) falls to the last day.
    day = qMin(day, DaysPerMonth(year, month));
    m_useCurrentDate = false;
    SetCalendarDate(QDate(year, month, day));
    return true;
}

void TCalendarMonth::ChangeMonth(int delta)
{
    // Starting from the month's edge makes one day enough to cross into the neighbour month,
    // whatever day is shown. From 31 January, delta 1 goes from the 31st to 1 February; the day
    // then becomes 28 or 29.
    const QDate edge = delta <= 0 ? QDate(m_date.year(), m_date.month(), 1)
                                  : QDate(m_date.year(), m_date.month(), DaysThisMonth());
    const QDate reached = edge.addDays(delta);
    const int length = DaysPerMonth(reached.year(), reached.month());
    const int day = length > m_date.day() ? m_date.day() : length;
    SetCalendarDate(QDate(reached.year(), reached.month(), day));
}

void TCalendarMonth::updateCalendar()
{
    // Weekday of the first day, 1 = Sunday ... 7 = Saturday.
    const int first = QDate(m_date.year(), m_date.month(), 1).dayOfWeek() % 7 + 1;
    // Gives 1 when the month starts in the first column and one less for each column further
    // right. With Sunday as week start, a month starting on Wednesday has first 4 and offset -2.
    m_offset = 2 - ((first - m_startOfWeek + 7) % 7);
    // The remainder 0 means that day 1 belongs in the last column. An offset of 2 would start the
    // grid at day 2 and lose day 1; -5 puts it in column 6 of row 1.
    if (m_offset == 2)
        m_offset = -5;
}

int TCalendarMonth::SelectedColumn() const
{
    // The offset is at most 1, so the difference is never negative. Day 15 with offset -2 gives
    // 17, thus column 3 and row 3, and CellToDate leads back to 15.
    return (m_date.day() - m_offset) % 7;
}

int TCalendarMonth::SelectedRow() const
{
    return (m_date.day() - m_offset) / 7 + 1;
}

TCalendarCell TCalendarMonth::CellToDate(int column, int row) const
{
    TCalendarCell cell;
    // Title cells carry no date: day, month and year stay 0.
    if (row == 0) {
        cell.title = true;
        cell.weekday = (m_startOfWeek + column) % 7;
        return cell;
    }
    // For rows 1 to 6 the result lies between -5 and 42, so one step into a neighbour month is
    // enough. Offset -2 gives -2 in the first cell, which in March after a 28-day February is 26
    // February.
    int day = m_offset + column + 7 * row - 7;
    int year = m_date.year(), month = m_date.month();
    const int length = DaysThisMonth();
    if (day <= 0) {
        month -= 1;
        if (month < 1) {
            month = 12;
            year -= 1;
        }
        day += DaysPerMonth(year, month);
        cell.otherMonth = true;
    } else if (day > length) {
        day -= length;
        month += 1;
        if (month > 12) {
            month = 1;
            year += 1;
        }
        cell.otherMonth = true;
    }
    cell.day = day;
    cell.month = month;
    cell.year = year;
    return cell;
}

QString CalendarHintText(int unread, int published, int grabbed)
{
    QString text;
    const auto add = [&text](const char *label, int count) {
        if (count < 0)
            return;
        if (!text.isEmpty())
            text += u'\r';
        text += QLatin1String(label) + QString::number(count);
    };
    add("Unread items: ", unread);
    add("Published items: ", published);
    add("Grabbed items: ", grabbed);
    return text;
}

bool DayInRange(const QDate &day, const QDate &first, const QDate &last)
{
    if (!day.isValid() || !first.isValid() || !last.isValid())
        return false;
    // A range whose first day is after its last contains no day.
    return day >= first && day <= last;
}
