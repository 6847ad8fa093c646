// The editor actions over the editing control, offscreen: enabled and checked states from the
// control's state at the caret, and what executing each does to the document.
#include "htmledit/ui/zpEditorActions.h"
#include "htmledit/ui/zpHtmlEditWidget.h"

#include <QApplication>
#include <QClipboard>
#include <gtest/gtest.h>

namespace {

// Runs a list of actions against a real editing control and checks their enabled state, their
// checked state and the HTML that results. A test loads markup with the caret marked, the list
// recomputes its states from the control, an action found by object name is triggered, and the
// body is read back for comparison. While the control is hidden, states do not follow the document
// by themselves, so the helpers refresh the list after loading, selecting and running. A test that
// edits or moves the caret directly has to refresh it by hand before reading a state.
class EditorActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor = std::make_unique<TzpHTMLEdit>();
        editor->resize(400, 300);
        // The tests compare generated HTML as exact strings, so both generator options are fixed
        // here, before a document is loaded.
        edit().CodeGenerator.BeautifyCode = false;
        edit().CodeGenerator.PutNBSPIntoEmptyBlocks = false;
        CreateHtmlEditActions(list, &list);
        list.SetEditor(editor.get());
    }
    // Valid only while the fixture holds an editor; after editor.reset() there is nothing to refer
    // to.
    TzpHTMLEditBase &edit() { return editor->Edit(); }
    // "|" marks the caret.
    void load(const QString &html)
    {
        // QString::replace changes the string it is called on, hence the copy. Each bar in the
        // markup becomes a caret marker, so test HTML cannot contain a literal one.
        QString text = html;
        edit().LoadHtml(text.replace(QStringLiteral("|"), edit().CodeGenerator.EditingPositionComment), true, false);
        list.UpdateActions();
    }
    QString body()
    {
        // The option is on just for this one call, so the caret comes out as the marker comment
        // and is turned back into a bar. Tests that call GetBodyHtml directly get the same HTML
        // without a caret in it.
        edit().CodeGenerator.SaveLastEditingPosition = true;
        QString html = edit().GetBodyHtml();
        edit().CodeGenerator.SaveLastEditingPosition = false;
        return html.replace(edit().CodeGenerator.EditingPositionComment, QStringLiteral("|"));
    }
    // Gives nullptr for an unknown name. Apart from the first test, callers use the result
    // unchecked, so the name must be one that CreateHtmlEditActions sets. The cast relies on the
    // list holding nothing but TzpHtmlEditAction objects.
    TzpHtmlEditAction *action(const char *name)
    {
        for (QAction *a : list.Actions())
            if (a->objectName() == QLatin1String(name))
                return static_cast<TzpHtmlEditAction *>(a);
        return nullptr;
    }
    // Extends the selection from the caret by one Right command per step, with the flag set to
    // select: "a|bc" and 2 steps select "bc".
    void select(int shiftRights)
    {
        for (int i = 0; i < shiftRights; ++i)
            edit().ExecuteEditorCommand(zpCmd::Right, true);
        list.UpdateActions();
    }
    void run(const char *name)
    {
        // QAction::trigger does nothing on a disabled action, so the enabled state has to match
        // the document before the call. The second refresh makes the checked state reflect what
        // the action did.
        list.UpdateActions();
        action(name)->trigger();
        list.UpdateActions();
    }

    // Declared before the editor and therefore destroyed after it: at teardown the list outlives
    // the control it refers to and must have let go of it.
    TzpHtmlEditActionList list;
    std::unique_ptr<TzpHTMLEdit> editor;
};

