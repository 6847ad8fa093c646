// The feed reader against feeds served on 127.0.0.1: each dialect into golden records, and the
// conditional request (one GET, If-Modified-Since, 304, older dates, servers that ignore the condition or
// refuse HEAD, errors, limits).
#include "feeds/qxRDF.h"
#include "tests/support/HttpTestServer.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

using qbtest::HttpRequest;
using qbtest::HttpResponse;
using qbtest::HttpTestServer;

namespace {

// Keeps a value on one line of the record. Backslashes go first: replaced last, they would also
// double the ones just written for line ends, and a real line end could no longer be told from a
// literal backslash and n.
QString escaped(const QString &value)
{
    QString out = value;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return out;
}

// Everything the reader hands its callers, one field a line.
QString record(TqxRDF &reader)
{
    QString out;
    QTextStream s(&out);
    s << "loaded: " << (reader.loaded ? "true" : "false") << "\n";
    // A positive code comes from the XML parser. The record gives the line instead of the number,
    // so golden files do not depend on the parser's own numbering. Zero and negative codes are
    // written as they are.
    if (reader.ErrorCode > 0)
        s << "error: parser, line " << reader.ErrorLine << "\n";
    else
        s << "error: " << reader.ErrorCode << "\n";
    // Asked for even when nothing was loaded, since the channel of a failed read is part of the
    // record.
    auto info = reader.GetChannelInfo();
    s << "channel\n";
    s << "  kind: " << info->kind << "\n";
    s << "  version: " << escaped(info->version) << "\n";
    s << "  title: " << escaped(info->title) << "\n";
    s << "  description: " << escaped(info->description) << "\n";
    s << "  link: " << escaped(info->link) << "\n";
    s << "  imageUrl: " << escaped(info->imageUrl) << "\n";
    s << "  date: " << escaped(info->date) << "\n";
    s << "  lastBuildDate: " << escaped(info->lastBuildDate) << "\n";
    s << "  language: " << escaped(info->language) << "\n";
    auto items = reader.GetItems();
    // No list and an empty list are different answers, written as "none" and as 0.
    if (!items) {
        s << "items: none\n";
        return out;
    }
    s << "items: " << items->size() << "\n";
    int n = 0;
    for (const auto &item : *items) {
        s << "item " << ++n << "\n";
        s << "  title: " << escaped(item->title) << "\n";
        s << "  link: " << escaped(item->link) << "\n";
        s << "  description: " << escaped(item->description) << "\n";
        s << "  htmlDescription: " << escaped(item->htmlDescription) << "\n";
        s << "  author: " << escaped(item->author) << "\n";
        s << "  date: " << escaped(item->date) << "\n";
        s << "  guid: " << escaped(item->guid) << "\n";
        s << "  comments: " << escaped(item->comments) << "\n";
        s << "  enclosure: " << escaped(item->enclosure) << "\n";
    }
    return out;
}

// A missing file yields a message with its path instead of an empty string, so the comparison
// fails and shows which file to create.
QString readGolden(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(missing golden file %1)").arg(path);
    return QString::fromUtf8(file.readAll());
}

// One server serves all tests of a suite, and Dialect, a suite of its own, starts another.
// Handlers added by a test stay registered until the suite ends, so each test uses paths of its
// own.
class FeedServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new HttpTestServer;
        server->serveFolder("/feeds/", QStringLiteral(QB_TEST_DATA "/feeds"));
        server->start();
    }
    static void TearDownTestSuite()
    {
        delete server;
        // Cleared so that the next suite deriving from this class starts from null and not from a
        // dangling pointer.
        server = nullptr;
    }
    // The request log is shared as well; emptied here, the request counts in a test cover that
    // test alone.
    void SetUp() override { server->clearRequests(); }

    static HttpTestServer *server;
};
HttpTestServer *FeedServer::server = nullptr;

} // namespace

// --- Dialects -----------------------------------------------------------------------------------

class Dialect : public FeedServer, public ::testing::WithParamInterface<const char *> {};

