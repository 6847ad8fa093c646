// HTML text into document content: text, entities, tabs, variables, custom tags, comments and
// the caret, the head, the handlers, the syntax check, the abort question and the errors.
#include "tests/htmldoc/parser/ParserOwner.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Decodes UTF-8, so an escape pair such as \xC3\xA9 in a literal becomes the single character it
// encodes.
QString S(const char *s) { return QString::fromUtf8(s); }

// The "%1" is filled in through arg() with the input the parser is expected to quote.
const QString kIncomplete = S("Parsing error: \"Tag could not be parsed completely because the "
                              "parser reached the end of the input stream\" near \"%1\".");
const QString kInvalid = S("Parsing error: \"Tag is not valid in current context\" near \"%1\".");

// The defaults mean no syntax check and two no-break spaces for a tab.
struct Options {
    bool check = false;
    int tabStops = 2;
};

// The dump of the content, "aborted" for no result, or the kind of exception and its message.
QString ParseToText(const QString &html, ParserOwner &owner, Options options = {})
{
    // A new parser for each call keeps state from one input out of the next. The owner comes from
    // the caller, who can look at what it recorded afterwards.
    TzpHtmlParser parser(kCaretComment);
    parser.TabStops = options.tabStops;
    // The handlers hold the owner's address, so the owner has to live at least as long as the
    // parser uses them.
    owner.Bind(parser);
    try {
        // A null result means the parse was aborted. Empty input still gives a chunk, whose dump
        // is the empty string.
        auto chunk = parser.Parse(html, options.check);
        return chunk ? chunktext::Dump(*chunk) : S("aborted");
    } catch (const EzpHtmlEditParserSyntaxError &e) {
        // Both kinds of message begin with "Parsing error:", so the prefix is what shows which
        // exception type was thrown. Exceptions of other types pass through to the test.
        return S("syntax: ") + e.Message;
    } catch (const EzpHtmlEditParserError &e) {
        return S("error: ") + e.Message;
    }
}

// Only x has a value here, so "%x%" expands to 5 and another name such as "%y%" stays text.
QString ParseToText(const char *html, Options options = {})
{
    ParserOwner owner;
    owner.values[S("x")] = S("5");
    return ParseToText(S(html), owner, options);
}

// Turns an aborted parse into an exception, so callers can dereference the result without a null
// check of their own. The parser is passed in because callers set its handlers first.
std::unique_ptr<TzpDataChunk> ParseOk(TzpHtmlParser &parser, const QString &html, bool check = false)
{
    auto chunk = parser.Parse(html, check);
    if (!chunk)
        throw std::logic_error("aborted");
    return chunk;
}

// Walks the element chain and adds each match as 0 or 1. Opening and closing tags are different
// kinds and have to be counted in separate calls.
int CountTags(const TzpDataChunk &chunk, uint8_t id, uint8_t kind)
{
    int n = 0;
    for (const TzpChunkElement *e = chunk.First; e; e = e->Next)
        n += TzpDataChunk::IsTagOfIdAndKind(e, id, kind);
    return n;
}

// Options come last with a default, so rows that need neither the check nor another tab width can
// leave them out.
struct Row {
    const char *input;
    const char *expected;
    Options options = {};
};

// EXPECT lets the remaining rows run after a failure, and the printed input shows which row
// failed.
void RunRows(std::initializer_list<Row> rows)
{
    for (const Row &row : rows)
        EXPECT_EQ(ParseToText(row.input, row.options), S(row.expected)) << row.input;
}

} // namespace

