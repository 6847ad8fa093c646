// The whole update run against feeds served on 127.0.0.1: 25 feeds over six workers in batches of
// ten, HEAD then GET, 304 on the second run, a 404 feed recorded in parseerror while the others go
// on, the reachability check failing into OnOffline, abort mid-run, and the saving thread storing
// the new articles into a copy of clean.db.
#include "../FeedsTestSupport.h"

#include "core/ThreadSafeStringList.h"
#include "core/model/qxRSSItem.h"
#include "core/store/clsSQLite.h"
#include "feeds/DictionaryWords.h"
#include "feeds/ReadInNewFeeds.h"
#include "feeds/ReadInRSS.h"
#include "feeds/SaveNewItemsThread.h"

#include <QMap>
#include <QSet>

using feedstest::ScratchDatabase;
using feedstest::waitUntil;
using qbtest::HttpRequest;
using qbtest::HttpResponse;
using qbtest::HttpTestServer;

namespace {

constexpr int FeedCount = 25;
constexpr int ItemsPerFeed = 4;
constexpr int MissingFeed = 13;

QByteArray lastModifiedOf(int feed) { return HttpTestServer::httpDate(1104573600 + feed * 60); }

QString feedPath(int feed) { return QStringLiteral("/feed/%1.xml").arg(feed); }

int countRows(const QString &path, const char *sql) { return feedstest::queryInt(path, sql); }

// Everything a run reports, in order.
struct RunRecord {
    struct SourceReport {
        TqxBaseSource *source;
        int kind;
        int maximum;
        int position;
        QString address;
        QString title;
    };
    QStringList phases;                 // phase messages of the progress display
    QList<SourceReport> sources;        // worker reports
    QList<int> finished;                // worker numbers reported "Finished"
    int done = 0;
    int offline = 0;
    int finishedBeforeDone = -1;

    void listen(TReadInNewFeeds &run, TCustomStorage *saveWith = nullptr)
    {
        run.OnFeedProgress = [this, saveWith](int maximum, int position, const TFeedProgressInfo &info) {
            if (info.kind <= 0) {
                phases << info.detailText;
                return;
            }
            sources.append({info.source, info.kind, maximum, position, info.statusText, info.detailText});
            if (saveWith && info.source) { // as the main form does while its progress window shows
                int32_t id = info.source->ID;
                saveWith->SaveSource(info.source, id);
            }
        };
        run.OnProgress = [this](TReadInNewFeeds *, int, int worker, const QString &, const QString &title, int) {
            if (title == QLatin1String("Finished"))
                finished << worker;
        };
        run.OnDone = [this](TReadInNewFeeds *) {
            ++done;
            finishedBeforeDone = finished.size();
        };
        run.OnOffline = [this](TReadInNewFeeds *) { ++offline; };
    }
};

class UpdateRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.serve("/home", HttpResponse::ok("<html>home</html>", "text/html"));
        server.serve("/down", HttpResponse::withStatus(404));
        for (int feed = 1; feed <= FeedCount; ++feed) {
            if (feed == MissingFeed)
                continue; // answers 404
            // Feeds 3 and 4 both carry the guid "shared": only one such article is kept.
            const QString shared = feed == 3 || feed == 4 ? QStringLiteral("shared") : QString();
            feedstest::serveFeed(server, feedPath(feed),
                                 feedstest::rssFeed(QStringLiteral("Feed %1").arg(feed), QStringLiteral("f%1").arg(feed),
                                                    ItemsPerFeed, shared),
                                 lastModifiedOf(feed), delayMs);
        }
        server.start();

