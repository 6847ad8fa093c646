// The HTTP client against the in-process server on 127.0.0.1.
#include "platform/net/HttpClient.h"
#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <chrono>
#include <random>
#include <thread>

using plat::HttpClient;
using qbtest::HttpRequest;
using qbtest::HttpResponse;
using qbtest::HttpTestServer;

namespace {

// Each test gets its own server and client. The tests set up their routes first and then call
// start. The client is declared last and destroyed first, so its connections are gone before the
// server is.
class HttpClientTest : public ::testing::Test {
protected:
    HttpTestServer server;
    HttpClient http;
};

TEST_F(HttpClientTest, ConditionalHeadSendsHeadersAndReadsTheAnswerHeaders)
{
    // Compares the date as text, so the 304 comes only if the client sends the header exactly as
    // it was set.
    server.on("/feed.xml", [](const HttpRequest &req) {
        if (req.header("If-Modified-Since") == "Sat, 01 Jan 2005 10:00:00 GMT")
            return HttpResponse::withStatus(304);
        return HttpResponse::ok("<rss/>", "application/rss+xml")
            .withHeader("Last-Modified", "Fri, 31 Dec 2004 10:00:00 GMT")
            .withHeader("WWW-Authenticate", "Basic realm=a")
            .withHeader("WWW-Authenticate", "Digest realm=b");
    });
    server.start();
    http.setUserAgent("Quillbox 0.99");

    // First read: no If-Modified-Since at all.
    http.Head(server.url("/feed.xml"));
    EXPECT_EQ(http.responseCode(), 200);
    HttpRequest sent = server.lastRequest();
    EXPECT_EQ(sent.method, "HEAD");
    EXPECT_EQ(sent.header("User-Agent"), "Quillbox 0.99");
    EXPECT_FALSE(sent.hasHeader("If-Modified-Since"));
    EXPECT_EQ(http.lastModified(), "Fri, 31 Dec 2004 10:00:00 GMT");
    // The length of "<rss/>": a HEAD answer has no body, but the size it announces must still be
    // readable.
    EXPECT_EQ(http.contentLength(), 6);
    EXPECT_EQ(http.contentType(), "application/rss+xml");
    EXPECT_FALSE(http.date().isEmpty());
    // Looked up in lower case on purpose, as header names ignore case. Both values must be kept,
    // in the order they were sent.
    EXPECT_EQ(http.responseHeaderValues("www-authenticate"),
              QStringList({"Basic realm=a", "Digest realm=b"}));
    EXPECT_EQ(http.responseText(), "HTTP/1.1 200 OK");

    // Conditional read: the text goes out unchanged and 304 is an answer, not an error.
    http.setRequestHeader("If-Modified-Since", "Sat, 01 Jan 2005 10:00:00 GMT");
    EXPECT_NO_THROW(http.Head(server.url("/feed.xml")));
    EXPECT_EQ(http.responseCode(), 304);
    EXPECT_EQ(server.lastRequest().header("If-Modified-Since"), "Sat, 01 Jan 2005 10:00:00 GMT");
    // The 304 carries no such header, so the value of the first answer must not linger.
    EXPECT_FALSE(http.hasResponseHeader("Last-Modified"));
    // Request headers stay set from one call to the next, so this Get is conditional too and comes
    // back empty, without an error.
    EXPECT_EQ(http.Get(server.url("/feed.xml")), QByteArray());
    EXPECT_EQ(http.responseCode(), 304);
}

TEST_F(HttpClientTest, AnswerWithoutContentLengthReportsMinusOne)
{
    HttpResponse chunked = HttpResponse::ok("<html>page</html>", "text/html");
    // A chunked answer doesn't announce its size. The client reports -1, which can't be mistaken
    // for an empty body of length 0.
    chunked.chunked = true;
    server.serve("/page", chunked);
    server.start();
    EXPECT_EQ(http.Get(server.url("/page")), "<html>page</html>");
    EXPECT_EQ(http.contentLength(), -1);
}

TEST_F(HttpClientTest, FolderOfFixturesAnswers304WhenNotModified)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("a.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<a/>");
    // Closing writes the buffered text out, so the server finds the whole file.
    f.close();
    server.serveFolder("/files/", dir.path());
    server.start();

