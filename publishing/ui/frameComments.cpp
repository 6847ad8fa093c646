/*
 * Shows the comments on a web page, posts new ones and registers users for it. A new address
 * starts a TGetComments thread, whose answer is queued back to the main thread, parsed into
 * m_comments and shown as tree rows that hold indexes into that list. One fetcher runs at a time:
 * a request made meanwhile stops it and sets m_fetchPending, and fetcherEnded then starts the
 * next. Posting and registering go through m_tasks instead. Tab changes made by the program set
 * m_switching, so that the question about a missing user name is kept for the user's own clicks.
 */
#include "publishing/ui/frameComments.h"

#include "core/Md5.h"
#include "core/Stringutils.h"
#include "platform/ui/Prompter.h"
#include "platform/rtl/Thread.h"
#include "platform/xml/XmlDocument.h"
#include "publishing/QuillboxNet.h"

#include <QAction>
#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimeZone>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace {

constexpr int KindRole = Qt::UserRole;      // 0 a comment's head line, 1 its body
// It is -1 on a line that is no comment, such as "Loading...". Code that reads the role has to
// check its range before using it as an index.
constexpr int CommentRole = Qt::UserRole + 1; // index into the comments shown
const QString NoService = QStringLiteral("No Quillbox service is set up: comments are neither read nor sent.");

QString crlf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

// What the tree and the memo show of a text: its lines, never mark-up.
QString shownLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

// Head rows: the title in black, then 8 pixels further the date in gray, over the whole row.
class CommentDelegate : public QStyledItemDelegate {
public:
    CommentDelegate(TfrmComment *frame, QObject *parent) : QStyledItemDelegate(parent), m_frame(frame) {}

    // Body rows and message lines are left to the base class; only head rows of real comments are
    // drawn here. The row height still comes from the base class, which measures the item text set
    // in addHead.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.data(KindRole).toInt() != 0 || index.data(CommentRole).toInt() < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The row holds just an index, so the comment is looked up in the panel's current list. An
        // index that no longer fits gives null, and nothing is drawn.
        const TqxComment *comment = m_frame->CommentAt(index.data(CommentRole).toInt());
        if (!comment)
            return;
        const TqxComment &c = *comment;
        // Paired with restore below. The painter is shared by all rows, so a pen left gray here
        // would carry over to the next ones.
        painter->save();
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        QRect r = option.rect.adjusted(2, 0, -2, 0);
        painter->setPen(Qt::black);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, c.Title);
        const int titleWidth = option.fontMetrics.horizontalAdvance(c.Title);
        // Moves the left edge past the title. In a row starting at 0 the text begins at 2, so a
        // title 100 pixels wide puts the date at 2 + 100 + 8 = 110.
        r.setLeft(r.left() + titleWidth + 8);
        painter->setPen(Qt::gray);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QStringLiteral("(") + comments::ShownDate(c.DateAdded) + QStringLiteral(")"));
        painter->restore();
    }

private:
    TfrmComment *m_frame;
};

} // namespace

// ---- plain parts ----

QList<TqxComment> comments::ParseComments(const QByteArray &answer)
{
    QList<TqxComment> list;
    plat::XmlDocument doc;
    if (!doc.loadBytes(answer))
        return list;
    for (const plat::XmlNode &node : doc.selectNodes(QStringLiteral("comments/comment"))) {
        TqxComment c;
        // A missing element gives an empty string, so an incomplete comment is still listed with
        // the fields it has.
        const auto child = [&node](const char *name) {
            const plat::XmlNode n = node.selectSingleNode(QString::fromLatin1(name));
            return n.isNull() ? QString() : n.text();
        };
        // An id that is missing or no number becomes 0.
        c.Id = child("id").trimmed().toInt();
        c.Title = child("title");
        c.UserName = child("username");
        c.DateAdded = child("dateadded");
        // The text is taken from the first child node of its element. An element that is absent or
        // empty has no such node, and c.Text then stays empty.
        const plat::XmlNode text = node.selectSingleNode(QStringLiteral("text"));
        if (!text.isNull() && text.hasChildNodes())
            c.Text = text.firstChild().nodeValue();
        list.append(c);
    }
    return list;
}

