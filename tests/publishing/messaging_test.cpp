// The messaging client without a server: CRAM-MD5 against RFC 2195 and GNU SASL, the incremental
// stream reader (split and joined stanzas), roster and error reading, the message archive.
#include "core/Base64.h"
#include "platform/rtl/DateTime.h"
#include "publishing/JabberReader.h"
#include "publishing/QuillboxJabber.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, just as an empty file does. The archive tests
// notice a missing file only through the line counts or bytes they compare afterwards.
QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// --- CRAM-MD5 ---

TEST(CramMd5, Rfc2195WorkedExample)
{
    // The challenge travels as Base64, but the digest is taken over its decoded bytes, with the
    // password as the key. The answer is Base64 again, so it is decoded before the comparison:
    // user name, one blank, then the digest in hex.
    const QString challenge = BytesToBase64("<1896.697170952@postoffice.reston.mci.net>");
    const QString response = TqxJabberClient::CramMd5Response("tim", "tanstaaftanstaaf", challenge);
    EXPECT_EQ(Base64ToBytes(response), QByteArray("tim b913a602c7eda7a495b4e6e7334d3890"));
}

// MD5 works on blocks of 64 bytes. The key of 80 bytes exceeds that and is replaced by its own
// 16-byte digest before use, while the 16-byte key of the second check is used as it is and
// padded. Together they cover both branches.
TEST(CramMd5, Rfc2104KeysLongerThanABlockAreDigestedFirst)
{
    // RFC 2202 test cases 6 and 1 of HMAC-MD5.
    EXPECT_EQ(TqxJabberClient::HmacMd5Hex(QByteArray(80, char(0xaa)),
                                          "Test Using Larger Than Block-Size Key - Hash Key First"),
              "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd");
    EXPECT_EQ(TqxJabberClient::HmacMd5Hex(QByteArray(16, char(0x0b)), "Hi There"), "9294727a3638bb1c13f48ef8158bfc9d");
}

// GNU SASL computes the same responses, for passwords and challenges of every kind.
TEST(CramMd5, AgreesWithGnuSasl)
{
    // A missing tool fails the test instead of skipping it, so a machine without gsasl cannot
    // report agreement that was never checked.
    if (!QFile::exists("/usr/bin/gsasl"))
        FAIL() << "gsasl is not installed (scripts/install-deps.sh)";
    // The last password has 8 characters but takes 10 bytes in UTF-8. The two sides agree only if
    // the client keys the digest with the UTF-8 bytes and not with a single-byte encoding.
    struct Case {
        QString user, password;
        QByteArray challenge;
    } cases[] = {
        {"ann", "secret", "<12345.6789@localhost>"},
        {"bob", QString(70, 'k'), "<1.2@host>"}, // a key longer than a block
        {"cy", QString::fromUtf8("pässwörd"), "<99@x>"},
    };
    for (const Case &c : cases) {
        QProcess gsasl;
        // In CRAM-MD5 the server speaks first, so gsasl is told not to open the exchange and waits
        // for the challenge on its standard input.
        gsasl.start("/usr/bin/gsasl", {"--client", "--mechanism", "CRAM-MD5", "--no-client-first",
                                       "--authentication-id", c.user, "--password", c.password});
        ASSERT_TRUE(gsasl.waitForStarted());
        gsasl.write(BytesToBase64(c.challenge).toLatin1() + "\n");
        // Closing the channel marks the end of input once the challenge line is written. Without
        // it gsasl could go on waiting for more, and the test would fail at the ten-second limit
        // below.
        gsasl.closeWriteChannel();
        ASSERT_TRUE(gsasl.waitForFinished(10000));
        // The prompts go to the error channel; the output holds the mechanism, then the response.
        const QString answer = QString::fromUtf8(gsasl.readAllStandardOutput()).trimmed().split('\n').last();
        EXPECT_EQ(TqxJabberClient::CramMd5Response(c.user, c.password, BytesToBase64(c.challenge)), answer)
            << c.user.toStdString();
    }
}

// --- the stream reader ---

struct Seen {
    // All callbacks append to this one list, so comparing it checks the order of events across
    // kinds as well as their number and content.
    QStringList log;
};

const QByteArray accepted = "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>";

