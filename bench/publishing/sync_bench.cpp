// A hosted blog of 1,000 posts (every tenth with two comments) synchronised from the stand-in
// service into a post store, the way the main window does it: the synchroniser thread reads the
// Atom collection and hands each post to the main thread, which collects them; once the thread is
// done the posts are stored month by month, one month file per turn of the event loop. Measured on
// the main thread:
//   max_stall_ms   the longest time the main thread's event loop did not come round (a 5 ms timer
//                  notes every gap); goal: never more than 50 ms. Split into the posts' hand-over
//                  (stall_receiving_ms) and their storing (stall_storing_ms).
//   max_item_ms    the longest hand-over of one post on the main thread.
//   store_ms       from the thread's end to the last month stored.
// Run by hand: build/bench/sync_bench.
#include "bench/BenchMain.h"
#include "bench/StallMeter.h"
#include "platform/rtl/DateTime.h"
#include "publishing/Blogs.h"
#include "publishing/LocalXML.h"
#include "publishing/PublishItem.h"
#include "publishing/SynchronizeQuillboxBlog.h"
#include "tests/support/ServiceStandIn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int Posts = 1000;

void SyncThousandPosts(benchmark::State &state)
{
    qbtest::ServiceStandIn service;
    service.addUser("ann", "ann pw");
    for (int i = 0; i < Posts; ++i) {
        qbtest::StandInPost p;
        p.title = QString("Post %1").arg(i);
        p.content = QString("<p>%1</p>").arg(QString("A paragraph of an ordinary post. ").repeated(40));
        p.authorName = "Ann";
        p.created = QString("2024-%1-10T10:00:00Z").arg(1 + i % 12, 2, 10, QChar('0'));
        const QString id = service.addPost("ann", p);
        if (i % 10 == 0)
            for (int c = 0; c < 2; ++c)
                service.addComment("ann", {"", id, "Reader", "r@example.org", "", "Nice post.", "2024-05-08T10:00:00Z"});
    }
    service.start();
    double maxStall = 0, maxItem = 0, storeMs = 0, stallReceiving = 0, stallStoring = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        TBlogs blogs;
        auto *blog = blogs.Add<TAtomQuillboxBlog>();
        blog->Name = "Hosted";
        blog->UserName = "ann";
        blog->Password = "ann pw";
        blog->Link = service.blogFeed("ann");
        std::unique_ptr<TLocalXML> store = TLocalXML::CreateWithBlogs(&blogs);
        store->Folder = dir.path() + "/";

        StallMeter stalls; // phase 0: the posts' hand-over, phase 1: their storing
        stalls.start();
        TPostBatch batch(*store);
        TSynchronizeQuillboxBlog thread(blog);
        thread.OnItem = [&](TSynchronizeQuillboxBlog *, std::unique_ptr<TPublishItem> post, int, int) {
            QElapsedTimer t;
            t.start();
            batch.Add(std::move(post));
            maxItem = std::max(maxItem, double(t.nsecsElapsed()) / 1e6);
        };
        bool done = false;
        QElapsedTimer storing;
        QObject context;
        thread.OnTerminate = [&](TThread *) {
            stalls.setPhase(1);
            storing.start();
            batch.StoreInSteps(&context, [&] {
                storeMs = double(storing.nsecsElapsed()) / 1e6;
                done = true;
            });
        };
        thread.Start();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        thread.WaitFor();
        stalls.stop();
        maxStall = std::max(maxStall, stalls.longestMs());
        stallReceiving = std::max(stallReceiving, stalls.longestMs(0));
        stallStoring = std::max(stallStoring, stalls.longestMs(1));
        store->LoadAllItems();
        if (batch.Count() != Posts || store->Items->Count() != Posts || !batch.Errors.isEmpty())
            state.SkipWithError("not every post was stored");
    }
    state.counters["max_stall_ms"] = maxStall;
    state.counters["stall_receiving_ms"] = stallReceiving;
    state.counters["stall_storing_ms"] = stallStoring;
    state.counters["max_item_ms"] = maxItem;
    state.counters["store_ms"] = storeMs;
    state.counters["posts"] = Posts;
}
BENCHMARK(SyncThousandPosts)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

const qbbench::Register benchSetup({.app = qbbench::App::Core});
