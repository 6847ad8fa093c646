// The tag, colour, entity and message tables, checked against the program's needs and against
// reference lists made from independent sources (see data/make_fixtures.py).
#include "htmldoc/zpLookupLists.h"

#include <QFile>
#include <QSet>
#include <QTextStream>
#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Returns the rows in file order, duplicates included. A file that cannot be opened is reported
// and gives an empty list, since ASSERT cannot be used in a function that returns a value; callers
// therefore assert the row count before relying on the data.
std::vector<std::pair<QString, QString>> readPairs(const QString &fileName)
{
    QFile file(QStringLiteral(QB_TEST_DATA "/") + fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << fileName.toStdString();
    std::vector<std::pair<QString, QString>> rows;
    QTextStream in(&file);
    while (!in.atEnd()) {
        // Runs of spaces count as one separator, and a line that does not split into exactly two
        // parts is skipped without a report.
        const QStringList parts = in.readLine().split(u' ', Qt::SkipEmptyParts);
        if (parts.size() == 2)
            rows.emplace_back(parts[0], parts[1]);
    }
    return rows;
}

} // namespace

TEST(TagTable, NamesAndIds)
{
    // Lookup ignores case. 38 is also the answer for names the table does not hold, such as the
    // empty one and "h7", so the id alone cannot tell font from an unknown tag.
    const struct {
        const char *name;
        int id;
    } cases[] = {
        {"i", 0},      {"B", 1},      {"span", 4},   {"strike", 9}, {"h1", 10},
        {"H6", 15},    {"DIV", 17},   {"Blockquote", 18}, {"ul", 19}, {"li", 21},
        {"table", 22}, {"th", 25},    {"img", 26},   {"br", 27},    {"@Cust", 28},
        {"@drv", 29},  {"!--", 30},   {"body", 31},  {"link", 37},  {"font", 38},
        {"", 38},      {"h7", 38},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TagNameToId(QString::fromLatin1(c.name)), c.id) << c.name;

    // Id 29 is left out because the way back is closed: "@drv" leads to 29, but 29 gives an empty
    // name, which would look up as 38.
    for (int id = 0; id < 38; ++id) {
        if (id == 29)
            continue;
        EXPECT_EQ(TagNameToId(TagIdToName(id)), id) << id;
    }
    EXPECT_EQ(TagIdToName(29), QString());
    EXPECT_EQ(TagIdToName(38), QString());
    EXPECT_EQ(TagIdToName(-1), QString());
    EXPECT_EQ(TagIdToName(30), QStringLiteral("!--"));
    EXPECT_EQ(TagIdToName(18), QStringLiteral("blockquote"));
}

TEST(TagTable, InlineTagKinds)
{
    // The inline range ends at 9, strike; 10, h1, is already a block. The second argument must
    // match the function: 0 for an opening tag, 1 for a closing one.
    EXPECT_TRUE(IsInlineOpenTag(9, 0));
    EXPECT_FALSE(IsInlineOpenTag(10, 0));
    EXPECT_FALSE(IsInlineOpenTag(0, 1));
    EXPECT_FALSE(IsInlineOpenTag(0, 2));
    EXPECT_TRUE(IsInlineCloseTag(3, 1));
    EXPECT_FALSE(IsInlineCloseTag(3, 0));
    EXPECT_FALSE(IsInlineCloseTag(16, 1));
}

