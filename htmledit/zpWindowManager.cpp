/*
 * Routes messages to layout windows, gathers the windows that need repainting and paints them,
 * runs the hint timer and turns a drag past the control's edge into timed scrolling. Posted
 * messages wait in the queue until ProcessQueue hands each to deliver, which picks the receiver;
 * the repaint requests made meanwhile are met by one Update at the end. Focus, capture, hover,
 * hint and catch areas are plain pointers into the window tree, so a window has to pass through
 * UnregisterWindow before it is freed.
 */
#include "htmledit/zpWindowManager.h"

#include "htmledit/zpEditorControl.h"
#include "htmledit/zpScrollCanvas.h"

#include <QTimer>

// The window's origin is looked up at each test, so an area follows its window when that moves.
// With the window at x 100 and an area from 2 to 5, x from 102 to 105 is a hit.
bool TzpMouseCatchArea::Contains(const TPoint &absolutePoint) const
{
    const TPoint origin = Window->GetAbsoluteOrigin();
    return PointInRectInclusive(absolutePoint, {origin.X + Left, origin.Y + Top, origin.X + Right,
                                                origin.Y + Bottom});
}

TzpMouseCatchArea *TzpMouseCatchAreaList::AddArea(std::unique_ptr<TzpMouseCatchArea> area)
{
    m_areas.push_back(std::move(area));
    // Each area is its own heap object, so this pointer survives growth of the vector and ends
    // only when the area is removed.
    return m_areas.back().get();
}

void TzpMouseCatchAreaList::RemoveIf(const std::function<bool(const TzpMouseCatchArea &)> &which)
{
    std::erase_if(m_areas, [&](const auto &area) { return which(*area); });
}

// ---- TzpWindowManager ----

TzpWindowManager::TzpWindowManager(TzpScrollCanvas *canvas) : Canvas(canvas) {}

TzpWindowManager::~TzpWindowManager()
{
    m_destroying = true;
    // Stopped first, so that no tick can reach a window that is being freed.
    StopHintTimer();
    RootWindow.reset(); // the windows unregister themselves while the lists still exist
    InvalidWindows.Clear();
    Queue.Clear();
    CatchAreas.Clear();
    StickyWindows.FreeAll();
}

// A null root is accepted and leaves the manager empty; the other methods test for that.
void TzpWindowManager::SetRoot(std::unique_ptr<TzpWindow> root)
{
    RootWindow.reset();
    RootWindow = std::move(root);
    if (RootWindow)
        RootWindow->AttachToManager(this);
}

TRect TzpWindowManager::GetRootRect() const
{
    // With inclusive edges, right -1 and left 0 give a width of 0, so this is an empty rectangle.
    return RootWindow ? RootWindow->GetRect() : TRect{0, 0, -1, -1};
}

// Drops the references the manager keeps to a window outside the message queue. A new field that
// points to a window needs its own line here, or it would dangle.
void TzpWindowManager::UnregisterWindow(TzpWindow *window)
{
    LiveWindowIds.Remove(window->WindowId);
    if (PreviousFocusNode == window)
        PreviousFocusNode = nullptr;
    if (FocusNode == window)
        FocusNode = nullptr;
    if (CaptureWindow == window)
        CaptureWindow = nullptr;
    if (HoverWindow == window)
        HoverWindow = nullptr;
    if (HintWindow == window)
        StopHintTimer();
    RemoveStickyWindows(window);
    InvalidWindows.Remove(window);
    CatchAreas.RemoveIf([window](const TzpMouseCatchArea &area) { return area.Window == window; });
}

// ---- messages ----

void TzpWindowManager::Post(std::unique_ptr<TzpMessage> message) { Queue.Push(std::move(message)); }

// The queue only borrows the message, so the sender must keep it alive until it has been
// delivered.
void TzpWindowManager::Post(TzpMessage &message) { Queue.PushBorrowed(message); }

// Empties the whole queue, so other waiting messages are delivered before this returns too.
void TzpWindowManager::Send(std::unique_ptr<TzpMessage> message)
{
    Post(std::move(message));
    ProcessQueue();
}

void TzpWindowManager::Send(TzpMessage &message)
{
    Post(message);
    ProcessQueue();
}

// Goes round the queue: waiting messages stay where they are and no Update follows.
void TzpWindowManager::Dispatch(std::unique_ptr<TzpMessage> message)
{
    if (message)
        deliver(*message);
}

void TzpWindowManager::Dispatch(TzpMessage &message) { deliver(message); }