    EXPECT_EQ(http.Get(server.url("/files/a.xml")), "<a/>");
    // The server's own date goes back to it unchanged, the way a feed reader asks whether anything
    // is new.
    const QString stamp = http.lastModified();
    ASSERT_FALSE(stamp.isEmpty());
    http.setRequestHeader("If-Modified-Since", stamp);
    http.Get(server.url("/files/a.xml"));
    EXPECT_EQ(http.responseCode(), 304);
}

TEST_F(HttpClientTest, RedirectsAreFollowedOrReturned)
{
    server.serve("/old", HttpResponse::redirect("/new", 301));
    server.serve("/new", HttpResponse::ok("moved here"));
    server.start();

    EXPECT_EQ(http.Get(server.url("/old")), "moved here");
    EXPECT_EQ(http.responseCode(), 200);
    // After a redirect the client reports the address that finally answered, not the one asked
    // for.
    EXPECT_EQ(http.url(), server.url("/new"));
    EXPECT_EQ(http.requestUri(), "/new");

    // With redirects off, the 301 is handed over as an ordinary answer: nothing is raised, and the
    // location is given as sent, not made absolute.
    http.setHandleRedirects(false);
    EXPECT_EQ(http.Get(server.url("/old")), QByteArray());
    EXPECT_EQ(http.responseCode(), 301);
    EXPECT_EQ(http.location(), "/new");
}

TEST_F(HttpClientTest, RedirectFailures)
{
    // The first address leads back to itself and must run into the redirect limit. The next two
    // leave HTTP and must be refused for their scheme.
    server.serve("/loop", HttpResponse::redirect("/loop"));
    server.serve("/to-file", HttpResponse::redirect("file:///etc/passwd"));
    server.serve("/to-ftp", HttpResponse::redirect("ftp://127.0.0.1/x"));
    server.serve("/a", HttpResponse::redirect("/b"));
    server.serve("/b", HttpResponse::redirect("/c"));
    server.serve("/c", HttpResponse::ok("end"));
    server.start();

    for (const char *path : {"/loop", "/to-file", "/to-ftp"}) {
        SCOPED_TRACE(path);
        try {
            http.Get(server.url(path));
            FAIL() << "no error";
        } catch (const plat::EHttpRedirectError &e) {
            // The error carries the status of the redirect that couldn't be followed.
            EXPECT_EQ(e.ErrorCode, 302);
        }
    }
    // Going from /a by way of /b to /c takes two redirects: a limit of 1 is one short, and a limit
    // of 2 is just enough.
    http.setMaxRedirects(1);
    EXPECT_THROW(http.Get(server.url("/a")), plat::EHttpRedirectError);
    http.setMaxRedirects(2);
    EXPECT_EQ(http.Get(server.url("/a")), "end");
}

