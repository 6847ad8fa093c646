// Drag and drop on the subscription tree: which drags it takes where, and what each drop does:
// addresses become subscriptions, page tabs favorites, text snippets or messages, and nodes of
// the tree move between categories, folders and groups.
#include "core/MarloFilter.h"
#include "core/model/BlogItem.h"
#include "core/qxFriends.h"
#include "core/store/clsSQLite.h"
#include "feeds/AddNewFeed.h"
#include "feeds/qxRDF.h"
#include "mainwindow/DatabaseCommands.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/formBlogTree.h"
#include "reader/BackgroundFetch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The clipboard's "HTML Format" block where a program of the same desktop offers it.
const QString HtmlFormatMime = QStringLiteral("application/x-qt-windows-mime;value=\"HTML Format\"");

bool isAddress(const QString &text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("feed://"), Qt::CaseInsensitive);
}

} // namespace

// Tells where a drag began by walking from its source widget up through the parents; the nearest
// list or tab widget decides. A list on a tab page is thus met before the tab widget around it,
// while another kind of widget on that page ends as PageTabs.
TDragOrigin TfrmBlogTree::OriginOf(const QObject *source) const
{
    // Qt gives no source object for a drag that comes from another program.
    if (!source)
        return TDragOrigin::Outside;
    // This test has to come before the walk: the tree is an item view too, and would otherwise be
    // taken for OtherTreeView.
    if (source == vrtlBlogs || source == vrtlBlogs->viewport())
        return TDragOrigin::ThisTree;
    for (const QObject *o = source; o; o = o->parent()) {
        if (qobject_cast<const QTabBar *>(o) || qobject_cast<const QTabWidget *>(o))
            return TDragOrigin::PageTabs;
        if (qobject_cast<const QAbstractItemView *>(o))
            return o->objectName().compare(QLatin1String("vrtlBlogItems"), Qt::CaseInsensitive) == 0
                ? TDragOrigin::ArticleList
                : TDragOrigin::OtherTreeView;
    }
    return TDragOrigin::Outside;
}

