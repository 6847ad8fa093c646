// Editing through the control's keys and operations, checked on the saved HTML ("|" marks the
// caret), undo and redo back and forth over every step.
#include "tests/htmledit/editor/TestHost.h"

#include "htmledit/zpNodes.h"
#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// A key of the key table: the key code and its shift bits.
struct Key {
    uint8_t Code;
    // With no shift bits by default, a plain key can be written as {Left} in the case table.
    TShortCut Shift = 0;
};

// One row of the table: the keys are pressed in order on the document in Before, and the saved
// HTML with its caret must then equal After.
struct KeyCase {
    const char *Name;
    const char *Before; // "|" marks the caret
    std::vector<Key> Keys;
    const char *After;
};

class Keys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Keys, EditTheDocument)
{
    // The row's name is added to both checks, because the same body runs for every row and a
    // failure would not otherwise tell which key sequence broke.
    const KeyCase &c = GetParam();
    EditorFixture f(400, 300);
    f.LoadWithCaret(QString::fromUtf8(c.Before));
    // KeyDown has to return true for every key here, even one that leaves the document as it was.
    // Right at the end of the text and Backspace at its very start count as handled too.
    for (const Key &key : c.Keys)
        EXPECT_TRUE(f.Edit->KeyDown(key.Code, key.Shift)) << c.Name;
    EXPECT_EQ(f.CaretBody(), QString::fromUtf8(c.After)) << c.Name;
}

using namespace zpKey;

// Two rows need tracing. In the one that remembers the column, Down goes from column 6 of "abcdef"
// to the end of "g", and the next Down returns to column 6, giving "hijklm|n" and not "h|ijklmn".
// In the selection across blocks, the anchor stays after "ab" while Shift+Left and Shift+Down take
// the moving end to column 1 of the next block. The paragraph break and "c" are thus selected, and
// Backspace leaves "ab|d".
INSTANTIATE_TEST_SUITE_P(
    Table, Keys,
    ::testing::Values(
        KeyCase{"left", "<p>ab|c</p>", {{Left}}, "<p>a|bc</p>"},
        KeyCase{"right", "<p>a|bc</p>", {{Right}, {Right}}, "<p>abc|</p>"},
        KeyCase{"right stops at the end", "<p>ab|</p>", {{Right}}, "<p>ab|</p>"},
        KeyCase{"left into the block before", "<p>ab</p><p>|cd</p>", {{Left}}, "<p>ab|</p><p>cd</p>"},
        KeyCase{"right into the next block", "<p>ab|</p><p>cd</p>", {{Right}}, "<p>ab</p><p>|cd</p>"},
        KeyCase{"home and end", "<p>ab|cd</p>", {{Home}}, "<p>|abcd</p>"},
        KeyCase{"end", "<p>a|bcd</p>", {{End}}, "<p>abcd|</p>"},
        KeyCase{"word left", "<p>one two|</p>", {{Left, scCtrl}}, "<p>one |two</p>"},
        KeyCase{"word right", "<p>|one two</p>", {{Right, scCtrl}}, "<p>one |two</p>"},
        KeyCase{"down keeps the column", "<p>ab|cd</p><p>efgh</p>", {{Down}}, "<p>abcd</p><p>ef|gh</p>"},
        KeyCase{"up keeps the column", "<p>abcd</p><p>efg|h</p>", {{Up}}, "<p>abc|d</p><p>efgh</p>"},
        KeyCase{"down to a shorter line", "<p>abcdef|</p><p>gh</p>", {{Down}}, "<p>abcdef</p><p>gh|</p>"},
        KeyCase{"up and down remember the column", "<p>abcdef|</p><p>g</p><p>hijklmn</p>",
                {{Down}, {Down}}, "<p>abcdef</p><p>g</p><p>hijklm|n</p>"},
        KeyCase{"document start and end", "<p>ab</p><p>c|d</p>", {{zpKey::Home, scCtrl}}, "<p>|ab</p><p>cd</p>"},
        KeyCase{"backspace", "<p>abc|</p>", {{Back}}, "<p>ab|</p>"},
        KeyCase{"backspace joins blocks", "<p>ab</p><p>|cd</p>", {{Back}}, "<p>ab|cd</p>"},
        KeyCase{"backspace at the start does nothing", "<p>|ab</p>", {{Back}}, "<p>|ab</p>"},
        // The first Backspace makes the item a paragraph, the second joins it to the item before.
        KeyCase{"backspace twice joins list items", "<ul><li>a</li><li>|b</li></ul>", {{Back}, {Back}}, "<ul><li>a|b</li></ul>"},
        KeyCase{"delete", "<p>a|bc</p>", {{zpKey::Delete}}, "<p>a|c</p>"},
        KeyCase{"delete joins the next block", "<p>ab|</p><p>cd</p>", {{zpKey::Delete}}, "<p>ab|cd</p>"},
        // The word goes with the blanks after it.
        KeyCase{"delete a word", "<p>one |two three</p>", {{zpKey::Delete, scCtrl}}, "<p>one |three</p>"},
        KeyCase{"backspace a word", "<p>one two|</p>", {{Back, scCtrl}}, "<p>one |</p>"},
        KeyCase{"enter splits", "<p>ab|cd</p>", {{Return}}, "<p>ab</p><p>|cd</p>"},
        KeyCase{"enter splits inline tags", "<p><b>ab|cd</b></p>", {{Return}}, "<p><b>ab</b></p><p><b>|cd</b></p>"},
        KeyCase{"enter in a list item", "<ul><li>ab|</li></ul>", {{Return}}, "<ul><li>ab</li><li>|</li></ul>"},
        KeyCase{"enter after a heading", "<h1>Title|</h1>", {{Return}}, "<h1>Title</h1><p>|</p>"},
        KeyCase{"shift enter breaks the line", "<p>ab|cd</p>", {{Return, scShift}}, "<p>ab<br />|cd</p>"},
        KeyCase{"shift right selects, typing-free delete removes", "<p>|abcd</p>",
                {{Right, scShift}, {Right, scShift}, {zpKey::Delete}}, "<p>|cd</p>"},
        KeyCase{"selection across blocks is deleted with its joints", "<p>ab|</p><p>cd</p>",
                {{Left, scShift}, {zpKey::Down, scShift}, {Back}}, "<p>ab|d</p>"},
        KeyCase{"bold a selection", "<p>|abc</p>",
                {{Right, scShift}, {Right, scShift}, {'B', scCtrl}}, "<p><b>ab</b>|c</p>"},
        KeyCase{"bold again takes it off", "<p><b>|ab</b>c</p>",
                {{Right, scShift}, {Right, scShift}, {'B', scCtrl}}, "<p>ab|c</p>"}),
    CaseName());

