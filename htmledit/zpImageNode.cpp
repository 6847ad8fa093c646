// Picture windows: sizing, painting, selection, dragging to a new place and resizing by the
// handle; and the placing of floated pictures beside the text.
#include "htmledit/zpImageNode.h"

#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpGraphics.h"
#include "htmledit/zpHtmlEdit.h"
#include "htmledit/zpScrollCanvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// To the nearest integer, halves to the even one.
int32_t roundEven(double value)
{
    return int32_t(std::nearbyint(value));
}

// A width of zero or less counts as not given, which also keeps it out of the ratio sums in
// LayoutImage.
bool validWidth(TzpHtmlTag &tag) { return tag.HasValidWidth() && tag.GetWidth() > 0; }
bool validHeight(TzpHtmlTag &tag) { return tag.HasValidHeight() && tag.GetHeight() > 0; }

constexpr int CursorDefault = 0, CursorSizeNESW = -6, CursorSizeNWSE = -8;

} // namespace

// ---------------------------------------------------------------------------------------------
// Skin

std::unique_ptr<TzpSkinNode> TzpSkinNode::CreateImageSkin(TzpWindow *parent, TzpChunkElement *element,
                                                          TzpWindow *anchor)
{
    // The skin is the outer window that takes part in the layout; the image node is its first
    // child and does the painting and the mouse work. Moving or sizing the picture therefore has
    // to reach the skin as well.
    auto skin = std::make_unique<TzpSkinNode>(parent);
    skin->Anchor = anchor;
    auto image = std::make_unique<TzpImageNode>(skin.get());
    image->SetElement(element);
    // The float side is read after the node has been added, because the style sheet is reached
    // through the node's editor.
    TzpImageNode *raw = skin->Add(std::move(image));
    if (raw->Editor() && raw->Editor()->StyleSheet && element && element->Tag) {
        const int side = GetTagFloat(*element->Tag, *raw->Editor()->StyleSheet);
        // FloatSide uses the numbers of the alignments: 0 left, 1 right, 2 none. Whatever
        // GetTagFloat reports that is not a side becomes 2.
        raw->FloatSide = IsFloatSide(side) ? uint8_t(side) : uint8_t(2);
    }
    skin->WindowFlags->SetFlag(zpWindowFloating, raw->FloatSide != 2);
    return skin;
}

TzpImageNode *TzpSkinNode::ImageNode() const
{
    return ChildCount() > 0 ? dynamic_cast<TzpImageNode *>(ChildAt(0)) : nullptr;
}

void TzpSkinNode::LayoutImage(int32_t room)
{
    TzpImageNode *image = ImageNode();
    if (!image)
        return;
    image->LayoutImage();
    TzpHTMLEditBase *editor = Editor();
    // A room of zero or less means no limit. The room covers the picture with its insets, so the
    // insets come off before the picture itself is narrowed, and at least one pixel is left.
    if (room > 0 && image->Width > room && (!editor || editor->DownsizingEnabled))
        image->SetWidthKeepingRatio(std::max<int32_t>(room - image->InsetWidth(), 1));
    Width = image->Width;
    Height = image->Height;
    WindowFlags->SetFlag(zpNodeLayoutPending, false);
}

// This is the mark of the element inside a text selection, which Paint shows by tinting the
// picture. It is separate from the node's own Selected, which brings the frame and the handle.
void TzpSkinNode::SetImageSelected(bool selected)
{
    if (TzpImageNode *image = ImageNode())
        if (image->Element && bool(image->Element->Selected) != selected)
            image->Element->Selected = selected;
}

bool IsSkinOfImage(TzpWindow *window, TzpImageNode *&image)
{
    auto *skin = dynamic_cast<TzpSkinNode *>(window);
    image = skin ? skin->ImageNode() : nullptr;
    return image != nullptr;
}

int FloatSideOf(TzpWindow *window)
{
    TzpImageNode *image = nullptr;
    // The 5 stands for no side and equals none of 0, 1 and 2, so a comparison with a real side
    // fails for windows that are not pictures.
    return IsSkinOfImage(window, image) ? image->FloatSide : 5;
}

// Tries a limited set of positions instead of every pixel: the starting corner and the places at
// and next to the edges of the other floats. Rows are tried from the top and, within a row, from
// the float's own side, so the first fit is the highest and then the outermost. Room 0 to 299 with
// a left float of 100 by 80 at the corner: a new left float 120 wide lands at x 100, top 0; one
// 250 wide finds no place there and lands at x 0, top 80.
void PlaceFloat(TzpWindow &root, TzpWindow &floating, int32_t y, int32_t left, int32_t right,
                bool floatLeft)
{
    std::vector<int32_t> ys{y}, xs{floatLeft ? left : right};
    std::vector<TzpWindow *> others;
    if (root.FloatingWindows)
        for (TzpWindow *window : root.FloatingWindows->Items()) {
            if (window == &floating)
                continue;
            // A float still waiting for its place has coordinates that mean nothing yet and must
            // not push others away.
            if (auto *skin = dynamic_cast<TzpSkinNode *>(window); skin && skin->PlacementPending)
                continue;
            others.push_back(window);
            for (int32_t x : {window->Left - 1, window->Left, window->Left + 1,
                              window->Left + window->Width - 2, window->Left + window->Width - 1,
                              window->Left + window->Width})
                if (x >= left && x <= right)
                    xs.push_back(x);
            for (int32_t top : {window->Top, window->Top + 1, window->Top + window->Height - 1,
                                window->Top + window->Height})
                if (top >= y)
                    ys.push_back(top);
        }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    // For a right float each x stands for the right edge, so the list is walked from the right
    // margin inwards.
    if (!floatLeft)
        std::reverse(xs.begin(), xs.end());
    // Tests the position just written into the floating window, so Left and Top have to be set
    // before each call. Right edges are inclusive, hence the minus one.
    auto fits = [&]() {
        if (floating.Top < y || floating.Left < left || floating.Left + floating.Width - 1 > right)
            return false;
        for (TzpWindow *other : others)
            if (RangesOverlap(floating.Left, floating.Left + floating.Width - 1, other->Left,
                              other->Left + other->Width - 1) &&
                RangesOverlap(floating.Top, floating.Top + floating.Height - 1, other->Top,
                              other->Top + other->Height - 1))
                return false;
        return true;
    };
    bool placed = false;
    for (int32_t top : ys) {
        for (int32_t x : xs) {
            floating.Left = floatLeft ? x : x - floating.Width + 1;
            floating.Top = top;
            if (fits()) {
                placed = true;
                break;
            }
        }
        if (placed)
            break;
    }
    if (!placed) {
        // Wider than the room: below every other float, at its side.
        int32_t lowest = y;
        for (TzpWindow *other : others)
            lowest = std::max(lowest, other->Top + other->Height);
        floating.Top = lowest;
        floating.Left = floatLeft ? left : right - floating.Width + 1;
    }
    // From here on the window counts as an obstacle for the floats placed after it.
    if (auto *skin = dynamic_cast<TzpSkinNode *>(&floating))
        skin->PlacementPending = false;
}

