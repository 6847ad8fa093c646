#include "tests/support/FtpTestServer.h"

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

// A port with the next 40 free too (the passive ports lie above it).
int unusedPort()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
        ::close(fd);
        const int port = ntohs(addr.sin_port);
        if (port < 65000)
            return port;
    }
    throw std::runtime_error("FtpTestServer: no free port");
}

bool canConnect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

} // namespace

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
    return d->tls ? d->dir.path() + QStringLiteral("/cert.pem") : QString();
}

QString FtpTestServer::log() const
{
    QFile f(d->dir.path() + QStringLiteral("/server.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void FtpTestServer::start()
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        throw std::runtime_error("FtpTestServer: /usr/bin/python3 is missing (scripts/install-deps.sh)");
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
    d->process->setStandardErrorFile(d->dir.path() + QStringLiteral("/server.log"), QIODevice::Append);
    d->process->start(QStringLiteral("/usr/bin/python3"), args);
    if (!d->process->waitForStarted(10000))
        throw std::runtime_error("FtpTestServer: cannot start python3");
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (d->process->state() == QProcess::NotRunning)
            throw std::runtime_error("FtpTestServer: the server stopped (is python3-pyftpdlib installed? "
                                     "scripts/install-deps.sh): " + log().toStdString());
        if (canConnect(d->port))
            return;
        QThread::msleep(50);
    }
    throw std::runtime_error("FtpTestServer: the server did not start: " + log().toStdString());
}

void FtpTestServer::stop()
{
    if (!d->process)
        return;
    if (d->process->state() != QProcess::NotRunning) {
        d->process->terminate();
        if (!d->process->waitForFinished(10000)) {
            d->process->kill();
            d->process->waitForFinished(5000);
        }
    }
    d->process.reset();
}

} // namespace qbtest
