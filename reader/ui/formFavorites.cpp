/*
 * Shows the folders of one TFavoritesEditor as a tree and the favorites of the chosen folder as a
 * table; the editor holds the data and the widgets mirror it. A tree item carries the address of
 * its folder, so choosing an item hands that folder to the rows model, while ticks and renames go
 * to the editor. Adding, deleting and importing change the editor first and then rebuild the tree
 * through refreshTree. m_filling keeps such rebuilds from being taken for user edits, and m_shown
 * remembers the folder to choose again. Loading waits for the first show.
 */
#include "reader/ui/formFavorites.h"

#include "core/ImportFavorites.h"
#include "core/Stringutils.h"
#include "core/qxPreferences.h"
#include "core/tree/BlogTree.h"
#include "platform/ui/Prompter.h"
#include "platform/os/SpecialFolders.h"
#include "reader/FavoriteRows.h"
#include "reader/FavoritesEditor.h"
#include "reader/ui/qxAdvTreeComboBox.h"
#include "ui_formFavorites.h"

#include <QHeaderView>
#include <QTreeWidgetItemIterator>
#include <QMenu>
#include <QStandardItem>

namespace {
// Item data role for the address of the TFavoriteFolder behind a tree item. The item does not own
// the folder, so the address is good only while the editor keeps that folder.
constexpr int kFolderRole = Qt::UserRole + 1;
} // namespace

TfrmFavorites::TfrmFavorites(QWidget *owner, const QString &favoritesFile)
    : QDialog(owner), ui(std::make_unique<Ui::frmFavorites>()), editor(std::make_unique<TFavoritesEditor>()),
      rows(std::make_unique<TFavoriteRows>(*editor)),
      m_favoritesFile(favoritesFile.isEmpty() ? TqxPreferences::DataFolder() + QStringLiteral("favorites.xml")
                                              : favoritesFile)
{
    ui->setupUi(this);
    // Set here so that a caller can replace it, or the shortcut folder, between construction and
    // the first import.
    ImportBrowser = [](int browser) { return TImportFavorites::Import(browser); };
    ShortcutFolder = TStringutils::GetSpecialFolder(plat::CSIDL_FAVORITES);
    ui->advFavorites->setModel(rows.get());
    ui->advFavorites->verticalHeader()->hide();
    ui->advFavorites->setColumnWidth(0, 20);
    ui->advFavorites->setColumnWidth(1, 180);
    ui->advFavorites->horizontalHeader()->setStretchLastSection(true);
    ui->splFavorites->setSizes({200, 460});

    pmnCategory = new QMenu(this);
    QAction *remove = pmnCategory->addAction(QStringLiteral("Delete"));
    QAction *add = pmnCategory->addAction(QStringLiteral("Add"));
    QAction *rename = pmnCategory->addAction(QStringLiteral("Rename"));
    ui->vrtlFavoriteCategory->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->vrtlFavoriteCategory->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The requested point is in viewport coordinates, so the viewport has to map it, not the tree
    // widget itself.
    connect(ui->vrtlFavoriteCategory, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        pmnCategory->popup(ui->vrtlFavoriteCategory->viewport()->mapToGlobal(at));
    });
    connect(remove, &QAction::triggered, this, &TfrmFavorites::Delete1Click);
    connect(add, &QAction::triggered, this, &TfrmFavorites::Add1Click);
    // Only opens the inline editor; the new name reaches the favorites through the itemChanged
    // handler below.
    connect(rename, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem *item = ui->vrtlFavoriteCategory->currentItem())
            ui->vrtlFavoriteCategory->editItem(item);
    });
    // Also runs with a null item when the tree is cleared, which empties the table and m_shown.
    connect(ui->vrtlFavoriteCategory, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { ShowFolder(folderOf(item)); });
    // itemChanged comes for ticks, for renames and for changes made by code. The last kind is
    // filtered out by m_filling, and the other two are told apart by comparing the item with its
    // folder.
    connect(ui->vrtlFavoriteCategory, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        if (m_filling)
            return;
        TFavoriteFolder *folder = folderOf(item);
        if (!folder)
            return;
        const bool ticked = item->checkState(0) == Qt::Checked;
        if (ticked != folder->ticked) {
            TickFolder(folder, ticked);
        } else if (item->text(0) != folder->Caption()) {
            // A rename: the folder keeps the path above it with its new last part.
            const qsizetype slash = folder->title.lastIndexOf(u'\\');
            // With the title "Links\News" renamed to "Sport", the last backslash is at 5, left(6)
            // gives "Links\", and the new title is "Links\Sport". A title without a backslash is
            // replaced whole.
            editor->RenameFolder(folder, slash < 0 ? item->text(0) : folder->title.left(slash + 1) + item->text(0));
        }
    });
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmFavorites::Button1Click);
    connect(ui->btnImportFF, &QPushButton::clicked, this, &TfrmFavorites::btnImportFFClick);
    connect(ui->btnSubscribe, &QPushButton::clicked, this, &TfrmFavorites::btnSubscribeClick);
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->trcmbxSources, &TqxAdvTreeComboBox::itemChosen, this, [this](QStandardItem *item) {
        if (TBlogTreeNode *node = TqxAdvTreeComboBox::NodeOf(item); node && OnSelectNode)
            OnSelectNode(node);
    });
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
TfrmFavorites::~TfrmFavorites() = default;

