// The editing control showing a rich sample document with a selection.
#include "htmledit/ui/zpHtmlEditWidget.h"

#include "tests/support/Screens.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const char *const sample =
    "<h1>Reading notes</h1>"
    "<p>The editor lays out <b>bold</b>, <i>italic</i> and <u>underlined</u> text, "
    "<a href=\"http://example.org/\">links</a> and long paragraphs that wrap at the edge of "
    "the page, word by word, as a reader expects.</p>"
    "<h2>Lists</h2>"
    "<ul><li>First point</li><li>Second point with <b>weight</b></li>"
    "<li>Third point<ol><li>nested one</li><li>nested two</li></ol></li></ul>"
    "<blockquote>A quotation stands apart from the text around it.</blockquote>"
    "<table><tr><td>Cell one</td><td>Cell two</td></tr><tr><td>Cell three</td><td>Cell four</td></tr></table>"
    "<p style=\"text-align: center\">A centred line.</p>";

TEST(EditorScreens, RichDocumentWithSelection)
{
    qbtest::PrepareScreens();
    TzpHTMLEdit edit;
    edit.Edit().LoadHtml(QString::fromLatin1(sample), true, false);
    edit.resize(560, 520);
    edit.show();
    edit.setFocus();
    // Select "italic" with the keyboard: from the start of the paragraph, word by word.
    TzpHTMLEditBase &base = edit.Edit();
    base.MouseDown(14, 80, false, 1);
    base.MouseUp(14, 80);
    for (int i = 0; i < 5; ++i)
        base.KeyDown(zpKey::Right, scCtrl);
    for (int i = 0; i < 6; ++i)
        base.KeyDown(zpKey::Right, scShift);
    EXPECT_FALSE(base.GetSelectedText().isEmpty());
    const QString file = qbtest::SaveScreen(&edit, QStringLiteral("TzpHTMLEdit"), QSize(560, 520));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(QFile::exists(file));
}

} // namespace
