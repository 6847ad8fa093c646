// The subscription tree of a large store: reading 2,000 subscriptions in 100 categories (ten top
// categories with nine below each) into the tree frame and showing it expanded, as a reload of
// the database does. Goal: under 200 ms. Run: build/bench/tree_bench (offscreen by itself).
#include "bench/BenchMain.h"
#include "core/store/ReadInRSSFromDB.h"
#include "core/store/clsSQLite.h"
#include "mainwindow/ui/formBlogTree.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// 2,000 / 100 gives 20 subscriptions in each category.
constexpr int Categories = 100;
constexpr int Subscriptions = 2000;

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        fprintf(stderr, "%s\n", error);
        sqlite3_free(error);
        std::abort();
    }
}

// Fills only categories and subscriptions, since the tree is read without any article being added.
QString makeStore(const QString &path)
{
    QFile::copy(QStringLiteral(QB_DIST_DIR "/clean.db"), path);
    // The copy inherits the permissions of clean.db, so write access is granted before the
    // inserts.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    exec(db, "BEGIN");
    sqlite3_stmt *category = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tblSourceCategory(categoryName,parentID,DateAdded) VALUES(?,?,'')", -1,
                       &category, nullptr);
    for (int c = 1; c <= Categories; ++c) {
        const QByteArray name = QStringLiteral("Category %1").arg(c).toUtf8();
        sqlite3_bind_text(category, 1, name.constData(), -1, SQLITE_TRANSIENT);
        // Category 11 gives 10 % 10 + 1 = 1 and category 100 gives 99 % 10 + 1 = 10; the first ten
        // get parent 0.
        sqlite3_bind_int(category, 2, c > 10 ? (c - 1) % 10 + 1 : 0);
        sqlite3_step(category);
        // A statement must be reset before it can take new values and run again.
        sqlite3_reset(category);
    }
    sqlite3_finalize(category);
    sqlite3_stmt *source = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO tblSource(title,url,domainName,dateupdated,categoryID,parseError,Score,AutoUpdate,"
                       "sourcetype,httpContentLength,private) VALUES(?,?,'','',?,0,0,0,0,0,0)",
                       -1, &source, nullptr);
    for (int s = 1; s <= Subscriptions; ++s) {
        const QByteArray title = QStringLiteral("Subscription number %1").arg(s).toUtf8();
        const QByteArray url = QStringLiteral("http://feeds%1.example/rss.xml").arg(s).toUtf8();
        sqlite3_bind_text(source, 1, title.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(source, 2, url.constData(), -1, SQLITE_TRANSIENT);
        // Subscription 99 goes to category 100, and 100 wraps round to 1.
        sqlite3_bind_int(source, 3, s % Categories + 1);
        sqlite3_step(source);
        sqlite3_reset(source);
    }
    sqlite3_finalize(source);
    // Committed and closed before the benchmark opens the same file through TqxSQLite, which could
    // not see the rows earlier.
    exec(db, "COMMIT");
    sqlite3_close(db);
    return path;
}

void BM_BuildAndShowTheTree(benchmark::State &state)
{
    // The declaration order matters: destruction runs backwards, so the frame goes before the
    // store it points to, and the store before the folder holding its file.
    QTemporaryDir dir;
    const QString path = makeStore(dir.filePath(QStringLiteral("tree.db")));
    TqxSQLite store(path);
    TfrmBlogTree frame;
    frame.resize(280, 700);
    frame.show();
    // Handles the events of the first showing, so that they do not fall into the first measured
    // iteration.
    QApplication::processEvents();
    int feeds = 0;
    for (auto _ : state) {
        // The same frame is reloaded each time: the first iteration fills an empty tree, the later
        // ones also clear the previous one.
        frame.BeginUpdate();
        frame.SetStore(&store);
        // The expanded state has to be saved before the nodes are cleared, and can be restored
        // only once ReadAll has built the new ones.
        frame.SaveExpanded();
        frame.ClearSubscriptions();
        TReadInRSSFromDB reader;
        reader.tree = &frame;
        // Asked for after the clearing, so the reader starts from the node that is current then.
        reader.rootNode = frame.SubscriptionsNode();
        reader.store = &store;
        reader.ReadAll();
        frame.RestoreExpanded();
        frame.EndUpdate();
        frame.GetTree()->expandAll();
        // Paints at once instead of queueing; the turn of the event loop after it handles what is
        // left, so showing the tree is inside the measured time.
        frame.repaint();
        QApplication::processEvents();
        feeds = frame.GetFeedCount();
    }
    // The count from the last iteration, 2,000 when every subscription reached the tree.
    state.counters["feeds"] = feeds;
}
BENCHMARK(BM_BuildAndShowTheTree)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

const qbbench::Register benchSetup({.app = qbbench::App::Widgets});