// The count is read again on each pass, so messages posted by a handler are delivered in the same
// run. An entry leaves the queue before its delivery, so a handler that calls Send, and so
// re-enters this loop, does not deliver it twice.
void TzpWindowManager::ProcessQueue()
{
    while (Queue.Count() > 0) {
        TzpMessageQueue::Entry entry = Queue.Pop();
        deliver(*entry.Message);
    }
    Update();
}

// ToRoot wins over Target, and Target over Routing. A focus message without a focus node falls
// back to the root; an unknown routing is dropped.
void TzpWindowManager::deliver(TzpMessage &message)
{
    if (message.ToRoot) {
        if (RootWindow)
            RootWindow->HandleMessage(message);
    } else if (message.Target) {
        message.Target->HandleMessage(message);
    } else {
        switch (message.Routing) {
        case zpRouteFocus:
            if (FocusNode)
                FocusNode->HandleMessage(message);
            else if (RootWindow)
                RootWindow->HandleMessage(message);
            break;
        case zpRoutePosition:
            deliverAtPosition(message);
            break;
        case zpRouteDirect:
            if (RootWindow)
                RootWindow->HandleMessage(message);
            break;
        default:
            break;
        }
    }
}

void TzpWindowManager::deliverAtPosition(TzpMessage &message)
{
    int32_t catchIndex = -1;
    TzpWindow *window = WindowAtPoint(message.Position, catchIndex);
    if (!window)
        return;
    // The window being left hears of it before the new one gets the message. The field is then
    // emptied because SetHoverWindow accepts a window only when none is set.
    if (HoverWindow && HoverWindow != window) {
        TzpMessage left(zpRoutePosition, 1250, nullptr);
        TzpWindow *hover = HoverWindow;
        hover->HandleMessage(left);
        HoverWindow = nullptr;
    }
    const TPoint origin = window->GetAbsoluteOrigin();
    // Turns the absolute position into one relative to the receiver: (130, 75) with the origin at
    // (100, 50) becomes (30, 25). The message itself is changed, so a sender that keeps it no
    // longer finds the absolute position in it.
    message.Position = {message.Position.X - origin.X, message.Position.Y - origin.Y};
    message.CatchIndex = catchIndex;
    window->HandleMessage(message);
}

void TzpWindowManager::BroadcastAll(TzpMessage &message)
{
    if (RootWindow)
        RootWindow->Broadcast(message, false);
}

// True means only that a focus node existed, not that it handled the message. Target stays set on
// the message afterwards.
bool TzpWindowManager::SendToFocus(TzpMessage &message)
{
    if (!FocusNode)
        return false;
    message.Target = FocusNode;
    Send(message);
    return true;
}

// Ignores capture and catch areas, and leaves the message's position as the sender set it.
TzpWindow *TzpWindowManager::BubbleFromPoint(TzpMessage &message, const TPoint &absolutePoint)
{
    if (!RootWindow)
        return nullptr;
    TzpWindow *start = RootWindow->FindWindowAt(absolutePoint.X, absolutePoint.Y, false);
    for (TzpWindow *window = start; window; window = window->Parent) {
        window->HandleMessage(message);
        if (message.Handled)
            return window;
    }
    return nullptr;
}

// Capture comes first, then the catch areas, then the tree with its floating windows. Where areas
// overlap, the one added first wins. The index stays -1 unless a catch area was hit.
TzpWindow *TzpWindowManager::WindowAtPoint(const TPoint &absolutePoint, int32_t &catchIndex)
{
    catchIndex = -1;
    if (!RootWindow)
        return nullptr;
    if (CaptureWindow)
        return CaptureWindow;
    for (int i = 0; i < CatchAreas.Count(); ++i) {
        TzpMouseCatchArea *area = CatchAreas.GetArea(i);
        if (area->Contains(absolutePoint)) {
            catchIndex = area->Index;
            return area->Window;
        }
    }
    return RootWindow->FindWindowAt(absolutePoint.X, absolutePoint.Y, true);
}

TzpWindow *TzpWindowManager::WindowAt(const TPoint &absolutePoint)
{
    int32_t index;
    return WindowAtPoint(absolutePoint, index);
}

// ---- focus, capture, hover ----

void TzpWindowManager::SetFocusNode(TzpWindow *node, bool notify)
{
    TzpWindow *old = FocusNode;
    // Kept even without notification, so that ResendFocusLost can tell the old node later.
    PreviousFocusNode = old;
    FocusNode = node;
    if (notify && old)
        Send(std::make_unique<TzpMessage>(zpRouteDirect, 110, old));
}

