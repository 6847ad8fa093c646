// Text cleanup and HTML operations of TStringutils.
#include "core/Stringutils.h"

#include "tests/core/QtPrint.h"

#include <gtest/gtest.h>

namespace {
// Fixes the results of the text and HTML functions of TStringutils by pairs of input and expected
// output. Most tests walk a table of cases and name the input when one fails. The inputs lean
// towards broken markup, such as stray angle brackets, unclosed elements and malformed references,
// where text has to survive unchanged. Helper q reads the literals as UTF-8, which the accented
// and symbol characters need.
QString q(const char *s) { return QString::fromUtf8(s); }
} // namespace

TEST(StringutilsText, CleanupOperations)
{
    TStringutils su;
    EXPECT_EQ(su.StripSpaces(q("a  b     c d")), q("a b c d"));
    // Runs of blanks shrink to one, but a tab is no blank here: it stays, and the two blanks
    // behind it become one.
    EXPECT_EQ(su.StripSpaces(q("a \t  b")), q("a \t b"));
    EXPECT_EQ(su.StripSpaces(QString()), QString());
    // A CR LF pair gives one blank and not two, and the lone CR at the end leaves nothing behind.
    EXPECT_EQ(TStringutils::LineBreaksToSpaces(q("a\r\nb\nc\r")), q("a b c"));
    EXPECT_EQ(su.RemoveLineBreaks(q("a\r\nb")), q("a b"));
    // The CR LF pair becomes a break tag, while a lone LF is left as it is.
    EXPECT_EQ(TStringutils::LineBreaksToHtml(q("a\r\nb\nc")), q("a<br>b\nc"));
    // Outer blanks go, and so do both kinds of quote, the apostrophe inside the word included.
    EXPECT_EQ(TStringutils::StripQuotes(q("  \"it's\"  ")), q("its"));
}

TEST(StringutilsText, ReduceToWordsWithAndWithoutSentenceMarks)
{
    TStringutils su;
    const QString text = q("Hello, world! It's 3.5 now.");
    // Marks turn into blanks and runs of blanks into one, but the result is not trimmed, so the
    // final point leaves a blank at the end.
    EXPECT_EQ(su.ReduceToWords(text, false), q("Hello world It s 3 5 now "));
    // With sentence marks kept, the points stay, also the one in 3.5, and the exclamation mark
    // becomes a caret. The comma and the apostrophe still turn into blanks.
    EXPECT_EQ(su.ReduceToWords(text, true), q("Hello world^ It s 3.5 now."));
}

