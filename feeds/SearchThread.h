#pragma once
// TSearchThread: runs the store's article search in a worker thread for the search dialog. It is
// handed the main form's store, which it uses alone while it runs; each article found reaches
// OnItemFound in this thread.
#include "core/store/MainDBThread.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"

#include <functional>
#include <memory>

class TCustomStorage;
class TqxRSSItem;

class TSearchThread : public TMainDBThread {
public:
    // The receiver takes the article over; index counts from 1.
    using TItemFoundEvent = std::function<void(TSearchThread *sender, int index, std::unique_ptr<TqxRSSItem> item)>;

    // Created suspended and free-on-terminate.
    explicit TSearchThread(TCustomStorage *store);

    TCustomStorage *store;
    TStringList words;
    bool searchTitles = true;
    bool searchDescriptions = true;
    TDateTime dateFrom = 0;
    TDateTime dateTo = 0;
    TItemFoundEvent OnItemFound;

protected:
    void Execute() override;
};
