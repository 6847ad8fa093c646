#include "feeds/ReadInNewFeeds.h"

#include "core/ThreadSafeStringList.h"
#include "core/model/qxBaseSource.h"
#include "core/model/qxRSSItem.h"
#include "core/model/qxSourceCollection.h"
#include "feeds/BoundedGet.h"
#include "feeds/ReadInRSS.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// The address a worker reports: that of a feed or web page, none for a mailbox.
QString addressOf(const TqxBaseSource &source)
{
    if (auto *feed = dynamic_cast<const TqxBlogSource *>(&source))
        return feed->url;
    if (auto *page = dynamic_cast<const TqxLinkSource *>(&source))
        return page->url;
    return QString();
}

} // namespace

// Sources taken together from the collection's cursor. The waiting ones are taken by the batch's
// worker in its own thread and by idle workers through the main thread, so they sit under a lock;
// everything else is the main thread's.
struct TSourceBatch {
    struct Waiting {
        TqxBaseSource *source;
        std::unique_ptr<TqxBaseSource> copy; // made in the main thread when the batch was taken
    };

    std::vector<TqxBaseSource *> sources; // in the collection's order
    std::vector<TqxBaseSource *> read;    // reported, not yet handed to OnSourcesRead
    int unreported = 0;                   // taken or waiting, not yet reported
    int position = 0;                     // the collection's cursor once the batch was taken

    // The first waiting source (the batch's own worker) or the last (an idle worker).
    bool take(bool first, TqxBaseSource *&source, std::unique_ptr<TqxBaseSource> &copy)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_waiting.empty())
            return false;
        Waiting &taken = first ? m_waiting.front() : m_waiting.back();
        source = taken.source;
        copy = std::move(taken.copy);
        if (first)
            m_waiting.pop_front();
        else
            m_waiting.pop_back();
        return true;
    }
    size_t waitingCount()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_waiting.size();
    }
    void addWaiting(TqxBaseSource *source, std::unique_ptr<TqxBaseSource> copy)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_waiting.push_back(Waiting{source, std::move(copy)});
    }

private:
    std::mutex m_lock;
    std::deque<Waiting> m_waiting; // not yet taken by any worker
};

std::unique_ptr<TqxBaseSource> CopyOfSource(const TqxBaseSource &source)
{
    if (auto *feed = dynamic_cast<const TqxBlogSource *>(&source))
        return std::make_unique<TqxBlogSource>(*feed);
    if (auto *page = dynamic_cast<const TqxLinkSource *>(&source))
        return std::make_unique<TqxLinkSource>(*page);
    if (auto *mailbox = dynamic_cast<const TqxEmailSource *>(&source))
        return std::make_unique<TqxEmailSource>(*mailbox);
    return nullptr;
}

