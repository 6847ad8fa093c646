// The editing control with each of its popup menus open and with the hint over a link. The menu
// and the hint are windows of their own: they are drawn onto the control's picture where they
// stand on the screen.
#include "htmledit/ui/zpHtmlEditWidget.h"
#include "htmledit/zpNodes.h"

#include "tests/support/Screens.h"

#include <QMenu>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

const char *const sample =
    "<h2>Notes</h2>"
    "<p>Read the <a href=\"http://example.org/guide\">guide</a> before you start, and keep the "
    "table below at hand.</p>"
    "<table><tr><td>Monday</td><td>Reading</td></tr><tr><td>Tuesday</td><td>Writing</td></tr></table>"
    "<p>The end.</p>";

QPoint Character(TzpHTMLEdit &edit, int line, int character)
{
    TzpTextNode *node = edit.Edit().TextNodes().at(size_t(line));
    return {node->AbsoluteLeft() + node->Boxes.TextBox(character)->X + 2,
            node->AbsoluteTop() - edit.Edit().GetScrollY() + node->Height / 2};
}

// The control's picture with the popup window drawn where it stands.
QString SaveWithPopup(TzpHTMLEdit &edit, QWidget *popup, const QString &name)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QPixmap picture = edit.grab();
    if (popup && popup->isVisible()) {
        QPainter painter(&picture);
        painter.drawPixmap(popup->pos() - edit.mapToGlobal(QPoint(0, 0)), popup->grab());
    }
    QDir().mkpath(qbtest::ScreensFolder());
    const QString file = qbtest::ScreensFolder() + u'/' + name + QStringLiteral(".png");
    return picture.save(file) ? file : QString();
}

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
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    TzpHTMLEdit edit;
    QMenu popup, link, table;
};

TEST(EditorScreens, PopupMenus)
{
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
        MenusFixture f;
        const QPoint p = Character(f.edit, c.Line, c.Character);
        f.edit.Edit().MouseDown(p.x(), p.y(), false, 1, 2);
        f.edit.Edit().MouseUp(p.x(), p.y(), 2);
        QMenu &menu = f.*c.Menu;
        ASSERT_TRUE(menu.isVisible()) << c.Name;
        EXPECT_FALSE(SaveWithPopup(f.edit, &menu, QString::fromLatin1(c.Name)).isEmpty());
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

} // namespace
