// Mailbox subscriptions against a real POP3 server (dovecot on 127.0.0.1): which messages the rules
// select, and the articles they become.
#include "core/model/qxBaseSource.h"
#include "core/qxEmailAccounts.h"
#include "core/qxEmailFilters.h"
#include "core/model/qxRSSItem.h"
#include "feeds/EmailSourceReader.h"
#include "feeds/MimeMessage.h"
#include "platform/net/Pop3Client.h"
#include "tests/core/ScratchUserFolders.h"
#include "tests/support/Pop3TestServer.h"

#include <gtest/gtest.h>

#include <ctime>

#include <vector>

using qbtest::Pop3TestServer;

namespace {

// toLatin1 writes one byte per character, ö as F6, which is what a raw iso-8859-1 body needs. Text
// outside Latin-1 has no such byte and must not be passed in.
QByteArray latin1(const QString &text)
{
    return text.toLatin1();
}

// Builds an RFC 2047 encoded word: the UTF-8 bytes in base64, framed by the charset marker and the
// closing "?=". The text is not split, so keep it short: the 21 characters used below are 23
// bytes, 32 in base64 and 44 with the frame, under the 75 the standard allows.
QByteArray encodedWord(const QString &text)
{
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// The mailbox, in server order.
QList<QByteArray> craftedMails()
{
    // The expected title lists follow this order and one test counts seven messages, so a mail
    // added or moved here changes those expectations as well.
    QList<QByteArray> mails;
    // The date at +0200 is 16:15 in UTC, and the capitals in the sender give the lower-case
    // comparison something to do. The last body line starts with a dot, which POP3 doubles on the
    // wire and the client has to reduce to one again.
    mails << "From: Ann Lee <Ann@Example.org>\r\n"
             "To: Bob <bob@example.net>\r\n"
             "Subject: Weekly report\r\n"
             "Date: Tue, 30 Apr 2024 18:15:00 +0200\r\n"
             "Message-ID: <plain-1@example.org>\r\n"
             "MIME-Version: 1.0\r\n"
             "Content-Type: text/plain; charset=us-ascii\r\n"
             "\r\n"
             "The figures are in.\r\n"
             ".A line that starts with a dot.\r\n";
    // A multipart/alternative inside a multipart/mixed. The inner text and HTML make the article.
    // The attachment is text/plain too, so choosing parts by type alone would mix the notes into
    // it. The bytes E2 80 93 are an en dash in UTF-8.
    mails << "From: \"Lists\" <news@lists.example.com>\r\n"
             "To: Team <TEAM@Example.NET>\r\n"
             "Subject: Newsletter May\r\n"
             "Date: Wed, 01 May 2024 08:00:00 +0000\r\n"
             "Message-ID: <news-5@lists.example.com>\r\n"
             "MIME-Version: 1.0\r\n"
             "Content-Type: multipart/mixed; boundary=\"outer\"\r\n"
             "\r\n"
             "This is a multi-part message.\r\n"
             "--outer\r\n"
             "Content-Type: multipart/alternative; boundary=\"inner\"\r\n"
             "\r\n"
             "--inner\r\n"
             "Content-Type: text/plain; charset=utf-8\r\n"
             "Content-Transfer-Encoding: 8bit\r\n"
             "\r\n"
             "Plain news \xe2\x80\x93 fresh.\r\n"
             "--inner\r\n"
             "Content-Type: text/html; charset=utf-8\r\n"
             "\r\n"
             "<p>HTML news.</p>\r\n"
             "--inner--\r\n"
             "--outer\r\n"
             "Content-Type: text/plain; name=\"notes.txt\"\r\n"
             "Content-Disposition: attachment; filename=\"notes.txt\"\r\n"
             "\r\n"
             "Attached notes are no article text.\r\n"
             "--outer\r\n"
             "Content-Type: image/png\r\n"
             "Content-Transfer-Encoding: base64\r\n"
             "\r\n"
             "iVBORw0KGgo=\r\n"
             "--outer--\r\n";
    // Adjacent literals are joined before + is applied, so the whole header is one literal and the
    // base64 body is appended to it. The encoded text ends in a bare line feed, which must come
    // out of the decoder unchanged.
    mails << "From: carl@example.org\r\n"
             "To: frank@example.net\r\n"
             "Subject: Base64 note\r\n"
             "Date: Thu, 02 May 2024 09:30:00 -0500\r\n"
             "Message-ID: <b64@example.org>\r\n"
             "MIME-Version: 1.0\r\n"
             "Content-Type: text/plain; charset=utf-8\r\n"
             "Content-Transfer-Encoding: base64\r\n"
             "\r\n"
             + QStringLiteral("Grüße aus Köln.\n").toUtf8().toBase64() + "\r\n";
    // An HTML body without a text alternative. In quoted-printable, =E9 is the iso-8859-1 byte for
    // é, and a = at the end of a line is a soft break that vanishes together with the line end.
    mails << "From: Quentin <quentin@shop.example.com>\r\n"
             "To: customers@shop.example.com\r\n"
             "Subject: QP offer\r\n"
             "Date: Fri, 03 May 2024 12:00:00 +0000\r\n"
             "Message-ID: <qp@shop.example.com>\r\n"
             "MIME-Version: 1.0\r\n"
             "Content-Type: text/html; charset=iso-8859-1\r\n"
             "Content-Transfer-Encoding: quoted-printable\r\n"
             "\r\n"
             "<p>Caf=E9 au lait for everyone, with a long line broken by a soft =\r\n"
             "line break.</p>\r\n";
    // Three encodings in one mail: a Q-encoded sender name, where the underscore stands for a
    // space and =FC for ü, a base64 UTF-8 subject, and a body of raw Latin-1 bytes.
    mails << "From: =?ISO-8859-1?Q?Dora_M=FCller?= <dora@example.org>\r\n"
             "To: hans@example.de\r\n"
             "Subject: " + encodedWord(QStringLiteral("Überraschung für dich")) + "\r\n"
             "Date: Sat, 04 May 2024 07:00:00 +0000\r\n"
             "Message-ID: <umlaut@example.org>\r\n"
             "MIME-Version: 1.0\r\n"
             "Content-Type: text/plain; charset=iso-8859-1\r\n"
             "Content-Transfer-Encoding: 8bit\r\n"
             "\r\n"
             + latin1(QStringLiteral("Schöne Grüße\r\n"));
    // Two messages without Message-ID and without To, delivered with the envelope recipient.
    mails << "From: eve@example.org\r\n"
             "X-RCPT-TO: <rcpt@example.com>\r\n"
             "Subject: No id one\r\n"
             "Date: Sun, 05 May 2024 10:00:00 +0000\r\n"
             "\r\n"
             "First message without an id.\r\n";
    // Unlike the mail before it, this one has no Date either, so its article must end up with an
    // empty publishing date.
    mails << "From: eve@example.org\r\n"
             "X-RCPT-TO: <rcpt@example.com>\r\n"
             "Subject: No id two\r\n"
             "\r\n"
             "Second message without an id.\r\n";
    return mails;
}

// Runs a test under another local time zone than the UTC of the test environment.
class ScopedTimeZone {
public:
    // The old value is saved in the initializer list, before the body overwrites the variable.
    explicit ScopedTimeZone(const char *zone) : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library takes over a changed TZ when tzset runs; setting the variable alone could
        // leave the old zone in use.
        tzset();
    }
    ~ScopedTimeZone()
    {
        qputenv("TZ", m_old);
        tzset();
    }

private:
    QByteArray m_old;
};

// The space belongs to the password, so a login that cuts it at the first word fails.
const QString kUser = QStringLiteral("reader");
const QString kPassword = QStringLiteral("s3cret word");

// googletest builds a new fixture object for each test, so servers, sources and collected articles
// are not shared between tests. The reader's callbacks capture this and write into items and
// saved.
class MailboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.addUser(kUser, kPassword);
        for (const QByteArray &mail : craftedMails())
            server.addMessage(kUser, mail);
        // A fatal failure in SetUp keeps the test body from running, so no test works against a
        // server that did not start.
        ASSERT_NO_THROW(server.start());
        source.ID = 42;
        source.title = "Mail";
        // OnItem hands over ownership of the article, so it can be kept whole. SaveItem lends a
        // reference, so the title is copied out of it.
        reader.OnItem = [this](std::unique_ptr<TqxRSSItem> item) { items.push_back(std::move(item)); };
        reader.SaveItem = [this](TqxRSSItem &item) { saved.push_back(item.title); };
    }

    // The fields are server address, user name and password, in this order; the tests spell out
    // further accounts the same way.
    TMailAccount account() const { return {server.server(), kUser, kPassword}; }

    // Titles in the order of delivery, which lets one comparison check both the selection and its
    // order.
    QStringList titles() const
    {
        QStringList list;
        for (const auto &item : items)
            list << item->title;
        return list;
    }

    // Returns the first article with this title, or null if there is none. The pointer belongs to
    // items and dies with items.clear(). Callers use it unchecked, so assert the titles first.
    const TqxRSSItem *byTitle(const QString &title) const
    {
        for (const auto &item : items)
            if (item->title == title)
                return item.get();
        return nullptr;
    }

    Pop3TestServer server;
    TqxEmailSource source;
    TEmailSourceReader reader;
    std::vector<std::unique_ptr<TqxRSSItem>> items;
    std::vector<QString> saved;
};

