// Opening the store and filling the subscription tree from it.
#include "mainwindow/ui/Form1.h"

#include "core/qxPreferences.h"
#include "core/store/QuillboxStoreServices.h"
#include "core/store/ReadInRSSFromDB.h"
#include "core/store/clsSQLite.h"
#include "mainwindow/Prompter.h"
#include "mainwindow/ui/formBlogTree.h"

#include <QLabel>

void TForm1::LoadDatabase(bool force)
{
    if (!force && FUpdateRunning) {
        plat::ShowWarning(QStringLiteral("Download in progress, please wait."));
        return;
    }
    if (FStore && !force)
        return;
    if (FDatabasePath.isEmpty()) {
        plat::ShowWarning(QStringLiteral("You need to choose a database first."));
        return;
    }
    try {
        if (!FStore) {
            TqxSQLite::SetServices(TQuillboxStoreServices::FromPreferences(*FPreferences));
            FStore = std::make_unique<TqxSQLite>(FDatabasePath);
            FStore->OnError = [](const QString &message) { qWarning("Quillbox: store: %s", qUtf8Printable(message)); };
            // A store from an older template: the interest column and the indexes it lacks.
            FStore->UpgradeSchema();
            // Articles whose subscription is gone.
            FStore->PurgeOrphanItems();
        }
        ++FDatabaseLoads;
        frmBlogTree1->SetStore(FStore.get());
        // One reset of the view for the whole branch: the tree may hold thousands of nodes.
        frmBlogTree1->BeginUpdate();
        frmBlogTree1->SaveExpanded();
        frmBlogTree1->ClearSubscriptions();
        frmBlogTree1->Model()->ClearIcons();
        TReadInRSSFromDB reader;
        reader.tree = frmBlogTree1;
        reader.rootNode = frmBlogTree1->SubscriptionsNode();
        reader.store = FStore.get();
        reader.images = frmBlogTree1->Model();
        reader.ReadAll();
        frmBlogTree1->RestoreExpanded();
        frmBlogTree1->SetExpanded(frmBlogTree1->SubscriptionsNode(), true);
        frmBlogTree1->EndUpdate();
        FNewContent = false;
        ReloadCalendars();
    } catch (const std::exception &e) {
        frmBlogTree1->EndUpdate();
        qWarning("Quillbox: the database could not be loaded: %s", e.what());
    }
    databaseShown();
}
