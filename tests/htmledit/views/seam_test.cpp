// The layout nodes' entry points: every call whose arguments stand in another order than the
// kernel's is turned round in the seam; each is checked here with values that cannot be mixed up.
#include "htmledit/zpNodeTreeSeam.h"

#include "htmldoc/zpGeometry.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

TEST(NodeSeam, MessagesTakeTheTargetBeforeTheId)
{
    // An address to compare with; nothing may follow it.
    auto *target = reinterpret_cast<TzpWindow *>(0x50);
    auto message = zpNode::CreateMessage(zpRouteFocus, target, 1090);
    EXPECT_EQ(message->Routing, zpRouteFocus);
    EXPECT_EQ(message->Target, target);
    EXPECT_EQ(message->Id, 1090);

    auto toRoot = zpNode::CreateMessageToRoot(zpRouteDirect, true, 540);
    EXPECT_TRUE(toRoot->ToRoot);
    EXPECT_EQ(toRoot->Id, 540);
    EXPECT_EQ(toRoot->Target, nullptr);

    // Null here means "keep the target of the source", not "no target".
    auto copy = zpNode::CopyMessage(*message, nullptr);
    EXPECT_EQ(copy->Target, target);
    EXPECT_TRUE(copy->IsClone());

    auto split = zpNode::NotifyDocumentChange(true, target);
    // True selects the split kind and false, below, the unknown kind. The static cast relies on
    // the entry point making this message type.
    EXPECT_EQ(static_cast<TzpNotifyDocumentChangeMsg *>(split.get())->ChangeKind, dcSplitCurrentBlock);
    auto plain = zpNode::NotifyDocumentChange(false, nullptr);
    EXPECT_EQ(static_cast<TzpNotifyDocumentChangeMsg *>(plain.get())->ChangeKind, dcUnknown);
}

TEST(NodeSeam, BoxesTakeHeightBeforeWidth)
{
    // The list must not own its nodes, because the node below is a made-up address that could not
    // be deleted.
    TzpLineObjects boxes(false);
    TzpChunkElement *element = reinterpret_cast<TzpChunkElement *>(0x60);
    auto *node = reinterpret_cast<TzpWindow *>(0x70);
    // The last two values are height 13 and width 6; the 3 before the flag is the descent.
    zpNode::AddCharBox(boxes, 1, 2, element, 3, true, 13, 6);
    zpNode::AddObjectBox(boxes, 7, 8, node, 25, 40);
    const TzpLineBox &c = boxes.GetBox(0);
    // The run-start flag is compared as a number, so true reads as 1.
    EXPECT_EQ((std::vector<int>{c.X, c.Y, c.Width, c.Height, c.Descent, c.RunStart}),
              (std::vector<int>{1, 2, 6, 13, 3, 1}));
    EXPECT_EQ(c.Element, element);
    const TzpLineBox &o = boxes.GetBox(1);
    EXPECT_EQ((std::vector<int>{o.X, o.Y, o.Width, o.Height}), (std::vector<int>{7, 8, 40, 25}));
    EXPECT_EQ(o.Node, node);
    // The object box is not counted.
    EXPECT_EQ(zpNode::CharCount(boxes), 1);
    // 2 + 13 - 3 - 1 = 11, the last row above the descent.
    EXPECT_EQ(zpNode::CharBaselineRow(boxes, 0), 2 + 13 - 3 - 1);
    // 2 + 10 / 2 + 1 = 8, measured over the height without the descent.
    EXPECT_EQ(zpNode::CharMiddleRow(boxes, 0), 2 + (13 - 3) / 2 + 1);
}

TEST(NodeSeam, AbsoluteRectangleComesAsLeftTopBottomRight)
{
    TzpWindow root(nullptr);
    root.SetBounds(5, 6, 100, 200);
    auto *child = root.AddChild(std::make_unique<TzpWindow>(&root));
    child->SetBounds(10, 20, 30, 40);
    int32_t left = 0, top = 0, bottom = 0, right = 0;
    zpNode::AbsRect(*child, left, top, bottom, right);
    // Left is 5 + 10 and top 6 + 20. The far edges are inclusive: bottom is 26 + 40 - 1 = 65 and
    // right 15 + 30 - 1 = 44.
    EXPECT_EQ((std::vector<int>{left, top, bottom, right}), (std::vector<int>{15, 26, 65, 44}));
    // Started at -1, so the zeros below prove that both values were written.
    int32_t x = -1, y = -1;
    zpNode::AbsOrigin(root, x, y);
    EXPECT_EQ((TPoint{x, y}), (TPoint{0, 0})) << "the root's own origin";
    // Unlike AbsRect, the origin leaves out the root's own offset: the child stays at (10, 20)
    // instead of (15, 26).
    zpNode::AbsOrigin(*child, x, y);
    EXPECT_EQ((TPoint{x, y}), (TPoint{10, 20}));
}

