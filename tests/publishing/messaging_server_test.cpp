// The messaging client against a real XMPP server (prosody, CRAM-MD5 through Cyrus SASL, STARTTLS
// with a test certificate) and a real second client (slixmpp) as the friend.
#include "core/Base64.h"
#include "publishing/QuillboxJabber.h"
#include "tests/support/ProsodyTestServer.h"
#include "tests/support/PumpUntil.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qbtest::PumpUntil;

QString ev(const QJsonObject &e, const char *key)
{
    return e.value(QLatin1String(key)).toString();
}

class MessagingServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        try {
            server = std::make_unique<qbtest::ProsodyTestServer>(tls);
            server->addUser("me", "secret");
            server->addUser("friend", "friendpw");
            server->start();
        } catch (const std::exception &e) {
            FAIL() << e.what();
        }
        jabber = std::make_unique<TQuillboxJabber>();
        wire(*jabber);
    }

    void wire(TQuillboxJabber &j)
    {
        j.Host = server->domain();
        j.ConnectHost = "127.0.0.1";
        j.Port = server->port();
        j.CaFile = server->caFile();
        j.ArchiveEnabled = true;
        j.ArchiveFolder = dir.path();
        j.OnLoggedIn = [this](TqxJabberClient *client) {
            ++loggedIn;
            client->SetShow(4); // as the main window does
        };
        j.OnRoster = [this](std::unique_ptr<TRoster> roster) { rosters.push_back(std::move(roster)); };
        j.OnRosterUpdate = [this](std::unique_ptr<TRoster> roster) { pushes.push_back(std::move(roster)); };
        j.OnPresence = [this](const QString &from, const QString &, int kind) {
            presences << QString("%1 %2").arg(TqxHelper::StripResource(from)).arg(kind);
        };
        j.OnMessage = [this](const QString &body, const QString &subject, const QString &from, const QString &,
                             const QString &, int kind) {
            messages << QString("%1|%2|%3|%4").arg(TqxHelper::StripResource(from), subject, body).arg(kind);
        };
        j.OnError = [this](int kind, const QString &condition, const QString &text) {
            errors << QString("%1|%2|%3").arg(kind).arg(condition, text);
        };
        j.OnCommandResult = [this](TCommand *command) { commands << QString("%1 %2").arg(command->Kind).arg(command->Jid); };
        j.OnDisconnected = [this] { ++lost; };
        j.OnParseFailure = [this](TReadResponse *, const QString &reason, int) { errors << "parse failure " + reason; };
        j.OnStreamEnd = [this] { ++streamEnds; };
    }

    bool logIn(const QString &password = "secret")
    {
        const int before = loggedIn;
        jabber->Login("me", password);
        return PumpUntil([&] { return loggedIn > before || !errors.isEmpty(); }) && loggedIn > before;
    }

    bool tls = true;
    QTemporaryDir dir;
    std::unique_ptr<qbtest::ProsodyTestServer> server;
    std::unique_ptr<TQuillboxJabber> jabber;
    int loggedIn = 0, lost = 0, streamEnds = 0;
    std::vector<std::unique_ptr<TRoster>> rosters, pushes;
    QStringList presences, messages, errors, commands;
};

