/*
 * Passes a worker's progress text to the OnFeedProgress handler in the main thread, if one is set.
 */
#include "feeds/ProgressThread.h"

void TProgressThread::ReportProgress(const QString &text, int maximum, int position)
{
    if (!OnFeedProgress)
        return;
    Synchronize([&] {
        TFeedProgressInfo info;
        info.kind = 0;
        info.detailText = text;
        OnFeedProgress(maximum, position, info);
    });
}
