// The row and column view of a table, and the column-width list.
#include "ChunkCases.h"

#include "htmldoc/zpGeometry.h"
#include "htmldoc/zpLookupLists.h"

namespace {

// Runs the command on the chunk's first table; the answer, then the dump after the access
// object is gone (the chunk unfocused).
template <class Command>
QString OnTable(TzpDataChunk &c, Command command, TzpStyleSheet *sheet = nullptr)
{
    // Both ends of the table are looked up first, because the access object is built from the
    // opening tag and the end tag that matches it.
    TzpChunkElement *table = c.FindTag(zpTag::Table, zpTagOpening, nullptr, true);
    QString answer;
    {
        // The inner block destroys the access object before the dump below reads the chunk. The
        // last argument, false, leaves the chunk with the caller, which still has to dump it; with
        // true the access object would take ownership and free it.
        TzpTableDataAccess access(&c, table, c.FindMatchingTag(table, nullptr), sheet, false);
        answer = command(access);
    }
    // An empty answer drops the separating space as well, so the expected text of such a row
    // begins directly with the markup.
    return answer.isEmpty() ? D(c) : answer + u' ' + D(c);
}

// The first row's widths: "34%", "120px" or "-" each.
QString Widths(const TzpTableDataAccess &t)
{
    QStringList all;
    // Row 0 is asked for only when the table has a row. No rows, or a first row without cells,
    // gives n = 0 and so an empty string.
    const int n = t.GetRowCount() ? t.GetRow(0)->GetCellCount() : 0;
    for (int i = 0; i < n; ++i) {
        int32_t width;
        uint8_t type;
        t.GetColumnWidth(i, width, type);
        // The stored width is printed only for percent and pixel columns. Any other type gives
        // "-", whatever number came back with it.
        all.append(type == zpColumnPercent ? QString::number(width) + u'%'
                   : type == zpColumnPixels ? QString::number(width) + QStringLiteral("px")
                                            : QStringLiteral("-"));
    }
    return all.join(u'/');
}

// The statements handed to TABLE become the body of a lambda, so each command must return a
// QString itself. It gets the access object by reference: later calls in one command see the edits
// of earlier ones, and the chunk is dumped once, after the last of them.
#define TABLE(...) OP(return OnTable(c, [&](TzpTableDataAccess &t) -> QString { __VA_ARGS__ });)

// The "|" marks the caret, here behind the "a" of row 0, column 0. The x and y around the table
// show that an edit leaves the neighbouring text alone.
const char *kTwoByTwo = "x<table><tr><td>a|</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>y";

} // namespace

// Rows and columns count from 0. A row or cell index one past the end gives a null pointer, and a
// table without the caret reports -1 for both caret coordinates.
TEST(TableAccess, Index)
{
    // In the unclosed-cell case the first cell never gets its own end tag, so only "b" is counted
    // in row 0. The second row has no end tag and is left out, which gives "1 1" although the
    // markup opens two rows.
    RunCases({
        ROW(kTwoByTwo, TABLE(return J({N(t.GetRowCount()), N(t.GetRow(0)->GetCellCount()), N(t.GetCaretRow()),
                                       N(t.GetCaretColumn()), chunktext::DumpElement(t.GetRow(1)->GetLastCell()->CellEnd),
                                       B(t.GetRow(2) == nullptr), B(t.GetRow(0)->GetCell(2) == nullptr)});),
            "2 2 0 0 </td> true true x<table><tr><td>a|</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>y"),
        // A table inside a cell is not indexed; its caret counts for the outer cell.
        ROW("<table><tr><th>a</th><td><table><tr><td>|</td><td></td></tr><tr></tr></table></td></tr></table>",
            TABLE(return J({N(t.GetRowCount()), N(t.GetRow(0)->GetCellCount()), N(t.GetCaretRow()), N(t.GetCaretColumn())});),
            "1 2 0 1 <table><tr><th>a</th><td><table><tr><td>|</td><td></td></tr><tr></tr></table></td></tr></table>"),
        ROW("<table><tr><td>a</td></tr></table>", TABLE(return J({N(t.GetCaretRow()), N(t.GetCaretColumn())});),
            "-1 -1 <table><tr><td>a</td></tr></table>"),
        // Cells or rows without their end are not indexed.
        ROW("<table><tr><td>a<td>b</td></tr><tr><td>c</td></table>", TABLE(return J({N(t.GetRowCount()), N(t.GetRow(0)->GetCellCount())});),
            "1 1 <table><tr><td>a<td>b</td></tr><tr><td>c</td></table>"),
    });
}

