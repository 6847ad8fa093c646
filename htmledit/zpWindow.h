#pragma once
// Layout windows: the tree of rectangles a document is laid out as. A window has a position
// relative to its parent (the root's is relative to the document canvas), a size, children, a
// background colour, 32 flags, optional hint areas and a message handler. The layout node
// classes derive from TzpWindow; the window manager owns the root and delivers messages.
//
// Rectangles are inclusive (right = left + width - 1). Three coordinate spaces: absolute
// (document canvas) coordinates, coordinates relative to a window's parent, and client
// coordinates of the control (absolute minus the canvas's view origin).
#include "htmledit/zpHints.h"
#include "htmledit/zpMessage.h"

#include <QString>
#include <memory>
#include <vector>

class TzpAbstractCanvas;
class TzpWindowManager;
class TzpWindow;

// Window flags used by the kernel; the node classes use further entries.
constexpr int zpWindowFloating = 0;
constexpr int zpWindowNotMeasured = 2; // left out when the content extent is measured

// A list of windows. It does not own them by itself: FreeAll frees them on behalf of the owner.
class TzpWindowList {
public:
    TzpWindow *GetWindow(int index) const { return m_items[size_t(index)]; }
    void AddWindow(TzpWindow *window) { m_items.push_back(window); }
    void Insert(int index, TzpWindow *window) { m_items.insert(m_items.begin() + index, window); }
    bool Remove(TzpWindow *window);
    int IndexOf(const TzpWindow *window) const;
    bool Contains(const TzpWindow *window) const { return IndexOf(window) >= 0; }
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }
    // Frees the windows from the last to the first, removing each from the second list when
    // one is given, and empties this list.
    void FreeAll(TzpWindowList *alsoRemoveFrom = nullptr);
    TzpWindow *TakeFirst();
    const std::vector<TzpWindow *> &Items() const { return m_items; }

private:
    std::vector<TzpWindow *> m_items;
};

// A horizontal range for the travel filters; empty when Upper < Lower.
struct TzpHorizontalRange {
    int32_t Lower = 0;
    int32_t Upper = -1;
    bool IsEmpty() const { return Upper < Lower; }
};

class TzpWindow {
public:
    // A root (no parent) gets its floating list and no manager yet; any other window takes its
    // root's manager and registers an identifier. The creator adds it with AddChild.
    explicit TzpWindow(TzpWindow *parent);
    virtual ~TzpWindow();
    TzpWindow(const TzpWindow &) = delete;
    TzpWindow &operator=(const TzpWindow &) = delete;

    // ---- virtual operations ----
    virtual bool CanShowHint() { return true; }
    virtual std::unique_ptr<TzpHintWindow> CreateHint(const TPoint &absolutePoint,
                                                      TzpHintTriggerArea *area,
                                                      const QString &text)
    {
        return nullptr;
    }
    // The hint logic; subclasses override and call it.
    virtual void HandleMessage(TzpMessage &message);
    // Paints, when asked, every child whose absolute rectangle meets the canvas's view.
    virtual void Paint(TzpAbstractCanvas &canvas, bool paintChildren);
    virtual void PaintBackground(TzpAbstractCanvas &canvas, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom)
    {
    }

    // ---- tree ----
    void AttachToManager(TzpWindowManager *manager);
    // The window becomes the last child; at the root a floating window also joins the
    // floating list. Returns the window.
    TzpWindow *AddChild(std::unique_ptr<TzpWindow> window);
    template <class W>
    W *Add(std::unique_ptr<W> window)
    {
        W *raw = window.get();
        AddChild(std::move(window));
        return raw;
    }
    // Takes the window out of both lists; the caller gets it.
    std::unique_ptr<TzpWindow> RemoveChild(TzpWindow *window);
    // On the root: frees the floating windows anchored at the window (all when none).
    void FreeFloatingWindows(TzpWindow *anchor);
    bool IsRoot() const { return Parent == nullptr; }
    TzpWindow *GetParent() const { return Parent; }
    TzpWindow *GetRoot();
    int GetDepth() const;
    int IndexOfChild(const TzpWindow *child) const { return Children.IndexOf(child); }
    TzpWindow *ChildAt(int index) const { return Children.GetWindow(index); }
    int ChildCount() const { return Children.Count(); }
    TzpWindow *PreviousSibling() const;
    TzpWindow *NextSibling() const;
    // The last child without flag 2 (and without flag 0 when floating ones are excluded).
    TzpWindow *LastChild(bool excludeFloating) const;
    bool IsAncestorOf(const TzpWindow *other) const;
    bool IsSelfOrDescendantOf(const TzpWindow *ancestor) const;
    TzpWindow *FirstOfTwoChildren(TzpWindow *a, TzpWindow *b) const;
    // Whichever branch comes first in tree order; with one of them a root, the other; with one
    // an ancestor of the other, the first argument.
    static TzpWindow *EarlierInDocument(TzpWindow *a, TzpWindow *b);
    // The nearest common ancestor of a and b and its children that lead to them (a child is
    // the window itself when the ancestor is its parent; none when the window is the ancestor).
    static TzpWindow *FindCommonAncestorChildren(TzpWindow *a, TzpWindow *b, TzpWindow *&childA,
                                                 TzpWindow *&childB);

