// The editing control with each of its popup menus open and with the hint over a link. The menu
// and the hint are windows of their own: they are drawn onto the control's picture where they
// stand on the screen.
#include "htmledit/ui/zpHtmlEditWidget.h"
#include "htmledit/zpNodes.h"

#include "tests/support/Screens.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The tests address this text by text node and character, counted from 0. Node 1 begins with "Read
// the ", nine characters, so its character 10 is the "u" of the link "guide"; node 3 lies in the
// table. Changing the sample means checking these numbers again.
const char *const sample =
    "<h2>Notes</h2>"
    "<p>Read the <a href=\"http://example.org/guide\">guide</a> before you start, and keep the "
    "table below at hand.</p>"
    "<table><tr><td>Monday</td><td>Reading</td></tr><tr><td>Tuesday</td><td>Writing</td></tr></table>"
    "<p>The end.</p>";

// Gives a point inside the character, in the control's visible area: 2 pixels right of its left
// edge and halfway down the line. Node positions count from the top of the page, so the scroll
// position is taken off. The page must be laid out before this is called.
QPoint Character(TzpHTMLEdit &edit, int line, int character)
{
    TzpTextNode *node = edit.Edit().TextNodes().at(size_t(line));
    return {node->AbsoluteLeft() + node->Boxes.TextBox(character)->X + 2,
            node->AbsoluteTop() - edit.Edit().GetScrollY() + node->Height / 2};
}

// The control's picture with the popup window drawn where it stands.
QString SaveWithPopup(TzpHTMLEdit &edit, QWidget *popup, const QString &name)
{
    // A few rounds of events let pending layout and painting finish before the picture is taken.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QPixmap picture = edit.grab();
    // popup may be null, as in the drag test; the control is then saved alone.
    if (popup && popup->isVisible()) {
        QPainter painter(&picture);
        // A window's pos() is in screen coordinates, so the control's own corner is subtracted.
        // With the control at (100, 80) and the popup at (150, 130), it is drawn at (50, 50).
        painter.drawPixmap(popup->pos() - edit.mapToGlobal(QPoint(0, 0)), popup->grab());
    }
    QDir().mkpath(qbtest::ScreensFolder());
    const QString file = qbtest::ScreensFolder() + u'/' + name + QStringLiteral(".png");
    // An empty result means the picture could not be saved, which the callers check for.
    return picture.save(file) ? file : QString();
}

