// Loading and saving HTML: round trips, the head, custom tags, the editing position, and the
// document engine's corpus stable after its first save.
#include "tests/htmledit/editor/TestHost.h"

#include "htmledit/zpNodes.h"
#include "tests/htmldoc/PrintQString.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Where two texts part, with some text of each around it.
std::string Difference(const QString &a, const QString &b)
{
    // The index stops at the first differing character or at the end of the shorter text. When one
    // text is the start of the other, only one end is reached, so that still counts as a
    // difference.
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return "equal";
    // The excerpt starts 60 characters before the difference and is 120 long: for a difference at
    // 100 it covers 40 to 159, and for one at 10 it starts at 0. Both excerpts go into one arg
    // call, so a percent sign with a digit in the first is not taken for a placeholder.
    return QStringLiteral("at %1:\n  [%2]\n  [%3]")
        .arg(i)
        .arg(a.mid(std::max<qsizetype>(0, i - 60), 120), b.mid(std::max<qsizetype>(0, i - 60), 120))
        .toStdString();
}

// Html is what gets loaded and Body what the save must give. They differ only where loading drops
// or adds something, as with the head or with blank text.
struct RoundTrip {
    const char *Name;
    const char *Html;
    const char *Body;
};

class BodyRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(BodyRoundTrip, LoadThenSaveGivesTheBody)
{
    EditorFixture f;
    f.Load(QString::fromUtf8(GetParam().Html));
    EXPECT_EQ(f.Body(), QString::fromUtf8(GetParam().Body)) << GetParam().Name;
}

// Most rows expect their input back unchanged, down to the blank in "color: red". Input of nothing
// but blanks still gives one paragraph, so the document is not left without a block.
INSTANTIATE_TEST_SUITE_P(
    Table, BodyRoundTrip,
    ::testing::Values(
        RoundTrip{"paragraphs", "<p>one</p><p>two</p>", "<p>one</p><p>two</p>"},
        RoundTrip{"whole document", "<html><head><title>T</title></head><body><p>x</p></body></html>", "<p>x</p>"},
        RoundTrip{"inline formatting", "<p>a <b>b <i>c</i></b> <u>d</u></p>", "<p>a <b>b <i>c</i></b> <u>d</u></p>"},
        RoundTrip{"headings", "<h1>A</h1><h6>B</h6>", "<h1>A</h1><h6>B</h6>"},
        RoundTrip{"lists in lists", "<ul><li>a<ol><li>b</li></ol></li></ul>", "<ul><li>a<ol><li>b</li></ol></li></ul>"},
        RoundTrip{"table", "<table width=\"50%\"><tr><td>a</td><td>b</td></tr></table>",
                  "<table width=\"50%\"><tr><td>a</td><td>b</td></tr></table>"},
        RoundTrip{"line breaks", "<p>a<br />b</p>", "<p>a<br />b</p>"},
        RoundTrip{"entities", "<p>&lt;a&gt; &amp; &quot;</p>", "<p>&lt;a&gt; &amp; &quot;</p>"},
        RoundTrip{"styles and classes", "<p class=\"x\" style=\"color: red\">a</p>", "<p class=\"x\" style=\"color: red\">a</p>"},
        RoundTrip{"blank text is one empty paragraph", "  \t ", "<p></p>"},
        RoundTrip{"link", "<p><a href=\"http://example.org/\">x</a></p>", "<p><a href=\"http://example.org/\">x</a></p>"}),
    CaseName());