// Reads fourteen digits as year, month, day, hour, minute and second in UTC: "20240305143000" is 5
// March 2024, 14:30:00. Characters after the fourteenth are ignored.
QDateTime comments::ParseCommentDate(const QString &text)
{
    const auto part = [&text](int from, int length, bool &ok) {
        bool good = false;
        const int value = text.mid(from, length).toInt(&good);
        // The size test catches a text that ends too early, where mid returns fewer characters
        // than asked for. "2024030" fails at the day, which would otherwise be read as 0.
        ok = ok && good && text.mid(from, length).size() == length;
        return value;
    };
    bool ok = true;
    // The order in which the arguments are evaluated doesn't matter: each part has its own
    // position, and ok can only go from true to false.
    const QDate date(part(0, 4, ok), part(4, 2, ok), part(6, 2, ok));
    const QTime time(part(8, 2, ok), part(10, 2, ok), part(12, 2, ok));
    // An unreadable or impossible date, such as month 13, becomes the present moment, so callers
    // always get a valid time.
    if (!ok || !date.isValid() || !time.isValid())
        return QDateTime::currentDateTimeUtc();
    return QDateTime(date, time, QTimeZone::utc());
}

// Formats a comment's date in the short style of the user's locale.
QString comments::ShownDate(const QString &dateAdded)
{
    const QDateTime utc = ParseCommentDate(dateAdded);
    // The standard offset of the local zone, daylight saving left out.
    const int offset = QTimeZone::systemTimeZone().standardTimeOffset(utc);
    // The shifted date and time are put into a new local value so that the formatting does not
    // convert them a second time. With an offset of 3600 seconds, 23:30 UTC on 31 December becomes
    // 00:30 on 1 January.
    const QDateTime local(utc.addSecs(offset).date(), utc.addSecs(offset).time());
    return QLocale().toString(local, QLocale::ShortFormat);
}

QString comments::TitleFromComment(const QString &comment)
{
    const QStringList words = comment.split(u' ');
    return words.mid(0, 5).join(u' ').trimmed();
}

// The key under which comments are both requested and posted, so both sides must build it here.
// The address is hashed as it stands; another spelling, even in upper and lower case alone, gives
// another key.
QString comments::AddressKey(const QString &address)
{
    return Md5DigestToHex(Md5OfString(address));
}

// ---- the fetcher ----

namespace {
std::mutex g_clientLock; // guards the fetchers' client pointers between run() and Stop()
}

// Copies all that the request needs, so the worker doesn't touch the panel. Set OnComments and
// OnError before calling start().
TGetComments::TGetComments(const QString &address, const QString &password, const QString &userName,
                           const TServiceSettings &settings)
    : m_address(address), m_password(password), m_userName(userName), m_settings(settings)
{
}

// A QThread must not be destroyed while it runs. Stop cuts the request short so that the wait
// doesn't last for the whole network timeout.
TGetComments::~TGetComments()
{
    Stop();
    wait();
}

// Asks the thread to end and returns without waiting. Calling it more than once, or after the
// thread has ended, does no harm.
void TGetComments::Stop()
{
    // Set before the client is looked up. If run() has not yet stored its client, there is nothing
    // to abort here, but run() then finds the flag set and skips the request.
    m_stop.store(true);
    std::lock_guard<std::mutex> lock(g_clientLock);
    // The lock is held during abort because run() must take it to withdraw the pointer before its
    // client is destroyed. The client therefore can't vanish in the middle of the call.
    if (auto *client = static_cast<plat::HttpClient *>(m_client.load()))
        client->abort();
}

// Runs on the worker thread: it makes one GET request and queues the result. It calls no handler
// directly, since the handlers change widgets.
void TGetComments::run()
{
    std::unique_ptr<plat::HttpClient> client = svc::NewClient(m_settings);
    {
        std::lock_guard<std::mutex> lock(g_clientLock);
        // Makes the client reachable for Stop before the request starts, as the request then
        // blocks this thread.
        m_client.store(client.get());
    }
    client->setBasicAuth(m_userName, m_password);
    client->setRequestHeader(QStringLiteral("Accept"), QStringLiteral("text/xml"));
    svc::TAnswer answer;
    if (!m_stop.load())
        answer = svc::Send(*client, QStringLiteral("GET"),
                           m_settings.ServiceAddress(QStringLiteral("/comments/comments.php?md5uri=")
                                                     + comments::AddressKey(m_address)));
    {
        // Withdraws the pointer before the client goes out of scope at the end of run(); a later
        // Stop finds null and has nothing to abort.
        std::lock_guard<std::mutex> lock(g_clientLock);
        m_client.store(nullptr);
    }
    // Empty means that no usable answer came, while a list with no entries means the page has no
    // comments. showComments tells the two apart.
    std::optional<QList<TqxComment>> list;
    if (answer.Status == 200)
        list = comments::ParseComments(answer.Body);
    const int status = answer.Status;
    // Delivered on the main thread (this object lives there), unless the panel asked it to stop or
    // the object is gone. Through TThread::Queue, whose lock the thread sanitizer sees and which
    // frees the list on the main thread (a queued Qt call may free it here, after the main thread
    // has read it, ordered only by Qt's own reference count).
    const QPointer<TGetComments> self(this);
    // A 401 queues two calls: this message, and after it the usual delivery with no list, which
    // clears the "Loading..." line.
    if (status == 401)
        TThread::Queue([self] {
            if (self && !self->m_stop.load() && self->OnError)
                self->OnError(self, 401, QStringLiteral("You need to create a user to be able to read comments"));
        });
    // The conditions are tested when the call runs on the main thread, not when it is queued. A
    // Stop made in between still suppresses the delivery.
    TThread::Queue([self, list = std::move(list)] {
        if (self && !self->m_stop.load() && self->OnComments)
            self->OnComments(self, list);
    });
}

