#pragma once
// Python's xmlrpc.server answering weblogUpdates.ping (tests/support/ping_server.py) on 127.0.0.1
// with a free port; each call it receives comes back as one JSON line ({"name", "address"}).
// QB_SOURCE_DIR is defined for every test folder.
#include "tests/support/PeerProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace qbtest {

class PingTestServer {
public:
    PingTestServer()
    {
        port = FreePort();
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