void TfrmFavorites::SetSourceList(const QStringList &addresses) { editor->SetSourceList(addresses); }

TFavoriteFolder *TfrmFavorites::folderOf(const QTreeWidgetItem *item) const
{
    return item ? static_cast<TFavoriteFolder *>(item->data(0, kFolderRole).value<void *>()) : nullptr;
}

// Walks the whole tree comparing addresses and returns null when no item stands for the folder, so
// callers test the result.
QTreeWidgetItem *TfrmFavorites::ItemOf(const TFavoriteFolder *folder) const
{
    for (QTreeWidgetItemIterator it(ui->vrtlFavoriteCategory); *it; ++it)
        if (folderOf(*it) == folder)
            return *it;
    return nullptr;
}

// Loads on the first show only; hiding and showing again must not replace unsaved edits with the
// file's content.
void TfrmFavorites::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded)
        FormShow();
}

void TfrmFavorites::FormShow()
{
    // Set before loading, so a direct call ahead of the first show is not followed by a second
    // load.
    m_loaded = true;
    editor->Load(m_favoritesFile);
    refreshTree();
    // The favorites show at once: the first folder that holds any is chosen (else the first).
    if (!ui->vrtlFavoriteCategory->currentItem()) {
        QTreeWidgetItem *first = nullptr;
        for (QTreeWidgetItemIterator it(ui->vrtlFavoriteCategory); *it && !first; ++it)
            if (const TFavoriteFolder *folder = folderOf(*it); folder && !folder->feeds.empty())
                first = *it;
        if (!first)
            first = ui->vrtlFavoriteCategory->topLevelItem(0);
        // Choosing the item fires currentItemChanged, and that is what fills the table. In an
        // empty tree topLevelItem(0) is null and nothing is chosen.
        if (first)
            ui->vrtlFavoriteCategory->setCurrentItem(first);
    }
    if (SourceTree)
        ui->trcmbxSources->FillCategories(*SourceTree, SelectedNode);
}

void TfrmFavorites::refreshTree()
{
    m_filling = true;
    // Has to be read before clear(), because clearing drops the current item and the handler then
    // sets m_shown to null.
    const TFavoriteFolder *current = m_shown;
    ui->vrtlFavoriteCategory->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    // A named std::function, since the lambda calls itself for the children.
    std::function<void(const TFavoriteFolder &, QTreeWidgetItem *)> add = [&](const TFavoriteFolder &folder,
                                                                              QTreeWidgetItem *parent) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ui->vrtlFavoriteCategory);
        item->setText(0, folder.Caption());
        item->setIcon(0, icon);
        item->setData(0, kFolderRole, QVariant::fromValue<void *>(const_cast<TFavoriteFolder *>(&folder)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        // Setting text and tick on an item already in the tree emits itemChanged, so this must run
        // while m_filling is true.
        item->setCheckState(0, folder.ticked ? Qt::Checked : Qt::Unchecked);
        for (const auto &child : folder.children)
            add(*child, item);
    };
    for (const auto &top : editor->Tops())
        add(*top, nullptr);
    ui->vrtlFavoriteCategory->expandAll();
    m_filling = false;
    // Runs after m_filling is off; choosing the item brings its favorites back into the table. A
    // folder no longer in the tree leaves nothing chosen.
    if (QTreeWidgetItem *item = current ? ItemOf(current) : nullptr)
        ui->vrtlFavoriteCategory->setCurrentItem(item);
}

