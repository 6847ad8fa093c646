/*
 * Holds the fixed vocabularies of the HTML engine, such as tag names, colours, character entities
 * and message numbers, and the lookups that run over them. Tags and colours are plain arrays in
 * which position or row order carries meaning. The entities are sorted and indexed both ways when
 * the code table is built, and a hash serves the wider set of bare reference names. The derived
 * tables are created on first use inside functions and then only read. Several array sizes and
 * length limits are written as numbers, so extending a list means changing those too.
 */
#include "htmldoc/zpLookupLists.h"

#include "htmldoc/zpStrings.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// A name's position is its tag id, so entries can't be moved: ids 0 to 9 are the inline tags
// tested by IsInlineOpenTag and IsInlineCloseTag. Names must stay in lower-case ASCII and at most
// ten characters long, the length of "blockquote", for the direct match in TagNameToId to find
// them.
const char *const kTagNames[38] = {
    "i",  "b",  "u",  "a",  "span", "strong", "cite", "em", "s",          "strike",
    "h1", "h2", "h3", "h4", "h5",   "h6",     "p",    "div", "blockquote", "ul",
    "ol", "li", "table", "tr", "td", "th",    "img",  "br", "@cust",      "@drv",
    "!--", "body", "head", "html", "title", "style", "meta", "link"};

// Keeps the id beside the name, because sorting loses the position that otherwise gives it.
struct TagEntry {
    QString Name; // lower case
    uint8_t Id;
};

// The 38 names sorted without regard to case, each with its id.
const std::vector<TagEntry> &sortedTagNames()
{
    // Built once, on the first call; C++ lets one thread fill a function-level static while others
    // wait for it.
    static const std::vector<TagEntry> table = [] {
        std::vector<TagEntry> t;
        for (int i = 0; i < 38; ++i)
            t.push_back({QString::fromLatin1(kTagNames[i]), uint8_t(i)});
        // TagNameToId searches with this same comparison; if the two differed, its binary search
        // could miss names that are present.
        std::sort(t.begin(), t.end(), [](const TagEntry &a, const TagEntry &b) {
            return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0;
        });
        return t;
    }();
    return table;
}

constexpr int hexDigit(char c)
{
    // Expects a hex digit, as a character outside the ranges falls into the last branch and gives
    // a meaningless number. 'C' gives 67 - 65 + 10 = 12.
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c - 'a' + 10;
}

// "#RRGGBB" as red + green * 256 + blue * 65536.
constexpr TColor css(const char (&hex)[8])
{
    // The array length 8 counts the #, six digits and the terminating null, so a longer or shorter
    // literal doesn't compile. "#FF8C00" becomes 255 + 140 * 256 + 0 = 36095.
    return TColor((hexDigit(hex[1]) * 16 + hexDigit(hex[2])) +
                  (hexDigit(hex[3]) * 16 + hexDigit(hex[4])) * 256 +
                  (hexDigit(hex[5]) * 16 + hexDigit(hex[6])) * 65536);
}