TEST(TableAccess, OwnedChunkIsFreedWithTheAccessObject)
{
    auto c = chunktext::Parse("<table><tr><td>a</td></tr></table>");
    // The text starts and ends with the table, so the chunk's first and last elements are its two
    // tags and no search is needed.
    TzpChunkElement *table = c->First;
    // The chunk's pointer is given up only after the construction has succeeded, so it has an
    // owner at each moment. Without the release that follows, both objects would free the same
    // chunk.
    auto access = std::make_unique<TzpTableDataAccess>(c.get(), table, c->Last, nullptr, true);
    c.release(); // the access object owns it now
    EXPECT_EQ(access->GetRowCount(), 1);
    access.reset(); // the leak checker of the sanitizer build sees what is left
}

// InsertRowBelow, InsertRowAbove and DeleteRow work from the caret's row; InsertRowBefore,
// InsertRowAfter and DeleteRowAt take an index. A new row repeats the tags of an existing one with
// their attributes, such as class "k" and width 5, but none of the cell text.
TEST(TableAccess, Rows)
{
    // In the case ending with four rows, InsertRowAbove first makes the table three rows long, so
    // index 2 is then the row with c and d, and InsertRowAfter(2) appends behind it. The only row
    // of a table is not deleted, and DeleteRowAt(7) on a shorter table changes nothing.
    RunCases({
        ROW(kTwoByTwo, TABLE(t.InsertRowBelow(); return J({N(t.GetRowCount()), N(t.GetCaretRow())});),
            "3 0 x<table><tr><td>a|</td><td>b</td></tr><tr><td></td><td></td></tr><tr><td>c</td><td>d</td></tr></table>y"),
        ROW("<table><tr class=\"k\"><td width=\"5\">a</td></tr></table>", TABLE(t.InsertRowBefore(0); return N(t.GetRowCount());),
            "2 <table><tr class=\"k\"><td width=\"5\"></td></tr><tr class=\"k\"><td width=\"5\">a</td></tr></table>"),
        ROW(kTwoByTwo, TABLE(t.InsertRowAbove(); t.InsertRowAfter(2); return N(t.GetRowCount());),
            "4 x<table><tr><td></td><td></td></tr><tr><td>a|</td><td>b</td></tr><tr><td>c</td><td>d</td></tr>"
            "<tr><td></td><td></td></tr></table>y"),
        ROW("<table><tr><td>a|</td></tr></table>", TABLE(t.DeleteRow(); return N(t.GetRowCount());), "1 <table><tr><td>a|</td></tr></table>"),
        // Deleting the caret's last row puts the caret into the first cell of the row before.
        ROW("<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d|</td></tr></table>",
            TABLE(t.DeleteRow(); return J({N(t.GetRowCount()), N(t.GetCaretRow()), N(t.GetCaretColumn())});),
            "1 0 0 <table><tr><td>|a</td><td>b</td></tr></table>"),
        ROW(kTwoByTwo, TABLE(t.DeleteRowAt(0); return N(t.GetCaretRow());), "0 x<table><tr><td>|c</td><td>d</td></tr></table>y"),
        ROW(kTwoByTwo, TABLE(t.DeleteRowAt(1); t.DeleteRowAt(7); return N(t.GetRowCount());),
            "1 x<table><tr><td>a|</td><td>b</td></tr></table>y"),
    });
}

