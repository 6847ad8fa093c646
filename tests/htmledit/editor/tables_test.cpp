// Table commands: rows, columns, cells, whole tables, Tab between cells and the column drag,
// each checked on the saved HTML ("|" marks the caret) and undone back to the start.
#include "tests/htmledit/editor/TestHost.h"

#include "htmledit/zpNodes.h"
#include "htmledit/zpSpans.h"
#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One case runs in a fixed path: Before is loaded with its caret, Command runs on the editor, and
// After is compared with the saved HTML, caret mark included. Command is a std::function rather
// than a plain function pointer because keys() below returns a lambda with captured state, which a
// function pointer could not hold. The struct shares its name with the one in the layout tests;
// the unnamed namespace keeps the two types apart when both files are linked into one program.
struct TableCase {
    const char *Name;
    const char *Before; // "|" marks the caret
    std::function<void(TzpHTMLEditBase &)> Command;
    const char *After;
};

class TableCommands : public ::testing::TestWithParam<TableCase> {};

// A case passes when the command gives After and a single Undo then gives the starting text and
// caret again. One Undo has to be enough even where the command presses several keys, so a command
// that leaves two undo steps behind fails here.
TEST_P(TableCommands, ChangeTheTableAndUndo)
{
    const TableCase &c = GetParam();
    EditorFixture f;
    f.LoadWithCaret(QString::fromUtf8(c.Before));
    // Read back from the editor rather than taken from the case, so that the comparison after Undo
    // sets the editor's own output against itself and does not depend on how the source string was
    // spelled.
    const QString before = f.CaretBody();
    c.Command(*f.Edit);
    EXPECT_EQ(f.CaretBody(), QString::fromUtf8(c.After));
    // Commands that change nothing, such as those outside a table, may leave nothing to undo; the
    // After check is then the whole test.
    if (f.Edit->CanUndo()) {
        f.Edit->Undo();
        EXPECT_EQ(f.CaretBody(), before);
    }
}

// Works by joining adjacent string literals, so both arguments must be literals, not variables.
// ROW2("a|", "b") becomes "<tr><td>a|</td><td>b</td></tr>". It puts no white space between the
// tags, which matters because the results are compared character by character.
#define ROW2(a, b) "<tr><td>" a "</td><td>" b "</td></tr>"

