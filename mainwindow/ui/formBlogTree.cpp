#include "mainwindow/ui/formBlogTree.h"

#include "core/qxFriends.h"
#include "mainwindow/ui/IconTheme.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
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
    if (m_tree->observer == this)
        m_tree->observer = nullptr;
}

TBlogTreeNode *TBlogTreeItemModel::NodeOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<TBlogTreeNode *>(index.internalPointer()) : nullptr;
}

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
    static const int byKind[] = {18, 19, 20, 5, 22, -1, 21, 24, 15, 9, 10, 11, 0, 16, 16,
                                 16, 26, 25, 16, 2, 1, 12, 13, 14, 3, 4, -1, 17};
    const uint8_t kind = node->data.kind;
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
    case Qt::EditRole:
        return CaptionOf(node);
    case Qt::FontRole:
        if (node->data.count > 0) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::DecorationRole: {
        if (node->data.kind == nkFeed && node->data.iconIndex >= 0 && node->data.iconIndex < m_icons.size())
            return m_icons.at(node->data.iconIndex);
        const int image = ImageIndexOf(node);
        return image < 0 ? QVariant() : QVariant(plat::TableIcon(QStringLiteral("tree"), image));
    }
    case Qt::BackgroundRole: {
        const auto *feed = dynamic_cast<const TqxBlogSource *>(node->data.source);
        if (node->data.kind == nkFeed && feed && feed->parseerror != 0 && node->data.sourceCount < 1)
            return QColor(0xFF, 0xC5, 0xC5);
        if (node->data.highlighted)
            return QColor(0xFF, 0xF4, 0xC8);
        return {};
    }
    case Qt::ToolTipRole:
        return node->Caption();
    default:
        return {};
    }
}

int TBlogTreeItemModel::AddIconFile(const QString &path)
{
    QIcon icon(path);
    if (icon.isNull() || icon.availableSizes().isEmpty())
        throw std::runtime_error("no icon in the file");
    m_icons.append(icon);
    return m_icons.size() - 1;
}

void TBlogTreeItemModel::BeginInsert(TBlogTreeNode *parent, int row)
{
    beginInsertRows(IndexOf(parent), row, row);
}

void TBlogTreeItemModel::EndInsert()
{
    endInsertRows();
}

void TBlogTreeItemModel::BeginRemove(TBlogTreeNode *parent, int first, int last)
{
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
}

void TBlogTreeItemModel::BeginReset()
{
    beginResetModel();
}

void TBlogTreeItemModel::EndReset()
{
    endResetModel();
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

TfrmBlogTree::TfrmBlogTree(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("frmBlogTree"));
    setWindowTitle(QStringLiteral("Tree"));
    m_model = new TBlogTreeItemModel(this, this);

    vrtlBlogs = new QTreeView(this);
    vrtlBlogs->setObjectName(QStringLiteral("vrtlBlogs"));
    vrtlBlogs->setModel(m_model);
    vrtlBlogs->setHeaderHidden(true);
    vrtlBlogs->setIndentation(16);
    vrtlBlogs->setUniformRowHeights(true);
    vrtlBlogs->setIconSize(QSize(16, 16));
    vrtlBlogs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vrtlBlogs->setAnimated(false);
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
    connect(vrtlBlogs, &QTreeView::clicked, this, [this](const QModelIndex &i) {
        if (TBlogTreeNode *n = TBlogTreeItemModel::NodeOf(i); n && OnKindChanged)
            OnKindChanged(n->data.kind);
    });
}

TfrmBlogTree::~TfrmBlogTree()
{
    vrtlBlogs->setModel(nullptr);
    observer = nullptr;
}

void TfrmBlogTree::applyExpanded()
{
    Walk([this](TBlogTreeNode *n) {
        if (n->expanded)
            vrtlBlogs->setExpanded(m_model->IndexOf(n), true);
    });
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
        if (n->data.highlighted != on) {
            n->data.highlighted = on;
            Changed(n);
        }
    });
}

void TfrmBlogTree::ScrollToKind(uint8_t kind)
{
    TBlogTreeNode *top = TopNode(kind);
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
    vrtlBlogs->viewport()->update();
}