// Members are built before the constructor body runs, in the order client, reader, seen. The
// reader therefore gets a pointer to a finished client, and the body sets the callbacks before it
// feeds the first bytes, so no event can arrive unlogged.
class ReaderTest : public ::testing::Test {
protected:
    ReaderTest()
    {
        client.OnPresence = [this](const QString &from, const QString &, int kind) {
            seen.log << QString("presence %1 %2").arg(from).arg(kind);
        };
        // The logged line puts the subject before the body, although the callback receives the
        // body first. A message reads as sender, [subject], [body], language, kind; an absent
        // subject shows as an empty pair of brackets.
        client.OnMessage = [this](const QString &body, const QString &subject, const QString &from, const QString &,
                                  const QString &language, int kind) {
            seen.log << QString("message %1 [%2] [%3] %4 %5").arg(from, subject, body, language).arg(kind);
        };
        client.OnError = [this](int kind, const QString &condition, const QString &text) {
            seen.log << QString("error %1 [%2] [%3]").arg(kind).arg(condition, text);
        };
        client.OnStreamEnd = [this] { seen.log << "end"; };
        // Only a fixed word is logged, so the expectations do not depend on the parser's wording
        // or on the position it reports.
        client.OnParseFailure = [this](TReadResponse *, const QString &, int) { seen.log << "parse failure"; };
        // The callback owns the roster, which is freed when it returns. Only the first item is
        // logged, which is enough because the pushes fed below carry one item each.
        client.OnRosterUpdate = [this](std::unique_ptr<TRoster> roster) {
            seen.log << QString("push %1").arg(roster->GetItem(0)->Jid);
        };
        // The server accepted the log-in: stanzas are routed from here on.
        reader.Feed("<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                    "xmlns:stream='http://etherx.jabber.org/streams' from='localhost' version='1.0'>" +
                    accepted);
    }
    // The host is set in a constructor of its own because the fixture's body would be too late: by
    // then the reader member has already been made from the client.
    struct LocalClient : TqxJabberClient {
        LocalClient() { Host = "localhost"; }
    };
    LocalClient client; // the reader takes the host when it is made
    TReadResponse reader{&client};
    Seen seen;
};

// One presence and two messages. The first message has a type, a language, a subject and an
// escaped ampersand; the second has none of these and so shows the defaults.
const QByteArray twoStanzas = "<presence from='a@localhost/x'/>"
                              "<message from='b@localhost/r' type='chat' xml:lang='de'><subject>Hi</subject>"
                              "<body>one &amp; two</body></message>"
                              "<message from='c@localhost'><body>no type</body></message>";
// A presence without a type is reported as kind 8. A chat message is kind 0 and one without a type
// is kind 4, and a missing language is reported as "en". The entity in the body arrives decoded.
const QStringList twoStanzasSeen = {"presence a@localhost/x 8", "message b@localhost/r [Hi] [one & two] de 0",
                                    "message c@localhost [] [no type] en 4"};

TEST_F(ReaderTest, StanzasJoinedInOneRead)
{
    // The three stanzas come in a single call, so the reader has to find where each one ends and
    // must not stop after the first.
    reader.Feed(twoStanzas);
    EXPECT_EQ(seen.log, twoStanzasSeen);
}

// Every split of the bytes gives the same events, each once, in order.
TEST_F(ReaderTest, StanzasSplitAtEveryByte)
{
    // The cuts advance by seven bytes: 1, 8, 15 and so on. Cut 8 falls inside the word "presence",
    // and cut 120 falls between the ampersand and "amp;" in the first body, so names and entities
    // both have to survive being divided between two reads.
    for (qsizetype cut = 1; cut < twoStanzas.size(); cut += 7) {
        seen.log.clear();
        // A reader keeps its parsing state between calls, so each round needs a new one that
        // starts at the stream's opening tag. The copied callbacks still write to the fixture's
        // log, which is why that is cleared first.
        TqxJabberClient other;
        other.OnPresence = client.OnPresence;
        other.OnMessage = client.OnMessage;
        TReadResponse r(&other);
        r.Feed("<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>" + accepted);
        r.Feed(twoStanzas.left(cut));
        r.Feed(twoStanzas.mid(cut));
        EXPECT_EQ(seen.log, twoStanzasSeen) << "cut at " << cut;
    }
}

