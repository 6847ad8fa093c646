// Web-page subscriptions against a local HTTP server: the conditional check and the day's article.
#include "core/model/qxBaseSource.h"
#include "core/model/qxRSSItem.h"
#include "feeds/LinkSourceReader.h"
#include "platform/net/HttpClient.h"
#include "platform/rtl/Exception.h"
#include "tests/support/HttpTestServer.h"

#include <QDate>

#include <gtest/gtest.h>

#include <ctime>

#include <optional>
#include <vector>

using qbtest::HttpRequest;
using qbtest::HttpResponse;
using qbtest::HttpTestServer;

namespace {

// Title, script, comment and style each hold text that must not reach the article. Several of
// these are full sentences with a full stop, so a reader that merely picked out sentences would
// let them through. Only the two paragraphs count.
const QByteArray kPage = "<!DOCTYPE html><html><head><title>Head words are not text.</title>"
                         "<script>var notText = 'This is no sentence here.';</script></head>"
                         "<body><!-- A hidden remark is left out. --><p>The page has new words today.</p>"
                         "<style>p { color: red; }</style><p>It says more than before!</p></body></html>";

// 2024-05-01 10:00:00 GMT and one hour either side.
const QByteArray kTen = "Wed, 01 May 2024 10:00:00 GMT";
const QByteArray kNine = "Wed, 01 May 2024 09:00:00 GMT";
const QByteArray kEleven = "Wed, 01 May 2024 11:00:00 GMT";

// The tests fill this by position, as in {200, kTen, kTen, false}, so a new field belongs at the
// end and the order must stay.
struct PageAnswer {
    int status = 200;
    QByteArray lastModified; // empty: none
    QByteArray date;         // empty: the server's own clock
    bool withLength = true;  // false: chunked, no Content-Length
    QByteArray body = kPage;
};

// The body goes out with status 200 only. An empty date adds no header at all, which matters
// because the checks tell a missing Last-Modified from one that is present.
HttpResponse answerOf(const PageAnswer &a)
{
    HttpResponse r = a.status == 200 ? HttpResponse::ok(a.body, "text/html") : HttpResponse::withStatus(a.status);
    if (!a.lastModified.isEmpty())
        r.withHeader("Last-Modified", a.lastModified);
    if (!a.date.isEmpty())
        r.withHeader("Date", a.date);
    r.chunked = !a.withLength;
    return r;
}

// The size in bytes, as text, because CheckPage takes and returns the length as a string.
QString length(const QByteArray &body)
{
    return QString::number(body.size());
}

// The answer and the stored values are what goes into a check; the fields from changed onwards are
// what has to come out. The cases fill it by position as well.
struct CheckCase {
    const char *name;
    PageAnswer answer;
    QString storedDate;
    QString storedLength;
    bool changed;
    int status;
    QString newDate;   // lastModified afterwards
    QString newLength; // contentLength afterwards
    QStringList methods;
};

// GoogleTest finds this by its parameter type and prints the case name in a failure; without it
// the message would show the raw bytes of the struct.
void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

class CheckPageTest : public ::testing::TestWithParam<CheckCase> {};

// Runs one check against a fresh server. Date and length go in by reference and come back updated,
// hence the local copies of the stored values.
TEST_P(CheckPageTest, AnswersWhetherThePageChanged)
{
    const CheckCase &c = GetParam();
    HttpTestServer server;
    server.on("/page.html", [&](const HttpRequest &) { return answerOf(c.answer); });
    server.start();

    QString lastModified = c.storedDate;
    QString contentLength = c.storedLength;
    // No case expects -1, so a check that never sets the status fails.
    int status = -1;
    const bool changed = TLinkSourceReader::CheckPage(server.url("/page.html"), lastModified, status, contentLength);

    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(lastModified, c.newDate);
    EXPECT_EQ(contentLength, c.newLength);
    // The list of methods shows the cost of a check: a GET may follow the HEAD only when the
    // length was missing.
    QStringList methods;
    for (const HttpRequest &r : server.requests())
        methods << r.method;
    EXPECT_EQ(methods, c.methods);
    // Without a request, value(0) gives a default one, so the header check fails instead of
    // reading past the end.
    const HttpRequest head = server.requests().value(0);
    EXPECT_EQ(head.header("User-Agent"), "Quillbox 0.99");
}

const QString L = length(kPage);

// The date is judged first: a page older than the stored date is unchanged even if its length
// differs, as in "older date" with 12 stored. With an equal or newer date the length decides. Any
// 200 answer updates both stored values, even when the page counts as unchanged, while 304 and 301
// leave them alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckPageTest,
    ::testing::Values(
        // Never seen: no stored date, the stored length of a new source.
        CheckCase{"first check", {200, kTen, kTen}, "", "-1", true, 200, kTen, L, {"HEAD"}},
        CheckCase{"not modified", {304, "", kTen}, kNine, "120", false, 304, kNine, "120", {"HEAD"}},
        CheckCase{"same length", {200, kEleven, kEleven}, kTen, L, false, 200, kEleven, L, {"HEAD"}},
        CheckCase{"other length", {200, kEleven, kEleven}, kTen, "12", true, 200, kEleven, L, {"HEAD"}},
        // Lengths are compared as text.
        CheckCase{"length text", {200, kEleven, kEleven}, kTen, " " + L, true, 200, kEleven, L, {"HEAD"}},
        CheckCase{"older date", {200, kNine, kEleven}, kTen, "12", false, 200, kNine, L, {"HEAD"}},
        CheckCase{"same date", {200, kTen, kEleven}, kTen, "12", true, 200, kTen, L, {"HEAD"}},
        // Without Last-Modified the server's Date stands in.
        CheckCase{"date when newer", {200, "", kEleven}, kTen, "12", true, 200, kEleven, L, {"HEAD"}},
        CheckCase{"date when older", {200, "", kNine}, kTen, "12", false, 200, kNine, L, {"HEAD"}},
        // Without Content-Length a GET measures the body.
        CheckCase{"measured, other", {200, kEleven, kEleven, false}, kTen, "12", true, 200, kEleven, L,
                  {"HEAD", "GET"}},
        CheckCase{"measured, same", {200, kEleven, kEleven, false}, kTen, L, false, 200, kEleven, L,
                  {"HEAD", "GET"}},
        // Other statuses count as changed and touch nothing.
        CheckCase{"redirect", {301, "", kTen}, kNine, "12", true, 301, kNine, "12", {"HEAD"}},
        // The store keeps the time of its last save as ISO 8601 with a zone: 12:00+02:00 is 10:00 GMT.
        CheckCase{"stored iso, newer page", {200, kEleven, kEleven}, "2024-05-01T12:00:00+02:00", "12", true, 200,
                  kEleven, L, {"HEAD"}},
        CheckCase{"stored iso, older page", {200, kNine, kEleven}, "2024-05-01T12:00:00+02:00", "12", false, 200,
                  kNine, L, {"HEAD"}}),
    [](const ::testing::TestParamInfo<CheckCase> &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "measured,
        // other" becomes measured_other. Two cases must not end up with the same name.
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(','));
        return name.toStdString();
    });