// ---- the panel ----

TfrmComment::TfrmComment(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmComment"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pgTabs = new QTabWidget(this);
    pgTabs->setObjectName(QStringLiteral("pgTabs"));
    pgTabs->setTabPosition(QTabWidget::South);
    layout->addWidget(pgTabs);

    // List
    tabListComments = new QWidget;
    tabListComments->setObjectName(QStringLiteral("tabListComments"));
    auto *listLayout = new QHBoxLayout(tabListComments);
    listLayout->setContentsMargins(2, 2, 2, 2);
    auto *split = new QSplitter(Qt::Horizontal, tabListComments);
    trComments = new QTreeWidget(split);
    trComments->setObjectName(QStringLiteral("trComments"));
    trComments->setHeaderHidden(true);
    trComments->setColumnCount(1);
    trComments->setWordWrap(true);
    trComments->setUniformRowHeights(false);
    trComments->setTextElideMode(Qt::ElideNone);
    trComments->setItemDelegate(new CommentDelegate(this, trComments));
    trComments->setContextMenuPolicy(Qt::CustomContextMenu);
    mSavedComment = new QPlainTextEdit(split);
    mSavedComment->setObjectName(QStringLiteral("mSavedComment"));
    mSavedComment->setReadOnly(true);
    split->addWidget(trComments);
    split->addWidget(mSavedComment);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    listLayout->addWidget(split);
    pmnCommentMenu = new QMenu(this);
    pmnCommentMenu->setObjectName(QStringLiteral("pmnCommentMenu"));
    mnuRefresh = pmnCommentMenu->addAction(QStringLiteral("Refresh list"));
    mnuRefresh->setObjectName(QStringLiteral("mnuRefresh"));
    mnuLatestFirst = pmnCommentMenu->addAction(QStringLiteral("Latest comments first"));
    mnuLatestFirst->setObjectName(QStringLiteral("mnuLatestFirst"));
    mnuLatestFirst->setCheckable(true);
    connect(mnuRefresh, &QAction::triggered, this, &TfrmComment::RefreshList);
    connect(mnuLatestFirst, &QAction::triggered, this, [this](bool on) { SortLatestFirst(on); });
    connect(trComments, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmnCommentMenu->popup(trComments->viewport()->mapToGlobal(at)); });
    connect(trComments, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { nodeClicked(item); });
    // The head rows are drawn by the panel: a scrolled tree is drawn again whole.
    connect(trComments->verticalScrollBar(), &QScrollBar::valueChanged, trComments->viewport(),
            [this] { trComments->viewport()->update(); });

    // Add
    tabAddComment = new QWidget;
    tabAddComment->setObjectName(QStringLiteral("tabAddComment"));
    auto *add = new QGridLayout(tabAddComment);
    add->setContentsMargins(4, 4, 4, 4);
    edtTitle = new QLineEdit(tabAddComment);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    edtTitle->setPlaceholderText(QStringLiteral("Title here"));
    mComment = new QPlainTextEdit(tabAddComment);
    mComment->setObjectName(QStringLiteral("mComment"));
    rgRating = new QWidget(tabAddComment);
    rgRating->setObjectName(QStringLiteral("rgRating"));
    rgRatingButtons = new QButtonGroup(rgRating);
    auto *ratings = new QHBoxLayout(rgRating);
    ratings->setContentsMargins(0, 0, 0, 0);
    ratings->addWidget(new QLabel(QStringLiteral("Rating:"), rgRating));
    for (int i = 1; i <= 5; ++i) {
        auto *button = new QRadioButton(QString::number(i), rgRating);
        button->setObjectName(QStringLiteral("rbRating%1").arg(i));
        // The button's id is its rating, so checkedId() gives 1 to 5 directly, or -1 while no
        // button is checked.
        rgRatingButtons->addButton(button, i);
        ratings->addWidget(button);
    }
    ratings->addStretch(1);
    btnSave = new QPushButton(QStringLiteral("Save"), tabAddComment);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Stays off until SetItemUrl receives a web address, as a comment needs a page to belong to.
    btnSave->setEnabled(false);
    progress = new QProgressBar(tabAddComment);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setRange(0, 4);
    progress->setValue(0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(140);
    status = new QLabel(tabAddComment);
    status->setObjectName(QStringLiteral("status"));
    status->setTextFormat(Qt::PlainText);
    add->addWidget(edtTitle, 0, 0, 1, 4);
    add->addWidget(mComment, 1, 0, 1, 4);
    add->addWidget(rgRating, 2, 0);
    add->addWidget(status, 2, 1);
    add->addWidget(progress, 2, 2);
    add->addWidget(btnSave, 2, 3);
    add->setColumnStretch(1, 1);
    add->setRowStretch(1, 1);
    connect(btnSave, &QPushButton::clicked, this, &TfrmComment::btnSaveClick);
    // Clears the result of the last post as soon as the user writes something new.
    const auto typed = [this] {
        progress->setValue(0);
        status->clear();
    };
    connect(edtTitle, &QLineEdit::textEdited, this, typed);
    // Unlike textEdited, textChanged also fires when the program changes the text. The Busy test
    // keeps "Sending..." in place while a post is under way.
    connect(mComment, &QPlainTextEdit::textChanged, this, [this, typed] {
        if (!m_tasks.Busy())
            typed();
    });

    // New user
    tabNewUser = new QWidget;
    tabNewUser->setObjectName(QStringLiteral("tabNewUser"));
    auto *user = new QFormLayout(tabNewUser);
    auto *explain = new QLabel(
        QStringLiteral("Choose a user name and a password for the Quillbox service: you need them to read and to "
                       "write comments."),
        tabNewUser);
    explain->setWordWrap(true);
    edtUsername = new QLineEdit(tabNewUser);
    edtUsername->setObjectName(QStringLiteral("edtUsername"));
    edtPassword = new QLineEdit(tabNewUser);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    btnCreate = new QPushButton(QStringLiteral("Create"), tabNewUser);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    user->addRow(explain);
    user->addRow(QStringLiteral("User name:"), edtUsername);
    user->addRow(QStringLiteral("Password:"), edtPassword);
    user->addRow(QString(), btnCreate);
    connect(btnCreate, &QPushButton::clicked, this, &TfrmComment::btnCreateClick);

    pgTabs->addTab(tabListComments, QStringLiteral("  List Comments  "));
    pgTabs->addTab(tabAddComment, QStringLiteral("  Add comment  "));
    pgTabs->addTab(tabNewUser, QStringLiteral("  New user   "));
    // The page for a new user appears only after the question in pgTabsChange was answered with
    // yes. The tabs must have been added before this call, because setTabShown finds them by their
    // index.
    setTabShown(tabNewUser, false);
    pgTabs->setCurrentWidget(tabListComments);
    // Connected last, so the tab changes made while building the pages don't reach pgTabsChange.
    connect(pgTabs, &QTabWidget::currentChanged, this, &TfrmComment::pgTabsChange);
}

