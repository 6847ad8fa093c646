#pragma once
// TImportOPMLThread: imports an OPML file of categories and feeds into the store in a worker
// thread. The creator sets the store (used by this thread alone while it runs) and the events,
// which are called in this thread: a handler that touches windows synchronises itself.
#include "core/store/MainDBThread.h"

#include <QString>
#include <functional>

class TCustomStorage;

class TImportOPMLThread : public TMainDBThread {
public:
    using TProgressEvent = std::function<void(TImportOPMLThread *sender, const QString &text, int position, int maximum)>;
    using TDoneEvent = std::function<void(TImportOPMLThread *sender)>;

    // Created suspended.
    explicit TImportOPMLThread(const QString &fileName);
    ~TImportOPMLThread() override;

    QString fileName;
    TCustomStorage *store = nullptr;
    TProgressEvent OnProgress;
    TDoneEvent OnDone;
    // What the import stored, for its closing report (read once it is done).
    int categoriesSaved = 0;
    int feedsSaved = 0;

protected:
    void Execute() override;
};