// Names must be lower case, since only the searched text is folded. Row order matters for the
// reverse lookup: where rows share a colour, as buttonface and threedface do, the first one names
// it. The size 165 is repeated in CssColorTableCount.
const TzpCssColorRow kColors[165] = {
    // System colours.
    {"background", zpSystemColor(1)},
    {"activecaption", zpSystemColor(2)},
    {"inactivecaption", zpSystemColor(3)},
    {"menu", zpSystemColor(4)},
    {"window", zpSystemColor(5)},
    {"windowframe", zpSystemColor(6)},
    {"menutext", zpSystemColor(7)},
    {"windowtext", zpSystemColor(8)},
    {"captiontext", zpSystemColor(9)},
    {"activeborder", zpSystemColor(10)},
    {"inactiveborder", zpSystemColor(11)},
    {"appworkspace", zpSystemColor(12)},
    {"highlight", zpSystemColor(13)},
    {"highlighttext", zpSystemColor(14)},
    {"buttonface", zpSystemColor(15)},
    {"buttonshadow", zpSystemColor(16)},
    {"graytext", zpSystemColor(17)},
    {"buttontext", zpSystemColor(18)},
    {"inactivecaptiontext", zpSystemColor(19)},
    {"buttonhighlight", zpSystemColor(20)},
    {"threeddarkshadow", zpSystemColor(21)},
    {"threedlightshadow", zpSystemColor(20)},
    {"infotext", zpSystemColor(23)},
    {"infobackground", zpSystemColor(24)},
    {"scrollbar", zpSystemColor(0)},
    {"threedface", zpSystemColor(15)},
    {"threedhighlight", zpSystemColor(22)},
    {"threedshadow", zpSystemColor(16)},
    {"transparent", zpColorDefault},
    // CSS colour keywords.
    {"black", css("#000000")},
    {"maroon", css("#800000")},
    {"green", css("#008000")},
    {"olive", css("#808000")},
    {"navy", css("#000080")},
    {"purple", css("#800080")},
    {"teal", css("#008080")},
    {"gray", css("#808080")},
    {"silver", css("#C0C0C0")},
    {"red", css("#FF0000")},
    {"lime", css("#00FF00")},
    {"yellow", css("#FFFF00")},
    {"blue", css("#0000FF")},
    {"fuchsia", css("#FF00FF")},
    {"aqua", css("#00FFFF")},
    {"white", css("#FFFFFF")},
    {"aliceblue", css("#F0F8FF")},
    {"antiquewhite", css("#FAEBD7")},
    {"aquamarine", css("#7FFFD4")},
    {"azure", css("#F0FFFF")},
    {"beige", css("#F5F5DC")},
    {"blueviolet", css("#8A2BE2")},
    {"brown", css("#A52A2A")},
    {"burlywood", css("#DEB887")},
    {"cadetblue", css("#5F9EA0")},
    {"chartreuse", css("#7FFF00")},
    {"chocolate", css("#D2691E")},
    {"coral", css("#FF7F50")},
    {"cornflowerblue", css("#6495ED")},
    {"cornsilk", css("#FFF8DC")},
    {"crimson", css("#DC143C")},
    {"darkblue", css("#00008B")},
    {"darkcyan", css("#008B8B")},
    {"darkgoldenrod", css("#B8860B")},
    {"darkgray", css("#A9A9A9")},
    {"darkgreen", css("#006400")},
    {"darkkhaki", css("#BDB76B")},
    {"darkmagenta", css("#8B008B")},
    {"darkolivegreen", css("#556B2F")},
    {"darkorange", css("#FF8C00")},
    {"darkorchid", css("#9932CC")},
    {"darkred", css("#8B0000")},
    {"darksalmon", css("#E9967A")},
    {"darkseagreen", css("#8FBC8F")},
    {"darkslateblue", css("#483D8B")},
    {"darkslategray", css("#2F4F4F")},
    {"darkturquoise", css("#00CED1")},
    {"darkviolet", css("#9400D3")},
    {"deeppink", css("#FF1493")},
    {"deepskyblue", css("#00BFFF")},
    {"dimgray", css("#696969")},
    {"dodgerblue", css("#1E90FF")},
    {"firebrick", css("#B22222")},
    {"floralwhite", css("#FFFAF0")},
    {"forestgreen", css("#228B22")},
    {"gainsboro", css("#DCDCDC")},
    {"ghostwhite", css("#F8F8FF")},
    {"gold", css("#FFD700")},
    {"goldenrod", css("#DAA520")},
    {"greenyellow", css("#ADFF2F")},
    {"honeydew", css("#F0FFF0")},
    {"hotpink", css("#FF69B4")},
    {"indianred", css("#CD5C5C")},
    {"indigo", css("#4B0082")},
    {"ivory", css("#FFFFF0")},
    {"khaki", css("#F0E68C")},
    {"lavender", css("#E6E6FA")},
    {"lavenderblush", css("#FFF0F5")},
    {"lawngreen", css("#7CFC00")},
    {"lemonchiffon", css("#FFFACD")},
    {"lightblue", css("#ADD8E6")},
    {"lightcoral", css("#F08080")},
    {"lightcyan", css("#E0FFFF")},
    {"lightgoldenrodyellow", css("#FAFAD2")},
    {"lightgreen", css("#90EE90")},
    {"lightgrey", css("#D3D3D3")},
    {"lightpink", css("#FFB6C1")},
    {"lightsalmon", css("#FFA07A")},
    {"lightseagreen", css("#20B2AA")},
    {"lightskyblue", css("#87CEFA")},
    {"lightslategray", css("#778899")},
    {"lightsteelblue", css("#B0C4DE")},
    {"lightyellow", css("#FFFFE0")},
    {"limegreen", css("#32CD32")},
    {"linen", css("#FAF0E6")},
    {"mediumaquamarine", css("#66CDAA")},
    {"mediumblue", css("#0000CD")},
    {"mediumorchid", css("#BA55D3")},
    {"mediumpurple", css("#9370DB")},
    {"mediumseagreen", css("#3CB371")},
    {"mediumslateblue", css("#7B68EE")},
    {"mediumspringgreen", css("#00FA9A")},
    {"mediumturquoise", css("#48D1CC")},
    {"mediumvioletred", css("#C71585")},
    {"midnightblue", css("#191970")},
    {"mintcream", css("#F5FFFA")},
    {"mistyrose", css("#FFE4E1")},
    {"moccasin", css("#FFE4B5")},
    {"navajowhite", css("#FFDEAD")},
    {"oldlace", css("#FDF5E6")},
    {"olivedrab", css("#6B8E23")},
    {"orange", css("#FFA500")},
    {"orangered", css("#FF4500")},
    {"orchid", css("#DA70D6")},
    {"palegoldenrod", css("#EEE8AA")},
    {"palegreen", css("#98FB98")},
    {"paleturquoise", css("#AFEEEE")},
    {"palevioletred", css("#DB7093")},
    {"papayawhip", css("#FFEFD5")},
    {"peachpuff", css("#FFDAB9")},
    {"peru", css("#CD853F")},
    {"pink", css("#FFC0CB")},
    {"plum", css("#DDA0DD")},
    {"powderblue", css("#B0E0E6")},
    {"rosybrown", css("#BC8F8F")},
    {"royalblue", css("#4169E1")},
    {"saddlebrown", css("#8B4513")},
    {"salmon", css("#FA8072")},
    {"sandybrown", css("#F4A460")},
    {"seagreen", css("#2E8B57")},
    {"seashell", css("#FFF5EE")},
    {"sienna", css("#A0522D")},
    {"skyblue", css("#87CEEB")},
    {"slateblue", css("#6A5ACD")},
    {"slategray", css("#708090")},
    {"snow", css("#FFFAFA")},
    {"springgreen", css("#00FF7F")},
    {"steelblue", css("#4682B4")},
    {"tan", css("#D2B48C")},
    {"thistle", css("#D8BFD8")},
    {"tomato", css("#FF6347")},
    {"turquoise", css("#40E0D0")},
    {"violet", css("#EE82EE")},
    {"wheat", css("#F5DEB3")},
    {"whitesmoke", css("#F5F5F5")},
    {"yellowgreen", css("#9ACD32")},
};