TEST(HtmlParser, TextTagsAndEntities)
{
    // The dump escapes "&" and "<" again but not ">" or quotes, so "&lt;b&gt;" shows as "&lt;b>".
    // An img is stored as an empty tag and gains " />", while br keeps the form it was written in.
    // A stray "</img>" becomes a second, bare image, and unmatched closing tags are kept because
    // checking is off.
    RunRows({
        {"", ""},
        {"<p></p>", "<p></p>"},
        {"<P Class=x>a</P>", "<p class=\"x\">a</p>"},
        {"<p>a &amp; b</p>", "<p>a &amp; b</p>"},
        {"<p>&lt;b&gt; &quot;&nbsp;&eacute;</p>", "<p>&lt;b> \"&nbsp;\xC3\xA9</p>"},
        // Carriage returns go, line feeds and runs of spaces become one space.
        {"<p>a  \r\n  b</p>", "<p>a b</p>"},
        // A "&" that starts no known reference stays text.
        {"<p>AT&T; a & b; &bogus; &#xZZ;</p>", "<p>AT&amp;T; a &amp; b; &amp;bogus; &amp;#xZZ;</p>"},
        // Head text is taken as written: no decoding.
        {"<html><head><title>a &amp; b</title></head></html>",
         "<html><head><title>a &amp;amp; b</title></head></html>"},
        {"<p>x<br>y<br/>z</p>", "<p>x<br>y<br />z</p>"},
        {"<p><img src=a.gif></img></p>", "<p><img src=\"a.gif\" /><img /></p>"},
        {"</body>", "</body>"},
        {"</html></head>x", "</html></head>x"},
    });
}

TEST(HtmlParser, ReferencesBeyondTheEntityTableBecomeTheirCharacters)
{
    // Named references of HTML 4 outside the editor's table, and numeric references above 255,
    // load as their characters; written back they are those characters, not "&amp;mdash;".
    TzpHtmlParser parser(kCaretComment);
    // The dash is given by name, in decimal and in hexadecimal, and all three must give the same
    // character. "&#x1F600;" needs two UTF-16 units in a QString. Names are case sensitive, so
    // "&MDASH;" stays text and its "&" is escaped on output.
    auto chunk = ParseOk(parser, S("<p>&mdash;&#8212;&#x2014;&hellip;&Alpha;&alpha;&euro;&apos;"
                                   "&rsquo;&#x1F600;&MDASH;</p>"));
    EXPECT_EQ(chunktext::Dump(*chunk),
              S("<p>\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94\xE2\x80\xA6\xCE\x91\xCE\xB1\xE2\x82\xAC'"
                "\xE2\x80\x99\xF0\x9F\x98\x80&amp;MDASH;</p>"));
    const QString written = chunk->GetHtml(nullptr, nullptr, nullptr, QString(), false);
    EXPECT_EQ(written, S("<p>\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94\xE2\x80\xA6\xCE\x91\xCE\xB1"
                         "\xE2\x82\xAC'\xE2\x80\x99\xF0\x9F\x98\x80&amp;MDASH;</p>"));
    // Loading what was written gives the same characters again.
    TzpHtmlParser again(kCaretComment);
    // Comparing with the written text rather than the source checks that a second load and save
    // changes nothing more.
    EXPECT_EQ(again.Parse(written, false)->GetHtml(nullptr, nullptr, nullptr, QString(), false),
              written);
}

TEST(HtmlParser, TabsBecomeNoBreakSpacesInTheBodyOnly)
{
    // A tab gives TabStops no-break spaces but at least one, so 0 and -3 both give a single space.
    // With the default of 2, the two tabs in "a\t\tb" give four.
    RunRows({
        {"<p>\tx</p>", "<p>&nbsp;&nbsp;&nbsp;&nbsp;x</p>", {false, 4}},
        {"<p>\tx</p>", "<p>&nbsp;x</p>", {false, 0}},
        {"<p>\tx</p>", "<p>&nbsp;x</p>", {false, -3}},
        {"a\t\tb", "a&nbsp;&nbsp;&nbsp;&nbsp;b"},
        // In the head a tab is a blank like any other, not the text "&nbsp;".
        {"<head><title>a\tb</title></head>", "<head><title>a b</title></head>", {false, 4}},
    });
}

