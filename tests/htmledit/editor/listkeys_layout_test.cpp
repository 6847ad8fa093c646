// Enter, Backspace and Delete around lists lay out only the caret's top block and the blocks
// beside it: after every key the layout must be the one a fresh load of the same HTML gives,
// and the blocks further away must be the same windows as before (not laid out again).
#include "tests/htmledit/editor/TestHost.h"

#include "htmledit/zpNodes.h"
#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zpKey;

// Every node of the tree, depth first: its absolute rectangle and, for a line, its text.
QStringList Layout(TzpHTMLEditBase &edit)
{
    QStringList out;
    std::function<void(TzpWindow *, int)> walk = [&](TzpWindow *w, int depth) {
        QString entry = QStringLiteral("%1%2,%3,%4,%5")
                            .arg(QString(depth, u' '))
                            .arg(w->AbsoluteLeft())
                            .arg(w->AbsoluteTop())
                            .arg(w->Width)
                            .arg(w->Height);
        if (auto *line = dynamic_cast<TzpTextNode *>(w))
            entry += u':' + line->LineChunk->GetText();
        out << entry;
        for (TzpWindow *child : w->Children.Items())
            walk(child, depth + 1);
    };
    walk(edit.GetRootWindow(), 0);
    return out;
}

struct KeysCase {
    const char *Name;
    const char *Before; // "|" marks the caret
    std::vector<uint8_t> Keys;
    const char *After;
    bool WholeDocument = false; // the key takes the path that lays out the whole document
};

class ListKeysLayout : public ::testing::TestWithParam<KeysCase> {};

TEST_P(ListKeysLayout, SameAsAFreshLoad)
{
    const KeysCase &c = GetParam();
    EditorFixture f(300, 400);
    // Two paragraphs ahead of the case's own content: the first lies beyond the blocks a key
    // lays out again, and must stay the same window.
    f.LoadWithCaret(QStringLiteral("<p>top of the page</p><p>x</p>") + QString::fromUtf8(c.Before));
    const int32_t firstId = f.Edit->GetRootWindow()->ChildAt(0)->WindowId;
    for (uint8_t key : c.Keys) {
        f.Edit->KeyDown(key, 0);
        const QString html = f.CaretBody();
        EditorFixture fresh(300, 400);
        fresh.LoadWithCaret(html);
        ASSERT_EQ(fresh.CaretBody(), html);
        EXPECT_EQ(Layout(*f.Edit), Layout(*fresh.Edit)) << "after key " << int(key) << ": " << html.toStdString();
        if (!c.WholeDocument) {
            EXPECT_EQ(f.Edit->GetRootWindow()->ChildAt(0)->WindowId, firstId) << "the first block was laid out again";
        }
    }
    EXPECT_EQ(f.CaretBody(), QStringLiteral("<p>top of the page</p><p>x</p>") + QString::fromUtf8(c.After));
    // And back: every step undone gives the loaded document.
    for (size_t i = 0; i < c.Keys.size(); ++i)
        f.Edit->Undo();
    EXPECT_EQ(f.CaretBody(), QStringLiteral("<p>top of the page</p><p>x</p>") + QString::fromUtf8(c.Before));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ListKeysLayout,
    ::testing::Values(
        // Enter at the end of an item, Enter in the new empty item (the list ends), Backspace
        // (the paragraph joins the item again), with blocks of every kind below.
        KeysCase{"enter enter backspace at the end of a list",
                 "<ul><li>one</li><li>two|</li></ul><p>after the list, long enough to wrap over two lines</p>"
                 "<table><tr><td>c</td><td>d</td></tr></table><p>end</p>",
                 {Return, Return, Back},
                 "<ul><li>one</li><li>two|</li></ul><p>after the list, long enough to wrap over two lines</p>"
                 "<table><tr><td>c</td><td>d</td></tr></table><p>end</p>"},
        KeysCase{"an empty middle item splits the list", "<ul><li>a</li><li>|</li><li>b</li></ul><p>z</p>",
                 {Return}, "<ul><li>a</li></ul><p>|</p><ul><li>b</li></ul><p>z</p>"},
        KeysCase{"the only item of the last block", "<ul><li>only|</li></ul>", {Return, Return},
                 "<ul><li>only</li></ul><p>|</p>"},
        KeysCase{"a top-level item with nested items becomes a paragraph",
                 "<ul><li>|a<ul><li>b</li><li>c</li></ul></li><li>d</li></ul><p>z</p>", {Back},
                 "<p>|a</p><ul><li>b</li><li>c</li><li>d</li></ul><p>z</p>"},
        KeysCase{"a paragraph in an item loses its tags", "<ul><li><p>|x</p></li></ul><p>z</p>", {Back},
                 "<ul><li>|x</li></ul><p>z</p>"},
        KeysCase{"delete joins the next item", "<ul><li>a|</li><li>b</li></ul><p>z</p>", {Delete},
                 "<ul><li>a|b</li></ul><p>z</p>"},
        KeysCase{"delete joins the paragraph after the list", "<ul><li>a|</li></ul><p>b</p><p>z</p>", {Delete},
                 "<ul><li>a|b</li></ul><p>z</p>"},
        KeysCase{"backspace joins the last item of the list before",
                 "<ol><li>a<ul><li>b</li></ul></li></ol><p>|c</p><p>z</p>", {Back},
                 "<ol><li>a<ul><li>b|c</li></ul></li></ol><p>z</p>"},
        // The table before stops the join: nothing changes (the plain deletion's path).
        KeysCase{"a table before is never joined", "<table><tr><td>t</td></tr></table><p>|c</p>", {Back},
                 "<table><tr><td>t</td></tr></table><p>|c</p>", true},
        KeysCase{"a heading's end makes a paragraph", "<h2>Title|</h2><p>z</p>", {Return},
                 "<h2>Title</h2><p>|</p><p>z</p>"},
        KeysCase{"a split in the middle of a paragraph", "<p>ab|cd</p><ul><li>z</li></ul>", {Return},
                 "<p>ab</p><p>|cd</p><ul><li>z</li></ul>"}),
    CaseName());

// With floated pictures on the page the keys lay the whole document out, as before.
TEST(ListKeysLayoutFloats, AFloatOnThePageLaysOutTheWholeDocument)
{
    EditorFixture f(300, 400);
    f.LoadWithCaret("<p><img src=\"x.png\" width=\"20\" height=\"40\" style=\"float: left\" />top</p>"
                    "<ul><li>one|</li></ul><p>after</p>");
    ASSERT_TRUE(f.Edit->GetRootWindow()->FloatingWindows);
    ASSERT_GT(f.Edit->GetRootWindow()->FloatingWindows->Count(), 0);
    f.Edit->KeyDown(Return, 0);
    const QString html = f.CaretBody();
    EXPECT_EQ(html.count(QStringLiteral("<li>")), 2);
    EditorFixture fresh(300, 400);
    fresh.LoadWithCaret(html);
    EXPECT_EQ(Layout(*f.Edit), Layout(*fresh.Edit));
}

} // namespace