TEST(Saving, WholeDocumentHasDocTypeOnceHowOftenItIsSaved)
{
    EditorFixture f;
    // The doctype line is written from this setting at save time, in front of the html tag and
    // followed by a line end.
    f.Edit->CodeGenerator.DocType = QStringLiteral("HTML");
    f.Load("<html><head><title>T</title></head><body><p>x</p></body></html>");
    const QString first = f.Edit->SaveHtml(true, true);
    EXPECT_TRUE(first.startsWith("<!DOCTYPE HTML>\r\n<html>")) << first.toStdString();
    EXPECT_EQ(f.Edit->SaveHtml(true, true), first);
    EXPECT_EQ(first.count("<!DOCTYPE", Qt::CaseInsensitive), 1);
    // Loading the saved text and saving again gives it back.
    f.Edit->LoadHtml(first, true, false);
    // The loaded text already starts with a doctype, so a count of one shows that saving does not
    // stack a second on top of it.
    EXPECT_EQ(f.Edit->SaveHtml(true, true).count("<!DOCTYPE", Qt::CaseInsensitive), 1);
    // With the setting empty no doctype is written, even though the document just loaded had one.
    f.Edit->CodeGenerator.DocType.clear();
    const QString plain = f.Edit->SaveHtml(true, true);
    EXPECT_TRUE(plain.startsWith("<html>")) << plain.toStdString();
}

TEST(Saving, TheEditingPositionComesBack)
{
    EditorFixture f;
    f.LoadWithCaret("<p>ab|cd</p>");
    // The caret is written into the body as a comment. Loading that body puts the caret back at
    // the comment, so the typed X lands between "b" and "c".
    f.Edit->CodeGenerator.SaveLastEditingPosition = true;
    const QString saved = f.Body();
    EXPECT_EQ(saved, "<p>ab<!-- EDITING POSITION -->cd</p>");
    f.Load(saved);
    f.Edit->InsertTextAtCaret("X");
    // Switched off again so that the last body shows only the text, without a new position
    // comment.
    f.Edit->CodeGenerator.SaveLastEditingPosition = false;
    EXPECT_EQ(f.Body(), "<p>abXcd</p>");
}

TEST(Saving, EmptyBlocksGetANoBreakSpaceWhenAsked)
{
    EditorFixture f;
    f.Load("<p></p><p>x</p>");
    // The option works on saving, so it takes effect for a document that is already loaded. The
    // paragraph holding "x" gets nothing added.
    f.Edit->CodeGenerator.PutNBSPIntoEmptyBlocks = true;
    EXPECT_EQ(f.Body(), "<p>&nbsp;</p><p>x</p>");
    // The loader takes it out again, and saving twice changes nothing.
    f.Load(f.Body());
    EXPECT_EQ(f.Body(), "<p>&nbsp;</p><p>x</p>");
}

TEST(Saving, SaveTagHandlerRewritesOrDropsTags)
{
    EditorFixture f;
    f.Load("<p>a <b>bold</b> word</p>");
    // Dropping a tag removes the start and end tag but keeps the text between them. The handler
    // acts on what is being written, and an empty event takes it off again.
    f.Edit->OnSaveTag = TzpSaveTagEvent(
        [](void *, TzpHTMLEditBase *, TzpHtmlTag &tag, bool &deleteTag) {
            deleteTag = tag.GetTagName() == QLatin1String("b");
        },
        nullptr);
    EXPECT_EQ(f.Body(), "<p>a bold word</p>");
    f.Edit->OnSaveTag = {};
    EXPECT_EQ(f.Body(), "<p>a <b>bold</b> word</p>"); // the document itself is unchanged
}

TEST(Saving, PlainTextHasALinePerBlock)
{
    EditorFixture f;
    f.Load("<p>one</p><ul><li>two</li></ul>");
    // Blocks are joined by a line end with none after the last, and the text of the list item is
    // indented by two spaces.
    EXPECT_EQ(f.Edit->GetPlainText(), "one\r\n  two");
}

TEST(Loading, BeautifiedOutputLoadsToTheSameBody)
{
    EditorFixture f;
    f.Edit->CodeGenerator.BeautifyCode = true;
    f.Load("<p>one <b>two</b></p><ul><li>three</li></ul>");
    const QString pretty = f.Body();
    // This makes sure that the beautifier really added line ends. Otherwise the load after it
    // would prove nothing about those blanks being left out of the content.
    EXPECT_TRUE(pretty.contains("\r\n"));
    f.Load(pretty);
    f.Edit->CodeGenerator.BeautifyCode = false;
    EXPECT_EQ(f.Body(), "<p>one <b>two</b></p><ul><li>three</li></ul>");
}