TEST(NodeSeam, CommonAncestorChildrenGiveTheAncestorLast)
{
    TzpWindow root(nullptr);
    auto *a = root.AddChild(std::make_unique<TzpWindow>(&root));
    auto *b = root.AddChild(std::make_unique<TzpWindow>(&root));
    auto *a1 = a->AddChild(std::make_unique<TzpWindow>(a));
    TzpWindow *childA = nullptr, *childB = nullptr, *ancestor = nullptr;
    // Gives the ancestor's direct children on the two paths: a for the nested a1, and b for
    // itself.
    zpNode::CommonAncestorChildren(a1, b, childA, childB, ancestor);
    EXPECT_EQ(childA, a);
    EXPECT_EQ(childB, b);
    EXPECT_EQ(ancestor, &root);
    // Passed in reverse order on purpose: the answer follows the order among the children, not
    // that of the arguments.
    EXPECT_EQ(zpNode::FirstOfChildren(ancestor, childB, childA), a);
}

TEST(NodeSeam, HintAreaTakesTheRectangleFirstAndTheTextLast)
{
    TzpWindow window(nullptr);
    auto settings = std::make_unique<TzpHintSettings>();
    // A mark that shows these very settings arriving in the area after the move.
    settings->MaxWidth = 77;
    auto area = zpNode::MakeRectangularHintArea(&window, {1, 2, 3, 4}, std::move(settings), "alt text");
    EXPECT_EQ(area->Window, &window);
    EXPECT_EQ(area->Bounds, (TRect{1, 2, 3, 4}));
    EXPECT_EQ(area->Text, "alt text");
    EXPECT_EQ(area->Settings->MaxWidth, 77);
    EXPECT_EQ(area->Settings->Color, TColor(0xFF000018));
}

TEST(NodeSeam, StickyWindowTakesBothColoursBeforeTheCaption)
{
    TzpWindow root(nullptr);
    auto label = zpNode::MakeStickyWindow(&root, TColor(0x111111), TColor(0x222222), "LI");
    EXPECT_EQ(label->Color, TColor(0x111111));
    EXPECT_EQ(label->LabelColor, TColor(0x222222));
    EXPECT_EQ(label->Caption, "LI");
    EXPECT_EQ(label->Anchor, &root);
}

TEST(NodeSeam, ColumnPlacementGivesTheWidthBeforeTheLeftEdge)
{
    TzpColumnWidthList columns;
    columns.AddColumn(100, zpColumnPixels);
    columns.AddColumn(50, zpColumnPixels);
    int32_t kernelLeft = 0, kernelWidth = 0;
    // The direct call supplies the expected numbers, so the test holds whatever rule the columns
    // are laid out by.
    columns.GetColumnPlacement(1, 2, 300, kernelLeft, kernelWidth);
    ASSERT_NE(kernelLeft, kernelWidth) << "values that cannot be mixed up";
    int32_t width = 0, left = 0;
    // Width goes before left here, the reverse of the call above.
    zpNode::GetColumnPlacement(columns, 1, 2, 300, width, left);
    EXPECT_EQ(width, kernelWidth);
    EXPECT_EQ(left, kernelLeft);
}

// Keeps a copy of the last menu request and counts the scroll calls, so both can be read after the
// call has returned.
class RequestControl : public IzpEditorControl {
public:
    int32_t GetClientWidth() const override { return 1; }
    int32_t GetClientHeight() const override { return 1; }
    bool IsControlVisible() const override { return true; }
    bool HasFocus() const override { return true; }
    bool CreateSystemCaret(int32_t, int32_t) override { return true; }
    void SetSystemCaretPos(int32_t, int32_t) override {}
    void ShowSystemCaret() override {}
    void DestroySystemCaret() override {}
    void EnableScrollBarArrows(uint8_t, bool) override {}
    void ScrollToBottom() override { ++bottoms; }
    void ShowSmartTagMenu(const TzpSmartTagMenuRequest &request) override { last = request; }
    int bottoms = 0;
    TzpSmartTagMenuRequest last;
};

TEST(NodeSeam, RequestsOnlyTheControlCarriesOut)
{
    RequestControl control;
    // Only its address matters: it stands for the annotation and has to come through unchanged.
    int owner = 0;
    zpNode::ShowSmartTagMenu(control, &owner, "Quillbox", {1, 2, 30, 14}, {5, 6});
    EXPECT_EQ(control.last.Annotation, &owner);
    EXPECT_EQ(control.last.Text, "Quillbox");
    EXPECT_EQ(control.last.Rect, (TRect{1, 2, 30, 14}));
    EXPECT_EQ(control.last.Point, (TPoint{5, 6}));
    zpNode::ScrollToBottom(control);
    EXPECT_EQ(control.bottoms, 1);
}

TEST(NodeSeam, PreparePaintLendsTheCanvasTheControlsContext)
{
    // Declared before the manager, so the image outlives everything that may still hold its
    // address.
    struct Control {
        void GetDC(TzpWindowManager *, TzpDeviceContext &context, bool &painting)
        {
            context = &image;
            painting = false;
        }
        QImage image{4, 4, QImage::Format_RGB32};
    } control;
    TzpScrollCanvas canvas;
    TzpWindowManager manager(&canvas);
    manager.OnGetDC = TzpGetDCEvent::Of<&Control::GetDC>(&control);
    EXPECT_EQ(zpNode::PreparePaint(manager), &canvas);
    // The handle is still set after the call has returned, so the caller can paint with the canvas
    // straight away.
    EXPECT_EQ(canvas.GetHandle(), &control.image);
}

} // namespace
