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

// "left,top,width:text" of every line, text trimmed.
QStringList Lines(TzpHTMLEditBase &edit)
{
    QStringList lines;
    for (TzpTextNode *node : edit.TextNodes())
        lines << QStringLiteral("%1,%2,%3:%4")
                     .arg(node->AbsoluteLeft())
                     .arg(node->AbsoluteTop())
                     .arg(node->Width)
                     .arg(node->LineChunk->GetText().trimmed());
    return lines;
}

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
    [](const auto &info) {
        std::string name = info.param.Name;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(TableRows, EveryCellIsAsTallAsTheTallest)
{
    EditorFixture f(400, 300);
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
