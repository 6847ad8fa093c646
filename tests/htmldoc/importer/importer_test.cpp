// The importer of foreign HTML: nesting repairs, paragraphs and rows where they are missing,
// font tags turned into spans, tags outside the vocabulary, and nothing that runs script.
#include "htmldoc/zpHtmlImporter.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// Decodes the literal as UTF-8 up to its terminating zero; a null pointer would give a null
// QString.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Answers the importer's question about tags outside its vocabulary and notes the names asked.
struct CustomTagJudge {
    // False by default, so attaching a judge changes nothing in the output until a test sets this.
    bool Answer = false;
    // Gets one entry per question, not per distinct name, and keeps growing across imports until a
    // test clears it.
    QStringList Asked;
    // The verdict goes back through the reference parameter, and the name is noted before it, so
    // refused tags are listed as well.
    void OnSupportedCustomTag(void *, const TzpMarkupTag &tag, bool &supported)
    {
        Asked << tag.GetTagName();
        supported = Answer;
    }
};

// Builds a new importer for each call, so no case can depend on the one before it; reuse of one
// importer has its own test, EveryImportStartsClean. The judge stays the caller's and must live
// until the call returns, because the event is bound to its address.
QString import(const char *html, bool ensureParagraph = false, CustomTagJudge *judge = nullptr)
{
    TzpHtmlImporter importer;
    // With no judge the event stays unset, which is a case of its own: the importer then has
    // nobody to ask about an unknown tag.
    if (judge)
        importer.OnSupportedCustomTag =
            TSupportedCustomTagEvent::Of<&CustomTagJudge::OnSupportedCustomTag>(judge);
    return importer.Import(S(html), ensureParagraph);
}

// One row of a table-driven test. The flag asks for at least one paragraph in the result: empty
// input gives an empty paragraph with it and an empty string without it.
struct ImportCase {
    const char *input;
    bool ensureParagraph;
    const char *expected;
};

// Takes a half-open range, end excluded. The check is an EXPECT, so one failing row does not hide
// the later ones, and the message names the input because the rows of a table all fail at the same
// source line.
void expectImports(const ImportCase *begin, const ImportCase *end)
{
    for (const ImportCase *c = begin; c != end; ++c)
        EXPECT_EQ(import(c->input, c->ensureParagraph), S(c->expected))
            << "input: " << c->input << (c->ensureParagraph ? " (paragraph)" : "");
}

} // namespace

TEST(HtmlImporter, RepairsNestingAndAddsMissingBlocks)
{
    // Bare text is treated by its place: directly in a body it gets a paragraph, in a fragment
    // without a body it stays bare, as the "b" after the div does. Closing tags without an open
    // partner vanish, and so does a tag cut off by the end of the input. Names come out in lower
    // case and attribute values in double quotes. The flag in the second column adds a paragraph
    // only where the result has none: a lone head gains one after it, while a fragment that
    // already has a paragraph comes back unchanged.
    const ImportCase cases[] = {
        // Text before the first tag of a fragment stays; an inline tag opens a paragraph.
        {"Hello <b>World", false, "Hello <p><b>World</b></p>"},
        {"<body>Hi<br>there</body>", false, "<body><p>Hi<br />there</p></body>"},
        {"<body></body>", false, "<body><p></p></body>"},
        {"", true, "<p></p>"},
        {"", false, ""},
        {"<p>a<p>b", false, "<p>a</p><p>b</p>"},
        {"<ul><li>a<li>b</ul>", false, "<ul><li>a</li><li>b</li></ul>"},
        {"<table><td>x</td></table>", false, "<table><tr><td>x</td></tr></table>"},
        {"<table>junk<tr>more<td>x</td></tr></table>", false, "<table><tr><td>x</td></tr></table>"},
        // Only cells of the same name close each other.
        {"<tr><th>a<td>b", false, "<tr><th>a<td>b</td></th></tr>"},
        {"<tr><td>a<td>b</tr>", false, "<tr><td>a</td><td>b</td></tr>"},
        {"<html><p>a</p></html>", false, "<html><body><p>a</p></body></html>"},
        {"</b>", false, ""},
        {"<p>a</div>", false, "<p>a</p>"},
        {"<p>a<b", false, "<p>a</p>"},
        // Opening a block closes the inline tags; closing one closes what it holds.
        {"<b>a<p>b</p>", false, "<p><b>a</b></p><p>b</p>"},
        {"<div><p><i>a</div>b", false, "<div><p><i>a</i></p></div>b"},
        {"<P CLASS=x>a</P>", false, "<p class=\"x\">a</p>"},
        {"<p>a<br/>b<img src=x.png></img></p>", false,
         "<p>a<br />b<img src=\"x.png\" /><img /></p>"},
        // The head: its tags go through, an opening body closes it, whitespace makes no block.
        {"<html><head><title>T</title><meta charset=utf-8></head><body><p>x</p></body></html>",
         false,
         "<html><head><title>T</title><meta charset=\"utf-8\"></head><body><p>x</p></body>"
         "</html>"},
        {"<head><title>T</title><body>x", false,
         "<head><title>T</title></head><body><p>x</p></body>"},
        {"<body>\n<p>x</p>\n</body>", false, "<body>\n<p>x</p>\n</body>"},
        {"<body><meta name=a content=b><p>x</p></body>", false, "<body><p>x</p></body>"},
        {"<head></head>", true, "<head></head><p></p>"},
        {"<head>", true, "<head></head><p></p>"},
        {"<p>x</p>", true, "<p>x</p>"},
    };
    // The bounds come from the array itself, so a row added to the table is run without further
    // change.
    expectImports(std::begin(cases), std::end(cases));
}