// The fetcher has no parent, so the panel has to delete it, and its handlers capture the panel.
// Once it is deleted, deliveries still in the queue find their QPointer null and do nothing.
TfrmComment::~TfrmComment()
{
    if (m_fetcher) {
        m_fetcher->Stop();
        m_fetcher->wait();
        delete m_fetcher;
    }
}

bool TfrmComment::Busy() const
{
    return m_fetcher != nullptr || m_tasks.Busy();
}

// Gives the comments in the order on screen. Sorting moves the tree rows but not m_comments, so
// the order has to be read from the rows; message lines are left out.
QList<TqxComment> TfrmComment::ShownComments() const
{
    QList<TqxComment> list;
    for (int i = 0; i < trComments->topLevelItemCount(); ++i) {
        const int n = trComments->topLevelItem(i)->data(0, CommentRole).toInt();
        if (n >= 0 && n < m_comments.size())
            list.append(m_comments[n]);
    }
    return list;
}

// The pointer leads into m_comments and is good only until the list is next cleared or replaced.
// Use it at once and don't keep it.
const TqxComment *TfrmComment::CommentAt(int index) const
{
    return index >= 0 && index < m_comments.size() ? &m_comments[index] : nullptr;
}

// Switches pages on behalf of the program. The flag keeps pgTabsChange from asking about a user
// name, and the tab is made visible first because it may be hidden.
void TfrmComment::selectTab(QWidget *tab)
{
    m_switching = true;
    setTabShown(tab, true);
    pgTabs->setCurrentWidget(tab);
    m_switching = false;
}

