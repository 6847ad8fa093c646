// The Blogger client against a stand-in of the Atom API 0.3 on https://127.0.0.1: the account's
// blogs and a blog's entries with the Basic header checked by the server, the answers it reads,
// where the credentials may go, and its failures (a refused login, malformed XML, a dropped
// connection, a redirect) without the password in any text.
#include "publishing/BloggerApi.h"
#include "publishing/Blogs.h"
#include "publishing/PublishItem.h"
#include "tests/support/BloggerStandIn.h"

#include <gtest/gtest.h>

namespace {

using qbtest::BloggerStandIn;
using qbtest::HttpResponse;
using qbtest::HttpTestServer;

const QString kPassword = QStringLiteral("blogger-Secret");

class BloggerApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        blogger.addBlog("17", "cooking", {{"Soup & bread", "<p>Hot <b>soup</b></p>", "Ann"}, {"Tea", "<p>Green</p>", "Ann"}});
        blogger.addBlog("4", "Birds", {{"Robin", "<p>Red</p>", "Bob"}});
        blogger.start();
        api.BaseAddress = TBloggerAPI::RootAddress(blogger.host());
        api.SetCaFile(blogger.caFile());
        api.SetUserName("ann");
        api.SetPassword(kPassword);
        api.SetTimeout(5000);
    }

    BloggerStandIn blogger{"ann", kPassword};
    TBloggerAPI api;
};

TEST_F(BloggerApiTest, ListsTheBlogsAndReadsTheEntriesWithBasicAuthentication)
{
    EXPECT_EQ(api.BaseAddress, "https://" + blogger.host() + "/atom/");
    const std::vector<TBloggerBlogInfo> blogs = api.GetBlogs();
    ASSERT_EQ(blogs.size(), 2u);
    // Sorted by title without regard to case; each with both of its addresses.
    EXPECT_EQ(blogs[0].Title, "Birds");
    EXPECT_EQ(blogs[1].Title, "cooking");
    EXPECT_EQ(blogs[1].FeedUrl, blogger.server().url("/atom/17"));
    EXPECT_EQ(blogs[1].PostUrl, blogger.server().url("/atom/17"));
    EXPECT_TRUE(api.TlsAttached());

    const std::vector<TBloggerItem> items = api.GetEntries(blogs[1].FeedUrl);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Title, "Soup & bread");
    EXPECT_EQ(items[0].Content, "<p>Hot <b>soup</b></p>");
    EXPECT_EQ(items[0].Author, "Ann");
    EXPECT_EQ(items[0].EditUrl, blogger.editAddress("17", 1));
    EXPECT_EQ(items[0].Issued, "2006-03-01T10:00:00-08:00");
    EXPECT_EQ(items[0].Created, "2006-03-01T18:00:00Z");
    EXPECT_EQ(items[0].Modified, "2006-03-01T18:30:00Z");
    EXPECT_EQ(items[1].Title, "Tea");
    EXPECT_EQ(items[1].EditUrl, blogger.editAddress("17", 2));

    const auto requests = blogger.server().requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, "/atom/");
    EXPECT_EQ(requests[1].path, "/atom/17");
    for (const auto &r : requests)
        EXPECT_EQ(r.header("Authorization"), blogger.expectedAuthorization());
}

TEST(BloggerApiAnswers, RootLinksAndEntryChildrenAreReadAsSent)
{
    // One blog per title (case ignored) carrying both kinds of address; a link without a title or
    // without a rel gives no address.
    const QByteArray root = R"(<?xml version="1.0"?>
<feed xmlns="http://purl.org/atom/ns#">
  <link rel="service.post" href="https://b.example/atom/1" title="Diary"/>
  <link rel="SERVICE.FEED" href="https://b.example/atom/1/feed" title="diary"/>
  <link rel="service.feed" href="https://b.example/atom/nameless"/>
  <link href="https://b.example/atom/2" title="Notes"/>
</feed>)";
    const std::vector<TBloggerBlogInfo> blogs = TBloggerAPI::ReadBlogs(root);
    ASSERT_EQ(blogs.size(), 2u);
    EXPECT_EQ(blogs[0].Title, "diary");
    EXPECT_EQ(blogs[0].PostUrl, "https://b.example/atom/1");
    EXPECT_EQ(blogs[0].FeedUrl, "https://b.example/atom/1/feed");
    EXPECT_EQ(blogs[1].Title, "Notes");
    EXPECT_TRUE(blogs[1].FeedUrl.isEmpty() && blogs[1].PostUrl.isEmpty());

    // Child names in any case; a later child overrides; markup inside an element is not kept; an
    // entry without an edit link has none; entries come in document order, duplicates kept.
    const QByteArray feed = R"(<?xml version="1.0"?>
<feed xmlns="http://purl.org/atom/ns#">
  <entry>
    <Title>First</Title><TITLE>Second</TITLE>
    <Created>2006-01-01T00:00:00Z</Created>
    <content mode="xml"><div xmlns="http://www.w3.org/1999/xhtml">Hello <b>you</b></div></content>
    <author><Name>Ann</Name></author>
    <link rel="alternate" href="http://b.example/1.html"/>
  </entry>
  <entry><title>Second</title><link rel="service.edit" href="https://b.example/atom/1/2"/></entry>
  <entry><title>Second</title><link rel="service.edit" href="https://b.example/atom/1/2"/></entry>