TEST(HtmlImporter, CommentsStayOnlyInsideBlocks)
{
    // Being inside a table is not enough: the comment directly under the table goes, the one
    // inside the row stays. In the last row the two shortest forms end at once and are dropped,
    // while the empty but complete comment with four dashes is kept.
    const ImportCase cases[] = {
        {"<p>a<!-- c -->b</p>", false, "<p>a<!-- c -->b</p>"},
        {"<p>a</p><!-- c --><p>b</p>", false, "<p>a</p><p>b</p>"},
        {"<table><!-- c --><tr><!-- d --><td>x</td></tr></table>", false,
         "<table><tr><!-- d --><td>x</td></tr></table>"},
        {"<!DOCTYPE html><p>x</p>", false, "<p>x</p>"},
        // A comment the parser would end at an inner ">" carries nothing worth the risk.
        {"<p>a<!-- x > y -->b</p>", false, "<p>ab</p>"},
        {"<p>a<!-- x -- y -->b</p>", false, "<p>a<!-- x -- y -->b</p>"},
        {"<p>a<!-->b<!--->c<!---->d</p>", false, "<p>abc<!---->d</p>"},
    };
    expectImports(std::begin(cases), std::end(cases));
}

TEST(HtmlImporter, FontTagsBecomeStyledSpans)
{
    // Face and color are carried over as they stand, while size goes through a table: 3 becomes
    // 16px.
    EXPECT_EQ(import("<p><font face=Arial size=3 color=red>x</font></p>"),
              S("<p><span style=\"font-family:Arial;font-size:16px;color:red\">x</span></p>"));
    // A color that cannot be read gives no declaration, and with no declaration left the span is
    // written without a style attribute.
    EXPECT_EQ(import("<p><font color=nonsense>x</font></p>"), S("<p><span>x</span></p>"));
    // A style already on the tag comes first and the converted attributes follow after a
    // semicolon. The single quotes round the font name survive because the output puts the value
    // in double quotes.
    EXPECT_EQ(import("<p><font style=\"color:blue\" face=\"'Times New Roman', serif\">x</font>"),
              S("<p><span style=\"color:blue;font-family:'Times New Roman', serif\">x</span></p>"));
    // A self-closed font tag opens nothing, so the closing tag after it finds no partner and both
    // disappear.
    EXPECT_EQ(import("<p><font/>x</font></p>"), S("<p>x</p>"));
    // Overlapping tags: the closing font tag first closes the bold tag opened inside it, so "c"
    // ends up outside both. The closing bold tag that comes later has nothing left to close and is
    // dropped.
    EXPECT_EQ(import("<font size=2>a<b>b</font>c</b>"),
              S("<p><span style=\"font-size:10pt\">a<b>b</b></span>c</p>"));

    // Numbers outside 1 to 7 are pulled to the nearest end: 0 and -1 give 10px like 1, and 12
    // gives 36pt like 7. A plus sign is no step from a base size, so +1 equals 1. Text that is not
    // a number, such as "large" or "12px", passes through unchanged. The units differ from row to
    // row and are compared as text.
    const struct {
        const char *size;
        const char *css;
    } sizes[] = {{"1", "10px"},   {"2", "10pt"}, {"3", "16px"},  {"4", "0.19in"},
                 {"5", "18pt"},   {"6", "24pt"}, {"7", "36pt"},  {"+1", "10px"},
                 {"-1", "10px"},  {"0", "10px"}, {"12", "36pt"}, {"large", "large"},
                 {"12px", "12px"}};
    // The temporary std::string lives until the end of the whole expression, so the pointer from
    // c_str() stays valid during the import.
    for (const auto &s : sizes)
        EXPECT_EQ(import((std::string("<p><font size=\"") + s.size + "\">x</font></p>").c_str()),
                  QStringLiteral("<p><span style=\"font-size:%1\">x</span></p>")
                      .arg(QLatin1String(s.css)))
            << "size " << s.size;
}

