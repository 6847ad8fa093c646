/*
 * Turns document coordinates into window coordinates and hands the drawing to VclCanvas. ViewRect
 * is the part of the document in view, and its edges, like those of the other rectangles here, are
 * inclusive. Clips form a stack whose top is in force and is applied again whenever the device
 * changes. Devices have a stack of their own, so painting can be sent to a bitmap and back. Each
 * push needs its pop.
 */
#include "htmledit/zpScrollCanvas.h"

#include <cmath>

TzpAbstractCanvas::TzpAbstractCanvas(TzpCanvas *vclCanvas) : VclCanvas(vclCanvas)
{
    // The bottom entry means no clip. It is never popped, so ClipRegions.back() is valid during
    // the canvas's life.
    ClipRegions.emplace_back(std::nullopt);
}

TzpAbstractCanvas::~TzpAbstractCanvas()
{
    ClipRegions.clear();
    SavedHandles.clear();
}

void TzpAbstractCanvas::SetHandle(QImage *deviceContext)
{
    // The remembered spacing belonged to the old device. Forgetting it makes the next
    // SetCharacterExtra with zero or more reach the new one.
    CharacterExtra = -1;
    VclCanvas->SetHandle(deviceContext);
    selectClip();
}

void TzpAbstractCanvas::PushHandle(QImage *deviceContext)
{
    CharacterExtra = -1;
    // A null handle is not saved; with nothing saved, PopHandle sets null again.
    if (VclCanvas->GetHandle())
        SavedHandles.push_back(VclCanvas->GetHandle());
    VclCanvas->SetHandle(deviceContext);
    selectClip();
}

void TzpAbstractCanvas::PopHandle()
{
    QImage *previous = nullptr;
    if (!SavedHandles.empty()) {
        previous = SavedHandles.back();
        SavedHandles.pop_back();
    }
    CharacterExtra = -1;
    VclCanvas->SetHandle(previous);
    // The clip stack is separate from the handles, so the device coming back gets the clip that is
    // on top now.
    selectClip();
}

QRect TzpAbstractCanvas::toWindow(int32_t left, int32_t top, int32_t right, int32_t bottom) const
{
    // QRect built from two corner points includes both, so 10 to 19 is 10 pixels wide.
    return QRect(QPoint(toX(left), toY(top)), QPoint(toX(right), toY(bottom)));
}

void TzpAbstractCanvas::selectClip() { VclCanvas->SetClipRect(ClipRegions.back()); }

void TzpAbstractCanvas::PushClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Stored in window coordinates, so a later SetOrigin does not move it. It replaces the clip
    // below and is not cut to it.
    ClipRegions.emplace_back(toWindow(left, top, right, bottom));
    selectClip();
}

void TzpAbstractCanvas::PopClip()
{
    // A pop too many leaves the unclipped entry in place and just applies it again.
    if (ClipRegions.size() <= 1) {
        selectClip();
        return;
    }
    ClipRegions.pop_back();
    selectClip();
}

void TzpAbstractCanvas::SetCharacterExtra(int extra)
{
    // Skips the call when the spacing is already set, which saves work when many runs of text
    // share it.
    if (extra == CharacterExtra)
        return;
    CharacterExtra = extra;
    VclCanvas->SetCharacterExtra(extra);
}

void TzpAbstractCanvas::TextOut(int32_t x, int32_t y, const QString &text)
{
    VclCanvas->TextOut(toX(x), toY(y), text);
}

std::optional<QImage> TzpAbstractCanvas::CopyToBitmap(const TRect &rect) const
{
    return VclCanvas->CopyRect(toWindow(rect.Left, rect.Top, rect.Right, rect.Bottom));
}

void TzpAbstractCanvas::StretchDraw(const TRect &rect, const QImage &picture)
{
    VclCanvas->StretchDraw(toWindow(rect.Left, rect.Top, rect.Right, rect.Bottom), picture);
}

void TzpAbstractCanvas::Draw(int32_t x, int32_t y, const QImage &picture)
{
    VclCanvas->Draw(toX(x), toY(y), picture);
}

void TzpAbstractCanvas::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    VclCanvas->Rectangle(toWindow(left, top, right, bottom));
}

// Draws a closed path with the pen, ending where it began, and leaves the inside alone.
void TzpAbstractCanvas::DrawRectLines(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    MoveTo(left, top);
    LineTo(right, top);
    LineTo(right, bottom);
    LineTo(left, bottom);
    LineTo(left, top);
}

