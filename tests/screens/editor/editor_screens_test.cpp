// The editing control showing a rich sample document with a selection and a picture.
#include "htmledit/ui/zpHtmlEditWidget.h"
#include "htmledit/zpImageNode.h"

#include "tests/support/Screens.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two tests load HTML into the editing control, drive it with key and mouse calls made straight on
// its base object, and save a picture of the result. Each first draws picture.png into a temporary
// folder and names that folder as ImageFolder before LoadHtml, so the relative image sources in
// the markup have a file to refer to. Size and focus are set before any input, because the click
// coordinates are fixed numbers that count on the layout at that width. The folder is declared
// ahead of the control and so is removed after it.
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
    "<p style=\"text-align: center\">A centred line.</p>"
    "<p><img src=\"picture.png\" width=\"120\" height=\"80\" /> A picture stands in the line "
    "with the text beside it.</p>";

// A picture drawn here: a sky, a sun and a hill.
void WritePicture(const QString &file)
{
    // A new QImage of a given size holds undefined pixels, so the fill has to come before the
    // painting.
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(135, 190, 235));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 200, 40));
    painter.drawEllipse(QPointF(88, 22), 12, 12);
    painter.setBrush(QColor(70, 150, 70));
    // The centre lies below the 80-pixel picture: with a vertical radius of 40 around y 95 the
    // ellipse starts at y 55, so just its top 25 rows show, as a hill.
    painter.drawEllipse(QPointF(40, 95), 70, 40);
    painter.end();
    picture.save(file);
}

TEST(EditorScreens, RichDocumentWithSelection)
{
    qbtest::PrepareScreens();
    QTemporaryDir folder;
    WritePicture(folder.path() + QStringLiteral("/picture.png"));
    TzpHTMLEdit edit;
    edit.Edit().ImageFolder = folder.path();
    edit.Edit().LoadHtml(QString::fromLatin1(sample), true, false);
    edit.resize(560, 620);
    edit.show();
    edit.setFocus();
    // Select "italic" with the keyboard: from the start of the paragraph, word by word.
    TzpHTMLEditBase &base = edit.Edit();
    base.MouseDown(14, 80, false, 1);
    base.MouseUp(14, 80);
    for (int i = 0; i < 5; ++i)
        base.KeyDown(zpKey::Right, scCtrl);
    // Six steps for the six letters of "italic". The check below asks just for some selected text,
    // so a shift in the word steps would show in the picture and not as a failure.
    for (int i = 0; i < 6; ++i)
        base.KeyDown(zpKey::Right, scShift);
    EXPECT_FALSE(base.GetSelectedText().isEmpty());
    const QString file = qbtest::SaveScreen(&edit, QStringLiteral("TzpHTMLEdit"), QSize(560, 620));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(QFile::exists(file));
}

// Floated pictures with the text flowing round them, and a selected picture with its frame and
// resize handle.
TEST(EditorScreens, FloatedAndSelectedPictures)
{
    qbtest::PrepareScreens();
    QTemporaryDir folder;
    WritePicture(folder.path() + QStringLiteral("/picture.png"));
    TzpHTMLEdit edit;
    edit.Edit().ImageFolder = folder.path();
    edit.Edit().LoadHtml(QStringLiteral(
        "<h2>Pictures</h2>"
        "<p><img src=\"picture.png\" align=\"left\" />A picture floated to the left lets the "
        "text of its paragraph flow round it: the lines beside it are shorter, and the lines "
        "below it take the whole width of the page again, as the reader expects of a page that "
        "mixes text and pictures.</p>"
        "<p><img src=\"picture.png\" align=\"right\" width=\"90\" />One floated to the right "
        "does the same on the other side. Click a picture to select it; drag its corner to "
        "resize it, or drag the picture itself to a side of another line.</p>"
        "<p>An inline picture <img src=\"picture.png\" width=\"60\" /> stands in the line.</p>"
        "<p><img src=\"missing.png\" width=\"80\" height=\"40\" /> A picture that cannot be "
        "shown keeps its place.</p>"), true, false);
    edit.resize(560, 520);
    edit.show();
    edit.setFocus();
    TzpHTMLEditBase &base = edit.Edit();
    // Select the first picture with a click on it.
    TzpImageNode *first = base.ImageNodeAt(60, 80);
    // The node is dereferenced next, so the test has to end here when no picture lies at that
    // point.
    ASSERT_NE(first, nullptr);
    const TRect inner = first->InnerRect();
    // The click lands ten pixels inside the picture, away from its edges. The scroll offset is
    // taken off the top: an inner top of 60 with a scroll of 20 gives a click at y 50.
    base.MouseDown(inner.Left + 10, inner.Top + 10 - base.GetScrollY(), false, 1);
    base.MouseUp(inner.Left + 10, inner.Top + 10 - base.GetScrollY());
    EXPECT_TRUE(base.IsImageSelected());
    const QString file = qbtest::SaveScreen(&edit, QStringLiteral("TzpHTMLEdit_pictures"), QSize(560, 520));
    ASSERT_FALSE(file.isEmpty());
}

} // namespace
