#include "core/qxDateUtils.h"

#include "core/Stringutils.h"
#include "platform/rtl/Exception.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

namespace {

const char *const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

// Decimal text to integer as the class library converts it: leading blanks, an optional sign,
// digits and nothing after them; anything else raises.
int strToInt(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const QString number = text.mid(i);
    bool ok = !number.isEmpty();
    for (qsizetype k = 0; ok && k < number.size(); ++k)
        ok = (number[k] >= u'0' && number[k] <= u'9') || (k == 0 && (number[k] == u'-' || number[k] == u'+'));
    const int value = ok ? number.toInt(&ok, 10) : 0;
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

QDate checkedDate(int year, int month, int day)
{
    const QDate d(year, month, day);
    if (year < 1 || year > 9999 || !d.isValid())
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return d;
}

QTime checkedTime(int hour, int minute, int second)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return QTime(hour, minute, second);
}

// A calendar date and a time of day as a day number, without any time-zone conversion.
TDateTime dayNumber(const QDate &d, const QTime &t)
{
    const TDateTime days = plat::EncodeDate(d.year(), d.month(), d.day());
    const TDateTime frac = plat::EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
    return days >= 0 ? days + frac : days - frac;
}

// The local date and time of the moment that date and time in the given zone denote.
TDateTime fromZone(const QDate &d, const QTime &t, TDateTime zoneOffset)
{
    const qint64 offsetSecs = std::llround(zoneOffset * 86400.0);
    const QDateTime utc = QDateTime(d, t, Qt::UTC).addSecs(-offsetSecs);
    const QDateTime local = utc.toLocalTime();
    return dayNumber(local.date(), local.time());
}

// The locale's short date format with a four-digit year, so that the text reads back unambiguously.
QString shortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// "2006-01-11 16:42:55 -0800": an ISO date whose time and zone are set apart by blanks, as many
// feeds write it. The zone is joined to the time ("2006-01-11 16:42:55-0800"), a named one as its
// number, so that the blank-to-"T" rule leaves one time part with its zone. Any other text comes
// back as it is.
QString joinSeparateZone(const QString &text)
{
    const qsizetype blank = text.lastIndexOf(u' ');
    if (blank < 0)
        return text;
    const QString zone = text.mid(blank + 1);
    const QString before = text.left(blank);
    // The zone must follow a time ("hh:mm"), not the date alone.
    const qsizetype colon = before.lastIndexOf(u':');
    if (colon < 0 || colon < before.lastIndexOf(u' ') || colon < before.lastIndexOf(u'T'))
        return text;
    // "+hh", "-hhmm", "+hh:mm"
    auto digits = [&zone](qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i)
            if (zone[i] < u'0' || zone[i] > u'9')
                return false;
        return true;
    };
    const qsizetype n = zone.size();
    if ((zone.startsWith(u'+') || zone.startsWith(u'-')) && (n == 3 || n == 5 || n == 6) && digits(1, 2)
        && (n == 3 || (n == 5 && digits(3, 2)) || (n == 6 && zone[3] == u':' && digits(4, 2))))
        return before + zone;
    static const struct {
        const char *name;
        const char *number;
    } named[] = {{"Z", "Z"},         {"UT", "Z"},         {"UTC", "Z"},        {"GMT", "Z"},
                 {"EST", "-05:00"},  {"EDT", "-04:00"},   {"CST", "-06:00"},   {"CDT", "-05:00"},
                 {"MST", "-07:00"},  {"MDT", "-06:00"},   {"PST", "-08:00"},   {"PDT", "-07:00"}};
    for (const auto &z : named)
        if (zone.compare(QLatin1String(z.name), Qt::CaseInsensitive) == 0)
            return before + QLatin1String(z.number);
    return text;
}

// ISO 8601 forms other than the extended "yyyy-mm-ddThh:mm:ss" that feeds use, written in that
// form so that one reading serves all: blanks around the "T" ("2003-07-01 T 01:55:07Z"), the
// compact form ("20030701T192030+01:00", "20021231T19:20:30.45Z") and a year or year and month
// alone ("2003", "2002-12": the first instant of that year or month). Any other text comes back
// as it is.
QString extendedIsoForm(const QString &text)
{
    static const QRegularExpression blankAroundT(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) *[Tt] *(\\d)"));
    static const QRegularExpression compact(
        QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})T(\\d{2}):?(\\d{2})(?::?(\\d{2}(?:[.,]\\d+)?))?(Z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    static const QRegularExpression yearMonth(QStringLiteral("^(\\d{4})(-\\d{2})?$"));
    if (const QRegularExpressionMatch m = blankAroundT.match(text); m.hasMatch())
        return m.captured(1) + u'T' + text.mid(m.capturedStart(2));
    if (const QRegularExpressionMatch m = compact.match(text); m.hasMatch()) {
        QString iso = m.captured(1) + u'-' + m.captured(2) + u'-' + m.captured(3) + u'T' + m.captured(4) + u':'
                      + m.captured(5);
        if (m.capturedLength(6) > 0)
            iso += u':' + m.captured(6).replace(u',', u'.');
        return iso + m.captured(7);
    }
    if (const QRegularExpressionMatch m = yearMonth.match(text); m.hasMatch())
        return m.captured(1) + (m.capturedLength(2) > 0 ? m.captured(2) : QStringLiteral("-01")) + QStringLiteral("-01");
    return text;
}

} // namespace

