/*
 * Checks how date texts from feeds are read and written: ISO and mail-style forms, zone names and
 * offsets, and the text a locale gives. The results depend on the time zone and default locale of
 * the whole process, so the tests set these through ScopedTz and ScopedLocale, whose destructors
 * put the old ones back. ParseIsoDate answers with a text in the current locale, which readBack
 * turns into a day number for comparing; ReadDate gives the moment itself and is held to the same
 * answers.
 */
#include "core/qxDateUtils.h"

#include "platform/rtl/Exception.h"
#include "tests/core/QtPrint.h"

#include <QLocale>
#include <cmath>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// Reads the bytes as UTF-8, which the escapes in the cases rely on: "\xC2\xA0" is one no-break
// space.
QString q(const char *s) { return QString::fromUtf8(s); }

// Runs the test body under a given TZ and restores the previous one afterwards.
class ScopedTz {
public:
    // The flag tells an unset TZ from an empty one. The C library takes the first as the system's
    // zone and the second as UTC, so restoring must not swap them.
    explicit ScopedTz(const char *tz) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", tz);
        // Makes the C library read TZ again. Some of its time functions don't do so themselves and
        // could go on with the old zone.
        tzset();
    }
    ~ScopedTz()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        // Needed after restoring too, or the next test could still run in this zone.
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

class ScopedLocale {
public:
    // The old locale is copied in the initialiser, before the body changes the default.
    explicit ScopedLocale(const QLocale &locale) : m_old(QLocale()) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // The date is the whole part of the day number and the time a fraction of a day, so noon adds
    // 0.5.
    return plat::EncodeDate(y, mo, d) + plat::EncodeTime(h, mi, s);
}

// The parse result read back as a day number (failing the test when it is no date text).
TDateTime readBack(const QString &text)
{
    // Turns the exception into a recorded failure, so that one bad row doesn't end the whole
    // table. The value returned is far from any expected day, so the comparison fails as well.
    try {
        return TqxDateUtils::TextToDateTime(text);
    } catch (const Exception &e) {
        ADD_FAILURE() << "not a date text: " << text.toStdString();
        return -1e9;
    }
}

struct IsoCase {
    const char *tz;
    const char *text;
    // Local time in the row's zone, not UTC.
    TDateTime expected;
};

} // namespace

TEST(DateUtils, IsoDatesInSeveralZones)
{
    // A stated zone is taken off to reach UTC, then the local offset of that date is added. In
    // Berlin "2004-01-06T10:20:30+02:00" is 08:20:30 UTC and 09:20:30 in winter time, while the
    // same clock time in May comes back as 10:20:30. In Kolkata 10:20:30-0930 is 19:50:30 UTC, and
    // five and a half hours more give 01:20:30 on the next day.
    const IsoCase cases[] = {
        {"UTC", "2004-05-06T10:20:30Z", at(2004, 5, 6, 10, 20, 30)},
        {"UTC", "2004-05-06T10:20:30+02:00", at(2004, 5, 6, 8, 20, 30)}, // the zone is subtracted
        {"UTC", "2004-05-06T10:20:30-05:00", at(2004, 5, 6, 15, 20, 30)},
        {"UTC", "2004-05-06T23:30:00-0500", at(2004, 5, 7, 4, 30, 0)},
        {"UTC", "2004-05-06 10:20:30", at(2004, 5, 6, 10, 20, 30)},
        {"UTC", "  2004-05-06   10:20:30 ", at(2004, 5, 6, 10, 20, 30)},
        {"UTC", "2004-05-06", at(2004, 5, 6)},
        {"UTC", "2004-05-06T10:20:30.250Z", at(2004, 5, 6, 10, 20, 0)}, // "30.250" is no number
        {"UTC", "2004-05-06T10Z", at(2004, 5, 6)},
        {"UTC", "2004-05-06Tab:20Z", at(2004, 5, 6, 12, 20, 0)}, // an hour that is no number is 12
        {"Europe/Berlin", "2004-05-06T10:20:30Z", at(2004, 5, 6, 12, 20, 30)},
        {"Europe/Berlin", "2004-05-06T10:20:30+02:00", at(2004, 5, 6, 10, 20, 30)},
        {"Europe/Berlin", "2004-01-06T10:20:30+02:00", at(2004, 1, 6, 9, 20, 30)},
        {"Europe/Berlin", "2004-05-06T10:20:30", at(2004, 5, 6, 10, 20, 30)},  // no zone: local as stated
        {"Europe/Berlin", "2004-03-28T02:30:00", at(2004, 3, 28, 2, 30, 0)},   // inside the clock change
        {"America/New_York", "2004-05-06T10:20:30Z", at(2004, 5, 6, 6, 20, 30)},
        {"America/New_York", "2004-05-06T02:00:00Z", at(2004, 5, 5, 22, 0, 0)},
        {"Asia/Kolkata", "2004-05-06T10:20:30-0930", at(2004, 5, 7, 1, 20, 30)},
        // The zone set apart from the time by a blank, as many feeds write it.
        {"UTC", "2006-01-11 16:42:55 -0800", at(2006, 1, 12, 0, 42, 55)},
        {"UTC", "2006-01-11T16:42:55 +01:00", at(2006, 1, 11, 15, 42, 55)},
        {"UTC", "2006-01-11 16:42 +05", at(2006, 1, 11, 11, 42, 0)},
        {"UTC", "2006-01-11 16:42:55 PST", at(2006, 1, 12, 0, 42, 55)},
        {"UTC", "2006-01-11 16:42:55 gmt", at(2006, 1, 11, 16, 42, 55)},
        {"UTC", "2006-01-11 16:42:55 Z", at(2006, 1, 11, 16, 42, 55)},
        {"Europe/Berlin", "2006-01-11 16:42:55 -0800", at(2006, 1, 12, 1, 42, 55)},
    };
    for (const IsoCase &c : cases) {
        // Declared before du, so parsing and reading back both happen in the row's zone.
        ScopedTz tz(c.tz);
        TqxDateUtils du;
        // The zone in an ISO text is applied although the flag is false; the flag makes a
        // difference for mail-style dates.
        const QString result = du.ParseIsoDate(q(c.text), false);
        EXPECT_DOUBLE_EQ(readBack(result), c.expected) << c.tz << " " << c.text << " -> " << result.toStdString();
    }
}