// For switches the user didn't ask for, such as a new address or an arriving answer. If the
// current page holds typed text, the wanted tab is merely made visible and the user stays where
// they are.
void TfrmComment::autoSelectTab(QWidget *tab)
{
    QWidget *current = pgTabs->currentWidget();
    if (current != tab && holdsTyping(current)) {
        setTabShown(tab, true);
        return;
    }
    selectTab(tab);
}

// Any character in the page's text boxes counts, even a space. A chosen rating doesn't count, and
// the list page has nothing to lose.
bool TfrmComment::holdsTyping(QWidget *tab) const
{
    if (tab == tabAddComment)
        return !edtTitle->text().isEmpty() || !mComment->toPlainText().isEmpty();
    if (tab == tabNewUser)
        return !edtUsername->text().isEmpty() || !edtPassword->text().isEmpty();
    return false;
}

// Refuses to hide the current page while it holds typed text. To hide such a page, select another
// one first, as userCreated does.
void TfrmComment::setTabShown(QWidget *tab, bool shown)
{
    if (!shown && tab == pgTabs->currentWidget() && holdsTyping(tab))
        return;
    // The old value is restored instead of false, because selectTab calls this with the flag set
    // and still needs it for its own page change. The flag matters here as well, since hiding the
    // current tab makes Qt select another.
    const bool was = m_switching;
    m_switching = true;
    pgTabs->setTabVisible(pgTabs->indexOf(tab), shown);
    m_switching = was;
}

// Entry point for a page change. The same address, upper and lower case ignored, is skipped, so
// repeated calls cause no new requests.
void TfrmComment::SetItemUrl(const QString &address)
{
    if (address.compare(m_itemUrl, Qt::CaseInsensitive) == 0)
        return;
    m_itemUrl = address;
    autoSelectTab(tabListComments);
    const bool web = TStringutils::IsUrl(address);
    btnSave->setEnabled(web);
    if (web)
        GetAllComments(address);
}

// An empty name brings back the Add page, which pgTabsChange may have hidden, and puts the New
// user page away. The question about creating a user then comes when the user opens the Add page.
void TfrmComment::SetUserName(const QString &name)
{
    m_userName = name;
    if (name.isEmpty()) {
        setTabShown(tabAddComment, true);
        setTabShown(tabNewUser, false);
    }
}

void TfrmComment::SetPassword(const QString &digest)
{
    m_password = digest;
}

// Changes just the family in a copy of each font, so sizes and weights stay. The rating row is a
// plain QWidget that none of the casts would find, hence the comparison by pointer; its radio
// buttons take over its font.
void TfrmComment::SetFontName(const QString &font)
{
    for (QWidget *w : findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QLabel *>(w) || qobject_cast<QTabWidget *>(w)
            || qobject_cast<QTreeWidget *>(w) || qobject_cast<QPushButton *>(w) || w == rgRating) {
            QFont f = w->font();
            f.setFamily(font);
            w->setFont(f);
        }
    }
}

// Empties the tree, the memo and m_comments together, because the rows are indexes into that list.
// A head line that isn't empty becomes a single row with index -1, which can be read but not
// opened as a comment.
void TfrmComment::clearList(const QString &headLine)
{
    trComments->clear();
    mSavedComment->clear();
    m_comments.clear();
    if (!headLine.isEmpty()) {
        auto *item = new QTreeWidgetItem(trComments);
        item->setText(0, headLine);
        item->setData(0, KindRole, 0);
        item->setData(0, CommentRole, -1);
    }
}

