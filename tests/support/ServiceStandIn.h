#pragma once
// A stand-in for the maker's web service, inside the test process on 127.0.0.1 (http, or https
// with a certificate the test trusts). It answers the service's endpoints as the program expects
// them and records every request, so tests assert the bytes that went over the wire.
//
//   qbtest::ServiceStandIn service;              // or ServiceStandIn(certFile, keyFile) for https
//   service.addUser("reader", "secret", "reader@example.org");
//   service.start();
//   settings.ServiceHost = service.base();       // "http://127.0.0.1:<port>"
//   ... run the client ...
//   EXPECT_EQ(service.requestsTo("/sdk/profile.php").size(), 1);
//
// Accounts (all set before start; defaults below): the comment-registration account (Basic), the
// blog-creation account (Digest), the salt of the hashed "pwd:" lines, and the users with their
// plain passwords (the Digest of the Atom collection needs them).
//
// Endpoints:
//   POST /comments/newuser/newuser.php   Basic, comment account. Form username (encoded twice),
//                                        password, quillboxid, email. 201 new user, 409 taken.
//   GET  /sdk/occupations.php            <occupations><occupation id="n">name</occupation>...
//   POST /sdk/getusername.php            email (twice) -> <quillbox><username>..</username></quillbox>
//   POST /sendmessage.php                message... fields (twice); 200, kept in messages().
//   GET  /sdk/profile.php?pusername=&ppwd=   ppwd = MD5 of the password; 200 profile XML, else 401.
//   POST /sdk/profile.php                profile fields (twice); 200, 401 for a wrong ppwd.
//   POST /sdk/upload.php                 multipart "file"; 200; kept in uploads().
//   /atom/newblog/                       Digest, blog-creation account. POST u p d t e r (twice):
//                                        201 + Location (the new blog's feed address), 200 when the
//                                        user already has a blog (password matches), 409 when the
//                                        name belongs to someone else.
//   GET  /atom/newblog/domains.php       Digest; <domains><domain default="true">..</domain>...
//   GET  /atom/newblog/getDetails.php?u=&p=   Digest; "title&address&domain&email", percent-encoded.
//   POST /atom/updateblog/               Digest, blog-creation account; form u p t e n c l te.
//   POST /atom/updateblog/image.php      Digest + "user:" MD5(name), "pwd:" MD5(password + salt),
//   POST /atom/updateblog/xslt.php         "title:" name; body kept in blogFiles().
//   /atom/blog/<user>/                   Atom collection, Digest with the user's own account:
//                                        GET the feed, POST an entry (201 + Location).
//   /atom/blog/<user>/entry/<id>         GET (a feed holding the entry), PUT, DELETE.
//   /atom/blog/<user>/media/             POST a file ("Title" header), 201 + Location.
//   /atom/blog/<user>/comments/<id>      GET the comments feed of a post.
//   /atom/blog/<user>/entry/<id>/comments           GET the post's comments, each at the address
//   /atom/blog/<user>/entry/<id>/comments/<cid>     below: GET (a feed holding it), DELETE.
//   /atom/blog/<user>/comment/<id>       GET one comment (a feed holding it).
// Digest is checked for real: user, password, realm, the request's URI, the nonce (each issued
// nonce answers one request; staleNonces() makes the issued ones stale), nc, cnonce, qop and opaque.
// A refused Digest request answers 401 with a fresh challenge.
// Note: the server library percent-decodes header values, so a recorded Authorization header shows
// its uri decoded.
//
// Faults: force(path, answer, times) answers the next `times` requests to that path (exact path,
// query ignored; -1 = for ever) with the given answer instead, before any check.
//
// Other endpoints: server() gives the HTTP server; register handlers there before start().
// checkDigest() and formValue() serve such handlers.
#include "tests/support/HttpTestServer.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

