// The window manager: delivery by routing, positional delivery with catch areas, capture and
// hover, the queue, the pending repaints, focus, window ids and the mouse scroll manager.
#include "ProbeWindow.h"

#include "htmledit/zpEditorControl.h"
#include "htmledit/zpScrollCanvas.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// Builds a small window tree under a real window manager and canvas, sends messages and
// invalidations into it and compares what the windows recorded with an expected text. A
// ProbeWindow given a log appends its name and the message id, so one joined string shows both the
// receivers and their order. Messages go in through Dispatch, Post with ProcessQueue, SendToFocus
// or BubbleFromPoint. Repaints go in through Invalidate and come out in Update, while PaintProbe
// records the callbacks around them. The mouse scroll manager is driven at the end through a stub
// control, without a window tree.
struct Desk {
    Desk()
    {
        canvas.SetSize(500, 300);
        auto rootWindow = std::make_unique<ProbeWindow>(nullptr, "root", &log);
        // The root is taller than the 300 rows of the canvas, so a point such as (300, 700) lies
        // in the root yet below the view.
        rootWindow->SetBounds(0, 0, 400, 800);
        // The raw pointer is taken before the move, because rootWindow is empty once the manager
        // owns the root.
        root = rootWindow.get();
        manager.SetRoot(std::move(rootWindow));
        a = AddProbe(root, "A", &log, 0, 0, 200, 100);
        b = AddProbe(root, "B", &log, 0, 100, 200, 100);
        // Bounds are relative to the parent: B starts at (0, 100), so B1 covers columns 10..59 and
        // rows 110..129 in root coordinates.
        b1 = AddProbe(b, "B1", &log, 10, 10, 50, 20);
    }
    // Declared first and so destroyed last: the windows hold the address of this list, and they go
    // with the manager.
    QStringList log;
    TzpScrollCanvas canvas;
    TzpWindowManager manager{&canvas};
    // Borrowed pointers into the tree the manager owns; they dangle once their window is removed
    // or the root is replaced.
    ProbeWindow *root, *a, *b, *b1;
};

// The order of choice is ToRoot, then the explicit target, then the routing. Focus and direct
// routing both end at the root when they have no window of their own.
TEST(WindowManager, DeliveryByRootFlagTargetAndRouting)
{
    struct Case {
        const char *what;
        uint8_t routing;
        bool toRoot;
        bool withTarget;
        bool withFocus;
        const char *expected;
    };
    const Case cases[] = {
        {"to root wins over the target", zpRouteDirect, true, true, true, "root:9"},
        {"target", zpRouteFocus, false, true, true, "B:9"},
        {"focus node", zpRouteFocus, false, false, true, "A:9"},
        {"no focus node: the root", zpRouteFocus, false, false, false, "root:9"},
        {"direct without target: the root", zpRouteDirect, false, false, true, "root:9"},
        {"positional at (20, 125)", zpRoutePosition, false, false, true, "B1:9"},
    };
    for (const Case &c : cases) {
        // A new desk per row keeps the focus node and the log of one row out of the next.
        Desk s;
        if (c.withFocus)
            s.manager.SetFocusNode(s.a, false);
        auto message = std::make_unique<TzpMessage>(c.routing, 9, c.withTarget ? s.b : nullptr);
        message->ToRoot = c.toRoot;
        // Set for every row, although only the positional one may be swayed by it: (20, 125) lies
        // in B1, and the other rows must still name their own window.
        message->Position = {20, 125};
        s.manager.Dispatch(std::move(message));
        EXPECT_EQ(s.log.join(' '), c.expected) << c.what;
    }
}

