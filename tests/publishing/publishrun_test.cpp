// Publishing blog by blog against real peers: the static site of an FTP blog mirrored to
// pyftpdlib (500 posts, then a changed-only run, then a run with a file that fails), the posts
// marked published by key and blog, LastPublished kept after a failure; the hosted blog's posts
// sent as Atom entries to the stand-in service; weblog pings against Python's xmlrpc.server (fault and time-out).
#include "platform/net/HttpClient.h"
#include "publishing/BlogSettings.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishRun.h"
#include "publishing/XMLRPCPing.h"
#include "tests/core/QtPrint.h"
#include "tests/publishing/PublishFixtures.h"
#include "tests/support/DripServer.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PingTestServer.h"
#include "tests/support/ServiceStandIn.h"

#include <QDirIterator>
#include <thread>
#include <QElapsedTimer>
#include <QUrl>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The marker text keeps a file that is missing apart from one that is there but empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Relative paths are the keys, so the trees of two folders are equal exactly when both hold the
// same files with the same bytes. Hidden files count, so leftovers on the server would show; empty
// folders do not.
QMap<QString, QByteArray> tree(const QString &folder)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        result.insert(QDir(folder).relativeFilePath(file), readFile(file));
    }
    return result;
}

// Every post is handed over, ticked or not, and an empty title ticks them all. The entries point
// into the store, which therefore has to outlive the run that uses them.
std::vector<TStaticSite::TPost> allTicked(TLocalXML &store, const QString &onlyTitle = QString())
{
    std::vector<TStaticSite::TPost> posts;
    for (int i = 0; i < store.Items->Count(); ++i) {
        TPublishItem *item = store.Items->GetItem(i);
        posts.push_back({item, onlyTitle.isEmpty() || item->Title == onlyTitle});
    }
    return posts;
}

class PublishRunTest : public ::testing::Test {
protected:
    // The work is done here and not in a constructor because the fatal ASSERT macros need a
    // function they can return from. The accounts are written after the server has started, since
    // they carry its port.
    void SetUp() override
    {
        ASSERT_NO_THROW(m_ftp.start());
        m_data = m_dir.path() + "/data/";
        pubtest::WriteAccounts(m_data, m_ftp.port(), m_ftp.user(), m_ftp.password());
    }

    // One run as the dialog makes it: the posts of a freshly loaded store, the results recorded.
    std::vector<TPublishBlogResult> publish(const QString &onlyTitle = QString(), bool republishAll = false,
                                            int *filesSent = nullptr)
    {
        // A new store is loaded for each run, so a second run knows only what the first one saved
        // to disk.
        TLocalXML store(m_data);
        store.LoadAllItems();
        TPublishRun run;
        run.DataFolder = m_data;
        run.RepublishAll = republishAll;
        int sent = 0;
        // The run reports how many files it will upload as the maximum of its "Uploading ... "
        // progress, and that is taken as the number sent. It stays 0 when no upload begins. Each
        // progress text is also checked for the password.
        run.OnOverall = [&](const QString &text, int, int maximum) {
            if (text.startsWith("Uploading ... "))
                sent = maximum;
            EXPECT_FALSE(text.contains(m_ftp.password()));
        };
        auto results = run.Run(allTicked(store, onlyTitle));
        TBlogSettings settings(m_data);
        settings.Load();
        // Run leaves its outcome in the results. Finish carries that into the store and the
        // settings, so without this call neither the published marks nor LastPublished would be
        // there for the next run.
        TPublishRun::Finish(results, store, settings);
        if (filesSent)
            *filesSent = sent;
        return results;
    }

    // Reads the settings from disk again, so the tests see what was saved and not what a run still
    // held in memory.
    TDateTime lastPublished()
    {
        TBlogSettings settings(m_data);
        settings.Load();
        return settings.Blogs.FindByName("My Blog")->LastPublished;
    }

