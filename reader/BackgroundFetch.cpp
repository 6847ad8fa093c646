/*
 * Work runs on a small thread pool and its results return through the main thread's queue. Each
 * task and each queued result holds a reference to the shared State, so a result that is run after
 * the destructor can still read alive and drop itself.
 */
#include "reader/BackgroundFetch.h"

#include "platform/net/HttpClient.h"
#include "platform/rtl/Thread.h"

#include <QSet>
#include <QThreadPool>

#include <mutex>

namespace {
// Names the hand-over to the pool for the thread sanitizer (the pool's own locks are Qt's).
const char poolHandOver = 0;
} // namespace

struct TBackgroundFetch::State {
    QThreadPool pool;
    std::mutex m;
    QSet<plat::HttpClient *> running; // under m
    bool closing = false;             // under m
    bool alive = true;                // main thread only
};

TBackgroundFetch::TBackgroundFetch(int threads) : m_state(std::make_shared<State>())
{
    m_state->pool.setMaxThreadCount(threads);
    m_state->pool.setExpiryTimeout(5000);
}

TBackgroundFetch::~TBackgroundFetch()
{
    m_state->alive = false;
    {
        // Closing is set under the lock that tasks register under, so a task has either registered
        // its client and gets aborted here, or sees closing and returns.
        std::lock_guard lock(m_state->m);
        m_state->closing = true;
        for (plat::HttpClient *http : std::as_const(m_state->running))
            http->abort();
    }
    // Tasks not yet started are dropped first, which leaves waitForDone with the running ones.
    m_state->pool.clear();
    m_state->pool.waitForDone();
}

void TBackgroundFetch::Run(std::function<Result(plat::HttpClient &http)> work)
{
    std::shared_ptr<State> state = m_state;
    std::function<void()> task = [state, work = std::move(work)] {
        plat::TakingOver(&poolHandOver);
        plat::HttpClient http;
        {
            std::lock_guard lock(state->m);
            if (state->closing)
                return;
            state->running.insert(&http);
        }
        Result result;
        try {
            result = work(http);
        } catch (...) {
            // a failed download shows nothing
        }
        {
            // The client leaves the set before it is destroyed, so the destructor cannot abort a
            // dead one.
            std::lock_guard lock(state->m);
            state->running.remove(&http);
        }
        if (result)
            TThread::Queue([state, result = std::move(result)] {
                if (state->alive)
                    result();
            });
    };
    plat::HandingOver(&poolHandOver);
    m_state->pool.start(std::move(task));
}
