// The main window's friends, messaging and log-in commands on the form the program builds, against
// a real XMPP server (prosody) and a real friend (slixmpp): nothing injected, questions answered
// through the prompter.
#include "core/Base64.h"
#include "core/qxPreferences.h"
#include "mainwindow/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "publishing/ui/formMessaging.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/ProsodyTestServer.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

using qbtest::PumpUntil;

QString ev(const QJsonObject &e, const char *key)
{
    return e.value(QLatin1String(key)).toString();
}

class FriendsForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        try {
            server.addUser("me", "secret");
            server.addUser("friend", "friendpw");
            server.start();
        } catch (const std::exception &e) {
            FAIL() << e.what();
        }
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetBoolean("usedictionary", false);
        prefs.SetBoolean("haswizardbeenrun", true);
        prefs.SetBoolean("loginautomatically", false);
        prefs.SetString("username", "me");
        prefs.SetString("password", "secret");
        prefs.SetString("xmppserver", "127.0.0.1");
        prefs.SetString("xmppdomain", server.domain());
        prefs.SetInteger("xmppport", server.port());
        prefs.SetString("xmppcafile", server.caFile());
        prefs.Save();
    }

    std::unique_ptr<TForm1> makeForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
        return form;
    }

    QLabel *label(TForm1 &form, const char *name) { return form.findChild<QLabel *>(QLatin1String(name)); }

    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    qbtest::ProsodyTestServer server;
};

TEST_F(FriendsForm, LogInAuthoriseAFriendMessageAndLogOut)
{
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    QLabel *in = label(*form, "imgLoggedIn");
    QLabel *out = label(*form, "imgLoggedOut");
    ASSERT_TRUE(in && out);
    EXPECT_TRUE(out->isVisible());
    EXPECT_EQ(out->toolTip(), "Disconnected");

    form->BlogMenuAction(miLogin)->trigger();
    ASSERT_TRUE(PumpUntil([&] { return in->isVisible(); })) << out->toolTip().toStdString();
    EXPECT_EQ(in->toolTip(), "Connected as me");

    // Someone who is not a friend asks and writes: the tree shows the request, the authorisation
    // window asks the user.
    qbtest::XmppFriend peer(server, "friend", "friendpw");
    ASSERT_NO_THROW(peer.start()) << peer.errors().toStdString();
    peer.command({{"cmd", "subscribe"}, {"to", "me@localhost"}});
    ASSERT_TRUE(PumpUntil([&] { return !form->frmBlogTree1->FindFriendNodes("friend@localhost").empty(); }));
    peer.command({{"cmd", "message"}, {"to", "me@localhost"}, {"subject", StrToBase64("Hi")},
                  {"body", StrToBase64("<script>alert(1)</script>Hello")}});
    // The dialogs have no meta-object of their own: found by name.
    auto *authorise = static_cast<TfrmAuthorizeUser *>(form->findChild<QDialog *>("frmAuthorizeUser"));
    ASSERT_TRUE(authorise);
    ASSERT_TRUE(PumpUntil([&] { return authorise->isVisible(); }));
    EXPECT_EQ(authorise->lblUserName->text(), "friend@localhost");
    authorise->chkAuthorizeUser->setChecked(true);
    authorise->btnOk->click();
    ASSERT_TRUE(peer.waitFor([](const QJsonObject &e) { return ev(e, "event") == "subscribed" && ev(e, "from") == "me@localhost"; }));
    // The held message now counts on the friend's node.
    const auto nodes = form->frmBlogTree1->FindFriendNodes("friend@localhost");
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes.front()->data.count, 1);

    // A message to the friend through the send window.
    form->OpenSendMessage({"friend"}, "<b>Answer</b> to you");
    auto *send = static_cast<TfrmSendQuillboxMessage *>(form->findChild<QDialog *>("frmSendQuillboxMessage"));
    ASSERT_TRUE(send);
    EXPECT_EQ(send->edtSubject->text(), "Answer to you");
    send->btnSend->click();
    ASSERT_TRUE(peer.waitFor([](const QJsonObject &e) { return ev(e, "event") == "message"; }));
    for (const QJsonObject &e : peer.events())
        if (ev(e, "event") == "message")
            EXPECT_TRUE(Base64ToStr(ev(e, "body")).contains("Answer")) << ev(e, "body").toStdString();

    // Log out: the friend sees the user go.
    form->BlogMenuAction(miLogout)->trigger();
    EXPECT_TRUE(out->isVisible());
    ASSERT_TRUE(peer.waitFor([](const QJsonObject &e) { return ev(e, "event") == "presence" && ev(e, "type") == "unavailable"; }));

    // A wrong password: the error is shown on the logged-out icon.
    form->Preferences()->SetPassword("wrong");
    form->BlogMenuAction(miLogin)->trigger();
    ASSERT_TRUE(PumpUntil([&] { return out->toolTip().startsWith("Error login "); }));
    EXPECT_TRUE(out->isVisible());
}

TEST_F(FriendsForm, ServerStoppedUnderTheWindow)
{
    std::unique_ptr<TForm1> form = makeForm();
    QLabel *in = label(*form, "imgLoggedIn");
    QLabel *out = label(*form, "imgLoggedOut");
    form->BlogMenuAction(miLogin)->trigger();
    ASSERT_TRUE(PumpUntil([&] { return in->isVisible(); }));
    server.stop();
    // The loss is shown; the automatic re-login finds no server and says so.
    ASSERT_TRUE(PumpUntil([&] { return out->isVisible() && out->toolTip().startsWith("Error login "); }))
        << out->toolTip().toStdString();
    EXPECT_FALSE(form->LoggedIn());
    // The window goes on working: the tree's menu opens its state for the friends.
    form->pmnBlogPopup();
    EXPECT_TRUE(form->BlogMenuAction(miLogin)->isEnabled() || !form->BlogMenuAction(miLogin)->isVisible());
}

} // namespace
