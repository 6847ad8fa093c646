#pragma once
// A blocking POP3 client for worker threads, over libcurl: log in, count the messages (STAT),
// fetch a header (TOP n 0) or a whole message (RETR n), mark one deleted (DELE n), log out.
// The server removes marked messages only when the session ends with QUIT (disconnect()); a
// session that breaks off keeps them all.
//
// One object serves one thread at a time. connect() opens one connection and logs in; every later
// command goes over that connection until disconnect() (QUIT), which the destructor also does.
//
// TLS: a server given as "pop3s://host[:port]", or with port 995, speaks TLS from the start; any
// other server is asked for STLS when it offers it, and is spoken to in the clear only when it
// does not: a server that offers STLS and then refuses it gets no login at all (EPop3TlsError).
// setTlsMode() can demand STLS. Certificates and host names are always verified, against the
// system's certificates or the file given with setCaFile().
//
// Bounds: a message above maxMessageSize() raises EPop3TooLarge; a session (from connect()) that
// lasts longer than its deadline, or a command that moves fewer bytes a second than the low-speed
// limit, raises EPop3Timeout; abort() or a stop flag ends the command under way (EPop3Aborted).
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <atomic>

namespace plat {

// Base of every failure of the POP3 client: no connection, refused login, an -ERR answer, TLS.
// CurlCode is libcurl's result code, for diagnostics only (0 when none).
class EPop3Error : public Exception {
public:
    EPop3Error(const QString &message, int curlCode) : Exception(message), CurlCode(curlCode) {}
    int CurlCode;
};

// The server refused the user name or the password.
class EPop3LoginError : public EPop3Error {
public:
    using EPop3Error::EPop3Error;
};

// The certificate was not accepted, the TLS handshake failed, or STLS was demanded and refused.
class EPop3TlsError : public EPop3Error {
public:
    using EPop3Error::EPop3Error;
};

// The server answered a command with -ERR (or something that is no POP3 answer).
class EPop3ProtocolError : public EPop3Error {
public:
    using EPop3Error::EPop3Error;
};

// A message larger than the client's cap; the connection is closed.
class EPop3TooLarge : public EPop3Error {
public:
    using EPop3Error::EPop3Error;
};

// The session's deadline passed, or the server sent too slowly; the connection is closed.
class EPop3Timeout : public EPop3Error {
public:
    using EPop3Error::EPop3Error;
};

// abort() or the stop flag ended the command; the connection is closed.
class EPop3Aborted : public EPop3Error {
public:
    using EPop3Error::EPop3Error;
};

class Pop3Client {
public:
    enum class TlsMode {
        IfOffered, // STLS when the server offers it, else the clear connection
        Required,  // STLS, or no connection at all
        Implicit,  // TLS from the start (pop3s)
    };

    static constexpr int DefaultPort = 110;
    static constexpr int DefaultTlsPort = 995;
    // Largest message kept in memory; a larger one raises EPop3TooLarge. setMaxMessageSize can
    // lower it for a mailbox whose mails are known to be small.
    static constexpr qint64 MaxMessageSize = 256LL * 1024 * 1024;
    static constexpr int DefaultDeadlineMs = 10 * 60 * 1000;
    static constexpr int DefaultLowSpeedBytes = 64;
    static constexpr int DefaultLowSpeedSeconds = 30;

    Pop3Client();
    ~Pop3Client(); // disconnects
    Pop3Client(const Pop3Client &) = delete;
    Pop3Client &operator=(const Pop3Client &) = delete;

    // The server as an account names it: "host", "host:port", "pop3://host[:port]" or
    // "pop3s://host[:port]" (IPv6 addresses in brackets). Sets host, port and TLS mode.
    // Raises EPop3Error when the text names no host or another scheme.
    void setServer(const QString &server);
    void setHost(const QString &host, int port = DefaultPort);
    QString host() const { return m_host; }
    int port() const { return m_port; }
    void setTlsMode(TlsMode mode) { m_tlsMode = mode; }
    TlsMode tlsMode() const { return m_tlsMode; }

    void setUserName(const QString &user) { m_user = user; }
    void setPassword(const QString &password) { m_password = password; }

    // A PEM file of certificates to trust in place of the system's (set before connect()).
    void setCaFile(const QString &path) { m_caFile = path; }

    // Time-outs in milliseconds, 0 = none. The read time-out is the longest time without data.
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }
    // The longest a whole session may take, from connect() on, in milliseconds (0 = none).
    void setDeadline(int ms) { m_deadlineMs = ms; }
    // A command that moves fewer than bytesPerSecond for seconds in a row ends (0 = no limit).
    void setLowSpeedLimit(int bytesPerSecond, int seconds)
    {
        m_lowSpeedBytes = bytesPerSecond;
        m_lowSpeedSeconds = seconds;
    }
    void setMaxMessageSize(qint64 bytes) { m_maxMessage = qBound<qint64>(0, bytes, MaxMessageSize); }
    qint64 maxMessageSize() const { return m_maxMessage; }
    // From any thread: the command under way ends, and every later one, until connect().
    void abort() { m_abort.store(true); }
    // A flag of the caller's (outliving the client) that stops commands as abort() does while set.
    void setStopFlag(const std::atomic<bool> *flag) { m_stopFlag = flag; }

    // Opens the connection and logs in. Raises EPop3LoginError, EPop3TlsError or EPop3Error.
    void connect();
    bool connected() const { return m_curl != nullptr; }
    // The number of messages in the mailbox (STAT).
    int messageCount();
    // The header block of message number (from 1), with the blank line that ends it (TOP n 0).
    QByteArray header(int number);
    // The whole message (RETR n), dot-stuffing undone.
    QByteArray message(int number);
    // Marks message number (from 1) deleted (DELE n); raises EPop3ProtocolError when refused.
    void deleteMessage(int number);
    // Logs out and closes the connection; never raises.
    void disconnect() noexcept;

    // The response lines of the last command (status lines, not message text), for diagnostics.
    const QStringList &lastResponse() const { return m_lines; }

private:
    enum class Body { None, Keep };
    QByteArray perform(const QByteArray &path, const QByteArray &command, Body body);
    QByteArray baseUrl() const;

    void *m_curl = nullptr; // CURL*, from connect() to disconnect()
    QString m_host;
    int m_port = DefaultPort;
    TlsMode m_tlsMode = TlsMode::IfOffered;
    QString m_user, m_password;
    QString m_caFile;
    int m_connectTimeoutMs = 0;
    int m_readTimeoutMs = 0;
    int m_deadlineMs = DefaultDeadlineMs;
    int m_lowSpeedBytes = DefaultLowSpeedBytes, m_lowSpeedSeconds = DefaultLowSpeedSeconds;
    qint64 m_maxMessage = MaxMessageSize;
    std::atomic<bool> m_abort{false};
    const std::atomic<bool> *m_stopFlag = nullptr;
    QElapsedTimer m_session; // since connect(), for the deadline
    QStringList m_lines;
};

} // namespace plat
