// Table layout on the fixed-metric canvas (a character 8 pixels wide, a line 16 high; the page's
// content starts at (10, 10) and is 380 pixels wide in a 400-pixel window; the style sheet gives
// a table 10 pixels of margin below, within its height): the spacing round
// cells and rows, the table's width from its attribute or its pixel columns, the column spans,
// the passes that widen a column round a nested table too wide for its cell, and rows whose
// cells are all as tall as the tallest.
#include "tests/htmledit/editor/TestHost.h"

#include "htmledit/zpNodes.h"
#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// "left,top,width,height" of every table, outermost first.
QStringList Tables(TzpHTMLEditBase &edit)
{
    QStringList tables;
    std::function<void(TzpWindow *)> walk = [&](TzpWindow *w) {
        if (dynamic_cast<TzpTableNode *>(w))
            tables << QStringLiteral("%1,%2,%3,%4").arg(w->AbsoluteLeft()).arg(w->AbsoluteTop()).arg(w->Width).arg(w->Height);
        for (TzpWindow *child : w->Children.Items())
            walk(child);
    };
    walk(edit.GetRootWindow());
    return tables;
}

struct TableCase {
    const char *Name;
    const char *Html;
    QStringList Tables;
    QStringList Lines;
};

class TableLayoutCases : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableLayoutCases, CellsStandInTheirColumnSpans)
{
    const TableCase &c = GetParam();
    EditorFixture f(400, 300);
    // The document's own layout: without the editor's frames round borderless tables and cells.
    f.Edit->Tables.VirtualBorders->Enabled = false;
    f.Load(QString::fromUtf8(c.Html));
    EXPECT_EQ(Tables(*f.Edit), c.Tables) << c.Name;
    EXPECT_EQ(Lines(*f.Edit), c.Lines) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TableLayoutCases,
    ::testing::Values(
        // Without cellspacing the spacing is 2: round the cells and between the rows.
        TableCase{"default spacing", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>",
                  {"10,10,380,48"},
                  {"12,12,187:a", "201,12,187:b", "12,30,187:c", "201,30,187:d"}},
        // A spacing of 0 puts the cells edge to edge, and the table has no paddings.
        TableCase{"no spacing",
                  "<table cellspacing=\"0\"><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>",
                  {"10,10,380,42"},
                  {"10,10,190:a", "200,10,190:b", "10,26,190:c", "200,26,190:d"}},
        TableCase{"a percentage of the content line", "<table width=\"50%\"><tr><td>a</td></tr></table>",
                  {"10,10,190,30"}, {"12,12,186:a"}},
        TableCase{"a width in pixels", "<table width=\"200\"><tr><td>a</td></tr></table>",
                  {"10,10,200,30"}, {"12,12,196:a"}},
        // Pixel columns: 100 + 200, 2 spacings per column and one more, 2 pixels per column; the
        // 4 pixels left over in the row go to the columns evenly.
        TableCase{"pixel columns", "<table><tr><td width=\"100\">a</td><td width=\"200\">b</td></tr></table>",
                  {"10,10,310,30"}, {"12,12,102:a", "116,12,202:b"}},
        // A column without a width makes every column equal; the last one takes what is left.
        TableCase{"a free column", "<table><tr><td width=\"100\">a</td><td>b</td><td>c</td></tr></table>",
                  {"10,10,380,30"}, {"12,12,124:a", "138,12,124:b", "264,12,124:c"}},
        // Cells beyond the first row's columns stand to the right, as wide as an even share.
        TableCase{"more cells than the first row", "<table><tr><td>a</td></tr><tr><td>b</td><td>c</td></tr></table>",
                  {"10,10,380,48"}, {"12,12,376:a", "12,30,376:b", "390,30,376:c"}},
        // The nested table (106 pixels) does not fit its 52-pixel column: the second pass makes
        // the column 54 pixels wider and shifts the column to its right; the outer table grows
        // by as much.
        TableCase{"a nested table wider than its cell",
                  "<table><tr><td width=\"50\"><table><tr><td width=\"100\">n</td></tr></table></td>"
                  "<td width=\"50\">b</td></tr></table>",
                  {"10,10,164,44", "12,12,106,30"}, {"14,14,102:n", "120,12,52:b"}}),
    CaseName());

