// What the editor shows beside the text: hints over links, the labels of revealed tags, the page's
// tiled background picture, the frames of tables without borders and the drop bar of a dragged
// picture. Pictures are checked by their pixels on the fixed-metric canvas.
#include "tests/htmledit/editor/TestHost.h"

#include "htmledit/zpImageNode.h"
#include "htmledit/zpNodes.h"
#include "tests/htmldoc/PrintQString.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QImage Paint(TzpHTMLEditBase &edit, int width = 400, int height = 300)
{
    QImage target(width, height, QImage::Format_RGB32);
    target.fill(Qt::black);
    edit.PaintDocument(target);
    return target;
}

// "text: left,top,right,bottom" of every hint area of every line.
QStringList HintAreas(TzpHTMLEditBase &edit)
{
    QStringList areas;
    for (TzpTextNode *line : edit.TextNodes())
        if (line->HintAreas)
            for (int i = 0; i < line->HintAreas->Count(); ++i) {
                auto *area = dynamic_cast<TzpRectangularHintTriggerArea *>(line->HintAreas->GetArea(i));
                if (area)
                    areas << QString("%1: %2,%3,%4,%5").arg(area->Text).arg(area->Bounds.Left).arg(area->Bounds.Top).arg(area->Bounds.Right).arg(area->Bounds.Bottom);
            }
    return areas;
}

TEST(PaintExtras, LinksHaveHintsWithTheirAddress)
{
    EditorFixture f;
    // "see " is 4 characters: the link's "link" spans x 32..63 of the line.
    f.Load("<p>see <a href=\"http://example.org/\">link</a> and <a href=\"#top\"><b>x</b></a><a>no</a></p>");
    EXPECT_EQ(HintAreas(*f.Edit), (QStringList{"http://example.org/: 32,0,63,15", "#top: 104,0,111,15"}));

    // The host may hide a hint or change its text.
    f.Edit->OnQueryLinkHint = TzpQueryLinkHintEvent(
        [](void *, TzpHTMLEditBase *, TzpHtmlTag &tag, bool &show, TzpHintSettings &, QString &text) {
            show = tag.GetAttribute("href") != "#top";
            text = "Go to " + text;
        },
        nullptr);
    f.Load("<p>see <a href=\"http://example.org/\">link</a> and <a href=\"#top\">x</a></p>");
    EXPECT_EQ(HintAreas(*f.Edit), QStringList{"Go to http://example.org/: 32,0,63,15"});

    // Over the link the hint waits for its pause, then the host shows it; off the link it goes.
    f.Edit->MouseMove(10 + 40, 10 + 5, false);
    ASSERT_NE(f.Edit->WindowManager->HintWindow, nullptr);
    f.Edit->WindowManager->HintTimerTick();
    EXPECT_EQ(f.Host.Hints, QStringList{"Go to http://example.org/"});
    f.Edit->MouseMove(10 + 2, 10 + 5, false);
    EXPECT_EQ(f.Host.Hints, (QStringList{"Go to http://example.org/", "hidden"}));
}

TEST(PaintExtras, PicturesShowTheirTextAsAHint)
{
    EditorFixture f;
    f.Load("<p><img src=\"none.png\" alt=\"A cat\" /></p>");
    f.Edit->MouseMove(30, 30, false);
    ASSERT_NE(f.Edit->WindowManager->HintWindow, nullptr);
    f.Edit->WindowManager->HintTimerTick();
    EXPECT_EQ(f.Host.Hints, QStringList{"A cat"});
}

TEST(PaintExtras, RevealedTagsLabelEveryBlockOnce)
{
    EditorFixture f;
    f.LoadWithCaret("<h1>T</h1><ul><li>a|</li></ul><table><tr><td>c</td></tr></table>");
    EXPECT_EQ(f.Edit->WindowManager->StickyWindows.Count(), 0);
    f.Edit->SetRevealTags(true);
    QStringList labels;
    auto collect = [&] {
        labels.clear();
        for (TzpWindow *window : f.Edit->WindowManager->StickyWindows.Items()) {
            auto *label = static_cast<TzpStickyWindow *>(window);
            labels << QString("%1 %2").arg(label->Caption).arg(label->LabelColor, 6, 16, QChar('0'));
        }
        labels.sort();
    };
    collect();
    // Depth 1 is a block of the page: grey; then cyan, green, pink by depth.
    EXPECT_EQ(labels, (QStringList{"H1 c0c0c0", "LI 00ffff", "TABLE c0c0c0", "TD 00ff00", "TR 00ffff", "UL c0c0c0"}));
    // Typing lays the item out again: still one label per block, over its new place.
    f.Edit->InsertTextAtCaret("bc");
    collect();
    EXPECT_EQ(labels.size(), 6);
    for (TzpWindow *window : f.Edit->WindowManager->StickyWindows.Items()) {
        const TRect anchor = window->Anchor->GetRootRelativeRect();
        EXPECT_EQ(window->GetRect().Left, anchor.Left);
        EXPECT_EQ(window->GetRect().Bottom, anchor.Bottom);
    }
    const QImage picture = Paint(*f.Edit);
    EXPECT_NE(picture.pixelColor(10, 10), QColor(Qt::white)); // the label's frame over the heading
    f.Edit->SetRevealTags(false);
    EXPECT_EQ(f.Edit->WindowManager->StickyWindows.Count(), 0);
}