// Latin-1 entity names for the characters 160 to 255, in code order.
const char *const kLatin1Entities[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// The named references of HTML 4 beyond the editor's own entity table, so that text written
// with "&mdash;" or "&hellip;" reads as those characters instead of as the reference's text.
struct NamedReference {
    const char16_t *Name;
    // Sixteen bits are enough for the whole list, whose highest code is 0x2666.
    char16_t Code;
};

// Case is significant: "prime" is 0x2032 and "Prime" 0x2033. These rows feed HtmlNamedCharacter
// only; TzpHtmlCodeTable doesn't read them and adds its one shared name, trade, itself.
const NamedReference kMoreNamedReferences[] = {
    {u"apos", 0x0027}, {u"OElig", 0x0152}, {u"oelig", 0x0153}, {u"Scaron", 0x0160},
    {u"scaron", 0x0161}, {u"Yuml", 0x0178}, {u"fnof", 0x0192}, {u"circ", 0x02C6},
    {u"tilde", 0x02DC}, {u"Alpha", 0x0391}, {u"Beta", 0x0392}, {u"Gamma", 0x0393},
    {u"Delta", 0x0394}, {u"Epsilon", 0x0395}, {u"Zeta", 0x0396}, {u"Eta", 0x0397},
    {u"Theta", 0x0398}, {u"Iota", 0x0399}, {u"Kappa", 0x039A}, {u"Lambda", 0x039B},
    {u"Mu", 0x039C}, {u"Nu", 0x039D}, {u"Xi", 0x039E}, {u"Omicron", 0x039F},
    {u"Pi", 0x03A0}, {u"Rho", 0x03A1}, {u"Sigma", 0x03A3}, {u"Tau", 0x03A4},
    {u"Upsilon", 0x03A5}, {u"Phi", 0x03A6}, {u"Chi", 0x03A7}, {u"Psi", 0x03A8},
    {u"Omega", 0x03A9}, {u"alpha", 0x03B1}, {u"beta", 0x03B2}, {u"gamma", 0x03B3},
    {u"delta", 0x03B4}, {u"epsilon", 0x03B5}, {u"zeta", 0x03B6}, {u"eta", 0x03B7},
    {u"theta", 0x03B8}, {u"iota", 0x03B9}, {u"kappa", 0x03BA}, {u"lambda", 0x03BB},
    {u"mu", 0x03BC}, {u"nu", 0x03BD}, {u"xi", 0x03BE}, {u"omicron", 0x03BF},
    {u"pi", 0x03C0}, {u"rho", 0x03C1}, {u"sigmaf", 0x03C2}, {u"sigma", 0x03C3},
    {u"tau", 0x03C4}, {u"upsilon", 0x03C5}, {u"phi", 0x03C6}, {u"chi", 0x03C7},
    {u"psi", 0x03C8}, {u"omega", 0x03C9}, {u"thetasym", 0x03D1}, {u"upsih", 0x03D2},
    {u"piv", 0x03D6}, {u"ensp", 0x2002}, {u"emsp", 0x2003}, {u"thinsp", 0x2009},
    {u"zwnj", 0x200C}, {u"zwj", 0x200D}, {u"lrm", 0x200E}, {u"rlm", 0x200F},
    {u"ndash", 0x2013}, {u"mdash", 0x2014}, {u"lsquo", 0x2018}, {u"rsquo", 0x2019},
    {u"sbquo", 0x201A}, {u"ldquo", 0x201C}, {u"rdquo", 0x201D}, {u"bdquo", 0x201E},
    {u"dagger", 0x2020}, {u"Dagger", 0x2021}, {u"bull", 0x2022}, {u"hellip", 0x2026},
    {u"permil", 0x2030}, {u"prime", 0x2032}, {u"Prime", 0x2033}, {u"lsaquo", 0x2039},
    {u"rsaquo", 0x203A}, {u"oline", 0x203E}, {u"frasl", 0x2044}, {u"euro", 0x20AC},
    {u"image", 0x2111}, {u"weierp", 0x2118}, {u"real", 0x211C}, {u"trade", 0x2122},
    {u"alefsym", 0x2135}, {u"larr", 0x2190}, {u"uarr", 0x2191}, {u"rarr", 0x2192},
    {u"darr", 0x2193}, {u"harr", 0x2194}, {u"crarr", 0x21B5}, {u"lArr", 0x21D0},
    {u"uArr", 0x21D1}, {u"rArr", 0x21D2}, {u"dArr", 0x21D3}, {u"hArr", 0x21D4},
    {u"forall", 0x2200}, {u"part", 0x2202}, {u"exist", 0x2203}, {u"empty", 0x2205},
    {u"nabla", 0x2207}, {u"isin", 0x2208}, {u"notin", 0x2209}, {u"ni", 0x220B},
    {u"prod", 0x220F}, {u"sum", 0x2211}, {u"minus", 0x2212}, {u"lowast", 0x2217},
    {u"radic", 0x221A}, {u"prop", 0x221D}, {u"infin", 0x221E}, {u"ang", 0x2220},
    {u"and", 0x2227}, {u"or", 0x2228}, {u"cap", 0x2229}, {u"cup", 0x222A},
    {u"int", 0x222B}, {u"there4", 0x2234}, {u"sim", 0x223C}, {u"cong", 0x2245},
    {u"asymp", 0x2248}, {u"ne", 0x2260}, {u"equiv", 0x2261}, {u"le", 0x2264},
    {u"ge", 0x2265}, {u"sub", 0x2282}, {u"sup", 0x2283}, {u"nsub", 0x2284},
    {u"sube", 0x2286}, {u"supe", 0x2287}, {u"oplus", 0x2295}, {u"otimes", 0x2297},
    {u"perp", 0x22A5}, {u"sdot", 0x22C5}, {u"lceil", 0x2308}, {u"rceil", 0x2309},
    {u"lfloor", 0x230A}, {u"rfloor", 0x230B}, {u"lang", 0x2329}, {u"rang", 0x232A},
    {u"loz", 0x25CA}, {u"spades", 0x2660}, {u"clubs", 0x2663}, {u"hearts", 0x2665},
    {u"diams", 0x2666},
};

// The size must equal the number of values: with fewer, the rest of the array would be zeros and
// message 0 would join the list.
const int kEditMessages[70] = {
    97,  300, 310, 320, 330, 340, 350, 360, 410,  415,  420,  430,  570,  590,
    600, 605, 606, 607, 610, 620, 630, 650, 660,  670,  680,  690,  700,  710,
    720, 730, 740, 750, 760, 770, 780, 785, 790,  795,  800,  810,  820,  825,
    830, 835, 840, 850, 851, 853, 857, 860, 865,  870,  880,  885,  890,  900,
    920, 930, 940, 955, 4600, 4610, 4620, 4630, 4640, 4650, 4660, 4670, 4680, 4690};

} // namespace

