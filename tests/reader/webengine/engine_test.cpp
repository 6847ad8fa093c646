// The browser area over Qt WebEngine against pages of the in-process HTTP server: tabs, back and
// forward per tab, pop-ups, a raw feed shown through "rss.xsl", the history, favicons, and what
// pages built from content may not do.
#include "platform/web/engine/WebEngineView.h"
#include "reader/FaviconCache.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formPopupBrowser.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The engine wants its schemes before the application object exists.
const bool kSchemes = [] {
    // The lambda runs while the file's static objects are set up, ahead of main and so ahead of an
    // application object made there. Nothing reads kSchemes; it exists for these two calls.
    plat::RegisterWebSchemes();
    // Qt takes this attribute into account only if it is set before the application object is
    // constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// The longest wait for one engine step, 20 seconds. Running out of it makes the check around the
// wait fail.
constexpr int kWaitMs = 20000;

// The title is escaped, so quotes and markup signs reach the browser as plain text, while the body
// goes in as it is and may carry script or link tags. The charset tag must agree with toUtf8(),
// since the pages are served as "text/html" without a charset.
QByteArray page(const QString &title, const QString &body = QString())
{
    return (QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title.toHtmlEscaped() +
            QStringLiteral("</title></head><body>") + body + QStringLiteral("</body></html>"))
        .toUtf8();
}

// A test first registers its pages with the server, then calls open(), which starts the server and
// builds the browser area, and only then asks for server.url(). Loading is asynchronous, so each
// step is followed by a wait that keeps events running until the expected state appears. The area
// keeps using the factory, the server and the data folder, so it has to go before them.
struct EngineTest : ::testing::Test {
    plat::WebEngineViewFactory factory;
    qbtest::HttpTestServer server;
    QTemporaryDir data;
    std::unique_ptr<TfrmBrowser> area;
    // Belongs to the area: null until open() has run and not to be used after TearDown.
    TqxBrowser *frame = nullptr;

    void SetUp() override
    {
        plat::InitWebEngine(QStringLiteral("Quillbox 0.9"));
        // The icon cache keeps its files in this folder; the favicon test looks for one there.
        QDir(data.path()).mkpath(QStringLiteral("favicons"));
    }
    // Kept out of SetUp so that a test can register its pages before the server starts.
    void open()
    {
        server.start();
        area = std::make_unique<TfrmBrowser>(factory);
        // QTemporaryDir gives its path without a closing slash, so one is added. The history test
        // passes the folder to its second TBrowsingHistory in the same form.
        area->SetDataFolder(data.path() + QLatin1Char('/'));
        // The path is fixed when the test is compiled, so the browser's own files come from the
        // source tree whatever the working folder is.
        area->SetProgramFolder(QStringLiteral(QB_SOURCE_DIR "/data/browser/"));
        area->resize(800, 600);
        area->show();
        frame = area->brwsrMessage;
    }
    // Ends the browser while the server, factory and folder it works with still exist.
    void TearDown() override { area.reset(); }
    bool waitLoaded(plat::IWebView *view, const QString &url)
    {
        return qbtest::PumpUntil([&] { return !view->isLoading() && view->url() == url; }, kWaitMs);
    }
    // Returns as soon as the title matches, even if the page is still loading. A title that
    // matches already ends the wait at once, so each page a test moves to needs a title different
    // from the one before.
    bool waitTitle(plat::IWebView *view, const QString &title)
    {
        return qbtest::PumpUntil([&] { return view->title() == title; }, kWaitMs);
    }
};

TEST_F(EngineTest, TabsInFrontAndBehindWithTheirOwnBackAndForward)
{
    for (const char *name : {"a", "b", "c"})
        server.serve(QStringLiteral("/%1").arg(QLatin1String(name)),
                     qbtest::HttpResponse::ok(page(QStringLiteral("Page %1").arg(QLatin1String(name))), "text/html"));
    open();
    area->Navigate(server.url(QStringLiteral("/a")), false, false, false);
    // With no page tab open, Navigate is expected to make tab 1 and bring it to the front.
    plat::IWebView *first = frame->BrowserAt(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(frame->ActiveIndex(), 1);
    ASSERT_TRUE(waitTitle(first, QStringLiteral("Page a")));
    // The engine must introduce itself with the name given to InitWebEngine in SetUp.
    EXPECT_EQ(server.lastRequest().header(QStringLiteral("User-Agent")), QStringLiteral("Quillbox 0.9"));

    area->Navigate(server.url(QStringLiteral("/b")), false, false, false); // in the active tab
    ASSERT_TRUE(waitTitle(first, QStringLiteral("Page b")));
    // With true the tab opens behind, so tab 1 stays the active one and the later GoBack and
    // GoForward work on it.
    plat::IWebView *behind = frame->AddTab(server.url(QStringLiteral("/c")), true);
    EXPECT_EQ(frame->ActiveIndex(), 1);
    ASSERT_TRUE(waitTitle(behind, QStringLiteral("Page c")));
    // The caption carries a space on each side of the title and may follow the view's own title a
    // little later, hence a wait of its own.
    EXPECT_TRUE(qbtest::PumpUntil([&] { return frame->TabCaption(2) == QLatin1String(" Page c "); }, 3000))
        << frame->TabCaption(2).toStdString() << " / " << behind->title().toStdString();

    // The tab's record of back and forward can lag behind the title, so it is waited for before
    // GoBack is called.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return frame->GetTabInfo(1).canGoBack; }, kWaitMs));
    EXPECT_FALSE(behind->canGoBack());
    area->GoBack(QString());
    ASSERT_TRUE(waitTitle(first, QStringLiteral("Page a")));
    ASSERT_TRUE(qbtest::PumpUntil([&] { return frame->GetTabInfo(1).canGoForward; }, kWaitMs));
    // Going back in tab 1 from b to a must leave the tab behind on its own page.
    EXPECT_EQ(behind->title(), QStringLiteral("Page c"));
    area->GoForward(QString());
    ASSERT_TRUE(waitTitle(first, QStringLiteral("Page b")));
}

TEST_F(EngineTest, PopupsBlockedThenAllowed)
{
    // The script opens its window while the page loads, without a click, which makes it the kind
    // of pop-up that gets blocked.
    server.serve(QStringLiteral("/opener"),
                 qbtest::HttpResponse::ok(page(QStringLiteral("Opener"),
                                               QStringLiteral("<script>window.open('/win','w','width=320,height=240');</script>")),
                                          "text/html"));
    server.serve(QStringLiteral("/win"), qbtest::HttpResponse::ok(page(QStringLiteral("The pop-up")), "text/html"));
    open();
    // Must be set before the tab is opened, because the script runs during loading.
    frame->blockPopups = true;
    plat::IWebView *tab = frame->AddTab(server.url(QStringLiteral("/opener")), false);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !frame->BlockedPopups().isEmpty(); }, kWaitMs));
    // The page asked for '/win'; the list is expected to hold the full address built from it.
    EXPECT_EQ(frame->BlockedPopups()[0].url, server.url(QStringLiteral("/win")));
    EXPECT_TRUE(frame->InfoBarText(1).contains(QStringLiteral("opening 1 popup window.")));
    EXPECT_TRUE(frame->PopupWindows().isEmpty());

    frame->blockPopups = false;
    // Loading again runs the same script once more, this time with pop-ups allowed.
    tab->reload();
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !frame->PopupWindows().isEmpty(); }, kWaitMs));
    TfrmPopupBrowser *popup = frame->PopupWindows()[0];
    ASSERT_TRUE(waitTitle(popup->browser(), QStringLiteral("The pop-up")));
    // The result is left unchecked here because the comparison on the next line reports the title
    // that was actually found.
    qbtest::PumpUntil([&] { return popup->windowTitle() == QLatin1String("The pop-up"); }, 3000);
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("The pop-up")) << frame->PopupWindows().size();
    // The size comes from 'width=320,height=240' in window.open; QWidget::size() does not count
    // the window frame.
    EXPECT_EQ(popup->size(), QSize(320, 240));
}

