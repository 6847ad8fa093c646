/*
 * Runs one refresh of the read lists on a worker thread. Execute opens its own store, loads the
 * read lists and wraps them in adapters, which the store names when it begins and finishes each
 * one. The two handlers turn such an adapter back into its read list, switch the processing mark
 * and pass it to the owner's event on the main thread.
 */
#include "mainwindow/ProcessSmartFeeds.h"

#include "core/qxSmartFeeds.h"
#include "core/store/QuillboxStoreServices.h"
#include "core/store/clsSQLite.h"

#include <memory>

TProcessSmartFeeds::TProcessSmartFeeds(const QString &databasePath) : TThread(true), m_databasePath(databasePath) {}

TProcessSmartFeeds::~TProcessSmartFeeds()
{
    if (Started() && !FreeOnTerminate) {
        Terminate();
        WaitFor();
    }
}

void TProcessSmartFeeds::Execute()
{
    auto store = std::make_unique<TqxSQLite>(m_databasePath);
    TqxSmartFeeds feeds;
    feeds.Load();
    TSmartFeedReadLists readLists(feeds);
    // The store reports the adapter of a read list; the event hands on the read list itself.
    const auto feedOf = [&](IReadList *list) -> TqxSmartFeed * {
        // Adapter i belongs to read list i, so the index of the matching address also finds the
        // feed.
        for (int i = 0; i < readLists.ReadListCount(); ++i)
            if (&readLists.GetReadList(i) == list)
                return feeds.GetFeed(i);
        return nullptr;
    };
    const auto report = [this](TqxSmartFeed *feed, const std::function<void(const TqxSmartFeed &)> &event) {
        if (!feed)
            return;
        Synchronize([&] {
            if (event)
                event(*feed);
        });
    };
    store->OnReadListBegin = [&](TCustomStorage *, IReadList *list) {
        TqxSmartFeed *feed = feedOf(list);
        if (feed)
            feed->processing = true;
        report(feed, OnReadListStarted);
    };
    store->OnReadListDone = [&](TCustomStorage *, IReadList *list) {
        TqxSmartFeed *feed = feedOf(list);
        if (feed)
            feed->processing = false;
        report(feed, OnReadListDone);
    };
    saved = store->RefreshReadLists(readLists, 1, false);
    // The store is declared first and so destroyed last; without this it would still hold handlers
    // that refer to destroyed locals.
    store->OnReadListBegin = nullptr;
    store->OnReadListDone = nullptr;
}