// ---------------------------------------------------------------------------------------------
// Image node: layout

TzpImageNode::TzpImageNode(TzpWindow *parent) : TzpDocumentNode(parent) {}

TzpImageNode::~TzpImageNode()
{
    // The editor keeps plain pointers to the node under the mouse, so they are cleared first. The
    // scaled copy is given back while CountedSource still names the entry it came from.
    TzpHTMLEditBase *editor = Editor();
    if (editor && editor->MouseImage == this)
        editor->MouseImage = nullptr;
    if (editor && editor->HoverImage == this)
        editor->HoverImage = nullptr;
    releaseScaled();
    if (editor && editor->ImageCache && !CountedSource.isEmpty())
        editor->ImageCache->Release(CountedSource);
    if (ImageObject) {
        // The recycler may keep the object for a host that still holds it; with Node cleared it no
        // longer points at this window.
        ImageObject->Node = nullptr;
        if (editor && editor->ImageRecycler)
            editor->ImageRecycler->ReturnImage(ImageObject);
        ImageObject.reset();
    }
}

void TzpImageNode::releaseScaled()
{
    // The key is valid just while a use of a cache copy is held. A picture the node scaled itself,
    // or shows at its own size, leaves the key invalid, and then there is nothing to give back.
    if (ScaledKey.isValid())
        if (TzpHTMLEditBase *editor = Editor(); editor && editor->ImageCache)
            editor->ImageCache->ReleaseScaledGraphic(CountedSource, ScaledKey.width(), ScaledKey.height());
    ScaledKey = QSize();
    ScaledGraphic = QImage();
}

void TzpImageNode::SetElement(TzpChunkElement *element)
{
    Element = element;
    ElementId = element ? element->Id : 0;
}

void TzpImageNode::SetPosition(int32_t x, int32_t y)
{
    if (Parent) {
        // The skin is moved, not this node, which stays at 0,0 inside it.
        Parent->Left = x;
        Parent->Top = y;
    }
    Positioned = true;
}

void TzpImageNode::LayoutImage()
{
    TzpHTMLEditBase *editor = Editor();
    TzpHtmlTag *tag = Element ? Element->Tag.get() : nullptr;
    QString alt;
    if (tag) {
        alt = tag->GetAttribute(QStringLiteral("alt"));
        SourceUrl = tag->GetAttribute(QStringLiteral("src"));
    }
    Graphic = editor && !SourceUrl.isEmpty() ? editor->ImageOf(SourceUrl) : QImage();
    // Must come before CountedSource changes below, since the use of the scaled copy is given back
    // under the old source.
    releaseScaled();
    // One use of the cache entry while the node shows it: a shown picture is kept.
    if (editor && CountedSource != SourceUrl) {
        if (!CountedSource.isEmpty())
            editor->ImageCache->Release(CountedSource);
        CountedSource = SourceUrl;
        if (!CountedSource.isEmpty())
            editor->ImageCache->AddRef(CountedSource);
    }
    HighlightBitmap = QImage();

    // Only the picture's own box style: nothing cascades into it from the blocks around it.
    StyleStack->Clear();
    StyleStack->InvalidateCache();
    ApplyTagStyles(Element);
    // Cleared so that values from an earlier layout do not remain when the style no longer sets
    // them.
    Margin = BorderWidth = Padding = {};
    ReadBoxStyle(true, true, true);

    const bool known = Graphic.width() > 0 && Graphic.height() > 0;
    // Without a picture each side the tag lacks is 50. With one, a single given side fixes the
    // other by the picture's ratio: 400 by 300 with a width of 200 becomes 200 by 150, and with a
    // height of 150 also 200 by 150. Two given sides are taken as they are, even if they distort
    // the picture; with none the picture's own size counts.
    int32_t width = 50, height = 50;
    if (!known) {
        width = tag && validWidth(*tag) ? tag->GetWidth() : 50;
        height = tag && validHeight(*tag) ? tag->GetHeight() : 50;
    } else if (tag && validWidth(*tag)) {
        width = tag->GetWidth();
        height = validHeight(*tag) ? tag->GetHeight()
                                   : roundEven(double(Graphic.height()) / Graphic.width() * width);
    } else if (tag && validHeight(*tag)) {
        height = tag->GetHeight();
        width = roundEven(double(Graphic.width()) / Graphic.height() * height);
    } else {
        width = Graphic.width();
        height = Graphic.height();
    }
    // Sizes a document may give beyond all measure stay within what the sums can hold.
    NaturalWidth = std::clamp(width, 1, 100000);
    NaturalHeight = std::clamp(height, 1, 100000);
    Downsized = false;
    // The window's size is the picture plus its insets on both sides. The position is left at the
    // origin because the skin carries the real one.
    SetBounds(0, 0, InsetLeft + InsetRight + NaturalWidth, InsetTop + InsetBottom + NaturalHeight);

    HintAreas.reset();
    if (!alt.isEmpty()) {
        // The area is relative to the window and inclusive, hence the minus one. It covers the
        // picture without its insets and is built anew at each layout because the size may have
        // changed.
        const TRect inner{InsetLeft, InsetTop, Width - InsetRight - 1, Height - InsetBottom - 1};
        AddHintArea(std::make_unique<TzpRectangularHintTriggerArea>(
            this, alt, std::make_unique<TzpHintSettings>(), inner));
    }
    WindowFlags->SetFlag(zpNodeLayoutPending, false);
}

