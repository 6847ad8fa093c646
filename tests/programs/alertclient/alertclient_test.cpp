// The main program's alert sender, against a UDP socket of the test on a port of its own (never
// the alerter's port) and a stand-in alerter program that records each start.
#include "mainwindow/AlertClient.h"
#include "platform/os/UdpOwner.h"
#include "tests/programs/ProgramTestSupport.h"
#include "tests/support/UdpPeer.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

class AlertClient : public ::testing::Test {
protected:
    progtest::PrivateSession m_session;
    QTemporaryDir m_folder;
    QUdpSocket m_alerterPort;
    QString m_program;
    QString m_startsFile;
    std::unique_ptr<progtest::ScopedEnv> m_startsEnv;

    void SetUp() override
    {
        ASSERT_TRUE(m_session.isValid() && m_folder.isValid());
        plat::NoProxy(m_alerterPort);
        ASSERT_TRUE(m_alerterPort.bind(QHostAddress(QHostAddress::LocalHost), 0));
        m_program = m_folder.filePath(QStringLiteral("QuillboxAlerter"));
        m_startsFile = m_folder.filePath(QStringLiteral("starts.txt"));
        m_startsEnv = std::make_unique<progtest::ScopedEnv>("QB_ALERTER_STARTS", m_startsFile);
        ASSERT_TRUE(progtest::writeScript(m_program, "echo started \"$@\" >> \"$QB_ALERTER_STARTS\"\n"));
    }


    // The next datagram that reaches the alerter's port.
    QByteArray nextAlert()
    {
        if (!progtest::pumpUntil([&] { return m_alerterPort.hasPendingDatagrams(); }))
            return "<nothing>";
        return m_alerterPort.receiveDatagram().data();
    }
    // What a start of the alerter writes: the program names itself, so that the alerter ends with it.
    static QString startLine()
    {
        return QStringLiteral("started --owner-pid ") + QString::number(QCoreApplication::applicationPid());
    }
    int starts() { return QFileInfo::exists(m_startsFile) ? progtest::waitForLines(m_startsFile, 1).size() : 0; }
};

TEST_F(AlertClient, StartsTheAlerterOnceAndSendsEachAlertAsOneDatagram)
{
    TAlertClient alerts(m_program, m_alerterPort.localPort());
    const QString first = QStringLiteral("&nbsp;&nbsp;<br><b>New Feeds</b><br>12 new articles");
    alerts.SendAlert(first);
    EXPECT_GT(alerts.AlerterStart(), 32);
    EXPECT_EQ(progtest::waitForLines(m_startsFile, 1), QStringList{startLine()});
    EXPECT_EQ(nextAlert(), first.toUtf8());

    alerts.SendAlert(QStringLiteral("Found 3 comments"));
    EXPECT_EQ(nextAlert(), "Found 3 comments");
    alerts.SendAlert(QStringLiteral("__CLOSE__"));
    EXPECT_EQ(nextAlert(), "__CLOSE__");
    EXPECT_EQ(starts(), 1);
}

TEST_F(AlertClient, RunningAlerterIsNotStartedAgain)
{
    progtest::RecordingWindow alerter; // its window title, in other letter case
    ASSERT_TRUE(alerter.listen(QStringLiteral("TQuillboxAlert"), QStringLiteral("QuillboxAlerter")));
    TAlertClient alerts(m_program, m_alerterPort.localPort());
    alerts.EnsureAlerterRunning();
    EXPECT_EQ(alerts.AlerterStart(), TAlertClient::AlerterFound);
    // Text goes out as UTF-8.
    const QString text = QStringLiteral("Message from Zoë<br><br>Grüße – 日本");
    alerts.SendAlert(text);
    EXPECT_EQ(nextAlert(), text.toUtf8());
    EXPECT_EQ(starts(), 0);
}

TEST_F(AlertClient, NothingIsSentUntilTheAlerterCanBeStarted)
{
    ASSERT_TRUE(QFile::remove(m_program));
    TAlertClient alerts(m_program, m_alerterPort.localPort());
    alerts.SendAlert(QStringLiteral("lost"));
    EXPECT_LE(alerts.AlerterStart(), 32);
    EXPECT_NE(alerts.AlerterStart(), 0);

    // Each alert tries again.
    ASSERT_TRUE(progtest::writeScript(m_program, "echo started \"$@\" >> \"$QB_ALERTER_STARTS\"\n"));
    alerts.SendAlert(QStringLiteral("delivered"));
    EXPECT_GT(alerts.AlerterStart(), 32);
    EXPECT_EQ(nextAlert(), "delivered"); // the first datagram that arrived
    EXPECT_EQ(progtest::waitForLines(m_startsFile, 1), QStringList{startLine()});
}

TEST_F(AlertClient, CloseNeverStartsTheAlerter)
{
    TAlertClient alerts(m_program, m_alerterPort.localPort());
    alerts.SendAlert(QStringLiteral("__CLOSE__"));
    EXPECT_EQ(alerts.AlerterStart(), 0);

    progtest::RecordingWindow alerter;
    ASSERT_TRUE(alerter.listen(QStringLiteral("TQuillboxAlert"), QStringLiteral("quillboxalerter")));
    alerts.SendAlert(QStringLiteral("after"));
    EXPECT_EQ(nextAlert(), "after"); // the close text before it was never sent
    EXPECT_EQ(starts(), 0);
}