TEST(TableRows, EveryCellIsAsTallAsTheTallest)
{
    EditorFixture f(400, 300);
    f.Edit->Tables.VirtualBorders->Enabled = false;
    f.Load("<table><tr><td>a<br />a<br />a</td><td>b</td><td>c<br />c</td></tr></table><p>after</p>");
    TzpTableNode *table = nullptr;
    for (TzpWindow *child : f.Edit->GetRootWindow()->Children.Items())
        if (!table)
            table = dynamic_cast<TzpTableNode *>(child);
    ASSERT_NE(table, nullptr);
    TzpWindow *row = table->ChildAt(0);
    ASSERT_EQ(row->ChildCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(row->ChildAt(i)->Height, 48) << i;
    EXPECT_EQ(row->Height, 48);
    EXPECT_EQ(table->Height, 2 + 48 + 2 + 10);
}

// Typing in the nested table and undoing it lays the document out as a fresh load does: the
// passes run again whenever the table is laid out.
TEST(TableRows, EditsInANestedTableKeepTheWidenedColumn)
{
    EditorFixture f(400, 300);
    const QString html = "<table><tr><td width=\"50\"><table><tr><td width=\"100\">n|</td></tr></table></td>"
                         "<td width=\"50\">b</td></tr></table><p>after</p>";
    f.LoadWithCaret(html);
    const QStringList loaded = Lines(*f.Edit);
    f.Edit->InsertTextAtCaret("xxxxxxxxxxxxxxx");
    const QString typed = f.CaretBody();
    EXPECT_EQ(typed, QString(html).replace("n|", "nxxxxxxxxxxxxxxx|"));
    const QStringList typedLines = Lines(*f.Edit);
    f.Edit->Undo();
    EXPECT_EQ(f.Body(), QString(html).remove('|'));
    EXPECT_EQ(Lines(*f.Edit), loaded);
    f.LoadWithCaret(typed);
    EXPECT_EQ(Lines(*f.Edit), typedLines);
}

} // namespace

namespace {

// "left,top,right,bottom" border widths of every cell, in document order.
QStringList CellBorders(TzpHTMLEditBase &edit)
{
    QStringList cells;
    std::function<void(TzpWindow *)> walk = [&](TzpWindow *w) {
        if (auto *cell = dynamic_cast<TzpTableCellNode *>(w))
            cells << QStringLiteral("%1,%2,%3,%4")
                         .arg(cell->BorderWidth.Left)
                         .arg(cell->BorderWidth.Top)
                         .arg(cell->BorderWidth.Right)
                         .arg(cell->BorderWidth.Bottom);
        for (TzpWindow *child : w->Children.Items())
            walk(child);
    };
    walk(edit.GetRootWindow());
    return cells;
}

const char *const framedCells =
    "<table cellspacing=\"0\" style=\"border-collapse: %1\">"
    "<tr><td style=\"border: 1px solid black\">a</td><td style=\"border: 1px solid black\">b</td></tr>"
    "<tr><td style=\"border: 1px solid black\">c</td><td style=\"border: 1px solid black\">d</td></tr></table>";

} // namespace

TEST(TableBorders, CollapsedCellsDrawEachInnerBorderOnce)
{
    EditorFixture f(400, 300);
    f.Load(QString::fromLatin1(framedCells).arg(QStringLiteral("separate")));
    EXPECT_EQ(CellBorders(*f.Edit), QStringList({"1,1,1,1", "1,1,1,1", "1,1,1,1", "1,1,1,1"}));

    // Only bottom and right borders stay, and none along the table's right and bottom edges.
    f.Load(QString::fromLatin1(framedCells).arg(QStringLiteral("collapse")));
    EXPECT_EQ(CellBorders(*f.Edit), QStringList({"0,0,1,1", "0,0,0,1", "0,0,1,0", "0,0,0,0"}));

    // A cell laid out again alone keeps what it knew of its place in the table.
    f.LoadWithCaret(QString::fromLatin1(framedCells).arg(QStringLiteral("collapse")).replace("d</td>", "d|</td>"));
    f.Edit->InsertTextAtCaret(QStringLiteral("x"));
    EXPECT_EQ(CellBorders(*f.Edit), QStringList({"0,0,1,1", "0,0,0,1", "0,0,1,0", "0,0,0,0"}));
}

TEST(TableBorders, CellPaddingCountsOnlyWhereTheCellStyleSaysNothing)
{
    const QString html = "<table cellspacing=\"0\" cellpadding=\"4\"><tr><td>a</td></tr></table>";
    {
        // The default style sheet gives cells a padding of their own.
        EditorFixture f(400, 300);
        f.Edit->Tables.VirtualBorders->Enabled = false;
        f.Load(html);
        EXPECT_EQ(Lines(*f.Edit), QStringList({"10,10,380:a"}));
    }
    EditorFixture f(400, 300);
    f.Edit->Tables.VirtualBorders->Enabled = false;
    TzpStyle *cellStyle =
        f.Edit->StyleSheet->GetStyle(f.Edit->StyleSheet->IndexOfStyle(TzpStyleSheet::SelectorKey("td", false)));
    ASSERT_NE(cellStyle, nullptr);
    for (int32_t id : {zpCss::Padding, zpCss::PaddingLeft, zpCss::PaddingTop, zpCss::PaddingRight, zpCss::PaddingBottom})
        cellStyle->Attributes.DeleteAttribute(id);
    f.Load(html);
    EXPECT_EQ(Lines(*f.Edit), QStringList({"14,14,372:a"}));
}

