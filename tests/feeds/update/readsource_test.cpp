// One source read by TReadInRSS in the main thread: what a feed's document does to the source,
// and the one-source update that saves through the store.
#include "../FeedsTestSupport.h"

#include "core/model/qxRSSItem.h"
#include "core/store/clsSQLite.h"
#include "feeds/ReadInRSS.h"

using qbtest::HttpResponse;
using qbtest::HttpTestServer;

namespace {

// QB_SOURCE_DIR must be a string literal macro, because it is joined to the path by literal
// concatenation. The file is returned as raw bytes, so the parser under test sees the encoding of
// the fixture itself.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(QB_SOURCE_DIR "/tests/feeds/reader/data/feeds/") + name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Fills the fields a read may overwrite with recognisable old values, so a test can tell a field
// that was replaced from one that was left alone. The date and the count keep their defaults;
// tests that depend on them set them afterwards.
std::unique_ptr<TqxBlogSource> feedSource(const QString &url)
{
    auto source = std::make_unique<TqxBlogSource>();
    source->ID = 7;
    source->title = "Subscribed";
    source->url = url;
    source->description = "old description";
    source->image = "old image";
    source->sourcetype = 9; // a value no document kind gives
    return source;
}

} // namespace

// Each document is read into a fresh source by a fresh reader, so nothing carries over from one
// row to the next.
TEST(ReadSource, DocumentKindDecidesSourceTypeAndParseError)
{
    HttpTestServer server;
    struct Case {
        const char *file;
        // Expected both as LoadFeed's result and in the source. 0 is a feed that was read, a
        // positive number is the line of the first XML error, and -2 is a well-formed document
        // that is no feed.
        int parseerror;
        int sourcetype;
        int count;
        bool loaded;
        // "old description" means the read left the field alone, while an empty string means it
        // was overwritten with nothing.
        const char *description;
    };
    const Case cases[] = {
        {"rss20.xml", 0, 0, 3, true, "Ships & weather"},
        {"atom10.xml", 0, 2, 4, true, "Aussichten f\u00fcr die Alpen"},
        {"rdf10.xml", 0, 7, 2, true, "Field notes"},
        {"page.xhtml", -2, 3, 0, true, ""},          // loaded, of another kind: no channel fields
        {"subscriptions.opml", -2, 9, 0, true, ""},  // OPML leaves the source type alone
        // Not well-formed: the line of the first error is kept, so the user is told where.
        {"malformed.xml", 5, 9, 0, false, "old description"},
        {"page.html", 6, 9, 0, false, "old description"},
    };
    // Every answer carries the same Last-Modified, so whether the source took that date over
    // depends on the document alone.
    for (const Case &c : cases)
        server.serve(QStringLiteral("/") + c.file,
                     HttpResponse::ok(fixture(QString::fromLatin1(c.file)), "text/xml").withHeader("Last-Modified", "Sat, 01 Jan 2005 10:00:00 GMT"));
    server.start();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        auto source = feedSource(server.url(QStringLiteral("/") + c.file));
        TReadInRSS reader;
        QList<QString> guids;
        // The callback owns the article, which is destroyed when the callback returns, so only the
        // guid is copied out for counting.
        reader.OnItem = [&guids](TReadInRSS *, std::unique_ptr<TqxRSSItem> item) {
            EXPECT_EQ(item->sourceID, 7);
            EXPECT_EQ(item->score, -1);
            EXPECT_EQ(item->crawlID, -1);
            guids << item->guid;
        };
        EXPECT_EQ(reader.LoadFeed(source.get(), false), c.parseerror);
        EXPECT_EQ(source->parseerror, c.parseerror);
        EXPECT_EQ(source->sourcetype, c.sourcetype);
        EXPECT_EQ(source->count, c.count);
        EXPECT_EQ(guids.size(), c.count);
        EXPECT_EQ(source->description.toStdString(), QString::fromUtf8(c.description).toStdString());
        // A document that cannot be parsed leaves the date empty. With no date stored, the next
        // read sends no condition and fetches the whole document again. The well-formed non-feeds
        // do take the date, despite their -2.
        EXPECT_EQ(source->dateupdated, c.loaded ? "Sat, 01 Jan 2005 10:00:00 GMT" : "");
    }
}

