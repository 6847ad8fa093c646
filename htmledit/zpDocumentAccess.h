#pragma once
// The one gate between the main thread and the control's smart-tag worker: a lock that the main
// thread takes around every public operation of the control, that nests by count, that asks the
// worker to step aside while it waits, and that the worker thread itself passes through (it
// holds the mutex directly and registers itself as the owner thread).
#include "htmldoc/zpGlobals.h"
#include "htmledit/zpThreads.h"

#include <atomic>
#include <thread>

class TzpDocumentAccess;
using TzpDocumentAccessEvent = TzpMethod<TzpDocumentAccess *>;

// Waiting for the worker took longer than the lock allows. The caller did not get the lock and
// must not touch the document; LockCount is unchanged.
class EzpDocumentLockTimeout : public EzpHtmlEditException {
public:
    using EzpHtmlEditException::EzpHtmlEditException;
};

class TzpDocumentAccess {
public:
    TzpDocumentAccess();
    ~TzpDocumentAccess() = default;
    TzpDocumentAccess(const TzpDocumentAccess &) = delete;
    TzpDocumentAccess &operator=(const TzpDocumentAccess &) = delete;

    // Nothing on the owner thread. At the outermost level takes the mutex, signalling
    // YieldRequest while it has to wait; raises EzpDocumentLockTimeout when the worker does not
    // give the mutex up within WaitTimeoutMs (the lock is then not taken and not counted).
    void Lock();
    // Nothing on the owner thread. The outermost Unlock releases the mutex.
    void Unlock();

    // The worker thread calls this when it starts; Lock and Unlock on it then do nothing.
    void SetOwnerThread(std::thread::id id) { OwnerThreadId.store(id); }
    bool IsOwnerThread() const { return OwnerThreadId.load() == std::this_thread::get_id(); }

    TzpMutex Mutex;
    TzpEvent YieldRequest{true};
    int32_t LockCount = 0; // main thread only
    std::atomic<std::thread::id> OwnerThreadId{};
    TzpDocumentAccessEvent OnAcquire;
    // How long Lock waits for a worker that holds the mutex.
    int WaitTimeoutMs = 5000;
};

// Lock for the life of a scope: the control's public operations take it this way, so that an
// exception never leaves the lock taken.
class TzpDocumentLockGuard {
public:
    explicit TzpDocumentLockGuard(TzpDocumentAccess &access) : m_access(access) { m_access.Lock(); }
    ~TzpDocumentLockGuard() { m_access.Unlock(); }
    TzpDocumentLockGuard(const TzpDocumentLockGuard &) = delete;
    TzpDocumentLockGuard &operator=(const TzpDocumentLockGuard &) = delete;

private:
    TzpDocumentAccess &m_access;
};