// The ISO forms feeds write beside the extended one, each read as the moment it names; the
// extended forms next to them read as before.
TEST(DateUtils, IsoFormsFeedsWriteBesideTheExtendedOne)
{
    // Compact forms follow the same zone rule: "20030701T1920-0130" is 19:20 plus an hour and a
    // half, 20:50. A shift can cross a month, as 01:55:07+02:00 on 1 July becomes 23:55:07 on 30
    // June. A bare year or month has no zone and isn't shifted, in Berlin either.
    const IsoCase cases[] = {
        // Blanks around the "T".
        {"UTC", "2003-07-01 T 01:55:07-05:00", at(2003, 7, 1, 6, 55, 7)},
        {"UTC", "2003-07-01T 01:55:07Z", at(2003, 7, 1, 1, 55, 7)},
        {"UTC", "2003-07-01 T01:55:07+02:00", at(2003, 6, 30, 23, 55, 7)},
        {"Europe/Berlin", "2003-07-01T 01:55:07Z", at(2003, 7, 1, 3, 55, 7)},
        // Compact forms; a fraction of a second gives 0 seconds, as in the extended form.
        {"UTC", "20030701T192030+01:00", at(2003, 7, 1, 18, 20, 30)},
        {"UTC", "20030701T192030Z", at(2003, 7, 1, 19, 20, 30)},
        {"UTC", "20030701T1920-0130", at(2003, 7, 1, 20, 50, 0)},
        {"UTC", "20021231T19:20:30.45+01:00", at(2002, 12, 31, 18, 20, 0)},
        {"UTC", "20030701T192030", at(2003, 7, 1, 19, 20, 30)},
        // A year, or a year and month: the first instant of it.
        {"UTC", "2003", at(2003, 1, 1)},
        {"UTC", "2002-12", at(2002, 12, 1)},
        {"Europe/Berlin", " 2002-12 ", at(2002, 12, 1)},
        // Forms read before, unchanged.
        {"UTC", "2003-07-01T01:55:07-05:00", at(2003, 7, 1, 6, 55, 7)},
        {"UTC", "2003-07-01 01:55:07", at(2003, 7, 1, 1, 55, 7)},
        {"UTC", "2003-07-01 01:55:07 -0500", at(2003, 7, 1, 6, 55, 7)},
        {"UTC", "2003-07-01T19:20:30.45+01:00", at(2003, 7, 1, 18, 20, 0)},
        {"UTC", "2003-07-01", at(2003, 7, 1)},
        {"UTC", "Tue, 01 Jul 2003 10:20:30 GMT", at(2003, 7, 1, 10, 20, 30)},
    };
    for (const IsoCase &c : cases) {
        ScopedTz tz(c.tz);
        TqxDateUtils du;
        const QString result = du.ParseIsoDate(q(c.text), true);
        EXPECT_DOUBLE_EQ(readBack(result), c.expected) << c.tz << " " << c.text << " -> " << result.toStdString();
        const std::optional<TDateTime> moment = du.ReadDate(q(c.text), true);
        // Ends the test when there is no value, since the next line reads it.
        ASSERT_TRUE(moment.has_value()) << c.text;
        // This moment hasn't been through a text and back, so it may differ in the last bits. The
        // tolerance is a billionth of a day, under a tenth of a millisecond.
        EXPECT_NEAR(*moment, c.expected, 1e-9) << c.text;
    }
    // Texts near those forms that name no date still come back as given.
    TqxDateUtils du;
    // Five or six digits fit none of the forms, and the rest name a month 13 or an hour 25.
    for (const char *text : {"200307", "20031301T101010Z", "2003-13", "20030701T25:00:00Z", "12345"})
        EXPECT_FALSE(du.ReadDate(q(text), false).has_value()) << text;
}

