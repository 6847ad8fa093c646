// The block events of Enter, Backspace and Delete and the double click over text: what they
// are told, and what their answers change.
#include "tests/htmledit/editor/TestHost.h"

#include "htmldoc/zpLookupLists.h"
#include "htmledit/zpNodes.h"
#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

using namespace zpKey;

// What a split handler saw and what it answers.
struct SplitRecord {
    int Calls = 0;
    QString Current;
    uint8_t Position = 99;
    QString First, Second; // answers; empty keeps the preset
    bool Allow = true;
};

// The event is a plain function plus a data pointer, so the lambda captures nothing and reaches
// the record through that pointer. The record must therefore outlive the key presses that can
// raise the event.
TzpSplitBlockEvent splitHandler(SplitRecord &r)
{
    return TzpSplitBlockEvent(
        [](void *data, TzpHTMLEditBase *, const QString &current, uint8_t position, QString &first,
           QString &second, bool &allow) {
            auto *r = static_cast<SplitRecord *>(data);
            ++r->Calls;
            r->Current = current;
            r->Position = position;
            // Both answers arrive preset to the current class and the split arrives allowed, so a
            // handler that touches nothing gets an ordinary split.
            EXPECT_EQ(first, current);
            EXPECT_EQ(second, current);
            EXPECT_TRUE(allow);
            // An empty answer means "leave the preset", so this record cannot ask for a block
            // without a class.
            if (!r->First.isEmpty())
                first = r->First;
            if (!r->Second.isEmpty())
                second = r->Second;
            allow = r->Allow;
        },
        &r);
}

TEST(SplitBlockEvent, ToldTheClassAndWhereTheCaretStands)
{
    // The heading has no class, so the handler is told an empty string, not the tag name.
    const struct {
        const char *Before;
        const char *Class;
        uint8_t Position;
    } cases[] = {
        {"<p class=\"note\">|ab</p>", "note", cpBlockBegin},
        {"<p class=\"note\">a|b</p>", "note", cpBlockMiddle},
        {"<p class=\"note\">ab|</p>", "note", cpBlockEnd},
        {"<h2>x|</h2>", "", cpBlockEnd},
    };
    for (const auto &c : cases) {
        EditorFixture f;
        f.LoadWithCaret(c.Before);
        // A new record for each case starts the count at zero, so one call means one call for this
        // key press.
        SplitRecord r;
        f.Edit->OnSplitBlock = splitHandler(r);
        f.Edit->KeyDown(Return, 0);
        EXPECT_EQ(r.Calls, 1) << c.Before;
        EXPECT_EQ(r.Current, c.Class) << c.Before;
        EXPECT_EQ(r.Position, c.Position) << c.Before;
    }
}

TEST(SplitBlockEvent, RefusedSplitChangesNothing)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|b</p>");
    SplitRecord r;
    r.Allow = false;
    f.Edit->OnSplitBlock = splitHandler(r);
    f.Edit->KeyDown(Return, 0);
    EXPECT_EQ(r.Calls, 1);
    EXPECT_EQ(f.CaretBody(), "<p>a|b</p>");
    // A refused split must not leave an empty undo step behind, or the next Undo would appear to
    // do nothing.
    EXPECT_FALSE(f.Edit->CanUndo());
}

TEST(SplitBlockEvent, TheTwoBlocksTakeTheChosenClassesInOneUndoStep)
{
    EditorFixture f;
    f.LoadWithCaret("<p class=\"note\">a|b</p>");
    SplitRecord r;
    r.First = "first";
    r.Second = "second";
    f.Edit->OnSplitBlock = splitHandler(r);
    f.Edit->KeyDown(Return, 0);
    // Both halves lose the old class "note", and the caret moves to the start of the second block.
    EXPECT_EQ(f.CaretBody(), "<p class=\"first\">a</p><p class=\"second\">|b</p>");
    f.Edit->Undo();
    EXPECT_EQ(f.CaretBody(), "<p class=\"note\">a|b</p>");
    // One Undo has taken back the split and both class changes; nothing left to undo proves they
    // were recorded as a single step.
    EXPECT_FALSE(f.Edit->CanUndo());
    f.Edit->Redo();
    EXPECT_EQ(f.CaretBody(), "<p class=\"first\">a</p><p class=\"second\">|b</p>");
}