bool TakeOverReadResult(TqxBaseSource &source, const TqxBaseSource &read)
{
    bool changed = false;
    auto take = [&changed](auto &field, const auto &value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    source.count = read.count; // not stored: no change to save
    auto *http = dynamic_cast<TqxHttpSource *>(&source);
    auto *readHttp = dynamic_cast<const TqxHttpSource *>(&read);
    if (http && readHttp) {
        take(http->dateupdated, readHttp->dateupdated);
        take(http->httpContentLength, readHttp->httpContentLength);
    }
    auto *feed = dynamic_cast<TqxBlogSource *>(&source);
    auto *readFeed = dynamic_cast<const TqxBlogSource *>(&read);
    if (feed && readFeed) {
        take(feed->image, readFeed->image);
        take(feed->description, readFeed->description);
        take(feed->domainname, readFeed->domainname);
        take(feed->language, readFeed->language);
        take(feed->url, readFeed->url);
        take(feed->sourcetype, readFeed->sourcetype);
        take(feed->parseerror, readFeed->parseerror);
    }
    return changed;
}

// ---------------------------------------------------------------------------------------------

TReadInNewFeedsThread::TReadInNewFeedsThread(TReadInNewFeeds *run, int workerNumber, int sourceCount,
                                             TCustomStorage *store)
    : TMainDBThread(true), m_run(run), m_workerNumber(workerNumber), m_store(store),
      m_lifeToken(std::make_shared<int>(workerNumber)), m_sourceCount(sourceCount)
{
    // Made here, before the thread runs, so that Abort may cut the request in flight from the main
    // thread (the client's abort flag is the only thing it touches).
    m_reader = std::make_unique<TReadInRSS>(m_workerNumber);
    m_reader->Http();
}

void TReadInNewFeedsThread::Abort()
{
    Terminate();
    m_reader->Http().abort();
}

TReadInNewFeedsThread::~TReadInNewFeedsThread() = default;

TqxBaseSource *TReadInNewFeedsThread::takeSource(std::shared_ptr<TSourceBatch> &batch,
                                                 std::unique_ptr<TqxBaseSource> &copy, int &position)
{
    TqxBaseSource *source = nullptr;
    bool taken = m_batch && m_batch->take(true, source, copy);
    if (!taken) {
        m_batch = m_run->nextBatch();
        taken = m_batch && m_batch->take(true, source, copy);
    }
    if (taken) {
        batch = m_batch;
        position = m_batch->position;
        return source;
    }
    m_batch.reset();
    source = m_run->takeWaitingSource(batch, copy);
    position = m_run->Cursor();
    return source;
}

void TReadInNewFeedsThread::askForNextBatch()
{
    if (m_nextAsked || !m_batch || m_batch->waitingCount() != 0)
        return;
    m_nextAsked = true;
    // Queued, not waited for: the main thread makes the batch while this worker reads its last
    // source. The worker object outlives its queued calls (its end is queued after them).
    Queue([this] {
        std::shared_ptr<TSourceBatch> next;
        if (!Terminated() && !m_run->m_destroying)
            next = m_run->nextBatch();
        {
            std::lock_guard<std::mutex> guard(m_nextLock);
            m_next = std::move(next);
            m_nextArrived = true;
        }
        m_nextChanged.notify_one();
    });
}

bool TReadInNewFeedsThread::takeFromNextBatch(std::shared_ptr<TSourceBatch> &batch,
                                              std::unique_ptr<TqxBaseSource> &copy, TqxBaseSource *&source,
                                              int &position)
{
    if (!m_nextAsked)
        return false;
    {
        std::unique_lock<std::mutex> lock(m_nextLock);
        // Abort terminates the worker and then cuts its request; the batch being made is dropped.
        while (!m_nextArrived)
            if (m_nextChanged.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout
                && Terminated())
                return false;
        m_batch = std::move(m_next);
        m_next.reset();
        m_nextArrived = false;
        m_nextAsked = false;
    }
    if (!m_batch || !m_batch->take(true, source, copy))
        return false;
    batch = m_batch;
    position = m_batch->position;
    return true;
}

void TReadInNewFeedsThread::Execute()
{
    m_handedOver = std::chrono::steady_clock::now();
    {
        m_reader->SetStore(m_store);
        m_reader->SetTextAnalyser(m_run->textAnalyser.get());
        // Kept here and handed over with the source's report, not one call to the main thread
        // per article. Packed first, here in the worker, since the run holds every
        // article until the save.
        m_reader->OnItem = [this](TReadInRSS *, std::unique_ptr<TqxRSSItem> item) {
            if (!item)
                return;
            item->PackTexts();
            m_found.push_back(std::move(item));
        };
    }
    TqxBaseSource *source = nullptr;
    std::shared_ptr<TSourceBatch> batch;
    std::unique_ptr<TqxBaseSource> copy;
    int position = 0;
    // Main thread: a new batch, or a source another worker's batch still holds.
    auto takeNext = [&] {
        source = nullptr;
        copy.reset();
        if (Terminated())
            return;
        source = takeSource(batch, copy, position);
    };
    // The first batch was handed over before the thread started (see Start).
    if (m_batch && m_batch->take(true, source, copy)) {
        batch = m_batch;
        position = m_batch->position;
    } else {
        Synchronize(takeNext);
    }
    while (source && !Terminated()) {
        try {
            if (copy)
                m_reader->ReadSource(copy.get(), false);
        } catch (...) {
            // one source never stops the worker; a feed's failure is in its parseerror
        }
        if (Terminated() && m_reader->Http().aborted()) {
            // The abort cut this source's reading short: what the copy holds is no result (it
            // would record the user's abort as the feed's failure), so it is not reported.
            m_found.clear();
            break;
        }
        // The report goes to the main thread without waiting for it there (the calls of one
        // worker run in order, its end after its last report), so reading goes on meanwhile.
        TSourceReport report;
        report.source = source;
        report.batch = std::move(batch);
        report.copy = std::move(copy);
        report.found = std::move(m_found);
        report.position = position;
        m_found.clear();
        m_reports.push_back(std::move(report));
        if (std::chrono::steady_clock::now() - m_handedOver >= ReportInterval)
            handOverReports();
        source = nullptr;
        copy.reset();
        batch.reset();
        if (Terminated())
            break;
        // The worker's own batch needs no main thread, nor does the next one asked for when the
        // last source of this one was taken; another worker's source does.
        if (m_batch && m_batch->take(true, source, copy)) {
            batch = m_batch;
            position = m_batch->position;
            askForNextBatch();
            continue;
        }
        if (takeFromNextBatch(batch, copy, source, position)) {
            askForNextBatch();
            continue;
        }
        if (Terminated())
            break;
        handOverReports(); // the main thread is asked anyway
        try {
            Synchronize(takeNext);
        } catch (...) {
            source = nullptr;
        }
    }
    handOverReports();
    // Closed here rather than by the main thread, which frees the worker.
    m_reader->Http().closeConnections();
}

void TReadInNewFeedsThread::handOverReports()
{
    m_handedOver = std::chrono::steady_clock::now();
    if (m_reports.empty())
        return;
    auto reports = std::make_shared<std::vector<TSourceReport>>(std::move(m_reports));
    m_reports.clear();
    Queue([this, reports] {
        for (TSourceReport &report : *reports) {
            try {
                m_run->AddItems(m_reader.get(), std::move(report.found));
                m_run->sourceRead(this, report.batch.get(), report.source, report.copy.get(), report.position);
            } catch (...) {
                // a failing progress display does not stop the reading either
            }
        }
    });
}

// ---------------------------------------------------------------------------------------------

TReadInNewFeeds::TReadInNewFeeds(TCustomStorage *store, bool startNow, bool useDictionary, TStringList *excludeList,
                                 TDictionaryWords *dictionaryList, TqxSourceCollection *sources, int workerCount,
                                 const TUpdateAnalyserFactory &makeAnalyser)
    : store(store), sources(sources), m_excludeList(excludeList), m_dictionaryList(dictionaryList)
{
    if (sources) {
        sourceCount = sources->Count();
        sources->cursor = -1;
    }
    if (makeAnalyser)
        textAnalyser = makeAnalyser();
    // Keys compare exactly: the store's guid index does, and an article whose guid differs from
    // another's only in letter case is another article.
    newItems = std::make_unique<TThreadSafeStringList>(true, true, false);
    for (int i = 0; i < workerCount; ++i) {
        auto worker = std::make_unique<TReadInNewFeedsThread>(this, i + 1, sourceCount, store);
        worker->FreeOnTerminate = true;
        worker->OnTerminate = [this](TThread *thread) { ThreadDone(thread); };
        worker->Priority = TThreadPriority::tpLower;
        m_workerLives.push_back(worker->m_lifeToken);
        m_waiting.push_back(std::move(worker));
    }
    if (useDictionary) {
        if (dictionaryList) {
            if (textAnalyser)
                textAnalyser->SetDictionary(dictionaryList, excludeList);
            if (startNow)
                Start();
        } else {
            // Shown once the creator has set the events and is back in the main loop.
            std::weak_ptr<bool> alive = m_alive;
            TThread::Queue([this, alive] {
                if (alive.lock())
                    feedProgress(1, 0, nullptr, -1, QString(), QStringLiteral("About to load dictionary"));
            });
        }
    } else if (startNow) {
        Start();
    }
}

TReadInNewFeeds::~TReadInNewFeeds()
{
    m_destroying = true;
    m_alive.reset();
    for (TReadInNewFeedsThread *worker : m_workers)
        if (worker)
            worker->Terminate();
    // Workers that still run point at this run: wait for their ends (serving their calls), and
    // for the objects to be gone, so nothing of the run's outlives it.
    m_waiting.clear();
    const bool fromOnDone = m_inThreadDone;
    plat::MainThreadDispatcher::instance().WaitUntil([this, fromOnDone] {
        if (finishedCount < m_started)
            return false;
        if (fromOnDone)
            return true;
        for (const std::weak_ptr<int> &life : m_workerLives)
            if (!life.expired())
                return false;
        return true;
    });
    newItems.reset();
    m_articles.clear();
}

void TReadInNewFeeds::SetDictionaryLists(TDictionaryWords *dictionaryList, TStringList *excludeList)
{
    m_dictionaryList = dictionaryList;
    m_excludeList = excludeList;
    if (textAnalyser)
        textAnalyser->SetDictionary(dictionaryList, excludeList);
}

bool TReadInNewFeeds::reachable()
{
    const QString address = ReachabilityAddress.trimmed();
    if (address.isEmpty())
        return true;
    try {
        plat::HttpClient http;
        plat::BoundedGet(http, address, plat::DownloadLimits{1024 * 1024, 30000});
        return http.responseCode() == 200;
    } catch (...) {
        return false;
    }
}

void TReadInNewFeeds::Start()
{
    if (!reachable()) {
        if (OnOffline)
            OnOffline(this);
        return;
    }
    feedProgress(1, 0, nullptr, -1, QString(), QStringLiteral("About to update"));
    if (m_waiting.empty() && m_workers.empty()) {
        readWithoutWorkers();
        return;
    }
    std::vector<std::unique_ptr<TReadInNewFeedsThread>> starting = std::move(m_waiting);
    m_waiting.clear();
    // Each worker gets its first batch here, so that it reads as soon as its thread runs instead
    // of waiting for this thread, which is still starting the other workers.
    for (auto &worker : starting)
        worker->m_batch = nextBatch();
    for (auto &worker : starting) {
        TReadInNewFeedsThread *running = worker.release(); // frees itself from now on
        m_workers.push_back(running);
        ++m_started;
        running->Start();
    }
}

void TReadInNewFeeds::readWithoutWorkers()
{
    TReadInRSS reader(-1);
    reader.SetStore(store);
    reader.SetTextAnalyser(textAnalyser.get());
    reader.OnItem = [this](TReadInRSS *sender, std::unique_ptr<TqxRSSItem> item) {
        if (item)
            item->PackTexts();
        AddItem(sender, std::move(item));
    };
    if (sources) {
        for (TqxBaseSource *source = sources->First(); source; source = sources->Next()) {
            try {
                reader.ReadSource(source, false);
            } catch (...) {
            }
            const QString address = dynamic_cast<TqxBlogSource *>(source) ? addressOf(*source) : QString();
            if (OnProgress)
                OnProgress(this, sourceCount, -1, address, source->title, readCount);
            lastSource = readCount == sourceCount;
            ++readCount;
        }
    }
    if (OnDone)
        OnDone(this);
}

void TReadInNewFeeds::Abort()
{
    for (TReadInNewFeedsThread *worker : m_workers) {
        try {
            if (worker)
                worker->Abort();
        } catch (...) {
        }
    }
}

QString TReadInNewFeeds::ArticleKey(TqxRSSItem &item)
{
    if (item.guid.trimmed().isEmpty())
        item.guid = item.url;
    return item.guid;
}

void TReadInNewFeeds::AddItem(TReadInRSS *, std::unique_ptr<TqxRSSItem> item)
{
    if (!item)
        return;
    m_articles.push_back(std::move(item));
    try {
        TqxRSSItem *article = m_articles.back().get();
        newItems->AddObject(ArticleKey(*article), article);
    } catch (...) {
        m_articles.pop_back(); // a duplicate key: the later article is dropped
    }
}

void TReadInNewFeeds::AddItems(TReadInRSS *reader, std::vector<std::unique_ptr<TqxRSSItem>> items)
{
    for (auto &item : items)
        AddItem(reader, std::move(item));
}

std::shared_ptr<TSourceBatch> TReadInNewFeeds::nextBatch()
{
    const std::unique_ptr<TStringList> taken = TakeSources(BatchSize);
    if (taken->Count() == 0)
        return nullptr;
    auto batch = std::make_shared<TSourceBatch>();
    // The copies the workers read are made here, in the main thread, so that no worker looks at
    // a source the main thread may change.
    for (int i = 0; i < taken->Count(); ++i) {
        TqxBaseSource *source = taken->ObjectAs<TqxBaseSource>(i);
        batch->sources.push_back(source);
        batch->addWaiting(source, CopyOfSource(*source));
    }
    batch->unreported = int(batch->sources.size());
    batch->position = Cursor();
    m_batches.push_back(batch);
    return batch;
}

TqxBaseSource *TReadInNewFeeds::takeWaitingSource(std::shared_ptr<TSourceBatch> &from,
                                                  std::unique_ptr<TqxBaseSource> &copy)
{
    // From the batch that holds the most: its owner would reach its last source latest. (Its
    // owner may take one meanwhile; then the next fullest is tried.)
    std::vector<std::pair<size_t, std::shared_ptr<TSourceBatch>>> holding;
    for (const auto &batch : m_batches)
        if (const size_t waiting = batch->waitingCount())
            holding.emplace_back(waiting, batch);
    std::stable_sort(holding.begin(), holding.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[waiting, batch] : holding) {
        TqxBaseSource *source = nullptr;
        if (batch->take(false, source, copy)) {
            from = batch;
            return source;
        }
    }
    return nullptr;
}

void TReadInNewFeeds::batchRead(TSourceBatch &batch)
{
    if (batch.read.empty())
        return;
    // In the batch's order, whoever read them.
    std::vector<TqxBaseSource *> sources;
    for (TqxBaseSource *source : batch.sources)
        if (std::find(batch.read.begin(), batch.read.end(), source) != batch.read.end())
            sources.push_back(source);
    batch.read.clear();
    if (OnSourcesRead)
        OnSourcesRead(this, sources);
}

void TReadInNewFeeds::flushBatches()
{
    std::vector<std::shared_ptr<TSourceBatch>> batches = std::move(m_batches);
    m_batches.clear();
    for (const auto &batch : batches) {
        try {
            batchRead(*batch);
        } catch (...) {
        }
    }
}

void TReadInNewFeeds::ThreadDone(TThread *thread)
{
    ++finishedCount;
    int workerNumber = 0;
    for (TReadInNewFeedsThread *&worker : m_workers) {
        if (worker && worker->ThreadID() == thread->ThreadID()) {
            workerNumber = worker->WorkerNumber();
            worker = nullptr; // it frees itself after this call: Abort must not reach it any more
            break;
        }
    }
    if (m_destroying)
        return;
    if (workerNumber != 0 && OnProgress) {
        try {
            OnProgress(this, 1, workerNumber, QString(), QStringLiteral("Finished"), 1);
        } catch (...) {
        }
    }
    if (finishedCount == int(m_workers.size()))
        flushBatches(); // what an abort left in unfinished batches
    if (finishedCount == int(m_workers.size()) && OnDone) {
        const std::weak_ptr<bool> alive = m_alive;
        m_inThreadDone = true;
        OnDone(this); // the handler may free the run
        if (alive.lock())
            m_inThreadDone = false;
    }
}

std::unique_ptr<TStringList> TReadInNewFeeds::TakeSources(int n)
{
    auto batch = std::make_unique<TStringList>();
    if (!sources)
        return batch;
    for (int i = 0; i < n; ++i)
        if (TqxBaseSource *source = sources->Next())
            batch->AddObject(QString(), source);
    return batch;
}

int TReadInNewFeeds::Cursor() const { return sources ? sources->cursor : 0; }

void TReadInNewFeeds::feedProgress(int maximum, int position, TqxBaseSource *source, int kind, const QString &status,
                                   const QString &detail)
{
    if (!OnFeedProgress)
        return;
    TFeedProgressInfo info;
    info.source = source;
    info.kind = kind;
    info.statusText = status;
    info.detailText = detail;
    OnFeedProgress(maximum, position, info);
}

void TReadInNewFeeds::sourceRead(TReadInNewFeedsThread *worker, TSourceBatch *batch, TqxBaseSource *source,
                                 const TqxBaseSource *readCopy, int position)
{
    // A feed whose reading changed nothing that is stored (the usual answer 304) needs no save.
    // Web pages and mailboxes store the time of each read, so they are always saved.
    const bool changed = readCopy ? TakeOverReadResult(*source, *readCopy) : true;
    const bool save = changed || !dynamic_cast<TqxBlogSource *>(source);
    worker->m_lastTitle = source->title;
    worker->m_lastAddress = addressOf(*source);
    if (batch) {
        if (save)
            batch->read.push_back(source);
        --batch->unreported;
    }
    feedProgress(sourceCount, position, source, worker->WorkerNumber(), worker->m_lastAddress, worker->m_lastTitle);
    if (batch && batch->unreported == 0) {
        const auto found = std::find_if(m_batches.begin(), m_batches.end(),
                                        [batch](const std::shared_ptr<TSourceBatch> &b) { return b.get() == batch; });
        std::shared_ptr<TSourceBatch> done;
        if (found != m_batches.end()) {
            done = *found;
            m_batches.erase(found);
        }
        batchRead(*batch);
    }
}
