// Enter and Backspace around lists and the block events they raise, checked on the saved HTML
// ("|" marks the caret), each undone back to the start.
#include "tests/htmledit/editor/TestHost.h"

#include "htmldoc/zpLookupLists.h"
#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// Runs key presses on small documents and compares the saved body, caret mark included, with the
// expected one. A KeyCase row holds the start document, the key with its shift state and the
// result; ListKeys hands the rows to one test body, which loads, presses, undoes and redoes. Three
// tables feed that body, for Enter, Backspace and Delete. A separate test at the end has its own
// small table and checks Enter with one editing option switched off.
struct KeyCase {
    const char *Name;
    const char *Before;
    uint8_t Key;
    TShortCut Shift;
    const char *After;
};

// The fixture holds nothing itself: each row builds its own editor in the test body, so no undo
// step or option passes from row to row.
class ListKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ListKeys, EditAndUndo)
{
    const KeyCase &c = GetParam();
    EditorFixture f;
    f.LoadWithCaret(QString::fromUtf8(c.Before));
    // Read back from the editor instead of taken from the row, so that Undo is measured against
    // the editor's own way of writing the document.
    const QString before = f.CaretBody();
    f.Edit->KeyDown(c.Key, c.Shift);
    EXPECT_EQ(f.CaretBody(), QString::fromUtf8(c.After));
    // An ASSERT, because without an undo step the checks below would prove nothing; the row ends
    // here.
    ASSERT_TRUE(f.Edit->CanUndo());
    f.Edit->Undo();
    // The caret mark is part of both strings, so Undo has to restore the caret as well as the
    // text.
    EXPECT_EQ(f.CaretBody(), before);
    f.Edit->Redo();
    EXPECT_EQ(f.CaretBody(), QString::fromUtf8(c.After));
}

using namespace zpKey;

// An empty item leaves the list, and its neighbours decide what remains: items before it keep a
// list above, items after it a list below, and a side without items gets no list. So a, caret, b
// becomes list a, paragraph, list b. From a nested list one Enter leaves both levels. In a table
// cell the last item leaves the caret directly in the cell, while a middle item gets a paragraph
// between the two lists.
INSTANTIATE_TEST_SUITE_P(
    Enter, ListKeys,
    ::testing::Values(
        KeyCase{"empty last item ends the list", "<ul><li>a</li><li>|</li></ul>", Return, 0,
                "<ul><li>a</li></ul><p>|</p>"},
        KeyCase{"empty first item goes before the list", "<ol><li>|</li><li>a</li></ol>", Return, 0,
                "<p>|</p><ol><li>a</li></ol>"},
        KeyCase{"empty middle item splits the list", "<ul><li>a</li><li>|</li><li>b</li></ul>", Return, 0,
                "<ul><li>a</li></ul><p>|</p><ul><li>b</li></ul>"},
        KeyCase{"the only item leaves no list", "<p>x</p><ul><li>|</li></ul>", Return, 0,
                "<p>x</p><p>|</p>"},
        KeyCase{"nested empty item leaves every list", "<ul><li>a<ul><li>b</li><li>|</li></ul></li></ul>",
                Return, 0, "<ul><li>a<ul><li>b</li></ul></li></ul><p>|</p>"},
        KeyCase{"an item with text is split", "<ul><li>ab|</li></ul>", Return, 0,
                "<ul><li>ab</li><li>|</li></ul>"},
        KeyCase{"last item of a list in a cell stays in the cell",
                "<table><tr><td><ul><li>a</li><li>|</li></ul></td></tr></table>", Return, 0,
                "<table><tr><td><ul><li>a</li></ul>|</td></tr></table>"},
        KeyCase{"middle item of a list in a cell becomes a paragraph",
                "<table><tr><td><ul><li>a</li><li>|</li><li>b</li></ul></td></tr></table>", Return, 0,
                "<table><tr><td><ul><li>a</li></ul><p>|</p><ul><li>b</li></ul></td></tr></table>"}),
    CaseName());