TEST(ReadSource, ArticlesCarryTheItemFields)
{
    HttpTestServer server;
    server.serve("/rss20.xml", HttpResponse::ok(fixture("rss20.xml"), "text/xml"));
    server.start();
    auto source = feedSource(server.url("/rss20.xml"));
    TReadInRSS reader;
    std::vector<std::unique_ptr<TqxRSSItem>> items;
    // The articles are moved into the vector because they must outlive the callback to be examined
    // after the read.
    reader.OnItem = [&items](TReadInRSS *, std::unique_ptr<TqxRSSItem> item) { items.push_back(std::move(item)); };
    reader.LoadFeed(source.get(), false);
    // Has to stop the test on failure, since items[0] below would be out of range in an empty
    // vector.
    ASSERT_EQ(items.size(), 3u);
    const TqxRSSItem &first = *items[0];
    EXPECT_EQ(first.title, "Storm warning & news");
    EXPECT_EQ(first.url, "http://harbour.test/storm");
    // The same text is kept twice: here without tags and with the entity decoded, below as HTML
    // with its markup and &amp; intact.
    EXPECT_EQ(first.description, "Gale force nine expected & rising.");
    EXPECT_EQ(first.htmldescription, "<p>Gale force <b>nine</b> expected &amp; rising.</p>");
    EXPECT_EQ(first.author, "Ada Keel");
    EXPECT_EQ(first.published, "Tue, 04 Jan 2005 09:15:00 GMT");
    EXPECT_EQ(first.guid, "storm-2005-01-04");
    EXPECT_EQ(first.comment, "http://harbour.test/storm#comments");
    EXPECT_EQ(first.media, "http://harbour.test/storm.mp3");
    EXPECT_EQ(first.itemsize, 0); // statistics only when analysing
    EXPECT_EQ(source->domainname, "http://harbour.test/");
    EXPECT_EQ(source->language, "en-gb");
    EXPECT_EQ(source->image, "http://harbour.test/logo.png");
    EXPECT_EQ(source->description, "Ships & weather");
}

// The stored date equals the one the server gives, so the feed counts as unchanged: no article is
// handed on and no error is recorded.
TEST(ReadSource, UnchangedFeedKeepsTheChannelFields)
{
    HttpTestServer server;
    feedstest::serveFeed(server, "/feed.xml", fixture("rss20.xml"), "Sat, 01 Jan 2005 10:00:00 GMT");
    server.start();
    auto source = feedSource(server.url("/feed.xml"));
    source->dateupdated = "Sat, 01 Jan 2005 10:00:00 GMT";
    // Starts above zero so that the 0 expected below proves a reset: the count belongs to the
    // latest read and is not carried over from an earlier one.
    source->count = 12;
    TReadInRSS reader;
    int items = 0;
    reader.OnItem = [&items](TReadInRSS *, std::unique_ptr<TqxRSSItem>) { ++items; };
    EXPECT_EQ(reader.LoadFeed(source.get(), false), 0);
    EXPECT_EQ(items, 0);
    EXPECT_EQ(source->count, 0);
    EXPECT_EQ(source->description, "old description");
    EXPECT_EQ(source->image, "old image");
    EXPECT_EQ(source->sourcetype, 9);
    EXPECT_EQ(source->dateupdated, "Sat, 01 Jan 2005 10:00:00 GMT");
}

