// Selecting words, lines and blocks (keys and clicks), and what surrounds the caret and the
// selection: inline elements, the block, the blocks out to the body.
#include "tests/htmledit/editor/TestHost.h"

#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpNodes.h"
#include "htmledit/zpSpans.h"
#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The selecting cases run one command from a marked caret, compare the selected text, and check
// that body and undo history are untouched. The later tests ask the editor for what surrounds the
// caret or the selection, as lists of inline elements and of blocks ordered from the innermost
// outwards. Changes made through these lists and blocks are real edits of the document: they show
// in the saved body, and several tests undo them.
struct SelectCase {
    const char *Name;
    const char *Before;
    std::function<void(TzpHTMLEditBase &)> Command;
    const char *Selected;
};

TEST(Selecting, WordsLinesAndBlocks)
{
    // A caret directly before a word selects that word, and a caret at the end of a block selects
    // the word behind it without running on into the next block. Block selection takes the text
    // across inline formatting, so a bold part does not cut it short. Pressing Ctrl+Shift+B a
    // second time clears the selection.
    const SelectCase cases[] = {
        {"the word at the caret", "<p>one tw|o three</p>", [](TzpHTMLEditBase &e) { e.SelectWordAtCaret(); }, "two"},
        {"a word at its start", "<p>one |two</p>", [](TzpHTMLEditBase &e) { e.SelectWordAtCaret(); }, "two"},
        {"a word stays in its block", "<p>ab|</p><p>cd</p>", [](TzpHTMLEditBase &e) { e.SelectWordAtCaret(); }, "ab"},
        {"the block", "<p>ab</p><p>c|d ef</p><p>gh</p>", [](TzpHTMLEditBase &e) { e.SelectCaretBlock(); }, "cd ef"},
        {"the block with its formatting", "<p>a<b>b|c</b></p>", [](TzpHTMLEditBase &e) { e.SelectCaretBlock(); }, "abc"},
        {"a list item", "<ul><li>a</li><li>|bc</li></ul>", [](TzpHTMLEditBase &e) { e.SelectCaretBlock(); }, "bc"},
        {"to the block's end", "<p>ab|cd</p><p>x</p>", [](TzpHTMLEditBase &e) { e.SelectToBlockEdge(true); }, "cd"},
        {"to the block's start", "<p>x</p><p>ab|cd</p>", [](TzpHTMLEditBase &e) { e.SelectToBlockEdge(false); }, "ab"},
        {"the line", "<p>ab|cd</p>", [](TzpHTMLEditBase &e) { e.SelectCaretLine(); }, "abcd"},
        {"keys: Ctrl+Shift+B", "<p>x</p><p>a|b</p>",
         [](TzpHTMLEditBase &e) { e.KeyDown('B', scCtrl | scShift); }, "ab"},
        {"keys: Ctrl+L", "<p>x</p><p>a|b</p>", [](TzpHTMLEditBase &e) { e.KeyDown('L', scCtrl); }, "ab"},
        {"keys: Ctrl+Shift+Down", "<p>a|bc</p>",
         [](TzpHTMLEditBase &e) { e.KeyDown(zpKey::Down, scCtrl | scShift); }, "bc"},
        {"keys: Ctrl+Shift+B again clears", "<p>a|b</p>",
         [](TzpHTMLEditBase &e) {
             e.KeyDown('B', scCtrl | scShift);
             e.KeyDown('B', scCtrl | scShift);
         },
         ""},
    };
    for (const SelectCase &c : cases) {
        EditorFixture f;
        f.LoadWithCaret(c.Before);
        // Read after loading and before the command, so the later comparison shows any change that
        // selecting makes to the document.
        const QString body = f.Body();
        c.Command(*f.Edit);
        EXPECT_EQ(f.Edit->GetSelectedText(), QString::fromUtf8(c.Selected)) << c.Name;
        EXPECT_EQ(f.Body(), body) << c.Name; // selecting changes nothing
        EXPECT_FALSE(f.Edit->CanUndo()) << c.Name;
    }
}