// The caret's place is as much a part of each expectation as the tags. Inserting a row or column
// leaves it in its cell; deleting moves it to the start of a cell that remains, or of the
// paragraph after a deleted table; a new table takes it into its first cell. Rows and columns
// count from 0, so MoveToCell(1, 1) reaches "d" in a table of two by two, and InsertTable takes
// the rows first: (1, 3) gives one row of three cells.
INSTANTIATE_TEST_SUITE_P(
    Table, TableCommands,
    ::testing::Values(
        TableCase{"row below", "<table>" ROW2("a|", "b") "</table>",
                  [](TzpHTMLEditBase &e) { e.InsertRowBelow(); },
                  "<table>" ROW2("a|", "b") ROW2("", "") "</table>"},
        TableCase{"row above", "<table>" ROW2("a", "b") ROW2("c|", "d") "</table>",
                  [](TzpHTMLEditBase &e) { e.InsertRowAbove(); },
                  "<table>" ROW2("a", "b") ROW2("", "") ROW2("c|", "d") "</table>"},
        TableCase{"column right", "<table>" ROW2("a|", "b") ROW2("c", "d") "</table>",
                  [](TzpHTMLEditBase &e) { e.InsertColumnRight(); },
                  "<table><tr><td>a|</td><td></td><td>b</td></tr><tr><td>c</td><td></td><td>d</td></tr></table>"},
        TableCase{"column left", "<table>" ROW2("a", "b|") "</table>",
                  [](TzpHTMLEditBase &e) { e.InsertColumnLeft(); },
                  "<table><tr><td>a</td><td></td><td>b|</td></tr></table>"},
        TableCase{"delete row: the caret goes to the next row", "<table>" ROW2("a|", "b") ROW2("c", "d") "</table>",
                  [](TzpHTMLEditBase &e) { e.DeleteRow(); },
                  "<table>" ROW2("|c", "d") "</table>"},
        TableCase{"the last row stays", "<table>" ROW2("a|", "b") "</table>",
                  [](TzpHTMLEditBase &e) { e.DeleteRow(); },
                  "<table>" ROW2("a|", "b") "</table>"},
        TableCase{"delete column", "<table>" ROW2("a", "b|") ROW2("c", "d") "</table>",
                  [](TzpHTMLEditBase &e) { e.DeleteColumn(); },
                  "<table><tr><td>|a</td></tr><tr><td>c</td></tr></table>"},
        TableCase{"delete the table", "<p>x</p><table>" ROW2("a|", "b") "</table><p>y</p>",
                  [](TzpHTMLEditBase &e) { e.DeleteTable(); },
                  "<p>x</p><p>|y</p>"},
        TableCase{"outside a table nothing happens", "<p>a|b</p>",
                  [](TzpHTMLEditBase &e) { e.InsertRowBelow(); e.DeleteTable(); e.MoveToCell(0, 0); },
                  "<p>a|b</p>"},
        TableCase{"move to a cell", "<table>" ROW2("a|", "b") ROW2("c", "d") "</table>",
                  [](TzpHTMLEditBase &e) { e.MoveToCell(1, 1); },
                  "<table>" ROW2("a", "b") ROW2("c", "|d") "</table>"},
        TableCase{"insert a table into a paragraph", "<p>ab|cd</p>",
                  [](TzpHTMLEditBase &e) { e.InsertTable(2, 2); },
                  "<p>ab</p><table>" ROW2("|", "") ROW2("", "") "</table><p>cd</p>"},
        TableCase{"insert a table into an empty paragraph", "<p>x</p><p>|</p>",
                  [](TzpHTMLEditBase &e) { e.InsertTable(1, 3); },
                  "<p>x</p><table><tr><td>|</td><td></td><td></td></tr></table><p></p>"},
        TableCase{"backspace at a cell's start keeps the cells", "<table>" ROW2("a", "|b") "</table>",
                  [](TzpHTMLEditBase &e) { e.KeyDown(zpKey::Back, 0); },
                  "<table>" ROW2("a", "|b") "</table>"},
        TableCase{"delete at a cell's end keeps the cells", "<table>" ROW2("a|", "b") "</table>",
                  [](TzpHTMLEditBase &e) { e.KeyDown(zpKey::Delete, 0); },
                  "<table>" ROW2("a|", "b") "</table>"},
        TableCase{"backspace inside a cell", "<table>" ROW2("a", "bc|") "</table>",
                  [](TzpHTMLEditBase &e) { e.KeyDown(zpKey::Back, 0); },
                  "<table>" ROW2("a", "b|") "</table>"},
        TableCase{"enter in a cell breaks the line", "<table>" ROW2("a|b", "c") "</table>",
                  [](TzpHTMLEditBase &e) { e.KeyDown(zpKey::Return, 0); },
                  "<table>" ROW2("a<br />|b", "c") "</table>"},
        TableCase{"insert a table into a cell", "<table>" ROW2("a|", "b") "</table>",
                  [](TzpHTMLEditBase &e) { e.InsertTable(1, 1); },
                  "<table><tr><td>a<table><tr><td>|</td></tr></table></td><td>b</td></tr></table>"}),
    CaseName());

// Up and Down go to the cell above or below, not to the one beside; leaving a table nested in a
// block with no line after (before) it there makes a placeholder line that goes again when the
// caret leaves it. The placeholder is one undo step.
auto keys(std::vector<uint8_t> codes)
{
    // The codes are captured by value because the lambda is stored in the case and runs long after
    // keys() has returned; a reference to the parameter would dangle by then. The 0 means that no
    // modifier key is held.
    return [codes](TzpHTMLEditBase &e) {
        for (uint8_t code : codes)
            e.KeyDown(code, 0);
    };
}

