/*
 * Draws text, rectangles, lines and pictures on a target image and measures text for layout.
 * Callers set Font, Brush, Pen and TextFlags, and each call reads them as they stand. Drawing
 * stays within the target and the optional clip, by way of drawableArea or the painter's clip, and
 * does nothing without a target. Fonts and their measurements are cached by font and letter
 * spacing, because layout asks for the same few again and again.
 */
#include "htmledit/zpCanvas.h"

#include "platform/rtl/Color.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

// Height wins over Size when it is not 0, and its sign is dropped: -16 and 16 both give 16.
// Otherwise Size is converted from points: 10 gives floor(13.33 + 0.5) = 13, and 12 gives 16.
int TzpFont::PixelHeight() const
{
    // Documents may ask for any size. The font engine's fixed-point metrics overflow long before
    // INT_MAX pixels (a height then comes back negative), so the size is capped where browsers
    // cap it.
    constexpr double maxPixels = 10000;
    // Points at 96 pixels per inch, rounded as the platform's MulDiv does.
    const double pixels = Height != 0 ? std::fabs(double(Height)) : std::floor(Size * 96.0 / 72.0 + 0.5);
    // Clamping happens while the value is still a double, so the conversion to int cannot
    // overflow.
    return int(std::clamp(pixels, -maxPixels, maxPixels));
}

QColor ToQColor(TColor color)
{
    // Tested before ColorToRGB, since "no colour" has to become transparent and not some opaque
    // colour.
    if (color == clNone)
        return QColor(Qt::transparent);
    const uint32_t rgb = uint32_t(ColorToRGB(color));
    // Red is in the lowest byte, the reverse of Qt's QRgb: 0x0000FF is pure red.
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

QFont TzpCanvas::qfont() const
{
    // The letter spacing is compared as well as the font, because it is kept outside Font but
    // built into the QFont.
    if (m_cachedFontKey && *m_cachedFontKey == Font && m_cachedFont.letterSpacing() == m_characterExtra)
        return m_cachedFont;
    QFont font(Font.Name);
    // Qt accepts only pixel sizes above 0, so a font of size 0 is given 1 pixel.
    font.setPixelSize(std::max(1, Font.PixelHeight()));
    font.setBold(Font.Bold);
    font.setItalic(Font.Italic);
    font.setUnderline(Font.Underline);
    font.setStrikeOut(Font.StrikeOut);
    font.setLetterSpacing(QFont::AbsoluteSpacing, m_characterExtra);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    m_cachedFont = font;
    m_cachedFontKey = Font;
    return font;
}

// An empty rectangle when there is no target, so callers that intersect with it or test a point
// against it need no null check of their own.
QRect TzpCanvas::drawableArea() const
{
    if (!m_target)
        return {};
    QRect area = m_target->rect();
    if (m_clip)
        area = area.intersected(*m_clip);
    return area;
}

void TzpCanvas::setPixel(int x, int y, TColor color)
{
    if (drawableArea().contains(x, y))
        m_target->setPixelColor(x, y, ToQColor(color));
}

// The measurements of one font at one letter spacing, taken once; Advances gains single-character
// widths as TextExtent asks for them.
struct TzpCanvas::FontMetrics {
    TzpFont Font;
    int Extra = 0;
    QFontMetrics Metrics;
    int Height, Ascent, Descent;
    QHash<char16_t, int> Advances;
    FontMetrics(const TzpFont &font, int extra, const QFont &qfont)
        : Font(font), Extra(extra), Metrics(qfont), Height(Metrics.height()),
          Ascent(Metrics.ascent()), Descent(Metrics.descent())
    {
    }
};

TzpCanvas::FontMetrics &TzpCanvas::metrics()
{
    // Runs of text mostly repeat the last font, so that entry is tried before the search.
    if (m_lastMetrics && m_lastMetrics->Extra == m_characterExtra && m_lastMetrics->Font == Font)
        return *m_lastMetrics;
    for (const auto &entry : m_metrics)
        if (entry->Extra == m_characterExtra && entry->Font == Font)
            return *(m_lastMetrics = entry.get());
    // A document has a handful of fonts; one that keeps changing sizes starts again.
    if (m_metrics.size() >= 64)
        m_metrics.clear();
    m_metrics.push_back(std::make_shared<FontMetrics>(Font, m_characterExtra, qfont()));
    // Also replaces the m_lastMetrics left dangling when the list was cleared. A reference from an
    // earlier call does not survive that clearing, so it must not be kept across calls.
    return *(m_lastMetrics = m_metrics.back().get());
}

QSize TzpCanvas::TextExtent(const QString &text)
{
    if (text.isEmpty())
        return {0, 0};
    FontMetrics &m = metrics();
    // Widths of single characters are remembered; longer text is measured whole each time, because
    // kerning and shaping can make it differ from the sum of its characters.
    if (text.size() == 1) {
        const char16_t c = text.at(0).unicode();
        auto found = m.Advances.constFind(c);
        if (found == m.Advances.constEnd())
            found = m.Advances.insert(c, m.Metrics.horizontalAdvance(text));
        return {*found, m.Height};
    }
    return {m.Metrics.horizontalAdvance(text), m.Height};
}

int TzpCanvas::Descent() { return metrics().Descent; }

int TzpCanvas::Ascent() { return metrics().Ascent; }

void TzpCanvas::TextOut(int x, int y, const QString &text)
{
    if (!m_target || text.isEmpty())
        return;
    const QSize extent = TextExtent(text);
    // The background is filled before the painter below is opened: FillRect opens its own, and Qt
    // allows one active painter on an image at a time.
    if ((TextFlags & ETO_OPAQUE) && Brush.Style == bsSolid)
        FillRect(QRect(x, y, extent.width(), extent.height()));
    QPainter painter(m_target);
    if (m_clip)
        painter.setClipRect(*m_clip);
    painter.setFont(qfont());
    painter.setPen(ToQColor(Font.Color));
    // Callers give the top of the line, while drawText wants the baseline, which lies Ascent()
    // further down.
    painter.drawText(QPoint(x, y + Ascent()), text);
}

void TzpCanvas::FillRect(const QRect &rect)
{
    const QRect area = rect.intersected(drawableArea());
    if (area.isEmpty() || Brush.Style == bsClear)
        return;
    QPainter painter(m_target);
    painter.fillRect(area, ToQColor(Brush.Color));
}

// A one-pixel frame in the brush's colour, whatever its style. QRect's right and bottom are
// inclusive, so the frame lies inside the rectangle.
void TzpCanvas::FrameRect(const QRect &rect)
{
    if (rect.isEmpty())
        return;
    const TColor color = Brush.Color;
    for (int x = rect.left(); x <= rect.right(); ++x) {
        setPixel(x, rect.top(), color);
        setPixel(x, rect.bottom(), color);
    }
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        setPixel(rect.left(), y, color);
        setPixel(rect.right(), y, color);
    }
}

