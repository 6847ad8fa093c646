// The messaging client against hostile and broken XMPP servers of the test's own on 127.0.0.1: each
// bound holds (stanza depth and size, what a read takes, the log-in's deadline, the pause before a
// re-login, the archive's writes), log-out never waits on what a server still sends, a stalled TLS
// handshake never holds the caller of Close or Write, and nothing but the log-in is routed before
// the server accepted it.
#include "core/Base64.h"
#include "platform/net/TlsSocket.h"
#include "publishing/JabberReader.h"
#include "publishing/QuillboxJabber.h"
#include "tests/support/HostileXmppServer.h"
#include "tests/support/PumpUntil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using qbtest::HostileXmppServer;
using qbtest::PumpUntil;
using Conn = HostileXmppServer::Conn;

// A client pointed at the server, which records the events the application sees.
struct Watched {
    explicit Watched(TqxJabberClient &c, const HostileXmppServer &server) : client(c)
    {
        client.Host = "localhost";
        client.ConnectHost = "127.0.0.1";
        client.Port = server.port();
        client.OnError = [this](int, const QString &condition, const QString &text) {
            errors << condition + ": " + text;
        };
        client.OnMessage = [this](const QString &body, const QString &, const QString &from, const QString &,
                                  const QString &, int) {
            ++messages;
            bodies << from + " " + body;
        };
        client.OnPresence = [this](const QString &from, const QString &, int) { presences << from; };
        client.OnRosterUpdate = [this](std::unique_ptr<TRoster>) { ++pushes; };
    }
    TqxJabberClient &client;
    QStringList errors, bodies, presences;
    int messages = 0, pushes = 0;
};

// --- 1: depth ---

TEST(HostileXmpp, DeepStanzaIsRefusedAndDeepTreesAreFreedFlat)
{
    // 300,000 elements deep, about 2 MB, each closed again: the stream ends with an error at the
    // depth limit, the program lives on.
    HostileXmppServer server([](Conn &c) {
        if (!HostileXmppServer::Login(c))
            return;
        QByteArray deep = "<message from='f@localhost'>" + QByteArray("<a>").repeated(300000) +
                          QByteArray("</a>").repeated(300000) + "</message>";
        c.send(deep);
        c.hold();
    });
    TqxJabberClient client;
    Watched w(client, server);
    client.Login("me", "pw");
    ASSERT_TRUE(PumpUntil([&] { return !w.errors.isEmpty(); }, 10000));
    EXPECT_TRUE(w.errors[0].startsWith("policy violation: ") && w.errors[0].contains("64 elements deep"))
        << w.errors[0].toStdString();
    EXPECT_TRUE(PumpUntil([&] { return !client.Connected(); }, 5000));
    EXPECT_EQ(w.messages, 0);
    client.Logout();

    // With the limit lifted, a deep tree is built, routed and freed; a tree of a million levels
    // is freed without a stack frame per level.
    TqxJabberClient local;
    local.MaxStanzaDepth = 1000000;
    local.MaxStanzaChars = 64 << 20;
    int delivered = 0;
    local.OnMessage = [&](const QString &body, const QString &, const QString &, const QString &, const QString &, int) {
        delivered += body == "deep" ? 1 : 0;
    };
    TReadResponse reader(&local);
    reader.Feed(QByteArray(HostileXmppServer::Header) + "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    reader.Feed("<message from='f@localhost'><body>deep</body>" + QByteArray("<a>").repeated(50000) +
                QByteArray("</a>").repeated(50000) + "</message>");
    EXPECT_EQ(delivered, 1);
    TXmppElement chain;
    TXmppElement *at = &chain;
    for (int i = 0; i < 1000000; ++i) {
        at->Children.emplace_back();
        at = &at->Children.back();
    }
    chain = TXmppElement();
    EXPECT_TRUE(chain.Children.empty());
}

// --- 2: size ---