void TfrmFavorites::ShowFolder(TFavoriteFolder *folder)
{
    m_shown = folder;
    rows->ShowFolder(folder);
}

void TfrmFavorites::TickFolder(TFavoriteFolder *folder, bool ticked)
{
    // The editor may change the ticks of other folders too, so afterwards the boxes of the whole
    // tree are set again from the folders.
    editor->TickFolder(folder, ticked);
    m_filling = true;
    for (QTreeWidgetItemIterator it(ui->vrtlFavoriteCategory); *it; ++it)
        if (const TFavoriteFolder *shown = folderOf(*it))
            (*it)->setCheckState(0, shown->ticked ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
    // Called directly because setCurrentItem emits nothing when the item is already current, and
    // the table would then miss the new ticks.
    ShowFolder(folder);
    if (QTreeWidgetItem *item = ItemOf(folder))
        ui->vrtlFavoriteCategory->setCurrentItem(item);
}

void TfrmFavorites::Add1Click()
{
    TFavoriteFolder *folder = editor->AddFolder(folderOf(ui->vrtlFavoriteCategory->currentItem()));
    refreshTree();
    if (QTreeWidgetItem *item = ItemOf(folder))
        ui->vrtlFavoriteCategory->setCurrentItem(item);
}

void TfrmFavorites::Delete1Click()
{
    std::vector<TFavoriteFolder *> folders;
    for (QTreeWidgetItem *item : ui->vrtlFavoriteCategory->selectedItems())
        if (TFavoriteFolder *folder = folderOf(item))
            folders.push_back(folder);
    // The table must let go of the folder before the editor deletes it.
    if (std::find(folders.begin(), folders.end(), m_shown) != folders.end())
        ShowFolder(nullptr);
    editor->DeleteFolders(folders);
    // From the deletion until refreshTree clears the tree, items still carry addresses of deleted
    // folders, so nothing may look folders up in between. With m_shown null, refreshTree does not
    // try to choose one again.
    m_shown = nullptr;
    refreshTree();
}

void TfrmFavorites::Button1Click()
{
    if (!ImportBrowser)
        return;
    try {
        if (std::unique_ptr<TFavoriteList> list = ImportBrowser(TImportFavorites::InternetExplorer))
            editor->ImportInternetExplorer(*list, ShortcutFolder);
    } catch (const Exception &error) {
        plat::ShowError(error.Message);
    }
    // Reached after an error as well, so the tree shows whatever the editor holds by then. A null
    // list from the import changes nothing.
    refreshTree();
}

void TfrmFavorites::btnImportFFClick()
{
    if (!ImportBrowser)
        return;
    try {
        if (std::unique_ptr<TFavoriteList> list = ImportBrowser(TImportFavorites::Firefox))
            editor->ImportFirefox(*list);
    } catch (const Exception &error) {
        plat::ShowError(error.Message);
    }
    refreshTree();
}

void TfrmFavorites::btnSubscribeClick()
{
    QStandardItem *chosen = ui->trcmbxSources->SelectedItem();
    TBlogTreeNode *node = TqxAdvTreeComboBox::NodeOf(chosen);
    // Without a chosen category that has a source, the target id is 0.
    const int32_t target = node && node->data.source ? node->data.source->categoryID : 0;
    editor->Subscribe(
        chosen ? TqxAdvTreeComboBox::CategoryPath(chosen) : QStringLiteral("Subscriptions\\"), target,
        ui->chkKeepFolders->isChecked() && OnNewCategory, OnNewCategory,
        [this](const QString &url, const QString &title, int32_t id) {
            if (OnAddLinkSource)
                OnAddLinkSource(url, title, id);
        },
        [this](const QString &text, int position, int total) {
            ui->lblProgress->setText(text);
            // At least 1, because a QProgressBar with both ends at 0 turns into a busy indicator.
            ui->pbProgress->setMaximum(std::max(total, 1));
            ui->pbProgress->setValue(position);
        });
}

void TfrmFavorites::SaveFavorites()
{
    // An error is shown but not passed on, so done() still closes the dialog after a failed save.
    try {
        editor->Save(m_favoritesFile);
    } catch (const Exception &error) {
        plat::ShowError(error.Message);
    }
}

// Ok, Cancel, Escape and the close box all end here; only Ok writes the file, and it does so
// before the dialog closes.
void TfrmFavorites::done(int result)
{
    if (result == QDialog::Accepted)
        SaveFavorites();
    QDialog::done(result);
}
