// The page downloader and the weblog change list.
#include "core/model/qxSourceCollection.h"
#include "feeds/UpdateWeblogs.h"
#include "feeds/qxFollowLinks.h"
#include "tests/support/HttpTestServer.h"

#include <QFile>
#include <gtest/gtest.h>

using qbtest::HttpRequest;
using qbtest::HttpResponse;
using qbtest::HttpTestServer;

TEST(FollowLinks, FetchesThePageAsText)
{
    HttpTestServer server;
    // The doctype, title, style, note and script are there to tell the two modes of GetPage apart:
    // with false the text must come back exactly as served, with true only the paragraph inside
    // html and body is left.
    const QByteArray page = "<!DOCTYPE html><html><head><title>T</title><style>p{}</style></head>"
                            "<body><!-- note --><script>var x = 1;</script><p>Caf\xc3\xa9 text</p></body></html>";
    server.serve("/page", HttpResponse::ok(page, "text/html; charset=utf-8"));
    server.serve("/moved", HttpResponse::redirect("/page"));
    // Byte E9 is é in ISO-8859-1 but is not valid UTF-8 here, so the expected text appears only if
    // decoding follows the charset in the header.
    server.serve("/latin1", HttpResponse::ok("<p>Caf\xe9</p>", "text/html; charset=ISO-8859-1"));
    server.start();

    TqxFollowLinks links;
    EXPECT_EQ(links.GetPage(server.url("/page"), false), QString::fromUtf8(page));
    EXPECT_EQ(server.lastRequest().header("User-Agent"), "Quillbox 0.9");
    EXPECT_EQ(links.GetPage(server.url("/moved"), true), QString::fromUtf8("<html><body><p>Caf\xc3\xa9 text</p></body></html>"));
    EXPECT_EQ(links.GetPage(server.url("/latin1"), false), QString::fromUtf8("<p>Caf\xc3\xa9</p>"));
}

TEST(FollowLinks, AnyFailureGivesAnEmptyText)
{
    HttpTestServer server;
    // The error reply has a readable HTML body, so returning the body without checking the status
    // would fail the test.
    server.serve("/missing", HttpResponse::withStatus(404, "<p>not here</p>"));
    server.serve("/picture", HttpResponse::ok(QByteArray(100, 'x'), "image/png"));
    server.serve("/huge", HttpResponse::ok(QByteArray(64 * 1024, 'x'), "text/html"));
    HttpResponse slow = HttpResponse::ok("<p>late</p>", "text/html");
    slow.delayMs = 1500;
    server.serve("/slow", slow);
    // The first hop is ordinary HTTP, so this case depends on how the redirect target is handled;
    // the list below also asks for a file address directly.
    server.serve("/tofile", HttpResponse::redirect("file:///etc/passwd"));
    server.start();

    // Small limits make the failures quick to provoke: the 65536-byte page exceeds 16384, and the
    // 1500 ms delay outlasts 300.
    TqxFollowLinks links(plat::DownloadLimits{16 * 1024, 300});
    const QString addresses[] = {
        QStringLiteral("http://127.0.0.1:%1/").arg(HttpTestServer::unusedPort()),
        server.url("/missing"),
        server.url("/picture"),
        server.url("/huge"),
        server.url("/slow"),
        server.url("/tofile"),
        QStringLiteral("file:///etc/passwd"),
        QString(),
    };
    for (const QString &address : addresses) {
        SCOPED_TRACE(address.toStdString());
        // QString compares null and empty as equal, so either result passes.
        EXPECT_EQ(links.GetPage(address, true), QString());
    }
}

TEST(UpdateWeblogs, CountsSubscribedFeedsInTheChangeList)
{
    TqxSourceCollection sources;
    int id = 0;
    for (const char *title : {"Harbour Log", "Meadow Journal"}) {
        auto feed = std::make_unique<TqxBlogSource>();
        feed->ID = ++id;
        feed->title = QString::fromLatin1(title);
        // Ownership is released only after success, because a failed ASSERT_TRUE leaves the test
        // while the unique_ptr can still delete the feed.
        ASSERT_TRUE(sources.AddSource(feed.get()));
        feed.release();
    }
    // This title also appears in the change list, but a link source must not add to the names or
    // the count.
    auto page = std::make_unique<TqxLinkSource>();
    page->ID = ++id;
    page->title = "Workshop Diary";
    ASSERT_TRUE(sources.AddSource(page.get()));
    page.release();

    QFile changes("changes.xml");
    ASSERT_TRUE(changes.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Three of five entries count: Harbour Log twice, since case is ignored and repeats are
    // counted, and Meadow Journal once.
    changes.write("<?xml version=\"1.0\"?><weblogUpdates version=\"1\" updated=\"x\" count=\"5\">"
                  "<weblog name=\"Harbour Log\" url=\"http://harbour.test/\"/>"
                  "<weblog name=\"harbour log\" url=\"http://harbour.test/\"/>"
                  "<weblog name=\"Workshop Diary\" url=\"http://workshop.test/\"/>"
                  "<weblog name=\"Meadow Journal\" url=\"http://meadow.test/\"/>"
                  "<weblog name=\"Someone Else\" url=\"http://else.test/\"/>"
                  "</weblogUpdates>");
    // Closing flushes the buffered text to disk before ReadChanges looks for it.
    changes.close();

    TUpdateWeblogs weblogs;
    weblogs.CollectBlogNames(sources);
    EXPECT_EQ(weblogs.names.Count(), 2);
    EXPECT_EQ(weblogs.ReadChanges(), 3);

    QFile::remove("changes.xml");
    // The collected names remain, yet a missing file must give 0 rather than the earlier 3.
    EXPECT_EQ(weblogs.ReadChanges(), 0);
}
