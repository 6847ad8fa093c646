// What the post editor decides about a post's text: the fingerprint, the stored title, the
// clean-up before loading, file addresses, media elements and the published page's path.
#include "publishing/PostContent.h"

#include <gtest/gtest.h>

namespace {

using namespace post_content;

TEST(PostContent, FingerprintIsTheMd5OfTheUtf8Text)
{
    // Empty text has a fingerprint like any other, so a post without content is never confused
    // with one that has no fingerprint.
    EXPECT_EQ(Fingerprint(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Fingerprint("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_NE(Fingerprint("<p>a</p>"), Fingerprint("<p>A</p>")); // exact, letter case counts
    EXPECT_EQ(Fingerprint(QString::fromUtf8("ø")).size(), 32);
}

TEST(PostContent, TitleLosesDotsAndFileNameCharactersOnly)
{
    // Characters are dropped, not replaced, so "../../etc/passwd" closes up to "etcpasswd" and can
    // no longer name a folder. Blanks at the ends and letters of other scripts stay.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"My.Blog: Part?", "MyBlog Part"},
        {"a\"b*c/d:e<f>g?h\\i|j", "abcdefghij"},
        {"  Blanks Stay  ", "  Blanks Stay  "},
        {"../../etc/passwd", "etcpasswd"},
        {"Ünïcödé 東京", "Ünïcödé 東京"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CleanTitle(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(PostContent, CleanContentRestoresCdataMarkersAndDecodesNothing)
{
    // The comment signs around each CDATA marker go and the marker itself stays. It is found in
    // either letter case and written back in capitals.
    EXPECT_EQ(CleanContent("<script>/*<![CDATA[*/ x /*]]>*/</script>"), "<script><![CDATA[ x ]]></script>");
    EXPECT_EQ(CleanContent("/*<![cdata[*/"), "<![CDATA[");
    // Text the user typed stays as typed; escapes in addresses stay escapes.
    EXPECT_EQ(CleanContent("<p>100%41 and %zz</p>"), "<p>100%41 and %zz</p>");
    EXPECT_EQ(CleanContent("<img src=\"file:///home/me/a%20b.jpg\">"), "<img src=\"file:///home/me/a%20b.jpg\">");
}

TEST(PostContent, FileAddressEscapesWhatAPathMayNotHold)
{
    // A bare # would start a fragment and cut the path short, so it becomes %23. Letters outside
    // ASCII are escaped byte by byte in UTF-8: ø gives %C3%B8.
    EXPECT_EQ(FileAddress("/home/me/My Files/a b.mp3"), "file:///home/me/My%20Files/a%20b.mp3");
    EXPECT_EQ(FileAddress("/home/me/#1.mp3"), "file:///home/me/%231.mp3"); // no fragment
    EXPECT_EQ(FileAddress(QString::fromUtf8("/home/me/ø.jpg")), "file:///home/me/%C3%B8.jpg");
}

TEST(PostContent, MediaElementsNeedNoScriptAndEscapeTheAddress)
{
    EXPECT_EQ(VideoElement("file:///v.mp4", 320, 266),
              "<video src=\"file:///v.mp4\" width=\"320\" height=\"266\" controls=\"controls\"></video>");
    EXPECT_EQ(AudioElement("file:///a.mp3"), "<audio src=\"file:///a.mp3\" controls=\"controls\"></audio>");
    // The quote is escaped along with the angle brackets; otherwise it would close the attribute
    // and the rest would be read as markup.
    EXPECT_EQ(AudioElement("x\"><script>"), "<audio src=\"x&quot;&gt;&lt;script&gt;\" controls=\"controls\"></audio>");
}

TEST(PostContent, PublishedPageStaysInsideItsBlogsFolder)
{
    // The month is padded to two digits, 3 to "03". An empty result means that no path is given: a
    // name is refused, not repaired, when it is blank, consists of dots or contains a slash of
    // either kind.
    EXPECT_EQ(PublishedPagePath("/d/", "My Blog", 2008, 3, "First post"), "/d/publish/My Blog/2008/03/First post.htm");
    for (const char *title : {"..", ".", "../../x", "a/b", "a\\b", "", "   "})
        EXPECT_TRUE(PublishedPagePath("/d/", "Blog", 2008, 3, QString::fromLatin1(title)).isEmpty()) << title;
    for (const char *blog : {"..", "a/../..", "x\\y", ""})
        EXPECT_TRUE(PublishedPagePath("/d/", QString::fromLatin1(blog), 2008, 3, "t").isEmpty()) << blog;
    EXPECT_TRUE(PublishedPagePath("", "Blog", 2008, 3, "t").isEmpty());
}

} // namespace
