// CSS property values: reading, writing, copying and comparing, with half-to-even rounding, and
// the same under a German locale.
#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpStyleSheets.h"

#include "tests/htmldoc/PrintQString.h"
#include "tests/htmldoc/stylesheets/FakeFontTarget.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// A value of a property read from text, as the styles build it.
std::unique_ptr<TzpCSSAttribute> build(const QString &property, const QString &text)
{
    // The style lives only inside this function, so the attribute found in it is cloned before the
    // style goes.
    TzpStyle style(0, QString());
    style.SetAttributeAsString(property, text);
    const int id = CSSAttributeIdList().IndexOf(property);
    const TzpCSSAttribute *a = style.Attributes.GetAttribute(id);
    // Null means that the style holds no attribute for this property. The clone matters for
    // lengths: cloning rounds them, so what a test gets here for "2.4px" is already 2.
    return a ? a->Clone() : nullptr;
}

// One row of the value table. The text is read, written, cloned and read again, so a row covers
// the whole round trip of one property value.
struct ValueCase {
    const char *property;
    const char *text;
    const char *written;     // GetValueText
    const char *cloned;      // GetValueText of Clone
    // Colours are compared here too, as numbers with red in the lowest byte: "rgb(0, 128, 255)" is
    // 0x00FF8000, that is blue FF, green 80, red 00.
    int32_t pixels;          // lengths: GetPixels; others: GetValue
};

// Worked numbers: an inch counts 96 pixels, so 1.5in gives 144 and a font size of 0.5in is written
// as 48px. Halves go to the even neighbour: 2.5px becomes 2, 3.5px becomes 4, 10.5pt becomes 10. A
// font size without a unit it knows, such as "14" or "1.2em", keeps its text and counts as 12. A
// huge margin in pixels is written as the largest 64-bit number, while GetPixels stops at the
// largest 32-bit one.
const ValueCase kValueCases[] = {
    // lengths
    {"margin-top", "1.5in", "1.50in", "1.50in", 144},
    {"margin-top", "2.5px", "2px", "2px", 2},
    {"margin-top", "3.5px", "4px", "4px", 4},
    {"margin-top", "2.4px", "2px", "2px", 2},
    {"width", " 10 PX ", "10px", "10px", 10},
    {"width", "0", "0px", "0px", 0},
    {"width", "0.125in", "0.13in", "0.13in", 12},
    {"width", "-3px", "-3px", "-3px", -3},
    // lengths in other units are written back as given and count no pixels
    {"width", "50%", "50%", "50%", 0},
    {"width", "1.5em", "1.5em", "1.5em", 0},
    {"height", "auto", "auto", "auto", 0},
    {"margin-left", "10px 20px", "10px 20px", "10px 20px", 0},
    // font sizes
    {"font-size", "10pt", "10pt", "10pt", 10},
    {"font-size", "16px", "16px", "16px", 16},
    {"font-size", "0.5in", "48px", "48px", 48},
    {"font-size", "10.5pt", "10pt", "10pt", 10},
    {"font-size", "11.5PT", "12pt", "12pt", 12},
    {"font-size", "14", "14", "14", 12},
    {"font-size", "small", "small", "small", 12},
    {"font-size", "1.2em", "1.2em", "1.2em", 12},
    // numbers beyond any integer saturate instead of overflowing
    {"font-size", "99999999999999999999pt", "2147483647pt", "2147483647pt", 2147483647},
    {"font-size", "-99999999999999999999px", "-2147483648px", "-2147483648px", -2147483647 - 1},
    {"font-size", "99999999999999999999in", "2147483647px", "2147483647px", 2147483647},
    {"margin-top", "99999999999999999999px", "9223372036854775807px", "9223372036854775807px", 2147483647},
    {"margin-top", "-99999999999999999999in", "-100000000000000000000.00in", "-100000000000000000000.00in",
     -2147483647 - 1},
    // colours
    {"color", "#ff0000", "red", "red", 0x000000FF},
    {"color", "#FF0000", "red", "red", 0x000000FF},
    {"color", "rgb(0, 128, 255)", "#0080ff", "#0080ff", 0x00FF8000},
    {"background-color", "NAVY", "navy", "navy", 0x00800000},
    {"background-color", "", "white", "white", 0x00FFFFFF},
    {"background-color", "transparent", "transparent", "transparent", 0x20000000},
    {"border-color", "#123456", "#123456", "#123456", 0x00563412},
    // colours that cannot be read are kept as written, and stay "no colour"
    {"color", "#f00", "#f00", "#f00", 0x1FFFFFFF},
    {"color", "rgb(0,0,256)", "rgb(0,0,256)", "rgb(0,0,256)", 0x1FFFFFFF},
    {"color", "Inherit", "inherit", "inherit", 0x1FFFFFFF},
    // enumerations and flags
    {"font-style", "italic", "italic", "italic", 1},
    {"font-style", "oblique", "normal", "normal", 0},
    {"font-weight", "BOLD", "bold", "bold", 1},
    {"font-weight", "700", "normal", "normal", 0},
    {"text-decoration", "underline", "underline", "underline", 2},
    {"text-decoration", "line-through", "line-through", "line-through", 1},
    {"text-decoration", "overline", "none", "none", 0},
    {"text-align", " Center ", "center", "center", 2},
    {"text-align", "justify", "justify", "justify", 4},
    {"text-align", "start", "left", "left", 1},
    {"text-transform", "capitalize", "capitalize", "capitalize", 3},
    {"text-transform", "x", "none", "none", 0},
    {"border-style", "wavy", "solid", "solid", 4},
    {"border-style", "outset", "outset", "outset", 9},
    {"border-style", "none", "none", "none", 1},
    {"border-collapse", "collapse", "collapse", "collapse", 1},
    {"border-collapse", "x", "separate", "separate", 2},
    {"list-style-type", "none", "unknown", "unknown", 0},
    {"list-style-type", "upper-alpha", "upper-alpha", "upper-alpha", 8},
    {"float", "left", "left", "left", 1},
    {"float", "inherit", "none", "none", 3},
    {"clear", "both", "both", "both", 3},
    {"clear", "x", "none", "none", 0},
    // texts
    {"font-family", "Times New Roman, serif", "Times New Roman, serif", "Times New Roman, serif", 0},
    {"background-image", "url(\"a.png\")", "url(\"a.png\")", "url(\"a.png\")", 0},
};

