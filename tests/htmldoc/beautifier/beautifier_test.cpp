// Laying out saved HTML: the layout rules on small cases, and over many random texts the
// property that only blanks and line breaks change.
#include "htmldoc/zpHtmlBeautifier.h"
#include "tests/htmldoc/PrintQString.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <random>

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// Lines joined with CR LF.
QString Lines(std::initializer_list<const char *> lines)
{
    QStringList list;
    for (const char *line : lines)
        list << S(line);
    return list.join(S("\r\n"));
}

} // namespace

TEST(HtmlBeautifier, Layout)
{
    struct Case {
        const char *input;
        QString output;
        int indentation = 2;
        int lineLength = 80;
    };
    const Case cases[] = {
        {"<p>Hello</p>", Lines({"<p>", "  Hello", "</p>", "", ""})},
        {"<ul><li>a</li></ul>", Lines({"<ul>", "  <li>", "    a", "  </li>", "</ul>", "", ""})},
        {"<p>a <b>b</b></p>", Lines({"<p>", "  a <b>b</b>", "</p>", "", ""})},
        {"   x", S("x")},
        {"<p>x", Lines({"<p>", "  x"})},
        {"a<b", S("a<b")},
        {"", S("")},
        // Block tags in any case; empty block tags, comments and line breaks stay on the line.
        {"<DIV class=x><P />t<br /><!-- c --></DIV>",
         Lines({"<DIV class=x>", "  <P />t<br /><!-- c -->", "</DIV>", "", ""})},
        {"<table><tr><td>1</td></tr></table>x",
         Lines({"<table>", "  <tr>", "    <td>", "      1", "    </td>", "  </tr>", "</table>", "",
                "x"})},
        // Indentation size and a tag that starts a line.
        {"<blockquote><b>q</b></blockquote>", Lines({"<blockquote>", "    <b>q</b>", "</blockquote>", "", ""}),
         4},
        // Tabs are no blanks; line breaks of the input count as line breaks.
        {"<p>\tx\r\n   y</p>", Lines({"<p>", "  \tx", "  y", "</p>", "", ""})},
        // Stray closing blocks take the level below 0: no indentation, no blank line.
        {"</p>a</p><p>b</p>", Lines({"</p>a", "</p>", "<p>", "b", "</p>"})},
        // Wrapping at the first space after the line has passed the length.
        {"<p>aaaa bbbb cccc</p>", Lines({"<p>", "  aaaa bbbb", "  cccc", "</p>", "", ""}), 2, 8},
        {"one two three", Lines({"one two", "three"}), 2, 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BeautifyHtml(S(c.input), c.indentation, c.lineLength), c.output) << c.input;
}

TEST(HtmlBeautifier, WrapsLongParagraphs)
{
    QString words;
    while (words.size() < 200)
        words += S("word ");
    words = words.trimmed();
    const QString out = BeautifyHtml(S("<p>") + words + S("</p>"), 2, 80);
    const QStringList lines = out.split(S("\r\n"));
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.first(), S("<p>"));
    // Every text line is indented by 2, breaks at the first space once past 80 characters, and
    // so is at most 80 plus one word long.
    for (int i = 1; i < lines.size() - 3; ++i) {
        EXPECT_TRUE(lines[i].startsWith(S("  word"))) << lines[i].toStdString();
        EXPECT_LE(lines[i].size(), 85);
        if (i < lines.size() - 4) {
            EXPECT_GT(lines[i].size(), 80);
        }
    }
    QString joined = out;
    joined.remove(S("\r\n  "));
    EXPECT_EQ(joined.count(S("word")), words.count(S("word")));
}

namespace {

QString RandomHtml(std::mt19937 &random)
{
    static const char *const fragments[] = {
        "<p>", "</p>", "<div class=\"a b\">", "</div>", "<UL>", "</ul>", "<li>", "</li>",
        "<table border=\"1\">", "<tr>", "<td>", "</td>", "</tr>", "</table>", "<h2>", "</h2>",
        "<b>", "</b>", "<a href=\"x y\">", "</a>", "<br />", "<img src=\"a b.png\" />",
        "<!-- a  comment -->", "<p />", " ", "  ", "   ", "\t", "\r\n", "\n", "word", "x",
        "a-long-word-without-any-spaces-at-all", "&nbsp;", "&amp;", "<", ">", "%v%"};
    std::uniform_int_distribution<int> pick(0, int(std::size(fragments)) - 1);
    std::uniform_int_distribution<int> count(0, 120);
    QString html;
    const int n = count(random);
    for (int i = 0; i < n; ++i)
        html += S(fragments[pick(random)]);
    return html;
}

bool isBreakOrBlank(QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; }

QString withoutBreaksAndBlanks(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (!isBreakOrBlank(c))
            out += c;
    return out;
}

// For each character that is no blank or break, after the first: whether blanks or breaks stand
// between it and the one before.
std::vector<bool> separated(const QString &text)
{
    std::vector<bool> marks;
    bool gap = false;
    for (QChar c : text) {
        if (isBreakOrBlank(c)) {
            gap = true;
        } else {
            marks.push_back(gap);
            gap = false;
        }
    }
    if (!marks.empty())
        marks.front() = false; // blanks before the first character separate nothing
    return marks;
}

// The tag texts the beautifier reads: from "<" to the next ">".
QStringList tagTexts(const QString &text)
{
    QStringList tags;
    for (qsizetype i = text.indexOf(u'<'); i >= 0; i = text.indexOf(u'<', i + 1)) {
        const qsizetype close = text.indexOf(u'>', i + 1);
        if (close < 0)
            break;
        tags << text.mid(i, close - i + 1);
        i = close;
    }
    return tags;
}

} // namespace

TEST(HtmlBeautifier, ChangesNothingButBlanksAndLineBreaks)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 2000; ++round) {
        const QString html = RandomHtml(random);
        const int indentation = round % 4;
        const int lineLength = 5 + round % 60;
        const QString out = BeautifyHtml(html, indentation, lineLength);
        SCOPED_TRACE(html.toStdString());
        ASSERT_EQ(withoutBreaksAndBlanks(out), withoutBreaksAndBlanks(html));
        // Nothing that was apart comes together, and every tag stays as written.
        const std::vector<bool> before = separated(html), after = separated(out);
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_TRUE(!before[i] || after[i]) << "joined at " << i;
        ASSERT_EQ(tagTexts(out), tagTexts(html));
    }
}
