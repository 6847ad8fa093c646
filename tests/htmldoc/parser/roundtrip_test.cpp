// Properties over many documents: what the parser reads and the content writes back reads back
// to the same content (parse, write, parse, write gives the same text twice); and real HTML
// files of this machine never make the parser raise.
#include "tests/htmldoc/parser/ParserOwner.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <random>

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// Random documents built from the kinds of markup the editor meets: blocks, inline tags with attributes,
// text with references, blanks and tabs, comments and the caret comment, images and line
// breaks, variables and percent signs, tags the table does not know (closed, empty or never
// closed), and a head.
class DocumentMaker {
public:
    explicit DocumentMaker(unsigned seed) : m_random(seed) {}

    QString Document()
    {
        QString html;
        if (chance(3))
            html += S("<!DOCTYPE html>\n");
        const bool whole = chance(2);
        if (whole) {
            html += S("<html>\n<head>");
            if (chance(2))
                html += S("<title>") + pick({"Notes", "A  title", "x\ty"}) + S("</title>");
            if (chance(2))
                html += S("<meta name=author content='Me'><link rel=stylesheet href=s.css>");
            if (chance(3))
                html += S("<!-- head comment -->");
            html += S("</head>\n<body>");
        }
        const int blocks = 1 + pick(5);
        for (int i = 0; i < blocks; ++i)
            html += Block(2);
        if (whole)
            html += S("</body>\n</html>\n");
        return html;
    }

private:
    QString Block(int depth)
    {
        switch (pick(depth > 0 ? 6 : 3)) {
        case 0:
            return S("<p>") + Inline(2) + S("</p>");
        case 1:
            return S("<h2 class=t>") + Inline(1) + S("</h2>");
        case 2:
            return S("<div style='color:red'>") + Inline(2) + S("</div>");
        case 3:
            return S("<ul><li>") + Inline(1) + S("</li><li>") + Block(depth - 1) + S("</li></ul>");
        case 4:
            return S("<table border=1><tr><td>") + Inline(1) + S("</td><td>") + Block(depth - 1) +
                   S("</td></tr></table>");
        default:
            return S("<blockquote>\n") + Block(depth - 1) + S("\n</blockquote>");
        }
    }

    QString Inline(int depth)
    {
        QString html;
        const int parts = 1 + pick(5);
        for (int i = 0; i < parts; ++i) {
            switch (pick(depth > 0 ? 14 : 9)) {
            case 0:
            case 1:
            case 2:
                html += Text();
                break;
            case 3:
                html += pick({"<br>", "<br />", "<img src=a.png>", "<IMG SRC='b c.gif' alt=\"x\"></img>"});
                break;
            case 4:
                html += pick({"<!-- note -->", "<!--x-->", "<!-- EDITING POSITION -->", "<!---->"});
                break;
            case 5:
                html += pick({"%x%", "%none%", "50% off", "100%"});
                break;
            case 6:
                html += pick({"<foo a='1'>in<b>ner</b></foo>", "<foo/>", "<bar>", "</baz>"});
                break;
            case 7:
                html += pick({"<o:p></o:p>", "<font face=Arial>f</font>", "<x>%x%</x>"});
                break;
            case 8:
                html += pick({"&nbsp;", "\t", "  \r\n  ", "&#8212;", "&amp;amp;"});
                break;
            default: {
                const char *tag = pick({"b", "i", "u", "span", "strong", "em", "a", "s", "cite"});
                const QString name = S(tag);
                QString open = u'<' + name;
                if (name == QLatin1String("a"))
                    open += S(" href=\"http://example.com/?a=1&amp;b=2\"");
                if (chance(3))
                    open += S(" title='say \"hi\"'");
                html += open + u'>' + Inline(depth - 1) + S("</") + name + u'>';
                break;
            }
            }
        }
        return html;
    }

    QString Text()
    {
        static const char *const words[] = {
            "word", "Caf\xC3\xA9", "a&amp;b", "&lt;tag&gt;", "&quot;q&quot;", "&mdash;",
            "&hellip;", "&bogus;", "x &#65; y", "&#x1F600;", "\xE2\x82\xAC", "semi;colon",
            "tab\there", "two  spaces", "line\nbreak", "&eacute;t&eacute;", "it's", "a > b"};
        QString text;
        const int n = 1 + pick(4);
        for (int i = 0; i < n; ++i)
            text += (i ? S(" ") : QString()) + S(words[pick(int(std::size(words)))]);
        return text;
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool chance(int oneIn) { return pick(oneIn) == 0; }
    const char *pick(std::initializer_list<const char *> options)
    {
        return options.begin()[pick(int(options.size()))];
    }

    std::mt19937 m_random;
};

QString ParseAndWrite(const QString &html)
{
    ParserOwner owner;
    owner.values[S("x")] = S("value");
    TzpHtmlParser parser(kCaretComment);
    owner.Bind(parser);
    auto chunk = parser.Parse(html, false);
    return WriteBody(*chunk);
}

} // namespace

