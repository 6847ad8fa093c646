/*
 * Starts a pulseaudio process confined to a temporary folder, waits for its socket to appear,
 * makes its two test devices the defaults with pactl and then points the current process at it
 * through environment variables. The same prepared environment serves the daemon and pactl, so
 * both stay away from a sound server of the desktop session. Each step depends on the one before,
 * and the first failure ends start() with a reason. A daemon already launched by then runs on
 * until the destructor ends it.
 */
#include "tests/support/PulseTestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace qbtest {

namespace {

// Moves runtime, state and home folders below the given folder. PULSE_SERVER, DISPLAY and the
// session bus are cut off because each could lead to the desktop's own sound server or session.
QProcessEnvironment serverEnvironment(const QString &folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString run = folder + QStringLiteral("/run");
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), run);
    env.insert(QStringLiteral("PULSE_STATE_PATH"), run);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    env.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    return env;
}

} // namespace

// Asks first and kills after 5 seconds. The folder is still there meanwhile, since members are
// destroyed after this body.
PulseTestServer::~PulseTestServer()
{
    if (m_server && m_server->state() != QProcess::NotRunning) {
        m_server->terminate();
        if (!m_server->waitForFinished(5000)) {
            m_server->kill();
            m_server->waitForFinished(2000);
        }
    }
}

// error is written without a null check, so a valid pointer is required. It is left alone on
// success.
bool PulseTestServer::start(QString *error)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
        *error = QStringLiteral("pulseaudio is not installed (scripts/install-deps.sh installs it)");
        return false;
    }
    const QString folder = m_dir.path();
    QDir().mkpath(folder + QStringLiteral("/run"));
    QDir().mkpath(folder + QStringLiteral("/home"));
    // PulseAudio expects its runtime folder to be private to the user, hence the owner-only
    // rights.
    QFile::setPermissions(folder + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString socket = folder + QStringLiteral("/run/native");
    m_server = std::make_unique<QProcess>();
    m_server->setProcessEnvironment(serverEnvironment(folder));
    m_server->setStandardOutputFile(QProcess::nullDevice());
    m_server->setStandardErrorFile(folder + QStringLiteral("/pa.err"));
    // -n skips the default script, so the modules named here make up the whole set-up. Their order
    // counts: the remapped source needs testsink.monitor, which exists once the null sink is
    // loaded. The idle time of -1 keeps the daemon alive without clients.
    m_server->start(program, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                              QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=file:") + folder + QStringLiteral("/pa.log"),
                              QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket,
                              QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=testsink rate=48000 channels=2"),
                              QStringLiteral("-L"), QStringLiteral("module-remap-source source_name=testmic master=testsink.monitor")});
    if (!m_server->waitForStarted(5000)) {
        *error = QStringLiteral("pulseaudio did not start");
        return false;
    }
    QDeadlineTimer deadline(15000);
    // The socket file is the sign of readiness; an early exit of the daemon ends the wait too.
    while (!QFileInfo::exists(socket) && !deadline.hasExpired() && m_server->state() == QProcess::Running)
        QThread::msleep(50);
    // The loop can end for three reasons, so the socket is looked for once more; the last 1000
    // bytes of the log give the cause.
    if (!QFileInfo::exists(socket)) {
        QFile log(folder + QStringLiteral("/pa.log"));
        log.open(QIODevice::ReadOnly);
        *error = QStringLiteral("pulseaudio did not come up: ") + QString::fromLocal8Bit(log.readAll().right(1000));
        return false;
    }
    m_address = QStringLiteral("unix:") + socket;
    QProcessEnvironment clientEnv = serverEnvironment(folder);
    // serverEnvironment() removes this variable, so it has to be set afterwards for pactl to find
    // the server.
    clientEnv.insert(QStringLiteral("PULSE_SERVER"), m_address);
    for (const QStringList &command : {QStringList{QStringLiteral("set-default-sink"), QStringLiteral("testsink")},
                                       QStringList{QStringLiteral("set-default-source"), QStringLiteral("testmic")}}) {
        QProcess pactl;
        pactl.setProcessEnvironment(clientEnv);
        pactl.start(QStringLiteral("pactl"), command);
        if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0) {
            *error = QStringLiteral("pactl failed: ") + QString::fromLocal8Bit(pactl.readAllStandardError());
            return false;
        }
    }
    // This process's sound clients (Qt Multimedia) talk to this server only.
    qputenv("PULSE_SERVER", m_address.toLocal8Bit());
    // Both variables are set after all steps have succeeded, so a failed start leaves this
    // process's environment as it was. They stay set after the object is gone.
    qputenv("PULSE_RUNTIME_PATH", (folder + QStringLiteral("/run")).toLocal8Bit());
    return true;
}

} // namespace qbtest
