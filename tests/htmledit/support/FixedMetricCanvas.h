#pragma once
// A canvas whose text metrics are fixed, so that layout positions can be asserted exactly:
// every character advances Height / 2 pixels (wide East Asian characters twice that), a line is
// the font's pixel height, the descent a quarter of it. A drawn character is a solid box in the
// font colour, one pixel narrower than its advance and as high as the ascent (spaces are not
// drawn). Every drawing call is also written to Calls, so tests can compare calls or pixels.
#include "htmledit/zpCanvas.h"

#include <QStringList>

class FixedMetricCanvas : public TzpCanvas {
public:
    // Advance of a narrow character at the current font (wide ones take two).
    int Advance() const;
    int LineHeight() const { return Font.PixelHeight(); }
    static bool IsWide(char32_t c);

    QSize TextExtent(const QString &text) override;
    void TextOut(int x, int y, const QString &text) override;
    int Descent() override { return LineHeight() / 4; }
    int Ascent() override { return LineHeight() - Descent(); }
    void FillRect(const QRect &rect) override;
    void FrameRect(const QRect &rect) override;
    void LineTo(int x, int y) override;
    void InvertRect(const QRect &rect) override;
    void Draw(int x, int y, const QImage &picture) override;
    void StretchDraw(const QRect &rect, const QImage &picture) override;

    QStringList Calls;
};

// "x,y,w,h" of a rectangle, for readable call records.
QString RectText(const QRect &rect);
