#pragma once
// A blocking TCP connection (IPv4) that can switch to TLS in the middle of the conversation, as the
// messaging client does after STARTTLS. One thread reads while another writes: every use of the TLS
// session is serialised by one lock, which is never held while waiting for the network (reading,
// writing or the handshake wait outside it), so Close() from any thread returns at once and wakes
// every wait.
//
// Certificates are always verified, against the system's certificates or the file given to
// StartTls, and the name checked is the one given (the messaging domain), never switched off.
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace plat {

class ESocketError : public Exception {
public:
    using Exception::Exception;
};

class TlsSocket {
public:
    TlsSocket();
    ~TlsSocket();
    TlsSocket(const TlsSocket &) = delete;
    TlsSocket &operator=(const TlsSocket &) = delete;

    // Resolves the host (IPv4) and connects within the time limit; ESocketError with the reason.
    // A connection that is still open is closed first.
    void Connect(const QString &host, int port, int timeoutMs = 15000);
    // Any thread: ends the connection; a Read waiting in another thread returns at once.
    void Close();
    // Open, and the peer has not closed it.
    bool Connected() const;

    // Writes all bytes within timeoutMs; ESocketError when the connection fails or the time runs
    // out (it is closed then), and at once while the TLS handshake runs (nothing goes out in clear
    // once it has begun; the connection stays open then). Writers are served one at a time.
    void Write(const QByteArray &bytes, int timeoutMs = 30000);
    // Waits up to timeoutMs for data and returns what arrived, at most maxBytes (empty when nothing
    // did); the rest waits for the next Read. The peer closing the connection or an error closes
    // it: Connected() is false afterwards.
    QByteArray Read(int timeoutMs, qsizetype maxBytes = 64 * 1024);

    // The TLS handshake over the open connection, the certificate verified for the host name, done
    // within timeoutMs; ESocketError with the reason (the connection is closed then), also when
    // Close() ends it meanwhile. caFile "" trusts the system's certificates.
    void StartTls(const QString &hostName, const QString &caFile, int timeoutMs = 30000);
    // The handshake is done: what is written now is encrypted.
    bool IsTls() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace plat