// A second set of cases for the same test body, so the check of a single Undo holds here too. The
// placeholder is a non-breaking space, and the caret's side of it depends on the direction: after
// it when coming down, before it when coming up. Where the block already has a line of text, the
// caret keeps its x instead: 22 is the middle of the "a" in "tail", which covers 18 to 26, so it
// lands behind that letter as "ta|il".
INSTANTIATE_TEST_SUITE_P(
    UpDown, TableCommands,
    ::testing::Values(
        TableCase{"down to the cell below", "<table>" ROW2("a|", "b") ROW2("c", "d") "</table>",
                  keys({zpKey::Down}), "<table>" ROW2("a", "b") ROW2("c|", "d") "</table>"},
        TableCase{"up to the cell above", "<table>" ROW2("a", "b") ROW2("c", "d|") "</table>",
                  keys({zpKey::Up}), "<table>" ROW2("a", "b|") ROW2("c", "d") "</table>"},
        // The caret after "a" stands at x 22 (the cell's text starts 4 pixels in: spacing 2 and
        // the editor's frames round table and cell), over the middle of "f" below.
        TableCase{"down from the last row of the body's table", "<table>" ROW2("a|", "b") "</table><p>after</p>",
                  keys({zpKey::Down}), "<table>" ROW2("a", "b") "</table><p>af|ter</p>"},
        TableCase{"down from a table in a block ends after it",
                  "<div><table>" ROW2("a|", "b") "</table></div><p>after</p>", keys({zpKey::Down}),
                  "<div><table>" ROW2("a", "b") "</table>&nbsp;|</div><p>after</p>"},
        TableCase{"up from a table in a block starts before it",
                  "<p>before</p><div><table>" ROW2("a", "b|") "</table></div>", keys({zpKey::Up}),
                  "<p>before</p><div>|&nbsp;<table>" ROW2("a", "b") "</table></div>"},
        TableCase{"a line after the table in its block takes the caret",
                  "<div><table>" ROW2("a|", "b") "</table>tail</div>", keys({zpKey::Down}),
                  "<div><table>" ROW2("a", "b") "</table>ta|il</div>"},
        TableCase{"the placeholder goes when the caret leaves it",
                  "<div><table>" ROW2("a|", "b") "</table></div><p>after</p>", keys({zpKey::Down, zpKey::Up}),
                  "<div><table>" ROW2("a|", "b") "</table></div><p>after</p>"},
        TableCase{"typed text stays, the placeholder goes",
                  "<div><table>" ROW2("a|", "b") "</table></div><p>after</p>",
                  [](TzpHTMLEditBase &e) {
                      // The first Down makes the placeholder line and the "x" is typed into it.
                      // The second Down leaves the line, and only the non-breaking space may go:
                      // the block now has text of its own after the table.
                      e.KeyDown(zpKey::Down, 0);
                      e.InsertTextAtCaret("x");
                      e.KeyDown(zpKey::Down, 0);
                  },
                  "<div><table>" ROW2("a", "b") "</table>x</div><p>af|ter</p>"},
        TableCase{"a nested table's cell below in the outer cell",
                  "<table><tr><td><table>" ROW2("a|", "b") "</table></td></tr></table><p>after</p>",
                  keys({zpKey::Down}),
                  "<table><tr><td><table>" ROW2("a", "b") "</table>&nbsp;|</td></tr></table><p>after</p>"}),
    CaseName());

// With the same markup an editable document would get a placeholder inside the block. Read-only,
// the caret passes the block's end and goes straight to the next paragraph, and the HTML stays as
// loaded.
TEST(TableUpDown, ReadOnlyMakesNoPlaceholder)
{
    EditorFixture f;
    f.LoadWithCaret("<div><table>" ROW2("a|", "b") "</table></div><p>after</p>");
    f.Edit->ReadOnly = true;
    f.Edit->KeyDown(zpKey::Down, 0);
    EXPECT_EQ(f.CaretBody(), "<div><table>" ROW2("a", "b") "</table></div><p>af|ter</p>");
}

