#include "platform/rtl/Thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QtDebug>

#include <condition_variable>
#include <cxxabi.h>
#include <sys/resource.h>
#include <unistd.h>
#include <deque>
#include <exception>
#include <mutex>

// The synchronisation below uses std::mutex / std::condition_variable on purpose: they are what
// ThreadSanitizer understands, so the thread tests can run clean under it.

namespace plat {

struct MainThreadDispatcher::Impl {
    // One per synchronous call: its own wake-up, so a finished call wakes only the thread that
    // waits for it (with a shared one, every reply woke every waiting worker).
    struct Waiter {
        bool done = false;
        std::exception_ptr error;
        std::condition_variable cv;
    };
    struct Call {
        std::function<void()> fn;
        std::shared_ptr<Waiter> waiter; // null for a queued call
    };

    std::mutex m;
    std::condition_variable workCv; // main thread: a call arrived or a Signal
    std::condition_variable doneCv; // other threads waiting in WaitUntil: a Signal
    std::deque<Call> calls;
    bool wakePosted = false;

    // Lives on the main thread and takes the wake-up events. The wake-up is a plain event made here
    // and posted through Qt, whose queue lock the thread sanitizer cannot see: the poster names the
    // hand-over once the event is made, the waker takes it over before Qt reads or frees the event.
    class Waker : public QObject {
    public:
        Waker(Impl *impl, MainThreadDispatcher *owner) : impl(impl), owner(owner) {}
        bool event(QEvent *e) override
        {
            if (e->type() != wakeType())
                return QObject::event(e);
            TakingOver(&wakeHandOver);
            {
                std::lock_guard<std::mutex> lock(impl->m);
                impl->wakePosted = false;
            }
            owner->ProcessPending();
            return true;
        }
        Impl *const impl;
        MainThreadDispatcher *const owner;
    };
    static QEvent::Type wakeType()
    {
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    static inline const char wakeHandOver = 0;
    // The wake-up event takes the hand-over over when it ends, too: Qt frees an event that was
    // never delivered (still queued when the application object goes) without calling the waker.
    class WakeEvent : public QEvent {
    public:
        WakeEvent() : QEvent(wakeType()) {}
        ~WakeEvent() override { TakingOver(&wakeHandOver); }
    };
    Waker *waker = nullptr; // under m; made on the first wake-up, never freed (as the dispatcher)

    void post(Call call, MainThreadDispatcher *owner)
    {
        bool needPost = false;
        {
            std::lock_guard<std::mutex> lock(m);
            calls.push_back(std::move(call));
            needPost = !wakePosted;
            wakePosted = true;
        }
        workCv.notify_all();
        if (!needPost)
            return;
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        Waker *target = nullptr;
        {
            std::lock_guard<std::mutex> lock(m);
            if (!waker) {
                waker = new Waker(this, owner);
                waker->moveToThread(app->thread());
            }
            target = waker;
        }
        auto *wake = new WakeEvent;
        HandingOver(&wakeHandOver);
        QCoreApplication::postEvent(target, wake);
    }

    bool popCall(Call &out)
    {
        std::lock_guard<std::mutex> lock(m);
        if (calls.empty())
            return false;
        out = std::move(calls.front());
        calls.pop_front();
        return true;
    }

    void runCall(Call &call)
    {
        std::exception_ptr error;
        try {
            call.fn();
        } catch (...) {
            error = std::current_exception();
        }
        call.fn = nullptr; // captured values die here, on the main thread, before the caller goes on
        if (call.waiter) {
            {
                std::lock_guard<std::mutex> lock(m);
                call.waiter->done = true;
                call.waiter->error = error;
            }
            call.waiter->cv.notify_one();
        } else if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &e) {
                qWarning("Exception in a queued main-thread call: %s", e.what());
            } catch (...) {
                qWarning("Unknown exception in a queued main-thread call");
            }
        }
    }
};

MainThreadDispatcher::MainThreadDispatcher() : d(std::make_unique<Impl>()) {}
MainThreadDispatcher::~MainThreadDispatcher() = default;

MainThreadDispatcher &MainThreadDispatcher::instance()
{
    // Never destroyed: a worker that frees itself may still be handing its last calls over while
    // the process ends, and must not find the dispatcher already gone (static destructors run
    // while such threads live on).
    static MainThreadDispatcher *const dispatcher = new MainThreadDispatcher;
    return *dispatcher;
}

bool MainThreadDispatcher::IsMainThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void MainThreadDispatcher::Synchronize(const std::function<void()> &fn)
{
    if (IsMainThread()) {
        fn();
        return;
    }
    auto waiter = std::make_shared<Impl::Waiter>();
    d->post(Impl::Call{fn, waiter}, this);
    {
        std::unique_lock<std::mutex> lock(d->m);
        waiter->cv.wait(lock, [&] { return waiter->done; });
    }
    if (waiter->error)
        std::rethrow_exception(waiter->error);
}