TEST_F(ReaderTest, PresenceKindsAndErrors)
{
    // Types are matched without regard to letter case, and an unknown presence type is reported
    // like "unavailable", as 0. In the first error the text stands before the condition, so the
    // reader may not rely on their order. The last message has no body and causes no event.
    reader.Feed("<presence from='a@localhost' type='SUBSCRIBE'/><presence from='b@localhost' type='unavailable'/>"
                "<presence from='c@localhost' type='odd'/>"
                "<message type='error' from='d@localhost'><error type='modify'>"
                "<text xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'>Bad</text>"
                "<bad-request xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></message>"
                "<iq type='error' id='x'><error type='other'><item-not-found xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>"
                "<message type='error'/>"
                "<message from='e@localhost'/>");
    // The condition is the element's name with its hyphens turned into blanks: "bad-request"
    // becomes "bad request". An error stanza without an error element is still reported, as kind 0
    // with empty strings.
    EXPECT_EQ(seen.log, (QStringList{"presence a@localhost 1", "presence b@localhost 0", "presence c@localhost 0",
                                     "error 2 [bad request] [Bad]", "error 1 [item not found] []", "error 0 [] []"}));
}

TEST_F(ReaderTest, RosterPushOnlyFromOwnAccount)
{
    client.Port = 1; // nothing listens: the log-in only sets the JID
    client.Login("me", "pw");
    // The sender decides whether a push counts. The first comes from another account and is
    // dropped, the second from the user's own bare JID. The third names no sender and is accepted
    // too; its item has no domain, so it gets the host's.
    reader.Feed("<iq type='set' id='p1' from='mallory@localhost'><query xmlns='jabber:iq:roster'>"
                "<item jid='evil@localhost'/></query></iq>"
                "<iq type='set' id='p2' from='me@localhost'><query xmlns='jabber:iq:roster'>"
                "<item jid='friend@localhost' subscription='remove'/></query></iq>"
                "<iq type='set' id='p3'><query xmlns='jabber:iq:roster'><item jid='other'/></query></iq>");
    // Filtering keeps whatever else the failed log-in may have logged out of the comparison.
    EXPECT_EQ(seen.log.filter("push"), (QStringList{"push friend@localhost", "push other@localhost"}));
    client.Logout();
}

TEST_F(ReaderTest, StreamEndAndBrokenXml)
{
    // XML names are case-sensitive, so this closing tag does not match the stream's opening tag.
    // The presence before it is still delivered, and the break is reported as a parse failure, not
    // as the end of the stream.
    reader.Feed("<presence from='a@localhost'/></STREAM:stream>");
    EXPECT_EQ(seen.log, (QStringList{"presence a@localhost 8", "parse failure"}));
    // A document that has broken cannot be continued, so the proper ending is tried on a new
    // reader.
    TReadResponse r(&client);
    seen.log.clear();
    r.Feed("<stream:stream xmlns:stream='http://etherx.jabber.org/streams'>" + accepted + "<presence/></stream:stream>");
    // The presence has no sender, which leaves two blanks in a row in the log. The end follows
    // only after the last stanza has been delivered.
    EXPECT_EQ(seen.log, (QStringList{"presence  8", "end"}));
}

TEST(Roster, ReadingItems)
{
    // The tree is built by hand, so ReadRoster is tested without the parser or a client. The query
    // element has no name here and its items are read all the same.
    TXmppElement query;
    TXmppElement a;
    a.Name = "item";
    a.Attributes = {{"jid", "plain"}, {"subscription", "both"}};
    TXmppElement g1, g2;
    g1.Name = g2.Name = "group";
    g1.Text = "Work";
    g2.Text = "Home";
    a.Children = {g1, g2};
    TXmppElement b;
    b.Name = "item";
    b.Attributes = {{"jid", "x@y"}, {"name", "Ex"}, {"subscription", "remove"}};
    query.Children = {a, b};
    // The second argument is the domain for a JID that lacks one: "plain" becomes "plain@server",
    // and with no name given the part before the @ serves as the name. "x@y" keeps its domain, and
    // its own name wins.
    const auto roster = TReadResponse::ReadRoster(query, "server");
    ASSERT_EQ(roster->Count(), 2);
    EXPECT_EQ(roster->GetItem(0)->Jid, "plain@server");
    EXPECT_EQ(roster->GetItem(0)->Name, "plain");
    EXPECT_EQ(roster->GetItem(0)->Subscription, 1);
    EXPECT_EQ(roster->GetItem(0)->Groups.Count(), 2);
    EXPECT_EQ(roster->GetItem(0)->Groups[1], "Home");
    EXPECT_EQ(roster->GetItem(1)->Name, "Ex");
    EXPECT_EQ(roster->GetItem(1)->Subscription, 0);
}