// Gathers the facts and leaves the decision to DragOverRule, where -1 stands for no node. The
// dragged node is known only for a drag within this tree; for the other origins it stays null, so
// its kind is passed as -1.
void TfrmBlogTree::vrtlBlogsDragOver(QDragMoveEvent *event, bool entering)
{
    const TDragOrigin origin = OriginOf(event->source());
    TBlogTreeNode *target = TBlogTreeItemModel::NodeOf(vrtlBlogs->indexAt(event->position().toPoint()));
    TBlogTreeNode *dragged = origin == TDragOrigin::ThisTree ? GetChosenNode() : nullptr;
    const QMimeData *data = event->mimeData();
    const bool hasUrl = data && (data->hasUrls() || isAddress(data->text()));
    const TDragOverRule rule = DragOverRule(origin, dragged ? dragged->data.kind : -1,
                                            target ? target->data.kind : -1, entering, hasUrl);
    if (rule.collapseSubscriptions)
        vrtlBlogs->collapse(Model()->IndexOf(SubscriptionsNode()));
    // An accepting rule is not enough: over the empty part of the tree there is no node to take
    // the drop, so the drag is refused there.
    if (rule.accept && target) {
        event->setDropAction(origin == TDragOrigin::ThisTree ? Qt::MoveAction : Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TfrmBlogTree::vrtlBlogsDragDrop(QDropEvent *event)
{
    TBlogTreeNode *target = TBlogTreeItemModel::NodeOf(vrtlBlogs->indexAt(event->position().toPoint()));
    if (!target) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction); // the tree moves its own nodes itself
    event->accept();
    DropOn(target, OriginOf(event->source()), event->mimeData(), event->modifiers());
}

// Carries out a drop by the kind of node it lands on. Exceptions end here, as they must not pass
// through Qt's event handling, and the target is expanded whether or not the drop did anything.
void TfrmBlogTree::DropOn(TBlogTreeNode *target, TDragOrigin origin, const QMimeData *data,
                          Qt::KeyboardModifiers modifiers)
{
    if (!target)
        return;
    TBlogTreeNode *dragged = origin == TDragOrigin::ThisTree ? GetChosenNode() : nullptr;
    try {
        switch (DropActionFor(target->data.kind)) {
        case TDropAction::Favorites:
            DropOnFavorites(origin, target, data);
            break;
        case TDropAction::Friends:
            DropOnFriends(origin, target, data, modifiers & Qt::ControlModifier);
            break;
        case TDropAction::Blog:
            if (OnDropOnBlog)
                OnDropOnBlog(GetDragText(data, origin), target->post.get());
            break;
        // While the wizard runs, this case refuses moves between categories as well as new
        // addresses, because the check comes before both.
        case TDropAction::Category:
            if (wizardRunning) {
                plat::ShowWarning(QStringLiteral("Please finish the wizard before you add subscriptions"));
                break;
            }
            // An address takes precedence over a move. DropFeedAddress returns false for drags
            // within the tree, so these go on to the move; the dragged node dropped on itself
            // stays where it is.
            if (!DropFeedAddress(target, data, origin) && dragged && target != dragged)
                MoveSelectedNodes(GetSelectedNodes(), target);
            break;
        case TDropAction::Grabs:
            DropOnGrabs(origin, target, data);
            break;
        case TDropAction::Move:
            if (dragged && target != dragged)
                MoveSelectedNodes(GetSelectedNodes(), target);
            break;
        }
    } catch (const std::exception &e) {
        qWarning("Quillbox: the drop failed: %s", e.what());
    } catch (...) {
    }
    SetExpanded(target, true);
}

// Turns a drag into text, by a different route for each origin. An empty result matters to
// DropOnFriends and DropOnGrabs: it tells them that there is no text to send or store, and that
// nodes may have been dragged instead.
QString TfrmBlogTree::GetDragText(const QMimeData *data, TDragOrigin origin) const
{
    switch (origin) {
    case TDragOrigin::ThisTree: {
        QString text;
        // The selected snippets are joined in selection order with nothing between them. Nodes of
        // other kinds add nothing, so dragging a friend, for example, gives an empty text.
        for (TBlogTreeNode *n : GetSelectedNodes())
            if (auto *grab = dynamic_cast<TqxGrabSource *>(n->data.source); grab && grab->grab && n->data.kind == nkSnippet)
                text += grab->grab->html;
        return text;
    }
    case TDragOrigin::PageTabs:
        return ActiveTabAddress ? ActiveTabAddress() : QString();
    case TDragOrigin::ArticleList:
    case TDragOrigin::OtherTreeView:
        // The lists put their rows on the drag as the HTML text they stand for.
        return data && data->hasHtml() ? data->html() : QString();
    case TDragOrigin::Outside:
        return TextFromDataObject(data);
    }
    return {};
}

// Takes the first format it knows, in the order in which the source offers them, even if that
// format turns out to be empty. Plain text is not among them, so a drag with nothing else gives an
// empty string.
QString TfrmBlogTree::TextFromDataObject(const QMimeData *data)
{
    if (!data)
        return {};
    for (const QString &format : data->formats()) {
        // This clipboard format is UTF-8 with a header of offsets before the markup, so it needs
        // its own reader, unlike text/html below.
        if (format == HtmlFormatMime)
            return TextFromHtmlFormat(QString::fromUtf8(data->data(format)));
        if (format == QLatin1String("text/html"))
            return data->html();
        if (format == QLatin1String("text/uri-list") && !data->urls().isEmpty())
            return LinkOfAddress(data->urls().first().toString());
    }
    return {};
}

// Finds an address in a drag from outside: the first URL if there are several, else the plain text
// when it starts like an address. A null drag or other text gives an empty string, which callers
// take as no address.
QString TfrmBlogTree::ReadDroppedUrl(const QMimeData *data)
{
    if (!data)
        return {};
    if (data->hasUrls() && !data->urls().isEmpty())
        return data->urls().first().toString();
    if (isAddress(data->text()))
        return data->text().trimmed();
    return {};
}

// Returns true when the drop held an address, even if the user then declined to add it. The caller
// must not go on to move nodes in that case; false means only that no address was found.
bool TfrmBlogTree::DropFeedAddress(TBlogTreeNode *target, const QMimeData *data, TDragOrigin origin)
{
    QString address;
    if (origin == TDragOrigin::PageTabs) {
        // If the tab's address can't be had, it stays empty and the drop counts as one without an
        // address.
        try {
            address = ActiveTabAddress ? ActiveTabAddress() : QString();
        } catch (...) {
        }
    } else if (origin == TDragOrigin::Outside) {
        address = ReadDroppedUrl(data);
    }
    if (address.isEmpty())
        return false;
    QString category;
    // The search also fills in the category that holds the feed, which the question then names.
    // Any answer but Yes leaves the existing feed alone and adds no second one.
    if (FindSourceByUrl(address, category, nkFeed)) {
        const int answer = plat::AskQuestion(QStringLiteral("The feed/url already exists in this category ") + category
                                                 + QStringLiteral(". \rDo you want to save the feed again in the current category?"),
                                             plat::pbYes | plat::pbNo | plat::pbCancel, plat::pbYes, QString(),
                                             plat::PromptKind::Warning);
        if (answer != plat::mrYes)
            return true;
    }
    AddFeedAddress(target, address);
    return true;
}

// Reads the address in the background behind a small window with a Cancel button, then lets
// TAddNewFeed sort the result into a feed, an OPML list, a page that is no feed, or a failure.
// m_dropFetch is set while the reading goes on and serves as the guard against a second drop.
void TfrmBlogTree::AddFeedAddress(TBlogTreeNode *target, const QString &address)
{
    if (m_dropFetch)
        return; // one dropped address at a time
    if (!m_progress) {
        m_progress = new QDialog(this);
        m_progress->setObjectName(QStringLiteral("frmProgressRSSInfo"));
        m_progress->setWindowTitle(QStringLiteral("Reading..."));
        auto *layout = new QVBoxLayout(m_progress);
        layout->addWidget(new QLabel(QStringLiteral("Reading in feed information..."), m_progress));
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), m_progress);
        cancel->setObjectName(QStringLiteral("btnCancel"));
        layout->addWidget(cancel, 0, Qt::AlignRight);
        connect(cancel, &QPushButton::clicked, m_progress, &QDialog::reject);
        // Cancel, Escape or the close box: the fetch is aborted and nothing is added.
        connect(m_progress, &QDialog::rejected, this, [this] {
            // Resetting the pointer also lifts the guard above, so the next drop is taken again.
            m_dropFetch.reset();
            closeProgress();
        });
    }
    // Shown without waiting for it to close, so the event loop goes on and the tree can change
    // meanwhile.
    m_progress->show();
    m_progress->raise();
    // The category by its id: the tree may be reloaded while the address is read.
    const int32_t categoryId = target->data.source ? target->data.source->categoryID : 0;
    m_dropFetch = std::make_unique<TBackgroundFetch>(1);
    m_dropFetch->Run([this, address, categoryId](plat::HttpClient &http) -> TBackgroundFetch::Result {
        std::shared_ptr<TqxRDF> read(TAddNewFeed::Read(address, &http));
        // The returned function touches the tree and shows prompts, so it belongs on the GUI
        // thread, whereas the reading before it uses only the address and the client handed in.
        // The shared pointer keeps the read feed alive between the two.
        return [this, address, categoryId, read] {
            // The fetch object is done; it goes once this call is over.
            std::shared_ptr<TBackgroundFetch> done(m_dropFetch.release());
            // The fetch is still running this function, so destroying it here would pull it away
            // underneath. The timer's copy of the pointer keeps it until control is back in the
            // event loop.
            QTimer::singleShot(0, this, [done] {});
            closeProgress();
            // Id 0 stands for the top of the subscriptions; other ids are looked up afresh in the
            // tree as it is now.
            TBlogTreeNode *category = categoryId != 0 ? FindCategoryNode(categoryId) : SubscriptionsNode();
            TAddNewFeed adder(address, categoryId, category, Store());
            adder.OnFeedAdded = [this](TAddNewFeed *, TAddNewFeed::TNode node, std::unique_ptr<TqxBlogSource> source) {
                auto *parent = const_cast<TBlogTreeNode *>(static_cast<const TBlogTreeNode *>(node));
                FeedAdded(parent, std::move(source));
                SetExpanded(parent, true);
            };
            adder.OnNotAFeed = [this](TAddNewFeed *, TAddNewFeed::TNode node, const QString &url) {
                NotAFeed(const_cast<TBlogTreeNode *>(static_cast<const TBlogTreeNode *>(node)), url);
            };
            // This handler and the OPML one hold adder by reference, so they may be called only
            // while adder exists, that is, during TakeRead below.
            adder.OnLoadFailed = [this, &adder](TAddNewFeed *, TAddNewFeed::TNode, const QString &url) {
                plat::ShowWarning(url + QStringLiteral(" could not be added.\r")
                                  + (adder.loadFailure.isEmpty() ? QStringLiteral("The address could not be read")
                                                                 : adder.loadFailure)
                                  + u'.');
            };
            adder.OnOPML = [this, &adder](TAddNewFeed *, const QString &url, int32_t category) {
                OpmlFound(url, category, adder.opmlText);
            };
            try {
                adder.TakeRead(*read, address, categoryId);
            } catch (const std::exception &e) {
                qWarning("Quillbox: the dropped address could not be read: %s", e.what());
            }
        };
    });
}