void MainThreadDispatcher::Queue(std::function<void()> fn)
{
    if (!QCoreApplication::instance()) {
        Impl::Call call{std::move(fn), nullptr};
        d->runCall(call);
        return;
    }
    d->post(Impl::Call{std::move(fn), nullptr}, this);
}

int MainThreadDispatcher::ProcessPending()
{
    // Only the calls present now: a call that queues another one must not keep us here for ever.
    size_t budget;
    {
        std::lock_guard<std::mutex> lock(d->m);
        budget = d->calls.size();
    }
    int ran = 0;
    Impl::Call call;
    while (budget-- > 0 && d->popCall(call)) {
        d->runCall(call);
        ++ran;
    }
    return ran;
}

void MainThreadDispatcher::WaitUntil(const std::function<bool()> &done)
{
    const bool serveCalls = QCoreApplication::instance() && IsMainThread();
    std::unique_lock<std::mutex> lock(d->m);
    if (!serveCalls) {
        d->doneCv.wait(lock, done);
        return;
    }
    while (!done()) {
        if (!d->calls.empty()) {
            Impl::Call call = std::move(d->calls.front());
            d->calls.pop_front();
            lock.unlock();
            d->runCall(call);
            lock.lock();
            continue;
        }
        d->workCv.wait(lock);
    }
}

void MainThreadDispatcher::Signal(const std::function<void()> &change)
{
    {
        std::lock_guard<std::mutex> lock(d->m);
        change();
    }
    d->workCv.notify_all();
    d->doneCv.notify_all();
}

void ProcessMessages()
{
    QCoreApplication::processEvents();
    MainThreadDispatcher::instance().ProcessPending();
}

} // namespace plat

// ---------------------------------------------------------------------------------------------

struct TThread::State {
    std::mutex m;              // guards owner, started, autoStart
    TThread *owner = nullptr;  // null once the destructor has begun
    bool started = false;
    bool autoStart = false;
    bool finished = false;     // guarded by the dispatcher's lock (set through Signal)
};

class TThread::Runner : public QThread {
public:
    explicit Runner(TThread *owner) : m_owner(owner) {}

protected:
    void run() override { m_owner->run(); }

private:
    TThread *m_owner;
};

namespace {
std::atomic<quint64> g_nextThreadId{1};

QThread::Priority qtPriority(TThreadPriority p)
{
    switch (p) {
    case TThreadPriority::tpIdle: return QThread::IdlePriority;
    case TThreadPriority::tpLowest: return QThread::LowestPriority;
    case TThreadPriority::tpLower: return QThread::LowPriority;
    case TThreadPriority::tpNormal: return QThread::NormalPriority;
    case TThreadPriority::tpHigher: return QThread::HighPriority;
    case TThreadPriority::tpHighest: return QThread::HighestPriority;
    case TThreadPriority::tpTimeCritical: return QThread::TimeCriticalPriority;
    }
    return QThread::NormalPriority;
}
} // namespace

TThread::TThread(bool CreateSuspended)
    : m_state(std::make_shared<State>()), m_runner(std::make_unique<Runner>(this)),
      m_id(g_nextThreadId.fetch_add(1))
{
    m_state->owner = this;
    if (CreateSuspended)
        return;
    m_state->autoStart = true;
    if (!QCoreApplication::instance())
        return; // no main loop to start it from: Start() or WaitFor() will
    if (!plat::MainThreadDispatcher::IsMainThread())
        throw EThread(QStringLiteral(
            "A thread created outside the main thread must be created suspended and started with Start"));
    std::weak_ptr<State> weak = m_state;
    plat::MainThreadDispatcher::instance().Queue([weak] {
        if (auto state = weak.lock()) {
            std::lock_guard<std::mutex> lock(state->m);
            if (state->owner && state->autoStart && !state->started)
                state->owner->startLocked();
        }
    });
}

TThread::~TThread()
{
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(m_state->m);
        m_state->owner = nullptr;
        started = m_state->started;
    }
    if (!started)
        return;
    if (QThread::currentThread() == m_runner.get()) {
        qFatal("A thread object must not delete itself from Execute (set FreeOnTerminate instead)");
    }
    Terminate();
    auto state = m_state;
    plat::MainThreadDispatcher::instance().WaitUntil([&] { return state->finished; });
    m_runner->wait();
}

void TThread::startLocked()
{
    m_state->started = true;
    m_runner->start(qtPriority(Priority));
}

void TThread::Start()
{
    std::lock_guard<std::mutex> lock(m_state->m);
    if (m_state->started)
        throw EThread(QStringLiteral("Cannot call Start on a running or finished thread"));
    startLocked();
}

void TThread::Terminate() { m_terminated.store(true, std::memory_order_release); }

bool TThread::Started() const
{
    std::lock_guard<std::mutex> lock(m_state->m);
    return m_state->started;
}

bool TThread::Finished() const
{
    bool finished = false;
    auto state = m_state;
    plat::MainThreadDispatcher::instance().Signal([&] { finished = state->finished; });
    return finished;
}

