// The vocabulary viewer over a base of 20,000 concepts: from opening the viewer to a painted grid,
// and a header press that sorts every row. Goal: under 300 ms to a painted grid.
// Run: build/bench/vocabulary_bench (offscreen by itself).
#include "bench/BenchMain.h"
#include "feeds/VocaBase.h"
#include "platform/ui/Prompter.h"
#include "reader/ui/formVocaBaseViewer.h"
#include "reader/ui/qxSortGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Concepts = 20000;

TVocaBase &base()
{
    static QTemporaryDir dir;
    static std::unique_ptr<TVocaBase> b;
    if (!b) {
        b = std::make_unique<TVocaBase>(dir.filePath(QStringLiteral("vocabase.txt")));
        for (int i = 0; i < Concepts; ++i) {
            TConcept c;
            // Distinct words of letters only, so that no stem merges two of them.
            QString word;
            for (int n = i + 1; n > 0; n /= 26)
                word += QChar(u'a' + n % 26);
            c.Concept = QStringLiteral("word") + word + QStringLiteral("zz");
            c.Frequency = 2 + i % 50;
            c.Weight = (i * 37) % 500 + 0.25;
            b->AddConcept(c, 0, 0);
        }
    }
    return *b;
}

void BM_ViewerToAPaintedGrid(benchmark::State &state)
{
    TVocaBase &b = base();
    int rows = 0;
    for (auto _ : state) {
        TfrmVocaBaseViewer viewer;
        viewer.SetVocaBase(&b);
        viewer.show();
        viewer.stgVocaBase->viewport()->repaint();
        QCoreApplication::processEvents();
        rows = viewer.stgVocaBase->RowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ViewerToAPaintedGrid)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HeaderSortOfAllRows(benchmark::State &state)
{
    TfrmVocaBaseViewer viewer;
    viewer.SetVocaBase(&base());
    viewer.show();
    int col = 0;
    for (auto _ : state) {
        viewer.stgVocaBase->HeaderClicked(nullptr, col);
        viewer.stgVocaBase->viewport()->repaint();
        col = (col + 1) % 4;
    }
}
BENCHMARK(BM_HeaderSortOfAllRows)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

const qbbench::Register benchSetup({
    .app = qbbench::App::Widgets,
    .afterApplication = [] { plat::SetPrompter(std::make_unique<plat::ScriptedPrompter>()); },
});
