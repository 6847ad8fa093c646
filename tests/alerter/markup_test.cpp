/*
 * Checks the alert markup in two stages: parsing a text into plain, bold, break and indent runs,
 * then laying the runs out as words with a line and an x position. Parser tests compare runs in
 * the short form built by Dump, or by their text and fields. Layout tests parse first, then
 * compare word positions and widths with measurements from the fixture's font, so they do not
 * depend on fixed glyph widths. Markup that is not recognised must come through as text, while
 * direction controls are removed.
 */
#include "alerter/MiniMarkup.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

using plat::MarkupRun;

// Runs as a short string: [plain] [B:bold] {br} {ind n}, a non-breaking space as {nbsp}.
std::string Dump(const QList<MarkupRun> &runs)
{
    QString out;
    for (const MarkupRun &run : runs) {
        switch (run.kind) {
        case MarkupRun::Kind::Break:
            out += u"{br}";
            break;
        case MarkupRun::Kind::Indent:
            out += QStringLiteral("{ind %1}").arg(run.indent);
            break;
        case MarkupRun::Kind::Text: {
            QString text = run.text;
            // A non-breaking space would look like an ordinary one in a failure message, so it is
            // spelled out.
            text.replace(QChar(0x00A0), QStringLiteral("{nbsp}"));
            out += (run.bold ? QStringLiteral("[B:") : QStringLiteral("[")) + text + QStringLiteral("]");
            break;
        }
        }
    }
    return out.toStdString();
}