        store = std::make_unique<TqxSQLite>(database.path());
        TqxCategory news;
        news.categoryName = "News";
        store->SaveCategory(&news);
        categoryId = news.categoryID;
        ASSERT_GT(categoryId, 0);
        for (int feed = 1; feed <= FeedCount; ++feed) {
            TqxBlogSource source;
            source.title = QStringLiteral("Feed %1").arg(feed);
            source.url = server.url(feedPath(feed));
            source.categoryID = categoryId;
            int32_t id = 0;
            store->SaveSource(&source, id);
        }
        store->LoadSources();
        ASSERT_EQ(store->sources.Count(), FeedCount);
    }

    std::unique_ptr<TReadInNewFeeds> newRun(int workers = 6)
    {
        auto run = std::make_unique<TReadInNewFeeds>(store.get(), false, false, nullptr, nullptr, &store->sources, workers);
        run->ReachabilityAddress = server.url("/home");
        return run;
    }

    TqxBlogSource *feed(int number)
    {
        for (int i = 0; i < store->sources.sources.Count(); ++i) {
            auto *source = dynamic_cast<TqxBlogSource *>(store->sources.sources.ObjectAs<TqxBaseSource>(i));
            if (source && source->url.endsWith(feedPath(number)))
                return source;
        }
        return nullptr;
    }

    QStringList methodsFor(const QString &path) const
    {
        QStringList methods;
        for (const HttpRequest &request : server.requests())
            if (request.path == path)
                methods << request.method;
        return methods;
    }

    // Reads every source's fields while the workers run, as the main window's tree would.
    std::function<bool()> whileReading(const RunRecord &record)
    {
        return [this, &record] {
            for (int i = 0; i < store->sources.sources.Count(); ++i) {
                TqxBaseSource *source = store->sources.sources.ObjectAs<TqxBaseSource>(i);
                volatile qsizetype seen = source->title.size() + source->description.size() + source->count;
                if (auto *http = dynamic_cast<TqxHttpSource *>(source))
                    seen = seen + http->dateupdated.size();
                if (auto *feed = dynamic_cast<TqxBlogSource *>(source))
                    seen = seen + feed->parseerror + feed->url.size();
                (void)seen;
            }
            return record.done > 0;
        };
    }

    int delayMs = 0;
    int categoryId = 0;
    ScratchDatabase database;
    HttpTestServer server;
    std::unique_ptr<TqxSQLite> store;
};

} // namespace

TEST_F(UpdateRun, ReadsEveryFeedOverSixWorkersInBatchesOfTenThenSaves)
{
    auto run = newRun();
    RunRecord record;
    record.listen(*run, store.get());
    run->Start();
    waitUntil(whileReading(record));

    EXPECT_EQ(record.phases, QStringList({"About to update"}));
    EXPECT_EQ(record.done, 1);
    EXPECT_EQ(record.finishedBeforeDone, 6);
    QList<int> finished = record.finished;
    std::sort(finished.begin(), finished.end());
    EXPECT_EQ(finished, QList<int>({1, 2, 3, 4, 5, 6}));

    // Every source reported once. A worker takes ten sources at a time from the collection (in
    // its order, which is the order added here): each batch of ten is read by one worker.
    ASSERT_EQ(record.sources.size(), FeedCount);
    QSet<TqxBaseSource *> reported;
    QMap<int, QSet<int>> workersOfBatch;
    QSet<int> readingWorkers;
    for (const auto &report : record.sources) {
        reported.insert(report.source);
        const int number = report.address.section('/', -1).section('.', 0, 0).toInt();
        EXPECT_EQ(report.maximum, FeedCount);
        EXPECT_GE(report.position, (number - 1) / 10 * 10 + 9); // the cursor is past the source's batch
        EXPECT_EQ(report.title, QStringLiteral("Feed %1").arg(number));
        EXPECT_GE(report.kind, 1);
        EXPECT_LE(report.kind, 6);
        workersOfBatch[(number - 1) / 10].insert(report.kind);
        readingWorkers.insert(report.kind);
    }
    EXPECT_EQ(reported.size(), FeedCount);
    EXPECT_EQ(workersOfBatch.size(), 3);
    for (const QSet<int> &workers : workersOfBatch)
        EXPECT_EQ(workers.size(), 1);
    EXPECT_LE(readingWorkers.size(), 3); // the other workers found nothing and finished at once

    // HEAD then GET for each feed; the missing one fails at its HEAD, the others still read.
    for (int number = 1; number <= FeedCount; ++number) {
        SCOPED_TRACE(number);
        TqxBlogSource *source = feed(number);
        ASSERT_TRUE(source);
        if (number == MissingFeed) {
            EXPECT_EQ(methodsFor(feedPath(number)), QStringList({"HEAD"}));
            EXPECT_EQ(source->parseerror, -1);
            EXPECT_EQ(source->count, 0);
            continue;
        }
        EXPECT_EQ(methodsFor(feedPath(number)), QStringList({"HEAD", "GET"}));
        EXPECT_EQ(source->parseerror, 0);
        EXPECT_EQ(source->count, ItemsPerFeed);
        EXPECT_EQ(source->dateupdated, QString::fromLatin1(lastModifiedOf(number)));
        EXPECT_EQ(source->description, QStringLiteral("About Feed %1").arg(number));
        EXPECT_EQ(source->domainname, QStringLiteral("http://f%1.test/").arg(number));
        EXPECT_EQ(source->sourcetype, 0);
    }
    const int expected = (FeedCount - 1) * ItemsPerFeed - 1; // the shared guid once
    EXPECT_EQ(run->newItems->Count(), expected);
    EXPECT_NE(run->newItems->ObjectOf("shared"), nullptr);
    EXPECT_NE(run->newItems->ObjectOf("F7-2"), nullptr); // keys compare without regard to case

    // The saving thread stores the new articles into the database.
    TSaveNewItemsThread saver(database.path(), 100, run->textAnalyser.get(), run->newItems.get());
    QStringList saving;
    saver.OnFeedProgress = [&saving](int, int, const TFeedProgressInfo &info) { saving << info.detailText; };
    bool handedOver = false;
    saver.OnVocaBase = [&handedOver](TVocaBase *base) { handedOver = base == nullptr; };
    saver.Priority = TThreadPriority::tpLowest;
    saver.Start();
    saver.WaitFor();
    EXPECT_TRUE(saver.FatalException.isEmpty()) << saver.FatalException.toStdString();
    EXPECT_TRUE(handedOver);
    ASSERT_FALSE(saving.isEmpty());
    EXPECT_EQ(saving.first(), "About to save");
    EXPECT_EQ(countRows(database.path(), "SELECT count(*) FROM tblItem"), expected);
    // The main form saved each source it was shown: the stored Last-Modified makes the next run conditional.
    EXPECT_EQ(countRows(database.path(), "SELECT count(*) FROM tblSource WHERE parseerror=-1"), 1);
    EXPECT_EQ(countRows(database.path(), "SELECT count(*) FROM tblSource WHERE dateupdated LIKE '%GMT'"), FeedCount - 1);

    // Second run, from the stored sources: every feed answers 304 to its conditional HEAD.
    run.reset();
    store->LoadSources();
    server.clearRequests();
    auto again = newRun();
    RunRecord second;
    second.listen(*again);
    again->Start();
    waitUntil([&] { return second.done > 0; });
    EXPECT_EQ(again->newItems->Count(), 0);
    for (int number = 1; number <= FeedCount; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(methodsFor(feedPath(number)), QStringList({"HEAD"}));
        TqxBlogSource *source = feed(number);
        EXPECT_EQ(source->count, 0);
        EXPECT_EQ(source->parseerror, number == MissingFeed ? -1 : 0);
        if (number != MissingFeed) {
            EXPECT_EQ(source->description, QStringLiteral("About Feed %1").arg(number));
            EXPECT_EQ(source->dateupdated, QString::fromLatin1(lastModifiedOf(number)));
        }
    }
    for (const HttpRequest &request : server.requests()) {
        if (request.path.startsWith("/feed/") && !request.path.endsWith(feedPath(MissingFeed))) {
            EXPECT_FALSE(request.header("If-Modified-Since").isEmpty()) << request.path.toStdString();
        }
    }
}