TEST_F(HttpClientTest, ErrorStatusesRaiseWithStatusAndText)
{
    server.serve("/missing", HttpResponse::withStatus(404, "no such page"));
    server.serve("/broken", HttpResponse::withStatus(500, "server trouble"));
    server.serve("/denied", HttpResponse::withStatus(401, "").withHeader("WWW-Authenticate", "Digest realm=x"));
    server.start();

    struct Case {
        const char *path;
        int code;
        const char *body;
    } cases[] = {{"/missing", 404, "no such page"}, {"/broken", 500, "server trouble"}, {"/denied", 401, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        try {
            http.Get(server.url(c.path), &sink);
            // FAIL leaves the test at once, so the checks below run only after an error was
            // raised.
            FAIL() << "no error";
        } catch (const plat::EHttpProtocolError &e) {
            EXPECT_EQ(e.ErrorCode, c.code);
            // The body of the error answer travels in the exception, while the message starts with
            // the status line. An empty body gives an empty text.
            EXPECT_EQ(e.ErrorMessage, c.body);
            EXPECT_TRUE(e.Message.startsWith(QString("HTTP/1.1 %1").arg(c.code))) << e.Message.toStdString();
        }
        EXPECT_EQ(http.responseCode(), c.code); // still readable after the raise
        EXPECT_TRUE(sink.data().isEmpty());     // an error text never lands in the caller's stream
    }
    // The loop ended with the 401, so this is that answer's header, still readable after the
    // raise.
    EXPECT_EQ(http.responseHeader("WWW-Authenticate"), "Digest realm=x");
    EXPECT_THROW(http.Head(server.url("/missing")), plat::EHttpProtocolError);
}

TEST_F(HttpClientTest, ClosedPortRaisesSocketError)
{
    const int port = HttpTestServer::unusedPort();
    try {
        http.Get(QString("http://127.0.0.1:%1/").arg(port));
        // The protocol error is caught first, so that a wrong kind of error is named in the
        // failure. That kind is for answers with an error status, and here there is no answer.
        FAIL() << "no error";
    } catch (const plat::EHttpProtocolError &) {
        FAIL() << "a protocol error for a closed port";
    } catch (const plat::EHttpSocketError &e) {
        EXPECT_FALSE(e.Message.isEmpty());
    }
    // With no status line received the code is 0, and not a leftover from an earlier request.
    EXPECT_EQ(http.responseCode(), 0);
}

TEST_F(HttpClientTest, SilentServerRaisesTimeout)
{
    HttpResponse slow = HttpResponse::ok("late");
    // The answer is held back for 4000 ms, far longer than the 300 ms read timeout, so the request
    // can't finish first.
    slow.delayMs = 4000;
    server.serve("/slow", slow);
    server.start();
    http.setReadTimeout(300);
    EXPECT_THROW(http.Get(server.url("/slow")), plat::EHttpTimeout);
}

TEST_F(HttpClientTest, AbortFromAnotherThreadStopsTheRequest)
{
    HttpResponse slow = HttpResponse::ok("late");
    slow.delayMs = 4000;
    server.serve("/slow", slow);
    server.serve("/quick", HttpResponse::ok("now"));
    server.start();
    // At 200 ms the request is waiting inside the server's delay of 4000 ms, so the abort reaches
    // a transfer in progress.
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        http.abort();
    });
    EXPECT_THROW(http.Get(server.url("/slow")), plat::EHttpAborted);
    stopper.join();
    // Stays stopped until cleared.
    EXPECT_THROW(http.Get(server.url("/slow")), plat::EHttpAborted);
    // Until this call each new request fails at once with the same error; afterwards the same
    // client works again.
    http.clearAbort();
    EXPECT_EQ(http.Get(server.url("/quick")), "now");
}

TEST_F(HttpClientTest, BasicAuthenticationHeader)
{
    server.serve("/private", HttpResponse::ok("secret"));
    server.start();
    // The password holds a colon on purpose: the receiver splits at the first one, so the rest
    // must go out untouched.
    http.setBasicAuth("user", "pa:ss");
    http.Get(server.url("/private"));
    EXPECT_EQ(server.lastRequest().header("Authorization"), "Basic " + QByteArray("user:pa:ss").toBase64());
    http.clearBasicAuth();
    http.Get(server.url("/private"));
    EXPECT_FALSE(server.lastRequest().hasHeader("Authorization"));
}

