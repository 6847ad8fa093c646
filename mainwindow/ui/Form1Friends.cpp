// The main window's side of messaging: the XMPP client it owns and its events, the friends of the
// subscription tree, the log-in state in the status bar, and the friend, status, authorisation and
// message commands of the tree's menu.
#include "core/Stringutils.h"
#include "core/qxFriends.h"
#include "core/qxPreferences.h"
#include "mainwindow/MenusFromData.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ShutDown.h"
#include "publishing/ServiceClient.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "publishing/MessagingRules.h"
#include "publishing/QuillboxJabber.h"
#include "publishing/QuillboxNet.h"
#include "publishing/ui/ServiceTasks.h"
#include "publishing/ui/formMessaging.h"
#include "publishing/ui/formXmppAccount.h"
#include "reader/ui/formBrowser.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QHeaderView>
#include <QLocale>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

// The messaging state of the main window, held by FFriendsWiring. buildFriendCommands makes it
// once and the event handlers reach it through that pointer, so nothing that reads it may run
// before then; LoggedIn alone checks the pointer first.
struct TForm1::TFriendsWiring {
    TQuillboxJabber jabber;
    // Tells a logout the user asked for from a lost connection. OnDisconnected logs in again only
    // while this is false, and StoreFriend does not start a login while it is true.
    bool loggedOutByUser = false;
    // The state last shown in the status bar, not proof of a live connection: LoggedIn also asks
    // the client whether it is connected.
    bool loginState = false;
    QStringList autoAuthorise;                   // bare service addresses the user messaged or authorised
    // Kept until their sender is authorised in the dialog; each one is then counted at the
    // friend's node and dropped from here.
    std::vector<xmpp::TqxMessage> pending;        // messages from people who are not mutual friends
    // The two labels, the menu and the authorisation dialog are created with the main window as
    // parent, so Qt deletes them and this struct must not.
    QLabel *imgLoggedIn = nullptr;
    QLabel *imgLoggedOut = nullptr;
    QMenu *pmnLogin = nullptr;
    TfrmAuthorizeUser *frmAuthorizeUser = nullptr;
    // The window deletes itself on closing, and the QPointer then turns null instead of dangling.
    QPointer<TfrmSendQuillboxMessage> frmSendMessage;
    // Set by AutoLogin: the full address for an account on the user's own server, the plain user
    // name for the service's account. It is empty until the first login attempt, hence the
    // fallback to the stored user name where rows are drawn.
    QString currentUser;
    QStringList shownContacts; // the friends whose messages the message list shows
    std::unique_ptr<TServiceTasks> relay; // messages to e-mail addresses, sent by the service one after the other

    // Stores the address without resource and in lower case, once only. Whoever searches the list
    // must bring the address into the same form, as OnPresence does with toLower(), or the match
    // fails.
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
    // Takes what to do on a click as a function, so both login icons share one handler. The
    // function must be set, since mousePressEvent calls it without a check.
    ClickLabel(QWidget *parent, std::function<void(QPoint)> onClick) : QLabel(parent), m_onClick(std::move(onClick)) {}

protected:
    // Hands on the global position, because QMenu::popup expects screen coordinates.
    void mousePressEvent(QMouseEvent *event) override { m_onClick(event->globalPosition().toPoint()); }

private:
    std::function<void(QPoint)> m_onClick;
};

QString userPart(const QString &address)
{
    const int at = int(address.indexOf(QLatin1Char('@')));
    return at < 0 ? address : address.left(at);
}

// A row of the message list: it holds its message.
class TMessageRow : public QTreeWidgetItem {
public:
    // The order is that of the list's columns. The header labels in buildMessageList must keep to
    // it, and the sort and the loop in Show rely on Icon coming first and Date last.
    enum { Icon, From, To, Subject, Date };
    explicit TMessageRow(const xmpp::TqxMessage &message) : message(message)
    {
        // Both addresses bare: the resource says nothing about the friend.
        this->message.From = TqxHelper::StripResource(message.From);
        this->message.To = TqxHelper::StripResource(message.To);
        setText(From, this->message.From);
        setText(To, this->message.To);
        setText(Subject, message.Subject);
        // Shown in the short format of the user's locale, which does not sort by time as text;
        // operator< therefore compares the time itself.
        setText(Date, QLocale().toString(plat::QDateTimeFromDateTime(message.Added), QLocale::ShortFormat));
    }
    // Bold while unread; the icon says who wrote it (the user's own or a friend's).
    void Show(const QString &currentUser, const QIcon &own, const QIcon &theirs)
    {
        // Starts from the font the row already has and changes the weight only. Status 1 is
        // unread, so marking a message read and calling Show again takes the bold away.
        QFont font = this->font(From);
        font.setBold(message.Status == 1);
        for (int column = From; column <= Date; ++column)
            setFont(column, font);
        const bool mine = !currentUser.isEmpty() && message.From.contains(currentUser, Qt::CaseInsensitive);
        setIcon(Icon, mine ? own : theirs);
    }
    // Called by the tree widget when it sorts. The cast holds because addMessageRow is what fills
    // the list, and it adds TMessageRow items; a row of another type in this tree would break it.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const auto &row = static_cast<const TMessageRow &>(other);
        const int column = treeWidget() ? treeWidget()->sortColumn() : Date;
        // The icon column has no text to compare, so a click on its header sorts by time just like
        // the date column. Other columns compare their text without regard to case.
        if (column == Date || column == Icon)
            return message.Added < row.message.Added;
        return text(column).compare(row.text(column), Qt::CaseInsensitive) < 0;
    }
    xmpp::TqxMessage message;
};