void TzpImageNode::SetWidthKeepingRatio(int32_t width)
{
    // Works from the natural size, not the current one, so repeated calls do not add up rounding
    // errors. Natural 400 by 200 with a width of 280 gives a height of 140; a very flat picture
    // keeps at least one pixel.
    const int32_t height = std::max<int32_t>(1, roundEven(double(NaturalHeight) / NaturalWidth * width));
    Downsized = width < NaturalWidth;
    Width = InsetLeft + InsetRight + width;
    Height = InsetTop + InsetBottom + height;
    // The skin has to keep the same outer size, as the layout and the placing of floats measure
    // the skin.
    if (Parent) {
        Parent->Width = Width;
        Parent->Height = Height;
    }
}

TRect TzpImageNode::InnerRect() const
{
    const TRect r = GetAbsoluteRect();
    // The picture without margin, border and padding, in document coordinates; right and bottom
    // are the last pixels inside.
    return {r.Left + InsetLeft, r.Top + InsetTop, r.Right - InsetRight, r.Bottom - InsetBottom};
}

TRect TzpImageNode::HandleRect() const
{
    const TRect inner = InnerRect();
    // The handle sits in the corner that moves. A right float keeps its right edge, so its handle
    // is at the lower left. It is 6 by 6 pixels, one pixel in from the edge: with Right 199 and
    // Bottom 149 it covers 193 to 198 and 143 to 148.
    if (FloatSide == 1)
        return {inner.Left + 1, inner.Bottom - 6, inner.Left + 6, inner.Bottom - 1};
    return {inner.Right - 6, inner.Bottom - 6, inner.Right - 1, inner.Bottom - 1};
}

// ---------------------------------------------------------------------------------------------
// Painting