TEST(WindowManager, PositionalDeliveryMakesThePositionRelativeAndReportsTheCatchArea)
{
    Desk s;
    TzpMessage message(zpRoutePosition, 1220, nullptr);
    message.Position = {25, 115};
    s.manager.Dispatch(message);
    // B1 starts at (10, 110) in the root, so (25, 115) becomes (15, 5).
    EXPECT_EQ(s.b1->LastPosition, (TPoint{15, 5}));
    // An index of -1 means that the window itself was hit and no catch area.
    EXPECT_EQ(s.b1->LastCatchIndex, -1);

    // Two catch areas over the same point: the one added first wins.
    s.manager.AddCatchArea(s.a, 3, {20, 110, 30, 120}); // relative to A at (0, 0)
    // Both rectangles cover (20, 110) to (30, 120) in root coordinates, since B adds its 100 rows.
    // The area of A lies below A's own 100 rows, so a catch area may reach outside its window.
    s.manager.AddCatchArea(s.b, 2, {20, 10, 30, 20});   // relative to B at (0, 100)
    TzpMessage caught(zpRoutePosition, 1220, nullptr);
    caught.Position = {30, 120}; // bottom-right corner of both: borders included
    s.manager.Dispatch(caught);
    EXPECT_EQ(s.a->LastCatchIndex, 3);
    // The position is relative to the window that owns the area, not to the area's corner. A
    // starts at (0, 0), so the numbers stay as they were.
    EXPECT_EQ(s.a->LastPosition, (TPoint{30, 120}));

    s.manager.RemoveCatchAreas(s.a, 2); // another index: A's area stays
    EXPECT_EQ(s.manager.CatchAreas.Count(), 2);
    // Here -1 stands for every index: all areas of A go and the one of B stays.
    s.manager.RemoveCatchAreas(s.a, -1);
    EXPECT_EQ(s.manager.CatchAreas.Count(), 1);
    // Neither -1 nor an index in use, so the check below proves that WindowAtPoint wrote the
    // value.
    int32_t index = -5;
    // B1 lies under this point too, but the catch area of its parent B goes before the window
    // below it.
    EXPECT_EQ(s.manager.WindowAtPoint({25, 115}, index), s.b);
    EXPECT_EQ(index, 2);
}

// The two areas to remove are neighbours in the list, so a removal loop that skips the entry after
// a deleted one would leave one behind. Window and index must both match: B's area has index 2 as
// well and stays.
TEST(WindowManager, RemoveCatchAreasOfOneIndex)
{
    Desk s;
    s.manager.AddCatchArea(s.a, 1, {0, 0, 5, 5});
    s.manager.AddCatchArea(s.a, 2, {10, 0, 15, 5});
    s.manager.AddCatchArea(s.a, 2, {20, 0, 25, 5});
    s.manager.AddCatchArea(s.b, 2, {0, 0, 5, 5});
    s.manager.RemoveCatchAreas(s.a, 2);
    // Asserted, because the two reads that follow need both entries.
    ASSERT_EQ(s.manager.CatchAreas.Count(), 2);
    EXPECT_EQ(s.manager.CatchAreas.GetArea(0)->Index, 1);
    EXPECT_EQ(s.manager.CatchAreas.GetArea(1)->Window, s.b);
}

TEST(WindowManager, TheCaptureWindowGetsEveryMouseMessageWithoutCatchIndex)
{
    Desk s;
    // Relative to B this reaches over rows 100..899, so without the capture B would catch the
    // point (300, 700).
    s.manager.AddCatchArea(s.b, 4, {0, 0, 399, 799});
    s.manager.SetCapture(s.a);
    TzpMessage message(zpRoutePosition, 1240, nullptr);
    message.Position = {300, 700};
    s.manager.Dispatch(message);
    EXPECT_EQ(s.log.join(' '), "A:1240");
    EXPECT_EQ(s.a->LastCatchIndex, -1);
    // A captures far outside its own 200 by 100 box; the position is still given relative to A,
    // whose origin is (0, 0).
    EXPECT_EQ(s.a->LastPosition, (TPoint{300, 700}));
    s.manager.ReleaseCapture(s.b); // not the capture window
    EXPECT_TRUE(s.manager.IsCaptureWindow(s.a));
    // Null releases the capture whichever window holds it, while a named window releases only its
    // own.
    s.manager.ReleaseCapture(nullptr);
    EXPECT_FALSE(s.manager.IsCaptureWindow(s.a));
}

