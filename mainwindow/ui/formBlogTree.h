#pragma once
// TfrmBlogTree: the subscription tree frame at the left of the main form: the tree view
// `vrtlBlogs` over a model of the node tree (mainwindow/BlogTree.h, whose operations the frame
// inherits), and the panel `Panel1` with one button per top node. Captions, icons and fonts follow
// the nodes; opening nodes, renaming, the tree search and drag and drop are added by the tree's
// own commands.
#include "mainwindow/BlogTree.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <QWidget>

class QTreeView;
class QToolButton;

// The Qt model over the node tree; also the image list the database reader puts site icons in.
class TBlogTreeItemModel : public QAbstractItemModel, public IBlogTreeObserver, public IImageList {
    Q_OBJECT
public:
    explicit TBlogTreeItemModel(TBlogTree *tree, QObject *parent = nullptr);
    ~TBlogTreeItemModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QModelIndex IndexOf(TBlogTreeNode *node) const;
    static TBlogTreeNode *NodeOf(const QModelIndex &index);

    // The caption a node shows: "Updating..." for a feed read the first time, else the title with
    // " (count)" when the count is above 0.
    static QString CaptionOf(const TBlogTreeNode *node);
    // The tree image list's index of a node, -1 for none.
    static int ImageIndexOf(const TBlogTreeNode *node);

    // IImageList: the site icons of the feeds.
    int AddIconFile(const QString &path) override;
    void ClearIcons() { m_icons.clear(); }

    // IBlogTreeObserver
    void BeginInsert(TBlogTreeNode *parent, int row) override;
    void EndInsert() override;
    void BeginRemove(TBlogTreeNode *parent, int first, int last) override;
    void EndRemove() override;
    void NodeChanged(TBlogTreeNode *node) override;
    void BeginReset() override;
    void EndReset() override;
    void ExpandedChanged(TBlogTreeNode *node) override;
    void Reordered(TBlogTreeNode *parent) override;

signals:
    void expandedChanged(const QModelIndex &index, bool expanded);
    void resetDone();

private:
    TBlogTree *m_tree;
    QList<QIcon> m_icons;
};

class TfrmBlogTree : public QWidget, public TBlogTree {
    Q_OBJECT
public:
    explicit TfrmBlogTree(QWidget *owner = nullptr);
    ~TfrmBlogTree() override;

    QTreeView *GetTree() const { return vrtlBlogs; }
    TBlogTreeItemModel *Model() const { return m_model; }

    // The first selected node, else the focused one.
    TBlogTreeNode *GetChosenNode() const;
    // Clears every node's highlight and sets it on this one.
    void SetActiveNode(TBlogTreeNode *node);
    // Scrolls the top node of the kind into view (centred) and highlights it.
    void ScrollToKind(uint8_t kind);
    // The "Tree - filtered" caption switch.
    void SetFiltered(bool filtered);
    void RepaintTree();

    QTreeView *vrtlBlogs = nullptr;
    QWidget *Panel1 = nullptr;
    QToolButton *tbSubscription = nullptr;
    QToolButton *tbFriend = nullptr;
    QToolButton *tbReadList = nullptr;
    QToolButton *tbGrab = nullptr;
    QToolButton *tbFavorites = nullptr;
    QToolButton *tbMyBlogs = nullptr;
    QToolButton *tbHistory = nullptr;

    // The node kind of a click on the tree with a focused node.
    std::function<void(uint8_t kind)> OnKindChanged;

private:
    void applyExpanded();
    TBlogTreeItemModel *m_model = nullptr;
};
