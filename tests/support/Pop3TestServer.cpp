#include "tests/support/Pop3TestServer.h"

#include "tests/support/PeerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace qbtest {

namespace {

struct Account {
    QString name;
    QString password;
    // Counts messages ever added and never goes down, so each new Maildir file name differs from
    // the earlier ones.
    int messages = 0;
};

// The system identity the mail processes run as.
struct RunAs {
    QString user;
    QString group;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Picks nobody under root and the current user otherwise, with that account's primary group. The
// names are copied into QStrings because the structs returned by getpwnam, getpwuid and getgrgid
// are static storage that later lookups may overwrite.
RunAs runAs()
{
    // dovecot runs neither its login nor its mail processes as root.
    const passwd *pw = ::geteuid() == 0 ? ::getpwnam("nobody") : ::getpwuid(::geteuid());
    if (!pw)
        throw std::runtime_error("Pop3TestServer: no user to run dovecot's processes as");
    const group *gr = ::getgrgid(pw->pw_gid);
    if (!gr)
        throw std::runtime_error("Pop3TestServer: the group of the dovecot user is unknown");
    return {QString::fromLocal8Bit(pw->pw_name), QString::fromLocal8Bit(gr->gr_name), pw->pw_uid, pw->pw_gid};
}

// Counts as success only when the whole text was accepted. Truncate matters on a rewrite: a
// shorter text would otherwise keep the tail of the old one.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A self-signed certificate for 127.0.0.1 (as subject alternative name, which verification checks),
// usable as its own authority.
void writeCertificate(const QString &certPath, const QString &keyPath)
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *cert = X509_new();
    if (!key || !cert)
        throw std::runtime_error("Pop3TestServer: no key for the certificate");
    // The field counts from zero, so 2 means X.509 version 3, which the extensions below require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starts a minute in the past, so a client whose clock lags slightly still finds the
    // certificate valid; it ends 24 hours from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1,
                               -1, 0);
    // Issuer equal to subject makes the certificate self-signed, so a client can load this same
    // file as its authority.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (const auto &[nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // X509_add_ext stores a copy, so the extension is freed here on each round.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes after every field and extension is set, because the signature covers them all.
    X509_sign(cert, key, EVP_sha256());
    bool ok = false;
    if (FILE *f = fopen(certPath.toLocal8Bit().constData(), "wb")) {
        ok = PEM_write_X509(f, cert) == 1;
        fclose(f);
    }
    if (FILE *f = fopen(keyPath.toLocal8Bit().constData(), "wb")) {
        // No cipher and no passphrase: the key is stored in plain PEM, so dovecot can load it
        // without asking.
        ok = ok && PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        fclose(f);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!ok)
        throw std::runtime_error("Pop3TestServer: the certificate could not be written");
}

} // namespace

struct Pop3TestServer::Impl {
    Tls tls = Tls::None;
    QTemporaryDir dir;
    RunAs as;
    QList<Account> accounts;
    // Declared after dir, so it is destroyed before the folder is removed. Null before the first
    // start and after a stop.
    std::unique_ptr<QProcess> process;
    int port = 0;
    // Stays 0 without TLS; start() then skips the probe of this port.
    int tlsPort = 0;

    QString path(const QString &relative) const { return dir.filePath(relative); }
    QString maildir(const QString &user) const { return path(QStringLiteral("home/") + user + QStringLiteral("/Maildir")); }

    // Does nothing unless the test runs as root, since files made by an ordinary user already
    // belong to the account dovecot runs as.
    void own(const QString &file) const
    {
        if (::geteuid() == 0 && ::chown(file.toLocal8Bit().constData(), as.uid, as.gid) != 0)
            throw std::runtime_error("Pop3TestServer: cannot hand " + file.toStdString() + " to the mail user");
    }

    // The pointer refers into the list, so it holds only until the next account is appended.
    Account *find(const QString &user)
    {
        for (Account &a : accounts)
            if (a.name == user)
                return &a;
        return nullptr;
    }

    // The passwd-file; dovecot reads it again when it changes.
    bool writeUsers() const
    {
        // One line per account, rebuilt from the whole list each time. User ann with password pw
        // and ids 1000 gives "ann:{PLAIN}pw:1000:1000::<dir>/home/ann::". The same file serves as
        // passdb and userdb, so it carries both the password and the home.
        QByteArray users;
        for (const Account &a : accounts)
            users += QStringLiteral("%1:{PLAIN}%2:%3:%4::%5::\n")
                         .arg(a.name, a.password)
                         .arg(as.uid)
                         .arg(as.gid)
                         .arg(path(QStringLiteral("home/") + a.name))
                         .toUtf8();
        return writeFile(path(QStringLiteral("passwd")), users);
    }

