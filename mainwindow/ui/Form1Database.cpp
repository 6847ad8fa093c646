// Opening the store and filling the subscription tree from it.
#include "mainwindow/ui/Form1.h"

#include "core/qxPreferences.h"
#include "core/store/QuillboxStoreServices.h"
#include "core/store/ReadInRSSFromDB.h"
#include "core/store/clsSQLite.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1UpdateParts.h"
#include "mainwindow/ui/formBlogTree.h"
#include "mainwindow/ui/formCalendar.h"
#include "mainwindow/ui/formProgress.h"
#include "reader/ui/formBrowser.h"
#include "reader/ui/formRssItems.h"

#include <QLabel>

void TForm1::LoadDatabase(bool force)
{
    if (!force && FUpdateRunning) {
        plat::ShowWarning(QStringLiteral("Download in progress, please wait."));
        return;
    }
    if (FDatabasePath.isEmpty()) {
        plat::ShowWarning(QStringLiteral("You need to choose a database first."));
        return;
    }
    try {
        // Every load opens the store anew: the file may have been filled by another program
        // meanwhile (the set-up wizard writes the first subscriptions into it). An update's
        // threads work on the open store: while one runs (a forced load), it is kept.
        if (FStore && !FUpdateRunning)
            closeStore();
        if (!FStore) {
            TqxSQLite::SetServices(TQuillboxStoreServices::FromPreferences(*FPreferences));
            FStore = std::make_unique<TqxSQLite>(FDatabasePath);
            FStore->OnError = [](const QString &message) { qWarning("Quillbox: store: %s", qUtf8Printable(message)); };
            // A store from an older template: the interest column and the indexes it lacks.
            FStore->UpgradeSchema();
            // Articles whose subscription is gone.
            FStore->PurgeOrphanItems();
        }
        // A reload (not the first load) says that the program works until the list is shown.
        if (FDatabaseLoads > 0) {
            TfrmSmallProgress *wait = SmallProgress();
            wait->SetProgress(1, 0);
            wait->show();
            wait->SetText(QStringLiteral("Please wait while loading..."));
        }
        fillTree(nullptr);
        ReloadCalendars();
    } catch (const std::exception &e) {
        frmBlogTree1->EndUpdate();
        qWarning("Quillbox: the database could not be loaded: %s", e.what());
    }
    databaseShown();
    if (FUpdate && FUpdate->smallProgress) // the list was not shown (no store)
        FUpdate->smallProgress->hide();
}

void TForm1::closeStore()
{
    // The tree's subscription nodes and the views refer to the store's sources: they let go first.
    frmBlogTree1->BeginUpdate();
    frmBlogTree1->SaveExpanded(); // the folders open now are open again after the load
    frmBlogTree1->ClearSubscriptions();
    frmBlogTree1->EndUpdate();
    frmBlogTree1->SetStore(nullptr);
    if (frmItems1) {
        frmItems1->ClearItems();
        frmItems1->Store = nullptr;
    }
    if (mainBrowser)
        mainBrowser->SetStore(nullptr);
    FStore.reset();
    // Another file may stand at the same path before the next update: that update opens it anew.
    // (While an update runs, its run holds the connection.) Freed on the worker, after the run.
    if (FUpdate && !FUpdate->closing && !FUpdateRunning && !FReading && FUpdate->runStore) {
        std::shared_ptr<TqxSQLite> kept(FUpdate->runStore.release());
        offMainThread([kept = std::move(kept)]() mutable { kept.reset(); });
    }
}

void TForm1::fillTree(TqxSQLite *loaded, const std::map<int32_t, int> *unreadPerSource)
{
    ++FDatabaseLoads;
    frmBlogTree1->SetStore(FStore.get());
    // One reset of the view for the whole branch: the tree may hold thousands of nodes.
    frmBlogTree1->BeginUpdate();
    if (frmBlogTree1->SubscriptionsNode() && !frmBlogTree1->SubscriptionsNode()->children.empty())
        frmBlogTree1->SaveExpanded();
    // The nodes refer to the store's sources: they go before the sources are replaced.
    frmBlogTree1->ClearSubscriptions();
    frmBlogTree1->Model()->ClearIcons();
    TReadInRSSFromDB reader;
    if (loaded) {
        // Categories and sources read on another connection become the form's store's own.
        FStore->categories.Clear();
        for (TqxCategory *category = loaded->categories.First(); category; category = loaded->categories.First())
            FStore->categories.Add(loaded->categories.DeleteCurrent().release());
        FStore->sources.Clear();
        TqxSourceCollection &from = loaded->sources;
        for (TqxBaseSource *source = from.First(); source; source = from.Next())
            if (!FStore->sources.AddSource(source) && dynamic_cast<TqxSubscription *>(source))
                delete source; // the same id twice: the collection would not own it
        // Handed over: the lists are emptied without freeing what they held.
        from.sources.Clear();
        from.idIndex.Clear();
        reader.preloaded = true;
    }
    reader.tree = frmBlogTree1;
    reader.rootNode = frmBlogTree1->SubscriptionsNode();
    reader.store = FStore.get();
    reader.images = frmBlogTree1->Model();
    reader.ReadAll();
    frmBlogTree1->RestoreExpanded();
    frmBlogTree1->SetExpanded(frmBlogTree1->SubscriptionsNode(), true);
    frmBlogTree1->EndUpdate();
    FNewContent = false;
    // The unread counts of the whole store, not only of the article date range.
    CountUnreadInTree(unreadPerSource);
}

void TForm1::TStoreSnapshot::Load(const QString &databasePath)
{
    path = databasePath;
    try {
        store = std::make_unique<TqxSQLite>(databasePath);
        store->LoadCategories();
        store->LoadSources();
        unreadPerDay = store->GetUnreadCountsPerDay();
        try {
            unreadPerSource = store->GetUnreadCountsPerSource();
            unreadPerSourceRead = true;
        } catch (const std::exception &) {
            // read again in the window
        }
        loaded = true;
    } catch (const std::exception &e) {
        qWarning("Quillbox: the database could not be read back: %s", e.what());
        loaded = false;
    }
}

void TForm1::showStoreSnapshot(TStoreSnapshot &snapshot)
{
    if (snapshot.path != FDatabasePath)
        return; // another database was opened meanwhile, and shown then
    if (!snapshot.loaded || !FStore) {
        LoadDatabase(true);
        return;
    }
    try {
        fillTree(snapshot.store.get(), snapshot.unreadPerSourceRead ? &snapshot.unreadPerSource : nullptr);
    } catch (const std::exception &e) {
        frmBlogTree1->EndUpdate();
        qWarning("Quillbox: the database could not be loaded: %s", e.what());
    }
    if (frmCalendar) {
        FUnreadPerDay = std::move(snapshot.unreadPerDay);
        for (TfrmCalendar *calendar : FCalendars)
            calendar->calendar->unread = FUnreadPerDay.get();
    }
    for (TfrmCalendar *calendar : FCalendars)
        calendar->ShowRange();
    databaseShown(false);
}
