/*
 * Runs a private prosody process out of a temporary folder, together with a Python client process
 * that logs in to it as the other party. Accounts go into a sasldb2 file in that folder; the
 * server's start() writes plugin copies, SASL settings, certificate and configuration beside it,
 * launches prosody and polls its port until a connection succeeds. One account must exist before
 * that, and the server has to be up before a friend starts, since the friend uses its port and
 * certificate. The friend's output passes through a line buffer into a list of JSON events, which
 * waitFor() searches. Set-up failures are thrown as std::runtime_error.
 */
#include "tests/support/ProsodyTestServer.h"

#include "tests/support/PeerProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace qbtest {

namespace {

// A write that takes fewer bytes than given counts as a failure, like a failed open. The
// destructor of f closes the file, so the data is out before the caller launches a process that
// reads it.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw std::runtime_error("ProsodyTestServer: cannot write " + path.toStdString());
}

// A file that is absent or cannot be opened reads as empty, which lets log() be called before
// prosody has created its log.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a program to its end; throws with its output when it fails.
void run(const QString &program, const QStringList &args, const QByteArray &input = QByteArray(),
         const QStringList &env = QStringList())
{
    QProcess p;
    // The extra variables are laid over the inherited environment, so PATH and the rest stay. The
    // split is at the first equals sign: "A=b=c" sets A to "b=c".
    if (!env.isEmpty()) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString &kv : env)
            e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(e);
    }
    p.start(program, args);
    if (!p.waitForStarted(10000))
        throw std::runtime_error("ProsodyTestServer: cannot start " + program.toStdString() +
                                 " (is it installed? scripts/install-deps.sh)");
    p.write(input);
    // The end of input tells a program reading standard input, such as saslpasswd2, that it has
    // everything; with the channel left open it could wait for more.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    // A crash is tested apart from the exit code, because exitCode() means nothing after one.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("ProsodyTestServer: " + program.toStdString() + " failed: " +
                                 QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput()).toStdString());
}

} // namespace

// The folder lives as long as this object, not as long as the process, so accounts and certificate
// survive stop() and serve a later start().
struct ProsodyTestServer::Impl {
    bool tls = true;
    // Declared before process and therefore destroyed after it: the folder is removed once the
    // process object is gone.
    QTemporaryDir dir;
    std::unique_ptr<QProcess> process;
    // 0 until start() picks a port. stop() leaves the last value in place.
    int port = 0;
    QString path(const QString &relative) const { return dir.filePath(relative); }
};

// Makes just the folder tree; no process runs yet. The subfolders have to exist beforehand because
// writeFile() creates files but no folders.
ProsodyTestServer::ProsodyTestServer(bool tls) : d(std::make_unique<Impl>())
{
    d->tls = tls;
    if (!d->dir.isValid())
        throw std::runtime_error("ProsodyTestServer: no temporary folder");
    QDir(d->dir.path()).mkpath(QStringLiteral("data"));
    QDir(d->dir.path()).mkpath(QStringLiteral("sasl"));
    QDir(d->dir.path()).mkpath(QStringLiteral("certs"));
    QDir(d->dir.path()).mkpath(QStringLiteral("plugins"));
}

ProsodyTestServer::~ProsodyTestServer()
{
    stop();
}

// The password goes in through standard input (-p), which keeps it out of the argument list. -c
// creates the entry and -u files it under the realm "localhost", the same name as the VirtualHost
// in the configuration. The first call also creates sasldb2, which start() looks for.
void ProsodyTestServer::addUser(const QString &name, const QString &password)
{
    run(QStringLiteral("/usr/sbin/saslpasswd2"),
        {QStringLiteral("-p"), QStringLiteral("-c"), QStringLiteral("-f"), d->path(QStringLiteral("sasldb2")),
         QStringLiteral("-u"), domain(), name},
        password.toUtf8());
}

