#pragma once
// The screens helper: renders a window in a fixed state and saves it as build/screens/<name>.png,
// so that anyone can look at every window without clicking through the program.
//
// Use it in a test of the `screens` label (qb_test(screens GUI ...), one folder below
// tests/screens/): call qbtest::PrepareScreens() once (Fusion style, Liberation Sans 9 pt; the
// label's tests run with QT_FONT_DPI=96 on the offscreen platform), fill the window with fixed
// data, then qbtest::SaveScreen(window, "<form>", size). No dates, clocks or random data in a
// screen, so that two runs give the same picture.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>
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

// What a picture would show cut: a visible label, check box, radio button or push button whose
// one-line text needs more width than it was given, or a visible control that reaches out of the
// window. Answers "objectName: why" per fault (empty when the window is whole).
inline QStringList ClippedParts(QWidget *window)
{
    QStringList faults;
    const QRect whole = window->rect();
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->isWindow() || w->width() <= 0)
            continue;
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                        : w->objectName();
        const QRect placed(w->mapTo(window, QPoint(0, 0)), w->size());
        // Inside a scroll area a control may lie beyond the view; the window's own children not.
        bool scrolled = false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            scrolled = scrolled || p->inherits("QAbstractScrollArea") || p->inherits("QTabBar");
        if (!scrolled && !whole.contains(placed, false) && w->parentWidget() == window)
            faults << name + QStringLiteral(": out of the window");
        QString text;
        int needed = 0;
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap() && label->pixmap().isNull()
                                                      && label->textFormat() != Qt::RichText
                                                      && !Qt::mightBeRichText(label->text())) {
            text = label->text();
            needed = label->fontMetrics().horizontalAdvance(text.section(u'\n', 0, 0)) + 2 * label->margin();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->text().isEmpty()
                   && (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w) || w->inherits("QPushButton"))) {
            text = button->text();
            // A check box or radio button needs its indicator too; a push button its text.
            needed = w->inherits("QPushButton")
                         ? button->fontMetrics().horizontalAdvance(QString(text).remove(u'&')) + 6
                         : button->sizeHint().width();
        }
        if (!text.isEmpty() && needed > w->width() + 1)
            faults << QStringLiteral("%1: \"%2\" needs %3 px, has %4").arg(name, text).arg(needed).arg(w->width());
    }
    return faults;
}

} // namespace qbtest