TEST(HostileXmpp, UnfinishedStanzaBeyondTheLimitClosesTheStream)
{
    struct Case {
        const char *what;
        QByteArray start;
        char fill;
    } cases[] = {{"endless body", "<message from='f@localhost'><body>", 'x'},
                 {"endless attribute", "<message from='f@localhost' to='", 'y'},
                 {"endless blanks between stanzas", "<presence/>", ' '}};
    for (const Case &k : cases) {
        std::atomic<bool> clientClosed{false};
        HostileXmppServer server([&](Conn &c) {
            if (!HostileXmppServer::Login(c))
                return;
            if (!c.send(k.start))
                return;
            const QByteArray chunk(64 * 1024, k.fill);
            for (int i = 0; i < 256; ++i) // 16 MB at most
                if (!c.send(chunk)) {
                    clientClosed = true;
                    return;
                }
            c.hold();
        });
        TqxJabberClient client;
        client.MaxStanzaChars = 256 * 1024;
        Watched w(client, server);
        client.Login("me", "pw");
        ASSERT_TRUE(PumpUntil([&] { return !w.errors.isEmpty(); }, 15000)) << k.what;
        EXPECT_TRUE(w.errors[0].startsWith("policy violation: ")) << w.errors[0].toStdString();
        server.stop();
        EXPECT_TRUE(clientClosed) << k.what;
        EXPECT_LE(client.Counters.LargestStanza.load(), client.MaxStanzaChars + client.MaxReadBytes) << k.what;
        EXPECT_LE(client.Counters.LargestRead.load(), client.MaxReadBytes) << k.what;
        client.Logout();
    }
}

// --- 5: flood with the archive on ---

TEST(HostileXmpp, FloodIsBoundedAndLogoutDoesNotWaitForIt)
{
    QTemporaryDir dir;
    const QByteArray stanza = "<message from='f@localhost/r' to='me@localhost/quillbox' type='chat'><body>" +
                              StrToBase64("flood message").toLatin1() + "</body></message>";
    HostileXmppServer server([&](Conn &c) {
        if (!HostileXmppServer::Login(c))
            return;
        const QByteArray batch = stanza.repeated(500);
        for (int i = 0; i < 2000 && c.send(batch); ++i) {
        }
        c.hold();
    });
    const auto before = TQuillboxJabber::ArchiveCounters();
    TQuillboxJabber client;
    client.ArchiveEnabled = true;
    client.ArchiveFolder = dir.path();
    Watched w(client, server);
    client.Login("me", "pw");
    ASSERT_TRUE(PumpUntil([&] { return w.messages >= 5000; }, 30000)) << w.messages;
    const int atLogout = w.messages;
    client.Logout();
    // What was already handed over to the window at most; nothing of what the server still sends.
    EXPECT_LE(w.messages - atLogout, 100);
    EXPECT_LE(client.Counters.LargestRead.load(), client.MaxReadBytes);

    // Every message shown is archived, each written once: the archive grows by its new lines, not
    // by the whole file again for every message.
    const int shown = w.messages;
    const auto archived = client.LoadContactMessages("f@localhost", false);
    EXPECT_EQ(archived->Count(), shown);
    const auto after = TQuillboxJabber::ArchiveCounters();
    const qint64 fileSize = QFile(dir.filePath("f@localhost.xml")).size();
    EXPECT_LT(after.BytesWritten - before.BytesWritten, 2 * fileSize);
    EXPECT_LE(after.MostQueued, 2000);
    EXPECT_EQ(archived->GetItem(0)->Body, "flood message");
    EXPECT_GE(archived->GetItem(0)->Added, archived->GetItem(archived->Count() - 1)->Added);

    // A client freed in the middle of a flood (the program's exit) ends as well.
    {
        TQuillboxJabber leaving;
        leaving.ArchiveEnabled = true;
        leaving.ArchiveFolder = dir.path();
        Watched lw(leaving, server);
        leaving.Login("me", "pw");
        ASSERT_TRUE(PumpUntil([&] { return lw.messages >= 2000; }, 30000));
    }
}

// --- 6: a stalled TLS handshake ---

// The server offers STARTTLS, says proceed, and then says nothing more.
void stallAfterProceed(Conn &c, std::atomic<bool> &proceeded)
{
    if (!c.expect("version='1.0'>") ||
        !c.send(QByteArray(HostileXmppServer::Header) +
                "<stream:features><starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'><required/></starttls>"
                "</stream:features>") ||
        !c.expect("<starttls") || !c.send("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>"))
        return;
    proceeded = true;
    c.hold();
}