    // Counts over all blogs, so a post marked by mistake in another blog would change the number
    // too.
    int publishedCount()
    {
        TLocalXML store(m_data);
        store.LoadAllItems();
        int n = 0;
        for (int i = 0; i < store.Items->Count(); ++i)
            n += store.Items->GetItem(i)->Published ? 1 : 0;
        return n;
    }

    QString remote() const { return m_ftp.root() + "/www/blog"; }
    QString local() const { return m_data + "publish/My Blog"; }

    QTemporaryDir m_dir;
    QString m_data;
    qbtest::FtpTestServer m_ftp;
};

TEST_F(PublishRunTest, MirrorsASiteOf500PostsThenOnlyWhatChanged)
{
    pubtest::SavePosts(m_data, "My Blog", 500);
    int sent = 0;
    auto results = publish(QString(), false, &sent);
    ASSERT_EQ(results.size(), 1u); // the hosted blog has no post
    EXPECT_TRUE(results[0].Published) << results[0].Error.toStdString();
    EXPECT_EQ(results[0].PublishedGuids.size(), 500);
    EXPECT_EQ(tree(remote()), tree(local()));
    // The 500 pages are not the whole site: the index, the feed and the archive pages are uploaded
    // as well, so the count has to be higher.
    EXPECT_GT(sent, 500);
    EXPECT_EQ(publishedCount(), 500);
    const TDateTime first = lastPublished();
    EXPECT_GT(first, 0);

    // One post changes: its page, the index, the feed and the archive pages go again, nothing else.
    QThread::msleep(1100); // file times have a resolution of a second on some file systems
    {
        // The store lives only in this block. The changed post reaches the next run through the
        // file that SavePost writes, not through shared memory.
        TLocalXML store(m_data);
        store.LoadAllItems();
        TPublishItem *post = nullptr;
        for (int i = 0; i < store.Items->Count(); ++i)
            if (store.Items->GetItem(i)->Title == "Post 250")
                post = store.Items->GetItem(i);
        ASSERT_TRUE(post);
        post->Content = "<p>Changed</p>";
        post->Modified = true;
        TPublishItems items;
        items.Folder = m_data;
        items.SavePost(post);
    }
    // All 500 posts go into the run again, but only this one is ticked. The limit of 20 files
    // leaves room for the shared pages and would be far exceeded if the whole site were sent.
    results = publish("Post 250", false, &sent);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].Published);
    EXPECT_EQ(results[0].PublishedGuids.size(), 1);
    EXPECT_LT(sent, 20) << sent;
    EXPECT_EQ(tree(remote()), tree(local()));
    EXPECT_TRUE(readFile(remote() + "/2008/05/Post 250.htm").contains("Changed"));
    EXPECT_GT(lastPublished(), first);
}

TEST_F(PublishRunTest, AFailedFileKeepsLastPublishedAndGoesWithTheNextRun)
{
    pubtest::SavePosts(m_data, "My Blog", 3);
    // A file where the folder of March's pages must go.
    QDir().mkpath(remote() + "/2008");
    // The server cannot make a folder where a file of that name exists, so the pages meant for it
    // fail while the connection and all other uploads keep working.
    QFile blocker(remote() + "/2008/03");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto results = publish();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].Published);
    EXPECT_EQ(results[0].FailedFiles.size(), 3);
    EXPECT_TRUE(results[0].Error.contains("2008/03/Post 1.htm")) << results[0].Error.toStdString();
    EXPECT_FALSE(results[0].Error.contains(m_ftp.password()));
    EXPECT_EQ(lastPublished(), 0); // never published: the next run sends what failed
    // The posts are marked only when the whole blog has gone through; the index page that did
    // arrive changes nothing about that.
    EXPECT_EQ(publishedCount(), 0);
    EXPECT_EQ(readFile(remote() + "/index.htm"), readFile(local() + "/index.htm")); // the rest went

    // With the obstacle gone, the next run needs no hint about what failed before. Comparing the
    // full trees shows that it sent the missing pages.
    QFile::remove(remote() + "/2008/03");
    results = publish();
    EXPECT_TRUE(results[0].Published) << results[0].Error.toStdString();
    EXPECT_EQ(tree(remote()), tree(local()));
    EXPECT_EQ(publishedCount(), 3);
    EXPECT_GT(lastPublished(), 0);
}

