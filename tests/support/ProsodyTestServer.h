#pragma once
// A real XMPP server for tests: Debian's prosody, started by the test on 127.0.0.1 with a free
// port and its own configuration, data, certificate and log in a temporary folder. Authentication
// goes through Cyrus SASL (sasldb), which offers CRAM-MD5. No system service is used or touched.
//
//   qbtest::ProsodyTestServer server;            // STARTTLS offered with a self-made certificate
//   server.addUser("ann", "secret");
//   server.start();                              // throws std::runtime_error with the reason
//   client.Host = server.domain();               // "localhost"
//   client.Port = server.port();
//   client.CaFile = server.caFile();
//
// The friend on the other side: XmppFriend (python3-slixmpp) logs in through the same server.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;

namespace qbtest {

class ProsodyTestServer {
public:
    explicit ProsodyTestServer(bool tls = true);
    ~ProsodyTestServer(); // stops the server
    ProsodyTestServer(const ProsodyTestServer &) = delete;
    ProsodyTestServer &operator=(const ProsodyTestServer &) = delete;

    void addUser(const QString &name, const QString &password); // before or after start()
    void start();
    void stop();
    bool running() const;

    int port() const;
    QString domain() const { return QStringLiteral("localhost"); }
    QString caFile() const; // the certificate to trust ("" without TLS)
    QString log() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A second XMPP client in Python (slixmpp), driven by line commands; what it sees comes back as
// JSON events ({"event": "message", "from": .., "subject": .., "body": ..}, "presence",
// "subscribe", "session_start", "failed_auth", "roster").
class XmppFriend {
public:
    XmppFriend(const ProsodyTestServer &server, const QString &user, const QString &password);
    ~XmppFriend();
    XmppFriend(const XmppFriend &) = delete;
    XmppFriend &operator=(const XmppFriend &) = delete;

    void start(); // logs in; throws std::runtime_error when it cannot
    // Commands: {"cmd": "message", "to", "subject", "body", "type"}, {"cmd": "raw", "xml"},
    // {"cmd": "burst", "to", "count", "body"} (count chat messages in a row, Base64 texts),
    // {"cmd": "subscribe"|"subscribed"|"unsubscribe", "to"}, {"cmd": "presence"}.
    void command(const QJsonObject &cmd);
    // Pumps the event loop until an event matching pred arrives (true), or the time runs out.
    bool waitFor(const std::function<bool(const QJsonObject &)> &pred, int ms = 20000);
    QList<QJsonObject> events() const;
    QString jid() const;
    QString errors() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qbtest
