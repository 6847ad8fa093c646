#pragma once
// A real FTP server for tests: Debian's python3-pyftpdlib (ftp_server.py beside this file),
// started on 127.0.0.1 with a free port and one user whose home is a temporary folder; with TLS it
// demands explicit TLS (AUTH TLS) with a self-made certificate for 127.0.0.1. Stopped (SIGTERM) by
// the destructor.
//
//   qbtest::FtpTestServer server(/*tls=*/false);
//   server.start();                     // throws std::runtime_error with the reason
//   publisher.Host = "127.0.0.1"; publisher.Port = server.port();
//   server.root()                       // the user's folder on disk: what the server holds
#include <QString>

#include <memory>

namespace qbtest {

class FtpTestServer {
public:
    explicit FtpTestServer(bool tls = false);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer &) = delete;
    FtpTestServer &operator=(const FtpTestServer &) = delete;

    void start();
    void stop();

    int port() const;
    QString user() const { return QStringLiteral("ann"); }
    QString password() const { return QStringLiteral("s3cret-Pass"); }
    QString root() const;   // ends without "/"
    QString caFile() const; // the certificate to trust ("" without TLS)
    QString log() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qbtest
