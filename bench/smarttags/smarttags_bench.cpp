// The background spelling of the editing control (hunspell en_US) over a 50-page document:
//   SpellingPass50Pages  from "check everything again" to the marks of every block delivered by
//                        the worker (goal: under 1 s; it runs beside the user);
//   LockWhileChecking    how long the main thread waits for the document while the worker is in
//                        the middle of a pass (goal: under 16 ms, one frame: typing never waits
//                        for more than one block's work).
// Run by hand: build/bench/smarttags_bench.
#include "bench/BenchMain.h"
#include "bench/htmledit/BenchHost.h"
#include "htmledit/zpHtmlEdit.h"
#include "htmledit/zpSpellSmartTags.h"
#include "platform/os/Registry.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

// About 3 KB a page; one word in about forty misspelt.
QString document(int pages)
{
    QString body;
    for (int n = 1; body.size() < pages * 3000; ++n) {
        body += QStringLiteral("<h2>Section %1</h2>").arg(n);
        body += QStringLiteral(
            "<p>Reading the <b>news</b> of the day and writing about it: notes, links and more "
            "text to fil the line with words of an ordinary length, so that the paragraph wraps "
            "over a few lines of the page as a real post would, number %1.</p>").arg(n);
        body += QStringLiteral("<ul><li>first item of the list</li><li>second itme</li></ul>");
    }
    return body;
}

struct Setup {
    QTemporaryDir dir;
    BenchHost host;
    std::unique_ptr<TzpHTMLEditBase> edit;

    Setup()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        QDir().mkpath(dir.filePath(QStringLiteral("config")));
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(QStringLiteral("\\SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Spelling\\1033\\Normal"), true);
        reg.WriteString(QStringLiteral("Dictionary"), QStringLiteral("/usr/share/hunspell/en_US.dic"));
        edit = std::make_unique<TzpHTMLEditBase>(&host);
        InstallSpellingSmartTags(*edit, 1033)->Checker.CustomDict = dir.filePath(QStringLiteral("custom.dic"));
        edit->Loaded();
        edit->LoadHtml(document(50), true, false);
        waitForPass();
    }
    // Until a walk that analysed blocks ended uninterrupted.
    void waitForPass()
    {
        while (!edit->SmartTags->Worker->Changed.exchange(false))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

void SpellingPass50Pages(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        s.edit->SmartTags->Worker->ResetProcessed();
        s.waitForPass();
    }
    state.counters["blocks"] = double(s.edit->SmartTags->Worker->AnalysedBlocks.load());
}
BENCHMARK(SpellingPass50Pages)->Unit(benchmark::kMillisecond);

void LockWhileChecking(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        s.edit->SmartTags->Worker->ResetProcessed();
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // the worker is well into it
        state.ResumeTiming();
        {
            TzpDocumentLockGuard lock(s.edit->DocumentLock);
            benchmark::DoNotOptimize(s.edit->GetRootWindow());
        }
        state.PauseTiming();
        s.waitForPass();
        state.ResumeTiming();
    }
}
BENCHMARK(LockWhileChecking)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace

const qbbench::Register benchSetup({
    .app = qbbench::App::Gui,
    .afterRun = [] { setup().edit.reset(); },
});
