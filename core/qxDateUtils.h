#pragma once
// TqxDateUtils: reads the dates of feeds and HTTP headers (ISO 8601 and RFC 822) into the default
// date-time text, writes the fixed "yyyy-mm-dd hh:nn:ss" form, and names months.
//
// The default text form (DefaultText) is the locale's short date, with the year always written in
// four digits, then, unless the time is 00:00:00, one blank and the time as "HH:mm:ss".
// TextToDateTime reads it back.
//
// Zones: a date that states its zone ("Z", "+02:00", "-0500", "GMT", "EST", ...) stands for one
// moment; the result is that moment in the local time zone. A date without a zone is taken as local
// time. RFC 822 dates apply their zone only when the caller asks for it.
#include "platform/rtl/DateTime.h"

#include <QString>
#include <memory>
#include <optional>

class TStringutils;

class TqxDateUtils {
public:
    TqxDateUtils();
    ~TqxDateUtils();
    TqxDateUtils(const TqxDateUtils &) = delete;
    TqxDateUtils &operator=(const TqxDateUtils &) = delete;

    // "%d-%.2d-%.2d %.2d:%.2d:%.2d": 2007-03-05 09:04:00; no zone.
    static QString DateTimeToIso(TDateTime value);

    // The date in the default text form; an ISO text that cannot be read, or a text that is neither
    // ISO nor RFC 822, comes back as given (blank runs collapsed, trimmed). Never raises.
    QString ParseIsoDate(const QString &text, bool applyRfc822Zone);
    // The moment ParseIsoDate's text stands for, without the trip through the default text form
    // (whole seconds, as that form has). None where ParseIsoDate gives the text back as given;
    // asGiven then receives that text. Never raises.
    std::optional<TDateTime> ReadDate(const QString &text, bool applyRfc822Zone, QString *asGiven = nullptr);

    // The date in the default text form. Raises EConvertError when the text is no RFC 822 date
    // (fewer than five parts, an unknown month, a day or year that is no number, a date, time or
    // zone out of range).
    QString ParseRfc822Date(const QString &text, bool applyZone);

    // True when the trimmed text has its first "-" at position 5 and the next at position 8 (counted
    // from 1). The text becomes its trimmed form, and when the result is true every blank in it "T".
    static bool IsIsoDate(QString &text);

    // The zone's offset from Greenwich as a fraction of a day, negative to the west. Numeric zones
    // of 3 or 5 characters (after removing ":") whose hours are no number raise EConvertError;
    // anything else unknown, or out of range, gives 0.
    static TDateTime ZoneOffset(const QString &zone);

    // The locale's long (or short) name of month 1..12.
    static QString MonthName(int month, bool longName);

    // The default text form and its reader; TextToDateTime raises EConvertError.
    static QString DefaultText(TDateTime value);
    static TDateTime TextToDateTime(const QString &text);

private:
    TDateTime isoMoment(const QString &iso);
    TDateTime rfc822Moment(const QString &text, bool applyZone);

    std::unique_ptr<TStringutils> m_strings;
};
