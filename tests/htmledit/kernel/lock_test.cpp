// The kernel objects and the document lock: waits on several objects, mutex ownership, the lock's
// nesting, the yield request the worker answers, the owner thread, and the time-out.
#include "htmledit/zpDocumentAccess.h"
#include "htmledit/zpThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Whether another thread could take the mutex right now (it gives it back at once).
bool freeForOtherThread(TzpMutex &mutex)
{
    bool taken = false;
    // The holder of a mutex may take it again, so the question has to be put from a thread of its
    // own. A wait of 0 answers at once.
    std::thread probe([&] {
        taken = mutex.WaitFor(0);
        if (taken)
            mutex.Release();
    });
    probe.join();
    return taken;
}

TEST(KernelObjects, WaitForEitherReturnsTheFirstSignalledInArgumentOrder)
{
    struct Case {
        bool firstSet, secondSet;
        int expected; // 1 first, 2 second
    };
    for (const Case c : {Case{true, true, 1}, Case{false, true, 2}, Case{true, false, 1}}) {
        TzpEvent first(true), second(true);
        if (c.firstSet)
            first.SetEvent();
        if (c.secondSet)
            second.SetEvent();
        TzpKernelObject *fired = WaitForEither(&first, &second);
        EXPECT_EQ(fired, c.expected == 1 ? static_cast<TzpKernelObject *>(&first) : &second)
            << c.firstSet << c.secondSet;
    }
}

TEST(KernelObjects, WaitForAnyOfThreeWakesWhenAnotherThreadSignals)
{
    TzpEvent a(false), b(false), c(false);
    // It does not matter which thread comes first: an auto-reset event set before the wait stays
    // set until a wait takes it.
    std::thread signaller([&] { c.SetEvent(); });
    EXPECT_EQ(WaitForAnyOfThree(&a, &b, &c), &c);
    signaller.join();
    // With a null among its arguments the wait returns null at once; nothing sets a, so waiting
    // for it would hang.
    EXPECT_EQ(WaitForEither(nullptr, &a), nullptr);
}

TEST(KernelObjects, AutoResetEventIsConsumedByOneWaitManualResetStays)
{
    TzpEvent automatic(false), manual(true);
    automatic.SetEvent();
    manual.SetEvent();
    EXPECT_TRUE(automatic.WaitFor(0));
    EXPECT_FALSE(automatic.WaitFor(0));
    EXPECT_TRUE(manual.WaitFor(0));
    EXPECT_TRUE(manual.WaitFor(0));
    manual.ResetEvent();
    EXPECT_FALSE(manual.WaitFor(0));
}

TEST(KernelObjects, MutexIsHeldPerThreadAndCountsItsTakes)
{
    TzpMutex mutex;
    ASSERT_TRUE(mutex.WaitFor(0));
    ASSERT_TRUE(mutex.WaitFor(0)); // the holder may take it again
    EXPECT_FALSE(freeForOtherThread(mutex));
    mutex.Release();
    EXPECT_FALSE(freeForOtherThread(mutex)) << "still taken once";
    mutex.Release();
    EXPECT_TRUE(freeForOtherThread(mutex));
}

TEST(KernelObjects, ReleasingAMutexHeldByAnotherThreadDoesNothing)
{
    TzpMutex mutex;
    std::atomic<bool> held{false}, done{false};
    std::thread holder([&] {
        mutex.WaitFor(-1);
        held = true;
        while (!done)
            std::this_thread::yield();
        mutex.Release();
    });
    while (!held)
        std::this_thread::yield();
    mutex.Release(); // not ours
    EXPECT_FALSE(mutex.WaitFor(0));
    done = true;
    holder.join();
    // The holder's single Release is enough, so the stray one has left no trace in the count.
    EXPECT_TRUE(mutex.WaitFor(0));
    mutex.Release();
}

TEST(KernelObjects, ObjectsOfOneNameAreOneObject)
{
    TzpEvent first(true, QStringLiteral("quillbox-test-event"));
    TzpEvent second(true, QStringLiteral("quillbox-test-event"));
    TzpEvent other(true, QStringLiteral("quillbox-other-event"));
    first.SetEvent();
    // Set through first and seen through second: the name joins them. The third event is of the
    // same kind but has another name and stays unset.
    EXPECT_TRUE(second.WaitFor(0));
    EXPECT_FALSE(other.WaitFor(0));
}