TEST(HtmlImporter, TagsOutsideTheVocabularyNeedTheOwnersWord)
{
    // Dropping an unknown tag removes just the tag; the text between its two ends stays in the
    // paragraph.
    EXPECT_EQ(import("<p>x<blink>y</blink></p>"), S("<p>xy</p>"));

    CustomTagJudge judge;
    EXPECT_EQ(import("<p>x<blink>y</blink></p>", false, &judge), S("<p>xy</p>"));
    // The closing tag is asked about separately from the opening one, hence two entries for one
    // element.
    EXPECT_EQ(judge.Asked, QStringList({"blink", "blink"}));

    judge.Answer = true;
    // An approved tag is still normalised: its name and attribute name go to lower case, and the
    // value gets quotes.
    EXPECT_EQ(import("<p>x<Blink Id=b>y</blink></p>", false, &judge),
              S("<p>x<blink id=\"b\">y</blink></p>"));
    // Known tags are never asked about.
    judge.Asked.clear();
    import("<html><head><title>t</title></head><body><p><b>x</b><br><font>y</font></p></body>"
           "</html>",
           false, &judge);
    // Font counts as known here although it never reaches the output under that name.
    EXPECT_TRUE(judge.Asked.isEmpty()) << judge.Asked.join(u',').toStdString();
}

