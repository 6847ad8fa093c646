/*
 * Keeps the comments of a pretend service in memory and answers GET and POST for one path through
 * two handlers registered by the constructor. Test code fills the board with add() and setDelay()
 * and reads it back with comments() and posts(), while the handlers work on the same maps from the
 * server's threads, so one mutex guards them all. Addresses appear in the maps only as the MD5
 * text that clients send as md5uri. A stored POST therefore shows up in the next GET for that key
 * and in comments().
 */
#pragma once
// The comments endpoints of the maker's service, added to a ServiceStandIn (before its start()):
//
//   GET  /comments/comments.php?md5uri=<md5 of the address>
//        Basic with a user of the stand-in (the plain password or its MD5); 401 otherwise.
//        <comments><comment><id/><title/><text/><username/><dateadded/></comment>...</comments>
//   POST /comments/comments.php   form: comment, title, permalink, username (each encoded twice),
//        password, md5uri, rating, command (once), and after 601 the page's fields. 401 for a
//        wrong user or password; 601 for command=comment on an address the service does not
//        know; 201 when stored (command=commentItem makes the address known).
//
//   qbtest::CommentsBoard board(service);
//   board.add("http://example.org/a", {1, "Title", "Text", "ann", "20070115103000"});
//   service.start();
#include "tests/support/ServiceStandIn.h"

#include <QCryptographicHash>
#include <QMap>
#include <QSet>

#include <mutex>

namespace qbtest {

struct BoardComment {
    int id = 0;
    QString title, text, userName, dateAdded;
};

class CommentsBoard {
public:
    // Both handlers capture this, so the board must stay alive and in place for as long as the
    // service may still answer requests.
    explicit CommentsBoard(ServiceStandIn &service) : m_service(service)
    {
        service.server().on(QStringLiteral("GET"), QStringLiteral("/comments/comments.php"),
                            [this](const HttpRequest &req) { return list(req); });
        service.server().on(QStringLiteral("POST"), QStringLiteral("/comments/comments.php"),
                            [this](const HttpRequest &req) { return post(req); });
    }

    // A comment on an address; the address becomes known to the service.
    void add(const QString &address, const BoardComment &comment)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const QString key = ServiceStandIn::md5(address);
        m_known.insert(key);
        m_comments[key].append(comment);
    }
    // Slows only the GET answers for this address; a POST ignores it. Setting a delay does not
    // make the address known, and a later 0 removes the wait.
    void setDelay(const QString &address, int ms)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_delay[ServiceStandIn::md5(address)] = ms;
    }
    QList<BoardComment> comments(const QString &address) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // value() gives an empty list for an address without comments and, unlike operator[], adds
        // no entry to the map.
        return m_comments.value(ServiceStandIn::md5(address));
    }
    // The decoded forms of the posts received, in order.
    QList<QMap<QString, QString>> posts() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_posts;
    }

