// A subscription update of 300 feeds x 50 articles (the feeds benchmark's server, bench/FeedServer.h)
// run through the main window as the user starts it, with its progress window watched: reading,
// saving and scoring on their threads while the main thread only hands over. Reported: the whole
// update, and the longest time the main thread did not turn its event loop (a timer of 1 ms
// measures the gaps). Goal: under 50 ms, so that the window never stutters during an update.
// Also reported: the longest turn in which the main thread itself was busy (its own processor
// time between two ticks); on a loaded machine a gap may be mostly waiting for a processor.
// Also reported: what the update adds to the resident memory of the open window at its peak
// (update_peak_mb; goal: under 150 MB), and the open window's own (window_mb).
// Run: build/bench/mainwindow_update_bench (offscreen by itself). QB_BENCH_GAPS=1 lists the gaps,
// QB_BENCH_STACKS=1 samples the main thread's stack during each, QB_BENCH_PHASES=1 prints the phases.
#include "bench/BenchMain.h"
#include "bench/FeedServer.h"
#include "core/qxPreferences.h"
#include "core/store/QuillboxStoreServices.h"
#include "core/store/clsSQLite.h"
#include "feeds/qxTextAnalyser.h"
#include "platform/ui/Prompter.h"
#include "mainwindow/ui/Form1.h"
#include "reader/ui/clsTodaysReadingPreferences.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <execinfo.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

int serverPort = 0;

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// QB_BENCH_STACKS=1: while the main thread has not turned its loop for 30 ms, a watcher samples
// its stack every 15 ms (printed to stderr; resolve the "(+0x...)" offsets with addr2line -e).
class StallSampler {
public:
    static void Tick()
    {
        lastTick().store(nowNs(), std::memory_order_relaxed);
        lastTickCpu().store(mainCpuNs(), std::memory_order_relaxed);
    }
    static void Arm(bool on)
    {
        Tick();
        armed().store(on);
    }
    static void Start()
    {
        void *warm[4];
        backtrace(warm, 4); // loads the unwinder outside the signal handler
        mainThread() = pthread_self();
        pthread_getcpuclockid(mainThread(), &mainClock());
        std::signal(SIGUSR2, &sample);
        Tick();
        std::thread([] {
            qint64 lastSample = 0;
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                const qint64 now = nowNs();
                const qint64 gap = now - lastTick().load(std::memory_order_relaxed);
                const qint64 busy = mainCpuNs() - lastTickCpu().load(std::memory_order_relaxed);
                // QB_BENCH_STACKS=busy: only while the main thread itself works (not while it
                // waits for a processor).
                const bool stalled = onlyBusy() ? busy > 20000000 : gap > 30000000;
                if (armed().load() && stalled && now - lastSample > 10000000) {
                    lastSample = now;
                    gapMs().store(int(gap / 1000000));
                    busyMs().store(int(busy / 1000000));
                    pthread_kill(mainThread(), SIGUSR2);
                }
            }
        }).detach();
    }

