#include "platform/net/FtpClient.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <climits>
#include <cstdio>
#include <sys/select.h>
#include <mutex>

namespace plat {

namespace {

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    QByteArray data;
    qint64 cap = 0;
    bool tooLarge = false;
};

size_t onData(char *data, size_t size, size_t count, void *user)
{
    const size_t n = size * count;
    auto *sink = static_cast<Sink *>(user);
    if (sink->data.size() + qint64(n) > sink->cap) {
        sink->tooLarge = true;
        return 0;
    }
    sink->data.append(data, qsizetype(n));
    return n;
}

size_t onRead(char *buffer, size_t size, size_t count, void *user)
{
    return static_cast<QFile *>(user)->read(buffer, qint64(size * count));
}

struct Progress {
    std::atomic<bool> *abort;
    const std::function<void(qint64, qint64)> *onWork;
};

int onProgress(void *user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow)
{
    auto *p = static_cast<Progress *>(user);
    if (p->abort->load())
        return 1;
    if (*p->onWork && (upNow > 0 || downNow > 0))
        (*p->onWork)(qint64(upNow > 0 ? upNow : downNow), qint64(upNow > 0 ? upTotal : downTotal));
    return 0;
}

// Failures after which the connection is gone or unusable.
bool isConnectionFailure(CURLcode rc)
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CACERT_BADFILE:
        return true;
    default:
        return false;
    }
}

// A name that would put a second command on the control connection is refused.
void checkPath(const QString &path)
{
    if (path.contains(QLatin1Char('\r')) || path.contains(QLatin1Char('\n')) || path.contains(QChar(0)))
        throw EFtpError(QStringLiteral("The remote name holds a line break: ") + QString(path).replace(QRegularExpression(QStringLiteral("[\\r\\n]")), QStringLiteral(" ")), 0);
}

QString absolute(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return path;
}

class SList {
public:
    ~SList() { curl_slist_free_all(m_list); }
    void append(const QString &line) { m_list = curl_slist_append(m_list, line.toUtf8().constData()); }
    curl_slist *get() const { return m_list; }

private:
    curl_slist *m_list = nullptr;
};

} // namespace

struct FtpClient::Result {
    CURLcode rc = CURLE_OK;
    QString error;
    long response = 0;
};

FtpClient::FtpClient()
{
    globalInit();
    m_curl = curl_easy_init();
    m_multi = curl_multi_init();
}

FtpClient::~FtpClient()
{
    curl_easy_cleanup(static_cast<CURL *>(m_curl));
    curl_multi_cleanup(static_cast<CURLM *>(m_multi)); // closes the open connection
}