// Clears the pointer first, so a second call does nothing and the next drop builds a new window.
// Hiding a dialog does not emit rejected, so closing it here does not run the cancel path.
void TfrmBlogTree::closeProgress()
{
    if (m_progress) {
        QDialog *window = m_progress.data();
        m_progress = nullptr;
        window->hide();
        // Deletion waits for the event loop, because this can be reached from a signal of the very
        // window being closed.
        window->deleteLater();
    }
}

// Offers to watch a page that is no feed as a plain link. Without a Yes, a category node or a
// store, nothing is added.
void TfrmBlogTree::NotAFeed(TBlogTreeNode *node, const QString &address)
{
    closeProgress();
    const int answer = plat::AskQuestion(
        QStringLiteral("This url is not recognised by this application.\rPlease make sure that the url is pointing "
                       "to a RSS,RDF or Atom feed,\rand then try again.\r\rAlternatively you can subscribe to this url "
                       "and get notified when the content change,\rdo you want to subscribe to this url now?"),
        plat::pbYes | plat::pbNo, plat::pbYes, QString(), plat::PromptKind::Warning);
    if (answer != plat::mrYes || !node || !Store())
        return;
    const int32_t categoryId = node->data.source ? node->data.source->categoryID : 0;
    FeedAdded(node, NewLinkSource(*Store(), QStringLiteral("No Title"), address, categoryId));
    SetExpanded(node, true);
}

