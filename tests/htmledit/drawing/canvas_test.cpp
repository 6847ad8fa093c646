// The drawing surface on the fixed-metric canvas: document to window translation, inclusive
// rectangles, the clip stack, borders, frames, inversion and the bitmap routines.
#include "DrawingSetup.h"

#include "htmledit/zpGraphics.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// Checks the drawing surface, its fixed-metric test canvas and the bitmap routines by recorded
// calls and by single pixels. Document coordinates have inclusive right and bottom edges; the
// surface clips and shifts them by the view origin, so document row 100 is window row 0, and
// passes them on to the canvas. The canvas notes each call as text and paints into the back
// buffer, which the pixel checks read in window coordinates. Colours given to the surface have red
// in the low byte, while the pixel values read back have it in the high byte.
TEST(ScrollCanvas, DocumentCallsReachTheWindowTranslatedWithExclusiveBounds)
{
    DrawingSetup d;
    QImage small(3, 2, QImage::Format_RGB32);
    small.fill(Qt::black);
    struct Case {
        const char *what;
        std::function<void(TzpScrollCanvas &)> call;
        const char *recorded;
    };
    // The clipped fill shows the sums: columns -50 to 1000 shrink to 0 to 499 and rows 90 to 120
    // to 100 to 120, which in the window are 500 columns and 21 rows. The inverted columns 2 to 4
    // give a width of 3. A fill ending at row 99 stops just above the view and reaches the canvas
    // with no call.
    const Case cases[] = {
        {"text", [](TzpScrollCanvas &c) { c.TextOut(10, 150, "ab"); }, "TextOut 10,50 ab"},
        {"fill clipped to the view", [](TzpScrollCanvas &c) { c.FillRect(-50, 90, 1000, 120); },
         "FillRect 0,0,500,21"},
        {"fill outside the view", [](TzpScrollCanvas &c) { c.FillRect(0, 0, 10, 99); }, ""},
        {"frame", [](TzpScrollCanvas &c) { c.FrameRect(0, 100, 9, 109); }, "FrameRect 0,0,10,10"},
        {"draw", [&](TzpScrollCanvas &c) { c.Draw(5, 105, small); }, "Draw 5,5 3x2"},
        {"stretch", [&](TzpScrollCanvas &c) { c.StretchDraw({0, 100, 9, 119}, small); },
         "StretchDraw 0,0,10,20"},
        {"rectangle lines", [](TzpScrollCanvas &c) { c.DrawRectLines(1, 101, 3, 102); },
         "Line 1,1-3,1|Line 3,1-3,2|Line 3,2-1,2|Line 1,2-1,1"},
        {"invert", [](TzpScrollCanvas &c) { c.InvertRect({2, 102, 4, 104}); }, "InvertRect 2,2,3,3"},
    };
    for (const Case &c : cases) {
        // Drops what the previous case recorded; an empty list joins to an empty string, which is
        // what a case without calls expects.
        d.fixed->Calls.clear();
        c.call(*d.surface);
        EXPECT_EQ(d.fixed->Calls.join('|'), c.recorded) << c.what;
    }
}

TEST(ScrollCanvas, FillCoversTheVisiblePartBordersIncluded)
{
    DrawingSetup d;
    d.surface->GetBrush().Color = 0x0000FF; // red
    d.surface->FillRect(-50, 90, 1000, 120);
    EXPECT_EQ(d.rgb(0, 0), kRed);
    EXPECT_EQ(d.rgb(499, 20), kRed);
    // Row 120 is still painted as window row 20, and row 21 is the first one left alone.
    EXPECT_EQ(d.rgb(0, 21), kWhite);
}

