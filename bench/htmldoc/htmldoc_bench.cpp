// Reading HTML into document content and writing it back, against libxml2's HTML parser with a
// serialisation of its tree, on the same bytes:
//   Editor     1 MB of the markup the editor writes itself (known tags, entities, comments,
//              images), parsed with the syntax check as a document load does, written back;
//   Foreign    1 MB of a page from elsewhere (a document type, tags the editor does not know,
//              fonts, variables) made editor markup by the importer, then parsed and written back
//              as the editor loads foreign HTML;
//   Libxml2    htmlReadMemory and htmlDocDumpMemory over the same bytes: the reference.
// Warm/... runs many documents in one process (the steady state); Cold/... runs the first
// document of a fresh process (this program started again for each repetition, doing only that),
// timed by that process's CPU time, so the cost of first use (tables, statics, memory the process
// has not touched yet) shows. All times are CPU times: compare Warm/Editor with Warm/Libxml2Editor (the goal
// is 50 % of libxml2's speed or more) and Cold/Editor with Warm/Editor (the goal is 3x or less).
// Each Cold/... shows that ratio to its Warm/... of the same run (vs_warm, when both ran) and the
// page faults of the first document (faults).
// Run by hand: build/bench/htmldoc_bench.
#include "bench/BenchMain.h"
#include "htmldoc/zpHtmlImporter.h"
#include "htmldoc/zpHtmlParser.h"

#include <QBuffer>
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int TargetBytes = 1024 * 1024;

QByteArray editorDocument()
{
    QByteArray body;
    int n = 0;
    while (body.size() < TargetBytes - 200) {
        ++n;
        body += "<h2>Section " + QByteArray::number(n) + "</h2>\n";
        body += "<p class=\"lead\">Reading the <b>news</b> of the day &amp; writing about it: "
                "<i>caf&eacute;</i> notes, <a href=\"http://example.com/" +
                QByteArray::number(n) + "\">a link</a>&nbsp;and more text to fill the line "
                "with words of an ordinary length.<br />Second line &lt;here&gt;.</p>\n";
        body += "<ul><li>first <span style=\"color:red\">item</span></li><li>second "
                "&quot;item&quot;</li></ul>\n";
        if (n % 5 == 0)
            body += "<table border=\"1\"><tr><td>cell <strong>one</strong></td><td>cell two "
                    "<img src=\"pic.png\" width=\"20\" height=\"20\" /></td></tr></table>\n";
        if (n % 7 == 0)
            body += "<blockquote><p>Quoted text <em>with emphasis</em>.<!-- a note --></p>"
                    "</blockquote>\n";
    }
    return "<html><head><title>Bench</title></head><body>\n" + body + "</body></html>\n";
}

QByteArray foreignDocument()
{
    QByteArray body;
    int n = 0;
    while (body.size() < TargetBytes - 300) {
        ++n;
        body += "<div class=\"post\"><h3>Entry " + QByteArray::number(n) + "</h3>\n";
        body += "<p>Posted by <font color=\"#336699\" face=\"Verdana\">someone</font> &mdash; "
                "%DATE% &hellip; <sup>" + QByteArray::number(n) + "</sup> text with "
                "<code>code</code> and a 50% share of <tt>words</tt>.</p>\n";
        body += "<table><tbody><tr><td>a</td><td>b</td></tr></tbody></table>\n";
        if (n % 100 == 0)
            body += "<hr>\n";
        body += "</div>\n";
    }
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Foreign</title>"
           "</head><body>\n" + body + "</body></html>\n";
}

const QByteArray &editorBytes()
{
    static const QByteArray bytes = editorDocument();
    return bytes;
}

const QByteArray &foreignBytes()
{
    static const QByteArray bytes = foreignDocument();
    return bytes;
}

struct Variables {
    void answer(void *, const QString &name, QString &value)
    {
        if (name == QLatin1String("DATE"))
            value = QStringLiteral("2024-01-01");
    }
};

enum Kind { Editor, Foreign, Libxml2Editor, Libxml2Foreign };

