#pragma once
// The editor's drawing surface. Callers work in document coordinates with inclusive rectangles;
// the surface knows which rectangle of the document it shows (its view rectangle, whose top-left
// corner is the scroll offset) and translates every call into window coordinates of the canvas
// beneath, adding 1 where that canvas expects exclusive bounds. It keeps a stack of device
// contexts (so a paint handler can lend it its own) and a stack of clip rectangles. CSS values
// set its font through IzpFontTarget.
#include "htmldoc/zpFontTarget.h"
#include "htmldoc/zpGeometry.h"
#include "htmledit/zpCanvas.h"

#include <memory>
#include <optional>
#include <vector>

class TzpAbstractCanvas : public IzpFontTarget {
public:
    explicit TzpAbstractCanvas(TzpCanvas *vclCanvas);
    ~TzpAbstractCanvas() override;
    TzpAbstractCanvas(const TzpAbstractCanvas &) = delete;
    TzpAbstractCanvas &operator=(const TzpAbstractCanvas &) = delete;

    virtual void PushHandle(QImage *deviceContext);
    virtual void PopHandle();

    void Refresh() { VclCanvas->Refresh(); }
    int32_t Width() const { return ViewRect.Right - ViewRect.Left + 1; }
    int32_t Height() const { return ViewRect.Bottom - ViewRect.Top + 1; }
    TzpBrush &GetBrush() { return VclCanvas->Brush; }
    TzpPen &GetPen() { return VclCanvas->Pen; }
    TzpFont &GetFont() { return VclCanvas->Font; }
    TzpCanvas *GetVclCanvas() const { return VclCanvas; }
    int GetDescent() { return VclCanvas->Descent(); }
    QImage *GetHandle() const { return VclCanvas->GetHandle(); }
    void SetHandle(QImage *deviceContext);

    // Replaces the current clip (no intersection with it).
    void PushClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void PopClip();
    int ClipDepth() const { return int(ClipRegions.size()); }
    void SetCharacterExtra(int extra);

    QSize TextExtent(const QString &text) { return VclCanvas->TextExtent(text); }
    QSize CharExtent(QChar c) { return VclCanvas->TextExtent(QString(c)); }
    void TextOut(int32_t x, int32_t y, const QString &text);
    int TextWidth(const QString &text) { return VclCanvas->TextWidth(text); }
    int TextHeight(const QString &text) { return VclCanvas->TextHeight(text); }

    // The canvas's pixels of the rectangle; none when the copy fails.
    std::optional<QImage> CopyToBitmap(const TRect &rect) const;
    void StretchDraw(const TRect &rect, const QImage &picture);
    void Draw(int32_t x, int32_t y, const QImage &picture);
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Pen lines round the rectangle, from the top-left corner clockwise.
    void DrawRectLines(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void DrawRectLines(const TRect &rect) { DrawRectLines(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    // Fills the part of the rectangle that lies in the view.
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void FillRect(const TRect &rect) { FillRect(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Inverts the colours of the rectangle, or of its one-pixel frame.
    void InvertRect(const TRect &rect);
    void InvertFrame(const TRect &rect);
    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);
    // The border bands of a block inside the margins (left, top, right, bottom offsets).
    // Styles numbered as the border style ordinal plus one: 4 solid, 5 double and 6 groove are
    // filled, every other style is drawn as dotted lines.
    void DrawBorders(const TRect &block, const TRect &margins, int style, TColor fillColor,
                     TColor lineColor, const TRect &widths);
    // A one-pixel black frame round the rectangle and a two-pixel shadow right and below.
    void DrawFrameWithShadow(const TRect &rect);

    bool IntersectsView(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    bool IntersectsView(const TRect &r) const { return IntersectsView(r.Left, r.Top, r.Right, r.Bottom); }
    bool ContainsRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    // The rectangle meets the current clip (any rectangle does without a clip).
    bool IntersectsClip(const TRect &rect) const;
    // Something of the rectangle can be seen: it meets the view and the clip.
    bool RectVisible(const TRect &rect) const { return IntersectsView(rect) && IntersectsClip(rect); }
    void SetOrigin(int32_t x, int32_t y);
    void SetSize(int32_t width, int32_t height);

    // IzpFontTarget
    void SetFontName(const QString &name) override { GetFont().Name = name; }
    void SetFontHeight(int height) override { GetFont().Height = height; }
    int GetFontSize() const override;
    void SetFontSize(int points) override;
    void SetFontBold(bool bold) override { GetFont().Bold = bold; }
    void SetFontItalic(bool italic) override { GetFont().Italic = italic; }
    void SetFontColor(TColor color) override { GetFont().Color = color; }

    TzpCanvas *VclCanvas;
    std::vector<std::optional<QRect>> ClipRegions; // window coordinates; first entry: none
    std::vector<QImage *> SavedHandles;
    TRect ViewRect{0, 0, -1, -1};
    int CharacterExtra = -1;

protected:
    int32_t toX(int32_t x) const { return x - ViewRect.Left; }
    int32_t toY(int32_t y) const { return y - ViewRect.Top; }
    // Inclusive document rectangle to an exclusive window rectangle.
    QRect toWindow(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    void selectClip();
};

class TzpScrollCanvas : public TzpAbstractCanvas {
public:
    // Owns its canvas: the QPainter canvas unless another (the tests' fixed-metric one) is given.
    explicit TzpScrollCanvas(std::unique_ptr<TzpCanvas> canvas = nullptr);
    ~TzpScrollCanvas() override;

private:
    std::unique_ptr<TzpCanvas> m_ownCanvas;
};
