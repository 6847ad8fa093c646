// The main window's friends and messages where they meet the maker's service: the add-friend
// dialog's user-name lookup and messages relayed to e-mail addresses. The form is the one the
// program builds; the service is the stand-in, the XMPP server a real prosody; questions are
// answered through the prompter.
#include "core/qxFriends.h"
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "publishing/QuillboxJabber.h"
#include "publishing/ui/formMessaging.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/ProsodyTestServer.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ServiceStandIn.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeView>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using qbtest::HttpRequest;
using qbtest::HttpResponse;
using qbtest::PumpUntil;

class FriendsService : public ::testing::Test {
protected:
    void SetUp() override
    {
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        QDir().mkpath(m_home.dataFolder());
        // A prosody that cannot start becomes a fatal failure here, and after a fatal failure in
        // SetUp googletest does not run the test body.
        try {
            server.addUser("me", "secret");
            server.addUser("friend", "friendpw");
            server.start();
        } catch (const std::exception &e) {
            FAIL() << e.what();
        }
        service.addUser("friend", "friendpw", "friend@mail.example");
        // ann and bob share one address on purpose, so a lookup for it yields two names; friend's
        // address yields one.
        service.addUser("ann", "pw", "shared@mail.example");
        service.addUser("bob", "pw", "shared@mail.example");
        service.start();
        // Written after both servers have started, because the port, domain, CA file and base
        // address are asked of them, and before makeForm(), whose form reads them.
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetBoolean("usedictionary", false);
        prefs.SetBoolean("haswizardbeenrun", true);
        prefs.SetBoolean("loginautomatically", false);
        prefs.SetBoolean("showdownloadfeedsnowdialog", false);
        prefs.SetString("username", "me");
        prefs.SetString("password", "secret");
        prefs.SetString("xmppserver", "127.0.0.1");
        prefs.SetString("xmppdomain", server.domain());
        prefs.SetInteger("xmppport", server.port());
        prefs.SetString("xmppcafile", server.caFile());
        prefs.SetString("servicehost", service.base());
        prefs.Save();
    }

    std::unique_ptr<TForm1> makeForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        // EXPECT and not ASSERT, since googletest's fatal assertions work only in functions that
        // return void.
        EXPECT_TRUE(PumpUntil([&] { return form->Store() != nullptr || form->LoadFailed(); }, 10000));
        return form;
    }

    // "Add Friend..." from the tree's menu; `steps` act on the open dialog one after the other,
    // each once its condition holds (the dialog stays open while a lookup runs).
    struct Step {
        // Polled on each timer tick until it returns true; act then runs once.
        std::function<bool(TfrmAddContact &)> ready;
        std::function<void(TfrmAddContact &)> act;
    };
    void addFriend(TForm1 &form, std::vector<Step> steps)
    {
        size_t next = 0;
        QTimer answer;
        // The dialog is modal, so trigger() below does not return while it is open. The timer
        // keeps firing in the dialog's event loop and plays the user's part from there.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // Ticks before the dialog opens, under another modal window or after the last step do
            // nothing. The object name is also what the static_cast below relies on.
            if (!modal || modal->objectName() != "frmAddContact" || next >= steps.size())
                return;
            auto *dialog = static_cast<TfrmAddContact *>(modal);
            if (!steps[next].ready(*dialog))
                return;
            // The index moves on before the step acts: clicking Add may run a nested event loop,
            // and a tick arriving in it would otherwise carry out the same step again.
            Step step = steps[next++];
            step.act(*dialog);
        });
        answer.start(20);
        form.BlogMenuAction(miAddFriend)->trigger();
        // A lower count means the dialog never opened, or closed before the remaining steps became
        // ready.
        EXPECT_EQ(next, steps.size());
    }
    static Step type(const QString &address)
    {
        // Ready at once, so it suits the first step. The address is captured by value because the
        // step runs after type() has returned.
        return {[](TfrmAddContact &) { return true; },
                [address](TfrmAddContact &d) {
                    d.edtUsername->setText(address);
                    d.btnAdd->click();
                }};
    }
    QList<HttpRequest> lookups() const { return service.requestsTo("/sdk/getusername.php"); }
    // Loads the friends file again on each call, so the tests see what the form saved and not what
    // it holds in memory. The result belongs to m_friends; use it before the next call, which
    // loads the list anew.
    TqxFriend *stored(const QString &address)
    {
        m_friends.FileName = TqxFriends::DefaultFileName();
        m_friends.Load();
        return m_friends.FindByEmail(address);
    }
    QStringList asked() const
    {
        QStringList out;
        for (const plat::PromptRequest &r : m_prompter.get().asked)
            out << r.text;
        return out;
    }

    mwtest::TempHome m_home;
    // Mutable so that the const asked() can reach the recorded questions through get().
    mutable plat::ScopedPrompter m_prompter;
    qbtest::ProsodyTestServer server;
    qbtest::ServiceStandIn service;
    TqxFriends m_friends;
};