// Reads one feed file over HTTP and compares the full record with its golden text. An intended
// change of the reader's output shows up here as a difference in the golden files.
TEST_P(Dialect, GivesTheGoldenRecords)
{
    const QString name = QString::fromLatin1(GetParam());
    TqxRDF reader(server->url("/feeds/" + name));
    const QString actual = record(reader);
    const QString goldenPath = QStringLiteral(QB_TEST_DATA "/golden/") + name + QStringLiteral(".txt");
    // With this variable set the golden file is rewritten first, so the comparison below then
    // passes by itself. Read the difference in the files before keeping it.
    if (qEnvironmentVariableIsSet("QB_WRITE_GOLDEN")) {
        QDir().mkpath(QStringLiteral(QB_TEST_DATA "/golden"));
        QFile file(goldenPath);
        // Truncate matters when the new record is shorter than the old one; otherwise the old tail
        // would stay in the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(actual.toUtf8());
    }
    // As std::string a mismatch is printed by googletest as readable text with a line by line
    // difference.
    EXPECT_EQ(actual.toStdString(), readGolden(goldenPath).toStdString());
}

// Test names may not contain dots, so rss20.xml runs as rss20_xml. The names must remain distinct
// after the replacement, as page_xhtml and page_html do.
INSTANTIATE_TEST_SUITE_P(Feeds, Dialect,
                         ::testing::Values("rss091.xml", "rss20.xml", "rdf10.xml", "atom03.xml", "atom10.xml",
                                           "malformed.xml", "page.xhtml", "page.html", "subscriptions.opml"),
                         [](const auto &info) {
                             QString name = QString::fromLatin1(info.param);
                             name.replace(QLatin1Char('.'), QLatin1Char('_'));
                             return name.toStdString();
                         });

// --- The conditional request --------------------------------------------------------------------

TEST_F(FeedServer, FirstReadIsOneGetWithoutCondition)
{
    TqxRDF reader(server->url("/feeds/rss20.xml"));
    ASSERT_TRUE(reader.loaded);
    EXPECT_EQ(reader.ErrorCode, 0);
    const QList<HttpRequest> requests = server->requests();
    // Fatal because requests[0] is read next. A single request also means that no HEAD went ahead
    // of the GET.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    for (const HttpRequest &r : requests) {
        EXPECT_EQ(r.header("User-Agent"), "Quillbox 0.99");
        EXPECT_FALSE(r.hasHeader("If-Modified-Since"));
    }
    // The server's Last-Modified becomes the reader's.
    EXPECT_FALSE(reader.lastModified.isEmpty());
    EXPECT_FALSE(reader.channelNode.isNull());
}

TEST_F(FeedServer, UnchangedFeedAnswers304AndLoadsNothing)
{
    QString stamp;
    {
        // The first reader lives only long enough to supply the date; nothing but its text is
        // passed on.
        TqxRDF first(server->url("/feeds/rss20.xml"));
        stamp = first.lastModified;
    }
    ASSERT_FALSE(stamp.isEmpty());
    // Drops the first reader's GET, so the count of 1 below belongs to the second read.
    server->clearRequests();

    TqxRDF again(server->url("/feeds/rss20.xml"), stamp);
    // Not loaded together with error code 0 means unchanged; a failure gives -1 instead.
    EXPECT_FALSE(again.loaded);
    EXPECT_EQ(again.ErrorCode, 0);
    EXPECT_EQ(again.lastModified, stamp);
    ASSERT_EQ(server->requestCount(), 1);
    EXPECT_EQ(server->lastRequest().method, "GET");
    // The date goes back to the server as the exact text it once sent, not in a rewritten form.
    EXPECT_EQ(server->lastRequest().header("If-Modified-Since"), stamp);
    // The reader that loaded nothing still holds its empty rss element: an RSS channel without items.
    EXPECT_EQ(again.GetChannelInfo()->kind, fkRSS);
    auto items = again.GetItems();
    // The list exists and is empty; it is not null.
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->empty());
}

TEST_F(FeedServer, OlderLastModifiedOn200IsNotLoadedButHandedBack)
{
    // One day before the stored date, so the answer is 200 with a body but counts as old.
    const QByteArray older = "Fri, 31 Dec 2004 10:00:00 GMT";
    const QString stored = "Sat, 01 Jan 2005 10:00:00 GMT";
    // The handler captures by value because it stays on the shared server after this test's locals
    // are gone. The same goes for the other handlers that capture.
    server->on("/older.xml", [older](const HttpRequest &) {
        return HttpResponse::ok("<rss version=\"2.0\"><channel/></rss>", "text/xml").withHeader("Last-Modified", older);
    });

    TqxRDF reader(server->url("/older.xml"), stored);
    EXPECT_FALSE(reader.loaded);
    EXPECT_EQ(reader.ErrorCode, 0);
    EXPECT_EQ(reader.lastModified, stored); // the reader keeps the stored text when nothing loaded
    EXPECT_EQ(server->requestCount(), 1);

    // Load hands the response's text back to its caller.
    QString handed = stored;
    EXPECT_FALSE(reader.Load(server->url("/older.xml"), handed));
    EXPECT_EQ(handed, QString::fromLatin1(older));
}

