// What loading and laying out add: blanks trimmed before breaks, pictures and tables, clear
// below floated pictures, square bullets, going to a named anchor or an id, and the structural
// queries of hit testing and the selected content.
#include "tests/htmledit/editor/TestHost.h"

#include "htmledit/zpNodes.h"
#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

TEST(Loading, BlanksBeforeBreaksPicturesAndTablesGo)
{
    const std::pair<const char *, const char *> cases[] = {
        {"<p>a <br /> b</p>", "<p>a<br /> b</p>"},
        {"<p>a <img src=\"x.png\" /> b</p>", "<p>a<img src=\"x.png\" /> b</p>"},
        {"<p>a <br />b</p>", "<p>a <br />b</p>"}, // only between two blanks
        {"<p>a&nbsp;<br /> b</p>", "<p>a&nbsp;<br /> b</p>"}, // a typed no-break space stays
    };
    for (const auto &[before, after] : cases) {
        EditorFixture f;
        f.Load(before);
        EXPECT_EQ(f.Body(), after) << before;
    }
}

TEST(Layout, ClearMovesABlockBelowTheFloatsOnItsSide)
{
    const char *const page = "<p><img src=\"p.png\" width=\"40\" height=\"60\" align=\"%1\" />x</p><p style=\"%2\">below</p>";
    struct Case {
        const char *Align, *Style;
        bool Below;
    } cases[] = {
        {"left", "clear: left", true},
        {"left", "clear: both", true},
        {"right", "clear: both", true},
        {"left", "clear: right", false},
        {"left", "", false},
    };
    for (const Case &c : cases) {
        EditorFixture f;
        f.Load(QString::fromLatin1(page).arg(QLatin1String(c.Align), QLatin1String(c.Style)));
        TzpTextNode *below = f.Edit->TextNodes().back();
        ASSERT_EQ(below->LineChunk->GetText().trimmed(), "below");
        // The picture's frame ends 60 pixels (and its margin) below the page's top of 10.
        const int32_t pictureBottom = 10 + 60;
        EXPECT_EQ(below->AbsoluteTop() >= pictureBottom, c.Below) << c.Align << " " << c.Style << ": "
                                                                << below->AbsoluteTop();
    }
}

TEST(Layout, SquareBulletsBesideDiscs)
{
    EditorFixture f;
    f.Load("<ul><li>disc</li></ul><ul style=\"list-style-type: square\"><li>square</li></ul>");
    auto *canvas = static_cast<FixedMetricCanvas *>(f.Edit->Canvas->GetVclCanvas());
    canvas->Calls.clear();
    QImage target(400, 300, QImage::Format_RGB32);
    f.Edit->PaintDocument(target);
    QStringList markers;
    for (const QString &call : canvas->Calls)
        if (call.startsWith("TextOut") && (call.endsWith(QChar(0x2022)) || call.endsWith(QChar(0x25AA))))
            markers << call.right(1);
    EXPECT_EQ(markers, QStringList({QString(QChar(0x2022)), QString(QChar(0x25AA))}));
}

TEST(Anchors, GoToANamedAnchorOrAnId)
{
    EditorFixture f(400, 100);
    QString html = "<p>top</p>";
    for (int i = 0; i < 30; ++i)
        html += QStringLiteral("<p>filler %1</p>").arg(i);
    html += "<p>before <a name=\"here\"></a>there</p><h2 id=\"part\">Part</h2><p>end</p>";
    f.Load(html);
    EXPECT_TRUE(f.Edit->GoToAnchor("here", true));
    EXPECT_TRUE(f.CaretBody().contains("<p>before |<a name=\"here\"></a>there</p>")) << f.CaretBody().toStdString();
    EXPECT_GT(f.Edit->GetScrollY(), 0); // brought into view
    EXPECT_TRUE(f.Edit->GoToAnchor("part", false));
    EXPECT_TRUE(f.CaretBody().contains("<h2 id=\"part\">|Part</h2>")) << f.CaretBody().toStdString();
    // A name is no id, and an unknown name changes nothing.
    EXPECT_FALSE(f.Edit->GoToAnchor("here", false));
    EXPECT_FALSE(f.Edit->GoToAnchor("nowhere", true));
    EXPECT_TRUE(f.CaretBody().contains("<h2 id=\"part\">|Part</h2>"));
    EXPECT_FALSE(f.Edit->CanUndo());
}

TEST(StructuralQueries, HitTestNearestLineAtAPointAndTheSelectedContent)
{
    EditorFixture f;
    f.LoadWithCaret("<p>one</p><table><tr><td>left</td><td>right</td></tr></table><p>t|wo three</p>");
    const std::vector<TzpTextNode *> lines = f.Edit->TextNodes();
    ASSERT_EQ(lines.size(), 4u);
    // Below the table's row, at the right cell's column: the right cell's line.
    TzpTextNode *right = lines[2];
    EXPECT_EQ(f.Edit->GetRootWindow()->NearestTextNodeAt(right->AbsoluteLeft() + 2, right->AbsoluteTop() - 1), right);
    EXPECT_EQ(f.Edit->GetRootWindow()->NearestTextNodeAt(lines[1]->AbsoluteLeft() + 2, right->AbsoluteTop()), lines[1]);
    EXPECT_EQ(f.Edit->GetRootWindow()->NearestTextNodeAt(-50, 10), nullptr);
    // The innermost block under a point; a text line answers through its block.
    TzpDocumentNode *hit = f.Edit->GetRootWindow()->HitTest(right->AbsoluteLeft() + 2, right->AbsoluteTop() + 2);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit, right->Parent);
    EXPECT_EQ(f.Edit->GetRootWindow()->HitTest(-5, -5), nullptr);
    // The selection as a chunk of its own.
    EXPECT_TRUE(f.Edit->GetSelectedContent()->IsEmpty());
    f.Edit->KeyDown(zpKey::Right, scShift);
    f.Edit->KeyDown(zpKey::Right, scShift);
    std::unique_ptr<TzpDataChunk> selected = f.Edit->GetSelectedContent();
    EXPECT_EQ(selected->GetText(), "wo");
    EXPECT_EQ(f.Edit->GetSelectedText(), "wo");
}

} // namespace
