/*
 * Tests the hand-over of a text from a sender to a window that listens on a local socket. The
 * window is either a peer process, followed through the lines it reports, or an endpoint in this
 * process. In the second case a blocking sender runs on a worker thread or in a peer, while the
 * main thread turns the event loop that serves the socket. Requests built by hand go past the
 * client code and check what the server itself refuses.
 */
#include "platform/os/Instance.h"

#include "peer.h"

#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The order of the members matters: m_runtime must exist before m_env reads its path, and
// m_window, declared last, is destroyed while the folder and the variable are still in place.
class HandOver : public ::testing::Test {
protected:
    QTemporaryDir m_runtime;
    peer::ScopedEnv m_env{"XDG_RUNTIME_DIR", m_runtime.path()};

    // Runs fn on a plain thread without event loop while this thread's loop serves the endpoint.
    template <class F>
    auto offThread(F fn)
    {
        // fn must return a value of a default-constructible type. The worker writes result before
        // it sets done, and the caller reads it only after join().
        decltype(fn()) result{};
        std::atomic<bool> done{false};
        std::thread worker([&] {
            result = fn();
            done = true;
        });
        EXPECT_TRUE(peer::pumpUntil([&] { return done.load(); }));
        worker.join();
        return result;
    }

    // A window in this process that records what it gets and answers 1.
    struct Received {
        quint32 kind;
        QString text;
        bool onMainThread;
    };
    std::vector<Received> m_received;
    plat::WindowEndpoint m_window;
    bool listen(const QString &cls = QStringLiteral("TForm1"), const QString &title = QStringLiteral("Quillbox"))
    {
        // The handler is set before Listen(), so no request can arrive without one. It notes its
        // thread because handlers are expected on the main thread even when the sender runs
        // elsewhere.
        m_window.OnCopyData = [this](quint32 kind, const QString &text) -> qintptr {
            m_received.push_back({kind, text, QThread::currentThread() == QCoreApplication::instance()->thread()});
            return 1;
        };
        return m_window.Listen(cls, title);
    }
};

QByteArray u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// The length counts UTF-8 bytes, not characters: a single ü gives the prefix 2.
QByteArray str(const QByteArray &utf8) { return u32(static_cast<quint32>(utf8.size())) + utf8; }

// A request as the wire format in Instance.h describes it, with every part open to spoiling.
QByteArray frame(quint32 kind, const QByteArray &text, const QByteArray &magic = "QBWM", char version = 1,
                 char op = 2)
{
    const QByteArray payload = magic + QByteArray(1, version) + QByteArray(1, op) + u32(kind) + str("TForm1")
        + str("Quillbox") + str(text);
    return u32(static_cast<quint32>(payload.size())) + payload;
}

// Writes bytes to the window's socket and returns whatever comes back before the server closes.
QByteArray exchange(const QString &path, const QByteArray &bytes, bool closeAfterWrite = false)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    // The marker is not empty, so a failed connection cannot pass for a message dropped without a
    // reply.
    if (!socket.waitForConnected(5000))
        return "<no connection>";
    socket.write(bytes);
    socket.waitForBytesWritten(5000);
    if (closeAfterWrite) {
        // Returns without reading, so the empty result says nothing about the server; the caller
        // has to look at what the handler received.
        socket.disconnectFromServer();
        return QByteArray();
    }
    QByteArray reply;
    // Ends when the server closes the connection or after five seconds without new data.
    while (socket.waitForReadyRead(5000))
        reply += socket.readAll();
    return reply;
}

} // namespace