// ---- the document lock ----

struct LockStep {
    char op;            // 'L' Lock, 'U' Unlock
    int lockCount;      // afterwards
    bool heldByMain;    // afterwards
    int acquireCalls;   // OnAcquire calls so far
};

// OnAcquire is bound to this object's method and counts here. A plain int will do, because the
// tests read it on the thread that locks or after that thread has been joined.
class Recorder {
public:
    void Acquired(TzpDocumentAccess *) { ++calls; }
    int calls = 0;
};

TEST(DocumentAccess, NestedLocksTakeTheMutexOnceAndReleaseItAtTheOutermostUnlock)
{
    // Three locks raise the count to 3 with one OnAcquire call, and the mutex stays held through 2
    // and 1 until the count is 0. The next Lock takes it anew, which makes the second call.
    const std::vector<LockStep> steps = {
        {'L', 1, true, 1}, {'L', 2, true, 1}, {'L', 3, true, 1}, {'U', 2, true, 1},
        {'U', 1, true, 1}, {'U', 0, false, 1}, {'L', 1, true, 2}, {'U', 0, false, 2},
        {'U', 0, false, 2}, // an Unlock too many changes nothing
    };
    TzpDocumentAccess access;
    Recorder recorder;
    access.OnAcquire = TzpDocumentAccessEvent::Of<&Recorder::Acquired>(&recorder);
    int index = 0;
    for (const LockStep &step : steps) {
        if (step.op == 'L')
            access.Lock();
        else
            access.Unlock();
        EXPECT_EQ(access.LockCount, step.lockCount) << "step " << index;
        EXPECT_EQ(!freeForOtherThread(access.Mutex), step.heldByMain) << "step " << index;
        EXPECT_EQ(recorder.calls, step.acquireCalls) << "step " << index;
        ++index;
    }
}

TEST(DocumentAccess, LockAsksTheWorkerToYieldAndClearsTheRequestAfterwards)
{
    TzpDocumentAccess access;
    std::atomic<bool> holding{false}, sawYield{false};
    std::thread worker([&] {
        access.Mutex.WaitFor(-1);
        holding = true;
        // A pass that looks at the yield request at each step.
        while (!access.YieldRequest.WaitFor(0))
            std::this_thread::yield();
        sawYield = true;
        access.Mutex.Release();
    });
    while (!holding)
        std::this_thread::yield();
    access.Lock();
    // Lock() cannot return before the worker releases the mutex, and the worker sets sawYield
    // before that, so the flag is settled here.
    EXPECT_TRUE(sawYield);
    EXPECT_EQ(access.LockCount, 1);
    EXPECT_FALSE(access.YieldRequest.WaitFor(0)) << "the request is cleared after the wait";
    access.Unlock();
    worker.join();
    EXPECT_TRUE(freeForOtherThread(access.Mutex));
}

TEST(DocumentAccess, LockAndUnlockOnTheOwnerThreadChangeNothing)
{
    TzpDocumentAccess access;
    Recorder recorder;
    access.OnAcquire = TzpDocumentAccessEvent::Of<&Recorder::Acquired>(&recorder);
    std::thread worker([&] {
        access.SetOwnerThread(std::this_thread::get_id());
        access.Lock();
        access.Lock();
        // One Unlock fewer than the Locks: on the owner thread neither is counted, so the mutex is
        // free afterwards all the same.
        access.Unlock();
    });
    worker.join();
    EXPECT_EQ(access.LockCount, 0);
    EXPECT_EQ(recorder.calls, 0);
    EXPECT_TRUE(freeForOtherThread(access.Mutex));
    access.Lock(); // the main thread is not the owner: it locks as usual
    EXPECT_EQ(access.LockCount, 1);
    access.Unlock();
}