TEST(ColorTable, LayoutAndSpecialRows)
{
    // Stops the test when the count is wrong, because the checks below read rows by fixed index up
    // to 164.
    ASSERT_EQ(CssColorTableCount(), 165);
    EXPECT_STREQ(CssColorTableRow(0).Name, "background");
    EXPECT_STREQ(CssColorTableRow(27).Name, "threedshadow");
    EXPECT_STREQ(CssColorTableRow(28).Name, "transparent");
    EXPECT_STREQ(CssColorTableRow(29).Name, "black");
    EXPECT_STREQ(CssColorTableRow(164).Name, "yellowgreen");
    // Rows 0 to 27 are the system colours, marked by a high byte of FF; row 28 is transparent, and
    // the named colours start at 29.
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(uint32_t(CssColorTableRow(i).Color) & 0xFF000000u, 0xFF000000u) << i;
    QSet<QString> names;
    for (int i = 0; i < 165; ++i) {
        EXPECT_LE(strlen(CssColorTableRow(i).Name), 35u);
        names.insert(QString::fromLatin1(CssColorTableRow(i).Name));
    }
    EXPECT_EQ(names.size(), 165);

    // Values hold red in the lowest byte and blue in the third, so navy is 0x00800000. 0x1FFFFFFF
    // is the answer for a name not in the table, which includes cyan and lightgray: the table
    // knows these colours as aqua and lightgrey.
    const struct {
        const char *name;
        uint32_t color;
    } byName[] = {
        {"Red", 0x000000FF},       {"navy", 0x00800000},      {"cyan", 0x1FFFFFFF},
        {"transparent", 0x20000000}, {"scrollbar", 0xFF000000}, {"threedlightshadow", 0xFF000014},
        {"LIGHTGREY", 0x00D3D3D3}, {"lightgray", 0x1FFFFFFF}, {"", 0x1FFFFFFF},
    };
    for (const auto &c : byName)
        EXPECT_EQ(uint32_t(CssColorNameToColor(QString::fromLatin1(c.name))), c.color) << c.name;

    // Several names can share a value, and the way back gives one of them: 0xFF000014 also belongs
    // to threedlightshadow but returns buttonhighlight. A colour without a row gives an empty
    // string.
    const struct {
        uint32_t color;
        const char *name;
    } byColor[] = {
        {0xFF000014, "buttonhighlight"}, {0xFF00000F, "buttonface"}, {0xFF000010, "buttonshadow"},
        {0x00D3D3D3, "lightgrey"},       {0x00123456, ""},           {0x20000000, "transparent"},
        {0x1FFFFFFF, ""},                {0x00FFFF00, "aqua"},       {0x00FF00FF, "fuchsia"},
    };
    for (const auto &c : byColor)
        EXPECT_EQ(ColorToCssColorName(TColor(c.color)), QString::fromLatin1(c.name)) << c.name;
}

TEST(ColorTable, MatchesCss3Keywords)
{
    const auto reference = readPairs(QStringLiteral("css3-colors.txt"));
    ASSERT_EQ(reference.size(), 147u);
    std::map<QString, uint32_t> css;
    for (const auto &[name, hex] : reference) {
        bool ok = false;
        // Skips the leading "#" before the hex digits are read.
        const uint32_t rgb = hex.mid(1).toUInt(&ok, 16);
        ASSERT_TRUE(ok) << hex.toStdString();
        // Swaps red and blue to match the table's byte order: #ff8000 is read as 0xFF8000 and
        // stored as 0x000080FF.
        css[name] = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    }
    QSet<QString> inTable;
    // Starts after the system colours and transparent, which are not in the reference. The 136
    // rows from here on plus the 11 keywords expected to be missing make up its 147.
    for (int i = 29; i < 165; ++i) {
        const QString name = QString::fromLatin1(CssColorTableRow(i).Name);
        inTable.insert(name);
        // Has to stop the test on an unknown name, because css[name] would otherwise insert a zero
        // entry that later turns up in the comparison.
        ASSERT_TRUE(css.count(name)) << name.toStdString();
        EXPECT_EQ(uint32_t(CssColorTableRow(i).Color), css[name]) << name.toStdString();
    }
    // The keywords left out of the table, and only those.
    QSet<QString> missing;
    for (const auto &[name, value] : css)
        if (!inTable.contains(name))
            missing.insert(name);
    const QSet<QString> expected = {"bisque", "blanchedalmond", "cyan", "magenta", "lightgray",
                                    "darkgrey", "darkslategrey", "dimgrey", "grey",
                                    "lightslategrey", "slategrey"};
    EXPECT_EQ(missing, expected);
}