TEST_F(UpdateRun, FailedReachabilityCheckEndsInOnOffline)
{
    for (const QString &home : {server.url("/down"),
                                QStringLiteral("http://127.0.0.1:%1/").arg(HttpTestServer::unusedPort())}) {
        SCOPED_TRACE(home.toStdString());
        server.clearRequests();
        auto run = newRun();
        run->ReachabilityAddress = home;
        RunRecord record;
        record.listen(*run);
        run->Start();
        feedstest::runPendingCalls();
        EXPECT_EQ(record.offline, 1);
        EXPECT_TRUE(record.phases.isEmpty()); // no "About to update"
        EXPECT_EQ(record.done, 0);
        for (const HttpRequest &request : server.requests())
            EXPECT_FALSE(request.path.startsWith("/feed/"));
    }
}

TEST_F(UpdateRun, WithoutAReachabilityAddressTheCheckIsSkipped)
{
    auto run = newRun(1);
    run->ReachabilityAddress.clear();
    RunRecord record;
    record.listen(*run);
    run->Start();
    waitUntil([&] { return record.done > 0; });
    EXPECT_EQ(record.offline, 0);
    EXPECT_EQ(record.sources.size(), FeedCount);
    for (const HttpRequest &request : server.requests())
        EXPECT_NE(request.path, "/home");
}

class SlowUpdateRun : public UpdateRun {
protected:
    void SetUp() override
    {
        delayMs = 100;
        UpdateRun::SetUp();
    }
};

TEST_F(SlowUpdateRun, AbortStopsEveryWorkerBeforeItsNextSource)
{
    auto run = newRun();
    RunRecord record;
    record.listen(*run);
    TReadInNewFeeds *aborting = run.get();
    run->OnFeedProgress = [&record, aborting, inner = run->OnFeedProgress](int maximum, int position,
                                                                            const TFeedProgressInfo &info) {
        inner(maximum, position, info);
        if (info.kind > 0 && record.sources.size() == 1)
            aborting->Abort();
    };
    run->Start();
    waitUntil([&] { return record.done > 0; });
    EXPECT_EQ(record.done, 1);
    EXPECT_EQ(record.finishedBeforeDone, 6);
    // The reporting worker stopped at once; each other one read at most the source it held.
    EXPECT_GE(record.sources.size(), 1);
    EXPECT_LE(record.sources.size(), 1 + 5);
    // Aborting again after the end reaches no worker (they have freed themselves).
    run->Abort();
}

