// The favicon cache: one file per host, fetched once, then read from the folder.
#include "reader/FaviconCache.h"

#include "tests/support/DripServer.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>

namespace {

QByteArray icoBytes(QColor colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    writer.write(image);
    return data;
}

TEST(FaviconCacheTest, FileNamesOfAddresses)
{
    const struct {
        const char *address, *name;
    } cases[] = {
        {"http://www.example.org/a/b", "example_org.ico"},
        {"http://example.org/", "example_org.ico"},
        {"https://WWW.Example.org", "Example_org.ico"},
        {"http://news.example.co.uk/x.html", "news_example_co_uk.ico"},
        {"http://127.0.0.1:8080/favicon.ico", "127_0_0_1:8080.ico"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFaviconCache::CacheFileName(QString::fromUtf8(c.address)), QString::fromUtf8(c.name)) << c.address;
}

TEST(FaviconCacheTest, IconLinkOfAPage)
{
    using L = QList<QPair<QString, QString>>;
    const QString page = QStringLiteral("http://a.example/");
    EXPECT_EQ(TFaviconCache::FindIconLink(L{{"stylesheet", "/s.css"}, {"ICON", "/i.ico"}, {"icon", "/j.ico"}}, page),
              QStringLiteral("http://a.example/i.ico"));
    EXPECT_EQ(TFaviconCache::FindIconLink(L{{"shortcut icon", "/i.ico"}}, page), QString());
    // Relative to the page, wherever the page lies.
    EXPECT_EQ(TFaviconCache::FindIconLink(L{{"icon", "/i.ico"}}, QStringLiteral("http://a.example/news/today")),
              QStringLiteral("http://a.example/i.ico"));
    EXPECT_EQ(TFaviconCache::FindIconLink(L{{"icon", "i.ico"}}, QStringLiteral("http://a.example/news/today")),
              QStringLiteral("http://a.example/news/i.ico"));
    EXPECT_EQ(TFaviconCache::FindIconLink(L{{"icon", "http://cdn.example/i.png"}}, page),
              QStringLiteral("http://cdn.example/i.png"));
}

TEST(FaviconCacheTest, FetchedOnceThenServedFromTheFolder)
{
    QTemporaryDir dir;
    qbtest::HttpTestServer server;
    server.serve(QStringLiteral("/favicon.ico"), qbtest::HttpResponse::ok(icoBytes(Qt::red), "image/x-icon"));
    server.start();
    TFaviconCache cache(dir.path() + QLatin1Char('/'));

    const QImage first = cache.GetFavicon(QString(), server.url(QStringLiteral("/page")), QString());
    // The page's address + "/favicon.ico" has none; the host's "/favicon.ico" has one.
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(16, 16));
    EXPECT_EQ(QColor(first.pixel(3, 3)), QColor(Qt::red));
    EXPECT_EQ(server.lastRequest().header(QStringLiteral("User-Agent")), QStringLiteral("Tidewell 0.2"));
    EXPECT_TRUE(QFile::exists(cache.CachePath(server.url())));
    const int requests = server.requestCount();

    const QImage again = cache.GetFavicon(QString(), server.url(QStringLiteral("/other")), QString());
    EXPECT_FALSE(again.isNull());
    EXPECT_EQ(server.requestCount(), requests); // no download for a cached host

    EXPECT_FALSE(cache.FetchFavicon(server.url(QStringLiteral("/favicon.ico")), true).isNull());
    EXPECT_EQ(server.requestCount(), requests + 1); // a forced fetch downloads again
}

TEST(FaviconCacheTest, NoIconForBrokenAnswersOrLocalPages)
{
    QTemporaryDir dir;
    qbtest::HttpTestServer server;
    server.serve(QStringLiteral("/favicon.ico"), qbtest::HttpResponse::ok("<html>not an icon</html>", "text/html"));
    server.start();
    TFaviconCache cache(dir.path() + QLatin1Char('/'));
    EXPECT_TRUE(cache.FetchFavicon(server.url(QStringLiteral("/favicon.ico")), false).isNull());
    EXPECT_FALSE(QFile::exists(cache.CachePath(server.url())));
    EXPECT_TRUE(cache.FetchFavicon(QStringLiteral("file:///etc/hostname"), false).isNull());
    EXPECT_EQ(server.requestCount(), 1);
}

// An icon is small: a picture far beyond an icon's size is not downloaded whole, nor kept.
TEST(FaviconCacheTest, APictureTooLargeForAnIconIsRefused)
{
    QImage noise(400, 400, QImage::Format_RGB32);
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random->generate());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    ASSERT_GT(png.size(), TFaviconCache::MaxIconBytes);

