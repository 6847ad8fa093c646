// The document content back as text: HTML, plain and formatted text, tag texts, fingerprints.
#include "ChunkCases.h"

#include "htmldoc/zpCrc32.h"
#include "htmldoc/zpLookupLists.h"

namespace {
// Passes null for both ends of the range, so the content is written from the first element to the
// last. The caret text is put where the caret stands, and an empty one leaves no trace of it.
QString Html(const TzpDataChunk &c, bool numeric = false, const QString &caret = QString())
{
    return c.GetHtml(nullptr, nullptr, nullptr, caret, numeric);
}
} // namespace

TEST(Output, Html)
{
    // With numeric set, even characters that have a named reference are written by number: é gives
    // 233 instead of eacute. Markers and the object {pic} add nothing to the output, and an
    // attribute keeps the quotes it came with. A range includes both of its end elements, and a
    // null end lets it run to the last one.
    RunCases({
        ROW("<p>a[1]&amp;</p>", OP(return Html(c);), "<p>a&amp;</p>"),
        ROW("<p>a[1]&amp;</p>", OP(return Html(c, true);), "<p>a&#38;</p>"),
        ROW("a&nbsp;&lt;é", OP(return J({Html(c), Html(c, true)});), "a&nbsp;&lt;&eacute; a&#160;&#60;&#233;"),
        ROW("|", OP(return Html(c, false, QStringLiteral("<!-- pos -->"));), "<!-- pos -->"),
        ROW("|", OP(return Html(c);), ""),
        ROW("<img src='a\"b' />{pic}<br>", OP(return Html(c);), "<img src='a\"b' /><br>"),
        ROW("ab<i>c</i>d", OP(return c.GetHtml(E(c, "b"), E(c, "</i>"), nullptr, QString(), false);), "b<i>c</i>"),
        ROW("ab", OP(return c.GetHtml(E(c, "b"), nullptr, nullptr, QString(), false);), "b"),
    });
}

TEST(Output, CustomTagsAndCommentsWriteTheirSource)
{
    auto c = chunktext::Parse("<@cust>x</@cust><!-- note --><b>");
    chunktext::Find(*c, "<@cust>")->Tag->CustomTagText = QStringLiteral("<%=x%>");
    // An empty custom text is written as nothing at all; GetHtml does not fall back to the tag's
    // name.
    chunktext::Find(*c, "</@cust>")->Tag->CustomTagText = QString();
    EXPECT_EQ(Html(*c), QStringLiteral("<%=x%>x<!-- note --><b>"));
    // GetTextWithTags ignores CustomTagText and shows the tag by name. A comment is reduced to its
    // delimiters, without the note inside.
    EXPECT_EQ(c->GetTextWithTags(), QStringLiteral("<@cust>x</@cust><!--><b>"));
}

TEST(Output, PlainText)
{
    // Tags, markers, the caret and line breaks add nothing here, so a selection that runs across
    // an i tag still gives the bare letters. The last row joins three empty results, which leaves
    // just the two separating spaces.
    RunCases({
        ROW("<p>a&nbsp;b</p>«c»[1]|<br />d", OP(return J({c.GetText(), c.GetSelectedText()});), "a bcd c"),
        ROW("a«&nbsp;b<i>c»</i>", OP(return c.GetSelectedText();), "\u00a0bc"),
        ROW("<p class=\"x\">a&nbsp;</p>|<br />", OP(return c.GetTextWithTags();), "<p class=\"x\">a </p><br />"),
        ROW("", OP(return J({c.GetText(), c.GetTextWithTags(), c.GetFormattedText()});), "  "),
    });
}

TEST(Output, FormattedText)
{
    // Breaks come between blocks, not after the last one: two paragraphs, the second with a br
    // inside, give a, b and c with two breaks. An empty paragraph still gets its break, while a br
    // alone gives an empty string. A list item starts on a new line with an indent of two spaces,
    // even at the very start of the text.
    RunCases({
        ROW("<p>a</p><p>b<br />c</p>", OP(return c.GetFormattedText();), "a\r\nb\r\nc"),
        ROW("<ul><li>x</li></ul>", OP(return c.GetFormattedText();), "\r\n  x"),
        ROW("<p>a</p><p></p>", OP(return c.GetFormattedText();), "a\r\n"),
        // The indent of a block that opens on a fresh line adds to that of the block inside it.
        ROW("<div><p>a</p><ul><li>b</li><li>c<br /><br />d</li></ul></div>e",
            OP(return c.GetFormattedText();), "\r\n  a\r\n      b\r\n    c\r\n\r\nd\r\ne"),
        ROW("a<b>b</b>&nbsp;", OP(return c.GetFormattedText();), "ab\u00a0"),
        ROW("x", OP(return c.GetFormattedText();), "x"),
        ROW("<br />", OP(return c.GetFormattedText();), ""),
    });
}

TEST(Output, Crc32)
{
    EXPECT_EQ(StringCrc32(QByteArray("abc")), 0x352441C2u);
    // The empty input has to give 0, as a document without characters has the fingerprint 0.
    EXPECT_EQ(StringCrc32(QByteArray()), 0u);
    EXPECT_EQ(StringCrc32(QByteArray("123456789")), 0xCBF43926u);
}

