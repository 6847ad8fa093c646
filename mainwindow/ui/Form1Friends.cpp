// The main window's side of messaging: the XMPP client it owns and its events, the friends of the
// subscription tree, the log-in state in the status bar, and the friend, status, authorisation and
// message commands of the tree's menu.
#include "core/Stringutils.h"
#include "core/qxFriends.h"
#include "core/qxPreferences.h"
#include "mainwindow/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "publishing/MessagingRules.h"
#include "publishing/QuillboxJabber.h"
#include "publishing/ui/formMessaging.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>

struct TForm1::TFriendsWiring {
    TQuillboxJabber jabber;
    bool loggedOutByUser = false;
    bool loginState = false;
    QStringList autoAuthorise;                   // bare service addresses the user messaged or authorised
    std::vector<xmpp::TqxMessage> pending;        // messages from people who are not mutual friends
    QLabel *imgLoggedIn = nullptr;
    QLabel *imgLoggedOut = nullptr;
    QMenu *pmnLogin = nullptr;
    TfrmAuthorizeUser *frmAuthorizeUser = nullptr;
    QPointer<TfrmSendQuillboxMessage> frmSendMessage;
    QString currentUser;

    void addAutoAuthorise(const QString &address)
    {
        const QString bare = TqxHelper::StripResource(address).toLower();
        if (!autoAuthorise.contains(bare))
            autoAuthorise << bare;
    }
};

namespace {

// Login icons of the status bar open the login menu when clicked.
class ClickLabel : public QLabel {
public:
    ClickLabel(QWidget *parent, std::function<void(QPoint)> onClick) : QLabel(parent), m_onClick(std::move(onClick)) {}

protected:
    void mousePressEvent(QMouseEvent *event) override { m_onClick(event->globalPosition().toPoint()); }

private:
    std::function<void(QPoint)> m_onClick;
};

QString userPart(const QString &address)
{
    const int at = int(address.indexOf(QLatin1Char('@')));
    return at < 0 ? address : address.left(at);
}

} // namespace

