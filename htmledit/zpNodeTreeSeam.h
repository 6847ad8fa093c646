#pragma once
// Entry points of the layout nodes into the kernel. The node code calls several kernel
// operations under other names, and a few with their arguments in another order (sizes as
// height then width, a column placement as width then left, a message's target before its
// identifier). Every such call goes through this header, so that each order is turned round in
// exactly one place; the kernel classes keep their own names and orders.
//
// Names that are the same on both sides (TzpFlags.GetFlag, TzpWindow.SetBounds, ...) are called
// directly. Mapping of the rest:
//   message Kind = Routing, X/Y = Position, ResultWindow = SourceWindow, Data = Object,
//     Flag1..Flag3 = Bool1..Bool3, Text = Text1, ContentChunk = Chunk, P1..P10 = Params,
//     ShiftState = Shift (same bits); Int4, ElementId and AlignValue are slots of their own
//   LayoutPending = window flag 2 (zpWindowNotMeasured), Floating = flag 0
//   manager: Flush = ProcessQueue, PostAndFlush = Send, ProcessRepaints = RepaintInvalid =
//     Update, BroadcastToTree = BroadcastAll, DispatchAtPoint = BubbleFromPoint, the
//     updates-allowed flag = PaintingEnabled, pre-/post-paint handlers = before/after update
//     handlers
#include "htmldoc/zpGeometry.h"
#include "htmledit/zpCaret.h"
#include "htmledit/zpDocument.h"
#include "htmledit/zpEditorControl.h"
#include "htmledit/zpGraphics.h"
#include "htmledit/zpImageCache.h"
#include "htmledit/zpLineObjects.h"
#include "htmledit/zpScrollCanvas.h"
#include "htmledit/zpStyleStack.h"
#include "htmledit/zpWindowManager.h"

#include <memory>

