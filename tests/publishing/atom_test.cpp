// The Atom client, the hosted-blog settings upload and the synchroniser against the stand-in
// service: entries that are valid Atom, the Digest of every request, a round trip of a post, and a
// synchronisation into a real post store.
#include "platform/rtl/DateTime.h"
#include "publishing/AtomPP.h"
#include "publishing/Blogs.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishItem.h"
#include "publishing/SynchronizeQuillboxBlog.h"
#include "tests/support/ServiceStandIn.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

using qbtest::HttpResponse;
using qbtest::ServiceStandIn;

// The rules of RFC 4287 that an entry of ours can break.
::testing::AssertionResult validAtomEntry(const QString &xml)
{
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != QLatin1String("entry") || r.namespaceUri() != QLatin1String("http://www.w3.org/2005/Atom"))
        return ::testing::AssertionFailure() << "root is not atom:entry: " << xml.toStdString();
    // Counts the direct children of the entry by name. A name inside an author, for example, is
    // deeper and is not counted.
    QMap<QString, int> seen;
    // The root has already been opened, so its children are met at depth 2.
    int depth = 1;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            if (depth == 2)
                ++seen[r.name().toString()];
            if (r.name() == QLatin1String("link") && r.attributes().value("href").isEmpty())
                return ::testing::AssertionFailure() << "a link without href";
            // readElementText moves the reader on to the closing tag. The loop will not see that
            // tag again, so the depth is lowered here, or later siblings would seem to be nested.
            if (r.name() == QLatin1String("email") && !r.readElementText().contains(u'@'))
                return ::testing::AssertionFailure() << "an e-mail that is none";
            else if (r.isEndElement())
                --depth;
            if (r.name() == QLatin1String("updated") && depth == 2
                && !QDateTime::fromString(r.readElementText(), Qt::ISODate).isValid())
                return ::testing::AssertionFailure() << "updated is no date";
        } else if (r.isEndElement()) {
            --depth;
        }
    }
    // atEnd is also true after a parse error, so the loop ends the same way for broken and
    // complete XML. This tells them apart.
    if (r.hasError())
        return ::testing::AssertionFailure() << r.errorString().toStdString();
    for (const char *once : {"id", "title", "updated"})
        if (seen.value(once) != 1)
            return ::testing::AssertionFailure() << once << " appears " << seen.value(once) << " times";
    return ::testing::AssertionSuccess();
}

class AtomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.addUser("ann", "ann pw", "ann@example.org");
        service.start();
        settings.ServiceHost = service.base();
        settings.BlogUser = service.blogUser;
        settings.BlogPassword = service.blogPassword;
        settings.Salt = service.salt;
    }

    ServiceStandIn service;
    TServiceSettings settings;
    QTemporaryDir dir;
};

