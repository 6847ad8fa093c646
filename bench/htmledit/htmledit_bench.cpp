// The editing control on the real (QPainter) canvas:
//   Load1MB          LoadHtml of 1 MB of editor markup: parse, document, layout (goal: under 1 s);
//   Layout50Pages    the whole layout of a 50-page document built again (goal: under 200 ms);
//   Keystroke50Pages one typed character in a 50-page document, from the key to the repainted
//                    window with the caret in place (goal: under 16 ms, one frame);
//   TypeAndBackspace50Pages a typed character and Backspace in a 50-page document, each laid
//                    out (the caret's block alone) and the window repainted; Backspace takes
//                    its undo snapshot of the whole document;
//   TableTab50Pages  Tab to the next cell and Shift+Tab back in a table of a 50-page document,
//                    the table alone laid out again, with the repaint;
//   ListEnter50Pages Enter at the end of a list item, Enter in the new empty item (the list
//                    ends) and Backspace (the paragraph joins the item again) in a 50-page
//                    document, each with its undo snapshot, relayout and repaint;
//   the counters "rss_kb" and "heap_kb" give the memory a loaded 1 MB document takes: the
//                    resident set's growth in the first load, and the heap in use after the
//                    load less before it.
// Run by hand: build/bench/htmledit_bench.
#include "bench/BenchMain.h"
#include "bench/htmledit/BenchHost.h"
#include "htmledit/zpHtmlEdit.h"

#include <QFile>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

namespace {

// About 3 KB per page: headings, paragraphs with inline formatting, lists, now and then a table.
QString document(int bytes)
{
    QString body;
    int n = 0;
    while (body.size() < bytes) {
        ++n;
        body += QStringLiteral("<h2>Section %1</h2>").arg(n);
        body += QStringLiteral(
            "<p>Reading the <b>news</b> of the day &amp; writing about it: <i>caf&eacute;</i> "
            "notes, <a href=\"http://example.com/%1\">a link</a> and more text to fill the line "
            "with words of an ordinary length, so that the paragraph wraps over a few lines of "
            "the page as a real post would.</p>").arg(n);
        body += QStringLiteral("<ul><li>first <span style=\"color:red\">item</span></li>"
                               "<li>second item</li></ul>");
        if (n % 5 == 0)
            body += QStringLiteral("<table><tr><td>cell one</td><td>cell two</td></tr></table>");
    }
    return body;
}

long rssKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void Load1MB(benchmark::State &state)
{
    BenchHost host;
    const QString html = document(1024 * 1024);
    long before = 0, after = 0;
    size_t heapBefore = 0, heapAfter = 0;
    bool first = true;
    for (auto _ : state) {
        TzpHTMLEditBase edit(&host);
        edit.Loaded();
        // Later loads reuse the pages the first one took: the resident set grows only once.
        if (first)
            before = rssKb();
        heapBefore = mallinfo2().uordblks;
        edit.LoadHtml(html, true, false);
        heapAfter = mallinfo2().uordblks;
        if (first)
            after = rssKb();
        first = false;
        benchmark::DoNotOptimize(edit.GetRootWindow());
    }
    state.counters["rss_kb"] = double(after - before);
    state.counters["heap_kb"] = double(heapAfter - heapBefore) / 1024.0;
    state.counters["bytes"] = double(html.size());
}
BENCHMARK(Load1MB)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int PageBytes = 3000;

void Layout50Pages(benchmark::State &state)
{
    BenchHost host;
    TzpHTMLEditBase edit(&host);
    edit.Loaded();
    edit.LoadHtml(document(50 * PageBytes), true, false);
    for (auto _ : state)
        edit.RebuildLayout(true, false, nullptr);
    state.counters["lines"] = double(edit.TextNodes().size());
}
BENCHMARK(Layout50Pages)->Unit(benchmark::kMillisecond);

void Keystroke50Pages(benchmark::State &state)
{
    BenchHost host;
    TzpHTMLEditBase edit(&host);
    edit.Loaded();
    edit.LoadHtml(document(50 * PageBytes), true, false);
    QImage window(800, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        edit.InsertTextAtCaret(QStringLiteral("x"));
        edit.PaintDocument(window);
    }
}
BENCHMARK(Keystroke50Pages)->Unit(benchmark::kMillisecond);

void TypeAndBackspace50Pages(benchmark::State &state)
{
    BenchHost host;
    TzpHTMLEditBase edit(&host);
    edit.Loaded();
    edit.LoadHtml(document(50 * PageBytes), true, false);
    QImage window(800, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        edit.InsertTextAtCaret(QStringLiteral("x"));
        edit.KeyDown(8, 0);
        edit.PaintDocument(window);
    }
}
BENCHMARK(TypeAndBackspace50Pages)->Unit(benchmark::kMillisecond);

void TableTab50Pages(benchmark::State &state)
{
    BenchHost host;
    TzpHTMLEditBase edit(&host);
    edit.Loaded();
    // The caret in the first cell of a table in the middle of the document.
    QString html = document(25 * PageBytes) +
                   QStringLiteral("<table><tr><td>%1one</td><td>two</td></tr></table>")
                       .arg(edit.CodeGenerator.EditingPositionComment) +
                   document(25 * PageBytes);
    edit.LoadHtml(html, true, false);
    QImage window(800, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        edit.KeyDown(9, 0);
        edit.KeyDown(9, scShift);
        edit.PaintDocument(window);
    }
}
BENCHMARK(TableTab50Pages)->Unit(benchmark::kMillisecond);

void ListEnter50Pages(benchmark::State &state)
{
    BenchHost host;
    TzpHTMLEditBase edit(&host);
    edit.Loaded();
    QString html = document(25 * PageBytes) +
                   QStringLiteral("<ul><li>one</li><li>two%1</li></ul>")
                       .arg(edit.CodeGenerator.EditingPositionComment) +
                   document(25 * PageBytes);
    edit.LoadHtml(html, true, false);
    QImage window(800, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        edit.KeyDown(13, 0);
        edit.KeyDown(13, 0);
        edit.KeyDown(8, 0);
        edit.PaintDocument(window);
    }
}
BENCHMARK(ListEnter50Pages)->Unit(benchmark::kMillisecond);

} // namespace

const qbbench::Register benchSetup({.app = qbbench::App::Gui});