// What goes depends on where the caret stands. At the start of a top-level item the item becomes a
// paragraph, at the start of a nested one it moves out a level, and a paragraph inside an item
// first loses only its tags. When item a leaves the list, its nested b and c move up beside d.
// From behind a list the text joins the deepest last line, so c lands after the nested b and not
// after a.
INSTANTIATE_TEST_SUITE_P(
    Backspace, ListKeys,
    ::testing::Values(
        KeyCase{"top-level item becomes a paragraph", "<ul><li>a</li><li>|b</li><li>c</li></ul>", Back, 0,
                "<ul><li>a</li></ul><p>|b</p><ul><li>c</li></ul>"},
        KeyCase{"first item goes before the list", "<ol><li>|a</li><li>b</li></ol>", Back, 0,
                "<p>|a</p><ol><li>b</li></ol>"},
        KeyCase{"nested item moves out one level", "<ul><li>a<ul><li>|b</li></ul></li></ul>", Back, 0,
                "<ul><li>a</li><li>|b</li></ul>"},
        KeyCase{"its nested items stay in the list",
                "<ul><li>|a<ul><li>b</li><li>c</li></ul></li><li>d</li></ul>", Back, 0,
                "<p>|a</p><ul><li>b</li><li>c</li><li>d</li></ul>"},
        KeyCase{"a paragraph in an item loses its tags", "<ul><li><p>|x</p></li></ul>", Back, 0,
                "<ul><li>|x</li></ul>"},
        KeyCase{"inside the item it deletes a character", "<ul><li>a|b</li></ul>", Back, 0,
                "<ul><li>|b</li></ul>"},
        KeyCase{"a paragraph after a list joins its last item", "<ul><li>a</li></ul><p>|b</p>", Back, 0,
                "<ul><li>a|b</li></ul>"},
        KeyCase{"text after a nested list joins its last line", "<ul><li>a<ul><li>b</li></ul>|c</li></ul>",
                Back, 0, "<ul><li>a<ul><li>b|c</li></ul></li></ul>"},
        KeyCase{"an empty paragraph after a list goes", "<ul><li>a</li></ul><p>|</p>", Back, 0,
                "<ul><li>a|</li></ul>"}),
    CaseName());

// At the end of a line the next line is pulled up whatever its level, and the caret stays at the
// joint. A nested list that gives up its only line disappears; with b and c in it, b joins a and c
// stays nested. The table row expects the document unchanged.
INSTANTIATE_TEST_SUITE_P(
    Delete, ListKeys,
    ::testing::Values(
        KeyCase{"the next item joins the item", "<ul><li>a|</li><li>b</li></ul>", zpKey::Delete, 0,
                "<ul><li>a|b</li></ul>"},
        KeyCase{"the first nested line joins the text before the list",
                "<ul><li>a|<ul><li>b</li></ul></li></ul>", zpKey::Delete, 0, "<ul><li>a|b</li></ul>"},
        KeyCase{"the first nested line of two", "<ul><li>a|<ul><li>b</li><li>c</li></ul></li></ul>",
                zpKey::Delete, 0, "<ul><li>a|b<ul><li>c</li></ul></li></ul>"},
        KeyCase{"a paragraph after a list joins its last item", "<ul><li>a|</li></ul><p>b</p>",
                zpKey::Delete, 0, "<ul><li>a|b</li></ul>"},
        KeyCase{"the next top-level item joins a nested one",
                "<ul><li>a<ul><li>b|</li></ul></li><li>c</li></ul>", zpKey::Delete, 0,
                "<ul><li>a<ul><li>b|c</li></ul></li></ul>"},
        KeyCase{"a quoted paragraph joins the one before", "<p>a|</p><blockquote><p>b</p></blockquote>",
                zpKey::Delete, 0, "<p>a|b</p>"},
        KeyCase{"a table is never joined", "<p>a|</p><table><tr><td>b</td></tr></table>", zpKey::Delete,
                0, "<p>a|</p><table><tr><td>b</td></tr></table>"}),
    CaseName());

} // namespace

namespace {

// With empty blocks kept from piling up, Enter in an empty paragraph does nothing, while a
// paragraph with text or a picture still splits.
TEST(EnterWithoutMultipleEmptyBlocks, AnEmptyBlockIsNotSplitAgain)
{
    struct Case {
        const char *Before, *After;
    };
    // The picture row matters because its paragraph has no characters: a test for text alone would
    // take it for empty and refuse the split.
    for (const Case &c : {Case{"<p>a</p><p>|</p>", "<p>a</p><p>|</p>"},
                          Case{"<p>a|</p>", "<p>a</p><p>|</p>"},
                          Case{"<p><img src=\"x.png\" width=\"8\" height=\"8\" />|</p>",
                               "<p><img src=\"x.png\" width=\"8\" height=\"8\" /></p><p>|</p>"}}) {
        EditorFixture f;
        // Set on this row's own editor, so the option reaches no other test.
        f.Edit->EditingOptions.AllowMultipleEmptyBlocks = false;
        f.LoadWithCaret(QString::fromUtf8(c.Before));
        f.Edit->KeyDown(zpKey::Return, 0);
        EXPECT_EQ(f.CaretBody(), QString::fromUtf8(c.After)) << c.Before;
    }
}

} // namespace