// Starts a fetch or, if one is running, arranges for the next. Opening pages A, B and C quickly
// stops A at B and only notes C, since A is already stopping; when A has ended, C is fetched and B
// is never requested.
void TfrmComment::GetAllComments(const QString &address)
{
    m_fetchPending = false;
    m_itemUrl = address;
    if (!Service.Configured()) {
        clearList(NoService);
        status->setText(NoService);
        return;
    }
    clearList(QStringLiteral("Loading...") + address);
    if (!m_fetcher)
        startFetcher();
    else if (!m_fetcher->Stopping()) {
        m_fetcher->Stop();
        // The new request can't start yet because the old thread still has to end. fetcherEnded
        // sees this flag and starts it with the address current at that time.
        m_fetchPending = true;
    } else {
        m_fetchPending = true;
    }
}

// Must be called only when m_fetcher is null, or the running fetcher would be lost. It takes the
// address and the login as they are now.
void TfrmComment::startFetcher()
{
    auto *fetcher = new TGetComments(m_itemUrl, m_password, m_userName, Service);
    fetcher->OnComments = [this](TGetComments *sender, const std::optional<QList<TqxComment>> &list) {
        showComments(sender, list);
    };
    fetcher->OnError = [this](TGetComments *sender, int, const QString &message) {
        // An error for a page the user has already left is not shown.
        if (sender->Address().compare(m_itemUrl, Qt::CaseInsensitive) == 0)
            plat::ShowError(message);
    };
    // finished is emitted on the worker thread. The queued connection brings the call to the main
    // thread, where m_fetcher and the widgets may be used.
    connect(fetcher, &QThread::finished, this, [this, fetcher] { fetcherEnded(fetcher); }, Qt::QueuedConnection);
    m_fetcher = fetcher;
    fetcher->start();
}

// The last step of a fetch. The pointer is cleared before the waiting request starts, as
// startFetcher stores the new thread in it.
void TfrmComment::fetcherEnded(TGetComments *fetcher)
{
    if (fetcher != m_fetcher)
        return;
    m_fetcher = nullptr;
    // Deleted from the event loop rather than here, because this call comes from the object's own
    // signal.
    fetcher->deleteLater();
    if (m_fetchPending) {
        m_fetchPending = false;
        startFetcher();
    }
}

void TfrmComment::showComments(TGetComments *fetcher, const std::optional<QList<TqxComment>> &list)
{
    // An answer for a page the user has left is dropped.
    if (m_fetchPending || fetcher->Address().compare(m_itemUrl, Qt::CaseInsensitive) != 0)
        return;
    // Takes away the "Loading..." line before the answer is looked at, so it also goes when there
    // is no list.
    clearList(QString());
    if (!list) {
        autoSelectTab(tabAddComment);
        return;
    }
    // Has to be stored before the rows are made, since addHead reads the comment from m_comments
    // by its index.
    m_comments = *list;
    for (int i = 0; i < m_comments.size(); ++i)
        addHead(i);
    if (m_comments.isEmpty())
        autoSelectTab(tabAddComment);
    if (trComments->topLevelItemCount() > 0)
        trComments->scrollToItem(trComments->topLevelItem(0));
}

// Adds two rows for one comment, a head and a body below it, both with the same index. A click on
// either therefore shows the same comment.
void TfrmComment::addHead(int index)
{
    const TqxComment &c = m_comments[index];
    auto *head = new QTreeWidgetItem(trComments);
    // The delegate draws the head itself, but this text still sets the size of the row. It holds
    // title and date so that the row is wide enough for both.
    QString text = c.Title;
    if (!c.DateAdded.isEmpty())
        text += QStringLiteral(" (") + comments::ShownDate(c.DateAdded) + QStringLiteral(")");
    head->setText(0, text);
    head->setData(0, KindRole, 0);
    head->setData(0, CommentRole, index);
    auto *body = new QTreeWidgetItem(head);
    body->setText(0, shownLines(c.Text));
    body->setForeground(0, QBrush(Qt::blue));
    body->setData(0, KindRole, 1);
    body->setData(0, CommentRole, index);
    head->setExpanded(true);
}

// Copies a comment to the memo as title, text and user name. Message lines carry -1 and are
// ignored, so what the memo shows stays.
void TfrmComment::nodeClicked(QTreeWidgetItem *item)
{
    const int n = item ? item->data(0, CommentRole).toInt() : -1;
    if (n < 0 || n >= m_comments.size())
        return;
    const TqxComment &c = m_comments[n];
    // Plain text: whatever the comment holds is shown as it is written.
    mSavedComment->setPlainText(c.Title + u'\n' + shownLines(c.Text) + u'\n' + c.UserName);
}

// Goes straight to GetAllComments, because SetItemUrl would ignore an address that has not
// changed.
void TfrmComment::RefreshList()
{
    GetAllComments(m_itemUrl);
}

