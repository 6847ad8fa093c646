#include "platform/net/Pop3Client.h"

#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace plat {

namespace {

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of one command, shared with libcurl's callbacks.
struct Transfer {
    bool keepBody = false;
    QByteArray body;
    QStringList lines;
    bool tooLarge = false;
    qint64 maxBody = Pop3Client::MaxMessageSize;
    // STLS: offered in the capabilities, then refused; once offered, the login waits for TLS.
    bool askTls = false;
    bool stlsOffered = false, stlsAnswered = false, stlsRefused = false;
    const std::atomic<bool> *abortFlag = nullptr, *stopFlag = nullptr;
    bool aborted = false;
};

// libcurl hands every response line of the dialogue (greeting, capabilities, login, the
// command's status line) to the header callback.
size_t onLine(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    QByteArray line(data, qsizetype(n));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return n;
    if (t->lines.size() < 1000) // the capability list and status lines; a flood of them is not kept
        t->lines.append(QString::fromLatin1(line.left(1000)));
    // libcurl's "try TLS" logs in in the clear when STLS is refused: the line that refuses it ends
    // the exchange here, before any credential is sent.
    if (t->askTls && !t->stlsAnswered) {
        if (!t->stlsOffered && line.trimmed().compare("STLS", Qt::CaseInsensitive) == 0) {
            t->stlsOffered = true;
        } else if (t->stlsOffered && line.startsWith("-ERR")) {
            t->stlsRefused = true;
            return 0;
        } else if (t->stlsOffered && line.startsWith("+OK")) {
            t->stlsAnswered = true;
        }
    }
    return n;
}

int onXferInfo(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    if ((t->abortFlag && t->abortFlag->load()) || (t->stopFlag && t->stopFlag->load())) {
        t->aborted = true;
        return 1;
    }
    return 0;
}

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    if (!t->keepBody)
        return n;
    if (t->body.size() + qint64(n) > t->maxBody) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, qsizetype(n));
    return n;
}

bool isTlsError(CURLcode rc)
{
    switch (rc) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
}

QString lastErrorLine(const QStringList &lines)
{
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (it->startsWith(QLatin1String("-ERR")))
            return *it;
    return QString();
}

} // namespace

Pop3Client::Pop3Client()
{
    globalInit();
}

Pop3Client::~Pop3Client()
{
    disconnect();
}

void Pop3Client::setServer(const QString &server)
{
    const QString text = server.trimmed();
    const bool hasScheme = text.contains(QLatin1String("://"));
    const QUrl url(hasScheme ? text : QStringLiteral("pop3://") + text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("pop3") && scheme != QLatin1String("pop3s")))
        throw EPop3Error(QStringLiteral("Not a POP3 server: ") + server, 0);
    const bool implicitTls = scheme != QLatin1String("pop3") || (!hasScheme && url.port() == DefaultTlsPort);
    m_host = url.host();
    m_port = url.port(implicitTls ? DefaultTlsPort : DefaultPort);
    m_tlsMode = implicitTls ? TlsMode::Implicit : TlsMode::IfOffered;
}

void Pop3Client::setHost(const QString &host, int port)
{
    m_host = host;
    m_port = port;
}

QByteArray Pop3Client::baseUrl() const
{
    QUrl url;
    url.setScheme(m_tlsMode == TlsMode::Implicit ? QStringLiteral("pop3s") : QStringLiteral("pop3"));
    url.setHost(m_host);
    url.setPort(m_port);
    return url.toEncoded();
}

void Pop3Client::connect()
{
    disconnect();
    if (m_host.isEmpty())
        throw EPop3Error(QStringLiteral("No POP3 server given"), 0);
    m_abort.store(false);
    m_session.start();
    m_curl = curl_easy_init();
    if (!m_curl)
        throw EPop3Error(QStringLiteral("The mail library could not be initialised"), 0);
    try {
        // NOOP logs in and proves the connection; later commands reuse it.
        perform(QByteArray(), "NOOP", Body::None);
    } catch (...) {
        disconnect();
        throw;
    }
}

int Pop3Client::messageCount()
{
    perform(QByteArray(), "STAT", Body::None);
    // "+OK <count> <octets>"
    for (auto it = m_lines.crbegin(); it != m_lines.crend(); ++it) {
        if (!it->startsWith(QLatin1String("+OK")))
            continue;
        const QStringList parts = it->split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        const int count = parts.size() > 1 ? parts[1].toInt(&ok) : 0;
        if (ok && count >= 0)
            return count;
        break;
    }
    throw EPop3ProtocolError(QStringLiteral("Unexpected answer to STAT: ") + m_lines.value(m_lines.size() - 1), 0);
}

QByteArray Pop3Client::header(int number)
{
    return perform(QByteArray(), "TOP " + QByteArray::number(number) + " 0", Body::Keep);
}

QByteArray Pop3Client::message(int number)
{
    return perform(QByteArray::number(number), QByteArray(), Body::Keep);
}

