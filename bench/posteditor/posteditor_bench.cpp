// The post editor at the sizes a long post reaches:
//   OpenLongPost     a post of about 50 pages (1,000 paragraphs with bold text, links and lists)
//                    loaded into the frame; goal: under 300 ms.
//   SwitchTabs       the same post shown as HTML source and back in the editor; goal: under 300 ms
//                    each way.
//   SavePictures     the pictures of a post with 20 photos of 1600 by 1200 pixels copied into the
//                    blog's folder and shrunk to 600 pixels; goal: under 1 s.
// Run by hand: build/bench/posteditor_bench.
#include "bench/BenchMain.h"
#include "publishing/PostContent.h"
#include "publishing/PublishItem.h"
#include "publishing/ui/PostPictures.h"
#include "publishing/ui/formPublish.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString longPost()
{
    QString html;
    for (int i = 0; i < 1000; ++i) {
        html += QStringLiteral("<p>Paragraph %1 tells of the <b>harbour</b> and the <i>boats</i> that came in "
                               "with the tide, of ropes, sails and a <a href=\"http://example.org/%1\">link</a> "
                               "to the ferry times of the week.</p>")
                    .arg(i);
        if (i % 50 == 0)
            html += QStringLiteral("<ul><li>one</li><li>two</li><li>three</li></ul>");
    }
    return html;
}

void OpenLongPost(benchmark::State &state)
{
    TfrmPublish frame;
    frame.resize(900, 700);
    TPublishItem post;
    post.Title = QStringLiteral("Long");
    post.Content = longPost();
    for (auto _ : state) {
        frame.NewPost(nullptr);
        frame.EditPost(&post);
    }
}
BENCHMARK(OpenLongPost)->Unit(benchmark::kMillisecond);

void SwitchTabs(benchmark::State &state)
{
    TfrmPublish frame;
    frame.resize(900, 700);
    TPublishItem post;
    post.Content = longPost();
    frame.EditPost(&post);
    for (auto _ : state) {
        frame.pcEditor->setCurrentWidget(frame.tabHTML);
        frame.pcEditor->setCurrentWidget(frame.tabPreview);
    }
}
BENCHMARK(SwitchTabs)->Unit(benchmark::kMillisecond);

void SavePictures(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/data/");
    QDir().mkpath(dir.path() + QStringLiteral("/pictures"));
    TPostPictures pictures;
    QString html;
    QImage photo(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    for (int i = 0; i < 20; ++i) {
        const QString path = dir.path() + QStringLiteral("/pictures/photo%1.jpg").arg(i);
        photo.save(path, "JPEG", 90);
        pictures.AddPicked(path);
        html += QStringLiteral("<p><img src=\"") + post_content::FileAddress(path) + QStringLiteral("\"></p>");
    }
    for (auto _ : state) {
        state.PauseTiming();
        QDir(data).removeRecursively();
        state.ResumeTiming();
        benchmark::DoNotOptimize(pictures.PrepareContentForSave(html, data, QStringLiteral("Blog")));
    }
}
BENCHMARK(SavePictures)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

const qbbench::Register benchSetup({.app = qbbench::App::Widgets});