TEST(StringutilsText, PosFromCountsFromOneAndGivesStartMinusOneWhenMissing)
{
    // Positions count from the beginning of the whole text and not from start: c from 4 in abcabc
    // gives 6. A miss gives start - 1, which is 2 for start 3, so a caller must compare the result
    // with start and not with zero. An empty search text counts as missing.
    struct Case {
        const char *find, *text;
        int start, expected;
    } cases[] = {
        {"x", "abc", 3, 2},    // not found: start - 1
        {"z", "abc", 1, 0},
        {"B", "abc", 1, 2},    // without regard to case
        {"c", "abcabc", 4, 6},
        {"a", "abcabc", 2, 4},
        {"", "abc", 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TStringutils::PosFrom(q(c.find), q(c.text), c.start), c.expected) << c.find << " in " << c.text;
}

TEST(StringutilsText, ColorToHtmlWritesRedGreenBlueInCapitals)
{
    // The number holds blue in its high byte and red in its low byte: in 0x00FF8000 red is 00,
    // green 80 and blue FF, so the bytes are written in reverse.
    EXPECT_EQ(TStringutils::ColorToHtml(0x00FF8000), q("#0080FF"));
    EXPECT_EQ(TStringutils::ColorToHtml(0x0000000A), q("#0A0000"));
    EXPECT_EQ(TStringutils::ColorToHtml(0x00ABCDEF), q("#EFCDAB"));
}

TEST(StringutilsText, ExtractSentencesFindsRunsOfThreeOrMoreWords)
{
    TStringutils su;
    const TStringList none = su.ExtractSentences(q("No sentence here"));
    // Without a sentence the list holds one empty text, so its count is 1 and does not tell that
    // nothing was found.
    EXPECT_EQ(none.ToQStringList(), QStringList{QString()});

    const TStringList found = su.ExtractSentences(q("Short. This is one sentence. And here is another (one)! x y"));
    // The single word at the front and the two words at the end are too short, while the brackets
    // stay part of their sentence.
    EXPECT_EQ(found.ToQStringList(), (QStringList{q("This is one sentence."), q("And here is another (one)!")}));

    // At most 1001 entries however long the text.
    QString many;
    for (int i = 0; i < 1100; ++i)
        many += q("one two three. ");
    EXPECT_EQ(su.ExtractSentences(many).Count(), 1001);
    // The shared expression is still usable afterwards.
    EXPECT_EQ(su.StripSpaces(q("a  b")), q("a b"));
}

TEST(StringutilsHtml, StripHtmlTagsKeepsTextBetweenTags)
{
    TStringutils su;
    // Pieces between tags are joined by a blank, so two paragraphs do not run into one word. The
    // text after the last tag is joined without one, which is why a full stop can follow an end
    // tag directly and why b and d come out as bd.
    struct Case {
        const char *html, *expected;
    } cases[] = {
        {"a<b>b</b> c", "a b c"},
        {"<p>x &amp; y</p>", "x & y"},
        {"<p>one</p><p>two</p>", "one two"},
        {"plain text", "plain text"},
        {"<div class=\"x\">  lots   of  space </div>", "lots of space"},
        {"a>b<c>d", "a>bd"}, // a stray ">" is text, and the text after it appears once
        {"I <3 feeds", "I <3 feeds"}, // a "<" that opens no tag is text, written once
        {"x < y and y > z", "x < y and y > z"},
        {"Caf&#233; cr&#xE8;me &amp;amp;", "Café crème &amp;"}, // references survive, decoded once
        {"&lt;b&gt;shown&lt;/b&gt;", "<b>shown</b>"},         // escaped markup stays visible
        {"<a title=\"1 > 0\">link</a> text", "link text"},   // ">" inside a quoted value
        {"<!-- <p>gone</p> -->kept", "kept"},
        {"a <b unclosed", "a <b unclosed"},                     // a tag that never ends is text
        {"<p>\n  one\n</p>\n<p>two</p>", "one two"},
        {"Text in <i>CDATA</i>.", "Text in CDATA."},            // the last piece follows as it stands
        {"<b>I</b> <3 feeds", "I <3 feeds"},
    };
    // References have to be decoded after the tags are removed. Decoded first, an escaped bold tag
    // would look like a real one and disappear from the text.
    for (const Case &c : cases)
        EXPECT_EQ(su.StripHtmlTags(q(c.html)), q(c.expected)) << c.html;
}

TEST(StringutilsHtml, StripHtmlTagsAndScriptsLeavesOutScriptAndStyleContent)
{
    TStringutils su;
    // The element name must match as a whole and in either case, and its end tag may have a blank
    // before the closing bracket. The comparison a > b inside the script is content and ends
    // nothing.
    struct Case {
        const char *html, *expected;
    } cases[] = {
        {"<script>location.href='http://x.test/'</script>Safe title", "Safe title"},
        {"Before <SCRIPT type=\"text/javascript\">if (a > b) go();</Script > after", "Before after"},
        {"<style>p { color: red }</style><p>Styled</p>", "Styled"},
        {"a <script src=\"x.js\"/> b", "a b"},                 // written empty: nothing to leave out
        {"<scripts>kept</scripts>", "kept"},                    // another element
        {"head <script>never closed", "head"},                  // the rest is the script's
        {"&lt;script&gt;shown&lt;/script&gt;", "<script>shown</script>"}, // escaped: text
        {"x < y <b>bold</b>", "x < y bold"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(su.StripHtmlTagsAndScripts(q(c.html)), q(c.expected)) << c.html;
    // The plain stripping keeps script text, as before.
    EXPECT_EQ(su.StripHtmlTags(q("<p><script>x()</script></p>Hi")), q("x() Hi"));
}

TEST(StringutilsHtml, HtmlDecodeReplacesReferencesAndKeepsEverythingElse)
{
    TStringutils su;
    // A replaced reference is not scanned again, so an escaped ampersand followed by lt; yields
    // the text of a reference and no bracket. Zero, a lone surrogate and a number beyond the
    // Unicode range name no character and stay as written, as do references without digits.
    struct Case {
        const char *text, *expected;
    } cases[] = {
        {"&copy; 2007", "© 2007"},
        {"no entity", "no entity"},
        {"&amp;lt;", "&lt;"}, // one pass: decoded once
        {"Tom & Jerry; and", "Tom & Jerry; and"},
        {"&unknown; stays", "&unknown; stays"},
        {"&LT;x&#8230;&hellip;", "<x……"},
        {"&quot;a&apos;&#146;&nbsp;b", "\"a'’ b"}, // 146 is read as Windows-1252, as browsers do
        {"&lsaquo;&rsaquo;&#8249;&#8250;&#60;&#62;&#38;&#34;&#39;", "‹›‹›<>&\"'"},
        {"&#8216;&#8217;&#8220;&#8221;", "‘’“”"},
        {"Caf&#233; cr&#xe8;me &#X1F600;", "Café crème 😀"},
        {"&eacute;&Eacute;&mdash;&euro;", "éÉ—€"},
        {"&#0; &#xD800; &#99999999; &#; &#x; &# 65;", "&#0; &#xD800; &#99999999; &#; &#x; &# 65;"},
        {"a & b", "a & b"},
        {"&&amp;;", "&&;"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(su.HtmlDecode(q(c.text)), q(c.expected)) << c.text;
}

TEST(StringutilsHtml, HtmlEncodeAndIsHtml)
{
    // Blanks are encoded as well, as non-breaking ones, so the result does not wrap at them.
    EXPECT_EQ(TStringutils::HtmlEncode(q("a <b>")), q("a&nbsp;&lt;b&gt;"));
    EXPECT_EQ(TStringutils::HtmlEncode(q("\"x'&")), q("&quot;x&apos;&amp;"));
    // The ampersand of an existing reference is encoded again. Text must therefore pass through
    // here just once, or the reader sees the references themselves.
    EXPECT_EQ(TStringutils::HtmlEncode(q("&lt;")), q("&amp;lt;"));

    EXPECT_FALSE(TStringutils::IsHtml(q("<?xml version='1.0'?><rss><br/>")));
    EXPECT_TRUE(TStringutils::IsHtml(q("Hello<BR>world")));
    EXPECT_TRUE(TStringutils::IsHtml(q("<HTML><p>x")));
    EXPECT_TRUE(TStringutils::IsHtml(q("<Body>")));
    // A paragraph tag alone does not make a text HTML; the positive cases above have a line break,
    // html or body tag.
    EXPECT_FALSE(TStringutils::IsHtml(q("plain <p>text</p>")));
}

TEST(StringutilsHtml, RemoveElementUsesTheTagTable)
{
    TStringutils su;
    // For an element with an end tag everything from its start tag to the end tag goes, and this
    // repeats for each occurrence. For img, where HasEndTag is false, the tag alone goes and the
    // text behind it stays.
    struct Case {
        const char *name, *html, *expected;
    } cases[] = {
        {"script", "a<Script>x</SCRIPT>b", "ab"},
        {"img", "a<img src=a.gif>b<IMG src=c>d", "abd"},   // no end tag: the start tag alone
        {"script", "a<script>x", "a<script>x"},            // unclosed: stays, and the call returns
        {"--", "a<!-- c -->b<!--d-->e", "abe"},
        {"p", "<p>a</p><P>b</p>c", "c"},
        {"b", "x<br>y</b>z", "xz"},                        // "<b" also starts "<br"
        {"script", "a<script>1</script>b<script>2</script>c", "abc"},
        {"style", "no element", "no element"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(su.RemoveElement(q(c.name), q(c.html)), q(c.expected)) << c.name << ": " << c.html;

    EXPECT_EQ(su.RemoveElements({q("script"), q("style")}, q("<style>s</style>a<script>x</script>")), q("a"));
    // The named elements have to go before the tags are stripped. In the other order the script
    // tags would vanish first and leave drop() in the text.
    EXPECT_EQ(su.StripHtml(q("<p>keep <script>drop()</script>this</p>"), {q("script")}), q("keep this"));
}

TEST(StringutilsHtml, HasEndTagFollowsTheTable)
{
    TStringutils su;
    for (const char *name : {"a", "P", "h6", "TBODY", "var", "link", "meta", "hr"})
        EXPECT_TRUE(su.HasEndTag(q(name))) << name;
    // A name the table does not know, such as h7 or the empty one, gives false just as br does, so
    // false does not mean that the element exists.
    for (const char *name : {"br", "IMG", "input", "!doctype", "h7", "blink", ""})
        EXPECT_FALSE(su.HasEndTag(q(name))) << name;
}

TEST(StringutilsHtml, GetElementContents)
{
    TStringutils su;
    EXPECT_EQ(su.GetElementContents(q("p"), q("<p class=x>a</p> <P>b</P>")).ToQStringList(), (QStringList{"a", "b"}));
    // When the element does not occur, the whole text comes back as the one entry, while an
    // unclosed element, as in the next check, gives one empty entry.
    EXPECT_EQ(su.GetElementContents(q("title"), q("no tags")).ToQStringList(), QStringList{q("no tags")});
    EXPECT_EQ(su.GetElementContents(q("p"), q("<p>a")).ToQStringList(), QStringList{QString()});
    // Content runs to the nearest end tag, so the unclosed second cell takes in the start tag of
    // the third, and two entries result and not three.
    EXPECT_EQ(su.GetElementContents(q("td"), q("<td>1</td><td>2<td>3</td>")).ToQStringList(),
              (QStringList{"1", "2<td>3"}));
}

TEST(StringutilsHtml, CDataSections)
{
    // Removing a section takes its content along, in either case of the marker, and a section that
    // never closes is left untouched.
    EXPECT_EQ(TStringutils::RemoveCDataSections(q("a<![CDATA[x]]>b<![cdata[y]]>c")), q("abc"));
    EXPECT_EQ(TStringutils::RemoveCDataSections(q("a<![CDATA[x")), q("a<![CDATA[x"));
    // This function drops the markers and keeps the content. Each marker leaves a blank, so a and
    // b do not merge in the next check, and blanks at the outer ends are trimmed.
    EXPECT_EQ(TStringutils::StripCDataMarkers(q(" <![CDATA[x]]> ")), q("x"));
    EXPECT_EQ(TStringutils::StripCDataMarkers(q("<![cdata[a]]>b")), q("a b"));
}