// The saved HTML writes the accented Latin letter as an entity but the Chinese and Hebrew letters
// as themselves. The blank typed last stays an ordinary blank before the caret.
TEST(Typing, TextOfAnyScriptGoesInAtTheCaret)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|b</p>");
    f.Edit->InsertTextAtCaret(QString::fromUtf8("\u00E9\u4E2D\u05D0 "));
    EXPECT_EQ(f.CaretBody(), QString::fromUtf8("<p>a&eacute;\u4E2D\u05D0 |b</p>"));
}

// Typing over a selection replaces it in one call and leaves nothing selected, so the next
// character would go in after "X" instead of replacing it.
TEST(Typing, ReplacesTheSelection)
{
    EditorFixture f;
    f.LoadWithCaret("<p>|abc</p>");
    f.Edit->KeyDown(Right, scShift);
    f.Edit->KeyDown(Right, scShift);
    EXPECT_EQ(f.Edit->GetSelectedText(), "ab");
    f.Edit->InsertTextAtCaret("X");
    EXPECT_EQ(f.CaretBody(), "<p>X|c</p>");
    EXPECT_TRUE(f.Edit->GetSelectedText().isEmpty());
}

// Typing, Backspace and Enter are each tried, since all of them must respect the read-only state.
// Moving the caret is not an edit and goes on working.
TEST(Typing, ReadOnlyChangesNothing)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|b</p>");
    f.Edit->SetReadOnly(true);
    f.Edit->InsertTextAtCaret("X");
    f.Edit->KeyDown(Back, 0);
    f.Edit->KeyDown(Return, 0);
    EXPECT_EQ(f.CaretBody(), "<p>a|b</p>");
    f.Edit->KeyDown(Left, 0); // the caret still moves
    EXPECT_EQ(f.CaretBody(), "<p>|ab</p>");
}

