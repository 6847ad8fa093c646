// The article list of a large store, through the main window as the user meets it: 100,000
// articles in ten feeds of 10,000, all inside the article date range. Measured:
//   - opening a feed's node until its 10,000 rows are painted (goal: under 200 ms),
//   - sorting the list by a header click until it is painted again (goal: under 300 ms),
//   - scrolling the list a page at a time from top to bottom, each page painted (time per page),
//   - the program's resident memory after the list is shown (goal: under 150 MB for the whole
//     program, the word-class dictionary and the vocabulary base included).
// Run: build/bench/mainwindow_articles_bench (offscreen by itself).
#include "bench/BenchMain.h"
#include "core/qxPreferences.h"
#include "core/store/QuillboxStoreServices.h"
#include "core/store/clsSQLite.h"
#include "feeds/qxTextAnalyser.h"
#include "core/tree/BlogTree.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "reader/ArticleListModel.h"
#include "reader/ui/formRssItems.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

namespace {

// Builds a throwaway home folder with a generated store, opens the real main window on it and
// times what the user sees in the article list. The first benchmark to run pays for this setup
// through bench(), outside its timed loop, and the others reuse the same window. Each one selects
// a feed's node, acts on the list and calls paint(), so a measured time ends with drawn rows and
// not with a queued repaint. The benchmarks run in the order they are registered, so the memory
// figures are taken before any sorting or scrolling. A failed setup is kept as text, and each
// benchmark then skips itself.
constexpr int Feeds = 10;
constexpr int ArticlesPerFeed = 10000;

// Aborts on an error, because timings over a half-filled store would mean nothing. SQLite
// allocates the message, so sqlite3_free must release it.
void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        sqlite3_free(error);
        std::abort();
    }
}

// A few hundred bytes of description, different per article.
QByteArray description(int n)
{
    static const char *const words[] = {"harbour", "council", "reported", "a", "change", "of", "plans", "for",
                                        "the", "old", "bridge", "while", "traders", "asked", "about", "rents",
                                        "and", "parking", "near", "market", "square", "on", "weekdays"};
    QByteArray text;
    // The article number alone fixes the seed, so each run gets the same text. Unsigned arithmetic
    // makes the overflow here and below a defined wrap-around.
    unsigned seed = unsigned(n) * 2654435761u;
    // The limit is worked out again from the new seed after each word, so it moves between 300 and
    // 699. The text ends at the first word that reaches the current limit and is never shorter
    // than 300 bytes.
    while (text.size() < 300 + int(seed % 400)) {
        seed = seed * 1103515245u + 12345u;
        // The higher bits choose the word, since the low bits of such a generator repeat after a
        // short period. 23 is the number of entries in words and must change with it.
        text += words[(seed >> 16) % 23];
        text += (seed >> 8) % 13 == 0 ? ". " : " ";
    }
    return text;
}