// Needs no command, since the key is Tab in each case. Shift goes to KeyDown as its modifier
// argument: 0 for Tab alone, scShift for the way back.
struct TabCase {
    const char *Name;
    const char *Before;
    TShortCut Shift;
    const char *After;
};

// Whichever direction Tab moves in, the caret arrives at the start of the cell. Forward from the
// last cell a row is added, while backward from the first cell nothing moves and the caret keeps
// its place within the text.
TEST(TableTab, MovesBetweenCellsAndAddsARowAtTheEnd)
{
    const TabCase cases[] = {
        {"next cell", "<table>" ROW2("a|", "b") ROW2("c", "d") "</table>", 0,
         "<table>" ROW2("a", "|b") ROW2("c", "d") "</table>"},
        {"first cell of the next row", "<table>" ROW2("a", "b|") ROW2("c", "d") "</table>", 0,
         "<table>" ROW2("a", "b") ROW2("|c", "d") "</table>"},
        {"a new row after the last cell", "<table>" ROW2("a", "b|") "</table>", 0,
         "<table>" ROW2("a", "b") ROW2("|", "") "</table>"},
        {"previous cell", "<table>" ROW2("a", "b|") "</table>", scShift,
         "<table>" ROW2("|a", "b") "</table>"},
        {"last cell of the previous row", "<table>" ROW2("a", "b") ROW2("|c", "d") "</table>", scShift,
         "<table>" ROW2("a", "|b") ROW2("c", "d") "</table>"},
        {"the first cell stays", "<table>" ROW2("a|", "b") "</table>", scShift,
         "<table>" ROW2("a|", "b") "</table>"},
    };
    for (const TabCase &c : cases) {
        EditorFixture f;
        f.LoadWithCaret(c.Before);
        // The key must count as handled in every case, also for Shift+Tab in the first cell, where
        // nothing changes.
        EXPECT_TRUE(f.Edit->KeyDown(zpKey::Tab, c.Shift)) << c.Name;
        EXPECT_EQ(f.CaretBody(), c.After) << c.Name;
    }
}

TEST(TableTab, TheNewRowIsOneUndoStepAndReadOnlyStays)
{
    EditorFixture f;
    f.LoadWithCaret("<table>" ROW2("a", "b|") "</table>");
    f.Edit->KeyDown(zpKey::Tab, 0);
    f.Edit->InsertTextAtCaret("x");
    EXPECT_EQ(f.CaretBody(), "<table>" ROW2("a", "b") ROW2("x|", "") "</table>");
    // The typed "x" and the new row are separate steps: the first Undo takes the text back, the
    // second the row.
    f.Edit->Undo();
    f.Edit->Undo();
    EXPECT_EQ(f.Body(), "<table>" ROW2("a", "b") "</table>");

    EditorFixture g;
    g.LoadWithCaret("<table>" ROW2("a", "b|") "</table>");
    // The caret is in the last cell, where Tab would otherwise add a row; read-only, it adds none
    // and the caret does not move either.
    g.Edit->SetReadOnly(true);
    g.Edit->KeyDown(zpKey::Tab, 0);
    EXPECT_EQ(g.CaretBody(), "<table>" ROW2("a", "b|") "</table>");
}

TEST(TableTab, OutsideTablesATabStopOrTheListIndent)
{
    EditorFixture f;
    // Two tab stops make one Tab insert two characters. They are non-breaking spaces because HTML
    // would collapse ordinary ones into a single space.
    f.Edit->EditingOptions.TabStops = 2;
    f.LoadWithCaret("<p>a|b</p>");
    f.Edit->KeyDown(zpKey::Tab, 0);
    EXPECT_EQ(f.CaretBody(), "<p>a&nbsp;&nbsp;|b</p>");

    EditorFixture g; // no tab stops: Tab at the start of an item nests it, Shift+Tab takes it out
    g.LoadWithCaret("<ul><li>a</li><li>|b</li></ul>");
    g.Edit->KeyDown(zpKey::Tab, 0);
    EXPECT_EQ(g.CaretBody(), "<ul><li>a<ul><li>|b</li></ul></li></ul>");
    // Goes on from the nested list the Tab above has made, so the pair checks that the two keys
    // cancel each other out.
    g.Edit->KeyDown(zpKey::Tab, scShift);
    EXPECT_EQ(g.CaretBody(), "<ul><li>a</li><li>|b</li></ul>");
    g.LoadWithCaret("<ul><li>a</li><li>b|</li></ul>"); // not at the start: nothing
    g.Edit->KeyDown(zpKey::Tab, 0);
    EXPECT_EQ(g.CaretBody(), "<ul><li>a</li><li>b|</li></ul>");
}