TEST(WindowManager, TheHoverWindowHearsTheMouseLeaveBeforeTheNewWindowGetsTheMove)
{
    Desk s;
    s.manager.SetHoverWindow(s.a);
    s.manager.SetHoverWindow(s.b); // only when there is none
    EXPECT_EQ(s.manager.HoverWindow, s.a);
    TzpMessage message(zpRoutePosition, 1240, nullptr);
    // Inside B but to the right of B1, whose columns end at 59, so the move goes to B.
    message.Position = {100, 150};
    s.manager.Dispatch(message);
    EXPECT_EQ(s.log.join(' '), "A:1250 B:1240");
    // The dispatch ends the old hover and does not make B the new one. That leaves the place free
    // for B to claim, as SetHoverWindow takes a window only when there is none.
    EXPECT_EQ(s.manager.HoverWindow, nullptr);

    s.log.clear();
    // No hover window is left from the first move, so no leave message is due and the log must
    // stay empty.
    TzpMessage nowhere(zpRoutePosition, 1240, nullptr);
    nowhere.Position = {-5, -5};
    s.manager.Dispatch(nowhere);
    EXPECT_TRUE(s.log.isEmpty()) << "a point outside every window reaches nobody";
}

TEST(WindowManager, QueueDeliversABatchInOrderAndLastPostedFillsTheNewest)
{
    Desk s;
    // The root will mark message 440 as handled, which the sender reads back below.
    s.root->Handles = {440};
    // The ids are not in rising order, so the log can match only if delivery follows the order of
    // posting.
    for (int id : {530, 550, 860, 560, 540}) {
        s.manager.Post(std::make_unique<TzpMessage>(zpRouteDirect, id, s.a));
        // The queue owns the message by now. LastPosted is the way back to it, and it has to be
        // used before the next Post makes another message the newest.
        s.manager.LastPosted()->Int1 = id;
    }
    // Lives on the stack and is posted by reference: the queue keeps its address, not a copy, so
    // it must outlive ProcessQueue.
    TzpMessage query(zpRouteDirect, 440, nullptr);
    s.manager.Post(query);
    EXPECT_EQ(s.manager.LastPosted(), &query);
    s.manager.ProcessQueue();
    // One ProcessQueue call empties the whole queue. The query has no target and direct routing,
    // so it ends at the root.
    EXPECT_EQ(s.log.join(' '), "A:530 A:550 A:860 A:560 A:540 root:440");
    EXPECT_TRUE(query.IsHandled()) << "the sender reads its message after delivery";
    EXPECT_EQ(query.HandledBy, s.root);
    EXPECT_EQ(s.manager.Queue.Count(), 0);
}

TEST(WindowManager, SendToFocusNeedsAFocusNode)
{
    Desk s;
    TzpMessage message(zpRouteFocus, 1100, nullptr);
    // Unlike Dispatch with focus routing, SendToFocus does not fall back to the root: it reports
    // false and leaves the message undelivered.
    EXPECT_FALSE(s.manager.SendToFocus(message));
    EXPECT_EQ(message.Target, nullptr);
    s.manager.SetFocusNode(s.b1, false);
    EXPECT_TRUE(s.manager.SendToFocus(message));
    // The focus node is written into the message as its target. The log below holds one entry,
    // which shows that the first attempt reached nobody.
    EXPECT_EQ(message.Target, s.b1);
    EXPECT_EQ(s.log.join(' '), "B1:1100");
}

TEST(WindowManager, BubbleFromPointReturnsTheWindowThatHandled)
{
    Desk s;
    s.b->Handles = {1220};
    TzpMessage message(zpRoutePosition, 1220, nullptr);
    EXPECT_EQ(s.manager.BubbleFromPoint(message, {20, 115}), s.b);
    // B1 lies under (20, 115) and gets the message first, then its parent B handles it. The root
    // is missing from the log because bubbling stops there.
    EXPECT_EQ(s.log.join(' '), "B1:1220 B:1220");
    TzpMessage unhandled(zpRoutePosition, 1221, nullptr);
    EXPECT_EQ(s.manager.BubbleFromPoint(unhandled, {20, 115}), nullptr);
}

