// The store's bulk paths against what the library does on its own, each pair in the same run:
//   SaveItemBatches / RawInsertBatches    100,000 articles through SaveItem, committed every 50
//                                         (as the saving thread does), against one prepared
//                                         INSERT with the same commits
//   SaveItemOneTransaction / RawInsertOneTransaction
//                                         the same 100,000 articles in one transaction
//   ListOneSource / RawSelectOneSource    the article list of one source of 10,000 articles in a
//                                         store of 100,000, with its computed scores, against the
//                                         same SELECT stepped through (integer columns as integers)
//   ListAll / RawSelectAll                the list of all 100,000 articles
// After the runs the ratios project / floor are printed. Run by hand: build/bench/store_bench.
#include "bench/BenchMain.h"
#include "bench/RatioReporter.h"
#include "core/store/StoreStatements.h"
#include "core/store/clsSQLite.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// Times the project's store against plain SQLite calls doing the same work, in pairs that share
// their input. The insert pairs start each iteration from a fresh database and newly made
// articles, prepared while the clock is paused, and one number steers their commits. The list
// pairs read one large database that is built on first use, before their timed loops begin. At the
// end the report looks the results up by full benchmark name, so functions, registrations and
// report strings have to change together.
constexpr int SavedArticles = 100000;
constexpr int Sources = 10; // the large store: 10,000 articles each
constexpr int ListedSource = 3;
// 100,000 / 100 would be 1,000, which the upper bound cuts to 50, so the batch benchmarks make
// 2,000 commits that carry rows.
constexpr int BatchStep = 50; // count / 100, held within 10 to 50

QString templatePath() { return QStringLiteral(QB_DIST_DIR "/clean.db"); }

// A fresh copy of the template with one category and the feeds.
QString freshDatabase(const QTemporaryDir &dir, const QString &name = QStringLiteral("bench.db"))
{
    const QString path = dir.filePath(name);
    // QFile::copy does not overwrite an existing file, so the database of the iteration before has
    // to go first. Its -wal and -shm files go too, since a leftover log does not belong to the new
    // copy.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    QFile::copy(templatePath(), path);
    // The copy takes over the template's permissions, so a read-only template would otherwise give
    // a database that refuses the inserts.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "INSERT INTO tblSourceCategory (categoryID, categoryName, parentID) VALUES (1, 'News', 0);",
                 nullptr, nullptr, nullptr);
    // The IDs run from 1 to 10, the same range that article() deals its articles out to.
    for (int s = 1; s <= Sources; ++s) {
        const QByteArray sql = QStringLiteral("INSERT INTO tblSource (ID, title, url, categoryID, sourcetype, Score, "
                                              "userscore, private) VALUES (%1, 'Feed %1', 'http://feed%1.example/rss', "
                                              "1, 0, 5, 1, 0);")
                                   .arg(s)
                                   .toUtf8();
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return path;
}

// Builds n words by stepping through the pool 7 places at a time. As 7 and 12 share no factor,
// twelve words in a row are all different: seed 0 starts "reading the article interest". Seeds 12
// apart give the same text.
QString words(int n, int seed)
{
    static const char *const pool[] = {"reading", "store", "article", "vocabulary", "feed", "score",
                                       "word",    "the",   "of",      "interest",   "news", "daily"};
    QString text;
    for (int i = 0; i < n; ++i) {
        if (i)
            text += u' ';
        text += QLatin1String(pool[(i * 7 + seed) % 12]);
    }
    return text;
}

// One article as a feed reader makes it: about 1 KB of text.
std::unique_ptr<TqxRSSItem> article(int n)
{
    auto item = std::make_unique<TqxRSSItem>();
    // The running number makes the guid and url unique, so no two articles of a run share them.
    item->guid = QStringLiteral("http://feed.example/item/%1").arg(n);
    item->url = item->guid;
    item->title = QStringLiteral("Article %1 about ").arg(n) + words(6, n);
    item->description = words(120, n);
    item->htmldescription = QStringLiteral("<p>") + item->description + QStringLiteral("</p>");
    item->author = QStringLiteral("Author %1").arg(n % 50);
    item->published = QStringLiteral("2007-05-14T09:03:07+02:00");
    // Article 12 goes to source 3 and article 10 to source 1. Since 100,000 is a multiple of 10,
    // each source gets exactly 10,000, the row count that the one-source list checks for.
    item->sourceID = 1 + n % Sources;
    item->crawlID = -1;
    item->score = n % 97;
    item->words = 120;
    item->itemsize = int(item->description.size());
    item->noun = n % 11;
    item->verb = n % 7;
    return item;
}

