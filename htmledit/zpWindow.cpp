/*
 * Implements the tree of editor windows: ownership, coordinates, hit testing, message delivery,
 * hints and sticky labels. A window owns its children through raw pointers in Children; the root
 * also lists the floating ones in FloatingWindows, so both lists must change together. Left and
 * Top are relative to the parent, and absolute positions are summed up the Parent chain on demand.
 * Messages arrive in HandleMessage, sent down the tree, up the Parent chain, or outward from a
 * window to its neighbours and ancestors.
 */
#include "htmledit/zpWindow.h"

#include "htmledit/zpGraphics.h"
#include "htmledit/zpScrollCanvas.h"
#include "htmledit/zpWindowManager.h"

#include <algorithm>
#include <limits>

// ---- TzpWindowList ----

bool TzpWindowList::Remove(TzpWindow *window)
{
    auto found = std::find(m_items.begin(), m_items.end(), window);
    if (found == m_items.end())
        return false;
    m_items.erase(found);
    return true;
}

int TzpWindowList::IndexOf(const TzpWindow *window) const
{
    auto found = std::find(m_items.begin(), m_items.end(), window);
    return found == m_items.end() ? -1 : int(found - m_items.begin());
}

void TzpWindowList::FreeAll(TzpWindowList *alsoRemoveFrom)
{
    // The window leaves both lists before it is deleted, so its destructor finds nothing more to
    // remove here. The list is tested anew each round because that destructor can take out other
    // windows, such as floating ones anchored to it.
    while (!m_items.empty()) {
        TzpWindow *window = m_items.back();
        m_items.pop_back();
        if (alsoRemoveFrom)
            alsoRemoveFrom->Remove(window);
        delete window; // the list frees on behalf of its owner
    }
}

TzpWindow *TzpWindowList::TakeFirst()
{
    if (m_items.empty())
        return nullptr;
    TzpWindow *first = m_items.front();
    m_items.erase(m_items.begin());
    return first;
}

// ---- construction and tree ----

TzpWindow::TzpWindow(TzpWindow *parent) : Parent(parent), WindowFlags(std::make_unique<TzpFlags>(32))
{
    if (!parent) {
        FloatingWindows = std::make_unique<TzpWindowList>();
        return;
    }
    // Setting Parent does not enter the window in the parent's Children; AddChild does that. The
    // manager is read once here, so the root must be attached before its descendants are built if
    // they are to get an id.
    WindowManager = parent->GetRoot()->WindowManager;
    if (WindowManager) {
        WindowId = WindowManager->NextId();
        WindowManager->LiveWindowIds.Add(WindowId);
    }
}

// The order matters: hover, hint, capture and focus are given up first, then the floating windows
// anchored here go while the Parent chain still leads to the root, then the children, and last the
// entries in the parent's lists and the manager. Anchored floating windows are children of the
// root, so freeing Children alone would leave them with a dangling Anchor.
TzpWindow::~TzpWindow()
{
    if (WindowManager) {
        WindowManager->ClearHoverWindow(this);
    }
    CloseHint();
    HintArea = nullptr;
    HintAreas.reset();
    DeferredMessages.clear();
    if (WindowManager) {
        WindowManager->ReleaseCapture(this);
        WindowManager->ClearFocusNode(this);
    }
    if (IsRoot()) {
        // Sticky labels hang from the root without being its children.
        if (WindowManager)
            WindowManager->RemoveStickyWindows(this);
        FreeFloatingWindows(nullptr);
    } else {
        TzpWindow *root = GetRoot();
        if (root->FloatingWindows)
            root->FreeFloatingWindows(this);
    }
    Children.FreeAll(FloatingWindows.get());
    // A window freed on its own leaves its parent's lists.
    if (Parent) {
        Parent->Children.Remove(this);
        TzpWindow *root = GetRoot();
        if (root != this && root->FloatingWindows)
            root->FloatingWindows->Remove(this);
    }
    if (WindowManager)
        WindowManager->UnregisterWindow(this);
}

