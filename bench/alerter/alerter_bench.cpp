// What one alert costs the alerter: reading the datagram, laying the text out and showing the
// popup for its whole run (rise, hold, shrink: about 200 frames, each painted). The goal is well
// under 100 ms for an alert of any content, an 8 KB datagram of one long word included.
// Run by hand: build/bench/alerter_bench
#include "alerter/AlertPanel.h"
#include "alerter/MiniMarkup.h"
#include "alerter/QuillboxAlert.h"
#include "alerter/frmAlert.h"

#include <QApplication>
#include <QImage>

#include <algorithm>

#include <benchmark/benchmark.h>

namespace {

QApplication &App()
{
    static int argc = 1;
    static char name[] = "alerter_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

QByteArray Datagram(int kind)
{
    switch (kind) {
    case 0:
        return "&nbsp;&nbsp;<br><b>New Feeds</b><br>12 new articles";
    case 1:
        return QByteArray(TQuillboxAlert::MaxDatagramSize, 'W'); // one long word
    case 2:
        return QByteArray("word ").repeated(TQuillboxAlert::MaxDatagramSize / 5);
    default:
        return QByteArray("<b>x</b><br>").repeated(TQuillboxAlert::MaxDatagramSize / 12);
    }
}

const char *KindName(int kind)
{
    static const char *names[] = {"update alert", "8 KB single word", "8 KB of words", "8 KB of markup"};
    return names[kind];
}

// The layout alone.
void BM_Layout(benchmark::State &state)
{
    App();
    const QString text = plat::AlertDatagramText(Datagram(int(state.range(0))));
    const QFont font(QStringLiteral("Verdana"), 8);
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::LayoutMiniMarkup(plat::ParseMiniMarkup(text), font, 243));
    state.SetLabel(KindName(int(state.range(0))));
}
BENCHMARK(BM_Layout)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A whole alert: the text set once, then every frame of the popup's run painted at its height.
void BM_WholeAlert(benchmark::State &state)
{
    App();
    const QString text = plat::AlertDatagramText(Datagram(int(state.range(0))));
    TfrmAlert popup;
    popup.show(); // a visible popup gets its resize events at once, as in the program
    QImage frame(TfrmAlert::FormWidth, TfrmAlert::DefaultFullHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        popup.SetText(QString());
        popup.SetText(text);
        for (int height = TfrmAlert::DefaultFullHeight, step = 0; step < 200; ++step) {
            if (step > TfrmAlert::DefaultFullHeight)
                --height;
            popup.SetAlertHeight(std::max(height, TfrmAlert::MinHeight));
            popup.pnlAlert->render(&frame);
        }
    }
    state.SetLabel(KindName(int(state.range(0))));
}
BENCHMARK(BM_WholeAlert)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