</feed>)";
    const std::vector<TBloggerItem> items = TBloggerAPI::ReadEntries(feed);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Title, "Second");
    EXPECT_EQ(items[0].Created, "2006-01-01T00:00:00Z");
    EXPECT_EQ(items[0].Content, "Hello you");
    EXPECT_EQ(items[0].Author, "Ann");
    EXPECT_TRUE(items[0].EditUrl.isEmpty());
    EXPECT_EQ(items[1].EditUrl, "https://b.example/atom/1/2");
    EXPECT_EQ(items[2].EditUrl, items[1].EditUrl);
}

// Every failure raises with a status where there was one, and no text holds the password.
TEST_F(BloggerApiTest, FailuresRaiseWithoutThePassword)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
        std::function<void()> call;
        int status;
    };
    const Case cases[] = {
        {"wrong password", [&] { api.SetPassword("wrong-" + kPassword); }, [&] { api.GetBlogs(); }, 401},
        {"malformed root", [&] { blogger.force("/atom/", HttpResponse::ok("<feed><link title='x'", "application/xml")); },
         [&] { api.GetBlogs(); }, 0},
        {"malformed feed", [&] { blogger.force("/atom/4", HttpResponse::ok("not xml at all")); },
         [&] { api.GetEntries(blogger.server().url("/atom/4")); }, 0},
        {"dropped connection",
         [&] {
             HttpResponse dropped = HttpResponse::ok(QByteArray(4000, 'x'), "application/xml");
             dropped.dropConnection = true;
             blogger.force("/atom/17", dropped);
         },
         [&] { api.GetEntries(blogger.server().url("/atom/17")); }, 0},
        {"missing blog", [] {}, [&] { api.GetEntries(blogger.server().url("/atom/99")); }, 404},
        {"redirect", [&] { blogger.force("/atom/", HttpResponse::redirect("https://127.0.0.1:1/elsewhere")); },
         [&] { api.GetBlogs(); }, 302},
        {"no server", [&] { api.BaseAddress = TBloggerAPI::RootAddress(QStringLiteral("127.0.0.1:%1").arg(HttpTestServer::unusedPort())); },
         [&] { api.GetBlogs(); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const EBloggerError &e) {
            EXPECT_EQ(e.Status, c.status);
            EXPECT_FALSE(e.Message.isEmpty());
            EXPECT_FALSE(e.Message.contains(kPassword)) << e.Message.toStdString();
        }
        api.SetPassword(kPassword);
        api.BaseAddress = TBloggerAPI::RootAddress(blogger.host());
    }
}

// The credentials go only to https addresses on the API's host: a feed over plain http (or on
// another host) is read without them, and the next https request attaches TLS again.
TEST_F(BloggerApiTest, CredentialsStayOnTheApiHostOverTls)
{
    HttpTestServer plain;
    plain.serve("/feed", HttpResponse::ok(R"(<feed><entry><title>Open</title></entry></feed>)", "application/xml"));
    plain.start();
    const std::vector<TBloggerItem> open = api.GetEntries(plain.url("/feed"));
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].Title, "Open");
    EXPECT_FALSE(api.TlsAttached());
    EXPECT_FALSE(plain.lastRequest().hasHeader("Authorization"));

    EXPECT_EQ(api.GetBlogs().size(), 2u);
    EXPECT_TRUE(api.TlsAttached());
    EXPECT_EQ(blogger.server().lastRequest().header("Authorization"), blogger.expectedAuthorization());

    EXPECT_TRUE(api.SelectTransport("HTTPS://b.example/"));
    EXPECT_FALSE(api.SelectTransport("http://b.example/"));
}

TEST(BloggerPosts, AnEntryBecomesAPublishedPostKeyedByItsEditAddress)
{
    TBloggerBlog blog;
    blog.Name = "My Blogger";
    const TDateTime now = 45000.5;
    struct Case {
        const char *name;
        QString title, editUrl;
        QString expectedTitle;
        bool keyedByAddress;
    };
    const Case cases[] = {
        {"plain", "Soup", "https://b.example/atom/1/2", "Soup", true},
        {"title over lines", "Line one\r\nline\ttwo\x01", "http://b.example/atom/1/3", "Line one line two", true},
        {"no edit link", "Lost", "", "Lost", false},
        {"script address", "Bad", "javascript:alert(1)", "Bad", false},
        {"file address", "Bad", "file:///etc/passwd", "Bad", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBloggerItem item;
        item.Title = c.title;
        item.Content = "<p>x</p>";
        item.EditUrl = c.editUrl;
        const auto post = MakeBloggerPost(item, &blog, now);
        EXPECT_EQ(post->Title, c.expectedTitle);
        EXPECT_EQ(post->Content, "<p>x</p>");
        EXPECT_EQ(post->Blog, &blog);
        EXPECT_TRUE(post->Published);
        EXPECT_EQ(post->DateCreated, now);
        if (c.keyedByAddress) {
            EXPECT_EQ(post->Url, c.editUrl);
            EXPECT_EQ(post->Guid, c.editUrl);
        } else {
            EXPECT_TRUE(post->Url.isEmpty());
            EXPECT_TRUE(post->Guid.startsWith('{')) << post->Guid.toStdString();
        }
    }
}

} // namespace