TEST(ParserRoundTrip, WritingIsStableAfterTheFirstWrite)
{
    for (unsigned seed = 1; seed <= 400; ++seed) {
        const QString html = DocumentMaker(seed).Document();
        const QString first = ParseAndWrite(html);
        const QString second = ParseAndWrite(first);
        ASSERT_EQ(second, first) << "seed " << seed << ", input:\n" << html.toStdString();
    }
}

// Documents of a few hundred thousand characters and more, for which the parser first readies
// megabytes of heap (and again for a larger one): read from a text or from a stream, they come
// back as their parts do one by one.
TEST(ParserRoundTrip, LargeDocumentsComeBackAsTheirParts)
{
    const auto part = [](int n) {
        return S("<h2 class=\"t\">Entry ") + QString::number(n) +
               S("</h2>\n<p>Caf&eacute; &amp; <b>news</b>\tof the <a href=\"http://example.com/") +
               QString::number(n) + S("\">day</a>&nbsp;%x% <br />&lt;end&gt;</p>\n<!-- note -->");
    };
    for (const int parts : {2500, 6000}) {
        QString whole, expected;
        for (int n = 0; n < parts; ++n) {
            whole += part(n);
            expected += ParseAndWrite(part(n));
        }
        ASSERT_GT(whole.size(), 300000);
        EXPECT_EQ(ParseAndWrite(whole), expected) << parts << " parts from a text";

        QBuffer stream;
        stream.setData(whole.toUtf8());
        stream.open(QIODevice::ReadOnly);
        ParserOwner owner;
        owner.values[S("x")] = S("value");
        TzpHtmlParser parser(kCaretComment);
        owner.Bind(parser);
        const auto chunk = parser.Parse(stream, false);
        ASSERT_TRUE(chunk);
        EXPECT_EQ(WriteBody(*chunk), expected) << parts << " parts from a stream";
    }
}

TEST(ParserRoundTrip, GeneratedDocumentsPassTheSyntaxCheck)
{
    // The documents keep the nesting rules once "<br>" is written "<br />" and the stray
    // closing tags are gone (a stray closing tag of an unknown name takes everything up to the
    // next one of its name as its content), so the check passes them all.
    for (unsigned seed = 1; seed <= 100; ++seed) {
        QString html = DocumentMaker(seed).Document();
        html.replace(S("<br>"), S("<br />"));
        html.remove(S("</baz>"));
        TzpHtmlParser parser(kCaretComment);
        EXPECT_NO_THROW(parser.Parse(html, true)) << "seed " << seed << ":\n" << html.toStdString();
    }
}

// The HTML files under /usr/share/doc: at most MaxFiles of them, each at most MaxBytes, read as
// UTF-8, parsed without and with checking. Neither parse may raise anything but the parser's
// own two errors, and without checking only a file that ends inside a tag may raise at all.
TEST(ParserRobustness, HtmlFilesOfThisMachine)
{
    constexpr int MaxFiles = 120;
    constexpr qint64 MaxBytes = 256 * 1024;
    QStringList files;
    QDirIterator it(S("/usr/share/doc"), {S("*.html"), S("*.htm")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort(); // the same files on every run
    if (files.isEmpty())
        GTEST_SKIP() << "no HTML files under /usr/share/doc";

    int parsed = 0;
    for (const QString &path : std::as_const(files)) {
        QFile file(path);
        if (file.size() > MaxBytes || !file.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(file.readAll());
        if (++parsed > MaxFiles)
            break;
        SCOPED_TRACE(path.toStdString());
        ParserOwner owner;
        TzpHtmlParser parser(kCaretComment);
        owner.Bind(parser);
        try {
            auto chunk = parser.Parse(html, false);
            ASSERT_NE(chunk, nullptr);
            chunk->GetHtml(nullptr, nullptr, nullptr, kCaretComment, false);
        } catch (const EzpHtmlEditParserError &e) {
            // Only when the text really ends inside a tag: a "<" after the last ">".
            EXPECT_GT(html.lastIndexOf(u'<'), html.lastIndexOf(u'>')) << e.Message.toStdString();
        }
        TzpHtmlParser checking(kCaretComment);
        try {
            checking.Parse(html, true);
        } catch (const EzpHtmlEditParserError &) {
        } catch (const EzpHtmlEditParserSyntaxError &) {
        }
    }
    EXPECT_GT(parsed, 0);
}
