// The reader dialogs behind the tree's and the database's commands: subscription and mailbox
// properties, read lists, e-mail accounts, the OPML and text imports and the advanced filter.
// Each becomes the seam's default; a seam set before (tests, other windows) stays.
#include "mainwindow/ui/Form1.h"

#include "core/MarloFilter.h"
#include "core/model/qxFlags.h"
#include "core/qxSmartFeeds.h"
#include "core/store/clsSQLite.h"
#include "mainwindow/ui/formBlogTree.h"
#include "reader/ui/formAdvancedFilter.h"
#include "reader/ui/formEmailSetting.h"
#include "reader/ui/formEmailSource.h"
#include "reader/ui/formImport.h"
#include "reader/ui/formImportOPML.h"
#include "reader/ui/formProperties.h"
#include "reader/ui/formSmartFeed.h"

void TForm1::installTreeDialogs()
{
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
