#pragma once
// An HTTP server inside the test process, on 127.0.0.1 with a free port.
//
//   qbtest::HttpTestServer server;
//   server.on("/feed.xml", [](const qbtest::HttpRequest &) { return qbtest::HttpResponse::ok(xml, "application/xml"); });
//   server.start();
//   client.Get(server.url("/feed.xml"));
//   EXPECT_EQ(server.lastRequest().header("User-Agent"), "...");
//
// Handlers run on the server's own threads; register them before start(). Every request is
// recorded (method, path, query, headers, body) for assertions. Paths without a handler
// answer 404 "Not Found".
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace qbtest {

struct HttpRequest {
    QString method;  // "GET", "HEAD", "POST", ...
    QString path;    // without the query, e.g. "/feed.xml"
    QString query;   // the raw query text after "?", "" when none
    QList<QPair<QString, QString>> headers;
    QByteArray body;

    QString header(const QString &name) const; // first value, "" when absent (name without regard to case)
    bool hasHeader(const QString &name) const;
};

struct HttpResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/plain";
    QList<QPair<QByteArray, QByteArray>> headers; // e.g. {"Last-Modified", "..."}, {"Set-Cookie", "a=1"}
    int delayMs = 0;      // wait before answering (cut short when the server stops)
    bool chunked = false; // send the body without Content-Length (chunked transfer)
    bool dropConnection = false; // announce the body, send half of it and close the connection

    static HttpResponse ok(const QByteArray &body, const QByteArray &contentType = "text/plain");
    static HttpResponse withStatus(int code, const QByteArray &body = QByteArray());
    static HttpResponse redirect(const QString &location, int code = 302);
    HttpResponse &withHeader(const QByteArray &name, const QByteArray &value)
    {
        headers.append({name, value});
        return *this;
    }
};

class HttpTestServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    HttpTestServer();
    // An https server with the certificate and key of the given PEM files.
    HttpTestServer(const QString &certFile, const QString &keyFile);
    ~HttpTestServer(); // stops the server
    HttpTestServer(const HttpTestServer &) = delete;
    HttpTestServer &operator=(const HttpTestServer &) = delete;

    // A handler for one path (exact match, query ignored), for every method or for one method.
    void on(const QString &path, Handler handler);
    void on(const QString &method, const QString &path, Handler handler);
    // A handler for every path that begins with the prefix (query ignored), for every method.
    // Routes are tried in the order they were registered.
    void onPrefix(const QString &prefix, Handler handler);
    // A fixed answer for one path.
    void serve(const QString &path, const HttpResponse &response);
    // Files of a folder below an address prefix ("/files/" + relative path). Answers carry
    // Last-Modified (the file's time) and Content-Length; If-Modified-Since not older than the
    // file gives 304.
    void serveFolder(const QString &prefix, const QString &folder);

    void start(); // binds 127.0.0.1 on a free port; throws std::runtime_error when it cannot
    void stop();
    int port() const;
    QString url(const QString &path = QStringLiteral("/")) const; // "http(s)://127.0.0.1:<port>" + path

    QList<HttpRequest> requests() const;
    HttpRequest lastRequest() const; // an empty request when none came
    int requestCount() const;
    void clearRequests();

    // A port on 127.0.0.1 that nothing listens on (bound once, then released).
    static int unusedPort();
    // RFC 1123 date text of a UTC time given as seconds since 1970, as servers send it.
    static QByteArray httpDate(qint64 secondsSinceEpoch);

private:
    void installRoutes();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qbtest