TEST(ScrollCanvas, ClipRectanglesReplaceEachOtherAndPopBack)
{
    DrawingSetup d;
    d.surface->GetBrush().Color = 0;
    // Repaints everything white first, so the black pixels show what the current clip lets
    // through.
    auto fillAll = [&] {
        d.buffer.fill(Qt::white);
        d.surface->FillRect(0, 100, 499, 399);
    };
    d.surface->PushClipRect(0, 100, 49, 149);
    // The two rectangles do not overlap. If they were intersected, nothing at all would be
    // painted.
    d.surface->PushClipRect(100, 100, 149, 149);
    fillAll();
    EXPECT_EQ(d.rgb(10, 10), kWhite) << "the second clip replaces the first";
    EXPECT_EQ(d.rgb(100, 0), kBlack);
    EXPECT_EQ(d.rgb(149, 49), kBlack);
    EXPECT_EQ(d.rgb(150, 49), kWhite);
    d.surface->PopClip();
    fillAll();
    EXPECT_EQ(d.rgb(10, 10), kBlack);
    EXPECT_EQ(d.rgb(100, 0), kWhite);
    // Tested against the restored first clip, columns 0 to 49: this rectangle starts at column 60,
    // while the next one shares the corner from (40, 140) to (49, 149).
    EXPECT_EQ(d.surface->IntersectsClip({60, 100, 70, 110}), false);
    EXPECT_EQ(d.surface->RectVisible({40, 140, 70, 170}), true);
    d.surface->PopClip();
    fillAll();
    EXPECT_EQ(d.rgb(400, 200), kBlack) << "no clip after the second pop";
    d.surface->PopClip(); // one pop too many keeps the empty first entry
    EXPECT_EQ(d.surface->ClipDepth(), 1);
}

TEST(ScrollCanvas, OriginAndSizeOfTheView)
{
    DrawingSetup d;
    d.surface->SetOrigin(40, 7);
    EXPECT_EQ(d.surface->Width(), 500);
    EXPECT_EQ(d.surface->Height(), 300);
    // The edges are inclusive, so the right one is 40 + 500 - 1 = 539 and the bottom one 7 + 300 -
    // 1 = 306. SetSize keeps the origin and moves just these two.
    EXPECT_EQ(d.surface->ViewRect, (TRect{40, 7, 539, 306}));
    d.surface->SetSize(10, 20);
    EXPECT_EQ(d.surface->ViewRect, (TRect{40, 7, 49, 26}));

    struct Case {
        TRect rect;
        bool intersects, contains;
    };
    // The second rectangle shares the single pixel (49, 26) with the view, which is enough to
    // intersect but not to be contained. The third starts one column further right and misses it.
    for (const Case c : {Case{{40, 7, 49, 26}, true, true}, Case{{49, 26, 60, 40}, true, false},
                         Case{{50, 7, 60, 26}, false, false}, Case{{0, 0, 39, 6}, false, false},
                         Case{{41, 8, 48, 25}, true, true}}) {
        EXPECT_EQ(d.surface->IntersectsView(c.rect), c.intersects) << c.rect.Left << "," << c.rect.Top;
        EXPECT_EQ(d.surface->ContainsRect(c.rect.Left, c.rect.Top, c.rect.Right, c.rect.Bottom),
                  c.contains);
    }
}

// The frame runs one pixel outside the rectangle, at 9 and 20, and leaves the inside alone. The
// shadow is two pixels thick, at 21 and 22, and starts at 11, shifted against the frame.
TEST(ScrollCanvas, FrameWithShadow)
{
    DrawingSetup d;
    // Green appears in none of the expected pixels; it is there to show that the brush is
    // restored.
    d.surface->GetBrush().Color = 0x00FF00;
    d.surface->DrawFrameWithShadow({10, 110, 19, 119}); // window (10, 10)..(19, 19)
    struct Case {
        int x, y;
        unsigned colour;
    };
    const Case cases[] = {
        {9, 9, kBlack},   {20, 20, kBlack}, {15, 9, kBlack},  {10, 10, kWhite}, // frame, inside
        {21, 10, kWhite}, {21, 11, kBlack}, {22, 22, kBlack}, {23, 22, kWhite}, // right shadow
        {10, 21, kWhite}, {11, 21, kBlack}, {22, 21, kBlack}, {11, 23, kWhite}, // bottom shadow
    };
    for (const Case &c : cases)
        EXPECT_EQ(d.rgb(c.x, c.y), c.colour) << c.x << "," << c.y;
    EXPECT_EQ(d.surface->GetBrush().Color, 0x00FF00) << "the brush colour comes back";
}

