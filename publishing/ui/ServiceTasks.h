#pragma once
// Calls to the maker's service made for a window, off the window's thread: the work runs on a
// pool thread and its result is handed back on the main thread, to the window while it exists.
// Destroying the tasks waits for running calls (each has the client's time-outs).
#include "platform/rtl/Thread.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

class TServiceTasks {
public:
    // owner: the window the tasks belong to (they are its member, so they end with it).
    explicit TServiceTasks(QObject * /*owner*/) { m_pool.setMaxThreadCount(1); }
    ~TServiceTasks()
    {
        m_state->alive = false;
        m_pool.waitForDone();
    }
    TServiceTasks(const TServiceTasks &) = delete;
    TServiceTasks &operator=(const TServiceTasks &) = delete;

    // work runs on the pool; done(result) runs on the main thread, unless the owner is gone.
    // Both ways go by roads the thread sanitizer follows: the pool's hand-over is named, and the
    // way back is TThread::Queue, whose lock it sees and which frees the result on the main thread
    // (a queued Qt call may free it on the worker, ordered only by Qt's own reference count).
    template <class T>
    void Run(std::function<T()> work, std::function<void(T &)> done)
    {
        ++m_state->running;
        std::shared_ptr<State> state = m_state;
        std::function<void()> task = [state, work = std::move(work), done = std::move(done)] {
            plat::TakingOver(&poolHandOver);
            TThread::Queue([state, result = std::make_shared<T>(work()), done] {
                --state->running;
                if (state->alive)
                    done(*result);
            });
        };
        plat::HandingOver(&poolHandOver);
        m_pool.start(std::move(task));
    }
    // Calls made and not yet answered on the main thread.
    bool Busy() const { return m_state->running > 0; }

    // Runs fn on the main thread later (for status texts reported by a worker).
    void Post(std::function<void()> fn)
    {
        TThread::Queue([state = m_state, fn = std::move(fn)] {
            if (state->alive)
                fn();
        });
    }

private:
    struct State {
        std::atomic<int> running{0};
        bool alive = true; // main thread only
    };
    // Names the hand-over to the pool; an address of its own, so that a task can name it before
    // reading anything it was given.
    static inline const char poolHandOver = 0;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    QThreadPool m_pool;
};
