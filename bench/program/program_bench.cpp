// The program as a user runs it: build/dist's Quillbox on its own platform plugin (xcb) and web
// engine under Xvfb, a fresh profile whose 300 subscriptions of 50 articles are served from
// 127.0.0.1 (bench/FeedServer.h), File > Update All driven with xdotool and the day's words window
// answered OK, then File > Update All again (every feed answers 304).
// Reported for each: seconds to idle (the program's process tree below 2 % of a core for 2 s),
// processor seconds of the tree and its peak resident memory; for the start: seconds until the
// main window is shown and until idle, the memory then, and the tree's processor use while
// nothing happens (over 10 s, from 5 s after the start's idle).
// Run: build/bench/program_bench (not part of ctest). It needs Xvfb and xdotool and says so when
// either is missing. QB_BENCH_KEEP=1 keeps the profile folder and prints its path.
#include "bench/FeedServer.h"
#include "core/qxPreferences.h"
#include "core/store/QuillboxStoreServices.h"
#include "core/store/clsSQLite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString ProgramFolder = QStringLiteral(QB_DIST_DIR "/desktop client/");

// The processor time (s) and resident memory (MB) of a process and every process below it.
struct TreeSample {
    double cpu = 0;
    double rssMb = 0;
    int processes = 0;
};

TreeSample sampleTree(pid_t root, std::vector<pid_t> *members = nullptr)
{
    std::map<pid_t, pid_t> parents;
    std::map<pid_t, std::pair<double, double>> usage; // cpu s, rss MB
    const long ticks = sysconf(_SC_CLK_TCK);
    const long pageKb = sysconf(_SC_PAGESIZE) / 1024;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const pid_t pid = pid_t(entry.toInt(&ok));
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> f = line.mid(close + 2).split(' ');
        // after the name: state(0) ppid(1) ... utime(11) stime(12) cutime(13) cstime(14) ... rss(21)
        if (f.size() < 22)
            continue;
        parents[pid] = pid_t(f[1].toInt());
        const double cpu = double(f[11].toLongLong() + f[12].toLongLong() + f[13].toLongLong() + f[14].toLongLong()) / ticks;
        usage[pid] = {cpu, double(f[21].toLongLong() * pageKb) / 1024.0};
    }
    TreeSample sample;
    for (const auto &[pid, parent] : parents) {
        pid_t p = pid;
        while (p > 1 && p != root) {
            const auto up = parents.find(p);
            p = up == parents.end() ? 0 : up->second;
        }
        if (p != root)
            continue;
        if (members)
            members->push_back(pid);
        sample.cpu += usage[pid].first;
        sample.rssMb += usage[pid].second;
        ++sample.processes;
    }
    return sample;
}

QString run(const QString &program, const QStringList &arguments, int timeoutMs = 5000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList &arguments) { return run(QStringLiteral("xdotool"), arguments); }

// The first visible window of that exact title, or empty.
QString findWindow(const QString &title)
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')})
        .split(QLatin1Char('\n'))
        .value(0);
}

// The main window: the program's visible window named "Quillbox" of at least 640 x 480 (the
// splash screen bears the name too, and an unnamed leader window the size); empty while none.
QString mainWindow(pid_t pid)
{
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                   QString::number(pid), QStringLiteral("--name"), QStringLiteral("^Quillbox$")});
    for (const QString &candidate : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (xdotool({QStringLiteral("getwindowname"), candidate}) != QLatin1String("Quillbox"))
            continue;
        // "WIDTH=1280" ... in the shell form
        const QStringList geometry = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), candidate})
                                         .split(QLatin1Char('\n'));
        int width = 0, height = 0;
        for (const QString &line : geometry) {
            if (line.startsWith(QLatin1String("WIDTH=")))
                width = line.mid(6).toInt();
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                height = line.mid(7).toInt();
        }
        if (width >= 640 && height >= 480)
            return candidate;
    }
    return QString();
}

struct Phase {
    double seconds = -1; // to idle; -1: not idle within the limit
    double cpu = 0;
    double peakMb = 0;
};

