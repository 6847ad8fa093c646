/*
 * Turns CSS declaration text into typed values, writes them back as text and works out the merged
 * style of nested elements. TzpStyle cuts a declaration list into names and values, the name
 * becomes an id, and the id picks the class that reads the value. The result sits in the
 * TzpCSSAttributeList slot whose index is that id; names without an id are kept beside it as plain
 * text. TzpStyleSheet owns the styles and numbers them by position. TzpStyleContextTree walks
 * paths of those numbers and caches one merged list per path, so a later change to a style shows
 * there once the tree has been cleared.
 */
#include "htmldoc/zpStyleSheets.h"

#include "htmldoc/zpCssParser.h"
#include "htmldoc/zpLookupLists.h"
#include "htmldoc/zpStrings.h"

#include "platform/rtl/SysUtils.h"

#include <QLocale>
#include <algorithm>
#include <typeinfo>

namespace {

// The position of a name here is its zpCss id: IndexOf returns the index and SetAttributeAsString
// switches on it as an id. A new property must take the same place in both, or names and values
// get crossed.
const char *const kPropertyNames[zpCss::Count] = {
    "background-color", "margin", "margin-top", "margin-bottom", "margin-left", "margin-right",
    "border", "border-left", "border-top", "border-right", "border-bottom", "border-width",
    "border-top-width", "border-bottom-width", "border-left-width", "border-right-width",
    "border-color", "border-style", "border-collapse", "padding", "padding-top",
    "padding-bottom", "padding-left", "padding-right", "font-family", "font-size", "font-style",
    "font-weight", "text-decoration", "text-align", "text-transform", "letter-spacing",
    "word-spacing", "width", "height", "color", "list-style-type", "float", "clear", "valign",
    "background-image"};

// Lower case without outer spaces, the form in which the keyword tables and kept texts are
// compared and stored.
QString normalized(const QString &text)
{
    return TrimSpaces(text.toLower());
}

// Index of a word in a table, or the default.
int32_t wordToNumber(const QString &text, std::initializer_list<std::pair<const char *, int32_t>> words,
                     int32_t fallback)
{
    const QString t = normalized(text);
    for (const auto &[word, number] : words)
        if (t == QLatin1String(word))
            return number;
    // An unknown word is not an error; it takes the property's default. With the border-style
    // table, "wavy" gives 4, the number of "solid".
    return fallback;
}

// The reverse of wordToNumber. A number missing from the table gives the fallback text, which is
// empty unless the caller names another.
QString numberToWord(int32_t value, std::initializer_list<std::pair<int32_t, const char *>> words,
                     const char *fallback = "")
{
    for (const auto &[number, word] : words)
        if (value == number)
            return QString::fromLatin1(word);
    return QString::fromLatin1(fallback);
}

// A number written with "." as the decimal point, whatever the locale.
bool readNumber(const QString &text, double &value)
{
    bool ok = false;
    // The C locale keeps "1.5" readable on a system whose decimal sign is a comma.
    value = QLocale::c().toDouble(text, &ok);
    return ok && !text.isEmpty();
}

// Compares the exact run-time classes, which is what makes the static_cast valid. A font-family
// value and a plain text value therefore differ even though one class derives from the other.
template <class T>
const T *sameClass(const TzpCSSAttribute &a, const TzpCSSAttribute &b)
{
    if (typeid(a) != typeid(b))
        return nullptr;
    return static_cast<const T *>(&b);
}

} // namespace

// ---- property ids ----

TzpCSSAttributeIdList::TzpCSSAttributeIdList()
{
    // Filled in table order, so that an index in m_names equals the property id.
    for (const char *name : kPropertyNames)
        m_names << QString::fromLatin1(name);
}

int TzpCSSAttributeIdList::IndexOf(const QString &name) const
{
    // Gives -1 for an unknown name, which callers take as "not a known property". The stored names
    // are lower case, so the case of the argument does not matter.
    return m_names.indexOf(name.toLower());
}

QString TzpCSSAttributeIdList::GetName(int id) const
{
    return id >= 0 && id < m_names.size() ? m_names[id] : QString();
}

// One shared list, built on the first call; C++ makes the construction of a local static happen
// once even with several threads.
const TzpCSSAttributeIdList &CSSAttributeIdList()
{
    static const TzpCSSAttributeIdList list;
    return list;
}

QString TzpCSSAttribute::GetName() const
{
    return CSSAttributeIdList().GetName(m_id);
}

// ---- text and number values ----

std::unique_ptr<TzpCSSAttribute> TzpCSSStringAttribute::Clone() const
{
    return std::make_unique<TzpCSSStringAttribute>(*this);
}

// Takes over id and text in place. A value of an unrelated class is silently ignored, so callers
// check the class first when they need to know that the copy took place.
void TzpCSSStringAttribute::Assign(const TzpCSSAttribute &other)
{
    if (auto *o = dynamic_cast<const TzpCSSStringAttribute *>(&other)) {
        m_id = o->m_id;
        Text = o->Text;
    }
}

// The id takes part in the comparison, so equal texts under two properties are different values.
bool TzpCSSStringAttribute::Equals(const TzpCSSAttribute &other) const
{
    auto *o = sameClass<TzpCSSStringAttribute>(*this, other);
    return o && o->m_id == m_id && o->Text == Text;
}

std::unique_ptr<TzpCSSAttribute> TzpCSSFontFamilyAttribute::Clone() const
{
    return std::make_unique<TzpCSSFontFamilyAttribute>(*this);
}

void TzpCSSFontFamilyAttribute::ApplyToCanvas(IzpFontTarget &canvas) const
{
    canvas.SetFontName(Text);
}

std::unique_ptr<TzpCSSAttribute> TzpCSSIntegerAttribute::Clone() const
{
    return std::make_unique<TzpCSSIntegerAttribute>(*this);
}

void TzpCSSIntegerAttribute::Assign(const TzpCSSAttribute &other)
{
    if (auto *o = dynamic_cast<const TzpCSSIntegerAttribute *>(&other)) {
        m_id = o->m_id;
        Value = o->Value;
    }
}

bool TzpCSSIntegerAttribute::Equals(const TzpCSSAttribute &other) const
{
    auto *o = sameClass<TzpCSSIntegerAttribute>(*this, other);
    return o && o->m_id == m_id && o->Value == Value;
}

QString TzpCSSBooleanAttribute::GetValueText() const
{
    return Value ? QStringLiteral("true") : QStringLiteral("false");
}

std::unique_ptr<TzpCSSAttribute> TzpCSSBooleanAttribute::Clone() const
{
    return std::make_unique<TzpCSSBooleanAttribute>(*this);
}