// Does nothing while the process runs. After a stop() it writes all settings again with a new port
// but keeps the existing certificate, so port() must be read after each start.
void ProsodyTestServer::start()
{
    if (running())
        return;
    const QString prosody = QStringLiteral("/usr/bin/prosody");
    const QString module = QStringLiteral("/usr/lib/prosody/modules/mod_auth_cyrus");
    // The program and the Cyrus module come from two packages, so both are checked before anything
    // is written.
    if (!QFile::exists(prosody) || !QFile::exists(module + QStringLiteral("/sasl_cyrus.lua")))
        throw std::runtime_error("ProsodyTestServer: prosody or prosody-modules is not installed (scripts/install-deps.sh)");
    // The Cyrus module starts every exchange with an empty initial response, which Cyrus refuses
    // for CRAM-MD5: a mended copy goes first in the plugin path.
    const QString plugin = d->path(QStringLiteral("plugins/mod_auth_cyrus"));
    QDir().mkpath(plugin);
    for (const QString &f : {QStringLiteral("mod_auth_cyrus.lua"), QStringLiteral("sasl_cyrus.lua")}) {
        QByteArray text = readFile(module + QLatin1Char('/') + f);
        // The match is on the exact text; a module worded differently is copied unchanged. With
        // the replacement, a missing message stays nil in Lua instead of turning into an empty
        // string.
        text.replace("self.selected, message or \"\")", "self.selected, message)");
        writeFile(plugin + QLatin1Char('/') + f, text);
    }
    // Cyrus SASL looks for a file named after the application in the SASL_CONF_PATH folder, which
    // is set for the child below. The sasldb plugin is pointed at the very file that addUser()
    // fills, and mech_list limits what is offered to three mechanisms.
    writeFile(d->path(QStringLiteral("sasl/prosody.conf")),
              QStringLiteral("pwcheck_method: auxprop\nauxprop_plugin: sasldb\nsasldb_path: %1\nmech_list: CRAM-MD5 SCRAM-SHA-1 PLAIN\n")
                  .arg(d->path(QStringLiteral("sasldb2")))
                  .toUtf8());
    if (!QFile::exists(d->path(QStringLiteral("sasldb2"))))
        throw std::runtime_error("ProsodyTestServer: add a user before start()");
    // Made once and reused on a restart, so a client that has loaded caFile() can go on trusting
    // it. The certificate signs itself and is marked as a CA so that it can serve as its own trust
    // anchor, its alternative name matches domain(), and -nodes leaves the key without a
    // passphrase that nobody could type in.
    if (d->tls && !QFile::exists(d->path(QStringLiteral("certs/localhost.crt"))))
        run(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-nodes"), QStringLiteral("-newkey"),
             QStringLiteral("ec"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"),
             QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=DNS:localhost"), QStringLiteral("-addext"),
             QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-days"), QStringLiteral("2"),
             QStringLiteral("-keyout"), d->path(QStringLiteral("certs/localhost.key")), QStringLiteral("-out"),
             d->path(QStringLiteral("certs/localhost.crt"))});
    d->port = FreePort();
    // The first arg() call fills %1 to %6 and leaves %7 for the port in the second. Without TLS
    // both %5 and %6 become empty, so neither the tls module nor the certificates line appears.
    // Encryption is not demanded in either case, which lets tests log in with or without STARTTLS.
    const QString config =
        QStringLiteral("run_as_root = true\n"
                       "daemonize = false\n"
                       "data_path = \"%1\"\n"
                       "pidfile = \"%2\"\n"
                       "log = { { levels = { min = \"info\" }, to = \"file\", filename = \"%3\" } }\n"
                       "plugin_paths = { \"%4\" }\n"
                       "modules_enabled = { \"roster\", \"saslauth\", \"disco\", \"ping\", \"posix\"%5 }\n"
                       "modules_disabled = { \"s2s\" }\n"
                       "%6"
                       "c2s_ports = { %7 }\n"
                       "c2s_interfaces = { \"127.0.0.1\" }\n"
                       "s2s_ports = { }\n"
                       "c2s_require_encryption = false\n"
                       "authentication = \"cyrus\"\n"
                       "VirtualHost \"localhost\"\n")
            .arg(d->path(QStringLiteral("data")), d->path(QStringLiteral("prosody.pid")), d->path(QStringLiteral("prosody.log")),
                 d->path(QStringLiteral("plugins")), d->tls ? QStringLiteral(", \"tls\"") : QString(),
                 d->tls ? QStringLiteral("certificates = \"%1\"\n").arg(d->path(QStringLiteral("certs"))) : QString())
            .arg(d->port);
    writeFile(d->path(QStringLiteral("prosody.cfg.lua")), config.toUtf8());

    d->process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SASL_CONF_PATH"), d->path(QStringLiteral("sasl")));
    d->process->setProcessEnvironment(env);
    // Both output channels go to one file, so they need no reading while prosody runs and can
    // still be quoted when the start fails.
    d->process->setProcessChannelMode(QProcess::MergedChannels);
    d->process->setStandardOutputFile(d->path(QStringLiteral("prosody.out")));
    // -F keeps prosody in the foreground: the child held by QProcess is then the server itself,
    // and its state tells whether the server lives.
    d->process->start(prosody, {QStringLiteral("-F"), QStringLiteral("--config"), d->path(QStringLiteral("prosody.cfg.lua"))});
    if (!d->process->waitForStarted(10000))
        throw std::runtime_error("ProsodyTestServer: prosody did not start");
    QDeadlineTimer deadline(20000);
    // A launched process is not yet a listening one, so the port is tried every 20 ms. An early
    // exit ends the wait at once instead of using up the 20 seconds.
    while (!CanConnect(d->port)) {
        if (d->process->state() == QProcess::NotRunning || deadline.hasExpired()) {
            // The raw output is added to the log because a failure before prosody opens its log
            // shows up there alone.
            const std::string why = (log() + QString::fromLocal8Bit(readFile(d->path(QStringLiteral("prosody.out"))))).toStdString();
            stop();
            throw std::runtime_error("ProsodyTestServer: prosody is not listening: " + why);
        }
        QThread::msleep(20);
    }
}

// Also runs from the destructor and after a failed start, so process may be null here if no launch
// was ever tried.
void ProsodyTestServer::stop()
{
    StopPeer(d->process);
}