// The archived messages of the contacts, each contact's file on its own: a file that does not
// read leaves the others shown (and is itself left as it is).
std::vector<xmpp::TqxMessage> archivedMessages(TQuillboxJabber &jabber, const QStringList &contacts)
{
    // Messages are copied out, since the collection LoadArchive returns is destroyed at the end of
    // each round. A change to one of these copies reaches the disk only through SaveMessage.
    std::vector<xmpp::TqxMessage> out;
    for (const QString &contact : contacts) {
        try {
            // One contact is asked for at a time, so an exception from LoadArchive costs the
            // messages of that contact and the loop goes on with the next.
            const QStringList one{contact};
            const std::unique_ptr<xmpp::TqxMessages> messages = jabber.LoadArchive(&one);
            for (int i = 0; i < messages->Count(); ++i)
                out.push_back(*messages->GetItem(i));
        } catch (const std::exception &) {
        }
    }
    return out;
}

QStringList emailsOf(const TqxFriends *friends)
{
    QStringList out;
    for (int i = 0; friends && i < friends->Count(); ++i)
        if (!out.contains(friends->GetFriend(i)->email, Qt::CaseInsensitive))
            out << friends->GetFriend(i)->email;
    return out;
}

// Runs a call to the maker's service on a worker thread; the window goes on painting while it
// waits, but takes no input, so the dialog that asked cannot be pressed again meanwhile.
template <class T>
T callService(std::function<T()> call)
{
    // T needs a default constructor for this. The worker writes into this local by reference,
    // which is sound only because wait() returns before the function does.
    T result{};
    QEventLoop loop;
    // The call must not let an exception out, because nothing on the worker thread catches it
    // here.
    QThread *worker = QThread::create([&result, &call] { result = call(); });
    // The signal comes from the worker thread and the loop lives in this one, so the quit is
    // queued. A worker that ends before exec() is reached still ends the loop.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The finished signal can arrive shortly before the thread has fully ended, and a QThread must
    // not be deleted while it still runs.
    worker->wait();
    delete worker;
    return result;
}

// The service's user names registered under an e-mail address; none when the lookup fails.
// Without a service nothing is sent, and the user is told why no name can be found.
QStringList lookupUserNames(const TServiceSettings &settings, const QString &email)
{
    if (!settings.Configured()) {
        plat::ShowMessage(plat::ServiceName() + QStringLiteral(" is not set up: the address of its service is empty in "
                                                               "the settings, so user names cannot be looked up."));
        return {};
    }
    // The lambda copies the settings and the address, so the worker thread does not share the
    // caller's objects.
    return callService<QStringList>([settings, email] { return TQuillboxNet(settings).GetUserNames(email); });
}

// The message as the history page shows it.
TqxMessage pageMessage(const xmpp::TqxMessage &message)
{
    // There are two message types of the same name: the archive's in the xmpp namespace and the
    // page's outside it. The read state is not carried over, so rows that are to be marked must
    // come from the archive's type.
    TqxMessage shown;
    shown.to = message.To;
    shown.from = message.From;
    shown.subject = message.Subject;
    shown.body = message.Body;
    shown.date = message.Added;
    return shown;
}

} // namespace

