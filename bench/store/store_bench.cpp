// The store's bulk paths against what the disk and the library do on their own:
//   SaveItemBatches     100,000 articles through SaveItem, committed in batches of 50 as the
//                       saving thread does;
//   PlainInsert         the same rows through one prepared statement in one transaction: the
//                       physical reference of this machine;
//   LoadArticleList     an article list of 10,000 rows with its computed scores;
//   PlainSelect         the same query stepped through with the library alone.
// Each reports rows per second (items_per_second). Run by hand: build/bench/store_bench.
#include "core/store/clsSQLite.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

constexpr int SavedArticles = 100000;
constexpr int ListedArticles = 10000;
constexpr int BatchStep = 50; // count / 100, held within 10 to 50

QString templatePath() { return QStringLiteral(QB_DIST_DIR "/clean.db"); }

// A fresh copy of the template with one category and one feed.
QString freshDatabase(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    QFile::remove(path);
    QFile::copy(templatePath(), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "INSERT INTO tblSourceCategory (categoryID, categoryName, parentID) VALUES (1, 'News', 0);"
                 "INSERT INTO tblSource (ID, title, url, categoryID, sourcetype, Score, userscore, private) "
                 "VALUES (1, 'Feed', 'http://feed.example/rss', 1, 0, 5, 1, 0);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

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
    item->guid = QStringLiteral("http://feed.example/item/%1").arg(n);
    item->url = item->guid;
    item->title = QStringLiteral("Article %1 about ").arg(n) + words(6, n);
    item->description = words(120, n);
    item->htmldescription = QStringLiteral("<p>") + item->description + QStringLiteral("</p>");
    item->author = QStringLiteral("Author %1").arg(n % 50);
    item->published = QStringLiteral("2007-05-14T09:03:07+02:00");
    item->sourceID = 1;
    item->crawlID = -1;
    item->score = n % 97;
    item->words = 120;
    item->itemsize = int(item->description.size());
    item->noun = n % 11;
    item->verb = n % 7;
    return item;
}

void SaveItemBatches(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshDatabase(dir);
        TqxSQLite store(path);
        std::vector<std::unique_ptr<TqxRSSItem>> items;
        items.reserve(SavedArticles);
        for (int n = 0; n < SavedArticles; ++n)
            items.push_back(article(n));
        state.ResumeTiming();

        store.BeginTransaction();
        for (int n = 0; n < SavedArticles; ++n) {
            store.SaveItem(items[size_t(n)].get(), true);
            if ((n + 1) % BatchStep == 0) {
                store.CommitTransaction();
                store.BeginTransaction();
            }
        }
        store.CommitTransaction();
    }
    state.SetItemsProcessed(state.iterations() * SavedArticles);
}

void PlainInsert(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshDatabase(dir);
        std::vector<std::unique_ptr<TqxRSSItem>> items;
        items.reserve(SavedArticles);
        for (int n = 0; n < SavedArticles; ++n)
            items.push_back(article(n));
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        state.ResumeTiming();

        sqlite3_stmt *stmt = nullptr;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO tblItem (title,url,description,sourceID,htmldescription,crawlID,author,"
                           "published,guid,dateadded,markItem,dateadded_daynum,score,words,itemsize,noun,verb,"
                           "readtime) VALUES (?,?,?,?,?,?,?,?,?,?,1,?,?,?,?,?,?,0)",
                           -1, &stmt, nullptr);
        const QByteArray added = TqxSQLite::NowAsIsoText().toUtf8();
        for (const auto &item : items) {
            const QByteArray texts[] = {item->title.toUtf8(),  item->url.toUtf8(),       item->description.toUtf8(),
                                        item->htmldescription.toUtf8(), item->author.toUtf8(),
                                        item->published.toUtf8(), item->guid.toUtf8()};
            sqlite3_bind_text(stmt, 1, texts[0].constData(), int(texts[0].size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, texts[1].constData(), int(texts[1].size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 3, texts[2].constData(), int(texts[2].size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(stmt, 4, item->sourceID);
            sqlite3_bind_text(stmt, 5, texts[3].constData(), int(texts[3].size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(stmt, 6, item->crawlID);
            sqlite3_bind_text(stmt, 7, texts[4].constData(), int(texts[4].size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 8, texts[5].constData(), int(texts[5].size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 9, texts[6].constData(), int(texts[6].size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 10, added.constData(), int(added.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(stmt, 11, 39216);
            sqlite3_bind_int(stmt, 12, item->score);
            sqlite3_bind_int(stmt, 13, item->words);
            sqlite3_bind_int(stmt, 14, item->itemsize);
            sqlite3_bind_int(stmt, 15, item->noun);
            sqlite3_bind_int(stmt, 16, item->verb);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * SavedArticles);
}

// A database holding the listed articles, made once.
const QString &listDatabase()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = freshDatabase(dir);
        TqxSQLite store(p);
        store.BeginTransaction();
        for (int n = 0; n < ListedArticles; ++n) {
            auto item = article(n);
            store.SaveItem(item.get(), false);
            if ((n + 1) % BatchStep == 0) {
                store.CommitTransaction();
                store.BeginTransaction();
            }
        }
        store.CommitTransaction();
        return p;
    }();
    return path;
}

void LoadArticleList(benchmark::State &state)
{
    TqxSQLite store(listDatabase());
    for (auto _ : state) {
        store.LoadItems(1, false, 0, 0, 0, false);
        if (store.items->Count() != ListedArticles)
            state.SkipWithError("wrong number of rows");
    }
    state.SetItemsProcessed(state.iterations() * ListedArticles);
}

void PlainSelect(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open(listDatabase().toUtf8().constData(), &db);
    const QByteArray sql = (QStringLiteral("SELECT ") + QStringLiteral(
        "i.title,i.description,i.sourceid,i.htmlDescription,i.dateAdded,i.id,i.author, i.published,i.url,"
        "i.score,i.density,i.images,i.words,i.itemsize,i.flesch,i.comment,i.markItem,i.flagID, "
        "i.Preposition, i.Verb, i.Adverb, i.Adjective, i.Noun, i.Pronoun, i.Unknown,i.media,s.score,"
        "s.userscore,s.sourceType,s.categoryID,i.readtime")
        + QStringLiteral(" FROM tblItem i INNER JOIN tblSource s ON i.sourceID = s.ID WHERE i.sourceID=1 AND "
                         "i.markItem NOT IN (3,2) ORDER BY i.score DESC")).toUtf8();
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            ++rows;
        }
        sqlite3_finalize(stmt);
        if (rows != ListedArticles)
            state.SkipWithError("wrong number of rows");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * ListedArticles);
}

} // namespace

BENCHMARK(SaveItemBatches)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(PlainInsert)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(LoadArticleList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainSelect)->Unit(benchmark::kMillisecond)->UseRealTime();