TEST_F(MessagingServerTest, FriendsRosterPresenceAndMessagesBothWays)
{
    qbtest::XmppFriend peer(*server, "friend", "friendpw");
    ASSERT_NO_THROW(peer.start()) << peer.errors().toStdString();

    ASSERT_TRUE(logIn()) << errors.join('\n').toStdString() << server->log().toStdString();
    EXPECT_TRUE(jabber->Encrypted());
    EXPECT_EQ(jabber->GetJid(), "me@localhost/quillbox");
    EXPECT_EQ(jabber->GetLocalPart(), "me");
    ASSERT_EQ(rosters.size(), 1u);
    EXPECT_EQ(rosters[0]->Count(), 0);

    // The user adds the friend: the server confirms the command and pushes the new item.
    jabber->AddRosterItem("friend@elsewhere.org", "Friends", "My Friend");
    ASSERT_TRUE(PumpUntil([&] { return !commands.isEmpty() && !pushes.empty(); }));
    EXPECT_EQ(commands, QStringList{"0 friend@localhost"});
    ASSERT_EQ(pushes.back()->Count(), 1);
    EXPECT_EQ(pushes.back()->GetItem(0)->Jid, "friend@localhost");
    EXPECT_EQ(pushes.back()->GetItem(0)->Name, "My Friend");
    EXPECT_EQ(pushes.back()->GetItem(0)->Groups[0], "Friends");

    // Subscription one way: the user asks, the friend grants.
    jabber->SendSubscribe(peer.jid() + "/anything");
    ASSERT_TRUE(peer.waitFor([](const QJsonObject &e) { return ev(e, "event") == "subscribe" && ev(e, "from") == "me@localhost"; }));
    peer.command({{"cmd", "subscribed"}, {"to", "me@localhost"}});
    ASSERT_TRUE(PumpUntil([&] { return presences.contains("friend@localhost 2"); })) << presences.join(',').toStdString();
    // ... and the friend's presence arrives as available.
    ASSERT_TRUE(PumpUntil([&] { return presences.contains("friend@localhost 8"); })) << presences.join(',').toStdString();

    // The other way: the friend asks, the user grants, and sees the user come online.
    peer.command({{"cmd", "subscribe"}, {"to", "me@localhost"}});
    ASSERT_TRUE(PumpUntil([&] { return presences.contains("friend@localhost 1"); }));
    jabber->SendSubscribed("friend@localhost");
    jabber->SetShow(4);
    ASSERT_TRUE(peer.waitFor([](const QJsonObject &e) {
        return ev(e, "event") == "presence" && ev(e, "type") == "available" && ev(e, "from").startsWith("me@localhost/quillbox");
    }));

    // Messages from the friend, texts in Base64; many in a row arrive whole and in order.
    peer.command({{"cmd", "message"}, {"to", "me@localhost"}, {"subject", StrToBase64("Greetings")},
                  {"body", StrToBase64(QString::fromUtf8("Hello <b>there</b> & ünïcode"))}});
    for (int i = 0; i < 20; ++i)
        peer.command({{"cmd", "message"}, {"to", "me@localhost/quillbox"}, {"type", "chat"},
                      {"body", StrToBase64(QString("number %1").arg(i))}});
    ASSERT_TRUE(PumpUntil([&] { return messages.size() >= 21; })) << messages.join('\n').toStdString() << errors.join('\n').toStdString() << peer.errors().toStdString();
    EXPECT_EQ(messages[0], QString::fromUtf8("friend@localhost|Greetings|Hello <b>there</b> & ünïcode|4"));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(messages[i + 1], QString("friend@localhost||number %1|0").arg(i));

    // A message to the friend.
    jabber->SendMessage("friend@localhost", QString::fromUtf8("Réponse <i>ok</i>"), "Re", "en", 4);
    ASSERT_TRUE(peer.waitFor([](const QJsonObject &e) { return ev(e, "event") == "message"; }));
    QJsonObject got;
    for (const QJsonObject &e : peer.events())
        if (ev(e, "event") == "message")
            got = e;
    EXPECT_EQ(ev(got, "from"), "me@localhost/quillbox");
    EXPECT_EQ(Base64ToStr(ev(got, "body")), QString::fromUtf8("Réponse <i>ok</i>"));
    EXPECT_EQ(Base64ToStr(ev(got, "subject")), "Re");

    // Everything went into the friend's archive, newest first.
    auto archive = jabber->LoadContactMessages("friend@localhost", false);
    ASSERT_EQ(archive->Count(), 22);
    EXPECT_EQ(archive->GetItem(0)->Body, QString::fromUtf8("Réponse <i>ok</i>"));
    EXPECT_EQ(archive->GetItem(0)->Status, 0);
    EXPECT_EQ(archive->GetItem(21)->Subject, "Greetings");
    EXPECT_EQ(archive->GetItem(21)->Status, 1);

    // Log out and in again: the friend sees the user leave and come back, OnLoggedIn comes again,
    // and the roster now holds the friend with a mutual subscription.
    jabber->Logout();
    EXPECT_FALSE(jabber->Connected());
    ASSERT_TRUE(peer.waitFor([](const QJsonObject &e) { return ev(e, "event") == "presence" && ev(e, "type") == "unavailable"; }));
    ASSERT_TRUE(logIn());
    EXPECT_EQ(loggedIn, 2);
    ASSERT_EQ(rosters.size(), 2u);
    ASSERT_EQ(rosters[1]->Count(), 1);
    EXPECT_EQ(rosters[1]->GetItem(0)->Jid, "friend@localhost");
    EXPECT_EQ(rosters[1]->GetItem(0)->Subscription, 1); // both
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // Removing the friend is confirmed as a removal.
    commands.clear();
    jabber->RemoveRosterItem("friend@localhost");
    ASSERT_TRUE(PumpUntil([&] { return !commands.isEmpty(); }));
    EXPECT_EQ(commands, QStringList{"1 friend@localhost"});
}