void TzpWindow::AttachToManager(TzpWindowManager *manager)
{
    WindowManager = manager;
    if (manager) {
        WindowId = manager->NextId();
        manager->LiveWindowIds.Add(WindowId);
    }
}

TzpWindow *TzpWindow::AddChild(std::unique_ptr<TzpWindow> window)
{
    TzpWindow *child = window.release();
    child->Parent = this;
    Children.AddWindow(child);
    // The flag is read at insertion, so it has to be set before the window is added.
    if (IsRoot() && child->WindowFlags->GetFlag(zpWindowFloating))
        FloatingWindows->AddWindow(child);
    return child;
}

std::unique_ptr<TzpWindow> TzpWindow::RemoveChild(TzpWindow *window)
{
    // Ownership passes to the caller through the returned pointer; nullptr means the window was
    // not a direct child and nothing changed.
    if (!Children.Remove(window))
        return nullptr;
    if (FloatingWindows)
        FloatingWindows->Remove(window);
    return std::unique_ptr<TzpWindow>(window);
}

void TzpWindow::FreeFloatingWindows(TzpWindow *anchor)
{
    if (!FloatingWindows)
        return;
    // The matches are gathered first because deleting changes the list being walked. With an
    // anchor given, only a direct match counts; the anchor's descendants free theirs in their own
    // destructors.
    std::vector<TzpWindow *> doomed;
    for (TzpWindow *window : FloatingWindows->Items())
        if (!anchor || window->Anchor == anchor)
            doomed.push_back(window);
    // Going back to front frees a floating window before an earlier one it is anchored to, whose
    // destructor would otherwise free it.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        FloatingWindows->Remove(*it);
        Children.Remove(*it);
        delete *it; // floating windows are children of the root, which owns them
    }
}

TzpWindow *TzpWindow::GetRoot()
{
    TzpWindow *window = this;
    while (window->Parent)
        window = window->Parent;
    return window;
}

int TzpWindow::GetDepth() const
{
    int depth = 0;
    for (const TzpWindow *window = Parent; window; window = window->Parent)
        ++depth;
    return depth;
}

TzpWindow *TzpWindow::PreviousSibling() const
{
    if (!Parent)
        return nullptr;
    int index = Parent->IndexOfChild(this);
    return index > 0 ? Parent->ChildAt(index - 1) : nullptr;
}

TzpWindow *TzpWindow::NextSibling() const
{
    if (!Parent)
        return nullptr;
    int index = Parent->IndexOfChild(this);
    // Without the test for -1, a window that its parent does not list would get the first child,
    // since -1 + 1 is 0.
    return index >= 0 && index + 1 < Parent->ChildCount() ? Parent->ChildAt(index + 1) : nullptr;
}

TzpWindow *TzpWindow::LastChild(bool excludeFloating) const
{
    for (int i = Children.Count() - 1; i >= 0; --i) {
        TzpWindow *child = Children.GetWindow(i);
        if (child->WindowFlags->GetFlag(zpWindowNotMeasured))
            continue;
        if (excludeFloating && child->WindowFlags->GetFlag(zpWindowFloating))
            continue;
        return child;
    }
    return nullptr;
}

bool TzpWindow::IsAncestorOf(const TzpWindow *other) const
{
    for (const TzpWindow *window = other ? other->Parent : nullptr; window; window = window->Parent)
        if (window == this)
            return true;
    return false;
}

bool TzpWindow::IsSelfOrDescendantOf(const TzpWindow *ancestor) const
{
    return ancestor == this || (ancestor && ancestor->IsAncestorOf(this));
}

TzpWindow *TzpWindow::FirstOfTwoChildren(TzpWindow *a, TzpWindow *b) const
{
    for (TzpWindow *child : Children.Items())
        if (child == a || child == b)
            return child;
    return nullptr;
}