    QString config() const
    {
        QString c;
        const QString base = dir.path();
        c += QStringLiteral("base_dir = %1/run\nstate_dir = %1/state\nlog_path = %1/dovecot.log\n").arg(base);
        c += QStringLiteral("protocols = pop3\nlisten = 127.0.0.1\n");
        c += QStringLiteral("default_internal_user = %1\ndefault_internal_group = %2\ndefault_login_user = %1\n")
                 .arg(as.user, as.group);
        // Dovecot refuses mail users with ids below these limits, so they are set to exactly the
        // ids written in the passwd file.
        c += QStringLiteral("first_valid_uid = %1\nfirst_valid_gid = %2\n").arg(as.uid).arg(as.gid);
        // The tilde is the home field of the user's passwd line, which leads to the Maildir that
        // addUser creates.
        c += QStringLiteral("mail_location = maildir:~/Maildir\nauth_mechanisms = plain login\n");
        // A wrong password is answered without the usual delay, and open client connections end
        // together with the main process.
        c += QStringLiteral("auth_failure_delay = 0\nshutdown_clients = yes\n");
        if (tls == Tls::None) {
            c += QStringLiteral("ssl = no\ndisable_plaintext_auth = no\n");
        } else {
            // The "<" tells dovecot to read the value from the named file rather than take the
            // path as the value.
            c += QStringLiteral("ssl = %1\nssl_cert = <%2\nssl_key = <%3\n")
                     .arg(tls == Tls::Required ? QStringLiteral("required") : QStringLiteral("yes"),
                          path(QStringLiteral("cert.pem")), path(QStringLiteral("key.pem")));
            // With Required, a login before TLS is refused; the other TLS mode offers encryption
            // but still accepts plain logins.
            c += QStringLiteral("disable_plaintext_auth = %1\n")
                     .arg(tls == Tls::Required ? QStringLiteral("yes") : QStringLiteral("no"));
        }
        // arg() replaces only % followed by a digit, so %u reaches dovecot untouched as its own
        // variable for the full user name.
        c += QStringLiteral("passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u %1\n}\n")
                 .arg(path(QStringLiteral("passwd")));
        c += QStringLiteral("userdb {\n  driver = passwd-file\n  args = username_format=%u %1\n}\n")
                 .arg(path(QStringLiteral("passwd")));
        // Without root no process can shut itself into a chroot.
        if (::geteuid() != 0)
            c += QStringLiteral("service anvil {\n  chroot =\n}\n");
        c += QStringLiteral("service pop3-login {\n");
        if (::geteuid() != 0)
            c += QStringLiteral("  chroot =\n");
        c += QStringLiteral("  inet_listener pop3 {\n    address = 127.0.0.1\n    port = %1\n  }\n").arg(port);
        // Port 0 switches off dovecot's default pop3s listener, which would otherwise try its
        // standard port.
        if (tls == Tls::None)
            c += QStringLiteral("  inet_listener pop3s {\n    port = 0\n  }\n");
        else
            c += QStringLiteral("  inet_listener pop3s {\n    address = 127.0.0.1\n    port = %1\n    ssl = yes\n  }\n")
                     .arg(tlsPort);
        c += QStringLiteral("}\n");
        return c;
    }
};

Pop3TestServer::Pop3TestServer(Tls tls) : d(std::make_unique<Impl>())
{
    d->tls = tls;
    if (!d->dir.isValid())
        throw std::runtime_error("Pop3TestServer: no temporary folder");
    // Must be set before any account is added, because own() and the users file take their ids
    // from it.
    d->as = runAs();
    // The mail user must reach its home below the temporary folder.
    QFile::setPermissions(d->dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QDir(d->dir.path()).mkpath(QStringLiteral("home"));
    if (tls != Tls::None)
        writeCertificate(d->path(QStringLiteral("cert.pem")), d->path(QStringLiteral("key.pem")));
}

Pop3TestServer::~Pop3TestServer()
{
    stop();
}

void Pop3TestServer::addUser(const QString &name, const QString &password)
{
    // A name already present is left alone: the first password stays and the new one is ignored.
    if (d->find(name))
        return;
    d->accounts.append({name, password, 0});
    const QString home = d->path(QStringLiteral("home/") + name);
    // The empty entry is the home itself. Parents come before children, and each level is handed
    // over separately because ownership is not inherited.
    for (const char *sub : {"", "/Maildir", "/Maildir/cur", "/Maildir/new", "/Maildir/tmp"}) {
        QDir().mkpath(home + QLatin1String(sub));
        d->own(home + QLatin1String(sub));
    }
    // A stopped server needs no write here, as start() writes the file from the list.
    if (running() && !d->writeUsers())
        throw std::runtime_error("Pop3TestServer: cannot write the users");
}

void Pop3TestServer::addMessage(const QString &user, const QByteArray &raw)
{
    Account *account = d->find(user);
    if (!account)
        throw std::runtime_error("Pop3TestServer: unknown user " + user.toStdString());
    ++account->messages;
    QByteArray data = raw;
    data.replace("\r\n", "\n"); // a Maildir keeps plain line ends; the server sends CR LF
    // Names that sort in the order of adding give the messages their numbers.
    const QString name = QStringLiteral("%1.M%2.qbtest:2,").arg(1000000000 + account->messages).arg(account->messages);
    // The file goes straight into cur, where names carry the ":2," part, here with no flags. The
    // first message becomes "1000000001.M1.qbtest:2,", the second "1000000002.M2.qbtest:2,".
    const QString file = d->maildir(user) + QStringLiteral("/cur/") + name;
    if (!writeFile(file, data))
        throw std::runtime_error("Pop3TestServer: cannot write " + file.toStdString());
    d->own(file);
}

QString Pop3TestServer::dovecotProgram()
{
    // The sbin folders are searched first because an ordinary user's PATH often lacks them; the
    // second lookup uses PATH. An empty result means not found.
    QString program = QStandardPaths::findExecutable(QStringLiteral("dovecot"),
                                                     {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                                      QStringLiteral("/sbin")});
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("dovecot"));
    return program;
}