TEST(DateUtils, IsoTextsThatAreNoDateComeBackCollapsed)
{
    TqxDateUtils du;
    // The first text is a real calendar day, but its day number is 0, and it comes back like a
    // text that is no date. The others have a month 13, letters for a month, a 30 February, an
    // hour 25 and a letter inside the zone.
    for (const char *text : {"1899-12-30", "2004-13-01", "2004-ab-01", "2004-02-30T10:00", "2004-05-06T25:00:00",
                             "2004-05-06T10:20:30+0a:00"})
        EXPECT_EQ(du.ParseIsoDate(q(text), false), q(text)) << text;
    // Blanks at the ends go and each run inside shrinks to one, even when the text is handed back
    // unread.
    EXPECT_EQ(du.ParseIsoDate(q("  not   a  date "), false), q("not a date"));
    EXPECT_EQ(du.ParseIsoDate(QString(), false), QString());
}

TEST(DateUtils, Rfc822DatesWithAndWithoutTheZone)
{
    // Without applyZone the clock time is taken as stated and the zone isn't read, so even "CET"
    // passes. With it, "06 Sep 04 24:00 EST" is midnight at the start of 6 September plus five
    // hours: 05:00 in UTC, and 01:00 in New York, where summer time is four hours behind. The day
    // name isn't checked against the date: 6 September 2004 was a Monday.
    struct Case {
        const char *tz;
        const char *text;
        bool applyZone;
        TDateTime expected;
    } cases[] = {
        {"UTC", "Tue, 06 Sep 2004 10:20:30 GMT", false, at(2004, 9, 6, 10, 20, 30)},
        {"UTC", "Tue, 06 Sep 2004 10:20:30 GMT", true, at(2004, 9, 6, 10, 20, 30)},
        {"UTC", "06 Sep 04 24:00 EST", false, at(2004, 9, 6)},       // 24 counts as 0, same day
        {"UTC", "06 Sep 04 24:00 EST", true, at(2004, 9, 6, 5, 0, 0)}, // EST is five hours behind
        {"UTC", "Wed, 6 OCT 2004 01:02 +0130", true, at(2004, 10, 5, 23, 32, 0)},
        {"UTC", "06\xC2\xA0Sep 2004 10:20:30 GMT", false, at(2004, 9, 6, 10, 20, 30)},
        {"UTC", "06 Sep 2004 10 GMT", false, at(2004, 9, 6)},
        {"UTC", "06 Sep 2004 10:20:30 CET", false, at(2004, 9, 6, 10, 20, 30)}, // zone not read
        {"Europe/Berlin", "Tue, 06 Sep 2004 10:20:30 GMT", false, at(2004, 9, 6, 10, 20, 30)},
        {"Europe/Berlin", "Tue, 06 Sep 2004 10:20:30 GMT", true, at(2004, 9, 6, 12, 20, 30)},
        {"America/New_York", "06 Sep 04 24:00 EST", true, at(2004, 9, 6, 1, 0, 0)},
        {"America/New_York", "Mon, 01 Mar 2004 12:00:00 PST", true, at(2004, 3, 1, 15, 0, 0)},
        {"UTC", "Monday, 14 May 2007 09:03:07 GMT", false, at(2007, 5, 14, 9, 3, 7)}, // the day in full
        {"UTC", "wednesday 16 May 2007 23:30:00 -0500", true, at(2007, 5, 17, 4, 30, 0)},
        {"Europe/Berlin", "Mon, 14 May 2007 09:03:07 UTC", true, at(2007, 5, 14, 11, 3, 7)},
    };
    for (const auto &c : cases) {
        ScopedTz tz(c.tz);
        TqxDateUtils du;
        const QString direct = du.ParseRfc822Date(q(c.text), c.applyZone);
        EXPECT_DOUBLE_EQ(readBack(direct), c.expected) << c.tz << " " << c.text << " " << c.applyZone;
        // ParseIsoDate hands a text that isn't ISO to the mail-style reading, so both calls must
        // give the same text.
        EXPECT_EQ(du.ParseIsoDate(q(c.text), c.applyZone), direct) << c.text;
    }
}

