// Text routines: entities, UTF-8, whitespace, searches with their 1-based contracts, numbers.
#include "htmldoc/zpStrings.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {
// The no-break space, given by number because in a literal it would look like a plain space.
const QChar kNbsp(160);
QString S(const char *utf8) { return QString::fromUtf8(utf8); }
} // namespace

// A reference needs its semicolon and a known name or valid number; otherwise its text stays as it
// was. In "&&amp;" the first ampersand begins no reference and is kept. 0x110000 is one past the
// last Unicode code point, while 0x1F600 is valid and takes two QChars.
TEST(Entities, Decode)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"a &amp; b", "a & b"},
        {"&foo; &lt", "&foo; &lt"},
        {"&#65;&#x42;", "AB"},
        {"&&amp;", "&&"},
        {"x&eacute;y", "xéy"},
        {"&trade;", "™"},
        {"&#8364;", "€"},
        {"&#x1F600;", "😀"},
        {"&#-5; &#x110000;", "&#-5; &#x110000;"}, // numbers that are no character stay
        {"&amp", "&amp"},
        {";&;", ";&;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeEntities(S(c.in)), S(c.out)) << c.in;
}

TEST(Entities, Encode)
{
    // The flag chooses numbers over names: é becomes &eacute; or &#233;. The apostrophe is left
    // alone in both forms.
    EXPECT_EQ(EncodeEntities(S("<\"é'"), false), S("&lt;&quot;&eacute;'"));
    EXPECT_EQ(EncodeEntities(S("<\"é'"), true), S("&#60;&#34;&#233;'"));
    EXPECT_EQ(EncodeEntities(S("a&b ™") + kNbsp, false), S("a&amp;b &trade;&nbsp;"));
    // Not every character beyond ASCII is encoded: the trade mark sign above gets its name, but
    // the euro sign is written as itself.
    EXPECT_EQ(EncodeEntities(S("€"), false), S("€"));
}

// A two-byte sequence is worked out as lead bits times 64 plus the low six bits of the next byte:
// C3 A9 gives 3 * 64 + 41 = 233. C5 81 gives 321, which does not fit in Latin-1 and becomes the
// replacement. A lone C3 at the end gives 3 * 64 = 0xC0, and 80 41 gives 0 * 64 + 1. A complete
// longer sequence becomes a single replacement.
TEST(Utf8ToLatin1, LeadByteTable)
{
    const QChar r(u'?');
    const struct {
        QByteArray in;
        QString out;
    } cases[] = {
        {QByteArray("abc"), S("abc")},
        {QByteArray("\xC3\xA9"), QString(QChar(233))},
        {QByteArray("\xE2\x82\xAC"), S("?")},
        {QByteArray("\xC3"), QString(QChar(0xC0))},
        {QByteArray("x\xC5\x81y"), S("x?y")},
        {QByteArray("\xF0\x9F\x98\x80z"), S("?z")},
        {QByteArray("a\xE2\x82"), S("a")},         // longer sequence cut off: the text ends
        {QByteArray("\xC2\xA0"), QString(kNbsp)},
        {QByteArray("\x80\x41"), QString(QChar(0x01))}, // continuation bytes are not checked
    };
    for (const auto &c : cases)
        EXPECT_EQ(Utf8ToLatin1(c.in, r), c.out) << c.in.toHex().constData();
}

