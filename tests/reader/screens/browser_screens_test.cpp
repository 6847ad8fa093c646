// Pictures of the browser area with two tabs, the link preview window and the message history
// page, rendered by the engine offscreen at a fixed size with the Liberation fonts.
#include "platform/web/engine/WebEngineView.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formPreviewBrowser.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The constant exists only to run this code while globals are initialised, before main. Qt needs
// custom URL schemes registered and OpenGL context sharing switched on before the application
// object is created; a test body would be too late.
const bool kSchemes = [] {
    plat::RegisterWebSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Creates the folder if it is missing, because QImage::save does not, and returns the path with a
// closing slash so that a file name can be appended.
QString screensDir()
{
    QDir().mkpath(QStringLiteral(QB_SCREENS_DIR));
    return QStringLiteral(QB_SCREENS_DIR "/");
}

// The engine paints a moment after it reports the load.
void settle(int ms = 800)
{
    // The condition never holds, so the full time passes while events are still handled. A plain
    // sleep would block the painting it waits for.
    qbtest::PumpUntil([] { return false; }, ms);
}

// Catches a page that was never painted. It samples every seventh pixel in both directions and
// compares it with the centre pixel. An image of 700 by 480 gives 100 x 69 = 6900 samples, so more
// than 6762 equal ones count as one colour.
bool mostlyOneColour(const QImage &image)
{
    const QRgb first = image.pixel(image.width() / 2, image.height() / 2);
    int same = 0, total = 0;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7, ++total)
            same += image.pixel(x, y) == first;
    return same > total * 98 / 100;
}

// The views made in a test body are destroyed before these members, so the factory, server and
// data folder outlast them.
struct ScreensTest : ::testing::Test {
    plat::WebEngineViewFactory factory;
    qbtest::HttpTestServer server;
    QTemporaryDir data;
    void SetUp() override
    {
        plat::InitWebEngine(QStringLiteral("Quillbox 0.9"));
        // A fixed font keeps the text widths, and so the pictures, independent of the desktop's
        // settings.
        QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
        const QByteArray article =
            "<!DOCTYPE html><html><head><meta charset=utf-8><title>Tide tables for the coast</title>"
            "<style>body{font-family:'Liberation Serif';margin:24px;color:#222} h1{font-family:'Liberation Sans';"
            "color:#2f4f6f} p{line-height:1.4}</style></head><body><h1>Tide tables for the coast</h1>"
            "<p>High water at the harbour mouth comes fifty minutes later each day. The spring tides of this "
            "week lift the boats over the bar by noon; the neap tides next week keep the channel shallow.</p>"
            "<p><a href='/other'>Other page</a> &middot; <a href='/feed.xml'>Feed</a></p></body></html>";
        server.serve(QStringLiteral("/tides"), qbtest::HttpResponse::ok(article, "text/html"));
        server.serve(QStringLiteral("/other"),
                     qbtest::HttpResponse::ok("<!DOCTYPE html><html><head><title>Harbour news</title></head>"
                                              "<body style='font-family:Liberation Sans;margin:24px'>"
                                              "<h2>Harbour news</h2><p>The ferry runs again.</p></body></html>",
                                              "text/html"));
        server.start();
    }
};