    // ---- geometry ----
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    void SetBoundsRect(const TRect &rect);
    void SetPosition(int32_t left, int32_t top);
    void SetSize(int32_t width, int32_t height); // -1 keeps a value
    void GrowHeight(int32_t height);
    int32_t Right() const { return Left + Width - 1; }
    int32_t Bottom() const { return Top + Height - 1; }
    TRect GetRect() const { return {Left, Top, Right(), Bottom()}; }
    int32_t AbsoluteLeft() const;
    int32_t AbsoluteTop() const;
    int32_t AbsoluteRight() const { return AbsoluteLeft() + Width - 1; }
    int32_t AbsoluteBottom() const { return AbsoluteTop() + Height - 1; }
    TRect GetAbsoluteRect() const;
    TPoint GetAbsoluteOrigin() const { return {AbsoluteLeft(), AbsoluteTop()}; }
    TPoint GetRootOffset() const;
    TRect GetRootRelativeRect() const;
    int32_t RootXToLocal(int32_t x) const { return x - GetRootOffset().X; }
    TPoint LocalToAbsolute(const TPoint &point) const;
    TPoint AbsoluteToLocal(const TPoint &point) const;
    // Where a point of this window lies in the control's client area.
    TPoint LocalToClient(int32_t x, int32_t y) const;
    bool OverlapsSibling(const TzpWindow &other) const;
    bool IsVisibleOnCanvas(const TzpAbstractCanvas &canvas) const;
    bool IsWhollyVisibleOnCanvas(const TzpAbstractCanvas &canvas) const;
    // The deepest window containing the point, given in this window's parent's coordinates.
    TzpWindow *FindWindowAt(int32_t x, int32_t y, bool includeFloating);
    TzpWindow *LowestChild(bool includeFloating) const;

    // ---- message travel (these never free the message: its owner does) ----
    void Broadcast(TzpMessage &message, bool skipSelf);
    void BroadcastToChildren(TzpMessage &message);
    static void BubbleFrom(TzpMessage &message, TzpWindow *start);
    void SendForward(TzpMessage &message, bool skipOwnSubtree, int32_t x);
    void SendBackward(TzpMessage &message, bool skipOwnSubtree, int32_t x);
    void SendForwardWithFallback(TzpMessage &message, TzpHorizontalRange range,
                                 bool skipOwnSubtree, int32_t x);
    void SendBackwardWithFallback(TzpMessage &message, TzpHorizontalRange range,
                                  bool skipOwnSubtree, int32_t x);
    // Keeps a clone (same target); marks the message handled (by none) when asked.
    void DeferMessage(TzpMessage &message, bool markHandled);
    bool HasDeferredMessages() const { return !DeferredMessages.empty(); }
    // Posts the clones, oldest first, addressed to the target; processes the queue when asked.
    void RepostDeferredMessages(TzpWindow *target, bool processNow);
    void DropDeferredMessages() { DeferredMessages.clear(); }

    // ---- hints ----
    void AddHintArea(std::unique_ptr<TzpHintTriggerArea> area);
    TzpHintTriggerArea *HintAreaAt(const TPoint &point) const;
    void CloseHint();

    TzpWindowManager *WindowManager = nullptr;
    TPoint LastMousePosition;
    TzpWindow *Parent = nullptr;
    int32_t WindowId = 0;
    TzpWindowList Children; // owned
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    TColor Color = TColor(0xFFFFFF);
    std::unique_ptr<TzpFlags> WindowFlags;
    std::unique_ptr<TzpWindowList> FloatingWindows; // the root's only
    TzpWindow *Anchor = nullptr;
    std::vector<std::unique_ptr<TzpMessage>> DeferredMessages;
    std::unique_ptr<TzpHintTriggerAreaList> HintAreas;
    std::unique_ptr<TzpHintWindow> Hint;
    TzpHintTriggerArea *HintArea = nullptr;

private:
    bool passesFilter(bool useRange, const TzpHorizontalRange &range, int32_t x) const;
    // Offers the message to the window's subtree, children first (in the given direction).
    bool offerSubtree(TzpMessage &message, bool forward, bool useRange,
                      const TzpHorizontalRange &range, int32_t x);
    bool travel(TzpMessage &message, bool forward, bool skipOwnSubtree, bool useRange,
                const TzpHorizontalRange &range, int32_t x);
    void travelWithFallback(TzpMessage &message, bool forward, TzpHorizontalRange range,
                            bool skipOwnSubtree, int32_t x);
};

// The rectangles of floating windows beside one node: left and top relative to the node's
// absolute position, width and height.
class TzpOverlappingWindows {
public:
    struct Item {
        int32_t Left, Top, Width, Height;
    };
    explicit TzpOverlappingWindows(TzpWindow *node) : m_node(node) {}
    void Clear() { m_items.clear(); }
    void Calculate(bool excludeOwn);
    int Count() const { return int(m_items.size()); }
    const Item &GetItem(int index) const { return m_items[size_t(index)]; }

private:
    TzpWindow *m_node;
    std::vector<Item> m_items;
};

// A label drawn over a block to show its tag name. Its parent is the anchor's root (so its
// position is root-relative), but no list of children holds it: the window manager keeps,
// paints and frees it.
class TzpStickyWindow : public TzpWindow {
public:
    TzpStickyWindow(TzpWindow *anchor, const QString &caption, TColor labelColor);
    void HandleMessage(TzpMessage &message) override { TzpWindow::HandleMessage(message); }
    void Paint(TzpAbstractCanvas &canvas, bool paintChildren) override;

    QString Caption;
    TColor LabelColor;
    int32_t LabelLeft = 0, LabelTop = 0, LabelRight = 0, LabelBottom = 0;
};
