/*
 * Puts the node tree on screen and turns clicks, keys, edits and drags into tree operations and
 * callbacks. The model copies no nodes: its indexes carry raw node pointers, and the tree reports
 * changes through its observer pointer, which the model passes on as Qt signals. Begin and End
 * calls must therefore enclose a structural change, or the view keeps indexes to nodes that have
 * moved or gone. Folding and visibility are stored in the nodes, so they can be applied again
 * after a reset. Opening a node goes through OpenNode, which picks a callback by the class of the
 * node's source; callbacks that are not set are skipped.
 */
#include "mainwindow/ui/formBlogTree.h"

#include "core/MarloFilter.h"
#include "core/qxFriends.h"
#include "core/qxSmartFeeds.h"
#include "mainwindow/ui/IconTheme.h"
#include "reader/BackgroundFetch.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// ---------------------------------------------------------------- model

TBlogTreeItemModel::TBlogTreeItemModel(TBlogTree *tree, QObject *parent) : QAbstractItemModel(parent), m_tree(tree)
{
    m_tree->observer = this;
}

TBlogTreeItemModel::~TBlogTreeItemModel()
{
    // The tree has a single observer slot, so it is cleared only while it still points here; a
    // model registered later stays connected.
    if (m_tree->observer == this)
        m_tree->observer = nullptr;
}

TBlogTreeNode *TBlogTreeItemModel::NodeOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<TBlogTreeNode *>(index.internalPointer()) : nullptr;
}

// A child gets its row from its parent, while a top node has none and is searched for among the
// tops. Null or an unknown top node gives the invalid index, which Qt reads as the root, so
// BeginInsert with a null parent means a new top row.
QModelIndex TBlogTreeItemModel::IndexOf(TBlogTreeNode *node) const
{
    if (!node)
        return {};
    if (node->parent)
        return createIndex(node->Index(), 0, node);
    for (int i = 0; i < m_tree->TopCount(); ++i)
        if (m_tree->Top(i) == node)
            return createIndex(i, 0, node);
    return {};
}

QModelIndex TBlogTreeItemModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_tree->TopCount() ? createIndex(row, 0, m_tree->Top(row)) : QModelIndex();
    TBlogTreeNode *node = NodeOf(parent);
    if (row >= static_cast<int>(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[row].get());
}

QModelIndex TBlogTreeItemModel::parent(const QModelIndex &child) const
{
    TBlogTreeNode *node = NodeOf(child);
    // A top node has a null parent, which IndexOf turns into the invalid root index Qt expects.
    return node ? IndexOf(node->parent) : QModelIndex();
}

int TBlogTreeItemModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_tree->TopCount();
    return static_cast<int>(NodeOf(parent)->children.size());
}

int TBlogTreeItemModel::columnCount(const QModelIndex &) const
{
    return 1;
}

// A feed that is not ready shows the waiting text whatever its count. Otherwise a count of 4 turns
// "News" into "News (4)", while a count of 0 or a node of kind 3 keeps the plain title.
QString TBlogTreeItemModel::CaptionOf(const TBlogTreeNode *node)
{
    if (node->data.kind == nkFeed && !node->data.ready)
        return QStringLiteral("Updating...");
    QString caption = node->Caption();
    if (node->data.kind != 3 && node->data.count > 0)
        caption += QStringLiteral(" (%1)").arg(node->data.count);
    return caption;
}

int TBlogTreeItemModel::ImageIndexOf(const TBlogTreeNode *node)
{
    // The position in the table is the node kind, so kind 2 gives image 20. An entry of -1 means
    // no image, as does a kind past the end; a new kind needs its entry at the matching position.
    static const int byKind[] = {18, 19, 20, 5, 22, -1, 21, 24, 15, 9, 10, 11, 0, 16, 16,
                                 16, 26, 25, 16, 2, 1, 12, 13, 14, 3, 4, -1, 17};
    const uint8_t kind = node->data.kind;
    // Friend nodes bypass the table, because their image depends on the person: 6 without a friend
    // source or when quillboxuser is not set, otherwise 5, 8 or 7 by subscription.
    if (kind == nkFriend) {
        auto *source = dynamic_cast<TqxFriendSource *>(node->data.source);
        if (!source || !source->Friend->quillboxuser)
            return 6;
        switch (source->Friend->subscription) {
        case 1:
            return 5;
        case 3:
            return 8;
        default:
            return 7;
        }
    }
    return kind < std::size(byKind) ? byKind[kind] : -1;
}