TEST(HtmlParser, RuntimeVariables)
{
    // A pair of percent signs becomes a tag pair only when the owner gives a non-empty answer.
    // "%y%" gets an empty one and stays as written, and a lone percent sign starts nothing. In
    // "%x%%x%" the second percent sign closes the first variable, so the third opens another.
    RunRows({
        {"%x%", "<@drv name=\"x\">5</@drv>"},
        {"%y%", "%y%"},
        {"5% <b>x</b>", "5% <b>x</b>"},
        {"50% and 60%", "50% and 60%"},
        {"<p>a%x%b</p>", "<p>a<@drv name=\"x\">5</@drv>b</p>"},
        {"<p>%x%%x%</p>", "<p><@drv name=\"x\">5</@drv><@drv name=\"x\">5</@drv></p>"},
        {"100%", "100%"},
        {"%x", "%x"},
    });

    // The dump looks the same whether or not the owner was asked, so this run looks at the
    // recorded calls. The first two percent signs enclose " and 60", which is asked for once.
    ParserOwner owner;
    ParseToText(S("50% and 60%"), owner);
    EXPECT_EQ(owner.seen, QStringList{S("var [ and 60]")}); // the last "%" ends no variable

    // Title text is not decoded for entities, but variables in it are still expanded.
    ParserOwner head;
    head.values[S("t")] = S("Title");
    EXPECT_EQ(ParseToText(S("<head><title>%t%</title></head>"), head),
              S("<head><title><@drv name=\"t\">Title</@drv></title></head>"));
}

TEST(HtmlParser, CustomTags)
{
    ParserOwner owner;
    // The replacement differs from the source, so the test can tell what is parsed into the
    // content (y) from what is kept for saving (x).
    owner.customAnswer = [](TzpMarkupTag &, QString &replacement) { replacement = S("y"); };
    TzpHtmlParser parser(kCaretComment);
    owner.Bind(parser);
    auto chunk = ParseOk(parser, S("<p><foo a='1'>x</foo>z</p>"));
    EXPECT_EQ(chunktext::Dump(*chunk), S("<p><@cust>y</@cust>z</p>"));
    // Kind 0 is an opening tag. The replacement arrives already filled with the inner text, so a
    // handler that does nothing leaves the content as it was.
    EXPECT_EQ(owner.seen, QStringList{S("custom <foo a=\"1\"> kind 0 inner [x] replacement [x]")});
    // The first element is the p tag and the next is the opening custom tag. The reference points
    // into the chunk and is valid only while the chunk lives.
    const TzpHtmlTag &opening = *chunk->First->Next->Tag;
    // The stored tag text keeps the source's single quotes, while the handler and the written body
    // see the attribute in double quotes.
    EXPECT_EQ(opening.CustomTagText, S("<foo a='1'>"));
    EXPECT_EQ(opening.CustomInnerText, S("x"));
    EXPECT_EQ(opening.CustomHasEndTag, 1);
    // WriteBody skips everything between the custom tags and writes the stored source, so the
    // replacement y does not reach the saved text.
    EXPECT_EQ(WriteBody(*chunk), S("<p><foo a=\"1\">x</foo>z</p>"));
}