// A column edit runs through the rows one by one and gives each new cell the attributes of a cell
// in the same row, so a colspan is repeated too. The caret stays with its text: after
// InsertColumnLeft it is still behind "a", which is now column 1.
TEST(TableAccess, Columns)
{
    // When the caret's column is deleted, the caret goes to the start of the cell that moves into
    // its place, or of the new last cell if there is none to the right. The only column is kept.
    // InsertColumnAfter(3) on one column and MoveCaretToCell(5, 0) on two rows are out of range
    // and have no effect.
    RunCases({
        ROW(kTwoByTwo, TABLE(t.InsertColumnRight(); return Widths(t);),
            "-/-/- x<table><tr><td>a|</td><td></td><td>b</td></tr><tr><td>c</td><td></td><td>d</td></tr></table>y"),
        ROW(kTwoByTwo, TABLE(t.InsertColumnLeft(); return N(t.GetCaretColumn());),
            "1 x<table><tr><td></td><td>a|</td><td>b</td></tr><tr><td></td><td>c</td><td>d</td></tr></table>y"),
        // A row too short for the column gets the new cell at its end.
        ROW("<table><tr><td>a</td><td>b</td></tr><tr><td colspan=\"2\">c</td></tr></table>",
            TABLE(t.InsertColumnAfter(1); return N(t.GetRow(1)->GetCellCount());),
            "2 <table><tr><td>a</td><td>b</td><td></td></tr><tr><td colspan=\"2\">c</td><td colspan=\"2\"></td></tr></table>"),
        ROW("<table><tr><td>a</td></tr></table>", TABLE(t.InsertColumnAfter(3); return N(t.GetRow(0)->GetCellCount());),
            "1 <table><tr><td>a</td></tr></table>"),
        ROW(kTwoByTwo, TABLE(t.DeleteColumn(); return J({N(t.GetRow(0)->GetCellCount()), N(t.GetCaretColumn())});),
            "1 0 x<table><tr><td>|b</td></tr><tr><td>d</td></tr></table>y"),
        ROW("<table><tr><td>a</td><td>b|</td></tr></table>", TABLE(t.DeleteColumn(); return N(t.GetCaretColumn());),
            "0 <table><tr><td>|a</td></tr></table>"),
        ROW("<table><tr><td>a|</td></tr></table>", TABLE(t.DeleteColumn(); return N(t.GetRow(0)->GetCellCount());),
            "1 <table><tr><td>a|</td></tr></table>"),
        // Rows without the column lose nothing.
        ROW("<table><tr><td>a</td><td>b</td><td>c</td></tr><tr><td>d</td></tr></table>",
            TABLE(t.DeleteColumnAt(2); return N(t.GetRow(0)->GetCellCount());),
            "2 <table><tr><td>a</td><td>b</td></tr><tr><td>d</td></tr></table>"),
        ROW(kTwoByTwo, TABLE(t.MoveCaretToCell(1, 1); return J({N(t.GetCaretRow()), N(t.GetCaretColumn())});),
            "1 1 x<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>|d</td></tr></table>y"),
        ROW(kTwoByTwo, TABLE(t.MoveCaretToCell(5, 0); return N(t.GetCaretColumn());), "0 " /* unchanged */
            "x<table><tr><td>a|</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>y"),
    });
}

TEST(TableAccess, PercentWidthsOfNewColumns)
{
    // Only the first row carries widths. The new cell in the second row therefore gets none, while
    // the first row is shared out anew.
    const char *halves = "<table><tr><td width=\"50%\">a</td><td width=\"50%\">b</td></tr><tr><td>c</td><td>d</td></tr></table>";
    // If the whole row is in percent, the widths are adjusted to make room and still add up to
    // 100: 50/50 becomes 34/32/34, with 32 for the new column wherever it is put. In the row that
    // mixes pixels and percent, the new cell just repeats the 50% of its neighbour and nothing is
    // rebalanced.
    RunCases({
        ROW(halves, TABLE(t.InsertColumnAfter(0); return Widths(t);),
            "34%/32%/34% <table><tr><td width=\"34%\">a</td><td width=\"32%\"></td><td width=\"34%\">b</td></tr>"
            "<tr><td>c</td><td></td><td>d</td></tr></table>"),
        ROW(halves, TABLE(t.InsertColumnBefore(0); return Widths(t);),
            "32%/34%/34% <table><tr><td width=\"32%\"></td><td width=\"34%\">a</td><td width=\"34%\">b</td></tr>"
            "<tr><td></td><td>c</td><td>d</td></tr></table>"),
        ROW("<table><tr><td width=\"100\">a</td><td width=\"50%\">b</td></tr></table>", TABLE(t.InsertColumnAfter(1); return Widths(t);),
            "100px/50%/50% <table><tr><td width=\"100\">a</td><td width=\"50%\">b</td><td width=\"50%\"></td></tr></table>"),
    });
}