TEST(PaintExtras, TheBodysBackgroundPictureIsTiled)
{
    QTemporaryDir folder;
    QImage tile(7, 5, QImage::Format_RGB32);
    tile.fill(QColor(0, 128, 0));
    tile.setPixelColor(0, 0, QColor(255, 0, 0));
    tile.save(folder.path() + "/tile.png");
    tile.save(folder.path() + "/../outside-tile.png");
    EditorFixture f;
    f.Edit->ImageFolder = folder.path();
    f.Edit->ApplyCssText("body { background-image: url(\"tile.png\") }", false);
    f.Load("<p>a</p>");
    ASSERT_FALSE(f.Edit->GetRootWindow()->BackgroundGraphic.isNull());
    QImage picture = Paint(*f.Edit);
    // Every tile's corner from the page's corner on, under the text's line too.
    for (QPoint corner : {QPoint(0, 0), QPoint(7, 5), QPoint(70, 100), QPoint(392, 295)})
        EXPECT_EQ(picture.pixelColor(corner), QColor(255, 0, 0)) << corner.x() << "," << corner.y();
    EXPECT_EQ(picture.pixelColor(8, 6), QColor(0, 128, 0));
    EXPECT_EQ(picture.pixelColor(56, 20), QColor(255, 0, 0)); // beside the text, still tiled
    EXPECT_EQ(picture.pixelColor(57, 21), QColor(0, 128, 0));

    // A picture from outside the document's folder is not read: the colour alone.
    f.Edit->ApplyCssText("body { background-image: url(\"../outside-tile.png\") }", false);
    f.Load("<p>a</p>");
    EXPECT_TRUE(f.Edit->GetRootWindow()->BackgroundGraphic.isNull());
    picture = Paint(*f.Edit);
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::white));
}

TEST(PaintExtras, TablesWithoutBordersShowAThinFrame)
{
    EditorFixture f;
    f.Load("<table><tr><td>a</td></tr></table><table border=\"1\" style=\"border: 2px solid red\"><tr><td>b</td></tr></table>");
    auto tables = [&] {
        std::vector<TzpTableNode *> found;
        for (TzpWindow *child : f.Edit->GetRootWindow()->Children.Items())
            if (auto *table = dynamic_cast<TzpTableNode *>(child))
                found.push_back(table);
        return found;
    };
    ASSERT_EQ(tables().size(), 2u);
    const TRect first = tables()[0]->GetAbsoluteRect();
    const int y = (first.Top + first.Bottom) / 2;
    const QImage framed = Paint(*f.Edit);
    // The frames take room in the layout: switching them off needs a new layout.
    f.Edit->Tables.VirtualBorders->Enabled = false;
    f.Edit->RebuildLayout(true, false, nullptr);
    const QImage plain = Paint(*f.Edit);
    const TRect unframed = tables()[0]->GetAbsoluteRect();
    // The dotted frame: some pixels of the table's left edge in the frame's grey.
    auto greyOnLeftEdge = [](const QImage &picture, const TRect &r) {
        int grey = 0;
        for (int row = r.Top; row <= r.Bottom; ++row)
            grey += picture.pixelColor(r.Left, row) == QColor(0x80, 0x80, 0x80);
        return grey;
    };
    EXPECT_GT(greyOnLeftEdge(framed, first), 0);
    EXPECT_EQ(greyOnLeftEdge(plain, unframed), 0);
    EXPECT_EQ(plain.pixelColor(unframed.Left, y), QColor(Qt::white));
}

TEST(PaintExtras, ACentreDragShowsTheDropBar)
{
    QTemporaryDir folder;
    QImage(30, 20, QImage::Format_RGB32).save(folder.path() + "/pic.png");
    EditorFixture f;
    f.Edit->ImageFolder = folder.path();
    f.Load("<p>ab<img src=\"pic.png\" />cd</p><p>efgh ijkl</p>");
    f.Edit->MouseDown(40, 25, false, 1);
    f.Edit->MouseUp(40, 25);
    TzpTextNode *second = f.Edit->TextNodes().back();
    auto *block = second->Parent;
    const TRect r = block->GetAbsoluteRect();
    f.Edit->MouseDown(40, 25, false, 1);
    f.Edit->MouseMove(200, r.Bottom - 1 + 10, true);
    ASSERT_NE(f.Edit->MouseImage, nullptr);
    EXPECT_EQ(f.Edit->MouseImage->DropBar, 2);
    QImage picture = Paint(*f.Edit);
    // Red (the bar's colour) across the block's bottom two rows, beside the dragged picture.
    EXPECT_EQ(picture.pixelColor(r.Left + 3, r.Bottom), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(r.Right - 3, r.Bottom - 1), QColor(255, 0, 0));
    EXPECT_NE(picture.pixelColor(r.Left + 3, r.Bottom - 2), QColor(255, 0, 0));
    // Over the upper half the bar moves to the top.
    f.Edit->MouseMove(200, r.Top + 1 + 10, true);
    EXPECT_EQ(f.Edit->MouseImage->DropBar, 1);
    f.Edit->KeyDown(zpKey::Escape, 0);
    f.Edit->MouseUp(200, r.Top + 11);
    picture = Paint(*f.Edit);
    EXPECT_NE(picture.pixelColor(r.Left + 3, r.Top), QColor(255, 0, 0));
    EXPECT_NE(picture.pixelColor(r.Left + 3, r.Bottom), QColor(255, 0, 0));
}

} // namespace