TEST_F(PublishRunTest, AWrongPasswordIsReportedWithoutItAndNothingIsMarked)
{
    pubtest::SavePosts(m_data, "My Blog", 2);
    // This overwrites the accounts written in SetUp. The server keeps its own password, so the
    // log-in is refused although the server can be reached.
    pubtest::WriteAccounts(m_data, m_ftp.port(), m_ftp.user(), "Not-The-Password-9");
    auto results = publish();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].Published);
    // The fixed sentence and the two carriage returns come first and the cause follows, so the
    // start can be compared exactly while the rest is only searched for text that must not be in
    // it.
    EXPECT_TRUE(results[0].Error.startsWith("The following error happened when you tried to connect:\r\r"));
    EXPECT_FALSE(results[0].Error.contains("Not-The-Password-9"));
    EXPECT_FALSE(results[0].Error.contains("EFtp")); // no class name of the program's own
    EXPECT_EQ(publishedCount(), 0);
    EXPECT_EQ(lastPublished(), 0);
}

// The hosted blog against the stand-in service: its account points at the stand-in's collection.
class HostedPublishTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The FTP account is filled in but never connected to, because none of its posts is ticked
        // in these tests.
        m_data = m_dir.path() + "/data/";
        pubtest::WriteAccounts(m_data, 21, "ftp-user", "ftp-pass");
        QFile::copy(QStringLiteral(QB_SOURCE_DIR "/data/publish/templates/Hosted.templ"),
                    m_data + "publish/templates/Hosted.templ");
        m_service.addUser("ann", "hosted-Secret", "ann@example.org");
        m_service.start();
        TBlogSettings settings(m_data);
        settings.Load();
        TAtomQuillboxBlog hosted;
        hosted.Name = "Hosted";
        hosted.Link = m_service.blogFeed("ann");
        hosted.UserName = "ann";
        hosted.Password = "hosted-Secret";
        hosted.AuthorName = "Ann";
        hosted.AuthorEmail = "ann@example.org";
        settings.DeleteBlog("Hosted");
        settings.AddQuillboxBlog(hosted);
        // publish() loads its own settings from the file, so the new account has to be saved
        // before the first run.
        settings.SaveToFile(settings.SettingsFileName());
        pubtest::SavePosts(m_data, "Hosted", 2);
        pubtest::SavePosts(m_data, "My Blog", 1); // "Post 1" of another blog: never marked here
        // The blank in the name is there to make the picture's address need an escape. The bytes
        // are no real image; they only have to be uploaded.
        QFile pic(m_dir.path() + "/my pic.png");
        ASSERT_TRUE(pic.open(QIODevice::WriteOnly));
        pic.write("\x89PNG picture bytes");
    }

    // One run over the hosted blog's posts of a fresh store, as the dialog makes it; `edit` changes
    // the loaded posts first (the dialog's memory copies).
    std::vector<TPublishBlogResult> publish(const std::function<void(TPublishItem &)> &edit = {})
    {
        TLocalXML store(m_data);
        store.LoadAllItems();
        std::vector<TStaticSite::TPost> posts;
        for (int i = 0; i < store.Items->Count(); ++i) {
            TPublishItem *item = store.Items->GetItem(i);
            if (edit)
                edit(*item);
            // A post may have no blog, so the pointer is tested before the name is read. Posts of
            // other blogs stay in the list without a tick.
            posts.push_back({item, item->Blog && item->Blog->Name == "Hosted"});
        }
        TPublishRun run;
        run.DataFolder = m_data;
        run.Service.ServiceHost = m_service.base();
        run.Service.BlogUser = m_service.blogUser;
        run.Service.BlogPassword = m_service.blogPassword;
        run.Service.Salt = m_service.salt;
        run.OnOverall = [&](const QString &text, int, int) { m_progress << text; };
        auto all = run.Run(posts);
        TBlogSettings settings(m_data);
        settings.Load();
        TPublishRun::Finish(all, store, settings);
        // Only the hosted blog's result: the FTP blog has no ticked post and so no result of its own.
        std::vector<TPublishBlogResult> results;
        // If the run returns a result for another blog, it must be an empty one: nothing published
        // and no error.
        for (const auto &r : all)
            if (r.Blog->Name == "Hosted")
                results.push_back(r);
            else
                EXPECT_TRUE(r.PublishedGuids.isEmpty() && r.Error.isEmpty());
        return results;
    }

    // The returned post belongs to the store kept in m_store, and each call replaces that store. A
    // pointer from an earlier call is invalid afterwards, so finish with one post before asking
    // for the next.
    const TPublishItem *stored(const QString &title, const QString &blog)
    {
        m_store = std::make_unique<TLocalXML>(m_data);
        m_store->LoadAllItems();
        for (int i = 0; i < m_store->Items->Count(); ++i) {
            const TPublishItem *item = m_store->Items->GetItem(i);
            if (item->Title == title && item->Blog && item->Blog->Name == blog)
                return item;
        }
        return nullptr;
    }

    QTemporaryDir m_dir;
    QString m_data;
    qbtest::ServiceStandIn m_service;
    std::unique_ptr<TLocalXML> m_store;
    QStringList m_progress;
};

