// The text import: each line checked against a local server, the thread's reports, and the save
// into a real store.
#include "core/model/qxBaseSource.h"
#include "core/model/qxCategoryCollection.h"
#include "core/store/clsSQLite.h"
#include "reader/ImportRows.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PumpUntil.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Follows the text import from typed addresses to stored feeds. A local server offers an RSS
// document, an Atom document and a plain page. CheckImportLine classes one address by the answer
// it gets, and TImportThread reports on a whole list through OnLine. TImportRows holds such lines
// as a table and saves the usable ones into a store, here a copy of a database file.
const QByteArray kRss = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Rss one</title></channel></rss>";
const QByteArray kAtom = "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Atom one</title></feed>";
const QByteArray kPage = "<?xml version=\"1.0\"?><html><body>page</body></html>";

// Nothing is served under /missing.xml, which gives the tests their failing address.
class ImportServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.serve("/rss.xml", qbtest::HttpResponse::ok(kRss, "application/rss+xml"));
        server.serve("/atom.xml", qbtest::HttpResponse::ok(kAtom, "application/atom+xml"));
        server.serve("/page.xml", qbtest::HttpResponse::ok(kPage, "text/xml"));
        server.start();
    }
    qbtest::HttpTestServer server;
};

} // namespace

TEST_F(ImportServer, LinesAreCheckedByWhatTheyServe)
{
    struct Case {
        QString line;
        bool read;
        uint8_t type;
        QString title;
    };
    // The page is well-formed XML but no feed, so it counts as Other; Error is kept for the
    // address that fails. With reading switched off even rss.xml stays Other and untitled.
    const Case cases[] = {
        {server.url("/rss.xml"), true, itRSS, "Rss one"},
        {server.url("/atom.xml"), true, itAtom, "Atom one"},
        {server.url("/page.xml"), true, itOther, ""},
        {server.url("/missing.xml"), true, itError, ""},
        {server.url("/rss.xml"), false, itOther, ""},
        {"", false, itOther, ""},
    };
    for (const Case &c : cases) {
        const TImportLine line = CheckImportLine(c.line, c.read);
        EXPECT_EQ(line.type, c.type) << c.line.toStdString();
        EXPECT_EQ(line.title, c.title) << c.line.toStdString();
        EXPECT_EQ(line.url, c.line);
    }
    EXPECT_EQ(ImportTypeText(itAtom), QStringLiteral("Atom"));
    EXPECT_EQ(ImportTypeText(itOther), QStringLiteral("Unknown"));
    EXPECT_EQ(ImportTypeText(itError), QStringLiteral("Error"));
}

TEST_F(ImportServer, ThreadReportsEveryLineInOrderOnTheMainThread)
{
    TImportThread thread;
    thread.Lines = {server.url("/rss.xml"), server.url("/missing.xml"), server.url("/atom.xml")};
    thread.ReadChannel = true;
    QList<int> numbers;
    QList<uint8_t> types;
    // The lists are filled without a lock, which relies on OnLine being called on the main thread.
    // The line number counts from 1, and count is the total.
    thread.OnLine = [&](TImportThread *, const TImportLine &line, int count, int number) {
        EXPECT_EQ(count, 3);
        numbers << number;
        types << line.type;
    };
    thread.Start();
    // All reports must have been delivered when this returns, because the lists are compared
    // straight after it.
    thread.WaitFor();
    EXPECT_EQ(numbers, QList<int>({1, 2, 3}));
    EXPECT_EQ(types, QList<uint8_t>({itRSS, itError, itAtom}));
}

TEST(ImportRowsModel, KeepsOneEmptyRowLastAndSavesOnlyUsableLines)
{
    const QString dbPath = QStringLiteral(QB_DIST_DIR "/clean.db");
    QTemporaryDir dir;
    const QString copy = dir.filePath("quillbox.db");
    ASSERT_TRUE(QFile::copy(dbPath, copy)) << "missing " << dbPath.toStdString();
    // QFile::copy takes the permissions along, so a read-only original would give a store that
    // cannot be written.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

    TImportRows rows;
    // The row count includes the empty last row: no lines give 1, and five appended lines give 6
    // with the empty one at index 5.
    EXPECT_EQ(rows.rowCount(), 1);
    rows.Append({"http://127.0.0.1/a.xml", "A feed", "2.0", itRSS});
    rows.Append({"http://127.0.0.1/b.xml", "   ", "", itOther});
    rows.Append({"http://127.0.0.1/c.xml", "Broken", "", itError});
    rows.Append({"   ", "", "", itOther});
    rows.Append({"x.com", "", "", itOther});
    EXPECT_EQ(rows.rowCount(), 6);
    EXPECT_EQ(rows.data(rows.index(0, 3)).toString(), QStringLiteral("RSS"));
    EXPECT_EQ(rows.data(rows.index(5, 0)).toString(), QString());
    EXPECT_EQ(rows.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Title"));

    TqxSQLite store(copy);
    TqxCategory news;
    news.categoryName = "News";
    store.SaveCategory(&news);
    // Two of the five lines are saved. The failed feed, the blank address and "x.com" are passed
    // over; "x.com" has the same type as b.xml, which is saved, so the address itself decides
    // there.
    EXPECT_EQ(rows.Save(store, news.categoryID), 2);
    store.LoadSources();
    QStringList titles;
    // The store's list holds base sources, and the cast picks out the feeds. Titles are looked up
    // instead of counted, so sources already in the copied database do no harm.
    for (int i = 0; i < store.sources.Count(); ++i)
        if (auto *feed = dynamic_cast<TqxBlogSource *>(store.sources.sources.ObjectAs<TqxBaseSource>(i)))
            titles << feed->title;
    EXPECT_TRUE(titles.contains("A feed"));
    EXPECT_TRUE(titles.contains("http://127.0.0.1/b.xml")); // blank title: the address
    EXPECT_FALSE(titles.contains("Broken"));
}