TEST_F(UpdateRun, DestroyingARunningRunWaitsForItsWorkers)
{
    auto run = newRun();
    RunRecord record;
    record.listen(*run);
    run->Start();
    waitUntil([&] { return !record.sources.isEmpty(); });
    run.reset(); // terminates and waits; nothing calls into the freed run afterwards
    feedstest::runPendingCalls();
    EXPECT_EQ(record.done, 0);
}

TEST_F(UpdateRun, WithoutWorkersTheCallingThreadReadsEverySource)
{
    auto run = newRun(0);
    QList<int> positions;
    int done = 0;
    run->OnProgress = [&positions](TReadInNewFeeds *, int maximum, int worker, const QString &address,
                                   const QString &, int position) {
        EXPECT_EQ(maximum, FeedCount);
        EXPECT_EQ(worker, -1);
        EXPECT_FALSE(address.isEmpty());
        positions << position;
    };
    run->OnDone = [&done](TReadInNewFeeds *) { ++done; };
    run->Start();
    EXPECT_EQ(done, 1); // no worker: the run ended inside Start
    QList<int> expected;
    for (int i = 0; i < FeedCount; ++i)
        expected << i;
    EXPECT_EQ(positions, expected);
    EXPECT_EQ(run->newItems->Count(), (FeedCount - 1) * ItemsPerFeed - 1);
    EXPECT_FALSE(run->lastSource);
}

TEST(UpdateRunAlone, NoSubscriptionsFinishesEveryWorkerAtOnce)
{
    TqxSourceCollection none;
    TReadInNewFeeds run(nullptr, false, false, nullptr, nullptr, &none, 6);
    RunRecord record;
    record.listen(run);
    run.Start();
    waitUntil([&] { return record.done > 0; });
    EXPECT_EQ(record.finishedBeforeDone, 6);
    EXPECT_TRUE(record.sources.isEmpty());
}

