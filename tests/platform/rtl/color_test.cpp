/*
 * Pins down the numeric layout of TColor and its conversions to RGB and to text. Plain colours
 * hold their channels in the low three bytes, while system colours are an index that ColorToRGB
 * resolves to a fixed palette. The text functions prefer a name and fall back to a number, so each
 * value in the two-way table survives the trip.
 */
#include "platform/rtl/Color.h"

#include <gtest/gtest.h>

TEST(Color, ValuesAreTheFormFileIntegers)
{
    EXPECT_EQ(clRed, 0x0000FF);
    EXPECT_EQ(clBlue, 0xFF0000);
    // Red sits in the lowest byte: 0x12 + (0x34 << 8) + (0x56 << 16) = 0x563412.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412);
    EXPECT_EQ(GetRValue(0x563412), 0x12);
    EXPECT_EQ(GetGValue(0x563412), 0x34);
    EXPECT_EQ(GetBValue(0x563412), 0x56);
    // System colours have 0xFF in the top byte and the index in the lowest, 15 for clBtnFace. The
    // cast makes the comparison unsigned, since the top bit is set.
    EXPECT_EQ(static_cast<uint32_t>(clScrollBar), 0xFF000000u);
    EXPECT_EQ(static_cast<uint32_t>(clBtnFace), 0xFF00000Fu);
    EXPECT_EQ(static_cast<uint32_t>(clInfoBk), 0xFF000018u);
    EXPECT_EQ(static_cast<uint32_t>(clHotLight), 0xFF00001Au);
    EXPECT_EQ(static_cast<uint32_t>(clMenuBar), 0xFF00001Eu);
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    EXPECT_EQ(clDefault, 0x20000000);
}

TEST(Color, SystemColoursMapToTheLightTheme)
{
    struct Case {
        TColor in;
        TColor rgb;
    };
    const Case cases[] = {
        {clWindow, clWhite},
        {clWindowText, clBlack},
        {clBtnFace, RGB(240, 240, 240)},
        {clHighlight, RGB(51, 153, 255)},
        {clHighlightText, clWhite},
        {clInfoBk, RGB(255, 255, 225)},
        {clGrayText, RGB(109, 109, 109)},
        {clRed, clRed},         // plain colours pass through
        {0x00C08040, 0x00C08040},
        {clNone, clNone},       // markers are not colours
        {clDefault, clDefault},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColorToRGB(c.in), c.rgb) << std::hex << c.in;
}

TEST(Color, NamesAndNumbersConvertBothWays)
{
    struct Case {
        TColor color;
        const char *text;
    };
    const Case cases[] = {
        {clRed, "clRed"},
        {clMoneyGreen, "clMoneyGreen"},
        {clCream, "clCream"},
        {clBtnFace, "clBtnFace"},
        {cl3DDkShadow, "cl3DDkShadow"},
        {clMenuBar, "clMenuBar"},
        {clNone, "clNone"},
        {clDefault, "clDefault"},
        {0x00C08040, "$00C08040"},
        {plat::ColorConst(0xFF000019u), "$FF000019"}, // unused system index has no name
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ColorToString(c.color), QString::fromLatin1(c.text));
        EXPECT_EQ(StringToColor(QString::fromLatin1(c.text)), c.color) << c.text;
    }
    EXPECT_EQ(ColorToString(clSilver), "clSilver");
    // Names match in any letter case; decimal, 0x and $ forms are read as numbers. 255 is
    // 0x0000FF, which is clRed.
    EXPECT_EQ(StringToColor("CLRED"), clRed);
    EXPECT_EQ(StringToColor("255"), clRed);
    EXPECT_EQ(StringToColor("0xff0000"), clBlue);
    EXPECT_EQ(StringToColor("$FF00000F"), clBtnFace);

    TColor c = 0;
    EXPECT_FALSE(IdentToColor("clNoSuchColour", c));
    QString ident;
    EXPECT_FALSE(ColorToIdent(0x123456, ident));
    try {
        StringToColor("red");
        FAIL() << "no exception";
    } catch (const EConvertError &e) {
        // Text that is no known name is tried as a number last, hence the integer message.
        EXPECT_EQ(e.Message, "'red' is not a valid integer value");
    }
}