// The first colour passed is the fill and the second the line, so 0xFF0000 comes out blue and
// 0x0000FF red. Widths start with left and then top.
TEST(ScrollCanvas, BordersAreFilledBandsOrDottedLinesByStyle)
{
    {
        DrawingSetup d;
        d.surface->GetBrush().Color = 0x00FF00;
        d.surface->GetPen().Color = 0x00FF00;
        // Solid (4): bands in the line colour inside margins of 1.
        d.surface->DrawBorders({0, 100, 19, 119}, {1, 1, 1, 1}, 4, 0xFF0000, 0x0000FF,
                               {2, 2, 2, 2});
        EXPECT_EQ(d.rgb(0, 0), kWhite) << "the margin";
        EXPECT_EQ(d.rgb(1, 1), kRed) << "top-left corner";
        EXPECT_EQ(d.rgb(2, 10), kRed) << "left band";
        // A margin of 1 and a width of 2 put the left and top bands at 1 and 2, so 3 is the first
        // pixel inside.
        EXPECT_EQ(d.rgb(3, 3), kWhite) << "inside the bands";
        EXPECT_EQ(d.rgb(18, 18), kRed) << "bottom-right corner";
        EXPECT_EQ(d.surface->GetBrush().Color, 0x00FF00);
        EXPECT_EQ(d.surface->GetPen().Color, 0x00FF00);
    }
    {
        DrawingSetup d;
        // Groove (6) fills with the fill colour.
        d.surface->DrawBorders({0, 100, 19, 119}, {0, 0, 0, 0}, 6, 0xFF0000, 0x0000FF,
                               {0, 3, 0, 0});
        // The top band is three rows high, 0 to 2.
        EXPECT_EQ(d.rgb(5, 2), kBlue);
        EXPECT_EQ(d.rgb(5, 3), kWhite);
    }
    {
        DrawingSetup d;
        // Dotted (2): a left band two columns wide, drawn column by column as dotted lines.
        d.surface->DrawBorders({0, 100, 19, 119}, {0, 0, 0, 0}, 2, 0xFF0000, 0x0000FF,
                               {2, 0, 0, 0});
        EXPECT_EQ(d.rgb(0, 0), kRed);
        EXPECT_EQ(d.rgb(0, 1), kWhite);
        // Both columns have their dots on even rows; row 19 is odd and stays white.
        EXPECT_EQ(d.rgb(1, 2), kRed);
        EXPECT_EQ(d.rgb(0, 19), kWhite);
        EXPECT_EQ(d.rgb(2, 0), kWhite);
        // Drawing dotted lines must not leave its style behind in the pen.
        EXPECT_EQ(d.surface->GetPen().Style, psSolid);
    }
    {
        DrawingSetup d;
        // Discards anything recorded during setup, so that the list speaks for DrawBorders alone.
        d.fixed->Calls.clear();
        d.surface->DrawBorders({0, 100, 19, 119}, {0, 0, 0, 0}, 4, 0, 0, {0, 0, 0, 0});
        EXPECT_TRUE(d.fixed->Calls.isEmpty()) << "widths adding up to 0 draw nothing";
    }
}