// Reorders the rows by date without a new request. m_comments stays as it is, so the indexes in
// the rows remain right.
void TfrmComment::SortLatestFirst(bool latestFirst)
{
    QList<QTreeWidgetItem *> heads;
    // takeTopLevelItem hands the item and its body row over without deleting them. They belong to
    // heads until addTopLevelItems gives them back to the tree.
    while (trComments->topLevelItemCount() > 0)
        heads.append(trComments->takeTopLevelItem(0));
    const auto dateOf = [this](QTreeWidgetItem *item) {
        const int n = item->data(0, CommentRole).toInt();
        return n >= 0 && n < m_comments.size() ? comments::ParseCommentDate(m_comments[n].DateAdded) : QDateTime();
    };
    // A stable sort, so comments with the same date keep their order from before.
    std::stable_sort(heads.begin(), heads.end(), [&](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        return latestFirst ? dateOf(a) > dateOf(b) : dateOf(a) < dateOf(b);
    });
    trComments->addTopLevelItems(heads);
    // The tree forgets which rows were open when they are taken out, so the bodies have to be
    // opened again.
    for (QTreeWidgetItem *head : heads)
        head->setExpanded(true);
}

// Acts only when the user opens the Add page without having a user name. Switches made by the
// program return at once, as do the other pages.
void TfrmComment::pgTabsChange(int index)
{
    if (m_switching || pgTabs->widget(index) != tabAddComment || !m_userName.isEmpty())
        return;
    if (plat::AskQuestion(
            QStringLiteral("You need to create a user before you can add a comment, do you want to do this now?"),
            plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Information)
        == plat::mrYes) {
        // The New user page is selected first. setTabShown refuses to hide a current page that
        // holds typed text, so in the other order the Add page could stay visible.
        selectTab(tabNewUser);
        setTabShown(tabAddComment, false);
    } else {
        plat::ShowWarning(QStringLiteral(
            "You decided not to create a username at this time, you can not comment without a username."));
        selectTab(tabListComments);
    }
}

// Posts the comment in one request, or in two when the service doesn't know the page. All fields
// are read from the widgets here, on the main thread, before the worker starts.
void TfrmComment::btnSaveClick()
{
    if (m_tasks.Busy())
        return;
    if (!Service.Configured()) {
        status->setText(NoService);
        return;
    }
    const QString text = mComment->toPlainText();
    QString title = edtTitle->text().trimmed();
    if (title.isEmpty())
        title = comments::TitleFromComment(text);
    const int rating = rgRatingButtons->checkedId();
    // Fields sent with either request. A rating that was not chosen goes out as "-1".
    std::vector<std::pair<QString, QString>> common = {
        {QStringLiteral("comment"), svc::U(text)},
        {QStringLiteral("title"), svc::U(title)},
        {QStringLiteral("permalink"), svc::U(m_itemUrl)},
        {QStringLiteral("username"), svc::U(m_userName)},
        {QStringLiteral("password"), m_password},
        {QStringLiteral("md5uri"), comments::AddressKey(m_itemUrl)},
        {QStringLiteral("rating"), rating > 0 ? QString::number(rating) : QStringLiteral("-1")},
    };
    std::vector<std::pair<QString, QString>> item;
    // The page's own fields are filled for feed items alone. For other sources the second request
    // adds no more than sourceType.
    if (SourceType == QLatin1String("feed")) {
        const TCommentItem &a = CurrentItem;
        item = {{QStringLiteral("contentTitle"), svc::U(a.Title)},   {QStringLiteral("blogTitle"), svc::U(a.BlogTitle)},
                {QStringLiteral("content"), svc::U(a.Content)},      {QStringLiteral("fullsource"), svc::U(a.FullSource)},
                {QStringLiteral("blogImage"), svc::U(a.BlogImage)},  {QStringLiteral("blogFeedUrl"), svc::U(a.BlogFeedUrl)},
                {QStringLiteral("blogAuthor"), svc::U(a.BlogAuthor)}, {QStringLiteral("blogUrl"), svc::U(a.BlogUrl)},
                {QStringLiteral("language"), svc::U(a.Language)},    {QStringLiteral("published"), svc::U(a.Published)}};
    }
    item.push_back({QStringLiteral("sourceType"), SourceType});
    progress->setValue(progress->value() + 1);
    status->setText(QStringLiteral("Sending..."));
    // Stays off until posted turns it on again, so the same comment can't be sent twice by a
    // double click.
    btnSave->setEnabled(false);
    const TServiceSettings settings = Service;
    m_tasks.Run<int>(
        [settings, common, item] {
            const QString address = settings.ServiceAddress(QStringLiteral("/comments/comments.php"));
            const QString form = QStringLiteral("application/x-www-form-urlencoded");
            // A copy, so that the command added for the first request doesn't end up in the second
            // one too.
            auto first = common;
            first.push_back({QStringLiteral("command"), QStringLiteral("comment")});
            std::unique_ptr<plat::HttpClient> client = svc::NewClient(settings);
            client->setRequestHeader(QStringLiteral("Accept"), QStringLiteral("text/xml"));
            int status = svc::Send(*client, QStringLiteral("POST"), address, svc::BuildForm(first), form).Status;
            // 601 is the service's own status, not one of standard HTTP. Any other answer, success
            // or failure, ends the exchange after one request.
            if (status == 601) {
                // The service does not know the page yet: the page's own fields come with it.
                auto second = common;
                second.insert(second.end(), item.begin(), item.end());
                second.push_back({QStringLiteral("command"), QStringLiteral("commentItem")});
                std::unique_ptr<plat::HttpClient> again = svc::NewClient(settings);
                again->setRequestHeader(QStringLiteral("Accept"), QStringLiteral("text/xml"));
                status = svc::Send(*again, QStringLiteral("POST"), address, svc::BuildForm(second), form).Status;
            }
            // The status of the last request made, so a second request that succeeds hides the 601
            // of the first.
            return status;
        },
        [this](int &result) { posted(result); });
}