// One conditional GET per feed decides what the source keeps, as the HEAD before it did: what the
// server answers (304, a 200 that ignores If-Modified-Since with a newer, the same or an older
// date, no Last-Modified at all, an error) against the Last-Modified the source stored.
TEST(ReadSource, TheConditionalRequestDecidesWhatTheSourceKeeps)
{
    // The other two dates lie one day either side of this one.
    const QByteArray stored = "Sat, 01 Jan 2005 10:00:00 GMT";
    const QByteArray older = "Fri, 31 Dec 2004 10:00:00 GMT";
    const QByteArray newer = "Sun, 02 Jan 2005 10:00:00 GMT";
    struct Case {
        const char *name;
        QByteArray storedDate;   // the source's dateupdated before the read
        int status;              // what the server answers, whatever the request says
        QByteArray lastModified; // its Last-Modified, none when empty
        bool conditionSent;      // the request carries If-Modified-Since
        bool loaded;             // articles read and channel fields taken over
        QByteArray dateAfter;    // the source's dateupdated after the read: the server's after a
                                 // load, else the stored one
        int parseError;
    };
    // An older date on a 200 is treated like a 304: the body is not taken over and no error is
    // set. A 200 without a date is loaded but empties the stored date, so the following read is
    // unconditional. A 204 is a success in HTTP, yet it brings no document and is recorded as
    // -204.
    const Case cases[] = {
        {"first read", "", 200, stored, false, true, stored, 0},
        {"unchanged: 304", stored, 304, stored, true, false, stored, 0},
        {"ignored, newer date", stored, 200, newer, true, true, newer, 0},
        {"ignored, the same date", stored, 200, stored, true, true, stored, 0},
        {"ignored, older date", stored, 200, older, true, false, stored, 0},
        {"no Last-Modified", stored, 200, "", true, true, "", 0},
        // A failure keeps the server's status, so the user is told which.
        {"server error", stored, 500, stored, true, false, stored, -500},
        {"not found", stored, 404, "", true, false, stored, -404},
        {"no content", stored, 204, "", true, false, stored, -204},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each row keeps the request count below to this row's read.
        HttpTestServer server;
        const QByteArray xml = fixture("rss20.xml");
        // The handler ignores the request, which is how a 200 can answer a conditional GET. It may
        // hold c by reference because the row outlives this server.
        server.on("/feed.xml", [&c, xml](const qbtest::HttpRequest &) {
            HttpResponse response = c.status == 200 ? HttpResponse::ok(xml, "application/rss+xml")
                                                    : HttpResponse::withStatus(c.status);
            if (!c.lastModified.isEmpty())
                response.withHeader("Last-Modified", c.lastModified);
            return response;
        });
        server.start();
        auto source = feedSource(server.url("/feed.xml"));
        source->dateupdated = QString::fromLatin1(c.storedDate);
        source->count = 12;
        TReadInRSS reader;
        int items = 0;
        reader.OnItem = [&items](TReadInRSS *, std::unique_ptr<TqxRSSItem>) { ++items; };
        EXPECT_EQ(reader.LoadFeed(source.get(), false), c.parseError);

        // Exactly one request also shows that a failed read is not retried. The test stops here
        // otherwise, as the checks below need a request to look at.
        ASSERT_EQ(server.requestCount(), 1);
        const qbtest::HttpRequest request = server.lastRequest();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.hasHeader("If-Modified-Since"), c.conditionSent);
        if (c.conditionSent)
            EXPECT_EQ(request.header("If-Modified-Since"), QString::fromLatin1(c.storedDate));
        EXPECT_EQ(items > 0, c.loaded);
        // Holds for failures too: the 12 set above becomes 0 when nothing was read.
        EXPECT_EQ(source->count, items);
        EXPECT_EQ(source->parseerror, c.parseError);
        EXPECT_EQ(source->dateupdated, QString::fromLatin1(c.dateAfter));
        EXPECT_EQ(source->sourcetype, c.loaded ? 0 : 9);
        // Compares two truth values, so it fails both when a load leaves the old text and when an
        // unloaded read changes it.
        EXPECT_EQ(source->description == "old description", !c.loaded);
    }
}