// The cast accepts derived classes too, and what is copied is the flag and id, not the class: an
// italic value assigned to a plain boolean still writes "true".
void TzpCSSBooleanAttribute::Assign(const TzpCSSAttribute &other)
{
    if (auto *o = dynamic_cast<const TzpCSSBooleanAttribute *>(&other)) {
        m_id = o->m_id;
        Value = o->Value;
    }
}

bool TzpCSSBooleanAttribute::Equals(const TzpCSSAttribute &other) const
{
    auto *o = sameClass<TzpCSSBooleanAttribute>(*this, other);
    return o && o->m_id == m_id && o->Value == Value;
}

// Italic is set by the exact word "italic", in any case and with outer spaces; any other text,
// "oblique" included, reads as normal.
TzpCSSFontStyleAttribute::TzpCSSFontStyleAttribute(const QString &text)
    : TzpCSSBooleanAttribute(zpCss::FontStyle, normalized(text) == QLatin1String("italic"))
{
}

QString TzpCSSFontStyleAttribute::GetValueText() const
{
    return Value ? QStringLiteral("italic") : QStringLiteral("normal");
}

std::unique_ptr<TzpCSSAttribute> TzpCSSFontStyleAttribute::Clone() const
{
    // Copies by writing the word and reading it again, which works because "italic" and "normal"
    // both read back to the flag they came from.
    return std::make_unique<TzpCSSFontStyleAttribute>(GetValueText());
}

void TzpCSSFontStyleAttribute::ApplyToCanvas(IzpFontTarget &canvas) const
{
    canvas.SetFontItalic(Value);
}

// Bold is set by the exact word "bold"; a numeric weight such as "700" reads as normal.
TzpCSSFontWeightAttribute::TzpCSSFontWeightAttribute(const QString &text)
    : TzpCSSBooleanAttribute(zpCss::FontWeight, normalized(text) == QLatin1String("bold"))
{
}

QString TzpCSSFontWeightAttribute::GetValueText() const
{
    return Value ? QStringLiteral("bold") : QStringLiteral("normal");
}

std::unique_ptr<TzpCSSAttribute> TzpCSSFontWeightAttribute::Clone() const
{
    return std::make_unique<TzpCSSFontWeightAttribute>(GetValueText());
}

void TzpCSSFontWeightAttribute::ApplyToCanvas(IzpFontTarget &canvas) const
{
    canvas.SetFontBold(Value);
}

// Generates the constructor, the writer and Clone for a keyword property. Clone goes through the
// written word, so each number in the writing list needs a word that the constructor turns back
// into the same number, by the reading list or by the fallback. The id is copied separately
// because the constructor sets the fixed one.
#define ZP_CSS_ENUM_BODY(Class, id, fallback, words, writeFallback, ...)                          \
    Class::Class(const QString &text)                                                             \
        : TzpCSSIntegerAttribute(id, wordToNumber(text, words, fallback)) {}                      \
    QString Class::GetValueText() const { return numberToWord(Value, {__VA_ARGS__}, writeFallback); } \
    std::unique_ptr<TzpCSSAttribute> Class::Clone() const                                          \
    {                                                                                             \
        auto copy = std::make_unique<Class>(GetValueText());                                      \
        copy->m_id = m_id;                                                                        \
        return copy;                                                                              \
    }

// The parentheses of W keep the commas of the reading list together, so the preprocessor passes it
// on as one macro argument; the writing list comes last and goes through the variable arguments.
#define W(...) std::initializer_list<std::pair<const char *, int32_t>>{__VA_ARGS__}

// "underline" reads as 2 and is written as "underline". "none" is absent from the reading list on
// purpose of the fallback: it reads as 0, and 0 is written as "none". The other tables follow the
// same scheme, and for list-style-type 0 is written as "unknown", which again reads as 0.
ZP_CSS_ENUM_BODY(TzpCSSTextDecorationAttribute, zpCss::TextDecoration, 0,
                 W({"underline", 2}, {"line-through", 1}), "",
                 {0, "none"}, {1, "line-through"}, {2, "underline"})
ZP_CSS_ENUM_BODY(TzpCSSTextTransformAttribute, zpCss::TextTransform, 0,
                 W({"capitalize", 3}, {"uppercase", 1}, {"lowercase", 2}), "",
                 {0, "none"}, {1, "uppercase"}, {2, "lowercase"}, {3, "capitalize"})
ZP_CSS_ENUM_BODY(TzpCSSBorderStyleAttribute, zpCss::BorderStyle, 4,
                 W({"none", 1}, {"dotted", 2}, {"dashed", 3}, {"solid", 4}, {"double", 5},
                   {"groove", 6}, {"ridge", 7}, {"inset", 8}, {"outset", 9}),
                 "", {1, "none"}, {2, "dotted"}, {3, "dashed"}, {4, "solid"}, {5, "double"},
                 {6, "groove"}, {7, "ridge"}, {8, "inset"}, {9, "outset"})
ZP_CSS_ENUM_BODY(TzpCSSBorderCollapseAttribute, zpCss::BorderCollapse, 2, W({"collapse", 1}), "",
                 {1, "collapse"}, {2, "separate"})
ZP_CSS_ENUM_BODY(TzpCSSListStyleTypeAttribute, zpCss::ListStyleType, 0,
                 W({"disc", 1}, {"circle", 2}, {"square", 3}, {"decimal", 4}, {"lower-roman", 5},
                   {"upper-roman", 6}, {"lower-alpha", 7}, {"upper-alpha", 8}),
                 "unknown", {1, "disc"}, {2, "circle"}, {3, "square"}, {4, "decimal"},
                 {5, "lower-roman"}, {6, "upper-roman"}, {7, "lower-alpha"}, {8, "upper-alpha"})
ZP_CSS_ENUM_BODY(TzpCSSFloatAttribute, zpCss::Float, 3, W({"left", 1}, {"right", 2}), "",
                 {1, "left"}, {2, "right"}, {3, "none"})
ZP_CSS_ENUM_BODY(TzpCSSClearAttribute, zpCss::Clear, 0, W({"left", 1}, {"right", 2}, {"both", 3}),
                 "", {0, "none"}, {1, "left"}, {2, "right"}, {3, "both"})
ZP_CSS_ENUM_BODY(TzpCSSTextAlignAttribute, zpCss::TextAlign, 1,
                 W({"left", 1}, {"center", 2}, {"right", 3}, {"justify", 4}), "",
                 {1, "left"}, {2, "center"}, {3, "right"}, {4, "justify"})

#undef W
#undef ZP_CSS_ENUM_BODY

