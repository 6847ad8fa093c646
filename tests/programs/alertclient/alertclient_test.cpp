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
        ASSERT_TRUE(progtest::writeScript(m_program, "echo started >> \"$QB_ALERTER_STARTS\"\n"));
    }


    // The next datagram that reaches the alerter's port.
    QByteArray nextAlert()
    {
        if (!progtest::pumpUntil([&] { return m_alerterPort.hasPendingDatagrams(); }))
            return "<nothing>";
        return m_alerterPort.receiveDatagram().data();
    }
    int starts() { return QFileInfo::exists(m_startsFile) ? progtest::waitForLines(m_startsFile, 1).size() : 0; }
};

TEST_F(AlertClient, StartsTheAlerterOnceAndSendsEachAlertAsOneDatagram)
{
    TAlertClient alerts(m_program, m_alerterPort.localPort());
    const QString first = QStringLiteral("&nbsp;&nbsp;<br><b>New Feeds</b><br>12 new articles");
    alerts.SendAlert(first);
    EXPECT_GT(alerts.AlerterStart(), 32);
    EXPECT_EQ(progtest::waitForLines(m_startsFile, 1), QStringList{"started"});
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
    ASSERT_TRUE(progtest::writeScript(m_program, "echo started >> \"$QB_ALERTER_STARTS\"\n"));
    alerts.SendAlert(QStringLiteral("delivered"));
    EXPECT_GT(alerts.AlerterStart(), 32);
    EXPECT_EQ(nextAlert(), "delivered"); // the first datagram that arrived
    EXPECT_EQ(progtest::waitForLines(m_startsFile, 1), QStringList{"started"});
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
    EXPECT_EQ(progtest::waitForLines(m_startsFile, 1), QStringList{"started"});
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
    alerts.SendAlert(QStringLiteral("Message from bob<br><br>secret"));
    alerts.SendAlert(QStringLiteral("__CLOSE__"));
    EXPECT_EQ(alerts.AlerterStart(), TAlertClient::AlerterFound);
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

} // namespace
