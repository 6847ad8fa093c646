// The main window's friends, messaging and log-in commands on the form the program builds, against
// a real XMPP server (prosody) and a real friend (slixmpp): nothing injected, questions answered
// through the prompter.
#include "core/Base64.h"
#include "core/qxFriends.h"
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "platform/web/FakeWebView.h"
#include "publishing/QuillboxJabber.h"
#include "publishing/ui/formMessaging.h"
#include "publishing/ui/formXmppAccount.h"
#include "reader/ui/cmBrowser2.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formRssItems.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/ProsodyTestServer.h"
#include "tests/support/PumpUntil.h"

#include <QAction>
#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QDropEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QApplication>
#include <QTimer>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>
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
        prefs.SetBoolean("showdownloadfeedsnowdialog", false); // no update offered at start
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

    // Logged in, with the friend's first message held until the user authorised the friend.
    void befriend(TForm1 &form, qbtest::XmppFriend &peer, const QString &subject, const QString &body)
    {
        QLabel *in = label(form, "imgLoggedIn");
        form.BlogMenuAction(miLogin)->trigger();
        ASSERT_TRUE(PumpUntil([&] { return in->isVisible(); }));
        ASSERT_NO_THROW(peer.start()) << peer.errors().toStdString();
        peer.command({{"cmd", "subscribe"}, {"to", "me@localhost"}});
        ASSERT_TRUE(PumpUntil([&] { return !form.frmBlogTree1->FindFriendNodes("friend@localhost").empty(); }));
        peer.command({{"cmd", "message"}, {"to", "me@localhost"}, {"subject", StrToBase64(subject)},
                      {"body", StrToBase64(body)}});
        auto *authorise = static_cast<TfrmAuthorizeUser *>(form.findChild<QDialog *>("frmAuthorizeUser"));
        ASSERT_TRUE(authorise);
        ASSERT_TRUE(PumpUntil([&] { return authorise->isVisible(); }));
        authorise->chkAuthorizeUser->setChecked(true);
        authorise->btnOk->click();
        ASSERT_TRUE(peer.waitFor([](const QJsonObject &e) { return ev(e, "event") == "subscribed"; }));
    }
    TBlogTreeNode *friendNode(TForm1 &form)
    {
        const auto nodes = form.frmBlogTree1->FindFriendNodes("friend@localhost");
        return nodes.empty() ? nullptr : nodes.front();
    }
    // The user clicks a node of the tree.
    void open(TForm1 &form, TBlogTreeNode *n)
    {
        for (TBlogTreeNode *up = n->parent; up; up = up->parent)
            form.frmBlogTree1->SetExpanded(up, true);
        QTreeView *view = form.frmBlogTree1->GetTree();
        const QModelIndex index = form.frmBlogTree1->Model()->IndexOf(n);
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    // The statuses the archive holds for the friend: "r" read, "u" unread.
    static QString archived()
    {
        TQuillboxJabber reader;
        const QStringList contact{"friend@localhost"};
        const std::unique_ptr<xmpp::TqxMessages> messages = reader.LoadArchive(&contact);
        QString out;
        for (int i = 0; i < messages->Count(); ++i)
            if (!messages->GetItem(i)->From.startsWith("me@"))
                out += messages->GetItem(i)->Status == 1 ? u'u' : u'r';
        return out;
    }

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

// A friend's messages in the message list: opened from the tree, read by a click, marked and
// deleted through the list's menu; the counts in the tree and the archive follow.
TEST_F(FriendsForm, MessageListShowsReadsMarksAndDeletesAFriendsMessages)
{
    std::unique_ptr<TForm1> form = makeForm();
    qbtest::XmppFriend peer(server, "friend", "friendpw");
    befriend(*form, peer, "Hi", "<script>document.title='owned'</script>Hello <b>there</b>");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(friendNode(*form));
    ASSERT_TRUE(PumpUntil([&] { return archived() == "u"; })) << archived().toStdString();

    open(*form, friendNode(*form));
    QTreeWidget *list = form->vrtlFriendItems;
    ASSERT_TRUE(form->pnlFriendItems->isVisible());
    EXPECT_FALSE(form->frmItems1->isVisible()) << "the messages take the article list's place";
    ASSERT_EQ(list->topLevelItemCount(), 1);
    QTreeWidgetItem *row = list->topLevelItem(0);
    EXPECT_EQ(row->text(1), "friend@localhost");
    EXPECT_EQ(row->text(3), "Hi");
    EXPECT_TRUE(row->font(1).bold()) << "unread";
    auto *page = dynamic_cast<plat::FakeWebView *>(form->mainBrowser->brwsrMessage->GetMainBrowser());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->lastPageHtml.contains("Hello")) << page->lastPageHtml.toStdString();
    EXPECT_FALSE(page->lastPageHtml.contains("<script")) << "a friend's text runs no script";

    // A click on the row reads the message.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    EXPECT_FALSE(row->font(1).bold());
    EXPECT_EQ(friendNode(*form)->data.count, 0);
    EXPECT_EQ(archived(), "r");

    // The list's menu: "Mark Unread", then "Delete".
    const auto menuItem = [&](const char *name) {
        QMetaObject::invokeMethod(form->pmnFriend, "aboutToShow");
        QAction *action = form->pmnFriend->findChild<QAction *>(QLatin1String(name));
        EXPECT_TRUE(action && action->isEnabled()) << name;
        return action;
    };
    row->setSelected(true);
    menuItem("MarkUnread1")->trigger();
    EXPECT_TRUE(row->font(1).bold());
    EXPECT_EQ(friendNode(*form)->data.count, 1);
    EXPECT_EQ(archived(), "u");
    menuItem("DeleteMessage")->trigger();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(archived(), "");

    // "Mark All Read" of the tree's menu on the friend reads what came since.
    peer.command({{"cmd", "message"}, {"to", "me@localhost"}, {"subject", StrToBase64("Later")},
                  {"body", StrToBase64("Still there?")}});
    ASSERT_TRUE(PumpUntil([&] { return archived() == "u"; })) << archived().toStdString();
    QTreeView *view = form->frmBlogTree1->GetTree();
    view->selectionModel()->clearSelection();
    view->setCurrentIndex(form->frmBlogTree1->Model()->IndexOf(friendNode(*form)));
    form->pmnBlogPopup();
    ASSERT_TRUE(form->BlogMenuAction(miMarkAllRead)->isEnabled());
    form->BlogMenuAction(miMarkAllRead)->trigger();
    EXPECT_EQ(archived(), "r");
    ASSERT_EQ(list->topLevelItemCount(), 1) << "the list shows the friend's messages again";
    EXPECT_FALSE(list->topLevelItem(0)->font(1).bold());
}