// The stored date may be an HTTP date or ISO 8601 with a zone, but the request has to carry it as
// an HTTP date in GMT: 12:00+02:00 is sent as 10:00 GMT. Without a stored date the header is left
// out.
TEST(CheckPage, SendsTheStoredDateAsAnHttpDate)
{
    HttpTestServer server;
    server.serve("/p", HttpResponse::withStatus(304));
    server.start();
    for (const auto &[stored, sent] : std::vector<std::pair<QString, QString>>{
             {"", ""},
             {QString::fromLatin1(kTen), QString::fromLatin1(kTen)},
             {"2024-05-01T12:00:00+02:00", QString::fromLatin1(kTen)},
             {"2024-05-01T10:00:00Z", QString::fromLatin1(kTen)}}) {
        SCOPED_TRACE(stored.toStdString());
        // Clears the previous round, so that lastRequest can only be the one sent below.
        server.clearRequests();
        QString lastModified = stored, contentLength = "5";
        int status = 0;
        EXPECT_FALSE(TLinkSourceReader::CheckPage(server.url("/p"), lastModified, status, contentLength));
        // Checked apart from the value, so that a header sent empty is not taken for one left out.
        EXPECT_EQ(server.lastRequest().hasHeader("If-Modified-Since"), !sent.isEmpty());
        EXPECT_EQ(server.lastRequest().header("If-Modified-Since"), sent);
    }
}