TEST_F(AtomTest, EntryDocumentIsValidAtomWithItsTextsEscaped)
{
    TqxAtomEntry entry;
    entry.Title.Text = "Fish & <chips>";
    entry.Content.Type = "html";
    entry.Content.Text = "<p>line one</p>\n<p>line two</p>";
    // The author has no e-mail address. The validator rejects an email element without "@", so the
    // builder has to leave the element out instead of writing it empty.
    entry.Authors.push_back({"Ann", "", ""});
    const QString xml = TqxAtomPP::BuildEntryXml(entry);
    EXPECT_TRUE(validAtomEntry(xml));
    // The entry is built without an XML declaration.
    EXPECT_FALSE(xml.startsWith("<?xml"));
    EXPECT_TRUE(xml.contains("<title type=\"text\">Fish &amp; &lt;chips&gt;</title>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("&lt;p&gt;line one&lt;/p&gt;\n&lt;p&gt;line two")) << xml.toStdString();
    entry.Link.Href = "http://x.example/entry/1";
    const QString linked = TqxAtomPP::BuildEntryXml(entry);
    EXPECT_TRUE(linked.contains("<link rel=\"alternate\" href=\"http://x.example/entry/1\"/>")) << linked.toStdString();
    EXPECT_TRUE(validAtomEntry(linked));
}

TEST_F(AtomTest, RoundTripOfAPostWithMedia)
{
    TqxAtomPP atom("ann", "ann pw");
    atom.ServiceHost = settings.ServiceHost;
    TqxAtomEntry entry;
    entry.Title.Text = "First post";
    entry.Content.Type = "html";
    entry.Content.Text = "<p>one</p>\n<p>two</p>";
    entry.Authors.push_back({"Ann", "ann@example.org", ""});
    QString location;
    // The result is the HTTP status, and the address of the new entry comes back through the last
    // argument. That address is used below to replace, read and delete the post.
    EXPECT_EQ(atom.PostEntry(service.blogFeed("ann"), entry, location), 201);
    ASSERT_FALSE(location.isEmpty());
    const auto posted = service.requestsTo("/atom/blog/ann/");
    ASSERT_EQ(posted.size(), 2); // the probe, then the entry
    EXPECT_EQ(posted[0].method, "GET");
    // The probe carries no login. Its purpose is to draw the Digest challenge that the second
    // request then answers.
    EXPECT_FALSE(posted[0].hasHeader("Authorization"));
    EXPECT_EQ(posted[1].method, "POST");
    EXPECT_EQ(posted[1].header("Content-Type"), "application/atom+xml;type=entry");
    EXPECT_EQ(posted[1].header("User-Agent"), "Quillbox 0.9");
    EXPECT_TRUE(validAtomEntry(QString::fromUtf8(posted[1].body)));
    ASSERT_EQ(service.posts("ann").size(), 1);
    EXPECT_EQ(service.posts("ann")[0].content, "<p>one</p>\n<p>two</p>"); // line breaks intact

    // List and read.
    TqxAtomEntries all = atom.GetEntries(service.blogFeed("ann"));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->Title.Text, "First post");
    EXPECT_EQ(all[0]->Content.Type, "html");
    EXPECT_EQ(all[0]->Link.Href, location);
    // Comments live under the blog's feed address, at "comments/" followed by the post's id.
    EXPECT_EQ(all[0]->CommentsHref, service.blogFeed("ann") + "comments/" + service.posts("ann")[0].id);
    ASSERT_EQ(all[0]->Authors.size(), 1u);
    EXPECT_EQ(all[0]->Authors[0].Email, "ann@example.org");

    // Replace.
    entry.Title.Text = "First post, edited";
    EXPECT_EQ(atom.PutEntry(location, entry), 200);
    EXPECT_EQ(atom.GetEntry(location)->Title.Text, "First post, edited");
    EXPECT_TRUE(validAtomEntry(QString::fromUtf8(service.posts("ann")[0].lastBody)));

    // Media.
    const QString picture = dir.filePath("pic.png");
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The explicit length of 8 takes just the PNG signature from the literal. With 3000 filler
    // bytes the upload must arrive as 3008, which shows that the binary data was not altered as
    // text.
    f.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, 'p'));
    // Closing writes out buffered data, so the client reads the complete file.
    f.close();
    QString mediaLocation;
    EXPECT_EQ(atom.PostMedia("My picture", service.blogFeed("ann") + "media/", picture, mediaLocation), 201);
    ASSERT_EQ(service.media().size(), 1);
    EXPECT_EQ(service.media()[0].contentType, "image/png");
    EXPECT_EQ(service.media()[0].title, "My picture");
    EXPECT_EQ(service.media()[0].body.size(), 3008);
    EXPECT_FALSE(mediaLocation.isEmpty());

    // Delete.
    EXPECT_EQ(atom.DeleteEntry(""), 400);
    EXPECT_EQ(atom.DeleteEntry(location), 200);
    EXPECT_TRUE(service.posts("ann").isEmpty());
    // Reading a deleted entry throws, while posting, replacing and deleting report trouble through
    // the returned status.
    EXPECT_THROW(atom.GetEntry(location), EAtomError);
}