// Runs on the main thread with the final status. On failure the title and the text stay in their
// boxes, so the user can try again.
void TfrmComment::posted(int result)
{
    // Tested anew because the user may have moved to another page while the comment was being
    // sent.
    btnSave->setEnabled(TStringutils::IsUrl(m_itemUrl));
    progress->setValue(0);
    if (result == 201) {
        mComment->clear();
        edtTitle->clear();
        // Set after the boxes are cleared: emptying mComment fires textChanged, whose handler may
        // clear the status line.
        status->setText(QStringLiteral("Done"));
        selectTab(tabListComments);
        // The new comment isn't added by hand; the list is fetched again so that it shows what the
        // service has stored.
        GetAllComments(m_itemUrl);
    } else if (result == 401) {
        status->setText(QStringLiteral("Authentication failed"));
    } else {
        status->setText(QStringLiteral("General error: ") + QString::number(result));
    }
}

// Registers the name and password from the New user page. Its result is handled in userCreated.
void TfrmComment::btnCreateClick()
{
    if (m_tasks.Busy())
        return;
    // Removes the yellow tint that an earlier "already exists" answer left on the name box.
    edtUsername->setStyleSheet(QString());
    if (!Service.Configured()) {
        plat::ShowWarning(NoService);
        return;
    }
    // Name and password are copied now and passed on to userCreated, so typing during the request
    // can't change which account is taken over.
    const QString name = edtUsername->text();
    const QString password = edtPassword->text();
    const TServiceSettings settings = Service;
    const QString id = QuillboxId;
    btnCreate->setEnabled(false);
    m_tasks.Run<int>(
        [settings, id, name, password] {
            TQuillboxNet net(settings);
            net.QuillboxId = id;
            return net.RegisterCommentUser(name, password, QString());
        },
        [this, name, password](int &result) { userCreated(result, name, password); });
}

// Handles the answer to a registration. 200 and 201 both count as success, and 409 means the name
// is taken, so the user stays on the page and can pick another.
void TfrmComment::userCreated(int result, const QString &name, const QString &password)
{
    btnCreate->setEnabled(true);
    if (result == 201 || result == 200) {
        m_userName = name;
        m_password = password;
        setTabShown(tabAddComment, true);
        setTabShown(tabListComments, true);
        // Has to come before New user is hidden. That page still holds the typed name and
        // password, and setTabShown would refuse to hide it while it is the current one.
        selectTab(tabAddComment);
        setTabShown(tabNewUser, false);
        // Fetches the list again with the new login, as the service may have refused to show it
        // without a user.
        GetAllComments(m_itemUrl);
        if (OnUserCreated)
            OnUserCreated(this, name, password);
    } else if (result == 409) {
        plat::ShowWarning(QStringLiteral("Username already exists, please choose another one."));
        edtUsername->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 211);"));
    } else {
        plat::ShowError(QStringLiteral("Unknown error ") + QString::number(result));
    }
}
