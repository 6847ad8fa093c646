#pragma once
// The hub between the editing control and its layout windows: it owns the root window and the
// message queue, knows the focus node, the mouse capture, the window the mouse is over, the
// rectangles where the mouse is caught before the tree is searched, and the windows waiting to
// be repainted. Also here: mouse catch areas and the automatic scrolling of a mouse drag beyond
// the control's edge.
#include "htmldoc/zpCommonData.h"
#include "htmldoc/zpNotificationEventHandlerList.h"
#include "htmledit/zpWindow.h"

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TzpAbstractCanvas;
class TzpScrollCanvas;
class TzpWindowManager;

// A device context: the image a canvas draws on.
using TzpDeviceContext = QImage *;

class TzpMouseCatchArea {
public:
    // The rectangle is relative to the window's absolute position, inclusive.
    TzpMouseCatchArea(TzpWindow *window, int32_t index, const TRect &rect)
        : Window(window), Index(index), Left(rect.Left), Top(rect.Top), Right(rect.Right),
          Bottom(rect.Bottom)
    {
    }
    bool Contains(const TPoint &absolutePoint) const;

    TzpWindow *Window;
    int32_t Index;
    int32_t Left, Top, Right, Bottom;
};

class TzpMouseCatchAreaList {
public:
    TzpMouseCatchArea *GetArea(int index) const { return m_areas[size_t(index)].get(); }
    TzpMouseCatchArea *AddArea(std::unique_ptr<TzpMouseCatchArea> area);
    int Count() const { return int(m_areas.size()); }
    void RemoveIf(const std::function<bool(const TzpMouseCatchArea &)> &which);
    void Clear() { m_areas.clear(); }

private:
    std::vector<std::unique_ptr<TzpMouseCatchArea>> m_areas;
};

// (manager, out width, out height)
using TzpGetClientSizeEvent = TzpMethod<TzpWindowManager *, int32_t &, int32_t &>;
// (manager, out device context, out already painting)
using TzpGetDCEvent = TzpMethod<TzpWindowManager *, TzpDeviceContext &, bool &>;
// (manager, device context)
using TzpReleaseDCEvent = TzpMethod<TzpWindowManager *, TzpDeviceContext>;
// (manager, out timer): the control makes a timer that it owns
using TzpCreateTimerEvent = TzpMethod<TzpWindowManager *, QTimer *&>;

class TzpWindowManager {
public:
    explicit TzpWindowManager(TzpScrollCanvas *canvas);
    ~TzpWindowManager();
    TzpWindowManager(const TzpWindowManager &) = delete;
    TzpWindowManager &operator=(const TzpWindowManager &) = delete;

    // Frees the old root; the new one is adopted (AttachToManager).
    void SetRoot(std::unique_ptr<TzpWindow> root);
    TzpWindow *GetRoot() const { return RootWindow.get(); }
    TRect GetRootRect() const;
    int32_t NextId() { return ++NextWindowId; }
    void UnregisterWindow(TzpWindow *window);

    // ---- messages. A message given as a unique_ptr belongs to the manager and is freed after
    // its delivery; one given by reference stays its sender's. ----
    void Post(std::unique_ptr<TzpMessage> message);
    void Post(TzpMessage &message);
    void Send(std::unique_ptr<TzpMessage> message);
    void Send(TzpMessage &message);
    void Dispatch(std::unique_ptr<TzpMessage> message);
    void Dispatch(TzpMessage &message);
    void ProcessQueue();
    TzpMessage *LastPosted() const { return Queue.GetLastPosted(); }
    void BroadcastAll(TzpMessage &message);
    void BroadcastAll(std::unique_ptr<TzpMessage> message) { BroadcastAll(*message); }
    // Addressed to the focus node and sent; false without a focus node (message untouched).
    bool SendToFocus(TzpMessage &message);
    // The deepest window at the absolute point (floating windows not included) and its
    // parents handle the message until one does; returns that window.
    TzpWindow *BubbleFromPoint(TzpMessage &message, const TPoint &absolutePoint);

    TzpWindow *WindowAtPoint(const TPoint &absolutePoint, int32_t &catchIndex);
    TzpWindow *WindowAt(const TPoint &absolutePoint);

    // ---- focus, capture, hover ----
    void SetFocusNode(TzpWindow *node, bool notify);
    void ResendFocusLost();
    void ClearFocusNode(TzpWindow *node);
    TzpWindow *GetFocusNode() const { return FocusNode; }
    bool IsFocusNode(const TzpWindow *window) const { return window && window == FocusNode; }
    void SetCapture(TzpWindow *window) { CaptureWindow = window; }
    void ReleaseCapture(TzpWindow *window);
    bool IsCaptureWindow(const TzpWindow *window) const { return window && window == CaptureWindow; }
    void SetHoverWindow(TzpWindow *window);
    void ClearHoverWindow(TzpWindow *window);