struct RuleRow {
    // Also becomes the name of the test instance, so it has to be unique and made of letters,
    // digits and underscores.
    const char *name;
    // A rule is a pattern, a field and a kind of match. Field 0 is the sender, 1 the recipient, 2
    // the subject; match 0 is contains, 1 starts with, 2 ends with.
    std::vector<TMailRule> rules;
    // In mailbox order, whatever the order of the rules.
    QStringList expected;
};

// googletest finds this overload through the namespace of RuleRow, so it must stay in the same
// one. Without it a failing row would be printed as raw bytes.
void PrintTo(const RuleRow &row, std::ostream *os)
{
    *os << row.name;
}

class MailboxRulesTest : public MailboxTest, public ::testing::WithParamInterface<RuleRow> {};

TEST_P(MailboxRulesTest, SelectsExactlyTheMatchingMessages)
{
    const RuleRow &row = GetParam();
    // With false as the last argument the selected articles go to OnItem; with true they go to
    // SaveItem.
    reader.ReadMailbox(source, {account()}, row.rules, false);
    EXPECT_EQ(titles(), row.expected);
    EXPECT_EQ(source.count, row.expected.size());
}

// These must equal the decoded subjects of craftedMails, in the same order.
const QString W = QStringLiteral("Weekly report"), N = QStringLiteral("Newsletter May"),
              B = QStringLiteral("Base64 note"), Q = QStringLiteral("QP offer"),
              U = QStringLiteral("Überraschung für dich"), E1 = QStringLiteral("No id one"),
              E2 = QStringLiteral("No id two");