TEST(Whitespace, Routines)
{
    // Blanks and line breaks at the ends go, and a run inside becomes one space.
    EXPECT_EQ(NormalizeWhitespace(S("\ta\r\n\r\nb ")), S("a b"));
    EXPECT_EQ(NormalizeWhitespace(S("  ")), QString());
    // Only spaces are trimmed here, so trimming from the right stops at the tab. The two blank
    // routines below take tabs as well and change the text in place.
    EXPECT_EQ(TrimSpaces(S("  a b\t ")), S("a b\t"));
    QString t = S(" \t a \t");
    TrimLeadingBlanks(t);
    EXPECT_EQ(t, S("a \t"));
    TrimTrailingBlanks(t);
    EXPECT_EQ(t, S("a"));
    // The mixed run " \t " comes out as one space, the run of two tabs as one tab.
    EXPECT_EQ(CollapseBlankRuns(S("a \t b\t\tc")), S("a b\tc"));
    t = S("a   b c");
    SpacePairsToNbsp(t);
    // Spaces are taken two at a time: of three, the first two become no-break spaces and the odd
    // one stays, as does a single space.
    EXPECT_EQ(t, S("a") + kNbsp + kNbsp + S(" b c"));
    t = S("a\tb");
    ReplaceTabs(t, u'.', 3);
    EXPECT_EQ(t, S("a...b"));
    // The assignment yields t itself, so the routine works on the fresh text. A count of zero
    // leaves the tab in place and does not delete it.
    ReplaceTabs(t = S("\t"), u'.', 0);
    EXPECT_EQ(t, S("\t"));
    EXPECT_EQ(SpaceString(3), S("   "));
    EXPECT_EQ(SpaceString(0), QString());
    // Start and result are 1-based. The answer is -1 both when only spaces follow and when the
    // start lies beyond the text.
    EXPECT_EQ(SkipSpacesFrom(S("  ab"), 1), 3);
    EXPECT_EQ(SkipSpacesFrom(S("ab  "), 3), -1);
    EXPECT_EQ(SkipSpacesFrom(S("ab"), 5), -1);
}

// Class 0 is blanks, 1 is punctuation and 2 is the rest. The no-break space falls in class 2 with
// the letters, so it does not separate words as a space would.
TEST(Characters, Classes)
{
    EXPECT_TRUE(IsQuoteChar(u'\''));
    EXPECT_TRUE(IsQuoteChar(u'"'));
    EXPECT_FALSE(IsQuoteChar(u'`'));
    for (QChar c : S("()[]\",;.:-_!?#"))
        EXPECT_EQ(CharClass(c), 1) << int(c.unicode());
    EXPECT_EQ(CharClass(u' '), 0);
    EXPECT_EQ(CharClass(u'\t'), 0);
    EXPECT_EQ(CharClass(kNbsp), 2);
    EXPECT_EQ(CharClass(u'a'), 2);
    EXPECT_EQ(CharToStr(u'x'), S("x"));
}

// Positions count from 1, and a failed search overwrites pos with -1, so an earlier hit does not
// survive it.
TEST(Searching, OneBasedPositions)
{
    int pos = 0;
    EXPECT_TRUE(FindCharForward(S("abcabc"), u'c', 4, pos));
    EXPECT_EQ(pos, 6);
    EXPECT_FALSE(FindCharForward(S("abc"), u'z', 1, pos));
    EXPECT_EQ(pos, -1);
    // The numbers are the lower and upper ends of the range searched: 2 to 6 finds the "a" at 4,
    // while 2 to 3 holds only "b" and "c", and the "a" at 1 is out of reach.
    EXPECT_TRUE(FindCharBackward(S("abcabc"), u'a', 2, 6, pos));
    EXPECT_EQ(pos, 4);
    EXPECT_FALSE(FindCharBackward(S("abcabc"), u'a', 2, 3, pos));
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(LastPos(S("abab"), S("ab")), 3);
    EXPECT_EQ(LastPos(S("ab"), S("abc")), -1);
    EXPECT_EQ(LastPos(S("ab"), S("x")), -1);
    // From 2 the next match begins at 3; from 4 only "b" is left.
    EXPECT_TRUE(PosFrom(S("abab"), S("ab"), 2, pos));
    EXPECT_EQ(pos, 3);
    EXPECT_FALSE(PosFrom(S("abab"), S("ab"), 4, pos));
    EXPECT_EQ(pos, -1);
    // The flag gives the direction: true finds x at 3 from the front, false finds y at 4 from the
    // back.
    EXPECT_EQ(FindFirstCharNotIn(S("  xy "), S(" "), true), 3);
    EXPECT_EQ(FindFirstCharNotIn(S("  xy "), S(" "), false), 4);
    EXPECT_EQ(FindFirstCharNotIn(S("   "), S(" "), true), -1);
    // The arguments are first and last position, both included, not a start and a length. A first
    // position after the last gives an empty text.
    EXPECT_EQ(CopyRange(S("abcdef"), 2, 4), S("bcd"));
    EXPECT_EQ(CopyRange(S("abc"), 3, 2), QString());
    EXPECT_EQ(TextBetweenChars(S("rgb(1,2,3)"), u'(', u')'), S("1,2,3"));
    EXPECT_EQ(TextBetweenChars(S("f()"), u'(', u')'), QString());
    // A closing character ahead of the opening one gives nothing, although "(b)" follows later. An
    // empty result therefore means either no pair or an empty pair, as with "f()".
    EXPECT_EQ(TextBetweenChars(S(")a(b)"), u'(', u')'), QString());
    EXPECT_EQ(TextBetweenChars(S("ab)"), u'(', u')'), QString());
}

