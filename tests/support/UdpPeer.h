#pragma once
// Drives qb_udp_peer (UdpPeer.cpp): a UDP socket of another local user ("nobody"). Switching user
// needs root, as in CI; elsewhere Unavailable() says why and the test skips.
// The test target defines QB_UDP_PEER as the helper's path (see tests/support/CMakeLists.txt).
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>

#include "tests/support/PumpUntil.h"

#include <pwd.h>
#include <string>
#include <unistd.h>

namespace qbtest {

class ForeignUdpPeer {
public:
    // Empty when a socket of another user can be made here, else the reason it cannot.
    static std::string Unavailable()
    {
        if (::geteuid() != 0)
            return "a socket of another user needs root to switch users (run the tests as root, as CI does)";
        if (!::getpwnam("nobody"))
            return "there is no user \"nobody\" to own the other socket";
        return {};
    }

    ~ForeignUdpPeer()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Sends each text from one socket of "nobody" to 127.0.0.1:port; the socket stays open until
    // this object ends. False when the helper failed.
    bool Send(quint16 port, const QStringList &texts) { return Start(QStringLiteral("send"), port, texts, "sent"); }
    // Binds 127.0.0.1:port as "nobody". False when the helper failed (the port is taken, say).
    bool Listen(quint16 port) { return Start(QStringLiteral("listen"), port, {}, "bound"); }
    // Floods each of the ports from that many sockets of "nobody", about rate datagrams a second in
    // all, until this object ends. True once the first round went out.
    bool Flood(const QList<quint16> &ports, int sockets, int rate)
    {
        QStringList arguments{QString::number(sockets), QString::number(rate)};
        for (quint16 port : ports)
            arguments << QString::number(port);
        return Run(QStringLiteral("flood"), arguments, "flooding");
    }

    // The texts received so far while listening.
    QStringList Received()
    {
        m_output += m_process.readAllStandardOutput();
        QStringList texts;
        for (const QByteArray &line : m_output.split('\n'))
            if (line.startsWith("got:"))
                texts << QString::fromUtf8(line.mid(4));
        return texts;
    }
    QString Errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    bool Start(const QString &mode, quint16 port, const QStringList &texts, const QByteArray &ready)
    {
        return Run(mode, QStringList{QString::number(port)} + texts, ready);
    }

    bool Run(const QString &mode, const QStringList &rest, const QByteArray &ready)
    {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            return false;
        QStringList arguments{QString::number(nobody->pw_uid), QString::number(nobody->pw_gid), mode};
        arguments += rest;
        m_process.start(QStringLiteral(QB_UDP_PEER), arguments);
        if (!m_process.waitForStarted(10000))
            return false;
        PumpUntil([&] {
            m_output += m_process.readAllStandardOutput();
            return m_output.contains(ready + '\n') || m_process.state() == QProcess::NotRunning;
        }, 20000);
        return m_output.contains(ready + '\n');
    }

    QProcess m_process;
    QByteArray m_output;
};

} // namespace qbtest