TEST(MiniMarkup, TextsTheMainProgramSends)
{
    // Bold carries over a break, which splits the text into two bold runs. The space before
    // "aborted" stays in its run: the parser does not trim, and white space is dealt with in the
    // layout.
    struct Case { const char *markup; const char *runs; } cases[] = {
        {"&nbsp;&nbsp;<br><b>New Feeds</b><br>12 new articles",
         "[{nbsp}{nbsp}]{br}[B:New Feeds]{br}[12 new articles]"},
        {"&nbsp;&nbsp;<br><b>The update was<br> aborted</b><br>",
         "[{nbsp}{nbsp}]{br}[B:The update was]{br}[B: aborted]{br}"},
        {"<BR><IND x=\"10\">Uploading data to Orlith<br><br><IND x=\"10\">Content of bob.xml is being uploaded",
         "{br}{ind 10}[Uploading data to Orlith]{br}{br}{ind 10}[Content of bob.xml is being uploaded]"},
        {"Found 3 comments", "[Found 3 comments]"},
        {"Message from bob<br><br>see you", "[Message from bob]{br}{br}[see you]"},
        {"<B>Quillbox</B>", "[B:Quillbox]"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Dump(plat::ParseMiniMarkup(QString::fromUtf8(c.markup))), c.runs) << c.markup;
}

// Direction controls would let a text reorder what the user reads ("U+202E" turns "txt.exe" round):
// they are dropped; letters of right-to-left scripts stay.
TEST(MiniMarkup, BidirectionalControlsAreDropped)
{
    // The last two cases guard against dropping too much: Hebrew letters, the zero-width space and
    // the non-breaking space must all survive.
    struct Case { const char16_t *markup; const char16_t *text; } cases[] = {
        {u"Invoice \u202Efdp.exe", u"Invoice fdp.exe"},
        {u"\u202Ereversed", u"reversed"},
        {u"a\u202Ab\u202Bc\u202Cd\u202De", u"abcde"},
        {u"\u2066x\u2067y\u2068z\u2069", u"xyz"},
        {u"\u200Eleft\u200Fright\u061C", u"leftright"},
        {u"\u05E9\u05DC\u05D5\u05DD", u"\u05E9\u05DC\u05D5\u05DD"},
        {u"\u200B\u00A0", u"\u200B\u00A0"},
    };
    for (const auto &c : cases) {
        const auto runs = plat::ParseMiniMarkup(QString::fromUtf16(c.markup));
        QString text;
        for (const MarkupRun &run : runs)
            text += run.text;
        EXPECT_EQ(text, QString::fromUtf16(c.text)) << Dump(runs);
    }
    // Once the control is dropped nothing is left between the bold tags, and no empty bold run may
    // remain.
    EXPECT_EQ(Dump(plat::ParseMiniMarkup(QStringLiteral("<b>\u202E</b>x"))), "[x]");
}

TEST(MiniMarkup, TagFormsAndLetterCase)
{
    // A closing tag without an opening one vanishes, and bold around a lone break yields just the
    // break. In "<<b>x" the first "<" starts no tag and stays text, while the second is still read
    // as the start of one.
    struct Case { const char *markup; const char *runs; } cases[] = {
        {"a<br/>b<br />c<Br>d", "[a]{br}[b]{br}[c]{br}[d]"},
        {"<b>bold</B> plain", "[B:bold][ plain]"},
        {"<b><br></b>", "{br}"},
        {"</b>x", "[x]"},
        {"<ind x=7>a", "{ind 7}[a]"},
        {"<IND  X = \"25\" >a", "{ind 25}[a]"},
        {"&NBSP;", "[{nbsp}]"},
        {"<<b>x", "[<][B:x]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Dump(plat::ParseMiniMarkup(QString::fromUtf8(c.markup))), c.runs) << c.markup;
}

// Anything outside the four constructs is shown exactly as it was sent.
TEST(MiniMarkup, EverythingElseStaysLiteralText)
{
    // Near misses matter most here: a missing semicolon or ">", a space after "<", a negative or
    // five-digit indent, an extra attribute. Entities other than &nbsp; are not decoded, so
    // "&lt;b&gt;" cannot turn into a tag.
    const char *cases[] = {
        "<i>x</i>",
        "<a href=\"http://example.com/\">link</a>",
        "<img src=\"file:///etc/passwd\">",
        "<script>alert(1)</script>",
        "&lt;b&gt;",
        "&amp;nbsp;",
        "&nbsp",
        "<b",
        "a < b > c",
        "<IND x=\"-5\">",
        "<IND x=\"10\" y=\"2\">",
        "<IND x=\"12345\">",
        "<br x>",
        "<font color=red>",
        "<p>",
    };
    for (const char *markup : cases) {
        const QString text = QString::fromUtf8(markup);
        const auto runs = plat::ParseMiniMarkup(text);
        // One run is required, not just the right text: a "<" that opens no known tag must not
        // split the text around it. The assertion also protects the runs[0] accesses below.
        ASSERT_EQ(runs.size(), 1) << markup;
        EXPECT_EQ(runs[0].kind, MarkupRun::Kind::Text) << markup;
        EXPECT_FALSE(runs[0].bold) << markup;
        EXPECT_EQ(runs[0].text, text) << markup;
    }
    EXPECT_EQ(Dump(plat::ParseMiniMarkup(QStringLiteral("<b><i>x</i></b>"))), "[B:<i>x</i>]");
}

class MiniMarkupLayout : public ::testing::Test {
protected:
    // font must be declared before fm, because members are initialised in declaration order and fm
    // is built from it.
    QFont font{QStringLiteral("DejaVu Sans"), 8};
    QFontMetrics fm{font};

    plat::MarkupLayout Layout(const char *markup, int width)
    {
        return plat::LayoutMiniMarkup(plat::ParseMiniMarkup(QString::fromUtf8(markup)), font, width);
    }
};

TEST_F(MiniMarkupLayout, BreaksAndIndentsPlaceWords)
{
    const auto layout = Layout("&nbsp;&nbsp;<br><b>New Feeds</b><br><IND x=\"10\">12 new", 500);
    ASSERT_EQ(layout.words.size(), 5);
    EXPECT_EQ(layout.lines, 3);
    EXPECT_EQ(layout.words[0].text, QString(2, QChar(0x00A0)));
    EXPECT_EQ(layout.words[0].line, 0);
    EXPECT_EQ(layout.words[1].text, u"New");
    EXPECT_TRUE(layout.words[1].bold);
    EXPECT_EQ(layout.words[1].line, 1);
    EXPECT_EQ(layout.words[1].x, 0);
    EXPECT_EQ(layout.words[3].text, u"12");
    EXPECT_EQ(layout.words[3].line, 2);
    EXPECT_EQ(layout.words[3].x, 10);
    EXPECT_FALSE(layout.words[3].bold);
}

TEST_F(MiniMarkupLayout, BoldWordsAreMeasuredInTheBoldFace)
{
    QFont bold(font);
    bold.setBold(true);
    const auto layout = Layout("<b>New</b>Feeds", 500);
    ASSERT_EQ(layout.words.size(), 2);
    // No white space separates the two words in the markup, so the second begins exactly where the
    // bold "New" ends, with no space width added.
    EXPECT_EQ(layout.words[1].x, QFontMetrics(bold).horizontalAdvance(QStringLiteral("New")));
}

TEST_F(MiniMarkupLayout, WhiteSpaceCollapsesAndWrapsButNbspDoesNot)
{
    const auto spaced = Layout("a \r\n\t b", 500);
    ASSERT_EQ(spaced.words.size(), 2);
    // The five white-space characters between the letters, line ends and tab included, take the
    // width of a single space.
    EXPECT_EQ(spaced.words[1].x, fm.horizontalAdvance(QStringLiteral("a")) + fm.horizontalAdvance(QChar(u' ')));

    // One pixel short of "x aaa bbb" measured word by word, as the layout measures it.
    const int space = fm.horizontalAdvance(QChar(u' '));
    // Being one pixel short, the line still holds "x aaa" but not "bbb", which must move to the
    // start of the next line.
    const int width = fm.horizontalAdvance(QStringLiteral("x")) + space + fm.horizontalAdvance(QStringLiteral("aaa"))
                      + space + fm.horizontalAdvance(QStringLiteral("bbb")) - 1;
    const auto wrapped = Layout("x aaa bbb", width);
    ASSERT_EQ(wrapped.words.size(), 3);
    EXPECT_EQ(wrapped.words[1].line, 0);
    EXPECT_EQ(wrapped.words[2].line, 1);
    EXPECT_EQ(wrapped.words[2].x, 0);

    // With the non-breaking space "aaa bbb" is a single word. It no longer fits behind "x", so it
    // moves down whole instead of being split at the space.
    const auto kept = Layout("x aaa&nbsp;bbb", width);
    ASSERT_EQ(kept.words.size(), 2);
    EXPECT_EQ(kept.words[1].text, QStringLiteral("aaa\u00A0bbb"));
    EXPECT_EQ(kept.words[1].line, 1);
}

TEST_F(MiniMarkupLayout, AWordWiderThanTheLineIsCut)
{
    const int width = fm.horizontalAdvance(QStringLiteral("abc"));
    const auto layout = Layout("abcdefghij", width);
    QString joined;
    int line = -1;
    for (const auto &word : layout.words) {
        EXPECT_LE(fm.horizontalAdvance(word.text), width) << word.text.toStdString();
        EXPECT_EQ(word.line, line + 1);
        line = word.line;
        joined += word.text;
    }
    EXPECT_EQ(joined, u"abcdefghij");
    // Only a lower bound, because letter widths differ: narrow letters such as "i" and "j" may let
    // a piece hold more than three.
    EXPECT_GE(layout.words.size(), 3);
}

// Characters outside the basic plane are two UTF-16 units: a cut never falls between them.
TEST_F(MiniMarkupLayout, ACutKeepsSurrogatePairsWhole)
{
    const QString face = QStringLiteral("\U0001F600");
    const QString word = face.repeated(40);
    const auto layout = Layout(word.toUtf8().constData(), fm.horizontalAdvance(face.repeated(3)));
    ASSERT_GE(layout.words.size(), 2);
    QString joined;
    for (const auto &piece : layout.words) {
        // Both checks are needed: a piece that starts in the middle of a pair and ends in the
        // middle of another has an even length too, but its first unit is a low surrogate.
        EXPECT_EQ(piece.text.size() % 2, 0) << piece.text.size();
        EXPECT_TRUE(piece.text.front().isHighSurrogate());
        joined += piece.text;
    }
    EXPECT_EQ(joined, word);
}

} // namespace