// ResizeColumn takes the column, the distance its right border moves in pixels, and the table's
// width in pixels. What one column gains the next one loses, so the sum of the two stays the same.
TEST(TableAccess, ResizingColumns)
{
    const char *halves = "<table><tr><td width=\"50%\">a</td><td width=\"50%\">b</td></tr></table>";
    const char *pixels = "<table><tr><td width=\"100\">a</td><td width=\"200\">b</td></tr></table>";
    // No cell has a width here, so a resize has to give the columns percent widths before it can
    // move a border.
    const char *thirds = "<table><tr><td>a</td><td>b</td><td>c</td></tr></table>";
    // For percent columns the distance becomes a share of the table: 30 of 300 pixels is 10
    // points, so 50/50 turns into 60/40. The thirds end at 44/23/33; without the 10 points that is
    // 34/33/33, a full 100. MovePercentBorder takes points directly, so -20 gives 30/70.
    // NormalizePercentWidths(1) lets column 1 take the rest, 100 - 30 = 70. EqualizePercentWidths
    // leaves the odd point out: 3 x 33 = 99.
    RunCases({
        ROW(halves, TABLE(t.ResizeColumn(0, 30, 300); return Widths(t);),
            "60%/40% <table><tr><td width=\"60%\">a</td><td width=\"40%\">b</td></tr></table>"),
        ROW(pixels, TABLE(t.ResizeColumn(0, 30, 300); return Widths(t);),
            "130px/170px <table><tr><td width=\"130\">a</td><td width=\"170\">b</td></tr></table>"),
        ROW(thirds, TABLE(t.ResizeColumn(0, 30, 300); return Widths(t);),
            "44%/23%/33% <table><tr><td width=\"44%\">a</td><td width=\"23%\">b</td><td width=\"33%\">c</td></tr></table>"),
        // The last column has no next cell: only it changes.
        ROW(pixels, TABLE(t.ResizeColumn(1, 20, 300); return Widths(t);),
            "100px/220px <table><tr><td width=\"100\">a</td><td width=\"220\">b</td></tr></table>"),
        ROW(halves, TABLE(t.ResizeColumn(1, 30, 300); return Widths(t);),
            "50%/50% <table><tr><td width=\"50%\">a</td><td width=\"50%\">b</td></tr></table>"),
        // A table of no width gives no share to move.
        ROW(halves, TABLE(t.ResizeColumn(0, 30, 0); return Widths(t);),
            "50%/50% <table><tr><td width=\"50%\">a</td><td width=\"50%\">b</td></tr></table>"),
        ROW(thirds, TABLE(t.ResizeColumn(0, 30, 0); return Widths(t);), "-/-/- <table><tr><td>a</td><td>b</td><td>c</td></tr></table>"),
        ROW("<table><tr><td width=\"100\">a</td><td>b</td></tr></table>", TABLE(t.ResizeColumn(0, 30, 300); return Widths(t);),
            "100px/- <table><tr><td width=\"100\">a</td><td>b</td></tr></table>"),
        ROW(halves, TABLE(t.MovePercentBorder(0, -20); return Widths(t);),
            "30%/70% <table><tr><td width=\"30%\">a</td><td width=\"70%\">b</td></tr></table>"),
        ROW("<table><tr><td width=\"30%\">a</td><td width=\"30%\">b</td></tr></table>", TABLE(t.NormalizePercentWidths(1); return Widths(t);),
            "30%/70% <table><tr><td width=\"30%\">a</td><td width=\"70%\">b</td></tr></table>"),
        ROW(thirds, TABLE(t.EqualizePercentWidths(); return Widths(t);),
            "33%/33%/33% <table><tr><td width=\"33%\">a</td><td width=\"33%\">b</td><td width=\"33%\">c</td></tr></table>"),
        ROW("<table><tr></tr></table>", TABLE(t.EqualizePercentWidths(); t.ResizeColumn(0, 5, 100); return Widths(t);),
            "<table><tr></tr></table>"),
    });
}

