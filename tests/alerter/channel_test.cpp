// The alerter with the main program's alert client, in one process with a runtime folder of its
// own: the client says hello through the alerter's window and gets a channel of its own; another
// user's flood never keeps its alerts out; the alerter ends when the processes it serves are gone.
#include "alerter/AlertPanel.h"
#include "alerter/OwnerWatch.h"
#include "alerter/QuillboxAlert.h"
#include "alerter/ShowAlert.h"
#include "alerter/frmAlert.h"
#include "mainwindow/AlertClient.h"
#include "platform/os/AlerterChannel.h"
#include "platform/os/UdpOwner.h"

#include "ManualPacer.h"
#include "tests/programs/ProgramTestSupport.h"
#include "tests/support/UdpPeer.h"

#include <QProcess>
#include <QThread>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class AlerterChannel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_session.isValid());
        m_form = std::make_unique<TQuillboxAlert>(std::nullopt, std::make_unique<ManualPacer>());
        ASSERT_TRUE(m_form->ListenAsWindow());
        QObject::connect(m_form.get(), &TQuillboxAlert::TerminateRequested, [this] { ++m_terminations; });
    }

    QString Shown() const { return m_form->ShowAlert()->Popup()->pnlAlert->Text(); }
    bool WaitShown(const QString &text, int ms = 10000)
    {
        return progtest::pumpUntil([&] { return Shown() == text; }, ms);
    }

    progtest::PrivateSession m_session;
    std::unique_ptr<TQuillboxAlert> m_form;
    int m_terminations = 0;
};

TEST_F(AlerterChannel, TheClientFindsTheAlerterAndSendsThroughAChannelOfItsOwn)
{
    TAlertClient alerts(QString(), 0);
    alerts.SendAlert(QStringLiteral("<b>New Feeds</b><br>3 new articles"));
    EXPECT_EQ(alerts.AlerterStart(), TAlertClient::AlerterFound);
    ASSERT_TRUE(WaitShown(QStringLiteral("<b>New Feeds</b><br>3 new articles")));
    EXPECT_EQ(m_form->Channels(), 1);
    EXPECT_TRUE(m_form->Owners()->Watching(QCoreApplication::applicationPid()));

    // The channel hears the client's socket only: another socket of the same program sending to
    // the channel's port reaches nothing.
    const quint16 channel = m_form->OpenChannel(QCoreApplication::applicationPid(), alerts.SenderPort());
    ASSERT_NE(channel, 0);
    EXPECT_EQ(m_form->Channels(), 1) << "a second hello finds the same channel";
    QUdpSocket stranger;
    plat::NoProxy(stranger);
    stranger.writeDatagram("from a stranger", QHostAddress(QHostAddress::LocalHost), channel);
    alerts.SendAlert(QStringLiteral("second"));
    ASSERT_TRUE(WaitShown(QStringLiteral("second")));

    // A second client of the program gets a channel of its own.
    TAlertClient other(QString(), 0);
    other.SendAlert(QStringLiteral("from the other"));
    ASSERT_TRUE(WaitShown(QStringLiteral("from the other")));
    EXPECT_EQ(m_form->Channels(), 2);

    alerts.SendAlert(TAlertClient::CloseText());
    ASSERT_TRUE(progtest::pumpUntil([&] { return m_terminations == 1; }));
    EXPECT_EQ(m_form->DroppedDatagrams(), 0) << "the stranger's datagram never reached the alerter";
}

