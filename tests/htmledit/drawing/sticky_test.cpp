// The sticky tag labels over the blocks: what they draw.
#include "DrawingSetup.h"

#include "htmledit/zpWindowManager.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

TEST(StickyWindow, PaintsItsOutlineAShadedLabelAndTheCaption)
{
    DrawingSetup d;
    d.surface->SetOrigin(0, 0);
    TzpWindowManager manager(d.surface.get());
    auto rootWindow = std::make_unique<TzpWindow>(nullptr);
    rootWindow->SetBounds(0, 0, 400, 300);
    TzpWindow *root = rootWindow.get();
    manager.SetRoot(std::move(rootWindow));
    auto block = std::make_unique<TzpWindow>(root);
    block->SetBounds(20, 30, 100, 40);
    TzpWindow *anchor = root->AddChild(std::move(block));

    auto label = std::make_unique<TzpStickyWindow>(anchor, "P", TColor(0x0000FF));
    label->SetBoundsRect(anchor->GetRootRelativeRect());
    manager.AddStickyWindow(std::move(label));
    d.fixed->Calls.clear();
    manager.PaintStickyWindows();

    auto *sticky = static_cast<TzpStickyWindow *>(manager.StickyWindows.GetWindow(0));
    EXPECT_EQ(d.surface->GetFont().Name, "Verdana");
    EXPECT_TRUE(d.surface->GetFont().Bold);
    // Verdana 8 points: 11 pixels high on the fixed canvas, 5 pixels per character.
    EXPECT_EQ(sticky->LabelRight, 2 + 5);
    EXPECT_EQ(sticky->LabelBottom, 11);
    EXPECT_TRUE(d.fixed->Calls.contains("TextOut 21,30 P")) << qPrintable(d.fixed->Calls.join('|'));
    EXPECT_TRUE(d.fixed->Calls.contains("Line 20,30-119,30"));
    EXPECT_EQ(d.rgb(20, 69), kBlack) << "the outline's bottom-left corner";
    // The label area right of the caption box is white blended 60 % with red.
    EXPECT_EQ(d.rgb(27, 35), 0xFF6666u);
}

} // namespace