QVariant TBlogTreeItemModel::data(const QModelIndex &index, int role) const
{
    const TBlogTreeNode *node = NodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // The editor gets the bare caption. With the display text, a suffix such as " (4)" would
        // be handed to RenameNode as part of the new title.
        if (role == Qt::EditRole)
            return node->Caption();
        // Month folders of the date views show the month's short name.
        const uint8_t kind = node->data.kind;
        if ((kind == nkHistoryFolder && m_tree->viewHistoryByDate && node->Level() == 2)
            || (kind == nkBlogFolder && m_tree->viewBlogsByDate && node->Level() == 3)) {
            // A caption of "3" shows as "Mar" in an English locale, without a count. Text that is
            // not a number from 1 to 12 falls through to the normal caption.
            bool ok = false;
            const int month = node->Caption().toInt(&ok);
            if (ok && month >= 1 && month <= 12)
                return QLocale().monthName(month, QLocale::ShortFormat);
        }
        return CaptionOf(node);
    }
    case Qt::FontRole:
        if (node->data.count > 0) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::DecorationRole: {
        // The range check matters because a node can still hold an iconIndex after ClearIcons has
        // emptied the list. Such a feed falls back to the image of its kind.
        if (node->data.kind == nkFeed && node->data.iconIndex >= 0 && node->data.iconIndex < m_icons.size())
            return m_icons.at(node->data.iconIndex);
        const int image = ImageIndexOf(node);
        return image < 0 ? QVariant() : QVariant(plat::TableIcon(QStringLiteral("tree"), image));
    }
    case Qt::BackgroundRole: {
        // A later rule wins: read the first time, then search hit, then parse error.
        const auto *feed = dynamic_cast<const TqxBlogSource *>(node->data.source);
        // The first matching test returns, so a feed that is not ready keeps this tint even when
        // it is also a search hit. The highlight colour shows only when none of the feed tints
        // applies.
        if (node->data.kind == nkFeed && !node->data.ready)
            return QColor(0xE2, 0xD2, 0xF0);
        if (node->data.source && m_tree->IsSearchHit(node->data.source->ID) && node->data.kind == nkFeed)
            return QColor(0xDB, 0xE6, 0xFF);
        // A parse error tints the feed only while its sourceCount is below 1.
        if (node->data.kind == nkFeed && feed && feed->parseerror != 0 && node->data.sourceCount < 1)
            return QColor(0xFF, 0xC5, 0xC5);
        if (node->data.highlighted)
            return QColor(0xFF, 0xF4, 0xC8);
        return {};
    }
    case Qt::ToolTipRole: {
        QString hint = BlogTreeHint(node, readTime);
        hint.replace(u'\r', u'\n');
        return hint;
    }
    default:
        return {};
    }
}

Qt::ItemFlags TBlogTreeItemModel::flags(const QModelIndex &index) const
{
    const TBlogTreeNode *node = NodeOf(index);
    // The invalid index stands for the empty area of the view, which must accept drops too.
    if (!node)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (CaptionEditable(node->data.kind))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TBlogTreeItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TBlogTreeNode *node = NodeOf(index);
    if (!node || role != Qt::EditRole)
        return false;
    return m_tree->RenameNode(node, value.toString());
}

QStringList TBlogTreeItemModel::mimeTypes() const
{
    return {QString::fromLatin1(BlogTreeNodesMime), QStringLiteral("text/uri-list"), QStringLiteral("text/html"),
            QStringLiteral("text/plain")};
}

QMimeData *TBlogTreeItemModel::mimeData(const QModelIndexList &indexes) const
{
    auto *data = new QMimeData;
    // Only the number of dragged rows travels in the data, for example "3"; the nodes themselves
    // are not in it. The caller takes ownership of the returned object.
    data->setData(QString::fromLatin1(BlogTreeNodesMime), QByteArray::number(indexes.size()));
    return data;
}

Qt::DropActions TBlogTreeItemModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions TBlogTreeItemModel::supportedDragActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

int TBlogTreeItemModel::AddIconFile(const QString &path)
{
    QIcon icon(path);
    // A QIcon made from an unreadable file need not be null, so the list of sizes is checked as
    // well. A failure throws before the list is touched, which keeps the indexes already handed
    // out valid.
    if (icon.isNull() || icon.availableSizes().isEmpty())
        throw std::runtime_error("no icon in the file");
    m_icons.append(icon);
    return m_icons.size() - 1;
}

