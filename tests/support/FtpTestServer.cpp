/*
 * Runs a Python FTP server as a child process and keeps everything it needs in one temporary
 * folder: the user's home, the log and, with TLS, the certificate and key. The constructor only
 * creates the home, so a test can put files there before start(). start() picks the port, builds
 * the argument list and returns once the port accepts connections; port() is 0 until then. The
 * destructor stops the child before the folder is removed.
 */
#include "tests/support/FtpTestServer.h"

#include "tests/support/PeerProcess.h"
#include "tests/support/TestCertificate.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace qbtest {

namespace {

// A port below 65000, so that the passive ports above it exist.
int unusedPort()
{
    // Asks again when the port is too high: 64999 is taken, 65000 is not. After 50 misses it gives
    // up with an exception.
    for (int attempt = 0; attempt < 50; ++attempt)
        if (const int port = FreePort(); port < 65000)
            return port;
    throw std::runtime_error("FtpTestServer: no free port");
}

} // namespace

// process is declared after dir and so is destroyed before it; the folder outlives the child that
// uses it.
struct FtpTestServer::Impl {
    bool tls = false;
    QTemporaryDir dir;
    int port = 0;
    std::unique_ptr<QProcess> process;
};

FtpTestServer::FtpTestServer(bool tls) : d(std::make_unique<Impl>())
{
    d->tls = tls;
    QDir().mkpath(root());
}

FtpTestServer::~FtpTestServer()
{
    stop();
}

int FtpTestServer::port() const
{
    return d->port;
}

QString FtpTestServer::root() const
{
    return d->dir.path() + QStringLiteral("/home");
}

QString FtpTestServer::caFile() const
{
    // Only the path is known from the beginning; the certificate itself is written by start().
    return d->tls ? d->dir.path() + QStringLiteral("/cert.pem") : QString();
}

QString FtpTestServer::log() const
{
    QFile f(d->dir.path() + QStringLiteral("/server.log"));
    // Gives an empty string while there is no log to open, for example before start().
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void FtpTestServer::start()
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        throw std::runtime_error("FtpTestServer: /usr/bin/python3 is missing (scripts/install-deps.sh)");
    // The script receives its arguments by position: home, port, user, password, then certificate
    // and key only with TLS. A change of order here needs the same change in the script.
    QStringList args{QStringLiteral(QB_SUPPORT_DIR "/ftp_server.py"), root()};
    d->port = unusedPort();
    args << QString::number(d->port) << user() << password();
    if (d->tls) {
        const QString key = d->dir.path() + QStringLiteral("/key.pem");
        WriteSelfSignedCertificate(caFile(), key);
        args << caFile() << key;
    }
    d->process = std::make_unique<QProcess>();
    d->process->setStandardOutputFile(d->dir.path() + QStringLiteral("/server.log"));
    // Shares the log with standard output; Append keeps opening it a second time from emptying the
    // file.
    d->process->setStandardErrorFile(d->dir.path() + QStringLiteral("/server.log"), QIODevice::Append);
    d->process->start(QStringLiteral("/usr/bin/python3"), args);
    if (!d->process->waitForStarted(10000))
        throw std::runtime_error("FtpTestServer: cannot start python3");
    // A started process is not yet a listening one, so the port is tried every 50 ms for up to 20
    // seconds.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (d->process->state() == QProcess::NotRunning)
            throw std::runtime_error("FtpTestServer: the server stopped (is python3-pyftpdlib installed? "
                                     "scripts/install-deps.sh): " + log().toStdString());
        if (CanConnect(d->port))
            return;
        QThread::msleep(50);
    }
    throw std::runtime_error("FtpTestServer: the server did not start: " + log().toStdString());
}

void FtpTestServer::stop()
{
    // The destructor comes here as well, so process may be null (start() never ran) or already
    // stopped.
    StopPeer(d->process);
}

} // namespace qbtest
