// Reading HTML into document content and writing it back, against libxml2's HTML parser on the
// same bytes:
//   ParseAndWrite/Editor     1 MB of the markup the editor writes itself (known tags, entities,
//                            comments, images), parsed with the syntax check as a document load
//                            does, and written back as HTML;
//   ParseAndWrite/Foreign    1 MB of a page from elsewhere: a document type, tags the editor
//                            does not know (each one never closed looks ahead to the end of the
//                            input), variables; parsed without the check, written back;
//   Libxml2/Editor, /Foreign htmlReadMemory and htmlDocDumpMemory over the same bytes: the
//                            reference of this machine.
// Each reports the input's bytes per second. Run by hand: build/bench/htmldoc_bench.
#include "htmldoc/zpHtmlParser.h"

#include <QBuffer>
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

namespace {

constexpr int TargetBytes = 1024 * 1024;

QByteArray editorDocument()
{
    static const QByteArray html = [] {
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
    }();
    return html;
}

QByteArray foreignDocument()
{
    static const QByteArray html = [] {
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
                body += "<hr>\n"; // never closed: looks ahead to the end
            body += "</div>\n";
        }
        return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Foreign</title>"
               "</head><body>\n" + body + "</body></html>\n";
    }();
    return html;
}

struct Variables {
    void answer(void *, const QString &name, QString &value)
    {
        if (name == QLatin1String("DATE"))
            value = QStringLiteral("2024-01-01");
    }
};

void ParseAndWrite(benchmark::State &state, const QByteArray &html, bool check)
{
    Variables variables;
    for (auto _ : state) {
        QBuffer stream;
        stream.setData(html);
        stream.open(QIODevice::ReadOnly);
        TzpHtmlParser parser(QStringLiteral("<!-- EDITING POSITION -->"));
        parser.OnParseDocumentRuntimeVariable =
            TParseDocumentRuntimeVariableEvent::Of<&Variables::answer>(&variables);
        std::unique_ptr<TzpDataChunk> chunk = parser.Parse(stream, check);
        const QByteArray written =
            chunk->GetHtml(nullptr, nullptr, nullptr, QString(), false).toUtf8();
        benchmark::DoNotOptimize(written.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * html.size());
}

void Libxml2(benchmark::State &state, const QByteArray &html)
{
    for (auto _ : state) {
        htmlDocPtr doc = htmlReadMemory(html.constData(), int(html.size()), nullptr, "UTF-8",
                                        HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
        xmlChar *out = nullptr;
        int size = 0;
        htmlDocDumpMemory(doc, &out, &size);
        benchmark::DoNotOptimize(size);
        xmlFree(out);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * html.size());
}

} // namespace

BENCHMARK_CAPTURE(ParseAndWrite, Editor, editorDocument(), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseAndWrite, Foreign, foreignDocument(), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libxml2, Editor, editorDocument())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libxml2, Foreign, foreignDocument())->Unit(benchmark::kMillisecond);
