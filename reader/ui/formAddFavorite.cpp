/*
 * Lets the user title a favorite and pick its folder, with a tree that unfolds for naming a new
 * one. The combo box and the tree show the same item model, which is filled from the Favorites
 * branch when the dialog is first shown. An edit in the tree is noted as a pending folder name and
 * parent, and Ok passes these to OnNewFolder before it accepts. The dialog itself changes nothing
 * in the subscription tree, so the caller must set SourceTree before showing it and read the
 * result afterwards.
 */
#include "reader/ui/formAddFavorite.h"

#include "core/tree/BlogTree.h"
#include "reader/ui/qxAdvTreeComboBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
constexpr int kCollapsedHeight = 150;
constexpr int kExpandedHeight = 300;
} // namespace

TfrmAddFavorite::TfrmAddFavorite(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAddFavorite"));
    setWindowTitle(QStringLiteral("Add Favorite"));
    setWindowFlag(Qt::Tool);
    edtTitle = new QLineEdit(this);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    trcmbxSources = new TqxAdvTreeComboBox(this);
    trcmbxSources->setObjectName(QStringLiteral("trcmbxSources"));
    btnNewCategory = new QPushButton(QStringLiteral(">"), this);
    btnNewCategory->setObjectName(QStringLiteral("btnNewCategory"));
    btnNewCategory->setMaximumWidth(30);
    tvCategories = new QTreeView(this);
    tvCategories->setObjectName(QStringLiteral("tvCategories"));
    tvCategories->setHeaderHidden(true);
    // Sharing the combo box's model makes a folder added in the tree selectable in the combo box
    // as well, with no copying between them.
    tvCategories->setModel(trcmbxSources->Model());
    tvCategories->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    tvCategories->hide();
    btnNewFolder = new QPushButton(QStringLiteral("New Folder"), this);
    btnNewFolder->setObjectName(QStringLiteral("btnNewFolder"));
    btnNewFolder->hide();
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    pmnFolders = new QMenu(this);
    QAction *newFolder = pmnFolders->addAction(QStringLiteral("New folder"));
    QAction *rename = pmnFolders->addAction(QStringLiteral("Rename"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Title"), this), 0, 0);
    grid->addWidget(edtTitle, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Category"), this), 1, 0);
    grid->addWidget(trcmbxSources, 1, 1);
    grid->addWidget(btnNewCategory, 1, 2);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnNewFolder);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(tvCategories, 1);
    layout->addStretch(0);
    layout->addLayout(buttons);
    setFixedSize(400, kCollapsedHeight);

    tvCategories->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvCategories, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmnFolders->popup(tvCategories->viewport()->mapToGlobal(at)); });
    connect(newFolder, &QAction::triggered, this, &TfrmAddFavorite::btnNewFolderClick);
    connect(rename, &QAction::triggered, this, [this] {
        if (tvCategories->currentIndex().isValid())
            tvCategories->edit(tvCategories->currentIndex());
    });
    connect(btnNewFolder, &QPushButton::clicked, this, &TfrmAddFavorite::btnNewFolderClick);
    connect(btnNewCategory, &QPushButton::clicked, this, &TfrmAddFavorite::btnNewCategoryClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmAddFavorite::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A finished edit of an item's text arrives here as itemChanged. This is how the dialog learns
    // the name of a new folder.
    connect(trcmbxSources->Model(), &QStandardItemModel::itemChanged, this, &TfrmAddFavorite::tvCategoriesEdited);
}

TfrmAddFavorite::~TfrmAddFavorite() = default;

void TfrmAddFavorite::SetTitle(const QString &title) { edtTitle->setText(title); }
QString TfrmAddFavorite::GetTitle() const { return edtTitle->text(); }

// Yields the node stored with the selected row. A row made by btnNewFolderClick has no node
// stored, so a new folder is reported through OnNewFolder instead.
TBlogTreeNode *TfrmAddFavorite::GetSelectedSource() const
{
    return TqxAdvTreeComboBox::NodeOf(trcmbxSources->SelectedItem());
}

// The list is filled once. Showing the dialog again keeps the rows and any folder already named,
// and a SourceTree assigned after the first showing is not read unless FormShow is called
// directly.
void TfrmAddFavorite::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TfrmAddFavorite::FormShow()
{
    m_shown = true;
    m_newFolder = false;
    QStandardItemModel *model = trcmbxSources->Model();
    {
        // With the signals blocked, neither view follows the rebuild row by row, so the tree has
        // to be reset once the block has ended.
        const QSignalBlocker block(model);
        model->clear();
        if (TBlogTreeNode *root = SourceTree ? SourceTree->TopNode(nkFavorites) : nullptr) {
            auto *rootItem = new QStandardItem(root->Caption());
            // Only the pointer is stored, so the tree nodes must outlive their use through this
            // dialog.
            rootItem->setData(QVariant::fromValue<void *>(root), TqxAdvTreeComboBox::NodeRole);
            model->appendRow(rootItem);
            // Only folders get a row. Each is hung below the row of its parent node, and if
            // EntryOf finds none it goes directly below the Favorites row, so no folder is lost.
            TBlogTree::WalkBelow(root, [&](TBlogTreeNode *node) {
                if (node == root || node->data.kind != nkFavoritesFolder)
                    return;
                auto *item = new QStandardItem(node->Caption());
                item->setData(QVariant::fromValue<void *>(node), TqxAdvTreeComboBox::NodeRole);
                QStandardItem *parent = trcmbxSources->EntryOf(node->parent);
                (parent ? parent : rootItem)->appendRow(item);
            });
        }
    }
    tvCategories->reset();
    tvCategories->expandAll();
    // Without a SourceTree or a Favorites branch the model stays empty and nothing is selected.
    if (QStandardItem *first = model->item(0))
        trcmbxSources->SelectItem(first);
    trcmbxSources->setEditable(false);
}

void TfrmAddFavorite::btnNewCategoryClick()
{
    // isHidden tells whether the tree itself was hidden, whatever the state of the dialog, so the
    // toggle also works before the dialog is on screen. The height then goes from 150 to 300, or
    // back.
    const bool show = tvCategories->isHidden();
    tvCategories->setVisible(show);
    btnNewFolder->setVisible(show);
    btnNewCategory->setText(show ? QStringLiteral("<") : QStringLiteral(">"));
    setFixedSize(width(), show ? kExpandedHeight : kCollapsedHeight);
}

void TfrmAddFavorite::btnNewFolderClick()
{
    QStandardItemModel *model = trcmbxSources->Model();
    // The parent is read before the reset below, which drops the current index. With no current
    // row it is null and the new row goes to the top level.
    QStandardItem *parent = model->itemFromIndex(tvCategories->currentIndex());
    auto *item = new QStandardItem(QStringLiteral("New Folder"));
    {
        const QSignalBlocker block(model);
        (parent ? parent : model->invisibleRootItem())->appendRow(item);
    }
    // The insertion was not signalled, so the tree must read the model again. A reset also
    // collapses it, hence the expanding and the new current row afterwards. The folder is not
    // pending yet: m_newFolder is set when an item's text changes.
    tvCategories->reset();
    tvCategories->expandAll();
    tvCategories->setCurrentIndex(item->index());
    m_newItem = item;
}

void TfrmAddFavorite::tvCategoriesEdited(QStandardItem *item)
{
    if (!item)
        return;
    // Each edit overwrites the one before, so a single name and parent are pending at a time. The
    // parent stays null for a top-level row.
    m_folderName = item->text();
    QStandardItem *parent = item->parent();
    m_folderParent = parent ? TqxAdvTreeComboBox::NodeOf(parent) : nullptr;
    m_newFolder = true;
    trcmbxSources->SelectItem(item);
}

void TfrmAddFavorite::btnOkClick()
{
    // An edit still open in the tree ends (and is taken) before Ok acts.
    if (QWidget *focus = QApplication::focusWidget(); focus && tvCategories->isAncestorOf(focus))
        focus->clearFocus(); // the item editor hands its text over as it loses the focus
    // The check comes after the open edit has ended, because that edit may be what sets
    // m_newFolder. Typing "News" and pressing Ok thus raises OnNewFolder with "News", and exec()
    // returns only after the handler is done.
    if (m_newFolder && OnNewFolder)
        OnNewFolder(m_folderParent, m_folderName);
    accept();
}