// An e-mail address registered for one service user adds that user, over XMPP.
TEST_F(FriendsService, AnAddressOfOneServiceUserAddsThatUser)
{
    std::unique_ptr<TForm1> form = makeForm();
    addFriend(*form, {type("Friend@mail.example")});
    ASSERT_EQ(lookups().size(), 1);
    EXPECT_EQ(qbtest::ServiceStandIn::formValue(lookups()[0].body, "email", 2), "Friend@mail.example");
    TqxFriend *person = stored("friend@localhost");
    ASSERT_TRUE(person);
    EXPECT_TRUE(person->quillboxuser);
    EXPECT_EQ(person->nickname, "friend");
    EXPECT_FALSE(form->frmBlogTree1->FindFriendNodes("friend@localhost").empty());
    EXPECT_TRUE(asked().isEmpty()) << asked().join('|').toStdString();
}

// Two users under one address: the dialog offers both, insists on a choice and adds the chosen one.
TEST_F(FriendsService, AnAddressOfTwoUsersOffersAChoice)
{
    std::unique_ptr<TForm1> form = makeForm();
    QStringList offered;
    // The panel with the names shows that the lookup has answered with more than one user; until
    // then the later steps wait.
    const auto panelOpen = [](TfrmAddContact &d) { return !d.pnlUsernames->isHidden(); };
    // Three clicks on Add: the first sends the lookup, the second has no row chosen and only
    // brings the warning, the third takes the chosen name. The panel stays open after the warning,
    // so the third step is ready on a following tick.
    addFriend(*form, {type("shared@mail.example"),
                      {panelOpen,
                       [&](TfrmAddContact &d) {
                           for (int i = 0; i < d.lstQuillboxUsernames->count(); ++i)
                               offered << d.lstQuillboxUsernames->item(i)->text();
                           d.btnAdd->click(); // no choice yet: warned, stays open
                       }},
                      {panelOpen, [](TfrmAddContact &d) {
                           // Rows count from 0, so row 1 of ann, bob is bob.
                           d.lstQuillboxUsernames->setCurrentRow(1);
                           d.btnAdd->click();
                       }}});
    EXPECT_EQ(offered, QStringList({"ann", "bob"}));
    EXPECT_EQ(asked(), QStringList{"Please choose one username from the list of available quillbox users"});
    // Only the first click asks the service; the other two work on the list already shown.
    EXPECT_EQ(lookups().size(), 1);
    ASSERT_TRUE(stored("bob@localhost"));
    EXPECT_TRUE(stored("bob@localhost")->quillboxuser);
}

// An address the service does not know (or a lookup that fails) asks whether to add an
// "email only" friend; without a service the address is taken as an XMPP address, nothing asked
// and nothing sent to a service.
TEST_F(FriendsService, AnUnknownAddressOrNoServiceAsksForAnEmailOnlyFriend)
{
    const QString question = "The user you tried to add is not a Quillbox user yet,\r do you want to add the user as "
                             "an \"email only\" friend?";
    // The forced failure is not taken back within this test, so its row stands last; what follows
    // the loop runs without a service.
    const struct {
        const char *name;
        const char *address;
        std::function<void(TForm1 &)> prepare;
        int lookups;
    } cases[] = {
        {"unknown", "nobody@mail.example", [](TForm1 &) {}, 1},
        {"service down", "down@mail.example",
         [this](TForm1 &) { service.force("/sdk/getusername.php", HttpResponse::withStatus(500, "down"), -1); }, 1},
    };
    std::unique_ptr<TForm1> form = makeForm();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        // Cleared for each case, so that the single question expected below belongs to this case
        // alone.
        m_prompter.get().asked.clear();
        c.prepare(*form);
        // Queued beforehand, because the question comes up while addFriend() is still inside the
        // menu action.
        m_prompter->Queue(plat::mrYes);
        addFriend(*form, {type(c.address)});
        EXPECT_EQ(lookups().size(), c.lookups);
        const QStringList texts = asked();
        ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
        EXPECT_EQ(texts.last(), question);
        TqxFriend *person = stored(c.address);
        ASSERT_TRUE(person);
        EXPECT_FALSE(person->quillboxuser);
    }

    service.clearRequests();
    m_prompter.get().asked.clear();
    // Set in the running form's own preferences, so the same form has to act on it without being
    // rebuilt.
    form->Preferences()->SetString("servicehost", "");
    addFriend(*form, {type("friend@mail.example")});
    // Looks at requests to every path, not just the lookup's.
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_TRUE(asked().isEmpty()) << asked().join('|').toStdString();
    TqxFriend *person = stored("friend@mail.example");
    ASSERT_TRUE(person);
    // The opposite of the loop's cases: there the answered question made an "email only" friend
    // with this flag false.
    EXPECT_TRUE(person->quillboxuser) << "a friend on the roster";
}