// Runs every row through build, GetValueText, Clone and a second build. It is a plain function and
// not a test, because the same rows must hold under two locales.
void checkValueTable()
{
    for (const auto &c : kValueCases) {
        const auto a = build(S(c.property), S(c.text));
        // A failed ASSERT leaves only this function, not the calling test, so the German test
        // still gets to put the old locale back.
        ASSERT_TRUE(a) << c.property << ": " << c.text;
        EXPECT_EQ(a->GetValueText(), S(c.written)) << c.property << ": " << c.text;
        const auto copy = a->Clone();
        EXPECT_EQ(copy->GetValueText(), S(c.cloned)) << c.property << ": " << c.text;
        EXPECT_EQ(copy->GetId(), a->GetId());
        EXPECT_EQ(copy->GetName(), S(c.property));
        // The class of the attribute, not the property name, decides which number is compared. A
        // new length row therefore needs no extra mark in the table.
        if (auto *length = dynamic_cast<const TzpCSSLengthAttribute *>(a.get()))
            EXPECT_EQ(length->GetPixels(), c.pixels) << c.property << ": " << c.text;
        else
            EXPECT_EQ(a->GetValue(), c.pixels) << c.property << ": " << c.text;
        // Reading the written text gives the same value again.
        const auto reread = build(S(c.property), a->GetValueText());
        // The comparison is with the clone because that holds the rounded number. "2.4px" is
        // written as "2px", which reads as 2 and equals the clone's 2.
        EXPECT_TRUE(reread->Equals(*copy)) << c.property << ": " << c.text;
    }
}

} // namespace

TEST(CssValues, ReadWriteCloneTable)
{
    checkValueTable();
}

TEST(CssValues, SameUnderGermanLocale)
{
    // de_DE.UTF-8 may not be generated on the machine; the C library then keeps its locale and
    // Qt's default locale still switches to German (decimal comma).
    const char *old = setlocale(LC_ALL, nullptr);
    // The text setlocale returns may be overwritten by the next call, so it has to be copied
    // before the locale is switched.
    const std::string saved = old ? old : "C";
    setlocale(LC_ALL, "de_DE.UTF-8");
    // Qt keeps its own default locale apart from the C library's, so both are switched. Either one
    // could bring a decimal comma into the reading or writing of numbers.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Proves that the switch took effect. Without this check the table could pass simply because
    // nothing had changed.
    EXPECT_EQ(QLocale().toString(1.5), S("1,5"));
    checkValueTable();
    // A fraction that needs no rounding to two decimals, so a comma in place of the point would be
    // the only possible difference.
    TzpCSSLengthAttribute inches(zpCss::Width, S("2.25in"));
    EXPECT_EQ(inches.GetValueText(), S("2.25in"));
    // Both locales belong to the whole process, and tests that run later would otherwise see the
    // German one.
    QLocale::setDefault(QLocale::c());
    setlocale(LC_ALL, saved.c_str());
}