// Called once, before any login. It builds the icons and menus first, then sets the client's
// events, then the message list and the tree's hooks, because the event handlers use all of them
// without checking.
void TForm1::buildFriendCommands()
{
    // The deleter is given here because TFriendsWiring is defined only in this source; elsewhere
    // the type is incomplete and could not be deleted.
    FFriendsWiring = decltype(FFriendsWiring)(new TFriendsWiring, [](TFriendsWiring *w) { delete w; });
    TFriendsWiring &w = *FFriendsWiring;
    TQuillboxJabber &j = w.jabber;
    j.ArchiveEnabled = true;
    w.relay = std::make_unique<TServiceTasks>(this);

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
    // ShowLoginState finds this action and the logout one by these object names and uses the
    // result unchecked, so renaming either here means renaming it there.
    miLoginAction->setObjectName(QStringLiteral("miLogin"));
    QAction *miLogoutAction = w.pmnLogin->addAction(QStringLiteral("Logout"));
    miLogoutAction->setObjectName(QStringLiteral("miLogout"));
    connect(miLoginAction, &QAction::triggered, this, &TForm1::Login1Click);
    connect(miLogoutAction, &QAction::triggered, this, &TForm1::Logout1Click);
    w.pmnLogin->addSeparator();
    QAction *accountAction = w.pmnLogin->addAction(QStringLiteral("Messaging Account..."));
    accountAction->setObjectName(QStringLiteral("miXmppAccount"));
    connect(accountAction, &QAction::triggered, this, [this] { XmppAccountClick(); });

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
    bind(miViewLumenpage, &TForm1::ViewLumenpage1Click);
    connect(BlogMenuAction(miAddGroup), &QAction::triggered, this,
            [this] { frmBlogTree1->AddFriendGroup(QStringLiteral("New group")); });
    auto *status = new QMenu(this);
    status->setObjectName(QStringLiteral("Status1"));
    // Each entry pairs an object name and a caption with the number passed to SetShow. The 4 of
    // "Available" is also what OnLoggedIn sets, so every login starts as available whatever was
    // chosen earlier.
    const struct {
        const char *name, *caption;
        int show;
    } shows[] = {{"Available1", "Available", 4}, {"Chat1", "Chat", 1}, {"Away1", "Away", 0}, {"Offline1", "Offline", 2}};
    for (const auto &s : shows) {
        QAction *a = status->addAction(QString::fromLatin1(s.caption));
        a->setObjectName(QString::fromLatin1(s.name));
        // Copied out of the loop so that the lambda holds its own number and not a reference to
        // the table, which is gone once this method returns.
        const int show = s.show;
        connect(a, &QAction::triggered, this, [this, show] { FFriendsWiring->jabber.SetShow(show); });
    }
    BlogMenuAction(miStatus)->setMenu(status);

    // --- the authorisation dialog, made once ---
    w.frmAuthorizeUser = new TfrmAuthorizeUser(this);
    // Runs on each closing of the dialog, which is kept and reused. Cancelling changes nothing,
    // and the waiting messages stay in pending.
    connect(w.frmAuthorizeUser, &QDialog::finished, this, [this](int result) {
        TFriendsWiring &w = *FFriendsWiring;
        const QString address = TqxHelper::StripResource(w.frmAuthorizeUser->GetUserName());
        if (result != QDialog::Accepted)
            return;
        if (w.frmAuthorizeUser->GetAuthorize()) {
            // Comes before the answer is sent, so that a request arriving from the same address
            // afterwards is already answered by OnPresence without asking.
            w.addAutoAuthorise(address);
            w.jabber.SendSubscribed(address);
            w.jabber.AddRosterItem(address, QStringLiteral("incomming"), userPart(address));
            // Takes out the waiting messages of this sender and counts each at the friend's node:
            // with two from Ann and one from Bob, accepting Ann makes two calls and leaves Bob's.
            // erase() returns the next position, so the iterator advances by hand only when
            // nothing was erased.
            for (auto it = w.pending.begin(); it != w.pending.end();) {
                if (it->From.compare(address, Qt::CaseInsensitive) == 0) {
                    frmBlogTree1->FriendMessageReceived(address);
                    it = w.pending.erase(it);
                } else {
                    ++it;
                }
            }
            messageListChanged(address);
            BuildFriendsMenu();
        } else {
            w.jabber.SendUnsubscribe(address);
        }
    });

    // --- the client's events ---
    j.OnLoggedIn = [this](TqxJabberClient *client) {
        client->SetShow(4);
        ShowLoginState(true);
    };
    // Merges a roster into the tree, for the full list as well as for updates. With firstOnly set
    // only item 0 is taken, so an update with three items touches one friend.
    const auto takeRoster = [this](std::unique_ptr<TRoster> roster, bool firstOnly) {
        // The stored friends supply what the roster does not: the two public flags and the user's
        // own nickname. If the file does not load the set stays empty, and the friends are then
        // named as the roster names them.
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
        // An empty address clears the unread counts and counts the whole archive again, so a
        // roster that arrives a second time does not double them.
        LoadMessagesIntoTree(QString());
        BuildFriendsMenu();
        ShowLoginState(true);
    };
    j.OnRoster = [takeRoster](std::unique_ptr<TRoster> roster) { takeRoster(std::move(roster), false); };
    // An empty update is ignored, while an empty full roster still goes through and refreshes the
    // counts, the menu and the login state.
    j.OnRosterUpdate = [takeRoster](std::unique_ptr<TRoster> roster) {
        if (roster->Count() > 0)
            takeRoster(std::move(roster), true);
    };
    j.OnPresence = [this](const QString &from, const QString &, int kind) {
        TFriendsWiring &w = *FFriendsWiring;
        const QString bare = TqxHelper::StripResource(from);
        // The request is entered in the tree in either case; an address the user has messaged or
        // authorised before is also answered at once.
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
        // The time of arrival on this machine, not one sent along with the message.
        message.Added = plat::Now();
        if (frmBlogTree1->IsMutualFriend(message.From)) {
            TStringutils utils;
            // The alert is HTML, so the sender's name and the text are escaped. Tags are removed
            // from the body first; escaping alone would show them as text.
            SendAlert(QStringLiteral("Message from ") + userPart(message.From).toHtmlEscaped() + QStringLiteral("<br><br>") +
                      utils.StripHtmlTags(body).toHtmlEscaped());
            frmBlogTree1->FriendMessageReceived(message.From);
            messageListChanged(message.From);
        } else {
            // The sender is not a mutual friend yet, so there is no alert and no count. The
            // message waits here while the dialog asks about its sender.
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
        // ShowLoginState(false) has just replaced the tooltip by "Disconnected", so the error text
        // has to be set after it to stay visible.
        FFriendsWiring->imgLoggedOut->setToolTip(QStringLiteral("Error login ") + shown);
    };
    // Also fires after a logout by the user. Logout1Click sets the flag before it logs out, and
    // without that this handler would connect again straight away.
    j.OnDisconnected = [this] {
        ShowLoginState(false);
        if (!FFriendsWiring->loggedOutByUser)
            AutoLogin();
    };
    j.OnStreamEnd = [this] { ShowLoginState(false); };
    ShowLoginState(false);
    // messageListChanged uses the list's panel without a check, so the list must exist before the
    // first message can arrive.
    buildMessageList();

    // The tree's friend events.
    frmBlogTree1->OnSendToFriends = [this](const QString &text, const QStringList &addresses) {
        SendToFriends(text, addresses);
    };
    // The friend is copied into the timer's lambda, because the pointer belongs to a node that may
    // be gone by the time the timer fires.
    frmBlogTree1->OnFriendChanged = [this](TqxFriend *person) {
        if (!person)
            return;
        // Stored again once the drop is done: storing rebuilds the friend's nodes, the dropped
        // one among them.
        QTimer::singleShot(0, this, [this, changed = *person] { StoreFriend(changed); });
    };
    frmBlogTree1->OnFriendDeleted = [this](TqxFriend *person) { FriendDeleted(person); };
    treeSeams.FriendProperties = [this](TBlogTreeNode *node) {
        auto *source = node ? dynamic_cast<TqxFriendSource *>(node->data.source) : nullptr;
        if (source && source->Friend) {
            TqxFriend person = *source->Friend; // its nodes go when it is stored again
            EditFriend(&person);
        }
    };
    treeSeams.MarkFriendMessagesRead = [this] { MarkFriendMessagesRead(frmBlogTree1->GetChosenNode()); };

    // "Friends" of the Tools menu: the selection of the page sent to one friend.
    Friends1 = new QMenu(QStringLiteral("Friends"), this);
    Friends1->setObjectName(QStringLiteral("Friends1"));
    // With no "MyBlogs1" menu the position is null, and Qt then appends the entry at the end of
    // the menu.
    if (mnuTools)
        mnuTools->insertMenu(MyBlogs1 ? MyBlogs1->menuAction() : nullptr, Friends1);
    // Stays disabled until BuildFriendsMenu finds at least one group to fill it with.
    Friends1->setEnabled(false);
    Friends1->menuAction()->setEnabled(false);
}

// Builds the hidden panel with the message list and its context menu. Rows come later from
// fillMessageList.
void TForm1::buildMessageList()
{
    pnlFriendItems = new QWidget(pnlGridContainer);
    pnlFriendItems->setObjectName(QStringLiteral("pnlFriendItems"));
    auto *layout = new QVBoxLayout(pnlFriendItems);
    layout->setContentsMargins(0, 0, 0, 0);
    vrtlFriendItems = new QTreeWidget(pnlFriendItems);
    vrtlFriendItems->setObjectName(QStringLiteral("vrtlFriendItems"));
    vrtlFriendItems->setHeaderLabels({QString(), QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Subject"),
                                      QStringLiteral("Date")});
    vrtlFriendItems->setRootIsDecorated(false);
    vrtlFriendItems->setAlternatingRowColors(true);
    vrtlFriendItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vrtlFriendItems->setDragEnabled(true);
    vrtlFriendItems->setContextMenuPolicy(Qt::CustomContextMenu);
    vrtlFriendItems->header()->resizeSection(TMessageRow::Icon, 24);
    vrtlFriendItems->header()->resizeSection(TMessageRow::From, 190);
    vrtlFriendItems->header()->resizeSection(TMessageRow::To, 190);
    vrtlFriendItems->header()->resizeSection(TMessageRow::Subject, 260);
    vrtlFriendItems->setSortingEnabled(true);
    // Newest first. The header keeps this choice, and fillMessageList returns to it, or to the
    // column the user has clicked since, when it turns sorting on again.
    vrtlFriendItems->sortByColumn(TMessageRow::Date, Qt::DescendingOrder);
    layout->addWidget(vrtlFriendItems);
    if (auto *grid = qobject_cast<QVBoxLayout *>(pnlGridContainer->layout()))
        grid->addWidget(pnlFriendItems);
    pnlFriendItems->hide();
    connect(vrtlFriendItems, &QTreeWidget::itemClicked, this, [this] { FriendMessagesClicked(); });

    pmnFriend = new QMenu(this);
    pmnFriend->setObjectName(QStringLiteral("pmnFriend"));
    // The numbers given to MarkSelectedMessages are the message states: 2 deleted, 0 read, 1
    // unread.
    QAction *remove = pmnFriend->addAction(QStringLiteral("Delete"), this, [this] { MarkSelectedMessages(2); });
    remove->setObjectName(QStringLiteral("DeleteMessage"));
    QAction *read = pmnFriend->addAction(QStringLiteral("Mark Read"), this, [this] { MarkSelectedMessages(0); });
    read->setObjectName(QStringLiteral("MarkRead1"));
    QAction *unread = pmnFriend->addAction(QStringLiteral("Mark Unread"), this, [this] { MarkSelectedMessages(1); });
    unread->setObjectName(QStringLiteral("MarkUnread1"));
    // Decided anew at each opening, since the selection may have changed since the last one.
    connect(pmnFriend, &QMenu::aboutToShow, this, [this, remove, read, unread] {
        const bool rows = vrtlFriendItems->currentItem() || !vrtlFriendItems->selectedItems().isEmpty();
        for (QAction *a : {remove, read, unread})
            a->setEnabled(rows);
    });
    connect(vrtlFriendItems, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmnFriend->popup(vrtlFriendItems->viewport()->mapToGlobal(at)); });
}