// The rows have four, two and one cells, so the last column index is 3 although the caret's row
// ends at column 1. Indexes count from 0: three rows give a last row index of 2, and "f" stands at
// row 1, column 1.
TEST(TableObject, CaretCellAndSizeWhereverTheCaretStands)
{
    EditorFixture f;
    f.Edit->ApplyCssText(".grid { color: red }", false);
    f.LoadWithCaret("<table id=\"t\" class=\"grid\"><tr><td>a</td><td>b</td><td>c</td><td>d</td></tr>"
                    "<tr><td>e</td><td>f|</td></tr><tr><td>g</td></tr></table>");
    // The object is read only before the next load. With the caret outside a table the same call
    // gives null, as the end of the test checks, so its result has to be tested before use.
    TzpTable *table = f.Edit->GetTableAroundCursor();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->LastRowIndex(), 2);
    EXPECT_EQ(table->LastColumnIndex(), 3);
    EXPECT_EQ(table->CaretRow, 1);
    EXPECT_EQ(table->CaretColumn, 1);
    EXPECT_EQ(table->Id, "t");
    EXPECT_EQ(table->ClassName, "grid");
    f.LoadWithCaret("<p>|x</p>");
    EXPECT_EQ(f.Edit->GetTableAroundCursor(), nullptr);
}

// The column drag on the fixed-metric canvas: border positions come from the laid-out cells.
struct Drag {
    EditorFixture F;
    // Pointers into the document held by F, not owned here. They hold good only until the next
    // edit or load, which is why the helpers below call Find() before they read them.
    std::vector<TzpTableCellNode *> Cells;
    TzpTableNode *Table = nullptr;

    // Finds the nodes at once, so a test may read Cells and Table directly as long as it has not
    // changed the document.
    explicit Drag(const char *html)
    {
        F.Load(html);
        Find();
    }
    // An edit lays the table out anew and frees the old nodes: look them up again before use.
    void Find()
    {
        // Emptied first, so that a document without a table leaves null and an empty list rather
        // than pointers to freed nodes.
        Table = nullptr;
        Cells.clear();
        // A walk in depth without recursion: the last node put on the list is the next one taken
        // off.
        std::vector<TzpWindow *> todo{F.Edit->GetRootWindow()};
        while (!todo.empty()) {
            TzpWindow *w = todo.back();
            todo.pop_back();
            // A later table replaces an earlier one, so with several tables the last in document
            // order is kept.
            if (auto *t = dynamic_cast<TzpTableNode *>(w))
                Table = t;
            // Children are pushed from last to first, so that they come off the list from first to
            // last and the walk follows document order.
            for (auto it = w->Children.Items().rbegin(); it != w->Children.Items().rend(); ++it)
                todo.push_back(*it);
        }
        // The first row alone stands for the columns: Cells[i] is the cell of column i in that
        // row.
        if (Table)
            for (TzpWindow *cell : Table->ChildAt(0)->Children.Items())
                Cells.push_back(dynamic_cast<TzpTableCellNode *>(cell));
    }
    // The border is taken as the middle of the gap between cell i and its right neighbour, so i
    // must be less than the number of cells minus one. The table's outer right border has no such
    // neighbour and is worked out separately in its own test.
    int32_t BorderX(int i)
    {
        Find();
        return (Cells[size_t(i)]->GetAbsoluteRect().Right + Cells[size_t(i + 1)]->GetAbsoluteRect().Left) / 2;
    }
    int32_t MiddleY()
    {
        Find();
        return (Table->GetAbsoluteRect().Top + Table->GetAbsoluteRect().Bottom) / 2;
    }
    // Presses at from, visits each x of path in turn and lets go. The height is worked out once,
    // before the press, so no node is looked up while the drag is under way.
    void DragFromTo(int32_t from, std::initializer_list<int32_t> path)
    {
        const int32_t y = MiddleY();
        F.Edit->MouseDown(from, y, false, 1);
        for (int32_t x : path)
            F.Edit->MouseMove(x, y, true);
        // Let go at x 0, far from the path, on purpose: the column must end where the last
        // accepted move put it, not where the button comes up.
        F.Edit->MouseUp(0, y);
    }
};