// The friends' menu of the Tools menu sends the page's selection to one friend.
TEST_F(FriendsForm, FriendsMenuSendsTheSelectionToAFriend)
{
    std::unique_ptr<TForm1> form = makeForm();
    qbtest::XmppFriend peer(server, "friend", "friendpw");
    befriend(*form, peer, "Hi", "Hello");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(form->Friends1->isEnabled());
    // One entry per group of the friend, one per friend below it.
    ASSERT_EQ(form->Friends1->actions().size(), 1);
    QMenu *group = form->Friends1->actions().front()->menu();
    ASSERT_TRUE(group);
    const TqxFriend *person = dynamic_cast<TqxFriendSource *>(friendNode(*form)->data.source)->Friend.get();
    EXPECT_EQ(group->title(), person->groups[0]);
    ASSERT_EQ(group->actions().size(), 1);
    EXPECT_EQ(group->actions().front()->text(), person->nickname.isEmpty() ? person->email : person->nickname);

    auto *page = dynamic_cast<plat::FakeWebView *>(form->mainBrowser->brwsrMessage->AddTab("http://page.example/", false));
    ASSERT_TRUE(page);
    page->setSelection("a fine line");
    group->actions().front()->trigger();
    auto *send = static_cast<TfrmSendQuillboxMessage *>(form->findChild<QDialog *>("frmSendQuillboxMessage"));
    ASSERT_TRUE(send);
    EXPECT_TRUE(send->isVisible());
    EXPECT_EQ(send->GetRecipients(), QStringList({"friend@localhost"}));
    EXPECT_TRUE(send->GetBodyHtml().contains("http://page.example/")) << send->GetBodyHtml().toStdString();
    EXPECT_TRUE(send->GetBodyHtml().contains("a fine line"));
    send->btnSend->click();
    ASSERT_TRUE(peer.waitFor([](const QJsonObject &e) {
        return ev(e, "event") == "message" && Base64ToStr(ev(e, "body")).contains("a fine line");
    }));
}