TEST(ScrollCanvas, InvertedRectanglesAndFrames)
{
    DrawingSetup d;
    d.surface->InvertRect({0, 100, 1, 101});
    EXPECT_EQ(d.rgb(0, 0), kBlack);
    EXPECT_EQ(d.rgb(1, 1), kBlack);
    EXPECT_EQ(d.rgb(2, 2), kWhite);
    // Equal edges still mean one pixel, because they are inclusive.
    d.surface->InvertRect({0, 100, 0, 100});
    EXPECT_EQ(d.rgb(0, 0), kWhite) << "inverting twice restores";

    d.buffer.fill(Qt::white);
    d.surface->InvertFrame({10, 110, 14, 114});
    for (int y = 10; y <= 14; ++y)
        for (int x = 10; x <= 14; ++x) {
            // A corner belongs to two sides. It has to be inverted once, since a second time would
            // turn it white again.
            const bool border = x == 10 || x == 14 || y == 10 || y == 14;
            EXPECT_EQ(d.rgb(x, y), border ? kBlack : kWhite) << x << "," << y;
        }
}

TEST(FixedMetricCanvas, AdvancesAreFixedAndWideCharactersDouble)
{
    DrawingSetup d;
    d.surface->GetFont().Size = 10; // 13 pixels high, 6 pixels per character
    EXPECT_EQ(d.surface->TextExtent("ab"), QSize(12, 13));
    // The wide character counts as two advances: 6 + 12 = 18.
    EXPECT_EQ(d.surface->TextExtent(QString::fromUtf8("a\u6f22")), QSize(18, 13));
    EXPECT_EQ(d.surface->TextExtent(""), QSize(0, 0));
    EXPECT_EQ(d.surface->CharExtent(QChar('x')), QSize(6, 13));
    EXPECT_EQ(d.surface->GetDescent(), 3);
    d.surface->SetCharacterExtra(1);
    // The extra is added per character: 2 x 6 + 2 x 1 = 14.
    EXPECT_EQ(d.surface->TextWidth("ab"), 14);
    d.surface->GetFont().Height = -20;
    // A negative height sets the pixel height directly. The advance is then 10, and the extra of 1
    // set above still applies.
    EXPECT_EQ(d.surface->TextExtent("a"), QSize(11, 20));
    // The same ratio of 3 to 4 turns 20 pixels into 15 points and 10 points into 13 pixels, cut
    // from 13.3.
    EXPECT_EQ(d.surface->GetFontSize(), 15);
}

TEST(FixedMetricCanvas, TextIsDrawnAsBoxesAtExactPositions)
{
    DrawingSetup d;
    d.surface->GetFont().Color = 0x0000FF; // red
    d.surface->GetBrush().Style = bsClear;
    d.surface->TextOut(10, 110, "a b");
    // Boxes 5 wide (advance 6) and 10 high (ascent 13 - 3) at x 10 and 22; the space is blank.
    EXPECT_EQ(d.rgb(10, 10), kRed);
    EXPECT_EQ(d.rgb(14, 19), kRed);
    EXPECT_EQ(d.rgb(15, 10), kWhite);
    EXPECT_EQ(d.rgb(14, 20), kWhite);
    // The space takes up columns 16 to 21, which puts the b at 10 + 2 x 6 = 22.
    EXPECT_EQ(d.rgb(17, 12), kWhite);
    EXPECT_EQ(d.rgb(22, 10), kRed);

    d.surface->GetBrush().Style = bsSolid;
    d.surface->GetBrush().Color = 0xFF0000; // blue
    d.surface->TextOut(100, 110, "a");
    // The pixel lies right of the box (100 to 104) and in the last row of the 13 high cell, so
    // only the background can have coloured it.
    EXPECT_EQ(d.rgb(105, 22), kBlue) << "an opaque cell is filled with the brush";
}

