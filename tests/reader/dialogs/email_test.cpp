// The e-mail source dialogs' decisions: rules typed into the grid, rules from a previewed cell, the
// accounts editor, and the listing of a real mailbox.
#include "core/qxEmailAccounts.h"
#include "core/qxEmailFilters.h"
#include "platform/net/Pop3Client.h"
#include "reader/EmailSourceRules.h"
#include "tests/support/Pop3TestServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Checks how cell texts become e-mail filter rules, how the accounts editor adds, applies and
// deletes accounts, and how waiting mail is listed over POP3. In the rule tests text goes in and a
// TqxEmailFilter with numeric type and action comes out, which the filter collection then stores
// under an id. The mailbox test starts its own server and runs one accepted and one refused login
// against it. No state passes from one test to the next.
TEST(EmailRules, CellsBecomeRules)
{
    struct Case {
        const char *id, *type, *action;
        int32_t wantId;
        uint8_t wantType, wantAction;
    };
    // Texts match without regard to case, and "from" and "sender" both give type 0. An unknown
    // action falls back to 0, the number "contains" also gives. An id that is empty or no number
    // becomes -1, while " 12 " is read as 12.
    const Case cases[] = {
        {"3", "SUBJECT", "Ends with", 3, 2, 2},
        {"", "from", "starts WITH", -1, 0, 1},
        {"x", "To", "whatever", -1, 1, 0},
        {" 12 ", "sender", "contains", 12, 0, 0},
    };
    for (const Case &c : cases) {
        const TqxEmailFilter rule =
            EmailRuleFromCells(QString::fromLatin1(c.id), QString::fromLatin1(c.type), QString::fromLatin1(c.action), "v");
        EXPECT_EQ(rule.id, c.wantId) << c.type;
        EXPECT_EQ(rule.ruleType, c.wantType) << c.type;
        EXPECT_EQ(rule.action, c.wantAction) << c.action;
        EXPECT_EQ(rule.pattern, QStringLiteral("v"));
    }
    EXPECT_EQ(EmailFieldText(2), QStringLiteral("Subject"));
    EXPECT_EQ(EmailActionText(1), QStringLiteral("Starts with"));
}

TEST(EmailRules, PreviewCellsBecomeRules)
{
    struct Case {
        const char *column;
        uint8_t type, action;
    };
    // The column decides the action as well as the type: an address from To or From gives action
    // 1, "Starts with", but a subject gives 0. An empty column name shares type 0 with From, yet
    // gets action 0.
    const Case cases[] = {{"To", 1, 1}, {"From", 0, 1}, {"Subject", 2, 0}, {"", 0, 0}};
    for (const Case &c : cases) {
        const TqxEmailFilter rule = EmailRuleFromPreview(QString::fromLatin1(c.column), "ann@example.org");
        EXPECT_EQ(rule.ruleType, c.type) << c.column;
        EXPECT_EQ(rule.action, c.action) << c.column;
        EXPECT_EQ(rule.pattern, QStringLiteral("ann@example.org"));
    }
}

TEST(EmailRules, RulesSavedAfterADeletionKeepDistinctIds)
{
    TqxEmailFilters filters;
    for (const char *value : {"a", "b", "c"}) {
        TqxEmailFilter rule = EmailRuleFromCells("", "Sender", "Contains", value);
        filters.SaveFilter(rule);
    }
    // Two rules remain after this, so an id taken from the count would be 2 + 1 = 3 and could
    // collide with a rule saved earlier.
    filters.DeleteFilter(2);
    TqxEmailFilter fresh = EmailRuleFromCells("", "To", "Contains", "d");
    const int32_t id = filters.SaveFilter(fresh);
    for (int i = 0; i < filters.RuleCount(); ++i) {
        // The new rule is told apart by its pattern, because its id is the very value under test.
        if (filters.GetRule(i)->pattern != QLatin1String("d")) {
            EXPECT_NE(filters.GetRule(i)->id, id);
        }
    }
}

TEST(EmailAccountsEditor, WidthListAndRequiredFields)
{
    TqxEmailAccounts accounts;
    TEmailAccountsEditor editor(accounts);
    const auto first = editor.NewAccount();
    EXPECT_EQ(first.name, QStringLiteral("untitled"));
    // One account keeps the list hidden. The second brings it up and widens the form from 350 to
    // 550, and deleting back to one reverses both.
    EXPECT_FALSE(editor.ListVisible());
    // Apply returns numbers for the required fields left empty. The user name is the third value
    // here but is reported as 1, so these numbers are not positions in this initialiser.
    const std::vector<int> missing = editor.Apply({"Home", "pop.example.org", "", "secret"});
    EXPECT_EQ(missing, std::vector<int>({1}));
    EXPECT_EQ(editor.Apply({"Home", "pop.example.org", "ann", "secret"}), std::vector<int>());

    editor.NewAccount();
    EXPECT_TRUE(editor.ListVisible());
    EXPECT_EQ(editor.FormWidth(), 550);
    // Delete returns the id of the account to show next but leaves none current, which is why the
    // id is passed to Show below.
    const int32_t shown = editor.Delete(editor.CurrentId());
    EXPECT_EQ(shown, accounts.GetAccount(0)->ID);
    EXPECT_EQ(editor.CurrentId(), -1);
    EXPECT_FALSE(editor.ListVisible());
    EXPECT_EQ(editor.FormWidth(), 350);
    EXPECT_EQ(editor.Show(shown).username, QStringLiteral("ann"));
}

TEST(WaitingMail, ListsEveryHeaderOfARealMailbox)
{
    qbtest::Pop3TestServer server;
    server.addUser("ann", "secret");
    // Each message carries its number in the subject and the Message-ID, so a mail listed out of
    // order or twice would be noticed.
    for (int i = 1; i <= 3; ++i)
        server.addMessage("ann", QStringLiteral("From: Bob <bob@example.org>\r\nTo: ann@example.org, cat@example.org\r\n"
                                                "Subject: Issue %1\r\nMessage-ID: <m%1@example.org>\r\n\r\nBody\r\n")
                                     .arg(i)
                                     .toUtf8());
    server.start();

    TqxEmailAccount account;
    account.server = server.server();
    account.username = "ann";
    account.password = "secret";
    plat::Pop3Client client;
    std::vector<TWaitingMail> mails;
    // The client is handed over unconnected and must be disconnected again on return; mails arrive
    // one by one through the callback.
    ListWaitingMail(client, account, [&](const TWaitingMail &mail) { mails.push_back(mail); });
    ASSERT_EQ(mails.size(), 3u);
    // The sender is cut down to the bare address, and the Message-ID loses its angle brackets.
    EXPECT_EQ(mails[0].from, QStringLiteral("bob@example.org"));
    EXPECT_EQ(mails[2].subject, QStringLiteral("Issue 3"));
    EXPECT_EQ(mails[1].id, QStringLiteral("m2@example.org"));
    EXPECT_TRUE(mails[0].to.contains(QStringLiteral("ann@example.org, ")));
    EXPECT_FALSE(client.connected());

    account.password = "wrong";
    // A fresh client shows that the connection is also closed when the refused login leaves the
    // function by an exception.
    plat::Pop3Client refused;
    EXPECT_THROW(ListWaitingMail(refused, account, [](const TWaitingMail &) {}), plat::EPop3Error);
    EXPECT_FALSE(refused.connected());
}