// A control with its three menus and the sample loaded, laid out and focused. The menus are
// members here and the control only gets their addresses.
struct MenusFixture {
    MenusFixture()
    {
        qbtest::PrepareScreens();
        popup.addAction("Cut");
        popup.addAction("Copy");
        popup.addAction("Paste");
        popup.addSeparator();
        popup.addAction("Insert link...");
        popup.addAction("Insert picture...");
        link.addAction("Open link");
        link.addAction("Edit link...");
        link.addAction("Remove link");
        table.addAction("Insert row below");
        table.addAction("Insert column right");
        table.addSeparator();
        table.addAction("Delete row");
        table.addAction("Delete table");
        edit.PopupMenu = &popup;
        edit.LinkPopupMenu = &link;
        edit.TablePopupMenu = &table;
        edit.Edit().LoadHtml(QString::fromLatin1(sample), true, false);
        edit.resize(480, 300);
        edit.show();
        edit.setFocus();
        // Without these rounds the nodes might not have their final places when Character() reads
        // them.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    TzpHTMLEdit edit;
    QMenu popup, link, table;
};

TEST(EditorScreens, PopupMenus)
{
    // Each case names its menu through a pointer to member, because the fixture that holds the
    // menu is only created inside the loop.
    struct Case {
        const char *Name;
        int Line, Character;
        QMenu MenusFixture::*Menu;
    } cases[] = {
        {"TzpHTMLEdit_PopupMenu", 1, 2, &MenusFixture::popup},
        {"TzpHTMLEdit_LinkPopupMenu", 1, 10, &MenusFixture::link},
        {"TzpHTMLEdit_TablePopupMenu", 3, 2, &MenusFixture::table},
    };
    for (const Case &c : cases) {
        // A new fixture for each case, so that no selection or open menu is left from the case
        // before.
        MenusFixture f;
        const QPoint p = Character(f.edit, c.Line, c.Character);
        f.edit.Edit().MouseDown(p.x(), p.y(), false, 1, 2);
        f.edit.Edit().MouseUp(p.x(), p.y(), 2);
        QMenu &menu = f.*c.Menu;
        // The test gets this far with the menu still open, so opening it must not block until a
        // choice is made.
        ASSERT_TRUE(menu.isVisible()) << c.Name;
        EXPECT_FALSE(SaveWithPopup(f.edit, &menu, QString::fromLatin1(c.Name)).isEmpty());
        // Closed before the fixture, and the menu with it, is destroyed.
        menu.hide();
    }
}

TEST(EditorScreens, HintOverALink)
{
    MenusFixture f;
    const QPoint p = Character(f.edit, 1, 10);
    f.edit.Edit().MouseMove(p.x(), p.y(), false);
    // The hint's pause is over.
    f.edit.Edit().WindowManager->HintTimerTick();
    ASSERT_NE(f.edit.HintWindow(), nullptr);
    EXPECT_FALSE(SaveWithPopup(f.edit, f.edit.HintWindow(), QStringLiteral("TzpHTMLEdit_LinkHint")).isEmpty());
}

TEST(EditorScreens, DragScrollingPastTheBottomEdge)
{
    qbtest::PrepareScreens();
    TzpHTMLEdit edit;
    // Forty paragraphs are far taller than the 200 pixel window, which leaves room to scroll the
    // 100 pixels asked for below.
    QString html;
    for (int i = 0; i < 40; ++i)
        html += QStringLiteral("<p>Line %1 of a long page that does not fit the window.</p>").arg(i + 1);
    edit.Edit().LoadHtml(html, true, false);
    edit.resize(480, 200);
    edit.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The mouse as the user moves it: pressed on the first line, dragged below the window and
    // held there while the page scrolls by itself.
    const QPoint start = Character(edit, 0, 2);
    // Sends the event to the viewport with matching local and screen positions. button is the one
    // that changed, so a move passes none, while held lists those still down.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, edit.viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(edit.viewport(), &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(200, 150), Qt::NoButton, Qt::LeftButton);
    // The window is 200 pixels high, so y = 240 lies 40 pixels below its edge. This is the last
    // move before the wait.
    send(QEvent::MouseMove, QPoint(200, 240), Qt::NoButton, Qt::LeftButton);
    QElapsedTimer waited;
    waited.start();
    // No mouse events are sent in this loop, so the scrolling must come from the control itself.
    // The 10 second limit ends the loop if it never does.
    while (edit.Edit().GetScrollY() < 100 && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(edit.Edit().GetScrollY(), 100);
    // The selection followed the page from the first line down past the lines scrolled in.
    const QString selected = edit.Edit().GetSelectedText();
    EXPECT_TRUE(selected.startsWith(QStringLiteral("ne 1 of"))) << selected.toStdString();
    EXPECT_TRUE(selected.contains(QStringLiteral("Line 6 of"))) << selected.toStdString();
    EXPECT_FALSE(SaveWithPopup(edit, nullptr, QStringLiteral("TzpHTMLEdit_DragScroll")).isEmpty());
    send(QEvent::MouseButtonRelease, QPoint(200, 240), Qt::LeftButton, Qt::NoButton);
    // Taken right after the release; the rounds of events below give a timer that is still running
    // the chance to move the page, which would break the comparison.
    const int32_t released = edit.Edit().GetScrollY();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(edit.Edit().GetScrollY(), released); // released: the scrolling stops
}

} // namespace