std::unique_ptr<TzpCSSTextAlignAttribute> TzpCSSTextAlignAttribute::CreateWithValue(int32_t value)
{
    // Empty text matches no word and gives the default alignment, which is then replaced by the
    // number asked for.
    auto a = std::make_unique<TzpCSSTextAlignAttribute>(QString());
    a->Value = value;
    return a;
}

// ---- colours ----

TzpCSSAbstractColorAttribute::TzpCSSAbstractColorAttribute(int32_t id, const QString &text)
    : TzpCSSAttribute(id)
{
    const QString t = normalized(text);
    // Empty text counts as white, so this case does not end up as an unread value.
    if (t.isEmpty()) {
        Color = TColor(0x00FFFFFF);
        return;
    }
    Color = ParseCssColor(t);
    // A colour that no reader understands keeps its text, so that writing the style out again does
    // not lose the declaration.
    if (Color == zpColorNone)
        UnreadText = t;
}

QString TzpCSSAbstractColorAttribute::GetValueText() const
{
    // Both conditions matter: zpColorNone with no kept text is a colour that is really unset and
    // is written as empty text.
    if (Color == zpColorNone && !UnreadText.isEmpty())
        return UnreadText;
    return ColorToCssColor(Color);
}

std::unique_ptr<TzpCSSAttribute> TzpCSSAbstractColorAttribute::Clone() const
{
    return std::make_unique<TzpCSSAbstractColorAttribute>(*this);
}

void TzpCSSAbstractColorAttribute::Assign(const TzpCSSAttribute &other)
{
    if (auto *o = dynamic_cast<const TzpCSSAbstractColorAttribute *>(&other)) {
        m_id = o->m_id;
        Color = o->Color;
        UnreadText = o->UnreadText;
    }
}

// The cast, unlike the exact class test used by the other values, lets a colour of a derived class
// match one of the base class. The id still keeps text colour and background colour apart.
bool TzpCSSAbstractColorAttribute::Equals(const TzpCSSAttribute &other) const
{
    auto *o = dynamic_cast<const TzpCSSAbstractColorAttribute *>(&other);
    return o && o->m_id == m_id && o->Color == Color && o->UnreadText == UnreadText;
}

void TzpCSSAbstractColorAttribute::SetValue(int32_t value)
{
    Color = TColor(value);
    // The kept text belongs to the old value; if it stayed, setting zpColorNone would bring it
    // back in GetValueText.
    UnreadText.clear();
}

std::unique_ptr<TzpCSSAttribute> TzpCSSColorAttribute::Clone() const
{
    return std::make_unique<TzpCSSColorAttribute>(*this);
}

void TzpCSSColorAttribute::ApplyToCanvas(IzpFontTarget &canvas) const
{
    canvas.SetFontColor(Color);
}

// Takes exactly "#" and six digits; the short form "#fff" gives zpColorNone. Red goes into the
// lowest byte, the reverse of the reading order: "#FF8000" becomes 255 + 128 * 256 + 0 * 65536 =
// 33023.
TColor ParseHexColor(const QString &text)
{
    if (text.size() != 7 || !text.startsWith(u'#'))
        return zpColorNone;
    const int r = HexToInt(text.mid(1, 2));
    const int g = HexToInt(text.mid(3, 2));
    const int b = HexToInt(text.mid(5, 2));
    return TColor(r + g * 256 + b * 65536);
}

bool IsByteValue(int32_t value)
{
    return value >= 0 && value <= 255;
}

TColor ParseRgbColor(const QString &text)
{
    // Ten characters is the length of the shortest full form, "rgb(0,0,0)".
    if (text.size() < 10 || text.left(3).toLower() != QLatin1String("rgb"))
        return zpColorNone;
    QString inner = TextBetweenChars(text, u'(', u')');
    int32_t rgb[3];
    // The three reads share inner, which is passed by reference, and yield red, green and blue in
    // turn. One failed read or one number outside 0 to 255 rejects the whole colour.
    for (int32_t &part : rgb)
        if (!TakeIntegerToken(inner, part) || !IsByteValue(part))
            return zpColorNone;
    return TColor(rgb[0] + rgb[1] * 256 + rgb[2] * 65536);
}

// The strict written forms are tried before the name table, and whatever the table answers is the
// final result, so zpColorNone means that none of the three readers knew the text.
TColor ParseCssColor(const QString &text)
{
    TColor c = ParseHexColor(text);
    if (c == zpColorNone)
        c = ParseRgbColor(text);
    if (c == zpColorNone)
        c = CssColorNameToColor(text);
    return c;
}

bool IsCssColor(const QString &text)
{
    return ParseCssColor(text) != zpColorNone;
}

QString ColorToCssColor(TColor color)
{
    if (color == zpColorNone)
        return QString();
    // A name is preferred over digits, so a colour read from digits can come back as a word.
    const QString name = ColorToCssColorName(color);
    if (!name.isEmpty())
        return name;
    const uint32_t c = uint32_t(color);
    // Red is the lowest byte, so the bytes are written from low to high: 33023 is 0x0080FF and
    // gives the pairs FF, 80 and 00.
    return u'#' + ByteToHex(uint8_t(c)) + ByteToHex(uint8_t(c >> 8)) + ByteToHex(uint8_t(c >> 16));
}

// ---- lengths and sizes ----

void SplitNumberAndUnit(QString &text, QString &unit)
{
    // Works on a copy without spaces and in upper case, then walks back over the letters at the
    // end. "1.5 pt" gives "1.5" and "PT", "auto" gives an empty number and "AUTO", and "50%" keeps
    // the sign in the number and has an empty unit. The caller's text is replaced by the number
    // part.
    QString t = text;
    t.remove(u' ');
    t = t.toUpper();
    int i = t.size();
    while (i > 0 && t[i - 1] >= u'A' && t[i - 1] <= u'Z')
        --i;
    unit = t.mid(i);
    text = t.left(i);
}

bool ParsePixelLength(const QString &text, int32_t &number)
{
    QString n = text;
    QString unit;
    SplitNumberAndUnit(n, unit);
    // The unit is tested first, so number is left alone for other units. A bare "2" is refused
    // here, while "2px" gives 2.
    return unit == QLatin1String("PX") && TryStrToIntValue(n, number);
}

// A case-sensitive search inside the text, so the caller must pass lower case, as SetBorder does.
// "none" is not in the list and does not count as a style word here.
bool IsBorderStyleWord(const QString &text)
{
    for (const char *word : {"dotted", "dashed", "solid", "double", "groove", "ridge", "inset", "outset"})
        if (text.contains(QLatin1String(word)))
            return true;
    return false;
}

