#pragma once
// TProcessSmartFeeds: recomputes the articles of the read lists marked as changed, in the
// background, on a store object of its own on the main form's database file. It reports each read
// list to the main thread when the store begins it and when it is done, so that the tree can mark
// it as being processed and clear the mark again.
#include "platform/rtl/Thread.h"

#include <QString>
#include <functional>

class TqxSmartFeed;

class TProcessSmartFeeds : public TThread {
public:
    // Created suspended: the owner sets the events, then starts it.
    explicit TProcessSmartFeeds(const QString &databasePath);
    ~TProcessSmartFeeds() override;

    // Both run on the main thread while the thread waits; the read list is valid for the call.
    std::function<void(const TqxSmartFeed &readList)> OnReadListStarted;
    std::function<void(const TqxSmartFeed &readList)> OnReadListDone;

    // Whether the read lists were written back at the end (the store's answer).
    bool saved = false;

protected:
    void Execute() override;

private:
    const QString m_databasePath;
};