int FtpClient::run(void *curl)
{
    // The transfer is driven here rather than by curl_easy_perform: libcurl 7.88 can read the
    // server's answer to EPSV/PASV in the same step that sent the command, and then leaves that
    // step waiting on no socket at all (the data connection is opened only on its next step), so
    // curl_easy_perform sleeps out its whole poll interval, one second, before each such transfer.
    // When libcurl names no socket to wait on, it is called again at once instead.
    // The multi handle keeps the open connection (and the login) between transfers.
    CURLM *multi = static_cast<CURLM *>(m_multi);
    CURL *c = static_cast<CURL *>(curl);
    if (curl_multi_add_handle(multi, c) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    int running = 1;
    bool retried = false;
    while (running) {
        const CURLMcode mc = curl_multi_perform(multi, &running);
        if (mc != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (!running)
            break;
        // Only a hint: sockets above FD_SETSIZE are not listed, which costs no more than a
        // shorter wait below; curl_multi_poll itself waits on every socket.
        fd_set readSet, writeSet, errorSet;
        FD_ZERO(&readSet);
        FD_ZERO(&writeSet);
        FD_ZERO(&errorSet);
        int maxFd = -1;
        curl_multi_fdset(multi, &readSet, &writeSet, &errorSet, &maxFd);
        if (maxFd < 0 && !retried) {
            retried = true;
            continue;
        }
        retried = false;
        long timeoutMs = -1;
        curl_multi_timeout(multi, &timeoutMs);
        const long longest = maxFd < 0 ? 10 : 1000;
        if (timeoutMs < 0 || timeoutMs > longest)
            timeoutMs = longest;
        if (timeoutMs > 0)
            curl_multi_poll(multi, nullptr, 0, int(timeoutMs), nullptr);
    }
    int queued = 0;
    while (CURLMsg *message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == c)
            result = message->data.result;
    curl_multi_remove_handle(multi, c);
    return result;
}

void FtpClient::setHost(const QString &host, int port)
{
    m_host = host.trimmed();
    m_port = port > 0 ? port : 21;
}

QString FtpClient::url(const QString &remotePath) const
{
    // "%2F" as the first segment makes the path absolute: libcurl changes into "/" + the rest.
    // ("/%2Fwww/blog/" changes into "/www/blog"; "/%2F/" into "/").
    QString result = QStringLiteral("ftp://") + m_host + u':' + QString::number(m_port) + QStringLiteral("/%2F");
    const QStringList pieces = absolute(remotePath).split(QLatin1Char('/'));
    for (int i = 1; i < pieces.size(); ++i)
        result += (i > 1 ? QStringLiteral("/") : QString()) + QString::fromLatin1(QUrl::toPercentEncoding(pieces[i]));
    if (pieces.size() == 2 && pieces[1].isEmpty())
        result += u'/';
    return result;
}

QString FtpClient::clean(const QString &text) const
{
    QString result = text;
    if (!m_password.isEmpty())
        result.replace(m_password, QStringLiteral("****"));
    return result;
}

FtpClient::Result FtpClient::perform(const QString &remotePath, const std::function<void(void *)> &setup)
{
    CURL *c = static_cast<CURL *>(m_curl);
    // Reset keeps the open connection; every option is set again below.
    curl_easy_reset(c);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray address = url(remotePath).toUtf8();
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    const QByteArray caFile = m_caFile.toLocal8Bit();
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    // Active: the address of the control connection's own end. libcurl's "-" for it fails once
    // the control connection speaks TLS, so the address the login came from is named.
    const QByteArray activeAddress = m_localAddress.isEmpty() ? QByteArray("-") : m_localAddress.toLatin1();
    // With TLS the data goes passive: Debian 12's libcurl (7.88) accepts an active data connection
    // under TLS but moves no byte over it.
    if (!m_passive && !m_tls)
        curl_easy_setopt(c, CURLOPT_FTPPORT, activeAddress.constData());
    if (m_tls) {
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty())
            curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    }
    if (m_connectTimeoutMs > 0)
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectTimeoutMs));
    if (m_readTimeoutMs > 0) {
        curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long((m_readTimeoutMs + 999) / 1000));
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long((m_readTimeoutMs + 999) / 1000));
    }
    // The low-speed limit where it is the stricter one, and the command's deadline.
    if (m_lowSpeedBytes > 0 && m_lowSpeedSeconds > 0) {
        const int readSeconds = m_readTimeoutMs > 0 ? (m_readTimeoutMs + 999) / 1000 : m_lowSpeedSeconds;
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, long(m_lowSpeedBytes));
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(qMin(m_lowSpeedSeconds, readSeconds)));
    }
    if (m_deadlineMs > 0) {
        qint64 deadline = m_deadlineMs;
        if (m_uploadSize > 0 && m_lowSpeedBytes > 0)
            deadline += m_uploadSize * 1000 / m_lowSpeedBytes;
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(qMin<qint64>(deadline, LONG_MAX)));
    }
    Progress progress{&m_abort, &OnWork};
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &progress);
    setup(c);

    Result r;
    r.rc = CURLcode(run(c));
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.response);
    if (r.rc != CURLE_OK) {
        r.error = clean(QString::fromUtf8(errorBuffer).trimmed());
        if (r.error.isEmpty())
            r.error = QString::fromUtf8(curl_easy_strerror(r.rc));
        if (isConnectionFailure(r.rc))
            m_connected = false;
    } else {
        m_connected = true;
    }
    return r;
}

void FtpClient::raise(const Result &r, const QString &what)
{
    const QString message = what.isEmpty() ? r.error : what + QStringLiteral(": ") + r.error;
    if (isConnectionFailure(r.rc))
        throw EFtpConnectionError(message, int(r.rc));
    throw EFtpError(message, int(r.rc));
}

void FtpClient::connect()
{
    if (m_host.isEmpty())
        throw EFtpConnectionError(QStringLiteral("No FTP server given"), 0);
    disconnect();
    const Result r = perform(QStringLiteral("/"), [](void *c) { curl_easy_setopt(c, CURLOPT_NOBODY, 1L); });
    if (r.rc != CURLE_OK) {
        m_connected = false;
        throw EFtpConnectionError(clean(QStringLiteral("Cannot connect to ") + m_host + u':' + QString::number(m_port)
                                        + QStringLiteral(": ") + r.error),
                                  int(r.rc));
    }
    const char *entry = nullptr;
    curl_easy_getinfo(static_cast<CURL *>(m_curl), CURLINFO_FTP_ENTRY_PATH, &entry);
    m_entryPath = entry ? QString::fromUtf8(entry) : QString();
    const char *local = nullptr;
    curl_easy_getinfo(static_cast<CURL *>(m_curl), CURLINFO_LOCAL_IP, &local);
    m_localAddress = local ? QString::fromLatin1(local) : QString();
    m_connected = true;
}

void FtpClient::disconnect()
{
    // Fresh handles drop the open connection (and with it the login): the multi handle holds it.
    if (m_connected) {
        curl_easy_cleanup(static_cast<CURL *>(m_curl));
        curl_multi_cleanup(static_cast<CURLM *>(m_multi));
        m_curl = curl_easy_init();
        m_multi = curl_multi_init();
    }
    m_connected = false;
}

