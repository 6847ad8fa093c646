#include "mainwindow/ProcessNewFeeds.h"

#include "feeds/qxRDF.h"
#include "platform/net/HttpClient.h"

TqxProcessNewFeeds::TqxProcessNewFeeds(QStringList candidates, int tabIndex)
    : TThread(true), m_candidates(std::move(candidates)), m_tabIndex(tabIndex)
{
}

TqxProcessNewFeeds::~TqxProcessNewFeeds()
{
    if (Started() && !FreeOnTerminate) {
        Terminate();
        WaitFor();
    }
}

void TqxProcessNewFeeds::Execute()
{
    TProbedFeeds found;
    bool realFeed = false;
    for (const QString &address : m_candidates) {
        if (Terminated())
            break;
        TqxRDF document(address);
        // A request that fails (no answer, an error status) ends the probing; a page that is no
        // feed is kept as "other" and the probing goes on.
        if (!document.loaded && document.http().responseCode() != 200)
            break;
        std::shared_ptr<TChannelInfo> info = document.GetChannelInfo();
        if (!info)
            break;
        if (info->kind != fkOther)
            realFeed = true;
        found.push_back({address, std::move(info)});
    }
    if (!realFeed || Terminated())
        return;
    Synchronize([&] {
        if (OnFeedsFound)
            OnFeedsFound(this, std::move(found), m_tabIndex);
    });
}
