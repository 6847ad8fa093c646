#pragma once
// TReadInRSS: the reader of one source. It reads a feed itself and hands web pages and mailboxes to
// the readers of those kinds (LinkSourceReader.h, EmailSourceReader.h; replaceable with
// SetLinkSourceReader, SetEmailSourceReader). Used by the workers of the update run (one reader
// each) and, in the main thread, by the command that updates one source.
#include "feeds/FeedProgress.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace plat {
class HttpClient;
}
class IUpdateAnalyser;
class TCustomStorage;
class TqxBaseSource;
class TqxBlogSource;
class TqxEmailSource;
class TqxLinkSource;
class TqxRSSItem;
struct TRDFItem;

class TReadInRSS {
public:
    // Every article read; the receiver takes it over.
    using TItemEvent = std::function<void(TReadInRSS *sender, std::unique_ptr<TqxRSSItem> item)>;
    using TProgressEvent = std::function<void(TReadInRSS *sender, int maximum, int workerNumber,
                                              const QString &address, const QString &title, int position)>;
    // Reads one web page or mailbox source (save as in ReadSource). Inside the update run the
    // source is the worker's own copy; a reader changes only count, dateupdated and
    // httpContentLength of it, which the run copies back to the collection's source.
    using TSourceReader = std::function<void(TReadInRSS &reader, TqxBaseSource &source, bool save)>;

    explicit TReadInRSS(int workerNumber = -1);
    ~TReadInRSS();
    TReadInRSS(const TReadInRSS &) = delete;
    TReadInRSS &operator=(const TReadInRSS &) = delete;

    void SetStore(TCustomStorage *store) { m_store = store; }
    void SetTextAnalyser(IUpdateAnalyser *analyser) { m_textAnalyser = analyser; }

    // Reads one source by its class: mailbox, feed or web page; other classes are passed over.
    // With save the reader saves the articles and the source through the store (the one-source
    // update in the main thread); the update run passes false.
    void ReadSource(TqxBaseSource *source, bool save);
    void ReadFeed(TqxBlogSource *source, bool save);
    void ReadLinkSource(TqxLinkSource *source, bool save);
    void ReadEmailSource(TqxEmailSource *source, bool save);
    // Fetches and parses the feed into articles; returns the source's new parseerror.
    int32_t LoadFeed(TqxBlogSource *source, bool analyse);
    std::unique_ptr<TqxRSSItem> MakeItem(const TRDFItem &record, int32_t sourceId, bool analyse);

    // --- For the readers of web pages and mailboxes ---
    TCustomStorage *Store() const { return m_store; }
    IUpdateAnalyser *TextAnalyser() const { return m_textAnalyser; }
    int WorkerNumber() const { return m_workerNumber; }
    // Hands the article to OnItem (or drops it when nobody listens).
    void HandOn(std::unique_ptr<TqxRSSItem> item);
    void Progress(int maximum, const QString &address, const QString &title, int position);
    // Saves the source through the store, in the main thread when called from a worker.
    void SaveSource(TqxBaseSource *source);
    // The reader's HTTP client: one per reader (one per worker), so that the HEAD and GET of a
    // feed and the next feeds of the same host go over one kept connection.
    plat::HttpClient &Http();

    // The readers of web pages and mailboxes, for every reader of the process: at first
    // TLinkSourceReader::ReadLinkSource and TEmailSourceReader::ReadEmailSource. Set others before
    // any update runs; kinds set to none are passed over.
    static void SetLinkSourceReader(TSourceReader reader);
    static void SetEmailSourceReader(TSourceReader reader);

    TItemEvent OnItem;
    TProgressEvent OnProgress;

private:
    TCustomStorage *m_store = nullptr;
    IUpdateAnalyser *m_textAnalyser = nullptr;
    int m_workerNumber;
    std::unique_ptr<plat::HttpClient> m_http;
};
