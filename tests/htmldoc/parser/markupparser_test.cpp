// The light markup reader and the img tag processor that pasted HTML goes through.
#include "htmldoc/zpHtmlParser.h"
#include "tests/htmldoc/PrintQString.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// Records the steps of the reader.
class Recorder : public TzpMarkupParser {
public:
    // Text goes in with square brackets and tags go in bare, so the expected lists can tell a text
    // step from a tag step.
    QStringList steps;
    bool answer = false;
    // Copies the preset answer into the reader's flag; the parse goes on as long as this stays
    // false.
    void query(void *, bool &abort) { abort = answer; }

protected:
    void TextStep(const QString &text) override { steps << u'[' + text + u']'; }
    void AbortStep() override { steps << S("abort"); }
    void TagStep(const QString &tagText) override { steps << tagText; }
};

// Stands in for a handler that edits the tag object, supplies replacement text, or leaves both
// alone.
struct ImageRewriter {
    enum Mode { ChangeObject, ChangeText, Nothing } mode = ChangeObject;
    int calls = 0;
    // In ChangeObject mode the replacement stays untouched and the edited tag is written; in
    // ChangeText mode the tag stays as it was and the replacement is written instead.
    void imageTag(void *, TzpMarkupTag &tag, QString &replacement)
    {
        ++calls;
        if (mode == ChangeObject)
            tag.SetAttribute(S("src"), S("local/") + tag.GetAttribute(S("src")));
        else if (mode == ChangeText)
            replacement = S("<img src=\"x\">");
    }
};

} // namespace

TEST(MarkupParser, TokensGoToTheSteps)
{
    Recorder reader;
    // With no variable handler bound, a percent sign only starts a new piece of text: "5% "
    // arrives as "[5]" and "[% ]". The ">" inside the comment does not end it.
    reader.ParseText(S("a<b>c\td%e%f<!-- x > y -->5% <i>"));
    EXPECT_EQ(reader.steps, (QStringList{S("[a]"), S("<b>"), S("[c\td]"), S("[%e]"), S("[%f]"),
                                         S("<!-- x > y -->"), S("[5]"), S("[% ]"), S("<i>")}));
    Recorder eof;
    try {
        eof.ParseText(S("a<b"));
        ADD_FAILURE() << "no exception";
    } catch (const EzpHtmlEditParserError &e) {
        EXPECT_EQ(e.Message, S("Parsing error: \"Tag could not be parsed completely because the "
                               "parser reached the end of the input stream\" near \"a<b\"."));
    }
}

TEST(MarkupParser, AbortStepEndsTheParse)
{
    Recorder reader;
    reader.answer = true;
    reader.OnQueryAbort = TzpQueryAbortEvent::Of<&Recorder::query>(&reader);
    QString html;
    // The question comes after 101 tags, so the answer true leaves 101 tag steps plus one "abort",
    // 102 in all, and the other 49 tags are not reported.
    for (int i = 0; i < 150; ++i)
        html += S("<br>");
    reader.ParseText(html);
    ASSERT_EQ(reader.steps.size(), 102);
    EXPECT_EQ(reader.steps.last(), S("abort"));
}

TEST(MarkupParser, VariablesBecomeTagPairs)
{
    struct Values {
        // The empty answer for other names means "no such variable", which leaves the source text
        // in place.
        void answer(void *, const QString &name, QString &value) { value = name == S("v") ? S("%v%") : QString(); }
    } values;
    Recorder reader;
    reader.OnParseDocumentRuntimeVariable =
        TParseDocumentRuntimeVariableEvent::Of<&Values::answer>(&values);
    // "%w%" gets an empty answer, so it stays text, split at its second percent sign.
    QBuffer buffer;
    buffer.setData(S("%w%").toUtf8());
    buffer.open(QIODevice::ReadOnly);
    reader.Parse(buffer);
    EXPECT_EQ(reader.steps, (QStringList{S("[%w]"), S("[%]")}));
    // A value that holds itself expands to the depth bound and no further.
    reader.steps.clear();
    reader.ParseText(S("%v%"));
    EXPECT_EQ(reader.steps.count(S("<@drv name=\"v\">")), plat::MarkupInput::MaxExpansionDepth);
}

TEST(ImageTagProcessor, RewritesOnlyImageTags)
{
    struct Case {
        ImageRewriter::Mode mode;
        const char *input;
        const char *output;
        int calls;
    };
    // Names match whole and without regard to case: IMG counts, imgx does not. An image tag is
    // rewritten with quoted attributes even when the handler changes nothing, while other tags,
    // tabs and "%x%" keep their source form.
    const Case cases[] = {
        {ImageRewriter::ChangeObject,
         "<p class=a>Hi <IMG SRC=a.png Alt=''>, <imgx src=b> 50% off</p>",
         "<p class=a>Hi <img src=\"local/a.png\" alt=\"\">, <imgx src=b> 50% off</p>", 1},
        {ImageRewriter::ChangeText, "x<img src=a.png />y", "x<img src=\"x\">y", 1},
        {ImageRewriter::Nothing, "<img src=a.png/>\t%x%", "<img src=\"a.png\" />\t%x%", 1},
        {ImageRewriter::ChangeObject, "<p>no images</p>", "<p>no images</p>", 0},
        {ImageRewriter::ChangeObject, "", "", 0},
    };
    for (const Case &c : cases) {
        // A new rewriter for each row starts the call count at zero.
        ImageRewriter rewriter;
        rewriter.mode = c.mode;
        TzpDocumentImageTagProcessor processor;
        processor.OnImageTag = TParseCustomTagEvent::Of<&ImageRewriter::imageTag>(&rewriter);
        EXPECT_EQ(processor.Process(S(c.input)), S(c.output)) << c.input;
        EXPECT_EQ(rewriter.calls, c.calls) << c.input;
    }
    // Without a handler the image tags are written in the reader's form.
    TzpDocumentImageTagProcessor plain;
    EXPECT_EQ(plain.Process(S("<IMG src=a>")), S("<img src=\"a\">"));
}
