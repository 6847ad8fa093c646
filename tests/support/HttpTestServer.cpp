/*
 * Wraps an httplib server so that tests can register answers by path and look afterwards at what
 * the client sent. Each request goes through one catch-all handler into Impl::dispatch(), which
 * copies it into an HttpRequest, records it, looks for a route, calls the route's handler and
 * turns the HttpResponse into httplib's form. Handlers run on the server's threads; the mutex
 * guards the recorded requests but not the routes, so routes must be registered before start().
 * stop() ends pending delays and joins the listening thread, and the destructor calls it too.
 */
#include "tests/support/HttpTestServer.h"

#include "tests/support/PeerProcess.h"

#include <httplib.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace qbtest {

// Returns the first header of that name, ignoring case. A missing header and an empty one both
// give an empty string; hasHeader() tells them apart.
QString HttpRequest::header(const QString &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QString();
}

bool HttpRequest::hasHeader(const QString &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

HttpResponse HttpResponse::ok(const QByteArray &body, const QByteArray &contentType)
{
    HttpResponse r;
    r.body = body;
    r.contentType = contentType;
    return r;
}

HttpResponse HttpResponse::withStatus(int code, const QByteArray &body)
{
    HttpResponse r;
    r.status = code;
    r.body = body;
    return r;
}

HttpResponse HttpResponse::redirect(const QString &location, int code)
{
    HttpResponse r;
    r.status = code;
    r.headers.append({"Location", location.toUtf8()});
    return r;
}

namespace {

// The multipart parser of the server would swallow the body of a multipart request before the
// handler saw it: its content type is hidden until the body is read, so that tests see the bytes.
const char *const kHiddenContentType = "X-Test-Hidden-Content-Type";

// Routes are tried in the order of registration and the first match wins, so a special path must
// be registered before a prefix that covers it.
struct Route {
    QString method; // empty: every method
    QString path;
    bool prefix; // path is a prefix of the addresses served
    HttpTestServer::Handler handler;
};

// Goes by the last suffix alone, in any case: "feed.XML" is application/xml, while "a.tar.gz"
// falls through to the general binary type.
QByteArray contentTypeOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xml") || suffix == QLatin1String("rss") || suffix == QLatin1String("opml")
        || suffix == QLatin1String("xsl"))
        return "application/xml";
    if (suffix == QLatin1String("atom"))
        return "application/atom+xml";
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return "text/html";
    if (suffix == QLatin1String("txt"))
        return "text/plain";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("gif"))
        return "image/gif";
    return "application/octet-stream";
}

} // namespace

struct HttpTestServer::Impl {
    std::unique_ptr<httplib::Server> server;
    bool tls = false;
    std::thread thread;
    int port = 0;
    // Set by stop() so that sleepFor() returns early; it is atomic because the threads serving
    // requests read it.
    std::atomic<bool> stopping{false};
    // Set by the listening thread when its loop returns, which lets start() notice a failed listen
    // instead of waiting forever.
    std::atomic<bool> listenEnded{false};
    std::vector<Route> routes;
    mutable std::mutex mutex;
    QList<HttpRequest> requests;

    void dispatch(const httplib::Request &req, httplib::Response &res);
    // Sleeps in slices of 10 ms, so a long delay of an answer holds up stop() only briefly.
    void sleepFor(int ms) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!stopping.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
};