// The sender rules see the bare address: "ANN@" matches at the start although the header begins
// with the display name, and "@lists.example.com" at the end although a bracket follows it. In
// either_rule the subject rule for QP offer comes first, yet Base64 note leads the result because
// the mailbox order counts. An empty pattern, field 7 and match 9 select nothing instead of
// everything.
INSTANTIATE_TEST_SUITE_P(
    Rows, MailboxRulesTest,
    ::testing::Values(
        RuleRow{"no_rules", {}, {}},
        RuleRow{"sender_contains", {{"example.org", 0, 0}}, {W, B, U, E1, E2}},
        // Values and senders are compared in lower case.
        RuleRow{"sender_starts_with_capitals", {{"ANN@", 0, 1}}, {W}},
        RuleRow{"sender_ends_with", {{"@lists.example.com", 0, 2}}, {N}},
        // A recipient written with capitals is found by a rule in lower case.
        RuleRow{"recipient_contains", {{"team@example.net", 1, 0}}, {N}},
        RuleRow{"recipient_starts_with_name", {{"bob", 1, 1}}, {W}},
        // Without To, the envelope recipient without its brackets.
        RuleRow{"recipient_from_envelope", {{"rcpt@example.com", 1, 2}}, {E1, E2}},
        RuleRow{"subject_starts_with_capital", {{"Weekly", 2, 1}}, {W}},
        RuleRow{"subject_decoded", {{"ÜBERRASCHUNG", 2, 0}}, {U}},
        RuleRow{"subject_ends_with", {{"note", 2, 2}}, {B}},
        RuleRow{"either_rule", {{"qp", 2, 0}, {"carl@example.org", 0, 2}}, {B, Q}},
        RuleRow{"empty_pattern", {{"", 2, 0}}, {}},
        RuleRow{"unknown_field", {{"example", 7, 0}}, {}},
        RuleRow{"unknown_match", {{"example", 0, 9}}, {}}),
    [](const ::testing::TestParamInfo<RuleRow> &info) { return std::string(info.param.name); });

