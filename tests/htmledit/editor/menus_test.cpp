// What a click on the text does beside placing the caret: the popup menus by what lies under the
// pointer, the text-clicked event, and the pointer's shape over links.
#include "tests/htmledit/editor/TestHost.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// Sends mouse presses, releases and moves to an editor and checks what it reports to its host.
// MenuHost writes down each popup menu asked for, and MenuFixture joins that host to an editor on
// a fixed-metric canvas and counts the text-clicked events. The tests turn a line and column into
// a point, press and release there, then read the menus, the count, the selection or the pointer's
// shape. The moment counts too: the text and table menus come on the press, the link menu on the
// release.
class MenuHost : public TestHost {
public:
    void ShowPopupMenu(uint8_t menu, const TPoint &point) override
    {
        // Any kind other than link and table is noted as "popup"; a link menu at 53, 14 reads
        // "link 53,14".
        const char *name = menu == zpLinkPopupMenu ? "link" : menu == zpTablePopupMenu ? "table" : "popup";
        Menus << QStringLiteral("%1 %2,%3").arg(QLatin1String(name)).arg(point.X).arg(point.Y);
    }
    QStringList Menus;
};

struct MenuFixture {
    MenuFixture() : Edit(std::make_unique<TzpHTMLEditBase>(&Host, std::make_unique<FixedMetricCanvas>()))
    {
        // Layout breaks and filler blanks are kept out of the saved HTML, so it can be compared
        // with plain literals.
        Edit->CodeGenerator.BeautifyCode = false;
        Edit->CodeGenerator.PutNBSPIntoEmptyBlocks = false;
        Edit->Loaded();
        // The lambda captures nothing and finds the counter through the data pointer, so the
        // fixture must stay where it was built.
        Edit->OnTextClicked = TzpEditNotifyEvent([](void *data, TzpHTMLEditBase *) { ++*static_cast<int *>(data); },
                                                 &Clicks);
    }
    void Load(const QString &html) { Edit->LoadHtml(html, true, false); }
    QString CaretBody()
    {
        // Switched on for this one save only; the position comment then becomes the "|" of the
        // expected strings.
        Edit->CodeGenerator.SaveLastEditingPosition = true;
        QString html = Edit->GetBodyHtml();
        Edit->CodeGenerator.SaveLastEditingPosition = false;
        return html.replace(Edit->CodeGenerator.EditingPositionComment, QStringLiteral("|"));
    }
    // The middle of a character of a line (characters advance 8 pixels).
    TPoint At(int line, int column)
    {
        // Three pixels in is the left half of an 8 pixel character, so a click puts the caret
        // before it: column 5 of "one two" gives "one t|wo".
        const TRect r = Edit->TextNodes().at(size_t(line))->GetAbsoluteRect();
        return {r.Left + 8 * column + 3, r.Top + 4};
    }
    void Press(const TPoint &p, int button) { Edit->MouseDown(p.X, p.Y, false, 1, button); }
    void Release(const TPoint &p, int button) { Edit->MouseUp(p.X, p.Y, button); }

    // Declared before Edit because the editor is built with its address: the host is made first
    // and destroyed last.
    MenuHost Host;
    std::unique_ptr<TzpHTMLEditBase> Edit;
    int Clicks = 0;
};

TEST(PopupMenus, RightClickOnTextShowsTheControlsMenuAndMovesTheCaret)
{
    MenuFixture f;
    f.Load("<p>one two</p>");
    const TPoint p = f.At(0, 5);
    f.Press(p, 2);
    EXPECT_EQ(f.Host.Menus, QStringList({QStringLiteral("popup %1,%2").arg(p.X).arg(p.Y)}));
    EXPECT_EQ(f.CaretBody(), "<p>one t|wo</p>");
    // The release elsewhere than on a link is a click on the text.
    f.Release(p, 2);
    EXPECT_EQ(f.Host.Menus.size(), 1);
    EXPECT_EQ(f.Clicks, 1);
}

