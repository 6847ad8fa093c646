#pragma once
// TqxProcessNewFeeds: checks in the background which of the links a page offers are feeds. It
// loads each candidate address as a feed document, keeps its channel information, and, when at
// least one of them really is a feed (RSS, RDF, Atom or OPML), hands the list to the main thread
// with the index of the browser tab the links belong to.
#include "platform/rtl/Thread.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct TChannelInfo;

// One probed address and what its document says of itself.
struct TProbedFeed {
    QString address;
    std::shared_ptr<TChannelInfo> info;
};
using TProbedFeeds = std::vector<TProbedFeed>;

class TqxProcessNewFeeds : public TThread {
public:
    // Created suspended: the owner sets the events and FreeOnTerminate, then starts it.
    TqxProcessNewFeeds(QStringList candidates, int tabIndex);
    ~TqxProcessNewFeeds() override;

    // Main thread, only when a real feed was found; the receiver takes the list.
    std::function<void(TqxProcessNewFeeds *sender, TProbedFeeds found, int tabIndex)> OnFeedsFound;

    int TabIndex() const { return m_tabIndex; }

protected:
    void Execute() override;

private:
    const QStringList m_candidates;
    const int m_tabIndex;
};