private:
    static qint64 nowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    static std::atomic<qint64> &lastTick()
    {
        static std::atomic<qint64> t{0};
        return t;
    }
    static std::atomic<bool> &armed()
    {
        static std::atomic<bool> a{false};
        return a;
    }
    static qint64 mainCpuNs()
    {
        timespec t{};
        clock_gettime(mainClock(), &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    static clockid_t &mainClock()
    {
        static clockid_t c = CLOCK_MONOTONIC;
        return c;
    }
    static std::atomic<qint64> &lastTickCpu()
    {
        static std::atomic<qint64> t{0};
        return t;
    }
    static std::atomic<int> &busyMs()
    {
        static std::atomic<int> b{0};
        return b;
    }
    static bool onlyBusy()
    {
        static const bool busy = qgetenv("QB_BENCH_STACKS") == "busy";
        return busy;
    }
    static std::atomic<int> &gapMs()
    {
        static std::atomic<int> g{0};
        return g;
    }
    static pthread_t &mainThread()
    {
        static pthread_t t;
        return t;
    }
    static void sample(int)
    {
        char head[64];
        const int n = std::snprintf(head, sizeof head, "--- stall %d ms busy %d ms\n", gapMs().load(), busyMs().load());
        if (write(2, head, size_t(n)) < 0)
            return;
        void *frames[48];
        backtrace_symbols_fd(frames, backtrace(frames, 48), 2);
    }
};

struct Home {
    QTemporaryDir dir;
    QString dataFolder;
    QString templateStore; // the 300 subscriptions, no article yet
};

Home &home()
{
    static Home h;
    static bool made = false;
    if (made)
        return h;
    made = true;
    const QString root = h.dir.path();
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (root + "/Documents").toUtf8());
    QDir().mkpath(root + "/Documents");
    h.dataFolder = root + QStringLiteral("/data/orlith/quillbox/");
    QDir().mkpath(h.dataFolder);
    // The word-class dictionary the program ships: without it the form refuses to load (and the
    // update timer's guard would keep every update from starting).
    QDir().mkpath(h.dataFolder + QStringLiteral("dictionary"));
    QFile::copy(QStringLiteral(QB_DIST_DIR "/desktop client/dictionary/dictionary.dat"),
                h.dataFolder + QStringLiteral("dictionary/dictionary.dat"));
    TForm1::SetProgramFolder(QStringLiteral(QB_DIST_DIR "/desktop client/"));
    const QString hyphens = QStringLiteral(QB_DIST_DIR "/desktop client/english_hyphens");
    if (QFileInfo(hyphens).isDir())
        TqxTextAnalyser::HyphenModule = hyphens;
    plat::SetPrompter(std::make_unique<plat::ScriptedPrompter>());

    h.templateStore = root + QStringLiteral("/template.db");
    QFile::copy(QStringLiteral(QB_DIST_DIR "/clean.db"), h.templateStore);
    QFile::setPermissions(h.templateStore, QFile::ReadOwner | QFile::WriteOwner);
    TqxSQLite::SetServices(std::make_shared<TQuillboxStoreServices>());
    TqxSQLite store(h.templateStore);
    TqxCategory category;
    category.categoryName = QStringLiteral("Bench");
    store.SaveCategory(&category);
    for (int feed = 1; feed <= benchfeeds::Feeds; ++feed) {
        TqxBlogSource source;
        source.title = QStringLiteral("Feed %1").arg(feed);
        source.url = QStringLiteral("http://127.0.0.1:%1/feed/%2.xml").arg(serverPort).arg(feed);
        source.categoryID = category.categoryID;
        int32_t id = 0;
        store.SaveSource(&source, id); // one by one: a source is not saved inside a batch
    }
    return h;
}