TEST(HtmlImporter, KeepsNoScript)
{
    // An address is judged in the form a browser would act on: references decoded with or without
    // their semicolon, tabs and leading spaces ignored, case ignored. A rejected address takes its
    // whole attribute along but leaves the tag. For data addresses the content type decides: the
    // HTML one goes, the PNG image stays. A script's content is not read as markup, so the "<" in
    // its condition opens nothing, and an unclosed script swallows the rest of the input. Style is
    // kept in the head but dropped with its content in the body.
    const ImportCase cases[] = {
        {"<head><script>x</script></head>", false, "<head></head>"},
        {"<head><script>x</script></head>", true, "<head></head><p></p>"},
        {"<head><script src=a.js><b>x</b></script></head>", false, "<head></head>"},
        // A script outside the head goes with its content and opens no head.
        {"<body><p>a<script>if (a < b) alert(1)</script>b</p></body>", false,
         "<body><p>ab</p></body>"},
        {"<p>a<script>x", false, "<p>a</p>"},
        {"<body><style>p { color: red }</style><p>x</p></body>", false, "<body><p>x</p></body>"},
        {"<head><style>p { color: red }</style></head>", false,
         "<head><style>p { color: red }</style></head>"},
        {"<body onload=\"go()\"><p OnClick=x>a</p></body>", false, "<body><p>a</p></body>"},
        // A browser reads "x/onclick" as two attributes; names it would cut apart go.
        {"<p x/onclick=\"alert(1)\" data-id=\"7\" xml:lang=en>a</p>", false,
         "<p data-id=\"7\" xml:lang=\"en\">a</p>"},
        {"<p><a href=\"javascript:alert(1)\" onmouseover=\"x()\">l</a></p>", false,
         "<p><a>l</a></p>"},
        {"<p><a href=\" JaVaScRiPt:alert(1)\">l</a></p>", false, "<p><a>l</a></p>"},
        {"<p><a href=\"java&#x09;script:alert(1)\">l</a></p>", false, "<p><a>l</a></p>"},
        {"<p><a href=\"java\tscript:alert(1)\">l</a></p>", false, "<p><a>l</a></p>"},
        {"<p><a href=\"&#106;avascript:alert(1)\">l</a></p>", false, "<p><a>l</a></p>"},
        {"<p><a href=\"&#106avascript:alert(1)\">l</a></p>", false, "<p><a>l</a></p>"},
        {"<p><a href=\"javascript&colon;alert(1)\">l</a></p>", false, "<p><a>l</a></p>"},
        {"<p><a href=\"java&Tab;script:alert(1)\">l</a></p>", false, "<p><a>l</a></p>"},
        {"<p><a href=vbscript:msgbox(1)>l</a></p>", false, "<p><a>l</a></p>"},
        {"<p><a href=\"data:text/html;base64,PHNjcmlwdD4=\">l</a></p>", false, "<p><a>l</a></p>"},
        {"<p><img src=\"javascript:x\" onerror=\"y\"></p>", false, "<p><img /></p>"},
        {"<p><img src=\"data:image/png;base64,iVBOR\"></p>", false,
         "<p><img src=\"data:image/png;base64,iVBOR\" /></p>"},
        {"<div background=\"javascript:x\"><p>a</p></div>", false, "<div><p>a</p></div>"},
        {"<head><meta http-equiv=Refresh content=\"0;url=javascript:alert(1)\"></head>", false,
         "<head><meta http-equiv=\"Refresh\"></head>"},
        {"<head><link rel=stylesheet href=\"vbscript:x\"></head>", false,
         "<head><link rel=\"stylesheet\"></head>"},
        {"<p><iframe src=\"javascript:x\"></iframe>a</p>", false, "<p>a</p>"},
    };
    expectImports(std::begin(cases), std::end(cases));

    CustomTagJudge judge;
    judge.Answer = true;
    // The owner's approval covers the tag, not its attributes: the event handler and the script
    // address are still removed, and just the id remains.
    EXPECT_EQ(import("<p><widget onclick=\"x()\" src=\"javascript:y\" id=w>a</widget></p>", false,
                     &judge),
              S("<p><widget id=\"w\">a</widget></p>"));
}

TEST(HtmlImporter, KeepsOrdinaryAddresses)
{
    // A scheme counts only at the start of an address, so the same words in a query, a fragment or
    // a path must not cost the link its target. The last entry is already escaped and has to come
    // back as it is, neither decoded nor escaped twice.
    const char *addresses[] = {"http://example.com/a?q=javascript:1",
                               "https://example.com/",
                               "page.html#javascript:x",
                               "/javascript:x",
                               "mailto:someone@example.com",
                               "ftp://example.com/file",
                               "../data:x/y.html",
                               "index.php?a=1&amp;b=2"};
    for (const char *address : addresses) {
        const QString expected =
            QStringLiteral("<p><a href=\"%1\">l</a></p>").arg(QString::fromUtf8(address));
        EXPECT_EQ(import((std::string("<p><a href=\"") + address + "\">l</a></p>").c_str()),
                  expected);
    }
    // Counterpart to the refresh row in KeepsNoScript: with an ordinary target the content
    // attribute is kept, delay included.
    EXPECT_EQ(import("<head><meta http-equiv=refresh content=\"5;url=http://example.com/\">"
                     "</head>"),
              S("<head><meta http-equiv=\"refresh\" content=\"5;url=http://example.com/\">"
                "</head>"));
}

// What the input itself breaks: unfinished comments and tags, stray "<" characters.
TEST(HtmlImporter, KeepsTheTextAfterBrokenMarkup)
{
    // The character after "<" decides: a space, a digit, another "<" or the end of the input makes
    // it text, whereas a letter starts a tag. A lone ">" is left unescaped.
    const ImportCase cases[] = {
        // A comment that is never closed ends at the next ">" and takes nothing else with it.
        {"<p>a<!-- note <b>b</b></p><p>c</p>", false, "<p>ab</p><p>c</p>"},
        {"<p>a<!-- never closed", false, "<p>a</p>"},
        // A "<" that starts no tag is text, written so that no parser reads a tag into it.
        {"<p>1 < 2 and 3 > 2</p><p>after</p>", false, "<p>1 &lt; 2 and 3 > 2</p><p>after</p>"},
        {"<p>x <3 y</p>", false, "<p>x &lt;3 y</p>"},
        {"<p>a<</p>", false, "<p>a&lt;</p>"},
        {"<p>a <", false, "<p>a &lt;</p>"},
        {"<body>5 < 6</body>", false, "<body><p>5 &lt; 6</p></body>"},
    };
    expectImports(std::begin(cases), std::end(cases));
}