void TBlogTreeItemModel::BeginInsert(TBlogTreeNode *parent, int row)
{
    // Must run before the node is linked into the tree, with EndInsert after it, because the view
    // still counts the old rows at this point.
    beginInsertRows(IndexOf(parent), row, row);
}

void TBlogTreeItemModel::EndInsert()
{
    endInsertRows();
}

void TBlogTreeItemModel::BeginRemove(TBlogTreeNode *parent, int first, int last)
{
    // Both ends are included: first 2 and last 4 announce three rows.
    beginRemoveRows(IndexOf(parent), first, last);
}

void TBlogTreeItemModel::EndRemove()
{
    endRemoveRows();
}

void TBlogTreeItemModel::NodeChanged(TBlogTreeNode *node)
{
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index);
    // Qt keeps hidden rows in the view and not in the model, so visibility travels by a signal of
    // its own. It is skipped for a node without a valid index, which has no row to hide.
    if (index.isValid())
        emit visibilityChanged(index.row(), index.parent(), !node->visible);
}

void TBlogTreeItemModel::BeginReset()
{
    beginResetModel();
}

void TBlogTreeItemModel::EndReset()
{
    endResetModel();
    // Comes after endResetModel, because the view drops its folding and hidden rows in the reset
    // and applyExpanded can restore them only afterwards.
    emit resetDone();
}

void TBlogTreeItemModel::ExpandedChanged(TBlogTreeNode *node)
{
    emit expandedChanged(IndexOf(node), node->expanded);
}

void TBlogTreeItemModel::Reordered(TBlogTreeNode *)
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

// ---------------------------------------------------------------- frame

namespace {

// The tree view hands every drag above it to the frame, which decides by its rules.
class TBlogTreeView : public QTreeView {
public:
    TBlogTreeView(TfrmBlogTree *frame) : QTreeView(frame), m_frame(frame) {}

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        m_frame->vrtlBlogsDragOver(event, true);
        // The base handler puts the view into its dragging state, but it may ignore a drag that
        // the frame has allowed, so the event is accepted again after it.
        if (event->isAccepted())
            QAbstractItemView::dragEnterEvent(event), event->accept();
        else
            event->accept(); // keep receiving moves: another node may take the drag
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        QTreeView::dragMoveEvent(event); // auto-scroll and the drop mark
        // Runs after the base handler so that the frame's decision replaces the one Qt made from
        // the model's flags and types.
        m_frame->vrtlBlogsDragOver(event, false);
    }
    void dropEvent(QDropEvent *event) override
    {
        // The base drop handler is not called, so Qt never passes the drop to the model. The
        // scrolling, drag state and drop mark it would have ended are therefore reset here.
        m_frame->vrtlBlogsDragDrop(event);
        stopAutoScroll();
        setState(NoState);
        viewport()->update();
    }

private:
    TfrmBlogTree *m_frame;
};

} // namespace