// Makes all the articles up front and keeps them in memory, so that building their texts stays out
// of the timed part.
std::vector<std::unique_ptr<TqxRSSItem>> articles()
{
    std::vector<std::unique_ptr<TqxRSSItem>> items;
    items.reserve(SavedArticles);
    for (int n = 0; n < SavedArticles; ++n)
        items.push_back(article(n));
    return items;
}

// Saves all the articles through SaveItem, committing after every commitEvery of them; 0 means one
// transaction for the whole run. The vector keeps ownership, and SaveItem gets a plain pointer.
void saveItems(benchmark::State &state, int commitEvery)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshDatabase(dir);
        auto items = articles();
        auto store = std::make_unique<TqxSQLite>(path);
        state.ResumeTiming();

        store->BeginTransaction();
        for (int n = 0; n < SavedArticles; ++n) {
            store->SaveItem(items[size_t(n)].get(), true);
            // Counts from 1, so with 50 the first commit follows article number 49. The last one
            // falls exactly on the final article, which leaves the closing commit below with an
            // empty transaction.
            if (commitEvery > 0 && (n + 1) % commitEvery == 0) {
                store->CommitTransaction();
                store->BeginTransaction();
            }
        }
        store->CommitTransaction();

        state.PauseTiming();
        // Closed while the clock is paused, because closing the last connection can write the log
        // back into the database. It also has to be closed before the next iteration deletes the
        // file.
        store.reset();
        items.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * SavedArticles);
}

// The same rows and columns as SaveItem writes, through one prepared statement.
void rawInsert(benchmark::State &state, int commitEvery)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshDatabase(dir);
        auto items = articles();
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        // In WAL mode with synchronous NORMAL a commit appends to the log without waiting for the
        // disk each time. With SQLite's defaults the 2,000 commits would mostly measure disk
        // syncs.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        state.ResumeTiming();

        sqlite3_stmt *stmt = nullptr;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const QByteArray sql = storesql::SaveItemInsert.toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        // Taken once, so all rows carry the same time and the loop does not pay for formatting it.
        const QByteArray added = TqxSQLite::NowAsIsoText().toUtf8();
        int n = 0;
        for (const auto &item : items) {
            // SQLITE_STATIC below tells SQLite not to copy the bytes, so these arrays have to live
            // until the step is done. Binding a temporary toUtf8() directly would leave a dangling
            // pointer.
            const QByteArray texts[] = {item->title.toUtf8(),     item->url.toUtf8(),       item->description.toUtf8(),
                                        item->htmldescription.toUtf8(), item->author.toUtf8(), item->published.toUtf8(),
                                        item->guid.toUtf8(),      item->comment.toUtf8(),   item->media.toUtf8(),
                                        item->permalinksource.toUtf8()};
            auto text = [stmt](int index, const QByteArray &value) {
                sqlite3_bind_text(stmt, index, value.constData(), int(value.size()), SQLITE_STATIC);
            };
            // Parameters are numbered from 1 and do not follow the order of the array: the HTML
            // description, texts[3], goes to 5 because the source ID takes 4. Together the calls
            // fill 1 to 29 without a gap.
            text(1, texts[0]);
            text(2, texts[1]);
            text(3, texts[2]);
            sqlite3_bind_int(stmt, 4, item->sourceID);
            text(5, texts[3]);
            sqlite3_bind_int(stmt, 6, item->crawlID);
            text(7, texts[4]);
            text(8, texts[5]);
            text(9, texts[6]);
            text(10, added);
            text(11, texts[7]);
            // These 16 values go to parameters 12 to 27, so their order has to match the columns
            // of the statement. A value added here also needs a new loop bound and moves the two
            // texts that follow at 28 and 29.
            const int ints[] = {item->flesch, item->words, item->images, item->itemsize, item->preposition, item->verb,
                                item->adverb, item->adjective, item->noun, item->pronoun, item->unknown, item->male,
                                item->female, 1, 46000, item->score};
            for (int i = 0; i < 16; ++i)
                sqlite3_bind_int(stmt, 12 + i, ints[i]);
            text(28, texts[8]);
            text(29, texts[9]);
            sqlite3_step(stmt);
            // Makes the statement ready for the next row. The old bindings survive a reset, but
            // the next pass replaces all 29 before it steps.
            sqlite3_reset(stmt);
            if (commitEvery > 0 && ++n % commitEvery == 0) {
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            }
        }
        // An unfinalized statement would make sqlite3_close refuse to close the connection.
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * SavedArticles);
}