// 100,000 articles in ten feeds, added over the last 20 days, a third of them read.
void makeStore(const QString &path)
{
    QFile::copy(QStringLiteral(QB_DIST_DIR "/clean.db"), path);
    // The copy takes over the permissions of its source, which may be read-only in an installed
    // tree; the store has to be writable.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        TqxSQLite::SetServices(std::make_shared<TQuillboxStoreServices>());
        // The inner block ends this store's life before the same file is opened directly through
        // SQLite below.
        TqxSQLite store(path);
        TqxCategory category;
        category.categoryName = QStringLiteral("Bench");
        store.SaveCategory(&category);
        for (int feed = 1; feed <= Feeds; ++feed) {
            TqxBlogSource source;
            source.title = QStringLiteral("Feed %1").arg(feed);
            source.url = QStringLiteral("http://feed%1.example/rss.xml").arg(feed);
            // Read after SaveCategory, so the category has to be saved before the feeds that refer
            // to it.
            source.categoryID = category.categoryID;
            int32_t id = 0;
            store.SaveSource(&source, id);
        }
    }
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // One transaction for all the rows: otherwise SQLite would commit each of the 100,000 inserts
    // on its own, and the setup would take far longer.
    exec(db, "BEGIN");
    sqlite3_stmt *insert = nullptr;
    // 15 placeholders, filled below strictly in the order of the column list; the other columns
    // get constants. A new placeholder needs its bind call at the same position.
    sqlite3_prepare_v2(db,
                       "INSERT INTO tblItem(title,url,description,sourceID,htmldescription,crawlID,author,published,"
                       "guid,dateadded,comment,flesch,words,images,itemsize,preposition,verb,adverb,adjective,noun,"
                       "pronoun,unknown,male,female,markItem,dateadded_daynum,score,density,media,permalinksource,"
                       "readtime) VALUES(?,?,?,?,?,-1,?,?,?,?,'',?,?,0,?,0,0,0,0,0,0,0,0,0,?,?,?,0,'','',0)",
                       -1, &insert, nullptr);
    const TDateTime now = plat::Now();
    int n = 0;
    for (int feed = 1; feed <= Feeds; ++feed) {
        for (int i = 0; i < ArticlesPerFeed; ++i, ++n) {
            // One hour further back per article, starting again after 480: article 0 is added now,
            // article 479 just under 20 days ago, article 480 now again. Neighbouring rows thus
            // differ in date, and each feed covers the whole span.
            const TDateTime added = now - double(n % (20 * 24)) / 24.0;
            const QByteArray title = QStringLiteral("Article %1 of feed %2: the council and the harbour")
                                         .arg(i)
                                         .arg(feed)
                                         .toUtf8();
            const QByteArray url = QStringLiteral("http://feed%1.example/a/%2").arg(feed).arg(i).toUtf8();
            const QByteArray text = description(n);
            const QByteArray html = "<p>" + text + "</p>";
            const QByteArray guid = QStringLiteral("guid-%1").arg(n).toUtf8();
            const QByteArray date = TqxSQLite::DateToIsoText(added).toUtf8();
            const QByteArray author = (n % 3 ? "Ann Reed" : "Tom Hale");
            int k = 1;
            sqlite3_bind_text(insert, k++, title.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, k++, url.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, k++, text.constData(), -1, SQLITE_TRANSIENT);
            // The loop number serves as the feed's id, so the feeds saved above must have received
            // the ids 1 to 10 in that order.
            sqlite3_bind_int(insert, k++, feed);
            sqlite3_bind_text(insert, k++, html.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, k++, author.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, k++, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, k++, guid.constData(), -1, SQLITE_TRANSIENT);
            // The same text as the published date, so both date columns agree.
            sqlite3_bind_text(insert, k++, date.constData(), -1, SQLITE_TRANSIENT);
            // Runs from 40 to 89.
            sqlite3_bind_int(insert, k++, 40 + n % 50);          // flesch
            sqlite3_bind_int(insert, k++, text.count(' '));      // words
            sqlite3_bind_int(insert, k++, int(text.size() / 8)); // itemsize
            sqlite3_bind_int(insert, k++, n % 3 == 0 ? 0 : 1);   // markItem
            // The whole-day part of the same moment that is stored as text in dateadded; the two
            // must describe the same day.
            sqlite3_bind_int(insert, k++, int(plat::Trunc(added)));
            // Scatters the scores over 0 to 100, so that sorting by score has real work to do:
            // articles 1, 2 and 3 get 37, 74 and 10. 101 consecutive articles have 101 different
            // scores.
            sqlite3_bind_int(insert, k++, (n * 37) % 101);       // score
            if (sqlite3_step(insert) != SQLITE_DONE) {
                std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
                std::abort();
            }
            // Makes the statement ready to run again. The old bindings stay, but the next pass
            // replaces all 15.
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// Members are destroyed in reverse order, so the window goes before the temporary folder that
// holds its store. An empty failure means the setup worked.
struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
    QString failure;
    double loadedMb = 0; // resident memory once the window has loaded, before any list
};

long statusKb(const char *field);

Bench &bench()
{
    static Bench b;
    static bool made = false;
    if (made)
        return b;
    // Set before the work starts, so a failed setup is not tried again: later callers get the same
    // object with its failure text.
    made = true;
    const QString root = b.dir.path();
    // These must be set before the preferences and the window are created, so that paths derived
    // from them lead into the temporary folder and not to the user's own files.
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (root + "/Documents").toUtf8());
    QDir().mkpath(root + "/Documents");
    const QString dataFolder = root + QStringLiteral("/data/orlith/quillbox/");
    QDir().mkpath(dataFolder + QStringLiteral("dictionary"));
    // The program as installed: its word-class dictionary is part of the memory measured.
    QFile::copy(QStringLiteral(QB_DIST_DIR "/desktop client/dictionary/dictionary.dat"),
                dataFolder + QStringLiteral("dictionary/dictionary.dat"));
    TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
    plat::SetPrompter(std::make_unique<plat::ScriptedPrompter>());

    const QString path = root + QStringLiteral("/Documents/quillbox.db");
    makeStore(path);
    TqxPreferences prefs(dataFolder);
    prefs.Load();
    prefs.SetHasWizardBeenRun(true);
    // The result of the copy above is not looked at; the dictionary is switched on only if the
    // file has really arrived.
    prefs.SetUseDictionary(QFileInfo::exists(dataFolder + QStringLiteral("dictionary/dictionary.dat")));
    prefs.SetShowDownloadFeedsNowDialog(false);
    prefs.SetNewFeedsIntervall(0);
    prefs.SetItemFilterEnabled(true);
    prefs.SetItemFilterFrom(30);
    prefs.SetLastAccessedFile(path);
    // Saved before the window is created, so that it finds the path of the generated store and the
    // other settings when it loads.
    prefs.Save();

    b.form = std::make_unique<TForm1>();
    if (b.form->LoadFailed()) {
        b.failure = QStringLiteral("the main window did not load");
        return b;
    }
    b.form->resize(1200, 800);
    b.form->show();
    QElapsedTimer wait;
    wait.start();
    // The store may not be there yet when the window is shown. Events are processed until it
    // appears, for at most 20 seconds, after which the setup counts as failed.
    while (!b.form->Store() && wait.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents();
    if (!b.form->Store())
        b.failure = QStringLiteral("the store did not open");
    b.loadedMb = double(statusKb("VmRSS")) / 1024.0;
    return b;
}

// Finds the node by the caption that makeStore gave the feed. The walk goes on after a hit, but
// the first match is kept. The result is null for a number outside 1 to 10, and the callers use it
// unchecked.
TBlogTreeNode *feedNode(TForm1 &form, int feed)
{
    TBlogTreeNode *found = nullptr;
    form.frmBlogTree1->Walk([&](TBlogTreeNode *node) {
        if (!found && node->data.kind == nkFeed && node->Caption() == QStringLiteral("Feed %1").arg(feed))
            found = node;
    });
    return found;
}

// The list drawn now, as the next frame would show it.
void paint(TForm1 &form)
{
    // repaint() draws before it returns, while update() would only queue the drawing and leave it
    // out of the measured time. The events that follow from it are then handled as well.
    form.frmItems1->vrtlBlogItems->viewport()->repaint();
    QCoreApplication::processEvents();
}

// Reads one field of the process status. A line such as "VmRSS:   51200 kB" loses its key and
// blanks and is cut at the next space, which gives 51200. The result is 0 if the file cannot be
// opened or has no such field.
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // With the colon the whole field name has to match, not just its beginning.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

void BM_OpenANodeOf10000Articles(benchmark::State &state)
{
    Bench &b = bench();
    if (!b.failure.isEmpty()) {
        state.SkipWithError(b.failure.toStdString().c_str());
        return;
    }
    TForm1 &form = *b.form;
    int feed = 0;
    int rows = 0;
    for (auto _ : state) {
        // A different feed each time: nothing of the last one is reused.
        TBlogTreeNode *node = feedNode(form, feed % Feeds + 1);
        ++feed;
        form.TreeNodeSelected(node->data.kind, node, QString(), nullptr);
        paint(form);
        rows = form.frmItems1->GetItemTree()->TopCount();
    }
    // A shorter list would make the time look better than it is, so the result is rejected. The
    // count comes from the last feed opened.
    if (rows < ArticlesPerFeed)
        state.SkipWithError(QStringLiteral("only %1 rows listed").arg(rows).toStdString().c_str());
    state.counters["rows"] = rows;
    state.counters["rss_mb"] = double(statusKb("VmRSS")) / 1024.0;
    // The peak covers the process from its start, the filling of the store included, so it can lie
    // well above the current value.
    state.counters["peak_rss_mb"] = double(statusKb("VmHWM")) / 1024.0;
    state.counters["loaded_rss_mb"] = b.loadedMb;
    std::printf("resident memory after showing 10,000 articles: %.1f MB (peak %.1f MB; goal: under 150 MB); "
                "%.1f MB once loaded, before any list\n",
                double(statusKb("VmRSS")) / 1024.0, double(statusKb("VmHWM")) / 1024.0, b.loadedMb);
}
// Ten passes for ten feeds: each feed is opened exactly once. With more passes the count would
// wrap round to feeds already shown.
BENCHMARK(BM_OpenANodeOf10000Articles)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_SortTheListByAColumn(benchmark::State &state)
{
    Bench &b = bench();
    if (!b.failure.isEmpty()) {
        state.SkipWithError(b.failure.toStdString().c_str());
        return;
    }
    TForm1 &form = *b.form;
    TBlogTreeNode *node = feedNode(form, 1);
    // The list is filled and painted once before the timing starts, so only the sorting is
    // measured.
    form.TreeNodeSelected(node->data.kind, node, QString(), nullptr);
    paint(form);
    // Title, date, score, author in turn: each click sorts the whole list anew.
    const int columns[] = {acHeadline, acReceived, acScore, acAuthor};
    int i = 0;
    for (auto _ : state) {
        // Twelve passes over four columns click each header three times, and never the same one
        // twice in a row.
        form.frmItems1->HeaderClick(columns[i++ % 4]);
        paint(form);
    }
    state.counters["rows"] = form.frmItems1->GetItemTree()->TopCount();
}
BENCHMARK(BM_SortTheListByAColumn)->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();

void BM_ScrollTheListPageByPage(benchmark::State &state)
{
    Bench &b = bench();
    if (!b.failure.isEmpty()) {
        state.SkipWithError(b.failure.toStdString().c_str());
        return;
    }
    TForm1 &form = *b.form;
    TBlogTreeNode *node = feedNode(form, 2);
    form.TreeNodeSelected(node->data.kind, node, QString(), nullptr);
    paint(form);
    QScrollBar *bar = form.frmItems1->vrtlBlogItems->verticalScrollBar();
    qint64 pages = 0;
    QElapsedTimer clock;
    qint64 worstNs = 0;
    qint64 totalNs = 0;
    for (auto _ : state) {
        // The jump back to the top belongs to the benchmark's overall time, but not to the
        // per-page figures, whose clock starts inside the loop.
        bar->setValue(0);
        paint(form);
        while (bar->value() < bar->maximum()) {
            clock.start();
            // The scroll bar cuts the value off at its maximum, so the last step may be shorter
            // than a page, and the loop then ends.
            bar->setValue(bar->value() + bar->pageStep());
            paint(form);
            const qint64 took = clock.nsecsElapsed();
            worstNs = std::max(worstNs, took);
            totalNs += took;
            ++pages;
        }
    }
    state.counters["pages"] = double(pages) / double(state.iterations());
    // If the whole list fits into the view there is nothing to scroll, and pages stays 0.
    state.counters["ms_per_page"] = pages ? double(totalNs) / double(pages) / 1e6 : 0;
    state.counters["slowest_page_ms"] = double(worstNs) / 1e6;
}
BENCHMARK(BM_ScrollTheListPageByPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

// The window is destroyed in afterRun and not with the static Bench at program exit, because
// widgets must go while the application object still exists.
const qbbench::Register benchSetup({
    .app = qbbench::App::Widgets,
    .afterRun = [] { bench().form.reset(); },
});
