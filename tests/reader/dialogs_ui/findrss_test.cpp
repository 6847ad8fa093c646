// "Find RSS" over fifty favorites served on 127.0.0.1: every announced feed is found once, the
// favorites are stamped, and the ticked feeds are subscribed into the chosen category.
#include "core/model/qxCategoryCollection.h"
#include "core/qxOPML.h"
#include "core/tree/BlogTree.h"
#include "platform/ui/Prompter.h"
#include "reader/DiscoveredFeeds.h"
#include "reader/ui/formFindRSS.h"
#include "reader/ui/qxAdvTreeComboBox.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PumpUntil.h"
#include "ui_formFindRSS.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds two folders and deals the sites out by parity: News gets the even numbers, Tech the odd
// ones. With a count of 5, News holds 0, 2 and 4, and Tech holds 1 and 3. The expected category
// paths below rest on this split.
QByteArray favoritesFile(const QString &base, int count)
{
    QByteArray xml = "<?xml version=\"1.0\"?><opml><head><title>Favorites</title></head><body>";
    for (int c = 0; c < 2; ++c) {
        xml += "<outline title=\"" + QByteArray(c == 0 ? "News" : "Tech") + "\">";
        for (int i = c; i < count; i += 2)
            xml += QStringLiteral("<outline title=\"Site %1\" type=\"favorite\" url=\"%2/site/%1/index.html\"/>")
                       .arg(i)
                       .arg(base)
                       .toUtf8();
        xml += "</outline>";
    }
    return xml + "</body></opml>";
}

// The href is given as a path without a host, so the finder has to resolve it against the page:
// "/feeds/39.xml" is expected back as the server's full address.
QByteArray announcing(const QString &href)
{
    return "<html><head><link rel=\"alternate\" type=\"application/rss+xml\" title=\"f\" href=\"" + href.toUtf8() +
           "\"></head><body>page</body></html>";
}

} // namespace

// The stages build on each other: crawl the fifty pages, read the stamps back from the file,
// subscribe two of the feeds found, and open a second finder on the stamped file. The crawl and
// the saving both run in the background, so each is waited for through PumpUntil before its
// results are read.
TEST(FindRssDialog, CrawlsFiftyFavoritesAndSubscribesTheTickedFeeds)
{
    qbtest::HttpTestServer server;
    // Sites 0..39 announce a feed of their own; 40..49 all announce one shared feed.
    for (int i = 0; i < 50; ++i)
        server.serve(QStringLiteral("/site/%1/index.html").arg(i),
                     qbtest::HttpResponse::ok(announcing(i < 40 ? QStringLiteral("/feeds/%1.xml").arg(i)
                                                                : QStringLiteral("/feeds/shared.xml")),
                                              "text/html"));
    server.start();
    QTemporaryDir dir;
    const QString file = dir.filePath("favorites.xml");
    {
        // The scope ends before the dialog is made, so the file is flushed and closed when the
        // dialog reads it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(favoritesFile(server.url(QString()), 50));
    }

    TBlogTree tree;
    TqxCategory target;
    target.categoryName = "Found";
    target.categoryID = 7;
    TBlogTreeNode *node = tree.AddCategoryNode(target);

    TfrmFindRSS dialog(nullptr, file);
    dialog.SourceTree = &tree;
    dialog.SelectedNode = node;
    QStringList paths;
    QList<QPair<QString, int32_t>> subscribed;
    // The id handed out here, 70, differs from the target category's 7, so a feed subscribed under
    // 70 shows that this answer was used.
    dialog.OnCategoryPath = [&](const QString &path, int32_t &id) {
        paths << path;
        id = 70;
    };
    // The address is recorded before the outcome is set, so the refused feed is counted as well.
    // The leading slash matters: "/feeds/3.xml" ends in "/3.xml", but "/feeds/13.xml" does not.
    dialog.OnSubscribe = [&](const QString &address, const TChannelInfo *, bool &ok, int32_t id) {
        subscribed.append({address, id});
        ok = !address.endsWith(QLatin1String("/3.xml"));
    };
    ASSERT_TRUE(dialog.Initialize());
    dialog.FormShow();
    EXPECT_EQ(dialog.QueueCount(), 50);
    // The node given as SelectedNode must have been found among the combo box entries.
    ASSERT_NE(dialog.ui->trcmbxSources->SelectedItem(), nullptr);

    QTest::mouseClick(dialog.ui->btnFindRSS, Qt::LeftButton);
    // Fifty addresses are shared among three threads; the next test shows that a shorter queue
    // starts fewer.
    EXPECT_EQ(dialog.RunningThreads(), 3);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return dialog.RunningThreads() == 0; }, 120000));
    EXPECT_EQ(dialog.PagesCrawled(), 50);
    // Forty feeds of their own and one shared feed make 41: the ten pages that announce the same
    // address add a single row.
    EXPECT_EQ(dialog.rows->Count(), 41);
    EXPECT_EQ(dialog.ui->btnCancel->text(), QStringLiteral("Close"));
    EXPECT_EQ(dialog.ui->elblThread2->text(), QStringLiteral("Finished"));
    // The addresses are gathered in a set, because the test makes no claim about which row a feed
    // lands in.
    QSet<QString> feeds;
    for (int i = 0; i < dialog.rows->Count(); ++i)
        feeds.insert(dialog.rows->At(i).address);
    EXPECT_TRUE(feeds.contains(server.url("/feeds/shared.xml")));
    EXPECT_TRUE(feeds.contains(server.url("/feeds/39.xml")));

    // Every favorite was stamped as crawled, and saved: a new finder has nothing left to crawl.
    TqxOPML stamped(file);
    TStringList &categories = stamped.Open();
    for (int c = 0; c < categories.Count(); ++c)
        for (int f = 0; f < categories.ObjectAs<TOPMLCategory>(c)->feeds.Count(); ++f)
            EXPECT_NE(categories.ObjectAs<TOPMLCategory>(c)->Feed(f)->crawled, 0);

    // Tick two rows, keep the folders: each gets its category path and is subscribed there.
    int ticked = 0;
    for (int i = 0; i < dialog.rows->Count() && ticked < 2; ++i) {
        const QString address = dialog.rows->At(i).address;
        // The rows are picked by address, one that the callback refuses and one that it accepts,
        // so both outcomes are covered.
        if (address.endsWith(QLatin1String("/3.xml")) || address.endsWith(QLatin1String("/4.xml"))) {
            dialog.rows->SetTicked(i, true);
            ++ticked;
        }
    }
    // With the folder structure kept, the favorite's folder is added to the target category. Site
    // 3 is odd and came from Tech, site 4 is even and came from News, which gives the two paths
    // expected below.
    dialog.ui->chkRetainfolderstructure->setChecked(true);
    QTest::mouseClick(dialog.ui->btnSave, Qt::LeftButton);
    // The addresses are read on a worker; each is subscribed as its answer comes.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !dialog.Saving(); }, 20000));
    // Both attempts are counted, the refused one too.
    ASSERT_EQ(subscribed.size(), 2);
    EXPECT_EQ(subscribed[0].second, 70);
    EXPECT_EQ(paths, QStringList({"Subscriptions\\Found\\Tech", "Subscriptions\\Found\\News"}));
    EXPECT_EQ(dialog.ui->lblDownloadSize->text(), QStringLiteral("done"));
    for (int i = 0; i < dialog.rows->Count(); ++i) {
        if (!dialog.rows->At(i).ticked)
            continue;
        // The ok flag set by the callback has to end up in the row it belongs to.
        const bool failed = dialog.rows->At(i).address.endsWith(QLatin1String("/3.xml"));
        EXPECT_EQ(dialog.rows->At(i).saved, failed ? TDiscoveredFeeds::Saved::Failed : TDiscoveredFeeds::Saved::Ok);
    }

    // The answer has to be queued before the second finder is opened, since the question comes up
    // while it is opening. With No the queue stays empty, yet Initialize() still succeeds: there
    // are favorites, just none left to check.
    plat::ScopedPrompter prompter;
    prompter->Queue(plat::mrNo);
    TfrmFindRSS again(nullptr, file);
    EXPECT_TRUE(again.Initialize());
    again.FormShow();
    EXPECT_EQ(again.QueueCount(), 0);
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].text,
              QStringLiteral("All favorites have already been checked once, do you want to check them again?"));
}