TEST_F(HostedPublishTest, CreatesEntriesWithTheirMediaThenReplacesThemAtTheirAddress)
{
    // The slash is excluded from the escaping, so the path keeps its structure and only characters
    // such as the blank in "my pic.png" are encoded.
    const QString pic = "file://" + QUrl::toPercentEncoding(m_dir.path() + "/my pic.png", "/");
    auto results = publish([&](TPublishItem &post) {
        // The line breaks and the script are there on purpose. The entry is sent with breaks
        // turned into blanks, "One\r\nline" becoming "One line", and with the CDATA markers
        // wrapped in block comments.
        if (post.Title == "Post 1" && post.Blog->Name == "Hosted")
            post.Content = "<p>One\r\nline <img src=\"" + pic + "\"></p><script>//<![CDATA[\nx()\n//]]></script>";
    });
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].Published) << results[0].Error.toStdString();
    EXPECT_TRUE(results[0].Error.isEmpty());
    EXPECT_GT(results[0].PublishedAt, 0);

    // The blog's settings and its XSLT template went up first (the plain FTP template did not).
    ASSERT_EQ(m_service.user("ann").blogSettings.value("u"), "ann");
    QStringList files;
    for (const auto &f : m_service.blogFiles())
        files << f.title;
    EXPECT_TRUE(files.contains("Hosted.xsl")) << files.join(',').toStdString();
    EXPECT_FALSE(files.contains("Plain.xsl"));

    // The picture went to the media collection and the entry refers to its new address.
    ASSERT_EQ(m_service.media().size(), 1);
    EXPECT_EQ(m_service.media()[0].title, "my pic.png");
    auto onService = m_service.posts("ann");
    ASSERT_EQ(onService.size(), 2);
    // The order of the service's list is not relied on. The reference points into onService, so it
    // is used up before that list is fetched again for the second run.
    const auto &first = onService[0].title == "Post 1" ? onService[0] : onService[1];
    EXPECT_FALSE(first.content.contains("file:")) << first.content.toStdString();
    EXPECT_TRUE(first.content.contains(m_service.blogFeed("ann") + "media/1/")) << first.content.toStdString();
    EXPECT_TRUE(first.content.contains("<p>One line ")) << first.content.toStdString();
    EXPECT_TRUE(first.content.contains("/*<![CDATA[*/ x() ///*]]>*/")) << first.content.toStdString();
    EXPECT_EQ(first.authorName, "Ann");

    // Marked published with the entry's address, by key and blog: the FTP blog's "Post 1" is not.
    const TPublishItem *post1 = stored("Post 1", "Hosted");
    ASSERT_TRUE(post1);
    EXPECT_TRUE(post1->Published);
    EXPECT_EQ(post1->Url, m_service.blogFeed("ann") + "entry/" + first.id);
    EXPECT_FALSE(stored("Post 1", "My Blog")->Published);
    EXPECT_TRUE(m_progress.contains("Updating blog information"));
    EXPECT_TRUE(m_progress.contains("Processing Post 2"));

    // A second run replaces the entries at their addresses; nothing new is created.
    m_service.clearRequests();
    results = publish([](TPublishItem &post) {
        if (post.Title == "Post 2")
            post.Content = "<p>Changed</p>";
    });
    EXPECT_TRUE(results[0].Published);
    onService = m_service.posts("ann");
    ASSERT_EQ(onService.size(), 2);
    EXPECT_TRUE(onService[0].content == "<p>Changed</p>" || onService[1].content == "<p>Changed</p>");
    // Both posts are replaced, although only one has changed. POST requests are counted only at
    // the collection's own address, where a new entry would be created; requests elsewhere do not
    // matter here.
    int puts = 0, posts = 0;
    for (const auto &r : m_service.requests()) {
        puts += r.method == "PUT" ? 1 : 0;
        posts += r.method == "POST" && r.path == "/atom/blog/ann/" ? 1 : 0;
    }
    EXPECT_EQ(puts, 2);
    EXPECT_EQ(posts, 0);
    // The post still points at the entry of the same title, so the replacement did not move it.
    EXPECT_EQ(stored("Post 2", "Hosted")->Url, m_service.blogFeed("ann") + "entry/"
                                                   + (onService[0].title == "Post 2" ? onService[0].id : onService[1].id));
}