void Pop3TestServer::start()
{
    if (running())
        return;
    const QString program = dovecotProgram();
    if (program.isEmpty())
        throw std::runtime_error("Pop3TestServer: dovecot is not installed (Debian packages dovecot-core and "
                                 "dovecot-pop3d; scripts/install-deps.sh installs them)");

    QDir(d->dir.path()).mkpath(QStringLiteral("run"));
    QDir(d->dir.path()).mkpath(QStringLiteral("state"));

    // A port can be taken between choosing and binding it: try a few.
    QString failure;
    // Each attempt takes new ports and therefore rewrites the configuration.
    for (int attempt = 0; attempt < 3; ++attempt) {
        d->port = unusedPort();
        d->tlsPort = d->tls == Tls::None ? 0 : unusedPort();
        const QString conf = d->path(QStringLiteral("dovecot.conf"));
        if (!d->writeUsers() || !writeFile(conf, d->config().toUtf8()))
            throw std::runtime_error("Pop3TestServer: cannot write the configuration");
        // The log is read for the failure text below; a leftover from an earlier attempt could
        // show an address clash that is no longer the cause.
        QFile::remove(d->path(QStringLiteral("dovecot.log")));

        d->process = std::make_unique<QProcess>();
        d->process->setProcessChannelMode(QProcess::MergedChannels);
        // A test that dies never leaves its server behind.
        d->process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // With -F dovecot stays in the foreground, so the QProcess child is the main process
        // itself and its state and signals are the server's.
        d->process->start(program, {QStringLiteral("-F"), QStringLiteral("-c"), conf});
        if (!d->process->waitForStarted(10000))
            throw std::runtime_error("Pop3TestServer: dovecot did not start: " + d->process->errorString().toStdString());

        const QDeadlineTimer deadline(20000);
        bool up = false;
        while (!deadline.hasExpired() && d->process->state() == QProcess::Running) {
            // With TLS both listeners must accept before the server counts as up.
            if (CanConnect(d->port) && (d->tlsPort == 0 || CanConnect(d->tlsPort))) {
                up = true;
                break;
            }
            // Serves as the pause between probes, but returns early when dovecot exits, which also
            // ends the loop.
            d->process->waitForFinished(50);
        }
        if (up)
            return;
        d->process->waitForFinished(100);
        // Collected before stop(), which destroys the process object and its unread output.
        failure = QString::fromLocal8Bit(d->process->readAll()) + log();
        stop();
        // Only a port clash can be cured by other ports; a different failure would repeat, so it
        // is reported at once.
        if (!failure.contains(QLatin1String("Address already in use")))
            break;
    }
    throw std::runtime_error("Pop3TestServer: dovecot did not come up:\n" + failure.toStdString());
}

void Pop3TestServer::stop()
{
    StopPeer(d->process, 15000);
}

bool Pop3TestServer::running() const
{
    // Also false after dovecot has exited by itself, although the process object still exists.
    return d->process && d->process->state() == QProcess::Running;
}

int Pop3TestServer::port() const
{
    // 0 until start() has chosen a port. Each start chooses again, so a value kept from before a
    // restart may be stale.
    return d->port;
}

int Pop3TestServer::tlsPort() const
{
    return d->tlsPort;
}

QString Pop3TestServer::server() const
{
    return QStringLiteral("127.0.0.1:%1").arg(d->port);
}

QString Pop3TestServer::caFile() const
{
    // The server's certificate doubles as the authority file; without TLS there is none and the
    // result is empty.
    return d->tls == Tls::None ? QString() : d->path(QStringLiteral("cert.pem"));
}

QString Pop3TestServer::log() const
{
    QFile f(d->path(QStringLiteral("dovecot.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

int Pop3TestServer::unusedPort()
{
    return FreePort();
}

} // namespace qbtest