TEST(UpdateRunAlone, ArticlesAreKeyedByGuidOrLinkAndDuplicatesDropped)
{
    TqxSourceCollection none;
    TReadInNewFeeds run(nullptr, false, false, nullptr, nullptr, &none, 0);
    struct Case {
        const char *guid;
        const char *url;
        bool kept;
        const char *key;
    };
    const Case cases[] = {
        {"g-1", "http://a.test/1", true, "g-1"},
        {"", "http://a.test/2", true, "http://a.test/2"},
        {"   ", "http://a.test/3", true, "http://a.test/3"},
        {"G-1", "http://a.test/4", false, "g-1"},             // same key without regard to case
        {"http://a.test/2", "http://a.test/5", false, "http://a.test/2"},
        {"", "", true, ""},
        {"", "", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        auto item = std::make_unique<TqxRSSItem>();
        item->guid = QString::fromLatin1(c.guid);
        item->url = QString::fromLatin1(c.url);
        TqxRSSItem *raw = item.get();
        const int before = run.newItems->Count();
        run.AddItem(nullptr, std::move(item));
        EXPECT_EQ(run.newItems->Count(), before + (c.kept ? 1 : 0));
        if (c.kept) {
            EXPECT_EQ(run.newItems->ObjectOf(QString::fromLatin1(c.key)), raw);
            EXPECT_EQ(raw->guid, QString::fromLatin1(c.key));
        }
    }
}

// --- The readers of web pages and mailboxes plug into the run -----------------------------------

namespace {

struct ReaderRegistration {
    ReaderRegistration(TReadInRSS::TSourceReader link, TReadInRSS::TSourceReader email)
    {
        TReadInRSS::SetLinkSourceReader(std::move(link));
        TReadInRSS::SetEmailSourceReader(std::move(email));
    }
    ~ReaderRegistration()
    {
        TReadInRSS::SetLinkSourceReader(nullptr);
        TReadInRSS::SetEmailSourceReader(nullptr);
    }
};

} // namespace

TEST_F(UpdateRun, WebPageAndMailboxSourcesGoToTheirReaders)
{
    auto page = std::make_unique<TqxLinkSource>();
    page->title = "A page";
    page->url = server.url("/home");
    page->categoryID = categoryId;
    int32_t id = 0;
    store->SaveSource(page.get(), id);
    auto mailbox = std::make_unique<TqxEmailSource>();
    mailbox->title = "Mail";
    mailbox->categoryID = categoryId;
    store->SaveSource(mailbox.get(), id);
    store->LoadSources();

    std::atomic<int> pagesRead{0}, mailboxesRead{0};
    std::atomic<bool> onWorker{true};
    ReaderRegistration readers(
        [&](TReadInRSS &reader, TqxBaseSource &source, bool save) {
            ++pagesRead;
            onWorker = onWorker && reader.WorkerNumber() >= 1 && !save;
            auto &read = dynamic_cast<TqxLinkSource &>(source);
            read.dateupdated = "Sat, 01 Jan 2005 10:00:00 GMT";
            read.httpContentLength = "1234";
            read.count = 1;
            auto item = std::make_unique<TqxRSSItem>();
            item->guid = read.url + "#today";
            item->sourceID = read.ID;
            reader.HandOn(std::move(item));
            reader.SaveSource(&read); // through the main thread
        },
        [&](TReadInRSS &reader, TqxBaseSource &source, bool) {
            ++mailboxesRead;
            source.count = 2;
            for (const char *guid : {"<m1@mail.test>", "<m2@mail.test>"}) {
                auto item = std::make_unique<TqxRSSItem>();
                item->guid = QString::fromLatin1(guid);
                reader.HandOn(std::move(item));
            }
        });

    auto run = newRun();
    RunRecord record;
    record.listen(*run);
    run->Start();
    waitUntil(whileReading(record));
    EXPECT_EQ(pagesRead, 1);
    EXPECT_EQ(mailboxesRead, 1);
    EXPECT_TRUE(onWorker);
    EXPECT_NE(run->newItems->ObjectOf(server.url("/home") + "#today"), nullptr);
    EXPECT_NE(run->newItems->ObjectOf("<m2@mail.test>"), nullptr);

    TqxLinkSource *readPage = nullptr;
    TqxEmailSource *readMailbox = nullptr;
    for (const auto &report : record.sources) {
        if (auto *p = dynamic_cast<TqxLinkSource *>(report.source)) {
            readPage = p;
            EXPECT_EQ(report.address, server.url("/home"));
        }
        if (auto *m = dynamic_cast<TqxEmailSource *>(report.source)) {
            readMailbox = m;
            EXPECT_EQ(report.address, "");
        }
    }
    ASSERT_TRUE(readPage);
    ASSERT_TRUE(readMailbox);
    EXPECT_EQ(readPage->dateupdated, "Sat, 01 Jan 2005 10:00:00 GMT");
    EXPECT_EQ(readPage->httpContentLength, "1234");
    EXPECT_EQ(readPage->count, 1);
    EXPECT_EQ(readMailbox->count, 2);
    // The page reader saved its source through the main thread.
    EXPECT_EQ(countRows(database.path(), "SELECT httpContentLength+0 FROM tblSource WHERE sourcetype=4"), 1234);
}

namespace {

class DictionaryAnalyser : public IUpdateAnalyser {
public:
    void SetDictionary(TDictionaryWords *words, TStringList *exclude) override
    {
        dictionaryWords = words;
        excludeWords = exclude;
    }
    void AddStatistics(TqxRSSItem &) override {}
    std::unique_ptr<IVocabularyLearner> NewLearner(const QString &) override { return nullptr; }
    TDictionaryWords *dictionaryWords = nullptr;
    TStringList *excludeWords = nullptr;
};

} // namespace

TEST(UpdateRunAlone, DictionaryListsGoToTheAnalyserOrTheStartWaitsForThem)
{
    TqxSourceCollection none;
    TDictionaryWords words;
    TStringList exclude;
    DictionaryAnalyser *made = nullptr;
    auto factory = [&made]() -> std::unique_ptr<IUpdateAnalyser> {
        auto analyser = std::make_unique<DictionaryAnalyser>();
        made = analyser.get();
        return analyser;
    };
    {
        TReadInNewFeeds run(nullptr, false, true, &exclude, &words, &none, 6, factory);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->dictionaryWords, &words);
        EXPECT_EQ(made->excludeWords, &exclude);
        EXPECT_EQ(run.DictionaryList(), &words);
    }
    {
        TReadInNewFeeds run(nullptr, false, true, nullptr, nullptr, &none, 6, factory);
        RunRecord record;
        record.listen(run);
        feedstest::runPendingCalls();
        EXPECT_EQ(record.phases, QStringList({"About to load dictionary"}));
        EXPECT_EQ(record.done, 0); // nothing starts before the caller does
    }
}