// Orders two windows by the branches they sit in under their nearest common ancestor. A null
// argument yields the other one, and a root loses to whatever it is compared with. When one window
// contains the other the first argument wins, so the order of arguments matters there.
TzpWindow *TzpWindow::EarlierInDocument(TzpWindow *a, TzpWindow *b)
{
    if (!a || !b)
        return a ? a : b;
    if (a->IsRoot())
        return b;
    if (b->IsRoot())
        return a;
    if (a->IsAncestorOf(b) || b->IsAncestorOf(a) || a == b)
        return a;
    TzpWindow *childA = nullptr, *childB = nullptr;
    TzpWindow *ancestor = FindCommonAncestorChildren(a, b, childA, childB);
    if (!ancestor)
        return nullptr;
    TzpWindow *first = ancestor->FirstOfTwoChildren(childA, childB);
    return first == childA ? a : b;
}

// Raises the deeper window until both are at one depth, then raises both in step until they meet;
// prevX and prevY trail one level behind and end as the children of the meeting point. With depths
// 5 and 3, a first climbs two levels alone. If a is itself an ancestor of b, childA stays null.
TzpWindow *TzpWindow::FindCommonAncestorChildren(TzpWindow *a, TzpWindow *b, TzpWindow *&childA,
                                                 TzpWindow *&childB)
{
    childA = childB = nullptr;
    if (!a || !b)
        return nullptr;
    TzpWindow *x = a, *y = b;
    int dx = x->GetDepth(), dy = y->GetDepth();
    TzpWindow *prevX = nullptr, *prevY = nullptr;
    while (dx > dy) {
        prevX = x;
        x = x->Parent;
        --dx;
    }
    while (dy > dx) {
        prevY = y;
        y = y->Parent;
        --dy;
    }
    while (x != y) {
        prevX = x;
        prevY = y;
        x = x->Parent;
        y = y->Parent;
        if (!x || !y)
            return nullptr; // different trees
    }
    childA = prevX;
    childB = prevY;
    return x;
}

// ---- geometry ----

void TzpWindow::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

void TzpWindow::SetBoundsRect(const TRect &rect)
{
    // Right and Bottom are inclusive, so 10 to 19 is a width of 10.
    SetBounds(rect.Left, rect.Top, rect.Right - rect.Left + 1, rect.Bottom - rect.Top + 1);
}

void TzpWindow::SetPosition(int32_t left, int32_t top)
{
    Left = left;
    Top = top;
}

void TzpWindow::SetSize(int32_t width, int32_t height)
{
    if (width != -1)
        Width = width;
    if (height != -1)
        Height = height;
}

void TzpWindow::GrowHeight(int32_t height) { Height = std::max(Height, height); }

// Includes the root's own Left, while GetRootOffset stops short of the root. With a root at 5 and
// its child at 20, this gives 25 for the child and GetRootOffset gives 20.
int32_t TzpWindow::AbsoluteLeft() const
{
    int32_t x = 0;
    for (const TzpWindow *window = this; window; window = window->Parent)
        x += window->Left;
    return x;
}

int32_t TzpWindow::AbsoluteTop() const
{
    int32_t y = 0;
    for (const TzpWindow *window = this; window; window = window->Parent)
        y += window->Top;
    return y;
}

TRect TzpWindow::GetAbsoluteRect() const
{
    int32_t left = AbsoluteLeft(), top = AbsoluteTop();
    return {left, top, left + Width - 1, top + Height - 1};
}

TPoint TzpWindow::GetRootOffset() const
{
    TPoint offset;
    for (const TzpWindow *window = this; window && window->Parent; window = window->Parent) {
        offset.X += window->Left;
        offset.Y += window->Top;
    }
    return offset;
}

TRect TzpWindow::GetRootRelativeRect() const
{
    TPoint offset = GetRootOffset();
    return {offset.X, offset.Y, offset.X + Width - 1, offset.Y + Height - 1};
}

TPoint TzpWindow::LocalToAbsolute(const TPoint &point) const
{
    return {point.X + AbsoluteLeft(), point.Y + AbsoluteTop()};
}

TPoint TzpWindow::AbsoluteToLocal(const TPoint &point) const
{
    return {point.X - AbsoluteLeft(), point.Y - AbsoluteTop()};
}