private:
    // Takes no lock on m_lock: post() calls this while holding that mutex, which is not recursive,
    // so locking here would deadlock.
    bool allowed(const QString &user, const QString &password) const
    {
        if (user.isEmpty() || !m_service.hasUser(user))
            return false;
        const QString plain = m_service.user(user).password;
        return password == plain || password == ServiceStandIn::md5(plain);
    }

    HttpResponse list(const HttpRequest &req)
    {
        const QString auth = req.header(QStringLiteral("Authorization"));
        // A missing header or another scheme leaves pair empty, so the colon search below fails
        // and the answer is 401.
        const QString pair = auth.startsWith(QLatin1String("Basic "))
                                 ? QString::fromUtf8(QByteArray::fromBase64(auth.mid(6).toLatin1()))
                                 : QString();
        const int colon = pair.indexOf(u':');
        // Splits at the first colon, so a password may contain colons itself: "ann:a:b" gives the
        // user "ann" and the password "a:b".
        if (colon < 0 || !allowed(pair.left(colon), pair.mid(colon + 1)))
            return HttpResponse::withStatus(401, "Unauthorized").withHeader("WWW-Authenticate", "Basic realm=\"c\"");
        QString key;
        // If md5uri occurs more than once, the last one wins; without it the key stays empty.
        for (const QString &p : req.query.split(u'&'))
            if (p.startsWith(QLatin1String("md5uri=")))
                key = p.mid(7);
        std::lock_guard<std::mutex> lock(m_lock);
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><comments>");
        // The id is filled in first; the remaining four values go in through one arg() call, which
        // replaces them in a single pass. A comment text containing "%4" is thus kept as it is
        // instead of receiving the user name.
        for (const BoardComment &c : m_comments.value(key))
            xml += QStringLiteral("<comment><id>%1</id><title>%2</title><text><![CDATA[%3]]></text>"
                                  "<username>%4</username><dateadded>%5</dateadded></comment>")
                       .arg(c.id)
                       .arg(c.title.toHtmlEscaped(), c.text, c.userName.toHtmlEscaped(), c.dateAdded);
        xml += QStringLiteral("</comments>");
        HttpResponse answer = HttpResponse::ok(xml.toUtf8(), "text/xml");
        // The handler only notes the delay; the server waits after this method has returned and
        // released m_lock, so a slow address does not block the others. An address without a delay
        // gets 0.
        answer.delayMs = m_delay.value(key);
        return answer;
    }

    HttpResponse post(const HttpRequest &req)
    {
        const auto twice = [&req](const char *name) { return ServiceStandIn::formValue(req.body, QString::fromLatin1(name), 2); };
        const auto once = [&req](const char *name) { return ServiceStandIn::formValue(req.body, QString::fromLatin1(name), 1); };
        QMap<QString, QString> form;
        // Only fields that were really sent enter the form, so a test can tell a missing field
        // from an empty one by looking at the keys of posts().
        for (const char *name : {"comment", "title", "permalink", "username", "contentTitle", "blogTitle", "content",
                                 "blogUrl", "blogAuthor", "language", "published"})
            if (ServiceStandIn::hasFormField(req.body, QString::fromLatin1(name)))
                form.insert(QString::fromLatin1(name), twice(name));
        for (const char *name : {"password", "md5uri", "rating", "command", "sourceType"})
            if (ServiceStandIn::hasFormField(req.body, QString::fromLatin1(name)))
                form.insert(QString::fromLatin1(name), once(name));
        std::lock_guard<std::mutex> lock(m_lock);
        // Recorded before any check, so posts() also holds the posts answered with 401 or 601.
        m_posts.append(form);
        if (!allowed(form.value("username"), form.value("password")))
            return HttpResponse::withStatus(401, "Unauthorized");
        const QString key = form.value("md5uri");
        // Only the exact command "comment" needs a known address. Any other value, or no command
        // at all, goes on to be stored.
        if (form.value("command") == QLatin1String("comment") && !m_known.contains(key))
            return HttpResponse::withStatus(601, "Unknown item");
        m_known.insert(key);
        BoardComment c;
        // The id follows from the number of comments already under the key: the first gets 100,
        // the second 101. A comment put there by add() counts too, whatever its own id.
        c.id = int(m_comments.value(key).size()) + 100;
        c.title = form.value("title");
        c.text = form.value("comment");
        c.userName = form.value("username");
        c.dateAdded = QStringLiteral("20070115103000");
        m_comments[key].append(c);
        return HttpResponse::withStatus(201, "Created");
    }

    ServiceStandIn &m_service;
    mutable std::mutex m_lock;
    // Both add() and post() insert the key here before they append to m_comments, so an address
    // with comments is always a known one.
    QSet<QString> m_known;
    QMap<QString, QList<BoardComment>> m_comments;
    QMap<QString, int> m_delay;
    QList<QMap<QString, QString>> m_posts;
};

} // namespace qbtest