// Points stay points, while inches become pixels at 96 to the inch: "0.5in" is stored as 48
// pixels. Text with another unit or with no unit, such as "1.5em", "large" or "12", is kept as it
// stands and written back unchanged.
TzpCSSFontSizeAttribute::TzpCSSFontSizeAttribute(const QString &text) : TzpCSSAttribute(zpCss::FontSize)
{
    QString number = text;
    QString unit;
    SplitNumberAndUnit(number, unit);
    double v = 0;
    if (readNumber(number, v) && unit == QLatin1String("PT")) {
        Size = plat::RoundInt32(v);
        SizeUnit = pt;
    } else if (readNumber(number, v) && unit == QLatin1String("PX")) {
        Size = plat::RoundInt32(v);
    } else if (readNumber(number, v) && unit == QLatin1String("IN")) {
        Size = plat::RoundInt32(v * 96);
    } else if (!normalized(text).isEmpty()) {
        SizeUnit = kept;
        KeptText = normalized(text);
    }
}

QString TzpCSSFontSizeAttribute::GetValueText() const
{
    if (SizeUnit == kept)
        return KeptText;
    return QString::number(Size) + (SizeUnit == pt ? QLatin1String("pt") : QLatin1String("px"));
}

std::unique_ptr<TzpCSSAttribute> TzpCSSFontSizeAttribute::Clone() const
{
    // Reading the written text again gives the same value, because Size is already a whole number
    // and kept text is already normalized.
    return std::make_unique<TzpCSSFontSizeAttribute>(GetValueText());
}

void TzpCSSFontSizeAttribute::Assign(const TzpCSSAttribute &other)
{
    if (auto *o = dynamic_cast<const TzpCSSFontSizeAttribute *>(&other)) {
        m_id = o->m_id;
        Size = o->Size;
        SizeUnit = o->SizeUnit;
        KeptText = o->KeptText;
    }
}

bool TzpCSSFontSizeAttribute::Equals(const TzpCSSAttribute &other) const
{
    auto *o = sameClass<TzpCSSFontSizeAttribute>(*this, other);
    return o && o->m_id == m_id && o->Size == Size && o->SizeUnit == SizeUnit &&
           o->KeptText == KeptText;
}

void TzpCSSFontSizeAttribute::ApplyToCanvas(IzpFontTarget &canvas) const
{
    if (SizeUnit == pt) {
        // Points are compared first, so an equal size causes no font change on the target.
        if (canvas.GetFontSize() != Size)
            canvas.SetFontSize(Size);
    } else {
        // Sizes that are not in points go out as a negative height, which keeps them apart from
        // the point size set above.
        canvas.SetFontHeight(-Size);
    }
}

void TzpCSSFontSizeAttribute::SetValue(int32_t value)
{
    Size = value;
    // A number replaces a kept text, which then needs a unit and becomes pixels; without this
    // GetValueText would go on returning the old text. A size in points stays in points.
    if (SizeUnit == kept) {
        SizeUnit = px;
        KeptText.clear();
    }
}

// A number without a unit counts as pixels, which SetBorder relies on when it passes bare widths.
// Inches keep their own unit, and texts such as "auto", "50%" or "2em" are kept for writing back.
// Empty text leaves the members at their defaults.
TzpCSSLengthAttribute::TzpCSSLengthAttribute(int32_t id, const QString &text) : TzpCSSAttribute(id)
{
    QString number = text;
    QString unit;
    SplitNumberAndUnit(number, unit);
    double v = 0;
    if (readNumber(number, v) && (unit.isEmpty() || unit == QLatin1String("PX") ||
                                  unit == QLatin1String("IN"))) {
        Value = v;
        LengthUnit = unit == QLatin1String("IN") ? in : px;
    } else if (!normalized(text).isEmpty()) {
        LengthUnit = kept;
        KeptText = normalized(text);
    }
}

QString TzpCSSLengthAttribute::GetValueText() const
{
    switch (LengthUnit) {
    case px:
        // Pixels are written as whole numbers and inches with two decimals, so the text can be
        // coarser than Value.
        return QString::number(plat::Round(Value)) + QLatin1String("px");
    case in:
        return QString::number(Value, 'f', 2) + QLatin1String("in");
    default:
        return KeptText;
    }
}

std::unique_ptr<TzpCSSAttribute> TzpCSSLengthAttribute::Clone() const
{
    // The copy is read from the written text and so carries its rounding: a value of 2.4px is
    // copied as 2px.
    return std::make_unique<TzpCSSLengthAttribute>(m_id, GetValueText());
}

void TzpCSSLengthAttribute::Assign(const TzpCSSAttribute &other)
{
    if (auto *o = dynamic_cast<const TzpCSSLengthAttribute *>(&other)) {
        m_id = o->m_id;
        Value = o->Value;
        LengthUnit = o->LengthUnit;
        KeptText = o->KeptText;
    }
}

// The id is left out of this comparison, unlike in the other classes. GetCssText compares the four
// sides of a box with it, and a test on the id would make margin-top and margin-bottom differ at
// any value and stop the shorthand.
bool TzpCSSLengthAttribute::Equals(const TzpCSSAttribute &other) const
{
    auto *o = sameClass<TzpCSSLengthAttribute>(*this, other);
    return o && o->Value == Value && o->LengthUnit == LengthUnit && o->KeptText == KeptText;
}

int32_t TzpCSSLengthAttribute::GetPixels() const
{
    switch (LengthUnit) {
    case px:
        return plat::RoundInt32(Value);
    case in:
        // Uses 96 pixels to the inch, so 0.25in gives 24. Kept texts such as "auto" or "50%" have
        // no pixel size of their own and give 0.
        return plat::RoundInt32(Value * 96);
    default:
        return 0;
    }
}

// ---- TzpCSSAttributeList ----

TzpCSSAttributeList::TzpCSSAttributeList(const TzpCSSAttributeList &other)
    : LineBreak(other.LineBreak), Indent(other.Indent)
{
    m_slots.resize(other.m_slots.size());
    // Each list owns its values, so they are cloned one by one; an empty slot stays empty to keep
    // index and id in step.
    for (size_t i = 0; i < other.m_slots.size(); ++i)
        if (other.m_slots[i])
            m_slots[i] = other.m_slots[i]->Clone();
}

TzpCSSAttributeList &TzpCSSAttributeList::operator=(const TzpCSSAttributeList &other)
{
    if (this != &other) {
        // The copy is complete before anything here changes, so an exception while cloning leaves
        // the list as it was. The old values go away with the temporary.
        TzpCSSAttributeList copy(other);
        m_slots.swap(copy.m_slots);
        LineBreak = other.LineBreak;
        Indent = other.Indent;
    }
    return *this;
}