// A fresh copy of the store with its subscriptions, as the settings' last file.
QString freshStore()
{
    Home &h = home();
    const QString path = h.dir.filePath(QStringLiteral("bench.db"));
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    // The store keeps a write-ahead log: the template's log goes with it, or the copy lacks the
    // subscriptions.
    QFile::copy(h.templateStore, path);
    if (QFile::exists(h.templateStore + QStringLiteral("-wal")))
        QFile::copy(h.templateStore + QStringLiteral("-wal"), path + QStringLiteral("-wal"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    TqxPreferences prefs(h.dataFolder);
    prefs.Load();
    prefs.SetHasWizardBeenRun(true);
    prefs.SetUseDictionary(true);
    prefs.SetShowDownloadFeedsNowDialog(false);
    prefs.SetLastAccessedFile(path);
    prefs.SetSaveItemsAsPublishDate(false); // stored as today's: the scorer takes every one
    prefs.Save();
    return path;
}

qint64 countArticles(const QString &path)
{
    sqlite3 *db = nullptr;
    qint64 count = 0;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM tblItem", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

// A field of /proc/self/status in megabytes ("VmHWM:", "VmRSS:"); 0 when unreadable.
double statusMb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// Starts the peak of the resident memory again from what is resident now.
void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void BM_UpdateThroughTheWindow(benchmark::State &state)
{
    double worstAddedMb = 0;
    double before = 0;
    double worstGapMs = 0;
    double worstBusyMs = 0;
    double totalMs = 0;
    int articles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshStore();
        auto form = std::make_unique<TForm1>();
        if (form->LoadFailed()) {
            state.SkipWithError("the main window did not load (dictionary missing?)");
            return;
        }
        form->show();
        while (!form->Store())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        QCoreApplication::processEvents();
        // The day's words are offered between saving and scoring: the window is cancelled at once
        // (a user would hold the update there, which is no stall of the loop).
        form->OnShowTodaysWords = [](TfrmTodaysReadingPreferences &) { return int(QDialog::Rejected); };
        // The process's peak, from the open window on: what the update adds to it counts.
        resetPeakMemory();
        const double windowMb = statusMb("VmRSS:");
        before = std::max(before, windowMb);
        state.ResumeTiming();

        // The gaps between the ticks of a 1 ms timer are the times the loop did not turn.
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        qint64 worst = 0;
        // The main thread's own processor time between two ticks: what it did itself, apart from
        // the time it waited for a processor on a loaded machine.
        qint64 lastCpu = threadCpuNs();
        qint64 worstBusy = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QString lastStatus;
        // QB_BENCH_GAPS=1 lists every gap over 40 ms with the phase it fell in.
        const bool listGaps = qEnvironmentVariableIsSet("QB_BENCH_GAPS");
        // QB_BENCH_PHASES=1 prints when the update's phase (its status text) changes.
        const bool listPhases = qEnvironmentVariableIsSet("QB_BENCH_PHASES");
        QObject::connect(&tick, &QTimer::timeout, [&] {
            StallSampler::Tick();
            const qint64 now = clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            worst = std::max(worst, now - last);
            worstBusy = std::max(worstBusy, cpu - lastCpu);
            if (listGaps && now - last > 40000000)
                std::printf("gap %.0f ms (main thread busy %.0f ms) at %.0f ms: '%s' -> '%s'%s\n",
                            double(now - last) / 1e6, double(cpu - lastCpu) / 1e6, double(now) / 1e6,
                            qPrintable(lastStatus), qPrintable(form->FStatusText), form->FUpdateIdle ? " (ended)" : "");
            if (listPhases && lastStatus != form->FStatusText)
                std::printf("%8.0f ms  %s\n", double(now) / 1e6, qPrintable(form->FStatusText));
            lastStatus = form->FStatusText;
            last = now;
            lastCpu = cpu;
        });
        tick.start(1);
        StallSampler::Arm(true);
        bool started = false;
        QTimer::singleShot(0, form.get(), [&] {
            form->AskUpdateSubscriptions(false);
            started = true;
        });
        while (!started || !form->FUpdateIdle)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double updateMs = double(clock.nsecsElapsed()) / 1e6;
        // What the end of the update leaves to the event loop (freeing, reloading the views) counts.
        QElapsedTimer after;
        after.start();
        while (after.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        tick.stop();
        StallSampler::Arm(false);
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);

        state.PauseTiming();
        worstAddedMb = std::max(worstAddedMb, statusMb("VmHWM:") - windowMb);
        const int saved = int(countArticles(form->DatabasePath()));
        if (saved < benchfeeds::Feeds * benchfeeds::ItemsPerFeed) {
            state.SkipWithError(QStringLiteral("only %1 articles saved").arg(saved).toStdString().c_str());
            return;
        }
        articles = saved;
        worstGapMs = std::max(worstGapMs, double(worst) / 1e6);
        worstBusyMs = std::max(worstBusyMs, double(worstBusy) / 1e6);
        totalMs += updateMs;
        form.reset();
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = worstGapMs;
    state.counters["longest_busy_turn_ms"] = worstBusyMs;
    state.counters["update_ms"] = totalMs / double(state.iterations());
    state.counters["update_peak_mb"] = worstAddedMb;
    state.counters["window_mb"] = before;
    state.counters["articles_saved"] = articles;
    state.SetItemsProcessed(state.iterations() * benchfeeds::Feeds * benchfeeds::ItemsPerFeed);
    std::printf("longest main-thread stall %.1f ms (goal: under 50 ms); longest turn the main thread was busy "
                "itself %.1f ms; memory the update adds at its peak %.0f MB (goal: under 150 MB; the open window "
                "before it: %.0f MB)\n",
                worstGapMs, worstBusyMs, worstAddedMb, before);
}
BENCHMARK(BM_UpdateThroughTheWindow)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

pid_t serverChild = 0; // the feed server, forked before any thread exists

const qbbench::Register benchSetup({
    .app = qbbench::App::Widgets,
    .beforeApplication = [](int, char **) {
        serverPort = benchfeeds::StartFeedServer(serverChild);
        if (serverPort == 0)
            return 1;
        // No alerter program is started (it would outlive the run); the program starts it at
        // loading, not during an update.
        qputenv("QB_NO_ALERTER", "1");
        return -1;
    },
    .afterApplication = [] {
        if (qEnvironmentVariableIsSet("QB_BENCH_STACKS"))
            StallSampler::Start();
    },
    .atExit = [] {
        kill(serverChild, SIGKILL);
        waitpid(serverChild, nullptr, 0);
    },
});