TEST_F(EngineTest, RawFeedShownThroughTheStyleSheetWithoutScripts)
{
    // Three items test three ways in: an ordinary link, a "javascript:" link and a title made of
    // escaped script markup with a "data:" link. If any script ran, it would set the document's
    // title to 'hacked' or 'ran', which the title check after the clicks would notice.
    const QByteArray rss =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>Test channel</title>"
        "<description>About it</description>"
        "<item><title>Good item</title><link>http://127.0.0.1/good</link></item>"
        "<item><title>Script item</title><link>javascript:document.title='hacked'</link></item>"
        "<item><title>&lt;script&gt;document.title='ran'&lt;/script&gt;</title><link>data:text/html,x</link></item>"
        "</channel></rss>";
    server.serve(QStringLiteral("/feed.xml"), qbtest::HttpResponse::ok(rss, "text/xml"));
    open();
    QList<QPair<QStringList, int>> found;
    // Both callbacks are set before the tab is opened, since they can be called as soon as the
    // feed loads.
    area->OnFeedsFound = [&](const QStringList &feeds, int tab) { found.append({feeds, tab}); };
    // Stays at -1 until the feed has been displayed, so the wait below can tell "not yet" from any
    // real kind.
    int displayedKind = -1;
    area->OnFeedDisplayed = [&](int kind, const QString &, const QString &) { displayedKind = kind; };

    plat::IWebView *tab = frame->AddTab(server.url(QStringLiteral("/feed.xml")), false);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return displayedKind >= 0; }, kWaitMs));
    EXPECT_EQ(displayedKind, 1);
    ASSERT_TRUE(waitTitle(tab, QStringLiteral("Test channel")));
    // The tab now shows a page built from the feed under the program's own scheme, no longer the
    // server's address.
    EXPECT_TRUE(tab->url().startsWith(QStringLiteral("quillbox://page/")));

    // Item links that name a script or inline data do nothing.
    const QString builtUrl = tab->url();
    QVariant clicked;
    // The links count from 0, so a[1] is the "javascript:" item and a[2] the "data:" item. The
    // good link a[0] is not clicked, as it would lead away. The returned 3 proves that all three
    // items were drawn as links.
    tab->runScript(QStringLiteral("(function(){var a=document.querySelectorAll('a.title'); a[1].click(); a[2].click();"
                                  " return a.length;})()"),
                   [&](const QVariant &v) { clicked = v; });
    ASSERT_TRUE(qbtest::PumpUntil([&] { return clicked.isValid(); }, kWaitMs));
    EXPECT_EQ(clicked.toInt(), 3);
    // The condition is never true, so this always waits the full half second, giving a wrongly
    // followed link time to show its effect.
    qbtest::PumpUntil([] { return false; }, 500);
    EXPECT_EQ(tab->title(), QStringLiteral("Test channel"));
    EXPECT_EQ(tab->url(), builtUrl);

    // The subscribe link is a "feed:" link: handed to the host, never loaded.
    tab->runScript(QStringLiteral("document.getElementById('subscribe').click()"), nullptr);
    // Feeds may have been reported earlier with a real tab number, so the wait looks for a last
    // entry with tab -1, which marks the subscribe link.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !found.isEmpty() && found.last().second == -1; }, kWaitMs));
    // The host gets the address the feed was served from, without "feed:" in front.
    EXPECT_EQ(found.last().first, QStringList{server.url(QStringLiteral("/feed.xml"))});
    EXPECT_EQ(tab->url(), builtUrl);
}