void TzpAbstractCanvas::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Cut to the view while still in document coordinates: with a view of 0 to 199, a fill from -5
    // to 300 becomes 0 to 199. FrameRect must not do this, since it would draw an edge at the
    // border of the view.
    left = std::max(left, ViewRect.Left);
    top = std::max(top, ViewRect.Top);
    right = std::min(right, ViewRect.Right);
    bottom = std::min(bottom, ViewRect.Bottom);
    if (right < left || bottom < top)
        return;
    VclCanvas->FillRect(toWindow(left, top, right, bottom));
}

void TzpAbstractCanvas::FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    VclCanvas->FrameRect(toWindow(left, top, right, bottom));
}

void TzpAbstractCanvas::InvertRect(const TRect &rect)
{
    VclCanvas->InvertRect(toWindow(rect.Left, rect.Top, rect.Right, rect.Bottom));
}

void TzpAbstractCanvas::InvertFrame(const TRect &rect)
{
    // Inverting a pixel twice restores it, so the sides below never overlap. A frame from 0,0 to
    // 4,4 inverts two rows of 5 and two columns of 3, which are its 16 border pixels.
    if (rect.Right < rect.Left || rect.Bottom < rect.Top)
        return;
    InvertRect({rect.Left, rect.Top, rect.Right, rect.Top});
    if (rect.Bottom > rect.Top)
        InvertRect({rect.Left, rect.Bottom, rect.Right, rect.Bottom});
    // With one or two rows, the top and bottom lines already cover the sides.
    if (rect.Bottom - rect.Top >= 2) {
        InvertRect({rect.Left, rect.Top + 1, rect.Left, rect.Bottom - 1});
        if (rect.Right > rect.Left)
            InvertRect({rect.Right, rect.Top + 1, rect.Right, rect.Bottom - 1});
    }
}

void TzpAbstractCanvas::MoveTo(int32_t x, int32_t y) { VclCanvas->MoveTo(toX(x), toY(y)); }

void TzpAbstractCanvas::LineTo(int32_t x, int32_t y) { VclCanvas->LineTo(toX(x), toY(y)); }

// Paints the border ring inside the margins as four sides and four corners that do not overlap.
// Widths of 2 on a block from 0 to 99 without margins give a top side of x 2 to 97, y 0 to 1, and
// a top left corner of 0 to 1 both ways.
void TzpAbstractCanvas::DrawBorders(const TRect &block, const TRect &margins, int style,
                                    TColor fillColor, TColor lineColor, const TRect &widths)
{
    const int32_t wl = widths.Left, wt = widths.Top, wr = widths.Right, wb = widths.Bottom;
    if (wl + wt + wr + wb <= 0)
        return;
    const TRect in{block.Left + margins.Left, block.Top + margins.Top, block.Right - margins.Right,
                   block.Bottom - margins.Bottom};
    TzpPen &pen = GetPen();
    TzpBrush &brush = GetBrush();
    // Copies are needed because pen and brush refer to the canvas's own objects, which are changed
    // below.
    const TzpPen savedPen = pen;
    const TColor savedBrushColor = brush.Color;
    const TBrushStyle savedBrushStyle = brush.Style;
    pen.Color = lineColor;
    // Style 4 fills with the line colour, 5 and 6 with the fill colour; other styles draw dotted
    // lines in the line colour.
    brush.Color = style == 4 ? lineColor : fillColor;

    auto band = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        // Sides wider than the box leave nothing between them, and such an empty band is skipped.
        if (right < left || bottom < top)
            return;
        if (style == 4 || style == 5 || style == 6) {
            brush.Style = bsSolid;
            FillRect(left, top, right, bottom);
            return;
        }
        brush.Style = bsClear;
        pen.Style = psDot;
        // Lines run along the longer side, one for each pixel of thickness. A square corner takes
        // the vertical branch.
        if (right - left > bottom - top) {
            for (int32_t y = top; y <= bottom; ++y) {
                MoveTo(left, y);
                LineTo(right + 1, y);
            }
        } else {
            for (int32_t x = left; x <= right; ++x) {
                MoveTo(x, top);
                LineTo(x, bottom + 1);
            }
        }
        pen.Style = savedPen.Style;
        brush.Style = savedBrushStyle;
    };
    if (wt > 0)
        band(in.Left + wl, in.Top, in.Right - wr, in.Top + wt - 1);
    if (wb > 0)
        band(in.Left + wl, in.Bottom - wb + 1, in.Right - wr, in.Bottom);
    if (wl > 0)
        band(in.Left, in.Top + wt, in.Left + wl - 1, in.Bottom - wb);
    if (wr > 0)
        band(in.Right - wr + 1, in.Top + wt, in.Right, in.Bottom - wb);
    // A corner is painted only if both sides that meet there have a width.
    if (wl > 0 && wt > 0)
        band(in.Left, in.Top, in.Left + wl - 1, in.Top + wt - 1);
    if (wr > 0 && wt > 0)
        band(in.Right - wr + 1, in.Top, in.Right, in.Top + wt - 1);
    if (wl > 0 && wb > 0)
        band(in.Left, in.Bottom - wb + 1, in.Left + wl - 1, in.Bottom);
    if (wr > 0 && wb > 0)
        band(in.Right - wr + 1, in.Bottom - wb + 1, in.Right, in.Bottom);

    // Undoes all changes, including the solid brush style that filled bands leave behind.
    pen = savedPen;
    brush.Color = savedBrushColor;
    brush.Style = savedBrushStyle;
}