TEST(HtmlParser, CustomTagsWithoutClosingTagAndNested)
{
    // Each input is checked three ways: the parsed content, the handler calls in order, and the
    // text written back.
    struct CustomRow {
        const char *input;
        const char *dump;
        const char *seen; // handler calls joined by " | "
        const char *written;
    };
    // An outer tag is offered before the tags inside it, because its inner text is parsed only
    // after the handler returns. Nested tags of the same name are counted, so the first "</foo>"
    // in the fourth row closes the inner pair. A doctype goes the same way as an unknown tag.
    const CustomRow rows[] = {
        // No closing tag: offered as an empty tag; the rest is parsed as usual.
        {"<foo><p>a</p>", "<@cust></@cust><p>a</p>", "custom <foo /> kind 2 inner [] replacement []",
         "<foo><p>a</p>"},
        {"<!DOCTYPE html><html><body><p>a</p></body></html>",
         "<@cust></@cust><html><body><p>a</p></body></html>",
         "custom <!doctype /> kind 2 inner [] replacement []",
         "<!doctype><html><body><p>a</p></body></html>"},
        {"<foo/>b", "<@cust></@cust>b", "custom <foo /> kind 2 inner [] replacement []", "<foo />b"},
        // Without an answer the inner text is parsed in the tag's place.
        {"<foo>a<b>c</b><foo>d</foo>e</foo>f",
         "<@cust>a<b>c</b><@cust>d</@cust>e</@cust>f",
         "custom <foo> kind 0 inner [a<b>c</b><foo>d</foo>e] replacement [a<b>c</b><foo>d</foo>e]"
         " | custom <foo> kind 0 inner [d] replacement [d]",
         "<foo>a<b>c</b><foo>d</foo>e</foo>f"},
        // Tags in comments or of other names do not count; the names are compared folded.
        {"<foo><!-- </foo> --><bar></bar></FOO>", "<@cust><!-- </foo> --><@cust></@cust></@cust>",
         "custom <foo> kind 0 inner [<!-- </foo> --><bar></bar>] replacement [<!-- </foo> --><bar></bar>]"
         " | custom <bar> kind 0 inner [] replacement []",
         "<foo><!-- </foo> --><bar></bar></foo>"},
    };
    for (const CustomRow &row : rows) {
        ParserOwner owner;
        TzpHtmlParser parser(kCaretComment);
        owner.Bind(parser);
        auto chunk = ParseOk(parser, S(row.input));
        EXPECT_EQ(chunktext::Dump(*chunk), S(row.dump)) << row.input;
        EXPECT_EQ(owner.seen.join(S(" | ")), S(row.seen)) << row.input;
        EXPECT_EQ(WriteBody(*chunk), S(row.written)) << row.input;
    }

    // The stored text is "<foo />" although the source was "<foo>". A CustomHasEndTag of 0 is what
    // makes WriteCustomPair turn it back into an opening tag; without it the body would be saved
    // with a slash that was not there.
    ParserOwner owner;
    TzpHtmlParser parser(kCaretComment);
    owner.Bind(parser);
    auto chunk = ParseOk(parser, S("<foo>"));
    EXPECT_EQ(chunk->First->Tag->CustomTagText, S("<foo />"));
    EXPECT_EQ(chunk->First->Tag->CustomHasEndTag, 0);
}

TEST(HtmlParser, CommentsAndTheCaret)
{
    TzpHtmlParser parser(kCaretComment);
    // The caret comment is matched by exact case, so the lower-case one stays an ordinary comment.
    // A ">" inside a comment does not end it.
    auto chunk = ParseOk(parser, S("<p>a<!-- EDITING POSITION -->b<!-- editing position -->"
                                   "<!--x--><!-- y > z --><!----></p>"));
    EXPECT_EQ(chunktext::Dump(*chunk), S("<p>a|<!-->b<!-- editing position --><!--x-->"
                                         "<!-- y > z --><!----></p>"));
    // The first caret comment writes back as nothing (the caret stands for it); every other
    // comment is an empty tag that writes its own text.
    EXPECT_EQ(chunk->GetHtml(nullptr, nullptr, nullptr, QString(), false),
              S("<p>ab<!-- editing position --><!--x--><!-- y > z --><!----></p>"));
    // Five comments go in and four are counted, since the one that became the caret is not stored
    // as an empty comment tag.
    int comments = 0;
    for (const TzpChunkElement *e = chunk->First; e; e = e->Next)
        if (TzpDataChunk::IsTagOfIdAndKind(e, zpTag::Comment, zpTagEmpty))
            ++comments;
    EXPECT_EQ(comments, 4);

    // "<!-->" closes at once; in the head comments keep no text.
    TzpHtmlParser head(kCaretComment);
    // The comment between "</head>" and "<body>" is written back as nothing too, just like those
    // inside the head.
    chunk = ParseOk(head, S("<html><head><!-- c --><!--d--></head><!--e--><body><!--></body></html>"));
    EXPECT_EQ(chunk->GetHtml(nullptr, nullptr, nullptr, QString(), false),
              S("<html><head></head><body><!--></body></html>"));
}

