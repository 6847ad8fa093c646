#include "feeds/SearchThread.h"

#include "core/model/qxRSSItem.h"
#include "core/store/CustomStorage.h"

TSearchThread::TSearchThread(TCustomStorage *store) : TMainDBThread(true), store(store) { FreeOnTerminate = true; }

void TSearchThread::Execute()
{
    if (!store)
        return;
    // The store's found-article callback points at this thread only while it searches: the
    // thread frees itself afterwards.
    struct Restore {
        TCustomStorage *store;
        TCustomStorage::TItemEvent previous;
        ~Restore() { store->OnItem = std::move(previous); }
    } restore{store, store->OnItem};
    int index = 0;
    store->OnItem = [this, &index](TCustomStorage *, std::unique_ptr<TqxRSSItem> item) {
        ++index;
        if (OnItemFound)
            OnItemFound(this, index, std::move(item));
    };
    store->Search(words, searchTitles, searchDescriptions, dateFrom, dateTo);
}
