// The editing options the host sets: the formatting shortcuts, the rules for typed blanks and
// tabs, and line breaks next to line breaks. Each edit is undone and redone.
#include "tests/htmledit/editor/TestHost.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// The edit's result, then the document before it after Undo, then the result again after Redo.
void ExpectUndoRedo(EditorFixture &f, const QString &before, const QString &after)
{
    EXPECT_EQ(f.CaretBody(), after);
    // An edit that should change nothing may leave no step, so there is nothing to take back and
    // the check ends here.
    if (before == after)
        return;
    f.Edit->Undo();
    // Only the text is compared after Undo and Redo, not the caret's place. remove() works in
    // place, hence the copy.
    EXPECT_EQ(f.Body(), QString(before).remove(u'|'));
    f.Edit->Redo();
    EXPECT_EQ(f.Body(), QString(after).remove(u'|'));
}

// Option points to a member of TShortcuts and not to a value, so one loop can switch a different
// shortcut in each row's editor.
struct ShortcutCase {
    char Key;
    bool TShortcuts::*Option;
    const char *Formatted;
};

// Each row goes through three rounds in one editor: its own shortcut off, the other two while it
// is off, then its own switched on again.
TEST(EditingOptions, FormattingShortcutsWorkOnlyWhileSwitchedOn)
{
    const ShortcutCase cases[] = {
        {'B', &TShortcuts::Bold, "<p><b>ab</b>c</p>"},
        {'I', &TShortcuts::Italic, "<p><i>ab</i>c</p>"},
        {'U', &TShortcuts::Underline, "<p><u>ab</u>c</p>"},
    };
    for (const ShortcutCase &c : cases) {
        EditorFixture f;
        f.LoadWithCaret("<p>|abc</p>");
        f.Edit->KeyDown(zpKey::Right, scShift);
        f.Edit->KeyDown(zpKey::Right, scShift);
        // The member pointer is applied to the object that get() returns, and the assignment comes
        // last, so this clears just the row's own flag.
        f.Edit->EditingOptions.Shortcuts.get()->*c.Option = false;
        f.Edit->KeyDown(uint8_t(c.Key), scCtrl);
        EXPECT_EQ(f.Body(), "<p>abc</p>") << c.Key;
        EXPECT_FALSE(f.Edit->CanUndo()) << c.Key;
        // The other two shortcuts still work.
        for (char other : {'B', 'I', 'U'})
            if (other != c.Key) {
                // Loaded afresh for each key, so that formatting left by the key before cannot
                // pass for this one's effect.
                f.LoadWithCaret("<p>|abc</p>");
                f.Edit->KeyDown(zpKey::Right, scShift);
                f.Edit->KeyDown(zpKey::Right, scShift);
                f.Edit->KeyDown(uint8_t(other), scCtrl);
                // Any change will do here; the exact markup is checked in that shortcut's own row.
                EXPECT_NE(f.Body(), "<p>abc</p>") << other;
            }
        f.LoadWithCaret("<p>|abc</p>");
        f.Edit->KeyDown(zpKey::Right, scShift);
        f.Edit->KeyDown(zpKey::Right, scShift);
        f.Edit->EditingOptions.Shortcuts.get()->*c.Option = true;
        f.Edit->KeyDown(uint8_t(c.Key), scCtrl);
        EXPECT_EQ(f.Body(), c.Formatted) << c.Key;
        f.Edit->Undo();
        EXPECT_EQ(f.Body(), "<p>abc</p>") << c.Key;
        f.Edit->Redo();
        EXPECT_EQ(f.Body(), c.Formatted) << c.Key;
    }
}

// Typed goes in with a single call, so a row can show how a run of blanks within one insertion is
// treated, apart from blanks already in the document.
struct TypingCase {
    const char *Name;
    const char *Before; // "|" marks the caret
    bool AllowMultipleSpaces;
    int TabStops;
    const char *Typed;
    const char *After;
};

