#pragma once
// TMainDBThread: the base of the database worker threads (feed-update workers, the search thread,
// the OPML import thread, the progress and saving threads). A worker either makes its own store on
// the database file or is handed the main store, which it then uses only through the main thread
// or alone while it runs.
#include "platform/rtl/Thread.h"

class TMainDBThread : public TThread {
public:
    explicit TMainDBThread(bool CreateSuspended) : TThread(CreateSuspended) {}
};
