/*
 * Asks for a feed address and a category, and closes with Ok only once both are settled. The combo
 * and the tree show one model whose items carry pointers to main-tree nodes; new nodes and
 * category ids come from the caller through the callbacks. Ok runs CheckCategory first, then
 * checks the address, either at once or on a worker, and both ways end in checkDone, which accepts
 * or keeps the dialog open. m_checking and m_keepOpen decide in done() whether a close goes
 * through, and m_naming keeps text set by code from being taken for a user's edit.
 */
#include "reader/ui/formAddRssLink.h"

#include "core/tree/BlogTree.h"
#include "platform/ui/Prompter.h"
#include "reader/AddSubscriptionRules.h"
#include "reader/BackgroundFetch.h"
#include "core/Stringutils.h"
#include "reader/ui/qxAdvTreeComboBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
constexpr int kCollapsedHeight = 150;
constexpr int kExpandedHeight = 300;
} // namespace

TfrmAddRSSLink::TfrmAddRSSLink(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAddRSSLink"));
    setWindowTitle(QStringLiteral("Add Subscription"));
    edtUrl = new QLineEdit(this);
    edtUrl->setObjectName(QStringLiteral("edtUrl"));
    trcmbxSources = new TqxAdvTreeComboBox(this);
    trcmbxSources->setObjectName(QStringLiteral("trcmbxSources"));
    spbShowMore = new QToolButton(this);
    spbShowMore->setObjectName(QStringLiteral("spbShowMore"));
    spbShowMore->setText(QStringLiteral(">"));
    tvCategories = new QTreeView(this);
    tvCategories->setObjectName(QStringLiteral("tvCategories"));
    tvCategories->setHeaderHidden(true);
    tvCategories->setModel(trcmbxSources->Model()); // one set of entries for both
    tvCategories->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    tvCategories->hide();
    chkValidate = new QCheckBox(QStringLiteral("Validate"), this);
    chkValidate->setObjectName(QStringLiteral("chkValidate"));
    chkValidate->setChecked(true);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    pmnCategory = new QMenu(this);
    pmnCategory->setObjectName(QStringLiteral("pmnCategory"));
    QAction *newCategory = pmnCategory->addAction(QStringLiteral("New category"));
    QAction *rename = pmnCategory->addAction(QStringLiteral("Rename"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Url"), this), 0, 0);
    grid->addWidget(edtUrl, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Category"), this), 1, 0);
    grid->addWidget(trcmbxSources, 1, 1);
    grid->addWidget(spbShowMore, 1, 2);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkValidate);
    buttons->addWidget(lblStatus, 1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(tvCategories, 1);
    layout->addStretch(0);
    layout->addLayout(buttons);
    setFixedSize(420, kCollapsedHeight);

    tvCategories->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvCategories, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = tvCategories->indexAt(at); // a right click selects
        if (index.isValid()) {
            tvCategories->setCurrentIndex(index);
            trcmbxSources->SelectItem(trcmbxSources->Model()->itemFromIndex(index));
        }
        // For a scroll area the signal gives the point in viewport coordinates, so it is mapped
        // through the viewport. A click beside the entries still opens the menu, with the
        // selection left as it was.
        pmnCategory->popup(tvCategories->viewport()->mapToGlobal(at));
    });
    connect(newCategory, &QAction::triggered, this, &TfrmAddRSSLink::Newcategory1Click);
    connect(rename, &QAction::triggered, this, &TfrmAddRSSLink::Rename1Click);
    connect(trcmbxSources, &TqxAdvTreeComboBox::itemChosen, this, &TfrmAddRSSLink::SelectCategory);
    // itemChanged fires for setText from code as well as for edits in the tree; the slot relies on
    // m_naming to tell them apart.
    connect(trcmbxSources->Model(), &QStandardItemModel::itemChanged, this, &TfrmAddRSSLink::tvCategoriesEdited);
    connect(spbShowMore, &QToolButton::clicked, this, &TfrmAddRSSLink::spbShowMoreClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmAddRSSLink::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmAddRSSLink::reject);
}

TfrmAddRSSLink::~TfrmAddRSSLink()
{
    m_check.reset(); // aborts a running validation before the controls go
}

void TfrmAddRSSLink::SetUrl(const QString &address) { edtUrl->setText(address); }
QString TfrmAddRSSLink::GetUrl() const { return edtUrl->text(); }

TBlogTreeNode *TfrmAddRSSLink::nodeOf(const QStandardItem *item) const { return TqxAdvTreeComboBox::NodeOf(item); }

QStandardItem *TfrmAddRSSLink::EntryOf(TBlogTreeNode *node) const { return trcmbxSources->EntryOf(node); }

void TfrmAddRSSLink::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The model is filled on the first show, or earlier by a direct FillCategories call, so
    // SourceTree and SelectedNode must be set by then. Later shows keep the entries.
    if (!m_filled)
        FillCategories();
}