TEST_F(EngineTest, BuiltPagesRunNoScriptAndReadNoLocalFile)
{
    server.serve(QStringLiteral("/js"),
                 qbtest::HttpResponse::ok(page(QStringLiteral("before"), QStringLiteral("<script>document.title='after';</script>")),
                                          "text/html"));
    open();
    plat::IWebView *main = frame->GetMainBrowser();
    // The page tries two things: a script that would change the title from 'Built' to 'ran', and a
    // frame that points at a local file.
    area->ShowItemsPage(QStringLiteral(
        "<html><head><title>Built</title></head><body><p id='p'>text</p>"
        "<script>document.title='ran';</script>"
        "<iframe id='f' src='file:///etc/hostname'></iframe></body></html>"));
    ASSERT_TRUE(waitTitle(main, QStringLiteral("Built")));
    // A fixed pause, so that a script that starts late would still be caught by the title check.
    qbtest::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(main->title(), QStringLiteral("Built"));
    QVariant frameText;
    // The host's script tries to read the frame's text and returns '' or 'blocked' if it can't. An
    // invalid answer is turned into an empty string, because the wait below ends only on a valid
    // value.
    main->runScript(QStringLiteral("(function(){try{var d=document.getElementById('f').contentDocument;"
                                   " return d&&d.body?d.body.innerText:'';}catch(e){return 'blocked';}})()"),
                    [&](const QVariant &v) { frameText = v.isValid() ? v : QVariant(QString()); });
    ASSERT_TRUE(qbtest::PumpUntil([&] { return frameText.isValid(); }, kWaitMs));
    QFile host(QStringLiteral("/etc/hostname"));
    if (host.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(host.readAll()).trimmed();
        // An empty text must be skipped: every string contains it, so the check would fail without
        // anything having leaked. Where the file can't be opened, there is nothing to compare.
        if (!text.isEmpty()) {
            EXPECT_FALSE(frameText.toString().contains(text));
        }
    }

    // An ordinary web page keeps its scripts.
    main->navigate(server.url(QStringLiteral("/js")));
    EXPECT_TRUE(waitTitle(main, QStringLiteral("after")));
}

