// Feed discovery without a window: which addresses are pages, the crawl of one favorite and its
// bounds, and the queue of favorites.
#include "core/Stringutils.h"
#include "core/qxOPML.h"
#include "feeds/qxFollowLinks.h"
#include "reader/FeedDiscovery.h"
#include "tests/support/HttpTestServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Builds a page that announces hrefs as feeds in its head and holds links as plain anchors in its
// body. Addresses go in unescaped, so they must not contain a quote.
QByteArray pageWithFeeds(const QStringList &hrefs, const QStringList &links = {})
{
    QByteArray html = "<html><head><title>t</title>";
    for (const QString &href : hrefs)
        html += "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"" + href.toUtf8() + "\">";
    html += "</head><body>";
    for (const QString &link : links)
        html += "<a href=\"" + link.toUtf8() + "\">x</a> ";
    return html + "</body></html>";
}
} // namespace

TEST(FeedDiscovery, WhichAddressesArePages)
{
    // The address alone decides and nothing is fetched. The part after the last slash counts:
    // without a "." it is a page, as in "/news", otherwise its ending must be a known one, in any
    // case, as ".PHP" shows.
    const std::pair<const char *, bool> cases[] = {
        {"http://example.org/", true},          {"http://example.org/blog/index.htm", true},
        {"http://example.org/news", true},       {"https://example.org/a/page.PHP", true},
        {"http://example.org/picture.jpg", false}, {"http://example.org/doc.pdf", false},
        {"http://example.org", false},           // a bare host: its last part holds a "."
        {"ftp://example.org/", false},           {"file:///etc/", false},
    };
    for (const auto &[address, page] : cases)
        EXPECT_EQ(IsPageUrl(QString::fromLatin1(address)), page) << address;
}

TEST(FeedDiscovery, AnnouncedFeedsAreCompletedAgainstSiteAndFolder)
{
    qbtest::HttpTestServer server;
    // The first feed starts with a slash and is completed from the site's root, the second from
    // the page's folder, "/blog/". Neither is served, so both are known from the page's link
    // elements alone.
    server.serve("/blog/index.html", qbtest::HttpResponse::ok(pageWithFeeds({"/rss.xml", "atom.xml"}), "text/html"));
    server.start();
    TqxFollowLinks fetcher;
    TStringutils strings;
    QList<int> sizes;
    const QStringList feeds = CrawlForFeeds(fetcher, strings, server.url("/blog/index.html"), false, TCrawlBounds(),
                                            [&](int kb) { sizes << kb; }, {});
    EXPECT_EQ(feeds, QStringList({server.url("/rss.xml"), server.url("/blog/atom.xml")}));
    // The size is reported once, as one page was fetched.
    EXPECT_EQ(sizes.size(), 1);
}

TEST(FeedDiscovery, DeeperCrawlStaysOnTheHostAndWithinItsBounds)
{
    qbtest::HttpTestServer server;
    // It comes first, yet 20 pages of the own host are still fetched below, so a link to another
    // host does not use up the bound.
    QStringList links{"http://192.0.2.1/elsewhere.html"}; // another host: never fetched
    for (int i = 0; i < 30; ++i)
        links << QStringLiteral("/deep/%1.html").arg(i);
    server.serve("/start.html", qbtest::HttpResponse::ok(pageWithFeeds({}, links), "text/html"));
    // Index 25 is the only page that announces a feed, which places it between the two bounds
    // tried below, 20 and 30.
    for (int i = 0; i < 30; ++i)
        server.serve(QStringLiteral("/deep/%1.html").arg(i),
                     qbtest::HttpResponse::ok(pageWithFeeds(i == 25 ? QStringList{"/found.xml"} : QStringList{}), "text/html"));
    server.start();
    TqxFollowLinks fetcher;
    TStringutils strings;
    TCrawlBounds bounds;
    bounds.maxDeeperLinks = 20;

    // Without "deeper" only the page itself.
    EXPECT_TRUE(CrawlForFeeds(fetcher, strings, server.url("/start.html"), false, bounds, {}, {}).isEmpty());
    EXPECT_EQ(server.requestCount(), 1);

    // The feed sits on the 26th link: beyond the bound, not found, and no more than 20 links fetched.
    EXPECT_TRUE(CrawlForFeeds(fetcher, strings, server.url("/start.html"), true, bounds, {}, {}).isEmpty());
    // The server counts over the whole test: 1 from the first crawl, 1 for the start page fetched
    // again, and 20 deeper links.
    EXPECT_EQ(server.requestCount(), 1 + 1 + 20);

    bounds.maxDeeperLinks = 30;
    EXPECT_EQ(CrawlForFeeds(fetcher, strings, server.url("/start.html"), true, bounds, {}, {}),
              QStringList({server.url("/found.xml")}));

    // Asked to stop: no further link.
    const int before = server.requestCount();
    // The stop function says yes from the beginning, yet the start page is still fetched. It is
    // asked before going on to a deeper link, not before the first request.
    EXPECT_TRUE(CrawlForFeeds(fetcher, strings, server.url("/start.html"), true, bounds, {}, [] { return true; }).isEmpty());
    EXPECT_EQ(server.requestCount(), before + 1);
}

TEST(FeedDiscovery, QueueTakesUncrawledAddressesOnceUnlessAllAreAsked)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("favorites.xml");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Four favorites: one not crawled yet, one with a crawl time, one whose address is unusable,
    // and the first address again in another category.
    out.write("<?xml version=\"1.0\"?><opml><head><title>Favorites</title></head><body>"
              "<outline title=\"News\">"
              "<outline title=\"A\" type=\"favorite\" url=\"http://a.example/\"/>"
              "<outline title=\"B\" type=\"favorite\" url=\"http://b.example/\" crawled=\"46000.5\"/>"
              "<outline title=\"bad\" type=\"favorite\" url=\"not an address\"/>"
              "</outline><outline title=\"Tech\">"
              "<outline title=\"A again\" type=\"favorite\" url=\"http://a.example/\"/>"
              "</outline></body></opml>");
    // Closing writes out the buffered text, which must be on disk before the favorites are read.
    out.close();

    TqxOPML favorites(file);
    TCrawlQueue queue;
    EXPECT_TRUE(queue.Load(favorites, false));
    ASSERT_EQ(queue.Count(), 1);
    EXPECT_EQ(queue.At(0).address, QStringLiteral("http://a.example/"));
    EXPECT_EQ(queue.At(0).category, QStringLiteral("News"));
    EXPECT_TRUE(queue.Load(favorites, true));
    // Asking for all adds B. The same queue is loaded a second time, and A is still in it just
    // once.
    EXPECT_EQ(queue.Count(), 2);

    TqxOPML none(dir.filePath("missing.xml"));
    TCrawlQueue empty;
    // With no file there is nothing to queue, and Load says so by returning false even when all
    // are asked for.
    EXPECT_FALSE(empty.Load(none, true));
}