void TzpWindowManager::ResendFocusLost()
{
    if (PreviousFocusNode)
        Send(std::make_unique<TzpMessage>(zpRouteDirect, 110, PreviousFocusNode));
}

void TzpWindowManager::ClearFocusNode(TzpWindow *node)
{
    // Null clears whatever node has the focus; a given node can clear only its own.
    if (!node || node == FocusNode)
        FocusNode = nullptr;
}

void TzpWindowManager::ReleaseCapture(TzpWindow *window)
{
    if (!window || window == CaptureWindow)
        CaptureWindow = nullptr;
}

void TzpWindowManager::SetHoverWindow(TzpWindow *window)
{
    if (!HoverWindow)
        HoverWindow = window;
}

void TzpWindowManager::ClearHoverWindow(TzpWindow *window)
{
    if (HoverWindow == window)
        HoverWindow = nullptr;
}

// ---- catch areas ----

void TzpWindowManager::AddCatchArea(TzpWindow *window, int32_t index, const TRect &rect)
{
    CatchAreas.AddArea(std::make_unique<TzpMouseCatchArea>(window, index, rect));
}

void TzpWindowManager::RemoveCatchAreas(TzpWindow *window, int32_t index)
{
    CatchAreas.RemoveIf([&](const TzpMouseCatchArea &area) {
        return area.Window == window && (index < 0 || area.Index == index);
    });
}

// ---- painting ----

void TzpWindowManager::Invalidate(TzpWindow *window, bool onlyIfVisible)
{
    // A window already waiting is not added again, so it is painted once however often it is
    // invalidated.
    if (Frozen || !window || InvalidWindows.Contains(window))
        return;
    // Visibility is judged now, not when painting: a window skipped here is not remembered if it
    // scrolls into view later.
    if (onlyIfVisible && Canvas && !window->IsVisibleOnCanvas(*Canvas))
        return;
    InvalidWindows.AddWindow(window);
}

void TzpWindowManager::beginPaint()
{
    TzpDeviceContext context = nullptr;
    bool alreadyPainting = false;
    if (OnGetDC)
        OnGetDC(this, context, alreadyPainting);
    // One saved context per nested update: each level gives back the one it found.
    SavedCanvasHandles.push_back(alreadyPainting && Canvas ? Canvas->GetHandle() : nullptr);
    if (Canvas)
        Canvas->SetHandle(context);
}

void TzpWindowManager::endPaint()
{
    if (Frozen)
        return;
    // The handler must get the current context back before SetHandle replaces it below.
    if (OnReleaseDC && Canvas)
        OnReleaseDC(this, Canvas->GetHandle());
    TzpDeviceContext saved = nullptr;
    if (!SavedCanvasHandles.empty()) {
        saved = SavedCanvasHandles.back();
        SavedCanvasHandles.pop_back();
    }
    if (Canvas)
        Canvas->SetHandle(saved);
}

void TzpWindowManager::paintTree(TzpWindow *window)
{
    if (Canvas)
        window->Paint(*Canvas, true);
}

// While PaintingEnabled is false the invalid windows stay listed and are painted by the first
// Update after it is set again.
void TzpWindowManager::Update()
{
    if (Frozen || !PaintingEnabled)
        return;
    ++UpdateDepth;
    if (InvalidWindows.Count() > 0) {
        beginPaint();
        BeforeUpdateHandlers.Notify(this);
        // Taking from the front until the list is empty also picks up windows invalidated during
        // this painting.
        while (TzpWindow *window = InvalidWindows.TakeFirst())
            paintTree(window);
        if (RootWindow && RootWindow->FloatingWindows) {
            // Floating windows are repainted after the others so that they end up on top. The loop
            // runs over a copy, as painting could change the list.
            const std::vector<TzpWindow *> floating = RootWindow->FloatingWindows->Items();
            for (TzpWindow *window : floating)
                paintTree(window);
        }
        AfterUpdateHandlers.Notify(this);
        endPaint();
    }
    --UpdateDepth;
}

// Paints on whatever context the canvas holds, without asking for one, and leaves the invalid list
// as it is. Sticky labels come last, so they lie over the tree.
void TzpWindowManager::PaintAll()
{
    if (Frozen)
        return;
    if (RootWindow)
        paintTree(RootWindow.get());
    PaintStickyWindows();
}

void TzpWindowManager::PaintWindow(TzpWindow *window)
{
    if (window)
        paintTree(window);
}

void TzpWindowManager::PaintStickyWindows()
{
    for (TzpWindow *window : StickyWindows.Items())
        paintTree(window);
}

void TzpWindowManager::AddStickyWindow(std::unique_ptr<TzpStickyWindow> window)
{
    StickyWindows.AddWindow(window.release());
}