uint8_t TagNameToId(const QString &name)
{
    // Every tag of a document comes here: names of ASCII letters (all the table holds) are matched
    // in place, without the table of sorted names. The names are distinct, so the first match is
    // the one the ordered search finds.
    if (name.size() <= 10) {
        // The folded text gets no terminating null, which is why the comparison below takes its
        // length from name.
        char folded[11];
        bool ascii = true;
        for (qsizetype k = 0; k < name.size(); ++k) {
            const char16_t c = name[k].unicode();
            // Case folding can equate a letter beyond ASCII with an ASCII one, such as the Kelvin
            // sign with k, so names of this sort are left to the Unicode comparison of the ordered
            // search.
            if (c >= 0x80) {
                ascii = false;
                break;
            }
            // Only A to Z are shifted by 32, 'T' (84) becoming 't' (116); digits and signs, as in
            // "h1" or "!--", pass unchanged.
            folded[k] = char(c >= u'A' && c <= u'Z' ? c + 32 : c);
        }
        if (ascii) {
            for (int i = 0; i < 38; ++i) {
                const char *entry = kTagNames[i];
                // Comparing lengths first keeps "b" from matching "br" or "body". An empty name
                // equals no entry and ends as unknown.
                if (std::strlen(entry) == size_t(name.size()) && std::memcmp(entry, folded, size_t(name.size())) == 0)
                    return uint8_t(i);
            }
            // The scan is conclusive for an ASCII name, so the ordered search isn't tried after a
            // miss.
            return zpTag::Unknown;
        }
    }
    const auto &table = sortedTagNames();
    // Reached by names over ten characters or with a character beyond ASCII. This finds the first
    // entry not less than the name, which may be a different one, so equality is tested
    // afterwards.
    auto it = std::lower_bound(table.begin(), table.end(), name, [](const TagEntry &e, const QString &n) {
        return QString::compare(e.Name, n, Qt::CaseInsensitive) < 0;
    });
    if (it != table.end() && QString::compare(it->Name, name, Qt::CaseInsensitive) == 0)
        return it->Id;
    return zpTag::Unknown;
}