void TfrmAddRSSLink::FillCategories()
{
    m_filled = true;
    if (!SourceTree) {
        trcmbxSources->Model()->clear();
        return;
    }
    trcmbxSources->FillCategories(*SourceTree, SelectedNode);
    tvCategories->expandAll();
}

// Takes over an entry chosen in the combo, or the parent-to-be in Newcategory1Click. A node
// without a source is a category not yet named: it leaves m_chosenNode at the earlier choice,
// which nameCategory then uses as the parent. A null item changes neither the id nor the node.
void TfrmAddRSSLink::SelectCategory(QStandardItem *item)
{
    TBlogTreeNode *node = nodeOf(item);
    if (node && node->data.source) {
        m_categoryId = node->data.source->categoryID;
        if (OnSelectNode)
            OnSelectNode(node);
        m_chosenNode = node;
    }
    // A new category not yet named is named in the combo's own text.
    trcmbxSources->setEditable(node && !node->data.source);
    if (item)
        tvCategories->setCurrentIndex(item->index());
}

void TfrmAddRSSLink::Newcategory1Click()
{
    QStandardItem *selected = trcmbxSources->SelectedItem();
    // Brings m_chosenNode up to date with the combo before it is passed on as the parent; with
    // nothing chosen so far it is null and the category goes to the top.
    SelectCategory(selected);
    TBlogTreeNode *node = nullptr;
    if (OnNewCategoryNode)
        OnNewCategoryNode(m_chosenNode, node);
    // The callback is unset or made no node, so there is nothing to show an entry for.
    if (!node)
        return;
    if (OnSelectNode)
        OnSelectNode(node);
    // The node gets no source here. That lack marks it as unnamed until nameCategory supplies the
    // source and the id.
    node->data.kind = nkCategory;
    auto *item = new QStandardItem(QStringLiteral("New category"));
    item->setData(QVariant::fromValue<void *>(node), TqxAdvTreeComboBox::NodeRole);
    {
        const QSignalBlocker block(trcmbxSources->Model());
        if (selected)
            selected->insertRow(0, item);
        else
            trcmbxSources->Model()->appendRow(item);
    }
    tvCategories->expandAll();
    // The row was inserted while the model's signals were blocked, so the tree was not told of it;
    // the reset makes it read the model afresh.
    tvCategories->reset();
    trcmbxSources->SelectItem(item);
}

// Only opens the inline editor. The typed name comes back through the model's itemChanged into
// tvCategoriesEdited.
void TfrmAddRSSLink::Rename1Click()
{
    const QModelIndex index = tvCategories->currentIndex();
    if (index.isValid())
        tvCategories->edit(index);
}

// Stores the name and, for a category without an id, has the caller make one. With a chosen node
// at Level() 1 and categoryID 12, naming an entry "News" calls OnAddCategory("News", 1, 12, id);
// with no chosen node, depth and parent are both 0.
void TfrmAddRSSLink::nameCategory(QStandardItem *item, const QString &name)
{
    TBlogTreeNode *node = nodeOf(item);
    if (!node)
        return;
    if (!node->data.source) {
        // ownedSource holds the lifetime and source is the plain pointer the rest of the code
        // reads, so the two are set together.
        node->data.ownedSource = std::make_unique<TqxSubscription>();
        node->data.source = node->data.ownedSource.get();
    }
    node->data.source->title = name;
    node->data.source->categoryname = name;
    // An id of 0 means the category is not made yet. A rename finds an id and skips this, so it
    // changes the names but neither the id nor the parent.
    if (node->data.source->categoryID == 0) {
        int32_t id = 0;
        const int depth = m_chosenNode ? m_chosenNode->Level() : 0;
        const int32_t parentId = m_chosenNode && m_chosenNode->data.source ? m_chosenNode->data.source->categoryID : 0;
        if (OnAddCategory)
            OnAddCategory(name, depth, parentId, id);
        node->data.source->categoryID = id;
        node->data.parentCategoryId = parentId;
    }
    // The entry being named is the chosen one: the subscription goes into it, not its parent.
    if (item == trcmbxSources->SelectedItem()) {
        m_categoryId = node->data.source->categoryID;
        m_chosenNode = node;
    }
    if (SourceTree)
        SourceTree->Changed(node);
}

// Handles a name typed into the tree. SelectItem and other calls made while naming can change
// items again, so m_naming stays set until the end and nested calls return at once.
void TfrmAddRSSLink::tvCategoriesEdited(QStandardItem *item)
{
    if (m_naming || !item)
        return;
    m_naming = true;
    const QString name = item->text();
    nameCategory(item, name);
    trcmbxSources->setEditable(false);
    if (item == trcmbxSources->SelectedItem())
        trcmbxSources->SelectItem(item); // show the new name
    m_naming = false;
}