TEST(ColumnDrag, MovesTheBorderBetweenPixelColumns)
{
    Drag d("<table cellspacing=\"2\"><tr><td width=\"100\">a</td><td width=\"100\">b</td></tr></table>");
    ASSERT_EQ(d.Cells.size(), 2u);
    const QString before = d.F.Body();
    // The moves are places, not steps to be added up: 5 and then 20 pixels to the right make a
    // shift of 20. The left column gains what the right one loses, 100 + 20 and 100 - 20, so their
    // sum stays 200.
    d.DragFromTo(d.BorderX(0), {d.BorderX(0) + 5, d.BorderX(0) + 20});
    EXPECT_EQ(d.F.Body(), "<table cellspacing=\"2\"><tr><td width=\"120\">a</td><td width=\"80\">b</td></tr></table>");
    d.F.Edit->Undo();
    EXPECT_EQ(d.F.Body(), before);
}

TEST(ColumnDrag, StopsShortOfTheWidestCharacterAndIgnoresReadOnly)
{
    // Every character of the fixed-metric canvas is 8 pixels wide: the border stops before it
    // would cut into "b".
    Drag d("<table><tr><td width=\"50\">a</td><td width=\"50\">b</td></tr></table>");
    ASSERT_EQ(d.Cells.size(), 2u);
    const int32_t border = d.BorderX(0);
    // This refers to a cell that the first drag frees, so limit is worked out from it beforehand.
    // Afterwards only the plain numbers border and limit are used; they still fit, because Undo
    // brings back the same widths and so the same positions.
    const TzpTableCellNode &right = *d.Cells[1];
    // Counted back from the last pixel of the right cell: its insets, one character of 8 pixels,
    // and two single pixels more. The cell starts at 67 and is 52 wide, which makes that last
    // pixel 67 + 52 - 1 = 118.
    const int32_t limit = right.AbsoluteLeft() + right.Width - 1 - right.InsetWidth() - 8 - 1 - 1;
    // A drop beyond the limit uses the last place where the border could stand.
    d.DragFromTo(border, {border + 10, border + 500});
    // The move to 500 is dropped, not cut down to the limit: the earlier one of 10 counts, giving
    // 60 and 40.
    EXPECT_EQ(d.F.Body(), "<table><tr><td width=\"60\">a</td><td width=\"40\">b</td></tr></table>");
    d.F.Edit->Undo();
    // Tests the edge to the pixel: limit is still accepted and limit + 1 is not, so the shift is
    // exactly limit - border.
    d.DragFromTo(border, {limit, limit + 1});
    const int32_t delta = limit - border;
    EXPECT_EQ(d.F.Body(), QStringLiteral("<table><tr><td width=\"%1\">a</td><td width=\"%2\">b</td></tr></table>")
                              .arg(50 + delta)
                              .arg(50 - delta));

    Drag r("<table><tr><td width=\"50\">a</td><td width=\"50\">b</td></tr></table>");
    r.F.Edit->SetReadOnly(true);
    const QString before = r.F.Body();
    r.DragFromTo(r.BorderX(0), {r.BorderX(0) + 10});
    EXPECT_EQ(r.F.Body(), before);
}

