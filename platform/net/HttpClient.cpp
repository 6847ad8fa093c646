/*
 * Runs blocking HTTP requests over one libcurl easy handle, which lives as long as the client and
 * so keeps connections and cookies between requests. The public request methods go through
 * perform(), which checks and encodes the address, sets the options, runs the transfer and turns
 * libcurl's result into an exception or a body. During the transfer, libcurl's callbacks fill a
 * TransferState on perform()'s stack: headers first, then the body, with the progress callback
 * watching for aborts and stalls. The last answer's status, headers and address are copied to the
 * client before errors are raised, so they can be read after a failure too.
 */
#include "platform/net/HttpClient.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace plat {

const QString HttpClient::DefaultUserAgent = QStringLiteral("Mozilla/5.0 (compatible; Quillbox)");

namespace {

// Error answers are kept for the exception's text; more than this is cut off.
constexpr qint64 MaxErrorBody = 4LL * 1024 * 1024;

// Sets libcurl up once per process, however many clients are made and on whichever threads. It has
// to run before newHandle(), which is why the constructor calls it first.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of one request, shared with libcurl's callbacks.
struct TransferState {
    // the answer being received
    int status = 0;
    QString statusLine;
    HttpHeaders headers;
    // where its body goes
    QByteArray *memory = nullptr;
    QIODevice *out = nullptr;
    // Body of an answer with status 400 or above. It is kept apart from memory and out, so that an
    // error page does not end up in the caller's device as if it were the content.
    QByteArray errorBody;
    bool followRedirects = true;
    // why a callback stopped the transfer
    bool tooLarge = false;
    // Limit for the body collected in memory. A body written to out is not measured against it.
    qint64 maxBody = HttpClient::MaxMemoryBody;
    bool writeFailed = false;
    bool timedOut = false;
    bool aborted = false;
    // time-out and abort
    const std::atomic<bool> *abortFlag = nullptr;
    // A second, optional stop signal owned by someone else; perform() takes it from m_stopFlag,
    // which may be null. Either flag ends the transfer.
    const std::atomic<bool> *stopFlag = nullptr;
    int readTimeoutMs = 0;
    // Time since the byte count last changed; onXferInfo restarts it on movement and compares it
    // with readTimeoutMs.
    QElapsedTimer idle;
    // Starts at -1, a count that cannot occur, so the first report (0 bytes moved) counts as
    // movement and restarts the idle clock.
    qint64 lastMoved = -1;
    const std::function<void(qint64, qint64, bool)> *progress = nullptr;
    const std::function<void(qint64)> *bodyLength = nullptr;
    bool bodyStarted = false; // of the answer being received
    // Counts last passed to the progress function, so that repeated reports without movement are
    // not handed on.
    qint64 lastUp = -1, lastDown = -1;

    // The answer's Content-Length; -1 when it has none or an unreadable one.
    qint64 contentLength() const
    {
        // The first Content-Length decides: an unreadable or negative one gives -1 without looking
        // for another.
        for (const auto &h : headers)
            if (h.first.compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) == 0) {
                bool ok = false;
                const qint64 n = h.second.toLongLong(&ok);
                return ok && n >= 0 ? n : -1;
            }
        return -1;
    }

    // True for a 3xx answer with a Location header while redirects are followed: its body belongs
    // to an intermediate step. A 304, or a 300 without Location, is a final answer and its body is
    // kept. Depends on the headers being complete, which holds once libcurl delivers the body.
    bool isRedirectBeingFollowed() const
    {
        if (!followRedirects || status < 300 || status >= 400)
            return false;
        for (const auto &h : headers)
            if (h.first.compare(QLatin1String("Location"), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
};

// Called by libcurl for one header line at a time, for all answers of a request. A status line
// throws away the headers gathered so far, so after redirects just the last answer's headers
// remain.
size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<TransferState *>(user);
    const size_t n = size * count;
    // The data has no terminating zero, so it is copied by length. The blank line that ends the
    // headers becomes empty here and falls through all branches below.
    QByteArray line(data, qsizetype(n));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        // a new answer begins (interim 1xx, redirect, proxy CONNECT or the final one)
        t->headers.clear();
        t->bodyStarted = false;
        t->statusLine = QString::fromLatin1(line).trimmed();
        // "HTTP/1.1 404 Not Found" splits into "HTTP/1.1", "404", "Not", "Found", giving status
        // 404; a missing or unreadable code gives 0.
        const QList<QByteArray> parts = line.split(' ');
        t->status = parts.size() > 1 ? parts[1].toInt() : 0;
    } else if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
        if (!t->headers.isEmpty()) // folded continuation of the previous header
            t->headers.last().second += QLatin1Char(' ') + QString::fromLatin1(line).trimmed();
    } else if (!line.isEmpty()) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            t->headers.append({QString::fromLatin1(line.left(colon)).trimmed(),
                               QString::fromLatin1(line.mid(colon + 1)).trimmed()});
    }
    // Another number than the one received would make libcurl end the transfer with an error.
    return n;
}

