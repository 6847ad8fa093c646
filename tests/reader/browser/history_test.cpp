// Browsing history: entries, counts, typed addresses, and the two files read back.
#include "reader/BrowsingHistory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test gets a temporary folder of its own, and all histories from make() share it. That lets
// a second history read what the first one wrote.
struct HistoryTest : ::testing::Test {
    QTemporaryDir dir;
    // The closing slash is needed because file names are appended to this string as they are.
    QString folder() const { return dir.path() + QLatin1Char('/'); }
    // Times are days in a double, with the time of day in the fraction, so adding 0.1 moves the
    // clock on by 2 hours 24 minutes.
    double clock = 46000.5; // 2025-12-09 12:00
    TBrowsingHistory make()
    {
        TBrowsingHistory h(folder());
        // The lambda reads clock at each call, so a test can move time after make() by assigning
        // the member. It holds the fixture, not h, so returning h by value leaves it valid.
        h.Now = [this] { return clock; };
        return h;
    }
    QByteArray file(const QString &name) const
    {
        // Opened without text mode, so "\r\n" is not translated and line ends can be counted. A
        // file that cannot be opened gives an empty array.
        QFile f(folder() + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The two addresses differ only in case and the visits fall on one date, 46000.5 and 46000.6. The
// repeat moves visitTime on and leaves firstVisit alone.
TEST_F(HistoryTest, SamePageTwiceOnOneDayIsOneEntryWithCountTwo)
{
    auto h = make();
    QStringList filed;
    h.OnHistoryItem = [&](const THistoryItem &item) { filed << item.url; };
    h.AddToHistory(QStringLiteral("http://a.example/"), QStringLiteral("A"), 0, 0, 0, true);
    clock += 0.1;
    h.AddToHistory(QStringLiteral("HTTP://A.example/"), QStringLiteral("A"), 0, 0, 0, true);
    ASSERT_EQ(h.Visits().size(), 1u);
    EXPECT_EQ(h.Visits()[0]->visitCount, 2);
    EXPECT_DOUBLE_EQ(h.Visits()[0]->visitTime, 46000.6);
    EXPECT_DOUBLE_EQ(h.Visits()[0]->firstVisit, 46000.5);
    // The callback runs for the repeated visit too, not just for a new entry.
    EXPECT_EQ(filed.size(), 2);
}

TEST_F(HistoryTest, AboutBlankIsNeverRecorded)
{
    auto h = make();
    h.AddToHistory(QStringLiteral("About:Blank"), QString(), 0, 0, 0, true);
    EXPECT_TRUE(h.Visits().empty());
}

TEST_F(HistoryTest, TypedAddressesGetTheWebPrefix)
{
    // A bare host gains both the scheme and a closing slash. An address that already has a scheme,
    // in whatever case, is stored as typed, so the last row gets no slash.
    const struct {
        const char *typed;
        const char *stored;
    } cases[] = {
        {"example.org", "http://example.org/"},
        {"example.org/", "http://example.org/"},
        {"https://example.org/x", "https://example.org/x"},
        {"HTTP://Example.org", "HTTP://Example.org"},
    };
    for (const auto &c : cases) {
        // A new history for each row keeps the earlier rows out of the list, so index 0 is this
        // row's entry.
        auto h = make();
        h.AddTypedAddress(QString::fromUtf8(c.typed), QString(), true, 0);
        ASSERT_EQ(h.Typed().size(), 1u) << c.typed;
        EXPECT_EQ(h.Typed()[0]->url, QString::fromUtf8(c.stored)) << c.typed;
        EXPECT_EQ(h.Typed()[0]->visitCount, 2) << c.typed; // a new entry starts at 1
    }
}

TEST_F(HistoryTest, EnteredUrlsNewestFirstAndMostVisitedByCount)
{
    auto h = make();
    h.AddTypedAddress(QStringLiteral("http://one.example/"), QString(), true, 46000.1);
    h.AddTypedAddress(QStringLiteral("http://two.example/"), QString(), true, 46000.2);
    const auto entered = h.GetEnteredUrls();
    ASSERT_EQ(entered.size(), 2);
    EXPECT_EQ(entered[0]->url, QStringLiteral("http://two.example/"));

    h.AddToHistory(QStringLiteral("http://x.example/"), QStringLiteral("x"), 0, 0, 0, true);
    for (int i = 0; i < 3; ++i)
        h.AddToHistory(QStringLiteral("http://y.example/"), QStringLiteral("y"), 0, 0, 0, true);
    // Four addresses are known by now but two come back, because typed addresses do not count as
    // visits. A limit of 10 is above what exists, and the limit of 1 below cuts the list.
    const auto most = h.GetMostVisited(10);
    ASSERT_EQ(most.size(), 2);
    EXPECT_EQ(most[0]->url, QStringLiteral("http://y.example/"));
    EXPECT_EQ(most[0]->visitCount, 3);
    EXPECT_EQ(h.GetMostVisited(1).size(), 1);
}

// Titles a page may well have: every one comes back as it went out, and the file keeps its size.
TEST_F(HistoryTest, AwkwardTitlesSurviveSaveAndLoad)
{
    // Each title strains the line format in its own way. The fourth holds a real backslash
    // followed by "n", which comes back right only if the backslash itself is escaped.
    const QStringList titles = {
        QStringLiteral("Tabs\tand\ttabs"),
        QStringLiteral("Two\r\nlines"),
        QStringLiteral("Commas, quotes \"and\" more"),
        QStringLiteral("Back\\slash \\n not a break"),
        QStringLiteral("Ünïcödé – “quoted” 日本"),
        QString(),
    };
    {
        // This history is destroyed at the end of the block, so the file is read only when its
        // writer is gone.
        auto h = make();
        for (int i = 0; i < titles.size(); ++i) {
            // One day per entry keeps the times distinct and rising. Quarters are exact in binary,
            // so the sums carry no rounding of their own.
            clock = 46000.25 + i;
            h.AddToHistory(QStringLiteral("http://site.example/p%1?a=1,b=2").arg(i), titles[i], 0, 0, 0, true);
        }
        h.AddTypedAddress(QStringLiteral("http://typed.example/"), QStringLiteral("T\tit,le"), true, 46001.75);
    }
    // Six lines are expected although seven entries were added: the typed address does not go into
    // this file.
    const QByteArray written = file(QStringLiteral("history.txt"));
    EXPECT_EQ(written.count("\r\n"), titles.size()); // one line per entry, whatever the title holds

    auto h = make();
    h.LoadHistory();
    ASSERT_EQ(h.Visits().size(), size_t(titles.size()));
    for (int i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(h.Visits()[i]->title, titles[i]);
        EXPECT_EQ(h.Visits()[i]->url, QStringLiteral("http://site.example/p%1?a=1,b=2").arg(i));
        EXPECT_EQ(h.Visits()[i]->visitCount, 1);
        EXPECT_DOUBLE_EQ(h.Visits()[i]->visitTime, 46000.25 + i);
    }
    ASSERT_EQ(h.Typed().size(), 1u);
    EXPECT_EQ(h.Typed()[0]->title, QStringLiteral("T\tit,le"));
    EXPECT_DOUBLE_EQ(h.Typed()[0]->visitTime, 46001.75);
    EXPECT_EQ(file(QStringLiteral("history.txt")), written); // loading rewrites the same file
}

// The second visit comes three days after the first, yet one entry is read back, with both times
// and a count of 2.
TEST_F(HistoryTest, FirstAndLastVisitStayApartAfterReading)
{
    {
        auto h = make();
        h.AddToHistory(QStringLiteral("http://a.example/"), QStringLiteral("A"), 0, 0, 0, true);
        clock = 46003.75;
        h.AddToHistory(QStringLiteral("http://a.example/"), QStringLiteral("A"), 0, 0, 0, true);
    }
    auto h = make();
    h.LoadHistory();
    ASSERT_EQ(h.Visits().size(), 1u);
    EXPECT_DOUBLE_EQ(h.Visits()[0]->firstVisit, 46000.5);
    EXPECT_DOUBLE_EQ(h.Visits()[0]->visitTime, 46003.75);
    EXPECT_EQ(h.Visits()[0]->visitCount, 2);
}

// Lines of files written before escaping, and lines that cannot be read.
TEST_F(HistoryTest, ReadsPlainLinesAndSkipsBrokenOnes)
{
    QFile f(folder() + QStringLiteral("history.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A line is a quoted address, a quoted title and three numbers. The first holds a lone
    // backslash before "b", which must be kept as it stands. The second has no readable numbers
    // and the third has too few; both are dropped and reading goes on to the fourth.
    f.write("\"http://old.example/a\\b\",\"Old title\", 45000.5,45001.5,4\r\n"
            "\"http://bad.example/\",\"no numbers\", x,y,z\r\n"
            "\"http://short.example/\",\"four\", 1,2\r\n"
            "\"http://later.example/\",\"Later\", 45000.25,45000.25,1\r\n");
    f.close();
    auto h = make();
    QStringList filed;
    h.OnHistoryItem = [&](const THistoryItem &item) { filed << item.url; };
    h.LoadHistory();
    ASSERT_EQ(h.Visits().size(), 2u);
    // Loading reports entries by time, not in file order: 45000.25 comes before the older line's
    // later times. The parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(filed, (QStringList{QStringLiteral("http://later.example/"), QStringLiteral("http://old.example/a\\b")}));
    EXPECT_EQ(h.Visits()[1]->visitCount, 4);
}

TEST(TabInformationTest, HistoryKeepsOneEntryPerTimeAndTheNewestLast)
{
    TTabInformation info;
    EXPECT_EQ(info.GetLast(), nullptr);
    info.DeleteLast(); // nothing to delete
    // The third item repeats the time of the first, so two remain. The last item is the one with
    // the highest time, not the one added last. Items of equal time also have equal addresses
    // here, so the test does not settle which of them is kept.
    for (double t : {46000.5, 46000.25, 46000.5}) {
        auto item = std::make_shared<TTabHistoryItem>();
        item->url = QStringLiteral("http://e.example/%1").arg(t);
        item->visitTime = t;
        info.AddHistoryItem(item);
    }
    EXPECT_EQ(info.history.size(), 2u);
    ASSERT_NE(info.GetLast(), nullptr);
    EXPECT_DOUBLE_EQ(info.GetLast()->visitTime, 46000.5);
    info.DeleteLast();
    EXPECT_DOUBLE_EQ(info.GetLast()->visitTime, 46000.25);
}

} // namespace