TEST_F(ScreensTest, BrowserAreaWithTwoTabs)
{
    TfrmBrowser area(factory);
    area.SetDataFolder(data.path() + QLatin1Char('/'));
    area.resize(900, 560);
    area.show();
    area.brwsrMessage->SetInfoPanelText(QStringLiteral("Signed in as <b>bob</b> &middot; <a href=\"crowdlist_\">Friends</a>"));
    area.brwsrMessage->SetInfoPanelVisible(true);
    area.brwsrMessage->GetMainBrowser()->showPage(QStringLiteral(
        "<html><head><title>Articles</title></head><body style='font-family:Liberation Sans;margin:20px'>"
        "<h2>Articles</h2><p>Start page of the first tab.</p></body></html>"));
    // Both pointers are kept because the wait below asks each view for its title.
    plat::IWebView *other = area.brwsrMessage->AddTab(server.url(QStringLiteral("/other")), true);
    plat::IWebView *tides = area.brwsrMessage->AddTab(server.url(QStringLiteral("/tides")), false);
    // The two pages may finish in either order, so the wait ends only when both titles have
    // arrived.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return tides->title() == QLatin1String("Tide tables for the coast") &&
                                               other->title() == QLatin1String("Harbour news"); }));
    settle();
    const QImage shot = area.grab().toImage();
    ASSERT_TRUE(shot.save(screensDir() + QStringLiteral("frmBrowser.png")));
    EXPECT_FALSE(mostlyOneColour(shot));
    // Index 2 is the tab added last, after the start page and the harbour news. The title has 25
    // characters; the caption keeps the first 20, adds three dots and puts a blank at each end.
    EXPECT_EQ(area.brwsrMessage->TabCaption(2), QStringLiteral(" Tide tables for the ... "));
}

TEST_F(ScreensTest, PreviewWindow)
{
    TfrmPreviewBrowser preview(factory, nullptr);
    preview.resize(420, 320);
    preview.SetVirtualWidth(800);
    preview.show();
    preview.ShowUrl(server.url(QStringLiteral("/tides")), QStringLiteral("Tide tables"), false);
    // An idle view would also pass as not loading, so the wait also demands that the server was
    // asked and that the view ended on an address of the program's own scheme.
    ASSERT_TRUE(qbtest::PumpUntil([&] {
        return server.requestCount() > 0 && !preview.browser()->isLoading() &&
               preview.browser()->url().startsWith(QLatin1String("quillbox:"));
    }));
    settle(1500);
    const QImage shot = preview.grab().toImage();
    ASSERT_TRUE(shot.save(screensDir() + QStringLiteral("frmPreviewBrowser.png")));
    EXPECT_FALSE(mostlyOneColour(shot));
}

TEST_F(ScreensTest, MessageHistoryPage)
{
    TfrmBrowser area(factory);
    area.SetDataFolder(data.path() + QLatin1Char('/'));
    area.SetProgramFolder(QStringLiteral(QB_SOURCE_DIR "/data/browser/"));
    // The data folder starts empty and QFile::copy does not create folders, so styles is made
    // first. The stylesheet is in place before the history is shown.
    QDir(data.path()).mkpath(QStringLiteral("styles"));
    QFile::copy(QStringLiteral(QB_SOURCE_DIR "/data/browser/messagehistory.xsl"),
                data.path() + QStringLiteral("/styles/messagehistory.xsl"));
    area.resize(700, 480);
    area.show();
    // The second message contains markup on purpose: the picture should show the tags as written,
    // not bold text.
    TqxMessages messages = {
        {QStringLiteral("bob@chat.example"), QStringLiteral("alice@chat.example/home"), QStringLiteral("Ferry"),
         QStringLiteral("Is the ferry running today?"), 46000.40},
        {QStringLiteral("alice@chat.example"), QStringLiteral("bob@chat.example/work"), QString(),
         QStringLiteral("Yes, from ten o'clock. <b>Tags</b> stay text."), 46000.41},
        {QStringLiteral("bob@chat.example"), QStringLiteral("alice@chat.example/home"), QString(),
         QStringLiteral("Thanks!"), 46000.42},
    };
    area.ShowMessageHistory(messages);
    plat::IWebView *main = area.brwsrMessage->GetMainBrowser();
    // The title tells that the history page has replaced whatever the main browser held before;
    // settle then leaves time for it to be painted.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return main->title() == QLatin1String("Message history"); }));
    settle();
    const QImage shot = area.grab().toImage();
    ASSERT_TRUE(shot.save(screensDir() + QStringLiteral("messagehistory.png")));
    EXPECT_FALSE(mostlyOneColour(shot));
}

} // namespace