// Every step of an editing session, undone back to the start and redone forward again.
TEST(UndoRedo, EveryStepBackAndForth)
{
    EditorFixture f;
    f.LoadWithCaret("<p>|</p>");
    // Holds the saved HTML after every step, with the freshly loaded document at index 0, so that
    // states[n] is the document after step n.
    std::vector<QString> states{f.Body()};
    auto step = [&](auto action) {
        action();
        states.push_back(f.Body());
    };
    step([&] { f.Edit->InsertTextAtCaret("hello"); });
    step([&] { f.Edit->KeyDown(Return, 0); });
    step([&] { f.Edit->InsertTextAtCaret("world"); });
    // Selecting and making bold form one step, because the selection alone changes no HTML and so
    // has no state of its own to go back to.
    step([&] {
        f.Edit->KeyDown(zpKey::Home, scShift);
        f.Edit->KeyDown('B', scCtrl);
    });
    // Shift+Enter adds a line break at the end of "world", and the Backspace in the next step
    // takes it out again. So states[6] reads the same as states[4], with states[5] between them.
    step([&] {
        f.Edit->KeyDown(zpKey::End, 0);
        f.Edit->KeyDown(Return, scShift);
    });
    step([&] { f.Edit->KeyDown(Back, 0); });
    ASSERT_EQ(states.back(), "<p>hello</p><p><b>world</b></p>");
    // Typing after an edit starts no new snapshot: "world" goes with the Enter before it.
    std::vector<QString> expected{states[6], states[5], states[4], states[3], states[1], states[0]};
    // The expected states run from newest to oldest, and entry 0 is the document as it stands. The
    // first undo must therefore give entry 1, the one with the line break. states[2], the empty
    // paragraph after Enter, is skipped because the typing joined that step.
    for (size_t i = 1; i < expected.size(); ++i) {
        ASSERT_TRUE(f.Edit->CanUndo());
        f.Edit->Undo();
        EXPECT_EQ(f.Body(), expected[i]) << i;
    }
    EXPECT_FALSE(f.Edit->CanUndo());
    // The index is compared before it is lowered, so with six entries the body runs for 4, 3, 2, 1
    // and 0. It visits the states in reverse and ends on the newest document, without the unsigned
    // index being used below zero.
    for (size_t i = expected.size() - 1; i-- > 0;) {
        ASSERT_TRUE(f.Edit->CanRedo());
        f.Edit->Redo();
        EXPECT_EQ(f.Body(), expected[i]) << i;
    }
    EXPECT_FALSE(f.Edit->CanRedo());
}

TEST(UndoRedo, UndoRedoUndoPushesNothing)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|</p>");
    EXPECT_FALSE(f.Edit->CanUndo()); // right after a load
    f.Edit->KeyDown(Return, 0);
    f.Edit->Undo();
    // The count is taken after the first undo, since that one pushes the present document and
    // makes the list longer. From then on, redo and undo only move within the list.
    const int count = f.Edit->UndoList->Count();
    f.Edit->Redo();
    f.Edit->Undo();
    EXPECT_EQ(f.Edit->UndoList->Count(), count);
    EXPECT_EQ(f.Body(), "<p>a</p>");
    // A new edit drops the redo entries.
    f.Edit->KeyDown(Back, 0);
    EXPECT_FALSE(f.Edit->CanRedo());
}

// Typing right after an undo used to join no snapshot, so a redo threw the typed text away.
TEST(UndoRedo, TypingAfterUndoCanItselfBeUndone)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|</p>");
    f.Edit->KeyDown(Return, 0);
    f.Edit->InsertTextAtCaret("b");
    f.Edit->KeyDown(Return, 0);
    f.Edit->Undo();
    ASSERT_EQ(f.Body(), "<p>a</p><p>b</p>");
    // The undo has to put the caret back after "b" as well, or "c" would land somewhere else.
    // Typing here starts a new step and drops the redo entry for the second Enter.
    f.Edit->InsertTextAtCaret("c");
    EXPECT_FALSE(f.Edit->CanRedo());
    // With nothing left to redo, this call must leave the typed "c" alone. The undo after it
    // removes only "c" and keeps "b", which belongs to the earlier step.
    f.Edit->Redo();
    EXPECT_EQ(f.Body(), "<p>a</p><p>bc</p>");
    f.Edit->Undo();
    EXPECT_EQ(f.Body(), "<p>a</p><p>b</p>");
}

TEST(UndoRedo, FiftySnapshotsAtMost)
{
    EditorFixture f;
    f.LoadWithCaret("<p>|</p>");
    // Each Enter is an undo step of its own, unlike typing, so 60 of them overrun the limit of
    // fifty and the oldest snapshots are lost.
    for (int i = 0; i < 60; ++i)
        f.Edit->KeyDown(Return, 0);
    int undone = 0;
    while (f.Edit->CanUndo()) {
        f.Edit->Undo();
        ++undone;
    }
    // The first undo pushes the present document, so 49 steps go back.
    EXPECT_EQ(undone, 49);
    // Sixty Enters make 61 paragraphs, and 49 undone steps take away 49 of them. The 12 left are
    // the first paragraph and the 11 splits that can no longer be undone.
    EXPECT_EQ(f.Body().count("<p>"), 1 + 11);
}

