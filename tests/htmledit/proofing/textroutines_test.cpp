/*
 * Checks the text helpers around the ispell engine and the language tables, mostly as rows of
 * input and expected output. No ispell process is started: the tests cover how text, command lines
 * and replies are converted on their way to and from the engine, and how language ids map to
 * names, code pages and charsets. Each test builds its own input.
 */
#include "htmledit/proofing/ISpell.h"
#include "htmledit/proofing/Langs.h"
#include "htmledit/proofing/SpellersISpell.h"

#include <gtest/gtest.h>

TEST(IspellText, ExpandTabsToColumnsOfFour)
{
    struct Case {
        const char *in;
        const char *out;
    };
    // A tab fills up to the next multiple of four. In the last row the line break takes a column
    // itself: "ab", the break and "cd" fill columns 0 to 4, so the tab at 5 becomes three spaces.
    const Case cases[] = {
        {"no tab", "no tab"},
        {"a\tb", "a   b"},        // a tab at column 1: three spaces
        {"abcd\te", "abcd    e"},  // at column 4: four
        {"\t\t", "        "},
        {"ab\ncd\tx", "ab\ncd   x"}, // line breaks do not reset the column: the tab is at column 5
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExpandTabs(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(IspellText, WideToUtf8GivesOneCharacterPerByte)
{
    EXPECT_EQ(WideToUtf8(QStringLiteral("abc")), QStringLiteral("abc"));
    const QString wide = QString::fromUtf16(u"\u00e4\u20ac");
    const QByteArray utf8 = wide.toUtf8();
    const QString bytes = WideToUtf8(wide);
    // The two characters take 2 + 3 = 5 bytes. The sizes must agree before the loop indexes both.
    ASSERT_EQ(bytes.size(), utf8.size());
    // Plain char may be signed; without the uchar cast, bytes above 0x7F would compare as negative
    // numbers.
    for (int i = 0; i < utf8.size(); ++i)
        EXPECT_EQ(bytes[i].unicode(), uchar(utf8[i]));
}

TEST(IspellText, ConvertTextTakesTheLongestKey)
{
    TConvTable table;
    // The keys are prefixes of one another and are added shortest first, so taking the first match
    // would turn every "a" into "1". Instead "abc" gives 3, "ab" gives 2 and "a" gives 1.
    table.OutTable.Add(QStringLiteral("a"), QStringLiteral("1"));
    table.OutTable.Add(QStringLiteral("ab"), QStringLiteral("2"));
    table.OutTable.Add(QStringLiteral("abc"), QStringLiteral("3"));
    // Converting outgoing text reads only OutTable, so the "x" in the input stays.
    table.InTable.Add(QStringLiteral("x"), QStringLiteral("never used"));
    EXPECT_EQ(ConvertText(QStringLiteral("abcabax"), table), QStringLiteral("321x"));
    EXPECT_EQ(ConvertText(QStringLiteral("zzz"), TConvTable()), QStringLiteral("zzz"));
    // This charset needs no table entries: the text becomes UTF-8 with one character for each
    // byte, here two for one letter.
    TConvTable utf;
    utf.Charset = QStringLiteral("utf-8");
    EXPECT_EQ(ConvertText(QString::fromUtf16(u"\u00fc"), utf), QString::fromLatin1("\xc3\xbc"));
}

TEST(IspellText, TableListFindsSortsAndGuardsItsIndex)
{
    TTableList list;
    list.Add(QStringLiteral("m"), QStringLiteral("1"));
    list.Add(QStringLiteral("c"), QStringLiteral("2"));
    list.Add(QStringLiteral("x"), QStringLiteral("3"));
    // Add keeps the order of insertion while Sorted is off; sorting gives c, m, x, which puts "m"
    // at index 1.
    list.Sort();
    EXPECT_EQ(list.Key(0), QStringLiteral("c"));
    EXPECT_EQ(list.Key(2), QStringLiteral("x"));
    int index = -1;
    EXPECT_TRUE(list.Find(QStringLiteral("m"), index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find(QStringLiteral("d"), index));
    EXPECT_EQ(index, 1);
    try {
        // With three entries the last valid index is 2; one past it throws and names the index.
        list.Value(3);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, QStringLiteral("List index out of bounds (3)"));
    }

    TTableList sorted;
    sorted.Sorted = true;
    sorted.Add(QStringLiteral("b"), QStringLiteral("1"));
    EXPECT_EQ(sorted.Add(QStringLiteral("b"), QStringLiteral("2")), -1); // duplicates ignored
    // Equal keys are kept from now on, so the list becomes a, b, b.
    sorted.Duplicates = 1;
    sorted.Add(QStringLiteral("a"), QStringLiteral("3"));
    sorted.Add(QStringLiteral("b"), QStringLiteral("4"));
    EXPECT_EQ(sorted.Count(), 3);
    EXPECT_TRUE(sorted.Find(QStringLiteral("b"), index));
    EXPECT_EQ(index, 1); // the first of equal keys
}

TEST(IspellText, ReplaceIgnoringCaseAndCharsetTables)
{
    QString text = QStringLiteral("%UNIRED%ISPELL\\bin");
    // The pattern differs from the text in case only. The return value tells whether something was
    // replaced.
    EXPECT_TRUE(ReplaceTextIgnoreCase(text, QStringLiteral("%UniRed%ispell"), QStringLiteral("C:\\Tools")));
    EXPECT_EQ(text, QStringLiteral("C:\\Tools\\bin"));
    EXPECT_FALSE(ReplaceTextIgnoreCase(text, QStringLiteral("zzz"), QStringLiteral("y")));

    struct Case {
        const char *name;
        int font;
        int codePage;
    };
    // Names match in any case but only as a whole: "iso-8859-1x" gets the fallback of font charset
    // 1 and code page 1252, just like an empty name.
    const Case cases[] = {
        {"ISO-8859-1", 0, 1252}, {"macroman", 77, 2},      {"KOI8-R", 204, 1251}, {"iso-ir-111", 204, 1251},
        {"utf-8", 1, 1200},      {"iso-8859-2", 238, 1250}, {"iso-8859-13", 186, 1257},
        {"iso-8859-1x", 1, 1252}, {"", 1, 1252},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CharsetToFontCharset(QString::fromLatin1(c.name)), c.font) << c.name;
        EXPECT_EQ(CharsetToCodePage(QString::fromLatin1(c.name)), c.codePage) << c.name;
    }
}

TEST(IspellText, CmdBecomesArgumentsOfIspellWithoutAShell)
{
    struct Case {
        const char *cmd;
        QStringList args;
    };
    // A leading program path is dropped, "-a" is put in front only if the command lacks it, and
    // "%UniRed%ispell/" becomes the given folder. Quotes hold an argument together and are
    // removed.
    const Case cases[] = {
        {"%UNIRED%ISPELL\\bin\\ispell.exe -a -d american", {"-a", "-d", "american"}},
        {"-d %UniRed%ispell/dicts/mine -a", {"-d", "/opt/ispell/dicts/mine", "-a"}},
        {"-d american", {"-a", "-d", "american"}},
        // Shell syntax stays text: no second command, no substitution.
        {"-a -d american; rm -rf /tmp/x", {"-a", "-d", "american;", "rm", "-rf", "/tmp/x"}},
        {"-a -d \"$(id)\"", {"-a", "-d", "$(id)"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IspellArguments(QString::fromLatin1(c.cmd), QStringLiteral("/opt/ispell/")), c.args) << c.cmd;
}

TEST(IspellText, SuggestionsOfAReply)
{
    struct Case {
        const char *reply;
        QStringList list;
    };
    // Suggestions are what follows the colon, split at commas; a space inside one stays, as in "a
    // bc". Nothing after the colon gives an empty list, not a list with one empty entry.
    const Case cases[] = {
        {"& teh 3 0: the, tea, ten", {"the", "tea", "ten"}},
        {"? abc 2 4: ab-c, a bc", {"ab-c", "a bc"}},
        {"# xyzzq 1", {}},
        {"*", {}},
        {"& odd 1 0:", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TISpeller::ParseSuggestions(QString::fromLatin1(c.reply)), c.list) << c.reply;
}

TEST(Langs, NamesCodePagesAndCharsets)
{
    struct Case {
        TLanguage id;
        const char16_t *localized;
        const char16_t *english;
        const char *abbrev;
        int codePage;
        int charset;
    };
    // The English name leaves out the country, so 1033 and 2057 share it; the localized name and
    // the abbreviation tell them apart.
    const Case cases[] = {
        {1033, u"English (United States)", u"English", "ENU", 1252, 0},
        {2057, u"English (United Kingdom)", u"English", "ENG", 1252, 0},
        {1031, u"German (Germany)", u"German", "DEU", 1252, 0},
        {2055, u"German (Switzerland)", u"German", "DES", 1252, 0},
        {1049, u"Russian (Russia)", u"Russian", "RUS", 1251, 204},
        {1045, u"Polish (Poland)", u"Polish", "PLK", 1250, 238},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetLanguageName(c.id, TLangOption::loLocalized), QString::fromUtf16(c.localized)) << c.id;
        EXPECT_EQ(GetLanguageName(c.id, TLangOption::loEnglish), QString::fromUtf16(c.english)) << c.id;
        EXPECT_EQ(GetLanguageName(c.id, TLangOption::loAbbrev), QString::fromLatin1(c.abbrev)) << c.id;
        EXPECT_EQ(GetLanguageCodePage(c.id), c.codePage) << c.id;
        EXPECT_EQ(GetLanguageCharset(c.id), c.charset) << c.id;
    }
    EXPECT_FALSE(GetLanguageName(1031, TLangOption::loNative).isEmpty());
    // An unknown id has no name but still gets a usable code page.
    EXPECT_EQ(GetLanguageName(0x7777, TLangOption::loEnglish), QString());
    EXPECT_EQ(GetLanguageCodePage(0x7777), 1252);
    // Both "_" and "-" separate language and country, and an encoding after the dot is ignored. An
    // unknown locale gives 0.
    EXPECT_EQ(LanguageFromLocaleName(QStringLiteral("de_DE.UTF-8")), 1031);
    EXPECT_EQ(LanguageFromLocaleName(QStringLiteral("en-GB")), 2057);
    EXPECT_EQ(LanguageFromLocaleName(QStringLiteral("xx_YY")), 0);
}

TEST(Langs, AnsiTextInItsCodePage)
{
    EXPECT_EQ(AnsiToWideText(QByteArray(), 1252), QString());
    // Byte 0x80 is the euro sign in code page 1252 but a control character in Latin-1, so a plain
    // Latin-1 conversion would fail here.
    EXPECT_EQ(AnsiToWideText(QByteArray("\x80 \xe4"), 1252), QString::fromUtf16(u"\u20ac \u00e4"));
    EXPECT_EQ(AnsiToWideText(QByteArray("\xc0"), 1251), QString::fromUtf16(u"\u0410"));
    EXPECT_EQ(WideToAnsiText(QString::fromUtf16(u"\u20ac\u00e4"), 1252), QByteArray("\x80\xe4"));
    // A character the code page lacks becomes a single "?", and its neighbours are kept.
    EXPECT_EQ(WideToAnsiText(QString::fromUtf16(u"a\u4e00b"), 1252), QByteArray("a?b"));
}