TfrmBlogTree::TfrmBlogTree(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("frmBlogTree"));
    setWindowTitle(QStringLiteral("Tree"));
    m_model = new TBlogTreeItemModel(this, this);

    vrtlBlogs = new TBlogTreeView(this);
    vrtlBlogs->setObjectName(QStringLiteral("vrtlBlogs"));
    vrtlBlogs->setModel(m_model);
    vrtlBlogs->setHeaderHidden(true);
    vrtlBlogs->setIndentation(16);
    // Lets Qt measure one row for all of them, which holds because the style sheet below fixes the
    // item height at 20 pixels.
    vrtlBlogs->setUniformRowHeights(true);
    vrtlBlogs->setIconSize(QSize(16, 16));
    vrtlBlogs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vrtlBlogs->setAnimated(false);
    vrtlBlogs->setDragEnabled(true);
    vrtlBlogs->setAcceptDrops(true);
    vrtlBlogs->setDropIndicatorShown(true);
    vrtlBlogs->setDragDropMode(QAbstractItemView::DragDrop);
    vrtlBlogs->setDefaultDropAction(Qt::MoveAction);
    // A drag resting on a folded node opens it (drags from outside fold Subscriptions first).
    vrtlBlogs->setAutoExpandDelay(600);
    vrtlBlogs->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Mouse presses reach the viewport and keys reach the view itself, so the filter has to be
    // installed on both.
    vrtlBlogs->viewport()->installEventFilter(this);
    vrtlBlogs->installEventFilter(this);
    // The callback is looked up at each call, so the main form can set OnGetReadTime after the
    // frame has been built.
    m_model->readTime = [this](int speed) {
        QString text;
        if (OnGetReadTime)
            OnGetReadTime(text, speed);
        return text;
    };
    // Long captions scroll sideways instead of being cut short.
    vrtlBlogs->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    vrtlBlogs->header()->setStretchLastSection(false);
    vrtlBlogs->setStyleSheet(QStringLiteral("QTreeView { background: #f2f2f2; } QTreeView::item { height: 20px; }"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(25);
    auto *buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(2, 1, 2, 1);
    buttons->setSpacing(1);
    const auto button = [&](const char *name, uint8_t kind, const char *hint) {
        auto *b = new QToolButton(Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("Tag", int(kind));
        b->setAutoRaise(true);
        b->setFixedSize(24, 22);
        b->setIconSize(QSize(16, 16));
        b->setToolTip(QString::fromLatin1(hint));
        // A temporary node is enough to ask ImageIndexOf for the kind's image, which keeps the
        // buttons in step with the icons in the tree.
        TBlogTreeNode probe;
        probe.data.kind = kind;
        b->setIcon(plat::TableIcon(QStringLiteral("tree"), TBlogTreeItemModel::ImageIndexOf(&probe)));
        connect(b, &QToolButton::clicked, this, [this, kind] { ScrollToKind(kind); });
        buttons->addWidget(b);
        return b;
    };
    tbSubscription = button("tbSubscription", nkSubscriptions, "Subscriptions");
    tbFriend = button("tbFriend", nkFriends, "Friends");
    tbReadList = button("tbReadList", nkReadlist, "Readlist");
    tbGrab = button("tbGrab", nkGrabs, "Grabs");
    tbFavorites = button("tbFavorites", nkFavorites, "Favorites");
    tbMyBlogs = button("tbMyBlogs", nkMyBlogs, "My Blogs");
    tbHistory = button("tbHistory", nkHistory, "History");
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(vrtlBlogs);
    layout->addWidget(Panel1);

    // Folding by the user is written back to the node here, while expandedChanged carries the
    // other direction. This does not loop, because setExpanded emits nothing when the row is
    // already in the wanted state.
    connect(vrtlBlogs, &QTreeView::expanded, this, [](const QModelIndex &i) {
        if (TBlogTreeNode *n = TBlogTreeItemModel::NodeOf(i))
            n->expanded = true;
    });
    connect(vrtlBlogs, &QTreeView::collapsed, this, [](const QModelIndex &i) {
        if (TBlogTreeNode *n = TBlogTreeItemModel::NodeOf(i))
            n->expanded = false;
    });
    connect(m_model, &TBlogTreeItemModel::expandedChanged, vrtlBlogs, &QTreeView::setExpanded);
    connect(m_model, &TBlogTreeItemModel::resetDone, this, &TfrmBlogTree::applyExpanded);
    connect(m_model, &TBlogTreeItemModel::visibilityChanged, vrtlBlogs,
            [this](int row, const QModelIndex &parent, bool hidden) {
                if (vrtlBlogs->isRowHidden(row, parent) != hidden)
                    vrtlBlogs->setRowHidden(row, parent, hidden);
            });
    connect(vrtlBlogs, &QTreeView::doubleClicked, this, [this](const QModelIndex &i) {
        lastDoubleClicked = TBlogTreeItemModel::NodeOf(i);
        OpenNode(lastDoubleClicked, nullptr);
    });
    connect(vrtlBlogs, &QTreeView::clicked, this, [this](const QModelIndex &i) {
        TBlogTreeNode *n = TBlogTreeItemModel::NodeOf(i);
        if (!n)
            return;
        SaveExpanded();
        // Raised for a click on a node even when its kind is the same as at the last click.
        if (OnKindChanged)
            OnKindChanged(n->data.kind);
    });
}

TfrmBlogTree::~TfrmBlogTree()
{
    m_dropFetch.reset(); // a dropped address still being read is aborted
    // The view lets go of the model first, so it holds no indexes into it during the deletion.
    vrtlBlogs->setModel(nullptr);
    // The model is a child QObject, so ~QWidget would delete it only after the TBlogTree base is
    // gone, and its destructor still reads the tree's observer: delete it while the tree lives.
    delete m_model;
    m_model = nullptr;
    observer = nullptr;
}

void TfrmBlogTree::applyExpanded()
{
    // After a reset every row is folded and shown, so only expanded and invisible nodes need a
    // call.
    Walk([this](TBlogTreeNode *n) {
        const QModelIndex index = m_model->IndexOf(n);
        if (n->expanded)
            vrtlBlogs->setExpanded(index, true);
        if (!n->visible)
            vrtlBlogs->setRowHidden(index.row(), index.parent(), true);
    });
}

bool TfrmBlogTree::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == vrtlBlogs->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Remembers the node under the press for AddChildFolderAtMouse; a press on the empty area
        // stores null. The event still goes on to the view, so selection and dragging work as
        // usual.
        m_mouseNode = TBlogTreeItemModel::NodeOf(vrtlBlogs->indexAt(mouse->position().toPoint()));
    } else if (watched == vrtlBlogs && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        // Called for presses and releases alike, so Enter clears the search hits at both; the
        // opening below happens on the press only.
        edtSearchKeyDown(keyEvent->key());
        // Enter opens the focused node as a double click does.
        if (event->type() == QEvent::KeyPress && !keyEvent->isAutoRepeat()
            && (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)) {
            if (TBlogTreeNode *focused = GetFocusedNode()) {
                lastDoubleClicked = focused;
                OpenNode(focused, nullptr);
                // Consumes the key so the view does not act on the same press. Without a focused
                // node the event continues to the view.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmBlogTree::edtSearchKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        ClearSearchHits();
}

TqxNodeList TfrmBlogTree::GetSelectedNodes() const
{
    TqxNodeList nodes;
    for (const QModelIndex &index : vrtlBlogs->selectionModel()->selectedIndexes())
        if (TBlogTreeNode *n = TBlogTreeItemModel::NodeOf(index))
            nodes.push_back(n);
    return nodes;
}

TBlogTreeNode *TfrmBlogTree::GetFocusedNode() const
{
    return TBlogTreeItemModel::NodeOf(vrtlBlogs->currentIndex());
}

void TfrmBlogTree::SetFocusedNode(TBlogTreeNode *node)
{
    // A null node gives the invalid index, which leaves the view without a current row.
    const QModelIndex index = m_model->IndexOf(node);
    vrtlBlogs->setCurrentIndex(index);
    vrtlBlogs->scrollTo(index);
}

TBlogTreeNode *TfrmBlogTree::HighlightedNode() const
{
    // The flagged node; without one the focused node, which becomes the frame's highlighted node
    // as soon as it is drawn.
    TBlogTreeNode *found = nullptr;
    // The walk goes on after a match, so the test on found keeps the first flagged node.
    Walk([&found](TBlogTreeNode *n) {
        if (!found && n->data.highlighted)
            found = n;
    });
    return found ? found : GetFocusedNode();
}

void TfrmBlogTree::EditNode(TBlogTreeNode *node)
{
    const QModelIndex index = m_model->IndexOf(node);
    if (!index.isValid())
        return;
    vrtlBlogs->scrollTo(index);
    vrtlBlogs->setCurrentIndex(index);
    // The model's flags still decide: a kind that CaptionEditable refuses opens no editor.
    vrtlBlogs->edit(index);
}

void TfrmBlogTree::FilterFeeds(const QString &searchText)
{
    // The base class must be named because this method hides it; an unqualified call would call
    // itself without end. The repaint below is needed even without a match, since the hit tints
    // may have changed.
    if (TBlogTreeNode *found = TBlogTree::FilterFeeds(searchText))
        SetFocusedNode(found);
    vrtlBlogs->viewport()->update();
}

TBlogTreeNode *TfrmBlogTree::AddChildFolderAtMouse()
{
    return AddChildFolder(m_mouseNode);
}

// The source class selects the route, and the filter passed in is used only by the last one. The
// earlier routes that show a page report the focused node, falling back to the given node, while
// the last passes the given node itself.
void TfrmBlogTree::OpenNode(TBlogTreeNode *node, const TMarloFilter *filter)
{
    if (!node)
        return;
    TBlogTreeNode *focused = GetFocusedNode() ? GetFocusedNode() : node;
    TqxBaseSource *source = node->data.source;
    const uint8_t kind = node->data.kind;
    if (dynamic_cast<TqxGrabSource *>(source) || dynamic_cast<TqxPublishSource *>(source)
        || dynamic_cast<TqxFavoriteSource *>(source) || dynamic_cast<TqxFriendSource *>(source)) {
        if (OnShowNode)
            OnShowNode(kind, focused, defaultStyleSheet, nullptr);
    } else if (dynamic_cast<TqxConceptSource *>(source)) {
        // Kinds 13 to 15 become speeds 1 to 3, so kind 14 gives 2; other concept nodes report 0.
        if (OnReadSpeedChosen)
            OnReadSpeedChosen(kind >= 13 && kind <= 15 ? kind - 12 : 0);
    } else if (auto *list = dynamic_cast<TqxSmartFeedSource *>(source)) {
        // The Readlist top shows every read list (GetReadListIds), a read list its own articles.
        TMarloFilter readList;
        readList.sourceID = kind == nkReadlist ? 0 : list->ID;
        // The filter lives on this stack frame, so a handler that needs it after returning must
        // copy it.
        if (OnShowNode)
            OnShowNode(kind, focused, defaultStyleSheet, &readList);
    } else if (dynamic_cast<TqxLinkSource *>(source)) {
        if (OnShowNode)
            OnShowNode(nkWebPage, focused, defaultStyleSheet, nullptr);
    } else {
        const auto *feed = dynamic_cast<TqxSubscription *>(source);
        // A source that is not a subscription passes an empty style name, which ShowNode replaces
        // with the default style sheet.
        ShowNode(feed ? feed->cssfile : QString(), kind, filter, node);
    }
}

void TfrmBlogTree::ShowNode(const QString &styleName, uint8_t kind, const TMarloFilter *filter, TBlogTreeNode *node)
{
    const QString style = styleName.isEmpty() ? defaultStyleSheet : styleName;
    TStyleFamilyFiles family;
    // Without the callback the family keeps its default values and the file is chosen from those.
    if (FindStyleFamily)
        family = FindStyleFamily(style);
    int categoriesBelow = 0;
    // Categories are counted because StyleFileFor takes their number into its choice; for a null
    // node the count stays 0.
    if (node)
        WalkBelow(node, [&categoriesBelow](TBlogTreeNode *n) {
            if (n->data.kind == nkCategory)
                ++categoriesBelow;
        });
    const QString file = StyleFileFor(kind, style, family, categoriesBelow);
    // The focused node is filled in only after the style file has been chosen, so it does not
    // affect the category count.
    if (!node)
        node = GetFocusedNode();
    if (OnShowNode)
        OnShowNode(kind, node, file, filter);
}

TBlogTreeNode *TfrmBlogTree::GetChosenNode() const
{
    const QModelIndexList selected = vrtlBlogs->selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        return TBlogTreeItemModel::NodeOf(selected.first());
    return TBlogTreeItemModel::NodeOf(vrtlBlogs->currentIndex());
}

void TfrmBlogTree::SetActiveNode(TBlogTreeNode *node)
{
    Walk([this, node](TBlogTreeNode *n) {
        const bool on = n == node;
        // Only nodes whose flag flips are reported: moving the highlight from one node to another
        // costs two notifications, not one for the whole tree. Passing null clears the highlight
        // everywhere.
        if (n->data.highlighted != on) {
            n->data.highlighted = on;
            Changed(n);
        }
    });
}

void TfrmBlogTree::ScrollToKind(uint8_t kind)
{
    TBlogTreeNode *top = TopNode(kind);
    // Without a top node of this kind, both the scroll position and the current highlight stay as
    // they are.
    if (!top)
        return;
    vrtlBlogs->scrollTo(m_model->IndexOf(top), QAbstractItemView::PositionAtCenter);
    SetActiveNode(top);
    vrtlBlogs->viewport()->update();
}

void TfrmBlogTree::SetFiltered(bool filtered)
{
    setWindowTitle(filtered ? QStringLiteral("Tree - filtered") : QStringLiteral("Tree"));
    update();
}

void TfrmBlogTree::RepaintTree()
{
    // A scrolling view draws its rows on the viewport, so the update has to be sent there and not
    // to the view itself.
    vrtlBlogs->viewport()->update();
}
