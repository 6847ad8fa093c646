/*
 * Plays a small blog account over HTTPS from data held in memory. A request under /atom/ goes from
 * the server to answer(), which lets answerNow() choose the reply and then adds the current delay.
 * The choice is made under a lock shared with addBlog() and force(), so a test can add blogs or
 * change replies while the server runs. The two feed builders write their XML afresh for each
 * request from the same list of blogs, so later additions show up in the next reply.
 */
#pragma once
// A stand-in for Blogger's Atom API 0.3 (the public service is gone) inside the test process, on
// https://127.0.0.1:<port> with a self-made certificate (caFile() is the file to trust).
//
//   qbtest::BloggerStandIn blogger("ann", "blogger-Secret");
//   blogger.addBlog("17", "Cooking", {{"Soup", "<p>hot</p>", "Ann"}});
//   blogger.start();
//   prefs.SetBloggerApiHost(blogger.host());    // "127.0.0.1:<port>"
//
//   GET /atom/       the account's blogs: one "service.post" and one "service.feed" link per blog.
//   GET /atom/<id>   the blog's feed: one entry per post, each with its "service.edit" link
//                    (/atom/<id>/<n>), its title, author, issued/created/modified and escaped content.
// Both check "Authorization: Basic" with the account's name and password and answer 401 (with a
// Basic challenge) otherwise. force(path, answer) answers every later request to that path with
// the answer instead (malformed XML, a dropped connection, a status), before the check.
#include "tests/support/HttpTestServer.h"
#include "tests/support/TestCertificate.h"

#include <QMap>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <atomic>
#include <mutex>
#include <vector>

namespace qbtest {

struct BloggerStandInPost {
    QString title;
    QString content; // HTML, sent escaped
    QString author;
};

class BloggerStandIn {
public:
    // The certificate and key must be written before the server is created, since it is given
    // their paths. The handler captures this object's address, so the object must stay where it is
    // while requests can arrive.
    BloggerStandIn(const QString &user, const QString &password) : m_user(user), m_password(password)
    {
        WriteSelfSignedCertificate(m_dir.filePath("cert.pem"), m_dir.filePath("key.pem"));
        m_server = std::make_unique<HttpTestServer>(m_dir.filePath("cert.pem"), m_dir.filePath("key.pem"));
        m_server->onPrefix(QStringLiteral("/atom/"), [this](const HttpRequest &r) { return answer(r); });
    }

    // Blogs are listed in the order they are added. Ids should differ: with a repeated id the root
    // feed lists both blogs, but a request for the id gets the first one's posts.
    void addBlog(const QString &id, const QString &title, const std::vector<BloggerStandInPost> &posts)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_blogs.push_back({id, title, posts});
    }
    // The path must equal the request's path exactly. A second call for the same path replaces the
    // first answer, and an entry stays for the rest of the object's life.
    void force(const QString &path, const HttpResponse &response)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_forced.insert(path, response);
    }
    // Every answer waits this long first.
    void setDelay(int ms) { m_delayMs = ms; }
    void start() { m_server->start(); }
    HttpTestServer &server() { return *m_server; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server->port()); }
    QString caFile() const { return m_dir.filePath("cert.pem"); }
    QString base() const { return m_server->url(QStringLiteral("/atom/")); }
    // n counts posts from 1, as the feed's edit links do: blog "17" and n = 1 give the address
    // ending in /atom/17/1. Such an address serves as an identifier here; a plain GET on it gets a
    // 404 unless an answer is forced.
    QString editAddress(const QString &blogId, int n) const
    {
        return m_server->url(QStringLiteral("/atom/%1/%2").arg(blogId).arg(n));
    }
    // Builds the exact header value that requests are compared with. Name and password are joined
    // by a colon, turned into UTF-8 and then Base64: "a" and "b" become "Basic YTpi".
    QString expectedAuthorization() const
    {
        return QStringLiteral("Basic ") + QString::fromLatin1((m_user + u':' + m_password).toUtf8().toBase64());
    }

