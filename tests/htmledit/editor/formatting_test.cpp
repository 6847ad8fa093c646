// Block formatting: alignment and lists, each undoable.
#include "tests/htmledit/editor/TestHost.h"

#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpNodes.h"
#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// Runs block formatting commands on small HTML documents in which "|" marks the caret, then
// compares the HTML that the editor gives back. Table rows hold the markup before and after one
// command; each row loads into a fresh fixture, applies the command, checks the result, then
// undoes it and expects the starting markup with the caret in its old place. Separate tests cover
// selections over two blocks, commands that change nothing, and the list state at the caret.
struct AlignCase {
    const char *Before;
    // As the rows show, 2 gives center, 3 right and 4 justify.
    int32_t Alignment;
    // Has no "|", because it is compared with Body(), which leaves the caret out.
    const char *After;
};

TEST(Alignment, TheCaretsBlockAndTheSelectedBlocks)
{
    const AlignCase cases[] = {
        {"<p>a|b</p><p>c</p>", 2, "<p style=\"text-align: center\">ab</p><p>c</p>"},
        {"<p style=\"color: red\">a|b</p>", 3, "<p style=\"color: red; text-align: right\">ab</p>"},
        {"<p style=\"text-align: center\">a|b</p>", 4, "<p style=\"text-align: justify\">ab</p>"},
        {"<ul><li>a|</li></ul>", 2, "<ul><li style=\"text-align: center\">a</li></ul>"},
    };
    for (const AlignCase &c : cases) {
        // A new editor per row keeps one row's undo history out of the next.
        EditorFixture f;
        f.LoadWithCaret(c.Before);
        f.Edit->SetAlignment(c.Alignment);
        EXPECT_EQ(f.Body(), c.After) << c.Before;
        f.Edit->Undo();
        EXPECT_EQ(f.CaretBody(), c.Before);
    }
    // Two blocks of a selection.
    EditorFixture f;
    f.LoadWithCaret("<p>a|b</p><p>cd</p><p>ef</p>");
    // Extends the selection from inside "ab" into "cd", so "ef" must stay unaligned.
    f.Edit->KeyDown(zpKey::Down, scShift);
    f.Edit->SetAlignment(3);
    EXPECT_EQ(f.Body(), "<p style=\"text-align: right\">ab</p><p style=\"text-align: right\">cd</p><p>ef</p>");
}

TEST(Alignment, AlreadyAlignedIsNoEdit)
{
    EditorFixture f;
    f.LoadWithCaret("<p style=\"text-align: center\">a|b</p>");
    f.Edit->SetAlignment(2);
    // Centring a centred block must not leave an undo step that would appear to do nothing.
    EXPECT_FALSE(f.Edit->CanUndo());
    f.Edit->SetAlignment(1);
    EXPECT_TRUE(f.Edit->CanUndo());
    // The layout follows at once: "ab" right of the middle of 380 pixels.
    f.Edit->SetAlignment(3);
    // Two characters of 8 pixels end at the line's right edge, so the text starts at 364.
    EXPECT_EQ(f.Edit->TextNodes().front()->Boxes.TextBox(0)->X, 380 - 16);
}

struct ListCase {
    const char *Name;
    // Carries the caret mark, as does After, so a case also fails when the caret moves within the
    // text.
    const char *Before;
    uint8_t List;
    const char *After;
};

class Lists : public ::testing::TestWithParam<ListCase> {};

TEST_P(Lists, MakeChangeAndRemove)
{
    const ListCase &c = GetParam();
    EditorFixture f;
    f.LoadWithCaret(c.Before);
    // One call makes, converts or removes a list, depending on the list the caret is in: Ul inside
    // a ul takes the item out, while Ol there converts the whole list.
    f.Edit->MakeList(c.List);
    EXPECT_EQ(f.CaretBody(), c.After) << c.Name;
    f.Edit->Undo();
    EXPECT_EQ(f.CaretBody(), c.Before) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Lists,
    ::testing::Values(
        ListCase{"paragraph to list", "<p>a|b</p><p>c</p>", zpTag::Ul, "<ul><li>a|b</li></ul><p>c</p>"},
        ListCase{"heading to numbered list", "<h2>|x</h2>", zpTag::Ol, "<ol><li>|x</li></ol>"},
        ListCase{"the other kind", "<ul><li>a|</li><li>b</li></ul>", zpTag::Ol, "<ol><li>a|</li><li>b</li></ol>"},
        // Only the caret's item leaves the list; the rest stays a list.
        ListCase{"the same kind removes it", "<ul><li>a|</li><li>b<ol><li>c</li></ol></li></ul>", zpTag::Ul,
                 "<p>a|</p><ul><li>b<ol><li>c</li></ol></li></ul>"},
        ListCase{"a middle item splits the list", "<ul><li>a</li><li>|b</li><li>c</li></ul>", zpTag::Ul,
                 "<ul><li>a</li></ul><p>|b</p><ul><li>c</li></ul>"},
        ListCase{"the last item", "<ol><li>a</li><li>b|</li></ol>", zpTag::Ol,
                 "<ol><li>a</li></ol><p>b|</p>"},
        ListCase{"joins the list before", "<ol><li>a</li></ol><p>|b</p>", zpTag::Ol,
                 "<ol><li>a</li><li>|b</li></ol>"},
        ListCase{"joins the lists on both sides", "<ul><li>a</li></ul><p>|b</p><ul><li>c</li></ul>", zpTag::Ul,
                 "<ul><li>a</li><li>|b</li><li>c</li></ul>"},
        ListCase{"a list of the other kind is not joined", "<ul><li>a</li></ul><p>|b</p>", zpTag::Ol,
                 "<ul><li>a</li></ul><ol><li>|b</li></ol>"},
        ListCase{"the item keeps the class and style", "<p class=\"x\" style=\"color: red\">|b</p>", zpTag::Ul,
                 "<ul><li class=\"x\" style=\"color: red\">|b</li></ul>"}),
    CaseName());

TEST(Lists, StateAtTheCaret)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|</p><ol><li>b</li></ol>");
    // Outside a list the state is 38, not a list tag; inside an item it is the tag of the
    // enclosing list.
    EXPECT_EQ(f.Edit->GetListState(), 38);
    f.Edit->KeyDown(zpKey::Down, 0);
    EXPECT_EQ(f.Edit->GetListState(), zpTag::Ol);
}

} // namespace