TEST(WindowManager, FocusChangesTellThePreviousNode)
{
    Desk s;
    s.manager.SetFocusNode(s.a, true); // no old node: nobody is told
    EXPECT_TRUE(s.log.isEmpty());
    s.manager.SetFocusNode(s.b1, true);
    EXPECT_EQ(s.log.join(' '), "A:110");
    EXPECT_EQ(s.manager.PreviousFocusNode, s.a);
    // Goes to PreviousFocusNode once more, here A, although B1 has the focus.
    s.manager.ResendFocusLost();
    EXPECT_EQ(s.log.join(' '), "A:110 A:110");
    s.manager.ClearFocusNode(s.a); // not the focus node
    EXPECT_TRUE(s.manager.IsFocusNode(s.b1));
    // Null clears the focus whichever window has it, as with ReleaseCapture.
    s.manager.ClearFocusNode(nullptr);
    EXPECT_EQ(s.manager.GetFocusNode(), nullptr);
}

// Plays the control's part in an update: it lends its image as the device context and writes down
// each callback as a word, so their order can be compared.
struct PaintProbe {
    void Before(void *) { events << QStringLiteral("before"); }
    void After(void *) { events << QStringLiteral("after"); }
    void GetDC(TzpWindowManager *, TzpDeviceContext &context, bool &painting)
    {
        context = &image;
        painting = alreadyPainting;
        events << QStringLiteral("getdc");
    }
    void ReleaseDC(TzpWindowManager *, TzpDeviceContext context)
    {
        // A context other than the one lent shows up as a different word and breaks the comparison
        // of the joined events.
        events << (context == &image ? QStringLiteral("release") : QStringLiteral("release?"));
    }
    QStringList events;
    QImage image{10, 10, QImage::Format_RGB32};
    bool alreadyPainting = false;
};

// The handlers call back into the probe by address, so it has to live through every Update that
// follows.
void wirePaint(TzpWindowManager &manager, PaintProbe &probe)
{
    manager.AddBeforeUpdateHandler(TNotifyEvent::Of<&PaintProbe::Before>(&probe));
    manager.AddAfterUpdateHandler(TNotifyEvent::Of<&PaintProbe::After>(&probe));
    manager.OnGetDC = TzpGetDCEvent::Of<&PaintProbe::GetDC>(&probe);
    manager.OnReleaseDC = TzpReleaseDCEvent::Of<&PaintProbe::ReleaseDC>(&probe);
}

TEST(WindowManager, AWindowInvalidatedTwiceIsPaintedOnceBetweenTheHandlers)
{
    Desk s;
    PaintProbe probe;
    wirePaint(s.manager, probe);
    s.manager.Invalidate(s.a, false);
    s.manager.Invalidate(s.a, false);
    s.manager.Invalidate(s.b, true);
    // Three calls leave two entries: a window that already waits is not added again.
    EXPECT_EQ(s.manager.InvalidWindows.Count(), 2);
    s.manager.Update();
    EXPECT_EQ(s.a->Paints, 1);
    EXPECT_EQ(s.b->Paints, 1);
    EXPECT_EQ(s.b1->Paints, 1) << "children of a waiting window are painted with it";
    // The context is fetched before the first handler runs and released after the last, so both
    // handlers run while it is held.
    EXPECT_EQ(probe.events.join(' '), "getdc before after release");
    EXPECT_TRUE(s.manager.NothingInvalid());
    EXPECT_EQ(s.canvas.GetHandle(), nullptr) << "the handle found at depth 1 comes back";

    probe.events.clear();
    s.manager.Update(); // nothing waits: no device context is asked for
    EXPECT_TRUE(probe.events.isEmpty());
}

TEST(WindowManager, PaintingOffLeavesWindowsWaitingAndFrozenStopsEverything)
{
    Desk s;
    s.manager.PaintingEnabled = false;
    s.manager.Invalidate(s.a, false);
    s.manager.Update();
    EXPECT_EQ(s.a->Paints, 0);
    EXPECT_TRUE(s.manager.IsInvalid(s.a));
    s.manager.PaintingEnabled = true;
    // No new Invalidate is needed: the window kept its place while painting was off.
    s.manager.Update();
    EXPECT_EQ(s.a->Paints, 1);

    // Only visible windows: the view shows rows 0..299, B1 is at rows 110..129.
    s.canvas.SetOrigin(0, 400);
    // With the origin at row 400 the view covers rows 400..699. B1 lies above it and is dropped at
    // once instead of waiting.
    s.manager.Invalidate(s.b1, true);
    EXPECT_TRUE(s.manager.NothingInvalid());

    s.manager.Freeze();
    // Freezing differs from switching painting off: the request is dropped, not kept for later.
    s.manager.Invalidate(s.a, false);
    EXPECT_TRUE(s.manager.NothingInvalid());
    s.manager.PaintAll();
    EXPECT_EQ(s.root->Paints, 0);
}