TEST(EditingOptions, TypedBlanksFollowTheSpaceRules)
{
    // Without multiple spaces a typed blank beside an existing one is dropped, or the caret steps
    // over the one ahead. With them it becomes a no-break space, since HTML shows adjacent plain
    // blanks as one. A run inside the typed text shrinks to its first blank either way: in "x  \t
    // y" two blanks, a tab and a blank leave one, giving "ax y". A lone tab becomes as many
    // no-break spaces as there are tab stops, and still one when there are none.
    const TypingCase cases[] = {
        {"space after space is dropped", "<p>a |b</p>", false, 0, " ", "<p>a |b</p>"},
        {"space after space kept as nbsp", "<p>a |b</p>", true, 0, " ", "<p>a &nbsp;|b</p>"},
        {"space before space steps over it", "<p>a| b</p>", false, 0, " ", "<p>a |b</p>"},
        {"space before space kept as nbsp", "<p>a| b</p>", true, 0, " ", "<p>a&nbsp;| b</p>"},
        {"leading space kept as nbsp", "<p>|ab</p>", true, 0, " ", "<p>&nbsp;|ab</p>"},
        {"leading space after a break", "<p>a<br />|b</p>", true, 0, " ", "<p>a<br />&nbsp;|b</p>"},
        {"runs collapse to their first blank", "<p>a|</p>", false, 0, "x  \t y", "<p>ax y|</p>"},
        {"runs collapse with several spaces allowed", "<p>a|</p>", true, 0, "x   y", "<p>ax y|</p>"},
        {"trailing blank before a blank goes", "<p>a| b</p>", false, 0, "x ", "<p>ax| b</p>"},
        {"leading blank after a blank goes", "<p>a |b</p>", false, 0, " x", "<p>a x|b</p>"},
        {"tab with no tab stops is one nbsp", "<p>a|b</p>", false, 0, "\t", "<p>a&nbsp;|b</p>"},
        {"tab with one tab stop is one nbsp", "<p>a|b</p>", false, 1, "\t", "<p>a&nbsp;|b</p>"},
        {"tab with four tab stops", "<p>a|b</p>", false, 4, "x\ty", "<p>ax&nbsp;&nbsp;&nbsp;&nbsp;y|b</p>"},
        {"blanks inside a bold run", "<p><b>a |</b>b</p>", false, 0, " ", "<p><b>a |</b>b</p>"},
    };
    for (const TypingCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EditorFixture f;
        f.Edit->EditingOptions.AllowMultipleSpaces = c.AllowMultipleSpaces;
        f.Edit->EditingOptions.TabStops = c.TabStops;
        f.LoadWithCaret(c.Before);
        f.Edit->InsertTextAtCaret(QString::fromUtf8(c.Typed));
        // A row where only the caret moves, such as stepping over a blank, still goes through Undo
        // and Redo, as its two strings differ in the mark; the body must stay the same throughout.
        ExpectUndoRedo(f, c.Before, c.After);
    }
}

TEST(EditingOptions, TypingASpaceTwiceWithAndWithoutMultipleSpaces)
{
    EditorFixture f;
    f.LoadWithCaret("<p>word|</p>");
    f.Edit->InsertTextAtCaret(" ");
    f.Edit->InsertTextAtCaret(" ");
    f.Edit->InsertTextAtCaret("x");
    // The second blank was dropped, so "x" follows a single one.
    EXPECT_EQ(f.CaretBody(), "<p>word x|</p>");
    f.Edit->EditingOptions.AllowMultipleSpaces = true;
    // A blank after a no-break space is a plain one again: the page keeps every other one.
    f.Edit->InsertTextAtCaret(" ");
    f.Edit->InsertTextAtCaret(" ");
    f.Edit->InsertTextAtCaret(" ");
    // Of the three blanks after "x" the first is plain, the second a no-break space and the third
    // plain again.
    EXPECT_EQ(f.CaretBody(), "<p>word x &nbsp; |</p>");
}

struct BreakCase {
    const char *Name;
    const char *Before;
    bool Allow;
    const char *After;
};

TEST(EditingOptions, LineBreakBesideALineBreak)
{
    // Blanks between a break and the caret do not hide the break. With a break ahead the caret
    // only passes it, and if that break ends its paragraph the caret lands at the start of the
    // next one. When breaks may repeat, the new one goes in before the caret and an existing one
    // ahead stays behind it.
    const BreakCase cases[] = {
        {"after a break, nothing", "<p>a<br />|b</p>", false, "<p>a<br />|b</p>"},
        {"after a break and blanks, nothing", "<p>a<br /> |b</p>", false, "<p>a<br /> |b</p>"},
        {"before a break, the caret passes it", "<p>a|<br />b</p>", false, "<p>a<br />|b</p>"},
        {"before a break at the end", "<p>a|<br /></p><p>c</p>", false, "<p>a<br /></p><p>|c</p>"},
        {"away from breaks, a break", "<p>a|b</p>", false, "<p>a<br />|b</p>"},
        {"allowed after a break", "<p>a<br />|b</p>", true, "<p>a<br /><br />|b</p>"},
        {"allowed before a break", "<p>a|<br />b</p>", true, "<p>a<br />|<br />b</p>"},
    };
    for (const BreakCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EditorFixture f;
        f.Edit->EditingOptions.AllowMultipleLineBreaks = c.Allow;
        f.LoadWithCaret(c.Before);
        // Shift with Enter asks for a line break; Enter alone would split the paragraph.
        f.Edit->KeyDown(zpKey::Return, scShift);
        ExpectUndoRedo(f, c.Before, c.After);
    }
}

} // namespace