TEST(HtmlParser, HeadTagsGoToTheOwner)
{
    ParserOwner owner;
    // Head tags go two ways: they stay in the content, as the dump shows, and the owner receives a
    // tag object of its own for each.
    EXPECT_EQ(ParseToText(S("<html><head><meta name=a content=b><link rel=stylesheet href=s.css>"
                    "<title>t</title></head><body><meta name=c></body></html>"),
                  owner),
              S("<html><head><meta name=\"a\" content=\"b\"><link rel=\"stylesheet\" "
                "href=\"s.css\"><title>t</title></head><body><meta name=\"c\"></body></html>"));
    // ASSERT stops the test here when the count is wrong, because the next line reads element 0.
    ASSERT_EQ(owner.metaTags.size(), 1u); // only the head's
    EXPECT_EQ(owner.metaTags[0]->GetTagText(), S("<meta name=\"a\" content=\"b\">"));
    ASSERT_EQ(owner.linkTags.size(), 1u);
    EXPECT_EQ(owner.linkTags[0]->GetAttribute(S("href")), S("s.css"));

    // Without handlers the parser frees them.
    TzpHtmlParser parser(kCaretComment);
    EXPECT_EQ(chunktext::Dump(*ParseOk(parser, S("<head><meta name=a></head>"))),
              S("<head><meta name=\"a\"></head>"));
}

namespace {

// Two handlers change tags before they are stored, and the third records each image as it was
// finally added.
struct TagHandlers {
    QStringList added;
    // Called for closing tags as well, so "</b>" is renamed along with "<b>" and the pair still
    // matches.
    void renameBold(void *, TzpMarkupTag &tag)
    {
        if (tag.GetTagName() == QLatin1String("b"))
            tag.SetTagName(S("strong"));
    }
    // A tag without src gives an empty attribute, so the stray "</img>" ends up as "cache/".
    void retarget(void *, TzpMarkupTag &tag) { tag.SetAttribute(S("src"), S("cache/") + tag.GetAttribute(S("src"))); }
    void imageAdded(void *, TzpHtmlTag &tag) { added << tag.GetTagText(); }
};

} // namespace

TEST(HtmlParser, TagHandlersRewriteBodyTags)
{
    TagHandlers handlers;
    TzpHtmlParser parser(kCaretComment);
    parser.OnParseTag = TzpParseTagEvent::Of<&TagHandlers::renameBold>(&handlers);
    parser.OnParseImageTag = TParseImageTagEvent::Of<&TagHandlers::retarget>(&handlers);
    parser.OnImageTagAdded = TzpImageTagAddedEvent::Of<&TagHandlers::imageAdded>(&handlers);
    // The b in the head keeps its name while the one in the body becomes strong. The images
    // recorded in "added" already carry the "cache/" prefix, so that handler runs after the one
    // that changes src.
    auto chunk = ParseOk(parser, S("<head><b></head><p><b>x</b><img src=a.png>"
                                   "<!-- EDITING POSITION --><!-- note --><IMG SRC=b.png></img></p>"));
    // Head tags are not offered; comments keep their text when the handler leaves them alone.
    EXPECT_EQ(chunktext::Dump(*chunk),
              S("<head><b></head><p><strong>x</strong><img src=\"cache/a.png\" />|<!--><!-- note -->"
                "<img src=\"cache/b.png\" /><img src=\"cache/\" /></p>"));
    EXPECT_EQ(handlers.added, (QStringList{S("<img src=\"cache/a.png\" />"),
                                           S("<img src=\"cache/b.png\" />"),
                                           S("<img src=\"cache/\" />")}));
}

