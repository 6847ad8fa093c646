// The fixture notation itself: what it builds and that it dumps back to the same text.
#include "ChunkCases.h"

#include "htmldoc/zpLookupLists.h"

TEST(ChunkNotation, RoundTrips)
{
    // A literal bar, bracket or brace has to be spelled as a character reference, because the bare
    // signs already stand for the caret, a marker and an object. The greater-than sign may stay
    // bare.
    const char *texts[] = {
        "",
        "<div>x<p>y|</p>[7]</div>",
        "a&amp;b&lt;c&nbsp;d&#124;e&#91;f&#123;g&#9;h>",
        "«<b>x</b>»y«z»",
        "<a href=\"u\">l</a>{img1}[-3]",
        "<br /><@cust>x</@cust><!-- note -->",
    };
    for (const char *text : texts)
        EXPECT_EQ(chunktext::Dump(*chunktext::Parse(text)), QString::fromUtf8(text));
}

TEST(ChunkNotation, BuildsTheElements)
{
    auto c = chunktext::Parse("<p>a&nbsp;|[5]{pic}«b»</p>");
    const TzpChunkElement *e = c->First;
    ASSERT_TRUE(TzpDataChunk::IsBlockOpenTag(e));
    e = e->Next;
    EXPECT_EQ(e->Char, QChar(u'a'));
    e = e->Next;
    EXPECT_EQ(e->Char, HtmlCodeTable().GetNbspChar());
    e = e->Next;
    EXPECT_EQ(e->Kind, zpElementCaret);
    e = e->Next;
    EXPECT_EQ(e->Kind, zpElementMarker);
    EXPECT_EQ(e->MarkerId, 5);
    e = e->Next;
    EXPECT_EQ(e->Kind, zpElementObject);
    EXPECT_EQ(e->Object, chunktext::ObjectNamed(QStringLiteral("pic")));
    e = e->Next;
    EXPECT_EQ(e->Selected, 1);
    EXPECT_EQ(e->Next->Selected, 0);
    // The number after @ is the element's index. The caret, the marker and the object each take
    // one, so b stands at 6 when the p tag is at 0.
    EXPECT_EQ(chunktext::Describe(*c, chunktext::Find(*c, "b")), QStringLiteral("b@6"));
    EXPECT_THROW(chunktext::Find(*c, "zz"), std::out_of_range);
}

TEST(ChunkNotation, DumpNoticesBrokenLinks)
{
    auto c = chunktext::Parse("abc");
    TzpChunkElement *b = c->First->Next;
    b->Prev = nullptr;
    EXPECT_THROW(chunktext::Dump(*c), std::logic_error);
    // Mended before Last is bent, so that the second throw can come only from Last.
    b->Prev = c->First;
    c->Last = b;
    EXPECT_THROW(chunktext::Dump(*c), std::logic_error);
    // Makes the list whole again before the chunk is destroyed.
    c->Last = b->Next;
}
