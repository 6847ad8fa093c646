/*
 * Checks and packs the numbers by which a client and the alerter find each other: a port from the
 * environment, a text of process id and port, and an answer holding a port under a fixed mark.
 */
#include "platform/os/AlerterChannel.h"

#include <QStringList>

namespace plat {
namespace {
constexpr qint64 AnswerMark = qint64(0x5142) << 16; // "QB" above the port's 16 bits
} // namespace

quint16 ConfiguredAlerterPort()
{
    bool ok = false;
    const uint port = qEnvironmentVariable("QB_ALERTER_PORT").trimmed().toUInt(&ok);
    return ok && port > 0 && port <= 65535 ? quint16(port) : 0;
}

QString AlerterHelloText(qint64 pid, quint16 senderPort)
{
    return QString::number(pid) + u' ' + QString::number(senderPort);
}

bool ParseAlerterHello(const QString &text, qint64 &pid, quint16 &senderPort)
{
    const QStringList parts = text.split(u' ');
    if (parts.size() != 2)
        return false;
    bool pidOk = false, portOk = false;
    const qint64 p = parts[0].toLongLong(&pidOk);
    const uint port = parts[1].toUInt(&portOk);
    if (!pidOk || !portOk || p <= 0 || p > 0x7fffffff || port == 0 || port > 65535)
        return false;
    // Set only after both numbers have passed, so a refused text leaves the caller's values as
    // they were.
    pid = p;
    senderPort = quint16(port);
    return true;
}

qintptr AlerterHelloAnswer(quint16 channelPort)
{
    // Port 8080 (0x1F90) gives 0x51421F90.
    return qintptr(AnswerMark | channelPort);
}

quint16 AlerterChannelPort(qintptr answer)
{
    const qint64 value = qint64(answer);
    // Every bit above the port must match the mark.
    if ((value & ~qint64(0xffff)) != AnswerMark)
        return 0;
    return quint16(value & 0xffff);
}

} // namespace plat