TEST_F(AtomTest, RefusalsAndFailures)
{
    service.addPost("ann", {});
    TqxAtomPP wrong("ann", "not the password");
    wrong.ServiceHost = settings.ServiceHost;
    // The same wrong password shows up in two ways: reading throws EAtomError, and posting returns
    // 401.
    EXPECT_THROW(wrong.GetEntries(service.blogFeed("ann")), EAtomError);
    TqxAtomEntry entry;
    QString location;
    EXPECT_EQ(wrong.PostEntry(service.blogFeed("ann"), entry, location), 401);
    // The refused entry left nothing behind. The single post is the one added at the start.
    EXPECT_TRUE(service.posts("ann").size() == 1);

    // Another user's blog.
    service.addUser("bob", "bob pw");
    TqxAtomPP bob("bob", "bob pw");
    bob.ServiceHost = settings.ServiceHost;
    // Bob's login is accepted but the blog is not his, so the answer is 403 and not the 401 of a
    // wrong password.
    EXPECT_EQ(bob.DeleteEntry(service.blogFeed("ann") + "entry/1"), 403);

    // A probe that is answered 200 is no success: the real request is sent and counts.
    service.force("/atom/blog/ann/", HttpResponse::ok("open"), 1);
    // The forced answer is good for one request and is used up by the probe. The entry then goes
    // to the normal handler, which brings the count from one post to two.
    TqxAtomPP atom("ann", "ann pw");
    atom.ServiceHost = settings.ServiceHost;
    EXPECT_EQ(atom.PostEntry(service.blogFeed("ann"), entry, location), 201);
    EXPECT_EQ(service.posts("ann").size(), 2);

    // A dropped connection and a malformed answer.
    HttpResponse drop = HttpResponse::ok(QByteArray(5000, 'x'));
    drop.dropConnection = true;
    service.force("/atom/blog/ann/", drop, 1);
    // With the connection dropped there is no HTTP status to report, so the result is 0.
    EXPECT_EQ(atom.PostEntry(service.blogFeed("ann"), entry, location), 0);
    // The count of 2 covers the probe and the real request. With 1, the real request would get a
    // proper answer and nothing would throw.
    service.force("/atom/blog/ann/entry/1", HttpResponse::ok("<feed><entry"), 2);
    EXPECT_THROW(atom.GetEntry(service.blogFeed("ann") + "entry/1"), EAtomError);
    service.force("/atom/blog/ann/", HttpResponse::withStatus(500, "down"), 2);
    // EXPECT_THROW does not hand over the exception, and its Status is what matters here.
    // ADD_FAILURE covers the case that nothing is thrown.
    try {
        atom.GetEntries(service.blogFeed("ann"));
        ADD_FAILURE() << "no error";
    } catch (const EAtomError &e) {
        EXPECT_EQ(e.Status, 500);
    }
}