void TfrmAddRSSLink::spbShowMoreClick()
{
    m_expanded = !m_expanded;
    tvCategories->setVisible(m_expanded);
    spbShowMore->setText(m_expanded ? QStringLiteral("<") : QStringLiteral(">"));
    // The size is fixed, so showing the tree needs a new height: 150 becomes 300 and back, with
    // the width kept.
    setFixedSize(width(), m_expanded ? kExpandedHeight : kCollapsedHeight);
}

// Returns true when a category is selected, naming it first if needed. With none selected the
// first Ok adds an unnamed entry, asks for a name and returns false; the second Ok finds that
// entry without a source and names it from the combo's text.
bool TfrmAddRSSLink::CheckCategory()
{
    QStandardItem *selected = trcmbxSources->SelectedItem();
    if (!selected) {
        // No category yet: one is offered where the user stands, to be named in the Category box.
        if (!m_expanded)
            spbShowMoreClick();
        Newcategory1Click();
        const bool offered = trcmbxSources->SelectedItem() != nullptr;
        plat::ShowMessage(offered ? QStringLiteral("Please create a category: type a name for the new category in the "
                                                   "Category box, then press Ok.")
                                  : QStringLiteral("Please create a category"));
        if (offered && trcmbxSources->isEditable()) {
            trcmbxSources->setFocus();
            trcmbxSources->setEditText(QString());
        }
        return false;
    }
    TBlogTreeNode *node = nodeOf(selected);
    if (node && !node->data.source) {
        // A blank combo text falls back to the entry's own text, so pressing Ok without typing
        // gives "New category".
        const QString name = trcmbxSources->currentText().trimmed().isEmpty() ? selected->text()
                                                                               : trcmbxSources->currentText();
        // setText raises itemChanged; without the flag tvCategoriesEdited would name the same
        // entry a second time.
        m_naming = true;
        selected->setText(name);
        nameCategory(selected, name);
        m_naming = false;
        trcmbxSources->setEditable(false);
    }
    return true;
}

void TfrmAddRSSLink::btnOkClick()
{
    if (m_checking)
        return;
    // Clears what an earlier failed attempt left behind, since a stale m_keepOpen would make
    // done() refuse the close.
    m_keepOpen = false;
    FeedFormat = sfNotValidated;
    // The category comes before the address, so one named here stays made even if the address then
    // fails, and the next Ok finds it ready.
    if (!CheckCategory()) {
        m_keepOpen = true;
        return;
    }
    const QString address = edtUrl->text().trimmed();
    // With validation off, or text that is not a URL, no client is passed and the answer is
    // handled at once.
    if (!chkValidate->isChecked() || !TStringutils::IsUrl(address)) {
        checkDone(CheckFeedAddress(address, chkValidate->isChecked()));
        return;
    }
    setChecking(true);
    m_check = std::make_unique<TBackgroundFetch>(1);
    // The outer function runs on the worker and uses just its copy of the address and the given
    // client. Everything that touches widgets sits in the returned function.
    m_check->Run([this, address](plat::HttpClient &http) -> TBackgroundFetch::Result {
        auto check = std::make_shared<TFeedAddressCheck>(CheckFeedAddress(address, true, &http));
        return [this, check] { checkDone(*check); };
    });
}

// Locks the inputs while a check runs, so address and category stay as they were when Ok was
// pressed. Cancel is left enabled because it is the way to abort.
void TfrmAddRSSLink::setChecking(bool on)
{
    m_checking = on;
    lblStatus->setText(on ? QStringLiteral("Checking the address...") : QString());
    edtUrl->setEnabled(!on);
    trcmbxSources->setEnabled(!on);
    spbShowMore->setEnabled(!on);
    tvCategories->setEnabled(!on);
    chkValidate->setEnabled(!on);
    btnOk->setEnabled(!on);
}

void TfrmAddRSSLink::checkDone(const TFeedAddressCheck &check)
{
    // This has to come before accept(), because done() refuses an Accepted result while m_checking
    // is set.
    setChecking(false);
    m_title = check.title;
    FeedFormat = check.feedFormat;
    if (!check.ok) {
        plat::AskQuestion(check.message, plat::pbOk | plat::pbCancel, plat::pbOk, QString(), plat::PromptKind::Warning);
        m_keepOpen = true;
        edtUrl->setFocus();
        return;
    }
    m_keepOpen = false;
    accept();
}

void TfrmAddRSSLink::reject()
{
    // Cancel, Escape and the close box: a running validation is aborted, and nothing keeps the
    // dialog open.
    m_check.reset();
    setChecking(false);
    // QDialog::reject goes through the virtual done(), which would return without closing if
    // m_keepOpen were still set.
    m_keepOpen = false;
    QDialog::reject();
}

void TfrmAddRSSLink::done(int result)
{
    // Both accept and reject end up here. During a check an Accepted result is held back while a
    // rejection passes.
    if (m_keepOpen || (m_checking && result == QDialog::Accepted))
        return;
    QDialog::done(result);
}