void SaveItemBatches(benchmark::State &state) { saveItems(state, BatchStep); }
void RawInsertBatches(benchmark::State &state) { rawInsert(state, BatchStep); }
void SaveItemOneTransaction(benchmark::State &state) { saveItems(state, 0); }
void RawInsertOneTransaction(benchmark::State &state) { rawInsert(state, 0); }

// The store of 100,000 articles, made once.
const QString &largeStore()
{
    // Declared before the path because the initialiser below creates the file in it; being static,
    // the directory lasts until the program ends.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = freshDatabase(dir, QStringLiteral("large.db"));
        TqxSQLite store(p);
        store.BeginTransaction();
        // Makes and drops the articles one at a time, so the 100,000 are not all in memory
        // together.
        for (int n = 0; n < SavedArticles; ++n) {
            auto item = article(n);
            store.SaveItem(item.get(), false);
        }
        store.CommitTransaction();
        store.Connection().Checkpoint();
        return p;
    }();
    return path;
}

// Opens the store before the loop, so that only LoadItems and the count check are timed. The check
// would also catch rows left over from the pass before, as the count would then exceed the
// expected one.
void list(benchmark::State &state, int sourceId, int expected)
{
    TqxSQLite store(largeStore());
    for (auto _ : state) {
        store.LoadItems(sourceId, false, 0, 0, 0, false);
        if (store.items->Count() != expected)
            state.SkipWithError("wrong number of rows");
    }
    state.SetItemsProcessed(state.iterations() * expected);
}

// The same statement with the same values, stepped through: integer columns read as integers,
// texts as the library's text.
void rawSelect(benchmark::State &state, int sourceId, int expected)
{
    sqlite3 *db = nullptr;
    sqlite3_open(largeStore().toUtf8().constData(), &db);
    const QByteArray sql = storesql::LoadItems(sourceId, false, false, 0, false).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    for (auto _ : state) {
        // Source 0 asks for all articles, and then there is no value to bind.
        if (sourceId != 0)
            sqlite3_bind_int(stmt, 1, sourceId);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Fetches every column, since SQLite would otherwise be spared the work of handing the
            // values over. Anything not stored as an integer, such as a floating-point score, is
            // converted to text here.
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER)
                    benchmark::DoNotOptimize(sqlite3_column_int(stmt, c));
                else
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            }
            ++rows;
        }
        // Needed before the next iteration, as SQLite rejects a bind on a statement that has been
        // stepped and not reset.
        sqlite3_reset(stmt);
        if (rows != expected)
            state.SkipWithError("wrong number of rows");
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * expected);
}

// 100,000 / 10 gives the 10,000 rows expected of one source.
void ListOneSource(benchmark::State &state) { list(state, ListedSource, SavedArticles / Sources); }
void RawSelectOneSource(benchmark::State &state) { rawSelect(state, ListedSource, SavedArticles / Sources); }
void ListAll(benchmark::State &state) { list(state, 0, SavedArticles); }
void RawSelectAll(benchmark::State &state) { rawSelect(state, 0, SavedArticles); }

} // namespace

// Real time is used because waiting for the disk does not show up in CPU time. This setting and
// the iteration count both become part of the benchmark's reported name.
BENCHMARK(SaveItemBatches)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(RawInsertBatches)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(SaveItemOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(RawInsertOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(ListOneSource)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(RawSelectOneSource)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(ListAll)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(RawSelectAll)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

const qbbench::Register benchSetup({
    .report = [](const RatioReporter &reporter, const char *) {
        std::printf("project / floor, same run:\n");
        // The names are the registered ones with their suffixes: changing Iterations(2) to 3 above
        // means writing "iterations:3" here as well.
        reporter.ratio("SaveItem, commits every 50 / raw inserts", "SaveItemBatches/iterations:2/real_time",
                       "RawInsertBatches/iterations:2/real_time", 2.0);
        reporter.ratio("SaveItem, one transaction / raw inserts", "SaveItemOneTransaction/iterations:2/real_time",
                       "RawInsertOneTransaction/iterations:2/real_time", 2.5);
        // The list of one source runs 5 iterations, unlike the other pairs, hence the different
        // suffix.
        reporter.ratio("list of one source (10,000) / raw SELECT", "ListOneSource/iterations:5/real_time",
                       "RawSelectOneSource/iterations:5/real_time", 3.0);
        reporter.ratio("list of all (100,000) / raw SELECT", "ListAll/iterations:2/real_time",
                       "RawSelectAll/iterations:2/real_time", 3.0);
    },
});