// Samples the tree every 100 ms from now until it has used less than 2 % of a core for 2 s (or the
// limit); while waiting, answers the day's words window with OK.
Phase waitForIdle(pid_t root, int limitMs, bool answerWords)
{
    Phase phase;
    QElapsedTimer clock;
    clock.start();
    const TreeSample start = sampleTree(root);
    std::vector<std::pair<qint64, double>> samples; // ms, cpu s
    samples.push_back({0, start.cpu});
    while (clock.elapsed() < limitMs) {
        QThread::msleep(100);
        const TreeSample now = sampleTree(root);
        phase.peakMb = std::max(phase.peakMb, now.rssMb);
        const qint64 ms = clock.elapsed();
        samples.push_back({ms, now.cpu});
        if (answerWords) {
            const QString words = findWindow(QStringLiteral("Todays Reading Preferences"));
            if (!words.isEmpty()) {
                xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), words});
                xdotool({QStringLiteral("key"), QStringLiteral("Return")});
                answerWords = false;
                continue;
            }
        }
        // The first sample 2 s or more back.
        size_t back = samples.size() - 1;
        while (back > 0 && ms - samples[back].first < 2000)
            --back;
        if (ms - samples[back].first < 2000 || ms < 2000)
            continue;
        const double used = now.cpu - samples[back].second;
        if (used < 0.02 * double(ms - samples[back].first) / 1000.0) {
            phase.seconds = double(samples[back].first) / 1000.0;
            phase.cpu = samples[back].second - start.cpu;
            return phase;
        }
    }
    phase.cpu = sampleTree(root).cpu - start.cpu;
    return phase;
}

