/*
 * Measures and paints text by arithmetic on the font's pixel height, and logs drawing calls before
 * handing the work to TzpCanvas. TextExtent and TextOut step through code points with the same
 * advance plus character extra, so a measured width matches the distance drawn. Logging comes
 * first, so TextOut leaves a record even without a target or with empty text.
 */
#include "FixedMetricCanvas.h"

QString RectText(const QRect &rect)
{
    return QStringLiteral("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The minimum of 1 keeps text from collapsing to zero width when the line height is 0 or 1.
int FixedMetricCanvas::Advance() const { return std::max(1, LineHeight() / 2); }

bool FixedMetricCanvas::IsWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

QSize FixedMetricCanvas::TextExtent(const QString &text)
{
    if (text.isEmpty())
        return {0, 0};
    int width = 0;
    // Going through UCS-4 counts a surrogate pair as one character. With a line height of 16 and
    // no extra, one narrow and one wide character give 8 + 16 = 24.
    for (char32_t c : text.toUcs4())
        width += (IsWide(c) ? 2 : 1) * Advance() + m_characterExtra;
    return {width, LineHeight()};
}

void FixedMetricCanvas::TextOut(int x, int y, const QString &text)
{
    Calls << QStringLiteral("TextOut %1,%2 %3").arg(x).arg(y).arg(text);
    if (!m_target || text.isEmpty())
        return;
    if ((TextFlags & ETO_OPAQUE) && Brush.Style == bsSolid) {
        const QSize extent = TextExtent(text);
        // The base version is called so that the background adds no FillRect entry to Calls.
        TzpCanvas::FillRect(QRect(x, y, extent.width(), extent.height()));
    }
    int left = x;
    const QRect area = drawableArea();
    const QColor color = ToQColor(Font.Color);
    for (char32_t c : text.toUcs4()) {
        const int advance = (IsWide(c) ? 2 : 1) * Advance();
        if (c != U' ' && c != 0xA0) {
            // Clipping may leave an empty box, for which the loops below do not run.
            const QRect box = QRect(left, y, advance - 1, Ascent()).intersected(area);
            for (int py = box.top(); py <= box.bottom(); ++py)
                for (int px = box.left(); px <= box.right(); ++px)
                    m_target->setPixelColor(px, py, color);
        }
        left += advance + m_characterExtra;
    }
}

void FixedMetricCanvas::FillRect(const QRect &rect)
{
    Calls << QStringLiteral("FillRect ") + RectText(rect);
    TzpCanvas::FillRect(rect);
}

void FixedMetricCanvas::FrameRect(const QRect &rect)
{
    Calls << QStringLiteral("FrameRect ") + RectText(rect);
    TzpCanvas::FrameRect(rect);
}

void FixedMetricCanvas::LineTo(int x, int y)
{
    // The start point is logged before the base call can move the pen.
    Calls << QStringLiteral("Line %1,%2-%3,%4").arg(PenPos().x()).arg(PenPos().y()).arg(x).arg(y);
    TzpCanvas::LineTo(x, y);
}

void FixedMetricCanvas::InvertRect(const QRect &rect)
{
    Calls << QStringLiteral("InvertRect ") + RectText(rect);
    TzpCanvas::InvertRect(rect);
}

void FixedMetricCanvas::Draw(int x, int y, const QImage &picture)
{
    Calls << QStringLiteral("Draw %1,%2 %3x%4").arg(x).arg(y).arg(picture.width()).arg(picture.height());
    TzpCanvas::Draw(x, y, picture);
}

void FixedMetricCanvas::StretchDraw(const QRect &rect, const QImage &picture)
{
    Calls << QStringLiteral("StretchDraw ") + RectText(rect);
    TzpCanvas::StretchDraw(rect, picture);
}