void FtpClient::makeFolders(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    SList quote;
    for (const QString &path : paths) {
        checkPath(path);
        quote.append(QStringLiteral("*MKD ") + absolute(path)); // "*": a refusal is no failure
    }
    const Result r = perform(QStringLiteral("/"), [&](void *c) {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(c, CURLOPT_QUOTE, quote.get());
    });
    if (r.rc != CURLE_OK)
        raise(r, QStringLiteral("Cannot make the folders"));
}

void FtpClient::storeFile(const QString &localPath, const QString &remotePath)
{
    checkPath(remotePath);
    const QString target = absolute(remotePath);
    const QString temporary = target + TempSuffix();
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw EFtpError(QStringLiteral("Cannot read ") + localPath + QStringLiteral(": ") + file.errorString(), 0);

    SList rename;
    rename.append(QStringLiteral("RNFR ") + temporary);
    rename.append(QStringLiteral("RNTO ") + target);
    m_uploadSize = file.size();
    Result r = perform(temporary, [&](void *c) {
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, onRead);
        curl_easy_setopt(c, CURLOPT_READDATA, &file);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
        curl_easy_setopt(c, CURLOPT_POSTQUOTE, rename.get());
    });
    m_uploadSize = 0;
    if (r.rc == CURLE_QUOTE_ERROR && !m_abort.load()) {
        // The file went up, but the server does not rename over an existing file: the old one
        // goes only now that the new one is complete.
        SList replace;
        replace.append(QStringLiteral("*DELE ") + target);
        replace.append(QStringLiteral("RNFR ") + temporary);
        replace.append(QStringLiteral("RNTO ") + target);
        r = perform(QStringLiteral("/"), [&](void *c) {
            curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(c, CURLOPT_QUOTE, replace.get());
        });
    }
    if (r.rc == CURLE_OK)
        return;
    if (!isConnectionFailure(r.rc)) {
        SList cleanup;
        cleanup.append(QStringLiteral("*DELE ") + temporary);
        perform(QStringLiteral("/"), [&](void *c) {
            curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(c, CURLOPT_QUOTE, cleanup.get());
        });
    }
    raise(r, QStringLiteral("Cannot send ") + target);
}

QStringList FtpClient::listFolders(const QString &remotePath)
{
    checkPath(remotePath);
    QString folder = absolute(remotePath);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += u'/';
    Sink sink;
    sink.cap = m_maxDownload;
    const Result r = perform(folder, [&](void *c) {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    });
    if (sink.tooLarge) {
        disconnect(); // the listing was cut off: the data connection's state is unknown
        throw EFtpError(QStringLiteral("The listing of %1 is larger than %2 bytes").arg(folder).arg(m_maxDownload),
                        int(r.rc));
    }
    if (r.rc != CURLE_OK)
        raise(r, QStringLiteral("Cannot list ") + folder);
    return ParseFolderListing(sink.data);
}

QByteArray FtpClient::retrieve(const QString &remotePath)
{
    checkPath(remotePath);
    Sink sink;
    sink.cap = m_maxDownload;
    const Result r = perform(remotePath, [&](void *c) {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    });
    if (sink.tooLarge) {
        disconnect();
        throw EFtpError(QStringLiteral("%1 is larger than %2 bytes").arg(remotePath).arg(m_maxDownload), int(r.rc));
    }
    if (r.rc != CURLE_OK)
        raise(r, QStringLiteral("Cannot read ") + remotePath);
    return sink.data;
}

QStringList FtpClient::ParseFolderListing(const QByteArray &listing)
{
    QStringList folders;
    const QList<QByteArray> lines = listing.split('\n');
    for (QByteArray raw : lines) {
        const QString line = QString::fromUtf8(raw).remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty())
            continue;
        QString name;
        // Unix: "drwxr-xr-x 2 owner group 4096 Mar 03 12:00 name with blanks"
        static const QRegularExpression unix(QStringLiteral(
            "^([dlrwxsStT\\-]{10})\\S*\\s+\\S+\\s+\\S+\\s+\\S+\\s+\\d+\\s+\\S+\\s+\\S+\\s+\\S+\\s(.+)$"));
        // DOS: "03-03-08  12:00PM       <DIR>          name"
        static const QRegularExpression dos(QStringLiteral("^\\S+\\s+\\S+\\s+<DIR>\\s+(.+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatch m = unix.match(line);
        if (m.hasMatch()) {
            if (!m.captured(1).startsWith(QLatin1Char('d')))
                continue;
            name = m.captured(2);
        } else if ((m = dos.match(line)).hasMatch()) {
            name = m.captured(1);
        } else {
            continue;
        }
        if (name == u"." || name == u"..")
            continue;
        folders << name;
    }
    return folders;
}

} // namespace plat