// Where the change goes depends on what already has a width: the table's own attribute if it is
// set, otherwise the last column if the columns are in pixels, otherwise a new percent width on
// the table if no column has one.
TEST(TableAccess, ResizingTheTable)
{
    // The first case computes (200 + 20 - 10) / 400 = 52.5%, so the fourth argument is taken off
    // the new width and the third is the width that percentages refer to. The table without widths
    // gets (150 + 50) / 400 = 50%. Percent columns with a reference width of 0, and columns of
    // mixed types, stay as they are.
    RunCases({
        ROW("<table width=\"50%\"><tr><td>a</td></tr></table>", TABLE(t.ResizeTable(20, 200, 400, 10); return B(t.HasTableWidth());),
            "true <table width=\"52%\"><tr><td>a</td></tr></table>"), // 52.5 rounds to the even 52
        ROW("<table width=\"300\"><tr><td>a</td></tr></table>", TABLE(t.ResizeTable(-20, 300, 400, 0); return QString();),
            "<table width=\"280\"><tr><td>a</td></tr></table>"),
        ROW("<table><tr><td width=\"100\">a</td><td width=\"50\">b</td></tr></table>", TABLE(t.ResizeTable(25, 150, 400, 0);
                                                                                     return B(t.HasTableWidth());),
            "false <table><tr><td width=\"100\">a</td><td width=\"75\">b</td></tr></table>"),
        ROW("<table><tr><td>a</td></tr></table>", TABLE(t.ResizeTable(50, 150, 400, 0); return QString();),
            "<table width=\"50%\"><tr><td>a</td></tr></table>"),
        ROW("<table><tr><td width=\"40%\">a</td></tr></table>", TABLE(t.ResizeTable(50, 150, 0, 0); return QString();),
            "<table><tr><td width=\"40%\">a</td></tr></table>"),
        ROW("<table><tr><td width=\"40%\">a</td><td width=\"9\">b</td></tr></table>", TABLE(t.ResizeTable(50, 150, 400, 0); return QString();),
            "<table><tr><td width=\"40%\">a</td><td width=\"9\">b</td></tr></table>"),
    });
}

TEST(TableAccess, ClassAndInlineStyleOfTheTable)
{
    // Declared before the chunks, so the style sheet outlives the chunks and access objects that
    // use it.
    chunktext::StyleOwner owner;
    auto c = owner.Parse("<table class=\"plain\" style=\"color:red\"><tr><td>a</td></tr></table>");
    QString cls, style;
    {
        // Unlike the cases above, the access object gets a style sheet here, from which the
        // table's styles can be read back.
        TzpTableDataAccess t(c.get(), c->First, c->Last, &owner.sheet, false);
        t.GetClassName(cls);
        t.GetInlineStyle(style);
    }
    EXPECT_EQ(cls, QStringLiteral("plain"));
    // The inline style comes back in the sheet's own form, with a semicolon that the attribute did
    // not have.
    EXPECT_EQ(style, QStringLiteral("color:red;"));
    auto bare = owner.Parse("<table><tr></tr></table>");
    TzpTableDataAccess t(bare.get(), bare->First, bare->Last, &owner.sheet, false);
    // Both strings still hold the values of the first table. The calls must empty them for a table
    // without class and style; leaving the outputs untouched would fail the check below.
    t.GetClassName(cls);
    t.GetInlineStyle(style);
    EXPECT_EQ(cls + style, QString());
}

