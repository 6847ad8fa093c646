/*
 * Turns TColor integers into Qt colours and small icons, and fills a combo box whose entries carry
 * the TColor as item data. Lookup and selection go by that data, while the names are for display;
 * a colour without an entry gets one appended when it is set.
 */
#include "reader/ui/ColorBox.h"

#include <QPainter>
#include <QPixmap>

QColor QColorOf(TColor colour)
{
    const TColor rgb = ColorToRGB(colour);
    // These two values stand for no particular colour, so they are shown as white.
    if (rgb == clNone || rgb == clDefault)
        return QColor(Qt::white);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

namespace {
QIcon swatch(TColor colour)
{
    QPixmap picture(16, 12);
    picture.fill(QColorOf(colour));
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    // A one pixel pen draws one pixel beyond the given size, so 15 by 11 frames the whole 16 by 12
    // picture.
    painter.drawRect(0, 0, 15, 11);
    return QIcon(picture);
}
} // namespace

TColorBox::TColorBox(QWidget *parent) : QComboBox(parent)
{
    static const TColor standard[] = {clBlack, clMaroon, clGreen,  clOlive, clNavy, clPurple,     clTeal,
                                      clGray,  clSilver, clRed,    clLime,  clYellow, clBlue,     clFuchsia,
                                      clAqua,  clWhite,  clMoneyGreen, clSkyBlue, clCream, clMedGray};
    static const TColor system[] = {clActiveBorder, clActiveCaption, clBtnFace, clHighlight, clInfoBk, clWindow,
                                    clWindowText};
    for (TColor colour : standard)
        addColour(colour, ColorToString(colour).mid(2));
    for (TColor colour : system)
        addColour(colour, ColorToString(colour).mid(2));
    // Connected after the fill: the first entry added to an empty box becomes current, which would
    // emit colourChanged during construction.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) { emit colourChanged(Selected()); });
}

int TColorBox::addColour(TColor colour, const QString &name)
{
    addItem(swatch(colour), name, QVariant::fromValue<int>(colour));
    return count() - 1;
}

void TColorBox::SetSelected(TColor colour)
{
    int index = findData(QVariant::fromValue<int>(colour));
    if (index < 0)
        index = addColour(colour, ColorToString(colour));
    setCurrentIndex(index);
}

TColor TColorBox::Selected() const
{
    const QVariant value = currentData();
    return value.isValid() ? TColor(value.toInt()) : clNone;
}