TEST_F(HostedPublishTest, ARefusedEntryKeepsItsStatusAndStaysUnpublished)
{
    struct Case {
        int status;
    };
    // A server error and the two refusals of access must leave the same traces: nothing published,
    // no time, no address.
    for (const Case c : {Case{500}, Case{401}, Case{403}}) {
        SCOPED_TRACE(c.status);
        m_service.force("/atom/blog/ann/", qbtest::HttpResponse::withStatus(c.status, "no"), -1);
        auto results = publish();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0].Published);
        EXPECT_EQ(results[0].PublishedAt, 0);
        EXPECT_TRUE(results[0].PublishedGuids.isEmpty());
        // There is one status for each of the two ticked posts, holding the code as text, such as
        // "500".
        ASSERT_EQ(results[0].Statuses.size(), 2);
        EXPECT_EQ(results[0].Statuses.first(), QString::number(c.status));
        EXPECT_FALSE(results[0].Error.contains("hosted-Secret"));
        EXPECT_FALSE(stored("Post 1", "Hosted")->Published);
        EXPECT_TRUE(stored("Post 1", "Hosted")->Url.isEmpty());
        EXPECT_TRUE(m_service.posts("ann").isEmpty());
        m_service.force("/atom/blog/ann/", qbtest::HttpResponse::withStatus(c.status, "no"), 0);
    }
}

TEST(PublishRunBlogs, OneBlogPerNameInNameOrder)
{
    // Names are compared without letter case, so "Alpha" and "ALPHA" are one blog, and the first
    // one met stands for it: a, although its post is not ticked. The result is ordered by name,
    // which puts it before beta despite beta coming first in the list.
    TFtpBlog b, a, aUpper;
    b.Name = "beta";
    a.Name = "Alpha";
    aUpper.Name = "ALPHA";
    TPublishItem p1, p2, p3, p4;
    p1.Blog = &b;
    p2.Blog = &a;
    p3.Blog = &aUpper;
    auto blogs = TPublishRun::BlogsOf({{&p1, true}, {&p2, false}, {&p3, true}, {&p4, true}});
    ASSERT_EQ(blogs.size(), 2u);
    EXPECT_EQ(blogs[0], &a);
    EXPECT_EQ(blogs[1], &b);
}

