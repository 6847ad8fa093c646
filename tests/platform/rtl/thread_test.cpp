#include "platform/rtl/Thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Runs the event loop until pred holds; the deadline only keeps a broken build from hanging.
template <class Pred>
bool pumpUntil(Pred pred)
{
    QDeadlineTimer deadline(30000);
    while (!pred() && !deadline.hasExpired()) {
        plat::ProcessMessages();
        QThread::msleep(1);
    }
    return pred();
}

bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// A thread running a function. It stops itself in its destructor, since Execute uses `body`.
class FnThread : public TThread {
public:
    explicit FnThread(std::function<void(FnThread &)> body, bool suspended = true)
        : TThread(suspended), m_body(std::move(body))
    {
    }
    ~FnThread() override
    {
        Terminate();
        if (Started() && !FreeOnTerminate)
            WaitFor();
    }
    using TThread::Terminated;

protected:
    void Execute() override { m_body(*this); }

private:
    std::function<void(FnThread &)> m_body;
};

} // namespace

TEST(Thread, SynchronizeFromSeveralWorkersRunsEachCallOnTheMainThread)
{
    constexpr int kWorkers = 4, kCalls = 200;
    int counter = 0; // touched only on the main thread
    std::atomic<int> offMain{0};
    std::vector<std::unique_ptr<FnThread>> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.push_back(std::make_unique<FnThread>([&](FnThread &) {
            for (int i = 0; i < kCalls; ++i)
                TThread::Synchronize([&] {
                    if (!onMainThread())
                        ++offMain;
                    ++counter;
                });
        }));
    }
    for (auto &w : workers)
        w->Start();
    // WaitFor on the main thread serves the workers' calls: without that this would deadlock.
    for (auto &w : workers)
        w->WaitFor();
    EXPECT_EQ(counter, kWorkers * kCalls);
    EXPECT_EQ(offMain.load(), 0);
}

TEST(Thread, WaitForReturnsReturnValueAfterSynchronizedWork)
{
    std::vector<int> seen;
    FnThread t([&](FnThread &self) {
        for (int i = 0; i < 50; ++i)
            TThread::Synchronize([&seen, i] { seen.push_back(i); });
        self.ReturnValue = 42;
    });
    t.Start();
    EXPECT_EQ(t.WaitFor(), 42);
    ASSERT_EQ(seen.size(), 50u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 49);
    EXPECT_TRUE(t.Finished());
}

TEST(Thread, QueueRunsLaterOnTheMainThreadInOrder)
{
    std::vector<int> order; // main thread only
    std::atomic<int> offMain{0};
    FnThread t([&](FnThread &) {
        for (int i = 0; i < 100; ++i)
            TThread::Queue([&, i] {
                if (!onMainThread())
                    ++offMain;
                order.push_back(i);
            });
    });
    t.Start();
    t.WaitFor();
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 100; }));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(offMain.load(), 0);

    // Called on the main thread, Queue still runs the call later, not inside the caller.
    bool ran = false;
    TThread::Queue([&] { ran = true; });
    EXPECT_FALSE(ran);
    ASSERT_TRUE(pumpUntil([&] { return ran; }));
}

TEST(Thread, SynchronizeOnTheMainThreadRunsDirectlyAndRaisesInTheCaller)
{
    bool ran = false;
    TThread::Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);

    QString caught;
    FnThread t([&](FnThread &) {
        try {
            TThread::Synchronize([] { throw EConvertError(QStringLiteral("bad value")); });
        } catch (const EConvertError &e) {
            caught = e.Message; // raised again in the worker
        }
    });
    t.Start();
    t.WaitFor();
    EXPECT_EQ(caught, QStringLiteral("bad value"));
    EXPECT_TRUE(t.FatalException.isEmpty());
}

TEST(Thread, OnTerminateRunsOnTheMainThreadAfterExecute)
{
    bool executeDone = false;
    bool sawExecuteDone = false;
    bool onMain = false;
    TThread *sender = nullptr;
    FnThread t([&](FnThread &) { executeDone = true; });
    t.OnTerminate = [&](TThread *s) {
        sender = s;
        onMain = onMainThread();
        sawExecuteDone = executeDone;
    };
    t.Start();
    t.WaitFor();
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(sawExecuteDone);
    EXPECT_EQ(sender, &t);
}

TEST(Thread, FreeOnTerminateDeletesTheObjectAfterOnTerminate)
{
    struct Flags {
        bool terminated = false;
        bool deleted = false;
        bool deletedBeforeTerminate = false;
    };
    auto flags = std::make_shared<Flags>();
    class SelfFreeing : public TThread {
    public:
        explicit SelfFreeing(std::shared_ptr<Flags> f) : TThread(true), m_flags(std::move(f)) {}
        ~SelfFreeing() override
        {
            m_flags->deleted = true;
            m_flags->deletedBeforeTerminate = !m_flags->terminated;
        }

    protected:
        void Execute() override
        {
            for (int i = 0; i < 10; ++i)
                Synchronize([] {});
        }

    private:
        std::shared_ptr<Flags> m_flags;
    };
    auto *t = new SelfFreeing(flags);
    t->FreeOnTerminate = true;
    t->OnTerminate = [flags](TThread *) { flags->terminated = true; };
    t->Start();
    EXPECT_THROW(t->WaitFor(), EThread); // it may be gone before a wait could end
    ASSERT_TRUE(pumpUntil([&] { return flags->deleted; }));
    EXPECT_TRUE(flags->terminated);
    EXPECT_FALSE(flags->deletedBeforeTerminate);
}

