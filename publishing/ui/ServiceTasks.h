#pragma once
// Calls to the maker's service made for a window, off the window's thread: the work runs on a
// pool thread and its result is handed back on the main thread, to the window while it exists.
// Destroying the tasks waits for running calls (each has the client's time-outs).
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

class TServiceTasks {
public:
    explicit TServiceTasks(QObject *owner) : m_owner(owner) { m_pool.setMaxThreadCount(1); }
    ~TServiceTasks() { m_pool.waitForDone(); }
    TServiceTasks(const TServiceTasks &) = delete;
    TServiceTasks &operator=(const TServiceTasks &) = delete;

    // work runs on the pool; done(result) runs on the main thread, unless the owner is gone.
    template <class T>
    void Run(std::function<T()> work, std::function<void(T &)> done)
    {
        ++*m_running;
        QObject *owner = m_owner;
        std::shared_ptr<std::atomic<int>> running = m_running;
        m_pool.start([owner, running, work = std::move(work), done = std::move(done)] {
            auto result = std::make_shared<T>(work());
            QMetaObject::invokeMethod(
                owner,
                [running, result, done] {
                    --*running;
                    done(*result);
                },
                Qt::QueuedConnection);
        });
    }
    // Calls made and not yet answered on the main thread.
    bool Busy() const { return *m_running > 0; }

    // Runs fn on the main thread later (for status texts reported by a worker).
    void Post(std::function<void()> fn) { QMetaObject::invokeMethod(m_owner, std::move(fn), Qt::QueuedConnection); }

private:
    QObject *m_owner;
    std::shared_ptr<std::atomic<int>> m_running = std::make_shared<std::atomic<int>>(0);
    QThreadPool m_pool;
};