TEST(HtmlParser, SyntaxCheck)
{
    const Options check{true, 2};
    // The check rejects b and img directly in the body but accepts s and strike there. "<br>"
    // fails only when "</p>" is read, as the quoted input shows, while "<br />" passes. An img
    // needs no slash because it is stored as an empty tag. The head is not checked, and variables
    // and custom tags are accepted inside a paragraph.
    RunRows({
        {"<b>x</b>", "syntax: Parsing error: \"Tag is not valid in current context\" near \"<b>\".", check},
        {"<p><b>x</b></p>", "<p><b>x</b></p>", check},
        {"<ul><li>a</li></ul>", "<ul><li>a</li></ul>", check},
        {"<li>a</li>", "syntax: Parsing error: \"Tag is not valid in current context\" near \"<li>\".", check},
        {"</p>", "syntax: Parsing error: \"Tag is not valid in current context\" near \"</p>\".", check},
        {"<p><br>a</p>",
         "syntax: Parsing error: \"Tag is not valid in current context\" near \"<p><br>a</p>\".", check},
        {"<p><br />a</p>", "<p><br />a</p>", check},
        {"<p>a</b></p>",
         "syntax: Parsing error: \"Tag is not valid in current context\" near \"<p>a</b>\".", check},
        {"<img src=a>",
         "syntax: Parsing error: \"Tag is not valid in current context\" near \"<img src=a>\".", check},
        {"<p><img src=a></p>", "<p><img src=\"a\" /></p>", check},
        {"<s>x</s><strike>y</strike><table><tr><td><i>z</i></td></tr></table>",
         "<s>x</s><strike>y</strike><table><tr><td><i>z</i></td></tr></table>", check},
        {"<div><ol><li><u>a</u></li></ol><span>b</span></div>",
         "<div><ol><li><u>a</u></li></ol><span>b</span></div>", check},
        {"<p><!-- c --></p><!-- d -->", "<p><!-- c --></p><!-- d -->", check},
        {"<html><head><b></head><body><p>a</p></body></html>",
         "<html><head><b></head><body><p>a</p></body></html>", check},
        {"<html><body><b>a</b></body></html>",
         "syntax: Parsing error: \"Tag is not valid in current context\" near \"<html><body><b>\".",
         check},
        {"<p>%x%<foo>y</foo></p>", "<p><@drv name=\"x\">5</@drv><@cust>y</@cust></p>", check},
        // Without checking anything goes.
        {"<b>x</b></p>", "<b>x</b></p>"},
    });
}

TEST(HtmlParser, ErrorMessagesCarryTheRecentInput)
{
    // These rows run without the syntax check: a tag or comment cut off by the end of the input is
    // an error either way.
    RunRows({
        {"<p", "error: Parsing error: \"Tag could not be parsed completely because the parser "
               "reached the end of the input stream\" near \"<p\"."},
        {"<foo>x<b", "error: Parsing error: \"Tag could not be parsed completely because the parser "
                     "reached the end of the input stream\" near \"<foo>x<b\"."},
        {"<p>a<!-- b > c", "error: Parsing error: \"Tag could not be parsed completely because the "
                           "parser reached the end of the input stream\" near \"<p>a<!-- b > c\"."},
    });
    // Only the last 50 characters read from the input are quoted.
    const QString text = S("<p>") + QString(60, u'x') + S("</p><b>y</b>");
    ParserOwner owner;
    EXPECT_EQ(ParseToText(text, owner, {true, 2}),
              S("syntax: ") + kInvalid.arg(QString(43, u'x') + S("</p><b>")));
    // A custom tag without a closing tag has looked ahead to the end of the input: that is
    // what was read last.
    const QString doc = S("<!DOCTYPE html><body><b>x</b></body>");
    EXPECT_EQ(ParseToText(doc, owner, {true, 2}), S("syntax: ") + kInvalid.arg(doc));
    // Variables and custom-tag replacements are not input.
    owner.values[S("v")] = S("<p>");
    // The quote holds "%v%" as it was written, not the "<p>" it expanded to.
    EXPECT_EQ(ParseToText(S("%v%<foo"), owner), S("error: ") + kIncomplete.arg(S("%v%<foo")));
}