namespace qbtest {

struct StandInPost {
    QString id;
    QString title;
    QString content;
    QString contentType = QStringLiteral("html");
    QString authorName;
    QString authorEmail;
    QString created = QStringLiteral("2024-05-06T07:08:09Z");
    QString updated = QStringLiteral("2024-05-06T07:08:09Z");
    QByteArray lastBody; // the entry document last received for it (POST or PUT)
};

struct StandInComment {
    QString id;
    QString postId;
    QString authorName;
    QString authorEmail;
    QString authorUri;
    QString body;
    QString created = QStringLiteral("2024-05-07T10:00:00Z");
};

struct StandInUser {
    QString name;
    QString password; // plain
    QString email;
    // profile
    QString city, state, postalCode, country, timeZone, interests, dob, gpsLong, gpsLat;
    int profileId = 0;
    int occupation = 0;
    // hosted blog
    bool hasBlog = false;
    QString blogTitle, blogDomain, blogEmail;
    QMap<QString, QString> blogSettings; // the last /atom/updateblog/ form, decoded
};

struct StandInFile {
    QString user;  // the name behind the "user:" hash, "" when it matched no user
    QString title; // "title:" line or "Title" header
    QString contentType;
    QByteArray body;
};

class ServiceStandIn {
public:
    ServiceStandIn();
    ServiceStandIn(const QString &certFile, const QString &keyFile);
    ~ServiceStandIn();

    // Accounts of the service itself; change before start().
    QString commentUser = QStringLiteral("marlo");
    QString commentPassword = QStringLiteral("pw12");
    QString blogUser = QStringLiteral("newblog");
    QString blogPassword = QStringLiteral("nb-pass8");
    QString salt = QStringLiteral("s4lt-7x");
    QString realm = QStringLiteral("Quillbox blogs");
    QString opaque = QStringLiteral("5ccc069c403ebaf9f0171e9517f40e41");
    QStringList domains{QStringLiteral("blogs.example"), QStringLiteral("writers.example")};
    QString defaultDomain = QStringLiteral("writers.example");
    QList<QPair<int, QString>> occupations{{3, QStringLiteral("Teacher")}, {1, QStringLiteral("Engineer")},
                                           {2, QStringLiteral("artist")}};

    void start();
    void stop();
    QString base() const; // "http(s)://127.0.0.1:<port>"
    QString blogFeed(const QString &user) const { return base() + QStringLiteral("/atom/blog/") + user + u'/'; }
    HttpTestServer &server() { return *m_server; }

    // State (thread-safe; the handlers change it while tests read it).
    void addUser(const QString &name, const QString &password, const QString &email = QString());
    void setUser(const StandInUser &user);
    StandInUser user(const QString &name) const; // an empty one when unknown
    bool hasUser(const QString &name) const;
    QString addPost(const QString &user, const StandInPost &post);              // returns the id
    QString addComment(const QString &user, const StandInComment &comment);     // returns the id
    QList<StandInPost> posts(const QString &user) const;
    QList<StandInComment> comments(const QString &user) const;
    QList<QMap<QString, QString>> messages() const; // /sendmessage.php forms, decoded
    QList<StandInFile> uploads() const;   // /sdk/upload.php
    QList<StandInFile> blogFiles() const; // header images and templates
    QList<StandInFile> media() const;     // Atom media uploads

    void force(const QString &path, const HttpResponse &answer, int times = 1);
    void staleNonces();

    QList<HttpRequest> requests() const { return m_server->requests(); }
    QList<HttpRequest> requestsTo(const QString &path) const;
    void clearRequests() { m_server->clearRequests(); }

    // Helpers for handlers: the Digest of the request checked against the account (empty = any
    // known user or the blog-creation account); true when it holds. `who` gets the user name.
    bool checkDigest(const HttpRequest &request, const QString &account, QString *who = nullptr);
    HttpResponse challenge(bool stale = false);
    // The value of a form field, percent-decoded `times` times ("+" stays "+" for the inner rounds).
    static QString formValue(const QByteArray &body, const QString &name, int times = 1);
    static bool hasFormField(const QByteArray &body, const QString &name);
    static QString md5(const QString &text); // 32 lower-case hex digits over the UTF-8 bytes

private:
    void install();
    void installLast();
    struct State;
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<State> d;
};

} // namespace qbtest
