// Start-up of the main window: from constructing the form to a shown window whose subscription
// tree is filled, with a store of 2,000 subscriptions in 40 categories and 100,000 articles, the
// word-class dictionary on as a first-time user has it; and the process's resident memory then.
// Goals: under 1 s and under 150 MB. Run: build/bench/mainwindow_bench (offscreen by itself).
#include "bench/BenchMain.h"
#include "core/qxPreferences.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "mainwindow/ui/formBlogTree.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

// The loops below deal rows out by remainder, so even shares need each count to divide the next:
// 2,000 / 40 gives 50 subscriptions per category, and 100,000 / 2,000 gives 50 articles per
// subscription.
constexpr int Categories = 40;
constexpr int Subscriptions = 2000;
constexpr int Articles = 100000;

// Aborts on failure, so no figures are reported for a store whose transaction did not open or
// commit.
void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        fprintf(stderr, "%s\n", error);
        sqlite3_free(error);
        std::abort();
    }
}

// The store the benchmark starts with, made once.
QString makeStore(const QString &path)
{
    QFile::copy(QStringLiteral(QB_DIST_DIR "/clean.db"), path);
    // QFile::copy carries the permissions over, so a copy of a read-only clean.db would refuse the
    // inserts without this.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // One transaction around all 102,040 inserts; otherwise SQLite would commit each row by
    // itself, which is far slower.
    exec(db, "BEGIN");
    sqlite3_stmt *category = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tblSourceCategory(categoryName,parentID,DateAdded) VALUES(?,?,'')", -1,
                       &category, nullptr);
    for (int c = 1; c <= Categories; ++c) {
        const QByteArray name = QStringLiteral("Category %1").arg(c).toUtf8();
        sqlite3_bind_text(category, 1, name.constData(), -1, SQLITE_TRANSIENT);
        // Parents are named by loop number, which relies on ids handed out from 1. Categories 1 to
        // 10 get parent 0; 11 gives 10 % 10 + 1 = 1, 20 gives 10, and 21 starts at 1 again, so
        // each top category has three below it.
        sqlite3_bind_int(category, 2, c > 10 ? (c - 1) % 10 + 1 : 0); // ten top categories
        sqlite3_step(category);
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
        // Runs through the categories in turn: subscription 1 goes to category 2, 39 to 40, and 40
        // wraps round to 1.
        sqlite3_bind_int(source, 3, s % Categories + 1);
        sqlite3_step(source);
        sqlite3_reset(source);
    }
    sqlite3_finalize(source);
    sqlite3_stmt *item = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO tblItem(title,url,description,sourceID,guid,dateadded,markItem,dateadded_daynum,"
                       "score) VALUES(?,?,?,?,?,'2026-12-01T10:00:00+00:00',1,46357,10)",
                       -1, &item, nullptr);
    const QByteArray description = QByteArray("An article's text of some length, as feeds give it. ").repeated(8);
    for (int a = 1; a <= Articles; ++a) {
        const QByteArray title = QStringLiteral("Article %1").arg(a).toUtf8();
        const QByteArray url = QStringLiteral("http://site.example/a/%1").arg(a).toUtf8();
        sqlite3_bind_text(item, 1, title.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(item, 2, url.constData(), -1, SQLITE_TRANSIENT);
        // SQLITE_STATIC makes SQLite read the buffer in place, which holds because description
        // outlives the statement. The title and url die at the end of each turn and are therefore
        // copied.
        sqlite3_bind_text(item, 3, description.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_int(item, 4, a % Subscriptions + 1);
        // The url serves as the guid too, which makes it different for every article.
        sqlite3_bind_text(item, 5, url.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(item);
        sqlite3_reset(item);
    }
    sqlite3_finalize(item);
    exec(db, "COMMIT");
    sqlite3_close(db);
    return path;
}

// Reads the process's own VmRSS line; 0 means that the file could not be opened or has no such
// line. A line "VmRSS:  123456 kB" loses its six-character label and the blanks, and the part
// before the next space gives 123456.
long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

struct Home {
    QTemporaryDir dir;
    QString dataFolder;
    QString store;
};

// The first call does the whole set-up and later calls return the same object. Being static, it
// keeps the temporary folder until the process exits.
Home &home()
{
    static Home h;
    static bool made = false;
    if (!made) {
        made = true;
        const QString root = h.dir.path();
        // Set before the preferences and the form are made, so that folders looked up through
        // these variables lie in the temporary folder and not in the user's own home.
        qputenv("HOME", root.toUtf8());
        qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
        qputenv("XDG_DOCUMENTS_DIR", (root + "/Documents").toUtf8());
        QDir().mkpath(root + "/Documents");
        h.dataFolder = root + QStringLiteral("/data/orlith/quillbox/");
        QDir().mkpath(h.dataFolder);
        h.store = makeStore(root + QStringLiteral("/bench.db"));
        TqxPreferences prefs(h.dataFolder);
        prefs.SetHasWizardBeenRun(true);
        prefs.SetShowDownloadFeedsNowDialog(false); // no update offered at start
        // The form is constructed without a path, so this setting is what names the store. It has
        // to be saved before the first form is made.
        prefs.SetLastAccessedFile(h.store);
        prefs.Save();
        TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
        plat::SetPrompter(std::make_unique<plat::ScriptedPrompter>());
    }
    return h;
}

void BM_StartUpToAFilledWindow(benchmark::State &state)
{
    // Called ahead of the timing loop, so filling the store is not part of the measured time.
    home();
    long rss = 0;
    int feeds = 0;
    for (auto _ : state) {
        auto form = std::make_unique<TForm1>();
        form->show();
        // Events must be processed here for start-up to go on; the loop ends once the form has its
        // store.
        while (!form->Store())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        // One more turn handles what is still queued, so that this work counts as start-up too.
        QCoreApplication::processEvents();
        // Memory and feed count are read while the form is still open, and its destruction
        // follows, all outside the measured time.
        state.PauseTiming();
        rss = residentKilobytes();
        feeds = form->frmBlogTree1->GetFeedCount();
        form.reset();
        state.ResumeTiming();
    }
    // Both counters hold the last iteration's values; 153,600 kB would show as 150. The feed count
    // tells whether the tree was really filled.
    state.counters["resident_MB"] = double(rss) / 1024.0;
    state.counters["feeds"] = feeds;
}
BENCHMARK(BM_StartUpToAFilledWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

const qbbench::Register benchSetup({.app = qbbench::App::Widgets});
