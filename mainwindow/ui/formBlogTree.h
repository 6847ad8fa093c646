#pragma once
// TfrmBlogTree: the subscription tree frame at the left of the main form: the tree view
// `vrtlBlogs` over a model of the node tree (core/tree/BlogTree.h, whose operations the frame
// inherits), and the panel `Panel1` with one button per top node. Captions, icons, fonts, tints
// and hints follow the nodes; the frame opens nodes, renames them in place, searches, and takes
// drags (formBlogTreeDrag.cpp), and tells the main form through its On... events.
#include "core/tree/BlogTree.h"
#include "mainwindow/BlogTreeRules.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QDialog;
class TBackgroundFetch;
class QDropEvent;
class QDragMoveEvent;
class QMimeData;
class QTreeView;
class QToolButton;
class TMarloFilter;
class TqxFriend;
struct TGrabData;

// The kind of data this tree puts on its own drags: the dragged nodes stay in the selection.
inline constexpr const char *BlogTreeNodesMime = "application/x-quillbox-tree-nodes";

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
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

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

    // The hint of a reading-speed node's time (the frame's OnGetReadTime).
    std::function<QString(int speed)> readTime;

signals:
    void expandedChanged(const QModelIndex &index, bool expanded);
    void visibilityChanged(int row, const QModelIndex &parent, bool hidden);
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
    // The selected nodes in selection order.
    TqxNodeList GetSelectedNodes() const;
    TBlogTreeNode *GetFocusedNode() const;
    void SetFocusedNode(TBlogTreeNode *node);
    // Clears every node's highlight and sets it on this one.
    void SetActiveNode(TBlogTreeNode *node);
    TBlogTreeNode *HighlightedNode() const;
    // Scrolls the top node of the kind into view (centred) and highlights it.
    void ScrollToKind(uint8_t kind);
    // The "Tree - filtered" caption switch.
    void SetFiltered(bool filtered);
    void RepaintTree();
    // Starts editing the node's caption in place.
    void EditNode(TBlogTreeNode *node);
    // The tree search; the last feed found becomes the focused node.
    void FilterFeeds(const QString &searchText);
    // "New Category" under the node last pressed with the mouse, else under Subscriptions.
    TBlogTreeNode *AddChildFolderAtMouse();

    // --- opening ---
    // Opens the node: raises OnShowNode (or OnReadSpeedChosen) as the node's source class says.
    void OpenNode(TBlogTreeNode *node, const TMarloFilter *filter);
    // Chooses the style sheet of the node's kind and raises OnShowNode.
    void ShowNode(const QString &styleName, uint8_t kind, const TMarloFilter *filter, TBlogTreeNode *node);

    // --- drag and drop (formBlogTreeDrag.cpp) ---
    TDragOrigin OriginOf(const QObject *source) const;
    void vrtlBlogsDragOver(QDragMoveEvent *event, bool entering);
    void vrtlBlogsDragDrop(QDropEvent *event);
    // What a drop on the node does, by the node's kind and where the drag came from.
    void DropOn(TBlogTreeNode *target, TDragOrigin origin, const QMimeData *data, Qt::KeyboardModifiers modifiers);
    // The text a drop carries (snippets of this tree, articles, page address, outside data).
    QString GetDragText(const QMimeData *data, TDragOrigin origin) const;
    static QString TextFromDataObject(const QMimeData *data);
    static QString ReadDroppedUrl(const QMimeData *data);
    // Reads a dropped address into the category; false when the drop carries no address.
    bool DropFeedAddress(TBlogTreeNode *target, const QMimeData *data, TDragOrigin origin);
    // Reads the address into the category node: the address is fetched on a worker while a
    // small window with Cancel shows; the tree stays responsive, and Cancel aborts the fetch.
    void AddFeedAddress(TBlogTreeNode *target, const QString &address);
    // A dropped address is being read.
    bool ReadingDroppedAddress() const { return m_dropFetch != nullptr; }
    QDialog *DropProgress() const { return m_progress.data(); }
    void NotAFeed(TBlogTreeNode *node, const QString &address);
    void OpmlFound(const QString &address, int32_t categoryId, const QString &opmlText = QString());
    void DropOnFavorites(TDragOrigin origin, TBlogTreeNode *target, const QMimeData *data);
    void DropOnFriends(TDragOrigin origin, TBlogTreeNode *target, const QMimeData *data, bool copy);
    void DropOnGrabs(TDragOrigin origin, TBlogTreeNode *target, const QMimeData *data);
    void edtSearchKeyDown(int key);

    QTreeView *vrtlBlogs = nullptr;
    QWidget *Panel1 = nullptr;
    QToolButton *tbSubscription = nullptr;
    QToolButton *tbFriend = nullptr;
    QToolButton *tbReadList = nullptr;
    QToolButton *tbGrab = nullptr;
    QToolButton *tbFavorites = nullptr;
    QToolButton *tbMyBlogs = nullptr;
    QToolButton *tbHistory = nullptr;

    // Set by the main form.
    QString defaultStyleSheet;
    // The style family that knows a style file (none found: found is false).
    std::function<TStyleFamilyFiles(const QString &styleFile)> FindStyleFamily;
    // The browser's active page tab: its address and title (for tabs dragged onto the tree).
    std::function<QString()> ActiveTabAddress;
    std::function<QString()> ActiveTabTitle;

    // --- events ---
    // The node kind of a click on the tree with a focused node.
    std::function<void(uint8_t kind)> OnKindChanged;
    std::function<void(uint8_t kind, TBlogTreeNode *node, const QString &styleFile, const TMarloFilter *filter)>
        OnShowNode;
    std::function<void(int speed)> OnReadSpeedChosen;
    std::function<void(QString &text, int speed)> OnGetReadTime;
    std::function<void(const QString &text, const QStringList &addresses)> OnSendToFriends;
    std::function<void(const QString &text, TBlogTreePost *post)> OnDropOnBlog;
    std::function<void(TqxFriend *person)> OnFriendChanged;
    std::function<void(const QString &text, TBlogTreeNode *target)> OnGrabText;
    std::function<void(TGrabData *snippet)> OnSnippetMoved;
    std::function<void(int kind, const QString &address, const QString &opmlText)> OnOpmlDropped;

    TBlogTreeNode *lastDoubleClicked = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyExpanded();
    void closeProgress();
    TBlogTreeItemModel *m_model = nullptr;
    TBlogTreeNode *m_mouseNode = nullptr;
    QPointer<QDialog> m_progress; // "Reading..." while a dropped address is read
    std::unique_ptr<TBackgroundFetch> m_dropFetch; // the dropped address's fetch
};