namespace zpNode {

// ---- messages ----
inline std::unique_ptr<TzpMessage> CreateMessage(uint8_t kind, TzpWindow *target, int32_t id)
{
    return std::make_unique<TzpMessage>(kind, id, target);
}
inline std::unique_ptr<TzpMessage> CreateMessageToRoot(uint8_t kind, bool toRoot, int32_t id)
{
    return TzpMessage::CreateForRoot(kind, id, toRoot);
}
// A copy with all fields, addressed to target when one is given, marked as a copy.
inline std::unique_ptr<TzpMessage> CopyMessage(const TzpMessage &message, TzpWindow *target)
{
    return message.Clone(target);
}
inline void MarkHandled(TzpMessage &message, TzpWindow *by) { message.MarkHandled(by); }
inline bool ButtonsHeld(const TzpMessage &message) { return message.IsMouseButtonDown(); }
// Message 960 whose flag tells that the block at the caret was split.
inline std::unique_ptr<TzpMessage> NotifyDocumentChange(bool splitCurrentBlock, TzpWindow *target)
{
    return std::make_unique<TzpNotifyDocumentChangeMsg>(
        splitCurrentBlock ? dcSplitCurrentBlock : dcUnknown, target);
}

// ---- line boxes ----
inline void AddCharBox(TzpLineObjects &boxes, int32_t x, int32_t y, TzpChunkElement *element,
                       int32_t descent, bool wordStart, int32_t height, int32_t width)
{
    boxes.AddText(x, y, width, height, wordStart, descent, element);
}
inline void AddObjectBox(TzpLineObjects &boxes, int32_t x, int32_t y, TzpWindow *node,
                         int32_t height, int32_t width)
{
    boxes.AddObject(x, y, width, height, node);
}
inline int CharCount(const TzpLineObjects &boxes) { return boxes.TextCount; }
inline TzpLineBox &Item(TzpLineObjects &boxes, int i) { return boxes.GetBox(i); }
inline TzpLineBox *CharBox(TzpLineObjects &boxes, int i) { return boxes.TextBox(i); }
inline TzpLineBox *LastCharBox(TzpLineObjects &boxes) { return boxes.LastTextBox(); }
inline void RemoveLastCharBox(TzpLineObjects &boxes) { boxes.RemoveLastText(); }
inline int WordEnd(const TzpLineObjects &boxes, int i) { return boxes.RunEndFrom(i); }
inline int32_t MaxCharHeight(const TzpLineObjects &boxes) { return boxes.MaxTextHeight(); }
inline int32_t MaxCharDescent(const TzpLineObjects &boxes) { return boxes.MaxDescent(); }
inline void CharRows(const TzpLineObjects &boxes, int32_t &top, int32_t &bottom)
{
    boxes.VerticalExtent(top, bottom);
}
inline void CharExtent(TzpLineObjects &boxes, int i, int32_t &left, int32_t &right)
{
    boxes.TextBoxSpan(i, left, right);
}
inline void CharRect(TzpLineObjects &boxes, int i, TRect &rect) { boxes.TextBoxRect(i, rect); }
inline int32_t CharBaselineRow(TzpLineObjects &boxes, int i) { return boxes.BaselineY(i); }
inline int32_t CharMiddleRow(TzpLineObjects &boxes, int i) { return boxes.StrikeY(i); }
inline int32_t GapAfterChar(TzpLineObjects &boxes, int i) { return boxes.GapAfterText(i); }
inline void ShiftX(TzpLineObjects &boxes, int from, int to, int32_t delta)
{
    boxes.ShiftTextX(from, to, delta);
}

// ---- windows ----
inline void AbsRect(const TzpWindow &window, int32_t &left, int32_t &top, int32_t &bottom,
                    int32_t &right)
{
    const TRect rect = window.GetAbsoluteRect();
    left = rect.Left;
    top = rect.Top;
    bottom = rect.Bottom;
    right = rect.Right;
}
// The offset of the window's origin below the root (0, 0 at the root).
inline void AbsOrigin(const TzpWindow &window, int32_t &x, int32_t &y)
{
    const TPoint offset = window.GetRootOffset();
    x = offset.X;
    y = offset.Y;
}
inline TPoint ToAbs(const TzpWindow &window, const TPoint &point) { return window.LocalToAbsolute(point); }
inline TPoint ToRel(const TzpWindow &window, const TPoint &point) { return window.AbsoluteToLocal(point); }
inline void ToCanvas(const TzpWindow &window, int32_t x, int32_t y, TPoint &point)
{
    point = window.LocalToClient(x, y);
}
inline void CommonAncestorChildren(TzpWindow *a, TzpWindow *b, TzpWindow *&childA,
                                   TzpWindow *&childB, TzpWindow *&ancestor)
{
    ancestor = TzpWindow::FindCommonAncestorChildren(a, b, childA, childB);
}
inline TzpWindow *FirstOfChildren(TzpWindow *ancestor, TzpWindow *childA, TzpWindow *childB)
{
    return ancestor ? ancestor->FirstOfTwoChildren(childA, childB) : nullptr;
}
inline TzpWindow *LastLaidOutChild(const TzpWindow &window, bool skipFloating)
{
    return window.LastChild(skipFloating);
}
inline bool WindowsOverlap(const TzpWindow &a, const TzpWindow &b) { return a.OverlapsSibling(b); }
inline void HandToSubtree(TzpWindow &window, TzpMessage &message, bool skipSelf)
{
    window.Broadcast(message, skipSelf);
}
inline void SendToChildren(TzpWindow &window, TzpMessage &message) { window.BroadcastToChildren(message); }
inline void SendToAncestors(TzpWindow &window, TzpMessage &message) { TzpWindow::BubbleFrom(message, &window); }
// Forward or backward in document order with the horizontal range and x filters (x -1: none),
// relaxed step by step until a window handles the message.
inline void SendForward(TzpWindow &window, TzpMessage &message, TzpHorizontalRange range, int32_t x)
{
    window.SendForwardWithFallback(message, range, false, x);
}
inline void SendBackward(TzpWindow &window, TzpMessage &message, TzpHorizontalRange range, int32_t x)
{
    window.SendBackwardWithFallback(message, range, false, x);
}
inline void WalkForward(TzpWindow &window, TzpMessage &message, TzpHorizontalRange range,
                        bool skipOwnSubtree)
{
    window.SendForwardWithFallback(message, range, skipOwnSubtree, -1);
}
inline void WalkBackward(TzpWindow &window, TzpMessage &message, TzpHorizontalRange range,
                         bool skipOwnSubtree)
{
    window.SendBackwardWithFallback(message, range, skipOwnSubtree, -1);
}
inline void ReleaseDeferred(TzpWindow &window, TzpWindow *target, bool flush)
{
    window.RepostDeferredMessages(target, flush);
}
inline void ClearDeferred(TzpWindow &window) { window.DropDeferredMessages(); }
inline bool HasDeferred(const TzpWindow &window) { return window.HasDeferredMessages(); }
inline void FreeChildren(TzpWindowList &list, TzpWindowList *alsoRemoveFrom) { list.FreeAll(alsoRemoveFrom); }
inline void FreeFloatingAnchoredAt(TzpWindow &root, TzpWindow *window) { root.FreeFloatingWindows(window); }
inline void CancelHint(TzpWindow &window) { window.CloseHint(); }
inline std::unique_ptr<TzpRectangularHintTriggerArea>
MakeRectangularHintArea(TzpWindow *window, const TRect &rect,
                        std::unique_ptr<TzpHintSettings> settings, const QString &text)
{
    return std::make_unique<TzpRectangularHintTriggerArea>(window, text, std::move(settings), rect);
}
// A label window of the root over the anchor: its own colour, the label's colour, the caption.
inline std::unique_ptr<TzpStickyWindow> MakeStickyWindow(TzpWindow *anchor, TColor color,
                                                         TColor labelColor, const QString &caption)
{
    auto window = std::make_unique<TzpStickyWindow>(anchor, caption, labelColor);
    window->Color = color;
    return window;
}
inline void UpdateOverlaps(TzpOverlappingWindows &overlaps, bool excludeOwn) { overlaps.Calculate(excludeOwn); }

// ---- window manager ----
inline void CaptureMouse(TzpWindowManager &manager, TzpWindow *node) { manager.SetCapture(node); }
inline void ReleaseMouse(TzpWindowManager &manager, TzpWindow *node) { manager.ReleaseCapture(node); }
inline void AddMouseCatchArea(TzpWindowManager &manager, TzpWindow *window, int32_t index,
                              const TRect &rect)
{
    manager.AddCatchArea(window, index, rect);
}
inline void RemoveMouseCatchAreas(TzpWindowManager &manager, TzpWindow *window)
{
    manager.RemoveCatchAreas(window, -1);
}
inline void NotifyPreviousFocus(TzpWindowManager &manager) { manager.ResendFocusLost(); }
// The drawing surface for drawing straight onto the control (the resize frame): it gets the
// control's device context when it has none.
TzpScrollCanvas *PreparePaint(TzpWindowManager &manager);

// ---- drawing ----
inline void Clip(TzpAbstractCanvas &canvas, const TRect &rect)
{
    canvas.PushClipRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
}
inline void RestoreClip(TzpAbstractCanvas &canvas) { canvas.PopClip(); }
inline int FontDescent(TzpAbstractCanvas &canvas) { return canvas.GetDescent(); }
inline std::optional<QImage> BlendBitmap(const QImage &graphic, TColor color, int percent)
{
    return OverlayColor(graphic, color, percent);
}
inline std::optional<QImage> ScaledBitmap(const QImage &graphic, int width, int height)
{
    return CopyTo24BitBitmap(graphic, width, height);
}

// ---- image cache ----
inline int32_t AddImage(TzpImageCache &cache, const QString &url, std::unique_ptr<QImage> graphic,
                        TzpMarkupTag *tag)
{
    return cache.Add(url, std::move(graphic), tag);
}
inline QImage *GetResized(TzpImageCache &cache, const QString &url, int32_t width, int32_t height)
{
    return cache.GetScaledGraphic(url, width, height);
}
inline void ReleaseResized(TzpImageCache &cache, const QString &url, int32_t width, int32_t height)
{
    cache.ReleaseScaledGraphic(url, width, height);
}
inline void AddUse(TzpImageCache &cache, const QString &url) { cache.AddRef(url); }
inline void ReleaseUse(TzpImageCache &cache, const QString &url) { cache.Release(url); }

// ---- caret, style stack, document, table columns ----
inline void Show(TzpCaret &caret, bool visible) { caret.SetVisible(visible); }
inline TPoint ClientPosition(const TzpCaret &caret) { return caret.GetClientPosition(); }
inline void GetIds(const TzpStyleStack &stack, TzpStyleIDArray &ids) { stack.GetStyleIds(ids); }
inline int32_t GetInt(TzpStyleStack &stack, int32_t attribute) { return stack.GetIntValue(attribute); }
inline int32_t GetLength(TzpStyleStack &stack, int32_t attribute) { return stack.GetLengthPixels(attribute); }
inline TzpCSSAttributeList *ApplyToCanvas(TzpStyleStack &stack) { return stack.ApplyAll(); }
inline QString StyleText(const TzpDocument &document)
{
    QString text;
    document.GetStyleText(text);
    return text;
}
inline void GetColumnPlacement(const TzpColumnWidthList &columns, int column, int32_t spacing,
                               int32_t room, int32_t &width, int32_t &left)
{
    columns.GetColumnPlacement(column, spacing, room, left, width);
}

// ---- requests only the control carries out ----
inline void ScrollToBottom(IzpEditorControl &control) { control.ScrollToBottom(); }
inline void ShowSmartTagMenu(IzpEditorControl &control, void *annotation, const QString &text,
                             const TRect &rect, const TPoint &point)
{
    control.ShowSmartTagMenu(TzpSmartTagMenuRequest{annotation, text, rect, point});
}

} // namespace zpNode