void TfrmBlogTree::OpmlFound(const QString &address, int32_t, const QString &opmlText)
{
    closeProgress();
    // The list as it was read: the import takes it, with no second download.
    if (OnOpmlDropped)
        OnOpmlDropped(0, address, opmlText);
}

// Each origin has its own branch and the lists have none, so articles dropped here change nothing.
void TfrmBlogTree::DropOnFavorites(TDragOrigin origin, TBlogTreeNode *target, const QMimeData *data)
{
    if (origin == TDragOrigin::PageTabs) {
        try {
            AddFavoriteToFolder(target, ActiveTabTitle ? ActiveTabTitle() : QString(),
                                ActiveTabAddress ? ActiveTabAddress() : QString());
        } catch (...) {
        }
    }
    if (origin == TDragOrigin::ThisTree)
        for (TBlogTreeNode *n : GetSelectedNodes())
            MoveNode(n, target, 0);
    if (origin == TDragOrigin::Outside) {
        const QString address = ReadDroppedUrl(data);
        // A dropped address brings no title, so it serves as its own.
        if (!address.isEmpty())
            AddFavoriteToFolder(target, address, address);
    }
}

// Text goes out as a message to the friends under the target; without text, a dragged friend is
// put into the target group. A friend dropped on anything but a group is ignored.
void TfrmBlogTree::DropOnFriends(TDragOrigin origin, TBlogTreeNode *target, const QMimeData *data, bool copy)
{
    const QString text = GetDragText(data, origin);
    if (text.isEmpty()) {
        TBlogTreeNode *dragged = origin == TDragOrigin::ThisTree ? GetChosenNode() : nullptr;
        auto *person = dragged ? dynamic_cast<TqxFriendSource *>(dragged->data.source) : nullptr;
        if (!person || target->data.kind != nkFriendGroup)
            return;
        if (copy) {
            AddFriend(*person->Friend); // a friend of several groups has a node in each
        } else {
            MoveNode(dragged, target, 0);
        }
        person->Friend->groups.Clear();
        person->Friend->groups.Add(target->Caption());
        if (OnFriendChanged)
            OnFriendChanged(person->Friend.get());
        return;
    }
    QStringList addresses;
    const auto add = [&addresses](TBlogTreeNode *n) {
        // Both checks are needed: the source must be a friend, and the node must stand for one,
        // before its address is taken.
        if (auto *person = dynamic_cast<TqxFriendSource *>(n->data.source); person && n->data.kind == nkFriend)
            addresses << person->Friend->email;
    };
    // Dropped on one friend, the text goes to that friend alone; on a group, the walk collects the
    // friends below it.
    if (target->data.kind == nkFriend)
        add(target);
    else
        WalkBelow(target, add);
    if (OnSendToFriends)
        OnSendToFriends(text, addresses);
}

// Text from any origin is handed to OnGrabText with the target node. With no text, only a drag
// within the tree is handled further.
void TfrmBlogTree::DropOnGrabs(TDragOrigin origin, TBlogTreeNode *target, const QMimeData *data)
{
    const QString text = GetDragText(data, origin);
    if (!text.isEmpty()) {
        if (OnGrabText)
            OnGrabText(text, target);
        return;
    }
    if (origin != TDragOrigin::ThisTree)
        return;
    for (TBlogTreeNode *n : GetSelectedNodes()) {
        auto *grab = dynamic_cast<TqxGrabSource *>(n->data.source);
        if (!grab || n->data.kind != nkSnippet)
            continue;
        MoveNode(n, target, 0);
        if (grab->grab) {
            // The snippet records its folder by name, so this has to follow the node, and
            // listeners are told only after both agree.
            grab->grab->category = target->Caption();
            if (OnSnippetMoved)
                OnSnippetMoved(grab->grab);
        }
    }
}
