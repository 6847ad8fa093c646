// The reader dialogs behind the tree's and the database's commands: adding a subscription, feeds
// found in the favorites, subscription and mailbox properties, read lists, e-mail accounts, the
// OPML and text imports and the advanced filter.
// Each becomes the seam's default; a seam set before (tests, other windows) stays.
#include "mainwindow/ui/Form1.h"

#include "core/MarloFilter.h"
#include "core/model/qxFlags.h"
#include "core/qxSmartFeeds.h"
#include "core/store/clsSQLite.h"
#include "mainwindow/DatabaseCommands.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/browser/BrowserCommands.h"
#include "mainwindow/ui/formBlogTree.h"
#include "reader/SubscriptionFromBrowser.h"
#include "reader/ui/formAddRssLink.h"
#include "reader/ui/formAdvancedFilter.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formEmailSetting.h"
#include "reader/ui/formEmailSource.h"
#include "reader/ui/formFindRSS.h"
#include "reader/ui/formImport.h"
#include "reader/ui/formImportOPML.h"
#include "reader/ui/formProperties.h"
#include "reader/ui/formSmartFeed.h"

#include <QTimer>

#include <vector>

void TForm1::installTreeDialogs()
{
    if (!treeSeams.AddSubscription)
        treeSeams.AddSubscription = [this](const QString &address, const QString &title) {
            AddSubscription(address, title);
        };
    if (!treeSeams.FindFeeds)
        treeSeams.FindFeeds = [this] { ShowFindRSS(); };
    if (!treeSeams.EditFeedProperties)
        treeSeams.EditFeedProperties = [this](TBlogTreeNode *node) {
            auto *feed = dynamic_cast<TqxBlogSource *>(node->data.source);
            if (!feed)
                return false;
            TfrmProperties dialog(this);
            dialog.DataFolder = GetDataFolder();
            dialog.SetSubscription(feed);
            return dialog.exec() == QDialog::Accepted;
        };
    if (!treeSeams.EditEmailSource)
        treeSeams.EditEmailSource = [this](TqxEmailSource &source, bool &changed) {
            TfrmEmailSource dialog(this);
            dialog.SetSource(&source);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            changed = dialog.GetChanged();
            return true;
        };
    if (!treeSeams.EditReadList)
        treeSeams.EditReadList = [this](TqxSmartFeedSource *current) -> std::unique_ptr<TqxSmartFeedSource> {
            TfrmSmartFeed dialog(this);
            dialog.SetSmartFeed(current);
            if (dialog.exec() != QDialog::Accepted)
                return nullptr;
            if (!current)
                return dialog.TakeNewSmartFeed();
            // The tree replaces the read list of that name with a copy of the edited one.
            TqxSmartFeedSource *edited = dialog.GetSmartFeed();
            auto copy = TqxSmartFeedSource::CreateForFeed(std::make_unique<TqxSmartFeed>(*edited->smartfeed));
            copy->ID = edited->ID;
            copy->title = edited->title;
            return copy;
        };
    if (!treeSeams.EmailAccounts)
        treeSeams.EmailAccounts = [this] {
            TfrmEmailSetting dialog(this);
            dialog.exec();
        };
    if (!treeSeams.ImportOpmlDialog)
        treeSeams.ImportOpmlDialog = [this](const QString &fileName) {
            TfrmImportOPML dialog(this);
            dialog.FileName = fileName;
            dialog.Store = FStore.get();
            dialog.exec();
        };
    if (!treeSeams.ImportText)
        treeSeams.ImportText = [this] {
            TfrmImport dialog(this);
            dialog.SetCategories(*frmBlogTree1->GetCategoryList());
            dialog.Store = FStore.get();
            dialog.exec();
            LoadDatabase(true);
        };
    if (!treeSeams.AdvancedFilter)
        treeSeams.AdvancedFilter = [this](TMarloFilter *filter, const TqxFlags *flags) {
            TfrmAdvancedFilter dialog(this);
            if (flags)
                dialog.LoadFlags(*flags);
            else if (FStore)
                if (std::unique_ptr<TqxFlags> stored = FStore->LoadFlags())
                    dialog.LoadFlags(*stored);
            dialog.SetFilter(filter);
            dialog.Settings = FPreferences.get();
            if (dialog.exec() != QDialog::Accepted)
                return false;
            dialog.GetFilter();
            return true;
        };
}

