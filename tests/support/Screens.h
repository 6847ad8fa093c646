#pragma once
// The screens helper: renders a window in a fixed state and saves it as build/screens/<name>.png,
// so that anyone can look at every window without clicking through the program.
//
// Use it in a test of the `screens` label (qb_test(screens GUI ...), one folder below
// tests/screens/): call qbtest::PrepareScreens() once (Fusion style, Liberation Sans 9 pt; the
// label's tests run with QT_FONT_DPI=96 on the offscreen platform), fill the window with fixed
// data, then qbtest::SaveScreen(window, "<form>", size). No dates, clocks or random data in a
// screen, so that two runs give the same picture.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPixmap>
#include <QStyleFactory>
#include <QWidget>

namespace qbtest {

inline QString ScreensFolder() { return QStringLiteral(QB_SCREENS_DIR); }

inline void PrepareScreens()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(9);
    QApplication::setFont(font);
}

// Shows the window at the size (its own when none is given), lets it lay out and paint, and
// saves its picture; answers the file written, empty on failure.
inline QString SaveScreen(QWidget *window, const QString &name, QSize size = QSize())
{
    if (size.isValid())
        window->resize(size);
    window->show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QPixmap picture = window->grab();
    QDir().mkpath(ScreensFolder());
    const QString file = ScreensFolder() + u'/' + name + QStringLiteral(".png");
    return picture.save(file) ? file : QString();
}

} // namespace qbtest