namespace {

// The editor's frames round tables and cells without borders of their own (on by default): a
// pixel on each side that has no border, taking room as a border does.
class VirtualBorderCases : public ::testing::TestWithParam<TableCase> {};

TEST_P(VirtualBorderCases, FramesTakeRoom)
{
    const TableCase &c = GetParam();
    EditorFixture f(400, 300);
    ASSERT_TRUE(f.Edit->Tables.VirtualBorders->Enabled);
    f.Load(QString::fromUtf8(c.Html));
    EXPECT_EQ(Tables(*f.Edit), c.Tables) << c.Name;
    EXPECT_EQ(Lines(*f.Edit), c.Lines) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, VirtualBorderCases,
    ::testing::Values(
        // Pixel columns 100 and 200 with spacing 2: 310 pixels without frames, 2 more for the
        // table's own frame; each cell's frame stands inside its column, whose 2 pixels of room
        // beyond the width it takes, so the text is exactly as wide as the column asks.
        TableCase{"pixel columns", "<table><tr><td width=\"100\">a</td><td width=\"200\">b</td></tr></table>",
                  {"10,10,312,34"}, {"14,14,100:a", "118,14,200:b"}},
        // Frame 1, spacing 2, frame 1: the text starts 4 pixels in; rows are 18 high.
        TableCase{"default spacing", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>",
                  {"10,10,380,54"},
                  {"14,14,184:a", "202,14,184:b", "14,34,184:c", "202,34,184:d"}},
        TableCase{"no spacing",
                  "<table cellspacing=\"0\"><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>",
                  {"10,10,380,48"},
                  {"12,12,187:a", "201,12,187:b", "12,30,187:c", "201,30,187:d"}},
        TableCase{"a width in pixels", "<table width=\"200\"><tr><td>a</td></tr></table>",
                  {"10,10,200,34"}, {"14,14,192:a"}},
        // Borders of the document's own on every side: no frame, the same layout as without
        // frames.
        TableCase{"own borders", "<table style=\"border: 2px solid red\"><tr><td style=\"border: 1px solid black\">a</td></tr></table>",
                  {"10,10,380,36"}, {"15,15,370:a"}},
        // A cell with a border on one side only: the frame takes the other three.
        TableCase{"a border on one side", "<table><tr><td style=\"border-bottom: 3px solid red\">a</td></tr></table>",
                  {"10,10,380,36"}, {"14,14,372:a"}},
        // The passes round a nested table too wide for its cell still end, frames and all: the
        // nested table takes 108 pixels, its 52-pixel column (50 inside the frames) grows by 58.
        TableCase{"a nested table wider than its cell",
                  "<table><tr><td width=\"50\"><table><tr><td width=\"100\">n</td></tr></table></td>"
                  "<td width=\"50\">b</td></tr></table>",
                  {"10,10,170,52", "14,14,108,34"}, {"18,18,100:n", "126,14,50:b"}}),
    CaseName());

// Collapsed borders with frames: each cell gets its frame first, then keeps only its bottom and
// right sides as with borders of its own, so no line between two cells is drawn twice.
TEST(VirtualBorders, CollapsedCellsKeepOneFrameBetweenThem)
{
    EditorFixture f(400, 300);
    f.Load("<table cellspacing=\"0\" style=\"border-collapse: collapse\">"
           "<tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>");
    EXPECT_EQ(CellBorders(*f.Edit), QStringList({"0,0,1,1", "0,0,0,1", "0,0,1,0", "0,0,0,0"}));
}

// Switching the frames off and laying out again gives the document's own layout back, also for
// a table laid out again in place by an edit.
TEST(VirtualBorders, OffAgainAfterALayout)
{
    const QString html = "<table><tr><td width=\"100\">a|</td><td width=\"200\">b</td></tr></table>";
    EditorFixture f(400, 300);
    f.LoadWithCaret(html);
    f.Edit->Tables.VirtualBorders->Enabled = false;
    f.Edit->InsertTextAtCaret(QStringLiteral("x"));
    f.Edit->RebuildLayout(true, false, nullptr);
    EXPECT_EQ(Tables(*f.Edit), QStringList({"10,10,310,30"}));
    EXPECT_EQ(Lines(*f.Edit), QStringList({"12,12,102:ax", "116,12,202:b"}));
}

} // namespace