TEST_F(MailboxTest, SelectedMessagesBecomeArticles)
{
    const ScopedTimeZone zone("America/New_York"); // dates must not depend on the local zone
    // Each crafted sender contains an @, so this rule selects the whole mailbox.
    reader.ReadMailbox(source, {account()}, {{"@", 0, 0}}, false);
    // Fatal on purpose: the byTitle results below are used without a null check.
    ASSERT_EQ(titles(), QStringList({W, N, B, Q, U, E1, E2}));
    for (const auto &item : items)
        EXPECT_EQ(item->sourceID, 42);

    const TqxRSSItem *plain = byTitle(W);
    EXPECT_EQ(plain->author, "Ann Lee <Ann@Example.org>");
    // The guid keeps the angle brackets of the header.
    EXPECT_EQ(plain->guid, "<plain-1@example.org>");
    // The moment of the message, told in UTC.
    EXPECT_EQ(plain->published, "2024-04-30T16:15:00Z");
    // The line end and the single leading dot survive the transfer unchanged.
    EXPECT_EQ(plain->description, "The figures are in.\r\n.A line that starts with a dot.\r\n");
    EXPECT_EQ(plain->htmldescription, "");

    const TqxRSSItem *news = byTitle(N);
    // The quotes around the display name are gone.
    EXPECT_EQ(news->author, "Lists <news@lists.example.com>");
    // No line end here: the one before a boundary line belongs to the boundary, not to the part.
    EXPECT_EQ(news->description, QStringLiteral("Plain news – fresh."));
    EXPECT_EQ(news->htmldescription, "<p>HTML news.</p>");
    EXPECT_EQ(news->published, "2024-05-01T08:00:00Z");

    const TqxRSSItem *b64 = byTitle(B);
    EXPECT_EQ(b64->description, QStringLiteral("Grüße aus Köln.\n"));
    // 09:30 at -0500 is 14:30 in UTC.
    EXPECT_EQ(b64->published, "2024-05-02T14:30:00Z");

    const TqxRSSItem *qp = byTitle(Q);
    // The soft break leaves no trace: "soft " and "line" meet with the one space that stood before
    // the =.
    EXPECT_EQ(qp->htmldescription,
              QStringLiteral("<p>Café au lait for everyone, with a long line broken by a soft line break.</p>\r\n"));
    EXPECT_EQ(qp->description, "");

    const TqxRSSItem *umlaut = byTitle(U);
    EXPECT_EQ(umlaut->author, QStringLiteral("Dora Müller <dora@example.org>"));
    EXPECT_EQ(umlaut->description, QStringLiteral("Schöne Grüße\r\n"));

    // Messages without an id keep apart, each with its own key.
    const TqxRSSItem *one = byTitle(E1), *two = byTitle(E2);
    // Without a Message-ID the reader makes up a key with this prefix. Both mails share sender and
    // recipient, so the key has to depend on more than those.
    EXPECT_TRUE(one->guid.startsWith("mail:"));
    EXPECT_TRUE(two->guid.startsWith("mail:"));
    EXPECT_NE(one->guid, two->guid);
    EXPECT_EQ(one->published, "2024-05-05T10:00:00Z");
    EXPECT_EQ(two->published, "") << "no date, no invented one";
}