qint64 countArticles(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    qint64 count = -1;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

// A display number no X server uses.
int freeDisplay()
{
    for (int n = 90; n < 200; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return n;
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    pid_t serverPid = 0;
    const int port = benchfeeds::StartFeedServer(serverPid); // before any thread
    QCoreApplication app(argc, argv);
    for (const char *tool : {"Xvfb", "xdotool"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            std::printf("program_bench: %s is missing (scripts/install-deps.sh installs it); nothing measured\n", tool);
            kill(serverPid, SIGKILL);
            return 2;
        }
    }
    if (port == 0) {
        std::printf("program_bench: the feed server did not start\n");
        return 1;
    }

    // A fresh profile: the program's data and documents folders below a folder of our own.
    QTemporaryDir dir;
    dir.setAutoRemove(!qEnvironmentVariableIsSet("QB_BENCH_KEEP"));
    const QString root = dir.path();
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (root + "/Documents").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    QDir().mkpath(root + "/Documents");
    QDir().mkpath(root + "/runtime");
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString dataFolder = root + QStringLiteral("/data/orlith/quillbox/");
    QDir().mkpath(dataFolder + QStringLiteral("dictionary"));
    QFile::copy(ProgramFolder + QStringLiteral("dictionary/dictionary.dat"), dataFolder + QStringLiteral("dictionary/dictionary.dat"));
    const QString storePath = root + QStringLiteral("/Documents/bench.db");
    QFile::copy(QStringLiteral(QB_DIST_DIR "/clean.db"), storePath);
    QFile::setPermissions(storePath, QFile::ReadOwner | QFile::WriteOwner);
    {
        TqxSQLite::SetServices(std::make_shared<TQuillboxStoreServices>());
        TqxSQLite store(storePath);
        TqxCategory category;
        category.categoryName = QStringLiteral("Bench");
        store.SaveCategory(&category);
        for (int feed = 1; feed <= benchfeeds::Feeds; ++feed) {
            TqxBlogSource source;
            source.title = QStringLiteral("Feed %1").arg(feed);
            source.url = QStringLiteral("http://127.0.0.1:%1/feed/%2.xml").arg(port).arg(feed);
            source.categoryID = category.categoryID;
            int32_t id = 0;
            store.SaveSource(&source, id);
        }
    }
    {
        TqxPreferences prefs(dataFolder);
        prefs.Load();
        prefs.SetHasWizardBeenRun(true);
        prefs.SetUseDictionary(true);
        prefs.SetShowDownloadFeedsNowDialog(false);
        prefs.SetLastAccessedFile(storePath);
        prefs.SetSaveItemsAsPublishDate(false); // as bench/mainwindow: stored as today's, so every one is scored
        prefs.SetNewFeedsIntervall(0);          // no update but the one driven here
        prefs.Save();
    }
    if (!qEnvironmentVariableIsEmpty("QB_BENCH_KEEP"))
        std::printf("profile: %s\n", qPrintable(root));

    // The X server.
    const int display = freeDisplay();
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                                        QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QElapsedTimer wait;
    wait.start();
    while (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) && wait.elapsed() < 10000)
        QThread::msleep(20);
    qputenv("DISPLAY", QStringLiteral(":%1").arg(display).toUtf8());
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("WAYLAND_DISPLAY");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1"); // Chromium refuses its sandbox as root

    // Cold start.
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setWorkingDirectory(root);
    QElapsedTimer clock;
    clock.start();
    program.start(ProgramFolder + QStringLiteral("Quillbox"), {});
    if (!program.waitForStarted(10000)) {
        std::printf("program_bench: Quillbox did not start\n");
        return 1;
    }
    const pid_t pid = pid_t(program.processId());
    QString window;
    while (window.isEmpty() && clock.elapsed() < 30000) {
        window = mainWindow(pid);
        if (window.isEmpty())
            QThread::msleep(20);
    }
    const double shown = double(clock.elapsed()) / 1000.0;
    if (window.isEmpty()) {
        std::printf("program_bench: no window within 30 s\n");
        program.kill();
        return 1;
    }
    const Phase start = waitForIdle(pid, 60000, false);
    std::fflush(stdout);
    const double startMb = sampleTree(pid).rssMb;
    std::printf("start:        window shown %.2f s, idle %.2f s, %.1f CPU-s, peak %.0f MB, %.0f MB when idle\n", shown,
                shown + std::max(0.0, start.seconds), start.cpu, start.peakMb, startMb);

    // Idle: what the program does when nothing happens, from 5 s after it became idle.
    QThread::msleep(5000);
    const double idleFrom = sampleTree(pid).cpu;
    QThread::msleep(qEnvironmentVariableIsSet("QB_BENCH_TRACE") ? 1000 : 10000);
    const double idleCpu = (sampleTree(pid).cpu - idleFrom) / 10.0 * 100.0;
    std::printf("idle:         %.2f %% of a core\n", idleCpu);

    // Keys go through the X test extension to the focused window (events sent to a window
    // directly are taken as synthetic and may be ignored).
    const auto updateAll = [&] {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("key"), QStringLiteral("alt+f")});
        QThread::msleep(500);
        if (qEnvironmentVariableIsSet("QB_BENCH_TRACE")) {
            std::fprintf(stderr, "program_bench: window %s, focus %s\n", qPrintable(window),
                         qPrintable(xdotool({QStringLiteral("getwindowfocus")})));
            for (const QString &w : xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                             QStringLiteral(".*")}).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                std::fprintf(stderr, "  visible %s [%s]\n", qPrintable(w), qPrintable(xdotool({QStringLiteral("getwindowname"), w})));
        }
        xdotool({QStringLiteral("key"), QStringLiteral("Return")}); // "Update All" is the menu's first entry
    };
    const char *const unscored = "SELECT count(*) FROM tblItem WHERE score = -1 OR score IS NULL";

    updateAll();
    const Phase first = waitForIdle(pid, 600000, true);
    std::fprintf(stderr, "program_bench: %lld of %lld subscriptions failed\n",
                 countArticles(storePath, "SELECT count(*) FROM tblSource WHERE parseerror <> 0"),
                 countArticles(storePath, "SELECT count(*) FROM tblSource"));
    std::printf("update all:   %.2f s to idle, %.1f CPU-s, peak %.0f MB; %lld articles stored, %lld unscored\n",
                first.seconds, first.cpu, first.peakMb, countArticles(storePath, "SELECT count(*) FROM tblItem"),
                countArticles(storePath, unscored));

    updateAll();
    const Phase again = waitForIdle(pid, 120000, false);
    std::printf("nothing new:  %.2f s to idle, %.2f CPU-s, peak %.0f MB; %lld articles stored\n", again.seconds, again.cpu,
                again.peakMb, countArticles(storePath, "SELECT count(*) FROM tblItem"));

    // The program's helpers (web engine, alerter) are ended with it if they outlive it.
    std::vector<pid_t> tree;
    sampleTree(pid, &tree);
    program.terminate();
    if (!program.waitForFinished(15000)) {
        program.kill();
        program.waitForFinished();
    }
    // Helpers started detached (the alerter) are no longer below it: they are known by the
    // profile folder in their environment.
    const QByteArray ownHome = "HOME=" + root.toUtf8();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const pid_t other = pid_t(entry.toInt(&ok));
        if (!ok || other == getpid() || other == pid_t(xvfb.processId())
            || std::find(tree.begin(), tree.end(), other) != tree.end())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(other));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(ownHome))
            tree.push_back(other);
    }
    for (const pid_t member : tree)
        if (member != pid && kill(member, 0) == 0) {
            std::fprintf(stderr, "program_bench: process %d outlived the program; ended\n", int(member));
            kill(member, SIGKILL);
        }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    kill(serverPid, SIGKILL);
    waitpid(serverPid, nullptr, 0);
    return first.seconds < 0 || again.seconds < 0 ? 1 : 0;
}