// Appends one row, which the tree widget then owns. Before the first login attempt currentUser is
// empty, and the user name in the settings decides which messages count as the user's own.
void TForm1::addMessageRow(const xmpp::TqxMessage &message)
{
    auto *row = new TMessageRow(message);
    vrtlFriendItems->addTopLevelItem(row);
    row->Show(FFriendsWiring->currentUser.isEmpty() && FPreferences ? FPreferences->GetUserName()
                                                                     : FFriendsWiring->currentUser,
              style()->standardIcon(QStyle::SP_ArrowForward), style()->standardIcon(QStyle::SP_ArrowBack));
}

// Makes the friends of this node the ones the list shows, and fills it. shownContacts is kept
// because messageListChanged later uses it to decide whether a new message concerns the list. With
// showPage false the browser's page stays as it is.
void TForm1::ShowFriendMessages(TBlogTreeNode *node, bool showPage)
{
    try {
        const std::unique_ptr<TqxFriends> friends = frmBlogTree1->GetFriends(node);
        FFriendsWiring->shownContacts = emailsOf(friends.get());
        const TqxMessages shown = fillMessageList();
        if (showPage)
            mainBrowser->ShowMessageHistory(shown);
    } catch (const std::exception &) {
    }
}

TqxMessages TForm1::fillMessageList()
{
    // Rows come from the archive, which holds each message's identity: marking one later finds
    // it there.
    vrtlFriendItems->clear();
    // Off while rows are added, or each new row would be sorted in at once. Turning it on again
    // sorts them all in one go.
    vrtlFriendItems->setSortingEnabled(false);
    // Returned in the order of the archive, contact by contact, not in the order the sorted list
    // shows.
    TqxMessages shown;
    for (const xmpp::TqxMessage &message : archivedMessages(FFriendsWiring->jabber, FFriendsWiring->shownContacts)) {
        addMessageRow(message);
        shown.append(pageMessage(message));
    }
    vrtlFriendItems->setSortingEnabled(true);
    return shown;
}

