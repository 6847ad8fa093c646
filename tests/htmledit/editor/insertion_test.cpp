// HTML fragments inserted at the caret: inline whole, or block by block as paragraph breaks.
#include "tests/htmledit/editor/TestHost.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// Each row loads HTML with "|" as the caret, inserts a fragment, compares the body with the caret
// written back in, then undoes once and expects the earlier body. Separate tests cover empty input
// and empty blocks that would stand side by side.
struct InsertCase {
    const char *Name;
    const char *Before;
    const char *Fragment;
    bool Inline;
    const char *After;
};

TEST(InsertHtml, RunsAndBlocksAtTheCaret)
{
    // A closed last block pushes the tail into a paragraph of its own: "ab|cd" with two paragraphs
    // gives "abone", "two" and "|cd". Loose text after a block leaves the caret right behind it.
    const InsertCase cases[] = {
        {"text", "<p>a|b</p>", "<b>x</b>y", false, "<p>a<b>x</b>y|b</p>"},
        {"one paragraph is text", "<p>a|b</p>", "<p>xy</p>", false, "<p>axy|b</p>"},
        {"two paragraphs in a word", "<p>ab|cd</p>", "<p>one</p><p>two</p>", false,
         "<p>abone</p><p>two</p><p>|cd</p>"},
        {"a paragraph then text", "<p>ab|</p>", "<p>one</p>two", false, "<p>abone</p><p>two|</p>"},
        {"list items become paragraphs", "<p>|</p>", "<ul><li>a</li><li>b</li></ul>", false,
         "<p>a</p><p>b</p><p>|</p>"},
        {"in a table cell the breaks are line breaks", "<table><tr><td>x|</td></tr></table>",
         "<p>a</p><p>b</p>", false, "<table><tr><td>xa<br />b<br />|</td></tr></table>"},
        {"inline keeps the blocks", "<p>|</p>", "<ul><li>a</li></ul>", true, "<p><ul><li>a</li></ul>|</p>"},
        {"a selection is replaced", "<p>a|bc</p>", "X", false, "<p>aX|c</p>"},
    };
    for (const InsertCase &c : cases) {
        EditorFixture f;
        f.LoadWithCaret(c.Before);
        // The row is found by its Name, so renaming it there alone would skip the key that selects
        // "b".
        if (QString(c.Name) == "a selection is replaced")
            f.Edit->KeyDown(zpKey::Right, scShift);
        const QString before = f.Body();
        f.Edit->InsertHtml(c.Fragment, c.Inline);
        EXPECT_EQ(f.CaretBody(), c.After) << c.Name;
        // For the selection row this single undo must also bring back the replaced "b".
        f.Edit->Undo(); // one step
        EXPECT_EQ(f.Body(), before) << c.Name;
    }
}

TEST(InsertHtml, EmptyTextTakesNoSnapshot)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|</p>");
    f.Edit->InsertHtml(QString());
    f.Edit->InsertHtml(QString(), true);
    EXPECT_FALSE(f.Edit->CanUndo());
    EXPECT_EQ(f.CaretBody(), "<p>a|</p>");
}

TEST(InsertHtml, NoEmptyBlockBesideAnEmptyBlock)
{
    EditorFixture f;
    f.Edit->EditingOptions.AllowMultipleEmptyBlocks = false;
    f.LoadWithCaret("<p></p><p>|</p>");
    // The fragment's empty paragraph is dropped, and "x" fills the caret's own paragraph.
    f.Edit->InsertHtml("<p></p>x");
    EXPECT_EQ(f.CaretBody(), "<p></p><p>x|</p>");
}

} // namespace