TEST(WindowManager, AnUpdateInsideAPaintGivesBackTheContextItFound)
{
    // A window whose painting starts a second update (a nested one).
    struct Reentrant : ProbeWindow {
        using ProbeWindow::ProbeWindow;
        void Paint(TzpAbstractCanvas &canvas, bool paintChildren) override
        {
            ProbeWindow::Paint(canvas, paintChildren);
            seenOuter = canvas.GetHandle();
            // Only this window has another one to update. A is a plain probe, so the nesting ends
            // at the second level.
            if (other) {
                WindowManager->Invalidate(other, false);
                WindowManager->Update();
            }
            // Read after the inner update has returned. An inner update that emptied the handle
            // instead of restoring it would show here as null.
            seenAfterInner = canvas.GetHandle();
        }
        TzpWindow *other = nullptr;
        QImage *seenOuter = nullptr;
        QImage *seenAfterInner = nullptr;
    };
    Desk s;
    PaintProbe probe;
    wirePaint(s.manager, probe);
    // A second image, distinct from the probe's, tells the context found at the start from the one
    // fetched for painting.
    QImage paintHandlerImage(5, 5, QImage::Format_RGB32);
    s.canvas.SetHandle(&paintHandlerImage);
    probe.alreadyPainting = true;
    auto *window = s.root->Add(std::make_unique<Reentrant>(s.root, "R", &s.log));
    window->SetBounds(0, 0, 10, 10);
    window->other = s.a;
    s.manager.Invalidate(window, false);
    s.manager.Update();
    EXPECT_EQ(window->seenOuter, &probe.image);
    EXPECT_EQ(window->seenAfterInner, &probe.image) << "the inner update restores the outer context";
    EXPECT_EQ(s.a->Paints, 1);
    EXPECT_EQ(s.canvas.GetHandle(), &paintHandlerImage) << "the paint handler's context comes back";
    // The depth counts updates in progress. It must be back at 0, or the next Update would be
    // taken for a nested one.
    EXPECT_EQ(s.manager.UpdateDepth, 0);
}

TEST(WindowManager, WindowIdsCountFromOneAndLeaveTheLiveSetWithTheirWindows)
{
    TzpScrollCanvas canvas;
    TzpWindowManager manager(&canvas);
    auto rootWindow = std::make_unique<ProbeWindow>(nullptr, "root", nullptr);
    EXPECT_EQ(rootWindow->WindowId, 0) << "a root gets its id when the manager adopts it";
    ProbeWindow *root = rootWindow.get();
    manager.SetRoot(std::move(rootWindow));
    EXPECT_EQ(root->WindowId, 1);
    ProbeWindow *child = AddProbe(root, "c", nullptr, 0, 0, 1, 1);
    EXPECT_EQ(child->WindowId, 2);
    EXPECT_EQ(manager.LiveWindowIds.GetCount(), 2);

    // Replacing the root destroys the first tree, so ids 1 and 2 both leave the live set.
    manager.SetRoot(std::make_unique<ProbeWindow>(nullptr, "second", nullptr));
    // The counter goes on from 2, so an id kept from the old tree cannot match a new window.
    EXPECT_EQ(manager.GetRoot()->WindowId, 3) << "never reset";
    EXPECT_EQ(manager.LiveWindowIds.GetCount(), 1);
    EXPECT_TRUE(manager.LiveWindowIds.Contains(3));
}