private:
    struct Blog {
        QString id, title;
        std::vector<BloggerStandInPost> posts;
    };

    HttpResponse answer(const HttpRequest &r)
    {
        HttpResponse a = answerNow(r);
        // Set on the finished reply, forced ones included, after answerNow() has released the
        // lock, so a slow answer does not hold up addBlog() or force().
        a.delayMs = m_delayMs;
        return a;
    }
    // The order of the checks decides the reply: a forced answer wins over everything, then come
    // the credentials, the method and the path. A POST with wrong credentials thus gets 401, and
    // with the right ones 405.
    HttpResponse answerNow(const HttpRequest &r)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_forced.contains(r.path))
            return m_forced.value(r.path);
        if (r.header(QStringLiteral("Authorization")) != expectedAuthorization())
            return HttpResponse::withStatus(401, "Unauthorized").withHeader("WWW-Authenticate", "Basic realm=\"Blogger\"");
        if (r.method != QLatin1String("GET"))
            return HttpResponse::withStatus(405);
        if (r.path == QLatin1String("/atom/"))
            return HttpResponse::ok(rootFeed(), "application/x.atom+xml");
        for (const Blog &b : m_blogs)
            if (r.path == QStringLiteral("/atom/") + b.id)
                return HttpResponse::ok(blogFeed(b), "application/x.atom+xml");
        return HttpResponse::withStatus(404, "Not Found");
    }

    // Reads m_blogs without locking, so the caller must hold m_mutex; answerNow() does. Taking the
    // lock here as well would deadlock, as std::mutex is not recursive.
    QByteArray rootFeed() const
    {
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.writeStartDocument();
        // Written before the first start tag, so the namespace is declared on the feed element and
        // covers everything inside it.
        w.writeDefaultNamespace(QStringLiteral("http://purl.org/atom/ns#"));
        w.writeStartElement(QStringLiteral("feed"));
        w.writeAttribute(QStringLiteral("version"), QStringLiteral("0.3"));
        for (const Blog &b : m_blogs)
            for (const char *rel : {"service.post", "service.feed"}) {
                w.writeEmptyElement(QStringLiteral("link"));
                w.writeAttribute(QStringLiteral("href"), m_server->url(QStringLiteral("/atom/") + b.id));
                w.writeAttribute(QStringLiteral("rel"), QLatin1String(rel));
                w.writeAttribute(QStringLiteral("title"), b.title);
                w.writeAttribute(QStringLiteral("type"), QStringLiteral("application/x.atom+xml"));
            }
        w.writeEndElement();
        w.writeEndDocument();
        return out;
    }

    // Like rootFeed(), runs under the caller's lock. A blog without posts gives a feed with just
    // its title.
    QByteArray blogFeed(const Blog &b) const
    {
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.writeStartDocument();
        w.writeDefaultNamespace(QStringLiteral("http://purl.org/atom/ns#"));
        w.writeStartElement(QStringLiteral("feed"));
        w.writeAttribute(QStringLiteral("version"), QStringLiteral("0.3"));
        w.writeTextElement(QStringLiteral("title"), b.title);
        for (size_t i = 0; i < b.posts.size(); ++i) {
            const BloggerStandInPost &p = b.posts[i];
            w.writeStartElement(QStringLiteral("entry"));
            // An empty element still takes the attributes written next and closes itself at the
            // following element, so it needs no writeEndElement().
            w.writeEmptyElement(QStringLiteral("link"));
            // Posts are numbered from 1, so this link equals editAddress() for the same blog and
            // number.
            w.writeAttribute(QStringLiteral("href"), m_server->url(QStringLiteral("/atom/%1/%2").arg(b.id).arg(i + 1)));
            w.writeAttribute(QStringLiteral("rel"), QStringLiteral("service.edit"));
            w.writeAttribute(QStringLiteral("title"), p.title);
            w.writeEmptyElement(QStringLiteral("link"));
            w.writeAttribute(QStringLiteral("href"), QStringLiteral("http://blog.example/%1.html").arg(i + 1));
            w.writeAttribute(QStringLiteral("rel"), QStringLiteral("alternate"));
            w.writeStartElement(QStringLiteral("author"));
            w.writeTextElement(QStringLiteral("name"), p.author);
            w.writeEndElement();
            // The day runs from 1 to 9 and starts over, which keeps it one digit after the fixed
            // zero: post index 0 gives 01, index 8 gives 09, index 9 gives 01 again. Issued and
            // created are the same instant in different zones, as 10:00 at -08:00 is 18:00 UTC;
            // modified is half an hour later.
            w.writeTextElement(QStringLiteral("issued"), QStringLiteral("2006-03-0%1T10:00:00-08:00").arg(i % 9 + 1));
            w.writeTextElement(QStringLiteral("created"), QStringLiteral("2006-03-0%1T18:00:00Z").arg(i % 9 + 1));
            w.writeTextElement(QStringLiteral("modified"), QStringLiteral("2006-03-0%1T18:30:00Z").arg(i % 9 + 1));
            w.writeStartElement(QStringLiteral("title"));
            w.writeAttribute(QStringLiteral("mode"), QStringLiteral("escaped"));
            w.writeCharacters(p.title);
            w.writeEndElement();
            w.writeStartElement(QStringLiteral("content"));
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("text/html"));
            w.writeAttribute(QStringLiteral("mode"), QStringLiteral("escaped"));
            // writeCharacters() does the escaping that the mode attribute announces: <p> goes out
            // as &lt;p&gt;. Escaping the content beforehand would double it.
            w.writeCharacters(p.content);
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndDocument();
        return out;
    }

    // Holds the certificate and key and is deleted with this object, so the path from caFile() is
    // good only as long as the object lives.
    QTemporaryDir m_dir;
    QString m_user, m_password;
    std::unique_ptr<HttpTestServer> m_server;
    // Guards m_blogs and m_forced, which the test changes and the request handler reads.
    std::mutex m_mutex;
    std::vector<Blog> m_blogs;
    QMap<QString, HttpResponse> m_forced;
    // Atomic because setDelay() and answer() use it without the lock.
    std::atomic<int> m_delayMs{0};
};

} // namespace qbtest