void HttpTestServer::Impl::dispatch(const httplib::Request &req, httplib::Response &res)
{
    HttpRequest request;
    request.method = QString::fromStdString(req.method);
    // The target is split as sent, without percent-decoding: "/a%20b?x=1" gives the path "/a%20b"
    // and the query "x=1". Routes are compared with this raw path.
    const QString target = QString::fromStdString(req.target);
    const int q = target.indexOf(QLatin1Char('?'));
    request.path = q < 0 ? target : target.left(q);
    request.query = q < 0 ? QString() : target.mid(q + 1);
    // Undoes what the pre-routing handler did: the helper header is left out and its value goes
    // back into Content-Type, so the recorded request shows the type the client sent.
    const std::string hidden = req.get_header_value(kHiddenContentType);
    for (const auto &h : req.headers) {
        if (h.first == kHiddenContentType)
            continue;
        const bool restore = !hidden.empty() && h.first == "Content-Type";
        request.headers.append({QString::fromStdString(h.first), QString::fromStdString(restore ? hidden : h.second)});
    }
    request.body = QByteArray::fromStdString(req.body);
    {
        // Recorded before the route is looked up and before any delay, so unanswered paths and
        // requests still waiting are counted as well. The lock ends with this block, which lets a
        // handler call requests() without a deadlock.
        std::lock_guard<std::mutex> lock(mutex);
        requests.append(request);
    }

    const Route *found = nullptr;
    for (const Route &r : routes) {
        // A route with the right path but another method does not end the search, so GET and POST
        // can have separate handlers on one path. If no route fits the method either, the answer
        // is 404.
        if (r.prefix ? !request.path.startsWith(r.path) : r.path != request.path)
            continue;
        // a HEAD is served by the GET handler of the path, as servers do
        if (r.method.isEmpty() || r.method == request.method
            || (request.method == QLatin1String("HEAD") && r.method == QLatin1String("GET"))) {
            found = &r;
            break;
        }
    }
    HttpResponse answer = found ? found->handler(request) : HttpResponse::withStatus(404, "Not Found");
    if (answer.delayMs > 0)
        sleepFor(answer.delayMs);

    res.status = answer.status;
    bool hasDate = false;
    for (const auto &h : answer.headers) {
        res.headers.emplace(h.first.toStdString(), h.second.toStdString());
        hasDate = hasDate || h.first.compare("Date", Qt::CaseInsensitive) == 0;
    }
    if (!hasDate) // as every real server does
        res.headers.emplace("Date", httpDate(QDateTime::currentSecsSinceEpoch()).toStdString());
    if (answer.dropConnection) {
        // Content-Length promises the whole body; the provider gives up half way, which closes
        // the connection under the client's feet.
        auto body = std::make_shared<std::string>(answer.body.toStdString());
        // The promised length is one more than the body, so the answer falls short even for tiny
        // bodies. With 10 bytes it promises 11, sends 6 and fails on the next call; with 1 byte it
        // promises 2 and sends 1; with none it promises 1 and fails at once.
        res.set_content_provider(body->size() + 1, answer.contentType.toStdString(),
                                 [body](size_t offset, size_t, httplib::DataSink &sink) {
                                     if (offset == 0 && !body->empty())
                                         sink.write(body->data(), body->size() / 2 + 1);
                                     return offset == 0 && !body->empty();
                                 });
    } else if (answer.chunked) {
        // httplib calls the provider after dispatch() has returned, when answer is gone; the
        // shared pointer keeps the bytes alive until then.
        auto body = std::make_shared<std::string>(answer.body.toStdString());
        res.set_chunked_content_provider(answer.contentType.toStdString(),
                                         [body](size_t offset, httplib::DataSink &sink) {
                                             // The first call sends the whole body, the next finds
                                             // offset at its end and closes the chunk sequence. An
                                             // empty body goes straight to done().
                                             if (offset < body->size())
                                                 sink.write(body->data() + offset, body->size() - offset);
                                             else
                                                 sink.done();
                                             return true;
                                         });
    } else if (!answer.body.isEmpty()) {
        res.set_content(answer.body.toStdString(), answer.contentType.toStdString());
    }
}

HttpTestServer::HttpTestServer() : d(std::make_unique<Impl>())
{
    d->server = std::make_unique<httplib::Server>();
    installRoutes();
}

HttpTestServer::HttpTestServer(const QString &certFile, const QString &keyFile) : d(std::make_unique<Impl>())
{
    auto server = std::make_unique<httplib::SSLServer>(certFile.toLocal8Bit().constData(),
                                                       keyFile.toLocal8Bit().constData());
    // Without this check a bad certificate or key would only show up later, when the server is
    // started.
    if (!server->is_valid())
        throw std::runtime_error("the test HTTPS server could not load its certificate");
    d->server = std::move(server);
    d->tls = true;
    installRoutes();
}