// Sorts each piece of body by the answer it belongs to: dropped for a followed redirect, kept as
// error text from status 400 up, otherwise sent to the device or to memory. Returning 0 for a
// piece that has bytes makes curl_easy_perform end with CURLE_WRITE_ERROR; tooLarge and
// writeFailed record the cause.
size_t onWrite(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<TransferState *>(user);
    const size_t n = size * count;
    if (t->isRedirectBeingFollowed())
        return n; // body of a redirect that is being followed
    if (t->status >= 400) {
        if (t->errorBody.size() < MaxErrorBody)
            t->errorBody.append(data, qsizetype(qMin<qint64>(qint64(n), MaxErrorBody - t->errorBody.size())));
        // The full count is returned even when the text was cut off, so that the transfer runs to
        // its end and perform() reports the HTTP status instead of a write error.
        return n;
    }
    if (!t->bodyStarted) {
        // The whole body at once: no growing by small steps (the length only as a hint, held
        // within the ceiling of a body kept in memory).
        t->bodyStarted = true;
        const qint64 length = t->contentLength();
        // Reported before the first byte is stored, with -1 for an unknown length. Redirects being
        // followed and error answers have returned above and are not reported.
        if (t->bodyLength && *t->bodyLength)
            (*t->bodyLength)(length);
        if (t->memory && length > 0 && length <= t->maxBody)
            t->memory->reserve(qsizetype(length));
    }
    if (t->out) {
        if (t->out->write(data, qint64(n)) != qint64(n)) {
            t->writeFailed = true;
            return 0;
        }
        return n;
    }
    if (t->memory) {
        // Checked before appending, so memory does not grow past maxBody: with a limit of 10 and 8
        // bytes held, a piece of 3 would make 11 and is refused whole. This also covers answers
        // whose Content-Length is missing or too small.
        if (t->memory->size() + qint64(n) > t->maxBody) {
            t->tooLarge = true;
            return 0;
        }
        t->memory->append(data, qsizetype(n));
    }
    return n;
}

