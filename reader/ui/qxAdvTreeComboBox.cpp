/*
 * Puts a tree view and a combo box on one item model, so that an entry at any depth can be chosen
 * although QComboBox knows only the rows under one root. A mouse release in the tree passes
 * through eventFilter to SelectItem, which records the entry and emits itemChosen, and hidePopup
 * then closes the list. FillCategories rebuilds the model from a TBlogTree; its entries hold bare
 * node pointers, so the nodes must outlive them.
 */
#include "reader/ui/qxAdvTreeComboBox.h"

#include "core/tree/BlogTree.h"

#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTreeView>

TqxAdvTreeComboBox::TqxAdvTreeComboBox(QWidget *parent)
    : QComboBox(parent), m_model(new QStandardItemModel(this)), m_tree(new QTreeView(this))
{
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    setModel(m_model);
    setView(m_tree);
    // Mouse events go to the viewport, not to the view. Qt runs the filter installed last first,
    // so installing it after setView puts it ahead of the combo's own.
    m_tree->viewport()->installEventFilter(this);
}

void TqxAdvTreeComboBox::ShowTree()
{
    if (!m_dropped)
        showPopup();
}

void TqxAdvTreeComboBox::showPopup()
{
    m_tree->expandAll();
    m_dropped = true;
    QComboBox::showPopup();
    if (m_selected.isValid())
        m_tree->setCurrentIndex(m_selected);
}

void TqxAdvTreeComboBox::hidePopup()
{
    m_dropped = false;
    QComboBox::hidePopup();
}

QStandardItem *TqxAdvTreeComboBox::SelectedItem() const
{
    return m_selected.isValid() ? m_model->itemFromIndex(m_selected) : nullptr;
}

void TqxAdvTreeComboBox::SelectItem(QStandardItem *item)
{
    if (!item) {
        m_selected = QPersistentModelIndex();
        setRootModelIndex(QModelIndex());
        setCurrentIndex(-1);
        emit itemChosen(nullptr);
        return;
    }
    const QModelIndex index = item->index();
    m_selected = index;
    // The combo shows a row of its root: point the root at the entry's parent for a moment.
    setRootModelIndex(index.parent());
    // Only a row number is passed: the second child of a category gives 1, which under the top
    // root would name the second top-level entry.
    setCurrentIndex(index.row());
    setRootModelIndex(QModelIndex());
    m_tree->setCurrentIndex(index);
    emit itemChosen(item);
}

bool TqxAdvTreeComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_tree->indexAt(mouse->position().toPoint());
        if (index.isValid()) {
            SelectItem(m_model->itemFromIndex(index));
            hidePopup();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

TBlogTreeNode *TqxAdvTreeComboBox::NodeOf(const QStandardItem *item)
{
    return item ? static_cast<TBlogTreeNode *>(item->data(NodeRole).value<void *>()) : nullptr;
}

QStandardItem *TqxAdvTreeComboBox::EntryOf(const TBlogTreeNode *node) const
{
    QStandardItem *found = nullptr;
    std::function<void(QStandardItem *)> walk = [&](QStandardItem *parent) {
        for (int i = 0; i < parent->rowCount() && !found; ++i) {
            QStandardItem *child = parent->child(i);
            if (NodeOf(child) == node)
                found = child;
            else
                walk(child);
        }
    };
    walk(m_model->invisibleRootItem());
    return found;
}

void TqxAdvTreeComboBox::FillCategories(const TBlogTree &tree, TBlogTreeNode *selected)
{
    m_selected = QPersistentModelIndex();
    QStandardItem *remembered = nullptr;
    {
        // With its signals blocked the model tells the view nothing of the rebuild, hence the
        // tree's reset below. The selection waits until the block has ended.
        const QSignalBlocker block(m_model);
        m_model->clear();
        tree.Walk([&](TBlogTreeNode *node) {
            if (node->data.kind != nkCategory)
                return;
            auto *item = new QStandardItem(node->Caption());
            item->setData(QVariant::fromValue<void *>(node), NodeRole);
            // Relies on Walk reaching a parent before its children. A category whose parent has no
            // entry goes to the top level.
            QStandardItem *parent = node->parent ? EntryOf(node->parent) : nullptr;
            (parent ? parent : m_model->invisibleRootItem())->appendRow(item);
            if (node == selected)
                remembered = item;
        });
    }
    m_tree->reset();
    if (remembered)
        SelectItem(remembered);
}

QString TqxAdvTreeComboBox::CategoryPath(const QStandardItem *item)
{
    QStringList titles;
    // Climbs from the entry to the top, so each title is prepended: "Linux" inside "Tech" gives
    // "Subscriptions\Tech\Linux\", and a null item just "Subscriptions\".
    for (const QStandardItem *at = item; at; at = at->parent())
        titles.prepend(at->text());
    QString path = QStringLiteral("Subscriptions\\");
    for (const QString &title : titles)
        path += title + QStringLiteral("\\");
    return path;
}
