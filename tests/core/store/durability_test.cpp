// The store survives the program being killed in the middle of saving: the file passes the
// integrity check and holds every article whose batch was committed. The saving runs in a child
// process (this test program again, running the disabled child test), which says after each
// commit how many articles are committed; the parent kills it with SIGKILL mid-save.
#include "StoreTestSupport.h"

#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace {

using storetest::RawDb;
using storetest::StoreTest;

constexpr int BatchSize = 50;
constexpr int MostArticles = 200000; // the child ends by itself after that many

const char *const ChildDatabase = "QB_CRASH_CHILD_DATABASE";

// The child: saves articles in committed batches for as long as it lives.
TEST(CrashChild, DISABLED_SavesUntilKilled)
{
    const QString path = qEnvironmentVariable(ChildDatabase);
    ASSERT_FALSE(path.isEmpty());
    TqxSQLite store(path);
    const QString text = QStringLiteral("A description long enough to fill pages of the file quickly. ").repeated(20);
    store.BeginTransaction();
    for (int n = 1; n <= MostArticles; ++n) {
        TqxRSSItem item;
        item.guid = QStringLiteral("crash-%1").arg(n);
        item.title = QStringLiteral("Article %1").arg(n);
        item.description = text;
        item.htmldescription = text;
        item.sourceID = 1;
        store.SaveItem(&item, false);
        if (n % BatchSize == 0) {
            ASSERT_TRUE(store.CommitTransaction());
            std::printf("committed %d\n", n);
            std::fflush(stdout);
            store.BeginTransaction();
        }
    }
    store.CommitTransaction();
}

class DurabilityTest : public StoreTest {};

TEST_F(DurabilityTest, AKillInTheMiddleOfSavingLosesNothingCommitted)
{
    addFeedRow(1, "Feed");
    store.reset(); // the child alone writes
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildDatabase), dbPath());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                {QStringLiteral("--gtest_filter=CrashChild.DISABLED_SavesUntilKilled"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted());

    // Let it commit a good number of batches, then kill it while it is writing the next ones.
    int committed = 0;
    QByteArray pending;
    while (committed < 40 * BatchSize && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        pending += child.readAllStandardOutput();
        int newline;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(newline);
            pending.remove(0, newline + 1);
            if (line.startsWith("committed "))
                committed = line.mid(10).toInt();
        }
    }
    ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
    child.kill(); // SIGKILL
    child.waitForFinished();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    // What it said before it died counts too.
    pending += child.readAllStandardOutput();
    for (const QByteArray &line : pending.split('\n'))
        if (line.startsWith("committed "))
            committed = qMax(committed, line.mid(10).toInt());
    ASSERT_GE(committed, 40 * BatchSize);

    // A new connection recovers from the "-wal" file whatever was committed.
    RawDb check(dbPath());
    EXPECT_EQ(check.value("PRAGMA integrity_check"), "ok");
    const int stored = check.value("SELECT count(*) FROM tblItem").toInt();
    EXPECT_GE(stored, committed);
    EXPECT_EQ(stored % BatchSize, 0) << "only whole batches are stored";
    EXPECT_EQ(check.value(QStringLiteral("SELECT count(*) FROM tblItem WHERE guid = 'crash-%1'").arg(committed)), "1");
}

} // namespace
