#pragma once
// A blocking TCP connection (IPv4) that can switch to TLS in the middle of the conversation, as the
// messaging client does after STARTTLS. One thread reads while another writes: every use of the TLS
// session is serialised by one lock, and waiting for data happens outside it.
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

    // Writes all bytes; ESocketError when the connection fails (it is closed then).
    void Write(const QByteArray &bytes);
    // Waits up to timeoutMs for data and returns what arrived (empty when nothing did). The peer
    // closing the connection or an error closes it: Connected() is false afterwards.
    QByteArray Read(int timeoutMs);

    // The TLS handshake over the open connection, the certificate verified for the host name;
    // ESocketError with the reason (the connection is closed then). caFile "" trusts the system's
    // certificates.
    void StartTls(const QString &hostName, const QString &caFile);
    bool IsTls() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace plat