TEST(PopupMenus, RightClickOnALinkShowsTheLinksMenuOnRelease)
{
    MenuFixture f;
    f.Load("<p>see <a href=\"http://x/\">here</a> now</p>");
    const TPoint p = f.At(0, 5);
    f.Press(p, 2);
    EXPECT_TRUE(f.Host.Menus.isEmpty());
    f.Release(p, 2);
    EXPECT_EQ(f.Host.Menus, QStringList({QStringLiteral("link %1,%2").arg(p.X).arg(p.Y)}));
    EXPECT_EQ(f.Clicks, 0);
    // Just beside the link it is text again.
    f.Host.Menus.clear();
    // The link covers columns 4 to 7 and a blank follows, so column 9 is the "n" of "now".
    const TPoint beside = f.At(0, 9);
    f.Press(beside, 2);
    f.Release(beside, 2);
    EXPECT_EQ(f.Host.Menus, QStringList({QStringLiteral("popup %1,%2").arg(beside.X).arg(beside.Y)}));
    EXPECT_EQ(f.Clicks, 1);
}

TEST(PopupMenus, RightClickInATableShowsTheTablesMenu)
{
    MenuFixture f;
    f.Load("<p>above</p><table><tr><td>cell</td><td>two</td></tr></table>");
    const TPoint p = f.At(1, 1);
    f.Press(p, 2);
    EXPECT_EQ(f.Host.Menus, QStringList({QStringLiteral("table %1,%2").arg(p.X).arg(p.Y)}));
    EXPECT_TRUE(f.Edit->IsCaretInTable());
    f.Host.Menus.clear();
    f.Press(f.At(0, 1), 2);
    // value(0) yields an empty string if no menu came, so the check fails instead of reading past
    // the end of the list.
    EXPECT_TRUE(f.Host.Menus.value(0).startsWith("popup"));
}

TEST(PopupMenus, RightClickKeepsTheSelectionTheMenuActsOn)
{
    MenuFixture f;
    f.Load("<p>one two</p>");
    f.Edit->KeyDown(zpKey::End, scShift);
    // Column 1 lies inside the selected line, so this press must neither drop the selection nor
    // move the caret out of it.
    f.Press(f.At(0, 1), 2);
    f.Release(f.At(0, 1), 2);
    EXPECT_EQ(f.Edit->GetSelectedText(), "one two");
    EXPECT_EQ(f.Host.Menus.size(), 1);
    EXPECT_EQ(f.Clicks, 0); // a release with a selection is no click on the text
}

TEST(TextClicked, AClickButNotADragOrAClickBesideTheText)
{
    MenuFixture f;
    f.Load("<p>one two</p>");
    f.Press(f.At(0, 1), 1);
    f.Release(f.At(0, 1), 1);
    EXPECT_EQ(f.Clicks, 1);
    // A drag selects: no click.
    f.Press(f.At(0, 1), 1);
    // Dragging from before column 1 to before column 5 takes columns 1 to 4, which are "ne t".
    f.Edit->MouseMove(f.At(0, 5).X, f.At(0, 5).Y, true);
    f.Release(f.At(0, 5), 1);
    EXPECT_EQ(f.Edit->GetSelectedText(), "ne t");
    EXPECT_EQ(f.Clicks, 1);
    // Below the last line there is no text.
    const TRect last = f.Edit->TextNodes().back()->GetAbsoluteRect();
    f.Press({10, last.Bottom + 20}, 1);
    f.Release({10, last.Bottom + 20}, 1);
    EXPECT_EQ(f.Clicks, 1);
}

TEST(LinkHoverCursor, ThePointerOverALinkWhileNothingIsSelected)
{
    MenuFixture f;
    f.Load("<p>see <a href=\"http://x/\">here</a> now</p>");
    f.Edit->LinkHoverCursor = zpCursorHandPoint;
    const TPoint link = f.At(0, 5), text = f.At(0, 1);
    f.Edit->MouseMove(link.X, link.Y, false);
    EXPECT_EQ(f.Host.Cursor, zpCursorHandPoint);
    f.Edit->MouseMove(text.X, text.Y, false);
    EXPECT_EQ(f.Host.Cursor, 0); // the control's own
    f.Edit->KeyDown(zpKey::End, scShift);
    // The move over plain text had reset the shape, so 0 here means that the link did not set it
    // again.
    f.Edit->MouseMove(link.X, link.Y, false);
    EXPECT_EQ(f.Host.Cursor, 0);
}

} // namespace