// Reads the whole list again instead of adding one row, so that the new row carries the identity
// the archive gave it. The selection is lost with the old rows.
void TForm1::messageListChanged(const QString &contact)
{
    // A message to or from a friend the list shows joins it (it is in the archive by now).
    if (pnlFriendItems->isVisible() && FFriendsWiring->shownContacts.contains(TqxHelper::StripResource(contact),
                                                                               Qt::CaseInsensitive))
        fillMessageList();
}

// Gives the selected messages a new state, in the row, in the friend's count and in the archive.
// The status is 0 for read, 1 for unread and 2 for deleted.
void TForm1::MarkSelectedMessages(uint8_t status)
{
    xmpp::TqxMessages archive;
    archive.ArchiveFolder = FFriendsWiring->jabber.EnsureArchiveFolder();
    // A copy of the selection, so that deleting rows inside the loop does not disturb it.
    const QList<QTreeWidgetItem *> selected = vrtlFriendItems->selectedItems();
    for (QTreeWidgetItem *item : selected) {
        auto *row = static_cast<TMessageRow *>(item);
        // Read before SetUnread overwrites it, because the count depends on the change and not on
        // the new state: unread to deleted updates it, read to deleted does not, and marking an
        // unread message unread again leaves it alone.
        const uint8_t was = row->message.Status;
        row->message.SetUnread(status);
        // The friend's count follows a message that changes between read and unread.
        if (was == 1 && status != 1)
            frmBlogTree1->UpdateFriendCount(row->message.From, 0, false);
        else if (was != 1 && status == 1)
            frmBlogTree1->UpdateFriendCount(row->message.From, 1, false);
        // Must come before the row is deleted, as the message lives in the row. Deleting the item
        // also takes it out of the tree widget.
        archive.SaveMessage(row->message);
        if (status == 2)
            delete row;
        else
            row->Show(FFriendsWiring->currentUser.isEmpty() ? FPreferences->GetUserName() : FFriendsWiring->currentUser,
                      style()->standardIcon(QStyle::SP_ArrowForward), style()->standardIcon(QStyle::SP_ArrowBack));
    }
}

// A click shows all selected messages on the page, not just the one clicked, and marks the unread
// ones among them as read. Messages already read are shown without being written to the archive
// again.
void TForm1::FriendMessagesClicked()
{
    xmpp::TqxMessages archive;
    archive.ArchiveFolder = FFriendsWiring->jabber.EnsureArchiveFolder();
    TqxMessages shown;
    for (QTreeWidgetItem *item : vrtlFriendItems->selectedItems()) {
        auto *row = static_cast<TMessageRow *>(item);
        if (row->message.Status == 1) {
            row->message.SetUnread(0);
            frmBlogTree1->UpdateFriendCount(row->message.From, 0, false);
            archive.SaveMessage(row->message);
            row->Show(FFriendsWiring->currentUser.isEmpty() ? FPreferences->GetUserName() : FFriendsWiring->currentUser,
                      style()->standardIcon(QStyle::SP_ArrowForward), style()->standardIcon(QStyle::SP_ArrowBack));
        }
        shown.append(pageMessage(row->message));
    }
    if (!shown.isEmpty())
        mainBrowser->ShowMessageHistory(shown);
}

// Works from the archive and not from the rows, so it also covers friends whose messages the list
// does not show at the moment.
void TForm1::MarkFriendMessagesRead(TBlogTreeNode *node)
{
    if (!node)
        return;
    const std::unique_ptr<TqxFriends> friends = frmBlogTree1->GetFriends(node);
    xmpp::TqxMessages archive;
    archive.ArchiveFolder = FFriendsWiring->jabber.EnsureArchiveFolder();
    // The loop variable refers to the copies archivedMessages made, so each changed message is
    // saved one by one.
    for (xmpp::TqxMessage &message : archivedMessages(FFriendsWiring->jabber, emailsOf(friends.get()))) {
        if (message.Status != 1)
            continue;
        message.SetUnread(0);
        frmBlogTree1->UpdateFriendCount(message.From, 0, false);
        archive.SaveMessage(message);
    }
    // Fills the list again so that its rows lose the bold type; false leaves the page the user is
    // reading in place.
    ShowFriendMessages(node, false);
}

// Puts the unread counts of the archive into the tree. An empty address stands for all friends and
// clears the old counts first. With an address nothing is cleared, which suits StoreFriend: it has
// just made that friend's nodes anew.
void TForm1::LoadMessagesIntoTree(const QString &friendAddress)
{
    QStringList contacts;
    if (friendAddress.isEmpty()) {
        frmBlogTree1->ClearFriendCounts();
        const std::unique_ptr<TqxFriends> friends = frmBlogTree1->GetFriends(frmBlogTree1->TopNode(nkFriends));
        contacts = emailsOf(friends.get());
    } else {
        contacts << TqxHelper::StripResource(friendAddress);
    }
    for (const xmpp::TqxMessage &message : archivedMessages(FFriendsWiring->jabber, contacts))
        if (message.Status == 1)
            frmBlogTree1->UpdateFriendCount(message.From, 1, true);
}

void TForm1::SendToFriends(const QString &text, const QStringList &addresses)
{
    // An empty list is taken to mean that there are no friends yet, so the user is offered the
    // dialog for a new one. The text is not carried over into it.
    if (!addresses.isEmpty()) {
        OpenSendMessage(addresses, text);
        return;
    }
    if (plat::AskQuestion(QStringLiteral("You have not added any friends yet, do you want to do this now?"),
                          plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Information)
        == plat::mrYes)
        EditFriend(nullptr);
}