// Text dropped on the friends: with none yet the user is offered to add one; on a friend, the
// send window opens with the text for that friend.
TEST_F(FriendsForm, TextDroppedOnTheFriendsIsSentOrOffersToAddOne)
{
    std::unique_ptr<TForm1> form = makeForm();
    TfrmBlogTree *tree = form->frmBlogTree1;
    const auto drop = [tree](TBlogTreeNode *target, const QString &html) {
        QMimeData data;
        data.setHtml(html);
        QTreeView *view = tree->GetTree();
        view->scrollTo(tree->Model()->IndexOf(target));
        const QPoint at = view->visualRect(tree->Model()->IndexOf(target)).center();
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        tree->vrtlBlogsDragOver(&move, false);
        QDropEvent done(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        tree->vrtlBlogsDragDrop(&done);
    };

    m_prompter->Queue(plat::mrNo);
    drop(tree->TopNode(nkFriends), "<b>Worth a look</b>");
    ASSERT_EQ(m_prompter->asked.size(), 1u);
    EXPECT_EQ(m_prompter->asked[0].text, "You have not added any friends yet, do you want to do this now?");
    EXPECT_FALSE(form->findChild<QDialog *>("frmSendQuillboxMessage"));

    qbtest::XmppFriend peer(server, "friend", "friendpw");
    befriend(*form, peer, "Hi", "Hello");
    if (HasFatalFailure())
        return;
    drop(friendNode(*form), "<b>Worth a look</b>");
    auto *send = static_cast<TfrmSendQuillboxMessage *>(form->findChild<QDialog *>("frmSendQuillboxMessage"));
    ASSERT_TRUE(send);
    EXPECT_EQ(send->GetRecipients(), QStringList({"friend@localhost"}));
    EXPECT_TRUE(send->GetBodyHtml().contains("Worth a look")) << send->GetBodyHtml().toStdString();
}

// "Properties" on a friend opens the friend's dialog; what the user changes there is stored.
TEST_F(FriendsForm, PropertiesOfAFriendEditAndStoreIt)
{
    std::unique_ptr<TForm1> form = makeForm();
    qbtest::XmppFriend peer(server, "friend", "friendpw");
    befriend(*form, peer, "Hi", "Hello");
    if (HasFatalFailure())
        return;
    QString shownAddress;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != "frmAddContact")
            return;
        answer.stop();
        auto *dialog = static_cast<TfrmAddContact *>(modal);
        shownAddress = dialog->edtUsername->text();
        dialog->edtNickname->setText("Freddie");
        dialog->btnAdd->click();
    });
    answer.start(20);
    QTreeView *view = form->frmBlogTree1->GetTree();
    view->selectionModel()->clearSelection();
    view->setCurrentIndex(form->frmBlogTree1->Model()->IndexOf(friendNode(*form)));
    form->pmnBlogPopup();
    form->BlogMenuAction(miProperties)->trigger();
    EXPECT_EQ(shownAddress, "friend@localhost");
    ASSERT_TRUE(friendNode(*form));
    EXPECT_EQ(friendNode(*form)->Caption(), "Freddie");
    TqxFriends stored;
    stored.FileName = TqxFriends::DefaultFileName();
    stored.Load();
    ASSERT_TRUE(stored.FindByEmail("friend@localhost"));
    EXPECT_EQ(stored.FindByEmail("friend@localhost")->nickname, "Freddie");
}

