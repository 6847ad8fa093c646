// Pasting: the host's three clipboard events, no paste into a link, and plain text with its tabs,
// runs of spaces and empty lines.
#include "tests/htmledit/editor/TestHost.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// Each case loads a body whose "|" marks the caret, fills the fixture's host clipboard, pastes
// with PasteFromClipboard or Ctrl+V, and compares the saved body. ExpectUndoRedo is called
// straight after the paste: it checks the result, then allows exactly one Undo to reach the old
// text and caret, so a paste has to be a single undo step. The handlers are lambdas without
// captures that reach the test's locals through the data pointer, so those locals have to outlive
// the paste.
void ExpectUndoRedo(EditorFixture &f, const QString &before, const QString &after)
{
    EXPECT_EQ(f.CaretBody(), after);
    f.Edit->Undo();
    EXPECT_EQ(f.CaretBody(), before);
    f.Edit->Redo();
    // After Redo only the text is compared, not where the caret lands, so the marker is taken out
    // of the expected body.
    EXPECT_EQ(f.Body(), QString(after).remove(u'|'));
}

TEST(Paste, NothingGoesIntoALink)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a <a href=\"http://x/\">li|nk</a> b</p>");
    f.Host.Text = "text";
    EXPECT_TRUE(f.Edit->IsCaretInLink());
    f.Edit->PasteFromClipboard();
    EXPECT_EQ(f.CaretBody(), "<p>a <a href=\"http://x/\">li|nk</a> b</p>");
    // A refused paste must not leave an empty undo step behind, and loading does not count as one
    // either.
    EXPECT_FALSE(f.Edit->CanUndo());
    // Just outside the link it pastes.
    f.LoadWithCaret("<p>a |<a href=\"http://x/\">link</a> b</p>");
    // The caret stands directly before the opening tag, which counts as outside, so the text lands
    // in front of the link and does not become part of it.
    EXPECT_FALSE(f.Edit->IsCaretInLink());
    f.Edit->PasteFromClipboard();
    EXPECT_EQ(f.CaretBody(), "<p>a text|<a href=\"http://x/\">link</a> b</p>");
}

TEST(Paste, TheHostCanForbidIt)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|b</p>");
    f.Host.Text = "text";
    bool answer = false;
    // The handler reads answer through the pointer each time it is asked, so setting the variable
    // to true further down is enough to allow pasting, with no new registration.
    f.Edit->OnCanPasteFromClipboard = TzpHandledEvent(
        [](void *data, TzpHTMLEditBase *, bool &can) { can = *static_cast<bool *>(data); }, &answer);
    EXPECT_FALSE(f.Edit->CanPaste());
    f.Edit->KeyDown('V', scCtrl);
    EXPECT_EQ(f.CaretBody(), "<p>a|b</p>");
    EXPECT_FALSE(f.Edit->CanUndo());
    answer = true;
    EXPECT_TRUE(f.Edit->CanPaste());
    f.Edit->KeyDown('V', scCtrl);
    ExpectUndoRedo(f, "<p>a|b</p>", "<p>atext|b</p>");
}

TEST(Paste, TheHostCanPasteByItselfAndUndoReturnsBeforeIt)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|b</p>");
    f.Host.Text = "from the clipboard";
    // Setting handled keeps the clipboard text out: only "own" arrives. The insertion made inside
    // the handler still undoes in one step.
    f.Edit->OnPasteFromClipboard = TzpHandledEvent(
        [](void *, TzpHTMLEditBase *edit, bool &handled) {
            edit->InsertTextAtCaret("own");
            handled = true;
        },
        nullptr);
    f.Edit->PasteFromClipboard();
    ExpectUndoRedo(f, "<p>a|b</p>", "<p>aown|b</p>");
}