void TForm1::FriendDeleted(TqxFriend *person)
{
    if (!person)
        return;
    // Only a Quillbox user has a roster entry to remove, and it can be removed only while
    // connected.
    if (person->quillboxuser && FFriendsWiring->jabber.Connected())
        FFriendsWiring->jabber.RemoveRosterItem(person->email);
    // The friends file follows once the tree has let the node go, so that the friend does not
    // come back at the next start.
    QTimer::singleShot(0, this, [this] {
        try {
            std::unique_ptr<TqxFriends> friends = frmBlogTree1->GetFriends(nullptr);
            friends->FileName = TqxFriends::DefaultFileName();
            friends->Save();
        } catch (const std::exception &) {
        }
        BuildFriendsMenu();
    });
}

// Rebuilds the menu from the tree: one submenu for each group, in sorted order. A friend in two
// groups is listed under both, and one without a group is not listed.
void TForm1::BuildFriendsMenu()
{
    Friends1->clear();
    const std::unique_ptr<TqxFriends> friends = frmBlogTree1->GetFriends(nullptr);
    QStringList groups;
    for (int i = 0; friends && i < friends->Count(); ++i)
        for (int g = 0; g < friends->GetFriend(i)->groups.Count(); ++g)
            if (!groups.contains(friends->GetFriend(i)->groups[g]))
                groups << friends->GetFriend(i)->groups[g];
    groups.sort();
    for (const QString &group : groups) {
        QMenu *entry = Friends1->addMenu(group);
        // No null check is needed here: a group can only have been found if there are friends.
        for (int i = 0; i < friends->Count(); ++i) {
            const TqxFriend *person = friends->GetFriend(i);
            if (person->groups.IndexOf(group) < 0)
                continue;
            // Copied for the action's lambda, because the friends collection is destroyed when
            // this method returns.
            const QString address = person->email;
            entry->addAction(person->nickname.isEmpty() ? address : person->nickname, this,
                             [this, address] { SendSelectionToFriend(address); });
        }
    }
    Friends1->setEnabled(!groups.isEmpty());
    Friends1->menuAction()->setEnabled(!groups.isEmpty());
}

// Opens a message with the page's selection and its address as the text. A hook that is not set
// counts as an empty string.
void TForm1::SendSelectionToFriend(const QString &address)
{
    const QString shown = ShownAddress ? ShownAddress() : QString();
    const QString html = SelectedHtml ? SelectedHtml() : QString();
    OpenSendMessage({address}, MenusFromData::FoundAtText(shown, html));
}

// Being connected is not enough: the login must also have been reported by the client's events.
// showSendMessage relies on this before it hands a message over.
bool TForm1::LoggedIn() const
{
    return FFriendsWiring && FFriendsWiring->loginState && FFriendsWiring->jabber.Connected();
}

// Shows one of the two icons and lets the menu offer only the command that fits the state. It
// resets the tooltip each time, so a caller with a text of its own sets it afterwards.
void TForm1::ShowLoginState(bool on)
{
    TFriendsWiring &w = *FFriendsWiring;
    w.loginState = on;
    w.imgLoggedIn->setVisible(on);
    w.imgLoggedOut->setVisible(!on);
    if (on) {
        // A server that offers no encryption: the user sees that the messages go in clear.
        const bool clear = !w.jabber.Encrypted();
        w.imgLoggedIn->setToolTip(QStringLiteral("Connected as ") + w.currentUser +
                                  (clear ? QStringLiteral(" (not encrypted)") : QString()));
        if (clear)
            SetStatusText(2, QStringLiteral("The connection to the messaging server is not encrypted"));
    } else
        w.imgLoggedOut->setToolTip(QStringLiteral("Disconnected"));
    w.pmnLogin->findChild<QAction *>(QStringLiteral("miLogin"))->setEnabled(!on);
    w.pmnLogin->findChild<QAction *>(QStringLiteral("miLogout"))->setEnabled(on);
}

void TForm1::AutoLogin()
{
    TFriendsWiring &w = *FFriendsWiring;
    try {
        // The messaging account of the user's own XMPP server, or else the service's account.
        const bool ownAccount = !FPreferences->GetXmppUser().isEmpty();
        if (!ownAccount && FPreferences->GetUserName().isEmpty()) {
            if (plat::AskQuestion(QStringLiteral("You need to specify a username before you can login, do you want to create a user now?"),
                                  plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Warning)
                    != plat::mrYes
                || !XmppAccountClick())
                return;
            // The account window was accepted, so everything starts over with the new settings. If
            // both names are still empty, the question comes again.
            AutoLogin();
            return;
        }
        if (w.jabber.Connected())
            return;
        const QString user = ownAccount ? FPreferences->GetXmppUser() : FPreferences->GetUserName();
        const QString domain = FPreferences->GetXmppDomain();
        w.currentUser = ownAccount ? user + QLatin1Char('@') + domain : user;
        w.jabber.Host = domain;
        w.jabber.ServiceDomain = domain;
        // Addresses outside the domain are allowed only when no service is set up. This is read
        // again before each use, in StoreFriend and showSendMessage too, since the settings can
        // change between logins.
        w.jabber.AnyDomain = !TServiceSettings::FromPreferences(*FPreferences).Configured();
        w.jabber.ConnectHost = FPreferences->GetXmppServer();
        w.jabber.Port = FPreferences->GetXmppPort();
        w.jabber.CaFile = FPreferences->GetXmppCaFile();
        // Ticked in the account window: always; otherwise the client's own rule (a CA file set asks for it).
        if (FPreferences->GetXmppRequireTls())
            w.jabber.RequireTls = true;
        else
            w.jabber.RequireTls.reset();
        w.jabber.Login(user, ownAccount ? FPreferences->GetXmppPassword() : FPreferences->GetPassword());
    } catch (const std::exception &) {
    }
}