TEST(Selecting, TypingReplacesASelectedWordAndUndoRestoresIt)
{
    EditorFixture f;
    f.LoadWithCaret("<p>one tw|o three</p>");
    f.Edit->SelectWordAtCaret();
    f.Edit->InsertTextAtCaret("2");
    EXPECT_EQ(f.CaretBody(), "<p>one 2| three</p>");
    // Deleting the selected word and typing its replacement form one step, so a single Undo brings
    // "two" back.
    f.Edit->Undo();
    EXPECT_EQ(f.Body(), "<p>one two three</p>");
}

TEST(Selecting, DoubleClickSelectsTheWordAThirdClickTheBlock)
{
    EditorFixture f;
    f.Load("<p>one two</p><p>three four five</p>");
    TzpTextNode *line = f.Edit->TextNodes().at(1);
    const TRect r = line->GetAbsoluteRect();
    // At 8 pixels a character the offset is seven characters. "three " takes up six of them, so
    // the point falls inside "four".
    const int32_t x = r.Left + 8 * 7, y = r.Top + 2; // in "four"
    f.Edit->MouseDown(x, y, false, 1);
    f.Edit->MouseUp(x, y);
    f.Edit->MouseDown(x, y, false, 2);
    f.Edit->MouseUp(x, y);
    EXPECT_EQ(f.Edit->GetSelectedText(), "four");
    // The last argument is the click count, and the third press arrives as a plain 1. The editor
    // has to tell it from a new click by the time passed since the double click.
    f.Edit->MouseDown(x, y, false, 1);
    f.Edit->MouseUp(x, y);
    EXPECT_EQ(f.Edit->GetSelectedText(), "three four five");
    // A click long after the double click only places the caret.
    f.Edit->MouseDown(x, y, false, 2);
    // With a limit below zero any time that has passed is too long, so the next press counts as a
    // fresh click without the test having to wait.
    f.Edit->DoubleClickTime = -1;
    f.Edit->MouseDown(x, y, false, 1);
    EXPECT_EQ(f.Edit->GetSelectedText(), "");
}

TEST(SpansAroundCursor, ListTheInlineElementsAndTakeOneOff)
{
    EditorFixture f;
    f.LoadWithCaret("<p><b>x<i>y|z</i></b> w</p>");
    TzpBlock *block = f.Edit->GetBlockAroundCursor();
    ASSERT_NE(block, nullptr);
    TzpSpansAroundCursorList *spans = block->GetSpansAroundCursor();
    ASSERT_NE(spans, nullptr);
    ASSERT_EQ(spans->Count(), 2);
    EXPECT_TRUE(spans->ContainsName("b"));
    EXPECT_TRUE(spans->ContainsName("i"));
    EXPECT_FALSE(spans->ContainsName("I")); // names match exactly
    EXPECT_EQ(spans->IndexOfText("<i>"), 0); // innermost first
    EXPECT_EQ(spans->IndexOfText("<b>"), 1);
    // Removing a name that is not in the list leaves the document as it was.
    spans->RemoveTagByName("a", false, false);
    EXPECT_EQ(f.Body(), "<p><b>x<i>yz</i></b> w</p>");
    // Only the italic tags go. The text on both sides of the caret stays in the bold element, the
    // caret keeps its place between "y" and "z", and one Undo restores the element.
    spans->RemoveTagByName("i", false, false);
    EXPECT_EQ(f.CaretBody(), "<p><b>xy|z</b> w</p>");
    f.Edit->Undo();
    EXPECT_EQ(f.Body(), "<p><b>x<i>yz</i></b> w</p>");
}

TEST(SpansAroundCursor, ALinkGoesAndItsTextStays)
{
    EditorFixture f;
    f.LoadWithCaret("<p>see <a href=\"http://example.org/\">li|nk</a></p>");
    // The caret is in the middle of the link text, yet the whole link is taken off, not just the
    // part on one side.
    f.Edit->GetBlockAroundCursor()->GetSpansAroundCursor()->RemoveTagByName("a", false, false);
    EXPECT_EQ(f.CaretBody(), "<p>see li|nk</p>");
}

