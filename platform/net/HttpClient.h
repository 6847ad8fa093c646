#pragma once
// A blocking HTTP/HTTPS client for worker threads, over libcurl.
//
// One object serves one thread at a time; only abort() may be called from another thread.
// Only http and https are spoken, also after a redirect; certificates are verified.
// Error statuses (400 and above) raise EHttpProtocolError with the status and the answer's
// text; connection failures, time-outs and DNS failures raise EHttpSocketError (or a subclass).
// Other statuses (1xx..3xx, 304 included) are returned normally. After any request, also a failed
// one, responseCode() and the response headers describe the last answer received (0 when none).
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QIODevice;

namespace plat {

// Base of every failure of the HTTP client.
class EHttpError : public Exception {
public:
    using Exception::Exception;
};

// The server answered with a status of 400 or above. Message is the status line
// ("HTTP/1.1 404 Not Found"); ErrorMessage is the text of the answer's body.
class EHttpProtocolError : public EHttpError {
public:
    EHttpProtocolError(int code, const QString &statusLine, QString body)
        : EHttpError(statusLine), ErrorCode(code), ErrorMessage(std::move(body)) {}
    int ErrorCode;
    QString ErrorMessage;
};

// The connection could not be made or broke: refused port, unknown host, reset, TLS failure.
// CurlCode is libcurl's result code, for diagnostics only.
class EHttpSocketError : public EHttpError {
public:
    EHttpSocketError(const QString &message, int curlCode) : EHttpError(message), CurlCode(curlCode) {}
    int CurlCode;
};

// Connecting or waiting for data took longer than the client's time-out.
class EHttpTimeout : public EHttpSocketError {
public:
    using EHttpSocketError::EHttpSocketError;
};

// The certificate of an https server was not accepted, or the TLS handshake failed.
class EHttpTlsError : public EHttpSocketError {
public:
    using EHttpSocketError::EHttpSocketError;
};

// abort() stopped the request.
class EHttpAborted : public EHttpSocketError {
public:
    using EHttpSocketError::EHttpSocketError;
};

// A redirect could not be followed: too many of them, or a target that is not http/https.
// ErrorCode is the status of the redirecting answer (0 when unknown).
class EHttpRedirectError : public EHttpError {
public:
    EHttpRedirectError(const QString &message, int code) : EHttpError(message), ErrorCode(code) {}
    int ErrorCode;
};

using HttpHeaders = QList<QPair<QString, QString>>;

// The address as a request sends it: the encoded form of a valid http or https address (as QUrl
// makes it, tolerantly, from the trimmed text); empty when the text is no such address.
QByteArray EncodedHttpAddress(const QString &url);

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Largest answer body kept in memory (Get/Post/... returning QByteArray); larger raises EHttpError.
    static constexpr qint64 MaxMemoryBody = 256LL * 1024 * 1024;
    static const QString DefaultUserAgent;

    // --- Requests. Each returns the body of the final answer (empty for HEAD). ---
    QByteArray Get(const QString &url);
    void Get(const QString &url, QIODevice *out); // body written to out (not for error answers)
    void Head(const QString &url);
    QByteArray Post(const QString &url, const QByteArray &body, const QString &contentType = QString());
    QByteArray Put(const QString &url, const QByteArray &body, const QString &contentType = QString());
    QByteArray Delete(const QString &url);

    // --- Request settings; they stay for every later request of this client. ---
    QString userAgent() const { return m_userAgent; }
    void setUserAgent(const QString &agent) { m_userAgent = agent; }

    // Request headers, sent as given; at first only Accept: text/html, */*. setRequestHeader
    // replaces a header of the same name (compared without regard to case); an empty value
    // removes it (an Accept removed so is not sent at all).
    void setRequestHeader(const QString &name, const QString &value);
    QString requestHeader(const QString &name) const;
    void clearRequestHeaders() { m_requestHeaders.clear(); }
    const HttpHeaders &requestHeaders() const { return m_requestHeaders; }

    // Basic authentication sent with every request (to the first host only, not after a
    // redirect to another host). An empty user name switches it off.
    void setBasicAuth(const QString &user, const QString &password);
    void clearBasicAuth() { setBasicAuth(QString(), QString()); }
    QString userName() const { return m_user; }
    QString password() const { return m_password; }

    // Redirects (3xx with Location): followed by default, at most 15 in a row.
    void setHandleRedirects(bool on) { m_followRedirects = on; }
    bool handleRedirects() const { return m_followRedirects; }
    void setMaxRedirects(int count) { m_maxRedirects = count; }
    int maxRedirects() const { return m_maxRedirects; }

    // Proxy; an empty host means a direct connection (the environment's proxy variables are ignored).
    void setProxy(const QString &host, int port, const QString &user = QString(), const QString &password = QString());