// Stores a copy; the argument stays with the caller. Negative ids are ignored, and the slots grow
// up to the id when needed.
void TzpCSSAttributeList::SetAttribute(const TzpCSSAttribute &attribute)
{
    const int32_t id = attribute.GetId();
    if (id < 0)
        return;
    if (id >= int32_t(m_slots.size()))
        m_slots.resize(id + 1);
    auto &slot = m_slots[id];
    const TzpCSSAttribute *held = slot.get();
    // A value of the same class is updated in place, so pointers from GetAttribute stay valid. A
    // different class needs a new object, and such pointers to the old one then dangle.
    if (held && typeid(*held) == typeid(attribute))
        slot->Assign(attribute);
    else
        slot = attribute.Clone();
}

// The list keeps ownership of the result. Null means that the property is not set, either through
// an empty slot or an id outside the slots.
TzpCSSAttribute *TzpCSSAttributeList::GetAttribute(int32_t id) const
{
    return id >= 0 && id < int32_t(m_slots.size()) ? m_slots[id].get() : nullptr;
}

void TzpCSSAttributeList::DeleteAttribute(int32_t id)
{
    // The slot is emptied but not removed, so the other ids keep their index and SlotCount does
    // not shrink.
    if (id >= 0 && id < int32_t(m_slots.size()))
        m_slots[id].reset();
}

bool TzpCSSAttributeList::Equals(const TzpCSSAttributeList &other) const
{
    // Runs to the longer list, so empty slots at the end make no difference: a list with a deleted
    // last property equals one that did not have it.
    const int n = std::max(SlotCount(), other.SlotCount());
    for (int i = 0; i < n; ++i) {
        const TzpCSSAttribute *a = GetAttribute(i);
        const TzpCSSAttribute *b = other.GetAttribute(i);
        // The negations turn the pointers into flags; they differ when just one side has the
        // property. After this test a non-null a means that b is non-null too.
        if (!a != !b)
            return false;
        if (a && !a->Equals(*b))
            return false;
    }
    return true;
}

// Values of the other list win where both have a property, and those it lacks stay as they are.
// This is how a style is laid over its parent.
void TzpCSSAttributeList::Merge(const TzpCSSAttributeList &other)
{
    for (const auto &a : other.m_slots)
        if (a)
            SetAttribute(*a);
}

// Leaves what this list says differently from the other one; a property missing from the other
// list stays.
void TzpCSSAttributeList::RemoveEqual(const TzpCSSAttributeList &other)
{
    for (int i = 0; i < SlotCount(); ++i) {
        const TzpCSSAttribute *b = other.GetAttribute(i);
        if (m_slots[i] && b && m_slots[i]->Equals(*b))
            m_slots[i].reset();
    }
}

void TzpCSSAttributeList::ApplyToCanvas(IzpFontTarget &canvas) const
{
    for (const auto &a : m_slots)
        if (a)
            a->ApplyToCanvas(canvas);
}

// This list stands for what the canvas has now and the other for what it should get. Properties
// that this list has and the other lacks are not reset.
void TzpCSSAttributeList::ApplyChangesToCanvas(IzpFontTarget &canvas,
                                               const TzpCSSAttributeList &other) const
{
    for (int i = 0; i < other.SlotCount(); ++i) {
        const TzpCSSAttribute *b = other.GetAttribute(i);
        if (!b)
            continue;
        const TzpCSSAttribute *a = GetAttribute(i);
        if (!a || !a->Equals(*b))
            b->ApplyToCanvas(canvas);
    }
}

QString TzpCSSAttributeList::GetCssText() const
{
    QString text;
    const bool indent = Indent && SlotCount() > 1;
    const auto append = [&](const QString &name, const QString &value) {
        // The break goes before a declaration and not before the first, so the text neither starts
        // nor ends with an empty line.
        if (!text.isEmpty() && LineBreak)
            text += QLatin1String("\r\n");
        if (indent)
            text += QLatin1String("  ");
        text += name + u':' + value + u';';
    };
    struct Shorthand {
        const char *name;
        int sides[4]; // top, bottom, left, right
    };
    static const Shorthand shorthands[] = {
        {"margin", {zpCss::MarginTop, zpCss::MarginBottom, zpCss::MarginLeft, zpCss::MarginRight}},
        {"padding", {zpCss::PaddingTop, zpCss::PaddingBottom, zpCss::PaddingLeft, zpCss::PaddingRight}},
        {"border", {zpCss::BorderTopWidth, zpCss::BorderBottomWidth, zpCss::BorderLeftWidth,
                    zpCss::BorderRightWidth}},
    };
    // Marks ids already written by a shorthand, so the loop over single properties leaves them
    // out.
    std::vector<bool> covered(SlotCount(), false);
    for (const auto &s : shorthands) {
        const TzpCSSAttribute *a[4];
        bool all = true;
        for (int k = 0; k < 4; ++k)
            all = all && (a[k] = GetAttribute(s.sides[k])) != nullptr;
        // A shorthand stands for four sides that are all set and equal. With 10px on each margin
        // the text gets one "margin:10px;"; with one side at 5px the four are written singly.
        if (!all || !a[0]->Equals(*a[1]) || !a[1]->Equals(*a[2]) || !a[2]->Equals(*a[3]))
            continue;
        append(QString::fromLatin1(s.name), a[0]->GetValueText());
        for (int side : s.sides)
            covered[side] = true;
    }
    for (int i = 0; i < SlotCount(); ++i)
        if (m_slots[i] && !covered[i])
            append(m_slots[i]->GetName(), m_slots[i]->GetValueText());
    return text;
}

int32_t TzpCSSAttributeList::GetLengthInPixels(int32_t id) const
{
    // A property that is missing or is not a length gives 0; this includes font-size, which has a
    // class of its own.
    auto *length = dynamic_cast<const TzpCSSLengthAttribute *>(GetAttribute(id));
    return length ? length->GetPixels() : 0;
}

int32_t TzpCSSAttributeList::GetAttributeValue(int32_t id) const
{
    const TzpCSSAttribute *a = GetAttribute(id);
    // The 0 for a missing property looks the same as a stored 0, so callers that must tell them
    // apart ask HasAttribute first, as GetFloat does.
    return a ? a->GetValue() : 0;
}

int32_t TzpCSSAttributeList::GetTextAlign() const
{
    return GetAttributeValue(zpCss::TextAlign);
}

void TzpCSSAttributeList::SetTextAlign(int32_t value)
{
    if (auto *a = GetAttribute(zpCss::TextAlign))
        a->SetValue(value);
    else
        SetAttribute(*TzpCSSTextAlignAttribute::CreateWithValue(value));
}

// ---- TzpStyle ----

TzpStyle::TzpStyle(int32_t id, const QString &declarations) : Id(id)
{
    // Must come before the declarations are read, because SetUnknownAttribute stores "name=value"
    // entries and finds them by name through this separator.
    UnknownAttributes.NameValueSeparator = u'=';
    SetDeclarations(declarations);
}

