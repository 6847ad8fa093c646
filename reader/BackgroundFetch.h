#pragma once
// Downloads the browser windows start (site icons, a feed shown raw) run on workers of their own,
// never on the window's thread: a slow or hostile server can hold a worker, not the window.
//
// Each piece of work gets an HTTP client of its own. When this object ends, the running clients are
// aborted and waited for, and no result reaches the main thread any more.
#include <QtGlobal>

#include <functional>
#include <memory>

namespace plat {
class HttpClient;
}

class TBackgroundFetch {
public:
    // What work hands back: run later on the main thread (may be empty).
    using Result = std::function<void()>;

    explicit TBackgroundFetch(int threads = 2);
    ~TBackgroundFetch();
    TBackgroundFetch(const TBackgroundFetch &) = delete;
    TBackgroundFetch &operator=(const TBackgroundFetch &) = delete;

    // Main thread. work runs on a worker with its own client; the Result it returns runs on the
    // main thread afterwards, unless this object is gone by then.
    void Run(std::function<Result(plat::HttpClient &http)> work);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