TEST_F(FeedServer, NewerLastModifiedLoadsAndReplacesTheStoredText)
{
    // One day after the stored date, so the feed loads and its own date takes the place of the
    // stored text.
    const QByteArray newer = "Sun, 02 Jan 2005 10:00:00 GMT";
    server->on("/newer.xml", [newer](const HttpRequest &) {
        return HttpResponse::ok("<rss version=\"2.0\"><channel><title>N</title></channel></rss>", "text/xml")
            .withHeader("Last-Modified", newer);
    });
    TqxRDF reader(server->url("/newer.xml"), "Sat, 01 Jan 2005 10:00:00 GMT");
    EXPECT_TRUE(reader.loaded);
    EXPECT_EQ(reader.lastModified, QString::fromLatin1(newer));
    EXPECT_EQ(reader.GetChannelInfo()->title, "N");
}

TEST_F(FeedServer, MissingLastModifiedEmptiesTheStoredText)
{
    server->on("/nodate.xml", [](const HttpRequest &) {
        return HttpResponse::ok("<rss version=\"2.0\"><channel/></rss>", "text/xml");
    });
    // Without a date in the response there is nothing to compare, so the feed loads. The old text
    // must go, since it does not describe the content now loaded.
    TqxRDF reader(server->url("/nodate.xml"), "Sat, 01 Jan 2005 10:00:00 GMT");
    EXPECT_TRUE(reader.loaded);
    EXPECT_EQ(reader.lastModified, "");
}

TEST_F(FeedServer, UnreadableStoredDateStillLoads)
{
    server->on("/odd.xml", [](const HttpRequest &) {
        return HttpResponse::ok("<rss version=\"2.0\"><channel/></rss>", "text/xml")
            .withHeader("Last-Modified", "sometime last week");
    });
    TqxRDF first(server->url("/odd.xml"));
    ASSERT_TRUE(first.loaded);
    // The text is kept as sent, even though it is no date.
    ASSERT_EQ(first.lastModified, "sometime last week");
    // Stored and received text are both unreadable as dates. Such a pair must not be taken for
    // unchanged, or the feed would never load again.
    TqxRDF second(server->url("/odd.xml"), first.lastModified);
    EXPECT_TRUE(second.loaded);
    EXPECT_EQ(second.ErrorCode, 0);
}

TEST_F(FeedServer, AServerThatRefusesHeadIsReadWithItsOneConditionalGet)
{
    const QByteArray stamp = "Sat, 01 Jan 2005 10:00:00 GMT";
    // 405 refuses the method for this address and 501 says that the server does not know it at
    // all. Neither answer is met, as the reader sends no HEAD.
    for (int refusal : {405, 501}) {
        SCOPED_TRACE(refusal);
        server->clearRequests();
        // A path for each code, here /nohead405.xml and /nohead501.xml, so the handler of the
        // first round is not in the way of the second.
        const QString path = QStringLiteral("/nohead%1.xml").arg(refusal);
        server->on(path, [refusal, stamp](const HttpRequest &r) {
            if (r.method == "HEAD")
                return HttpResponse::withStatus(refusal);
            // Behaves like a server that honours the condition: the matching date gets 304,
            // anything else the full feed.
            if (r.header("If-Modified-Since") == QString::fromLatin1(stamp))
                return HttpResponse::withStatus(304);
            return HttpResponse::ok("<rss version=\"2.0\"><channel><title>G</title></channel></rss>", "text/xml")
                .withHeader("Last-Modified", stamp);
        });

        TqxRDF reader(server->url(path));
        EXPECT_TRUE(reader.loaded);
        EXPECT_EQ(reader.GetChannelInfo()->title, "G");
        EXPECT_EQ(reader.lastModified, QString::fromLatin1(stamp));
        const QList<HttpRequest> requests = server->requests();
        // One GET is the whole exchange; a HEAD tried first would make it two.
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].method, "GET");

        server->clearRequests();
        TqxRDF unchanged(server->url(path), QString::fromLatin1(stamp));
        EXPECT_FALSE(unchanged.loaded);
        EXPECT_EQ(unchanged.ErrorCode, 0);
        // The repeated read also costs one request, answered with 304.
        EXPECT_EQ(server->requests().size(), 1);
    }
}