    // ---- catch areas ----
    void AddCatchArea(TzpWindow *window, int32_t index, const TRect &rect);
    // Every area of the window with that index, or of any index when the index is negative.
    void RemoveCatchAreas(TzpWindow *window, int32_t index);

    // ---- painting ----
    void Invalidate(TzpWindow *window, bool onlyIfVisible);
    bool IsInvalid(const TzpWindow *window) const { return InvalidWindows.Contains(window); }
    void RemoveInvalid(TzpWindow *window) { InvalidWindows.Remove(window); }
    bool NothingInvalid() const { return InvalidWindows.Count() == 0; }
    void Update();
    void PaintAll();
    void PaintWindow(TzpWindow *window);
    void PaintStickyWindows();
    void Freeze() { Frozen = true; }
    // Takes ownership.
    void AddStickyWindow(std::unique_ptr<TzpStickyWindow> window);
    // Frees the sticky windows of the anchor (all when none).
    void RemoveStickyWindows(TzpWindow *anchor);

    void AddBeforeUpdateHandler(const TNotifyEvent &handler) { BeforeUpdateHandlers.Add(handler); }
    void AddAfterUpdateHandler(const TNotifyEvent &handler) { AfterUpdateHandlers.Add(handler); }
    void RemoveBeforeUpdateHandler(const TNotifyEvent &h) { BeforeUpdateHandlers.Remove(h); }
    void RemoveAfterUpdateHandler(const TNotifyEvent &h) { AfterUpdateHandlers.Remove(h); }

    // ---- hints ----
    void StartHintTimer(TzpWindow *window, int interval);
    void RestartHintTimer(int interval);
    void StopHintTimer();
    bool IsHintTimerFor(const TzpWindow *window) const { return window && HintWindow == window; }
    // One tick of the hint timer: the hint is due (the timer calls it; tests may too).
    void HintTimerTick();

    TzpScrollCanvas *Canvas;
    std::vector<TzpDeviceContext> SavedCanvasHandles; // one per nested update
    TzpWindowList InvalidWindows;
    bool PaintingEnabled = true;
    int32_t UpdateDepth = 0;
    bool Frozen = false;
    TzpGetClientSizeEvent OnGetClientSize;
    TzpGetDCEvent OnGetDC;
    TzpReleaseDCEvent OnReleaseDC;
    TzpCreateTimerEvent OnCreateTimer;
    TzpNotificationEventHandlerList BeforeUpdateHandlers;
    TzpNotificationEventHandlerList AfterUpdateHandlers;
    std::unique_ptr<TzpWindow> RootWindow;
    TzpSortedIntList LiveWindowIds{true, true, 100, 256};
    int32_t NextWindowId = 0;
    TzpWindowList StickyWindows; // owned
    TzpMessageQueue Queue;
    TzpWindow *FocusNode = nullptr;
    TzpWindow *PreviousFocusNode = nullptr;
    TzpWindow *CaptureWindow = nullptr;
    TzpWindow *HoverWindow = nullptr;
    TzpMouseCatchAreaList CatchAreas;
    QTimer *HintTimer = nullptr; // owned, unless the control made it (then the control owns it)
    TzpWindow *HintWindow = nullptr;

private:
    void deliver(TzpMessage &message);
    void deliverAtPosition(TzpMessage &message);
    void beginPaint();
    void endPaint();
    void paintTree(TzpWindow *window);
    void freeHintTimer();

    std::unique_ptr<QTimer> m_ownHintTimer;
    bool m_destroying = false;
};

class IzpEditorControl;

// Scrolls while the mouse drags a selection above or below the control.
class TzpMouseScrollManager {
public:
    explicit TzpMouseScrollManager(IzpEditorControl *control);
    ~TzpMouseScrollManager();

    void MouseDown(int button, TShiftState shift, int32_t x, int32_t y);
    void MouseMove(TShiftState shift, int32_t x, int32_t y);
    void MouseUp(int button, TShiftState shift, int32_t x, int32_t y);
    void SetScrolling(bool active, int32_t delta);
    bool IsScrolling() const;
    // One tick of the 50 ms timer (the timer calls it; tests may too).
    void Tick();

    TzpMethod<TzpMouseScrollManager *, int32_t> OnScroll;
    std::unique_ptr<QTimer> Timer;
    IzpEditorControl *Control;
    int32_t Delta = 0;
    int32_t LastX = 0, LastY = 0;
    bool Enabled = true;
};
