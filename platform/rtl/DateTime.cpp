/*
 * Converts between calendar dates and day numbers, with kEpoch as day 0 and the time counted in
 * milliseconds of a day. The whole part carries the sign and the fraction is added away from zero,
 * so both directions must treat negative days alike.
 */
#include "platform/rtl/DateTime.h"

#include <cmath>

namespace plat {
namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsecPerDay = 86400000.0;
} // namespace

TDateTime EncodeDate(int year, int month, int day)
{
    return static_cast<double>(kEpoch.daysTo(QDate(year, month, day)));
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsecPerDay;
}

TDateTime DateTimeFromQDateTime(const QDateTime &dt)
{
    const double days = static_cast<double>(kEpoch.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / kMsecPerDay;
    // 06:00 on 1899-12-29 is day -1 with fraction 0.25 and gives -1.25, not -0.75.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime QDateTimeFromDateTime(TDateTime value, Qt::TimeSpec spec)
{
    const double whole = std::trunc(value);
    // The fraction is taken without its sign, so -1.25 reads back as day -1 at 06:00.
    const double frac = std::fabs(value - whole);
    qint64 msecs = std::llround(frac * kMsecPerDay);
    qint64 days = static_cast<qint64>(whole);
    if (msecs >= static_cast<qint64>(kMsecPerDay)) { // rounding up to the next midnight
        msecs = 0;
        days += value >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)), spec);
}

TDateTime Now() { return DateTimeFromQDateTime(QDateTime::currentDateTime()); }

TDateTime Date() { return std::trunc(Now()); }

} // namespace plat