QString TagIdToName(int id)
{
    // Drv is treated like an id out of range and gives an empty string, so callers must allow for
    // one.
    if (id < 0 || id >= 38 || id == zpTag::Drv)
        return QString();
    return QString::fromLatin1(kTagNames[id]);
}

bool IsInlineOpenTag(int id, int kind)
{
    // Relies on the order of kTagNames: 9 is "strike", the last inline name, and 10 is "h1", the
    // first heading.
    return kind == zpTagOpening && id < 10;
}

bool IsInlineCloseTag(int id, int kind)
{
    // The same bound as for opening tags; a kind that's neither opening nor closing makes both
    // functions answer false.
    return kind == zpTagClosing && id < 10;
}

TColor CssColorNameToColor(const QString &name)
{
    // "Red" is folded to "red" and found by a linear scan; a name not listed, the empty one
    // included, gives zpColorNone.
    const QString lower = name.toLower();
    for (const auto &row : kColors)
        if (lower == QLatin1String(row.Name))
            return row.Color;
    return zpColorNone;
}

QString ColorToCssColorName(TColor color)
{
    // The first match ends the scan, so reading "threedface" and writing its colour back gives
    // "buttonface".
    for (const auto &row : kColors)
        if (row.Color == color)
            return QString::fromLatin1(row.Name);
    return QString();
}

