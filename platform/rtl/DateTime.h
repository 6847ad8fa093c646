#pragma once
// TDateTime: days since 1899-12-30 with the time of day as the fraction.
#include <QDateTime>

using TDateTime = double;

namespace plat {

// Local date-time <-> day number. Times before 1899-12-30 keep the sign rule of the
// day-number format: the fraction counts forward from midnight of the (negative) day.
TDateTime DateTimeFromQDateTime(const QDateTime &dt);
QDateTime QDateTimeFromDateTime(TDateTime value, Qt::TimeSpec spec = Qt::LocalTime);

TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
TDateTime Now();
TDateTime Date();

} // namespace plat
