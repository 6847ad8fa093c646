/*
 * Finds feeds by fetching favorite pages and searching their text for feed links. TCrawlQueue
 * supplies sorted addresses, CrawlForFeeds handles one address, and TFindRSSFeedsThread repeats
 * that crawl on a worker thread. The thread reaches its address and its handlers through
 * Synchronize, so the handler of OnFeedsFound can set the next address before the loop reads it
 * again.
 */
#include "reader/FeedDiscovery.h"

#include "core/Stringutils.h"
#include "core/qxOPML.h"
#include "feeds/qxFollowLinks.h"

#include <QElapsedTimer>
#include <QUrl>
#include <algorithm>

namespace {
bool isWebAddress(const QString &address)
{
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString hostOf(const QString &address) { return QUrl(address.trimmed()).host().toLower(); }

QStringList feedsOf(TqxFollowLinks &fetcher, TStringutils &strings, const QString &address,
                    const std::function<void(int)> &onDownload)
{
    const QString page = fetcher.GetPage(address, false);
    // Reported even for an empty page. The size is that of the text as UTF-8, rounded down: 1500
    // bytes count as 1.
    if (onDownload)
        onDownload(int(page.toUtf8().size() / 1024));
    if (page.isEmpty())
        return {};
    const TStringList feeds = strings.FindFeedLinks(page, TStringutils::ExtractDomain(address, true),
                                                    TStringutils::GetUrlFolder(address));
    QStringList result;
    for (const QString &feed : feeds)
        if (!feed.trimmed().isEmpty())
            result << feed.trimmed();
    return result;
}
} // namespace

bool IsPageUrl(const QString &address)
{
    if (!isWebAddress(address))
        return false;
    static const QStringList extensions{".html", ".htm", ".php", ".php3", ".asp", ".aspx", ".xml"};
    // Only the last dot after the last "/" counts: "news.v2.PHP" gives ".php" and passes,
    // "photo.jpg" does not, and "blog" passes for having no dot.
    const QString last = address.mid(address.lastIndexOf(u'/') + 1);
    const qsizetype dot = last.lastIndexOf(u'.');
    if (dot < 0)
        return true;
    return extensions.contains(last.mid(dot).toLower());
}

QStringList CrawlForFeeds(TqxFollowLinks &fetcher, TStringutils &strings, const QString &address, bool deeper,
                          const TCrawlBounds &bounds, const std::function<void(int)> &onDownload,
                          const std::function<bool()> &stop)
{
    if (!IsPageUrl(address))
        return {};
    QElapsedTimer clock;
    // Started before the first fetch, so the time for that page counts towards maxDeeperSeconds.
    clock.start();
    const QString page = fetcher.GetPage(address, false);
    if (onDownload)
        onDownload(int(page.toUtf8().size() / 1024));
    if (page.isEmpty())
        return {};
    const QString root = TStringutils::ExtractDomain(address, true);
    QStringList found;
    for (const QString &feed : strings.FindFeedLinks(page, root, TStringutils::GetUrlFolder(address)))
        if (!feed.trimmed().isEmpty())
            found << feed.trimmed();
    // Linked pages are tried only when the page itself has no feeds.
    if (!found.isEmpty() || !deeper)
        return found;

    const QString host = hostOf(address);
    int followed = 0;
    for (const QString &found_link : TStringutils::ExtractLinks(page, root)) {
        const QString link = found_link.trimmed();
        // Both limits are tested between fetches, so one already running may end past the time
        // limit. The cast keeps the product from overflowing an int.
        if (followed >= bounds.maxDeeperLinks || clock.elapsed() > qint64(bounds.maxDeeperSeconds) * 1000)
            break;
        if (stop && stop())
            break;
        if (!isWebAddress(link) || hostOf(link) != host || link == address)
            continue;
        ++followed;
        // feedsOf follows no links itself, which keeps the crawl to one level. Each result
        // replaces the last, so found is empty when no page has feeds.
        found = feedsOf(fetcher, strings, link, onDownload);
        if (!found.isEmpty())
            break;
    }
    return found;
}

bool TCrawlQueue::Load(TqxOPML &favorites, bool all)
{
    bool any = false;
    TStringList *opened = nullptr;
    try {
        opened = &favorites.Open();
    } catch (const std::exception &) {
        return false; // an unreadable favorites file has no favorites
    }
    TStringList &categories = *opened;
    for (int c = 0; c < categories.Count(); ++c) {
        const auto *category = categories.ObjectAs<TOPMLCategory>(c);
        for (int f = 0; f < category->feeds.Count(); ++f) {
            const TOPMLFeed *feed = category->Feed(f);
            if (!TStringutils::IsUrl(feed->url))
                continue;
            // Set before the crawled test, so true with an empty queue means that the addresses
            // were all crawled before.
            any = true;
            if (!all && feed->crawled != 0)
                continue;
            // Finds the sorted place and any duplicate in one search; an address in two categories
            // keeps the first.
            const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), feed->url,
                                             [](const Entry &e, const QString &a) { return e.address < a; });
            if (at != m_entries.end() && at->address == feed->url)
                continue;
            m_entries.insert(at, {feed->url, category->name});
        }
    }
    return any;
}

TFindRSSFeedsThread::TFindRSSFeedsThread(int number, const TCrawlBounds &bounds)
    : TThread(true), Number(number), m_bounds(bounds),
      m_fetcher(std::make_unique<TqxFollowLinks>(plat::DownloadLimits{bounds.maxPageBytes, bounds.pageTimeoutMs})),
      m_strings(std::make_unique<TStringutils>())
{
    Priority = TThreadPriority::tpLower;
}

// Execute uses the members, so the thread must end before they are destroyed. A thread that never
// started has nothing to wait for.
TFindRSSFeedsThread::~TFindRSSFeedsThread()
{
    Terminate();
    if (Started() && !Finished())
        WaitFor();
}

void TFindRSSFeedsThread::SetAddress(const QString &address, const QString &category)
{
    m_address = address;
    m_category = category;
}

QString TFindRSSFeedsThread::Address() const { return m_address; }
QString TFindRSSFeedsThread::Category() const { return m_category; }

// Unless the handler sets another address or terminates the thread, the next round crawls the same
// one again.
void TFindRSSFeedsThread::Execute()
{
    while (!Terminated()) {
        QString address;
        Synchronize([&] { address = m_address; });
        QStringList feeds;
        try {
            feeds = CrawlForFeeds(
                *m_fetcher, *m_strings, address, CrawlDeeper, m_bounds,
                [this](int kilobytes) {
                    Synchronize([&] {
                        if (OnDownload)
                            OnDownload(this, kilobytes);
                    });
                },
                [this] { return Terminated(); });
        } catch (...) {
            // a step that fails counts as a page without feeds
        }
        // Also reached after a failed crawl, with an empty list, so the handler can still move on.
        Synchronize([&] {
            if (OnFeedsFound)
                OnFeedsFound(this, feeds);
        });
    }
}