// A hello names a live process of the user; anything else opens no channel.
TEST_F(AlerterChannel, AHelloOfNoLiveProcessOpensNothing)
{
    QUdpSocket client;
    plat::NoProxy(client);
    ASSERT_TRUE(client.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    for (const qint64 pid : {qint64(0), qint64(-5), endedPid, qint64(0x7fffffff)})
        EXPECT_EQ(m_form->OpenChannel(pid, client.localPort()), 0) << pid;
    EXPECT_EQ(m_form->Channels(), 0);
    EXPECT_EQ(m_form->Owners()->Count(), 0);
    qint64 pid = 0;
    quint16 port = 0;
    for (const char *text : {"", "12", "12 0", "0 12", "12 70000", "x 12", "12 12 12"})
        EXPECT_FALSE(plat::ParseAlerterHello(QString::fromLatin1(text), pid, port)) << text;
    EXPECT_EQ(plat::AlerterChannelPort(1), 0) << "a plain result of another window is no port";
    EXPECT_EQ(plat::AlerterChannelPort(plat::AlerterHelloAnswer(4711)), 4711);
}

// Another user floods every port of the alerter from 256 sockets while reading the socket tables is
// slow (as with tens of thousands of sockets on the machine): each of the user's own alerts is shown
// all the same, and nothing of the flood.
TEST_F(AlerterChannel, OwnAlertsGetThroughAFloodOfAnotherUser)
{
    if (const std::string why = qbtest::ForeignUdpPeer::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    // A public port as well, as with QB_ALERTER_PORT: the flood fills its queue.
    m_form.reset();
    m_form = std::make_unique<TQuillboxAlert>(quint16(0), std::make_unique<ManualPacer>());
    ASSERT_TRUE(m_form->ListenAsWindow());
    m_form->SetTableReader([] {
        QThread::msleep(300);
        return plat::ReadUdpTables();
    });
    TAlertClient alerts(QString(), 0);
    alerts.EnsureAlerterRunning();
    ASSERT_TRUE(progtest::pumpUntil([&] { return m_form->Channels() == 1; }));
    const quint16 channel = m_form->OpenChannel(QCoreApplication::applicationPid(), alerts.SenderPort());

    qbtest::ForeignUdpPeer flood;
    ASSERT_TRUE(flood.Flood({m_form->AlertServer->localPort(), channel}, 256, 8000)) << flood.Errors().toStdString();
    ASSERT_TRUE(progtest::pumpUntil([&] { return m_form->DroppedDatagrams() > TQuillboxAlert::MaxQueued; }))
        << "the flood does not reach the alerter";
    for (int round = 0; round < 3; ++round) {
        const QString text = QStringLiteral("genuine %1").arg(round);
        alerts.SendAlert(text);
        EXPECT_TRUE(WaitShown(text)) << "dropped: " << m_form->DroppedDatagrams();
    }
    EXPECT_FALSE(Shown().startsWith(QStringLiteral("SECURITY NOTICE")));
    EXPECT_EQ(m_terminations, 0);
}

// The alerter ends with the programs it serves, however they end.
TEST_F(AlerterChannel, OwnersGoneOnceEveryWatchedProcessEnded)
{
    QProcess first, second;
    for (QProcess *p : {&first, &second}) {
        p->start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(p->waitForStarted());
    }
    int gone = 0;
    QObject::connect(m_form.get(), &TQuillboxAlert::OwnersGone, [&gone] { ++gone; });
    ASSERT_TRUE(m_form->WatchOwner(first.processId()));
    QUdpSocket client;
    plat::NoProxy(client);
    ASSERT_TRUE(client.bind(QHostAddress(QHostAddress::LocalHost), 0));
    ASSERT_NE(m_form->OpenChannel(second.processId(), client.localPort()), 0);
    EXPECT_EQ(m_form->Owners()->Count(), 2);

    ::kill(pid_t(first.processId()), SIGKILL);
    ASSERT_TRUE(progtest::pumpUntil([&] { return m_form->Owners()->Count() == 1; }, 5000));
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(m_form->Channels(), 1);

    ::kill(pid_t(second.processId()), SIGTERM);
    ASSERT_TRUE(progtest::pumpUntil([&] { return gone == 1; }, 5000));
    EXPECT_EQ(m_form->Channels(), 0) << "the channel of a process that ended is closed";
    first.waitForFinished();
    second.waitForFinished();
}

} // namespace