TEST(EntityTable, MatchesHtmlEntityNames)
{
    const TzpHtmlCodeTable &table = HtmlCodeTable();
    const auto reference = readPairs(QStringLiteral("html-entities.txt"));
    ASSERT_EQ(reference.size(), 101u);
    ASSERT_EQ(table.Count(), 101);
    // Checks both directions per row, so a code shared by two entities would fail on the way back
    // for one of them.
    for (const auto &[name, codeText] : reference) {
        const QString entity = u'&' + name + u';';
        const int32_t expected = codeText.toInt();
        int32_t code = 0;
        EXPECT_TRUE(table.DecodeEntity(entity, code)) << entity.toStdString();
        EXPECT_EQ(code, expected) << entity.toStdString();
        QString back;
        EXPECT_TRUE(table.CharToEntity(expected, back));
        EXPECT_EQ(back, entity);
    }
    // Strictly ascending order also rules out duplicates. The comparison is case-sensitive because
    // names such as Auml and auml are different entities.
    for (int i = 1; i < table.Count(); ++i)
        EXPECT_LT(QString::compare(table.EntityAt(i - 1), table.EntityAt(i), Qt::CaseSensitive), 0);
}

TEST(EntityTable, DecodeEntity)
{
    // Hex digits may follow x, X, $ or 0x, and a space after "#" or a minus sign is accepted. One
    // stray character spoils the whole number, as in "&#65a;", and a missing ampersand or
    // semicolon fails too.
    const struct {
        const char *text;
        bool ok;
        int32_t code;
    } cases[] = {
        {"&Auml;", true, 196},   {"&auml;", true, 228},   {"&AUML;", false, -1},
        {"&#65;", true, 65},     {"&#x41;", true, 65},    {"&#X41;", true, 65},
        {"&#$41;", true, 65},    {"&#0x41;", true, 65},   {"&# 65;", true, 65},
        {"&#-5;", true, -5},     {"&#;", false, -1},      {"&#x;", false, -1},
        {"&#8364;", true, 8364}, {"&#65a;", false, -1},   {"&trade;", true, 0x2122},
        {"&nbsp", false, -1},    {"amp;", false, -1},     {"&apos;", false, -1},
    };
    for (const auto &c : cases) {
        // Starts from a value no row expects, which proves that a failed call overwrites the
        // result with -1 instead of leaving it alone.
        int32_t code = 12345;
        EXPECT_EQ(HtmlCodeTable().DecodeEntity(QString::fromLatin1(c.text), code), c.ok) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
    }
}

TEST(EntityTable, CharToEntityAndNbsp)
{
    const TzpHtmlCodeTable &table = HtmlCodeTable();
    // Filled beforehand to show that a failed lookup empties the text.
    QString text = QStringLiteral("x");
    EXPECT_FALSE(table.CharToEntity(39, text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(table.CharToEntity(0x2122, text)); // the character Windows-1252 153 stands for
    EXPECT_EQ(text, QStringLiteral("&trade;"));
    // The Windows-1252 code itself has no entity; just the Unicode character does.
    EXPECT_FALSE(table.CharToEntity(153, text));
    EXPECT_TRUE(table.CharToEntity(233, text));
    EXPECT_EQ(text, QStringLiteral("&eacute;"));
    EXPECT_EQ(table.GetNbspChar(), QChar(160));
    EXPECT_EQ(table.EntityToChar(QStringLiteral("&amp;")), QChar(u'&'));
}

TEST(EditMessages, SeventyIdsOfDocumentChanges)
{
    const TzpEditMessageList &list = EditMessageList();
    EXPECT_EQ(list.GetCount(), 70);
    EXPECT_EQ(list.GetItem(0), 97);
    EXPECT_EQ(list.GetItem(69), 4690);
    // Membership goes by the listed ids, not by ranges: 600 and 607 belong while 601 between them
    // does not, and 4601 is refused although it lies between 4600 and 4690.
    for (int id : {97, 300, 600, 607, 785, 853, 857, 955, 4600, 4690})
        EXPECT_TRUE(IsEditMessage(id)) << id;
    for (int id : {0, 96, 301, 601, 950, 4601, 4700})
        EXPECT_FALSE(IsEditMessage(id)) << id;
}