TEST_F(MailboxTest, AccountsFromTheirFileAndRulesFromTheSource)
{
    // Declared first so that it outlives the accounts file, which is written, inspected and read
    // again during the test.
    const ScratchUserFolders folders;
    {
        TqxEmailAccounts accounts;
        accounts.FileName = TqxEmailAccounts::DefaultFileName();
        TqxEmailAccount *first = accounts.Add();
        first->name = "Home";
        first->server = server.server();
        first->username = kUser;
        first->password = kPassword;
        accounts.Add()->server = "unused.example.org"; // no user name: not kept
        accounts.Save();
    }
    // Looks at the raw bytes on disk, not at what the accounts class would read back.
    QFile file(TqxEmailAccounts::DefaultFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(kPassword.toUtf8())) << "the password is kept protected";

    // In the filter XML, type is the field and action the kind of match. The first filter
    // therefore wants subjects starting with Weekly, the second recipients containing the team
    // address.
    source.emailfilter = std::make_shared<TqxEmailFilters>();
    source.emailfilter->LoadFromText(R"(<?xml version="1.0"?><filters>)"
                                     R"(<filter action="1" type="2" id="1">Weekly</filter>)"
                                     R"(<filter action="0" type="1" id="2">TEAM@example.net</filter></filters>)");
    // This overload takes the accounts from their file and the rules from source.emailfilter.
    reader.ReadMailbox(source, false);
    EXPECT_EQ(titles(), QStringList({W, N}));

    // A mailbox without rules selects nothing; an accounts file that is missing has no accounts.
    items.clear();
    // A source may have no filter object at all; that counts as having no rules.
    source.emailfilter.reset();
    reader.ReadMailbox(source, false);
    reader.AccountsFile = folders.root() + "missing.xml";
    source.emailfilter = std::make_shared<TqxEmailFilters>();
    source.emailfilter->LoadFromText(R"(<filters><filter action="0" type="0" id="1">@</filter></filters>)");
    reader.ReadMailbox(source, false);
    // items is not cleared between the two reads, so this covers both of them.
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(source.count, 0);
}

TEST_F(MailboxTest, MessagesStayAndKeepTheirKeys)
{
    const std::vector<TMailRule> all{{"@", 0, 0}};
    reader.ReadMailbox(source, {account()}, all, false);
    // The first articles are kept alive for the comparison. The clear that follows gives the
    // moved-from vector a known state before OnItem fills it again.
    std::vector<std::unique_ptr<TqxRSSItem>> first = std::move(items);
    items.clear();
    reader.ReadMailbox(source, {account()}, all, false);
    // Fatal because the loop indexes both vectors with the size of one.
    ASSERT_EQ(items.size(), first.size());
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->guid, first[i]->guid);

    // A separate client asks the server itself: all seven messages are still there after two
    // reads, so reading deletes nothing.
    plat::Pop3Client pop;
    pop.setServer(server.server());
    pop.setUserName(kUser);
    pop.setPassword(kPassword);
    pop.connect();
    EXPECT_EQ(pop.messageCount(), 7);
}

TEST_F(MailboxTest, WithSaveTheStoreTakesTheArticles)
{
    reader.ReadMailbox(source, {account()}, {{"example.org", 0, 0}}, true);
    // SaveItem replaces OnItem rather than adding to it, while source.count still counts the
    // selected messages.
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(saved, std::vector<QString>({W, B, U, E1, E2}));
    EXPECT_EQ(source.count, 5);
}