TEST(CssValues, PropertyIds)
{
    const TzpCSSAttributeIdList &ids = CSSAttributeIdList();
    // Ids are positions in this list, from 0 to 40. Inserting a name in the middle would shift the
    // ids after it and part them from constants such as zpCss::Float.
    EXPECT_EQ(ids.Count(), 41);
    // Lookup ignores case, and a name that is not in the list gives -1.
    EXPECT_EQ(ids.IndexOf(S("Background-Color")), 0);
    EXPECT_EQ(ids.IndexOf(S("valign")), 39);
    EXPECT_EQ(ids.IndexOf(S("background-image")), 40);
    EXPECT_EQ(ids.IndexOf(S("float")), zpCss::Float);
    EXPECT_EQ(ids.IndexOf(S("display")), -1);
    EXPECT_EQ(ids.GetName(17), S("border-style"));
    // 41 is one past the last id; the answer is an empty name, not a failure.
    EXPECT_EQ(ids.GetName(41), QString());
}

TEST(CssValues, ColourRoutines)
{
    // Exactly six hex digits are read after "#", so "#f00" is no colour. For rgb, two components
    // are too few, a fourth is ignored, and a component outside 0 to 255 spoils the whole colour.
    const struct {
        const char *text;
        uint32_t color;
    } cases[] = {
        {"#ff0000", 0x000000FF}, {"#FF0000", 0x000000FF}, {"#f00", 0x1FFFFFFF},
        {"rgb(0, 128, 255)", 0x00FF8000}, {"RGB(1,2,3)", 0x00030201}, {"rgb(0,0,256)", 0x1FFFFFFF},
        {"rgb(1,2)", 0x1FFFFFFF}, {"rgb(1,2,3,4)", 0x00030201}, {"rgb(-1,0,0)", 0x1FFFFFFF},
        {"navy", 0x00800000}, {"nonsense", 0x1FFFFFFF}, {"", 0x1FFFFFFF},
    };
    // The cast to unsigned lets the result be compared with the table's hex constants without a
    // sign mismatch.
    for (const auto &c : cases)
        EXPECT_EQ(uint32_t(ParseCssColor(S(c.text))), c.color) << c.text;
    EXPECT_TRUE(IsCssColor(S("blue")));
    EXPECT_FALSE(IsCssColor(S("solid")));
    // Writing turns the byte order round again: the low byte 00 comes first as red, then 80, then
    // FF. A colour that has a name is written by that name.
    EXPECT_EQ(ColorToCssColor(TColor(0x00FF8000)), S("#0080ff"));
    EXPECT_EQ(ColorToCssColor(TColor(0x000000FF)), S("red"));
    EXPECT_EQ(ColorToCssColor(TColor(0x20000000)), S("transparent"));
    EXPECT_EQ(ColorToCssColor(TColor(0x1FFFFFFF)), QString());
    // The low three bytes are 56, 34 and 12, written in that order.
    EXPECT_EQ(ColorToCssColor(TColor(0x7F123456)), S("#563412")); // top byte not written
}

TEST(CssValues, LengthRoutines)
{
    // The unit comes back in upper case. A percent sign stays with the number and leaves the unit
    // empty, a word without digits is all unit, and an exponent belongs to the number, as in
    // "3e2px".
    const struct {
        const char *text;
        const char *number;
        const char *unit;
    } splits[] = {
        {"1.5 in", "1.5", "IN"}, {"50%", "50%", ""}, {"auto", "", "AUTO"}, {"12", "12", ""},
        {"3e2px", "3E2", "PX"},
    };
    for (const auto &c : splits) {
        // SplitNumberAndUnit takes the text in and leaves the number part in the same variable, so
        // each case needs its own copy.
        QString text = S(c.text);
        QString unit;
        SplitNumberAndUnit(text, unit);
        EXPECT_EQ(text, S(c.number)) << c.text;
        EXPECT_EQ(unit, S(c.unit)) << c.text;
    }
    int32_t n = 0;
    // Only a whole number followed by px is accepted; a missing unit, a fraction or another unit
    // is refused.
    EXPECT_TRUE(ParsePixelLength(S("2px"), n));
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(ParsePixelLength(S("2"), n));
    EXPECT_FALSE(ParsePixelLength(S("2.5px"), n));
    EXPECT_FALSE(ParsePixelLength(S("2pt"), n));
    EXPECT_TRUE(IsBorderStyleWord(S("dotted")));
    // The style word is found anywhere in the text, not just as a whole word.
    EXPECT_TRUE(IsBorderStyleWord(S("xsolidx")));
    EXPECT_FALSE(IsBorderStyleWord(S("none")));
}