TEST_F(AlertClient, OnlyTheExactCloseTextSkipsTheStart)
{
    TAlertClient alerts(m_program, m_alerterPort.localPort());
    alerts.SendAlert(QStringLiteral("__close__"));
    EXPECT_EQ(alerts.AlerterStart(), TAlertClient::AlerterStarted);
    EXPECT_EQ(nextAlert(), "__close__");
    EXPECT_EQ(progtest::waitForLines(m_startsFile, 1), QStringList{startLine()});
}

// Another user took the port first (their alerter, or a trap): the user's alerts must not reach it.
TEST_F(AlertClient, AListenerOfAnotherUserGetsNothing)
{
    if (const std::string why = qbtest::ForeignUdpPeer::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    // A free port: bound by the test for a moment, then handed to the other user.
    quint16 port = 0;
    {
        QUdpSocket probe;
        plat::NoProxy(probe);
        ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
        port = probe.localPort();
    }
    auto other = std::make_unique<qbtest::ForeignUdpPeer>();
    ASSERT_TRUE(other->Listen(port)) << other->Errors().toStdString();
    progtest::RecordingWindow alerter;
    ASSERT_TRUE(alerter.listen(QStringLiteral("TQuillboxAlert"), QStringLiteral("quillboxalerter")));

    TAlertClient alerts(m_program, port);
    QStringList told;
    alerts.OnAlertsBlocked = [&](const QString &why) { told << why; };
    alerts.SendAlert(QStringLiteral("Message from bob<br><br>secret"));
    alerts.SendAlert(QStringLiteral("__CLOSE__"));
    EXPECT_EQ(alerts.AlerterStart(), TAlertClient::AlerterFound);
    // The user hears why alerts do not come.
    ASSERT_TRUE(progtest::pumpUntil([&] { return !told.isEmpty(); }));
    EXPECT_EQ(told, QStringList{TAlertClient::BlockedText(port)});
    EXPECT_TRUE(told.first().contains(QStringLiteral("another user")));
    // A datagram of the test itself comes after them: once it is there, theirs would be too.
    QUdpSocket marker;
    plat::NoProxy(marker);
    marker.writeDatagram("marker", QHostAddress(QHostAddress::LocalHost), port);
    ASSERT_TRUE(progtest::pumpUntil([&] { return other->Received().contains(QStringLiteral("marker")); }))
        << other->Errors().toStdString();
    EXPECT_EQ(other->Received(), QStringList{QStringLiteral("marker")});

    // The same client sends again once the port is the user's own.
    other.reset();
    QUdpSocket own;
    plat::NoProxy(own);
    ASSERT_TRUE(own.bind(QHostAddress(QHostAddress::LocalHost), port));
    alerts.SendAlert(QStringLiteral("after"));
    ASSERT_TRUE(progtest::pumpUntil([&] { return own.hasPendingDatagrams(); }));
    EXPECT_EQ(own.receiveDatagram().data(), "after");
}

// The alerter hears a datagram only while the socket it came from is open and the user's own (it
// reads the socket tables after the datagram arrived). The program's alerts all leave from one socket
// bound when the client is made and kept until it ends; a sender that closes at once is not heard.
TEST_F(AlertClient, AlertsLeaveFromOneSocketThatStaysOpen)
{
    progtest::RecordingWindow alerter;
    ASSERT_TRUE(alerter.listen(QStringLiteral("TQuillboxAlert"), QStringLiteral("quillboxalerter")));
    const QHostAddress loopback(QHostAddress::LocalHost);
    TAlertClient alerts(m_program, m_alerterPort.localPort());
    ASSERT_NE(alerts.SenderPort(), 0);
    EXPECT_TRUE(plat::UdpEndpointIsOwn(loopback, alerts.SenderPort()));
    for (const char *text : {"first", "second", "__CLOSE__"}) {
        alerts.SendAlert(QString::fromLatin1(text));
        ASSERT_TRUE(progtest::pumpUntil([&] { return m_alerterPort.hasPendingDatagrams(); }));
        const QNetworkDatagram datagram = m_alerterPort.receiveDatagram();
        EXPECT_EQ(datagram.data(), text);
        EXPECT_EQ(datagram.senderPort(), alerts.SenderPort());
        // What the alerter asks on receipt.
        EXPECT_TRUE(plat::UdpEndpointIsOwn(datagram.senderAddress(), quint16(datagram.senderPort()))) << text;
    }

    // A sender of the same user that closes its socket right after sending has no owner any more.
    quint16 gone = 0;
    {
        QUdpSocket once;
        plat::NoProxy(once);
        ASSERT_TRUE(once.bind(loopback, 0));
        gone = once.localPort();
        once.writeDatagram("once", loopback, m_alerterPort.localPort());
    }
    ASSERT_TRUE(progtest::pumpUntil([&] { return m_alerterPort.hasPendingDatagrams(); }));
    const QNetworkDatagram datagram = m_alerterPort.receiveDatagram();
    EXPECT_EQ(datagram.senderPort(), gone);
    EXPECT_FALSE(plat::UdpEndpointIsOwn(datagram.senderAddress(), gone));
}

} // namespace