// A 404 throws, but a redirect returns as a changed page with its own status. The count of two
// shows that the target of the redirect was not requested.
TEST(CheckPage, ErrorsAndRedirectsAreNotFollowed)
{
    HttpTestServer server;
    server.serve("/gone", HttpResponse::withStatus(404, "gone"));
    server.serve("/moved", HttpResponse::redirect("/elsewhere", 302));
    server.start();
    QString lastModified, contentLength;
    int status = 0;
    EXPECT_THROW(TLinkSourceReader::CheckPage(server.url("/gone"), lastModified, status, contentLength),
                 plat::EHttpProtocolError);
    EXPECT_TRUE(TLinkSourceReader::CheckPage(server.url("/moved"), lastModified, status, contentLength));
    EXPECT_EQ(status, 302);
    EXPECT_EQ(server.requestCount(), 2);
    // Same address with a port nobody listens on: a failed connection has its own exception type,
    // different from that of an error status.
    EXPECT_THROW(TLinkSourceReader::CheckPage(server.url("/gone").replace(QString::number(server.port()),
                                                                          QString::number(HttpTestServer::unusedPort())),
                                              lastModified, status, contentLength),
                 plat::EHttpSocketError);
    // A page date no reader understands is an error of that check, not a change.
    server.serve("/baddate", HttpResponse::ok("x").withHeader("Last-Modified", "yesterday"));
    // Gives the check a stored date to compare the page's unreadable one with.
    lastModified = QString::fromLatin1(kTen);
    EXPECT_THROW(TLinkSourceReader::CheckPage(server.url("/baddate"), lastModified, status, contentLength),
                 EConvertError);
}

// --- Reading a page source ---

class ReadWebPageTest : public ::testing::Test {
protected:
    // The handler reads current and failDownload at each request, so a test changes the page just
    // by assigning to them between two reads. The length -1 marks a source that was not read
    // before and equals no real length.
    void SetUp() override
    {
        server.on("/page.html", [this](const HttpRequest &r) {
            // A server that answers If-Modified-Since as real ones do.
            if (r.header("If-Modified-Since") == QString::fromLatin1(current.lastModified) && !current.lastModified.isEmpty())
                return HttpResponse::withStatus(304);
            // Only the GET fails. The HEAD still reports a changed page, so the reader gets as far
            // as the download.
            if (r.method == QLatin1String("GET") && failDownload)
                return HttpResponse::withStatus(500, "broken");
            return answerOf(current);
        });
        server.start();
        source.ID = 17;
        source.title = "Town news";
        source.url = server.url("/page.html");
        source.httpContentLength = "-1";
        // The reader hands over ownership of each article, so the items stay valid after
        // ReadWebPage returns.
        reader.OnItem = [this](std::unique_ptr<TqxRSSItem> item) { items.push_back(std::move(item)); };
        reader.SaveItem = [this](TqxRSSItem &item) { saved.push_back(item.guid); };
    }

    HttpTestServer server;
    // Last-Modified and Date are both 10:00, and the length is sent, so a plain read needs one
    // HEAD and one GET.
    PageAnswer current{200, kTen, kTen};
    bool failDownload = false;
    TqxLinkSource source;
    TLinkSourceReader reader;
    std::vector<std::unique_ptr<TqxRSSItem>> items;
    // The guids of the articles passed to SaveItem, in call order.
    std::vector<QString> saved;
};

// Follows one source through three reads. ReadWebPage writes date, length and count back into the
// source, and the next read starts from them, so the order of the steps matters.
TEST_F(ReadWebPageTest, AChangedPageBecomesTheDaysArticle)
{
    reader.ReadWebPage(source, false);

    ASSERT_EQ(items.size(), 1u);
    const TqxRSSItem &item = *items[0];
    EXPECT_EQ(item.sourceID, 17);
    EXPECT_EQ(item.title, "Town news");
    EXPECT_EQ(item.url, source.url);
    EXPECT_EQ(item.description, "New content");
    EXPECT_EQ(item.htmldescription, QString::fromLatin1(kPage));
    // The key is the address plus the day, so all articles of one page on one day share it.
    EXPECT_EQ(item.guid, source.url + "#" + QDate::currentDate().toString("yyyy-MM-dd"));
    // The text form of the page: one sentence to a line, each closed by CRLF, without the title,
    // script, comment and style.
    EXPECT_EQ(item.permalinksource, "The page has new words today.\r\nIt says more than before!\r\n");
    EXPECT_EQ(source.count, 1);
    EXPECT_EQ(source.dateupdated, QString::fromLatin1(kTen));
    EXPECT_EQ(source.httpContentLength, length(kPage));
    EXPECT_TRUE(saved.empty()) << "without save nothing is stored";
    QStringList methods;
    for (const HttpRequest &r : server.requests())
        methods << r.method + " " + r.header("User-Agent");
    // The check and the download send different User-Agent texts, which shows here which step made
    // which request.
    EXPECT_EQ(methods, QStringList({"HEAD Quillbox 0.99", "GET Quillbox 0.9"}));

    // Unchanged (304 to the stored date): nothing new, and the count says so.
    reader.ReadWebPage(source, false);
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(source.count, 0);

    // Changed again on the same day: a second article with the same key, which the run drops.
    current = {200, kEleven, kEleven, true, kPage + "<p>Even more news is here.</p>"};
    reader.ReadWebPage(source, true);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->guid, items[0]->guid);
    EXPECT_EQ(saved, std::vector<QString>{items[1]->guid});
    EXPECT_EQ(source.dateupdated, QString::fromLatin1(kEleven));
}

