#pragma once
// Feed discovery over the user's favorites: the queue of favorite pages to crawl, the crawl of one
// page (and, when asked, of the pages it links to) for the feeds it announces, and the worker
// thread that crawls one address after another as the window hands them out.
//
// The crawl is bounded: only http/https pages, each fetch limited in size and time, and "one level
// deeper" follows at most MaxDeeperLinks links of the same host, one level only, within
// MaxDeeperSeconds for the favorite.
#include "platform/rtl/Thread.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TqxOPML;
class TqxFollowLinks;
class TStringutils;

struct TCrawlBounds {
    int maxDeeperLinks = 20;
    int maxDeeperSeconds = 60;
    qint64 maxPageBytes = 2LL * 1024 * 1024;
    int pageTimeoutMs = 20000;
};

// The text after the last "/" is a page when it holds no "." or ends in .html, .htm, .php, .php3,
// .asp, .aspx or .xml (any case); only http and https addresses are crawled at all.
bool IsPageUrl(const QString &address);

// Fetches the page and answers the feeds it announces (addresses completed against the site and
// the page's folder); with deeper and none found, the linked pages of the same host in page order
// until one announces feeds. onDownload gets each fetched page's size in whole kilobytes; stop is
// asked between fetches.
QStringList CrawlForFeeds(TqxFollowLinks &fetcher, TStringutils &strings, const QString &address, bool deeper,
                          const TCrawlBounds &bounds, const std::function<void(int kilobytes)> &onDownload,
                          const std::function<bool()> &stop);

// The favorites to crawl: sorted, without duplicates, each with its category name.
class TCrawlQueue {
public:
    struct Entry {
        QString address;
        QString category;
    };
    // Reads the favorites file's categories: every favorite whose address is an address is queued
    // when all is set or it was never crawled; answers whether any address was an address at all.
    // A missing file gives none. The queue only grows.
    bool Load(TqxOPML &favorites, bool all);
    int Count() const { return int(m_entries.size()); }
    const Entry &At(int index) const { return m_entries.at(index); }

private:
    std::vector<Entry> m_entries; // sorted by address
};

class TFindRSSFeedsThread : public TThread {
public:
    // Called on the main thread after each address: the feeds found (possibly none). The handler
    // gives the thread its next address (SetAddress) or terminates it.
    using TFeedsFoundEvent = std::function<void(TFindRSSFeedsThread *sender, const QStringList &feeds)>;
    // Called on the main thread for each page fetched.
    using TDownloadEvent = std::function<void(TFindRSSFeedsThread *sender, int kilobytes)>;

    TFindRSSFeedsThread(int number, const TCrawlBounds &bounds = TCrawlBounds()); // created suspended
    ~TFindRSSFeedsThread() override;

    const int Number;
    bool CrawlDeeper = false;
    // The address to crawl next and its favorite's category; set before Start and from OnFeedsFound.
    void SetAddress(const QString &address, const QString &category);
    QString Address() const;
    QString Category() const;
    TFeedsFoundEvent OnFeedsFound;
    TDownloadEvent OnDownload;

protected:
    void Execute() override;

private:
    TCrawlBounds m_bounds;
    std::unique_ptr<TqxFollowLinks> m_fetcher;
    std::unique_ptr<TStringutils> m_strings;
    QString m_address; // touched only while the main thread waits in Synchronize, or before Start
    QString m_category;
};