// Answers the next modal window of that name with what the test does in it.
class ModalAnswer {
public:
    ModalAnswer(const char *name, std::function<void(QDialog *)> act) : m_name(QLatin1String(name)), m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != m_name)
                return;
            m_timer.stop();
            m_done = true;
            m_act(static_cast<QDialog *>(modal));
        });
        m_timer.start(20);
    }
    bool done() const { return m_done; }

private:
    QString m_name;
    std::function<void(QDialog *)> m_act;
    QTimer m_timer;
    bool m_done = false;
};

// A newcomer with no maker's service and no messaging settings: the account is entered in its
// window, Login logs in (TLS required, the server's certificate trusted through the CA file), a
// friend is added by address, a message goes out and the friend's answer shows in the history.
// A message written after logging out is not archived as sent and comes back to the user.
TEST_F(FriendsForm, OwnXmppServerFromTheAccountWindow)
{
    {
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        for (const char *key : {"username", "password", "xmppcafile"})
            prefs.SetString(key, "");
        prefs.SetString("xmppserver", "quillbox.example");
        prefs.SetString("xmppdomain", "quillbox.example");
        prefs.SetInteger("xmppport", 5222);
        prefs.Save();
    }
    std::unique_ptr<TForm1> form = makeForm();
    ASSERT_FALSE(form->LoadFailed());
    QLabel *in = label(*form, "imgLoggedIn");
    QLabel *out = label(*form, "imgLoggedOut");
    qbtest::XmppFriend peer(server, "friend", "friendpw");
    ASSERT_NO_THROW(peer.start()) << peer.errors().toStdString();

    // Login with no account asks for one; Yes opens the account window, whose values log in.
    {
        ModalAnswer account("frmXmppAccount", [&](QDialog *d) {
            auto *w = static_cast<TfrmXmppAccount *>(d);
            // What cannot work is said, and the window stays: an account without its domain, a
            // CA file that does not exist.
            for (const QString &ca : {QString(), server.caFile() + ".missing"}) {
                w->edtAccount->setText(ca.isEmpty() ? "me" : "me@localhost");
                w->edtCaFile->setText(ca);
                const size_t before = m_prompter->asked.size();
                w->btnOk->click();
                EXPECT_EQ(m_prompter->asked.size(), before + 1);
                EXPECT_TRUE(w->isVisible());
            }
            w->edtPort->setValue(server.port());
            w->edtServer->setText("127.0.0.1");
            w->edtPassword->setText("secret");
            w->chkRequireTls->setChecked(true);
            w->edtCaFile->setText(server.caFile());
            w->btnOk->click();
        });
        m_prompter->Queue(plat::mrYes);
        form->BlogMenuAction(miLogin)->trigger();
        EXPECT_TRUE(account.done());
    }
    ASSERT_TRUE(PumpUntil([&] { return in->isVisible(); })) << out->toolTip().toStdString();
    EXPECT_EQ(in->toolTip(), "Connected as me@localhost");
    {
        TqxPreferences stored(m_home.dataFolder());
        ASSERT_TRUE(stored.Load());
        EXPECT_EQ(stored.GetXmppUser(), "me");
        EXPECT_EQ(stored.GetXmppDomain(), "localhost");
        EXPECT_EQ(stored.GetXmppPassword(), "secret");
        EXPECT_TRUE(stored.GetXmppRequireTls());
        QFile file(m_home.dataFolder() + "setting.xml");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(">secret<")) << "the password is stored protected";
    }

    // Add Friend takes the address as it is written: no look-up at a service.
    {
        ModalAnswer add("frmAddContact", [](QDialog *d) {
            auto *w = static_cast<TfrmAddContact *>(d);
            w->edtUsername->setText("friend@localhost");
            w->btnAdd->click();
        });
        const size_t before = m_prompter->asked.size();
        form->Addfriend1Click();
        EXPECT_TRUE(add.done());
        EXPECT_EQ(m_prompter->asked.size(), before) << "nothing to ask";
    }
    ASSERT_TRUE(friendNode(*form));
    // The friend is asked for their presence and asks back; both are answered.
    ASSERT_TRUE(peer.waitFor([](const QJsonObject &e) { return ev(e, "event") == "subscribe"; }));
    peer.command({{"cmd", "subscribed"}, {"to", "me@localhost"}});
    peer.command({{"cmd", "subscribe"}, {"to", "me@localhost"}});
    ASSERT_TRUE(peer.waitFor([](const QJsonObject &e) { return ev(e, "event") == "subscribed"; }));
    ASSERT_TRUE(PumpUntil([&] { return form->frmBlogTree1->IsMutualFriend("friend@localhost"); }));

    // A message to the friend, and the friend's answer.
    form->OpenSendMessage({"friend@localhost"}, "How are <b>you</b>?");
    auto *send = static_cast<TfrmSendQuillboxMessage *>(form->findChild<QDialog *>("frmSendQuillboxMessage"));
    ASSERT_TRUE(send);
    send->btnSend->click();
    ASSERT_TRUE(peer.waitFor([](const QJsonObject &e) { return ev(e, "event") == "message"; }));
    peer.command({{"cmd", "message"}, {"to", "me@localhost"}, {"subject", StrToBase64("Re")},
                  {"body", StrToBase64("Fine, thanks")}});
    ASSERT_TRUE(PumpUntil([&] { return archived() == "u"; })) << archived().toStdString();
    open(*form, friendNode(*form));
    auto *page = dynamic_cast<plat::FakeWebView *>(form->mainBrowser->brwsrMessage->GetMainBrowser());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->lastPageHtml.contains("Fine, thanks")) << page->lastPageHtml.toStdString();
    EXPECT_TRUE(page->lastPageHtml.contains("How are")) << page->lastPageHtml.toStdString();
    EXPECT_EQ(form->vrtlFriendItems->topLevelItemCount(), 2);

    // Logged out with the window open: the message is not archived as sent, the user is told and
    // gets the text back in a new window.
    form->OpenSendMessage({"friend@localhost"}, "Still <i>there</i>?");
    send = static_cast<TfrmSendQuillboxMessage *>(form->findChild<QDialog *>("frmSendQuillboxMessage"));
    ASSERT_TRUE(send);
    send->edtSubject->setText("Late");
    form->BlogMenuAction(miLogout)->trigger();
    const size_t before = m_prompter->asked.size();
    send->btnSend->click();
    ASSERT_EQ(m_prompter->asked.size(), before + 1);
    EXPECT_TRUE(m_prompter->asked.back().text.contains("could not be sent")) << m_prompter->asked.back().text.toStdString();
    TfrmSendQuillboxMessage *again = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        for (QDialog *d : form->findChildren<QDialog *>("frmSendQuillboxMessage"))
            if (d != send && d->isVisible())
                again = static_cast<TfrmSendQuillboxMessage *>(d);
        return again != nullptr;
    }));
    EXPECT_EQ(again->edtSubject->text(), "Late");
    EXPECT_TRUE(again->GetBodyHtml().contains("there")) << again->GetBodyHtml().toStdString();
    EXPECT_EQ(again->GetRecipients(), QStringList{"friend@localhost"});
    TQuillboxJabber::FlushArchive();
    TQuillboxJabber reader;
    const QStringList contact{"friend@localhost"};
    const std::unique_ptr<xmpp::TqxMessages> all = reader.LoadArchive(&contact);
    for (int i = 0; i < all->Count(); ++i)
        EXPECT_NE(all->GetItem(i)->Subject, "Late") << "archived as sent though never written";
    again->close();
}

// Start-up logs in when an account is kept and "Login automatically" is on.
TEST_F(FriendsForm, StartUpLogsInWithAnAccount)
{
    {
        TqxPreferences prefs(m_home.dataFolder());
        prefs.Load();
        prefs.SetString("username", "");
        prefs.SetString("xmppuser", "me");
        prefs.SetString("xmpppassword", "secret");
        prefs.SetBoolean("loginautomatically", true);
        prefs.Save();
    }
    std::unique_ptr<TForm1> form = makeForm();
    QLabel *in = label(*form, "imgLoggedIn");
    ASSERT_TRUE(PumpUntil([&] { return in->isVisible(); })) << label(*form, "imgLoggedOut")->toolTip().toStdString();
    EXPECT_EQ(in->toolTip(), "Connected as me@localhost");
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
