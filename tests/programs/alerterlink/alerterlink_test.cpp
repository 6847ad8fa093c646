// The alert sender with the real alerter program on its real port: started once, found by its
// window, ended by "__CLOSE__".
#include "core/Stringutils.h"
#include "mainwindow/AlertClient.h"
#include "platform/os/UdpOwner.h"
#include "tests/programs/ProgramTestSupport.h"

#include <QHostAddress>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

class AlerterLink : public ::testing::Test {
protected:
    progtest::PrivateSession m_session;

    static bool alerterWindow() { return TStringutils::WindowExists(TAlertClient::AlerterTitle()); }

    void TearDown() override
    {
        // Never leave an alerter behind on the shared port.
        if (alerterWindow()) {
            QUdpSocket socket;
            plat::NoProxy(socket);
            socket.writeDatagram("__CLOSE__", QHostAddress(QHostAddress::LocalHost), TAlertClient::DefaultPort);
            progtest::pumpUntil([] { return !alerterWindow(); });
        }
    }
};

TEST_F(AlerterLink, StartsTheAlerterAndClosesIt)
{
    ASSERT_TRUE(m_session.isValid());
    {
        // The port is fixed and machine-wide: another program holding it (an alerter of another
        // checkout or session) leaves nothing to test here.
        QUdpSocket probe;
        plat::NoProxy(probe);
        if (!probe.bind(QHostAddress::LocalHost, TAlertClient::DefaultPort, QAbstractSocket::DontShareAddress))
            GTEST_SKIP() << "127.0.0.1 port 9945 is held by another program (a QuillboxAlerter left running?)";
    }
    TAlertClient alerts(QStringLiteral(QB_DIST_DIR "/desktop client/QuillboxAlerter"));
    alerts.EnsureAlerterRunning();
    EXPECT_EQ(alerts.AlerterStart(), TAlertClient::AlerterStarted);
    ASSERT_TRUE(progtest::pumpUntil([] { return alerterWindow(); }));

    // A second client (the main program started again) finds the running alerter.
    TAlertClient again(QStringLiteral(QB_DIST_DIR "/desktop client/QuillboxAlerter"));
    again.SendAlert(QStringLiteral("&nbsp;&nbsp;<br><b>New Feeds</b><br>2 new articles"));
    EXPECT_EQ(again.AlerterStart(), TAlertClient::AlerterFound);

    alerts.SendAlert(TAlertClient::CloseText());
    EXPECT_TRUE(progtest::pumpUntil([] { return !alerterWindow(); }));
}

} // namespace
