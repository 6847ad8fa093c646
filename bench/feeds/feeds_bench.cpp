// The feed update against a floor that does the same work minimally, for 300 feeds of 50 articles
// (descriptions of 1 to 2 KB, as real feeds carry) served from 127.0.0.1 by a server in a process
// of its own (bench/FeedServer.h):
//   UpdateRun/6, /12       the whole update into a fresh copy of clean.db: the run's workers (HEAD,
//                          GET, parse, articles), the main form's source saves (a batch of sources
//                          per transaction) and the saving thread
//   CombinedFloor/6, /12   six (twelve) threads with one libcurl handle each, libxml2 parsing the
//                          items' fields (tags stripped from the descriptions in one pass), then the
//                          same rows inserted raw in one transaction; /12 shows what twelve threads
//                          cost on this machine against this server whoever runs them
//   UpdateRunLatency/6,    the same update and floor against a server that answers each request
//   FloorLatency/6         100 ms late (as a distant server): what one request per feed saves
//   Newsboat/1, /6         the Debian package newsboat reloading the same 300 served feeds into
//                          its own fresh cache, with its default one reload thread and with six
//                          (skipped when it is not installed)
//   NothingNewTurns        the update again over stored sources (every feed answers 304 to its
//                          conditional GET) on the store connection of the update before, as the
//                          main form keeps it, taking turns with its floor: the addresses and
//                          Last-Modified dates read raw from the store, then six libcurl handles
//                          sending the same conditional HEADs; and with those requests alone.
//                          Medians of 31 turns each
// In the program the main form keeps its own connection to the store open all the time, so the
// closing of an update's connections is never the last one (which would copy the "-wal" file into
// the database and wait for the disk): every run here, the floors too, has such a connection open
// on its store, opened and closed outside the timing.
// After the runs the ratios project / floor are printed, and the peak resident memory of one update
// with six workers, measured in a fresh process (this program again, with --one-update PORT).
// Run by hand: build/bench/feeds_bench (QB_BENCH_STEPS=1 also prints each update's steps);
// build/bench/feeds_bench --nothing-new N runs N nothing-new updates alone, for a profile.
#include "bench/BenchMain.h"
#include "bench/FeedServer.h"
#include "bench/RatioReporter.h"
#include "core/ThreadSafeStringList.h"
#include "core/sqlite/SQLite.h"
#include "core/store/clsSQLite.h"
#include "feeds/ReadInNewFeeds.h"
#include "feeds/SaveNewItemsThread.h"

#include <QCoreApplication>
#include <QProcess>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using benchfeeds::Feeds;
using benchfeeds::ItemsPerFeed;

int serverPort = 0;     // the server the running benchmark reads
int plainPort = 0;      // answers at once
int latencyPort = 0;    // answers each request LatencyMs late
constexpr int LatencyMs = 100;

// Points the feed addresses at the late server while it lives.
struct LateServer {
    LateServer() { serverPort = latencyPort; }
    ~LateServer() { serverPort = plainPort; }
};

std::string feedUrl(int feed)
{
    return "http://127.0.0.1:" + std::to_string(serverPort) + "/feed/" + std::to_string(feed) + ".xml";
}

// ---- Peak memory -------------------------------------------------------------------------------

double memoryMB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = field;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0; // kB
    return 0;
}

double peakMemoryMB() { return memoryMB("VmHWM:"); }


// ---- The project's update ---------------------------------------------------------------------