TEST_F(EditorActions, EveryActionIsThereWithItsTexts)
{
    struct Case {
        const char *name, *caption, *hint;
    };
    // Caption and hint differ for bold and the three clipboard actions; the other rows carry the
    // same text twice.
    const std::vector<Case> cases = {
        {"zpBoldAction1", "Bold", "Boldface"},          {"zpItalicAction1", "Italic", "Italic"},
        {"zpUnderlineAction1", "Underline", "Underline"}, {"zpAlignLeft1", "Align Left", "Align Left"},
        {"zpAlignCenter1", "Center", "Center"},         {"zpAlignRight1", "Align Right", "Align Right"},
        {"zpAlignJustify1", "Justify", "Justify"},      {"zpClipboardCutAction1", "Cut", "Cut to Clipboard"},
        {"zpClipboardCopyAction1", "Copy", "Copy to Clipboard"},
        {"zpClipboardPasteAction1", "Paste", "Paste from Clipboard"},
        {"zpOrderedList1", "Ordered List", "Ordered List"},
        {"zpDecreaseListIndent1", "Decrease List Indent", "Decrease List Indent"},
        {"zpIncreaseListIndent1", "Increase List Indent", "Increase List Indent"},
        {"zpUnorderedList1", "Unordered List", "Unordered List"},
        {"zpRevealTags1", "Reveal Tags", "Reveal Tags"},
    };
    for (const Case &c : cases) {
        TzpHtmlEditAction *a = action(c.name);
        // Fatal, because the following checks dereference the pointer.
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(a->toolTip(), QString::fromLatin1(c.hint));
        EXPECT_EQ(a->Editor(), editor.get());
    }
}

// With a bare caret inside bold text, the action takes away the whole surrounding element instead
// of splitting it at the caret, and the caret keeps its place between the same two letters.
TEST_F(EditorActions, BoldAtTheCaretRemovesItsElement)
{
    load(QStringLiteral("<p>a<b>b|c</b>d</p>"));
    TzpHtmlEditAction *bold = action("zpBoldAction1");
    EXPECT_TRUE(bold->isEnabled());
    EXPECT_TRUE(bold->isChecked());
    EXPECT_FALSE(action("zpItalicAction1")->isChecked());
    run("zpBoldAction1");
    EXPECT_EQ(body(), QStringLiteral("<p>ab|cd</p>"));
    EXPECT_FALSE(bold->isChecked());
    // Undo brings the element back in one step.
    edit().Undo();
    EXPECT_EQ(edit().GetBodyHtml(), QStringLiteral("<p>a<b>bc</b>d</p>"));

    // Bold that carries a class is bold all the same, and comes off too.
    load(QStringLiteral("<p>x<b class=\"note\">y|z</b></p>"));
    EXPECT_TRUE(bold->isChecked());
    run("zpBoldAction1");
    EXPECT_EQ(edit().GetBodyHtml(), QStringLiteral("<p>xyz</p>"));
    load(QStringLiteral("<p>|x<b class=\"note\">yz</b></p>"));
    // Three steps cover x, y and z, so the selection starts outside the bold element. It still
    // counts as bold, and the action clears it.
    select(3);
    EXPECT_TRUE(bold->isChecked());
    run("zpBoldAction1");
    EXPECT_EQ(edit().GetBodyHtml(), QStringLiteral("<p>xyz</p>"));
}

