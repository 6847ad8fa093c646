/*
 * Draws a moving preview straight onto a canvas and puts back the pixels it covered. MoveTo
 * composes the restored old place and the new preview in one off-screen copy, so the canvas gets a
 * single draw per move. Hide and the destructor draw the saved pixels back. Background holds the
 * pixels under ShownRect, and the two count only while Shown is true.
 */
#include "htmledit/zpImageResizing.h"

#include "htmledit/zpGraphics.h"
#include "htmledit/zpScrollCanvas.h"

#include <QPainter>

TzpImageResizingObject::TzpImageResizingObject(TzpAbstractCanvas *canvas, const QImage *graphic,
                                               int alphaPercent)
    : Canvas(canvas), Graphic(graphic)
{
    // percent x 2.55 in exact integers (2.55 has no exact binary form), halves to even.
    const int scaled = alphaPercent * 255;
    // 50 percent gives 12750: 127 with remainder 50, odd, so 128. 30 percent gives 7650: 76 with
    // remainder 50, even, so it stays 76.
    int alpha = scaled / 100;
    const int remainder = scaled % 100;
    if (remainder > 50 || (remainder == 50 && alpha % 2 == 1))
        ++alpha;
    Alpha = std::min(255, alpha);
}

TzpImageResizingObject::~TzpImageResizingObject()
{
    if (Shown)
        Hide();
}

void TzpImageResizingObject::MoveTo(const TRect &rect)
{
    if (!Shown)
        ShownRect = rect;
    TRect united;
    UnionRectangles(rect, ShownRect, united);
    std::optional<QImage> area = Canvas->CopyToBitmap(united);
    if (!area)
        return;
    {
        QPainter painter(&*area);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The old pixels must go back into the copy before the new background is taken from it;
        // otherwise, where the two places overlap, Background would save the old preview as if it
        // were document.
        if (Shown && Background)
            painter.drawImage(QPoint(ShownRect.Left - united.Left, ShownRect.Top - united.Top),
                              *Background);
    }
    const int x = rect.Left - united.Left, y = rect.Top - united.Top;
    const int w = RectWidthInclusive(rect), h = RectHeightInclusive(rect);
    if (!Background || Background->width() != w || Background->height() != h)
        Background = QImage(w, h, QImage::Format_RGB888);
    {
        QPainter painter(&*Background);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), *area, QRect(x, y, w, h));
    }
    if (Graphic && !Graphic->isNull()) {
        AlphaBlendGraphic(*Graphic, &*area, x, y, w, h, Alpha);
    } else {
        // A dotted black frame along the four sides.
        for (int i = 0; i < w; i += 2) {
            area->setPixel(x + i, y, qRgb(0, 0, 0));
            area->setPixel(x + i, y + h - 1, qRgb(0, 0, 0));
        }
        for (int j = 0; j < h; j += 2) {
            area->setPixel(x, y + j, qRgb(0, 0, 0));
            area->setPixel(x + w - 1, y + j, qRgb(0, 0, 0));
        }
    }
    Canvas->Draw(united.Left, united.Top, *area);
    ShownRect = rect;
    Shown = true;
}

void TzpImageResizingObject::Hide()
{
    if (!Shown)
        return;
    if (Background)
        Canvas->Draw(ShownRect.Left, ShownRect.Top, *Background);
    Shown = false;
}