TPoint TzpWindow::LocalToClient(int32_t x, int32_t y) const
{
    TPoint absolute = LocalToAbsolute({x, y});
    // Takes off the scroll position: an absolute x of 500 with the view starting at 120 becomes
    // 380. Without a canvas the absolute point is returned.
    if (WindowManager && WindowManager->Canvas) {
        absolute.X -= WindowManager->Canvas->ViewRect.Left;
        absolute.Y -= WindowManager->Canvas->ViewRect.Top;
    }
    return absolute;
}

bool TzpWindow::OverlapsSibling(const TzpWindow &other) const
{
    return RectanglesIntersect(GetRect(), other.GetRect());
}

bool TzpWindow::IsVisibleOnCanvas(const TzpAbstractCanvas &canvas) const
{
    return RectanglesIntersect(GetAbsoluteRect(), canvas.ViewRect);
}

bool TzpWindow::IsWhollyVisibleOnCanvas(const TzpAbstractCanvas &canvas) const
{
    TRect rect = GetAbsoluteRect();
    return canvas.ContainsRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

// The point is in the parent's coordinates, and the far edges are exclusive: Left 10 and Width 5
// cover 10 to 14. The result is the deepest window hit, or this one when no child is. A child is
// not found where it reaches beyond its parent, because the parent is tested first.
TzpWindow *TzpWindow::FindWindowAt(int32_t x, int32_t y, bool includeFloating)
{
    if (x < Left || x >= Left + Width || y < Top || y >= Top + Height)
        return nullptr;
    const int32_t localX = x - Left, localY = y - Top;
    // The root tries floating windows first, so they win over ordinary children at the same spot.
    if (includeFloating && IsRoot() && FloatingWindows)
        for (TzpWindow *floating : FloatingWindows->Items())
            if (TzpWindow *hit = floating->FindWindowAt(localX, localY, true))
                return hit;
    for (TzpWindow *child : Children.Items()) {
        if (!includeFloating && child->WindowFlags->GetFlag(zpWindowFloating))
            continue;
        if (TzpWindow *hit = child->FindWindowAt(localX, localY, includeFloating))
            return hit;
    }
    return this;
}

TzpWindow *TzpWindow::LowestChild(bool includeFloating) const
{
    TzpWindow *result = nullptr;
    int32_t maxBottom = std::numeric_limits<int32_t>::min();
    for (int i = Children.Count() - 1; i >= 0; --i) {
        TzpWindow *child = Children.GetWindow(i);
        if (child->WindowFlags->GetFlag(zpWindowFloating) ||
            child->WindowFlags->GetFlag(zpWindowNotMeasured))
            continue;
        // The last measured child in the flow is taken as the lowest, without comparing it with
        // earlier ones.
        result = child;
        maxBottom = child->Bottom();
        break;
    }
    if (includeFloating) {
        const TzpWindow *root = this;
        while (root->Parent)
            root = root->Parent;
        const TPoint offset = GetRootOffset();
        if (root->FloatingWindows)
            for (TzpWindow *floating : root->FloatingWindows->Items()) {
                if (floating->WindowFlags->GetFlag(zpWindowNotMeasured))
                    continue;
                if (!floating->Anchor || !floating->Anchor->IsSelfOrDescendantOf(this))
                    continue;
                // A floating window is placed relative to the root, so its bottom is converted to
                // this window's coordinates. With an offset of 300, a bottom of 340 becomes 40 and
                // beats a child ending at 35; on a tie the earlier find stays.
                const int32_t bottom = floating->Bottom() - offset.Y;
                if (!result || bottom > maxBottom) {
                    result = floating;
                    maxBottom = bottom;
                }
            }
    }
    return result;
}

// ---- messages ----

void TzpWindow::HandleMessage(TzpMessage &message)
{
    if (message.IsHandled())
        return;
    const bool mouseMove = message.Routing == zpRoutePosition && message.Id == 1240;
    const bool mouseLeft = message.Routing == zpRoutePosition && message.Id == 1250;
    // A move over a hint area remembers the area and starts the timer, or restarts it if it
    // already runs for this window; the hint itself is made later, on message 5000. The message is
    // not marked handled here, so it can travel on.
    if (mouseMove) {
        LastMousePosition = message.Position;
        if (!WindowManager || !HintAreas || !CanShowHint())
            return;
        if (TzpHintTriggerArea *area = HintAreaAt(message.Position)) {
            WindowManager->SetHoverWindow(this);
            if (WindowManager->IsHintTimerFor(this))
                WindowManager->RestartHintTimer(0);
            else
                WindowManager->StartHintTimer(this, area->Settings->Pause);
            HintArea = area;
            return;
        }
    }
    if (mouseMove || mouseLeft) {
        CloseHint();
        return;
    }
    if (message.Routing == zpRouteDirect && message.Id == 5000) {
        // A hint of another area is dropped first; one for the same area stays, so a repeated
        // message builds no second hint.
        if (Hint && Hint->Area != HintArea)
            Hint.reset();
        if (Hint || !HintArea)
            return;
        const TPoint point = LocalToAbsolute(LastMousePosition);
        Hint = CreateHint(point, HintArea, HintArea->Text);
    }
}

// Children are painted in list order, so later ones cover earlier ones. A child outside the view
// is skipped with its whole subtree, even if a descendant reaches into view.
void TzpWindow::Paint(TzpAbstractCanvas &canvas, bool paintChildren)
{
    if (!paintChildren)
        return;
    for (TzpWindow *child : Children.Items())
        if (child->IsVisibleOnCanvas(canvas))
            child->Paint(canvas, true);
}

void TzpWindow::Broadcast(TzpMessage &message, bool skipSelf)
{
    if (!skipSelf)
        HandleMessage(message);
    if (message.Handled)
        return;
    // A copy of the list: a handler may change the tree.
    const std::vector<TzpWindow *> children = Children.Items();
    for (TzpWindow *child : children) {
        child->Broadcast(message, false);
        if (message.Handled)
            return;
    }
}

void TzpWindow::BroadcastToChildren(TzpMessage &message)
{
    const std::vector<TzpWindow *> children = Children.Items();
    for (TzpWindow *child : children) {
        child->HandleMessage(message);
        // Clearing the mark lets the next child have the message too; the caller therefore cannot
        // tell from it whether a child handled it.
        message.ResetHandled();
    }
}

void TzpWindow::BubbleFrom(TzpMessage &message, TzpWindow *start)
{
    for (TzpWindow *window = start; window; window = window->Parent) {
        window->HandleMessage(message);
        if (message.Handled)
            return;
    }
}

bool TzpWindow::passesFilter(bool useRange, const TzpHorizontalRange &range, int32_t x) const
{
    // Only the horizontal extent is tested, with inclusive edges. An x of -1 or an empty range
    // switches off its own test.
    const int32_t left = AbsoluteLeft(), right = left + Width - 1;
    if (useRange && !range.IsEmpty() && !RangesOverlap(range.Lower, range.Upper, left, right))
        return false;
    if (x != -1 && (x < left || x > right))
        return false;
    return true;
}

// Children come before their parent in both directions; only the order among siblings is reversed.
// A window that fails the filter is passed over, but its children have been tried already.
bool TzpWindow::offerSubtree(TzpMessage &message, bool forward, bool useRange,
                             const TzpHorizontalRange &range, int32_t x)
{
    const std::vector<TzpWindow *> children = Children.Items();
    if (forward) {
        for (TzpWindow *child : children)
            if (child->offerSubtree(message, forward, useRange, range, x))
                return true;
    } else {
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if ((*it)->offerSubtree(message, forward, useRange, range, x))
                return true;
    }
    if (passesFilter(useRange, range, x))
        HandleMessage(message);
    return message.Handled;
}

// Offers the message to the windows below this one, then level by level to the siblings on the
// chosen side and their parent, up to the root. This window itself gets no offer. Among siblings
// A, B, C, D and starting at C, forward tries D, backward tries B and then A, before the parent.
bool TzpWindow::travel(TzpMessage &message, bool forward, bool skipOwnSubtree, bool useRange,
                       const TzpHorizontalRange &range, int32_t x)
{
    if (!skipOwnSubtree) {
        const std::vector<TzpWindow *> children = Children.Items();
        if (forward) {
            for (TzpWindow *child : children)
                if (child->offerSubtree(message, forward, useRange, range, x))
                    return true;
        } else {
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                if ((*it)->offerSubtree(message, forward, useRange, range, x))
                    return true;
        }
    }
    for (TzpWindow *window = this; window->Parent; window = window->Parent) {
        TzpWindow *parent = window->Parent;
        const std::vector<TzpWindow *> siblings = parent->Children.Items();
        const auto at = std::find(siblings.begin(), siblings.end(), window);
        if (forward) {
            // A window missing from the list is already at the end, where at + 1 would be invalid;
            // the walk then goes straight to the parent.
            for (auto it = at == siblings.end() ? at : at + 1; it != siblings.end(); ++it)
                if ((*it)->offerSubtree(message, forward, useRange, range, x))
                    return true;
        } else if (at != siblings.end()) {
            for (auto it = std::make_reverse_iterator(at); it != siblings.rend(); ++it)
                if ((*it)->offerSubtree(message, forward, useRange, range, x))
                    return true;
        }
        if (parent->passesFilter(useRange, range, x)) {
            parent->HandleMessage(message);
            if (message.Handled)
                return true;
        }
    }
    return message.Handled;
}

// Loosens the filter round by round until a window handles the message. With range 100 to 200 and
// x 150, the rounds are range and x, range alone, then no filter; with an empty range the middle
// round drops out. A window that leaves the message unhandled may therefore see it more than once.
void TzpWindow::travelWithFallback(TzpMessage &message, bool forward, TzpHorizontalRange range,
                                   bool skipOwnSubtree, int32_t x)
{
    if (!range.IsEmpty()) {
        if (travel(message, forward, skipOwnSubtree, true, range, x))
            return;
        if (x != -1 && travel(message, forward, skipOwnSubtree, true, range, -1))
            return;
    } else if (x != -1) {
        if (travel(message, forward, skipOwnSubtree, false, range, x))
            return;
    }
    travel(message, forward, skipOwnSubtree, false, range, -1);
}

void TzpWindow::SendForward(TzpMessage &message, bool skipOwnSubtree, int32_t x)
{
    travelWithFallback(message, true, TzpHorizontalRange{}, skipOwnSubtree, x);
}

void TzpWindow::SendBackward(TzpMessage &message, bool skipOwnSubtree, int32_t x)
{
    travelWithFallback(message, false, TzpHorizontalRange{}, skipOwnSubtree, x);
}

void TzpWindow::SendForwardWithFallback(TzpMessage &message, TzpHorizontalRange range,
                                        bool skipOwnSubtree, int32_t x)
{
    travelWithFallback(message, true, range, skipOwnSubtree, x);
}

void TzpWindow::SendBackwardWithFallback(TzpMessage &message, TzpHorizontalRange range,
                                         bool skipOwnSubtree, int32_t x)
{
    travelWithFallback(message, false, range, skipOwnSubtree, x);
}

void TzpWindow::DeferMessage(TzpMessage &message, bool markHandled)
{
    DeferredMessages.push_back(message.Clone(message.Target));
    if (markHandled)
        message.MarkHandled(nullptr);
}

void TzpWindow::RepostDeferredMessages(TzpWindow *target, bool processNow)
{
    // The list is emptied before posting, so messages deferred while these are processed start a
    // new batch instead of disturbing this loop. Without a manager the batch is discarded.
    std::vector<std::unique_ptr<TzpMessage>> messages = std::move(DeferredMessages);
    DeferredMessages.clear();
    for (auto &message : messages) {
        message->Target = target;
        if (WindowManager)
            WindowManager->Post(std::move(message));
    }
    if (processNow && WindowManager)
        WindowManager->ProcessQueue();
}

// ---- hints ----

void TzpWindow::AddHintArea(std::unique_ptr<TzpHintTriggerArea> area)
{
    if (!HintAreas)
        HintAreas = std::make_unique<TzpHintTriggerAreaList>();
    HintAreas->AddArea(std::move(area));
}

TzpHintTriggerArea *TzpWindow::HintAreaAt(const TPoint &point) const
{
    if (!HintAreas)
        return nullptr;
    for (int i = 0; i < HintAreas->Count(); ++i)
        if (HintAreas->GetArea(i)->Contains(point))
            return HintAreas->GetArea(i);
    return nullptr;
}

void TzpWindow::CloseHint()
{
    // The timer belongs to the manager and may be running for another window, whose pending hint
    // must not be cancelled here.
    if (WindowManager && WindowManager->IsHintTimerFor(this))
        WindowManager->StopHintTimer();
    Hint.reset();
}

// ---- overlapping floating windows ----

void TzpOverlappingWindows::Calculate(bool excludeOwn)
{
    Clear();
    const TRect nodeRect = m_node->GetAbsoluteRect();
    TzpWindow *root = m_node->GetRoot();
    if (!root->FloatingWindows)
        return;
    for (TzpWindow *floating : root->FloatingWindows->Items()) {
        const TRect rect = floating->GetAbsoluteRect();
        if (rect.Top > nodeRect.Bottom)
            continue;
        if (!RectanglesIntersect(rect, nodeRect))
            continue;
        // Keeps floating windows whose anchor comes earlier in the document or is the node itself.
        // One anchored inside a non-root node is dropped, because for nested windows
        // EarlierInDocument returns its first argument, here m_node; one without an anchor is
        // dropped too.
        if (TzpWindow::EarlierInDocument(m_node, floating->Anchor) != floating->Anchor)
            continue;
        if (excludeOwn && floating->Anchor == m_node)
            continue;
        // Positions are relative to the node and can be negative: a floating window at 90 over a
        // node at 100 gets -10. The size is the full one, not the overlap.
        m_items.push_back({rect.Left - nodeRect.Left, rect.Top - nodeRect.Top, floating->Width,
                           floating->Height});
    }
}

// ---- sticky label windows ----

TzpStickyWindow::TzpStickyWindow(TzpWindow *anchor, const QString &caption, TColor labelColor)
    : TzpWindow(anchor->GetRoot()), Caption(caption), LabelColor(labelColor)
{
    // The parent is the root, not the anchor, and nothing here enters the label in Children; the
    // root's destructor has the manager remove it.
    Anchor = anchor;
}

void TzpStickyWindow::Paint(TzpAbstractCanvas &canvas, bool paintChildren)
{
    // Children go first so that the frame and caption land on top of them; the font is set
    // afterwards because their painting may have changed it.
    TzpWindow::Paint(canvas, paintChildren);
    TzpFont &font = canvas.GetFont();
    font.Name = QStringLiteral("Verdana");
    font.Size = 8;
    font.Height = 0;
    font.Color = 0;
    font.Bold = true;
    font.Italic = false;
    font.Underline = false;
    // These offsets are relative to the window and worked out at each paint, since they depend on
    // the canvas's text measure. A caption 40 wide gives a right edge of 42.
    LabelLeft = 1;
    LabelTop = 1;
    LabelRight = 2 + canvas.TextWidth(Caption);
    LabelBottom = canvas.TextHeight(Caption);

    const TRect rect = GetAbsoluteRect();
    canvas.GetPen().Color = 0;
    canvas.DrawRectLines(rect);

    const TRect label{rect.Left + LabelLeft, rect.Top + LabelTop, rect.Left + LabelRight,
                      rect.Top + LabelBottom};
    // The label is tinted by reading back what is already painted there and blending the colour
    // in. If either step gives no image, the caption is still drawn, without a tint.
    std::optional<QImage> under = canvas.CopyToBitmap(label);
    if (under) {
        std::optional<QImage> blended = OverlayColor(*under, LabelColor, 60);
        if (blended)
            canvas.Draw(label.Left, label.Top, *blended);
    }
    // A clear brush keeps the text background from being filled over the tint; the old style is
    // put back for later drawing.
    const TBrushStyle savedStyle = canvas.GetBrush().Style;
    canvas.GetBrush().Style = bsClear;
    canvas.TextOut(rect.Left + 1, rect.Top, Caption);
    canvas.GetBrush().Style = savedStyle;
}