// ---- pings ----

using PingServer = qbtest::PingTestServer;

TEST(XMLRPCPing, TheCallAndItsAnswers)
{
    // The name and the address are escaped for XML: "&" becomes "&amp;" in both, "<" and ">"
    // become entities in the name. The whole call is compared, down to the final line feed.
    EXPECT_EQ(QString::fromUtf8(TXMLRPCPing::MethodCall("Ann & <Co>", "http://blog.example/?a=1&b=2")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><methodCall><methodName>weblogUpdates.ping</methodName>"
              "<params><param><value><string>Ann &amp; &lt;Co&gt;</string></value></param>"
              "<param><value><string>http://blog.example/?a=1&amp;b=2</string></value></param></params></methodCall>\n");

    PingServer server;
    ASSERT_TRUE(server.ready) << "python3 could not start tests/support/ping_server.py";
    TXMLRPCPing ping("127.0.0.1", server.port, "/rpc2");
    EXPECT_TRUE(ping.Ping(QString::fromUtf8("Ann's blög"), "http://blog.example/ann/")) << ping.LastMessage.toStdString();
    EXPECT_EQ(ping.LastMessage, "Thanks for the ping.");
    // This is the call as the server read it, so it shows that the letters outside ASCII arrived
    // intact.
    QJsonObject call = server.nextCall();
    EXPECT_EQ(call.value("name").toString(), QString::fromUtf8("Ann's blög"));
    EXPECT_EQ(call.value("address").toString(), "http://blog.example/ann/");

    // A fault (the service refuses the address) is false, not an error.
    EXPECT_FALSE(ping.Ping("Ann", "ftp://nowhere"));
    EXPECT_TRUE(ping.LastMessage.contains("Rejected")) << ping.LastMessage.toStdString();
    // A path the service does not serve answers 404: false.
    TXMLRPCPing wrongPath("127.0.0.1", server.port, "/other");
    EXPECT_FALSE(wrongPath.Ping("Ann", "http://blog.example/"));
}

TEST(XMLRPCPing, ThePingServerSettingNamesAHostOrAnAddress)
{
    // Without a scheme the setting is a host name with blanks trimmed. Port 80 and "/rpc2" fill in
    // what is missing, but a path that is given is kept, even a bare "/", and so is a query.
    const struct {
        const char *setting, *host;
        int port;
        const char *endPoint;
    } cases[] = {
        {"rpc.example.org", "rpc.example.org", 80, "/rpc2"},
        {"  rpc.example.org ", "rpc.example.org", 80, "/rpc2"},
        {"http://127.0.0.1:8123/RPC2", "127.0.0.1", 8123, "/RPC2"},
        {"http://ping.example/", "ping.example", 80, "/"},
        {"http://ping.example", "ping.example", 80, "/rpc2"},
        {"http://ping.example/x?y=1", "ping.example", 80, "/x?y=1"},
        {"", "", 80, "/rpc2"},
        {"ftp://ping.example/", "", 80, "/rpc2"},        // not a web address
        {"http://me:pw@ping.example/", "", 80, "/rpc2"}, // no credentials ride along
        {"two hosts", "", 80, "/rpc2"},
    };
    for (const auto &c : cases) {
        const TPingTarget t = PingTargetOf(QString::fromLatin1(c.setting));
        EXPECT_EQ(t.Host, QString::fromLatin1(c.host)) << c.setting;
        // An empty host means there is no target, so the port and the path carry no meaning and
        // are not compared.
        if (!t.Host.isEmpty()) {
            EXPECT_EQ(t.Port, c.port) << c.setting;
            EXPECT_EQ(t.EndPoint, QString::fromLatin1(c.endPoint)) << c.setting;
        }
    }
}

TEST(XMLRPCPing, ASilentServerTimesOutAndAClosedPortRaises)
{
    qbtest::HttpTestServer silent;
    silent.on("/rpc2", [](const qbtest::HttpRequest &) {
        qbtest::HttpResponse r = qbtest::HttpResponse::ok("<methodResponse/>", "text/xml");
        // The answer would come after 20 seconds, far beyond the 1.5 seconds the ping allows, so
        // the wait has to end from the client's side.
        r.delayMs = 20000;
        return r;
    });
    silent.start();
    TXMLRPCPing ping("127.0.0.1", QUrl(silent.url("/")).port(), "/rpc2");
    ping.TimeoutMs = 1500;
    EXPECT_THROW(ping.Ping("Ann", "http://blog.example/"), plat::EHttpSocketError);
    // Once the server has stopped, nothing listens on the port and the same client is refused at
    // once. Both cases raise the same exception type, while a fault or a 404 only returns false.
    silent.stop();
    EXPECT_THROW(ping.Ping("Ann", "http://blog.example/"), plat::EHttpSocketError);
}

// Only a whole, well-formed XML-RPC response without a fault is an accepted ping; an answer
// that is cut off or does not parse is not, whatever it began with.
TEST(XMLRPCPing, UnreadableAnswersAreNotAccepted)
{
    // The second to fifth answers start correctly but are cut short, followed by stray text or
    // badly nested. The last one is well formed but brings a document type with an entity, and
    // that is refused as well.
    const struct {
        QByteArray answer;
        bool accepted;
    } cases[] = {
        {"<methodResponse><params><param><value><struct><member><name>message</name><value>ok</value></member>"
         "</struct></value></param></params></methodResponse>",
         true},
        {"<methodResponse><params><param><value>cut off", false},
        {"<methodResponse><params/></methodResponse><garbage", false},
        {"<methodResponse><params></methodResponse>", false},
        {"<methodResponse>", false},
        {"not xml at all", false},
        {"<methodResponse><fault><value><struct><member><name>faultString</name><value><string>no</string></value>"
         "</member></struct></value></fault></methodResponse>",
         false},
        {"<!DOCTYPE methodResponse [<!ENTITY e \"ok\">]><methodResponse><params><param><value>&e;</value></param>"
         "</params></methodResponse>",
         false},
    };
    qbtest::HttpTestServer server;
    // The handler holds a reference to this variable, so one server can give each case its own
    // answer. The variable is set before the ping, which waits for the reply, so it never changes
    // during a request.
    QByteArray current;
    server.on("/rpc2", [&current](const qbtest::HttpRequest &) { return qbtest::HttpResponse::ok(current, "text/xml"); });
    server.start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        current = c.answer;
        TXMLRPCPing ping("127.0.0.1", QUrl(server.url("/")).port(), "/rpc2");
        EXPECT_EQ(ping.Ping("Ann", "http://blog.example/"), c.accepted) << ping.LastMessage.toStdString();
        // A refusal has to come with a text, so that there is something to show the user.
        if (!c.accepted)
            EXPECT_FALSE(ping.LastMessage.isEmpty());
    }
}