    // Certificates of https servers are checked against the system's authorities, or against the
    // PEM file given here (for a private server with a certificate of its own). Set it before the
    // first request; it stays for the client's life.
    void setCaFile(const QString &path) { m_caFile = path; }
    QString caFile() const { return m_caFile; }

    // Time-outs in milliseconds, 0 = none. The read time-out is the longest pause without
    // data moving in either direction (checked about once a second).
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    int connectTimeout() const { return m_connectTimeoutMs; }
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }
    int readTimeout() const { return m_readTimeoutMs; }

    // The longest a whole request may take, connecting included, in milliseconds (0 = none);
    // a request still running then raises EHttpTimeout.
    void setDeadline(int ms) { m_deadlineMs = ms; }
    int deadline() const { return m_deadlineMs; }
    // A request that moves fewer than bytesPerSecond for seconds in a row raises EHttpTimeout
    // (0 = no such limit).
    void setLowSpeedLimit(int bytesPerSecond, int seconds)
    {
        m_lowSpeedBytes = bytesPerSecond;
        m_lowSpeedSeconds = seconds;
    }
    // Largest answer body kept in memory for this client (at most MaxMemoryBody); a larger one
    // raises EHttpError "The answer is larger than <n> bytes".
    void setMaxBody(qint64 bytes) { m_maxBody = qBound<qint64>(0, bytes, MaxMemoryBody); }
    qint64 maxBody() const { return m_maxBody; }

    // Cookies set by servers are kept in memory for this client and sent back on later requests.
    void clearCookies();
    // Closes the connections kept open for later requests, here in the calling thread (closing
    // them costs system calls that whoever destroys the client need not pay); the cookies go too.
    // The client stays usable.
    void closeConnections();

    // Called once before the first byte of the final answer's body with its Content-Length
    // (-1 when it has none), so that a receiver can make room for the whole body at once.
    std::function<void(qint64 length)> OnBodyLength;

    // Called while a body goes up or an answer comes down: bytes done and total (0 when unknown).
    std::function<void(qint64 done, qint64 total, bool upload)> OnProgress;

    // Stops the running request of this client from any thread, and every later one until
    // clearAbort(); the stopped request raises EHttpAborted.
    void abort() { m_abort.store(true); }
    void clearAbort() { m_abort.store(false); }
    bool aborted() const { return m_abort.load(); }
    // A flag of the caller's (it must outlive the client's requests) that stops them as abort()
    // does while it is set: one Cancel for every client of a run.
    void setStopFlag(const std::atomic<bool> *flag) { m_stopFlag = flag; }

    // --- The last answer (after redirects, the final one). ---
    int responseCode() const { return m_responseCode; }
    QString responseText() const { return m_statusLine; } // e.g. "HTTP/1.1 200 OK"
    const HttpHeaders &responseHeaders() const { return m_responseHeaders; }
    QString responseHeader(const QString &name) const; // first value, "" when absent
    QStringList responseHeaderValues(const QString &name) const;
    bool hasResponseHeader(const QString &name) const;
    QString lastModified() const { return responseHeader(QStringLiteral("Last-Modified")); }
    QString location() const { return responseHeader(QStringLiteral("Location")); }
    QString contentType() const { return responseHeader(QStringLiteral("Content-Type")); }
    QString date() const { return responseHeader(QStringLiteral("Date")); }
    qint64 contentLength() const; // -1 when the answer has no valid Content-Length
    // The address of the last request sent (the final one after redirects) and its path with query.
    QString url() const { return m_effectiveUrl; }
    QString requestUri() const;

private:
    enum class Method { Get, Head, Post, Put, Delete };
    QByteArray perform(Method method, const QString &url, const QByteArray *body, const QString &contentType,
                       QIODevice *out);

    void *m_curl = nullptr; // CURL*, kept between requests for connections and cookies
    QString m_userAgent;
    HttpHeaders m_requestHeaders;
    QString m_user, m_password;
    bool m_followRedirects = true;
    int m_maxRedirects = 15;
    QString m_proxyHost, m_proxyUser, m_proxyPassword;
    int m_proxyPort = 0;
    QString m_caFile;
    int m_connectTimeoutMs = 0;
    int m_readTimeoutMs = 0;
    int m_deadlineMs = 0;
    int m_lowSpeedBytes = 0, m_lowSpeedSeconds = 0;
    qint64 m_maxBody = MaxMemoryBody;
    std::atomic<bool> m_abort{false};
    const std::atomic<bool> *m_stopFlag = nullptr;

    int m_responseCode = 0;
    QString m_statusLine;
    HttpHeaders m_responseHeaders;
    QString m_effectiveUrl;
};

} // namespace plat
