#pragma once
// TqxAdvTreeComboBox: a drop-down whose list is a tree (categories inside categories). Entries are
// items of its model; the chosen one is SelectedItem(). A click in the dropped tree chooses the
// entry under the mouse, at any depth.
#include <QComboBox>
#include <QPersistentModelIndex>

class QStandardItem;
class QStandardItemModel;
class QTreeView;
class TBlogTree;
struct TBlogTreeNode;

class TqxAdvTreeComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TqxAdvTreeComboBox(QWidget *parent = nullptr);

    QStandardItemModel *Model() const { return m_model; }
    QTreeView *Tree() const { return m_tree; }
    // Drops the tree down (all entries expanded).
    void ShowTree();
    bool IsDropped() const { return m_dropped; }

    QStandardItem *SelectedItem() const;
    // Chooses the entry (null: none) and tells itemChosen.
    void SelectItem(QStandardItem *item);

    // Fills the entries with the category nodes of the subscription tree, each under the entry of
    // its parent category (top-level categories at the top), and chooses the entry of `selected`
    // when it is one of them. Each entry carries its node (NodeOf).
    void FillCategories(const TBlogTree &tree, TBlogTreeNode *selected);
    static TBlogTreeNode *NodeOf(const QStandardItem *item);
    QStandardItem *EntryOf(const TBlogTreeNode *node) const;
    // "Subscriptions\" and the titles of the entry's categories from the top down, each followed by "\".
    static QString CategoryPath(const QStandardItem *item);
    static constexpr int NodeRole = Qt::UserRole + 1;

    void showPopup() override;
    void hidePopup() override;

signals:
    void itemChosen(QStandardItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStandardItemModel *m_model;
    QTreeView *m_tree;
    QPersistentModelIndex m_selected;
    bool m_dropped = false;
};