void Pop3Client::deleteMessage(int number)
{
    perform(QByteArray(), "DELE " + QByteArray::number(number), Body::None);
}

void Pop3Client::disconnect() noexcept
{
    if (!m_curl)
        return;
    // Closing the handle closes its connection, which libcurl ends with QUIT.
    curl_easy_cleanup(static_cast<CURL *>(m_curl));
    m_curl = nullptr;
}

QByteArray Pop3Client::perform(const QByteArray &path, const QByteArray &command, Body body)
{
    if (!m_curl)
        throw EPop3Error(QStringLiteral("Not connected to a POP3 server"), 0);
    CURL *c = static_cast<CURL *>(m_curl);

    if (m_abort.load() || (m_stopFlag && m_stopFlag->load())) {
        disconnect();
        throw EPop3Aborted(QStringLiteral("The mail check was stopped"), 0);
    }
    long remainingMs = 0;
    if (m_deadlineMs > 0) {
        remainingMs = long(m_deadlineMs - m_session.elapsed());
        if (remainingMs <= 0) {
            disconnect();
            throw EPop3Timeout(QStringLiteral("The mail server took longer than %1 seconds").arg(m_deadlineMs / 1000.0), 0);
        }
    }
    Transfer t;
    t.keepBody = body == Body::Keep;
    t.maxBody = m_maxMessage;
    t.askTls = m_tlsMode == TlsMode::IfOffered;
    t.abortFlag = &m_abort;
    t.stopFlag = m_stopFlag;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    const QByteArray url = baseUrl() + '/' + path;
    const QByteArray user = m_user.toUtf8(), password = m_password.toUtf8();
    const QByteArray caFile = m_caFile.toLocal8Bit();

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "pop3,pop3s");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a file of its own the handle keeps libcurl's default, the system's certificates
    // (each connection has a fresh handle).
    if (!m_caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    long useSsl = CURLUSESSL_TRY;
    if (m_tlsMode == TlsMode::Required)
        useSsl = CURLUSESSL_ALL;
    curl_easy_setopt(c, CURLOPT_USE_SSL, useSsl);
    // An empty proxy keeps the environment's proxy variables out.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(0, m_connectTimeoutMs)));
    // The stricter of the read time-out (nothing at all for that long) and the low-speed limit.
    const long stallSeconds = m_readTimeoutMs > 0 ? qMax(1L, long((m_readTimeoutMs + 999) / 1000)) : 0L;
    long lowBytes = stallSeconds > 0 ? 1L : 0L, lowSeconds = stallSeconds;
    if (m_lowSpeedBytes > 0 && m_lowSpeedSeconds > 0 && (lowSeconds == 0 || m_lowSpeedSeconds <= lowSeconds)) {
        lowBytes = m_lowSpeedBytes;
        lowSeconds = m_lowSpeedSeconds;
    }
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, lowBytes);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, lowSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, remainingMs);
    // Also bounds the wait for the answer to QUIT when the handle is closed.
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, qMax(1L, lowSeconds > 0 ? lowSeconds : 30L));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onXferInfo);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, command.isEmpty() ? nullptr : command.constData());
    // Commands answered by one status line only must not wait for a message text.
    curl_easy_setopt(c, CURLOPT_NOBODY, body == Body::None ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onLine);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);

    const CURLcode rc = curl_easy_perform(c);

    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, nullptr);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, nullptr);
    m_lines = t.lines;

    if (rc == CURLE_OK)
        return t.body;
    // A transfer broken off leaves the dialogue in an unknown state: the connection goes (a QUIT
    // is then not sent, so nothing marked deleted is removed).
    const auto closed = [this] { disconnect(); };
    if (t.stlsRefused) {
        closed();
        throw EPop3TlsError(QStringLiteral("The server offered STLS and then refused it; no login was sent"), rc);
    }
    if (t.aborted) {
        closed();
        throw EPop3Aborted(QStringLiteral("The mail check was stopped"), rc);
    }
    if (rc == CURLE_WRITE_ERROR && t.tooLarge) {
        closed();
        throw EPop3TooLarge(QStringLiteral("The message is larger than %1 bytes").arg(m_maxMessage), rc);
    }
    if (rc == CURLE_OPERATION_TIMEDOUT) {
        closed();
        throw EPop3Timeout(QStringLiteral("The mail server did not answer in time"), rc);
    }
    const QString detail = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(rc));
    const QString serverLine = lastErrorLine(t.lines);
    if (rc == CURLE_LOGIN_DENIED)
        throw EPop3LoginError(QStringLiteral("Login refused: ") + (serverLine.isEmpty() ? detail : serverLine), rc);
    if (isTlsError(rc))
        throw EPop3TlsError(detail, rc);
    if (rc == CURLE_WEIRD_SERVER_REPLY || rc == CURLE_RECV_ERROR) {
        if (!serverLine.isEmpty())
            throw EPop3ProtocolError(serverLine, rc);
    }
    throw EPop3Error(detail, rc);
}

} // namespace plat