int64_t parseAndWrite(const QByteArray &html, bool check, bool import)
{
    Variables variables;
    QBuffer stream;
    if (import) {
        TzpHtmlImporter importer;
        stream.setData(importer.Import(QString::fromUtf8(html), true).toUtf8());
    } else {
        stream.setData(html);
    }
    stream.open(QIODevice::ReadOnly);
    TzpHtmlParser parser(QStringLiteral("<!-- EDITING POSITION -->"));
    parser.OnParseDocumentRuntimeVariable = TParseDocumentRuntimeVariableEvent::Of<&Variables::answer>(&variables);
    std::unique_ptr<TzpDataChunk> chunk = parser.Parse(stream, check);
    return chunk->GetHtml(nullptr, nullptr, nullptr, QString(), false).toUtf8().size();
}

int64_t libxml2(const QByteArray &html)
{
    htmlDocPtr doc = htmlReadMemory(html.constData(), int(html.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    xmlChar *out = nullptr;
    int size = 0;
    htmlDocDumpMemory(doc, &out, &size);
    xmlFree(out);
    xmlFreeDoc(doc);
    return size;
}

int64_t run(Kind kind)
{
    switch (kind) {
    case Editor:
        return parseAndWrite(editorBytes(), true, false);
    case Foreign:
        return parseAndWrite(foreignBytes(), false, true);
    case Libxml2Editor:
        return libxml2(editorBytes());
    case Libxml2Foreign:
        return libxml2(foreignBytes());
    }
    return 0;
}

const QByteArray &input(Kind kind)
{
    return kind == Editor || kind == Libxml2Editor ? editorBytes() : foreignBytes();
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU seconds of a warm document of each kind, from the last Warm run.
double warmSeconds[4] = {};

void Warm(benchmark::State &state, Kind kind)
{
    run(kind); // the first document is the cold case's business
    const double start = cpuSeconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(run(kind));
    warmSeconds[kind] = (cpuSeconds() - start) / double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * input(kind).size());
}

long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The first document of a process: this program, started again with QB_HTMLDOC_COLD set to the
// kind, does that document only and writes its CPU time and page faults to its output.
int coldChild(const char *kind)
{
    const Kind k = Kind(std::atoi(kind));
    input(k); // the test document itself is no part of the cost
    const long faults = pageFaults();
    const double start = cpuSeconds();
    benchmark::DoNotOptimize(run(k));
    const double seconds = cpuSeconds() - start;
    std::printf("%.9f %ld\n", seconds, pageFaults() - faults);
    return 0;
}

void Cold(benchmark::State &state, Kind kind)
{
    double seconds = 0;
    double faults = 0;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            const QByteArray value = QByteArray::number(int(kind));
            setenv("QB_HTMLDOC_COLD", value.constData(), 1);
            execl("/proc/self/exe", "htmldoc_bench", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char text[64] = {};
        const ssize_t got = read(fds[0], text, sizeof text - 1);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        double time = 0;
        long childFaults = 0;
        std::sscanf(text, "%lf %ld", &time, &childFaults);
        state.SetIterationTime(time);
        seconds += time;
        faults += double(childFaults);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * input(kind).size());
    const double n = double(state.iterations());
    state.counters["faults"] = faults / n;
    if (warmSeconds[kind] > 0)
        state.counters["vs_warm"] = seconds / n / warmSeconds[kind];
}

} // namespace

BENCHMARK_CAPTURE(Warm, Editor, Editor)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Warm, Libxml2Editor, Libxml2Editor)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Warm, Foreign, Foreign)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Warm, Libxml2Foreign, Libxml2Foreign)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cold, Editor, Editor)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cold, Libxml2Editor, Libxml2Editor)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cold, Foreign, Foreign)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cold, Libxml2Foreign, Libxml2Foreign)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

const qbbench::Register benchSetup({
    .beforeApplication = [](int, char **) {
        if (const char *kind = std::getenv("QB_HTMLDOC_COLD"))
            return coldChild(kind);
        return -1;
    },
});
