// The editing control showing a rich sample document with a selection and a picture.
#include "htmledit/ui/zpHtmlEditWidget.h"

#include "tests/support/Screens.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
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
    "<p style=\"text-align: center\">A centred line.</p>"
    "<p><img src=\"picture.png\" width=\"120\" height=\"80\" /> A picture stands in the line "
    "with the text beside it.</p>";

// A picture drawn here: a sky, a sun and a hill.
void WritePicture(const QString &file)
{
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(135, 190, 235));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 200, 40));
    painter.drawEllipse(QPointF(88, 22), 12, 12);
    painter.setBrush(QColor(70, 150, 70));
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
    for (int i = 0; i < 6; ++i)
        base.KeyDown(zpKey::Right, scShift);
    EXPECT_FALSE(base.GetSelectedText().isEmpty());
    const QString file = qbtest::SaveScreen(&edit, QStringLiteral("TzpHTMLEdit"), QSize(560, 620));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(QFile::exists(file));
}

} // namespace
