// The browser over the engine (Chromium), offscreen:
//   BuiltPageShown  a page built by the program shown in the first tab, until it finished loading;
//   TabOpened       a new tab on a built page, until it finished loading;
//   TenTabs         ten tabs on a page of some 40 KB; reports the resident memory of the program and
//                   its engine processes (rss_mb) with the ten tabs open.
// Run by hand: QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu QT_QPA_PLATFORM=offscreen build/bench/web_bench
// (as root add QTWEBENGINE_DISABLE_SANDBOX=1).
#include "bench/BenchMain.h"
#include "platform/web/engine/WebEngineView.h"
#include "reader/ui/cmBrowser2.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

QString articlePage(int paragraphs)
{
    QString html = QStringLiteral("<html><head><title>Built page</title></head><body><h1>Article</h1>");
    for (int i = 0; i < paragraphs; ++i)
        html += QStringLiteral("<p>Paragraph %1: high water at the harbour mouth comes fifty minutes later each "
                               "day, and the spring tides lift the boats over the bar by noon.</p>")
                    .arg(i);
    return html + QStringLiteral("</body></html>");
}

bool waitLoaded(plat::IWebView *view, bool &done)
{
    QDeadlineTimer deadline(30000);
    QTimer tick; // wakes the loop to look at the deadline
    tick.start(20);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done;
}

// Resident memory of this process and every process below it, in MB.
double residentMb()
{
    auto rssOf = [](const QString &pid) {
        QFile f(QStringLiteral("/proc/%1/status").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return 0.0;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        return 0.0;
    };
    const QString self = QString::number(QCoreApplication::applicationPid());
    double total = rssOf(self);
    // Children, grandchildren...: the engine's zygote and renderers.
    QStringList parents{self};
    for (int depth = 0; depth < 4; ++depth) {
        QStringList next;
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && parents.contains(QString::fromLatin1(fields[1]))) {
                total += rssOf(pid);
                next << pid;
            }
        }
        parents = next;
    }
    return total;
}

void BuiltPageShown(benchmark::State &state)
{
    plat::WebEngineViewFactory factory;
    TqxBrowser frame(factory);
    frame.resize(1000, 700);
    frame.show();
    plat::IWebView *view = frame.GetMainBrowser();
    const QString html = articlePage(200);
    for (auto _ : state) {
        bool done = false;
        auto c = QObject::connect(view, &plat::IWebView::loadFinished, [&](bool) { done = true; });
        view->showPage(html);
        if (!waitLoaded(view, done))
            state.SkipWithError("page did not load");
        QObject::disconnect(c);
    }
}
BENCHMARK(BuiltPageShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void TabOpened(benchmark::State &state)
{
    plat::WebEngineViewFactory factory;
    TqxBrowser frame(factory);
    frame.resize(1000, 700);
    frame.show();
    const QString html = articlePage(50);
    for (auto _ : state) {
        plat::IWebView *view = frame.AddTab(QStringLiteral("about:blank"), false);
        bool done = false;
        auto c = QObject::connect(view, &plat::IWebView::loadFinished, [&](bool) { done = true; });
        waitLoaded(view, done); // about:blank
        done = false;
        view->showPage(html);
        if (!waitLoaded(view, done))
            state.SkipWithError("page did not load");
        QObject::disconnect(c);
    }
}
BENCHMARK(TabOpened)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void TenTabs(benchmark::State &state)
{
    for (auto _ : state) {
        plat::WebEngineViewFactory factory;
        TqxBrowser frame(factory);
        frame.resize(1000, 700);
        frame.show();
        const QString html = articlePage(250);
        for (int i = 0; i < 10; ++i) {
            plat::IWebView *view = frame.AddTab(QStringLiteral("about:blank"), false);
            bool done = false;
            auto c = QObject::connect(view, &plat::IWebView::loadFinished, [&](bool) { done = true; });
            waitLoaded(view, done);
            done = false;
            view->showPage(html);
            waitLoaded(view, done);
            QObject::disconnect(c);
        }
        state.counters["rss_mb"] = residentMb();
    }
}
BENCHMARK(TenTabs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

const qbbench::Register benchSetup({
    .app = qbbench::App::Widgets,
    .beforeApplication = [](int, char **) {
        plat::RegisterWebSchemes();
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return -1;
    },
    .afterApplication = [] { plat::InitWebEngine(QStringLiteral("Quillbox 0.9")); },
});
