// The control's widget driven offscreen with Qt's keys, input-method events and the mouse.
#include "htmledit/ui/zpHtmlEditWidget.h"

#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpNodes.h"
#include "htmledit/zpTableCommands.h"
#include "tests/htmldoc/PrintQString.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Sends keys, input-method events and mouse events to a shown TzpHTMLEdit and compares the HTML,
// selection, clipboard or pointer that results. Keys go to the widget itself, the mouse to its
// viewport. WidgetFixture turns off beautified code and the filler in empty blocks, so Body() can
// be compared as an exact string; CaretBody() marks the caret in it as well. CharacterPoint()
// finds where to click from the laid-out boxes, so it is asked after the document is loaded. The
// last test holds the document's lock from a second thread.
struct WidgetFixture {
    WidgetFixture()
    {
        edit.Edit().CodeGenerator.BeautifyCode = false;
        edit.Edit().CodeGenerator.PutNBSPIntoEmptyBlocks = false;
        edit.resize(400, 300);
        edit.show();
        edit.setFocus();
        QApplication::processEvents();
    }
    QString Body() { return edit.Edit().GetBodyHtml(); }
    // The body with the caret written as "|".
    QString CaretBody()
    {
        TzpHTMLEditBase &e = edit.Edit();
        // Switched on for this one call and off again, so that Body() stays free of the caret's
        // marker.
        e.CodeGenerator.SaveLastEditingPosition = true;
        QString html = e.GetBodyHtml();
        e.CodeGenerator.SaveLastEditingPosition = false;
        return html.replace(e.CodeGenerator.EditingPositionComment, QStringLiteral("|"));
    }
    TzpHTMLEdit edit;
};