QString freshStore(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    QFile::copy(QStringLiteral(QB_DIST_DIR "/clean.db"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    TqxSQLite store(path);
    TqxCategory category;
    category.categoryName = QStringLiteral("Bench");
    store.SaveCategory(&category);
    store.BeginTransaction();
    for (int feed = 1; feed <= Feeds; ++feed) {
        TqxBlogSource source;
        source.title = QStringLiteral("Feed %1").arg(feed);
        source.url = QString::fromStdString(feedUrl(feed));
        source.categoryID = category.categoryID;
        int32_t id = 0;
        store.SaveSource(&source, id);
    }
    store.CommitTransaction();
    return path;
}

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }
double sourceSavesMs = 0; // of the running update, in the main thread while it reads

// One update as the main form runs it: the run with its source saves, then the saving thread
// (none when nothing is new). Like the main form, it reads the sources on the last update's store
// connection when that is to the same file (kept), else opens one and keeps it.
// Answers the number of new articles; t receives the times between its steps.
int updateSteps(const QString &path, int workers, Clock::time_point *t, std::unique_ptr<TqxSQLite> &kept)
{
    t[0] = Clock::now();
    if (!kept || kept->DatabasePath != path)
        kept = std::make_unique<TqxSQLite>(path);
    TqxSQLite &store = *kept;
    t[1] = Clock::now();
    store.LoadSources();
    t[2] = Clock::now();
    TReadInNewFeeds run(&store, false, false, nullptr, nullptr, &store.sources, workers);
    bool done = false;
    run.OnDone = [&done](TReadInNewFeeds *) { done = true; };
    sourceSavesMs = 0;
    run.OnSourcesRead = [&store](TReadInNewFeeds *, const std::vector<TqxBaseSource *> &sources) {
        const Clock::time_point start = Clock::now();
        store.SaveSources(sources);
        sourceSavesMs += ms(start, Clock::now());
    };
    t[3] = Clock::now();
    run.Start();
    plat::MainThreadDispatcher::instance().WaitUntil([&done] { return done; });
    t[4] = Clock::now();

    if (run.newItems->Count() > 0) {
        TSaveNewItemsThread saver(path, 100, nullptr, run.newItems.get());
        saver.Start();
        saver.WaitFor();
    }
    t[5] = Clock::now();
    return run.newItems->Count();
}

// With QB_BENCH_STEPS=1 each update prints its steps in milliseconds: opening the store (when it
// is not kept), loading the sources, making the run, reading (and of it the main thread's source
// saves), saving, and freeing the run.
int update(const QString &path, int workers, std::unique_ptr<TqxSQLite> &kept)
{
    Clock::time_point t[7];
    const int found = updateSteps(path, workers, t, kept);
    t[6] = Clock::now();
    if (std::getenv("QB_BENCH_STEPS"))
        std::fprintf(stderr,
                     "%d workers: open %.2f  load %.2f  run %.2f  read %.2f (source saves %.2f)  save %.2f  free %.2f\n",
                     workers, ms(t[0], t[1]), ms(t[1], t[2]), ms(t[2], t[3]), ms(t[3], t[4]), sourceSavesMs,
                     ms(t[4], t[5]), ms(t[5], t[6]));
    return found;
}

// An update with a store connection of its own, closed when it ends.
int update(const QString &path, int workers)
{
    std::unique_ptr<TqxSQLite> store;
    return update(path, workers, store);
}

int storedArticles(const QString &path)
{
    TSQLite connection(path);
    TSqlRows rows;
    connection.Query(QStringLiteral("SELECT count(*) FROM tblItem"), {}, rows);
    return rows.isEmpty() ? -1 : int(rows[0][0].toLongLong());
}

void updateRuns(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshStore(dir);
        auto mainForm = std::make_unique<TSQLite>(path);
        state.ResumeTiming();

        const int found = update(path, int(state.range(0)));

        state.PauseTiming();
        mainForm.reset();
        if (found != Feeds * ItemsPerFeed || storedArticles(path) != Feeds * ItemsPerFeed)
            state.SkipWithError("not every article was read and stored");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Feeds * ItemsPerFeed);
}

void UpdateRun(benchmark::State &state) { updateRuns(state); }

void UpdateRunLatency(benchmark::State &state)
{
    const LateServer late;
    updateRuns(state);
}

// ---- The floor ---------------------------------------------------------------------------------

size_t collect(char *data, size_t size, size_t count, void *user)
{
    static_cast<std::string *>(user)->append(data, size * count);
    return size * count;
}

struct Row {
    std::string title, link, guid, date, html, plain;
};

std::string textOf(xmlNode *node)
{
    xmlChar *content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char *>(content) : "";
    xmlFree(content);
    return text;
}

// Tags out, one pass.
std::string stripTags(const std::string &html)
{
    std::string out;
    out.reserve(html.size());
    bool inTag = false;
    for (char c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            out += c;
    }
    return out;
}