int CssColorTableCount()
{
    // Has to equal the length of kColors, as callers that walk the rows by index depend on it.
    return 165;
}

const TzpCssColorRow &CssColorTableRow(int index)
{
    // The index isn't checked and must lie between 0 and 164. The reference points into a constant
    // array and stays valid while the program runs.
    return kColors[index];
}

// ---- TzpHtmlCodeTable ----

TzpHtmlCodeTable::TzpHtmlCodeTable() : m_codeToEntry(128, 8), m_entryToCode(128, 8)
{
    struct Entity {
        QString Text;
        int32_t Code;
    };
    std::vector<Entity> all;
    // The array starts at character 160, so position 73, "eacute", becomes "&eacute;" with code
    // 233.
    for (int i = 0; i < 96; ++i)
        all.push_back({QStringLiteral("&%1;").arg(QLatin1String(kLatin1Entities[i])), 160 + i});
    all.push_back({QStringLiteral("&quot;"), 34});
    all.push_back({QStringLiteral("&amp;"), 38});
    all.push_back({QStringLiteral("&lt;"), 60});
    all.push_back({QStringLiteral("&gt;"), 62});
    all.push_back({QStringLiteral("&trade;"), 0x2122}); // Windows-1252 153
    // Case has to count, as "&Agrave;" (192) and "&agrave;" (224) are different characters. The
    // binary search in DecodeEntity uses QString's own ordering, which is case-sensitive too, so
    // the two must stay alike.
    std::sort(all.begin(), all.end(), [](const Entity &a, const Entity &b) {
        return QString::compare(a.Text, b.Text, Qt::CaseSensitive) < 0;
    });
    // The position after sorting is the key that joins the name list with both maps, so they're
    // filled only once the order is final.
    for (int i = 0; i < int(all.size()); ++i) {
        m_entities.append(all[i].Text);
        m_codeToEntry.Add(all[i].Code, i);
        m_entryToCode.Add(i, all[i].Code);
    }
    // Looked up through the tables just filled, so this has to come after the loop.
    m_nbsp = EntityToChar(QStringLiteral("&nbsp;"));
}