TEST(Widget, TypingKeysAndUndoThroughQtEvents)
{
    WidgetFixture f;
    f.edit.Edit().SetHtml(QString());
    QTest::keyClicks(&f.edit, "Hello");
    QTest::keyClick(&f.edit, Qt::Key_Return);
    QTest::keyClicks(&f.edit, "world");
    EXPECT_EQ(f.Body(), "<p>Hello</p><p>world</p>");
    // Shift+Home selects the line, Ctrl+B makes it bold.
    QTest::keyClick(&f.edit, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(&f.edit, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(f.Body(), "<p>Hello</p><p><b>world</b></p>");
    QTest::keyClick(&f.edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.Body(), "<p>Hello</p><p>world</p>");
    QTest::keyClick(&f.edit, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.Body(), "<p>Hello</p><p><b>world</b></p>");
    // End drops any selection first; were "world" still selected, Backspace would take the whole
    // word instead of its last letter.
    QTest::keyClick(&f.edit, Qt::Key_End);
    QTest::keyClick(&f.edit, Qt::Key_Backspace);
    EXPECT_EQ(f.Body(), "<p>Hello</p><p><b>worl</b></p>");
}

TEST(Widget, ListsEndWithEnterInAnEmptyItemAndBackspaceAtAnItemsStart)
{
    WidgetFixture f;
    f.edit.Edit().SetHtml(QString());
    f.edit.Edit().MakeList(zpTag::Ul);
    QTest::keyClicks(&f.edit, "one");
    QTest::keyClick(&f.edit, Qt::Key_Return);
    QTest::keyClicks(&f.edit, "two");
    QTest::keyClick(&f.edit, Qt::Key_Return);
    EXPECT_EQ(f.CaretBody(), "<ul><li>one</li><li>two</li><li>|</li></ul>");
    // Enter in the empty item ends the list: typing goes on in a paragraph below it.
    QTest::keyClick(&f.edit, Qt::Key_Return);
    QTest::keyClicks(&f.edit, "after");
    EXPECT_EQ(f.Body(), "<ul><li>one</li><li>two</li></ul><p>after</p>");
    // The typing joins the step of the edit before it.
    QTest::keyClick(&f.edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.CaretBody(), "<ul><li>one</li><li>two</li><li>|</li></ul>");
    QTest::keyClick(&f.edit, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.Body(), "<ul><li>one</li><li>two</li></ul><p>after</p>");
    // Backspace at the start of the second item makes it a paragraph.
    QTest::keyClick(&f.edit, Qt::Key_Up);
    // Up leads from "after" to the item "two"; Home makes sure that the caret is at its start,
    // where Backspace changes the block instead of deleting a letter.
    QTest::keyClick(&f.edit, Qt::Key_Home);
    QTest::keyClick(&f.edit, Qt::Key_Backspace);
    EXPECT_EQ(f.Body(), "<ul><li>one</li></ul><p>two</p><p>after</p>");
    QTest::keyClick(&f.edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.Body(), "<ul><li>one</li><li>two</li></ul><p>after</p>");
}

TEST(Widget, BoldItalicUnderlineWithoutASelectionFormatTheNextTypedText)
{
    WidgetFixture f;
    f.edit.Edit().SetHtml(QString());
    QTest::keyClicks(&f.edit, "a ");
    QTest::keyClick(&f.edit, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(&f.edit, "bold");
    // The second Ctrl+B turns the format off again, so " plain " lands outside the bold element.
    QTest::keyClick(&f.edit, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(&f.edit, " plain ");
    QTest::keyClick(&f.edit, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(&f.edit, Qt::Key_U, Qt::ControlModifier);
    QTest::keyClicks(&f.edit, "both");
    EXPECT_EQ(f.Body(), "<p>a <b>bold</b> plain <i><u>both</u></i></p>");
    // Undo takes back the typing and the formats, one step after the other, to the start.
    for (int i = 0; i < 40 && f.edit.Edit().CanUndo(); ++i)
        QTest::keyClick(&f.edit, Qt::Key_Z, Qt::ControlModifier);
    // The loop ends when nothing is left to undo, or after 40 steps, so an undo list that never
    // runs out cannot hang the test.
    EXPECT_EQ(f.Body(), "<p></p>");
    for (int i = 0; i < 40 && f.edit.Edit().CanRedo(); ++i)
        QTest::keyClick(&f.edit, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.Body(), "<p>a <b>bold</b> plain <i><u>both</u></i></p>");
    // A bold format the caret leaves before anything is typed leaves nothing behind.
    QTest::keyClick(&f.edit, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(&f.edit, Qt::Key_Home);
    QTest::keyClicks(&f.edit, "x");
    EXPECT_EQ(f.Body(), "<p>xa <b>bold</b> plain <i><u>both</u></i></p>");
}

TEST(Widget, InputMethodTextOfAnyScript)
{
    WidgetFixture f;
    f.edit.Edit().SetHtml(QString());
    QInputMethodEvent compose;
    compose.setCommitString(QString::fromUtf8("\u65E5\u672C\u8A9E"));
    QApplication::sendEvent(&f.edit, &compose);
    // Keys that give text outside Latin-1.
    for (const QString &text : {QString::fromUtf8("\u00FC"), QString::fromUtf8("\u0436")}) {
        // The key code says nothing here: the character can be had from the event's text alone.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(&f.edit, &key);
    }
    EXPECT_EQ(f.edit.Edit().GetPlainText(), QString::fromUtf8("\u65E5\u672C\u8A9E\u00FC\u0436"));
}

// The left edge of a character of a line, in the widget's coordinates (the fonts are real here).
QPoint CharacterPoint(TzpHTMLEdit &edit, int line, int character)
{
    // Layout positions count from the top of the document, the click from the top of the viewport;
    // the scroll position is the difference. One pixel to the right is just inside the character's
    // box, so a click puts the caret before it.
    TzpTextNode *node = edit.Edit().TextNodes().at(size_t(line));
    return {node->AbsoluteLeft() + node->Boxes.TextBox(character)->X + 1,
            node->AbsoluteTop() - edit.Edit().GetScrollY() + node->Height / 2};
}

TEST(Widget, MouseClicksAndDrags)
{
    WidgetFixture f;
    f.edit.Edit().LoadHtml("<p>abcd</p><p>efgh</p>", true, false);
    // The point is at the left edge of "c", so the caret goes between "b" and "c".
    QTest::mouseClick(f.edit.viewport(), Qt::LeftButton, {}, CharacterPoint(f.edit, 0, 2));
    QTest::keyClicks(&f.edit, "X");
    EXPECT_EQ(f.Body(), "<p>abXcd</p><p>efgh</p>");
    QTest::mousePress(f.edit.viewport(), Qt::LeftButton, {}, CharacterPoint(f.edit, 1, 0));
    const QPoint to = CharacterPoint(f.edit, 1, 2);
    // A move made by hand can say that the left button is down. A move has no button of its own,
    // hence NoButton, and the held one stands in the next argument.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), f.edit.viewport()->mapToGlobal(QPointF(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.edit.viewport(), &move);
    QTest::mouseRelease(f.edit.viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(f.edit.Edit().GetSelectedText(), "ef");
}

TEST(Widget, TabMovesThroughTableCellsAndAddsARow)
{
    WidgetFixture f;
    f.edit.Edit().LoadHtml("<table><tr><td>a</td><td>b</td></tr></table>", true, false);
    QTest::mouseClick(f.edit.viewport(), Qt::LeftButton, {}, CharacterPoint(f.edit, 0, 0));
    QTest::keyClick(&f.edit, Qt::Key_Tab);
    QTest::keyClicks(&f.edit, "1");
    QTest::keyClick(&f.edit, Qt::Key_Tab); // past the last cell: a new row
    QTest::keyClicks(&f.edit, "2");
    EXPECT_EQ(f.Body(), "<table><tr><td>a</td><td>1b</td></tr><tr><td>2</td><td></td></tr></table>");
    // Back from the new row to the last cell of the first; the caret is at the start again, which
    // gives "31b".
    QTest::keyClick(&f.edit, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClicks(&f.edit, "3");
    EXPECT_EQ(f.Body(), "<table><tr><td>a</td><td>31b</td></tr><tr><td>2</td><td></td></tr></table>");
    EXPECT_TRUE(f.edit.hasFocus()); // Tab never leaves the control
}

TEST(Widget, DoubleClickSelectsAWordTripleClickTheBlock)
{
    WidgetFixture f;
    f.edit.Edit().LoadHtml("<p>one two three</p><p>four</p>", true, false);
    const QPoint p = CharacterPoint(f.edit, 0, 5);
    QTest::mouseClick(f.edit.viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(f.edit.viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(f.edit.Edit().GetSelectedText(), "two");
    // Straight after the double click, at the same point, this counts as the third click and
    // widens the selection from the word to its paragraph.
    QTest::mouseClick(f.edit.viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(f.edit.Edit().GetSelectedText(), "one two three");
}

TEST(Widget, ColumnBorderDragResizesTheColumns)
{
    WidgetFixture f;
    f.edit.Edit().LoadHtml("<table><tr><td width=\"100\">a</td><td width=\"100\">b</td></tr></table>", true, false);
    std::vector<TzpTableCellNode *> cells;
    // Both cells hold one line, so the lines give the cells in order. A line outside a cell would
    // give null, which the assertions below catch before it is used.
    for (TzpTextNode *line : f.edit.Edit().TextNodes())
        cells.push_back(dynamic_cast<TzpTableCellNode *>(line->Parent));
    ASSERT_EQ(cells.size(), 2u);
    ASSERT_TRUE(cells[0] && cells[1]);
    // Halfway between the first cell's right edge and the second's left edge, so the point is on
    // the border whatever space is between the cells.
    const QPoint border((cells[0]->GetAbsoluteRect().Right + cells[1]->GetAbsoluteRect().Left) / 2,
                        cells[0]->AbsoluteTop() + 3 - f.edit.Edit().GetScrollY());
    auto move = [&](QPoint to, Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, QPointF(to), f.edit.viewport()->mapToGlobal(QPointF(to)),
                          Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(f.edit.viewport(), &event);
    };
    move(border, Qt::NoButton);
    EXPECT_EQ(f.edit.viewport()->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(f.edit.viewport(), Qt::LeftButton, {}, border);
    move(border + QPoint(30, 0), Qt::LeftButton);
    QTest::mouseRelease(f.edit.viewport(), Qt::LeftButton, {}, border + QPoint(30, 0));
    // What the first column gains the second loses: 100 + 30 = 130 and 100 - 30 = 70, still 200
    // together.
    EXPECT_EQ(f.Body(), "<table><tr><td width=\"130\">a</td><td width=\"70\">b</td></tr></table>");
    // The border now lies 30 to the right of its old place, so this point is 70 away from it,
    // inside the first cell.
    move(border + QPoint(-40, 0), Qt::NoButton);
    EXPECT_EQ(f.edit.viewport()->cursor().shape(), Qt::IBeamCursor);
}

TEST(Widget, ClipboardCarriesHtmlAndPlainText)
{
    WidgetFixture f;
    f.edit.Edit().LoadHtml("<p><b>bold</b> plain</p>", true, false);
    QTest::keyClick(&f.edit, Qt::Key_Home);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&f.edit, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&f.edit, Qt::Key_C, Qt::ControlModifier);
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), "bold");
    EXPECT_TRUE(data->html().contains("<b>bold</b>"));
    // The bold in this second editor cannot come from the plain text on the clipboard; it shows
    // that the paste reads the HTML.
    TzpHTMLEdit other;
    other.Edit().CodeGenerator.BeautifyCode = false;
    other.Edit().SetHtml(QString());
    other.show();
    other.setFocus();
    QTest::keyClick(&other, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(other.Edit().GetBodyHtml(), "<p><b>bold</b></p>");
}

TEST(Widget, TheCaretShowsWithTheFocus)
{
    WidgetFixture f;
    f.edit.Edit().LoadHtml("<p>ab</p>", true, false);
    QTest::keyClick(&f.edit, Qt::Key_End);
    const QRect caret = f.edit.CaretRect();
    EXPECT_FALSE(caret.isNull());
    EXPECT_EQ(caret.top(), 10);
}

// A worker that keeps the document past the lock's wait: the keys, the mouse and painting pass
// without the lock's exception leaving the widget (it would end the program, the post unsaved);
// once the worker lets go, typing works again.
TEST(Widget, ABusyDocumentNeverEndsTheProgram)
{
    WidgetFixture f;
    QTest::keyClicks(&f.edit, "ab");
    TzpDocumentAccess &access = f.edit.Edit().DocumentLock;
    access.WaitTimeoutMs = 20;
    std::atomic<bool> holding{false}, finish{false};
    // This worker never looks at the yield request, so a lock asked for on the main thread runs
    // into the time-out.
    std::thread stubbornWorker([&] {
        access.Mutex.WaitFor(-1);
        holding = true;
        while (!finish)
            std::this_thread::yield();
        access.Mutex.Release();
    });
    // Without this wait the first keys could get the lock before the worker has it, and nothing
    // would be tested.
    while (!holding)
        std::this_thread::yield();
    EXPECT_NO_THROW(QTest::keyClick(&f.edit, Qt::Key_C));
    EXPECT_NO_THROW(QTest::keyClick(&f.edit, Qt::Key_Left));
    EXPECT_NO_THROW(QTest::mouseClick(f.edit.viewport(), Qt::LeftButton, {}, QPoint(20, 10)));
    // repaint() paints before it returns, while the worker still holds the document; update()
    // would leave it for later.
    EXPECT_NO_THROW(f.edit.viewport()->repaint());
    EXPECT_NO_THROW(f.edit.verticalScrollBar()->setValue(1));
    // This must come before the join, which would otherwise wait for ever.
    finish = true;
    stubbornWorker.join();
    access.WaitTimeoutMs = 5000;
    QTest::keyClick(&f.edit, Qt::Key_End);
    QTest::keyClicks(&f.edit, "d");
    // Whether the "c" typed during the wait arrives is left open; asked for are the text from
    // before and the letter typed after.
    EXPECT_TRUE(f.Body().contains("ab") && f.Body().contains("d</p>")) << f.Body().toStdString();
}

} // namespace