// Called by libcurl regularly during the transfer, also while nothing moves, which is what makes
// abort and the read time-out work on a silent connection. A result other than 0 ends the transfer
// with CURLE_ABORTED_BY_CALLBACK; timedOut then tells perform() which exception to raise.
int onXferInfo(void *user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
{
    auto *t = static_cast<TransferState *>(user);
    if ((t->abortFlag && t->abortFlag->load()) || (t->stopFlag && t->stopFlag->load())) {
        t->aborted = true;
        return 1;
    }
    const qint64 moved = qint64(dlNow) + qint64(ulNow);
    // Any change counts as movement, in either direction of the transfer. With readTimeoutMs at
    // 5000, a count standing still for more than 5 seconds ends the request; 0 or less switches
    // this check off.
    if (moved != t->lastMoved) {
        t->lastMoved = moved;
        t->idle.restart();
    } else if (t->readTimeoutMs > 0 && t->idle.elapsed() > t->readTimeoutMs) {
        t->timedOut = true;
        return 1;
    }
    if (t->progress && *t->progress) {
        if (qint64(ulNow) != t->lastUp && ulNow > 0) {
            t->lastUp = qint64(ulNow);
            (*t->progress)(qint64(ulNow), qint64(ulTotal), true);
        }
        if (qint64(dlNow) != t->lastDown && dlNow > 0) {
            t->lastDown = qint64(dlNow);
            (*t->progress)(qint64(dlNow), qint64(dlTotal), false);
        }
    }
    return 0;
}

// Owns a libcurl header list and frees it at the end of the scope, also when an exception leaves
// it. libcurl copies the text of a line but uses the list itself in place, so the object must
// outlive curl_easy_perform.
struct SList {
    curl_slist *list = nullptr;
    ~SList() { curl_slist_free_all(list); }
    void add(const QByteArray &line) { list = curl_slist_append(list, line.constData()); }
};

// Separates certificate and TLS handshake failures from other connection failures, so that
// perform() can raise EHttpTlsError for them; codes not listed here end as EHttpSocketError.
bool isTlsError(CURLcode rc)
{
    switch (rc) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {

// Makes a handle with the options that stay the same for its whole life. Whatever depends on the
// client's settings must be set in perform() instead, as the handle is reused without a reset.
void *newHandle()
{
    CURL *handle = curl_easy_init();
    if (!handle)
        throw EHttpError(QStringLiteral("The HTTP library could not be initialised"));
    // An empty cookie file switches the in-memory cookie store of this handle on.
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
    // What every request of the handle has alike (the protocol lists are parsed at each setting).
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // The second list holds for redirects: an answer cannot lead the client to file: or ftp:
    // addresses.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate carries the name of the host; the option above checks its
    // chain of issuers.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onWrite);
    // Despite its name this option is needed at 0: otherwise libcurl does not call onXferInfo, and
    // abort, read time-out and progress would all stop working.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onXferInfo);
    return handle;
}

} // namespace

HttpClient::HttpClient() : m_userAgent(DefaultUserAgent)
{
    m_requestHeaders.append({QStringLiteral("Accept"), QStringLiteral("text/html, */*")});
    globalInit();
    m_curl = newHandle();
}

// Replaces the handle, since its open connections are closed along with it. The cookies held in
// memory go too. The new handle is made first: if that throws, the client keeps its old, usable
// one.
void HttpClient::closeConnections()
{
    void *fresh = newHandle();
    curl_easy_cleanup(static_cast<CURL *>(m_curl));
    m_curl = fresh;
}

HttpClient::~HttpClient()
{
    curl_easy_cleanup(static_cast<CURL *>(m_curl));
}

QByteArray HttpClient::Get(const QString &url)
{
    return perform(Method::Get, url, nullptr, QString(), nullptr);
}

void HttpClient::Get(const QString &url, QIODevice *out)
{
    perform(Method::Get, url, nullptr, QString(), out);
}

void HttpClient::Head(const QString &url)
{
    perform(Method::Head, url, nullptr, QString(), nullptr);
}

QByteArray HttpClient::Post(const QString &url, const QByteArray &body, const QString &contentType)
{
    return perform(Method::Post, url, &body, contentType, nullptr);
}

QByteArray HttpClient::Put(const QString &url, const QByteArray &body, const QString &contentType)
{
    return perform(Method::Put, url, &body, contentType, nullptr);
}

QByteArray HttpClient::Delete(const QString &url)
{
    return perform(Method::Delete, url, nullptr, QString(), nullptr);
}

// Replaces a header of the same name in any letter case; an empty value just removes it. Empty
// values must stay out of the list, because libcurl reads "Name:" without a value as an order to
// leave that header out.
void HttpClient::setRequestHeader(const QString &name, const QString &value)
{
    // Backwards, so that a removal does not shift entries still to be looked at.
    for (int i = m_requestHeaders.size() - 1; i >= 0; --i)
        if (m_requestHeaders[i].first.compare(name, Qt::CaseInsensitive) == 0)
            m_requestHeaders.removeAt(i);
    if (!value.isEmpty())
        m_requestHeaders.append({name, value});
}

QString HttpClient::requestHeader(const QString &name) const
{
    for (const auto &h : m_requestHeaders)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QString();
}

void HttpClient::setBasicAuth(const QString &user, const QString &password)
{
    m_user = user;
    // Without a user there are no credentials, so the password is not kept either; perform() then
    // passes null for both.
    m_password = user.isEmpty() ? QString() : password;
}

void HttpClient::setProxy(const QString &host, int port, const QString &user, const QString &password)
{
    m_proxyHost = host;
    m_proxyPort = port;
    m_proxyUser = user;
    m_proxyPassword = password;
}

void HttpClient::clearCookies()
{
    // "ALL" empties the cookie store but leaves it switched on, so later answers can set cookies
    // again.
    curl_easy_setopt(static_cast<CURL *>(m_curl), CURLOPT_COOKIELIST, "ALL");
}

QString HttpClient::responseHeader(const QString &name) const
{
    for (const auto &h : m_responseHeaders)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QString();
}

// All values in the order received, for headers that may be repeated, such as Set-Cookie;
// responseHeader() gives the first one.
QStringList HttpClient::responseHeaderValues(const QString &name) const
{
    QStringList values;
    for (const auto &h : m_responseHeaders)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            values.append(h.second);
    return values;
}

bool HttpClient::hasResponseHeader(const QString &name) const
{
    for (const auto &h : m_responseHeaders)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Length announced by the last answer, which after Head() is known without a body having been
// received; -1 when absent, unreadable or negative.
qint64 HttpClient::contentLength() const
{
    if (!hasResponseHeader(QStringLiteral("Content-Length")))
        return -1;
    bool ok = false;
    const qint64 n = responseHeader(QStringLiteral("Content-Length")).toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLowerAlnum(char16_t c) { return isDigit(c) || (c >= u'a' && c <= u'z'); }

// A number of 1 to 5 digits without a leading zero, up to max: what QUrl writes as it is.
bool plainNumber(QStringView digits, int max)
{
    // At most 5 digits also keeps the sum below within an int (99999 at most). "0" passes, "080"
    // does not.
    if (digits.isEmpty() || digits.size() > 5 || (digits.size() > 1 && digits[0] == u'0'))
        return false;
    int value = 0;
    for (const QChar c : digits) {
        if (!isDigit(c.unicode()))
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value <= max;
}

// A host QUrl keeps as it is: lower-case labels of letters, digits and inner hyphens, and, when
// the last label is a number, four numbers of 0 to 255 (other forms of an address it rewrites).
bool plainHost(QStringView host)
{
    if (host.isEmpty())
        return false;
    const QList<QStringView> labels = host.split(u'.');
    const QStringView last = labels.last();
    if (!last.isEmpty() && isDigit(last.back().unicode())) {
        if (labels.size() != 4)
            return false;
        for (const QStringView label : labels)
            if (!plainNumber(label, 255))
                return false;
        return true;
    }
    // Empty labels are refused, so "a..b" and a host with a final dot take the way through QUrl,
    // as do capitals and non-ASCII letters.
    for (const QStringView label : labels) {
        if (label.isEmpty() || label.front() == u'-' || label.back() == u'-')
            return false;
        for (const QChar c : label)
            if (!isLowerAlnum(c.unicode()) && c != u'-')
                return false;
    }
    return true;
}

// An address whose encoded form is its own text: checked by hand, since QUrl's parse and encoding
// is a good part of a request to a near server. The path and query may hold only letters, digits
// and "-._~/?=&".
bool plainHttpAddress(const QString &url)
{
    QStringView rest(url);
    if (rest.startsWith(u"http://"))
        rest = rest.mid(7);
    else if (rest.startsWith(u"https://"))
        rest = rest.mid(8);
    else
        return false;
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?')
        ++end;
    QStringView authority = rest.left(end);
    const qsizetype colon = authority.indexOf(u':');
    if (colon >= 0) {
        if (!plainNumber(authority.mid(colon + 1), 65535))
            return false;
        authority = authority.left(colon);
    }
    if (!plainHost(authority))
        return false;
    bool query = false;
    for (const QChar ch : rest.mid(end)) {
        const char16_t c = ch.unicode();
        if (isLowerAlnum(c) || (c >= u'A' && c <= u'Z') || c == u'-' || c == u'.' || c == u'_' || c == u'~'
            || c == u'/')
            continue;
        // One "?" starts the query; a second one, like "%", "#" or a space, sends the address to
        // QUrl.
        if (c == u'?' && !query) {
            query = true;
            continue;
        }
        if (query && (c == u'=' || c == u'&'))
            continue;
        return false;
    }
    return true;
}

} // namespace

QByteArray EncodedHttpAddress(const QString &url)
{
    if (plainHttpAddress(url))
        return url.toLatin1();
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || parsed.host().isEmpty())
        return {};
    return parsed.toEncoded();
}

QString HttpClient::requestUri() const
{
    const QUrl u(m_effectiveUrl);
    QString uri = QString::fromLatin1(u.path(QUrl::FullyEncoded).toLatin1());
    if (uri.isEmpty())
        uri = QStringLiteral("/");
    if (u.hasQuery())
        uri += QLatin1Char('?') + u.query(QUrl::FullyEncoded);
    return uri;
}

// The common way of all requests. The body is returned when out is null; with a device the result
// is empty. For Post and Put, body must not be null and must live until the call returns, as
// libcurl reads it in place.
QByteArray HttpClient::perform(Method method, const QString &url, const QByteArray *body,
                               const QString &contentType, QIODevice *out)
{
    // Cleared before anything can throw, so that a refused address or an early abort does not
    // leave the previous request's answer behind.
    m_responseCode = 0;
    m_statusLine.clear();
    m_responseHeaders.clear();
    m_effectiveUrl = url;

    const QByteArray encodedUrl = EncodedHttpAddress(url);
    if (encodedUrl.isEmpty())
        throw EHttpError(QStringLiteral("Unsupported address: ") + url);
    m_effectiveUrl = QString::fromLatin1(encodedUrl);

    // The callback looks at these flags once the transfer runs; this check keeps an already
    // aborted client from starting one. The flag is not cleared here, so further requests are
    // refused as long as it stays set.
    if (m_abort.load() || (m_stopFlag && m_stopFlag->load()))
        throw EHttpAborted(QStringLiteral("The request was aborted"), CURLE_ABORTED_BY_CALLBACK);

    // Every option of the client's settings is set for each request (the handle is not reset: a
    // reset would lose the list behind the cookie engine, which the constructor switched on); the
    // handle's fixed ones were set when it was made.
    CURL *c = static_cast<CURL *>(m_curl);

    QByteArray memory;
    TransferState t;
    t.memory = out ? nullptr : &memory;
    t.out = out;
    t.followRedirects = m_followRedirects;
    t.abortFlag = &m_abort;
    t.stopFlag = m_stopFlag;
    t.readTimeoutMs = m_readTimeoutMs;
    t.maxBody = m_maxBody;
    t.progress = &OnProgress;
    t.bodyLength = &OnBodyLength;
    t.idle.start();

    char errorBuffer[CURL_ERROR_SIZE] = {0};
    const QByteArray agent = m_userAgent.toUtf8();
    const QByteArray user = m_user.toUtf8(), password = m_password.toUtf8();
    const QByteArray proxyHost = m_proxyHost.toUtf8();
    const QByteArray proxyUser = m_proxyUser.toUtf8(), proxyPassword = m_proxyPassword.toUtf8();

    curl_easy_setopt(c, CURLOPT_URL, encodedUrl.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    const QByteArray caFile = m_caFile.toLocal8Bit();
    if (!m_caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, m_followRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(m_maxRedirects));
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(0, m_connectTimeoutMs))); // 0: libcurl's default
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(qMax(0, m_deadlineMs)));
    // libcurl needs both values for this check; if either is 0 or less, both are sent as 0 and it
    // is off. With 64 bytes and 30 seconds, a transfer staying below 64 bytes per second for 30
    // seconds ends as timed out.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, long(m_lowSpeedSeconds > 0 ? qMax(0, m_lowSpeedBytes) : 0));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(m_lowSpeedBytes > 0 ? qMax(0, m_lowSpeedSeconds) : 0));
    curl_easy_setopt(c, CURLOPT_USERNAME, m_user.isEmpty() ? nullptr : user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_user.isEmpty() ? nullptr : password.constData());
    // An empty proxy also keeps the environment's proxy variables out.
    curl_easy_setopt(c, CURLOPT_PROXY, m_proxyHost.isEmpty() ? "" : proxyHost.constData());
    curl_easy_setopt(c, CURLOPT_PROXYPORT, long(m_proxyHost.isEmpty() ? 0 : qMax(0, m_proxyPort)));
    curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, m_proxyUser.isEmpty() ? nullptr : proxyUser.constData());
    curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, m_proxyUser.isEmpty() ? nullptr : proxyPassword.constData());

    SList headers;
    for (const auto &h : m_requestHeaders)
        headers.add((h.first + QStringLiteral(": ") + h.second).toUtf8());
    headers.add("Expect:"); // send bodies at once, without waiting for 100-continue
    if (requestHeader(QStringLiteral("Accept")).isEmpty())
        headers.add("Accept:"); // removed by the caller: none at all, not libcurl's own
    // Back to a plain GET first (setting the body fields switches to POST, so they go first),
    // then the request's own method.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(-1));
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    // Also takes back the NOBODY of an earlier Head(), which would otherwise leave this request
    // without a body.
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    switch (method) {
    case Method::Get:
        break;
    case Method::Head:
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        break;
    case Method::Post:
    case Method::Put:
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // The size is given explicitly, so the body may contain zero bytes; left at -1, libcurl
        // would measure it as a C string.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->constData());
        // Put is sent as a POST with another method name, so both share the way the body is
        // passed.
        if (method == Method::Put)
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "PUT");
        // A Content-Type among the client's request headers wins over the argument. With neither,
        // the empty header keeps libcurl from adding its own form type.
        if (requestHeader(QStringLiteral("Content-Type")).isEmpty())
            headers.add(contentType.isEmpty() ? QByteArray("Content-Type:")
                                              : ("Content-Type: " + contentType.toUtf8()));
        break;
    case Method::Delete:
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    }
    // Set after the switch, because adding the first line to an empty list changes its head and
    // the method may still add lines.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.list);

    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

    const CURLcode rc = curl_easy_perform(c);

    // The last answer, whatever happened.
    m_responseCode = t.status;
    m_statusLine = t.statusLine;
    m_responseHeaders = t.headers;
    char *effective = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        m_effectiveUrl = QString::fromLatin1(effective);

    // Unhook the callbacks from the state that goes out of scope now.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    // The list is freed and errorBuffer disappears when this method is left, while the handle
    // lives on; it must not keep pointers to them.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);

    // libcurl's specific text when it wrote one, otherwise the general text for the code.
    const QString detail = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(rc));
    switch (rc) {
    case CURLE_OK:
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        // onXferInfo stops the transfer for a stall as well as for an abort; the flag tells them
        // apart.
        if (t.timedOut)
            throw EHttpTimeout(QStringLiteral("Read timed out"), rc);
        throw EHttpAborted(QStringLiteral("The request was aborted"), rc);
    case CURLE_WRITE_ERROR:
        if (t.tooLarge)
            throw EHttpError(QStringLiteral("The answer is larger than %1 bytes").arg(m_maxBody));
        throw EHttpError(QStringLiteral("The answer could not be written"));
    // libcurl's own limits end here: connecting, the deadline and the low-speed check. A stall
    // found by onXferInfo arrives as an abort above, but raises the same exception type.
    case CURLE_OPERATION_TIMEDOUT:
        throw EHttpTimeout(QStringLiteral("Timed out: ") + detail, rc);
    case CURLE_TOO_MANY_REDIRECTS:
        throw EHttpRedirectError(QStringLiteral("Too many redirects"), t.status);
    case CURLE_UNSUPPORTED_PROTOCOL:
        throw EHttpRedirectError(QStringLiteral("Redirect refused: ") + detail, t.status);
    default:
        if (isTlsError(rc))
            throw EHttpTlsError(detail, rc);
        throw EHttpSocketError(detail, rc);
    }

    // For libcurl a 404 is a successful transfer, so the status is checked separately. Redirects
    // that were not followed are below 400 and return normally.
    if (t.status >= 400)
        throw EHttpProtocolError(t.status, t.statusLine, QString::fromUtf8(t.errorBody));
    return memory;
}

} // namespace plat
