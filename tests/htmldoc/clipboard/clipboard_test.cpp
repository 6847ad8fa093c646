// The "HTML Format" clipboard text (header offsets in bytes of the UTF-8 text) and the split of
// pasted plain text into paragraphs.
#include "htmldoc/zpClipboard.h"
#include "htmldoc/zpGlobals.h"

#include "tests/htmldoc/PrintQString.h"

#include <gtest/gtest.h>

namespace {

QByteArray header(int startFragment, int endFragment)
{
    return QByteArray("Version:1.0\r\n"
                      "StartHTML:000000000\r\n"
                      "EndHTML:000000000\r\n"
                      "StartFragment:") +
           QByteArray::number(startFragment).rightJustified(9, '0') +
           "\r\nEndFragment:" + QByteArray::number(endFragment).rightJustified(9, '0') +
           "\r\nStartSelection:000000000\r\n"
           "EndSelection:000000000\r\n"
           "SourceURL:\r\n";
}

} // namespace

TEST(HtmlFormat, WritesTheHeaderWithByteOffsets)
{
    const QByteArray text = BuildHtmlFormatText(QStringLiteral("<p>x</p>"), 1, 8);
    EXPECT_EQ(text.size(), 173);
    EXPECT_EQ(text, header(163, 171) + "<p>x</p>\r\n");
    EXPECT_EQ(text.indexOf("<p>"), 163);
}

TEST(HtmlFormat, OffsetsCountUtf8Bytes)
{
    // "é" takes two bytes, "€" three, the musical G clef (a surrogate pair) four.
    const QString html = QStringLiteral("<b>\u00e9</b><i>\u20ac\U0001D11E</i>");
    const QByteArray text = BuildHtmlFormatText(html, 12, 14); // "€" and the clef
    EXPECT_EQ(text.left(163), header(163 + 12, 163 + 19));
    EXPECT_EQ(ExtractHtmlFragment(text), QStringLiteral("\u20ac\U0001D11E").toUtf8());

    const QByteArray whole = BuildHtmlFormatText(html, 1, html.size());
    EXPECT_EQ(ExtractHtmlFragment(whole), html.toUtf8());
    // A position inside the surrogate pair takes the whole character.
    EXPECT_EQ(ExtractHtmlFragment(BuildHtmlFormatText(html, 14, 14)),
              QStringLiteral("\U0001D11E").toUtf8());
    EXPECT_EQ(ExtractHtmlFragment(BuildHtmlFormatText(html, 13, 13)),
              QStringLiteral("\U0001D11E").toUtf8());
    const QByteArray empty = BuildHtmlFormatText(html, 5, 4);
    EXPECT_EQ(empty.left(163), header(163 + 5, 163 + 5));
    EXPECT_EQ(ExtractHtmlFragment(empty), QByteArray());
}

TEST(HtmlFormat, RefusesAFragmentOutsideTheText)
{
    const QString html = QStringLiteral("<p>x</p>");
    const std::pair<int, int> ranges[] = {{0, 8}, {1, 9}, {5, 3}, {-1, 2}, {10, 9}};
    for (const auto &[start, end] : ranges)
        EXPECT_THROW(BuildHtmlFormatText(html, start, end), EzpHtmlEditException)
            << start << ".." << end;
    EXPECT_NO_THROW(BuildHtmlFormatText(html, 9, 8)); // empty, at the very end
    EXPECT_NO_THROW(BuildHtmlFormatText(QString(), 1, 0));
}

TEST(HtmlFormat, ExtractsTheFragmentBetweenTheOffsets)
{
    // Names in another case, blanks around values, lines ended by LF alone.
    const QByteArray loose =
        "Version:1.0\nstartfragment: 100 \nENDFRAGMENT:104\nSourceURL:http://x/\n"
        "<html><body><!--StartFragment-->frag<!--EndFragment--></body></html>";
    ASSERT_EQ(loose.indexOf("frag<"), 100);

    const struct {
        QByteArray clipboard;
        QByteArray expected;
    } cases[] = {
        {header(163, 171) + "<p>x</p>\r\n", "<p>x</p>"},
        {loose, "frag"},
        // The search stops at the first line without a colon.
        {"Version 1.0\r\nStartFragment:0\r\nEndFragment:4\r\n", ""},
        {"StartFragment:0\r\n\r\nEndFragment:4\r\n", ""},
        // Missing, unreadable or impossible offsets give nothing.
        {"StartFragment:0\r\n", ""},
        {"StartFragment:abc\r\nEndFragment:4\r\n", ""},
        {"StartFragment:10\r\nEndFragment:4\r\n", ""},
        {"StartFragment:-5\r\nEndFragment:4\r\n", ""},
        {"StartFragment:0\r\nEndFragment:34\r\n", ""},
        {"StartFragment:0\r\nEndFragment:33\r\n", "StartFragment:0\r\nEndFragment:33\r\n"},
        {"StartFragment:33\r\nEndFragment:33\r\n", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractHtmlFragment(c.clipboard), c.expected) << c.clipboard.toStdString();
}

TEST(PlainTextPaste, SplitsIntoParagraphs)
{
    const struct {
        const char *text;
        QStringList entries;
    } cases[] = {
        {"a  b\r\n\r\nc ", {"a b\r", "\r", "c"}},
        {"   ", {}},
        {"", {}},
        {"\t x \t y\t\r\nz", {"x y\r", "z"}},
        {"a\r\n\r\n\r\nb", {"a\r", "\r", "\r", "b"}},
        {"one\ntwo", {"onetwo"}}, // line feeds alone are dropped
        {"end\r\n", {"end\r"}},
    };
    for (const auto &c : cases) {
        const auto list = SplitPlainTextIntoParagraphs(QString::fromUtf8(c.text));
        EXPECT_EQ(list->ToQStringList(), c.entries) << c.text;
    }
}
