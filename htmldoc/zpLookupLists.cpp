#include "htmldoc/zpLookupLists.h"

#include "htmldoc/zpStrings.h"

#include <algorithm>
#include <array>

namespace {

const char *const kTagNames[38] = {
    "i",  "b",  "u",  "a",  "span", "strong", "cite", "em", "s",          "strike",
    "h1", "h2", "h3", "h4", "h5",   "h6",     "p",    "div", "blockquote", "ul",
    "ol", "li", "table", "tr", "td", "th",    "img",  "br", "@cust",      "@drv",
    "!--", "body", "head", "html", "title", "style", "meta", "link"};

struct TagEntry {
    QString Name; // lower case
    uint8_t Id;
};

// The 38 names sorted without regard to case, each with its id.
const std::vector<TagEntry> &sortedTagNames()
{
    static const std::vector<TagEntry> table = [] {
        std::vector<TagEntry> t;
        for (int i = 0; i < 38; ++i)
            t.push_back({QString::fromLatin1(kTagNames[i]), uint8_t(i)});
        std::sort(t.begin(), t.end(), [](const TagEntry &a, const TagEntry &b) {
            return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0;
        });
        return t;
    }();
    return table;
}

constexpr int hexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c - 'a' + 10;
}

// "#RRGGBB" as red + green * 256 + blue * 65536.
constexpr TColor css(const char (&hex)[8])
{
    return TColor((hexDigit(hex[1]) * 16 + hexDigit(hex[2])) +
                  (hexDigit(hex[3]) * 16 + hexDigit(hex[4])) * 256 +
                  (hexDigit(hex[5]) * 16 + hexDigit(hex[6])) * 65536);
}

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

const int kEditMessages[70] = {
    97,  300, 310, 320, 330, 340, 350, 360, 410,  415,  420,  430,  570,  590,
    600, 605, 606, 607, 610, 620, 630, 650, 660,  670,  680,  690,  700,  710,
    720, 730, 740, 750, 760, 770, 780, 785, 790,  795,  800,  810,  820,  825,
    830, 835, 840, 850, 851, 853, 857, 860, 865,  870,  880,  885,  890,  900,
    920, 930, 940, 955, 4600, 4610, 4620, 4630, 4640, 4650, 4660, 4670, 4680, 4690};

} // namespace

uint8_t TagNameToId(const QString &name)
{
    const auto &table = sortedTagNames();
    auto it = std::lower_bound(table.begin(), table.end(), name, [](const TagEntry &e, const QString &n) {
        return QString::compare(e.Name, n, Qt::CaseInsensitive) < 0;
    });
    if (it != table.end() && QString::compare(it->Name, name, Qt::CaseInsensitive) == 0)
        return it->Id;
    return zpTag::Unknown;
}

QString TagIdToName(int id)
{
    if (id < 0 || id >= 38 || id == zpTag::Drv)
        return QString();
    return QString::fromLatin1(kTagNames[id]);
}

bool IsInlineOpenTag(int id, int kind)
{
    return kind == zpTagOpening && id < 10;
}

bool IsInlineCloseTag(int id, int kind)
{
    return kind == zpTagClosing && id < 10;
}

TColor CssColorNameToColor(const QString &name)
{
    const QString lower = name.toLower();
    for (const auto &row : kColors)
        if (lower == QLatin1String(row.Name))
            return row.Color;
    return zpColorNone;
}

QString ColorToCssColorName(TColor color)
{
    for (const auto &row : kColors)
        if (row.Color == color)
            return QString::fromLatin1(row.Name);
    return QString();
}

int CssColorTableCount()
{
    return 165;
}

const TzpCssColorRow &CssColorTableRow(int index)
{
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
    for (int i = 0; i < 96; ++i)
        all.push_back({QStringLiteral("&%1;").arg(QLatin1String(kLatin1Entities[i])), 160 + i});
    all.push_back({QStringLiteral("&quot;"), 34});
    all.push_back({QStringLiteral("&amp;"), 38});
    all.push_back({QStringLiteral("&lt;"), 60});
    all.push_back({QStringLiteral("&gt;"), 62});
    all.push_back({QStringLiteral("&trade;"), 0x2122}); // Windows-1252 153
    std::sort(all.begin(), all.end(), [](const Entity &a, const Entity &b) {
        return QString::compare(a.Text, b.Text, Qt::CaseSensitive) < 0;
    });
    for (int i = 0; i < int(all.size()); ++i) {
        m_entities.append(all[i].Text);
        m_codeToEntry.Add(all[i].Code, i);
        m_entryToCode.Add(i, all[i].Code);
    }
    m_nbsp = EntityToChar(QStringLiteral("&nbsp;"));
}

bool TzpHtmlCodeTable::DecodeEntity(const QString &text, int32_t &code) const
{
    auto it = std::lower_bound(m_entities.begin(), m_entities.end(), text);
    if (it != m_entities.end() && *it == text)
        return m_entryToCode.Find(int32_t(it - m_entities.begin()), code);
    if (text.size() >= 4 && text.startsWith(QLatin1String("&#")) && text.endsWith(u';')) {
        int32_t value = 0;
        if (TryStrToIntValue(text.mid(2, text.size() - 3), value)) {
            code = value;
            return true;
        }
    }
    code = -1;
    return false;
}

bool TzpHtmlCodeTable::CharToEntity(int32_t code, QString &text) const
{
    int32_t entry = -1;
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
    return QChar(char16_t(code));
}

// ---- TzpEditMessageList ----

TzpEditMessageList::TzpEditMessageList() : TzpSortedIntList(true, true, 64, 8)
{
    for (int id : kEditMessages)
        Add(id);
}

const TzpHtmlCodeTable &HtmlCodeTable()
{
    static const TzpHtmlCodeTable table;
    return table;
}

const TzpEditMessageList &EditMessageList()
{
    static const TzpEditMessageList list;
    return list;
}

bool IsEditMessage(int messageId)
{
    return EditMessageList().Contains(messageId);
}