TEST(Thread, AnExceptionEscapingExecuteIsKeptAndEndsTheThreadQuietly)
{
    struct Case {
        std::function<void()> raise;
        QString message;
    };
    const std::vector<Case> cases = {
        {[] { throw Exception(QStringLiteral("boom")); }, QStringLiteral("boom")},
        {[] { throw std::runtime_error("disk gone"); }, QStringLiteral("disk gone")},
        {[] { throw 7; }, QStringLiteral("Unknown exception")},
    };
    for (const Case &c : cases) {
        bool terminateCalled = false;
        QString seenInOnTerminate;
        FnThread t([&](FnThread &) { c.raise(); });
        t.OnTerminate = [&](TThread *s) {
            terminateCalled = true;
            seenInOnTerminate = s->FatalException;
        };
        t.Start();
        t.WaitFor();
        EXPECT_EQ(t.FatalException, c.message);
        EXPECT_TRUE(terminateCalled);
        EXPECT_EQ(seenInOnTerminate, c.message);
    }
}

TEST(Thread, TerminateIsSeenByTheRunningThread)
{
    std::atomic<bool> running{false};
    FnThread t([&](FnThread &self) {
        running = true;
        while (!self.Terminated())
            QThread::msleep(1);
        self.ReturnValue = 5;
    });
    t.Start();
    while (!running)
        QThread::msleep(1);
    EXPECT_FALSE(t.Finished());
    t.Terminate();
    EXPECT_EQ(t.WaitFor(), 5);
}

TEST(Thread, CreatedNotSuspendedStartsFromTheEventLoop)
{
    std::atomic<bool> ran{false};
    FnThread t([&](FnThread &) { ran = true; }, /*suspended=*/false);
    // Still inside the caller: the thread has not started, so fields can be set after construction.
    EXPECT_FALSE(t.Started());
    ASSERT_TRUE(pumpUntil([&] { return t.Started(); }));
    t.WaitFor();
    EXPECT_TRUE(ran);
    EXPECT_THROW(t.Start(), EThread);

    // WaitFor before the event loop ran starts it at once.
    std::atomic<bool> ran2{false};
    FnThread t2([&](FnThread &) { ran2 = true; }, false);
    t2.WaitFor();
    EXPECT_TRUE(ran2);
    plat::ProcessMessages(); // the pending start finds it started and does nothing
}

TEST(Thread, MisuseRaisesEThread)
{
    FnThread never([](FnThread &) {});
    EXPECT_THROW(never.WaitFor(), EThread);

    QString selfWait;
    FnThread self([&](FnThread &me) {
        try {
            me.WaitFor();
        } catch (const EThread &e) {
            selfWait = e.Message;
        }
    });
    self.Start();
    self.WaitFor();
    EXPECT_FALSE(selfWait.isEmpty());

    // Created not suspended away from the main thread: nobody could start it safely.
    bool raised = false;
    std::thread other([&] {
        try {
            FnThread t([](FnThread &) {}, false);
        } catch (const EThread &) {
            raised = true;
        }
    });
    other.join();
    EXPECT_TRUE(raised);
}

TEST(Thread, DeletingANeverStartedThreadIsHarmless)
{
    bool ran = false;
    {
        auto t = std::make_unique<FnThread>([&](FnThread &) { ran = true; });
        t->FreeOnTerminate = true;
    }
    plat::ProcessMessages();
    EXPECT_FALSE(ran);
}

// QProcess starts a child with a vfork-style clone that runs in this process's memory until it
// execs. Afterwards the main thread's locking must still count: in the thread-sanitizer build a
// hand-over through a mutex and a condition variable from the main thread to a worker is clean
// (it was reported as a race when the child's start left the main thread's interceptors off).
TEST(Thread, AHandOverUnderAMutexAfterStartingAChildProcessIsOrdered)
{
    QProcess child;
    child.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(child.waitForFinished(10000)) << child.errorString().toStdString();

    std::mutex m;
    std::condition_variable wake;
    std::vector<int> waiting;
    std::vector<int> taken;
    bool stop = false;
    std::thread worker([&] {
        std::unique_lock lock(m);
        for (;;) {
            wake.wait(lock, [&] { return stop || !waiting.empty(); });
            if (waiting.empty())
                return;
            taken.insert(taken.end(), waiting.begin(), waiting.end());
            waiting.clear();
        }
    });
    for (int i = 0; i < 20; ++i) {
        {
            std::lock_guard lock(m);
            waiting.push_back(i);
        }
        wake.notify_one();
    }
    {
        std::lock_guard lock(m);
        stop = true;
    }
    wake.notify_one();
    worker.join();
    ASSERT_EQ(taken.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(taken[size_t(i)], i);
}