TEST(DateUtils, Rfc822FailuresRaiseInsteadOfGivingADate)
{
    TqxDateUtils du;
    struct Case {
        const char *text;
        bool applyZone;
    } cases[] = {
        {"06 Sept 2004 10:20:30 GMT", false},  // month 13
        {"06 Sep 2004", false},                 // fewer than five parts
        {"hello world foo bar baz", false},     // day and year are no numbers
        {"31 Feb 2004 10:00:00 GMT", false},
        {"06 Sep 2004 10:61:00 GMT", false},
        {"06 Sep 2004 xx:20:00 GMT", false},
        {"06 Sep 2004 10:20:30 CET", true},     // a zone that cannot be read
    };
    for (const auto &c : cases) {
        // Each row fails in the direct call with an exception.
        EXPECT_THROW(du.ParseRfc822Date(q(c.text), c.applyZone), EConvertError) << c.text;
        // The same failure must not get out of ParseIsoDate, which gives the text back instead. A
        // caller can't tell this from a date by an exception.
        EXPECT_EQ(du.ParseIsoDate(q(c.text), c.applyZone), q(c.text)) << c.text;
    }
}

TEST(DateUtils, ZoneOffset)
{
    struct Case {
        const char *zone;
        double hours;
    } cases[] = {
        {"+05", 5},    {"-0930", -9.5}, {"0200", 0},   {"-09:30", -9.5}, {"+0200", 2}, {"EST", -5},
        {"edt", -4},   {"CST", -6},     {"CDT", -5},   {"MST", -7},      {"MDT", -6},  {"PST", -8},
        {"PDT", -7},   {"gmt", 0},      {"UT", 0},     {"UTC", 0},       {"Z", 0},         {"+2500", 0}, {"+0960", 0},
        {"XYZW", 0},   {"", 0},
    };
    // The offset is a fraction of a day, hence the factor 24. The sign covers the minutes too, so
    // "-0930" is -9.5 hours. A number without a sign, hours or minutes out of range, four unknown
    // letters and an empty text all give 0.
    for (const auto &c : cases)
        EXPECT_NEAR(TqxDateUtils::ZoneOffset(q(c.zone)) * 24, c.hours, 1e-9) << c.zone;
    // A sign followed by letters raises, as does an unknown name of three letters in the next
    // line.
    EXPECT_THROW(TqxDateUtils::ZoneOffset(q("+ab")), EConvertError);
    EXPECT_THROW(TqxDateUtils::ZoneOffset(q("CET")), EConvertError);
}

TEST(DateUtils, DateTimeToIsoAndIsIsoDate)
{
    EXPECT_EQ(TqxDateUtils::DateTimeToIso(at(2007, 3, 5, 9, 4, 0)), q("2007-03-05 09:04:00"));
    // The year isn't padded to four digits, and midnight is still written out, unlike in
    // DefaultText.
    EXPECT_EQ(TqxDateUtils::DateTimeToIso(at(999, 1, 1)), q("999-01-01 00:00:00"));
    EXPECT_EQ(TqxDateUtils::DateTimeToIso(at(2024, 12, 31, 23, 59, 59)), q("2024-12-31 23:59:59"));

    QString text = q(" 2004-05-06 10:20 ");
    // The call changes its argument: the blanks at the ends go and the one before the time becomes
    // a "T".
    EXPECT_TRUE(TqxDateUtils::IsIsoDate(text));
    EXPECT_EQ(text, q("2004-05-06T10:20"));
    text = q(" 04-05-06 1 ");
    // The argument is trimmed even when the answer is no, but here the inner blank stays.
    EXPECT_FALSE(TqxDateUtils::IsIsoDate(text));
    EXPECT_EQ(text, q("04-05-06 1"));
    text = q("2004/05-06");
    EXPECT_FALSE(TqxDateUtils::IsIsoDate(text));
}