TEST(Loading, DocumentStylesAreAppliedOnlyWhenAsked)
{
    EditorFixture f;
    const QString html = "<html><head><style type=\"text/css\">p { margin-bottom: 30px }</style></head>"
                         "<body><p>a</p><p>b</p></body></html>";
    // The second argument is what changes between the loads: true ignores the document's own
    // styles and false applies them. The second line then moves from 36 to 56, because the bottom
    // margin of the first paragraph grows from 10 to 30 pixels.
    f.Edit->LoadHtml(html, true, false);
    EXPECT_EQ(f.Edit->TextNodes()[1]->AbsoluteTop(), 36);
    f.Edit->LoadHtml(html, false, false);
    EXPECT_EQ(f.Edit->TextNodes()[1]->AbsoluteTop(), 56);
}

TEST(Loading, OnlyTheFirstStylesheetLinkIsReported)
{
    EditorFixture f;
    QStringList links;
    // The icon link is passed over because of its rel value, "StyleSheet" matches in spite of its
    // capitals, and b.css is not reported because a.css came first.
    f.Edit->OnLoadExternalStylesheet = TzpLoadExternalStylesheetEvent(
        [](void *data, TzpHTMLEditBase *, const TzpMarkupTag &tag) {
            static_cast<QStringList *>(data)->append(tag.GetAttribute("href"));
        },
        &links);
    f.Load("<html><head><link rel=\"icon\" href=\"i\" /><link rel=\"StyleSheet\" href=\"a.css\" />"
           "<link rel=\"stylesheet\" href=\"b.css\" /></head><body><p>x</p></body></html>");
    EXPECT_EQ(links, QStringList{"a.css"});
}

TEST(Loading, AFailingDocumentBecomesOneEmptyParagraphAndIsReported)
{
    EditorFixture f;
    QStringList errors;
    f.Edit->OnDocumentLoadingError = TzpLoadingErrorEvent(
        [](void *data, TzpHTMLEditBase *, const QString &cls, const QString &message) {
            static_cast<QStringList *>(data)->append(cls + ": " + message);
        },
        &errors);
    // The text ends inside a tag, so the parse fails. The error goes to the handler with its class
    // name and message, and the editor is left with an empty paragraph and nothing to undo.
    f.Load("<p>unclosed <b");
    // This has to stop the test on failure, because the next line reads the first entry.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("EzpHtmlEditParser")) << errors[0].toStdString();
    EXPECT_EQ(f.Body(), "<p></p>");
    EXPECT_FALSE(f.Edit->CanUndo());
}

TEST(Loading, TheImporterCleansForeignHtml)
{
    EditorFixture f;
    // The third argument sends the HTML through the importer. Neither the script tag nor the code
    // inside it may survive, while the text in the font element stays.
    f.Edit->LoadHtml("plain <font color=red>text</font><script>alert(1)</script>", true, true);
    const QString body = f.Body();
    EXPECT_FALSE(body.contains("script")) << body.toStdString();
    EXPECT_FALSE(body.contains("alert")) << body.toStdString();
    EXPECT_TRUE(body.contains("text")) << body.toStdString();
}

TEST(StyleSheet, EqualInlineDeclarationsShareOneInternalStyle)
{
    EditorFixture f;
    const int32_t red1 = f.Edit->StyleIdForCss("color: red");
    const int32_t red2 = f.Edit->StyleIdForCss("color:red");
    EXPECT_EQ(red1, red2);
    // Taken after red is stored and before blue is added. The new style is named after the count
    // at that moment, so with 12 styles present it would be "internal-12".
    const int count = f.Edit->StyleSheet->GetCount();
    const int32_t blue = f.Edit->StyleIdForCss("color: blue");
    EXPECT_NE(blue, red1);
    EXPECT_EQ(f.Edit->StyleSheet->GetStyle(blue)->Name, QStringLiteral("internal-%1").arg(count));
    // Internal styles live in the same sheet but are left out of its CSS text. An empty
    // declaration gets no style at all, only -1.
    EXPECT_FALSE(f.Edit->StyleSheet->GetCssText().contains("internal-"));
    EXPECT_EQ(f.Edit->StyleIdForCss(""), -1);
}