// "Send Message" to an e-mail-only friend: the message goes through the service's relay, and
// the status line says "sent" only when the service took it.
TEST_F(FriendsService, MessagesToEmailAddressesGoThroughTheService)
{
    // relayed is how many messages the service should have accepted in that round. For the refused
    // case the forced 500 has to show up in the status text.
    const struct {
        const char *name;
        std::function<void(TForm1 &)> prepare;
        int relayed;
        const char *status;
    } cases[] = {
        {"taken", [](TForm1 &) {}, 1, "Message sent to reader@mail.example"},
        {"refused",
         [this](TForm1 &) { service.force("/sendmessage.php", HttpResponse::withStatus(500, "down")); }, 0,
         "The Quillbox service did not take the message: not sent to reader@mail.example (500)"},
    };
    std::unique_ptr<TForm1> form = makeForm();
    QLabel *in = form->findChild<QLabel *>("imgLoggedIn");
    form->BlogMenuAction(miLogin)->trigger();
    ASSERT_TRUE(PumpUntil([&] { return in->isVisible(); }));
    // Answers the question addFriend() brings up on the next line, since reader is no user of the
    // service.
    m_prompter->Queue(plat::mrYes); // an "email only" friend
    addFriend(*form, {type("reader@mail.example")});
    const auto nodes = form->frmBlogTree1->FindFriendNodes("reader@mail.example");
    ASSERT_FALSE(nodes.empty());
    QLabel *status = form->findChild<QLabel *>("StatusBar1");
    ASSERT_TRUE(status);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Accepted messages are compared as a difference: the first round goes from 0 to 1, the
        // refused one stays at 1.
        const qsizetype before = service.messages().size();
        service.clearRequests();
        c.prepare(*form);
        QTreeView *view = form->frmBlogTree1->GetTree();
        // The message goes to the tree's current node, so the friend is selected first. No menu is
        // opened by mouse here, so its popup handler is called by hand before the action is
        // triggered.
        view->setCurrentIndex(form->frmBlogTree1->Model()->IndexOf(nodes.front()));
        form->pmnBlogPopup();
        form->BlogMenuAction(miSendMessage)->trigger();
        // Unlike the add-friend dialog, the composer leaves trigger() free to return, so the test
        // can work it directly. The QPointer turns null once the dialog is deleted.
        QPointer<QDialog> send = form->findChild<QDialog *>("frmSendQuillboxMessage");
        ASSERT_TRUE(send);
        auto *composer = static_cast<TfrmSendQuillboxMessage *>(send.data());
        EXPECT_EQ(composer->edtEmailOrJID->text(), "reader@mail.example");
        // An ampersand separates fields in a form body, so the subject arrives whole only if it is
        // encoded.
        composer->edtSubject->setText("A & B");
        composer->wbMessage->setHtml("<p><b>Worth</b> a look</p>");
        composer->btnSend->click();
        ASSERT_TRUE(PumpUntil([&] { return status->text() == c.status; })) << status->text().toStdString();
        // Lets the old composer go, so that findChild() in the next round finds the new one and
        // not this one.
        PumpUntil([&] { return send.isNull(); });
        EXPECT_EQ(service.messages().size() - before, c.relayed);
        if (c.relayed) {
            const QMap<QString, QString> m = service.messages().last();
            EXPECT_EQ(m["messageusername"], "me");
            EXPECT_EQ(m["messagefrom"], "secret"); // the stored password setting, as the service expects
            EXPECT_EQ(m["messageto"], "reader@mail.example");
            EXPECT_EQ(m["messagesubject"], "A & B");
            // The editor writes its own HTML from the document: the b element set above comes back
            // as a span with a font weight.
            EXPECT_TRUE(m["messagebodyhtml"].contains("font-weight:700;\">Worth</span> a look")) << m["messagebodyhtml"].toStdString();
            EXPECT_EQ(m["messagebodyplain"].trimmed(), "Worth a look");
        }
    }

    // Without a service there is no relay: the address is written to over XMPP.
    service.clearRequests();
    form->Preferences()->SetString("servicehost", "");
    QTreeView *view = form->frmBlogTree1->GetTree();
    view->setCurrentIndex(form->frmBlogTree1->Model()->IndexOf(nodes.front()));
    form->pmnBlogPopup();
    form->BlogMenuAction(miSendMessage)->trigger();
    QPointer<QDialog> send = form->findChild<QDialog *>("frmSendQuillboxMessage");
    ASSERT_TRUE(send);
    auto *composer = static_cast<TfrmSendQuillboxMessage *>(send.data());
    composer->edtSubject->setText("Over XMPP");
    composer->btnSend->click();
    PumpUntil([&] { return send.isNull(); });
    EXPECT_TRUE(service.requestsTo("/sendmessage.php").isEmpty());
    // Pending archive entries have to be written out before the separate reader below loads them.
    TQuillboxJabber::FlushArchive();
    TQuillboxJabber reader;
    const QStringList contact{"reader@mail.example"};
    const std::unique_ptr<xmpp::TqxMessages> archived = reader.LoadArchive(&contact);
    // One entry although this contact was written to three times: the two relay attempts left
    // nothing in the XMPP archive.
    ASSERT_EQ(archived->Count(), 1);
    EXPECT_EQ(archived->GetItem(0)->Subject, "Over XMPP");
}

} // namespace