TEST(DateUtils, DefaultTextFollowsTheLocaleAndReadsBack)
{
    {
        ScopedLocale locale(QLocale::c());
        EXPECT_EQ(TqxDateUtils::DefaultText(at(2004, 5, 6, 10, 20, 30)), q("6 May 2004 10:20:30"));
        // A moment at midnight is written without a time.
        EXPECT_EQ(TqxDateUtils::DefaultText(at(2004, 5, 6)), q("6 May 2004"));
        EXPECT_EQ(TqxDateUtils::MonthName(1, true), q("January"));
        EXPECT_EQ(TqxDateUtils::MonthName(1, false), q("Jan"));
    }
    {
        // Ends with this block, so the two checks after it run under the earlier locale again.
        ScopedLocale locale(QLocale(QLocale::German, QLocale::Germany));
        const TDateTime when = at(1998, 11, 2, 7, 5, 9);
        const QString text = TqxDateUtils::DefaultText(when);
        EXPECT_EQ(text, q("02.11.1998 07:05:09")); // four-digit year, whatever the locale writes
        EXPECT_DOUBLE_EQ(TqxDateUtils::TextToDateTime(text), when);
        TqxDateUtils du;
        // An ISO text goes in and the locale's own form comes out, so the result can't be compared
        // with the input.
        EXPECT_EQ(du.ParseIsoDate(q("2004-05-06"), false), q("06.05.2004"));
        EXPECT_EQ(TqxDateUtils::MonthName(3, true), q("M\xC3\xA4rz"));
    }
    EXPECT_THROW(TqxDateUtils::TextToDateTime(q("garbage")), EConvertError);
    // TextToDateTime reads the locale's form only; an ISO text has to go through ParseIsoDate or
    // ReadDate.
    EXPECT_THROW(TqxDateUtils::TextToDateTime(q("2004-05-06 10:20:30")), EConvertError);
}

// The store takes the moment straight from ReadDate where it used to read ParseIsoDate's text back:
// both must agree on every kind of text, in several locales and zones.
TEST(DateUtils, ReadDateIsTheMomentParseIsoDateWrites)
{
    // Mixes texts that are dates with texts that aren't, so both branches below run. The one from
    // 1850 lies before day 0 and has a negative day number.
    const char *const texts[] = {
        "2007-05-14T09:03:07+02:00", "2007-05-14T23:30:00-05:00", "2007-05-14 09:03:07Z", "2004-05-06",
        "2004-05-06T10:20", "1850-03-01T12:00:00Z", "Mon, 14 May 2007 09:03:07 GMT",
        "Mon,  14 May   2007 23:30:00 -0500", "06 Sep 04 24:00 EST", "Mon, 14 May 2007 09:03:07 CEST",
        "2004-13-45T10:00:00", "2004-05-06Tnoon", "sometime last week", "  not   a  date ", "06 Sep 2004", "",
    };
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::English, QLocale::UnitedStates)};
    // Three zones, three locales, sixteen texts and both flag values make 288 combinations.
    for (const char *zone : {"UTC", "America/New_York", "Europe/Berlin"}) {
        ScopedTz tz(zone);
        for (const QLocale &locale : locales) {
            ScopedLocale scoped(locale);
            TqxDateUtils du;
            for (const char *text : texts) {
                for (const bool applyZone : {true, false}) {
                    const QString written = du.ParseIsoDate(q(text), applyZone);
                    // A mark that no input text equals, to show whether ReadDate writes through
                    // the pointer.
                    QString asGiven = q("(untouched)");
                    const std::optional<TDateTime> moment = du.ReadDate(q(text), applyZone, &asGiven);
                    // Builds the label for a failed check. The framework evaluates what is
                    // streamed after a check only when it fails, so passing rows don't pay for it.
                    const auto where = [&] {
                        return std::string(zone) + " " + locale.name().toStdString() + " \"" + text + "\" "
                            + (applyZone ? "zone" : "no zone");
                    };
                    if (moment) {
                        // The written text must be the default text of the moment and, in the next
                        // check, must read back as the same moment without loss.
                        EXPECT_EQ(TqxDateUtils::DefaultText(*moment), written) << where();
                        EXPECT_DOUBLE_EQ(TqxDateUtils::TextToDateTime(written), *moment) << where();
                        // A text that was read as a date leaves the caller's string alone.
                        EXPECT_EQ(asGiven, q("(untouched)")) << where();
                    } else {
                        // When there is no date, the pointer receives what ParseIsoDate returns,
                        // the text with its blanks collapsed.
                        EXPECT_EQ(asGiven, written) << where();
                    }
                }
            }
        }
    }
}