TEST_F(HttpClientTest, BodiesMethodsAndCustomHeaders)
{
    // Echoes method and body, so one comparison shows both what was sent and what came back. The
    // status stays 200, so the Location header is only information and must not be followed.
    server.on("/entry", [](const HttpRequest &req) {
        return HttpResponse::ok(req.method.toUtf8() + ":" + req.body)
            .withHeader("Location", "http://127.0.0.1/entry/7");
    });
    server.start();
    http.setRequestHeader("Title", "My picture");
    // With no basic login set, a ready-made Authorization header passes through as it is.
    http.setRequestHeader("Authorization", "Digest username=\"u\"");
    http.setRequestHeader("Accept", "text/xml");

    const QByteArray entry = "<entry>\r\nline one\nline two</entry>";
    EXPECT_EQ(http.Post(server.url("/entry"), entry, "application/x-www-form-urlencoded"), "POST:" + entry);
    HttpRequest sent = server.lastRequest();
    EXPECT_EQ(sent.body, entry);
    EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.header("Title"), "My picture");
    EXPECT_EQ(sent.header("Authorization"), "Digest username=\"u\"");
    EXPECT_EQ(sent.header("Accept"), "text/xml");
    EXPECT_EQ(http.location(), "http://127.0.0.1/entry/7");

    // The length is given because the first byte is zero and would otherwise end the string at
    // once. The body must come through byte for byte.
    const QByteArray binary("\x00\x01\xff", 3);
    EXPECT_EQ(http.Put(server.url("/entry"), binary, "image/png"), "PUT:" + binary);
    EXPECT_EQ(server.lastRequest().body, binary);
    EXPECT_EQ(server.lastRequest().header("Content-Type"), "image/png");

    EXPECT_EQ(http.Delete(server.url("/entry")), "DELETE:");
    EXPECT_EQ(server.lastRequest().method, "DELETE");

    // One client, many requests: each goes out with its own method and body only.
    // An empty value removes a header.
    http.setRequestHeader("title", "");
    EXPECT_EQ(http.Get(server.url("/entry")), "GET:");
    EXPECT_FALSE(server.lastRequest().hasHeader("Title"));
    EXPECT_EQ(server.lastRequest().header("Accept"), "text/xml");
    http.Post(server.url("/entry"), "x=1", "application/x-www-form-urlencoded");
    // Follows a POST on the same client to show that neither its method nor its body carries over.
    http.Head(server.url("/entry"));
    EXPECT_EQ(server.lastRequest().method, "HEAD");
    EXPECT_TRUE(server.lastRequest().body.isEmpty());
    // No content type is given here, and the Get after it must not send one left from the earlier
    // uploads.
    http.Put(server.url("/entry"), "p");
    EXPECT_EQ(http.Get(server.url("/entry")), "GET:");
    EXPECT_FALSE(server.lastRequest().hasHeader("Content-Type"));
    http.setRequestHeader("Accept", "");
    http.Post(server.url("/entry"), "media", "image/png");
    EXPECT_FALSE(server.lastRequest().hasHeader("Accept"));
    HttpClient fresh;
    fresh.Get(server.url("/entry"));
    EXPECT_EQ(server.lastRequest().header("Accept"), "text/html, */*");
}

TEST_F(HttpClientTest, CookiesAreKeptPerClient)
{
    server.serve("/login", HttpResponse::ok("in").withHeader("Set-Cookie", "session=abc; Path=/"));
    server.on("/page", [](const HttpRequest &req) { return HttpResponse::ok(req.header("Cookie").toUtf8()); });
    server.start();

    http.Get(server.url("/login"));
    EXPECT_EQ(http.Get(server.url("/page")), "session=abc");
    // A second client starts without cookies: the login belongs to the client that made it and
    // isn't shared.
    HttpClient other;
    EXPECT_EQ(other.Get(server.url("/page")), "");
    http.clearCookies();
    EXPECT_EQ(http.Get(server.url("/page")), "");
    // Closing the kept connections leaves a working client, without the cookies.
    http.Get(server.url("/login"));
    // Also drops the cookies, so a caller who wants to stay logged in has to log in again.
    http.closeConnections();
    EXPECT_EQ(http.Get(server.url("/page")), "");
    EXPECT_EQ(http.responseCode(), 200);
}

TEST_F(HttpClientTest, ProxySettingsRouteTheRequest)
{
    // The test server plays the proxy: it receives the absolute address and the proxy login.
    server.on("http://feeds.example.invalid/rss", [](const HttpRequest &) { return HttpResponse::ok("proxied"); });
    server.start();
    // Names under .invalid never resolve, so the answer can only have come by way of the proxy.
    http.setProxy("127.0.0.1", server.port(), "puser", "ppass");
    EXPECT_EQ(http.Get("http://feeds.example.invalid/rss"), "proxied");
    const HttpRequest sent = server.lastRequest();
    EXPECT_EQ(sent.header("Proxy-Authorization"), "Basic " + QByteArray("puser:ppass").toBase64());
    // Host names the site asked for, not the proxy that the connection goes to.
    EXPECT_EQ(sent.header("Host"), "feeds.example.invalid");
}

TEST_F(HttpClientTest, BodyToStreamAndProgress)
{
    const QByteArray big(300000, 'x');
    server.serve("/big", HttpResponse::ok(big, "application/octet-stream"));
    server.start();
    qint64 lastDone = 0;
    // Notes only download progress, as the same callback also reports uploads. The last call must
    // give the full 300000 bytes.
    http.OnProgress = [&](qint64 done, qint64, bool upload) {
        if (!upload)
            lastDone = done;
    };
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    http.Get(server.url("/big"), &out);
    EXPECT_EQ(out.data(), big);
    EXPECT_EQ(lastDone, big.size());
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAddressesAreAccepted)
{
    // The server runs only so that its request count can prove that none of these addresses led to
    // a request.
    server.start();
    for (const char *address : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "not an address"}) {
        SCOPED_TRACE(address);
        EXPECT_THROW(http.Get(address), plat::EHttpError);
    }
    EXPECT_EQ(server.requestCount(), 0);
}