TEST(ColumnWidthList, Types)
{
    TzpColumnWidthList list;
    // An empty list has no type bits, and both questions about its columns hold because no column
    // contradicts them.
    EXPECT_EQ(list.GetColumnWidthTypes(), 0);
    EXPECT_TRUE(list.AllColumnsOfType(zpColumnPercent));
    EXPECT_TRUE(list.AllColumnsSameType());
    list.AddColumn(100, zpColumnPixels);
    list.AddColumn(0, zpColumnNotSet);
    // The result is a mask with one bit for each type present: 5 = 4 + 1, the bits of pixel
    // columns and of columns without a width.
    EXPECT_EQ(list.GetColumnWidthTypes(), 5);
    EXPECT_FALSE(list.AllColumnsSameType());
    list.AddColumn(30, zpColumnPixels);
    // The sum takes the same kind of mask: 100 + 30 for the pixel columns. Adding the bit of the
    // unset column changes nothing, since its stored width is 0.
    EXPECT_EQ(list.SumWidthsOfTypes(zpColumnTypeBit(zpColumnPixels)), 130);
    EXPECT_EQ(list.SumWidthsOfTypes(zpColumnTypeBit(zpColumnPixels) | zpColumnTypeBit(zpColumnNotSet)), 130);
    list.SetWidth(1, 7);
    EXPECT_EQ(list.GetWidth(1), 7);
    // 3 is none of the known types. The list accepts it here, and the exception comes only when
    // the types are collected.
    list.AddColumn(1, 3);
    try {
        list.GetColumnWidthTypes();
        ADD_FAILURE() << "no exception";
    } catch (const EzpHtmlEditException &e) {
        // The message is compared as a whole, so its wording and spelling count.
        EXPECT_EQ(e.Message, QStringLiteral("TzpColumnWidthList.GetColumnWidthTypes: Unkown column width type"));
    }
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

// Percent widths are scaled by their own sum rather than by 100: 30 of 90 at a total of 300 gives
// 100. Pixel widths share the difference equally: 100 and 50 in 250 gain 50 each, and in 100 they
// lose 25 each. Mixed or unset columns give 0.
TEST(ColumnWidthList, PixelWidths)
{
    // The pixel widths of a case add up to its total, except where they are 0. Two halves of 301
    // are 150.5 each and round to the even 150, so one pixel is missing and column 1 becomes 151.
    // For 20/20/60 in 101 the rounded values 20, 20 and 61 already fit.
    const struct {
        std::vector<std::pair<int32_t, uint8_t>> columns;
        int32_t total;
        const char *expected;
    } cases[] = {
        {{{30, zpColumnPercent}, {30, zpColumnPercent}, {30, zpColumnPercent}}, 300, "100 100 100"},
        // Equal rounding errors: the highest index takes the difference.
        {{{50, zpColumnPercent}, {50, zpColumnPercent}}, 301, "150 151"},
        {{{100, zpColumnPixels}, {50, zpColumnPixels}}, 250, "150 100"},
        {{{100, zpColumnPixels}, {50, zpColumnPixels}}, 100, "75 25"},
        {{{40, zpColumnPercent}, {100, zpColumnPixels}}, 300, "0 0"},
        {{{0, zpColumnNotSet}, {0, zpColumnNotSet}}, 300, "0 0"},
        {{{20, zpColumnPercent}, {20, zpColumnPercent}, {60, zpColumnPercent}}, 101, "20 20 61"},
    };
    for (const auto &k : cases) {
        TzpColumnWidthList list;
        for (const auto &[width, type] : k.columns)
            list.AddColumn(width, type);
        QStringList got;
        for (int i = 0; i < list.GetCount(); ++i)
            got.append(QString::number(list.GetColumnPixelWidth(i, k.total)));
        EXPECT_EQ(got.join(u' '), QString::fromUtf8(k.expected)) << k.total;
        // The index behind the last column gives 0 instead of an error.
        EXPECT_EQ(list.GetColumnPixelWidth(list.GetCount(), k.total), 0);
    }
}

TEST(ColumnWidthList, Placement)
{
    TzpColumnWidthList list;
    list.AddColumn(100, zpColumnPixels);
    list.AddColumn(50, zpColumnPixels);
    int32_t left, width;
    // The widths at a total of 250 are 150 and 100, as in the test above. Column 1 starts behind
    // column 0 and one gap of 4: 150 + 4 = 154.
    list.GetColumnPlacement(1, 4, 250, left, width);
    EXPECT_EQ(left, 154);
    EXPECT_EQ(width, 100);
    list.GetColumnPlacement(0, 4, 250, left, width);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(width, 150);
    // Columns of mixed types have no pixel width; the last one still reaches the table's width.
    TzpColumnWidthList mixed;
    mixed.AddColumn(40, zpColumnPercent);
    mixed.AddColumn(100, zpColumnPixels);
    // Column 0 counts as 0 wide, so column 1 starts after the gap alone, at 4, and gets the
    // remaining 300 - 4 = 296.
    mixed.GetColumnPlacement(1, 4, 300, left, width);
    EXPECT_EQ(left, 4);
    EXPECT_EQ(width, 296);
}

TEST(ColumnWidthList, LoadFromTable)
{
    auto c = chunktext::Parse("x<table><tr><td width=\"40%\">a</td><td>b</td><td width=\"70\">c</td></tr><tr><td>d</td></tr></table>y");
    TzpColumnWidthList list;
    // The list is filled from the first row only; the single cell of the second row does not
    // matter. A cell without a width still takes a place, so list indexes match column indexes.
    list.LoadFromTable(*c);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetWidth(0), 40);
    EXPECT_EQ(list.GetWidthType(0), zpColumnPercent);
    EXPECT_EQ(list.GetWidthType(1), zpColumnNotSet);
    EXPECT_EQ(list.GetWidth(2), 70);
    EXPECT_EQ(list.GetWidthType(2), zpColumnPixels);
    // Reading the widths must leave no trace: the chunk is not focused afterwards and its text,
    // checked next, is the same as before.
    EXPECT_FALSE(c->IsFocused());
    EXPECT_EQ(D(*c), QStringLiteral("x<table><tr><td width=\"40%\">a</td><td>b</td><td width=\"70\">c</td></tr><tr><td>d</td></tr></table>y"));
    // A chunk without a table empties the list, so the three columns loaded before do not survive.
    list.LoadFromTable(*chunktext::Parse("no table"));
    EXPECT_EQ(list.GetCount(), 0);
}
