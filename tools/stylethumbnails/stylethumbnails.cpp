// Draws the preview picture of every style of every family in a styles folder: a page of four
// sample articles made with the style's own sheet, shown by the browser engine at 800 x 600 and
// scaled to 200 x 150, written to the folder's "thumbnails/" under the name the family file gives.
// Also writes "unavailable.jpg", the picture shown for a style whose preview is missing.
//
// Usage: stylethumbnails <styles folder>
#include "core/model/qxBaseSource.h"
#include "platform/web/engine/WebEngineView.h"
#include "reader/MarloSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <QXmlStreamReader>

#include <cstdio>
#include <unistd.h>

namespace {

// For each family file main collects pairs of sheet and picture name, samplePage turns the made-up
// feed and articles into HTML, and drawPage shows that in the one view shared by all styles and
// grabs the image. A family or style that fails is reported and counted, and the loop goes on with
// the next; the count decides the exit status. The environment variables and application attribute
// are set before the application object is built, because Qt reads them at start-up.
TqxBlogSource sampleFeed()
{
    TqxBlogSource source;
    source.ID = 1;
    source.title = QStringLiteral("Harbour News");
    source.url = QStringLiteral("http://harbour.example/rss");
    source.domainname = QStringLiteral("harbour.example");
    source.language = QStringLiteral("en");
    source.categoryname = QStringLiteral("Town");
    return source;
}

QList<TBlogItem> sampleArticles()
{
    const char *const titles[] = {"Quiet streets return to the old town", "Markets and prices: what changed this week",
                                  "A short guide to winter gardens", "Rail line reopens after repairs"};
    QList<TBlogItem> items;
    int n = 0;
    for (const char *title : titles) {
        TBlogItem item;
        item.id = ++n;
        // Matches the ID that sampleFeed gives its source.
        item.sourceID = 1;
        item.title = QString::fromLatin1(title);
        // n is already raised here, so articles 1 and 3 get the first author and 2 and 4 the
        // second.
        item.author = n % 2 ? QStringLiteral("Ann Reed") : QStringLiteral("Tom Hale");
        item.description = QStringLiteral("The council met on Tuesday to talk about the harbour, the market square "
                                          "and the bridge. Traders asked about rents and parking on weekdays.");
        item.htmldescription = QStringLiteral("<p>The council met on Tuesday to talk about the <b>harbour</b>, the "
                                              "market square and the bridge.</p><p>Traders asked about rents and "
                                              "parking on weekdays, and the answer came later.</p>");
        item.url = QStringLiteral("http://harbour.example/%1").arg(n);
        // The number becomes the last digit of the day: article 1 is dated 2026-12-11 and article
        // 4 2026-12-14. A tenth article would make the date invalid.
        item.dateadded = QStringLiteral("2026-12-1%1 10:00:00").arg(n);
        item.published = item.dateadded;
        // Gives 75, 60, 45 and 30, so the page shows a spread of scores.
        item.score = 90 - n * 15;
        item.words = 40;
        items << item;
    }
    return items;
}

// The page as the article list would show it with this sheet.
QString samplePage(const QString &sheet, const QString &dataFolder)
{
    // One builder makes the whole page, in the order BeginPage, an AddItem per article, EndPage.
    // The pieces are gathered as lines and joined before RenderPage makes the final page of them.
    TMarloSupport builder;
    builder.SetDataFolder(dataFolder);
    QStringList lines = builder.BeginPage(100, QStringLiteral("Liberation Sans"), sheet);
    const TqxBlogSource source = sampleFeed();
    // A single-view style shows one article; the others a list of them.
    QList<TBlogItem> items = sampleArticles();
    if (QFileInfo(sheet).fileName().startsWith(QLatin1String("singleview")))
        items = items.mid(0, 1);
    for (TBlogItem &item : items)
        lines << builder.AddItem(item, &source);
    lines << builder.EndPage();
    return TMarloSupport::RenderPage(lines.join(u'\n'), 100, QStringLiteral("Liberation Sans"), dataFolder);
}

// Returns false when the page is still loading after three seconds or the grab gives no image. The
// grab is made in both cases, so picture may be filled even on false.
bool drawPage(plat::IWebView &view, const QString &html, QImage &picture)
{
    bool loaded = false;
    view.showPage(html);
    QElapsedTimer clock;
    clock.start();
    // Loading finished and a few frames drawn.
    while (clock.elapsed() < 3000) {
        // No app.exec() runs in this tool, so events are delivered only by this call; without it
        // the page could not load.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The 1.5 second minimum also keeps an idle state read just after showPage from passing as
        // a finished load. A page done after 400 ms is taken soon after 1500 ms, one done after
        // 2000 ms almost at once.
        if (!view.isLoading() && clock.elapsed() > 1500) {
            loaded = true;
            break;
        }
    }
    picture = view.grabPage();
    return loaded && !picture.isNull();
}

void writeUnavailable(const QString &folder)
{
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(QColor(0xE8, 0xE8, 0xE8));
    QPainter painter(&image);
    painter.setPen(QColor(0x70, 0x70, 0x70));
    // A one-pixel outline reaches one pixel beyond the given width and height, so 199 and 149 put
    // it on the last column and row of the 200 x 150 image.
    painter.drawRect(0, 0, 199, 149);
    QFont font(QStringLiteral("Liberation Sans"), 11);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("No preview"));
    // Painting ends before the image is read for saving.
    painter.end();
    image.save(folder + QStringLiteral("unavailable.jpg"), "JPG", 85);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: stylethumbnails <styles folder>\n");
        return 2;
    }
    // A platform chosen by the caller is kept; otherwise no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // Chromium refuses to start as root with its sandbox on; the pages drawn here are our own.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    plat::RegisterWebSchemes();
    // Takes effect only when set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    plat::InitWebEngine(QStringLiteral("Quillbox"));

    // absolutePath drops a trailing slash, so "styles" and "styles/" both end in exactly one, and
    // file names can be appended directly.
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
    const QString thumbnails = folder + QStringLiteral("thumbnails/");
    QDir().mkpath(thumbnails);
    // Serves as the page builder's data folder for the whole run and is deleted when main returns.
    QTemporaryDir data;
    plat::WebEngineViewFactory factory;
    // Declared before the view, so the view is destroyed while the window it was created with
    // still exists.
    QWidget window;
    window.resize(800, 600);
    std::unique_ptr<plat::IWebView> view = factory.create(&window);
    view->widget()->resize(800, 600);
    window.show();

    int failures = 0;
    for (const QString &family : QDir(folder).entryList({QStringLiteral("style_*.xml")}, QDir::Files, QDir::Name)) {
        QFile file(folder + family);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot be read\n", qPrintable(family));
            ++failures;
            continue;
        }
        // Each style's sheet ("filename") and picture ("thumbnail").
        QList<QPair<QString, QString>> styles;
        QXmlStreamReader xml(&file);
        QString sheet, picture;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("style")) {
                // Both names are cleared at each opening tag, so a style that lacks a thumbnail
                // cannot inherit the one of the style before it.
                sheet.clear();
                picture.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("filename")) {
                // readElementText reads on to the closing tag. A child element inside would raise
                // a reader error, which rejects the family below.
                sheet = xml.readElementText().trimmed();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("thumbnail")) {
                picture = xml.readElementText().trimmed();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("style") && !sheet.isEmpty() &&
                       !picture.isEmpty()) {
                // The pair is stored at the closing tag, so the two elements may come in either
                // order. A style lacking one of them is passed over without counting as a failure.
                styles.append({sheet, picture});
            }
        }
        // The reader reports an error only once it reaches it, so styles collected before that
        // point are dropped too: a file cut off after its third style draws none.
        if (xml.hasError()) {
            std::fprintf(stderr, "%s: does not parse\n", qPrintable(family));
            ++failures;
            continue;
        }
        for (const auto &[sheetFile, pictureFile] : styles) {
            const QString html = samplePage(folder + sheetFile, data.path() + u'/');
            QImage image;
            // The view is not touched for an empty page, so the previous style's picture cannot be
            // saved under this name.
            if (html.isEmpty() || !drawPage(*view, html, image)) {
                std::fprintf(stderr, "%s: not drawn\n", qPrintable(sheetFile));
                ++failures;
                continue;
            }
            // 800 x 600 and 200 x 150 are both 4:3, so keeping the aspect ratio still fills the
            // full size.
            const QImage small = image.scaled(200, 150, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // The format is named outright, so the data is PNG whatever extension the family file
            // gives the picture.
            if (!small.save(thumbnails + pictureFile, "PNG")) {
                std::fprintf(stderr, "%s: not written\n", qPrintable(pictureFile));
                ++failures;
                continue;
            }
            std::printf("%s -> thumbnails/%s\n", qPrintable(sheetFile), qPrintable(pictureFile));
        }
    }
    writeUnavailable(thumbnails);
    return failures == 0 ? 0 : 1;
}