std::unique_ptr<TzpStyle> TzpStyle::Clone() const
{
    // Starts from empty declarations and copies the parsed values, so nothing is parsed again. The
    // layout switches, such as MultiLine, are not carried over; the sheet sets them before it
    // writes a rule.
    auto copy = std::make_unique<TzpStyle>(Id, QString());
    copy->Name = Name;
    copy->IsClass = IsClass;
    copy->Output = Output;
    copy->Attributes = Attributes;
    copy->UnknownAttributes.Assign(UnknownAttributes);
    return copy;
}

// Adds to what the style already holds, and a later declaration of a property replaces an earlier
// one. The name ends at the first colon, so the value may contain more of them; pieces without a
// colon, such as the one between two semicolons, are skipped.
void TzpStyle::SetDeclarations(const QString &text)
{
    QString rest = text;
    while (!rest.isEmpty()) {
        const int semi = rest.indexOf(u';');
        const QString piece = semi < 0 ? rest : rest.left(semi);
        rest = semi < 0 ? QString() : rest.mid(semi + 1);
        const int colon = piece.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = TrimSpaces(piece.left(colon));
        const QString value = TrimSpaces(piece.mid(colon + 1));
        try {
            SetAttributeAsString(name, value);
        } catch (const EzpHtmlEditCssParserUnknownAttributeException &) {
            SetUnknownAttribute(name, value);
        }
    }
}

void TzpStyle::SetAttributeAsString(const QString &name, const QString &value)
{
    const int id = CSSAttributeIdList().IndexOf(name);
    // Thrown outside the try block, so an unknown name keeps its own exception type and is not
    // turned into an invalid value below.
    if (id < 0)
        throw EzpHtmlEditCssParserUnknownAttributeException(
            QStringLiteral("TzpStyle.SetAttributeAsString: Unknown CSS attribute name \"%1\"").arg(name));
    try {
        using namespace zpCss;
        std::unique_ptr<TzpCSSAttribute> built;
        // A shorthand hands the same whole value to each of its four sides. For "margin: 1px 2px"
        // no side can read the text as a number, so each keeps "1px 2px"; being equal, they are
        // joined again as "margin:1px 2px;" on output.
        const auto sides = [&](std::initializer_list<const char *> names) {
            for (const char *side : names)
                SetAttributeAsString(QString::fromLatin1(side), value);
        };
        switch (id) {
        case Margin:
            sides({"margin-top", "margin-bottom", "margin-left", "margin-right"});
            return;
        case Padding:
            sides({"padding-top", "padding-bottom", "padding-left", "padding-right"});
            return;
        case BorderWidth:
            sides({"border-top-width", "border-bottom-width", "border-left-width", "border-right-width"});
            return;
        case Border:
        case BorderLeft:
        case BorderTop:
        case BorderRight:
        case BorderBottom:
            SetBorder(id, value);
            return;
        case FontFamily: built = std::make_unique<TzpCSSFontFamilyAttribute>(value); break;
        case FontStyle: built = std::make_unique<TzpCSSFontStyleAttribute>(value); break;
        case FontWeight: built = std::make_unique<TzpCSSFontWeightAttribute>(value); break;
        case TextDecoration: built = std::make_unique<TzpCSSTextDecorationAttribute>(value); break;
        case TextAlign: built = std::make_unique<TzpCSSTextAlignAttribute>(value); break;
        case TextTransform: built = std::make_unique<TzpCSSTextTransformAttribute>(value); break;
        case BorderStyle: built = std::make_unique<TzpCSSBorderStyleAttribute>(value); break;
        case BorderCollapse: built = std::make_unique<TzpCSSBorderCollapseAttribute>(value); break;
        case ListStyleType: built = std::make_unique<TzpCSSListStyleTypeAttribute>(value); break;
        case Float: built = std::make_unique<TzpCSSFloatAttribute>(value); break;
        case Clear: built = std::make_unique<TzpCSSClearAttribute>(value); break;
        case FontSize: built = std::make_unique<TzpCSSFontSizeAttribute>(normalized(value)); break;
        case BackgroundColor:
        case BorderColor: built = std::make_unique<TzpCSSAbstractColorAttribute>(id, value); break;
        case Color: built = std::make_unique<TzpCSSColorAttribute>(value); break;
        // The value is passed on as written, since lower case could change the address of an
        // image.
        case BackgroundImage: built = std::make_unique<TzpCSSStringAttribute>(id, value); break;
        // The remaining properties are read as lengths. A word such as "top" for valign also works
        // here, because a length keeps text it cannot read.
        default: built = std::make_unique<TzpCSSLengthAttribute>(id, value); break;
        }
        // The list makes its own copy, so built is released on return.
        Attributes.SetAttribute(*built);
    } catch (const std::exception &) {
        throw EzpHtmlEditCssParserInvalidAttributeValueException(
            QStringLiteral("TzpStyle.SetAttributeAsString: Invalid CSS attribute value \"%1\"").arg(value));
    }
}

// The parts may come in any order and a later part of the same kind wins. "1px solid red" gives
// width 1, style "solid" and colour "red"; tokens of no known kind are skipped.
void TzpStyle::SetBorder(int32_t id, const QString &value)
{
    TzpTokenParser tokens(value.toLower());
    QString token;
    QString styleWord;
    QString color;
    // Without a readable pixel width the sides get 0, so a border of "none" or of "solid" alone
    // also writes a width of 0.
    int32_t width = 0;
    while (tokens.NextToken(u' ', token)) {
        int32_t number = 0;
        if (IsBorderStyleWord(token))
            styleWord = token;
        else if (IsCssColor(token))
            color = token;
        else if (ParsePixelLength(token, number))
            width = number;
    }
    // The bare number is enough, since a length without a unit is read as pixels.
    const QString widthText = QString::number(width);
    const auto set = [&](const char *name, const QString &v) {
        SetAttributeAsString(QString::fromLatin1(name), v);
    };
    switch (id) {
    case zpCss::Border:
        set("border-left-width", widthText);
        set("border-top-width", widthText);
        set("border-right-width", widthText);
        set("border-bottom-width", widthText);
        break;
    case zpCss::BorderLeft: set("border-left-width", widthText); break;
    case zpCss::BorderTop: set("border-top-width", widthText); break;
    case zpCss::BorderRight: set("border-right-width", widthText); break;
    case zpCss::BorderBottom: set("border-bottom-width", widthText); break;
    default: return;
    }
    // Style and colour have one id each for the whole border, so a declaration for a single side,
    // such as border-left, sets them for all sides. When absent, the earlier values stay.
    if (!styleWord.isEmpty())
        set("border-style", styleWord);
    if (!color.isEmpty())
        set("border-color", color);
}