TEST(StyleSheet, SetStyleAttributeAndApplyCss)
{
    EditorFixture f;
    // A lone dot and an empty string both lack a name to store the style under, so both are
    // refused with an exception.
    EXPECT_THROW(f.Edit->SetStyleAttribute(".", "color", "red"), EzpHtmlEditException);
    EXPECT_THROW(f.Edit->SetStyleAttribute("", "color", "red"), EzpHtmlEditException);
    f.Edit->SetStyleAttribute(".note", "margin-bottom", "20px");
    EXPECT_GE(f.Edit->StyleSheet->IndexOfStyle(TzpStyleSheet::SelectorKey("note", true)), 0);
    f.Load("<p>a</p><p>b</p>");
    f.Edit->ApplyCssText("p { margin-bottom: 0px }", false);
    // With the paragraph margin at 0 the second line sits at 26, which is 10 less than under the
    // default sheet.
    EXPECT_EQ(f.Edit->TextNodes()[1]->AbsoluteTop(), 26); // laid out again at once
    f.Edit->ApplyCssText("", true); // the default sheet is back
    EXPECT_EQ(f.Edit->TextNodes()[1]->AbsoluteTop(), 36);
}

// The document engine's test corpus: each file loads (through the importer, as the post
// editor does); saving, loading and saving again gives the first save back: the body exactly,
// the whole document but for the layout of the head (the parser folds blanks there), and the
// beautified document but for the blanks the beautifier lays out.
QString WithoutBlanks(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s+"))); }

TEST(Corpus, StableAfterTheFirstSave)
{
    const QString root = QStringLiteral(QB_SOURCE_DIR);
    QStringList files;
    for (const QString &folder : {root + "/tests/htmldoc/importer/data", root + "/tests/fuzz/corpus/htmldoc_importer",
                                  root + "/tests/fuzz/corpus/htmldoc_parser"})
        for (const QString &name : QDir(folder).entryList({"*.html"}, QDir::Files))
            files << folder + "/" + name;
    // Listing a folder that does not exist gives no names and no error, so without this minimum a
    // wrong path would let the test pass with nothing checked.
    ASSERT_GE(files.size(), 10);
    for (const QString &file : files) {
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(in.readAll());
        EditorFixture f;
        // Only this first load uses the importer. The later ones read the editor's own output
        // directly, so what it saves has to be readable without any cleaning.
        f.Edit->LoadHtml(html, true, true);
        const QString body = f.Body();
        const QString first = f.Edit->SaveHtml(true, true);
        f.Edit->LoadHtml(first, true, false);
        // The comparison is made inside EXPECT_TRUE so that a failure prints the short excerpt
        // from Difference and not two whole documents.
        EXPECT_TRUE(f.Body() == body) << file.toStdString() << " " << Difference(body, f.Body());
        const QString second = f.Edit->SaveHtml(true, true);
        EXPECT_TRUE(WithoutBlanks(second) == WithoutBlanks(first))
            << file.toStdString() << " " << Difference(WithoutBlanks(first), WithoutBlanks(second));
        // Beautifying stays on for both remaining saves, so like is compared with like. The next
        // file starts with a new fixture and the default setting.
        f.Edit->CodeGenerator.BeautifyCode = true;
        const QString pretty = f.Edit->SaveHtml(true, true);
        f.Edit->LoadHtml(pretty, true, false);
        const QString again = f.Edit->SaveHtml(true, true);
        EXPECT_TRUE(WithoutBlanks(again) == WithoutBlanks(pretty))
            << file.toStdString() << " " << Difference(WithoutBlanks(pretty), WithoutBlanks(again));
    }
}

} // namespace