// Two addresses start two threads, not three. Both pages announce the same feed, so at most one
// row can appear, and none if the abort comes before a page has been read.
TEST(FindRssDialog, SmallQueuesStartOneThreadPerAddressAndAbortStops)
{
    qbtest::HttpTestServer server;
    for (int i = 0; i < 2; ++i)
        server.serve(QStringLiteral("/site/%1/index.html").arg(i),
                     qbtest::HttpResponse::ok(announcing("/feed.xml"), "text/html"));
    server.start();
    QTemporaryDir dir;
    const QString file = dir.filePath("favorites.xml");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(favoritesFile(server.url(QString()), 2));
    }
    TfrmFindRSS dialog(nullptr, file);
    ASSERT_TRUE(dialog.Initialize());
    // The crawl is started directly, without FormShow() or a click.
    dialog.StartCrawl();
    EXPECT_EQ(dialog.RunningThreads(), 2);
    dialog.btnAbortClick();
    // An abort does not end the threads at once, so the test waits until none is running before it
    // lets the dialog and the server go.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return dialog.RunningThreads() == 0; }));
    EXPECT_LE(dialog.rows->Count(), 1);
}

// The directory is empty, so neither dialog finds a favorites file. The first user accepts the
// offer and gets favorites, the second declines and is turned away.
TEST(FindRssDialog, NoFavoritesOffersTheFavoritesManager)
{
    QTemporaryDir dir;
    plat::ScopedPrompter prompter;
    prompter->Queue(plat::mrYes);
    TfrmFindRSS dialog(nullptr, dir.filePath("favorites.xml"));
    int opened = 0;
    // Stands in for the favorites manager: it writes a file with one favorite and returns true.
    // Initialize() then has to look at the file again, or it would still find nothing and fail.
    dialog.OnManageFavorites = [&] {
        ++opened;
        QFile out(dir.filePath("favorites.xml"));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<?xml version=\"1.0\"?><opml><head><title>F</title></head><body><outline title=\"N\">"
                  "<outline title=\"A\" type=\"favorite\" url=\"http://127.0.0.1:9/\"/></outline></body></opml>");
        return true;
    };
    EXPECT_TRUE(dialog.Initialize());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(prompter->asked[0].text, QStringLiteral("No favorites were found, do you want to import favorites now?"));

    plat::ScopedPrompter declined;
    // From here on the questions arrive at this second prompter, although the first still exists.
    // One answer is queued for two messages: the No goes to the offer, and the second message
    // tells the user why the window does not open.
    declined->Queue(plat::mrNo);
    TfrmFindRSS none(nullptr, dir.filePath("other.xml"));
    EXPECT_FALSE(none.Initialize());
    ASSERT_EQ(declined->asked.size(), 2u);
    EXPECT_EQ(declined->asked[1].text, QStringLiteral("You need to have some favorites before you can use this feature."));
}