// The matches are gathered first because Remove changes the list being walked. For a root, the
// labels whose parent it is go too, whatever their anchor, since they would be left with a
// dangling parent.
void TzpWindowManager::RemoveStickyWindows(TzpWindow *anchor)
{
    std::vector<TzpWindow *> doomed;
    for (TzpWindow *window : StickyWindows.Items())
        if (!anchor || window->Anchor == anchor || (anchor->IsRoot() && window->Parent == anchor))
            doomed.push_back(window);
    for (TzpWindow *window : doomed) {
        StickyWindows.Remove(window);
        delete window; // the manager owns its sticky windows
    }
}

// ---- hints ----

void TzpWindowManager::freeHintTimer()
{
    if (HintTimer) {
        HintTimer->stop();
        // A timer made by the control can outlive the manager, and its connection captures this
        // manager, so it must be cut. Only a timer made here is freed below.
        QObject::disconnect(HintTimer, nullptr, nullptr, nullptr);
    }
    HintTimer = nullptr;
    m_ownHintTimer.reset();
}

void TzpWindowManager::StartHintTimer(TzpWindow *window, int interval)
{
    // Ends any earlier hint, so at most one window waits for a hint at a time.
    StopHintTimer();
    HintWindow = window;
    QTimer *timer = nullptr;
    if (OnCreateTimer)
        OnCreateTimer(this, timer);
    if (!timer) {
        m_ownHintTimer = std::make_unique<QTimer>();
        timer = m_ownHintTimer.get();
    }
    HintTimer = timer;
    HintTimer->setInterval(interval);
    QObject::connect(HintTimer, &QTimer::timeout, [this] { HintTimerTick(); });
    HintTimer->start();
}

// Begins the wait afresh; an interval of 0 keeps the current one, and without a timer nothing
// happens.
void TzpWindowManager::RestartHintTimer(int interval)
{
    if (!HintTimer)
        return;
    HintTimer->stop();
    if (interval != 0)
        HintTimer->setInterval(interval);
    HintTimer->start();
}

void TzpWindowManager::StopHintTimer()
{
    HintWindow = nullptr;
    freeHintTimer();
}

void TzpWindowManager::HintTimerTick()
{
    if (!HintWindow)
        return;
    TzpMessage due(zpRouteDirect, 5000, HintWindow);
    Dispatch(due);
}

// ---- TzpMouseScrollManager ----

TzpMouseScrollManager::TzpMouseScrollManager(IzpEditorControl *control)
    : Timer(std::make_unique<QTimer>()), Control(control)
{
    // The timer keeps the scrolling going while the mouse is held still outside the control.
    Timer->setInterval(50);
    QObject::connect(Timer.get(), &QTimer::timeout, [this] { Tick(); });
}

// Defined here because the header only declares QTimer, and freeing it needs the full type.
TzpMouseScrollManager::~TzpMouseScrollManager() = default;

void TzpMouseScrollManager::MouseDown(int button, TShiftState shift, int32_t x, int32_t y)
{
    LastX = x;
    LastY = y;
}

// Delta is the distance past the edge, negative above and positive below. With a height of 400, y
// = -7 gives -7, y = 400 gives 1 and y = 412 gives 13. Shift must be the left button alone; any
// other state stops the scrolling.
void TzpMouseScrollManager::MouseMove(TShiftState shift, int32_t x, int32_t y)
{
    LastX = x;
    LastY = y;
    const int32_t height = Control ? Control->GetClientHeight() : 0;
    if (shift == ssLeft) {
        if (y < 0) {
            SetScrolling(true, y);
            return;
        }
        if (y >= height) {
            SetScrolling(true, y - height + 1);
            return;
        }
    }
    SetScrolling(false, 0);
}

void TzpMouseScrollManager::MouseUp(int button, TShiftState shift, int32_t x, int32_t y)
{
    LastX = x;
    LastY = y;
    SetScrolling(false, 0);
}

void TzpMouseScrollManager::SetScrolling(bool active, int32_t delta)
{
    // Stored before the early return, so moving further out changes the delta without restarting
    // the timer, which would put off the next tick.
    Delta = delta;
    if (Timer->isActive() == active)
        return;
    if (active)
        Timer->start();
    else
        Timer->stop();
}

bool TzpMouseScrollManager::IsScrolling() const { return Timer->isActive(); }

void TzpMouseScrollManager::Tick()
{
    // Clearing Enabled silences the ticks without stopping the timer.
    if (Enabled && OnScroll)
        OnScroll(this, Delta);
}