TEST(SplitBlockEvent, NotRaisedWhereEnterSplitsNoBlock)
{
    // Enter is handled in three other ways here, and the handler must stay silent in each. The
    // cases check the call count alone, not the resulting HTML.
    const char *cases[] = {
        "<ul><li>a</li><li>|</li></ul>",                    // the list ends
        "<table><tr><td>a|b</td></tr></table>",             // a line break
        "<p><a href=\"http://example.org/\">li|nk</a></p>", // nothing
    };
    for (const char *before : cases) {
        EditorFixture f;
        f.LoadWithCaret(before);
        SplitRecord r;
        f.Edit->OnSplitBlock = splitHandler(r);
        f.Edit->KeyDown(Return, 0);
        EXPECT_EQ(r.Calls, 0) << before;
    }
}

TEST(EnterKey, InsideALinkDoesNothing)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a <a href=\"http://example.org/\">li|nk</a></p>");
    f.Edit->KeyDown(Return, 0);
    // The caret is compared too, so the key neither splits the link nor moves the position.
    EXPECT_EQ(f.CaretBody(), "<p>a <a href=\"http://example.org/\">li|nk</a></p>");
}

struct MergeRecord {
    int Calls = 0;
    QString First, Second;
    bool FirstEmpty = false, SecondEmpty = false;
    QString Answer; // empty keeps the preset
};

// Works like splitHandler: the record travels as the data pointer, keeps what the event was told
// and supplies the answer.
TzpMergeBlocksEvent mergeHandler(MergeRecord &r)
{
    return TzpMergeBlocksEvent(
        [](void *data, TzpHTMLEditBase *, const QString &first, const QString &second,
           bool firstEmpty, bool secondEmpty, QString &merged) {
            auto *r = static_cast<MergeRecord *>(data);
            ++r->Calls;
            r->First = first;
            r->Second = second;
            r->FirstEmpty = firstEmpty;
            r->SecondEmpty = secondEmpty;
            // The preset for the merged block is the first block's class, so that class wins
            // unless the handler writes another.
            EXPECT_EQ(merged, first);
            if (!r->Answer.isEmpty())
                merged = r->Answer;
        },
        &r);
}

TEST(MergeBlocksEvent, BackspaceAndDeleteTellBothBlocks)
{
    // Backspace starts from the second block and Delete from the first, yet both report the blocks
    // in document order. The last two cases show that emptiness does not change the winner: an
    // empty first block still passes on its class "a", and a first block without a class drops the
    // second's "b".
    const struct {
        const char *Before;
        uint8_t Key;
        const char *First, *Second;
        bool FirstEmpty, SecondEmpty;
        const char *After;
    } cases[] = {
        {"<p class=\"a\">x</p><p class=\"b\">|y</p>", Back, "a", "b", false, false,
         "<p class=\"a\">x|y</p>"},
        {"<p class=\"a\">x|</p><p class=\"b\">y</p>", Delete, "a", "b", false, false,
         "<p class=\"a\">x|y</p>"},
        {"<p>x</p><p class=\"b\">|</p>", Back, "", "b", false, true, "<p>x|</p>"},
        {"<p class=\"a\">|</p><p>y</p>", Delete, "a", "", true, false, "<p class=\"a\">|y</p>"},
    };
    for (const auto &c : cases) {
        EditorFixture f;
        f.LoadWithCaret(c.Before);
        MergeRecord r;
        f.Edit->OnMergeBlocks = mergeHandler(r);
        f.Edit->KeyDown(c.Key, 0);
        EXPECT_EQ(r.Calls, 1) << c.Before;
        EXPECT_EQ(r.First, c.First) << c.Before;
        EXPECT_EQ(r.Second, c.Second) << c.Before;
        EXPECT_EQ(r.FirstEmpty, c.FirstEmpty) << c.Before;
        EXPECT_EQ(r.SecondEmpty, c.SecondEmpty) << c.Before;
        EXPECT_EQ(f.CaretBody(), c.After) << c.Before;
        f.Edit->Undo();
        // The starting HTML contains the caret mark, so Undo has to bring back the caret as well
        // as both blocks.
        EXPECT_EQ(f.CaretBody(), c.Before);
    }
}