TEST_F(MailboxTest, EveryAccountIsReadUntilOneFails)
{
    server.addUser("second", "other");
    // Added while the server is already running; the mail has neither Date nor Message-ID.
    server.addMessage("second", "From: zoe@example.org\r\nSubject: From the second box\r\n\r\nHi\r\n");
    const std::vector<TMailRule> rules{{"zoe", 0, 1}, {"Weekly", 2, 1}};

    reader.ReadMailbox(source, {account(), {server.server(), "second", "other"}}, rules, false);
    // The order is that of the accounts, although the rule for the second box is listed first.
    // Both rules apply to both accounts.
    EXPECT_EQ(titles(), QStringList({W, "From the second box"}));

    // A refused login ends the source; what the accounts before it gave is kept and counted.
    items.clear();
    // The third account is valid and holds a matching mail, so its absence from the titles shows
    // that reading stopped at the refusal.
    EXPECT_THROW(reader.ReadMailbox(source, {account(), {server.server(), "second", "wrong"}, {server.server(), "second", "other"}},
                                    rules, false),
                 plat::EPop3LoginError);
    EXPECT_EQ(titles(), QStringList({W}));
    EXPECT_EQ(source.count, 1);

    items.clear();
    // A port nobody listens on, so the connection itself fails before any login.
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(Pop3TestServer::unusedPort());
    EXPECT_THROW(reader.ReadMailbox(source, {{closed, kUser, kPassword}}, rules, false), plat::EPop3Error);
    // The count starts again with each read; the 1 from the read before does not linger.
    EXPECT_EQ(source.count, 0);
}

// --- TLS ---

class MailboxTlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.addUser(kUser, kPassword);
        // One mail is enough here, because these tests are about the connection and not about the
        // rules.
        server.addMessage(kUser, craftedMails().first());
        ASSERT_NO_THROW(server.start());
        reader.OnItem = [this](std::unique_ptr<TqxRSSItem> item) { items.push_back(std::move(item)); };
    }

    Pop3TestServer server{Pop3TestServer::Tls::Required};
    TqxEmailSource source;
    TEmailSourceReader reader;
    std::vector<std::unique_ptr<TqxRSSItem>> items;
    const std::vector<TMailRule> all{{"@", 0, 0}};
};

TEST_F(MailboxTlsTest, StlsAndPop3sWithAVerifiedCertificate)
{
    // The test server's certificate is accepted because this names the authority to check it
    // against; the next test leaves it out.
    reader.CaFile = server.caFile();
    // The plain port upgrades with STLS (the server refuses a login without TLS).
    reader.ReadMailbox(source, {{server.server(), kUser, kPassword}}, all, false);
    // The TLS port, named so.
    reader.ReadMailbox(source, {{QStringLiteral("pop3s://127.0.0.1:%1").arg(server.tlsPort()), kUser, kPassword}}, all,
                       false);
    // Both reads add to the same vector, one article each. The check is fatal because items[1] is
    // used next.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->guid, "<plain-1@example.org>");
    EXPECT_EQ(server.log().count(QLatin1String("Login: user=<reader>")), 2);
    // Both login lines have to carry the TLS mark, so neither path fell back to plain text. The
    // log is printed if they do not.
    EXPECT_EQ(server.log().count(QLatin1String(", TLS,")), 2) << server.log().toStdString();
}

// CaFile stays unset, so the certificate cannot be verified. Both ways into TLS must fail with the
// TLS error.
TEST_F(MailboxTlsTest, AnUntrustedCertificateIsRefused)
{
    EXPECT_THROW(reader.ReadMailbox(source, {{server.server(), kUser, kPassword}}, all, false), plat::EPop3TlsError);
    EXPECT_THROW(reader.ReadMailbox(source, {{QStringLiteral("pop3s://127.0.0.1:%1").arg(server.tlsPort()), kUser,
                                              kPassword}},
                                    all, false),
                 plat::EPop3TlsError);
    EXPECT_TRUE(items.empty());
    // The server saw no successful login, so the reader gave up before it had a session.
    EXPECT_FALSE(server.log().contains(QLatin1String("Login: user=<reader>")));
}

} // namespace
