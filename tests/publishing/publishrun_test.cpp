// Publishing blog by blog against real peers: the static site of an FTP blog mirrored to
// pyftpdlib (500 posts, then a changed-only run, then a run with a file that fails), the posts
// marked published by key and blog, LastPublished kept after a failure; the hosted blog's step
// said to be unavailable; weblog pings against Python's xmlrpc.server (fault and time-out).
#include "platform/net/HttpClient.h"
#include "publishing/BlogSettings.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishRun.h"
#include "publishing/XMLRPCPing.h"
#include "tests/core/QtPrint.h"
#include "tests/publishing/PublishFixtures.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/HttpTestServer.h"

#include <QDirIterator>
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

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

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
        TLocalXML store(m_data);
        store.LoadAllItems();
        TPublishRun run;
        run.DataFolder = m_data;
        run.RepublishAll = republishAll;
        int sent = 0;
        run.OnOverall = [&](const QString &text, int, int maximum) {
            if (text.startsWith("Uploading ... "))
                sent = maximum;
            EXPECT_FALSE(text.contains(m_ftp.password()));
        };
        auto results = run.Run(allTicked(store, onlyTitle));
        TBlogSettings settings(m_data);
        settings.Load();
        TPublishRun::Finish(results, store, settings);
        if (filesSent)
            *filesSent = sent;
        return results;
    }

    TDateTime lastPublished()
    {
        TBlogSettings settings(m_data);
        settings.Load();
        return settings.Blogs.FindByName("My Blog")->LastPublished;
    }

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
    EXPECT_GT(sent, 500);
    EXPECT_EQ(publishedCount(), 500);
    const TDateTime first = lastPublished();
    EXPECT_GT(first, 0);

    // One post changes: its page, the index, the feed and the archive pages go again, nothing else.
    QThread::msleep(1100); // file times have a resolution of a second on some file systems
    {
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
    EXPECT_EQ(publishedCount(), 0);
    EXPECT_EQ(readFile(remote() + "/index.htm"), readFile(local() + "/index.htm")); // the rest went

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
    pubtest::WriteAccounts(m_data, m_ftp.port(), m_ftp.user(), "Not-The-Password-9");
    auto results = publish();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].Published);
    EXPECT_TRUE(results[0].Error.startsWith("The following error happenend when you tried to connect:\r\r"));
    EXPECT_FALSE(results[0].Error.contains("Not-The-Password-9"));
    EXPECT_EQ(publishedCount(), 0);
    EXPECT_EQ(lastPublished(), 0);
}

TEST_F(PublishRunTest, TheHostedBlogSaysPlainlyThatItIsNotPublished)
{
    pubtest::SavePosts(m_data, "Hosted", 1);
    auto results = publish();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].Published);
    EXPECT_TRUE(results[0].Error.contains("not available")) << results[0].Error.toStdString();
    EXPECT_EQ(publishedCount(), 0);
}

TEST(PublishRunBlogs, OneBlogPerNameInNameOrder)
{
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

// Python's xmlrpc.server answering weblogUpdates.ping (tests/support/ping_server.py).
class PingServer {
public:
    PingServer()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
        ::close(fd);
        port = ntohs(addr.sin_port);
        process.start("/usr/bin/python3", {QStringLiteral(QB_SOURCE_DIR "/tests/support/ping_server.py"), QString::number(port)});
        process.waitForStarted(10000);
        while (!process.canReadLine() && process.waitForReadyRead(10000)) {
        }
        ready = process.readLine().trimmed() == "ready";
    }
    ~PingServer()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
    QJsonObject nextCall()
    {
        if (!process.canReadLine())
            process.waitForReadyRead(5000);
        return QJsonDocument::fromJson(process.readLine()).object();
    }
    QProcess process;
    int port = 0;
    bool ready = false;
};

TEST(XMLRPCPing, TheCallAndItsAnswers)
{
    EXPECT_EQ(QString::fromUtf8(TXMLRPCPing::MethodCall("Ann & <Co>", "http://blog.example/?a=1&b=2")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><methodCall><methodName>weblogUpdates.ping</methodName>"
              "<params><param><value><string>Ann &amp; &lt;Co&gt;</string></value></param>"
              "<param><value><string>http://blog.example/?a=1&amp;b=2</string></value></param></params></methodCall>\n");

    PingServer server;
    ASSERT_TRUE(server.ready) << "python3 could not start tests/support/ping_server.py";
    TXMLRPCPing ping("127.0.0.1", server.port, "/rpc2");
    EXPECT_TRUE(ping.Ping(QString::fromUtf8("Ann's blög"), "http://blog.example/ann/")) << ping.LastMessage.toStdString();
    EXPECT_EQ(ping.LastMessage, "Thanks for the ping.");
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

TEST(XMLRPCPing, ASilentServerTimesOutAndAClosedPortRaises)
{
    qbtest::HttpTestServer silent;
    silent.on("/rpc2", [](const qbtest::HttpRequest &) {
        qbtest::HttpResponse r = qbtest::HttpResponse::ok("<methodResponse/>", "text/xml");
        r.delayMs = 20000;
        return r;
    });
    silent.start();
    TXMLRPCPing ping("127.0.0.1", QUrl(silent.url("/")).port(), "/rpc2");
    ping.TimeoutMs = 1500;
    EXPECT_THROW(ping.Ping("Ann", "http://blog.example/"), plat::EHttpSocketError);
    silent.stop();
    EXPECT_THROW(ping.Ping("Ann", "http://blog.example/"), plat::EHttpSocketError);
}

TEST_F(PublishRunTest, ABlogWithPingsIsAnnouncedEvenWithoutTickedPostsAndOthersAreNot)
{
    PingServer server;
    ASSERT_TRUE(server.ready);
    pubtest::WriteAccounts(m_data, m_ftp.port(), m_ftp.user(), m_ftp.password(), /*pings=*/true);
    pubtest::SavePosts(m_data, "My Blog", 1);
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
    EXPECT_FALSE(results[0].Pinged);
    EXPECT_TRUE(results[1].Pinged);
    EXPECT_TRUE(results[1].PingAccepted);
    EXPECT_FALSE(QFileInfo::exists(local() + "/index.htm")); // nothing ticked: no site
    EXPECT_EQ(server.nextCall().value("name").toString(), "My Blog");
}

} // namespace
