// The widget's popup menus by what lies under a right click, the hint window over links and
// pictures, the pointer over links, and a hidden vertical scroll bar that still scrolls.
#include "htmledit/ui/zpHtmlEditWidget.h"

#include "htmledit/zpNodes.h"
#include "tests/htmldoc/PrintQString.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives a shown TzpHTMLEdit with right clicks, pointer moves, keys and the wheel, and checks what
// a user would see of it: the menu that opens, the hint, the pointer's shape and the scroll
// position. A test builds its own Fixture, loads HTML through Edit(), then aims at the viewport.
// Character() gives the point for a line and a character, both counted from 0; it reads the
// laid-out boxes, so it is asked after LoadHtml.
struct Fixture {
    Fixture()
    {
        edit.resize(400, 300);
        edit.show();
        edit.setFocus();
        QApplication::processEvents();
    }
    // The boxes are in document coordinates, so the scroll position is taken off to get a viewport
    // point. The 2 pixels put the point inside the character's box instead of on the edge it
    // shares with the one before.
    QPoint Character(int line, int character)
    {
        TzpTextNode *node = edit.Edit().TextNodes().at(size_t(line));
        return {node->AbsoluteLeft() + node->Boxes.TextBox(character)->X + 2,
                node->AbsoluteTop() - edit.Edit().GetScrollY() + node->Height / 2};
    }
    TzpHTMLEdit edit;
};

// Which of the three menus is open after a right click at the point (pressed and released).
QString OpenMenuAfterRightClick(Fixture &f, QMenu &popup, QMenu &link, QMenu &table, const QPoint &point)
{
    // A menu still open from the call before would be counted again, so all three start hidden.
    popup.hide();
    link.hide();
    table.hide();
    QTest::mouseClick(f.edit.viewport(), Qt::RightButton, {}, point);
    QApplication::processEvents();
    QStringList open;
    if (popup.isVisible())
        open << "popup";
    if (link.isVisible())
        open << "link";
    if (table.isVisible())
        open << "table";
    // Two menus open at once give "popup,link" and none gives an empty string, so a surplus menu
    // fails the comparison too.
    return open.join(u',');
}

TEST(WidgetMenus, TheMenuOfWhatLiesUnderTheRightClick)
{
    Fixture f;
    QMenu popup, link, table;
    popup.addAction("Paste");
    link.addAction("Edit link");
    table.addAction("Insert row");
    f.edit.PopupMenu = &popup;
    f.edit.LinkPopupMenu = &link;
    f.edit.TablePopupMenu = &table;
    f.edit.Edit().LoadHtml("<p>see <a href=\"http://example.org/\">here</a> now</p>"
                           "<table><tr><td>cell</td></tr></table>",
                           true, false);
    EXPECT_EQ(OpenMenuAfterRightClick(f, popup, link, table, f.Character(0, 1)), "popup");
    // In "see here now" character 5 is the first "e" of "here", inside the link; character 1 above
    // is plain text.
    EXPECT_EQ(OpenMenuAfterRightClick(f, popup, link, table, f.Character(0, 5)), "link");
    EXPECT_EQ(OpenMenuAfterRightClick(f, popup, link, table, f.Character(1, 1)), "table");
    // The menu opens at the pointer.
    const QPoint global = f.edit.viewport()->mapToGlobal(f.Character(1, 1));
    EXPECT_EQ(table.pos(), global);
    // A host without a menu gets none.
    f.edit.TablePopupMenu = nullptr;
    // The link and the general menu stay closed as well: neither steps in for the missing one.
    EXPECT_EQ(OpenMenuAfterRightClick(f, popup, link, table, f.Character(1, 1)), "");
}

TEST(WidgetHints, ALinksAddressAndAPicturesTextShowBelowThePointer)
{
    Fixture f;
    f.edit.Edit().LoadHtml("<p>see <a href=\"http://example.org/\">here</a> now</p>"
                           "<p><img src=\"none.png\" width=\"60\" height=\"40\" alt=\"A hill\" /></p>",
                           true, false);
    EXPECT_EQ(f.edit.HintWindow(), nullptr);
    const QPoint over = f.Character(0, 5);
    QTest::mouseMove(f.edit.viewport(), over);
    // The hint need not be there when the move returns, so the test polls for up to 5 seconds; the
    // assertion stops it before a null window is used.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.edit.HintWindow() != nullptr; }, 5000));
    auto *hint = qobject_cast<QLabel *>(f.edit.HintWindow());
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), "http://example.org/");
    EXPECT_GE(hint->pos().y(), f.edit.viewport()->mapToGlobal(over).y() + 32);
    // Off the link it goes.
    QTest::mouseMove(f.edit.viewport(), f.Character(0, 1));
    EXPECT_EQ(f.edit.HintWindow(), nullptr);
    // The picture's alternative text, over the picture at the start of the second line.
    TzpTextNode *line = f.edit.Edit().TextNodes().at(1);
    QTest::mouseMove(f.edit.viewport(), QPoint(line->AbsoluteLeft() + 20, line->AbsoluteTop() + 15));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.edit.HintWindow() != nullptr; }, 5000));
    EXPECT_EQ(qobject_cast<QLabel *>(f.edit.HintWindow())->text(), "A hill");
}

TEST(WidgetCursor, TheLinkHoverCursorOverALink)
{
    Fixture f;
    f.edit.Edit().LinkHoverCursor = zpCursorHandPoint;
    f.edit.Edit().LoadHtml("<p>see <a href=\"http://example.org/\">here</a> now</p>", true, false);
    QTest::mouseMove(f.edit.viewport(), f.Character(0, 5));
    EXPECT_EQ(f.edit.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(f.edit.viewport(), f.Character(0, 1));
    EXPECT_EQ(f.edit.viewport()->cursor().shape(), Qt::IBeamCursor);
}

TEST(WidgetScrollBar, HiddenVerticalBarStillScrolls)
{
    Fixture f;
    f.edit.Edit().ScrollBars.VertVisible = false;
    QString html;
    // Sixty lines are much taller than the 300 pixel widget; with a document that fits, the
    // maximum would be 0 and nothing could scroll.
    for (int i = 0; i < 60; ++i)
        html += QStringLiteral("<p>line %1</p>").arg(i);
    f.edit.Edit().LoadHtml(html, true, false);
    QApplication::processEvents();
    EXPECT_EQ(f.edit.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(f.edit.verticalScrollBar()->isVisible());
    // The range follows the document; the keys and the wheel scroll it.
    EXPECT_EQ(f.edit.verticalScrollBar()->maximum(),
              f.edit.Edit().GetDocumentHeight() - f.edit.viewport()->height());
    QTest::keyClick(&f.edit, Qt::Key_PageDown);
    EXPECT_GT(f.edit.Edit().GetScrollY(), 0);
    const int afterKey = f.edit.Edit().GetScrollY();
    // An angle of -120 is one notch of a common wheel, turned towards the user, which scrolls
    // down; the position is compared with the one Page Down reached.
    QWheelEvent wheel(QPointF(50, 50), f.edit.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.edit.viewport(), &wheel);
    EXPECT_GT(f.edit.Edit().GetScrollY(), afterKey);
    // Shown again when the host asks.
    f.edit.Edit().ScrollBars.VertVisible = true;
    f.edit.Edit().UpdateScrollRanges();
    QApplication::processEvents();
    EXPECT_TRUE(f.edit.verticalScrollBar()->isVisible());
}

} // namespace
