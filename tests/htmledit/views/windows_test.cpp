// Layout windows: the three coordinate spaces with inclusive rectangles, hit testing, the orders
// in which messages travel, deferred messages, floating windows and hints.
#include "ProbeWindow.h"

#include "htmledit/zpScrollCanvas.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// A manager with a 500 x 300 view and a root at (5, 7), 400 x 800.
struct Tree {
    Tree()
    {
        canvas.SetSize(500, 300);
        auto rootWindow = std::make_unique<ProbeWindow>(nullptr, "root", &log);
        rootWindow->SetBounds(5, 7, 400, 800);
        // The raw pointer is taken before the move, because SetRoot takes over the unique_ptr and
        // leaves rootWindow empty.
        root = rootWindow.get();
        manager.SetRoot(std::move(rootWindow));
    }
    // Members are destroyed in reverse order, so the manager, which holds the window tree, goes
    // first. The canvas it points to and the log the probes write to must stay declared above it.
    QStringList log;
    TzpScrollCanvas canvas;
    TzpWindowManager manager{&canvas};
    ProbeWindow *root = nullptr;
};

TEST(Window, CoordinateSpacesWithInclusiveRectangles)
{
    Tree t;
    ProbeWindow *block = AddProbe(t.root, "block", &t.log, 10, 20, 200, 100);
    ProbeWindow *line = AddProbe(block, "line", &t.log, 3, 4, 10, 5);
    t.canvas.SetOrigin(0, 100);

    struct Case {
        const char *what;
        TRect actual, expected;
    };
    // Each space adds the offsets of the parents up to its origin: absolute left is 5 + 10 + 3 =
    // 18, root-relative left is 10 + 3 = 13. Right and bottom are inclusive, so a width of 10 from
    // 18 ends at 27, not 28.
    const Case cases[] = {
        {"absolute", line->GetAbsoluteRect(), {18, 31, 27, 35}},
        {"root-relative", line->GetRootRelativeRect(), {13, 24, 22, 28}},
        {"parent-relative", line->GetRect(), {3, 4, 12, 8}},
        {"root absolute", t.root->GetAbsoluteRect(), {5, 7, 404, 806}},
        {"root relative to itself", t.root->GetRootRelativeRect(), {0, 0, 399, 799}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
    EXPECT_EQ(line->GetRootOffset(), (TPoint{13, 24}));
    EXPECT_EQ(line->LocalToAbsolute({1, 2}), (TPoint{19, 33}));
    EXPECT_EQ(line->AbsoluteToLocal({19, 33}), (TPoint{1, 2}));
    // The client point is the absolute one less the scroll origin: y is 31 + 2 - 100 = -67. It may
    // be negative when the window is scrolled out above the view.
    EXPECT_EQ(line->LocalToClient(1, 2), (TPoint{19, -67})) << "minus the view origin (0, 100)";
    // The inverse of the root offset: 20 - 13 = 7.
    EXPECT_EQ(line->RootXToLocal(20), 7);
    EXPECT_EQ(line->AbsoluteRight(), 27);
    EXPECT_EQ(line->AbsoluteBottom(), 35);
    EXPECT_EQ(line->GetDepth(), 2);
    EXPECT_EQ(t.root->GetDepth(), 0);
}

TEST(Window, VisibilityOnTheCanvasIncludesBorders)
{
    Tree t;
    t.canvas.SetOrigin(0, 100); // view rows 100..399
    struct Case {
        int top, height;
        bool visible, wholly;
    };
    // The root's top of 7 is added to each case. The one at 380 covers rows 387..406, so it
    // crosses the last view row 399 and is visible but not wholly. One shared row is enough to be
    // visible.
    for (const Case c : {Case{0, 86, false, false},  // absolute rows 7..92
                         Case{0, 94, true, false},   // reaches row 100
                         Case{100, 50, true, true}, Case{380, 20, true, false},
                         Case{393, 5, false, false}}) { // absolute rows 400..404
        ProbeWindow *w = AddProbe(t.root, "w", nullptr, 0, c.top, 50, c.height);
        EXPECT_EQ(w->IsVisibleOnCanvas(t.canvas), c.visible) << c.top;
        EXPECT_EQ(w->IsWhollyVisibleOnCanvas(t.canvas), c.wholly) << c.top;
    }
}

TEST(Window, FindWindowAtTakesTheLeftEdgeAndNotTheRightOne)
{
    Tree t;
    ProbeWindow *child = AddProbe(t.root, "child", nullptr, 10, 10, 20, 5);
    struct Case {
        int x, y; // in the root's parent's (the canvas's) coordinates
        TzpWindow *expected;
    };
    // The child covers absolute columns 15..34 and rows 17..21. A point inside the root but off
    // the child falls back to the root; a point off the root gives null, even though the canvas is
    // wider.
    const Case cases[] = {
        {15, 17, child},       // left edge of the child (5 + 10)
        {34, 21, child},       // right-most column 5 + 10 + 19
        {35, 21, t.root},      // x = Left + Width of the child
        {20, 22, t.root},      // row below the child
        {4, 17, nullptr},      // left of the root
        {405, 17, nullptr},    // x = root's Left + Width
    };
    for (const Case &c : cases)
        EXPECT_EQ(t.root->FindWindowAt(c.x, c.y, false), c.expected) << c.x << "," << c.y;
}

TEST(Window, FloatingChildrenAreFoundOnlyWithFloatingWindowsAndFirst)
{
    Tree t;
    ProbeWindow *normal = AddProbe(t.root, "normal", nullptr, 0, 0, 100, 100);
    ProbeWindow *floating = AddProbe(t.root, "float", nullptr, 50, 50, 30, 30, true);
    floating->Anchor = normal;
    ASSERT_EQ(t.root->FloatingWindows->Count(), 1);
    // The point (65, 67) lies in both windows: the float covers absolute columns 55..84 and rows
    // 57..86, the normal child 5..104 and 7..106. Only the flag decides which one is found.
    EXPECT_EQ(t.root->FindWindowAt(5 + 60, 7 + 60, true), floating);
    EXPECT_EQ(t.root->FindWindowAt(5 + 60, 7 + 60, false), normal);

    // Floats are picked by their Anchor, not by their parent: the float is a child of the root,
    // yet it goes with normal. The floating pointer must not be used after this call.
    t.root->FreeFloatingWindows(normal);
    EXPECT_EQ(t.root->FloatingWindows->Count(), 0);
    EXPECT_EQ(t.root->ChildCount(), 1);
}

TEST(Window, SizeAndHeightChanges)
{
    Tree t;
    ProbeWindow *w = AddProbe(t.root, "w", nullptr, 1, 2, 30, 40);
    // -1 leaves that dimension as it is, so width and height can be changed separately.
    w->SetSize(-1, 20);
    EXPECT_EQ(w->Width, 30);
    EXPECT_EQ(w->Height, 20);
    w->SetSize(25, -1);
    EXPECT_EQ(w->Width, 25);
    // The argument is a least height, not an increment: 10 is below the current 20 and changes
    // nothing, while 33 gives 33 and not 53.
    w->GrowHeight(10);
    EXPECT_EQ(w->Height, 20);
    w->GrowHeight(33);
    EXPECT_EQ(w->Height, 33);
    // Inclusive edges again: 0..9 is 10 columns and 0..4 is 5 rows.
    w->SetBoundsRect({0, 0, 9, 4});
    EXPECT_EQ(w->Width, 10);
    EXPECT_EQ(w->Height, 5);
}

// Root with A (children A1, A2), B (child B1), C. Widths differ so x filters can pick.
struct TravelTree : Tree {
    TravelTree()
    {
        // The order of the AddProbe calls is the sibling order that the travel tests rely on.
        // Positions are relative to the parent, so with the root at x 5, B1 covers absolute
        // columns 205..254 and A1 and A2 cover 5..104.
        a = AddProbe(root, "A", &log, 0, 0, 300, 50);
        a1 = AddProbe(a, "A1", &log, 0, 0, 100, 20);
        a2 = AddProbe(a, "A2", &log, 0, 20, 100, 20);
        b = AddProbe(root, "B", &log, 0, 50, 300, 50);
        b1 = AddProbe(b, "B1", &log, 200, 0, 50, 20);
        c = AddProbe(root, "C", &log, 0, 100, 300, 50);
    }
    ProbeWindow *a, *a1, *a2, *b, *b1, *c;
};

TEST(Window, SendForwardVisitsChildrenFirstThenFollowingBranchesUpToTheRoot)
{
    struct Case {
        const char *origin;
        bool skipSubtree;
        const char *expected;
    };
    const Case cases[] = {
        {"A1", false, "A2:1 A:1 B1:1 B:1 C:1 root:1"},
        {"A", false, "A1:1 A2:1 B1:1 B:1 C:1 root:1"},
        {"A", true, "B1:1 B:1 C:1 root:1"},
    };
    // No probe handles the message, so each run shows the whole route. A new tree for each case
    // keeps the log of one route out of the next. The origin itself does not appear in the log;
    // skipSubtree decides whether its children do.
    for (const Case &c : cases) {
        TravelTree t;
        TzpWindow *origin = QString(c.origin) == "A1" ? static_cast<TzpWindow *>(t.a1) : t.a;
        TzpMessage message(zpRouteDirect, 1, nullptr);
        origin->SendForward(message, c.skipSubtree, -1);
        EXPECT_EQ(t.log.join(' '), c.expected) << c.origin << c.skipSubtree;
    }
}

TEST(Window, SendBackwardVisitsLastChildrenFirstAndPrecedingBranches)
{
    TravelTree t;
    TzpMessage message(zpRouteDirect, 1, nullptr);
    // Siblings are taken from last to first, but a parent still comes after its own children: B1
    // before B, and A2, A1 before A. C is the origin and is not logged.
    t.c->SendBackward(message, false, -1);
    EXPECT_EQ(t.log.join(' '), "B1:1 B:1 A2:1 A1:1 A:1 root:1");
}

TEST(Window, FallbackPrefersTheWindowUnderXThenTheFirstThatHandles)
{
    {
        // x 210 (absolute 215) lies only in B1 (and the wide windows): A2 and A would handle,
        // but the x filter passes them over.
        TravelTree t;
        t.a2->HandlesAll = t.a->HandlesAll = t.b1->HandlesAll = true;
        t.a2->Width = 100;
        TzpMessage message(zpRouteDirect, 1, nullptr);
        t.a1->SendForwardWithFallback(message, TzpHorizontalRange{}, false, 215);
        EXPECT_EQ(message.HandledBy, t.a);
        // A is 300 wide: it contains x; only narrow A2 is skipped.
        EXPECT_EQ(t.log.join(' '), "A:1");
    }
    {
        TravelTree t;
        t.a->Width = 100; // now only B1, B, C and the root contain absolute x 215
        t.a2->HandlesAll = t.a->HandlesAll = t.b1->HandlesAll = true;
        TzpMessage message(zpRouteDirect, 1, nullptr);
        t.a1->SendForwardWithFallback(message, TzpHorizontalRange{}, false, 215);
        EXPECT_EQ(message.HandledBy, t.b1);
    }
    {
        // No following window contains x 1000: the first following window that handles wins.
        TravelTree t;
        t.a2->HandlesAll = t.b1->HandlesAll = true;
        TzpMessage message(zpRouteDirect, 1, nullptr);
        // The root ends at absolute column 404, so 1000 is outside every window. The x filter then
        // gives way and A2, the first handler on the forward route, gets the message.
        t.a1->SendForwardWithFallback(message, TzpHorizontalRange{}, false, 1000);
        EXPECT_EQ(message.HandledBy, t.a2);
    }
    {
        // A range that meets only B1 (absolute 205..254); x -1.
        TravelTree t;
        t.a2->HandlesAll = t.b1->HandlesAll = true;
        t.a->Width = t.b->Width = t.c->Width = 100;
        TzpMessage message(zpRouteDirect, 1, nullptr);
        // B1 meets the range in columns 240..254. B is narrowed to 5..104 and no longer meets it,
        // yet its child is still reached: each window is judged by its own extent, not by its
        // parent's. A2 handles too and comes earlier, but misses the range.
        t.a1->SendForwardWithFallback(message, TzpHorizontalRange{240, 260}, false, -1);
        EXPECT_EQ(message.HandledBy, t.b1);
    }
}

TEST(Window, BroadcastStopsWhenHandledBroadcastToChildrenReachesEveryChild)
{
    TravelTree t;
    t.a->Handles = {7};
    TzpMessage broadcast(zpRouteDirect, 7, nullptr);
    // A receives the message before its children, so once A handles it neither A1 and A2 nor the
    // siblings B and C see it.
    t.root->Broadcast(broadcast, true);
    EXPECT_EQ(t.log.join(' '), "A:7");

    t.log.clear();
    TzpMessage toChildren(zpRouteDirect, 7, nullptr);
    // Goes to direct children only. A handles 7 here as well, but that does not stop the round,
    // and the caller's message stays unhandled.
    t.root->BroadcastToChildren(toChildren);
    EXPECT_EQ(t.log.join(' '), "A:7 B:7 C:7");
    EXPECT_FALSE(toChildren.IsHandled());

    t.log.clear();
    t.a->Handles.clear();
    t.root->Handles = {8};
    TzpMessage bubble(zpRouteDirect, 8, nullptr);
    // Bubbling begins with the given window itself and then follows the parents; siblings such as
    // A2 are not asked.
    TzpWindow::BubbleFrom(bubble, t.a1);
    EXPECT_EQ(t.log.join(' '), "A1:8 A:8 root:8");
}

TEST(Window, DeferredMessagesAreRepostedInOrderToTheNewTarget)
{
    TravelTree t;
    // The temporary message dies at the end of this statement, so the window has to keep a copy
    // and not a pointer to it. The repost below shows that the copy survived.
    t.a->DeferMessage(*std::make_unique<TzpMessage>(zpRouteDirect, 1, t.a), false);
    TzpMessage second(zpRouteDirect, 2, t.a);
    // With true the original is marked as handled without naming a handler, which is why HandledBy
    // is null while IsHandled is true.
    t.a->DeferMessage(second, true);
    EXPECT_TRUE(second.IsHandled());
    EXPECT_EQ(second.HandledBy, nullptr);
    EXPECT_TRUE(t.a->HasDeferredMessages());

    // Reposting empties the queue and sends to B, although both messages were made with A as their
    // target.
    t.a->RepostDeferredMessages(t.b, true);
    EXPECT_FALSE(t.a->HasDeferredMessages());
    EXPECT_EQ(t.log.join(' '), "B:1 B:2") << "the clone was kept before the message was marked";

    t.a->DeferMessage(*std::make_unique<TzpMessage>(zpRouteDirect, 3, t.a), false);
    t.a->DropDeferredMessages();
    EXPECT_FALSE(t.a->HasDeferredMessages());
}

TEST(Window, EarlierInDocumentAndCommonAncestors)
{
    TravelTree t;
    struct Case {
        TzpWindow *a, *b, *expected;
    };
    // For windows in separate branches the order of the arguments does not matter. For an ancestor
    // and its descendant it does, so callers cannot rely on a symmetric result there.
    const Case cases[] = {
        {t.a1, t.b1, t.a1}, {t.b1, t.a1, t.a1}, {t.a2, t.a1, t.a1}, {t.c, t.b1, t.b1},
        {t.root, t.b, t.b}, {t.b, t.root, t.b}, // with a root, the other one
        {t.a, t.a2, t.a}, {t.a2, t.a, t.a2},    // ancestor and descendant: the first argument
    };
    for (const Case &c : cases)
        EXPECT_EQ(TzpWindow::EarlierInDocument(c.a, c.b), c.expected);

    TzpWindow *childA = nullptr, *childB = nullptr;
    // childA and childB receive the direct children of the common ancestor on the way to each
    // argument. For A1 and B1 these are A and B; for A1 and A2, whose parent is the ancestor, they
    // are the arguments themselves.
    EXPECT_EQ(TzpWindow::FindCommonAncestorChildren(t.a1, t.b1, childA, childB), t.root);
    EXPECT_EQ(childA, t.a);
    EXPECT_EQ(childB, t.b);
    EXPECT_EQ(TzpWindow::FindCommonAncestorChildren(t.a1, t.a2, childA, childB), t.a);
    EXPECT_EQ(childA, t.a1);
    EXPECT_EQ(childB, t.a2);
    EXPECT_EQ(t.root->FirstOfTwoChildren(t.c, t.b), t.b);
    // A1 and B1 are grandchildren of the root. Both arguments must be direct children, otherwise
    // the result is null.
    EXPECT_EQ(t.root->FirstOfTwoChildren(t.a1, t.b1), nullptr);
    EXPECT_EQ(t.a2->PreviousSibling(), t.a1);
    EXPECT_EQ(t.a1->PreviousSibling(), nullptr);
    EXPECT_EQ(t.root->PreviousSibling(), nullptr);
}

TEST(Window, LowestAndLastChildSkipUnmeasuredAndFloatingWindows)
{
    Tree t;
    ProbeWindow *block = AddProbe(t.root, "block", nullptr, 0, 100, 300, 100);
    ProbeWindow *first = AddProbe(block, "first", nullptr, 0, 0, 300, 40);
    ProbeWindow *pending = AddProbe(block, "pending", nullptr, 0, 40, 300, 90);
    // Pending would reach block row 129 and is the last child, so it would win both queries if the
    // flag did not exclude it.
    pending->WindowFlags->SetFlag(zpWindowNotMeasured, true);
    EXPECT_EQ(block->LowestChild(false), first);
    EXPECT_EQ(block->LastChild(false), first);

    // A float of the root anchored inside the block reaching further down (root rows 100..219
    // are block rows 0..119).
    ProbeWindow *floating = AddProbe(t.root, "float", nullptr, 0, 150, 50, 70, true);
    // The float's parent is the root, but its anchor lies inside block; this is what makes it
    // count for block.
    floating->Anchor = first;
    EXPECT_EQ(block->LowestChild(false), first);
    EXPECT_EQ(block->LowestChild(true), floating);
    // The flag has opposite senses in the two methods: true makes LastChild leave floats out,
    // while true makes LowestChild take them in.
    EXPECT_EQ(t.root->LastChild(true), block);
    EXPECT_EQ(t.root->LastChild(false), floating);
    floating->Height = 10; // block rows 50..59, still below first (rows 0..39)
    EXPECT_EQ(block->LowestChild(true), floating);
    floating->Top = 110;   // block rows 10..19: first reaches lower
    EXPECT_EQ(block->LowestChild(true), first);
}

TEST(Window, OverlappingFloatsCountWhenTheirAnchorPrecedesTheNode)
{
    Tree t;
    ProbeWindow *p1 = AddProbe(t.root, "p1", nullptr, 0, 0, 300, 50);
    ProbeWindow *p2 = AddProbe(t.root, "p2", nullptr, 0, 50, 300, 50);
    ProbeWindow *p3 = AddProbe(t.root, "p3", nullptr, 0, 100, 300, 50);
    auto addFloat = [&](TzpWindow *anchor, int top) {
        ProbeWindow *f = AddProbe(t.root, "f", nullptr, 250, top, 40, 40, true);
        f->Anchor = anchor;
        return f;
    };
    // p2 covers root rows 50..99. This float covers rows 30..69, so it starts above p2 and still
    // overlaps it.
    addFloat(p1, 30);  // from an earlier block, reaching into p2: counts
    addFloat(p2, 60);  // p2's own float: counts unless own floats are excluded
    // Same rectangle as the float before it; only the later anchor keeps it out.
    addFloat(p3, 60);  // anchored after p2: does not count
    addFloat(p1, 120); // starts below p2's bottom: does not count

    TzpOverlappingWindows overlaps(p2);
    overlaps.Calculate(false);
    ASSERT_EQ(overlaps.Count(), 2);
    EXPECT_EQ(overlaps.GetItem(0).Left, 250);
    // Positions are relative to p2: 30 - 50 = -20 for the float that starts above it, 60 - 50 = 10
    // for its own.
    EXPECT_EQ(overlaps.GetItem(0).Top, -20);
    EXPECT_EQ(overlaps.GetItem(1).Top, 10);
    // Calculate starts afresh each time, so the count falls to 1 and does not add to the earlier
    // 2.
    overlaps.Calculate(true);
    EXPECT_EQ(overlaps.Count(), 1);
}

TEST(Window, HintShowsAfterTheTimerAndMovesBetweenAreasWithoutClosing)
{
    Tree t;
    ProbeWindow *image = AddProbe(t.root, "image", nullptr, 10, 10, 100, 50);
    // The area rectangles are in the image's local coordinates and inclusive, so 0..49 and 50..99
    // join without a gap or an overlap.
    image->AddHintArea(std::make_unique<TzpRectangularHintTriggerArea>(
        image, "left", nullptr, TRect{0, 0, 49, 49}));
    image->AddHintArea(std::make_unique<TzpRectangularHintTriggerArea>(
        image, "right", nullptr, TRect{50, 0, 99, 49}));

    auto moveTo = [&](int x, int y) { // absolute point
        TzpMessage move(zpRoutePosition, 1240, nullptr);
        move.Position = {x, y};
        t.manager.Dispatch(move);
    };
    // Local point (20, 5), inside the left area. The move only starts the timer; the hint is made
    // by the tick, which the test calls itself instead of waiting.
    moveTo(5 + 10 + 20, 7 + 10 + 5);
    EXPECT_TRUE(t.manager.IsHintTimerFor(image));
    EXPECT_EQ(t.manager.HoverWindow, image);
    EXPECT_EQ(image->Hint, nullptr);
    t.manager.HintTimerTick();
    ASSERT_NE(image->Hint, nullptr);
    EXPECT_EQ(image->Hint->Area->Text, "left");
    EXPECT_EQ(image->HintPoint, (TPoint{35, 22}));
    t.manager.HintTimerTick(); // while shown, further ticks change nothing
    EXPECT_EQ(image->HintsMade, 1);

    // Local point (70, 5), inside the right area of the same window.
    moveTo(5 + 10 + 70, 7 + 10 + 5);
    EXPECT_TRUE(t.manager.IsHintTimerFor(image)) << "restarted, not stopped";
    ASSERT_NE(image->Hint, nullptr) << "the shown hint stays until the timer is due";
    t.manager.HintTimerTick();
    ASSERT_NE(image->Hint, nullptr);
    EXPECT_EQ(image->Hint->Area->Text, "right");
    EXPECT_EQ(image->HintsMade, 2);

    moveTo(5 + 200, 7 + 200);         // onto the root: the image gets 1250 and closes its hint
    EXPECT_EQ(image->Hint, nullptr);
    EXPECT_FALSE(t.manager.IsHintTimerFor(image));
    EXPECT_EQ(t.manager.HoverWindow, nullptr);
}

TEST(Window, DestroyingAWindowClearsTheManagersReferencesAndItsFloats)
{
    Tree t;
    ProbeWindow *doomed = AddProbe(t.root, "doomed", nullptr, 0, 0, 10, 10);
    ProbeWindow *child = AddProbe(doomed, "child", nullptr, 0, 0, 5, 5);
    ProbeWindow *floating = AddProbe(t.root, "float", nullptr, 0, 0, 5, 5, true);
    // The float hangs on the root, outside the doomed subtree, and is tied to it only by this
    // anchor on a grandchild of the root.
    floating->Anchor = child;
    t.manager.SetFocusNode(child, false);
    t.manager.SetCapture(doomed);
    t.manager.Invalidate(child, false);
    t.manager.AddCatchArea(child, 1, {0, 0, 3, 3});
    // The id is copied now because child is destroyed together with doomed, and reading it through
    // the pointer afterwards would be invalid.
    const int32_t childId = child->WindowId;
    ASSERT_TRUE(t.manager.LiveWindowIds.Contains(childId));

    // RemoveChild hands ownership to the caller and reset destroys the subtree at once. From here
    // on doomed, child and floating all dangle, so the checks go through the manager and the root
    // only.
    t.root->RemoveChild(doomed).reset();
    EXPECT_EQ(t.manager.GetFocusNode(), nullptr);
    EXPECT_EQ(t.manager.CaptureWindow, nullptr);
    EXPECT_TRUE(t.manager.NothingInvalid());
    EXPECT_EQ(t.manager.CatchAreas.Count(), 0);
    EXPECT_FALSE(t.manager.LiveWindowIds.Contains(childId));
    EXPECT_EQ(t.root->FloatingWindows->Count(), 0);
    EXPECT_EQ(t.root->ChildCount(), 0);
}

} // namespace