TEST(HostileXmpp, StalledHandshakeHoldsNeitherCloseNorWrite)
{
    std::atomic<bool> proceeded{false};
    HostileXmppServer server([&](Conn &c) { stallAfterProceed(c, proceeded); });

    // The socket itself: the handshake waits on its own thread; Write and Close from this one
    // return at once, and Close ends the handshake.
    {
        plat::TlsSocket socket;
        socket.Connect("127.0.0.1", server.port());
        socket.Write("<stream:stream version='1.0'>");
        const QByteArray features = socket.Read(5000);
        socket.Write("<starttls/>");
        ASSERT_TRUE(PumpUntil([&] { return proceeded.load(); }, 5000)) << features.constData();
        (void)socket.Read(2000);
        std::atomic<bool> handshakeEnded{false};
        std::thread handshake([&] {
            try {
                socket.StartTls("localhost", QString(), 60000);
            } catch (const plat::ESocketError &) {
            }
            handshakeEnded = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the handshake is waiting now
        QElapsedTimer took;
        took.start();
        EXPECT_THROW(socket.Write("<presence/>"), plat::ESocketError); // nothing in clear, no wait
        socket.Close();
        EXPECT_LT(took.elapsed(), 2000);
        handshake.join();
        EXPECT_TRUE(handshakeEnded);
        EXPECT_LT(took.elapsed(), 5000); // against a handshake deadline of 60 s
        EXPECT_FALSE(socket.IsTls());
    }

    // The client: Logout during the stalled handshake returns at once.
    proceeded = false;
    TqxJabberClient client;
    client.LoginTimeoutMs = 60000;
    Watched w(client, server);
    client.Login("me", "pw");
    ASSERT_TRUE(PumpUntil([&] { return proceeded.load(); }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QElapsedTimer took;
    took.start();
    client.Send("<presence/>");
    client.Logout();
    EXPECT_LT(took.elapsed(), 5000);

    // Left alone, the stalled handshake ends at the log-in's deadline with the reason.
    proceeded = false;
    TqxJabberClient waiting;
    waiting.LoginTimeoutMs = 1000;
    Watched ww(waiting, server);
    waiting.Login("me", "pw");
    ASSERT_TRUE(PumpUntil([&] { return !ww.errors.isEmpty(); }, 10000));
    EXPECT_TRUE(ww.errors[0].startsWith("tls failed: ") && ww.errors[0].contains("no answer")) << ww.errors[0].toStdString();
    EXPECT_TRUE(proceeded);
    waiting.Logout();
}

// --- 10: no STARTTLS offered; nothing routed before the log-in is accepted ---

TEST(HostileXmpp, ServerWithoutTlsIsRefusedWhenTheAccountAsksForIt)
{
    std::atomic<bool> authSeen{false};
    HostileXmppServer server([&](Conn &c) {
        if (!c.expect("version='1.0'>") ||
            !c.send(QByteArray(HostileXmppServer::Header) +
                    "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                    "<mechanism>CRAM-MD5</mechanism></mechanisms></stream:features>"))
            return;
        authSeen = c.expect("<auth", 1500);
        c.hold();
    });
    struct Case {
        const char *what;
        QString caFile;
        std::optional<bool> require;
    } cases[] = {{"a CA file set", "/nonexistent/ca.pem", std::nullopt}, {"asked for", "", true}};
    for (const Case &k : cases) {
        authSeen = false;
        TqxJabberClient client;
        client.CaFile = k.caFile;
        client.RequireTls = k.require;
        Watched w(client, server);
        client.Login("me", "pw");
        ASSERT_TRUE(PumpUntil([&] { return !w.errors.isEmpty(); }, 5000)) << k.what;
        EXPECT_TRUE(w.errors[0].startsWith("encryption required: ")) << w.errors[0].toStdString();
        EXPECT_TRUE(PumpUntil([&] { return !client.Connected(); }, 5000));
        client.Logout();
        EXPECT_FALSE(authSeen) << k.what;
    }
}

TEST(HostileXmpp, NothingIsRoutedBeforeTheLogInIsAccepted)
{
    QTemporaryDir dir;
    const QByteArray forged = "<message from='friend@localhost'><body>" + StrToBase64("forged").toLatin1() +
                              "</body></message><presence from='friend@localhost'/>"
                              "<iq type='set' id='p'><query xmlns='jabber:iq:roster'><item jid='evil@localhost'/>"
                              "</query></iq>";
    HostileXmppServer server([&](Conn &c) {
        if (!c.expect("version='1.0'>") ||
            !c.send(QByteArray(HostileXmppServer::Header) + forged +
                    "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                    "<mechanism>CRAM-MD5</mechanism></mechanisms></stream:features>") ||
            !c.expect("mechanism='CRAM-MD5'/>") ||
            !c.send(forged + "<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" +
                    QByteArray("<1@x>").toBase64() + "</challenge>" + forged) ||
            !c.expect("</response>") || !c.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>") ||
            !c.expect("version='1.0'>") ||
            !c.send(QByteArray(HostileXmppServer::Header) +
                    "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/></stream:features>") ||
            !c.expect("</bind></iq>") ||
            !c.send("<iq type='result' id='bind_1'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
                    "<jid>me@localhost/quillbox</jid></bind></iq><message from='friend@localhost'><body>" +
                    StrToBase64("real").toLatin1() + "</body></message>"))
            return;
        c.hold();
    });
    TQuillboxJabber client;
    client.ArchiveEnabled = true;
    client.ArchiveFolder = dir.path();
    Watched w(client, server);
    client.Login("me", "pw");
    ASSERT_TRUE(PumpUntil([&] { return w.messages > 0; }, 5000));
    EXPECT_EQ(w.bodies, QStringList{"friend@localhost real"});
    EXPECT_TRUE(w.presences.isEmpty());
    EXPECT_EQ(w.pushes, 0);
    EXPECT_EQ(client.LoadContactMessages("friend@localhost", false)->Count(), 1);
    EXPECT_FALSE(client.Encrypted()); // the window shows it so (the friends' tests)
    client.Logout();
}

// --- 7: the log-in's deadline and the pause before a re-login ---

TEST(HostileXmpp, UnansweredLogInEndsWithAnErrorAtItsDeadline)
{
    HostileXmppServer server([](Conn &c) { c.hold(); });
    TqxJabberClient client;
    client.LoginTimeoutMs = 300;
    Watched w(client, server);
    int disconnected = 0;
    client.OnDisconnected = [&] { ++disconnected; };
    client.Login("me", "pw");
    ASSERT_TRUE(PumpUntil([&] { return !w.errors.isEmpty(); }, 10000));
    EXPECT_TRUE(w.errors[0].startsWith("remote server timeout: ")) << w.errors[0].toStdString();
    EXPECT_TRUE(PumpUntil([&] { return !client.Connected(); }, 5000));
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(disconnected, 0); // reported once, not retried by itself
    client.Logout();
}

// A server whose queue of connections is full answers no new one: the client's connect waits.
// Logging out meanwhile does not wait for it.
TEST(HostileXmpp, LogoutWhileTheConnectionIsOpeningReturnsAtOnce)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        fillers.push_back(fd);
    }
    TqxJabberClient client;
    client.Host = "localhost";
    client.ConnectHost = "127.0.0.1";
    client.Port = ntohs(address.sin_port);
    client.LoginTimeoutMs = 60000;
    client.Login("me", "pw");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_FALSE(client.Connected()); // the reader waits in its connect
    QElapsedTimer took;
    took.start();
    client.Logout();
    EXPECT_LT(took.elapsed(), 2000); // against a connect that would wait 15 s
    for (int fd : fillers)
        ::close(fd);
    ::close(listener);
}

TEST(HostileXmpp, ReLogInAfterDroppedConnectionsBacksOff)
{
    HostileXmppServer server([](Conn &) {}); // every connection closed at once
    TqxJabberClient client;
    client.ReconnectDelayMs = 100;
    client.MaxReconnectDelayMs = 400;
    Watched w(client, server);
    // As the main window does: the lost connection is answered with a new log-in.
    client.OnDisconnected = [&] { client.Login("me", "pw"); };
    client.Login("me", "pw");
    PumpUntil([] { return false; }, 1500);
    client.OnDisconnected = nullptr;
    client.Logout();
    // 0, 0.1, 0.3, 0.7, 1.1, 1.5 s: a handful, not one per connection the loop could make.
    EXPECT_GE(server.accepted(), 3);
    EXPECT_LE(server.accepted(), 10);
    EXPECT_EQ(client.Counters.Connections.load(), server.accepted());
}

} // namespace
