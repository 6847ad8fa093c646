// Dragging a selection past the top or bottom edge scrolls the page and the selection follows;
// after a failed paint the control takes no input.
#include "tests/htmledit/editor/TestHost.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

QString Lines(int count)
{
    QString html;
    for (int i = 0; i < count; ++i)
        html += QStringLiteral("<p>line %1</p>").arg(i, 2, 10, QLatin1Char('0'));
    return html;
}

TEST(AutoScroll, ASelectionDraggedBelowTheBottomScrollsAndGrows)
{
    EditorFixture f(400, 100);
    f.Load(Lines(40));
    f.Edit->MouseDown(12, 14, false, 1);
    f.Edit->MouseMove(30, 60, true);
    EXPECT_FALSE(f.Edit->MouseScroller->IsScrolling());
    // 30 pixels below the bottom edge: at least 30 pixels a step (the selection's end line
    // comes wholly into view).
    f.Edit->MouseMove(30, 129, true);
    ASSERT_TRUE(f.Edit->MouseScroller->IsScrolling());
    f.Edit->MouseScroller->Tick();
    const int32_t afterOne = f.Edit->GetScrollY();
    EXPECT_GE(afterOne, 30);
    const QString first = f.Edit->GetSelectedText();
    f.Edit->MouseScroller->Tick();
    EXPECT_GE(f.Edit->GetScrollY(), afterOne + 30);
    const QString second = f.Edit->GetSelectedText();
    EXPECT_TRUE(second.startsWith(first)) << second.toStdString();
    EXPECT_GT(second.size(), first.size());
    // Back inside, or released: no more scrolling; the selection stays.
    f.Edit->MouseMove(30, 50, true);
    EXPECT_FALSE(f.Edit->MouseScroller->IsScrolling());
    f.Edit->MouseMove(30, 129, true);
    f.Edit->MouseUp(30, 129);
    EXPECT_FALSE(f.Edit->MouseScroller->IsScrolling());
    EXPECT_FALSE(f.Edit->GetSelectedText().isEmpty());
}

TEST(AutoScroll, AboveTheTopItScrollsUpAndStopsAtTheTop)
{
    EditorFixture f(400, 100);
    f.Load(Lines(40));
    f.Edit->ScrollTo(45);
    f.Edit->MouseDown(12, 50, false, 1);
    f.Edit->MouseMove(12, -20, true);
    ASSERT_TRUE(f.Edit->MouseScroller->IsScrolling());
    f.Edit->MouseScroller->Tick();
    EXPECT_LE(f.Edit->GetScrollY(), 25);
    f.Edit->MouseScroller->Tick();
    f.Edit->MouseScroller->Tick();
    EXPECT_EQ(f.Edit->GetScrollY(), 0);
    EXPECT_TRUE(f.Edit->GetSelectedText().startsWith("line 00")) << f.Edit->GetSelectedText().toStdString();
    // A pointer moved without a button never scrolls.
    f.Edit->MouseUp(12, -20);
    f.Edit->MouseMove(12, 300, false);
    EXPECT_FALSE(f.Edit->MouseScroller->IsScrolling());
}

TEST(PaintError, InputIsIgnoredAfterAFailedPaint)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|b</p>");
    f.Edit->PaintError = true;
    f.Edit->InsertTextAtCaret("x");
    EXPECT_FALSE(f.Edit->KeyDown(zpKey::Back, 0));
    f.Edit->MouseDown(12, 14, false, 1);
    f.Edit->MouseUp(12, 14);
    EXPECT_EQ(f.CaretBody(), "<p>a|b</p>");
    EXPECT_FALSE(f.Edit->CanUndo());
}

} // namespace