TqxDateUtils::TqxDateUtils() : m_strings(std::make_unique<TStringutils>()) {}

TqxDateUtils::~TqxDateUtils() = default;

QString TqxDateUtils::DateTimeToIso(TDateTime value)
{
    const QDateTime dt = plat::QDateTimeFromDateTime(value);
    const QDate d = dt.date();
    const QTime t = dt.time();
    return QString::asprintf("%d-%.2d-%.2d %.2d:%.2d:%.2d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

QString TqxDateUtils::DefaultText(TDateTime value)
{
    const QDateTime dt = plat::QDateTimeFromDateTime(value);
    QString text = QLocale().toString(dt.date(), shortDateFormat());
    const QTime t = dt.time();
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0)
        text += u' ' + t.toString(QStringLiteral("HH:mm:ss"));
    return text;
}

TDateTime TqxDateUtils::TextToDateTime(const QString &text)
{
    static const QRegularExpression timeAtEnd(QStringLiteral(" ([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    QString dateText = text.trimmed();
    QTime time(0, 0, 0);
    const QRegularExpressionMatch m = timeAtEnd.match(dateText);
    if (m.hasMatch()) {
        time = QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        dateText.truncate(m.capturedStart(0));
    }
    const QDate date = QLocale().toDate(dateText, shortDateFormat());
    if (!date.isValid() || !time.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return dayNumber(date, time);
}

bool TqxDateUtils::IsIsoDate(QString &text)
{
    text = text.trimmed();
    const qsizetype first = text.indexOf(u'-');
    if (first != 4 || text.indexOf(u'-', first + 1) != 7)
        return false;
    text.replace(u' ', u'T');
    return true;
}

TDateTime TqxDateUtils::ZoneOffset(const QString &zone)
{
    static const struct {
        const char *name;
        int hours;
    } named[] = {{"UT", 0},   {"UTC", 0},  {"GMT", 0},  {"Z", 0},    {"EST", -5}, {"EDT", -4}, {"CST", -6},
                 {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};
    for (const auto &z : named)
        if (zone.compare(QLatin1String(z.name), Qt::CaseInsensitive) == 0)
            return z.hours / 24.0;
    QString z = zone;
    z.remove(u':');
    if (z.size() != 5 && z.size() != 3)
        return 0;
    const bool negative = z[0] == u'-';
    const int hours = strToInt(z.mid(1, 2));
    const int minutes = z.size() == 5 ? strToInt(z.mid(3, 2)) : 0;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return 0;
    const TDateTime offset = (hours * 60 + minutes) / 1440.0;
    return negative ? -offset : offset;
}

QString TqxDateUtils::MonthName(int month, bool longName)
{
    return QLocale().monthName(month, longName ? QLocale::LongFormat : QLocale::ShortFormat);
}

QString TqxDateUtils::ParseIsoDate(const QString &text, bool applyRfc822Zone)
{
    QString asGiven;
    if (const std::optional<TDateTime> moment = ReadDate(text, applyRfc822Zone, &asGiven))
        return DefaultText(*moment);
    return asGiven;
}

std::optional<TDateTime> TqxDateUtils::ReadDate(const QString &text, bool applyRfc822Zone, QString *asGiven)
{
    const QString collapsed = m_strings->StripSpaces(text).trimmed();
    if (!collapsed.isEmpty()) {
        const QString extended = extendedIsoForm(collapsed);
        // Only an ISO text with a blank can have its zone set apart.
        const bool isoWithBlank = extended.size() > 10 && extended[4] == u'-' && extended[7] == u'-'
                                  && extended.contains(u' ');
        QString iso = isoWithBlank ? joinSeparateZone(extended) : extended;
        try {
            if (!IsIsoDate(iso))
                return rfc822Moment(collapsed, applyRfc822Zone);
            return isoMoment(iso);
        } catch (const std::exception &) {
        }
    }
    if (asGiven)
        *asGiven = collapsed;
    return std::nullopt;
}

TDateTime TqxDateUtils::isoMoment(const QString &iso)
{
    const TStringList parts = TStringutils::SplitString(iso, QStringLiteral("T"), true, true);
    const QString datePart = parts.Count() > 0 ? parts[0] : QString();
    const QString timePart = parts.Count() == 2 ? parts[1] : QString();

    const TStringList dateParts = TStringutils::SplitString(datePart, QStringLiteral("-"), true, true);
    const int year = dateParts.Count() > 0 ? strToInt(dateParts[0]) : 2004;
    const int month = dateParts.Count() > 1 ? strToInt(dateParts[1]) : 1;
    const int day = dateParts.Count() > 2 ? strToInt(dateParts[2]) : 1;
    const QDate date = checkedDate(year, month, day);

    // The zone follows the time after "Z", "-" or "+".
    QString time = timePart;
    QString zone;
    for (const QChar marker : {QChar(u'Z'), QChar(u'-'), QChar(u'+')}) {
        if (!timePart.contains(marker))
            continue;
        const TStringList pieces = TStringutils::SplitString(timePart, QString(marker), true, true);
        time = pieces.Count() > 0 ? pieces[0] : QString();
        if (marker == u'Z')
            zone = QStringLiteral("Z");
        else if (pieces.Count() == 2)
            zone = marker + pieces[1];
        break;
    }

    int hour = 0, minute = 0, second = 0;
    const TStringList timeParts = TStringutils::SplitString(time, QStringLiteral(":"), true, true);
    if (timeParts.Count() >= 2) {
        hour = TStringutils::StrToIntDef(timeParts[0], 12);
        minute = TStringutils::StrToIntDef(timeParts[1], 0);
        if (timeParts.Count() >= 3)
            second = TStringutils::StrToIntDef(timeParts[2], 0); // fractions of seconds give 0
    }
    const QTime clock = checkedTime(hour, minute, second);

    const TDateTime value = zone.isEmpty() ? dayNumber(date, clock) : fromZone(date, clock, ZoneOffset(zone));
    if (value == 0) // day 0 at midnight stands for "no date"
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(iso));
    return value;
}

QString TqxDateUtils::ParseRfc822Date(const QString &text, bool applyZone)
{
    return DefaultText(rfc822Moment(text, applyZone));
}

TDateTime TqxDateUtils::rfc822Moment(const QString &text, bool applyZone)
{
    QString s = m_strings->StripSpaces(text);
    // A day written in full ("Monday, 14 May 2007 ...") goes as a whole; its short form below.
    static const QRegularExpression fullDay(QStringLiteral("^\\s*(monday|tuesday|wednesday|thursday|friday|saturday|sunday)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    s.remove(fullDay);
    for (const char *dayName : {"mon", "tue", "wed", "thu", "fri", "sat", "sun"}) {
        const qsizetype p = s.indexOf(QLatin1String(dayName), 0, Qt::CaseInsensitive);
        if (p >= 0)
            s.remove(p, 3);
    }
    const qsizetype comma = s.indexOf(u',');
    if (comma >= 0)
        s.remove(comma, 1);
    s.replace(QChar(0xA0), u' ');
    s = s.trimmed();

    const TStringList parts = TStringutils::SplitString(s, QStringLiteral(" "), true, true);
    if (parts.Count() < 5)
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    const QString &dayText = parts[0];
    const QString &monthText = parts[1];
    QString yearText = parts[2];
    const QString &timeText = parts[3];
    const QString &zoneText = parts[4];

    int month = 13; // refused by the date check
    for (int i = 0; i < 12; ++i)
        if (monthText.compare(QLatin1String(kMonths[i]), Qt::CaseInsensitive) == 0)
            month = i + 1;
    if (yearText.size() <= 2)
        yearText.prepend(QStringLiteral("20"));
    // A day or year that is no number is no date at all.
    if (!TStringutils::IsNumber(yearText) || !TStringutils::IsNumber(dayText))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    const QDate date = checkedDate(strToInt(yearText), month, strToInt(dayText));

    int hour = 0, minute = 0, second = 0;
    const TStringList timeParts = TStringutils::SplitString(timeText, QStringLiteral(":"), true, true);
    if (timeParts.Count() >= 2) {
        hour = TStringutils::StrToIntDef(timeParts[0], -1);
        if (hour == 24)
            hour = 0;
        minute = TStringutils::StrToIntDef(timeParts[1], -1);
        if (timeParts.Count() == 3)
            second = TStringutils::StrToIntDef(timeParts[2], -1);
    }
    const QTime clock = checkedTime(hour, minute, second);

    return applyZone ? fromZone(date, clock, ZoneOffset(zoneText)) : dayNumber(date, clock);
}