// Blocks closed along with an outer one leave no trace: later body text gets a paragraph.
TEST(HtmlImporter, TextAfterImplicitlyClosedBlocksGetsAParagraph)
{
    // Each row closes an outer block while an inner one is still open. If the inner one were still
    // counted as open, the text that follows would pass for block content and stand bare in the
    // body.
    const ImportCase cases[] = {
        {"<body><div><p>a</div>b</body>", false, "<body><div><p>a</p></div><p>b</p></body>"},
        {"<body><ul><li>a</ul>b</body>", false, "<body><ul><li>a</li></ul><p>b</p></body>"},
        {"<body><table><tr><td>a</table>b</body>", false,
         "<body><table><tr><td>a</td></tr></table><p>b</p></body>"},
        {"<body><h1>a<div>b</h1>c</body>", false, "<body><h1>a<div>b</div></h1><p>c</p></body>"},
        {"<html><p>a</p>b</html>", false, "<html><body><p>a</p><p>b</p></body></html>"},
    };
    expectImports(std::begin(cases), std::end(cases));
}

// Output the parser's nesting check would reject is repaired on the way.
TEST(HtmlImporter, WritesNestingTheParserAccepts)
{
    // Missing parents are put in from the outside inwards: a list item directly in a table gets a
    // row and then a list, and a bold tag there gets a row and a paragraph, but no cell. A closing
    // body tag does not end a body the importer opened itself, so the second paragraph joins the
    // first. Blocks still open are closed before a body or html tag. Link and meta get the
    // self-closing slash outside a head and none inside it.
    const ImportCase cases[] = {
        {"<li>a</li>", false, "<ul><li>a</li></ul>"},
        {"<table><li>a</table>", false, "<table><tr><ul><li>a</li></ul></tr></table>"},
        {"<table><b>x</b></table>", false, "<table><tr><p><b>x</b></p></tr></table>"},
        {"<tr><i>x</i></tr>", false, "<tr><p><i>x</i></p></tr>"},
        {"<html><p>a", false, "<html><body><p>a</p></body></html>"},
        {"<html><p>a</p></body><p>b</p></html>", false,
         "<html><body><p>a</p><p>b</p></body></html>"},
        {"<html><p>a</p></html><html><p>b</p></html>", false,
         "<html><body><p>a</p></body></html><html><p>b</p></html>"},
        {"<p>a<body>b</body>", false, "<p>a</p><body><p>b</p></body>"},
        {"<div><html><head><meta charset=x></head><body>y</body></html></div>", false,
         "<div></div><html><head><meta charset=\"x\"></head><body><p>y</p></body></html>"},
        {"<p>a<link rel=x>b</p>", false, "<p>a<link rel=\"x\" />b</p>"},
        {"<meta charset=utf-8><p>x</p>", false, "<meta charset=\"utf-8\" /><p>x</p>"},
        // Between html and body nothing is checked: the title keeps its inline tag.
        {"<html><title><b>t</b></title><p>x</p></html>", false,
         "<html><title><b>t</b></title><body><p>x</p></body></html>"},
    };
    expectImports(std::begin(cases), std::end(cases));
}

TEST(HtmlImporter, EveryImportStartsClean)
{
    // One importer serves the four calls on purpose. The first input leaves html, head and style
    // open, so anything remembered from it would show in the later results.
    TzpHtmlImporter importer;
    EXPECT_EQ(importer.Import(S("<html><head><style>x"), false),
              S("<html><head><style>x</style></head></html>"));
    EXPECT_EQ(importer.Import(S("<p>a"), false), S("<p>a</p>"));
    // With no head open, the style tag is dropped along with its content; were the head of the
    // first call still open, it would be kept.
    EXPECT_EQ(importer.Import(S("<style>x"), true), S("<p></p>"));
    EXPECT_EQ(importer.Import(S("b"), false), S("b"));
}
