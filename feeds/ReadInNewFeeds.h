#pragma once
// The feed update run: reads every subscription of the store once in worker threads (six in the
// program), collects the new articles of all sources in one thread-safe list keyed by article id,
// and reports each step to the main form.
//
// Threads: the run lives in the main thread. Its workers reach the source collection, the list of
// new articles and the main form only through calls that run in the main thread. A worker reads a
// copy of its source, made in the main thread when the source's batch is taken; what the reading
// changed is copied back into the collection's source when the worker reports, so the main thread
// never sees a source change under its feet. The articles of a source are handed over once, with
// that report. A report is queued, not waited for: the worker goes on with the next source of its
// batch at once. When it takes the last source of its batch it asks for the next batch, also
// without waiting, so it waits for the main thread only when that batch has not come yet or when
// it takes a source of another worker's batch (a worker's calls run in order, and its end after
// its last report).
//
// Batches: a worker takes ten sources at a time from the collection's cursor. A worker that finds
// its batch empty and the cursor at the end takes a source another worker's batch still holds
// (one that worker has not started), so one slow feed holds up no other feed of its batch while
// workers sit idle. When every source of a batch has been read (or the run ends), OnSourcesRead
// gets the batch's sources that have something to save, so that the main form can save them in
// one transaction.
//
// Ownership: the run owns the articles it collected (duplicates are freed at once); they live
// until the run is destroyed, so the saving thread may use them after OnDone. Their long texts
// are held packed (TqxRSSItem::PackTexts): a reader of them unpacks first.
#include "core/store/MainDBThread.h"
#include "feeds/FeedProgress.h"
#include "feeds/UpdateAnalysis.h"

#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TCustomStorage;
class TReadInNewFeeds;
class TReadInRSS;
class TDictionaryWords;
class TStringList;
class TThreadSafeStringList;
class TqxBaseSource;
class TqxRSSItem;
class TqxSourceCollection;
struct TSourceBatch;

class TReadInNewFeedsThread : public TMainDBThread {
public:
    TReadInNewFeedsThread(TReadInNewFeeds *run, int workerNumber, int sourceCount, TCustomStorage *store);
    ~TReadInNewFeedsThread() override;

    int WorkerNumber() const { return m_workerNumber; }
    // Main thread: stops the worker before its next source and cuts the request it waits for.
    void Abort();

protected:
    void Execute() override;

private:
    friend class TReadInNewFeeds;
    // Main thread: the next source of the batch, a new batch of ten when it is empty, else a
    // source not yet started of another worker's batch; batch receives the batch it came from,
    // copy the source's copy to read, position the cursor to report with it.
    TqxBaseSource *takeSource(std::shared_ptr<TSourceBatch> &batch, std::unique_ptr<TqxBaseSource> &copy,
                              int &position);
    // Once the last waiting source of its batch is taken, the worker asks the main thread for the
    // next batch without waiting; it waits only if the batch has not come when it needs it.
    void askForNextBatch();
    bool takeFromNextBatch(std::shared_ptr<TSourceBatch> &batch, std::unique_ptr<TqxBaseSource> &copy,
                           TqxBaseSource *&source, int &position);
    // What reading a source gave, for the main thread.
    struct TSourceReport {
        TqxBaseSource *source = nullptr;
        std::shared_ptr<TSourceBatch> batch;
        std::shared_ptr<TqxBaseSource> copy;
        std::vector<std::unique_ptr<TqxRSSItem>> found;
        int position = 0;
    };
    // Hands the reports kept so far to the main thread in one call.
    void handOverReports();
    // Sources read in quick succession (unchanged feeds on a near server) are reported together:
    // one wake-up of the main thread every few milliseconds rather than one per source.
    static constexpr std::chrono::milliseconds ReportInterval{5};

    TReadInNewFeeds *m_run;
    const int m_workerNumber;
    TCustomStorage *m_store;
    std::unique_ptr<TReadInRSS> m_reader;
    std::shared_ptr<TSourceBatch> m_batch;
    bool m_nextAsked = false; // worker thread only
    std::mutex m_nextLock;
    std::condition_variable m_nextChanged;
    std::shared_ptr<TSourceBatch> m_next; // under m_nextLock
    bool m_nextArrived = false;           // under m_nextLock
    std::vector<std::unique_ptr<TqxRSSItem>> m_found; // the articles of the source being read
    std::vector<TSourceReport> m_reports;              // read, not yet handed over (worker thread)
    std::chrono::steady_clock::time_point m_handedOver;
    std::shared_ptr<int> m_lifeToken; // expires when the worker object is gone
    int m_sourceCount;
    QString m_lastTitle;
    QString m_lastAddress;
};

class TReadInNewFeeds {
public:
    using TProgressEvent = std::function<void(TReadInNewFeeds *run, int maximum, int workerNumber,
                                              const QString &address, const QString &title, int position)>;
    using TRunEvent = std::function<void(TReadInNewFeeds *run)>;

    static constexpr int BatchSize = 10;