TEST(SpansAroundCursor, LeavingTheFormattingAtItsEnd)
{
    EditorFixture f;
    f.LoadWithCaret("<p><b>ab| </b>c</p>");
    // Index 0 is the innermost element, here the only one. With true as the second argument the
    // caret leaves the element, which stays around "ab"; the removals above pass false and take
    // the element off.
    f.Edit->RemoveSpanAroundCursor(0, true, false);
    EXPECT_EQ(f.CaretBody(), "<p><b>ab</b>| c</p>"); // the blanks go out with the caret
}

TEST(SpansAroundSelection, OnlyTagsEveryPartCarries)
{
    EditorFixture f;
    f.LoadWithCaret("<p><b><i>|ab</i>cd</b>ef</p>");
    // Four presses select "abcd". Bold covers all of it but italic only "ab", so only bold is
    // listed. The fifth press adds the plain "e", and bold drops out as well.
    for (int i = 0; i < 4; ++i)
        f.Edit->KeyDown(zpKey::Right, scShift);
    auto both = f.Edit->GetSpansAroundSelection();
    EXPECT_TRUE(both->ContainsName("b"));
    EXPECT_FALSE(both->ContainsName("i"));
    f.Edit->KeyDown(zpKey::Right, scShift); // into the plain text
    auto mixed = f.Edit->GetSpansAroundSelection();
    EXPECT_FALSE(mixed->ContainsName("b"));
    f.Edit->KeyDown(zpKey::Left, scShift);
    // The selection is back to "abcd" and the list is asked for again, since the earlier ones were
    // made for other selections. Removing bold leaves the italic inside it alone.
    f.Edit->GetSpansAroundSelection()->RemoveTagByText("<b>", false, false);
    EXPECT_EQ(f.Body(), "<p><i>ab</i>cdef</p>");
}

TEST(BlockAroundCursor, ClassTagIdAlignmentAndTheBlocksOutToTheBody)
{
    EditorFixture f;
    f.LoadWithCaret("<div><ul><li class=\"k\" id=\"n\" style=\"text-align: center\">a|</li></ul></div>");
    TzpBlock *block = f.Edit->GetBlockAroundCursor();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->ClassName, "k");
    EXPECT_EQ(block->Id, "n");
    EXPECT_EQ(block->TagId, zpTag::Li);
    // Alignment is a number: 1 is left, 2 is centre and 3 is right.
    EXPECT_EQ(block->GetAlignment(), 2);
    EXPECT_EQ(block->GetInlineStyleText(), "text-align: center");
    TzpBlocksAroundCursorList &blocks = f.Edit->GetBlocksAroundCursor();
    // The list runs from the item out to the div, and the body itself is not counted.
    ASSERT_EQ(blocks.Count(), 3);
    EXPECT_EQ(blocks.GetTagText(0), "<li>");
    EXPECT_EQ(blocks.GetTagText(1), "<ul>");
    EXPECT_EQ(blocks.GetTagText(2), "<div>");

    f.LoadWithCaret("<p>a|</p>");
    // The second load replaced the document, so the block has to be fetched again before it is
    // used.
    block = f.Edit->GetBlockAroundCursor();
    EXPECT_EQ(block->GetAlignment(), 1); // what the styles give it: the body's left
    block->SetAlignment(3);
    EXPECT_EQ(f.Body(), "<p style=\"text-align: right\">a</p>");
    block->SetAlignment(3); // the same again: no edit
    // If setting the same alignment twice had recorded a second step, this one Undo would leave
    // the paragraph still aligned to the right.
    f.Edit->Undo();
    EXPECT_EQ(f.Body(), "<p>a</p>");
    EXPECT_EQ(f.Edit->GetBlocksAroundCursor().Count(), 1);
}

} // namespace