// Executing a format at a bare caret after plain text stores it as pending: the state shows it at
// once, but the markup appears when text is typed.
TEST_F(EditorActions, WithoutASelectionTheFormatWaitsAtTheCaretAndShowsChecked)
{
    load(QStringLiteral("<p>a|</p>"));
    TzpHtmlEditAction *bold = action("zpBoldAction1");
    TzpHtmlEditAction *italic = action("zpItalicAction1");
    EXPECT_FALSE(bold->isChecked());
    run("zpBoldAction1");
    run("zpItalicAction1");
    EXPECT_TRUE(bold->isChecked());
    EXPECT_TRUE(italic->isChecked());
    EXPECT_FALSE(action("zpUnderlineAction1")->isChecked());
    // The typed letter takes up both pending formats. They nest in the order they were run, bold
    // outside and italic inside.
    edit().InsertTextAtCaret(QStringLiteral("x"));
    list.UpdateActions();
    EXPECT_TRUE(bold->isChecked());
    EXPECT_EQ(body(), QStringLiteral("<p>a<b><i>x|</i></b></p>"));
    // Italic again: typed text leaves the italic run, still bold.
    run("zpItalicAction1");
    EXPECT_FALSE(italic->isChecked());
    EXPECT_TRUE(bold->isChecked());
    edit().InsertTextAtCaret(QStringLiteral("y"));
    // The y lands behind the closing italic tag but still inside the bold element.
    EXPECT_EQ(body(), QStringLiteral("<p>a<b><i>x</i>y|</b></p>"));
    // A pending format the caret leaves is gone, and so is its checked state.
    run("zpUnderlineAction1");
    EXPECT_TRUE(action("zpUnderlineAction1")->isChecked());
    edit().ExecuteEditorCommand(zpCmd::Left, false);
    list.UpdateActions();
    EXPECT_FALSE(action("zpUnderlineAction1")->isChecked());
    // The abandoned underline leaves no empty element behind; the caret has merely stepped back
    // over the y.
    EXPECT_EQ(body(), QStringLiteral("<p>a<b><i>x</i>|y</b></p>"));
}

TEST_F(EditorActions, SpanActionsOverASelection)
{
    // The checked column is the state before the action runs. One formatted part of the selection
    // is enough to make it true, and then executing clears the format instead of spreading it.
    struct Case {
        const char *html;
        int shiftRights;
        const char *action;
        bool checked;
        const char *after;
    };
    const std::vector<Case> cases = {
        // Partly in bold text: checked, and executing takes bold off the selection.
        {"<p>a<b>b|c</b>de</p>", 2, "zpBoldAction1", true, "<p>a<b>b</b>cde</p>"},
        {"<p>a|bc</p>", 2, "zpItalicAction1", false, "<p>a<i>bc</i></p>"},
        {"<p>|a<u>bc</u></p>", 3, "zpUnderlineAction1", true, "<p>abc</p>"},
    };
    for (const Case &c : cases) {
        load(QString::fromLatin1(c.html));
        // In the first row two steps select c, which is bold, and d, which is not; the b before
        // the caret stays bold.
        select(c.shiftRights);
        TzpHtmlEditAction *a = action(c.action);
        EXPECT_TRUE(a->isEnabled()) << c.html;
        EXPECT_EQ(a->isChecked(), c.checked) << c.html;
        run(c.action);
        EXPECT_EQ(edit().GetBodyHtml(), QString::fromLatin1(c.after)) << c.html;
    }
}

TEST_F(EditorActions, AlignmentCheckedByTheCaretsBlock)
{
    load(QStringLiteral("<p style=\"text-align: left\">a|b</p><p>cd</p>"));
    TzpHtmlEditAction *left = action("zpAlignLeft1");
    EXPECT_TRUE(left->isEnabled());
    EXPECT_TRUE(left->isChecked());
    EXPECT_FALSE(action("zpAlignCenter1")->isChecked());
    // Already left: nothing changes, no undo step.
    const QString before = edit().GetBodyHtml();
    run("zpAlignLeft1");
    EXPECT_EQ(edit().GetBodyHtml(), before);
    // This also relies on loading a document leaving nothing to undo.
    EXPECT_FALSE(edit().CanUndo());
    run("zpAlignRight1");
    EXPECT_TRUE(action("zpAlignRight1")->isChecked());
    EXPECT_FALSE(left->isChecked());
    // Looks for the word alone, so the test does not depend on how the alignment is written into
    // the markup.
    EXPECT_TRUE(edit().GetBodyHtml().contains(QStringLiteral("right"))) << edit().GetBodyHtml().toStdString();
}