    // dictionaryList and excludeList are the word-class dictionary's lists (not owned); sources is
    // the store's collection (not owned; its cursor is set to -1). makeAnalyser makes the run's
    // text analyser; without one articles get no text statistics and nothing is learnt.
    TReadInNewFeeds(TCustomStorage *store, bool startNow, bool useDictionary, TStringList *excludeList,
                    TDictionaryWords *dictionaryList, TqxSourceCollection *sources, int workerCount,
                    const TUpdateAnalyserFactory &makeAnalyser = nullptr);
    // Terminates workers that still run and waits until they are gone (serving their calls; not
    // when destroyed from OnDone, where the last worker still waits for the handler); frees the
    // collected articles. Never from OnProgress or OnFeedProgress (a worker waits for those).
    ~TReadInNewFeeds();
    TReadInNewFeeds(const TReadInNewFeeds &) = delete;
    TReadInNewFeeds &operator=(const TReadInNewFeeds &) = delete;

    // The reachability check, then the workers (or reading in the calling thread without workers).
    void Start();
    // Stops every worker before its next source, cutting the requests in flight; the run still
    // ends through OnDone. A source whose reading was cut is not reported.
    void Abort();
    // Main thread: keys the article and keeps it; a duplicate key drops it.
    void AddItem(TReadInRSS *reader, std::unique_ptr<TqxRSSItem> item);
    // Main thread: AddItem for each article of one source, in order.
    void AddItems(TReadInRSS *reader, std::vector<std::unique_ptr<TqxRSSItem>> items);
    // Main thread: the workers' OnTerminate.
    void ThreadDone(TThread *thread);
    // Main thread: the next n sources of the collection's cursor.
    std::unique_ptr<TStringList> TakeSources(int n);
    int Cursor() const;

    // The article key: the guid, or the link when the guid is blank (the guid then becomes it).
    static QString ArticleKey(TqxRSSItem &item);

    TCustomStorage *store;
    TqxSourceCollection *sources;
    int sourceCount = 0;
    int finishedCount = 0;
    // sorted, duplicates refused: article key -> TqxRSSItem (owned by the run). Keys compare
    // exactly: guids that differ only in letter case name different articles.
    std::unique_ptr<TThreadSafeStringList> newItems;
    std::unique_ptr<IUpdateAnalyser> textAnalyser; // may be none
    int readCount = 0;
    bool lastSource = false;

    // GET to this address must answer 200 before anything is read; empty: no check.
    QString ReachabilityAddress;

    TProgressEvent OnProgress;
    TRunEvent OnDone;
    TRunEvent OnOffline;
    // The main form's progress display (TFeedProgressInfo); also the source to save after each read.
    TFeedProgressEvent OnFeedProgress;
    // Main thread: the sources of one batch, once all of them have been read and reported (at the
    // end of the run also the read ones of a batch an abort left unfinished), in the batch's order;
    // only those with something to save: a feed whose reading changed nothing stored is left out,
    // and a batch with nothing to save is not handed over.
    std::function<void(TReadInNewFeeds *run, const std::vector<TqxBaseSource *> &sources)> OnSourcesRead;

    // The word-class dictionary's lists for the run and its analyser (not owned).
    void SetDictionaryLists(TDictionaryWords *dictionaryList, TStringList *excludeList);
    TStringList *ExcludeList() const { return m_excludeList; }
    TDictionaryWords *DictionaryList() const { return m_dictionaryList; }
    int WorkerCount() const { return int(m_workers.size()); }

private:
    friend class TReadInNewFeedsThread;

    bool reachable();
    void readWithoutWorkers();
    void feedProgress(int maximum, int position, TqxBaseSource *source, int kind, const QString &status,
                      const QString &detail);
    // Main thread: copies the result of reading back and reports the source to the main form.
    void sourceRead(TReadInNewFeedsThread *worker, TSourceBatch *batch, TqxBaseSource *source,
                    const TqxBaseSource *readCopy, int position);
    // Main thread: a new batch from the cursor, or a not yet started source of another batch.
    std::shared_ptr<TSourceBatch> nextBatch();
    TqxBaseSource *takeWaitingSource(std::shared_ptr<TSourceBatch> &from, std::unique_ptr<TqxBaseSource> &copy);
    void batchRead(TSourceBatch &batch);
    void flushBatches();

    // Workers not yet started are owned here; started workers free themselves and are only
    // remembered (until their ThreadDone) so that Abort can reach them.
    std::vector<std::unique_ptr<TReadInNewFeedsThread>> m_waiting;
    std::vector<TReadInNewFeedsThread *> m_workers;
    std::vector<std::weak_ptr<int>> m_workerLives;
    int m_started = 0;
    bool m_destroying = false;
    bool m_inThreadDone = false;
    TStringList *m_excludeList;
    TDictionaryWords *m_dictionaryList;
    std::vector<std::unique_ptr<TqxRSSItem>> m_articles;
    std::vector<std::shared_ptr<TSourceBatch>> m_batches; // batches with sources not yet reported
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // for calls queued by the constructor
};

// A copy of a subscription of the kinds the run reads (feed, web page, mailbox); null otherwise.
std::unique_ptr<TqxBaseSource> CopyOfSource(const TqxBaseSource &source);
// Copies what reading a source may change (count, Last-Modified, length, and a feed's channel
// fields, address, kind and parseerror) from the read copy into the source. Answers whether a
// stored field changed (the count is not stored).
bool TakeOverReadResult(TqxBaseSource &source, const TqxBaseSource &read);