    QTemporaryDir dir;
    qbtest::HttpTestServer server;
    server.serve(QStringLiteral("/big.png"), qbtest::HttpResponse::ok(png, "image/png"));
    server.serve(QStringLiteral("/small.png"), qbtest::HttpResponse::ok(icoBytes(Qt::blue), "image/x-icon"));
    server.start();
    TFaviconCache cache(dir.path() + QLatin1Char('/'));
    EXPECT_TRUE(cache.FetchFavicon(server.url(QStringLiteral("/big.png")), true).isNull());
    EXPECT_FALSE(QFile::exists(cache.CachePath(server.url())));
    EXPECT_FALSE(cache.FetchFavicon(server.url(QStringLiteral("/small.png")), true).isNull());
}

// A server that sends a byte now and then never trips the pause limit: the whole download has a
// limit of its own. (The server here would drip for a minute.)
TEST(FaviconCacheTest, ADrippingServerIsGivenUpAtTheTotalLimit)
{
    QTemporaryDir dir;
    qbtest::DripServer drip(600, std::chrono::milliseconds(100));
    TFaviconCache cache(dir.path() + QLatin1Char('/'));
    cache.totalTimeoutMs = 500;
    EXPECT_TRUE(cache.FetchFavicon(drip.url(QStringLiteral("/favicon.ico")), false).isNull());
    EXPECT_EQ(drip.Accepted(), 1);
}

// The window asks for icons without waiting: its event loop turns while the icon drips in, and the
// answer comes back on the window's thread.
TEST(FaviconCacheTest, TheWindowsRequestIsServedByAWorker)
{
    QTemporaryDir dir;
    qbtest::DripServer drip(30, std::chrono::milliseconds(100));
    TFaviconCache cache(dir.path() + QLatin1Char('/'));
    int answers = 0;
    bool onWindowThread = false;
    cache.GetFaviconLater(QString(), drip.url(QStringLiteral("/page")), QString(), [&](const QImage &icon) {
        ++answers;
        onWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        EXPECT_TRUE(icon.isNull());
    });
    int turnsWhileDripping = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { turnsWhileDripping += drip.Serving() > 0 ? 1 : 0; });
    tick.start(10);
    EXPECT_TRUE(qbtest::PumpUntil([&] { return turnsWhileDripping >= 5; }));
    EXPECT_EQ(answers, 0);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return answers == 1; }));
    EXPECT_TRUE(onWindowThread);
}

// The cache may go while a download runs: the download is stopped and nothing is answered.
TEST(FaviconCacheTest, ACacheThatGoesStopsItsDownloads)
{
    QTemporaryDir dir;
    qbtest::DripServer drip(600, std::chrono::milliseconds(100));
    int answers = 0;
    {
        TFaviconCache cache(dir.path() + QLatin1Char('/'));
        cache.GetFaviconLater(drip.url(QStringLiteral("/favicon.ico")), QString(), QString(),
                              [&](const QImage &) { ++answers; });
        ASSERT_TRUE(qbtest::PumpUntil([&] { return drip.Serving() > 0; }));
    }
    EXPECT_TRUE(qbtest::PumpUntil([&] { return drip.Serving() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
}

} // namespace