// A list action has three outcomes: a paragraph becomes a list, a list of the other kind changes
// its kind, and a list of the same kind turns back into a paragraph. Only in the last case is the
// action checked beforehand.
TEST_F(EditorActions, ListActionsMakeChangeAndRemoveLists)
{
    struct Case {
        const char *html;
        const char *action;
        bool checked;
        const char *after;
    };
    const std::vector<Case> cases = {
        {"<p>a|b</p>", "zpOrderedList1", false, "<ol><li>ab</li></ol>"},
        {"<ul><li>a|b</li></ul>", "zpOrderedList1", false, "<ol><li>ab</li></ol>"},
        {"<ol><li>a|b</li></ol>", "zpOrderedList1", true, "<p>ab</p>"},
        {"<ol><li>a|b</li></ol>", "zpUnorderedList1", false, "<ul><li>ab</li></ul>"},
        {"<ul><li>a|b</li></ul>", "zpUnorderedList1", true, "<p>ab</p>"},
    };
    for (const Case &c : cases) {
        load(QString::fromLatin1(c.html));
        EXPECT_TRUE(action(c.action)->isEnabled()) << c.html;
        EXPECT_EQ(action(c.action)->isChecked(), c.checked) << c.html << " " << c.action;
        run(c.action);
        EXPECT_EQ(edit().GetBodyHtml(), QString::fromLatin1(c.after)) << c.html << " " << c.action;
    }
    // A selection in a list leaves the list actions unchecked.
    load(QStringLiteral("<ol><li>a|bc</li></ol>"));
    select(1);
    EXPECT_FALSE(action("zpOrderedList1")->isChecked());
}

// Increasing moves the item into a new list of the same kind inside the item before it; decreasing
// lifts a nested item out to follow its former parent, and the emptied inner list disappears.
TEST_F(EditorActions, ListIndentNestsAndUnnestsTheCaretsItem)
{
    struct Case {
        const char *html;
        const char *action;
        bool enabled;
        const char *after; // nullptr: unchanged
    };
    const std::vector<Case> cases = {
        {"<ul><li>a</li><li>b|</li></ul>", "zpIncreaseListIndent1", true, "<ul><li>a<ul><li>b</li></ul></li></ul>"},
        {"<ol><li>a</li><li>b|</li></ol>", "zpIncreaseListIndent1", true, "<ol><li>a<ol><li>b</li></ol></li></ol>"},
        {"<ul><li>a<ul><li>b|</li></ul></li></ul>", "zpDecreaseListIndent1", true, "<ul><li>a</li><li>b</li></ul>"},
        {"<p>a|b</p>", "zpIncreaseListIndent1", false, nullptr},
        {"<p>a|b</p>", "zpDecreaseListIndent1", false, nullptr},
    };
    for (const Case &c : cases) {
        load(QString::fromLatin1(c.html));
        list.UpdateActions();
        EXPECT_EQ(action(c.action)->isEnabled(), c.enabled) << c.html << " " << c.action;
        // Rows without an expected result are those where the action is disabled, so there is
        // nothing to run.
        if (!c.after)
            continue;
        run(c.action);
        EXPECT_EQ(edit().GetBodyHtml(), QString::fromLatin1(c.after)) << c.html << " " << c.action;
    }
    // Not with a selection.
    load(QStringLiteral("<ul><li>a</li><li>|bc</li></ul>"));
    // The second item has one before it and could be indented with a bare caret, so the selection
    // is what disables the action here.
    select(1);
    list.UpdateActions();
    EXPECT_FALSE(action("zpIncreaseListIndent1")->isEnabled());
}

