// The value rules of every statement: ISO date texts with the local zone offset, whole day
// numbers, and numbers that do not follow the locale.
#include "StoreTestSupport.h"

#include "core/store/StoreValues.h"
#include "platform/rtl/DateTime.h"

#include <QRegularExpression>

namespace {

using storetest::ScopedGermanLocale;
using storetest::ScopedTimeZone;
using storetest::StoreTest;

// Checks how values become SQL text and come back. The first tests call the conversion functions
// directly with tables of inputs; the fixture tests send values through a real store and read the
// columns with plain SQL. Time zone and locale belong to the whole process, so scoped objects pin
// them for one case or one test.
TEST(StoreDates, IsoTextCarriesTheZoneOffsetOfThatMoment)
{
    struct Case {
        const char *zone;
        int month;
        const char *text;
    };
    // POSIX zone texts count hours west of Greenwich, so a zone written as 3:30 must give -03:30.
    // The Central European zone appears with months 1 and 5 because the offset is that of the date
    // itself, +01:00 in winter and +02:00 in summer. The last case has zero hours and must still
    // keep its minus sign.
    const Case cases[] = {
        {"UTC", 5, "2007-05-14T09:03:07+00:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1, "2007-01-14T09:03:07+01:00"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 5, "2007-05-14T09:03:07+02:00"},
        {"EST5EDT,M3.2.0,M11.1.0", 1, "2007-01-14T09:03:07-05:00"},
        {"<-0330>3:30", 5, "2007-05-14T09:03:07-03:30"},
        {"<+0030>-0:30", 5, "2007-05-14T09:03:07+00:30"},
        {"<-0030>0:30", 5, "2007-05-14T09:03:07-00:30"},
    };
    for (const Case &c : cases) {
        ScopedTimeZone zone(c.zone);
        const TDateTime date = plat::EncodeDate(2007, c.month, 14) + plat::EncodeTime(9, 3, 7);
        EXPECT_EQ(TqxSQLite::DateToIsoText(date), QString::fromLatin1(c.text)) << c.zone;
    }
    // Day 0 of a TDateTime is 1899-12-30. Zero and the negative date give an empty text, while
    // 1.5, noon of the next day, is written like an ordinary date.
    EXPECT_EQ(TqxSQLite::DateToIsoText(0), QString());
    EXPECT_EQ(TqxSQLite::DateToIsoText(-3.5), QString());
    EXPECT_EQ(TqxSQLite::DateToIsoText(plat::EncodeDate(1899, 12, 31) + 0.5), "1899-12-31T12:00:00+00:00");
}

TEST(StoreDates, DayNumbersDropTheTimeOfDay)
{
    EXPECT_EQ(TqxSQLite::DayNumber(39216.0), 39216);
    EXPECT_EQ(TqxSQLite::DayNumber(39216.999), 39216);
    // The fraction is cut towards zero and not floored: -0.5 gives 0 and -1.25 gives -1, where
    // flooring would give -1 and -2.
    EXPECT_EQ(TqxSQLite::DayNumber(-0.5), 0);
    EXPECT_EQ(TqxSQLite::DayNumber(-1.25), -1);
}

TEST(StoreRows, ARowSplitsBackIntoTheValuesItWasWrittenFrom)
{
    // One empty value must stay a list of one and not turn into an empty list, and two must stay
    // two. The long row holds what would break a plain split at commas: separators, quotes, outer
    // blanks, a tab and a line break inside a value.
    const QList<QStringList> rows = {
        {"a"},
        {""},
        {"", ""},
        {"", "a"},
        {"a", ""},
        {"1", "two words", "x,y", "say \"hi\"", "\"", "\"\"", " lead", "trail ", "tab\there", "line\r\nbreak"},
        {QString::fromUtf8("Ümlaut"), "", "", "end"},
        {",", ",,", "\",\""},
    };
    for (const QStringList &values : rows) {
        TStringList list;
        list.AddStrings(values);
        EXPECT_EQ(storevalues::SplitCommaText(list.CommaText()), values) << list.CommaText().toStdString();
    }
}

// Puts feed 1 in place for each test; the locale test attaches its item to it and loads items by
// it.
class StoreValuesTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        addFeedRow(1, "Feed");
    }
};

TEST_F(StoreValuesTest, StoredDateTextsFollowTheZoneOfTheProcess)
{
    const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"));
    int n = 0;
    for (const char *zone : {"<+0530>-5:30", "<-0700>7"}) {
        ScopedTimeZone pinned(zone);
        // The expected offset is read from Qt after the zone is pinned, in whole minutes. Sign and
        // digits are built apart because C++ division keeps the sign: -420 gives a minus, 07 and
        // 00, and 330 gives a plus, 05 and 30.
        const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60;
        const QString suffix = QStringLiteral("%1%2:%3")
                                   .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                   .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                                   .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
        // Both rounds write to the same database, so each article gets its own guid, z1 and z2,
        // and the queries below find the row of their round.
        auto item = article(QStringLiteral("z%1").arg(++n));
        store->SaveItem(item.get(), false);
        const QString added = value(QStringLiteral("SELECT dateadded FROM tblItem WHERE guid='z%1'").arg(n));
        EXPECT_TRUE(iso.match(added).hasMatch()) << added.toStdString();
        EXPECT_TRUE(added.endsWith(suffix)) << added.toStdString() << " in " << zone;
        // The day number is that of the local day.
        EXPECT_EQ(value(QStringLiteral("SELECT dateadded_daynum FROM tblItem WHERE guid='z%1'").arg(n)).toInt(),
                  int(plat::Date()));
    }
}

TEST_F(StoreValuesTest, NumbersAreWrittenAndReadWithAPointUnderAGermanLocale)
{
    // A German locale writes 0.25 as 0,25. Had a statement taken its numbers from the locale, the
    // comma would split one value into two or end up in the stored text.
    ScopedGermanLocale german;
    ASSERT_TRUE(german.active()) << "no German locale could be made";

    addItemRow(1, 1, {"readtime=20", "uploaded=0", "score=10", "images=0", "description='a b c'"});
    store->BeginTransaction();
    store->UpdateItemStatistics(10, 1, 0.25, 0, 3, 5, 60, TWordClassCounts{});
    store->AddItemWord("word", 1, 2, 1.5);
    store->CommitTransaction();
    store->LogReading(1, 30, 1);

    EXPECT_EQ(value("SELECT density FROM tblItem WHERE ID=1"), "0.25");
    EXPECT_EQ(value("SELECT density FROM tblItemWord"), "1.5");
    const QString lastRead = value("SELECT DateLastRead FROM tblItem WHERE ID=1");
    EXPECT_FALSE(lastRead.contains(u',')) << lastRead.toStdString();
    bool ok = false;
    EXPECT_NEAR(lastRead.toDouble(&ok), plat::Now(), 0.01);
    EXPECT_TRUE(ok);

    // The other direction: the stored 0.25 must come back through LoadItems as the same number
    // while the German locale is still active.
    store->LoadItems(1, false, 0, 0, 0, false);
    ASSERT_EQ(store->items->Count(), 1);
    EXPECT_DOUBLE_EQ(store->items->GetItem(0)->density, 0.25);
}

} // namespace