TEST_F(HandOver, AnAddressReachesAWindowInAnotherProcessAndItsAnswerComesBack)
{
    peer::Process window("listen", {{"CLASS", "TForm1"}, {"TITLE", "Quillbox"}});
    ASSERT_EQ(window.value("listening"), "1");

    EXPECT_TRUE(plat::FindWindow("TForm1", "Quillbox"));
    EXPECT_TRUE(plat::FindWindow("tform1", "QUILLBOX")); // the desktop's search ignores letter case
    EXPECT_TRUE(plat::FindWindow("", "Quillbox"));
    EXPECT_TRUE(plat::WindowExists("quillbox"));
    EXPECT_FALSE(plat::FindWindow("TForm2", "Quillbox"));
    EXPECT_FALSE(plat::FindWindow("TForm1", "Quillbox2"));
    EXPECT_FALSE(plat::WindowExists("quillboxalerter"));

    struct Case {
        QString cls;
        quint32 kind;
        QString text;
        qintptr answer;
    };
    const Case cases[] = {
        {"TForm1", 1, QStringLiteral("feed://http://example.org/rss.xml?q=Gr\u00fc\u00dfe&x=1"), 1},
        {"", 0, QStringLiteral("http://example.org/"), 1}, // any class
        {"TForm1", 257, QStringLiteral("kind as sent"), 1},
        {"TForm1", 7, QString(), 42}, // the handler's own answer comes back
    };
    for (const Case &c : cases) {
        EXPECT_EQ(plat::SendCopyData(c.cls, "Quillbox", c.kind, c.text), c.answer) << c.text.toStdString();
        // The peer reports the kind, a blank and the text as Base64 of its UTF-8 form, which keeps
        // any character within one line. The empty text of kind 7 leaves nothing after the blank.
        EXPECT_EQ(window.value("got"), QString::number(c.kind) + u' ' + QString::fromLatin1(c.text.toUtf8().toBase64()));
    }
    EXPECT_EQ(plat::SendCopyData("TForm2", "Quillbox", 1, "x"), -1); // no window of that class

    // Kind 99 makes the peer leave its loop, yet its handler still returns 1, so the answer must
    // get out before the process ends.
    EXPECT_EQ(plat::SendCopyData("TForm1", "Quillbox", 99, "bye"), 1);
    ASSERT_TRUE(window.waitForExit());
    EXPECT_FALSE(plat::FindWindow("TForm1", "Quillbox")); // a closed window takes its socket along
}

TEST_F(HandOver, AConsoleSenderWithoutEventLoopReachesThisProcess)
{
    ASSERT_TRUE(listen());
    const QString address = QStringLiteral("feed://http://example.org/atom");
    peer::Process sender("send", {{"CLASS", "TForm1"}, {"TITLE", "Quillbox"}, {"KIND", "1"}, {"TEXT", address}});
    // value() turns the event loop, which lets m_window serve the request. The answer is the
    // handler's result, so m_received is filled once this line has come.
    EXPECT_EQ(sender.value("answer"), "1");
    ASSERT_EQ(m_received.size(), 1u);
    EXPECT_EQ(m_received[0].kind, 1u);
    EXPECT_EQ(m_received[0].text, address);
    EXPECT_TRUE(m_received[0].onMainThread);
}

TEST_F(HandOver, NoWindowGivesMinusOne)
{
    EXPECT_FALSE(plat::FindWindow("TForm1", "Quillbox"));
    EXPECT_FALSE(plat::WindowExists("Quillbox"));
    EXPECT_EQ(plat::SendCopyData("TForm1", "Quillbox", 1, "feed://x"), -1);
    EXPECT_EQ(plat::SendCopyData("", "Quillbox", 1, "feed://x"), -1);
}

TEST_F(HandOver, TextsAboveTheLimitAreRefused)
{
    ASSERT_TRUE(listen());
    const int max = plat::WindowEndpoint::MaxTextLength;
    struct Case {
        QString text;
        qintptr answer;
    };
    // With ü, two bytes each in UTF-8, the second text takes 2 * max bytes and still has to pass.
    const Case cases[] = {
        {QString(max, u'x'), 1},
        {QString(max, u'\u00fc'), 1}, // counted in characters, not bytes
        {QString(max + 1, u'x'), -1},
    };
    for (const Case &c : cases) {
        const QString text = c.text;
        EXPECT_EQ(offThread([&] { return plat::SendCopyData("TForm1", "Quillbox", 1, text); }), c.answer);
    }
    ASSERT_EQ(m_received.size(), 2u);
    EXPECT_EQ(m_received[1].text.size(), max);

    // A sender that ignores the limit gets "refused" (status 2) and the handler never sees it.
    const QString path = m_window.ServerPath();
    const QByteArray reply = offThread([&] { return exchange(path, frame(1, QByteArray(max + 1, 'x'))); });
    ASSERT_EQ(reply.size(), 13);
    EXPECT_TRUE(reply.startsWith("QBWA"));
    EXPECT_EQ(reply[4], 2);
    EXPECT_EQ(m_received.size(), 2u);
}

