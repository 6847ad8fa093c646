#pragma once
// TProgressThread: a database worker that reports progress texts to the main form's progress
// display (no source, kind 0), in the main thread.
#include "core/store/MainDBThread.h"
#include "feeds/FeedProgress.h"

class TProgressThread : public TMainDBThread {
public:
    explicit TProgressThread(bool CreateSuspended) : TMainDBThread(CreateSuspended) {}

    // The main form's progress display; set before the thread starts.
    TFeedProgressEvent OnFeedProgress;

protected:
    void ReportProgress(const QString &text, int maximum, int position);
};
