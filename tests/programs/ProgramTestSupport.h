#pragma once
// Helpers of the program tests: a private session (runtime folder and home) so that the programs
// started here never meet a real instance, running a program while this process keeps serving its
// own windows, and stand-in executables that record how they were started.
#include "platform/os/Instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "tests/support/PumpUntil.h"

#include <memory>
#include <vector>

#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace progtest {

inline QString QuillboxProgram() { return QStringLiteral(QB_DIST_DIR "/desktop client/Quillbox"); }
inline QString AddFeedProgram() { return QStringLiteral(QB_DIST_DIR "/AddFeedToQuillbox"); }

template <class Pred>
bool pumpUntil(Pred pred, int ms = 60000)
{
    return qbtest::PumpUntil(pred, ms);
}

// Sets an environment variable of this process for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QString &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name.constData(), m_old);
        else
            qunsetenv(m_name.constData());
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    QByteArray m_name;
    bool m_had;
    QByteArray m_old;
};

// A runtime folder and a home of our own, for this process and every program it starts. The
// runtime path stays short: socket paths must fit their limit.
class PrivateSession {
public:
    PrivateSession()
        : m_runtime(QStringLiteral("/tmp/qbrt-XXXXXX")), m_home(QDir::tempPath() + QStringLiteral("/qbhome-XXXXXX")),
          m_runtimeEnv("XDG_RUNTIME_DIR", m_runtime.path()), m_homeEnv("HOME", m_home.path())
    {
    }
    bool isValid() const { return m_runtime.isValid() && m_home.isValid(); }
    QString home() const { return m_home.path(); }

private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_home;
    ScopedEnv m_runtimeEnv;
    ScopedEnv m_homeEnv;
};

// The environment for started programs: this process's (with the private session), and message
// boxes that close themselves.
inline QProcessEnvironment programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QB_AUTOCLOSE_MESSAGES"), QStringLiteral("1"));
    // The main program started here never starts the alerter program (it would hold its port).
    env.insert(QStringLiteral("QB_NO_ALERTER"), QStringLiteral("1"));
    return env;
}

struct Finished {
    bool ended = false;
    int exitCode = -1;
    QString out, err;
};

// Runs a program to its end while this process's event loop keeps turning (its windows answer).
inline Finished runToEnd(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(programEnvironment());
    process.start(program, arguments);
    Finished result;
    result.ended = process.waitForStarted(30000)
        && pumpUntil([&] { return process.state() == QProcess::NotRunning; });
    if (!result.ended) {
        process.kill();
        process.waitForFinished(10000);
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// A window of this process that records what it is handed and answers 1.
struct Received {
    quint32 kind;
    QString text;
};
class RecordingWindow {
public:
    bool listen(const QString &className, const QString &title)
    {
        m_endpoint.OnCopyData = [this](quint32 kind, const QString &text) -> qintptr {
            received.push_back({kind, text});
            return 1;
        };
        return m_endpoint.Listen(className, title);
    }
    std::vector<Received> received;

private:
    plat::WindowEndpoint m_endpoint;
};

// A process by a descriptor of its own (pidfd), so that a later process with the same number is
// never taken for it: looked at and killed safely, also when it is no child of the test.
class ProcessHandle {
public:
    explicit ProcessHandle(qint64 pid) : m_fd(pid > 0 ? int(::syscall(SYS_pidfd_open, pid_t(pid), 0)) : -1) {}
    ~ProcessHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ProcessHandle(const ProcessHandle &) = delete;
    ProcessHandle &operator=(const ProcessHandle &) = delete;

    bool valid() const { return m_fd >= 0; }
    // The process has ended (collected by its parent or not).
    bool ended() const
    {
        pollfd fd{m_fd, POLLIN, 0};
        return m_fd < 0 || ::poll(&fd, 1, 0) == 1;
    }
    void kill(int signal = SIGKILL) const
    {
        if (m_fd >= 0)
            ::syscall(SYS_pidfd_send_signal, m_fd, signal, nullptr, 0);
    }

private:
    int m_fd;
};

// An executable shell script at path (folders made as needed) with the given body.
inline bool writeScript(const QString &path, const QByteArray &body)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("#!/bin/sh\n" + body);
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
}

// The lines of a file once it exists (a started stand-in writes it in its own time).
inline QStringList waitForLines(const QString &path, int count)
{
    QStringList lines;
    pumpUntil([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        lines = QString::fromUtf8(file.readAll()).split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines.size() >= count;
    });
    return lines;
}

} // namespace progtest