// False before the first start(); a process that is still being launched already counts as
// running.
bool ProsodyTestServer::running() const
{
    return d->process && d->process->state() != QProcess::NotRunning;
}

int ProsodyTestServer::port() const
{
    return d->port;
}

// The path is known as soon as the object exists, but the file behind it is created by start().
QString ProsodyTestServer::caFile() const
{
    return d->tls ? d->path(QStringLiteral("certs/localhost.crt")) : QString();
}

QString ProsodyTestServer::log() const
{
    return QString::fromLocal8Bit(readFile(d->path(QStringLiteral("prosody.log"))));
}

// --- the friend ---

struct XmppFriend::Impl {
    // Not owned: the server object must outlive the friend, because jid() and start() read from
    // it.
    const ProsodyTestServer *server = nullptr;
    QString user, password;
    std::unique_ptr<QProcess> process;
    // Output after the last line break, that is, a line whose rest has not arrived yet.
    QByteArray pending;
    // In order of arrival and never shortened, so waitFor() can find events from before its call.
    QList<QJsonObject> events;
    QString errors;

    // Takes what the child has written so far and turns complete lines into events. With pending
    // at one whole object, a line break and the first half of another, one event is added and the
    // half stays for the next call. Lines that are not a JSON object are dropped. Needs a process
    // to exist.
    void read()
    {
        pending += process->readAllStandardOutput();
        errors += QString::fromLocal8Bit(process->readAllStandardError());
        int nl;
        while ((nl = int(pending.indexOf('\n'))) >= 0) {
            const QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            const QJsonDocument doc = QJsonDocument::fromJson(line);
            if (doc.isObject())
                events << doc.object();
        }
    }
};

XmppFriend::XmppFriend(const ProsodyTestServer &server, const QString &user, const QString &password)
    : d(std::make_unique<Impl>())
{
    d->server = &server;
    d->user = user;
    d->password = password;
}

// Closing the input gives the script the chance to end by itself, and after 3 seconds it is
// killed. d is still whole during the waits, which matters because the output handler may call
// read() then.
XmppFriend::~XmppFriend()
{
    if (d->process && d->process->state() != QProcess::NotRunning) {
        d->process->closeWriteChannel();
        if (!d->process->waitForFinished(3000)) {
            d->process->kill();
            d->process->waitForFinished(3000);
        }
    }
}

QString XmppFriend::jid() const
{
    return d->user + QLatin1Char('@') + d->server->domain();
}

QString XmppFriend::errors() const
{
    return d->errors;
}

QList<QJsonObject> XmppFriend::events() const
{
    return d->events;
}

void XmppFriend::start()
{
    const QString script = QStringLiteral(QB_SUPPORT_DIR "/xmpp_friend.py");
    // A short separate run tests the import, so a missing package gives its own message instead of
    // looking like a failed login.
    QProcess check;
    check.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import slixmpp")});
    if (!check.waitForFinished(20000) || check.exitCode() != 0)
        throw std::runtime_error("XmppFriend: python3-slixmpp is not installed (scripts/install-deps.sh)");
    d->process = std::make_unique<QProcess>();
    QObject::connect(d->process.get(), &QProcess::readyReadStandardOutput, [this] { d->read(); });
    d->process->start(QStringLiteral("/usr/bin/python3"),
                      {script, jid(), d->password, QStringLiteral("127.0.0.1"), QString::number(d->server->port()),
                       d->server->caFile()});
    if (!d->process->waitForStarted(10000))
        throw std::runtime_error("XmppFriend: python3 did not start");
    // A refused login ends the wait as well, so it is reported at once rather than after the full
    // 20 seconds.
    const bool in = waitFor([](const QJsonObject &e) {
        return e.value(QStringLiteral("event")) == QLatin1String("session_start") ||
               e.value(QStringLiteral("event")) == QLatin1String("failed_auth");
    });
    if (!in || d->events.isEmpty() || d->events.last().value(QStringLiteral("event")) != QLatin1String("session_start"))
        throw std::runtime_error("XmppFriend: the friend could not log in: " + d->errors.toStdString());
}

// Needs an earlier start(), as process is null before. Compact JSON contains no line break, so the
// one added here marks the end of the command.
void XmppFriend::command(const QJsonObject &cmd)
{
    d->process->write(QJsonDocument(cmd).toJson(QJsonDocument::Compact) + '\n');
}

// The search begins with the oldest stored event, not with the moment of the call. If three events
// are stored and the third matches, the answer is true without any waiting, and the same condition
// asked again finds the same event.
bool XmppFriend::waitFor(const std::function<bool(const QJsonObject &)> &pred, int ms)
{
    QDeadlineTimer deadline(ms);
    qsizetype seen = 0;
    for (;;) {
        d->read();
        for (; seen < d->events.size(); ++seen)
            if (pred(d->events[seen]))
                return true;
        // Tested after the new output has been searched, so the last event of a script that has
        // just ended still counts.
        if (deadline.hasExpired() || d->process->state() == QProcess::NotRunning)
            return false;
        // Lets the test's own objects in this thread work, for instance a client talking to the
        // same server; the short wait after it keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        d->process->waitForReadyRead(20);
    }
}

} // namespace qbtest