void HttpTestServer::installRoutes()
{
    // Runs after the headers are read but before the body is. Returning Unhandled lets httplib go
    // on with its normal routing.
    d->server->set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
        const std::string type = req.get_header_value("Content-Type");
        // rfind() with position 0 tests only the beginning of the string, so the boundary
        // parameter after the type does not matter.
        if (type.rfind("multipart/form-data", 0) == 0) {
            auto &headers = const_cast<httplib::Headers &>(req.headers); // the server's own request object
            headers.erase("Content-Type");
            headers.emplace("Content-Type", "application/octet-stream");
            headers.emplace(kHiddenContentType, type);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto handler = [this](const httplib::Request &req, httplib::Response &res) { d->dispatch(req, res); };
    // httplib passes HEAD requests to the GET handlers, so HEAD needs no line of its own.
    d->server->Get(".*", handler);
    d->server->Post(".*", handler);
    d->server->Put(".*", handler);
    d->server->Delete(".*", handler);
    d->server->Patch(".*", handler);
    d->server->Options(".*", handler);
}

HttpTestServer::~HttpTestServer()
{
    stop();
}

void HttpTestServer::on(const QString &path, Handler handler)
{
    // An empty method makes the route answer every method.
    d->routes.push_back({QString(), path, false, std::move(handler)});
}

void HttpTestServer::on(const QString &method, const QString &path, Handler handler)
{
    d->routes.push_back({method.toUpper(), path, false, std::move(handler)});
}

void HttpTestServer::onPrefix(const QString &prefix, Handler handler)
{
    d->routes.push_back({QString(), prefix, true, std::move(handler)});
}

void HttpTestServer::serve(const QString &path, const HttpResponse &response)
{
    // The lambda holds its own copy of the response, so every request gets the same answer
    // whatever the caller does with the original.
    on(path, [response](const HttpRequest &) { return response; });
}

void HttpTestServer::serveFolder(const QString &prefix, const QString &folder)
{
    const QString root = QDir(folder).absolutePath();
    auto handler = [prefix, root](const HttpRequest &req) {
        // Decoding happens here because req.path is still raw: with the prefix "/files/",
        // "/files/a%20b.xml" becomes "a b.xml".
        const QString relative = QUrl::fromPercentEncoding(req.path.mid(prefix.size()).toUtf8());
        const QString path = QDir::cleanPath(root + QLatin1Char('/') + relative);
        QFile file(path);
        // cleanPath() has already resolved any "..", so a path that leads out of the folder no
        // longer begins with root. The slash in the comparison matters: without it the root
        // "/tmp/site" would also match "/tmp/site2/x". The file is opened anew for each request,
        // so changes on disk are seen at once.
        if (!path.startsWith(root + QLatin1Char('/')) || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return HttpResponse::withStatus(404, "Not Found");
        const qint64 modified = QFileInfo(path).lastModified().toSecsSinceEpoch();
        const QString since = req.header(QStringLiteral("If-Modified-Since"));
        if (!since.isEmpty()) {
            // The first 25 characters are the date without its zone: "Mon, 15 Jan 2007 10:30:00
            // GMT" loses " GMT". A date that cannot be parsed is ignored and the whole file is
            // sent.
            QDateTime sinceTime = QLocale::c().toDateTime(since.left(25), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
            if (sinceTime.isValid()) {
                // Keeps the clock time and declares it UTC; read as local time it would be off by
                // the machine's zone.
                sinceTime.setTimeSpec(Qt::UTC);
                // Both sides are whole seconds, as HTTP dates carry no fractions. A client that
                // returns the Last-Modified value it was given therefore gets 304.
                if (modified <= sinceTime.toSecsSinceEpoch())
                    return HttpResponse::withStatus(304);
            }
        }
        return HttpResponse::ok(file.readAll(), contentTypeOf(path)).withHeader("Last-Modified", httpDate(modified));
    };
    d->routes.push_back({QStringLiteral("GET"), prefix, true, handler});
}

void HttpTestServer::start()
{
    // Binding happens on the calling thread, so a failure is thrown to the caller, and port() and
    // url() are valid when start() returns.
    d->port = d->server->bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        throw std::runtime_error("the test HTTP server could not bind 127.0.0.1");
    d->stopping.store(false);
    d->listenEnded.store(false);
    d->thread = std::thread([this] {
        d->server->listen_after_bind();
        d->listenEnded.store(true);
    });
    // stop() is lost on a server whose accept loop has not begun yet
    while (!d->server->is_running() && !d->listenEnded.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (d->listenEnded.load()) {
        // Joined before throwing, so the thread is no longer joinable and the later stop() from
        // the destructor has nothing to do.
        d->thread.join();
        throw std::runtime_error("the test HTTP server could not listen");
    }
}

void HttpTestServer::stop()
{
    // Covers a server that was never started and a second call, such as the destructor's after an
    // explicit stop().
    if (!d->thread.joinable())
        return;
    // Must come before the join, which would otherwise wait until the delayed answers have run
    // their full time.
    d->stopping.store(true);
    d->server->stop();
    d->thread.join();
}

int HttpTestServer::port() const
{
    return d->port;
}

QString HttpTestServer::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(d->tls ? "https" : "http").arg(d->port).arg(path);
}

QList<HttpRequest> HttpTestServer::requests() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->requests;
}

HttpRequest HttpTestServer::lastRequest() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Gives an empty HttpRequest when nothing has been recorded yet.
    return d->requests.isEmpty() ? HttpRequest() : d->requests.last();
}

int HttpTestServer::requestCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return int(d->requests.size());
}

void HttpTestServer::clearRequests()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->requests.clear();
}

int HttpTestServer::unusedPort()
{
    return FreePort();
}

QByteArray HttpTestServer::httpDate(qint64 secondsSinceEpoch)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC);
    // The C locale keeps day and month names English on every machine. " GMT" is added afterwards
    // because the formatter would read its M as a month. For 0 the result is "Thu, 01 Jan 1970
    // 00:00:00 GMT".
    return QLocale::c().toString(t, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + " GMT";
}

} // namespace qbtest
