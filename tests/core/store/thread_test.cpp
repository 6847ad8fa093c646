// A database worker with its own store on the file while the main thread's store works on it too.
#include "StoreTestSupport.h"

#include "core/store/MainDBThread.h"

#include <atomic>

namespace {

using storetest::StoreTest;

// Runs a worker thread that writes numbered articles through a store it opens inside Execute,
// while the test's own store loads and marks items in the same database file. The test starts the
// worker, does twenty rounds of its own, waits for the worker, and then checks the termination
// callback, FatalException and the row counts.
class SaveArticlesThread : public TMainDBThread {
public:
    SaveArticlesThread(const QString &path, int articles) : TMainDBThread(true), m_path(path), m_articles(articles) {}
    ~SaveArticlesThread() override
    {
        // The thread has to end in this destructor, because m_path is destroyed right after it and
        // Execute could still be using it.
        Terminate();
        if (Started() && !Finished())
            WaitFor();
    }

protected:
    void Execute() override
    {
        TqxSQLite store(m_path);
        store.BeginTransaction();
        for (int i = 1; i <= m_articles; ++i) {
            TqxRSSItem item;
            item.guid = QStringLiteral("worker-%1").arg(i);
            item.title = QStringLiteral("Worker article %1").arg(i);
            item.sourceID = 1;
            store.SaveItem(&item, false);
            // SQLite lets one connection write at a time, so a commit after each tenth article
            // gives SetMark on the main store its turn. With 200 articles the last batch is empty,
            // and the commit after the loop closes it.
            if (i % 10 == 0) {
                store.CommitTransaction();
                store.BeginTransaction();
            }
        }
        store.CommitTransaction();
    }

private:
    QString m_path;
    int m_articles;
};

TEST_F(StoreTest, AWorkerSavesThroughItsOwnStoreWhileTheMainStoreReadsAndWrites)
{
    addFeedRow(1, "Feed");
    for (int id = 1; id <= 20; ++id)
        addItemRow(id, 1);
    std::atomic<bool> terminated{false};
    SaveArticlesThread worker(dbPath(), 200);
    worker.OnTerminate = [&](TThread *) { terminated = true; };
    worker.Start();
    // Meanwhile the main thread's store keeps working on the same file.
    for (int round = 0; round < 20; ++round) {
        store->LoadItems(1, false, 0, 0, 0, false);
        store->SetMark(round + 1, 0);
    }
    worker.WaitFor();
    EXPECT_TRUE(terminated);
    EXPECT_TRUE(worker.FatalException.isEmpty()) << worker.FatalException.toStdString();
    EXPECT_EQ(count("tblItem", "WHERE guid LIKE 'worker-%'"), 200);
    // Rounds 0 to 19 set mark 0 on items 1 to 20, so a count of twenty also means that no worker
    // article carries that mark.
    EXPECT_EQ(count("tblItem", "WHERE markItem=0"), 20);
}

} // namespace