TEST_F(EngineTest, HistoryWrittenAndReadBackWithAwkwardTitles)
{
    // Commas, quotes, backslashes and characters outside Latin-1 are what a text file loses or
    // splits first, so each must come back exactly as it was.
    const QStringList titles = {QStringLiteral("Comma, \"quoted\" title"), QStringLiteral("Back\\slash \\q"),
                                QStringLiteral("Ünïcödé – “x” 日本")};
    for (int i = 0; i < titles.size(); ++i)
        server.serve(QStringLiteral("/h%1").arg(i), qbtest::HttpResponse::ok(page(titles[i]), "text/html"));
    open();
    plat::IWebView *tab = frame->AddTab(QString(), false);
    for (int i = 0; i < titles.size(); ++i) {
        tab->navigate(server.url(QStringLiteral("/h%1").arg(i)));
        // Each visit must be in the history before the next navigation starts, otherwise that
        // navigation could cut off the page before it is recorded.
        ASSERT_TRUE(qbtest::PumpUntil(
            [&] { return TBrowsingHistory::FindHistoryItem(server.url(QStringLiteral("/h%1").arg(i)), area->History().Visits()); },
            kWaitMs));
    }
    // A second history object reads the same folder while the browser is still open, so the visits
    // must have reached the disk without waiting for it to close.
    TBrowsingHistory reread(data.path() + QLatin1Char('/'));
    reread.LoadHistory();
    for (int i = 0; i < titles.size(); ++i) {
        THistoryItem *item = TBrowsingHistory::FindHistoryItem(server.url(QStringLiteral("/h%1").arg(i)), reread.Visits());
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(item->title, titles[i]);
        // Each page was loaded once; 2 would mean that a single load was recorded twice.
        EXPECT_EQ(item->visitCount, 1);
    }
}

TEST_F(EngineTest, FaviconFetchedOnceThenFromTheCache)
{
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray ico;
    {
        // The inner block ends the buffer before its bytes are served.
        QBuffer buffer(&ico);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "ICO");
    }
    // page() puts this tag into the body. Both pages name the same icon address, which is what
    // lets the second one do without a fetch.
    const QString head = QStringLiteral("<link rel=\"icon\" href=\"/site.ico\">");
    server.serve(QStringLiteral("/p1"), qbtest::HttpResponse::ok(page(QStringLiteral("P1"), head), "text/html"));
    server.serve(QStringLiteral("/p2"), qbtest::HttpResponse::ok(page(QStringLiteral("P2"), head), "text/html"));
    server.serve(QStringLiteral("/site.ico"), qbtest::HttpResponse::ok(ico, "image/x-icon"));
    open();
    // Counts only the requests sent under the icon fetcher's own name. The engine may ask for the
    // same icon as "Quillbox 0.9", and those requests must not disturb the count.
    auto ourFetches = [&] {
        int n = 0;
        for (const auto &r : server.requests())
            if (r.path == QLatin1String("/site.ico") && r.header(QStringLiteral("User-Agent")) == QLatin1String("Tidewell 0.2"))
                ++n;
        return n;
    };
    frame->AddTab(server.url(QStringLiteral("/p1")), false);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !frame->TabIcon(1).isNull(); }, kWaitMs));
    EXPECT_EQ(ourFetches(), 1);
    frame->AddTab(server.url(QStringLiteral("/p2")), false);
    ASSERT_TRUE(qbtest::PumpUntil([&] { return !frame->TabIcon(2).isNull(); }, kWaitMs));
    // Tab 2 has its icon and the count is still 1, so the icon came from the cache.
    EXPECT_EQ(ourFetches(), 1);
    // The file is named after the server's address and not after a page, so /p1 and /p2 share it.
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/favicons/") + TFaviconCache::CacheFileName(server.url())));
}

} // namespace
