#pragma once
// Python's xmlrpc.server answering weblogUpdates.ping (tests/support/ping_server.py) on 127.0.0.1
// with a free port; each call it receives comes back as one JSON line ({"name", "address"}).
// QB_SOURCE_DIR is defined for every test folder.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qbtest {

class PingTestServer {
public:
    PingTestServer()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
        ::close(fd);
        port = ntohs(addr.sin_port);
        process.start("/usr/bin/python3", {QStringLiteral(QB_SOURCE_DIR "/tests/support/ping_server.py"), QString::number(port)});
        process.waitForStarted(10000);
        while (!process.canReadLine() && process.waitForReadyRead(10000)) {
        }
        ready = process.readLine().trimmed() == "ready";
    }
    ~PingTestServer()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
    PingTestServer(const PingTestServer &) = delete;
    PingTestServer &operator=(const PingTestServer &) = delete;

    // The next call received (an empty object when none came within 5 s).
    QJsonObject nextCall()
    {
        if (!process.canReadLine())
            process.waitForReadyRead(5000);
        return QJsonDocument::fromJson(process.readLine()).object();
    }

    QProcess process;
    int port = 0;
    bool ready = false;
};

} // namespace qbtest