// A server that ignores If-Modified-Since answers 200 with its body: the Last-Modified decides as
// before (the same or a later date loads, an earlier one does not), and a body beyond the limits
// fails only a feed that would be loaded.
TEST_F(FeedServer, AServerThatIgnoresTheConditionIsDecidedByItsDate)
{
    const QByteArray stamp = "Sat, 01 Jan 2005 10:00:00 GMT";
    const QByteArray older = "Fri, 31 Dec 2004 10:00:00 GMT";
    // With its markup this comes to 4156 bytes, well over the limit of 1024 set below.
    QByteArray big = "<rss version=\"2.0\"><channel><title>B</title>";
    big += QByteArray(4096, ' ');
    big += "</channel></rss>";
    server->on("/same.xml", [stamp](const HttpRequest &) {
        return HttpResponse::ok("<rss version=\"2.0\"><channel><title>S</title></channel></rss>", "text/xml")
            .withHeader("Last-Modified", stamp);
    });
    server->on("/bigolder.xml", [big, older](const HttpRequest &) {
        return HttpResponse::ok(big, "text/xml").withHeader("Last-Modified", older);
    });
    server->on("/bigsame.xml", [big, stamp](const HttpRequest &) {
        return HttpResponse::ok(big, "text/xml").withHeader("Last-Modified", stamp);
    });

    TqxRDF same(server->url("/same.xml"), QString::fromLatin1(stamp));
    // An equal date still loads; a strictly earlier one is what keeps a feed from loading.
    EXPECT_TRUE(same.loaded);
    EXPECT_EQ(same.GetChannelInfo()->title, "S");
    EXPECT_EQ(same.lastModified, QString::fromLatin1(stamp));
    // Shows that the condition was sent and ignored, not left out by the reader.
    EXPECT_EQ(server->lastRequest().header("If-Modified-Since"), QString::fromLatin1(stamp));

    plat::DownloadLimits small;
    small.maxBytes = 1024;
    // The date is judged before the size: an old feed is not loaded anyway, so its oversized body
    // is no error and the code stays 0.
    TqxRDF olderBig(server->url("/bigolder.xml"), QString::fromLatin1(stamp), small);
    EXPECT_FALSE(olderBig.loaded);
    EXPECT_EQ(olderBig.ErrorCode, 0);
    EXPECT_EQ(olderBig.lastModified, QString::fromLatin1(stamp));
    QString handed = QString::fromLatin1(stamp);
    EXPECT_FALSE(olderBig.Load(server->url("/bigolder.xml"), handed));
    // Load hands back the older date here too, although the body is beyond the limit.
    EXPECT_EQ(handed, QString::fromLatin1(older));

    // With the same date the feed would be loaded, so now the limit applies and the read fails.
    TqxRDF sameBig(server->url("/bigsame.xml"), QString::fromLatin1(stamp), small);
    EXPECT_FALSE(sameBig.loaded);
    EXPECT_EQ(sameBig.ErrorCode, -1);
}

TEST_F(FeedServer, FailuresAreRecordedNotRaised)
{
    server->serve("/gone.xml", HttpResponse::withStatus(404));
    // The HEAD would succeed and the GET fails, so the outcome has to come from the GET.
    server->on("/getfails.xml", [](const HttpRequest &r) {
        return r.method == "HEAD" ? HttpResponse::ok("", "text/xml") : HttpResponse::withStatus(500);
    });
    // A redirect that leaves http for a local file must end as a failure, not in reading the file.
    server->serve("/tofile.xml", HttpResponse::redirect("file:///etc/passwd"));

    // Besides the three served paths: a port nobody listens on, a file address of a feed that does
    // exist, a scheme other than http, and an empty address.
    const QString addresses[] = {
        server->url("/gone.xml"),
        server->url("/getfails.xml"),
        server->url("/tofile.xml"),
        QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(HttpTestServer::unusedPort()),
        QStringLiteral("file://") + QStringLiteral(QB_TEST_DATA "/feeds/rss20.xml"),
        QStringLiteral("ftp://127.0.0.1/feed.xml"),
        QString(),
    };
    for (const QString &address : addresses) {
        SCOPED_TRACE(address.toStdString());
        // The constructor itself must not throw; a failure shows in loaded and ErrorCode, and
        // channelNode stays null.
        TqxRDF reader(address);
        EXPECT_FALSE(reader.loaded);
        EXPECT_EQ(reader.ErrorCode, -1);
        EXPECT_TRUE(reader.channelNode.isNull());
    }
}

