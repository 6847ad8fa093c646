// The QPainter canvas with the Liberation fonts: real text metrics and text drawn where they say.
#include "htmledit/zpScrollCanvas.h"

#include "tests/htmldoc/PrintQString.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <climits>
#include <gtest/gtest.h>

namespace {

// Text is measured and painted through a scroll canvas that writes into an in-memory image, so
// metrics and pixels can be checked against each other. SetUp gives each test a fresh white 300 x
// 100 buffer with the origin at zero. A test then changes the canvas font in place, asks for
// extents, and where it paints, compares the box found by inked() with those extents. Glyph sizes
// come from the installed fonts, so most expectations on them are relations, not fixed numbers.
// The pixel height cases need no canvas and use a font object alone.
class RealCanvas : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running. Without this check Qt would
        // substitute another family and the metrics would describe the wrong font.
        const QStringList families = QFontDatabase::families();
        for (const char *family : {"Liberation Sans", "Liberation Mono", "Liberation Serif"})
            ASSERT_TRUE(families.contains(family))
                << family << " is not installed (Debian package fonts-liberation)";
        buffer.fill(Qt::white);
        surface.SetHandle(&buffer);
        surface.SetSize(300, 100);
        surface.SetOrigin(0, 0);
    }
    // The bounding box of the non-white pixels.
    QRect inked() const
    {
        // Uniting with a null rectangle yields the other one, so the first inked pixel starts the
        // box and an all-white buffer returns an empty rectangle.
        QRect box;
        for (int y = 0; y < buffer.height(); ++y)
            for (int x = 0; x < buffer.width(); ++x)
                if ((buffer.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    QImage buffer{300, 100, QImage::Format_RGB32};
    TzpScrollCanvas surface;
};

TEST_F(RealCanvas, MonospacedTextHasEqualAdvancesAndSizesGrowWithTheFont)
{
    TzpFont &font = surface.GetFont();
    font.Name = "Liberation Mono";
    font.Size = 10;
    const QSize narrow = surface.TextExtent("iiii");
    const QSize wide = surface.TextExtent("MMMM");
    EXPECT_GT(narrow.width(), 0);
    EXPECT_EQ(narrow.width(), wide.width());
    EXPECT_GT(narrow.height(), 10);
    EXPECT_EQ(surface.TextExtent(""), QSize(0, 0));
    EXPECT_GT(surface.GetDescent(), 0);
    EXPECT_LT(surface.GetDescent(), narrow.height());

    font.Size = 20;
    // Double the size gives about double the width; the bound of one and a half leaves room for
    // rounded advances.
    EXPECT_GT(surface.TextWidth("iiii"), narrow.width() * 3 / 2);

    font.Name = "Liberation Sans";
    font.Size = 10;
    EXPECT_GT(surface.TextWidth("W"), surface.TextWidth("i")) << "a proportional font";
    const int plain = surface.TextWidth("abc");
    surface.SetCharacterExtra(2);
    // The extra 2 pixels follow each of the three characters, the last included: 3 x 2 = 6.
    EXPECT_EQ(surface.TextWidth("abc"), plain + 6);
}

TEST_F(RealCanvas, TextIsDrawnInsideItsExtentAtTheTranslatedPosition)
{
    surface.SetOrigin(0, 50);
    TzpFont &font = surface.GetFont();
    font.Name = "Liberation Serif";
    font.Size = 12;
    font.Color = 0;
    // A clear brush leaves the cell white, so inked() sees the glyphs alone and not a filled
    // background.
    surface.GetBrush().Style = bsClear;
    const QSize extent = surface.TextExtent("Hello");
    surface.TextOut(20, 60, "Hello"); // window (20, 10)
    const QRect ink = inked();
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(QRect(20, 10, extent.width(), extent.height()).adjusted(-1, 0, 1, 0).contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    EXPECT_GT(ink.width(), extent.width() / 2);

    buffer.fill(Qt::white);
    surface.GetBrush().Style = bsSolid;
    // Canvas colours hold blue in the high byte while QImage holds red there, so 0xFF0000 reads
    // back as 0x0000FF.
    surface.GetBrush().Color = 0xFF0000; // blue
    surface.TextOut(20, 60, "Hello");
    EXPECT_EQ(buffer.pixel(20 + extent.width() - 1, 10 + extent.height() - 1) & 0xFFFFFFu, 0x0000FFu)
        << "an opaque text cell is filled with the brush";
}

TEST_F(RealCanvas, CssFontValuesReachTheCanvas)
{
    IzpFontTarget &target = surface;
    target.SetFontName("Liberation Sans");
    target.SetFontSize(14);
    target.SetFontBold(true);
    EXPECT_EQ(target.GetFontSize(), 14);
    const int bold = surface.TextWidth("Quillbox");
    target.SetFontBold(false);
    EXPECT_GT(bold, surface.TextWidth("Quillbox"));
    target.SetFontHeight(-30);
    // A height of -30 replaces the 14 points: 30 pixels x 72 / 96 = 22.5, reported as 23.
    EXPECT_EQ(target.GetFontSize(), 23);
    EXPECT_GE(surface.TextExtent("x").height(), 30);
}

// A document's font size reaches the canvas as any integer. Beyond the cap the size stays at the
// cap: never wrapped to a negative height (which the line layout then subtracts from) nor shrunk
// to a one-pixel font.
TEST(FontPixelHeight, NormalSizesAsTheyAreExtremeOnesCapped)
{
    struct Case {
        int size, height, pixels;
    };
    // 12 points x 96 / 72 = 16 pixels, and 7500 points land exactly on the cap of 10000. A nonzero
    // height overrides the size and its sign is dropped; INT_MIN has no positive int counterpart,
    // so a plain negation would overflow.
    for (const Case c : {Case{12, 0, 16}, Case{10, -30, 30}, Case{10, 30, 30}, Case{7500, 0, 10000},
                         Case{INT_MAX, 0, 10000}, Case{1000000000, 0, 10000}, Case{10, INT_MIN, 10000},
                         Case{10, INT_MAX, 10000}}) {
        TzpFont font;
        font.Size = c.size;
        font.Height = c.height;
        EXPECT_EQ(font.PixelHeight(), c.pixels) << c.size << " " << c.height;
    }
}

TEST_F(RealCanvas, ExtremeFontSizesKeepSaneMetrics)
{
    TzpFont &font = surface.GetFont();
    font.Name = "Liberation Sans";
    font.Size = 100;
    const int tall = surface.TextExtent("x").height();
    for (const int size : {INT_MAX, 1000000000, 5000000}) {
        font.Size = size;
        const QSize extent = surface.TextExtent("x");
        EXPECT_GT(extent.height(), tall) << size;
        EXPECT_GE(surface.GetDescent(), 0) << size;
        EXPECT_LT(surface.GetDescent(), extent.height()) << size;
    }
}

} // namespace
