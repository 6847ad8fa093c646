// The clients of the maker's service, the Atom collection and the comment mailboxes against servers
// that lie: answers that expand, flood or trickle; links, locations and challenges that would
// take the account's credentials elsewhere; mailboxes that claim a billion mails. Every server is
// the test's own on 127.0.0.1; the bounds are the clients' settings, lowered here.
#include "publishing/AtomPP.h"
#include "publishing/Blogs.h"
#include "publishing/CommentMails.h"
#include "publishing/HttpDigest.h"
#include "publishing/QuillboxNet.h"
#include "tests/support/DripServer.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/LineServer.h"
#include "tests/support/ServiceStandIn.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using qbtest::HttpRequest;
using qbtest::HttpResponse;
using qbtest::HttpTestServer;
using qbtest::LineServer;

namespace {

const QByteArray kChallenge = "Digest realm=\"blogs\", nonce=\"n0nce\", qop=\"auth\"";

// ---- answers of the service ----

// One 100 KB entity used a thousand times (100 MB once read), an answer above the cap, and one
// trickled a byte at a time: each gives no list, with the reason in the status.
TEST(HostileService, AnswersThatExpandFloodOrTrickleGiveNoOccupations)
{
    QByteArray bomb = "<!DOCTYPE o [<!ENTITY e \"" + QByteArray(100 * 1024, 'x') + "\">]><o><occupation id=\"1\">";
    for (int i = 0; i < 1000; ++i)
        bomb += "&e;";
    bomb += "</occupation></o>";
    QByteArray large = "<o>";
    while (large.size() < 2 * 1024 * 1024)
        large += "<occupation id=\"1\">Teacher</occupation>";
    large += "</o>";

    HttpTestServer server;
    QByteArray answer;
    server.on("/sdk/occupations.php", [&answer](const HttpRequest &) { return HttpResponse::ok(answer, "text/xml"); });
    server.start();
    qbtest::DripServer drip(100000, 200ms, "text/xml");

    const struct {
        const char *name;
        QByteArray body;
        bool trickled;
        QString status; // "" when the answer is read and refused as XML (an empty list)
    } cases[] = {
        {"entities expanding to 100 MB", bomb, false, ""},
        {"an answer above the cap", large, false, "The answer is larger than 1048576 bytes"},
        {"a byte every 200 ms", QByteArray(), true, "The server did not answer in time"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        answer = c.body;
        TServiceSettings settings;
        settings.ServiceHost = c.trickled ? drip.url("") : server.url("");
        settings.MaxAnswerBytes = 1024 * 1024;
        settings.DeadlineMs = 1500;
        TQuillboxNet net(settings);
        QStringList statuses;
        net.OnStatus = [&statuses](TQuillboxNet *, const QString &s) { statuses << s; };
        QElapsedTimer clock;
        clock.start();
        const auto list = net.GetOccupations();
        EXPECT_LT(clock.elapsed(), 15000);
        if (c.status.isEmpty()) {
            ASSERT_TRUE(list.has_value());
            EXPECT_TRUE(list->isEmpty()); // refused as XML: no 100 MB name
        } else {
            EXPECT_FALSE(list.has_value());
            EXPECT_TRUE(statuses.contains(c.status)) << statuses.join(" | ").toStdString();
        }
    }
}

// ---- Digest ----

TEST(HostileService, ChallengeValuesWithLineBreaksAreNotAnswered)
{
    const char *values[] = {"a\rInjected: 1", "a\nInjected: 1", "a\r\nX: y", "a\x01z", "a\x7fz"};
    for (const char *value : values) {
        SCOPED_TRACE(QByteArray(value).toPercentEncoding().toStdString());
        for (const char *name : {"realm", "nonce", "qop", "opaque"}) {
            // the parameter under test comes first, so it is the one read
            const QString reordered = QStringLiteral("Digest %1=\"%2\", realm=\"r\", nonce=\"n\", qop=\"auth\"")
                                          .arg(QLatin1String(name), QString::fromLatin1(value));
            EXPECT_EQ(TqxHttpDigest().AnswerChallenge("GET", "u", "p", "/x", reordered), "") << name;
        }
    }
    EXPECT_NE(TqxHttpDigest().AnswerChallenge("GET", "u", "p", "/x", QString::fromLatin1(kChallenge)), "");
}

// ---- the Atom collection: credentials only to the service's own host ----

// A service whose every address asks for Digest first, then answers what the test sets.
struct DigestServer {
    HttpTestServer http;
    std::function<HttpResponse(const HttpRequest &)> answer = [](const HttpRequest &) { return HttpResponse::ok("ok"); };
    DigestServer()
    {
        http.onPrefix("/", [this](const HttpRequest &r) {
            if (!r.hasHeader("Authorization"))
                return HttpResponse::withStatus(401, "who?").withHeader("WWW-Authenticate", kChallenge);
            return answer(r);
        });
        http.start();
    }
    QString base() const { return http.url(""); }
    bool sawCredentials() const
    {
        for (const HttpRequest &r : http.requests())
            if (r.hasHeader("Authorization"))
                return true;
        return false;
    }
};

QByteArray feedWithLink(const QString &href)
{
    return "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>T</title><link rel=\"alternate\" href=\""
           + href.toUtf8() + "\"/></entry></feed>";
}

TEST(HostileService, AtomCredentialsGoOnlyToTheServiceHost)
{
    DigestServer service, other;
    TqxAtomPP atom("ann", "ann pw");
    atom.ServiceHost = service.base();

    // A feed of the service whose entry lives on another host: read without credentials (the
    // other host refuses, so the read fails), never answered with the account's Digest.
    service.answer = [&](const HttpRequest &) { return HttpResponse::ok(feedWithLink(other.base() + "/entry/1"), "application/atom+xml"); };
    EXPECT_THROW(atom.GetEntries(service.base() + "/atom/blog/ann/"), EAtomError);
    EXPECT_TRUE(service.sawCredentials()); // the service's own feed was answered
    EXPECT_GE(other.http.requestCount(), 1);
    EXPECT_FALSE(other.sawCredentials());

    // Writing to another host: nothing goes there at all.
    TqxAtomEntry entry;
    entry.Title.Text = "Post";
    EXPECT_EQ(atom.PutEntry(other.base() + "/entry/1", entry), 0);
    EXPECT_EQ(atom.DeleteEntry(other.base() + "/entry/1"), 0);
    QString location;
    EXPECT_EQ(atom.PostEntry(other.base() + "/atom/blog/ann/", entry, location), 0);
    for (const HttpRequest &r : other.http.requests())
        EXPECT_EQ(r.method, "GET");
    EXPECT_FALSE(other.sawCredentials());

    // Another scheme or port of the same host name is another host too.
    const QString samePortHttps = QString(service.base()).replace("http://", "https://");
    EXPECT_EQ(atom.PutEntry(samePortHttps + "/entry/1", entry), 0);

    // A Location on another host is not taken, so no later PUT follows it there.
    service.answer = [&](const HttpRequest &r) {
        if (r.method == "POST")
            return HttpResponse::withStatus(201, "").withHeader("Location", (other.base() + "/entry/9").toUtf8());
        return HttpResponse::ok("ok");
    };
    EXPECT_EQ(atom.PostEntry(service.base() + "/atom/blog/ann/", entry, location), 201);
    EXPECT_EQ(location, "");
    // ... and one on the service, relative or absolute, is.
    service.answer = [&](const HttpRequest &r) {
        if (r.method == "POST")
            return HttpResponse::withStatus(201, "").withHeader("Location", "/atom/blog/ann/entry/7");
        return HttpResponse::ok("ok");
    };
    EXPECT_EQ(atom.PostEntry(service.base() + "/atom/blog/ann/", entry, location), 201);
    EXPECT_EQ(location, service.base() + "/atom/blog/ann/entry/7");

    // Without a service host the credentials go nowhere.
    TqxAtomPP unset("ann", "ann pw");
    service.http.clearRequests();
    EXPECT_THROW(unset.GetEntry(service.base() + "/atom/blog/ann/entry/7"), EAtomError);
    EXPECT_FALSE(service.sawCredentials());
}

// The hosted blog's settings carry its password: sent only after the service asked for
// authentication, and over https unless the user wrote "http://" in front of the service host.
TEST(HostileService, HostedBlogPasswordOnlyWhereAskedAndNeverInClearByDefault)
{
    HttpTestServer open; // asks no authentication of anyone
    open.onPrefix("/", [](const HttpRequest &) { return HttpResponse::ok("ok"); });
    open.start();
    TQuillboxBlog blog;
    blog.UserName = "ann";
    blog.Password = "blog-secret";
    blog.Name = "Ann's blog";

    const auto passwordSent = [&open] {
        for (const HttpRequest &r : open.requests())
            if (r.body.contains("blog-secret") || r.body.contains("blog%2Dsecret") || r.method != "GET")
                return true;
        return false;
    };
    TServiceSettings settings;
    settings.ServiceHost = open.url("");
    settings.BlogUser = "newblog";
    settings.BlogPassword = "nb-pass8";
    settings.DeadlineMs = 5000;
    TqxQuillbox explicitHttp(settings);
    EXPECT_EQ(explicitHttp.UpdateBlog(blog), 0); // the probe was not refused: nothing sent
    EXPECT_EQ(explicitHttp.UploadTemplates({{QStringLiteral("T"), QStringLiteral(QB_SOURCE_DIR "/README.md")}}, "ann", "blog-secret"), 0);
    EXPECT_FALSE(passwordSent());

    // A bare host name: https is spoken, so the plain server sees no readable request at all.
    DigestServer asks;
    settings.ServiceHost = QUrl(asks.base()).authority();
    TqxQuillbox bare(settings);
    EXPECT_EQ(bare.UpdateBlog(blog), 0);
    for (const HttpRequest &r : asks.http.requests())
        EXPECT_FALSE(r.body.contains("blog")) << r.body.toStdString();
    EXPECT_FALSE(asks.sawCredentials());
}

// ---- comment mailboxes ----

// A POP3 mailbox that claims a billion mails, each of them the one the test scripts.
std::unique_ptr<LineServer> mailbox(std::function<void(LineServer::Session &)> retr, std::atomic<int> &retrieved)
{
    return std::make_unique<LineServer>("+OK ready\r\n", [retr, &retrieved](LineServer::Session &s, const QByteArray &line) {
        const QByteArray command = line.split(' ').first().toUpper();
        if (command == "CAPA")
            s.send("+OK\r\nUSER\r\n.\r\n");
        else if (command == "STAT")
            s.send("+OK 1000000000 1000000000000\r\n");
        else if (command == "RETR") {
            ++retrieved;
            retr(s);
        } else
            s.send("+OK\r\n");
    });
}

TEST(HostileService, CommentMailboxesAreBoundedInCountSizeTimeAndCancel)
{
    const auto smallMail = [](LineServer::Session &s) { s.send("+OK\r\nSubject: hello\r\n\r\nnot a comment\r\n.\r\n"); };
    const auto hugeMail = [](LineServer::Session &s) {
        s.send("+OK\r\nSubject: [QUILLBOX]key\r\n\r\n");
        s.flood(QByteArray(64 * 1024, 'c') + "\r\n", 1LL << 40);
    };
    const auto trickle = [](LineServer::Session &s) {
        s.send("+OK\r\nSubject: x\r\n\r\n");
        s.drip(100000, 500ms);
    };
    struct Case {
        const char *name;
        std::function<void(LineServer::Session &)> retr;
        bool cancel;
        int maxRetrieved;
        QString error;
    } cases[] = {
        {"a billion small mails", smallMail, false, 5, "1000000000 mails are waiting; the first 5 were read"},
        {"one endless mail", hugeMail, false, 1, "larger than 64 KB"},
        {"a mail at two bytes a second", trickle, false, 1, "did not answer in time"},
        {"Cancel during a trickled mail", trickle, true, 1, "stopped"},
    };
    QTemporaryDir data;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> retrieved{0};
        auto server = mailbox(c.retr, retrieved);
        TCommentMailCheck check;
        check.DataFolder = data.path() + '/';
        check.TimeoutMs = 10000;
        check.MaxMessages = 5;
        check.MaxMailBytes = 64 * 1024;
        check.DeadlineMs = c.cancel ? 60000 : 1500;
        check.LowSpeedBytes = 0;
        QElapsedTimer clock;
        clock.start();
        std::thread canceller;
        if (c.cancel)
            canceller = std::thread([&check, &retrieved] {
                while (retrieved.load() == 0)
                    std::this_thread::sleep_for(20ms);
                std::this_thread::sleep_for(300ms);
                check.Cancel();
            });
        check.Run({{QStringLiteral("Blog"), QStringLiteral("127.0.0.1:%1").arg(server->port()), QStringLiteral("ann"),
                    QStringLiteral("pop-secret")}});
        if (canceller.joinable())
            canceller.join();
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_LE(retrieved.load(), c.maxRetrieved);
        EXPECT_EQ(check.StoredCount, 0);
        EXPECT_TRUE(check.Errors.join(" | ").contains(c.error)) << check.Errors.join(" | ").toStdString();
        EXPECT_FALSE(check.Errors.join(" | ").contains("pop-secret"));
    }
}

} // namespace
