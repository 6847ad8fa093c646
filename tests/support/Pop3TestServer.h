#pragma once
// A real POP3 server for tests: Debian's dovecot, started by the test on 127.0.0.1 with free
// ports and its own configuration, state and log in a temporary folder. No system service is
// used or touched.
//
//   qbtest::Pop3TestServer server;                // or Pop3TestServer(Pop3TestServer::Tls::Offered)
//   server.addUser("ann", "secret");
//   server.addMessage("ann", "From: ...\r\n\r\nHello\r\n");
//   server.start();                               // throws std::runtime_error with the reason
//   client.setServer(server.server());            // "127.0.0.1:<port>"
//
// Users live in a passwd-file; each has a Maildir whose messages keep the order they were added
// in. As root the mail processes run as "nobody" (dovecot refuses root); otherwise everything
// runs as the current user. start() fails with a clear message when dovecot is not installed.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace qbtest {

class Pop3TestServer {
public:
    enum class Tls {
        None,     // clear text only
        Offered,  // STLS offered on the POP3 port, and a POP3S port
        Required, // as Offered, but no login without TLS
    };

    explicit Pop3TestServer(Tls tls = Tls::None);
    ~Pop3TestServer(); // stops the server
    Pop3TestServer(const Pop3TestServer &) = delete;
    Pop3TestServer &operator=(const Pop3TestServer &) = delete;

    void addUser(const QString &name, const QString &password); // before or after start()
    // Appends a message to the user's mailbox (before or after start()). Line ends may be CR LF or LF.
    void addMessage(const QString &user, const QByteArray &raw);

    void start();
    void stop();
    bool running() const;

    int port() const;        // the POP3 port
    int tlsPort() const;     // the POP3S port (0 without TLS)
    QString server() const;  // "127.0.0.1:<port>"
    QString caFile() const;  // the server's self-made certificate, to be trusted ("" without TLS)
    QString log() const;     // dovecot's log so far

    // The dovecot program, or "" when it is not installed.
    static QString dovecotProgram();
    // A port on 127.0.0.1 that nothing listens on (bound once, then released).
    static int unusedPort();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qbtest
