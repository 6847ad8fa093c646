// The POP3 and FTP clients against servers that lie, drip or flood: scripted servers on 127.0.0.1
// that answer line by line. What is checked: no password after a refused STLS, and every exchange
// ends by its deadline, its low-speed limit or its size cap with a clear error.
#include "platform/net/FtpClient.h"
#include "platform/net/Pop3Client.h"
#include "tests/support/LineServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using qbtest::LineServer;

namespace {

// ---- POP3 ----

// A POP3 server that offers STLS (or not) and refuses it, then accepts any login and holds one
// message whose RETR the test scripts.
struct Pop3Script {
    // Changes only the capability list; an STLS command is refused whatever this says.
    bool offerStls = true;
    // A complete answer by default: status line, one header, an empty line, the body and the lone
    // dot that ends a multi-line POP3 reply.
    std::function<void(LineServer::Session &)> retr = [](LineServer::Session &s) { s.send("+OK\r\nSubject: x\r\n\r\nbody\r\n.\r\n"); };
};

// The handler keeps its own copy of the script, so the caller may change or drop the original.
// Since any user name and password are accepted, a login sent by mistake would succeed, and the
// recorded lines are what gives it away.
std::unique_ptr<LineServer> pop3Server(const Pop3Script &script)
{
    return std::make_unique<LineServer>("+OK ready\r\n", [script](LineServer::Session &s, const QByteArray &line) {
        // Only the first word counts, in upper case, so "USER ann" is handled as USER and the name
        // is ignored.
        const QByteArray command = line.split(' ').first().toUpper();
        if (command == "CAPA")
            s.send(script.offerStls ? "+OK\r\nSTLS\r\nUSER\r\n.\r\n" : "+OK\r\nUSER\r\n.\r\n");
        else if (command == "STLS")
            s.send("-ERR not today\r\n");
        else if (command == "STAT")
            s.send("+OK 1 100\r\n");
        else if (command == "RETR")
            script.retr(s);
        else if (command == "USER" || command == "PASS" || command == "NOOP" || command == "QUIT")
            s.send("+OK\r\n");
        else
            s.send("-ERR unknown\r\n");
    });
}

// Returns the same client, so that a test can chain one more setting. Limits that a test sets
// afterwards come on top of these timeouts, and the password is a marker to search for in what the
// server received.
plat::Pop3Client &prepare(plat::Pop3Client &client, const LineServer &server)
{
    client.setHost(QStringLiteral("127.0.0.1"), server.port());
    client.setUserName(QStringLiteral("ann"));
    client.setPassword(QStringLiteral("pop-secret"));
    client.setConnectTimeout(5000);
    client.setReadTimeout(5000);
    return client;
}

TEST(Pop3Hostile, StlsOfferedThenRefusedSendsNoLogin)
{
    struct Case {
        const char *name;
        bool offerStls;
        plat::Pop3Client::TlsMode mode;
        bool connects;
    } cases[] = {
        {"offered, then refused", true, plat::Pop3Client::TlsMode::IfOffered, false},
        {"asked for, then refused", true, plat::Pop3Client::TlsMode::Required, false},
        {"never offered: the clear login stays possible", false, plat::Pop3Client::TlsMode::IfOffered, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pop3Script script;
        script.offerStls = c.offerStls;
        auto server = pop3Server(script);
        plat::Pop3Client client;
        prepare(client, *server).setTlsMode(c.mode);
        // Seeing USER at the server proves that the clear login really took place and that connect
        // didn't just return quietly.
        if (c.connects) {
            EXPECT_NO_THROW(client.connect());
            EXPECT_TRUE(server->received("USER ann"));
            continue;
        }
        EXPECT_THROW(client.connect(), plat::EPop3TlsError);
        EXPECT_FALSE(client.connected());
        // Two checks are needed: the password could turn up under an unexpected command, while
        // APOP sends only a digest and would never show the password text itself.
        for (const QByteArray &line : server->lines()) {
            EXPECT_FALSE(line.contains("pop-secret")) << line.toStdString();
            EXPECT_FALSE(line.startsWith("USER") || line.startsWith("PASS") || line.startsWith("AUTH") || line.startsWith("APOP"))
                << line.toStdString();
        }
    }
}

// A message dripped at a few bytes a second, or flooded without end: each ends with its own error.
TEST(Pop3Hostile, SlowOrEndlessMessagesEndByDeadlineLowSpeedAndCap)
{
    // Each case pairs an answer that won't end in reasonable time with the one limit meant to stop
    // it, and the text expected in the error.
    struct Case {
        const char *name;
        std::function<void(LineServer::Session &)> retr;
        std::function<void(plat::Pop3Client &)> limit;
        QString error;
    } cases[] = {
        {"two bytes a second against the session deadline",
         [](LineServer::Session &s) {
             // The status line arrives at once, so the client is already reading the message body
             // when the drip begins. At one byte per 500 ms, 100000 bytes would take about 14
             // hours, and the gaps stay far below the 5000 ms read timeout.
             s.send("+OK\r\n");
             s.drip(100000, 500ms);
         },
         [](plat::Pop3Client &c) {
             // Switches the low-speed check off, so that the deadline of 1.5 seconds is what has
             // to end the exchange.
             c.setLowSpeedLimit(0, 0);
             c.setDeadline(1500);
         },
         "did not answer in time"},
        {"two bytes a second against the low-speed limit",
         [](LineServer::Session &s) {
             // The same drip, but here no deadline is set: two bytes a second is well below the
             // limit of 100 and has to trip the low-speed check.
             s.send("+OK\r\n");
             s.drip(100000, 500ms);
         },
         [](plat::Pop3Client &c) { c.setLowSpeedLimit(100, 1); },
         "did not answer in time"},
        {"an endless message against the cap",
         [](LineServer::Session &s) {
             s.send("+OK\r\n");
             // Each block is 65536 bytes plus a line end. The cap is 262144 bytes, and the fourth
             // block brings the total to 262152, just past it. The length is a 64-bit literal
             // because 1 << 40 doesn't fit an int.
             s.flood(QByteArray(64 * 1024, 'x') + "\r\n", 1LL << 40);
         },
         [](plat::Pop3Client &c) { c.setMaxMessageSize(256 * 1024); },
         "larger than 262144 bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pop3Script script;
        // Without STLS on offer the clear login goes through, and the exchange gets as far as
        // RETR.
        script.offerStls = false;
        script.retr = c.retr;
        auto server = pop3Server(script);
        plat::Pop3Client client;
        prepare(client, *server);
        // Applied after the common settings, so that the case has the last word, and before
        // connect, so that a session deadline is known when the session starts.
        c.limit(client);
        client.connect();
        QElapsedTimer clock;
        clock.start();
        try {
            client.message(1);
            // Reached only when message returns normally. ADD_FAILURE doesn't leave the test, so
            // the time and the connection are still checked.
            ADD_FAILURE() << "the message was taken";
        } catch (const plat::EPop3Error &e) {
            EXPECT_TRUE(e.Message.contains(c.error)) << e.Message.toStdString();
        }
        // A generous bound for slow machines; the limits themselves lie between one and one and a
        // half seconds.
        EXPECT_LT(clock.elapsed(), 20000);
        // The rest of the message may still be on its way and would be taken for the next reply,
        // so the session can't be kept.
        EXPECT_FALSE(client.connected());
    }
}

TEST(Pop3Hostile, AbortFromAnotherThreadEndsTheCommand)
{
    Pop3Script script;
    script.offerStls = false;
    script.retr = [](LineServer::Session &s) {
        s.send("+OK\r\n");
        s.drip(100000, 200ms);
    };
    auto server = pop3Server(script);
    plat::Pop3Client client;
    prepare(client, *server);
    std::atomic<bool> stop{false};
    client.setStopFlag(&stop);
    client.connect();
    // Started only after connect has succeeded, so the flag can't interrupt the login. The 300 ms
    // give RETR time to get under way, and the drip keeps it busy until then.
    std::thread canceller([&stop] {
        std::this_thread::sleep_for(300ms);
        stop = true;
    });
    EXPECT_THROW(client.message(1), plat::EPop3Aborted);
    // Must come before the end of the scope, as destroying a std::thread that is still joinable
    // ends the program.
    canceller.join();
    EXPECT_THROW(client.messageCount(), plat::EPop3Error); // the session is over
}

// ---- FTP ----

// An FTP server whose LIST answer the test scripts on the passive data connection.
std::unique_ptr<LineServer> ftpServer(std::function<void(LineServer::Session &data)> listing)
{
    // Holds the listening socket between EPSV and the LIST that follows, with -1 for none. It is
    // shared because the handler uses it long after this function has returned.
    auto dataListener = std::make_shared<std::atomic<int>>(-1);
    return std::make_unique<LineServer>("220 ready\r\n", [listing, dataListener](LineServer::Session &s, const QByteArray &line) {
        const QByteArray command = line.split(' ').first().toUpper();
        if (command == "USER")
            s.send("331 password\r\n");
        else if (command == "PASS")
            s.send("230 in\r\n");
        else if (command == "PWD")
            s.send("257 \"/\"\r\n");
        else if (command == "CWD" || command == "TYPE")
            s.send("250 ok\r\n");
        else if (command == "EPSV") {
            int port = 0;
            // A new EPSV replaces the old listener; the exchange takes the descriptor and clears
            // the slot in one step, so it isn't closed twice.
            if (dataListener->load() >= 0)
                ::close(dataListener->exchange(-1));
            // Listen fills in the port it got, and the reply passes it on. An EPSV reply names
            // only a port: the client connects to the host it already uses for commands.
            dataListener->store(LineServer::Listen(port));
            s.send("229 Entering Extended Passive Mode (|||" + QByteArray::number(port) + "|)\r\n");
        } else if (command == "LIST" || command == "NLST") {
            s.send("150 here it comes\r\n");
            // The client may have connected before LIST arrived, in which case the connection
            // waits in the listener's queue. A negative descriptor skips the listing, but the
            // closing reply is still sent.
            const int fd = s.server().AcceptOne(dataListener->load());
            if (fd >= 0) {
                LineServer::Session data(s.server(), fd);
                // Runs to its end before the data connection is closed, and that close is how the
                // client learns that the listing is complete. The 226 reply follows only then.
                listing(data);
                ::close(fd);
            }
            s.send("226 done\r\n");
        } else if (command == "QUIT") {
            s.send("221 bye\r\n");
        } else {
            s.send("502 not here\r\n");
        }
    });
}

TEST(FtpHostile, ListingEndsByItsCapDeadlineAndLowSpeed)
{
    // A Unix-style line whose leading d marks a folder. It is 51 bytes long, so a block of 1000
    // lines has 51000 bytes and the cap of 524288 is passed in the eleventh block.
    const QByteArray folderLine = "drwxr-xr-x 2 owner group 4096 Mar 03 12:00 folder\r\n";
    struct Case {
        const char *name;
        std::function<void(LineServer::Session &)> listing;
        std::function<void(plat::FtpClient &)> limit;
        QString error;
    } cases[] = {
        {"an endless listing against the cap",
         [folderLine](LineServer::Session &d) { d.flood(folderLine.repeated(1000), 1LL << 40); },
         [](plat::FtpClient &c) { c.setMaxDownload(512 * 1024); }, "larger than 524288 bytes"},
        {"two bytes a second against the deadline",
         [](LineServer::Session &d) { d.drip(100000, 500ms); },
         [](plat::FtpClient &c) {
             // Leaves the deadline as the limit under test, as in the POP3 case.
             c.setLowSpeedLimit(0, 0);
             c.setDeadline(1500);
         },
         "Cannot list"},
        {"two bytes a second against the low-speed limit",
         [](LineServer::Session &d) { d.drip(100000, 500ms); }, [](plat::FtpClient &c) { c.setLowSpeedLimit(100, 1); },
         "Cannot list"},
        {"a listing of normal size still reads",
         [folderLine](LineServer::Session &d) { d.send(folderLine.repeated(3)); }, [](plat::FtpClient &) {}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto server = ftpServer(c.listing);
        plat::FtpClient ftp;
        ftp.setHost(QStringLiteral("127.0.0.1"), server->port());
        ftp.setUserName(QStringLiteral("ann"));
        ftp.setPassword(QStringLiteral("ftp-secret"));
        ftp.setConnectTimeout(5000);
        // Longer than the 1.5 second deadline and the one second low-speed window, so those are
        // due well before it.
        ftp.setReadTimeout(10000);
        c.limit(ftp);
        ftp.connect();
        QElapsedTimer clock;
        clock.start();
        // An empty error text marks the case that must succeed. It shows that the limits don't get
        // in the way of an ordinary listing, and that equal names are kept and not merged into
        // one.
        if (c.error.isEmpty()) {
            EXPECT_EQ(ftp.listFolders(QStringLiteral("/")), QStringList({"folder", "folder", "folder"}));
            continue;
        }
        try {
            ftp.listFolders(QStringLiteral("/"));
            ADD_FAILURE() << "the listing was taken";
        } catch (const plat::EFtpError &e) {
            EXPECT_TRUE(e.Message.contains(c.error)) << e.Message.toStdString();
            // The error text may be shown or logged, so the password must not appear in it.
            EXPECT_FALSE(e.Message.contains("ftp-secret"));
        }
        EXPECT_LT(clock.elapsed(), 20000);
    }
}

} // namespace