TEST(Output, FingerprintFollowsTheCharactersOnly)
{
    auto c = chunktext::Parse("<p>ab|</p>");
    EXPECT_EQ(chunktext::Parse("<p></p>")->GetTextFingerprint(), 0u);
    const uint32_t before = c->GetTextFingerprint();
    QByteArray ids;
    for (const char *ch : {"a", "b"}) {
        // The fingerprint is the CRC of the character ids in document order, four bytes each,
        // lowest byte first: id 258 becomes 2, 1, 0, 0. The unsigned type keeps the shifts free of
        // sign bits.
        const uint32_t id = uint32_t(chunktext::Find(*c, ch)->Id);
        ids.append(char(id & 0xFF)).append(char((id >> 8) & 0xFF)).append(char((id >> 16) & 0xFF)).append(char(id >> 24));
    }
    EXPECT_EQ(before, StringCrc32(ids));

    // Tags around the characters do not change it.
    c->InsertTag(TzpHtmlTag::CreateFromText({}, QStringLiteral("<b>")), chunktext::Find(*c, "a"), false);
    // The closing tag goes directly after b and therefore before the caret, which now stands
    // outside the bold pair.
    c->InsertTag(TzpHtmlTag::CreateFromText({}, QStringLiteral("</b>")), chunktext::Find(*c, "b"), true);
    EXPECT_EQ(c->GetTextFingerprint(), before);
    // The same letter typed again is a new element.
    c->DeleteElement(chunktext::Find(*c, "b"), true);
    // The new letter lands at the caret, behind the closing b tag. The text reads ab as before,
    // but the new element has another id, and that alone changes the fingerprint.
    c->InsertTextAtCaret(QStringLiteral("b"), false);
    EXPECT_EQ(chunktext::Dump(*c), QStringLiteral("<p><b>a</b>b|</p>"));
    EXPECT_NE(c->GetTextFingerprint(), before);
}

TEST(Output, TagTexts)
{
    // GetTagText succeeds only for a complete pair holding nothing but text. An empty pair is a
    // success that overwrites t with an empty string, while a nested b tag makes it fail.
    // SetTagText replaces the content of an existing pair and does not create one.
    // DeleteTagAndContent leaves the document alone when the closing tag is absent. For the
    // inserting calls the last argument chooses the side of the given element: true is after it,
    // false before it.
    RunCases({
        ROW("<title>My page</title>", OP(QString t = QStringLiteral("junk"); bool ok = c.GetTagText(zpTag::Title, t); return J({B(ok), t});),
            "true My page"),
        ROW("<title>a<b>b</b></title>", OP(QString t; bool ok = c.GetTagText(zpTag::Title, t); return J({B(ok), "[" + t + "]"});),
            "false []"),
        ROW("<title></title>", OP(QString t = QStringLiteral("x"); bool ok = c.GetTagText(zpTag::Title, t); return J({B(ok), "[" + t + "]"});),
            "true []"),
        ROW("</title><title>x", OP(QString t; return B(c.GetTagText(zpTag::Title, t));), "false"),
        ROW("<head><title>old</title></head>", OP(bool ok = c.SetTagText(zpTag::Title, QStringLiteral("x")); return J({B(ok), D(c)});),
            "true <head><title>x</title></head>"),
        ROW("<title></title>", OP(c.SetTagText(zpTag::Title, QStringLiteral("ab")); return D(c);), "<title>ab</title>"),
        ROW("<head></head>", OP(bool ok = c.SetTagText(zpTag::Title, QStringLiteral("x")); return J({B(ok), D(c)});),
            "false <head></head>"),
        ROW("<title>a</title>", OP(return J({B(c.HasTagPair(zpTag::Title)), B(c.HasTagPair(zpTag::Style))});), "true false"),
        ROW("<title>", OP(return B(c.HasTagPair(zpTag::Title));), "false"),
        ROW("x<style>p{}</style>y", OP(bool ok = c.DeleteTagAndContent(zpTag::Style); return J({B(ok), D(c)});), "true xy"),
        ROW("x<style>", OP(bool ok = c.DeleteTagAndContent(zpTag::Style); return J({B(ok), D(c)});), "false x<style>"),
        ROW("<head></head>", OP(c.InsertTagWithText({}, zpTag::Title, QStringLiteral("T"), E(c, "<head>"), true); return D(c);),
            "<head><title>T</title></head>"),
        ROW("<head></head>", OP(c.InsertTagWithText({}, zpTag::Style, QString(), E(c, "</head>"), false); return D(c);),
            "<head><style></style></head>"),
        ROW("x", OP(c.InsertTagPairWithText(TzpHtmlTag::CreateFromText({}, QStringLiteral("<b class=\"k\">")),
                                             TzpHtmlTag::CreateFromText({}, QStringLiteral("</b>")), QStringLiteral("yz"), E(c, "x"), false);
                     return D(c);), "<b class=\"k\">yz</b>x"),
    });
}

TEST(Output, CopyElementTag)
{
    auto c = chunktext::Parse("<td width=\"30%\">x</td>");
    auto copy = TzpDataChunk::CopyElementTag(c->First);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), c->First->Tag.get());
    EXPECT_EQ(copy->GetTagText(), QStringLiteral("<td width=\"30%\">"));
    // A width in percent is returned as a negative number, so 30% gives -30.
    EXPECT_EQ(copy->GetWidth(), -30);
    // An element that is a character has no tag to copy, and the result is null.
    EXPECT_EQ(TzpDataChunk::CopyElementTag(chunktext::Find(*c, "x")), nullptr);
}