bool TzpHtmlCodeTable::DecodeEntity(const QString &text, int32_t &code) const
{
    // Only the complete text matches, with & and ; and in exact case; the position found is then
    // the key for the code.
    auto it = std::lower_bound(m_entities.begin(), m_entities.end(), text);
    if (it != m_entities.end() && *it == text)
        return m_entryToCode.Find(int32_t(it - m_entities.begin()), code);
    // Numeric form: four characters are the least that leave something between "&#" and ";".
    // "&#8212;" has length 7, so mid(2, 4) takes "8212".
    if (text.size() >= 4 && text.startsWith(QLatin1String("&#")) && text.endsWith(u';')) {
        int32_t value = 0;
        if (TryStrToIntValue(text.mid(2, text.size() - 3), value)) {
            code = value;
            return true;
        }
    }
    // A failed lookup overwrites the caller's variable, so a default placed there beforehand
    // doesn't survive.
    code = -1;
    return false;
}

bool TzpHtmlCodeTable::CharToEntity(int32_t code, QString &text) const
{
    int32_t entry = -1;
    // Character 38 gives "&amp;", while a plain letter has no entry and comes back as false with
    // the text cleared.
    if (m_codeToEntry.Find(code, entry)) {
        text = m_entities[entry];
        return true;
    }
    text.clear();
    return false;
}

QChar TzpHtmlCodeTable::EntityToChar(const QString &text) const
{
    int32_t code = -1;
    DecodeEntity(text, code);
    // For text that's no entity the code is -1, which turns into the character 0xFFFF.
    return QChar(char16_t(code));
}

char32_t HtmlNamedCharacter(QStringView name)
{
    // Keys are bare names, without & and ;, and QHash compares them with case, so "Alpha" and
    // "alpha" stay apart.
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> t;
        for (int i = 0; i < 96; ++i)
            t.insert(QLatin1String(kLatin1Entities[i]), char32_t(160 + i));
        t.insert(QStringLiteral("quot"), 34);
        t.insert(QStringLiteral("amp"), 38);
        t.insert(QStringLiteral("lt"), 60);
        t.insert(QStringLiteral("gt"), 62);
        for (const NamedReference &r : kMoreNamedReferences)
            t.insert(QString::fromUtf16(r.Name), r.Code);
        return t;
    }();
    // The limit is the length of "thetasym", and a longer name added to the lists would need it
    // raised. Testing the view first also spares long text the copy into a QString.
    if (name.isEmpty() || name.size() > 8) // no name of the table is longer
        return 0;
    // 0 can stand for not found because no listed name has that code.
    return table.value(name.toString(), 0);
}

// ---- TzpEditMessageList ----

TzpEditMessageList::TzpEditMessageList() : TzpSortedIntList(true, true, 64, 8)
{
    for (int id : kEditMessages)
        Add(id);
}

const TzpHtmlCodeTable &HtmlCodeTable()
{
    // Constructed at the first call, so code that runs during static initialization can use it
    // whatever the order of the source files.
    static const TzpHtmlCodeTable table;
    return table;
}

const TzpEditMessageList &EditMessageList()
{
    // One shared list, filled from kEditMessages at the first request and constant from then on.
    static const TzpEditMessageList list;
    return list;
}

bool IsEditMessage(int messageId)
{
    // The first call also builds the list; later ones only search it.
    return EditMessageList().Contains(messageId);
}