TEST_F(MessagingServerTest, WrongPasswordIsReportedAndNotRetried)
{
    EXPECT_FALSE(logIn("not the password"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("3|not authorized")) << errors[0].toStdString();
    EXPECT_EQ(loggedIn, 0);
    PumpUntil([&] { return !jabber->Connected(); });
    EXPECT_FALSE(jabber->Connected());
    EXPECT_EQ(lost, 0); // a refused log-in is no lost connection
    // The right password works on the same client afterwards.
    errors.clear();
    ASSERT_TRUE(logIn()) << errors.join('\n').toStdString() << server->log().toStdString();
}

TEST_F(MessagingServerTest, ServerStoppedUnderTheClient)
{
    ASSERT_TRUE(logIn());
    server->stop();
    ASSERT_TRUE(PumpUntil([&] { return lost == 1; }));
    EXPECT_FALSE(jabber->Connected());
    // Once the server is back the client logs in again.
    server->start();
    jabber->Port = server->port();
    errors.clear(); // the server said why it went
    ASSERT_TRUE(logIn()) << errors.join('\n').toStdString();
    EXPECT_EQ(loggedIn, 2);
}

TEST_F(MessagingServerTest, NoServerAndUntrustedCertificate)
{
    // A port where nothing listens.
    const int port = jabber->Port;
    server->stop();
    EXPECT_FALSE(logIn());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("0|remote server not found|")) << errors[0].toStdString();
    // The server's certificate is not trusted by the system: no log-in, the reason is told.
    server->start();
    errors.clear();
    jabber->Port = server->port();
    jabber->CaFile = ""; // the system's authorities only
    EXPECT_FALSE(logIn());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("0|tls failed|") && errors[0].contains("self-signed")) << errors[0].toStdString();
    EXPECT_EQ(lost, 0);
    (void)port;
}

class MessagingPlainServerTest : public MessagingServerTest {
protected:
    MessagingPlainServerTest() { tls = false; }
};

// Without STARTTLS on offer, CRAM-MD5 runs on the plain connection.
TEST_F(MessagingPlainServerTest, LogsInWithoutTls)
{
    ASSERT_TRUE(logIn()) << errors.join('\n').toStdString() << server->log().toStdString();
    EXPECT_FALSE(jabber->Encrypted());
    jabber->SetResource("");
    jabber->Logout();
    ASSERT_TRUE(logIn());
    EXPECT_FALSE(jabber->GetResource().isEmpty()); // the server chose one
}

} // namespace