TEST(MergeBlocksEvent, TheMergedBlockTakesTheAnsweredClass)
{
    EditorFixture f;
    f.LoadWithCaret("<p class=\"a\">x</p><p class=\"b\">|y</p>");
    MergeRecord r;
    // The answer may be written like a style sheet selector: the leading dot is dropped and the
    // block gets class "c".
    r.Answer = ".c";
    f.Edit->OnMergeBlocks = mergeHandler(r);
    f.Edit->KeyDown(Back, 0);
    EXPECT_EQ(f.CaretBody(), "<p class=\"c\">x|y</p>");
    f.Edit->Undo();
    EXPECT_EQ(f.CaretBody(), "<p class=\"a\">x</p><p class=\"b\">|y</p>");
}

TEST(MergeBlocksEvent, NotRaisedWithoutAMerge)
{
    // These are the ways Backspace and Delete can act, or do nothing, without joining two blocks;
    // asking the handler here would offer a class for a merge that does not happen.
    const struct {
        const char *Before;
        uint8_t Key;
    } cases[] = {
        {"<p>x</p><p>a|b</p>", Back},                           // a character
        {"<p>|x</p>", Back},                                    // no block before
        {"<p>x|</p>", Delete},                                  // no block after
        {"<table><tr><td>a</td><td>|b</td></tr></table>", Back}, // cells never merge
        {"<ul><li>a</li><li>|b</li></ul>", Back},               // the item becomes a paragraph
    };
    for (const auto &c : cases) {
        EditorFixture f;
        f.LoadWithCaret(c.Before);
        MergeRecord r;
        f.Edit->OnMergeBlocks = mergeHandler(r);
        f.Edit->KeyDown(c.Key, 0);
        EXPECT_EQ(r.Calls, 0) << c.Before;
    }
}

TEST(TextDoubleClickedEvent, AHandlerTakesTheClickOrLeavesTheWordSelection)
{
    // Without a handler, and with one that clears the flag, the word is selected; a handler
    // that leaves the flag set takes the click.
    const struct {
        bool Assigned;
        bool Take;
        const char *Selected;
    } cases[] = {{false, false, "word"}, {true, false, "word"}, {true, true, ""}};
    for (const auto &c : cases) {
        EditorFixture f;
        f.Load("<p>one word two</p>");
        int calls = 0;
        // The callback has a single data pointer, so the counter and the wanted answer are
        // bundled. Both live in the loop body and outlast the clicks below.
        struct Answer {
            int *Calls;
            bool Take;
        } answer{&calls, c.Take};
        // The first case leaves the event unassigned, so the editor has to cope with having no
        // handler.
        if (c.Assigned)
            f.Edit->OnTextDoubleClicked = TzpTextDoubleClickedEvent(
                [](void *data, TzpHTMLEditBase *, bool &handled) {
                    auto *a = static_cast<Answer *>(data);
                    ++*a->Calls;
                    // The flag arrives set, so a handler that does nothing takes the click; it
                    // must clear the flag to let the word be selected.
                    EXPECT_TRUE(handled);
                    handled = a->Take;
                },
                &answer);
        // "word" starts after "one " (4 characters of 8 pixels) right of the 10-pixel padding.
        TzpTextNode *line = f.Edit->TextNodes().front();
        // Counted from the line's left edge, "one " fills pixels 0 to 31 and "w" 32 to 39, so 5 x
        // 8 + 2 = 42 falls inside the "o" of "word".
        const int32_t x = line->AbsoluteLeft() + 5 * 8 + 2;
        const int32_t y = line->AbsoluteTop() + 2;
        // A double click arrives as a full single click followed by a press with a count of 2. The
        // single call expected below shows that the first press does not raise the event.
        f.Edit->MouseDown(x, y, false, 1);
        f.Edit->MouseUp(x, y);
        f.Edit->MouseDown(x, y, false, 2);
        f.Edit->MouseUp(x, y);
        EXPECT_EQ(calls, c.Assigned ? 1 : 0);
        // When the handler takes the click, the selection stays empty.
        EXPECT_EQ(f.Edit->GetSelectedText(), c.Selected);
    }
}

} // namespace