int TThread::WaitFor()
{
    if (QThread::currentThread() == m_runner.get())
        throw EThread(QStringLiteral("A thread cannot wait for itself"));
    if (FreeOnTerminate)
        throw EThread(QStringLiteral("Cannot wait for a thread that frees itself"));
    {
        std::lock_guard<std::mutex> lock(m_state->m);
        if (!m_state->started) {
            if (!m_state->autoStart)
                throw EThread(QStringLiteral("Cannot wait for a thread that was never started"));
            startLocked();
        }
    }
    auto state = m_state;
    plat::MainThreadDispatcher::instance().WaitUntil([&] { return state->finished; });
    m_runner->wait();
    return ReturnValue;
}

void TThread::Synchronize(const std::function<void()> &fn) { plat::MainThreadDispatcher::instance().Synchronize(fn); }

void TThread::Queue(std::function<void()> fn) { plat::MainThreadDispatcher::instance().Queue(std::move(fn)); }

namespace {

// Linux ignores the priorities Qt sets for ordinary threads; a nice value does apply, per thread.
// A worker below normal then gives way to the main thread (the window keeps turning its event
// loop while the workers are busy) instead of competing with it as an equal.
void applyNice(TThreadPriority priority)
{
    int nice = 0;
    switch (priority) {
    case TThreadPriority::tpIdle: nice = 19; break;
    case TThreadPriority::tpLowest: nice = 10; break;
    case TThreadPriority::tpLower: nice = 5; break;
    default: return; // raising a thread above the process is not for an ordinary user
    }
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

} // namespace

void TThread::run()
{
    applyNice(Priority);
    QString fatal;
    try {
        Execute();
    } catch (abi::__forced_unwind &) {
        throw; // thread cancellation must unwind
    } catch (const Exception &e) {
        fatal = e.Message.isEmpty() ? QStringLiteral("Exception") : e.Message;
    } catch (const std::exception &e) {
        fatal = QString::fromLocal8Bit(e.what());
        if (fatal.isEmpty())
            fatal = QStringLiteral("Exception");
    } catch (...) {
        fatal = QStringLiteral("Unknown exception");
    }
    if (!fatal.isEmpty())
        FatalException = fatal;

    if (OnTerminate) {
        try {
            plat::MainThreadDispatcher::instance().Synchronize([this] { OnTerminate(this); });
        } catch (const std::exception &e) {
            qWarning("Exception in OnTerminate: %s", e.what());
        } catch (...) {
            qWarning("Unknown exception in OnTerminate");
        }
    }

    // From here on the object may be deleted by whoever waits for it: touch nothing of it.
    const bool freeIt = FreeOnTerminate;
    auto state = m_state;
    TThread *self = this;
    auto &dispatcher = plat::MainThreadDispatcher::instance();
    dispatcher.Signal([&] { state->finished = true; });
    if (!freeIt)
        return;
    if (!QCoreApplication::instance()) {
        qWarning("FreeOnTerminate needs an application object; the thread object is kept");
        return;
    }
    std::weak_ptr<State> weak = state;
    dispatcher.Queue([weak, self] {
        auto s = weak.lock();
        if (!s)
            return;
        bool alive = false;
        {
            std::lock_guard<std::mutex> lock(s->m);
            alive = s->owner != nullptr; // not already being destroyed by someone else
        }
        if (alive)
            delete self;
    });
}

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);

void plat::HandingOver(const void *token) { __tsan_release(const_cast<void *>(token)); }
void plat::TakingOver(const void *token) { __tsan_acquire(const_cast<void *>(token)); }
#else
void plat::HandingOver(const void *) {}
void plat::TakingOver(const void *) {}
#endif

#if defined(__SANITIZE_THREAD__)
// The program's one list of suppressions; both entries lie wholly inside libraries we do not
// build, whose own locks the sanitizer cannot see.
// - QWaitCondition::~QWaitCondition (libQt6Core): QThreadPrivate::finish, on the worker after
//   run() has returned, sets finished under QThreadPrivate::mutex (a futex-based QMutex, not
//   intercepted) and then wakes QThreadPrivate::thread_done (pthread_cond_broadcast under the
//   condition's own pthread mutex). QThread::wait() checks finished under that QMutex and, when
//   the worker is already through, returns without touching thread_done, so the destruction of
//   thread_done with the QThread (TThread's runner, after WaitFor or in ~TThread) has no edge
//   the sanitizer sees to the worker's broadcast. The order is real: the QMutex gives it. Our
//   own hand-over (Execute's end, OnTerminate, finished) is the dispatcher's std::mutex, which
//   the sanitizer sees.
// - tzset_internal (glibc): the C library's time conversions keep a copy of TZ (old_tz) that
//   tzset_internal frees and allocates again, through the intercepted free and malloc, whenever
//   TZ has changed, under glibc's internal tzset lock (not intercepted); two threads converting
//   times then show that memory allocated in one and freed in the other with no visible edge.
extern "C" const char *__tsan_default_suppressions()
{
    return "race:QWaitCondition::~QWaitCondition\n"
           "race:tzset_internal\n";
}
#endif