// An empty value removes the entry, an existing name is replaced and a new one is added. The
// lower-case key keeps two spellings of a name from becoming two entries.
void TzpStyle::SetUnknownAttribute(const QString &name, const QString &value)
{
    const QString key = name.toLower();
    const int i = UnknownAttributes.IndexOfName(key);
    if (value.isEmpty()) {
        if (i >= 0)
            UnknownAttributes.Delete(i);
    } else if (i >= 0) {
        UnknownAttributes.SetStrings(i, key + u'=' + value);
    } else {
        UnknownAttributes.Add(key + u'=' + value);
    }
}

bool TzpStyle::SameAttributes(const TzpStyle &other) const
{
    // Compares known properties; texts under unknown names do not take part.
    return Attributes.Equals(other.Attributes);
}

void TzpStyle::RemoveEqualAttributes(const TzpStyle &other)
{
    Attributes.RemoveEqual(other.Attributes);
}

QString TzpStyle::GetAttributeText(int32_t id) const
{
    // Text values such as font-family and background-image have a Text to give; a missing property
    // or one of another class gives an empty string.
    auto *text = dynamic_cast<const TzpCSSStringAttribute *>(Attributes.GetAttribute(id));
    return text ? text->Text : QString();
}

int32_t TzpStyle::GetAttributeValue(int32_t id) const
{
    return Attributes.GetAttributeValue(id);
}

void TzpStyle::SetAttributeValue(int32_t id, int32_t value)
{
    // Changes an existing value and does nothing for a missing one, because a number alone does
    // not tell how to build it.
    if (auto *a = Attributes.GetAttribute(id))
        a->SetValue(value);
}

void TzpStyle::SetBackgroundColor(const QString &text)
{
    SetAttributeAsString(QStringLiteral("background-color"), text);
}

QString TzpStyle::GetSelectorName() const
{
    return IsClass ? u'.' + Name : Name;
}

QString TzpStyle::GetCssText() const
{
    if (Attributes.SlotCount() == 0)
        return QString();
    return Attributes.GetCssText();
}

// Each entry starts with its break instead of ending with one, because the text is put directly
// after that of the known properties. The stored "name=value" form becomes "name:value;".
QString TzpStyle::GetUnknownAttributesText(bool lineBreak, bool indent) const
{
    QString text;
    for (int i = 0; i < UnknownAttributes.Count(); ++i) {
        if (lineBreak)
            text += QLatin1String("\r\n");
        if (indent)
            text += QLatin1String("  ");
        text += UnknownAttributes.Names(i) + u':' + UnknownAttributes.ValueFromIndex(i) + u';';
    }
    return text;
}

QString TzpStyle::GetCssRule()
{
    // Counts slots, filled or not, so this is not the number of declarations. A style with
    // margin-left alone, whose id is 4, has five slots and can use the multi-line form, while
    // background-color alone, id 0, counts as one.
    const int n = UnknownAttributes.Count() + Attributes.SlotCount();
    // The list does the writing, so it needs the layout switches before GetCssText is called on
    // it.
    Attributes.LineBreak = LineBreak;
    if (n == 0)
        return QString();
    if (n != 1 && MultiLine) {
        Attributes.Indent = true;
        return GetSelectorName() + (BraceOnOwnLine ? QLatin1String("\r\n{") : QLatin1String(" {")) +
               QLatin1String("\r\n") + Attributes.GetCssText() +
               GetUnknownAttributesText(LineBreak, IndentUnknown) + QLatin1String("\r\n}");
    }
    Attributes.Indent = false;
    return GetSelectorName() + QLatin1String(" { ") + Attributes.GetCssText() +
           GetUnknownAttributesText(LineBreak, IndentUnknown) + QLatin1String(" }");
}

// ---- TzpStyleSheet ----

TzpStyleSheet::TzpStyleSheet()
{
    // The first style added gets id 0, so this number exists in each sheet. Its Output flag is
    // false, which keeps it out of the CSS text.
    m_emptyStyleId = AddStyle(QStringLiteral("internal-empty"), false, false, QString());
}

TzpStyleSheet::~TzpStyleSheet()
{
    // Listeners are told while the styles still exist, so that they can let go of the sheet before
    // its contents are destroyed.
    if (OnDestroyNotify)
        OnDestroyNotify(this);
    while (!m_styles.empty())
        m_styles.pop_back();
}

// Element and class names share one map; the dot keeps an element "note" and a class ".note"
// apart.
QString TzpStyleSheet::SelectorKey(const QString &name, bool isClass)
{
    const QString lower = name.toLower();
    return isClass ? u'.' + lower : lower;
}

int32_t TzpStyleSheet::AddStyle(const QString &name, bool isClass, bool output,
                                const QString &declarations)
{
    const QString key = SelectorKey(name, isClass);
    auto it = m_names.find(key);
    // An existing style is returned unchanged, and the output flag and declarations passed in are
    // then ignored. A caller that wants to add properties must set them on the style itself.
    if (it != m_names.end())
        return it->second;
    // The id is the position the style is about to get in m_styles. GetStyle uses ids as indexes,
    // so styles must be appended at the end and not taken out of the middle.
    auto style = std::make_unique<TzpStyle>(GetCount(), declarations);
    style->Name = name.toLower();
    style->IsClass = isClass;
    style->Output = output;
    const int32_t id = style->Id;
    m_styles.push_back(std::move(style));
    m_names[key] = id;
    return id;
}

// Takes ownership and replaces the id the style came with. If the selector already exists, the
// name now leads to the new style, and the old one can still be reached by its id.
int32_t TzpStyleSheet::AddStyleObject(std::unique_ptr<TzpStyle> style)
{
    style->Id = GetCount();
    const int32_t id = style->Id;
    // The name must be read before the move below, which leaves style null.
    m_names[style->GetSelectorName().toLower()] = id;
    m_styles.push_back(std::move(style));
    return id;
}

TzpStyle *TzpStyleSheet::GetStyle(int32_t id) const
{
    return id >= 0 && id < GetCount() ? m_styles[id].get() : nullptr;
}

TzpStyle *TzpStyleSheet::GetStyleByName(const QString &key) const
{
    // The key of a class needs its leading dot. An unknown key becomes -1, for which GetStyle
    // gives null.
    return GetStyle(IndexOfStyle(key));
}

int32_t TzpStyleSheet::IndexOfStyle(const QString &key) const
{
    auto it = m_names.find(key.toLower());
    return it == m_names.end() ? -1 : it->second;
}