// The percentage is the share of the second bitmap. Each product is cut before adding: 99 and 99
// at 33 give 66 + 32 = 98, not 99.
TEST(Graphics, BlendBitmapsTakesEachTermTruncated)
{
    struct Case {
        int first, second, percentage, expected;
    };
    for (const Case c : {Case{255, 0, 0, 255}, Case{255, 0, 100, 0}, Case{255, 0, 50, 127},
                         Case{0, 255, 50, 127}, Case{200, 100, 30, 170}, Case{99, 99, 33, 98}}) {
        // The second bitmap is larger on purpose, to show that the result takes its size from the
        // first.
        QImage a(2, 1, QImage::Format_RGB888), b(3, 2, QImage::Format_RGB888);
        a.fill(QColor(c.first, c.first, c.first));
        b.fill(QColor(c.second, c.second, c.second));
        std::optional<QImage> blended = BlendBitmaps(a, b, c.percentage);
        ASSERT_TRUE(blended);
        EXPECT_EQ(blended->size(), QSize(2, 1)) << "the first bitmap's size";
        EXPECT_EQ(qRed(blended->pixel(1, 0)), c.expected)
            << c.first << " " << c.second << " " << c.percentage;
    }
    QImage white(4, 4, QImage::Format_RGB32);
    white.fill(Qt::white);
    std::optional<QImage> overlaid = OverlayColor(white, 0x0000FF, 60);
    ASSERT_TRUE(overlaid);
    // At 60 percent red over white, green and blue keep 255 x 40 / 100 = 102, or 0x66, while red
    // adds up to 102 + 153 = 255.
    EXPECT_EQ(overlaid->pixel(2, 2) & 0xFFFFFFu, 0xFF6666u);
}

TEST(Graphics, TwentyFourBitCopiesAndStretches)
{
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // A size of -1 means the picture's own; below, the width alone is given and the height stays
    // 2.
    std::optional<QImage> same = CopyTo24BitBitmap(picture, -1, -1);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->format(), QImage::Format_RGB888);
    EXPECT_EQ(same->size(), QSize(4, 2));
    std::optional<QImage> stretched = CopyTo24BitBitmap(picture, 8, -1);
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->size(), QSize(8, 2));
    EXPECT_EQ(stretched->pixel(7, 1) & 0xFFFFFFu, kRed);
    EXPECT_FALSE(Create24BitBitmap(QImage(), -1, -1)) << "no size, no bitmap";
    // A size of 0 is refused, unlike -1.
    EXPECT_FALSE(Create24BitBitmap(picture, 0, 5));
    EXPECT_EQ(MakePoint(3, 4), (TPoint{3, 4}));
}

TEST(Graphics, AlphaBlendDrawsWithTheConstantAlphaOnlyInsideItsRectangle)
{
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(Qt::white);
    QImage black(2, 2, QImage::Format_RGB32);
    black.fill(Qt::black);
    // The target rectangle covers columns 2 to 5 and rows 3 to 6. Black at alpha 128 leaves white
    // at 255 - 128 = 127.
    ASSERT_TRUE(AlphaBlendGraphic(black, &target, 2, 3, 4, 4, 128));
    EXPECT_EQ(qRed(target.pixel(2, 3)), 127);
    EXPECT_EQ(qRed(target.pixel(5, 6)), 127) << "stretched over the whole rectangle";
    EXPECT_EQ(qRed(target.pixel(6, 6)), 255);
    EXPECT_EQ(qRed(target.pixel(2, 2)), 255);
    ASSERT_TRUE(AlphaBlendGraphic(black, &target, 0, 0, 1, 1, 255));
    EXPECT_EQ(qRed(target.pixel(0, 0)), 0);
    // A null picture is reported by the result false.
    EXPECT_FALSE(AlphaBlendGraphic(QImage(), &target, 0, 0, 1, 1, 255));
}

TEST(ScrollCanvas, CopyToBitmapTakesTheDocumentRectangle)
{
    DrawingSetup d;
    // Window pixel (3, 4) is document point (3, 104). The copy starts at (2, 103), so the pixel
    // appears in it at (1, 1).
    d.buffer.setPixel(3, 4, qRgb(1, 2, 3));
    std::optional<QImage> copy = d.surface->CopyToBitmap({2, 103, 5, 106});
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->size(), QSize(4, 4));
    EXPECT_EQ(copy->pixel(1, 1) & 0xFFFFFFu, 0x010203u);
    // The right edge is one less than the left, which with inclusive edges makes a width of 0.
    EXPECT_FALSE(d.surface->CopyToBitmap({5, 105, 4, 104})) << "an empty rectangle";
}

} // namespace