// A ping service that trickles its answer, or sends far too much, is cut off by the ping's own
// bounds (lowered here), each with its error.
TEST(XMLRPCPing, ATricklingOrFloodingServiceIsCutOff)
{
    // Data keeps arriving every 200 milliseconds, so a limit on silence alone would not be
    // reached. The deadline covers the whole exchange and ends it after 1.5 seconds, with a
    // different exception from that of a silent server.
    qbtest::DripServer drip(100000, std::chrono::milliseconds(200), "text/xml");
    TXMLRPCPing slow("127.0.0.1", QUrl(drip.url()).port(), "/rpc2");
    slow.DeadlineMs = 1500;
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(slow.Ping("Ann", "http://blog.example/"), plat::EHttpTimeout);
    EXPECT_LT(clock.elapsed(), 15000);

    qbtest::HttpTestServer big;
    big.on("/rpc2", [](const qbtest::HttpRequest &) {
        // Three megabytes of blanks are harmless XML, so only the size can be the reason for
        // refusing them. The limit of 64 * 1024 is the 65536 that the error names.
        return qbtest::HttpResponse::ok("<methodResponse>" + QByteArray(3 * 1024 * 1024, ' ') + "</methodResponse>", "text/xml");
    });
    big.start();
    TXMLRPCPing flooded("127.0.0.1", QUrl(big.url("/")).port(), "/rpc2");
    flooded.MaxAnswerBytes = 64 * 1024;
    // The exception is caught by hand because its message has to be examined; reaching the line
    // after the call means the oversized answer was accepted.
    try {
        flooded.Ping("Ann", "http://blog.example/");
        ADD_FAILURE() << "the answer was taken";
    } catch (const plat::EHttpError &e) {
        EXPECT_TRUE(e.Message.contains("larger than 65536 bytes")) << e.Message.toStdString();
    }
}