TEST_F(AtomTest, EntryWithoutContentTypeOrAuthorAndFeedWithSeveralLinks)
{
    qbtest::HttpTestServer plain; // a feed open to anyone
    // The first entry's own link has no rel and sits beside a comments link, and the client must
    // pick the former. The feed holds no titles, so "One" and "Two" below prove that each entry
    // was fetched from its own address.
    const QString feed = "<feed><entry><link href=\"BASE/e/1\"/><link rel=\"comments\" href=\"BASE/c/1\"/></entry>"
                         "<entry><link rel=\"alternate\" href=\"BASE/e/2\"/></entry></feed>";
    // The server's address is filled in when a request arrives, after the server has started. The
    // handler keeps a reference to the server, which lives until the end of the test.
    plain.on("/feed", [&plain, feed](const qbtest::HttpRequest &) {
        QString text = feed;
        text.replace("BASE", plain.url(""));
        return HttpResponse::ok(text.toUtf8());
    });
    plain.on("/e/1", [](const qbtest::HttpRequest &) {
        // This answer wraps the entry in a feed without a namespace, while the next one is a bare
        // entry with the Atom namespace. The client accepts both.
        return HttpResponse::ok("<feed><entry><title>One</title><content>body</content></entry></feed>");
    });
    plain.on("/e/2", [](const qbtest::HttpRequest &) {
        return HttpResponse::ok("<entry xmlns=\"http://www.w3.org/2005/Atom\"><title>Two</title></entry>");
    });
    plain.start();
    TqxAtomPP atom("ann", "ann pw");
    atom.ServiceHost = settings.ServiceHost;
    const TqxAtomEntries entries = atom.GetEntries(plain.url("/feed"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->Title.Text, "One");
    // Content without a type is taken as html.
    EXPECT_EQ(entries[0]->Content.Type, "html");
    // An entry without an author still gets one, with an empty name, so code that looks at the
    // first author finds something.
    ASSERT_EQ(entries[0]->Authors.size(), 1u);
    EXPECT_EQ(entries[0]->Authors[0].Name, "");
    EXPECT_EQ(entries[1]->Title.Text, "Two");
}

TEST_F(AtomTest, SettingsImageAndTemplatesGoToTheServiceUnderDigest)
{
    TQuillboxBlog blog;
    blog.UserName = "ann";
    blog.Password = "ann pw";
    blog.Name = "Ann's blog";
    blog.AuthorEmail = "ann@example.org";
    blog.AuthorName = "Ann";
    blog.Language = "en";
    // A full path is given, but just the file name "Simple.templ" may reach the service.
    blog.Template = "/some/folder/Simple.templ";
    TqxQuillbox q(settings);
    EXPECT_EQ(q.UpdateBlog(blog), 200);
    const auto sent = service.requestsTo("/atom/updateblog/");
    ASSERT_EQ(sent.size(), 2);
    // Values are percent-encoded more strictly than usual: a space is %20 and not a plus sign, and
    // even the dot becomes %2E. An empty value keeps its key, as in "c=".
    EXPECT_EQ(sent[1].body.toStdString(),
              "u=ann&p=ann%20pw&t=Ann%27s%20blog&e=ann%40example%2Eorg&n=Ann&c=&l=en&te=Simple%2Etempl");
    EXPECT_EQ(service.user("ann").blogSettings.value("te"), "Simple.templ");

    // The client itself answers 404 for a file it cannot find. The next check shows that no
    // request was sent.
    EXPECT_EQ(q.UploadHeaderImage(dir.filePath("missing.png"), "ann", "ann pw"), 404);
    EXPECT_TRUE(service.requestsTo("/atom/updateblog/image.php").isEmpty());
    // An empty file name is different from a missing file: a request goes out with an empty body
    // and succeeds.
    EXPECT_EQ(q.UploadHeaderImage("", "ann", "ann pw"), 200);
    const auto image = service.requestsTo("/atom/updateblog/image.php").last();
    EXPECT_EQ(image.header("user"), ServiceStandIn::md5("ann"));
    // The password is hashed together with the salt, "ann pw" first and the salt after it, while
    // the user name is hashed alone.
    EXPECT_EQ(image.header("pwd"), ServiceStandIn::md5("ann pw" + service.salt));
    EXPECT_EQ(image.header("title"), "__NO_TITLE__");
    EXPECT_TRUE(image.body.isEmpty());

    // The upper-case extension checks that the change to ".xsl" ignores case.
    QFile t(dir.filePath("Blog.TEMPL"));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("<xsl:stylesheet/>");
    t.close();
    // The template that does not exist is skipped and the result is still 0. The service then
    // holds two files: the empty header image from above at index 0 and Blog.xsl at index 1.
    EXPECT_EQ(q.UploadTemplates({{"Blog", dir.filePath("Blog.TEMPL")}, {"Gone", dir.filePath("gone.templ")}}, "ann", "ann pw"), 0);
    ASSERT_EQ(service.blogFiles().size(), 2);
    EXPECT_EQ(service.blogFiles()[1].title, "Blog.xsl");
    EXPECT_EQ(service.blogFiles()[1].body, "<xsl:stylesheet/>");
    EXPECT_EQ(service.blogFiles()[1].user, "ann");

    // No templates: only the probe.
    service.clearRequests();
    EXPECT_EQ(q.UploadTemplates({}, "ann", "ann pw"), 0);
    EXPECT_EQ(service.requests().size(), 1);

    TServiceSettings wrong = settings;
    // These are the credentials for the service's own login. The blog's user and password travel
    // in the form and are still right, yet the answer is 401.
    wrong.BlogPassword = "x";
    EXPECT_EQ(TqxQuillbox(wrong).UpdateBlog(blog), 401);
}

// ---- the synchroniser ----

class SyncTest : public AtomTest {
protected:
    void SetUp() override
    {
        // Must come first: it starts the service whose feed address the blog needs below.
        AtomTest::SetUp();
        blog = blogs.Add<TAtomQuillboxBlog>();
        blog->Name = "Ann's blog";
        blog->UserName = "ann";
        blog->Password = "ann pw";
        blog->Link = service.blogFeed("ann");
        // The store gets the list of accounts so that a loaded post can be tied to its blog again,
        // which the tests check by comparing pointers.
        store = TLocalXML::CreateWithBlogs(&blogs);
        store->Folder = dir.path() + "/";
    }

    // Runs one synchronisation to its end, stores what it delivers and returns the number of
    // posts. It also checks that the index counts up from 0 without gaps and stays below the
    // announced total.
    int run(TSynchronizeQuillboxBlog &thread)
    {
        int delivered = 0;
        // Set before Start so that no post is missed. The handler receives ownership of the post,
        // and the post is freed once it has been written to the store.
        thread.OnItem = [this, &delivered](TSynchronizeQuillboxBlog *, std::unique_ptr<TPublishItem> post, int count, int index) {
            EXPECT_EQ(index, delivered);
            EXPECT_GT(count, index);
            TSynchronizeQuillboxBlog::StorePost(*store, *post);
            ++delivered;
        };
        thread.Start();
        // The handler refers to a local counter, so the run has to be over before this function
        // returns.
        thread.WaitFor();
        return delivered;
    }

    // Reads the posts back from disk. The pointers belong to the store's item list and must not be
    // deleted by the caller.
    QList<TPublishItem *> stored()
    {
        // A fixed clock in the same year as the posts keeps the result independent of the day the
        // test runs.
        store->Clock = [] { return plat::EncodeDate(2024, 12, 31); };
        store->LoadAllItems();
        QList<TPublishItem *> out;
        for (int i = 0; i < store->Items->Count(); ++i)
            out << store->Items->GetItem(i);
        return out;
    }

    // Declared before the store, which holds a pointer to it. Members are destroyed in reverse
    // order, so the store goes first.
    TBlogs blogs;
    TAtomQuillboxBlog *blog = nullptr;
    std::unique_ptr<TLocalXML> store;
};

TEST_F(SyncTest, TwoHundredPostsWithCommentsAreStoredOnceAfterTwoRuns)
{
    for (int i = 0; i < 200; ++i) {
        qbtest::StandInPost p;
        // Posts 0, 50, 100 and 150 share a title, which gives the 4 expected below. Posts 0, 40,
        // 80, 120 and 160 get two comments, which gives the 5.
        p.title = i % 50 == 0 ? "Same title" : QString("Post %1").arg(i);
        p.content = QString("<p>body %1</p>").arg(i);
        p.authorName = "Ann";
        const QString id = service.addPost("ann", p);
        if (i % 40 == 0)
            for (int c = 0; c < 2; ++c)
                service.addComment("ann", {"", id, QString("Reader %1").arg(c), "r@example.org", "http://r.example/", "Nice", "2024-05-08T10:00:00Z"});
    }
    // The second round delivers the same 200 posts again. The store must overwrite them and not
    // add copies, so its count stays at 200.
    for (int round = 0; round < 2; ++round) {
        TSynchronizeQuillboxBlog thread(blog);
        thread.ServiceHost = service.base();
        EXPECT_EQ(run(thread), 200);
        EXPECT_EQ(thread.Error, "");
    }
    const QList<TPublishItem *> posts = stored();
    ASSERT_EQ(posts.size(), 200);
    QSet<QString> keys;
    int sameTitle = 0, withComments = 0;
    for (TPublishItem *p : posts) {
        // The set drops repeats, so 200 keys mean that no two stored posts share a Guid, even
        // where their titles are equal.
        keys << p->Guid;
        EXPECT_TRUE(p->Published);
        EXPECT_EQ(p->Blog, blog);
        sameTitle += p->Title == "Same title";
        // A post without comments may have no list at all, so the pointer is tested before the
        // count.
        if (p->Comments && p->Comments->Count() > 0) {
            ++withComments;
            EXPECT_EQ(p->Comments->Count(), 2);
            EXPECT_EQ(p->Comments->GetItem(0)->DateCreated, "2024-05-08T10:00:00Z"); // unchanged
        }
    }
    EXPECT_EQ(keys.size(), 200);
    EXPECT_EQ(sameTitle, 4); // posts that share a title are kept apart
    EXPECT_EQ(withComments, 5);
    EXPECT_EQ(plat::QDateTimeFromDateTime(posts[0]->DateCreated).date(), QDate(2024, 5, 6));
}

TEST_F(SyncTest, EmptyBlogFailedFeedsAndStopBetweenBlogs)
{
    {
        TSynchronizeQuillboxBlog thread(blog);
        thread.ServiceHost = service.base();
        EXPECT_EQ(run(thread), 0);
        EXPECT_EQ(thread.Error, "");
    }
    // A comment feed that fails leaves the post without comments.
    const QString id = service.addPost("ann", {});
    service.addComment("ann", {"", id, "R", "", "", "x", "2024-05-08T10:00:00Z"});
    // The count of -1 keeps the failure in force for the later run in this test as well.
    service.force("/atom/blog/ann/comments/" + id, HttpResponse::withStatus(500), -1);
    {
        TSynchronizeQuillboxBlog thread(blog);
        thread.ServiceHost = service.base();
        EXPECT_EQ(run(thread), 1);
        ASSERT_EQ(stored().size(), 1);
        // Both a missing list and an empty one count as no comments.
        EXPECT_EQ(stored()[0]->Comments ? stored()[0]->Comments->Count() : 0, 0);
    }
    // A second hosted blog whose feed fails ends the run with its reason.
    auto *second = blogs.Add<TAtomQuillboxBlog>();
    second->Name = "Other";
    second->UserName = "ann";
    // The second blog points at the same feed, so the wrong password alone makes it fail.
    second->Password = "wrong";
    second->Link = service.blogFeed("ann");
    blogs.Add<TFtpBlog>()->Name = "Not hosted";
    std::unique_ptr<TSynchronizeQuillboxBlog> all = TSynchronizeQuillboxBlog::CreateForBlogs(&blogs);
    all->ServiceHost = service.base();
    // The first blog's post is delivered before the second blog fails, and the failure does not
    // take it back.
    EXPECT_EQ(run(*all), 1);
    EXPECT_FALSE(all->Error.isEmpty());
    // The error text must not repeat the password, which here is the word "wrong".
    EXPECT_FALSE(all->Error.contains("wrong"));
}

TEST(SynchronizePost, DatesOfThePostAreConvertedAndABadOneRaises)
{
    TqxAtomEntry e;
    e.Title.Text = "T";
    e.Created = "2024-02-03T04:05:06Z";
    e.Updated = "2024-02-04T00:00:00+02:00";
    e.Link.Href = "http://s/entry/9";
    // With several authors the last one is used for the post.
    e.Authors = {{"First", "f@x", ""}, {"Last", "l@x", ""}};
    TqxAtomEntry c;
    c.Created = "not a date at all";
    c.Authors = {{"C", "c@x", "http://c"}};
    c.Content.Text = "hi";
    c.Link.Href = "http://s/comment/1";
    // Called directly, without a thread or a service. The blog may be null, and the comments are
    // passed as pointers to entries that the test still owns.
    std::unique_ptr<TPublishItem> p = TSynchronizeQuillboxBlog::PostOf(e, {&c}, nullptr);
    EXPECT_EQ(p->Guid, "http://s/entry/9");
    EXPECT_EQ(p->Url, "http://s/entry/9");
    EXPECT_EQ(p->AuthorName, "Last");
    // The time given in UTC must come out with the same hour, not moved to another time zone.
    EXPECT_EQ(plat::QDateTimeFromDateTime(p->DateCreated).toString("yyyy-MM-dd hh:mm:ss"), "2024-02-03 04:05:06");
    ASSERT_EQ(p->Comments->Count(), 1);
    // A comment's date is kept as text, so even nonsense passes through unchanged. The post's own
    // date is converted and raises EConvertError below when it cannot be read.
    EXPECT_EQ(p->Comments->GetItem(0)->DateCreated, "not a date at all");
    EXPECT_EQ(p->Comments->GetItem(0)->Url, "http://s/comment/1");
    e.Created = "32nd of Smarch";
    EXPECT_THROW(TSynchronizeQuillboxBlog::PostOf(e, {}, nullptr), EConvertError);
}

} // namespace