TEST_F(HandOver, MalformedMessagesAreDroppedAndTheWindowStaysUsable)
{
    ASSERT_TRUE(listen());
    const QString path = m_window.ServerPath();
    const QByteArray good = frame(1, "feed://ok");
    QByteArray lyingString = good;
    // Offset 14 skips the frame length (4) and magic, version, operation and kind (10), so it hits
    // the low byte of the class length. That turns 6 into 127, while just 31 payload bytes follow
    // the length.
    lyingString[4 + 10] = '\x7f'; // class length far beyond the payload
    QByteArray trailing = good + "!";
    struct Case {
        const char *what;
        QByteArray bytes;
        bool closeEarly = false;
    };
    const std::vector<Case> cases = {
        {"text instead of a frame", "hello, is anyone there?"},
        {"length above the limit", u32(0x7fffffff) + "QBWM"},
        {"wrong magic", frame(1, "x", "XXXX")},
        {"unknown version", frame(1, "x", "QBWM", 9)},
        {"unknown operation", frame(1, "x", "QBWM", 1, 1)},
        {"string longer than the payload", lyingString},
        {"bytes after the frame", trailing},
        {"invalid UTF-8", frame(1, "\xff\xfe\xfd")},
        {"frame cut short", good.left(good.size() / 2), true},
    };
    for (const Case &c : cases) {
        const QByteArray reply = offThread([&] { return exchange(path, c.bytes, c.closeEarly); });
        EXPECT_TRUE(reply.isEmpty()) << c.what;
    }
    EXPECT_TRUE(m_received.empty());
    EXPECT_EQ(offThread([&] { return plat::SendCopyData("TForm1", "Quillbox", 1, "feed://after"); }), 1);
    ASSERT_EQ(m_received.size(), 1u);
    EXPECT_EQ(m_received[0].text, "feed://after");
}

TEST_F(HandOver, AKilledWindowLeavesNoTrapBehind)
{
    {
        peer::Process window("listen", {{"CLASS", "TForm1"}, {"TITLE", "Quillbox"}});
        ASSERT_EQ(window.value("listening"), "1");
        window.kill(); // its socket file stays behind
    }
    EXPECT_FALSE(plat::FindWindow("TForm1", "Quillbox"));
    EXPECT_FALSE(plat::WindowExists("Quillbox"));
    EXPECT_EQ(plat::SendCopyData("TForm1", "Quillbox", 1, "x"), -1);

    ASSERT_TRUE(listen()); // the stale socket is replaced
    EXPECT_TRUE(plat::FindWindow("TForm1", "Quillbox"));
    plat::WindowEndpoint second;
    EXPECT_FALSE(second.Listen("tform1", "quillbox")); // but a live one is not
    EXPECT_TRUE(second.Listen("TForm1", "QuillboxAlerter"));
    EXPECT_TRUE(plat::WindowExists("quillboxalerter"));
    m_window.Close();
    EXPECT_FALSE(plat::FindWindow("TForm1", "Quillbox"));
    EXPECT_TRUE(plat::WindowExists("QuillboxAlerter"));
}

TEST_F(HandOver, AHandlerThatRaisesAnswersZero)
{
    ASSERT_TRUE(listen());
    bool raise = true;
    // Replaces the handler that listen() set, so m_received stays empty here. It refers to the
    // local raise, so no request may come in after the test body ends.
    m_window.OnCopyData = [&](quint32, const QString &) -> qintptr {
        if (raise)
            throw std::runtime_error("handler failed");
        return 1;
    };
    EXPECT_EQ(offThread([] { return plat::SendCopyData("TForm1", "Quillbox", 1, "x"); }), 0);
    raise = false;
    EXPECT_EQ(offThread([] { return plat::SendCopyData("TForm1", "Quillbox", 1, "x"); }), 1);
}