// Abort during the ping ends it at once: the run does not wait for the service.
TEST_F(PublishRunTest, AbortStopsAPingUnderWay)
{
    qbtest::DripServer drip(100000, std::chrono::milliseconds(200), "text/xml");
    pubtest::WriteAccounts(m_data, m_ftp.port(), m_ftp.user(), m_ftp.password(), /*pings=*/true);
    pubtest::SavePosts(m_data, "My Blog", 1);
    TLocalXML store(m_data);
    store.LoadAllItems();
    auto posts = allTicked(store);
    // With no post ticked there is nothing to upload, which leaves the ping as the part of the run
    // that takes time.
    for (auto &p : posts)
        p.Ticked = false;
    TPublishRun run;
    run.DataFolder = m_data;
    run.PingHost = "127.0.0.1";
    run.PingPort = QUrl(drip.url()).port();
    std::vector<TPublishBlogResult> results;
    QElapsedTimer clock;
    clock.start();
    // The run blocks until it ends, so it gets a thread of its own and this one is free to abort
    // it. The results are read only after the join, so they need no lock.
    std::thread worker([&] { results = run.Run(posts); });
    // Aborting before the ping has begun would test something else, so the loop waits until the
    // server is answering, for ten seconds at most.
    while (drip.Serving() == 0 && clock.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(drip.Serving(), 1) << "the ping did not start";
    run.Abort();
    worker.join();
    EXPECT_LT(clock.elapsed(), 15000);
    ASSERT_EQ(results.size(), 1u);
    // Pinged says that the ping was tried, not that it succeeded; the aborted one counts as tried
    // and not accepted.
    EXPECT_TRUE(results[0].Pinged);
    EXPECT_FALSE(results[0].PingAccepted);
}

TEST_F(PublishRunTest, ABlogWithPingsIsAnnouncedEvenWithoutTickedPostsAndOthersAreNot)
{
    PingServer server;
    ASSERT_TRUE(server.ready);
    pubtest::WriteAccounts(m_data, m_ftp.port(), m_ftp.user(), m_ftp.password(), /*pings=*/true);
    pubtest::SavePosts(m_data, "My Blog", 1);
    // A post for the hosted blog brings that blog into the run too, so there is one blog without
    // pings to compare with.
    pubtest::SavePosts(m_data, "Hosted", 1);
    TLocalXML store(m_data);
    store.LoadAllItems();
    auto posts = allTicked(store);
    for (auto &p : posts)
        p.Ticked = false;
    TPublishRun run;
    run.DataFolder = m_data;
    run.PingHost = "127.0.0.1";
    run.PingPort = server.port;
    auto results = run.Run(posts);
    ASSERT_EQ(results.size(), 2u); // Hosted, My Blog
    // Results are in name order, Hosted before My Blog. The same order applies to the server's
    // calls: had Hosted been announced, its name could have come first in the check at the end.
    EXPECT_FALSE(results[0].Pinged);
    EXPECT_TRUE(results[1].Pinged);
    EXPECT_TRUE(results[1].PingAccepted);
    EXPECT_FALSE(QFileInfo::exists(local() + "/index.htm")); // nothing ticked: no site
    EXPECT_EQ(server.nextCall().value("name").toString(), "My Blog");
}

} // namespace