void parseItems(const std::string &body, std::vector<Row> &rows)
{
    xmlDocPtr doc = xmlReadMemory(body.data(), int(body.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc)
        return;
    xmlNode *channel = xmlDocGetRootElement(doc)->children;
    for (; channel && channel->type != XML_ELEMENT_NODE; channel = channel->next) {
    }
    for (xmlNode *item = channel ? channel->children : nullptr; item; item = item->next) {
        if (item->type != XML_ELEMENT_NODE || xmlStrcmp(item->name, BAD_CAST "item") != 0)
            continue;
        Row row;
        for (xmlNode *field = item->children; field; field = field->next) {
            if (field->type != XML_ELEMENT_NODE)
                continue;
            const std::string name = reinterpret_cast<const char *>(field->name);
            if (name == "title")
                row.title = textOf(field);
            else if (name == "link")
                row.link = textOf(field);
            else if (name == "guid")
                row.guid = textOf(field);
            else if (name == "pubDate")
                row.date = textOf(field);
            else if (name == "description") {
                row.html = textOf(field);
                row.plain = stripTags(row.html);
            }
        }
        rows.push_back(std::move(row));
    }
    xmlFreeDoc(doc);
}

// The threads take feeds from one counter, each with its own handle (connections kept).
template <class PerFeed> void fetchers(int count, PerFeed perFeed)
{
    std::atomic<int> next{1};
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t) {
        threads.emplace_back([&, t] {
            CURL *curl = curl_easy_init();
            std::string body;
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            for (int feed; (feed = next.fetch_add(1)) <= Feeds;) {
                body.clear();
                curl_easy_setopt(curl, CURLOPT_URL, feedUrl(feed).c_str());
                curl_easy_perform(curl);
                long status = 0;
                curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
                perFeed(t, int(status), body);
            }
            curl_easy_cleanup(curl);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
}

void insertRaw(const QString &path, const std::vector<std::vector<Row>> &perThread)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO tblItem (title,url,description,sourceID,htmldescription,crawlID,guid,published,"
                       "dateadded,markItem,dateadded_daynum,score,readtime) VALUES (?,?,?,1,?,-1,?,?,?,1,46000,-1,0)",
                       -1, &stmt, nullptr);
    const char *added = "2026-12-17T07:00:00+00:00";
    for (const auto &rows : perThread) {
        for (const Row &row : rows) {
            sqlite3_bind_text(stmt, 1, row.title.data(), int(row.title.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, row.link.data(), int(row.link.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, row.plain.data(), int(row.plain.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 4, row.html.data(), int(row.html.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 5, row.guid.data(), int(row.guid.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 6, row.date.data(), int(row.date.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 7, added, -1, SQLITE_STATIC);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void floorRuns(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshStore(dir);
        auto mainForm = std::make_unique<TSQLite>(path);
        state.ResumeTiming();

        std::vector<std::vector<Row>> rows(size_t(state.range(0)));
        fetchers(int(state.range(0)), [&rows](int thread, int status, const std::string &body) {
            if (status == 200)
                parseItems(body, rows[size_t(thread)]);
        });
        insertRaw(path, rows);

        state.PauseTiming();
        mainForm.reset();
        if (storedArticles(path) != Feeds * ItemsPerFeed)
            state.SkipWithError("not every article was stored");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Feeds * ItemsPerFeed);
}

void CombinedFloor(benchmark::State &state) { floorRuns(state); }

void FloorLatency(benchmark::State &state)
{
    const LateServer late;
    floorRuns(state);
}

// ---- newsboat ---------------------------------------------------------------------------------

const char *const NewsboatProgram = "/usr/bin/newsboat";

// newsboat reloading every feed into a fresh cache of its own, with state.range(0) reload threads;
// its home is a fresh folder, so nothing of the user's is read or written.
void Newsboat(benchmark::State &state)
{
    if (!QFile::exists(QString::fromLatin1(NewsboatProgram))) {
        state.SkipWithError("newsboat is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString urls = dir.filePath(QStringLiteral("urls"));
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString cache = dir.filePath(QStringLiteral("cache.db"));
    {
        std::ofstream list(urls.toStdString());
        for (int feed = 1; feed <= Feeds; ++feed)
            list << feedUrl(feed) << "\n";
        std::ofstream settings(config.toStdString());
        settings << "reload-threads " << state.range(0) << "\n";
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config.d")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data.d")));
    for (auto _ : state) {
        state.PauseTiming();
        for (const char *suffix : {"", "-journal", "-wal", "-shm", ".lock"})
            QFile::remove(cache + QLatin1String(suffix));
        QProcess newsboat;
        newsboat.setProcessEnvironment(environment);
        newsboat.setProgram(QString::fromLatin1(NewsboatProgram));
        newsboat.setArguments({QStringLiteral("-u"), urls, QStringLiteral("-c"), cache, QStringLiteral("-C"), config,
                               QStringLiteral("-x"), QStringLiteral("reload")});
        state.ResumeTiming();

        newsboat.start();
        newsboat.waitForFinished(600000);

        state.PauseTiming();
        sqlite3 *db = nullptr;
        int stored = -1;
        if (sqlite3_open_v2(cache.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM rss_item", -1, &stmt, nullptr) == SQLITE_OK
                && sqlite3_step(stmt) == SQLITE_ROW)
                stored = sqlite3_column_int(stmt, 0);
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        if (newsboat.exitCode() != 0 || stored != Feeds * ItemsPerFeed)
            state.SkipWithError("newsboat did not store every article");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Feeds * ItemsPerFeed);
}

// What a re-run asks about: every subscription's address and Last-Modified, read raw from the store.
struct Subscription {
    std::string url, lastModified;
};

std::vector<Subscription> storedSubscriptions(const QString &path)
{
    std::vector<Subscription> subscriptions;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT url, dateupdated FROM tblSource", -1, &stmt, nullptr);
        auto text = [stmt](int column) {
            const auto *value = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
            return std::string(value ? value : "");
        };
        while (sqlite3_step(stmt) == SQLITE_ROW)
            subscriptions.push_back({text(0), text(1)});
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return subscriptions;
}

// Six libcurl handles sending each subscription the conditional HEAD the update sends; answers how
// many got 304.
int conditionalRequests(const std::vector<Subscription> &subscriptions)
{
    std::atomic<size_t> next{0};
    std::atomic<int> unchanged{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            CURL *curl = curl_easy_init();
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
            for (size_t i; (i = next.fetch_add(1)) < subscriptions.size();) {
                const Subscription &subscription = subscriptions[i];
                curl_slist *headers =
                    curl_slist_append(nullptr, ("If-Modified-Since: " + subscription.lastModified).c_str());
                curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
                curl_easy_setopt(curl, CURLOPT_URL, subscription.url.c_str());
                curl_easy_perform(curl);
                long status = 0;
                curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
                if (status == 304)
                    ++unchanged;
                curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
                curl_slist_free_all(headers);
            }
            curl_easy_cleanup(curl);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    return unchanged;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The medians of the nothing-new turns, for the ratios printed at the end.
double nothingNewMs = 0, conditionalFloorMs = 0, requestsAloneMs = 0;

// A nothing-new run takes about as long as a passing burst of load on this machine, so the update
// and its floors take turns (which goes first rotates) and each is given by its median: a burst then
// weighs on all alike, and once. The floor reads what it asks about from the store, as the update
// must; the requests alone are measured too.
void NothingNewTurns(benchmark::State &state)
{
    constexpr int Turns = 31;
    QTemporaryDir dir;
    const QString path = freshStore(dir);
    const TSQLite mainForm(path);
    std::unique_ptr<TqxSQLite> runStore; // kept from one update to the next, as the main form keeps it
    update(path, 6, runStore); // stores every Last-Modified
    const std::vector<Subscription> known = storedSubscriptions(path);
    std::vector<double> times[3];
    for (auto _ : state) {
        for (int turn = 0; turn < Turns; ++turn) {
            for (int step = 0; step < 3; ++step) {
                const int which = (turn + step) % 3;
                const Clock::time_point start = Clock::now();
                const bool nothingNew = which == 0   ? update(path, 6, runStore) == 0
                                        : which == 1 ? conditionalRequests(storedSubscriptions(path)) == Feeds
                                                     : conditionalRequests(known) == Feeds;
                if (!nothingNew) {
                    state.SkipWithError("a conditional request found something new");
                    return;
                }
                times[which].push_back(ms(start, Clock::now()));
            }
        }
    }
    nothingNewMs = median(times[0]);
    conditionalFloorMs = median(times[1]);
    requestsAloneMs = median(times[2]);
    state.counters["update_ms"] = nothingNewMs;
    state.counters["floor_ms"] = conditionalFloorMs;
    state.counters["requests_ms"] = requestsAloneMs;
}

BENCHMARK(UpdateRun)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(CombinedFloor)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(UpdateRunLatency)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(FloorLatency)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(Newsboat)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(NothingNewTurns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

// In a process of its own, so that nothing an earlier run left in the heap counts: one update with
// six workers into a fresh store; prints the resident memory before it and the peak.
int measureOneUpdate(int argc, char **argv)
{
    serverPort = plainPort = std::atoi(argv[2]);
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QTemporaryDir dir;
    const QString path = freshStore(dir);
    const double before = memoryMB("VmRSS:");
    const int found = update(path, 6);
    std::printf("%d %.1f %.1f\n", found, before, peakMemoryMB());
    return 0;
}

void reportMemory(const char *self)
{
    QProcess probe;
    probe.start(QString::fromLocal8Bit(self), {QStringLiteral("--one-update"), QString::number(serverPort)});
    probe.waitForFinished(600000);
    const QList<QByteArray> values = probe.readAllStandardOutput().trimmed().split(' ');
    if (values.size() != 3) {
        std::printf("peak memory: the probe failed\n");
        return;
    }
    const double peak = values[2].toDouble();
    std::printf("%-44s %6.1f MB (%s articles; %.1f MB before it)   (goal %s < 60 MB)\n",
                "peak resident memory of one update", peak, values[0].constData(), values[1].toDouble(),
                peak < 60 ? "met:" : "MISSED:");
}

// For a profile of the nothing-new update alone: one update that stores everything, then count
// nothing-new updates (the first update is over before the profiler is told to start, with
// perf record -D or by attaching).
int nothingNewLoop(int argc, char **argv, int count)
{
    pid_t child = 0;
    serverPort = plainPort = benchfeeds::StartFeedServer(child);
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QTemporaryDir dir;
    const QString path = freshStore(dir);
    const TSQLite mainForm(path);
    std::unique_ptr<TqxSQLite> runStore;
    update(path, 6, runStore);
    std::fprintf(stderr, "stored; the nothing-new updates follow\n");
    const Clock::time_point start = Clock::now();
    for (int n = 0; n < count; ++n)
        update(path, 6, runStore);
    std::fprintf(stderr, "%.2f ms each\n", ms(start, Clock::now()) / count);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 0;
}

// The feed servers, forked before any thread exists: fork is only safe then.
pid_t serverChild = 0, lateServerChild = 0;

const qbbench::Register benchSetup({
    .app = qbbench::App::Core,
    .beforeApplication = [](int argc, char **argv) {
        if (argc == 3 && std::strcmp(argv[1], "--one-update") == 0)
            return measureOneUpdate(argc, argv); // with the server of the process that started it
        if (argc == 3 && std::strcmp(argv[1], "--nothing-new") == 0)
            return nothingNewLoop(argc, argv, std::atoi(argv[2]));
        serverPort = plainPort = benchfeeds::StartFeedServer(serverChild);
        latencyPort = benchfeeds::StartFeedServer(lateServerChild, LatencyMs);
        return serverPort == 0 || latencyPort == 0 ? 1 : -1;
    },
    .afterApplication = [] { curl_global_init(CURL_GLOBAL_DEFAULT); },
    .report = [](const RatioReporter &reporter, const char *program) {
        std::printf("project / floor, same run:\n");
        reporter.ratio("update 300 x 50 (6 workers) / combined floor", "UpdateRun/6/iterations:3/real_time",
                       "CombinedFloor/6/iterations:3/real_time", 1.5);
        reporter.ratio("the same, each answer 100 ms late", "UpdateRunLatency/6/iterations:2/real_time",
                       "FloorLatency/6/iterations:2/real_time", 1.2);
        // newsboat's time over ours: the goal is at least six times faster.
        const auto ours = reporter.times.find("UpdateRun/6/iterations:3/real_time");
        for (const char *threads : {"1", "6"}) {
            const auto theirs = reporter.times.find(std::string("Newsboat/") + threads + "/iterations:2/real_time");
            if (ours == reporter.times.end() || theirs == reporter.times.end() || ours->second <= 0)
                continue;
            const double r = theirs->second / ours->second;
            const std::string what = std::string("newsboat (") + threads + " threads) / update (6 workers)";
            std::printf("%-48s %6.2f   (goal %s at least 6.0)\n", what.c_str(), r, r >= 6 ? "met:" : "MISSED:");
        }
        if (conditionalFloorMs > 0 && requestsAloneMs > 0) {
            const double r = nothingNewMs / conditionalFloorMs;
            std::printf("%-48s %6.2f   (goal %s %.1f; medians %.2f / %.2f ms)\n", "nothing-new run / conditional floor",
                        r, r <= 1.3 ? "met:" : "MISSED:", 1.3, nothingNewMs, conditionalFloorMs);
            std::printf("%-48s %6.2f   (for comparison; %.2f ms)\n", "nothing-new run / the requests alone",
                        nothingNewMs / requestsAloneMs, requestsAloneMs);
        }
        reporter.ratio("12 workers / 6 workers", "UpdateRun/12/iterations:3/real_time",
                       "UpdateRun/6/iterations:3/real_time", 1.0);
        // The same step for the floor: above 1 when the machine (or the server) gives twelve threads
        // less than six.
        reporter.reference("floor: 12 threads / 6 threads", "CombinedFloor/12/iterations:3/real_time",
                           "CombinedFloor/6/iterations:3/real_time");
        reportMemory(program);
    },
    .atExit = [] {
        for (const pid_t server : {serverChild, lateServerChild}) {
            kill(server, SIGKILL);
            waitpid(server, nullptr, 0);
        }
    },
});
