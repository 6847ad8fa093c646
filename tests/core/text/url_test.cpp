// Address checks, address parts, URL encoding and link harvests of TStringutils.
#include "core/Stringutils.h"

#include "tests/core/QtPrint.h"

#include <gtest/gtest.h>

namespace {
QString q(const char *s) { return QString::fromUtf8(s); }
} // namespace

// Outer blanks are ignored and case does not matter, but a blank or tab inside, a doubled or final
// point in the host and a letter outside ASCII each refuse the address.
TEST(StringutilsUrl, IsUrl)
{
    // The ftp row has the same 11 characters as the shortest accepted address, so its length
    // cannot be what refuses it.
    struct Case {
        const char *text;
        bool expected;
    } cases[] = {
        {"http://a.bc", true},       // 11 characters: the shortest address
        {"ftp://aa.bc", false},      // no "ttp"
        {"ttp://aa.bcd", false},     // "ttp" at position 1
        {"http://x..com", false},
        {"http://a b.com", false},
        {"http://abc.com.", false},
        {"http://localhost", false}, // a one-word host
        {"http://www.x.com:8080/a", true},
        {"http://host:8080/a.b", false}, // the port stands before the first "."
        {"HTTP://WWW.X.COM/A", true},
        {"www.example.com", false},
        {"http://ex\xC3\xA4mple.com", false},
        {"https://a.bc.de", true},
        {"  http://a.bc  ", true},
        {"http://a\tb.com", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TStringutils::IsUrl(q(c.text)), c.expected) << c.text;
}

// These helpers work on the text alone, without checking it first, so addresses without a scheme
// such as "x.com/a" or "page.html" have defined results too.
TEST(StringutilsUrl, AddressParts)
{
    EXPECT_EQ(TStringutils::GetUrlScheme(q("http://x")), q("http"));
    EXPECT_EQ(TStringutils::GetUrlScheme(q("x.com/a")), QString());
    // Slashes with no scheme name before them give an empty text, the same result as an address
    // without a scheme.
    EXPECT_EQ(TStringutils::GetUrlScheme(q("//x")), QString());

    // The flag decides whether the scheme stays in front of the host. The letters keep their case,
    // so a caller that compares hosts has to ignore case itself.
    EXPECT_EQ(TStringutils::ExtractDomain(q("HTTP://Www.X.com/a/b"), false), q("Www.X.com"));
    EXPECT_EQ(TStringutils::ExtractDomain(q("HTTP://Www.X.com/a/b"), true), q("HTTP://Www.X.com"));
    EXPECT_EQ(TStringutils::ExtractDomain(q("https://x.org"), false), q("x.org"));
    EXPECT_EQ(TStringutils::ExtractDomain(q("www.x.com/a"), false), q("www.x.com"));

    // What follows the last slash counts as a file name if it holds a point. For "dir", "c" or
    // nothing after the slash, both functions hand back the whole address, and the point in the
    // folder "a.b" does not change that. Without a slash the folder is empty.
    struct Case {
        const char *address, *folder, *fileName;
    } cases[] = {
        {"http://x.com/x/page.html", "http://x.com/x/", "page.html"},
        {"http://x.com/x/", "http://x.com/x/", "http://x.com/x/"},
        {"http://x.com/dir", "http://x.com/dir", "http://x.com/dir"},
        {"page.html", "", "page.html"},
        {"http://x.com/a.b/c", "http://x.com/a.b/c", "http://x.com/a.b/c"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TStringutils::GetUrlFolder(q(c.address)), q(c.folder)) << c.address;
        EXPECT_EQ(TStringutils::GetUrlFileName(q(c.address)), q(c.fileName)) << c.address;
    }

    EXPECT_EQ(TStringutils::RemoveTrailingSlash(q("http://x/")), q("http://x"));
    // One call takes one slash away, so "a//" still ends in a slash afterwards.
    EXPECT_EQ(TStringutils::RemoveTrailingSlash(q("a//")), q("a/"));
    EXPECT_EQ(TStringutils::RemoveTrailingSlash(q(" a/")), q("a"));
    // The slash is looked for at the end of the text as given, where a blank stands here. The
    // blank is then trimmed and the slash stays, unlike a blank in front, which does no harm.
    EXPECT_EQ(TStringutils::RemoveTrailingSlash(q("a/ ")), q("a/"));
}

// The flag chooses the form of a blank: "+" as in form data, or "%20".
TEST(StringutilsUrl, UrlEncode)
{
    EXPECT_EQ(TStringutils::UrlEncode(q("a b&c"), true), q("a+b%26c"));
    EXPECT_EQ(TStringutils::UrlEncode(q("a b&c"), false), q("a%20b%26c"));
    EXPECT_EQ(TStringutils::UrlEncode(QString(), true), QString());
    // Letters and digits alone stay as they are. The marks - _ . ~ are escaped as well, though RFC
    // 3986 lets them stand, so the result can differ from that of other encoders.
    EXPECT_EQ(TStringutils::UrlEncode(q("A-z_0.~"), true), q("A%2Dz%5F0%2E%7E"));
    // Characters outside ASCII are escaped byte by byte in UTF-8, so one letter becomes two
    // escapes.
    EXPECT_EQ(TStringutils::UrlEncode(q("\xC3\xA4"), true), q("%C3%A4"));
}

TEST(StringutilsUrl, ExtractLinks)
{
    const QString html = q("<a href=\"http://x.com/a\" class=\"y\">t</a> <A HREF='/rel/'>r</a> <a href=\"#top\">");
    EXPECT_EQ(TStringutils::ExtractLinks(html, q("http://b.com")).ToQStringList(),
              (QStringList{q("http://x.com/a "), q("http://b.com/rel"), q("http://b.com")}));
    EXPECT_EQ(TStringutils::ExtractLinks(q("no links"), q("http://b.com")).Count(), 0);
}

// Relative addresses have two different bases. One that begins with "/" is joined to the second
// argument, one without it to the third, and a full address is taken as it stands.
TEST(StringutilsUrl, FindFeedLinks)
{
    TStringutils su;
    // Four of the six tags name an RSS or Atom type and have an address, yet three are expected:
    // the tag written LINK is not matched. The style sheet and the tag without href add nothing,
    // not even an empty entry.
    const QString html = q("<head>"
                           "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/feed.xml\">"
                           "<link type=\"application/atom+xml\" href='http://x.com/atom'>"
                           "<link type=\"application/rss+xml\" href=\"rss2.xml\" />"
                           "<link type=\"text/css\" href=\"s.css\">"
                           "<link type=\"application/rss+xml\">"
                           "<LINK type=\"application/rss+xml\" href=\"upper.xml\">"
                           "</head>");
    EXPECT_EQ(su.FindFeedLinks(html, q("http://x.com"), q("http://x.com/blog/")).ToQStringList(),
              (QStringList{q("http://x.com/feed.xml"), q("http://x.com/atom"), q("http://x.com/blog/rss2.xml")}));
    EXPECT_EQ(su.FindFeedLinks(q("<p>none</p>"), q("r"), q("b")).Count(), 0);
}

// Two conditions must hold: the address stands in quotes, which leaves out e.gif, and it ends in a
// picture extension in either case, which leaves out d.txt but keeps big.JPEG.
TEST(StringutilsUrl, ExtractImageUrls)
{
    const QString html = q("<img src=\"a.jpg\"> <img src='x/y.gif'> <img src=\"d.txt\"> <img src=e.gif>"
                           " <img src=\"big.JPEG\">");
    EXPECT_EQ(TStringutils::ExtractImageUrls(html).ToQStringList(),
              (QStringList{q("a.jpg"), q("x/y.gif"), q("big.JPEG")}));
    EXPECT_EQ(TStringutils::ExtractImageUrls(q("<p>no images</p>")).Count(), 0);
}

TEST(StringutilsUrl, ExtractFileLinksIsSortedWithoutDuplicates)
{
    TStringutils su;
    // The address that sorts last comes first and is repeated, so that both the sorting and the
    // dropping of repeats show in the result.
    const QString html = q("<a href=\"file:///z/b.txt\">b</a>\n"
                           "<a href=\"file:///a/c.txt\">c</a>\n"
                           "<a href=\"file:///z/b.txt\">again</a>\n");
    EXPECT_EQ(su.ExtractFileLinks(html).ToQStringList(), (QStringList{q("file:///a/c.txt"), q("file:///z/b.txt")}));
    // Without a match the list holds one empty text, so its count is not the number of links.
    // ExtractImageUrls gives an empty list in the same case.
    EXPECT_EQ(su.ExtractFileLinks(q("<p>none</p>")).ToQStringList(), QStringList{QString()});
}

TEST(StringutilsUrl, ExtractLocalFilePaths)
{
    const QString text = q("see c:\\docs\\a.txt and \"file:///home/u/b.pdf\" or d:/x/y.doc");
    // The result does not follow the order of the text: the file address stands second there and
    // comes last here. The quotes round it are not part of the path.
    EXPECT_EQ(TStringutils::ExtractLocalFilePaths(text).ToQStringList(),
              (QStringList{q("c:\\docs\\a.txt"), q("d:/x/y.doc"), q("file:///home/u/b.pdf")}));
    EXPECT_EQ(TStringutils::ExtractLocalFilePaths(q("nothing local")).Count(), 0);
}