void TzpCanvas::Rectangle(const QRect &rect)
{
    if (rect.isEmpty())
        return;
    // The brush fills only the inside; the one-pixel border is left to the pen, so a dotted or
    // clear pen shows what was there before in its gaps.
    FillRect(rect.adjusted(1, 1, -1, -1));
    const QPoint saved = m_penPos;
    MoveTo(rect.left(), rect.top());
    // LineTo leaves out its end point, but each side starts where the last one stopped, so every
    // corner is drawn once.
    LineTo(rect.right(), rect.top());
    LineTo(rect.right(), rect.bottom());
    LineTo(rect.left(), rect.bottom());
    LineTo(rect.left(), rect.top());
    m_penPos = saved;
}

void TzpCanvas::MoveTo(int x, int y) { m_penPos = QPoint(x, y); }

void TzpCanvas::LineTo(int x, int y)
{
    // Bresenham from the pen position; the end point is left out.
    int x0 = m_penPos.x(), y0 = m_penPos.y();
    const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    int step = 0;
    // From (0,0) to (3,1), dx = 3, dy = -1 and err starts at 2: the pixels are (0,0), (1,0) and
    // (2,1), and the loop ends on reaching (3,1). A line to its own start draws nothing.
    while (!(x0 == x && y0 == y)) {
        bool on = true;
        switch (Pen.Style) {
        case psDot:
            // The pattern counts steps from the start of this line: dots alternate, and dashes are
            // 6 pixels on and 2 off.
            on = step % 2 == 0;
            break;
        case psDash:
            on = step % 8 < 6;
            break;
        case psClear:
            on = false;
            break;
        default:
            break;
        }
        if (on)
            setPixel(x0, y0, Pen.Color);
        ++step;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    // The pen moves to the end even when a clear pen or the clip kept pixels from being drawn, so
    // joined lines stay joined.
    m_penPos = QPoint(x, y);
}

void TzpCanvas::InvertRect(const QRect &rect)
{
    // Limited to the drawable area, since the loops read and write pixels directly. Inverting the
    // same area twice brings opaque pixels back.
    const QRect area = rect.intersected(drawableArea());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = m_target->pixel(x, y);
            m_target->setPixel(x, y, qRgb(255 - qRed(pixel), 255 - qGreen(pixel), 255 - qBlue(pixel)));
        }
}

void TzpCanvas::Draw(int x, int y, const QImage &picture)
{
    if (!m_target || picture.isNull())
        return;
    QPainter painter(m_target);
    if (m_clip)
        painter.setClipRect(*m_clip);
    painter.drawImage(QPoint(x, y), picture);
}

void TzpCanvas::StretchDraw(const QRect &rect, const QImage &picture)
{
    if (!m_target || picture.isNull() || rect.isEmpty())
        return;
    QPainter painter(m_target);
    if (m_clip)
        painter.setClipRect(*m_clip);
    painter.drawImage(rect, picture);
}

// The copy has the full size asked for, with black where the rectangle leaves the target. The clip
// is ignored, as nothing is drawn on the target.
std::optional<QImage> TzpCanvas::CopyRect(const QRect &rect) const
{
    if (!m_target || rect.isEmpty())
        return std::nullopt;
    QImage copy(rect.size(), QImage::Format_RGB888);
    if (copy.isNull())
        return std::nullopt;
    copy.fill(Qt::black);
    const QRect inside = rect.intersected(m_target->rect());
    if (!inside.isEmpty()) {
        QPainter painter(&copy);
        // The offset keeps the picture in place: a rectangle starting at x = -5 has its visible
        // part at 0, which lands at 0 - (-5) = 5 in the copy.
        painter.drawImage(inside.topLeft() - rect.topLeft(), *m_target, inside);
    }
    return copy;
}
