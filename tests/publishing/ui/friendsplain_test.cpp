// The main window's log-in against a messaging server that offers no encryption (a server of the
// test's own on 127.0.0.1): the user sees that the connection is not encrypted, and with a CA file
// set (the account asks for TLS) the log-in is refused and says why.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/BlogTreeRules.h"
#include "mainwindow/ui/Form1.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/HostileXmppServer.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using qbtest::HostileXmppServer;
using qbtest::PumpUntil;

// Drives the main form through a log-in against a scripted XMPP server whose stream features list
// a SASL mechanism but no STARTTLS. start() writes the account to the preferences and only then
// builds the form, so each test chooses just the CA file setting. The script notes in authSeen
// whether the client went as far as picking a mechanism. The tests trigger the menu action, pump
// events until a label changes, and read the outcome from the labels.
class PlainServer : public ::testing::Test {
protected:
    void start(const QString &caFile)
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetBoolean("usedictionary", false);
        prefs.SetBoolean("haswizardbeenrun", true);
        prefs.SetBoolean("loginautomatically", false);
        prefs.SetBoolean("showdownloadfeedsnowdialog", false);
        prefs.SetString("username", "me");
        prefs.SetString("password", "secret");
        prefs.SetString("xmppserver", "127.0.0.1");
        prefs.SetString("xmppdomain", "localhost");
        prefs.SetInteger("xmppport", server.port());
        prefs.SetString("xmppcafile", caFile);
        // The form is handed none of these values, so they must be on disk before it is built.
        prefs.Save();
        form = std::make_unique<TForm1>();
        form->show();
        // Loading ends with a store or with a failure; accepting both ends the wait at once
        // instead of using up the ten seconds.
        ASSERT_TRUE(PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
    }
    QLabel *label(const char *name) { return form->findChild<QLabel *>(QLatin1String(name)); }

    mwtest::TempHome m_home;
    plat::ScopedPrompter m_prompter;
    // Declared before the server whose script writes it, so it is destroyed after that server.
    // Atomic, so the script may set it from another thread than the test's.
    std::atomic<bool> authSeen{false};
    HostileXmppServer server{[this](HostileXmppServer::Conn &c) {
        if (!c.expect("version='1.0'>", 10000))
            return;
        c.send(QByteArray(HostileXmppServer::Header) + "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                                                       "<mechanism>CRAM-MD5</mechanism></mechanisms></stream:features>");
        // A client that refuses the plain connection sends no mechanism, so this wait fails and
        // the script returns with authSeen still false.
        if (!c.expect("mechanism='CRAM-MD5'/>", 2000))
            return;
        authSeen = true;
        c.send("<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" + QByteArray("<1.2@localhost>").toBase64() +
               "</challenge>");
        // After SASL success the client opens a new stream, hence the second header and feature
        // list. The chain stops at the first step that fails. The ids bind_1 and roster_1 are
        // fixed and have to match the client's own requests.
        if (!c.expect("</response>") || !c.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>") ||
            !c.expect("version='1.0'>") ||
            !c.send(QByteArray(HostileXmppServer::Header) +
                    "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/></stream:features>") ||
            !c.expect("</bind></iq>") ||
            !c.send("<iq type='result' id='bind_1'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
                    "<jid>me@localhost/quillbox</jid></bind></iq>") ||
            !c.expect("jabber:iq:roster'/></iq>") ||
            !c.send("<iq type='result' id='roster_1'><query xmlns='jabber:iq:roster'/></iq>"))
            return;
        c.hold();
    }};
    std::unique_ptr<TForm1> form;
};

TEST_F(PlainServer, TheUserSeesTheConnectionIsNotEncrypted)
{
    start(QString());
    form->BlogMenuAction(miLogin)->trigger();
    QLabel *in = label("imgLoggedIn");
    ASSERT_TRUE(PumpUntil([&] { return in->isVisible(); }, 10000));
    EXPECT_TRUE(in->toolTip().contains("not encrypted")) << in->toolTip().toStdString();
    EXPECT_EQ(form->lblStatus->text(), "The connection to the messaging server is not encrypted");
    form->BlogMenuAction(miLogout)->trigger();
}

TEST_F(PlainServer, AnAccountWithACaFileRefusesIt)
{
    // The file need not exist: the expected error is about missing encryption, not about an
    // unreadable certificate.
    start(QStringLiteral("/nonexistent/ca.pem"));
    form->BlogMenuAction(miLogin)->trigger();
    QLabel *out = label("imgLoggedOut");
    ASSERT_TRUE(PumpUntil([&] { return out->toolTip().startsWith("Error login "); }, 10000));
    EXPECT_TRUE(out->toolTip().contains("offers no encryption")) << out->toolTip().toStdString();
    EXPECT_FALSE(form->LoggedIn());
    // The refusal has to come before any credentials exchange, not merely end in a failed log-in.
    EXPECT_FALSE(authSeen);
}

} // namespace