TEST_F(FeedServer, DownloadsStayWithinTheirLimits)
{
    // 4140 bytes with the markup, between the two limits tried below: 1024 refuses it and 8192
    // lets it through.
    QByteArray big = "<rss version=\"2.0\"><channel>";
    big += QByteArray(4096, ' ');
    big += "</channel></rss>";
    server->serve("/big.xml", HttpResponse::ok(big, "text/xml"));
    server->on("/slow.xml", [](const HttpRequest &r) {
        HttpResponse response = HttpResponse::ok("<rss version=\"2.0\"><channel/></rss>", "text/xml");
        if (r.method == "GET")
            response.delayMs = 1500;
        return response;
    });

    plat::DownloadLimits small;
    small.maxBytes = 1024;
    TqxRDF tooBig(server->url("/big.xml"), QString(), small);
    EXPECT_FALSE(tooBig.loaded);
    EXPECT_EQ(tooBig.ErrorCode, -1);

    plat::DownloadLimits roomy;
    roomy.maxBytes = 8192;
    TqxRDF fits(server->url("/big.xml"), QString(), roomy);
    EXPECT_TRUE(fits.loaded);

    plat::DownloadLimits hurried;
    hurried.totalTimeoutMs = 300;
    TqxRDF slow(server->url("/slow.xml"), QString(), hurried);
    EXPECT_FALSE(slow.loaded);
    // A timeout and an oversized body look the same to the caller: -1 and nothing loaded. The next
    // test tells them apart one level lower, by exception.
    EXPECT_EQ(slow.ErrorCode, -1);
}

// Checks the download function beneath the reader, where a limit that is broken raises its own
// exception type.
TEST(BoundedGet, RaisesTooLargeAndTimeout)
{
    HttpTestServer server;
    server.serve("/ten", HttpResponse::ok(QByteArray(10, 'x')));
    HttpResponse late = HttpResponse::ok("late");
    late.delayMs = 1500;
    server.serve("/late", late);
    // A chunked response announces no length, so the limit has to be noticed while the 65536 bytes
    // come in.
    HttpResponse drip = HttpResponse::ok(QByteArray(64 * 1024, 'y'));
    drip.chunked = true;
    server.serve("/chunked", drip);
    server.start();

    plat::HttpClient http;
    plat::DownloadLimits limits;
    // The limit is inclusive: ten bytes pass a limit of 10 and fail at 9.
    limits.maxBytes = 10;
    EXPECT_EQ(plat::BoundedGet(http, server.url("/ten"), limits), QByteArray(10, 'x'));
    limits.maxBytes = 9;
    EXPECT_THROW(plat::BoundedGet(http, server.url("/ten"), limits), plat::EHttpTooLarge);
    limits.maxBytes = 1000;
    EXPECT_THROW(plat::BoundedGet(http, server.url("/chunked"), limits), plat::EHttpTooLarge);

    plat::DownloadLimits quick;
    quick.totalTimeoutMs = 200;
    plat::HttpClient patient;
    // The read timeout alone would wait ten seconds and accept the late answer after 1.5. The
    // total of 200 ms has to win.
    patient.setReadTimeout(10000);
    EXPECT_THROW(plat::BoundedGet(patient, server.url("/late"), quick), plat::EHttpTimeout);
    // BoundedGet lowers the client's connect timeout to the total, and the client keeps that value
    // after the call.
    EXPECT_EQ(patient.connectTimeout(), 200);
}

// --- Links and channels as writers write them ---------------------------------------------------