// The first GET only measures the body for the check; its content is not reused, so the article
// costs a second GET.
TEST_F(ReadWebPageTest, APageWithoutLengthIsMeasuredThenDownloaded)
{
    current.withLength = false;
    reader.ReadWebPage(source, false);
    ASSERT_EQ(items.size(), 1u);
    QStringList methods;
    for (const HttpRequest &r : server.requests())
        methods << r.method;
    EXPECT_EQ(methods, QStringList({"HEAD", "GET", "GET"}));
    EXPECT_EQ(source.httpContentLength, length(kPage));
}

// The check has already seen the new date and length when the download fails. If the source kept
// those, the next check would send 10:00, get a 304 and the article would be lost. With 09:00 and
// 12 still stored, the second read finds the change again. The status 500 does not leave
// ReadWebPage as an exception.
TEST_F(ReadWebPageTest, AFailedDownloadKeepsTheOldStateForTheNextCheck)
{
    source.dateupdated = QString::fromLatin1(kNine);
    source.httpContentLength = "12";
    failDownload = true;
    reader.ReadWebPage(source, true);
    EXPECT_TRUE(items.empty());
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(source.count, 0);
    EXPECT_EQ(source.dateupdated, QString::fromLatin1(kNine));
    EXPECT_EQ(source.httpContentLength, "12");

    failDownload = false;
    reader.ReadWebPage(source, false);
    EXPECT_EQ(items.size(), 1u);
}

TEST_F(ReadWebPageTest, APageSavedByTheStoreYieldsArticlesAgain)
{
    // The stored zone and the local one differ.
    const QByteArray oldZone = qgetenv("TZ");
    // Tokyo is nine hours ahead of GMT, so taking the stored time for local time, or dropping its
    // +02:00, would give a different answer below.
    qputenv("TZ", "Asia/Tokyo");
    // Makes the C library take over the changed variable.
    tzset();
    // Puts the zone back when the test ends, also when it ends by an exception, so later tests
    // don't run in Tokyo time.
    struct Restore {
        QByteArray zone;
        ~Restore()
        {
            qputenv("TZ", zone);
            tzset();
        }
    } restore{oldZone};

    // After a save the store holds its own save time in ISO form; the page changed later.
    source.dateupdated = "2024-05-01T12:30:00+02:00";
    // The page below is longer than this, so the length differs and the date has to let the change
    // through: 12:30+02:00 is 10:30 GMT, before the page's 11:00. Read without its zone, 12:30
    // would be later than the page and no article would come.
    source.httpContentLength = length(kPage);
    current = {200, kEleven, kEleven, true, kPage + "<p>Later news.</p>"};
    reader.ReadWebPage(source, false);
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(source.dateupdated, QString::fromLatin1(kEleven));

    // Saved again after a check at 13:30+02:00; the page has not changed since 11:00 GMT.
    source.dateupdated = "2024-05-01T13:30:00+02:00";
    // The stored time is now 11:30 GMT, later than the page. The server compares texts and so
    // answers 200, not 304, and the length differs on purpose: the older date alone has to stop a
    // second article.
    source.httpContentLength = "1";
    reader.ReadWebPage(source, false);
    EXPECT_EQ(items.size(), 1u);
}

// An address this short is left before the first request, without an exception and without an
// article.
TEST_F(ReadWebPageTest, ShortAddressesAreSkipped)
{
    source.url = "http:";
    reader.ReadWebPage(source, true);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(items.empty());
}

} // namespace