void TzpStyleSheet::SetStyleAttribute(const QString &selector, const QString &propertyName,
                                      const QString &value, bool isClass,
                                      const TUnknownStyleAttributeEvent &onUnknown)
{
    // Finds the style or creates it, so the pointer is not null here. A style created now remains
    // in the sheet even when the property is refused below.
    TzpStyle *style = GetStyle(AddStyle(selector, isClass, true, QString()));
    try {
        style->SetAttributeAsString(propertyName, value);
    } catch (const EzpHtmlEditCssParserUnknownAttributeException &) {
        // Without a handler the unknown name is the caller's problem. With one, the property is
        // kept as text unless the handler sets deleteIt; an invalid value of a known property is
        // not caught here.
        if (!onUnknown)
            throw;
        bool deleteIt = false;
        onUnknown(this, selector, propertyName, deleteIt);
        if (!deleteIt)
            style->SetUnknownAttribute(propertyName, value);
    }
}

bool TzpStyleSheet::StyleHasAttribute(int32_t styleId, int32_t propertyId) const
{
    const TzpStyle *style = GetStyle(styleId);
    return style && style->Attributes.HasAttribute(propertyId);
}

int TzpStyleSheet::GetFloat(int32_t styleId) const
{
    const TzpStyle *style = GetStyle(styleId);
    // A missing float and an explicit "none" both give 2. The stored 1 for left and 2 for right
    // become 0 and 1.
    if (!style || !style->Attributes.HasAttribute(zpCss::Float))
        return 2;
    switch (style->GetAttributeValue(zpCss::Float)) {
    case 1:
        return 0;
    case 2:
        return 1;
    default:
        return 2;
    }
}

QString TzpStyleSheet::GetCssText() const
{
    QString text;
    for (int i = 0; i < GetCount(); ++i) {
        TzpStyle *style = m_styles[i].get();
        if (!style->Output)
            continue;
        // The one Beautify switch overwrites all four layout switches of the style on each call,
        // so values set on the style beforehand do not last.
        style->LineBreak = style->MultiLine = style->BraceOnOwnLine = style->IndentUnknown = Beautify;
        const QString rule = style->GetCssRule();
        if (rule.isEmpty())
            continue;
        text += rule;
        if (i != GetCount() - 1)
            text += QLatin1String("\r\n");
    }
    return text;
}

// ---- TzpStyleContextTree ----

TzpStyleContextTree::TzpStyleContextTree(TzpStyleSheet *sheet)
{
    SetStyleSheet(sheet);
}

TzpStyleContextTree::~TzpStyleContextTree()
{
    // The sheet has a single notify slot, which another tree may have taken over since; it is
    // cleared when it still points to this tree.
    if (m_sheet && m_sheet->OnDestroyNotify == TNotifyEvent::Of<&TzpStyleContextTree::StyleSheetChanged>(this))
        m_sheet->OnDestroyNotify = TNotifyEvent();
}

void TzpStyleContextTree::SetStyleSheet(TzpStyleSheet *sheet)
{
    m_sheet = sheet;
    if (sheet)
        sheet->OnDestroyNotify = TNotifyEvent::Of<&TzpStyleContextTree::StyleSheetChanged>(this);
    // The cached nodes hold values and child slots taken from the previous sheet, so they cannot
    // be used with the new one.
    Clear();
}

void TzpStyleContextTree::StyleSheetChanged(void *)
{
    // Called from the sheet's destructor. Dropping the pointer keeps this tree from using the
    // sheet later, in its own destructor for example.
    SetStyleSheet(nullptr);
}

void TzpStyleContextTree::Clear()
{
    // The generation changes first and the handlers run while the nodes still exist. After the
    // reset, pointers from GetAttributesFor are no longer valid.
    ++m_generation;
    m_handlers.Notify(this);
    m_root.reset();
}

// Copies the full parent list and lays the style's own values over it, so the order of the two
// merges decides that the inner style wins. Later changes to the style do not reach a node already
// made. An id without a style, such as -1 for a sheet with no "body", just gives the parent's
// values.
std::unique_ptr<TzpStyleContextTreeNode> TzpStyleContextTree::makeNode(int32_t styleId,
                                                                       const TzpCSSAttributeList *parent)
{
    auto node = std::make_unique<TzpStyleContextTreeNode>();
    node->StyleId = styleId;
    node->Children.resize(m_sheet->GetCount());
    if (parent)
        node->Attributes.Merge(*parent);
    if (const TzpStyle *style = m_sheet->GetStyle(styleId))
        node->Attributes.Merge(style->Attributes);
    return node;
}

// The path runs from the outermost style to the innermost, starting below the "body" root, and
// missing nodes are made on the way. The path 3, 5 gives body, then 3, then 5 laid over each
// other; an empty path gives body alone. The tree owns the result, and null means no sheet or an
// id outside it.
TzpCSSAttributeList *TzpStyleContextTree::GetAttributesFor(const TzpStyleIDArray &path)
{
    if (!m_sheet)
        return nullptr;
    if (!m_root)
        m_root = makeNode(m_sheet->IndexOfStyle(QStringLiteral("body")), nullptr);
    TzpStyleContextTreeNode *node = m_root.get();
    for (int32_t id : path) {
        if (id < 0 || id >= m_sheet->GetCount())
            return nullptr;
        // Styles added to the sheet after the node was made get their slot now.
        if (id >= int32_t(node->Children.size()))
            node->Children.resize(m_sheet->GetCount());
        // Nodes belong to a path and not to a style, so style 5 below 3 and style 5 below 4 have
        // separate lists.
        auto &child = node->Children[id];
        if (!child)
            child = makeNode(id, &node->Attributes);
        node = child.get();
    }
    return &node->Attributes;
}

// A name that already has its dot is not given a second one, so the call can be repeated; an empty
// name stays empty instead of becoming a lone dot.
QString ClassSelectorName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'.'))
        return name;
    return u'.' + name;
}

QString StyleDeclarationsNotSetBy(const QString &first, const QString &second)
{
    TzpStyle a(0, first);
    TzpStyle b(0, second);
    // Whether the first text sets a property counts here, not its value: with "color:red" and
    // "color:blue;width:10px" the width remains. Unknown properties are not part of the result.
    for (int i = 0; i < b.Attributes.SlotCount(); ++i)
        if (a.Attributes.HasAttribute(i))
            b.Attributes.DeleteAttribute(i);
    return b.GetCssText();
}

QString StyleDeclarationsDifference(const QString &first, const QString &second)
{
    TzpStyle a(0, first);
    TzpStyle b(0, second);
    // Here the values count: with "color:red;width:10px" and "color:red;width:20px" the width of
    // 20px remains, since the colour is the same in both.
    b.RemoveEqualAttributes(a);
    return b.GetCssText();
}