TEST(DocumentAccess, ATimedOutWaitRaisesAndLeavesTheCallerUnlocked)
{
    TzpDocumentAccess access;
    access.WaitTimeoutMs = 30;
    Recorder recorder;
    access.OnAcquire = TzpDocumentAccessEvent::Of<&Recorder::Acquired>(&recorder);
    std::atomic<bool> holding{false}, finish{false};
    std::thread stubbornWorker([&] {
        access.Mutex.WaitFor(-1);
        holding = true;
        while (!finish)
            std::this_thread::yield();
        access.Mutex.Release();
    });
    while (!holding)
        std::this_thread::yield();
    EXPECT_THROW(access.Lock(), EzpDocumentLockTimeout);
    // The failed Lock leaves no count, no OnAcquire call and no yield request behind, so the same
    // object can be locked normally once the worker is gone.
    EXPECT_EQ(access.LockCount, 0);
    EXPECT_EQ(recorder.calls, 0);
    EXPECT_FALSE(access.YieldRequest.WaitFor(0));
    access.Unlock(); // a caller that unlocks anyway must not release the worker's mutex
    EXPECT_FALSE(freeForOtherThread(access.Mutex));
    finish = true;
    stubbornWorker.join();
    access.Lock();
    EXPECT_EQ(access.LockCount, 1);
    EXPECT_EQ(recorder.calls, 1);
    access.Unlock();
}

TEST(DocumentAccess, AnAcquireHandlerThatThrowsLeavesTheLockFree)
{
    // The handler runs with the mutex already taken, so Lock() has to give it back and undo its
    // count before the exception goes on; otherwise the worker would be shut out.
    struct Thrower {
        void Acquired(TzpDocumentAccess *) { throw EzpHtmlEditException(QStringLiteral("no")); }
    } thrower;
    TzpDocumentAccess access;
    access.OnAcquire = TzpDocumentAccessEvent::Of<&Thrower::Acquired>(&thrower);
    EXPECT_THROW(access.Lock(), EzpHtmlEditException);
    EXPECT_EQ(access.LockCount, 0);
    EXPECT_TRUE(freeForOtherThread(access.Mutex));
}

TEST(DocumentAccess, WorkerPassesAndMainThreadEditsNeverOverlap)
{
    // The document: a value the worker reads in steps and the main thread changes.
    TzpDocumentAccess access;
    // stop is manual-reset because the worker looks at it in several places and no look may use it
    // up. wake is auto-reset: one wait takes it, and the worker then sleeps until the next edit.
    TzpEvent stop(true), wake(false);
    // Plain values suffice: document is guarded by the mutex alone, and overlapSeen is read after
    // the join.
    int document = 0;
    std::atomic<int> passes{0}, interrupted{0};
    bool overlapSeen = false;
    std::thread worker([&] {
        access.SetOwnerThread(std::this_thread::get_id());
        for (;;) {
            if (WaitForEither(&access.Mutex, &stop) == &stop)
                return;
            const int seen = document;
            bool yielded = false;
            for (int step = 0; step < 50; ++step) {
                if (document != seen)
                    overlapSeen = true;
                if (access.YieldRequest.WaitFor(0) || stop.WaitFor(0)) {
                    yielded = true;
                    break;
                }
            }
            // Released before the wait for wake: the main thread needs the mutex to make the edit
            // that sets wake.
            access.Mutex.Release();
            ++passes;
            // The mutex comes first when both are free: the stop request is looked at here.
            if (stop.WaitFor(0))
                return;
            // A pass that was broken off starts again without waiting for wake, as it has not seen
            // the document to its end.
            if (yielded) {
                ++interrupted;
            } else if (WaitForEither(&wake, &stop) == &stop) {
                return;
            }
        }
    });
    for (int i = 0; i < 200; ++i) {
        // The guard is let go at the end of each round, which gives the worker its chance between
        // two edits.
        TzpDocumentLockGuard guard(access);
        ++document;
        // Several sets before the worker waits merge into one, so the passes can be fewer than the
        // 200 edits; below, one is enough.
        wake.SetEvent();
    }
    stop.SetEvent();
    worker.join();
    EXPECT_FALSE(overlapSeen);
    EXPECT_EQ(document, 200);
    EXPECT_GT(passes.load(), 0);
}

} // namespace
