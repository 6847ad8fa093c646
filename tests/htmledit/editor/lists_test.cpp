// List indentation and list kinds, checked on the saved HTML ("|" marks the caret) and undone.
#include "tests/htmledit/editor/TestHost.h"

#include "htmldoc/zpLookupLists.h"
#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs list commands on small documents and compares the saved body, caret mark included, before
// the command, after it and after Undo. An IndentCase row carries its command as a function on the
// editor, so one test body serves indenting, changing the kind and removing a list. Rows with
// equal documents pin down where a command must do nothing. Two tests after the table select text
// with shifted keys first and compare the body without the caret mark.
struct IndentCase {
    const char *Name;
    const char *Before;
    std::function<void(TzpHTMLEditBase &)> Command;
    const char *After;
};

class ListIndent : public ::testing::TestWithParam<IndentCase> {};

TEST_P(ListIndent, MovesTheItemAndUndoes)
{
    const IndentCase &c = GetParam();
    EditorFixture f;
    f.LoadWithCaret(QString::fromUtf8(c.Before));
    const QString before = f.CaretBody();
    c.Command(*f.Edit);
    EXPECT_EQ(f.CaretBody(), QString::fromUtf8(c.After));
    // A row that expects no change may leave no undo step, so Undo runs only where there is one.
    if (f.Edit->CanUndo()) {
        f.Edit->Undo();
        EXPECT_EQ(f.CaretBody(), before);
    }
}

// Returns the command instead of running it. The inner lambda keeps its own copy of kind, so
// increase(2) can wait in the table until its row runs. In the rows 2 nests a list of the outer
// list's kind, and 0 makes a numbered one inside a bulleted list.
const auto increase = [](int kind) { return [kind](TzpHTMLEditBase &e) { e.IncreaseListIndent(kind); }; };
// Already a command, as it needs no argument; the rows name it without calling it.
const auto decrease = [](TzpHTMLEditBase &e) { e.DecreaseListIndent(); };

// Indenting needs an item before the caret's to nest into, so a first item stays. Moving out keeps
// the order of the lines: with b and c nested in a, b comes out beside a and c becomes b's own
// nested list, at the same depth as before. An item x before b stays nested in a. Changing the
// kind touches the innermost list around the caret, not the outer one.
INSTANTIATE_TEST_SUITE_P(
    Table, ListIndent,
    ::testing::Values(
        IndentCase{"into the item before", "<ul><li>a</li><li>|b</li></ul>", increase(2),
                   "<ul><li>a<ul><li>|b</li></ul></li></ul>"},
        IndentCase{"a numbered list keeps its kind", "<ol><li>a</li><li>b|</li></ol>", increase(2),
                   "<ol><li>a<ol><li>b|</li></ol></li></ol>"},
        IndentCase{"kind 0 nests a numbered list", "<ul><li>a</li><li>|b</li></ul>", increase(0),
                   "<ul><li>a<ol><li>|b</li></ol></li></ul>"},
        IndentCase{"joins the nested list of the item before",
                   "<ul><li>a<ul><li>b</li></ul></li><li>|c</li></ul>", increase(2),
                   "<ul><li>a<ul><li>b</li><li>|c</li></ul></li></ul>"},
        IndentCase{"the first item stays", "<ul><li>|a</li><li>b</li></ul>", increase(2),
                   "<ul><li>|a</li><li>b</li></ul>"},
        IndentCase{"outside lists nothing", "<p>|a</p>", increase(2), "<p>|a</p>"},
        IndentCase{"out of the nested list", "<ul><li>a<ul><li>|b</li></ul></li></ul>", decrease,
                   "<ul><li>a</li><li>|b</li></ul>"},
        IndentCase{"the items after it stay below it",
                   "<ul><li>a<ul><li>|b</li><li>c</li></ul></li></ul>", decrease,
                   "<ul><li>a</li><li>|b<ul><li>c</li></ul></li></ul>"},
        IndentCase{"the items before it stay nested",
                   "<ul><li>a<ul><li>x</li><li>|b</li></ul></li></ul>", decrease,
                   "<ul><li>a<ul><li>x</li></ul></li><li>|b</li></ul>"},
        IndentCase{"a top-level item stays", "<ul><li>a</li><li>|b</li></ul>", decrease,
                   "<ul><li>a</li><li>|b</li></ul>"},
        IndentCase{"the other kind", "<ul><li>|a</li><li>b</li></ul>",
                   [](TzpHTMLEditBase &e) { e.ChangeListType(true); }, "<ol><li>|a</li><li>b</li></ol>"},
        IndentCase{"the nested list only", "<ol><li>a<ol><li>|b</li></ol></li></ol>",
                   [](TzpHTMLEditBase &e) { e.ChangeListType(false); },
                   "<ol><li>a<ul><li>|b</li></ul></li></ol>"},
        IndentCase{"already that kind", "<ol><li>|a</li></ol>",
                   [](TzpHTMLEditBase &e) { e.ChangeListType(true); }, "<ol><li>|a</li></ol>"},
        IndentCase{"not in a nested list", "<ul><li>a<ul><li>|b</li></ul></li></ul>",
                   [](TzpHTMLEditBase &e) { e.RemoveList(); }, "<ul><li>a<ul><li>|b</li></ul></li></ul>"},
        IndentCase{"not in an item that holds a list", "<ul><li>|a<ul><li>b</li></ul></li></ul>",
                   [](TzpHTMLEditBase &e) { e.RemoveList(); }, "<ul><li>|a<ul><li>b</li></ul></li></ul>"}),
    CaseName());

// The selection runs from the first list over the paragraph into the second list. Both lists
// change, the paragraph between them is left alone, and the list of c, which the selection does
// not reach, stays bulleted.
TEST(ListKind, WithASelectionEverySelectedItemsListChanges)
{
    EditorFixture f;
    f.LoadWithCaret("<ul><li>|a</li></ul><p>x</p><ul><li>b</li></ul><ul><li>c</li></ul>");
    f.Edit->KeyDown(zpKey::Down, scShift);
    f.Edit->KeyDown(zpKey::Down, scShift);
    f.Edit->KeyDown(zpKey::Right, scShift);
    f.Edit->ChangeListType(true);
    EXPECT_EQ(f.Body(), "<ol><li>a</li></ol><p>x</p><ol><li>b</li></ol><ul><li>c</li></ul>");
}

TEST(ListKind, RemoveListWithASelectionDoesNothing)
{
    EditorFixture f;
    f.LoadWithCaret("<ul><li>|ab</li></ul>");
    f.Edit->KeyDown(zpKey::Right, scShift);
    f.Edit->RemoveList();
    EXPECT_EQ(f.Body(), "<ul><li>ab</li></ul>");
    // An equal body alone would also fit an edit that wrote the same HTML again; the missing undo
    // step shows that no edit was recorded.
    EXPECT_FALSE(f.Edit->CanUndo());
}

} // namespace