// A server that refuses the connection is told apart from one that answers with an error.
TEST(ReadSource, ARefusedConnectionIsRecordedAsUnreachable)
{
    const int port = HttpTestServer::unusedPort(); // nothing listens there
    auto source = feedSource(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(port));
    TReadInRSS reader;
    // -1 is kept for a missing connection; an HTTP failure is its status negated, such as -404,
    // and a positive value is a line number. FeedErrorText relies on these ranges to choose its
    // sentence.
    EXPECT_EQ(reader.LoadFeed(source.get(), false), -1);
    EXPECT_EQ(FeedErrorText(source->parseerror), QStringLiteral("The last update failed: the server could not be reached."));
    EXPECT_EQ(FeedErrorText(-404), QStringLiteral("The last update failed: the server answered with HTTP status 404."));
    EXPECT_EQ(FeedErrorText(5), QStringLiteral("The last update failed: the document is not well-formed XML (line 5)."));
}

// The addresses have 0, 4 and 5 characters. Such a source is skipped before its state is touched.
TEST(ReadSource, ShortAddressIsPassedOverWithoutARequest)
{
    HttpTestServer server;
    server.start();
    for (const char *url : {"", "http", "a.b/c"}) {
        auto source = feedSource(QString::fromLatin1(url));
        // An error from an earlier read, which must come back unchanged as the result and not be
        // reset to 0.
        source->parseerror = -2;
        TReadInRSS reader;
        EXPECT_EQ(reader.LoadFeed(source.get(), false), -2);
        EXPECT_EQ(source->sourcetype, 9);
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(ReadSource, OneSourceUpdateSavesArticlesAndSourceThroughTheStore)
{
    // Declared first so that it is destroyed last, after both stores that use its path.
    feedstest::ScratchDatabase database;
    HttpTestServer server;
    feedstest::serveFeed(server, "/feed.xml", feedstest::rssFeed("Single", "single", 3), "Sat, 01 Jan 2005 10:00:00 GMT");
    server.start();

    TqxSQLite store(database.path());
    TqxCategory news;
    news.categoryName = "News";
    // Must come before the source is saved, since saving gives the category the ID that the source
    // refers to.
    store.SaveCategory(&news);
    TqxBlogSource source;
    source.title = "Single";
    source.url = server.url("/feed.xml");
    source.categoryID = news.categoryID;
    int32_t id = 0;
    store.SaveSource(&source, id);
    ASSERT_GT(source.ID, 0);

    TReadInRSS reader;
    reader.SetStore(&store);
    QList<int> positions;
    // Outside a worker thread the worker number is -1. A single source gives a maximum of 1 and
    // the positions 0 and then 1.
    reader.OnProgress = [&positions](TReadInRSS *, int maximum, int worker, const QString &, const QString &, int position) {
        EXPECT_EQ(maximum, 1);
        EXPECT_EQ(worker, -1);
        positions << position;
    };
    int handedOn = 0;
    reader.OnItem = [&handedOn](TReadInRSS *, std::unique_ptr<TqxRSSItem> item) {
        // Unlike the plain LoadFeed above, which leaves this at 0, this update fills in the
        // article's statistics.
        EXPECT_GT(item->itemsize, 0);
        ++handedOn;
    };
    reader.ReadSource(&source, true);
    EXPECT_EQ(positions, QList<int>({0, 1}));
    // Saving does not replace handing on: the callback still receives all three articles, and the
    // store holds them as single-1 to single-3.
    EXPECT_EQ(handedOn, 3);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(store.ItemExists(QStringLiteral("single-%1").arg(n)));

    // A second store loads the sources from the database file, so the checks see what was really
    // written and not the objects already in memory.
    TqxSQLite other(database.path());
    other.LoadSources();
    auto *stored = dynamic_cast<TqxBlogSource *>(other.sources.FindById(source.ID));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->dateupdated, "Sat, 01 Jan 2005 10:00:00 GMT");
    EXPECT_EQ(stored->description, "About Single");
}