// Returns true once the dialog was accepted, even if saving fails: the new account is then in the
// settings in memory, so AutoLogin can go on with it for this session.
bool TForm1::XmppAccountClick()
{
    if (!FPreferences)
        return false;
    TfrmXmppAccount dialog(this);
    dialog.SetAccount(messaging_rules::LoadXmppAccount(*FPreferences));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    messaging_rules::StoreXmppAccount(dialog.GetAccount(), *FPreferences);
    try {
        FPreferences->Save();
    } catch (const std::exception &e) {
        plat::ShowError(QStringLiteral("The settings could not be saved: %1").arg(QString::fromUtf8(e.what())));
    }
    return true;
}

// Opens a friend's page at the service. It needs a chosen friend, a configured service and an
// address that belongs to the service, checked in that order, with a message for the last two.
void TForm1::ViewLumenpage1Click()
{
    TBlogTreeNode *node = frmBlogTree1->GetChosenNode();
    auto *source = node ? dynamic_cast<TqxFriendSource *>(node->data.source) : nullptr;
    if (!source || !source->Friend)
        return;
    const TServiceSettings settings = TServiceSettings::FromPreferences(*FPreferences);
    if (!settings.Configured()) {
        plat::ShowMessage(QStringLiteral("Lumenpages are kept by the ") + plat::ServiceName()
                          + QStringLiteral(" service, which is not set up: the address of its service is empty in the settings."));
        return;
    }
    const QString address = source->Friend->email;
    if (!messaging_rules::IsServiceAddress(address, FPreferences->GetXmppDomain())) {
        plat::ShowMessage(QStringLiteral("Only Quillbox users have a Lumenlist"));
        return;
    }
    mainBrowser->Navigate(settings.WebAddress(QLatin1Char('/') + userPart(address) + QLatin1Char('/')), false, false, true);
}

// Both flags must be cleared before AutoLogin; otherwise the effects of an earlier logout, such as
// no reconnecting after a lost connection, would last.
void TForm1::Login1Click()
{
    FFriendsWiring->loggedOutByUser = false;
    FFriendsWiring->jabber.Stop = false;
    AutoLogin();
}

void TForm1::Logout1Click()
{
    TFriendsWiring &w = *FFriendsWiring;
    // The friends are taken from the file again, so what the session added to the tree without
    // storing it disappears. If the file cannot be read, the tree stays without friends.
    frmBlogTree1->ClearFriends();
    try {
        TqxFriends friends;
        friends.FileName = TqxFriends::DefaultFileName();
        friends.Load();
        frmBlogTree1->LoadFriends(friends);
    } catch (const std::exception &) {
    }
    // Both are set before Logout, because the disconnect it causes runs OnDisconnected, which
    // would otherwise log in again.
    w.loggedOutByUser = true;
    w.jabber.Stop = true;
    w.jabber.Logout();
    // The nodes were made anew, so the unread counts must be put back from the archive.
    LoadMessagesIntoTree(QString());
    BuildFriendsMenu();
    ShowLoginState(false);
}

// Edits the given friend, or with null makes a new one, which starts in the chosen group if a
// group node is selected. Nothing is stored unless the dialog is accepted.
void TForm1::EditFriend(TqxFriend *person)
{
    TfrmAddContact dialog(this, FPreferences->GetXmppDomain());
    // Without a service there are no user names to look up, so the dialog is limited to XMPP
    // addresses.
    dialog.XmppOnly = !TServiceSettings::FromPreferences(*FPreferences).Configured();
    dialog.OnLookupUserNames = [settings = TServiceSettings::FromPreferences(*FPreferences)](const QString &email) {
        return lookupUserNames(settings, email);
    };
    if (person) {
        dialog.SetFriend(*person);
    } else if (TBlogTreeNode *node = frmBlogTree1->GetChosenNode(); node && node->data.kind == nkFriendGroup && node->data.source) {
        dialog.AddGroup(node->data.source->title);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    StoreFriend(*dialog.GetFriend());
}

// Replaces a friend in the tree, on the server and in the friends file. The argument must not
// belong to a tree node, because the friend's nodes are removed before it is read again; the
// callers pass a copy or the dialog's own friend.
void TForm1::StoreFriend(const TqxFriend &person)
{
    TFriendsWiring &w = *FFriendsWiring;
    // Has to be asked before the nodes are removed, or every friend would look new and be sent a
    // subscription request on each edit.
    const bool added = frmBlogTree1->FindFriendNodes(person.email).empty();
    w.jabber.AnyDomain = !TServiceSettings::FromPreferences(*FPreferences).Configured();
    frmBlogTree1->RemoveFriendNodes(person.email);
    frmBlogTree1->AddFriend(person);
    if (person.quillboxuser) {
        if (!w.jabber.Connected() && !w.loggedOutByUser)
            AutoLogin();
        w.jabber.UpdateRosterItem(person.email, person.groups, person.nickname);
        // On an XMPP server of the user's own no service befriends the two: a new friend is asked
        // for their presence, and their own request in return is answered at once.
        if (added && !TServiceSettings::FromPreferences(*FPreferences).Configured()) {
            w.addAutoAuthorise(person.email);
            w.jabber.SendSubscribe(person.email);
        }
    }
    try {
        // Written from the tree, so it must come after the new nodes are in it.
        // GetFriends(nullptr) gives the friends of the whole tree.
        std::unique_ptr<TqxFriends> friends = frmBlogTree1->GetFriends(nullptr);
        friends->FileName = TqxFriends::DefaultFileName();
        friends->Save();
    } catch (const std::exception &) {
    }
    LoadMessagesIntoTree(person.email);
    BuildFriendsMenu();
}

void TForm1::Addfriend1Click()
{
    EditFriend(nullptr);
}

namespace {

// The friend of the chosen node, or null if the node is no friend. The pointer belongs to the node
// and dies with it, so callers copy the address before they remove nodes.
TqxFriend *chosenFriend(TfrmBlogTree *tree)
{
    TBlogTreeNode *node = tree->GetChosenNode();
    auto *source = node ? dynamic_cast<TqxFriendSource *>(node->data.source) : nullptr;
    return source ? source->Friend.get() : nullptr;
}

} // namespace

// Addresses the message to the friends the chosen node stands for, which can be several.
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
        // A copy, because removing the nodes also destroys the friend it comes from.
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
    // In XMPP "unsubscribed" withdraws the friend's permission to see the user's presence. The
    // friend stays in the tree.
    if (TqxFriend *person = chosenFriend(frmBlogTree1))
        FFriendsWiring->jabber.SendUnsubscribed(person->email);
}