TEST(WindowManager, StickyWindowsGoWithTheirAnchor)
{
    Desk s;
    s.manager.AddStickyWindow(std::make_unique<TzpStickyWindow>(s.b1, "P", TColor(0xFF)));
    s.manager.AddStickyWindow(std::make_unique<TzpStickyWindow>(s.a, "DIV", TColor(0xFF00)));
    ASSERT_EQ(s.manager.StickyWindows.Count(), 2);
    // The root is the parent although the anchor is B1, two levels down.
    EXPECT_EQ(s.manager.StickyWindows.GetWindow(0)->Parent, s.root);
    EXPECT_EQ(s.root->ChildCount(), 2) << "a sticky window is no child of the root";
    // RemoveChild hands B1 over and reset destroys it at once. Its sticky window goes too, and b1
    // must not be used afterwards.
    s.b->RemoveChild(s.b1).reset();
    ASSERT_EQ(s.manager.StickyWindows.Count(), 1);
    EXPECT_EQ(s.manager.StickyWindows.GetWindow(0)->Anchor, s.a);
    s.manager.SetRoot(nullptr);
    EXPECT_EQ(s.manager.StickyWindows.Count(), 0);
}

// A stub whose height of 200 gives the scroll manager its lower edge; the remaining calls do
// nothing.
class HeightOnlyControl : public IzpEditorControl {
public:
    int32_t GetClientWidth() const override { return 300; }
    int32_t GetClientHeight() const override { return 200; }
    bool IsControlVisible() const override { return true; }
    bool HasFocus() const override { return true; }
    bool CreateSystemCaret(int32_t, int32_t) override { return true; }
    void SetSystemCaretPos(int32_t, int32_t) override {}
    void ShowSystemCaret() override {}
    void DestroySystemCaret() override {}
    void EnableScrollBarArrows(uint8_t, bool) override {}
    void ScrollToBottom() override {}
    void ShowSmartTagMenu(const TzpSmartTagMenuRequest &) override {}
};

TEST(MouseScrollManager, ScrollsOnlyWhileTheLeftButtonAloneDragsPastAnEdge)
{
    struct Case {
        TShiftState shift;
        int y;
        bool scrolling;
        int delta;
    };
    // Above the control the delta is y itself; below it is y - 200 + 1, so row 200 gives 1 and 215
    // gives 16. Rows 0 and 199 are still inside. The shift state must equal ssLeft exactly: a held
    // Shift key is enough to prevent scrolling.
    const Case cases[] = {
        {ssLeft, -7, true, -7},
        {ssLeft, 200, true, 1},    // at the control's height
        {ssLeft, 215, true, 16},
        {ssLeft, 199, false, 0},
        {ssLeft, 0, false, 0},
        {ssLeft | ssShift, -7, false, 0},
        {ssRight, -7, false, 0},
        {0, 250, false, 0},
    };
    for (const Case &c : cases) {
        HeightOnlyControl control;
        TzpMouseScrollManager scroller(&control);
        scroller.MouseMove(c.shift, 10, c.y);
        EXPECT_EQ(scroller.IsScrolling(), c.scrolling) << int(c.shift) << " " << c.y;
        EXPECT_EQ(scroller.Delta, c.delta) << int(c.shift) << " " << c.y;
        // The last position is kept for every move, also when no scrolling starts.
        EXPECT_EQ(scroller.LastY, c.y);
    }
}

TEST(MouseScrollManager, TicksScrollByTheDeltaWhileEnabledAndMouseUpStops)
{
    struct Listener {
        void Scroll(TzpMouseScrollManager *, int32_t delta) { deltas.push_back(delta); }
        std::vector<int32_t> deltas;
    } listener;
    HeightOnlyControl control;
    TzpMouseScrollManager scroller(&control);
    scroller.OnScroll = TzpMethod<TzpMouseScrollManager *, int32_t>::Of<&Listener::Scroll>(&listener);
    scroller.MouseMove(ssLeft, 0, -3);
    scroller.Tick();
    scroller.Enabled = false;
    scroller.Tick();
    scroller.Enabled = true;
    // Releasing the button ends the scrolling even though the pointer is still above the control.
    scroller.MouseUp(mbLeft, 0, 0, -3);
    EXPECT_FALSE(scroller.IsScrolling());
    // A single entry: the tick while disabled reported nothing, but it did not stop the scrolling
    // either.
    EXPECT_EQ(listener.deltas, std::vector<int32_t>{-3});
}

} // namespace