TEST(HtmlParser, HandlerExceptions)
{
    // Both throw a type that is not a parser error, so the tests can see whether the parser passes
    // it on or converts it.
    struct Throwing {
        void parseTag(void *, TzpMarkupTag &) { throw std::runtime_error("tag handler"); }
        void custom(void *, TzpMarkupTag &, QString &) { throw std::runtime_error("custom handler"); }
    } throwing;

    TzpHtmlParser tags(kCaretComment);
    tags.OnParseTag = TzpParseTagEvent::Of<&Throwing::parseTag>(&throwing);
    EXPECT_THROW(tags.Parse(S("<p>a</p>"), false), std::runtime_error);

    // A custom tag with content turns any failure of its handling into a parser error.
    TzpHtmlParser custom(kCaretComment);
    custom.OnParseCustomTag = TParseCustomTagEvent::Of<&Throwing::custom>(&throwing);
    try {
        custom.Parse(S("<p><foo>x</foo></p>"), false);
        ADD_FAILURE() << "no exception";
    } catch (const EzpHtmlEditParserError &e) {
        // The message is the one for incomplete tags although the input was complete. The quote
        // ends after "</foo>" because the closing tag is read before the handler is called.
        EXPECT_EQ(e.Message, kIncomplete.arg(S("<p><foo>x</foo>")));
    }
    // An empty one passes it on as it is.
    TzpHtmlParser empty(kCaretComment);
    empty.OnParseCustomTag = TParseCustomTagEvent::Of<&Throwing::custom>(&throwing);
    EXPECT_THROW(empty.Parse(S("<p><foo /></p>"), false), std::runtime_error);
}

namespace {

// Each question stores the number of images added so far. The input holds nothing but img tags, so
// that number is also the count of tokens handled.
struct AbortCounter {
    bool answer = false;
    int images = 0;
    std::vector<int> asked; // images appended when asked
    void imageAdded(void *, TzpHtmlTag &) { ++images; }
    void query(void *, bool &abort)
    {
        asked.push_back(images);
        abort = answer;
    }
};

// Returns the token counts at which the parser asked, and sets aborted when the parse gave no
// result.
std::vector<int> AskedAt(int tokens, bool answer, bool &aborted)
{
    AbortCounter counter;
    counter.answer = answer;
    TzpHtmlParser parser(kCaretComment);
    parser.OnImageTagAdded = TzpImageTagAddedEvent::Of<&AbortCounter::imageAdded>(&counter);
    parser.OnQueryAbort = TzpQueryAbortEvent::Of<&AbortCounter::query>(&counter);
    QString html;
    for (int i = 0; i < tokens; ++i)
        html += S("<img>");
    aborted = parser.Parse(html, false) == nullptr;
    return counter.asked;
}

} // namespace

TEST(HtmlParser, AsksWhetherToAbortEvery101Tokens)
{
    bool aborted = false;
    // One token short of the limit asks nothing, and 101 asks once. With 350 tokens the next
    // question would come at 404, so there are three. An answer of true stops the parse at the
    // first one.
    EXPECT_EQ(AskedAt(100, false, aborted), std::vector<int>{});
    EXPECT_EQ(AskedAt(101, false, aborted), std::vector<int>{101});
    EXPECT_EQ(AskedAt(350, false, aborted), (std::vector<int>{101, 202, 303}));
    EXPECT_FALSE(aborted);
    EXPECT_EQ(AskedAt(350, true, aborted), std::vector<int>{101});
    EXPECT_TRUE(aborted);
}