TEST(Editing, Routines)
{
    QString t = S("xabc");
    DeleteFirstChar(t);
    EXPECT_EQ(t, S("abc"));
    // Deleting goes on until no match is left: one pass over "aabbab" would leave a new "ab",
    // which has to go too.
    t = S("aabbab");
    DeleteAll(t, S("ab"));
    EXPECT_EQ(t, QString());
    t = S("aaa");
    ReplaceAll(t, S("a"), S("aa")); // goes on after the inserted text
    EXPECT_EQ(t, S("aaaaaa"));
    t = S("x-y-z");
    ReplaceAll(t, S("-"), QString());
    EXPECT_EQ(t, S("xyz"));
    EXPECT_EQ(ZeroPad(S("42"), 5), S("00042"));
    // The number is a minimum width; a longer text is not cut.
    EXPECT_EQ(ZeroPad(S("123456"), 3), S("123456"));
    t.clear();
    AppendSemicolonList(t, S("a"));
    AppendSemicolonList(t, S("b"));
    EXPECT_EQ(t, S("a;b"));
}

TEST(Numbers, HexAndIntegers)
{
    // Blanks around the digits are ignored and reading stops at the first character that is no hex
    // digit: "1Ag" gives 0x1A = 26. With no digit at all the result is 0, not an error.
    EXPECT_EQ(HexToInt(S(" ff ")), 255);
    EXPECT_EQ(HexToInt(S("1Ag")), 26);
    EXPECT_EQ(HexToInt(S("zz")), 0);
    EXPECT_EQ(HexToInt(S("12345")), 0x2345); // 16 bits
    EXPECT_EQ(ByteToHex(0x0A), S("0a"));
    EXPECT_EQ(ByteToHex(0xFF), S("ff"));

    // The hex prefixes are $, x and 0x in either case, after an optional sign. Leading blanks are
    // accepted, trailing ones are not. $FFFFFFFF fills all 32 bits and reads as -1, while the
    // decimal 2147483648 is out of range and fails. A sign or prefix without digits fails too.
    const struct {
        const char *text;
        bool ok;
        int32_t value;
    } ints[] = {
        {"12", true, 12},         {"  -7", true, -7},       {"+3", true, 3},
        {"x1f", true, 31},        {"$FF", true, 255},       {"0X10", true, 16},
        {"-$10", true, -16},      {"$FFFFFFFF", true, -1},  {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0}, {"12 ", false, 0},
        {"", false, 0},           {"-", false, 0},          {"1e3", false, 0},
        {"50%", false, 0},        {"0x", false, 0},
    };
    for (const auto &c : ints) {
        int32_t v = 0;
        EXPECT_EQ(TryStrToIntValue(S(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }

    // A successful call removes the number and its comma from the text. The blank left before the
    // 5 does not disturb the next call.
    QString t = S("12, 5");
    int32_t v = -1;
    EXPECT_TRUE(TakeIntegerToken(t, v));
    EXPECT_EQ(v, 12);
    EXPECT_EQ(t, S(" 5"));
    EXPECT_TRUE(TakeIntegerToken(t, v));
    EXPECT_EQ(v, 5);
    EXPECT_EQ(t, QString());
    // On failure the value is set to 0 and the text stays untouched, so a loop that ignored the
    // answer would not get any further.
    t = S(",5");
    EXPECT_FALSE(TakeIntegerToken(t, v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(t, S(",5"));
    t = S("a,1");
    EXPECT_FALSE(TakeIntegerToken(t, v));
    EXPECT_EQ(t, S("a,1"));
}

TEST(Lists, SplitAndLines)
{
    // A trailing separator gives a last empty piece, but an empty text gives no pieces at all.
    EXPECT_EQ(SplitAndTrim(S(" p , h1 ,"), u','), (QStringList{"p", "h1", ""}));
    EXPECT_TRUE(SplitAndTrim(QString(), u',').isEmpty());
    EXPECT_EQ(SplitAndTrim(S("a"), u','), QStringList{"a"});

    // Only the pair CR LF ends a line. An empty line in the middle counts, the final CR LF adds
    // none, and a lone CR or LF is ordinary text.
    auto lines = CrLfTextToStrings(S("a\r\n\r\nb\r\n"));
    ASSERT_EQ(lines->Count(), 3);
    EXPECT_EQ(lines->Strings(0), S("a"));
    EXPECT_EQ(lines->Strings(1), QString());
    EXPECT_EQ(lines->Strings(2), S("b"));
    lines = CrLfTextToStrings(S("x\ry\nz"));
    ASSERT_EQ(lines->Count(), 1);
    EXPECT_EQ(lines->Strings(0), S("x\ry\nz"));
    EXPECT_EQ(CrLfTextToStrings(QString())->Count(), 0);

    TStringList list;
    list.Add(S("a"));
    list.Add(S("b"));
    // The last line gets its CR LF too, and reading the text back does not turn that into an extra
    // line.
    EXPECT_EQ(StringsToCrLfText(list), S("a\r\nb\r\n"));
}

// The address must stand in double quotes and the parenthesis must be closed; anything else gives
// an empty text. The case of url does not matter, and blanks are trimmed outside and inside the
// quotes but kept within the name.
TEST(Css, ExtractUrl)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"url( \"a.png\" )", "a.png"},
        {"  URL(\" b c.gif \")", "b c.gif"},
        {"url(a.png)", ""},
        {"url('a.png')", ""},
        {"url()", ""},
        {"uri(\"a\")", ""},
        {"url(\"a\"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractCssUrl(S(c.in)), S(c.out)) << c.in;
}

TEST(RingBuffer, KeepsTheNewestCharacters)
{
    TzpStringRingBuffer ring(3);
    EXPECT_EQ(ring.GetText(), QString());
    for (QChar c : S("ab"))
        ring.Add(c);
    EXPECT_EQ(ring.GetText(), S("ab"));
    // Five characters have gone into a ring of three, so "a" and "b" are overwritten and the rest
    // comes out oldest first.
    for (QChar c : S("cde"))
        ring.Add(c);
    EXPECT_EQ(ring.GetText(), S("cde"));

    TzpStringRingBuffer big(1000); // clamped to the buffer's 255
    for (int i = 0; i < 300; ++i)
        big.Add(QChar(u'a' + i % 26));
    EXPECT_EQ(big.GetText().size(), 255);
}

TEST(TokenParser, WalksTokens)
{
    // Leading and doubled separators give no empty tokens. At the end NextToken returns false and
    // clears the token, and asking again is harmless.
    TzpTokenParser parser(S("  2px  dotted blue "));
    QString token;
    QStringList tokens;
    while (parser.NextToken(u' ', token))
        tokens << token;
    EXPECT_EQ(tokens, (QStringList{"2px", "dotted", "blue"}));
    EXPECT_FALSE(parser.NextToken(u' ', token));
    EXPECT_TRUE(token.isEmpty());
}