TEST(Paste, TheHostRewritesThePicturesOfPastedHtml)
{
    EditorFixture f;
    f.LoadWithCaret("<p>x|</p>");
    f.Host.Html = "<p>one <img src=\"http://far/a.png\" alt=\"A\"> two <img src=\"b.png\"></p>";
    QStringList seen;
    // The handler sees the pictures in document order. Leaving replacement empty keeps the tag, as
    // for b.png, while the far picture gives way to the link. The single pasted paragraph joins
    // the caret's own, hence "xone".
    f.Edit->OnPasteImageFromClipboard = TzpPasteImageEvent(
        [](void *data, TzpHTMLEditBase *, TzpMarkupTag &tag, QString &replacement) {
            const QString source = tag.GetAttribute(QStringLiteral("src"));
            *static_cast<QStringList *>(data) << source;
            // A far picture becomes a link to it; a near one stays.
            if (source.startsWith(QLatin1String("http")))
                replacement = QStringLiteral("<a href=\"") + source + QStringLiteral("\">picture</a>");
        },
        &seen);
    f.Edit->PasteFromClipboard();
    EXPECT_EQ(seen, QStringList({"http://far/a.png", "b.png"}));
    ExpectUndoRedo(f, "<p>x|</p>",
                   "<p>xone <a href=\"http://far/a.png\">picture</a> two <img src=\"b.png\" />|</p>");
}

struct TextCase {
    const char *Name;
    const char *Text;
    bool AllowMultipleSpaces;
    int TabStops;
    const char *After;
};

TEST(Paste, PlainText)
{
    // Line ends split paragraphs: "word", an empty line and "second" give three, with the rest of
    // the old paragraph after the last. With multiple spaces allowed, three spaces become two
    // no-break spaces and one plain one. A tab gives TabStops no-break spaces, but still one when
    // TabStops is 0.
    const TextCase cases[] = {
        {"one line", "word", false, 0, "<p>aword|b</p>"},
        // An empty line is an empty paragraph (empty blocks may pile up by default).
        {"paragraphs", "word\r\n\r\nsecond", false, 0, "<p>aword</p><p></p><p>second|b</p>"},
        {"line feeds alone", "word\n\nsecond\n", false, 0, "<p>aword</p><p></p><p>second</p><p>|b</p>"},
        {"only empty lines", "\r\n\r\n", false, 0, "<p>a</p><p>|b</p>"},
        {"a tab with four tab stops", "x\ty", false, 4, "<p>ax&nbsp;&nbsp;&nbsp;&nbsp;y|b</p>"},
        {"a tab with no tab stops", "x\ty", false, 0, "<p>ax&nbsp;y|b</p>"},
        {"runs of spaces collapse", "x   y", false, 0, "<p>ax y|b</p>"},
        {"runs of spaces kept", "x   y", true, 0, "<p>ax&nbsp;&nbsp; y|b</p>"},
        {"markup characters are text", "<b>&", false, 0, "<p>a&lt;b&gt;&amp;|b</p>"},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EditorFixture f;
        f.Edit->EditingOptions.AllowMultipleSpaces = c.AllowMultipleSpaces;
        f.Edit->EditingOptions.TabStops = c.TabStops;
        f.LoadWithCaret("<p>a|b</p>");
        f.Host.Text = QString::fromUtf8(c.Text);
        f.Edit->PasteFromClipboard();
        ExpectUndoRedo(f, "<p>a|b</p>", c.After);
    }
}

TEST(Paste, PlainTextReplacesTheSelection)
{
    EditorFixture f;
    f.LoadWithCaret("<p>|abc</p><p>def</p>");
    // Shift+Down carries the selection from before "abc" to before "def", so the paragraph break
    // is replaced too and "two" joins "def". Undo puts the caret back at that moving end.
    f.Edit->KeyDown(zpKey::Down, scShift);
    f.Host.Text = "one\r\ntwo";
    f.Edit->PasteFromClipboard();
    ExpectUndoRedo(f, "<p>abc</p><p>|def</p>", "<p>one</p><p>two|def</p>");
}

} // namespace