TEST(ReaderLinks, LinksAndChannelsAsWritersWriteThem)
{
    struct Case {
        // Used as the path on the server and as the trace text, so it must be unique among the
        // cases.
        const char *name;
        QByteArray body;
        const char *channelTitle;
        // An empty string means that the channel gives no link, as in the Atom feeds whose head is
        // followed directly by an entry.
        const char *channelLink;
        const char *itemLink;
    };
    // The heads leave their root element open, and each case closes it at its end.
    const QByteArray atomHead = "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>F</title>";
    const QByteArray rssHead = "<?xml version=\"1.0\"?><rss version=\"2.0\">";
    const QByteArray rssItem = "<item><title>I</title><link>http://x.test/i</link></item>";
    // The Atom cases fix the order of choice for a link: a filled href, then the element's text; a
    // self link loses to an alternate one, also when that is named by its full IANA address. The
    // cases with something before the channel take title and link from the channel itself. In
    // titles, an unclosed comment removes the rest, and a closed one leaves a single space, "A B",
    // while the double space in "x < y  and <3" stays because no comment was cut out.
    const Case cases[] = {
        {"atom_link_as_text", atomHead + "<link>http://x.test/</link><entry><title>E</title><link>http://x.test/e</link>"
                                         "<id>tag:x,1</id></entry></feed>",
         "F", "http://x.test/", "http://x.test/e"},
        {"atom_link_empty_href_text", atomHead + "<entry><title>E</title><link href=\"\">http://x.test/e2</link></entry></feed>",
         "F", "", "http://x.test/e2"},
        {"atom_href_wins_over_text", atomHead + "<entry><title>E</title><link href=\"http://x.test/h\">http://x.test/t</link>"
                                                "</entry></feed>",
         "F", "", "http://x.test/h"},
        {"atom_iana_alternate", atomHead + "<link rel=\"self\" href=\"http://x.test/feed\"/>"
                                           "<link rel=\"http://www.iana.org/assignments/relation/alternate\" href=\"http://x.test/\"/>"
                                           "<entry><title>E</title><link rel=\"self\" href=\"http://x.test/self\"/>"
                                           "<link rel=\"http://www.iana.org/assignments/relation/alternate\" href=\"http://x.test/a\"/>"
                                           "</entry></feed>",
         "F", "http://x.test/", "http://x.test/a"},
        {"rss_element_before_channel", rssHead + "<meta xmlns=\"http://other.test/ns\"><title>not this</title>"
                                                 "<link>http://other.test/</link></meta><!-- aside -->"
                                                 "<channel><title>C</title><link>http://c.test/</link>" + rssItem
                                           + "</channel></rss>",
         "C", "http://c.test/", "http://x.test/i"},
        {"rss_comment_before_channel", rssHead + "<!-- generated --><channel><title>C</title><link>http://c.test/</link>"
                                           + rssItem + "</channel></rss>",
         "C", "http://c.test/", "http://x.test/i"},
        {"rdf_element_before_channel",
         "<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns=\"http://purl.org/rss/1.0/\"><image rdf:about=\"http://c.test/i.png\"><title>not this</title>"
         "<link>http://other.test/</link><url>http://c.test/i.png</url></image>"
         "<channel rdf:about=\"http://c.test/\"><title>R</title><link>http://c.test/</link></channel>"
         "<item rdf:about=\"http://x.test/r\"><title>I</title><link>http://x.test/r</link></item></rdf:RDF>",
         "R", "http://c.test/", "http://x.test/r"},
        {"rss_title_unclosed_comment", rssHead + "<channel><title>Blog &lt;!-- generator 1.2</title>"
                                                 "<link>http://c.test/</link>" + rssItem + "</channel></rss>",
         "Blog", "http://c.test/", "http://x.test/i"},
        {"rss_title_closed_comment", rssHead + "<channel><title>A &lt;!-- hidden --&gt; B</title>"
                                               "<link>http://c.test/</link>" + rssItem + "</channel></rss>",
         "A B", "http://c.test/", "http://x.test/i"},
        {"rss_title_less_than_stays", rssHead + "<channel><title>x &lt; y  and &lt;3</title>"
                                                "<link>http://c.test/</link>" + rssItem + "</channel></rss>",
         "x < y  and <3", "http://c.test/", "http://x.test/i"},
    };
    HttpTestServer server;
    for (const Case &c : cases)
        server.serve(QStringLiteral("/%1.xml").arg(QLatin1String(c.name)), HttpResponse::ok(c.body, "application/xml"));
    server.start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TqxRDF reader(server.url(QStringLiteral("/%1.xml").arg(QLatin1String(c.name))));
        // Fatal, like the two checks on items below, because the next lines dereference what a
        // failed read may not have.
        ASSERT_TRUE(reader.loaded);
        const auto info = reader.GetChannelInfo();
        EXPECT_EQ(info->title, QString::fromUtf8(c.channelTitle));
        EXPECT_EQ(info->link, QString::fromUtf8(c.channelLink));
        const auto items = reader.GetItems();
        ASSERT_TRUE(items);
        ASSERT_FALSE(items->empty());
        // The first item is enough, as each case has exactly one.
        EXPECT_EQ((*items)[0]->link, QString::fromUtf8(c.itemLink));
    }
}