TEST(ChangeEvents, RaisedOnceAndNotFromInsideThemselves)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|</p>");
    struct Counts {
        int Changed = 0, Change = 0, Moved = 0;
        uint8_t LastKind = 0;
    } counts;
    // The handlers capture nothing and reach the counts through the data pointer passed beside
    // them. This one edits only on its first call, so if the event were raised again from inside
    // it, the test would fail on the count instead of recursing without end.
    f.Edit->OnDocumentChanged = TzpEditNotifyEvent(
        [](void *data, TzpHTMLEditBase *edit) {
            auto *c = static_cast<Counts *>(data);
            if (++c->Changed == 1)
                edit->InsertTextAtCaret("!"); // changes the document from inside the handler
        },
        &counts);
    f.Edit->OnDocumentChange = TzpDocumentChangeEvent(
        [](void *data, TzpHTMLEditBase *, uint8_t kind) {
            auto *c = static_cast<Counts *>(data);
            ++c->Change;
            c->LastKind = kind;
        },
        &counts);
    f.Edit->OnCursorMoved = TzpEditNotifyEvent(
        [](void *data, TzpHTMLEditBase *) { ++static_cast<Counts *>(data)->Moved; }, &counts);
    f.Edit->KeyDown(Return, 0);
    // The insertion made by the handler raises no second event, yet its "!" stays in the document,
    // in the paragraph Enter has just opened.
    EXPECT_EQ(counts.Changed, 1);
    EXPECT_GE(counts.Change, 1);
    EXPECT_EQ(f.Body(), "<p>a</p><p>!</p>");
    // Clearing the counts arms the handler's insertion again, so a caret move wrongly reported as
    // a change would also alter the text.
    counts = {};
    f.Edit->KeyDown(Left, 0);
    EXPECT_EQ(counts.Changed, 0);
    EXPECT_EQ(counts.Moved, 1);
}

TEST(SplitEvents, EnterReportsASplitBlock)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|b</p>");
    uint8_t kind = 99;
    // Each event overwrites the kind, so the checks below see the last one raised: a split for
    // Enter, then the unknown kind for typed text.
    f.Edit->OnDocumentChange = TzpDocumentChangeEvent(
        [](void *data, TzpHTMLEditBase *, uint8_t k) { *static_cast<uint8_t *>(data) = k; }, &kind);
    f.Edit->KeyDown(Return, 0);
    EXPECT_EQ(kind, dcSplitBlock);
    f.Edit->InsertTextAtCaret("x");
    EXPECT_EQ(kind, dcUnknownChange);
}

TEST(Mouse, AClickPutsTheCaretBetweenCharacters)
{
    EditorFixture f(400, 300);
    f.LoadWithCaret("<p>|abcd</p><p>efgh</p>");
    // Characters are 8 wide from x 10: x 27 is the left half of "c", x 31 its right half.
    f.Edit->MouseDown(27, 12, false, 1);
    f.Edit->MouseUp(27, 12);
    EXPECT_EQ(f.CaretBody(), "<p>ab|cd</p><p>efgh</p>");
    // In the second line "g" covers x 26 to 34 with its middle at 30, so 31 puts the caret after
    // it.
    f.Edit->MouseDown(31, 40, false, 1);
    EXPECT_EQ(f.CaretBody(), "<p>abcd</p><p>efg|h</p>");
    // Past the end of a line, and below the last one.
    f.Edit->MouseDown(300, 12, false, 1);
    EXPECT_EQ(f.CaretBody(), "<p>abcd|</p><p>efgh</p>");
    // A click below the text takes the last line but still goes by x: 12 is in the left half of
    // "e", which covers 10 to 18, so the caret goes before it.
    f.Edit->MouseDown(12, 250, false, 1);
    EXPECT_EQ(f.CaretBody(), "<p>abcd</p><p>|efgh</p>");
    // A drag selects.
    f.Edit->MouseMove(27, 40, true);
    // The button is still down from the click before "e", which is the anchor. Moving to x 27, the
    // left half of "g", selects the two letters between.
    EXPECT_EQ(f.Edit->GetSelectedText(), "ef");
}

TEST(Caret, StandsWhereTheLayoutPutsIt)
{
    EditorFixture f(400, 300);
    f.LoadWithCaret("<p>ab|c</p>");
    f.Host.Focused = true;
    f.Edit->KeyDown(Right, 0);
    // Three characters of width 8 from x 10 put the caret at 10 + 3 * 8 = 34. The host must be
    // given the same place as the control keeps.
    EXPECT_EQ((std::vector<int>{f.Edit->GetCaret()->X, f.Edit->GetCaret()->Y}), (std::vector<int>{34, 10}));
    EXPECT_EQ((std::vector<int>{f.Host.CaretX, f.Host.CaretY}), (std::vector<int>{34, 10}));
}

} // namespace
