// Layout on the fixed-metric canvas: a 12 pt character is 8 pixels wide and a line 16 pixels
// high, so every line break and position below follows from the style sheet's margins.
#include "tests/htmledit/editor/TestHost.h"

#include "htmledit/zpNodes.h"
#include "tests/htmldoc/PrintQString.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The x of every character box of the first line.
QList<int> BoxXs(TzpHTMLEditBase &edit, int line = 0)
{
    QList<int> xs;
    TzpTextNode *node = edit.TextNodes().at(size_t(line));
    for (int i = 0; i < node->Boxes.TextCount; ++i)
        xs << node->Boxes.TextBox(i)->X;
    return xs;
}

struct LayoutCase {
    const char *Name;
    int Width; // of the window; the content is 20 pixels narrower
    const char *Html;
    QStringList Expected;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, LinesStandWhereTheStyleSheetPutsThem)
{
    const LayoutCase &c = GetParam();
    EditorFixture f(c.Width, 300);
    // The document's own layout: the editor's frames round borderless tables (which take room)
    // are checked in table_layout_test.
    f.Edit->Tables.VirtualBorders->Enabled = false;
    f.Load(QString::fromUtf8(c.Html));
    EXPECT_EQ(Lines(*f.Edit, true), c.Expected) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Golden, Layout,
    ::testing::Values(
        LayoutCase{"paragraph", 400, "<p>Hello world</p>", {"10,10,380,16:Hello world"}},
        // 100 pixels hold 12 characters: "aaaa bbbb cccc" would need 112.
        LayoutCase{"words wrap", 120, "<p>aaaa bbbb cccc dddd</p>",
                   {"10,10,100,16:aaaa bbbb", "10,26,100,16:cccc dddd"}},
        LayoutCase{"a word wider than the line is broken", 120, "<p>xxxxxxxxxxxxxxx</p>",
                   {"10,10,100,16:xxxxxxxxxxxx", "10,26,100,16:xxx"}},
        LayoutCase{"a long word that does not fit the rest goes down whole", 120,
                   "<p>ab xxxxxxxxxxx</p>", {"10,10,100,16:ab", "10,26,100,16:xxxxxxxxxxx"}},
        LayoutCase{"br ends a line", 400, "<p>a<br />b</p>",
                   {"10,10,380,16:a", "10,26,380,16:b"}},
        LayoutCase{"an empty line of br only", 400, "<p>a<br /><br />b</p>",
                   {"10,10,380,16:a", "10,26,380,16:", "10,42,380,16:b"}},
        // Paragraphs keep 10 pixels below; a heading has no margin below.
        LayoutCase{"paragraphs", 400, "<p>one</p><p>two</p>",
                   {"10,10,380,16:one", "10,36,380,16:two"}},
        LayoutCase{"heading", 400, "<h1>Big</h1><p>small</p>",
                   {"20,25,360,32:Big", "10,67,380,16:small"}},
        // Lists stand 33 pixels in; a nested list another 33.
        LayoutCase{"lists in lists", 400, "<ul><li>one<ul><li>inner</li></ul></li><li>two</li></ul>",
                   {"43,10,347,16:one", "76,26,314,16:inner", "43,42,347,16:two"}},
        // A block with nothing in it has no line and is as high as its margins.
        LayoutCase{"empty paragraph", 400, "<p></p><p>x</p>", {"10,20,380,16:x"}},
        // Tables: 2 pixels of spacing round the cells and between the rows (the table's paddings
        // are the spacing). One column without a width shares the 372 pixels of the 376-pixel row
        // evenly; percentages count from the room the columns share (374 of a two-column row).
        LayoutCase{"table columns", 400,
                   "<table><tr><td width=\"100\">a</td><td width=\"50%\">b</td><td>c</td></tr></table>",
                   {"12,12,124,16:a", "138,12,124,16:b", "264,12,124,16:c"}},
        LayoutCase{"percent columns fill the table", 400,
                   "<table><tr><td width=\"25%\">a</td><td width=\"75%\">b</td></tr></table>",
                   {"12,12,94,16:a", "108,12,280,16:b"}},
        // Rows and cells take no margins of their own: only the spacing stands between them.
        LayoutCase{"table rows", 400, "<table><tr><td>a</td></tr><tr><td>b</td></tr></table>",
                   {"12,12,376,16:a", "12,30,376,16:b"}},
        // Hebrew stays in the order it was written.
        LayoutCase{"right-to-left text", 400, "<p>\u05D0\u05D1 \u05D2</p>",
                   {"10,10,380,16:\u05D0\u05D1 \u05D2"}}),
    CaseName());

TEST(LayoutAlignment, CentreRightAndJustify)
{
    EditorFixture f(120, 300);
    // 100 pixels, "ab" 16: centred at 42 (the odd pixel on the right), right at 84.
    f.Load("<p style=\"text-align: center\">ab</p>");
    EXPECT_EQ(BoxXs(*f.Edit), (QList<int>{42, 50}));
    f.Load("<p style=\"text-align: right\">ab</p>");
    EXPECT_EQ(BoxXs(*f.Edit), (QList<int>{84, 92}));
    f.Load("<p style=\"text-align: center\">abc</p>");
    EXPECT_EQ(BoxXs(*f.Edit).first(), 38);
    // Justified: the first line spreads its words to both edges, the last one does not.
    f.Load("<p style=\"text-align: justify\">aa bb cc dd ee ff gg</p>");
    ASSERT_EQ(f.Edit->TextNodes().size(), 2u);
    const QList<int> first = BoxXs(*f.Edit, 0);
    EXPECT_EQ(first.first(), 0);
    EXPECT_EQ(first.last() + 8, 100);
    const QList<int> last = BoxXs(*f.Edit, 1);
    EXPECT_EQ(last, (QList<int>{0, 8, 24, 32, 48, 56}));
}