// The address a request sends is QUrl's encoded form of the trimmed text, whether or not the text
// takes the shortcut for plain addresses: random addresses from pieces near the shortcut's edges
// (hosts, numbers, ports, characters to be encoded), each against QUrl itself.
TEST(HttpAddress, EncodedAsQUrlEncodesIt)
{
    // Valid and broken parts are mixed on purpose. For example, "http:/" with a host makes the
    // host part of the path, and such an address must encode to nothing.
    const QStringList schemes = {"http://", "https://", "HTTP://", "ftp://", "http:/", ""};
    const QStringList hosts = {"127.0.0.1", "example.com", "Example.com", "a-b.c", "-a.b", "a..b", "127.1",
                               "0127.0.0.1", "256.1.1.1", "1.2.3", "xn--bcher-kva.de", "b\u00fccher.de", "h_st",
                               "", "[::1]", "a.b.", "10.0.0.255", "localhost"};
    const QStringList ports = {"", ":80", ":080", ":65535", ":65536", ":", ":8a"};
    const QStringList pieces = {"/", "feed", "/feed/1.xml", "?a=b", "&c", "=", "~", "_", "-", ".", "..", "%41",
                                "%7e", " ", "#frag", "\u00e9", "+", "!", "'", "(", "*", ",", ";", ":", "@", "$", "[",
                                "|", "\\", "^", "`", "{", "\"", "<", "A", "Z", "9", "//"};
    // A fixed seed repeats the same sequence, so a failure can be reproduced.
    std::mt19937 random(17);
    auto pick = [&](const QStringList &list) {
        // Both bounds are included, hence the size minus one.
        return list[std::uniform_int_distribution<int>(0, int(list.size()) - 1)(random)];
    };
    for (int round = 0; round < 20000; ++round) {
        QString url = pick(schemes) + pick(hosts) + pick(ports);
        for (int n = std::uniform_int_distribution<int>(0, 5)(random); n > 0; --n)
            url += pick(pieces);
        // One address in fifty gets blanks around it, to check that they are trimmed before
        // encoding.
        if (round % 50 == 0)
            url = QStringLiteral("  ") + url + QStringLiteral(" ");
        const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
        const QString scheme = parsed.scheme().toLower();
        const bool valid = parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                           && !parsed.host().isEmpty();
        ASSERT_EQ(plat::EncodedHttpAddress(url), valid ? parsed.toEncoded() : QByteArray()) << url.toStdString();
    }
}

// A self-signed certificate for 127.0.0.1, written as PEM files.
void writeSelfSignedCertificate(const QString &certPath, const QString &keyPath)
{
    EVP_PKEY *key = EVP_RSA_gen(2048);
    X509 *cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from now for 3600 seconds, so an expired date can't be what the client objects to.
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    // This name belongs to the certificate and must not be freed separately.
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    // Using the subject as the issuer makes it self-signed. The signature covers all the fields,
    // so signing has to come after the last one is set.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    FILE *f = fopen(certPath.toLocal8Bit().constData(), "wb");
    PEM_write_X509(f, cert);
    fclose(f);
    f = fopen(keyPath.toLocal8Bit().constData(), "wb");
    // No cipher and no passphrase, so the server can load the key without asking.
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
}

TEST(HttpClientTls, UntrustedCertificateIsRefused)
{
    QTemporaryDir dir;
    writeSelfSignedCertificate(dir.filePath("cert.pem"), dir.filePath("key.pem"));
    HttpTestServer server(dir.filePath("cert.pem"), dir.filePath("key.pem"));
    server.serve("/", HttpResponse::ok("hello"));
    server.start();
    // Nothing tells this client to trust the certificate. The handshake must fail with the TLS
    // error, and the page must not be returned.
    HttpClient http;
    EXPECT_TRUE(server.url().startsWith("https://"));
    EXPECT_THROW(http.Get(server.url()), plat::EHttpTlsError);
}

} // namespace