TEST(HtmlParser, ExpansionsInsideExpansionsAreBounded)
{
    const int depth = plat::MarkupInput::MaxExpansionDepth;

    // A variable whose value holds the variable.
    ParserOwner self;
    // Each expansion puts the same variable back into the input, so only the depth bound ends it.
    self.values[S("x")] = S("%x%");
    TzpHtmlParser parser(kCaretComment);
    self.Bind(parser);
    auto chunk = ParseOk(parser, S("<p>%x%</p>"));
    EXPECT_EQ(CountTags(*chunk, zpTag::Drv, zpTagOpening), depth);
    EXPECT_EQ(CountTags(*chunk, zpTag::Drv, zpTagClosing), depth);
    // At the bound the innermost "%x%" is left as plain text and is not dropped.
    EXPECT_TRUE(chunk->GetText().contains(S("%x%")));

    // Twice: the number of expansions is bounded as well.
    ParserOwner twice;
    // Each value holds the variable twice, so the work could double at each level. The depth bound
    // alone would still allow a huge number of expansions, which is why the total is limited too.
    twice.values[S("x")] = S("%x% and %x%");
    TzpHtmlParser twiceParser(kCaretComment);
    twice.Bind(twiceParser);
    ParseOk(twiceParser, S("%x%"));
    EXPECT_LE(twice.variableCalls, plat::MarkupInput::ExpansionBudgetBase + 3);

    // A custom-tag handler that answers with its own tag, empty or with content.
    for (const char *input : {"<foo>", "<foo>x</foo>"}) {
        ParserOwner owner;
        // Rebuilds the tag it was given. "<foo>" alone is offered as the empty "<foo />" and needs
        // no closing tag, while the form with content gets "</foo>" added.
        owner.customAnswer = [](TzpMarkupTag &tag, QString &replacement) {
            replacement = tag.GetTagText() + tag.GetInnerText() +
                          (tag.GetTagKind() == zpTagEmpty ? QString() : S("</foo>"));
        };
        TzpHtmlParser custom(kCaretComment);
        owner.Bind(custom);
        chunk = ParseOk(custom, S(input));
        EXPECT_EQ(owner.customCalls, depth) << input;
        // One more pair than there were handler calls: at the bound the tag still gets its pair,
        // but the handler is no longer asked.
        EXPECT_EQ(CountTags(*chunk, zpTag::Cust, zpTagOpening), depth + 1) << input;
    }

    // Unknown tags nested in the input expand level by level within the bound.
    QString nested;
    // Each pass wraps the text in another pair, giving 20 opening tags followed by 20 closing
    // ones.
    for (int i = 0; i < 20; ++i)
        nested = S("<x>") + nested + S("</x>");
    // Each "<x>" is 3 characters long, so position 60 lies just after the last opening tag and the
    // y lands in the innermost pair.
    nested.insert(20 * 3, S("y"));
    TzpHtmlParser natural(kCaretComment);
    chunk = ParseOk(natural, nested);
    EXPECT_EQ(CountTags(*chunk, zpTag::Cust, zpTagOpening), 20);
    EXPECT_EQ(chunk->GetText(), S("y"));
}

TEST(HtmlParser, ReadsAStreamFromItsStart)
{
    // The buffer works on this array without copying it, so the array has to outlive the buffer.
    QByteArray bytes = S("<p>\xC3\xA9t\xC3\xA9</p>").toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Moves past the 3 bytes of "<p>". The tag still shows up in the result, so the parser goes
    // back to the start before it reads.
    buffer.seek(3);
    TzpHtmlParser parser(kCaretComment);
    EXPECT_EQ(chunktext::Dump(*parser.Parse(buffer, false)), S("<p>\xC3\xA9t\xC3\xA9</p>"));
}

TEST(ParsingStateStack, PopsAndTops)
{
    TzpParsingStateStack stack;
    // An empty stack answers zpNone, so callers can ask for the top without checking the count
    // first.
    EXPECT_EQ(stack.Top(), zpNone);
    stack.Pop(); // nothing happens
    stack.Push(zpHtml);
    stack.Push(zpBody);
    EXPECT_EQ(stack.Top(), zpBody);
    stack.Pop();
    EXPECT_EQ(stack.Top(), zpHtml);
    // One state is still on the stack at this point, so the zero below comes from Clear and not
    // from the earlier Pop.
    stack.Clear();
    EXPECT_EQ(stack.Count(), 0);
}