void TzpImageNode::Paint(TzpAbstractCanvas &canvas, bool paintChildren)
{
    TzpWindow::Paint(canvas, paintChildren);
    TzpHTMLEditBase *editor = Editor();
    const TRect inner = InnerRect();
    if (inner.Right < inner.Left || inner.Bottom < inner.Top || !canvas.IntersectsView(inner))
        return;
    const int32_t w = inner.Right - inner.Left + 1, h = inner.Bottom - inner.Top + 1;
    if (Graphic.isNull()) {
        // The placeholder while there is no picture.
        canvas.GetBrush().Style = bsSolid;
        canvas.GetBrush().Color = TColor(0);
        canvas.FrameRect(inner.Left, inner.Top, inner.Right, inner.Bottom);
        canvas.GetBrush().Color = TColor(0xF0F0F0);
        if (w > 2 && h > 2)
            canvas.FillRect(inner.Left + 1, inner.Top + 1, inner.Right - 1, inner.Bottom - 1);
        TzpFont &font = canvas.GetFont();
        // The canvas font is shared with whatever is painted next, so it is copied here and put
        // back after the text.
        const TzpFont saved = font;
        font.Name = QStringLiteral("Arial");
        font.Size = 12;
        font.Height = 0;
        font.Color = TColor(0);
        font.Bold = font.Italic = font.Underline = font.StrikeOut = false;
        const QString text = QStringLiteral("Image");
        const QSize extent = canvas.TextExtent(text);
        canvas.GetBrush().Style = bsClear;
        canvas.PushClipRect(inner.Left, inner.Top, inner.Right, inner.Bottom);
        canvas.TextOut(inner.Left + (w - extent.width()) / 2, inner.Top + (h - extent.height()) / 2, text);
        canvas.PopClip();
        canvas.GetBrush().Style = bsSolid;
        font = saved;
    } else {
        // The picture is fitted once and kept until the shown size changes or a new layout
        // releases it.
        if (ScaledGraphic.isNull() || ScaledGraphic.width() != w || ScaledGraphic.height() != h) {
            releaseScaled();
            // Nodes that show the picture at one size share the cache's copy.
            QImage *shared = Graphic.size() == QSize(w, h) || !editor || SourceUrl.isEmpty()
                                 ? nullptr
                                 : editor->ImageCache->GetScaledGraphic(SourceUrl, w, h);
            if (shared) {
                // The node holds its own QImage value, whose pixels are shared by reference count,
                // so it can go on drawing even if the cache lets the copy go. Setting the key
                // records the use that releaseScaled gives back.
                ScaledGraphic = *shared;
                ScaledKey = QSize(w, h);
            } else {
                ScaledGraphic = Graphic.size() == QSize(w, h)
                                    ? Graphic
                                    : Graphic.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
        }
        if (Dragging && editor) {
            // The picture stays greyed out in its old place while it is dragged.
            if (auto grey = OverlayColor(ScaledGraphic, editor->ImageDragging.ImageDragGrayoutColor,
                                         100 - editor->ImageDragging.ImageDragGrayoutAlpha))
                canvas.Draw(inner.Left, inner.Top, *grey);
        } else if (Element && Element->Selected && editor) {
            // The tinted picture is costly to make and is kept between paints. A layout clears it,
            // so here the size is enough to tell whether it still fits.
            if (HighlightBitmap.isNull() || HighlightBitmap.size() != ScaledGraphic.size())
                if (auto blended = OverlayColor(ScaledGraphic, editor->HighlightColor, 60))
                    HighlightBitmap = *blended;
            canvas.Draw(inner.Left, inner.Top, HighlightBitmap.isNull() ? ScaledGraphic : HighlightBitmap);
        } else {
            canvas.Draw(inner.Left, inner.Top, ScaledGraphic);
        }
        if (Downsized && editor && !editor->ImageDownsizeOverlay.isNull()) {
            const QImage &overlay = editor->ImageDownsizeOverlay;
            // The margin is 5 pixels, or half of what is left when the picture is less than 10
            // pixels larger than the overlay. Overlay 16 wide: a picture of 100 gives 5, one of 20
            // gives 2. One of 10 gives -3, which puts x left of the picture, and the overlay is
            // left out.
            const int32_t mx = w < overlay.width() + 10 ? (w - overlay.width()) / 2 : 5;
            const int32_t my = h < overlay.height() + 10 ? (h - overlay.height()) / 2 : 5;
            const int32_t x = inner.Right - overlay.width() - mx, y = inner.Bottom - overlay.height() - my;
            if (x >= inner.Left && y >= inner.Top) {
                // Magenta is the overlay's transparent colour.
                QImage masked = overlay.convertToFormat(QImage::Format_ARGB32);
                for (int row = 0; row < masked.height(); ++row) {
                    auto *line = reinterpret_cast<QRgb *>(masked.scanLine(row));
                    // The mask drops the alpha byte, so a magenta pixel matches whatever its
                    // opacity; zero makes it fully transparent.
                    for (int col = 0; col < masked.width(); ++col)
                        if ((line[col] & 0xFFFFFF) == 0xFF00FF)
                            line[col] = 0;
                }
                canvas.Draw(x, y, masked);
            }
        }
    }
    // The frame and handle are inverted on top of the picture. They are left out during a drag,
    // when the picture is shown greyed in its old place.
    if (Selected && !Dragging) {
        canvas.InvertFrame(inner);
        if (CanResize)
            canvas.InvertRect(HandleRect());
    }
}

void TzpImageNode::PaintOverlay(TzpAbstractCanvas &canvas)
{
    TzpHTMLEditBase *editor = Editor();
    // Resizing comes first and returns, so a drag preview is not drawn over the resize frame.
    if (Resizing && editor) {
        const TRect &frame = ResizeFrameRect;
        if (!Graphic.isNull() && editor->ImageResizing.ImageResizeAlphaBlended) {
            const int32_t w = frame.Right - frame.Left + 1, h = frame.Bottom - frame.Top + 1;
            if (w > 0 && h > 0) {
                QImage shown = Graphic.scaled(w, h).convertToFormat(QImage::Format_ARGB32);
                // The setting is a percentage of transparency: 0 gives 255, fully opaque, and 40
                // gives 153. The same alpha then replaces that of each pixel.
                const uint32_t alpha = uint32_t(255 * (100 - editor->ImageResizing.ImageResizeAlpha) / 100);
                for (int row = 0; row < shown.height(); ++row) {
                    auto *line = reinterpret_cast<QRgb *>(shown.scanLine(row));
                    for (int col = 0; col < shown.width(); ++col)
                        line[col] = (line[col] & 0xFFFFFF) | (alpha << 24);
                }
                canvas.Draw(frame.Left, frame.Top, shown);
            }
        }
        canvas.GetBrush().Style = bsSolid;
        canvas.GetBrush().Color = TColor(0);
        canvas.FrameRect(frame.Left, frame.Top, frame.Right, frame.Bottom);
        return;
    }
    if (!Dragging || !editor)
        return;
    if (DropTarget && DropBar != 0) {
        const TRect r = DropTarget->GetAbsoluteRect();
        const int32_t width = r.Right - r.Left + 1;
        // The bar takes a percentage of the block's width and is centred: a block 200 wide with a
        // setting of 50 gets a bar of 100 with 50 free on each side.
        const int32_t barWidth = roundEven(width / 100.0 * editor->ImageDragging.ImageDragTargetBarWidth);
        const int32_t indent = (width - barWidth) / 2;
        canvas.GetBrush().Style = bsSolid;
        canvas.GetBrush().Color = editor->ImageDragging.ImageDragTargetBarColor;
        const int32_t top = DropBar == 1 ? r.Top : r.Bottom - 1;
        canvas.FillRect(r.Left + indent, top, r.Right - indent, top + 1);
    }
    const int alignment = dropAlignmentAt(DragPoint);
    // No preview appears where a release would leave the picture as it is, so what is shown
    // matches what endDrag would do.
    TPoint position{};
    if (noRealMove(alignment) || !dropPosition(DragPoint, alignment, position))
        return;
    // The copy already fitted by Paint is preferred, which usually spares scaling the full picture
    // at each move.
    const QImage &picture = ScaledGraphic.isNull() ? Graphic : ScaledGraphic;
    const int32_t w = InnerWidth(), h = InnerHeight();
    if (picture.isNull()) {
        canvas.GetBrush().Color = TColor(0);
        canvas.FrameRect(position.X, position.Y, position.X + w - 1, position.Y + h - 1);
        return;
    }
    QImage shown = picture.size() == QSize(w, h) ? picture : picture.scaled(w, h);
    shown = shown.convertToFormat(QImage::Format_ARGB32);
    // Half transparent, so that the place it would go shows through.
    for (int row = 0; row < shown.height(); ++row) {
        auto *line = reinterpret_cast<QRgb *>(shown.scanLine(row));
        for (int col = 0; col < shown.width(); ++col)
            line[col] = (line[col] & 0xFFFFFF) | (0x80u << 24);
    }
    canvas.Draw(position.X, position.Y, shown);
}

void TzpImageNode::repaint()
{
    if (TzpHTMLEditBase *editor = Editor()) {
        // The update is processed at once, so the frame or drag preview keeps up with the mouse.
        editor->RequestRepaint();
        editor->ProcessPendingUpdates();
    }
}

// ---------------------------------------------------------------------------------------------
// Selection

void TzpImageNode::select(std::unique_ptr<TzpImage> object)
{
    TzpHTMLEditBase *editor = Editor();
    Selected = true;
    // An object from an earlier selection goes back to the recycler before its place is taken.
    if (ImageObject && editor && editor->ImageRecycler)
        editor->ImageRecycler->ReturnImage(ImageObject);
    ImageObject = std::move(object);
    const bool readOnly = editor && editor->ReadOnly;
    CanResize = CanDrag = !readOnly;
    if (editor) {
        // The host gets both permissions as proposals and may take them away. In a read-only
        // control they are cleared again after the call, so the host cannot grant them there.
        editor->ImageSelected(ImageObject.get(), CanResize, CanDrag);
        if (readOnly)
            CanResize = CanDrag = false;
        editor->RequestRepaint();
    }
}

// Selects the picture without the click event and without the host's say over it. Nothing happens
// without an editor and its recycler.
void TzpImageNode::SelectWithNewObject()
{
    TzpHTMLEditBase *editor = Editor();
    if (!editor || !editor->ImageRecycler)
        return;
    select(editor->ImageRecycler->GetImage(editor, this, ElementId));
}

void TzpImageNode::Unselect()
{
    TzpHTMLEditBase *editor = Editor();
    // Comes before the state is cleared, so a hover that was announced to the host also gets its
    // end.
    mouseLeaveStep();
    Selected = false;
    CanResize = false;
    // Without Armed the next mouse move cannot start a drag, even though CanDrag keeps its value.
    Armed = false;
    if (ImageObject && editor && editor->ImageRecycler) {
        ImageObject->Node = nullptr;
        editor->ImageRecycler->ReturnImage(ImageObject);
    }
    ImageObject.reset();
    if (editor)
        editor->RequestRepaint();
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TzpImageNode::mouseEnterStep()
{
    TzpHTMLEditBase *editor = Editor();
    // MouseInside pairs the two events: one enter, then one leave, however many moves lie between.
    if (MouseInside || !editor)
        return;
    MouseInside = true;
    int cursor = CursorDefault;
    if (editor->OnImageMouseEnter) {
        // An unselected node has no object of its own, so the handler gets one that lives just for
        // the call and must not be kept.
        TzpImage temporary(editor, this, ElementId);
        editor->OnImageMouseEnter(editor, &temporary, cursor);
    }
    editor->SetEditorCursor(cursor);
}

void TzpImageNode::mouseLeaveStep()
{
    TzpHTMLEditBase *editor = Editor();
    if (!MouseInside || !editor)
        return;
    MouseInside = false;
    if (editor->OnImageMouseLeave) {
        TzpImage temporary(editor, this, ElementId);
        editor->OnImageMouseLeave(editor, &temporary);
    }
    editor->SetEditorCursor(CursorDefault);
}

void TzpImageNode::MouseLeave()
{
    // During a drag or resize the mouse may leave the picture while the node still handles it; the
    // hover state is then left alone.
    if (!Resizing && !Dragging)
        mouseLeaveStep();
}

void TzpImageNode::MouseDown(const TPoint &point, int button, bool doubleClick)
{
    TzpHTMLEditBase *editor = Editor();
    if (!editor)
        return;
    if (doubleClick) {
        // The second press of a double click: the event fires at the button up.
        if (Selected) {
            PendingDoubleClick = true;
            // The node is made the mouse target so that the button up, where the event fires,
            // reaches it.
            editor->MouseImage = this;
        }
        return;
    }
    PendingDoubleClick = false;
    mouseLeaveStep();
    std::unique_ptr<TzpImage> object = editor->ImageRecycler->GetImage(editor, this, ElementId);
    // Buttons 1 and 2 propose a selection, others do not; the host may change the answer in
    // ImageClicked.
    bool doSelect = button == 1 || button == 2;
    editor->ImageClicked(object.get(), button, editor->DocumentToClient(point), doSelect);
    // An already selected node keeps the object it has, and the one made for this click goes back.
    if (!doSelect || Selected)
        editor->ImageRecycler->ReturnImage(object);
    else
        select(std::move(object));
    if (editor->ReadOnly)
        CanResize = false;
    if (!Selected)
        return;
    editor->MouseImage = this;
    if (button == 1 && !editor->ReadOnly) {
        const TRect handle = HandleRect();
        // The handle lies inside the picture, so it has to be tested before the drag; otherwise a
        // press on it would arm a drag.
        if (CanResize && PointInRectInclusive(point, handle)) {
            startResize(point);
        } else if (CanDrag && PointInRectInclusive(point, InnerRect())) {
            const TRect inner = InnerRect();
            // A press just arms the drag; the first move starts it. GrabOffset remembers where
            // inside the picture it was taken, so the preview keeps that point under the mouse.
            Armed = true;
            GrabOffset = {point.X - inner.Left, point.Y - inner.Top};
            DownPoint = point;
        }
    } else if (button == 2) {
        CloseHint();
        // Lets the repaint requested by the selection take place before the popup is shown.
        editor->ProcessPendingUpdates();
        editor->ShowImagePopup(editor->DocumentToClient(point));
    }
}

void TzpImageNode::MouseMove(const TPoint &point, bool buttonHeld)
{
    TzpHTMLEditBase *editor = Editor();
    if (!editor)
        return;
    // A move between the second press and the release cancels the pending double click.
    PendingDoubleClick = false;
    const bool onHandle = Selected && CanResize && PointInRectInclusive(point, HandleRect());
    if (!Resizing && !Dragging) {
        // The handle counts as outside the picture for the hover events, and so does any point
        // while a button is held.
        if (PointInRectInclusive(point, InnerRect()) && !onHandle && !buttonHeld)
            mouseEnterStep();
        else
            mouseLeaveStep();
    }
    if (CanDrag && Armed && !Resizing) {
        if (Dragging)
            dragMove(point);
        else
            startDrag(point);
        return;
    }
    if (Resizing) {
        // The clamped point is stored because finishResize computes the final size from it and not
        // from the point of the button up.
        ResizePoint = clampHandle(point);
        const TRect frame = ResizeFrame(InnerRect(), ResizePoint.X, ResizePoint.Y,
                                        editor->ImageResizing.ImageResizeKeepProportion, FloatSide == 1);
        ResizeFrameRect = frame;
        if (editor->OnImageResizingSizeChanged)
            editor->OnImageResizingSizeChanged(editor, ImageObject.get(), frame.Right - frame.Left + 1,
                                               frame.Bottom - frame.Top + 1);
        repaint();
        return;
    }
    // The flag makes the cursor change just on the way onto or off the handle, not at each move.
    if (onHandle && !HandleCursorShown) {
        HandleCursorShown = true;
        editor->SetEditorCursor(FloatSide == 1 ? CursorSizeNESW : CursorSizeNWSE);
    } else if (!onHandle && HandleCursorShown) {
        HandleCursorShown = false;
        editor->SetEditorCursor(CursorDefault);
    }
}

void TzpImageNode::MouseUp(const TPoint &point)
{
    TzpHTMLEditBase *editor = Editor();
    if (!editor)
        return;
    Armed = false;
    // A drag or resize under way keeps the mouse target here; endDrag and finishResize clear it
    // themselves.
    if (editor->MouseImage == this && !Dragging && !Resizing)
        editor->MouseImage = nullptr;
    if (PendingDoubleClick) {
        PendingDoubleClick = false;
        if (editor->OnImageDoubleClicked && ImageObject)
            editor->OnImageDoubleClicked(editor, ImageObject.get(), editor->DocumentToClient(point));
        return;
    }
    if (Dragging) {
        DragPoint = point;
        endDrag(false); // may free the node
        return;
    }
    if (Resizing)
        finishResize(); // may free the node
}

void TzpImageNode::CancelDrag()
{
    Armed = false;
    if (Dragging)
        endDrag(true);
}

// ---------------------------------------------------------------------------------------------
// Dragging

int TzpImageNode::DropAlignment(int32_t lineLeft, int32_t lineRight, int32_t cx, uint8_t allowed)
{
    if (allowed == 0)
        allowed = 7;
    const bool hasLeft = allowed & 1, hasCenter = allowed & 2, hasRight = allowed & 4;
    const int32_t w = lineRight - lineLeft + 1, third = w / 3;
    // Zones as [from, to]; an absent zone has to < from.
    int32_t l0 = 0, l1 = -1, c0 = 0, c1 = -1, r0 = 0, r1 = -1;
    if (hasLeft && !hasCenter && !hasRight) {
        l0 = lineLeft, l1 = lineRight;
    } else if (hasRight && !hasLeft && !hasCenter) {
        r0 = lineLeft, r1 = lineRight;
    } else if (hasCenter && !hasLeft && !hasRight) {
        c0 = lineLeft, c1 = lineRight;
    } else if (hasLeft && hasRight && !hasCenter) {
        l0 = lineLeft, l1 = lineLeft + w / 2;
        r0 = l1 + 1, r1 = lineRight;
    } else {
        // The centre takes the middle third and a side takes its outer third. On a line of two
        // pixels the third is 0, so both sides come out empty and the centre takes it all.
        c0 = lineLeft + third, c1 = lineRight - third;
        if (hasLeft)
            l0 = lineLeft, l1 = c0 - 1;
        if (hasRight)
            r0 = c1 + 1, r1 = lineRight;
    }
    const bool left = l1 >= l0, center = c1 >= c0, right = r1 >= r0;
    if (left && cx >= l0 && cx <= l1)
        return 0;
    if (right && cx >= r0 && cx <= r1)
        return 1;
    if (center && cx >= c0 && cx <= c1)
        return 2;
    // Beyond the line's ends: the nearest zone.
    if (left && l1 >= cx)
        return 0;
    if (!left) {
        if (!center && right && r0 >= cx)
            return 1;
        if (center && c1 >= cx)
            return 2;
    }
    if (right && r0 <= cx)
        return 1;
    if (!right) {
        if (!center && left && l1 <= cx)
            return 0;
        if (center && c0 <= cx)
            return 2;
    }
    return 5;
}

// Climbs from the window at the point to the nearest block and gives the span between that block's
// insets, in document coordinates. False when there is no block or the span is empty. Where no
// block is found, the outputs are left as they were, so callers set them beforehand.
bool TzpImageNode::contentLineAt(int32_t x, int32_t y, int32_t &left, int32_t &right,
                                 TzpBlockNode **block) const
{
    TzpWindow *root = const_cast<TzpImageNode *>(this)->GetRoot();
    TzpWindow *hit = root->FindWindowAt(x, y, false);
    while (hit && !dynamic_cast<TzpBlockNode *>(hit))
        hit = hit->Parent;
    auto *found = dynamic_cast<TzpBlockNode *>(hit);
    if (!found)
        return false;
    const int32_t ax = found->AbsoluteLeft();
    left = ax + found->InsetLeft;
    right = ax + found->Width - found->InsetRight - 1;
    if (block)
        *block = found;
    return right >= left;
}

int TzpImageNode::dropAlignmentAt(const TPoint &point) const
{
    int32_t left = 0, right = 0;
    // The block at the picture's would-be top edge decides; the block under the mouse is the
    // second choice, for instance when the top edge is above the page's content.
    if (!contentLineAt(point.X, point.Y - GrabOffset.Y, left, right, nullptr) &&
        !contentLineAt(point.X, point.Y, left, right, nullptr))
        return 5;
    // The zone is chosen by the middle of the dragged picture and not by the mouse: mouse at 150,
    // taken 20 pixels in, picture 100 wide gives 180.
    const int32_t cx = point.X - GrabOffset.X + InnerWidth() / 2;
    return DropAlignment(left, right, cx, AllowedAlignments);
}

bool TzpImageNode::dropPosition(const TPoint &point, int alignment, TPoint &position) const
{
    if (alignment == 5)
        return false;
    int32_t left = 0, right = 0;
    if (!contentLineAt(point.X, point.Y - GrabOffset.Y, left, right, nullptr) &&
        !contentLineAt(point.X, point.Y, left, right, nullptr))
        return false;
    const int32_t top = point.Y - GrabOffset.Y, bottom = top + Height - 1;
    TzpWindow *root = const_cast<TzpImageNode *>(this)->GetRoot();
    if ((alignment == 0 || alignment == 1) && root->FloatingWindows) {
        // A side drop goes beside the floats already on that side.
        for (TzpWindow *window : root->FloatingWindows->Items()) {
            // The picture's own skin is skipped, since it leaves its old place with the drop.
            if (window == Parent || FloatSideOf(window) != alignment)
                continue;
            const TRect r = window->GetAbsoluteRect();
            if (!RangesOverlap(r.Top, r.Bottom, top, bottom))
                continue;
            if (alignment == 0)
                left = std::max(left, r.Right + 1);
            else
                right = std::min(right, r.Left - 1);
        }
    }
    if (alignment == 0)
        position.X = left + InsetLeft;
    else if (alignment == 1)
        position.X = right - InnerWidth() - InsetRight + 1;
    else
        position.X = left + InsetLeft + (right - left - Width + 1) / 2;
    position.Y = top;
    return true;
}

bool TzpImageNode::noRealMove(int alignment) const
{
    if (alignment == 5)
        return true;
    const TzpHTMLEditBase *editor = const_cast<TzpImageNode *>(this)->Editor();
    const int32_t threshold = editor ? editor->ImageDragging.ImageDragTreshold : 8;
    const int32_t dropTop = DragPoint.Y - GrabOffset.Y;
    // A drop on the same side counts as a move just when the top shifts by at least the threshold;
    // sideways movement within the same zone does not matter. With a threshold of 8, a shift of 7
    // pixels leaves the picture where it is.
    return alignment == FloatSide && std::abs(dropTop - InnerRect().Top) < threshold;
}

TzpBlockNode *TzpImageNode::holdingBlock() const
{
    // The search starts at the skin's anchor and not at its parent: the anchor tells which block
    // the picture belongs to, wherever the skin itself hangs in the window tree.
    TzpWindow *anchor = Parent ? Parent->Anchor : nullptr;
    for (TzpWindow *w = anchor; w; w = w->Parent)
        if (auto *block = dynamic_cast<TzpBlockNode *>(w))
            return block;
    return nullptr;
}

void TzpImageNode::startDrag(const TPoint &point)
{
    TzpHTMLEditBase *editor = Editor();
    if (!editor)
        return;
    editor->ImageDragActive = true;
    CloseHint();
    // All three alignments are offered and the handler may narrow them; if it leaves none of the
    // three bits, all are allowed again.
    AllowedAlignments = 7;
    if (editor->OnImageStartDragging)
        editor->OnImageStartDragging(editor, ImageObject.get(), AllowedAlignments);
    if ((AllowedAlignments & 7) == 0)
        AllowedAlignments = 7;
    // Set before dragMove, whose repaint draws the preview just while Dragging is set.
    Dragging = true;
    DragPoint = point;
    editor->MouseImage = this;
    dragMove(point);
}

void TzpImageNode::dragMove(const TPoint &point)
{
    DragPoint = point;
    const int alignment = dropAlignmentAt(point);
    // Left and right drops go to a text line, which endDrag looks for. A centre drop goes above or
    // below a block and needs the target and its bar.
    if (alignment != 2) {
        DropTarget = nullptr;
        DropBar = 0;
    } else {
        TzpBlockNode *target = nullptr;
        int32_t left = 0, right = 0;
        contentLineAt(point.X, point.Y, left, right, &target);
        if (target && target->IsRoot())
            target = nullptr;
        // Over the bare page or between blocks, the block of the text line nearest to the
        // picture's top edge is used.
        if (!target)
            if (auto *root = dynamic_cast<TzpDocumentNode *>(GetRoot()))
                if (TzpTextNode *line = root->NearestTextNode(point.Y - GrabOffset.Y))
                    target = dynamic_cast<TzpBlockNode *>(line->Parent);
        // Not the block that holds the picture now, nor the page itself.
        if (target && (target == holdingBlock() || target->IsRoot()))
            target = nullptr;
        DropTarget = target;
        DropBar = 0;
        if (target) {
            const int32_t y = point.Y - target->AbsoluteTop();
            // The upper half of the target means above it (1), the lower half below it (2): in a
            // block 40 high, y 15 gives 1 and y 20 gives 2.
            DropBar = y < target->Height / 2 ? 1 : 2;
        }
    }
    repaint();
}

void TzpImageNode::endDrag(bool cancelled)
{
    TzpHTMLEditBase *editor = Editor();
    Dragging = false;
    Armed = false;
    if (!editor)
        return;
    editor->ImageDragActive = false;
    editor->MouseImage = nullptr;
    const int alignment = dropAlignmentAt(DragPoint);
    // The target and place are copied before they are cleared: the drop below still needs them,
    // and the repaint of a refused drop must not show the bar.
    TzpBlockNode *target = DropTarget;
    const uint8_t place = DropBar;
    DropTarget = nullptr;
    DropBar = 0;
    TzpTextNode *line = nullptr;
    if (!cancelled && !noRealMove(alignment) && (alignment == 0 || alignment == 1)) {
        // The line nearest the drop among those under x, else the nearest at all.
        auto *root = dynamic_cast<TzpDocumentNode *>(GetRoot());
        const int32_t y = DragPoint.Y - GrabOffset.Y;
        std::vector<TzpTextNode *> lines;
        if (root)
            root->CollectTextNodes(lines);
        int32_t best = std::numeric_limits<int32_t>::max();
        // The first pass takes just lines that span the mouse's x; the second, over all lines,
        // runs when the first found none. The distance is 0 inside a line and otherwise the gap to
        // its nearer edge, and on a tie the earlier line wins.
        for (bool underX : {true, false}) {
            for (TzpTextNode *candidate : lines) {
                const TRect r = candidate->GetAbsoluteRect();
                if (underX && (DragPoint.X < r.Left || DragPoint.X > r.Right))
                    continue;
                const int32_t distance = y < r.Top ? r.Top - y : (y > r.Bottom ? y - r.Bottom : 0);
                if (distance < best) {
                    best = distance;
                    line = candidate;
                }
            }
            if (line)
                break;
        }
    }
    // A side drop needs a line with a first element, whose id names the place in the document; a
    // centre drop needs a block and a side of it. Anything else leaves the document unchanged.
    const bool drop = !cancelled && !noRealMove(alignment) &&
                      (((alignment == 0 || alignment == 1) && line && line->LineChunk &&
                        line->LineChunk->First) ||
                       (alignment == 2 && target && place != 0));
    if (!drop) {
        repaint();
        return;
    }
    // Copied to a local because the call takes the node down with it; no member may be touched
    // afterwards.
    const int32_t elementId = ElementId;
    if (alignment == 2)
        editor->DropImageBesideBlock(elementId, target, place == 1); // frees this node
    else
        editor->DropImageAtLine(elementId, line->LineChunk->First->Id, alignment); // frees this node
}

// ---------------------------------------------------------------------------------------------
// Resizing

TRect TzpImageNode::ResizeFrame(const TRect &inner, int32_t x, int32_t y, bool keepProportion,
                                bool rightFloat)
{
    const int32_t innerWidth = inner.Right - inner.Left + 1, innerHeight = inner.Bottom - inner.Top + 1;
    const double ratio = innerHeight > 0 ? double(innerWidth) / innerHeight : 1.0;
    int32_t widthFromX = rightFloat ? inner.Right - x + 1 : x - inner.Left + 1;
    int32_t heightFromY = y - inner.Top + 1;
    // A handle pulled past the opposite edge gives one pixel, not a negative size.
    widthFromX = std::max(widthFromX, 1);
    heightFromY = std::max(heightFromY, 1);
    int32_t width = widthFromX, height = heightFromY;
    if (keepProportion && ratio > 0) {
        const int32_t h1 = std::max(1, roundEven(widthFromX / ratio));
        const int32_t w2 = std::max(1, roundEven(ratio * heightFromY));
        // The products are compared in 64 bits because two large sides can exceed 32.
        if (int64_t(widthFromX) * h1 >= int64_t(w2) * heightFromY) {
            width = widthFromX;
            height = h1;
        } else {
            width = w2;
            height = heightFromY;
        }
    }
    if (rightFloat)
        return {inner.Right - width + 1, inner.Top, inner.Right, inner.Top + height - 1};
    return {inner.Left, inner.Top, inner.Left + width - 1, inner.Top + height - 1};
}

// The largest width is the constraint's, cut to what the holding block has left after the insets,
// and the largest height follows from it by the current ratio. Content 300 wide with insets of 10
// on both sides and a picture of 200 by 100: 280 by 140. The minimum is applied last and wins over
// a narrow block.
void TzpImageNode::maximumSize(int32_t &width, int32_t &height) const
{
    const TzpHTMLEditBase *editor = const_cast<TzpImageNode *>(this)->Editor();
    const TSizeConstraints constraints = editor ? *editor->ImageResizing.ImageResizeConstraints : TSizeConstraints{};
    width = constraints.MaxWidth;
    if (TzpBlockNode *block = holdingBlock())
        width = std::min(width, block->ContentWidth() - InsetLeft - InsetRight);
    width = std::max(width, constraints.MinWidth);
    const double ratio = InnerHeight() > 0 ? double(InnerWidth()) / InnerHeight() : 1.0;
    height = std::min(roundEven(width / ratio), constraints.MaxHeight);
    height = std::max(height, constraints.MinHeight);
}

TPoint TzpImageNode::clampHandle(const TPoint &point) const
{
    const TzpHTMLEditBase *editor = const_cast<TzpImageNode *>(this)->Editor();
    const TSizeConstraints constraints = editor ? *editor->ImageResizing.ImageResizeConstraints : TSizeConstraints{};
    int32_t maxWidth = 0, maxHeight = 0;
    maximumSize(maxWidth, maxHeight);
    const TRect inner = InnerRect();
    TPoint p = point;
    // std::clamp needs its lower bound not above its upper one, which holds because maximumSize
    // does not go below the minimum. With Left 100, a minimum of 20 and a maximum of 280, X stays
    // between 119 and 379, which are widths of 20 and 280. For a right float the same range is
    // measured back from the right edge.
    if (FloatSide == 1)
        p.X = std::clamp(p.X, inner.Right - maxWidth + 1, inner.Right - constraints.MinWidth + 1);
    else
        p.X = std::clamp(p.X, inner.Left + constraints.MinWidth - 1, inner.Left + maxWidth - 1);
    p.Y = std::clamp(p.Y, inner.Top + constraints.MinHeight - 1, inner.Top + maxHeight - 1);
    return p;
}

void TzpImageNode::startResize(const TPoint &point)
{
    TzpHTMLEditBase *editor = Editor();
    CloseHint();
    Resizing = true;
    // The point is clamped and the frame made at once, so a release without any move still has a
    // valid size to work with.
    ResizePoint = clampHandle(point);
    ResizeFrameRect = ResizeFrame(InnerRect(), ResizePoint.X, ResizePoint.Y,
                                  !editor || editor->ImageResizing.ImageResizeKeepProportion, FloatSide == 1);
    if (editor)
        editor->MouseImage = this;
}

void TzpImageNode::finishResize()
{
    TzpHTMLEditBase *editor = Editor();
    // Cleared before the events and the repaint, so the overlay no longer draws the resize frame.
    Resizing = false;
    if (!editor)
        return;
    editor->MouseImage = nullptr;
    editor->SetEditorCursor(CursorDefault);
    const TRect frame = ResizeFrame(InnerRect(), ResizePoint.X, ResizePoint.Y,
                                    editor->ImageResizing.ImageResizeKeepProportion, FloatSide == 1);
    int32_t width = frame.Right - frame.Left + 1, height = frame.Bottom - frame.Top + 1;
    bool confirm = true;
    if (editor->OnImageConfirmResize)
        editor->OnImageConfirmResize(editor, ImageObject.get(), width, height, confirm);
    // A refusal leaves the document alone; the repaint takes the frame off the screen.
    if (!confirm) {
        repaint();
        return;
    }
    int32_t maxWidth = 0, maxHeight = 0;
    maximumSize(maxWidth, maxHeight);
    // The limits are applied after the confirm event, so they bound the size that goes into the
    // document.
    width = std::min(width, maxWidth);
    height = std::min(height, maxHeight);
    editor->ResizeImageElement(ElementId, width, height); // frees this node
}
