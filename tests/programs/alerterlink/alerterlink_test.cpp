// The alert sender with the real alerter program, in a private session (a runtime folder of its
// own, so that an alerter of the user never meets it): started once, found by its window, given a
// channel, ended by "__CLOSE__".
#include "core/Stringutils.h"
#include "mainwindow/AlertClient.h"
#include "tests/programs/ProgramTestSupport.h"

#include <gtest/gtest.h>

namespace {

class AlerterLink : public ::testing::Test {
protected:
    progtest::PrivateSession m_session;

    static bool alerterWindow() { return TStringutils::WindowExists(TAlertClient::AlerterTitle()); }
    static QString program() { return QStringLiteral(QB_DIST_DIR "/desktop client/QuillboxAlerter"); }
};

TEST_F(AlerterLink, StartsTheAlerterAndClosesIt)
{
    ASSERT_TRUE(m_session.isValid());
    TAlertClient alerts(program());
    alerts.EnsureAlerterRunning();
    EXPECT_EQ(alerts.AlerterStart(), TAlertClient::AlerterStarted);
    const progtest::ProcessHandle alerter(alerts.AlerterPid());
    ASSERT_TRUE(alerter.valid());
    // Never leave an alerter behind.
    struct Kill {
        const progtest::ProcessHandle &process;
        ~Kill() { process.kill(); }
    } kill{alerter};
    ASSERT_TRUE(progtest::pumpUntil([] { return alerterWindow(); }));

    // A second client (the main program started again) finds the running alerter.
    TAlertClient again(program());
    again.SendAlert(QStringLiteral("&nbsp;&nbsp;<br><b>New Feeds</b><br>2 new articles"));
    EXPECT_EQ(again.AlerterStart(), TAlertClient::AlerterFound);
    EXPECT_EQ(again.AlerterPid(), 0);

    alerts.SendAlert(TAlertClient::CloseText());
    EXPECT_TRUE(progtest::pumpUntil([&] { return alerter.ended(); }));
    EXPECT_FALSE(alerterWindow());
}

} // namespace