TEST(CssValues, EqualsAssignAndClone)
{
    TzpCSSLengthAttribute top(zpCss::MarginTop, S("10px"));
    TzpCSSLengthAttribute left(zpCss::MarginLeft, S("10px"));
    EXPECT_TRUE(top.Equals(left)); // lengths ignore the property
    TzpCSSLengthAttribute other(zpCss::MarginLeft, S("10in"));
    EXPECT_FALSE(top.Equals(other));

    TzpCSSColorAttribute color(S("red"));
    TzpCSSAbstractColorAttribute background(zpCss::BackgroundColor, S("red"));
    // Colours, unlike lengths, are unequal here although both are red. Both directions are tried
    // because the two objects have different classes and each runs its own comparison.
    EXPECT_FALSE(color.Equals(background));
    EXPECT_FALSE(background.Equals(color));

    TzpCSSLengthAttribute fine(zpCss::Width, S("2.4px"));
    TzpCSSLengthAttribute target(zpCss::Height, S("7px"));
    // Assign takes over the property as well as the number, so the height becomes a width. It
    // keeps 2.4, where Clone would round it to 2.
    target.Assign(fine); // exact
    EXPECT_EQ(target.GetId(), zpCss::Width);
    EXPECT_DOUBLE_EQ(target.Value, 2.4);
    EXPECT_DOUBLE_EQ(static_cast<TzpCSSLengthAttribute &>(*fine.Clone()).Value, 2.0);

    // A colour without value stays without value when copied; it is not turned into white.
    TzpCSSAbstractColorAttribute none(zpCss::BorderColor, S("red"));
    none.SetValue(int32_t(zpColorNone));
    EXPECT_EQ(uint32_t(none.Clone()->GetValue()), 0x1FFFFFFFu);
    TzpCSSAbstractColorAttribute assigned(zpCss::BorderColor, S("blue"));
    assigned.Assign(none);
    EXPECT_EQ(uint32_t(assigned.GetValue()), 0x1FFFFFFFu);

    // Enumeration numbers outside their table come back as the class default.
    TzpCSSFloatAttribute f(S("left"));
    // 9 has no word in the float table, so the text is empty and the clone falls back to 3, the
    // value that is written as "none".
    f.SetValue(9);
    EXPECT_EQ(f.GetValueText(), QString());
    EXPECT_EQ(f.Clone()->GetValue(), 3);
    TzpCSSIntegerAttribute plain(zpCss::Float, 9);
    EXPECT_EQ(plain.Clone()->GetValue(), 9); // plain integers copy exactly
    // CreateWithValue keeps a number outside the table as it is; only cloning replaces it, here
    // with 1 for "left".
    auto align = TzpCSSTextAlignAttribute::CreateWithValue(7);
    EXPECT_EQ(align->GetAlignment(), 7);
    EXPECT_EQ(align->Clone()->GetValue(), 1);
}

TEST(CssValues, ApplyToCanvas)
{
    // Point sizes are set as the size, pixel sizes as a negative height. Properties that do not
    // concern the font or its colour leave the log empty.
    const struct {
        const char *property;
        const char *text;
        QStringList log;
    } cases[] = {
        {"font-size", "10pt", {"size=10"}},
        {"font-size", "12pt", {}}, // the canvas size is already 12: not set again
        {"font-size", "16px", {"height=-16"}},
        {"font-size", "small", {"height=-12"}},
        {"font-style", "italic", {"italic=1"}},
        {"font-weight", "normal", {"bold=0"}},
        {"font-family", "Arial", {"name=Arial"}},
        {"color", "red", {"color=000000ff"}},
        {"background-color", "red", {}},
        {"margin-top", "3px", {}},
    };
    for (const auto &c : cases) {
        // A fresh target for each case keeps the log of one from running into the next. Its size
        // of 12 is what makes the "12pt" case a change to nothing.
        FakeFontTarget canvas;
        canvas.size = 12;
        build(S(c.property), S(c.text))->ApplyToCanvas(canvas);
        EXPECT_EQ(canvas.log, c.log) << c.property << ": " << c.text;
    }
}