// No column lies beyond this border to give up room, so the last column grows alone, 60 + 15 = 75,
// and the first keeps its 50.
TEST(ColumnDrag, TheRightBorderWidensTheLastPixelColumn)
{
    Drag d("<table><tr><td width=\"50\">a</td><td width=\"60\">b</td></tr></table>");
    const TzpTableNode &table = *d.Table;
    // The middle of the table's right border, counted inwards from its last pixel past any margin.
    // The columns need 50 + 60 + 12 = 122 pixels with spacing and frames; the frame of 1 pixel
    // halves to 0 in whole numbers.
    const int32_t right = table.AbsoluteLeft() + table.Width - 1 - table.Margin.Right - table.BorderWidth.Right / 2;
    d.DragFromTo(right, {right + 15});
    EXPECT_EQ(d.F.Body(), "<table><tr><td width=\"50\">a</td><td width=\"75\">b</td></tr></table>");
}

TEST(ColumnDrag, AClickBesideTheBorderPlacesTheCaret)
{
    Drag d("<table><tr><td width=\"100\">ab</td><td width=\"100\">b</td></tr></table>");
    const TRect a = d.Cells[0]->GetAbsoluteRect();
    // InsetLeft leads from the cell's edge to its text. Nine pixels further is one pixel into "b",
    // which covers 8 to 16, and so nearer to its left side: the caret goes between the letters.
    // The unchanged widths show that no drag began.
    d.F.Edit->MouseDown(a.Left + d.Cells[0]->InsetLeft + 9, d.MiddleY(), false, 1);
    d.F.Edit->MouseUp(0, 0);
    EXPECT_EQ(d.F.CaretBody(), "<table><tr><td width=\"100\">a|b</td><td width=\"100\">b</td></tr></table>");
}

} // namespace

namespace {

// Where every line stands: the layout after an edit must be the one a fresh load gives.
std::vector<TRect> lineRects(TzpHTMLEditBase &edit)
{
    // Rectangles are copied out by value, so they outlive the nodes, which the next load replaces.
    std::vector<TRect> rects;
    for (TzpTextNode *line : edit.TextNodes())
        rects.push_back(line->GetAbsoluteRect());
    return rects;
}

TEST(TableLayout, EditsInsideATableLayOutAsAFreshLoad)
{
    // Each edit starts with the caret after "a" in a fresh editor. The three Tabs pass "b" and "c"
    // and end in "d", so they add no row and the lines must stay where they were.
    const std::vector<std::function<void(TzpHTMLEditBase &)>> edits{
        [](TzpHTMLEditBase &e) { e.InsertRowBelow(); },
        [](TzpHTMLEditBase &e) { e.InsertColumnRight(); },
        [](TzpHTMLEditBase &e) { e.DeleteColumn(); },
        [](TzpHTMLEditBase &e) { e.KeyDown(zpKey::Tab, 0); e.KeyDown(zpKey::Tab, 0); e.KeyDown(zpKey::Tab, 0); },
        [](TzpHTMLEditBase &e) { e.InsertTextAtCaret("some longer text that wraps in its cell"); },
        [](TzpHTMLEditBase &e) { e.KeyDown(zpKey::Back, 0); },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        EditorFixture f;
        f.LoadWithCaret("<p>before</p><table>" ROW2("a|", "b") ROW2("c", "d") "</table><p>after</p>");
        edits[i](*f.Edit);
        const QString html = f.CaretBody();
        // Must be taken before the load below, which replaces the edited document in the same
        // editor.
        const std::vector<TRect> edited = lineRects(*f.Edit);
        f.LoadWithCaret(html);
        const std::vector<TRect> fresh = lineRects(*f.Edit);
        // Stops the test when the line counts differ, since the loop uses one index for both
        // lists.
        ASSERT_EQ(edited.size(), fresh.size()) << i;
        for (size_t j = 0; j < fresh.size(); ++j) {
            EXPECT_EQ(edited[j].Left, fresh[j].Left) << i << " line " << j;
            EXPECT_EQ(edited[j].Top, fresh[j].Top) << i << " line " << j;
            EXPECT_EQ(edited[j].Right, fresh[j].Right) << i << " line " << j;
        }
    }
}

} // namespace
