// Sprites over the canvas, the image resize preview and the sticky tag labels: what they draw
// and that the document under them comes back.
#include "DrawingSetup.h"

#include "htmledit/zpImageResizing.h"
#include "htmledit/zpMovableBitmap.h"
#include "htmledit/zpWindowManager.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// A back buffer whose every pixel differs from its neighbours, so a wrong restore shows.
QImage patterned(int width, int height)
{
    // Red and green carry x and y modulo 256, so within 256 x 256 pixels no two are alike and a
    // background restored from the wrong place shows too. Larger images repeat every 256 pixels.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 13) % 256));
    return image;
}

QImage solid(int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

struct SpriteSetup {
    SpriteSetup() { canvas.SetHandle(&buffer); }
    bool regionIs(const QRect &rect, const QImage &expected) const
    {
        return buffer.copy(rect) == expected.copy(rect);
    }
    // The buffer is initialised from this image, so it must be declared first. The two share
    // pixels until the first write to the buffer detaches it, which keeps this one as the
    // untouched reference.
    QImage original = patterned(200, 100);
    QImage buffer = original;
    TzpCanvas canvas;
};

TEST(MovableBitmap, MovesAndRestoresTheDocumentUnderIt)
{
    struct Case {
        const char *what;
        int dx, dy;
    };
    // The sprite is 10 pixels wide: a shift of 3 overlaps its old place by 7 columns, a shift of
    // 10 shares none, and the diagonal one uncovers an L-shaped strip. Where the places overlap,
    // the background kept for the new one must not contain the sprite itself, or the check after
    // Hide finds red pixels.
    for (const Case c : {Case{"a short way (one united area)", 3, 0},
                         Case{"by exactly its width (touching)", 10, 0},
                         Case{"diagonally overlapping", -4, 5},
                         Case{"far away (two separate areas)", 50, 40}}) {
        SpriteSetup s;
        TzpMovableBitmap sprite(&s.canvas, solid(10, 10, Qt::red));
        sprite.ShowAt(20, 20);
        EXPECT_EQ(s.buffer.pixel(25, 25) & 0xFFFFFFu, kRed) << c.what;
        sprite.MoveTo(20 + c.dx, 20 + c.dy);
        // The sprite stands at its new place; everything else is the document.
        QImage expected = s.original;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                expected.setPixel(20 + c.dx + x, 20 + c.dy + y, qRgb(255, 0, 0));
        EXPECT_TRUE(s.buffer == expected) << c.what;
        sprite.Hide();
        EXPECT_TRUE(s.buffer == s.original) << c.what;
    }
}

TEST(MovableBitmap, HideThenDestroyRestoresOnce)
{
    SpriteSetup s;
    {
        // The inner scope runs the destructor before the check. A second restore there would put
        // the old background back over the pixel changed after Hide.
        TzpMovableBitmap sprite(&s.canvas, solid(4, 4, Qt::red));
        sprite.ShowAt(0, 0);
        sprite.Hide();
        ASSERT_TRUE(s.buffer == s.original);
        s.buffer.setPixel(1, 1, qRgb(9, 9, 9)); // the document changed meanwhile
    }
    EXPECT_EQ(s.buffer.pixel(1, 1) & 0xFFFFFFu, 0x090909u) << "destroying a hidden sprite draws nothing";
    TzpMovableBitmap hidden(&s.canvas, solid(4, 4, Qt::red));
    hidden.MoveTo(5, 5); // not visible: nothing happens
    // A 4 x 4 sprite at (5, 5) would cover this pixel.
    EXPECT_EQ(s.buffer.pixel(6, 6), s.original.pixel(6, 6));
}

TEST(MovableBitmap, FrameSpriteDrawsOnlyTheOutlineAndTheBarIsDotted)
{
    SpriteSetup s;
    TzpSelectionFrameMovableBitmap frame(&s.canvas, solid(5, 4, Qt::red));
    frame.ShowAt(10, 10);
    // The 5 x 4 frame at (10, 10) spans x 10 to 14 and y 10 to 13, so these two pixels are
    // opposite corners. They are black although the image handed in is red.
    EXPECT_EQ(s.buffer.pixel(10, 10) & 0xFFFFFFu, kBlack);
    EXPECT_EQ(s.buffer.pixel(14, 13) & 0xFFFFFFu, kBlack);
    EXPECT_EQ(s.buffer.pixel(12, 11), s.original.pixel(12, 11)) << "the inside stays";
    frame.Hide();

    TzpVerticalResizingBar bar(&s.canvas, 1, 5);
    EXPECT_EQ(bar.Image.size(), QSize(1, 5));
    bar.ShowAt(50, 0);
    EXPECT_EQ(s.buffer.pixel(50, 0) & 0xFFFFFFu, kBlack);
    EXPECT_EQ(s.buffer.pixel(50, 1) & 0xFFFFFFu, kWhite);
    EXPECT_EQ(s.buffer.pixel(50, 4) & 0xFFFFFFu, kBlack);
    // One pixel sideways puts the bar right beside its old column, so both columns have to come
    // back.
    bar.MoveTo(51, 0);
    bar.Hide();
    EXPECT_TRUE(s.buffer == s.original);
}

TEST(MovableBitmap, AlphaBlendedSpriteMixesHalfAndHalf)
{
    SpriteSetup s;
    s.buffer.fill(Qt::white);
    TzpAlphaBlendedMovableBitmap sprite(&s.canvas, solid(4, 4, Qt::black));
    sprite.ShowAt(0, 0);
    // Half of 255 is 127.5, which ends up as 127.
    EXPECT_EQ(qRed(s.buffer.pixel(2, 2)), 127);
    sprite.Hide();
    EXPECT_EQ(qRed(s.buffer.pixel(2, 2)), 255);
}

TEST(ImageResizing, AlphaPercentBecomesAByteWithHalvesToEven)
{
    struct Case {
        int percent, alpha;
    };
    // 50 % is 127.5 and goes up to the even 128, 10 % is 25.5 and goes up to 26, but 30 % is 76.5
    // and goes down to 76, where rounding halves up would give 77. 101 % would exceed a byte and
    // stays at 255.
    for (const Case c : {Case{50, 128}, Case{10, 26}, Case{100, 255}, Case{101, 255}, Case{0, 0},
                         Case{30, 76}}) {
        // Null pointers for canvas and picture will do here because nothing is moved or painted.
        TzpImageResizingObject resizing(nullptr, nullptr, c.percent);
        EXPECT_EQ(resizing.Alpha, c.alpha) << c.percent;
        EXPECT_FALSE(resizing.Shown);
    }
}

TEST(ImageResizing, PreviewMovesAndHideLeavesTheDocumentIntact)
{
    DrawingSetup d;
    const QImage original = patterned(500, 300);
    d.buffer = original;
    const QImage picture = solid(8, 8, Qt::black);
    TzpImageResizingObject resizing(d.surface.get(), &picture, 100);
    // Right and bottom are inclusive, so this is 20 x 20 pixels. The vertical origin of 100 turns
    // document row 110 into window row 10.
    const TRect first{10, 110, 29, 129};    // window (10, 10)..(29, 29)
    resizing.MoveTo(first);
    EXPECT_EQ(d.rgb(15, 15), kBlack) << "the picture, opaque at 100 %";
    resizing.MoveTo(first);
    EXPECT_EQ(d.rgb(15, 15), kBlack) << "moving to the same place keeps the picture there";
    resizing.MoveTo({20, 120, 59, 139}); // larger, overlapping
    EXPECT_EQ(d.buffer.pixel(12, 12), original.pixel(12, 12)) << "the old place is restored";
    // This pixel is 30 columns right of the new corner at (20, 20), beyond the picture's own 8 x
    // 8, so it is black because the picture is stretched to the rectangle.
    EXPECT_EQ(d.rgb(50, 30), kBlack);
    resizing.Hide();
    EXPECT_FALSE(resizing.Shown);
    EXPECT_TRUE(d.buffer == original);
}

TEST(ImageResizing, WithoutAPictureTheFrameIsDotted)
{
    DrawingSetup d;
    TzpImageResizingObject resizing(d.surface.get(), nullptr, 50);
    resizing.MoveTo({10, 110, 19, 119});
    EXPECT_EQ(d.rgb(10, 10), kBlack);
    EXPECT_EQ(d.rgb(11, 10), kWhite);
    EXPECT_EQ(d.rgb(12, 10), kBlack);
    // Column 19 is the inclusive right edge; two rows below the corner the dot is black again.
    EXPECT_EQ(d.rgb(19, 12), kBlack);
    EXPECT_EQ(d.rgb(15, 15), kWhite);
    resizing.Hide();
    EXPECT_EQ(d.rgb(10, 10), kWhite);
}

TEST(StickyWindow, PaintsItsOutlineAShadedLabelAndTheCaption)
{
    DrawingSetup d;
    // With a zero origin, document and window coordinates coincide, so the expected positions
    // below need no shift.
    d.surface->SetOrigin(0, 0);
    TzpWindowManager manager(d.surface.get());
    auto rootWindow = std::make_unique<TzpWindow>(nullptr);
    rootWindow->SetBounds(0, 0, 400, 300);
    // The plain pointer is taken before the move, which leaves the unique_ptr empty.
    TzpWindow *root = rootWindow.get();
    manager.SetRoot(std::move(rootWindow));
    auto block = std::make_unique<TzpWindow>(root);
    block->SetBounds(20, 30, 100, 40);
    TzpWindow *anchor = root->AddChild(std::move(block));

    // The colour is red, with the red byte lowest. At 60 % over white, green and blue keep 40 % of
    // 255, which is 102 or 0x66, hence the 0xFF6666 expected at the end.
    auto label = std::make_unique<TzpStickyWindow>(anchor, "P", TColor(0x0000FF));
    // The label takes the block's own rectangle: x 20 to 119 and y 30 to 69.
    label->SetBoundsRect(anchor->GetRootRelativeRect());
    manager.AddStickyWindow(std::move(label));
    // Clearing the log leaves just the calls made by the painting itself.
    d.fixed->Calls.clear();
    manager.PaintStickyWindows();

    auto *sticky = static_cast<TzpStickyWindow *>(manager.StickyWindows.GetWindow(0));
    EXPECT_EQ(d.surface->GetFont().Name, "Verdana");
    EXPECT_TRUE(d.surface->GetFont().Bold);
    // Verdana 8 points: 11 pixels high on the fixed canvas, 5 pixels per character.
    EXPECT_EQ(sticky->LabelRight, 2 + 5);
    // Both label limits count from the window's corner, so the caption box ends before column 20 +
    // 7 = 27, and the pixel tested last, (27, 35), lies just right of it.
    EXPECT_EQ(sticky->LabelBottom, 11);
    EXPECT_TRUE(d.fixed->Calls.contains("TextOut 21,30 P")) << qPrintable(d.fixed->Calls.join('|'));
    EXPECT_TRUE(d.fixed->Calls.contains("Line 20,30-119,30"));
    EXPECT_EQ(d.rgb(20, 69), kBlack) << "the outline's bottom-left corner";
    // The label area right of the caption box is white blended 60 % with red.
    EXPECT_EQ(d.rgb(27, 35), 0xFF6666u);
}

} // namespace
