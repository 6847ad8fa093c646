// The messaging dialogs: what they derive and return, the add-friend choices.
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "publishing/MessagingRules.h"
#include "publishing/ui/formMessaging.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(MessagingRules, SubjectFromHtml)
{
    // Twelve four-letter words with eleven spaces between them are 59 characters, 60 with a space
    // after the last, so the thirteenth word is dropped whole. In the third case both the file and
    // the web address go, and the words around them are joined by single spaces.
    struct Case {
        QString html, subject;
    } cases[] = {
        {"Found at <a href=\"http://x.org/p\">http://x.org/p</a><br><br>The page text", "The page text"},
        {"<p>aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn</p>",
         "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll"}, // stops once 60 are reached
        {"see file:///etc/passwd and http://a.b now", "see and now"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(messaging_rules::DeriveSubject(c.html), c.subject) << c.html.toStdString();
}

TEST(MessagingRules, AddressesAndGroups)
{
    EXPECT_TRUE(messaging_rules::IsServiceAddress("bob", "svc.org"));
    // Letter case in the domain and a trailing space do not count; a bare name, as above, already
    // passes for an address of the service.
    EXPECT_TRUE(messaging_rules::IsServiceAddress("bob@SVC.org ", "svc.org"));
    EXPECT_FALSE(messaging_rules::IsServiceAddress("bob@mail.org", "svc.org"));
    EXPECT_EQ(messaging_rules::GroupsOf({}, "<None>"), QStringList());
    // The group "b" is in the list and also given on its own, yet comes out once; the empty name
    // is dropped.
    EXPECT_EQ(messaging_rules::GroupsOf({"b", "a", ""}, "b"), (QStringList{"a", "b"}));
    EXPECT_EQ(messaging_rules::RecipientsOf(" a@b , c,, "), (QStringList{"a@b", "c"}));
}

// The messaging account: what can be stored, and its way into the settings and back.
TEST(MessagingRules, XmppAccountChecksAndSettings)
{
    QTemporaryDir dir;
    // An empty file is enough here: the check accepts it because it exists, while missing.pem in
    // the same folder is refused.
    QFile ca(dir.filePath("ca.pem"));
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    ca.close();
    // Spaces around the account are tolerated, one inside it is not, and neither is a part after a
    // slash. Port 1 passes; 0 and 70000 lie outside the TCP range, which ends at 65535. An empty
    // CaFile means none was given and is accepted.
    const struct {
        const char *account;
        int port;
        QString caFile;
        bool ok;
    } cases[] = {
        {"ann@example.org", 5222, QString(), true},
        {" ann@example.org ", 1, ca.fileName(), true},
        {"ann", 5222, QString(), false},
        {"@example.org", 5222, QString(), false},
        {"ann@", 5222, QString(), false},
        {"ann@example.org/home", 5222, QString(), false},
        {"a b@example.org", 5222, QString(), false},
        {"ann@example.org", 0, QString(), false},
        {"ann@example.org", 70000, QString(), false},
        {"ann@example.org", 5222, dir.filePath("missing.pem"), false},
    };
    for (const auto &c : cases) {
        messaging_rules::TXmppAccount a;
        a.Account = QString::fromLatin1(c.account);
        a.Port = c.port;
        a.CaFile = c.caFile;
        // The check returns a description of the problem, so an empty result means the account can
        // be stored.
        EXPECT_EQ(messaging_rules::CheckXmppAccount(a).isEmpty(), c.ok) << c.account << " " << c.port;
    }

    // QTemporaryDir gives its path without a trailing slash, so one is added to form the settings
    // folder.
    TqxPreferences prefs(dir.path() + u'/');
    messaging_rules::TXmppAccount a;
    a.Account = "ann@example.org";
    a.Password = "pw";
    a.Port = 5223;
    a.RequireTls = true;
    a.CaFile = ca.fileName();
    messaging_rules::StoreXmppAccount(a, prefs);
    EXPECT_EQ(prefs.GetXmppUser(), "ann");
    EXPECT_EQ(prefs.GetXmppDomain(), "example.org");
    EXPECT_EQ(prefs.GetXmppServer(), "example.org") << "no server named: the account's domain";
    const messaging_rules::TXmppAccount back = messaging_rules::LoadXmppAccount(prefs);
    EXPECT_EQ(back.Account, a.Account);
    EXPECT_EQ(back.Password, "pw");
    EXPECT_EQ(back.Port, 5223);
    EXPECT_TRUE(back.RequireTls);
    EXPECT_EQ(back.CaFile, a.CaFile);
    // This second object shares the folder, but neither Load nor StoreXmppAccount was called on
    // it, so its account is empty.
    EXPECT_EQ(messaging_rules::LoadXmppAccount(TqxPreferences(dir.path() + u'/')).Account, "") << "none set";
}

TEST(MessagingDialogs, ComposerReturnsWhatWasTyped)
{
    TfrmSendQuillboxMessage form(nullptr);
    form.SetInitialHtml("Found at <a href=\"http://x.org/\">http://x.org/</a><br><br><b>Look</b> here");
    form.SetRecipients({"ann", "bob@mail.org"});
    // No subject was set: it is derived from the initial HTML, with the link left out and the bold
    // tags stripped.
    EXPECT_EQ(form.GetSubject(), "Look here");
    EXPECT_EQ(form.GetRecipients(), (QStringList{"ann", "bob@mail.org"}));
    // Only "Look" is sought in the HTML, since markup may stand between the two words; the plain
    // text below must have them together.
    EXPECT_TRUE(form.GetBodyHtml().contains("Look")) << form.GetBodyHtml().toStdString();
    EXPECT_FALSE(form.GetBodyHtml().contains("<body"));
    EXPECT_TRUE(form.GetBodyText().contains("Look here"));
}

TEST(MessagingDialogs, AddingAServiceUserByName)
{
    TfrmAddContact form(nullptr, "svc.org");
    form.AddGroup("Work");
    form.edtUsername->setText("ann");
    // click() runs the handler before it returns, so the result can be read at once without
    // exec().
    form.btnAdd->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const auto person = form.GetFriend();
    EXPECT_EQ(person->email, "ann@svc.org");
    EXPECT_EQ(person->nickname, "ann");
    EXPECT_TRUE(person->quillboxuser);
    // Nothing here selects a group; the one counted comes from the AddGroup call.
    EXPECT_EQ(person->groups.Count(), 1);
}

// Without the maker's service an address of any domain is a JID: taken as it is, nobody asked.
TEST(MessagingDialogs, WithoutTheServiceAnAddressIsAJid)
{
    plat::ScopedPrompter prompter;
    TfrmAddContact form(nullptr, "home.example");
    form.XmppOnly = true;
    // Counts calls of the lookup, so that a final 0 shows the address was accepted without one.
    int lookups = 0;
    form.OnLookupUserNames = [&](const QString &) {
        ++lookups;
        return QStringList();
    };
    form.btnAdd->click(); // nothing typed: said, and the dialog stays
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_NE(form.result(), QDialog::Accepted);
    form.edtUsername->setText("bob@elsewhere.example");
    form.btnAdd->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(prompter->asked.size(), 1u);
    const auto person = form.GetFriend();
    EXPECT_EQ(person->email, "bob@elsewhere.example");
    EXPECT_TRUE(person->quillboxuser) << "a roster friend";

    TfrmAddContact bare(nullptr, "home.example");
    bare.XmppOnly = true;
    bare.edtUsername->setText("cid");
    bare.btnAdd->click();
    EXPECT_EQ(bare.GetFriend()->email, "cid@home.example");
}

TEST(MessagingDialogs, AddingByEmailAsksTheService)
{
    // Shared by both blocks below, so its list of asked questions keeps growing from one dialog to
    // the next.
    plat::ScopedPrompter prompter;
    {
        TfrmAddContact form(nullptr, "svc.org");
        form.OnLookupUserNames = [](const QString &email) {
            return email == "two@mail.org" ? QStringList{"anna", "annb"} : QStringList();
        };
        form.edtUsername->setText("two@mail.org");
        form.btnAddClick();
        // The form is never shown, so isVisible() would be false in any case; isHidden() tells
        // whether the panel itself is hidden.
        EXPECT_FALSE(form.pnlUsernames->isHidden());
        EXPECT_EQ(form.lstQuillboxUsernames->count(), 2);
        form.btnAddClick(); // nothing chosen: warned, stays open
        EXPECT_EQ(form.result(), 0);
        ASSERT_EQ(prompter->asked.size(), 1u);
        EXPECT_EQ(prompter->asked[0].text, "Please choose one username from the list of available quillbox users");
        // Rows count from 0, so row 1 is "annb", and the friend gets that name at the service's
        // domain instead of the mail address typed.
        form.lstQuillboxUsernames->setCurrentRow(1);
        form.btnAddClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.GetFriend()->email, "annb@svc.org");
    }
    {
        TfrmAddContact form(nullptr, "svc.org");
        form.edtUsername->setText("nobody@mail.org");
        // The answer has to be queued before the click, because the question is asked inside it.
        // Yes adds the unknown address as a friend who is not a service user.
        prompter->Queue(plat::mrYes);
        form.btnAddClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        const auto person = form.GetFriend();
        EXPECT_FALSE(person->quillboxuser);
        EXPECT_FALSE(person->publicfriend);
    }
}

TEST(MessagingDialogs, EditingAFriendAndAuthorising)
{
    TfrmAddContact form(nullptr, "svc.org");
    TqxFriend person;
    person.email = "ann@svc.org";
    person.nickname = "Ann";
    person.publicfriend = true;
    form.SetFriend(person);
    EXPECT_EQ(form.windowTitle(), "Edit friend details");
    // A friend without groups shows as "<None>", and GetFriend turns that entry back into no
    // groups at all.
    EXPECT_EQ(form.cmbxGroups->currentText(), "<None>");
    EXPECT_TRUE(form.GetFriend()->groups.Count() == 0);
    EXPECT_TRUE(form.GetFriend()->publicfriend);

    TfrmAuthorizeUser authorise(nullptr);
    authorise.SetUserName("<b>x</b>@svc.org");
    // A QLabel left on its automatic format would render the tags in this name as bold text; plain
    // text shows them as typed.
    EXPECT_EQ(authorise.lblUserName->textFormat(), Qt::PlainText);
    // Until the user makes a choice, the answer is no authorisation.
    EXPECT_FALSE(authorise.GetAuthorize());
}

} // namespace
