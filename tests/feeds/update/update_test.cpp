// The whole update run against feeds served on 127.0.0.1: 25 feeds over six workers in batches of
// ten, one conditional GET per feed, 304 on the second run, a 404 feed recorded in parseerror while the others go
// on, the reachability check failing into OnOffline, abort mid-run, one stalled feed holding up no
// other, and the saving thread storing the new articles into a copy of clean.db.
#include "../FeedsTestSupport.h"

#include "core/ThreadSafeStringList.h"
#include "core/model/qxRSSItem.h"
#include "core/store/clsSQLite.h"
#include "feeds/DictionaryWords.h"
#include "feeds/ReadInNewFeeds.h"
#include "feeds/ReadInRSS.h"
#include "feeds/SaveNewItemsThread.h"

#include <QMap>
#include <condition_variable>
#include <mutex>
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
    QList<QList<TqxBaseSource *>> batchesRead; // what OnSourcesRead handed over, call by call
    QList<int> finished;                // worker numbers reported "Finished"
    int done = 0;
    int offline = 0;
    int finishedBeforeDone = -1;

    // With a store, the sources are saved as the main form does while its progress window shows:
    // a batch of sources at a time, in one transaction.
    void listen(TReadInNewFeeds &run, TqxSQLite *saveWith = nullptr)
    {
        run.OnFeedProgress = [this](int maximum, int position, const TFeedProgressInfo &info) {
            if (info.kind <= 0) {
                phases << info.detailText;
                return;
            }
            sources.append({info.source, info.kind, maximum, position, info.statusText, info.detailText});
        };
        run.OnSourcesRead = [this, saveWith](TReadInNewFeeds *, const std::vector<TqxBaseSource *> &read) {
            batchesRead.append(QList<TqxBaseSource *>(read.begin(), read.end()));
            if (saveWith)
                saveWith->SaveSources(read);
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
    // its order, which is the order added here); idle workers may read sources of another's
    // batch, but the cursor still moves a batch at a time.
    ASSERT_EQ(record.sources.size(), FeedCount);
    QSet<TqxBaseSource *> reported;
    for (const auto &report : record.sources) {
        reported.insert(report.source);
        const int number = report.address.section('/', -1).section('.', 0, 0).toInt();
        EXPECT_EQ(report.maximum, FeedCount);
        EXPECT_GE(report.position, (number - 1) / 10 * 10 + 9); // the cursor is past the source's batch
        EXPECT_EQ(report.title, QStringLiteral("Feed %1").arg(number));
        EXPECT_GE(report.kind, 1);
        EXPECT_LE(report.kind, 6);
    }
    EXPECT_EQ(reported.size(), FeedCount);
    // Each batch of ten went to OnSourcesRead once, whole, in the collection's order.
    ASSERT_EQ(record.batchesRead.size(), 3);
    QList<QList<int>> batchNumbers;
    for (const auto &batch : record.batchesRead) {
        QList<int> numbers;
        for (TqxBaseSource *source : batch)
            numbers << source->title.section(' ', 1).toInt();
        batchNumbers << numbers;
    }
    std::sort(batchNumbers.begin(), batchNumbers.end());
    EXPECT_EQ(batchNumbers, (QList<QList<int>>{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                                               {11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
                                               {21, 22, 23, 24, 25}}));

    // One GET for each feed (conditional once a date is stored); the missing one fails, the others
    // still read.
    for (int number = 1; number <= FeedCount; ++number) {
        SCOPED_TRACE(number);
        TqxBlogSource *source = feed(number);
        ASSERT_TRUE(source);
        if (number == MissingFeed) {
            EXPECT_EQ(methodsFor(feedPath(number)), QStringList({"GET"}));
            EXPECT_EQ(source->parseerror, -404);
            EXPECT_EQ(source->count, 0);
            continue;
        }
        EXPECT_EQ(methodsFor(feedPath(number)), QStringList({"GET"}));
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
    EXPECT_NE(run->newItems->ObjectOf("f7-2"), nullptr);
    EXPECT_EQ(run->newItems->ObjectOf("F7-2"), nullptr); // keys compare exactly
    // The run holds the long texts packed; the saving thread unpacks them.
    auto *held = static_cast<TqxRSSItem *>(run->newItems->ObjectOf("f7-2"));
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->TextsPacked());
    EXPECT_TRUE(held->htmldescription.isEmpty());
    held->UnpackTexts();
    EXPECT_EQ(held->htmldescription, "<p>Text of article 2 in Feed 7. It has a sentence or two.</p>");
    held->DropUnpackedTexts();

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
    EXPECT_EQ(countRows(database.path(),
                        "SELECT count(*) FROM tblItem WHERE htmldescription LIKE '<p>Text of article %</p>'"),
              expected);
    // The main form saved each source it was shown: the stored Last-Modified makes the next run conditional.
    EXPECT_EQ(countRows(database.path(), "SELECT count(*) FROM tblSource WHERE parseerror=-404"), 1);
    EXPECT_EQ(countRows(database.path(), "SELECT count(*) FROM tblSource WHERE dateupdated LIKE '%GMT'"), FeedCount - 1);

    // Second run, from the stored sources: every feed answers 304 to its conditional GET.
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
        EXPECT_EQ(methodsFor(feedPath(number)), QStringList({"GET"}));
        TqxBlogSource *source = feed(number);
        EXPECT_EQ(source->count, 0);
        EXPECT_EQ(source->parseerror, number == MissingFeed ? -404 : 0);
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
    // Nothing stored changed, so nothing is handed over to be saved.
    EXPECT_TRUE(second.batchesRead.isEmpty());

    // Third run: only the feed whose stored date is older reads anew, and only it is saved.
    again.reset();
    const QString old = QStringLiteral("Sat, 01 Jan 2000 00:00:00 GMT");
    store->Connection().RunStatement(QStringLiteral("UPDATE tblSource SET dateupdated=? WHERE url LIKE ?"),
                                     {old, QStringLiteral("%") + feedPath(5)});
    store->LoadSources();
    auto third = newRun();
    RunRecord record3;
    record3.listen(*third, store.get());
    third->Start();
    waitUntil([&] { return record3.done > 0; });
    ASSERT_EQ(record3.batchesRead.size(), 1);
    ASSERT_EQ(record3.batchesRead[0].size(), 1);
    EXPECT_EQ(record3.batchesRead[0][0], feed(5));
    EXPECT_EQ(third->newItems->Count(), ItemsPerFeed);
    EXPECT_EQ(countRows(database.path(), "SELECT count(*) FROM tblSource WHERE dateupdated LIKE '%GMT' "
                                         "AND dateupdated NOT LIKE 'Sat, 01 Jan 2000%'"),
              FeedCount - 1);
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
    // Every source read went to OnSourcesRead once, also from batches the abort left unfinished.
    QList<TqxBaseSource *> handedOver;
    for (const auto &batch : record.batchesRead)
        handedOver += batch;
    QList<TqxBaseSource *> reportedSources;
    for (const auto &report : record.sources)
        reportedSources << report.source;
    std::sort(handedOver.begin(), handedOver.end());
    std::sort(reportedSources.begin(), reportedSources.end());
    EXPECT_EQ(handedOver, reportedSources);
    // A reported source came with all of its articles, and no other source brought any.
    QSet<int> reportedNumbers;
    for (const auto &report : record.sources)
        reportedNumbers.insert(report.title.section(' ', 1).toInt());
    QStringList expectedKeys;
    for (int number = 1; number <= FeedCount; ++number) {
        if (!reportedNumbers.contains(number) || number == MissingFeed)
            continue;
        for (int n = 1; n <= ItemsPerFeed; ++n)
            expectedKeys << (n == 1 && (number == 3 || number == 4) ? QStringLiteral("shared")
                                                                    : QStringLiteral("f%1-%2").arg(number).arg(n));
    }
    expectedKeys.removeDuplicates();
    expectedKeys.sort();
    QStringList keys;
    for (int i = 0; i < run->newItems->Count(); ++i)
        keys << static_cast<TqxRSSItem *>(run->newItems->GetObject(i))->guid;
    keys.sort();
    EXPECT_EQ(keys, expectedKeys);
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
        {"G-1", "http://a.test/4", true, "G-1"},              // letter case makes another guid
        {"g-1", "http://a.test/6", false, "g-1"},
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

// --- One stalled feed among 30 -----------------------------------------------------------------

namespace {

// Holds the first request of one path until released (or, as a last resort that makes the test
// fail instead of hang, until a long wait has passed).
class Stall {
public:
    qbtest::HttpTestServer::Handler hold(qbtest::HttpTestServer::Handler answer)
    {
        return [this, answer](const HttpRequest &request) {
            {
                std::unique_lock<std::mutex> lock(m_lock);
                if (!m_heldOnce) {
                    m_heldOnce = true;
                    m_arrived = true;
                    m_cv.wait_for(lock, std::chrono::seconds(60), [this] { return m_released; });
                }
            }
            return answer(request);
        };
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_released = true;
        }
        m_cv.notify_all();
    }
    bool arrived()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_arrived;
    }
    ~Stall() { release(); }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_heldOnce = false;
    bool m_arrived = false;
    bool m_released = false;
};

} // namespace

// The first feed of the first batch stalls. Its worker waits, but the other nine feeds of its
// batch are taken by workers that have nothing else to do: every other feed is read and reported
// while the stalled one is still held, and the stalled one comes last, after its release. (The
// client's read time-out is 10 s; the others need a fraction of that.)
TEST(UpdateRunStalledFeed, OtherFeedsOfItsBatchAreReadWhileItIsHeld)
{
    constexpr int Feeds = 30;
    constexpr int Stalled = 1;
    ScratchDatabase database;
    HttpTestServer server;
    Stall stall;
    for (int feed = 1; feed <= Feeds; ++feed) {
        const QByteArray xml = feedstest::rssFeed(QStringLiteral("Feed %1").arg(feed), QStringLiteral("s%1").arg(feed), 3);
        const QByteArray modified = lastModifiedOf(feed);
        HttpTestServer::Handler answer = [xml, modified](const HttpRequest &) {
            HttpResponse response = HttpResponse::ok(xml, "application/rss+xml");
            response.withHeader("Last-Modified", modified);
            return response;
        };
        server.on(feedPath(feed), feed == Stalled ? stall.hold(answer) : answer);
    }
    server.start();

    TqxSQLite store(database.path());
    TqxCategory news;
    news.categoryName = "News";
    store.SaveCategory(&news);
    for (int feed = 1; feed <= Feeds; ++feed) {
        TqxBlogSource source;
        source.title = QStringLiteral("Feed %1").arg(feed);
        source.url = server.url(feedPath(feed));
        source.categoryID = news.categoryID;
        int32_t id = 0;
        store.SaveSource(&source, id);
    }
    store.LoadSources();
    ASSERT_EQ(store.sources.Count(), Feeds);

    TReadInNewFeeds run(&store, false, false, nullptr, nullptr, &store.sources, 6);
    RunRecord record;
    record.listen(run, &store);
    QStringList order;       // titles as reported, with "released" where the stall ended
    bool released = false;
    auto inner = run.OnFeedProgress;
    run.OnFeedProgress = [&](int maximum, int position, const TFeedProgressInfo &info) {
        inner(maximum, position, info);
        if (info.kind <= 0)
            return;
        order << info.detailText;
        if (!released && order.size() == Feeds - 1) {
            released = true;
            order << QStringLiteral("released");
            stall.release();
        }
    };
    run.Start();
    waitUntil([&] { return record.done > 0; });

    EXPECT_TRUE(stall.arrived());
    ASSERT_EQ(order.size(), Feeds + 1);
    EXPECT_EQ(order.indexOf(QStringLiteral("Feed %1").arg(Stalled)), Feeds) << order.join(", ").toStdString();
    EXPECT_EQ(order.indexOf(QStringLiteral("released")), Feeds - 1);
    EXPECT_EQ(run.newItems->Count(), Feeds * 3);
    // Every feed was saved with its batch, the stalled one too once it came.
    EXPECT_EQ(countRows(database.path(), "SELECT count(*) FROM tblSource WHERE dateupdated LIKE '%GMT'"), Feeds);
}