void TForm1::Rerequestauthorisation1Click()
{
    // Asks again to see the friend's presence; the friend still has to agree.
    if (TqxFriend *person = chosenFriend(frmBlogTree1))
        FFriendsWiring->jabber.SendSubscribe(person->email);
}

// If the user declines to log in, no window opens. After a yes it opens without waiting for the
// login to finish; whether there is a session is checked when the message is sent.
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
    showSendMessage(recipients, html, QString());
}

// Opens the message window without blocking. It serves new messages and also those that come back
// unsent, which is why a subject can be given.
void TForm1::showSendMessage(const QStringList &recipients, const QString &html, const QString &subject)
{
    TFriendsWiring &w = *FFriendsWiring;
    auto *form = new TfrmSendQuillboxMessage(this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->SetInitialHtml(html);
    if (!subject.isEmpty())
        form->edtSubject->setText(subject);
    form->SetRecipients(recipients);
    w.frmSendMessage = form;
    // The form is still alive while this runs and deletes itself afterwards, so whatever is needed
    // later must be copied out of it.
    connect(form, &QDialog::finished, this, [this, form](int result) {
        if (result != QDialog::Accepted)
            return;
        TFriendsWiring &w = *FFriendsWiring;
        const QString domain = FPreferences->GetXmppDomain();
        // Without the maker's service every recipient is an XMPP address.
        const bool xmppOnly = !TServiceSettings::FromPreferences(*FPreferences).Configured();
        w.jabber.AnyDomain = xmppOnly;
        // Gathers the recipients the XMPP session did not take. Those handed to relayMessage never
        // land here; their outcome is reported in the status bar.
        QStringList unsent;
        for (const QString &recipient : form->GetRecipients()) {
            // With a service set up, its own addresses go by XMPP and the others by the relay.
            // Without one the first test is true for all, and the relay is not used.
            if (xmppOnly || messaging_rules::IsServiceAddress(recipient, domain)) {
                // A bare user name means the user at the service (or in the account's domain).
                const QString address = w.jabber.ForceServiceDomain(recipient);
                // Whoever the user writes to may answer: a presence request from this address is
                // accepted without asking.
                w.addAutoAuthorise(address);
                // Only a logged-in session delivers: before that the server takes no message.
                if (LoggedIn() && w.jabber.SendMessage(address, form->GetBodyHtml(), form->GetSubject(), QStringLiteral("en"), 4))
                    messageListChanged(address);
                else
                    unsent << recipient;
            } else {
                relayMessage(recipient, form->GetSubject(), form->GetBodyHtml(), form->GetBodyText());
            }
        }
        if (unsent.isEmpty())
            return;
        // Nothing typed is lost: the message comes back in a new window for those it did not reach.
        const QString html = form->GetBodyHtml(), subject = form->GetSubject();
        SetStatusText(2, QStringLiteral("Message not sent to ") + unsent.join(QStringLiteral(", ")));
        plat::ShowWarning(QStringLiteral("The message could not be sent to ") + unsent.join(QStringLiteral(", "))
                          + QStringLiteral(": you are not logged in to the messaging server. The message is kept in a new "
                                           "window; send it again once you are logged in."));
        // Opened after this handler has returned and the old window has finished closing. Only the
        // unsent recipients are filled in, so those already reached do not get the message twice.
        QTimer::singleShot(0, this, [this, unsent, html, subject] { showSendMessage(unsent, html, subject); });
    });
    form->show();
}

// Hands one message to the service without waiting for it. The result appears in the status bar
// only, and the message window is not opened again on failure.
void TForm1::relayMessage(const QString &recipient, const QString &subject, const QString &html, const QString &plain)
{
    const TServiceSettings settings = TServiceSettings::FromPreferences(*FPreferences);
    if (!settings.Configured()) {
        SetStatusText(2, QStringLiteral("Messages to e-mail addresses need the Quillbox service: not sent to ") + recipient);
        return;
    }
    // The service knows the sender by the user name and the stored password digest.
    const QString user = FPreferences->GetUserName();
    const QString digest = FPreferences->GetPassword();
    SetStatusText(2, QStringLiteral("Sending the message to ") + recipient + QStringLiteral("..."));
    // The call captures copies of everything it needs, because this method returns before the task
    // has run.
    FFriendsWiring->relay->Run<int>(
        [=] { return TQuillboxNet(settings).SendMessage(user, digest, recipient, html, plain, subject); },
        [this, recipient](int &status) {
            // Only an answer that took the message counts as sent.
            if (status >= 200 && status < 300)
                SetStatusText(2, QStringLiteral("Message sent to ") + recipient);
            else
                SetStatusText(2, QStringLiteral("The Quillbox service did not take the message: not sent to ") + recipient
                                     + (status ? QStringLiteral(" (%1)").arg(status) : QStringLiteral(" (no answer)")));
        });
}