TEST_F(EditorActions, ClipboardActionsFollowTheSelectionAndTheClipboard)
{
    load(QStringLiteral("<p>a|bc</p>"));
    // The clipboard is shared by the whole process and may hold something from elsewhere; clearing
    // it gives the paste check a known start.
    QApplication::clipboard()->clear();
    list.UpdateActions();
    EXPECT_FALSE(action("zpClipboardCutAction1")->isEnabled());
    EXPECT_FALSE(action("zpClipboardCopyAction1")->isEnabled());
    EXPECT_FALSE(action("zpClipboardPasteAction1")->isEnabled());
    select(2);
    EXPECT_TRUE(action("zpClipboardCutAction1")->isEnabled());
    EXPECT_TRUE(action("zpClipboardCopyAction1")->isEnabled());
    // Cutting changes both conditions at once: the clipboard now has content, which enables paste,
    // and the selection is gone, which disables copy.
    run("zpClipboardCutAction1");
    EXPECT_EQ(edit().GetBodyHtml(), QStringLiteral("<p>a</p>"));
    EXPECT_TRUE(action("zpClipboardPasteAction1")->isEnabled());
    EXPECT_FALSE(action("zpClipboardCopyAction1")->isEnabled());
    run("zpClipboardPasteAction1");
    // The caret stays where the text was cut, so pasting restores the original paragraph.
    EXPECT_EQ(edit().GetBodyHtml(), QStringLiteral("<p>abc</p>"));
}

// The state lives in the control's RevealTags flag; the action flips it and takes its checked
// state from it.
TEST_F(EditorActions, RevealTagsFollowsTheEditor)
{
    load(QStringLiteral("<p>a|b</p>"));
    TzpHtmlEditAction *reveal = action("zpRevealTags1");
    EXPECT_TRUE(reveal->isEnabled());
    EXPECT_FALSE(reveal->isChecked());
    run("zpRevealTags1");
    EXPECT_TRUE(edit().RevealTags);
    EXPECT_TRUE(reveal->isChecked());
    run("zpRevealTags1");
    EXPECT_FALSE(edit().RevealTags);
}

TEST_F(EditorActions, WithoutAnEditorEveryActionIsDisabled)
{
    load(QStringLiteral("<p><b>a|b</b></p>"));
    // Bold has to be checked before the editor is detached, or the unchecked test below would
    // prove nothing.
    ASSERT_TRUE(action("zpBoldAction1")->isChecked());
    list.SetEditor(editor.get()); // the same again changes nothing
    EXPECT_EQ(action("zpBoldAction1")->Editor(), editor.get());
    list.SetEditor(nullptr);
    for (QAction *a : list.Actions()) {
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_FALSE(a->isChecked()) << a->objectName().toStdString();
    }
    // An editor that is destroyed is forgotten: its actions stay disabled and do nothing.
    list.SetEditor(editor.get());
    list.UpdateActions();
    EXPECT_TRUE(action("zpBoldAction1")->isEnabled());
    // From here on edit() must not be called.
    editor.reset();
    list.UpdateActions();
    for (QAction *a : list.Actions())
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // Passes by returning: the trigger must not reach the destroyed control.
    action("zpBoldAction1")->trigger();
}

} // namespace

// The idle update (which asks the clipboard) runs only while the editor is shown: a program
// whose editor is hidden is not woken several times a second.
TEST_F(EditorActions, TheIdleUpdateRunsOnlyWhileTheEditorIsShown)
{
    // The fixture creates the control without showing it.
    EXPECT_FALSE(list.Updating());
    editor->show();
    EXPECT_TRUE(list.Updating());
    editor->hide();
    EXPECT_FALSE(list.Updating());
    QWidget holder;
    editor->setParent(&holder);
    // setParent hides a widget, so it has to be shown again. It becomes visible only once the
    // holder is shown as well.
    editor->show();
    holder.show();
    EXPECT_TRUE(list.Updating());
    holder.hide(); // hidden with the window that holds it
    EXPECT_FALSE(list.Updating());
    list.SetEditor(nullptr);
    // Shows the control again, but the list has let go of it and must not start updating.
    holder.show();
    EXPECT_FALSE(list.Updating());
    // A QWidget deletes its children, and the fixture's unique_ptr owns the editor too. Detaching
    // it before the holder goes out of scope prevents a double delete.
    editor->setParent(nullptr);
}