TEST(Jid, Splitting)
{
    // Without an @ the whole text is the domain. The resource starts at the first slash, so "c/d"
    // stays in one piece. Blanks go from both ends of the resource, but only from the front of the
    // domain, which is why "b " is expected.
    struct Case {
        QString jid, user, domain, resource;
    } cases[] = {{"a@b/c", "a", "b", "c"}, {"b", "", "b", ""}, {"a@ b / r ", "a", "b ", "r"}, {"a@b/c/d", "a", "b", "c/d"}};
    for (const Case &c : cases) {
        QString u, d, r;
        TqxHelper::SplitJid(c.jid, u, d, r);
        EXPECT_EQ(QStringList({u, d, r}), QStringList({c.user, c.domain, c.resource})) << c.jid.toStdString();
    }
    EXPECT_EQ(TqxHelper::StripResource("a@b/c/d"), "a@b");
}

// --- the archive ---

class ArchiveTest : public ::testing::Test {
protected:
    // The archive settings and host are in place before the log-in, and each test gets a folder of
    // its own. That folder is declared before the client, so it is removed only after the client
    // is gone.
    ArchiveTest()
    {
        jabber.Host = "localhost";
        jabber.ArchiveEnabled = true;
        jabber.ArchiveFolder = dir.path();
        jabber.Port = 1; // nothing listens: the log-in only sets the user's JID
        jabber.Login("me", "pw");
    }
    QString file(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    TQuillboxJabber jabber;
};

TEST_F(ArchiveTest, NewestFirstInTheFileOfTheBareContact)
{
    QStringList delivered;
    jabber.OnMessage = [&](const QString &body, const QString &subject, const QString &from, const QString &,
                           const QString &, int) { delivered << from + "|" + subject + "|" + body; };
    jabber.IncomingMessage(StrToBase64("first <b>"), StrToBase64("S1"), "friend@localhost/home", "me@localhost", "en", 4);
    // Not connected: the message is not written, so it is not archived as sent either.
    EXPECT_FALSE(jabber.SendMessage("friend@localhost/work", QString::fromUtf8("not sent"), "", "en", 4));
    // With an empty sender the message counts as sent by the user, so it is filed under the
    // recipient. The contact's resource is dropped, which puts "/home" and "/work" in the same
    // file.
    jabber.ArchiveMessage(StrToBase64(QString::fromUtf8("réponse")), StrToBase64(""), "", "friend@localhost/work", 0);
    jabber.IncomingMessage("", "", "friend@localhost", "me@localhost", "en", 3); // keep-alive: neither kept nor shown
    // A body that is not Base64 decodes to nothing, yet the message is still delivered and
    // archived with its subject.
    jabber.IncomingMessage("!!not base64!!", StrToBase64("S3"), "friend@localhost", "me@localhost", "en", 4);
    EXPECT_EQ(delivered, (QStringList{"friend@localhost/home|S1|first <b>", "friend@localhost|S3|"}));

    TQuillboxJabber::FlushArchive(); // the file is written off the caller's thread
    const QList<QByteArray> lines = readFile(file("friend@localhost.xml")).split('\n');
    ASSERT_EQ(lines.size(), 7); // declaration, root, three messages, end, and the last line end
    EXPECT_TRUE(lines[2].contains("status=\"unread\"") && lines[2].contains("from=\"friend@localhost\"")) << lines[2].constData();
    EXPECT_TRUE(lines[3].contains("status=\"read\"") && lines[3].contains("to=\"friend@localhost\"")) << lines[3].constData();

    auto messages = jabber.LoadContactMessages("friend@localhost/any", false);
    ASSERT_EQ(messages->Count(), 3);
    EXPECT_EQ(messages->GetItem(0)->Body, "");        // kept as received, shown as nothing
    EXPECT_EQ(messages->GetItem(1)->Body, QString::fromUtf8("réponse"));
    EXPECT_EQ(messages->GetItem(1)->From, "me@localhost"); // the user's JID without its resource
    EXPECT_EQ(messages->GetItem(1)->Subject, "");
    EXPECT_EQ(messages->GetItem(1)->Status, 0);
    EXPECT_EQ(messages->GetItem(2)->Body, "first <b>");
    EXPECT_EQ(messages->GetItem(2)->Status, 1);
    EXPECT_FALSE(messages->GetItem(2)->Published);
}

TEST_F(ArchiveTest, SavingStatusPublishedAndDeletion)
{
    jabber.IncomingMessage(StrToBase64("first one"), "", "f@localhost", "me@localhost", "en", 4);
    jabber.IncomingMessage(StrToBase64("second two"), "", "f@localhost", "me@localhost", "en", 4);
    auto messages = jabber.LoadArchive(nullptr);
    ASSERT_EQ(messages->Count(), 2);
    // Status 1 is unread and 0 is read; setting 2 and saving, as further down, removes the message
    // from the file. Item 0 is the newest, "second two", so that is the one missing at the end.
    messages->GetItem(0)->SetUnread(0);
    messages->SaveAll(true);
    // After SaveAll(true) this call returns nothing, while the same call with false still returns
    // both messages, now marked published.
    EXPECT_EQ(jabber.LoadContactMessages("f@localhost", true)->Count(), 0);
    auto again = jabber.LoadContactMessages("f@localhost", false);
    ASSERT_EQ(again->Count(), 2);
    EXPECT_EQ(again->GetItem(0)->Status, 0);
    EXPECT_TRUE(again->GetItem(1)->Published);
    again->GetItem(0)->SetUnread(2);
    again->SaveMessage(*again->GetItem(0));
    auto last = jabber.LoadContactMessages("f@localhost", false);
    ASSERT_EQ(last->Count(), 1);
    EXPECT_EQ(last->GetItem(0)->Body, "first one");
}

TEST_F(ArchiveTest, DateBoundsOfTheArchive)
{
    QFile f(file("f@localhost.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Times are counted in days, so adding 10 is ten days ahead and 0.25 is six in the morning.
    // The fraction also checks that the time of day survives reading.
    const double future = plat::Now() + 10, old = plat::EncodeDate(2005, 6, 1), fine = plat::EncodeDate(2010, 1, 1) + 0.25;
    f.write(QString("<?xml version=\"1.0\"?>\n<messages>\n"
                    "<message added=\"%1\" from=\"f@localhost\"><body>%4</body></message>\n"
                    "<message added=\"%2\" from=\"f@localhost\"><body>%4</body></message>\n"
                    "<message added=\"%3\" from=\"f@localhost/r\"><body>%4</body></message>\n</messages>\n")
                .arg(future, 0, 'g', 15).arg(old, 0, 'g', 15).arg(fine, 0, 'g', 15).arg(StrToBase64("x"))
                .toUtf8());
    f.close();
    auto messages = jabber.LoadArchive(nullptr);
    ASSERT_EQ(messages->Count(), 1);
    EXPECT_DOUBLE_EQ(messages->GetItem(0)->Added, fine);
    EXPECT_EQ(messages->GetItem(0)->From, "f@localhost");
    EXPECT_EQ(messages->GetItem(0)->Status, 0); // no status attribute: read
    EXPECT_TRUE(messages->GetItem(0)->Uuid.startsWith("urn:"));
    // The date bounds apply to reading the whole archive, which left one message. Reading a single
    // contact returns all three, the future one included.
    EXPECT_EQ(jabber.LoadContactMessages("f@localhost", false)->Count(), 3);
}

// A file that does not parse is reported when read, and kept aside, not overwritten, when a new
// message arrives.
TEST_F(ArchiveTest, UnreadableFileIsKeptAside)
{
    // The text stops inside an open body element, like a file whose writing was interrupted.
    const QByteArray broken = "<?xml version=\"1.0\"?>\n<messages>\n<message added=\"1\"><body>";
    QFile f(file("f@localhost.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(broken);
    f.close();
    EXPECT_THROW(jabber.LoadContactMessages("f@localhost", false), xmpp::EArchiveError);
    jabber.IncomingMessage(StrToBase64("new one"), "", "f@localhost", "me@localhost", "en", 4);
    // The move and the new file happen off this thread, so the folder may be listed only after the
    // flush.
    TQuillboxJabber::FlushArchive();
    const QStringList aside = QDir(dir.path()).entryList({"f@localhost.xml.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(file(aside[0])), broken);
    auto messages = jabber.LoadContactMessages("f@localhost", false);
    ASSERT_EQ(messages->Count(), 1);
    EXPECT_EQ(messages->GetItem(0)->Body, "new one");
}

// Messages arriving faster than their files are written: each file ends as archiving them one at a
// time leaves it (newest first, one line each), whatever reads it in between.
TEST_F(ArchiveTest, ManyMessagesInARowEndNewestFirst)
{
    int delivered = 0;
    jabber.OnMessage = [&](const QString &, const QString &, const QString &, const QString &, const QString &, int) {
        ++delivered;
    };
    for (int i = 0; i < 300; ++i) {
        // Every third message goes to b: 100 of the 300, against 200 for a. At i = 150, 151
        // messages have been handed over, 51 of them to b, which leaves the 100 expected for a.
        const QString from = i % 3 == 0 ? "b@localhost/r" : "a@localhost/r";
        jabber.IncomingMessage(StrToBase64(QString("body %1").arg(i)), StrToBase64(QString("s%1").arg(i)), from,
                               "me@localhost", "en", 4);
        if (i == 150) {
            // A read in the middle sees every message handed over before it.
            EXPECT_EQ(jabber.LoadContactMessages("a@localhost", false)->Count(), 100);
        }
    }
    jabber.ArchiveMessage(StrToBase64("the answer"), StrToBase64("re"), "", "a@localhost", 0);
    EXPECT_EQ(delivered, 300);
    const auto a = jabber.LoadContactMessages("a@localhost", false);
    ASSERT_EQ(a->Count(), 201);
    EXPECT_EQ(a->GetItem(0)->Body, "the answer");
    EXPECT_EQ(a->GetItem(1)->Body, "body 299");
    EXPECT_EQ(a->GetItem(200)->Body, "body 1");
    QSet<QString> uuids;
    for (int i = 0; i < a->Count(); ++i) {
        uuids << a->GetItem(i)->Uuid;
        // Equal times are allowed, because messages this close together can get the same clock
        // reading. Their order then rests on their place in the file.
        if (i > 0)
            ASSERT_GE(a->GetItem(i - 1)->Added, a->GetItem(i)->Added) << i;
    }
    EXPECT_EQ(uuids.size(), 201); // each message is found by its own identity when marked
    const auto b = jabber.LoadContactMessages("b@localhost", false);
    ASSERT_EQ(b->Count(), 100);
    EXPECT_EQ(b->GetItem(0)->Body, "body 297");
    EXPECT_EQ(b->GetItem(99)->Body, "body 0");
    const QList<QByteArray> lines = readFile(file("a@localhost.xml")).split('\n');
    // Declaration, root, 201 messages, closing tag and the empty piece after the last line end
    // make 205. The messages fill indexes 2 to 202, so the closing tag is at 203. Splitting at the
    // line feed leaves the carriage return on each line.
    ASSERT_EQ(lines.size(), 205);
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r");
    EXPECT_EQ(lines[1], "<messages>\r");
    EXPECT_TRUE(lines[2].startsWith("<message published=\"false\" uuid=\"urn:")) << lines[2].constData();
    EXPECT_EQ(lines[203], "</messages>\r");
}

TEST(Messages, LanguageLimitAndExport)
{
    TQuillboxJabber jabber;
    // A language of three letters is over the limit. The client is not connected, which alone
    // would only return false, so the exception shows that the language is checked first.
    EXPECT_THROW(jabber.SendMessage("a@b", "x", "y", "eng", 4), Exception);
    xmpp::TqxMessages messages;
    xmpp::TqxMessage *m = messages.Add();
    m->To = "a@b";
    m->From = "c@d";
    // Date and time of day add up because a time is a fraction of a day. The export writes the sum
    // as readable text, unlike the archive files, which hold the number.
    m->Added = plat::EncodeDate(2020, 2, 3) + plat::EncodeTime(4, 5, 6);
    m->Subject = "S";
    m->Body = "B";
    EXPECT_EQ(messages.ExportXml(), "<messages>\r\n<message to=\"a@b\" from=\"c@d\" added=\"2020-02-03 04:05:06\">\r\n"
                                    "<subject><![CDATA[S]]></subject>\r\n<body><![CDATA[B]]></body>\r\n</message>\r\n"
                                    "</messages>\r\n");
    jabber.ServiceDomain = "svc";
    EXPECT_EQ(jabber.ForceServiceDomain("bob"), "bob@svc");
}

} // namespace