void TForm1::buildFriendCommands()
{
    FFriendsWiring = decltype(FFriendsWiring)(new TFriendsWiring, [](TFriendsWiring *w) { delete w; });
    TFriendsWiring &w = *FFriendsWiring;
    TQuillboxJabber &j = w.jabber;
    j.ArchiveEnabled = true;

    // --- status bar: the login state ---
    const auto popup = [this](QPoint at) { FFriendsWiring->pmnLogin->popup(at); };
    w.imgLoggedIn = new ClickLabel(this, popup);
    w.imgLoggedIn->setObjectName(QStringLiteral("imgLoggedIn"));
    w.imgLoggedIn->setPixmap(style()->standardIcon(QStyle::SP_DialogYesButton).pixmap(16, 16));
    w.imgLoggedOut = new ClickLabel(this, popup);
    w.imgLoggedOut->setObjectName(QStringLiteral("imgLoggedOut"));
    w.imgLoggedOut->setPixmap(style()->standardIcon(QStyle::SP_DialogNoButton).pixmap(16, 16));
    statusBar()->addPermanentWidget(w.imgLoggedIn);
    statusBar()->addPermanentWidget(w.imgLoggedOut);
    w.pmnLogin = new QMenu(this);
    w.pmnLogin->setObjectName(QStringLiteral("pmnLogin"));
    QAction *miLoginAction = w.pmnLogin->addAction(QStringLiteral("Login"));
    miLoginAction->setObjectName(QStringLiteral("miLogin"));
    QAction *miLogoutAction = w.pmnLogin->addAction(QStringLiteral("Logout"));
    miLogoutAction->setObjectName(QStringLiteral("miLogout"));
    connect(miLoginAction, &QAction::triggered, this, &TForm1::Login1Click);
    connect(miLogoutAction, &QAction::triggered, this, &TForm1::Logout1Click);

    // --- the tree's menu ---
    const auto bind = [this](TBlogMenuItem item, void (TForm1::*handler)()) {
        connect(BlogMenuAction(item), &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    bind(miLogin, &TForm1::Login1Click);
    bind(miLogout, &TForm1::Logout1Click);
    bind(miAddFriend, &TForm1::Addfriend1Click);
    bind(miSendMessage, &TForm1::Sendmessage1Click);
    bind(miAuthorize, &TForm1::Authorize1Click);
    bind(miRefuseAuthorization, &TForm1::RefuseAuthorization1Click);
    bind(miCancelAuthorization, &TForm1::CancelAuthorization1Click);
    bind(miRerequestAuthorisation, &TForm1::Rerequestauthorisation1Click);
    connect(BlogMenuAction(miAddGroup), &QAction::triggered, this,
            [this] { frmBlogTree1->AddFriendGroup(QStringLiteral("New group")); });
    auto *status = new QMenu(this);
    status->setObjectName(QStringLiteral("Status1"));
    const struct {
        const char *name, *caption;
        int show;
    } shows[] = {{"Available1", "Available", 4}, {"Chat1", "Chat", 1}, {"Away1", "Away", 0}, {"Offline1", "Offline", 2}};
    for (const auto &s : shows) {
        QAction *a = status->addAction(QString::fromLatin1(s.caption));
        a->setObjectName(QString::fromLatin1(s.name));
        const int show = s.show;
        connect(a, &QAction::triggered, this, [this, show] { FFriendsWiring->jabber.SetShow(show); });
    }
    BlogMenuAction(miStatus)->setMenu(status);

    // --- the authorisation dialog, made once ---
    w.frmAuthorizeUser = new TfrmAuthorizeUser(this);
    connect(w.frmAuthorizeUser, &QDialog::finished, this, [this](int result) {
        TFriendsWiring &w = *FFriendsWiring;
        const QString address = TqxHelper::StripResource(w.frmAuthorizeUser->GetUserName());
        if (result != QDialog::Accepted)
            return;
        if (w.frmAuthorizeUser->GetAuthorize()) {
            w.addAutoAuthorise(address);
            w.jabber.SendSubscribed(address);
            w.jabber.AddRosterItem(address, QStringLiteral("incomming"), userPart(address));
            for (auto it = w.pending.begin(); it != w.pending.end();) {
                if (it->From.compare(address, Qt::CaseInsensitive) == 0) {
                    frmBlogTree1->FriendMessageReceived(address);
                    it = w.pending.erase(it);
                } else {
                    ++it;
                }
            }
        } else {
            w.jabber.SendUnsubscribe(address);
        }
    });

    // --- the client's events ---
    j.OnLoggedIn = [this](TqxJabberClient *client) {
        client->SetShow(4);
        ShowLoginState(true);
    };
    const auto takeRoster = [this](std::unique_ptr<TRoster> roster, bool firstOnly) {
        TqxFriends stored;
        stored.FileName = TqxFriends::DefaultFileName();
        try {
            stored.Load();
        } catch (const std::exception &) {
        }
        for (int i = 0; i < roster->Count() && (!firstOnly || i == 0); ++i) {
            const TRosterItem *item = roster->GetItem(i);
            TqxFriend person;
            person.email = item->Jid;
            if (const TqxFriend *known = stored.FindByEmail(item->Jid)) {
                person.publicfriend = known->publicfriend;
                person.publicmessages = known->publicmessages;
                person.nickname = known->nickname;
            } else {
                person.nickname = item->Name;
            }
            person.quillboxuser = true;
            person.groups.AddStrings(item->Groups);
            person.subscription = item->Subscription;
            // A friend already in the tree keeps its nodes and counts; only its state changes.
            const TqxNodeList nodes = frmBlogTree1->FindFriendNodes(person.email);
            for (TBlogTreeNode *node : nodes)
                if (auto *source = dynamic_cast<TqxFriendSource *>(node->data.source))
                    source->Friend->subscription = person.subscription;
            if (nodes.empty())
                frmBlogTree1->AddFriend(person);
        }
        ShowLoginState(true);
    };
    j.OnRoster = [takeRoster](std::unique_ptr<TRoster> roster) { takeRoster(std::move(roster), false); };
    j.OnRosterUpdate = [takeRoster](std::unique_ptr<TRoster> roster) {
        if (roster->Count() > 0)
            takeRoster(std::move(roster), true);
    };
    j.OnPresence = [this](const QString &from, const QString &, int kind) {
        TFriendsWiring &w = *FFriendsWiring;
        const QString bare = TqxHelper::StripResource(from);
        if (kind == pkSubscribe) {
            frmBlogTree1->AddAuthorisationRequest(bare);
            if (w.autoAuthorise.contains(bare.toLower()))
                w.jabber.SendSubscribed(bare);
        } else if (kind == pkSubscribed && w.autoAuthorise.contains(bare.toLower())) {
            w.jabber.SendSubscribed(bare);
        }
        frmBlogTree1->SetFriendPresence(bare, uint8_t(kind));
    };
    j.OnMessage = [this](const QString &body, const QString &subject, const QString &from, const QString &to,
                         const QString &, int) {
        TFriendsWiring &w = *FFriendsWiring;
        xmpp::TqxMessage message;
        message.Subject = subject;
        message.Body = body;
        message.To = TqxHelper::StripResource(to);
        message.From = TqxHelper::StripResource(from);
        message.Added = plat::Now();
        if (frmBlogTree1->IsMutualFriend(message.From)) {
            TStringutils utils;
            SendAlert(QStringLiteral("Message from ") + userPart(message.From).toHtmlEscaped() + QStringLiteral("<br><br>") +
                      utils.StripHtmlTags(body).toHtmlEscaped());
            frmBlogTree1->FriendMessageReceived(message.From);
        } else {
            w.pending.push_back(message);
            w.frmAuthorizeUser->SetUserName(message.From);
            w.frmAuthorizeUser->show();
        }
        ShowLoginState(true);
    };
    j.OnCommandResult = [this](TCommand *command) {
        if (command->Kind == 1)
            frmBlogTree1->RemoveFriendNodes(command->Jid);
    };
    j.OnError = [this](int, const QString &condition, const QString &text) {
        const QString shown = text.isEmpty() ? condition : text;
        SetStatusText(2, shown);
        FFriendsWiring->imgLoggedOut->setToolTip(QStringLiteral("Error login ") + shown);
        if (!LoggedIn())
            ShowLoginState(false);
        FFriendsWiring->imgLoggedOut->setToolTip(QStringLiteral("Error login ") + shown);
    };
    j.OnDisconnected = [this] {
        ShowLoginState(false);
        if (!FFriendsWiring->loggedOutByUser)
            AutoLogin();
    };
    j.OnStreamEnd = [this] { ShowLoginState(false); };
    ShowLoginState(false);
}

bool TForm1::LoggedIn() const
{
    return FFriendsWiring && FFriendsWiring->loginState && FFriendsWiring->jabber.Connected();
}

void TForm1::ShowLoginState(bool on)
{
    TFriendsWiring &w = *FFriendsWiring;
    w.loginState = on;
    w.imgLoggedIn->setVisible(on);
    w.imgLoggedOut->setVisible(!on);
    if (on)
        w.imgLoggedIn->setToolTip(QStringLiteral("Connected as ") + w.currentUser);
    else
        w.imgLoggedOut->setToolTip(QStringLiteral("Disconnected"));
    w.pmnLogin->findChild<QAction *>(QStringLiteral("miLogin"))->setEnabled(!on);
    w.pmnLogin->findChild<QAction *>(QStringLiteral("miLogout"))->setEnabled(on);
}

void TForm1::AutoLogin()
{
    TFriendsWiring &w = *FFriendsWiring;
    try {
        const QString user = FPreferences->GetUserName();
        if (user.isEmpty()) {
            plat::AskQuestion(QStringLiteral("You need to specify a username before you can login, do you want to create a user now?"),
                              plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Warning);
            return;
        }
        if (w.jabber.Connected())
            return;
        w.currentUser = user;
        w.jabber.Host = FPreferences->GetXmppDomain();
        w.jabber.ServiceDomain = FPreferences->GetXmppDomain();
        w.jabber.ConnectHost = FPreferences->GetXmppServer();
        w.jabber.Port = FPreferences->GetXmppPort();
        w.jabber.CaFile = FPreferences->GetXmppCaFile();
        w.jabber.Login(user, FPreferences->GetPassword());
    } catch (const std::exception &) {
    } catch (const Exception &) {
    }
}

void TForm1::Login1Click()
{
    FFriendsWiring->loggedOutByUser = false;
    FFriendsWiring->jabber.Stop = false;
    AutoLogin();
}

void TForm1::Logout1Click()
{
    TFriendsWiring &w = *FFriendsWiring;
    frmBlogTree1->ClearFriends();
    try {
        TqxFriends friends;
        friends.FileName = TqxFriends::DefaultFileName();
        friends.Load();
        frmBlogTree1->LoadFriends(friends);
    } catch (const std::exception &) {
    }
    w.loggedOutByUser = true;
    w.jabber.Stop = true;
    w.jabber.Logout();
    ShowLoginState(false);
}

void TForm1::EditFriend(TqxFriend *person)
{
    TfrmAddContact dialog(this, FPreferences->GetXmppDomain());
    if (person) {
        dialog.SetFriend(*person);
    } else if (TBlogTreeNode *node = frmBlogTree1->GetChosenNode(); node && node->data.kind == nkFriendGroup && node->data.source) {
        dialog.AddGroup(node->data.source->title);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    StoreFriend(*dialog.GetFriend());
}

void TForm1::StoreFriend(const TqxFriend &person)
{
    TFriendsWiring &w = *FFriendsWiring;
    frmBlogTree1->RemoveFriendNodes(person.email);
    frmBlogTree1->AddFriend(person);
    if (person.quillboxuser) {
        if (!w.jabber.Connected() && !w.loggedOutByUser)
            AutoLogin();
        w.jabber.UpdateRosterItem(person.email, person.groups, person.nickname);
    }
    try {
        std::unique_ptr<TqxFriends> friends = frmBlogTree1->GetFriends(nullptr);
        friends->FileName = TqxFriends::DefaultFileName();
        friends->Save();
    } catch (const std::exception &) {
    }
}

void TForm1::Addfriend1Click()
{
    EditFriend(nullptr);
}

namespace {

TqxFriend *chosenFriend(TfrmBlogTree *tree)
{
    TBlogTreeNode *node = tree->GetChosenNode();
    auto *source = node ? dynamic_cast<TqxFriendSource *>(node->data.source) : nullptr;
    return source ? source->Friend.get() : nullptr;
}

} // namespace

void TForm1::Sendmessage1Click()
{
    std::unique_ptr<TqxFriends> friends = frmBlogTree1->GetFriends(frmBlogTree1->GetChosenNode());
    QStringList addresses;
    for (int i = 0; friends && i < friends->Count(); ++i)
        addresses << friends->GetFriend(i)->email;
    OpenSendMessage(addresses, QString());
}

void TForm1::Authorize1Click()
{
    if (TqxFriend *person = chosenFriend(frmBlogTree1)) {
        const QString address = person->email;
        frmBlogTree1->RemoveFriendNodes(address);
        FFriendsWiring->jabber.SendSubscribed(address);
    }
}

void TForm1::RefuseAuthorization1Click()
{
    if (TqxFriend *person = chosenFriend(frmBlogTree1)) {
        const QString address = person->email;
        FFriendsWiring->jabber.SendUnsubscribe(address);
        frmBlogTree1->RemoveFriendNodes(address);
    }
}

void TForm1::CancelAuthorization1Click()
{
    if (TqxFriend *person = chosenFriend(frmBlogTree1))
        FFriendsWiring->jabber.SendUnsubscribed(person->email);
}

void TForm1::Rerequestauthorisation1Click()
{
    if (TqxFriend *person = chosenFriend(frmBlogTree1))
        FFriendsWiring->jabber.SendSubscribe(person->email);
}

void TForm1::OpenSendMessage(const QStringList &recipients, const QString &html)
{
    TFriendsWiring &w = *FFriendsWiring;
    if (!w.jabber.Connected()) {
        ShowLoginState(false);
        const int answer = plat::AskQuestion(QStringLiteral("You need to be logged in to the quillbox server before you can send "
                                                            "a message. Do you want to log in now?"),
                                             plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Warning);
        if (answer != plat::mrYes)
            return;
        AutoLogin();
    }
    auto *form = new TfrmSendQuillboxMessage(this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->SetInitialHtml(html);
    form->SetRecipients(recipients);
    w.frmSendMessage = form;
    connect(form, &QDialog::finished, this, [this, form](int result) {
        if (result != QDialog::Accepted)
            return;
        TFriendsWiring &w = *FFriendsWiring;
        const QString domain = FPreferences->GetXmppDomain();
        for (const QString &recipient : form->GetRecipients()) {
            if (messaging_rules::IsServiceAddress(recipient, domain)) {
                // A bare user name means the user at the service.
                const QString address = w.jabber.ForceServiceDomain(recipient);
                w.addAutoAuthorise(address);
                w.jabber.SendMessage(address, form->GetBodyHtml(), form->GetSubject(), QStringLiteral("en"), 4);
            } else {
                SetStatusText(2, QStringLiteral("Messages to e-mail addresses need the Quillbox service: not sent to ") + recipient);
            }
        }
    });
    form->show();
}