TEST(LayoutAlignment, CharactersShareOneBaseline)
{
    EditorFixture f(400, 300);
    f.Load("<p>a<span style=\"font-size: 24pt\">B</span>c</p>");
    TzpTextNode *line = f.Edit->TextNodes().front();
    ASSERT_EQ(line->Boxes.TextCount, 3);
    const TzpLineBox *small = line->Boxes.TextBox(0);
    const TzpLineBox *big = line->Boxes.TextBox(1);
    EXPECT_EQ(line->Height, 32);
    EXPECT_EQ(small->Y + small->Height - small->Descent, big->Y + big->Height - big->Descent);
}

// Documents that used to make a layout pass run on: each must lay out and come back whole.
TEST(LayoutBounds, HostileDocumentsEnd)
{
    const char *cases[] = {
        "<ul><li>a</li></li></li></ul>",
        "<p>" "</li></ul></ol>" "x</p>",
        "<table><tr></tr></table>",
        "<table><tr><td>a</td><td>b</td><td>c</td></tr><tr><td>1</td><td>2</td><td>3</td><td>4</td><td>5</td></tr></table>",
        "<table width=\"0\"><tr><td width=\"400%\">x</td></tr></table>",
        "<div><div><div><div><div><div><div><div><p>deep</p></div></div></div></div></div></div></div></div>",
        "<p>\u4E2D\u6587\u4E2D\u6587\u4E2D\u6587\u4E2D\u6587\u4E2D\u6587\u4E2D\u6587\u4E2D\u6587\u4E2D\u6587</p>",
    };
    for (const char *html : cases) {
        // Laid out as they stand: the loader's syntax check would refuse some of them.
        EditorFixture f(60, 200);
        f.Edit->RebuildLayout(true, false, f.Edit->ParseFragment(QString::fromUtf8(html)));
        // Every character has found a line.
        const QString text = f.Edit->GetPlainText();
        const QString characters = QString::fromUtf8(html).remove(QRegularExpression("<[^>]*>"));
        for (QChar c : characters)
            EXPECT_TRUE(text.contains(c)) << html;
    }
}

TEST(LayoutBounds, AWindowNarrowerThanOneCharacter)
{
    EditorFixture f(25, 100); // 5 pixels of content
    f.Load("<p>ab cd</p>");
    // Each character stands alone on its line.
    EXPECT_EQ(f.Edit->TextNodes().size(), 4u);
    EXPECT_EQ(f.Body(), "<p>ab cd</p>");
}

TEST(LayoutBody, MemoStyleFillsTheClientAreaAndPageStyleIsCentred)
{
    EditorFixture f(400, 300);
    f.Load("<p>x</p>");
    TzpBodyNode *root = f.Edit->GetRootWindow();
    EXPECT_EQ((std::vector<int>{root->Left, root->Top, root->Width, root->Height}),
              (std::vector<int>{0, 0, 400, 300}));
    f.Edit->SetMemoStyle(false);
    root = f.Edit->GetRootWindow();
    // 500 wide, 90 % of 300 high, centred.
    EXPECT_EQ((std::vector<int>{root->Left, root->Top, root->Width, root->Height}),
              (std::vector<int>{-50, 15, 500, 270}));
    f.Edit->SetDocumentWidth(50); // ignored
    EXPECT_EQ(f.Edit->DocumentWidth, 500);
    f.Edit->SetDocumentWidth(300);
    root = f.Edit->GetRootWindow();
    EXPECT_EQ(root->Left, 50);
}

} // namespace

namespace {

// Typing lays out only the caret's block; what it gives must be what a whole layout gives.
TEST(LayoutTyping, TheCaretsBlockAloneGivesTheWholeLayout)
{
    EditorFixture f(120, 300);
    f.LoadWithCaret("<p>one</p><ul><li>it|em</li></ul><p>last</p><table><tr><td>c</td></tr></table>");
    for (const char *text : {"x", " more words here", " and more to wrap", "\u4E2D"}) {
        f.Edit->InsertTextAtCaret(QString::fromUtf8(text));
        const QStringList typed = Lines(*f.Edit, true);
        const int32_t height = f.Edit->GetRootWindow()->Height;
        f.Edit->RebuildLayout(true, false, nullptr);
        EXPECT_EQ(typed, Lines(*f.Edit, true)) << text;
        EXPECT_EQ(height, f.Edit->GetRootWindow()->Height) << text;
    }
}

} // namespace

namespace {

// A font size out of all measure keeps the line's sums within what they can hold.
TEST(LayoutBounds, AFontSizeOutOfAllMeasure)
{
    EditorFixture f(400, 300);
    f.Load("<p style=\"font-size: 99999999999999999999pt\">ab</p><p>c</p>");
    const std::vector<TzpTextNode *> lines = f.Edit->TextNodes();
    ASSERT_GE(lines.size(), 2u);
    for (TzpTextNode *line : lines) {
        EXPECT_GE(line->Height, 1);
        EXPECT_LE(line->Height, 10000);
    }
    EXPECT_EQ(f.Body(), "<p style=\"font-size: 99999999999999999999pt\">ab</p><p>c</p>");
}

} // namespace
