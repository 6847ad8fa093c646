#pragma once
// Worker threads in the manner of the VCL thread class, over QThread, and the one road by which
// workers reach the main thread (the thread of the QCoreApplication object).
//
// Rule of the program: the main thread never blocks on a worker that may be waiting for it. WaitFor
// keeps serving Synchronize/Queue calls while it waits on the main thread, so it is safe there; a plain
// QThread::wait() on the main thread is not.
#include "platform/rtl/Exception.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>

// Raised on misuse of a thread object (starting it twice, waiting on itself, ...).
class EThread : public Exception {
public:
    using Exception::Exception;
};

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TThread {
public:
    // CreateSuspended = false starts the thread as soon as control is back in the main event loop
    // (C++ cannot run code after the most-derived constructor, so the start waits for that): the
    // creator may still set OnTerminate, FreeOnTerminate etc. right after construction. Start() or
    // WaitFor() before then start it at once. CreateSuspended = true waits for Start().
    explicit TThread(bool CreateSuspended = false);
    // Not started: nothing to do. Running: Terminate, then wait (serving the main thread's queue when
    // called there). A subclass whose Execute uses the subclass's own members must stop the thread
    // in its own destructor (Terminate(); WaitFor();), because those members are gone by the time
    // this destructor runs.
    virtual ~TThread();
    TThread(const TThread &) = delete;
    TThread &operator=(const TThread &) = delete;

    void Start();                   // EThread when already started
    void Resume() { Start(); }
    void Terminate();               // sets Terminated(); Execute is expected to look at it
    bool Terminated() const { return m_terminated.load(std::memory_order_acquire); }
    bool Started() const;
    bool Finished() const;          // Execute and OnTerminate are done
    quint64 ThreadID() const { return m_id; } // unique per thread object, fixed at construction

    // Waits until Execute and OnTerminate are done and returns ReturnValue. EThread when called by the
    // thread itself, on a thread that was created suspended and never started, or on a thread that
    // frees itself (it may be gone before the wait ends).
    int WaitFor();

    // Runs fn on the main thread and waits for it; an exception fn raises is raised again in the
    // caller. On the main thread fn runs directly.
    static void Synchronize(const std::function<void()> &fn);
    // Runs fn later on the main thread; the caller does not wait. An exception fn raises is logged.
    static void Queue(std::function<void()> fn);

    // Called on the main thread after Execute has ended, while the worker waits for it.
    std::function<void(TThread *Sender)> OnTerminate;
    // The object deletes itself on the main thread after OnTerminate. Set before the thread starts.
    bool FreeOnTerminate = false;
    int ReturnValue = 0;
    // Message of an exception that escaped Execute (empty when none); the thread then ended quietly.
    QString FatalException;
    // Applied when the thread starts; below normal it becomes the thread's nice value (Linux
    // scheduling ignores the rest).
    TThreadPriority Priority = TThreadPriority::tpNormal;

protected:
    virtual void Execute() = 0;

private:
    class Runner;
    struct State;
    void startLocked();
    void run();

    std::shared_ptr<State> m_state;
    std::unique_ptr<Runner> m_runner;
    std::atomic<bool> m_terminated{false};
    const quint64 m_id;
};

namespace plat {

// Calls waiting to run on the main thread. Workers put calls in its queue; it posts one wake-up to the
// Qt event loop of the QCoreApplication's thread, which then runs them. Without an application object
// there is no main loop, and calls run directly in the calling thread.
class MainThreadDispatcher {
public:
    static MainThreadDispatcher &instance();
    static bool IsMainThread();

    void Synchronize(const std::function<void()> &fn);
    void Queue(std::function<void()> fn);

    // Main thread: runs every call that waits; returns how many ran.
    int ProcessPending();
    // Blocks until done() is true. On the main thread it runs the waiting calls meanwhile. done() is
    // evaluated under the dispatcher's lock; change it only through Signal().
    void WaitUntil(const std::function<bool()> &done);
    // Any thread: applies change() under the dispatcher's lock and wakes every WaitUntil.
    void Signal(const std::function<void()> &change);

    MainThreadDispatcher(const MainThreadDispatcher &) = delete;
    MainThreadDispatcher &operator=(const MainThreadDispatcher &) = delete;

private:
    MainThreadDispatcher();
    ~MainThreadDispatcher();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Main thread: handles pending Qt events and the dispatcher's calls once, without waiting.
void ProcessMessages();

// Work handed to another thread through Qt (a thread pool, the event queue) passes locks inside Qt
// that the thread sanitizer cannot see. The side that hands over calls HandingOver(token) once it
// has written everything the work reads; the side that takes over calls TakingOver(token) before it
// reads. Both sides name the same token. Outside sanitizer builds they do nothing.
void HandingOver(const void *token);
void TakingOver(const void *token);

} // namespace plat
