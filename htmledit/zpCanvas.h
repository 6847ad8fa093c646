#pragma once
// The canvas the editor draws on, in the platform's terms: pen, brush and font objects and the
// drawing calls, in window coordinates, with right and bottom edges excluded as the platform's
// calls have them. The "device context" is the QImage drawn on (the control's back buffer).
//
// TzpCanvas draws with QPainter and measures text with the font's real metrics. The tests'
// fixed-metric canvas overrides the text calls, so that layout positions can be asserted
// exactly. Lines, rectangles and fills are set pixel by pixel (no anti-aliasing), so they are
// the same on every machine.
#include "htmldoc/zpGlobals.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <memory>
#include <optional>
#include <vector>

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psClear };
enum TBrushStyle : uint8_t { bsSolid, bsClear };

struct TzpPen {
    TColor Color = 0;
    TPenStyle Style = psSolid;
};

struct TzpBrush {
    TColor Color = TColor(0xFFFFFF);
    TBrushStyle Style = bsSolid;
};

struct TzpFont {
    QString Name = QStringLiteral("Liberation Sans");
    int Size = 10;   // points, at 96 pixels per inch
    int Height = 0;  // pixels when not 0 (negative: the character height); wins over Size
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    TColor Color = 0;
    int PixelHeight() const; // the character height in pixels
    bool operator==(const TzpFont &) const = default;
};

// The text flag that fills a text's cell with the brush before drawing it.
constexpr int ETO_OPAQUE = 2;

QColor ToQColor(TColor color);

class TzpCanvas {
public:
    TzpCanvas() = default;
    virtual ~TzpCanvas() = default;
    TzpCanvas(const TzpCanvas &) = delete;
    TzpCanvas &operator=(const TzpCanvas &) = delete;

    QImage *GetHandle() const { return m_target; }
    virtual void SetHandle(QImage *target) { m_target = target; }
    // The pen, brush and font go back to their defaults' selection (state is kept).
    virtual void Refresh() {}

    // ---- text ----
    virtual QSize TextExtent(const QString &text);
    int TextWidth(const QString &text) { return TextExtent(text).width(); }
    int TextHeight(const QString &text) { return TextExtent(text).height(); }
    virtual void TextOut(int x, int y, const QString &text);
    virtual int Descent();
    virtual int Ascent();
    // Extra pixels after every character of text drawn and measured.
    virtual void SetCharacterExtra(int extra) { m_characterExtra = extra; }
    int GetCharacterExtra() const { return m_characterExtra; }

    // ---- shapes (right and bottom excluded) ----
    virtual void FillRect(const QRect &rect);   // with the brush
    virtual void FrameRect(const QRect &rect);  // one-pixel frame with the brush
    virtual void Rectangle(const QRect &rect);  // outline with the pen, inside with the brush
    virtual void MoveTo(int x, int y);
    virtual void LineTo(int x, int y);          // the end point is not drawn
    virtual void InvertRect(const QRect &rect);
    QPoint PenPos() const { return m_penPos; }

    // ---- pictures ----
    virtual void Draw(int x, int y, const QImage &picture);
    virtual void StretchDraw(const QRect &rect, const QImage &picture);
    // The pixels of the rectangle as a new 24-bit image; none when it lies outside the target.
    virtual std::optional<QImage> CopyRect(const QRect &rect) const;

    // ---- clipping: one rectangle or none ----
    virtual void SetClipRect(const std::optional<QRect> &rect) { m_clip = rect; }
    const std::optional<QRect> &GetClipRect() const { return m_clip; }

    TzpPen Pen;
    TzpBrush Brush;
    TzpFont Font;
    int TextFlags = 0;

protected:
    // The area drawing may touch: the target's bounds within the clip.
    QRect drawableArea() const;
    void setPixel(int x, int y, TColor color);
    QFont qfont() const;

    QImage *m_target = nullptr;
    std::optional<QRect> m_clip;
    QPoint m_penPos;
    int m_characterExtra = 0;

private:
    struct FontMetrics;
    // The measures of the font now selected, kept per font: text is measured character by
    // character, and shaping one character again and again costs more than the whole layout.
    FontMetrics &metrics();

    mutable std::optional<TzpFont> m_cachedFontKey;
    mutable QFont m_cachedFont;
    std::vector<std::shared_ptr<FontMetrics>> m_metrics;
    FontMetrics *m_lastMetrics = nullptr;
};

// The platform's "compatible" canvas: nothing added.
class TzpCompatibleCanvas : public TzpCanvas {};
