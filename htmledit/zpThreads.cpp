/*
 * Lets threads wait on mutexes and events, alone or several at once. A handle points to a shared
 * state that is read and changed under one process-wide lock, and named handles of the same kind
 * find a common state through a map of weak pointers. Releasing a mutex or setting an event wakes
 * all waiters on one condition variable; each then checks its own objects again and takes the
 * first available one before letting go of the lock.
 */
#include "htmledit/zpThreads.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

struct TzpKernelState {
    bool isMutex = false;
    bool manualReset = false;
    bool signalled = false;     // events
    std::thread::id owner;      // mutex: the holding thread, or none
    int recursion = 0;          // mutex: takes by the holder
    QString name;
};

namespace {

// A function-local static is built on first use, so the lock is ready even for a handle
// constructed as a global.
std::mutex &kernelLock()
{
    static std::mutex lock;
    return lock;
}

std::condition_variable &kernelChanged()
{
    static std::condition_variable changed;
    return changed;
}

// Named objects: a second creation with the same name and kind shares the first one's state.
std::map<QString, std::weak_ptr<TzpKernelState>> &namedObjects()
{
    static std::map<QString, std::weak_ptr<TzpKernelState>> objects;
    return objects;
}

std::shared_ptr<TzpKernelState> makeState(bool isMutex, bool manualReset, const QString &name)
{
    std::lock_guard guard(kernelLock());
    // The kind is part of the key, so a mutex and an event may both be named "a": they are stored
    // as "mutex:a" and "event:a".
    const QString key = (isMutex ? QStringLiteral("mutex:") : QStringLiteral("event:")) + name;
    if (!name.isEmpty()) {
        auto found = namedObjects().find(key);
        if (found != namedObjects().end())
            if (auto existing = found->second.lock())
                return existing;
    }
    auto state = std::make_shared<TzpKernelState>();
    state->isMutex = isMutex;
    state->manualReset = manualReset;
    state->name = name;
    if (!name.isEmpty())
        namedObjects()[key] = state;
    return state;
}

// Under kernelLock: whether the calling thread may take the object now.
bool available(const TzpKernelState &state, std::thread::id self)
{
    if (state.isMutex)
        return state.recursion == 0 || state.owner == self;
    return state.signalled;
}

// Under kernelLock: takes an available object (a mutex becomes held, an auto-reset event clears).
void take(TzpKernelState &state, std::thread::id self)
{
    if (state.isMutex) {
        state.owner = self;
        ++state.recursion;
    } else if (!state.manualReset) {
        state.signalled = false;
    }
}

} // namespace

TzpKernelObject::TzpKernelObject(std::shared_ptr<TzpKernelState> state) : m_state(std::move(state))
{
}

TzpKernelObject::~TzpKernelObject()
{
    std::lock_guard guard(kernelLock());
    // A count of 1 means this is the last handle. It cannot grow meanwhile, because makeState
    // hands out further references only under the same lock.
    if (!m_state->name.isEmpty() && m_state.use_count() == 1) {
        const QString key = (m_state->isMutex ? QStringLiteral("mutex:") : QStringLiteral("event:")) +
                            m_state->name;
        namedObjects().erase(key);
    }
}

bool TzpKernelObject::WaitFor(int milliseconds)
{
    TzpKernelObject *self = this;
    return WaitForAny(&self, 1, milliseconds) == this;
}

TzpMutex::TzpMutex(const QString &name) : TzpKernelObject(makeState(true, false, name)) {}

void TzpMutex::Release()
{
    {
        std::lock_guard guard(kernelLock());
        if (m_state->recursion == 0 || m_state->owner != std::this_thread::get_id())
            return;
        if (--m_state->recursion == 0)
            m_state->owner = std::thread::id();
    }
    // Waiters for different objects share this condition variable, so waking just one could rouse
    // the wrong thread and leave the right one asleep.
    kernelChanged().notify_all();
}

TzpEvent::TzpEvent(bool manualReset, const QString &name)
    : TzpKernelObject(makeState(false, manualReset, name)), m_manualReset(manualReset)
{
}

bool TzpEvent::SetEvent()
{
    {
        std::lock_guard guard(kernelLock());
        // Setting is not counted: two calls before any wait let one waiter through an auto-reset
        // event, not two.
        m_state->signalled = true;
    }
    kernelChanged().notify_all();
    return true;
}

void TzpEvent::ResetEvent()
{
    std::lock_guard guard(kernelLock());
    m_state->signalled = false;
}

TzpKernelObject *WaitForAny(TzpKernelObject *const *objects, int count, int ms)
{
    for (int i = 0; i < count; ++i)
        if (!objects[i])
            return nullptr;
    const auto self = std::this_thread::get_id();
    std::unique_lock lock(kernelLock());
    // Looks and takes in one step under the lock, so no other thread can get the object in
    // between. A success takes exactly one object; the others keep their state.
    auto ready = [&]() -> TzpKernelObject * {
        for (int i = 0; i < count; ++i)
            if (available(*objects[i]->m_state, self)) {
                take(*objects[i]->m_state, self);
                return objects[i];
            }
        return nullptr;
    };
    TzpKernelObject *fired = ready();
    if (fired || ms == 0)
        return fired;
    if (ms < 0) {
        kernelChanged().wait(lock, [&] { return (fired = ready()) != nullptr; });
        return fired;
    }
    // On time-out the predicate runs once more, so fired is either an object already taken or
    // nullptr.
    kernelChanged().wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return (fired = ready()) != nullptr; });
    return fired;
}

TzpKernelObject *WaitForEither(TzpKernelObject *first, TzpKernelObject *second)
{
    TzpKernelObject *objects[] = {first, second};
    return WaitForAny(objects, 2, -1);
}

TzpKernelObject *WaitForAnyOfThree(TzpKernelObject *first, TzpKernelObject *second,
                                   TzpKernelObject *third)
{
    TzpKernelObject *objects[] = {first, second, third};
    return WaitForAny(objects, 3, -1);
}
