#pragma once
// A second process for the instance and hand-over tests: this same test program, started again
// with QB_PEER_ROLE set, runs one role (see peer_test.cpp) and reports on stdout as "peer:key=value".
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMap>
#include <QProcess>
#include <QTimer>

#include "tests/support/PumpUntil.h"

#include <memory>

namespace peer {

template <class Pred>
bool pumpUntil(Pred pred, int ms = 30000)
{
    return qbtest::PumpUntil(pred, ms);
}

class Process {
public:
    // role and QB_PEER_* variables; the peer shares the caller's XDG_RUNTIME_DIR.
    Process(const QString &role, const QMap<QString, QString> &vars)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QB_PEER_ROLE"), role);
        for (auto it = vars.begin(); it != vars.end(); ++it)
            env.insert(QStringLiteral("QB_PEER_") + it.key(), it.value());
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments({QStringLiteral("--gtest_filter=PlatformPeer.Run")});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~Process()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // The value of the next "peer:key=" line (the event loop keeps turning meanwhile).
    bool value(const QString &key, QString &out, int ms = 30000)
    {
        const QString prefix = QStringLiteral("peer:") + key + u'=';
        const bool ok = pumpUntil(
            [&] {
                m_buffer += QString::fromUtf8(m_process.readAllStandardOutput());
                int start = 0;
                for (int nl; (nl = m_buffer.indexOf(u'\n', start)) >= 0; start = nl + 1) {
                    const QString line = m_buffer.mid(start, nl - start);
                    if (line.startsWith(prefix)) {
                        out = line.mid(prefix.size());
                        m_buffer.remove(0, nl + 1);
                        return true;
                    }
                }
                return m_process.state() == QProcess::NotRunning && m_process.bytesAvailable() == 0;
            },
            ms);
        return ok && !out.isNull();
    }
    QString value(const QString &key)
    {
        QString out;
        return value(key, out) ? out : QStringLiteral("<none>");
    }

    void closeInput() { m_process.closeWriteChannel(); }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    bool waitForExit() { return pumpUntil([&] { return m_process.state() == QProcess::NotRunning; }); }
    int exitCode() const { return m_process.exitCode(); }

private:
    QProcess m_process;
    QString m_buffer;
};

} // namespace peer

namespace peer {

// Sets an environment variable for the life of the object and restores the old state after.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QString &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name.constData(), m_old);
        else
            qunsetenv(m_name.constData());
    }

private:
    QByteArray m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace peer
