// Copy, cut and paste between two controls and from foreign HTML.
#include "tests/htmledit/editor/TestHost.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

using namespace zpKey;

void SelectRight(TzpHTMLEditBase &edit, int count)
{
    for (int i = 0; i < count; ++i)
        edit.KeyDown(Right, scShift);
}

TEST(Clipboard, CopyAndPasteBetweenTwoControls)
{
    EditorFixture source, target;
    source.LoadWithCaret("<p>a|<b>bold</b> text</p>");
    SelectRight(*source.Edit, 6);
    EXPECT_EQ(source.Edit->GetSelectedText(), "bold t");
    source.Edit->KeyDown('C', scCtrl);
    EXPECT_EQ(source.Host.Text, "bold t");
    EXPECT_EQ(source.Host.Html, "<b>bold</b> t");
    EXPECT_EQ(source.Body(), "<p>a<b>bold</b> text</p>"); // copying changes nothing

    target.LoadWithCaret("<p>x|y</p>");
    target.Host.Html = source.Host.Html;
    target.Host.Text = source.Host.Text;
    EXPECT_TRUE(target.Edit->CanPaste());
    target.Edit->KeyDown('V', scCtrl);
    EXPECT_EQ(target.CaretBody(), "<p>x<b>bold</b> t|y</p>");
    target.Edit->Undo();
    EXPECT_EQ(target.Body(), "<p>xy</p>");
}

TEST(Clipboard, CutTakesTheSelectionAway)
{
    EditorFixture f;
    f.LoadWithCaret("<p>|abcd</p>");
    SelectRight(*f.Edit, 2);
    f.Edit->KeyDown(zpKey::Delete, scShift); // Shift+Delete cuts
    EXPECT_EQ(f.Host.Text, "ab");
    EXPECT_EQ(f.CaretBody(), "<p>|cd</p>");
    f.Edit->KeyDown(zpKey::End, 0);
    f.Edit->KeyDown(Insert, scShift); // Shift+Insert pastes
    EXPECT_EQ(f.CaretBody(), "<p>cdab|</p>");
}

TEST(Clipboard, PastedParagraphsSplitTheBlock)
{
    EditorFixture f;
    f.LoadWithCaret("<p>ab|cd</p>");
    f.Host.Html = "<p>one</p><p>two</p>";
    f.Edit->PasteFromClipboard();
    // The first paragraph's text joins the text before the caret; each block end is a break.
    EXPECT_EQ(f.CaretBody(), "<p>abone</p><p>two</p><p>|cd</p>");
}

TEST(Clipboard, ScriptInForeignHtmlNeverSurvives)
{
    EditorFixture f;
    f.LoadWithCaret("<p>|</p>");
    f.Host.Html = "<html><body><p onclick=\"steal()\">safe <script>alert('x')</script>"
                  "<a href=\"javascript:alert(1)\">link</a></p><iframe src=\"http://evil/\"></iframe></body></html>";
    f.Edit->PasteFromClipboard();
    const QString body = f.Body();
    for (const char *bad : {"script", "alert", "onclick", "iframe", "steal"})
        EXPECT_FALSE(body.contains(QLatin1String(bad), Qt::CaseInsensitive)) << bad << " in " << body.toStdString();
    EXPECT_TRUE(body.contains("safe"));
}

// Pasted characters outside Latin-1 used to become no-break spaces.
TEST(Clipboard, PlainTextOfAnyScriptKeepsItsCharacters)
{
    EditorFixture f;
    f.LoadWithCaret("<p>|</p>");
    f.Host.Html.clear();
    f.Host.Text = QString::fromUtf8("\u4E2D\u6587 \u0416 \u05E9\u05DC\u05D5\u05DD \U0001F600");
    f.Edit->PasteFromClipboard();
    EXPECT_EQ(f.Edit->GetPlainText(), f.Host.Text);
}

TEST(Clipboard, PlainTextParagraphsBecomeParagraphs)
{
    EditorFixture f;
    f.LoadWithCaret("<p>|</p>");
    f.Host.Html.clear();
    f.Host.Text = "first line\r\n\r\nsecond <line> & more\r\n";
    f.Edit->PasteFromClipboard();
    // The empty line is an empty paragraph; the caret stays in its own (empty) paragraph after
    // them.
    EXPECT_EQ(f.CaretBody(), "<p>first line</p><p></p><p>second &lt;line&gt; &amp; more</p><p>|</p>");

    // Where empty blocks may not pile up, the empty line makes none.
    f.Edit->EditingOptions.AllowMultipleEmptyBlocks = false;
    f.LoadWithCaret("<p>|</p>");
    f.Edit->PasteFromClipboard();
    EXPECT_EQ(f.CaretBody(), "<p>first line</p><p>second &lt;line&gt; &amp; more</p><p>|</p>");
}

TEST(Clipboard, NothingToCopyOrPaste)
{
    EditorFixture f;
    f.LoadWithCaret("<p>a|b</p>");
    f.Edit->CopyToClipboard(); // no selection
    EXPECT_TRUE(f.Host.Html.isEmpty());
    EXPECT_FALSE(f.Edit->CanPaste());
    f.Edit->PasteFromClipboard();
    EXPECT_EQ(f.CaretBody(), "<p>a|b</p>");
    f.Edit->SetReadOnly(true);
    f.Host.Text = "x";
    EXPECT_FALSE(f.Edit->CanPaste());
}

} // namespace