void TzpAbstractCanvas::DrawFrameWithShadow(const TRect &rect)
{
    TzpBrush &brush = GetBrush();
    const TColor saved = brush.Color;
    brush.Color = 0;
    // The frame lies one pixel outside rect. The shadow strips are two pixels thick, so framing
    // them leaves no gap: for 10 to 19 the frame is at 9 and 20, the shadow at 21 and 22, starting
    // at 11.
    FrameRect(rect.Left - 1, rect.Top - 1, rect.Right + 1, rect.Bottom + 1);
    FrameRect(rect.Right + 2, rect.Top + 1, rect.Right + 3, rect.Bottom + 3);
    FrameRect(rect.Left + 1, rect.Bottom + 2, rect.Right + 3, rect.Bottom + 3);
    brush.Color = saved;
}

bool TzpAbstractCanvas::IntersectsView(int32_t left, int32_t top, int32_t right,
                                       int32_t bottom) const
{
    return RectCoordsIntersect(left, top, right, bottom, ViewRect.Left, ViewRect.Top,
                               ViewRect.Right, ViewRect.Bottom);
}

bool TzpAbstractCanvas::ContainsRect(int32_t left, int32_t top, int32_t right,
                                     int32_t bottom) const
{
    return left >= ViewRect.Left && top >= ViewRect.Top && right <= ViewRect.Right &&
           bottom <= ViewRect.Bottom;
}

bool TzpAbstractCanvas::IntersectsClip(const TRect &rect) const
{
    const std::optional<QRect> &clip = ClipRegions.back();
    // No clip means everything can be seen.
    if (!clip)
        return true;
    return toWindow(rect.Left, rect.Top, rect.Right, rect.Bottom).intersects(*clip);
}

void TzpAbstractCanvas::SetOrigin(int32_t x, int32_t y)
{
    // Taken before the edges move, so scrolling keeps the size: x 50 with width 200 gives Right
    // 249.
    const int32_t width = Width(), height = Height();
    ViewRect.Left = x;
    ViewRect.Top = y;
    ViewRect.Right = x + width - 1;
    ViewRect.Bottom = y + height - 1;
}

void TzpAbstractCanvas::SetSize(int32_t width, int32_t height)
{
    ViewRect.Right = ViewRect.Left + width - 1;
    ViewRect.Bottom = ViewRect.Top + height - 1;
}

int TzpAbstractCanvas::GetFontSize() const
{
    const TzpFont &font = VclCanvas->Font;
    if (font.Height == 0)
        return font.Size;
    // A height other than zero wins over Size. It is taken as pixels at 96 per inch and rounded,
    // sign ignored: -16 gives 12 points, -13 gives 10.
    return int(std::floor(std::abs(font.Height) * 72.0 / 96.0 + 0.5));
}

void TzpAbstractCanvas::SetFontSize(int points)
{
    GetFont().Size = points;
    // Clearing Height lets GetFontSize report the size just set.
    GetFont().Height = 0;
}

// Owns its canvas, and makes a compatible one when given null.
TzpScrollCanvas::TzpScrollCanvas(std::unique_ptr<TzpCanvas> canvas)
    : TzpAbstractCanvas(nullptr), m_ownCanvas(canvas ? std::move(canvas)
                                                     : std::make_unique<TzpCompatibleCanvas>())
{
    // Set here because the base class is constructed before m_ownCanvas exists.
    VclCanvas = m_ownCanvas.get();
    VclCanvas->TextFlags |= ETO_OPAQUE;
}

TzpScrollCanvas::~TzpScrollCanvas()
{
    // The owned canvas is destroyed before the base destructor runs, so the base must not keep a
    // pointer to it.
    VclCanvas = nullptr;
}