TBlogTreeNode *TForm1::AddSubscription(const QString &address, const QString &title)
{
    // A start-up address comes before the delayed first load: the store is loaded now.
    if (!FStore && tmrDelayInitialRefresh && tmrDelayInitialRefresh->isActive())
        tmrDelayInitialRefreshTimer();
    if (FWizardRunning) {
        plat::ShowWarning(QStringLiteral("Please finish the wizard before you add subscriptions"));
        return nullptr;
    }
    if (!FStore)
        return nullptr;
    // A feed or page chosen in the tree stands for its category.
    TBlogTreeNode *chosen = frmBlogTree1->GetChosenNode();
    if (chosen && chosen->data.kind != nkCategory && chosen->parent && chosen->parent->data.kind == nkCategory)
        chosen = chosen->parent;
    if (!chosen || chosen->data.kind != nkCategory) {
        // Else the first category of the tree.
        chosen = nullptr;
        for (const auto &child : frmBlogTree1->SubscriptionsNode()->children)
            if (child->data.kind == nkCategory) {
                chosen = child.get();
                break;
            }
    }
    TfrmAddRSSLink dialog(mainBrowser ? static_cast<QWidget *>(mainBrowser) : this);
    dialog.SetTitle(title);
    dialog.SetUrl(address);
    dialog.SourceTree = frmBlogTree1;
    dialog.SelectedNode = chosen;
    dialog.OnAddCategory = [this](const QString &name, int depth, int32_t parentId, int32_t &newId) {
        frmBlogTree1->AddCategory(name, newId, depth, parentId);
    };
    // The new folder has no source until it is named; naming it makes the category.
    std::vector<TBlogTreeNode *> folders;
    dialog.OnNewCategoryNode = [this, &folders](TBlogTreeNode *parent, TBlogTreeNode *&node) {
        node = frmBlogTree1->InsertNode(parent ? parent : frmBlogTree1->SubscriptionsNode(), 0, nkCategory, nullptr);
        frmBlogTree1->SetExpanded(node->parent, true);
        folders.push_back(node);
    };
    dialog.OnSelectNode = [this](TBlogTreeNode *node) { frmBlogTree1->SetFocusedNode(node); };
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Folders made and never named stand for no category: they go (newest first: a folder made
    // inside another goes before it).
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        if (!(*it)->data.source && (*it)->children.empty())
            frmBlogTree1->RemoveNode(*it);
    if (!accepted)
        return nullptr;

    uint8_t kind = 0;
    TqxBaseSource *source = AddSubscriptionSource(*FStore, dialog.FeedFormat, dialog.GetUrl().trimmed(),
                                                  dialog.GetTitle(), dialog.GetCategoryId(), kind);
    if (!source)
        return nullptr;
    if (BrowserCommands)
        BrowserCommands->ClearRememberedFeedAddress();
    // Subscribed already: the node it has stands for it.
    TBlogTreeNode *node = frmBlogTree1->FindSourceNode(source->ID);
    if (!node) {
        TBlogTreeNode *category = frmBlogTree1->FindCategoryNode(dialog.GetCategoryId());
        // The store's collection owns the source; the node only refers to it.
        node = frmBlogTree1->InsertNode(category, -1, kind, nullptr);
        node->data.source = source;
        node->data.iconIndex = -1;
        frmBlogTree1->SetExpanded(category, true);
    }
    frmBlogTree1->SetFocusedNode(node);
    if (kind != nkFeed)
        return node;
    // A new feed shows "Updating..." until it has been read once, from the event loop, so
    // that the tree shows the node first.
    node->data.ready = false;
    frmBlogTree1->Changed(node);
    const int32_t sourceId = source->ID;
    QTimer::singleShot(0, this, [this, sourceId] {
        TBlogTreeNode *added = frmBlogTree1->FindSourceNode(sourceId);
        if (!added)
            return;
        if (treeSeams.UpdateOne)
            treeSeams.UpdateOne(added);
        if ((added = frmBlogTree1->FindSourceNode(sourceId))) {
            added->data.ready = true;
            frmBlogTree1->Changed(added);
        }
        CountUnreadInTree();
    });
    return node;
}

TfrmFindRSS *TForm1::FindRSSWindow() const
{
    return FFindRSS.data();
}

void TForm1::ShowFindRSS()
{
    try {
        if (!FFindRSS) {
            auto *window = new TfrmFindRSS(this, GetDataFolder() + QStringLiteral("favorites.xml"));
            window->SourceTree = frmBlogTree1;
            window->SelectedNode = frmBlogTree1->GetChosenNode();
            window->OnSubscribe = [this](const QString &address, const TChannelInfo *channel, bool &ok,
                                         int32_t categoryId) {
                std::unique_ptr<TqxBlogSource> feed;
                ok = FStore && ::SubscribeChannel(*FStore, address, channel, categoryId, &feed);
                // The new subscription shows in the tree at once.
                if (ok && feed && !frmBlogTree1->FindSourceNode(feed->ID))
                    frmBlogTree1->FeedAdded(frmBlogTree1->FindCategoryNode(categoryId), std::move(feed));
            };
            window->OnCategoryPath = [this](const QString &path, int32_t &categoryId) {
                FavoriteCategoryNeeded(path, categoryId);
            };
            window->OnManageFavorites = [this] { return treeSeams.ManageFavorites && treeSeams.ManageFavorites(); };
            window->OnSelectNode = [this](TBlogTreeNode *node) { frmBlogTree1->SetFocusedNode(node); };
            FFindRSS = window;
            window->Initialize();
        }
        if (!FFindRSS->GetHasFavorites()) {
            delete FFindRSS.data();
            return;
        }
        FFindRSS->show();
        FFindRSS->raise();
        FFindRSS->activateWindow();
    } catch (const std::exception &e) {
        qWarning("Quillbox: the feed finder could not be opened: %s", e.what());
        FFindRSS = nullptr;
    }
}
